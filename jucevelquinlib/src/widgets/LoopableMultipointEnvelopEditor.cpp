/*
 * Adds a loop region to the multi-point envelope editor: two pins that snap to points mark its
 * start and end, and while the loop is off the end index serves as the marked sustain point
 * instead. FindRoles ties three parameters to these roles, and the others go to the base class. A
 * pin drag or double-click changes the indices and writes them to the parameters; a parameter
 * change comes back through UpdateViewFromModel, which corrects impossible pairs and writes the
 * correction. Adding or removing a point with notification shifts both indices so that they follow
 * their points.
 */
#include "jucevelquinlib/src/widgets/LoopableMultipointEnvelopEditor.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/Showing.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/CurvePointsModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {
// Transparent white stands for "no colour chosen": a point found with it is given
// mReadSegmentColour.
constexpr juce::uint32 kNoPointColour = 0x00FFFFFFu;
}

// Kind 0 is the start pin and 1 the end pin. The owner holds the pin, so the plain back pointer
// stays valid for the pin's life.
LoopableMultipointEnvelopEditor::LooperPin::LooperPin(const std::string& name, int kind,
                                                      LoopableMultipointEnvelopEditor* owner)
    : SmartComponent(name), mKind(kind), mOwner(owner)
{
    setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
}

void LoopableMultipointEnvelopEditor::LooperPin::mouseDown(const juce::MouseEvent& e)
{
    SmartComponent::mouseDown(e);
    // The drag adds the mouse's offset to this position rather than to the current one, because
    // the pin jumps from point to point during the drag and the jumps would otherwise add up.
    mOriginX = getX();
    mOriginY = getY();
    // The first pin pressed keeps the drag. A second one pressed meanwhile, as on a touch screen,
    // does not take it over, and OnPinDragged ignores its moves.
    if (mOwner->mDraggedPin == -1)
        mOwner->mDraggedPin = mKind;
    mOwner->GestureStarted();
}

void LoopableMultipointEnvelopEditor::LooperPin::mouseDrag(const juce::MouseEvent& e)
{
    SmartComponent::mouseDrag(e);
    mOwner->Guarded("pin drag", [this, &e] {
        mOwner->OnPinDragged(mKind, {juce::roundToInt(e.position.x - e.mouseDownPosition.x) + mOriginX,
                                     juce::roundToInt(e.position.y - e.mouseDownPosition.y) + mOriginY});
    });
}

void LoopableMultipointEnvelopEditor::LooperPin::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    // Only the pin that holds the drag releases it, but GestureEnded runs for either pin, to match
    // the GestureStarted of its press.
    if (mOwner->mDraggedPin == mKind)
        mOwner->mDraggedPin = -1;
    mOwner->GestureEnded();
}

LoopableMultipointEnvelopEditor::LoopableMultipointEnvelopEditor(const std::string& name, UIBuilder* builder,
                                                                 const std::vector<std::int32_t>& ids)
    : BasicMultiPointEnvelopEditor(name, builder, ids)
{
    mPins[0] = std::make_unique<LooperPin>(name + "StartPin", 0, this);
    mPins[1] = std::make_unique<LooperPin>(name + "EndPin", 1, this);
}

LoopableMultipointEnvelopEditor::~LoopableMultipointEnvelopEditor()
{
    // Gestures still open are closed first, since a pin destroyed while pressed gets no mouseUp to
    // end its own.
    mGestures.CloseAll();
    for (auto& pin : mPins)
        removeChildComponent(pin.get());
}

void LoopableMultipointEnvelopEditor::WriteIndex(std::int32_t id, int index)
{
    Write(id, IndexValue(index));
}

void LoopableMultipointEnvelopEditor::MarkSustain(int index, bool marked)
{
    if (DraggablePoint* point = GetPoint(index))
        point->SetDisplayImage(marked);
}

