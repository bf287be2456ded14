// Tutorials: reading the files (step-index rule, skip, parameter settings, conditions, centring), typed
// one-shot sends, events and advancing, the faults a step may meet, the invitation and the confirmation,
// and the builder's tutorial names and check.
#include "jucevelquinlib/src/actions/tests/TutorialTestSupport.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "basictools/tests/LogCapture.h"

#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Button;
using JuceVelquinLib::MessagePopup;
using JuceVelquinLib::TutorialAction;
using JuceVelquinLib::TutorialStepInfo;

// The tests write small tutorial files, build the action from them and play the steps by calling
// the mouse handlers, overlay buttons, signals and parameter table directly. A met condition
// either starts the action's timer or shows the Next button; the tests fire that timer by hand, so
// nothing waits for real time. Results are read from the overlay's texts and geometry, the
// parameter journal, and mPresets, which stands in for the presets, preferences and undo history.
// Reading errors fail the build, while faults in a step appear when that step opens, so signals
// and slots may be registered between building and starting.
juce::MouseEvent EventOn(juce::Component& on)
{
    // The last two arguments say one click and no drag. A drag is therefore made by calling the
    // drag handler, not by this event.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {1.0f, 1.0f},
                            juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &on, &on,
                            juce::Time::getCurrentTime(), {1.0f, 1.0f}, juce::Time::getCurrentTime(), 1, false);
}

// The path is relative and is resolved against the current folder, where the fixture keeps its
// tutorial files.
const std::string kOneTuto = "<tuto name=\"Tour\" path=\"tour.xml\"/>";

// Make uses the same file name each time, so a test may call it in a loop: the new body replaces
// the old one, and pointers from the earlier build must not be used again.
class TutorialTest : public TutorialFixture
{
protected:
    // Builds with one tutorial "Tour" made of `body`.
    TutorialAction* Make(const std::string& body, const std::string& attributes = std::string())
    {
        // The file has to be written first, because the build reads it.
        WriteTutorial("tour.xml", body);
        if (!BuildTutorial(kOneTuto, attributes))
        {
            // This records the failure without ending the test, so callers must check the returned
            // pointer before using it.
            ADD_FAILURE() << mError;
            return nullptr;
        }
        return Action();
    }
    // Fires the step timer the way JUCE would.
    void FireTimer(TutorialAction& action)
    {
        // A fatal assertion leaves just this helper, not the test that called it. It makes sure
        // that the callback is not run when the action never asked for it.
        ASSERT_TRUE(action.isTimerRunning());
        action.timerCallback();
    }
};

// ---- Tutorial files ----

TEST_F(TutorialTest, FilesFollowTheStepIndexRule)
{
    // A <set> belongs to the step that the next kept screen makes. Four screens less the skipped
    // one give three steps, and the trailing loadpreset makes the fourth. The signal set after the
    // skipped screen lands in step 1, the one with cond "next".
    TutorialAction* action = Make(
        "<set><loadpreset path=\"a.preset\"/></set>"
        "<screen title=\"One\" text=\"first\" param=\"Rate\"/>"
        "<screen text=\"second\" skip=\"1\"/>"
        "<set><signal dest=\"Receiver\" slot=\"s\" value=\"v\"/></set>"
        "<screen text=\"second\" cond=\"next\"/>"
        "<screen text=\"third\"/>"
        "<loadpreset path=\"tour.preset\"/>"
        "<set_on_close><multiple_params param=\"Depth\" title=\"Set:0.25\"/></set_on_close>");
    ASSERT_NE(action, nullptr);
    const auto& tutorial = action->GetTutorials().at(0);
    // A loadpreset outside <set> belongs to the whole tutorial; the one inside the first <set>
    // belongs to step 0.
    EXPECT_EQ(tutorial.presetPath, "tour.preset");
    // The trailing "loadpreset" adds a default step after the last "screen".
    ASSERT_EQ(tutorial.steps.size(), 4u);
    EXPECT_EQ(tutorial.steps[0].presetPath, "a.preset");
    EXPECT_EQ(tutorial.steps[0].title, "One");
    EXPECT_EQ(tutorial.steps[0].paramId, kRate);
    // A screen without a title takes the tutorial's name, whereas the added default step keeps an
    // empty one.
    EXPECT_EQ(tutorial.steps[1].title, "Tour");
    ASSERT_EQ(tutorial.steps[1].signals.size(), 1u);
    EXPECT_EQ(tutorial.steps[1].signals[0].slot, "s");
    EXPECT_EQ(tutorial.steps[1].condition, JuceVelquinLib::kTutoNext);
    EXPECT_TRUE(tutorial.steps[2].signals.empty());
    EXPECT_EQ(tutorial.steps[3].title, "");
    EXPECT_EQ(tutorial.steps[3].condition, JuceVelquinLib::kTutoNoCondition);
    ASSERT_EQ(tutorial.onClose.params.size(), 1u);
    EXPECT_FLOAT_EQ(tutorial.onClose.params[0].value, 0.25f);
    // "Set:" keeps the number as a plain parameter value; "SetToMapped:" would set the mapped
    // flag.
    EXPECT_FALSE(tutorial.onClose.params[0].mapped);
}

