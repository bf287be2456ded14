/*
 * Turns a change of the bound parameter into an animated page change. Parameter updates and the
 * "SetActive" slot both end in SetActive, which reads the target from the parameter, fixes the
 * direction and starts the timer; timerCallback then moves the two pages, announces the end and
 * settles the new page. During a slide mFromIndex is the page leaving and mToIndex the page
 * arriving; at rest mFromIndex is the current page. Slots may destroy the group, so a signal is
 * either the last thing done or goes through EmitSlideEnd, which reports whether the group
 * survived.
 */
#include "jucevelquinlib/src/actions/SlidingTabbedGroup.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/BlurableComponent.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <cmath>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;

namespace {

const std::string kNoText;

} // namespace

SlidingTabbedGroupControlled::SlidingTabbedGroupControlled(const std::string& name,
                                                           DeclarativeUI::IParameterControllerGenerator* generator,
                                                           std::int32_t paramId)
    : TabbedGroupControlled(name, generator, paramId)
{
}

// The blur has to end here, while the base class still holds the tab list that PageAt reads.
// mAlive is released right after this body, and that release is what makes the weak copy in
// EmitSlideEnd expire.
SlidingTabbedGroupControlled::~SlidingTabbedGroupControlled()
{
    *mAlive = false;
    if (isTimerRunning())
    {
        stopTimer();
        StopBlurs();
    }
}

std::unique_ptr<TabbedGroup> SlidingTabbedGroupControlled::Create(XmlNode* node, const std::string& name,
                                                                  DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::XmlBuildContext& context = builder.GetContext();
    const std::optional<std::int32_t> parameter = BoundParameter(node, name, context);
    if (!parameter || *parameter < 0)
        VTHROW("Sliding tabbed group " + name + " needs a parameter: its first \"default\" child has no \"param\"");
    auto group = std::make_unique<SlidingTabbedGroupControlled>(name, &builder, *parameter);
    // Attributes come before the items because the first selection already depends on the step
    // count and on "set-active-on-show". SetBuilt comes last, so a bad index met while building
    // throws instead of being logged.
    group->ReadAttributes(node, name, context);
    AddItemsAndSelect(*group, node, name, builder);
    group->SetBuilt();
    return group;
}

void SlidingTabbedGroupControlled::ReadAttributes(XmlNode* node, const std::string& name,
                                                  DeclarativeUI::XmlBuildContext& context)
{
    TabbedGroupControlled::ReadAttributes(node, name, context);
    using namespace DeclarativeUI::UIBuilderUtils;
    const XmlNode* style =
        GetStyleNode(node->first_attribute("predefined-style"), context.mPredefinedStyles, context.mStringConstants);
    mCircularOrder = GetOptionalDoubleAttribute("circular-order", node, style, mCircularOrder ? 1.0 : 0.0, context) != 0.0;
    mHorizontal = GetOptionalDoubleAttribute("horizontal-sliding", node, style, mHorizontal ? 1.0 : 0.0, context) != 0.0;
    mTimeMs = GetOptionalIntAttribute("time-ms", node, style, mTimeMs, context);
    // The fraction is cut off: 300 ms gives 6 steps, 120 ms gives 2, and 99 ms gives 1, which
    // SetActive treats as too short to animate.
    mSteps = static_cast<int>(static_cast<float>(mTimeMs) / static_cast<float>(kInterval));
    if (const XmlAttribute* easing = GetAttribute("easing", node, style))
        mEasing = GetEasingTypeFromName(std::string(easing->value(), easing->value_size()));
}

// This and SetActive are overridden as a pair: the bound base class implements SetActive by
// calling UpdateViewFromModel, so with only this override the two would call each other without
// end.
void SlidingTabbedGroupControlled::UpdateViewFromModel(std::int32_t)
{
    SetActive(GetPageIndexFromParameter(), false);
}

