/*
 * Tests the USB watcher with scripted events, with a sysfs tree built in a temporary directory,
 * and with the real libusb source. A scripted event passes the watcher's list of watched ids
 * before it reaches the listeners, and the recording listener keeps each call with its thread id.
 * The port test needs no event source: it replaces the port layer, the sysfs root and the
 * client-to-card lookup, so that the pairing runs without hardware.
 */
#include "MidiDevicesTestSupport.h"

#include <filesystem>
#include <fstream>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::LinuxDeviceManager;
using JuceVelquinLib::MidiPortInfo;
using JuceVelquinLib::UsbMidiDeviceManager;

struct Call
{
    char kind; // 'a' arrived, 'r' removed
    std::uint16_t vendorId;
    std::uint16_t productId;
    bool notifySync;
    std::thread::id thread;
};

// The list has no lock. ScriptedUsbSource::Fire joins its thread before it returns, so a test
// reads mCalls after the write has finished.
class RecordingListener : public UsbMidiDeviceManager::Listener
{
public:
    void DeviceArrived(std::uint16_t v, std::uint16_t p, bool sync) override
    {
        mCalls.push_back({'a', v, p, sync, std::this_thread::get_id()});
    }
    void DeviceRemoved(std::uint16_t v, std::uint16_t p) override
    {
        mCalls.push_back({'r', v, p, false, std::this_thread::get_id()});
    }
    std::vector<Call> mCalls;
};

TEST(UsbMidiDeviceManagerTest, WatchedDevicesReachEveryListenerEntryFromTheEventThread)
{
    auto owned = std::make_unique<ScriptedUsbSource>();
    // Taken before the move: the watcher owns the source afterwards, and the test still has to
    // fire events through it.
    ScriptedUsbSource& source = *owned;
    // This product is on the bus from the start, so that WatchDevice can find it below without a
    // fired event.
    source.mBus = {{0x1111, 0x0002}};
    LinuxDeviceManager watcher(std::move(owned));
    RecordingListener listener;
    watcher.AddListener(&listener);

    source.Fire(0x1111, 0x0001, true); // not watched
    EXPECT_TRUE(listener.mCalls.empty());

    watcher.WatchDevice(0x1111, 0x0001, false);
    source.Fire(0x1111, 0x0001, true);
    source.Fire(0x1111, 0x0001, false);
    ASSERT_EQ(listener.mCalls.size(), 2u);
    EXPECT_EQ(listener.mCalls[0].kind, 'a');
    EXPECT_FALSE(listener.mCalls[0].notifySync);
    EXPECT_NE(listener.mCalls[0].thread, std::this_thread::get_id());
    EXPECT_EQ(listener.mCalls[1].kind, 'r');

    // Watching a device already on the bus arrives at once, on this thread, with the sync given.
    listener.mCalls.clear();
    watcher.WatchDevice(0x1111, 0x0002, true);
    ASSERT_EQ(listener.mCalls.size(), 1u);
    EXPECT_TRUE(listener.mCalls[0].notifySync);
    EXPECT_EQ(listener.mCalls[0].thread, std::this_thread::get_id());

    // Twice in the list: told twice; one removal takes both entries.
    listener.mCalls.clear();
    watcher.AddListener(&listener);
    source.Fire(0x1111, 0x0002, false);
    EXPECT_EQ(listener.mCalls.size(), 2u);
    watcher.RemoveListener(&listener);
    watcher.UnwatchDevice(0x1111, 0x0001);
    // Product 0x0002 is still watched, so the unchanged count of 2 is due to RemoveListener and
    // not to the UnwatchDevice of 0x0001.
    source.Fire(0x1111, 0x0002, true);
    EXPECT_EQ(listener.mCalls.size(), 2u);
}

