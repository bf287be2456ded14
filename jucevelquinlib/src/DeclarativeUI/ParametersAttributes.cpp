/*
 * Turns the parameter attributes of a GUI XML element into ids and names, then applies them to a
 * view. The element constructor collects the multi-param family first, then the multiple_params
 * children, and reads the single bound parameter last, so that one decides `name`, `id` and
 * `internal`. Each parameter passes through the attribute constructor, which expands string
 * constants and asks the context's resolver. Reading has side effects: the family's bounds and
 * running index are written to the context's constants.
 */
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace Velquin::JuceVelquinLib::DeclarativeUI {
namespace {

constexpr char kInternalAttribute[] = "internal";
constexpr char kMultiParam[] = "multi-param";
constexpr char kParamIdxMin[] = "param-idx-min";
constexpr char kParamIdxMax[] = "param-idx-max";
constexpr char kMultipleParams[] = "multiple_params";
constexpr char kParams[] = "params";
constexpr char kTitle[] = "title";
constexpr char kParamTooltip[] = "param-tooltip";
constexpr char kParamTooltipPopup[] = "param-tooltip-popup";
constexpr char kParamTooltipName[] = "param-tooltip-name";
constexpr char kMacroParamId[] = "macro-param-id";
constexpr char kParamIdx[] = "PARAM_IDX";
constexpr char kParamMin[] = "PARAM_MIN";
constexpr char kParamMax[] = "PARAM_MAX";

// Looks at the node itself only, without a predefined style; null when the attribute is absent.
XmlAttribute* OwnAttribute(const XmlNode* node, const char* name)
{
    return node->first_attribute(name, std::strlen(name));
}

// The leading decimal integer of the text, as the standard string-to-int reading takes it.
bool LeadingInteger(const std::string& text, std::int32_t& value)
{
    // strtol reports overflow through errno but never resets it, so a stale ERANGE would reject a
    // good number.
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // Without digits `end` stays at the start. The explicit range test matters where long has 64
    // bits: "3000000000" converts without ERANGE yet doesn't fit. Trailing text is accepted, so
    // "12abc" gives 12.
    if (end == text.c_str() || errno == ERANGE || number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(number);
    return true;
}

// Text without a leading number in range counts as 0, so a flag tested with > 0 is on for "1" and
// off for "0".
std::int32_t IntegerValue(const std::string& text)
{
    std::int32_t value = 0;
    return LeadingInteger(text, value) ? value : 0;
}

std::int32_t RequiredIndex(const XmlNode* element, const char* name, XmlBuildContext& context)
{
    CheckRequiredAttribute(OwnAttribute(element, name), __FILE__, __LINE__, name);
    const NumberResult number = UIBuilderUtils::GetNumberAttribute(name, element, nullptr, context);
    return UIBuilderUtils::CheckedInt32(number.value, name);
}

// -1 means unresolved, and is also the answer when the context has no resolver.
std::int32_t Resolve(XmlBuildContext& context, const std::string& componentName, const std::string& name,
                     bool& internal)
{
    return context.mParameterResolver ? context.mParameterResolver(componentName, name, internal) : -1;
}

} // namespace

ParametersAttributes::ParametersAttributes(const XmlNode* element, const std::string& componentName,
                                           const XmlAttribute* parameter, XmlBuildContext& context)
{
    if (parameter == nullptr)
        VTHROW("No parameter attribute for node " + componentName);
    name = ApplyStringAliases(parameter->value(), context.mStringConstants);
    // Read before resolving, because the resolver is given the flag.
    if (const XmlAttribute* flag = OwnAttribute(element, kInternalAttribute))
        internal = IntegerValue(flag->value()) > 0;
    id = Resolve(context, componentName, name, internal);
    if (id != -1)
        return;
    // In strict mode an unresolved name is an error even when it is a number; otherwise "12" falls
    // back to id 12, and text without a leading number leaves -1.
    if (context.mStrictParameters)
        VTHROW("Param id not found " + name);
    std::int32_t number = -1;
    if (LeadingInteger(name, number))
        id = number;
}

ParametersAttributes::ParametersAttributes(XmlNode* element, const std::string& componentName,
                                           XmlBuildContext& context, const std::string& attributeName)
{
    std::vector<std::int32_t> collectedIds;
    std::vector<std::string> collectedNames;
    std::vector<std::size_t> collectedEntries;

    if (const XmlAttribute* family = OwnAttribute(element, kMultiParam))
    {
        const std::int32_t first = RequiredIndex(element, kParamIdxMin, context);
        // Stored before the maximum is read, so PARAM_MIN is already in the context during that
        // reading.
        context.mNumberConstants[kParamMin] = first;
        const std::int32_t last = RequiredIndex(element, kParamIdxMax, context);
        context.mNumberConstants[kParamMax] = last;
        if (context.mStringConstants.count(kParamIdx) == 0)
            VTHROW(std::string(kParamIdx) + " need to be defined as string when using multi-param");
        // One below the first is an empty family; further below is a mistake, not a size.
        if (static_cast<std::int64_t>(last) < static_cast<std::int64_t>(first) - 1)
            VTHROW("multi-param of " + componentName + ": " + kParamIdxMax + " " + std::to_string(last) +
                   " is more than one below " + kParamIdxMin + " " + std::to_string(first));
        // The 64-bit counter lets a family end at the largest int32 without wrapping. Bounds 1 and
        // 3 collect three members in order; bounds 1 and 0 run no pass at all.
        for (std::int64_t i = first; i <= last; ++i)
        {
            // Must come before the member is built: its constructor expands the family's text with
            // the constants current at that moment.
            UIBuilderUtils::OverrideConstants({{kParamIdx, std::to_string(i)}}, context.mStringConstants);
            ParametersAttributes member(element, componentName, family, context);
            name = std::move(member.name);
            id = member.id;
            internal = member.internal;
            // Taken before the id is pushed, so it is the index that id is about to get.
            collectedEntries.push_back(collectedIds.size());
            collectedIds.push_back(id);
            collectedNames.push_back(name);
        }
    }

    // Captures itself by reference to descend into "params" at any depth, which is why its type is
    // spelled out instead of `auto`. Children found here are appended after the family's members,
    // in the same vectors; other tags are ignored.
    UIBuilderUtils::ChildVisitor visitor = [&](XmlNode* child) {
        const std::string tag(child->name(), child->name_size());
        if (tag == kMultipleParams)
            ReadMultipleParams(child, componentName, context, collectedIds, collectedNames, collectedEntries);
        else if (tag == kParams)
            UIBuilderUtils::ForEachChild(child, context, visitor, 0);
    };
    UIBuilderUtils::ForEachChild(element, context, visitor, 0);

    // The element's own parameter overrides what the family left in `name`, `id` and `internal`,
    // but is not added to `ids`. Without it the first collected id becomes the bound one.
    if (const XmlAttribute* parameter = OwnAttribute(element, attributeName.c_str()))
    {
        ParametersAttributes single(element, componentName, parameter, context);
        name = std::move(single.name);
        id = single.id;
        internal = single.internal;
    }
    else if (!collectedIds.empty())
        id = collectedIds.front();

    const XmlNode* style = UIBuilderUtils::GetStyleNode(OwnAttribute(element, kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    if (const XmlAttribute* flag = UIBuilderUtils::GetAttribute(kParamTooltip, element, style))
        tooltip = IntegerValue(ApplyStringAliases(flag->value(), context.mStringConstants)) > 0;
    // When absent, `tooltipPopup` keeps 2, and RegisterParamTooltip then leaves the view's popup
    // setting alone.
    if (const XmlAttribute* flag = UIBuilderUtils::GetAttribute(kParamTooltipPopup, element, style))
        tooltipPopup = GetBoolAttributeWithDefines(flag, componentName, context.mNumberConstants,
                                                   context.mStringConstants)
                           ? 1
                           : 0;
    ids = std::move(collectedIds);
    names = std::move(collectedNames);
    nameEntries = std::move(collectedEntries);
}

void ParametersAttributes::ReadMultipleParams(XmlNode* child, const std::string& componentName,
                                              XmlBuildContext& context, std::vector<std::int32_t>& ids,
                                              std::vector<std::string>& names, std::vector<std::size_t>& nameEntries)
{
    // A child is always read from "param", whatever attribute name the element's constructor was
    // given.
    const XmlAttribute* parameter = OwnAttribute(child, kParamAttribute);
    CheckRequiredAttribute(parameter, __FILE__, __LINE__, kParamAttribute);
    const ParametersAttributes single(child, componentName, parameter, context);
    ids.push_back(single.id);
    if (const XmlAttribute* title = OwnAttribute(child, kTitle))
    {
        names.push_back(ApplyStringAliases(title->value(), context.mStringConstants));
        // The id is already pushed here, hence the - 1. Three children of which the second has no
        // title give three ids, two names and the entries 0 and 2.
        nameEntries.push_back(ids.size() - 1);
    }
}

void ParametersAttributes::ApplyTo(const XmlNode* element, const std::string& componentName,
                                   XmlBuildContext& context, const ParametersAttributes& attributes,
                                   IViewControlled& view, bool useMultiple)
{
    if (useMultiple && !attributes.ids.empty())
    {
        // Must be read before the entries are cleared; the view needs at least one entry at this
        // point.
        const std::int32_t remembered = view.GetEntries().front().paramId;
        view.ClearEntries();
        view.Init(attributes.ids);
        const std::int32_t index = view.GetParamIdxFromId(remembered);
        // If parameter 7 was current and the ids are 5, 7, 9, index 1 is selected; if it was 4,
        // the lookup gives -1 and the first one is selected.
        view.SelectParamIndex(index == -1 ? 0 : index);
    }
    if (const XmlAttribute* macro = OwnAttribute(element, kMacroParamId))
    {
        bool internal = false;
        // The attribute constructor's numeric fallback and strict-mode error don't apply here: an
        // unresolved macro name goes on as -1. The flag only satisfies the resolver's signature
        // and is dropped.
        const std::int32_t macroId =
            Resolve(context, componentName, ApplyStringAliases(macro->value(), context.mStringConstants), internal);
        // The unique_ptr takes ownership of the raw pointer that the generator returns.
        view.SetMacroController(std::unique_ptr<IParameterController>(
            view.GetGenerator()->CreateParameterController(macroId, view.GetComponent(), &view)));
    }
    const XmlNode* style = UIBuilderUtils::GetStyleNode(OwnAttribute(element, kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    if (const XmlAttribute* text = UIBuilderUtils::GetAttribute(kParamTooltipName, element, style))
        view.SetDisplayNameOverride(ApplyStringAliases(text->value(), context.mStringConstants));
}

// The first of equal names wins. The result indexes `names`, not `ids`: with entries 0 and 2, the
// second name gives 1 while its id is `ids[2]`.
std::int32_t ParametersAttributes::IndexOfParamName(const std::string& text) const
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == text)
            return static_cast<std::int32_t>(i);
    return -1;
}

void RegisterParamTooltip(juce::Component* component, IViewControlled& view, IParamTooltipRegistry* manager,
                          const ParametersAttributes& attributes)
{
    if (manager == nullptr || !attributes.tooltip)
        return;
    // Happens before the cast below, so the view gets its popup setting even when the component
    // can't be registered.
    if (attributes.tooltipPopup != 2)
        view.SetTooltipPopup(attributes.tooltipPopup == 1);
    if (auto* widget = dynamic_cast<SmartComponent*>(component))
        manager->RegisterTooltip(widget, &view);
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
