/*
 * Reports arrivals and removals of watched USB devices to listeners, and maps a device's vendor
 * and product ids to MIDI port indexes. A hotplug event runs from the libusb thread through the
 * callback given to Start into LinuxDeviceManager, which drops unwatched ids and calls the
 * listeners under their lock. Devices already plugged in come from a bus listing instead, on the
 * caller's thread. Port queries go from the port identifier to the ALSA client, its sound card and
 * the USB ids in sysfs.
 */
#include "jucevelquinlib/src/MidiDevices/UsbMidiDeviceManager.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/MidiDevices/MidiPorts.h"

#include <alsa/asoundlib.h>
#include <libusb-1.0/libusb.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace Velquin {
namespace JuceVelquinLib {

namespace {


// Packs both ids into one number without collisions, because a product id stays below 65536:
// vendor 1, product 2 gives 65538, and two ids of 0xFFFF give 0xFFFFFFFF, the most 32 bits hold.
std::uint32_t Key(std::uint16_t vendorId, std::uint16_t productId)
{
    return static_cast<std::uint32_t>(vendorId) * 65536u + productId;
}

// Owns a libusb context, a hotplug registration and the thread that handles events.
class LibusbEventSource : public UsbEventSource
{
public:
    LibusbEventSource()
    {
        const int result = libusb_init(&mContext);
        if (result != LIBUSB_SUCCESS)
        {
            // Without a context the watcher reports nothing; nothing may use or exit it later.
            CLog::Log(LogChannel::kMidi, CLog::kError, "USB watcher: libusb could not start: ", libusb_error_name(result));
            mContext = nullptr;
        }
    }

    ~LibusbEventSource() override
    {
        if (!mContext)
            return;
        if (mThread.joinable())
        {
            // The flag goes up before the interrupt, so a thread woken from its wait finds it set;
            // the other way round it could test the flag too early and wait again.
            mStop.store(true);
            libusb_interrupt_event_handler(mContext);
            // Always joined: the thread uses the context and the callback until it ends.
            mThread.join();
        }
        if (mRegistered)
            libusb_hotplug_deregister_callback(mContext, mHandle);
        libusb_exit(mContext);
    }

    bool Start(Callback callback) override
    {
        if (!mContext || mThread.joinable())
            return false;
        if (!libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG))
        {
            CLog::Log(LogChannel::kMidi, CLog::kError, "USB watcher: this libusb has no hotplug events");
            return false;
        }
        // Stored before the registration and the thread exist, so the event thread can read it
        // without a lock.
        mCallback = std::move(callback);
        // No enumerate flag is passed: devices already on the bus raise no event here. WatchDevice
        // finds those through ListDevices.
        const int result = libusb_hotplug_register_callback(
            mContext,
            static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
            LIBUSB_HOTPLUG_NO_FLAGS, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
            &LibusbEventSource::OnHotplug, this, &mHandle);
        if (result != LIBUSB_SUCCESS)
        {
            CLog::Log(LogChannel::kMidi, CLog::kError, "USB watcher: no hotplug callback: ", libusb_error_name(result));
            return false;
        }
        mRegistered = true;
        mThread = std::thread([this] {
            while (!mStop.load())
                libusb_handle_events_completed(mContext, nullptr);
        });
        return true;
    }

    std::vector<UsbIds> ListDevices() override
    {
        std::vector<UsbIds> ids;
        if (!mContext)
            return ids;
        libusb_device** list = nullptr;
        const ssize_t count = libusb_get_device_list(mContext, &list);
        if (count < 0)
            return ids;
        for (ssize_t i = 0; i < count; ++i)
        {
            libusb_device_descriptor descriptor{};
            if (libusb_get_device_descriptor(list[i], &descriptor) == LIBUSB_SUCCESS)
                ids.emplace_back(descriptor.idVendor, descriptor.idProduct);
        }
        // The 1 also drops the reference the list holds on each device; the ids were copied out,
        // so nothing needs the devices any more.
        libusb_free_device_list(list, 1);
        return ids;
    }

private:
    static int LIBUSB_CALL OnHotplug(libusb_context*, libusb_device* device, libusb_hotplug_event event, void* data)
    {
        auto* self = static_cast<LibusbEventSource*>(data);
        // libusb keeps the device descriptor in memory, so the ids can be read for a device that
        // has just left too.
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(device, &descriptor) == LIBUSB_SUCCESS && self->mCallback)
            self->mCallback(descriptor.idVendor, descriptor.idProduct, event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
        return 0; // stay registered
    }

