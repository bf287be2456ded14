/*
 * Edits a curve of up to max-points points joined by bendable segments, and writes the changes to
 * the bound parameters. The arrays of x, y, randomness and tension hold the state; the point,
 * segment and marker widgets show it by index, so adding or removing a point shifts array values
 * and adds or drops the last widgets. A mouse action changes the arrays, re-places the widgets,
 * rebuilds the curve path and then sends the values, inside one gesture. Points have to be placed
 * before segments, because a segment's handle is computed from the centres of its two points.
 * ReadAttributes must run before CreatePoints, since it sizes the arrays.
 */
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/CurvePointsModel.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// A curvature smaller than this is drawn as one straight line by UpdateCurvePath.
constexpr float kStraight = 0.0001f;

std::string Index(int i)
{
    return FormatNumber(i, NumberFormat::kFixed, 0);
}

// Plain decimal text, no expressions.
float PlainFloat(const XmlAttribute* attribute)
{
    return ParseNumber<float>(std::string_view(attribute->value(), attribute->value_size()));
}

// Plain decimal integer text; a value out of the int range or not whole throws.
int PlainInt(const XmlAttribute* attribute, const std::string& component)
{
    const double value = ParseNumber<double>(std::string_view(attribute->value(), attribute->value_size()));
    // The range is tested before the cast, because converting a double outside the int range is
    // undefined. The negated form also refuses NaN, which fails both comparisons.
    if (!(value >= -2147483648.0 && value <= 2147483647.0) || value != std::floor(value))
        VTHROW(component + ": " + attribute->name() + " is no whole number: " + attribute->value());
    return static_cast<int>(value);
}

} // namespace

// Maps 0 ... 1 to 0 ... 255, with values outside held to the ends. The factor just below 256 gives
// the bytes nearly equal shares: 0.5 becomes 127.998 and is cut to 127.
juce::uint8 AlphaByte(float alpha)
{
    if (alpha >= 1.0f)
        return 255;
    if (alpha <= 0.0f)
        return 0;
    return static_cast<juce::uint8>(alpha * 255.996f);
}

// Lowers each mark by one step, not below 0, and tells whether any level is left, so a caller can
// stop once it returns false. With full = 10 the levels 10, 1, 0 become 9, 0, 0 and the result is
// true. A level above full is left as it is and so keeps the result true.
bool FadeMarks(std::int32_t* levels, std::size_t count, std::int32_t full)
{
    std::int64_t sum = 0;
    for (std::size_t k = 0; k < count; ++k)
    {
        if (levels[k] <= full)
            levels[k] = std::max(0, levels[k] - 1);
        sum += levels[k];
    }
    return sum > 0;
}

// Sets the marks that belong to one parameter to full and stores its current value as their
// position. The same id may occur more than once; each occurrence is marked. Returns false when
// nothing was marked.
bool MarkIndicators(IViewControlled& view, std::int32_t id, const std::int32_t* ids, std::int32_t* levels,
                    float* positions, std::size_t count, std::int32_t full)
{
    bool marked = false;
    for (std::size_t k = 0; k < count; ++k)
    {
        if (ids[k] != id)
            continue;
        IParameterController* controller = FindBoundController(view, id);
        // A parameter without a controller counts as 0, and the next test drops 0, values above 1
        // and NaN.
        const float v = controller != nullptr ? controller->GetValue() : 0.0f;
        if (!(v > 0.0f && v <= 1.0f))
            continue;
        levels[k] = full;
        positions[k] = v;
        marked = true;
    }
    return marked;
}

// Returns the first entry with this id; the entry keeps ownership of the controller. The id -1
// means no parameter and gives null, as does an id that the view has no entry for.
IParameterController* FindBoundController(IViewControlled& view, std::int32_t id)
{
    if (id == -1)
        return nullptr;
    for (const ParamControllerEntry& entry : view.GetEntries())
        if (entry.paramId == id)
            return entry.controller.get();
    return nullptr;
}

// Runs from (x0, y0) to (x1, y1) with c as the bend: positive c stays near y0 at first, negative c
// leaves it quickly. From (0, 0) to (1, 1) at x = 0.5, c = 2 gives e^1 - 1 over e^2 - 1, about
// 0.27, and c = -2 gives about 0.73.
float GetExponentialInterpolation(float x0, float y0, float x1, float y1, float x, float c)
{
    float result = 0.0f;
    // A bend of 0 needs the plain line, because the exponential form would divide 0 by 0.
    if (c == 0.0f)
    {
        const float k = (y1 - y0) / (x1 - x0);
        result = y0 - k * x0 + k * x;
    }
    else if (x0 == x1)
        result = (y0 + y1) / 2.0f;
    else
        result = y0 + std::expm1(c * (x - x0) / (x1 - x0)) * (y1 - y0) / std::expm1(c);
    // A large positive c overflows both exponentials near x1 and infinity over infinity is NaN;
    // the curve is then held at y0. With c = 0 on a vertical segment the slope is not finite, and
    // at x = x0 the result is y1.
    if (std::isnan(result))
        return c > 0.0f ? y0 : y1;
    return result;
}

// Runs the body and logs a std::exception under the owner's name, so it does not reach the caller.
// Exceptions of other types pass through.
void GuardedCall(const juce::Component& owner, const char* what, const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, owner.getName().toStdString(), ": ", what, " failed: ", e.what());
    }
}

// ---- Gestures ----

IParameterController* EditGestures::Controller(std::int32_t id)
{
    return FindBoundController(mView, id);
}

// The id is remembered while gestures are held, so that CloseAll can end the edit later.
void EditGestures::Begin(IParameterController& controller, std::int32_t id)
{
    controller.BeginEdit();
    if (mHeld)
        mOpen.insert(id);
}

void EditGestures::End(IParameterController& controller, std::int32_t)
{
    controller.EndEdit();
}

// From here until Release, the first write to a parameter opens its edit and later writes reuse
// it, which makes a whole drag one edit per parameter.
void EditGestures::Hold()
{
    mHeld = true;
}

// The flag is cleared before the edits are closed, so a write caused by closing them gets its own
// begin and end.
void EditGestures::Release()
{
    mHeld = false;
    CloseAll();
}

// Outside a hold, the value is wrapped in its own begin and end. Without a bound controller
// nothing is written and no edit is opened.
void EditGestures::WriteValue(std::int32_t id, float value, bool notify)
{
    IParameterController* controller = Controller(id);
    if (controller == nullptr)
        return;
    if (mHeld)
    {
        if (mOpen.count(id) == 0)
            Begin(*controller, id);
        controller->SetValue(value, notify);
        return;
    }
    controller->BeginEdit();
    controller->SetValue(value, notify);
    controller->EndEdit();
}