void SlidingTabbedGroupControlled::SetActive(int, bool)
{
    const int target = GetPageIndexFromParameter();
    const bool sliding = isTimerRunning();
    if ((sliding && target == mToIndex) || (!sliding && target == mFromIndex))
    {
        // Finding the right page already in place counts as the first placement, so the next
        // change is animated and announced.
        mStarted = true;
        return;
    }
    // A tab the group does not have changes nothing (logged once built).
    if (!CheckIndex(target))
        return;
    if (sliding)
    {
        // The slide goes on from the page it was heading for.
        StopMotionBlur(PageAt(mFromIndex));
        mFromIndex = mToIndex;
    }
    mToIndex = target;
    if (!IsValidIndex(mFromIndex))
        return;
    // The tab bar follows the parameter too (the host, a preset).
    SyncButtons(target);
    // A click has already run TabbedGroup::SetActive, which shows the new page and hides the old
    // one. This brings the old page back as the start of the slide; on a redirected slide it also
    // hides the page that was leaving.
    ShowOnly(mFromIndex);
    mStep = 0;
    if (mCircularOrder)
    {
        const int count = static_cast<int>(GetTabs().size());
        // The forward distance around the ring, kept non-negative by the second modulo. With 5
        // tabs, 4 to 0 gives d = 1 against 4 backwards, so it goes forward; 0 to 4 gives d = 4
        // against 1 and goes in reverse. A tie goes forward.
        const int d = ((mToIndex - mFromIndex) % count + count) % count;
        mReverse = d > count - d;
    }
    else
        mReverse = mFromIndex > mToIndex;
    // The timer is already running; with mStep back at 0 its next tick is step 1 of the new slide.
    if (sliding)
        return;
    if (mStarted && mSteps >= 2)
    {
        mLastEased = mReverse ? 0.0f : 1.0f;
        startTimer(kInterval);
        return;
    }
    // The first placement, or a slide too short to animate (which ends as a slide does): at once.
    ShowOnly(mToIndex);
    // Read before mStarted is set: the very first placement emits no signals, while later
    // immediate switches emit the same ones as a slide.
    const bool announce = mStarted;
    mStarted = true;
    if (announce)
    {
        if (SmartComponent* page = PageAt(mToIndex))
            page->setTopLeftPosition(0, 0);
        if (!EmitSlideEnd(mFromIndex))
            return;
    }
    // Settled before the signal, so a slot that calls SetActive again finds the group at rest on
    // the new page. No member is touched after the signal.
    mFromIndex = mToIndex;
    if (announce)
        mChangeFinished();
}

bool SlidingTabbedGroupControlled::EmitSlideEnd(int leaving)
{
    // The weak pointer lives on the stack, so it can still be asked after a slot has deleted the
    // group. It is checked between the two signals because the second one is itself a member.
    const std::weak_ptr<bool> alive = mAlive;
    mSwitchVisible(leaving);
    if (alive.expired())
        return false;
    mChangeFinishedForComponent(leaving);
    return !alive.expired();
}

void SlidingTabbedGroupControlled::ShowOnly(int index)
{
    // A copy: a page's listener may destroy components, which empties the list.
    const std::vector<Tab> tabs = GetTabs();
    for (std::size_t i = 0; i < tabs.size(); ++i)
    {
        SmartComponent* page = tabs[i].page;
        if (page == nullptr || !IsListening(page))
            continue;
        if (static_cast<int>(i) == index)
            page->Show(kNoText);
        else if (page->isVisible())
            page->Hide(kNoText);
    }
}

void SlidingTabbedGroupControlled::SyncButtons(int index)
{
    const std::vector<Tab> tabs = GetTabs();
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (Button* button = tabs[i].button; button != nullptr && IsListening(button))
            if (button->GetToggleState() != (static_cast<int>(i) == index))
                button->SetToggleState(static_cast<int>(i) == index);
}

void SlidingTabbedGroupControlled::StopBlurs()
{
    for (int index : {mFromIndex, mToIndex})
        if (SmartComponent* page = PageAt(index); page != nullptr && IsListening(page))
            StopMotionBlur(page);
}