TEST_F(TutorialTest, AMultipleParamsElementsMultiParamAttributesBindTheirParameters)
{
    WriteTutorial("tour.xml", "<set><multiple_params param=\"Rate\" title=\"Set:0.5\" multi-param=\"PARAM_IDX\" "
                              "param-idx-min=\"2\" param-idx-max=\"3\"/></set><screen text=\"a\"/>");
    // PARAM_IDX has to be declared as a constant, since the element refers to it by name.
    ASSERT_TRUE(BuildTutorial(kOneTuto, "", "", R"(<constants><string name="PARAM_IDX" value="0"/></constants>)"))
        << mError;
    TutorialAction* action = Action();
    ASSERT_NE(action, nullptr);
    // An index of 0 or more means the action is bound to the parameter. Rate comes from the
    // element's own "param"; Depth and Mix come from the index range 2 to 3.
    for (const std::int32_t id : {kRate, kDepth, kMix})
        EXPECT_GE(action->GetParamIdxFromId(id), 0) << id;
    // Only the element's own "param" is set; the family is named, not set.
    const TutorialStepInfo& step = action->GetTutorials().at(0).steps.at(0);
    ASSERT_EQ(step.params.size(), 1u);
    EXPECT_EQ(step.params[0].paramId, static_cast<std::uint32_t>(kRate));
}

TEST_F(TutorialTest, ParamSettingsConditionsAndPlacement)
{
    struct Case
    {
        std::string screen;
        std::function<void(const TutorialStepInfo&)> check;
    };
    // "SetToMapped:3" keeps 3 as given and marks it as mapped. A multiple_params wrapped in
    // <params> is not picked up, so that step has no settings. When both x and center-x are
    // present, x is used.
    const std::vector<Case> cases = {
        {"<set><multiple_params param=\"Mix\" title=\"SetToMapped:3\"/></set><screen text=\"t\" param=\"Rate\"/>",
         [](const TutorialStepInfo& s) {
             ASSERT_EQ(s.params.size(), 1u);
             EXPECT_TRUE(s.params[0].mapped);
             EXPECT_FLOAT_EQ(s.params[0].value, 3.0f);
         }},
        {"<set><params><multiple_params param=\"Mix\" title=\"0.25\"/></params></set><screen text=\"t\"/>",
         [](const TutorialStepInfo& s) { EXPECT_TRUE(s.params.empty()); }},
        {"<screen text=\"t\" center-x=\"150\" center-y=\"100\"/>",
         [](const TutorialStepInfo& s) {
             // The text box is 200 x 100.
             EXPECT_EQ(s.x, 50);
             // The centre is turned into the box's corner: 150 - 200 / 2 = 50 across and 100 - 100
             // / 2 = 50 down.
             EXPECT_EQ(s.y, 50);
         }},
        {"<screen text=\"t\" center-x=\"150\" x=\"7\"/>", [](const TutorialStepInfo& s) { EXPECT_EQ(s.x, 7); }},
        {"<screen text=\"t\" force-to-next=\"0\" waiting-time=\"250ms\" extend-top=\"2*3\"/>",
         [](const TutorialStepInfo& s) {
             // The attribute's presence counts, not its value, so "0" switches it on too.
             EXPECT_TRUE(s.forceToNext);
             // The number is read from the front of the text, and the "ms" after it is ignored.
             EXPECT_EQ(s.waitingTime, 250);
             // Sizes may be expressions: 2*3 gives 6.
             EXPECT_EQ(s.extendTop, 6);
         }},
        {"<screen text=\"t\" cond=\"signal\" src=\"Receiver\" signal=\"Go\"/>",
         [](const TutorialStepInfo& s) {
             EXPECT_EQ(s.source, "Receiver");
             EXPECT_EQ(s.signal, "Go");
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.screen);
        // The added second screen names a parameter because a tutorial without one fails to build,
        // and some of the cases have none. The checks look at step 0, the case's own screen.
        TutorialAction* action = Make(c.screen + "<screen text=\"p\" param=\"Rate\"/>");
        ASSERT_NE(action, nullptr);
        c.check(action->GetTutorials().at(0).steps.at(0));
    }
    // A word's place in this list is the number expected for it: "mouseClick" is 0, "next" is 7
    // and the empty text is 8. The match is case-sensitive, and an unknown word gives -1.
    const std::vector<std::string> words = {"mouseClick", "mouseDown", "mouseUp", "mouseDragged", "mouseDrag",
                                            "paramChangedOnly", "signal", "next", ""};
    for (std::size_t i = 0; i < words.size(); ++i)
        EXPECT_EQ(JuceVelquinLib::GetTutorialEventType(words[i]), static_cast<std::int32_t>(i)) << words[i];
    EXPECT_EQ(JuceVelquinLib::GetTutorialEventType("MouseClick"), -1);
}

TEST_F(TutorialTest, FileErrorsFailTheBuild)
{
    struct Case
    {
        std::string tutos;
        std::string file;
        std::string error;
    };
    // Each row breaks one rule and leaves the rest valid: no parameter anywhere, a signal
    // condition without its source, an unknown condition word, no text, no path, or an expression
    // with a stray letter.
    const std::vector<Case> cases = {
        {kOneTuto, "<screen text=\"t\"/>", "Init failed, no param id defined for component"},
        {kOneTuto, "<screen text=\"t\" param=\"Rate\" cond=\"signal\"/>", "Attribute (src) required not defined"},
        {kOneTuto, "<screen text=\"t\" param=\"Rate\" cond=\"click\"/>", "unknown cond click"},
        {kOneTuto, "<screen param=\"Rate\"/>", "Attribute (text) required not defined"},
        {"<tuto name=\"Tour\"/>", "<screen text=\"t\" param=\"Rate\"/>", "Attribute (path) required not defined"},
        {kOneTuto, "<screen text=\"t\" param=\"Rate\" x=\"1+q\"/>", "Unknown character in expression"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        WriteTutorial("tour.xml", c.file);
        EXPECT_FALSE(BuildTutorial(c.tutos));
        // A part of the message is enough, so text added around it does not break the test.
        EXPECT_NE(mError.find(c.error), std::string::npos) << mError;
    }
}

// A file that cannot be found does not fail the build: the tutorial keeps its name and its index
// but has no steps. Starting it sends TutoLaunched(1) and at once TutoLaunched(0), so listeners
// still see a matching pair.
TEST_F(TutorialTest, AMissingFileGivesNoStepsAndClosesAtOnce)
{
    WriteTutorial("tour.xml", "<screen text=\"t\" param=\"Rate\"/>");
    ASSERT_TRUE(BuildTutorial(kOneTuto + "<tuto name=\"Gone\" path=\"gone.xml\"/>")) << mError;
    TutorialAction* action = Action();
    EXPECT_EQ(mTutoBuilder->GetTutorialNames(), (std::vector<std::string>{"Tour", "Gone"}));
    SignalJournal journal;
    journal.Watch(*action, "TutoLaunched");
    action->StartTutorial(1);
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"TutoLaunched(1)", "TutoLaunched(0)"}));
    EXPECT_FALSE(Overlay()->isVisible());
}

