/*
 * Builds cable inputs and outputs from their XML elements and keeps the connection state of the
 * stackable ones. Each Create holds the new object in a smart pointer while a shared reader fills
 * it, so an exception frees it, and then releases it to the caller. A stackable input tracks one
 * free flag, a stackable output a running count, and both draw themselves through DrawRing.
 */
#include "jucevelquinlib/src/widgets/CableEndpoints.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string_view>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

// Reads an integer the lenient way: blanks, one sign, digits, the rest ignored, so " -12px" gives
// -12. The fallback is for an absent attribute only; text without digits gives 0.
std::int32_t AtoiAttribute(const XmlAttribute* attribute, std::int32_t fallback)
{
    if (attribute == nullptr)
        return fallback;
    const std::string_view text(attribute->value(), attribute->value_size());
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    std::int64_t value = 0;
    // Capping at 2^32 on each digit keeps the 64-bit value from overflowing however long the text
    // is, yet stays beyond the int32 range, so the clamp below saturates: 99999999999 gives
    // 2147483647.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min<std::int64_t>(value * 10 + (text[at] - '0'), std::int64_t{1} << 32);
    value = negative ? -value : value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::int32_t RequiredAtoiAttribute(const XmlNode* node, const char* name)
{
    // No style is passed, so the attribute must stand on the element itself.
    const XmlAttribute* attribute = UIBuilderUtils::GetAttribute(name, node, nullptr);
    CheckRequiredAttribute(attribute, __FILE__, __LINE__, name);
    return AtoiAttribute(attribute, 0);
}

std::string DecimalText(std::int64_t value)
{
    // Passing through a double keeps integers exact up to 2^53 in magnitude.
    return FormatNumber(static_cast<double>(value), NumberFormat::kFixed, 0);
}

XmlNode* StyleNodeOf(const XmlNode* node, const XmlBuildContext& context)
{
    return UIBuilderUtils::GetStyleNode(UIBuilderUtils::GetAttribute("predefined-style", node, nullptr),
                                        context.mPredefinedStyles, context.mStringConstants);
}

void CableEndpoint::SetHighlighted(bool highlighted)
{
    mBorderOn = highlighted;
    // The flag only takes effect at the next paint, so one is requested here.
    repaint();
}

// ---- Inputs ----

CableInput* CableInput::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    auto input = std::make_unique<CableInput>(name);
    input->ReadInputAttributes(node, context, 0);
    return input.release();
}

std::vector<std::int32_t> CableInput::ReadInputAttributes(XmlNode* node, XmlBuildContext& context,
                                                          std::size_t neededIds)
{
    const XmlNode* style = StyleNodeOf(node, context);
    std::vector<std::int32_t> ids;
    // The parameter is looked for on the element alone, while the two indices below may also come
    // from its style.
    if (UIBuilderUtils::GetAttribute(kParamAttribute, node, nullptr) != nullptr ||
        node->first_node("multiple_params") != nullptr || node->first_node("params") != nullptr)
    {
        const ParametersAttributes parameters(node, getName().toStdString(), context);
        ids = parameters.ids;
        // A lone parameter may be given as the single id with an empty list; it is moved into the
        // list so that callers have one place to look. -1 stands for no id.
        if (ids.empty() && parameters.id != -1)
            ids.push_back(parameters.id);
    }
    // A stacked input needs its second parameter; reading past a one-id list would take any value.
    if (ids.size() < neededIds)
        VTHROW("Cable input " + getName().toStdString() + ": \"param\" must name two parameters");
    // The first id is the one the connection uses; without any, mConnectionParamId keeps its
    // value.
    if (!ids.empty())
        mConnectionParamId = static_cast<std::uint32_t>(ids[0]);
    mNoneIndex = AtoiAttribute(UIBuilderUtils::GetAttribute("none-index", node, style), -1);
    mBypassIndex = AtoiAttribute(UIBuilderUtils::GetAttribute("bypass-index", node, style), -1);
    return ids;
}

