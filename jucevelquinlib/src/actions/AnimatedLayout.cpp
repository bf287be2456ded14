/*
 * Lines items up along one axis and slides them to their places by timer. ResizeLayout lets
 * Arrange work out the positions and hand each to SetItemBounds, which sets the bounds at once or
 * queues a move. timerCallback steps the queued moves through Advance until none runs, then
 * FinishMoves applies the postponed size and visibilities. Moves name their item by its index in
 * mItems, so they are valid only as long as that list stands. Setting bounds can call back into
 * this object, which is why mLayoutComponent is tested again after such calls.
 */
#include "jucevelquinlib/src/actions/AnimatedLayout.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionClock.h"
#include "jucevelquinlib/src/actions/ActionXml.h"

#include <algorithm>
#include <utility>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;

namespace {

// From a toward b by t, truncated, never beyond b.
int Towards(int a, int b, double t)
{
    // From 10 to 110, t = 0.25 gives 35, and t = 1.2 gives 130, held at 110. When b lies below a
    // the limit is a lower one, hence the max.
    const int v = static_cast<int>(a + (b - a) * t);
    return b >= a ? std::min(v, b) : std::max(v, b);
}

} // namespace

std::unique_ptr<AnimatedLayout> AnimatedLayout::Create(XmlNode* node, const std::string& name,
                                                       DeclarativeUI::XmlBuildContext& context)
{
    auto layout = std::make_unique<AnimatedLayout>(name, GetLayoutAttribute(node, context));
    layout->ReadItemTimings(node, context, "animated-layout", "[LAYOUT] Unknown node ");
    return layout;
}

void AnimatedLayout::ReadItemTimings(XmlNode* node, DeclarativeUI::XmlBuildContext& context, const std::string& tag,
                                     const std::string& unknownNode,
                                     const std::function<void(XmlNode*, const std::string&)>& each)
{
    DeclarativeUI::UIBuilderUtils::ForEachChild(
        node, context,
        [&](XmlNode* child) {
            const std::string element(child->name(), child->name_size());
            // These two elements are passed over here; any other element but "smartcomponent"
            // throws.
            if (element == "group" || element == "replace")
                return;
            if (element != "smartcomponent")
                VTHROW(unknownNode + element);
            const XmlAttribute* title = child->first_attribute("title");
            const XmlAttribute* timeMs = child->first_attribute("time-ms");
            const XmlAttribute* nbStep = child->first_attribute("nb-step");
            // A child without all three attributes sets no timing and raises no error, like one
            // whose title matches no item.
            if (title == nullptr || timeMs == nullptr || nbStep == nullptr)
                return;
            const std::string item = ApplyStringAliases(title->value(), context.mStringConstants);
            for (const LayoutItem& entry : mItems)
                if (entry.component->getName().toStdString() == item)
                {
                    // "250ms" reads as 250; text without leading digits reads as 0, which
                    // SetTiming rejects.
                    SetTiming(ActionXml::LeadingInt(timeMs->value()), ActionXml::LeadingInt(nbStep->value()), tag);
                    if (each)
                        each(child, item);
                }
        },
        0);
}

AnimatedLayout::AnimatedLayout(const std::string& name, const LayoutConfig& config) : Layout(name, config) {}

AnimatedLayout::~AnimatedLayout()
{
    // Stopped here so that no tick runs once the members it reads are being destroyed.
    stopTimer();
}

void AnimatedLayout::SetTiming(int timeMs, int nbStep, const std::string& tag)
{
    // The tick period and the progress fraction divide by them.
    if (timeMs < 1)
        VTHROW(tag + " " + GetName() + ": time-ms must be at least 1, not " + ActionXml::IntText(timeMs));
    if (nbStep < 1)
        VTHROW(tag + " " + GetName() + ": nb-step must be at least 1, not " + ActionXml::IntText(nbStep));
    // Stored only after both checks, so a throw leaves the previous timing whole.
    mTimeMs = timeMs;
    mNbStep = nbStep;
}

void AnimatedLayout::Forget()
{
    // The moves go before the base class forgets its components, as their indices would otherwise
    // point into a changed list.
    stopTimer();
    mMoves.clear();
    Layout::Forget();
}

