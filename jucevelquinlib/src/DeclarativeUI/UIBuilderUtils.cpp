/*
 * Turns the attributes of a GUI element into typed values. A number passes through a chain:
 * GetAttribute picks the element's or the style's attribute, GetNumberAttribute evaluates its text
 * to a double, Optional or Required settles what absence means, and Checked narrows the double
 * through Typed<T> before comparing it with the maximum. The public getters are thin, non-template
 * entries to that chain, except the bool one, which also looks at the number before it is
 * narrowed. Nothing is cached between calls, so a result depends on the constants as they stand at
 * that moment.
 */
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "basictools/math/ArithmeticExpression.h"

#include <cmath>
#include <cstring>

namespace Velquin::JuceVelquinLib::DeclarativeUI {
namespace {

// A number beyond a type's range, in whole units.
std::string WholeText(double value)
{
    return FormatNumber(value, NumberFormat::kFixed, 0);
}

bool SameName(const XmlAttribute* attribute, const std::string& name)
{
    // The sizes are compared first, so memcmp stays within both names and "width" does not match
    // "width2". Case counts.
    return attribute->name_size() == name.size() && std::memcmp(attribute->name(), name.data(), name.size()) == 0;
}

XmlAttribute* FindExact(const XmlNode* node, const std::string& name)
{
    // When a name occurs twice on one element, the first in document order wins.
    for (XmlAttribute* attribute = node->first_attribute(); attribute; attribute = attribute->next_attribute())
        if (SameName(attribute, name))
            return attribute;
    return nullptr;
}

// Callers go straight on to a cast after this call, so it must not return.
[[noreturn]] void ThrowTooBig(const std::string& prefix, const std::string& name, const std::string& value,
                              const std::string& maximum)
{
    VTHROW(prefix + "attribute " + name + " too big: " + value + " (max " + maximum + ")");
}

[[noreturn]] void ThrowTooSmall(const std::string& prefix, const std::string& name, double value,
                                const std::string& minimum)
{
    // Callers send NaN here together with the values that are too low, and it needs its own text
    // because it has no whole-number form.
    if (std::isnan(value))
        VTHROW(prefix + "attribute " + name + " is not a number");
    VTHROW(prefix + "attribute " + name + " too small: " + WholeText(value) + " (min " + minimum + ")");
}

// Shared by the int32 and uint8 conversions and by CheckedInt32. The maximum is only text for the
// message here; comparing with the caller's limit is left to Checked.
std::int32_t ToInt32(double value, const std::string& name, const std::string& prefix, const std::string& maximum)
{
    // Truncating before the range tests lets a fraction at the edge through: 2147483647.9 becomes
    // 2147483647 and passes.
    const double whole = std::trunc(value);
    // NaN makes both range comparisons false, so without its own test it would reach the cast,
    // which is undefined for it.
    if (std::isnan(value) || whole < -2147483648.0)
        ThrowTooSmall(prefix, name, value, "-2147483648");
    if (whole > 2147483647.0)
        ThrowTooBig(prefix, name, WholeText(whole), maximum);
    return static_cast<std::int32_t>(whole);
}

// Conversion and message texts of one getter type.
template <typename T>
struct Typed;

// The primary template is only declared, so a getter for a type without a specialisation does not
// compile. All Convert functions take the same parameters, used or not, so that Checked can call
// any of them alike.
template <>
struct Typed<double>
{
    static double Convert(double v, const std::string&, const std::string&, double) { return v; }
    static std::string Text(double v) { return FormatNumber(v); }
};

template <>
struct Typed<float>
{
    // With the default maximum, 1e39 becomes infinity here and Checked then reports it as too big.
    // NaN is not finite, so it skips the branch and stays NaN through the cast.
    static float Convert(double v, const std::string&, const std::string&, float)
    {
        // Beyond the float range the nearest float is an infinity; the cast itself would be undefined.
        if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max())
            return v > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        return static_cast<float>(v);
    }
    static std::string Text(float v) { return FormatNumber(v); }
};

template <>
struct Typed<std::int32_t>
{
    static std::int32_t Convert(double v, const std::string& name, const std::string& prefix, std::int32_t max)
    {
        return ToInt32(v, name, prefix, Text(max));
    }
    static std::string Text(std::int32_t v) { return std::to_string(v); }
};

template <>
struct Typed<std::uint64_t>
{
    // The wrapped result is what Checked compares: -1 becomes 18446744073709551615, which passes
    // the default maximum but is too big for a maximum of 10. A fraction such as -0.5 truncates to
    // 0.
    static std::uint64_t Convert(double v, const std::string& name, const std::string& prefix, std::uint64_t max)
    {
        // A power of two is exact as a double, whereas the largest 64-bit integers would round up
        // and blur the limits.
        constexpr double kTwo63 = 9223372036854775808.0;
        if (std::isnan(v) || v < -kTwo63)
            ThrowTooSmall(prefix, name, v, "-9223372036854775808");
        // 2^64 is the first value that does not fit, hence >= and not >.
        if (v >= 2.0 * kTwo63)
            ThrowTooBig(prefix, name, WholeText(std::trunc(v)), Text(max));
        // The upper half is cast directly, since going through int64 is undefined from 2^63 on.
        if (v >= kTwo63)
            return static_cast<std::uint64_t>(v);
        // A negative value wraps to a very large one, as the unsigned reading of the signed value.
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
    }
    static std::string Text(std::uint64_t v) { return std::to_string(v); }
};

template <>
struct Typed<std::uint8_t>
{
    static std::uint8_t Convert(double v, const std::string& name, const std::string& prefix, std::uint8_t max)
    {
        // Only the 32-bit range is enforced before the low eight bits are kept: 300 gives 44 and
        // -1 gives 255. Checked compares that result with the maximum.
        return static_cast<std::uint8_t>(static_cast<std::uint32_t>(ToInt32(v, name, prefix, Text(max))) & 0xFFu);
    }
    static std::string Text(std::uint8_t v) { return std::to_string(static_cast<unsigned>(v)); }
};

template <>
struct Typed<bool>
{
    // NaN compares unequal to 0, so it needs the second test to read as false. Any other nonzero
    // number is true, 0.5 and -1 included.
    static bool Convert(double v, const std::string&, const std::string&, bool) { return v != 0.0 && !std::isnan(v); }
    static std::string Text(bool v) { return v ? "1" : "0"; }
};

template <typename T>
T Checked(double raw, const std::string& name, const std::string& prefix, T maximum)
{
    const T value = Typed<T>::Convert(raw, name, prefix, maximum);
    // The converted value is compared, not the raw one: for an int with maximum 10, 10.9 has
    // become 10 and passes. There is no lower limit besides that of the type.
    if (value > maximum)
        ThrowTooBig(prefix, name, Typed<T>::Text(value), Typed<T>::Text(maximum));
    return value;
}

template <typename T>
T Optional(const std::string& name, const XmlNode* node, const XmlNode* style, T defaultValue,
           const XmlBuildContext& context, T maximum)
{
    const NumberResult number = UIBuilderUtils::GetNumberAttribute(name, node, style, context);
    if (!number.found)
        return defaultValue;
    return Checked<T>(number.value, name, std::string(), maximum);
}

template <typename T>
T Required(const std::string& name, const XmlNode* node, const XmlNode* style, const XmlBuildContext& context,
           const std::string& componentName, T maximum)
{
    const NumberResult number = UIBuilderUtils::GetNumberAttribute(name, node, style, context);
    // The null attribute stands for the missing one. This relies on the call throwing; if it
    // returned, the absent attribute would be read as 0.
    if (!number.found)
        CheckRequiredAttribute(nullptr, __FILE__, __LINE__, name, componentName);
    return Checked<T>(number.value, name, componentName + ": ", maximum);
}

} // namespace