// Follows the same gesture rules as WriteValue for a block of bytes, which is handed over with
// false as the last argument.
void EditGestures::WriteData(std::int32_t id, const void* data, std::size_t size)
{
    IParameterController* controller = Controller(id);
    if (controller == nullptr)
        return;
    if (mHeld)
    {
        if (mOpen.count(id) == 0)
            Begin(*controller, id);
        controller->SetData(data, size, false);
        return;
    }
    controller->BeginEdit();
    controller->SetData(data, size, false);
    controller->EndEdit();
}

void EditGestures::CloseAll()
{
    // The set is emptied before the loop, so a nested call finds nothing and does not end an edit
    // twice.
    const std::set<std::int32_t> open = std::exchange(mOpen, {});
    for (const std::int32_t id : open)
    {
        // Each id has its own try block: one controller that throws must not leave the remaining
        // edits open. An id that is no longer bound is passed over.
        try
        {
            if (IParameterController* controller = Controller(id))
                End(*controller, id);
        }
        catch (const std::exception& e)
        {
            VLOG(LogChannel::kGui, CLog::kError, mOwner.getName().toStdString(), ": closing an edit failed: ",
                 e.what());
        }
    }
}

// ---- Segment handle ----

IMultiPointEnvelopeEditor::BendableSegment::BendableSegment(const std::string& name, IMultiPointEnvelopeEditor* owner,
                                                            int index)
    : SmartComponent(name), mOwner(owner), mIndex(index)
{
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    // A starting size; the editor replaces it with SegmentSize as soon as it adds the handle.
    setBounds(0, 0, 26, 38);
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseEnter(const juce::MouseEvent&)
{
    repaint();
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseExit(const juce::MouseEvent&)
{
    repaint();
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseDown(const juce::MouseEvent& e)
{
    SmartComponent::mouseDown(e);
    // Lets the drag go on past the screen edge, since the bend depends on distance and not on
    // where the cursor is. mouseUp switches it off again.
    e.source.enableUnboundedMouseMovement(true);
    // Stored as an offset from the press point, so the first drag event measures the movement
    // since the press.
    mLastDragOffset = static_cast<float>(juce::roundToInt(e.position.y - e.mouseDownPosition.y));
    mOwner->GestureStarted();
}

// Turns vertical mouse movement into a change of curvature. The new curvature goes into the
// tension array, PlaceSegment reads it back from there to move the handle, and the parameter is
// written last.
void IMultiPointEnvelopeEditor::BendableSegment::mouseDrag(const juce::MouseEvent& e)
{
    SmartComponent::mouseDrag(e);
    // There is one segment fewer than there are points, so the last valid index is mN - 2.
    if (mIndex < 0 || mIndex >= mOwner->mN - 1)
        return;
    try
    {
        const auto a = static_cast<float>(juce::roundToInt(e.position.y - e.mouseDownPosition.y));
        // Movement of 50 pixels is one step; with Ctrl or the right button it takes 500, for fine
        // work.
        const float d = (e.mods.isCtrlDown() || e.mods.isRightButtonDown()) ? 500.0f : 50.0f;
        float step = (mLastDragOffset - a) / d;
        const DraggablePoint* left = mOwner->GetPoint(mIndex);
        const DraggablePoint* right = mOwner->GetPoint(mIndex + 1);
        // On a segment that falls to the right the sign is turned round, so the handle follows the
        // mouse on falling and rising segments alike.
        if (left != nullptr && right != nullptr && left->getY() < right->getY())
            step = (a - mLastDragOffset) / d;
        mLastDragOffset = a;
        const float c = mCurvature;
        // The step acts on the logarithm of 1 + |c|, which makes the change grow with the bend
        // already there. On a rising segment with c = 1, dragging down 10 pixels gives step = -0.2
        // and c = 2 * e^0.2 - 1, about 1.44.
        float next = c >= 0.0f ? std::expm1(std::log1p(c) - step) : -std::expm1(std::log1p(-c) + step);
        next = std::clamp(next, -mOwner->mMaxTension, mOwner->mMaxTension);
        mCurvature = next;
        mOwner->UpdateTensionFromSegment(mIndex);
        mOwner->PlaceSegment(mIndex);
        // With set-value-on-mouse-up the parameter stays untouched during the drag and mouseUp
        // sends the final tension.
        if (!mOwner->mSetValueOnMouseUp)
            mOwner->SendSegmentTension(mIndex);
    }
    catch (const std::exception& ex)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": bend ignored: ", ex.what());
    }
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    e.source.enableUnboundedMouseMovement(false);
    try
    {
        // The unbounded drag can leave the cursor far from the handle, so it is put back on the
        // handle's centre.
        juce::Desktop::setMousePosition(localPointToGlobal(getLocalBounds().getCentre()));
        if (mOwner->mSetValueOnMouseUp && mIndex < mOwner->mN - 1)
            mOwner->SendSegmentTension(mIndex);
    }
    catch (const std::exception& ex)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": release ignored: ", ex.what());
    }
    // Stands outside the try block, so the gesture ends even when sending the value failed.
    mOwner->GestureEnded();
}

// Straightens the segment: a curvature of 0 is a tension of 0.5 whenever max-tension is not 0. The
// value is sent at once, whatever set-value-on-mouse-up says.
void IMultiPointEnvelopeEditor::BendableSegment::mouseDoubleClick(const juce::MouseEvent&)
{
    if (mIndex < 0 || mIndex >= mOwner->mN - 1)
        return;
    try
    {
        mCurvature = 0.0f;
        mOwner->UpdateTensionFromSegment(mIndex);
        mOwner->PlaceSegment(mIndex);
        mOwner->SendSegmentTension(mIndex);
        mOwner->UpdateCurvePath();
    }
    catch (const std::exception& ex)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": double-click ignored: ", ex.what());
    }
}

void IMultiPointEnvelopeEditor::BendableSegment::Draw(juce::Graphics& g)
{
    juce::Colour colour = mOwner->mSegmentColour;
    if (!isMouseOver())
        colour = colour.withAlpha(static_cast<juce::uint8>(0x7F));
    // Moves a channel two sevenths of the way to white: 100 becomes 255 - 155 * 0.714, about 144.
    const auto brighten = [](juce::uint8 v) {
        return static_cast<juce::uint8>(255.0f - (255.0f - static_cast<float>(v)) * 0.71428573f);
    };
    const juce::Colour fill(brighten(colour.getRed()), brighten(colour.getGreen()), brighten(colour.getBlue()),
                            colour.getAlpha());
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // The handle is two triangles pointing up and down with a gap between them. At 26 by 38 the
    // gap is 8 and each triangle is 15 high.
    const float gap = 0.30769232f * w;
    const float t = (h - gap) / 2.0f;
    juce::Path path;
    path.addTriangle(w / 2.0f, 0.0f, 0.8f * w, t, 0.2f * w, t);
    path.addTriangle(0.2f * w, t + gap, 0.8f * w, t + gap, w / 2.0f, h);
    g.setColour(fill);
    g.fillPath(path);
}

