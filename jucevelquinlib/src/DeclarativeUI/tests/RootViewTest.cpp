// The root view: the base view with its debug toolbar, error box and one-shot rebuild timer; the root
// ViewComp's sizing and its OpenGL rendering on a real context under Xvfb (the version check with its
// software fallback, the frame limit, the render permission), and a rebuild while the renderer runs.
#include "SmartComponentTestSupport.h"
#include "basictools/Sanitizers.h"
#include "UiTestSupport.h"

#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/DeclarativeUI/BaseView.h"
#include "jucevelquinlib/src/DeclarativeUI/OpenGLRenderContext.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/ViewComp.h"
#include "jucevelquinlib/src/VelquinImageManager.h"
#include "jucevelquinlib/src/tests/GLTestSupport.h"
#include "platform/tests/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_opengl/juce_opengl.h>

#if defined(VELQUIN_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

#include <boost/any.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace Velquin::JuceVelquinLib::DeclarativeUI {
namespace {

using Testing::MouseAt;
using namespace std::chrono_literals;

// Counts the widgets' renderings across the tree, so that their order within a frame shows.
std::atomic<int> gRenderings{0};

// A widget drawn through OpenGL that counts the frames it is rendered in.
class CountingGLWidget : public SmartComponent
{
public:
    explicit CountingGLWidget(const std::string& name = "gl") : SmartComponent(name) { SetOpenGLRendered(true); }
    void RenderOpenGL(int x, int y) override
    {
        mFrames.fetch_add(1);
        mLastRendering.store(gRenderings.fetch_add(1));
        SmartComponent::RenderOpenGL(x, y);
    }
    std::atomic<int> mFrames{0};
    std::atomic<int> mLastRendering{-1};
};

// A root whose GL_VERSION text is chosen by the test.
class TestViewComp : public ViewComp
{
public:
    explicit TestViewComp(std::string version = {}) : ViewComp("root"), mVersion(std::move(version))
    {
        setBounds(0, 0, 320, 200);
        mWidget = new CountingGLWidget();
        mWidget->setBounds(10, 10, 100, 50);
        addAndMakeVisible(mWidget);
        AddOwnedChild(mWidget);
    }

    std::string ReadOpenGLVersion() override { return mVersion.empty() ? ViewComp::ReadOpenGLVersion() : mVersion; }

    CountingGLWidget* mWidget;
    std::string mVersion;
};

class TestBaseView : public BaseView
{
public:
    TestBaseView(ViewComp* view, UIBuilder* builder) : BaseView(view, builder, true) {}
    bool IsRenderingAllowed() override { return mAllowed.load(); }
    bool Rebuild() override
    {
        ++mRebuilds;
        return true;
    }
    std::atomic<bool> mAllowed{true};
    int mRebuilds = 0;
};

// A builder for GUIs without bound parameters.
class PlainBuilder : public UIBuilder
{
public:
    explicit PlainBuilder(SmartComponent* root) : UIBuilder(nullptr, nullptr, root, 0) {}
    IParameterController* CreateParameterController(std::int32_t, juce::Component*, IViewControlled*) override
    {
        return nullptr;
    }
    void RebindParameterController(IParameterController*, std::int32_t) override {}
};

juce::Image Paint(juce::Component& component)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
}

class RootView : public ::testing::Test
{
protected:
    void TearDown() override
    {
        mBase.reset();
        mView.reset();
        mBuilder.reset();
        VelquinImageManager::Destroy();
    }

    void Make(bool debugToolbar = false, std::string version = {})
    {
        mView = std::make_unique<TestViewComp>(std::move(version));
        mBuilder = std::make_unique<PlainBuilder>(mView.get());
        mBuilder->GetContext().mDebugToolbar = debugToolbar;
        mBase = std::make_unique<TestBaseView>(mView.get(), mBuilder.get());
        mView->SetBaseView(mBase.get());
    }

    std::unique_ptr<TestViewComp> mView;
    std::unique_ptr<PlainBuilder> mBuilder;
    std::unique_ptr<TestBaseView> mBase;
};

