/*
 * Parses a line's end points, colour, thickness and arrowhead from XML and paints it at the
 * parent's current size. Points and arrowhead are divided by the parent size when parsed and
 * multiplied by it again when drawn, so the parent size has to be set before parsing. Drawing then
 * picks one of three forms: a pixel-aligned filled rectangle, an arrow or a plain line.
 */
#include "jucevelquinlib/src/DrawableLine.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <cmath>
#include <cstdlib>

namespace Velquin::JuceVelquinLib {

namespace Utils = DeclarativeUI::UIBuilderUtils;

// Takes both x values first, then both y values. With a parent 200 wide, an x of 50 is stored as
// 0.25 and lands at 100 once the parent is 400 wide.
void DrawableLine::SetRelPoints(std::int32_t x1, std::int32_t x2, std::int32_t y1, std::int32_t y2)
{
    // Either side being zero would make the divisions below infinite.
    if (mParentWidth == 0 || mParentHeight == 0)
        VTHROW("Parent Bounds should be defined before parsing the line");
    const float inverseWidth = 1.0f / static_cast<float>(mParentWidth);
    const float inverseHeight = 1.0f / static_cast<float>(mParentHeight);
    mX1 = static_cast<float>(x1) * inverseWidth;
    mX2 = static_cast<float>(x2) * inverseWidth;
    mY1 = static_cast<float>(y1) * inverseHeight;
    mY2 = static_cast<float>(y2) * inverseHeight;
}

void DrawableLine::GetDrawableLineAttribute(const XmlNode* node, DrawableLine& line,
                                            const DeclarativeUI::XmlBuildContext& context)
{
    line.CheckParentBounds();
    const XmlNode* style = Utils::GetStyleNode(node->first_attribute(DeclarativeUI::kPredefinedStyleAttribute),
                                               context.mPredefinedStyles, context.mStringConstants);
    std::int32_t points[4] = {};
    // The order must match the parameters of SetRelPoints, since the values are handed over by
    // index.
    const char* const names[4] = {"x1", "x2", "y1", "y2"};
    for (int index = 0; index < 4; ++index)
    {
        const DeclarativeUI::NumberResult value = Utils::GetNumberAttribute(names[index], node, style, context);
        // Throws at the first missing name, before any point of the line has been changed.
        if (!value.found)
            VTHROW(std::string("Attribute (") + names[index] + ") required not defined");
        points[index] = Utils::CheckedInt32(value.value, names[index]);
    }
    line.SetRelPoints(points[0], points[1], points[2], points[3]);
    if (const XmlAttribute* colour = Utils::GetAttribute("line-color", node, style))
        line.mColour = AColour::GetColourFromAttribute(colour, context);
    if (const XmlAttribute* thickness = Utils::GetAttribute("line-thickness", node, style))
      line.mThickness =
          static_cast<float>(ParseLeadingDouble(AttributeText(thickness)));
    const XmlAttribute* arrowWidth = Utils::GetAttribute("arrow-width", node, style);
    const XmlAttribute* arrowLength = Utils::GetAttribute("arrow-length", node, style);
    // An arrowhead needs both attributes; one alone is ignored and a plain line is drawn.
    // SetRelPoints has already thrown for a zero parent size, so neither division is by zero. A
    // width of 12 in a parent 200 wide becomes 0.06; text that does not start with a number counts
    // as 0.
    if (arrowWidth != nullptr && arrowLength != nullptr)
    {
        line.mArrow = true;
        line.mArrowWidth =
            static_cast<float>(std::atoi(AttributeText(arrowWidth).c_str())) /
            static_cast<float>(line.mParentWidth);
        line.mArrowLength =
            static_cast<float>(std::atoi(AttributeText(arrowLength).c_str())) /
            static_cast<float>(line.mParentHeight);
    }
    const XmlAttribute* straight = Utils::GetAttribute("straight-line", node, style);
    // A missing attribute resets the flag to false, unlike colour and thickness, which keep their
    // earlier values.
    line.mStraight = straight != nullptr && GetBoolAttributeWithConstants(straight, line.mTitle, context.mNumberConstants);
}

void DrawableLine::Draw(juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state(g);
    g.setColour(mColour);
    const float width = static_cast<float>(mParentWidth);
    const float height = static_cast<float>(mParentHeight);
    const float x1 = width * mX1;
    const float x2 = width * mX2;
    const float y1 = height * mY1;
    const float y2 = height * mY2;

    // Exact comparison works because equal pixel coordinates go through the same arithmetic and
    // give equal floats. A sloping line falls through to the normal drawing even when marked
    // straight.
    if (mStraight && (x1 == x2 || y1 == y2))
    {
        // Axis-aligned lines fill whole pixels; drawn backwards they fill nothing.
        const float half = std::floor(mThickness / 2.0f);
        // A thickness of 3 gives a half of 1, so a vertical line at x = 50 fills columns 49 to 51.
        // A thickness below 0.5 rounds to 0 and draws nothing.
        const int across = static_cast<int>(std::lround(mThickness));
        const juce::Rectangle<int> area =
            x1 == x2 ? juce::Rectangle<int>(static_cast<int>(x1 - half), static_cast<int>(y1), across,
                                            static_cast<int>(y2 - y1))
                     : juce::Rectangle<int>(static_cast<int>(x1), static_cast<int>(y1 - half),
                                            static_cast<int>(x2 - x1), across);
        if (area.getWidth() > 0 && area.getHeight() > 0)
            g.fillRect(area);
        // Leaving here means that an axis-aligned straight line gets no arrowhead, even if one was
        // declared.
        return;
    }
    if (mArrow)
        g.drawArrow({x1, y1, x2, y2}, mThickness, width * mArrowWidth, height * mArrowLength);
    else
        g.drawLine(x1, y1, x2, y2, mThickness);
}

} // namespace Velquin::JuceVelquinLib
