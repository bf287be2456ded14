#pragma once
// Cuts host blocks of any size into the engine's fixed block size. Host input is gathered into
// engine-sized blocks, the engine runs on each completed block, and its output is played back into
// the host blocks one engine block later (the host output lags the input by the block size).
// Parameter changes and MIDI events of the host block are sliced into the engine blocks, parameter
// values are carried across host blocks, and the transport's musical position is moved to the
// start of each engine block.
// Thread: Init, SetBlockSize, ReleaseArrays on the controller's thread while the audio thread does
// not process; Process* and Reset on the audio thread (Reset also during set-up). Processing never
// allocates, frees, prints or locks: refusals are kept in a DeferredReport.
#include "basictools/ZeroPages.h"
#include "platform/engine/ProcessorInterface.h"
#include "wrapperlib/src/VelquinProcessor/DeferredReport.h"
#include "wrapperlib/src/VelquinProcessor/UninitStorage.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Velquin {
namespace WrapperLib {

class Rebufferizer
{
public:
    static constexpr uint32_t kMaxBlockSize = 4096;
    static constexpr uint32_t kListCapacity = 16384;
    // The host record's output MIDI array holds this many events (the queue set's output array).
    static constexpr uint32_t kOutputMidiCapacity = 256;

    using ValueReader = float (*)(Processor::IProcessor* processor, uint32_t id);
    using BlockRunner = bool (*)(Processor::IProcessor* processor, Processor::VelquinProcessData* data);

    // A list of fixed capacity: what does not fit is refused, never written past the end.
    template <typename T>
    struct BoundedList
    {
        T* mItems = nullptr;
        uint32_t mCount = 0;
        uint32_t mCapacity = 0;

        bool Append(const T& item)
        {
            if (mCount >= mCapacity)
                return false;
            mItems[mCount++] = item;
            return true;
        }
    };
    using ParamList = BoundedList<Processor::ProcessorParamChange>;
    using MidiList = BoundedList<Processor::ProcessorMidiEvent>;

    Rebufferizer();
    virtual ~Rebufferizer();
    Rebufferizer(const Rebufferizer&) = delete;
    Rebufferizer& operator=(const Rebufferizer&) = delete;

    // Takes every buffer and list; then Reset. Always true.
    bool Init(const Processor::ProcessorInfo& info);
    // Zeroes the engine-side outputs and feedback, empties the fill and the transport snapshot. Only
    // the samples an engine block has reached since the last reset are zeroed: the rest still are.
    void Reset();
    // The engine's block size (1..4096); empties the fill and the snapshot, keeps the buffers.
    void SetBlockSize(uint32_t blockSize);
    // Frees the pointer tables and the lists; processing is refused until the next Init.
    void ReleaseArrays();
    bool HasArrays() const { return mArraysReady; }

    bool ProcessV4(Processor::VelquinProcessData* host, Processor::IProcessor* processor);
    bool ProcessV3(Processor::VelquinProcessData* host, Processor::IProcessor* processor);

    bool Rebufferize(Processor::VelquinProcessData& host, Processor::IProcessor* processor, ValueReader reader,
                     BlockRunner runner);

    // Slices one host list of changes (grouped by id, offsets increasing) at `start` into `destination`;
    // `previous` holds the values carried from earlier blocks. Returns the entries that did not fit.
    static uint32_t SliceParameterChanges(const Processor::ProcessorParamChange* source, uint32_t sourceCount,
                                          ParamList& destination, ParamList& previous, int32_t start,
                                          int32_t length, int32_t offset, ValueReader reader,
                                          Processor::IProcessor* processor);
    // Copies the events of [start, start + length) to `destination`, shifted to `offset`; events at or
    // past the host block's end land on the span's last sample. Returns the events that did not fit.
    static uint32_t SliceMidiEvents(const Processor::ProcessorMidiEvent* source, uint32_t sourceCount,
                                    MidiList& destination, uint32_t hostSamples, int32_t start, int32_t length,
                                    int32_t offset);

    static float ReadEngineParameterValue(Processor::IProcessor* processor, uint32_t id);
    static bool RunEngineBlockV4(Processor::IProcessor* processor, Processor::VelquinProcessData* data);
    static bool RunEngineBlockV3(Processor::IProcessor* processor, Processor::VelquinProcessData* data);

