#pragma once
// The process-wide registry of the maker's MIDI hardware known by USB identity: one record per device with
// its ids, its identity bytes and, once it is connected and identified, its open MIDI ports. The USB
// watcher reports arrivals and removals; the registry marks the record and, on the message thread, has the
// device identified (ConnectDevice) or closed, then tells the listeners of its connection signal.
// This product registers no device; AddDevice is how a product (or a test) fills the table.
// Thread: see each operation. One lock guards the records and the last changed name.
#include "basictools/Singleton.h"
#include "jucevelquinlib/src/MidiDevices/MidiPorts.h"
#include "jucevelquinlib/src/MidiDevices/UsbMidiDeviceManager.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Velquin {
namespace JuceVelquinLib {

class MidiDevices : public juce::ChangeBroadcaster,
                    public UsbMidiDeviceManager::Listener,
                    public MidiInputHandler,
                    public CRefCountedSingleton<MidiDevices>
{
public:
    struct Device
    {
        std::string name;
        std::int32_t kind = 0;
        std::uint16_t vendorId = 0;
        std::vector<std::uint16_t> productIds;
        std::vector<std::uint16_t> altProductIds;
        std::uint16_t connectedProductId = 0;
        std::string label;
        bool connected = false;
        bool connectedWithAltId = false;
        std::array<std::uint8_t, 4> identity{}; // family code, model number, as in the identity reply
        std::uint8_t deviceId = 0x7F;
        std::array<std::uint8_t, 4> softwareRevision{};
        std::shared_ptr<MidiOutputPort> midiOutput;
        std::shared_ptr<MidiInputPort> midiInput;
        std::vector<MidiInputHandler*> inputCallbacks; // not owned
    };

    // The identity reply judge of one identification. replied and verdict are written on a MIDI input
    // thread and polled on the message thread.
    class MidiCallback : public MidiInputHandler
    {
    public:
        explicit MidiCallback(const Device& device);
        void HandleIncomingMidi(MidiInputPort& source, const juce::MidiMessage& message) override;
        void ClearReplied() { replied.store(false); }

        std::atomic<bool> replied{false};
        std::atomic<std::uint8_t> verdict{0xFF};
        std::atomic<MidiInputPort*> replyingInput{nullptr};
        Device device; // the description part only
    };

    // Hears the registry's change messages on the message thread; its broadcaster is the registry's
    // connection signal.
    class ConnectionCallback : public juce::ChangeListener, public juce::ChangeBroadcaster
    {
    public:
        void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    };

    ~MidiDevices() override;

    // Appends a record (not connected, no ports).
    void AddDevice(Device device);
    // A copy of the first record of exactly that name.
    std::optional<Device> FindDevice(const std::string& name) const;
    // The named device's open output, empty when none.
    std::shared_ptr<MidiOutputPort> GetMidiOutput(const std::string& name) const;
    std::string GetLastChangedDevice() const;
    // Adds the callback to the first device whose name occurs within controllerName; false when none.
    bool AddInputCallback(const std::string& controllerName, MidiInputHandler* callback);
    // Removes the callback from every device; on return it is no longer called.
    void RemoveInputCallback(MidiInputHandler* callback);

    // USB watcher thread.
    void DeviceArrived(std::uint16_t vendorId, std::uint16_t productId, bool notifySync) override;
    void DeviceRemoved(std::uint16_t vendorId, std::uint16_t productId) override;
    // MIDI input threads: passes what a device's input delivers to its callbacks.
    void HandleIncomingMidi(MidiInputPort& source, const juce::MidiMessage& message) override;

    // Message thread: identifies the named device among the MIDI ports and opens its ports (blocks while
    // it waits for replies); false, with the ports emptied, when it was not found.
    bool ConnectDevice(MidiInputHandler& callback, const std::string& name);
    void CloseDevice(const std::string& name);

    ConnectionCallback mConnectionCallback;

private:
    friend class CSingleton<MidiDevices>;
    MidiDevices();

    Device* FindLocked(const std::string& name);
    // Shared walk of arrivals and removals: the record of the vendor holding productId.
    bool MarkLocked(std::uint16_t vendorId, std::uint16_t productId, bool arrived, bool& notify);

    mutable std::mutex mLock;
    std::vector<Device> mDevices;
    std::string mLastChangedDevice;
    // Held while callbacks run, so a removed callback is never called after RemoveInputCallback.
    std::mutex mDispatchLock;
};

} // namespace JuceVelquinLib
} // namespace Velquin
