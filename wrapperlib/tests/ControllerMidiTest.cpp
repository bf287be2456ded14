// The controller's MIDI side: the host's controller mapping, learning a moving controller with its
// announcement to the editor and the host, and controller values through the helper parameters
// (assigned controllers, relative mode, takeover, RPN/NRPN).
#include "ControllerTestSupport.h"

#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/Midi/MidiAssignmentChange.h"
#include "jucevelquinlib/src/Preset/IPresetBrowserController.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/PresetLoader.h"
#include "wrapperlib/src/Params/ParamOrigins.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <cstring>
#include <filesystem>

using namespace Velquin;
using namespace Velquin::WrapperLib;
using JuceVelquinLib::MidiAssignmentChange;
using JuceVelquinLib::MidiAssignmentConfig;
using Velquin::Testing::ControllerTest;
using Velquin::Testing::FlushMessageThread;
using Velquin::Testing::RecordingComponentHandler;
using Velquin::Testing::RecordingParamListener;
using Velquin::Testing::TestController;

namespace {

// Gives each test one initialized controller with its parameter ids looked up by name. Host
// restarts go to mHandler, and mRecords receives the assignment records. The helpers flush the
// message thread, so a test can read results right after sending.
class ControllerMidi : public ControllerTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first: CreateInitialized and IdOf come from it.
        ControllerTest::SetUp();
        mController = &CreateInitialized();
        mController->setComponentHandler(&mHandler);
        mFirstHelper = static_cast<std::uint32_t>(IdOf(*mController, "MIDI CC helper 0 [1]"));
        mDepth = IdOf(*mController, "Depth");
        mMix = IdOf(*mController, "Mix");
        mLearn = IdOf(*mController, "MIDI Assign");
        mSelected = IdOf(*mController, "CurrentParamIdSelectedForMidiCCAssignment");
        mChanged = IdOf(*mController, "ParamIdMidiAssignmentChanged");
        ASSERT_NE(mDepth, -1);
        ASSERT_NE(mMix, -1);
        ASSERT_NE(mLearn, -1);
        ASSERT_NE(mSelected, -1);
        ASSERT_NE(mChanged, -1);
        // Only this one parameter is listened to, so other value changes never show up in
        // mRecords. The listener is registered by address and has to be unregistered before the
        // fixture goes.
        mController->RegisterParamListener(static_cast<std::uint32_t>(mChanged), &mRecords);
    }

    // Unregisters through mController, so a test that replaces the instance has to leave
    // mController pointing at a live one.
    void TearDown() override
    {
        mController->UnregisterParamListener(static_cast<std::uint32_t>(mChanged), &mRecords);
        ControllerTest::TearDown();
    }

    // Edits a parameter and waits until the message thread has worked off what was posted.
    // ASSERT_TRUE leaves only this helper when the wait fails; the calling test goes on.
    void Set(std::int32_t id, float value)
    {
        mController->SetParamValue(kOriginEdit, static_cast<std::uint32_t>(id), ParamValue(value));
        ASSERT_TRUE(FlushMessageThread());
    }

    float Value(std::int32_t id) { return mController->GetParamFloat(static_cast<std::uint32_t>(id)); }

    // A controller value as the host delivers it, through its helper parameter.
    Steinberg::tresult SendCC(std::int32_t cc, std::int32_t channel, double value)
    {
        // The host's answer is taken before the flush, and the flush lets posted follow-up work
        // finish before the caller looks at values, records or restarts. The flush is checked with
        // EXPECT because gtest allows ASSERT only in functions returning void.
        const Steinberg::tresult result = mController->setParamNormalized(Helper(cc, channel), value);
        EXPECT_TRUE(FlushMessageThread());
        return result;
    }

    // Each channel owns a block of 130 consecutive helper ids, for controller numbers 0 to 129.
    // Controller 20 on channel 3 is the first helper plus 3 * 130 + 20 = 410. Nothing is
    // range-checked here: controller 130 on channel 0 would give the id of controller 0 on channel
    // 1.
    Steinberg::Vst::ParamID Helper(std::int32_t cc, std::int32_t channel) const
    {
        return mFirstHelper + static_cast<std::uint32_t>(channel * 130 + cc);
    }

    // Learning needs both settings, the mode switched on and a parameter selected. The id travels
    // as a plain float parameter value, which holds whole numbers exactly up to 2^24.
    void StartLearning(std::int32_t id)
    {
        Set(mLearn, 1.f);
        Set(mSelected, static_cast<float>(id));
    }

    // The assignment records announced so far.
    std::vector<MidiAssignmentChange> Records()
    {
        // Decodes the recorded notifications in the order they arrived. A value that does not
        // parse as an assignment record is skipped, so the count is of valid records, not of
        // notifications.
        std::vector<MidiAssignmentChange> records;
        for (const auto& notification : mRecords.Notifications())
        {
            MidiAssignmentChange record;
            if (MidiAssignmentChange::FromData(notification.mValue.GetData(), notification.mValue.GetSize(), record))
                records.push_back(record);
        }
        return records;
    }

    // Counts restarts whose flags are exactly the mapping change; one that combines it with other
    // flags would not be counted.
    std::size_t MappingRestarts()
    {
        std::size_t count = 0;
        for (Steinberg::int32 flags : mHandler.Restarts())
            if (flags == Steinberg::Vst::kMidiCCAssignmentChanged)
                ++count;
        return count;
    }

    // Sets the takeover mode of an existing assignment of the user's configuration.
    void SetTakeover(std::int32_t cc, std::int32_t channel, JuceVelquinLib::TakeoverMode mode)
    {
        // The change is made on a local copy and has no effect until the copy is stored again
        // under the same name. The controller must already be assigned, so tests call
        // SetMIDICCAssigned first.
        MidiAssignmentConfig copy = mController->GetCurrentConfig(false);
        copy.SetCCTakeover(cc, channel, mode);
        mController->AddOrReplaceConfig(copy.GetName(), copy, false);
    }

    RecordingComponentHandler mHandler;
    RecordingParamListener mRecords;
    // Not owned here: the base fixture's CreateInitialized hands it out and Destroy takes it back,
    // which lets a test swap in a second instance.
    TestController* mController = nullptr;
    std::uint32_t mFirstHelper = 0;
    // The ids start at -1, the value SetUp treats as "no such parameter".
    std::int32_t mDepth = -1;
    std::int32_t mMix = -1;
    std::int32_t mLearn = -1;
    std::int32_t mSelected = -1;
    std::int32_t mChanged = -1;
};

} // namespace

