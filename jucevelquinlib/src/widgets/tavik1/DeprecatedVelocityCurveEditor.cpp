/*
 * Edits a velocity curve whose points live in parameters, and shows recent velocities as fading
 * lines under it. Mouse actions change the points through the base class first, then
 * WritePointsToParameters sends the resulting positions out. In the other direction
 * UpdateViewFromModel moves single points or rebuilds them when the count changes. Since a write
 * may come back as an update, both directions skip values that already match. mGestures spans a
 * drag from the press on a point to its release, whereas adding or removing a point is wrapped as
 * a one-off edit.
 */
#include "jucevelquinlib/src/widgets/tavik1/DeprecatedVelocityCurveEditor.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/widgets/BasicCurveEditor.h"
#include "jucevelquinlib/src/widgets/tavik1/VelocityProfileFile.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kSource[] = "jucevelquinlib/src/widgets/tavik1/DeprecatedVelocityCurveEditor";
constexpr std::size_t kCountPosition = DeprecatedVelocityCurveEditor::kIndicators;
constexpr std::size_t kFirstPointPosition = kCountPosition + 1;
// Values closer than this to what is to be written are left alone.
constexpr float kSameValue = 1e-6f;

// The indicators, the count and at least two pairs (the first and the last point); pairs whole.
const std::vector<std::int32_t>& CheckedIds(const std::vector<std::int32_t>& ids)
{
    // The modulo keeps x and y together. With P standing for kFirstPointPosition, P + 4 ids are
    // the least accepted, P + 5 leave half a pair and are refused, and P + 6 make three points.
    if (ids.size() < kFirstPointPosition + 4 || (ids.size() - kFirstPointPosition) % 2 != 0)
        throw CException("Velocity curve editor - Wrong number of curve parameters", kSource, __LINE__);
    return ids;
}

} // namespace

// The caller owns the returned object. A wrong number of ids is not checked here but thrown by the
// constructor.
DeprecatedVelocityCurveEditor* DeprecatedVelocityCurveEditor::Create(XmlNode* node, const std::string& name,
                                                                     IParameterControllerGenerator* generator,
                                                                     XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    std::vector<std::int32_t> ids = parameters.ids;
    if (ids.empty() && parameters.id != -1)
        ids.push_back(parameters.id);
    const BasicCurveEditor::Attributes attributes = BasicCurveEditor::ReadAttributes(node);
    return new DeprecatedVelocityCurveEditor(name, generator, ids, attributes.firstXFixed, attributes.lastXFixed,
                                             attributes.gapSize);
}

// CheckedIds runs in the initialiser list, before IViewControlled gets the ids and before the body
// indexes them, so the copies below stay within the list. The number of pairs replaces the base
// class's default maximum: ten point ids allow five points.
DeprecatedVelocityCurveEditor::DeprecatedVelocityCurveEditor(const std::string& name,
                                                             IParameterControllerGenerator* generator,
                                                             const std::vector<std::int32_t>& ids, bool firstXFixed,
                                                             bool lastXFixed, int gapSize)
    : DeprecatedBasicCurveEditor(name, firstXFixed, lastXFixed, gapSize),
      IViewControlled(generator, CheckedIds(ids), this), mGestures(*this, *this)
{
    std::copy_n(ids.begin(), kIndicators, mIndicatorParamIds.begin());
    mPointCountParamId = ids[kCountPosition];
    mPointParamIds.assign(ids.begin() + static_cast<std::ptrdiff_t>(kFirstPointPosition), ids.end());
    mMaxPoints = static_cast<int>(mPointParamIds.size() / 2);
}

// The timer stops first so that no callback reaches an editor being taken down, and an unfinished
// drag is ended while mGestures still exists.
DeprecatedVelocityCurveEditor::~DeprecatedVelocityCurveEditor()
{
    stopTimer();
    CloseGestures();
}

void DeprecatedVelocityCurveEditor::CloseGestures()
{
    mGestures.Release();
}

void DeprecatedVelocityCurveEditor::OnParamIdChanging(std::size_t)
{
    CloseGestures();
}

