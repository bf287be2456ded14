/*
 * Keeps a position on screen and a pair of parameters in step, in both directions. A drag turns
 * the pointer into an X and a Y value, writes them through EditGestures and then reads them back
 * from the bound controllers, so the place shown is the one the controllers hold. A change from
 * elsewhere arrives at UpdateViewFromModel and takes the same reading path. Screen y grows
 * downward and the Y parameter upward, so Y is flipped both ways.
 */
#include "jucevelquinlib/src/widgets/XYParameterPin.h"

#include "basictools/CException.h"
#include "basictools/xml_tools/XmlNumbers.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/Showing.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/CableEndpoints.h"
#include "jucevelquinlib/src/widgets/Joystick.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

float ValueOf(IViewControlled& view, std::int32_t id)
{
    IParameterController* controller = FindBoundController(view, id);
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

// Each bound parameter back to its default, each a host write of its own.
void WriteDefaults(IViewControlled& view, EditGestures& gestures, bool notify)
{
    // The one-off spans the whole loop, so the writes are framed for the host even when no drag is
    // held. Entries without a controller are passed over.
    const EditGestures::OneOff oneOff(gestures);
    for (const ParamControllerEntry& entry : view.GetEntries())
        if (IParameterController* controller = entry.controller.get())
            gestures.WriteValue(entry.paramId, controller->GetDefaultValue(), notify);
}

std::int64_t HighResolutionNs()
{
    return static_cast<std::int64_t>(juce::Time::highResolutionTicksToSeconds(juce::Time::getHighResolutionTicks()) *
                                     1.0e9);
}

} // namespace

// ---- Pad ----

VocalFilterComponentXY* VocalFilterComponentXY::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    // XYParameterIds throws for fewer than two parameters, which lets the other methods index
    // mParamIds[0] and [1] without a check.
    const ParametersAttributes parameters(node, name, context);
    return new VocalFilterComponentXY(name, XYParameterIds(parameters, "XY pad", name), context.mBuilder);
}

VocalFilterComponentXY::VocalFilterComponentXY(const std::string& name, const std::vector<std::int32_t>& ids,
                                               IParameterControllerGenerator* generator)
    : SmartComponent(name), IViewControlled(generator, ids, this), mParamIds(ids), mGestures(*this, *this)
{
    RegisterSlot<void()>("initcurrentxy", [this] { GuardedCall(*this, "initcurrentxy", [this] { InitCurrentXY(); }); });
}

VocalFilterComponentXY::~VocalFilterComponentXY()
{
    // A widget deleted in the middle of a drag gets no mouseUp, so gestures still open are ended
    // here.
    mGestures.CloseAll();
}

void VocalFilterComponentXY::UpdateAfterChildrenLoading()
{
    mReferenceHeight = getHeight();
}

void VocalFilterComponentXY::mouseDown(const juce::MouseEvent& event)
{
    mIsDragging = true;
    mGestures.Hold();
    SmartComponent::mouseDown(event);
}

void VocalFilterComponentXY::mouseUp(const juce::MouseEvent& event)
{
    mIsDragging = false;
    mGestures.Release();
    SmartComponent::mouseUp(event);
}

void VocalFilterComponentXY::mouseDrag(const juce::MouseEvent& event)
{
    if (!mIsDragging)
        return;
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    if (w <= 0.0f || h <= 0.0f)
        return;
    const float cx = w * 0.5f;
    const float cy = h * 0.5f;
    float x = static_cast<float>(event.x);
    float y = static_cast<float>(event.y);
    const float dx = x - cx;
    const float dy = y - cy;
    // In a 200 by 200 pad the radius is 100. A pointer at (200, 200) gives a d2 of 20000 against
    // 10000, so pull is about 0.707 and the point becomes about (170.7, 170.7): mX and mY are
    // about 0.854, the Y parameter about 0.146.
    const float d2 = dx * dx + dy * dy;
    if (d2 > cx * cy)
    {
        // Onto the circle of radius sqrt(cx cy).
        const float pull = std::sqrt(cx * cy / d2);
        x = cx + dx * pull;
        y = cy + dy * pull;
    }
    mX = x / w;
    mY = y / h;
    GuardedCall(*this, "pad drag", [&] {
        mGestures.WriteValue(mParamIds[0], mX, false);
        mGestures.WriteValue(mParamIds[1], 1.0f - mY, false);
    });
    // One call serves both axes, because Refresh ignores the id. The dot then shows what the
    // controllers hold, not the raw pointer.
    UpdateViewFromModel(mParamIds[0]);
    SmartComponent::mouseDrag(event);
}

void VocalFilterComponentXY::Refresh()
{
    // While the pad is not showing, the stored dot stays as it is; visibilityChanged and
    // UpdateChildrenBounds call this again to catch up.
    if (!IsShowingInWindow(*this))
        return;
    mX = ValueOf(*this, mParamIds[0]);
    mY = 1.0f - ValueOf(*this, mParamIds[1]);
    repaint();
}

