// OpenGL rendering of smart components on a real context under Xvfb: widgets drawn inside the clips of
// their nested parents, the enlarged clip of a rotated child, captures that put the OpenGL content where
// the component is, and a frozen panel whose snapshot the rendering thread takes.
#include "SmartComponentTestSupport.h"
#include "basictools/Sanitizers.h"
#include "platform/tests/MessageLoop.h"

#include "jucevelquinlib/src/DeclarativeUI/OpenGLRenderContext.h"
#include "jucevelquinlib/src/tests/GLTestSupport.h"

#include <gtest/gtest.h>
#include <juce_opengl/juce_opengl.h>

#if defined(VELQUIN_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace Velquin::JuceVelquinLib::DeclarativeUI {
namespace {

using namespace juce::gl;

// Fills its viewport with one colour; records the clip rectangle pushed for it (before intersection).
class GLSquare : public SmartComponent
{
public:
    // With draws set to false the square leaves no pixels and only records its clip, so it can
    // overlap other widgets without changing the colours a test looks at.
    GLSquare(const std::string& name, juce::uint32 colour, bool draws = true)
        : SmartComponent(name), mColour(colour), mDraws(draws)
    {
        SetOpenGLRendered(true);
    }

    void RenderOpenGL(int offsetX, int offsetY) override
    {
        {
            // The frame is rendered on the OpenGL thread while the test calls Clip() from its own,
            // so the rectangle is shared under the mutex. The lock is released before any drawing
            // starts.
            const std::lock_guard<std::mutex> lock(mMutex);
            // While a component renders, the last entry of the stack is the clip pushed for it.
            // The stack must be checked first, as back() on an empty one is undefined.
            if (GetRenderContext() && !GetRenderContext()->GetViewportStack().empty())
                mClip = GetRenderContext()->GetViewportStack().back();
            ++mFrames;
        }
        if (mDraws)
        {
            // Loaded once per frame from an atomic, because tests change the colour while frames
            // may be in progress.
            const juce::Colour colour(mColour.load());
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            // With an identity model view the quad's corners at -1 and 1 are the edges of the
            // viewport, whatever the size of the component. Push and pop give the matrix back
            // unchanged to the widgets that follow.
            glLoadIdentity();
            glColor4f(colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), 1.0f);
            glBegin(GL_QUADS);
            glVertex2f(-1.0f, -1.0f);
            glVertex2f(1.0f, -1.0f);
            glVertex2f(1.0f, 1.0f);
            glVertex2f(-1.0f, 1.0f);
            glEnd();
            glPopMatrix();
        }
        // The base class carries the pass on to the children, so they are drawn after this square
        // and over it.
        SmartComponent::RenderOpenGL(offsetX, offsetY);
    }

    juce::Rectangle<int> Clip()
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mClip;
    }

    std::atomic<juce::uint32> mColour;

private:
    const bool mDraws;
    std::mutex mMutex;
    juce::Rectangle<int> mClip;
    int mFrames = 0;
};

// The view's part of the rendering: the tree's OpenGL pass, then, in frames that repaint the components
// (message thread locked), the snapshot pass and an asked-for capture.
class TreeRenderer : public juce::OpenGLRenderer
{
public:
    explicit TreeRenderer(SmartComponent& root) : mRoot(root) {}
    void newOpenGLContextCreated() override {}
    void openGLContextClosing() override {}
    void renderOpenGL() override
    {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        mRoot.RenderOpenGL(0, 0);
        // JUCE holds the message thread only in frames that repaint components. The steps below
        // touch the component tree and paint it, so other frames must stop here. A pending request
        // simply waits for a later frame.
        if (!juce::MessageManager::existsAndIsLockedByCurrentThread())
            return;
        SmartComponent::TakePendingSnapshots(mRoot);
        // The exchange reads and clears the request in one step, so one request gives exactly one
        // capture.
        if (mCaptureWanted.exchange(false))
        {
            mCapture = mRoot.RenderToImage();
            // Set only after the image is stored: the test thread reads mCapture as soon as it
            // sees this flag.
            mCaptured.store(true);
        }
    }

