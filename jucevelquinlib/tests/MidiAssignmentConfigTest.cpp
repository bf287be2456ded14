/*
 * Exercises MidiAssignmentConfig, one named set of controller assignments kept in three forward
 * tables (CC, RPN, NRPN) plus a reverse map from parameter to controller. The tests edit a
 * configuration through its setters and then read both the getters and the public tables, because
 * the two directions have to be checked separately. Ranges go in as floats from 0 to 1 and are
 * stored as integer steps, so many expected values are rounded fractions. The last tests cover the
 * index check, which throws or returns a marker depending on the log, and the takeover names.
 */
#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/Midi/MidiAssignmentConfig.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Velquin::JuceVelquinLib::ControllerKind;
using Velquin::JuceVelquinLib::MidiAssignmentConfig;
using Velquin::JuceVelquinLib::TakeoverMode;
using namespace Velquin::JuceVelquinLib;

namespace {

constexpr std::int32_t kParamA = 12;
// Above 32767, so an entry that kept the id in a signed 16-bit field would fail the comparisons
// below.
constexpr std::int32_t kParamB = 60005;

// The number of controllers (of any kind) whose entry names the parameter.
int CountControllersOf(const MidiAssignmentConfig& config, std::int32_t paramId)
{
    // Each comparison adds 0 or 1. The count walks the forward tables and leaves mParamControllers
    // out, so it still finds a second controller when the reverse map names just one.
    int count = 0;
    for (const auto& [key, entry] : config.mCCAssignments)
        count += entry.mParamId == paramId;
    for (const auto& [key, entry] : config.mRPNAssignments)
        count += entry.mParamId == paramId;
    for (const auto& [key, entry] : config.mNRPNAssignments)
        count += entry.mParamId == paramId;
    return count;
}

} // namespace

TEST(MidiAssignmentConfig, NewConfigurationAnswersNothingForEveryController)
{
    const MidiAssignmentConfig config;
    EXPECT_EQ(config.GetName(), "");
    for (std::int32_t channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
        for (std::int32_t cc = 0; cc < MidiAssignmentConfig::kNbControllersPerChannel; ++cc)
        {
            // ASSERT ends the test at the first wrong controller; 16 channels of 130 controllers
            // would otherwise repeat one mistake 2080 times.
            ASSERT_EQ(config.GetCCParamId(cc, channel), -1);
            ASSERT_EQ(config.GetCCMin(cc, channel), 0.0f);
            ASSERT_EQ(config.GetCCMax(cc, channel), 1.0f);
            ASSERT_FALSE(config.IsCCRelative(cc, channel));
            ASSERT_EQ(config.GetCCTakeover(cc, channel), eTakeoverNone);
        }
}

TEST(MidiAssignmentConfig, AssignmentKeepsOneControllerPerParameter)
{
    MidiAssignmentConfig config;
    // With both flags true the entry lands in the NRPN table; the call further down with both
    // false lands in the RPN table.
    config.SetRPNAssignment(300, 2, kParamA, true, true);
    ASSERT_EQ(config.mNRPNAssignments.count(MidiAssignmentConfig::RPNKey(300, 2)), 1u);
    ASSERT_EQ(config.FindParamController(kParamA)->mKind, eNRPN);

    config.SetCCAssignment(7, 3, kParamA);
    // Taking a CC has to erase the parameter's entry in another table, not merely redirect the
    // reverse map, or two controllers would drive kParamA.
    EXPECT_TRUE(config.mNRPNAssignments.empty());
    EXPECT_EQ(CountControllersOf(config, kParamA), 1);
    const MidiAssignmentConfig::ControllerRef* ref = config.FindParamController(kParamA);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->mKind, eCC);
    // A CC key is the controller plus 130 times the channel, here 7 + 390 = 397.
    EXPECT_EQ(ref->mControllerKey, 7 + 3 * 130);
    EXPECT_EQ(config.GetCCParamId(7, 3), kParamA);
    EXPECT_EQ(config.mCCAssignments.at(7 + 3 * 130).mRelative, 0);

    // And back: the CC goes when the parameter takes an RPN.
    config.SetRPNAssignment(5, 0, kParamA, false, false);
    EXPECT_TRUE(config.mCCAssignments.empty());
    EXPECT_EQ(CountControllersOf(config, kParamA), 1);
    EXPECT_EQ(config.FindParamController(kParamA)->mKind, eRPN);
    EXPECT_EQ(config.mRPNAssignments.at(5).mMin, 0);
    // A new RPN entry spans the full 14-bit range, 0 to 16383, where a CC entry spans 0 to 127. On
    // channel 0 the key is the plain number, hence at(5).
    EXPECT_EQ(config.mRPNAssignments.at(5).mMax, 16383);
}

