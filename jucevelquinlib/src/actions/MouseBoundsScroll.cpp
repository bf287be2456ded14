/*
 * Scrolls a time ruler sideways while a point of an editor is dragged past the edge of the visible
 * width. Create looks up both widgets by name, and the constructor listens to them. A drag runs
 * one tick at once and starts a timer that repeats ticks until the mouse is released, so scrolling
 * goes on while the pointer rests. A tick first redelivers the last drag, corrected by the stored
 * step, then computes the next step and moves the ruler by it.
 */
#include "jucevelquinlib/src/actions/MouseBoundsScroll.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"
#include "jucevelquinlib/src/widgets/DraggablePoint.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"
#include "jucevelquinlib/src/widgets/TimeRuler.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::XmlBuildContext;

namespace {

constexpr char kLocation[] = "MouseBoundsScroll::Create";

} // namespace

std::unique_ptr<DeclarativeUI::ISmartComponentListener> MouseBoundsScroll::Create(XmlNode* node,
                                                                                 const std::string& name,
                                                                                 XmlBuildContext& context)
{
    // Both names are looked up immediately, so the editor and the ruler must already be in the
    // context when this node is read.
    const std::string draggedName = ApplyStringAliases(ActionXml::Required(node, "dragged-comp"), context.mStringConstants);
    SmartComponent* dragged = context.FindComponent(draggedName);
    if (dragged == nullptr)
        throw CException("Dragged Comp " + draggedName + " not found for MouseBoundsScroll " + name, kLocation, 132);
    if (dynamic_cast<IMouseBoundsScrollComp*>(dragged) == nullptr)
        throw CException("Dragged Comp " + draggedName + " is not a IMouseDragAutoComp ", kLocation, 136);
    const std::string rulerText = ActionXml::Required(node, "time-ruler");
    const std::string rulerName = ApplyStringAliases(rulerText, context.mStringConstants);
    SmartComponent* found = context.FindComponent(rulerName);
    if (found == nullptr)
        throw CException("TimeRuler " + rulerName + " not found for MouseBoundsScroll " + name, kLocation, 145);
    auto* ruler = dynamic_cast<TimeRuler*>(found);
    if (ruler == nullptr)
        throw CException("TimerRuler " + rulerText + " is not a TimeRuler ", kLocation, 149);
    return std::make_unique<MouseBoundsScroll>(name, ruler, dragged);
}

MouseBoundsScroll::MouseBoundsScroll(const std::string& name, TimeRuler* ruler, SmartComponent* dragged)
    : ISmartComponentListener(name), mRuler(ruler), mEditor(dynamic_cast<IMouseBoundsScrollComp*>(dragged)),
      mDragged(dragged)
{
    mListening.Listen(dragged);
    // Only for its destruction: a tick must not reach a ruler that went.
    if (static_cast<SmartComponent*>(ruler) != dragged)
        mListening.Listen(ruler);
}

MouseBoundsScroll::~MouseBoundsScroll()
{
    stopTimer();
}

// Losing either widget ends the scrolling for good, since nothing here sets the pointers again.
void MouseBoundsScroll::Forget()
{
    stopTimer();
    mListening.LeaveAll();
    mRuler = nullptr;
    mEditor = nullptr;
    mDragged = nullptr;
}

void MouseBoundsScroll::onSmartComponentDestroyed(SmartComponent* component)
{
    // The dying component leaves the listening list first, before Forget calls LeaveAll on what
    // remains.
    mListening.Forget(component);
    Forget();
}

// Returns the shift for the ruler's x, positive to the right, or 0 when no scrolling is needed.
// With a visible width of 400, a ruler at x -100 that is 1000 wide, a margin of 5 and a drag value
// of 520, p is 420, which passes 395, so the step is -25.
std::int32_t MouseBoundsScroll::ComputeStep()
{
    if (!IsFollowing() || mEditor == nullptr)
        return 0;
    const juce::Rectangle<int> r = mRuler->getBounds();
    const std::int32_t visible = mRuler->GetFullWidth();
    const IMouseBoundsScrollComp::DragState& drag = mEditor->mDragState;
    std::int32_t margin = 0;
    // Half the diameter keeps the whole point in view, not just its centre; other components get a
    // margin of 0.
    if (const auto* point = dynamic_cast<const DraggablePoint*>(mEditor->GetDraggedComponent(drag.pointIndex)))
        margin = static_cast<std::int32_t>(point->GetDiameter() * 0.5f);
    const std::int32_t p = drag.value + r.getX();
    std::int32_t d = 0;
    if (p < margin)
        d = margin - p;
    else if (p > visible - margin)
        d = (visible - margin) - p;
    // Neither end of the ruler may come inside the window.
    if (d > -r.getX())
        d = -r.getX();
    else if (visible - (r.getX() + d) > r.getWidth())
        d = visible - r.getWidth() - r.getX();
    return d;
}

void MouseBoundsScroll::onSmartComponentMouseDrag(SmartComponent*, const juce::MouseEvent&)
{
    if (!IsFollowing())
        return;
    if (!mInTick)
        timerCallback();
    // The tick may have met the end of the editor or the ruler.
    if (!IsFollowing() || isTimerRunning())
        return;
    mStep = ComputeStep();
    // Starting a running timer restarts its countdown, so the check above keeps quick drags from
    // putting off the next tick.
    startTimer(kTickMs);
}

void MouseBoundsScroll::onSmartComponentMouseUp(SmartComponent*, const juce::MouseEvent&)
{
    stopTimer();
}

void MouseBoundsScroll::timerCallback()
{
    // The redelivered drag can come back through onSmartComponentMouseDrag; mInTick stops it from
    // nesting a second tick.
    if (!IsFollowing() || mInTick)
        return;
    mInTick = true;
    try
    {
        IMouseBoundsScrollComp::DragState& drag = mEditor->mDragState;
        if (mStep != 0 && drag.pointIndex != -1 && drag.event != nullptr)
            if (auto* point = dynamic_cast<DraggablePoint*>(mEditor->GetDraggedComponent(drag.pointIndex)))
            {
                // The ruler moved by mStep in the tick before, so the drag start shifts the
                // opposite way: a step of -25 gives +25.
                point->MoveDragStartX(-mStep);
                // A copy: the editor replaces its record while it handles the drag.
                const juce::MouseEvent event = *drag.event;
                point->mouseDrag(event);
            }
        // The redelivered drag may have closed the editor or the ruler.
        if (IsFollowing())
        {
            // Computed only now because the redelivered drag may have changed the drag value.
            mStep = ComputeStep();
            if (mStep != 0)
            {
                const juce::Rectangle<int> r = mRuler->getBounds();
                // Holds x between visible width minus ruler width and 0, here -600 to 0 for 400
                // and 1000.
                const int x = std::max(mRuler->GetFullWidth() - r.getWidth(), std::min(r.getX() + mStep, 0));
                mRuler->setBounds(x, r.getY(), r.getWidth(), r.getHeight());
                mRuler->MoveAnchorX(mStep);
            }
        }
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, GetName(), ": scroll tick ignored: ", e.what());
    }
    // Reached after a caught exception too, otherwise every later tick would return early.
    mInTick = false;
}

} // namespace Velquin::JuceVelquinLib
