/*
 * Edits a curve through draggable points and draws it as a glowing line over a shaded area. The
 * points are kept sorted by the x of their centre, and each one knows its index, which it passes
 * back when it is dragged or pressed. A change to a point goes through the constraint step and
 * then UpdateCurvePath, which rebuilds the stored paths that Draw paints.
 * UpdateAfterChildrenLoading has to run first, since it records the height, bounds and point size
 * that all later scaling starts from.
 */
#include "jucevelquinlib/src/widgets/BasicCurveEditor.h"

#include "basictools/StringUtils.h"
#include "basictools/xml_tools/XmlNumbers.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/widgets/CurvePointsModel.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// A gap wider than any editor only hides the line; the bound keeps the pixel arithmetic in range.
constexpr std::int64_t kLargestGap = 100000;

// A null node counts like an absent attribute: both give the fallback.
std::int64_t LeadingInteger(const XmlNode* node, const char* name, std::int64_t fallback)
{
    const XmlAttribute* attribute = node != nullptr ? node->first_attribute(name) : nullptr;
    if (attribute == nullptr)
        return fallback;
    return ParseLeadingInteger(std::string(attribute->value(), attribute->value_size()));
}

} // namespace

// Factors are new size over last size, so going from 200 to 300 wide moves x 50 to 75. A last side
// of 0 gives factor 1 instead of a division by zero.
PointsRescale::PointsRescale(const juce::Rectangle<int>& last, int width, int height, float scale, int pointSize)
    : sx(last.getWidth() > 0 ? static_cast<float>(width) / static_cast<float>(last.getWidth()) : 1.0f),
      sy(last.getHeight() > 0 ? static_cast<float>(height) / static_cast<float>(last.getHeight()) : 1.0f),
      size(static_cast<int>(scale * static_cast<float>(pointSize)))
{
    // An odd size is raised to the next even one, so that half of it is a whole pixel: 9 at scale
    // 1.5 is cut to 13 and becomes 14.
    size += size % 2;
}

juce::Point<int> PointsRescale::Apply(juce::Point<int> position) const
{
    return {static_cast<int>(static_cast<float>(position.x) * sx), static_cast<int>(static_cast<float>(position.y) * sy)};
}

// A negative gap draws one unbroken line; otherwise each pair of neighbours gets its own segment,
// shortened by the gap at both ends. On false both output paths are untouched, which is why the
// line is built in a local path first.
bool BuildCurvePaths(const std::vector<juce::Point<float>>& centres, int gap, float width, float height,
                     juce::Path& curve, juce::Path& area)
{
    if (centres.empty())
        return false;
    juce::Path line;
    if (gap < 0)
    {
        line.startNewSubPath(centres.front());
        for (std::size_t i = 1; i < centres.size(); ++i)
            line.lineTo(centres[i]);
    }
    else
    {
        const auto g = static_cast<float>(gap);
        bool any = false;
        for (std::size_t i = 0; i + 1 < centres.size(); ++i)
        {
            const juce::Point<float> a = centres[i];
            const juce::Point<float> b = centres[i + 1];
            const float dx = b.x - a.x;
            const float dy = b.y - a.y;
            const float length = std::sqrt(dx * dx + dy * dy);
            // Two points in the same place have no direction, and the division below would fail.
            if (length == 0.0f)
                continue;
            // The gap is laid along the segment's direction: from (0,0) to (30,40) the length is
            // 50, so a gap of 10 gives (6,8) and the line runs from (6,8) to (24,32).
            const float ux = g * dx / length;
            const float uy = g * dy / length;
            line.startNewSubPath(static_cast<float>(static_cast<int>(a.x + ux)), static_cast<float>(static_cast<int>(a.y + uy)));
            line.lineTo(static_cast<float>(static_cast<int>(b.x - ux)), static_cast<float>(static_cast<int>(b.y - uy)));
            any = true;
        }
        // Points all in one place leave the picture as it was.
        if (!any)
            return false;
    }
    curve = line;
    area.clear();
    // The area ignores the gaps. It starts at the bottom left, runs level from the left edge to
    // the first point, through all the centres, level again to the right edge and down to the
    // bottom.
    area.startNewSubPath(0.0f, height);
    area.lineTo(0.0f, centres.front().y);
    for (const juce::Point<float>& centre : centres)
        area.lineTo(centre);
    area.lineTo(width, centres.back().y);
    area.lineTo(width, height);
    return true;
}

void DrawCurveAndArea(juce::Graphics& g, const juce::Path& curve, const juce::Path& area, float scale,
                      juce::Colour colour, float height)
{
    ALookAndFeel::Instance().StrokePathWithGlow(g, curve, 3.0f * scale, 30.0f * scale, colour);
    if (area.isEmpty())
        return;
    const auto alpha = static_cast<juce::uint8>(std::min(255, juce::roundToInt(colour.getAlpha() * 0.5f)));
    // The fill fades from half the colour's alpha at the top to nothing at the bottom; an alpha of
    // 200 starts at 100.
    g.setGradientFill(juce::ColourGradient(colour.withAlpha(static_cast<juce::uint8>(0)), 0.0f, height,
                                           colour.withAlpha(alpha), 0.0f, 0.0f, false));
    g.fillPath(area);
}