TEST(MidiAssignmentConfig, ReassigningTheSameControllerRecreatesTheEntry)
{
    MidiAssignmentConfig config;
    config.SetCCAssignment(1, 0, kParamA);
    config.SetCCMinMax(1, 0, 0.2f, 0.6f);
    config.SetCCRelative(1, 0, true);
    config.SetCCTakeover(1, 0, eTakeoverHook);

    // Same controller and same parameter as before: the call still builds a fresh entry, so range,
    // relative flag and takeover mode must be set after assigning, never before.
    config.SetCCAssignment(1, 0, kParamA);
    EXPECT_EQ(config.GetCCParamId(1, 0), kParamA);
    EXPECT_EQ(config.GetCCMin(1, 0), 0.0f);
    EXPECT_EQ(config.GetCCMax(1, 0), 1.0f);
    EXPECT_FALSE(config.IsCCRelative(1, 0));
    EXPECT_EQ(config.GetCCTakeover(1, 0), eTakeoverNone);
}

TEST(MidiAssignmentConfig, OverwritingAControllerLeavesThePreviousHoldersReverseEntry)
{
    MidiAssignmentConfig config;
    config.SetCCAssignment(7, 0, kParamA);
    config.SetCCAssignment(7, 0, kParamB);
    EXPECT_EQ(config.GetCCParamId(7, 0), kParamB);
    // The reverse entry of kParamA survives although CC 7 now drives kParamB. A hit in
    // FindParamController therefore does not prove that the controller still drives the parameter;
    // the forward entry decides.
    ASSERT_NE(config.FindParamController(kParamA), nullptr);
    EXPECT_EQ(config.FindParamController(kParamA)->mControllerKey, 7);

    config.RemoveCCAssignment(7, 0);
    // Removal clears the reverse entry of the parameter the controller holds now, kParamB, and
    // leaves that of kParamA alone.
    EXPECT_EQ(config.FindParamController(kParamB), nullptr);
    EXPECT_NE(config.FindParamController(kParamA), nullptr);
    EXPECT_EQ(config.GetCCParamId(7, 0), -1);
}

TEST(MidiAssignmentConfig, RangesAreStoredInSteps)
{
    MidiAssignmentConfig config;
    config.SetCCAssignment(10, 1, kParamA);
    config.SetCCMinMax(10, 1, 0.25f, 0.75f);
    const MidiAssignmentConfig::CCAssignment* entry = config.FindCCAssignment(10, 1);
    ASSERT_NE(entry, nullptr);
    // 0.25 * 127 = 31.75 rounds up to 32 and 0.75 * 127 = 95.25 rounds down to 95, so the getters
    // return 32/127 and 95/127 rather than the floats passed in.
    EXPECT_EQ(entry->mMin, 32);
    EXPECT_EQ(entry->mMax, 95);
    EXPECT_FLOAT_EQ(config.GetCCMin(10, 1), 32.0f / 127.0f);
    EXPECT_FLOAT_EQ(config.GetCCMax(10, 1), 95.0f / 127.0f);

    // Outside 0..1 the ends are held to the range instead of wrapping in eight bits.
    config.SetCCMinMax(10, 1, -3.0f, 3.0f);
    // Read through the pointer fetched before the second edit: SetCCMinMax changes the stored
    // entry in place and does not replace it.
    EXPECT_EQ(entry->mMin, 0);
    EXPECT_EQ(entry->mMax, 127);

    config.SetRPNAssignment(20, 1, kParamB, false, false);
    config.SetRPNMinMax(20, 1, 0.5f, 2.0f, false);
    EXPECT_EQ(config.mRPNAssignments.at(MidiAssignmentConfig::RPNKey(20, 1)).mMin, 8192); // 8191.5 rounds up
    EXPECT_EQ(config.mRPNAssignments.at(MidiAssignmentConfig::RPNKey(20, 1)).mMax, 16383);
}

TEST(MidiAssignmentConfig, EditsOfUnassignedControllersChangeNothing)
{
    MidiAssignmentConfig config;
    config.SetCCMinMax(3, 0, 0.1f, 0.2f);
    config.SetCCRelative(3, 0, true);
    config.SetCCTakeover(3, 0, eTakeoverScale);
    config.SetRPNMinMax(3, 0, 0.1f, 0.2f, true);
    config.RemoveCCAssignment(3, 0);
    config.RemoveRPNAssignment(3, 0, false);
    // The setters must look an entry up without creating it. An inserted default entry would make
    // an unassigned controller appear in the tables, and in files written from them.
    EXPECT_TRUE(config.mCCAssignments.empty());
    EXPECT_TRUE(config.mNRPNAssignments.empty());
    EXPECT_TRUE(config.mRPNAssignments.empty());
    EXPECT_TRUE(config.mParamControllers.empty());
}

