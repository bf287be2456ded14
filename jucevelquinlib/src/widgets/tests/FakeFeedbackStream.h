#pragma once
// A feedback stream the test fills: values wait in order until a widget reads them; its address goes into
// a stream parameter's first 8 bytes as the plug-in publishes it.
#include "basictools/IFeedbackStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

namespace Velquin::Testing {

class FakeFeedbackStream : public IFeedbackStream
{
public:
    explicit FakeFeedbackStream(float rate) : mRate(rate) {}
    virtual ~FakeFeedbackStream() = default;

    std::size_t Read(float* values, std::size_t count) override
    {
        const std::size_t n = std::min(count, mValues.size());
        std::copy_n(mValues.begin(), n, values);
        mValues.erase(mValues.begin(), mValues.begin() + static_cast<std::ptrdiff_t>(n));
        ++reads;
        return n;
    }
    std::size_t GetWaiting() override { return mValues.size(); }
    float GetSampleRate() const override { return mRate; }

    void Push(const std::vector<float>& values) { mValues.insert(mValues.end(), values.begin(), values.end()); }
    void Push(std::size_t count, float value) { mValues.insert(mValues.end(), count, value); }
    void Clear() { mValues.clear(); }
    std::size_t Waiting() const { return mValues.size(); }
    // The 8 bytes a stream parameter holds.
    std::vector<std::uint8_t> Address() const { return AddressOf(this); }
    static std::vector<std::uint8_t> AddressOf(const IFeedbackStream* stream)
    {
        std::vector<std::uint8_t> bytes(8, 0);
        const std::uint64_t bits = reinterpret_cast<std::uintptr_t>(stream);
        std::memcpy(bytes.data(), &bits, sizeof(bits));
        return bytes;
    }

    int reads = 0;

private:
    float mRate;
    std::deque<float> mValues;
};

} // namespace Velquin::Testing
