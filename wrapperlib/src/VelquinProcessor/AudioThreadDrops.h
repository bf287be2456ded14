#pragma once
// What the audio thread had to drop or refuse, counted by kind. The audio thread never logs, allocates or
// locks, full queue or not: it only adds to an atomic counter. The message thread writes each kind out
// once per report, with the count since the previous report, so a stalled message thread costs one line
// per kind when it comes back, however long the audio thread ran alone.
// Thread: Count and Total on any thread (Count is the audio thread's); Report on one thread at a time
// (the message thread's drain tick).
#include <array>
#include <atomic>
#include <cstdint>

namespace Velquin {
namespace WrapperLib {

class AudioThreadDrops
{
public:
    enum Kind : std::uint32_t
    {
        kParamOutputQueueFull,   // engine output values the parameter output queue had no room for
        kMessageOutputQueueFull, // engine output messages the message output queue had no room for
        kMessageOutputPoolFull,  // engine output messages whose data the byte pool could not take
        kEngineParamsFull,       // parameter changes beyond the engine record's table
        kDeferredParamsFull,     // changes for another slot its deferred queue had no room for
        kMidiInputFull,          // host MIDI events beyond the engine record's table
        kHostEventsRefused,      // engine notes the host's output event list refused
        kUnreadableHostInput,    // host parameter points and events that could not be read
        kUnknownParam,           // host changes of an id without a descriptor
        kUnconnectedParam,       // host changes of a parameter not bound to an engine parameter
        kPacketRefused,          // values the engine handler could not turn into a packet
        kUnknownEngineParam,     // engine outputs of an engine id without a parameter
        kUnmappedEngineValue,    // discrete engine outputs matching no item
        kReversedLinkLoop,       // changes following a chain of reversed links that does not end
        kFeedbackStreams,        // blocks whose engine had more feedback streams than its slot
        kBusChannels,            // host buses with more channels than the engine record holds
        kNoOutputBus,            // host blocks without an output bus
        kSlotRefused,            // slot blocks refused: slot out of range, no queues, manager not set up
        kNoInstrument,           // notes for a slot without an instrument
        kNoteOutOfRange,         // engine notes outside MIDI's key range
        kBlockTooLong,           // host blocks longer than the mixer takes at once
        kBlockFailed,            // host blocks a failure ended early (an exception caught)
        kKinds
    };

    void Count(Kind kind, std::uint64_t n = 1) noexcept
    {
        mCounts[kind].fetch_add(n, std::memory_order_relaxed);
    }
    // Everything counted of the kind since construction.
    std::uint64_t Total(Kind kind) const noexcept { return mCounts[kind].load(std::memory_order_relaxed); }
    // Logs each kind counted since the previous report, once, with its count; the number of kinds logged.
    int Report();
    // The text of a kind's report line, before its count.
    static const char* Text(Kind kind);

private:
    std::array<std::atomic<std::uint64_t>, kKinds> mCounts{};
    std::array<std::uint64_t, kKinds> mReported{};
};

} // namespace WrapperLib
} // namespace Velquin