TEST_F(RootView, TheViewSitsBelowTheDebugToolbarAndTheBaseViewFollowsItsSize)
{
    for (const bool toolbar : {false, true})
    {
        SCOPED_TRACE(toolbar);
        Make(toolbar);
        const int t = toolbar ? BaseView::kDebugToolbarHeight : 0;
        EXPECT_EQ(mBase->IsDebugToolbarShown(), toolbar);
        EXPECT_EQ(mView->getParentComponent(), mBase.get());
        EXPECT_EQ(mView->getY(), t);
        mView->SetSize(400, 300);
        EXPECT_EQ(mBase->getBounds(), juce::Rectangle<int>(0, 0, 400, 300 + t));
        EXPECT_EQ(mView->GetRequestedHeight(), 300);
        if (toolbar)
            EXPECT_EQ(mBase->GetDebugToolbar().getBounds(), juce::Rectangle<int>(0, 0, 400, 60));
        // The first layout recorded the first width; later ones keep it.
        EXPECT_EQ(mView->GetInitialWidth(), 320.0f);
        mView->setSize(500, 300);
        EXPECT_EQ(mView->GetInitialWidth(), 320.0f);
        EXPECT_EQ(mBase->getWidth(), 500);
        mBase.reset();
    }
}

TEST_F(RootView, SetSizeStopsAtTheBottomOfTheDisplay)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display (the test command runs under Xvfb)";
    Make();
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(display, nullptr);
    const int bottom = display->totalArea.getHeight();
    mView->SetSize(300, bottom + 500);
    EXPECT_EQ(mView->getHeight(), bottom);
    EXPECT_EQ(mView->GetRequestedHeight(), bottom + 500);
    EXPECT_EQ(mBase->getHeight(), bottom);
}

TEST_F(RootView, ABuildErrorIsShownInTheErrorBoxAndAViewWithoutBuilderSaysUnknown)
{
    Make();
    mBase->setSize(400, 400);
    mView->setSize(400, 400);
    mBuilder->SetLastError("[XML] Error on parse file x.xml : broken");
    // No "MessagePopup" child: the base view paints the box.
    mView->SetBaseView(mBase.get());
    EXPECT_FALSE(mBase->IsErrorOverlaySuppressed());
    const juce::Image image = Paint(*mBase);
    // Outside the box: the view's colour half covered in black.
    const juce::Colour outside = image.getPixelAt(20, 20);
    EXPECT_LT(outside.getBrightness(), juce::Colour(0xFF2A2A2Au).getBrightness());
    EXPECT_GT(outside.getBrightness(), 0.0f);
    // The box: opaque black with a white outline and white text.
    EXPECT_EQ(image.getPixelAt(110, 290).getARGB(), 0xFF000000u);
    EXPECT_EQ(image.getPixelAt(100, 200).getARGB(), 0xFFFFFFFFu);
    int white = 0;
    for (int y = 101; y < 299; ++y)
        for (int x = 101; x < 299; ++x)
            white += image.getPixelAt(x, y).getBrightness() > 0.5f ? 1 : 0;
    EXPECT_GT(white, 50);

    // Suppressed, nothing is painted over the GUI.
    mBase->SetErrorOverlaySuppressed(true);
    EXPECT_NEAR(Paint(*mBase).getPixelAt(20, 20).getRed(), 0x2A, 2);
    EXPECT_EQ(Paint(*mBase).getPixelAt(200, 200), Paint(*mBase).getPixelAt(20, 20));
}

TEST_F(RootView, WithoutBuilderTheBoxNamesAnUnknownError)
{
    TestViewComp view;
    BaseView base(&view, nullptr, false);
    view.SetBaseView(&base);
    base.setSize(400, 400);
    EXPECT_EQ(base.GetBuilder(), nullptr);
    const juce::Image image = Paint(base);
    EXPECT_EQ(image.getPixelAt(110, 290).getARGB(), 0xFF000000u);
    int white = 0;
    for (int y = 137; y < 156; ++y)
        for (int x = 101; x < 299; ++x)
            white += image.getPixelAt(x, y).getBrightness() > 0.5f ? 1 : 0;
    EXPECT_GT(white, 20); // "Unkwown error" under the title
}

TEST_F(RootView, QuickRebuildClicksGiveOneRebuildAndOtherNamesNone)
{
    Make();
    SmartComponent rebuild(kRebuildButtonName);
    SmartComponent other("Other_Button");
    mBase->onSmartComponentClicked(&other, MouseAt(other));
    EXPECT_FALSE(mBase->IsRebuildPending());
    // Two clicks closer than the delay (back to back: a loaded machine may stretch any wait).
    mBase->onSmartComponentClicked(&rebuild, MouseAt(rebuild));
    mBase->onSmartComponentClicked(&rebuild, MouseAt(rebuild));
    EXPECT_TRUE(VelquinTest::DispatchUntil([this] { return mBase->mRebuilds > 0; }, 2s));
    VelquinTest::DispatchUntil([] { return false; }, 250ms);
    EXPECT_EQ(mBase->mRebuilds, 1);
    EXPECT_FALSE(mBase->IsRebuildPending());
}

