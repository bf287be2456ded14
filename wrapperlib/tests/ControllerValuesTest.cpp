// Parameter value changes: where each origin's value goes, the move to the message thread, refused
// values, listener codes, slot refreshes and controller messages.
#include "ControllerTestSupport.h"
#include "HostStateTestSupport.h"

#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Preset/PresetManager.h"
#include "wrapperlib/src/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"

#include <set>
#include <stdexcept>
#include <vector>

using namespace Velquin;
using namespace Velquin::WrapperLib;
using Velquin::Testing::ControllerTest;
using Velquin::Testing::FlushMessageThread;
using Velquin::Testing::MessageThreadId;
using Velquin::Testing::RecordingComponentHandler;
using Velquin::Testing::RecordingParamListener;
using Velquin::Testing::TestController;

namespace {

class ControllerValues : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        mController = &CreateInitialized();
        // Attached only after initialisation, so the handler holds nothing from the controller's
        // start. Tests that compare the whole edit list, such as the one that expects exactly
        // three entries for a gesture, depend on this.
        mController->setComponentHandler(&mHandler);
        mMix = static_cast<std::uint32_t>(IdOf(*mController, "Mix"));
        mGuiSize = static_cast<std::uint32_t>(IdOf(*mController, "GUI Size"));
        mDisplay = static_cast<std::uint32_t>(IdOf(*mController, "Hardware Display"));
    }

    // The edits the host received for one parameter.
    std::vector<RecordingComponentHandler::Edit> PerformEdits(std::uint32_t id)
    {
        // Only kind 'p', the values, is kept. The 'b' and 'e' records that open and close a
        // gesture are left out, so the size of the result counts values sent and not gestures.
        std::vector<RecordingComponentHandler::Edit> result;
        for (const auto& edit : mHandler.Edits())
            if (edit.mKind == 'p' && edit.mId == id)
                result.push_back(edit);
        return result;
    }

    RecordingComponentHandler mHandler;
    // Refers to the object that CreateInitialized returned by reference; the fixture never deletes
    // it.
    TestController* mController = nullptr;
    std::uint32_t mMix = 0;
    std::uint32_t mGuiSize = 0;
    std::uint32_t mDisplay = 0;
};

// Throws from its notification: a broken listener of a parameter.
class ThrowingListener : public IParamListener
{
public:
    void ParamChangedNotification(std::uint32_t, const ParamValue&, std::int32_t) override
    {
        // The text is part of a check: the test that registers this listener looks for it in the
        // log line of the failed message.
        throw std::runtime_error("listener failed");
    }
};

} // namespace

TEST_F(ControllerValues, HostValueOnItsOwnThreadReachesTheParameterOnTheMessageThreadAsTheHosts)
{
    // The listener notes the thread of each call, which is how the move from the host's thread to
    // the message thread is proved.
    RecordingParamListener listener;
    mController->RegisterParamListener(mMix, &listener);
    std::thread::id hostThread;
    std::thread host([&] {
        // Written on the host thread and read by the test only after join(), which makes the write
        // visible without a lock.
        hostThread = std::this_thread::get_id();
        EXPECT_EQ(mController->setParamNormalized(mMix, 0.25), Steinberg::kResultOk);
        // The host reads its own value back at once.
        EXPECT_DOUBLE_EQ(mController->getParamNormalized(mMix), 0.25);
    });
    host.join();
    ASSERT_TRUE(FlushMessageThread());

    const auto notifications = listener.Notifications();
    // Exactly one notification: the value read back early on the host thread must not lead to a
    // second one when the posted change runs.
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].mOrigin, kOriginHost);
    EXPECT_FLOAT_EQ(notifications[0].mValue.GetFloat(), 0.25f);
    EXPECT_EQ(notifications[0].mThread, MessageThreadId());
    EXPECT_NE(notifications[0].mThread, hostThread);
    EXPECT_TRUE(PerformEdits(mMix).empty()) << "the host already has its own value";
    EXPECT_TRUE(mLog->Contains("Controller::SetParamValue(Mix) 0.25 ControllerId:0"));
    mController->UnregisterParamListener(mMix, &listener);
}