    SmartComponent& mRoot;
    std::atomic<bool> mCaptureWanted{false};
    std::atomic<bool> mCaptured{false};
    juce::Image mCapture;
};

class OpenGLTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a display no context can be attached. TearDown still runs after a skip and
        // recognises this case by the context not being attached.
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display (the test command runs under Xvfb)";
        mRoot.setBounds(0, 0, 160, 120);
        mRoot.SetAttribute("bg-color", juce::Colour(0xFF202020u));
        mRoot.SetRenderContext(&mContext);
        mPanel = Add(mRoot, new SmartComponent("panel"), {20, 20, 100, 80});
        mPanel->SetAttribute("bg-color", juce::Colour(0xFF404040u));
        // In root coordinates this square covers x 30 to 70 and y 30 to 60. The next one covers x
        // 100 to 140 and y 70 to 110, and so sticks out of the panel, which ends at x=120 and
        // y=100.
        mInside = Add(*mPanel, new GLSquare("inside", 0xFF00FF00u), {10, 10, 40, 30});
        mOverEdge = Add(*mPanel, new GLSquare("overedge", 0xFF00FF00u), {80, 50, 40, 40});
        mRotated = Add(mRoot, new GLSquare("rotated", 0, false), {30, 20, 100, 50});
        mRotated->ApplyRotation(90.0f);
        for (SmartComponent* c : {mPanel, static_cast<SmartComponent*>(mInside), static_cast<SmartComponent*>(mOverEdge),
                                  static_cast<SmartComponent*>(mRotated)})
            c->AttachOpenGLContext();
        mRoot.UpdateDrawablesSize();
        mPanel->UpdateDrawablesSize();

        // JUCE creates the OpenGL context for a component that is showing in a window, so the root
        // goes on the desktop before attachTo.
        mRoot.addToDesktop(0);
        mRoot.setVisible(true);
        // Pixel format and renderer have to be set before attachTo, which starts the rendering.
        // The format asks for 8 bits per colour, 8 alpha, 16 depth and 8 stencil bits.
        mOpenGL.setPixelFormat(juce::OpenGLPixelFormat(8, 8, 16, 8));
        mOpenGL.setRenderer(&mRenderer);
        // Frames come only when asked for, which leaves it to RenderUntil to decide when the
        // components are repainted.
        mOpenGL.setContinuousRepainting(false);
        mContext.Attach(&mRoot, &mOpenGL);
        mContext.EnsureCachedImage();
        {
#if defined(VELQUIN_ASAN)
            __lsan::ScopedDisabler knownLeak; // JUCE's X11 context never frees its visual information
#endif
            mOpenGL.attachTo(mRoot);
        }
    }

    void TearDown() override
    {
        if (!mOpenGL.isAttached())
            return;
        Testing::KeepGraphicsDriversLoaded();
        // Detaching ends the rendering on the other thread, so no frame can still be using the
        // tree or the renderer when the members are destroyed.
        mOpenGL.detach();
        mRoot.removeFromDesktop();
    }

    template <typename T>
    static T* Add(SmartComponent& owner, T* child, juce::Rectangle<int> bounds)
    {
        child->setBounds(bounds);
        owner.addAndMakeVisible(child);
        // The owner now deletes the child, so the pointers the fixture keeps are for access only.
        owner.AddOwnedChild(child);
        return child;
    }

    // Renders frames that repaint the components until the condition holds.
    bool RenderUntil(const std::function<bool()>& condition)
    {
        // Gives up after 200 rounds of at most 50 ms, about 10 seconds. The caller then gets false
        // instead of a hanging test.
        for (int attempt = 0; attempt < 200 && !condition(); ++attempt)
        {
            // repaint() is what makes the next frame take the message thread lock. With
            // triggerRepaint() alone the renderer would return before the snapshots and the
            // capture.
            mRoot.repaint();
            mOpenGL.triggerRepaint();
            // Messages must be dispatched while waiting, because the rendering thread can obtain
            // the message thread only if this thread lets it.
            VelquinTest::DispatchUntil(condition, std::chrono::milliseconds(50));
        }
        return condition();
    }

    juce::Image Capture()
    {
        // Cleared before the request is made. The other way round, a quick frame could finish and
        // have its result wiped out, or an old result could count as the new one.
        mRenderer.mCaptured.store(false);
        mRenderer.mCaptureWanted.store(true);
        if (!RenderUntil([this] { return mRenderer.mCaptured.load(); }))
            return {};
        return mRenderer.mCapture;
    }

    OpenGLRenderContext mContext;
    SmartComponent mRoot{"root"};
    SmartComponent* mPanel = nullptr;
    GLSquare* mInside = nullptr;
    GLSquare* mOverEdge = nullptr;
    GLSquare* mRotated = nullptr;
    TreeRenderer mRenderer{mRoot};
    juce::OpenGLContext mOpenGL;
};

