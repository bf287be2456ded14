#pragma once
// What a display widget sees of one engine feedback stream: a single-reader ring of values that the audio
// thread fills. Its address travels in the first 8 bytes of a stream parameter; the reader never frees it,
// and forgets it when the parameter's address changes (the plug-in publishes a null address before a
// stream goes).
// Thread: Read, GetWaiting and GetSampleRate on the reader's thread (one reader at a time); the writer is
// the audio thread.
#include <cstddef>

namespace Velquin {

class IFeedbackStream
{
public:
    // Takes the stream's busy flag, copies up to `count` of the oldest values, gives the flag back; the count.
    virtual std::size_t Read(float* values, std::size_t count) = 0;
    // The values waiting to be read, under the busy flag.
    virtual std::size_t GetWaiting() = 0;
    // The rate the stream was sized for; 0 or less while unknown.
    virtual float GetSampleRate() const = 0;

protected:
    ~IFeedbackStream() = default;
};

} // namespace Velquin