namespace UIBuilderUtils {

XmlAttribute* GetAttribute(const std::string& name, const XmlNode* node, const XmlNode* style)
{
    if (!node)
        VTHROW("Node null when accessing to attribute " + name);
    // Presence decides, not content: an empty attribute on the element still hides the style's
    // one.
    if (XmlAttribute* own = FindExact(node, name))
        return own;
    return style ? FindExact(style, name) : nullptr;
}

XmlNode* GetStyleNode(const XmlAttribute* styleAttribute, const std::map<std::string, XmlNode*>& styles,
                      const StringAliasMap& aliases)
{
    if (!styleAttribute)
        return nullptr;
    const std::string raw = AttributeText(styleAttribute);
    // The raw text is tried first, so a style stays reachable under its own name even when an
    // alias would rewrite that name.
    auto found = styles.find(raw);
    if (found == styles.end())
        found = styles.find(ApplyStringAliases(raw, aliases));
    if (found == styles.end())
        VTHROW("Style " + raw + " not existing");
    return found->second;
}

bool StringReplaceAll(std::string& text, const std::string& key, const std::string& value)
{
    // An empty key is found at position 0 of any text, so it has to be ruled out separately.
    if (key.empty() || text.find(key) == std::string::npos)
        return false;
    text = ReplaceAll(std::move(text), key, value);
    return true;
}

std::string GetStringAttribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                               const std::string& defaultValue, const StringAliasMap& aliases)
{
    const XmlAttribute* attribute = GetAttribute(name, node, style);
    return attribute ? ApplyStringAliases(AttributeText(attribute), aliases)
                     : defaultValue;
}

