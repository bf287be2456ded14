#pragma once
// The base of the breakpoint-envelope editors: N draggable points joined by N - 1 curved segments, drawn as
// one stroked (optionally glowing) path with an optional fill. A background click inserts a point and the
// same gesture drags it, a right click removes one, the handle in a segment's middle bends it. The base owns
// geometry, children, editing rules and drawing; subclasses give the model (counts, values, writes).
// Values live in per-slot arrays sized to "max-points": every index is kept below it.
// EditGestures holds a subclass's host writes: while a mouse gesture lasts each parameter written gets one
// begin at its first write and one end at the release; outside a gesture each write is begin, set, end.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/DraggablePoint.h"

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
class ParametersAttributes;
}

// The controller of the view's entry bound to `id` (the binding's own look-up answers its current entry);
// null for -1 or an id it does not hold (internal parameters' ids are negative).
DeclarativeUI::IParameterController* FindBoundController(DeclarativeUI::IViewControlled& view, std::int32_t id);

// An alpha of 0..1 as a byte: 255 from 1 up, 0 from 0 down, else truncated.
juce::uint8 AlphaByte(float alpha);

// One tick of fading marks: each level up to `full` loses 1, never below 0; false once all are 0.
bool FadeMarks(std::int32_t* levels, std::size_t count, std::int32_t full);

// Each of the `count` marks bound to `id` whose parameter reads within (0, 1] gets level `full` and that
// value as its position; true when one did.
bool MarkIndicators(DeclarativeUI::IViewControlled& view, std::int32_t id, const std::int32_t* ids, std::int32_t* levels,
                    float* positions, std::size_t count, std::int32_t full);

// The y at x of the segment (x0, y0)-(x1, y1) with curvature c (0 straight); never NaN for finite input.
float GetExponentialInterpolation(float x0, float y0, float x1, float y1, float x, float c);

// An editor whose points may be dragged beyond its bounds (the mouse-bounds scroll action reads it).
class IMouseBoundsScrollComp
{
public:
    struct DragState
    {
        std::int32_t value = 0;
        std::int32_t pointIndex = -1;
        std::unique_ptr<juce::MouseEvent> event;
        void Set(std::int32_t newValue, std::int32_t index, const juce::MouseEvent& e)
        {
            value = newValue;
            pointIndex = index;
            event = std::make_unique<juce::MouseEvent>(e);
        }
    };

    virtual ~IMouseBoundsScrollComp() = default;
    // The point of that index when 0 < index < number of points; null otherwise.
    virtual juce::Component* GetDraggedComponent(std::int32_t index) = 0;

    DragState mDragState;
};

// Runs `body`; what it throws is logged on "gui" with the owner's name and `what`, and goes no further
// (nothing thrown may leave a JUCE callback).
void GuardedCall(const juce::Component& owner, const char* what, const std::function<void()>& body);

// Host writes of one editor, as gestures (see the file comment).
class EditGestures
{
public:
    explicit EditGestures(DeclarativeUI::IViewControlled& view, const juce::Component& owner)
        : mView(view), mOwner(owner)
    {
    }
    ~EditGestures() { CloseAll(); }
    EditGestures(const EditGestures&) = delete;
    EditGestures& operator=(const EditGestures&) = delete;

    // A mouse gesture starts (held) or ends (every open edit is closed).
    void Hold();
    void Release();
    bool IsHeld() const { return mHeld; }
    // Writes are one-off (begin, set, end) for the scope's life, even inside a held gesture.
    class OneOff
    {
    public:
        explicit OneOff(EditGestures& gestures) : mGestures(gestures), mWasHeld(gestures.mHeld) { gestures.mHeld = false; }
        ~OneOff() { mGestures.mHeld = mWasHeld; }
        OneOff(const OneOff&) = delete;
        OneOff& operator=(const OneOff&) = delete;

    private:
        EditGestures& mGestures;
        bool mWasHeld;
    };

    // An id of -1 (an absent role) is skipped; internal parameters have negative ids. With `notify` the
    // parameter's other views and the writer's own hear of the change.
    void WriteValue(std::int32_t id, float value, bool notify = false);
    void WriteData(std::int32_t id, const void* data, std::size_t size);
    void CloseAll();
    const std::set<std::int32_t>& GetOpen() const { return mOpen; }

private:
    DeclarativeUI::IParameterController* Controller(std::int32_t id);
    void Begin(DeclarativeUI::IParameterController& controller, std::int32_t id);
    void End(DeclarativeUI::IParameterController& controller, std::int32_t id);

