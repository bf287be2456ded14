/*
 * Offers a toolbar menu over the configurations of an IMidiAssignmentManager and carries out the
 * answer. The GUI must first be wired in two steps: UpdateAfterChildrenLoading finds this widget's
 * own children, then InitAfterAllGUILoaded finds the popups from the root and makes the first
 * announcement. After that a click goes through ShowMenu and BuildMenu, and HandleMenuResult acts
 * on the chosen id. Saving runs from the name popup through ConfirmSave and ValidateAndSave to
 * SaveConfig, directly or by way of the overwrite question. The manager holds the configurations;
 * this class keeps none and reads them anew for each action.
 */
#include "jucevelquinlib/src/Midi/GUI/VelquinToolbarMidiConfig.h"

#include "basictools/AtomicFile.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Midi/IMidiAssignmentManager.h"
#include "jucevelquinlib/src/Midi/MidiAssignmentChange.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/TextBox.h"

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// These names must match the components of the loaded GUI exactly, since the widgets are found by
// string. A missing save popup or message popup makes InitAfterAllGUILoaded throw; the other names
// just leave a null pointer that later code tests for.
constexpr char kMenuButtonName[] = "Toolbar_MidiConfig_MidiMenu";
constexpr char kConfigNameLabelName[] = "Toolbar_MidiConfig_ConfigName";
constexpr char kSavePopupName[] = "MidiSavePopup";
constexpr char kNameBoxName[] = "Save MidiConfig Name Editor";
constexpr char kOkButtonName[] = "MidiConfig Save Buttons Ok";
constexpr char kCancelButtonName[] = "MidiConfig Save Buttons Cancel";
constexpr char kMessagePopupName[] = "MessagePopup";
// Serves as the menu item's text and also as the title of the refusal and overwrite messages.
constexpr char kSaveTitle[] = "Save Current Config... ";

// Runs while the base classes are being initialised, when a null manager is still possible. The -1
// it then gives is the same value the announcements use for "no parameter".
std::int32_t ChangedParamId(const IMidiAssignmentManager* manager)
{
    return manager != nullptr ? manager->GetAssignmentChangedParamId() : -1;
}

// Decodes the bytes as UTF-8 explicitly, so that accented configuration names and paths reach the
// menu and juce::File intact.
juce::String Utf8(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str());
}

} // namespace

// The bases are built before the members, so ChangedParamId gets the `manager` argument and not
// mManager, which has no value yet at that point. The listener name is derived from the widget's:
// "Midi" gives "Midi_Listener".
VelquinToolbarMidiConfig::VelquinToolbarMidiConfig(const std::string& name, IMidiAssignmentManager* manager,
                                                   IParameterControllerGenerator* generator, std::string extension)
    : SmartComponent(name),
      IViewControlled(generator, ChangedParamId(manager), this),
      ISmartComponentListener(name + "_Listener"),
      mExtension(std::move(extension)),
      mManager(manager)
{
}

VelquinToolbarMidiConfig::~VelquinToolbarMidiConfig()
{
    stopTimer();
    // A non-null pointer means the listener is still registered, because onSmartComponentDestroyed
    // clears all three when one of the buttons goes.
    for (Button* button : {mMenuButton, mOkButton, mCancelButton})
        if (button != nullptr)
            button->RemoveListener(this);
    if (mNameBox != nullptr)
        mNameBox->GetEditor().removeListener(this);
    ClearEntries();
}

VelquinToolbarMidiConfig* VelquinToolbarMidiConfig::Create(const std::string& name, XmlNode* node,
                                                           IMidiAssignmentManager* manager, XmlBuildContext& context)
{
    // Stays empty when there is no node or no attribute, and GetFilePattern then gives "*". An
    // extension "abc" gives "*.abc". The value is copied with its explicit size, so no terminating
    // zero is relied on.
    std::string extension;
    if (node != nullptr)
        if (const XmlAttribute* attribute = node->first_attribute("extension"))
            extension = ApplyStringAliases(std::string(attribute->value(), attribute->value_size()),
                                           context.mStringConstants);
    // Hands out a bare pointer that nothing here keeps or frees, so the caller takes charge of the
    // widget.
    return new VelquinToolbarMidiConfig(name, manager, context.mBuilder, std::move(extension));
}

void VelquinToolbarMidiConfig::UpdateAfterChildrenLoading()
{
    // A child that is absent or of another type gives null through the cast. That is tolerated:
    // ShowMenu then opens the menu without a target component.
    mMenuButton = dynamic_cast<Button*>(GetChildByName(kMenuButtonName, true));
    if (mMenuButton != nullptr)
        mMenuButton->AddListener(this);
    mConfigNameLabel = GetChildByName(kConfigNameLabelName, true);
}

