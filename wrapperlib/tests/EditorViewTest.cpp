// The editor in the host: createView with the GUI file choice and the first size, the view embedded in a
// real X window under Xvfb with a recording plug frame, keys and resolutions, the GUI-visible state, a
// broken GUI file, open/close cycles, two instances, the host's run loop as the message loop, and the
// view's life as the host reports it.
#include "BoundControlsGui.h"
#include "basictools/Sanitizers.h"
#include "ControllerTestSupport.h"
#include "MixerTestSupport.h"
#include "ModuleDisplaySupport.h"

#include "jucevelquinlib/src/AFont.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/ATopLevelComponent.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/MessageManager.h"
#include "jucevelquinlib/src/widgets/TooltipManager.h"
#include "jucevelquinlib/src/tests/GLTestSupport.h"
#include "wrapperlib/src/GUI/DarovBaseView.h"
#include "jucevelquinlib/src/DeclarativeUI/OpenGLRenderContext.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/GUI/DarovViewComp.h"
#include "wrapperlib/src/GUI/HostRunLoop.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include <boost/any.hpp>

// Xlib's macros come after every header that uses their names.
#include "HostWindowSupport.h"

#include <gtest/gtest.h>

#if defined(VELQUIN_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <cstring>
#include <string>
#include <thread>

namespace Velquin::Testing {
namespace {

using namespace Steinberg;
using WrapperLib::DarovBaseView;
using WrapperLib::DarovViewComp;
using WrapperLib::ScopedMessageThreadAccess;
using JuceVelquinLib::DeclarativeUI::SignalSlotEntry;
namespace UI = JuceVelquinLib::DeclarativeUI;

// The numbers are shared by many tests. The three resolutions keep the 4:3 shape of the 400x300
// component area, the middle one (100%) is that area's own size, and 125% is the largest, so an
// editor fitted to the screen is expected at 500x375. A stored "GUI Size" of 0.5 stands for the
// middle one.
constexpr char kGui[] = R"(<rootnode>
  <resolutions><r name="80%" w="320" h="240"/><r name="100%" w="400" h="300"/><r name="125%" w="500" h="375"/></resolutions>
  <components x="0" y="0" w="400" h="300">
    <smartcomponent title="Panel" x="10" y="10" w="100" h="50"/>
  </components>
</rootnode>)";

// A printf format: the width is filled in by the test that writes it, so that the root's width
// tells which file a build has read.
constexpr char kMiniGui[] = R"(<rootnode><components x="0" y="0" w="%d" h="100"/></rootnode>)";

// Polls while the module's own thread runs the message loop.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    // The steady clock keeps the deadline right when the system's time is set during a test. The
    // condition runs on the calling thread with no lock held, so a condition that looks at
    // components takes ScopedMessageThreadAccess itself, and only for the check: the message loop
    // gets its turn during the sleep.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition())
    {
        // At the deadline the condition is asked once more, so a change that came during the last
        // sleep still counts. With a condition that is constantly false the function is a plain
        // pause of the given length, which several tests use to let timers and drawing go on.
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// What the host's frame is asked.
class RecordingFrame : public IPlugFrame
{
public:
    // Answers as a host that grants the request: the rectangle is copied first, since the pointer
    // is only good for the call, and onSize is called before returning, so the view already has
    // its new size when resizeView comes back to it.
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* rect) override
    {
        mResizes.push_back(*rect);
        view->onSize(rect);
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        // QUERY_INTERFACE returns from the function on a match, so the lines after the two macros
        // are reached for other interfaces only. Linux::IRunLoop is among those: a view with this
        // frame finds no host loop and stays on the module's own message thread.
        QUERY_INTERFACE(iid, obj, FUnknown::iid, IPlugFrame)
        QUERY_INTERFACE(iid, obj, IPlugFrame::iid, IPlugFrame)
        *obj = nullptr;
        return kNoInterface;
    }
    // The count is constant because the frame is a local of the test. Its scope ends its life, not
    // release(), so a view has to let go of it before that; Close does this with
    // setFrame(nullptr).
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    std::vector<ViewRect> mResizes;
};

// A controller whose builder throws while it is made.
class ThrowingBuilderController : public TestController
{
protected:
    // The exception starts at the point where createView asks for a builder, after the loading of
    // the view has begun, so the test can see whether the loading flags are taken back on the way
    // out.
    std::unique_ptr<JuceVelquinLib::DeclarativeUI::UIBuilder>
    CreateUIBuilder(std::uint32_t, const std::string&, JuceVelquinLib::DeclarativeUI::SmartComponent*) override
    {
        throw std::runtime_error("no builder today");
    }
};

// The fixture's helpers follow one path: Open builds the view, Attach puts it in a host window and
// waits for the first frame, Close undoes both. Code that touches components does so under
// ScopedMessageThreadAccess, because the test's thread is normally not the message thread.
class EditorView : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        // GTEST_SKIP returns from this function only. A derived SetUp that calls this one goes on
        // after it and has to ask IsSkipped() before it makes a controller.
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display (the test command runs under Xvfb)";
        // Written before a test makes its controller, which reads its product list from this same
        // file. A test that wants another GUI overwrites the file, either before the controller is
        // made or between that and Open.
        mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml", kGui);
        // The flag is static and so survives from one test to the next; a test that turned it off
        // would otherwise switch the OpenGL road off for those that follow.
        sOpenGLTree = true;
    }

    // The views' OpenGL road with its rendering thread, unless a test asks for the software one: the root is
    // taken as drawn through OpenGL (no widget of the test GUIs is), so that the view attaches its context.
    static inline bool sOpenGLTree = true;

    // Gives the view with the one reference that createView returned, which the caller must
    // release. The result is null when no view was made, as dynamic_cast passes a null pointer
    // through.
    static DarovBaseView* Open(TestController& controller)
    {
        IPlugView* view = controller.createView(Vst::ViewType::kEditor);
        const ScopedMessageThreadAccess access;
        // Both marks are set before the view is attached, because the attach decides whether there
        // is a context. They belong to this root component: a reopened view finds them again on
        // the reused root, but a rebuilt GUI has a new root without them.
        if (auto* root = controller.GetRootViewComponent(); sOpenGLTree && root)
        {
            root->GetOpenGLRenderContext().SetNeedsOpenGL(true);
            root->SetOpenGLRendered(true);
        }
        return dynamic_cast<DarovBaseView*>(view);
    }

    // Attaches, as a host does: frame first, then the window.
    static void Attach(DarovBaseView& view, HostWindow& window, RecordingFrame& frame)
    {
        // The order matters: during attached the view asks the frame for a run loop, and a frame
        // set later would come too late for that. This helper suits trees drawn through OpenGL
        // only; a software-painted view never reports an OpenGL version and would fail the wait
        // below.
        view.setFrame(&frame);
        // JUCE's X11 windows and contexts keep their visual information; they are made on the module's
        // message thread, whose leak checking is off for the attach.
        SetMessageThreadLeakChecking(false);
        // EXPECT and not ASSERT, so that a failed attach still reaches the line that turns the
        // leak checking on again.
        EXPECT_EQ(view.attached(window.Handle(), kPlatformTypeX11EmbedWindowID), kResultOk);
        SetMessageThreadLeakChecking(true);
        // Its first frame drawn (the driver keeps memory of a context dropped before that).
        EXPECT_TRUE(WaitFor(
            [&] {
                // The version string is empty until the context has been set up, so a non-empty
                // one is the sign that the rendering thread has come that far. Access is taken
                // anew for each poll and dropped between polls.
                const ScopedMessageThreadAccess access;
                return !view.GetOpenGLVersion().empty();
            },
            std::chrono::seconds(5)));
        KeepGraphicsDriversLoaded();
    }

    // A null view is handed on without being attached, so callers check the result before they use
    // it.
    static DarovBaseView* OpenAttached(TestController& controller, HostWindow& window, RecordingFrame& frame)
    {
        DarovBaseView* view = Open(controller);
        if (view)
            Attach(*view, window, frame);
        return view;
    }

    // The reverse of opening: out of the host's window first, then the frame pointer dropped, then
    // the reference given back. The pointer must not be used afterwards. The built GUI is not part
    // of this; it stays with the controller for the next view.
    static void Close(DarovBaseView* view)
    {
        view->removed();
        view->setFrame(nullptr);
        view->release();
    }

    // Reads the state as a host sees it, through the parameter: 1 while the editor is on the
    // screen, 0 otherwise.
    float GuiVisible(TestController& controller)
    {
        return controller.GetParamFloat(static_cast<std::uint32_t>(IdOf(controller, "GUI Visible")));
    }

    // Gives a copy, so the caller can compare it after the access is given up. There must be a
    // root: the function does not check for null, and is called only after a view was opened.
    static juce::Rectangle<int> RootBounds(TestController& controller)
    {
        const ScopedMessageThreadAccess access;
        return controller.GetRootViewComponent()->getBounds();
    }
};

TEST_F(EditorView, CreateViewBuildsTheGuiOnceAndTheViewTakesItsSize)
{
    TestController& controller = CreateInitialized();
    DarovBaseView* view = Open(controller);
    ASSERT_NE(view, nullptr) << AllLog();
    // The controller keeps a plain pointer to its current view, and both loading flags, its own
    // and the mapping manager's, are down again once createView has returned.
    EXPECT_EQ(controller.mPlugView, view);
    EXPECT_FALSE(controller.IsViewLoading());
    EXPECT_FALSE(controller.GetMappingMgr()->IsViewLoading());
    ASSERT_NE(controller.GetSlot0Builder(), nullptr);
    EXPECT_EQ(controller.GetSlot0Builder()->GetLastError(), "");
    // The view's error overlay has nothing to show after a build without errors. The broken-file
    // test further down is the opposite case.
    EXPECT_TRUE(view->IsErrorOverlaySuppressed());
    const juce::Rectangle<int> root = RootBounds(controller);
    EXPECT_GT(root.getWidth(), 0);
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), root.getWidth());
    EXPECT_EQ(size.getHeight(), root.getHeight());
    // The view never takes another size.
    ViewRect proposed(5, 6, 1000, 1000);
    // The proposal is 995 wide and 994 high. The answer keeps its corner at (5, 6) and replaces
    // the extent with the root's, and the result is still kResultOk: the host is told the allowed
    // size and not refused.
    EXPECT_EQ(view->checkSizeConstraint(&proposed), kResultOk);
    EXPECT_EQ(proposed.left, 5);
    EXPECT_EQ(proposed.getWidth(), root.getWidth());
    EXPECT_EQ(proposed.getHeight(), root.getHeight());
    EXPECT_EQ(view->canResize(), kResultFalse);

    // The next view reuses the built GUI.
    DarovViewComp* first = controller.GetRootViewComponent();
    // This was the last reference, so the view is destroyed here and clears the controller's
    // pointer. The component tree is the controller's, which is why the second view below shows
    // the very same root object.
    view->release();
    EXPECT_EQ(controller.mPlugView, nullptr);
    DarovBaseView* second = Open(controller);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(controller.GetRootViewComponent(), first);
    second->release();
}

