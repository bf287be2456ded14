#pragma once
// The controller's processing state that the audio path and the preset code read: whether a process call
// has run, whether a host state or a preset is being applied, and each slot's load request.
// Thread: any; every field is atomic.
#include "basictools/Params/ParamIds.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace Velquin {
namespace WrapperLib {

// A slot's load request and the samples counted for it, kept in one word so that the audio thread moves
// both with one store.
// Request 0 idle; 1 set by the preset manager while it takes the slot for a load; 2 once the host has
// processed 50 ms of audio since (the preset manager then sets it back to 0).
class SlotLoadRequest
{
public:
    enum : std::int32_t
    {
        kIdle = 0,
        kWaitingForAudio = 1,
        kAudioHasRun = 2,
    };

    std::int32_t GetRequest() const { return Request(mWord.load(std::memory_order_acquire)); }
    // The request bits of the word (zero when idle), for a look at several slots at once.
    std::uint64_t RequestBits() const { return mWord.load(std::memory_order_acquire) & ~std::uint64_t(0xFFFFFFFFu); }
    std::int32_t GetSampleCount() const { return Samples(mWord.load(std::memory_order_acquire)); }
    // Thread: preset manager.
    void SetRequest(std::int32_t request) { mWord.store(Pack(request, 0), std::memory_order_release); }
    // Thread: audio. While the request is 1, counts the block; once int(sampleRate x 0.05) samples were
    // counted, the request becomes 2 and the count 0.
    void CountBlock(std::int32_t samples, float sampleRate)
    {
        const std::uint64_t word = mWord.load(std::memory_order_acquire);
        if (Request(word) != kWaitingForAudio)
            return;
        const std::int32_t counted = Samples(word) + samples;
        const std::uint64_t next = counted >= static_cast<std::int32_t>(sampleRate * 0.05f)
                                       ? Pack(kAudioHasRun, 0)
                                       : Pack(kWaitingForAudio, counted);
        std::uint64_t expected = word; // the preset manager may have changed the request meanwhile
        mWord.compare_exchange_strong(expected, next, std::memory_order_acq_rel);
    }

private:
    static std::uint64_t Pack(std::int32_t request, std::int32_t samples)
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(request)) << 32) |
               static_cast<std::uint32_t>(samples);
    }
    static std::int32_t Request(std::uint64_t word) { return static_cast<std::int32_t>(word >> 32); }
    static std::int32_t Samples(std::uint64_t word) { return static_cast<std::int32_t>(word & 0xFFFFFFFFu); }

    std::atomic<std::uint64_t> mWord{0};
};

struct ControllerState
{
    // Set at the start of every host process call, cleared through the controller; while it is clear no
    // audio thread consumes the queues, so parameter values go straight to the engines.
    std::atomic<bool> mProcessCalled{false};
    // Set while the controller applies a host state.
    std::atomic<bool> mStateLoading{false};
    // Set while the preset manager loads a preset.
    std::atomic<bool> mPresetLoading{false};
    std::array<SlotLoadRequest, kNbSlots> mSlotLoadRequests;
    // True while no slot has a load request (the usual block): one look at every slot's word.
    bool NoSlotLoadRequest() const
    {
        std::uint64_t bits = 0;
#pragma GCC unroll 4
        for (const SlotLoadRequest& request : mSlotLoadRequests)
            bits |= request.RequestBits();
        return bits == 0;
    }
    // Set by the editor while a slot's view is shown.
    std::array<std::atomic<bool>, kNbSlots> mSlotGuiVisible{};
};

} // namespace WrapperLib
} // namespace Velquin
