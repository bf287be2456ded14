#pragma once
// The engine library interface: the one header that the plug-in and every engine library include.
// An engine library exports GetProcessorFactory; everything else is reached through the tables of
// operations below, so their order and the record layouts are a binary contract: never reorder,
// never insert, only append after the last listed operation. Results are true on success.
// Thread: as each caller documents (the engine itself is driven by one handler at a time).
#include <cstddef>
#include <cstdint>

namespace Velquin {
namespace Processor {

class IProcessor;

// ---------------------------------------------------------------------------------------------
// Records exchanged with the engine. Natural alignment, x86-64.

struct ProcessorInfo
{
    uint32_t mParameterNumber = 0;
    uint32_t mOutputChannels = 0;
    uint32_t mInputChannels = 0;
    uint32_t mFeedbackStreams = 0;
    uint32_t mBlockSize = 0;
    uint32_t mInterfaceVersion = 0;
    uint32_t mSideChainChannels = 0; // version 4 and above
    uint32_t mOutputMidiFlag = 0;    // version 5: the engine puts its output MIDI into the process data itself
};

// Filled by the engine's GetParameterInfo.
struct ProcessorParamInfo
{
    char mName[256];       // NUL-terminated
    float mMin;
    float mMax;
    uint32_t mValuesNb;    // number of discrete engine values, 0 when continuous
    uint32_t mReserved0;   // the handler presets 0
    uint32_t mReserved1;   // the handler presets 1
    uint8_t mPad[4];
    void* mReservedPtr;    // the handler presets null
};

// Begins with the sample rate; nothing else of it is defined.
struct ProcessorSetup
{
    float mSampleRate = 44100.f;
};

struct ProcessorTransport
{
    int32_t mOffline = 0; // 1 when the host processes offline
    float mSampleRate = 44100.f;
    float mTempo = 120.f; // BPM
    uint8_t mPlaying = 0;
};

struct ProcessorParamChange
{
    uint32_t mId = 0;     // engine parameter id (a global id in the output queue)
    int32_t mOffset = 0;  // sample offset in the block
    float mValue = 0.f;
};

struct ProcessorMidiEvent
{
    uint32_t mMessage = 0; // status in bits 0-7, data 1 in bits 8-15, data 2 in bits 16-23
    int32_t mOffset = 0;   // sample offset in the block
    uint64_t mLength = 0;  // bytes of the message: 3 for every event the system builds

