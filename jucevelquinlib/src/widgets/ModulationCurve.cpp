/*
 * Builds, edits and draws a quadratic curve whose shape lives in four parameters. A press passes
 * through FindHandle and Pressed, a drag through DragTo, and both end in WriteHandle, which writes
 * the parameters and reads them back into the members that Draw uses. Draw therefore shows what
 * the parameters hold, not the raw mouse position.
 */
#include "jucevelquinlib/src/widgets/ModulationCurve.h"

#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

ModulationCurve* ModulationCurve::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    Colours colours;
    // An attribute found in neither the node nor its style leaves the colour at its transparent
    // default.
    const auto colour = [&](const char* attribute, juce::Colour& out) {
        if (const XmlAttribute* found = UIBuilderUtils::GetAttribute(attribute, node, style))
            out = AColour::GetColourFromAttribute(found, context);
    };
    colour("line-color", colours.line);
    colour("background-color", colours.background);
    colour("arrow-color", colours.arrow);
    const ModelSpaceNode read = ReadModelSpaceNode(node, name, context, kParamCount, "modulation-curve", false);
    return new ModulationCurve(name, context.mBuilder, read.ids, colours);
}

ModulationCurve::ModulationCurve(const std::string& name, IParameterControllerGenerator* generator,
                                 const std::vector<std::int32_t>& ids, const Colours& colours)
    : ModelSpaceEditor(name, generator, ids, kParamCount, kSpace), mColours(colours)
{
    // The base constructor cannot reach this class's ReadAll through a virtual call, so the first
    // read happens here.
    ReadAll();
    repaint();
}

ModulationCurve::~ModulationCurve() = default;

void ModulationCurve::ReadAll()
{
    // The positions 0 to 3 must stay in step with those that WriteHandle passes to Write.
    mStartLevel = Value(0);
    mControlX = Value(1);
    mControlY = Value(2);
    mEndLevel = Value(3);
}

int ModulationCurve::FindHandle(juce::Point<float> model)
{
    const int handle = Nearest({{0.0f, mStartLevel}, {mControlX, mControlY}, {1.0f, mEndLevel}}, model, 0.02f);
    // The end handles keep their x at 0 or 1. The remembered y is the mouse's, not the handle's
    // old level, because the press moves the handle there.
    mPressValueX = handle == 1 ? 0.0f : handle == 2 ? model.x : 1.0f;
    mPressValueY = model.y;
    return handle;
}

void ModulationCurve::Pressed(juce::Point<float> model)
{
    // The handle jumps to the mouse.
    WriteHandle(model.x, model.y);
}

void ModulationCurve::DragTo(juce::Point<float> model)
{
    // Press value plus mouse travel: with 0.3 remembered, mPress.y 0.3 and the mouse now at 0.45,
    // y becomes 0.45.
    WriteHandle(mPressValueX + model.x - mPress.x, mPressValueY + model.y - mPress.y);
}

void ModulationCurve::WriteHandle(float x, float y)
{
    // The model space reaches beyond 0..1, so a mouse at y -0.05 writes 0.
    const float newX = std::clamp(x, 0.0f, 1.0f);
    const float newY = std::clamp(y, 0.0f, 1.0f);
    switch (mEdited)
    {
    case 1: Write(0, newY); break;
    case 2:
        Write(1, newX);
        Write(2, newY);
        break;
    case 3: Write(3, newY); break;
    default: return;
    }
    ReadAll();
}

void ModulationCurve::Draw(juce::Graphics& g)
{
    const int h = getHeight();
    const float height = static_cast<float>(h);
    const auto pixel = [this](float x, float y) { return ToPixel(x, y).toFloat(); };
    g.fillAll(mColours.background);

    g.setColour(mColours.arrow);
    const float thickness = 0.01f * height;
    g.drawArrow(juce::Line<float>(pixel(0.0f, 0.0f), pixel(0.0f, 1.0f)), thickness, 0.04f * height, 0.08f * height);
    g.drawArrow(juce::Line<float>(pixel(0.0f, 0.5f), pixel(1.0f, 0.5f)), thickness, 0.04f * height, 0.08f * height);

    g.setColour(mColours.line);
    const juce::Point<float> start = pixel(0.0f, mStartLevel);
    const juce::Point<float> end = pixel(1.0f, mEndLevel);
    const juce::Point<float> control = pixel(mControlX, mControlY);
    const float d = 0.04f * height;
    // Half the diameter is taken off to centre each dot: at height 200 it is 8 pixels wide and
    // starts 4 before its point.
    for (const juce::Point<float>& handle : {start, end, control})
        g.fillEllipse(handle.x - 0.02f * height, handle.y - 0.02f * height, d, d);

    juce::Path curve;
    curve.startNewSubPath(start);
    // The curve is pulled towards the control point without generally touching it: levels 0 and 0
    // with the control at x 0.5, y 1 peak at 0.5.
    curve.quadraticTo(control, end);
    g.strokePath(curve, juce::PathStrokeType(thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace Velquin::JuceVelquinLib
