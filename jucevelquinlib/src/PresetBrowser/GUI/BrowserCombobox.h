#pragma once
// A text box with a button beside it: the user types a name, or picks one of the existing preset types or
// banks from the button's menu. The info viewer and the save popup edit a preset's type and bank with it.
// Its children (a text box whose name holds "text", a button whose name holds "button") come from the
// GUI XML.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserViews.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class Button;
class IPresetManager;
class PresetBrowserController;
class TextBox;

namespace DeclarativeUI {
class XmlBuildContext;
}

namespace BrowserViews {

class BrowserCombobox : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    enum class ItemType : std::int32_t
    {
        Types = 0,
        Packs = 1,
        None = 2,
    };

    // Throws std::runtime_error "The preset Browser Controller hasn't been created yet" without one.
    BrowserCombobox(const std::string& name, IPresetManager* presetManager);
    ~BrowserCombobox() override;

    // "browsercombobox": "item-type" ("Types" or "Packs") is required.
    static BrowserCombobox* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                                   IPresetManager* presetManager);

    // Throws std::runtime_error "TextBox is nullptr" or "button is nullptr" for a child of another class.
    void UpdateAfterChildrenLoading() override;
    void enablementChanged() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component,
                                       const juce::MouseEvent& event) override;
    void onSmartComponentEditFinished(DeclarativeUI::SmartComponent* component, bool validated) override;

    // The names the menu offers now.
    std::vector<std::string> ReadItems() const;
    // A menu of mItems, the entry equal to the text ticked; ids are index + 1.
    juce::PopupMenu BuildMenu() const;
    // Acts on the menu's answer: an id that is no entry of the menu shown changes nothing.
    void HandleMenuAnswer(int id, const std::vector<std::string>& shown);
    // Commits what was typed when the editor has the keyboard focus.
    void CommitPendingEdit();

    // The text box's text.
    std::string GetEditedText() const;
    void SetEditedText(const std::string& text);
    // The info viewer's port (the smart component's own text is another one).
    JuceVelquinLib::BrowserCombobox& GetPort() { return mPort; }
    std::vector<std::string> GetItems() const { return mItems; }
    std::int32_t GetCurrentIndex() const { return mSelectedIndex; }

    void SetItemType(ItemType type) { mItemType = type; }
    ItemType GetItemType() const { return mItemType; }
    void SetCategory(std::int32_t category) { mCategory = category; }
    JuceVelquinLib::TextBox* GetTextBox() const { return mEditBox; }
    Button* GetButton() const { return mButton; }
    bool IsNarrowed() const { return mNarrowed; }

private:
    class Port : public JuceVelquinLib::BrowserCombobox
    {
    public:
        explicit Port(BrowserViews::BrowserCombobox& owner) : mOwner(owner) {}
        std::vector<std::string> GetItems() const override { return mOwner.mItems; }
        void SetItems(const std::vector<std::string>& items) override { mOwner.mItems = items; }
        std::int32_t GetCurrentIndex() const override { return mOwner.mSelectedIndex; }
        std::string GetText() const override { return mOwner.GetEditedText(); }
        void SetText(const std::string& text) override { mOwner.SetEditedText(text); }
        ListKind GetListKind() const override
        {
            return mOwner.mItemType == ItemType::Packs ? kPackNames : kTypeNames;
        }
        std::int32_t GetCategory() const override { return mOwner.mCategory; }

    private:
        BrowserViews::BrowserCombobox& mOwner;
    };

    void OpenMenu();
    void Narrow(bool narrow);

    JuceVelquinLib::TextBox* mEditBox = nullptr;
    Button* mButton = nullptr;
    bool mNarrowed = false;
    std::int32_t mSelectedIndex = -1;
    IPresetManager* mPresetManager = nullptr;
    std::vector<std::string> mItems;
    ItemType mItemType = ItemType::None;
    std::int32_t mCategory = 0;
    Port mPort{*this};
};

} // namespace BrowserViews
} // namespace Velquin::JuceVelquinLib
