// The VST2 entry around the real controller: NKS requests, labels, notifications, the editor rule, the
// notifier's life, the delayed refresh, and host values reaching the controller on the message thread.
#include "ControllerTestSupport.h"
#include "EngineAllocationCounter.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "platform/vst2/tests/Vst2HostDouble.h"
#include "platform/vst3/PluginFactory.h"
#include "wrapperlib/src/GUI/DarovBaseView.h"
#include "wrapperlib/src/GUI/DarovViewComp.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"
#include "wrapperlib/src/VST3/Vst2Entry.h"

// Xlib's macros come after every header that uses their names.
#include "HostWindowSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace Velquin::Testing {
namespace {

using namespace Steinberg;
using WrapperLib::NKSVst2Wrapper;

// The id under which the factory registers the test class. Opening the effect asks for the same
// id, and the wrapper's class-id request has to return its bytes.
const FUID kTestClass(0x56656C71, 0x56535432, 0x5A656C6B, 0x00000002);

// A controller whose editor view cannot be made.
class ViewlessController : public TestController
{
public:
    // Returning null is what the editor rule sees when it tries a test view.
    IPlugView* PLUGIN_API createView(FIDString) override { return nullptr; }
};

// Polls every 2 ms on the calling thread and returns as soon as the condition holds. After the
// deadline the condition is evaluated once more, so one that came true during the last sleep still
// counts.
template <class Condition>
bool WaitFor(Condition condition, int milliseconds = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class Vst2EntryTest : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        // The factory is a plain function without access to the fixture object, so it finds the
        // running test through this pointer. It has to be set before Open().
        sFixture = this;
        // A product whose first parameter is in semitones.
        WriteProductDescription("<param name=\"Rate\" paramid=\"0\" processor_paramname=\"Rate\" unit=\"semitones\" "
                                "mapping-min=\"0\" mapping-max=\"12\" defaultvalnorm=\"0.5\"/>"
                                "<param name=\"Mix\" paramid=\"next\" processor_paramname=\"Mix\" unit=\"%\"/>");
    }
    void TearDown() override
    {
        // Tests may end with the effect still open, also after a failed ASSERT. It has to be
        // closed while sFixture and the base fixture are still in place.
        if (mEffect)
            Close();
        sFixture = nullptr;
        ControllerTest::TearDown();
    }

    // Static because CreateVst2Effect takes it as a plain function pointer.
    static IPluginFactory* GetFactory()
    {
        auto* factory = new CPluginFactory(PFactoryInfo("Velquin", "", "", PFactoryInfo::kUnicode));
        static const PClassInfo2 info(kTestClass, PClassInfo::kManyInstances, kVstAudioEffectClass, "Redero Test", 0,
                                      "Fx|Modulation", "", "1.0.0.1", "VST 3.6.13");
        // The lambda captures nothing so that it converts to a function pointer; mViewless and
        // mController are therefore reached through sFixture.
        factory->registerClass(&info, [](void*) -> FUnknown* {
            TestController* controller = sFixture->mViewless ? new ViewlessController : new TestController;
            controller->SetDescriptionFiles("TESSARIN-Q");
            // Kept alive past effClose, so that the test can look at it afterwards.
            controller->addRef();
            // Assigned only when the class is really instantiated, so a null mController after
            // Open() means that no controller was made.
            sFixture->mController = controller;
            return static_cast<Vst::IEditController*>(controller);
        });
        return factory;
    }

    // Makes the effect with the host's NKS answer already in place, so it holds for questions
    // asked during creation too. The result may be null, which the tests check before going on.
    AEffect* Open(VstIntPtr nksAnswer)
    {
        mHost.mNksAnswer = nksAnswer;
        mEffect = WrapperLib::CreateVst2Effect(&Vst2HostDouble::Callback, &GetFactory, kTestClass.toTUID(),
                                               CCONST('Z', 'e', 'l', 'k'));
        return mEffect;
    }
    // Needs an open effect. The effect must not be used after effClose, so the pointer is cleared
    // at once; then the extra reference taken in the factory is given back.
    void Close()
    {
        mEffect->dispatcher(mEffect, effClose, 0, 0, nullptr, 0.f);
        mEffect = nullptr;
        if (mController)
            mController->release();
        mController = nullptr;
    }
    // An unchecked cast: it holds because mEffect comes from CreateVst2Effect. Must not be called
    // while no effect is open.
    NKSVst2Wrapper& Wrapper() { return *static_cast<NKSVst2Wrapper*>(Vst2::Vst2Wrapper::FromEffect(mEffect)); }
    // Sends an NKS request as a host would: tag and property are packed into the index, and value
    // carries the size of the data when writing.
    VstIntPtr Vendor(std::int32_t tag, std::int32_t property, VstIntPtr value, void* ptr)
    {
        return mEffect->dispatcher(mEffect, effVendorSpecific, NksRequest(tag, property), value, ptr, 0.f);
    }
    std::string Label(int index)
    {
        char label[64];
        // The filler makes an unwritten buffer visible: an empty label has to come from a
        // terminator the effect wrote, not from a buffer that was zero anyway.
        std::memset(label, 'x', sizeof(label));
        mEffect->dispatcher(mEffect, effGetParamLabel, index, 0, label, 0.f);
        return label;
    }