    DeclarativeUI::IViewControlled& mView;
    const juce::Component& mOwner;
    bool mHeld = false;
    std::set<std::int32_t> mOpen;
};

class IMultiPointEnvelopeEditor : public DeclarativeUI::SmartComponent,
                                  public DraggablePoint::Owner,
                                  public IMouseBoundsScrollComp
{
public:
    // The handle in the middle of one segment: a vertical drag bends it.
    class BendableSegment : public DeclarativeUI::SmartComponent
    {
    public:
        BendableSegment(const std::string& name, IMultiPointEnvelopeEditor* owner, int index);
        void mouseEnter(const juce::MouseEvent& e) override;
        void mouseExit(const juce::MouseEvent& e) override;
        void mouseDown(const juce::MouseEvent& e) override;
        void mouseDrag(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;
        void mouseDoubleClick(const juce::MouseEvent& e) override;
        void Draw(juce::Graphics& g) override;

        float mCurvature = 0.0f;

    protected:
        IMultiPointEnvelopeEditor* mOwner;
        int mIndex;
        float mLastDragOffset = 0.0f;
    };

    // Notified of insertions, removal vetoes and placements; not owned.
    class Observer
    {
    public:
        virtual ~Observer() = default;
        virtual void PointAdded(int index) = 0;
        virtual bool MayRemove(int index) = 0;
        virtual void PointPlaced(DraggablePoint* point, int index) = 0;
    };

    explicit IMultiPointEnvelopeEditor(const std::string& name);
    ~IMultiPointEnvelopeEditor() override;

    // ---- Model (subclasses) ----
    virtual int GetNbPoints() = 0;
    virtual float GetPointX(int index) = 0;
    virtual float GetPointY(int index) = 0;
    virtual float GetSegmentTension(int index) = 0;
    virtual float GetPointRandX(int) { return 0.0f; }
    virtual float GetPointRandY(int) { return 0.0f; }
    virtual float PixelToX(int px, int segmentIndex) = 0;
    virtual float PixelToY(int py) = 0;
    virtual int XToPixel(int index) = 0;
    virtual int YToPixel(int index) = 0;
    virtual void SendPoint(int index) = 0;
    virtual void SendNbPoints() = 0;
    virtual void SendSegmentTension(int index) = 0;
    virtual void SendPointRandomness(int) {}
    virtual void NotifyPointAdded(int) {}
    virtual void NotifyPointRemoved(int) {}
    virtual void OnPointAdded(int index);
    virtual void OnPointRemoved(int index);
    virtual bool CanRemoveLastPoint() { return false; }

    // ---- Editing ----
    virtual int AddPoint(int px, int py, float leftTension, float newTension, bool notify);
    virtual void RemovePoint(int index, bool notify);
    virtual void MovePoint(int px, int py, int index, bool notify, bool moveFollowing);
    virtual void CreatePoints(bool notify);
    virtual void SetBipolar(bool bipolar);
    // Reads the base's attributes. Throws CException for a missing "segment-color" or "max-points", or a
    // "max-points" below 1 or above the editor's limit.
    virtual void ReadAttributes(const DeclarativeUI::ParametersAttributes& parameters, XmlNode* node,
                                DeclarativeUI::XmlBuildContext& context);
    virtual void SetNbPoints(int count);
    virtual void HighlightPoint(int index, bool notify);
    virtual DeclarativeUI::SmartComponent* CreateSegment(const std::string& name, int index);
    virtual int ConstrainPointX(int index, int px, bool linked);
    virtual int ConstrainPointY(int, int py) { return py; }
    virtual void UpdateTensionFromSegment(int index);
    virtual void PlacePoint(int index);
    virtual void UpdateCurvePath();
    virtual void EmitPointMoved(int index);
    virtual void SendPointsFrom(int index);

    void SetEditable(bool editable);
    void AddObserver(Observer* observer) { mObservers.push_back(observer); }

    // ---- Owner of the points ----
    void OnPointDragged(DraggablePoint* point, int index, const juce::Point<int>& centre,
                        const juce::MouseEvent& e) override;
    void OnPointReleased(DraggablePoint* point, int index, const juce::Point<int>& centre,
                         const juce::MouseEvent& e) override;
    void OnPointPressed(DraggablePoint* point, int index, const juce::Point<int>& centre,
                        const juce::MouseEvent& e) override;
    void OnPointDoubleClicked(DraggablePoint* point, int index, const juce::MouseEvent& e) override;
    void OnPointEntered(DraggablePoint* point, int index, const juce::MouseEvent& e) override;
    void OnPointExited(DraggablePoint* point, int index, const juce::MouseEvent& e) override;
    juce::Component* GetDraggedComponent(std::int32_t index) override;

    // ---- Component ----
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void enablementChanged() override;
    void UpdateAfterChildrenLoading() override;
    void Draw(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;

    // ---- Read access (tests, owners) ----
    int GetN() const { return mN; }
    int GetMaxPoints() const { return mMaxPoints; }
    int GetMinPoints() const { return mMinPoints; }
    float GetMaxTension() const { return mMaxTension; }
    float GetX(int index) const { return mX[static_cast<std::size_t>(index)]; }
    float GetY(int index) const { return mY[static_cast<std::size_t>(index)]; }
    float GetTension(int index) const { return mTension[static_cast<std::size_t>(index)]; }
    int GetHighlightedIndex() const { return mHighlightedIndex; }
    bool IsBipolar() const { return mBipolar; }
    bool IsEditable() const { return mEditable; }
    DraggablePoint* GetPoint(int index) const;
    DeclarativeUI::SmartComponent* GetSegment(int index) const;
    RandomnessMarker* GetMarker(int index) const;
    const juce::Path& GetCurvePath() const { return mCurvePath; }
    juce::Point<int> GetPointCentre(int index) const;
    juce::Colour GetSegmentColour() const { return mSegmentColour; }
    // The point component size and the segment handle size in pixels.
    int PointSize() const;
    juce::Point<int> SegmentSize() const;

    // The editor's own limit of "max-points" (none by default).
    virtual int MaxPointsLimit() const { return 1 << 16; }

protected:
    // A held mouse gesture starts or ends (subclasses hold their host writes).
    virtual void OnGestureStarted() {}
    virtual void OnGestureEnded() {}
    // The segment under a pixel x: -1 left of the first centre, N - 1 right of the last.
    int SegmentAt(int px) const;
    void PlaceSegment(int index);
    void PlaceAllSegmentsFrom(int index);
    float Curvature(int segment) const;
    void GestureStarted();
    void GestureEnded();
    bool IsEnabledHere() const { return isEnabled(); }
    void DrawCurve(juce::Graphics& g);
    juce::Path RestrictedPath(float left, float right) const;

    std::vector<Observer*> mObservers;
    float mMaxTension = 10.0f;
    int mReferenceHeight = 0;
    int mMinPoints = 2;
    int mMaxPoints = 2;
    float mWidgetsScale = 1.0f;
    bool mFillToBottom = true;
    bool mShowRandomness = false;
    bool mRemoveOnRelease = false;
    std::vector<float> mX;
    std::vector<float> mY;
    std::vector<float> mRandX;
    std::vector<float> mRandY;
    std::vector<float> mTension;
    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    std::vector<std::unique_ptr<RandomnessMarker>> mMarkers;
    std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>> mSegments;
    int mN = 0;
    int mBackgroundDragIndex = -1;
    int mHighlightedIndex = 0;
    int mRememberedIndex = 0;
    bool mConstrainedLastPoint = true;
    juce::Colour mSegmentColour{0xFFFFFFFFu};
    float mFillAlpha = 0.3f;
    bool mDrawGlow = true;
    bool mFillUnderCurve = true;
    bool mGradientFill = false;
    bool mEditable = true;
    bool mBipolar = false;
    bool mSetValueOnMouseUp = false;
    bool mKeepTensionsOnInsert = true;
    juce::Path mCurvePath;
    boost::signals2::signal<void(int)> mPointMoved;
    int mGestureDepth = 0;
};

} // namespace Velquin::JuceVelquinLib
