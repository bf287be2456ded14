// The stepping button: each click moves a discrete parameter by its step with wrap or clamp, in one edit
// gesture, pressed only while held; a continuous parameter is logged and left alone; an assignment mode
// takes the click.
#include "WidgetTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/widgets/CircularButton.h"

#include <boost/any.hpp>

#include <functional>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::CircularButton;

// These ids appear in the journal lines, as in "begin 5". A test makes kWave discrete by giving it
// items. kLevel gets none, so it stays continuous.
constexpr std::int32_t kWave = 5;
constexpr std::int32_t kLevel = 6;

class CircularButtonTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(kWave, "Waveform", 0.0f);
        AddParam(kLevel, "Level", 0.0f);
    }

    // Builds a GUI that holds just this button and returns nullptr when the build is refused, with
    // the reason left in Error(). Each call builds anew, so use the pointer it returns and drop
    // the one from an earlier call.
    CircularButton* One(const std::string& attributes)
    {
        if (!Build(R"(<circularbutton title="C" x="0" y="0" w="40" h="20" )" + attributes + "/>"))
            return nullptr;
        return Find<CircularButton>("C");
    }

    // A full click at a point inside the 40 x 20 button. Tests that look at the state between
    // press and release send the two events themselves.
    void Click(CircularButton& button)
    {
        button.mouseDown(MouseEventAt(button, 5, 5));
        button.mouseUp(MouseEventAt(button, 5, 5));
    }

    // The journal without its "select" lines, which leaves the begin, set and end lines of the
    // edits. A search that may start only at position 0 is a prefix test.
    std::vector<std::string> Gestures() const
    {
        std::vector<std::string> result;
        for (const std::string& line : mTable.journal)
            if (line.rfind("select", 0) != 0)
                result.push_back(line);
        return result;
    }
};

TEST_F(CircularButtonTest, StepsWithWrapOrClamp)
{
    struct Case
    {
        int items;
        float value;
        const char* attributes;
        float expected;
    };
    // Values are normalised as index / (items - 1), so with five items 0.5 is index 2 and 0.75 is
    // index 3. A value between two items counts as the nearest: with three items 0.4 * 2 = 0.8,
    // which is index 1. A single item would make the divisor 0, hence its own case.
    const Case cases[] = {
        {5, 0.5f, "", 0.75f},                   // index 2 -> 3
        {5, 1.0f, "", 0.0f},                    // the last wraps to the first
        {5, 1.0f, R"(wrap="0")", 1.0f},         // or stays, written again
        {5, 0.0f, R"(step="-1")", 1.0f},        // back from the first to the last
        {5, 0.0f, R"(step="-1" wrap="0")", 0.0f},
        {5, 0.25f, R"(step="7")", 0.75f},       // (1 + 7) mod 5 = 3
        {1, 0.0f, "", 0.0f},                    // one item: always 0
        {3, 0.4f, R"(step="2147483647")", 1.0f}, // no overflow before the wrap: (1 + 2^31 - 1) mod 3 = 2
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> items;
        for (int i = 0; i < c.items; ++i)
            items.push_back("I" + std::to_string(i));
        mTable.Get(kWave).items = items;
        mTable.Get(kWave).value = c.value;
        CircularButton* button = One(std::string(R"(param="Waveform" )") + c.attributes);
        ASSERT_NE(button, nullptr) << Error();
        // Cleared after the build, so that the lines counted below come from the click alone.
        mTable.journal.clear();
        Click(*button);
        EXPECT_NEAR(mTable.Get(kWave).value, c.expected, 1e-6f) << c.items << " " << c.value << " " << c.attributes;
        // One gesture per click.
        const std::vector<std::string> gestures = Gestures();
        // Fatal, because the checks below index all three lines. The clamped cases need three as
        // well: a value that does not move is still written inside its gesture.
        ASSERT_EQ(gestures.size(), 3u) << c.attributes;
        EXPECT_EQ(gestures[0], "begin 5");
        EXPECT_EQ(gestures[1].rfind("set 5 ", 0), 0u);
        EXPECT_EQ(gestures[2], "end 5");
    }
}

