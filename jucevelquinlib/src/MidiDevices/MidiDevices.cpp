/*
 * Turns USB arrivals and removals into opened or closed MIDI ports. MarkLocked updates the record
 * and the last changed name, a change message brings ConnectionCallback in, and that calls
 * ConnectDevice or CloseDevice before signalling its own listeners. Incoming MIDI takes another
 * path: an opened input calls HandleIncomingMidi, which finds the record owning that port and
 * passes the message to its callbacks. Where both locks are needed, mDispatchLock is taken before
 * mLock; the reverse order could deadlock.
 */
#include "jucevelquinlib/src/MidiDevices/MidiDevices.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/MidiDevices/HWDetector.h"

#include <algorithm>

namespace Velquin {
namespace JuceVelquinLib {

namespace {


bool Holds(const std::vector<std::uint16_t>& ids, std::uint16_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

MidiDevices::MidiDevices()
{
    UsbMidiDeviceManager::Instance().AddListener(this);
    addChangeListener(&mConnectionCallback);
}

MidiDevices::~MidiDevices()
{
    // Asks first whether the USB watcher still exists, so Instance() is not called when it has
    // gone before the registry.
    if (UsbMidiDeviceManager::Exists())
        UsbMidiDeviceManager::Instance().RemoveListener(this);
    removeChangeListener(&mConnectionCallback);
}

// Clears the live state the caller may have passed in, for instance in a copy from FindDevice, so
// a new record shares no ports or callbacks with another. Names are not checked for duplicates;
// lookups by name return the earliest record.
void MidiDevices::AddDevice(Device device)
{
    std::lock_guard<std::mutex> lock(mLock);
    device.connected = false;
    device.connectedWithAltId = false;
    device.midiInput.reset();
    device.midiOutput.reset();
    device.inputCallbacks.clear();
    mDevices.push_back(std::move(device));
}

// The caller must hold mLock, and may use the pointer only while holding it: AddDevice can
// reallocate the vector and move the records.
MidiDevices::Device* MidiDevices::FindLocked(const std::string& name)
{
    for (Device& device : mDevices)
        if (device.name == name)
            return &device;
    return nullptr;
}

std::optional<MidiDevices::Device> MidiDevices::FindDevice(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mLock);
    for (const Device& device : mDevices)
        if (device.name == name)
            return device;
    return std::nullopt;
}

// The caller shares ownership, so the port stays open while the pointer is held, even if
// CloseDevice empties the record meanwhile.
std::shared_ptr<MidiOutputPort> MidiDevices::GetMidiOutput(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mLock);
    for (const Device& device : mDevices)
        if (device.name == name)
            return device.midiOutput;
    return nullptr;
}

std::string MidiDevices::GetLastChangedDevice() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mLastChangedDevice;
}

bool MidiDevices::AddInputCallback(const std::string& controllerName, MidiInputHandler* callback)
{
    // Waits for a running dispatch to end. The mutex is not recursive, so a callback must not add
    // or remove callbacks while it is being called.
    std::lock_guard<std::mutex> dispatch(mDispatchLock);
    std::lock_guard<std::mutex> lock(mLock);
    for (Device& device : mDevices)
    {
        // The device name is looked for inside controllerName, not the reverse: device "Synth"
        // matches "Synth MIDI 1". The order of the table decides between several matches, and an
        // empty device name matches any text.
        if (controllerName.find(device.name) == std::string::npos)
            continue;
        device.inputCallbacks.push_back(callback);
        return true;
    }
    return false;
}

void MidiDevices::RemoveInputCallback(MidiInputHandler* callback)
{
    std::lock_guard<std::mutex> dispatch(mDispatchLock);
    std::lock_guard<std::mutex> lock(mLock);
    // Erases every occurrence, so a callback that was added twice is gone after one call.
    for (Device& device : mDevices)
        device.inputCallbacks.erase(std::remove(device.inputCallbacks.begin(), device.inputCallbacks.end(), callback),
                                    device.inputCallbacks.end());
}

// The caller holds mLock. The result says whether a record holds the id; notify says whether
// listeners must be told. They differ for a repeated arrival, which returns true with notify
// false.
bool MidiDevices::MarkLocked(std::uint16_t vendorId, std::uint16_t productId, bool arrived, bool& notify)
{
    notify = false;
    for (Device& device : mDevices)
    {
        // The table holds the devices of one vendor.
        if (device.vendorId != vendorId)
            return false;
        const bool main = Holds(device.productIds, productId);
        // An id found in both lists counts as a main one.
        const bool alt = !main && Holds(device.altProductIds, productId);
        if (!main && !alt)
            continue;
        if (arrived)
        {
            // A device already connected keeps the product id of its first arrival, and is not
            // identified a second time.
            if (device.connected)
                return true;
            device.connected = true;
            device.connectedWithAltId = alt;
            device.connectedProductId = productId;
        }
        else
        {
            device.connected = false;
            device.connectedWithAltId = false;
        }
        mLastChangedDevice = device.name;
        notify = true;
        return true;
    }
    return false;
}

void MidiDevices::DeviceArrived(std::uint16_t vendorId, std::uint16_t productId, bool notifySync)
{
    bool notify = false;
    {
        std::lock_guard<std::mutex> lock(mLock);
        MarkLocked(vendorId, productId, true, notify);
    }
    // The change is sent after the lock is released, because listeners read the registry through
    // FindDevice and GetLastChangedDevice. A synchronous message runs them before it returns, and
    // they would block on a held mLock.
    if (!notify)
        return;
    if (notifySync)
        sendSynchronousChangeMessage();
    else
        sendChangeMessage();
}

void MidiDevices::DeviceRemoved(std::uint16_t vendorId, std::uint16_t productId)
{
    bool notify = false;
    {
        std::lock_guard<std::mutex> lock(mLock);
        MarkLocked(vendorId, productId, false, notify);
    }
    if (notify)
        sendChangeMessage();
}

void MidiDevices::HandleIncomingMidi(MidiInputPort& source, const juce::MidiMessage& message)
{
    std::lock_guard<std::mutex> dispatch(mDispatchLock);
    // Callbacks are gathered under mLock but called without it, so they may use lookups such as
    // GetMidiOutput. mDispatchLock stays held throughout, which is what makes RemoveInputCallback
    // wait for them.
    std::vector<MidiInputHandler*> callbacks;
    {
        std::lock_guard<std::mutex> lock(mLock);
        for (const Device& device : mDevices)
            if (device.midiInput.get() == &source)
                callbacks.insert(callbacks.end(), device.inputCallbacks.begin(), device.inputCallbacks.end());
    }
    for (MidiInputHandler* callback : callbacks)
        callback->HandleIncomingMidi(source, message);
}

// Works on a copy of the record, so mLock is free during the slow identification. True means the
// device was identified; a port that failed to open is left null in the record.
bool MidiDevices::ConnectDevice(MidiInputHandler& callback, const std::string& name)
{
    const std::optional<Device> record = FindDevice(name);
    if (!record)
        return false;
    HWDetector::Result result;
    std::vector<MidiPortInfo> inputs;
    std::vector<MidiPortInfo> outputs;
    {
        // The scope ends the detector, and with it the inputs it opened, before the ports are
        // opened for use. Its port lists are copied out because the result's indexes refer to
        // them.
        HWDetector detector(*record);
        if (!record->name.empty())
            result = detector.DetectByName();
        if (!result.found)
            result = detector.DetectByIdentity(record->deviceId);
        inputs = detector.GetInputs();
        outputs = detector.GetOutputs();
    }
    std::shared_ptr<MidiInputPort> input;
    std::shared_ptr<MidiOutputPort> output;
    if (result.found)
    {
        MidiPortLayer& layer = MidiPortLayer::Get();
        const std::string index = std::to_string(result.inputIndex);
        // An index of -1 means no port, and one equal to the list size is out of range too: with
        // two inputs only 0 and 1 are opened.
        if (result.inputIndex >= 0 && result.inputIndex < static_cast<std::int64_t>(inputs.size()))
            input = layer.OpenInput(inputs[static_cast<std::size_t>(result.inputIndex)], callback);
        if (input)
        {
            input->Start();
            CLog::Log(LogChannel::kMidi, CLog::kNotice, "[HWDetector] Open device ", index, " : ", input->GetName());
        }
        else
        {
            CLog::Log(LogChannel::kMidi, CLog::kNotice, "[HWDetector] Unable to open ", index);
        }
        if (result.outputIndex >= 0 && result.outputIndex < static_cast<std::int64_t>(outputs.size()))
            output = layer.OpenOutput(outputs[static_cast<std::size_t>(result.outputIndex)]);
    }
    // The record is looked up again, since no pointer to it was kept while unlocked. When nothing
    // was found, the empty pointers stored here replace the old ports.
    std::lock_guard<std::mutex> lock(mLock);
    if (Device* device = FindLocked(name))
    {
        device->midiInput = std::move(input);
        device->midiOutput = std::move(output);
    }
    return result.found;
}

void MidiDevices::CloseDevice(const std::string& name)
{
    // The ports are moved out under mLock but stopped and released after it, since a MIDI thread
    // in HandleIncomingMidi may be waiting for that lock.
    std::shared_ptr<MidiInputPort> input;
    std::shared_ptr<MidiOutputPort> output;
    {
        std::lock_guard<std::mutex> lock(mLock);
        Device* device = FindLocked(name);
        if (!device)
            return;
        input = std::move(device->midiInput);
        output = std::move(device->midiOutput);
        device->midiInput.reset();
        device->midiOutput.reset();
    }
    if (input)
    {
        CLog::Log(LogChannel::kMidi, CLog::kNotice, "Close device ", input->GetName());
        input->Stop();
    }
}

void MidiDevices::ConnectionCallback::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    CRefCountedSingleton<MidiDevices>::Ref registry;
    if (source != &*registry)
        return;
    const std::string name = registry->GetLastChangedDevice();
    const std::optional<Device> device = registry->FindDevice(name);
    if (!device)
        return;
    // Goes by the record's state now, not at the time of the event. A failed identification sends
    // no signal, while a removal does.
    if (device->connected)
    {
        if (registry->ConnectDevice(*registry, name))
            sendSynchronousChangeMessage();
    }
    else
    {
        registry->CloseDevice(name);
        // Sent by this object's own broadcaster, not the registry's, so it does not lead back into
        // this callback.
        sendSynchronousChangeMessage();
    }
}

} // namespace JuceVelquinLib
} // namespace Velquin