// The desktop and the fonts are made while the host is idle, a moment after the first instance started, not
// on the way to the first editor's frame; an instance gone before that moment leaves nothing made.
TEST_F(EditorView, AnIdleInstanceMakesTheEditorsGroundAheadAndALastOneGoneTakesItAway)
{
#if defined(VELQUIN_ASAN)
    GTEST_SKIP() << "AddressSanitizer builds make nothing ahead";
#endif
    // Looks without making anything: Exists only tells whether the fonts are there, so asking
    // repeatedly does not bring about what is being waited for.
    const auto fontsRead = [] {
        const ScopedMessageThreadAccess access;
        return JuceVelquinLib::AFont::Exists();
    };
    // The test needs a process in which no earlier instance is still alive, or the fonts would be
    // there from the start.
    ASSERT_FALSE(fontsRead());
    // Something that must not happen cannot be waited for, so the instance is destroyed at once
    // and a fixed pause gives the delayed work time to show itself, had it outlived its instance.
    Destroy(CreateInitialized());
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(fontsRead());

    TestController& controller = CreateInitialized();
    // No view has been opened yet, so the fonts can only have come from the instance being idle.
    EXPECT_TRUE(WaitFor(fontsRead, std::chrono::seconds(5)));
    DarovBaseView* view = Open(controller);
    ASSERT_NE(view, nullptr) << AllLog();
    EXPECT_EQ(controller.GetSlot0Builder()->GetLastError(), "");
    view->release();
    // With the last instance the shared fonts go too; the next check finds none right after
    // Destroy has returned.
    Destroy(controller);
    EXPECT_FALSE(fontsRead());
}

TEST_F(EditorView, TheHostsAboutOpensTheEditorsAboutPanelOnlyWhenNotJustChecking)
{
    // The panel starts hidden (hide="1"), so its becoming visible can only be the work of
    // openAboutBox.
    mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml", R"(<rootnode>
  <components x="0" y="0" w="400" h="300">
    <aboutpanel title="AboutPanel" x="20" y="20" w="200" h="100" hide="1"/>
  </components>
</rootnode>)");
    TestController& controller = CreateInitialized();
    // Without a view there is nothing to show, and the answer is the same.
    EXPECT_EQ(controller.openAboutBox(false), kResultOk);
    DarovBaseView* view = Open(controller);
    ASSERT_NE(view, nullptr) << AllLog();
    // A panel that is not found counts as not shown. The two checks for "not shown" would
    // therefore pass without a panel as well; the last one, after openAboutBox(false), proves that
    // it exists.
    const auto panelShown = [&] {
        const ScopedMessageThreadAccess access;
        UI::SmartComponent* panel = controller.GetSlot0Builder()->GetContext().FindComponent("AboutPanel");
        return panel != nullptr && panel->isVisible();
    };
    ASSERT_FALSE(panelShown());
    // With true the host only asks whether there is an about box: the answer is kResultOk and the
    // screen stays as it is.
    EXPECT_EQ(controller.openAboutBox(true), kResultOk);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(controller.openAboutBox(false), kResultOk);
    EXPECT_TRUE(panelShown());
    view->release();
}

// The message popup a tutorial asks with, as the GUI file gives it.
std::string TutorialPopupXml(const std::string& name)
{
    // The parts are found by titles made from the popup's own: "MessagePopup" gives "MessagePopup
    // Title", "MessagePopup Message" and "MessagePopup Buttons 1" to "3". Two popups of different
    // names can therefore stand in one GUI.
    std::string xml = "<message-popup title=\"" + name + "\" x=\"20\" y=\"20\" w=\"300\" h=\"160\" hide=\"1\">" +
                      "<button title=\"" + name + " Title\" x=\"0\" y=\"0\" w=\"300\" h=\"30\"/>" +
                      "<smartcomponent title=\"" + name + " Message\" x=\"0\" y=\"40\" w=\"300\" h=\"60\"/>";
    // The buttons stand 95 apart at x = 10, 105 and 200; the last ends at 290, inside the popup's
    // width of 300.
    for (int i = 1; i <= 3; ++i)
        xml += "<button title=\"" + name + " Buttons " + std::to_string(i) + "\" x=\"" + std::to_string(10 + 95 * (i - 1)) +
               "\" y=\"125\" w=\"90\" h=\"30\"/>";
    return xml + "</message-popup>";
}

TEST_F(EditorView, ADebugBuildFailsOnATutorialThatNamesAMissingComponent)
{
    // The first screen names a parameter that exists, the second a component that does not. Only
    // the second can make the tutorial fail.
    mEnv.WriteFile("product/resources/tour.xml",
                   R"(<rootnode><screen text="a" param="Mix"/><screen text="b" highlight="Nowhere"/></rootnode>)");
    mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml", R"(<rootnode>
  <components x="0" y="0" w="400" h="300">)" + TutorialPopupXml("MessagePopup") +
                                                               TutorialPopupXml("First Start MessagePopup") + R"(
    <tuto_focus_component title="tuto" x="0" y="0" w="400" h="300" hide="1">
      <smartcomponent title="tuto_OpenGLSmartComp" x="100" y="100" w="200" h="100">
        <smartcomponent title="tuto_TextBox" x="0" y="0" w="200" h="100">
          <smartcomponent title="tuto_TextBox_Title" x="0" y="0" w="200" h="20"/>
          <smartcomponent title="tuto_TextBox_Text" x="0" y="20" w="200" h="50"/>
          <smartcomponent title="tuto_TextBox_Steps" x="0" y="70" w="40" h="30"/>
          <button title="tuto_TextBox_Restart" x="40" y="70" w="50" h="30"/>
          <button title="tuto_TextBox_Next" x="90" y="70" w="50" h="30"/>
          <button title="tuto_TextBox_Close" x="140" y="70" w="50" h="30"/>
        </smartcomponent>
      </smartcomponent>
    </tuto_focus_component>
  </components>
  <actions><tuto_action title="TutorialAction"><tuto name="Tour" path="tour.xml"/></tuto_action></actions>
</rootnode>)");
    // The tutorial and the GUI file are both in place before the controller is made and the GUI is
    // built.
    TestController& controller = CreateInitialized();
    // BuildGui is called directly here and not through createView, so the test takes the message
    // thread access itself and keeps it to the end.
    const ScopedMessageThreadAccess access;
    // The same files are built twice and only the argument differs: the plain build accepts the
    // tutorial, the one with true rejects it. The error names the tutorial, not the component it
    // could not find.
    ASSERT_TRUE(controller.BuildGui(false)) << controller.GetSlot0Builder()->GetLastError();
    EXPECT_FALSE(controller.BuildGui(true));
    EXPECT_EQ(controller.GetSlot0Builder()->GetLastError(), "[XML] Fail to load tutorial Tour");
}

TEST_F(EditorView, OnlyTheX11EmbedTypeIsSupported)
{
    TestController& controller = CreateInitialized();
    DarovBaseView* view = Open(controller);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultOk);
    // "X11EmbedWindowIDx" is the right name with a letter too many and "X11" is a mere beginning
    // of it, so a comparison of prefixes would be caught. The empty and the null name are refused
    // too.
    for (const char* type : {"HWND", "X11EmbedWindowIDx", "X11", ""})
        EXPECT_EQ(view->isPlatformTypeSupported(type), kResultFalse) << type;
    EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kResultFalse);
    HostWindow window;
    // Each call has one wrong argument: a real window with an unknown type, then the right type
    // without a window. Both are refused, so the view was never attached and is released without
    // removed().
    EXPECT_EQ(view->attached(window.Handle(), "HWND"), kResultFalse);
    EXPECT_EQ(view->attached(nullptr, kPlatformTypeX11EmbedWindowID), kResultFalse);
    view->release();
}

TEST_F(EditorView, AttachedTheViewLivesInTheHostWindowAndGuiVisibleFollows)
{
    TestController& controller = CreateInitialized();
    HostWindow window;
    ASSERT_NE(window.mDisplay, nullptr);
    RecordingFrame frame;
    DarovBaseView* view = Open(controller);
    ASSERT_NE(view, nullptr);
    // An open view that is not attached does not count as visible; the parameter changes with the
    // attach.
    EXPECT_EQ(GuiVisible(controller), 0.0f);
    Attach(*view, window, frame);
    EXPECT_EQ(GuiVisible(controller), 1.0f);
    EXPECT_TRUE(controller.IsSlotGuiVisible(0));
    {
        const ScopedMessageThreadAccess access;
        ASSERT_TRUE(view->isOnDesktop());
        ASSERT_NE(view->getPeer(), nullptr);
        // Embedded: the peer's window is a child of the host's window.
        EXPECT_EQ(window.ParentOf(static_cast<Window>(reinterpret_cast<std::uintptr_t>(view->getWindowHandle()))),
                  window.mWindow);
    }

    // The parent unmapped (a minimised host window): the next tick reports the editor hidden.
    window.Map(false);
    EXPECT_TRUE(WaitFor([&] { return GuiVisible(controller) == 0.0f; }, std::chrono::seconds(3)));
    // Mapping the parent again brings the value back without another attach.
    window.Map(true);
    EXPECT_TRUE(WaitFor([&] { return GuiVisible(controller) == 1.0f; }, std::chrono::seconds(3)));

    // The value is checked right after the call, with no wait: removed() has to have reported the
    // editor hidden by the time it returns.
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(GuiVisible(controller), 0.0f);
    {
        const ScopedMessageThreadAccess access;
        EXPECT_FALSE(view->isOnDesktop());
    }
    view->release();
}