// The offsets follow channel * 130 + controller: 15 * 130 + 20 = 1970, and 15 * 130 + 129 = 2079
// is the last of the 16 * 130 = 2080 helpers. The refused cases sit at the edges: channel 15 with
// controller 130 would compute 2080, one past the end, and channel -1 with controller 129 would
// compute -1, just before the first helper. Bus 1 maps like bus 0.
TEST_F(ControllerMidi, HostControllersMapToTheirHelperParameterAndOutOfRangeNumbersAreRefused)
{
    struct Case
    {
        Steinberg::int32 mBus;
        Steinberg::int16 mChannel;
        Steinberg::Vst::CtrlNumber mController;
        bool mMapped;
        std::uint32_t mOffset;
    };
    const Case cases[] = {
        {0, 15, 20, true, 1970}, {0, 15, 129, true, 2079}, {0, 0, 0, true, 0},  {1, 2, 7, true, 2 * 130 + 7},
        {0, 15, 130, false, 0},  {0, 16, 0, false, 0},     {0, -1, 20, false, 0}, {0, 0, -1, false, 0},
        {0, -1, 129, false, 0},
    };
    for (const Case& c : cases)
    {
        // Preset so that an answer of true without a written id does not pass for a mapping. After
        // a refusal the id is not looked at.
        Steinberg::Vst::ParamID id = 12345;
        const Steinberg::tresult result = mController->getMidiControllerAssignment(c.mBus, c.mChannel, c.mController, id);
        SCOPED_TRACE(testing::Message() << "bus " << c.mBus << " channel " << c.mChannel << " cc " << c.mController);
        if (c.mMapped)
        {
            EXPECT_EQ(result, Steinberg::kResultTrue);
            EXPECT_EQ(id, mFirstHelper + c.mOffset);
        }
        else
        {
            EXPECT_EQ(result, Steinberg::kResultFalse);
        }
    }
}

TEST_F(ControllerMidi, TheMidiChannelFilterRefusesControllersOfOtherChannels)
{
    // A filter item is addressed by the middle of its slice: 3.5 / 17 is about 0.206, between 3 /
    // 17 (0.176) and 4 / 17 (0.235), so rounding cannot tip it into a neighbouring item.
    const std::int32_t filter = IdOf(*mController, "MIDI Channel");
    ASSERT_NE(filter, -1);
    // 17 items: "All", then channels 1 to 16; item 3 is channel index 2.
    Set(filter, 3.5f / 17.f);
    Steinberg::Vst::ParamID id = 0;
    EXPECT_EQ(mController->getMidiControllerAssignment(0, 0, 20, id), Steinberg::kResultFalse);
    EXPECT_EQ(mController->getMidiControllerAssignment(0, 2, 20, id), Steinberg::kResultTrue);
    EXPECT_EQ(id, Helper(20, 2));
    // Back to item 0, "All": channel 0, refused a moment ago, has to map again, which shows that
    // the filter is read at each query.
    Set(filter, 0.f);
    EXPECT_EQ(mController->getMidiControllerAssignment(0, 0, 20, id), Steinberg::kResultTrue);
    EXPECT_EQ(id, Helper(20, 0));
}

