#pragma once
// The handle of the point-based editors: a small circle or square that grows under the mouse and reports
// every press, drag, release, double-click, entry and exit to its owner. It never moves itself: the owner
// clamps, writes its parameters and places it. RandomnessMarker shows the random spread of a point.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

// How every point of one editor looks.
struct PointLook
{
    std::int32_t shape = 0; // 0 circle, 1 square
    bool fill = false;
    juce::Colour colour{0xFFFFFFFFu};
    bool circled = false;
    std::string image;
    bool displayImage = false;
    bool displayOnHover = false;
    bool displayShadow = true;
};

class DraggablePoint : public DeclarativeUI::SmartComponent, public juce::Timer
{
public:
    static constexpr float kRestDiameter = 10.4f;
    static constexpr float kHoverDiameter = 15.6f;

    // The editor of the points: it receives their mouse events and places them. It must be a SmartComponent.
    class Owner
    {
    public:
        virtual ~Owner() = default;
        // Centres are in owner coordinates, clamped to the owner's area.
        virtual void OnPointDragged(DraggablePoint* point, int index, const juce::Point<int>& centre,
                                    const juce::MouseEvent& e) = 0;
        virtual void OnPointReleased(DraggablePoint*, int, const juce::Point<int>&, const juce::MouseEvent&) {}
        virtual void OnPointPressed(DraggablePoint*, int, const juce::Point<int>&, const juce::MouseEvent&) {}
        virtual void OnPointDoubleClicked(DraggablePoint*, int, const juce::MouseEvent&) {}
        virtual void OnPointEntered(DraggablePoint*, int, const juce::MouseEvent&) {}
        virtual void OnPointExited(DraggablePoint*, int, const juce::MouseEvent&) {}
        // The fraction of the owner's width its content reaches (the multi-envelope auto-zoom).
        virtual float GetZoomExtent() { return 0.0f; }

        PointLook mPointLook;
    };

    // Fills `look` from the node and its predefined style; absent booleans are false (no shadow).
    // Throws CException for a malformed boolean or colour, or an unknown style.
    static void ReadPointAttributes(PointLook& look, const XmlNode* node, DeclarativeUI::XmlBuildContext& context);

    DraggablePoint(const std::string& name, Owner* owner, int index, juce::Point<int> centre);
    ~DraggablePoint() override;

    void SetCenterPosition(int x, int y);
    void SetCenterX(int x);
    void SetCenterY(int y);
    void ApplyLook(const PointLook& look);
    void SetCircled(bool circled);
    void SetDisplayImage(bool display);
    int GetIndex() const { return mIndex; }
    void SetIndex(int index) { mIndex = index; }
    float GetRelativeX() const { return mRelativeX; }
    float GetRelativeY() const { return mRelativeY; }
    float GetDiameter() const { return mDiameter; }
    bool IsCircled() const { return mCircled; }
    bool IsDisplayingImage() const { return mDisplayImage; }
    std::int32_t GetShape() const { return mShape; }
    bool IsAnimating() const { return isTimerRunning(); }
    // The centre x the current drag is measured from; a view that scrolls under the drag moves it.
    int GetDragStartX() const { return mDragStart.x; }
    void MoveDragStartX(int dx) { mDragStart.x += dx; }
    // The centre in owner coordinates.
    juce::Point<int> GetCentre() const { return {getX() + getWidth() / 2, getY() + getWidth() / 2}; }

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    bool hitTest(int x, int y) override;
    void Draw(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void timerCallback() override;

    // Public so that an owner may recolour its points (then repaint them).
    juce::Colour mColour{0xFFFFFFFFu};

private:
    juce::Point<int> Clamped(juce::Point<int> centre) const;

    Owner* mOwner;
    int mIndex;
    juce::Point<int> mDragStart;
    float mRelativeX = 1.0f;
    float mRelativeY = 1.0f;
    std::int32_t mBaseSize = 26;
    float mDiameter = kRestDiameter;
    float mLineThickness = 2.0f;
    std::int32_t mShape = 0;
    bool mFill = false;
    bool mCircled = false;
    bool mDisplayOnHover = false;
    bool mDisplayImage = false;
    bool mDisplayShadow = true;
    bool mGrowing = false;
    bool mShrinking = false;
};

// The random spread of one point: gradient wedges above, below and beside the point.
class RandomnessMarker : public DeclarativeUI::SmartComponent
{
public:
    RandomnessMarker(const std::string& name, int index, juce::Point<int> centre);

    void SetHighlighted(bool highlighted);
    void SetColour(juce::Colour colour);
    void SetPointDiameter(int diameter);
    void SetRandomX(float amount);
    void SetRandomY(float amount);
    bool IsHighlighted() const { return mHighlighted; }
    float GetRandomX() const { return mRandomX; }
    float GetRandomY() const { return mRandomY; }
    int GetIndex() const { return mIndex; }

    void Draw(juce::Graphics& g) override;

private:
    int mIndex;
    bool mHighlighted = false;
    juce::Colour mColour{0xFFFFFFFFu};
    int mPointDiameter = 0;
    float mRandomX = 0.0f;
    float mRandomY = 0.0f;
};

} // namespace Velquin::JuceVelquinLib
