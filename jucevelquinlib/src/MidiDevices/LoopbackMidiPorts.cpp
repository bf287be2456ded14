/*
 * Holds scripted MIDI devices in a map keyed by name, with a separate list for the order in which
 * ports are shown. The port objects keep only a reference to the layer and the device's name, and
 * look the record up again under the lock, so the layer must outlive its ports. A message sent to
 * an output goes through Send, which records it and may answer through DeliverLocked to the
 * started inputs' handlers. Removing a device unlists its record but leaves it in the map, so its
 * log and its open count can still be read.
 */
#include "jucevelquinlib/src/MidiDevices/LoopbackMidiPorts.h"

namespace Velquin {
namespace JuceVelquinLib {

namespace {

// Put before the name to form the identifier: a device "Synth" is listed as "loopback:Synth".
// Opening goes by the port's name and does not look at this identifier.
const char* const kPrefix = "loopback:";

std::vector<std::uint8_t> Bytes(const juce::MidiMessage& message)
{
    const std::uint8_t* data = message.getRawData();
    return std::vector<std::uint8_t>(data, data + message.getRawDataSize());
}

} // namespace

class LoopbackMidiPorts::Output : public MidiOutputPort
{
public:
    Output(LoopbackMidiPorts& owner, std::string name) : mOwner(owner), mName(std::move(name)) {}
    // Gives back the count that OpenOutput took. The record is still there after RemoveDevice, so
    // the count stays balanced for a port closed late.
    ~Output() override
    {
        std::lock_guard<std::recursive_mutex> lock(mOwner.mLock);
        const auto found = mOwner.mDevices.find(mName);
        if (found != mOwner.mDevices.end())
            --found->second.mOpenOutputs;
    }
    const std::string& GetName() const override { return mName; }
    void SendMessageNow(const juce::MidiMessage& message) override { mOwner.Send(mName, message); }

private:
    LoopbackMidiPorts& mOwner;
    std::string mName;
};

class LoopbackMidiPorts::Input : public MidiInputPort
{
public:
    Input(LoopbackMidiPorts& owner, std::string name, MidiInputHandler& handler)
        : mOwner(owner), mName(std::move(name)), mHandler(handler)
    {
    }
    // The device holds started inputs as raw pointers, so this one must leave the set before the
    // object goes, or a later delivery would call a destroyed input.
    ~Input() override { Stop(); }
    const std::string& GetName() const override { return mName; }
    // Until this runs the input hears nothing. The set holds an input once, so a second Start does
    // not double the messages.
    void Start() override
    {
        std::lock_guard<std::recursive_mutex> lock(mOwner.mLock);
        const auto found = mOwner.mDevices.find(mName);
        if (found != mOwner.mDevices.end())
            found->second.mStartedInputs.insert(this);
    }
    void Stop() override
    {
        std::lock_guard<std::recursive_mutex> lock(mOwner.mLock);
        const auto found = mOwner.mDevices.find(mName);
        if (found != mOwner.mDevices.end())
            found->second.mStartedInputs.erase(this);
    }
    void Deliver(const juce::MidiMessage& message) { mHandler.HandleIncomingMidi(*this, message); }

private:
    LoopbackMidiPorts& mOwner;
    std::string mName;
    MidiInputHandler& mHandler;
};

LoopbackMidiPorts::LoopbackMidiPorts() = default;
LoopbackMidiPorts::~LoopbackMidiPorts() = default;

// Adding a known name reuses its record: behaviour and reply are replaced, while the sent log,
// open count and unopenable flag stay.
void LoopbackMidiPorts::AddDevice(const std::string& name, Behaviour behaviour, std::vector<std::uint8_t> reply)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    Device& device = mDevices[name];
    device.mBehaviour = behaviour;
    device.mReply = std::move(reply);
    device.mListed = true;
    // Drops an earlier entry first, so a name is listed once and moves to the end: with A, B
    // listed, adding A again gives B, A.
    mOrder.erase(std::remove(mOrder.begin(), mOrder.end(), name), mOrder.end());
    mOrder.push_back(name);
}

void LoopbackMidiPorts::RemoveDevice(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    const auto found = mDevices.find(name);
    if (found == mDevices.end())
        return;
    found->second.mListed = false;
    // An input that is still open gets nothing more, not even from Inject, unless it is started
    // again. Its own later Stop then erases nothing, which is harmless.
    found->second.mStartedInputs.clear();
    mOrder.erase(std::remove(mOrder.begin(), mOrder.end(), name), mOrder.end());
}

void LoopbackMidiPorts::SetUnopenable(const std::string& name, bool unopenable)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // An unknown name gets a new record here, so the flag can be set before AddDevice, which keeps
    // it. The name does not appear in the port lists until it is added.
    mDevices[name].mUnopenable = unopenable;
}