TEST_F(EditorView, ZoomKeysSwitchResolutionsAndTheHostWindowFollows)
{
    TestController& controller = CreateInitialized();
    HostWindow window;
    RecordingFrame frame;
    DarovBaseView* view = OpenAttached(controller, window, frame);
    ASSERT_NE(view, nullptr);
    // Fitted to the screen: the largest resolution.
    EXPECT_EQ(RootBounds(controller).getWidth(), 500);
    // The modifier bit that VST 3 calls kCommandKey, which is the Ctrl key outside macOS.
    constexpr int16 kCtrl = 1 << 2;
    // One step down the list of resolutions, from 500x375 to 400x300. The root has changed and the
    // frame has been asked by the time the key call returns, so nothing is waited for.
    EXPECT_EQ(view->onKeyDown('-', 0, kCtrl), kResultOk);
    EXPECT_EQ(RootBounds(controller).getWidth(), 400);
    EXPECT_EQ(RootBounds(controller).getHeight(), 300);
    ASSERT_FALSE(frame.mResizes.empty());
    EXPECT_EQ(frame.mResizes.back().getWidth(), 400);
    EXPECT_EQ(frame.mResizes.back().getHeight(), 300);
    EXPECT_EQ(view->onKeyDown('+', 0, kCtrl), kResultOk);
    EXPECT_EQ(frame.mResizes.back().getWidth(), 500);
    EXPECT_EQ(frame.mResizes.back().getHeight(), 375);
    // The number pad's keys; other keys are not used.
    EXPECT_EQ(view->onKeyDown(0, 37, kCtrl), kResultOk);
    // The pad's key comes as a key code with no character and does what Ctrl and '-' do: from 500
    // back to 400.
    EXPECT_EQ(RootBounds(controller).getWidth(), 400);
    // kResultFalse leaves the key to the host. It is the answer to a letter that means nothing to
    // the view, to '+' without Ctrl, and to the release of a key whose press was used.
    EXPECT_EQ(view->onKeyDown('a', 0, kCtrl), kResultFalse);
    EXPECT_EQ(view->onKeyDown('+', 0, 0), kResultFalse);
    EXPECT_EQ(view->onKeyUp('+', 0, kCtrl), kResultFalse);
    Close(view);
}

// A host that keeps the keyboard focus forwards its keys through the view: a text editor with the focus
// inside the view types them, and what it does not use reaches the view's own keys.
TEST_F(EditorView, KeysTheHostForwardsReachTheFocusedEditorBeforeTheViewsOwnKeys)
{
    TestController& controller = CreateInitialized();
    HostWindow window;
    RecordingFrame frame;
    DarovBaseView* view = OpenAttached(controller, window, frame);
    ASSERT_NE(view, nullptr);
    // The text editor is the test's own object, lent to the root as a child. It has to be taken
    // out of the root again before the test ends, since the root belongs to the controller and
    // lives on.
    juce::TextEditor editor;
    {
        const ScopedMessageThreadAccess access;
        controller.GetRootViewComponent()->addAndMakeVisible(editor);
        editor.setBounds(10, 10, 200, 24);
    }
    // As a click on it does: the view's window takes the X keyboard focus.
    ASSERT_TRUE(WaitFor(
        [&] {
            // The focus is asked for again at each poll, because the X server grants it some time
            // after the request and a single one may come before the window can take it.
            const ScopedMessageThreadAccess access;
            editor.grabKeyboardFocus();
            return editor.hasKeyboardFocus(false);
        },
        std::chrono::seconds(2)));
    constexpr int16 kBack = 1;
    constexpr int16 kCtrl = 1 << 2;
    // The calls spell out an edit: "MyX", then one backspace that leaves "My", then "Sweep", which
    // makes "MySweep". The backspace is sent as a key code with no character, so both kinds of key
    // are covered.
    for (const char16 key : std::u16string(u"MyX"))
        EXPECT_EQ(view->onKeyDown(key, 0, 0), kResultOk);
    EXPECT_EQ(view->onKeyDown(0, kBack, 0), kResultOk);
    for (const char16 key : std::u16string(u"Sweep"))
        EXPECT_EQ(view->onKeyDown(key, 0, 0), kResultOk);
    {
        const ScopedMessageThreadAccess access;
        EXPECT_EQ(editor.getText(), "MySweep");
    }
    // The text editor has no use for Ctrl and '-', so the key passes on to the view: exactly one
    // more resize request, and the text stays the same.
    const std::size_t resizes = frame.mResizes.size();
    EXPECT_EQ(view->onKeyDown('-', 0, kCtrl), kResultOk);
    EXPECT_EQ(frame.mResizes.size(), resizes + 1) << "the zoom key is the view's";
    {
        const ScopedMessageThreadAccess access;
        EXPECT_EQ(editor.getText(), "MySweep");
        // With the child gone nothing inside the view has the focus, so the letter that was typed
        // a moment ago is now reported as not used.
        editor.getParentComponent()->removeChildComponent(&editor);
    }
    EXPECT_EQ(view->onKeyDown('a', 0, 0), kResultFalse) << "no focus inside: only the view's keys";
    Close(view);
}

TEST_F(EditorView, AStoredGuiSizeWinsOverFittingToTheScreen)
{
    TestController& controller = CreateInitialized();
    // Stored after the controller is initialised but before the view is opened, because the first
    // size is chosen while the view is made. 0.5 is the 100% resolution; without it the fit would
    // take the largest one.
    controller.mSlots[0].mPreferences.SetFloatValue("GUI Size", 0.5f);
    const std::int32_t id = IdOf(controller, "GUI Size");
    ASSERT_NE(id, -1);
    DarovBaseView* view = Open(controller);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(controller.GetParamFloat(static_cast<std::uint32_t>(id)), 0.5f);
    view->release();
}

// A root never resized after its build (the stored size is the file's own) keeps its height when attached:
// the first size check must not fit it to a requested height of nothing.
TEST_F(EditorView, AnEditorAtItsFilesOwnSizeKeepsItsHeightWhenAttached)
{
    TestController& controller = CreateInitialized();
    // 0.5 asks for 400x300, which is the size the components already have, so building the editor
    // gives no occasion to resize the root.
    controller.mSlots[0].mPreferences.SetFloatValue("GUI Size", 0.5f);
    HostWindow window;
    RecordingFrame frame;
    DarovBaseView* view = OpenAttached(controller, window, frame);
    ASSERT_NE(view, nullptr);
    {
        const ScopedMessageThreadAccess access;
        DarovViewComp* root = controller.GetRootViewComponent();
        // The check is called directly and not left to its timer, so its effect is there for the
        // next line.
        root->CheckSize();
        EXPECT_EQ(root->getHeight(), 300);
        EXPECT_EQ(view->getHeight(), 300);
        Steinberg::ViewRect size;
        ASSERT_EQ(view->getSize(&size), Steinberg::kResultOk);
        EXPECT_EQ(size.getHeight(), 300);
    }
    // Passes when nothing was asked of the host, which is fine here; what must not appear is a
    // request with a height of zero.
    for (const auto& resize : frame.mResizes)
        EXPECT_GT(resize.getHeight(), 0);
    Close(view);
}

// A host whose own parent window has no size yet (a GTK socket) attaches the editor into a 1x1 window, and
// tells it it is embedded while its window is 1x1; the socket grows later. The editor cannot resize: its
// size, and the layout inside it, are its own throughout, and it asks the host for no other.
TEST_F(EditorView, AFixedSizeEditorAttachedIntoA1x1ParentKeepsItsOwnSize)
{
    // Painted in software, so the view is attached by hand below: the Attach helper would wait for
    // an OpenGL version that never comes.
    sOpenGLTree = false;
    mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml", R"(<rootnode>
  <resolutions><r name="100%" w="640" h="400"/></resolutions>
  <components x="0" y="0" w="640" h="400">
    <smartcomponent title="Outlined" x="10" y="10" w="35" h="20" border-color="FF000000" border-thickness="0.8"
                    rounded-corners-size="3.2"/>
  </components>
</rootnode>)");
    TestController& controller = CreateInitialized();
    HostWindow window(1, 1);
    ASSERT_NE(window.mDisplay, nullptr);
    RecordingFrame frame;
    DarovBaseView* view = Open(controller);
    ASSERT_NE(view, nullptr);
    // Two sizes are compared, the one the host is told and the root's own bounds. The size of the
    // JUCE view is left out on purpose, because it does follow the window down to 1x1 in this
    // test. The label tells at which step a failure came.
    const auto expectOwnSize = [&](const char* when) {
        ViewRect size;
        ASSERT_EQ(view->getSize(&size), kResultOk) << when;
        EXPECT_EQ(size.getWidth(), 640) << when;
        EXPECT_EQ(size.getHeight(), 400) << when;
        EXPECT_EQ(RootBounds(controller), juce::Rectangle<int>(0, 0, 640, 400)) << when;
    };
    // Waits for the view's own JUCE size, which comes from X events and so arrives some time after
    // the window was changed.
    const auto viewSizeIs = [&](int width, int height) {
        return WaitFor(
            [&] {
                const ScopedMessageThreadAccess access;
                return view->getWidth() == width && view->getHeight() == height;
            },
            std::chrono::seconds(5));
    };
    expectOwnSize("created");
    view->setFrame(&frame);
    SetMessageThreadLeakChecking(false);
    ASSERT_EQ(view->attached(window.Handle(), kPlatformTypeX11EmbedWindowID), kResultOk);
    SetMessageThreadLeakChecking(true);
    expectOwnSize("attached");
    // The window's id is read once, under access, so that the later X calls can be made from the
    // test's own connection without holding the message thread.
    const Window editorWindow = [&] {
        const ScopedMessageThreadAccess access;
        return static_cast<Window>(reinterpret_cast<std::uintptr_t>(view->getWindowHandle()));
    }();

    // The socket sizes the editor's window to its own 1x1, then says the window is embedded.
    window.Resize(editorWindow, 1, 1);
    window.NotifyEmbedded(editorWindow);
    ASSERT_TRUE(viewSizeIs(1, 1)) << "JUCE takes the window's size at the embed notice";
    expectOwnSize("in the 1x1 parent");
    // The fit of the attach, done by the size timer while the window is 1x1.
    {
        const ScopedMessageThreadAccess access;
        // Arms the fit again, so that the size timer is sure to do it while the window is 1x1. The
        // flag going down below shows that the timer has been there.
        controller.GetRootViewComponent()->SetFitPending(true);
    }
    EXPECT_TRUE(WaitFor(
        [&] {
            const ScopedMessageThreadAccess access;
            return !controller.GetRootViewComponent()->IsFitPending();
        },
        std::chrono::seconds(5)));
    expectOwnSize("fitted in the 1x1 parent");

    // First the parent grows, then the editor's window inside it, as a socket passes its new size
    // on to its child.
    window.Resize(window.mWindow, 640, 400);
    window.Resize(editorWindow, 640, 400);
    ASSERT_TRUE(viewSizeIs(640, 400));
    expectOwnSize("the parent grown");
    // Any request made so far must have been for 640x400; a request for the parent's 1x1 would
    // have been recorded here.
    for (const ViewRect& resize : frame.mResizes)
        EXPECT_EQ(juce::Rectangle<int>(resize.getWidth(), resize.getHeight()), juce::Rectangle<int>(640, 400))
            << "resizeView";
    {
        const ScopedMessageThreadAccess access;
        auto* outlined = controller.GetRootViewComponent()->GetChildByName("Outlined", true);
        ASSERT_NE(outlined, nullptr);
        // Both lengths keep the values of the file. A layout that had once been scaled to the 1x1
        // window would show up as another corner size or border thickness.
        EXPECT_NEAR(outlined->GetRoundedCornerSizePixels(), 3.2f, 1e-3);
        EXPECT_NEAR(outlined->GetBorderThicknessPixels(), 0.8f, 1e-3);
    }
    Close(view);
}

