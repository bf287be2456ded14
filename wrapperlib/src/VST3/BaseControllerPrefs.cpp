// BaseController: the parameters kept in each slot's preference file.
#include "wrapperlib/src/VST3/BaseController.h"

#include "basictools/Log.h"
#include "basictools/SysPaths.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/VST3/ControllerSupport.h"

#include <filesystem>
#include <system_error>

namespace Velquin {
namespace WrapperLib {

// Each slot keeps some of its parameters in a preference file, and the code here picks that file,
// reads it, pushes its values into the live parameters and writes them back. InitSlotPreferences
// comes first, because it sets the path that loading and saving then rely on. Loading only fills
// the slot's Preferences object; no parameter changes until ApplySlotPreferences looks up each
// stored name. SaveParamsToPreferences goes the other way through the same object. Entries are
// matched by parameter name, so a renamed parameter no longer finds its stored value.
void BaseController::InitSlotPreferences(std::uint32_t slot, const std::string& resourcesFolder)
{
    Preferences& preferences = mSlots[slot].mPreferences;
    preferences.SetFilePath(resourcesFolder);
    // The path is read back from the object, so the folder created is that of the file really
    // used, whatever SetFilePath made of its argument.
    const std::string folder = GetFolderPath(preferences.GetFilePath());
    if (folder.empty())
        return;
    // The error_code form reports a failure instead of throwing, and a folder that already exists
    // is no error. A failure is only logged; the path stays set.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        CLog::Log(LogChannel::kInit, CLog::kError, "Cannot create the folder ", folder, ": ", error.message());
}

void BaseController::LoadSlotPreferences(std::uint32_t slot)
{
    // A missing file only means that nothing was kept yet.
    mSlots[slot].mPreferences.Load();
}

// False only means a slot out of range. A stored name that matches no parameter is skipped and the
// result is still true.
bool BaseController::ApplySlotPreferences(std::uint32_t slot)
{
    if (slot >= kNbSlots)
        return false;
    // Copies: setting a value may save the preferences, which must not change the lists being walked.
    const std::vector<Preferences::FloatPref> floats = mSlots[slot].mPreferences.GetParamPrefs();
    const std::vector<Preferences::DataPref> data = mSlots[slot].mPreferences.GetDataPrefs();
    // Both loops share this variable; it is read only after a successful look-up, so a value left
    // from an earlier name does no harm.
    std::int32_t inSlotId = -1;
    for (const Preferences::FloatPref& pref : floats)
        if (mParamDescProxy.GetParamIdFromName(static_cast<int>(slot), pref.mName, inSlotId))
            SetParamValue(kOriginEdit, MakeGlobalParamId(slot, static_cast<std::uint32_t>(inSlotId)),
                          ParamValue(pref.mValue));
    for (const Preferences::DataPref& pref : data)
        if (mParamDescProxy.GetParamIdFromName(static_cast<int>(slot), pref.mName, inSlotId))
            SetParamValue(kOriginEdit, MakeGlobalParamId(slot, static_cast<std::uint32_t>(inSlotId)),
                          ParamValue(pref.mBytes.data(), pref.mBytes.size()));
    return true;
}

// An id of -1 saves the parameters flagged kSavedInPrefFile; another id is a global parameter id
// and saves that one without reading the flag.
bool BaseController::SaveParamsToPreferences(std::int32_t slot, std::int32_t id)
{
    if (slot < 0 || static_cast<std::uint32_t>(slot) >= kNbSlots)
        return false;
    const std::uint32_t s = static_cast<std::uint32_t>(slot);
    // An additional slot without a product has nothing to keep: success, and its file is not
    // touched. Slot 0 is exempt from this test.
    if (s != 0 && mSlots[s].mProductIndex == 0)
        return true;
    Preferences& preferences = mSlots[s].mPreferences;

    if (id == -1)
    {
        // Few parameters are kept here among thousands: the flag is read first, from the lists themselves.
        const std::vector<ParamDescriptor>& internals = mParamDescProxy.SlotDescriptors(s, true);
        for (std::uint32_t i = 0; i < internals.size(); ++i)
        {
            const ParamDescriptor& desc = internals[i];
            if (!desc.mFlags.test(kSavedInPrefFile))
                continue;
            const std::uint32_t globalId = MakeGlobalParamId(s, i | kInternalParamBit);
            std::uint32_t size = 0;
            const void* bytes = nullptr;
            GetParamValueRaw(globalId, size, bytes);
            if (!bytes || size != sizeof(float))
                continue;
            if (desc.mDefaultValue.IsFloat())
            {
                const float value = GetParamFloat(globalId);
                if (!desc.mFlags.test(kOptimizeSave) || value != desc.mDefaultValue.GetFloat())
                    preferences.SetFloatValue(desc.mName, value);
            }
            else
            {
                // The live bytes: they are what the user set.
                preferences.SetDataValue(desc.mName, bytes, size);
            }
        }
        const std::uint32_t hostCount = GetNbParams(s, false);
        const std::vector<ParamDescriptor>& hosts = mParamDescProxy.SlotDescriptors(s, false);
        for (std::uint32_t i = 0; i < hostCount; ++i)
        {
            const std::uint32_t globalId = MakeGlobalParamId(s, i);
            // Past the list, the look-up logs the missing description.
            const ParamDescriptor& desc =
                i < hosts.size() ? hosts[i] : mParamDescProxy.GetDescriptorFromParamId(globalId);
            if (desc.mFlags.test(kSavedInPrefFile))
                preferences.SetFloatValue(desc.mName, GetParamFloat(globalId));
        }
    }
    else
    {
        // The id is already global, so it is not combined with the slot again; the slot only
        // selects the preference file.
        const std::uint32_t globalId = static_cast<std::uint32_t>(id);
        const ParamDescriptor& desc = mParamDescProxy.GetDescriptorFromParamId(globalId);
        if (desc.mDefaultValue.IsFloat())
        {
            preferences.SetFloatValue(desc.mName, GetParamFloat(globalId));
        }
        else
        {
            std::uint32_t size = 0;
            const void* bytes = nullptr;
            GetParamValueRaw(globalId, size, bytes);
            if (bytes)
                preferences.SetDataValue(desc.mName, bytes, size);
        }
    }
    // One write after all values are set, so a full save costs one file access, and its outcome is
    // the method's result.
    return preferences.Save();
}

} // namespace WrapperLib
} // namespace Velquin