    // One pointer is enough because the tests of this fixture run one after another in a process.
    static Vst2EntryTest* sFixture;
    // Read when the factory creates the controller, so it must be set before Open(); a later
    // change does nothing to an effect that is already open.
    bool mViewless = false;
    Vst2HostDouble mHost;
    AEffect* mEffect = nullptr;
    // Holds one reference of its own, taken in the factory and released by Close().
    TestController* mController = nullptr;
};
Vst2EntryTest* Vst2EntryTest::sFixture = nullptr;

TEST_F(Vst2EntryTest, AHostThatDoesNotAnswerTheVersionGetsNoEffect)
{
    // Zero is what a host returns for a request it does not handle.
    mHost.mVersion = 0;
    EXPECT_EQ(Open(1), nullptr);
    EXPECT_EQ(mController, nullptr) << "nothing was created";
    // A missing host callback is refused in the same way, before anything could be asked of the
    // host.
    EXPECT_EQ(WrapperLib::CreateVst2Effect(nullptr, &GetFactory, kTestClass.toTUID(), 0), nullptr);
}

TEST_F(Vst2EntryTest, TheControllerSeesTheWrapperAndItsPrograms)
{
    ASSERT_NE(Open(0), nullptr);
    EXPECT_TRUE(mController->IsVst2Wrapper());
    EXPECT_EQ(mEffect->uniqueID, CCONST('Z', 'e', 'l', 'k'));
    EXPECT_EQ(mEffect->numPrograms, 128);
    // The host's parameter list is as long as the controller's own.
    EXPECT_EQ(mEffect->numParams, mController->getParameterCount());
    char name[64] = {};
    mEffect->dispatcher(mEffect, effGetEffectName, 0, 0, name, 0.f);
    EXPECT_STREQ(name, "Redero Test");
}

TEST_F(Vst2EntryTest, EditorRuleAndLabelFollowTheHostsNksAnswer)
{
    struct Case
    {
        VstIntPtr answer;
        bool viewless; // the controller makes no editor view
        bool editor;   // what the editor rule decides
        // Only a positive answer selects the short "semi"; with 0 and -1 the label reads
        // "semitone".
        const char* label;
    } cases[] = {
        {1, false, true, "semi"},       {-1, false, true, "semitone"}, {0, false, true, "semitone"},
        {1, true, false, "semi"},       {-1, true, false, "semitone"},
        {0, true, true, "semitone"}, // no test view asked for: the editor is offered
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.answer << (c.viewless ? " viewless" : ""));
        mViewless = c.viewless;
        ASSERT_NE(Open(c.answer), nullptr) << AllLog();
        EXPECT_EQ(Wrapper().EditorRuleAllowsEditor(), c.editor);
        // The flag the host reads must agree with the rule; masking leaves the other flags out of
        // the comparison.
        EXPECT_EQ(Vst2::GetEffectFlags(*mEffect) & effFlagsHasEditor, c.editor ? effFlagsHasEditor : 0);
        EXPECT_EQ(Label(0), c.label);
        EXPECT_EQ(Label(1), "%");
        EXPECT_EQ(Label(100000), "") << "an index past the list";
        // Each row needs a new effect, since the host's answer and the kind of controller are set
        // up at creation.
        Close();
    }
}