juce::uint32 At(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y).getARGB();
}

TEST_F(OpenGLTree, WidgetsAppearInsideTheirNestedClipsInTheCapture)
{
    EXPECT_TRUE(mContext.NeedsOpenGL());
    const juce::Image image = Capture();
    ASSERT_TRUE(image.isValid()) << "no frame repainted the components";
    ASSERT_EQ(image.getBounds(), mRoot.getLocalBounds());
    EXPECT_EQ(At(image, 50, 45), 0xFF00FF00u) << "inside the panel";
    EXPECT_EQ(At(image, 31, 31), 0xFF00FF00u) << "its top left corner";
    EXPECT_EQ(At(image, 28, 28), 0xFF404040u) << "the panel around it";
    EXPECT_EQ(At(image, 110, 80), 0xFF00FF00u) << "the part inside the panel";
    // x=130 is still within the square's 100 to 140 but beyond the panel's edge at 120. In the
    // same way y=105 below lies within 70 to 110 but past the panel's bottom at 100.
    EXPECT_EQ(At(image, 130, 80), 0xFF202020u) << "clipped at the panel's right edge";
    EXPECT_EQ(At(image, 110, 105), 0xFF202020u) << "clipped at the panel's bottom edge";

    // A 100 x 50 child turned by 90 degrees: A = 25, B = 75 around its clip (x, H - h - y, w, h).
    EXPECT_EQ(mRotated->Clip(), juce::Rectangle<int>(30 - 25, 120 - 50 - 20 - 75, 150, 200));
}

TEST_F(OpenGLTree, AFrozenPanelPaintsTheSnapshotTheRenderingThreadTook)
{
    ASSERT_TRUE(Capture().isValid());
    // Changed to red before the request, so that the snapshot can be told apart from the green
    // frame already captured.
    mInside->mColour.store(0xFFFF0000u);
    mPanel->SetSnapshotActive(true);
    mPanel->RequestSnapshot();
    // The request is cleared on the rendering side, by the snapshot pass in a frame that holds the
    // message thread. Only then can the image be fetched.
    ASSERT_TRUE(RenderUntil([this] { return !mPanel->IsSnapshotRequested(); }));
    const juce::Image snapshot = mPanel->GetSnapshotImage();
    ASSERT_TRUE(snapshot.isValid());
    // Snapshot coordinates start at the panel's corner, where the square begins at (10, 10). The
    // point (20, 20) is therefore inside it and (5, 5) is bare panel.
    EXPECT_EQ(At(snapshot, 20, 20), 0xFFFF0000u) << "the OpenGL content is in the snapshot";
    EXPECT_EQ(At(snapshot, 5, 5), 0xFF404040u);

    mInside->mColour.store(0xFF0000FFu); // not shown while frozen
    const juce::Image frozen = Capture();
    ASSERT_TRUE(frozen.isValid());
    // (40, 40) in the root is (20, 20) in the panel, the same point as in the snapshot. Red here
    // proves that the stored image is painted, since the live square is already blue.
    EXPECT_EQ(At(frozen, 40, 40), 0xFFFF0000u);

    mPanel->SetSnapshotActive(false);
    const juce::Image live = Capture();
    ASSERT_TRUE(live.isValid());
    // Once the snapshot is off, the blue set during the freeze appears without being set again.
    EXPECT_EQ(At(live, 40, 40), 0xFF0000FFu);
}

} // namespace
} // namespace Velquin::JuceVelquinLib::DeclarativeUI
