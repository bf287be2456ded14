// The cached image of an OpenGL-rendered component: what an invalidation marks, a first frame painting the
// whole subtree and later ones only the dirty rectangles, and on a real context under Xvfb: uploads only
// when pixels change, the texture released with its own context, and an editor resized and closed while
// the rendering thread draws a cached popup.
#include "WidgetTestSupport.h"
#include "basictools/Sanitizers.h"
#include "platform/tests/MessageLoop.h"

#include "jucevelquinlib/src/DeclarativeUI/OpenGLRenderContext.h"
#include "jucevelquinlib/src/tests/GLTestSupport.h"
#include "jucevelquinlib/src/widgets/ATopLevelComponent.h"
#include "jucevelquinlib/src/widgets/OpenGLRenderedSmartComponent.h"

#if defined(VELQUIN_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ACachedComponentImage;
using JuceVelquinLib::ATopLevelComponent;
using JuceVelquinLib::BaseViewOpenGLAdapter;
using JuceVelquinLib::OpenGLRenderedSmartComponent;

// Counts the areas it is asked to paint (message thread, or the rendering thread with it locked).
class CountingChild : public UI::SmartComponent
{
public:
    CountingChild() : SmartComponent("child") {}
    void paint(juce::Graphics& g) override
    {
        ++mPaints;
        // Opaque red, so that a pixel read back as 0xFFFF0000 proves the child was painted there.
        g.fillAll(juce::Colours::red);
    }
    std::atomic<int> mPaints{0};
};

// A cached component whose child covers its left half, leaving the right half free for areas that
// must not repaint the child. The child is handed over with AddOwnedChild, so the pointer kept
// here must not be deleted.
struct CachedTree
{
    CachedTree(int width, int height)
    {
        cached.setBounds(0, 0, width, height);
        child = new CountingChild();
        child->setBounds(0, 0, width / 2, height);
        cached.addAndMakeVisible(child);
        cached.AddOwnedChild(child);
    }
    OpenGLRenderedSmartComponent cached{"cached"};
    CountingChild* child = nullptr;
};

TEST(CachedComponentImage, InvalidationsMarkTheComponentOrTheAreaAndReachTheParent)
{
    CachedTree tree(0, 20);
    // The cache is built around the component by hand and not installed in it, so these tests
    // report each invalidation themselves.
    ACachedComponentImage cache(tree.cached);
    // JUCE passes a repaint on to the parent only when this returns true, so it has to be true
    // even with nothing to mark.
    EXPECT_TRUE(cache.invalidateAll());
    EXPECT_TRUE(cache.GetDirty().isEmpty()) << "no width: nothing to mark";
    tree.cached.setSize(30, 20);
    EXPECT_TRUE(cache.invalidateAll());
    EXPECT_EQ(cache.GetDirty().getBounds(), juce::Rectangle<int>(0, 0, 30, 20));
    // A second cache, since the first is already dirty all over and would swallow smaller areas.
    // The two rectangles span x 2 to 6 and 10 to 14, and the gap keeps them from being merged.
    ACachedComponentImage partial(tree.cached);
    EXPECT_TRUE(partial.invalidate({2, 3, 4, 5}));
    EXPECT_TRUE(partial.invalidate({10, 3, 4, 5}));
    EXPECT_EQ(partial.GetDirty().getNumRectangles(), 2);
}

// A cached component (a popup's, a window's, the dimming panel) is no OpenGL-drawn content of its own: the
// view attaches its context for what it holds, while that shows.
TEST(CachedComponentImage, OnlyWhatTheCachedComponentHoldsCountsAsOpenGLDrawn)
{
    CachedTree tree(40, 20);
    EXPECT_TRUE(tree.cached.IsOpenGLRendered());
    EXPECT_FALSE(tree.cached.HasOpenGLRenderedDescendant());
    auto* scope = new UI::SmartComponent("scope");
    scope->SetOpenGLRendered(true);
    tree.cached.addAndMakeVisible(scope);
    tree.cached.AddOwnedChild(scope);
    EXPECT_TRUE(tree.cached.HasOpenGLRenderedDescendant());
    // The scope remains a child and is only hidden, so the answer depends on what is visible at
    // the time of asking.
    scope->setVisible(false);
    EXPECT_FALSE(tree.cached.HasOpenGLRenderedDescendant());
}