    uint8_t Status() const { return static_cast<uint8_t>(mMessage & 0xFF); }
    uint8_t Data1() const { return static_cast<uint8_t>((mMessage >> 8) & 0xFF); }
    uint8_t Data2() const { return static_cast<uint8_t>((mMessage >> 16) & 0xFF); }
    static uint32_t Pack(uint8_t status, uint8_t data1, uint8_t data2)
    {
        return static_cast<uint32_t>(status) | (static_cast<uint32_t>(data1) << 8) |
               (static_cast<uint32_t>(data2) << 16);
    }
};

// A data-parameter change; the engine's output messages use the same layout (their data belongs to
// the engine until its next block).
struct ProcessorParamData
{
    uint32_t mId = 0;
    uint8_t mUnused[4] = {};
    uint64_t mSize = 0;
    void* mData = nullptr;
};

// One block for the engine.
struct VelquinProcessData
{
    ProcessorTransport mTransport;
    float** mOutputs = nullptr;
    float** mInputs = nullptr;
    uint32_t mNumInputs = 0;
    uint32_t mNumOutputs = 0;
    uint32_t mNumSamples = 0;
    uint32_t mNumMidiEvents = 0;
    ProcessorMidiEvent* mMidiEvents = nullptr;
    uint32_t mNumParamChanges = 0;
    ProcessorParamChange* mParamChanges = nullptr;
    uint32_t mNumParamData = 0;
    ProcessorParamData* mParamData = nullptr;
    uint32_t mNumOutputParams = 0;            // written back from the engine
    ProcessorParamChange* mOutputParams = nullptr;
    uint32_t mNumOutputMessages = 0;          // written back from the engine
    ProcessorParamData* mOutputMessages = nullptr;
    uint32_t mNumOutputMidiEvents = 0;        // written back from the engine
    ProcessorMidiEvent* mOutputMidiEvents = nullptr;
    float** mFeedbackStreams = nullptr;
    uint32_t mNumFeedbackStreams = 0;
    ProcessorTransport mTransport2;           // version 3 and above
    float mMusicalPosition = 0.f;             // quarter notes, version 3 and above
    float** mSideChain = nullptr;             // version 4 and above
    uint32_t mNumSideChain = 0;
};

static_assert(sizeof(ProcessorInfo) == 32, "ProcessorInfo layout");
static_assert(offsetof(ProcessorInfo, mInterfaceVersion) == 20, "ProcessorInfo layout");
static_assert(offsetof(ProcessorInfo, mOutputMidiFlag) == 28, "ProcessorInfo layout");
static_assert(sizeof(ProcessorParamInfo) == 288, "ProcessorParamInfo layout");
static_assert(offsetof(ProcessorParamInfo, mMin) == 256, "ProcessorParamInfo layout");
static_assert(offsetof(ProcessorParamInfo, mValuesNb) == 264, "ProcessorParamInfo layout");
static_assert(offsetof(ProcessorParamInfo, mReservedPtr) == 280, "ProcessorParamInfo layout");
static_assert(offsetof(ProcessorSetup, mSampleRate) == 0, "ProcessorSetup layout");
static_assert(sizeof(ProcessorTransport) == 16, "ProcessorTransport layout");
static_assert(offsetof(ProcessorTransport, mPlaying) == 12, "ProcessorTransport layout");
static_assert(sizeof(ProcessorParamChange) == 12, "ProcessorParamChange layout");
static_assert(sizeof(ProcessorMidiEvent) == 16, "ProcessorMidiEvent layout");
static_assert(offsetof(ProcessorMidiEvent, mLength) == 8, "ProcessorMidiEvent layout");
static_assert(sizeof(ProcessorParamData) == 24, "ProcessorParamData layout");
static_assert(offsetof(ProcessorParamData, mSize) == 8, "ProcessorParamData layout");
static_assert(offsetof(ProcessorParamData, mData) == 16, "ProcessorParamData layout");
static_assert(offsetof(VelquinProcessData, mOutputs) == 16, "VelquinProcessData layout");
static_assert(offsetof(VelquinProcessData, mInputs) == 24, "VelquinProcessData layout");
static_assert(offsetof(VelquinProcessData, mNumInputs) == 32, "VelquinProcessData layout");
static_assert(offsetof(VelquinProcessData, mNumOutputs) == 36, "VelquinProcessData layout");
static_assert(offsetof(VelquinProcessData, mNumSamples) == 40, "VelquinProcessData layout");
static_assert(offsetof(VelquinProcessData, mNumMidiEvents) == 44, "VelquinProcessData layout");
static_assert(offsetof(VelquinProcessData, mMidiEvents) == 48, "VelquinProcessData layout");
static_assert(offsetof(VelquinProcessData, mNumParamChanges) == 56, "VelquinProcessData layout");
static_assert(offsetof(VelquinProcessData, mParamChanges) == 64, "VelquinProcessData layout");
static_assert(offsetof(VelquinProcessData, mNumParamData) == 72, "VelquinProcessData layout");
static_assert(offsetof(VelquinProcessData, mParamData) == 80, "VelquinProcessData layout");
static_assert(offsetof(VelquinProcessData, mNumOutputParams) == 88, "VelquinProcessData layout");
static_assert(offsetof(VelquinProcessData, mOutputParams) == 96, "VelquinProcessData layout");
static_assert(offsetof(VelquinProcessData, mNumOutputMessages) == 104, "VelquinProcessData layout");
static_assert(offsetof(VelquinProcessData, mOutputMessages) == 112, "VelquinProcessData layout");
static_assert(offsetof(VelquinProcessData, mNumOutputMidiEvents) == 120, "VelquinProcessData layout");
static_assert(offsetof(VelquinProcessData, mOutputMidiEvents) == 128, "VelquinProcessData layout");
static_assert(offsetof(VelquinProcessData, mFeedbackStreams) == 136, "VelquinProcessData layout");
static_assert(offsetof(VelquinProcessData, mNumFeedbackStreams) == 144, "VelquinProcessData layout");
static_assert(offsetof(VelquinProcessData, mTransport2) == 148, "VelquinProcessData layout");
static_assert(offsetof(VelquinProcessData, mMusicalPosition) == 164, "VelquinProcessData layout");
static_assert(offsetof(VelquinProcessData, mSideChain) == 168, "VelquinProcessData layout");
static_assert(offsetof(VelquinProcessData, mNumSideChain) == 176, "VelquinProcessData layout");
static_assert(sizeof(VelquinProcessData) == 184, "VelquinProcessData layout");

// ---------------------------------------------------------------------------------------------
// Tables of operations. Under the Itanium C++ ABI a virtual destructor takes two entries
// (complete and deleting); the entry after each destructor is therefore taken, not a gap.

// The system's side, given to the engine's Init; the engine logs and dumps data through it.
class IProcessorHandler
{
public:
    // kind 1 warning, 2 error, anything else notice.
    virtual void LogFromEngine(const char* text, int kind) = 0;       // slot 0
    virtual void DumpData(const void* data, uint32_t length) = 0;     // slot 1
    virtual ~IProcessorHandler() = default;                           // slot 2 (and 3)
};

class IProcessor
{
public:
    virtual ProcessorInfo* GetInfo() = 0;                                                    // 0
    virtual bool Process(VelquinProcessData* data) = 0;                                      // 1
    virtual bool SetUpProcessing(ProcessorSetup* setup) = 0;                                 // 2
    virtual bool Init(IProcessorHandler* handler, bool legacy) = 0;                          // 3
    virtual bool Terminate() = 0;                                                            // 4
    // The state operations carry arguments whose meaning only the engine knows.
    virtual bool SetState(void* state, uint32_t size, uint32_t flags) = 0;                   // 5
    virtual bool GetState(void* state, uint32_t* size, uint32_t flags) = 0;                  // 6
    virtual bool GetParameterValue(uint32_t id, float* value) = 0;                           // 7
    virtual bool SetParameter(uint32_t id, float value) = 0;                                 // 8
    virtual bool GetParameterData(uint32_t id, void* buffer, uint32_t* size) = 0;            // 9
    virtual bool SetParameterData(uint32_t id, const void* data, uint32_t* size) = 0;        // 10
    virtual bool Reserved11() { return false; }                                              // 11
    virtual bool GetParameterInfo(uint32_t index, uint32_t* id, ProcessorParamInfo* info) = 0; // 12
    virtual ~IProcessor() = default;                                                         // 13 (and 14)
    virtual bool Reserved15() { return false; }                                              // 15
    virtual bool Reserved16() { return false; }                                              // 16
    virtual bool ProcessMidiEvent(ProcessorMidiEvent* event) = 0;                            // 17
    virtual bool Reserved18() { return false; }                                              // 18
    virtual bool Reserved19() { return false; }                                              // 19
    virtual bool Reserved20() { return false; }                                              // 20
    virtual bool BeginParameterChanges() = 0;                                                // 21
    virtual bool EndParameterChanges() = 0;                                                  // 22
    virtual bool GetOutputParameters(ProcessorParamChange** items, uint32_t* count) = 0;     // 23
    virtual bool GetOutputMessages(ProcessorParamData** items, uint32_t* count) = 0;         // 24
    virtual bool GetOutputMidiEvents(ProcessorMidiEvent** items, uint32_t* count) = 0;       // 25
    virtual uint32_t GetBlockSize(float sampleRate) = 0;                                     // 26
    virtual bool ProcessBlockV3(VelquinProcessData* data) = 0;                               // 27
    virtual bool ProcessBlock(VelquinProcessData* data) = 0;                                 // 28

