/*
 * Draws a drop shadow on a container's own surface, beneath its one child. Create reads the
 * shadow's settings, and UpdateAfterChildrenLoading turns the pixel lengths into fractions of the
 * height and subscribes to the child. The listener callbacks then set mShadowVisible and repaint.
 * Draw rebuilds the shadow from the current height, so it depends on the loading step having run
 * first.
 */
#include "jucevelquinlib/src/widgets/Shadower.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <limits>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kSource[] = "jucevelquinlib/src/widgets/Shadower";

// An opacity as an alpha byte: none at or below 0, opaque at or above 1, else truncated.
std::uint8_t AlphaOf(float opacity)
{
    // The negated test also sends NaN to 0, so the cast below never sees one.
    if (!(opacity > 0.0f))
        return 0;
    // The factor just under 256 spreads the range over the byte values: 0.4 gives 102.4, so 102,
    // and values just below 1 still reach 255.
    return opacity >= 1.0f ? 255 : static_cast<std::uint8_t>(opacity * 255.996f);
}

} // namespace

Shadower* Shadower::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    constexpr float kMax = std::numeric_limits<float>::max();
    const auto read = [&](const char* attribute, float fallback) {
        return UIBuilderUtils::GetOptionalFloatAttribute(attribute, node, style, fallback, context, kMax);
    };
    const float radius = read("radius", 4.0f);
    const float offsetX = read("off-x", 2.0f);
    const float offsetY = read("off-y", 2.0f);
    const float alpha = read("alpha", 0.4f);
    return new Shadower(name, offsetX, offsetY, radius, alpha);
}

Shadower::Shadower(const std::string& name, float offsetX, float offsetY, float radius, float alpha)
    : SmartComponent(name), ISmartComponentListener(name), mOffsetX(offsetX), mOffsetY(offsetY), mRadius(radius),
      mAlpha(alpha)
{
}

Shadower::~Shadower()
{
    // The child outlives this listener part (the base deletes it), so it must not call back.
    if (mListened != nullptr)
        mListened->RemoveListener(this);
}

void Shadower::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    const float height = static_cast<float>(getHeight());
    // With no height yet the lengths stay in pixels and nothing is divided by zero. At height 256
    // a radius of 4 becomes 1/64, which GetDropShadow turns into 8 at height 512.
    if (height > 0.0f)
    {
        mRadius /= height;
        mOffsetX /= height;
        mOffsetY /= height;
    }
    if (GetOwnedChildCount() != 1)
        throw CException("Shadower component " + getName().toStdString() + " must have only one child.", kSource,
                         __LINE__);
    SmartComponent* child = GetOwnedChild(0);
    mChildIsButton = dynamic_cast<Button*>(child) != nullptr;
    child->AddListener(this);
    // The safe pointer turns null if the child is deleted first, which the destructor tests.
    mListened = child;
}

void Shadower::onSmartComponentStateChanged(SmartComponent* component)
{
    if (!mChildIsButton)
        return;
    if (const auto* button = dynamic_cast<Button*>(component))
        mShadowVisible = !button->GetToggleState();
    repaint();
}

bool Shadower::canSmartComponentChangeVisibility(SmartComponent*, bool visible)
{
    // This records the requested state and returns true, so the listener does not veto the change.
    mShadowVisible = visible;
    repaint();
    return true;
}

juce::DropShadow Shadower::GetDropShadow() const
{
    const float height = static_cast<float>(getHeight());
    return juce::DropShadow(juce::Colours::black.withAlpha(AlphaOf(mAlpha)), static_cast<int>(height * mRadius),
                            {static_cast<int>(height * mOffsetX), static_cast<int>(height * mOffsetY)});
}

void Shadower::Draw(juce::Graphics& g)
{
    SmartComponent::Draw(g);
    if (!mShadowVisible || GetOwnedChildCount() == 0)
        return;
    GetDropShadow().drawForRectangle(g, GetOwnedChild(0)->getBoundsInParent());
}

} // namespace Velquin::JuceVelquinLib
