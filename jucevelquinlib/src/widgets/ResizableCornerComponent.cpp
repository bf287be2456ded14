/*
 * Resizes the parent component while the grip in its corner is dragged. A press stores the
 * parent's bounds and works out the limits for that drag from the GUI scale and the room on the
 * screen; a move then adds the mouse offset to those stored bounds, passes the result through the
 * limits and sets it on the parent. The release empties the stored bounds, and empty bounds make
 * moves without a valid press do nothing. Apart from dragging, the grip listens to its parent and
 * puts itself back into the corner on a resize.
 */
#include "jucevelquinlib/src/widgets/ResizableCornerComponent.h"

#include "basictools/Log.h"
#include "basictools/Timing.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

// `previous` is the size before this step and only decides, with a ratio set, which side leads.
// From 400 x 200 (ratio 2), a request for 400 x 300 has ratio 1.33, so the height leads and the
// width becomes 600; a request for 500 x 200 has ratio 2.5, so the width leads and the height
// becomes 250.
void SizeLimits::Apply(juce::Rectangle<int>& bounds, juce::Rectangle<int> previous) const
{
    const auto clampWidth = [this](int w) { return std::max(minWidth, std::min(w, maxWidth)); };
    const auto clampHeight = [this](int h) { return std::max(minHeight, std::min(h, maxHeight)); };
    int width = clampWidth(bounds.getWidth());
    int height = clampHeight(bounds.getHeight());
    if (width >= 1 && height >= 1 && aspectRatio > 0.0)
    {
        // A previous height below 1 counts as ratio 0, which avoids the division and lets the
        // width lead.
        const double previousRatio = previous.getHeight() < 1
                                         ? 0.0
                                         : std::fabs(static_cast<double>(previous.getWidth()) / previous.getHeight());
        const double ratio = std::fabs(static_cast<double>(width) / height);
        if (previousRatio > ratio)
        {
            width = static_cast<int>(height * aspectRatio);
            // A derived width outside its limits is clamped and the height worked out again from
            // it. That second height is not clamped, so at this point the ratio wins over the
            // height limits.
            if (width != clampWidth(width))
            {
                width = clampWidth(width);
                height = static_cast<int>(width / aspectRatio + 0.5);
            }
        }
        else
        {
            height = static_cast<int>(width / aspectRatio);
            if (height != clampHeight(height))
            {
                height = clampHeight(height);
                width = static_cast<int>(height * aspectRatio + 0.5);
            }
        }
    }
    bounds.setSize(width, height);
}

ResizableCornerComponent* ResizableCornerComponent::Create(XmlNode* node, const std::string& name,
                                                           XmlBuildContext& context)
{
    // A missing or unknown mode leaves both directions free.
    Mode mode = Mode::kFree;
    if (const XmlAttribute* attribute = node->first_attribute("mode"))
    {
        const std::string text(attribute->value(), attribute->value_size());
        if (text == "uniform")
            mode = Mode::kUniform;
        else if (text == "vertical")
            mode = Mode::kVertical;
        else if (text == "horizontal")
            mode = Mode::kHorizontal;
    }
    const std::int32_t minWidth = UIBuilderUtils::GetOptionalIntAttribute("min-width", node, nullptr, 0, context);
    const std::int32_t minHeight = UIBuilderUtils::GetOptionalIntAttribute("min-height", node, nullptr, 0, context);
    const std::int32_t maxHeight =
        UIBuilderUtils::GetOptionalIntAttribute("max-height", node, nullptr, SizeLimits::kNoLimit, context);
    auto* corner = new ResizableCornerComponent(name, mode, minWidth, minHeight, maxHeight);
    if (const XmlAttribute* attached = node->first_attribute("attached_comp"))
        corner->mAttachedName =
            ApplyStringAliases(std::string(attached->value(), attached->value_size()), context.mStringConstants);
    return corner;
}

ResizableCornerComponent::ResizableCornerComponent(const std::string& name, Mode mode, std::int32_t minWidth,
                                                   std::int32_t minHeight, std::int32_t maxHeight)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mMode(mode), mMinWidth(minWidth),
      mMinHeight(minHeight), mMaxHeight(maxHeight)
{
    // These are unscaled and hold until the first press replaces mLimits with the result of
    // LimitsFor.
    mLimits.minWidth = minWidth;
    mLimits.minHeight = minHeight;
    setMouseCursor(juce::MouseCursor::BottomRightCornerResizeCursor);
}

ResizableCornerComponent::~ResizableCornerComponent()
{
    // The pointer is null when the parent was destroyed first. Otherwise the parent has to drop
    // this listener, or its next notification would reach a destroyed grip.
    if (mWatched != nullptr)
        mWatched->RemoveListener(this);
}

