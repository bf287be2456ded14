/*
 * Turns effect parameters into pictures. Each screen copies its values from the parameter
 * controllers, and painting uses only those copies. The constructors take the first reading
 * themselves; after that UpdateViewFromModel refreshes the copies and asks for a repaint. The
 * distortion value goes through a drive table at paint time, and the room's geometry is worked out
 * afresh from the component's size and the stored values.
 */
#include "jucevelquinlib/src/widgets/EffectScreens.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// One drive per tenth of the parameter from 0 to 1. The entries rise throughout, so the curve
// steepens with the value; DriveOf depends on there being 11.
constexpr std::array<float, 11> kDrives = {1.0f, 1.2f, 1.5f, 1.8f, 2.1f, 2.6f, 3.0f, 3.7f, 4.5f, 5.45f, 6.0f};
constexpr juce::uint32 kDefaultRoomColour = 0xFF808080u;

} // namespace

// ---- Distortion ----

float DistortionScreen::DriveOf(float value)
{
    if (value < 0.0f)
        return kDrives.front();
    if (value >= 1.0f)
        return kDrives.back();
    // 0.65 gives k = 6 and f = 0.5, hence 0.5 * 3.0 + 0.5 * 3.7 = 3.35. The exits above keep k + 1
    // inside the table.
    const auto k = static_cast<std::size_t>(10.0f * value);
    const float f = 10.0f * value - static_cast<float>(k);
    return (1.0f - f) * kDrives[k] + f * kDrives[k + 1];
}

DistortionScreen::DistortionScreen(const std::string& name, IParameterControllerGenerator* generator,
                                   std::int32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this), mParamId(paramId)
{
    mDrive = GetParameterController(mParamId)->GetValue();
    repaint();
}

void DistortionScreen::UpdateViewFromModel(std::int32_t)
{
    mDrive = GetParameterController(mParamId)->GetValue();
    repaint();
}

void DistortionScreen::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // Without a render context there is no scale to apply, and the thickness keeps its last value.
    if (GetRenderContext() != nullptr)
        mLineThickness = kLineThickness * GetScale();
}

void DistortionScreen::Draw(juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    const float t = mLineThickness;
    g.setColour(mBackgroundColour);
    // The gap left between the quadrants forms the axes: a width of 203 with t = 3 gives quadrants
    // of 100, the right one starting at 103.
    const float qw = (w - t) / 2.0f;
    const float qh = (h - t) / 2.0f;
    g.fillRect(0.0f, 0.0f, qw, qh);
    g.fillRect(w / 2.0f + t / 2.0f, 0.0f, qw, qh);
    g.fillRect(w / 2.0f + t / 2.0f, h / 2.0f + t / 2.0f, qw, qh);
    g.fillRect(0.0f, h / 2.0f + t / 2.0f, qw, qh);
    if (width <= 0)
        return;
    const float d = DriveOf(mDrive);
    const float span = (h - std::trunc(t)) * 0.5f;
    juce::Path curve;
    for (int i = 0; i < width; ++i)
    {
        // Screen y grows downwards, so the curve starts near the bottom left and climbs to the
        // right. With h = 103, t = 3 and a drive of 1, x = 0 gives (0.762 + 1) * 50 + 3, about 91.
        const float y = (std::tanh((1.0f - 2.0f * static_cast<float>(i) / w) * d) + 1.0f) * span + t;
        if (i == 0)
            curve.startNewSubPath(0.0f, y);
        else
            curve.lineTo(static_cast<float>(i), y);
    }
    g.setColour(GetForegroundFill());
    g.strokePath(curve, juce::PathStrokeType(t));
}

// ---- Reverb ----