TEST(CachedComponentImage, FirstRefreshPaintsAllThenOnlyDirtyAreasAndAnIdleFrameNothing)
{
    CachedTree tree(0, 0);
    ACachedComponentImage cache(tree.cached);
    cache.invalidateAll();
    EXPECT_FALSE(cache.Refresh()) << "a component without size has nothing to paint";
    tree.cached.setSize(40, 20);
    // The child took its size from the tree's width of 0 in the constructor and does not follow
    // the parent, so it is sized by hand to cover x 0 to 20.
    tree.child->setSize(20, 20);
    EXPECT_TRUE(cache.Refresh()) << "no image yet: the whole component is painted";
    EXPECT_EQ(cache.GetImage().getWidth(), 40);
    EXPECT_EQ(tree.child->mPaints.load(), 1);
    EXPECT_FALSE(cache.Refresh());
    EXPECT_EQ(tree.child->mPaints.load(), 1) << "nothing dirty, nothing painted";
    // This area starts at x = 30, beyond the child's right edge at 20. The refresh still reports
    // work done, but the child's paint is clipped away.
    cache.invalidate({30, 0, 10, 20});
    EXPECT_TRUE(cache.Refresh());
    EXPECT_EQ(tree.child->mPaints.load(), 1) << "the dirty area lies beside the child";
    cache.invalidate({5, 5, 2, 2});
    EXPECT_TRUE(cache.Refresh());
    EXPECT_EQ(tree.child->mPaints.load(), 2);
    EXPECT_EQ(cache.GetImage().getPixelAt(6, 6).getARGB(), 0xFFFF0000u);
    // No invalidate call follows the resize: the image's size no longer matching the component's
    // is enough to cause a full refresh.
    tree.cached.setSize(50, 20);
    EXPECT_TRUE(cache.Refresh()) << "a new size paints everything again";
    EXPECT_EQ(cache.GetImage().getWidth(), 50);
}

TEST(CachedComponentImage, TheCachedPixelsStandInForTheSubtreeInTheComponentLayer)
{
    CachedTree tree(40, 20);
    ACachedComponentImage cache(tree.cached);
    cache.invalidateAll();
    juce::Image layer(juce::Image::ARGB, 40, 20, true);
    {
        juce::Graphics g(layer);
        // There is no cached image yet, so the child is painted straight into the layer. That does
        // not fill the cache, which is why the refresh below paints the child a second time.
        cache.paint(g);
    }
    EXPECT_EQ(tree.child->mPaints.load(), 1) << "pending changes: painted live";
    ASSERT_TRUE(cache.Refresh());
    {
        juce::Graphics g(layer);
        // The count staying at 2 shows that this paint took its pixels from the image and did not
        // enter the child.
        cache.paint(g);
    }
    EXPECT_EQ(tree.child->mPaints.load(), 2) << "the refresh only";
    EXPECT_EQ(layer.getPixelAt(5, 5).getARGB(), 0xFFFF0000u);
}

// ---- On a real OpenGL context ----