// ---- Editor ----

IMultiPointEnvelopeEditor::IMultiPointEnvelopeEditor(const std::string& name) : SmartComponent(name)
{
    RegisterSignal("PointMoved", &mPointMoved);
}

IMultiPointEnvelopeEditor::~IMultiPointEnvelopeEditor()
{
    // The child widgets keep a pointer to this editor, so they are destroyed while its members
    // still exist.
    mSegments.clear();
    mMarkers.clear();
    mPoints.clear();
}

int IMultiPointEnvelopeEditor::PointSize() const
{
    return static_cast<int>(GetScale() * mWidgetsScale * 64.0f);
}

juce::Point<int> IMultiPointEnvelopeEditor::SegmentSize() const
{
    return {static_cast<int>(GetScale() * mWidgetsScale * 26.0f), static_cast<int>(GetScale() * mWidgetsScale * 38.0f)};
}

// An index out of range gives null, and callers rely on it: the drag index, for one, is -1 while
// no background drag runs.
DraggablePoint* IMultiPointEnvelopeEditor::GetPoint(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < mPoints.size() ? mPoints[static_cast<std::size_t>(index)].get()
                                                                          : nullptr;
}

SmartComponent* IMultiPointEnvelopeEditor::GetSegment(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < mSegments.size()
               ? mSegments[static_cast<std::size_t>(index)].get()
               : nullptr;
}

RandomnessMarker* IMultiPointEnvelopeEditor::GetMarker(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < mMarkers.size()
               ? mMarkers[static_cast<std::size_t>(index)].get()
               : nullptr;
}

// A missing point answers (0, 0), so a caller that needs to tell it from a real point at the
// corner must check the index itself.
juce::Point<int> IMultiPointEnvelopeEditor::GetPointCentre(int index) const
{
    const DraggablePoint* point = GetPoint(index);
    return point != nullptr ? point->GetCentre() : juce::Point<int>();
}

// The first point is left out, as its x is fixed at the left edge.
juce::Component* IMultiPointEnvelopeEditor::GetDraggedComponent(std::int32_t index)
{
    return index > 0 && index < mN ? GetPoint(index) : nullptr;
}

// Reads the bend from the handle and not from the tension array. A segment of another class than
// BendableSegment counts as straight.
float IMultiPointEnvelopeEditor::Curvature(int segment) const
{
    const auto* handle = dynamic_cast<const BendableSegment*>(GetSegment(segment));
    return handle != nullptr ? std::clamp(handle->mCurvature, -mMaxTension, mMaxTension) : 0.0f;
}

// The depth is 0 or 1 and does not count. A second start inside a running gesture does nothing, as
// when a background press has started one and a point press follows.
void IMultiPointEnvelopeEditor::GestureStarted()
{
    if (mGestureDepth == 0)
    {
        mGestureDepth = 1;
        OnGestureStarted();
    }
}

// The first end closes the gesture and further ones do nothing, so several release paths may call
// it.
void IMultiPointEnvelopeEditor::GestureEnded()
{
    if (mGestureDepth != 0)
    {
        mGestureDepth = 0;
        OnGestureEnded();
    }
}