    // Introspection (tests, diagnostics). Thread: any.
    uint32_t GetBlockSize() const { return mBlockSize; }
    uint32_t GetFillPosition() const { return mFill; }
    uint64_t GetDroppedParamChanges() const { return mDroppedParams.load(std::memory_order_relaxed); }
    uint64_t GetDroppedMidiEvents() const { return mDroppedMidi.load(std::memory_order_relaxed); }
    const ParamList& GetPendingList() const { return mPending; }
    DeferredReport& GetReport() { return mReport; }

private:
    bool Process(Processor::VelquinProcessData* host, Processor::IProcessor* processor, BlockRunner runner);
    // Rebufferize's body, inlined into Process: a call less on every host block.
    __attribute__((always_inline)) inline bool RebufferizeBlock(Processor::VelquinProcessData& host,
                                                                Processor::IProcessor* processor, ValueReader reader,
                                                                BlockRunner runner, bool usual);
    // Running the engine on the host's buffers (a host block of whole engine blocks).
    __attribute__((noinline)) bool StartOnHostBuffers(const Processor::VelquinProcessData& host,
                                                      float* const* sideChain, uint32_t sideChainCount);
    // Whether the host block is one engine block of the usual layout, starting where one starts, on the
    // channels last found fit (see FindInPlaceFit): every check of the block passed for them.
    __attribute__((always_inline)) inline bool UsualBlockInPlace(const Processor::VelquinProcessData& host) const;
    // Whether the engine can read a host block of exactly one engine block, starting where one starts, in
    // place (see FindInPlaceFit); a few compares while the host keeps the buffers last looked at.
    __attribute__((always_inline)) inline bool InputsInPlace(const Processor::VelquinProcessData& host,
                                                             float* const* sideChain, uint32_t sideChainCount);
    __attribute__((noinline)) bool FindInPlaceFit(const Processor::VelquinProcessData& host, float* const* sideChain,
                                                  uint32_t sideChainCount);
    __attribute__((noinline)) void ReplayRefusedBlock(const Processor::VelquinProcessData& host, uint32_t pos);
    // The latest offset of the host's changes; a very large one when any lies before the block.
    __attribute__((noinline)) static int64_t LastChangeOffset(const Processor::ProcessorParamChange* changes,
                                                              uint32_t count);
    void CountDropped(std::atomic<uint64_t>& counter, uint32_t n)
    {
        if (n)
            counter.fetch_add(n, std::memory_order_relaxed);
    }

    Processor::ProcessorInfo mInfo;
    uint32_t mBlockSize = 0;
    bool mArraysReady = false;

    // Engine-side buffers of kMaxBlockSize floats per channel, and their pointer tables. In zero pages:
    // they start silent, and what the block size never reaches is never touched nor resident.
    ZeroPagesArray<float> mOutputBuffers;
    ZeroPagesArray<float> mInputBuffers;
    ZeroPagesArray<float> mSideChainBuffers;
    ZeroPagesArray<float> mFeedbackBuffers;
    std::unique_ptr<float*[]> mOutputTable;
    std::unique_ptr<float*[]> mInputTable;
    std::unique_ptr<float*[]> mSideChainTable;
    std::unique_ptr<float*[]> mFeedbackTable;
    // The engine's tables while it runs on the host's buffers (see StartOnHostBuffers), made for the host
    // buffers last found fit and kept while the host keeps them (hosts mostly do): for each engine block of
    // the host block, one table of mDirectCount entries holding its input, side-chain, output and feedback
    // tables in turn.
    static constexpr uint32_t kMaxDirectBlocks = 64;
    std::unique_ptr<float*[]> mDirectTables;
    uint32_t mDirectCount = 0;
    uint32_t mDirectSideChainAt = 0;
    uint32_t mDirectOutputsAt = 0;
    uint32_t mDirectFeedbackAt = 0;
    struct DirectShape
    {
        uint32_t samples = 0, blockSize = 0, inputs = 0, sideChain = 0, outputs = 0, feedback = 0;
        bool operator==(const DirectShape& other) const
        {
            return samples == other.samples && blockSize == other.blockSize && inputs == other.inputs &&
                   sideChain == other.sideChain && outputs == other.outputs && feedback == other.feedback;
        }
    };
    DirectShape mDirectShape;
    bool mDirectKnown = false;
    // The host's channels last looked at for reading in place, laid out as one of mDirectTables' tables
    // (inputs, side-chain, outputs, feedback), and the verdict on them. The engine gets its input and
    // side-chain part as its tables.
    std::unique_ptr<float*[]> mInPlaceTable;
    uint32_t mInPlaceOutputs = 0;
    uint32_t mInPlaceSideChain = 0;
    bool mInPlaceKnown = false;
    bool mInPlaceFits = false;
    // The same for the usual layout, where it was the last looked at: the two inputs, the two outputs and the
    // feedback stream (none when there is none).
    float* mInPlaceUsualKey[5] = {};
    bool mInPlaceUsual = false;
    bool mInPlaceSideChainUnread = false; // the engine reads no side-chain

    // The record handed to the engine for each engine block, and its lists. The lists are written
    // before they are read (their counts say what holds a value). In pages of their own, so the capacity a
    // block never reaches is never resident, even where the heap would hand back a block written before.
    Processor::VelquinProcessData mEngine;
    ZeroPagesArray<Processor::ProcessorParamChange> mEngineParamStorage;
    ZeroPagesArray<Processor::ProcessorMidiEvent> mEngineMidiStorage;
    ZeroPagesArray<Processor::ProcessorParamData> mEngineDataStorage;
    ParamList mEngineParams;
    MidiList mEngineMidi;

    // Parameter values carried from one host block to the next.
    ZeroPagesArray<Processor::ProcessorParamChange> mPendingStorage;
    ParamList mPending;

    uint32_t mFill = 0;
    // Samples of the engine-side outputs and feedback that an engine block may have written since the
    // last reset: the largest block size in that time. Beyond it they are still zero.
    uint32_t mDirtySamples = kMaxBlockSize;
    float mSnapshotTempo = 0.f;
    float mSnapshotPosition = 0.f;
    uint8_t mSnapshotPlaying = 0;

    std::atomic<uint64_t> mDroppedParams{0};
    std::atomic<uint64_t> mDroppedMidi{0};
    DeferredReport mReport;
};

} // namespace WrapperLib
} // namespace Velquin
