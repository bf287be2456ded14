// The easing curves: the names and their numbers, the lookup's refusals, and every curve's values at the
// quarters, worked out from the curves' formulas in double precision.
#include "jucevelquinlib/src/actions/Easing.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace Velquin::Testing {
namespace {

using namespace JuceVelquinLib;

// Checks the easing lookup and the curve computation against one table that pairs a name, a number
// and five expected values for each curve. The first test walks the table, looks up the name and
// then computes with the row's own number, so a lookup error and a formula error show up
// separately. The other two tests cover what the table cannot: ends that are exact to the bit, and
// names, numbers and positions outside the known ranges. They share only constant data, so their
// order does not matter.
struct CurveRow
{
    const char* name;
    EasingType type;
    std::array<float, 5> values; // at 0, 0.25, 0.5, 0.75, 1
};

// Rows can be cross-checked by hand. An Out curve is its In curve turned round, 1 - In(1 - t):
// OutCubic at 0.25 is 1 - 0.4218750 = 0.5781250. An InOut curve at 0.25 is half its In curve at
// 0.5, as in InOutQuad's 0.2500000 / 2 = 0.1250000; BackEaseInOut is the exception.
constexpr CurveRow kCurves[] = {
    {"Linear", 0, {0.0000000f, 0.2500000f, 0.5000000f, 0.7500000f, 1.0000000f}},
    {"InQuad", 1, {0.0000000f, 0.0625000f, 0.2500000f, 0.5625000f, 1.0000000f}},
    {"OutQuad", 2, {0.0000000f, 0.4375000f, 0.7500000f, 0.9375000f, 1.0000000f}},
    {"InOutQuad", 3, {0.0000000f, 0.1250000f, 0.5000000f, 0.8750000f, 1.0000000f}},
    {"InCubic", 4, {0.0000000f, 0.0156250f, 0.1250000f, 0.4218750f, 1.0000000f}},
    {"OutCubic", 5, {0.0000000f, 0.5781250f, 0.8750000f, 0.9843750f, 1.0000000f}},
    {"InOutCubic", 6, {0.0000000f, 0.0625000f, 0.5000000f, 0.9375000f, 1.0000000f}},
    {"InQuart", 7, {0.0000000f, 0.0039062f, 0.0625000f, 0.3164062f, 1.0000000f}},
    {"OutQuart", 8, {0.0000000f, 0.6835938f, 0.9375000f, 0.9960938f, 1.0000000f}},
    {"InOutQuart", 9, {0.0000000f, 0.0312500f, 0.5000000f, 0.9687500f, 1.0000000f}},
    {"InQuint", 10, {0.0000000f, 0.0009766f, 0.0312500f, 0.2373047f, 1.0000000f}},
    {"OutQuint", 11, {0.0000000f, 0.7626953f, 0.9687500f, 0.9990234f, 1.0000000f}},
    {"InOutQuint", 12, {0.0000000f, 0.0156250f, 0.5000000f, 0.9843750f, 1.0000000f}},
    {"SineEaseIn", 13, {0.0000000f, 0.0761205f, 0.2928932f, 0.6173166f, 1.0000000f}},
    {"SineEaseOut", 14, {0.0000000f, 0.3826834f, 0.7071068f, 0.9238795f, 1.0000000f}},
    {"SineEaseInOut", 15, {0.0000000f, 0.1464466f, 0.5000000f, 0.8535534f, 1.0000000f}},
    {"CircularEaseIn", 16, {0.0000000f, 0.0317542f, 0.1339746f, 0.3385622f, 1.0000000f}},
    {"CircularEaseOut", 17, {0.0000000f, 0.6614378f, 0.8660254f, 0.9682458f, 1.0000000f}},
    {"CircularEaseInOut", 18, {0.0000000f, 0.0669873f, 0.5000000f, 0.9330127f, 1.0000000f}},
    {"ExponentialEaseIn", 19, {0.0000000f, 0.0055243f, 0.0312500f, 0.1767767f, 1.0000000f}},
    {"ExponentialEaseOut", 20, {0.0000000f, 0.8232233f, 0.9687500f, 0.9944757f, 1.0000000f}},
    {"ExponentialEaseInOut", 21, {0.0000000f, 0.0156250f, 0.5000000f, 0.9843750f, 1.0000000f}},
    {"ElasticEaseIn", 22, {0.0000000f, -0.0051038f, -0.0220971f, 0.0676495f, 1.0000000f}},
    {"ElasticEaseOut", 23, {0.0000000f, 0.9323505f, 1.0220971f, 1.0051038f, 1.0000000f}},
    {"ElasticEaseInOut", 24, {0.0000000f, -0.0110485f, 0.5000000f, 1.0110485f, 1.0000000f}},
    {"BackEaseIn", 25, {0.0000000f, -0.0138378f, 0.0416667f, 0.3334867f, 1.0000000f}},
    {"BackEaseOut", 26, {0.0000000f, 0.6665133f, 0.9583333f, 1.0138378f, 1.0000000f}},
    {"BackEaseInOut", 27, {0.0000000f, -0.1875000f, 0.5000000f, 1.1875000f, 1.0000000f}},
    {"BounceEaseIn", 28, {0.0000000f, 0.0411357f, 0.2812500f, 0.5273438f, 1.0000000f}},
    {"BounceEaseOut", 29, {0.0000000f, 0.4726562f, 0.7187500f, 0.9588643f, 1.0000000f}},
    {"BounceEaseInOut", 30, {0.0000000f, 0.1406250f, 0.5000000f, 0.8593750f, 1.0000000f}},
};

TEST(EasingTest, EveryNameGivesItsNumberAndItsCurveTheValuesOfItsFormula)
{
    // Stops the test when a curve is added without a row or a row without a curve, before the loop
    // reports on an incomplete table.
    ASSERT_EQ(std::size(kCurves), kEasingCount);
    constexpr float kAt[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (const CurveRow& row : kCurves)
    {
        EXPECT_EQ(GetEasingTypeFromName(row.name), row.type) << row.name;
        // The bound must match the length of both kAt and the row's values. The tolerance has to
        // absorb the table's rounding to seven decimals as well as float arithmetic.
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(ComputeEasing(kAt[i], row.type), row.values[i], 2e-6f) << row.name << " at " << kAt[i];
    }
}

TEST(EasingTest, TheEndsAreExactWhereACurveSpecialCasesThem)
{
    // 2^-10 and 1 - 2^-10 would come out of the bare formulas.
    EXPECT_EQ(ComputeEasing(0.0f, GetEasingTypeFromName("ExponentialEaseIn")), 0.0f);
    EXPECT_EQ(ComputeEasing(1.0f, GetEasingTypeFromName("ExponentialEaseOut")), 1.0f);
    // Each half of this curve is scaled by 0.5, so without the special cases the ends would be
    // 2^-11 and 1 - 2^-11, about 0.0005 off.
    EXPECT_EQ(ComputeEasing(0.0f, GetEasingTypeFromName("ExponentialEaseInOut")), 0.0f);
    EXPECT_EQ(ComputeEasing(1.0f, GetEasingTypeFromName("ExponentialEaseInOut")), 1.0f);
    // The middle takes the second branch of the in-out bounce.
    EXPECT_FLOAT_EQ(ComputeEasing(0.5f, 30), 0.5f);
}

TEST(EasingTest, UnknownNamesAndNumbersAreLinear)
{
    // The whole name has to match, with case and surrounding spaces counting; a near miss gives
    // the linear curve and no error.
    for (const char* name : {"bounceEaseOut", "BOUNCEEASEOUT", "Bounce", "", " Linear", "BounceEaseOut "})
        EXPECT_EQ(GetEasingTypeFromName(name), kEasingLinear) << '"' << name << '"';
    // The table ends at number 30, so 31 is the first one past it. The input comes back unchanged,
    // hence the exact comparison.
    for (EasingType type : {31, 100, -1})
        EXPECT_EQ(ComputeEasing(0.3f, type), 0.3f) << type;
    // Values outside 0..1 are not clamped.
    EXPECT_EQ(ComputeEasing(1.5f, kEasingLinear), 1.5f);
    EXPECT_FLOAT_EQ(ComputeEasing(2.0f, GetEasingTypeFromName("InQuad")), 4.0f);
}

} // namespace
} // namespace Velquin::Testing