// Fills the settings from the node or its predefined style, then sizes the arrays. max-points has
// to be read before min-points, which is clamped against it.
void IMultiPointEnvelopeEditor::ReadAttributes(const ParametersAttributes&, XmlNode* node, XmlBuildContext& context)
{
    DraggablePoint::ReadPointAttributes(mPointLook, node, context);
    const XmlNode* style = UIBuilderUtils::GetStyleNode(UIBuilderUtils::GetAttribute("predefined-style", node, nullptr),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const auto attribute = [&](const char* name) { return UIBuilderUtils::GetAttribute(name, node, style); };
    const auto flag = [&](const char* name, bool fallback) {
        const XmlAttribute* a = attribute(name);
        return a != nullptr ? GetBoolAttribute(a, node->name()) : fallback;
    };
    const XmlAttribute* colour = attribute("segment-color");
    CheckRequiredAttribute(colour, "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor", 1316, "segment-color");
    mSegmentColour = AColour::GetColourFromAttribute(colour, context);
    const XmlAttribute* maxPoints = attribute("max-points");
    CheckRequiredAttribute(maxPoints, "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor", 1320, "max-points");
    const int max = PlainInt(maxPoints, getName().toStdString());
    // The per-point arrays and the model blocks are sized by it.
    if (max < 1 || max > MaxPointsLimit())
        VTHROW(getName().toStdString() + ": max-points must lie between 1 and " + Index(MaxPointsLimit()) +
               ", not " + Index(max));
    mMaxPoints = max;
    if (const XmlAttribute* a = attribute("min-points"))
        mMinPoints = PlainInt(a, getName().toStdString());
    // An unsuitable minimum is corrected and not refused: min-points 10 with max-points 8 becomes
    // 8, and 0 becomes 1.
    mMinPoints = std::clamp(mMinPoints, 1, mMaxPoints);
    // The sign is dropped, because the value serves as the bound on both sides, -max to +max.
    if (const XmlAttribute* a = attribute("max-tension"))
        mMaxTension = std::fabs(PlainFloat(a));
    mConstrainedLastPoint = flag("constrained-last-point", mConstrainedLastPoint);
    if (const XmlAttribute* a = attribute("draw-alpha"))
    {
        mFillUnderCurve = GetBoolAttribute(a, node->name());
        // The gradient attribute is looked at only when draw-alpha is present; otherwise the
        // member keeps its value.
        mGradientFill = flag("pretty-alpha", false);
    }
    mDrawGlow = flag("draw-glow", true);
    mFillToBottom = flag("fill-bottom", true);
    mBipolar = flag("bipolar", mBipolar);
    if (const XmlAttribute* a = attribute("widgets-scale"))
        mWidgetsScale = PlainFloat(a);
    if (const XmlAttribute* a = attribute("set-value-on-mouse-up"))
        mSetValueOnMouseUp = GetBoolAttributeWithConstants(a, node->name(), context.mNumberConstants);
    const auto slots = static_cast<std::size_t>(mMaxPoints);
    mX.assign(slots, 0.0f);
    mY.assign(slots, 0.0f);
    mRandX.assign(slots, 0.0f);
    mRandY.assign(slots, 0.0f);
    // One entry fewer than the points, since a segment lies between two of them. 0.5 is the
    // straight line.
    mTension.assign(slots > 0 ? slots - 1 : 0, 0.5f);
    mPoints.reserve(slots);
}

// The index of the last point before the first one that lies right of px. With centres at 0, 50
// and 100, px = 60 gives 1 and px = 100 gives 2. Left of the first point it is -1, and past the
// last one it is mN - 1, which is no real segment.
int IMultiPointEnvelopeEditor::SegmentAt(int px) const
{
    for (int i = 0; i < mN; ++i)
        if (GetPointCentre(i).x > px)
            return i - 1;
    return mN - 1;
}

// Throws all widgets away and builds them again from the model's values. Randomness is taken from
// the arrays and not read from the model here.
void IMultiPointEnvelopeEditor::CreatePoints(bool notify)
{
    // The widgets are taken out of the component before the vectors destroy them.
    for (auto& segment : mSegments)
        removeChildComponent(segment.get());
    for (auto& marker : mMarkers)
        removeChildComponent(marker.get());
    for (auto& point : mPoints)
        removeChildComponent(point.get());
    mSegments.clear();
    mMarkers.clear();
    mPoints.clear();
    // The per-point arrays hold max points entries: the model's count is limited to them.
    mN = LimitPointCount(GetNbPoints(), mMinPoints, mMaxPoints);
    // Before ReadAttributes has sized the arrays there are no slots to fill.
    if (mX.size() < static_cast<std::size_t>(mMaxPoints))
        return;
    mPoints.reserve(static_cast<std::size_t>(mMaxPoints));
    const int size = PointSize();
    for (int i = 0; i < mN; ++i)
    {
        auto point = std::make_unique<DraggablePoint>("Point " + Index(i), this, i, juce::Point<int>());
        point->setSize(size, size);
        addAndMakeVisible(point.get());
        const auto slot = static_cast<std::size_t>(i);
        mY[slot] = std::clamp(GetPointY(i), 0.0f, 1.0f);
        // A constrained last point is held at the right edge, whatever x the model gives.
        mX[slot] = (mConstrainedLastPoint && i == mN - 1) ? 1.0f : std::clamp(GetPointX(i), 0.0f, 1.0f);
        auto marker = std::make_unique<RandomnessMarker>("RandMarker " + Index(i), i, juce::Point<int>());
        marker->setSize(getWidth() / 4, getHeight() / 2);
        marker->SetColour(mSegmentColour);
        marker->SetPointDiameter(size);
        marker->SetRandomX(mRandX[slot]);
        marker->SetRandomY(mRandY[slot]);
        // Without the randomness display the marker is dropped at the end of this pass and
        // mMarkers stays empty, so GetMarker answers null.
        if (mShowRandomness)
        {
            addAndMakeVisible(marker.get());
            mMarkers.push_back(std::move(marker));
        }
        mPoints.push_back(std::move(point));
    }
    const juce::Point<int> handle = SegmentSize();
    for (int i = 0; i + 1 < mN; ++i)
    {
        std::unique_ptr<SmartComponent> segment(CreateSegment("Segment " + Index(i), i));
        segment->setSize(handle.x, handle.y);
        if (auto* bendable = dynamic_cast<BendableSegment*>(segment.get()))
            bendable->mCurvature = 0.0f;
        addAndMakeVisible(segment.get());
        // Handles go behind the points, so where they overlap the point gets the mouse.
        segment->toBack();
        mTension[static_cast<std::size_t>(i)] = std::clamp(GetSegmentTension(i), 0.0f, 1.0f);
        mSegments.push_back(std::move(segment));
    }
    // The x forced to 1 above may differ from the model's, so it is written back when the caller
    // wants that.
    if (notify && mConstrainedLastPoint && mN > 0)
        SendPoint(mN - 1);
    HighlightPoint(0, true);
    // All points are placed before the first segment, which needs the centres of both its ends.
    for (int i = 0; i < mN; ++i)
        PlacePoint(i);
    PlaceAllSegmentsFrom(0);
}

void IMultiPointEnvelopeEditor::UpdateAfterChildrenLoading()
{
    // DrawCurve scales the line's thickness by the current height over this one.
    mReferenceHeight = getHeight();
    CreatePoints(false);
}

void IMultiPointEnvelopeEditor::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // A resize can come before the points have been built; there is nothing to lay out then.
    if (mPoints.empty())
        return;
    const int size = PointSize();
    const juce::Point<int> handle = SegmentSize();
    for (auto& point : mPoints)
        point->setSize(size, size);
    for (auto& segment : mSegments)
        segment->setSize(handle.x, handle.y);
    for (auto& marker : mMarkers)
    {
        marker->setSize(getWidth() / 4, getHeight() / 2);
        marker->SetPointDiameter(size);
    }
    for (int i = 0; i < mN; ++i)
        PlacePoint(i);
    PlaceAllSegmentsFrom(0);
}

// Inserts a point at a pixel position and returns its index, or -1 when the editor is full. The
// widgets are interchangeable: new ones are appended and the array values move up. With centres 0,
// 50 and 100, px = 60 hits segment 1, the new values go to slot 2 and the old slot 2 moves to 3.
int IMultiPointEnvelopeEditor::AddPoint(int px, int py, float leftTension, float newTension, bool notify)
{
    if (mN >= mMaxPoints)
        return -1;
    // Must be found before mN grows, as the search walks over mN points.
    const int s = SegmentAt(px);
    const int r = s + 1;
    ++mN;
    const int size = PointSize();
    auto point = std::make_unique<DraggablePoint>("Point " + Index(mN - 1), this, mN - 1, juce::Point<int>());
    point->setSize(size, size);
    addAndMakeVisible(point.get());
    mPoints.push_back(std::move(point));
    if (mShowRandomness)
    {
        auto marker = std::make_unique<RandomnessMarker>("RandMarker " + Index(mN - 1), mN - 1, juce::Point<int>());
        marker->setSize(getWidth() / 4, getHeight() / 2);
        marker->SetPointDiameter(size);
        marker->SetColour(mSegmentColour);
        addAndMakeVisible(marker.get());
        mMarkers.push_back(std::move(marker));
    }
    // The first point has no segment; every further one brings one more.
    if (mN >= 2)
    {
        const juce::Point<int> handle = SegmentSize();
        std::unique_ptr<SmartComponent> segment(CreateSegment("Segment " + Index(mN - 2), mN - 2));
        segment->setSize(handle.x, handle.y);
        addAndMakeVisible(segment.get());
        segment->toBack();
        mSegments.push_back(std::move(segment));
    }
    // Runs from the top down, so each value is copied before its slot is overwritten.
    for (int j = mN - 1; j >= r + 1; --j)
    {
        const auto to = static_cast<std::size_t>(j);
        mX[to] = mX[to - 1];
        mY[to] = mY[to - 1];
        mRandX[to] = mRandX[to - 1];
        mRandY[to] = mRandY[to - 1];
        // The segments to the right either move along with their points or are made straight,
        // depending on mKeepTensionsOnInsert.
        if (j >= 2)
            mTension[to - 1] = mKeepTensionsOnInsert ? mTension[to - 2] : 0.5f;
    }
    const auto slot = static_cast<std::size_t>(r);
    mX[slot] = std::clamp(PixelToX(px, s), 0.0f, 1.0f);
    mY[slot] = std::clamp(PixelToY(py), 0.0f, 1.0f);
    mRandX[slot] = 0.0f;
    mRandY[slot] = 0.0f;
    if (RandomnessMarker* marker = GetMarker(r))
    {
        marker->SetRandomX(0.0f);
        marker->SetRandomY(0.0f);
    }
    // s is -1 when the point is inserted before the first one, and then there is no segment on its
    // left.
    if (s >= 0 && s < mMaxPoints - 1)
        mTension[static_cast<std::size_t>(s)] = leftTension;
    // The last possible slot has no segment on its right, so there is no tension entry for it.
    if (r < mMaxPoints - 1)
        mTension[slot] = newTension;
    // Observers hear of the new index before the points are placed and before the model is told.
    for (Observer* observer : mObservers)
        observer->PointAdded(r);
    // Starts at the left neighbour, whose segment now ends at the new point.
    for (int i = std::max(s, 0); i < mN; ++i)
        PlacePoint(i);
    PlaceAllSegmentsFrom(std::max(s, 0));
    if (notify)
        OnPointAdded(r);
    return r;
}

