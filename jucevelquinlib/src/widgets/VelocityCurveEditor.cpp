/*
 * Edits a curve of draggable points whose number and coordinates live in parameters. The mouse
 * handlers let the base editor change the points, then WritePointsToParameters sends the result
 * out through mGestures; UpdateViewFromModel brings parameter changes back by moving one point or
 * rebuilding the set. Indicator parameters light marks that the timer fades and Draw paints under
 * the curve. Whatever a press holds open must be closed again, so release, disabling, a rebuild,
 * an id change and destruction all go through CloseGestures.
 */
#include "jucevelquinlib/src/widgets/VelocityCurveEditor.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/widgets/CurvePointsModel.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// The id list is laid out as the indicators, then the count, then x and y ids in turn for each
// point.
constexpr std::size_t kCountPosition = VelocityCurveEditor::kIndicators;
constexpr std::size_t kFirstPointPosition = kCountPosition + 1;
// Values closer than this to what is to be written are left alone (a step is 1/127).
constexpr float kSameValue = 1e-5f;

// The indicators, the count and at least two pairs; pairs whole.
const std::vector<std::int32_t>& CheckedIds(const std::vector<std::int32_t>& ids)
{
    // The size test comes first so that the unsigned subtraction cannot wrap. Four point ids make
    // two points and pass; five leave an x without its y and throw.
    if (ids.size() < kFirstPointPosition + 4 || (ids.size() - kFirstPointPosition) % 2 != 0)
        throw CException("Velocity curve editor - Wrong number of curve parameters",
                         "jucevelquinlib/src/widgets/VelocityCurveEditor", 33);
    return ids;
}

} // namespace

VelocityCurveEditor* VelocityCurveEditor::Create(XmlNode* node, const std::string& name,
                                                 IParameterControllerGenerator* generator, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    std::vector<std::int32_t> ids = parameters.ids;
    if (ids.empty() && parameters.id != -1)
        ids.push_back(parameters.id);
    const Attributes attributes = ReadAttributes(node);
    return new VelocityCurveEditor(name, generator, ids, attributes.firstXFixed, attributes.lastXFixed,
                                   attributes.gapSize);
}

VelocityCurveEditor::VelocityCurveEditor(const std::string& name, IParameterControllerGenerator* generator,
                                         const std::vector<std::int32_t>& ids, bool firstXFixed, bool lastXFixed,
                                         int gapSize)
    : BasicCurveEditor(name, firstXFixed, lastXFixed, gapSize), IViewControlled(generator, CheckedIds(ids), this),
      mGestures(*this, *this)
{
    // CheckedIds has already thrown on a short list while the bases were being built, so these
    // reads stay in range.
    std::copy_n(ids.begin(), kIndicators, mIndicatorParamIds.begin());
    mPointCountParamId = ids[kCountPosition];
    mPointParamIds.assign(ids.begin() + static_cast<std::ptrdiff_t>(kFirstPointPosition), ids.end());
    mMaxPoints = static_cast<int>(mPointParamIds.size() / 2);
}

VelocityCurveEditor::~VelocityCurveEditor()
{
    stopTimer();
    // An edit still held when the editor goes, as in the middle of a drag, is ended here.
    CloseGestures();
}

void VelocityCurveEditor::CloseGestures()
{
    mGestures.Release();
}

void VelocityCurveEditor::OnParamIdChanging(std::size_t)
{
    // Writes are made by parameter id, so what is held under the old ids ends before they change.
    CloseGestures();
}

std::pair<float, float> VelocityCurveEditor::ValuesOf(juce::Point<int> centre) const
{
    return VelocityValuesAt({centre.x, centre.y}, getWidth(), getHeight());
}

float VelocityCurveEditor::ValueOf(std::int32_t id)
{
    IParameterController* controller = FindBoundController(*this, id);
    // An id without a controller reads as 0 instead of failing.
    return VelocityParamValue(controller != nullptr ? controller->GetValue() : 0.0f);
}

void VelocityCurveEditor::WriteIfChanged(std::int32_t id, float value)
{
    IParameterController* controller = FindBoundController(*this, id);
    // A drag offers the count and every written point at each step; this test keeps the unchanged
    // ones from being written. One step is about 0.0079, far above the tolerance, so no real step
    // is lost.
    if (controller == nullptr || std::abs(controller->GetValue() - value) <= kSameValue)
        return;
    mGestures.WriteValue(id, value);
}

