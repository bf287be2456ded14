/*
 * Fills the engine slots and swaps their engines while audio may be running. Init sizes the slots
 * and tables from the descriptor list, LoadPlugInsFactories then loads a library per descriptor
 * and puts main engines on slot 0, and SetPlugInOnSlot builds, initialises and sets up a handler
 * from a loaded factory. The last set-up is kept in mSetup, so an engine placed later receives the
 * same one. A slot's handler is replaced only under AcquireSlot, whose busy flag the audio thread
 * must win before it runs a block there.
 */
#include "wrapperlib/src/VelquinProcessor/PlugInsManager.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/Resources.h"
#include "basictools/SysPaths.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/VelquinProcessor/EngineLibraries.h"
#include "wrapperlib/src/VelquinProcessor/PlugInHandler.h"
#include "wrapperlib/src/VelquinProcessor/ProcessorDescriptors.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace Velquin {
namespace WrapperLib {

using namespace Processor;

namespace {

const char* const kDotSlash = "./";

} // namespace

PlugInsManager::PlugInsManager() = default;

PlugInsManager::~PlugInsManager()
{
    UnloadPlugIns();
}

bool PlugInsManager::Init(IParametersModifier* controller)
{
    mController = controller;
    mLoaded = false;
    const auto& descriptors = ProcessorDescriptors::Instance().GetDescriptors();
    // A single descriptor gives one slot; any other number, zero included, gives kMaxSlots.
    const std::size_t nbSlots = descriptors.size() == 1 ? 1 : kMaxSlots;

    const std::lock_guard<std::mutex> handlers(mHandlersLock);
    for (std::uint32_t slot = 0; slot < mPluginSlots.size(); ++slot)
    {
        // Holding the slot waits out a block in progress, so the handler is not destroyed under
        // the audio thread.
        AcquireSlot(slot);
        mPluginSlots[slot].reset();
        ReleaseSlot(slot);
    }
    mPluginSlots.resize(nbSlots);
    mSlotIdToProcessorIdCache.assign(nbSlots, -1);
    // The audio thread walks these lists during read-back, so they are replaced only under the
    // binding lock.
    AcquireBindingLock(1);
    mReadBack.assign(nbSlots, SlotEngineValues());
    ReleaseBindingLock();

    for (std::size_t i = 0; i < descriptors.size(); ++i)
    {
        const ProcessorDescriptor& desc = descriptors[i];
        // The id must equal the position in the list, because libraries and factories are stored
        // by position but looked up by processor id: the third descriptor has to carry id 2.
        if (desc.mProcessorInstanceName.empty() || desc.mProcessorId != static_cast<std::int32_t>(i))
        {
            CLog::Log(LogChannel::kDescription, CLog::kError, "one of the processor is bad");
            return false;
        }
        // LoadPlugInFactory fills this map, so an entry met here dates from an earlier load.
        // UnloadPlugIns has to empty the map before Init can succeed again.
        if (mPlugInFactories.count(desc.mProcessorId) != 0)
        {
            CLog::Log(LogChannel::kDescription, CLog::kError, "twice the same ", VLOG_VAL(desc.mProcessorId),
                      VLOG_VAL(desc.mProcessorInstanceName), " ProcessorDescriptor state:\n ",
                      ProcessorDescriptors::Instance().Dump());
            return false;
        }
    }
    return true;
}

// One engine's failure does not stop the loop: the others still load and the result turns false.
// Init must have run first, since placing a main engine needs the controller and the sized slot
// tables.
bool PlugInsManager::LoadPlugInsFactories()
{
    if (mLoaded)
    {
        CLog::Log(LogChannel::kInternal, CLog::kError, "Plugins already loaded, no need to reload");
        return true;
    }
    const auto& descriptors = ProcessorDescriptors::Instance().GetDescriptors();
    mLibraries.resize(descriptors.size());
    bool result = true;
    for (std::uint32_t i = 0; i < descriptors.size(); ++i)
    {
        if (!LoadPlugInFactory(i))
        {
            const std::string& name = descriptors[i].mProcessorInstanceName;
            CLog::Log(LogChannel::kInternal, CLog::kError, "could not load the engine ",
                      VLOG_NAMED("processor_name.c_str()", name));
            result = false;
        }
        else if (descriptors[i].mIsMain && !SetPlugInOnSlot(static_cast<std::int32_t>(i), 0, GetCurrentProductIndex()))
        {
            result = false;
        }
    }
    // Set after a partial failure too, so a later call loads nothing until Init clears the flag.
    mLoaded = true;
    return result;
}

bool PlugInsManager::LoadPlugInFactory(std::uint32_t processorId)
{
    try
    {
        const auto& descriptors = ProcessorDescriptors::Instance().GetDescriptors();
        if (processorId >= descriptors.size())
        {
            CLog::Log(LogChannel::kProcess, CLog::kError, "invalid processor id");
            return false;
        }
        std::string name = descriptors[processorId].mLibraryPath;
        if (name.empty())
            return false;
        std::string folder;
        bool found = Resources::Instance().FindFile(name, folder, false);
        // A path such as "./engine.bin" that is not found as written is tried once more as
        // "engine.bin". The size test keeps a bare "./" from becoming an empty name.
        if (!found && name.size() > 2 && name.compare(0, 2, kDotSlash) == 0)
        {
            name = name.substr(2);
            found = Resources::Instance().FindFile(name, folder, false);
        }
        if (!found)
        {
            CLog::Log(LogChannel::kProcess, CLog::kError, "unable to find lib: ", name);
            return false;
        }
        // Joined without a separator, so the folder must already end with one.
        const std::string fullPath = folder + name;
        CLog::Log(LogChannel::kProcess, CLog::kNotice, "Loading PlugIn ", fullPath, "...");
        if (mLibraries.size() <= processorId)
            mLibraries.resize(processorId + 1);
        // The factory belongs to the library's shared entry: the reference let go here frees both only when
        // no other instance holds them.
        mPlugInFactories[static_cast<std::int32_t>(processorId)] = nullptr;
        mLibraries[processorId].reset();
        mLibraries[processorId] = AcquireEngineLibrary(fullPath);
        IProcessorFactory* factory = mLibraries[processorId] ? mLibraries[processorId]->GetFactory() : nullptr;
        // A failed load leaves a null entry, which SetPlugInOnSlot refuses just as it refuses an
        // id with no entry.
        mPlugInFactories[static_cast<std::int32_t>(processorId)] = factory;
        return factory != nullptr;
    }
    catch (...)
    {
        CLog::Log(LogChannel::kProcess, CLog::kError, "ERROR : exception caught");
        return false;
    }
}

bool PlugInsManager::SetPlugInOnSlot(std::int32_t processorId, std::uint32_t slot, std::int32_t productIndex)
{
    if (slot >= kMaxSlots)
    {
        CLog::Log(LogChannel::kProcess, CLog::kError, "invalid processor slot id:", slot);
        return false;
    }
    // Without a controller from Init, no slot can be changed, not even emptied.
    if (!mController)
        return false;
    if (slot >= mSlotIdToProcessorIdCache.size())
    {
        CLog::Log(LogChannel::kProcess, CLog::kError, "invalid processor slot id:", slot,
                  " (mSlotIdToProcessorIdCache Size:", mSlotIdToProcessorIdCache.size(), ")");
        return false;
    }
    if (slot >= mPluginSlots.size())
    {
        CLog::Log(LogChannel::kProcess, CLog::kError, "invalid processor slot id:", slot,
                  " (mPluginSlots Size:", mPluginSlots.size(), ")");
        return false;
    }

    // The audio thread may be running this slot: hold it while its engine changes.
    const SlotHold hold(*this, slot);
    const std::lock_guard<std::mutex> handlers(mHandlersLock);

    mSlotIdToProcessorIdCache[slot] = processorId;
    if (processorId == -1)
    {
        if (mPluginSlots[slot] && mPluginSlots[slot]->IsInitialized())
            mPluginSlots[slot]->Terminate();
        mPluginSlots[slot].reset();
        return true;
    }
    const auto found = mPlugInFactories.find(processorId);
    if (found == mPlugInFactories.end())
    {
        CLog::Log(LogChannel::kProcess, CLog::kError, "invalid processorid ", processorId, " for mPlugInFactories");
        return false;
    }
    if (!found->second)
    {
        CLog::Log(LogChannel::kProcess, CLog::kError, "invalid handler ", processorId, " for mPlugInFactories");
        return false;
    }
    IProcessorFactory* factory = found->second;
    // The length is bounded by the array, so a name that fills it with no terminator is still read
    // within its limits.
    const std::string engineName(factory->mName, strnlen(factory->mName, sizeof(factory->mName)));
    // The old handler is destroyed before the new one is built, so the slot never has two engines
    // alive at once.
    mPluginSlots[slot].reset();
    mPluginSlots[slot] = std::make_unique<PlugInHandler>(engineName, factory);
    if (!mPluginSlots[slot]->Init(nullptr, productIndex == kProductIndexLegacyEngine))
    {
        CLog::Log(LogChannel::kInternal, CLog::kError, "could not init the engine ", engineName);
        return false;
    }
    const bool result = IsSetUpDeferred() || mPluginSlots[slot]->SetUpProcessing(&mSetup);
    // Reached only after a successful Init: the new engine's parameters are not bound yet,
    // whatever the set-up returned.
    mRebindNeeded[slot] = 1;
    return result;
}

bool PlugInsManager::EnsureSetUp()
{
    if (!IsSetUpDeferred())
        return true;
    const ProcessorSetup setup = mSetup;
    return SetUpProcessing(setup);
}

bool PlugInsManager::SetUpProcessing(const ProcessorSetup& setup)
{
    // Cleared before the engines are called, so the deferral ends even when one of them refuses
    // the set-up.
    mSetUpDeferred.store(false, std::memory_order_release);
    mSetup = setup;
    bool failed = false;
    for (auto& handler : mPluginSlots)
    {
        if (!handler)
            continue;
        // After the first refusal the remaining handlers are logged but not called: if the second
        // of three refuses, the third keeps its former set-up.
        if (failed || !handler->SetUpProcessing(&mSetup))
        {
            failed = true;
            CLog::Log(LogChannel::kInit, CLog::kError, "error when setting processor::setup on plug in handler ",
                      handler->GetEngineName(), VLOG_CALLSITE);
        }
    }
    for (auto& handler : mPluginSlots)
        if (handler)
            handler->GetRebufferizer().Reset();
    return !failed;
}

// Handlers go first because their engines' code lives in the libraries, which are let go only
// afterwards.
void PlugInsManager::UnloadPlugIns()
{
    const std::lock_guard<std::mutex> handlers(mHandlersLock);
    for (std::uint32_t slot = 0; slot < mPluginSlots.size(); ++slot)
    {
        AcquireSlot(slot);
        mPluginSlots[slot].reset();
        ReleaseSlot(slot);
    }
    // Each factory goes with its library, once no instance holds it.
    mPlugInFactories.clear();
    mLibraries.clear();
    mPluginSlots.clear();
    mSlotIdToProcessorIdCache.clear();
    AcquireBindingLock(1);
    mReadBack.clear();
    ReleaseBindingLock();
}

void PlugInsManager::ReportDeferredMessages()
{
    std::unique_lock<std::mutex> handlers(mHandlersLock, std::try_to_lock);
    if (!handlers.owns_lock())
        return; // the next call reports them
    for (const auto& handler : mPluginSlots)
        if (handler)
            handler->ReportDeferredMessages();
}

void PlugInsManager::AcquireSlot(std::uint32_t slot)
{
    if (slot >= kMaxSlots)
        return;
    const std::thread::id self = std::this_thread::get_id();
    // Only this thread can have stored its own id here, so a match proves that it holds the slot.
    if (mSlotHolder[slot].load(std::memory_order_acquire) == self)
    {
        ++mSlotHoldDepth[slot];
        return;
    }
    // Turns away new audio tries, so at most the current block is waited for; otherwise the audio
    // thread could retake the flag during each sleep.
    mSlotSuspended[slot].store(1, std::memory_order_release);
    std::int32_t expected = kSlotFree;
    while (!mSlotBusy[slot].compare_exchange_weak(expected, kSlotController, std::memory_order_acq_rel))
    {
        // A failed exchange overwrites expected with the value it found, so it is set back to free
        // before the next try.
        expected = kSlotFree;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The busy flag now reads kSlotController, which by itself keeps the audio thread out.
    mSlotSuspended[slot].store(0, std::memory_order_release);
    mSlotHolder[slot].store(self, std::memory_order_release);
    mSlotHoldDepth[slot] = 1;
}

// Does nothing on a thread that is not the holder. With nested holds the depth goes 1, 2, 1, 0,
// and only the last release frees the slot.
void PlugInsManager::ReleaseSlot(std::uint32_t slot)
{
    if (slot >= kMaxSlots || mSlotHolder[slot].load(std::memory_order_acquire) != std::this_thread::get_id())
        return;
    if (--mSlotHoldDepth[slot] > 0)
        return;
    // The holder is cleared while the flag is still taken; in the other order, this store could
    // erase the id of a thread that had just acquired the slot.
    mSlotHolder[slot].store(std::thread::id(), std::memory_order_release);
    mSlotBusy[slot].exchange(kSlotFree, std::memory_order_acq_rel);
}

} // namespace WrapperLib
} // namespace Velquin
