#include "jucevelquinlib/src/Preset/PresetLoader.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

namespace {

// Product indexes from here on have no row of their own: only presets without a major version load.
constexpr std::int32_t kFirstUnknownProduct = 57;
// The host instrument's multi presets have two slots.
constexpr std::int32_t kLastSlot = 2;

// Only a regular file can be a preset: a device or a pipe named by a catalogue row would never end or
// block the read.
bool OpensAsPresetFile(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::u8path(path), error))
        return false;
    return static_cast<bool>(std::ifstream(path, std::ios::binary));
}

} // namespace

std::int32_t PresetLoader::InitPresetToLoad(std::int32_t slot, const std::string& path, std::int32_t productIndex,
                                            bool checkAgainstFileSystem, bool markModified)
{
    Reset();
    mSlot = slot;
    mPath = path;
    mMarkModified = markModified;
    mPresetManager->BeginPresetLoadUndo(slot);

    // A slot the multi preset does not have would load the file over the whole preset.
    if (slot < 0 || slot > kLastSlot)
    {
        VLOG(LogChannel::kPreset, CLog::kError, "No slot ", slot, " to load ", path, " into");
        return Refuse(kFileNotRead);
    }
    if (!OpensAsPresetFile(path))
    {
        if (slot == 0)
            return Refuse(kFileNotOpened);
        // A slot without a file to read is emptied; a preset without that slot has nothing to empty, and
        // loading a copy of it would only drop the edits made since it was loaded.
        mPresetToLoad = mPresetManager->GetCurrentPreset();
        if (!mPresetToLoad.RemoveSlot(static_cast<std::uint32_t>(slot)))
            return Refuse(kFileNotRead);
        ReportSlotModified();
        return kPrepared;
    }
    if (!PresetData::ReadPresetFile(path, mPresetToLoad, checkAgainstFileSystem, false) ||
        !IsVersionAccepted(mPresetToLoad.mId))
        return Refuse(kFileNotRead);
    mPresetToLoad.UpgradeLegacyData();

    if (slot == 0)
    {
        if (productIndex == kHostInstrumentProduct && mPresetToLoad.mId.mInstrument != kHostInstrumentProduct)
            mPresetToLoad.ConvertPresetToPelmiraSlot(1, 0);
        mLastLoadedPath.clear();
        return kPrepared;
    }
    mPresetToLoad.ConvertPresetToPelmiraSlot(static_cast<std::uint32_t>(slot), 1);
    ReportSlotModified();
    return kPrepared;
}

std::int32_t PresetLoader::Refuse(std::int32_t result)
{
    // Nothing will load: the record opened for the load (and any a caller opened) is taken back.
    mPresetToLoad = PresetData();
    mPresetManager->CancelPresetLoadUndo();
    return result;
}

bool PresetLoader::IsVersionAccepted(const PresetDataId& id) const
{
    const std::string& version = id.mVersion;
    const std::size_t dot = version.find('.');
    if (dot == std::string::npos)
        return true;
    try
    {
        const int major = std::stoi(version.substr(0, dot));
        const std::int32_t highest =
            id.mInstrument >= kFirstUnknownProduct ? 0 : GetProductMajorVersion(id.mInstrument);
        return major <= highest;
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kPreset, CLog::kError,
             "Error while checking if the current plugin's version is compatible with the preset's version", e.what());
        return false;
    }
}

void PresetLoader::ReportSlotModified()
{
    mPresetManager->ReportCurrentPresetModified(mSlot);
}

void PresetLoader::LoadPreparedPreset()
{
    if (!HasPreparedPreset() || (mSlot == 0 && mPath.empty()))
        return;
    // The loader is idle afterwards, also when the load throws.
    struct ResetAtExit
    {
        PresetLoader& mLoader;
        ~ResetAtExit() { mLoader.Reset(); }
    } resetAtExit{*this};
    if (mSlot == 0)
        mLastLoadedPath = mPath;
    mPresetManager->Load(mPresetToLoad, mSlot);
    if (mMarkModified)
    {
        mPresetManager->SetModified(true);
        mPresetManager->NotifyCurrentPresetChanged();
    }
}

} // namespace Velquin::JuceVelquinLib