void VelocityCurveEditor::WritePointsToParameters()
{
    // Every value is taken before the first write: a write that came back to the view would move a point
    // whose other coordinate is still to be written.
    const int n = GetNbPoints();
    std::vector<std::pair<std::int32_t, float>> values;
    values.emplace_back(mPointCountParamId, VelocityCountValue(n, mMaxPoints));
    // Point 2 goes to entries 4 and 5 of the id list. Pairs beyond the present number of points
    // are not written and keep their values.
    for (int i = 0; i < n && i < mMaxPoints; ++i)
    {
        const std::pair<float, float> point = ValuesOf(GetPointCentre(i));
        values.emplace_back(mPointParamIds[static_cast<std::size_t>(2 * i)], point.first);
        values.emplace_back(mPointParamIds[static_cast<std::size_t>(2 * i + 1)], point.second);
    }
    for (const auto& [id, value] : values)
        WriteIfChanged(id, value);
}

void VelocityCurveEditor::RebuildPoints(int count)
{
    // The dragged point goes with the others: its gesture ends here.
    CloseGestures();
    std::vector<float> pairs;
    pairs.reserve(mPointParamIds.size());
    for (const std::int32_t id : mPointParamIds)
        pairs.push_back(ValueOf(id));
    const std::vector<PixelPoint> centres =
        VelocityPointCentres(pairs, count, {getWidth(), getHeight(), mFirstXFixed, mLastXFixed});
    // The new centres are worked out before the old points go, so a throw up to here leaves the
    // present curve standing.
    DeleteAllPoints();
    for (const PixelPoint& centre : centres)
        AddPoint(static_cast<float>(centre.x), static_cast<float>(centre.y));
    ConstrainAllPoints();
}

void VelocityCurveEditor::MovePointFromModel(int index)
{
    const int n = GetNbPoints();
    // There may be more parameter pairs than points on screen. A change to a spare pair is dropped
    // here and picked up by RebuildPoints, which reads them all.
    if (index < 0 || index >= n || index >= mMaxPoints)
        return;
    float x = ValueOf(mPointParamIds[static_cast<std::size_t>(2 * index)]);
    const float y = ValueOf(mPointParamIds[static_cast<std::size_t>(2 * index + 1)]);
    // The end points are placed at the borders here, whatever their x parameters hold.
    if (index == 0)
        x = 0.0f;
    else if (index == n - 1)
        x = 1.0f;
    const PixelPoint at = VelocityCentre(x, y, getWidth(), getHeight());
    const juce::Point<int> centre(at.x, at.y);
    DraggablePoint* point = GetPoint(index);
    // A change that lands on the same pixel, such as the echo of a drag's own write, costs no new
    // path.
    if (point->GetCentre() == centre)
        return;
    point->SetCenterPosition(centre.x, centre.y);
    UpdateCurvePath();
}

void VelocityCurveEditor::UpdateViewFromModel(std::int32_t paramId)
{
    if (paramId == -1)
        return;
    try
    {
        // Indicators need no points, so they are handled before the loading test.
        if (MarkIndicators(*this, paramId, mIndicatorParamIds.data(), mIndicatorIntensity.data(),
                           mIndicatorPosition.data(), mIndicatorParamIds.size(), kFullIntensity))
            startTimer(kFadeMs);
        // Points exist once the children are loaded, which reads every point parameter.
        if (!IsLoaded())
            return;
        // Entries 6 and 7 both lead to point 3. The loop runs to the end, so an id bound in
        // several places moves each of its points.
        for (std::size_t p = 0; p < mPointParamIds.size(); ++p)
            if (mPointParamIds[p] == paramId)
                MovePointFromModel(static_cast<int>(p / 2));
        if (paramId == mPointCountParamId)
        {
            IParameterController* controller = FindBoundController(*this, paramId);
            // A count parameter with more steps than pairs is held to the pairs.
            const int n = VelocityPointCount(controller != nullptr ? controller->GetDiscreteIndex() : 0, mMaxPoints);
            // An equal count must not rebuild: that would delete the point being dragged when the
            // editor's own write comes back. A count of 0 leaves the present points alone.
            if (n != GetNbPoints() && n != 0)
                RebuildPoints(n);
        }
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": parameter update ignored: ", e.what());
    }
}

void VelocityCurveEditor::UpdateAfterChildrenLoading()
{
    BasicCurveEditor::UpdateAfterChildrenLoading();
    // The count goes first so that the right number of points exists. It rebuilds nothing when the
    // number already matches, so the loop below still has to bring each point to its parameters;
    // indexes without a point are ignored.
    UpdateViewFromModel(mPointCountParamId);
    for (int t = 0; t < mMaxPoints; ++t)
        MovePointFromModel(t);
}

void VelocityCurveEditor::mouseDown(const juce::MouseEvent& e)
{
    try
    {
        const bool left = e.mods.isLeftButtonDown();
        // Held before the base handles the press, so that the writes below and those of a
        // following drag belong to one edit, closed on release.
        if (left)
            mGestures.Hold();
        BasicCurveEditor::mouseDown(e);
        if (left)
            WritePointsToParameters();
    }
    catch (const std::exception& ex)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": press ignored: ", ex.what());
    }
}