void VocalFilterComponentXY::UpdateViewFromModel(std::int32_t)
{
    Refresh();
}

void VocalFilterComponentXY::visibilityChanged()
{
    Refresh();
}

void VocalFilterComponentXY::Draw(juce::Graphics& g)
{
    g.fillAll(mBackgroundColour);
    // Before the children are loaded there is no reference size for the dot.
    if (mReferenceHeight <= 0)
        return;
    const float s = static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight);
    const float e = 24.0f * s;
    // The dot's room is reduced by its own size, so at 0 and 1 it touches the edges from inside:
    // in a pad 300 wide, a dot of 48 at X 1 starts at 252.
    const float fx = (static_cast<float>(getWidth()) - e) * mX;
    const float fy = (static_cast<float>(getHeight()) - e) * mY;
    const auto centreX = static_cast<float>(getWidth() / 2);
    const auto centreY = static_cast<float>(getHeight() / 2);
    // Distance from the pad's centre to the dot's centre, so the ring passes through the middle of
    // the dot and all but vanishes when mX and mY are 0.5.
    const float r = std::hypot(fx + e / 2.0f - centreX, fy + e / 2.0f - centreY);
    const juce::Colour colour = GetForegroundFill();
    g.setColour(colour);
    g.drawEllipse(centreX - r, centreY - r, 2.0f * r, 2.0f * r, 2.0f * s);
    g.setColour(colour.withAlpha(static_cast<juce::uint8>(0x33)));
    g.fillEllipse(centreX - r, centreY - r, 2.0f * r, 2.0f * r);
    g.setColour(colour.withAlpha(static_cast<juce::uint8>(0xCC)));
    g.fillEllipse(fx, fy, e, e);
}

void VocalFilterComponentXY::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    Refresh();
}

void VocalFilterComponentXY::ResetToDefault(bool notify)
{
    WriteDefaults(*this, mGestures, notify);
    for (std::size_t i = 0; i < GetOwnedChildCount(); ++i)
        if (auto* child = dynamic_cast<IViewControlled*>(GetOwnedChild(i)))
            child->ResetToDefault(notify);
}

void VocalFilterComponentXY::InitCurrentXY()
{
    // The test is on the dot, so a pad whose parameters both read 0.5 counts as unmoved too. 0.5
    // is exact in a float, hence the plain comparison.
    if (mX != 0.5f || mY != 0.5f)
        return;
    mX = 0.6f;
    mY = 0.6f;
    {
        const EditGestures::OneOff oneOff(mGestures);
        mGestures.WriteValue(mParamIds[0], 0.6f, false);
        mGestures.WriteValue(mParamIds[1], 0.4f, false);
    }
    repaint();
}

// ---- Pin ----

void XYParameterPinTimer::timerCallback()
{
    if (mPin != nullptr && !mPin->Step(mPin->Now()))
        stopTimer();
}

XYParameterPin* XYParameterPin::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    // Held by a unique_ptr because a bad time-ms throws after the pin exists; release hands it to
    // the caller. Without time-ms no timer is made, and the pin jumps.
    auto pin = std::make_unique<XYParameterPin>(name, XYParameterIds(parameters, "XY pin", name), context.mBuilder);
    if (const XmlAttribute* time = UIBuilderUtils::GetAttribute("time-ms", node, StyleNodeOf(node, context)))
    {
        const std::int32_t ms = ParseDecimalInt(std::string(time->value(), time->value_size()));
        if (ms < 0)
            VTHROW("XY pin " + name + ": time-ms " + DecimalText(ms) + " below 0");
        pin->SetTimeMs(ms);
    }
    return pin.release();
}

XYParameterPin::XYParameterPin(const std::string& name, const std::vector<std::int32_t>& ids,
                               IParameterControllerGenerator* generator)
    : SmartComponent(name), IViewControlled(generator, ids, this), mParamIds(ids), mClock(HighResolutionNs),
      mGestures(*this, *this)
{
    Parent();
}

XYParameterPin::~XYParameterPin()
{
    // The timer holds a bare pointer to this pin, so it goes first.
    mTimer.reset();
    mGestures.CloseAll();
}

void XYParameterPin::SetTimeMs(std::int32_t timeMs)
{
    mTimeMs = std::max(timeMs, 0);
    mTimer = std::make_unique<XYParameterPinTimer>(this);
}

SmartComponent* XYParameterPin::Parent()
{
    // The cast is cached and done again once the pin has another parent. The result is null
    // without a parent or when the parent is no SmartComponent.
    if (mParent == nullptr || mParent != getParentComponent())
        mParent = dynamic_cast<SmartComponent*>(getParentComponent());
    return mParent;
}