// An id without a controller counts as 0, so its point goes to the left or bottom edge instead of
// failing.
float DeprecatedVelocityCurveEditor::ValueOf(std::int32_t id)
{
    IParameterController* controller = FindBoundController(*this, id);
    return VelocityProfileUnit(controller != nullptr ? controller->GetValue() : 0.0f);
}

// WritePointsToParameters offers the whole curve at every drag event; this comparison keeps the
// unmoved points from being written each time.
void DeprecatedVelocityCurveEditor::WriteIfChanged(std::int32_t id, float value)
{
    IParameterController* controller = FindBoundController(*this, id);
    if (controller == nullptr || std::abs(controller->GetValue() - value) <= kSameValue)
        return;
    mGestures.WriteValue(id, value);
}

// Positions are top-left corners, so they are divided by the area minus one point size, and y is
// turned to point upwards. In a 240 by 140 view with points of 40, a corner at (50, 25) gives 50 /
// 200 = 0.25 and 1 - 25 / 100 = 0.75. An area with no room gives 0.
DeprecatedVelocityCurveEditor::Points DeprecatedVelocityCurveEditor::GetPoints() const
{
    const int size = ScaledPointSize();
    const auto w = static_cast<float>(getWidth() - size);
    const auto h = static_cast<float>(getHeight() - size);
    Points points;
    for (const std::unique_ptr<DeprecatedBasicPoint>& point : mPoints)
        points.emplace_back(w > 0.0f ? static_cast<float>(point->getX()) / w : 0.0f,
                            h > 0.0f ? 1.0f - static_cast<float>(point->getY()) / h : 0.0f);
    return points;
}

void DeprecatedVelocityCurveEditor::WritePointsToParameters()
{
    // Every value is taken before the first write: a write that came back to the view could move a point
    // whose other coordinate is still to be written.
    const Points points = GetPoints();
    std::vector<std::pair<std::int32_t, float>> values;
    // The count is sent as a share of the maximum: 3 points of 5 give 0.6. Pairs beyond the
    // present points are not written and keep their old values.
    values.emplace_back(mPointCountParamId, mMaxPoints > 0 ? static_cast<float>(points.size()) /
                                                                 static_cast<float>(mMaxPoints)
                                                           : 0.0f);
    for (std::size_t i = 0; i < points.size() && i < static_cast<std::size_t>(mMaxPoints); ++i)
    {
        values.emplace_back(mPointParamIds[2 * i], points[i].first);
        values.emplace_back(mPointParamIds[2 * i + 1], points[i].second);
    }
    for (const auto& [id, value] : values)
        WriteIfChanged(id, value);
}

// Both size checks come before anything is deleted, so a refused curve leaves the present one in
// place. The gesture ends before its point is destroyed. AddPoint takes y downwards, hence the
// inversion: a point (0.25, 0.75) is added at (0.25, 0.25).
void DeprecatedVelocityCurveEditor::SetPoints(const Points& points)
{
    if (points.size() > static_cast<std::size_t>(mMaxPoints))
        throw CException("Velocity curve editor - Trying to load too many points", kSource, __LINE__);
    // The first and the last point are read everywhere: a curve of fewer is no curve.
    if (points.size() < 2)
        throw CException("Velocity curve editor - Trying to load too few points", kSource, __LINE__);
    CloseGestures();
    DeleteAllPoints();
    for (const auto& [x, y] : points)
        AddPoint(VelocityProfileUnit(x), 1.0f - VelocityProfileUnit(y));
    ConstrainAllPoints();
}