TEST_F(ControllerValues, HostValuesOutOfRangeAreIgnored)
{
    // The two ends answer differently. 1.5 is turned down with kResultFalse, while -1.0 is
    // answered with kResultOk and still changes nothing. The stored value therefore has to be read
    // as well, and it is still the 0.5 Mix had before both calls.
    EXPECT_EQ(mController->setParamNormalized(mMix, 1.5), Steinberg::kResultFalse);
    EXPECT_EQ(mController->setParamNormalized(mMix, -1.0), Steinberg::kResultOk);
    ASSERT_TRUE(FlushMessageThread());
    EXPECT_DOUBLE_EQ(mController->getParamNormalized(mMix), 0.5);
}

TEST_F(ControllerValues, ControllerValueOffTheMessageThreadIsPostedAndSentToTheHost)
{
    RecordingParamListener listener;
    mController->RegisterParamListener(mMix, &listener);
    // The calls return true on the worker before the changes have been applied, so true means
    // accepted for posting here. Joining first and flushing second guarantees that all three posts
    // are in the queue when the flush starts.
    std::thread worker([&] {
        for (float value : {0.1f, 0.2f, 0.7f})
            EXPECT_TRUE(mController->SetParamValue(kOriginEdit, mMix, ParamValue(value)));
    });
    worker.join();
    ASSERT_TRUE(FlushMessageThread());

    const auto notifications = listener.Notifications();
    // Three posts give three notifications: quick successive values of one parameter are not
    // merged into the last one.
    ASSERT_EQ(notifications.size(), 3u);
    for (const auto& n : notifications)
    {
        EXPECT_EQ(n.mOrigin, kOriginEdit);
        EXPECT_EQ(n.mThread, MessageThreadId());
    }
    const auto edits = PerformEdits(mMix);
    ASSERT_EQ(edits.size(), 3u) << "in the order posted";
    // The expected number is a float literal on purpose. The edit holds a double widened from a
    // float, and 0.1f widened is about 0.1000000015, which a comparison with the double 0.1 would
    // reject.
    EXPECT_DOUBLE_EQ(edits[0].mValue, 0.1f);
    EXPECT_DOUBLE_EQ(edits[2].mValue, 0.7f);
    EXPECT_FLOAT_EQ(mController->GetParamFloat(mMix), 0.7f);
    mController->UnregisterParamListener(mMix, &listener);
}

TEST_F(ControllerValues, EachOriginStoresNotifiesAndForwardsAsItsCodeSays)
{
    struct Case
    {
        std::int32_t origin;
        bool stored, notified, forwarded;
    };
    // The flags read stored, notified, forwarded. Values that come from the host are not sent back
    // to it, host state and preset values are stored silently, and kOriginHostSetParameter tells
    // listeners without storing anything. The plain numbers 9, 10 and 12 behave like kOriginEdit.
    const Case cases[] = {
        {kOriginHost, true, true, false},       {kOriginHostState, true, false, false},
        {kOriginEdit, true, true, true},        {kOriginEngine, true, true, false},
        {kOriginPreset, true, false, false},    {kOriginMidiController, true, true, false},
        {kOriginHostSetParameter, false, true, false}, {9, true, true, true},
        {10, true, true, true},                 {12, true, true, true},
    };
    RecordingParamListener listener;
    mController->RegisterParamListener(mMix, &listener);
    ScopedMessageThreadAccess access; // the changes run at once, on this thread
    float value = 0.f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.origin);
        const float before = mController->GetParamFloat(mMix);
        // Each case gets a value of its own, so a store that did or did not happen is visible. The
        // seventh case, kOriginHostSetParameter, sends 0.35 and the parameter must still hold the
        // 0.30 of the sixth.
        value += 0.05f;
        // Listener and handler keep everything from earlier cases, so each case is judged by the
        // growth of the counts and not by the totals.
        const std::size_t notifiedBefore = listener.Notifications().size();
        const std::size_t editsBefore = PerformEdits(mMix).size();
        mController->SetParamValue(c.origin, mMix, ParamValue(value));
        EXPECT_FLOAT_EQ(mController->GetParamFloat(mMix), c.stored ? value : before);
        EXPECT_EQ(listener.Notifications().size() - notifiedBefore, c.notified ? 1u : 0u);
        EXPECT_EQ(PerformEdits(mMix).size() - editsBefore, c.forwarded ? 1u : 0u);
    }
    mController->UnregisterParamListener(mMix, &listener);
}

