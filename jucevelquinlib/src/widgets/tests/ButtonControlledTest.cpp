// The parameter-bound button: the state read from the parameter (continuous, discrete steps, inverted),
// clicks and slots writing the on or off value in one gesture (only the signal with "midi-only"), the
// attribute refusals, and the automatic reset's fade.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/widgets/ButtonControlled.h"
#include "platform/tests/MessageLoop.h"

#include <boost/any.hpp>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ButtonControlled;
using JuceVelquinLib::ButtonTimerReset;
using JuceVelquinLib::MidiAssignable;

constexpr std::int32_t kBypass = 3;
constexpr std::int32_t kMode = 4;

class ButtonControlledTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(kBypass, "Bypass", 0.0f);
        AddParam(kMode, "Mode", 0.0f).items = {"A", "B", "C", "D"};
    }

    ButtonControlled* One(const std::string& attributes)
    {
        if (!Build(R"(<buttoncontrolled title="B" x="0" y="0" w="40" h="20" )" + attributes + "/>"))
            return nullptr;
        return Find<ButtonControlled>("B");
    }

    void CallSlot(ButtonControlled& button, const std::string& name)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(button.GetSlot(name, entry)) << name;
        boost::any_cast<std::function<void()>>(entry.value)();
    }
};

TEST_F(ButtonControlledTest, ShowsTheParameterAndWritesTheOnOrOffValue)
{
    ButtonControlled* button = One(R"(param="Bypass" monostable="0")");
    ASSERT_NE(button, nullptr) << Error();
    EXPECT_FALSE(button->GetToggleState());
    // Any value above 0 reads as on; a change from the parameter never writes back.
    mTable.SetValue(0, kBypass, 0.3f);
    EXPECT_TRUE(button->GetToggleState());
    EXPECT_FLOAT_EQ(mTable.Get(kBypass).value, 0.3f);
    // A slot switching it off writes exactly the off value, then on the on value.
    CallSlot(*button, "SwitchOff");
    EXPECT_FLOAT_EQ(mTable.Get(kBypass).value, 0.0f);
    CallSlot(*button, "SwitchOn");
    EXPECT_FLOAT_EQ(mTable.Get(kBypass).value, 1.0f);
}

TEST_F(ButtonControlledTest, DiscreteStepsAndInversion)
{
    ButtonControlled* button = One(R"(param="Mode" monostable="0" state-on-discrete-value="2")");
    ASSERT_NE(button, nullptr) << Error();
    mTable.SetValue(0, kMode, 0.7f); // step 2
    EXPECT_TRUE(button->GetToggleState());
    mTable.SetValue(0, kMode, 0.9f); // step 3
    EXPECT_FALSE(button->GetToggleState());
    CallSlot(*button, "SwitchOn");
    EXPECT_FLOAT_EQ(mTable.Get(kMode).value, 2.0f / 3.0f);

    button = One(R"(param="Bypass" monostable="0" invert="1")");
    ASSERT_NE(button, nullptr) << Error();
    mTable.SetValue(0, kBypass, 1.0f);
    EXPECT_FALSE(button->GetToggleState());
    CallSlot(*button, "SwitchOn");
    EXPECT_FLOAT_EQ(mTable.Get(kBypass).value, 0.0f);
}

TEST_F(ButtonControlledTest, MidiOnlyNeverWritesTheParameter)
{
    ButtonControlled* button = One(R"(param="Bypass" monostable="0" midi-only="1")");
    ASSERT_NE(button, nullptr) << Error();
    CallSlot(*button, "SwitchOn");
    EXPECT_TRUE(button->GetToggleState());
    EXPECT_FLOAT_EQ(mTable.Get(kBypass).value, 0.0f);
}