TEST(MidiAssignmentConfig, CopiesAreDeep)
{
    MidiAssignmentConfig original("Bass");
    original.SetCCAssignment(1, 0, kParamA);
    MidiAssignmentConfig copy = original;
    copy.SetName("Lead");
    // The copy gains one assignment and loses another, so a table shared with the original would
    // show up in either direction.
    copy.SetCCAssignment(2, 0, kParamB);
    copy.RemoveCCAssignment(1, 0);
    EXPECT_EQ(original.GetName(), "Bass");
    EXPECT_EQ(original.GetCCParamId(1, 0), kParamA);
    EXPECT_EQ(original.GetCCParamId(2, 0), -1);
}

TEST(MidiAssignmentConfig, NamesKeepTheirFirst127Bytes)
{
    MidiAssignmentConfig config(std::string(200, 'x'));
    EXPECT_EQ(config.GetName(), std::string(127, 'x'));

    // A two-byte character across the limit is dropped whole, so a written file stays valid UTF-8.
    const std::string accented = std::string(126, 'a') + "\xC3\xA9" + "b";
    config.SetName(accented);
    // 126 letters plus the two-byte character make 128 bytes. Cutting at 127 would leave the lone
    // lead byte C3, so the name ends at 126.
    EXPECT_EQ(config.GetName(), std::string(126, 'a'));
    config.SetName("caf\xC3\xA9");
    EXPECT_EQ(config.GetName(), "caf\xC3\xA9");
    config.SetName("bad\xFF");
    // An invalid byte is replaced by U+FFFD, which takes three bytes in UTF-8, so repairing a name
    // can lengthen it.
    EXPECT_EQ(config.GetName(), "bad\xEF\xBF\xBD");
}

TEST(MidiAssignmentConfig, ControllerIndexChecksReportThroughTheAssertionFacility)
{
    EXPECT_EQ(MidiAssignmentConfig::GetControllerIndex(0, 0), 0);
    // The last valid index: 129 + 15 * 130 = 2079.
    EXPECT_EQ(MidiAssignmentConfig::GetControllerIndex(129, 15), 2079);
    EXPECT_EQ(MidiAssignmentConfig::GetControllerIndex(7, 2), 267);

    struct Case
    {
        std::int32_t cc;
        std::int32_t channel;
        const char* condition;
        const char* message;
    };
    // CC and channel need checks of their own. CC -1 on channel 1 would compute to 129, a valid
    // index belonging to CC 129 on channel 0, and CC 130 on channel 0 would land on CC 0 of
    // channel 1.
    const Case cases[] = {
        {130, 0, "inMidiCC < MidiAssignmentConfig::kNbControllersPerChannel", "out of range CC"},
        {-1, 1, "inMidiCC < MidiAssignmentConfig::kNbControllersPerChannel", "out of range CC"},
        {0, 16, "channel < MidiAssignmentConfig::kNbChannels", "out of range channel"},
        {5, -2, "channel < MidiAssignmentConfig::kNbChannels", "out of range channel"},
    };
    for (const Case& c : cases)
    {
        {
            // Logged: the check stops the caller, as the channel admits level except.
            Velquin::Testing::LogCapture log("internal error\n");
            // The capture lives in this inner block alone, so the same call after the block runs
            // with the channel off and returns instead of throwing.
            EXPECT_THROW(MidiAssignmentConfig::GetControllerIndex(c.cc, c.channel), std::logic_error);
            EXPECT_TRUE(log.Contains(std::string("assert fail  => ") + c.condition + "\nat file : "));
            EXPECT_TRUE(log.Contains(c.message)) << c.cc << "," << c.channel;
        }
        // Log off: the caller goes on with an index it can recognise.
        EXPECT_EQ(MidiAssignmentConfig::GetControllerIndex(c.cc, c.channel),
                  MidiAssignmentConfig::kInvalidControllerIndex);
    }
}

TEST(MidiAssignmentConfig, TakeoverNamesAreExact)
{
    const std::pair<const char*, TakeoverMode> names[] = {
        {"none", eTakeoverNone}, {"hook", eTakeoverHook}, {"scale", eTakeoverScale},
        {"legacy_relative", eTakeoverLegacyRelative}, {"knob", eTakeoverKnob}, {"global", eTakeoverGlobal},
    };
    for (const auto& [name, mode] : names)
    {
        TakeoverMode read = eTakeoverNone;
        ASSERT_TRUE(TakeoverModeFromName(name, read)) << name;
        EXPECT_EQ(read, mode);
        EXPECT_STREQ(TakeoverModeName(mode), name);
    }
    // Starts at a mode other than the default, so the last check shows that a refused name leaves
    // the caller's value alone. Case and trailing spaces count.
    TakeoverMode read = eTakeoverScale;
    EXPECT_FALSE(TakeoverModeFromName("Hook", read));
    EXPECT_FALSE(TakeoverModeFromName("hook ", read));
    EXPECT_EQ(read, eTakeoverScale);
}
