// The histogram built from GUI XML: the five shapes and "Reset", restriction modes, the tools (pencil,
// line, baseline, scale, picked by modifiers), one edit gesture per bar a drag writes until mouse-up and
// one per bar for slots and double-clicks, the tooltip, the grow animation, drawing and every error.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/Histogram.h"

#include <boost/any.hpp>

#include <set>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Histogram;

// Bars count from 0, but parameter ids and journal lines count from 1: bar 2 is parameter "Bar2",
// has id 3 and shows up as "begin 3". Each test that builds a histogram binds its first bars to
// these parameters in that order.
class HistogramTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The default, 0.5, differs from the starting value, 0, so a bar set to its default can be
        // told from one put back to the foot or never written.
        for (std::int32_t i = 0; i < 16; ++i)
            AddParam(i + 1, "Bar" + std::to_string(i), 0.0f).defaultValue = 0.5f;
    }

    // "H", 320 x 100 (or `width`), over the first `params` bars.
    Histogram* Make(int bars, const std::string& attributes = std::string(), int params = -1, int width = 320)
    {
        // A negative count means one parameter for each bar. RefusedNodes passes its own count to
        // build nodes whose two numbers disagree.
        if (params < 0)
            params = bars;
        std::string children;
        for (int i = 0; i < params; ++i)
            children += "<multiple_params param=\"Bar" + std::to_string(i) + "\"/>";
        if (!Build(R"(<histogram title="H" x="0" y="0" w=")" + std::to_string(width) + R"(" h="100" bars-count=")" +
                   std::to_string(bars) + "\" " + attributes + ">" + children + "</histogram>"))
            return nullptr;
        // Clearing after the build leaves only what the test does next, so expectations can name
        // the whole journal or index into it. A second Make in the same test also drops the lines
        // of the first histogram.
        mTable.journal.clear();
        return Find<Histogram>("H");
    }

    // The cast must name the exact type stored in the entry, as boost::any_cast throws on any
    // other. A failed ASSERT leaves only this helper, not the test that called it, so the caller
    // runs on.
    static void Slot(Histogram& h, const std::string& name)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(h.GetSlot(name, entry)) << name;
        boost::any_cast<std::function<void()>>(entry.value)();
    }
    static void IntSlot(Histogram& h, const std::string& name, int value)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(h.GetSlot(name, entry)) << name;
        boost::any_cast<std::function<void(int)>>(entry.value)(value);
    }

    // Reads the parameters themselves, ids 1 to count. GetValues gives the levels the histogram
    // shows, and the two can differ, as with a shift or during the animation.
    std::vector<float> Params(int count)
    {
        std::vector<float> values;
        for (std::int32_t i = 1; i <= count; ++i)
            values.push_back(mTable.Get(i).value);
        return values;
    }

    // begin / end lines of the journal.
    std::vector<std::string> Gestures() const { return GestureLines(mTable); }

    static juce::ModifierKeys Left() { return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier); }
};

// The sizes are compared first because the loop indexes both vectors by the length of one. The
// tolerance lets three decimals stand for a fraction: 0.333 is about 0.0003 away from 1/3.
void ExpectValues(const std::vector<float>& actual, const std::vector<float>& expected, const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-3f) << what << " bar " << i;
}