void LoopableMultipointEnvelopEditor::ReadAttributes(const ParametersAttributes& parameters, XmlNode* node,
                                                     XmlBuildContext& context)
{
    BasicMultiPointEnvelopEditor::ReadAttributes(parameters, node, context);
    const XmlNode* style = UIBuilderUtils::GetStyleNode(UIBuilderUtils::GetAttribute("predefined-style", node, nullptr),
                                                        context.mPredefinedStyles, context.mStringConstants);
    if (const XmlAttribute* a = UIBuilderUtils::GetAttribute("pin-color", node, style))
        mPinColour = AColour::GetColourFromAttribute(a, context);
    // The size is a fraction of the editor's height, cut to whole pixels: 0.07 of a height of 250
    // gives 17.
    mPinSize = static_cast<float>(UIBuilderUtils::GetOptionalDoubleAttribute("pin-size", node, style, 0.07, context));
    if (const XmlAttribute* a = UIBuilderUtils::GetAttribute("loop-color", node, style))
        mLoopColour = AColour::GetColourFromAttribute(a, context);
    // Sets the smallest distance between start and end: 0 points when an empty loop is allowed,
    // else 1. The handlers below call it g.
    if (const XmlAttribute* a = UIBuilderUtils::GetAttribute("support-empty-loop", node, style))
        mSupportEmptyLoop = GetBoolAttributeWithConstants(a, node->name(), context.mNumberConstants);
}

// Roles are found by a part of the parameter's name, and the first match wins. All three are reset
// first, so a role without a parameter stays -1 after a repeated search too, and
// UpdateViewFromModel ignores that value.
void LoopableMultipointEnvelopEditor::FindRoles()
{
    BasicMultiPointEnvelopEditor::FindRoles();
    mLoopEndId = mLoopStartId = mLoopSwitchId = -1;
    for (const ParamControllerEntry& entry : GetEntries())
    {
        if (!entry.controller)
            continue;
        const std::string& name = entry.controller->GetName();
        if (mLoopEndId == -1 && name.find("Sustain Point") != std::string::npos)
            mLoopEndId = entry.paramId;
        else if (mLoopStartId == -1 && name.find("Loop Start") != std::string::npos)
            mLoopStartId = entry.paramId;
        else if (mLoopSwitchId == -1 && name.find("Display Sust Point") != std::string::npos)
            mLoopSwitchId = entry.paramId;
    }
}

void LoopableMultipointEnvelopEditor::UpdateAfterChildrenLoading()
{
    mReferenceHeight = getHeight();
    CreatePoints(false);
    for (auto& point : mPoints)
        if (point->mColour == juce::Colour(kNoPointColour))
        {
            point->mColour = mReadSegmentColour;
            point->repaint();
        }
    const int side = static_cast<int>(static_cast<float>(getHeight()) * mPinSize);
    for (auto& pin : mPins)
    {
        pin->setSize(side, side);
        pin->setVisible(true);
        addChildComponent(pin.get());
    }
    // The switch comes first because the handling of the loop end depends on mLoopOn. The handlers
    // return early when an index has not changed, so both pins are placed explicitly afterwards.
    UpdateViewFromModel(mLoopSwitchId);
    UpdateViewFromModel(mLoopEndId);
    UpdateViewFromModel(mLoopStartId);
    PlacePin(0);
    PlacePin(1);
}

void LoopableMultipointEnvelopEditor::UpdateChildrenBounds()
{
    BasicMultiPointEnvelopEditor::UpdateChildrenBounds();
    const int side = static_cast<int>(static_cast<float>(getHeight()) * mPinSize);
    for (auto& pin : mPins)
        if (pin)
            pin->setSize(side, side);
    if (mPins[0])
    {
        PlacePin(0);
        PlacePin(1);
    }
}

// The start pin has its left edge on its point, the end pin its right edge. For a point at x = 200
// and a pin 14 wide, the start pin goes to 200 and the end pin to 186. An index without a point
// puts the pin left of the visible area.
void LoopableMultipointEnvelopEditor::PlacePin(int kind)
{
    LooperPin* pin = GetPin(kind);
    if (pin == nullptr)
        return;
    const int index = kind == 0 ? mLoopStart : mLoopEnd;
    const bool valid = index >= 0 && index < mN;
    int x = valid ? GetPointCentre(index).x : -1;
    if (kind == 1)
        x -= pin->getWidth();
    pin->setTopLeftPosition(x, 0);
    repaint();
}

void LoopableMultipointEnvelopEditor::PaintOverlay(juce::Graphics& g)
{
    LooperPin* start = GetPin(0);
    LooperPin* end = GetPin(1);
    if (!mLoopOn || start == nullptr || end == nullptr || !start->isVisible() || !end->isVisible())
        return;
    const float a = static_cast<float>(start->getX());
    const float w = static_cast<float>(start->getWidth());
    const int h = start->getHeight();
    const float e = static_cast<float>(end->getX());
    const float H = static_cast<float>(getHeight());
    g.setColour(mLoopColour);
    // The end pin's right edge is the loop's end, hence e + w. With a = 50, e = 186 and w = 14 the
    // area is 150 wide and runs from 50 to 200.
    g.fillRect(juce::Rectangle<float>(a, static_cast<float>(h / 2), e + w - a, H));
    g.setColour(mPinColour);
    g.drawLine(a, 0.0f, a, H, 1.77f);
    g.drawLine(e + w, 0.0f, e + w, H, 1.77f);
    juce::Path flags;
    flags.addTriangle(a, 0.0f, a + w, static_cast<float>(h / 2), a, static_cast<float>(h));
    flags.addTriangle(e + w, 0.0f, e + w, static_cast<float>(h), e, static_cast<float>(h / 2));
    g.fillPath(flags);
}

