/*
 * Wraps JUCE's MIDI devices in the port interfaces and holds the process-wide choice of port
 * layer. Callers take a layer from Get, list its ports and open one by its listed entry. Incoming
 * data goes from JUCE's callback through JuceInput to the handler given at opening, on the thread
 * JUCE calls from.
 */
#include "jucevelquinlib/src/MidiDevices/MidiPorts.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

namespace Velquin {
namespace JuceVelquinLib {

namespace {

// Null stands for the JUCE layer. The pointer does not own, so an installed layer must live until
// another, or null, is installed.
std::atomic<MidiPortLayer*> sInstalled{nullptr};

// Keeps JUCE's order, so an index into the result is also the index into JUCE's list.
std::vector<MidiPortInfo> ToPorts(const juce::Array<juce::MidiDeviceInfo>& devices)
{
    std::vector<MidiPortInfo> ports;
    for (const juce::MidiDeviceInfo& device : devices)
        ports.push_back({device.name.toStdString(), device.identifier.toStdString()});
    return ports;
}

// Needs a non-null output, since sending does not check; OpenOutput makes sure of it.
class JuceOutput : public MidiOutputPort
{
public:
    JuceOutput(std::unique_ptr<juce::MidiOutput> output, std::string name)
        : mOutput(std::move(output)), mName(std::move(name))
    {
    }
    const std::string& GetName() const override { return mName; }
    void SendMessageNow(const juce::MidiMessage& message) override { mOutput->sendMessageNow(message); }

private:
    std::unique_ptr<juce::MidiOutput> mOutput;
    std::string mName;
};

// Made in two steps because JUCE wants the callback object when it opens the device. Start and
// Stop may be called only after Open has returned true.
class JuceInput : public MidiInputPort, private juce::MidiInputCallback
{
public:
    JuceInput(MidiInputHandler& handler, std::string name) : mHandler(handler), mName(std::move(name)) {}
    ~JuceInput() override
    {
        // After a failed Open there is no device to stop. Otherwise input is stopped while the
        // members its callback uses still exist.
        if (mInput)
            mInput->stop();
    }
    bool Open(const juce::String& identifier)
    {
        mInput = juce::MidiInput::openDevice(identifier, this);
        return mInput != nullptr;
    }
    const std::string& GetName() const override { return mName; }
    void Start() override { mInput->start(); }
    void Stop() override { mInput->stop(); }

private:
    void handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message) override
    {
        // Passes this wrapper as the source, so a receiver can tell by address which opened port
        // the message came from.
        mHandler.HandleIncomingMidi(*this, message);
    }

    MidiInputHandler& mHandler;
    std::string mName;
    std::unique_ptr<juce::MidiInput> mInput;
};

} // namespace

MidiPortLayer& MidiPortLayer::Get()
{
    static JuceMidiPorts juce;
    MidiPortLayer* installed = sInstalled.load(std::memory_order_acquire);
    // The acquire load pairs with the release store in Install, so a thread that sees the new
    // layer also sees it fully built.
    return installed ? *installed : juce;
}

// Affects later Get calls only; ports already open stay with the layer that opened them.
void MidiPortLayer::Install(MidiPortLayer* layer)
{
    sInstalled.store(layer, std::memory_order_release);
}

std::vector<std::string> PortNames(const std::vector<MidiPortInfo>& ports)
{
    std::vector<std::string> names;
    for (const MidiPortInfo& port : ports)
        names.push_back(port.mName);
    return names;
}

std::vector<MidiPortInfo> JuceMidiPorts::ListOutputs()
{
    return ToPorts(juce::MidiOutput::getAvailableDevices());
}

std::vector<MidiPortInfo> JuceMidiPorts::ListInputs()
{
    return ToPorts(juce::MidiInput::getAvailableDevices());
}

std::unique_ptr<MidiOutputPort> JuceMidiPorts::OpenOutput(const MidiPortInfo& port)
{
    // The identifier selects the device, so two ports of the same name stay distinct; the name is
    // only carried along for GetName.
    std::unique_ptr<juce::MidiOutput> output = juce::MidiOutput::openDevice(port.mIdentifier);
    if (!output)
        return nullptr;
    return std::make_unique<JuceOutput>(std::move(output), port.mName);
}

std::unique_ptr<MidiInputPort> JuceMidiPorts::OpenInput(const MidiPortInfo& port, MidiInputHandler& handler)
{
    auto input = std::make_unique<JuceInput>(handler, port.mName);
    // On failure the half-made wrapper is destroyed here and the caller gets null.
    if (!input->Open(port.mIdentifier))
        return nullptr;
    return input;
}

} // namespace JuceVelquinLib
} // namespace Velquin
