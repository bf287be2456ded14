#include "jucevelquinlib/src/DeclarativeUI/ViewComp.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/BaseView.h"
#include "jucevelquinlib/src/DeclarativeUI/IErrorPopup.h"
#include "jucevelquinlib/src/DeclarativeUI/OpenGLRenderContext.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/VelquinImageManager.h"

#include <algorithm>
#include <limits>
#include <thread>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

using namespace juce::gl;

namespace {
// Views detaching their context now: while there is one, no renderer waits for the message thread, which
// may be inside that detach waiting for the shared rendering thread.
std::atomic<int> gDetachingViews{0};

// The descendants point at the view's render context; a component shown or hidden while the tree goes
// must not reach it once it is gone.
void ForgetRenderContext(juce::Component& component, const OpenGLRenderContext* context)
{
    for (juce::Component* child : component.getChildren())
    {
        if (auto* smart = dynamic_cast<SmartComponent*>(child); smart != nullptr && smart->GetRenderContext() == context)
            smart->SetRenderContext(nullptr);
        ForgetRenderContext(*child, context);
    }
}
} // namespace

// Asks for a frame again a while after the base view refused one. Triggered from the rendering thread.
class ViewComp::RenderRetry : public juce::Timer, public juce::AsyncUpdater
{
public:
    explicit RenderRetry(ViewComp& owner) : mOwner(owner) {}
    ~RenderRetry() override { cancelPendingUpdate(); }

    void handleAsyncUpdate() override
    {
        if (!isTimerRunning())
            startTimer(kRenderRetryMs);
    }
    void timerCallback() override
    {
        stopTimer();
        if (juce::OpenGLContext* context = mOwner.GetOpenGLContext())
            context->triggerRepaint();
    }

private:
    ViewComp& mOwner;
};

// Attaches the context a moment after an OpenGL-drawn component showed, and drops it a moment after the
// last one hid, outside the call that showed or hid it.
class ViewComp::DeferredAttach : public juce::AsyncUpdater
{
public:
    explicit DeferredAttach(ViewComp& owner) : mOwner(owner) {}
    ~DeferredAttach() override { cancelPendingUpdate(); }

    void handleAsyncUpdate() override
    {
        if (!mOwner.mBaseView)
            return;
        const bool shows = mOwner.HasOpenGLRenderedDescendant();
        if (mOwner.IsOpenGLAttachWaiting() && shows)
            mOwner.AttachContextNow();
        else if (mOwner.mOpenGLContext && !shows)
            mOwner.DropContextUntilContentShows();
    }

private:
    ViewComp& mOwner;
};

ViewComp::ViewComp(const std::string& name)
    : SmartComponent(name),
      mRenderContext(std::make_unique<OpenGLRenderContext>()),
      mRenderRetry(std::make_unique<RenderRetry>(*this)),
      mDeferredAttach(std::make_unique<DeferredAttach>(*this))
{
    SetAttribute("bg-color", juce::Colour(0xEE2A2A2Au));
    setOpaque(true);
    SetRenderContext(mRenderContext.get());
    RegisterSlot<void(int)>("SetOpenGLRendering", [this](int value) { mOpenGLRenderingOn.store(value == 0); });
}

ViewComp::~ViewComp()
{
    DetachOpenGLContext();
    mDeferredAttach.reset();
    mRenderRetry.reset();
    ForgetRenderContext(*this, mRenderContext.get());
    SetRenderContext(nullptr);
    mRenderContext.reset();
}