SmartComponent* ResizableCornerComponent::SmartParent() const
{
    return dynamic_cast<SmartComponent*>(getParentComponent());
}

void ResizableCornerComponent::UpdateAfterChildrenLoading()
{
    if (SmartComponent* parent = SmartParent())
    {
        parent->AddListener(this);
        mWatched = parent;
    }
}

void ResizableCornerComponent::onSmartComponentResized(SmartComponent* parent)
{
    // A component that is still watched but no longer the parent must not move the grip.
    if (parent != getParentComponent())
        return;
    setBounds(parent->getWidth() - getWidth(), parent->getHeight() - getHeight(), getWidth(), getHeight());
}

juce::Rectangle<int> ResizableCornerComponent::ScreenArea()
{
    juce::Rectangle<int> area;
    for (const juce::Displays::Display& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        if (display.userArea.getWidth() <= 0 || display.userArea.getHeight() <= 0)
            continue;
        area = area.isEmpty() ? display.userArea : area.getUnion(display.userArea);
    }
    return area;
}

std::int32_t ResizableCornerComponent::RoomBelow(std::int32_t screenTop, juce::Rectangle<int> screen)
{
    // A screen area ending at 1040 and a parent top at 100 leave 940 pixels.
    return screen.isEmpty() ? SizeLimits::kNoLimit : screen.getBottom() - screenTop;
}

SizeLimits ResizableCornerComponent::LimitsFor(float scale, std::int32_t room) const
{
    // In doubles: the unlimited height times a scale above 1 is beyond an int.
    const auto scaled = [scale](std::int32_t size, double cap) {
        // The cap comes before the cast so that the value fits an int; the fraction is dropped, so
        // 333 at scale 1.5 gives 499.
        return static_cast<std::int32_t>(std::min(cap, std::trunc(static_cast<double>(size) * scale)));
    };
    SizeLimits limits;
    limits.minWidth = scaled(mMinWidth, SizeLimits::kNoLimit);
    // The minimum is capped by the room as well, because Apply lets a minimum win over a maximum.
    // A minimum of 300 at scale 1.5 would be 450; with 400 pixels of room it becomes 400, and the
    // parent is not forced past the screen's lower edge.
    limits.minHeight = scaled(mMinHeight, room);
    limits.maxHeight = scaled(mMaxHeight, room);
    return limits;
}

void ResizableCornerComponent::mouseDown(const juce::MouseEvent&)
{
    SmartComponent* parent = SmartParent();
    if (parent == nullptr || !isEnabled())
        return;
    mStartBounds = parent->getBounds();
    // Worked out anew at each press, since the scale, the parent's position or the displays may
    // have changed since the last drag.
    const std::int32_t room = RoomBelow(parent->getScreenPosition().y, ScreenArea());
    mLimits = LimitsFor(GetScale(), room);
    if (mMode == Mode::kUniform)
    {
        const double ratio = mStartBounds.getHeight() == 0
                                 ? 0.0
                                 : static_cast<double>(mStartBounds.getWidth()) / mStartBounds.getHeight();
        mLimits.aspectRatio = ratio > 0.0 ? ratio : 0.0;
    }
}

void ResizableCornerComponent::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent* parent = SmartParent();
    if (parent == nullptr || !isEnabled() || mStartBounds.isEmpty())
        return;
    // The offset counts from the press, so it belongs on the start bounds; added to the current
    // size, it would count earlier movement again.
    const juce::Point<float> offset = event.position - event.mouseDownPosition;
    const int dx = juce::roundToInt(offset.x);
    const int dy = juce::roundToInt(offset.y);
    juce::Rectangle<int> bounds = mStartBounds;
    if (mMode != Mode::kVertical)
        bounds.setWidth(mStartBounds.getWidth() + dx);
    if (mMode != Mode::kHorizontal)
        bounds.setHeight(mStartBounds.getHeight() + dy);
    // The parent's current bounds serve as the previous size, so the leading side is chosen again
    // at each step of the drag.
    mLimits.Apply(bounds, parent->getBounds());
    parent->setBounds(bounds);
}

void ResizableCornerComponent::mouseUp(const juce::MouseEvent&)
{
    if (SmartParent() == nullptr)
        return;
    mStartBounds = {};
    const CTiming timing("Reload Cache after ResizableCornerComponent change", CLog::kNotice, true);
}

void ResizableCornerComponent::Draw(juce::Graphics& g)
{
    getLookAndFeel().drawCornerResizer(g, getWidth(), getHeight(), isMouseOverOrDragging(), isMouseButtonDown());
}

} // namespace Velquin::JuceVelquinLib