// ---- Typed sends ----

TEST_F(TutorialTest, TypedSendsConvertTheValueText)
{
    // The parameter types of the receiving slot decide how the value text is cut at "|" and
    // converted. The test slots are named after their types, so "di" takes a double and then an
    // int.
    TutorialAction* action = Make("<screen text=\"t\" param=\"Rate\"/>");
    ASSERT_NE(action, nullptr);
    UI::SmartComponent& receiver = *Component("Receiver");
    std::vector<std::string> calls;
    // Integers and doubles go through the same formatting, so a call can be compared as text: 3
    // prints as "3" and 1.5 as "1.5".
    const auto text = [](double v) { return FormatNumber(v, NumberFormat::kGeneral, 6); };
    receiver.RegisterSlot<void()>("v", [&] { calls.push_back("v"); });
    receiver.RegisterSlot<void(int, int)>("ii", [&](int a, int b) { calls.push_back(text(a) + "," + text(b)); });
    receiver.RegisterSlot<void(const std::string&)>("s", [&](const std::string& s) { calls.push_back(s); });
    receiver.RegisterSlot<void(double, int)>("di", [&](double a, int b) { calls.push_back(text(a) + "," + text(b)); });
    receiver.RegisterSlot<void(int, float)>("if", [&](int a, float b) { calls.push_back(text(a) + "," + text(b)); });
    receiver.RegisterSlot<void(const std::string&, int, int)>(
        "sii", [&](const std::string& s, int a, int b) { calls.push_back(s + "," + text(a) + "," + text(b)); });
    struct Case
    {
        std::string slot;
        std::string value;
        std::string call;
    };
    // A slot with one string gets the whole text, so "3|4" is not cut. In "1.5|2" for "if" the
    // first part is read as an int and gives 1. In " -7||8" the leading space is skipped and the
    // empty part dropped, which leaves -7 and 8.
    const std::vector<Case> cases = {
        {"ii", "3|4", "3,4"},       {"s", "3|4", "3|4"},          {"di", "1.5|2", "1.5,2"},
        {"if", "1.5|2", "1,2"},     {"v", "", "v"},               {"ii", " -7||8", "-7,8"},
        {"sii", "x|1|2", "x,1,2"},
    };
    for (const Case& c : cases)
    {
        action->SendSignal({"Receiver", c.slot, c.value});
        // Comparing with a list of one also shows that a send calls the slot exactly once.
        EXPECT_EQ(calls, std::vector<std::string>{c.call}) << c.slot << " " << c.value;
        calls.clear();
    }
    // Each send leaves no connection behind: a second emit of the typed signal reaches nobody.
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(action->GetSignal("__Internal_PreActionint_int", entry));
    (*boost::any_cast<boost::signals2::signal<void(int, int)>*>(entry.value))(1, 1);
    EXPECT_TRUE(calls.empty());

    // In these rows the third field holds part of the expected error, not a call.
    const std::vector<Case> refused = {
        {"ii", "3", "too few parts for the slot ii"},
        {"ii", "x|4", "invalid stoi argument"},
        {"di", "a|1", "invalid stod argument"},
        {"nope", "1", "this slot is not registered: nope"},
    };
    for (const Case& c : refused)
    {
        // EXPECT_THROW would check the type alone; catching by hand lets the message be compared.
        // Conversion errors and the action's own errors both derive from std::exception.
        try
        {
            action->SendSignal({"Receiver", c.slot, c.value});
            ADD_FAILURE() << c.slot << " " << c.value << " was sent";
        }
        catch (const std::exception& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.call), std::string::npos) << e.what();
        }
    }
    // A refused send has called no slot, not even with the parts that could be read.
    EXPECT_TRUE(calls.empty());
    EXPECT_THROW(action->SendSignal({"Nobody", "v", ""}), CException);
}