TEST_F(Vst2EntryTest, NksRequestsAnswerTheTable)
{
    ASSERT_NE(Open(1), nullptr);
    // A property, the value it should return and how many bytes that value takes up in the
    // caller's buffer.
    struct Read
    {
        std::int32_t property;
        std::int64_t expected;
        std::size_t bytes;
    } reads[] = {{12, 3, 4}, {13, 0, 4}, {28, 1, 1}, {32, 1, 8}};
    for (const Read& r : reads)
    {
        SCOPED_TRACE(r.property);
        // The pattern reveals writes beyond the value's size. Property 12 puts 3 into four bytes,
        // so on a little-endian machine 0x5555555500000003 is expected; a write of eight bytes
        // would clear the upper half.
        std::int64_t value = 0x5555555555555555;
        EXPECT_EQ(Vendor(kNksTagRead, r.property, 0, &value), 1);
        std::int64_t expected = 0x5555555555555555;
        std::memcpy(&expected, &r.expected, r.bytes);
        EXPECT_EQ(value, expected) << "exactly its size is written";
        // Reading needs somewhere to write, so a null buffer is refused even for a known property.
        EXPECT_EQ(Vendor(kNksTagRead, r.property, 0, nullptr), 0);
    }
    EXPECT_EQ(Vendor(kNksTagRead, 22, 0, nullptr), 0);

    struct Describe
    {
        std::int32_t property;
        std::int64_t size;
        std::uint8_t flag;
    } describes[] = {{12, 4, 0}, {13, 4, 1}, {22, 1, 0}, {28, 1, 0}, {32, 8, 1}};
    for (const Describe& d : describes)
    {
        SCOPED_TRACE(d.property);
        // The answer is nine bytes long: eight for the size, then one for the flag. The filler set
        // below makes any byte left unwritten fail the comparison.
        unsigned char answer[9];
        std::memset(answer, 0xEE, sizeof(answer));
        EXPECT_EQ(Vendor(kNksTagDescribe, d.property, 0, answer), 1);
        std::int64_t size = 0;
        std::memcpy(&size, answer, 8);
        EXPECT_EQ(size, d.size);
        EXPECT_EQ(answer[8], d.flag);
        // Unlike reading, describing accepts null: the return value alone then tells whether the
        // property is known, as 14 below shows with 0.
        EXPECT_EQ(Vendor(kNksTagDescribe, d.property, 0, nullptr), 1);
    }
    EXPECT_EQ(Vendor(kNksTagDescribe, 14, 0, nullptr), 0);

    std::int32_t mode = 1;
    std::uint64_t version = 1234567890123ULL;
    std::unique_ptr<Velquin::Testing::LogCapture> log =
        std::make_unique<Velquin::Testing::LogCapture>("internal notice\n");
    // Capturing lasts until GetCapturedStdout, so the checks in between are EXPECTs: a fatal one
    // would leave the test with the capture still running.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Vendor(kNksTagWrite, 13, 4, &mode), 1);
    mode = 2;
    EXPECT_EQ(Vendor(kNksTagWrite, 13, 4, &mode), 1);
    mode = 7;
    EXPECT_EQ(Vendor(kNksTagWrite, 13, 4, &mode), 1);
    EXPECT_EQ(Vendor(kNksTagWrite, 32, 8, &version), 1);
    // The refused writes must leave no note either. mode is still 7 here, so acting on this one
    // would log a note a second time and break the count of exactly one below.
    EXPECT_EQ(Vendor(kNksTagWrite, 13, 8, &mode), 0) << "wrong size";
    EXPECT_EQ(Vendor(kNksTagWrite, 13, 4, nullptr), 0);
    EXPECT_EQ(Vendor(kNksTagWrite, 32, 4, &version), 0);
    EXPECT_EQ(Vendor(kNksTagWrite, 12, 4, &mode), 0);
    // The host's output stays clean: the notes go to the log.
    const std::string printed = testing::internal::GetCapturedStdout();
    for (const char* note : {"Set the plugin to big view", "Set the plugin to compact view",
                             "Set the plugin to not embedded view", "Current host version is: 1234567890123"})
    {
        EXPECT_EQ(log->Matching(note).size(), 1u) << note;
        // Looks for the note at the start of a line, either after a line break or, in the next
        // check, at the very beginning; rfind with position 0 matches nowhere else.
        EXPECT_EQ(printed.find(std::string("\n") + note), std::string::npos) << note;
        EXPECT_NE(printed.rfind(note, 0), 0u) << note;
    }
    log.reset();

    // Other tags go to the wrapper's own requests.
    unsigned char id[16] = {};
    EXPECT_EQ(mEffect->dispatcher(mEffect, effVendorSpecific, Vst2::kClassIdRequest, Vst2::kClassIdRequestValue, id, 0.f), 1);
    EXPECT_EQ(std::memcmp(id, kTestClass.toTUID(), 16), 0);
}

