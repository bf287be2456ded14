/*
 * Stands between the controller and one engine processor: loads the engine's factory, sets the
 * processor up, passes blocks and parameters to it, and converts values between the parameters'
 * normalised scale and the engine's. Init fills mInfo and the parameter tables, which the version
 * tests and the conversions read afterwards; SetUpProcessing and the processing of blocks need a
 * successful Init first. Process and Terminate exclude each other through the flag mProcessBusy.
 * What the audio thread cannot log itself is counted or kept until ReportDeferredMessages writes
 * it from another thread.
 */
#include "wrapperlib/src/VelquinProcessor/PlugInHandler.h"

#include "basictools/Log.h"
#include "basictools/SysPaths.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VelquinProcessor/DiscreteIndex.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <thread>

namespace Velquin {
namespace WrapperLib {

using namespace Processor;

namespace {


// An engine without IProcessor_V2 counts as version 1 and its mInterfaceVersion is not read, since
// that field is defined from version 2 on. A newer engine states its version in its record;
// without a record it counts as 1 too.
uint32_t DetectInterfaceVersion(IProcessor* processor)
{
    if (!dynamic_cast<IProcessor_V2*>(processor))
        return 1;
    const ProcessorInfo* info = processor->GetInfo();
    return info ? info->mInterfaceVersion : 1;
}

// The engine's record as far as its interface version (or the legacy flag) defines it; the rest zero.
ProcessorInfo CopyInfo(const ProcessorInfo& engine, uint32_t version, bool legacy)
{
    ProcessorInfo copy;
    copy.mParameterNumber = engine.mParameterNumber;
    copy.mOutputChannels = engine.mOutputChannels;
    copy.mInputChannels = engine.mInputChannels;
    // Here mInterfaceVersion stays zero too, so a legacy engine falls on the "below 2" side of the
    // later version tests, whatever version it states.
    if (legacy || version < 2)
        return copy;
    copy.mFeedbackStreams = engine.mFeedbackStreams;
    copy.mBlockSize = engine.mBlockSize;
    copy.mInterfaceVersion = engine.mInterfaceVersion;
    if (version < 4)
        return copy;
    copy.mSideChainChannels = engine.mSideChainChannels;
    // Reading the flag from a version 4 record would go past the fields which that version
    // defines.
    if (version >= 5)
        copy.mOutputMidiFlag = engine.mOutputMidiFlag;
    return copy;
}

} // namespace

// Opens the library file and asks it for its factory; each failure is logged and answered with
// null. The factory's code lives in the library, so the caller has to delete the factory before it
// lets the library go.
IProcessorFactory* PlugInHandler::LoadFactory(DynamicLibrary& library, const std::string& path)
{
    try
    {
        if (library.IsLoaded())
            library.Unload();
        CLog::Log(LogChannel::kProcess, CLog::kNotice, "Loading PlugIn ", path, "...");
        {
            // The probe tells a file that cannot be opened from one the loader rejects, so that
            // the log names the right cause. Its braces close the file again before the load.
            std::ifstream probe(path, std::ios::in | std::ios::binary);
            if (!probe.is_open())
            {
                CLog::Log(LogChannel::kProcess, CLog::kError, "Library not found - Path = ", path);
                return nullptr;
            }
        }
        if (!library.Load(path))
        {
            CLog::Log(LogChannel::kProcess, CLog::kError, "Library not loaded - Path = ", path,
                      " Error : ", library.GetLastError());
            return nullptr;
        }
        CLog::Log(LogChannel::kProcess, CLog::kInfo, "Loaded.");
        // The symbol is found by name alone and carries no type: the cast is right only while the
        // engine exports the function with the signature of GetProcessorFactoryFn.
        auto create = reinterpret_cast<GetProcessorFactoryFn>(library.GetSymbol(kGetProcessorFactoryName));
        if (!create)
        {
            CLog::Log(LogChannel::kProcess, CLog::kError, "Factory Create Error : ", library.GetLastError());
            return nullptr;
        }
        CLog::Log(LogChannel::kProcess, CLog::kInfo, "Factory Create Ptr found.");
        IProcessorFactory* factory = create();
        if (!factory)
        {
            CLog::Log(LogChannel::kProcess, CLog::kError, "ERROR : Factory could not be created");
            return nullptr;
        }
        // The texts come from the library: never read past their 256 bytes.
        auto text = [](const char (&field)[256]) { return std::string(field, strnlen(field, sizeof(field))); };
        CLog::Log(LogChannel::kProcess, CLog::kInfo, "Factory loaded");
        CLog::Log(LogChannel::kProcess, CLog::kInfo, " -- Version : ", text(factory->mVersion));
        CLog::Log(LogChannel::kProcess, CLog::kInfo, " -- Vendor  : ", text(factory->mVendor));
        CLog::Log(LogChannel::kProcess, CLog::kInfo, " -- Name    : ", text(factory->mName));
        return factory;
    }
    catch (...)
    {
        // An exception thrown by the engine's create function ends here as a null factory and does
        // not reach the caller.
        CLog::Log(LogChannel::kProcess, CLog::kError, "ERROR : exception caught");
        return nullptr;
    }
}

PlugInHandler::PlugInHandler(const std::string& engineName, IProcessorFactory* factory)
    : mEngineName(engineName)
{
    // Without a factory no processor is made; the other methods test mProcessor for this case.
    if (factory)
        mProcessor = factory->CreateProcessor();
}

PlugInHandler::~PlugInHandler()
{
    if (IsInitialized())
    {
        Terminate();
        CLog::Log(LogChannel::kProcess, CLog::kInfo, "Dtor (call terminate) for plugins ", mEngineName, "...");
    }
    // Comes after Terminate, to report blocks refused meanwhile, and before the delete, because
    // the report may go through the handler pointer held in mProcessor.
    ReportDeferredMessages();
    delete mProcessor;
    mProcessor = nullptr;
}

void PlugInHandler::LogFromEngine(const char* text, int kind)
{
    // Kind 1 is a warning, 2 an error and any other number a notice.
    // DeferredReport::kEngineHandlerError has the value 2 to match.
    const int level = kind == 1 ? CLog::kWarning : (kind == 2 ? CLog::kError : CLog::kNotice);
    CLog::Log(LogChannel::kExternal, level, text ? text : "");
}

// Writes the data as text to a file in the working directory, named after the local time.
void PlugInHandler::DumpData(const void* data, uint32_t length)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64] = {};
    asctime_r(&local, stamp);
    std::string fileName;
    // Dropping blanks and the newline turns "Thu Jan  1 00:00:00 1970" into "ThuJan100:00:001970",
    // to which the extension is added. The name is exact to the second, so a second dump within
    // the same second replaces the first.
    for (const char* c = stamp; *c; ++c)
        if (*c != ' ' && *c != '\n')
            fileName += *c;
    fileName += ".dumplog";

