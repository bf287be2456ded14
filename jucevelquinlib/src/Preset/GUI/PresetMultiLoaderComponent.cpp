/*
 * Manages a row of voices, each with a preset loader and optional buttons, and ties voices that
 * share a preset into groups. UpdateAfterChildrenLoading finds the child components,
 * InitAfterAllGUILoaded then finds the popups and shows the current preset, and later changes of
 * the preset manager come in through CurrentPresetChanged. A pick in one loader is loaded into
 * each voice of its group, written back to the manager and announced by signals. mVoices holds the
 * state shared by the methods, and mCurrentGroup names the group being edited.
 */
#include "jucevelquinlib/src/Preset/GUI/PresetMultiLoaderComponent.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Preset/GUI/PresetLoaderComponent.h"
#include "jucevelquinlib/src/Preset/IPresetParamWrapper.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <exception>
#include <limits>
#include <memory>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kLogPrefix[] = "PresetMultiLoaderComponent : ";

// A failure of the preset layer inside a click or a slot is logged; the event is ignored.
template <typename Action>
void Guarded(const char* what, Action action)
{
    try
    {
        action();
    }
    catch (const std::exception& e)
    {
        // Exceptions not derived from std::exception pass through. Guarded rolls nothing back, so
        // steps that the action finished before the throw stay done.
        VLOG(LogChannel::kGui, CLog::kError, kLogPrefix, what, ": ", e.what());
    }
}

// A group suffix " (n)" that a new group gave the name, or npos.
std::size_t GroupSuffixStart(const std::string& name)
{
    // Four characters is the shortest suffix, " (1)".
    if (name.size() < 4 || name.back() != ')')
        return std::string::npos;
    // In "Lead (12)" the suffix starts at 4, the digits at 6 and 7 are checked, and 4 is returned.
    // "Lead ()" fails the length test below, since 4 + 3 reaches its size of 7.
    const std::size_t open = name.rfind(" (");
    if (open == std::string::npos || open + 3 >= name.size())
        return std::string::npos;
    for (std::size_t i = open + 2; i + 1 < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return std::string::npos;
    return open;
}

// The part of the product that the next button of a single-mode loader steps from; -1: none.
std::int32_t LastPartOf(std::int32_t product)
{
    switch (product)
    {
    case 13: return 11;
    case 7: return 1;
    case 26: return 9;
    case 1: return 1;
    default: return -1;
    }
}

// Opens a named transaction when the history records, and closes it with the scope.
class GroupTransaction
{
public:
    // The decision is made once and kept in mUndo, so the destructor ends a transaction exactly
    // when this constructor began one, even if the history's state changes in between.
    GroupTransaction(IUndoSystem* undo, const std::string& name)
        : mUndo(undo && undo->IsEnabled() && !undo->IsBusy() ? undo : nullptr)
    {
        if (mUndo)
            mUndo->BeginTransaction(name, true);
    }
    ~GroupTransaction()
    {
        // Runs on an exception too, so a load that fails halfway does not leave the transaction
        // open.
        if (mUndo)
            mUndo->EndTransaction(false);
    }
    // A copy would end the same transaction a second time.
    GroupTransaction(const GroupTransaction&) = delete;
    GroupTransaction& operator=(const GroupTransaction&) = delete;

private:
    IUndoSystem* mUndo;
};

} // namespace

PresetMultiLoaderAttributes PresetMultiLoaderComponent::GetMultiLoaderAttributes(XmlNode* node, const std::string& name,
                                                                                 XmlBuildContext& context)
{
    PresetMultiLoaderAttributes attributes;
    attributes.mNbChild = UIBuilderUtils::GetRequiredIntAttribute("nb-child", node, nullptr, context, name,
                                                                  std::numeric_limits<std::int32_t>::max());
    // The attribute set's own default is passed as the fallback, so a node without "single-type"
    // keeps it.
    attributes.mSingleType =
        UIBuilderUtils::GetStringAttribute("single-type", node, nullptr, attributes.mSingleType, context.mStringConstants);
    attributes.mResetPresetName =
        UIBuilderUtils::GetStringAttribute("reset-preset-name", node, nullptr, std::string(), context.mStringConstants);
    return attributes;
}

PresetMultiLoaderComponent* PresetMultiLoaderComponent::Create(XmlNode* node, const std::string& name,
                                                               XmlBuildContext& context, IPresetManager* presetManager)
{
    // The caller owns the new component. The slot comes from the build context and later decides
    // which part of the current preset this loader shows.
    return new PresetMultiLoaderComponent(name, GetMultiLoaderAttributes(node, name, context), presetManager,
                                          context.mSlotIndex);
}

