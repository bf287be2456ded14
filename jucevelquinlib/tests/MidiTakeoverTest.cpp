/*
 * Feeds sequences of controller values to a MIDI assignment manager and checks, for each one,
 * whether it may move the parameter and where the parameter ends up. The steps of a case share one
 * manager, row, controller and channel, because the manager remembers what a controller sent and
 * later steps depend on it. Separate tests pin down how that memory is divided between rows,
 * controllers and channels, and what clears it. The last test puts the assignment lookup in front,
 * so that range, relative flag and mode come from a configuration instead of the test table.
 */
#include "MidiTestUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Velquin::JuceVelquinLib;
using Velquin::Testing::Resolve;
using Velquin::Testing::ResolvedCC;
using Velquin::Testing::TestMidiAssignmentManager;

namespace {

// Far below one controller step (1/127, about 0.0079), so float rounding passes but a result that
// is one step off fails.
constexpr float kTolerance = 1e-4f;
// The controller value that means no movement for a relative assignment. It is about 0.5039, not
// 0.5; subtracting 0.5 instead would make a resting encoder creep upwards.
constexpr float kCentre = 64.0f / 127.0f;

// One controller event. Steps run in order, and current is given anew each time, so a step can
// also show a parameter that was moved by something else since the last event.
struct Step
{
    float current; // the parameter's value when the controller value arrives
    float input;   // the controller value, already scaled into the range
    // When false, the parameter must stay put, so expected repeats current.
    bool applied;
    float expected; // the parameter's value afterwards
};

// The members after steps have defaults, so a row of the table spells them out only when its mode
// depends on them.
struct TakeoverCase
{
    const char* name;
    TakeoverMode mode;
    std::vector<Step> steps;
    bool endless = false;
    // Each unit doubles the move: at speed 2 a controller going from 0.5 to 0.55 moves the
    // parameter by 0.05 * 4, from 0.3 to 0.5. Results stop at 0 and 1. Speed 0 makes the knob mode
    // act like none.
    std::int32_t knobSpeed = 0;
    // Chooses the base for the knob's move. At speed 1, with the parameter at 0.3 and the
    // controller going from 0.5 to 0.55, true gives 0.5 + 0.1 = 0.6, while false would give 0.3 +
    // 0.1 = 0.4.
    bool knobFromController = false;
    // Matters only to cases whose mode is eTakeoverGlobal, which defer to it.
    TakeoverMode defaultMode = eTakeoverNone;
};

// Hook ignores the controller until it crosses the parameter or lands within 1/128 of it: at 0.5,
// the values 0.2 and 0.4 are dropped and 0.6 is taken. Once caught, any jump is followed, until
// the parameter turns up somewhere the controller did not put it. In the case that starts over,
// the parameter moves to 0.9, so 0.52 is dropped and 0.95 catches by crossing 0.9.
const std::vector<TakeoverCase>& TakeoverCases()
{
    // Scale moves the parameter by the controller's travel times the parameter's remaining room
    // over the controller's. From 0.6 to 0.7 with the parameter at 0.5 that is 0.1 * 0.5 / 0.3;
    // when the controller has more room left than the parameter, a further 0.8 applies. A move is
    // at least 1/64, and none happens once the controller is at its end. Legacy relative ignores
    // the current value: 1 becomes 65, and 127 becomes 1, that is 64 - 63, all over 127.
    static const std::vector<TakeoverCase> cases = {
        {"NoneJumps", eTakeoverNone, {{0.5f, 0.2f, true, 0.2f}, {0.2f, 0.9f, true, 0.9f}}},
        {"HookWaitsUntilTheControllerCrosses",
         eTakeoverHook,
         {{0.5f, 0.2f, false, 0.5f},
          {0.5f, 0.4f, false, 0.5f},
          {0.5f, 0.6f, true, 0.6f},
          {0.6f, 0.65f, true, 0.65f},
          {0.65f, 0.1f, true, 0.1f}}},
        {"HookCatchesFromAbove", eTakeoverHook, {{0.5f, 0.9f, false, 0.5f}, {0.5f, 0.7f, false, 0.5f}, {0.5f, 0.45f, true, 0.45f}}},
        {"HookCatchesWithinOne128th", eTakeoverHook, {{0.5f, 0.505f, true, 0.505f}}},
        {"HookDropsARepeatedValue", eTakeoverHook, {{0.5f, 0.2f, false, 0.5f}, {0.5f, 0.2f, false, 0.5f}}},
        {"HookStartsOverWhenTheParameterMovedElsewhere",
         eTakeoverHook,
         {{0.5f, 0.505f, true, 0.505f},
          {0.505f, 0.51f, true, 0.51f},
          {0.9f, 0.52f, false, 0.9f},
          {0.9f, 0.95f, true, 0.95f}}},
        {"ScaleMovesTowardsTheController", eTakeoverScale, {{0.5f, 0.2f, false, 0.5f}, {0.5f, 0.3f, true, 0.5f + 0.5f / 0.7f * 0.1f * 0.8f}}},
        {"ScaleWithMoreRoomThanSpan", eTakeoverScale, {{0.5f, 0.6f, false, 0.5f}, {0.5f, 0.7f, true, 0.5f + 0.1f * 0.5f / 0.3f}}},
        {"ScaleWithoutSpanStays", eTakeoverScale, {{0.5f, 0.9f, false, 0.5f}, {0.5f, 1.0f, true, 0.5f}}},
        {"ScaleTakesAtLeastOne64th", eTakeoverScale, {{0.6f, 0.5f, false, 0.6f}, {0.6f, 0.499f, true, 0.6f - 1.0f / 64.0f}}},
        {"ScaleCatchesWhenItPassesTheController",
         eTakeoverScale,
         {{0.5f, 0.45f, false, 0.5f}, {0.5f, 0.52f, true, 0.52f}, {0.52f, 0.3f, true, 0.3f}}},
        {"LegacyRelativeSteps",
         eTakeoverLegacyRelative,
         {{0.3f, 1.0f / 127.0f, true, 65.0f / 127.0f},
          {0.3f, kCentre, true, kCentre},
          {0.3f, 1.0f, true, 1.0f / 127.0f},
          {0.3f, 0.0f, true, kCentre},
          {0.3f, 65.0f / 128.0f, true, 63.0f / 127.0f}}},
        {"GlobalIsTheDefaultNone", eTakeoverGlobal, {{0.5f, 0.2f, true, 0.2f}}},
        {"GlobalIsTheDefaultHook", eTakeoverGlobal, {{0.5f, 0.2f, false, 0.5f}, {0.5f, 0.6f, true, 0.6f}}, false, 0, false, eTakeoverHook},
        {"KnobWithoutSpeedIsNone", eTakeoverKnob, {{0.3f, 0.9f, true, 0.9f}}, true, 0},
        {"KnobWithoutEndlessEncodersIsNone", eTakeoverKnob, {{0.3f, 0.9f, true, 0.9f}}, false, 2},
        {"KnobSpeed2QuadruplesTheMove", eTakeoverKnob, {{0.3f, 0.5f, false, 0.3f}, {0.3f, 0.55f, true, 0.5f}, {0.5f, 0.9f, true, 1.0f}}, true, 2},
        {"KnobSpeed1DoublesTheMove", eTakeoverKnob, {{0.3f, 0.5f, false, 0.3f}, {0.3f, 0.45f, true, 0.2f}, {0.2f, 0.0f, true, 0.0f}}, true, 1},
        {"KnobFromControllerStartsAtTheController", eTakeoverKnob, {{0.3f, 0.5f, false, 0.3f}, {0.3f, 0.55f, true, 0.6f}}, true, 1, true},
        {"UnknownModeOnlyCatchesNearby", static_cast<TakeoverMode>(9), {{0.5f, 0.2f, false, 0.5f}, {0.5f, 0.505f, true, 0.505f}, {0.505f, 0.9f, true, 0.9f}}},
    };
    return cases;
}

class MidiTakeoverCases : public ::testing::TestWithParam<TakeoverCase>
{
};

} // namespace

