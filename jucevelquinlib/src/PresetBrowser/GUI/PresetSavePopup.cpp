/*
 * Fills a save form from an existing preset's identity, checks what the user typed and hands a new
 * identity to a listener. The child widgets and the shared message box have to be found first;
 * then Open fills the form and Show displays it. Save refuses bad input through the message box,
 * asks before replacing a listed preset, or else reports straight to the listener. The widgets
 * hold the typed values, and BuildIdentity reads them afresh over the stored identity, also after
 * an overwrite question.
 */
#include "jucevelquinlib/src/PresetBrowser/GUI/PresetSavePopup.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/BrowserCombobox.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/SmartFilledComponent.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/TextBox.h"

#include <algorithm>
#include <locale>
#include <memory>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;
using Combobox = BrowserViews::BrowserCombobox;
using FilledPane = BrowserViews::SmartFilledComponent;

namespace {

// There is no slash, backslash or colon here, so a typed name cannot hold a path separator. The
// dot and the space are allowed, so the alphabet alone does not rule out ".." or a name made of
// spaces.
constexpr char kNameAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
constexpr char kCommentExtra[] = ",;:!?=<>#/\\\"";
constexpr char kNoController[] = "The preset Browser Controller hasn't been created yet";
constexpr char kMissingInformation[] = "Missing information";
constexpr char kActionCanceled[] = "Action canceled";

std::string TrimTrailingSpaces(std::string text)
{
    // For "Pad  " the last other character is at 2, so the text is cut from 3. When there is none,
    // the search gives npos, npos + 1 wraps to 0 and the result is empty. Leading spaces stay.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(' ') == std::string::npos;
}

std::string ToLower(std::string text)
{
    // The classic locale lowers A to Z alone, so the result does not depend on the user's language
    // settings.
    const std::locale& locale = std::locale::classic();
    for (char& c : text)
        c = std::tolower(c, locale);
    return text;
}

// A name that becomes a file or folder name: a valid one, and one plain path part (a bank picked from the
// catalogue's list may hold "/" or "..", which would leave the presets folder).
bool IsUsableFileName(const std::string& name)
{
    return IsReservedFileName(name) && IsSafePathPart(name);
}

} // namespace

PresetSavePopup* PresetSavePopup::Create(XmlNode* node, const std::string& name, XmlBuildContext& context,
                                         IPresetManager* presetManager)
{
    const XmlNode* style = node ? UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                               context.mPredefinedStyles, context.mStringConstants)
                                : nullptr;
    const bool darkening = UIBuilderUtils::GetBoolAttributeWithMax("darkening-parent", node, style, true, context);
    auto popup = std::make_unique<PresetSavePopup>(name, darkening, presetManager);
    popup->mEditableCharacteristics =
        UIBuilderUtils::GetBoolAttributeWithMax("editable-characteristics", node, style, true, context);
    return popup.release();
}

PresetSavePopup::PresetSavePopup(const std::string& name, bool darkeningParent, IPresetManager* presetManager)
    : ATopLevelComponent(name, true, true, darkeningParent, false, true)
    , mPresetManager(presetManager)
{
}

PresetSavePopup::~PresetSavePopup()
{
    stopTimer();
    // The widgets may still be null, when the popup dies before its children were loaded. This
    // list has to stay in step with the one in UpdateAfterChildrenLoading that adds the listener.
    for (SmartComponent* child : std::initializer_list<SmartComponent*>{
             mNameBox, mAuthorBox, mBankSelector, mTypeSelector, mCommentBox, mCharacteristicsPane, mCancelButton, mOkButton})
        if (child)
            child->RemoveListener(this);
}

PresetBrowserController* PresetSavePopup::Controller() const
{
    // The controller is handed out by reference, so its existence is asked first. The cast gives
    // null for a controller of another class, which Open and Save treat like a missing one.
    return mPresetManager && mPresetManager->HasPresetBrowserController()
               ? dynamic_cast<PresetBrowserController*>(&mPresetManager->GetPresetBrowserController())
               : nullptr;
}

void PresetSavePopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    const auto child = [this](const char* name) { return GetChildByName(name, true); };
    // The cast gives null both for a missing child and for one of another class, so the check
    // below catches both. Once it has passed, Open, Save and BuildIdentity use the widgets
    // untested.
    mNameBox = dynamic_cast<JuceVelquinLib::TextBox*>(child("Save Preset Name Editor"));
    mAuthorBox = dynamic_cast<JuceVelquinLib::TextBox*>(child("Save Author Name Editor"));
    mBankSelector = dynamic_cast<Combobox*>(child("Save Pack Selector"));
    mTypeSelector = dynamic_cast<Combobox*>(child("Save Type Selector"));
    mCommentBox = dynamic_cast<JuceVelquinLib::TextBox*>(child("Save Comment Name Editor"));
    mCharacteristicsPane = dynamic_cast<FilledPane*>(child("Save Viewer Characteristics"));
    mCancelButton = dynamic_cast<Button*>(child("Save Buttons Cancel"));
    mOkButton = dynamic_cast<Button*>(child("Save Buttons Ok"));
    mTitle = dynamic_cast<Button*>(child("Toolbar_Save_Title"));
    if (!mNameBox || !mAuthorBox || !mBankSelector || !mTypeSelector || !mCommentBox || !mCharacteristicsPane
        || !mCancelButton || !mOkButton || !mTitle)
        VTHROW("Missing mandatory button in PresetSavePopup");

    mNameBox->SetInputRestrictions(32, kNameAlphabet);
    mAuthorBox->SetInputRestrictions(21, kNameAlphabet);
    if (JuceVelquinLib::TextBox* box = mBankSelector->GetTextBox())
        box->SetInputRestrictions(22, kNameAlphabet);
    if (JuceVelquinLib::TextBox* box = mTypeSelector->GetTextBox())
        box->SetInputRestrictions(16, kNameAlphabet);
    mCommentBox->SetInputRestrictions(250, std::string(kNameAlphabet) + kCommentExtra);
    mCharacteristicsPane->SetEditRestrictions();
    for (SmartComponent* listened : std::initializer_list<SmartComponent*>{
             mNameBox, mAuthorBox, mBankSelector, mTypeSelector, mCommentBox, mCharacteristicsPane, mCancelButton, mOkButton})
        listened->AddListener(this);
}

void PresetSavePopup::InitAfterAllGUILoaded(juce::Component* root)
{
    OpenGLRenderedSmartComponent::InitAfterAllGUILoaded(root);
    if (auto* smartRoot = dynamic_cast<SmartComponent*>(root))
        mMessagePopup = dynamic_cast<MessagePopup*>(smartRoot->GetChildByName("MessagePopup", true));
    if (!mMessagePopup)
        throw std::runtime_error(std::string("Mandatory component ") + "MessagePopup" + " not found");
}

void PresetSavePopup::Open(const PresetDataId& identity, SavePopupListener* listener, std::int32_t slot)
{
    PresetBrowserController* controller = Controller();
    if (!controller)
    {
        VLOG(LogChannel::kPreset, CLog::kError, kNoController);
        return;
    }
    // The popup does not own the listener, which has to stay valid until another Open replaces it,
    // since even a later Hide calls it.
    mListener = listener;
    // BuildIdentity starts from a copy of this, so fields without a widget, such as the
    // instrument, pass through to the new identity. The playlist field is zeroed so that it does
    // not.
    mIdentity = identity;
    mIdentity.mPlaylistPreset = 0;

    // An instrument at or past kProductCount gets category 0, so GetProductCategory is not asked
    // about it.
    const std::int32_t category = identity.mInstrument < kProductCount ? GetProductCategory(identity.mInstrument) : 0;
    mBankSelector->SetCategory(category);
    mTypeSelector->SetCategory(category);
    mAuthorBox->SetText(identity.mDesigner);

    const bool soundDesign = mPresetManager->IsSoundDesignModeOn();
    const std::vector<std::string> banks = controller->GetPackNames(soundDesign ? 2 : 1);
    // A "Factory" preset keeps its bank in sound design mode and is offered "User" outside it.
    // Another bank is kept if the controller lists it, and becomes "User" if not.
    std::string bank = "User";
    if (identity.mPack == "Factory")
    {
        if (soundDesign)
            bank = "Factory";
    }
    else if (std::find(banks.begin(), banks.end(), identity.mPack) != banks.end())
        bank = identity.mPack;
    mBankSelector->SetEditedText(bank);

    std::string title = "Save As";
    // The slot is tested first, so a part of a multi is titled as a part. For slot 3 the host
    // product asks for the label of 3, another product for that of 2.
    if (slot != 0)
    {
        const ProductPartPrefix part = identity.mInstrument == kHostInstrumentProduct
                                           ? GetProductPartPrefix(slot, kHostInstrumentProduct)
                                           : GetProductPartPrefix(slot - 1, identity.mInstrument);
        title = "Save As (" + part.mLabel + ")";
    }
    else if (identity.mInstrument == kHostInstrumentProduct && identity.mMulti != 0)
        title = "Save As Pelmira Preset";
    mTitle->SetText(title);
    mTitle->repaint();

    mTypeSelector->SetEditedText(identity.mType);
    mCommentBox->SetText(identity.mComment);
    mNameBox->SetText(identity.mName);

    std::vector<std::string> characteristics = controller->GetCharacteristicNames(category);
    if (mEditableCharacteristics)
        characteristics.push_back(mCharacteristicsPane->GetAddItemText());
    mCharacteristicsPane->SetContent(characteristics, false, true);
    mCharacteristicsPane->SetSelectedNames(identity.mCharacteristics, true);
    EnterNameEditing();
}