TEST_F(CircularButtonTest, PressedWhileHeldAndStepsOnReleaseOrPress)
{
    mTable.Get(kWave).items = {"Sine", "Triangle", "Square"};
    CircularButton* button = One(R"(param="Waveform" monostable="0")");
    ASSERT_NE(button, nullptr) << Error();
    EXPECT_FALSE(button->IsToggleMode());
    int signalled = 0;
    // Starts outside the 0 to 1 range, so a signal that was never emitted cannot pass for a value.
    float signalledValue = -1.0f;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(button->GetSignal("ParameterValueChangedWithParamId", entry));
    // The cast must name the exact signal type held in the entry; boost::any_cast throws on any
    // other.
    boost::any_cast<boost::signals2::signal<void(int, float)>*>(entry.value)->connect([&](int id, float value) {
        signalled += id == kWave ? 1 : 0;
        signalledValue = value;
    });
    button->mouseDown(MouseEventAt(*button, 5, 5));
    EXPECT_TRUE(button->GetToggleState());
    // The press only shows the button as held; with these settings the step waits for the release.
    EXPECT_FLOAT_EQ(mTable.Get(kWave).value, 0.0f);
    // Released outside the button, it still steps.
    button->mouseUp(MouseEventAt(*button, 500, 500));
    EXPECT_FALSE(button->GetToggleState());
    EXPECT_FLOAT_EQ(mTable.Get(kWave).value, 0.5f);
    EXPECT_EQ(signalled, 1);
    EXPECT_FLOAT_EQ(signalledValue, 0.5f);
    // Sine -> Triangle -> Square -> Sine.
    Click(*button);
    EXPECT_FLOAT_EQ(mTable.Get(kWave).value, 1.0f);
    Click(*button);
    EXPECT_FLOAT_EQ(mTable.Get(kWave).value, 0.0f);
    // A parameter change does not press the button.
    mTable.SetValue(0, kWave, 1.0f);
    EXPECT_FALSE(button->GetToggleState());

    // The value is still 1.0, the last of three items. The press wraps it to 0.0, and the release
    // must leave it there: a second step would give 0.5.
    button = One(R"(param="Waveform" istrigonmousedown="1")");
    ASSERT_NE(button, nullptr) << Error();
    button->mouseDown(MouseEventAt(*button, 5, 5));
    EXPECT_FLOAT_EQ(mTable.Get(kWave).value, 0.0f);
    button->mouseUp(MouseEventAt(*button, 5, 5));
    EXPECT_FLOAT_EQ(mTable.Get(kWave).value, 0.0f);
}

TEST_F(CircularButtonTest, AContinuousParameterIsLoggedAndLeftAlone)
{
    // Capturing starts before the build, so the single message expected at the end covers the
    // build, the press and the release together.
    LogCapture log("param debug\n");
    CircularButton* button = One(R"(param="Level")");
    ASSERT_NE(button, nullptr) << Error();
    mTable.Get(kLevel).value = 0.3f;
    mTable.journal.clear();
    Click(*button);
    EXPECT_FLOAT_EQ(mTable.Get(kLevel).value, 0.3f);
    EXPECT_TRUE(Gestures().empty());
    EXPECT_EQ(log.Matching("Parameter is not discrete for circular button").size(), 1u);
}

TEST_F(CircularButtonTest, AnAssignmentModeOrADisabledButtonTakesNoStep)
{
    mTable.Get(kWave).items = {"Sine", "Triangle", "Square"};
    CircularButton* button = One(R"(param="Waveform")");
    ASSERT_NE(button, nullptr) << Error();
    // Switches the mode on directly in the button's first entry, without going through any menu.
    button->GetEntries().front().midi.mMidiLearnOn = true;
    mTable.journal.clear();
    button->mouseDown(MouseEventAt(*button, 5, 5));
    EXPECT_FALSE(button->GetToggleState());
    button->mouseUp(MouseEventAt(*button, 5, 5));
    // Compares the whole journal, not Gestures(), to show that press and release together select
    // the parameter once and edit nothing.
    EXPECT_EQ(mTable.journal, std::vector<std::string>{"select 5"});
    EXPECT_FLOAT_EQ(mTable.Get(kWave).value, 0.0f);

    // The mode goes off again first, so only the disabled state can explain the empty journal.
    button->GetEntries().front().midi.mMidiLearnOn = false;
    button->setEnabled(false);
    mTable.journal.clear();
    Click(*button);
    EXPECT_TRUE(mTable.journal.empty());
}

TEST_F(CircularButtonTest, RefusedAttributes)
{
    struct Case
    {
        const char* attributes;
        const char* error;
    };
    // Each attribute makes the whole build fail, so One() returns nullptr. The step 3000000000
    // lies above 2147483647, the largest 32-bit signed value.
    const Case cases[] = {
        {R"(param="Waveform" step="3000000000")", "attribute step too big"},
        {R"(param="Waveform" wrap="yes")", "wrap"},
        {R"(param="Waveform" bg-active-color="00FFFFFF")",
         "Cannot use transparentwhite colour for attribute bg-active-color on component circularbuttonas it is the "
         "default value"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(One(c.attributes), nullptr) << c.attributes;
        EXPECT_NE(Error().find(c.error), std::string::npos) << c.attributes << "\n" << Error();
    }
}

} // namespace
} // namespace Velquin::Testing