bool AnimatedLayout::canSmartComponentChangeVisibility(SmartComponent* component, bool visible)
{
    if (!mListenComps || mLayoutComponent == nullptr)
        return true;
    if (mTabbedGroup == nullptr)
    {
        // Without a tabbed group the items are laid out again right away and the change is
        // allowed.
        ResizeLayout(component);
        return true;
    }
    // Only items wait for the slide: the layout component itself hides at once.
    const bool item = std::any_of(mItems.begin(), mItems.end(),
                                  [component](const LayoutItem& entry) { return entry.component == component; });
    // False only for hiding an item that is still showing; FinishMoves hides it later from its
    // wanted visibility.
    return !(item && !visible && component->isVisible());
}

void AnimatedLayout::Arrange(const std::function<void(SmartComponent*, int, int, int, int)>& place)
{
    if (mLayoutComponent == nullptr)
        return;
    SmartComponent& layout = *mLayoutComponent;
    const int main = mHorizontal ? GetLayoutWidth() : GetLayoutHeight();
    if (mHorizontal)
        layout.SetParentSize(main, layout.getHeight());
    else
        layout.SetParentSize(layout.getWidth(), main);
    int offset = 0;
    for (const LayoutItem& item : mItems)
    {
        SmartComponent& c = *item.component;
        if (mHorizontal)
            layout.SetChildRelativeBounds(&c, offset, c.getY(), c.getWidth(), c.getHeight());
        else
            layout.SetChildRelativeBounds(&c, c.getX(), offset, c.getWidth(), c.getHeight());
        if (c.GetWantedVisibility() && c.getName() == "toolbarfile")
            offset += MainSize(c);
    }
    if (mHorizontal)
        SetLayoutSize(main, layout.getHeight());
    else
        SetLayoutSize(layout.getWidth(), main);
    int pos = 0;
    // `place` may lead to a notice that takes the components away, so the loop goes by index and
    // tests mLayoutComponent before touching an item again.
    for (std::size_t i = 0; i < mItems.size() && mLayoutComponent != nullptr; ++i)
    {
        SmartComponent& c = *mItems[i].component;
        if (mHorizontal)
            place(&c, pos, c.getY(), c.getWidth(), c.getHeight());
        else
            place(&c, c.getX(), pos, c.getWidth(), c.getHeight());
        // An unwanted item is placed too but takes no room: with sizes 100, 50 and 80 and the
        // middle one unwanted, the positions are 0, 100 and 100.
        if (mLayoutComponent != nullptr && c.GetWantedVisibility())
        {
            pos += MainSize(c);
            VLOG(LogChannel::kGui, CLog::kError,
                 std::string(mHorizontal ? "update width of layout " : "update height of layout ")
                     + ActionXml::IntText(pos) + " by adding component " + c.getName().toStdString());
        }
    }
}

void AnimatedLayout::ResizeLayout(SmartComponent*)
{
    // The changed component is not needed, since every item is placed anew.
    Arrange([this](SmartComponent* c, int x, int y, int w, int h) { SetItemBounds(c, x, y, w, h); });
    // Nothing to slide: what waited for the end of a move happens now.
    if (mLayoutComponent != nullptr && mMoves.empty())
        FinishMoves();
}

void AnimatedLayout::StartMove(const ItemMove& move)
{
    stopTimer();
    mMoves.push_back(move);
    // JUCE raises an interval below 1 to 1 ms, so the first tick comes almost at once.
    startTimer(0);
}

void AnimatedLayout::SetItemBounds(SmartComponent* component, int x, int y, int w, int h)
{
    if (component->getBounds() == juce::Rectangle<int>(x, y, w, h))
        return;
    const int index = ItemIndexByName(*component);
    // The item at index 0, hidden items and everything during initialisation skip the slide and
    // take their bounds directly.
    if (index > 0 && component->isVisible() && !mInitialising)
    {
        // The new size applies at once; only the position is animated.
        component->setBounds(component->getX(), component->getY(), w, h);
        ItemMove move;
        move.fromX = component->getX();
        move.fromY = component->getY();
        move.toX = x;
        move.toY = y;
        // 0 marks the move as live, since timerCallback skips moves whose steps are -1.
        move.steps = 0;
        move.itemIndex = index;
        StartMove(move);
        return;
    }
    component->setBounds(x, y, w, h);
}