float XYParameterPin::Value(std::size_t axis)
{
    return ValueOf(*this, mParamIds[axis]);
}

void XYParameterPin::UpdatePosition(bool animate)
{
    int x = 0;
    int y = 0;
    if (SmartComponent* parent = Parent())
    {
        // For a 20 by 20 pin in a 200 by 100 parent, X 0.5 gives 180 * 0.5 = 90, and Y 0.25 gives
        // 100 - 20 - 20 = 60. Y 1 is the top, 0, and Y 0 the bottom, 80.
        x = static_cast<int>(static_cast<float>(parent->getWidth() - getWidth()) * Value(0));
        y = parent->getHeight() - static_cast<int>(static_cast<float>(parent->getHeight() - getHeight()) * Value(1)) -
            getHeight();
    }
    // The first placement jumps, because the pin has no earlier parameter position to glide from.
    const bool glide = mTimeMs != 0 && animate && mPositionedOnce && mTimer != nullptr;
    mPositionedOnce = true;
    if (!glide)
    {
        // A glide left running would pull the pin back to its old target.
        if (mTimer != nullptr)
            mTimer->stopTimer();
        setTopLeftPosition(x, y);
        return;
    }
    mAnimStartX = getX();
    mAnimStartY = getY();
    mAnimTargetX = x;
    mAnimTargetY = y;
    mAnimStartTimeNs = mClock();
    mTimer->stopTimer();
    mTimer->startTimer(kStepMs);
}

bool XYParameterPin::Step(std::int64_t nowNs)
{
    const std::int64_t elapsedMs = (nowNs - mAnimStartTimeNs) / 1000000;
    // Progress comes from elapsed time, not from a count of ticks, so late ticks do not lengthen
    // the glide. At 50 of 100 ms, a move from 90 to 190 stands at 140.
    const double t = mTimeMs > 0 ? static_cast<double>(elapsedMs) / mTimeMs : 1.0;
    if (t >= 1.0)
    {
        setTopLeftPosition(mAnimTargetX, mAnimTargetY);
        return false;
    }
    setTopLeftPosition(static_cast<int>(mAnimStartX * (1.0 - t) + mAnimTargetX * t),
                       static_cast<int>(mAnimStartY * (1.0 - t) + mAnimTargetY * t));
    return true;
}

void XYParameterPin::UpdateViewFromModel(std::int32_t)
{
    UpdatePosition(true);
}

void XYParameterPin::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    UpdatePosition(false);
}

void XYParameterPin::parentSizeChanged()
{
    UpdatePosition(false);
}

void XYParameterPin::mouseEnter(const juce::MouseEvent&)
{
    repaint();
}

void XYParameterPin::mouseExit(const juce::MouseEvent&)
{
    repaint();
}

void XYParameterPin::mouseDown(const juce::MouseEvent& event)
{
    mDragStartX = getX();
    mDragStartY = getY();
    mGestures.Hold();
    SmartComponent::mouseDown(event);
}

void XYParameterPin::mouseDrag(const juce::MouseEvent& event)
{
    if (!mGestures.IsHeld())
        return;
    // Counting from the pin's place at mouseDown keeps the grabbed spot under the pointer. With a
    // span of 180, a start at 90 and a drag of 45, X is 135 / 180 = 0.75.
    const int nx = mDragStartX + event.getDistanceFromDragStartX();
    const int ny = mDragStartY + event.getDistanceFromDragStartY();
    // Preset with the current values, so an axis without room, or a pin without a parent, writes
    // back what it already has.
    mX = Value(0);
    mY = Value(1);
    if (SmartComponent* parent = Parent())
    {
        // A pin as large as its parent along an axis has no room to move there: that value stays.
        const int spanX = parent->getWidth() - getWidth();
        const int spanY = parent->getHeight() - getHeight();
        if (spanX > 0)
            mX = std::clamp(static_cast<float>(nx) / static_cast<float>(spanX), 0.0f, 1.0f);
        if (spanY > 0)
            mY = 1.0f - std::clamp(static_cast<float>(ny) / static_cast<float>(spanY), 0.0f, 1.0f);
    }
    GuardedCall(*this, "pin drag", [&] {
        mGestures.WriteValue(mParamIds[0], mX, false);
        mGestures.WriteValue(mParamIds[1], mY, false);
    });
    UpdatePosition(false);
    SmartComponent::mouseDrag(event);
}

void XYParameterPin::mouseUp(const juce::MouseEvent& event)
{
    mGestures.Release();
    SmartComponent::mouseUp(event);
}

void XYParameterPin::ResetToDefault(bool notify)
{
    WriteDefaults(*this, mGestures, notify);
    UpdatePosition(true);
}

} // namespace Velquin::JuceVelquinLib
