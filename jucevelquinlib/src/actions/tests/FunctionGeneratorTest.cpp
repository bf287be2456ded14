// The function generator on a stepped timer (its callback called by hand): the sequences of each function
// type with the cycle's start value, values kept within 0..1, each write a gesture of its own, the speed
// parameter, and the creation errors.
#include "RoutingTestSupport.h"

#include "jucevelquinlib/src/actions/FunctionGenerator.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::FunctionGenerator;

// Drives a function generator by calling its timer callback directly, so the values depend on the
// number of ticks and not on real time. Each test builds a generator from an XML element, ticks
// it, and reads what reached the parameter table, either as the target's value after each tick or
// as the journal of gestures. The parameters are set up before the element is built, since the
// element refers to them by name. A generator keeps its place in the cycle between ticks, so the
// ticks already run decide what the next one writes.
class FunctionGeneratorTest : public RoutingFixture
{
protected:
    void SetUp() override
    {
        RoutingFixture::SetUp();
        AddParam(1, "Target");
        // The speed test relies on this start value of 1. Elements that attach only Target are not
        // affected by it.
        AddParam(2, "Speed", 1.0f);
        AddParam(3, "Other");
    }

    FunctionGenerator* Make(const std::string& attributes)
    {
        return MakeElement("<function-generator title=\"G\" param=\"Target\" " + attributes + "/>");
    }

    // Fetches the action by the title "G", so an element passed in must carry that title. The
    // build check is an EXPECT because googletest's ASSERT macros need a function returning void;
    // callers therefore test the pointer for null themselves.
    FunctionGenerator* MakeElement(const std::string& element)
    {
        EXPECT_EQ(ErrorOf(element), "<built>");
        return Action<FunctionGenerator>("G");
    }

    // The values of `ticks` ticks, as the target received them.
    std::vector<float> Run(FunctionGenerator& generator, int ticks)
    {
        std::vector<float> values;
        for (int i = 0; i < ticks; ++i)
        {
            // The tick writes the parameter before it returns, so the table can be read straight
            // away. A second call of Run goes on from where the first one stopped.
            generator.timerCallback();
            values.push_back(mTable.Get(1).value);
        }
        return values;
    }
};

void ExpectValues(const std::vector<float>& actual, const std::vector<float>& expected)
{
    // A failure leaves only this helper, not the calling test. It keeps the loop from reading past
    // the end of the shorter vector.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "tick " << i;
}