void AnimatedLayout::SetLayoutSize(int w, int h)
{
    if (mLayoutComponent == nullptr)
        return;
    // One shrinking side postpones both: going from 300 × 200 to 200 × 250 waits as a whole.
    if (!mInitialising && (mLayoutComponent->getWidth() > w || mLayoutComponent->getHeight() > h))
    {
        mPendingWidth = w;
        mPendingHeight = h;
        return;
    }
    mLayoutComponent->setBounds(mLayoutComponent->getX(), mLayoutComponent->getY(), w, h);
}

void AnimatedLayout::ApplyPendingSize()
{
    // A negative width or height means that no size is waiting.
    if (mPendingWidth < 0 || mPendingHeight < 0 || mLayoutComponent == nullptr)
        return;
    // Cleared before setBounds, so a call coming back from it does not apply the same size twice.
    const int w = std::exchange(mPendingWidth, -1);
    const int h = std::exchange(mPendingHeight, -1);
    mLayoutComponent->setBounds(mLayoutComponent->getX(), mLayoutComponent->getY(), w, h);
}

bool AnimatedLayout::Advance(std::size_t index, std::int64_t now)
{
    ItemMove& move = mMoves[index];
    // A move whose item index is out of range, or whose start equals its target, ends without
    // touching a component.
    if (move.itemIndex < 0 || static_cast<std::size_t>(move.itemIndex) >= mItems.size()
        || (move.fromX == move.toX && move.fromY == move.toY))
    {
        move = ItemMove();
        return false;
    }
    // Whole milliseconds are added: 16,700,000 ns count as 16.
    move.elapsed += static_cast<double>((now - move.lastTick) / 1000000);
    move.lastTick = now;
    // With a time of 500 ms, 125 ms elapsed give t = 0.25, so a move from 0 to 200 stands at 50.
    const double t = move.elapsed / mTimeMs;
    const int x = Towards(move.fromX, move.toX, t);
    const int y = Towards(move.fromY, move.toY, t);
    SmartComponent& component = *mItems[static_cast<std::size_t>(move.itemIndex)].component;
    // The move ends on the first tick past mTimeMs; t is then above 1 and Towards holds the item
    // exactly on its target.
    const bool running = move.elapsed <= mTimeMs;
    if (running)
        ++move.steps;
    else
        move = ItemMove();
    // The notices of what follows may start other moves: `move` is not touched again.
    component.setBounds(x, y, component.getWidth(), component.getHeight());
    component.repaint();
    if (!running)
        ApplyPendingSize();
    return running;
}

void AnimatedLayout::FinishMoves()
{
    mMoves.clear();
    stopTimer();
    ApplyPendingSize();
    for (const LayoutItem& item : mItems)
    {
        const bool visible = item.component->GetWantedVisibility();
        if (visible == item.component->isVisible())
            continue;
        // The qualified call runs JUCE's own setVisible, bypassing any override, so the hiding
        // refused during the slide takes effect here.
        item.component->juce::Component::setVisible(visible);
        item.component->NoteOpenGLContentVisibility(visible);
    }
}

void AnimatedLayout::timerCallback()
{
    if (mMoves.empty())
    {
        stopTimer();
        return;
    }
    const std::int64_t now = ActionClock::NowNanoseconds();
    bool running = false;
    // The size is read again each round because Advance can append moves, which are then stepped
    // in this same pass.
    for (std::size_t i = 0; i < mMoves.size(); ++i)
    {
        if (mMoves[i].steps == -1)
            continue;
        // The first tick only starts the clock, so the time between queuing and that tick does not
        // count.
        if (mMoves[i].lastTick == 0)
            mMoves[i].lastTick = now;
        // Advance stands first in the expression; after `running ||` it would be skipped once one
        // move runs.
        running = Advance(i, now) || running;
        if (mLayoutComponent == nullptr)
            return; // a notice of the move took the components away
    }
    if (running)
    {
        // 500 ms in 10 steps gives a tick every 50 ms. The division truncates, and more steps than
        // milliseconds give 0, which JUCE raises to 1.
        startTimer(mTimeMs / mNbStep);
        return;
    }
    FinishMoves();
}

} // namespace Velquin::JuceVelquinLib