TEST_F(EditorView, ABrokenGuiFileGivesAnEditorWithTheBuildError)
{
    TestController& controller = CreateInitialized();
    // Broken once the controller has read its product list from it.
    mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml", "<rootnode><components x=\"0\" y=\"0\"");
    DarovBaseView* view = Open(controller);
    ASSERT_NE(view, nullptr) << AllLog();
    // The text cannot be parsed at all, so there is no popup in the GUI that could show the error.
    // The view is made nevertheless and its own overlay is left on to show it, where a build
    // without errors suppresses it.
    EXPECT_NE(controller.GetSlot0Builder()->GetLastError().find("[XML] Error on parse file"), std::string::npos)
        << controller.GetSlot0Builder()->GetLastError();
    EXPECT_FALSE(view->IsErrorOverlaySuppressed());
    view->release();
}

TEST_F(EditorView, ABuildErrorIsShownInTheGuisMessagePopup)
{
    TestController& controller = CreateInitialized();
    // This file parses, but its lamp names an image that does not exist. The build fails and yet
    // leaves a message popup that can show the reason.
    mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml", R"(<rootnode>
  <components x="0" y="0" w="400" h="300">
    <message-popup title="MessagePopup" x="40" y="40" w="320" h="150" hide="1">
      <button title="MessagePopup Title" x="10" y="8" w="300" h="24" text="Info"/>
      <smartcomponent title="MessagePopup Message" x="10" y="38" w="300" h="60"/>
      <button title="MessagePopup Buttons 1" x="10" y="112" w="145" h="28" text="Ok"/>
    </message-popup>
    <led title="Lamp" x="0" y="0" w="10" h="10" param="Mix" image="none.png"/>
  </components>
</rootnode>)");
    DarovBaseView* view = Open(controller);
    ASSERT_NE(view, nullptr) << AllLog();
    const std::string error = controller.GetSlot0Builder()->GetLastError();
    EXPECT_NE(error.find("Can't find image none.png"), std::string::npos) << error;
    // The popup takes over from the overlay, so the error is not shown twice.
    EXPECT_TRUE(view->IsErrorOverlaySuppressed());
    {
        const ScopedMessageThreadAccess access;
        auto* popup = dynamic_cast<JuceVelquinLib::MessagePopup*>(
            controller.GetSlot0Builder()->GetContext().FindComponent("MessagePopup"));
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->isVisible());
        EXPECT_EQ(popup->GetTitle()->GetText(), "Error on GUI loading");
        EXPECT_EQ(popup->GetMessage()->GetText(), error);
        // The error is only shown, not asked about, so the popup's button is hidden.
        EXPECT_FALSE(popup->GetButton(0)->isVisible());
    }
    view->release();
}

TEST_F(EditorView, MinimalisticViewChoosesTheMiniViews)
{
    TestController& controller = CreateInitialized();
    const std::int32_t id = IdOf(controller, "Minimalistic View");
    ASSERT_NE(id, -1);
    const std::string product = controller.GetGuiXmlPath();
    // The value is read in ranges: 0.1 still means the product's own GUI, 0.25 the first mini
    // view, 0.5 the second, and 0.75 as well as 1.0 the third, which has no successor.
    const struct
    {
        float value;
        std::string file;
    } cases[] = {{0.0f, product},
                 {0.1f, product},
                 {0.25f, "gui_xml/gui-miniview-generated.xml"},
                 {0.5f, "gui_xml/gui-miniview-2-generated.xml"},
                 {0.75f, "gui_xml/gui-miniview-3-generated.xml"},
                 {1.0f, "gui_xml/gui-miniview-3-generated.xml"}};
    for (const auto& c : cases)
    {
        {
            const ScopedMessageThreadAccess access;
            controller.SetParamValue(2, static_cast<std::uint32_t>(id), ParamValue(c.value));
        }
        // Only the name of the file is chosen here, nothing is read, so the mini views need not
        // exist for this part.
        EXPECT_EQ(controller.ChooseGuiXmlFile(), c.file) << c.value;
    }
    // The mini view is what a build reads.
    char text[128];
    // 222 is a width no other GUI of these tests has, so finding it on the root below proves that
    // the second mini view was read and not the product's file.
    std::snprintf(text, sizeof text, kMiniGui, 222);
    mEnv.WriteFile("product/resources/gui_xml/gui-miniview-2-generated.xml", text);
    {
        const ScopedMessageThreadAccess access;
        controller.SetParamValue(2, static_cast<std::uint32_t>(id), ParamValue(0.5f));
        EXPECT_TRUE(controller.BuildGui(false)) << controller.GetSlot0Builder()->GetLastError();
        EXPECT_EQ(controller.GetRootViewComponent()->getWidth(), 222);
    }
}

TEST_F(EditorView, AThrowingBuildLeavesNoViewLoadingFlagBehind)
{
    Resources::Instance().SetResourcesFolder(mResources);
    // The controller is made by hand because it has to be of the throwing class. The steps keep
    // the needed order: resources folder, description files, initialize. It joins the fixture's
    // list so that it is released like the others.
    mControllers.push_back(std::unique_ptr<TestController, Releaser>(new ThrowingBuilderController));
    TestController& controller = *mControllers.back();
    controller.SetDescriptionFiles("TESSARIN-Q");
    ASSERT_EQ(controller.initialize(nullptr), kResultOk);
    // The exception must not reach the host: createView catches it, writes its text to the log and
    // answers with no view.
    EXPECT_EQ(controller.createView(Vst::ViewType::kEditor), nullptr);
    EXPECT_EQ(CountLog("exception caught when creating view :no builder today"), 1u) << AllLog();
    EXPECT_EQ(CountLog("gui not loaded"), 1u);
    EXPECT_FALSE(controller.IsViewLoading());
    EXPECT_FALSE(controller.GetMappingMgr()->IsViewLoading());
}

TEST_F(EditorView, TheDestructionOfAnOlderViewKeepsTheLiveOne)
{
    TestController& controller = CreateInitialized();
    DarovBaseView* older = Open(controller);
    ASSERT_NE(older, nullptr);
    // The host opens the next view before it lets the older one go.
    DarovBaseView* live = Open(controller);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(controller.mPlugView, live);
    // The older view finds that the controller's pointer is no longer its own and leaves it alone.
    // Clearing it regardless would cut the controller off from the view on the screen.
    older->release();
    EXPECT_EQ(controller.mPlugView, live);
    {
        const ScopedMessageThreadAccess access;
        // The link between view and root is checked in both directions, since the older view was
        // linked to the same root before.
        EXPECT_EQ(live->GetViewComponent(), controller.GetRootViewComponent());
        EXPECT_EQ(controller.GetRootViewComponent()->GetBaseView(), live);
    }
    live->release();
    // The live view does own the pointer and clears it. The log then has no complaint, which would
    // mean that one of the two destructions found the pointer already null.
    EXPECT_EQ(controller.mPlugView, nullptr);
    EXPECT_EQ(CountLog("mPlugView already destroyed and null"), 0u);
}

TEST_F(EditorView, RebuildInPlaceWithoutABrowserGoesOn)
{
    TestController& controller = CreateInitialized();
    HostWindow window;
    RecordingFrame frame;
    DarovBaseView* view = OpenAttached(controller, window, frame);
    ASSERT_NE(view, nullptr);
    // Kept for comparing addresses only. The rebuild destroys this root, so the pointer must not
    // be followed afterwards.
    DarovViewComp* before = controller.GetRootViewComponent();
    EXPECT_TRUE(controller.RebuildGui());
    {
        const ScopedMessageThreadAccess access;
        EXPECT_NE(controller.GetRootViewComponent(), before);
        // The view stays the same object in the same host window; only its content is exchanged.
        // The new root is therefore checked as the view's component and as its child.
        EXPECT_EQ(view->GetViewComponent(), controller.GetRootViewComponent());
        EXPECT_EQ(controller.GetRootViewComponent()->getParentComponent(), view);
        // The old root took its context with it; nothing of the new tree draws through OpenGL.
        EXPECT_EQ(controller.GetRootViewComponent()->GetOpenGLContext(), nullptr);
    }
    Close(view);
}

TEST_F(EditorView, ARebuildInPlaceTellsThePresetBrowserThatItsViewsAreGone)
{
    TestController& controller = CreateInitialized();
    auto* catalogue =
        dynamic_cast<JuceVelquinLib::PresetBrowserController*>(&controller.GetPresetManager()->GetPresetBrowserController());
    ASSERT_NE(catalogue, nullptr);
    DarovBaseView* view = Open(controller);
    ASSERT_NE(view, nullptr);
    {
        const ScopedMessageThreadAccess access;
        // The test GUI has no preset browser, so its presence is declared by hand. The rebuild has
        // to take the mark back, because the components it stands for are destroyed.
        catalogue->SetBrowserAttached(true);
    }
    EXPECT_TRUE(controller.RebuildGui());
    {
        const ScopedMessageThreadAccess access;
        EXPECT_FALSE(catalogue->IsBrowserAttached());
    }
    view->release();
}

// The maker's standalone shell registers with the editor; the GUI's audio-settings control then asks it.
TEST_F(EditorView, AStandaloneShellRegisteredWithTheEditorIsAskedForItsAudioSettings)
{
    // Records what the editor tells the shell, as the code followed by the text, with "<null>" for
    // a missing text so that it differs from an empty one.
    class Shell : public WrapperLib::IStandaloneHost
    {
    public:
        void OnPluginNotification(std::int32_t code, const char* text) override
        {
            mCalls.push_back(std::to_string(code) + (text ? text : "<null>"));
        }
        std::vector<std::string> mCalls;
    } shell;
    TestController& controller = CreateInitialized();
    DarovBaseView* view = Open(controller);
    ASSERT_NE(view, nullptr);
    {
        const ScopedMessageThreadAccess access;
        DarovViewComp* root = controller.GetRootViewComponent();
        std::vector<int> enabled;
        // Connected before a shell is registered, so the list shows that the registration itself
        // sends the 1.
        root->mSetAudioSettingsEnabled.connect([&enabled](int value) { enabled.push_back(value); });
        SignalSlotEntry slot;
        ASSERT_TRUE(root->GetSlot("OpenAudioSettings", slot));
        // The slot holds its function in a boost::any, and any_cast throws unless the type named
        // is exactly the stored one.
        const auto openSettings = boost::any_cast<std::function<void()>>(slot.value);
        openSettings(); // inside a host: no shell to ask
        EXPECT_TRUE(shell.mCalls.empty());
        view->OnStandaloneHostData(&shell);
        EXPECT_EQ(enabled, std::vector<int>{1});
        openSettings();
        // One call with code 0 and no text gives "0<null>". The first openSettings, made before
        // the registration, has left nothing in the list.
        EXPECT_EQ(shell.mCalls, std::vector<std::string>{"0<null>"});
        // The shell is a local of the test, so the editor has to forget it before the scope ends.
        view->OnStandaloneHostData(nullptr);
    }
    view->release();
}