BasicCurveEditor::Attributes BasicCurveEditor::ReadAttributes(const XmlNode* node)
{
    Attributes attributes;
    // Only the value 1 fixes an end; 0, 2 or an absent attribute leaves it free.
    attributes.firstXFixed = LeadingInteger(node, "firstxaxisfixed", 0) == 1;
    attributes.lastXFixed = LeadingInteger(node, "lastxaxisfixed", 0) == 1;
    attributes.gapSize = static_cast<int>(std::clamp<std::int64_t>(LeadingInteger(node, "gap-size", 0), 0, kLargestGap));
    return attributes;
}

BasicCurveEditor* BasicCurveEditor::Create(XmlNode* node, const std::string& name)
{
    const Attributes attributes = ReadAttributes(node);
    return new BasicCurveEditor(name, attributes.firstXFixed, attributes.lastXFixed, attributes.gapSize);
}

BasicCurveEditor::BasicCurveEditor(const std::string& name, bool firstXFixed, bool lastXFixed, int gapSize)
    : SmartComponent(name), mFirstXFixed(firstXFixed), mLastXFixed(lastXFixed), mGapSize(gapSize)
{
}

BasicCurveEditor::~BasicCurveEditor() = default;

float BasicCurveEditor::Scale() const
{
    // Stays 1 until loading has recorded a height.
    return mInitialHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mInitialHeight) : 1.0f;
}

int BasicCurveEditor::ScaledPointSize() const
{
    return mInitialHeight > 0 ? mPointSize * getHeight() / mInitialHeight : mPointSize;
}

DraggablePoint* BasicCurveEditor::GetPoint(int index) const
{
    // Null for an index out of range, including the -1 that means no point is being dragged; the
    // mouse handlers rely on this.
    return index >= 0 && index < GetNbPoints() ? mPoints[static_cast<std::size_t>(index)].get() : nullptr;
}

juce::Point<int> BasicCurveEditor::GetPointCentre(int index) const
{
    const DraggablePoint* point = GetPoint(index);
    return point != nullptr ? point->GetCentre() : juce::Point<int>();
}

void BasicCurveEditor::DeleteAllPoints()
{
    mDraggedIndex = -1;
    mPoints.clear();
}

// Coordinates are pixels in this editor. The curve paths are not rebuilt here, so the caller
// follows up with ConstrainAllPoints.
int BasicCurveEditor::AddPoint(float x, float y)
{
    const int n = GetNbPoints();
    const int size = ScaledPointSize();
    const int cx = static_cast<int>(x);
    const int cy = static_cast<int>(y);
    auto point = std::make_unique<DraggablePoint>(getName().toStdString() + std::to_string(n), this, n,
                                                  juce::Point<int>(cx, cy));
    // Size before centre: setSize keeps the top left corner, so calling it afterwards would shift
    // the centre.
    point->setSize(size, size);
    point->SetCenterPosition(cx, cy);
    for (const char* key : {"bg-image", "bg-image-hover"})
    {
        const std::string image = GetImageName(key);
        if (!image.empty())
            point->AddImage(key, image, false);
    }
    addAndMakeVisible(point.get());
    // The new point goes before the first one further right; at an equal x it lands behind the
    // existing one.
    const auto at = std::find_if(mPoints.begin(), mPoints.end(),
                                 [cx](const std::unique_ptr<DraggablePoint>& p) { return p->GetCentre().x > cx; });
    // Taken before the insertion, which invalidates the iterator.
    const int index = static_cast<int>(at - mPoints.begin());
    mPoints.insert(at, std::move(point));
    // Points behind the new one have moved up a place and would otherwise report a stale index.
    for (int i = 0; i < GetNbPoints(); ++i)
        mPoints[static_cast<std::size_t>(i)]->SetIndex(i);
    return index;
}

void BasicCurveEditor::RemovePoint(int index)
{
    // The first and last points are never removed, so the curve keeps its ends.
    if (index <= 0 || index >= GetNbPoints() - 1)
        return;
    // The dragged index follows its point: with point 3 dragged, removing 1 makes it 2, and
    // removing 3 ends the drag.
    if (mDraggedIndex == index)
        mDraggedIndex = -1;
    else if (mDraggedIndex > index)
        --mDraggedIndex;
    mPoints.erase(mPoints.begin() + index);
    for (int i = 0; i < GetNbPoints(); ++i)
        mPoints[static_cast<std::size_t>(i)]->SetIndex(i);
    UpdateCurvePath();
}