// The children do not exist yet, so this sets up just what needs none: signals, slots and the
// listener on the preset manager. The voices follow in UpdateAfterChildrenLoading.
PresetMultiLoaderComponent::PresetMultiLoaderComponent(const std::string& name,
                                                       const PresetMultiLoaderAttributes& attributes,
                                                       IPresetManager* presetManager, std::int32_t slot)
    : SmartComponent(name)
    , ISmartComponentListener(name + "_Listener")
    , PresetMultiLoaderAttributes(attributes)
    , mPresetManager(presetManager)
    , mSlot(slot)
{
    RegisterSignal("Children_State_Changed", &mChildrenStateChanged);
    RegisterSignal("CurrentGroupChanged_PresetName", &mCurrentGroupPresetName);
    RegisterSignal("CurrentGroupChanged_Id", &mCurrentGroupId);
    RegisterSignal("SingleWasReset", &mSingleWasReset);
    // The argument is the name of the loader that emitted ComponentChanged; LoadPresetIntoGroup
    // finds the voice by it.
    RegisterSlot<void(const std::string&)>("presetchanged", [this](const std::string& loader) {
        Guarded("presetchanged", [&] { LoadPresetIntoGroup(loader); });
    });
    RegisterSlot<void(int)>("presetmodified", [this](int voice) { OnPresetModified(voice); });
    RegisterSlot<void(const std::string&)>("EditPreviousGroup", [this](const std::string&) { SelectGroup(-1); });
    RegisterSlot<void(const std::string&)>("EditNextGroup", [this](const std::string&) { SelectNextGroup(); });
    RegisterSlot<void(const std::string&, int)>("SetSingleName", [this](const std::string& text, int voice) {
        Guarded("SetSingleName", [&] { RenameSingle(text, voice); });
    });
    if (mPresetManager)
        mPresetManager->AddListener(this);
}

PresetMultiLoaderComponent::~PresetMultiLoaderComponent()
{
    // Undoes the AddListener calls of UpdateAfterChildrenLoading. That method stores a voice
    // before it throws, so the children of an incomplete voice are found here as well.
    for (MultiLoaderVoice& voice : mVoices)
        for (SmartComponent* child : std::initializer_list<SmartComponent*>{
                 voice.mSingleButton, voice.mPreviousButton, voice.mNextButton, voice.mSaveButton, voice.mResetButton,
                 voice.mGroupComponent})
            if (child)
                child->RemoveListener(this);
    if (mPresetManager)
        mPresetManager->RemoveListener(this);
}

IUndoSystem* PresetMultiLoaderComponent::Undo() const
{
    // Null without a preset manager; callers must also expect that the manager has no undo system.
    return mPresetManager ? mPresetManager->GetUndoSystem() : nullptr;
}

// ------------------------------------------------------------------------------------- building

void PresetMultiLoaderComponent::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // A second call would register this listener again on the same children and double the voices.
    if (!mVoices.empty())
        return;
    // Child names count from 1 and voices from 0: n = 1 looks for
    // "PresetMultiLoader_Button_Single1" and fills the voice with mIndex 0.
    for (std::int32_t n = 1; n <= mNbChild; ++n)
    {
        const std::string number = Decimal(n);
        const auto button = [&](const std::string& prefix) {
            // A missing child, or one that is no Button, gives null. The buttons are optional, so
            // the other methods test them before use.
            Button* found = dynamic_cast<Button*>(GetChildByName(prefix + number, true));
            if (found)
                found->AddListener(this);
            return found;
        };
        MultiLoaderVoice voice;
        voice.mIndex = n - 1;
        voice.mSingleButton = button("PresetMultiLoader_Button_Single");
        voice.mPreviousButton = button("PresetMultiLoader_Button_previous");
        voice.mNextButton = button("PresetMultiLoader_Button_next");
        voice.mSaveButton = button("PresetMultiLoader_Button_save");
        voice.mResetButton = button("PresetMultiLoader_Button_reset");
        voice.mGroupComponent = GetChildByName("PresetMultiLoader_SC_Group" + number, true);
        if (voice.mGroupComponent)
            voice.mGroupComponent->AddListener(this);
        const std::string loaderName = "PresetMultiLoader_Preset_Single" + number;
        voice.mLoader = dynamic_cast<PresetLoaderComponent*>(GetChildByName(loaderName, true));
        // The loader is the one mandatory child. Later code uses mLoader without a null check and
        // relies on this throw.
        if (!voice.mLoader)
        {
            mVoices.push_back(voice); // its listeners are removed with the others
            VTHROW("The PresetLoaderComponent has not been defined - " + loaderName);
        }
        voice.mLoader->GetPopupMenu().mShowFilterMenu = false;
        // This connection carries a user's pick: ComponentChanged calls the slot "presetchanged",
        // which runs LoadPresetIntoGroup. It fires for SetPreset calls with notify set to true.
        if (!SignalConnector(voice.mLoader, this).Connect("ComponentChanged", "presetchanged"))
        {
            mVoices.push_back(voice);
            VTHROW(std::string("Cannot connect signal ") + "ComponentChanged" + " from PresetLoaderComponent to slot " +
                   "presetchanged" + " from PresetMultiLoaderComponent");
        }
        mVoices.push_back(voice);
    }
}

