#pragma once
// Watches the USB bus for devices named by vendor and product id and tells its listeners when a watched
// one arrives or leaves; says which MIDI ports belong to such a device. One instance per process.
// UsbEventSource is where bus events come from: libusb hotplug on its own context and thread, or what a
// test drives.
// Thread: Instance, WatchDevice, UnwatchDevice, GetMidiPorts, AddListener and RemoveListener on the caller's
// thread; bus events reach the listeners on the event source's thread, under the listener lock.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Velquin {
namespace JuceVelquinLib {

// A MIDI input port index and the output port index of the same physical device (-1 none).
struct MidiPortPair
{
    std::int64_t inputIndex = 0;
    std::int64_t outputIndex = -1;
};

using UsbIds = std::pair<std::uint16_t, std::uint16_t>; // vendor id, product id

// Where arrivals and removals come from, and how the bus is listed.
class UsbEventSource
{
public:
    using Callback = std::function<void(std::uint16_t vendorId, std::uint16_t productId, bool arrived)>;
    virtual ~UsbEventSource() = default; // stops the events; none arrives after it returned
    // Starts reporting; false when the source can't report anything.
    virtual bool Start(Callback callback) = 0;
    // The devices now on the bus; empty when they can't be listed.
    virtual std::vector<UsbIds> ListDevices() = 0;
};

// libusb hotplug on a context of its own, handled on a thread of its own.
std::unique_ptr<UsbEventSource> MakeLibusbEventSource();

class UsbMidiDeviceManager
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void DeviceArrived(std::uint16_t vendorId, std::uint16_t productId, bool notifySync) = 0;
        virtual void DeviceRemoved(std::uint16_t vendorId, std::uint16_t productId) = 0;
    };

    virtual ~UsbMidiDeviceManager() = default;
    virtual void WatchDevice(std::uint16_t vendorId, std::uint16_t productId, bool notifySync) = 0;
    virtual void UnwatchDevice(std::uint16_t vendorId, std::uint16_t productId) = 0;
    virtual std::vector<MidiPortPair> GetMidiPorts(std::uint16_t vendorId, std::uint16_t productId) = 0;
    virtual void AddListener(Listener* listener) = 0;
    virtual void RemoveListener(Listener* listener) = 0;

    // The process-wide watcher, created on first use with the event source of the factory.
    static UsbMidiDeviceManager& Instance();
    static bool Exists();
    // Ends the watcher (when the last plug-in controller goes); the next Instance makes a new one.
    static void DestroyInstance();
    using SourceFactory = std::function<std::unique_ptr<UsbEventSource>()>;
    // The factory of later instances; an empty one gives libusb's.
    static void SetEventSourceFactory(SourceFactory factory);

protected:
    std::list<Listener*> mListeners;
};

// Where the port query looks: the sysfs root ("/sys" normally) and the sound card of an ALSA sequencer
// client (-1 none).
struct MidiPortSystem
{
    std::string mSysfsRoot = "/sys";
    std::function<int(int client)> mCardOfClient;
};

// The watcher of this platform.
class LinuxDeviceManager : public UsbMidiDeviceManager
{
public:
    explicit LinuxDeviceManager(std::unique_ptr<UsbEventSource> source, MidiPortSystem system = {});
    ~LinuxDeviceManager() override;

    void WatchDevice(std::uint16_t vendorId, std::uint16_t productId, bool notifySync) override;
    void UnwatchDevice(std::uint16_t vendorId, std::uint16_t productId) override;
    std::vector<MidiPortPair> GetMidiPorts(std::uint16_t vendorId, std::uint16_t productId) override;
    void AddListener(Listener* listener) override;
    void RemoveListener(Listener* listener) override;

    void OnDeviceArrival(std::uint16_t vendorId, std::uint16_t productId);
    void OnDeviceRemoval(std::uint16_t vendorId, std::uint16_t productId);

    // The USB ids of the device of a JUCE (ALSA) port identifier "client:port"; false when unknown.
    bool PortIds(const std::string& identifier, std::uint16_t& vendorId, std::uint16_t& productId) const;

private:
    bool IsWatched(std::uint16_t vendorId, std::uint16_t productId);

    std::set<std::uint32_t> mWatchedDevices; // vendorId x 65536 + productId
    std::recursive_mutex mWatchLock;
    std::recursive_mutex mListenerLock;
    MidiPortSystem mSystem;
    std::unique_ptr<UsbEventSource> mSource; // last: its events end before the rest goes
};

} // namespace JuceVelquinLib
} // namespace Velquin
