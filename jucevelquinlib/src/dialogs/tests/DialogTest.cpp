// The dialogs in desktop windows: their layout, how each way of closing ends them (answered by callback),
// the stored values, the name check of the OK/Cancel dialog, their build errors, their looks, and editors
// closed with a dialog open.
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"

#include "basictools/CException.h"
#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/dialogs/OkCancelDialog.h"
#include "jucevelquinlib/src/dialogs/VelquinDialog.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "platform/tests/MessageLoop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef KeyPress
#undef KeyRelease

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::IsValidConfigName;
using JuceVelquinLib::OkCancelDialog;
using JuceVelquinLib::VelquinDialog;
using ::testing::HasSubstr;

// Means "no answer yet". Real results are -1 or a button index, and no dialog here has more than
// four buttons.
constexpr int kNoResult = 99;
// An upper limit, not a delay: waiting ends as soon as the awaited condition holds.
constexpr auto kWait = std::chrono::seconds(5);

// A callback that agrees, so its button ends a modal showing.
const auto kAccept = [](VelquinDialog*) { return true; };

// A document window greys its title-bar buttons while it is not the active window, and X reports the focus
// late on a loaded machine: a click before that lands on a disabled button and is dropped, as a user's
// would be. Other tests' windows share the display and may take the focus between the click and its
// delivery, so the click is repeated until `closed` holds; the window is not touched once it does. As a
// user clicks a window before its buttons, each round asks for the focus again: without a window manager
// nobody else gives it back.
template <typename Closed>
void ClickCloseButton(juce::DocumentWindow& window, Closed closed)
{
    // 20 seconds in all, enough for many rounds of at most about a second and a half each.
    const auto deadline = std::chrono::steady_clock::now() + 4 * kWait;
    while (!closed() && std::chrono::steady_clock::now() < deadline)
    {
        juce::Button* close = window.getCloseButton();
        // A gtest assertion leaves only this helper; the test that called it goes on.
        ASSERT_NE(close, nullptr);
        if (!window.isActiveWindow())
            window.toFront(true);
        // Both conditions have to hold before the click. If they do not within a second, the next
        // round asks for the focus again.
        if (!VelquinTest::DispatchUntil([&] { return window.isActiveWindow() && close->isEnabled(); },
                                        std::chrono::seconds(1)))
            continue;
        // The click is only posted, so the message loop has to run before `closed` can become
        // true.
        close->triggerClick();
        VelquinTest::DispatchUntil(closed, std::chrono::milliseconds(500));
    }
    ASSERT_TRUE(closed()) << "the close button never closed the window";
}

// The windows X knows under the root: what a closed dialog must leave as it found.
class XWindows
{
public:
    // A connection separate from JUCE's, to the display that the environment names.
    XWindows() : mDisplay(XOpenDisplay(nullptr)) {}
    ~XWindows()
    {
        if (mDisplay != nullptr)
            XCloseDisplay(mDisplay);
    }
    // Whether the window is still a top-level window of the display (other test processes may share it).
    bool Exists(::Window window) const
    {
        XSync(mDisplay, False);
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        // Stays 0 if the query fails, so the loop below finds nothing and the window counts as
        // gone.
        unsigned int count = 0;
        // Lists direct children of the root only. That is where a top-level window sits when no
        // window manager wraps it in a frame.
        XQueryTree(mDisplay, DefaultRootWindow(mDisplay), &root, &parent, &children, &count);
        bool found = false;
        for (unsigned int i = 0; i < count; ++i)
            found = found || children[i] == window;
        // Xlib allocated the list, and the caller has to free it.
        if (children != nullptr)
            XFree(children);
        return found;
    }
    ::Window TransientFor(juce::Component& window) const
    {
        ::Window owner = 0;
        // A window without the hint leaves 0, which matches no real window.
        XGetTransientForHint(mDisplay, Handle(window), &owner);
        return owner;
    }
    static ::Window Handle(juce::Component& component)
    {
        // Needs a component that is on the desktop or inside a window that is, since otherwise
        // there is no peer. JUCE hands the X window id over as a pointer, hence the two casts.
        return static_cast<::Window>(reinterpret_cast<std::uintptr_t>(component.getPeer()->getNativeHandle()));
    }

private:
    Display* mDisplay;
};

class DialogTest : public WidgetFixture
{
protected:
    void TearDown() override
    {
        // The dialog goes before the base class takes down what it was shown over.
        mDialog.reset();
        WidgetFixture::TearDown();
    }

    // A dialog of that size made in code, as the editors' own code makes them.
    VelquinDialog& MakeDialog(int width, int height)
    {
        // A second call deletes the previous dialog, so a reference from an earlier call must not
        // be used after it. The loops over cases rely on this to start fresh each time.
        mDialog = std::make_unique<VelquinDialog>("Dlg", width, height, nullptr, false);
        return *mDialog;
    }

    // Shows modally and returns the slot the result lands in.
    std::shared_ptr<int> ShowModal(VelquinDialog& dialog)
    {
        // Shared with the callback, so the slot exists as long as either the test or the dialog
        // still holds it.
        auto result = std::make_shared<int>(kNoResult);
        dialog.ShowModal([result](int value) { *result = value; });
        return result;
    }

    static bool Answered(const std::shared_ptr<int>& result)
    {
        // Runs the message loop until the slot changes; false when no answer came in time.
        return VelquinTest::DispatchUntil([&] { return *result != kNoResult; }, kWait);
    }

    // The root as an editor window on the display.
    void PutRootOnDesktop()
    {
        mRoot->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        mRoot->setVisible(true);
    }

    // Holds dialogs made in code only; those built from XML are looked up with Find.
    std::unique_ptr<VelquinDialog> mDialog;
};