TEST_F(ButtonControlledTest, RefusedAttributes)
{
    struct Case
    {
        const char* attributes;
        const char* error;
    };
    const Case cases[] = {
        {R"(param="Mode" state-on-value="1" state-on-discrete-value="1")",
         "buttoncontrolled B: state-on-value and state-on-discrete-value are exclusive."},
        {R"(param="Mode" state-on-discrete-value="4")",
         "buttoncontrolled B: using state-on-discrete-value=\"4\" but param has 4 discrete values."},
        {R"(param="Bypass" state-on-discrete-value="1")",
         "buttoncontrolled B: can't use state-on-discrete-value with non-discrete parameter.Bypass"},
        {R"(param="Bypass" state-off-discrete-value="1")",
         "buttoncontrolled B: can't use state-off-discrete-value with non-discrete parameter Bypass"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(One(c.attributes), nullptr) << c.attributes;
        EXPECT_NE(Error().find(c.error), std::string::npos) << c.attributes << "\n" << Error();
    }
}

TEST_F(ButtonControlledTest, AnAutomaticResetFadesOutThenShowsOff)
{
    ButtonControlled* button = One(R"(param="Bypass" monostable="0" automatic-reset-ms="100")");
    ASSERT_NE(button, nullptr) << Error();
    mTable.SetValue(0, kBypass, 1.0f);
    ASSERT_TRUE(button->GetToggleState());
    mTable.SetValue(0, kBypass, 0.0f);
    // Still on while it fades; the fade does not write the parameter.
    EXPECT_TRUE(button->GetToggleState());
    EXPECT_TRUE(VelquinTest::DispatchUntil([&] { return !button->GetToggleState(); }, std::chrono::seconds(2)));
    EXPECT_FLOAT_EQ(button->getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(mTable.Get(kBypass).value, 0.0f);
}

// The host's side of the binding: gestures and values, without the assignment selections.
std::vector<std::string> Edits(const std::vector<std::string>& journal)
{
    std::vector<std::string> edits;
    for (const std::string& line : journal)
        if (line.rfind("begin", 0) == 0 || line.rfind("set", 0) == 0 || line.rfind("end", 0) == 0)
            edits.push_back(line.substr(0, line.find(' ', line.find(' ') + 1)));
    return edits;
}

TEST_F(ButtonControlledTest, OneClickIsOneGesture)
{
    struct Case
    {
        const char* attributes;
        std::vector<std::string> pressEdits;   // after the press
        std::vector<std::string> releaseEdits; // after press and release
    };
    const std::vector<std::string> one = {"begin 3", "set 3", "end 3"};
    const std::vector<std::string> two = {"begin 3", "set 3", "end 3", "begin 3", "set 3", "end 3"};
    const Case cases[] = {
        {R"(monostable="0")", {}, one},                     // a toggle writes at the release
        {R"(monostable="0" istrigonmousedown="1")", one, one}, // or at the press
        {R"(monostable="1")", one, two},                    // a trigger: on at the press, off at the release
        {R"(monostable="1" istrigonmousedown="0")", {}, {}}, // never shows on: off again is no change
        {R"(monostable="0" midi-only="1")", {}, {}},
    };
    for (const Case& c : cases)
    {
        ButtonControlled* button = One(std::string(R"(param="Bypass" )") + c.attributes);
        ASSERT_NE(button, nullptr) << Error();
        button->SetForcedHover(true);
        mTable.journal.clear();
        button->mouseDown(MouseEventAt(*button, 5, 5));
        EXPECT_EQ(Edits(mTable.journal), c.pressEdits) << c.attributes;
        button->mouseUp(MouseEventAt(*button, 5, 5));
        EXPECT_EQ(Edits(mTable.journal), c.releaseEdits) << c.attributes;
        // Every click tells the controller first, for MIDI learn.
        ASSERT_FALSE(mTable.journal.empty());
        EXPECT_EQ(mTable.journal.front(), "select 3") << c.attributes;
    }
}

TEST_F(ButtonControlledTest, AnAssignmentModeTakesTheClick)
{
    ButtonControlled* button = One(R"(param="Bypass" monostable="0")");
    ASSERT_NE(button, nullptr) << Error();
    button->SetForcedHover(true);
    for (bool MidiAssignable::*mode :
         {&MidiAssignable::mMidiLearnOn, &MidiAssignable::mMapAssignModeOn, &MidiAssignable::mMacroAssignOn})
    {
        button->GetEntries().front().midi.*mode = true;
        mTable.journal.clear();
        button->mouseDown(MouseEventAt(*button, 5, 5));
        button->mouseUp(MouseEventAt(*button, 5, 5));
        EXPECT_EQ(mTable.journal, std::vector<std::string>{"select 3"});
        EXPECT_FALSE(button->GetToggleState());
        button->GetEntries().front().midi.*mode = false;
    }
}

TEST_F(ButtonControlledTest, TheFadeTickByTick)
{
    ButtonControlled* button = One(R"(param="Bypass" monostable="0" automatic-reset-ms="100")");
    ASSERT_NE(button, nullptr) << Error();
    mTable.SetValue(0, kBypass, 1.0f);
    mTable.SetValue(0, kBypass, 0.0f);
    ButtonTimerReset& timer = button->GetResetTimer();
    ASSERT_TRUE(timer.isTimerRunning());
    EXPECT_EQ(timer.getTimerInterval(), 10);
    EXPECT_EQ(timer.mStepsLeft, 10);
    struct Tick
    {
        float alpha;
        bool on;
        int next; // the next interval, 0 once stopped
    };
    // 100 ms: ten steps; the second interval is 100 - 100 = 0, raised to 1 ms; off below half.
    const Tick ticks[] = {{0.9f, true, 1},  {0.8f, true, 10}, {0.7f, true, 10},
                          {0.6f, true, 10}, {0.5f, true, 10}, {1.0f, false, 10}};
    for (const Tick& t : ticks)
    {
        timer.timerCallback();
        // JUCE keeps the alpha as a byte.
        EXPECT_NEAR(button->getAlpha(), t.alpha, 1.0f / 255.0f) << &t - ticks;
        EXPECT_EQ(button->GetToggleState(), t.on) << &t - ticks;
        EXPECT_EQ(timer.getTimerInterval(), t.next) << &t - ticks;
    }
    // The parameter coming back on during a fade shows on at once and stops it.
    mTable.SetValue(0, kBypass, 1.0f);
    mTable.SetValue(0, kBypass, 0.0f);
    timer.timerCallback();
    mTable.SetValue(0, kBypass, 1.0f);
    EXPECT_FALSE(timer.isTimerRunning());
    EXPECT_TRUE(button->GetToggleState());
    EXPECT_FLOAT_EQ(button->getAlpha(), 1.0f);
    // The fade never wrote the parameter.
    EXPECT_EQ(Edits(mTable.journal), std::vector<std::string>{});
    // A reset time of 0 or less shows off at once.
    button = One(R"(param="Bypass" monostable="0" automatic-reset-ms="-5")");
    ASSERT_NE(button, nullptr) << Error();
    mTable.SetValue(0, kBypass, 1.0f);
    mTable.SetValue(0, kBypass, 0.0f);
    EXPECT_FALSE(button->GetToggleState());
    EXPECT_FALSE(button->GetResetTimer().isTimerRunning());
}

TEST_F(ButtonControlledTest, ResetTimeTexts)
{
    struct Case
    {
        const char* value;
        const char* error; // empty: read as `ms`
        int ms;
    };
    const Case cases[] = {
        {" +250ms", "", 250},
        {"-3", "", -3},
        {"fast", "invalid stoi argument", 0},
        {"99999999999", "stoi argument out of range", 0},
    };
    for (const Case& c : cases)
    {
        ButtonControlled* button = One(std::string(R"(param="Bypass" automatic-reset-ms=")") + c.value + "\"");
        if (*c.error == '\0')
        {
            ASSERT_NE(button, nullptr) << c.value << Error();
            EXPECT_EQ(button->GetResetTimer().mResetTime, c.ms) << c.value;
        }
        else
        {
            EXPECT_EQ(button, nullptr) << c.value;
            EXPECT_NE(Error().find(c.error), std::string::npos) << c.value << "\n" << Error();
        }
    }
}

TEST_F(ButtonControlledTest, RefusalsCarryTheirLocation)
{
    EXPECT_EQ(One(R"(param="Mode" state-off-value="1" state-off-discrete-value="1")"), nullptr);
    EXPECT_NE(mBuilder->GetLastError().find(
                  "buttoncontrolled B: state-off-value and state-off-discrete-value are exclusive.("
                  "Velquin::JuceVelquinLib::ButtonControlled::SetButtonControlledAttributes:"),
              std::string::npos)
        << mBuilder->GetLastError();
    EXPECT_EQ(One(R"(param="Mode" state-off-discrete-value="7")"), nullptr);
    EXPECT_NE(Error().find("buttoncontrolled B: using state-off-discrete-value=\"7\" but param has 4 discrete values."),
              std::string::npos)
        << Error();
}

} // namespace
} // namespace Velquin::Testing
