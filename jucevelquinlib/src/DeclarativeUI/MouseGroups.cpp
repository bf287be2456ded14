/*
 * Turns raw hover and drag callbacks into single enter and exit notifications, sent as signals.
 * Mouse events from a component and its descendants only record a pending state; an asynchronous
 * update compares it with the last reported one and calls the enter or exit hook if they differ.
 * Drags are reported at once, with a flag that suppresses repeats. A signal object exists only
 * after CreateSignal was called with its name, so each emission tests for it first.
 */
#include "jucevelquinlib/src/DeclarativeUI/MouseGroups.h"

namespace Velquin::JuceVelquinLib::DeclarativeUI {

namespace {

using VoidSignal = boost::signals2::signal<void()>;
using IntSignal = boost::signals2::signal<void(int)>;

// A null signal means its name was never requested through CreateSignal, and nothing is sent.
template <typename Signal, typename... Args>
void EmitIfCreated(const std::unique_ptr<Signal>& signal, Args... args)
{
    if (signal)
        (*signal)(args...);
}

// Builds one of a group's three signals (enter, exit, is-over) when the name is one of them.
bool CreateGroupSignal(Signals& owner, const std::string& name, const char* enterName, const char* exitName,
                       const char* overName, std::unique_ptr<VoidSignal>& enter, std::unique_ptr<VoidSignal>& exit,
                       std::unique_ptr<IntSignal>& over)
{
    if (name == enterName || name == exitName)
    {
        auto& target = name == enterName ? enter : exit;
        target = std::make_unique<VoidSignal>();
        // The owner is handed a raw pointer; the signal itself stays owned by the group's
        // unique_ptr member.
        owner.RegisterSignal<void()>(name, target.get());
        return true;
    }
    if (name == overName)
    {
        over = std::make_unique<IntSignal>();
        owner.RegisterSignal<void(int)>(name, over.get());
        return true;
    }
    // False lets the caller pass the name on to SmartComponent::CreateSignal.
    return false;
}

} // namespace

void SmartComponentOver::PaintOverlay(juce::Graphics& g)
{
    // The qualified call bypasses this class's empty Draw; an unqualified one would paint nothing.
    // The base overlay then lands on top of it.
    SmartComponent::Draw(g);
    SmartComponent::PaintOverlay(g);
}

// ---- MouseEnterGroup ----

MouseEnterGroup::MouseEnterGroup(SmartComponent* component) : mComponent(component), mListener(*this)
{
    // The true argument also delivers events from nested children, without which moving onto a
    // child would look like leaving the group.
    mComponent->addMouseListener(&mListener, true);
}

// As a base listed after SmartComponent, this part is destroyed first, so the component can still
// be used here. Cancelling keeps a queued update from calling into a destroyed group.
MouseEnterGroup::~MouseEnterGroup()
{
    mComponent->removeMouseListener(&mListener);
    mListener.cancelPendingUpdate();
}

void MouseEnterGroup::Record(bool inside, const juce::MouseEvent& event)
{
    // Only the latest state survives until the update runs. Moving from the component onto a child
    // records false, then true; the update finds true already reported and stays silent.
    mPendingInside = inside;
    // The event may come from a child, so its position is converted to the group component's
    // coordinates. It is held by pointer because a MouseEvent cannot be assigned.
    mLastEvent = std::make_unique<juce::MouseEvent>(event.getEventRelativeTo(mComponent));
    mListener.triggerAsyncUpdate();
}

void MouseEnterGroup::Helper::mouseEnter(const juce::MouseEvent& event)
{
    mGroup.Record(true, event);
}

void MouseEnterGroup::Helper::mouseExit(const juce::MouseEvent& event)
{
    mGroup.Record(false, event);
}

void MouseEnterGroup::Helper::handleAsyncUpdate()
{
    if (mGroup.mPendingInside == mGroup.mMouseInside || !mGroup.mLastEvent)
        return;
    // The state changes before the hook runs, so IsMouseInsideGroup already gives the new answer
    // there. The local copy of the event stays valid even if the hook causes another one to be
    // recorded.
    mGroup.mMouseInside = mGroup.mPendingInside;
    const juce::MouseEvent event = *mGroup.mLastEvent;
    if (mGroup.mMouseInside)
        mGroup.OnGroupMouseEnter(event);
    else
        mGroup.OnGroupMouseExit(event);
}

// ---- SmartComponentMouseGroup ----

SmartComponentMouseGroup::SmartComponentMouseGroup(const std::string& name)
    : SmartComponent(name), MouseEnterGroup(this)
{
}

SmartComponentMouseGroup::~SmartComponentMouseGroup() = default;

void SmartComponentMouseGroup::OnGroupMouseEnter(const juce::MouseEvent&)
{
    EmitIfCreated(mEnterVoid);
    EmitIfCreated(mIsOver, 1);
}

void SmartComponentMouseGroup::OnGroupMouseExit(const juce::MouseEvent&)
{
    EmitIfCreated(mExitVoid);
    EmitIfCreated(mIsOver, 0);
}

void SmartComponentMouseGroup::InitAfterAllGUILoaded(juce::Component*)
{
    // Gives listeners a defined "not over" value once the GUI is loaded, before any crossing has
    // happened.
    EmitIfCreated(mIsOver, 0);
}

bool SmartComponentMouseGroup::CreateSignal(const std::string& name)
{
    return CreateGroupSignal(*this, name, "MouseEnterVoid", "MouseExitVoid", "MouseIsOverGroup", mEnterVoid, mExitVoid,
                             mIsOver) ||
           SmartComponent::CreateSignal(name);
}

// ---- DropComponentMouseGroup ----

DropComponentMouseGroup::~DropComponentMouseGroup() = default;

void DropComponentMouseGroup::itemDragEnter(const SourceDetails&)
{
    // A repeated enter without an accepted exit is ignored. For example, an exit at (35, 12)
    // leaves mItemOver set, so the enter that follows it emits nothing.
    if (mItemOver)
        return;
    mItemOver = true;
    EmitIfCreated(mEnterVoid);
    EmitIfCreated(mIsOver, 1);
}

void DropComponentMouseGroup::itemDragExit(const SourceDetails& details)
{
    // JUCE reports a drag leaving with (0, 0); other exits come from moving over children.
    if (!mItemOver || details.localPosition != juce::Point<int>())
        return;
    mItemOver = false;
    EmitIfCreated(mExitVoid);
    EmitIfCreated(mIsOver, 0);
}

void DropComponentMouseGroup::InitAfterAllGUILoaded(juce::Component*)
{
    EmitIfCreated(mIsOver, 0);
}

bool DropComponentMouseGroup::CreateSignal(const std::string& name)
{
    return CreateGroupSignal(*this, name, "ItemDragEnterVoid", "ItemDragExitVoid", "ItemDragIsOverGroup", mEnterVoid,
                             mExitVoid, mIsOver) ||
           SmartComponent::CreateSignal(name);
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