// ---- Layout ----

struct RowCase
{
    int buttons;
    int width;
    // Expected left edges in the order the buttons were added, one for each button.
    std::vector<int> xs;
};

// Checks x = width - (20 + button width) * (count - i). With three buttons in 200 the step is 20 +
// 46 = 66, which gives 200 - 198 = 2, then 68 and 134.
TEST_F(DialogTest, ButtonRowIsRightAlignedAndShrinksWhenItDoesNotFit)
{
    const std::vector<RowCase> cases = {
        {1, 300, {200}},
        {3, 300, {0, 100, 200}},         // (20 + 80) x 3 is not above 300
        {4, 300, {0, 75, 150, 225}},     // 300 / 4 - 20 = 55 wide
        {3, 200, {2, 68, 134}},          // 200 / 3 - 20 = 46 wide
    };
    for (const RowCase& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.buttons) + " buttons in " + ::testing::PrintToString(c.width));
        VelquinDialog& dialog = MakeDialog(c.width, 130);
        for (int i = 0; i < c.buttons; ++i)
            dialog.AddButton("B" + juce::String(i), kAccept);
        // Integer division as in the layout: 200 / 3 is 66, so the buttons are 46 wide.
        const int width = c.buttons * (20 + 80) > c.width ? c.width / c.buttons - 20 : 80;
        // Asserted rather than expected, because the loop below indexes both vectors by the same
        // i.
        ASSERT_EQ(dialog.GetButtons().size(), c.xs.size());
        // The row's y is 130 - 32 + 5 = 103 and its height 32 - 2 * 5 = 22, whatever the number of
        // buttons.
        for (std::size_t i = 0; i < c.xs.size(); ++i)
            EXPECT_EQ(dialog.GetButtons()[i].button->getBounds(), juce::Rectangle<int>(c.xs[i], 103, width, 22));
    }
}

TEST_F(DialogTest, EditorsFollowTheDescriptionAndAnEmptyOneTakesNoSpace)
{
    struct Case
    {
        const char* description;
        int height;
        // Top margin, description height and one more margin: 60 for the filled description, 10
        // for the empty one.
        int firstEditorY;
    };
    for (const Case& c : {Case{"Please choose a name", 50, 5 + 50 + 5}, Case{"", 50, 5 + 0 + 5}})
    {
        SCOPED_TRACE(c.description);
        VelquinDialog& dialog = MakeDialog(300, 130);
        // The empty case passes a height of 50 as well, to show that the text and not the argument
        // decides whether space is taken.
        dialog.SetDescription(c.description, c.height);
        dialog.AddTextEditor("first", "Name", "one", kAccept);
        dialog.AddTextEditor("second", "Other", "two", kAccept);
        const auto& editors = dialog.GetEditors();
        // x is the default padding of 100, and the width what remains of 300 after that padding on
        // both sides.
        EXPECT_EQ(editors[0].editor->getBounds(), juce::Rectangle<int>(100, c.firstEditorY, 100, 25));
        // The next editor is 30 lower: its predecessor's height of 25 and the margin of 5.
        EXPECT_EQ(editors[1].editor->getBounds(), juce::Rectangle<int>(100, c.firstEditorY + 30, 100, 25));
        // The labels sit on the editors' left.
        EXPECT_EQ(dialog.GetLabels()[0]->getRight(), editors[0].editor->getX());
        EXPECT_EQ(dialog.GetLabels()[1]->getText(), "Other");
    }
}

TEST_F(DialogTest, AnEditorTakesAtMost32CharactersWhateverTheEditLengthSaid)
{
    ASSERT_TRUE(Build(R"(<smartcomponent title="Holder" x="0" y="0" w="400" h="300">
                           <dialog title="D" x="0" y="0" w="300" h="130" window-title="T" edit-length="64"/>
                         </smartcomponent>)"))
        << Error();
    auto* dialog = Find<VelquinDialog>("D");
    ASSERT_NE(dialog, nullptr);
    // The tag's value holds only until the first editor is added.
    EXPECT_EQ(dialog->GetEditLength(), 64);
    dialog->AddTextEditor("name", "Name", "", kAccept);
    EXPECT_EQ(dialog->GetEditLength(), 32);
    // Inserting at the caret passes the editor's input restrictions, as typing does, so 8 of the
    // 40 characters are dropped.
    dialog->GetEditors()[0].editor->insertTextAtCaret(juce::String::repeatedString("a", 40));
    EXPECT_EQ(dialog->GetEditors()[0].editor->getText().length(), 32);
}

TEST_F(DialogTest, DescriptionFillsTheDialogAboveTheButtonsAndItsBoldFormIsRed)
{
    VelquinDialog& dialog = MakeDialog(300, 130);
    dialog.SetDescription("Question", -1);
    // -1 asks for the space above the button row, here 93 high; the width is 300 less a margin of
    // 10 on each side.
    EXPECT_EQ(dialog.GetDescription().getBounds(), juce::Rectangle<int>(10, 5, 280, 130 - 32 - 5));
    dialog.SetDescriptionBold("Wrong");
    // The bold form uses a fixed height of 30 and so replaces the 93 set before.
    EXPECT_EQ(dialog.GetDescription().getBounds(), juce::Rectangle<int>(10, 5, 280, 30));
    EXPECT_TRUE(dialog.GetDescription().getFont().isBold());
    EXPECT_EQ(dialog.GetDescription().findColour(juce::Label::textColourId), juce::Colour(0xFFFF0000u));
}

// ---- The "dialog" tag ----

TEST_F(DialogTest, TagReadsItsSettingsAndItsPanelCoversTheParent)
{
    ASSERT_TRUE(Build(R"(<smartcomponent title="Holder" x="0" y="0" w="400" h="300">
                           <dialog title="D" x="0" y="0" w="300" h="130" window-title="Save it" padding-w="40abc"
                                   darkening-parent="1" modal="0"/>
                         </smartcomponent>)"))
        << Error();
    auto* dialog = Find<VelquinDialog>("D");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), "Save it");
    // The letters after the digits of "40abc" are ignored.
    EXPECT_EQ(dialog->GetEditPadding(), 40);
    EXPECT_FALSE(dialog->IsModal());
    // Follows from the builder's context, which is not standalone, and not from any attribute.
    EXPECT_TRUE(dialog->IsAlwaysOnTop());
    UI::SmartComponent& panel = dialog->GetPanel();
    EXPECT_EQ(panel.getName(), "D_TransparentPanel");
    // The panel belongs to the dialog but lies in the component the dialog was declared in.
    EXPECT_EQ(panel.getParentComponent(), Find<UI::SmartComponent>("Holder"));
    // Building alone must not cover the parent; the panel appears with the window.
    EXPECT_FALSE(panel.isVisible());

    PutRootOnDesktop();
    dialog->ShowNonModal();
    EXPECT_TRUE(panel.isVisible());
    // The panel gets the size of Holder at showing, not that of the 300 by 130 dialog.
    EXPECT_EQ(panel.getBounds().getWidth(), 400);
    EXPECT_EQ(panel.getBounds().getHeight(), 300);
    EXPECT_EQ(dialog->GetWindow()->getName(), "Save it");
    // The dialog itself is moved into the window; no copy is shown.
    EXPECT_EQ(dialog->GetWindow()->getContentComponent(), dialog);
}

