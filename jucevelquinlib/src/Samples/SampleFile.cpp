/*
 * Opens a sound file through the run-time libsndfile binding and splits its samples into one float
 * list per channel. Open fills the handle and the stream information, ReadChannels pulls
 * interleaved blocks through ReadFloatFrames, starting wherever the handle's read position stands,
 * and Close gives the handle back. The stream information outlives the handle, so only the handle
 * tells whether a file is open.
 */
#include "jucevelquinlib/src/Samples/SampleFile.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"

#include <algorithm>
#include <array>

namespace Velquin::JuceVelquinLib {

SampleFile::~SampleFile()
{
    // A destructor is noexcept by default, so an exception from the binding that left it would end
    // the process.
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
    // Zeroed because libsndfile expects a clear format field when reading; a failed open therefore
    // loses the previous file's information as well.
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
    // Cleared before the library call, so that a close that throws can't be followed by a second
    // close of the same handle.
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
    // The lists grow by what is read, never to the header's count alone: a file of a few bytes may promise
    // any length.
    const bool stereo = info.channels == 2;
    first.clear();
    if (stereo)
        second.clear();
    constexpr std::int64_t kBlock = 512;
    std::array<float, kBlock * 2> buffer{};
    std::int64_t n = 0;
    while (n < info.frames)
    {
        const std::int64_t wanted = std::min(info.frames - n, kBlock);
        // Each pass takes at most 512 frames, so 1300 frames arrive as 512, 512 and 276. The outer
        // limit keeps the copy below inside the buffer.
        const std::int64_t read = std::min(ReadFloatFrames(buffer.data(), wanted), wanted);
        // An early end or a read error stops here; the lists keep the frames read so far and the
        // final comparison answers false.
        if (read <= 0)
            break;
        const auto size = static_cast<std::size_t>(n + read);
        first.resize(size);
        if (stereo)
            second.resize(size);
        for (std::int64_t i = 0; i < read; ++i)
        {
            const auto at = static_cast<std::size_t>(n + i);
            first[at] = buffer[static_cast<std::size_t>(stereo ? 2 * i : i)];
            if (stereo)
                second[at] = buffer[static_cast<std::size_t>(2 * i + 1)];
        }
        n += read;
    }
    // A file of 0 frames never enters the loop and succeeds with empty lists.
    return n == info.frames;
}

} // namespace Velquin::JuceVelquinLib