// ---- Events and advancing ----

TEST_F(TutorialTest, ConditionsAdvanceAfterTheirWaitingTimes)
{
    // The steps cover the kinds of condition in turn. Steps 1 and 3 have force-to-next, so meeting
    // their condition starts the timer; step 4 lacks it and waits for Next to be pressed.
    TutorialAction* action = Make(
        "<screen text=\"drag\" cond=\"mouseDragged\" param=\"Rate\" listeners=\"RateKnob\" force-to-next=\"\"/>"
        "<screen text=\"sig\" cond=\"signal\" src=\"Receiver\" signal=\"Go\"/>"
        "<screen text=\"click\" cond=\"mouseDown\" listeners=\"DepthKnob\" force-to-next=\"\" waiting-time=\"40\"/>"
        "<screen text=\"param\" cond=\"paramChangedOnly\" param=\"Depth\"/>"
        "<screen text=\"last\"/>");
    ASSERT_NE(action, nullptr);
    boost::signals2::signal<void()> go;
    // Registering after the build but before the start is early enough, because the step looks its
    // source signal up when it opens.
    Component("Receiver")->RegisterSignal<void()>("Go", &go);
    UI::SmartComponent& rate = *Component("RateKnob");
    action->StartTutorial(0);
    EXPECT_EQ(Text("tuto_TextBox_Steps"), "1/5");
    EXPECT_EQ(Text("tuto_TextBox_Text"), "drag");
    // With force-to-next the user is meant to do the action itself, so no Next button is offered.
    EXPECT_FALSE(Overlay()->GetNextButton()->isVisible());

    // A drag that moved another parameter is no drag of Rate.
    action->onSmartComponentMouseDrag(&rate, EventOn(rate));
    mTable.SetValue(0, kDepth, 0.3f);
    // The condition is judged at mouse up and needs a drag and a change of Rate. Here Depth moved,
    // so the timer stays off.
    action->onSmartComponentMouseUp(&rate, EventOn(rate));
    EXPECT_FALSE(action->isTimerRunning());
    // The drag has to be sent again for the second try, followed by the change of Rate and then
    // the release.
    action->onSmartComponentMouseDrag(&rate, EventOn(rate));
    mTable.SetValue(0, kRate, 0.7f);
    action->onSmartComponentMouseUp(&rate, EventOn(rate));
    // This step has no waiting-time, which gives the shortest timer interval, 1 ms.
    EXPECT_EQ(action->getTimerInterval(), 1);
    FireTimer(*action);
    EXPECT_EQ(Text("tuto_TextBox_Steps"), "2/5");

    // 5 ms after the source signal.
    go();
    EXPECT_EQ(action->getTimerInterval(), 5);
    FireTimer(*action);
    EXPECT_EQ(Text("tuto_TextBox_Text"), "click");
    go(); // disconnected with its step
    EXPECT_FALSE(action->isTimerRunning());

    UI::SmartComponent& depth = *Component("DepthKnob");
    action->onSmartComponentMouseDown(&depth, EventOn(depth));
    // The step's waiting-time of 40 becomes the timer's interval.
    EXPECT_EQ(action->getTimerInterval(), 40);
    FireTimer(*action);

    // Without force-to-next a met condition only shows Next; another bound parameter does nothing.
    EXPECT_EQ(Text("tuto_TextBox_Text"), "param");
    // Rate is bound because step 1 names it, so this change does reach the action, but step 4
    // waits for Depth.
    mTable.SetValue(0, kRate, 0.1f);
    EXPECT_FALSE(Overlay()->GetNextButton()->isVisible());
    mTable.SetValue(0, kDepth, 0.9f);
    EXPECT_TRUE(Overlay()->GetNextButton()->isVisible());
    EXPECT_EQ(Overlay()->GetNextButton()->GetText(), "Next");
    action->OnNextPressed();
    // Step 5 is the last, so the button's text becomes "Close". The step has no cond, and the
    // button is hidden.
    EXPECT_EQ(Text("tuto_TextBox_Steps"), "5/5");
    EXPECT_EQ(Overlay()->GetNextButton()->GetText(), "Close");
    EXPECT_FALSE(Overlay()->GetNextButton()->isVisible());
}

