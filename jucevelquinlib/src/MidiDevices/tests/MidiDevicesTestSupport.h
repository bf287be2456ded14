#pragma once
// The registry's tests: a scripted USB event source in place of libusb, the loopback port layer installed,
// and identity replies built from a device record.
#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/MidiDevices/LoopbackMidiPorts.h"
#include "jucevelquinlib/src/MidiDevices/MidiDevices.h"
#include "platform/tests/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

namespace Velquin::Testing {

using JuceVelquinLib::LoopbackMidiPorts;
using JuceVelquinLib::MidiDevices;

// USB events that a test fires, from a thread of their own as the bus's would come.
class ScriptedUsbSource : public JuceVelquinLib::UsbEventSource
{
public:
    static inline ScriptedUsbSource* sCurrent = nullptr;
    ScriptedUsbSource() { sCurrent = this; }
    ~ScriptedUsbSource() override
    {
        if (sCurrent == this)
            sCurrent = nullptr;
    }
    bool Start(Callback callback) override
    {
        mCallback = std::move(callback);
        return true;
    }
    std::vector<JuceVelquinLib::UsbIds> ListDevices() override { return mBus; }
    void Fire(std::uint16_t vendorId, std::uint16_t productId, bool arrived)
    {
        std::thread([&] { mCallback(vendorId, productId, arrived); }).join();
    }

    Callback mCallback;
    std::vector<JuceVelquinLib::UsbIds> mBus;
};

// A fresh watcher on a scripted source and the loopback as the process's ports, for one test.
class MidiDevicesFixture : public ::testing::Test
{
protected:
    MidiDevicesFixture() : mLayer(mPorts)
    {
        juce::MessageManager::getInstance();
        JuceVelquinLib::UsbMidiDeviceManager::DestroyInstance();
        JuceVelquinLib::UsbMidiDeviceManager::SetEventSourceFactory(
            [] { return std::make_unique<ScriptedUsbSource>(); });
    }
    ~MidiDevicesFixture() override
    {
        JuceVelquinLib::UsbMidiDeviceManager::DestroyInstance();
        JuceVelquinLib::UsbMidiDeviceManager::SetEventSourceFactory(nullptr);
    }

    static constexpr std::uint16_t kVendor = 0x1A2B;

    static MidiDevices::Device Record(const std::string& name, std::uint16_t productId,
                                      std::array<std::uint8_t, 4> identity = {1, 2, 3, 4}, std::uint8_t deviceId = 0x10)
    {
        MidiDevices::Device device;
        device.name = name;
        device.vendorId = kVendor;
        device.productIds = {productId};
        device.altProductIds = {static_cast<std::uint16_t>(productId + 0x100)};
        device.identity = identity;
        device.deviceId = deviceId;
        return device;
    }

    // An identity reply: device id, manufacturer id, identity bytes, revision 1 2 3 4.
    static std::vector<std::uint8_t> Reply(std::uint8_t deviceId, std::array<std::uint8_t, 4> identity,
                                           const std::uint8_t* manufacturer = JuceVelquinLib::kMakerSysExId)
    {
        return {0xF0, 0x7E, deviceId, 0x06, 0x02, manufacturer[0], manufacturer[1], manufacturer[2],
                identity[0], identity[1], identity[2], identity[3], 1, 2, 3, 4, 0xF7};
    }

    bool Dispatch(const std::function<bool()>& condition, int ms = 2000)
    {
        return VelquinTest::DispatchUntil(condition, std::chrono::milliseconds(ms));
    }
    void Drain() { VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(30)); }

    LoopbackMidiPorts mPorts;
    JuceVelquinLib::ScopedMidiPortLayer mLayer;
};

// Counts the connection signal's deliveries.
class SignalCounter : public juce::ChangeListener
{
public:
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++mCount; }
    int mCount = 0;
};

// Records what a device's input delivers.
class RecordingHandler : public JuceVelquinLib::MidiInputHandler
{
public:
    void HandleIncomingMidi(JuceVelquinLib::MidiInputPort&, const juce::MidiMessage& message) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mMessages.push_back(message);
    }
    std::vector<juce::MidiMessage> Messages()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mMessages;
    }
    std::mutex mMutex;
    std::vector<juce::MidiMessage> mMessages;
};

} // namespace Velquin::Testing