void PresetMultiLoaderComponent::InitAfterAllGUILoaded(juce::Component* root)
{
    SmartComponent::InitAfterAllGUILoaded(root);
    auto* smartRoot = dynamic_cast<SmartComponent*>(root);
    // The popups live elsewhere in the window, so they are searched from the root, and not before
    // the whole GUI exists. A root that is no SmartComponent finds nothing and leads to the throw
    // below.
    const auto find = [&](const std::string& name) { return smartRoot ? smartRoot->GetChildByName(name, true) : nullptr; };
    mSavePopup = dynamic_cast<PresetSavePopup*>(find(PresetSavePopup::kComponentName));
    if (!mSavePopup)
        throw std::runtime_error("Mandatory component preset save popup not found in PresetMultiLoaderComponent");
    // The message popup asks for confirmation before a reset, so a layout without reset buttons
    // may omit it. The save popup is required in any case.
    const bool resets = std::any_of(mVoices.begin(), mVoices.end(),
                                    [](const MultiLoaderVoice& voice) { return voice.mResetButton != nullptr; });
    if (resets)
    {
        mMessagePopup = dynamic_cast<MessagePopup*>(find("MessagePopup"));
        if (!mMessagePopup)
            throw std::runtime_error(std::string("PresetMultiLoaderComponent: Mandatory component ") + "MessagePopup" +
                                     " not found. (Required if you have Reset buttons)");
    }
    // First display; the voices had no preset until now.
    CurrentPresetChanged();
}

// ------------------------------------------------------------------------------------- the current preset

PresetDataId PresetMultiLoaderComponent::SlotPresetId() const
{
    const PresetData current = mPresetManager->GetCurrentPreset();
    // Slots count from 1: slot 2 reads mChildren[1]. Slot 0, or a slot beyond the children, stands
    // for the whole preset.
    if (mSlot >= 1 && static_cast<std::size_t>(mSlot) <= current.mChildren.size())
        return current.mChildren[static_cast<std::size_t>(mSlot) - 1];
    return current.mId;
}

std::vector<PresetDataId> PresetMultiLoaderComponent::SlotParts() const
{
    const PresetData current = mPresetManager->GetCurrentPreset();
    // In a slot the parts are the nested children of that slot's preset; otherwise they are the
    // direct children of the current one. An empty result means that the preset has no parts.
    if (mSlot >= 1 && static_cast<std::size_t>(mSlot) <= current.mNestedChildren.size())
        return current.mNestedChildren[static_cast<std::size_t>(mSlot) - 1];
    return current.mChildren;
}

void PresetMultiLoaderComponent::PresetManagerChanged()
{
    VLOG(LogChannel::kGui, CLog::kNotice, kLogPrefix, "the preset manager has changed ");
    CurrentPresetChanged();
}

void PresetMultiLoaderComponent::ShowPreset(MultiLoaderVoice& voice, const PresetDataId& id) const
{
    // Without notification, because ComponentChanged would come back as "presetchanged" and load
    // the preset again.
    voice.mLoader->SetPreset(id, false);
}

// Rebuilds the display from the manager's state. The order matters: the preset ids come first
// because RebuildGroups compares their names, and SendSingleState needs the group ids that
// RebuildGroups assigns.
void PresetMultiLoaderComponent::CurrentPresetChanged()
{
    if (!mPresetManager)
        return;
    const PresetDataId slotId = SlotPresetId();
    VLOG(LogChannel::kGui, CLog::kNotice, kLogPrefix, "the current preset has changed ", slotId.ToString());
    const std::vector<PresetDataId> parts = SlotParts();
    for (MultiLoaderVoice& voice : mVoices)
    {
        const std::size_t index = static_cast<std::size_t>(voice.mIndex);
        // A voice beyond the parts shows the preset of the slot itself. With two parts and four
        // voices, voices 2 and 3 get slotId.
        voice.mPresetId = index < parts.size() ? parts[index] : slotId;
        ShowPreset(voice, voice.mPresetId);
        const bool hasParts = !parts.empty();
        // Without parts there is nothing to load into or step through, so the loaders are disabled
        // and the other controls hidden.
        voice.mLoader->setEnabled(hasParts);
        for (SmartComponent* shown : {static_cast<SmartComponent*>(voice.mNextButton),
                                      static_cast<SmartComponent*>(voice.mPreviousButton),
                                      static_cast<SmartComponent*>(voice.mResetButton), voice.mGroupComponent,
                                      static_cast<SmartComponent*>(voice.mSaveButton)})
            if (shown)
                shown->setVisible(hasParts);
    }
    RebuildGroups();
    SendSingleState();
}

void PresetMultiLoaderComponent::ShowGroup(MultiLoaderVoice& voice) const
{
    if (!voice.mGroupComponent)
        return;
    // Group ids count from 0, the display from 1.
    voice.mGroupComponent->SetText(Decimal(voice.mGroupId + 1));
    voice.mGroupComponent->repaint();
}