TEST_F(ControllerMidi, AMovingControllerIsLearnedOnceAndTakenFromItsPreviousParameter)
{
    StartLearning(mDepth);
    EXPECT_EQ(mController->MIDICCAssignmentParamChanged(), mDepth);
    EXPECT_EQ(SendCC(20, 3, 0.3), Steinberg::kResultOk);

    EXPECT_EQ(mController->GetParamAssignedToCC(20, 3, false), mDepth);
    std::vector<MidiAssignmentChange> records = Records();
    ASSERT_FALSE(records.empty());
    // Refers into the vector, so it is valid only until records is assigned again further down.
    const MidiAssignmentChange& assigned = records.back();
    EXPECT_EQ(assigned.mParamId, mDepth);
    EXPECT_EQ(assigned.mCC, 20);
    EXPECT_EQ(assigned.mChannel, 3);
    EXPECT_FLOAT_EQ(assigned.mMin, 0.f);
    EXPECT_FLOAT_EQ(assigned.mMax, 1.f);
    EXPECT_EQ(assigned.mRelative, 0);
    EXPECT_EQ(assigned.mControllerConfig, 0);
    EXPECT_GE(MappingRestarts(), 1u);
    // Edits never touch a named configuration.
    EXPECT_EQ(mController->GetCurrentConfigName(), "Currently Used");

    // The same controller again: nothing changes, nothing is announced.
    const std::size_t recordCount = records.size();
    // Both counts are taken before the repeated value, so the comparison below covers exactly what
    // that one message caused.
    const std::size_t restarts = MappingRestarts();
    EXPECT_EQ(SendCC(20, 3, 0.6), Steinberg::kResultOk);
    EXPECT_EQ(Records().size(), recordCount);
    EXPECT_EQ(MappingRestarts(), restarts);

    // Learned for Mix, the controller is first taken from Depth.
    Set(mSelected, static_cast<float>(mMix));
    // Learning mode is still on from StartLearning; changing the selection alone is enough for the
    // next moving controller to go to Mix.
    EXPECT_EQ(SendCC(20, 3, 0.4), Steinberg::kResultOk);
    records = Records();
    // At least two new records are expected: the release of Depth, then the assignment to Mix. The
    // first new one sits at index recordCount, because records are only appended.
    ASSERT_GE(records.size(), recordCount + 2);
    const MidiAssignmentChange& released = records[recordCount];
    EXPECT_EQ(released.mParamId, mDepth);
    // A release is announced as a record for the parameter with controller and channel both -1.
    EXPECT_EQ(released.mCC, -1);
    EXPECT_EQ(released.mChannel, -1);
    EXPECT_EQ(records.back().mParamId, mMix);
    EXPECT_EQ(records.back().mCC, 20);
    EXPECT_EQ(mController->GetParamAssignedToCC(20, 3, false), mMix);
    // The lookup in the other direction, from parameter to controller, has to agree that Depth
    // holds nothing; cc and channel are not read after the refusal.
    std::int32_t cc = 0;
    std::int32_t channel = 0;
    EXPECT_FALSE(mController->GetAssignedCC(mDepth, false, cc, channel));
    EXPECT_GT(MappingRestarts(), restarts);
}

TEST_F(ControllerMidi, ALearnedControllerIsKeptInTheUserFileAndDrivesItsParameterInTheNextInstance)
{
    StartLearning(mDepth);
    EXPECT_EQ(SendCC(20, 3, 0.3), Steinberg::kResultOk);
    // The recorders are taken off the first instance before it is terminated. The listener is
    // registered again on the second instance, so TearDown finds it where it expects it.
    mController->UnregisterParamListener(static_cast<std::uint32_t>(mChanged), &mRecords);
    mController->setComponentHandler(nullptr);
    mController->terminate();
    // The file lies under the test environment's own directory and outlives the controller, so the
    // next instance can read it.
    const std::string file = mEnv.Path("product/tmp/plugin.prefmidi.xml");
    ASSERT_TRUE(std::filesystem::exists(file)) << AllLog();
    Destroy(*mController);

    mController = &CreateInitialized();
    mController->RegisterParamListener(static_cast<std::uint32_t>(mChanged), &mRecords);
    // No learning was started in this instance, so the assignment comes from what the first one
    // left behind.
    EXPECT_EQ(mController->GetParamAssignedToCC(20, 3, false), mDepth);
    // A value other than the learned 0.3, so Depth can reach it only through the restored
    // assignment. The full range 0 to 1 passes it on unchanged.
    EXPECT_EQ(SendCC(20, 3, 0.625), Steinberg::kResultOk);
    EXPECT_FLOAT_EQ(Value(mDepth), 0.625f);
}

TEST_F(ControllerMidi, NothingIsLearnedWhileLearningIsOffOrNothingIsSelected)
{
    // First half: a parameter is selected but learning is off. Second half: learning is on but the
    // selection is cleared. The same controller is sent both times, and an unassigned controller
    // still answers ok.
    Set(mSelected, static_cast<float>(mDepth));
    EXPECT_EQ(SendCC(21, 0, 0.5), Steinberg::kResultOk);
    Set(mLearn, 1.f);
    mController->ResetParamSelectedForMidiAssign();
    ASSERT_TRUE(FlushMessageThread());
    // -1 stands for no parameter selected.
    EXPECT_EQ(mController->MIDICCAssignmentParamChanged(), -1);
    EXPECT_EQ(SendCC(21, 0, 0.5), Steinberg::kResultOk);
    EXPECT_EQ(mController->GetParamAssignedToCC(21, 0, false), -1);
    EXPECT_TRUE(Records().empty());
    // Checked once at the end, so it covers both halves.
    EXPECT_EQ(MappingRestarts(), 0u);
}

TEST_F(ControllerMidi, AFailedAssignmentAnnouncesNothing)
{
    // Depth holds no controller: there is nothing to unassign.
    EXPECT_FALSE(mController->SetMIDICCAssigned(mDepth, -1, -1, false));
    // An announcement could still be waiting on the message thread; without the flush the empty
    // result below would prove nothing.
    ASSERT_TRUE(FlushMessageThread());
    EXPECT_TRUE(Records().empty());
    EXPECT_EQ(MappingRestarts(), 0u);
}

TEST_F(ControllerMidi, AnAssignedControllerDrivesItsParameterWithinItsRange)
{
    // Assigned directly, with no learning involved; the range is still the full 0 to 1, so 0.25
    // arrives as 0.25.
    ASSERT_TRUE(mController->SetMIDICCAssigned(mDepth, 7, 1, false));
    EXPECT_EQ(SendCC(7, 1, 0.25), Steinberg::kResultOk);
    EXPECT_FLOAT_EQ(Value(mDepth), 0.25f);

    // The range comes first in the argument list, then controller and channel.
    mController->SetCCMinMax(0.2f, 0.6f, 7, 1, false);
    EXPECT_EQ(SendCC(7, 1, 0.5), Steinberg::kResultOk);
    // The range is kept in steps of 1/127.
    const float lo = std::round(0.2f * 127.f) / 127.f;
    // 0.2 * 127 = 25.4 is kept as 25 and 0.6 * 127 = 76.2 as 76. Half of the controller's way is
    // then 50.5 / 127, about 0.3976. The unrounded range would give 0.4, far outside the tolerance
    // of 1e-6.
    const float hi = std::round(0.6f * 127.f) / 127.f;
    EXPECT_NEAR(Value(mDepth), lo + (hi - lo) * 0.5f, 1e-6f);

    // An unassigned controller answers ok and sets nothing.
    const float before = Value(mMix);
    // Mix stands for a parameter without an assignment; its value is taken before the message and
    // must survive it.
    EXPECT_EQ(SendCC(8, 1, 0.9), Steinberg::kResultOk);
    EXPECT_FLOAT_EQ(Value(mMix), before);
}