void SlidingTabbedGroupControlled::onSmartComponentDestroyed(SmartComponent* component)
{
    // Must run before the base call, which clears the tab list: after that PageAt returns null and
    // the surviving page would keep its blur. The component being destroyed is left out.
    if (isTimerRunning())
    {
        // The list empties: the survivors end their blur and the slide stops where it is.
        stopTimer();
        for (int index : {mFromIndex, mToIndex})
            if (SmartComponent* page = PageAt(index); page != nullptr && page != component && IsListening(page))
                StopMotionBlur(page);
    }
    TabbedGroupControlled::onSmartComponentDestroyed(component);
}

void SlidingTabbedGroupControlled::timerCallback()
{
    // With 6 steps, ticks 1 to 5 move the pages, tick 6 announces the end and hides the old page,
    // and tick 7 stops the timer and settles the new page.
    ++mStep;
    SmartComponent* from = PageAt(mFromIndex);
    if (from == nullptr)
    {
        stopTimer();
        return;
    }
    if (mStep < mSteps)
    {
        const float e = ComputeEasing(static_cast<float>(mStep) / static_cast<float>(mSteps), mEasing);
        const float w = static_cast<float>(from->getWidth());
        const float h = static_cast<float>(from->getHeight());
        // For a width of 400 and e = 0.25, a forward slide has xoff = 300: the old page stands at
        // -100 and the new one at 300. In reverse xoff = 100: the old page stands at 100 and the
        // new one at -300. The pages stay edge to edge.
        const int xoff = static_cast<int>(mReverse ? w * e : w - w * e);
        const int yoff = static_cast<int>(mReverse ? h * e : h - h * e);
        SmartComponent* to = PageAt(mToIndex);
        // A tab may have no page. Nothing moves then, but the steps are still counted, so the
        // slide ends and is announced as usual.
        if (to == nullptr)
            return;
        // Between two ticks of the same slide this is the share of the page size travelled, so the
        // blur follows the speed of the easing curve.
        const float amount = std::fabs(e - mLastEased);
        mLastEased = e;
        SetMotionBlur(from, amount, mHorizontal);
        SetMotionBlur(to, amount, mHorizontal);
        const int width = static_cast<int>(w);
        const int height = static_cast<int>(h);
        if (mHorizontal)
        {
            from->setTopLeftPosition(mReverse ? xoff : xoff - width, 0);
            to->setTopLeftPosition(mReverse ? xoff - width : xoff, 0);
        }
        else
        {
            from->setTopLeftPosition(0, mReverse ? yoff : yoff - height);
            to->setTopLeftPosition(0, mReverse ? yoff - height : yoff);
        }
        // Shown only after being positioned, so the arriving page does not appear at its old place
        // first.
        for (SmartComponent* page : {from, to})
            if (!page->isVisible())
                page->Show(kNoText);
        return;
    }
    if (mStep == mSteps)
    {
        StopMotionBlur(from);
        StopMotionBlur(PageAt(mToIndex));
        // Kept in a local because a slot may call SetActive, which moves mFromIndex on while the
        // page to hide stays this one.
        const int leaving = mFromIndex;
        if (!EmitSlideEnd(leaving))
            return;
        if (SmartComponent* page = PageAt(leaving))
            page->Hide(kNoText);
        return;
    }
    stopTimer();
    if (SmartComponent* to = PageAt(mToIndex))
    {
        to->setTopLeftPosition(0, 0);
        to->repaint();
    }
    // The index moves on and the timer is stopped before the signal, so a slot can start the next
    // slide. The signal stays last because a slot may delete the group.
    mFromIndex = mToIndex;
    mChangeFinished();
}

void SlidingTabbedGroupControlled::SetMotionBlur(SmartComponent* page, float amount, bool horizontal)
{
    if (auto* blurable = dynamic_cast<BlurableComponent*>(page))
        blurable->SetMotionBlur(amount, horizontal);
}

void SlidingTabbedGroupControlled::StopMotionBlur(SmartComponent* page)
{
    if (auto* blurable = dynamic_cast<BlurableComponent*>(page))
        blurable->EndMotionBlur();
}

} // namespace Velquin::JuceVelquinLib