NumberResult GetNumberAttribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                const XmlBuildContext& context)
{
    const XmlAttribute* attribute = GetAttribute(name, node, style);
    if (!attribute)
        return {};
    // Evaluated anew at each call, so an element visited again in a loop can give another number
    // once the constants have changed.
    return {true, ArithmeticExpression::evaluate(AttributeText(attribute),
                                                 context.mNumberConstants)};
}

std::int32_t CheckedInt32(double value, const std::string& name, const std::string& prefix)
{
    // No caller's limit applies here, so the message quotes the type's own: 3000000000 is reported
    // with max 2147483647.
    return ToInt32(value, name, prefix, "2147483647");
}

double GetOptionalDoubleAttribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                  double defaultValue, const XmlBuildContext& context, double maximum)
{
    return Optional<double>(name, node, style, defaultValue, context, maximum);
}

double GetRequiredDoubleAttribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                  const XmlBuildContext& context, const std::string& componentName, double maximum)
{
    return Required<double>(name, node, style, context, componentName, maximum);
}

float GetOptionalFloatAttribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                float defaultValue, const XmlBuildContext& context, float maximum)
{
    return Optional<float>(name, node, style, defaultValue, context, maximum);
}

float GetRequiredFloatAttribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                const XmlBuildContext& context, const std::string& componentName, float maximum)
{
    return Required<float>(name, node, style, context, componentName, maximum);
}

std::int32_t GetOptionalIntAttribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                     std::int32_t defaultValue, const XmlBuildContext& context,
                                     std::int32_t maximum)
{
    return Optional<std::int32_t>(name, node, style, defaultValue, context, maximum);
}

std::int32_t GetRequiredIntAttribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                     const XmlBuildContext& context, const std::string& componentName,
                                     std::int32_t maximum)
{
    // For component "Knob" with maximum 10, a width of 12 gives "Knob: attribute width too big: 12
    // (max 10)"; the optional form leaves out "Knob: ".
    return Required<std::int32_t>(name, node, style, context, componentName, maximum);
}

std::uint64_t GetOptionalUInt64Attribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                         std::uint64_t defaultValue, const XmlBuildContext& context,
                                         std::uint64_t maximum)
{
    return Optional<std::uint64_t>(name, node, style, defaultValue, context, maximum);
}

std::uint64_t GetRequiredUInt64Attribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                         const XmlBuildContext& context, const std::string& componentName,
                                         std::uint64_t maximum)
{
    return Required<std::uint64_t>(name, node, style, context, componentName, maximum);
}

std::uint8_t GetOptionalUInt8Attribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                       std::uint8_t defaultValue, const XmlBuildContext& context,
                                       std::uint8_t maximum)
{
    return Optional<std::uint8_t>(name, node, style, defaultValue, context, maximum);
}

std::uint8_t GetRequiredUInt8Attribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                       const XmlBuildContext& context, const std::string& componentName,
                                       std::uint8_t maximum)
{
    return Required<std::uint8_t>(name, node, style, context, componentName, maximum);
}

// Does not use Optional because the raw number must be seen before conversion, which would turn 2
// into a plain true.
bool GetBoolAttributeWithMax(const std::string& name, const XmlNode* node, const XmlNode* style, bool defaultValue,
                             const XmlBuildContext& context, bool maximum)
{
    const NumberResult number = GetNumberAttribute(name, node, style, context);
    if (!number.found)
        return defaultValue;
    // A switch reads 0 or 1: "2" is a mistake, not "on".
    if (maximum && number.value > 1.0)
        ThrowTooBig(std::string(), name, FormatNumber(number.value, NumberFormat::kGeneral, 15), "1");
    // With a maximum of false the test above is skipped, and any number that converts to true is
    // refused here as "too big: 1 (max 0)".
    return Checked<bool>(number.value, name, std::string(), maximum);
}

} // namespace UIBuilderUtils
} // namespace Velquin::JuceVelquinLib::DeclarativeUI