TEST_P(MidiTakeoverCases, RowsFollowTheCase)
{
    const TakeoverCase& c = GetParam();
    for (std::int32_t row = 0; row < MidiConfigManager::kNbTakeoverRows; ++row)
    {
        // A new manager for each row, so nothing remembered from row 0 can make row 1 pass.
        TestMidiAssignmentManager manager;
        // The knob cases that scale their move need a controller model with endless encoders;
        // without one, the mode behaves like none.
        if (c.endless)
            manager.SetHardwareControllerModel("Torvane mkII");
        manager.SetKnobSpeed(c.knobSpeed);
        manager.SetKnobFromController(c.knobFromController);
        manager.SetDefaultTakeover(c.defaultMode);
        for (std::size_t i = 0; i < c.steps.size(); ++i)
        {
            const Step& s = c.steps[i];
            // ApplyTakeover reads the parameter's present value from this variable and writes the
            // new one back, so it has to be loaded before each call.
            float value = s.current;
            EXPECT_EQ(manager.ApplyTakeover(row, 20, 3, c.mode, s.input, value), s.applied)
                << "row " << row << " step " << i;
            EXPECT_NEAR(value, s.expected, kTolerance) << "row " << row << " step " << i;
        }
    }
}

// The case name becomes part of the test name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(MidiTakeover, MidiTakeoverCases, ::testing::ValuesIn(TakeoverCases()),
                         [](const ::testing::TestParamInfo<TakeoverCase>& info) { return info.param.name; });

