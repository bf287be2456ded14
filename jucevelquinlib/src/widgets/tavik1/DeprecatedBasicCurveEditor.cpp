/*
 * Holds an editable curve as child point components kept in order from left to right, and draws
 * the path through their centres. A point turns mouse events into calls on its owner by index, and
 * the owner moves it within its limits and rebuilds the path. The indices must therefore match the
 * vector's order after each insertion or removal. Positions are pixels, so a resize rescales the
 * points from the last known bounds and then constrains them again. UpdateAfterChildrenLoading
 * sets the reference height and point size before the first points are made.
 */
#include "jucevelquinlib/src/widgets/tavik1/DeprecatedBasicCurveEditor.h"

#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/widgets/BasicCurveEditor.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

juce::Point<int> Centre(const juce::Component& point)
{
    return {point.getX() + point.getWidth() / 2, point.getY() + point.getHeight() / 2};
}

} // namespace

// ---- Point ----

DeprecatedBasicCurveEditor::DeprecatedBasicPoint::DeprecatedBasicPoint(const std::string& name,
                                                                       DeprecatedBasicCurveEditor* owner, int index)
    : SmartComponent(name), mOwner(owner), mIndex(index)
{
}

DeprecatedBasicCurveEditor::DeprecatedBasicPoint::~DeprecatedBasicPoint() = default;

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseEnter(const juce::MouseEvent&)
{
    repaint();
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseExit(const juce::MouseEvent&)
{
    repaint();
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseDown(const juce::MouseEvent& e)
{
    // The whole drag is measured from this position, while the point itself moves.
    mDragStart = getPosition();
    mPressed = true;
    // The owner may delete this point (a right click removes it): nothing of it is touched afterwards.
    mOwner->OnPointClicked(mIndex, e);
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseDrag(const juce::MouseEvent& e)
{
    SmartComponent::mouseDrag(e);
    if (!mPressed)
        return;
    // The offset counts from the press and is added to the start position, so clamped steps do not
    // pile up: start 40 and offset 25 give 65.
    const juce::Point<int> offset = e.getOffsetFromDragStart();
    // std::clamp needs an upper bound not below the lower one, hence the max. The range covers the
    // owner's full size; ConstrainPoint then takes off the point's own size and applies the
    // neighbours' limits.
    const int x = std::clamp(mDragStart.x + offset.x, 0, std::max(0, mOwner->getWidth()));
    const int y = std::clamp(mDragStart.y + offset.y, 0, std::max(0, mOwner->getHeight()));
    mOwner->OnPointMoved(mIndex, {x, y});
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::mouseUp(const juce::MouseEvent&)
{
    // A release without a press before it is ignored, and the flag is down before the owner is
    // told.
    if (!std::exchange(mPressed, false))
        return;
    mOwner->OnPointReleased(mIndex);
}

void DeprecatedBasicCurveEditor::DeprecatedBasicPoint::Draw(juce::Graphics& g)
{
    // The editor's images, which its children cannot take over by their resolved names.
    const juce::Image hover = mOwner->GetImage("bg-image-hover");
    // mPressed keeps the hover image during a drag even when the pointer runs ahead of the point.
    const juce::Image image = (mPressed || isMouseOver()) && hover.isValid() ? hover : mOwner->GetImage("bg-image");
    if (image.isValid())
        g.drawImage(image, getLocalBounds().toFloat());
}

// ---- Editor ----

DeprecatedBasicCurveEditor::DeprecatedBasicCurveEditor(const std::string& name, bool firstXFixed, bool lastXFixed,
                                                       int gapSize)
    : SmartComponent(name), mFirstXFixed(firstXFixed), mLastXFixed(lastXFixed), mGapSize(gapSize)
{
}

DeprecatedBasicCurveEditor::~DeprecatedBasicCurveEditor()
{
    DeleteAllPoints();
}

float DeprecatedBasicCurveEditor::Scale() const
{
    return mInitialHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mInitialHeight) : 1.0f;
}

int DeprecatedBasicCurveEditor::ScaledPointSize() const
{
    // Multiplies before dividing to keep precision in integers: size 15 at height 300 with initial
    // height 200 gives 22.
    return mInitialHeight > 0 ? mPointSize * getHeight() / mInitialHeight : mPointSize;
}

DeprecatedBasicCurveEditor::DeprecatedBasicPoint* DeprecatedBasicCurveEditor::GetPoint(int index) const
{
    return index >= 0 && index < GetNbPoints() ? mPoints[static_cast<std::size_t>(index)].get() : nullptr;
}

void DeprecatedBasicCurveEditor::DeleteAllPoints()
{
    for (const std::unique_ptr<DeprecatedBasicPoint>& point : mPoints)
        removeChildComponent(point.get());
    mPoints.clear();
}

void DeprecatedBasicCurveEditor::AddPoint(float x, float y)
{
    const int n = GetNbPoints();
    const int size = ScaledPointSize();
    // The name takes the count at creation and is not changed later; only the index follows the
    // point's place.
    auto point = std::make_unique<DeprecatedBasicPoint>(getName().toStdString() + FormatNumber(n, NumberFormat::kFixed, 0),
                                                        this, n);
    const int left = static_cast<int>(static_cast<float>(getWidth() - size) * x);
    const int top = static_cast<int>(static_cast<float>(getHeight() - size) * y);
    point->setBounds(left, top, size, size);
    addAndMakeVisible(point.get());
    // Finds the first point further right. An equal position goes behind the existing one: with
    // lefts 0, 40 and 90, a new point at 40 takes index 2.
    const auto at = std::find_if(mPoints.begin(), mPoints.end(), [left](const std::unique_ptr<DeprecatedBasicPoint>& p) {
        return p->getX() > left;
    });
    mPoints.insert(at, std::move(point));
    // Every point behind the new one has shifted, and a stale index would make its mouse events
    // act on a neighbour.
    for (int i = 0; i < GetNbPoints(); ++i)
        mPoints[static_cast<std::size_t>(i)]->SetIndex(i);
}

void DeprecatedBasicCurveEditor::RemovePoint(int index)
{
    // The first and last points cannot be removed, so the curve keeps both its ends.
    if (index <= 0 || index >= GetNbPoints() - 1)
        return;
    removeChildComponent(mPoints[static_cast<std::size_t>(index)].get());
    mPoints.erase(mPoints.begin() + index);
    for (int i = 0; i < GetNbPoints(); ++i)
        mPoints[static_cast<std::size_t>(i)]->SetIndex(i);
    UpdateCurvePath();
}

void DeprecatedBasicCurveEditor::ResetPoints()
{
    DeleteAllPoints();
    // y grows downwards, so the default curve rises from the bottom left to the top right.
    AddPoint(0.0f, 1.0f);
    AddPoint(1.0f, 0.0f);
    ConstrainAllPoints();
}

// Moves a point to the nearest allowed place: between its neighbours' left edges and inside the
// editor. A fixed end has equal low and high limits, which pins it to its side.
void DeprecatedBasicCurveEditor::ConstrainPoint(int index, int x, int y)
{
    const int n = GetNbPoints();
    if (index < 0 || index >= n)
        return;
    const int size = ScaledPointSize();
    const int right = getWidth() - size;
    const auto leftOf = [this](int i) { return mPoints[static_cast<std::size_t>(i)]->getX(); };
    int low = 0;
    int high = right;
    if (index == 0)
    {
        // A lone point has no neighbour to stop at.
        high = mFirstXFixed ? 0 : (n > 1 ? leftOf(1) : right);
    }
    else if (index == n - 1)
        low = mLastXFixed ? right : leftOf(index - 1);
    else
    {
        low = leftOf(index - 1);
        high = leftOf(index + 1);
    }
    // The upper limit is applied last and wins if the limits cross, a case std::clamp does not
    // allow. With lefts 0, 40 and 90, dragging the middle point to 95 leaves it at 90.
    const int left = std::min(std::max(x, low), high);
    const int top = std::min(std::max(y, 0), getHeight() - size);
    DeprecatedBasicPoint& point = *mPoints[static_cast<std::size_t>(index)];
    point.setTopLeftPosition(left, top);
}

void DeprecatedBasicCurveEditor::ConstrainAllPoints()
{
    // Goes from left to right, so each point is held against a left neighbour that is already in
    // place.
    for (int i = 0; i < GetNbPoints(); ++i)
    {
        const DeprecatedBasicPoint& point = *mPoints[static_cast<std::size_t>(i)];
        ConstrainPoint(i, point.getX(), point.getY());
    }
    UpdateCurvePath();
}

void DeprecatedBasicCurveEditor::UpdateCurvePath()
{
    std::vector<juce::Point<float>> centres;
    centres.reserve(mPoints.size());
    for (const std::unique_ptr<DeprecatedBasicPoint>& point : mPoints)
        centres.push_back(Centre(*point).toFloat());
    // The gap grows with the editor: 6 at scale 1.5 becomes 9. A size of zero or less is passed on
    // as -1.
    const int gap = mGapSize > 0 ? static_cast<int>(static_cast<float>(mGapSize) * Scale()) : -1;
    if (BuildCurvePaths(centres, gap, static_cast<float>(getWidth()), static_cast<float>(getHeight()), mCurvePath,
                        mAreaPath))
        repaint();
}

void DeprecatedBasicCurveEditor::UpdateAfterChildrenLoading()
{
    // Set before ResetPoints, because AddPoint sizes its points by this height and by mPointSize.
    mInitialHeight = getHeight();
    mLastBounds = getBounds();
    const juce::Image image = GetImage("bg-image");
    mPointSize = image.isValid() ? image.getWidth() : kDefaultPointSize;
    ResetPoints();
}

void DeprecatedBasicCurveEditor::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // Before loading has finished there is neither a point nor a reference height to scale from.
    if (mPoints.empty() || mInitialHeight <= 0)
        return;
    const PointsRescale rescale(mLastBounds, getWidth(), getHeight(), Scale(), mPointSize);
    for (const std::unique_ptr<DeprecatedBasicPoint>& point : mPoints)
        point->setBounds(
            juce::Rectangle<int>(rescale.size, rescale.size).withPosition(rescale.Apply(point->getPosition())));
    // Updated only after the points have moved, since the rescale above starts from the old
    // bounds.
    mLastBounds = getBounds();
    ConstrainAllPoints();
}

void DeprecatedBasicCurveEditor::Draw(juce::Graphics& g)
{
    DrawCurveAndArea(g, mCurvePath, mAreaPath, Scale(), GetForegroundFill(), static_cast<float>(getHeight()));
}

bool DeprecatedBasicCurveEditor::AddPointAtClick(int x, int y)
{
    // The empty test also guards the front() call below.
    if (GetNbPoints() >= mMaxPoints || mPoints.empty())
        return false;
    const auto s0 = static_cast<float>(mPoints.front()->getWidth());
    const float w = static_cast<float>(getWidth()) - s0;
    const float h = static_cast<float>(getHeight()) - s0;
    // A point as large as the editor has nowhere to go.
    if (w <= 0.0f || h <= 0.0f)
        return false;
    // Turns the click into the fraction AddPoint expects, so that the point's centre lands on it.
    // With width 110 and point size 10, a click at 55 gives 0.5, hence left edge 50 and centre 55.
    // Clicks near the border give fractions outside 0 to 1, which ConstrainAllPoints brings back
    // inside.
    AddPoint((static_cast<float>(x) - s0 * 0.5f) / w, (static_cast<float>(y) - s0 * 0.5f) / h);
    mCurveChanged = true;
    ConstrainAllPoints();
    return true;
}

void DeprecatedBasicCurveEditor::mouseDown(const juce::MouseEvent& e)
{
    SmartComponent::mouseDown(e);
    if (e.mods.isLeftButtonDown())
        AddPointAtClick(e.x, e.y);
}

void DeprecatedBasicCurveEditor::OnPointMoved(int index, juce::Point<int> position)
{
    if (index >= GetNbPoints())
        return;
    ConstrainPoint(index, position.x, position.y);
    UpdateCurvePath();
}

void DeprecatedBasicCurveEditor::OnPointClicked(int index, const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown() || index >= GetNbPoints())
        return;
    // May destroy the point whose mouseDown is still running, so nothing after this uses that
    // point.
    RemovePoint(index);
    UpdateCurvePath();
}

void DeprecatedBasicCurveEditor::OnPointReleased(int)
{
}

} // namespace Velquin::JuceVelquinLib