TEST_F(DialogTest, BuildErrorsNameTheirCause)
{
    struct Case
    {
        const char* xml;
        // Only a part of the error text. It stops before the line number, so moving the throwing
        // code does not break the test.
        const char* message;
    };
    const std::vector<Case> cases = {
        {R"(<dialog title="D" x="0" y="0" w="10" h="10"/>)",
         "Attribute (window-title) required not defined(dialogs/VelquinDialog:"},
        {R"(<okcanceldialog title="D" x="0" y="0" w="10" h="10"/>)",
         "Attribute (window-title) required not defined(dialogs/OkCancelDialog:"},
        {R"(<dialog title="D" x="0" y="0" w="10" h="10" window-title="T" modal="yes"/>)",
         "Invalid argument for attribute"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.xml);
        EXPECT_FALSE(Build(c.xml));
        EXPECT_THAT(mBuilder->GetLastError(), HasSubstr(c.message));
    }

    // Built in code under a plain JUCE component.
    juce::Component plain;
    VelquinDialog& dialog = MakeDialog(100, 100);
    // A plain component fails the cast to SmartComponent, which is the case wanted here.
    plain.addChildComponent(dialog);
    try
    {
        // Called by hand because no builder takes part.
        dialog.UpdateAfterChildrenLoading();
        // Reached only when nothing was thrown.
        ADD_FAILURE() << "no exception";
    }
    catch (const CException& e)
    {
        EXPECT_THAT(e.what(),
                    HasSubstr("The parent component of toplevel Dlg should be a smartcomponent(dialogs/VelquinDialog:"));
    }
    // The dialog lives in mDialog until teardown, longer than `plain`, so it is taken out first.
    plain.removeChildComponent(&dialog);
}

// ---- Results ----

// How a modal dialog with a hidden button 0, Cancel and OK ends.
enum class Ending
{
    kOk,
    kCancel,
    kCloseButton,
    // The key goes to the window's peer, as a typed one would; there is no editor to take it.
    kEscapeInWindow,
    // Hide called from code, with no click or key.
    kHide,
};

struct EndingCase
{
    Ending ending;
    int result;
    // How often "ButtonClosePressed" is emitted: once for the close button and for Hide, which
    // share that path, and not at all for the others.
    int closePressed;
};

TEST_F(DialogTest, ModalResultReachesTheCallbackAfterTheValuesWereStoredAndTheWindowWent)
{
    const std::vector<EndingCase> cases = {
        {Ending::kOk, 2, 0},
        {Ending::kCancel, 1, 0},
        {Ending::kCloseButton, -1, 1},
        // Escape that no text editor takes hides the window: JUCE's default 0, the hidden button's index.
        {Ending::kEscapeInWindow, 0, 0},
        {Ending::kHide, -1, 1},
    };
    PutRootOnDesktop();
    for (const EndingCase& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.ending));
        VelquinDialog& dialog = MakeDialog(300, 130);
        dialog.AddButton("Hidden", kAccept);
        dialog.AddButton("Cancel", kAccept);
        dialog.AddButton("OK", kAccept);
        // Hidden but still counted, so Cancel remains 1 and OK 2.
        dialog.GetButtons()[0].button->setVisible(false);
        int closePressed = 0;
        UI::SignalSlotEntry signal;
        ASSERT_TRUE(dialog.GetSignal("ButtonClosePressed", signal));
        // The entry holds a pointer to the signal in a boost::any, and the cast has to name
        // exactly that pointer type or it throws.
        boost::any_cast<boost::signals2::signal<void()>*>(signal.value)->connect([&] { ++closePressed; });

        bool windowGoneAtAnswer = false;
        int result = kNoResult;
        dialog.ShowModal([&](int value) {
            // Recorded inside the callback, because looking afterwards could not tell whether the
            // window went before or after the answer.
            windowGoneAtAnswer = dialog.GetWindow() == nullptr;
            result = value;
        });
        VelquinDialog::TempDialog* window = dialog.GetWindow();
        ASSERT_NE(window, nullptr);
        // False asks whether the window is modal at all, not whether it is the foremost modal one.
        EXPECT_TRUE(window->isCurrentlyModal(false));
        switch (c.ending)
        {
        case Ending::kOk:
            // Only queues the click; the result arrives while the loop runs below.
            dialog.GetButtons()[2].button->triggerClick();
            break;
        case Ending::kCancel:
            dialog.GetButtons()[1].button->triggerClick();
            break;
        case Ending::kCloseButton:
            // The condition reads the result and not the window, which is deleted on closing.
            ClickCloseButton(*window, [&] { return result != kNoResult; });
            break;
        case Ending::kEscapeInWindow:
            ASSERT_NE(window->getPeer(), nullptr);
            // JUCE passes the key to the window, whose escapeKeyPressed hides it; that ends the
            // modal state with 0.
            window->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
            break;
        case Ending::kHide:
            dialog.Hide(std::string());
            break;
        }
        ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return result != kNoResult; }, kWait));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(closePressed, c.closePressed);
        EXPECT_TRUE(windowGoneAtAnswer);
        EXPECT_FALSE(dialog.isVisible());
        // Nothing more arrives (one answer per showing).
        VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(50));
        // Checked a second time to catch an ending that runs twice, for instance an Escape that
        // also pressed the close button.
        EXPECT_EQ(closePressed, c.closePressed);
    }
}