StackableCableInput* StackableCableInput::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    auto input = std::make_unique<StackableCableInput>(name);
    // Asking for 2 ids makes the reader throw on a shorter list, which is what makes index 1 valid
    // here.
    input->mSecondParamId = static_cast<std::uint32_t>(input->ReadInputAttributes(node, context, 2)[1]);
    return input.release();
}

std::int32_t StackableCableInput::AddConnection()
{
    // The input has a single slot, so the index returned is 0 each time and a flag is enough to
    // track it.
    mFree = false;
    return 0;
}

void StackableCableInput::RemoveConnection()
{
    mFree = true;
}

void StackableCableInput::Draw(juce::Graphics& g)
{
    DrawRing(g, *this, 0.0f, mShown, mHighlighted);
}

// ---- Outputs ----

CableOutput::CableOutput(const std::string& name, const std::string& outTarget)
    : CableEndpoint(name), mOutTarget(outTarget)
{
}

CableOutput* CableOutput::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    // The target starts empty because ReadOutputAttributes fills it from the element.
    auto output = std::make_unique<CableOutput>(name, std::string());
    output->ReadOutputAttributes(node, context);
    return output.release();
}

void CableOutput::ReadOutputAttributes(XmlNode* node, XmlBuildContext& context)
{
    const XmlAttribute* target = UIBuilderUtils::GetAttribute("out-target", node, nullptr);
    CheckRequiredAttribute(target, __FILE__, __LINE__, "out-target");
    // String constants are applied to the target, so the XML may name it through an alias.
    mOutTarget = ApplyStringAliases(std::string(target->value(), target->value_size()), context.mStringConstants);
    const XmlNode* style = StyleNodeOf(node, context);
    if (const XmlAttribute* colour = UIBuilderUtils::GetAttribute("cable-color", node, style))
        mCableColour = AColour::GetColourFromAttribute(colour, context);
}

StackableCableOutput* StackableCableOutput::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    auto output = std::make_unique<StackableCableOutput>(name, std::string());
    output->ReadOutputAttributes(node, context);
    // Read as a double, with 1 when neither the element nor its style gives it, then converted
    // through the checked int32 helper.
    output->mStackMax = UIBuilderUtils::CheckedInt32(
        UIBuilderUtils::GetOptionalDoubleAttribute("stack-max", node, StyleNodeOf(node, context), 1.0, context),
        "stack-max");
    return output.release();
}

std::int32_t StackableCableOutput::AddConnection()
{
    // Returns the count from before the addition, as a zero-based position: the first cable gets
    // 0, the second 1.
    return mConnectionCount++;
}

void StackableCableOutput::RemoveConnection()
{
    // Each call must pair with an earlier AddConnection, or the count no longer matches the
    // cables.
    --mConnectionCount;
}

void StackableCableOutput::Draw(juce::Graphics& g)
{
    DrawRing(g, *this, 0.36f, mShown, mHighlighted);
}

void IStackableCableIO::DrawRing(juce::Graphics& g, const juce::Component& component, float hue, bool shown,
                                 bool highlighted)
{
    if (!shown)
        return;
    // Sized from the shorter side so the ring fits any shape: 60 by 40 gives a radius of 13.3 and
    // a stroke of 3.2, or 4.8 when highlighted.
    const int s = std::min(component.getWidth(), component.getHeight());
    const float r = static_cast<float>(s) / 3.0f;
    float thickness = static_cast<float>(s) * 0.08f;
    // The hue tells the kinds apart, red (0) for inputs and green (0.36) for outputs; alpha 153 of
    // 255 is 60 percent.
    juce::Colour colour = juce::Colour(hue, 1.0f, 1.0f, static_cast<juce::uint8>(153));
    if (highlighted)
    {
        // Blending with opaque white raises the alpha as well as the brightness, from 153 to about
        // 194.
        colour = colour.interpolatedWith(juce::Colours::white, 0.4f);
        thickness *= 1.5f;
    }
    g.setColour(colour);
    g.drawEllipse(static_cast<float>(component.getWidth() / 2) - r, static_cast<float>(component.getHeight() / 2) - r,
                  2.0f * r, 2.0f * r, thickness);
}

} // namespace Velquin::JuceVelquinLib