TEST_F(RootView, TheViewSwitchButtonOfTheGuiStartsARebuild)
{
    mView = std::make_unique<TestViewComp>();
    auto* button = new SmartComponent(kViewSwitchButtonName);
    mView->addAndMakeVisible(button);
    mView->AddOwnedChild(button);
    mBuilder = std::make_unique<PlainBuilder>(mView.get());
    mBase = std::make_unique<TestBaseView>(mView.get(), mBuilder.get());
    mView->SetBaseView(mBase.get());
    EXPECT_EQ(mView->GetViewSwitchButton(), button);
    EXPECT_EQ(button->GetListeners().count(mBase.get()), 1u);
    mBase->onSmartComponentClicked(button, MouseAt(*button));
    EXPECT_TRUE(VelquinTest::DispatchUntil([this] { return mBase->mRebuilds == 1; }, 2s));
    // Leaving the base view, the button stops reporting to it.
    mView->SetBaseView(nullptr);
    EXPECT_EQ(button->GetListeners().count(mBase.get()), 0u);
}

TEST_F(RootView, TheOpenGLRenderingSlotStopsAndResumes)
{
    Make();
    SignalSlotEntry slot;
    ASSERT_TRUE(mView->GetSlot("SetOpenGLRendering", slot));
    auto call = boost::any_cast<std::function<void(int)>>(slot.value);
    call(1);
    EXPECT_FALSE(mView->IsOpenGLRenderingOn());
    call(0);
    EXPECT_TRUE(mView->IsOpenGLRenderingOn());
}

// ---- A real OpenGL context under Xvfb ----

class RootViewOpenGL : public RootView
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display (the test command runs under Xvfb)";
    }
    void TearDown() override
    {
        Testing::KeepGraphicsDriversLoaded();
        if (mView)
            mView->DetachOpenGLContext();
        if (mBase)
            mBase->removeFromDesktop();
        RootView::TearDown();
    }

    void Show(std::string version = {})
    {
        Make(false, std::move(version));
        mBase->setBounds(0, 0, 320, 200);
        mBase->addToDesktop(0);
        mBase->setVisible(true);
        mView->mWidget->AttachOpenGLContext();
        Attach();
        // Once the driver is loaded, keep it so (see KeepGraphicsDriversLoaded).
        VelquinTest::DispatchUntil([this] { return !mBase->GetOpenGLVersion().empty(); }, 5s);
        Testing::KeepGraphicsDriversLoaded();
    }

    void Attach()
    {
#if defined(VELQUIN_ASAN)
        __lsan::ScopedDisabler knownLeak; // JUCE's X11 context never frees its visual information
#endif
        mView->AttachOpenGLContext();
    }

    bool Rendered(int frames, std::chrono::milliseconds timeout = 5s)
    {
        return VelquinTest::DispatchUntil(
            [&] {
                if (mView->GetOpenGLContext())
                    mView->GetOpenGLContext()->triggerRepaint();
                return mView->mWidget->mFrames.load() >= frames;
            },
            timeout);
    }
};

TEST_F(RootViewOpenGL, OpenGL2OrLaterKeepsTheContextAndRendersTheWidgets)
{
    for (const char* version : {"2.1 Mesa", "4.5 (Compatibility Profile) Mesa"})
    {
        SCOPED_TRACE(version);
        Show(version);
        EXPECT_TRUE(mView->GetOpenGLRenderContext().NeedsOpenGL());
        EXPECT_TRUE(VelquinTest::DispatchUntil([this] { return !mBase->GetOpenGLVersion().empty(); }, 5s));
        EXPECT_EQ(mBase->GetOpenGLVersion(), version);
        EXPECT_TRUE(Rendered(3));
        EXPECT_NE(mView->GetOpenGLContext(), nullptr);
        EXPECT_EQ(mView->GetOpenGLRenderContext().GetOpenGLContext(), mView->GetOpenGLContext());
        EXPECT_TRUE(mView->GetOpenGLRenderContext().GetOffscreenImage().isValid());
        TearDown();
    }
}