// The view's part: the tree's pass inside the message-manager lock, given up while the context goes.
class LockingRenderer : public juce::OpenGLRenderer
{
public:
    explicit LockingRenderer(UI::SmartComponent& root) : mRoot(root) {}
    // Only leaves a note. The tree is told in the next frame, once that frame holds the
    // message-manager lock.
    void newOpenGLContextCreated() override { mCreatedPending.store(true); }
    // JUCE calls this while the context is still active, which is what lets the tree release its
    // textures in it.
    void openGLContextClosing() override { mRoot.OpenGLContextClosing(); }
    void renderOpenGL() override
    {
        juce::MessageManager::Lock lock;
        // Tries in turns of a millisecond and does not block for good. The message thread waits in
        // detach for this thread, so a plain wait for the lock it holds would hang both. Once
        // mStopping is set the frame is dropped and not counted.
        while (!lock.tryEnter())
        {
            if (mStopping.load())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The exchange clears the note, so the tree hears of each new context once, and before its
        // first drawing.
        if (mCreatedPending.exchange(false))
            mRoot.OpenGLContextCreated();
        juce::gl::glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        juce::gl::glClear(juce::gl::GL_COLOR_BUFFER_BIT | juce::gl::GL_DEPTH_BUFFER_BIT);
        mRoot.RenderOpenGL(0, 0);
        // Counted after the tree has drawn, so a test that sees the number rise knows that frame's
        // uploads are done.
        mFrames.fetch_add(1);
        lock.exit();
    }
    UI::SmartComponent& mRoot;
    std::atomic<bool> mCreatedPending{false};
    std::atomic<bool> mStopping{false};
    std::atomic<int> mFrames{0};
};

class CachedPopupOnContext : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Google Test still calls TearDown after a skip. That is harmless here, as Close returns
        // at once when no context is attached.
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display (the test command runs under Xvfb)";
        mRoot.setBounds(0, 0, 200, 150);
        mRoot.SetAttribute("bg-color", juce::Colour(0xFF202020u));
        // The root gets the context before the popup joins it and calls AttachOpenGLContext.
        mRoot.SetRenderContext(&mContext);
        mPopup = new ATopLevelComponent("Popup", false, false, true, false, true);
        mPopup->setBounds(50, 40, 100, 60);
        mPopup->SetAttribute("bg-color", juce::Colour(0xFF3060A0u));
        // Added without being made visible; Show below brings the popup up once its child is in
        // place.
        mRoot.addChildComponent(mPopup);
        mRoot.AddOwnedChild(mPopup);
        mPopup->AttachOpenGLContext();
        mChild = new CountingChild();
        mChild->setBounds(10, 10, 20, 20);
        mPopup->addAndMakeVisible(mChild);
        mPopup->AddOwnedChild(mChild);
        mPopup->UpdateAfterChildrenLoading();
        mPopup->Show(std::string());
        mRoot.addToDesktop(0);
        mRoot.setVisible(true);
        mOpenGL.setPixelFormat(juce::OpenGLPixelFormat(8, 8, 16, 8));
        mOpenGL.setRenderer(&mRenderer);
        // Frames come on request and not in an endless loop, which lets the tests compare counters
        // between them. Pixel format and renderer must also be set before attachTo.
        mOpenGL.setContinuousRepainting(false);
        mContext.Attach(&mRoot, &mOpenGL);
        {
#if defined(VELQUIN_ASAN)
            __lsan::ScopedDisabler knownLeak; // JUCE's X11 context never frees its visual information
#endif
            mOpenGL.attachTo(mRoot);
        }
    }
    void TearDown() override
    {
        Close();
        mRoot.removeFromDesktop();
    }
    // Runs from a test and again from TearDown, where the second call finds nothing attached.
    // mStopping must be set before detach, so that a frame still waiting for the lock gives up. It
    // is never cleared, so no frame can be rendered afterwards.
    void Close()
    {
        if (!mOpenGL.isAttached())
            return;
        Testing::KeepGraphicsDriversLoaded();
        mRenderer.mStopping.store(true);
        mOpenGL.detach();
    }
    // Waits for at least this many further frames, for up to 400 rounds of 20 ms, or 8 seconds.
    // Requests may be merged, so each round asks again. Dispatching messages in between is what
    // gives the rendering thread its chance at the lock.
    bool RenderFrames(int count)
    {
        const int target = mRenderer.mFrames.load() + count;
        for (int attempt = 0; attempt < 400 && mRenderer.mFrames.load() < target; ++attempt)
        {
            mOpenGL.triggerRepaint();
            VelquinTest::DispatchUntil([&] { return mRenderer.mFrames.load() >= target; },
                                       std::chrono::milliseconds(20));
        }
        return mRenderer.mFrames.load() >= target;
    }

    // The order matters on destruction, which runs backwards: the OpenGL context goes first, then
    // the renderer, then the root it refers to, and last the render context. Popup and child
    // belong to the tree.
    UI::OpenGLRenderContext mContext;
    UI::SmartComponent mRoot{"root"};
    ATopLevelComponent* mPopup = nullptr;
    CountingChild* mChild = nullptr;
    LockingRenderer mRenderer{mRoot};
    juce::OpenGLContext mOpenGL;
};