TEST_F(DialogTest, ButtonCallbacksDecideWhetherTheDialogEnds)
{
    VelquinDialog& dialog = MakeDialog(300, 130);
    int calls = 0;
    dialog.AddButton("Stay", [&](VelquinDialog* d) {
        // The callback gets the very dialog its button belongs to.
        EXPECT_EQ(d, &dialog);
        ++calls;
        // False keeps the dialog open.
        return false;
    });
    // An empty callback counts as a refusal too.
    dialog.AddButton("Empty", nullptr);
    // The exception must not reach the message loop; it is logged and treated as false.
    dialog.AddButton("Throws", [](VelquinDialog*) -> bool { throw std::runtime_error("broken"); });
    dialog.AddButton("Go", kAccept);
    // Started before the clicks, so that the error line they cause is captured.
    LogCapture log("gui debug\n");
    const std::shared_ptr<int> result = ShowModal(dialog);
    for (int i = 0; i < 3; ++i)
        dialog.GetButtons()[static_cast<std::size_t>(i)].button->triggerClick();
    // A condition that stays false runs the loop for the whole time. The tests use this to show
    // that something does not happen.
    VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(*result, kNoResult) << "still open";
    EXPECT_EQ(calls, 1);
    // "button" is the word ClickButton passes to RunCallback, followed by the dialog's name and
    // the exception's text.
    EXPECT_TRUE(log.Contains("button of dialog Dlg failed: broken"));
    // Also shows that the dialog still works after a callback that threw.
    dialog.GetButtons()[3].button->triggerClick();
    ASSERT_TRUE(Answered(result));
    EXPECT_EQ(*result, 3);
}

TEST_F(DialogTest, TypedTextsAreStoredUnderTheEditorNames)
{
    VelquinDialog& dialog = MakeDialog(300, 130);
    std::vector<std::string> seen;
    dialog.AddTextEditor("velcurve", "Name", "Soft", [&](VelquinDialog* d) {
        // Reads the editor at the moment of the call, not the text that caused the notice.
        seen.push_back(d->GetEditors()[0].editor->getText().toStdString());
        // True does not close the dialog here, since the answer of an editor's callback is
        // ignored.
        return true;
    });
    dialog.AddTextEditor("silent", "Other", "x", nullptr); // an empty callback does nothing
    dialog.AddButton("OK", kAccept);
    const std::shared_ptr<int> result = ShowModal(dialog);
    dialog.GetEditors()[0].editor->setText(juce::String::fromUTF8("Hard \xc3\xa9"), true);
    dialog.GetEditors()[1].editor->setText("y", true);
    // Given to the editor directly, so the test does not depend on which window has the focus.
    dialog.GetEditors()[0].editor->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    // Text changes and Return reach the callback through the message queue.
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return seen.size() >= 2; }, kWait));
    // The notice for the initial "Soft" was still queued when the text changed, so even that call
    // sees the new text.
    EXPECT_EQ(seen.back(), "Hard \xc3\xa9");
    dialog.GetButtons()[0].button->triggerClick();
    ASSERT_TRUE(Answered(result));
    // The two UTF-8 bytes of the accented letter have to survive the way through juce::String and
    // back.
    EXPECT_EQ(dialog.GetAttributeValue("velcurve"), "Hard \xc3\xa9");
    // An editor without a callback is stored like the others.
    EXPECT_EQ(dialog.GetAttributeValue("silent"), "y");

    // Opened only now, so it captures nothing from the showing above.
    LogCapture log("gui debug\n");
    EXPECT_EQ(dialog.GetAttributeValue("missing"), "");
    const std::vector<std::string> lines = log.Matching("Attribute missing not found for dialog Dlg");
    // Asserted because the lines below read the first element.
    ASSERT_EQ(lines.size(), 1u);
    // File and function name the place that logged, which GetAttributeValue passes through
    // VLOG_CALLSITE.
    EXPECT_THAT(lines[0], HasSubstr("VelquinDialog.cpp:"));
    EXPECT_THAT(lines[0], HasSubstr(" [ Velquin::JuceVelquinLib::VelquinDialog::GetAttributeValue ] "));
    EXPECT_THAT(lines[0], HasSubstr(LogCapture::LevelField(CLog::kError)));
}