void VelquinToolbarMidiConfig::InitAfterAllGUILoaded(juce::Component* root)
{
    // The popups are not children of this widget, so they are searched from the root. A root of
    // another type leaves the save popup null and ends in the throw below, which is why
    // rootComponent can be used without a test further down.
    auto* rootComponent = dynamic_cast<SmartComponent*>(root);
    mSavePopup = rootComponent != nullptr ? rootComponent->GetChildByName(kSavePopupName, true) : nullptr;
    if (mSavePopup == nullptr)
        throw std::runtime_error("Mandatory component midiconfig save popup not found");
    mSavePopup->SetPopup(true);
    // The box and the two buttons are optional here, unlike the two popups. Without the box,
    // HandleMenuResult does not open the save popup at all.
    mNameBox = dynamic_cast<JuceVelquinLib::TextBox*>(mSavePopup->GetChildByName(kNameBoxName, true));
    if (mNameBox != nullptr)
        mNameBox->GetEditor().addListener(this);
    mOkButton = dynamic_cast<Button*>(mSavePopup->GetChildByName(kOkButtonName, true));
    mCancelButton = dynamic_cast<Button*>(mSavePopup->GetChildByName(kCancelButtonName, true));
    for (Button* button : {mOkButton, mCancelButton})
        if (button != nullptr)
            button->AddListener(this);
    mMessagePopup = dynamic_cast<MessagePopup*>(rootComponent->GetChildByName(kMessagePopupName, true));
    if (mMessagePopup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + kMessagePopupName + " not found");
    // Shows the state that exists at load time: the label gets the current name, and the
    // announcements tell the controls about assignments made before the GUI was there.
    UpdateConfigNameLabel();
    AnnounceAssignments();
}

// Buttons are told apart by address. The null tests matter because an absent button is a null
// member, which a null component would otherwise match.
void VelquinToolbarMidiConfig::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component != nullptr && component == mMenuButton)
        ShowMenu();
    else if (component != nullptr && component == mCancelButton)
    {
        // A focus retry may still be pending from the popup's opening. Left running, it would
        // start editing in a name box whose popup has already been answered.
        stopTimer();
        CancelSave();
    }
    else if (component != nullptr && component == mOkButton)
    {
        stopTimer();
        ConfirmSave();
    }
    else
        CLog::LogAssertFailure(LogChannel::kGui, "false", __FILE__, __LINE__, "No widgets contains the event", false,
                               false);
}

void VelquinToolbarMidiConfig::onSmartComponentDestroyed(SmartComponent* component)
{
    // Destruction of other components is ignored; one of the three buttons going is enough to let
    // go of the rest.
    if (component == nullptr || (component != mMenuButton && component != mOkButton && component != mCancelButton))
        return;
    // The save popup's parts go together: none of them is used any more.
    for (Button* button : {mMenuButton, mOkButton, mCancelButton})
        if (button != nullptr && button != component)
            button->RemoveListener(this);
    if (mNameBox != nullptr)
        mNameBox->GetEditor().removeListener(this);
    // Null pointers keep the destructor from deregistering a second time. With the name box
    // cleared, the timer callback and the save entry of the menu also return early.
    mMenuButton = nullptr;
    mOkButton = nullptr;
    mCancelButton = nullptr;
    mNameBox = nullptr;
}

void VelquinToolbarMidiConfig::textEditorReturnKeyPressed(juce::TextEditor&)
{
    ConfirmSave();
}

void VelquinToolbarMidiConfig::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    CancelSave();
}