void DeprecatedVelocityCurveEditor::MovePointFromModel(int index)
{
    // A pair whose point is not shown at present is ignored, which is why the count has to be
    // handled before the coordinates.
    if (index < 0 || index >= GetNbPoints() || index >= mMaxPoints)
        return;
    const float x = ValueOf(mPointParamIds[static_cast<std::size_t>(2 * index)]);
    const float y = ValueOf(mPointParamIds[static_cast<std::size_t>(2 * index + 1)]);
    // A value this editor wrote comes back: its point is where it was written from.
    const std::pair<float, float> shown = GetPoints()[static_cast<std::size_t>(index)];
    if (std::abs(shown.first - x) <= kSameValue && std::abs(shown.second - y) <= kSameValue)
        return;
    const int size = ScaledPointSize();
    // The cast drops fractions, so different values can share a pixel: over 200 pixels 0.2513
    // gives 50, the same as 0.25. The comparison below then leaves the point where it is.
    const int left = static_cast<int>(static_cast<float>(getWidth() - size) * x);
    const int top = static_cast<int>(static_cast<float>(getHeight() - size) * (1.0f - y));
    DeprecatedBasicPoint& point = *mPoints[static_cast<std::size_t>(index)];
    if (point.getX() == left && point.getY() == top)
        return;
    point.setTopLeftPosition(left, top);
    ConstrainAllPoints();
}

// Handles one parameter in all its roles: indicator, coordinate and count are tested one after the
// other, not as alternatives. Indicators are marked even before loading. An id of -1 is turned
// away first, as it would match every slot that has no parameter.
void DeprecatedVelocityCurveEditor::UpdateViewFromModel(std::int32_t paramId)
{
    if (paramId == -1)
        return;
    try
    {
        if (MarkIndicators(*this, paramId, mIndicatorParamIds.data(), mIndicatorIntensity.data(),
                           mIndicatorPosition.data(), mIndicatorParamIds.size(), kFullIntensity))
            startTimer(kFadeMs);
        // Points exist once the children are loaded, which reads every point parameter.
        if (!IsLoaded())
            return;
        // Two successive entries belong to one point: positions 4 and 5 both give point 2. The
        // loop does not stop at a match, so a parameter used in several places moves each of them.
        for (std::size_t p = 0; p < mPointParamIds.size(); ++p)
            if (mPointParamIds[p] == paramId)
                MovePointFromModel(static_cast<int>(p / 2));
        if (paramId == mPointCountParamId)
        {
            IParameterController* controller = FindBoundController(*this, paramId);
            // A count parameter with more steps than pairs is held to the pairs.
            const int n = std::min(controller != nullptr ? controller->GetDiscreteIndex() : 0, mMaxPoints);
            // A count below 2 is ignored, since the curve needs both ends. After ResetPoints has
            // made the two ends, the loop adds n - 2 inner points at a placeholder position; the
            // updates of their own parameters place them.
            if (n != GetNbPoints() && n >= 2)
            {
                // The dragged point goes with the others: its gesture ends here.
                CloseGestures();
                ResetPoints();
                for (int i = 2; i < n; ++i)
                    AddPoint(1.0f, 1.0f);
                UpdateCurvePath();
            }
        }
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": parameter update ignored: ", e.what());
    }
}

// The count comes first so that the points exist when their coordinates are read; in the other
// order the inner ones would be skipped.
void DeprecatedVelocityCurveEditor::UpdateAfterChildrenLoading()
{
    DeprecatedBasicCurveEditor::UpdateAfterChildrenLoading();
    UpdateViewFromModel(mPointCountParamId);
    for (const std::int32_t id : mPointParamIds)
        UpdateViewFromModel(id);
}

// Calls SmartComponent directly and not the curve editor's own handler, so the point is added
// here, inside the one-off edit and followed by the parameter writes.
void DeprecatedVelocityCurveEditor::mouseDown(const juce::MouseEvent& e)
{
    try
    {
        SmartComponent::mouseDown(e);
        if (!e.mods.isLeftButtonDown())
            return;
        // No drag follows a click on the background: its writes are complete edits.
        const EditGestures::OneOff oneOff(mGestures);
        AddPointAtClick(e.x, e.y);
        WritePointsToParameters();
    }
    catch (const std::exception& ex)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": press ignored: ", ex.what());
    }
}

// Disabling in the middle of a drag ends the gesture at once instead of waiting for a release.
void DeprecatedVelocityCurveEditor::enablementChanged()
{
    SmartComponent::enablementChanged();
    if (!isEnabled())
        CloseGestures();
}

