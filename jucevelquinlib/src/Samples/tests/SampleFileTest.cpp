// The libsndfile binding and the sample file: the binding's table and load errors (and the test trees'
// switch that makes the load fail), opening, closing and reading files of one, two and three channels,
// and the frame limit that keeps a header from sizing the lists.
#include "SampleWavs.h"

#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/Samples/SampleFile.h"
#include "jucevelquinlib/src/Samples/SndFileLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::SampleFile;
using JuceVelquinLib::SndFileLibrary;

TEST(SndFileLibrary, BindsThirteenFunctionsAndLeavesTheWideOpenEmpty)
{
    SndFileLibrary& library = SndFileLibrary::Instance();
    EXPECT_EQ(library.BoundCount(), 13);
    EXPECT_FALSE(library.sf_wchar_open);
    EXPECT_THROW(library.sf_wchar_open(L"x.wav", 0x10, nullptr), std::bad_function_call);
    EXPECT_TRUE(library.sf_open && library.sf_close && library.sf_readf_float && library.sf_strerror);
}

TEST(SndFileLibrary, AMissingLibraryThrowsTheLoadErrorAndTheNextUseTriesAgain)
{
    try
    {
        SndFileLibrary missing("/nonexistent/libsndfile.so.1");
        FAIL() << "a missing library was loaded";
    }
    catch (const std::runtime_error& e)
    {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("ERROR : unable to load libsndfile at /nonexistent/libsndfile.so.1: ", 0), 0u) << text;
        EXPECT_GT(text.size(), std::string("ERROR : unable to load libsndfile at /nonexistent/libsndfile.so.1: ").size());
    }
    EXPECT_EQ(SndFileLibrary::LoadErrorText("libsndfile.so.1", "not found"),
              "ERROR : unable to load libsndfile at libsndfile.so.1: not found");

    // The test trees' switch: every use fails while it names a missing library, and works again after.
    ::setenv("VELQUIN_TEST_SNDFILE", "/nonexistent/libsndfile.so.1", 1);
    SampleFile file;
    EXPECT_THROW(file.Open("/tmp/any.wav"), std::runtime_error);
    EXPECT_THROW(SampleFile::LastErrorText(), std::runtime_error);
    ::unsetenv("VELQUIN_TEST_SNDFILE");
    EXPECT_FALSE(file.Open("/nonexistent/any.wav"));
    EXPECT_FALSE(SampleFile::LastErrorText().empty());
}

// A FLAC file of its stream information alone (42 bytes, mono, 16 bits, 44.1 kHz), promising `frames`.
std::string FlacHeaderOnly(std::int64_t frames)
{
    std::string bytes = "fLaC";
    bytes += std::string("\x80\x00\x00\x22", 4); // the last metadata block: stream information, 34 bytes
    bytes += std::string("\x10\x00\x10\x00", 4); // block sizes 4096..4096
    bytes += std::string(6, '\0');                  // frame sizes unknown
    const std::uint64_t packed = (std::uint64_t{44100} << 44) | (std::uint64_t{15} << 36) |
                                 (static_cast<std::uint64_t>(frames) & 0xFFFFFFFFFull);
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes += static_cast<char>((packed >> shift) & 0xFF);
    return bytes + std::string(16, '\0'); // no MD5
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class SampleFileTest : public ::testing::Test
{
protected:
    std::string Wav(const std::string& name, int channels, std::int64_t frames, int rate = 44100)
    {
        const std::string path = mEnv.Root() + "/" + name;
        EXPECT_TRUE(WriteWav(path, channels, rate, frames, [](std::int64_t i, int c) {
            return static_cast<float>(i) / 1024.0f * (c == 0 ? 1.0f : -1.0f) + static_cast<float>(c) * 0.25f;
        }));
        return path;
    }

    TestEnv mEnv;
};

TEST_F(SampleFileTest, OpensReadsAndCloses)
{
    SampleFile file;
    const std::string path = Wav("mono.wav", 1, 700, 48000);
    ASSERT_TRUE(file.Open(path));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.info.frames, 700);
    EXPECT_EQ(file.info.samplerate, 48000);
    EXPECT_EQ(file.info.channels, 1);

    // An empty path closes and keeps the information of the file opened last.
    EXPECT_TRUE(file.Open(""));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.info.frames, 700);

    EXPECT_FALSE(file.Open(mEnv.Root() + "/missing.wav"));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(SampleFile::LastErrorText().empty());
    float buffer[4] = {};
    EXPECT_EQ(file.ReadFloatFrames(buffer, 4), 0);
}