TEST_F(TutorialTest, RestartAndLoadTutoStartAgainFromStepOne)
{
    TutorialAction* action = Make("<set><multiple_params param=\"Depth\" title=\"Set:0.5\"/></set>"
                                  "<screen text=\"one\" cond=\"next\" param=\"Rate\"/>"
                                  "<screen text=\"two\" cond=\"next\"/>"
                                  "<screen text=\"three\" cond=\"next\" cond2=\"\"/>");
    ASSERT_NE(action, nullptr);
    SignalJournal journal;
    journal.Watch(*action, "TutoLaunched");
    action->StartTutorial(0);
    // These steps have cond "next" and no waiting-time, so a press moves on at once and no timer
    // has to be fired.
    action->OnNextPressed();
    action->OnNextPressed();
    EXPECT_EQ(Text("tuto_TextBox_Text"), "three");
    // Step 1's setting was already written by the first start; clearing leaves what the restart
    // writes.
    mTable.journal.clear();
    // Restart from the overlay's button.
    Button* restart = Overlay()->GetRestartButton();
    Overlay()->onSmartComponentClicked(restart, EventOn(*restart));
    EXPECT_EQ(Text("tuto_TextBox_Text"), "one");
    EXPECT_EQ(action->GetStepCounter(), 0u);
    // Step 1's settings again, as one host gesture.
    EXPECT_EQ(mTable.journal, (std::vector<std::string>{"begin 2", "set 2 0.5", "end 2"}));
    // Moving off step 1 first makes the text "one" after LoadTuto proof of a new start.
    action->OnNextPressed();
    // "LoadTuto" mid-tutorial starts over; a bad index is ignored.
    CallSlot<void(int)>(*action, "LoadTuto", 0);
    EXPECT_EQ(Text("tuto_TextBox_Text"), "one");
    // With a single tutorial the one valid index is 0, so 7 and -1 lie on either side of the
    // range.
    CallSlot<void(int)>(*action, "LoadTuto", 7);
    CallSlot<void(int)>(*action, "LoadTuto", -1);
    EXPECT_EQ(Text("tuto_TextBox_Text"), "one");
    EXPECT_TRUE(action->IsRunning());
    // The three launches are the start, the restart and LoadTuto with 0. The refused indexes add
    // none, and no TutoLaunched(0) comes between, so starting over does not announce a close.
    EXPECT_EQ(journal.Take(),
              (std::vector<std::string>{"TutoLaunched(1)", "TutoLaunched(1)", "TutoLaunched(1)"}));
}

TEST_F(TutorialTest, ClosingStopsTheTimerAndAppliesOnCloseOnce)
{
    TutorialAction* action = Make("<set_on_close><multiple_params param=\"Depth\" title=\"Set:1\"/></set_on_close>"
                                  "<screen text=\"one\" cond=\"next\" waiting-time=\"300\" param=\"Rate\"/>"
                                  "<screen text=\"two\"/>");
    ASSERT_NE(action, nullptr);
    action->StartTutorial(0);
    // With a waiting-time of 300 the press does not move on but starts the timer, so the tutorial
    // is closed while a step change is pending.
    action->OnNextPressed();
    EXPECT_TRUE(action->isTimerRunning());
    mTable.journal.clear();
    Button* close = Overlay()->GetCloseButton();
    Overlay()->onSmartComponentClicked(close, EventOn(*close));
    // A timer left running would move a closed tutorial to its next step.
    EXPECT_FALSE(action->isTimerRunning());
    EXPECT_FALSE(Overlay()->isVisible());
    // The on-close setting is written once, in a begin and end pair of its own.
    EXPECT_EQ(mTable.journal, (std::vector<std::string>{"begin 2", "set 2 1", "end 2"}));
}

