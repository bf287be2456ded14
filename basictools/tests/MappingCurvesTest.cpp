#include "basictools/CException.h"
#include "basictools/math/mapping/InversePotardMapping.h"
#include "basictools/math/mapping/Mapping.h"
#include "basictools/math/mapping/PotardMapping.h"
#include "basictools/math/mapping/TableMappings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Velquin::MappingTools;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Every curve kind, with parameters that exercise both pieces of the piecewise ones.
struct NamedCurve
{
    const char* name;
    std::shared_ptr<IPotardMapping> curve;
};

std::vector<NamedCurve> AllCurves()
{
    return {
        {"Linear", std::make_shared<LinearPotardMapping>()},
        {"Reverse", std::make_shared<ReversePotardMapping>()},
        {"X(2)", std::make_shared<PolynomialPotardMapping>(2.0f)},
        {"X(0.3)", std::make_shared<PolynomialPotardMapping>(0.3f)},
        {"InvX(3)", std::make_shared<InvPolynomialPotardMapping>(3.0f)},
        {"Exp(3)", std::make_shared<ExponentialPotardMapping>(3.0f, 1.0f / (std::exp(3.0f) - 1.0f))},
        {"Exp(-2)", std::make_shared<ExponentialPotardMapping>(-2.0f, 1.0f / (std::exp(-2.0f) - 1.0f))},
        {"BipolarExp(4)", std::make_shared<BipolarExpPotardMapping>(4.0f, 1.0f / (std::exp(4.0f) - 1.0f))},
        {"BipolarX(1.5)", std::make_shared<BipolarPolynomialPotardMapping>(1.5f)},
        {"BipolarVariableCenterInvPow(3,0.25)", std::make_shared<BipolarVariableCenterInvPowPotardMapping>(3.0f, 0.25f)},
        {"Harmonic(4)", std::make_shared<HarmonicMapping>(4.0f)},
        {"Harmonic(0.5)", std::make_shared<HarmonicMapping>(0.5f)},
        {"PiecewiseLinear(0.3)", std::make_shared<PiecewiseLinearPotardMapping>(0.3f)},
        {"Inverse(2,5)", std::make_shared<InversePotardMapping>(2.0f, 5.0f)},
        {"StToFreq(8.175799,128)", std::make_shared<SemiToneToFreqMapping>(8.175799f, 128.0f)},
        {"EnveloppeTime", std::make_shared<EnveloppeTimeMapping>()},
        {"MixerTime", std::make_shared<MixerTimeMapping>()},
        {"VuMeter", std::make_shared<VuMeterMapping>()},
    };
}

// Float rounding of the four-wide exponential and logarithm: a few units in the last place,
// measured against the size of the value.
bool CloseInFloat(float expected, float actual)
{
    const float tolerance = 1e-6f + 4e-6f * std::fabs(expected);
    return std::fabs(expected - actual) <= tolerance;
}