// Group ids are not stored in the preset; they are derived from the names. In a multi with the
// names A, B, A, C the voices get the groups 0, 1, 0, 2. AssignVoiceToGroup therefore has to give
// a new group a name of its own.
void PresetMultiLoaderComponent::RebuildGroups()
{
    mCurrentGroup = -1;
    const bool multi = SlotPresetId().mMulti != 0;
    std::vector<std::string> representatives;
    for (MultiLoaderVoice& voice : mVoices)
    {
        if (!multi)
            voice.mGroupId = 0;
        else
        {
            // A voice without a group component cannot be reassigned by the user, so it joins no
            // earlier group and opens one of its own.
            const auto found = voice.mGroupComponent
                                   ? std::find(representatives.begin(), representatives.end(), voice.mPresetId.mName)
                                   : representatives.end();
            // Must come before the push_back, which may invalidate the iterator. For a new name,
            // found is the end, so the distance is the index that the name is about to take.
            voice.mGroupId = static_cast<std::int32_t>(found - representatives.begin());
            if (found == representatives.end())
                representatives.push_back(voice.mPresetId.mName);
        }
        ShowGroup(voice);
    }
    // The group of the first voice becomes the edited one; without voices it stays at -1.
    if (!mVoices.empty())
        mCurrentGroup = mVoices.front().mGroupId;
}

void PresetMultiLoaderComponent::SendSingleState()
{
    VLOG(LogChannel::kGui, CLog::kNotice, kLogPrefix, "send single state changed ");
    const bool multi = SlotPresetId().mMulti != 0;
    // In a multi, the voices of the current group are reported as active with 1 and the rest with
    // 0. In a single preset voice 0 alone is active.
    for (const MultiLoaderVoice& voice : mVoices)
        mChildrenStateChanged(voice.mIndex, multi ? (voice.mGroupId == mCurrentGroup ? 1 : 0) : (voice.mIndex == 0 ? 1 : 0));
    for (const MultiLoaderVoice& voice : mVoices)
    {
        // The first voice of the current group speaks for it: name and number go out once, and the
        // return ends the search.
        if (voice.mGroupId != mCurrentGroup)
            continue;
        mCurrentGroupPresetName(voice.mPresetId.mName + mPresetManager->GetModifiedMarker());
        mCurrentGroupId(Decimal(voice.mGroupId + 1));
        return;
    }
}

void PresetMultiLoaderComponent::StorePartsIntoPreset()
{
    std::vector<PresetDataId> ids;
    // The ids go out as a complete list in voice order, so voice.mPresetId has to be up to date
    // before this method is called.
    for (const MultiLoaderVoice& voice : mVoices)
        ids.push_back(voice.mPresetId);
    mPresetManager->SetCurrentPartIds(ids);
    // Part -1 marks the preset as a whole; PresetModifiedChanged skips that value and leaves the
    // voices' markers alone.
    mPresetManager->MarkPresetModified(mPresetManager->GetCurrentSlot(), -1);
}

void PresetMultiLoaderComponent::OnPresetModified(std::int32_t voice)
{
    mPresetManager->MarkPresetModified(mPresetManager->GetCurrentSlot(), voice);
    UpdateVoiceMarker(voice);
}

void PresetMultiLoaderComponent::PresetModifiedChanged(const PresetDataId&, std::int32_t slot, std::int32_t part)
{
    // Changes in other slots belong to other loaders.
    if (slot == mSlot && part != -1)
        UpdateVoiceMarker(part);
}

void PresetMultiLoaderComponent::UpdateVoiceMarker(std::int32_t index)
{
    if (!IsValidVoice(index))
        return;
    MultiLoaderVoice& voice = mVoices[static_cast<std::size_t>(index)];
    const std::string marker = mPresetManager->GetModifiedMarker();
    const std::string text = voice.mLoader->GetText();
    // Has to be read before RefreshModifiedMarker, which appends the marker; afterwards the text
    // would look marked each time and the name signal below would not go out.
    const bool marked = marker.size() == 1 && !text.empty() && text.back() == marker.front();
    voice.mLoader->RefreshModifiedMarker();
    // The voices of a group share one preset, so a change in one marks them all.
    for (MultiLoaderVoice& other : mVoices)
        if (&other != &voice && other.mGroupId == voice.mGroupId)
            other.mLoader->RefreshModifiedMarker();
    // Listeners hear of the first modification; further edits of a voice already marked send
    // nothing.
    if (!marked && voice.mGroupId == mCurrentGroup)
        mCurrentGroupPresetName(voice.mPresetId.mName + marker);
}

// ------------------------------------------------------------------------------------- groups

std::vector<MultiLoaderVoice> PresetMultiLoaderComponent::GetGroups() const
{
    // One entry per group id, as many as there are voices. An entry that no voice fills keeps
    // mGroupId -1, by which the callers recognise a free group.
    std::vector<MultiLoaderVoice> groups(mVoices.size());
    for (const MultiLoaderVoice& voice : mVoices)
    {
        if (voice.mGroupId < 0 || voice.mGroupId >= static_cast<std::int32_t>(groups.size()))
            continue;
        MultiLoaderVoice& entry = groups[static_cast<std::size_t>(voice.mGroupId)];
        // The first voice of a group becomes its entry and supplies the index and the preset id. A
        // later voice contributes its button if that is on, so a group counts as enabled as soon
        // as one of its buttons is on.
        if (entry.mGroupId == -1)
            entry = voice;
        else if (voice.mSingleButton && voice.mSingleButton->GetToggleState())
            entry.mSingleButton = voice.mSingleButton;
    }
    return groups;
}