TEST_F(ControllerValues, ValuesThatDoNotFitTheParameterAreRefusedAndChangeNothing)
{
    ScopedMessageThreadAccess access;
    // Taken before the refused calls, so that the comparison after them shows that neither the
    // float nor the oversized data touched the stored bytes.
    const ParamValue display = mController->GetParamInterface(mDisplay)->GetParamValue();
    EXPECT_FALSE(mController->SetParamValue(kOriginEdit, mDisplay, ParamValue(0.5f))) << "a float for data";
    // One byte more than the parameter's current size, the smallest length that has to be refused.
    const std::string tooLong(display.GetSize() + 1, 'x');
    EXPECT_FALSE(mController->SetParamValue(kOriginEdit, mDisplay, ParamValue(tooLong.data(), tooLong.size())));
    EXPECT_EQ(mController->GetParamInterface(mDisplay)->GetParamValue(), display);
    EXPECT_FALSE(mController->SetParamValue(kOriginEdit, mMix, ParamValue("ab", 2))) << "data for a float";
    EXPECT_FALSE(mController->SetParamValue(kOriginEdit, 59999, ParamValue(0.5f))) << "no such parameter";

    // Data shorter than the parameter is accepted, and the five characters come back as they went
    // in, with no padding in the string.
    const std::string text = "Hello";
    EXPECT_TRUE(mController->SetParamValue(kOriginEdit, mDisplay, ParamValue(text.data(), text.size())));
    std::string stored;
    EXPECT_TRUE(mController->GetParamDataString(mDisplay, stored));
    EXPECT_EQ(stored, text);
}

TEST_F(ControllerValues, InternalValuesGoTowardTheEngineAndNeverToTheHost)
{
    ScopedMessageThreadAccess access;
    EXPECT_TRUE(mController->SetParamValue(kOriginEdit, mGuiSize, ParamValue(1.f)));
    // This log text is what a refused engine push writes, as the engine push test further down
    // shows, so its absence is the sign that the value was taken.
    EXPECT_FALSE(mLog->Contains("Processor: could not process internal paramdata")) << "the engine queue took it";
    for (const auto& edit : mHandler.Edits())
        EXPECT_NE(edit.mId, mGuiSize);
}

TEST_F(ControllerValues, GuiControllerCodesAreHandedOutTwoApart)
{
    // A newly created controller is needed because the exact first codes are checked. Each
    // registration moves the code on by two, 10, 12, 14, even when the same listener registers
    // twice for the same parameter.
    TestController& fresh = Create();
    RecordingParamListener listener;
    EXPECT_EQ(fresh.RegisterParamListener(3, &listener), 10u);
    EXPECT_EQ(fresh.RegisterParamListener(3, &listener), 12u);
    EXPECT_EQ(fresh.RegisterParamListener(999999, &listener), 14u) << "a code even without a parameter";
}

TEST_F(ControllerValues, EditGesturesOfAControlReachTheHostInOrder)
{
    // A control's gesture runs on the message thread.
    juce::MessageManager::callAsync([this] {
        mController->BeginEdit(10, mMix);
        mController->SetParamValue(10, mMix, ParamValue(0.3f));
        mController->EndEdit(10, mMix);
    });
    ASSERT_TRUE(FlushMessageThread());
    // The list is read unfiltered, so the count of three also shows that the gesture caused no
    // edit of any other parameter.
    const auto edits = mHandler.Edits();
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0].mKind, 'b');
    EXPECT_EQ(edits[1].mKind, 'p');
    EXPECT_EQ(edits[2].mKind, 'e');
}

TEST_F(ControllerValues, ChangesInsideAnUndoTransactionReachTheHostAsOneGestureEach)
{
    const std::uint32_t depth = static_cast<std::uint32_t>(IdOf(*mController, "Depth"));
    JuceVelquinLib::UndoSystem& undo = *mController->GetUndoSystem();
    // The lambda captures locals by reference. That holds only because the flush below waits for
    // it to run before the test function can return.
    juce::MessageManager::callAsync([&] {
        // A load of several values, one of them during a control's own gesture.
        undo.BeginTransaction("Load", true);
        mController->SetParamValue(10, mMix, ParamValue(0.3f));
        mController->SetParamValue(10, depth, ParamValue(0.4f));
        // Mix already has an open gesture here, so the value that follows must go out inside it
        // and not be wrapped in a second begin and end.
        mController->BeginEdit(10, mMix);
        mController->SetParamValue(10, mMix, ParamValue(0.5f));
        mController->EndEdit(10, mMix);
        // Ends the automatic wrapping, so the Depth value after it goes out as a bare value.
        undo.EndTransaction(false);
        // Outside a transaction a value is a value, as before.
        mController->SetParamValue(10, depth, ParamValue(0.6f));
    });
    ASSERT_TRUE(FlushMessageThread());
    // Spells the edits as kind plus parameter, M for Mix and D for Depth. The first two values
    // give "bM pM eM" and "bD pD eD" from the automatic gestures, the control's own gesture gives
    // the second "bM pM eM", and the value after the transaction gives the lone "pD".
    std::string order;
    for (const auto& edit : mHandler.Edits())
        if (edit.mId == mMix || edit.mId == depth)
            order += std::string(1, edit.mKind) + (edit.mId == mMix ? "M " : "D ");
    EXPECT_EQ(order, "bM pM eM bD pD eD bM pM eM pD ");
}

