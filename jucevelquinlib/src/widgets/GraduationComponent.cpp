/*
 * Turns a value mapping into a scale of tick marks with optional labels, laid out along a vertical
 * or a horizontal axis. Create gathers the settings from the element and its predefined style and
 * hands them to the constructor. ComputeTicks combines mapping, step and current size into pairs
 * of pixel position and label value, and Draw paints those pairs without any layout of its own.
 * The positions are absolute pixels, so they are rebuilt when the bounds are updated. The size
 * recorded at the end of UpdateAfterChildrenLoading is the reference from which padding and font
 * are later scaled.
 */
#include "jucevelquinlib/src/widgets/GraduationComponent.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterControllerGenerator.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// The index of a name is stored as the style, so the order has to match the Style enum:
// "left-to-right" is found at 2, which is kLeftToRight.
constexpr const char* kStyleNames[] = {"bottom-to-top", "top-to-bottom", "left-to-right", "right-to-left"};

// "draw-text" and "internal": an integer text, above 0 meaning true.
bool IntegerFlag(const XmlAttribute* attribute, bool defaultValue)
{
    // The default covers a missing attribute only. A text that doesn't begin with a number gives
    // false even where the default is true, and "0.5" gives true.
    if (attribute == nullptr)
        return defaultValue;
    const NumberPrefix<double> number = ParseNumberPrefix<double>(attribute->value());
    return number.length > 0 && number.value > 0.0;
}

} // namespace

GraduationComponent* GraduationComponent::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const std::string prefix = "Graduation component " + name + ": ";
    Settings settings;
    settings.padding = static_cast<std::int32_t>(UIBuilderUtils::GetOptionalDoubleAttribute("padding", node, style, 0.0, context));

    const XmlAttribute* param = UIBuilderUtils::GetAttribute("param", node, style);
    if (param != nullptr && context.mBuilder != nullptr)
    {
        const ParametersAttributes parameter(node, name, param, context);
        if (parameter.id != -1)
        {
            // The controller lives just long enough to have its mapping copied. Without a
            // parameter id or a controller, the default mapping of Settings stays in place.
            const std::unique_ptr<IParameterController> controller(
                static_cast<IParameterControllerGenerator*>(context.mBuilder)
                    ->CreateParameterController(parameter.id, nullptr, nullptr));
            if (controller != nullptr)
                settings.mapping = controller->GetMapping();
        }
    }
    const bool mappingGiven = UIBuilderUtils::GetAttribute("mapping-type", node, style) != nullptr ||
                              UIBuilderUtils::GetAttribute("mapping-min", node, style) != nullptr ||
                              UIBuilderUtils::GetAttribute("mapping-max", node, style) != nullptr;
    if (mappingGiven)
    {
        // The test is on the attribute being present, so the mix is refused even if "param" led to
        // no controller.
        if (param != nullptr)
            VTHROW("Graduation component " + name +
                   ": can't define mapping-type, mapping-min or mapping-max if param is defined.");
        const std::string type = UIBuilderUtils::GetStringAttribute("mapping-type", node, style, "linear",
                                                                    context.mStringConstants);
        const float low = static_cast<float>(UIBuilderUtils::GetOptionalDoubleAttribute("mapping-min", node, style, 0.0, context));
        const float high = static_cast<float>(UIBuilderUtils::GetOptionalDoubleAttribute("mapping-max", node, style, 1.0, context));
        settings.mapping = MappingTools::Mapping(low, high, MappingTools::PotardMappingUtils::GetMappingFromString(type));
    }
    // Applies to both sources of the mapping, so a scale tied to a parameter can still round its
    // labels differently. The fine-tune precision is set to the same number.
    if (UIBuilderUtils::GetAttribute("mapping-precision", node, style) != nullptr)
    {
        settings.mapping.mPrecision = static_cast<std::int32_t>(
            UIBuilderUtils::GetOptionalDoubleAttribute("mapping-precision", node, style, -1.0, context));
        settings.mapping.mPrecisionFineTune = settings.mapping.mPrecision;
    }
    // The check below works on the float, so a number too small for a float, such as 1e-60, has
    // become 0 by then and is refused too.
    settings.step = static_cast<float>(UIBuilderUtils::GetOptionalDoubleAttribute("graduation-step", node, style, 0.1, context));
    // A step of 0 would never leave the tick loop.
    if (settings.step == 0.0f || !std::isfinite(settings.step))
        VTHROW(prefix + "graduation-step can't be 0.");
    settings.minDistance = static_cast<std::int32_t>(
        UIBuilderUtils::GetOptionalDoubleAttribute("min-distance", node, style, 15.0, context));
    settings.factor = static_cast<float>(UIBuilderUtils::GetOptionalDoubleAttribute("factor", node, style, 1.0, context));
    if (UIBuilderUtils::GetAttribute("style", node, style) != nullptr)
    {
        const std::string text = UIBuilderUtils::GetStringAttribute("style", node, style, "", context.mStringConstants);
        // The comparison is exact, including case. Without the attribute the search is skipped and
        // bottom-to-top remains.
        const auto found = std::find_if(std::begin(kStyleNames), std::end(kStyleNames),
                                        [&text](const char* styleName) { return text == styleName; });
        if (found == std::end(kStyleNames))
            VTHROW(prefix + "unknown style '" + text + "'.");
        settings.style = static_cast<std::int32_t>(found - std::begin(kStyleNames));
    }
    settings.drawText = IntegerFlag(UIBuilderUtils::GetAttribute("draw-text", node, style), true);
    return new GraduationComponent(name, settings);
}