void PresetMultiLoaderComponent::LoadPresetIntoGroup(const std::string& loaderName)
{
    const auto chosen = std::find_if(mVoices.begin(), mVoices.end(), [&](const MultiLoaderVoice& voice) {
        return voice.mLoader->getName().toStdString() == loaderName;
    });
    if (chosen == mVoices.end())
        return;
    const PresetPopupMenu& menu = chosen->mLoader->GetPopupMenu();
    // Copied, not referenced: ShowPreset below writes to the menus' mSelectedId, this menu's
    // included.
    const PresetDataId id = menu.mSelectedId;
    const std::int32_t part = menu.mSelectedPart;
    if (id.mMulti != 0 && part == PresetPopupMenu::kFilterPart)
    {
        VLOG(LogChannel::kGui, CLog::kError, "Cannot copy a complete multi into a part of a multi");
        return;
    }
    const std::int32_t group = chosen->mGroupId;
    // Opened before the loop, so that loading into several voices of the group becomes one step in
    // the history.
    GroupTransaction transaction(Undo(), "Group " + Decimal(group + 1) + " Load : " + id.mName);
    for (MultiLoaderVoice& voice : mVoices)
    {
        if (voice.mGroupId != group)
            continue;
        mPresetManager->LoadPartPreset(id, part, voice.mIndex);
        ShowPreset(voice, id);
        voice.mPresetId = id;
    }
    // After the loop, when each voice of the group has its new id; the manager then receives the
    // complete list.
    StorePartsIntoPreset();
    SendSingleState();
}

juce::PopupMenu PresetMultiLoaderComponent::BuildAssignMenu(std::int32_t) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader("Assign To");
    const std::vector<MultiLoaderVoice> groups = GetGroups();
    std::int32_t firstFree = -1;
    for (std::size_t j = 0; j < groups.size(); ++j)
    {
        if (groups[j].mGroupId == -1)
        {
            // With the groups 0, 1, 0, 2 in four voices, entry 3 is the first free one and "Create
            // New group" gets the id 4.
            if (firstFree == -1)
                firstFree = static_cast<std::int32_t>(j);
            continue;
        }
        // Item ids are the group plus 1, because JUCE reports a dismissed menu as 0. The click
        // handler subtracts the 1 again.
        menu.addItem(static_cast<int>(j) + 1, "G" + Decimal(static_cast<std::int64_t>(j) + 1) + ": " + groups[j].mPresetId.mName);
    }
    menu.addSeparator();
    // Without a free entry the item names no group (JUCE takes no id 0): picking it does nothing.
    menu.addItem(firstFree >= 0 ? firstFree + 1 : static_cast<int>(groups.size()) + 1, "Create New group");
    return menu;
}

// Moves one voice. Into a free group it takes its own preset along, renamed if another group uses
// the name; into an existing group it takes over that group's preset and values.
void PresetMultiLoaderComponent::AssignVoiceToGroup(std::int32_t index, std::int32_t group)
{
    if (!IsValidVoice(index))
        return;
    MultiLoaderVoice& voice = mVoices[static_cast<std::size_t>(index)];
    // A snapshot from before the move. The test for -1 further down asks whether the group was
    // empty until now, which mVoices could no longer tell once the voice has moved.
    const std::vector<MultiLoaderVoice> groups = GetGroups();
    const std::int32_t oldGroup = voice.mGroupId;
    // A dismissed menu arrives as -1. With four voices and no free group, "Create New group" has
    // the id 5 and arrives as 4, which is out of range too.
    if (group < 0 || group >= static_cast<std::int32_t>(groups.size()) || group == oldGroup)
        return;
    // Recorded with indexes instead of references, so that each lambda can call this method again
    // with the group to move to.
    if (IUndoSystem* undo = Undo())
        undo->AddLambdaChange(
            [this, index, group] {
                AssignVoiceToGroup(index, group);
                return true;
            },
            [this, index, oldGroup] {
                AssignVoiceToGroup(index, oldGroup);
                return true;
            },
            "Assign Voice " + Decimal(index + 1) + " to Group : " + Decimal(oldGroup + 1) + " --> " + Decimal(group + 1));
    const MultiLoaderVoice& entry = groups[static_cast<std::size_t>(group)];
    VLOG(LogChannel::kGui, CLog::kNotice, "Assign Voice to group ", entry.mGroupId, " not yet assigned");
    voice.mGroupId = group;
    ShowGroup(voice);
    if (entry.mGroupId == -1)
    {
        // Another group with the same name would merge with this one when RebuildGroups next
        // compares names. The voice itself is left out because its group id is already the new
        // one.
        const bool shared = std::any_of(mVoices.begin(), mVoices.end(), [&](const MultiLoaderVoice& other) {
            return other.mPresetId.mName == voice.mPresetId.mName && other.mGroupId != group;
        });
        if (!shared)
            return;
        std::string base = voice.mPresetId.mName;
        // Just a suffix added here is removed, so the endings do not pile up: "Lead (2)" moved to
        // group 3 becomes "Lead (3)". While the flag is unset, a preset whose own name is "Pad
        // (2)" keeps that and becomes "Pad (2) (3)".
        const std::size_t suffix = voice.mNameSuffixed ? GroupSuffixStart(base) : std::string::npos;
        if (suffix != std::string::npos)
            base.erase(suffix);
        voice.mNameSuffixed = true;
        voice.mPresetId.mName = base + " (" + Decimal(group) + ")";
        VLOG(LogChannel::kGui, CLog::kNotice, "Update Preset Name on voice ", index, " to ", voice.mPresetId.mName);
        ShowPreset(voice, voice.mPresetId);
        StorePartsIntoPreset();
        return;
    }
    // The first voice of the existing group is the one to copy from; entry holds its index.
    const std::int32_t source = entry.mIndex;
    VLOG(LogChannel::kGui, CLog::kNotice, "Copy voice ", source, " to ", index, " onto group ", entry.mGroupId);
    voice.mPresetId = entry.mPresetId;
    ShowPreset(voice, voice.mPresetId);
    StorePartsIntoPreset();
    SendSingleState();
    // The id alone changes what is shown and stored; the sound values of the source voice have to
    // be copied separately.
    mPresetManager->CopyPartValues(source, index);
}