TEST_F(ControllerMidi, ARelativeControllerStepsFromTheCurrentValueAndStaysInRange)
{
    ASSERT_TRUE(mController->SetMIDICCAssigned(mDepth, 9, 0, false));
    mController->SetCCRelative(true, 9, 0, false);
    Set(mDepth, 0.5f);
    // In relative mode the value is a step count around the centre 64: 65 is one step up, so 0.5
    // becomes 0.5 + 1 / 127, about 0.5079.
    EXPECT_EQ(SendCC(9, 0, 65.0 / 127.0), Steinberg::kResultOk);
    EXPECT_NEAR(Value(mDepth), 0.5f + 1.f / 127.f, 1e-6f);
    Set(mDepth, 0.5f);
    // Counted from the centre, 0 is 64 steps down: 0.5 - 64 / 127 is about -0.004, which has to be
    // held at 0. Depth is set to 0.5 again first, so the result does not depend on the step
    // before.
    EXPECT_EQ(SendCC(9, 0, 0.0), Steinberg::kResultOk);
    EXPECT_FLOAT_EQ(Value(mDepth), 0.f);
}

TEST_F(ControllerMidi, AHookedControllerWaitsUntilItReachesTheParameter)
{
    ASSERT_TRUE(mController->SetMIDICCAssigned(mDepth, 10, 0, false));
    // The mode belongs to the assignment, so it can be set only after the controller has been
    // assigned.
    SetTakeover(10, 0, JuceVelquinLib::eTakeoverHook);
    Set(mDepth, 0.7f);
    // All three values stay below 0.7, so the controller has not reached the parameter and Depth
    // must not move.
    for (double value : {0.1, 0.3, 0.5})
    {
        EXPECT_EQ(SendCC(10, 0, value), Steinberg::kResultOk);
        EXPECT_FLOAT_EQ(Value(mDepth), 0.7f) << value;
    }
    // Going from 0.5 to 0.75 passes 0.7, so the controller takes hold and the parameter jumps to
    // its value.
    EXPECT_EQ(SendCC(10, 0, 0.75), Steinberg::kResultOk);
    EXPECT_FLOAT_EQ(Value(mDepth), 0.75f);
    // Once it has hold, the controller is followed directly, even on a large jump back below the
    // old value.
    EXPECT_EQ(SendCC(10, 0, 0.2), Steinberg::kResultOk);
    EXPECT_FLOAT_EQ(Value(mDepth), 0.2f);
}

// A controller moving up from below the parameter, in each mode: what the parameter holds after each value.
TEST_F(ControllerMidi, EachTakeoverModeMovesTheParameterAsItSays)
{
    // Ten values up to 1.0 and two back down, so a change of direction is covered as well. The way
    // up passes the starting value 0.7.
    const std::vector<double> ramp = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 0.9, 0.8};
    ASSERT_TRUE(mController->SetMIDICCAssigned(mDepth, 11, 0, false));

    // Plays the ramp in one mode and returns what Depth held after each value. The takeover state
    // is reset and Depth put back to 0.7, so a mode does not go on from where the previous run
    // ended.
    auto play = [&](JuceVelquinLib::TakeoverMode mode) {
        SetTakeover(11, 0, mode);
        mController->ResetAllTakeover();
        Set(mDepth, 0.7f);
        std::vector<float> values;
        for (double value : ramp)
        {
            EXPECT_EQ(SendCC(11, 0, value), Steinberg::kResultOk);
            values.push_back(Value(mDepth));
        }
        return values;
    };

    // none: at once.
    const std::vector<float> none = play(JuceVelquinLib::eTakeoverNone);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        EXPECT_FLOAT_EQ(none[i], static_cast<float>(ramp[i])) << i;

    // scale: from the second value on the parameter moves the controller's way, by less than the controller
    // moved, until the controller meets it; from there it follows.
    const std::vector<float> scale = play(JuceVelquinLib::eTakeoverScale);
    // The first value moves nothing: a movement needs an earlier controller position to measure
    // from.
    EXPECT_FLOAT_EQ(scale[0], 0.7f);
    EXPECT_GT(scale[1], 0.7f);
    // Looks for the first value at which the parameter equals the controller. The comparison is
    // exact, since from the meeting point on the parameter takes the controller's value itself.
    std::size_t met = 1;
    while (met < ramp.size() && scale[met] != static_cast<float>(ramp[met]))
        ++met;
    ASSERT_LT(met, ramp.size()) << "the controller never met the parameter";
    // The parameter only rises from 0.7 on the way up, so the controller's values up to 0.6, at
    // indexes 0 to 5, cannot meet it.
    EXPECT_GT(met, 5u);
    for (std::size_t i = 1; i < met; ++i)
    {
        const float moved = scale[i] - scale[i - 1];
        const float controllerMoved = static_cast<float>(ramp[i] - ramp[i - 1]);
        // A product of zero or more means that both moved the same way or one stood still; the
        // strict comparison after it demands a smaller step than the controller's.
        EXPECT_GE(moved * controllerMoved, 0.f) << i;
        EXPECT_LT(std::fabs(moved), std::fabs(controllerMoved)) << i;
    }
    for (std::size_t i = met; i < ramp.size(); ++i)
        EXPECT_FLOAT_EQ(scale[i], static_cast<float>(ramp[i])) << i;

    // knob: a controller of endless encoders moves the parameter from where it stands, by the controller's
    // steps (twice them at the middle speed), the first value only taken as the controller's position.
    mController->SetHardwareControllerModel("Torvane mkII");
    ASSERT_TRUE(mController->HasEndlessEncoders());
    // Speed 1 is the middle speed, which doubles the controller's steps.
    mController->SetKnobSpeed(1);
    const std::vector<float> knob = play(JuceVelquinLib::eTakeoverKnob);
    // The steps of 0.1 count double: 0.7, 0.9, then 1.1 held at 1. What goes beyond 1 is not saved
    // up, so the first step down, from 1.0 to 0.9, lowers the parameter at once to 0.8, and the
    // next to 0.6.
    const std::vector<float> knobSteps = {0.7f, 0.9f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 0.8f, 0.6f};
    for (std::size_t i = 0; i < ramp.size(); ++i)
        EXPECT_NEAR(knob[i], knobSteps[i], 1e-5f) << i;
    // Without such a controller the knob follows at once.
    mController->SetHardwareControllerModel("");
    const std::vector<float> plainKnob = play(JuceVelquinLib::eTakeoverKnob);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        EXPECT_FLOAT_EQ(plainKnob[i], static_cast<float>(ramp[i])) << i;
}