void BasicCurveEditor::ResetPoints()
{
    DeleteAllPoints();
    AddPoint(0.0f, 1.0f);
    AddPoint(1.0f, 0.0f);
    ConstrainAllPoints();
}

void BasicCurveEditor::ConstrainPoint(int index, int x, int y)
{
    const int n = GetNbPoints();
    if (index < 0 || index >= n)
        return;
    // An end point has no neighbour on one side, and GetPointCentre then gives 0; the index and
    // count passed along tell an end from an inner point.
    const PixelPoint held = HoldPointCentre({getWidth(), getHeight(), mFirstXFixed, mLastXFixed}, index, n, {x, y},
                                           GetPointCentre(index - 1).x, GetPointCentre(index + 1).x);
    mPoints[static_cast<std::size_t>(index)]->SetCenterPosition(held.x, held.y);
}

void BasicCurveEditor::ConstrainAllPoints()
{
    // Goes from left to right, so each point is held against a left neighbour that is already in
    // place.
    for (int i = 0; i < GetNbPoints(); ++i)
    {
        const juce::Point<int> centre = GetPointCentre(i);
        ConstrainPoint(i, centre.x, centre.y);
    }
    UpdateCurvePath();
}

void BasicCurveEditor::UpdateCurvePath()
{
    std::vector<juce::Point<float>> centres;
    centres.reserve(mPoints.size());
    for (int i = 0; i < GetNbPoints(); ++i)
        centres.push_back(GetPointCentre(i).toFloat());
    // A gap of 0 becomes -1, the unbroken line; a gap of 4 at scale 1.5 becomes 6.
    const int gap = mGapSize > 0 ? static_cast<int>(static_cast<float>(mGapSize) * Scale()) : -1;
    if (BuildCurvePaths(centres, gap, static_cast<float>(getWidth()), static_cast<float>(getHeight()), mCurvePath,
                        mAreaPath))
        repaint();
}

void BasicCurveEditor::UpdateAfterChildrenLoading()
{
    mInitialHeight = getHeight();
    mLastBounds = getBounds();
    const juce::Image image = GetImage("bg-image");
    mPointSize = image.isValid() ? image.getWidth() : kDefaultPointSize;
    ResetPoints();
}

void BasicCurveEditor::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // Before loading there are no points and no reference height to scale from.
    if (mPoints.empty() || mInitialHeight <= 0)
        return;
    const PointsRescale rescale(mLastBounds, getWidth(), getHeight(), Scale(), mPointSize);
    for (const std::unique_ptr<DraggablePoint>& point : mPoints)
    {
        const juce::Point<int> centre = rescale.Apply(point->GetCentre());
        point->setSize(rescale.size, rescale.size);
        point->SetCenterPosition(centre.x, centre.y);
    }
    // Updated only after the points have moved, as the next resize is measured from here; a stale
    // value would apply the same factor twice.
    mLastBounds = getBounds();
    ConstrainAllPoints();
}

void BasicCurveEditor::Draw(juce::Graphics& g)
{
    DrawCurveAndArea(g, mCurvePath, mAreaPath, Scale(), GetForegroundFill(), static_cast<float>(getHeight()));
}

void BasicCurveEditor::mouseDown(const juce::MouseEvent& e)
{
    SmartComponent::mouseDown(e);
    if (!e.mods.isLeftButtonDown() || GetNbPoints() >= mMaxPoints || !IsLoaded())
        return;
    // One gesture adds a point and drags it. JUCE keeps sending the drag to the component that
    // took the press, which is this editor, so mouseDrag passes the events on to the point.
    mDraggedIndex = AddPoint(static_cast<float>(e.x), static_cast<float>(e.y));
    if (DraggablePoint* point = GetPoint(mDraggedIndex))
        point->mouseDown(e.getEventRelativeTo(point));
    ConstrainAllPoints();
}

void BasicCurveEditor::mouseDrag(const juce::MouseEvent& e)
{
    SmartComponent::mouseDrag(e);
    if (DraggablePoint* point = GetPoint(mDraggedIndex))
        point->mouseDrag(e.getEventRelativeTo(point));
}

void BasicCurveEditor::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    mDraggedIndex = -1;
}

void BasicCurveEditor::OnPointDragged(DraggablePoint*, int index, const juce::Point<int>& centre, const juce::MouseEvent&)
{
    if (index > GetNbPoints())
        return;
    ConstrainPoint(index, centre.x, centre.y);
    UpdateCurvePath();
}

void BasicCurveEditor::OnPointPressed(DraggablePoint*, int index, const juce::Point<int>&, const juce::MouseEvent& e)
{
    // A right press deletes the point; RemovePoint refuses the two ends.
    if (!e.mods.isRightButtonDown() || index >= GetNbPoints())
        return;
    RemovePoint(index);
    UpdateCurvePath();
}

} // namespace Velquin::JuceVelquinLib