// The base class places the point first, and what is written is the position it then has, not the
// one the mouse asked for.
void DeprecatedVelocityCurveEditor::OnPointMoved(int index, juce::Point<int> position)
{
    try
    {
        DeprecatedBasicCurveEditor::OnPointMoved(index, position);
        WritePointsToParameters();
    }
    catch (const std::exception& ex)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": drag ignored: ", ex.what());
    }
}

void DeprecatedVelocityCurveEditor::OnPointClicked(int index, const juce::MouseEvent& e)
{
    try
    {
        // Only inner points can be removed. The following points move down one pair: without point
        // 1 of four, the old points 2 and 3 are written to pairs 1 and 2 and the count to 3.
        if (e.mods.isRightButtonDown() && index > 0 && index < GetNbPoints() - 1)
        {
            // The point goes with its press, so no release will come: the removal's writes are complete edits.
            const EditGestures::OneOff oneOff(mGestures);
            DeprecatedBasicCurveEditor::OnPointClicked(index, e);
            WritePointsToParameters();
            return;
        }
        // Any other press, a right click on an end point included, holds the gesture until
        // OnPointReleased.
        mGestures.Hold();
    }
    catch (const std::exception& ex)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": press ignored: ", ex.what());
    }
}

void DeprecatedVelocityCurveEditor::OnPointReleased(int)
{
    CloseGestures();
}

// The repaint also follows the last step, after the timer has stopped, so marks that have just run
// out disappear from the screen.
void DeprecatedVelocityCurveEditor::timerCallback()
{
    if (!FadeMarks(mIndicatorIntensity.data(), mIndicatorIntensity.size(), kFullIntensity))
        stopTimer();
    repaint();
}

// Each live indicator becomes a line one pixel wide from the curve down to the bottom edge, with
// its height interpolated between the two neighbouring points. That needs at least two points,
// hence the early return.
void DeprecatedVelocityCurveEditor::Draw(juce::Graphics& g)
{
    DeprecatedBasicCurveEditor::Draw(g);
    const int n = GetNbPoints();
    if (n < 2)
        return;
    const int size = ScaledPointSize();
    const float half = static_cast<float>(size) * 0.5f;
    const int h = getHeight();
    for (int k = 0; k < kIndicators; ++k)
    {
        const std::int32_t intensity = mIndicatorIntensity[static_cast<std::size_t>(k)];
        if (intensity <= 0)
            continue;
        g.setColour(juce::Colour(0xffd3d3d3u).withAlpha(AlphaByte(static_cast<float>(intensity) * 0.05f)));
        // The same span as the point corners plus half a point, so position 0 lies under the
        // centre of a point at the left edge.
        const int x = static_cast<int>(static_cast<float>(getWidth() - size) * mIndicatorPosition[static_cast<std::size_t>(k)] +
                                       static_cast<float>(size / 2));
        int i = 0;
        // Stops at the last segment at the latest, so i + 1 stays valid. With centres at 20, 120
        // and 220, x = 150 selects the segment from 120 to 220.
        while (i < n - 2 && static_cast<float>(GetPoint(i + 1)->getX()) + half <= static_cast<float>(x))
            ++i;
        const DeprecatedBasicPoint& a = *GetPoint(i);
        const DeprecatedBasicPoint& b = *GetPoint(i + 1);
        const float ax = static_cast<float>(a.getX()) + half;
        const float ay = static_cast<float>(a.getY()) + half;
        const float bx = static_cast<float>(b.getX()) + half;
        const float by = static_cast<float>(b.getY()) + half;
        float y = ay;
        // Two points above each other have no slope; the height of the left one is used instead of
        // dividing by zero. Otherwise, from (120, 80) to (220, 30), x = 150 gives 80 + 0.3 * -50 =
        // 65.
        if (bx != ax)
            y = ay + (static_cast<float>(x) - ax) / (bx - ax) * (by - ay);
        if (y < static_cast<float>(h))
            g.fillRect(static_cast<float>(x), y, 1.0f, static_cast<float>(h) - y);
    }
}

} // namespace Velquin::JuceVelquinLib