TEST(MidiTakeover, RowsAndControllersKeepSeparateState)
{
    TestMidiAssignmentManager manager;
    float value = 0.5f;
    // Leaves 0.2 as the last value of row 0, controller 1, channel 0. If another row or channel
    // shared that memory, its 0.6 below would count as crossing 0.5 and be applied.
    EXPECT_FALSE(manager.ApplyTakeover(0, 1, 0, eTakeoverHook, 0.2f, value));
    // Row 1 and the same controller number on another channel have not seen 0.2.
    value = 0.5f;
    EXPECT_FALSE(manager.ApplyTakeover(1, 1, 0, eTakeoverHook, 0.6f, value));
    value = 0.5f;
    EXPECT_FALSE(manager.ApplyTakeover(0, 1, 1, eTakeoverHook, 0.6f, value));
    value = 0.5f;
    // The two calls in between did not disturb the remembered 0.2, so going to 0.6 crosses 0.5 and
    // catches.
    EXPECT_TRUE(manager.ApplyTakeover(0, 1, 0, eTakeoverHook, 0.6f, value));
    EXPECT_FLOAT_EQ(value, 0.6f);
}

TEST(MidiTakeover, ResetsClearOneControllerInBothRowsOrEverything)
{
    TestMidiAssignmentManager manager;
    // A hook controller that last sent 0.2 catches a parameter at 0.5 when it sends 0.6, unless reset.
    auto prime = [&](std::int32_t row, std::int32_t cc) {
        float value = 0.5f;
        EXPECT_FALSE(manager.ApplyTakeover(row, cc, 0, eTakeoverHook, 0.2f, value));
    };
    // Asking also changes the state: 0.6 becomes the last value sent, even when it is dropped. A
    // second call for the same controller therefore does not repeat the question.
    auto primed = [&](std::int32_t row, std::int32_t cc) {
        float value = 0.5f;
        return manager.ApplyTakeover(row, cc, 0, eTakeoverHook, 0.6f, value);
    };
    for (std::int32_t row : {0, 1})
        for (std::int32_t cc : {1, 2})
            prime(row, cc);
    // Takes a controller and a channel but no row, so controller 1 must be forgotten in both rows
    // while controller 2 keeps its 0.2.
    manager.ResetTakeover(1, 0);
    EXPECT_FALSE(primed(0, 1));
    EXPECT_FALSE(primed(1, 1));
    EXPECT_TRUE(primed(0, 2));
    EXPECT_TRUE(primed(1, 2));

    // Needed before priming again: controller 1 last sent 0.6, so the 0.2 from prime would cross
    // 0.5, be applied and fail the check inside prime.
    manager.ResetAllTakeover();
    for (std::int32_t row : {0, 1})
        for (std::int32_t cc : {1, 129})
            prime(row, cc);
    manager.ResetAllTakeover();
    EXPECT_FALSE(primed(0, 1));
    EXPECT_FALSE(primed(1, 129));

    // Reassigning a controller resets it.
    manager.ResetAllTakeover();
    prime(1, 5);
    // Asserted rather than expected, because if the assignment were refused the check that follows
    // would say nothing about reassigning.
    ASSERT_TRUE(manager.SetMIDICCAssigned(9, 5, 0, false));
    EXPECT_FALSE(primed(1, 5));
}

