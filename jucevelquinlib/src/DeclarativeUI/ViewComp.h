#pragma once
// The root component of a built GUI. It lives inside a BaseView, owns the editor's OpenGL context and the
// render context every smart component of its tree shares, and renders the OpenGL-drawn widgets each frame.
// Below OpenGL 2 (or with no readable GL_VERSION) the context is dropped and JUCE paints in software; a tree
// in which no component renders through OpenGL gets no context at all and is painted in software too. Nor
// does a tree whose OpenGL-drawn components are all hidden: asked to attach, the view waits until one of them
// shows (a panel holding one opens) and attaches then; when the last of them hides (the panel closes), the
// context goes again and the view waits for the next. A cached component (OpenGLRenderedSmartComponent) is
// no OpenGL-drawn content of its own.
//
// JUCE 7.0.5's OpenGLContext has no render-permission hook and no frame-rate limit, and holds the
// message-manager lock only in frames that repaint components. The renderer therefore does it itself:
// it spaces its frames at least 1000 / frame-rate ms apart, takes the message-manager lock before it walks
// the tree (abandoned when the context detaches, so a closing view never waits on the renderer), skips
// the walk while the base view does not allow rendering and asks again 50 ms later, and runs the
// snapshot pass only in frames in which JUCE repaints its image of the components.
//
// GL_VERSION is read on the rendering thread when JUCE has created the context there (the native context
// does not exist yet when attachTo returns); after the first frame the verdict goes to the message thread,
// which keeps the context or drops it.
//
// Thread: message, except the juce::OpenGLRenderer callbacks (JUCE's OpenGL rendering thread).
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

class BaseView;
class OpenGLRenderContext;

inline constexpr char kViewSwitchButtonName[] = "Toolbar_MiniView";
inline constexpr char kMessagePopupName[] = "MessagePopup";

class ViewComp : public SmartComponent, public juce::DragAndDropContainer, public juce::OpenGLRenderer
{
public:
    static constexpr std::size_t kImageCacheBytes = 0x4000000;
    static constexpr int kRenderRetryMs = 50;

    explicit ViewComp(const std::string& name);
    ~ViewComp() override;

    virtual void ResizeContent();

    void SetBaseView(BaseView* baseView);
    BaseView* GetBaseView() const { return mBaseView; }
    // Attaches the context now when an OpenGL-drawn component shows, else as soon as one does.
    void AttachOpenGLContext() override;
    void ApplyOpenGLPixelFormat();
    // Drops the context and any attach still waiting for a component to show.
    void DetachOpenGLContext();
    // An attach is asked for and waits for an OpenGL-drawn component to show.
    bool IsOpenGLAttachWaiting() const;

    // SmartComponent
    void PaintOverlay(juce::Graphics&) override {}
    void UpdateChildrenBounds() override;
    void UpdateDisplayScale() override;
    void SetSize(int width, int height) override;
    int GetDistanceToDisplayBottom() override;
    // Open popups of the tree lie here, above every control.
    bool IsPopupLayer() const override { return true; }

    // juce::OpenGLRenderer (rendering thread)
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    juce::OpenGLContext* GetOpenGLContext() const { return mOpenGLContext.get(); }
    OpenGLRenderContext& GetOpenGLRenderContext() const { return *mRenderContext; }
    bool IsOpenGLRenderingOn() const { return mOpenGLRenderingOn.load(); }
    void SetMultisampling(bool on) { mMultisampling = on; }
    bool GetMultisampling() const { return mMultisampling; }
    int GetFrameRate() const { return mFrameRate; }
    float GetInitialWidth() const { return mInitialWidth; }
    // The height last asked for through SetSize; a root sized only by its GUI file asked for the height it has.
    int GetRequestedHeight() const { return mRequestedHeight > 0 ? mRequestedHeight : getHeight(); }
    bool IsSizing() const { return mResizing; }
    SmartComponent* GetMessagePopup() const { return mMessagePopup; }
    SmartComponent* GetViewSwitchButton() const { return mViewSwitchButton; }
    // Frames in which the tree was walked since the context was attached (rendering thread writes).
    std::int64_t GetRenderedFrameCount() const { return mRenderedFrames.load(); }
    // Frames skipped because the base view did not allow rendering.
    std::int64_t GetRefusedFrameCount() const { return mRefusedFrames.load(); }
    // Frames skipped because the message-manager lock was given up (a view was detaching).
    std::int64_t GetLockMissedFrameCount() const { return mLockMissedFrames.load(); }

protected:
    // The GL_VERSION text of the current context, empty when it cannot be read (rendering thread, context
    // current). Tests replace it to reach the software path on a machine that has OpenGL 2.
    virtual std::string ReadOpenGLVersion();
    // Shows the build error in the GUI's "MessagePopup" child; false when the GUI has none that can.
    virtual bool ShowErrorInPopup(SmartComponent& popup, const std::string& error);

private:
    class RenderRetry;
    class DeferredAttach;

    void WaitForContent();
    void AttachContextNow();
    void DropContextUntilContentShows();
    void DropContext();

    void OnOpenGLVersionRead(std::uint64_t generation, const std::string& version);
    void PostOpenGLVersion();
    static juce::MessageManager::Lock& FrameLock();
    bool LockMessageManagerForFrame();
    void PaceFrame();

    std::string mName;
    std::unique_ptr<juce::OpenGLContext> mOpenGLContext;
    std::unique_ptr<OpenGLRenderContext> mRenderContext;
    std::atomic<bool> mOpenGLRenderingOn{true};
    bool mMultisampling = false;
    int mFrameRate = 50;
    BaseView* mBaseView = nullptr;
    bool mResizing = false;
    float mInitialWidth = 0.0f;
    int mRequestedHeight = 0;
    SmartComponent* mMessagePopup = nullptr;
    SmartComponent* mViewSwitchButton = nullptr;

    // Rendering-thread state.
    std::atomic<bool> mDetaching{false};
    std::atomic<bool> mContextCreatedPending{false};
    // Below 2 (or unreadable) the renderer walks nothing until the message thread drops the context.
    std::atomic<bool> mOpenGLUsable{false};
    std::atomic<std::uint64_t> mContextGeneration{0};
    std::mutex mVersionMutex;
    std::string mPendingVersion;
    std::uint64_t mPendingGeneration = 0;
    bool mVersionPending = false;
    std::chrono::steady_clock::time_point mLastFrameStart{};
    std::atomic<std::int64_t> mRenderedFrames{0};
    std::atomic<std::int64_t> mRefusedFrames{0};
    std::atomic<std::int64_t> mLockMissedFrames{0};
    std::unique_ptr<RenderRetry> mRenderRetry;
    std::unique_ptr<DeferredAttach> mDeferredAttach;
};

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