    libusb_context* mContext = nullptr;
    libusb_hotplug_callback_handle mHandle = 0;
    bool mRegistered = false;
    Callback mCallback;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// The sound card of an ALSA sequencer client, -1 when there is no sequencer or no card.
int AlsaCardOfClient(int client)
{
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0)
        return -1;
    snd_seq_client_info_t* info = nullptr;
    snd_seq_client_info_alloca(&info);
    int card = -1;
    if (snd_seq_get_any_client_info(seq, client, info) >= 0)
        card = snd_seq_client_info_get_card(info);
    snd_seq_close(seq);
    return card;
}

// Reads one sysfs id, such as "0042", which becomes 66. At most four hex digits pass, so the value
// fits 16 bits and stoul can't throw; on failure the output keeps its old value.
bool ReadHex(const std::filesystem::path& file, std::uint16_t& value)
{
    std::ifstream in(file);
    std::string text;
    if (!(in >> text) || text.empty() || text.size() > 4 ||
        text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    value = static_cast<std::uint16_t>(std::stoul(text, nullptr, 16));
    return true;
}

// Guards sInstance and sFactory. It isn't recursive, so the factory, which runs under it, must not
// call Instance or Exists.
std::mutex sInstanceMutex;
std::unique_ptr<UsbMidiDeviceManager> sInstance;
UsbMidiDeviceManager::SourceFactory sFactory;

} // namespace

std::unique_ptr<UsbEventSource> MakeLibusbEventSource()
{
    return std::make_unique<LibusbEventSource>();
}

UsbMidiDeviceManager& UsbMidiDeviceManager::Instance()
{
    std::lock_guard<std::mutex> lock(sInstanceMutex);
    if (!sInstance)
        sInstance = std::make_unique<LinuxDeviceManager>(sFactory ? sFactory() : MakeLibusbEventSource());
    return *sInstance;
}

bool UsbMidiDeviceManager::Exists()
{
    std::lock_guard<std::mutex> lock(sInstanceMutex);
    return sInstance != nullptr;
}

void UsbMidiDeviceManager::DestroyInstance()
{
    // Declared outside the inner block so that the watcher is destroyed after the lock is
    // released. With libusb that joins the event thread, and a listener there calling Instance or
    // Exists would otherwise block for ever.
    std::unique_ptr<UsbMidiDeviceManager> doomed;
    {
        std::lock_guard<std::mutex> lock(sInstanceMutex);
        doomed = std::move(sInstance);
    }
}

void UsbMidiDeviceManager::SetEventSourceFactory(SourceFactory factory)
{
    std::lock_guard<std::mutex> lock(sInstanceMutex);
    sFactory = std::move(factory);
}

LinuxDeviceManager::LinuxDeviceManager(std::unique_ptr<UsbEventSource> source, MidiPortSystem system)
    : mSystem(std::move(system)), mSource(std::move(source))
{
    if (!mSystem.mCardOfClient)
        mSystem.mCardOfClient = AlsaCardOfClient;
    // Started last, when the members are built, because an event may come before the constructor
    // returns. A null source is accepted and gives no events.
    if (mSource)
        mSource->Start([this](std::uint16_t vendorId, std::uint16_t productId, bool arrived) {
            if (arrived)
                OnDeviceArrival(vendorId, productId);
            else
                OnDeviceRemoval(vendorId, productId);
        });
}

LinuxDeviceManager::~LinuxDeviceManager()
{
    // The source's thread ends before the sets and the listener list go.
    mSource.reset();
}

// The lock is dropped on return, so callers don't hold it when they take the listener lock. A
// listener can thus call GetMidiPorts, which takes the watch lock, from its notification.
bool LinuxDeviceManager::IsWatched(std::uint16_t vendorId, std::uint16_t productId)
{
    std::lock_guard<std::recursive_mutex> lock(mWatchLock);
    return mWatchedDevices.count(Key(vendorId, productId)) != 0;
}

void LinuxDeviceManager::OnDeviceArrival(std::uint16_t vendorId, std::uint16_t productId)
{
    if (!IsWatched(vendorId, productId))
        return;
    std::lock_guard<std::recursive_mutex> lock(mListenerLock);
    for (Listener* listener : mListeners)
        listener->DeviceArrived(vendorId, productId, false);
}

void LinuxDeviceManager::OnDeviceRemoval(std::uint16_t vendorId, std::uint16_t productId)
{
    if (!IsWatched(vendorId, productId))
        return;
    std::lock_guard<std::recursive_mutex> lock(mListenerLock);
    for (Listener* listener : mListeners)
        listener->DeviceRemoved(vendorId, productId);
}

// Listeners hear at once, on this thread, about a matching device already on the bus, and twice
// when two of the same model are plugged in.
void LinuxDeviceManager::WatchDevice(std::uint16_t vendorId, std::uint16_t productId, bool notifySync)
{
    // The bus is listed before any lock is taken.
    const std::vector<UsbIds> devices = mSource ? mSource->ListDevices() : std::vector<UsbIds>();
    {
        std::lock_guard<std::recursive_mutex> lock(mWatchLock);
        mWatchedDevices.insert(Key(vendorId, productId));
    }
    for (const UsbIds& ids : devices)
    {
        if (ids.first != vendorId || ids.second != productId)
            continue;
        std::lock_guard<std::recursive_mutex> lock(mListenerLock);
        for (Listener* listener : mListeners)
            listener->DeviceArrived(vendorId, productId, notifySync);
    }
}

// Watches aren't counted: one call ends them however often the ids were watched, and listeners
// aren't told.
void LinuxDeviceManager::UnwatchDevice(std::uint16_t vendorId, std::uint16_t productId)
{
    std::lock_guard<std::recursive_mutex> lock(mWatchLock);
    mWatchedDevices.erase(Key(vendorId, productId));
}

bool LinuxDeviceManager::PortIds(const std::string& identifier, std::uint16_t& vendorId, std::uint16_t& productId) const
{
    // JUCE names ALSA sequencer ports "client-port".
    const std::size_t dash = identifier.find('-');
    // Only digits may stand before the first dash: "20-0" gives client 20, while "-0", "20" and
    // "hw-0" are refused.
    if (dash == 0 || dash == std::string::npos ||
        identifier.find_first_not_of("0123456789") != dash)
        return false;
    const int client = std::stoi(identifier.substr(0, dash));
    const int card = mSystem.mCardOfClient(client);
    if (card < 0)
        return false;
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path device = fs::path(mSystem.mSysfsRoot) / "class" / "sound" / ("card" + std::to_string(card)) / "device";
    // The card's device entry is a symbolic link; resolved, it may end in 1-2/1-2:1.0, an
    // interface, whose parent 1-2 holds idVendor and idProduct.
    const fs::path resolved = fs::canonical(device, error);
    if (error)
        return false;
    // The card's device is a USB interface: the ids sit on it or on the USB device above it.
    for (const fs::path& dir : {resolved, resolved.parent_path()})
        if (ReadHex(dir / "idVendor", vendorId) && ReadHex(dir / "idProduct", productId))
            return true;
    return false;
}

// Every matching input opens a pair, and each matching output fills the first pair still lacking
// one: inputs 1 and 3 with outputs 0 and 2 give {1, 0} and {3, 2}. An output beyond the inputs is
// dropped, so an output-only device yields nothing. The indexes are positions in the lists as they
// stand now.
std::vector<MidiPortPair> LinuxDeviceManager::GetMidiPorts(std::uint16_t vendorId, std::uint16_t productId)
{
    std::lock_guard<std::recursive_mutex> lock(mWatchLock);
    MidiPortLayer& layer = MidiPortLayer::Get();
    const auto matches = [&](const MidiPortInfo& port) {
        std::uint16_t vendor = 0;
        std::uint16_t product = 0;
        return PortIds(port.mIdentifier, vendor, product) && vendor == vendorId && product == productId;
    };
    std::vector<MidiPortPair> pairs;
    const std::vector<MidiPortInfo> inputs = layer.ListInputs();
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (matches(inputs[i]))
            pairs.push_back({static_cast<std::int64_t>(i), -1});
    const std::vector<MidiPortInfo> outputs = layer.ListOutputs();
    for (std::size_t j = 0; j < outputs.size(); ++j)
    {
        if (!matches(outputs[j]))
            continue;
        const auto free = std::find_if(pairs.begin(), pairs.end(), [](const MidiPortPair& p) { return p.outputIndex == -1; });
        if (free != pairs.end())
            free->outputIndex = static_cast<std::int64_t>(j);
    }
    return pairs;
}

void LinuxDeviceManager::AddListener(Listener* listener)
{
    std::lock_guard<std::recursive_mutex> lock(mListenerLock);
    mListeners.push_back(listener);
}

// Takes out every entry of this pointer. Called from another thread, it waits for a notification
// in progress, so afterwards the listener gets no more calls.
void LinuxDeviceManager::RemoveListener(Listener* listener)
{
    std::lock_guard<std::recursive_mutex> lock(mListenerLock);
    mListeners.remove(listener);
}

} // namespace JuceVelquinLib
} // namespace Velquin