TEST_F(Vst2EntryTest, NotificationsReachOnlyAnNksHost)
{
    for (VstIntPtr answer : {1, 0, -1})
    {
        SCOPED_TRACE(answer);
        ASSERT_NE(Open(answer), nullptr);
        // Forgets the calls made while opening, so the list read below holds only what the
        // notifier sent.
        mHost.Clear();
        NKSHostNotifier& notifier = Wrapper().GetNotifier();
        EXPECT_EQ(mController->GetNKSHostNotifier(), &notifier);
        EXPECT_EQ(notifier.SetKeyColour(60, 5), answer > 0);
        EXPECT_EQ(notifier.SetKeyState(61, true), answer > 0);
        const auto sent = mHost.Calls(Vst2::kHostVendorSpecific);
        if (answer > 0)
        {
            ASSERT_EQ(sent.size(), 2u);
            EXPECT_EQ(sent[0].index, 0x4B490014);
            // The value gives the payload's length: two bytes, the key and its colour.
            EXPECT_EQ(sent[0].value, 2);
            EXPECT_EQ(sent[0].payload, (std::vector<unsigned char>{60, 5}));
            EXPECT_EQ(sent[1].index, 0x4B490013);
            EXPECT_EQ(sent[1].payload, (std::vector<unsigned char>{61, 1}));
            mHost.mVendorAnswer = 0;
            EXPECT_FALSE(notifier.SetKeyState(61, false)) << "the host did not take it";
            mHost.mVendorAnswer = 1;
        }
        else
            EXPECT_TRUE(sent.empty());
        // Close() releases the fixture's own reference. This extra one keeps the controller alive
        // for the look at its notifier afterwards.
        TestController* controller = mController;
        controller->addRef();
        Close();
        EXPECT_EQ(controller->GetNKSHostNotifier(), nullptr) << "cleared before the controller was terminated";
        controller->release();
    }
    // A notifier that was never connected to a wrapper reports failure and has nothing to send to.
    NKSHostNotifier detached;
    EXPECT_FALSE(detached.SetKeyColour(1, 1));
}

TEST_F(Vst2EntryTest, AnEditorBuildRefreshesSlotZeroOnceInAnNksHost)
{
    for (VstIntPtr answer : {1, 0})
    {
        SCOPED_TRACE(answer);
        ASSERT_NE(Open(answer), nullptr);
        RecordingParamListener listener;
        mController->RegisterParamListener(0, &listener);
        // Recounts the whole list of notifications each time, so the same lambda serves the
        // polling and the final check.
        const auto refreshes = [&] {
            std::size_t n = 0;
            for (const auto& notification : listener.Notifications())
                n += notification.mOrigin == 2;
            return n;
        };
        {
            // The block ends before the waiting starts, so the access is not held while the
            // delayed refresh is due.
            WrapperLib::ScopedMessageThreadAccess access;
            mController->StartNKSColorUpdater();
        }
        if (answer > 0)
        {
            EXPECT_TRUE(WaitFor([&] { return refreshes() >= 1; }));
        }
        // Waits past the first refresh to catch a second one. For the host without NKS this is the
        // whole observation time, after which the count must still be zero.
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        EXPECT_EQ(refreshes(), answer > 0 ? 1u : 0u);
        // The listener is a local object of this pass and must be unregistered before it goes
        // away, and while the controller still exists.
        mController->UnregisterParamListener(0, &listener);
        Close();
    }
}

TEST_F(Vst2EntryTest, HostValuesReachTheControllerOnTheMessageThread)
{
    ASSERT_NE(Open(0), nullptr);
    // The host counts parameters by index, the controller knows them by id; this is the
    // translation for index 1.
    const Vst::ParamID id = Wrapper().GetParameterId(1);
    mEffect->setParameter(mEffect, 1, 0.25f);
    // setParameter may return before the controller has the value, so the test has to poll for it.
    EXPECT_TRUE(WaitFor([&] { return std::abs(mController->getParamNormalized(id) - 0.25) < 1e-6; }));

    // The same bytes in both directions.
    void* data = nullptr;
    const VstIntPtr size = mEffect->dispatcher(mEffect, effGetChunk, 0, 0, &data, 0.f);
    ASSERT_GT(size, 0);
    // Copied because the memory behind data belongs to the effect and need not survive the
    // following calls.
    const std::vector<char> chunk(static_cast<char*>(data), static_cast<char*>(data) + size);
    // Moves the value away from the saved 0.25, so that restoring has something to undo. Waiting
    // for 0.75 to arrive makes sure it cannot turn up late and overwrite the restored value.
    mEffect->setParameter(mEffect, 1, 0.75f);
    EXPECT_TRUE(WaitFor([&] { return std::abs(mController->getParamNormalized(id) - 0.75) < 1e-6; }));
    EXPECT_EQ(mEffect->dispatcher(mEffect, effSetChunk, 0, size, const_cast<char*>(chunk.data()), 0.f), 1);
    // Read without polling: after effSetChunk has returned, the effect itself must already report
    // the restored value.
    EXPECT_NEAR(mEffect->getParameter(mEffect, 1), 0.25f, 1e-6);
    const char garbage[] = "garbage";
    // Data that is no chunk is refused with 0 and changes nothing: the controller still holds the
    // restored 0.25.
    EXPECT_EQ(mEffect->dispatcher(mEffect, effSetChunk, 0, sizeof(garbage), const_cast<char*>(garbage), 0.f), 0);
    EXPECT_NEAR(mController->getParamNormalized(id), 0.25, 1e-6);
}