std::int32_t PresetMultiLoaderComponent::CurrentEntry(const std::vector<MultiLoaderVoice>& groups) const
{
    // GetGroups puts a group at the index of its id, so a hit equals mCurrentGroup. The result is
    // -1 when no voice is left in the current group, as after its last one was reassigned.
    for (std::size_t j = 0; j < groups.size(); ++j)
        if (groups[j].mGroupId != -1 && groups[j].mGroupId == mCurrentGroup)
            return static_cast<std::int32_t>(j);
    return -1;
}

std::int32_t PresetMultiLoaderComponent::FindEnabledGroup(bool forward) const
{
    const std::vector<MultiLoaderVoice> groups = GetGroups();
    const auto count = static_cast<std::int32_t>(groups.size());
    // An entry without a button cannot be switched off and counts as enabled.
    const auto enabled = [&](std::int32_t j) {
        const MultiLoaderVoice& entry = groups[static_cast<std::size_t>(j)];
        return entry.mGroupId != -1 && (!entry.mSingleButton || entry.mSingleButton->GetToggleState());
    };
    const std::int32_t current = CurrentEntry(groups);
    // Without a starting point the search takes the first enabled group when going forward and the
    // last one when going back.
    if (current == -1)
    {
        for (std::int32_t k = 0; k < count; ++k)
        {
            const std::int32_t j = forward ? k : count - 1 - k;
            if (enabled(j))
                return j;
        }
        VLOG(LogChannel::kGui, CLog::kNotice, kLogPrefix, "No free group - dont change the active one's");
        return -1;
    }
    for (std::int32_t step = 1; step < count; ++step)
    {
        // The extra + count is needed because % keeps the sign in C++: with 4 entries, one step
        // back from 0 gives -1, then 3. The loop stops before it reaches the current entry again.
        const std::int32_t j = ((current + (forward ? step : -step)) % count + count) % count;
        if (enabled(j) && groups[static_cast<std::size_t>(j)].mGroupId != mCurrentGroup)
            return j;
    }
    // No other group is enabled, so the current one stays, whether its button is on or off.
    return current;
}

void PresetMultiLoaderComponent::MoveToGroup(std::int32_t entry)
{
    // -1 means that no enabled group was found; the current one is kept and no signal is sent.
    if (entry < 0)
        return;
    mCurrentGroup = GetGroups()[static_cast<std::size_t>(entry)].mGroupId;
    SendSingleState();
}

// Direction 0 follows a click on a single button: the current group is kept while it is enabled
// and otherwise replaced by the next enabled one. Another value goes back by one; forward steps
// use SelectNextGroup.
void PresetMultiLoaderComponent::SelectGroup(std::int32_t direction)
{
    if (direction == 0)
    {
        const std::vector<MultiLoaderVoice> groups = GetGroups();
        const std::int32_t current = CurrentEntry(groups);
        if (current != -1)
        {
            const MultiLoaderVoice& entry = groups[static_cast<std::size_t>(current)];
            if (!entry.mSingleButton || entry.mSingleButton->GetToggleState())
                return;
        }
        VLOG(LogChannel::kGui, CLog::kNotice, kLogPrefix,
             "No enabled voice with current group id - we have to change the active one's");
        MoveToGroup(FindEnabledGroup(true));
        return;
    }
    MoveToGroup(FindEnabledGroup(false));
}

void PresetMultiLoaderComponent::SelectNextGroup()
{
    MoveToGroup(FindEnabledGroup(true));
}

// ------------------------------------------------------------------------------------- the voices' buttons

void PresetMultiLoaderComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    for (MultiLoaderVoice& voice : mVoices)
    {
        // The menu answers later, so its lambda takes the index and not a reference into mVoices.
        const std::int32_t index = voice.mIndex;
        if (component == voice.mSingleButton)
            return SelectGroup(0);
        if (component == voice.mGroupComponent)
        {
            auto request = std::make_unique<MenuRequest>();
            request->menu = BuildAssignMenu(index);
            request->targetArea = voice.mGroupComponent->getScreenBounds();
            // This component may be deleted while the menu is open; the answer is then dropped.
            juce::Component::SafePointer<PresetMultiLoaderComponent> self(this);
            AsyncPopups::ShowMenu(*voice.mGroupComponent, std::move(request), [self, index](int result) {
                if (self != nullptr)
                    Guarded("Assign To", [&] { self->AssignVoiceToGroup(index, result - 1); });
            });
            return;
        }
        if (component == voice.mPreviousButton || component == voice.mNextButton)
            return Guarded("step", [&] { StepPreset(index, component == voice.mNextButton); });
        if (component == voice.mSaveButton)
            return Guarded("save", [&] { OpenSave(index); });
        if (component == voice.mResetButton)
            return AskReset(index);
    }
}

// Moves a voice's loader to the neighbouring entry of its own menu, without opening it, and loads
// the result into the voice's group.
void PresetMultiLoaderComponent::StepPreset(std::int32_t index, bool next)
{
    if (!IsValidVoice(index))
        return;
    PresetLoaderComponent& loader = *mVoices[static_cast<std::size_t>(index)].mLoader;
    PresetPopupMenu& menu = loader.GetPopupMenu();
    // The entries are normally built when the menu opens; a step may come before that.
    if (menu.GetEntries().empty())
        menu.BuildEntries(PresetPopupMenu::kPackMenu);
    const std::vector<PresetPopupMenu::Entry>& entries = menu.GetEntries();
    std::int32_t wantedPart = PresetPopupMenu::kAnyPart;
    // A single-mode menu finds a multi by one of its parts. Next starts from the last part and
    // previous from part 0, so that neither begins in the middle of the multi.
    if (menu.GetMode() == PresetPopupMenu::kSingle && menu.mSelectedId.mMulti != 0)
        wantedPart = next ? LastPartOf(menu.mSelectedId.mInstrument) : 0;
    const std::int32_t found = menu.FindEntry(menu.mSelectedId, wantedPart);
    if (found < 0)
        return;
    const std::int32_t chosen = next ? found + 1 : found - 1;
    // No wrap-around: at either end of the list the button does nothing.
    if (chosen < 0 || chosen >= static_cast<std::int32_t>(entries.size()))
        return;
    std::optional<PresetDataId> id = menu.GetEntryId(entries[static_cast<std::size_t>(chosen)]);
    if (!id)
        return;
    // LoadPresetIntoGroup takes preset and part from the menu, so both must be set before the
    // call.
    menu.mSelectedId = *id;
    menu.mSelectedPart = 0;
    // Silent, because the load follows directly below; with notification the preset would be
    // loaded twice.
    loader.SetPreset(*id, false);
    LoadPresetIntoGroup(loader.getName().toStdString());
}

void PresetMultiLoaderComponent::OpenSave(std::int32_t index)
{
    if (!IsValidVoice(index) || !mSavePopup)
        return;
    // PopupSaveOk receives the new identity but no voice, so the index has to wait here until the
    // user confirms.
    mSavingVoice = index;
    mSavePopup->Open(mVoices[static_cast<std::size_t>(index)].mLoader->GetPopupMenu().mSelectedId, this, index + 1);
    mSavePopup->Show(std::string());
}

void PresetMultiLoaderComponent::AskReset(std::int32_t index)
{
    if (!mMessagePopup)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Reset");
    mMessagePopup->SetMessage("Are you sure you want to reset this " + mSingleType + " ?");
    // The popup belongs to the window and not to this component, so its button must cope with this
    // component being gone.
    juce::Component::SafePointer<PresetMultiLoaderComponent> self(this);
    mMessagePopup->SetButton(0, "Reset", [self, index] {
        if (self != nullptr)
            Guarded("reset", [&] { self->ResetVoice(index); });
        return true;
    }, true);
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true);
    mMessagePopup->Show(std::string());
}

void PresetMultiLoaderComponent::ResetVoice(std::int32_t index)
{
    if (!IsValidVoice(index))
        return;
    MultiLoaderVoice& voice = mVoices[static_cast<std::size_t>(index)];
    // Empties the loader alone. voice.mPresetId keeps the old id, from which the instrument is
    // read below.
    voice.mLoader->SetPreset(PresetDataId(), false);
    if (!mResetPresetName.empty())
    {
        PresetDataId id("Factory", mResetPresetName, "", "");
        id.mInstrument = voice.mPresetId.mInstrument;
        mPresetManager->LoadPartPreset(id, 0, index);
        // Read back from the manager, so that voice and display show the id it holds for the part
        // after loading.
        const std::vector<PresetDataId> parts = SlotParts();
        if (static_cast<std::size_t>(index) < parts.size())
        {
            voice.mPresetId = parts[static_cast<std::size_t>(index)];
            ShowPreset(voice, voice.mPresetId);
        }
    }
    else if (IPresetParamWrapper* wrapper = mPresetManager->GetPresetParamWrapper())
    {
        const std::int32_t slot = mPresetManager->GetCurrentSlot();
        // Begin and End frame the writing of the parameters as a preset load on this slot.
        IPresetManager::ScopedPresetLoading loading(*mPresetManager, slot);
        loading.Begin();
        // A default-constructed preset, applied to just the parameter ids of this voice; the other
        // voices keep their values.
        PresetData defaults;
        wrapper->ApplyPresetData(wrapper->GetSlotIdsOfKind(index, static_cast<std::uint32_t>(slot)), defaults,
                                 static_cast<std::uint32_t>(slot));
        loading.End();
    }
    mSingleWasReset(index);
    StorePartsIntoPreset();
    SendSingleState();
}