void ViewComp::SetBaseView(BaseView* baseView)
{
    if (!baseView && mBaseView && mViewSwitchButton)
        mViewSwitchButton->RemoveListener(mBaseView);
    mBaseView = baseView;
    if (!baseView)
        return;
    setVisible(true);
    baseView->addAndMakeVisible(this);
    setTopLeftPosition(0, baseView->GetDebugToolbarHeight());

    UIBuilder* builder = baseView->GetBuilder();
    if (builder && !builder->GetLastError().empty())
    {
        mMessagePopup = GetChildByName(kMessagePopupName, true);
        const bool shown = mMessagePopup && ShowErrorInPopup(*mMessagePopup, builder->GetLastError());
        baseView->SetErrorOverlaySuppressed(shown);
    }
    mViewSwitchButton = GetChildByName(kViewSwitchButtonName, true);
    if (mViewSwitchButton)
        mViewSwitchButton->AddListener(baseView);
}

bool ViewComp::ShowErrorInPopup(SmartComponent& popup, const std::string& error)
{
    auto* messages = dynamic_cast<IErrorPopup*>(&popup);
    if (messages == nullptr)
        return false;
    messages->ShowError("Error on GUI loading", error);
    return true;
}

void ViewComp::AttachOpenGLContext()
{
    if (!mBaseView)
        return;
    DropContext();
    // A tree that draws nothing through OpenGL shows the same in software: no driver, context, component
    // texture or programs for it. Loading the driver costs more than the first frame itself, so hidden
    // OpenGL-drawn panels wait until they open.
    if (!mRenderContext->NeedsOpenGL())
    {
        VLOG(LogChannel::kGui, CLog::kNotice, "No component renders through OpenGL : painted in software");
        WaitForContent();
        return;
    }
    if (!HasOpenGLRenderedDescendant())
    {
        VLOG(LogChannel::kGui, CLog::kNotice, "No OpenGL-drawn component shows : painted in software until one does");
        WaitForContent();
        return;
    }
    AttachContextNow();
}

bool ViewComp::IsOpenGLAttachWaiting() const
{
    return mRenderContext && mRenderContext->WaitsForContent();
}

void ViewComp::WaitForContent()
{
    mRenderContext->SetContentShownHandler([this] { mDeferredAttach->triggerAsyncUpdate(); });
}

void ViewComp::DropContextUntilContentShows()
{
    VLOG(LogChannel::kGui, CLog::kNotice, "No OpenGL-drawn component shows any more : the OpenGL context is dropped");
    DropContext();
    WaitForContent();
    repaint();
}

void ViewComp::AttachContextNow()
{
    VLOG(LogChannel::kGui, CLog::kNotice, "An OpenGL-drawn component shows : the OpenGL context is attached");
    mRenderContext->SetContentShownHandler({});
    mRenderContext->SetContentHiddenHandler([this] { mDeferredAttach->triggerAsyncUpdate(); });
    mDeferredAttach->cancelPendingUpdate();
    mOpenGLContext = std::make_unique<juce::OpenGLContext>();
    mOpenGLContext->setContinuousRepainting(false);
    mOpenGLContext->setImageCacheSize(kImageCacheBytes);
    mOpenGLContext->setRenderer(this);
    ApplyOpenGLPixelFormat();
    mOpenGLUsable.store(false);
    mContextCreatedPending.store(false);
    mContextGeneration.fetch_add(1);
    mRenderedFrames.store(0);
    mRefusedFrames.store(0);
    mLockMissedFrames.store(0);
    mRenderContext->Attach(this, mOpenGLContext.get());
    mOpenGLContext->attachTo(*mBaseView);
    if (mMessagePopup)
        mMessagePopup->UpdateChildrenBounds();
}

void ViewComp::ApplyOpenGLPixelFormat()
{
    if (!mOpenGLContext)
        return;
    const bool wasAttached = mOpenGLContext->isAttached();
    if (wasAttached)
        mOpenGLContext->detach();
    mOpenGLContext->setMultisamplingEnabled(mMultisampling);
    juce::OpenGLPixelFormat format(8, 8, 16, 1);
    format.multisamplingLevel = mMultisampling ? 4 : 0;
    mOpenGLContext->setPixelFormat(format);
    if (wasAttached && mBaseView)
        mOpenGLContext->attachTo(*mBaseView);
}