    CLog::Log(LogChannel::kExternal, CLog::kNotice, "Dump data in file ", fileName);
    std::ofstream file(fileName, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file.is_open())
    {
        CLog::Log(LogChannel::kExternal, CLog::kError, "File failed to open", fileName);
        return;
    }
    if (data)
    {
        const char* bytes = static_cast<const char*>(data);
        // Stops at the first zero byte, or at length if none comes earlier. With null data the
        // file is still created and stays empty.
        file.write(bytes, static_cast<std::streamsize>(strnlen(bytes, length)));
    }
}

// Runs one block, on the audio thread. It does not wait: when the handler is not ready or
// Terminate holds the flag, it returns false at once and leaves the data untouched.
bool PlugInHandler::Process(VelquinProcessData* data)
{
    if (!IsInitialized() || !mProcessor)
        return false;
    // Terminate holds the flag: the block is refused and counted, for the message thread to report.
    if (mProcessBusy.exchange(true, std::memory_order_acquire))
    {
        // Only a counter is raised here, because logging may lock or allocate;
        // ReportDeferredMessages turns it into a message.
        mBusyRefusals.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    // Made only after the exchange has won the flag, so a refused block does not release a flag
    // that another thread holds.
    const ProcessHold hold(mProcessBusy);
    // Terminate sets this before it releases the rebufferizer's arrays, so a block that passed the
    // first check earlier still cannot reach them.
    if (mProcessBlocked.load(std::memory_order_acquire))
        return false;
    const uint32_t version = mInfo.mInterfaceVersion;
    if (version >= 4)
        return mRebufferizer.ProcessV4(data, mProcessor);
    if (version == 3)
        return mRebufferizer.ProcessV3(data, mProcessor);
    // Versions below 3 take the host's block as it comes. That includes version 2, although Init
    // sets up the rebufferizer for it.
    return mProcessor->Process(data);
}

// Tells the engine the sample rate and, from version 2 on, fits the rebufferizer to the block size
// the engine wants at that rate. A size outside 1 to kMaxBlockSize is refused before mInfo, the
// rebufferizer or the engine's setup is changed.
bool PlugInHandler::SetUpProcessing(ProcessorSetup* setup)
{
    if (!IsInitialized())
    {
        CLog::Log(LogChannel::kInit, CLog::kError, "PlugInHandler : audio engine not yet initialized");
        return false;
    }
    if (!mProcessor || !setup)
        return false;
    ReportDeferredMessages();
    const uint32_t version = mInfo.mInterfaceVersion;
    if (version >= 2)
    {
        const uint32_t blockSize = mProcessor->GetBlockSize(setup->mSampleRate);
        if (blockSize > kMaxBlockSize)
        {
            CLog::Log(LogChannel::kProcess, CLog::kError, "New buffer size (", blockSize,
                      ") is bigger than max allowed (", kMaxBlockSize, ")");
            return false;
        }
        if (blockSize == 0)
        {
            // An engine block of no samples would never complete.
            CLog::Log(LogChannel::kProcess, CLog::kError, "New buffer size (0) is not allowed");
            return false;
        }
        if (version >= 4)
        {
            // Kept here and copied into the engine's own record below, so that both sides work
            // with the same block size.
            mInfo.mBlockSize = blockSize;
            if (ProcessorInfo* own = GetEngineOwnInfo(mProcessor, version))
            {
                // Version 4 owns the first seven fields only: its flag stays as the engine set it.
                const uint32_t engineFlag = own->mOutputMidiFlag;
                *own = mInfo;
                if (version < 5)
                    own->mOutputMidiFlag = engineFlag;
            }
        }
        // Done before the engine's own SetUpProcessing, which then starts with the buffering
        // already at the new size.
        mRebufferizer.SetBlockSize(blockSize);
        CLog::Log(LogChannel::kProcess, CLog::kNotice, "Changed rebufferized buffer size to ", blockSize, " samples");
    }
    CLog::Log(LogChannel::kProcess, CLog::kNotice, "SetUpProcessing to audio engine, samplerate=", setup->mSampleRate);
    return mProcessor->SetUpProcessing(setup);
}

// Starts the processor and reads its parameters and record into the handler's tables. mInitialized
// is raised as the last step, so other methods do not use tables that are still being filled.
bool PlugInHandler::Init(void* /*ignored*/, bool legacy)
{
    if (!mProcessor)
    {
        CLog::Log(LogChannel::kProcess, CLog::kError, "Processor has not been initialized");
        return false;
    }
    if (!mProcessor->Init(this, legacy) || !mProcessor->GetInfo())
    {
        CLog::Log(LogChannel::kProcess, CLog::kError, "Processor init failed");
        return false;
    }
    // The dense table points into mParamInfoById, so it is emptied before the entries it points
    // to.
    mParamInfoDense.clear();
    mParamInfoById.clear();
    mParamIdByName.clear();
    // The record is fetched anew for each round, so the loop follows an engine that changes its
    // count or withdraws the record meanwhile.
    for (uint32_t index = 0; mProcessor->GetInfo() && index < mProcessor->GetInfo()->mParameterNumber; ++index)
    {
        ProcessorParamInfo info;
        // Defaults for whatever the engine leaves unset: a range of 0 to 1, and a mValuesNb of 0,
        // which the conversions below replace with the descriptor's number of items.
        std::memset(&info, 0, sizeof(info));
        info.mMin = 0.f;
        info.mMax = 1.f;
        info.mValuesNb = 0;
        info.mReserved0 = 0;
        info.mReserved1 = 1;
        info.mReservedPtr = nullptr;
        uint32_t id = static_cast<uint32_t>(-1);
        if (!mProcessor->GetParameterInfo(index, &id, &info))
        {
            CLog::Log(LogChannel::kProcess, CLog::kError, "ERROR : Processor Parameters info can not be accessed for idx ",
                      index);
            return false;
        }
        info.mName[sizeof(info.mName) - 1] = '\0'; // the engine's text may fill the whole field
        // A name or id that the engine reports twice keeps the entry reported last.
        mParamIdByName[info.mName] = id;
        mParamInfoById[id] = info;
    }
    mParamInfoDense.clear();
    for (const auto& [id, info] : mParamInfoById)
    {
        // Relies on the map giving ids in ascending order: past the first id at the bound there
        // are no smaller ones. Larger ids stay in the map, which keeps one huge id from blowing up
        // the table.
        if (id >= kMaxDenseParamId)
            break;
        // Ids that were skipped get null: with ids 0 and 3 the table has four places, and 1 and 2
        // are null.
        mParamInfoDense.resize(id + 1, nullptr);
        mParamInfoDense[id] = &info;
    }
    const ProcessorInfo* engineInfo = mProcessor->GetInfo();
    if (!engineInfo)
    {
        CLog::Log(LogChannel::kProcess, CLog::kError, "Processor init failed");
        return false;
    }
    // An engine without parameters is logged but still accepted.
    if (engineInfo->mParameterNumber == 0)
        CLog::LogAssertFailure(LogChannel::kProcess, "mProcessor->GetInfo().mParameterNumber!=0", __FILE__, __LINE__,
                               "ERROR : mProcessor->GetInfo().mParameterNumber empty !", false, false);

    // Must come before the buffers and the rebufferizer, which take their sizes from mInfo.
    mInfo = CopyInfo(*engineInfo, DetectInterfaceVersion(mProcessor), legacy);
    // One allocation serves every stream, stream s starting at s * kFeedbackBufferSize. The
    // product is taken in size_t so that it does not wrap at 32 bits. Below version 2 the stream
    // count is zero and the table stays empty.
    mFeedbackBuffers = ZeroPagesArray<float>(static_cast<size_t>(mInfo.mFeedbackStreams) * kFeedbackBufferSize);
    mFeedbackTable.clear();
    for (uint32_t s = 0; s < mInfo.mFeedbackStreams; ++s)
        mFeedbackTable.push_back(mFeedbackBuffers.data() + static_cast<size_t>(s) * kFeedbackBufferSize);

    // The rebufferizer is set up from version 2 on only; for older and legacy engines the first
    // test already decides.
    if (mInfo.mInterfaceVersion < 2 || mRebufferizer.Init(mInfo))
    {
        // Lifted before mInitialized is raised, so a block that finds the handler initialized is
        // not turned away by a block left from an earlier Terminate.
        mProcessBlocked.store(false, std::memory_order_release);
        mInitialized.store(true, std::memory_order_release);
        return true;
    }
    CLog::Log(LogChannel::kProcess, CLog::kError, "Rebufferizer init failed");
    return false;
}

// Waits for a running block, then ends the processor while new blocks are refused. Returns false
// when the handler was not initialized or the engine refuses.
bool PlugInHandler::Terminate()
{
    bool result = false;
    {
        // Terminating is rare and a block is short: waiting by polling leaves the audio thread a plain flag.
        while (mProcessBusy.exchange(true, std::memory_order_acquire))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const ProcessHold hold(mProcessBusy);
        if (!IsInitialized())
        {
            CLog::Log(LogChannel::kProcess, CLog::kError, "ERROR : Handler is not initialized, always call initialize first");
        }
        else
        {
            if (mInfo.mInterfaceVersion >= 2)
            {
                // Set before the arrays go. Init alone lifts it, so if the engine refuses to
                // terminate, the blocks stay refused although the handler still counts as
                // initialized.
                mProcessBlocked.store(true, std::memory_order_release);
                mRebufferizer.ReleaseArrays();
            }
            result = mProcessor ? mProcessor->Terminate() : true;
            if (result)
            {
                // The tables go only after the engine has agreed; the dense one first, since it
                // points into the map.
                mParamInfoDense.clear();
                mParamInfoById.clear();
                mParamIdByName.clear();
                mInitialized.store(false, std::memory_order_release);
            }
        }
    }
    // Outside the braces, so that the flag is free again before anything is logged.
    ReportDeferredMessages();
    return result;
}

// This call and the five below share one gate: they return false without logging when the handler
// is not initialized or has no processor, and otherwise pass on the engine's answer.
bool PlugInHandler::SetState(void* state, uint32_t size, uint32_t flags)
{
    return IsInitialized() && mProcessor && mProcessor->SetState(state, size, flags);
}

bool PlugInHandler::GetState(void** state, uint32_t* size, uint32_t flags)
{
    // state is tested because it is dereferenced here; size goes to the engine as it is.
    return IsInitialized() && mProcessor && state && mProcessor->GetState(*state, size, flags);
}

bool PlugInHandler::SetParameter(uint32_t id, float value)
{
    return IsInitialized() && mProcessor && mProcessor->SetParameter(id, value);
}

bool PlugInHandler::GetParameterValue(uint32_t id, float* value)
{
    return IsInitialized() && mProcessor && mProcessor->GetParameterValue(id, value);
}

bool PlugInHandler::SetParameterData(uint32_t id, const void* data, uint32_t* size)
{
    return IsInitialized() && mProcessor && mProcessor->SetParameterData(id, data, size);
}

bool PlugInHandler::GetParameterData(uint32_t id, void* buffer, uint32_t* size)
{
    return IsInitialized() && mProcessor && mProcessor->GetParameterData(id, buffer, size);
}

const ProcessorInfo* PlugInHandler::GetInfo() const
{
    // The handler's copy, not the engine's record: fields that the engine's version does not
    // define read as zero.
    return &mInfo;
}

// Finds an engine parameter by id, or null. Small ids are read from the dense table by index, the
// others searched in the map.
const ProcessorParamInfo* PlugInHandler::FindParamInfo(uint32_t id) const
{
    if (id < mParamInfoDense.size())
        return mParamInfoDense[id];
    // The dense table holds every known id below the bound, so a small id past its end is unknown
    // and the map need not be searched.
    if (id < kMaxDenseParamId)
        return nullptr;
    const auto found = mParamInfoById.find(id);
    return found == mParamInfoById.end() ? nullptr : &found->second;
}

namespace {

// The engine value of a discrete parameter's normalised value; false when the item lists cannot take it.
bool DiscreteToEngine(const ParamDescriptor& desc, float normalized, const ProcessorParamInfo& info, float& engineValue)
{
    // Example with 3 items, the engine values 0, 2, 5 and mValuesNb 6: a normalised 0.5 gives
    // index int(1.5) = 1, the value 2 and the result 2 / 5 = 0.4.
    const size_t items = desc.GetNbItemNames();
    const std::vector<int32_t>& values = desc.GetItemProcessorValues();
    const uint32_t index = static_cast<uint32_t>(DiscreteIndex(items, normalized));
    if (index >= values.size())
        return false;
    const uint32_t n = info.mValuesNb ? info.mValuesNb : static_cast<uint32_t>(items);
    const int32_t mapped = values[index];
    // The cast turns a negative value into a huge one, so this single test refuses both ends. It
    // also refuses everything when n is 0, before n - 1 could wrap below.
    if (static_cast<uint32_t>(mapped) >= n)
        return false;
    // With a single engine value the division would be by zero, so the answer is 0.
    engineValue = n - 1 == 0 ? 0.f : static_cast<float>(mapped) / static_cast<float>(n - 1);
    return true;
}

} // namespace

// Fills the packet for one parameter change and answers why it cannot be sent, without logging, so
// the caller decides whether and where to report. The first three refusals leave mValue as it was.
PlugInHandler::PacketRefusal PlugInHandler::MakeParameterPacket(const ParamDescriptor& desc, float normalized,
                                                                ProcessorParamChange& packet) const
{
    packet.mId = static_cast<uint32_t>(desc.mPlugInParamId);
    packet.mOffset = 0;
    if (!IsInitialized())
        return PacketRefusal::kNotInitialized;
    // The dense table's look-up in place: one call less for each change.
    const ProcessorParamInfo* info =
        packet.mId < mParamInfoDense.size() ? mParamInfoDense[packet.mId] : FindParamInfo(packet.mId);
    if (!info)
        return PacketRefusal::kUnknownEngineParam;
    if (info->mName[0] == '\0')
        return PacketRefusal::kUnnamedEngineParam;
    // A continuous value goes as it is (what the scaling gives it), without the call.
    float value = normalized;
    if (desc.mIsDiscrete && !DiscreteToEngine(desc, normalized, *info, value))
    {
        // A value the engine cannot take is not sent at all.
        packet.mValue = -1.f;
        return PacketRefusal::kUnmappable;
    }
    packet.mValue = value;
    return PacketRefusal::kNone;
}

// The logging form of MakeParameterPacket: true when the packet can be sent, otherwise the refusal
// is written to the log.
bool PlugInHandler::CreateParameterPacket(const ParamDescriptor& desc, float normalized, ProcessorParamChange& packet)
{
    switch (MakeParameterPacket(desc, normalized, packet))
    {
    case PacketRefusal::kNone: return true;
    case PacketRefusal::kNotInitialized:
        CLog::Log(LogChannel::kInternal, CLog::kError, " The Pluginhandler is not initialized ", VLOG_CALLSITE);
        break;
    case PacketRefusal::kUnknownEngineParam:
        VLOG(LogChannel::kInternal, CLog::kError, "processor param id ", desc.mPlugInParamId, " (", desc.mName,
             ") not found on audio engine");
        break;
    case PacketRefusal::kUnnamedEngineParam: VLOG(LogChannel::kProcess, CLog::kError, "error paramid unknown"); break;
    case PacketRefusal::kUnmappable:
    {
        // The scaling logs what it could not map.
        float ignored = 0.f;
        // The scaling is run a second time for its log entry alone; its result is thrown away.
        if (const ProcessorParamInfo* info = FindParamInfo(packet.mId))
            ScaleParamValueToIProcessor(desc, normalized, *info, ignored);
        VLOG(LogChannel::kParameters, CLog::kError, "couldnot map");
        break;
    }
    }
    return false;
}

// Gives the engine's value for a normalised one. A continuous value passes unchanged; a discrete
// one that cannot be mapped is logged with the numbers that ruled it out.
bool PlugInHandler::ScaleParamValueToIProcessor(const ParamDescriptor& desc, float normalized,
                                                const ProcessorParamInfo& info, float& engineValue)
{
    if (!desc.mIsDiscrete)
    {
        engineValue = normalized;
        return true;
    }
    if (DiscreteToEngine(desc, normalized, info, engineValue))
        return true;
    // From here on the steps of DiscreteToEngine are repeated to learn which of its two tests
    // failed, so a change to its tests has to be made here as well.
    const size_t items = desc.GetNbItemNames();
    const std::vector<int32_t>& values = desc.GetItemProcessorValues();
    const uint32_t index = static_cast<uint32_t>(DiscreteIndex(items, normalized));
    const size_t valuesSize = values.size();
    if (index >= valuesSize)
    {
        CLog::Log(LogChannel::kParameters, CLog::kError, "wrong value to map", VLOG_NAMED("_tmp", index),
                  VLOG_NAMED("processor_values_size", valuesSize));
        return false;
    }
    const uint32_t n = info.mValuesNb ? info.mValuesNb : static_cast<uint32_t>(items);
    const int32_t mapped = values[index];
    VLOG(LogChannel::kParameters, CLog::kError, "wrong value to map", VLOG_NAMED("desc.mName", desc.mName),
         VLOG_NAMED("processor_values_size", valuesSize), VLOG_NAMED("_desc_value_mapped", mapped),
         VLOG_NAMED("paraminfo.mValuesNb", n));
    return false;
}

// The way back from DiscreteToEngine, without logging. On false, normalized is 0.
bool PlugInHandler::EngineValueToParam(const ParamDescriptor& desc, float engineValue, float& normalized) const
{
    normalized = 0.f;
    if (!desc.mIsDiscrete)
    {
        normalized = engineValue;
        return true;
    }
    const ProcessorParamInfo* info = FindParamInfo(static_cast<uint32_t>(desc.mPlugInParamId));
    if (!info)
        return false;
    const size_t items = desc.GetNbItemNames();
    const std::vector<int32_t>& values = desc.GetItemProcessorValues();
    const uint32_t n = info->mValuesNb ? info->mValuesNb : static_cast<uint32_t>(items);
    // Undoes the division by n - 1: with n = 6, 0.4 gives int(2.4) = 2, and 1.0 gives 6, clamped
    // to 5.
    const int32_t wanted = DiscreteIndex(n, engineValue);
    // Only items that have a name can be answered as a normalised position.
    const size_t searchable = std::min(values.size(), items);
    // The first match wins: with the values 0, 2, 2 an engine value of 2 comes back as item 1,
    // even if item 2 was sent.
    for (size_t i = 0; i < searchable; ++i)
        if (values[i] == wanted)
        {
            // Items spread evenly from 0 to 1, so item 1 of 3 becomes 0.5. A single item gives 0
            // and avoids a division by zero.
            normalized = items <= 1 ? 0.f : static_cast<float>(i) / static_cast<float>(items - 1);
            return true;
        }
    return false;
}

// The logging form of EngineValueToParam. A value that fits no item is answered with 0, which the
// caller cannot tell from a real 0.
float PlugInHandler::ScaleIProcessorValueToParam(const ParamDescriptor& desc, float engineValue)
{
    float normalized = 0.f;
    if (EngineValueToParam(desc, engineValue, normalized))
        return normalized;
    // Reached by discrete parameters only, as a continuous value has been returned above. The
    // steps are repeated to put their numbers in the log.
    const ProcessorParamInfo* info = FindParamInfo(static_cast<uint32_t>(desc.mPlugInParamId));
    if (!info)
    {
        VLOG(LogChannel::kInternal, CLog::kError, "processor param id ", desc.mPlugInParamId, " (", desc.mName,
             ") not found on audio engine");
        return 0.f;
    }
    const size_t items = desc.GetNbItemNames();
    const size_t valuesSize = desc.GetItemProcessorValues().size();
    const uint32_t valuesNb = info->mValuesNb;
    const uint32_t n = valuesNb ? valuesNb : static_cast<uint32_t>(items);
    const int32_t wanted = DiscreteIndex(n, engineValue);
    VLOG(LogChannel::kParameters, CLog::kError, "wrong value to map", VLOG_NAMED("inDesc.mName", desc.mName),
         VLOG_NAMED("processor_values_size", valuesSize), VLOG_NAMED("processor_int", wanted),
         VLOG_NAMED("info.mValuesNb", valuesNb), VLOG_NAMED("nb_processor_values", n));
    return 0.f;
}

// From version 4 on the engine states its latency itself. Otherwise the block size stands for it,
// which is 0 for legacy engines and those below version 2.
uint32_t PlugInHandler::GetLatencySamples()
{
    if (mProcessor && mInfo.mInterfaceVersion >= 4)
        if (auto* v4 = dynamic_cast<IProcessor_V4*>(mProcessor))
            return v4->GetLatencySamples();
    return mInfo.mBlockSize;
}

// Writes what the audio thread left behind, so it belongs on a thread that may lock. The lock
// guards mReportedBusyRefusals and keeps Take to one consumer at a time, as DeferredReport
// requires.
void PlugInHandler::ReportDeferredMessages()
{
    // The message thread's timer and the controller's thread may both report.
    const std::lock_guard<std::mutex> lock(mReportLock);
    // The counter is not reset, so the audio thread just adds to it. With 5 refused and 3 reported
    // before, 2 are logged now.
    const uint64_t refused = mBusyRefusals.load(std::memory_order_relaxed);
    if (refused != mReportedBusyRefusals)
    {
        CLog::Log(LogChannel::kProcess, CLog::kError, "Trying to process while terminating processor: ",
                  refused - mReportedBusyRefusals, " blocks refused since the last report");
        mReportedBusyRefusals = refused;
    }
    std::string text;
    DeferredReport::Kind kind = DeferredReport::kStandardOutput;
    // Takes at most one message a call; taking it frees the buffer for the next one.
    if (!mRebufferizer.GetReport().Take(text, kind))
        return;
    // Raised for the standard output; a plug-in inside a host writes it to the log instead.
    if (kind == DeferredReport::kStandardOutput)
    {
        CLog::Log(LogChannel::kProcess, CLog::kNotice, text);
        return;
    }
    // The processor's own handler gets the message if one is set; otherwise this object logs it.
    IProcessorHandler* handler = mProcessor && mProcessor->mHandler ? mProcessor->mHandler : this;
    handler->LogFromEngine(text.c_str(), kind);
}

} // namespace WrapperLib
} // namespace Velquin