TEST_F(ControllerMidi, NrpnMessagesDriveTheParameterTheHardwareConfigurationMaps)
{
    // The parameter number in two 7-bit halves: controller 99 brings the 3 and controller 98 the
    // 5, together 389.
    const std::int32_t number = 3 * 128 + 5;
    MidiAssignmentConfig hardware("Test Controller");
    hardware.SetRPNAssignment(number, 2, mDepth, false, true);
    // Stored among the hardware configurations; the model set next has to carry the same name for
    // this configuration to be used.
    mController->AddOrReplaceConfig(hardware.GetName(), hardware, true);
    mController->SetHardwareControllerModel("Test Controller");
    const ParamDescriptor& desc = mController->GetParamDescProxy().GetDescriptorFromParamId(static_cast<std::uint32_t>(mDepth));

    // Sends a whole message in the order the test relies on: number high, number low, data low,
    // data high. The data entry on controller 6 completes it, so its answer is the one returned.
    auto sendNrpn = [&](std::int32_t msb, std::int32_t lsb) {
        SendCC(99, 2, 3 / 127.0);
        SendCC(98, 2, 5 / 127.0);
        SendCC(38, 2, lsb / 127.0);
        return SendCC(6, 2, msb / 127.0);
    };
    // 32 x 128 = 4096: half of the positive range.
    EXPECT_EQ(sendNrpn(32, 0), Steinberg::kResultOk);
    // The data value is divided by the parameter's scale factor and then normalized by its
    // mapping, so the expectation follows the descriptor and not a fixed number.
    EXPECT_NEAR(Value(mDepth), desc.mMapping.ValueToNormalized(0.5f / desc.mRpnScaleFactor), 1e-6f);
    // 8192 reads as -1.
    EXPECT_EQ(sendNrpn(64, 0), Steinberg::kResultOk);
    // 64 * 128 = 8192 is read as a signed 14-bit number: 8192 - 16384 = -8192, which over 8192 is
    // -1.
    EXPECT_NEAR(Value(mDepth), desc.mMapping.ValueToNormalized(-1.f / desc.mRpnScaleFactor), 1e-6f);

    // The state was reset: a lone data entry resolves nothing.
    Set(mDepth, 0.33f);
    // Depth was moved to 0.33, apart from the earlier results, so a data entry that still found
    // the old parameter number would show.
    SendCC(6, 2, 10 / 127.0);
    EXPECT_FLOAT_EQ(Value(mDepth), 0.33f);

    // A data entry after a change of channel resolves nothing either.
    SendCC(99, 2, 3 / 127.0);
    // Number and low data go out on channel 2 and only the final data entry on channel 4, so the
    // pieces must not be joined across channels.
    SendCC(98, 2, 5 / 127.0);
    SendCC(38, 2, 0.0);
    SendCC(6, 4, 32 / 127.0);
    EXPECT_FLOAT_EQ(Value(mDepth), 0.33f);

    // A number that the configuration does not map is refused.
    SendCC(99, 2, 7 / 127.0);
    // 7 * 128 + 7 = 903, unlike the mapped 389. The message is complete, so the answer is a
    // refusal and not the usual ok.
    SendCC(98, 2, 7 / 127.0);
    SendCC(38, 2, 0.0);
    EXPECT_EQ(SendCC(6, 2, 32 / 127.0), Steinberg::kResultFalse);
    EXPECT_FLOAT_EQ(Value(mDepth), 0.33f);
}

