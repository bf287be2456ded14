/*
 * Checks the loopback port layer against its own scripts, then JUCE's real layer against a virtual
 * ALSA port. The first test opens input and output of each loopback device from the same listed
 * port, sends three messages and compares what the handler recorded with the device's behaviour.
 * The second needs a sequencer on the machine and is skipped without one; it polls the handler
 * with a time limit, because a real port delivers some time after the send.
 */
#include "MidiDevicesTestSupport.h"

#include "jucevelquinlib/src/MidiDevices/HWDetector.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <filesystem>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::HWDetector;
using JuceVelquinLib::MidiPortLayer;

TEST(MidiPortsTest, LoopbackDevicesFollowTheirScripts)
{
    LoopbackMidiPorts ports;
    ports.AddDevice("Echo", LoopbackMidiPorts::Behaviour::kEcho);
    ports.AddDevice("Mute", LoopbackMidiPorts::Behaviour::kSilent);
    // The scripted reply carries no identity bytes; the test counts replies and does not parse
    // them.
    ports.AddDevice("Who", LoopbackMidiPorts::Behaviour::kIdentity, {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0xF7});
    ASSERT_EQ(JuceVelquinLib::PortNames(ports.ListOutputs()), (std::vector<std::string>{"Echo", "Mute", "Who"}));
    std::map<std::string, std::size_t> received;
    for (const auto& port : ports.ListInputs())
    {
        RecordingHandler handler;
        auto input = ports.OpenInput(port, handler);
        auto output = ports.OpenOutput(port);
        ASSERT_TRUE(input && output);
        output->SendMessageNow(juce::MidiMessage::controllerEvent(1, 1, 1)); // input not started yet
        input->Start();
        output->SendMessageNow(juce::MidiMessage::controllerEvent(1, 2, 2));
        output->SendMessageNow(HWDetector::IdentityRequest());
        // Read straight after sending, without waiting: the loopback has delivered by the time
        // SendMessageNow returns.
        received[port.mName] = handler.Messages().size();
        EXPECT_EQ(ports.Sent(port.mName).size(), 3u);
    }
    // Of the three messages, Echo returns the two sent after Start, and Who answers just the
    // identity request.
    EXPECT_EQ(received["Echo"], 2u);
    EXPECT_EQ(received["Mute"], 0u);
    EXPECT_EQ(received["Who"], 1u);

    ports.RemoveDevice("Mute");
    EXPECT_EQ(JuceVelquinLib::PortNames(ports.ListInputs()), (std::vector<std::string>{"Echo", "Who"}));
    // An unopenable port is reported by a null pointer in both directions, not by an exception.
    ports.SetUnopenable("Echo", true);
    RecordingHandler handler;
    EXPECT_EQ(ports.OpenOutput({"Echo", ""}), nullptr);
    EXPECT_EQ(ports.OpenInput({"Echo", ""}, handler), nullptr);
}

// A virtual port pair of JUCE's ALSA sequencer: what the virtual output sends, the opened input hears.
TEST(MidiPortsTest, JuceVirtualPortPairCarriesMessages)
{
    if (!std::filesystem::exists("/dev/snd/seq"))
        GTEST_SKIP() << "no ALSA sequencer here (/dev/snd/seq is missing)";
    juce::MessageManager::getInstance();
    std::unique_ptr<juce::MidiOutput> virtualOut = juce::MidiOutput::createNewDevice("Velquin Loop Test");
    ASSERT_NE(virtualOut, nullptr);
    MidiPortLayer& layer = MidiPortLayer::Get();
    JuceVelquinLib::MidiPortInfo found;
    for (const auto& port : layer.ListInputs())
        if (port.mName.find("Velquin Loop Test") != std::string::npos)
            found = port;
    // found keeps its empty default identifier when no listed name contains the virtual port's
    // name.
    ASSERT_FALSE(found.mIdentifier.empty());
    RecordingHandler handler;
    auto input = layer.OpenInput(found, handler);
    ASSERT_NE(input, nullptr);
    input->Start();
    virtualOut->sendMessageNow(juce::MidiMessage::controllerEvent(1, 7, 64));
    EXPECT_TRUE(VelquinTest::DispatchUntil([&] { return !handler.Messages().empty(); }, std::chrono::seconds(2)));
    input->Stop();
}

} // namespace
} // namespace Velquin::Testing