TEST_F(HistogramTest, ShapesAndResetWriteEveryBarInAGestureOfItsOwn)
{
    struct Case
    {
        const char* slot;
        int bars;
        // With harmonic n = bar + 1, the sawtooth is 1/n, the square 1/n for odd n only, and the
        // triangle 1/n squared for odd n, so its third bar is 1/9 = 0.111. The triangle's phases
        // are 0.5 at harmonics 3 and 7, which is why that case needs 8 bars.
        std::vector<float> expected;
    } cases[] = {
        {"SineHarmonics", 4, {1, 0, 0, 0}},
        {"SawtoothHarmonics", 4, {1, 0.5f, 0.333f, 0.25f}},
        {"TriangleHarmonics", 4, {1, 0, 0.111f, 0}},
        {"SquareHarmonics", 4, {1, 0, 0.333f, 0}},
        {"TrianglePhases", 8, {0, 0, 0.5f, 0, 0, 0, 0.5f, 0}},
        {"Reset", 4, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // 0.7 is not an expected value in any case, so a bar that the slot skips fails the
        // comparison, also where the expected level is 0.
        for (std::int32_t i = 1; i <= 8; ++i)
            mTable.Get(i).value = 0.7f;
        Histogram* h = Make(c.bars);
        ASSERT_NE(h, nullptr) << Error();
        // Restricted bars are written too.
        IntSlot(*h, "SwitchRestriction", 1);
        Slot(*h, c.slot);
        ExpectValues(Params(c.bars), c.expected, c.slot);
        ExpectValues(h->GetValues(), c.expected, c.slot);
        // Each bar's gesture has to end before the next one begins. A drag differs here: it holds
        // the gestures of all its bars open together.
        std::vector<std::string> expected;
        for (int i = 1; i <= c.bars; ++i)
        {
            expected.push_back("begin " + std::to_string(i));
            expected.push_back("end " + std::to_string(i));
        }
        EXPECT_EQ(Gestures(), expected) << c.slot;
        EXPECT_TRUE(h->GetOpenGestures().empty()) << c.slot;
    }
}

TEST_F(HistogramTest, RestrictionModesLeaveAHarmonicSeriesEditable)
{
    struct Case
    {
        int mode;
        // Bars by index, so harmonic = index + 1: mode 1 leaves the odd harmonics, mode 2 the even
        // ones, mode 3 the powers of two (1, 2, 4, 8, 16) and mode 4 three times a power of two
        // (3, 6, 12).
        std::set<int> editable;
    } cases[] = {
        {0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {1, {0, 2, 4, 6, 8, 10, 12, 14}},
        {2, {1, 3, 5, 7, 9, 11, 13, 15}},
        {3, {0, 1, 3, 7, 15}},
        {4, {2, 5, 11}},
    };
    Histogram* h = Make(16);
    ASSERT_NE(h, nullptr) << Error();
    // One histogram goes through all the modes, so each switch has to replace the restriction
    // before it and not add to it.
    for (const Case& c : cases)
    {
        IntSlot(*h, "SwitchRestriction", c.mode);
        EXPECT_EQ(h->GetRestrictionMode(), c.mode);
        for (int bar = 0; bar < 16; ++bar)
            EXPECT_EQ(!h->IsRestricted(bar), c.editable.count(bar) == 1) << "mode " << c.mode << " bar " << bar;
    }
    // A restricted bar ignores the pencil; an editable one takes it.
    IntSlot(*h, "SwitchRestriction", 4);
    // Bars are 20 px wide here: x 10 is bar 0, restricted in mode 4, and x 50 is bar 2, the first
    // editable one. At y 20 of 100 the level is 0.8. The restricted press must not even open a
    // gesture.
    h->mouseDown(MouseEventAt(*h, 10, 20));
    h->mouseUp(MouseEventAt(*h, 10, 20));
    h->mouseDown(MouseEventAt(*h, 50, 20));
    h->mouseUp(MouseEventAt(*h, 50, 20));
    EXPECT_FLOAT_EQ(mTable.Get(1).value, 0.0f);
    EXPECT_NEAR(mTable.Get(3).value, 0.8f, 1e-5f);
    EXPECT_EQ(Gestures(), (std::vector<std::string>{"begin 3", "end 3"}));
}

TEST_F(HistogramTest, BarsAndLevelsUnderThePointer)
{
    Histogram* h = Make(16);
    ASSERT_NE(h, nullptr) << Error();
    // 100 / 20 px gives bar 5. Points beyond either side go to the nearest end bar, so a drag that
    // leaves the histogram still has a valid index.
    EXPECT_EQ(h->GetBarAndLevel(100, 50).first, 5) << "320 wide, 16 bars";
    EXPECT_EQ(h->GetBarAndLevel(-5, 50).first, 0);
    EXPECT_EQ(h->GetBarAndLevel(400, 50).first, 15);
    // The level is 1 - y / height, held to 0..1: y 25 gives 0.75, y -10 would give 1.1 and stops
    // at 1, y 130 would give -0.3 and stops at 0.
    EXPECT_FLOAT_EQ(h->GetBarAndLevel(0, 25).second, 0.75f);
    EXPECT_FLOAT_EQ(h->GetBarAndLevel(0, -10).second, 1.0f);
    EXPECT_FLOAT_EQ(h->GetBarAndLevel(0, 130).second, 0.0f);
}

TEST_F(HistogramTest, ToolsDrawOnTheBarsInOneGesturePerBarUntilMouseUp)
{
    struct Case
    {
        const char* name;
        int tool;
        juce::ModifierKeys mods;
        std::vector<float> start;
        std::vector<juce::Point<float>> path; // press, drags
        // The line is drawn anew from the press on every drag: the stop at (170, 60) would leave
        // bar 3 at 0.7, and the last point makes it 0.75. The baseline tool also fills bar 2,
        // which its single drag jumps over. Scaling multiplies by 1 + upward movement / height, so
        // 50 px turns 0.2 into 0.3 and takes 0.8 to 1.2, cut to 1.
        std::vector<float> expected;
        // The pressed bar comes first, then the bars a drag adds, in ascending order even when the
        // line runs right to left. Scaling opens no gesture for bars at 0, while a line does so
        // even for a bar it leaves at 0.
        std::vector<int> touched; // bars (1-based ids) whose gestures open, in order
    };
    const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    const auto shift = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    const auto alt = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    // 8 bars over 320 px: 40 px each; y 0 is level 1, y 100 level 0.
    const Case cases[] = {
        {"pencil over four bars", Histogram::kPencil, Left(), {0, 0, 0, 0, 0, 0, 0, 0},
         {{10, 90}, {50, 70}, {90, 50}, {130, 30}, {135, 20}},
         {0.1f, 0.3f, 0.5f, 0.8f, 0, 0, 0, 0}, {1, 2, 3, 4}},
        {"line from bar 2 at 1 to bar 6 at 0", Histogram::kLine, Left(), {0, 0, 0, 0, 0, 0, 0, 0},
         {{90, 0}, {170, 60}, {250, 100}},
         {0, 0, 1, 0.75f, 0.5f, 0.25f, 0, 0}, {3, 4, 5, 6, 7}},
        {"line drawn right to left", Histogram::kLine, Left(), {0, 0, 0, 0, 0, 0, 0, 0},
         {{250, 100}, {90, 0}},
         {0, 0, 1, 0.75f, 0.5f, 0.25f, 0, 0}, {7, 3, 4, 5, 6}},
        {"baseline over three bars", Histogram::kBaseline, Left(), {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0},
         {{50, 10}, {130, 10}},
         {0.5f, 0, 0, 0, 0.5f, 0, 0, 0}, {2, 3, 4}},
        {"scale up by half the height", Histogram::kScale, Left(), {0.2f, 0.4f, 0, 0.6f, 0.8f, 0, 0, 0},
         {{10, 60}, {10, 10}},
         {0.3f, 0.6f, 0, 0.9f, 1.0f, 0, 0, 0}, {1, 2, 4, 5}},
        {"by modifiers: right button resets", Histogram::kByModifiers, right, {0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 0},
         {{10, 10}, {90, 10}},
         {0, 0, 0, 0, 0, 0, 0, 0}, {1, 2, 3}},
        {"by modifiers: shift draws a line", Histogram::kByModifiers, shift, {0, 0, 0, 0, 0, 0, 0, 0},
         {{10, 0}, {90, 100}},
         {1, 0.5f, 0, 0, 0, 0, 0, 0}, {1, 2, 3}},
        {"by modifiers: alt scales", Histogram::kByModifiers, alt, {0.2f, 0, 0, 0, 0, 0, 0, 0},
         {{10, 100}, {10, 0}},
         {0.4f, 0, 0, 0, 0, 0, 0, 0}, {1}},
    };
    for (const Case& c : cases)
    {
        for (std::size_t i = 0; i < c.start.size(); ++i)
            mTable.Get(static_cast<std::int32_t>(i + 1)).value = c.start[i];
        Histogram* h = Make(8);
        ASSERT_NE(h, nullptr) << Error();
        // Brings the shown levels in line with the start values before the press, since the scale
        // cases work from them.
        for (std::int32_t i = 1; i <= 8; ++i)
            h->UpdateViewFromModel(i);
        IntSlot(*h, "SwitchTool", c.tool);
        h->mouseDown(MouseEventAt(*h, c.path[0].x, c.path[0].y, c.mods));
        for (std::size_t i = 1; i < c.path.size(); ++i)
            h->mouseDrag(MouseEventAt(*h, c.path[i].x, c.path[i].y, c.mods));
        ExpectValues(Params(8), c.expected, c.name);
        std::vector<std::string> begins;
        for (const int bar : c.touched)
            begins.push_back("begin " + std::to_string(bar));
        EXPECT_EQ(Gestures(), begins) << c.name << ": nothing ends before mouse-up";
        h->mouseUp(MouseEventAt(*h, c.path.back().x, c.path.back().y, c.mods));
        // The order in which gestures end is left open. One end for each touched bar and a total
        // of twice their number together rule out missing, doubled and stray lines.
        const std::vector<std::string> all = Gestures();
        EXPECT_EQ(all.size(), 2 * c.touched.size()) << c.name;
        for (const int bar : c.touched)
            EXPECT_EQ(std::count(all.begin(), all.end(), "end " + std::to_string(bar)), 1) << c.name << " " << bar;
        EXPECT_TRUE(h->GetOpenGestures().empty()) << c.name;
    }
}

TEST_F(HistogramTest, ScaleStepsMultiplyAndShownLevelsStopAtOne)
{
    mTable.Get(1).value = 0.4f;
    Histogram* h = Make(4);
    ASSERT_NE(h, nullptr) << Error();
    h->UpdateViewFromModel(1);
    h->SetTool(Histogram::kScale);
    h->mouseDown(MouseEventAt(*h, 10, 80));
    h->mouseDrag(MouseEventAt(*h, 10, 30)); // x 1.5: 0.6
    EXPECT_NEAR(h->GetValues()[0], 0.6f, 1e-5f);
    // The factor comes from the movement since the previous event, not since the press: 100 px
    // from the press would give a factor of 2 and 0.8 instead of 0.9.
    h->mouseDrag(MouseEventAt(*h, 10, -20)); // x 1.5 again: 0.9
    EXPECT_NEAR(h->GetValues()[0], 0.9f, 1e-5f);
    h->mouseDrag(MouseEventAt(*h, 10, -70)); // 1.35 shown as 1
    EXPECT_FLOAT_EQ(h->GetValues()[0], 1.0f);
    // Scaling has to go on from the uncut 1.35. From the shown 1.0 the same step would give 0.5.
    h->mouseDrag(MouseEventAt(*h, 10, -20)); // 1.35 / 2 = 0.675: the press value kept growing
    EXPECT_NEAR(h->GetValues()[0], 0.675f, 1e-4f);
    h->mouseUp(MouseEventAt(*h, 10, -20));
    EXPECT_EQ(Gestures(), (std::vector<std::string>{"begin 1", "end 1"}));
}

TEST_F(HistogramTest, AGestureClosesWhenTheHistogramIsDisabledOrGoes)
{
    Histogram* h = Make(4);
    ASSERT_NE(h, nullptr) << Error();
    h->mouseDown(MouseEventAt(*h, 10, 50));
    h->mouseDrag(MouseEventAt(*h, 100, 50));
    // Disabling in mid-drag has to end both open gestures at once, because no mouse-up follows in
    // this test.
    h->setEnabled(false);
    EXPECT_EQ(Gestures(), (std::vector<std::string>{"begin 1", "begin 2", "end 1", "end 2"}));
    h->setEnabled(true);
    mTable.journal.clear();
    // Enabling again does not resume the drag: without a new press, this movement to bar 2 must
    // neither open a gesture nor write.
    h->mouseDrag(MouseEventAt(*h, 200, 50));
    EXPECT_TRUE(Gestures().empty()) << "the cut drag writes nothing more";

    // x 300 is bar 3, id 4. The resets destroy the histogram with its gesture still open, so h
    // must not be used after them; only the journal is read.
    h->mouseDown(MouseEventAt(*h, 300, 50));
    mBuilder.reset();
    mRoot.reset();
    EXPECT_EQ(Gestures(), (std::vector<std::string>{"begin 4", "end 4"}));
}

TEST_F(HistogramTest, ADoubleClickSetsTheDefaultInAGestureEvenOnARestrictedBar)
{
    Histogram* h = Make(4);
    ASSERT_NE(h, nullptr) << Error();
    // Mode 2 restricts bar 0, the one that is double-clicked. The 0.5 written is the parameter's
    // default from SetUp; the pointer's height plays no part.
    h->SetRestriction(2);
    h->mouseDoubleClick(MouseEventAt(*h, 10, 50, Left(), 2));
    EXPECT_EQ(mTable.journal, (std::vector<std::string>{"begin 1", "set 1 0.5 notify", "end 1"}));
    EXPECT_FLOAT_EQ(h->GetValues()[0], 0.5f);
}

TEST_F(HistogramTest, SignedShiftedAndDiscreteBars)
{
    // Signed: the baseline is the middle.
    Histogram* h = Make(4, R"(signed="1")");
    ASSERT_NE(h, nullptr) << Error();
    EXPECT_FLOAT_EQ(h->GetBaseline(), 0.5f);
    ExpectValues(h->GetValues(), {0, 0, 0, 0}, "the parameters' values from the start");
    h->SetTool(Histogram::kBaseline);
    // y 10 would be level 0.9 for the pencil. The baseline tool ignores the height and writes the
    // signed baseline.
    h->mouseDown(MouseEventAt(*h, 10, 10));
    h->mouseUp(MouseEventAt(*h, 10, 10));
    EXPECT_FLOAT_EQ(mTable.Get(1).value, 0.5f) << "back to the middle";

    // Shift 0.5: the parameter holds the level shifted by one half, the display the level.
    h = Make(4, R"(shift="0.5")");
    ASSERT_NE(h, nullptr) << Error();
    // y 80 is level 0.2, so the parameter gets 0.2 + 0.5 = 0.7 while the shown level stays 0.2.
    h->mouseDown(MouseEventAt(*h, 10, 80));
    h->mouseUp(MouseEventAt(*h, 10, 80));
    EXPECT_NEAR(mTable.Get(1).value, 0.7f, 1e-5f);
    EXPECT_NEAR(h->GetValues()[0], 0.2f, 1e-5f);
    // Index 0 holds the gesture's begin, so the write is at index 1.
    EXPECT_EQ(mTable.journal[1], "set 1 0.7") << "continuous bars are set without notification";

    // Discrete with 4 items: k = 3 at level 0.8, written as ((3 + 2) mod 4) / 3 with notification.
    for (std::int32_t i = 1; i <= 4; ++i)
        mTable.Get(i).items = {"a", "b", "c", "d"};
    h = Make(4);
    ASSERT_NE(h, nullptr) << Error();
    // Level 0.8 lies in the top quarter of the height, hence item 3 of 0 to 3. Then (3 + 2) mod 4
    // = 1, and 1 / 3 is written as 0.333333.
    h->mouseDown(MouseEventAt(*h, 10, 20));
    h->mouseUp(MouseEventAt(*h, 10, 20));
    EXPECT_EQ(mTable.journal[1], "set 1 0.333333 notify");
}

TEST_F(HistogramTest, TheTooltipNamesTheHarmonicAndItsValue)
{
    mTable.Get(4).value = 0.25f;
    Histogram* h = Make(4);
    ASSERT_NE(h, nullptr) << Error();
    h->UpdateViewFromModel(4);
    // Bars are 80 px wide, so x 250 is bar 3, named as harmonic 4. A continuous value is shown
    // with three decimals, a discrete one by the name of its item.
    h->mouseMove(MouseEventAt(*h, 250, 50));
    EXPECT_EQ(h->GetTooltipText(), "Harmonic 4 Level: 0.250");
    h->SetTooltipLabel("Phase");
    mTable.Get(2).items = {"Off", "On"};
    mTable.SetValue(0, 2, 1.0f);
    h->mouseMove(MouseEventAt(*h, 100, 50));
    EXPECT_EQ(h->GetTooltipText(), "Harmonic 2 Phase: On");
}

TEST_F(HistogramTest, TheAnimationGrowsTheBarsWithoutTouchingTheParameters)
{
    Histogram* h = Make(4);
    ASSERT_NE(h, nullptr) << Error();
    Slot(*h, "SawtoothHarmonics");
    mTable.journal.clear();
    Slot(*h, "Animate");
    EXPECT_TRUE(h->IsAnimating());
    ExpectValues(h->GetValues(), {0, 0, 0, 0}, "from the baseline");
    // The timer is stepped by hand, so the test depends on neither real time nor a message loop.
    // Bar 0 has target 1, so its level equals the easing value e.
    h->timerCallback(); // step 0: e = 0
    h->timerCallback(); // step 1: t 0.1, e = 0.0008
    EXPECT_NEAR(h->GetValues()[0], 0.0008f, 1e-5f);
    // A model change retargets its bar and restarts the easing.
    mTable.SetValue(0, 2, 0.75f);
    // Steps of 0.1 from 0 to 1 take 11 calls after the restart. The limit of 12 leaves room for
    // them and keeps an animation that never ends from hanging the test.
    for (int i = 0; i < 12 && h->IsAnimating(); ++i)
        h->timerCallback();
    EXPECT_FALSE(h->IsAnimating());
    ExpectValues(h->GetValues(), {1, 0.75f, 0.333f, 0.25f}, "targets reached");
    // The SetValue call above adds no journal line of its own, so any entry here would be a write
    // by the histogram.
    EXPECT_TRUE(mTable.journal.empty());
}

TEST_F(HistogramTest, DrawsBarsTracksAndTheBaselineAndNothingWithoutWidth)
{
    mTable.Get(1).value = 1.0f;
    mTable.Get(2).value = 0.5f;
    Histogram* h = Make(4, R"(bg-color="FF000000" fg-color="FFFFFFFF")");
    ASSERT_NE(h, nullptr) << Error();
    h->UpdateViewFromModel(1);
    h->UpdateViewFromModel(2);
    h->SetRestriction(1); // bar 1 (harmonic 2) at alpha 0x7F
    const juce::Image image = PaintImage(320, 100, [&](juce::Graphics& g) { h->paintEntireComponent(g, false); });
    EXPECT_EQ(image.getPixelAt(40, 5).getBrightness(), 1.0f) << "full bar";
    // Alpha 0x7F is about 0.498, and the dark track, near 0.1, shows through the rest: 0.498 +
    // 0.502 x 0.1 is roughly 0.547. The bar's top is at y 50, so y 70 lies inside it and y 30
    // above it.
    EXPECT_NEAR(image.getPixelAt(120, 70).getBrightness(), 0.547f, 0.02f) << "restricted half bar";
    EXPECT_LT(image.getPixelAt(120, 30).getBrightness(), 0.15f) << "its track only";
    // Bar 3 has value 0, so a white pixel here can come only from the baseline.
    EXPECT_EQ(image.getPixelAt(250, 99).getBrightness(), 1.0f) << "the baseline at the foot";
    EXPECT_EQ(image.getPixelAt(0, 50).getBrightness(), 0.0f) << "the gap between bars";

    h->setSize(0, 100);
    // The image is 10 px wide although the histogram has no width, so there is a pixel that can
    // prove nothing was painted over the background.
    const juce::Image empty = PaintImage(10, 100, [&](juce::Graphics& g) { h->Draw(g); });
    EXPECT_EQ(empty.getPixelAt(5, 50).getARGB(), 0xFFD8D8D8u) << "nothing drawn";
    h->mouseDown(MouseEventAt(*h, 0, 50));
    h->mouseUp(MouseEventAt(*h, 0, 50));
    EXPECT_TRUE(mTable.journal.empty()) << "no bar under a point of a histogram without width";
}

TEST_F(HistogramTest, RefusedNodes)
{
    struct Case
    {
        int bars;
        const char* attributes;
        // One parameter for 0 or -2 bars is a mismatch too, yet the bars-count message is
        // expected, so that check has to come before the comparison of the two numbers.
        int params;
        const char* error;
    } cases[] = {
        {4, "", 3, "Histogram: The number of bars is different from the number of parameters"},
        {0, "", 1, "Histogram H: bars-count must be at least 1, not 0"},
        {-2, "", 1, "Histogram H: bars-count must be at least 1, not -2"},
        {4, R"(shift="half")", 4, "invalid stof argument"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Make(c.bars, c.attributes, c.params), nullptr) << c.error;
        // Looks for the message inside the error text, so anything added around it does not
        // matter.
        EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
    }
}

} // namespace
} // namespace Velquin::Testing