// A reset of everything reaches each controller of a row when that controller is next used, however many
// others of the row were used since, and a later reset of one controller still counts.
TEST(MidiTakeover, AResetOfEverythingReachesEveryControllerOfTheRow)
{
    TestMidiAssignmentManager manager;
    auto prime = [&](std::int32_t cc, std::int32_t channel) {
        float value = 0.5f;
        EXPECT_FALSE(manager.ApplyTakeover(1, cc, channel, eTakeoverHook, 0.2f, value));
    };
    auto primed = [&](std::int32_t cc, std::int32_t channel) {
        float value = 0.5f;
        return manager.ApplyTakeover(1, cc, channel, eTakeoverHook, 0.6f, value);
    };
    // Includes the lowest and highest valid pairs, 0/0 and 129/15, where an indexing mistake would
    // show first.
    const std::vector<std::pair<std::int32_t, std::int32_t>> controllers = {{0, 0}, {7, 0}, {129, 15}, {64, 8}};
    for (const auto& [cc, channel] : controllers)
        prime(cc, channel);
    manager.ResetAllTakeover();
    for (const auto& [cc, channel] : controllers)
        EXPECT_FALSE(primed(cc, channel)) << cc << "/" << channel << " forgot what it sent before the reset";

    // Used since a reset: each keeps its state until it is reset again.
    manager.ResetAllTakeover();
    for (const auto& [cc, channel] : controllers)
        prime(cc, channel);
    EXPECT_TRUE(primed(7, 0));
    manager.ResetAllTakeover();
    // Only controller 0 is used after this reset. The other three still have to honour it when
    // their turn comes.
    prime(0, 0);
    // Resets one controller that has not been used since the full reset. This must neither bring
    // back its old 0.2 nor touch what controller 0 has just stored.
    manager.ResetTakeover(129, 15);
    EXPECT_TRUE(primed(0, 0)) << "primed after the reset";
    EXPECT_FALSE(primed(129, 15));
    // Still forgotten, although other controllers of the row were used and reset in the meantime.
    EXPECT_FALSE(primed(64, 8));
}

TEST(MidiTakeover, InvalidRowsAndControllersAreDropped)
{
    TestMidiAssignmentManager manager;
    struct Bad
    {
        std::int32_t row, cc, channel;
    };
    // Each entry breaks one limit: rows are 0 and 1, controllers 0 to 129, channels 0 to 15. Mode
    // none applies any value from a valid controller, so a false result can only come from the
    // rejected index.
    for (const Bad& b : {Bad{2, 1, 0}, Bad{-1, 1, 0}, Bad{0, 130, 0}, Bad{0, -1, 0}, Bad{1, 0, 16}, Bad{1, 0, -1}})
    {
        float value = 0.25f;
        EXPECT_FALSE(manager.ApplyTakeover(b.row, b.cc, b.channel, eTakeoverNone, 0.75f, value));
        EXPECT_EQ(value, 0.25f);
    }
    // Legacy relative needs no state and converts whatever the controller.
    float value = 0.25f;
    EXPECT_TRUE(manager.ApplyTakeover(0, 500, 0, eTakeoverLegacyRelative, 1.0f, value));
    EXPECT_FLOAT_EQ(value, 1.0f / 127.0f);
}