void LoopableMultipointEnvelopEditor::OnPinDragged(int kind, juce::Point<int> position)
{
    if (kind != mDraggedPin || mN < 2)
        return;
    int nearest = 0;
    int best = std::numeric_limits<int>::max();
    for (int i = 0; i < mN; ++i)
    {
        const int distance = std::abs(GetPointCentre(i).x - position.x);
        // The strict comparison gives a tie to the point with the lower index.
        if (distance < best)
        {
            best = distance;
            nearest = i;
        }
    }
    const int current = kind == 0 ? mLoopStart : mLoopEnd;
    // Movement around the point already chosen writes nothing to the parameter.
    if (nearest == current)
        return;
    const int g = mSupportEmptyLoop ? 0 : 1;
    if (kind == 0)
    {
        mLoopStart = std::max(0, std::min(nearest, mLoopEnd - g));
        WriteIndex(mLoopStartId, mLoopStart);
    }
    else
    {
        // The limit mN - 2 is applied last, so the last point is not taken as loop end. With mN =
        // 6, mLoopStart = 2 and g = 1, nearest = 5 gives 4 and nearest = 0 gives 3.
        mLoopEnd = std::min(mN - 2, std::max(nearest, mLoopStart + g));
        WriteIndex(mLoopEndId, mLoopEnd);
    }
    PlacePin(kind);
}

// Pins and sustain mark exclude each other: turning the loop on clears the mark at mLoopEnd and
// shows the pins, turning it off does the reverse. Marks change and pins appear only in status 3.
// It may be called again with the same value, as SetStatus does to restore the display.
void LoopableMultipointEnvelopEditor::SetLoopOn(bool on)
{
    mLoopOn = on;
    if (on)
    {
        if (mLoopEnd < mN - 1 && mStatus == 3)
            MarkSustain(mLoopEnd, false);
        PlacePin(0);
        PlacePin(1);
        if (mStatus == 3)
            for (auto& pin : mPins)
            {
                pin->toFront(false);
                pin->setVisible(true);
                pin->setEnabled(true);
            }
    }
    else
    {
        if (mLoopEnd < mN - 1 && mStatus == 3)
            MarkSustain(mLoopEnd, true);
        for (auto& pin : mPins)
        {
            pin->toBack();
            pin->setVisible(false);
            pin->setEnabled(false);
        }
    }
    repaint();
}

// Accepts inner points only; the first, the last and indices out of range are ignored. Pass write
// as false when the loop end parameter already holds the index. A changed loop start is written in
// either case.
void LoopableMultipointEnvelopEditor::SetSustainPoint(int index, bool write)
{
    if (index <= 0 || index >= mN - 1)
        return;
    // The start must stay before the sustain point: with mLoopStart = 3 and index = 2 it becomes
    // 1.
    if (mLoopStart >= index && mLoopStart > 0)
    {
        mLoopStart = index - 1;
        WriteIndex(mLoopStartId, mLoopStart);
    }
    const int previous = mLoopEnd;
    mLoopEnd = index;
    if (!mLoopOn)
    {
        // The old mark is cleared before the new one is set, so that the mark survives when both
        // are the same point.
        if (previous >= 0 && previous < mN)
            MarkSustain(previous, false);
        MarkSustain(index, true);
    }
    if (write)
        WriteIndex(mLoopEndId, mLoopEnd);
    repaint();
}

void LoopableMultipointEnvelopEditor::OnPointDoubleClicked(DraggablePoint*, int index, const juce::MouseEvent&)
{
    if (mLoopOn)
        return;
    Guarded("double-click", [this, index] {
        SetSustainPoint(index, true);
        repaint();
    });
}

