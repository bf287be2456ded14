#pragma once
// Helpers of the state and preset tests: a preset's archive bytes, and a host stream that can be told to
// hand out its bytes in small pieces, to take only so many bytes, to claim a length it does not deliver,
// or to refuse seeking.
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "pluginterfaces/base/ibstream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace Velquin::Testing {

// What a preset file or a state holds for the preset.
inline std::string ArchiveOf(const JuceVelquinLib::PresetData& preset)
{
    std::ostringstream out;
    JuceVelquinLib::PresetData::WriteToStream(out, preset);
    return out.str();
}

class TestStream : public Steinberg::IBStream
{
public:
    explicit TestStream(std::string bytes = std::string()) : mBytes(std::move(bytes)) {}
    virtual ~TestStream() = default;

    // --- Behaviour switches.
    bool mSeekable = true;
    std::int32_t mMaxPerCall = 0;     // 0: no limit per read or write call
    std::int64_t mWriteCapacity = -1; // -1: unbounded
    std::int64_t mClaimedExtra = 0;   // the end reported beyond the real bytes (a lying length)
    bool mEndless = false;            // reads never end (a stream that cannot seek)
    bool mSeekFillsResult = true;     // some hosts' seek leaves its result alone

    // --- What happened.
    int mReadCalls = 0;
    std::int64_t mPosition = 0;
    const std::string& Bytes() const { return mBytes; }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        ++mReadCalls;
        std::int64_t count = Limit(numBytes);
        if (mEndless)
            std::memset(buffer, 'x', static_cast<std::size_t>(count));
        else
        {
            count = std::max<std::int64_t>(0, std::min<std::int64_t>(count, static_cast<std::int64_t>(mBytes.size()) - mPosition));
            std::memcpy(buffer, mBytes.data() + mPosition, static_cast<std::size_t>(count));
        }
        mPosition += count;
        if (numBytesRead)
            *numBytesRead = static_cast<Steinberg::int32>(count);
        return count > 0 || numBytes == 0 ? Steinberg::kResultOk : Steinberg::kResultFalse;
    }

    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        std::int64_t count = Limit(numBytes);
        if (mWriteCapacity >= 0)
            count = std::min<std::int64_t>(count, std::max<std::int64_t>(0, mWriteCapacity - static_cast<std::int64_t>(mBytes.size())));
        mBytes.replace(static_cast<std::size_t>(mPosition), static_cast<std::size_t>(count), static_cast<const char*>(buffer),
                       static_cast<std::size_t>(count));
        mPosition += count;
        if (numBytesWritten)
            *numBytesWritten = static_cast<Steinberg::int32>(count);
        return count > 0 ? Steinberg::kResultOk : Steinberg::kResultFalse;
    }

    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        if (!mSeekable)
            return Steinberg::kNotImplemented;
        const std::int64_t end = static_cast<std::int64_t>(mBytes.size()) + mClaimedExtra;
        const std::int64_t target = mode == kIBSeekSet ? pos : mode == kIBSeekCur ? mPosition + pos : end + pos;
        if (target < 0 || target > end)
            return Steinberg::kResultFalse;
        mPosition = target;
        if (result && mSeekFillsResult)
            *result = target;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override
    {
        if (!mSeekable)
            return Steinberg::kNotImplemented;
        *pos = mPosition;
        return Steinberg::kResultOk;
    }

private:
    std::int64_t Limit(Steinberg::int32 numBytes) const
    {
        const std::int64_t wanted = std::max<Steinberg::int32>(numBytes, 0);
        return mMaxPerCall > 0 ? std::min<std::int64_t>(wanted, mMaxPerCall) : wanted;
    }

    std::string mBytes;
};

} // namespace Velquin::Testing
