#pragma once
// A message raised on the audio thread and written out later by a thread that may allocate, lock
// and print. Raising formats into a fixed buffer; while one message waits, newer ones are only
// counted. Thread: Raise from one producer (the audio thread), Take from one consumer.
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Velquin {
namespace WrapperLib {

class DeferredReport
{
public:
    // Where a message goes once taken.
    enum Kind : int
    {
        kStandardOutput = 0,
        kEngineHandlerError = 2, // the engine handler's LogFromEngine, kind 2
    };

    __attribute__((format(printf, 3, 4))) void Raise(Kind kind, const char* format, ...)
    {
        mRaised.fetch_add(1, std::memory_order_relaxed);
        if (mState.load(std::memory_order_acquire) != kFree)
            return;
        va_list args;
        va_start(args, format);
        std::vsnprintf(mText, sizeof(mText), format, args);
        va_end(args);
        mKind = kind;
        mState.store(kReady, std::memory_order_release);
    }

    // True and the message when one waits.
    bool Take(std::string& text, Kind& kind)
    {
        if (mState.load(std::memory_order_acquire) != kReady)
            return false;
        text = mText;
        kind = mKind;
        mState.store(kFree, std::memory_order_release);
        return true;
    }

    uint64_t GetRaisedCount() const { return mRaised.load(std::memory_order_relaxed); }

private:
    enum : uint32_t
    {
        kFree = 0,
        kReady = 1,
    };
    std::atomic<uint32_t> mState{kFree};
    std::atomic<uint64_t> mRaised{0};
    Kind mKind = kStandardOutput;
    char mText[256] = {};
};

} // namespace WrapperLib
} // namespace Velquin
