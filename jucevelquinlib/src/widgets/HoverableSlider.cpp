/*
 * Runs a knob that swaps between two image strips: mouse enter and exit choose the strip key, and
 * Draw paints the frame at the slider's current index from that strip. The factory reads the
 * attributes, loads both strips and throws when either one cannot be set, then takes the
 * component's size from the wider strip. A click has to fall inside a circle first and then, where
 * the alpha test applies, on a sufficiently opaque pixel of the normal strip's frame.
 */
#include "jucevelquinlib/src/widgets/HoverableSlider.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <cmath>
#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// Frame 1 stands for the whole strip here; a width of 0 or less makes the factory refuse the hover
// strip.
int FrameWidth(const SmartComponent& component, const char* key)
{
    return component.GetImageFromStrip(key, 1).getWidth();
}

} // namespace

HoverableSlider* HoverableSlider::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    const SSliderAttribute record = GetSliderAttribute(node, context);
    // Held by a unique_ptr until the return, so a throw further down deletes the half-built
    // slider.
    auto slider = std::make_unique<HoverableSlider>(name, record, context.mBuilder, parameters.id);
    if (!slider->SetImage(kImageKey, record.image))
        VTHROW("Can't find image strip " + record.image + " for slider " + name);
    ParametersAttributes::ApplyTo(node, name, context, parameters, *slider, true);
    MidiAssignable::Init(*slider, context.mBuilder != nullptr ? context.mBuilder->GetMidiAssignmentManager() : nullptr,
                         slider.get());
    RegisterParamTooltip(slider.get(), *slider, context.mParamTooltipManager, parameters);

    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const XmlAttribute* hover = UIBuilderUtils::GetAttribute(kHoverImageKey, node, style);
    CheckRequiredAttribute(hover, __FILE__, __LINE__, kHoverImageKey);
    const std::string hoverStrip =
        ApplyStringAliases(std::string(hover->value(), hover->value_size()), context.mStringConstants);
    // Every paint sizes the normal frame by the hover frame: without it the knob would draw nothing.
    if (!slider->SetImage(kHoverImageKey, hoverStrip) || FrameWidth(*slider, kHoverImageKey) <= 0)
        VTHROW("Can't find hover image strip " + hoverStrip + " for slider " + name);
    if (const XmlAttribute* radius = UIBuilderUtils::GetAttribute("hit-radius", node, style))
    {
        const double value = ParseLeadingDouble(std::string_view(radius->value(), radius->value_size()));
        // A zero or negative radius is ignored and the default of 1 stays, which is a circle as
        // wide as the component.
        if (value > 0.0)
            slider->SetHitRadius(static_cast<float>(value));
    }
    slider->SetSizeFromImage(FrameWidth(*slider, kImageKey) > FrameWidth(*slider, kHoverImageKey) ? kImageKey
                                                                                                  : kHoverImageKey);
    return slider.release();
}

HoverableSlider::HoverableSlider(const std::string& name, const SSliderAttribute& attributes,
                                 IParameterControllerGenerator* generator, std::int32_t paramId)
    : Slider(name, attributes, generator, paramId)
{
    // The strips switch on enter and exit; JUCE repaints on that activity.
    setRepaintsOnMouseActivity(true);
}

void HoverableSlider::mouseEnter(const juce::MouseEvent&)
{
    mCurrentImageKey = kHoverImageKey;
}

void HoverableSlider::mouseExit(const juce::MouseEvent&)
{
    mCurrentImageKey = kImageKey;
}

bool HoverableSlider::hitTest(int x, int y)
{
    const double c = getWidth();
    const double dx = x - c / 2.0;
    const double dy = y - getHeight() / 2.0;
    // Squared distances avoid a root. With a width of 64 and a hit radius of 0.25 the limit is 64
    // * 64 * 0.25 * 0.25 = 256, so points less than 16 pixels from the centre pass.
    if (dx * dx + dy * dy >= c * c * mHitRadius * 0.25)
        return false;
    // "alpha-hit-test" is on while the stored flag is off.
    if (GetAlphaHitTest() || GetStyle() >= kVerticalBar)
        return true;
    const juce::Image frame = GetImageFromStrip(kImageKey, static_cast<std::uint32_t>(GetFrameIndex()));
    if (!frame.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return true;
    // Maps the component's pixel to the frame's pixel: a frame 128 wide in a component 64 wide
    // turns x = 10 into 20.
    const int px = static_cast<int>(static_cast<double>(frame.getWidth()) / getWidth() * x);
    const int py = static_cast<int>(static_cast<double>(frame.getHeight()) / getHeight() * y);
    if (px < 0 || py < 0 || px >= frame.getWidth() || py >= frame.getHeight())
        return false;
    return frame.getPixelAt(px, py).getAlpha() > 63;
}

void HoverableSlider::Draw(juce::Graphics& g)
{
    // Both strips are read at the same index, so hovering changes the picture but not the value
    // shown.
    const auto k = static_cast<std::uint32_t>(GetFrameIndex());
    const juce::Image frame = GetImageFromStrip(mCurrentImageKey, k);
    if (!frame.isValid())
        return;
    juce::Rectangle<int> area = getLocalBounds();
    if (mCurrentImageKey != kHoverImageKey)
    {
        const juce::Image hover = GetImageFromStrip(kHoverImageKey, k);
        // The ratio of the widths scales both directions. A normal frame of 48 against a hover
        // frame of 64 gives 0.75, so a 64 by 64 component draws it 48 by 48 with a margin of 8 on
        // each side.
        const double r = hover.getWidth() > 0 ? static_cast<double>(frame.getWidth()) / hover.getWidth() : 1.0;
        const double w = getWidth();
        const double h = getHeight();
        area = juce::Rectangle<int>(static_cast<int>((1.0 - r) * w * 0.5), static_cast<int>(h * (1.0 - r) * 0.5),
                                    static_cast<int>(w * r), static_cast<int>(h * r));
    }
    const auto draw = [&](bool fill) {
        g.drawImage(frame, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0, frame.getWidth(),
                    frame.getHeight(), fill);
    };
    g.setOpacity(1.0f);
    draw(false);
    const auto& entries = GetEntries();
    if (!entries.empty() && entries.front().midi.PaintLearnOverlay(g))
        draw(true);
    // With the last argument true, drawImage takes the frame's alpha as a mask and fills it with
    // the current colour, so this pass tints the picture drawn before.
    g.setColour(GetForegroundFill());
    draw(true);
}

} // namespace Velquin::JuceVelquinLib
