#pragma once
// "zoomablecomponent": a scrolling window onto one of its own children (the attached component), zoomed
// horizontally by a Ctrl drag (vertically with Shift too) or by the "h_zoom_in"/"h_zoom_out" buttons,
// panned by a plain drag, scrolled by the bars, the wheel and the keys, with an edge auto-scroll for drags
// inside the content and the signal "IsScrolling".
// A zoom drag hides the pointer and frees it from the screen edges; the drag ends, and the pointer comes
// back where it began, at mouse-up or when the component goes or stops showing mid-drag.
// Thread: message; RenderOpenGL and OpenGLContextCreated/Closing on the view's OpenGL thread with the message thread
// locked.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class Button;

// A viewport that tells its listeners every change of its visible area.
class VelquinViewport : public juce::Viewport
{
public:
    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnVisibleAreaChanged(const juce::Rectangle<int>& area) = 0;
    };

    using juce::Viewport::Viewport;
    void AddListener(IListener* listener) { mListeners.insert(listener); }
    void RemoveListener(IListener* listener) { mListeners.erase(listener); }
    void visibleAreaChanged(const juce::Rectangle<int>& area) override;

private:
    std::set<IListener*> mListeners;
};

class ZoomableComponent : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public juce::MultiTimer,
                          public VelquinViewport::IListener
{
public:
    enum TimerId : int
    {
        kScrollEndTimer = 0,
        kAutoScrollTimer = 1
    };
    static constexpr int kScrollEndMs = 500;
    static constexpr int kAutoScrollFirstMs = 500;
    static constexpr int kAutoScrollMs = 20;
    static constexpr int kAutoScrollBand = 10;
    static constexpr int kAutoScrollStep = 10;

    // What a zoom drag does to the pointer: JUCE's own, or a stand-in (tests).
    class IPointer
    {
    public:
        virtual ~IPointer() = default;
        // Hidden and free of the screen edges while on.
        virtual void SetUnbounded(juce::MouseInputSource& source, bool on) = 0;
        virtual void MoveTo(juce::MouseInputSource& source, juce::Point<float> screenPosition) = 0;
    };

    struct Settings
    {
        std::string attachedName = "attached_comp";
        std::string controllerName = "controller_comp";
        bool zooming = true;
        bool stretchWidth = false;
        bool buttonCombos = true;
        bool scrollXOnDrag = true;
        bool useKeyboard = true;
    };

    // The factory of "zoomablecomponent". Throws CException for a missing "attached_comp", a malformed
    // boolean or expression.
    static ZoomableComponent* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    ZoomableComponent(const std::string& name, const Settings& settings);
    ~ZoomableComponent() override;

    VelquinViewport& GetViewport() { return *mViewport; }
    const std::string& GetAttachedName() const { return mSettings.attachedName; }
    // Null before the children are built.
    SmartComponent* GetAttached() const { return mAttached; }
    Button* GetZoomInButton() const { return mZoomIn; }
    Button* GetZoomOutButton() const { return mZoomOut; }
    bool IsZoomDragActive() const { return mZoomDragActive; }
    bool IsScrolling() const { return mScrolling; }
    int GetAutoScrollStep() const { return mAutoScrollStep; }
    double GetScrollBarWidth() const { return mScrollBarWidth; }
    void SetScrollBarWidth(double width) { mScrollBarWidth = width; }
    void SetAutoScrollMode(int mode) { mAutoScrollMode = mode; }
    // Null puts JUCE's pointer back. Not owned.
    void SetPointer(IPointer* pointer);

    // Arms the edge auto-scroll in the 10-pixel band at the top or the bottom; the next call stops it.
    void AutoScroll(int y);
    // Ends a running zoom drag: the pointer bounded, shown and back where the drag began.
    void EndZoomDrag();

    // ---- Hooks ----
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void UpdateAfterChildrenLoading() override;
    void RenderOpenGL(int offsetX, int offsetY) override;
    // The content lies in the viewport, out of this component's children: it hears of the context here.
    void OpenGLContextCreated() override;
    void OpenGLContextClosing() override;
    void UpdateChildrenBounds() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void timerCallback(int timerId) override;
    void OnVisibleAreaChanged(const juce::Rectangle<int>& area) override;

private:
    void RunGuarded(const char* what, const std::function<void()>& call);
    void ZoomAround(int mx, double factor);

    std::unique_ptr<VelquinViewport> mViewport;
    Settings mSettings;
    SmartComponent* mAttached = nullptr;
    juce::Component* mMouseSource = nullptr; // the attached component or its controller
    bool mZoomDragActive = false;
    std::optional<juce::MouseInputSource> mZoomSource;
    juce::Point<float> mMouseDownScreen;
    juce::Point<int> mLastMouse{-1, -1};
    int mAutoScrollStep = 0;
    int mAutoScrollMode = 1;
    Button* mZoomIn = nullptr;
    Button* mZoomOut = nullptr;
    double mBaseAspect = -1.0;
    double mLastAspect = -1.0;
    double mScrollBarWidth = 5.0;
    bool mScrolling = false;
    boost::signals2::signal<void(int)> mIsScrolling;
    IPointer* mPointer = nullptr;
};

} // namespace Velquin::JuceVelquinLib