TEST_F(DialogTest, NonModalDialogStaysOpenOnButtonsAndClosesThroughItsWindow)
{
    ASSERT_TRUE(Build(R"(<smartcomponent title="Holder" x="0" y="0" w="400" h="300">
                           <dialog title="D" x="0" y="0" w="300" h="130" window-title="T" modal="0"/>
                         </smartcomponent>)"))
        << Error();
    auto* dialog = Find<VelquinDialog>("D");
    dialog->AddTextEditor("name", "Name", "abc", kAccept);
    dialog->AddButton("Apply", kAccept);
    PutRootOnDesktop();
    // Goes through Show, so that modal="0" makes the choice and not the test.
    dialog->Show(std::string());
    VelquinDialog::TempDialog* window = dialog->GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isAlwaysOnTop());
    EXPECT_FALSE(window->isCurrentlyModal(false));

    // The callback returns true, yet nothing ends: ClickButton exits a modal state only where
    // there is one.
    dialog->GetButtons()[0].button->triggerClick();
    VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(dialog->GetWindow(), window) << "a non-modal dialog stays open";

    dialog->GetEditors()[0].editor->setText("typed", true);
    // The close button calls Hide, which hides the window; that stores the texts and posts the
    // message which removes it. Hence the wait for GetWindow to become null.
    ClickCloseButton(*window, [&] { return dialog->GetWindow() == nullptr; });
    EXPECT_EQ(dialog->GetAttributeValue("name"), "typed");
    // Closing gives the declared-in component back to the user.
    EXPECT_FALSE(dialog->GetPanel().isVisible());

    // Without editors to take it, Escape reaches the window and closes it the same way.
    VelquinDialog& plain = MakeDialog(300, 130);
    plain.ShowNonModal();
    plain.GetWindow()->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return plain.GetWindow() == nullptr; }, kWait));
}

TEST_F(DialogTest, WindowStaysAboveTheEditorsTopLevelWindow)
{
    ASSERT_TRUE(Build(R"(<dialog title="D" x="0" y="0" w="300" h="130" window-title="T" modal="0"/>)")) << Error();
    // The hint needs a native window to point at, so the root gets one before the dialog shows.
    PutRootOnDesktop();
    auto* dialog = Find<VelquinDialog>("D");
    dialog->ShowNonModal();
    XWindows x;
    // The transient hint is what keeps a dialog above its owner, and it has to name the editor's
    // own window here.
    EXPECT_EQ(x.TransientFor(*dialog->GetWindow()), XWindows::Handle(*mRoot));
    dialog->Hide(std::string());

    // A plug-in's editor is embedded in the host's window: the dialog stays above the host's window.
    juce::Component host;
    host.setBounds(0, 0, 500, 400);
    host.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    host.setVisible(true);
    mRoot->removeFromDesktop();
    // No style flags and a native parent: the root becomes a child window inside the host's, as a
    // plug-in editor does.
    mRoot->addToDesktop(0, host.getPeer()->getNativeHandle());
    // The message posted by Hide has not been delivered yet, so OpenWindow itself removes the
    // hidden window before it makes the new one.
    dialog->ShowNonModal();
    // The owner has to be the host's top-level window and no longer the root, which is only a
    // child window now.
    EXPECT_EQ(x.TransientFor(*dialog->GetWindow()), XWindows::Handle(host));
    // X destroys child windows along with their parent, so the root leaves before `host` goes out
    // of scope.
    mRoot->removeFromDesktop();
}

TEST_F(DialogTest, AnswerOfADialogDeletedWhileOpenReachesNobody)
{
    PutRootOnDesktop();
    VelquinDialog& dialog = MakeDialog(300, 130);
    dialog.AddButton("OK", kAccept);
    const std::shared_ptr<int> result = ShowModal(dialog);
    ASSERT_NE(dialog.GetWindow(), nullptr);
    // Counted with the dialog's window open, so exactly one fewer is expected after the deletion.
    const int desktop = juce::Desktop::getInstance().getNumComponents();
    mDialog.reset();
    // Checked before the loop runs: the destructor removes the window at once.
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), desktop - 1);
    // Gives an answer that might still be queued the time to arrive.
    VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(*result, kNoResult);
    // A modal component left behind would go on blocking input to the other windows.
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F(DialogTest, ShowingAgainWhileOpenReplacesTheWindowAndOnlyTheNewShowingAnswers)
{
    VelquinDialog& dialog = MakeDialog(300, 130);
    dialog.AddButton("OK", kAccept);
    const std::shared_ptr<int> first = ShowModal(dialog);
    const int desktop = juce::Desktop::getInstance().getNumComponents();
    // Shown again without closing: the first window is replaced and its callback dropped.
    const std::shared_ptr<int> second = ShowModal(dialog);
    // The same number as with one window open, so the first one really went.
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), desktop);
    dialog.GetButtons()[0].button->triggerClick();
    ASSERT_TRUE(Answered(second));
    EXPECT_EQ(*second, 0);
    // The first showing carries the number 1 while the dialog now counts 2, so a late answer from
    // it is ignored.
    EXPECT_EQ(*first, kNoResult);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

