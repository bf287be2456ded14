#pragma once
// Hosts one engine processor for one slot: loads the engine library's factory, creates and
// initialises the processor, reads its parameter list, passes the process set-up, runs blocks
// (directly or through its Rebufferizer), forwards parameter and state calls and converts values
// between the host's normalised form and the engine's. It is also the engine's IProcessorHandler.
// Thread: Process on the audio thread (never waits: it tries a flag Terminate holds); Terminate,
// Init, SetUpProcessing on the controller's thread while no block runs for the slot; the parameter
// forwarders from the controller's thread or the audio thread; LogFromEngine and DumpData from
// within the engine's own operations.
#include "basictools/ZeroPages.h"
#include "platform/engine/ProcessorInterface.h"
#include "wrapperlib/src/VelquinProcessor/Rebufferizer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velquin {
class DynamicLibrary;
namespace WrapperLib {

class ParamDescriptor;

class PlugInHandler : public Processor::IProcessorHandler
{
public:
    static constexpr uint32_t kMaxBlockSize = 4096;
    static constexpr uint32_t kFeedbackBufferSize = 4096;

    // Loads the library at `path` into `library` (freeing what it held) and calls its factory export.
    // Null on any failure, with the reason logged on "process".
    static Processor::IProcessorFactory* LoadFactory(DynamicLibrary& library, const std::string& path);

    // Creates the processor through the factory; no factory, no processor.
    PlugInHandler(const std::string& engineName, Processor::IProcessorFactory* factory);

    // Virtual operations in their fixed order.
    void LogFromEngine(const char* text, int kind) override;
    void DumpData(const void* data, uint32_t length) override;
    ~PlugInHandler() override;
    virtual bool Process(Processor::VelquinProcessData* data);
    virtual bool SetUpProcessing(Processor::ProcessorSetup* setup);
    virtual bool Init(void* ignored, bool legacy);
    virtual bool Terminate();
    virtual bool SetState(void* state, uint32_t size, uint32_t flags);
    virtual bool GetState(void** state, uint32_t* size, uint32_t flags);
    virtual bool SetParameter(uint32_t id, float value);
    virtual bool GetParameterValue(uint32_t id, float* value);
    virtual bool SetParameterData(uint32_t id, const void* data, uint32_t* size);
    virtual bool GetParameterData(uint32_t id, void* buffer, uint32_t* size);
    virtual const Processor::ProcessorInfo* GetInfo() const;

    // Why a value became no engine change.
    enum class PacketRefusal
    {
        kNone,
        kNotInitialized,
        kUnknownEngineParam, // the engine has no parameter of the descriptor's engine id
        kUnnamedEngineParam,
        kUnmappable,         // a discrete value the engine's item list cannot take
    };

    // The engine change for a normalised value of the parameter `desc` describes (offset 0). Logs a refusal.
    bool CreateParameterPacket(const ParamDescriptor& desc, float normalized, Processor::ProcessorParamChange& packet);
    // The same without a word: the audio thread's form, whose caller counts the refusal.
    PacketRefusal MakeParameterPacket(const ParamDescriptor& desc, float normalized,
                                      Processor::ProcessorParamChange& packet) const;
    bool ScaleParamValueToIProcessor(const ParamDescriptor& desc, float normalized,
                                     const Processor::ProcessorParamInfo& info, float& engineValue);
    // An engine value as the parameter's normalised value; a discrete value matching no item logs and
    // gives 0.
    float ScaleIProcessorValueToParam(const ParamDescriptor& desc, float engineValue);
    // The same without a word: false (and 0) where ScaleIProcessorValueToParam logs. Audio thread.
    bool EngineValueToParam(const ParamDescriptor& desc, float engineValue, float& normalized) const;

    // The latency the host is told: the engine's answer from interface version 4, else the block size.
    uint32_t GetLatencySamples();

    bool IsInitialized() const { return mInitialized.load(std::memory_order_acquire); }
    const std::string& GetEngineName() const { return mEngineName; }
    Processor::IProcessor* GetProcessor() const { return mProcessor; }
    uint32_t GetFeedbackStreamCount() const { return static_cast<uint32_t>(mFeedbackTable.size()); }
    float** GetFeedbackBuffers() { return mFeedbackTable.empty() ? nullptr : mFeedbackTable.data(); }
    Rebufferizer& GetRebufferizer() { return mRebufferizer; }
    const std::map<uint32_t, Processor::ProcessorParamInfo>& GetParamInfoById() const { return mParamInfoById; }
    const std::unordered_map<std::string, uint32_t>& GetParamIdByName() const { return mParamIdByName; }

    // Writes out what the audio thread could only record or count (the Rebufferizer's refusals, refused blocks).
    // Thread: any but the audio thread.
    void ReportDeferredMessages();

private:
    Processor::IProcessor* mProcessor = nullptr;
    // Held by a block in Process and by Terminate; the audio thread only tries it.
    std::atomic<bool> mProcessBusy{false};
    struct ProcessHold
    {
        explicit ProcessHold(std::atomic<bool>& busy) : mBusy(busy) {}
        ~ProcessHold() { mBusy.store(false, std::memory_order_release); }
        ProcessHold(const ProcessHold&) = delete;
        ProcessHold& operator=(const ProcessHold&) = delete;
        std::atomic<bool>& mBusy;
    };
    std::mutex mReportLock; // one reader of the deferred report at a time
    // Blocks refused while Terminate held the flag (audio thread), and how many were reported (under the lock).
    std::atomic<uint64_t> mBusyRefusals{0};
    uint64_t mReportedBusyRefusals = 0;
    std::string mEngineName;
    std::map<uint32_t, Processor::ProcessorParamInfo> mParamInfoById;
    // The map's entries by engine id for the ids below kMaxDenseParamId (null where the engine has none):
    // every parameter change of a block looks its engine parameter up here.
    static constexpr uint32_t kMaxDenseParamId = 1u << 14;
    std::vector<const Processor::ProcessorParamInfo*> mParamInfoDense;
    const Processor::ProcessorParamInfo* FindParamInfo(uint32_t id) const;
    std::unordered_map<std::string, uint32_t> mParamIdByName;
    std::atomic<bool> mInitialized{false};
    Processor::ProcessorInfo mInfo;
    Rebufferizer mRebufferizer;
    // Zero pages: an engine writes a block's worth, so the rest never becomes resident.
    ZeroPagesArray<float> mFeedbackBuffers;
    std::vector<float*> mFeedbackTable;
    // Set when Terminate released the Rebufferizer's arrays: no block runs until the next Init.
    std::atomic<bool> mProcessBlocked{false};
};

} // namespace WrapperLib
} // namespace Velquin