TEST_F(RootViewOpenGL, ATreeWithNothingDrawnThroughOpenGLGetsNoContextUntilAWidgetIs)
{
    Make();
    mBase->setBounds(0, 0, 320, 200);
    mBase->addToDesktop(0);
    mBase->setVisible(true);
    Attach(); // the counting widget has not registered its OpenGL rendering yet
    EXPECT_EQ(mView->GetOpenGLContext(), nullptr);
    EXPECT_EQ(mView->GetOpenGLRenderContext().GetOpenGLContext(), nullptr);
    EXPECT_FALSE(mView->GetOpenGLRenderContext().GetOffscreenImage().isValid());
    VelquinTest::DispatchUntil([] { return false; }, 100ms);
    EXPECT_TRUE(mBase->GetOpenGLVersion().empty());

    mView->mWidget->AttachOpenGLContext();
    Attach();
    EXPECT_NE(mView->GetOpenGLContext(), nullptr);
    EXPECT_TRUE(Rendered(1));
}

// A closed panel holding an OpenGL-drawn widget, with the root's own widget hidden: nothing on screen draws
// through OpenGL.
class HiddenOpenGL : public RootViewOpenGL
{
protected:
    void MakeHidden()
    {
        Make();
        mBase->setBounds(0, 0, 320, 200);
        mBase->addToDesktop(0);
        mBase->setVisible(true);
        mPanel = new SmartComponent("panel");
        mPanel->setBounds(0, 100, 320, 100);
        mView->addChildComponent(mPanel);
        mView->AddOwnedChild(mPanel);
        mScope = new CountingGLWidget("scope");
        mScope->setBounds(10, 10, 100, 50);
        mPanel->addAndMakeVisible(mScope);
        mPanel->AddOwnedChild(mScope);
        mView->mWidget->setVisible(false);
        // In build order, as the builder does: each takes its parent's render context.
        mView->mWidget->AttachOpenGLContext();
        mPanel->AttachOpenGLContext();
        mScope->AttachOpenGLContext();
        Attach();
    }
    void Idle(std::chrono::milliseconds time = 150ms)
    {
        VelquinTest::DispatchUntil([] { return false; }, time);
    }
    bool Attached(std::chrono::milliseconds timeout = 3s)
    {
#if defined(VELQUIN_ASAN)
        __lsan::ScopedDisabler knownLeak; // the context attaches in here (see Attach)
#endif
        if (!VelquinTest::DispatchUntil([this] { return mView->GetOpenGLContext() != nullptr; }, timeout))
            return false;
        // Its first frame drawn: a context dropped before that leaves the driver's memory behind.
        VelquinTest::DispatchUntil([this] { return !mBase->GetOpenGLVersion().empty(); }, 5s);
        Testing::KeepGraphicsDriversLoaded();
        return true;
    }

    SmartComponent* mPanel = nullptr;
    CountingGLWidget* mScope = nullptr;
};

TEST_F(HiddenOpenGL, TheContextWaitsUntilAPanelHoldingOpenGLContentOpensAndGoesWhenItCloses)
{
    MakeHidden();
    EXPECT_TRUE(mView->GetOpenGLRenderContext().NeedsOpenGL());
    EXPECT_EQ(mView->GetOpenGLContext(), nullptr);
    EXPECT_TRUE(mView->IsOpenGLAttachWaiting());
    // Shown again inside its closed panel, the widget is still off screen.
    mScope->setVisible(false);
    mScope->setVisible(true);
    Idle();
    EXPECT_EQ(mView->GetOpenGLContext(), nullptr);
    EXPECT_FALSE(mView->GetOpenGLRenderContext().GetOffscreenImage().isValid());
    EXPECT_TRUE(mBase->GetOpenGLVersion().empty()) << "no driver loaded";

    // Each context draws a frame before it goes: one dropped before that leaves the driver's memory behind.
    const auto drawsAFrame = [this] {
        const int before = mScope->mFrames.load();
        return VelquinTest::DispatchUntil(
            [this, before] {
                mView->GetOpenGLContext()->triggerRepaint();
                return mScope->mFrames.load() > before;
            },
            5s);
    };
    mPanel->setVisible(true);
    ASSERT_TRUE(Attached());
    EXPECT_FALSE(mView->IsOpenGLAttachWaiting());
    EXPECT_TRUE(drawsAFrame());
    EXPECT_EQ(mView->mWidget->mFrames.load(), 0) << "hidden widgets are not rendered";
    // Closed, the panel takes the context with it; opened again, it brings one back.
    mPanel->setVisible(false);
    EXPECT_TRUE(VelquinTest::DispatchUntil([this] { return mView->GetOpenGLContext() == nullptr; }, 3s));
    EXPECT_EQ(mView->GetOpenGLRenderContext().GetOpenGLContext(), nullptr);
    EXPECT_TRUE(mView->IsOpenGLAttachWaiting());
    mPanel->setVisible(true);
    ASSERT_TRUE(Attached());
    EXPECT_TRUE(drawsAFrame());
    // So does the widget itself, hidden inside the open panel.
    mScope->setVisible(false);
    EXPECT_TRUE(VelquinTest::DispatchUntil([this] { return mView->GetOpenGLContext() == nullptr; }, 3s));
}

