/*
 * Moves values between the keyed maps of a preset and the live parameters of the controller, one
 * id at a time. A Select call comes first: it sets the mode, which GetParameterIds uses as its
 * filter, and the origin, which Set sends along with each write. The store, apply and convert
 * methods resolve an id through Describe and don't look at the mode themselves.
 * ConvertParameterValue rewrites the preset in place and ApplyParameterValue doesn't convert, so
 * values from older versions have to be converted before they are applied.
 */
#include "wrapperlib/src/Preset/PresetParamWrapper.h"

#include "basictools/Log.h"
#include "basictools/Params/ParamIds.h"
#include "basictools/ProductTable.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"

#include <algorithm>
#include <cmath>

namespace Velquin {
namespace WrapperLib {

using JuceVelquinLib::PresetData;
using JuceVelquinLib::PresetDataId;

namespace {

// Stands in for a missing version text, so that of the versioned mappings only those starting at
// 0.0.0 can apply.
const std::string kNoVersion = "0.0.0";

bool HasFlag(const ParamDescriptor& descriptor, ParamDescFlag flag)
{
    return descriptor.mFlags.test(flag);
}

} // namespace

VersionnedPresetConverter& VersionnedPresetConverter::Instance()
{
    // Built on the first call; the language makes that initialization thread-safe.
    static VersionnedPresetConverter converter;
    return converter;
}

// The mode starts as none, so GetParameterIds lists nothing until a Select call. A null controller
// is accepted: Describe then fails and the methods answer neutrally.
PresetParamWrapper::PresetParamWrapper(JuceVelquinLib::IPresetManager* presetManager, IPresetController* controller)
    : IPresetParamWrapper(presetManager)
    , mController(controller)
{
}

void PresetParamWrapper::SelectNoParameters()
{
    // The origin keeps its last value. Only the listing becomes empty; a call with an explicit id
    // still works.
    mMode = kPresetParamsNone;
}

void PresetParamWrapper::SelectParametersForFullLoad()
{
    mMode = kPresetParamsSavedInState;
    mOrigin = kOriginHostState;
}

void PresetParamWrapper::SelectParametersForLoad()
{
    mMode = kPresetParamsSavedInPreset;
    mOrigin = kOriginPreset;
}

void PresetParamWrapper::SelectParametersForSave()
{
    // Same filter as for loading, so the set of parameters written to a preset is the set read
    // back from it.
    mMode = kPresetParamsSavedInPreset;
    mOrigin = kOriginPreset;
}

void PresetParamWrapper::SelectParametersForPartLoad()
{
    mMode = kPresetParamsSavedInPreset;
    // The edit origin is the only difference from a whole preset load; the same parameters take
    // part.
    mOrigin = kOriginEdit;
}

// On false the descriptor is left as the caller set it, so it must not be read. On true it points
// into the controller's tables and is not owned by the caller.
bool PresetParamWrapper::Describe(std::uint32_t id, const ParamDescriptor*& descriptor, std::int32_t& slot) const
{
    if (!mController)
        return false;
    const InstrumentParamDescProxy& proxy = mController->GetParamTables().GetParamDescProxy();
    // The slot is checked before the lookup below, which returns a reference and so has no way to
    // say "none".
    if (!proxy.GetSlotIdFromParamId(id, slot))
        return false;
    descriptor = &proxy.GetDescriptorFromParamId(id);
    return true;
}

bool PresetParamWrapper::Describe(std::uint32_t id, const ParamDescriptor*& descriptor, std::string& key) const
{
    std::int32_t slot = 0;
    if (!Describe(id, descriptor, slot))
        return false;
    // The slot is part of the key, so one description used in two slots gets two entries. With the
    // prefix form "_Slot<n>_", a parameter "Gain" of slot 2 is kept under "_Slot2_Gain", and in
    // slot 0 under "Gain".
    key = GetSlotParamName(slot, descriptor->mName);
    return true;
}

// The fallback of -1 lies outside the normalized range 0 to 1, so ApplyParameterValue finds it
// different from a normalized value and goes on to write.
float PresetParamWrapper::GetCurrentFloat(std::uint32_t id) const
{
    BaseParameter* parameter = mController ? mController->GetParamManager().GetParameter(id) : nullptr;
    if (!parameter)
        return -1.0f;
    const ParamValue& value = parameter->GetParamValue();
    return value.IsFloat() ? value.GetFloat() : -1.0f;
}

// Uses the controller without a test: call it only after Describe has succeeded, which proves
// there is one.
bool PresetParamWrapper::Set(std::uint32_t id, const ParamValue& value)
{
    if (mController->GetParamManager().SetParamValue(mOrigin, id, value))
        return true;
    VLOG(LogChannel::kPreset, CLog::kError, "the parameter refused the preset's value ", VLOG_VAL(id));
    return false;
}

std::vector<std::uint32_t> PresetParamWrapper::GetParameterIds(std::uint32_t slot)
{
    std::vector<std::uint32_t> ids;
    if (mMode == kPresetParamsNone || !mController)
        return ids;
    const InstrumentParamDescProxy& proxy = mController->GetParamTables().GetParamDescProxy();
    std::vector<std::uint32_t> slots;
    // Zero means all slots here, so slot 0 can't be listed on its own. A slot with a negative
    // instrument index is empty and left out.
    if (slot != 0)
        slots.push_back(slot);
    else
        for (std::uint32_t s = 0; s < kNbSlots; ++s)
            if (proxy.GetInstrumentIndexForSlot(s) >= 0)
                slots.push_back(s);

    // The mode doubles as a bit mask over the descriptor flags. With mode 2, flags 3 give 3 & 2 =
    // 2 and take part, while flags 1 give 0 and don't.
    const auto wanted = static_cast<unsigned long>(mMode);
    auto takesPart = [&](const ParamDescriptor& descriptor) {
        return (descriptor.mFlags.to_ulong() & wanted) == wanted && !descriptor.mIsStream;
    };
    // An upper bound, since the filter can only drop entries; the list is then filled without
    // reallocating.
    std::size_t count = 0;
    for (std::uint32_t s : slots)
        count += proxy.GetNbInternalParams(s) + proxy.GetNbVstParams(s);
    ids.reserve(count);
    // Which descriptors take part is kept with the descriptions: every instance asks the same.
    const std::uint64_t key = KeptPositionsKey(kPresetPositions, wanted);
    for (std::uint32_t s : slots)
    {
        const InstrumentParamDesc* instrument = proxy.FindInstrument(s);
        if (!instrument)
            continue;
        // Internal and host parameters are numbered separately. The extra bit keeps position 3 of
        // one list from getting the same id as position 3 of the other.
        for (const std::uint32_t i : *instrument->KeptPositions(true, key, takesPart))
            ids.push_back(MakeGlobalParamId(s, i | kInternalParamBit));
        for (const std::uint32_t i : *instrument->KeptPositions(false, key, takesPart))
            ids.push_back(MakeGlobalParamId(s, i));
    }
    return ids;
}

void PresetParamWrapper::StoreParameterValue(PresetData& preset, std::uint32_t id)
{
    const ParamDescriptor* descriptor = nullptr;
    std::string key;
    if (!Describe(id, descriptor, key) || descriptor->mIsStream)
        return;
    const bool optimizeSave = HasFlag(*descriptor, kOptimizeSave);
    if (IsInternalParamId(id) && descriptor->mDefaultValue.IsData())
    {
        std::string bytes;
        // If the bytes can't be read, an entry already in the preset stays as it was.
        if (!mController->GetParamManager().GetParamDataString(id, bytes))
            return;
        const ParamValue& byDefault = descriptor->mDefaultValue;
        // Sizes are compared first, so that the byte comparison can't run past the end of the
        // default. A default is erased rather than skipped: an entry left from an earlier save
        // would otherwise be loaded again.
        if (optimizeSave && bytes.size() == byDefault.GetSize() &&
            std::equal(bytes.begin(), bytes.end(), reinterpret_cast<const char*>(byDefault.GetData())))
            preset.mStringValues.erase(key);
        else
            preset.mStringValues[key] = std::move(bytes);
        return;
    }
    BaseParameter* parameter = mController->GetParamManager().GetParameter(id);
    if (!parameter)
        return;
    const float value = parameter->GetParamValue().GetFloat();
    // The comparison is exact, so a value one float step from the default is still stored.
    // Parameters reset on load are never stored, whatever their value.
    if ((optimizeSave && value == descriptor->mDefaultValue.GetFloat()) || HasFlag(*descriptor, kResetOnLoad))
        preset.mValues.erase(key);
    else
        preset.mValues[key] = value;
}

bool PresetParamWrapper::ApplyParameterValue(PresetData& preset, std::uint32_t id)
{
    const ParamDescriptor* descriptor = nullptr;
    std::string key;
    if (!Describe(id, descriptor, key) || descriptor->mIsStream)
        return true; // passed over, as the proxy has said
    const bool optimizeLoad = HasFlag(*descriptor, kOptimizeLoad);
    const ParamValue& byDefault = descriptor->mDefaultValue;

    if (byDefault.IsFloat())
    {
        const auto stored = preset.mValues.find(key);
        // With default 0.5, reset value 0 and stored value 0.8, a missing entry gives 0.5, an
        // entry of a reset-on-load parameter gives 0, and an ordinary entry gives 0.8.
        const float value = stored == preset.mValues.end() ? byDefault.GetFloat()
                            : HasFlag(*descriptor, kResetOnLoad) ? descriptor->mResetValueNorm
                                                                 : stored->second;
        // Spares the controller a write that would change nothing; only parameters with this flag
        // are skipped.
        if (optimizeLoad && value == GetCurrentFloat(id))
            return true;
        return Set(id, ParamValue(value));
    }

    const auto stored = preset.mStringValues.find(key);
    if (stored == preset.mStringValues.end())
        return Set(id, byDefault);
    const std::size_t size = byDefault.GetSize();
    // A copy, because the padding and cutting below must not alter the preset.
    std::string bytes = stored->second;
    if (bytes.empty())
    {
        // An empty entry becomes a zero block of the default's size, also for parameters of
        // variable size.
        bytes.assign(size, '\0');
    }
    else if (bytes.size() != size && !HasFlag(*descriptor, kVariableSize))
    {
        // Fewer bytes are what was saved (a path is stored as long as it is): they are taken, zero-padded.
        // More cannot be held: cut, a text at a whole UTF-8 character.
        if (bytes.size() > size)
        {
            CLog::Log(LogChannel::kPreset, CLog::kError, "Data size too big for parameter ", key, " in preset: ", preset.mId.mName,
                      ", in bank: ", preset.mId.mPack, ", expected:", size, ", received: ", bytes.size());
            // The cut may end below the limit, and the resize after it fills up with zeros. With 8
            // bytes allowed and a two-byte character starting at the eighth, 7 bytes are kept and
            // one zero is added.
            if (HasFlag(*descriptor, kIsAudioSamplePath))
                bytes.resize(Utf8CutLength(bytes, size));
        }
        bytes.resize(size, '\0');
    }
    return Set(id, ParamValue(bytes.data(), bytes.size()));
}

void PresetParamWrapper::ConvertParameterValue(PresetData& preset, std::uint32_t id)
{
    const ParamDescriptor* descriptor = nullptr;
    std::int32_t slot = 0;
    // Most have no versioned mapping: their key is not even made.
    if (!Describe(id, descriptor, slot) || !descriptor->mDefaultValue.IsFloat() ||
        descriptor->mVersionedMappings.empty())
        return;
    const std::string key = GetSlotParamName(slot, descriptor->mName);
    const auto stored = preset.mValues.find(key);
    if (stored == preset.mValues.end())
        return;
    // A reference into the preset's map: each assignment below changes the preset itself.
    float& value = stored->second;
    if (HasFlag(*descriptor, kResetOnLoad))
        value = descriptor->mResetValueNorm;

    // Each slot may have been saved by a different version. Slot 2 takes the version of
    // mChildren[1]; slot 0, or a slot without a child, takes that of the whole preset.
    std::string versionText = preset.mId.mVersion;
    if (slot >= 1 && static_cast<std::size_t>(slot) <= preset.mChildren.size())
        versionText = preset.mChildren[static_cast<std::size_t>(slot) - 1].mVersion;
    if (versionText.empty())
        versionText = kNoVersion;
    const DescVersion saved = ParseVersion(versionText);
    const auto& entries = descriptor->mVersionedMappings;
    // The last entry counts as the current one, so the entries must be in ascending version order.
    // The early return above guarantees that there is one.
    const VersionedMapping& newest = entries.back();
    auto applies = [&](const VersionedMapping& entry) { return saved >= entry.mVersion; };

    const bool itemLists = std::any_of(entries.begin(), entries.end(), [](const VersionedMapping& entry) {
        return entry.mItemList != nullptr;
    });
    if (itemLists)
    {
        std::string name;
        // Later matches overwrite earlier ones. With entries for 1.0, 2.0 and 3.0, a value saved
        // by 2.5 ends with the name from the 2.0 list.
        for (const VersionedMapping& entry : entries)
        {
            if (!applies(entry) || !entry.mItemList || entry.mItemList->mItemNames.empty())
                continue;
            const auto& items = entry.mItemList->mItemNames;
            const auto count = static_cast<std::int64_t>(items.size());
            const float scaled = static_cast<float>(count) * value;
            // With 4 items, 0.5 scales to 2 and picks index 2; 1.0 scales to 4 and is held to
            // index 3. The clamp comes before the cast because converting a float beyond the
            // integer's range is undefined, and a value that isn't finite picks index 0.
            const std::int64_t whole = std::isfinite(scaled) ? static_cast<std::int64_t>(std::clamp(scaled, -1.0f, 1e9f)) : 0;
            const auto index = std::min(std::max(whole, std::int64_t(0)), count - 1);
            name = items[static_cast<std::size_t>(index)];
        }
        const std::vector<std::string> noItems;
        const auto& newestItems = newest.mItemList ? newest.mItemList->mItemNames : noItems;
        // The item is matched by name, not position, so a choice survives when the list is
        // reordered or extended. If the newest entry has no list, the search fails and the default
        // is taken.
        const auto found = std::find(newestItems.begin(), newestItems.end(), name);
        if (!name.empty() && found != newestItems.end())
        {
            const auto nbItems = static_cast<std::int32_t>(descriptor->GetNbItemNames());
            value = MappingTools::Mapping::IndexToNormalized(static_cast<std::int32_t>(found - newestItems.begin()),
                                                             nbItems);
        }
        else
        {
            VLOG(LogChannel::kPreset, CLog::kError, "This preset [", preset.mId.mName, "] Had value [", name, "] for parameter [",
                 descriptor->mName, "] which does not exist anymore.");
            value = descriptor->mDefaultValue.GetFloat();
        }
        return;
    }

    const VersionedMapping* saving = nullptr; // the mapping the value was saved with: the last that applies
    for (const VersionedMapping& entry : entries)
        if (applies(entry))
            saving = &entry;
    // No entry is old enough for this version: the stored value stays unchanged.
    if (!saving)
    {
        VLOG(LogChannel::kPreset, CLog::kError, "Preset [", preset.mId.mName, "] was saved with version '", versionText,
             "', which is not found in versionned descriptor for param ", descriptor->mName);
        return;
    }
    // A value saved with the current mapping is taken as it is: a state loaded and saved again stays the same.
    if (saving->mMapping.ConvertsAs(newest.mMapping))
        return;
    // In double, rounded once: a float round trip through the plain value moves the value by a step.
    const double plain = saving->mMapping.NormalizedToValuePrecise(value);
    // A mapping may run downwards, with mMin above mMax, but std::clamp needs its bounds in order.
    const double low = std::min(newest.mMapping.mMin, newest.mMapping.mMax);
    const double high = std::max(newest.mMapping.mMin, newest.mMapping.mMax);
    // For linear mappings, 0.25 saved over 0 to 100 is 25, which becomes 0.5 over 0 to 50. A saved
    // 0.8 is 80, is held to 50 and becomes 1.0.
    value = static_cast<float>(newest.mMapping.ValueToNormalizedPrecise(std::clamp(plain, low, high)));
}

bool PresetParamWrapper::ConvertSlotValues(PresetData& preset, std::uint32_t slot)
{
    if (!mController)
        return false;
    const InstrumentParamDescProxy& proxy = mController->GetParamTables().GetParamDescProxy();
    if (slot >= kNbSlots || proxy.GetInstrumentIndexForSlot(slot) < 0)
        return false;
    PresetConversionContext context;
    try
    {
        context.mInstrument = &proxy.GetInstrumentParamDesc(slot);
    }
    catch (const std::out_of_range&)
    {
        return false; // the proxy has logged it
    }
    // Made by the same function as the preset keys, with an empty name, so prefix and keys can't
    // drift apart.
    context.mParamPrefix = slot == 0 ? std::string() : GetSlotParamName(static_cast<int>(slot), std::string());
    context.mSlot = slot;
    context.mPreset = &preset;
    // A slot beyond the children leaves mSlotId null. The context only borrows its pointers, so
    // mChildren must not be resized while it is in use.
    if (slot == 0)
        context.mSlotId = &preset.mId;
    else if (slot <= preset.mChildren.size())
        context.mSlotId = &preset.mChildren[slot - 1];
    return VersionnedPresetConverter::Instance().Convert(context);
}

std::string PresetParamWrapper::GetParameterLabel(std::uint32_t id)
{
    if (!mController)
        return std::string();
    return mController->GetParamTables().GetParamDescProxy().GetDescriptorFromParamId(id).mDisplayName;
}

// The bare name from the description, without the slot prefix, so it is not the preset key of a
// parameter in a prefixed slot.
std::string PresetParamWrapper::GetParameterName(std::uint32_t id)
{
    if (!mController)
        return std::string();
    return mController->GetParamTables().GetParamDescProxy().GetDescriptorFromParamId(id).mName;
}

std::int32_t PresetParamWrapper::GetParameterPart(std::uint32_t id)
{
    return mController ? mController->GetParamTables().GetParamDescProxy().GetDescriptorFromParamId(id).mSingleId : -1;
}

std::string PresetParamWrapper::GetProductVersion(std::uint32_t productIndex)
{
    if (productIndex == static_cast<std::uint32_t>(GetCurrentProductIndex()))
        return JuceVelquinLib::kPluginProductVersion;
    // Read from the process-wide array, so this works without a controller; an index with no
    // description gives an empty text.
    const InstrumentParamDesc* instrument = InstrumentParamDescArray::Instance().GetInstrumentParamDesc(productIndex);
    return instrument ? instrument->mInstrumentVersionGenerated : std::string();
}

} // namespace WrapperLib
} // namespace Velquin