GraduationComponent::GraduationComponent(const std::string& name, const Settings& settings)
    : SmartComponent(name), mPadding(settings.padding), mMapping(settings.mapping), mStep(settings.step),
      mStyle(settings.style), mFactor(settings.factor), mMinDistance(settings.minDistance),
      mDrawText(settings.drawText)
{
    // Neither the scale nor its children take clicks, so the mouse reaches whatever lies beneath.
    setInterceptsMouseClicks(false, false);
}

GraduationComponent::~GraduationComponent() = default;

void GraduationComponent::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // On the first load the reference size is still 0 here, which makes ComputeTicks use a scale
    // of 1 and take the padding as written. The reference is recorded afterwards, and later sizes
    // are measured against it.
    ComputeTicks();
    mReferenceHeight = getHeight();
    mReferenceWidth = getWidth();
}

void GraduationComponent::UpdateChildrenBounds()
{
    ComputeTicks();
}

void GraduationComponent::ComputeTicks()
{
    mTicks.clear();
    const float length = static_cast<float>(IsVertical() ? getHeight() : getWidth());
    const float reference = static_cast<float>(IsVertical() ? mReferenceHeight : mReferenceWidth);
    float d = 1.0f;
    // The division runs only with a recorded reference, and a length of 0 leaves the scale at 1.
    // Example: loaded at height 100 with padding 10 and now 200 high, d is 2 and the padding 20.
    if (mReferenceHeight != 0 && mReferenceWidth != 0 && length / reference != 0.0f)
        d = length / reference;
    const float padding = static_cast<float>(mPadding) * d;
    const float f = length - 2.0f * padding;
    // Pixel of the normalized value 0. With length 200 and padding 20, f is 160: an increasing
    // scale runs from 20 to 180, the others from 180 down to 20, because y grows downwards and x
    // to the right.
    const float g = Increasing() ? padding : padding + f;
    const auto position = [&](float value) {
        const float n = mMapping.ValueToNormalized(value);
        return Increasing() ? g + f * n : g - f * n;
    };
    const float start = mMapping.NormalizedToValue(0.0f);
    const float end = mMapping.NormalizedToValue(1.0f);
    // The step takes the direction of the mapping, so a mapping that falls from 10 to 0 is walked
    // downwards.
    const float step = end < start ? -mStep : mStep;
    const float low = std::min(start, end);
    const float high = std::max(start, end);
    // Unlike the padding, this distance isn't scaled, so a scale that grows can show more ticks.
    const float minDistance = static_cast<float>(mMinDistance);

    // The start value gets its tick whether or not it is a multiple of the step. The factor
    // changes the label value, not the position.
    mTicks.emplace_back(g, start * mFactor);
    // Rounds the start towards zero to a multiple of the step, then moves on by one step if that
    // isn't inside the scale. With step 0.1, a start of 0.25 gives 0.2, which lies before the
    // start, and so 0.3; a start of -0.25 gives -0.2, which is kept.
    float t = std::trunc(start / step) * step;
    if (!(mMapping.ValueToNormalized(t) > 0.0f))
        t += step;
    // More steps than a few per pixel only land on ticks already drawn; a step too small to change t
    // would never end.
    const std::int64_t maxSteps = (static_cast<std::int64_t>(std::max(0.0f, length)) + 1) * kStepsPerPixel;
    // Both ends are excluded because they get ticks of their own. A scale of 100 pixels allows 101
    // * 8 = 808 steps.
    for (std::int64_t steps = 0; low < t && t < high && steps < maxSteps; ++steps)
    {
        const float p = position(t);
        // The distance is measured from the last tick kept, not from the last step. With steps 10
        // pixels apart and a minimum of 15, the ticks at 0, 20 and 40 stay.
        if (mTicks.empty() || std::abs(mTicks.back().first - p) > minDistance)
            mTicks.emplace_back(p, t * mFactor);
        t += step;
    }
    const float last = position(t);
    // The closing tick wins over a crowded neighbour: with 40 kept and the end at 50, the one at
    // 40 goes. The size check protects the start tick.
    if (mTicks.size() > 1 && std::abs(mTicks.back().first - last) < minDistance)
        mTicks.pop_back();
    mTicks.emplace_back(last, end * mFactor);
}