TEST_F(EditorView, FiftyOpenCloseCycles)
{
    // One controller, one host window and one frame serve all the cycles, as when a user opens and
    // closes the same editor again and again. The GUI is built in the first cycle and reused in
    // the later ones.
    TestController& controller = CreateInitialized();
    HostWindow window;
    RecordingFrame frame;
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        DarovBaseView* view = Open(controller);
        ASSERT_NE(view, nullptr);
        Attach(*view, window, frame);
        EXPECT_EQ(GuiVisible(controller), 1.0f);
        // Cycles 0, 10, 20, 30 and 40 stay open for 30 ms so that timers and drawing run for a
        // while. The others close right after the first frame, so both cases are covered.
        if (cycle % 10 == 0)
            WaitFor([] { return false; }, std::chrono::milliseconds(30));
        Close(view);
        EXPECT_EQ(controller.mPlugView, nullptr);
        EXPECT_EQ(GuiVisible(controller), 0.0f);
    }
}

// Fifty cycles with popups open (the message popup, a window, a toplevel) while the view renders through
// OpenGL: each editor closes with them, and no window of theirs stays on the display.
TEST_F(EditorView, FiftyOpenCloseCyclesWithPopupsOpen)
{
    mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml", R"(<rootnode>
  <components x="0" y="0" w="400" h="300">
    <smartcomponent title="Panel" x="10" y="10" w="100" h="50"/>
    <toplevel title="Plain" x="10" y="10" w="120" h="80" hide="1" darkening-parent="1"/>
    <window title="Win" x="150" y="10" w="200" h="120" hide="1" window-title="Advanced" close-on-escape="1">
      <smartcomponent title="Inside" x="10" y="40" w="50" h="30"/>
    </window>
    <message-popup title="MessagePopup" x="40" y="40" w="320" h="150" hide="1">
      <button title="MessagePopup Title" x="10" y="8" w="300" h="24" text="Info"/>
      <smartcomponent title="MessagePopup Message" x="10" y="38" w="300" h="60"/>
      <button title="MessagePopup Buttons 1" x="10" y="112" w="145" h="28" text="Ok"/>
    </message-popup>
  </components>
</rootnode>)");
    TestController& controller = CreateInitialized();
    HostWindow window;
    RecordingFrame frame;
    int desktopWindows = 0;
    {
        const ScopedMessageThreadAccess access;
        // Counted before the first editor is opened, so the number at the end can be compared with
        // a desktop without any editor or popup.
        desktopWindows = juce::Desktop::getInstance().getNumComponents();
    }
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        DarovBaseView* view = Open(controller);
        ASSERT_NE(view, nullptr);
        Attach(*view, window, frame);
        {
            const ScopedMessageThreadAccess access;
            // The context is asked anew in each cycle and the popups are looked up by their
            // titles, since the view that showed them last time is gone.
            const auto& context = controller.GetSlot0Builder()->GetContext();
            for (const char* name : {"Plain", "Win"})
            {
                auto* popup = dynamic_cast<JuceVelquinLib::ATopLevelComponent*>(context.FindComponent(name));
                ASSERT_NE(popup, nullptr) << name;
                popup->Show(std::string());
            }
            auto* message = dynamic_cast<JuceVelquinLib::MessagePopup*>(context.FindComponent("MessagePopup"));
            ASSERT_NE(message, nullptr);
            message->Reset();
            message->SetMessage("An editor closed with its popups open.");
            message->Show(std::string());
            EXPECT_TRUE(message->isVisible());
        }
        if (cycle % 10 == 0)
            WaitFor([] { return false; }, std::chrono::milliseconds(30));
        Close(view);
        EXPECT_EQ(controller.mPlugView, nullptr);
    }
    const ScopedMessageThreadAccess access;
    // A window left behind by a cycle would still be counted here; one per cycle would make the
    // number fifty too high.
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), desktopWindows);
}

// A tree in which nothing draws through OpenGL gets no context: no driver, no rendering thread, painted in
// software; a rebuild keeps it so.
TEST_F(EditorView, AGuiWithoutOpenGLWidgetsIsPaintedInSoftware)
{
    sOpenGLTree = false;
    TestController& controller = CreateInitialized();
    HostWindow window;
    RecordingFrame frame;
    DarovBaseView* view = Open(controller);
    ASSERT_NE(view, nullptr);
    view->setFrame(&frame);
    EXPECT_EQ(view->attached(window.Handle(), kPlatformTypeX11EmbedWindowID), kResultOk);
    // The rebuild takes place while the view is attached, so the choice between OpenGL and
    // software is made a second time. That is why the log line is expected twice below.
    EXPECT_TRUE(controller.RebuildGui());
    // Gives a rendering thread, if there wrongly were one, the time to draw a frame that the
    // counter would show.
    WaitFor([] { return false; }, std::chrono::milliseconds(100));
    {
        const ScopedMessageThreadAccess access;
        EXPECT_TRUE(view->isOnDesktop());
        EXPECT_EQ(controller.GetRootViewComponent()->GetOpenGLContext(), nullptr);
        EXPECT_EQ(controller.GetRootViewComponent()->GetRenderedFrameCount(), 0);
        EXPECT_TRUE(view->GetOpenGLVersion().empty());
    }
    EXPECT_EQ(CountLog("No component renders through OpenGL : painted in software"), 2u);
    Close(view);
}

TEST_F(EditorView, TwoInstancesWithOpenEditors)
{
    TestController& first = CreateInitialized();
    TestController& second = CreateInitialized();
    HostWindow window1;
    HostWindow window2;
    RecordingFrame frame1;
    RecordingFrame frame2;
    DarovBaseView* a = Open(first);
    // Both views exist before either is attached, so the two editors overlap for their whole life
    // in a window.
    DarovBaseView* b = Open(second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    Attach(*a, window1, frame1);
    Attach(*b, window2, frame2);
    EXPECT_EQ(GuiVisible(first), 1.0f);
    EXPECT_EQ(GuiVisible(second), 1.0f);
    WaitFor([] { return false; }, std::chrono::milliseconds(200));
    // Closing one editor must leave the state of the other untouched: its visibility, and its
    // controller's pointer to the view.
    Close(a);
    EXPECT_EQ(GuiVisible(first), 0.0f);
    EXPECT_EQ(GuiVisible(second), 1.0f);
    EXPECT_EQ(second.mPlugView, b);
    Close(b);
}

TEST_F(EditorView, OptimizeSizeGrowsTheEditorBackToItsRequestedHeight)
{
    TestController& controller = CreateInitialized();
    HostWindow window;
    RecordingFrame frame;
    DarovBaseView* view = OpenAttached(controller, window, frame);
    ASSERT_NE(view, nullptr);
    std::vector<int> sent;
    {
        const ScopedMessageThreadAccess access;
        DarovViewComp* root = controller.GetRootViewComponent();
        // The list stands outside the block because it is read after the access has been given up.
        root->mCanOptimizeSize.connect([&sent](int value) { sent.push_back(value); });
        const int requested = root->GetRequestedHeight();
        // The fit to the screen has chosen the 125% resolution, so 375 is the height the editor
        // wants and the shrink to 200 below leaves it short of it.
        ASSERT_EQ(requested, 375);
        root->CheckSize();
        // The width stays and only the height shrinks, from 375 to 200. The next check notices the
        // gap and offers to optimise.
        root->setSize(root->getWidth(), 200);
        root->CheckSize();
        EXPECT_EQ(root->GetCanOptimizeSize(), true);
        SignalSlotEntry slot;
        ASSERT_TRUE(root->GetSlot("OptimizeSize", slot));
        // The slot is called as a button of the GUI would call it. The root grows back to 375, the
        // view with it, and the check that follows withdraws the offer.
        boost::any_cast<std::function<void()>>(slot.value)();
        EXPECT_EQ(root->getHeight(), requested);
        root->CheckSize();
        EXPECT_EQ(root->GetCanOptimizeSize(), false);
        EXPECT_EQ(view->getHeight(), requested);
    }
    // Only the last two values are compared, 1 for the offer and 0 for its withdrawal, since
    // earlier checks may have sent values of their own.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2], 1);
    EXPECT_EQ(sent.back(), 0);
    EXPECT_EQ(frame.mResizes.back().getHeight(), 375);
    Close(view);
}

TEST_F(EditorView, TheHostsContentScaleIsTheDisplayScaleOfTheSizeCheck)
{
    TestController& controller = CreateInitialized();
    DarovBaseView* view = Open(controller);
    ASSERT_NE(view, nullptr);
    IPlugViewContentScaleSupport* scale = nullptr;
    // A successful query adds a reference, which scale->release() gives back below. The reference
    // from Open stays and is released at the end.
    ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scale)), kResultOk);
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->setContentScaleFactor(2.0f), kResultOk);
    // Zero is refused and does not overwrite what was set: the scale is still 2 afterwards.
    EXPECT_EQ(scale->setContentScaleFactor(0.0f), kResultFalse);
    scale->release();
    EXPECT_EQ(view->GetContentScale(), 2.0f);
    {
        const ScopedMessageThreadAccess access;
        controller.GetRootViewComponent()->CheckSize();
        EXPECT_EQ(controller.GetRootViewComponent()->GetLastDisplayScale(), 2.0f);
    }
    view->release();
}