// Dereferences mManager without a test, so a caller must check it first, as ShowMenu and both
// Announce...ments methods do. A parameter bound to two controllers is visited twice, once for
// each CC and channel pair.
template <typename Visit>
void VelquinToolbarMidiConfig::ForEachAssignment(Visit&& visit) const
{
    // A copy: announcing an assignment reaches listeners that may edit the manager.
    const MidiAssignmentConfig config = mManager->GetCurrentConfig(false);
    for (std::int32_t cc = 0; cc < MidiAssignmentConfig::kNbControllersPerChannel; ++cc)
        for (std::int32_t channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
        {
            // -1 marks a pair with no parameter, which is skipped.
            const std::int32_t paramId = config.GetCCParamId(cc, channel);
            if (paramId != -1)
                visit(config, cc, channel, paramId);
        }
}

void VelquinToolbarMidiConfig::ShowMenu()
{
    if (mManager == nullptr)
        return;
    ForEachAssignment([this](const MidiAssignmentConfig&, std::int32_t cc, std::int32_t channel, std::int32_t id) {
        VLOG(LogChannel::kMidi, CLog::kNotice, "[Current midi config] CC", cc, "-Ch", channel, ":",
             mManager->GetParamName(id));
    });
    juce::PopupMenu::Options options;
    if (mMenuButton != nullptr)
        options = options.withTargetComponent(mMenuButton);
    // The answer arrives after this method has returned, so the callback holds a SafePointer,
    // which turns null if the component is deleted meanwhile.
    juce::Component::SafePointer<VelquinToolbarMidiConfig> self(this);
    juce::PopupMenu menu = BuildMenu();
    // Closed with this component, or when it stops showing.
    AsyncPopups::ShowPopupMenu(*this, menu, options, [self](int result) {
        if (self != nullptr)
            self->HandleMenuResult(result);
    });
}

juce::PopupMenu VelquinToolbarMidiConfig::BuildMenu() const
{
    juce::PopupMenu menu;
    if (mManager == nullptr)
        return menu;
    const bool anyConfig = mManager->GetConfigCount() > 0;
    const std::string current = mManager->GetCurrentConfigName();
    // The two reserved names can never be deleted, and nothing can while the list is empty. With
    // "Live" current and one configuration in the list, the entry is enabled.
    const bool deletable = anyConfig && current != kMidiConfigDefaultName && current != kMidiConfigEmptyName;
    menu.addSectionHeader("MIDI Controller Configs");
    menu.addItem(kSaveId, kSaveTitle, true, false);
    menu.addItem(kDeleteId, "Delete Current Config", deletable, false);
    menu.addSeparator();
    menu.addItem(kImportId, "Import Config", true, false);
    menu.addItem(kExportId, "Export Current Config", anyConfig, false);
    menu.addSeparator();
    // An entry's id is its position in the list plus kFirstConfigId: the first name gets 5, the
    // third 7. HandleMenuResult reverses this, so both must read the names in the same order. The
    // tick goes to the current name.
    const std::vector<std::string> names = mManager->GetConfigNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        menu.addItem(kFirstConfigId + static_cast<int>(i), Utf8(names[i]), true, names[i] == current);
    return menu;
}

void VelquinToolbarMidiConfig::HandleMenuResult(int id)
{
    if (mManager == nullptr || id <= 0)
        return;
    // For the delete confirmation, whose button may be pressed long after this method has
    // returned.
    juce::Component::SafePointer<VelquinToolbarMidiConfig> self(this);
    switch (id)
    {
    case kSaveId:
        if (mSavePopup == nullptr || mNameBox == nullptr)
            return;
        // The popup is shown before the box is examined, because a JUCE component counts as
        // showing only once its parents are visible.
        mSavePopup->Show(std::string());
        mNameBox->SetText(mManager->GetCurrentConfigName());
        // The current name is offered selected at once: typing replaces it, the arrow keys keep it.
        if (mNameBox->isShowing())
            mNameBox->EditWithAllSelected();
        // Only a popup that could not take the focus as it showed tries again; one that took it keeps what
        // is typed meanwhile, whatever the window's focus does.
        if (!mSavePopup->hasKeyboardFocus(true))
            startTimer(kEditModeDelayMs);
        return;
    case kDeleteId:
        if (mMessagePopup == nullptr)
            return;
        // The same message popup serves the delete question, the reserved-name refusal and the
        // overwrite question, with one or two buttons. It is therefore reset before each use and
        // filled from scratch.
        mMessagePopup->Reset();
        mMessagePopup->SetTitle("Delete Current Config");
        mMessagePopup->SetMessage("Are you sure you want to delete this config?");
        mMessagePopup->SetButton(0, "Ok", [self] { return self != nullptr && self->DeleteCurrentConfig(); }, true);
        mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true);
        mMessagePopup->Show(std::string());
        return;
    case kImportId:
        // An empty File means that nothing was picked, so no import starts.
        AsyncPopups::ChooseFile(*this, "Import MIDI Configuration File ", AsyncPopups::DefaultChooserFolder(),
                                GetFilePattern(), false,
                                [this](const juce::File& file) {
                                    if (file != juce::File())
                                        ImportFromFile(file.getFullPathName().toStdString());
                                });
        return;
    case kExportId:
        AsyncPopups::ChooseFile(*this, "Export MIDI Configuration", AsyncPopups::DefaultChooserFolder(),
                                GetFilePattern(), true,
                                [this](const juce::File& file) {
                                    if (file != juce::File())
                                        ExportToFile(file.getFullPathName().toStdString());
                                });
        return;
    default:
        break;
    }
    // The list is read again because it may have changed while the menu was open.
    const std::vector<std::string> names = mManager->GetConfigNames();
    // The id is at least 5 here: 0 and below returned at the top and 1 to 4 have their own cases.
    // So 7 gives index 2, and an index past the end of a shortened list is dropped.
    const std::size_t index = static_cast<std::size_t>(id - kFirstConfigId);
    if (index >= names.size())
        return;
    // Must come before the switch: the assignments to withdraw are read from the current
    // configuration, which after SetCurrentConfig would be the new one. The new assignments are
    // announced last for the same reason.
    AnnounceUnassignments();
    mManager->SetCurrentConfig(names[index]);
    UpdateConfigNameLabel();
    AnnounceAssignments();
}