void GraduationComponent::Draw(juce::Graphics& g)
{
    SmartComponent::Draw(g);
    g.setColour(GetTextColour());
    const juce::Font font = GetEffectiveFont();
    const int w = getWidth();
    const int h = getHeight();
    const juce::Justification justification(mJustification);
    if (!IsVertical())
    {
        const float scale = mReferenceWidth > 0 ? static_cast<float>(w) / static_cast<float>(mReferenceWidth) : 1.0f;
        g.setFont(font.withHeight(font.getHeight() * scale));
        for (const auto& [p, value] : mTicks)
        {
            g.fillRect(p, 0.0f, 1.0f, 2.0f);
            if (!mDrawText)
                continue;
            const juce::String label(FormatFloat(value, mMapping.mPrecision));
            const int labelWidth = static_cast<int>(std::ceil(font.getStringWidthFloat(label)));
            g.drawText(label, static_cast<int>(p - static_cast<float>(labelWidth) / 2.0f), 0, labelWidth, h,
                       justification);
        }
        return;
    }
    const float a = mReferenceHeight > 0 ? static_cast<float>(h) / static_cast<float>(mReferenceHeight) : 1.0f;
    const float fontHeight = font.getHeight() * a;
    g.setFont(font.withHeight(fontHeight));
    // Length of a vertical scale's marks. At scale 1 it is 8 pixels, and the text keeps clear of
    // them by 1.5 times that: in a width of 60 the box is 48 wide.
    const int k = static_cast<int>(8.0f * a);
    // The text justification also chooses the side of the marks: left puts them at the left edge
    // with the text after them, right mirrors this, and anything else draws marks at both edges
    // with the text across the full width.
    const bool left = (mJustification & juce::Justification::left) != 0;
    const bool right = (mJustification & juce::Justification::right) != 0;
    const int boxWidth = static_cast<int>(static_cast<float>(w) - 1.5f * static_cast<float>(k));
    for (const auto& [p, value] : mTicks)
    {
        int boxX = 0;
        int width = w;
        if (left)
        {
            g.fillRect(0.0f, p, static_cast<float>(k), 1.0f);
            boxX = static_cast<int>(1.5f * static_cast<float>(k));
            width = boxWidth;
        }
        else if (right)
        {
            g.fillRect(static_cast<float>(w - k), p, static_cast<float>(k), 1.0f);
            width = boxWidth;
        }
        else
        {
            g.fillRect(0.0f, p, static_cast<float>(k), 1.0f);
            g.fillRect(static_cast<float>(w - k), p, static_cast<float>(k), 1.0f);
        }
        if (!mDrawText)
            continue;
        const int boxHeight = static_cast<int>(fontHeight);
        // Centres the text box on the tick.
        const int top = static_cast<int>(std::lround(p - static_cast<float>(boxHeight) * 0.5f));
        g.drawText(juce::String(FormatFloat(value, mMapping.mPrecision)), boxX, top, width, boxHeight, justification);
    }
}

} // namespace Velquin::JuceVelquinLib