// A host gives its content scale once the view exists; the controller keeps it, so the next view's first fit
// to the screen already uses it. Only the middle resolution is wider than the screen, so the fit looks for
// the widest one below screen width x scale.
TEST_F(EditorView, TheHostsContentScaleFitsTheNextViewsFirstSize)
{
    const juce::Rectangle<int> screen = [] {
        const ScopedMessageThreadAccess access;
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    }();
    // For a screen 1280 wide the resolutions are 1024, 1380 and 1664. At scale 1 the limit is 1280
    // and only 1024 fits; at 1.5 it is 1920, all three fit and the widest, 1664, is taken.
    // Multiplying before dividing keeps the integer result exact to the pixel.
    const int narrow = screen.getWidth() * 8 / 10;
    const int wide = screen.getWidth() * 13 / 10;
    mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml",
                   "<rootnode><resolutions><r name=\"80%\" w=\"" + std::to_string(narrow) +
                       "\" h=\"200\"/><r name=\"100%\" w=\"" + std::to_string(screen.getWidth() + 100) +
                       "\" h=\"250\"/><r name=\"125%\" w=\"" + std::to_string(wide) +
                       "\" h=\"300\"/></resolutions><components x=\"0\" y=\"0\" w=\"400\" h=\"300\"/></rootnode>");
    TestController& controller = CreateInitialized();
    const auto guiSize = static_cast<std::uint32_t>(IdOf(controller, "GUI Size"));
    // At 100 % with no stored size (a size stored by the last view would win over the fit).
    const auto openAtFullSize = [&] {
        {
            const ScopedMessageThreadAccess access;
            // Both views have to start from the same state, since the first one's fit has moved
            // this parameter away from 0.5.
            controller.SetParamValue(WrapperLib::kOriginEdit, guiSize, ParamValue(0.5f));
            controller.mSlots[0].mPreferences = WrapperLib::Preferences();
        }
        return Open(controller);
    };

    DarovBaseView* first = openAtFullSize();
    ASSERT_NE(first, nullptr);
    // Zero means that no host has given a scale yet, and the display's own is used.
    EXPECT_EQ(first->GetContentScale(), 0.0f);
    EXPECT_EQ(RootBounds(controller).getWidth(), narrow) << "the display's own scale, 1 under Xvfb";
    EXPECT_EQ(first->setContentScaleFactor(1.5f), kResultOk);
    // The view that received the scale is destroyed here, so the second view can only have it from
    // the controller.
    first->release();
    EXPECT_EQ(controller.mPlugView, nullptr);

    DarovBaseView* second = openAtFullSize();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(RootBounds(controller).getWidth(), wide);
    EXPECT_EQ(second->GetContentScale(), 1.5f) << "the size check uses it too";
    second->release();
}

// A host's UI loop, run by the test's thread: the handlers of each descriptor, and the timers.
class TestRunLoop : public Linux::IRunLoop
{
public:
    // Keeps the handler as a plain pointer with its descriptor; nothing here owns it. The calling
    // thread is noted, because a host's loop may only be called from the host's own UI thread and
    // a test checks that at the end.
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        mCallers.insert(std::this_thread::get_id());
        mHandlers.emplace_back(fd, handler);
        return kResultTrue;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        mCallers.insert(std::this_thread::get_id());
        // One handler may be registered for several descriptors, and all its entries go at once.
        mHandlers.erase(std::remove_if(mHandlers.begin(), mHandlers.end(),
                                       [handler](const auto& each) { return each.second == handler; }),
                        mHandlers.end());
        return kResultTrue;
    }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
    {
        mTimers.push_back(handler);
        mTimerPeriod = ms;
        return kResultTrue;
    }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
    {
        mTimers.erase(std::remove(mTimers.begin(), mTimers.end(), handler), mTimers.end());
        return kResultTrue;
    }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    // Runs the loop until the condition holds, at most the timeout.
    bool RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
    {
        // The conditions are asked on this thread between rounds of dispatching. Unlike WaitFor,
        // the condition is not asked again once the deadline has passed. A constantly false
        // condition makes this a way to run the loop for a given time.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition())
        {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            // Built anew in each round, since a callback of the round before may have registered
            // or removed handlers.
            std::vector<pollfd> fds;
            for (const auto& [fd, handler] : mHandlers)
                fds.push_back({fd, POLLIN, 0});
            // Waits at most 5 ms, so the condition and the timers get their turn even when no
            // descriptor has anything to read.
            poll(fds.data(), fds.size(), 5);
            // A callback may unregister handlers and so change the member list. The copy keeps the
            // entries in the order of fds, so index i means the same handler in both throughout
            // the round.
            const auto handlers = mHandlers;
            // Any returned flag counts, not POLLIN alone, so an error or a hang-up on a descriptor
            // is passed to its handler too.
            for (std::size_t i = 0; i < fds.size(); ++i)
                if (fds[i].revents != 0)
                    handlers[i].second->onFDIsSet(fds[i].fd);
            // The timers are called once a round and not at the period they asked for, which is
            // only recorded. The list is copied because onTimer may unregister a timer.
            for (Linux::ITimerHandler* timer : std::vector<Linux::ITimerHandler*>(mTimers))
                timer->onTimer();
        }
        return true;
    }

    std::vector<std::pair<int, Linux::IEventHandler*>> mHandlers;
    std::vector<Linux::ITimerHandler*> mTimers;
    Linux::TimerInterval mTimerPeriod = 0;
    // The threads that registered or removed event handlers; the timer calls are not noted.
    std::set<std::thread::id> mCallers;
};

// A frame that offers the host's run loop, as Linux hosts do.
class RunLoopFrame : public RecordingFrame
{
public:
    explicit RunLoopFrame(TestRunLoop& loop) : mLoop(loop) {}
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* rect) override
    {
        // Notes the thread before the base class calls onSize, so the record is there even if that
        // call leads to another request.
        mResizeThreads.insert(std::this_thread::get_id());
        return RecordingFrame::resizeView(view, rect);
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        // The run loop is reached by asking the frame for it, as VST 3 does on Linux. It is handed
        // out without addRef, which is harmless here because the loop does not count references.
        if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
        {
            *obj = &mLoop;
            return kResultOk;
        }
        return RecordingFrame::queryInterface(iid, obj);
    }
    // A reference, so the loop has to be declared before the frames that use it and outlive them.
    TestRunLoop& mLoop;
    std::set<std::thread::id> mResizeThreads;
};

TEST_F(EditorView, TheHostsRunLoopIsTheMessageLoopFromAttachedToTheLastRemoved)
{
    using WrapperLib::PluginMessageThread;
    TestController& first = CreateInitialized();
    TestController& second = CreateInitialized();
    ASSERT_TRUE(PluginMessageThread::IsRunning());
    HostWindow window1;
    HostWindow window2;
    // The loop comes before its frames and all three outlive the views, which are closed within
    // the test.
    TestRunLoop loop;
    RunLoopFrame frame1(loop);
    RunLoopFrame frame2(loop);
    DarovBaseView* a = Open(first);
    DarovBaseView* b = Open(second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const std::thread::id host = std::this_thread::get_id();
    // Finds out which thread dispatches messages by posting one and noting where it runs. With
    // handlers registered, this thread is the dispatcher and must run the loop while it waits;
    // without them the module's thread does the work and sleeping is enough.
    auto ranOn = [&loop](std::thread::id& where) {
        std::atomic<bool> ran{false};
        juce::MessageManager::callAsync([&] {
            where = std::this_thread::get_id();
            ran = true;
        });
        return loop.mHandlers.empty() ? WaitFor([&] { return ran.load(); }, std::chrono::seconds(5))
                                      : loop.RunUntil([&] { return ran.load(); }, std::chrono::seconds(5));
    };
    // The fixture's Attach cannot be used: it sleeps while it waits, and with the host's loop
    // nobody would dispatch the messages that lead to the first frame. Here the wait itself runs
    // the loop.
    auto attach = [&](DarovBaseView& view, HostWindow& window, RunLoopFrame& frame) {
        view.setFrame(&frame);
#if defined(VELQUIN_ASAN)
        // JUCE's X11 windows and contexts keep their visual information.
        __lsan::ScopedDisabler noLeakChecks;
#endif
        EXPECT_EQ(view.attached(window.Handle(), kPlatformTypeX11EmbedWindowID), kResultOk);
        EXPECT_TRUE(loop.RunUntil([&] { return !view.GetOpenGLVersion().empty(); }, std::chrono::seconds(10)));
        KeepGraphicsDriversLoaded();
    };

    attach(*a, window1, frame1);
    // The module's thread has stopped; the host's thread dispatches, through descriptors and a timer.
    EXPECT_FALSE(PluginMessageThread::IsRunning());
    EXPECT_TRUE(PluginMessageThread::IsHostDriven());
    // JUCE itself now takes the host's thread for the message thread, so code that asks for it
    // runs directly there.
    EXPECT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread());
    EXPECT_FALSE(loop.mHandlers.empty());
    EXPECT_EQ(loop.mTimers.size(), 1u);
    EXPECT_GT(loop.mTimerPeriod, 0u);
    std::thread::id where;
    ASSERT_TRUE(ranOn(where));
    EXPECT_EQ(where, host);
    // Another thread reaching the message thread waits for the host's loop.
    std::atomic<bool> locked{false};
    // The thread blocks until the message thread lets it in, and that is this very thread. The
    // loop therefore has to run until the other one got its access; joining first would leave the
    // two waiting for each other.
    std::thread other([&] {
        const ScopedMessageThreadAccess access;
        locked = true;
    });
    EXPECT_TRUE(loop.RunUntil([&] { return locked.load(); }, std::chrono::seconds(5)));
    other.join();

    attach(*b, window2, frame2);
    // Counts the attached views that use the host's loop, while the handlers and the timer
    // registered with it stay a single set.
    EXPECT_EQ(WrapperLib::HostRunLoop::GetAttachedCount(), 2);
    EXPECT_EQ(loop.mTimers.size(), 1u) << "one set of handlers for every view";
    EXPECT_EQ(GuiVisible(first), 1.0f);
    EXPECT_EQ(GuiVisible(second), 1.0f);

    // A zoom key resizes the host window from the host's own thread.
    constexpr int16 kCtrl = 1 << 2;
    EXPECT_EQ(a->onKeyDown('-', 0, kCtrl), kResultOk);
    // Runs the loop for a fixed 150 ms, so that a resize request sent from a later message would
    // be recorded as well, together with its thread.
    loop.RunUntil([] { return false; }, std::chrono::milliseconds(150));
    ASSERT_FALSE(frame1.mResizes.empty());
    EXPECT_EQ(frame1.mResizes.back().getWidth(), 400);
    EXPECT_EQ(frame1.mResizeThreads, std::set<std::thread::id>{host});

    // The first view goes: the second keeps the host's loop.
    Close(a);
    // The hand-back happens with the last view, not with the first that goes: one attached view is
    // enough to keep the host's thread as the message thread.
    EXPECT_TRUE(PluginMessageThread::IsHostDriven());
    EXPECT_FALSE(loop.mHandlers.empty());
    ASSERT_TRUE(ranOn(where));
    EXPECT_EQ(where, host);

    // The last view goes: the module's own thread takes the messages again.
    Close(b);
    // Nothing may stay registered, as the host would otherwise call into handlers that no longer
    // exist.
    EXPECT_TRUE(loop.mHandlers.empty());
    EXPECT_TRUE(loop.mTimers.empty());
    EXPECT_FALSE(PluginMessageThread::IsHostDriven());
    EXPECT_TRUE(PluginMessageThread::IsRunning());
    EXPECT_FALSE(juce::MessageManager::getInstance()->isThisTheMessageThread());
    // There are no handlers now, so ranOn takes its other way and sleeps, while the module's
    // thread delivers the message.
    ASSERT_TRUE(ranOn(where));
    EXPECT_NE(where, host);
    EXPECT_EQ(loop.mCallers, std::set<std::thread::id>{host}) << "the host's loop is called from its thread only";
}