TEST_F(ControllerValues, AnExceptionWhileHandlingAMessageIsLoggedAndTheNextOneRuns)
{
    ThrowingListener broken;
    mController->RegisterParamListener(mGuiSize, &broken);
    // Each thread is joined before the next starts, which fixes the order of the two posts: the
    // failing change is handled first, and the Mix value must still arrive after it.
    std::thread([&] { mController->SetParamValue(kOriginHost, mGuiSize, ParamValue(0.f)); }).join();
    std::thread([&] { mController->SetParamValue(kOriginHost, mMix, ParamValue(0.9f)); }).join();
    ASSERT_TRUE(FlushMessageThread());
    EXPECT_TRUE(mLog->Contains("Controller message 0 failed: listener failed"));
    EXPECT_FLOAT_EQ(mController->GetParamFloat(mMix), 0.9f);
    mController->UnregisterParamListener(mGuiSize, &broken);
}

TEST_F(ControllerValues, SlotRefreshAfterAPresetLoadSkipsWhatPresetsDoNotHold)
{
    RecordingParamListener listener;
    const std::uint32_t midiChannel = static_cast<std::uint32_t>(IdOf(*mController, "MIDI Channel")); // not in presets
    mController->RegisterParamListener(mMix, &listener);
    mController->RegisterParamListener(midiChannel, &listener);
    // Both parameters are listened to, but only Mix may be heard for code 4. The code passed here
    // comes back to the listener as the origin.
    mController->NotifySlotRefresh(4, 0);
    ASSERT_TRUE(FlushMessageThread());
    auto notifications = listener.Notifications();
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].mId, mMix);
    EXPECT_EQ(notifications[0].mOrigin, 4);

    mController->NotifySlotRefresh(2, 0);
    ASSERT_TRUE(FlushMessageThread());
    // One notification from the first refresh plus one for each of the two listened parameters
    // makes three, so MIDI Channel is now heard too.
    EXPECT_EQ(listener.Notifications().size(), 3u) << "any other refresh tells every parameter";

    // A refresh only runs for a slot that waits for one, and slot 0 stands for every occupied slot.
    const std::size_t before = listener.Notifications().size();
    {
        ScopedMessageThreadAccess access;
        // Called directly, with no NotifySlotRefresh before it. The earlier refreshes have already
        // run, so no slot is waiting and the count must stay as it was.
        mController->HandleSlotRefreshMessage(0, 2);
    }
    EXPECT_EQ(listener.Notifications().size(), before);
    mController->UnregisterParamListener(mMix, &listener);
    mController->UnregisterParamListener(midiChannel, &listener);
}