void VelquinToolbarMidiConfig::timerCallback()
{
    // A JUCE timer repeats until stopped, and a single retry is wanted.
    stopTimer();
    if (mNameBox == nullptr)
        return;
    // Only for a popup that could not take the focus when it showed: what was typed since stays.
    if (mSavePopup == nullptr || !mSavePopup->hasKeyboardFocus(true))
        mNameBox->EditWithAllSelected();
}

void VelquinToolbarMidiConfig::ConfirmSave()
{
    // The name popup goes first because validation may open the message popup. The hidden box
    // keeps its text, which ValidateAndSave and SaveConfig read from it.
    if (mSavePopup != nullptr)
        mSavePopup->Hide(std::string());
    ValidateAndSave();
}

void VelquinToolbarMidiConfig::CancelSave()
{
    if (mNameBox != nullptr)
    {
        // Drops the abandoned name; the next save request fills the box again from the current
        // configuration.
        mNameBox->SetText(std::string());
        mNameBox->GetEditor().setCaretPosition(0);
    }
    if (mSavePopup != nullptr)
        mSavePopup->Hide(std::string());
}

void VelquinToolbarMidiConfig::ValidateAndSave()
{
    if (mNameBox == nullptr || mManager == nullptr || mMessagePopup == nullptr)
        return;
    // Cut to what a configuration's name holds, so that the name checked, stored and selected is one.
    const std::string name = MidiAssignmentConfig::CutName(mNameBox->GetText());
    // The cut name is written back because SaveConfig reads the box again, possibly much later,
    // after the overwrite question.
    if (name != mNameBox->GetText())
        mNameBox->SetText(name);
    if (name == kMidiConfigDefaultName || name == kMidiConfigEmptyName)
    {
        mMessagePopup->Reset();
        mMessagePopup->SetTitle(kSaveTitle);
        mMessagePopup->SetMessage("This config name is reserved");
        mMessagePopup->SetButton(0, "Ok", [] { return true; }, true);
        mMessagePopup->Show(std::string());
        return;
    }
    if (mManager->HasConfig(name))
    {
        // Saving is left to the Overwrite button's callback. It captures no name: SaveConfig takes
        // it from the box when the button is pressed.
        juce::Component::SafePointer<VelquinToolbarMidiConfig> self(this);
        mMessagePopup->Reset();
        mMessagePopup->SetTitle(kSaveTitle);
        mMessagePopup->SetMessage("This config name is already in use. Overwrite ?");
        mMessagePopup->SetButton(0, "Overwrite", [self] { return self != nullptr && self->SaveConfig(); }, true);
        mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true);
        mMessagePopup->Show(std::string());
        return;
    }
    SaveConfig();
}

// The result is true on every path, including when there is nothing to save to. It serves as the
// return value of the Overwrite button's action.
bool VelquinToolbarMidiConfig::SaveConfig()
{
    if (mNameBox == nullptr || mManager == nullptr)
        return true;
    const std::string name = MidiAssignmentConfig::CutName(mNameBox->GetText());
    // Saving stores a renamed copy of the current assignments and makes it current. The
    // assignments themselves stay the same, so nothing is announced, and just the label needs
    // refreshing.
    MidiAssignmentConfig copy = mManager->GetCurrentConfig(false);
    copy.SetName(name);
    mManager->AddOrReplaceConfig(name, copy, false);
    mManager->SetCurrentConfig(name);
    UpdateConfigNameLabel();
    return true;
}

bool VelquinToolbarMidiConfig::DeleteCurrentConfig()
{
    if (mManager == nullptr)
        return true;
    // Comes before the removal, since the assignments to withdraw are read from the configuration
    // about to go.
    AnnounceUnassignments();
    const std::string current = mManager->GetCurrentConfigName();
    mManager->RemoveConfig(current);
    UpdateConfigNameLabel();
    return true;
}