// Removes a point by moving the later values down and dropping the last widget of each kind. The
// call does nothing at the minimum count, for an index out of range, or for a last point that is
// constrained or may not be removed.
void IMultiPointEnvelopeEditor::RemovePoint(int index, bool notify)
{
    if (mN <= mMinPoints || index < 0 || index >= mN)
        return;
    if (index == mN - 1 && (mConstrainedLastPoint || !CanRemoveLastPoint()))
        return;
    // Asked before anything changes, so one refusal leaves the editor as it was.
    for (Observer* observer : mObservers)
        if (!observer->MayRemove(index))
            return;
    for (int j = index; j <= mN - 2; ++j)
    {
        const auto to = static_cast<std::size_t>(j);
        mX[to] = mX[to + 1];
        mY[to] = mY[to + 1];
        mRandX[to] = mRandX[to + 1];
        mRandY[to] = mRandY[to + 1];
    }
    // The tension on the removed point's right is lost and the one on its left now reaches the
    // next point: removing point 1 of four turns tensions a, b, c into a, c.
    for (int j = index; j <= mN - 3; ++j)
        mTension[static_cast<std::size_t>(j)] = mTension[static_cast<std::size_t>(j + 1)];
    removeChildComponent(mPoints.back().get());
    mPoints.pop_back();
    if (!mSegments.empty())
    {
        removeChildComponent(mSegments.back().get());
        mSegments.pop_back();
    }
    if (mShowRandomness && !mMarkers.empty())
    {
        removeChildComponent(mMarkers.back().get());
        mMarkers.pop_back();
    }
    --mN;
    // The stored indices must not point past the shortened list.
    if (mHighlightedIndex >= mN)
        mHighlightedIndex = mN - 1;
    if (mBackgroundDragIndex >= mN)
        mBackgroundDragIndex = -1;
    for (int i = std::max(index - 1, 0); i < mN; ++i)
        PlacePoint(i);
    PlaceAllSegmentsFrom(std::max(index - 1, 0));
    if (notify)
        OnPointRemoved(index);
}

// Keeps the points in order by holding x between the centres of the neighbours. The first point
// stays at 0 and a constrained last point at the full width.
int IMultiPointEnvelopeEditor::ConstrainPointX(int index, int px, bool linked)
{
    if (index <= 0)
        return 0;
    const int W = getWidth();
    int limit = W;
    if (index >= mN - 1)
    {
        if (mConstrainedLastPoint)
            return W;
    }
    else if (linked)
        limit = GetPointCentre(mN - 1).x == W ? GetPointCentre(index + 1).x : W;
    else
        limit = GetPointCentre(index + 1).x;
    if (px >= limit)
        return limit;
    return std::max(px, GetPointCentre(index - 1).x);
}

void IMultiPointEnvelopeEditor::MovePoint(int px, int py, int index, bool notify, bool moveFollowing)
{
    if (index < 0 || index >= mN)
        return;
    // A constrained last point cannot be pushed along, so the linked move is off then.
    const bool linked = moveFollowing && !mConstrainedLastPoint;
    const int cx = ConstrainPointX(index, px, linked);
    const auto slot = static_cast<std::size_t>(index);
    const float oldX = mX[slot];
    const float newX = PixelToX(cx, index - 1);
    const float delta = newX - oldX;
    // The constraint above works on whole pixels; this one keeps the stored values in order as
    // well.
    mX[slot] = index == 0 ? newX : std::max(newX, mX[slot - 1]);
    mY[slot] = std::clamp(PixelToY(ConstrainPointY(index, py)), 0.0f, 1.0f);
    PlacePoint(index);
    EmitPointMoved(index);
    // A point pressed against its left neighbour no longer drags the later ones with it.
    if (moveFollowing && !mConstrainedLastPoint && index > 0 && GetPointCentre(index - 1).x < GetPointCentre(index).x)
    {
        for (int k = index + 1; k < mN; ++k)
        {
            const auto to = static_cast<std::size_t>(k);
            // Runs left to right, since each point is held against the one just moved. With a
            // delta of 0.3, points at 0.6 and 0.8 go to 0.9 and 1.0.
            mX[to] = std::min(std::max(mX[to] + delta, mX[to - 1]), 1.0f);
            SendPoint(k);
            EmitPointMoved(k);
        }
        for (int k = index; k < mN; ++k)
            PlacePoint(k);
        PlaceAllSegmentsFrom(index);
    }
    if (notify)
        SendPoint(index);
}

