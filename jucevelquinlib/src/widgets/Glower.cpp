/*
 * Draws a glow along the outline of its single child. Create reads thickness and colour from the
 * node or its predefined style, UpdateAfterChildrenLoading turns the thickness into a share of the
 * height, and Draw turns it back at the current height and strokes the path from GetGlowPath.
 */
#include "jucevelquinlib/src/widgets/Glower.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <limits>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kSource[] = "jucevelquinlib/src/widgets/Glower";
constexpr char kColourSource[] = "jucevelquinlib/src/AColour";

} // namespace

Glower* Glower::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const float thickness = UIBuilderUtils::GetRequiredFloatAttribute("glow-thickness", node, style, context, name,
                                                                      std::numeric_limits<float>::max());
    const XmlAttribute* colour = UIBuilderUtils::GetAttribute("glow-color", node, style);
    CheckRequiredAttribute(colour, kColourSource, __LINE__, "glow-color", name);
    return new Glower(name, thickness, AColour::GetColourFromAttribute(colour, context));
}

Glower::Glower(const std::string& name, float thickness, juce::Colour colour)
    : SmartComponent(name), mGlowThickness(thickness), mGlowColour(colour)
{
}

void Glower::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // From here on the thickness is relative, so the glow scales with the component: 6 at a height
    // of 120 becomes 0.05, and Draw gives 12 once the height is 240. A height of zero is skipped
    // to avoid dividing by it.
    if (getHeight() > 0)
        mGlowThickness /= static_cast<float>(getHeight());
    // Checked here because the children are not known when the constructor runs.
    if (GetOwnedChildCount() != 1)
        throw CException("Glower component " + getName().toStdString() + " must have only one child.", kSource,
                         __LINE__);
}

juce::Path Glower::GetGlowPath() const
{
    juce::Path path;
    if (GetOwnedChildCount() == 0)
        return path;
    const SmartComponent& child = *GetOwnedChild(0);
    // Bounds in the parent are in this component's own coordinates, which are those Draw paints
    // in.
    const juce::Rectangle<float> area = child.getBoundsInParent().toFloat();
    // Read from the child at each call, so the outline follows its present attributes and bounds.
    const std::int32_t flags = child.GetAttribute("rounded-corners").ToInt();
    if (flags == 0)
    {
        path.addRectangle(area);
        return path;
    }
    // A corner curves when either of its sides is flagged, as the child draws its own border.
    const auto flagged = [flags](std::int32_t a, std::int32_t b) { return (flags & (a | b)) != 0; };
    const float corner = child.GetRoundedCornerSizePixels();
    path.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), corner, corner,
                             flagged(kCornerTop, kCornerLeft), flagged(kCornerTop, kCornerRight),
                             flagged(kCornerBottom, kCornerLeft), flagged(kCornerBottom, kCornerRight));
    return path;
}

void Glower::Draw(juce::Graphics& g)
{
    SmartComponent::Draw(g);
    // GetGlowPath would be empty without a child, so there is nothing to stroke.
    if (GetOwnedChildCount() == 0)
        return;
    ALookAndFeel::Instance().StrokePathWithGlow(g, GetGlowPath(), 1.0f,
                                                static_cast<float>(getHeight()) * mGlowThickness, mGlowColour);
}

} // namespace Velquin::JuceVelquinLib
