/*
 * Turns a list of curve points into profile text and back, through an XML document in both
 * directions. Parsing builds the document and hands it to the reader, which walks the point
 * elements in order and reports how far it got. Holding values to the curve's range is a separate
 * step that the reader does not take, so read points can lie outside 0..1.
 */
#include "jucevelquinlib/src/widgets/tavik1/VelocityProfileFile.h"

#include "basictools/StringUtils.h"
#include "basictools/xml_tools/XmlWriter.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>

namespace Velquin::JuceVelquinLib {

namespace {

constexpr char kPointElement[] = "velocity-curve-point";

const XmlAttribute* First(const XmlNode& node, const char* name)
{
    return node.first_attribute(name);
}

float Number(const XmlAttribute& attribute)
{
    return ParseNumber<float>(std::string_view(attribute.value(), attribute.value_size()));
}

} // namespace

VelocityProfileRead ReadVelocityProfile(const XmlDocument& document, VelocityProfilePoints& points)
{
    const XmlNode* root = document.first_node(kXmlRootNodeName);
    if (root == nullptr)
        return VelocityProfileRead::kNoRoot;
    // Points gather in a local list, so an incomplete element or a throwing number leaves the
    // caller's list as it was.
    VelocityProfilePoints read;
    for (const XmlNode* point = root->first_node(kPointElement); point != nullptr;
         point = point->next_sibling(kPointElement))
    {
        const XmlAttribute* x = First(*point, "x");
        const XmlAttribute* y = First(*point, "y");
        if (x == nullptr || y == nullptr)
            return VelocityProfileRead::kIncomplete;
        // y is parsed before x, so when both are bad it is y's exception that comes out.
        const float yValue = Number(*y);
        read.emplace_back(Number(*x), yValue);
    }
    points = std::move(read);
    return VelocityProfileRead::kRead;
}

VelocityProfileRead ParseVelocityProfile(std::string text, VelocityProfilePoints& points)
{
    const XmlTextDocument document(std::move(text), false);
    return ReadVelocityProfile(document.GetDocument(), points);
}

std::string FormatVelocityProfile(const VelocityProfilePoints& points)
{
    XmlDocument document;
    XmlNode* root = CreateXmlDocument(&document);
    for (const auto& [x, y] : points)
        XmlAppendNodeWithAttributes(document, kPointElement, root, "x", FormatNumber(x, NumberFormat::kFixed, 6), "y",
                                    FormatNumber(y, NumberFormat::kFixed, 6));
    std::ostringstream out;
    PrintXmlNode(std::ostream_iterator<char>(out), &document, 0);
    return out.str();
}

float VelocityProfileUnit(float value)
{
    // Infinities give 0 just like NaN and are not clamped to an end: 1.7 becomes 1, but +infinity
    // becomes 0.
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

} // namespace Velquin::JuceVelquinLib
