/*
 * Turns the mapping elements of an XML tree into the records the caller passes in, keeping no
 * state between calls. ReadInstrumentMappingData resolves each instrument to a product index, and
 * ReadMappingData then fills the list and the information at that index. Destinations are read
 * before the display rules, because some rules are derived from them and their conditions.
 * Children of a "for" element are read once per index, with the placeholder replaced by the
 * number. Most incomplete optional records are skipped silently, whereas a malformed range throws
 * and an unknown instrument makes the result false.
 */
#include "wrapperlib/src/Params/ParamMappingInstrumentData.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/ProductTable.h"
#include "basictools/xml_tools/XmlNumbers.h"

#include <boost/algorithm/string/replace.hpp>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace Velquin {
namespace WrapperLib {

namespace {

const char kIdx[] = "IDX";

const XmlAttribute* Attr(const XmlNode* node, const char* name)
{
    return node->first_attribute(name);
}

// The attribute is checked before its text is read, and the name is passed along to identify what
// was required.
std::string Required(const XmlNode* node, const char* name)
{
    const XmlAttribute* attribute = Attr(node, name);
    CheckRequiredAttribute(attribute, __FILE__, __LINE__, name);
    return AttributeText(attribute);
}

// The fallback covers only an absent attribute; one that is present goes through the number parser
// whatever its text.
float FloatOr(const XmlNode* node, const char* name, float fallback)
{
    const XmlAttribute* attribute = Attr(node, name);
    return attribute ? ParseNumber<float>(AttributeText(attribute)) : fallback;
}

// An absent attribute and an empty one give the same result, so callers that must tell them apart
// look the attribute up themselves.
std::string StringOr(const XmlNode* node, const char* name)
{
    const XmlAttribute* attribute = Attr(node, name);
    return attribute ? AttributeText(attribute) : std::string();
}

// Replaces every occurrence: "A_IDX_IDX" with 3 becomes "A_3_3". An index of -1 means the element
// is not being repeated and leaves the text alone.
std::string WithIndex(std::string text, std::int64_t index)
{
    if (index != -1)
        boost::algorithm::replace_all(text, kIdx, std::to_string(index));
    return text;
}

template <typename Each>
void ForEachChild(const XmlNode* parent, const char* name, Each each)
{
    // Visits direct children only, in document order. The callback has no way to stop the walk.
    for (const XmlNode* child = parent->first_node(name); child; child = child->next_sibling(name))
        each(child);
}

// The complete "display" rule of an element, with "IDX" replaced in its parameter names.
bool ReadDisplayRule(const XmlNode* node, std::int64_t index, MappingDisplayRule& rule)
{
    const XmlAttribute* param = Attr(node, "param");
    const XmlAttribute* displayName = Attr(node, "display_name");
    const XmlAttribute* condParam = Attr(node, "cond_param");
    const XmlAttribute* condValue = Attr(node, "cond_discrete_value");
    // All four attributes are needed; otherwise rule keeps its earlier content, so callers use it
    // only when the result is true.
    if (!param || !displayName || !condParam || !condValue)
        return false;
    // The index goes into the two parameter names only; the display name is kept as written.
    rule = MappingDisplayRule(WithIndex(AttributeText(param), index),
                              AttributeText(displayName),
                              WithIndex(AttributeText(condParam), index),
                              ParseDecimalInt(AttributeText(condValue)));
    return true;
}

} // namespace

void ReadMappingForRange(const XmlNode* forNode, std::int64_t& from, std::int64_t& to)
{
    const XmlAttribute* fromAttribute = Attr(forNode, "from");
    const XmlAttribute* toAttribute = Attr(forNode, "to");
    if (!fromAttribute || !toAttribute)
    {
        VLOG(LogChannel::kParameters, CLog::kError, "[XML] Mapping : For Node bad formed (from and to are mandatory)");
        VTHROW("[XML] Mapping : For Node bad formed (from and to are mandatory)");
    }
    // Both bounds are inclusive: 1 to 256 makes 256 steps and is accepted, 0 to 256 makes 257 and
    // throws. A range whose end lies below its start passes, and the callers' loops then run zero
    // times.
    from = ParseDecimalInt(AttributeText(fromAttribute));
    to = ParseDecimalInt(AttributeText(toAttribute));
    // Bounded before anything loops over it.
    if (to - from + 1 > kMaxMappingForRange)
        VTHROW("[XML] Mapping : For Node range " + std::to_string(from) + " to " + std::to_string(to) +
               " is wider than " + std::to_string(kMaxMappingForRange));
}

// A false result can leave the condition untouched or partly filled, depending on where reading
// stopped, so it must be used only after true.
bool ReadMappingCondition(const XmlNode* element, MappingCondition& condition, std::int64_t index)
{
    const XmlAttribute* ifAttribute = Attr(element, "if");
    const XmlAttribute* paramAttribute = Attr(element, "param");
    if (!ifAttribute || !paramAttribute)
        return false;
    // Callers reuse one variable for many elements; the reset keeps fields of the previous element
    // from leaking into this one.
    condition = MappingCondition();
    condition.mIf = WithIndex(AttributeText(ifAttribute), index);
    condition.mParam = WithIndex(AttributeText(paramAttribute), index);

    struct Test
    {
        const char* name;
        float MappingCondition::*field;
    };
    // The order is a priority, as the loop stops at the first attribute found. An element with
    // both "discrete_value" and "value" keeps only the discrete one.
    static const Test tests[] = {
        {"discrete_value", &MappingCondition::mDiscreteValue},
        {"not_discrete_value", &MappingCondition::mNotDiscreteValue},
        {"value", &MappingCondition::mValue},
        {"greater_than", &MappingCondition::mGreaterThan},
        {"less_than", &MappingCondition::mLessThan},
    };
    bool tested = false;
    for (const Test& test : tests)
        if (const XmlAttribute* attribute = Attr(element, test.name))
        {
          condition.*test.field = ParseNumber<float>(AttributeText(attribute));
          tested = true;
          break;
        }
    // Considered only when no numeric test was found. The presence of the attribute is enough; its
    // text is not read.
    if (!tested && Attr(element, "sample_active"))
    {
        condition.mSampleActive = true;
        tested = true;
    }
    if (!tested)
        return false;

    condition.mDisplayName = StringOr(element, "display_name");
    // The "and" attributes count only beside "and_if", and the "and2" ones only when "and2_if" is
    // there as well. An absent number becomes kMappingUnset, which is -1, so a written -1 cannot
    // be told from an absent one.
    if (const XmlAttribute* andIf = Attr(element, "and_if"))
    {
      condition.mAndIf = WithIndex(AttributeText(andIf), index);
      condition.mAndDiscreteValue =
          FloatOr(element, "and_discrete_value", kMappingUnset);
      condition.mAndValue = FloatOr(element, "and_value", kMappingUnset);
      condition.mAndNotValue = FloatOr(element, "and_not_value", kMappingUnset);
      condition.mAndGreaterThan =
          FloatOr(element, "and_greater_than", kMappingUnset);
      condition.mAndLessThan = FloatOr(element, "and_less_than", kMappingUnset);
      if (const XmlAttribute *and2If = Attr(element, "and2_if")) {
        condition.mAnd2If = WithIndex(AttributeText(and2If), index);
        condition.mAnd2DiscreteValue =
            FloatOr(element, "and2_discrete_value", kMappingUnset);
        }
    }
    condition.mElseParam = WithIndex(StringOr(element, "else_param"), index);
    // The else branch borrows the main display name only if it has a parameter and no display name
    // attribute of its own. An attribute that is present but empty stays empty, and no display
    // rule is derived from it.
    if (const XmlAttribute* elseDisplay = Attr(element, "else_display_name"))
      condition.mElseDisplayName = AttributeText(elseDisplay);
    else if (!condition.mDisplayName.empty() && !condition.mElseParam.empty())
        condition.mElseDisplayName = condition.mDisplayName;
    return true;
}

// Replaces whatever both entries held before. Each container must already reach past index, as
// at() throws otherwise.
bool ReadMappingData(const XmlNode* element, MappingDestinationLists& lists, InstrumentMappingInfos& infos,
                     std::size_t index)
{
    std::vector<MappingDestination>& list = lists.at(index);
    list.clear();
    ForEachChild(element, "dest", [&](const XmlNode* destNode) {
        MappingDestination destination;
        destination.mName = Required(destNode, "name");
        if (const XmlAttribute* selectable = Attr(destNode, "selectable"))
            destination.mSelectable = GetBoolAttribute(selectable, destination.mName);
        destination.mDisplayName = StringOr(destNode, "display_name");
        // One destination gathers conditions from three places in a fixed order: its own
        // attributes, its "condition" children, then its "for" children. Their order in the file
        // matters only within each group.
        MappingCondition condition;
        if (ReadMappingCondition(destNode, condition, -1))
            destination.mConditions.push_back(condition);
        ForEachChild(destNode, "condition", [&](const XmlNode* node) {
            if (ReadMappingCondition(node, condition, -1))
                destination.mConditions.push_back(condition);
        });
        ForEachChild(destNode, "for", [&](const XmlNode* forNode) {
            std::int64_t from = 0;
            std::int64_t to = 0;
            ReadMappingForRange(forNode, from, to);
            // The index is the outer loop, so a range of 1 to 2 over conditions A and B yields A1,
            // B1, A2, B2.
            for (std::int64_t i = from; i <= to; ++i)
                ForEachChild(forNode, "condition", [&](const XmlNode* node) {
                    if (ReadMappingCondition(node, condition, i))
                        destination.mConditions.push_back(condition);
                });
        });
        ForEachChild(destNode, "layout", [&](const XmlNode* node) {
            destination.mLayouts.push_back({Required(node, "name"), Required(node, "param")});
        });
        list.push_back(std::move(destination));
    });

    InstrumentMappingInfo& info = infos.at(index);
    info.mLinks.clear();
    ForEachChild(element, "link", [&](const XmlNode* node) {
        const XmlAttribute* name = Attr(node, "name");
        const XmlAttribute* linked = Attr(node, "linked_param");
        const XmlAttribute* value = Attr(node, "linked_value");
        // A link needs its name, parameter and value; without one of them it is left out and
        // reading goes on.
        if (!name || !linked || !value)
            return;
        MappingLink link;
        link.mName = AttributeText(name);
        link.mLinkedParam = AttributeText(linked);
        link.mLinkedValue = ParseNumber<float>(AttributeText(value));
        link.mLinkedIfValue = FloatOr(node, "linked_if_value", kMappingUnset);
        const XmlAttribute* linked2 = Attr(node, "linked_param2");
        const XmlAttribute* value2 = Attr(node, "linked_value2");
        // The second parameter and value are taken as a pair. If either is absent, the name stays
        // empty and the value keeps its default of 1, though "linked_if_value2" below is read
        // regardless.
        if (linked2 && value2)
        {
          link.mLinkedParam2 = AttributeText(linked2);
          link.mLinkedValue2 = ParseNumber<float>(AttributeText(value2));
        }
        link.mLinkedIfValue2 = FloatOr(node, "linked_if_value2", kMappingUnset);
        info.mLinks.push_back(link);
    });

    info.mNameSources.clear();
    ForEachChild(element, "names", [&](const XmlNode* node) {
        const XmlAttribute* name = Attr(node, "name");
        const XmlAttribute* display = Attr(node, "display_param_name");
        if (name && display)
          info.mNameSources.push_back(
              {AttributeText(name), AttributeText(display)});
    });

    // Rules are stored in a set order: those written directly, those repeated by "for", then those
    // derived from the destinations.
    info.mDisplayRules.clear();
    MappingDisplayRule rule;
    ForEachChild(element, "display", [&](const XmlNode* node) {
        if (ReadDisplayRule(node, -1, rule))
            info.mDisplayRules.push_back(rule);
    });
    ForEachChild(element, "for", [&](const XmlNode* forNode) {
        std::int64_t from = 0;
        std::int64_t to = 0;
        ReadMappingForRange(forNode, from, to);
        for (std::int64_t i = from; i <= to; ++i)
            ForEachChild(forNode, "display", [&](const XmlNode* node) {
                if (ReadDisplayRule(node, i, rule))
                    info.mDisplayRules.push_back(rule);
            });
    });
    // Derived rules carry no condition, so their condition parameter is empty and its value is -1.
    // For each destination, the rules of its conditions come before the one for its own name.
    for (const MappingDestination& destination : list)
    {
        for (const MappingCondition& condition : destination.mConditions)
        {
            if (!condition.mDisplayName.empty() && !condition.mParam.empty())
                info.mDisplayRules.emplace_back(condition.mParam, condition.mDisplayName);
            if (!condition.mElseDisplayName.empty() && !condition.mElseParam.empty())
                info.mDisplayRules.emplace_back(condition.mElseParam, condition.mElseDisplayName);
        }
        if (!destination.mDisplayName.empty() && !destination.mName.empty())
            info.mDisplayRules.emplace_back(destination.mName, destination.mDisplayName);
    }

    info.mBipolar.clear();
    ForEachChild(element, "bipolar", [&](const XmlNode* node) {
        if (const XmlAttribute* name = Attr(node, "name"))
          info.mBipolar.push_back(AttributeText(name));
    });
    // These are the same "for" elements already walked for display rules, so one range can hold
    // both "display" and "bipolar" children.
    ForEachChild(element, "for", [&](const XmlNode* forNode) {
        std::int64_t from = 0;
        std::int64_t to = 0;
        ReadMappingForRange(forNode, from, to);
        for (std::int64_t i = from; i <= to; ++i)
            ForEachChild(forNode, "bipolar", [&](const XmlNode* node) {
                if (const XmlAttribute* name = Attr(node, "name"))
                  info.mBipolar.push_back(WithIndex(AttributeText(name), i));
            });
    });
    // Only destinations count: an element with links or rules but no "dest" child gives false,
    // even though its information has been filled.
    return !list.empty();
}

bool ReadInstrumentMappingData(const XmlNode* param, MappingDestinationLists& lists, InstrumentMappingInfos& infos)
{
    // Only lists is sized here; infos must arrive with enough entries. Instruments that the
    // element does not name keep the lists they had.
    lists.resize(kNbInstrumentMappingInfos);
    bool ok = true;
    ForEachChild(param, "instrument", [&](const XmlNode* node) {
        // Stands in for a break: after the first failure the remaining instruments are passed
        // over, while those already read stay filled.
        if (!ok)
            return;
        const std::string name = Required(node, "name");
        int index = GetProductIndexFromName(name);
        // The name is tried first as a product name, then as a display name. Valid results run
        // from 1 to 56, since 0 is not accepted for an instrument and the table has 57 entries.
        if (index == 0 || index >= static_cast<int>(kNbInstrumentMappingInfos))
            index = GetProductIndexFromDisplayName(name);
        if (index == 0 || index >= static_cast<int>(kNbInstrumentMappingInfos))
        {
            VLOG(LogChannel::kParameters, CLog::kError, "[XML] Mapping : bad instrument name found : ", name);
            ok = false;
            return;
        }
        // An instrument without destinations counts as a failure. One listed twice ends up with
        // the content of its later element.
        if (!ReadMappingData(node, lists, infos, static_cast<std::size_t>(index)))
        {
            VLOG(LogChannel::kParameters, CLog::kError, "[XML] Mapping : instrument ", GetProductName(index),
                 " not found.");
            ok = false;
        }
    });
    return ok;
}

} // namespace WrapperLib
} // namespace Velquin
