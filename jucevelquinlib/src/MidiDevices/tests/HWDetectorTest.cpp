/*
 * Drives the hardware detector over loopback ports with scripted answers and checks how it picks a
 * device, by port name or by the reply to an identity request. The evidence is the returned port
 * indexes, the requests each port received and the captured log. The last test goes through the
 * device registry, from identification to the messages its opened ports deliver.
 */
#include "MidiDevicesTestSupport.h"

#include "jucevelquinlib/src/MidiDevices/HWDetector.h"

#include <algorithm>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::HWDetector;

const std::array<std::uint8_t, 4> kIdentity = {0x11, 0x22, 0x33, 0x44};
const std::uint8_t kOtherMaker[3] = {0x00, 0x20, 0x01};

// Counts whole-message matches with the universal identity request: 7E non-real-time, 7F all
// devices, 06 01 general information, request. Other traffic on the port doesn't count.
std::size_t Requests(const LoopbackMidiPorts& ports, const std::string& name)
{
    const auto sent = ports.Sent(name);
    return static_cast<std::size_t>(std::count(sent.begin(), sent.end(),
                                               std::vector<std::uint8_t>{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
}

class HWDetectorTest : public MidiDevicesFixture
{
protected:
    LogCapture mLog{"midi debug\n"};
};

// The first port is scripted with a matching identity, so zero requests to it shows that the name
// alone decided. The record's name only has to be part of the port's name.
TEST_F(HWDetectorTest, NameDetectionFindsBothPortsInTheFirstPassWithoutARequest)
{
    mPorts.AddDevice("Some Synth", LoopbackMidiPorts::Behaviour::kIdentity, Reply(0x7F, kIdentity));
    mPorts.AddDevice("Keyrow 61 Port", LoopbackMidiPorts::Behaviour::kSilent);
    HWDetector detector(Record("Keyrow 61", 1, kIdentity));
    const HWDetector::Result result = detector.DetectByName();
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.outputIndex, 1);
    EXPECT_EQ(result.inputIndex, 1);
    EXPECT_EQ(Requests(mPorts, "Some Synth"), 0u);
    EXPECT_TRUE(mLog.Contains("[Detection] Open device 1 : Keyrow 61 Port"));
}

// Replies judged by identity: device id, manufacturer and identity bytes decide; 0x7F always passes.
TEST_F(HWDetectorTest, IdentityRepliesAreJudged)
{
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> reply;
        bool found;
        std::size_t requests;
        const char* logged;
    };
    const std::array<std::uint8_t, 4> otherIdentity = {0x11, 0x22, 0x33, 0x45};
    // A right maker and identity with the wrong device id, 0x05 for 0x10, is asked again until
    // five requests are spent; a wrong maker or identity ends the port after one.
    const Case cases[] = {
        {"expected device id", Reply(0x10, kIdentity), true, 1, "Good detection for device Port A"},
        {"all-devices id", Reply(0x7F, kIdentity), true, 1, "Good detection for device Port A"},
        {"other maker", Reply(0x10, kIdentity, kOtherMaker), false, 1, "Bad product responded !"},
        {"other identity", Reply(0x10, otherIdentity), false, 1, "Bad product responded !"},
        {"other device id", Reply(0x05, kIdentity), false, 5, "Good Product - Bad id !"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // New ports for each case keep the request counts apart, and the layer, declared after
        // them, is destroyed first.
        LoopbackMidiPorts ports;
        JuceVelquinLib::ScopedMidiPortLayer layer(ports);
        ports.AddDevice("Port A", LoopbackMidiPorts::Behaviour::kIdentity, c.reply);
        // The first two cases expect the same log text, so a line left from one would pass the
        // other.
        mLog.Clear();
        HWDetector detector(Record("", 1, kIdentity, 0x10));
        const HWDetector::Result result = detector.DetectByIdentity(0x10);
        EXPECT_EQ(result.found, c.found);
        EXPECT_EQ(Requests(ports, "Port A"), c.requests);
        EXPECT_TRUE(mLog.Contains(c.logged));
        if (c.found)
        {
            EXPECT_EQ(result.outputIndex, 0);
            EXPECT_EQ(result.inputIndex, 0);
            EXPECT_EQ(detector.GetReplyCallback().device.softwareRevision, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
        }
    }
}

TEST_F(HWDetectorTest, ASilentOutputGetsFiveRequestsBeforeTheNextIsTried)
{
    mPorts.AddDevice("Quiet", LoopbackMidiPorts::Behaviour::kSilent);
    mPorts.AddDevice("Answering", LoopbackMidiPorts::Behaviour::kIdentity, Reply(0x7F, kIdentity));
    HWDetector detector(Record("", 1, kIdentity));
    const HWDetector::Result result = detector.DetectByIdentity(0x10);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.outputIndex, 1);
    EXPECT_EQ(Requests(mPorts, "Quiet"), 5u);
    // Each unanswered request logs one line, five in all, so the answering port replied to its
    // first.
    EXPECT_EQ(mLog.Matching("No product responded !").size(), 5u);
}

// Too short to hold identity and revision, or not an identity reply: no reply at all.
TEST_F(HWDetectorTest, ShortAndForeignMessagesAreNoReply)
{
    mPorts.AddDevice("Port", LoopbackMidiPorts::Behaviour::kSilent);
    JuceVelquinLib::MidiDevices::MidiCallback callback(Record("X", 1, kIdentity));
    auto input = JuceVelquinLib::MidiPortLayer::Get().OpenInput({"Port", "loopback:Port"}, callback);
    ASSERT_NE(input, nullptr);
    input->Start();
    // Starts like a reply (06 02) but breaks off: with a three-byte maker id, four identity and
    // four revision bytes, a full one has 5 + 3 + 4 + 4 + 1 = 17 bytes.
    const std::uint8_t shortReply[] = {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x00, 0xF7};
    mPorts.Inject("Port", juce::MidiMessage(shortReply, sizeof(shortReply)));
    mPorts.Inject("Port", juce::MidiMessage::noteOn(1, 60, 0.5f));
    std::vector<std::uint8_t> notAReply = Reply(0x7F, kIdentity);
    // Index 4 is the second sub-id: 02 marks a reply, 01 a request. The length stays right, so
    // only this byte can cause the rejection.
    notAReply[4] = 0x01;
    mPorts.Inject("Port", juce::MidiMessage(notAReply.data(), static_cast<int>(notAReply.size())));
    EXPECT_FALSE(callback.replied.load());
    const auto good = Reply(0x7F, kIdentity);
    mPorts.Inject("Port", juce::MidiMessage(good.data(), static_cast<int>(good.size())));
    EXPECT_TRUE(callback.replied.load());
    EXPECT_EQ(callback.verdict.load(), 0x7F);
    EXPECT_EQ(callback.replyingInput.load(), input.get());
    // One reply per request: later ones are ignored until the next request clears the flag.
    const auto bad = Reply(0x7F, kIdentity, kOtherMaker);
    mPorts.Inject("Port", juce::MidiMessage(bad.data(), static_cast<int>(bad.size())));
    EXPECT_EQ(callback.verdict.load(), 0x7F);
}

TEST_F(HWDetectorTest, ConnectDeviceByIdentityOpensTheRepliersPorts)
{
    // This port answers too, but with another maker's id, so the detector has to go on to the
    // second, whose name gives no hint.
    mPorts.AddDevice("Unrelated", LoopbackMidiPorts::Behaviour::kIdentity, Reply(0x10, kIdentity, kOtherMaker));
    mPorts.AddDevice("USB Audio Device", LoopbackMidiPorts::Behaviour::kIdentity, Reply(0x10, kIdentity));
    CRefCountedSingleton<MidiDevices>::Ref registry;
    registry->AddDevice(Record("", 9, kIdentity, 0x10));
    RecordingHandler handler;
    EXPECT_TRUE(registry->ConnectDevice(handler, ""));
    ASSERT_NE(registry->GetMidiOutput(""), nullptr);
    EXPECT_EQ(registry->GetMidiOutput("")->GetName(), "USB Audio Device");
    EXPECT_EQ(mPorts.StartedInputCount("USB Audio Device"), 1) << "reopened with the registry's callback";
    EXPECT_EQ(mPorts.StartedInputCount("Unrelated"), 0) << "the detector's inputs are closed";
    EXPECT_TRUE(mLog.Contains("[HWDetector] Open device 1 : USB Audio Device"));
    mPorts.Inject("USB Audio Device", juce::MidiMessage::controllerEvent(1, 2, 3));
    // One message only: the identity reply went to the detector's callback and not to this
    // handler.
    EXPECT_EQ(handler.Messages().size(), 1u);
    registry->CloseDevice("");
    EXPECT_TRUE(mLog.Contains("Close device USB Audio Device"));
}

} // namespace
} // namespace Velquin::Testing