void ViewComp::DetachOpenGLContext()
{
    if (mRenderContext)
        mRenderContext->SetContentShownHandler({});
    if (mDeferredAttach)
        mDeferredAttach->cancelPendingUpdate();
    DropContext();
}

void ViewComp::DropContext()
{
    if (!mOpenGLContext)
        return;
    mRenderContext->SetContentHiddenHandler({});
    // A renderer waiting for the message-manager lock gives up instead of blocking the detach.
    mDetaching.store(true);
    gDetachingViews.fetch_add(1);
    FrameLock().abort();
    mOpenGLContext->detach();
    // An abort that no renderer was waiting for would stay pending in the shared lock and refuse the next
    // view's first frame. The caller holds the message-manager lock, so this only takes that abort back.
    (void)FrameLock().tryEnter();
    gDetachingViews.fetch_sub(1);
    mRenderContext->Attach(this, nullptr);
    mOpenGLContext.reset();
    mOpenGLUsable.store(false);
    if (mRenderRetry)
        mRenderRetry->stopTimer();
    mDetaching.store(false);
}

void ViewComp::ResizeContent()
{
    if (!mBaseView)
        return;
    mBaseView->setBounds(0, 0, getWidth(), getHeight() + mBaseView->GetDebugToolbarHeight());
}

void ViewComp::SetSize(int width, int height)
{
    mRequestedHeight = height;
    const bool nested = mResizing;
    mResizing = true;
    setBounds(getX(), getY(), width, std::min(GetDistanceToDisplayBottom(), height));
    mResizing = nested;
    if (!nested)
        ResizeContent();
}

int ViewComp::GetDistanceToDisplayBottom()
{
    const juce::Displays::Display* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint(getScreenPosition());
    // Without a display (no X server) nothing limits the height.
    if (!display)
        return std::numeric_limits<int>::max();
    return display->totalArea.getHeight() - getY();
}

void ViewComp::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    if (mInitialWidth == 0.0f)
        mInitialWidth = static_cast<float>(getWidth());
    mRenderContext->EnsureCachedImage();
    if (!mResizing)
        ResizeContent();
}

void ViewComp::UpdateDisplayScale()
{
    SmartComponent::UpdateDisplayScale();
    if (getWidth() > 0 && getHeight() > 0)
        if (const auto* display =
                juce::Desktop::getInstance().getDisplays().getDisplayForPoint(getScreenBounds().getCentre()))
            if (display->scale > 0.0)
                mRenderContext->SetDisplayScale(static_cast<float>(display->scale));
    mRenderContext->EnsureCachedImage();
}

// ---- Rendering thread ----

std::string ViewComp::ReadOpenGLVersion()
{
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return text ? std::string(text) : std::string();
}

juce::MessageManager::Lock& ViewComp::FrameLock()
{
    // One for every view: JUCE renders all contexts on one shared thread, so a view that detaches must be
    // able to free that thread whichever view's frame it is waiting in.
    static juce::MessageManager::Lock lock;
    return lock;
}

bool ViewComp::LockMessageManagerForFrame()
{
    if (mDetaching.load())
        return false;
    if (gDetachingViews.load() == 0 && FrameLock().tryEnter())
        return true;
    // Given up for a detaching view (maybe another one): this frame is skipped and asked for again.
    mLockMissedFrames.fetch_add(1);
    mRenderRetry->triggerAsyncUpdate();
    return false;
}

void ViewComp::PaceFrame()
{
    const auto period = std::chrono::milliseconds(1000 / std::max(1, mFrameRate));
    const auto now = std::chrono::steady_clock::now();
    if (now < mLastFrameStart + period)
        std::this_thread::sleep_until(mLastFrameStart + period);
    mLastFrameStart = std::chrono::steady_clock::now();
}

