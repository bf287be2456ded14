#pragma once
// An in-process MIDI port layer with scripted devices, for machines without sound hardware. Each device
// has one output port and one input port of its name. What is sent to a device's output is recorded; an
// identity device answers the universal identity request with its scripted reply, an echo device sends
// every message back on its input, a silent device answers nothing. Replies and injected messages reach
// the device's started inputs synchronously on the sending thread.
// Thread: any (one lock guards the devices; handlers are called under it, so a handler must not open or
// close loopback ports).
#include "jucevelquinlib/src/MidiDevices/MidiPorts.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace Velquin {
namespace JuceVelquinLib {

class LoopbackMidiPorts : public MidiPortLayer
{
public:
    enum class Behaviour
    {
        kIdentity,
        kEcho,
        kSilent,
    };

    LoopbackMidiPorts();
    ~LoopbackMidiPorts() override;

    // A device appended to the port lists; reply is what an identity device answers.
    void AddDevice(const std::string& name, Behaviour behaviour, std::vector<std::uint8_t> reply = {});
    // Its ports leave the lists; open ones stay open and silent.
    void RemoveDevice(const std::string& name);
    // Opening the device's ports fails while set.
    void SetUnopenable(const std::string& name, bool unopenable);
    // The device sends a message to its started inputs.
    void Inject(const std::string& name, const juce::MidiMessage& message);

    // Every message sent to the device's output, as bytes, oldest first.
    std::vector<std::vector<std::uint8_t>> Sent(const std::string& name) const;
    void ClearSent(const std::string& name);
    int OpenOutputCount(const std::string& name) const;
    int StartedInputCount(const std::string& name) const;

    std::vector<MidiPortInfo> ListOutputs() override;
    std::vector<MidiPortInfo> ListInputs() override;
    std::unique_ptr<MidiOutputPort> OpenOutput(const MidiPortInfo& port) override;
    std::unique_ptr<MidiInputPort> OpenInput(const MidiPortInfo& port, MidiInputHandler& handler) override;

    // The universal identity request.
    static bool IsIdentityRequest(const juce::MidiMessage& message);

private:
    class Output;
    class Input;
    friend class Output;
    friend class Input;

    struct Device
    {
        Behaviour mBehaviour = Behaviour::kSilent;
        std::vector<std::uint8_t> mReply;
        bool mListed = true;
        bool mUnopenable = false;
        std::vector<std::vector<std::uint8_t>> mSent;
        int mOpenOutputs = 0;
        std::set<Input*> mStartedInputs;
    };

    void Send(const std::string& name, const juce::MidiMessage& message);
    void DeliverLocked(Device& device, const juce::MidiMessage& message);
    std::vector<MidiPortInfo> Listed() const;

    mutable std::recursive_mutex mLock;
    std::vector<std::string> mOrder;
    std::map<std::string, Device> mDevices;
};

// Installs a layer for its life and puts JUCE's back after.
class ScopedMidiPortLayer
{
public:
    explicit ScopedMidiPortLayer(MidiPortLayer& layer) { MidiPortLayer::Install(&layer); }
    ~ScopedMidiPortLayer() { MidiPortLayer::Install(nullptr); }
    ScopedMidiPortLayer(const ScopedMidiPortLayer&) = delete;
    ScopedMidiPortLayer& operator=(const ScopedMidiPortLayer&) = delete;
};

} // namespace JuceVelquinLib
} // namespace Velquin
