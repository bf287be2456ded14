#pragma once
// The basic curve editor ("basiccurveeditor"): a free polyline through draggable points, drawn as a glowing
// line in the "fg-color" with a gradient-filled area under it. A left click on the empty area adds a point
// and drags it, a right click on a point removes it, a dragged point stays between its neighbours. The
// first and the last point always exist. Points live in pixels; the editor binds no parameter.
// Sizes scale with the height relative to the height the children were loaded at.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/DraggablePoint.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

// The line through `centres` (separate segments stopping `gap` pixels short of each centre, unless the gap
// is negative)
// and the area under it down to `height` across `width`. False, both paths as they were, when no centre is
// given or a gap leaves no segment (all points in one place).
bool BuildCurvePaths(const std::vector<juce::Point<float>>& centres, int gap, float width, float height,
                     juce::Path& curve, juce::Path& area);
// A resize of a points editor: each point's position scales by how much the editor grew since `last` (1
// along a side `last` had no size of), and every point takes `pointSize` at `scale`, made even.
struct PointsRescale
{
    PointsRescale(const juce::Rectangle<int>& last, int width, int height, float scale, int pointSize);
    juce::Point<int> Apply(juce::Point<int> position) const;

    float sx = 1.0f;
    float sy = 1.0f;
    int size = 0;
};
// The glowing line and the area fading from half the colour's alpha at the top to nothing at `height`.
void DrawCurveAndArea(juce::Graphics& g, const juce::Path& curve, const juce::Path& area, float scale,
                      juce::Colour colour, float height);

class BasicCurveEditor : public DeclarativeUI::SmartComponent, public DraggablePoint::Owner
{
public:
    static constexpr int kMaxPoints = 32;
    static constexpr int kDefaultPointSize = 50;

    // The node's own "firstxaxisfixed", "lastxaxisfixed" (integer text, set only by 1) and "gap-size".
    struct Attributes
    {
        bool firstXFixed = false;
        bool lastXFixed = false;
        int gapSize = 0;
    };
    static Attributes ReadAttributes(const XmlNode* node);
    static BasicCurveEditor* Create(XmlNode* node, const std::string& name);

    BasicCurveEditor(const std::string& name, bool firstXFixed, bool lastXFixed, int gapSize);
    ~BasicCurveEditor() override;

    // Creates a point at the pixel centre (x, y) in x order; its index.
    virtual int AddPoint(float x, float y);
    // Removes an inner point; the first and the last stay.
    virtual void RemovePoint(int index);
    virtual void UpdateCurvePath();
    // Back to the two end points.
    virtual void ResetPoints();
    // Moves a point to (x, y) held between its neighbours and inside the editor.
    void ConstrainPoint(int index, int x, int y);
    void ConstrainAllPoints();

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void Draw(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;

    void OnPointDragged(DraggablePoint* point, int index, const juce::Point<int>& centre,
                        const juce::MouseEvent& e) override;
    void OnPointPressed(DraggablePoint* point, int index, const juce::Point<int>& centre,
                        const juce::MouseEvent& e) override;

    // ---- Read access ----
    int GetNbPoints() const { return static_cast<int>(mPoints.size()); }
    int GetMaxPoints() const { return mMaxPoints; }
    DraggablePoint* GetPoint(int index) const;
    // The centre of a point in editor coordinates; (0, 0) for an index outside the list.
    juce::Point<int> GetPointCentre(int index) const;
    const juce::Path& GetCurvePath() const { return mCurvePath; }
    const juce::Path& GetAreaPath() const { return mAreaPath; }
    int GetPointSize() const { return mPointSize; }
    int GetGapSize() const { return mGapSize; }
    bool IsFirstXFixed() const { return mFirstXFixed; }
    bool IsLastXFixed() const { return mLastXFixed; }
    int GetDraggedIndex() const { return mDraggedIndex; }

protected:
    // height / the initial height; 1 before the children were loaded.
    float Scale() const;
    // The point side at the current height (integer arithmetic).
    int ScaledPointSize() const;
    void DeleteAllPoints();
    bool IsLoaded() const { return mInitialHeight > 0; }

    bool mFirstXFixed;
    bool mLastXFixed;
    juce::Path mCurvePath;
    juce::Path mAreaPath;
    int mInitialHeight = 0;
    int mPointSize = kDefaultPointSize;
    juce::Rectangle<int> mLastBounds;
    int mGapSize;
    int mDraggedIndex = -1;
    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    int mMaxPoints = kMaxPoints;
};

} // namespace Velquin::JuceVelquinLib