void PresetSavePopup::EnterNameEditing()
{
    mNameBox->SetEditMode(true);
}

void PresetSavePopup::Show(const std::string& text)
{
    // The base call comes first, because isShowing() is true only once the popup and its parents
    // are visible. If neither the popup nor a child has the focus afterwards, one retry follows
    // half a second later.
    ATopLevelComponent::Show(text);
    // The name takes the keys from the moment the popup shows, selected so that typing replaces it.
    if (mNameBox && isShowing())
        mNameBox->EditWithAllSelected();
    // Only a popup that could not take the focus as it showed tries again; one that took it keeps what is
    // typed meanwhile, whatever the window's focus does.
    if (!hasKeyboardFocus(true))
        startTimer(500);
}

void PresetSavePopup::Hide(const std::string& text)
{
    // A pending retry would otherwise put the focus in a hidden popup. The listener is told on
    // each hide: after a plain save it gets PopupSaveOk and then PopupSaveCancel, but with an
    // overwrite question PopupSaveCancel comes first. It must not drop what the save needs on that
    // call.
    stopTimer();
    ATopLevelComponent::Hide(text);
    if (mListener)
        mListener->PopupSaveCancel();
}

void PresetSavePopup::timerCallback()
{
    stopTimer();
    // Only for a popup that could not take the focus when it showed: what was typed since stays.
    if (mNameBox && !hasKeyboardFocus(true))
        mNameBox->EditWithAllSelected();
}

void PresetSavePopup::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component == mCancelButton)
        Hide(std::string());
    else if (component == mOkButton)
        Save();
    else
        ATopLevelComponent::onSmartComponentClicked(component, event);
}

void PresetSavePopup::onSmartComponentReturnKeyPressed(SmartComponent* component)
{
    if (component != mBankSelector && component != mTypeSelector)
        Save();
}

void PresetSavePopup::Refuse(const std::string& title, const std::string& text)
{
    // The box is shared and may still hold the buttons of an earlier overwrite question, so it is
    // reset before the new texts go in.
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(title);
    mMessagePopup->SetMessage(text);
    mMessagePopup->Show(std::string());
}