// Fifty editors closed with a non-modal dialog open: each takes its window with it.
TEST_F(DialogTest, FiftyEditorsClosedWithANonModalDialogOpenLeaveNoWindow)
{
    XWindows x;
    // Taken before the first cycle, so a window leaked in any cycle shows up as a higher count.
    const int desktop = juce::Desktop::getInstance().getNumComponents();
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        SCOPED_TRACE(cycle);
        ASSERT_TRUE(Build(R"(<smartcomponent title="Holder" x="0" y="0" w="400" h="300">
                               <dialog title="D" x="0" y="0" w="300" h="130" window-title="T" modal="0"
                                       darkening-parent="1"/>
                             </smartcomponent>)"))
            << Error();
        PutRootOnDesktop();
        auto* dialog = Find<VelquinDialog>("D");
        dialog->AddTextEditor("name", "Name", "abc", kAccept);
        dialog->ShowNonModal();
        // Waits until the window is really on the screen before its handle is used.
        ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return dialog->GetWindow()->isShowing(); }, kWait));
        // The plain X ids are kept because the components are gone when they are checked again.
        const ::Window editor = XWindows::Handle(*mRoot);
        const ::Window window = XWindows::Handle(*dialog->GetWindow());
        // Shows that Exists can find both windows; without this the two checks after the deletion
        // would prove little.
        EXPECT_TRUE(x.Exists(editor) && x.Exists(window));
        // The builder goes before the root it built into, and the dialog is still open at that
        // moment.
        mBuilder.reset();
        mRoot.reset();
        // Lets messages that the open dialog left in the queue be handled, so a use of deleted
        // objects would happen within this cycle.
        VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(5));
        EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), desktop);
        EXPECT_FALSE(x.Exists(window));
        EXPECT_FALSE(x.Exists(editor));
    }
}

// ---- OK/Cancel dialog and the name check ----

std::string Repeat(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// The order is length, then emptiness, then characters, and the first rule broken gives the
// message.
TEST(IsValidConfigName, ReasonsInOrder)
{
    struct Case
    {
        std::string name;
        int maxLength;
        bool valid;
        // "untouched" is the value put in beforehand: an accepted name must leave the message as
        // it was.
        const char* message;
    };
    const char* kLength = "The name's length cannot exceed 32 characters";
    const char* kEmpty = "Please enter a name for this config";
    const char* kCharacters = "Please use alphanumeric characters or any of ' _-.&(){}[]'";
    // Some rows break two rules to fix the order: 33 slashes report the length, and an empty name
    // with a limit of -1 does so too, as 0 is above -1. The name with a zero byte is given its
    // length of 3, since it would otherwise end after the "a".
    const std::vector<Case> cases = {
        {std::string(32, 'a'), 32, true, "untouched"},
        {std::string(33, 'a'), 32, false, kLength},
        {std::string(33, '/'), 32, false, kLength}, // length first
        {"", 32, false, kEmpty},
        {"", -1, false, "The name's length cannot exceed -1 characters"},
        {"My Curve (2) [v1] {a} & b's_x-y.z", 128, true, "untouched"},
        {"a/b", 32, false, kCharacters},
        {"caf\xc3\xa9", 32, false, kCharacters},
        {std::string("a\0b", 3), 32, false, kCharacters},
        {"tab\there", 32, false, kCharacters},
        // Bytes count: 17 two-byte letters are 34 bytes.
        {Repeat("\xc3\xa9", 17), 33, false, "The name's length cannot exceed 33 characters"},
        {Repeat("\xc3\xa9", 16), 32, false, kCharacters},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set again for each row, so no message carries over from the one before.
        std::string message = "untouched";
        EXPECT_EQ(IsValidConfigName(c.name, c.maxLength, message), c.valid);
        EXPECT_EQ(message, c.message);
    }
}

class OkCancelDialogTest : public DialogTest
{
protected:
    OkCancelDialog& MakeOkCancel(std::function<bool(VelquinDialog*)> ok = kAccept)
    {
        // Starts from 0 for each dialog, so loops can check the count case by case.
        mOkCalls = 0;
        // Counts the calls that get as far as the OK callback; 0 then proves that the name was
        // refused before it.
        auto counting = [this, ok](VelquinDialog* d) {
            ++mOkCalls;
            return ok(d);
        };
        auto* dialog = new OkCancelDialog("Save current velocity curve",
                                          "Please choose a new name \nfor this velocity curve", counting, "", "",
                                          nullptr, kAccept, "");
        // The fixture owns the dialog through its base type; the typed pointer is kept only to
        // return it.
        mDialog.reset(dialog);
        // The size comes before the description, whose width is computed from it.
        dialog->setSize(300, 130);
        dialog->SetDescription("Please choose a new name \nfor this velocity curve", 50);
        return *dialog;
    }
    int mOkCalls = 0;
};

TEST_F(OkCancelDialogTest, ButtonsAndTheirPlaces)
{
    OkCancelDialog& dialog = MakeOkCancel();
    // The fixture passes empty button texts, which select these defaults.
    EXPECT_EQ(dialog.GetButton(0)->getButtonText(), "Don't show this again");
    EXPECT_EQ(dialog.GetButton(1)->getButtonText(), "Cancel");
    EXPECT_EQ(dialog.GetButton(2)->getButtonText(), "Ok");
    EXPECT_FALSE(dialog.GetButton(0)->isVisible());
    // The hidden button keeps its place at the left of the row.
    EXPECT_EQ(dialog.GetButton(0)->getX(), 0);
    // Three buttons of 80 with 20 between them fill 300 exactly, so none shrinks.
    EXPECT_EQ(dialog.GetButton(1)->getX(), 100);
    EXPECT_EQ(dialog.GetButton(2)->getX(), 200);
    EXPECT_TRUE(dialog.IsModal());
    EXPECT_TRUE(dialog.IsAlwaysOnTop());
    // No editor has been added yet, so this is still the member's default.
    EXPECT_EQ(dialog.GetEditLength(), 128);

    // The texts are passed in the order OK, Cancel, hidden button, the reverse of their indexes 2,
    // 1 and 0.
    OkCancelDialog own("Q", "", kAccept, "Save", "Back", nullptr, kAccept, "Never");
    EXPECT_EQ(own.GetButton(0)->getButtonText(), "Never");
    EXPECT_EQ(own.GetButton(1)->getButtonText(), "Back");
    EXPECT_EQ(own.GetButton(2)->getButtonText(), "Save");
}

TEST_F(OkCancelDialogTest, TagTakesTitleAndLabelOnly)
{
    ASSERT_TRUE(Build(R"(<smartcomponent title="Holder" x="0" y="0" w="400" h="300">
                           <okcanceldialog title="Ask" x="0" y="0" w="300" h="130" window-title="Really?"
                                           label="Go on" modal="0"/>
                         </smartcomponent>)"))
        << Error();
    auto* dialog = Find<OkCancelDialog>("Ask");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), "Really?");
    // This tag's "label" becomes the description.
    EXPECT_EQ(dialog->GetDescription().getText(), "Go on");
    EXPECT_TRUE(dialog->IsModal()) << "\"modal\" is the dialog tag's";
}

