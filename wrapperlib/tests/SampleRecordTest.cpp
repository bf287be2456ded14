/*
 * Pins the binary archive of AudioSample byte for byte: known records must produce hand-built
 * golden strings, and such strings must read back into the same fields. The goldens share one
 * layout: a header, two zero bytes, a 256-byte name buffer, then name length, indexerId and
 * pathIndex as variable-width integers. Further tests alter single bytes or cut the string short,
 * then check which fields survive and what was logged.
 */
#include "ArchiveBytes.h"
#include "LogCapture.h"
#include "jucevelquinlib/src/Samples/FilePathIndexer.h"
#include "jucevelquinlib/src/Samples/ISamplesManager.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Velquin::WrapperLib;
using ArchiveBytes::Bytes;
using ArchiveBytes::Header;
using AudioSample = ISamplesManager::AudioSample;

TEST(SampleRecord, DefaultRecordArchiveIsTheGoldenBytes)
{
    const AudioSample sample;
    EXPECT_EQ(sample.nameLength, 0u);
    EXPECT_EQ(sample.indexerId, -1);
    EXPECT_EQ(sample.pathIndex, -1);

    // Each integer is a signed size byte followed by that many magnitude bytes, least significant
    // first. Zero is a lone 00, and -1 is FF 01: the size -1 marks a negative number with one byte
    // of magnitude.
    const std::string golden =
        Header() + Bytes({0x00, 0x00}) + std::string(256, '\0') + Bytes({0x00, 0xFF, 0x01, 0xFF, 0x01});
    // 27 header bytes, 2 zero bytes, 256 name bytes and 5 integer bytes make 290. The assert ends
    // the test on a badly built golden before the record is compared with it.
    ASSERT_EQ(golden.size(), 290u);
    EXPECT_EQ(sample.ToBinaryString(), golden);
}

TEST(SampleRecord, FilledRecordArchiveAndRoundTrip)
{
    AudioSample sample;
    sample.SetPath("Drums\\Kick.wav");
    sample.indexerId = 0;
    sample.pathIndex = 260;
    EXPECT_EQ(sample.GetName(), "Drums/Kick.wav");

    std::string name(256, '\0');
    std::memcpy(&name[0], "Drums/Kick.wav", 14);
    // length 14 -> 01 0E, id 0 -> 00, index 260 -> 02 04 01
    const std::string golden = Header() + Bytes({0x00, 0x00}) + name + Bytes({0x01, 0x0E, 0x00, 0x02, 0x04, 0x01});
    EXPECT_EQ(sample.ToBinaryString(), golden);

    const AudioSample back = AudioSample::FromBinaryString(golden);
    EXPECT_EQ(back.GetName(), "Drums/Kick.wav");
    EXPECT_EQ(back.nameLength, 14u);
    EXPECT_EQ(back.indexerId, 0);
    EXPECT_EQ(back.pathIndex, 260);
    // Compares the whole buffer and not just the text, so the bytes behind the 14 characters must
    // come back as zeros too.
    EXPECT_EQ(0, std::memcmp(back.name, sample.name, sizeof(sample.name)));
}

TEST(SampleRecord, NegativeAndWideIntegersUseTheirSizeByte)
{
    AudioSample sample;
    sample.indexerId = -300;          // FE 2C 01
    sample.pathIndex = 0x7FFFFFFF;    // 04 FF FF FF 7F
    const std::string bytes = sample.ToBinaryString();
    EXPECT_EQ(bytes.substr(bytes.size() - 8), Bytes({0xFE, 0x2C, 0x01, 0x04, 0xFF, 0xFF, 0xFF, 0x7F}));
    const AudioSample back = AudioSample::FromBinaryString(bytes);
    EXPECT_EQ(back.indexerId, -300);
    EXPECT_EQ(back.pathIndex, 0x7FFFFFFF);
}

TEST(SampleRecord, LongNamesAreCutAt255)
{
    AudioSample sample;
    sample.SetName(std::string(300, 'a'));
    EXPECT_EQ(sample.nameLength, 255u);
    EXPECT_EQ(sample.GetName(), std::string(255, 'a'));
    EXPECT_EQ(sample.name[255], '\0');

    sample.SetName(std::string("ab\0cd", 5)); // the text ends at its first zero byte
    EXPECT_EQ(sample.GetName(), "ab");
    EXPECT_EQ(sample.nameLength, 2u);
}

TEST(SampleRecord, ByteSwappedArchivesAreRead)
{
    // Flags byte 0x40: magnitudes most significant first.
    std::string bytes = Header();
    bytes.back() = 0x40;
    // Size 2, then 01 04 read as 0x0104 gives 260; without the flag the same value is stored as 04
    // 01.
    bytes += Bytes({0x00, 0x00}) + std::string(256, '\0') + Bytes({0x00, 0x00, 0x02, 0x01, 0x04});
    EXPECT_EQ(AudioSample::FromBinaryString(bytes).pathIndex, 260);
}

TEST(SampleRecord, RefusedArchivesAreLoggedAndKeepWhatWasRead)
{
    LogCapture log;
    const std::string valid = AudioSample().ToBinaryString();

    struct Case
    {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    std::string badSignature = valid;
    badSignature[3] = 'X';
    std::string newerLibrary = valid;
    newerLibrary[25] = 0x0B;
    // The 00 is the name length; the 05 then announces five bytes for indexerId, more than the
    // field can hold, so indexerId keeps its -1.
    std::string tooWide = Header() + Bytes({0x00, 0x00}) + std::string(256, '\0') + Bytes({0x00, 0x05, 1, 2, 3, 4, 5});
    const Case cases[] = {
        {"empty", std::string(), "input stream error"},
        {"signature", badSignature, "invalid signature"},
        {"library version", newerLibrary, "unsupported version"},
        {"truncated", valid.substr(0, 200), "input stream error"},
        {"integer wider than its field", tooWide, "integer cannot be represented"},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        const AudioSample sample = AudioSample::FromBinaryString(c.bytes);
        EXPECT_EQ(sample.GetName(), "") << c.what;
        EXPECT_EQ(sample.indexerId, -1) << c.what;
        EXPECT_TRUE(log.Contains(std::string("[AudioSample]: Unable to deserialize audio sample data, boost exception: ") +
                                 c.reason))
            << c.what << "\n" << log.All();
    }

    // A failure after the name keeps the name.
    AudioSample named;
    named.SetName("keep.wav");
    // Ends right after the name length (01 08), so reading fails at indexerId, when the name is
    // already in place.
    const std::string cut = named.ToBinaryString().substr(0, 27 + 2 + 256 + 2);
    EXPECT_EQ(AudioSample::FromBinaryString(cut).GetName(), "keep.wav");

    // An index archive is no sample archive: with a long first node name, the name length is read
    // from the node's letters.
    log.Clear();
    FilePathIndexer indexer(-1, 16);
    // 'a' is 0x61, so taken as a size byte it asks for 97 bytes, far more than an integer field
    // has.
    std::memset(indexer.nodes[0].name, 'a', 259);
    AudioSample::FromBinaryString(indexer.ToBinaryString());
    EXPECT_TRUE(log.Contains("[AudioSample]: Unable to deserialize audio sample data, boost exception: "
                             "integer cannot be represented"))
        << log.All();
}