// A drag on the Mix knob, sent to the editor's window from the host's connection, whose events the module's
// connection has then already read into Xlib's queue (a round trip of another thread takes them along), so
// that its descriptor no longer announces them. Runs on the module's message thread, so that nothing
// dispatches them meanwhile; gives how many events wait in the queue.
int SendDragThatXlibHasAlreadyRead(TestController& controller, HostWindow& window)
{
    // Zero stands for a drag that could not be sent: no knob, a knob without a window, or a failed
    // XSendEvent. The callers ask for at least 3, so each of these fails their check.
    juce::Component* knob = controller.GetSlot0Builder()->GetContext().FindComponent("MixKnob");
    if (!knob || !knob->getPeer())
        return 0;
    const auto target = static_cast<Window>(reinterpret_cast<std::uintptr_t>(knob->getPeer()->getNativeHandle()));
    // The position is given in the coordinates of the top-level component, which are those of the
    // window that gets the events.
    const juce::Point<int> at = knob->getTopLevelComponent()->getLocalPoint(knob, knob->getLocalBounds().getCentre());
    // Press, a move up and the release, as the server delivers them to the window the press went to.
    auto send = [&](int type, int dy, unsigned state, long mask) {
        // XEvent is a union, and the button and motion events have the same fields up to the
        // state, so one filling serves all three. The motion's is_hint lies where the button
        // number does and is therefore set after it, for the move only.
        XEvent event{};
        event.xbutton.type = type;
        event.xbutton.display = window.mDisplay;
        event.xbutton.window = target;
        event.xbutton.root = DefaultRootWindow(window.mDisplay);
        event.xbutton.time = CurrentTime;
        event.xbutton.x = at.x;
        event.xbutton.y = at.y + dy;
        // X reports the buttons as they were before the event: none for the press, button 1 held
        // for the move and for the release.
        event.xbutton.state = state;
        event.xbutton.button = Button1;
        event.xbutton.same_screen = True;
        if (type == MotionNotify)
            event.xmotion.is_hint = NotifyNormal;
        return XSendEvent(window.mDisplay, target, False, mask, &event) != 0;
    };
    // The move goes 20 pixels up and the release comes at the same place, so the whole change of
    // value belongs to the move.
    if (!send(ButtonPress, 0, 0, ButtonPressMask) ||
        !send(MotionNotify, -20, Button1Mask, ButtonMotionMask | PointerMotionMask) ||
        !send(ButtonRelease, -20, Button1Mask, ButtonReleaseMask))
        return 0;
    // Waits until the server has handled the three requests. Without it the events might not yet
    // have been delivered when the module's connection is read.
    XSync(window.mDisplay, False);
    return ReadModuleXEventsIntoXlibsQueue();
}

// An editor whose GUI has the Mix knob, for a host that records the gestures it hears.
class EditorDrag : public EditorView
{
protected:
    void SetUp() override
    {
        EditorView::SetUp();
        // The base class may have skipped the test, and then no resources were prepared.
        // mController stays null, which TearDown relies on.
        if (IsSkipped())
            return;
        // Replaces the base class's GUI file before the controller is made, so the controller
        // knows only this one.
        mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml", kBoundControlsGui);
        mController = &CreateInitialized();
        mController->setComponentHandler(&mHandler);
        mMix = static_cast<Vst::ParamID>(IdOf(*mController, "Mix"));
    }
    void TearDown() override
    {
        // The handler is a member of this class, while the controllers belong to the fixture below
        // it, so the controller has to let go of the handler first.
        if (mController)
            mController->setComponentHandler(nullptr);
        EditorView::TearDown();
    }

    // Mix's gestures as the host heard them, one letter per call ('b' begin, 'p' perform, 'e' end).
    std::string MixEdits()
    {
        // Keeps the order of the calls: a drag with two changes of value reads "bppe". Edits of
        // other parameters are left out.
        std::string kinds;
        for (const auto& edit : mHandler.Edits())
            if (edit.mId == mMix)
                kinds += edit.mKind;
        return kinds;
    }
    bool MixGestureEnded() { return MixEdits().find('e') != std::string::npos; }

    // One gesture that began, moved Mix and ended.
    void ExpectOneWholeGesture()
    {
        const std::string kinds = MixEdits();
        // Guards front() and back(), which need a string that is not empty. The ASSERT leaves this
        // helper only, not the test that called it.
        ASSERT_FALSE(kinds.empty());
        EXPECT_EQ(kinds.front(), 'b') << kinds;
        EXPECT_EQ(kinds.back(), 'e') << kinds;
        EXPECT_NE(kinds.find('p'), std::string::npos) << "the move changed Mix within the gesture: " << kinds;
        // Exactly one 'b' and one 'e', with the 'b' first and the 'e' last, also rules out nested
        // or repeated gestures, which the checks of both ends alone would let pass.
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 'b'), 1) << kinds;
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 'e'), 1) << kinds;
    }

    TestController* mController = nullptr;
    RecordingComponentHandler mHandler;
    Vst::ParamID mMix = 0;
};

// The drag's events reach the editor without a further event: its gesture ends, on the host's loop and on
// the module's own thread alike.
TEST_F(EditorDrag, AReleaseXlibHasAlreadyReadEndsTheGestureOnTheHostsLoop)
{
    HostWindow window;
    TestRunLoop loop;
    RunLoopFrame frame(loop);
    DarovBaseView* view = Open(*mController);
    ASSERT_NE(view, nullptr);
    view->setFrame(&frame);
    {
#if defined(VELQUIN_ASAN)
        // The block ends the suspended leak checking with the first frame, so the drag itself is
        // checked as usual.
        __lsan::ScopedDisabler noLeakChecks;
#endif
        EXPECT_EQ(view->attached(window.Handle(), kPlatformTypeX11EmbedWindowID), kResultOk);
        ASSERT_TRUE(loop.RunUntil([&] { return !view->GetOpenGLVersion().empty(); }, std::chrono::seconds(10)));
    }
    KeepGraphicsDriversLoaded();
    // Whatever the first frames still have to say is said before the drag.
    loop.RunUntil([] { return false; }, std::chrono::milliseconds(100));

    // The host's thread is the message thread here.
    ASSERT_GE(SendDragThatXlibHasAlreadyRead(*mController, window), 3) << "the drag waits in Xlib's queue";
    // The events are no longer on the socket, so its descriptor need not wake the loop for them.
    // They have to be fetched from Xlib's queue by some other call of the loop, and no further
    // event is sent to help.
    EXPECT_TRUE(loop.RunUntil([&] { return MixGestureEnded(); }, std::chrono::seconds(5)));
    ExpectOneWholeGesture();
    Close(view);
}

TEST_F(EditorDrag, AReleaseXlibHasAlreadyReadEndsTheGestureOnTheModulesThread)
{
    HostWindow window;
    RecordingFrame frame;
    DarovBaseView* view = OpenAttached(*mController, window, frame);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WrapperLib::PluginMessageThread::IsRunning());
    WaitFor([] { return false; }, std::chrono::milliseconds(100));

    // callFunctionOnMessageThread takes a plain function and one pointer, so the arguments and the
    // result travel in this struct. It may live on the stack because the call returns only after
    // the function has run.
    struct Call
    {
        TestController& controller;
        HostWindow& window;
        int queued = 0;
    } call{*mController, window};
    juce::MessageManager::getInstance()->callFunctionOnMessageThread(
        [](void* data) -> void* {
            auto& each = *static_cast<Call*>(data);
            each.queued = SendDragThatXlibHasAlreadyRead(each.controller, each.window);
            return nullptr;
        },
        &call);
    // At least 3 and not exactly: events of the window's own may wait in the queue next to the
    // drag's.
    ASSERT_GE(call.queued, 3) << "the drag waits in Xlib's queue";
    EXPECT_TRUE(WaitFor([&] { return MixGestureEnded(); }, std::chrono::seconds(5)));
    ExpectOneWholeGesture();
    Close(view);
}

TEST_F(EditorView, AFrameWithoutARunLoopKeepsTheModulesThread)
{
    TestController& controller = CreateInitialized();
    HostWindow window;
    RecordingFrame frame;
    DarovBaseView* view = OpenAttached(controller, window, frame);
    ASSERT_NE(view, nullptr);
    // RecordingFrame offers no run loop, so the attach changes nothing about the threads. The
    // count stays 0 although a view is attached, since only views on the host's loop are counted.
    EXPECT_TRUE(WrapperLib::PluginMessageThread::IsRunning());
    EXPECT_FALSE(WrapperLib::PluginMessageThread::IsHostDriven());
    EXPECT_EQ(WrapperLib::HostRunLoop::GetAttachedCount(), 0);
    EXPECT_FALSE(juce::MessageManager::getInstance()->isThisTheMessageThread());
    Close(view);
}