void PresetSavePopup::Save()
{
    PresetBrowserController* controller = Controller();
    if (!controller)
    {
        VLOG(LogChannel::kPreset, CLog::kError, kNoController);
        return;
    }
    if (!mMessagePopup)
        return;
    const std::string name = mNameBox->GetText();
    const std::string bank = mBankSelector->GetEditedText();
    // The order decides which blank field is reported when there are several.
    const std::pair<const char*, std::string> mandatory[] = {
        {"Preset Name", name},
        {"Author", mAuthorBox->GetText()},
        {"Bank", bank},
        {"Type", mTypeSelector->GetEditedText()},
    };
    for (const auto& [label, text] : mandatory)
        if (IsBlank(text))
            return Refuse(kMissingInformation, std::string(label) + "'s name is mandatory.");
    const bool soundDesign = mPresetManager->IsSoundDesignModeOn();
    if (!soundDesign && ToLower(bank) == "factory")
        return Refuse("Reserved bank name", bank + " is a reserved bank name");
    if (!IsUsableFileName(bank))
        return Refuse(kActionCanceled, "This bank name is not allowed");
    if (!IsUsableFileName(name))
        return Refuse(kActionCanceled, "This preset name is not allowed");

    const PresetDataId identity = BuildIdentity();
    // Two lookups tell three cases apart. An identity the controller finds leads to a question; a
    // file that exists but is not found there is refused, as may happen with names that differ in
    // case; with neither, the save goes ahead.
    const bool listed = !controller->FindPresetPath(identity, true).empty();
    if (!listed && mPresetManager->PresetFileExists(identity))
    {
        mMessagePopup->Reset();
        mMessagePopup->SetTitle("Overwriting (Case-Sensitive)");
        mMessagePopup->SetMessage("You are trying to update to an existing preset.\nOperation not permitted.");
        mMessagePopup->Show(std::string());
        return;
    }
    if (listed)
    {
        // The form gives way to the question, but its widgets keep the text that ConfirmOverwrite
        // and CancelOverwrite read later.
        Hide(std::string());
        mMessagePopup->Reset();
        // In sound design mode BuildIdentity marks the target as factory, so a preset opened as a
        // user one would replace a factory preset. That case gets the stronger warning.
        if (soundDesign && !mIdentity.mIsFactory)
        {
            mMessagePopup->SetTitle("Overwrite Factory file ?");
            mMessagePopup->SetMessage(
                "You are trying to save a modified USER preset under a FACTORY preset with the SAME PRESET and "
                "BANK name. This will erase the FACTORY preset. Are you sure you want to overwrite it ? This "
                "operation can not be reverted.");
        }
        else
        {
            const std::string kind =
                soundDesign ? std::string(" (") + (identity.mIsFactory ? "FACTORY" : "USER") + ")" : std::string();
            mMessagePopup->SetTitle("Overwrite existing file ?");
            mMessagePopup->SetMessage("The preset you chose already exists" + kind +
                                      ". Are you sure you want to overwrite it ? This operation can not be reverted.");
        }
        mMessagePopup->SetButton(0, "Ok", [this] { return ConfirmOverwrite(); }, true);
        mMessagePopup->SetButton(1, "Cancel", [this] { return CancelOverwrite(); }, true);
        mMessagePopup->Show(std::string());
        return;
    }
    if (mListener)
        mListener->PopupSaveOk(identity);
    Hide(std::string());
}

bool PresetSavePopup::ConfirmOverwrite()
{
    // Built anew from the hidden form, so the date is that of the answer and not that of Save.
    const PresetDataId identity = BuildIdentity();
    if (mListener)
        mListener->PopupSaveOk(identity);
    return true;
}

bool PresetSavePopup::CancelOverwrite()
{
    // Open is not called again, so the form comes back with what was typed. The identity below
    // serves the log alone.
    Show(std::string());
    const PresetDataId identity = BuildIdentity();
    VLOG(LogChannel::kPreset, CLog::kInfo, "save action canceled by the user to not overwrite another preset ",
         identity.ToString());
    return true;
}

PresetDataId PresetSavePopup::BuildIdentity() const
{
    PresetDataId identity = mIdentity;
    identity.mName = TrimTrailingSpaces(mNameBox->GetText());
    identity.mDesigner = TrimTrailingSpaces(mAuthorBox->GetText());
    identity.mPack = TrimTrailingSpaces(mBankSelector->GetEditedText());
    identity.mType = TrimTrailingSpaces(mTypeSelector->GetEditedText());
    identity.mComment = mCommentBox->GetText();
    identity.mCharacteristics = mCharacteristicsPane->GetSelectedNames();
    identity.mDate = GetCurrentTimeInSeconds();
    if (mPresetManager && mPresetManager->IsSoundDesignModeOn())
    {
        identity.mIsFactory = true;
        VLOG(LogChannel::kPreset, CLog::kNotice, "Sound Design Mode : save into Factory");
    }
    else
    {
        identity.mIsFactory = false;
        // The origin comes from the opened preset, not the form. Factory preset "Warm Pad" saved
        // as "My Pad" records "Warm Pad" and its bank. When "My Pad" is opened and saved as "My
        // Pad 2", the copied fields are left alone and still name the factory preset.
        if (mIdentity.mIsFactory)
        {
            identity.mOriginalPackName = mIdentity.mPack;
            identity.mOriginalPresetName = mIdentity.mName;
        }
    }
    return identity;
}

} // namespace Velquin::JuceVelquinLib
