#include "basictools/CException.h"
#include "basictools/math/mapping/InversePotardMapping.h"
#include "basictools/math/mapping/PotardMapping.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/math/mapping/TableMappings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace Velquin::MappingTools;

namespace {

std::string ErrorOf(const std::string& spec)
{
    try
    {
        PotardMappingUtils::GetMappingFromString(spec);
    }
    catch (const Velquin::CException& e)
    {
        return e.what();
    }
    return "(no CException)";
}

std::uint32_t Bits(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

const char* const kExpectedForm =
    " - Expected: Type(Order,Center), where order is a float and type can be X,InvX,Exp,BipolarExp,BipolarX";

} // namespace

TEST(MappingFactoryTest, DefaultSpecIsLinear)
{
    EXPECT_EQ(PotardMappingUtils::GetDefaultMappingSpec(), "linear");
    EXPECT_NE(dynamic_cast<const LinearPotardMapping*>(PotardMappingUtils::GetMappingFromString("linear")), nullptr);
}

TEST(MappingFactoryTest, ParametersAreReadAsOrderAndCentre)
{
    struct Case
    {
        const char* spec;
        float order;
        float centre;
    };
    const Case cases[] = {
        {"X", 1.0f, 0.5f},
        {"X(2)", 2.0f, 0.5f},
        {"BipolarVariableCenterInvPow(3,0.25)", 3.0f, 0.25f},
        {"X(1.5,0.3,0.7)", 1.5f, 0.7f}, // the order is the text before the last comma, read as far as it goes
        {"X(2abc)", 2.0f, 0.5f},
        {"X(-4.5e1)", -45.0f, 0.5f},
    };
    for (const Case& c : cases)
    {
        float order = -99.0f;
        float centre = -99.0f;
        PotardMappingUtils::ParseMappingParameters(c.spec, order, centre);
        EXPECT_FLOAT_EQ(order, c.order) << c.spec;
        EXPECT_FLOAT_EQ(centre, c.centre) << c.spec;
    }
}

TEST(MappingFactoryTest, EachTypeBuildsItsCurve)
{
    struct Case
    {
        const char* spec;
        float position;
        float expected;
        float tolerance;
    };
    const Case cases[] = {
        {"linear", 0.3f, 0.3f, 1e-6f},
        {"reverse", 0.3f, 0.7f, 1e-6f},
        {"X", 0.3f, 0.3f, 1e-6f}, // order 1: the identity
        {"X(2)", 0.5f, 0.25f, 1e-6f},
        {"InvX(2)", 0.5f, 0.75f, 1e-6f},
        {"Exp(3)", 0.5f, (std::exp(1.5f) - 1.0f) / (std::exp(3.0f) - 1.0f), 1e-6f},
        {"BipolarExp(3)", 0.5f, 0.5f, 1e-6f},
        {"BipolarX(2)", 0.75f, 0.625f, 1e-6f},
        {"BipolarVariableCenterInvPow(2,0.25)", 0.25f, 0.25f, 1e-6f},
        {"BipolarVariableCenterInvPow(2,0.25)", 0.125f, 0.0625f, 1e-6f},
        {"Harmonic", 0.1f, 1.0f, 1e-6f}, // order 1: the constant 1
        {"Harmonic(4)", 1.0f, 4.0f, 1e-6f},
        {"PiecewiseLinear(0.2)", 0.75f, 0.2f, 1e-6f},
        {"Inverse(2,5)", 0.0f, 1.0f, 1e-6f},
        {"StToFreq(8.175799,128)", 1.0f, 12543.85f, 0.05f},
        {"PotA", 0.5f, 0.0984f, 5e-5f},
        {"PotA(ignored)", 1.0f, 1.0f, 1e-5f},
        {"EnveloppeTime", 1.0f, 1.0f, 0.0f},
        {"MixerTime", 0.0f, 0.0f, 0.0f},
        {"VuMeter(abc)", 1.0f, 1.0f, 0.0f}, // no parameters: whatever is in parentheses is ignored
    };
    for (const Case& c : cases)
    {
        const IPotardMapping* curve = PotardMappingUtils::GetMappingFromString(c.spec);
        ASSERT_NE(curve, nullptr) << c.spec;
        EXPECT_NEAR(curve->Apply(c.position), c.expected, c.tolerance) << c.spec;
    }

    const auto* exp3 = dynamic_cast<const ExponentialPotardMapping*>(PotardMappingUtils::GetMappingFromString("Exp(3)"));
    ASSERT_NE(exp3, nullptr);
    EXPECT_FLOAT_EQ(exp3->GetK(), 3.0f);
    EXPECT_FLOAT_EQ(exp3->GetS(), 1.0f / (std::exp(3.0f) - 1.0f));

    const auto* potA = dynamic_cast<const ExponentialPotardMapping*>(PotardMappingUtils::GetMappingFromString("PotA"));
    ASSERT_NE(potA, nullptr);
    EXPECT_EQ(Bits(potA->GetK()), 0x408DBE60u);
    EXPECT_EQ(Bits(potA->GetS()), 0x3C45A9BBu);

    EXPECT_NE(dynamic_cast<const HarmonicMapping*>(PotardMappingUtils::GetMappingFromString("Harmonic")), nullptr);
    EXPECT_TRUE(PotardMappingUtils::GetMappingFromString("StToFreq(8.175799,128)")->GivesPlainValues());
}

TEST(MappingFactoryTest, CurvesAreCachedByTheWholeString)
{
    const IPotardMapping* first = PotardMappingUtils::GetMappingFromString("X(2)");
    EXPECT_EQ(PotardMappingUtils::GetMappingFromString("X(2)"), first);
    const IPotardMapping* other = PotardMappingUtils::GetMappingFromString("X(2.0)");
    EXPECT_NE(other, first);
    EXPECT_FLOAT_EQ(other->Apply(0.5f), first->Apply(0.5f));
}

TEST(MappingFactoryTest, BadCurveTextsThrowTheirMessages)
{
    struct Case
    {
        const char* spec;
        std::string message;
    };
    const Case cases[] = {
        {"Foo", "Potard Mapping not found Foo"},
        {"linear ", "Potard Mapping not found linear "},
        {"x(2)", "Potard Mapping not found x(2)"},
        {"X()", std::string("Not well formed mapping tag X()") + kExpectedForm},
        {"X(abc)", std::string("Not well formed mapping tag X(abc)") + kExpectedForm},
        {"X(2", std::string("Not well formed mapping tag X(2") + kExpectedForm},
        {"X(2,)", std::string("Not well formed mapping tag X(2,)") + kExpectedForm},
        {"X(", std::string("Not well formed mapping tag X(") + kExpectedForm},
        {"X(1e60)", std::string("Not well formed mapping tag X(1e60)") + kExpectedForm},
        {"linear(abc)", std::string("Not well formed mapping tag linear(abc)") + kExpectedForm},
        {"Inverse", "Max value must be bigger than min value"},
        {"Inverse(-1,2)", "Inverse Mapping range should not cross 0 value"},
        {"Inverse(5,2)", "Max value must be bigger than min value"},
    };
    for (const Case& c : cases)
    {
        const std::string error = ErrorOf(c.spec);
        EXPECT_EQ(error.compare(0, c.message.size(), c.message), 0) << c.spec << " gave: " << error;
        EXPECT_NE(error.find(".cpp:"), std::string::npos) << "no source location: " << error;
    }
    EXPECT_NE(ErrorOf("Foo").find("PotardMappingUtils"), std::string::npos);
}

// Curves whose parameters would divide by zero are refused, and a refused curve is not cached.
TEST(MappingFactoryTest, DivisionByZeroParametersAreRefusedEveryTime)
{
    const char* const specs[] = {"X(0)", "InvX(0)", "Exp(0)", "BipolarExp(0)", "BipolarX(0)",
                                 "BipolarVariableCenterInvPow(2,0)", "BipolarVariableCenterInvPow(2,1)",
                                 "Harmonic(0)", "PiecewiseLinear(1)", "PiecewiseLinear(0)", "StToFreq(0,128)",
                                 "StToFreq(8,1)"};
    for (const char* spec : specs)
    {
        const std::string first = ErrorOf(spec);
        EXPECT_EQ(first.rfind("(no CException)", 0), std::string::npos) << spec;
        EXPECT_EQ(ErrorOf(spec), first) << spec;
    }
}

// Two instances (or an instance and an open editor) may build curves at the same time.
TEST(MappingFactoryTest, ConcurrentCallersShareOneCurvePerString)
{
    constexpr int kThreads = 8;
    constexpr int kSpecs = 64;
    std::vector<std::string> specs;
    for (int i = 0; i < kSpecs; ++i)
        specs.push_back("X(" + std::to_string(1.0 + i / 16.0) + ",0.125)");
    std::vector<std::vector<const IPotardMapping*>> seen(kThreads, std::vector<const IPotardMapping*>(kSpecs));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            // Each thread walks the strings from its own starting point so that first uses collide.
            for (int k = 0; k < kSpecs; ++k)
            {
                const int i = (k + t * 7) % kSpecs;
                seen[t][i] = PotardMappingUtils::GetMappingFromString(specs[i]);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kSpecs; ++i)
    {
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(seen[t][i], seen[0][i]) << specs[i];
        EXPECT_EQ(PotardMappingUtils::GetMappingFromString(specs[i]), seen[0][i]);
    }
}