struct NameCase
{
    std::string typed;
    bool accepted;
    // The description after the click: the unchanged question for an accepted name, the reason for
    // a refused one.
    const char* shown;
};

TEST_F(OkCancelDialogTest, OkChecksEveryNameBeforeItGoesThrough)
{
    // The name of 32 letters lies exactly on the limit; the last one is refused for its letters
    // outside ASCII.
    const std::vector<NameCase> cases = {
        {"Soft curve (2)", true, "Please choose a new name \nfor this velocity curve"},
        {std::string(32, 'a'), true, "Please choose a new name \nfor this velocity curve"},
        {"", false, "Please enter a name for this config"},
        {"a/b", false, "Please use alphanumeric characters or any of ' _-.&(){}[]'"},
        {"d\xc3\xa9j\xc3\xa0", false, "Please use alphanumeric characters or any of ' _-.&(){}[]'"},
    };
    for (const NameCase& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // Accepts only if the typed name can already be read back, so an accepted case also shows
        // that the values were stored before this callback ran.
        OkCancelDialog& dialog = MakeOkCancel([](VelquinDialog* d) { return !d->GetAttributeValue("velcurve").empty(); });
        dialog.AddTextEditor("velcurve", "Name", c.typed, nullptr);
        const std::shared_ptr<int> result = ShowModal(dialog);
        dialog.GetButton(OkCancelDialog::kOkButton)->triggerClick();
        if (c.accepted)
        {
            ASSERT_TRUE(Answered(result));
            // 2 is the index of the OK button.
            EXPECT_EQ(*result, 2);
            EXPECT_EQ(mOkCalls, 1);
            EXPECT_EQ(dialog.GetAttributeValue("velcurve"), c.typed);
        }
        else
        {
            VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(50));
            EXPECT_EQ(*result, kNoResult) << "stays open";
            // The check comes first: a refused name does not reach the callback.
            EXPECT_EQ(mOkCalls, 0);
            // The button stays disabled until the text changes, which KeysInTheEditor checks.
            EXPECT_FALSE(dialog.GetButton(OkCancelDialog::kOkButton)->isEnabled());
            EXPECT_TRUE(dialog.GetDescription().getFont().isBold());
        }
        EXPECT_EQ(dialog.GetDescription().getText(), c.shown);
    }
}

TEST_F(OkCancelDialogTest, TheLengthLimitIsTheEditors32)
{
    OkCancelDialog& dialog = MakeOkCancel();
    // Adding the editor lowers the limit from 128 to 32, and ValidateName measures against that.
    dialog.AddTextEditor("velcurve", "Name", "", nullptr);
    EXPECT_FALSE(dialog.ValidateName(std::string(33, 'a')));
    EXPECT_EQ(dialog.GetDescription().getText(), "The name's length cannot exceed 32 characters");
    // The limit itself is still allowed.
    EXPECT_TRUE(dialog.ValidateName(std::string(32, 'a')));
}

TEST_F(OkCancelDialogTest, ARefusedNamesReasonTakesOneLineCutRatherThanWrapped)
{
    OkCancelDialog& dialog = MakeOkCancel();
    dialog.setSize(300, 130);
    dialog.AddTextEditor("velcurve", "Name", "", nullptr);
    // The slash is the character that gets the name refused.
    ASSERT_FALSE(dialog.ValidateName("Soft/touch"));
    juce::Label& reason = dialog.GetDescription();
    ASSERT_EQ(reason.getHeight(), 30);
    // Painted into an image, so the test depends neither on a window nor on the focus.
    const juce::Image image = PaintImage(reason.getWidth(), reason.getHeight(),
                                         [&](juce::Graphics& g) { reason.paintEntireComponent(g, false); });
    // Both start outside the image on the wrong side, so if no red pixel is found, bottom stays
    // below top and the assertion after the loop fails.
    int top = image.getHeight();
    int bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const juce::Colour c = image.getPixelAt(x, y); c.getRed() > 160 && c.getGreen() < 120)
            {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(bottom, top) << "the reason is drawn in red";
    // Rows are counted with both ends, hence the + 1. A second line would make the red area taller
    // than one font height.
    EXPECT_LE(bottom - top + 1, juce::roundToInt(reason.getFont().getHeight()));
}