TEST_F(HiddenOpenGL, AWidgetShownOnTheRootOrAddedVisibleAttachesTooButNotOnceTheViewIsDetached)
{
    MakeHidden();
    mView->mWidget->setVisible(true);
    EXPECT_TRUE(Attached());

    // A visible OpenGL widget added to a view that waits.
    TearDown();
    MakeHidden();
    auto* added = new CountingGLWidget("added");
    added->setBounds(200, 10, 50, 50);
    mView->addAndMakeVisible(added);
    mView->AddOwnedChild(added);
    added->AttachOpenGLContext();
    EXPECT_TRUE(Attached());

    // Detached (the editor closed) with the attach already posted: nothing attaches later.
    TearDown();
    MakeHidden();
    mPanel->setVisible(true);
    mView->DetachOpenGLContext();
    EXPECT_FALSE(mView->IsOpenGLAttachWaiting());
    Idle();
    mPanel->setVisible(false);
    mPanel->setVisible(true);
    Idle();
    EXPECT_EQ(mView->GetOpenGLContext(), nullptr);
}

TEST_F(HiddenOpenGL, AViewRebuiltWithItsAttachPostedGoesCleanly)
{
    MakeHidden();
    mPanel->setVisible(true); // the attach is posted
    mView->SetBaseView(nullptr);
    mBase->removeChildComponent(mView.get());
    mView = std::make_unique<TestViewComp>();
    mBase->SetViewComponent(mView.get());
    mView->SetBaseView(mBase.get());
    Idle();
    mView->mWidget->AttachOpenGLContext();
    Attach();
    EXPECT_NE(mView->GetOpenGLContext(), nullptr);
    EXPECT_TRUE(Rendered(1));
}

TEST_F(RootViewOpenGL, AnOpenPopupIsRenderedAfterTheWidgetsItCovers)
{
    Show();
    // A GL-drawn popup in a group that lies below the widget.
    auto* group = new SmartComponent("group");
    group->setBounds(0, 0, 40, 40);
    mView->addAndMakeVisible(group);
    mView->AddOwnedChild(group);
    group->toBack();
    auto* popup = new CountingGLWidget("popup");
    popup->setBounds(5, 5, 200, 100);
    group->addChildComponent(popup);
    group->AddOwnedChild(popup);
    popup->AttachOpenGLContext();
    popup->SetPopup(true);
    popup->Show(std::string());
    EXPECT_EQ(mView->getChildComponent(mView->getNumChildComponents() - 1), popup);
    const int seen = popup->mFrames.load();
    // Read between frames: a frame holds the message thread while it walks the tree.
    EXPECT_TRUE(VelquinTest::DispatchUntil(
        [&] {
            mView->GetOpenGLContext()->triggerRepaint();
            return popup->mFrames.load() >= seen + 2 &&
                   popup->mLastRendering.load() > mView->mWidget->mLastRendering.load();
        },
        5s));
}

TEST_F(RootViewOpenGL, BelowOpenGL2TheContextIsDroppedAndTheTreeIsPaintedInSoftware)
{
    Show("1.4 (Compatibility Profile) Mesa");
    EXPECT_TRUE(VelquinTest::DispatchUntil([this] { return mView->GetOpenGLContext() == nullptr; }, 5s));
    EXPECT_EQ(mBase->GetOpenGLVersion(), "1.4 (Compatibility Profile) Mesa");
    EXPECT_EQ(mView->GetOpenGLRenderContext().GetOpenGLContext(), nullptr);
    EXPECT_EQ(mView->mWidget->mFrames.load(), 0);
    EXPECT_EQ(mBase->getCachedComponentImage(), nullptr);
    // Software painting: the view's background reaches a snapshot.
    EXPECT_NEAR(Paint(*mBase).getPixelAt(300, 190).getRed(), 0x2A, 2);
    EXPECT_NEAR(Paint(*mBase).getPixelAt(300, 190).getBlue(), 0x2A, 2);
}

