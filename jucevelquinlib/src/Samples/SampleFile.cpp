#include "jucevelquinlib/src/Samples/SampleFile.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"

#include <algorithm>
#include <array>

namespace Velquin::JuceVelquinLib {

SampleFile::~SampleFile()
{
    try
    {
        Close();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kAudioEngine, CLog::kError, "libsndfile: closing on destruction failed: ", e.what());
    }
}

bool SampleFile::Open(const std::string& utf8Path)
{
    Close();
    if (utf8Path.empty())
        return true;
    SndFileLibrary& library = SndFileLibrary::Instance();
    info = SndFileInfo();
    handle = library.sf_open(utf8Path.c_str(), kReadMode, &info);
    if (handle == nullptr)
        return false;
    VLOG(LogChannel::kAudioEngine, CLog::kNotice, "libsndfile: Opened sample file ", utf8Path);
    return true;
}

void SampleFile::Close()
{
    if (handle == nullptr)
        return;
    SNDFILE_tag* closing = handle;
    handle = nullptr;
    if (SndFileLibrary::Instance().sf_close(closing) != 0)
        VLOG(LogChannel::kAudioEngine, CLog::kError, "libsndfile: error while closing sample file");
}

std::string SampleFile::LastErrorText()
{
    const char* text = SndFileLibrary::Instance().sf_strerror(nullptr);
    return text != nullptr ? std::string(text) : std::string();
}

std::int64_t SampleFile::ReadFloatFrames(float* buffer, std::int64_t frames)
{
    SndFileLibrary& library = SndFileLibrary::Instance();
    if (handle == nullptr || buffer == nullptr || frames <= 0)
        return 0;
    return std::max<std::int64_t>(library.sf_readf_float(handle, buffer, frames), 0);
}

bool SampleFile::ReadChannels(std::vector<float>& first, std::vector<float>& second)
{
    if (info.channels != 1 && info.channels != 2)
        return false;
    if (!FramesFit(info.frames))
    {
        VLOG(LogChannel::kAudioEngine, CLog::kError, "libsndfile: refused a sample file of ", info.frames,
             " frames (at most ", kMaxFrames, ")");
        return false;
    }
    const auto frames = static_cast<std::size_t>(info.frames);
    std::int64_t n = 0;
    if (info.channels == 1)
    {
        first.resize(frames);
        n = ReadFloatFrames(first.data(), info.frames);
    }
    else
    {
        constexpr std::int64_t kBlock = 512;
        first.resize(frames);
        second.resize(frames);
        std::array<float, kBlock * 2> buffer{};
        for (;;)
        {
            const std::int64_t wanted = std::min(info.frames, n + kBlock) - n;
            const std::int64_t read = std::min(ReadFloatFrames(buffer.data(), wanted), wanted);
            if (read <= 0)
                break;
            for (std::int64_t i = 0; i < read; ++i)
            {
                first[static_cast<std::size_t>(n + i)] = buffer[static_cast<std::size_t>(2 * i)];
                second[static_cast<std::size_t>(n + i)] = buffer[static_cast<std::size_t>(2 * i + 1)];
            }
            n += read;
        }
    }
    return n == static_cast<std::int64_t>(first.size());
}

} // namespace Velquin::JuceVelquinLib