std::string MessageOf(const std::function<void()>& build)
{
    try
    {
        build();
    }
    catch (const Velquin::CException& e)
    {
        return e.what();
    }
    return "(no CException)";
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

TEST(MappingTest, ConversionsOfTheExamples)
{
    static const PolynomialPotardMapping squareCurve(2.0f);
    const IPotardMapping* square = &squareCurve;
    Mapping flipped(0.0f, 1.0f);
    flipped.mFlipped = true;
    struct Case
    {
        const char* what;
        Mapping mapping;
        bool toNormalized;
        float input;
        float expected;
    };
    const Case cases[] = {
        {"0..1 of 0.25", Mapping(0.0f, 1.0f), true, 0.25f, 0.25f},
        {"0..1 of 2 (clamped)", Mapping(0.0f, 1.0f), true, 2.0f, 1.0f},
        {"0..1 of -1 (clamped)", Mapping(0.0f, 1.0f), true, -1.0f, 0.0f},
        {"0..1 of NaN", Mapping(0.0f, 1.0f), true, kNaN, 0.0f},
        {"flipped, normalised 0", flipped, false, 0.0f, 1.0f},
        {"flipped, value 0.2", flipped, true, 0.2f, 0.8f},
        {"20..100 squared, normalised 0.5", Mapping(20.0f, 100.0f, square), false, 0.5f, 40.0f},
        {"20..100 squared, value 40", Mapping(20.0f, 100.0f, square), true, 40.0f, 0.5f},
        {"100..20 of 100", Mapping(100.0f, 20.0f), true, 100.0f, 0.0f},
        {"100..20 of 200 (clamped to 100)", Mapping(100.0f, 20.0f), true, 200.0f, 0.0f},
        {"100..20 of 20", Mapping(100.0f, 20.0f), true, 20.0f, 1.0f},
        {"100..20 of 0 (clamped to 20)", Mapping(100.0f, 20.0f), true, 0.0f, 1.0f},
        {"zero width", Mapping(5.0f, 5.0f), true, 7.0f, 0.0f},
        {"normalised above 1", Mapping(10.0f, 20.0f), false, 3.0f, 20.0f},
        {"normalised NaN", Mapping(10.0f, 20.0f), false, kNaN, 10.0f},
    };
    for (const Case& c : cases)
    {
        const float actual =
            c.toNormalized ? c.mapping.ValueToNormalized(c.input) : c.mapping.NormalizedToValue(c.input);
        EXPECT_NEAR(actual, c.expected, 1e-5f) << c.what;
    }
}

TEST(MappingTest, PlainValueCurvesIgnoreTheRange)
{
    const SemiToneToFreqMapping semitones(8.175799f, 128.0f);
    const Mapping a(0.0f, 1.0f, &semitones);
    const Mapping b(-5.0f, 3.0f, &semitones);
    EXPECT_NEAR(a.NormalizedToValue(1.0f), 12543.85f, 0.05f);
    EXPECT_FLOAT_EQ(b.NormalizedToValue(1.0f), a.NormalizedToValue(1.0f));
    EXPECT_NEAR(b.ValueToNormalized(440.0f), a.ValueToNormalized(440.0f), 1e-6f);
    EXPECT_NEAR(a.ValueToNormalized(a.NormalizedToValue(0.3f)), 0.3f, 1e-5f);
}

TEST(MappingTest, ConversionsAreTotalForEveryCurve)
{
    const float inputs[] = {-1e30f, -1.0f, 0.0f, 0.5f, 1.0f, 2.0f, 1e30f, kNaN,
                            std::numeric_limits<float>::infinity()};
    for (const NamedCurve& named : AllCurves())
    {
        for (bool flipped : {false, true})
        {
            Mapping mapping(-3.0f, 7.0f, named.curve.get());
            mapping.mFlipped = flipped;
            for (float input : inputs)
            {
                const float n = mapping.ValueToNormalized(input);
                EXPECT_TRUE(n >= 0.0f && n <= 1.0f) << named.name << " of " << input << " gave " << n;
                if (!named.curve->GivesPlainValues())
                {
                    const float v = mapping.NormalizedToValue(input);
                    EXPECT_TRUE(v >= -3.0f && v <= 7.0f) << named.name << " at " << input << " gave " << v;
                }
            }
        }
    }
}

TEST(MappingTest, IndexToNormalized)
{
    EXPECT_FLOAT_EQ(Mapping::IndexToNormalized(64, 128), 64.0f / 127.0f);
    EXPECT_FLOAT_EQ(Mapping::IndexToNormalized(2, 5), 0.5f);
    EXPECT_EQ(Mapping::IndexToNormalized(0, 1), 0.0f);
}

TEST(MappingTest, CopiesShareTheCurve)
{
    const Mapping original(1.0f, 2.0f);
    Mapping copy(original);
    EXPECT_EQ(copy.mCurve, original.mCurve);
    EXPECT_EQ(copy.mPrecision, -1);
    EXPECT_EQ(copy.mPrecisionFineTune, -1);
    EXPECT_FALSE(copy.mFlipped);
}

// Instances that load at the same time all get the one shared linear curve.
TEST(MappingTest, SharedLinearCurveIsOneObjectAcrossThreads)
{
    constexpr int kThreads = 8;
    std::vector<const IPotardMapping*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&seen, t] { seen[t] = Mapping(0.0f, 1.0f).mCurve; });
    for (std::thread& thread : threads)
        thread.join();
    for (const IPotardMapping* curve : seen)
    {
        EXPECT_EQ(curve, seen[0]);
        EXPECT_FLOAT_EQ(curve->Apply(0.3f), 0.3f);
    }
}