ReverbScreen* ReverbScreen::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    // The room needs its size and its amount.
    if (parameters.ids.size() < 2)
        VTHROW("reverb-screen " + name + " needs two parameters (size, amount)");
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const XmlAttribute* colourAttribute = UIBuilderUtils::GetAttribute("color", node, style);
    const juce::Colour colour = colourAttribute != nullptr ? AColour::GetColourFromAttribute(colourAttribute, context)
                                                           : juce::Colour(kDefaultRoomColour);
    // The screen gets the first two ids only. The unique_ptr frees it if registering the tooltip
    // throws.
    auto screen = std::make_unique<ReverbScreen>(name, colour, context.mBuilder,
                                                 std::vector<std::int32_t>{parameters.ids[0], parameters.ids[1]});
    RegisterParamTooltip(screen.get(), *screen, context.mParamTooltipManager, parameters);
    return screen.release();
}

ReverbScreen::ReverbScreen(const std::string& name, juce::Colour colour, IParameterControllerGenerator* generator,
                           const std::vector<std::int32_t>& ids)
    : SmartComponent(name), IViewControlled(generator, ids, this), mParamIds(ids), mColour(colour)
{
    SetClickOnMouseDown(true);
    UpdateViewFromModel(-1);
}

void ReverbScreen::UpdateViewFromModel(std::int32_t)
{
    // Both values are read whichever parameter changed, so the constructor can pass -1.
    mSize = GetParameterController(mParamIds[0])->GetValue();
    mAmount = GetParameterController(mParamIds[1])->GetValue();
    repaint();
}

juce::uint8 ReverbScreen::FillAlpha(float amount)
{
    // An amount of 1 gives 0.5 * 255.996, cut to 127, so the fill stays half transparent there. A
    // factor of 256 would let a clamped 1 wrap to 0.
    return static_cast<juce::uint8>(std::clamp(amount * 0.5f, 0.0f, 1.0f) * 255.996f);
}

juce::Path ReverbScreen::BuildRoom() const
{
    const int w = getWidth();
    const int h = getHeight();
    // Sizes 0 to 1 become half to full extent, centred by e and v. A 200 x 100 screen at size 1
    // has its front face at (0, 10), 180 x 90, and its back face at (38, 0), 162 x 81, ending at
    // the right edge.
    const double s = (static_cast<double>(mSize) + 1.0) * 0.5;
    const int outerH = static_cast<int>(h * s);
    const int outerW = static_cast<int>(w * s);
    const int dy = static_cast<int>(outerH * 0.1);
    const int dx = static_cast<int>(outerW * 0.1);
    const int e = (h - outerH) / 2;
    const int v = (w - outerW) / 2;
    const juce::Rectangle<float> front(static_cast<float>(v), static_cast<float>(dy + e),
                                       static_cast<float>(outerW - dx), static_cast<float>(outerH - dy));
    const auto o = static_cast<int>(static_cast<float>(outerW - dx) * (1.0f - 0.9f) + static_cast<float>(dx + v));
    const juce::Rectangle<float> back(static_cast<float>(o), static_cast<float>(e),
                                      std::trunc(static_cast<float>(outerW - dx) * 0.9f),
                                      std::trunc(static_cast<float>(outerH - dy) * 0.9f));
    juce::Path room;
    room.addRectangle(front);
    room.addRectangle(back);
    const auto edge = [&room](juce::Point<float> a, juce::Point<float> b) {
        room.addLineSegment({a, b}, 0.5f);
    };
    edge(front.getTopLeft(), back.getTopLeft());
    edge(front.getTopRight(), back.getTopRight());
    edge(front.getBottomLeft(), back.getBottomLeft());
    edge(front.getBottomRight(), back.getBottomRight());
    return room;
}

void ReverbScreen::Draw(juce::Graphics& g)
{
    SmartComponent::Draw(g);
    const juce::Path room = BuildRoom();
    g.setColour(mColour.withAlpha(FillAlpha(mAmount)));
    // Filling one path covers overlapping faces once, so they do not add up to a darker area.
    g.fillPath(room);
    g.setColour(mColour);
    g.strokePath(room, juce::PathStrokeType(1.0f));
}

} // namespace Velquin::JuceVelquinLib