TEST_F(FunctionGeneratorTest, SequencesOfEachType)
{
    struct Case
    {
        const char* label;
        std::string attributes;
        std::vector<float> values;
    };
    // function-time 200 over increment-time 50: N = 4, five values a cycle, the start value first.
    const std::string n4 = "increment-time=\"50\" function-time=\"200\" ";
    // The sine is (1 + sin(2 * pi * i / 4)) / 2, giving 0.5, 1, 0.5, 0, 0.5; the last value of one
    // cycle equals the first of the next, so 0.5 comes twice running. The exponential is 1 -
    // e^(-5i / N): tick 1 of 10 gives 1 - e^-0.5 = 0.39346934. In the -1..2 case the limits are
    // clamped before the curve is scaled; clamping only the results would turn the second value,
    // -1 + 3 * 0.25 = -0.25, into 0 instead of 0.25.
    const std::vector<Case> cases = {
        {"linear", n4 + "function-type=\"linear\"", {0.f, 0.25f, 0.5f, 0.75f, 1.f, 0.f, 0.25f}},
        {"linear reversed", n4 + "function-type=\"linear\" reverse=\"1\"", {1.f, 0.75f, 0.5f, 0.25f, 0.f, 1.f}},
        {"square", n4 + "function-type=\"square\"", {1.f, 0.f, 1.f, 0.f, 1.f, 0.f}},
        {"sine", n4 + "function-type=\"sine\"", {0.5f, 1.f, 0.5f, 0.f, 0.5f, 0.5f, 1.f}},
        {"cosine 0.2..0.6", n4 + "function-type=\"cosine\" min-val=\"0.2\" max-val=\"0.6\"",
         {0.6f, 0.4f, 0.2f, 0.4f, 0.6f, 0.6f}},
        // Below 0 the values are held at 0.
        {"pure sine", n4 + "function-type=\"pure-sine\"", {0.f, 1.f, 0.f, 0.f, 0.f, 0.f}},
        {"pure cosine", n4 + "function-type=\"pure-cosine\"", {1.f, 0.f, 0.f, 0.f, 1.f, 0.f}},
        {"range -1..2 is 0..1", n4 + "function-type=\"linear\" min-val=\"-1\" max-val=\"2\"",
         {0.f, 0.25f, 0.5f, 0.75f, 1.f}},
        {"exponential, N = 10", "increment-time=\"10\" function-time=\"100\" function-type=\"exponential\"",
         {0.f, 0.39346934f, 0.63212056f, 0.77686983f, 0.86466472f, 0.917915f, 0.95021293f, 0.96980262f,
          0.98168436f, 0.98889100f, 0.99326205f, 0.f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        FunctionGenerator* generator = Make(c.attributes);
        ASSERT_NE(generator, nullptr);
        // The length of the expected list sets the number of ticks, so a case is extended past the
        // end of its cycle just by adding values.
        ExpectValues(Run(*generator, static_cast<int>(c.values.size())), c.values);
    }
}

TEST_F(FunctionGeneratorTest, EachTickIsAGestureOfItsOwn)
{
    FunctionGenerator* generator = Make("increment-time=\"50\" function-time=\"200\" function-type=\"linear\"");
    ASSERT_NE(generator, nullptr);
    Run(*generator, 2);
    // The first two ticks wrote 0 and 0.25, so the tick recorded next is the third, 2 / 4 = 0.5.
    // The whole journal is compared, so an extra write or a gesture left open would fail too.
    mTable.journal.clear();
    generator->timerCallback();
    EXPECT_EQ(mTable.journal, (std::vector<std::string>{"begin 1", "set 1 0.5 notify", "end 1"}));
}

TEST_F(FunctionGeneratorTest, TheSpeedParameterSetsThePeriod)
{
    // At 1 the period is one tick: a square wave whatever the type.
    FunctionGenerator* generator = MakeElement(
        R"(<function-generator title="G" increment-time="50" function-time="400" function-type="sine">)"
        R"(<multiple_params param="Target"/><multiple_params param="Speed"/></function-generator>)");
    ASSERT_NE(generator, nullptr);
    // The second attached parameter is the speed, and it takes the place of the element's
    // function-time of 400. The period is already one increment before the first tick.
    EXPECT_EQ(generator->GetFunctionTime(), 50);
    ExpectValues(Run(*generator, 4), {1.f, 0.f, 1.f, 0.f});
    // The effective type is kept apart from the type asked for, which is why the sine can come
    // back below once the period is long enough.
    EXPECT_EQ(generator->GetEffectiveType(), JuceVelquinLib::FunctionGeneratorSettings::kSquare);
    // At 0 it is "max-time" (10 s): 200 steps of the sine.
    mTable.SetValue(0, 2, 0.0f);
    generator->timerCallback();
    EXPECT_EQ(generator->GetFunctionTime(), 10000);
    // 10000 / 50 = 200.
    EXPECT_EQ(generator->GetSteps(), 200);
    EXPECT_EQ(generator->GetEffectiveType(), JuceVelquinLib::FunctionGeneratorSettings::kSine);
}

TEST_F(FunctionGeneratorTest, CreationErrors)
{
    // An increment of 50 is exactly half of 100 and is refused, while 49 passes. The later cases
    // use 49 so that they get past this check and reach the error they are about.
    const std::vector<BrokenGui> cases = {
        {"no increment", R"(<function-generator title="G" param="Target" function-time="200" function-type="linear"/>)",
         "Attribute (increment-time) required not defined"},
        {"no period", R"(<function-generator title="G" param="Target" increment-time="50" function-type="linear"/>)",
         "Attribute (function-time) required not defined"},
        {"increment not below half", R"(<function-generator title="G" param="Target" increment-time="50" function-time="100" function-type="linear"/>)",
         "Invalid increment time for this action"},
        {"no type", R"(<function-generator title="G" param="Target" increment-time="49" function-time="100"/>)",
         "Attribute (function-type) required not defined"},
        {"unknown type", R"(<function-generator title="G" param="Target" increment-time="49" function-time="100" function-type="saw"/>)",
         "Invalid function type : saw"},
        {"min without max", R"(<function-generator title="G" param="Target" increment-time="49" function-time="100" function-type="sine" min-val="0.2"/>)",
         "Attribute (max-val) required not defined"},
        {"min above max", R"(<function-generator title="G" param="Target" increment-time="49" function-time="100" function-type="sine" min-val="0.7" max-val="0.3"/>)",
         "Invalid range : min is higher than max"},
        {"three parameters", R"(<function-generator title="G" increment-time="49" function-time="100" function-type="sine"><multiple_params param="Target"/><multiple_params param="Speed"/><multiple_params param="Other"/></function-generator>)",
         "Too many parameters attached to this function, only 2 parameters can be used"},
    };
    for (const BrokenGui& c : cases)
        EXPECT_EQ(ErrorOf(c.actions), c.error) << c.label;
    // The counterpart to the cases above: the same times with a valid type and no range build
    // without error, so the messages come from each case's own fault.
    EXPECT_EQ(ErrorOf(R"(<function-generator title="G" param="Target" increment-time="49" function-time="100" function-type="linear"/>)"),
              "<built>");
}

} // namespace
} // namespace Velquin::Testing