TEST_F(Vst2EntryTest, TheAudioPathAllocatesNothing)
{
    ASSERT_NE(Open(0), nullptr);
    // Sample rate and block size are set while the effect is still switched off; effMainsChanged
    // with 1 then starts it.
    mEffect->dispatcher(mEffect, effSetSampleRate, 0, 0, nullptr, 48000.f);
    mEffect->dispatcher(mEffect, effSetBlockSize, 0, 64, nullptr, 0.f);
    mEffect->dispatcher(mEffect, effMainsChanged, 0, 1, nullptr, 0.f);
    std::vector<float> in(64, 0.25f), left(64), right(64);
    // The four inputs share one buffer, while each output has its own.
    float* inputs[4] = {in.data(), in.data(), in.data(), in.data()};
    float* outputs[2] = {left.data(), right.data()};
    VstMidiEvent events[3]{};
    const unsigned char data[3][3] = {{0x90, 60, 100}, {0xB0, 1, 64}, {0xE0, 0, 64}};
    // Begins with the same fields as the SDK's VstEvents, whose array is declared with only two
    // pointers; this one has room for three events.
    struct
    {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[3];
    } list{3, 0, {}};
    for (int i = 0; i < 3; ++i)
    {
        events[i].type = kVstMidiType;
        events[i].byteSize = sizeof(VstMidiEvent);
        // The events fall on samples 0, 1 and 2, well inside the block of 64 and in rising order.
        events[i].deltaFrames = i;
        std::memcpy(events[i].midiData, data[i], 3);
        list.events[i] = reinterpret_cast<VstEvent*>(&events[i]);
    }
    // The first blocks settle the engine's own start-up.
    for (int block = 0; block < 20; ++block)
        mEffect->processReplacing(mEffect, inputs, outputs, 64);
    // Counting starts here, after buffers, events and the first blocks are done with, so what is
    // counted comes from the loop below.
    EngineTest::CountAllocations count;
    for (int block = 0; block < 50; ++block)
    {
        // Steps through 0 to 0.9, so each block brings a changed value and not a repeat that could
        // be skipped.
        mEffect->setParameter(mEffect, 1, static_cast<float>(block % 10) / 10.f);
        mEffect->dispatcher(mEffect, effProcessEvents, 0, 0, &list, 0.f);
        mEffect->processReplacing(mEffect, inputs, outputs, 64);
        (void)mEffect->getParameter(mEffect, 1);
    }
    EXPECT_EQ(count.Count(), 0u);
    // Switched off only after the count was checked, so stopping may allocate.
    mEffect->dispatcher(mEffect, effMainsChanged, 0, 0, nullptr, 0.f);
}