TEST_F(TutorialTest, AFailingStepIsLoggedAndClosesTheTutorial)
{
    struct Case
    {
        std::string screen;
        std::string logged;
    };
    // Each screen is valid as XML but names something that does not exist: a component to
    // highlight, one to focus, a source signal or a slot. The build accepts it, and the fault
    // shows when the step opens.
    const std::vector<Case> cases = {
        {"<screen text=\"b\" highlight=\"Nowhere\"/>", "Tutorials : Highlight comp  Nowhere does not exists."},
        {"<screen text=\"b\" focus=\"Nowhere\"/>", "Tutorials : Focused component Nowhere does not exists."},
        {"<screen text=\"b\" cond=\"signal\" src=\"Receiver\" signal=\"Missing\"/>",
         "Tutorial signal Missing does not exist for the source Receiver"},
        {"<set><signal dest=\"Receiver\" slot=\"Missing\" value=\"1\"/></set><screen text=\"b\"/>",
         "this slot is not registered: Missing"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.screen);
        // A sound first step goes in front, so the tutorial starts normally and the faulty step is
        // reached with the Next button.
        TutorialAction* action = Make("<screen text=\"a\" cond=\"next\" param=\"Rate\"/>" + c.screen);
        ASSERT_NE(action, nullptr);
        action->StartTutorial(0);
        LogCapture log("gui error\n");
        Button* next = Overlay()->GetNextButton();
        // The button handler is called by the GUI, so the step's exception must be caught and
        // logged before it gets that far.
        EXPECT_NO_THROW(Overlay()->onSmartComponentClicked(next, EventOn(*next)));
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_FALSE(action->IsRunning());
        EXPECT_FALSE(Overlay()->isVisible());
        // The builder's check reports the same tutorial.
        EXPECT_FALSE(mTutoBuilder->CheckTutorialsAreValid());
        EXPECT_EQ(mTutoBuilder->GetLastError(), "[XML] Fail to load tutorial Tour");
    }
}

// While a tutorial runs, the undo history opens no new transactions, so all edits made in it join
// one. Both ways out, closing the tutorial and destroying the action, must lift this, or later
// edits would go on merging into the same transaction.
TEST_F(TutorialTest, UndoOpensTransactionsAgainWhenTheActionGoes)
{
    TutorialAction* action = Make("<screen text=\"a\" cond=\"next\" param=\"Rate\"/>");
    ASSERT_NE(action, nullptr);
    const auto edit = [this] {
        // The test's own clock moves on by two seconds for each edit, so edits are never merged
        // merely for being close in time.
        mPresets.nanoseconds += 2000000000; // far apart: each would open a transaction of its own
        mPresets.undo.AddLambdaChange([] { return true; }, [] { return true; }, "edit");
    };
    action->StartTutorial(0);
    EXPECT_FALSE(mPresets.undo.AreNewTransactionsAllowed());
    edit();
    edit();
    // Two edits far apart in time still make one transaction; the edit after the close makes the
    // second.
    EXPECT_EQ(mPresets.undo.GetNbTransactions(), 1u);
    action->CloseTutorial();
    EXPECT_TRUE(mPresets.undo.AreNewTransactionsAllowed());
    edit();
    EXPECT_EQ(mPresets.undo.GetNbTransactions(), 2u);
    action->StartTutorial(0);
    EXPECT_FALSE(mPresets.undo.AreNewTransactionsAllowed());
    // The editor closes mid-tutorial.
    mTutoBuilder.reset();
    mRoot.reset();
    EXPECT_TRUE(mPresets.undo.AreNewTransactionsAllowed());
    EXPECT_TRUE(mTutoBuilder == nullptr);
}

TEST_F(TutorialTest, ZonesFollowTheStep)
{
    // "Gone" names no component and is simply left out of the zones, unlike an unknown highlight,
    // which closes the tutorial.
    TutorialAction* action =
        Make("<screen text=\"a\" cond=\"next\" param=\"Rate\" listeners=\"RateKnob\" components=\"MixKnob;Gone\"/>"
             "<screen text=\"b\" cond=\"next\" components=\"RateKnob;MixKnob\" split-zones=\"1\" extend-left=\"4\" "
             "highlight=\"MixKnob\"/>"
             "<screen text=\"c\" cond=\"next\" components=\"InToolbar\" x=\"390\" y=\"0\"/>");
    ASSERT_NE(action, nullptr);
    action->StartTutorial(0);
    auto geometry = Overlay()->GetGeometry();
    // One zone around both knobs; the space between them is clickable.
    ASSERT_EQ(geometry->zones.size(), 1u);
    // The zone is the smallest rectangle around both knobs. Rate starts at (20, 40), and Mix, at
    // (300, 200) and 40 wide and high, ends at (340, 240), which gives 320 by 200.
    EXPECT_EQ(geometry->zones[0], juce::Rectangle<int>(20, 40, 320, 200));
    // Inside a zone the overlay refuses the hit, so the mouse reaches the components below;
    // elsewhere, as at (5, 290), it takes the click itself.
    EXPECT_FALSE(Overlay()->hitTest(200, 100));
    EXPECT_TRUE(Overlay()->hitTest(5, 290));
    EXPECT_EQ(geometry->inner[0].size(), 65u);
    action->OnNextPressed();
    geometry = Overlay()->GetGeometry();
    // Split: Rate extended to the left, Mix only as the white highlight.
    ASSERT_EQ(geometry->zones.size(), 2u);
    // Extending by 4 to the left moves x from 20 to 16 and widens the zone from 40 to 44, so the
    // right edge stays at 60.
    EXPECT_EQ(geometry->zones[0], juce::Rectangle<int>(16, 40, 44, 40));
    EXPECT_EQ(geometry->zones[1], juce::Rectangle<int>(300, 200, 40, 40));
    EXPECT_TRUE(geometry->hasHighlight);
    // The same point was clickable in the first step. Now it lies between two separate zones, so
    // the overlay takes it.
    EXPECT_TRUE(Overlay()->hitTest(200, 100));
    action->OnNextPressed();
    // The box stays inside the overlay.
    EXPECT_EQ(Overlay()->GetBox()->getX(), 200);
    EXPECT_EQ(Overlay()->GetBox()->getY(), 0);
}