// A refresh walks each list to its ends: the outermost refreshable host and internal parameters hear of it when
// they have a listener, and none without one; the host floats the engines' table starts from are each host
// parameter's value, -1 past the list.
TEST_F(ControllerValues, ARefreshReachesListenedParametersAtTheListsEndsAndHostFloatsFillTheWholeTable)
{
    // Host and internal parameters are two lists with separate counts, each indexed from 0; the
    // internal bit in the id tells them apart.
    const std::uint32_t hosts = mController->GetNbParams(0, false);
    const std::uint32_t internals = mController->GetNbParams(0, true);
    ASSERT_GT(hosts, 2u);
    ASSERT_GT(internals, 2u);
    const InstrumentParamDescProxy& descs = mController->GetParamDescProxy();
    // Parameters flagged kIgnoreOnLoad are passed over when the ends are chosen, because the test
    // expects to hear from every id it picks.
    const auto refreshable = [&](std::uint32_t id) {
        return !descs.GetDescriptorFromParamId(id).mFlags.test(kIgnoreOnLoad);
    };
    // From each end inwards, the first a refresh may reach.
    const auto outermost = [&](std::uint32_t count, std::uint32_t bit, bool fromTheEnd) {
        for (std::uint32_t n = 0; n < count; ++n)
        {
            // With a count of 5, the walk from the end tries indices 4, 3, 2, 1, 0 and the walk
            // from the start 0 to 4. The bit is 0 for host parameters.
            const std::uint32_t id = MakeGlobalParamId(0, (fromTheEnd ? count - 1 - n : n) | bit);
            if (refreshable(id))
                return id;
        }
        // Reached only when nothing in the list is refreshable. Both directions then give the same
        // id, and the check for four distinct ids stops the test.
        return MakeGlobalParamId(0, bit);
    };
    const std::set<std::uint32_t> ends = {outermost(hosts, 0, false), outermost(hosts, 0, true),
                                          outermost(internals, kInternalParamBit, false),
                                          outermost(internals, kInternalParamBit, true)};
    ASSERT_EQ(ends.size(), 4u);
    RecordingParamListener listener;
    for (const std::uint32_t id : ends)
        mController->RegisterParamListener(id, &listener);
    mController->NotifySlotRefresh(2, 0);
    ASSERT_TRUE(FlushMessageThread());
    // A set, so this checks who was told and not how often. Equality with the chosen ends also
    // rules out a notification for any other id.
    std::set<std::uint32_t> heard;
    for (const auto& notification : listener.Notifications())
        heard.insert(notification.mId);
    EXPECT_EQ(heard, ends);
    for (const std::uint32_t id : ends)
        mController->UnregisterParamListener(id, &listener);

    constexpr std::uint32_t kPast = 3;
    // Filled with 7 so that an entry the call leaves unwritten past the list cannot pass for the
    // -1 expected there. The buffer is three entries longer than the list, and the call is told
    // the full length.
    std::vector<float> floats(hosts + kPast, 7.f);
    {
        ScopedMessageThreadAccess access;
        mController->GetHostParamFloats(0, floats.data(), hosts + kPast);
    }
    // Mismatches are counted and reported once, not per parameter. The comparison is exact because
    // the table must hold the very floats the parameters return.
    std::uint32_t wrong = 0;
    for (std::uint32_t i = 0; i < hosts; ++i)
        wrong += floats[i] == mController->GetParamFloat(MakeGlobalParamId(0, i)) ? 0 : 1;
    EXPECT_EQ(wrong, 0u);
    for (std::uint32_t i = hosts; i < hosts + kPast; ++i)
        EXPECT_EQ(floats[i], -1.f) << i;
}

TEST_F(ControllerValues, MonoStereoDefaultPresetMessageChecksItsValue)
{
    const std::uint32_t variations = static_cast<std::uint32_t>(IdOf(*mController, "Variations"));
    // 0 selects no layout: it is logged and nothing is loaded. The later message with 1 sets
    // Variations to 1 and leaves a current preset with mode index 1.
    mController->PostControllerMessage(kMessageLoadMonoStereoDefaultPreset, 3, 0.f);
    ASSERT_TRUE(FlushMessageThread());
    EXPECT_TRUE(mLog->Contains("Unknown value sent to message eLoadMonoStereoDefaultPreset in BaseController, "
                               "will not load a default preset."));

    mController->PostControllerMessage(kMessageLoadMonoStereoDefaultPreset, 3, 1.f);
    ASSERT_TRUE(FlushMessageThread());
    EXPECT_FLOAT_EQ(mController->GetParamFloat(variations), 1.f);
    EXPECT_EQ(mController->GetPresetManager()->GetCurrentPreset().mId.mModeIndex, 1) << "\"Mono\"";

    // After a host state the message is ignored.
    mController->mHostState.Set(JuceVelquinLib::PresetData());
    mController->PostControllerMessage(kMessageLoadMonoStereoDefaultPreset, 3, 0.5f);
    ASSERT_TRUE(FlushMessageThread());
    EXPECT_FLOAT_EQ(mController->GetParamFloat(variations), 1.f);
}