void LoopableMultipointEnvelopEditor::LoopEndChanged()
{
    const int s = DiscreteOf(mLoopStartId);
    mLoopStart = s;
    const int d = DiscreteOf(mLoopEndId);
    const int g = mSupportEmptyLoop ? 0 : 1;
    if (!mLoopOn)
    {
        // The last point cannot be the sustain point, so the one before it is taken and written
        // back: with mN = 6, a value of 5 becomes 4.
        if (d == mN - 1)
            SetSustainPoint(d - 1, true);
        else
            SetSustainPoint(d, false);
        return;
    }
    if (d == mLoopEnd)
        return;
    // The new end wins and the start gives way: s = 3 and d = 3 with g = 1 move the start to 2. At
    // s = 0 there is no room below, so without empty loops the next branch moves the end to 1
    // instead.
    if (s >= d && (s >= 1 || (s == 0 && mSupportEmptyLoop)))
    {
        mLoopEnd = d;
        mLoopStart = std::max(0, d - g);
        WriteIndex(mLoopStartId, mLoopStart);
        PlacePin(0);
    }
    else if (s >= d && s < 1 && !mSupportEmptyLoop)
    {
        mLoopEnd = s + 1;
        WriteIndex(mLoopEndId, mLoopEnd);
    }
    else if (d < mN - 1)
        mLoopEnd = d;
    else
    {
        mLoopEnd = std::max(0, mN - 2);
        WriteIndex(mLoopEndId, mLoopEnd);
        VLOG(LogChannel::kGui, CLog::kWarning, "[MSEG] Pt ", mLoopEnd);
    }
    PlacePin(1);
}

void LoopableMultipointEnvelopEditor::UpdateViewFromModel(std::int32_t paramId)
{
    // Must precede the comparisons below: a role not found is also -1 and would match.
    if (paramId == -1)
        return;
    if (paramId == mLoopEndId)
    {
        Guarded("loop end", [this] { LoopEndChanged(); });
        return;
    }
    if (paramId == mLoopSwitchId)
    {
        Guarded("loop switch", [this] { SetLoopOn(ValueOf(mLoopSwitchId) > 0.0f); });
        return;
    }
    if (paramId == mLoopStartId)
    {
        Guarded("loop start", [this] {
            const int d = DiscreteOf(mLoopStartId);
            const int e = DiscreteOf(mLoopEndId);
            mLoopEnd = e;
            if (d == mLoopStart)
                return;
            const int g = mSupportEmptyLoop ? 0 : 1;
            // The new start wins here and pushes the end if needed. With mN = 8 and e = 4, d = 2
            // is simply taken, while d = 5 with g = 1 moves the end to 6 and writes it. If the end
            // is on the last point, the start is set to e - g instead.
            if ((d < e || (d == e && mSupportEmptyLoop)) && e < mN - 1)
                mLoopStart = d;
            else if (e < mN - 1)
            {
                mLoopStart = d;
                mLoopEnd = d + g;
                WriteIndex(mLoopEndId, mLoopEnd);
                PlacePin(1);
            }
            else
            {
                mLoopStart = std::max(0, e - g);
                WriteIndex(mLoopStartId, mLoopStart);
            }
            PlacePin(0);
        });
        return;
    }
    BasicMultiPointEnvelopEditor::UpdateViewFromModel(paramId);
}

int LoopableMultipointEnvelopEditor::AddPoint(int px, int py, float leftTension, float newTension, bool notify)
{
    // The loop indices that follow the insertion belong to its undo step.
    if (!notify || mN >= mMaxPoints)
        return AddPointAndLoop(px, py, leftTension, newTension, notify);
    int r = -1;
    InTransaction("Adding Point", [&] { r = AddPointAndLoop(px, py, leftTension, newTension, true); });
    return r;
}

// The result is the index of the new point, negative if none was added. Loop indices at or after
// it move up by one to stay on their points: inserting at 2 turns an end of 4 into 5 and leaves a
// start of 1.
int LoopableMultipointEnvelopEditor::AddPointAndLoop(int px, int py, float leftTension, float newTension, bool notify)
{
    const int r = BasicMultiPointEnvelopEditor::AddPoint(px, py, leftTension, newTension, notify);
    if (mZeroLastY && IsShowingInWindow(*this) && notify && mN > 0)
    {
        mY[static_cast<std::size_t>(mN - 1)] = 0.0f;
        // The y value of point i has the position 2 * i + 1, so for the last of six points it is
        // 11.
        Write(GetPointParamId(2 * (mN - 1) + 1), 0.0f);
        PlacePoint(mN - 1);
    }
    if (DraggablePoint* last = GetPoint(mN - 1); last != nullptr && last->mColour == juce::Colour(kNoPointColour))
    {
        last->mColour = mReadSegmentColour;
        last->repaint();
    }
    SetEditable(mStatus == 3);
    if (r >= 0 && notify)
    {
        if (mLoopEnd >= r)
        {
            WriteIndex(mLoopEndId, mLoopEnd + 1);
            // With the loop off, mLoopEnd must still hold the old index when SetSustainPoint runs,
            // because that is where it clears the mark. The parameter has just been written, hence
            // false.
            if (mLoopOn)
            {
                ++mLoopEnd;
                PlacePin(1);
            }
            else
                SetSustainPoint(mLoopEnd + 1, false);
        }
        if (mLoopStart >= r)
        {
            ++mLoopStart;
            WriteIndex(mLoopStartId, mLoopStart);
            PlacePin(0);
        }
    }
    return r;
}

