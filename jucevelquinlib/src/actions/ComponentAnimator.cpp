/*
 * Turns a call of the "animate" slot into timed moves. AnimateLayout runs Arrange with MoveItem as
 * its placing function, so an arranged position is a suggestion that MoveItem may animate towards
 * or replace. Create stores two points per named item in mPositions, and MoveItem sends such an
 * item to whichever point it is not standing at. An item that already has an entry in mMoves is
 * turned round instead of receiving a second move.
 */
#include "jucevelquinlib/src/actions/ComponentAnimator.h"

#include "basictools/math/ArithmeticExpression.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <cstdlib>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;

namespace {

constexpr int kNearInitialPoint = 10;

// A missing attribute counts as 0, the left or top edge. The result is not clamped, so a fraction
// outside 0 to 1 gives a point outside the layout component.
float Fraction(const XmlNode* node, const char* name, const DeclarativeUI::XmlBuildContext& context)
{
    const XmlAttribute* attribute = node->first_attribute(name);
    return attribute == nullptr ? 0.0f
                                : static_cast<float>(ArithmeticExpression::evaluate(attribute->value(),
                                                                                    context.mNumberConstants));
}

} // namespace

std::unique_ptr<ComponentAnimator> ComponentAnimator::Create(XmlNode* node, const std::string& name,
                                                             DeclarativeUI::XmlBuildContext& context)
{
    auto animator = std::make_unique<ComponentAnimator>(name, GetLayoutAttribute(node, context));
    animator->ReadItemTimings(node, context, "component-animator", "[ComponentAnimator] Unknown node ",
                              [&](XmlNode* child, const std::string& item) {
                                  // The key must equal the component's own name, since MoveItem
                                  // looks it up by that; a name given twice keeps the later
                                  // points.
                                  animator->mPositions[item] = {Fraction(child, "initial-pos-x", context),
                                                                Fraction(child, "initial-pos-y", context),
                                                                Fraction(child, "final-pos-x", context),
                                                                Fraction(child, "final-pos-y", context)};
                              });
    return animator;
}

ComponentAnimator::ComponentAnimator(const std::string& name, const LayoutConfig& config)
    : AnimatedLayout(name, config)
{
    // Its parent re-places each item from its stored fractions again.
    for (const LayoutItem& item : mItems)
        item.component->SetPlacementMode(SmartComponent::kProportional);
    RegisterSlot<void()>("animate", [this] { AnimateLayout(); });
}

void ComponentAnimator::SetItemBounds(SmartComponent* component, int x, int y, int w, int h)
{
    Layout::SetItemBounds(component, x, y, w, h);
}

int ComponentAnimator::GetLayoutHeight()
{
    return mLayoutComponent == nullptr ? 0 : mLayoutComponent->getHeight();
}

int ComponentAnimator::GetLayoutWidth()
{
    return mLayoutComponent == nullptr ? 0 : mLayoutComponent->getWidth();
}

void ComponentAnimator::AnimateLayout()
{
    Arrange([this](SmartComponent* c, int x, int y, int w, int h) { MoveItem(c, x, y, w, h); });
}

void ComponentAnimator::MoveItem(SmartComponent* component, int x, int y, int w, int h)
{
    const int index = ItemIndexByName(*component);
    // The new size applies at once at the old position, which leaves just the position to animate.
    component->setBounds(component->getX(), component->getY(), w, h);
    if (index < 0 || mLayoutComponent == nullptr)
    {
        // Only items move; anything else is placed at once.
        if (mLayoutComponent != nullptr)
            component->setBounds(x, y, w, h);
        return;
    }
    for (ItemMove& move : mMoves)
        if (move.itemIndex == index)
        {
            // Back along the same path, in the time it has travelled.
            std::swap(move.fromX, move.toX);
            std::swap(move.fromY, move.toY);
            // With mTimeMs at 500 and 200 ms elapsed this becomes 300, leaving 200 ms for the way
            // back.
            move.elapsed = mTimeMs - move.elapsed;
            stopTimer();
            startTimer(0);
            return;
        }
    ItemMove move;
    move.fromX = component->getX();
    move.fromY = component->getY();
    move.toX = x;
    move.toY = y;
    const auto found = mPositions.find(component->getName().toStdString());
    if (found != mPositions.end())
    {
        const float width = static_cast<float>(mLayoutComponent->getWidth());
        const float height = static_cast<float>(mLayoutComponent->getHeight());
        // In a layout 400 wide, 0.25 gives x 100 and 0.75 gives x 300. An item at x 108 still
        // counts as initial and heads for 300; at x 111 it heads for 100. Both axes must be near.
        const int initialX = static_cast<int>(width * found->second[0]);
        const int initialY = static_cast<int>(height * found->second[1]);
        const int finalX = static_cast<int>(width * found->second[2]);
        const int finalY = static_cast<int>(height * found->second[3]);
        const bool atInitial = std::abs(component->getX() - initialX) <= kNearInitialPoint
                               && std::abs(component->getY() - initialY) <= kNearInitialPoint;
        // The path starts at the stored point, not where the item stands, so a small drift is
        // dropped.
        move.fromX = atInitial ? initialX : finalX;
        move.fromY = atInitial ? initialY : finalY;
        move.toX = atInitial ? finalX : initialX;
        move.toY = atInitial ? finalY : initialY;
    }
    // The size was set above, so in effect this skips an item already at its destination.
    if (component->getBounds() == juce::Rectangle<int>(move.toX, move.toY, w, h))
        return;
    move.steps = 0;
    move.itemIndex = index;
    StartMove(move);
}

} // namespace Velquin::JuceVelquinLib
