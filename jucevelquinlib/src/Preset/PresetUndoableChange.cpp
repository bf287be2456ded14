/*
 * Steps the preset manager back and forth between two whole presets kept from before and after a
 * load. Both directions share one path: load a copy into slot 0, then select the matching playlist
 * entry. The manager is only pointed to, so it must outlive the record.
 */
#include "jucevelquinlib/src/Preset/PresetUndoableChange.h"

#include "basictools/Log.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/IPresetBrowserController.h"

namespace Velquin::JuceVelquinLib {

namespace {

// Slot n reads child n - 1; a missing child gives an empty name instead of a read past the end.
std::string DescribeLoad(const PresetData& after, std::int32_t slot)
{
    if (slot <= 0)
        return "Preset Load : " + after.mId.mName;
    const auto child = static_cast<std::size_t>(slot) - 1;
    const std::string name = child < after.mChildren.size() ? after.mChildren[child].mName : std::string();
    return "Preset Load (Part " + std::to_string(slot) + ") : " + name;
}

} // namespace

// The base class is initialised before the members, so the description reads after before it is
// moved from.
PresetUndoableChange::PresetUndoableChange(IPresetManager* presetManager, bool modifiedBefore, PresetData before,
                                           PresetData after, std::int32_t slot, std::string beforeEntryPath,
                                           std::string afterEntryPath)
    : UndoableChange(DescribeLoad(after, slot))
    , mPresetManager(presetManager)
    , mBefore(std::move(before))
    , mAfter(std::move(after))
    , mModifiedBefore(modifiedBefore)
    , mBeforeEntryPath(std::move(beforeEntryPath))
    , mAfterEntryPath(std::move(afterEntryPath))
{
}

void PresetUndoableChange::LoadAndSelect(const PresetData& preset, const std::string& entryPath)
{
    // A copy: a load converts and stamps the preset it is given.
    PresetData loaded = preset;
    // A failed load is only logged: the playlist selection still follows, and Undo and Redo still
    // return true.
    if (!mPresetManager->Load(loaded, 0))
        VLOG(LogChannel::kPreset, CLog::kError, "the preset of an undo step could not be loaded: ", preset.mId.ToString());
    IPlaylistController& playlist = mPresetManager->GetPresetBrowserController().GetPlaylistController();
    playlist.SelectEntry(playlist.FindEntryByPath(entryPath), true, true);
}

bool PresetUndoableChange::Redo()
{
    LoadAndSelect(mAfter, mAfterEntryPath);
    return true;
}

bool PresetUndoableChange::Undo()
{
    LoadAndSelect(mBefore, mBeforeEntryPath);
    // Follows the load, so the mark lands on the restored preset.
    if (mModifiedBefore)
        mPresetManager->ReportCurrentPresetModified();
    return true;
}

} // namespace Velquin::JuceVelquinLib
