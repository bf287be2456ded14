#pragma once
// The older piano-product curve editor: a polyline through point components placed by their top-left
// corner inside the area that keeps a whole point in the editor. A left click on the empty area adds a
// point centred on it, a right click on an inner point removes it; the first and the last point always
// exist once the children are loaded. Points draw the editor's "bg-image" (its "bg-image-hover" while
// pressed or under the mouse) and never move themselves: every press, drag and release goes to
// the editor, which holds the point between its neighbours. No tag and no parameter of its own (the older
// velocity curve editor binds it). Sizes scale with the height relative to the loaded height.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <memory>
#include <string>

namespace Velquin::JuceVelquinLib {

class DeprecatedBasicCurveEditor : public DeclarativeUI::SmartComponent
{
public:
    static constexpr int kMaxPoints = 32;
    static constexpr int kDefaultPointSize = 40;

    class DeprecatedBasicPoint : public DeclarativeUI::SmartComponent
    {
    public:
        DeprecatedBasicPoint(const std::string& name, DeprecatedBasicCurveEditor* owner, int index);
        ~DeprecatedBasicPoint() override;

        void mouseEnter(const juce::MouseEvent& e) override;
        void mouseExit(const juce::MouseEvent& e) override;
        void mouseDown(const juce::MouseEvent& e) override;
        void mouseDrag(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;
        void Draw(juce::Graphics& g) override;

        int GetIndex() const { return mIndex; }
        void SetIndex(int index) { mIndex = index; }
        bool IsPressed() const { return mPressed; }

    private:
        juce::Point<int> mDragStart;
        bool mPressed = false;
        DeprecatedBasicCurveEditor* mOwner;
        int mIndex;
    };

    DeprecatedBasicCurveEditor(const std::string& name, bool firstXFixed, bool lastXFixed, int gapSize);
    ~DeprecatedBasicCurveEditor() override;

    // A point is dragged to a top-left position (editor coordinates).
    virtual void OnPointMoved(int index, juce::Point<int> position);
    virtual void OnPointClicked(int index, const juce::MouseEvent& e);
    // The press on a point ends.
    virtual void OnPointReleased(int index);
    // Creates a point at a normalised top-left position (y downwards); callers constrain and update.
    virtual void AddPoint(float x, float y);
    // Removes an inner point; the first and the last stay.
    virtual void RemovePoint(int index);
    virtual void UpdateCurvePath();
    // Back to the bottom-left and top-right points.
    virtual void ResetPoints();

    void ConstrainPoint(int index, int x, int y);
    void ConstrainAllPoints();

    void mouseDown(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void Draw(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;

    // ---- Read access ----
    int GetNbPoints() const { return static_cast<int>(mPoints.size()); }
    int GetMaxPoints() const { return mMaxPoints; }
    DeprecatedBasicPoint* GetPoint(int index) const;
    int GetPointSize() const { return mPointSize; }
    // The point side at the current height (integer arithmetic).
    int ScaledPointSize() const;
    const juce::Path& GetCurvePath() const { return mCurvePath; }
    const juce::Path& GetAreaPath() const { return mAreaPath; }
    bool IsCurveChanged() const { return mCurveChanged; }
    void SetCurveChanged(bool changed) { mCurveChanged = changed; }

protected:
    float Scale() const;
    bool IsLoaded() const { return mInitialHeight > 0; }
    void DeleteAllPoints();
    // Adds the point a left click at (x, y) asks for, when there is room; true when it did.
    bool AddPointAtClick(int x, int y);

    bool mFirstXFixed;
    bool mLastXFixed;
    juce::Path mCurvePath;
    juce::Path mAreaPath;
    int mInitialHeight = 0;
    int mPointSize = kDefaultPointSize;
    juce::Rectangle<int> mLastBounds;
    int mGapSize;
    bool mCurveChanged = true;
    std::deque<std::unique_ptr<DeprecatedBasicPoint>> mPoints;
    int mMaxPoints = kMaxPoints;
};

} // namespace Velquin::JuceVelquinLib