// Ports named by ALSA identifiers "client-port"; each client sits on a sound card of the fixture sysfs.
class FixturePorts : public JuceVelquinLib::MidiPortLayer
{
public:
    std::vector<MidiPortInfo> ListOutputs() override { return mOutputs; }
    std::vector<MidiPortInfo> ListInputs() override { return mInputs; }
    // Null is enough: the pairing works from the two lists, and the test opens no port.
    std::unique_ptr<JuceVelquinLib::MidiOutputPort> OpenOutput(const MidiPortInfo&) override { return nullptr; }
    std::unique_ptr<JuceVelquinLib::MidiInputPort> OpenInput(const MidiPortInfo&,
                                                             JuceVelquinLib::MidiInputHandler&) override
    {
        return nullptr;
    }
    std::vector<MidiPortInfo> mOutputs;
    std::vector<MidiPortInfo> mInputs;
};

TEST(UsbMidiDeviceManagerTest, MidiPortsOfADevicePairInputsWithOutputsThroughSysfs)
{
    namespace fs = std::filesystem;
    // The process id keeps test processes running side by side out of each other's tree;
    // remove_all clears what an earlier process with the same id left behind.
    const fs::path root = fs::temp_directory_path() / ("velquin-sysfs-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const auto usbDevice = [&](const std::string& dir, const char* vendor, const char* product) {
        // The interface directory lies inside the device directory, which holds idVendor and
        // idProduct. The card links below point at the interface, so the lookup has to climb one
        // level to reach the ids.
        fs::create_directories(root / "devices" / dir / (dir + ":1.0"));
        std::ofstream(root / "devices" / dir / "idVendor") << vendor << "\n";
        std::ofstream(root / "devices" / dir / "idProduct") << product << "\n";
    };
    usbDevice("1-1", "1a2b", "0042");
    usbDevice("1-2", "1a2b", "0043");
    fs::create_directories(root / "class" / "sound" / "card1");
    fs::create_directories(root / "class" / "sound" / "card2");
    fs::create_directory_symlink(root / "devices" / "1-1" / "1-1:1.0", root / "class" / "sound" / "card1" / "device");
    fs::create_directory_symlink(root / "devices" / "1-2" / "1-2:1.0", root / "class" / "sound" / "card2" / "device");

    FixturePorts ports;
    // Client 20 is card 1 (the device), 24 card 2 (another product), 14 no card.
    ports.mInputs = {{"Through", "14-0"}, {"Dev In A", "20-0"}, {"Other", "24-0"}, {"Dev In B", "20-1"}};
    // The client of "Odd" is not a number; such a port must match no device and must not disturb
    // the others.
    ports.mOutputs = {{"Other", "24-0"}, {"Dev Out", "20-0"}, {"Odd", "x-1"}};
    JuceVelquinLib::ScopedMidiPortLayer layer(ports);
    JuceVelquinLib::MidiPortSystem system;
    system.mSysfsRoot = root.string();
    system.mCardOfClient = [](int client) { return client == 20 ? 1 : client == 24 ? 2 : -1; };
    LinuxDeviceManager watcher(nullptr, system);

    // Inputs 1 and 3 belong to client 20. Input 1 is "20-0", which output 1 shares; input 3 is
    // "20-1", which no output has, hence -1. The indexes count in the full port lists, other
    // devices' ports included.
    const auto pairs = watcher.GetMidiPorts(0x1A2B, 0x0042);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].inputIndex, 1);
    EXPECT_EQ(pairs[0].outputIndex, 1);
    EXPECT_EQ(pairs[1].inputIndex, 3);
    EXPECT_EQ(pairs[1].outputIndex, -1);
    EXPECT_TRUE(watcher.GetMidiPorts(0x1A2B, 0x0099).empty());
    fs::remove_all(root);
}

// On this machine's libusb: the watcher starts its context, registers the callback, and its destruction
// wakes and joins the thread.
TEST(UsbMidiDeviceManagerTest, RealLibusbWatcherStartsAndStops)
{
    // Several rounds, so that a thread or context surviving one watcher would meet the next.
    for (int round = 0; round < 3; ++round)
    {
        LinuxDeviceManager watcher(JuceVelquinLib::MakeLibusbEventSource());
        RecordingListener listener;
        watcher.AddListener(&listener);
        watcher.WatchDevice(0xFFFF, 0xFFFF, false);
        // Gives the event thread time to run before the watcher is torn down.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        watcher.RemoveListener(&listener);
        EXPECT_TRUE(listener.mCalls.empty());
    }
}

} // namespace
} // namespace Velquin::Testing
