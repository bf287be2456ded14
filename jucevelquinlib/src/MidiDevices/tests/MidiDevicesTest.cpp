/*
 * Tests the device registry against a scripted USB source and loopback ports. A bus event runs
 * through the watcher to the registry, which marks the record, posts a change and, once the
 * message loop runs, identifies the ports and raises the connection signal. With the synchronous
 * flag all of this happens inside the call. Asynchronous results therefore need Dispatch or Drain
 * before they are checked.
 */
#include "MidiDevicesTestSupport.h"

namespace Velquin::Testing {
namespace {

using Registry = CRefCountedSingleton<MidiDevices>;

class MidiDevicesTest : public MidiDevicesFixture
{
};

TEST_F(MidiDevicesTest, EmptyTableFindsNothingAndSignalsNothing)
{
    Registry::Ref registry;
    SignalCounter signal;
    registry->mConnectionCallback.addChangeListener(&signal);
    // This event goes through the watcher; the two calls after it hand the registry the same ids
    // directly.
    ScriptedUsbSource::sCurrent->Fire(kVendor, 1, true);
    registry->DeviceArrived(kVendor, 1, false);
    registry->DeviceRemoved(kVendor, 1);
    // Without running the loop a pending signal would stay unseen, and the zero count below would
    // prove nothing.
    Drain();
    EXPECT_FALSE(registry->FindDevice("Any").has_value());
    EXPECT_EQ(registry->GetMidiOutput("Any"), nullptr);
    EXPECT_EQ(registry->GetLastChangedDevice(), "");
    EXPECT_EQ(signal.mCount, 0);
    registry->mConnectionCallback.removeChangeListener(&signal);
}

TEST_F(MidiDevicesTest, CountedReferencesCreateAndDeleteTheRegistry)
{
    EXPECT_FALSE(Registry::Exists());
    {
        auto first = std::make_unique<Registry::Ref>();
        MidiDevices* created = &**first;
        {
            // A second reference shares the object, and its end leaves the registry alive; only
            // the last one deletes it.
            Registry::Ref second;
            EXPECT_EQ(&*second, created);
            EXPECT_EQ(Registry::RefCount(), 2);
        }
        EXPECT_TRUE(Registry::Exists());
    }
    EXPECT_FALSE(Registry::Exists());
    // The registry left the watcher's listeners: an event of the bus reaches no deleted object.
    JuceVelquinLib::UsbMidiDeviceManager::Instance().WatchDevice(kVendor, 7, false);
    // The watch above matters: an event for unwatched ids is dropped before the listener list is
    // reached, and this check would pass for nothing.
    ScriptedUsbSource::sCurrent->Fire(kVendor, 7, true);
    Registry::Ref again;
    EXPECT_TRUE(Registry::Exists());
}

TEST_F(MidiDevicesTest, ArrivalIdentifiesByNameOpensPortsAndRemovalClosesThem)
{
    mPorts.AddDevice("Other Port", LoopbackMidiPorts::Behaviour::kSilent);
    mPorts.AddDevice("Keyrow 49 MIDI 1", LoopbackMidiPorts::Behaviour::kEcho);
    Registry::Ref registry;
    registry->AddDevice(Record("Keyrow 49", 0x0042));
    JuceVelquinLib::UsbMidiDeviceManager::Instance().WatchDevice(kVendor, 0x0042, false);
    SignalCounter signal;
    registry->mConnectionCallback.addChangeListener(&signal);
    RecordingHandler first;
    RecordingHandler second;
    // Both callbacks are added while no port is open; they stay with the record and get its
    // messages once the arrival opens the input.
    ASSERT_TRUE(registry->AddInputCallback("Keyrow 49 mk2", &first)); // the controller's name holds the device's
    ASSERT_TRUE(registry->AddInputCallback("Keyrow 49", &second));

    ScriptedUsbSource::sCurrent->Fire(kVendor, 0x0042, true);
    ASSERT_TRUE(Dispatch([&] { return signal.mCount == 1; }));
    {
        const auto device = registry->FindDevice("Keyrow 49"); // a copy shares the ports while it lives
        ASSERT_TRUE(device.has_value());
        EXPECT_TRUE(device->connected);
        EXPECT_FALSE(device->connectedWithAltId);
        EXPECT_EQ(device->connectedProductId, 0x0042);
    }
    ASSERT_NE(registry->GetMidiOutput("Keyrow 49"), nullptr);
    EXPECT_EQ(registry->GetMidiOutput("Keyrow 49")->GetName(), "Keyrow 49 MIDI 1");
    EXPECT_TRUE(mPorts.Sent("Keyrow 49 MIDI 1").empty()) << "found by name: no identity request";

    // What the device sends reaches every callback of its record, in the order they were added.
    mPorts.Inject("Keyrow 49 MIDI 1", juce::MidiMessage::controllerEvent(1, 7, 64));
    ASSERT_EQ(first.Messages().size(), 1u);
    ASSERT_EQ(second.Messages().size(), 1u);
    EXPECT_EQ(first.Messages()[0].getControllerValue(), 64);

    EXPECT_EQ(mPorts.OpenOutputCount("Keyrow 49 MIDI 1"), 1) << "before removal";
    ScriptedUsbSource::sCurrent->Fire(kVendor, 0x0042, false);
    ASSERT_TRUE(Dispatch([&] { return signal.mCount == 2; }));
    EXPECT_FALSE(registry->FindDevice("Keyrow 49")->connected);
    EXPECT_EQ(registry->GetMidiOutput("Keyrow 49"), nullptr);
    EXPECT_EQ(mPorts.StartedInputCount("Keyrow 49 MIDI 1"), 0);
    EXPECT_EQ(mPorts.OpenOutputCount("Keyrow 49 MIDI 1"), 0);
    registry->RemoveInputCallback(&first);
    registry->RemoveInputCallback(&second);
    registry->mConnectionCallback.removeChangeListener(&signal);
}

TEST_F(MidiDevicesTest, RepeatedArrivalIsSilentAltIdsAreMarkedRemovalAlwaysPosts)
{
    Registry::Ref registry;
    registry->AddDevice(Record("Unlisted", 0x0050));
    SignalCounter signal;
    registry->mConnectionCallback.addChangeListener(&signal);
    // Counts the registry's own change messages, which come for an arrival even when no port is
    // identified; signal counts connection signals only.
    int posts = 0;
    struct Counter : juce::ChangeListener
    {
        int& count;
        explicit Counter(int& c) : count(c) {}
        void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
    } counter(posts);
    registry->addChangeListener(&counter);

    registry->DeviceArrived(kVendor, 0x0150, false); // the alternative id
    Drain();
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(registry->FindDevice("Unlisted")->connectedWithAltId);
    EXPECT_EQ(signal.mCount, 0) << "not identified among the ports: no connection signal";
    registry->DeviceArrived(kVendor, 0x0050, false);
    Drain();
    EXPECT_EQ(posts, 1) << "already connected";
    registry->DeviceRemoved(kVendor, 0x0050);
    registry->DeviceRemoved(kVendor, 0x0050);
    Drain();
    // Two removals posted before the loop runs may merge into one callback, as JUCE's
    // ChangeBroadcaster does, so posts ends at 2 or 3. The arrival's post raised no signal, hence
    // signal.mCount is 1 or 2, one less.
    EXPECT_GE(posts, 2);
    EXPECT_EQ(signal.mCount, posts - 1) << "every removal reaches the signal";
    registry->removeChangeListener(&counter);
    registry->mConnectionCallback.removeChangeListener(&signal);
}

TEST_F(MidiDevicesTest, TwoArrivalsBeforeTheMessageLoopIdentifyOnlyTheLast)
{
    mPorts.AddDevice("Alpha port", LoopbackMidiPorts::Behaviour::kSilent);
    mPorts.AddDevice("Beta port", LoopbackMidiPorts::Behaviour::kSilent);
    Registry::Ref registry;
    registry->AddDevice(Record("Alpha", 1));
    registry->AddDevice(Record("Beta", 2));
    SignalCounter signal;
    registry->mConnectionCallback.addChangeListener(&signal);
    // Both arrivals precede the message loop: their posts merge and only the last changed device
    // is identified, so Alpha's port isn't opened though it is listed.
    registry->DeviceArrived(kVendor, 1, false);
    registry->DeviceArrived(kVendor, 2, false);
    ASSERT_TRUE(Dispatch([&] { return signal.mCount >= 1; }));
    Drain();
    EXPECT_EQ(signal.mCount, 1);
    EXPECT_EQ(registry->GetMidiOutput("Alpha"), nullptr);
    EXPECT_NE(registry->GetMidiOutput("Beta"), nullptr);
    registry->mConnectionCallback.removeChangeListener(&signal);
}

TEST_F(MidiDevicesTest, WatchingADeviceOnTheBusArrivesAtOnceWithTheGivenSync)
{
    mPorts.AddDevice("Gamma", LoopbackMidiPorts::Behaviour::kSilent);
    Registry::Ref registry;
    registry->AddDevice(Record("Gamma", 3));
    SignalCounter signal;
    registry->mConnectionCallback.addChangeListener(&signal);
    // Set before the watch, since WatchDevice lists the bus during the call. The expectations
    // below need no Dispatch because the true is passed on as notifySync.
    ScriptedUsbSource::sCurrent->mBus = {{kVendor, 3}};
    JuceVelquinLib::UsbMidiDeviceManager::Instance().WatchDevice(kVendor, 3, true);
    EXPECT_EQ(signal.mCount, 1) << "synchronous: identified before WatchDevice returned";
    EXPECT_NE(registry->GetMidiOutput("Gamma"), nullptr);
    registry->mConnectionCallback.removeChangeListener(&signal);
}

TEST_F(MidiDevicesTest, ARemovedInputCallbackIsNeverCalledAgain)
{
    mPorts.AddDevice("Delta", LoopbackMidiPorts::Behaviour::kSilent);
    Registry::Ref registry;
    registry->AddDevice(Record("Delta", 4));
    // Synchronous, so the ports are open before the sender starts, without running the loop.
    registry->DeviceArrived(kVendor, 4, true);
    auto handler = std::make_unique<RecordingHandler>();
    ASSERT_TRUE(registry->AddInputCallback("Delta", handler.get()));
    std::atomic<bool> stop{false};
    // The loopback delivers on the injecting thread, so this sender can be inside the handler
    // while the main thread removes it.
    std::thread sender([&] {
        while (!stop.load())
            mPorts.Inject("Delta", juce::MidiMessage::controllerEvent(1, 1, 1));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // For the test to hold, this has to wait out a delivery in progress on the sender's thread;
    // the handler is deleted right after it.
    registry->RemoveInputCallback(handler.get());
    handler.reset(); // a use after this would be caught by the sanitizer
    // Keeps messages flowing after the deletion, so a callback still registered would be hit.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop.store(true);
    sender.join();
}

} // namespace
} // namespace Velquin::Testing