void VelquinToolbarMidiConfig::Announce(std::int32_t paramId, std::int32_t cc, std::int32_t channel, float min,
                                        float max, bool relative)
{
    // The change is passed on as a raw block of kSize bytes, with the flag as 1 or 0, so its
    // fields are filled in before the call.
    MidiAssignmentChange change;
    change.mParamId = paramId;
    change.mCC = cc;
    change.mChannel = channel;
    change.mMin = min;
    change.mMax = max;
    change.mRelative = relative ? 1 : 0;
    change.mControllerConfig = 0;
    SetDataOnActive(&change, MidiAssignmentChange::kSize, true);
}

void VelquinToolbarMidiConfig::AnnounceUnassignments()
{
    if (mManager == nullptr)
        return;
    // Controller and channel -1 tell a parameter that it has lost its assignment; the range goes
    // back to 0 to 1.
    ForEachAssignment([this](const MidiAssignmentConfig&, std::int32_t, std::int32_t, std::int32_t id) {
        Announce(id, -1, -1, 0.0f, 1.0f, false);
    });
    // A closing change with parameter -1 addresses every parameter at once, so a control is
    // cleared even if the loop did not name it.
    Announce(-1, -1, -1, 0.0f, 1.0f, false);
}

void VelquinToolbarMidiConfig::AnnounceAssignments()
{
    if (mManager == nullptr)
        return;
    // A parameter with several controllers is announced once for each, in the order of the walk:
    // CC 7 on channel 3 comes before CC 74 on channel 0.
    ForEachAssignment([this](const MidiAssignmentConfig& config, std::int32_t cc, std::int32_t channel,
                             std::int32_t id) {
        Announce(id, cc, channel, config.GetCCMin(cc, channel), config.GetCCMax(cc, channel),
                 config.IsCCRelative(cc, channel));
    });
}

void VelquinToolbarMidiConfig::UpdateConfigNameLabel()
{
    if (mConfigNameLabel == nullptr || mManager == nullptr)
        return;
    mConfigNameLabel->SetText(mManager->GetCurrentConfigName());
    mConfigNameLabel->repaint();
}

JuceVelquinLib::TextBox* VelquinToolbarMidiConfig::GetNameBox() const
{
    // Gives null once the box has been deleted, even if no one told this class.
    return mNameBox.getComponent();
}

bool VelquinToolbarMidiConfig::ImportFromFile(const std::string& path)
{
    return mManager != nullptr && mManager->ImportMIDIConfigFromFile(path);
}

bool VelquinToolbarMidiConfig::ExportToFile(const std::string& path)
{
    if (mManager == nullptr)
        return false;
    const juce::File target(Utf8(path));
    // Written beside the target and moved over it: the old file stays whole until the new one is. A link
    // keeps pointing at its file, which gets the export; a device or FIFO gets the bytes in place.
    std::string resolved;
    bool inPlace = false;
    std::string error;
    // Both steps report through `error`, and a failure of either leaves `temporary` empty, so one
    // test below covers them.
    const std::string temporary =
        ResolveSaveTarget(path, resolved, inPlace, error) ? MakeTemporaryBeside(resolved, error) : std::string();
    if (temporary.empty())
    {
        VLOG(LogChannel::kMidi, CLog::kError, "Export of the MIDI configuration could not start, kept ", path, ": ",
             error);
        return false;
    }
    // The exported configuration is named after the file the user chose, not after the temporary:
    // "Live.abc" gives "Live".
    const std::string name = target.getFileNameWithoutExtension().toStdString();
    struct stat written;
    // The manager's success alone is not enough: the result must also exist, be a regular file and
    // hold at least one byte, or an empty export would replace a good file. The order matters, as
    // `written` is filled by stat before its fields are read. On failure the temporary is deleted.
    if (!mManager->ExportCurrentMIDIConfigOnFile(temporary, name) || ::stat(temporary.c_str(), &written) != 0 ||
        !S_ISREG(written.st_mode) || written.st_size == 0)
    {
        ::unlink(temporary.c_str());
        VLOG(LogChannel::kMidi, CLog::kError, "Export of the MIDI configuration failed, kept ", path);
        return false;
    }
    // The target is first touched here, once the export is known to be complete.
    if (!ReplaceWithTemporary(temporary, path, error))
    {
        VLOG(LogChannel::kMidi, CLog::kError, "Export of the MIDI configuration could not replace ", path, ": ", error);
        return false;
    }
    return true;
}

} // namespace Velquin::JuceVelquinLib