// Brings the number of points in line with the given count and then reads every value from the
// model. Points are added and removed without notification, so the model is not written back by
// those steps.
void IMultiPointEnvelopeEditor::SetNbPoints(int count)
{
    count = LimitPointCount(count, mMinPoints, mMaxPoints);
    if (count == mN || mX.size() < static_cast<std::size_t>(mMaxPoints))
        return;
    const int W = getWidth();
    const int H = getHeight();
    const int half = PointSize() / 2;
    if (count > mN)
    {
        // The tension of the segment that will join the present last point to the first new one.
        // The loop then hands each new point's right-hand tension on as the next one's left.
        float g = mN == 0 ? 0.5f : GetSegmentTension(mN - 1);
        for (int o = mN; o < count; ++o)
        {
            const float t = o < mMaxPoints - 1 ? GetSegmentTension(o) : 0.5f;
            AddPoint(static_cast<int>(GetPointX(o) * static_cast<float>(W)),
                     static_cast<int>((1.0f - GetPointY(o)) * static_cast<float>(H - 2 * half) + static_cast<float>(half)),
                     g, t, false);
            g = t;
        }
    }
    else
    {
        // Takes the last but one, because RemovePoint may refuse the last. The counter ends the
        // loop even if an observer refuses each time.
        for (int removed = mN - count; removed > 0 && mN > mMinPoints; --removed)
            RemovePoint(mN - 2, false);
    }
    // Replaces the values AddPoint derived from whole pixels with the model's own.
    for (int i = 0; i < mN; ++i)
    {
        const auto slot = static_cast<std::size_t>(i);
        mX[slot] = std::clamp(GetPointX(i), 0.0f, 1.0f);
        mY[slot] = std::clamp(GetPointY(i), 0.0f, 1.0f);
        mRandX[slot] = GetPointRandX(i);
        mRandY[slot] = GetPointRandY(i);
        if (RandomnessMarker* marker = GetMarker(i))
        {
            marker->SetRandomX(mRandX[slot]);
            marker->SetRandomY(mRandY[slot]);
        }
        if (DraggablePoint* point = GetPoint(i))
            point->SetCenterPosition(static_cast<int>(static_cast<float>(W) * mX[slot]),
                                     static_cast<int>((1.0f - mY[slot]) * static_cast<float>(H - 2 * half) +
                                                      static_cast<float>(half)));
    }
    for (std::size_t i = 0; i < mTension.size(); ++i)
        mTension[i] = std::clamp(GetSegmentTension(static_cast<int>(i)), 0.0f, 1.0f);
    for (int i = 0; i < mN; ++i)
        PlacePoint(i);
    PlaceAllSegmentsFrom(0);
}

// Moves the highlight from the old point and marker to the new ones. An index out of range leaves
// the old highlight in place.
void IMultiPointEnvelopeEditor::HighlightPoint(int index, bool)
{
    if (index < 0 || index >= mN)
        return;
    if (DraggablePoint* previous = GetPoint(mHighlightedIndex))
        previous->SetCircled(false);
    if (RandomnessMarker* marker = GetMarker(mHighlightedIndex))
        marker->SetHighlighted(false);
    mHighlightedIndex = index;
    if (DraggablePoint* point = GetPoint(index))
        point->SetCircled(true);
    if (RandomnessMarker* marker = GetMarker(index))
        marker->SetHighlighted(true);
}

// The callers take ownership of the result. They use it as a SmartComponent and test for
// BendableSegment before touching its curvature.
SmartComponent* IMultiPointEnvelopeEditor::CreateSegment(const std::string& name, int index)
{
    return new BendableSegment(name, this, index);
}

void IMultiPointEnvelopeEditor::UpdateTensionFromSegment(int index)
{
    if (index < 0 || index >= mN - 1)
        return;
    const auto* handle = dynamic_cast<const BendableSegment*>(GetSegment(index));
    const float c = handle != nullptr ? handle->mCurvature : 0.0f;
    // Maps -max ... +max to 0 ... 1: with max = 10, a curvature of 5 gives 0.75. A max of 0 would
    // divide by zero and gives 0.
    mTension[static_cast<std::size_t>(index)] = mMaxTension == 0.0f ? 0.0f : (c + mMaxTension) / (2.0f * mMaxTension);
}

// Puts the handle on the middle of its segment, on the curve itself. The tension array decides the
// curvature, which is written back to the handle, so an earlier value there is lost unless
// UpdateTensionFromSegment has stored it.
void IMultiPointEnvelopeEditor::PlaceSegment(int index)
{
    if (index < 0 || index > mN - 2 || GetSegment(index) == nullptr)
    {
        VLOG(LogChannel::kGui, CLog::kDebug, "out of bounds dragging");
        return;
    }
    SmartComponent* handle = GetSegment(index);
    const juce::Point<int> a = GetPointCentre(index);
    const juce::Point<int> b = GetPointCentre(index + 1);
    // The inverse of UpdateTensionFromSegment: 0.75 with max = 10 gives 10 * (1.5 - 1) = 5.
    const float c = std::clamp(mMaxTension * (2.0f * mTension[static_cast<std::size_t>(index)] - 1.0f), -mMaxTension,
                               mMaxTension);
    const float xMid = (static_cast<float>(a.x) + static_cast<float>(b.x)) / 2.0f;
    const float yMid = c != 0.0f ? GetExponentialInterpolation(static_cast<float>(a.x), static_cast<float>(a.y),
                                                                static_cast<float>(b.x), static_cast<float>(b.y), xMid, c)
                                 : (static_cast<float>(a.y) + static_cast<float>(b.y)) / 2.0f;
    handle->setTopLeftPosition(static_cast<int>(xMid - static_cast<float>(handle->getWidth()) / 2.0f),
                               static_cast<int>(yMid - static_cast<float>(handle->getHeight()) / 2.0f));
    if (auto* bendable = dynamic_cast<BendableSegment*>(handle))
        bendable->mCurvature = c;
    UpdateCurvePath();
}

void IMultiPointEnvelopeEditor::PlaceAllSegmentsFrom(int index)
{
    for (int i = std::max(index, 0); i < mN - 1; ++i)
        PlaceSegment(i);
}

// Moves the widgets of one point to its stored values. The neighbouring handles are not moved, so
// a caller that changed the shape has to place the segments afterwards.
void IMultiPointEnvelopeEditor::PlacePoint(int index)
{
    if (index < 0 || index > mN - 1)
        return;
    DraggablePoint* point = GetPoint(index);
    if (point == nullptr)
        return;
    const int y = YToPixel(index);
    int x = XToPixel(index);
    // The ends are set to the exact edges, whatever the conversion from the stored x gave.
    if (index == 0)
        x = 0;
    else if (index == mN - 1 && mConstrainedLastPoint)
        x = getWidth();
    point->SetCenterPosition(x, y);
    // Sent after the move, so a listener that asks for the centre gets the new one.
    mPointMoved(index);
    for (Observer* observer : mObservers)
        observer->PointPlaced(point, index);
    if (RandomnessMarker* marker = GetMarker(index))
    {
        marker->setCentrePosition(x, y);
        marker->SetRandomX(mRandX[static_cast<std::size_t>(index)]);
        marker->SetRandomY(mRandY[static_cast<std::size_t>(index)]);
    }
    UpdateCurvePath();
}

