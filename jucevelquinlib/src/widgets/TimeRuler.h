#pragma once
// "timeruler": a horizontal band of time ticks and labels that is also the zoom and scroll control of a
// time-based view. The ruler is made wider than the area showing it (its parent clips it) and slides inside
// it: an up or down drag on the band zooms around the pressed point, a sideways drag scrolls. Every change
// made by the mouse is announced by "ZoomChanged"(visible fraction, offset fraction); "NewZoom" follows
// another view without announcing, so two views may be connected both ways.
// X stays between full width - W and 0: the window never shows a gap. Draw walks only the clipped ticks.
// With "display-mouse" 0 the pointer is hidden during a drag, put back at the press after each step (so
// that the screen's edges never stop a long drag) and left there at the release.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class TimeRuler : public DeclarativeUI::SmartComponent
{
public:
    static constexpr std::int32_t kDefaultMaxZoom = 256;
    static constexpr std::array<float, 10> kTickSteps = {0.125f, 0.25f, 0.5f, 1.0f, 5.0f,
                                                         10.0f, 20.0f, 100.0f, 500.0f, 1000.0f};

    // The factory of "timeruler". Throws CException for a missing "max_time" or "ruler_height", both
    // "max-zoom-factor" and "min-time-interval", a max zoom below 1 or a "max_time" that is no number.
    static TimeRuler* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    TimeRuler(const std::string& name, float maxTime, std::int32_t rulerHeight, float defaultZoom);
    ~TimeRuler() override;

    // Zooms by `factor` around the anchor, within 1..max zoom; the width and x change, nothing is announced.
    void ZoomBy(float factor);
    void SetMaxValue(float value);
    // The width at zoom 1: the width of the window that shows the ruler.
    std::int32_t GetFullWidth() const { return mFullWidth; }
    // The x of the last press in the parent; a scroll moves it with the ruler.
    std::int32_t GetAnchorX() const { return mAnchorX; }
    void MoveAnchorX(std::int32_t dx) { mAnchorX += dx; }

    void SetZoomReset(bool reset, bool autoReset);
    // A max zoom below 1 counts as 1.
    void SetMaxZoom(std::int32_t maxZoom) { mMaxZoom = maxZoom; }
    void SetMinTimeInterval(float interval);
    void SetDisplayMouse(bool display) { mDisplayMouse = display; }

    float GetZoom() const { return mZoom; }
    std::int32_t GetMaxZoom() const { return mMaxZoom; }
    float GetMaxTime() const { return mMaxTime; }
    float GetDefaultZoom() const { return mDefaultZoom; }
    bool IsDisplayingMouse() const { return mDisplayMouse; }
    // The band's height in pixels.
    std::int32_t BandHeight() const;

    // The tick step t, the labelled step u and minor mode for a label width o and d pixels per unit.
    struct TickSteps
    {
        float step = 1.0f;
        float labelStep = 1.0f;
        bool minor = false;
    };
    static TickSteps ComputeTickSteps(float labelWidth, float pixelsPerUnit);
    // The text of a tick value: no decimals on whole values, two on quarters, three otherwise.
    static std::string FormatTickLabel(float value);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void Draw(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;

protected:
    // Reads "zoom_reset" and, inside it, "auto_zoom_reset" from the node or its style.
    static void ReadZoomReset(TimeRuler& ruler, const XmlNode* node, const XmlNode* style);
    // The plain time drawing (the synced rulers may fall back on it).
    void DrawTime(juce::Graphics& g);
    // Fills the band with "bg-color"; answers its height.
    int FillBand(juce::Graphics& g);
    void EmitZoomChanged();

    float mMaxTime;
    float mRulerRatio = 0.0f;
    std::int32_t mRulerHeight;
    std::int32_t mFullWidth = 0;
    float mZoom = 1.0f;

private:
    // The pointer's x and y as the drag measures them: the screen x and the ruler's y, or with the pointer
    // hidden the x within the pressed display and the screen y.
    juce::Point<int> DragPosition(juce::Point<int> screen, float y) const;
    void SetPointerHidden(bool hidden);
    void ResetAnchors();

    boost::signals2::signal<void(double, double)> mZoomChanged;
    float mAnchorFraction = 0.0f;
    std::int32_t mAnchorX = 0;
    std::int32_t mLastDragX = 0;
    std::int32_t mLastDragY = 0;
    bool mZoomGestureStarted = false;
    std::int32_t mLastHeight = 0;
    std::int32_t mLastWidth = 0;
    bool mPressed = false;
    bool mZoomReset = false;
    bool mAutoZoomReset = false;
    float mDefaultZoom;
    std::int32_t mMaxZoom = kDefaultMaxZoom;
    float mMinTimeInterval = -1.0f;
    bool mDisplayMouse = true;
    bool mInZoomUpdate = false;
    boost::signals2::signal<void()> mAutoZoomResetSignal;
    // Where the press was on the screen, and the display holding it (hidden-pointer drags).
    juce::Point<int> mPressScreen;
    juce::Rectangle<int> mPressDisplay;
    bool mPointerHidden = false;
};

} // namespace Velquin::JuceVelquinLib