TEST_F(ControllerMidi, BankSelectAndProgramChangeWithoutABrowserAreRefused)
{
    // Capturing has to start before the first message, as the log lines are counted from here on.
    CaptureLog("midi notice\n");
    EXPECT_EQ(SendCC(0, 0, 3 / 127.0), Steinberg::kResultFalse);
    EXPECT_EQ(CountLog("Midi message catch to select a bank 0 chan 0 val "), 1u) << AllLog();
    EXPECT_EQ(CountLog("The preset Browser Controller hasn't been created yet"), 1u) << AllLog();
    // Controller 32 asks nothing of the browser and is answered ok even without one.
    EXPECT_EQ(SendCC(32, 0, 3 / 127.0), Steinberg::kResultOk);

    const std::int32_t program = IdOf(*mController, "VST_ProgramChange_0");
    ASSERT_NE(program, -1);
    // The program change parameters follow each other by channel, so the id plus 2 is channel 2,
    // as the log line confirms.
    EXPECT_EQ(mController->setParamNormalized(static_cast<Steinberg::Vst::ParamID>(program + 2), 3 / 127.0),
              Steinberg::kResultFalse);
    EXPECT_EQ(CountLog("Program Change message catch to select a preset chan 2 val "), 1u) << AllLog();
    // The count runs over the whole test: one from the bank select above, one from this program
    // change.
    EXPECT_EQ(CountLog("The preset Browser Controller hasn't been created yet"), 2u) << AllLog();
}

// Playlists over preset files, each one a bank of programs; a program loads its file as the browser
// would.
class PlaylistsDouble : public JuceVelquinLib::IPlaylistController
{
public:
    JuceVelquinLib::PlaylistEntry GetCurrentEntry() override { return {}; }
    std::int32_t FindEntryByPath(const std::string&) override { return -1; }
    bool SelectEntry(std::int32_t, bool, bool) override { return false; }
    std::int32_t GetPlaylistCount() override { return static_cast<std::int32_t>(mBanks.size()); }
    std::int32_t GetCurrentBank() override { return mCurrentBank; }
    // Stores any number unchecked, and SelectProgram indexes mBanks with it. The caller has to
    // compare with GetPlaylistCount first; the test below relies on that when it asks for bank 2
    // of two.
    void SetCurrentBank(std::int32_t bank) override { mCurrentBank = bank; }
    bool SelectProgram(std::int32_t program) override
    {
        // A program outside the bank is refused before anything is loaded: with two entries,
        // program 2 already fails.
        if (mCurrentBank < 0 || program < 0 ||
            static_cast<std::size_t>(program) >= mBanks[static_cast<std::size_t>(mCurrentBank)].size())
            return false;
        // Loading takes two steps: the loader prepares the file, and only a prepared preset may be
        // applied. mHost must be set by then.
        JuceVelquinLib::PresetLoader& loader = mHost->GetPresetLoader();
        const std::string& path = mBanks[static_cast<std::size_t>(mCurrentBank)][static_cast<std::size_t>(program)];
        if (loader.InitPresetToLoad(0, path, GetCurrentProductIndex(), false, false) !=
            JuceVelquinLib::PresetLoader::kPrepared)
            return false;
        loader.LoadPreparedPreset();
        return true;
    }

    // Not owned, and null until CreatePlaylistController runs.
    JuceVelquinLib::IPresetManager* mHost = nullptr;
    // Indexed by bank, then by program, both from 0; each entry is the path of a preset file.
    std::vector<std::vector<std::string>> mBanks;
    std::int32_t mCurrentBank = 0;
};

// Answers the browser's questions with empty results and hands out one working part, the
// playlists, which is what program changes and bank selects use.
class BrowserDouble : public JuceVelquinLib::IPresetBrowserController
{
public:
    std::string GetDatabasePath() override { return std::string(); }
    std::string FindPresetPath(const JuceVelquinLib::PresetDataId&, bool) override { return std::string(); }
    bool PresetNameExists(const std::string&) override { return false; }
    bool PackNameExists(const std::string&) override { return false; }
    std::int32_t AddOrUpdatePreset(const JuceVelquinLib::PresetDataId&, const std::string&, std::uint64_t, bool) override
    {
        return -1;
    }
    void UpdateSmartFilledControllers(bool) override {}
    void UpdatePresetList(bool, bool) override {}
    std::string GetHardwareDisplayText() override { return std::string(); }
    void OnPresetApplied(const JuceVelquinLib::PresetData&) override {}
    void OnPresetStored(JuceVelquinLib::PresetData&) override {}
    // The reference is to a member, so it is good only as long as this browser lives.
    JuceVelquinLib::IPlaylistController& GetPlaylistController() override { return mPlaylists; }
    // Creates nothing, as the playlists are a member; it only tells them their host. The test does
    // not call it itself, yet it has to happen before the first program is selected.
    void CreatePlaylistController(JuceVelquinLib::IPresetManager& host) override { mPlaylists.mHost = &host; }
    void StartDatabaseUpdate(bool) override {}

    PlaylistsDouble mPlaylists;
};

