#pragma once
// What "mapping.pref.xml" says about one family's destinations and about the parameters of an instrument:
// the destination records with their conditions and layouts, the links, name sources, display rules and
// bipolar names of each instrument, and their readers. The counts a file may ask for are bounded here, so
// that a hostile file is refused with a clear error before anything loops or allocates.
// Thread: message (the manager reads its configuration once).
#include "basictools/xml_tools/XmlTools.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin {
namespace WrapperLib {

// Entries of the instrument table: one per product index (index 0 for the families of kind 0).
constexpr std::size_t kNbInstrumentMappingInfos = 57;
// The most repetitions a "block" may ask for, and the widest range of a "for".
constexpr std::uint64_t kMaxMappingBlockRepetitions = 64;
constexpr std::int64_t kMaxMappingForRange = 256;
// The most families one file may declare, nested blocks included.
constexpr std::size_t kMaxMappingFamilies = 1024;

// An unset number of a condition or a link.
constexpr float kMappingUnset = -1.0f;

struct MappingCondition
{
    std::string mIf;
    float mValue = kMappingUnset;
    float mGreaterThan = kMappingUnset;
    float mLessThan = kMappingUnset;
    float mDiscreteValue = kMappingUnset;
    float mNotDiscreteValue = kMappingUnset;
    bool mSampleActive = false;
    std::string mParam;
    std::string mDisplayName;
    std::string mAndIf;
    float mAndDiscreteValue = kMappingUnset;
    float mAndValue = kMappingUnset;
    float mAndNotValue = kMappingUnset;
    float mAndGreaterThan = kMappingUnset;
    float mAndLessThan = kMappingUnset;
    std::string mAnd2If;
    float mAnd2DiscreteValue = kMappingUnset;
    std::string mElseParam;
    std::string mElseDisplayName;
};

struct MappingLayout
{
    std::string mName;
    std::string mParam;
};

struct MappingDestination
{
    std::string mName; // "-" for no destination
    std::string mDisplayName;
    bool mSelectable = true;
    std::vector<MappingCondition> mConditions;
    std::vector<MappingLayout> mLayouts;
};

using MappingDestinationLists = std::vector<std::vector<MappingDestination>>;

struct MappingLink
{
    std::string mName;
    std::string mLinkedParam;
    float mLinkedValue = 0.f;
    float mLinkedIfValue = kMappingUnset;
    std::string mLinkedParam2;
    float mLinkedValue2 = 1.0f;
    float mLinkedIfValue2 = kMappingUnset;
};

struct MappingNameSource
{
    std::string mName;
    std::string mDisplayParamName;
};

struct MappingDisplayRule
{
    MappingDisplayRule() = default;
    MappingDisplayRule(std::string param, std::string displayName, std::string condParam = std::string(),
                       std::int32_t condDiscreteValue = -1)
        : mParam(std::move(param)), mDisplayName(std::move(displayName)), mCondParam(std::move(condParam)),
          mCondDiscreteValue(condDiscreteValue)
    {
    }
    std::string mParam;
    std::string mDisplayName;
    std::string mCondParam;
    std::int32_t mCondDiscreteValue = -1;
};

struct InstrumentMappingInfo
{
    std::vector<MappingLink> mLinks;
    std::vector<MappingNameSource> mNameSources;
    std::vector<MappingDisplayRule> mDisplayRules;
    std::vector<std::string> mBipolar;
};

using InstrumentMappingInfos = std::vector<InstrumentMappingInfo>;

// Fills the condition from the element's attributes, with "IDX" replaced by index unless it is -1.
// False when no condition is made.
bool ReadMappingCondition(const XmlNode* element, MappingCondition& condition, std::int64_t index);
// Reads the destinations and the instrument information of element E into lists[index] and infos[index].
// True when the list at index is not empty afterwards.
bool ReadMappingData(const XmlNode* element, MappingDestinationLists& lists, InstrumentMappingInfos& infos,
                     std::size_t index);
// The "instrument" children of a "param" element.
bool ReadInstrumentMappingData(const XmlNode* param, MappingDestinationLists& lists, InstrumentMappingInfos& infos);

// The from and to of a "for" element; throws for a missing bound, a number that does not parse, or a
// range wider than kMaxMappingForRange.
void ReadMappingForRange(const XmlNode* forNode, std::int64_t& from, std::int64_t& to);

} // namespace WrapperLib
} // namespace Velquin