void PresetMultiLoaderComponent::RenameSingle(const std::string& name, std::int32_t index)
{
    if (!IsValidVoice(index))
        return;
    // The voices of a group are tied by their preset name, so the whole group is renamed. Renaming
    // one voice alone would split it at the next RebuildGroups.
    const std::int32_t group = mVoices[static_cast<std::size_t>(index)].mGroupId;
    for (MultiLoaderVoice& voice : mVoices)
    {
        if (voice.mGroupId != group)
            continue;
        const std::string old = voice.mLoader->GetPopupMenu().mSelectedId.mName;
        IUndoSystem* undo = Undo();
        // While the history is undoing or redoing it calls this method itself, and recording then
        // would add new steps. An unchanged name is not worth a step either.
        if (undo && !undo->IsBusy() && old != name)
            undo->AddLambdaChange(
                [this, name, index] {
                    RenameSingle(name, index);
                    return true;
                },
                [this, old, index] {
                    RenameSingle(old, index);
                    return true;
                },
                "Single " + Decimal(index + 1) + " rename : " + old + " --> " + name);
        mPresetManager->RenamePartPreset(name, mSlot, voice.mIndex);
        const std::vector<PresetDataId> parts = SlotParts();
        if (static_cast<std::size_t>(voice.mIndex) < parts.size())
        {
            voice.mLoader->SetPreset(parts[static_cast<std::size_t>(voice.mIndex)], false);
            // SetPreset has reset the text to the plain name, so the marker has to be added again.
            voice.mLoader->RefreshModifiedMarker();
        }
    }
}

// Called when the save popup is confirmed. It reduces the voice's current parameters to a preset
// with a single part, saves that under the new identity and loads it back into the voice's group.
void PresetMultiLoaderComponent::PopupSaveOk(const PresetDataId& identity)
{
    if (!IsValidVoice(mSavingVoice))
        return;
    MultiLoaderVoice& voice = mVoices[static_cast<std::size_t>(mSavingVoice)];
    IPresetParamWrapper* wrapper = mPresetManager->GetPresetParamWrapper();
    if (!wrapper)
    {
        VLOG(LogChannel::kGui, CLog::kError, kLogPrefix, "no parameters to save for voice ", mSavingVoice);
        return;
    }
    Guarded("save", [&] {
        const PresetDataId base = voice.mLoader->GetPopupMenu().mSelectedId;
        const std::int32_t slot = mPresetManager->GetCurrentSlot();
        PresetData preset = wrapper->GetPresetDataForSlots(voice.mIndex, static_cast<std::uint32_t>(slot));
        if (slot != 0)
        {
            preset.mId.mInstrument = kHostInstrumentProduct;
            // The conversion works on a preset of the host instrument with two slots, so both
            // lists are brought to that size first.
            preset.mChildren.resize(2);
            preset.mNestedChildren.resize(2);
            preset.ConvertPelmiraSlotToPluginSingle(static_cast<std::uint32_t>(slot));
        }
        // The voice's previous id is in place while its part is moved to position 0; the identity
        // chosen by the user replaces it further down.
        preset.mId = base;
        preset.ConvertPresetChildXToChildY(voice.mIndex, 0);
        preset.mId.mMulti = 0;
        // Not before the conversions above, which still read the children. The saved preset is a
        // single and must have none.
        preset.mChildren.clear();
        preset.mNestedChildren.clear();
        preset.mId = identity;
        // Without a name or a pack nothing is saved or loaded.
        if (!identity.mName.empty() && !identity.mPack.empty())
        {
            wrapper->StampProductVersion(preset);
            if (!mPresetManager->SavePresetFileAndUpdatePresetList(preset, 0, true, false))
                VLOG(LogChannel::kGui, CLog::kError, kLogPrefix, "could not save ", identity.ToString());
            PresetPopupMenu& menu = voice.mLoader->GetPopupMenu();
            // The saved preset has one part, so a part index left from a multi must not reach
            // LoadPresetIntoGroup.
            menu.mSelectedPart = 0;
            voice.mLoader->SetPreset(identity, false);
            LoadPresetIntoGroup(voice.mLoader->getName().toStdString());
        }
    });
    // Outside the guard, so that the display is brought back to the manager's state even when
    // saving threw.
    CurrentPresetChanged();
}

} // namespace Velquin::JuceVelquinLib