TEST_F(ControllerMidi, ProgramChangeLoadsAnEntryOfTheCurrentBankAndBankSelectSwitchesBanks)
{
    using Velquin::Testing::FactoryPresetPath;
    auto owned = std::make_unique<BrowserDouble>();
    // Taken before ownership moves to the manager: owned is null afterwards, while the object
    // stays at its address and the reference remains usable.
    PlaylistsDouble& playlists = owned->mPlaylists;
    playlists.mBanks = {{FactoryPresetPath("Stereo", "Init"), FactoryPresetPath("Stereo", "Wide Ensemble")},
                        {FactoryPresetPath("Stereo", "Slow Sweep"), FactoryPresetPath("Stereo", "Fast Shimmer")}};
    JuceVelquinLib::IPresetManager& manager = *mController->GetPresetManager();
    {
        // The browser is installed while this thread acts as the message thread. The scope ends
        // right after, since the message loop waits for as long as the access is held.
        ScopedMessageThreadAccess access;
        manager.SetPresetBrowserController(std::move(owned));
    }
    const std::int32_t program = IdOf(*mController, "VST_ProgramChange_0");
    ASSERT_NE(program, -1);
    // Sends a program number on the first channel. There is no flush here, so the checks after it
    // need the load to be done when the call returns.
    auto programChange = [&](std::int32_t n) {
        return mController->setParamNormalized(static_cast<Steinberg::Vst::ParamID>(program), n / 127.0);
    };

    // Programs count from 0, so 1 is the second entry of the first bank.
    EXPECT_EQ(programChange(1), Steinberg::kResultOk);
    EXPECT_EQ(manager.GetCurrentPreset().mId.mName, "Wide Ensemble");
    JuceVelquinLib::PresetData file;
    // The expected value is read from the same file, so the check does not depend on a number
    // copied from the preset.
    ASSERT_TRUE(JuceVelquinLib::PresetData::ReadPresetFile(FactoryPresetPath("Stereo", "Wide Ensemble"), file, false, true));
    EXPECT_NEAR(Value(mDepth), file.mValues.at("Depth"), 1e-5);
    // Beyond the bank nothing loads.
    EXPECT_EQ(programChange(2), Steinberg::kResultOk);
    // Program 2 is past the two entries: the change is answered ok, but the preset loaded before
    // stays current.
    EXPECT_EQ(manager.GetCurrentPreset().mId.mName, "Wide Ensemble");

    // Controller 0 chooses the bank; a bank beyond the playlists changes nothing.
    EXPECT_EQ(SendCC(0, 0, 1 / 127.0), Steinberg::kResultOk);
    EXPECT_EQ(playlists.mCurrentBank, 1);
    EXPECT_EQ(SendCC(0, 0, 2 / 127.0), Steinberg::kResultOk);
    // The highest bank is 1; the request for bank 2 is answered ok and leaves the current bank
    // alone.
    EXPECT_EQ(playlists.mCurrentBank, 1);
    EXPECT_EQ(programChange(0), Steinberg::kResultOk);
    // Program 0 is looked up in bank 1, which shows that the program change uses the bank selected
    // before it.
    EXPECT_EQ(manager.GetCurrentPreset().mId.mName, "Slow Sweep");
}

TEST_F(ControllerMidi, RemovingAConfigurationClearsTheLearnSelection)
{
    // The name removed is one that does not exist: the call clears the selection even when there
    // is no such configuration.
    StartLearning(mDepth);
    mController->RemoveConfig("no such configuration");
    ASSERT_TRUE(FlushMessageThread());
    EXPECT_EQ(mController->MIDICCAssignmentParamChanged(), -1);
}

// Under the thread sanitizer: controller input and learning on a host thread share nothing unguarded
// with the message thread's values and takeover resets.
TEST_F(ControllerMidi, TsanHostThreadSendsAndLearnsWhileTheMessageThreadAppliesValuesAndResetsTakeover)
{
    StartLearning(mMix);
    constexpr int kRounds = 200;
    std::atomic<bool> done{false};
    std::thread host([&] {
        // Each round sends controllers 11 or 12 in turn, then 99, then 6. With learning on, each
        // of them takes Mix from the one before, so assignments change throughout the run.
        for (int i = 0; i < kRounds; ++i)
        {
            // Learning moves Mix from controller to controller, each of which then drives it; an
            // incomplete NRPN goes on to be learned too.
            mController->setParamNormalized(Helper(11 + i % 2, 0), (i % 128) / 127.0);
            mController->setParamNormalized(Helper(99, 0), 0.1);
            mController->setParamNormalized(Helper(6, 0), 0.2);
        }
        done.store(true);
    });
    // Runs against the host thread until that is done. Flushing in each round lets the posted
    // message run before the next is posted, so the queue does not grow.
    while (!done.load())
    {
        juce::MessageManager::callAsync([this] {
            mController->SetParamValue(kOriginEdit, static_cast<std::uint32_t>(mMix), ParamValue(0.3f));
            mController->ResetAllTakeover();
        });
        ASSERT_TRUE(FlushMessageThread());
    }
    // The host thread is joined before the last flush, so nothing new can be posted after it and
    // the assignments below are final.
    host.join();
    ASSERT_TRUE(FlushMessageThread());
    // The last controller moved holds Mix; the others were released.
    EXPECT_EQ(mController->GetParamAssignedToCC(6, 0, false), mMix);
    // Controller 6 ends every round, so it is the last to be learned; taking Mix each time
    // released the holder before it.
    for (std::int32_t cc : {11, 12, 99})
        EXPECT_EQ(mController->GetParamAssignedToCC(cc, 0, false), -1) << cc;
}

