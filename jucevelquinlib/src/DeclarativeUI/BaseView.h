#pragma once
// The editor's content component: holds the UI builder, the root ViewComp of the built GUI, the debug
// toolbar and a one-shot rebuild timer, and paints an error box when the GUI failed to build (unless the
// GUI's own message popup shows the error). The plug-in's editor view derives from it.
// Thread: message, except IsRenderingAllowed, which the view's renderer asks on JUCE's OpenGL rendering
// thread while it holds the message-manager lock.
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <string>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

class IDebugToolbar;
class UIBuilder;
class ViewComp;

inline constexpr char kBaseViewName[] = "JUCE_BASE_VIEW";
inline constexpr char kRebuildButtonName[] = "Rebuild_Button";
inline constexpr char kSaveButtonName[] = "Save_Button";

class BaseView : public SmartComponent, public ISmartComponentListener
{
public:
    static constexpr int kDebugToolbarWidth = 700;
    static constexpr int kDebugToolbarHeight = 60;
    static constexpr int kRebuildDelayMs = 100;

    BaseView(ViewComp* viewComponent, UIBuilder* builder, bool errorOverlaySuppressed);
    ~BaseView() override;
    BaseView(const BaseView&) = delete;
    BaseView& operator=(const BaseView&) = delete;

    virtual bool IsRenderingAllowed() { return true; }
    virtual bool Rebuild() { return false; }
    // The parameter description file the plug-in read; the debug toolbar writes display names there.
    virtual std::string GetDescriptionPath() const { return std::string(); }

    void AttachBuilder(UIBuilder* builder);
    UIBuilder* GetBuilder() const { return mBuilder; }
    ViewComp* GetViewComponent() const { return mViewComponent; }
    void SetViewComponent(ViewComp* viewComponent) { mViewComponent = viewComponent; }

    bool IsErrorOverlaySuppressed() const { return mErrorOverlaySuppressed; }
    void SetErrorOverlaySuppressed(bool suppressed);
    const std::string& GetOpenGLVersion() const { return mOpenGLVersion; }
    void SetOpenGLVersion(const std::string& version) { mOpenGLVersion = version; }
    bool IsDebugToolbarShown() const { return mDebugToolbarShown; }
    int GetDebugToolbarHeight() const { return mDebugToolbarShown ? mDebugToolbar->getHeight() : 0; }
    SmartComponent& GetDebugToolbar() const { return *mDebugToolbar; }
    // Null when no widget library registered the toolbar's tools.
    IDebugToolbar* GetDebugTools() const;
    bool IsRebuildPending() const;

    // SmartComponent
    void PaintOverlay(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void UpdateDisplayScale() override;

    // ISmartComponentListener
    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) override;

    class RebuildHelper : public juce::Timer
    {
    public:
        void timerCallback() override;
        BaseView* mOwner = nullptr;
    };

private:
    // "Save" with the toolbar on: the selected component's bounds go into the GUI file that declares it.
    void SaveSelectedBounds();

    ViewComp* mViewComponent;
    UIBuilder* mBuilder = nullptr;
    bool mErrorOverlaySuppressed;
    std::string mOpenGLVersion;
    bool mDebugToolbarShown = false;
    // The widget library's debug toolbar, or a plain component of its size without one.
    std::unique_ptr<SmartComponent> mDebugToolbar;
    RebuildHelper mRebuildTimer;
};

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
