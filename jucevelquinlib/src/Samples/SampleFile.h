#pragma once
// One sound file opened for reading through libsndfile (SndFileLibrary), with its stream information.
// The sample loader and the sample waveform viewer each own one. Every operation that needs the library
// builds the binding on first use and lets its std::runtime_error through.
// A file of more than kMaxFrames frames (or a negative count) is never read into lists, and lists grow by
// the frames read, not by the count a header promises.
// Thread: the owner's (message for the widgets); not copyable.
#include "jucevelquinlib/src/Samples/SndFileLibrary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class SampleFile
{
public:
    // 2^28 frames: 1 GiB of floats per channel list, over 90 minutes at 48 kHz.
    static constexpr std::int64_t kMaxFrames = std::int64_t{1} << 28;
    static constexpr int kReadMode = 0x10; // SFM_READ

    SampleFile() = default;
    ~SampleFile();
    SampleFile(const SampleFile&) = delete;
    SampleFile& operator=(const SampleFile&) = delete;

    // Closes the current file first. An empty path opens nothing, keeps the info and answers true.
    bool Open(const std::string& utf8Path);
    // A close that libsndfile refuses is logged; the handle goes in every case.
    void Close();
    bool IsOpen() const { return handle != nullptr; }
    // libsndfile's text of the last error not tied to an open file.
    static std::string LastErrorText();
    // Interleaved frames into `buffer` (frames x channels floats); the frames read, 0 without a file.
    std::int64_t ReadFloatFrames(float* buffer, std::int64_t frames);
    // The whole file: one channel into `first`; two into `first` and `second` (the same list twice ends
    // with the second channel). Other channel counts and refused frame counts answer false untouched.
    bool ReadChannels(std::vector<float>& first, std::vector<float>& second);
    // Whether lists of that many frames may be made.
    static bool FramesFit(std::int64_t frames) { return frames >= 0 && frames <= kMaxFrames; }

    SNDFILE_tag* handle = nullptr;
    SndFileInfo info;
};

} // namespace Velquin::JuceVelquinLib