TEST_F(EditorView, CtrlFIsTheSearchKeyAndUndoKeysAreTheStandaloneShellsOnly)
{
    // Static, because the controllers belong to the fixture and are still alive after the test's
    // own locals are gone.
    static TestHostApplication standaloneShell(u"Standalone Velquin");
    static TestHostApplication otherHost(u"Some Host");
    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys ctrlShift(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    for (const bool standalone : {false, true})
    {
        TestController& controller = CreateInitialized(standalone ? &standaloneShell : &otherHost);
        // The two hosts differ in nothing but their name here, so the name is what makes a
        // controller take its host for the standalone shell.
        ASSERT_EQ(controller.IsStandalone(), standalone);
        DarovBaseView* view = Open(controller);
        ASSERT_NE(view, nullptr);
        JuceVelquinLib::UndoSystem& undo = *controller.GetUndoSystem();
        {
            const ScopedMessageThreadAccess access;
            // Both letter cases count as the search key, but Shift held with it does not.
            EXPECT_TRUE(view->keyPressed(juce::KeyPress('f', ctrl, 0)));
            EXPECT_TRUE(view->keyPressed(juce::KeyPress('F', ctrl, 0)));
            EXPECT_FALSE(view->keyPressed(juce::KeyPress('f', ctrlShift, 0)));
            // Nothing to undo: the key is not used.
            EXPECT_FALSE(view->keyPressed(juce::KeyPress('z', ctrl, 0)));
            // The change is made as if by a control of the GUI, which is what records a step that
            // can be undone.
            ASSERT_TRUE(controller.SetParamValue(WrapperLib::kOriginFirstGuiController,
                                                 static_cast<std::uint32_t>(IdOf(controller, "Mix")), ParamValue(0.9f)));
            ASSERT_TRUE(undo.CanUndo());
            // In the shell 'z' undoes the step, which leaves one to redo, and 'y' redoes it. In
            // another host both keys are reported as unused, so they stay free for the host's own
            // undo, and there is nothing to redo at either check.
            EXPECT_EQ(view->keyPressed(juce::KeyPress('z', ctrl, 0)), standalone);
            EXPECT_EQ(undo.CanRedo(), standalone);
            EXPECT_EQ(view->keyPressed(juce::KeyPress('y', ctrl, 0)), standalone);
            EXPECT_FALSE(undo.CanRedo());
            if (standalone)
            {
                // Undone once more, so that Ctrl+Shift+Z, the second key for redo, has a step to
                // bring back.
                EXPECT_TRUE(view->keyPressed(juce::KeyPress('z', ctrl, 0)));
                EXPECT_TRUE(view->keyPressed(juce::KeyPress('Z', ctrlShift, 0)));
                EXPECT_FALSE(undo.CanRedo());
                // Nothing left to redo.
                EXPECT_FALSE(view->keyPressed(juce::KeyPress('y', ctrl, 0)));
            }
        }
        // Lets the messages that the edits have posted run while the view still exists. It is
        // called outside the block, with the access given up.
        EXPECT_TRUE(FlushMessageThread());
        view->release();
    }
}

// The standalone shell's undo keys post what they undid to the message area, held for two seconds; an
// editor that goes off the screen takes the knob's value bubble, a window of its own, with it.
TEST_F(EditorView, UndoConfirmationsAreHeldInTheMessageAreaAndBubblesGoWithTheEditor)
{
    static TestHostApplication standaloneShell(u"Standalone Velquin");
    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
    TestController& controller = CreateInitialized(&standaloneShell);
    // The message area is a shared component of the GUI and has to be in the file before Open,
    // which builds from it.
    mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml", R"(<rootnode>
  <sharedcomponents><messagemanager x="0" y="270" w="400" h="30" fontsize="12"/></sharedcomponents>
  <components x="0" y="0" w="400" h="300">
    <knob title="MixKnob" x="10" y="10" w="50" h="50" param="Mix" param-tooltip-popup="1"/>
  </components>
</rootnode>)");
    DarovBaseView* view = Open(controller);
    ASSERT_NE(view, nullptr) << AllLog();
    {
        const ScopedMessageThreadAccess access;
        UI::XmlBuildContext& context = controller.GetSlot0Builder()->GetContext();
        ASSERT_NE(context.mMessageManager, nullptr) << controller.GetSlot0Builder()->GetLastError();
        auto& area = dynamic_cast<JuceVelquinLib::MessageManager&>(context.mMessageManager->GetMessageComponent());
        ASSERT_TRUE(controller.SetParamValue(WrapperLib::kOriginFirstGuiController,
                                             static_cast<std::uint32_t>(IdOf(controller, "Mix")), ParamValue(0.9f)));
        // The text names the undone change in quotes before the ending. With the ending '" Undone
        // !' the text must start with a quote and be longer than the ending alone, so a
        // confirmation without a name fails.
        const auto confirmation = [&](const char* ending) {
            const std::string text = area.GetNotification().GetText();
            return area.GetNotification().isVisible() && text.front() == '"' && text.size() > std::strlen(ending) &&
                   text.compare(text.size() - std::strlen(ending), std::string::npos, ending) == 0;
        };
        EXPECT_TRUE(view->keyPressed(juce::KeyPress('z', ctrl, 0)));
        EXPECT_TRUE(confirmation("\" Undone !")) << area.GetNotification().GetText();
        EXPECT_EQ(area.getTimerInterval(JuceVelquinLib::MessageManager::kHoldTimer), 2000);
        EXPECT_TRUE(view->keyPressed(juce::KeyPress('y', ctrl, 0)));
        EXPECT_TRUE(confirmation("\" Redone !")) << area.GetNotification().GetText();
        // The timer's callback is called by hand, so the test need not wait out the 2000 ms that
        // the interval above has shown.
        area.timerCallback(JuceVelquinLib::MessageManager::kHoldTimer);
        EXPECT_FALSE(area.GetNotification().isVisible());

        UI::SmartComponent* knob = context.FindComponent("MixKnob");
        ASSERT_NE(knob, nullptr);
        const juce::Time now = juce::Time::getCurrentTime();
        // A mouse event made up for the knob, at (5, 5) inside it with no button held, since no
        // real pointer is moved under the test.
        knob->mouseEnter(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f}, {}, 0.0f,
                                          0.0f, 0.0f, 0.0f, 0.0f, knob, knob, now, {5.0f, 5.0f}, now, 0, false));
        // The delays before the bubble are skipped in the same way, by calling the timers'
        // callbacks directly. After them the bubble is on the desktop as a window of its own, not
        // as a child of the editor.
        area.GetPopup().timerCallback();
        dynamic_cast<JuceVelquinLib::ParamTooltipManager&>(*context.mParamTooltipManager).timerCallback();
        EXPECT_TRUE(area.GetPopup().isOnDesktop());
        // The editor only goes out of sight here and the view stays alive, so it is the change of
        // visibility that takes the bubble away and not the destruction of its owner.
        controller.SetGuiVisible(false);
        EXPECT_FALSE(area.GetPopup().isOnDesktop());
    }
    EXPECT_TRUE(FlushMessageThread());
    view->release();
}

// The race check of the editor: the view is opened, attached, removed and released again and again while an
// audio thread renders and a host thread moves parameters that the GUI's controls show (Macro1 moves Depth
// and Mix through the mapping). Every other cycle the frame offers the host's run loop, so the host's thread
// is the message thread for that cycle.
TEST_F(EditorView, EditorTsanCyclesWhileAudioRendersAndParametersChange)
{
    mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml", kBoundControlsGui);
    // Copied before the controller is made, so that the mapping from Macro1 is there from its
    // start.
    std::filesystem::copy_file(std::string(VELQUIN_SOURCE_DIR) + "/resources/mapping.pref.xml",
                               mResources + "/mapping.pref.xml");
    TestController& controller = CreateInitialized();
    // 16384 is the largest block the controller has to be ready for; the audio thread below sends
    // blocks of 256.
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 16384, 48000.0};
    ASSERT_EQ(controller.setupProcessing(setup), kResultOk);
    const auto mix = static_cast<Vst::ParamID>(IdOf(controller, "Mix"));
    const auto depth = static_cast<Vst::ParamID>(IdOf(controller, "Depth"));
    const auto macro = static_cast<Vst::ParamID>(IdOf(controller, "Macro1"));

    // The only things the three threads share apart from the controller, hence atomic.
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<int> changes{0};
    std::thread audio([&] {
        MixerTest::HostBlock block(256);
        for (int n = 0; !stop.load(); ++n)
        {
            // A new list for each block. It has to live until process returns, and the block's
            // pointer is set again before the next call. Mix runs through 0, 0.125 and so on to
            // 0.875 and starts over.
            MixerTest::HostParamChanges list;
            list.Add(mix, 0, (n % 8) / 8.0);
            block.data.inputParameterChanges = &list;
            controller.process(block.data);
            ++blocks;
            // About a block's time at 48 kHz: a host's pace, not a flood of messages.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::thread host([&] {
        for (int n = 0; !stop.load(); ++n)
        {
            // The parity of n picks both the parameter and the value: Macro1 gets 0, 0.2, 0.4, 0.6
            // and 0.8, Depth 0.1, 0.3, 0.5, 0.7 and 0.9. Successive changes therefore never repeat
            // a value, and the controls have something new to show.
            controller.setParamNormalized(n % 2 ? depth : macro, (n % 10) / 10.0);
            ++changes;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });

    // In the race build the message thread stays the module's own: handing it to the host's loop writes
    // JUCE's message-thread id, which JUCE reads from other threads without a lock.
#if defined(VELQUIN_TSAN_BUILD)
    constexpr bool kHandOver = false;
#else
    constexpr bool kHandOver = true;
#endif
    HostWindow window;
    TestRunLoop loop;
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        // Odd cycles use the host's loop where it is allowed, so the message thread moves to this
        // thread and back again between neighbouring cycles.
        const bool hostLoop = kHandOver && cycle % 2 == 1;
        RecordingFrame plain;
        RunLoopFrame looped(loop);
        DarovBaseView* view = Open(controller);
        ASSERT_NE(view, nullptr);
        // Serves both ways of waiting. It takes the access on whichever thread is the message
        // thread in this cycle, including this one.
        const auto painted = [view] {
            const ScopedMessageThreadAccess access;
            return !view->GetOpenGLVersion().empty();
        };
        if (hostLoop)
        {
            view->setFrame(&looped);
#if defined(VELQUIN_ASAN)
            __lsan::ScopedDisabler noLeakChecks;
#endif
            EXPECT_EQ(view->attached(window.Handle(), kPlatformTypeX11EmbedWindowID), kResultOk);
            EXPECT_TRUE(loop.RunUntil(painted, std::chrono::seconds(20))) << cycle;
            // Some frames and control updates while the values move.
            loop.RunUntil([] { return false; }, std::chrono::milliseconds(20));
        }
        else
        {
            view->setFrame(&plain);
            SetMessageThreadLeakChecking(false);
            EXPECT_EQ(view->attached(window.Handle(), kPlatformTypeX11EmbedWindowID), kResultOk);
            SetMessageThreadLeakChecking(true);
            EXPECT_TRUE(WaitFor(painted, std::chrono::seconds(20))) << cycle;
            WaitFor([] { return false; }, std::chrono::milliseconds(20));
        }
        KeepGraphicsDriversLoaded();
        EXPECT_EQ(GuiVisible(controller), 1.0f) << cycle;
        Close(view);
        EXPECT_EQ(controller.mPlugView, nullptr);
        EXPECT_EQ(GuiVisible(controller), 0.0f) << cycle;
        // After an odd cycle this shows that closing the only view has handed the messages back,
        // so the next cycle can start on the module's own thread.
        EXPECT_FALSE(WrapperLib::PluginMessageThread::IsHostDriven()) << cycle;
    }
    // Both threads use the controller and the locals above, so they are stopped and joined before
    // anything else is looked at.
    stop.store(true);
    audio.join();
    host.join();
    EXPECT_TRUE(FlushMessageThread());
    // Without these two checks the test would also pass if the threads had never got to work and
    // nothing had run against the editor.
    EXPECT_GT(blocks.load(), 0);
    EXPECT_GT(changes.load(), 0);
    EXPECT_TRUE(WrapperLib::PluginMessageThread::IsRunning());
}

} // namespace
} // namespace Velquin::Testing