// Builds the outline that is both stroked and filled: up from the base line at the left, along the
// points, and down to the base at the right.
void IMultiPointEnvelopeEditor::UpdateCurvePath()
{
    if (mN <= 0)
        return;
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const float base = mBipolar ? static_cast<float>(getHeight() / 2)
                                : (mFillToBottom ? H : H - static_cast<float>(PointSize() / 2));
    juce::Path path;
    const juce::Point<float> first = GetPointCentre(0).toFloat();
    // The sides lie 5 pixels outside the component, which keeps the outline's vertical strokes out
    // of sight.
    path.startNewSubPath(-5.0f, base);
    path.lineTo(-5.0f, first.y);
    path.lineTo(first);
    juce::Point<float> last = first;
    for (int k = 1; k < mN; ++k)
    {
        const juce::Point<float> p0 = GetPointCentre(k - 1).toFloat();
        const juce::Point<float> p1 = GetPointCentre(k).toFloat();
        // An unusable centre ends the curve at the last good point.
        if (p0.x < 0.0f || p1.x < 0.0f || std::isnan(p0.x) || std::isnan(p1.x))
            break;
        const float c = std::clamp(mMaxTension * (2.0f * mTension[static_cast<std::size_t>(k - 1)] - 1.0f),
                                   -mMaxTension, mMaxTension);
        // A bent segment gets one line per pixel. A vertical or nearly straight one needs the
        // single line below, which also makes a bent one end exactly on its point.
        if (p0.x != p1.x && std::fabs(c) >= kStraight)
            for (float x = p0.x; x < p1.x; x += 1.0f)
                path.lineTo(x + 1.0f, GetExponentialInterpolation(p0.x, p0.y, p1.x, p1.y, x, c));
        path.lineTo(p1);
        last = p1;
    }
    path.lineTo(W + 5.0f, last.y);
    path.lineTo(W + 5.0f, base);
    // Placing many points and segments calls this once for each; an unchanged outline causes no
    // repaint.
    if (path == mCurvePath)
        return;
    mCurvePath = std::move(path);
    repaint();
}

void IMultiPointEnvelopeEditor::EmitPointMoved(int index)
{
    mPointMoved(index);
}

// Inserting or removing a point shifts every later index, so all values from there on are sent
// again.
void IMultiPointEnvelopeEditor::SendPointsFrom(int index)
{
    for (int k = std::max(index, 0); k <= mN - 2; ++k)
    {
        SendPoint(k);
        SendSegmentTension(k);
        SendPointRandomness(k);
    }
    // The last point has no segment on its right, so it is sent without a tension.
    if (mN > 0)
    {
        SendPoint(mN - 1);
        SendPointRandomness(mN - 1);
    }
}

void IMultiPointEnvelopeEditor::OnPointAdded(int index)
{
    // The notification and the new count go out before the values. AddPoint and RemovePoint reach
    // this step only when asked to notify.
    NotifyPointAdded(index);
    SendNbPoints();
    SendPointsFrom(index);
}

void IMultiPointEnvelopeEditor::OnPointRemoved(int index)
{
    NotifyPointRemoved(index);
    SendNbPoints();
    SendPointsFrom(index);
}

void IMultiPointEnvelopeEditor::SetBipolar(bool bipolar)
{
    if (bipolar != mBipolar)
    {
        mBipolar = bipolar;
        UpdateCurvePath();
        repaint();
    }
}

// Hides and disables the widgets that exist now; the flag also stops a background press from
// adding a point.
void IMultiPointEnvelopeEditor::SetEditable(bool editable)
{
    mEditable = editable;
    for (auto& point : mPoints)
    {
        point->setEnabled(editable);
        point->setVisible(editable);
    }
    for (auto& segment : mSegments)
    {
        segment->setEnabled(editable);
        segment->setVisible(editable);
    }
    for (auto& marker : mMarkers)
    {
        marker->setEnabled(editable);
        marker->setVisible(editable);
    }
}

// ---- Point notifications ----

void IMultiPointEnvelopeEditor::OnPointDragged(DraggablePoint*, int index, const juce::Point<int>& centre,
                                               const juce::MouseEvent& e)
{
    try
    {
        // Shift takes the later points along. With set-value-on-mouse-up the dragged point's value
        // waits for OnPointReleased.
        MovePoint(centre.x, centre.y, index, !mSetValueOnMouseUp, e.mods.isShiftDown());
        mDragState.Set(XToPixel(index), index, e);
        for (ISmartComponentListener* listener : GetListeners())
            listener->onSmartComponentMouseDrag(this, e);
    }
    catch (const std::exception& ex)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": drag ignored: ", ex.what());
    }
}

void IMultiPointEnvelopeEditor::OnPointReleased(DraggablePoint*, int index, const juce::Point<int>&,
                                                const juce::MouseEvent& e)
{
    try
    {
        if (mSetValueOnMouseUp && index < mN)
            SendPoint(index);
        if (mRemoveOnRelease)
        {
            // Cleared before the removal, so an exception cannot leave it set for the next
            // release.
            mRemoveOnRelease = false;
            RemovePoint(index, true);
        }
        for (ISmartComponentListener* listener : GetListeners())
            listener->onSmartComponentMouseUp(this, e);
    }
    catch (const std::exception& ex)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": release ignored: ", ex.what());
    }
    // Runs after a failure too, so that no edit stays open.
    GestureEnded();
}

void IMultiPointEnvelopeEditor::OnPointPressed(DraggablePoint*, int index, const juce::Point<int>&,
                                               const juce::MouseEvent& e)
{
    GestureStarted();
    // Leaving the point later restores the highlight to this index, so a pressed point keeps it.
    mRememberedIndex = index;
    // A right press only arms the removal; the release carries it out. The first point is exempt.
    if (e.mods.isRightButtonDown() && index > 0 && index < mN)
        mRemoveOnRelease = true;
}

void IMultiPointEnvelopeEditor::OnPointDoubleClicked(DraggablePoint*, int index, const juce::MouseEvent&)
{
    if (index < 0 || index >= mN)
        return;
    try
    {
        // Back to the rest level, which is the middle for a bipolar curve and the bottom
        // otherwise. The x stays.
        mY[static_cast<std::size_t>(index)] = mBipolar ? 0.5f : 0.0f;
        SendPoint(index);
        PlacePoint(index);
        EmitPointMoved(index);
    }
    catch (const std::exception& ex)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": double-click ignored: ", ex.what());
    }
}

void IMultiPointEnvelopeEditor::OnPointEntered(DraggablePoint*, int index, const juce::MouseEvent&)
{
    // Keeps the point that was highlighted before, so OnPointExited can give the highlight back.
    mRememberedIndex = mHighlightedIndex;
    HighlightPoint(index, true);
}

void IMultiPointEnvelopeEditor::OnPointExited(DraggablePoint*, int, const juce::MouseEvent&)
{
    HighlightPoint(mRememberedIndex, true);
}

// ---- Background mouse ----

void IMultiPointEnvelopeEditor::mouseDown(const juce::MouseEvent& e)
{
    SmartComponent::mouseDown(e);
    if (!isEnabled())
        return;
    try
    {
        if (!mEditable || !e.mods.isLeftButtonDown() || mN >= mMaxPoints)
            return;
        const int px = e.getPosition().x;
        const int s = SegmentAt(px);
        // The left part of the split segment keeps its tension and the new right part starts
        // straight. Past the last point there is nothing to keep, so 0.5 is used.
        const float left = (s >= 0 && s < mN - 1) ? mTension[static_cast<std::size_t>(s)] : 0.5f;
        // Opened before the point is added, so the writes this causes belong to the gesture.
        GestureStarted();
        const int index = AddPoint(px, e.getPosition().y, left, 0.5f, true);
        mBackgroundDragIndex = index;
        if (index < 0)
            return;
        HighlightPoint(index, true);
        // JUCE goes on sending the drag to the component that was pressed, which is the editor.
        // The press is therefore passed to the new point, in its own coordinates, and mouseDrag
        // and mouseUp pass on the rest.
        if (DraggablePoint* point = GetPoint(index))
            point->mouseDown(e.getEventRelativeTo(point));
    }
    catch (const std::exception& ex)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": press ignored: ", ex.what());
    }
}