// The default preset of a channel layout is loaded as it was saved: a host state's marker of unsaved edits
// that it carries does not make it modified.
TEST_F(ControllerValues, AMonoDefaultPresetIsLoadedUnmodifiedWhateverItsStateMarkerSays)
{
    // Mix is saved as 0.3, away from the 0.5 it has after initialisation, so the value shows that
    // this preset was really loaded.
    JuceVelquinLib::PresetData mono;
    mono.mId = JuceVelquinLib::PresetDataId("Mono", "Mono Init", "Chorus", "Redero");
    mono.mId.mInstrument = 54;
    mono.mId.mIsFactory = true;
    mono.mValues = {{"Mix", 0.3f}};
    mono.mStringValues["__STATE__RESERVED__MODIFIED"] = "1";
    const std::string product = "home/.local/share/Velquin/Presets/Redero TESSARIN-Q/";
    // The files appear only after SetUp has initialised the controller, so the preset is picked up
    // when the message is handled. The path in the featured list has to match the place the
    // archive is written to, below the Presets folder.
    mEnv.WriteFile(product + "Factory/Mono/Mono Init", Velquin::Testing::ArchiveOf(mono));
    mEnv.WriteFile(product + "presets.featured.xml",
                   "<?xml version=\"1.0\"?>\n<rootnode>\n  <item path=\"/Redero TESSARIN-Q/Factory/Mono/Mono Init\"/>\n"
                   "</rootnode>\n");
    JuceVelquinLib::IPresetManager& presets = *mController->GetPresetManager();
    // Gives the final check a known start: a modified flag found afterwards could only come from
    // the load.
    presets.SetModified(false);
    mController->PostControllerMessage(kMessageLoadMonoStereoDefaultPreset, 3, 1.f);
    ASSERT_TRUE(FlushMessageThread());
    EXPECT_EQ(presets.GetCurrentPreset().mId.mName, "Mono Init");
    EXPECT_FLOAT_EQ(mController->GetParamFloat(mMix), 0.3f);
    EXPECT_FALSE(presets.IsModified());
}

TEST_F(ControllerValues, UndoRecordsOnlyAcceptedEditsOfTheUser)
{
    JuceVelquinLib::UndoSystem& undo = *mController->GetUndoSystem();
    {
        ScopedMessageThreadAccess access;
        const std::size_t before = undo.GetNbTransactions();
        // Two bytes of data do not fit a float parameter. The count is compared straight after,
        // before an accepted edit could hide a record left by the refused one.
        EXPECT_FALSE(mController->SetParamValue(10, mMix, ParamValue("ab", 2)));
        EXPECT_EQ(undo.GetNbTransactions(), before) << "a refused value leaves nothing to undo";
        EXPECT_TRUE(mController->SetParamValue(kOriginHost, mMix, ParamValue(0.6f)));
        EXPECT_TRUE(mController->SetParamValue(kOriginEdit, mMix, ParamValue(0.7f)));
        EXPECT_EQ(undo.GetNbTransactions(), before) << "only the user's edits are recorded";
        // Code 10 is one that RegisterParamListener hands out to controls, which is what makes
        // this a user's edit, unlike kOriginEdit above.
        EXPECT_TRUE(mController->SetParamValue(10, mMix, ParamValue(0.9f)));
        EXPECT_EQ(undo.GetNbTransactions(), before + 1);
        ASSERT_TRUE(undo.CanUndo());
        // Undo returns to the value directly before the recorded edit, 0.7, although that value
        // was itself never recorded.
        undo.Undo();
    }
    // The message thread access ends with the block above, before this flush needs that thread to
    // run its queue.
    ASSERT_TRUE(FlushMessageThread());
    EXPECT_FLOAT_EQ(mController->GetParamFloat(mMix), 0.7f);
}

TEST_F(ControllerValues, ChangesOfKeptParametersMarkTheCurrentPresetModified)
{
    JuceVelquinLib::IPresetManager& presets = *mController->GetPresetManager();
    ScopedMessageThreadAccess access;
    ASSERT_FALSE(presets.IsModified());
    // The calls that must leave the preset unmodified come first and the one that marks it comes
    // last, since after a change that sets the flag the earlier checks would prove nothing.
    mController->SetParamValue(kOriginPreset, mMix, ParamValue(0.2f));
    mController->SetParamValue(kOriginEngine, mMix, ParamValue(0.3f));
    EXPECT_FALSE(presets.IsModified()) << "loads and engine values do not";
    mController->SetParamValue(kOriginEdit, mDisplay, ParamValue("x", 1));
    EXPECT_FALSE(presets.IsModified()) << "a parameter kept nowhere does not";
    mController->SetParamValue(kOriginHost, mMix, ParamValue(0.4f));
    EXPECT_FALSE(presets.IsModified()) << "the host's own values do not";
    mController->SetParamValue(kOriginMidiController, mMix, ParamValue(0.45f));
    EXPECT_TRUE(presets.IsModified());
}