TEST(MappingTest, Log10MappingRunsOnALogarithmicAxis)
{
    const Log10Mapping axis(10.0f, 30000.0f);
    EXPECT_FLOAT_EQ(axis.ValueToNormalized(10.0f), 0.0f);
    EXPECT_FLOAT_EQ(axis.ValueToNormalized(30000.0f), 1.0f);
    EXPECT_FLOAT_EQ(axis.ValueToNormalized(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(axis.ValueToNormalized(1e9f), 1.0f);
    EXPECT_NEAR(axis.NormalizedToValue(0.5f), std::sqrt(10.0f * 30000.0f), 0.05f);
    EXPECT_NEAR(axis.ValueToNormalized(axis.NormalizedToValue(0.37f)), 0.37f, 1e-5f);
    EXPECT_FLOAT_EQ(axis.NormalizedToValue(-4.0f), 10.0f);
    EXPECT_FLOAT_EQ(axis.NormalizedToValue(kNaN), 10.0f);
}

TEST(MappingCurveTest, ValuesOfTheExamples)
{
    const float envelope[] = {0.0f, 0.00027507564f, 0.0010502888f, 0.0021755984f, 0.0035509765f,
                              0.005501513f, 0.008077221f, 0.01192828f};
    const float potA = 0.012064393f;
    const ExponentialPotardMapping potACurve(4.4294891f, potA);
    const HarmonicMapping harmonic(4.0f);
    const BipolarPolynomialPotardMapping bipolar(1.5f);
    const EnveloppeTimeMapping envelopeCurve;
    const MixerTimeMapping mixer;
    const VuMeterMapping vu;
    const InversePotardMapping inverse(2.0f, 5.0f);
    const PiecewiseLinearPotardMapping piecewise(0.3f);
    const BipolarVariableCenterInvPowPotardMapping centred(2.0f, 0.25f);
    struct Case
    {
        const char* what;
        float actual;
        float expected;
        float tolerance;
    };
    const Case cases[] = {
        {"Harmonic(4) at 0", harmonic.Apply(0.0f), 0.25f, 1e-6f},
        {"Harmonic(4) at 0.5", harmonic.Apply(0.5f), 1.0f, 1e-6f},
        {"Harmonic(4) at 1", harmonic.Apply(1.0f), 4.0f, 1e-6f},
        {"Harmonic(4) inverse of 0.25", harmonic.Invert(0.25f), 0.0f, 1e-6f},
        {"Harmonic(4) inverse of 1", harmonic.Invert(1.0f), 0.5f, 1e-6f},
        {"Harmonic(4) inverse of 4", harmonic.Invert(4.0f), 1.0f, 1e-6f},
        {"Harmonic(1) is the constant 1", HarmonicMapping(1.0f).Apply(0.1f), 1.0f, 1e-6f},
        {"Harmonic(1) inverse", HarmonicMapping(1.0f).Invert(0.3f), 0.5f, 1e-6f},
        {"BipolarX odd symmetry", bipolar.Apply(0.25f), 1.0f - bipolar.Apply(0.75f), 1e-6f},
        {"BipolarX centre", bipolar.Apply(0.5f), 0.5f, 1e-6f},
        {"PotA at 0.5", potACurve.Apply(0.5f), 0.0984f, 5e-5f},
        {"PotA at 1", potACurve.Apply(1.0f), 1.0f, 1e-5f},
        {"Envelope at 0.025", envelopeCurve.Apply(0.025f), (envelope[0] + envelope[1]) / 2.0f, 1e-9f},
        {"Envelope at 0.35", envelopeCurve.Apply(0.35f), envelope[7], 1e-7f},
        {"Envelope inverse of T[7]", envelopeCurve.Invert(envelope[7]), 0.35f, 1e-6f},
        {"Envelope below 0", envelopeCurve.Apply(-0.5f), 0.0f, 0.0f},
        {"Envelope NaN", envelopeCurve.Invert(kNaN), 0.0f, 0.0f},
        {"Envelope above 1", envelopeCurve.Invert(3.0f), 1.0f, 0.0f},
        {"Mixer at 1/9", mixer.Apply(1.0f / 9.0f), 0.0014065391f, 1e-7f},
        {"Mixer inverse of T[8]", mixer.Invert(0.55262184f), 8.0f / 9.0f, 1e-6f},
        {"VuMeter inverse of 0", vu.Invert(0.0f), 0.0f, 1e-6f},
        {"VuMeter inverse of 1/3", vu.Invert(1.0f / 3.0f), 0.5f, 1e-5f},
        {"VuMeter inverse of 1", vu.Invert(1.0f), 0.95f, 1e-5f},
        {"VuMeter at 1", vu.Apply(1.0f), 1.0f, 0.0f},
        {"VuMeter at 0.99", vu.Apply(0.99f), 0.0f, 0.0f},
        {"Inverse(2,5) at 0", inverse.Apply(0.0f), 1.0f, 1e-6f},
        {"Inverse(2,5) at 1", inverse.Apply(1.0f), 0.0f, 1e-6f},
        {"PiecewiseLinear(0.3) at 0.75", piecewise.Apply(0.75f), 0.3f, 1e-6f},
        {"PiecewiseLinear(0.3) inverse of 0.3", piecewise.Invert(0.3f), 0.75f, 1e-6f},
        {"PiecewiseLinear inverse clamped", piecewise.Invert(5.0f), 1.0f, 0.0f},
        {"Centre 0.25 stays", centred.Apply(0.25f), 0.25f, 1e-6f},
        {"StToFreq at 1", SemiToneToFreqMapping(8.175799f, 128.0f).Apply(1.0f), 12543.85f, 0.05f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.actual, c.expected, c.tolerance) << c.what;
}

TEST(MappingCurveTest, InvertUndoesApply)
{
    for (const NamedCurve& named : AllCurves())
    {
        if (std::string(named.name) == "VuMeter") // a scale in one direction only
            continue;
        for (int i = 0; i <= 20; ++i)
        {
            const float x = static_cast<float>(i) / 20.0f;
            const float back = named.curve->Invert(named.curve->Apply(x));
            EXPECT_NEAR(back, x, 2e-4f) << named.name << " at " << x;
        }
    }
}

// The double forms follow the float curves and undo each other far closer than float does, so a value
// converted through them is rounded once; a mapping that converts as another is told by range, curve and
// direction.
TEST(MappingCurveTest, DoubleFormsFollowTheCurvesAndUndoEachOther)
{
    for (const NamedCurve& named : AllCurves())
    {
        const std::string name = named.name;
        const bool table = name == "EnveloppeTime" || name == "MixerTime" || name == "VuMeter";
        for (int i = 0; i <= 20; ++i)
        {
            const double x = 0.05 * i;
            const double y = named.curve->ApplyPrecise(x);
            const float expected = named.curve->Apply(static_cast<float>(x));
            EXPECT_NEAR(y, expected, 1e-5 + 1e-5 * std::fabs(expected)) << name << " at " << x;
            if (!table)
                EXPECT_NEAR(named.curve->InvertPrecise(y), x, 1e-9) << name << " at " << x;
        }
    }
    const Mapping depth(0.0f, 5.0f);
    const Mapping percent(0.0f, 100.0f);
    EXPECT_TRUE(depth.ConvertsAs(Mapping(0.0f, 5.0f)));
    EXPECT_FALSE(depth.ConvertsAs(percent));
    Mapping flipped = depth;
    flipped.mFlipped = true;
    EXPECT_FALSE(depth.ConvertsAs(flipped));
    Mapping precise = depth;
    precise.mPrecision = 2; // the editor's rounding, not the conversion
    EXPECT_TRUE(depth.ConvertsAs(precise));
    EXPECT_EQ(static_cast<float>(depth.ValueToNormalizedPrecise(percent.NormalizedToValuePrecise(0.03))), 0.6f);
    const Log10Mapping log10(20.0f, 20000.0f);
    EXPECT_NEAR(log10.ValueToNormalizedPrecise(log10.NormalizedToValuePrecise(0.3)), 0.3, 1e-12);
}

TEST(MappingCurveTest, InverseCurveRefusesARangeAcrossZeroOrReversed)
{
    EXPECT_TRUE(StartsWith(MessageOf([] { InversePotardMapping{-1.0f, 2.0f}; }),
                           "Inverse Mapping range should not cross 0 value"));
    EXPECT_TRUE(StartsWith(MessageOf([] { InversePotardMapping{0.0f, 2.0f}; }),
                           "Inverse Mapping range should not cross 0 value"));
    EXPECT_TRUE(StartsWith(MessageOf([] { InversePotardMapping{5.0f, 2.0f}; }),
                           "Max value must be bigger than min value"));
    EXPECT_NE(MessageOf([] { InversePotardMapping{5.0f, 2.0f}; }).find("InversePotardMapping"), std::string::npos);
    EXPECT_NO_THROW(InversePotardMapping(-5.0f, -2.0f));
}

// Parameters for which a curve would divide by zero are refused when the curve is built.
TEST(MappingCurveTest, ParametersThatDivideByZeroAreRefused)
{
    struct Case
    {
        const char* what;
        std::function<void()> build;
        const char* mentions;
    };
    const Case cases[] = {
        {"X(0)", [] { PolynomialPotardMapping{0.0f}; }, "order"},
        {"X(-1)", [] { PolynomialPotardMapping{-1.0f}; }, "order"},
        {"X(NaN)", [] { PolynomialPotardMapping{kNaN}; }, "order"},
        {"InvX(0)", [] { InvPolynomialPotardMapping{0.0f}; }, "order"},
        {"BipolarX(0)", [] { BipolarPolynomialPotardMapping{0.0f}; }, "order"},
        {"Exp(0)", [] { ExponentialPotardMapping{0.0f, 1.0f / (std::exp(0.0f) - 1.0f)}; }, "not 0"},
        {"BipolarExp(0)", [] { BipolarExpPotardMapping{0.0f, 1.0f}; }, "not 0"},
        {"Exp of tiny k (s infinite)", [] { ExponentialPotardMapping{1e-9f, 1.0f / (std::exp(1e-9f) - 1.0f)}; },
         "not 0"},
        {"centre 0", [] { BipolarVariableCenterInvPowPotardMapping{2.0f, 0.0f}; }, "centre"},
        {"centre 1", [] { BipolarVariableCenterInvPowPotardMapping{2.0f, 1.0f}; }, "centre"},
        {"centred order 0", [] { BipolarVariableCenterInvPowPotardMapping{0.0f, 0.5f}; }, "order"},
        {"Harmonic(0)", [] { HarmonicMapping{0.0f}; }, "order"},
        {"Harmonic(-1)", [] { HarmonicMapping{-1.0f}; }, "order"},
        {"PiecewiseLinear(0)", [] { PiecewiseLinearPotardMapping{0.0f}; }, "neither 0 nor 1"},
        {"PiecewiseLinear(1)", [] { PiecewiseLinearPotardMapping{1.0f}; }, "neither 0 nor 1"},
        {"StToFreq(0,128)", [] { SemiToneToFreqMapping{0.0f, 128.0f}; }, "base frequency"},
        {"StToFreq(8,1)", [] { SemiToneToFreqMapping{8.0f, 1.0f}; }, "semitones"},
    };
    for (const Case& c : cases)
        EXPECT_NE(MessageOf(c.build).find(c.mentions), std::string::npos) << c.what << ": " << MessageOf(c.build);
}

// The block form transforms every value, the tail after the last group of four included, and agrees
// with the scalar curve.
TEST(MappingCurveTest, ApplyToBlockMatchesApplyForEveryCountAndCurve)
{
    std::vector<float> positions;
    for (int i = 0; i <= 40; ++i)
        positions.push_back(static_cast<float>(i) / 40.0f);
    positions.push_back(0.25f); // the centre of the variable-centre curve
    positions.push_back(1e-7f);
    positions.push_back(0.9999999f);

    for (const NamedCurve& named : AllCurves())
    {
        for (std::uint32_t count = 0; count <= 13; ++count)
        {
            for (std::size_t start = 0; start + count <= positions.size(); start += 7)
            {
                std::vector<float> block(positions.begin() + start, positions.begin() + start + count);
                named.curve->ApplyToBlock(block.data(), count);
                for (std::uint32_t i = 0; i < count; ++i)
                {
                    const float expected = named.curve->Apply(positions[start + i]);
                    EXPECT_TRUE(CloseInFloat(expected, block[i]))
                        << named.name << " count " << count << " at " << positions[start + i] << ": " << block[i]
                        << " instead of " << expected;
                }
            }
        }
    }
}

TEST(MappingCurveTest, ApplyToBlockChangesTheTailOfSix)
{
    const ExponentialPotardMapping curve(3.0f, 1.0f / (std::exp(3.0f) - 1.0f));
    float block[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    curve.ApplyToBlock(block, 6);
    EXPECT_NEAR(block[4], curve.Apply(0.5f), 1e-6f);
    EXPECT_NEAR(block[5], curve.Apply(0.6f), 1e-6f);
    EXPECT_NE(block[5], 0.6f);
}