TEST_F(RootViewOpenGL, FramesAreLimitedTo50ASecondHoweverOftenTheyAreAsked)
{
    Show();
    ASSERT_TRUE(Rendered(1));
    std::atomic<bool> stop{false};
    juce::OpenGLContext* context = mView->GetOpenGLContext();
    std::thread asker([&] {
        while (!stop.load())
        {
            context->triggerRepaint();
            std::this_thread::sleep_for(1ms);
        }
    });
    const int before = mView->mWidget->mFrames.load();
    const auto start = std::chrono::steady_clock::now();
    VelquinTest::DispatchUntil(
        [this] {
            mView->repaint(); // frames that repaint the components too
            return false;
        },
        1000ms);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int frames = mView->mWidget->mFrames.load() - before;
    stop.store(true);
    asker.join();
    EXPECT_GT(frames, 5);
    EXPECT_LE(frames, static_cast<int>(50.0 * seconds) + 2);
}

TEST_F(RootViewOpenGL, NoWidgetIsRenderedWhileTheBaseViewForbidsItAndRenderingResumesByItself)
{
    Show();
    ASSERT_TRUE(Rendered(1));
    mBase->mAllowed.store(false);
    // The frame already under way may still finish.
    VelquinTest::DispatchUntil([] { return false; }, 100ms);
    const int frozen = mView->mWidget->mFrames.load();
    mView->GetOpenGLContext()->triggerRepaint();
    EXPECT_TRUE(VelquinTest::DispatchUntil([this] { return mView->GetRefusedFrameCount() >= 3; }, 3s));
    EXPECT_EQ(mView->mWidget->mFrames.load(), frozen);
    // No one asks for a frame again: the 50 ms retry does.
    mBase->mAllowed.store(true);
    EXPECT_TRUE(
        VelquinTest::DispatchUntil([&] { return mView->mWidget->mFrames.load() > frozen; }, 2s));
}

TEST_F(RootViewOpenGL, RootViewTsanRebuildsWhileTheRendererRuns)
{
    Show();
    ASSERT_TRUE(Rendered(1));
    for (int round = 0; round < 8; ++round)
    {
        // The renderer is kept busy while the message thread swaps the whole tree.
        auto next = std::make_unique<TestViewComp>();
        const int framesBefore = mView->mWidget->mFrames.load();
        VelquinTest::DispatchUntil(
            [&] {
                mView->repaint();
                mView->GetOpenGLContext()->triggerRepaint();
                return mView->mWidget->mFrames.load() > framesBefore;
            },
            2s);
        mView->SetBaseView(nullptr);
        mView->DetachOpenGLContext();
        mBase->removeChildComponent(mView.get());
        mView = std::move(next);
        mBase->SetViewComponent(mView.get());
        mView->SetBaseView(mBase.get());
        mView->mWidget->AttachOpenGLContext();
        Attach();
        EXPECT_TRUE(Rendered(1)) << round;
    }
}

TEST_F(RootViewOpenGL, ClosingTheViewWhileAFrameWaitsForTheMessageThreadDoesNotHang)
{
    Show();
    ASSERT_TRUE(Rendered(1));
    // Ask for a frame and close at once, without dispatching: the renderer is left waiting for the lock.
    for (int i = 0; i < 20; ++i)
    {
        mView->GetOpenGLContext()->triggerRepaint();
        std::this_thread::sleep_for(std::chrono::milliseconds(i % 3));
        mView->DetachOpenGLContext();
        Attach();
        ASSERT_TRUE(Rendered(mView->mWidget->mFrames.load() + 1));
    }
}

TEST_F(RootViewOpenGL, AViewClosedWithNoFrameWaitingLeavesTheNextContextItsFirstFrame)
{
    Show();
    ASSERT_TRUE(Rendered(1));
    for (int round = 0; round < 3; ++round)
    {
        // Nothing is asked of the renderer, so the detach finds no frame waiting for the lock.
        VelquinTest::DispatchUntil([] { return false; }, 100ms);
        mView->DetachOpenGLContext();
        Attach();
        ASSERT_TRUE(Rendered(mView->mWidget->mFrames.load() + 1)) << round;
        EXPECT_EQ(mView->GetLockMissedFrameCount(), 0) << round;
    }
}

} // namespace
} // namespace Velquin::JuceVelquinLib::DeclarativeUI
