#pragma once
// Test sound files written with libsndfile itself (32-bit float WAV, so values read back exactly).
#include <sndfile.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Velquin::Testing {

// `value(frame, channel)` gives each sample; false when libsndfile refuses the file.
inline bool WriteWav(const std::string& path, int channels, int rate, std::int64_t frames,
                     const std::function<float(std::int64_t, int)>& value)
{
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    constexpr std::int64_t kBlock = 4096;
    std::vector<float> block(static_cast<std::size_t>(kBlock * channels));
    for (std::int64_t start = 0; start < frames; start += kBlock)
    {
        const std::int64_t count = std::min(kBlock, frames - start);
        for (std::int64_t i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c)
                block[static_cast<std::size_t>(i * channels + c)] = value(start + i, c);
        sf_writef_float(file, block.data(), count);
    }
    return sf_close(file) == 0;
}

} // namespace Velquin::Testing
