#pragma once
// The widget through which the user picks, saves and deletes the local presets of one target of a
// LocalPresetManager: with "show-preset-name" it shows the target's current preset like a closed
// combobox; a click opens a menu of the factory presets, then the user presets (each with a delete mark
// in its right end), then "Save", "Save As" and a custom entry when asked for. The manager links itself
// to the browser (the manager's "handler" attribute). The controlled variant takes its target from a
// discrete parameter.
// The menu opens asynchronously (no modal loop inside a host); its answer reaches the browser only while
// the browser is alive.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/actions/LocalPresetManager.h"

#include <boost/signals2/signal.hpp>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class Button;
class MessagePopup;
class TextBox;
class LocalPresetPopupItem;

// The menu of one click: the JUCE menu, the items it shows (owned) and what the items report.
struct LocalPresetPopupMenu
{
    juce::PopupMenu menu;
    std::vector<std::unique_ptr<LocalPresetPopupItem>> items;
    bool deleteRequested = false;
    juce::Font font{15.0f};
    juce::Font iconFont{15.0f}; // the glyph font of the delete mark, looked up once per menu
    juce::Colour highlightBackground;
    juce::Colour textColour;
    juce::Colour highlightText;
    int itemHeight = 20;
};

// One preset entry of the menu; a user entry draws the delete mark, and a press in its rightmost 15 %
// asks for deletion instead of a load.
class LocalPresetPopupItem : public DeclarativeUI::SmartComponent
{
public:
    LocalPresetPopupItem(LocalPresetPopupMenu& menu, const std::string& text, bool isUser, bool isCurrent);
    ~LocalPresetPopupItem() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void Draw(juce::Graphics& g) override;

    bool IsUser() const { return mIsUser; }
    bool IsCurrent() const { return mIsCurrent; }
    int GetIdealWidth() const { return mIdealWidth; }

private:
    juce::Font mIconFont;
    bool mIsUser;
    bool mIsCurrent;
    juce::Colour mHighlightText;
    juce::Colour mTextColour;
    juce::Colour mCurrentBackground;
    LocalPresetPopupMenu* mMenu;
    int mIdealWidth = 0;
};

class LocalPresetComboboxBrowser : public DeclarativeUI::SmartComponent,
                                   public DeclarativeUI::ISmartComponentListener,
                                   public LocalPresetManager::GuiHandler
{
public:
    // The menu ids of the standard entries; INT_MAX when absent.
    struct MenuIds
    {
        int save = INT_MAX;
        int saveAs = INT_MAX;
        int custom = INT_MAX;
    };

    explicit LocalPresetComboboxBrowser(const std::string& name);
    ~LocalPresetComboboxBrowser() override;

    // Throws CException on bad attribute values.
    void ReadAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context);

    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    // Throws when no manager is linked or the save popup or the message popup is missing.
    void InitAfterAllGUILoaded(juce::Component* root) override;
    using DeclarativeUI::ISmartComponentListener::InitAfterAllGUILoaded;
    bool CreateSignal(const std::string& name) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;
    void OnPresetNameChanged(std::size_t target, const std::string& name) override;

    // The menu's look (from the browser) and entries, after a rescan of the manager's folders.
    std::unique_ptr<LocalPresetPopupMenu> MakeMenu();
    MenuIds BuildPopupMenu(LocalPresetPopupMenu& menu);
    // Acts on the menu's answer: 0 dismissed, else an entry's id.
    void HandleMenuResult(int id, bool deleteRequested, const MenuIds& ids);
    bool SaveWithName(const std::string& name, bool mustNotExist);
    bool ConfirmDelete();
    void ShowError();
    void UpdateDisplay(bool targetChanged);
    void SetDisplayedName(const std::string& name);

    const std::string& GetCurrentName() const { return mCurrentName; }
    int GetSelectedIndex() const { return mSelectedIndex; }
    int GetTargetId() const { return mTargetId; }
    int GetPendingDeleteIndex() const { return mPendingDeleteIndex; }
    bool IsSaveAsPending() const { return mSaveAsPending; }
    DeclarativeUI::SmartComponent* GetSavePopup() const { return mSavePopup; }

protected:
    std::string mCurrentName;
    int mSelectedIndex = -1;
    juce::Colour mHighlightTextColour{0u};
    juce::Colour mHighlightBackgroundColour{0u};
    std::string mHeader;
    bool mShowPresetName = false;
    bool mShowSave = false;
    std::string mNoneText = "None";
    std::string mCustomItemText;
    int mTargetId = 0;
    DeclarativeUI::SmartComponent* mSavePopup = nullptr;
    Button* mCancelButton = nullptr;
    Button* mOkButton = nullptr;
    JuceVelquinLib::TextBox* mNameEditor = nullptr;
    MessagePopup* mMessagePopup = nullptr;
    int mPendingDeleteIndex = -1;
    bool mSaveAsPending = false;
    std::unique_ptr<boost::signals2::signal<void()>> mCustomItemClicked;
};

class LocalPresetComboboxBrowserControlled : public LocalPresetComboboxBrowser, public DeclarativeUI::IViewControlled
{
public:
    // Throws CException "Local Preset Combo Browser Controlled: parameter must be discrete." for a
    // parameter without items.
    static LocalPresetComboboxBrowserControlled* Create(XmlNode* node, const std::string& name,
                                                        DeclarativeUI::XmlBuildContext& context);
    ~LocalPresetComboboxBrowserControlled() override;

    void UpdateViewFromModel(std::int32_t paramId) override;
    using LocalPresetComboboxBrowser::CreateSignal;
    using LocalPresetComboboxBrowser::CreateSlot;

private:
    LocalPresetComboboxBrowserControlled(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                         std::int32_t paramId);
    int mTargetIdOffset = 0;
};

} // namespace Velquin::JuceVelquinLib
