/*
 * Implements the in-memory half of the preset record: comparing identities and whole presets,
 * building paths and labels, deriving the mode index and judging single path parts. The
 * extra-information map and the typed fields of an identity mirror each other: GetUpdatedExtraInfo
 * turns fields into text entries and ReadFieldsFromExtraInfo turns them back. Both must agree on
 * the keys and on the value that stands for an absent key. PresetData's comparison builds on the
 * identity's and adds a tolerance for parameter values.
 */
#include "jucevelquinlib/src/Preset/PresetData.h"

#include "basictools/Log.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/Preset/PresetVocabulary.h"
#include "basictools/ProductTable.h"

#include <chrono>
#include <cmath>

namespace Velquin::JuceVelquinLib {

namespace {

constexpr float kValueTolerance = 1e-5f;

// A missing key is how the map expresses a default, so a field that falls back to its default must
// also remove a key left by an earlier state. Callers build the value text even when it is then
// discarded.
void SetOrErase(std::map<std::string, std::string>& map, const std::string& key, bool present, const std::string& value)
{
    if (present)
        map[key] = value;
    else
        map.erase(key);
}

// The absent value covers only a missing key. Text that is present goes through std::stoi, so
// "12abc" gives 12, while an empty or non-numeric text throws.
template <typename T>
T IntFromMap(const std::map<std::string, std::string>& map, const std::string& key, T absent)
{
    auto it = map.find(key);
    return it == map.end() ? absent : static_cast<T>(std::stoi(it->second));
}

std::string TextFromMap(const std::map<std::string, std::string>& map, const std::string& key)
{
    auto it = map.find(key);
    return it == map.end() ? std::string() : it->second;
}

// The tolerance is absolute and the relation is not transitive: 0 matches 0.000008 and that
// matches 0.000016, yet 0 does not match 0.000016. It therefore cannot serve as a key comparison
// or for grouping.
bool SameValue(float a, float b)
{
    // Exact equality first so that infinities match; two NaNs are the same stored value.
    return a == b || std::fabs(a - b) < kValueTolerance || (std::isnan(a) && std::isnan(b));
}

} // namespace

// The pack comes first here, although the members start with the name. All four parameters are
// strings, so swapped arguments compile. An empty type replaces the "Unknown" default.
PresetDataId::PresetDataId(const std::string& pack, const std::string& name, const std::string& type,
                           const std::string& designer)
    : mName(name)
    , mPack(pack)
    , mDesigner(designer)
    , mType(type)
{
}

bool PresetDataId::operator==(const PresetDataId& other) const
{
    // Characteristics compare as a sequence, so the same words in another order make the
    // identities differ. Tags, original names and the mode index are left out, so a change to them
    // alone goes unnoticed here and in PresetData's comparison.
    return mName == other.mName && mDesigner == other.mDesigner && mPack == other.mPack && mType == other.mType &&
           mInstrument == other.mInstrument && mIsFavorite == other.mIsFavorite &&
           mCharacteristics == other.mCharacteristics && mComment == other.mComment &&
           mIsFactory == other.mIsFactory && mDate == other.mDate && mVersion == other.mVersion &&
           mReservedFlags == other.mReservedFlags && mMulti == other.mMulti;
}

std::string PresetDataId::ToString() const
{
    return "p : " + mName + " sd : " + mDesigner + " pk : " + mPack + " i : " + GetProductName(mInstrument) + " " +
           std::to_string(mModeIndex) + " t : " + mType + " m : " + (mMulti != 0 ? "Multi" : "Single") + " c : [" +
           stlutils::join(mCharacteristics.begin(), mCharacteristics.end(), ", ") + "] (" +
           (mIsFactory ? kPresetFactory : kPresetUser) + ")";
}

std::string PresetDataId::GetDisplayLabel() const
{
    return mName + " [" + mType + "][" + GetProductName(mInstrument) + "]";
}

std::string PresetDataId::GetFilePath(const std::string& folder) const
{
    // The check has to precede the joining: std::filesystem's / operator drops the left side when
    // the right side is absolute, so a pack starting with a slash would replace the folder.
    if (!IsSafePathPart(mPack) || !IsSafePathPart(mName))
    {
        VLOG(LogChannel::kPreset, CLog::kError, "preset name and pack must be plain file names : ", ToString());
        return std::string();
    }
    return (std::filesystem::path(folder) / (mIsFactory ? kPresetFactory : kPresetUser) / mPack / mName).string();
}

bool PresetDataId::UpgradeLegacyInstrumentName()
{
    // One exact lookup, not repeated: a new name that is itself a key in the table is not followed
    // further. A type without an entry stays as it is.
    auto it = kPresetTypeRenames.find(mType);
    if (it != kPresetTypeRenames.end())
        mType = it->second;
    return true;
}

std::map<std::string, std::string> PresetDataId::GetUpdatedExtraInfo() const
{
    // Starting from a copy keeps the keys that no field here stands for.
    std::map<std::string, std::string> info = mExtraInfo;
    SetOrErase(info, kPresetTags, !mTags.empty(), stlutils::join(mTags.begin(), mTags.end(), kPresetTagSeparator));
    // Anything below 1 counts as no value, so a negative number is removed here and reads back as
    // 0. The variation indexes below use -1 as their absent value instead, because 0 is stored as
    // a real index.
    SetOrErase(info, kPresetPlaylistPreset, mPlaylistPreset >= 1, std::to_string(mPlaylistPreset));
    SetOrErase(info, kPresetPlaylistPresetMappingInitialized, mPlaylistPresetMappingInitialized, "1");
    SetOrErase(info, kPresetInstrumentPart1, mInstrumentPart1 != 0, std::to_string(mInstrumentPart1));
    SetOrErase(info, kPresetInstrumentPart2, mInstrumentPart2 != 0, std::to_string(mInstrumentPart2));
    SetOrErase(info, kPresetInstrumentPart1VariationIdx, mInstrumentPart1VariationIdx != -1,
               std::to_string(mInstrumentPart1VariationIdx));
    SetOrErase(info, kPresetInstrumentPart2VariationIdx, mInstrumentPart2VariationIdx != -1,
               std::to_string(mInstrumentPart2VariationIdx));
    SetOrErase(info, kPresetOriginalPackName, !mOriginalPackName.empty(), mOriginalPackName);
    SetOrErase(info, kPresetOriginalPresetName, !mOriginalPresetName.empty(), mOriginalPresetName);
    return info;
}

void PresetDataId::UpdateExtraInfo() const
{
    mExtraInfo = GetUpdatedExtraInfo();
}

// Fields whose key is missing are reset to their defaults, so nothing survives from an earlier use
// of the object. The fields are set in sequence: when a number throws, those before it already
// hold new values and those after it still hold old ones.
void PresetDataId::ReadFieldsFromExtraInfo()
{
    mTags.clear();
    auto tags = mExtraInfo.find(kPresetTags);
    if (tags != mExtraInfo.end())
        SplitString(tags->second, mTags, kPresetTagSeparator, false);
    mPlaylistPreset = IntFromMap<std::int32_t>(mExtraInfo, kPresetPlaylistPreset, 0);
    mPlaylistPresetMappingInitialized = IntFromMap<std::int32_t>(mExtraInfo, kPresetPlaylistPresetMappingInitialized, 0) > 0;
    mInstrumentPart1 = IntFromMap<std::int32_t>(mExtraInfo, kPresetInstrumentPart1, 0);
    mInstrumentPart2 = IntFromMap<std::int32_t>(mExtraInfo, kPresetInstrumentPart2, 0);
    mInstrumentPart1VariationIdx = IntFromMap<std::int32_t>(mExtraInfo, kPresetInstrumentPart1VariationIdx, -1);
    mInstrumentPart2VariationIdx = IntFromMap<std::int32_t>(mExtraInfo, kPresetInstrumentPart2VariationIdx, -1);
    mOriginalPackName = TextFromMap(mExtraInfo, kPresetOriginalPackName);
    mOriginalPresetName = TextFromMap(mExtraInfo, kPresetOriginalPresetName);
}

bool PresetData::operator==(const PresetData& other) const
{
    if (!(mId == other.mId))
        return false;
    // Equal sizes let the loop below advance both iterators while testing only one of them for the
    // end.
    if (mValues.size() != other.mValues.size())
        return false;
    // Both maps are sorted by key, so equal maps pair up entry by entry. With a key missing on one
    // side, the first mismatched pair shows two different keys.
    for (auto a = mValues.begin(), b = other.mValues.begin(); a != mValues.end(); ++a, ++b)
    {
        if (a->first != b->first || !SameValue(a->second, b->second))
        {
            CLog::Log(LogChannel::kPreset, CLog::kInfo, "Preset are different ", a->first, " : ", a->second, " =/= ", b->first,
                      " : ", b->second);
            return false;
        }
    }
    return mStringValues == other.mStringValues && mChildren == other.mChildren &&
           mNestedChildren == other.mNestedChildren;
}

bool PresetData::ComputeModeIndex()
{
    // Set before the lookup, so a product without a mode table, or with an empty name list, ends
    // with mode 0 and still returns true.
    mId.mModeIndex = 0;
    auto row = ProductModes.find(static_cast<std::uint32_t>(mId.mInstrument));
    if (row != ProductModes.end())
    {
        auto value = mValues.find(row->second.mSelectorParam);
        if (value == mValues.end())
            return false;
        const std::size_t n = row->second.mModeNames.size();
        if (n > 0)
        {
            // Limited in float first: a NaN or huge value must not reach the integer conversion.
            const float scaled = static_cast<float>(n) * value->second;
            const float last = static_cast<float>(n - 1);
            // With four modes, 0.5 scales to 2 and selects mode 2, while 0.9 scales to 3.6 and 1.0
            // to 4, both limited to 3. The negated comparison sends NaN to 0 along with negative
            // values.
            mId.mModeIndex = !(scaled >= 0.0f) ? 0 : scaled >= last ? static_cast<std::int32_t>(n - 1)
                                                                    : static_cast<std::int32_t>(scaled);
        }
    }
    // Reached only when a selector value was found or none was needed; after the early false
    // return mMulti keeps its former value.
    if (mId.mInstrument == 7)
        mId.mMulti = mId.mModeIndex != 0 ? 1 : 0;
    return true;
}

std::uint64_t GetCurrentTimeInSeconds()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

bool IsSafePathPart(const std::string& part)
{
    // The explicit length 3 keeps the NUL in the search set; built from the literal alone, the
    // string would end before it. Only the exact names "." and ".." are refused, so "a..b" passes.
    return !part.empty() && part != "." && part != ".." && part.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

} // namespace Velquin::JuceVelquinLib
