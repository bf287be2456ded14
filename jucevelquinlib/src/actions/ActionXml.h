/*
 * Turns the attributes of one XML node into text, booleans and integers. The optional readers look
 * the attribute up through Find and give the caller's fallback when it is missing, whereas
 * Required throws. The node is dereferenced without a test, so it must not be null.
 */
#pragma once
// Attribute readers the actions share.
// Thread: message.
#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "basictools/xml_tools/XmlNumbers.h"
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <cstdint>
#include <limits>
#include <string>

namespace Velquin::JuceVelquinLib::ActionXml {

inline const XmlAttribute* Find(const XmlNode* node, const char* name)
{
    return node->first_attribute(name);
}

inline std::string Text(const XmlNode* node, const char* name, const std::string& fallback = std::string())
{
    const XmlAttribute* attribute = Find(node, name);
    // An attribute that is present but empty gives an empty string, not the fallback.
    return attribute == nullptr ? fallback : std::string(attribute->value(), attribute->value_size());
}

// "0" or "1"; anything else throws.
inline bool Bool(const XmlNode* node, const char* name, const std::string& label, bool fallback)
{
    const XmlAttribute* attribute = Find(node, name);
    return attribute == nullptr ? fallback : GetBoolAttribute(attribute, label);
}

// The leading decimal integer (0 without digits), held within int.
inline std::int32_t LeadingInt(const std::string& text)
{
    // Clamped in 64 bits before the cast: 3000000000 becomes 2147483647 instead of wrapping to a
    // negative number.
    const std::int64_t value = ParseLeadingInteger(text);
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

inline std::string Required(const XmlNode* node, const char* name)
{
    const XmlAttribute* attribute = Find(node, name);
    if (attribute == nullptr)
        VTHROW(std::string("Attribute (") + name + ") required not defined");
    return std::string(attribute->value(), attribute->value_size());
}

// An integer in decimal, for messages and slot names.
inline std::string IntText(std::int64_t value)
{
    // The value passes through a double, which is exact for every integer only up to 2^53 in
    // magnitude.
    return FormatNumber(static_cast<double>(value), NumberFormat::kFixed, 0);
}

} // namespace Velquin::JuceVelquinLib::ActionXml