TEST_F(TutorialTest, TheEditorMayGoFirstMidTutorial)
{
    TutorialAction* action = Make("<screen text=\"a\" cond=\"signal\" src=\"Receiver\" signal=\"Go\" "
                                  "param=\"Rate\" listeners=\"RateKnob\" waiting-time=\"50\"/>");
    ASSERT_NE(action, nullptr);
    boost::signals2::signal<void()> go;
    Component("Receiver")->RegisterSignal<void()>("Go", &go);
    action->StartTutorial(0);
    // Meeting the condition starts the 50 ms timer, so the components go while a step change is
    // pending and listeners are still attached.
    go();
    EXPECT_TRUE(action->isTimerRunning());
    // The component tree goes before the builder and its actions.
    mRoot.reset();
    mTutoBuilder.reset();
    EXPECT_TRUE(mPresets.undo.AreNewTransactionsAllowed());
    // The signal belongs to the test and outlives the action. Emitting it now must reach no one,
    // as its connection has to end with the action.
    go();
}

// The render pass takes the geometry on its own thread while the message thread changes steps.
TEST_F(TutorialTest, TheDrawingReadsFinishedGeometry)
{
    TutorialAction* action = Make("<screen text=\"a\" cond=\"next\" param=\"Rate\" components=\"RateKnob\"/>"
                                  "<screen text=\"b\" cond=\"next\" components=\"RateKnob;MixKnob\" "
                                  "split-zones=\"1\" highlight=\"DepthKnob\"/>");
    ASSERT_NE(action, nullptr);
    // The pointer is fetched before the thread starts, so the thread does no component lookup,
    // just GetGeometry.
    JuceVelquinLib::TutoFocusComp* overlay = Overlay();
    std::atomic<bool> done{false};
    std::atomic<std::size_t> points{0};
    std::thread renderer([&] {
        while (!done.load())
        {
            // The thread holds one geometry for the whole pass. A step change meanwhile puts a new
            // one in place and does not alter the one being read.
            const auto geometry = overlay->GetGeometry();
            std::size_t n = geometry->dimmed.size();
            for (std::size_t i = 0; i < geometry->zones.size(); ++i)
                n += geometry->inner.at(i).size() + geometry->outer.at(i).size();
            // Zones and outlines must agree in number. If they did not, at() would throw inside
            // the thread, and that would end the whole test program.
            points.store(n);
        }
    });
    for (int i = 0; i < 200; ++i)
    {
        action->StartTutorial(0);
        action->OnNextPressed();
        // The width runs from 400 down to 394 and back, so the geometry is rebuilt by resizing as
        // well as by changing steps.
        overlay->setSize(400 - i % 7, 300);
    }
    // The flag must be set before the join, or the thread would loop for ever.
    done.store(true);
    renderer.join();
    // This shows that the thread met real outlines and did not spend its passes on empty geometry.
    EXPECT_GT(points.load(), 0u);
}

// Without OpenGL the view paints the same dimming and glow: yellow around the zone, white around the
// highlight.
TEST_F(TutorialTest, TheOverlayLooksWithoutOpenGL)
{
    ShippedFontsFolder fonts;
    // The fixture's folder stays the current one, where the tutorial files are.
    Resources::Instance().AddNewResourcesPath(mFolder + "/");
    TutorialAction* action = Make("<screen title=\"Rate\" text=\"Drag the knob.\" cond=\"next\" param=\"Rate\" "
                                  "components=\"RateKnob\" highlight=\"MixKnob\" extend-left=\"6\" x=\"180\" "
                                  "y=\"90\"/><screen text=\"end\"/>");
    ASSERT_NE(action, nullptr);
    action->StartTutorial(0);
    // The whole tree is painted, not just the overlay, because the dimming shows only against the
    // face beneath it.
    const juce::Image image = PaintImage(400, 300, [&](juce::Graphics& g) { mRoot->paintEntireComponent(g, false); });
    EXPECT_TRUE(MatchesApproved(image, "tutorial_overlay", 12, 150));
    // Outside the zones the face is dimmed; inside, the knob keeps its colour.
    EXPECT_LT(image.getPixelAt(200, 20).getBrightness(), juce::Colour(0xFF30343Cu).getBrightness());
    // (40, 60) is the centre of the Rate knob, which covers 20 to 60 across and 40 to 80 down, so
    // the glow at the edge does not reach it.
    EXPECT_EQ(image.getPixelAt(40, 60), juce::Colour(0xFFB07CE8u));
}

// ---- Invitation and confirmation ----