TEST_F(SampleFileTest, ReadsOneOrTwoChannelsAndRefusesOthers)
{
    struct Case
    {
        int channels;
        std::int64_t frames;
        bool sameList;
        bool read;
        float firstAt600;  // first list at frame 600
        float secondAt600; // second list
    };
    // Stereo files are read in blocks of 512 frames: 1300 frames end inside the third block.
    const Case cases[] = {
        {1, 1300, false, true, 600.0f / 1024.0f, 0.0f},
        {2, 1300, false, true, 600.0f / 1024.0f, 0.25f - 600.0f / 1024.0f},
        {2, 1300, true, true, 0.25f - 600.0f / 1024.0f, 0.25f - 600.0f / 1024.0f},
        {3, 1300, false, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, same list " << c.sameList);
        SampleFile file;
        ASSERT_TRUE(file.Open(Wav("c" + std::to_string(c.channels) + ".wav", c.channels, c.frames)));
        std::vector<float> first;
        std::vector<float> second;
        const bool read = file.ReadChannels(first, c.sameList ? first : second);
        EXPECT_EQ(read, c.read);
        if (!c.read)
        {
            EXPECT_TRUE(first.empty());
            continue;
        }
        ASSERT_EQ(first.size(), static_cast<std::size_t>(c.frames));
        EXPECT_FLOAT_EQ(first[600], c.firstAt600);
        if (c.channels == 2 && !c.sameList)
        {
            EXPECT_FLOAT_EQ(second[600], c.secondAt600);
        }
        EXPECT_FLOAT_EQ(first.back(), c.sameList ? 0.25f - 1299.0f / 1024.0f : 1299.0f / 1024.0f);
    }
}

TEST_F(SampleFileTest, AFrameCountPastTheLimitSizesNoList)
{
    struct Case
    {
        std::int64_t frames;
        bool fits;
    };
    const Case cases[] = {{-1, false}, {0, true}, {SampleFile::kMaxFrames, true}, {SampleFile::kMaxFrames + 1, false},
                          {std::numeric_limits<std::int64_t>::max(), false}};
    for (const Case& c : cases)
        EXPECT_EQ(SampleFile::FramesFit(c.frames), c.fits) << c.frames;

    // A 42-byte FLAC file whose header promises 2^28 frames: nothing is sized by that promise.
    const std::string flac = mEnv.Root() + "/promise.flac";
    WriteFileBytes(flac, FlacHeaderOnly(SampleFile::kMaxFrames));
    SampleFile promise;
    ASSERT_TRUE(promise.Open(flac));
    ASSERT_EQ(promise.info.frames, SampleFile::kMaxFrames);
    std::vector<float> promised;
    EXPECT_FALSE(promise.ReadChannels(promised, promised));
    EXPECT_LT(promised.capacity(), std::size_t{1} << 16);

    // A header claiming more frames than the limit: the lists are left as they were.
    SampleFile file;
    file.info.channels = 2;
    file.info.frames = SampleFile::kMaxFrames + 1;
    std::vector<float> first{1.0f};
    std::vector<float> second;
    EXPECT_FALSE(file.ReadChannels(first, second));
    EXPECT_EQ(first.size(), 1u);
    EXPECT_TRUE(second.empty());
}

} // namespace
} // namespace Velquin::Testing