TEST_F(OkCancelDialogTest, KeysInTheEditor)
{
    // Return in an empty editor does nothing; typing re-enables OK; Return in a filled one clicks OK.
    {
        OkCancelDialog& dialog = MakeOkCancel();
        dialog.AddTextEditor("velcurve", "Name", "", nullptr);
        const std::shared_ptr<int> result = ShowModal(dialog);
        juce::TextEditor& editor = *dialog.GetEditors()[0].editor;
        // Clicking OK with an empty name is what disables the button.
        dialog.GetButton(OkCancelDialog::kOkButton)->triggerClick();
        VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(50));
        EXPECT_FALSE(dialog.GetButton(OkCancelDialog::kOkButton)->isEnabled());
        // Return must not get around the disabled button.
        editor.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(50));
        EXPECT_EQ(*result, kNoResult);
        EXPECT_FALSE(dialog.GetButton(OkCancelDialog::kOkButton)->isEnabled());
        // The change notice is queued, so the button is enabled again only once the loop has run.
        editor.insertTextAtCaret("N");
        EXPECT_TRUE(VelquinTest::DispatchUntil(
            [&] { return dialog.GetButton(OkCancelDialog::kOkButton)->isEnabled(); }, kWait));
        editor.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        ASSERT_TRUE(Answered(result));
        EXPECT_EQ(*result, 2);
        // One call in all: the earlier click and the earlier Return did not reach the callback.
        EXPECT_EQ(mOkCalls, 1);
    }
    // Escape in the editor clicks Cancel.
    {
        // Replaces the first dialog and resets the call counter.
        OkCancelDialog& dialog = MakeOkCancel();
        dialog.AddTextEditor("velcurve", "Name", "Soft", nullptr);
        const std::shared_ptr<int> result = ShowModal(dialog);
        dialog.GetEditors()[0].editor->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        ASSERT_TRUE(Answered(result));
        // 1 and not the 0 of an Escape in the window, because the editor takes the key and passes
        // it on as Cancel.
        EXPECT_EQ(*result, 1);
        EXPECT_EQ(mOkCalls, 0);
    }
}

TEST_F(OkCancelDialogTest, WithoutEditorsEscapeEndsWithZeroAndTheCloseButtonWithMinusOneWithoutCheck)
{
    PutRootOnDesktop();
    for (const bool escape : {true, false})
    {
        SCOPED_TRACE(escape ? "Escape" : "close button");
        OkCancelDialog& dialog = MakeOkCancel();
        const std::shared_ptr<int> result = ShowModal(dialog);
        VelquinDialog::TempDialog* window = dialog.GetWindow();
        if (escape)
            window->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
        else
            ClickCloseButton(*window, [&] { return *result != kNoResult; });
        ASSERT_TRUE(Answered(result));
        // Hiding the window by Escape gives JUCE's default of 0, while the close button goes
        // through Hide and gives kClosed.
        EXPECT_EQ(*result, escape ? 0 : -1);
        // Neither way passes the OK button, so its callback does not run.
        EXPECT_EQ(mOkCalls, 0);
    }
}

// ---- Looks ----

class DialogGallery : public DialogTest
{
};

TEST_F(DialogGallery, DarkenedEditorAndTheDialogWindows)
{
    // Root and builder are made by hand because this test loads its XML from a file.
    mRoot = std::make_unique<UI::SmartComponent>("root");
    mRoot->setSize(400, 300);
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
    const std::string gallery = VELQUIN_TEST_DATA_DIR "/../../src/widgets/tests/gallery/dialogs.xml";
    ASSERT_TRUE(mBuilder->BuildUI(gallery, "", false)) << mBuilder->GetLastError();
    PutRootOnDesktop();

    auto* curve = Find<VelquinDialog>("CurveDialog");
    auto* failed = Find<OkCancelDialog>("FailedDialog");
    ASSERT_NE(curve, nullptr);
    ASSERT_NE(failed, nullptr);
    curve->SetDescription("Please choose a new name \nfor this velocity curve", 50);
    curve->AddTextEditor("velcurve", "Name", "Soft touch", nullptr);
    curve->AddButton("Cancel", kAccept);
    curve->AddButton("OK", kAccept);
    failed->setSize(300, 130);
    failed->AddTextEditor("velcurve", "Name", "Soft/touch", nullptr);
    // Puts the dialog into its refused state, so the picture shows the red reason.
    failed->ValidateName("Soft/touch");
    curve->ShowModal(nullptr);
    // Opened while the first is still up, so the picture has a modal and a non-modal window side
    // by side.
    failed->ShowNonModal();

    // Painting the root includes the panels the two dialogs laid over their parent.
    const juce::Image editor = PaintImage(400, 300, [&](juce::Graphics& g) { mRoot->paintEntireComponent(g, false); });
    // The windows' bounds and not the dialogs', so the title bars are part of the picture.
    const juce::Rectangle<int> first = curve->GetWindow()->getLocalBounds();
    const juce::Rectangle<int> second = failed->GetWindow()->getLocalBounds();
    // The editor's 400 pixels, a gap of 10 and the wider of the two windows.
    const int width = 400 + 10 + std::max(first.getWidth(), second.getWidth());
    const int height = std::max(300, first.getHeight() + 10 + second.getHeight());
    const juce::Image image = PaintImage(width, height, [&](juce::Graphics& g) {
        g.drawImageAt(editor, 0, 0);
        // A window fills all it may paint: each gets its own area.
        {
            // Restores clip and origin at the closing brace; setOrigin is relative to the current
            // origin, so the second window would otherwise be shifted twice.
            juce::Graphics::ScopedSaveState state(g);
            g.setOrigin(410, 0);
            g.reduceClipRegion(first);
            curve->GetWindow()->paintEntireComponent(g, false);
        }
        // Below the first window, again with a gap of 10, which matches the height computed above.
        g.setOrigin(410, first.getHeight() + 10);
        g.reduceClipRegion(second);
        failed->GetWindow()->paintEntireComponent(g, false);
    });
    EXPECT_TRUE(MatchesApproved(image, "dialogs_gallery", 12, 150));
    curve->Hide(std::string());
    failed->Hide(std::string());
}

} // namespace
} // namespace Velquin::Testing