TEST_F(Vst2EntryTest, TheEditorLivesInTheHostsWindowAndTheHostFollowsItsSize)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display (the test command runs under Xvfb)";
    // Written before the first Open(), because the GUI is built from it. Its three resolutions
    // return in the checks below: 500 by 375 first, then 400 by 300.
    mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml", R"(<rootnode>
  <resolutions><r name="80%" w="320" h="240"/><r name="100%" w="400" h="300"/><r name="125%" w="500" h="375"/></resolutions>
  <components x="0" y="0" w="400" h="300"><smartcomponent title="Panel" x="10" y="10" w="100" h="50"/></components>
</rootnode>)");
    HostWindow window;
    ASSERT_NE(window.mDisplay, nullptr);
    for (VstIntPtr answer : {1, 0})
    {
        SCOPED_TRACE(answer);
        ASSERT_NE(Open(answer), nullptr);
        ASSERT_EQ(Vst2::GetEffectFlags(*mEffect) & effFlagsHasEditor, effFlagsHasEditor);
        RecordingParamListener listener;
        mController->RegisterParamListener(0, &listener);
        // Bounds are read under message-thread access because the component belongs to that
        // thread. The bottom right corner equals the size as long as the component sits at 0, 0.
        const auto rootSize = [&] {
            const WrapperLib::ScopedMessageThreadAccess access;
            return mController->GetRootViewComponent()->getBounds().getBottomRight();
        };

        // Asked before the editor opens: the size of the built GUI (fitted to the screen: the largest).
        ERect* rect = nullptr;
        // The effect hands back a pointer to its own rectangle, so there is nothing to free here.
        ASSERT_EQ(mEffect->dispatcher(mEffect, effEditGetRect, 0, 0, &rect, 0.f), 1) << AllLog();
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->right - rect->left, 500);
        EXPECT_EQ(rect->bottom - rect->top, 375);

        SetMessageThreadLeakChecking(false);
        ASSERT_EQ(mEffect->dispatcher(mEffect, effEditOpen, 0, 0, window.Handle(), 0.f), 1);
        SetMessageThreadLeakChecking(true);
        auto* view = dynamic_cast<WrapperLib::DarovBaseView*>(mController->mPlugView);
        ASSERT_NE(view, nullptr);
        {
            const WrapperLib::ScopedMessageThreadAccess access;
            ASSERT_NE(view->getPeer(), nullptr);
            // The view returns its native handle as a pointer; under X it is a window number,
            // hence the two casts before asking for its parent.
            EXPECT_EQ(window.ParentOf(static_cast<Window>(reinterpret_cast<std::uintptr_t>(view->getWindowHandle()))),
                      window.mWindow)
                << "embedded in the host's window";
        }
        EXPECT_TRUE(mController->IsSlotGuiVisible(0));

        // A smaller resolution chosen on the module's message thread: the host hears the new size at its
        // next idle call, on its own thread, and the size the host reads follows.
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the size check after attaching
        mHost.Clear();
        // Despite its name this call is made for its effect: it switches the GUI from 500 by 375
        // to 400 by 300. callAsync only queues it, so the new size has to be waited for.
        juce::MessageManager::callAsync([this] { mController->GetSlot0Builder()->HasSmallerResolution(); });
        EXPECT_TRUE(WaitFor([&] { return rootSize() == juce::Point<int>(400, 300); }));
        // The GUI already has its new size at this point, yet the host must not have been called:
        // the request waits for the host's own idle call.
        EXPECT_TRUE(mHost.Calls(audioMasterSizeWindow).empty()) << "not from the module's thread";
        mEffect->dispatcher(mEffect, effEditIdle, 0, 0, nullptr, 0.f);
        const auto sizes = mHost.Calls(audioMasterSizeWindow);
        ASSERT_FALSE(sizes.empty());
        // The width travels in the index and the height in the value. Only the last request
        // counts, since there may be more than one.
        EXPECT_EQ(sizes.back().index, 400);
        EXPECT_EQ(sizes.back().value, 300);
        ASSERT_EQ(mEffect->dispatcher(mEffect, effEditGetRect, 0, 0, &rect, 0.f), 1);
        EXPECT_EQ(rect->right - rect->left, 400);
        EXPECT_EQ(rect->bottom - rect->top, 300);

        // An NKS host gets the values once more after the editor was built.
        const auto refreshes = [&] {
            std::size_t n = 0;
            for (const auto& notification : listener.Notifications())
                n += notification.mOrigin == 2;
            return n;
        };
        if (answer > 0)
        {
            EXPECT_TRUE(WaitFor([&] { return refreshes() >= 1; }));
        }
        else
        {
            // Absence cannot be polled for, so the test waits a fixed time before it checks that
            // no refresh came.
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            EXPECT_EQ(refreshes(), 0u);
        }

        mEffect->dispatcher(mEffect, effEditClose, 0, 0, nullptr, 0.f);
        EXPECT_EQ(mController->mPlugView, nullptr) << "the view was released";
        EXPECT_FALSE(mController->IsSlotGuiVisible(0));
        // Done before Close(), while mController is still valid; the next pass registers a
        // listener of its own with a new controller.
        mController->UnregisterParamListener(0, &listener);
        Close();
    }
}

} // namespace
} // namespace Velquin::Testing
