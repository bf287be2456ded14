// The step sequencer and the piano roll built from GUI XML: the tools over real slider events, the edit
// gestures of a press, of the slots and of a press cut short, the parameters shown, the note edits, the
// blocks refused at their wrong size, and every build error.
#include "UndoWidgetTestSupport.h"
#include "WidgetTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"

#include "jucevelquinlib/src/widgets/PianoRoll.h"
#include "jucevelquinlib/src/widgets/Slider.h"
#include "jucevelquinlib/src/widgets/StepSequencer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::PianoRoll;
using JuceVelquinLib::PianoRollDragMode;
using JuceVelquinLib::PianoRollNoteName;
using JuceVelquinLib::Slider;
using JuceVelquinLib::StepSequencer;

const juce::ModifierKeys kRight(juce::ModifierKeys::rightButtonModifier);

// An event at `now` of a press that went down at `down`, both in the component's coordinates.
juce::MouseEvent DragEvent(juce::Component& component, juce::Point<float> down, juce::Point<float> now,
                           juce::ModifierKeys mods = kLeftClick)
{
    // One time serves for both the event and the press. The last argument tells JUCE whether the
    // mouse was dragged, so an event at the down point counts as a still press.
    const juce::Time time = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), now, mods, 0.0f,
                            juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                            juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component,
                            &component, time, down, time, 1, now != down);
}

// How many gestures each parameter opened and closed, and whether they all closed.
std::map<std::string, int> OpenCounts(const TestParamTable& table)
{
    std::map<std::string, int> open;
    for (const std::string& line : GestureLines(table))
    {
        const bool begin = line.rfind("begin", 0) == 0;
        // The key is what follows the first space: "begin 33" adds 1 to "33" and "end 33" takes it
        // back to 0. A line that is not a begin counts as an end, so the input may hold gesture
        // lines only.
        open[line.substr(line.find(' ') + 1)] += begin ? 1 : -1;
    }
    return open;
}

// A stray end fails this just as an open begin does, since the balance must be exactly 0. An empty
// journal passes, so a test that relies on it should also check that a gesture took place.
bool AllClosed(const TestParamTable& table)
{
    const auto open = OpenCounts(table);
    return std::all_of(open.begin(), open.end(), [](const auto& entry) { return entry.second == 0; });
}

// Compares whole lines, so "begin 3" does not count "begin 30".
int Count(const TestParamTable& table, const std::string& line)
{
    return static_cast<int>(std::count(table.journal.begin(), table.journal.end(), line));
}

// ---- Step sequencer ----

class StepSequencerTest : public UndoWidgetFixture
{
protected:
    static constexpr std::int32_t kLength = 1;
    static constexpr std::int32_t kPosition = 2;
    // Links, accents and step values each have a base id plus the zero-based step, while their
    // names count from 1: kStep + 2 = 32 is "Step3". The journal checks spell these ids out.
    static constexpr std::int32_t kLink = 10;   // 10..17
    static constexpr std::int32_t kAccent = 20; // 20..27
    static constexpr std::int32_t kStep = 30;   // 30..37
    static constexpr int kSteps = 8;

    void SetUp() override
    {
        UndoWidgetFixture::SetUp();
        // Full length makes all eight steps active from the start: 2 + 1.0 * (8 - 2) = 8.
        AddParam(kLength, "Length", 1.0f);
        AddParam(kPosition, "Position");
        for (int i = 0; i < kSteps; ++i)
        {
            AddParam(kLink + i, "Link" + std::to_string(i + 1));
            AddParam(kAccent + i, "Accent" + std::to_string(i + 1));
            AddParam(kStep + i, "Step" + std::to_string(i + 1));
        }
    }

    // A sequencer of 160 x 100 at the origin: eight 20 px steps, or the children given.
    // Eight bar sliders 20 px apart, `width` wide.
    static std::string Steps(int width)
    {
        // The x spacing stays at 20 px whatever the width, so a width of 12 leaves a gap of 8 px
        // that a linked step can fill. The colours here are the ones expected later for a step
        // that is neither current nor accented.
        std::string steps;
        for (int i = 0; i < kSteps; ++i)
            steps += "<fader title=\"S" + std::to_string(i + 1) + "\" x=\"" + std::to_string(20 * i) + "\" y=\"0\" w=\"" +
                     std::to_string(width) + "\" h=\"100\" style=\"kVerticalBar\" param=\"Step" + std::to_string(i + 1) +
                     "\" bg-color=\"FF303030\" fg-color=\"FFC0C0C0\" disable-color=\"80000000\"/>";
        return steps;
    }

    // Builds the sequencer's XML. The counts of links and accents can be set apart from max-step,
    // so that a test can hand over a list that is too short or has no links.
    static std::string Gui(const std::string& attributes = "max-step=\"8\" min-step=\"2\"", int links = kSteps,
                           int accents = kSteps, const std::string& children = Steps(20))
    {
        std::string gui = "<step-sequencer title=\"Seq\" x=\"0\" y=\"0\" w=\"160\" h=\"100\" current-color=\"FFFF0000\" "
                          "accent-color=\"FF00FF00\" axis-color=\"FF0000FF\" " +
                          attributes + "><multiple_params param=\"Length\"/><multiple_params param=\"Position\"/>";
        // The parameter list is positional: length, position, all links, then all accents. With
        // the defaults this makes 2 + 8 + 8 = 18 entries, and the accents begin at index 10.
        for (int i = 1; i <= links; ++i)
            gui += "<multiple_params param=\"Link" + std::to_string(i) + "\"/>";
        for (int i = 1; i <= accents; ++i)
            gui += "<multiple_params param=\"Accent" + std::to_string(i) + "\"/>";
        return gui + children + "</step-sequencer>";
    }

    // Returns null when the build fails, so callers assert on the pointer and print Error(). Each
    // call builds anew, so pointers from an earlier call should not be kept.
    StepSequencer* Make(const std::string& gui = Gui())
    {
        if (!BuildWithHistory(gui))
            return nullptr;
        return Find<StepSequencer>("Seq");
    }

    // Takes a zero-based step although the titles count from 1: Step(2) is "S3".
    Slider* Step(int i) { return Find<Slider>("S" + std::to_string(i + 1)); }
    float Value(int i) { return mTable.Get(kStep + i).value; }