TEST_F(CachedPopupOnContext, UploadsOnlyChangedPixelsAndReleasesTheTextureWithItsContext)
{
    // The first frames create the texture and paint everything, so the counters are read only
    // after things have settled.
    ASSERT_TRUE(RenderFrames(2)) << "no frame rendered";
    ASSERT_TRUE(RenderFrames(3));
    const int uploads = mPopup->GetUploads();
    const int painted = mPopup->GetPaintedFrames();
    ASSERT_GE(uploads, 1);
    ASSERT_NE(mPopup->GetTexture(), nullptr);
    ASSERT_TRUE(RenderFrames(5));
    EXPECT_EQ(mPopup->GetUploads(), uploads) << "frames without invalidation upload nothing";
    EXPECT_EQ(mPopup->GetPaintedFrames(), painted);
    // One repaint followed by at least three frames must give exactly one more paint and one more
    // upload, so the later frames reuse the texture.
    mChild->repaint();
    ASSERT_TRUE(RenderFrames(3));
    EXPECT_EQ(mPopup->GetUploads(), uploads + 1);
    EXPECT_EQ(mPopup->GetPaintedFrames(), painted + 1);

    Close();
    EXPECT_EQ(mPopup->GetTexture(), nullptr);
    EXPECT_EQ(mPopup->GetCachedImage(), nullptr) << "back to software painting";
}

TEST_F(CachedPopupOnContext, ClosingOnAThreadWithoutTheContextLeavesTheTextureIdAlone)
{
    ASSERT_TRUE(RenderFrames(3));
    ASSERT_NE(mPopup->GetTexture(), nullptr);
    // The message thread has no current context: the object goes, a fresh cache comes at the next frame.
    mPopup->OpenGLContextClosing();
    EXPECT_EQ(mPopup->GetTexture(), nullptr);
    mPopup->OpenGLContextCreated();
    // Read after the new start, so the upload expected below can only come from the fresh cache
    // filling its new texture.
    const int uploads = mPopup->GetUploads();
    ASSERT_TRUE(RenderFrames(3));
    EXPECT_GT(mPopup->GetUploads(), uploads);
    EXPECT_NE(mPopup->GetTexture(), nullptr);
}

TEST_F(CachedPopupOnContext, TsanResizeAndCloseWhileTheRendererDrawsTheCachedPopup)
{
    ASSERT_TRUE(RenderFrames(2));
    for (int step = 0; step < 30; ++step)
    {
        // The different divisors keep the sizes changing against each other: the root between 200
        // and 206 by 150 and 154, the popup between 100 and 110 by 60 and 62. Nearly every step
        // thus makes the cached image a different size.
        mRoot.setSize(200 + step % 7, 150 + step % 5);
        mPopup->setSize(100 + step % 11, 60 + step % 3);
        mPopup->UpdateChildrenBounds();
        mChild->repaint();
        mOpenGL.triggerRepaint();
        // The condition never holds, so this just handles messages for 2 ms. No step waits for its
        // frame, which lets resizes and the final Close meet a frame at any stage.
        VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(2));
    }
    Close();
    EXPECT_EQ(mPopup->GetTexture(), nullptr);
    // Losing the context takes the texture but does not hide the popup.
    EXPECT_TRUE(mPopup->isVisible());
}

TEST(BaseViewOpenGLAdapter, TheFirstFrameTellsItsSubtreeThatTheContextExists)
{
    BaseViewOpenGLAdapter adapter("Slot 1 View Comp");
    auto* popup = new OpenGLRenderedSmartComponent("inner");
    adapter.addAndMakeVisible(popup);
    adapter.AddOwnedChild(popup);
    EXPECT_TRUE(adapter.IsOpenGLRendered());
    EXPECT_EQ(popup->GetCachedImage(), nullptr);
    // No context is attached in this test, so the cache is installed by the notice alone.
    adapter.PrepareOpenGL();
    EXPECT_TRUE(adapter.IsPrepared());
    ACachedComponentImage* installed = popup->GetCachedImage();
    EXPECT_NE(installed, nullptr);
    // A second notice would replace the cache and lose its pixels; the unchanged pointer shows
    // that it is not passed on.
    adapter.PrepareOpenGL();
    EXPECT_EQ(popup->GetCachedImage(), installed) << "told once";
}

} // namespace
} // namespace Velquin::Testing