void ViewComp::newOpenGLContextCreated()
{
    const std::uint64_t generation = mContextGeneration.load();
    // The tree is told in the first frame, under the message-manager lock.
    mContextCreatedPending.store(true);
    const std::string version = ReadOpenGLVersion();
    mOpenGLUsable.store(!version.empty() && version[0] >= '2' && version[0] <= '9');
    const std::lock_guard<std::mutex> lock(mVersionMutex);
    mPendingVersion = version;
    mPendingGeneration = generation;
    mVersionPending = true;
}

void ViewComp::PostOpenGLVersion()
{
    // Sent once the context has drawn its first frame: a context dropped before that leaves the driver's
    // memory behind.
    std::string version;
    std::uint64_t generation = 0;
    {
        const std::lock_guard<std::mutex> lock(mVersionMutex);
        if (!mVersionPending)
            return;
        mVersionPending = false;
        version = mPendingVersion;
        generation = mPendingGeneration;
    }
    juce::Component::SafePointer<ViewComp> self(this);
    juce::MessageManager::callAsync([self, generation, version] {
        if (self)
            self->OnOpenGLVersionRead(generation, version);
    });
}

void ViewComp::OnOpenGLVersionRead(std::uint64_t generation, const std::string& version)
{
    if (!mOpenGLContext || generation != mContextGeneration.load())
        return;
    if (version.empty())
    {
        VLOG(LogChannel::kGui, CLog::kWarning, "glGetString returned nullptr");
        DetachOpenGLContext();
        return;
    }
    if (mBaseView)
        mBaseView->SetOpenGLVersion(version);
    const int major = version[0] >= '0' && version[0] <= '9' ? version[0] - '0' : 0;
    if (major >= 2)
        mRenderContext->EnsureCachedImage();
    else
        DetachOpenGLContext();
    VLOG(LogChannel::kGui, CLog::kNotice, "Found OpenGl version : " + std::to_string(major));
    VLOG(LogChannel::kTiming, CLog::kNotice,
         "[Images] Total Loading time : " +
             std::to_string(VelquinImageManager::Instance().mTotalLoadingTime / 1000) + " ms.");
}

void ViewComp::renderOpenGL()
{
    PostOpenGLVersion();
    if (mDetaching.load() || !mOpenGLUsable.load())
        return;
    PaceFrame();
    // JUCE holds the lock already in frames that repaint its image of the components.
    const bool componentFrame = juce::MessageManager::existsAndIsLockedByCurrentThread();
    if (!LockMessageManagerForFrame())
        return;
    struct Unlock
    {
        ~Unlock() { FrameLock().exit(); }
    } unlock;
    if (mContextCreatedPending.exchange(false))
        OpenGLContextCreated();

    if (!mOpenGLRenderingOn.load() || !isVisible())
        return;
    if (mBaseView && !mBaseView->IsRenderingAllowed())
    {
        mRefusedFrames.fetch_add(1);
        mRenderRetry->triggerAsyncUpdate();
        return;
    }
    const juce::Displays& displays = juce::Desktop::getInstance().getDisplays();
    if (const auto* display = displays.getDisplayForPoint(getScreenBounds().getCentre()))
        if (display->scale > 0.0 && static_cast<float>(display->scale) != mRenderContext->GetDisplayScale())
            mRenderContext->SetDisplayScale(static_cast<float>(display->scale));
    float largest = 1.0f;
    for (const auto& display : displays.displays)
        largest = std::max(largest, static_cast<float>(display.scale));
    if (largest != mRenderContext->GetDesktopScale())
        mRenderContext->SetDesktopScale(largest);

    glClear(GL_DEPTH_BUFFER_BIT);
    juce::Rectangle<int> clip = getBoundsInParent();
    mRenderContext->PushClip(clip);
    RenderOpenGL(0, 0);
    mRenderContext->PopClip();
    mRenderedFrames.fetch_add(1);
    if (componentFrame)
        TakePendingSnapshots(*this);
}

void ViewComp::openGLContextClosing()
{
    // The message thread waits inside the detach while this runs: the tree stays as it is.
    OpenGLContextClosing();
    mRenderContext->ReleaseShaderPrograms();
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