void VelocityCurveEditor::mouseUp(const juce::MouseEvent& e)
{
    BasicCurveEditor::mouseUp(e);
    CloseGestures();
}

void VelocityCurveEditor::enablementChanged()
{
    SmartComponent::enablementChanged();
    if (!isEnabled())
    {
        // Disabling ends a drag at once, without waiting for the release.
        mDraggedIndex = -1;
        CloseGestures();
    }
}

void VelocityCurveEditor::OnPointDragged(DraggablePoint* point, int index, const juce::Point<int>& centre,
                                         const juce::MouseEvent& e)
{
    try
    {
        // The base moves the point first; the write then reads the centres from the points
        // themselves.
        BasicCurveEditor::OnPointDragged(point, index, centre, e);
        WritePointsToParameters();
    }
    catch (const std::exception& ex)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": drag ignored: ", ex.what());
    }
}

void VelocityCurveEditor::OnPointPressed(DraggablePoint* point, int index, const juce::Point<int>& centre,
                                         const juce::MouseEvent& e)
{
    try
    {
        // End points cannot be removed this way: of five points, indexes 1 to 3 qualify. Removal
        // moves the later points down one index, so the whole set is offered for writing, not just
        // one pair.
        if (e.mods.isRightButtonDown() && index > 0 && index < GetNbPoints() - 1)
        {
            // The point goes with its press, so no release will come: the removal's writes are complete edits.
            const EditGestures::OneOff oneOff(mGestures);
            BasicCurveEditor::OnPointPressed(point, index, centre, e);
            WritePointsToParameters();
            return;
        }
        // Other presses, a right press on an end point included, do not reach the base handler;
        // the edit is held until OnPointReleased.
        mGestures.Hold();
        if (e.mods.isRightButtonDown())
            WritePointsToParameters();
    }
    catch (const std::exception& ex)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": press ignored: ", ex.what());
    }
}

void VelocityCurveEditor::OnPointReleased(DraggablePoint*, int, const juce::Point<int>&, const juce::MouseEvent&)
{
    CloseGestures();
}

void VelocityCurveEditor::timerCallback()
{
    // The timer rests once FadeMarks reports nothing left, until UpdateViewFromModel starts it
    // again. The repaint follows in either case, so the last faded state is drawn too.
    if (!FadeMarks(mIndicatorIntensity.data(), mIndicatorIntensity.size(), kFullIntensity))
        stopTimer();
    repaint();
}

void VelocityCurveEditor::Draw(juce::Graphics& g)
{
    BasicCurveEditor::Draw(g);
    const int n = GetNbPoints();
    // Without two points there is no segment, and the index n - 2 below would be negative.
    if (n < 2)
        return;
    const int W = getWidth();
    const int H = getHeight();
    const int size = ScaledPointSize();
    for (int k = 0; k < kIndicators; ++k)
    {
        const std::int32_t intensity = mIndicatorIntensity[static_cast<std::size_t>(k)];
        if (intensity <= 0)
            continue;
        g.setColour(juce::Colours::lightgrey.withAlpha(AlphaByte(static_cast<float>(intensity) * 0.05f)));
        // Marks run from half a point size inside the left edge to the same inset on the right:
        // with a width of 210 and a size of 10, positions 0, 0.5 and 1 give x = 5, 105 and 205.
        const int x = static_cast<int>(static_cast<float>(W - size) * mIndicatorPosition[static_cast<std::size_t>(k)] +
                                       static_cast<float>(size / 2));
        // Picks the first segment whose right end lies beyond x, or the last one when none does.
        // With points at 5, 100 and 205, x = 100 falls in segment 1, and so does x = 205.
        int j = n - 2;
        for (int i = 0; i <= n - 2; ++i)
            if (GetPointCentre(i + 1).x > x)
            {
                j = i;
                break;
            }
        const juce::Point<int> a = GetPointCentre(j);
        const juce::Point<int> b = GetPointCentre(j + 1);
        auto y = static_cast<float>(a.y);
        // Height on the segment by linear interpolation: from (5, 200) to (105, 100), x = 30 gives
        // y = 175. A vertical segment would divide by zero and keeps the left point's y.
        if (a.x != b.x)
            y = static_cast<float>(x - a.x) / static_cast<float>(b.x - a.x) * static_cast<float>(b.y - a.y) +
                static_cast<float>(a.y);
        // The strip hangs from the curve to the bottom edge; a curve at or below that edge leaves
        // nothing to fill.
        if (y < static_cast<float>(H))
            g.fillRect(static_cast<float>(x), y, 1.0f, static_cast<float>(H) - y);
    }
}

} // namespace Velquin::JuceVelquinLib
