#pragma once
// A line or an arrow between two points given relative to the parent, declared as a "line" element among
// a component's extra drawables. The thickness stays in pixels; the points and the arrowhead scale.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/IDrawable.h"

#include <juce_graphics/juce_graphics.h>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class DrawableLine : public IDrawable
{
public:
    explicit DrawableLine(const std::string& title) : IDrawable(title) {}

    // Throws CException for a missing point, a missing parent size or a bad expression or colour.
    static void GetDrawableLineAttribute(const XmlNode* node, DrawableLine& line,
                                         const DeclarativeUI::XmlBuildContext& context);
    // Points in pixels; throws CException "Parent Bounds should be defined before parsing the line".
    void SetRelPoints(std::int32_t x1, std::int32_t x2, std::int32_t y1, std::int32_t y2);
    void Draw(juce::Graphics& g) override;

private:
    float mX1 = 0.0f;
    float mX2 = 0.0f;
    float mY1 = 0.0f;
    float mY2 = 0.0f;
    float mThickness = 1.0f;
    juce::Colour mColour{0x00FFFFFFu};
    bool mArrow = false;
    bool mStraight = false;
    float mArrowWidth = 0.0f;  // fraction of the parent width
    float mArrowLength = 0.0f; // fraction of the parent height
};

} // namespace Velquin::JuceVelquinLib