void LoopableMultipointEnvelopEditor::RemovePoint(int index, bool notify)
{
    // A call that would remove nothing or does not notify opens no undo step.
    if (!notify || mN <= mMinPoints || index <= 0 || index >= mN)
        RemovePointAndLoop(index, notify);
    else
        InTransaction("Removing Point", [&] { RemovePointAndLoop(index, true); });
}

void LoopableMultipointEnvelopEditor::RemovePointAndLoop(int index, bool notify)
{
    const int before = mN;
    BasicMultiPointEnvelopEditor::RemovePoint(index, notify);
    // An unchanged count means that the base class removed nothing, so the indices must stay too.
    if (index <= 0 || !notify || mN == before)
        return;
    // If the loop's own point is removed, its index falls to the point before: a start of 3
    // becomes 2 when point 3 goes.
    if (mLoopStart >= index)
    {
        mLoopStart = std::max(0, mLoopStart - 1);
        WriteIndex(mLoopStartId, mLoopStart);
        PlacePin(0);
    }
    if (mLoopEnd >= index)
    {
        WriteIndex(mLoopEndId, mLoopEnd - 1);
        if (!mLoopOn)
            SetSustainPoint(mLoopEnd - 1, false);
        else
        {
            mLoopEnd = std::max(0, mLoopEnd - 1);
            PlacePin(1);
        }
    }
}

// Changes the count at the end of the envelope without notification, so the loop indices are not
// shifted here. With mN = 0 there is no last point to start from, and nothing happens.
void LoopableMultipointEnvelopEditor::SetNbPoints(int count)
{
    count = LimitPointCount(count, mMinPoints, mMaxPoints);
    if (count == mN || mN == 0)
        return;
    if (count > mN)
    {
        const int grow = count - mN;
        for (int k = 0; k < grow; ++k)
        {
            // Each new point starts on top of the last one, so the curve keeps its shape.
            const juce::Point<int> last = GetPointCentre(mN - 1);
            AddPoint(last.x, last.y, 0.5f, 0.5f, false);
        }
        mX[static_cast<std::size_t>(mN - 1)] = std::clamp(GetPointX(mN - 1), 0.0f, 1.0f);
        PlacePoint(mN - 1);
    }
    else
    {
        for (int removed = mN - count; removed > 0 && mN > mMinPoints && mN >= 2; --removed)
        {
            const auto last = static_cast<std::size_t>(mN - 1);
            // The last point takes the values of its neighbour, which is then removed in its
            // place. Going from six points to four thus leaves the values of the first four.
            mX[last] = mX[last - 1];
            mY[last] = mY[last - 1];
            RemovePoint(mN - 2, false);
        }
    }
}

void LoopableMultipointEnvelopEditor::EmitPointMoved(int index)
{
    if (index < 0 || index > mN - 1)
        return;
    IMultiPointEnvelopeEditor::EmitPointMoved(index);
    // The pins are anchored to points and must follow when one moves.
    if (index == mLoopStart)
        PlacePin(0);
    if (index == mLoopEnd)
        PlacePin(1);
}

void LoopableMultipointEnvelopEditor::SetStatus(std::int32_t status)
{
    // The base call comes first because the code below reads the new mStatus.
    BasicMultiPointEnvelopEditor::SetStatus(status);
    if (!mPins[0])
        return;
    if (mStatus == 3)
    {
        // mLoopOn is kept while the pins are hidden in other statuses, so a return to status 3
        // restores the pins or the sustain mark from it.
        SetLoopOn(mLoopOn);
        EmitLastPointPosition();
    }
    else
        for (auto& pin : mPins)
        {
            pin->setEnabled(false);
            pin->setVisible(false);
        }
}

} // namespace Velquin::JuceVelquinLib