    // Data behind the table of operations: three pointer-sized members the engine may use, then the
    // handler given to Init (the system reads it back to report errors).
    void* mEngineReserved[3] = {nullptr, nullptr, nullptr};
    IProcessorHandler* mHandler = nullptr;
};

// Marks an engine that answers its interface version through ProcessorInfo.
class IProcessor_V2 : public IProcessor
{
};

class IProcessor_V4 : public IProcessor_V2
{
public:
    virtual uint32_t GetLatencySamples() = 0;                                                // 29

    // A version-4 engine keeps its ProcessorInfo right behind the handler; the system writes the
    // block size it settled on back into it.
    ProcessorInfo mInfo;
};

// Where the engine keeps its own ProcessorInfo: right behind the handler for version 4, four
// pointer-sized members further from version 5 on; null below version 4.
constexpr std::size_t kEngineInfoOffsetV4 = 5 * sizeof(void*);
constexpr std::size_t kEngineInfoOffsetV5 = kEngineInfoOffsetV4 + 4 * sizeof(void*);
inline ProcessorInfo* GetEngineOwnInfo(IProcessor* processor, uint32_t interfaceVersion)
{
    if (!processor || interfaceVersion < 4)
        return nullptr;
    char* base = reinterpret_cast<char*>(processor);
    return reinterpret_cast<ProcessorInfo*>(base + (interfaceVersion == 4 ? kEngineInfoOffsetV4
                                                                          : kEngineInfoOffsetV5));
}

class IProcessorFactory
{
public:
    virtual bool Reserved0() { return false; }                                               // 0
    virtual IProcessor* CreateProcessor() = 0;                                               // 1
    virtual ~IProcessorFactory() = default;                                                  // 2 (and 3)

    char mVersion[256] = {};
    char mVendor[256] = {};
    char mName[256] = {};
};

// The library's one export.
using GetProcessorFactoryFn = IProcessorFactory* (*)();
constexpr const char* kGetProcessorFactoryName = "GetProcessorFactory";

} // namespace Processor
} // namespace Velquin
