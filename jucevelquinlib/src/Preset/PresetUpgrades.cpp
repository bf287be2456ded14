// Presets saved by older versions of the maker's products, brought up to date after reading. Each step
// is guarded by the product index and the stored product version, and a step that finds nothing to
// convert is skipped, so an upgrade never stops half-way and a second upgrade changes nothing.
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/Preset/PresetInternal.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"

#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace PresetInternal;

namespace {

constexpr std::int32_t kFinerStepsProduct = 25;
const std::string kFinerStepsParameter = "Algorithm";
constexpr float kOneThirtyFirst = 0.032258064f;
const std::string kLastOldEffectBusVersion = "3.2.Z.B";
const std::string kMapped = "__Mapped__";
constexpr std::uint32_t kInternalBit = 0x80000000u;

struct MappingRebase
{
    std::int32_t product;
    const char* lastOldVersion;
    std::uint32_t firstOldId;
    std::uint32_t lastOldId;
};
const MappingRebase kMappingRebases[] = {
    {38, "2.1.1.B", 369, 386},
    {4, "3.5.1.B", 1004, 1009},
    {11, "2.5.1.B", 108, 132},
    {27, "1.5.1.B", 254, 256},
};

// Byte-wise: digits sort before capitals, so every build of an older version compares below.
bool IsVersionAtMost(const std::string& version, const std::string& last)
{
    return version.compare(last) <= 0;
}

bool IsWhole(float value)
{
    return std::isfinite(value) && std::floor(value) == value;
}

// The effect buses of the host-instrument product used to be named "Send<d>?<rest>".
std::map<std::string, float> RenameEffectBusValues(const std::map<std::string, float>& values)
{
    std::map<std::string, float> renamed;
    for (const auto& [name, original] : values)
    {
        float value = original;
        // A bare "Send" or "Send" with one more character has no bus and no rest: kept as it is.
        if (!BeginsWith(name, "Send") || name.size() < 6)
        {
            renamed.emplace(name, value);
            continue;
        }
        const std::string bus = "FXBus" + std::string(1, name[4]) + "_";
        const std::string rest = name.substr(6);
        if (BeginsWith(rest, "SELECTOR"))
        {
            if (value != 0.0f)
            {
                renamed.emplace(bus + "FX1_Deprecated_ModuleType", value);
                value = 1.0f;
            }
            renamed.emplace(bus + "FX1_" + rest, value);
        }
        else if (BeginsWith(rest, "ACTIVE"))
        {
            renamed.emplace(bus + "FX1_" + rest, value);
        }
        else if (BeginsWith(rest, "FX") || BeginsWith(rest, "GAIN"))
        {
            renamed.emplace(name, value);
        }
        else
        {
            renamed.emplace(bus + "FX1_Deprecated_" + rest, value);
        }
    }
    return renamed;
}

} // namespace

bool PresetData::UpgradeLegacyData()
{
    mId.UpgradeLegacyInstrumentName();
    ConvertLegacyParameters(0);
    for (PresetDataId& child : mChildren)
        child.UpgradeLegacyInstrumentName();
    for (std::uint32_t slot = 1; slot <= mChildren.size(); ++slot)
        ConvertLegacyParameters(slot);
    return true;
}

bool PresetData::ConvertLegacyParameters(std::uint32_t slot)
{
    if (slot > mChildren.size())
    {
        VLOG(LogChannel::kPreset, CLog::kError, "Cannot upgrade slot ", slot, " of a preset with ", mChildren.size(),
             " children - ", mId.ToString());
        return false;
    }
    const std::int32_t product = mId.mInstrument;
    const std::int32_t slotProduct = slot == 0 ? product : mChildren[slot - 1].mInstrument;

    if (slotProduct == kFinerStepsProduct)
    {
        const std::string name = SlotPrefix(slot) + kFinerStepsParameter;
        auto it = mValues.find(name);
        if (it == mValues.end())
        {
            CLog::Log(LogChannel::kPreset, CLog::kInfo, "No ", name, " value to upgrade - ", mId.ToString());
        }
        else
        {
            const float old = it->second;
            if (IsWhole(old * 32.0f))
                it->second = old * 32.0f * kOneThirtyFirst;
            if (IsWhole(old * 31.0f))
                it->second = old * 31.0f * kOneThirtyFirst;
        }
    }

    // A slot of the finer-steps product goes on with the mapping rebase directly.
    if (slotProduct != kFinerStepsProduct && product == kHostInstrumentProduct &&
        IsVersionAtMost(mId.mVersion, kLastOldEffectBusVersion))
        mValues = RenameEffectBusValues(mValues);

    if (!mId.mIsFactory)
    {
        for (const MappingRebase& rebase : kMappingRebases)
        {
            if (rebase.product == product && IsVersionAtMost(mId.mVersion, rebase.lastOldVersion))
            {
                RebaseLegacyMappings(rebase.firstOldId, rebase.lastOldId);
                break;
            }
        }
    }
    return true;
}

void PresetData::RebaseLegacyMappings(std::uint32_t firstOldId, std::uint32_t lastOldId)
{
    for (auto& [name, value] : mStringValues)
    {
        std::uint32_t id = 0;
        // A value shorter than four bytes holds no parameter id: left as it is.
        if (!BeginsWith(name, kMapped) || !ReadLe32(value, id) || id == 0xFFFFFFFFu)
            continue;
        if (id >= firstOldId && id <= lastOldId)
            value = Le32Text((id - firstOldId) | kInternalBit);
    }
}

} // namespace Velquin::JuceVelquinLib