void IMultiPointEnvelopeEditor::mouseDrag(const juce::MouseEvent& e)
{
    SmartComponent::mouseDrag(e);
    if (!isEnabled())
        return;
    // The index is -1 unless a background press added a point, and GetPoint then gives null.
    if (DraggablePoint* point = GetPoint(mBackgroundDragIndex))
        point->mouseDrag(e.getEventRelativeTo(point));
}

void IMultiPointEnvelopeEditor::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    if (isEnabled() && mEditable)
    {
        if (DraggablePoint* point = GetPoint(mBackgroundDragIndex))
            point->mouseUp(e.getEventRelativeTo(point));
        mBackgroundDragIndex = -1;
    }
    // Also runs when the editor is disabled or not editable, so a gesture begun earlier gets
    // closed.
    GestureEnded();
}

void IMultiPointEnvelopeEditor::enablementChanged()
{
    SmartComponent::enablementChanged();
    // Disabling in the middle of a drag may mean that the release is not handled, so the drag and
    // a pending removal are dropped and the gesture ends here.
    if (!isEnabled())
    {
        mBackgroundDragIndex = -1;
        mRemoveOnRelease = false;
        GestureEnded();
    }
}

// ---- Drawing ----

juce::Path IMultiPointEnvelopeEditor::RestrictedPath(float left, float right) const
{
    // Copies the part of the outline between left and right and closes it along the base line,
    // which saves stroking the whole curve for a small repaint. Nothing between the bounds gives
    // an empty path.
    juce::Path copy;
    const float base = mBipolar ? static_cast<float>(getHeight() / 2)
                                : (mFillToBottom ? static_cast<float>(getHeight())
                                                 : static_cast<float>(getHeight() - PointSize() / 2));
    juce::Path::Iterator it(mCurvePath);
    bool started = false;
    juce::Point<float> previous;
    bool hasPrevious = false;
    while (it.next())
    {
        if (it.elementType != juce::Path::Iterator::startNewSubPath && it.elementType != juce::Path::Iterator::lineTo)
            continue;
        const juce::Point<float> p(it.x1, it.y1);
        // Pieces that do not run to the right, such as the sides and vertical steps, add no point
        // themselves; the next piece starts from their end.
        if (hasPrevious && p.x > previous.x)
        {
            // The point where a piece crosses a bound: from (10, 20) to (20, 40), x = 15 gives y =
            // 30.
            const auto at = [&](float x) {
                return juce::Point<float>(x, previous.y + (p.y - previous.y) * (x - previous.x) / (p.x - previous.x));
            };
            if (previous.x < left && p.x >= left)
            {
                const juce::Point<float> cross = at(left);
                if (!started)
                {
                    copy.startNewSubPath(mBipolar ? left - 5.0f : -5.0f, base);
                    started = true;
                }
                copy.lineTo(cross);
            }
            if (p.x >= left && p.x <= right)
            {
                if (!started)
                {
                    copy.startNewSubPath(mBipolar ? left - 5.0f : -5.0f, base);
                    started = true;
                }
                copy.lineTo(p);
            }
            // The piece that leaves the range is cut at the bound and ends the walk.
            if (previous.x <= right && p.x > right && started)
            {
                copy.lineTo(at(right));
                break;
            }
        }
        previous = p;
        hasPrevious = true;
    }
    if (started)
    {
        // Keeps the last height for 5 more pixels before dropping to the base, so the closing side
        // lies beyond the right bound.
        copy.lineTo(right + 5.0f, copy.getCurrentPosition().y);
        copy.lineTo(right + 5.0f, base);
        copy.closeSubPath();
    }
    return copy;
}

void IMultiPointEnvelopeEditor::DrawCurve(juce::Graphics& g)
{
    if (mN <= 0)
        return;
    const float H = static_cast<float>(getHeight());
    if (mBipolar)
    {
        g.setColour(mGradientFill ? mBorderColour.withAlpha(static_cast<juce::uint8>(0x33)) : mSegmentColour);
        g.fillRect(0, getHeight() / 2, getWidth(), 1);
    }
    // Line and glow grow with the editor: at 300 pixels against a reference of 200 the line is 4.5
    // thick and the glow 36.
    const float r = mReferenceHeight > 0 ? H / static_cast<float>(mReferenceHeight) : 1.0f;
    const float thickness = 3.0f * r;
    const float glow = 24.0f * r;
    const float margin = std::ceil(mDrawGlow ? glow : thickness);
    // The clip is widened by the reach of the stroke or glow, so that curve parts just outside it
    // still colour the pixels inside.
    const juce::Rectangle<float> area = g.getClipBounds().toFloat().expanded(margin);
    const bool whole = area.contains(mCurvePath.getBounds());
    const juce::Path restricted = whole ? juce::Path() : RestrictedPath(area.getX(), area.getRight());
    const juce::Path& drawn = whole ? mCurvePath : restricted;
    if (mDrawGlow)
        ALookAndFeel::Instance().StrokePathWithGlow(g, drawn, thickness, glow, mSegmentColour);
    else
    {
        g.setColour(mSegmentColour);
        g.strokePath(drawn, juce::PathStrokeType(thickness));
    }
    if (!mFillUnderCurve)
        return;
    if (mGradientFill)
    {
        // The fill fades from the top to nothing at nine tenths of the height. A bipolar curve has
        // the full alpha at both edges and the extra stop makes it vanish in the middle.
        juce::ColourGradient gradient(mSegmentColour.withAlpha(AlphaByte(mFillAlpha)), 0.0f, 0.0f,
                                      mSegmentColour.withAlpha(AlphaByte(mBipolar ? mFillAlpha : 0.0f)), 0.0f,
                                      mBipolar ? H : 0.9f * H, false);
        if (mBipolar)
            gradient.addColour(0.5, mSegmentColour.withAlpha(static_cast<juce::uint8>(0)));
        g.setGradientFill(gradient);
    }
    else
        g.setColour(mSegmentColour.withAlpha(AlphaByte(mFillAlpha)));
    g.fillPath(drawn);
}

void IMultiPointEnvelopeEditor::Draw(juce::Graphics& g)
{
    DrawCurve(g);
}

} // namespace Velquin::JuceVelquinLib
