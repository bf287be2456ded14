#pragma once
// The "Save As" popup ("preset-save-popup", found as "PresetSavePopup"): a user opens it with the identity
// of the preset to save and itself as listener; the popup checks the typed name, author, bank and type,
// asks before overwriting and hands the new identity to the listener, which saves. It never writes a
// preset itself. Refusals and questions go to the shared "MessagePopup".
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/widgets/ATopLevelComponent.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

class Button;
class IPresetManager;
class MessagePopup;
class PresetBrowserController;
class TextBox;

namespace BrowserViews {
class BrowserCombobox;
class SmartFilledComponent;
} // namespace BrowserViews

class SavePopupListener
{
public:
    virtual ~SavePopupListener() = default;
    // The user confirmed the save of the preset with this identity.
    virtual void PopupSaveOk(const PresetDataId& identity) = 0;
    // The popup was hidden (also right after a confirmed save).
    virtual void PopupSaveCancel() {}
};

class PresetSavePopup : public ATopLevelComponent, private juce::Timer
{
public:
    static constexpr char kComponentName[] = "PresetSavePopup";

    // "darkening-parent" (on when absent) and "editable-characteristics" (on when absent), from the node or
    // its predefined style.
    static PresetSavePopup* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                                   IPresetManager* presetManager);

    PresetSavePopup(const std::string& name, bool darkeningParent, IPresetManager* presetManager);
    ~PresetSavePopup() override;

    // slot: 0 for a whole preset, n + 1 for part n of a multi-part preset. Without a browser controller it
    // is logged and the popup stays as it was.
    void Open(const PresetDataId& identity, SavePopupListener* listener, std::int32_t slot);
    // The checks; when they pass (or after an overwrite question's "Ok") the listener gets the identity.
    virtual void Save();

    // Throws CException "Missing mandatory button in PresetSavePopup" when a child is missing.
    void UpdateAfterChildrenLoading() override;
    // Throws std::runtime_error when the GUI has no "MessagePopup".
    void InitAfterAllGUILoaded(juce::Component* root) override;
    using DeclarativeUI::ISmartComponentListener::InitAfterAllGUILoaded;
    void Show(const std::string& text) override;
    void Hide(const std::string& text) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentReturnKeyPressed(DeclarativeUI::SmartComponent* component) override;

    // The identity the typed values make, on the stored one.
    PresetDataId BuildIdentity() const;
    const PresetDataId& GetIdentity() const { return mIdentity; }
    SavePopupListener* GetListener() const { return mListener; }
    bool GetEditableCharacteristics() const { return mEditableCharacteristics; }
    JuceVelquinLib::TextBox* GetNameBox() const { return mNameBox; }
    JuceVelquinLib::TextBox* GetAuthorBox() const { return mAuthorBox; }
    BrowserViews::BrowserCombobox* GetBankSelector() const { return mBankSelector; }
    BrowserViews::BrowserCombobox* GetTypeSelector() const { return mTypeSelector; }
    JuceVelquinLib::TextBox* GetCommentBox() const { return mCommentBox; }
    BrowserViews::SmartFilledComponent* GetCharacteristicsPane() const { return mCharacteristicsPane; }
    Button* GetTitle() const { return mTitle; }

private:
    void timerCallback() override;
    PresetBrowserController* Controller() const;
    // The message popup reset, titled, with the text and its "Ok"; the save popup stays open.
    void Refuse(const std::string& title, const std::string& text);
    bool ConfirmOverwrite();
    bool CancelOverwrite();
    void EnterNameEditing();

    IPresetManager* mPresetManager;
    SavePopupListener* mListener = nullptr;
    JuceVelquinLib::TextBox* mNameBox = nullptr;
    JuceVelquinLib::TextBox* mAuthorBox = nullptr;
    BrowserViews::BrowserCombobox* mBankSelector = nullptr;
    BrowserViews::BrowserCombobox* mTypeSelector = nullptr;
    JuceVelquinLib::TextBox* mCommentBox = nullptr;
    BrowserViews::SmartFilledComponent* mCharacteristicsPane = nullptr;
    MessagePopup* mMessagePopup = nullptr;
    Button* mCancelButton = nullptr;
    Button* mOkButton = nullptr;
    Button* mTitle = nullptr;
    bool mEditableCharacteristics = true;
    PresetDataId mIdentity;
};

} // namespace Velquin::JuceVelquinLib