// Global means "use the default", so a default of global would refer to itself. Setting it stores
// none and does not keep the earlier scale.
TEST(MidiTakeover, DefaultModeIsNeverGlobal)
{
    TestMidiAssignmentManager manager;
    manager.SetDefaultTakeover(eTakeoverScale);
    EXPECT_EQ(manager.GetDefaultTakeover(), eTakeoverScale);
    manager.SetDefaultTakeover(eTakeoverGlobal);
    EXPECT_EQ(manager.GetDefaultTakeover(), eTakeoverNone);
}

namespace {

// What the audio path and the controller do with an incoming controller value: resolve it, then either
// step a relative assignment (legacy relative converted first) or scale into the range and take over.
bool DriveController(MidiConfigManager& manager, std::int32_t row, std::int32_t cc, std::int32_t channel,
                     float controllerValue, float& param)
{
    float min = 0, max = 0;
    bool relative = false;
    TakeoverMode mode = eTakeoverNone;
    // The lookup returns the parameter id, or -1 for an unassigned controller, and fills in the
    // range, relative flag and mode used below.
    if (manager.GetCCAssignment(cc, channel, true, min, max, relative, mode) == -1)
        return false;
    if (relative)
    {
        float step = controllerValue;
        // Converts the value in place to one centred on 64/127, so both kinds of relative
        // assignment share the formula below. The result is ignored because this mode keeps no
        // state and has nothing to refuse.
        if (mode == eTakeoverLegacyRelative)
            manager.ApplyTakeover(row, cc, channel, mode, controllerValue, step);
        // The step is scaled by the range: 10/127 over a range of 51/127 moves the parameter by
        // about 0.032. The bounds are sorted because std::clamp requires low <= high, which an
        // inverted range would break.
        param = std::clamp(param + (step - kCentre) * (max - min), std::min(min, max), std::max(min, max));
        return true;
    }
    // Works on a copy that starts at the parameter's value, and param is written only once the
    // value has been accepted. Takeover compares after scaling, so controller and parameter are on
    // the same scale.
    float value = param;
    if (!manager.ApplyTakeover(row, cc, channel, mode, min + (max - min) * controllerValue, value))
        return false;
    param = value;
    return true;
}

struct Assignment
{
    std::int32_t cc;
    std::int32_t channel;
    std::int32_t paramId;
    float min;
    float max;
    bool relative;
    TakeoverMode mode;
};

// Covers each named mode, plus a plain relative assignment in a narrowed range. Controller 7 is
// left out on purpose of the table, as the last case below expects it to be unassigned.
const Assignment kLiveAssignments[] = {
    {1, 0, 10, 0.25f, 0.75f, false, eTakeoverNone},
    {2, 0, 11, 0.0f, 1.0f, false, eTakeoverHook},
    {3, 1, 12, 0.0f, 1.0f, false, eTakeoverScale},
    {4, 0, 13, 0.0f, 1.0f, true, eTakeoverLegacyRelative},
    {5, 0, 14, 0.0f, 1.0f, false, eTakeoverKnob},
    {6, 15, 15, 0.2f, 0.6f, true, eTakeoverNone},
    {128, 2, 16, 0.0f, 1.0f, false, eTakeoverGlobal},
};

// Unlike Step, the controller value here is the raw 0 to 1 position; DriveController does the
// scaling into the range.
struct DriveStep
{
    float param;
    float controllerValue;
    bool applied;
    float expected;
};

struct ResolutionCase
{
    const char* name;
    std::int32_t cc;
    std::int32_t channel;
    // The id the lookup must give, -1 when nothing is assigned.
    std::int32_t paramId;
    std::vector<DriveStep> steps;
};

} // namespace

