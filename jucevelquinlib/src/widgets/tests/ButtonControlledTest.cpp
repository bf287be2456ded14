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

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ButtonControlled;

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

} // namespace
} // namespace Velquin::Testing