TEST_F(ControllerValues, InitializeRecordsTheSession)
{
    // The statistics are read through the concrete class, so the cast has to succeed before
    // anything else is checked.
    auto* presets = dynamic_cast<PresetManager*>(mController->GetPresetManager());
    ASSERT_NE(presets, nullptr);
    const auto session = presets->GetStatistics().at("Session");
    EXPECT_EQ(session.at("AppName"), "Redero TESSARIN-Q");
    EXPECT_EQ(session.at("Version_Id"), "1.0.0.2146");
    // For the host entries only the presence of the key is required, since their text depends on
    // the program that runs the tests.
    EXPECT_TRUE(session.count("HostName"));
    EXPECT_TRUE(session.count("HostDescription"));
}

TEST_F(ControllerValues, ControllerValuesTsanPostedFromManyThreadsAreAppliedOnTheMessageThread)
{
    RecordingParamListener listener;
    mController->RegisterParamListener(mMix, &listener);
    constexpr int kThreads = 4;
    constexpr int kValues = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            // The 4 threads send 50 values each, all different: thread 0 starts at 0.000 and
            // thread 3 ends at 0.199. A lost or doubled change shows in the total of 200.
            for (int i = 0; i < kValues; ++i)
                mController->SetParamValue(kOriginEdit, mMix, ParamValue(static_cast<float>(t * kValues + i) / 1000.f));
        });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(FlushMessageThread());
    const auto notifications = listener.Notifications();
    ASSERT_EQ(notifications.size(), static_cast<std::size_t>(kThreads * kValues));
    const std::thread::id messageThread = MessageThreadId();
    for (const auto& n : notifications)
        EXPECT_EQ(n.mThread, messageThread);
    // How the threads interleave is not fixed, so the final value is compared with the last
    // notification and not with a number known beforehand.
    EXPECT_FLOAT_EQ(mController->GetParamFloat(mMix), notifications.back().mValue.GetFloat());
    EXPECT_EQ(PerformEdits(mMix).size(), notifications.size());
    mController->UnregisterParamListener(mMix, &listener);
}

namespace {

TEST_F(ControllerValues, AnEnginePushThatFailsIsReportedAsFailed)
{
    ScopedMessageThreadAccess access;
    using Push = TestController::EnginePush;
    const auto depth = static_cast<std::uint32_t>(IdOf(*mController, "Depth"));
    const auto lfo = static_cast<std::uint32_t>(IdOf(*mController, "LFO"));
    // Eight bytes are too many for a float parameter, so the push is refused although the engine
    // side exists.
    const std::string tooLong(8, 'x');
    EXPECT_EQ(mController->PushToEngine(depth, ParamValue(0.5f)), Push::kPushed);
    EXPECT_EQ(mController->PushToEngine(depth, ParamValue(tooLong.data(), tooLong.size())), Push::kRefused);
    // Created but not initialised, which must give kNoEngine, a result distinct from a refusal.
    TestController& bare = Create();
    EXPECT_EQ(bare.PushToEngine(depth, ParamValue(0.5f)), Push::kNoEngine) << "no engine machinery yet";

    // While the host processes, values wait in the slot's queue; once it is full, a value set is refused
    // by the engine side, said so, and still kept by the parameter.
    mController->GetControllerState().mProcessCalled = true;
    // Ends at the first push that is not accepted, so it relies on the queue having a limit.
    // Nothing drains the queue in this test.
    while (mController->PushToEngine(lfo, ParamValue(0.25f)) == Push::kPushed)
    {
    }
    // Still returns true with the queue full: the parameter takes 0.75 and listeners of the result
    // see success, while the failed push shows only in the log.
    EXPECT_TRUE(mController->SetParamValue(kOriginEdit, lfo, ParamValue(0.75f)));
    EXPECT_TRUE(mLog->Contains("Processor: could not process internal paramdata (id:" + std::to_string(lfo) + ")"));
    EXPECT_FALSE(mLog->Contains("not initialized")) << "the engine machinery exists: the push was refused";
    EXPECT_FLOAT_EQ(mController->GetParamFloat(lfo), 0.75f);
}

} // namespace