TEST_F(ControllerMidi, RelativeEncoderStepsAreReadFromTheCentreOrFromTheGenericControllersLastValue)
{
    // Encoders around 64/127: the step, and the parameter back in the centre.
    EXPECT_EQ(mController->GetRelativeEncoderStep(static_cast<std::uint32_t>(mDepth), 66.f / 127.f), 1);
    // Only the direction is returned: 66 is two above the centre and still gives 1. Putting the
    // parameter back to 64 / 127 is seen only after the flush.
    ASSERT_TRUE(FlushMessageThread());
    EXPECT_FLOAT_EQ(Value(mDepth), 64.f / 127.f);
    EXPECT_EQ(mController->GetRelativeEncoderStep(static_cast<std::uint32_t>(mDepth), 10.f / 127.f), -1);
    EXPECT_EQ(mController->GetRelativeEncoderStep(static_cast<std::uint32_t>(mDepth), 64.f / 127.f), 0);
    // Exactly 0 gives no step, although it lies below the centre as 10 / 127 does, which gives -1.
    EXPECT_EQ(mController->GetRelativeEncoderStep(static_cast<std::uint32_t>(mDepth), 0.f), 0);

    // The generic controller: the direction from the value seen last for the parameter.
    MidiAssignmentConfig generic("Generic MIDI Controller");
    // The generic controller is recognised by its configuration name, and the model set next has
    // to match it.
    mController->AddOrReplaceConfig(generic.GetName(), generic, true);
    mController->SetHardwareControllerModel("Generic MIDI Controller");
    // The values are kept for the whole process: each run of the test uses an id not seen before.
    static std::uint32_t sRun = 0;
    const std::uint32_t id = 0x00ABC000u + sRun++;
    // The first value for an id has nothing to compare with, so it gives no step and is only
    // remembered.
    EXPECT_EQ(mController->GetRelativeEncoderStep(id, 0.4f), 0);
    EXPECT_EQ(mController->GetRelativeEncoderStep(id, 0.45f), 1);
    // 0.2 is below the remembered 0.45, hence down. Each call replaces the remembered value, so
    // the order of these calls matters.
    EXPECT_EQ(mController->GetRelativeEncoderStep(id, 0.2f), -1);
    // The same value again: up above the middle, down below it.
    EXPECT_EQ(mController->GetRelativeEncoderStep(id, 0.2f), -1);
    // 0.7 against the remembered 0.2 is up by comparison; the repeat after it is up because 0.7
    // lies above the middle.
    EXPECT_EQ(mController->GetRelativeEncoderStep(id, 0.7f), 1);
    EXPECT_EQ(mController->GetRelativeEncoderStep(id, 0.7f), 1);
}

namespace {

// A product with a host controller parameter and the two parts' channel filters, whose second part
// lacks its own parameter for that controller.
class ControllerMidiParts : public ControllerTest
{
protected:
    // The product description has to be written before the controller is created, because the
    // controller takes its parameters from it. Each channel filter gets 17 items, "All" and 1 to
    // 16, and there is deliberately no parameter for the second part alone.
    void SetUp() override
    {
        ControllerTest::SetUp();
        std::string channels = "<item text=\"All\"/>";
        for (int channel = 1; channel <= 16; ++channel)
            channels += "<item text=\"" + std::to_string(channel) + "\"/>";
        WriteProductDescription("<param name=\"Level\" paramid=\"0\"/>"
                                "<param name=\"VST3_CtrlModWheel\" paramid=\"1\"/>"
                                "<param name=\"OnlySlot1_VST3_CtrlModWheel\" paramid=\"2\"/>"
                                "<param name=\"Slot1_MidiChannel\" paramid=\"3\">" + channels + "</param>"
                                "<param name=\"Slot2_MidiChannel\" paramid=\"4\">" + channels + "</param>");
        mController = &CreateInitialized();
    }

    // Selects the item of a part's channel filter.
    void SetPartChannel(const char* name, int item)
    {
        // Aims at the middle of the item's slice: item 1 gives 1.5 / 17, about 0.088, between 1 /
        // 17 and 2 / 17.
        mController->SetParamValue(kOriginEdit, static_cast<std::uint32_t>(IdOf(*mController, name)),
                                   ParamValue((static_cast<float>(item) + 0.5f) / 17.f));
        ASSERT_TRUE(FlushMessageThread());
    }

    TestController* mController = nullptr;
};

} // namespace

TEST_F(ControllerMidiParts, AHostControllerGoesToThePartsThatListenOnItsChannel)
{
    const std::int32_t wheel = IdOf(*mController, "VST3_CtrlModWheel");
    const std::int32_t part1Wheel = IdOf(*mController, "OnlySlot1_VST3_CtrlModWheel");
    ASSERT_NE(wheel, -1);
    ASSERT_NE(part1Wheel, -1);
    Steinberg::Vst::ParamID id = 0;
    // Both parts listen on every channel.
    EXPECT_EQ(mController->getMidiControllerAssignment(0, 4, 1, id), Steinberg::kResultTrue);
    // With both filters on "All" the controller goes to the shared parameter, not to the one of
    // the first part.
    EXPECT_EQ(id, static_cast<Steinberg::Vst::ParamID>(wheel));

    // Item numbers are one above the channel index, since item 0 is "All": the first part now
    // listens on index 0 and the second on index 1.
    SetPartChannel("Slot1_MidiChannel", 1);
    SetPartChannel("Slot2_MidiChannel", 2);
    // mId counts only for mapped cases; the -1 in the refused ones is never compared.
    struct Case
    {
        Steinberg::int16 mChannel;
        Steinberg::tresult mResult;
        std::int32_t mId;
    };
    // Channel 1 reaches part 2 alone, which has no parameter of its own for the controller.
    const Case cases[] = {{0, Steinberg::kResultTrue, part1Wheel},
                          {1, Steinberg::kResultFalse, -1},
                          {5, Steinberg::kResultFalse, -1}};
    for (const Case& c : cases)
    {
        // Cleared for each case, so an id left over from the one before cannot pass for a fresh
        // answer.
        id = 0;
        EXPECT_EQ(mController->getMidiControllerAssignment(0, c.mChannel, 1, id), c.mResult) << c.mChannel;
        if (c.mResult == Steinberg::kResultTrue)
            EXPECT_EQ(id, static_cast<Steinberg::Vst::ParamID>(c.mId));
    }
}