    // A press on step `from` at height y, dragged over to each step of `over` at that y, then released
    // there: the events a user's pointer gives the pressed slider.
    void Sweep(int from, float y, const std::vector<std::pair<int, float>>& over, juce::ModifierKeys mods = kLeftClick)
    {
        // Every event goes to the slider that was pressed, as JUCE does for a drag, even when the
        // pointer is over another step. The sequencer itself has to work out which step lies under
        // it.
        Slider* pressed = Step(from);
        const juce::Point<float> down(10.0f, y);
        pressed->mouseDown(DragEvent(*pressed, down, down, mods));
        juce::Point<float> now = down;
        for (const auto& [step, height] : over)
        {
            // The x is relative to the pressed slider: from step 6 to step 7 it is 20 * 1 + 10 =
            // 30, the middle of the neighbour. A step to the left gives a negative x.
            now = {static_cast<float>(20 * (step - from)) + 10.0f, height};
            pressed->mouseDrag(DragEvent(*pressed, down, now, mods));
        }
        // Released at the last drag point, or at the press point when `over` is empty.
        pressed->mouseUp(DragEvent(*pressed, down, now, mods));
    }
};

TEST_F(StepSequencerTest, BuildErrors)
{
    const std::string steps = "max-step=\"8\"";
    // The counts in the messages follow from 2 + links + accents. One accent short gives 2 + 8 + 7
    // = 17 of 18; with link="0" it is 2 + 7 = 9 of 10; nine steps with eight of each give 18 of
    // 20. In the last case 2 + 3 + 3 parameters are enough for three steps, so the build gets as
    // far as comparing them with the eight sliders.
    const struct
    {
        std::string gui;
        std::string message;
    } cases[] = {
        {Gui("max-step=\"1\""), "Invalid number of steps, must be at least 2"},
        {Gui("max-step=\"0\""), "Invalid number of steps, must be at least 2"},
        {Gui("max-step=\"-3\""), "Invalid number of steps, must be at least 2"},
        {Gui(steps + " min-step=\"-1\""), "Invalid min-step -1, must be between 0 and max-step 8"},
        {Gui(steps + " min-step=\"9\""), "Invalid min-step 9, must be between 0 and max-step 8"},
        {Gui(steps, kSteps, kSteps - 1), "Sequencer parameter list too short: 17 parameters for 18"},
        {Gui(steps + " link=\"0\"", 0, kSteps - 1), "Sequencer parameter list too short: 9 parameters for 10"},
        {Gui("max-step=\"9\"", 9 - 1, 9 - 1), "Sequencer parameter list too short: 18 parameters for 20"},
        {Gui("max-step=\"3\"", 3, 3), "Incompatible number of steps and sliders in sequencer"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(BuildWithHistory(c.gui)) << c.gui;
        // Looks for the message inside the error text, so anything the builder puts around it does
        // not matter.
        EXPECT_NE(Error().find(c.message), std::string::npos) << Error();
    }
}

TEST_F(StepSequencerTest, ToolsSetTheStepsUnderThePointer)
{
    // Tool 0 draws, 1 makes a line and 2 erases. A height y sets 1 - y / 100, so y 80 gives 0.2.
    // The line from step 1 at 0.0 to step 5 at 1.0 rises by 1 / 4 a step. When a line returns to
    // its first step, only that step follows the pointer, to 0.4 at y 60, and the others keep 0.5
    // and 1.0 from the longer line. Erasing sets 0.5, not 0.
    const struct
    {
        const char* what;
        int tool;
        int from;
        float y;
        std::vector<std::pair<int, float>> over;
        juce::ModifierKeys mods;
        std::vector<float> expected; // -1: untouched (0)
    } cases[] = {
        {"draw over every step at its height", 0, 0, 80.0f,
         {{1, 70.0f}, {2, 60.0f}, {3, 50.0f}, {4, 40.0f}, {5, 30.0f}, {6, 20.0f}, {7, 10.0f}}, kLeftClick,
         {0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f}},
        {"line from step 1 low to step 5 high", 1, 1, 100.0f, {{3, 50.0f}, {5, 0.0f}}, kLeftClick,
         {-1, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, -1, -1}},
        {"line back on the pressed step sets only it", 1, 2, 100.0f, {{4, 0.0f}, {2, 60.0f}}, kLeftClick,
         {-1, -1, 0.4f, 0.5f, 1.0f, -1, -1, -1}},
        {"right button with the draw tool erases", 0, 6, 10.0f, {{7, 10.0f}}, kRight, {-1, -1, -1, -1, -1, -1, 0.5f, 0.5f}},
        {"erase tool", 2, 3, 10.0f, {{4, 90.0f}}, kLeftClick, {-1, -1, -1, 0.5f, 0.5f, -1, -1, -1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The table outlives each build, so values from the case before must be cleared for the
        // untouched steps to read 0.
        for (int i = 0; i < kSteps; ++i)
            mTable.Get(kStep + i).value = 0.0f;
        StepSequencer* seq = Make();
        ASSERT_NE(seq, nullptr) << Error();
        seq->SelectCurrentTool(c.tool);
        Sweep(c.from, c.y, c.over, c.mods);
        for (int i = 0; i < kSteps; ++i)
            EXPECT_NEAR(Value(i), c.expected[static_cast<std::size_t>(i)] < 0.0f ? 0.0f : c.expected[static_cast<std::size_t>(i)],
                        1e-5f)
                << "step " << i;
        // A right press with the draw tool erases for that press only, so the chosen tool has to
        // be back once the button is up.
        EXPECT_EQ(seq->GetTool(), c.tool) << "the chosen tool is back after the release";
        EXPECT_TRUE(AllClosed(mTable));
    }
}

// With ctrl held the sequencer steps aside: the tool becomes kSlider and the pressed slider stops
// ignoring its own drag. Both must be reset on release, or the next plain press would not draw.
TEST_F(StepSequencerTest, CtrlPressDragsThePressedSliderAsASlider)
{
    StepSequencer* seq = Make();
    ASSERT_NE(seq, nullptr) << Error();
    Slider* s3 = Step(2);
    const juce::ModifierKeys ctrl(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    s3->mouseDown(DragEvent(*s3, {10, 50}, {10, 50}, ctrl));
    EXPECT_EQ(seq->GetTool(), StepSequencer::kSlider);
    EXPECT_FALSE(s3->GetIgnoreOwnDrag());
    // x 70 in S3 is three steps to the right, over step 5. That is the step a drawing tool would
    // have set, hence the check on Value(5).
    s3->mouseDrag(DragEvent(*s3, {10, 50}, {70, 40}, ctrl));
    EXPECT_GT(Value(2), 0.0f) << "the slider's own drag moved it";
    EXPECT_EQ(Value(5), 0.0f) << "no step under the pointer is drawn";
    s3->mouseUp(DragEvent(*s3, {10, 50}, {70, 40}, ctrl));
    EXPECT_EQ(seq->GetTool(), StepSequencer::kDraw);
    EXPECT_TRUE(s3->GetIgnoreOwnDrag());
    // The chosen tool is only "SelectCurrentTool" 0..2.
    for (const int tool : {3, -1, 7})
    {
        // A number outside 0..2 is ignored, not clamped: clamping 7 to 2 would leave the erase
        // tool chosen.
        seq->SelectCurrentTool(tool);
        EXPECT_EQ(seq->GetTool(), StepSequencer::kDraw) << tool;
    }
}

// Each step's gesture opens when the press first reaches it and stays open until the release, so
// passing over a step again must not open a second one. The whole sweep is a single history
// transaction.
TEST_F(StepSequencerTest, APressHoldsOneGesturePerStepUntilTheReleaseInOneUndoStep)
{
    StepSequencer* seq = Make();
    ASSERT_NE(seq, nullptr) << Error();
    Slider* s1 = Step(0);
    const juce::Point<float> down(10, 50);
    s1->mouseDown(DragEvent(*s1, down, down));
    EXPECT_TRUE(History().IsTransactionOpen());
    for (int step = 1; step < kSteps; ++step)
        for (const float y : {40.0f, 30.0f}) // twice over each step
            s1->mouseDrag(DragEvent(*s1, down, {20.0f * static_cast<float>(step) + 10.0f, y}));
    // Exactly one begin each, although the pointer came over steps 1..7 twice and step 0 was only
    // pressed.
    for (int i = 0; i < kSteps; ++i)
        EXPECT_EQ(Count(mTable, "begin " + std::to_string(kStep + i)), 1) << i;
    // Eight gesture lines in all, and the loop above found eight begins, so no end can be among
    // them.
    EXPECT_TRUE(GestureLines(mTable).size() == static_cast<std::size_t>(kSteps)) << "nothing ends before the release";
    s1->mouseUp(DragEvent(*s1, down, {150, 30}));
    EXPECT_TRUE(AllClosed(mTable));
    // The sequencer's list of edited steps must be emptied too, or steps of this press would be
    // carried into the next.
    EXPECT_EQ(seq->GetEditedCount(), 0u);
    EXPECT_FALSE(History().IsTransactionOpen());
    for (int i = 0; i < kSteps; ++i)
        EXPECT_FALSE(Step(i)->IsEditOpen()) << i;
}

TEST_F(StepSequencerTest, AReleaseFromAChildThatIsNoSliderClosesThePress)
{
    // Two sliders and one plain component make the three children that max-step="3" asks for; the
    // plain one takes the place of step 2.
    std::string children;
    for (int i = 0; i < 2; ++i)
        children += "<fader title=\"S" + std::to_string(i + 1) + "\" x=\"" + std::to_string(20 * i) +
                    "\" y=\"0\" w=\"20\" h=\"100\" style=\"kVerticalBar\" param=\"Step" + std::to_string(i + 1) + "\"/>";
    children += "<smartcomponent title=\"Plain\" x=\"40\" y=\"0\" w=\"20\" h=\"100\"/>";
    StepSequencer* seq = Make(Gui("max-step=\"3\"", 3, 3, children));
    ASSERT_NE(seq, nullptr) << Error();
    auto* plain = Find<UI::SmartComponent>("Plain");
    // Pressed on the plain child, drawn over both sliders: it sets nothing itself.
    plain->mouseDown(DragEvent(*plain, {5, 50}, {5, 50}));
    // The plain child starts at x 40, so -30 is x 10 in the sequencer, over step 0, and -15 is x
    // 25, over step 1. Height 20 gives 1 - 20 / 100 = 0.8.
    plain->mouseDrag(DragEvent(*plain, {5, 50}, {-30, 20}));
    plain->mouseDrag(DragEvent(*plain, {5, 50}, {-15, 20}));
    EXPECT_FLOAT_EQ(Value(0), 0.8f);
    // Two, not three: the pressed child has no parameter to edit. The press still holds both
    // sliders' gestures, so its release has to close them although it comes from a component that
    // is no slider.
    EXPECT_EQ(seq->GetEditedCount(), 2u);
    plain->mouseUp(DragEvent(*plain, {5, 50}, {-15, 20}));
    EXPECT_TRUE(AllClosed(mTable));
    EXPECT_EQ(Count(mTable, "end 30"), 1);
    EXPECT_EQ(Count(mTable, "end 31"), 1);
    EXPECT_FALSE(History().IsTransactionOpen());
}

TEST_F(StepSequencerTest, SlotsWriteEachStepOnceInItsOwnGesture)
{
    StepSequencer* seq = Make();
    ASSERT_NE(seq, nullptr) << Error();
    for (const char* slot : {"EraseAll", "Randomize"})
    {
        SCOPED_TRACE(slot);
        // Each slot is judged on its own journal lines; the press at the end of the previous round
        // would otherwise be counted as well.
        mTable.journal.clear();
        if (std::string(slot) == "EraseAll")
            seq->EraseAll();
        else
            seq->Randomize();
        for (int i = 0; i < kSteps; ++i)
        {
            const std::string id = std::to_string(kStep + i);
            std::vector<std::string> lines;
            // Keeps the first word of each line about this step, without the "select" lines. The
            // search is for a space and the id, which is enough because no parameter here has a
            // longer id starting with 30..37.
            for (const std::string& line : mTable.journal)
                if (line.find(" " + id) != std::string::npos && line.rfind("select", 0) != 0)
                    lines.push_back(line.substr(0, line.find(' ')));
            // The order matters as much as the counts: the value has to be set between the begin
            // and the end.
            EXPECT_EQ(lines, (std::vector<std::string>{"begin", "set", "end"})) << i;
            EXPECT_GE(Value(i), 0.0f);
            EXPECT_LT(Value(i), 1.0f);
            if (std::string(slot) == "EraseAll")
            {
                EXPECT_FLOAT_EQ(Value(i), 0.5f);
            }
        }
        // The next press on a step opens only its own.
        mTable.journal.clear();
        Slider* s4 = Step(3);
        s4->mouseDown(DragEvent(*s4, {10, 30}, {10, 30}));
        s4->mouseUp(DragEvent(*s4, {10, 30}, {10, 30}));
        // One pair only: had the slot left steps in the edited list, the release would end
        // gestures that this press never began.
        EXPECT_EQ(GestureLines(mTable), (std::vector<std::string>{"begin 33", "end 33"}));
    }
    // A slot during a press only sets the steps that the press holds.
    Slider* s1 = Step(0);
    mTable.journal.clear();
    // From here step 0 (id 30) is held by a press, so EraseAll may set it but neither begin nor
    // end it. Step 1 (id 31) is not held and gets a begin and an end of its own at once.
    s1->mouseDown(DragEvent(*s1, {10, 30}, {10, 30}));
    seq->EraseAll();
    EXPECT_EQ(Count(mTable, "begin 30"), 1) << "the press's own";
    EXPECT_EQ(Count(mTable, "begin 31"), 1);
    EXPECT_EQ(Count(mTable, "end 31"), 1);
    // The release closes the gesture of step 0, which the slot left open.
    s1->mouseUp(DragEvent(*s1, {10, 30}, {10, 30}));
    EXPECT_TRUE(AllClosed(mTable));
}

TEST_F(StepSequencerTest, APressCutShortClosesItsGesturesAndUndoStep)
{
    // Four ways for a press to end without a mouseUp. Each must do what the release would have
    // done: close every open gesture and the history transaction.
    const struct
    {
        const char* what;
        // The last case destroys the sequencer it is handed, so after the call neither `seq` nor
        // the slider may be used. The checks read only the table and the history.
        std::function<void(StepSequencer&)> cut;
    } cases[] = {
        {"rebuild", [](StepSequencer& seq) { seq.UpdateAfterChildrenLoading(); }},
        {"hidden", [](StepSequencer& seq) { seq.OnShowingChanged(false); }},
        {"disabled", [](StepSequencer& seq) { seq.setEnabled(false); }},
        {"editor closed", [this](StepSequencer&) {
             mBuilder.reset();
             mRoot.reset();
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        StepSequencer* seq = Make();
        ASSERT_NE(seq, nullptr) << Error();
        mTable.journal.clear();
        Slider* s2 = Step(1);
        s2->mouseDown(DragEvent(*s2, {10, 30}, {10, 30}));
        // x 50 in S2 lies two steps to the right, over step 3, so the press holds more than the
        // slider it began on.
        s2->mouseDrag(DragEvent(*s2, {10, 30}, {50, 30}));
        ASSERT_TRUE(History().IsTransactionOpen());
        // Shows that there is something to close; AllClosed would also be true if the press had
        // opened nothing.
        ASSERT_FALSE(AllClosed(mTable));
        c.cut(*seq);
        EXPECT_TRUE(AllClosed(mTable));
        EXPECT_FALSE(History().IsTransactionOpen());
    }
}

TEST_F(StepSequencerTest, PositionLengthLinksAndAccentsShowOnTheSteps)
{
    StepSequencer* seq = Make();
    ASSERT_NE(seq, nullptr) << Error();
    // The current step is min(7, int(8 v)) whatever the parameter's own values; the active steps go from
    // min-step 2 to 8, rounded half away from zero.
    const struct
    {
        // Worked through: 0.49 gives int(3.92) = 3, and 1.0 gives 8, capped to 7. For the lengths,
        // 2 + 6 * 0.25 = 3.5 becomes 4 and 2 + 6 * 0.75 = 6.5 becomes 7, where rounding to even
        // would give 6.
        float position;
        std::int64_t step;
        float length;
        std::int64_t active;
    } cases[] = {{0.0f, 0, 0.0f, 2}, {0.49f, 3, 0.25f, 4}, {0.5f, 4, 0.5f, 5}, {1.0f, 7, 1.0f, 8}, {0.999f, 7, 0.75f, 7}};
    for (const auto& c : cases)
    {
        mTable.SetValue(0, kPosition, c.position);
        mTable.SetValue(0, kLength, c.length);
        EXPECT_EQ(seq->GetCurrentStep(), c.step) << c.position;
        EXPECT_EQ(seq->GetActiveSteps(), c.active) << c.length;
    }
    // Step 3 accented and current: the current colour wins; step 5 accented.
    mTable.SetValue(0, kAccent + 2, 1.0f);
    mTable.SetValue(0, kAccent + 4, 1.0f);
    // Aims at the middle of step 2, 8 * 0.3125 = 2.5, so that rounding at a boundary cannot change
    // the step.
    mTable.SetValue(0, kPosition, 2.5f / 8.0f);
    EXPECT_EQ(Step(2)->GetForegroundFill(), juce::Colour(0xFFFF0000u));
    EXPECT_EQ(Step(4)->GetForegroundFill(), juce::Colour(0xFF00FF00u));
    // Neither current nor accented, so it keeps the fader's own fg-color.
    EXPECT_EQ(Step(5)->GetForegroundFill(), juce::Colour(0xFFC0C0C0u));
    // The sequencer's step background is the bg-color its sliders were given.
    EXPECT_EQ(seq->GetStepBackgroundColour(), juce::Colour(0xFF303030u));
}

TEST_F(StepSequencerTest, LinkedStepsReachTheNext)
{
    // Steps narrower than their spacing show the widening; the last never widens.
    StepSequencer* seq = Make(Gui("max-step=\"8\"", kSteps, kSteps, Steps(12)));
    ASSERT_NE(seq, nullptr) << Error();
    mTable.SetValue(0, kLink + 1, 1.0f);
    // The last step has no next one to reach, so its link must leave the width at 12.
    mTable.SetValue(0, kLink + 7, 1.0f);
    // Widened from 12 to the full 20 px spacing, so that it touches step 2.
    EXPECT_EQ(Step(1)->getWidth(), 20);
    EXPECT_EQ(Step(7)->getWidth(), 12);
    EXPECT_EQ(Step(2)->getWidth(), 12);
    mTable.SetValue(0, kLink + 1, 0.0f);
    EXPECT_EQ(Step(1)->getWidth(), 12);
    // The base widths stay as loaded whatever the links do. They are what an unlinked step goes
    // back to; if they took in a widened value, step 1 would stay at 20.
    EXPECT_EQ(seq->GetBaseWidths(), std::vector<int>(kSteps, 12));
}

TEST_F(StepSequencerTest, WithoutLinksTheAccentsFollowThePosition)
{
    StepSequencer* seq = Make(Gui("max-step=\"8\" link=\"0\"", 0, kSteps));
    ASSERT_NE(seq, nullptr) << Error();
    // Without links the accents follow the length (index 0) and the position (index 1) directly.
    // Reading them at the usual index 10 would miss them.
    EXPECT_EQ(seq->GetFirstAccentParamIndex(), 2u);
    // "Accent6" is entry 2 + 5 = 7 of the shorter list, and must still colour step 5 and no other.
    mTable.SetValue(0, kAccent + 5, 1.0f);
    EXPECT_EQ(Step(5)->GetForegroundFill(), juce::Colour(0xFF00FF00u));
}

// ---- Piano roll ----

class PianoRollTest : public UndoWidgetFixture
{
protected:
    // The journal checks below spell these ids out: "begin 54" is param 1 and "data 53 256" a
    // write of the 256-byte notes block.
    static constexpr std::int32_t kRunning = 50;
    static constexpr std::int32_t kCurrent = 51;
    static constexpr std::int32_t kInStep = 52;
    static constexpr std::int32_t kNotes = 53;
    static constexpr std::int32_t kParam1 = 54;
    static constexpr std::int32_t kParam2 = 55;
    static constexpr std::int32_t kLengths = 56;
    static constexpr std::int32_t kPoly = 57;
    static constexpr std::int32_t kRowLengths = 58;
    static constexpr int kRows = 4;
    static constexpr int kSteps = 16;

    void SetUp() override
    {
        UndoWidgetFixture::SetUp();
        AddParam(kRunning, "Running", 1.0f);
        AddParam(kCurrent, "Current");
        AddParam(kInStep, "InStep");
        // Three blocks of 4 * 16 = 64 floats, 256 bytes each, one float per cell. The roll refuses
        // another size.
        for (const auto& [id, name] : {std::pair<std::int32_t, const char*>{kNotes, "Notes"}, {kParam1, "P1"}, {kParam2, "P2"}})
            Data(AddParam(id, name), kRows * kSteps);
        // The shared track length is a list of the items "1" to "16", with the value spread over
        // indices 0..15: 1.0 is index 15, 16 steps, and n steps are (n - 1) / 15.
        std::vector<std::string>& items = AddParam(kLengths, "Length", 1.0f).items;
        for (int i = 1; i <= kSteps; ++i)
            items.push_back(std::to_string(i));
        AddParam(kPoly, "Poly");
        // One float per row, 16 bytes. It serves as the track length in polyrhythm, and as a block
        // of the wrong size where a whole grid is expected.
        Data(AddParam(kRowLengths, "RowLengths"), kRows);
    }

    // Makes the parameter a block of that many zero floats: a grid without notes.
    static void Data(TestParam& param, std::size_t floats)
    {
        param.data = true;
        param.bytes.assign(floats * sizeof(float), 0);
    }

    // 320 x 80 over 16 steps and 4 rows gives cells of 20 x 20, from which the pointer positions
    // in the tests are worked out. A repeated attribute is avoided by passing only those not
    // already written here.
    static std::string Gui(const std::string& attributes = std::string(), const std::string& roles = kAllRoles)
    {
        return "<pianoroll title=\"Roll\" x=\"0\" y=\"0\" w=\"320\" h=\"80\" rows-count=\"4\" steps-count=\"16\" " +
               attributes + ">" + roles + "</pianoroll>";
    }
    // The title names the role a parameter plays and `param` says which one plays it, so a test
    // can give a role to another parameter by changing the pair.
    static constexpr const char* kMandatory =
        "<multiple_params param=\"Running\" title=\"IsRunning\"/>"
        "<multiple_params param=\"Current\" title=\"PositionPointerCurrentStep\"/>"
        "<multiple_params param=\"InStep\" title=\"PositionPointerInStep\"/>"
        "<multiple_params param=\"Notes\" title=\"SequencerState\"/>";
    // Without the SequencerPolyrhythm role, all rows share one length, current step and in-step
    // position.
    static inline const std::string kAllRoles = std::string(kMandatory) +
                                                "<multiple_params param=\"P1\" title=\"SequencerParam1State\"/>"
                                                "<multiple_params param=\"P2\" title=\"SequencerParam2State\"/>"
                                                "<multiple_params param=\"Length\" title=\"TrackLength\"/>";

    // The two defaults differ, so a new note shows whether each value went into the right grid.
    PianoRoll* Make(const std::string& gui = Gui("param1-default-val=\"0.5\" param2-default-val=\"0.75\""))
    {
        if (!BuildWithHistory(gui))
            return nullptr;
        return Find<PianoRoll>("Roll");
    }

    // Reads the block in the parameter table, not the roll's own copy, and so shows what was
    // written back. An index outside the block gives 0, the same as an empty cell.
    float Stored(std::int32_t id, std::size_t index) const
    {
        float value = 0.0f;
        const std::vector<std::uint8_t>& bytes = const_cast<TestParamTable&>(mTable).Get(id).bytes;
        if ((index + 1) * sizeof(float) <= bytes.size())
            std::memcpy(&value, bytes.data() + index * sizeof(float), sizeof(float));
        return value;
    }

    // Sends the block through the table's SetData, so that a built roll takes it over; Data writes
    // into the entry without that and is meant for before the build.
    void SetGrid(std::int32_t id, const std::vector<float>& values)
    {
        mTable.SetData(0, id, values.data(), values.size() * sizeof(float));
    }

    // A click of the given button on cell (row, column) of the 320 x 80 roll (20 x 20 cells).
    static void Click(PianoRoll& roll, int row, int column, juce::ModifierKeys mods = kLeftClick)
    {
        // The middle of the cell, away from the edges where a press would stretch a note: row 2,
        // column 5 is (110, 50).
        const juce::Point<float> at(20.0f * static_cast<float>(column) + 10.0f, 20.0f * static_cast<float>(row) + 10.0f);
        // The hover is needed before the press: it is what sets the roll's drag mode.
        roll.mouseMove(DragEvent(roll, at, at, juce::ModifierKeys()));
        roll.mouseDown(DragEvent(roll, at, at, mods));
        roll.mouseUp(DragEvent(roll, at, at, mods));
    }
};

TEST_F(PianoRollTest, BuildErrors)
{
    const std::string notes16 = "<multiple_params param=\"Notes\" title=\"SequencerState\"/>";
    // The sizes are in bytes. Without steps-count the roll takes 32 steps, so the notes need 4 *
    // 32 * 4 = 512. Polyrhythm wants one float per row, 4 * 4 = 16, for the track length and for
    // the current step. The message about mandatory roles lists all four, even those that were
    // given. Without rows-count there are 4 rows, as the "4 x -2" case shows.
    const struct
    {
        std::string gui;
        std::string message;
    } cases[] = {
        {Gui("", "<multiple_params param=\"Running\" title=\"IsRunning\"/>" + notes16),
         "Piano Roll : unable to find mandatory parameter(s) : IsRunning, PositionPointerCurrentStep, "
         "PositionPointerInStep, SequencerState"},
        {"<pianoroll title=\"Roll\" x=\"0\" y=\"0\" w=\"320\" h=\"80\" rows-count=\"4\">" + kAllRoles + "</pianoroll>",
         "Piano Roll : Parameter SequencerState expected size is 512"},
        {Gui("", std::string(kMandatory) + "<multiple_params param=\"RowLengths\" title=\"SequencerParam2State\"/>"),
         "Piano Roll : Parameter SequencerParam2State expected size is 256"},
        {Gui("", kAllRoles + "<multiple_params param=\"Poly\" title=\"SequencerPolyrhythm\"/>"),
         "Piano Roll : Parameter TrackLength expected size is 16"},
        {Gui("", std::string(kMandatory) + "<multiple_params param=\"Poly\" title=\"SequencerPolyrhythm\"/>"),
         "Piano Roll Polyrhythm : Parameter TrackLength mandatory"},
        {Gui("", std::string(kMandatory) + "<multiple_params param=\"RowLengths\" title=\"TrackLength\"/>" +
                     "<multiple_params param=\"Poly\" title=\"SequencerPolyrhythm\"/>"),
         "Piano Roll : Parameter PositionPointerCurrentStep expected size is 16"},
        {"<pianoroll title=\"Roll\" x=\"0\" y=\"0\" w=\"320\" h=\"80\" rows-count=\"0\" steps-count=\"16\">" + kAllRoles +
             "</pianoroll>",
         "Piano Roll : rows-count and steps-count must be at least 1 (0 x 16)"},
        {"<pianoroll title=\"Roll\" x=\"0\" y=\"0\" w=\"320\" h=\"80\" steps-count=\"-2\">" + kAllRoles + "</pianoroll>",
         "Piano Roll : rows-count and steps-count must be at least 1 (4 x -2)"},
        {Gui("bg-dark=\"dusk\""), "Attribute color malformed dusk"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(BuildWithHistory(c.gui)) << c.gui;
        EXPECT_NE(Error().find(c.message), std::string::npos) << Error();
    }
}

TEST_F(PianoRollTest, AClickOnAnEmptyCellStoresANoteInsideEditGestures)
{
    PianoRoll* roll = Make();
    ASSERT_NE(roll, nullptr) << Error();
    mTable.journal.clear();
    Click(*roll, 2, 5);
    // Cell (2, 5) is float 5 + 2 * 16 = 37 of each block. A new note has length 1 and takes its
    // two values from the param defaults.
    EXPECT_FLOAT_EQ(Stored(kNotes, 5 + 2 * kSteps), 1.0f);
    EXPECT_FLOAT_EQ(Stored(kParam1, 5 + 2 * kSteps), 0.5f);
    EXPECT_FLOAT_EQ(Stored(kParam2, 5 + 2 * kSteps), 0.75f);
    // Each parameter written once inside its own begin / end, all in one undo step.
    for (const std::int32_t id : {kNotes, kParam1, kParam2, kLengths})
    {
        const std::string name = std::to_string(id);
        // The track length (56) is in the list too: the press opens a gesture for it along with
        // the three grids, though a click on a cell does not change the length.
        EXPECT_EQ(Count(mTable, "begin " + name), 1) << id;
        EXPECT_EQ(Count(mTable, "end " + name), 1) << id;
    }
    // The block is written as a whole, 64 floats or 256 bytes, even when one cell changed.
    EXPECT_EQ(Count(mTable, "data 53 256"), 1);
    EXPECT_FALSE(History().IsTransactionOpen());
    EXPECT_TRUE(roll->GetOpenGestures().empty());
    // A left click on the note keeps it; a right click removes it.
    Click(*roll, 2, 5);
    EXPECT_FLOAT_EQ(Stored(kNotes, 5 + 2 * kSteps), 1.0f);
    // The click before this one shows that the left button does not toggle a note, so removal
    // depends on the right button.
    Click(*roll, 2, 5, kRight);
    EXPECT_FLOAT_EQ(Stored(kNotes, 5 + 2 * kSteps), 0.0f);
    EXPECT_TRUE(AllClosed(mTable));
}

TEST_F(PianoRollTest, SlotsAndPolyrhythmWriteInGesturesOfTheirOwn)
{
    PianoRoll* roll = Make(Gui("edit=\"1\""));
    ASSERT_NE(roll, nullptr) << Error();
    // The click adds a note and also makes it the edited one, which SetEditedValue then works on.
    Click(*roll, 1, 3);
    ASSERT_EQ(roll->GetEditedStep(), (JuceVelquinLib::PianoRollCell{1, 3}));
    mTable.journal.clear();
    roll->SetEditedValue(PianoRoll::Edited::kParam1, 0.25f);
    roll->SetEditedValue(PianoRoll::Edited::kLength, 0.25f); // 4 of 16 steps
    // Each call has a gesture of its own, closed before the next begins. The note's length lives
    // in the notes grid, so the second pair is for 53 and not for the track length 56.
    EXPECT_EQ(GestureLines(mTable), (std::vector<std::string>{"begin 54", "end 54", "begin 53", "end 53"}));
    EXPECT_FLOAT_EQ(Stored(kParam1, 3 + kSteps), 0.25f);
    EXPECT_FLOAT_EQ(Stored(kNotes, 3 + kSteps), 4.0f);
    // Rows of their own lengths: turning polyrhythm off gives every row the longest and writes it back.
    AddParam(60, "RowCurrent");
    AddParam(61, "RowInStep");
    // In polyrhythm the current step and in-step roles need a float per row, so the single-valued
    // parameters 51 and 52 cannot be used and these blocks stand in.
    Data(mTable.Get(60), kRows);
    Data(mTable.Get(61), kRows);
    // Set before the build, so that the roll starts with polyrhythm on and takes a length per row.
    mTable.Get(kPoly).value = 1.0f;
    roll = Make(Gui("", "<multiple_params param=\"Running\" title=\"IsRunning\"/>"
                        "<multiple_params param=\"RowCurrent\" title=\"PositionPointerCurrentStep\"/>"
                        "<multiple_params param=\"RowInStep\" title=\"PositionPointerInStep\"/>"
                        "<multiple_params param=\"Notes\" title=\"SequencerState\"/>"
                        "<multiple_params param=\"RowLengths\" title=\"TrackLength\"/>"
                        "<multiple_params param=\"Poly\" title=\"SequencerPolyrhythm\"/>"));
    ASSERT_NE(roll, nullptr) << Error();
    SetGrid(kRowLengths, {16.0f, 12.0f, 8.0f, 10.0f});
    // Changes row 2 alone, from 8 to 5; with a shared length all four rows would follow.
    roll->SetTrackLength(2, 5);
    EXPECT_EQ(roll->GetTrackLengths(), (std::vector<float>{16.0f, 12.0f, 5.0f, 10.0f}));
    mTable.journal.clear();
    mTable.SetValue(0, kPoly, 0.0f);
    // Row 0's 16 is the longest, so every row becomes 16.
    EXPECT_EQ(roll->GetTrackLengths(), std::vector<float>(kRows, 16.0f));
    // The new lengths are written back once as one block of 4 floats, 16 bytes, in a gesture
    // opened for this although no mouse button is down.
    EXPECT_EQ(Count(mTable, "data 58 16"), 1);
    EXPECT_EQ(Count(mTable, "begin 58"), 1);
    EXPECT_TRUE(AllClosed(mTable));
}

TEST_F(PianoRollTest, NoteEdits)
{
    PianoRoll* roll = Make();
    ASSERT_NE(roll, nullptr) << Error();
    // Replaces the whole grid, so nothing an earlier edit left behind remains in any row.
    const auto withNote = [&](int row, int column, float length) {
        std::vector<float> grid(kRows * kSteps, 0.0f);
        grid[static_cast<std::size_t>(column + row * kSteps)] = length;
        SetGrid(kNotes, grid);
    };
    // A note of length 3 at step 4 of row 2.
    withNote(2, 4, 3.0f);
    // Length 3 from step 4 covers steps 4, 5 and 6, so step 7 is free. Row 4 and step 16 lie just
    // outside the grid and give -1 as an empty cell does.
    EXPECT_EQ(roll->FindNoteStart(2, 6), 4);
    EXPECT_EQ(roll->FindNoteStart(2, 7), -1);
    EXPECT_EQ(roll->FindNoteStart(4, 4), -1);
    EXPECT_EQ(roll->FindNoteStart(2, 16), -1);
    // Moving the start keeps the end at step 6: start 5 leaves 2 steps and start 1 gives 6.
    // SetNoteEnd takes the last covered step, so end 9 gives 9 - 4 + 1 = 6. A note of 3 fits from
    // step 13, as 13 + 3 = 16, but not from 14. An edit that does not fit leaves the note as it
    // was instead of clipping it.
    const struct
    {
        const char* what;
        std::function<void(PianoRoll&)> edit;
        std::vector<std::pair<int, float>> row2; // (column, length) of row 2's notes afterwards
        // Column of the note expected in row 3; -1 matches no column, so the row must then be
        // empty.
        int row3Note = -1;
    } cases[] = {
        {"add where a note lies changes nothing", [](PianoRoll& r) { r.AddNote(2, 5); }, {{4, 3.0f}}},
        {"add outside the grid", [](PianoRoll& r) { r.AddNote(2, 16); r.AddNote(-1, 3); }, {{4, 3.0f}}},
        {"remove from a covered cell", [](PianoRoll& r) { r.RemoveNote(2, 6); }, {}},
        {"start moved right", [](PianoRoll& r) { r.MoveNoteStart(2, 4, 5); }, {{5, 2.0f}}},
        {"start moved past its end", [](PianoRoll& r) { r.MoveNoteStart(2, 4, 8); }, {{4, 3.0f}}},
        {"start moved left", [](PianoRoll& r) { r.MoveNoteStart(2, 4, 1); }, {{1, 6.0f}}},
        {"end set", [](PianoRoll& r) { r.SetNoteEnd(2, 4, 9); }, {{4, 6.0f}}},
        {"end past the grid", [](PianoRoll& r) { r.SetNoteEnd(2, 4, 16); }, {{4, 3.0f}}},
        {"moved to the last fitting step", [](PianoRoll& r) { r.MoveNote(2, 4, 2, 13, false); }, {{13, 3.0f}}},
        {"moved past the end", [](PianoRoll& r) { r.MoveNote(2, 4, 2, 14, false); }, {{4, 3.0f}}},
        {"copied to row 3 with alt", [](PianoRoll& r) { r.MoveNote(2, 4, 3, 0, true); }, {{4, 3.0f}}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from the same single note, whatever the one before did.
        withNote(2, 4, 3.0f);
        c.edit(*roll);
        std::vector<std::pair<int, float>> notes;
        for (int column = 0; column < kSteps; ++column)
            if (roll->NoteAt(2, column) > 0.0f)
                notes.emplace_back(column, roll->NoteAt(2, column));
        EXPECT_EQ(notes, c.row2);
        // Runs for every case, so an edit meant for row 2 that spills into row 3 is caught as
        // well.
        for (int column = 0; column < kSteps; ++column)
            EXPECT_EQ(roll->NoteAt(3, column) > 0.0f, column == c.row3Note) << column;
    }
}

TEST_F(PianoRollTest, DragsStretchAndMoveNotesWithinTheGrid)
{
    PianoRoll* roll = Make();
    ASSERT_NE(roll, nullptr) << Error();
    const auto drag = [&](juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = kLeftClick) {
        roll->mouseMove(DragEvent(*roll, from, from, juce::ModifierKeys()));
        // Read between the hover and the press, as this is the mode the press will act on.
        const PianoRollDragMode mode = roll->GetDragMode();
        roll->mouseDown(DragEvent(*roll, from, from, mods));
        roll->mouseDrag(DragEvent(*roll, from, to, mods));
        roll->mouseUp(DragEvent(*roll, from, to, mods));
        return mode;
    };
    std::vector<float> grid(kRows * kSteps, 0.0f);
    // The note covers x 200..240 and y 20..40. The grabs below at x 238 and x 202 are both 2 px
    // inside an edge.
    grid[10 + 1 * kSteps] = 2.0f; // row 1, steps 10..11
    SetGrid(kNotes, grid);
    // The right edge dragged far right stops at the last step.
    EXPECT_EQ(drag({238, 30}, {318, 30}), PianoRollDragMode::kRightEdge);
    // x 318 is in step 15, so the note now covers steps 10..15: 15 - 10 + 1 = 6.
    EXPECT_FLOAT_EQ(roll->NoteAt(1, 10), 6.0f);
    // The left edge dragged past the end leaves one step at the last.
    EXPECT_EQ(drag({202, 30}, {318, 30}), PianoRollDragMode::kLeftEdge);
    // The end stays at step 15 while the start follows the pointer, which leaves 15 - 15 + 1 = 1
    // step. The note must also be gone from its old start.
    EXPECT_FLOAT_EQ(roll->NoteAt(1, 15), 1.0f);
    EXPECT_FLOAT_EQ(roll->NoteAt(1, 10), 0.0f);
    // A 4-step note moved towards the end stops at S - 4.
    grid.assign(kRows * kSteps, 0.0f);
    // The note covers steps 2..5 and is grabbed at x 70, in its second step. Dropped at x 310,
    // step 15, its start would be 14, which is too late for 4 steps, so it stops at 16 - 4 = 12.
    grid[2 + 3 * kSteps] = 4.0f;
    SetGrid(kNotes, grid);
    EXPECT_EQ(drag({70, 70}, {310, 70}), PianoRollDragMode::kMove);
    EXPECT_FLOAT_EQ(roll->NoteAt(3, 12), 4.0f);
    EXPECT_FLOAT_EQ(roll->NoteAt(3, 2), 0.0f);
    // Param 1's value drag: 25 px up adds 0.1 to every cell of the note (its values were 0).
    EXPECT_EQ(drag({255, 62}, {255, 37}), PianoRollDragMode::kValue1);
    // The value is stored in each of the four cells the note covers, 12..15, not just in its start
    // cell.
    for (int column = 12; column < 16; ++column)
        EXPECT_NEAR(roll->Param1At(3, column), 0.1f, 1e-5f) << column;
    EXPECT_TRUE(AllClosed(mTable));
    EXPECT_FALSE(History().IsTransactionOpen());
}

TEST_F(PianoRollTest, TrackLengthDragsReachTheHostInsideAGesture)
{
    PianoRoll* roll = Make();
    ASSERT_NE(roll, nullptr) << Error();
    mTable.SetValue(0, kLengths, 1.0f);
    // One length parameter serves all rows, so any row can be read to check it; the tests use rows
    // 0, 3 and 2.
    ASSERT_FLOAT_EQ(roll->GetTrackLengths()[0], 16.0f);
    mTable.SetValue(0, kLengths, 0.5f); // index 8: 9 steps
    EXPECT_FLOAT_EQ(roll->GetTrackLengths()[3], 9.0f);
    mTable.journal.clear();
    // The end line of 9 steps is at 9 * 20 = 180, so the pointer must be right on it for the hover
    // to pick the track length drag.
    const juce::Point<float> from(180, 10);
    roll->mouseMove(DragEvent(*roll, from, from, juce::ModifierKeys()));
    ASSERT_EQ(roll->GetDragMode(), PianoRollDragMode::kTrackLength);
    roll->mouseDown(DragEvent(*roll, from, from));
    roll->mouseDrag(DragEvent(*roll, from, {95, 10}));
    roll->mouseUp(DragEvent(*roll, from, {95, 10}));
    // Nearest boundary of x 95 is step 5: written back as (5 - 1) / 15.
    EXPECT_FLOAT_EQ(roll->GetTrackLengths()[2], 5.0f);
    EXPECT_EQ(Count(mTable, "begin 56"), 1);
    EXPECT_EQ(Count(mTable, "end 56"), 1);
    // Five steps are index 4 of 0..15, so the host gets 4 / 15 and not 5 / 16.
    EXPECT_NEAR(mTable.Get(kLengths).value, 4.0f / 15.0f, 1e-6f);
}

TEST_F(PianoRollTest, BlocksOfTheWrongSizeKeepTheGridLogged)
{
    PianoRoll* roll = Make();
    ASSERT_NE(roll, nullptr) << Error();
    std::vector<float> grid(kRows * kSteps, 0.0f);
    grid[7] = 2.0f;
    SetGrid(kNotes, grid);
    ASSERT_FLOAT_EQ(roll->NoteAt(0, 7), 2.0f);
    // The right size is 64 floats. 63 and 65 are one off on either side, 0 is an empty block and
    // 1024 is far too large.
    for (const std::size_t floats : {std::size_t{0}, std::size_t{63}, std::size_t{65}, std::size_t{1024}})
    {
        LogCapture log("gui error\n");
        // Filled with 3, so that a block copied even in part would show in cell 7, which holds 2.
        std::vector<float> wrong(floats, 3.0f);
        mTable.SetData(0, kNotes, wrong.data(), wrong.size() * sizeof(float));
        EXPECT_FLOAT_EQ(roll->NoteAt(0, 7), 2.0f) << floats;
        // The message gives the size in bytes: 63 floats are reported as 252.
        EXPECT_TRUE(log.Contains("Piano Roll : Parameter SequencerState block of " + std::to_string(floats * 4) +
                                 " bytes refused, expected size is 256: grid kept"))
            << floats;
    }
}

TEST_F(PianoRollTest, CellsThatAreNoNumbersOrTooLargeAreTamed)
{
    PianoRoll* roll = Make();
    ASSERT_NE(roll, nullptr) << Error();
    std::vector<float> grid(kRows * kSteps, 0.0f);
    // Cells that are no finite number become 0, so no note starts there. A huge finite length is
    // cut to 1048576 instead and stays a note.
    grid[0] = std::numeric_limits<float>::quiet_NaN();
    grid[1] = std::numeric_limits<float>::infinity();
    grid[kSteps] = 1e30f;
    SetGrid(kNotes, grid);
    EXPECT_EQ(roll->NoteAt(0, 0), 0.0f);
    EXPECT_EQ(roll->NoteAt(0, 1), 0.0f);
    EXPECT_EQ(roll->NoteAt(1, 0), 1048576.0f);
    // The note is far longer than the row, so it covers the last step too, and the search from
    // there still finds its start at 0.
    EXPECT_EQ(roll->FindNoteStart(1, 15), 0);
    roll->MoveNote(1, 0, 2, 3, false); // far too long to fit: nothing moves
    EXPECT_EQ(roll->NoteAt(1, 0), 1048576.0f);
    // Painting has to cope with a note that runs far beyond the grid; reaching the next line with
    // a valid image is the test.
    const juce::Image image = PaintImage(320, 80, [&](juce::Graphics& g) { roll->paintEntireComponent(g, false); });
    EXPECT_TRUE(image.isValid());
}

TEST_F(PianoRollTest, PositionsFollowTheEngine)
{
    PianoRoll* roll = Make();
    ASSERT_NE(roll, nullptr) << Error();
    std::vector<int> emitted;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(roll->GetSignal("CurrentStepChanged", entry));
    // The entry holds a pointer to the signal, and the cast must name its exact type, or Boost
    // throws bad_any_cast.
    auto* signal = boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value);
    // The slot writes to `emitted` by reference. The connection is declared after it and so is
    // dropped first, before the vector goes.
    const boost::signals2::scoped_connection connection = signal->connect([&](int step) { emitted.push_back(step); });
    // 1.0 with 16 steps puts every row at step 15, once; the same value again emits nothing.
    mTable.SetValue(0, kCurrent, 1.0f);
    mTable.SetValue(0, kCurrent, 1.0f);
    // 1.0 * 16 would be step 16, past the end, so the position is held at 15. The one value moves
    // all four rows, as this roll has no polyrhythm.
    EXPECT_EQ(roll->GetCurrentSteps(), std::vector<float>(kRows, 15.0f));
    // A single emission for four rows and two equal writes: the signal tells of a change of step,
    // not of each update.
    EXPECT_EQ(emitted, std::vector<int>{15});
    mTable.SetValue(0, kInStep, 0.25f);
    // The in-step position is a fraction passed on as it is, without scaling by the step count.
    EXPECT_EQ(roll->GetInStepPositions(), std::vector<float>(kRows, 0.25f));
    EXPECT_TRUE(roll->IsRunning());
}

TEST_F(PianoRollTest, NoteNames)
{
    // The octave is note / 12 - 2 and the name comes from the remainder: 60 gives 5 - 2 = 3 and
    // remainder 0, "C3"; 127 gives 10 - 2 = 8 and remainder 7, "G8". Numbers outside 0..127 are
    // held at the nearest end, so 128 reads as 127 and -5 as 0.
    const struct
    {
        std::int32_t note;
        const char* name;
    } cases[] = {{0, "C-2"}, {1, "C#-2"}, {60, "C3"}, {64, "E3"}, {127, "G8"}, {128, "G8"}, {-5, "C-2"}};
    for (const auto& c : cases)
        EXPECT_EQ(PianoRollNoteName(c.note), c.name) << c.note;
}

} // namespace
} // namespace Velquin::Testing