void LoopbackMidiPorts::Inject(const std::string& name, const juce::MidiMessage& message)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    const auto found = mDevices.find(name);
    if (found != mDevices.end())
        DeliverLocked(found->second, message);
}

std::vector<std::vector<std::uint8_t>> LoopbackMidiPorts::Sent(const std::string& name) const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    const auto found = mDevices.find(name);
    return found == mDevices.end() ? std::vector<std::vector<std::uint8_t>>() : found->second.mSent;
}

void LoopbackMidiPorts::ClearSent(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    const auto found = mDevices.find(name);
    if (found != mDevices.end())
        found->second.mSent.clear();
}

int LoopbackMidiPorts::OpenOutputCount(const std::string& name) const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    const auto found = mDevices.find(name);
    return found == mDevices.end() ? 0 : found->second.mOpenOutputs;
}

// Counts inputs between Start and Stop; one that is open but not started is not included.
int LoopbackMidiPorts::StartedInputCount(const std::string& name) const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    const auto found = mDevices.find(name);
    return found == mDevices.end() ? 0 : static_cast<int>(found->second.mStartedInputs.size());
}

std::vector<MidiPortInfo> LoopbackMidiPorts::Listed() const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    std::vector<MidiPortInfo> ports;
    for (const std::string& name : mOrder)
        ports.push_back({name, kPrefix + name});
    return ports;
}

std::vector<MidiPortInfo> LoopbackMidiPorts::ListOutputs()
{
    return Listed();
}

std::vector<MidiPortInfo> LoopbackMidiPorts::ListInputs()
{
    return Listed();
}

std::unique_ptr<MidiOutputPort> LoopbackMidiPorts::OpenOutput(const MidiPortInfo& port)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    const auto found = mDevices.find(port.mName);
    // A name never added, a removed device and one set unopenable all give the same null. The
    // count below rises only past this check, and the Output's destructor lowers it.
    if (found == mDevices.end() || !found->second.mListed || found->second.mUnopenable)
        return nullptr;
    ++found->second.mOpenOutputs;
    return std::make_unique<Output>(*this, port.mName);
}

std::unique_ptr<MidiInputPort> LoopbackMidiPorts::OpenInput(const MidiPortInfo& port, MidiInputHandler& handler)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    const auto found = mDevices.find(port.mName);
    if (found == mDevices.end() || !found->second.mListed || found->second.mUnopenable)
        return nullptr;
    return std::make_unique<Input>(*this, port.mName, handler);
}

// Compares the whole message, so it must be these six bytes exactly; the same request with another
// third byte, such as 0x10, is not answered.
bool LoopbackMidiPorts::IsIdentityRequest(const juce::MidiMessage& message)
{
    static const std::vector<std::uint8_t> request = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    return Bytes(message) == request;
}

// Runs on the sender's thread and holds the lock through any reply. The lock is recursive, so a
// handler may itself send to a loopback output while it is being called.
void LoopbackMidiPorts::Send(const std::string& name, const juce::MidiMessage& message)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    const auto found = mDevices.find(name);
    if (found == mDevices.end())
        return;
    Device& device = found->second;
    // Recorded before the listed check, so messages sent through a port that outlived its device
    // still show up in Sent.
    device.mSent.push_back(Bytes(message));
    if (!device.mListed)
        return;
    // An identity device without a scripted reply stays quiet, as does one that gets anything but
    // the identity request.
    if (device.mBehaviour == Behaviour::kEcho)
        DeliverLocked(device, message);
    else if (device.mBehaviour == Behaviour::kIdentity && IsIdentityRequest(message) && !device.mReply.empty())
        DeliverLocked(device, juce::MidiMessage(device.mReply.data(), static_cast<int>(device.mReply.size())));
}

void LoopbackMidiPorts::DeliverLocked(Device& device, const juce::MidiMessage& message)
{
    // Walks a copy because a handler may start or stop an input during delivery, and erasing from
    // the set being walked would break the loop. An input stopped that way may still get this one
    // message.
    const std::set<Input*> inputs = device.mStartedInputs;
    for (Input* input : inputs)
        input->Deliver(message);
}

} // namespace JuceVelquinLib
} // namespace Velquin