TEST(MidiTakeover, ControllersResolveAndDriveTheirParametersThroughEveryMode)
{
    MidiAssignmentConfig live("Live");
    for (const Assignment& a : kLiveAssignments)
    {
        live.SetCCAssignment(a.cc, a.channel, a.paramId);
        live.SetCCMinMax(a.cc, a.channel, a.min, a.max);
        live.SetCCRelative(a.cc, a.channel, a.relative);
        live.SetCCTakeover(a.cc, a.channel, a.mode);
    }
    TestMidiAssignmentManager manager;
    manager.AddOrReplaceConfig("Live", live, false);
    manager.SetCurrentConfig("Live");
    // Gives the eTakeoverGlobal assignment something other than none to fall back on, so its hook
    // behaviour proves that the default was used.
    manager.SetDefaultTakeover(eTakeoverHook);

    for (const Assignment& a : kLiveAssignments)
    {
        const ResolvedCC r = Resolve(manager, a.cc, a.channel);
        EXPECT_EQ(r.paramId, a.paramId);
        // Ranges come back in whole steps of 1/127, so they may differ from what was set by half a
        // step: 0.25 is 31.75 steps and returns as 32.
        EXPECT_NEAR(r.min, a.min, 0.5f / 127.0f);
        EXPECT_NEAR(r.max, a.max, 0.5f / 127.0f);
        EXPECT_EQ(r.relative, a.relative);
        // Global is reported as global here; the default replaces it only when takeover is
        // applied.
        EXPECT_EQ(r.takeover, a.mode);
    }

    // The range 0.25 to 0.75 after rounding to steps: 31.75 becomes 32 and 95.25 becomes 95.
    // Expecting the unrounded limits would exceed kTolerance.
    const float min1 = 32.0f / 127.0f, max1 = 95.0f / 127.0f;
    // Each case has its own controller, so remembered values pass between the steps of a case but
    // not between cases. Two relative cases also run into a limit: 0.55 plus 63/127 of a 51/127
    // range would be about 0.75 and stops at 76/127.
    const std::vector<ResolutionCase> cases = {
        {"none scales into the range", 1, 0, 10, {{0.9f, 0.0f, true, min1}, {0.1f, 1.0f, true, max1}, {0.3f, 0.5f, true, (min1 + max1) / 2}}},
        {"hook", 2, 0, 11, {{0.5f, 0.2f, false, 0.5f}, {0.5f, 0.4f, false, 0.5f}, {0.5f, 0.6f, true, 0.6f}, {0.6f, 0.1f, true, 0.1f}}},
        {"scale", 3, 1, 12, {{0.5f, 0.2f, false, 0.5f}, {0.5f, 0.3f, true, 0.5f + 0.5f / 0.7f * 0.1f * 0.8f}}},
        {"legacy relative steps around the centre", 4, 0, 13, {{0.5f, 1.0f / 127.0f, true, 0.5f + 1.0f / 127.0f}, {0.5f, 1.0f, true, 0.5f - 63.0f / 127.0f}, {0.01f, 1.0f, true, 0.0f}}},
        {"knob without endless encoders", 5, 0, 14, {{0.3f, 0.8f, true, 0.8f}}},
        {"relative steps within the range", 6, 15, 15, {{0.4f, kCentre + 10.0f / 127.0f, true, 0.4f + 10.0f / 127.0f * (76.0f - 25.0f) / 127.0f}, {0.55f, 1.0f, true, 76.0f / 127.0f}, {0.3f, 0.0f, true, 25.0f / 127.0f}}},
        {"global aftertouch uses the default hook", 128, 2, 16, {{0.5f, 0.9f, false, 0.5f}, {0.5f, 0.45f, true, 0.45f}}},
        {"unassigned controller", 7, 0, -1, {{0.5f, 0.9f, false, 0.5f}}},
    };
    for (std::int32_t row : {0, 1})
    {
        manager.ResetAllTakeover();
        for (const ResolutionCase& c : cases)
        {
            EXPECT_EQ(Resolve(manager, c.cc, c.channel).paramId, c.paramId) << c.name;
            for (std::size_t i = 0; i < c.steps.size(); ++i)
            {
                const DriveStep& s = c.steps[i];
                float param = s.param;
                EXPECT_EQ(DriveController(manager, row, c.cc, c.channel, s.controllerValue, param), s.applied)
                    << c.name << " step " << i;
                EXPECT_NEAR(param, s.expected, kTolerance) << c.name << " step " << i;
            }
        }
    }
}
