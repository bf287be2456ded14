/*
 * Holds one host parameter's normalised value and converts it between the host's 0 to 1 scale,
 * plain values and display text. The value is a single atomic double, which setNormalized and
 * ApplyValue both clamp before storing. Texts, mapping, items and settings come from the kept
 * record and are read through getters. toString and fromString go through toPlain and
 * toNormalized, which use the item list for a discrete parameter and the mapping for a continuous
 * one.
 */
#include "wrapperlib/src/VST3/VstParam.h"

#include "basictools/StringUtils.h"
#include "wrapperlib/src/Params/SharedTexts.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace Velquin {
namespace WrapperLib {

// Thousands per instance: the layout above keeps them small (x86-64).
static_assert(sizeof(void*) != 8 || sizeof(VstParam) <= 56, "VstParam grew");

namespace {

using Steinberg::Vst::TChar;

const char* const kUndefinedName = "Undefined";

// A host text as UTF-8; false for malformed UTF-16.
bool HostTextToUtf8(const TChar* text, std::string& utf8)
{
    // The text must end in a zero: its length is found by walking to it, with no other bound.
    const TChar* end = text;
    while (*end)
        ++end;
    try
    {
        // utf16to8 throws on a lone surrogate; utf8 may then already hold the part converted
        // before it.
        utf8::utf16to8(text, end, std::back_inserter(utf8));
    }
    catch (const utf8::exception&)
    {
        return false;
    }
    return true;
}

} // namespace

namespace {

// Turns the separate arguments into a kept record, so the long constructor can delegate to the one
// taking a record and both set up the value in the same way.
const ParamRecord& KeepHostRecord(std::int32_t kind, const std::string& name, const std::string& unit,
                                  float defaultNormalized, std::int32_t flags,
                                  const std::vector<std::string>& itemNames, std::int32_t unitId,
                                  const MappingTools::Mapping& mapping)
{
    ParamSettings settings;
    settings.mKind = kind;
    settings.mDefaultNormalized = defaultNormalized;
    settings.mFlags = flags;
    settings.mUnitId = unitId;
    return KeepParamRecord(KeepParamTexts(name, itemNames, unit), KeepMapping(mapping), settings);
}

} // namespace

VstParam::VstParam(std::uint32_t id, std::int32_t kind, const std::string& name, const std::string& unit,
                   float defaultNormalized, std::int32_t flags, const std::vector<std::string>& itemNames,
                   std::int32_t unitId, const MappingTools::Mapping& mapping)
    : VstParam(id, KeepHostRecord(kind, name, unit, defaultNormalized, flags, itemNames, unitId, mapping))
{
}

VstParam::~VstParam() = default;

// Refreshes mValue from the atomic at each call and returns a reference to it, so a result held
// across calls changes with the next one.
const Velquin::ParamValue& VstParam::GetParamValue()
{
    mValue = static_cast<float>(GetNormalized());
    return mValue;
}

void VstParam::ApplyValue(const Velquin::ParamValue& value, std::int32_t)
{
    // A corrupt state or preset must not leave the host parameter outside [0, 1].
    mNormalized.store(MappingTools::ClampNormalized(value.GetFloat()), std::memory_order_release);
}

bool VstParam::setNormalized(Steinberg::Vst::ParamValue value)
{
    // NaN fails both comparisons and so ends as 0.
    const double clamped = value > 1.0 ? 1.0 : (value >= 0.0 ? value : 0.0);
    // Storing and fetching the old value are one step, so two threads setting the same new value
    // don't both report a change. Starting from 0.5, a first 1.2 stores 1.0 and returns true; a
    // second 1.2 returns false.
    return mNormalized.exchange(clamped, std::memory_order_acq_rel) != clamped;
}

void VstParam::SetMapping(const MappingTools::Mapping& mapping)
{
    Extras& extras = GetExtras();
    if (extras.mOwnMapping)
    {
        *extras.mOwnMapping = mapping;
        return;
    }
    extras.mOwnMapping = std::make_unique<MappingTools::Mapping>(mapping);
    // Published only once the mapping is complete; the release store pairs with the acquire load
    // in GetMapping.
    extras.mLiveMapping.store(extras.mOwnMapping.get(), std::memory_order_release);
}

void VstParam::SetName(const std::string& name)
{
    BaseParameter::SetName(name.empty() ? std::string(kUndefinedName) : name);
}

std::int32_t VstParam::GetStepCount() const
{
    // Four items give 3. The size is made signed before the subtraction, so an empty list gives
    // -1, raised to 0, and not a huge wrapped number.
    return std::max<std::int32_t>(0, static_cast<std::int32_t>(GetItemNames().size()) - 1);
}

void VstParam::FillInfo(Steinberg::Vst::ParameterInfo& info) const
{
    // Each text is written with its terminating zero and no more: a host asks for thousands of these, and
    // clearing the whole record (three texts of 128 units) cost more than all the rest.
    info.id = mId;
    // Counts the units without the terminating zero, which is why the copy into shortTitle takes
    // one more.
    std::size_t titleLength = 0;
    if (const KeptHostText* kept = GetKeptHostName())
        titleLength = kept->CopyTo(info.title);
    else
        titleLength = ToHostText(GetName(), info.title);
    std::copy(info.title, info.title + titleLength + 1, info.shortTitle); // the same text
    if (const KeptHostText* kept = GetKeptHostUnit())
        kept->CopyTo(info.units);
    else if (!GetUnit().empty())
        ToHostText(GetHostUnit(GetUnit()), info.units);
    else
        info.units[0] = 0;
    info.stepCount = GetStepCount();
    const ParamRecord& record = Record();
    info.defaultNormalizedValue = record.mSettings.mDefaultNormalized;
    info.unitId = record.mSettings.mUnitId;
    info.flags = record.mSettings.mFlags;
}

Steinberg::Vst::ParamValue VstParam::toPlain(Steinberg::Vst::ParamValue valueNormalized) const
{
    if (!IsDiscrete())
        return GetMapping().NormalizedToValue(static_cast<float>(valueNormalized));
    // Cuts 0 to 1 into equal bands, one per item: with 4 items 0.5 gives index 2, while 1.0 gives
    // 4 and is held to the last index, 3.
    const double count = static_cast<double>(GetItemNames().size());
    if (count <= 0.0)
        return 0.0;
    const double index = std::floor(count * valueNormalized);
    if (!(index >= 0.0)) // NaN too
        return 0.0;
    return std::min(index, count - 1.0);
}

Steinberg::Vst::ParamValue VstParam::toNormalized(Steinberg::Vst::ParamValue plainValue) const
{
    if (!IsDiscrete())
        return GetMapping().ValueToNormalized(static_cast<float>(plainValue));
    // Divides by the last index, not the count: item 2 of 4 becomes 2/3, and toPlain's floor(4 *
    // 2/3) leads back to 2. With one item or none the early return avoids a division by zero.
    const double last = static_cast<double>(GetItemNames().size()) - 1.0;
    if (last <= 0.0)
        return 0.0;
    return std::trunc(plainValue) / last;
}

void VstParam::toString(Steinberg::Vst::ParamValue valueNormalized, Steinberg::Vst::String128 string) const
{
    std::fill(string, string + kHostTextCapacity, TChar(0));
    const double plain = toPlain(valueNormalized);
    if (IsDiscrete())
    {
        // No items: nothing to show.
        const std::size_t index = static_cast<std::size_t>(plain);
        if (index < GetItemNames().size())
            ToHostText(GetItemNames()[index], string);
        return;
    }
    // Fewer decimals as the number grows: 123.4 gets none, 12.34 one, 1.234 two and 0.1234 three.
    // The sign plays no part.
    const double magnitude = std::fabs(plain);
    const int decimals = magnitude >= 100.0 ? 0 : (magnitude >= 10.0 ? 1 : (magnitude >= 1.0 ? 2 : 3));
    ToHostText(FormatNumber(plain, NumberFormat::kFixed, decimals), string);
}

bool VstParam::fromString(const Steinberg::Vst::TChar* string, Steinberg::Vst::ParamValue& valueNormalized) const
{
    if (!string)
        return false;
    std::string text;
    const bool wellFormed = HostTextToUtf8(string, text);
    if (!IsDiscrete())
    {
        if (!wellFormed)
            return false;
        const NumberPrefix<double> number = ParseNumberPrefix<double>(text);
        if (number.length == 0)
            return false;
        valueNormalized = toNormalized(number.value);
        return true;
    }

    if (!wellFormed || text.empty())
        return false;
    // Item names are compared as whole UTF-8 texts.
    const std::size_t lastItem =
        std::min<std::size_t>(static_cast<std::size_t>(GetStepCount()) + 1, GetItemNames().size());
    // Names are tried before numbers, so an item named "3" wins over the item at index 3.
    for (std::size_t i = 0; i < lastItem; ++i)
    {
        if (GetItemNames()[i] == text)
        {
            valueNormalized = toNormalized(static_cast<double>(i));
            return true;
        }
    }
    // strtoll sets errno on overflow but never clears it, so an ERANGE left by earlier code would
    // make a good index look out of range.
    errno = 0;
    char* end = nullptr;
    const long long index = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || index < 0 || index > GetStepCount())
        return false;
    valueNormalized = toNormalized(static_cast<double>(index));
    return true;
}

} // namespace WrapperLib
} // namespace Velquin