TEST_F(TutorialTest, TheInvitationShowsOnceAndYesStartsTheTour)
{
    WriteTutorial("tour.xml", "<screen text=\"a\" cond=\"next\" param=\"Rate\"/>");
    // The empty attribute is enough: its presence asks for the invitation.
    ASSERT_TRUE(BuildTutorial(kOneTuto, "launch-first-time=\"\"")) << mError;
    auto* popup = dynamic_cast<MessagePopup*>(Component("First Start MessagePopup"));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetTitle()->GetText().find("Welcome") != std::string::npos, true);
    // The popup is centred across the 400 wide editor; the halves are integer divisions on both
    // sides of the comparison.
    EXPECT_EQ(popup->getX(), (400 - popup->getWidth()) / 2);
    // The preference is cleared and saved once as soon as the invitation is shown, before the user
    // answers, so ignoring it also counts as having seen it.
    EXPECT_FLOAT_EQ(mPresets.preferences.at(TutorialAction::kStartPreference), 0.0f);
    EXPECT_EQ(mPresets.saves, 1);
    // Button 0 is the "yes" answer and starts the first tutorial.
    popup->onSmartComponentClicked(popup->GetButton(0), EventOn(*popup->GetButton(0)));
    EXPECT_TRUE(Action()->IsRunning());
    // Next time: no invitation; a preference of 0 stays so.
    ASSERT_TRUE(BuildTutorial(kOneTuto, "launch-first-time=\"\"")) << mError;
    EXPECT_FALSE(Component("First Start MessagePopup")->isVisible());
    EXPECT_FLOAT_EQ(mPresets.preferences.at(TutorialAction::kStartPreference), 0.0f);
}

TEST_F(TutorialTest, WithoutLaunchFirstTimeThereIsNoInvitation)
{
    WriteTutorial("tour.xml", "<screen text=\"a\" cond=\"next\" param=\"Rate\"/>");
    ASSERT_TRUE(BuildTutorial(kOneTuto)) << mError;
    EXPECT_FALSE(Component("First Start MessagePopup")->isVisible());
    // The preference ends at 0 here too, although nothing was shown. Only the vetoed start leaves
    // it at 1.
    EXPECT_FLOAT_EQ(mPresets.preferences.at(TutorialAction::kStartPreference), 0.0f);
}

TEST_F(TutorialTest, AVetoedStartShowsNoInvitationAndKeepsItDue)
{
    WriteTutorial("tour.xml", "<screen text=\"a\" cond=\"next\" param=\"Rate\"/>");
    // The veto has to be set before the build, since the invitation is decided during it.
    mPresets.vetoed = true;
    ASSERT_TRUE(BuildTutorial(kOneTuto, "launch-first-time=\"\"")) << mError;
    EXPECT_FALSE(Component("First Start MessagePopup")->isVisible());
    // Neither changed nor saved, the preference stays at 1, so a later start can still show the
    // invitation.
    EXPECT_FLOAT_EQ(mPresets.preferences.at(TutorialAction::kStartPreference), 1.0f);
    EXPECT_EQ(mPresets.saves, 0);
}

TEST_F(TutorialTest, AModifiedPresetAsksFirst)
{
    TutorialAction* action = Make("<screen text=\"a\" cond=\"next\" param=\"Rate\"/>");
    ASSERT_NE(action, nullptr);
    // With unsaved changes, LoadTuto puts a question first, because the tutorial would overwrite
    // the current preset.
    mPresets.SetModified(true);
    CallSlot<void(int)>(*action, "LoadTuto", 0);
    auto* popup = dynamic_cast<MessagePopup*>(Component("MessagePopup"));
    ASSERT_TRUE(popup->isVisible());
    EXPECT_NE(popup->GetTitle()->GetText().find("Warning"), std::string::npos);
    EXPECT_EQ(popup->GetMessage()->GetText(),
              "Launching tutorial will override your current preset. Make sure you have saved your modifications "
              "before continuing.");
    EXPECT_FALSE(action->IsRunning());
    // Button 1 declines: the popup closes and no tutorial starts. The preset is still modified, so
    // the next LoadTuto asks again, and button 0 then starts it.
    popup->onSmartComponentClicked(popup->GetButton(1), EventOn(*popup->GetButton(1)));
    EXPECT_FALSE(action->IsRunning());
    EXPECT_FALSE(popup->isVisible());
    CallSlot<void(int)>(*action, "LoadTuto", 0);
    popup->onSmartComponentClicked(popup->GetButton(0), EventOn(*popup->GetButton(0)));
    EXPECT_TRUE(action->IsRunning());
}

TEST_F(TutorialTest, TheOverlayReportsMissingParts)
{
    WriteTutorial("tour.xml", "<screen text=\"a\" param=\"Rate\"/>");
    // The overlay is declared without its child parts, and the build must fail naming the missing
    // one, not go on to use it.
    EXPECT_FALSE(Build("<tuto_focus_component title=\"tuto\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>"));
    EXPECT_NE(Error().find("missing tuto_TextBox in the tutorial overlay"), std::string::npos) << Error();
}

} // namespace
} // namespace Velquin::Testing
