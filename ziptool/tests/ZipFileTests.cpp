/*
 * Exercises the container through its public calls, mostly by building an archive in memory,
 * changing single bytes and reading it back. Archive and ReadArchive are the two halves of a round
 * trip, and ThrownText turns a refusal into text to search. Byte layouts are also assembled by
 * hand from U16 and U32, so expected bytes do not come from the writer under test. Three tests run
 * command-line tools on real files, and two of them are skipped when their tools are missing.
 */
#include "ziptool/src/ZipFile.h"

#include "basictools/CException.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

using Velquin::CException;
using Velquin::zip::ZipDirectoryEntry;
using Velquin::zip::ZipFile;
using namespace VelquinTest;

namespace {

std::string U16(std::uint16_t v)
{
    // The braced list makes a string of exactly two characters, zero bytes included; a C string
    // would stop at the first zero.
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
std::string U32(std::uint32_t v)
{
    return U16(static_cast<std::uint16_t>(v & 0xFFFF)) + U16(static_cast<std::uint16_t>(v >> 16));
}

std::string Archive(const std::vector<std::pair<std::string, std::string>>& entries)
{
    ZipFile zip;
    for (const auto& [name, data] : entries)
    {
        std::istringstream in(data);
        EXPECT_TRUE(zip.AddFile(name, in));
    }
    std::ostringstream out;
    zip.Write(out);
    return out.str();
}

// Lets a CException from Read pass to the caller, which ThrownText and the EXPECT_THROW checks
// depend on.
ZipFile ReadArchive(const std::string& bytes)
{
    ZipFile zip;
    std::istringstream in(bytes);
    zip.Read(in);
    return zip;
}

std::string ThrownText(const std::string& bytes)
{
    try
    {
        ReadArchive(bytes);
    }
    catch (const CException& e)
    {
        return e.what();
    }
    // Contains none of the expected messages, so a test that searches for one fails if the archive
    // was accepted.
    return "(nothing thrown)";
}

// Hand-made pieces of an archive, for layouts our writer never produces.
std::string LocalHeader(const std::string& name, const std::string& data, std::uint16_t method = 0,
                        std::uint32_t crc = 0xFFFFFFFF, const std::string& extra = "")
{
    // 0xFFFFFFFF stands for "not given" and is replaced by the data's real CRC. The result is the
    // header alone: callers append the data themselves.
    if (crc == 0xFFFFFFFF)
        crc = Velquin::zip::Crc32(data.data(), data.size());
    return U32(0x04034b50) + U16(0) + U16(0) + U16(method) + U16(0) + U16(0) + U32(crc) +
           U32(static_cast<std::uint32_t>(data.size())) + U32(static_cast<std::uint32_t>(data.size())) +
           U16(static_cast<std::uint16_t>(name.size())) + U16(static_cast<std::uint16_t>(extra.size())) + name + extra;
}
// The one size fills both size fields, as stored entries need; extra field and comment are empty,
// so a record is 46 bytes plus its name.
std::string CentralRecord(const std::string& name, std::uint32_t size, std::uint32_t crc, std::uint32_t offset,
                          std::uint16_t method = 0)
{
    return U32(0x02014b50) + U16(0) + U16(0) + U16(0) + U16(method) + U16(0) + U16(0) + U32(crc) + U32(size) +
           U32(size) + U16(static_cast<std::uint16_t>(name.size())) + U16(0) + U16(0) + U16(0) + U16(0) + U32(0) +
           U32(offset) + name;
}
std::string EndRecord(std::uint16_t count, std::uint32_t size, std::uint32_t offset, std::uint16_t disk = 0,
                      std::uint16_t directoryDisk = 0)
{
    // The count is written twice, for this disk and in total. A test that needs them to differ has
    // to change the bytes afterwards.
    return U32(0x06054b50) + U16(disk) + U16(directoryDisk) + U16(count) + U16(count) + U32(size) + U32(offset) + U16(0);
}

// A stream that claims a size without holding the bytes.
class HugeStreamBuf : public std::streambuf
{
public:
    explicit HugeStreamBuf(std::uint64_t size)
        : mSize(size)
    {
    }

protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override
    {
        // Moves relative to the end, the start or the current position without looking at any
        // data. Seeking to the end and asking for the position therefore yields the claimed size.
        mPos = dir == std::ios_base::end ? static_cast<off_type>(mSize) + off : dir == std::ios_base::beg ? off : mPos + off;
        return mPos;
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode) override { return mPos = pos; }

private:
    std::uint64_t mSize;
    off_type mPos = 0;
};

} // namespace

TEST(ZipFile, RoundTripKeepsNamesBytesAndOrders)
{
    std::string binary;
    // Multiples of 7 reach all 256 byte values within the first 256 steps, because 7 and 256 share
    // no factor; zero bytes and line ends are thus covered.
    for (int i = 0; i < 300; ++i)
        binary += static_cast<char>(i * 7);
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"Redero TESSARIN-Q\\User\\Pack\\B", "second"}, {"a.txt", binary}, {"empty", ""}};
    const ZipFile zip = ReadArchive(Archive(entries));

    ASSERT_EQ(zip.GetDirectoryEntries().size(), 3u);
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ(zip.GetDirectoryEntries()[i].mFileName, entries[i].first); // order of addition
        EXPECT_EQ(zip.GetDatas().at(entries[i].first), entries[i].second);
    }
    std::vector<std::string> names;
    for (const auto& [name, data] : zip.GetDatas())
        names.push_back(name);
    // A capital R (0x52) sorts before the lower-case letters in the map's comparison. The
    // backslashes come back unchanged, as names are not interpreted.
    EXPECT_EQ(names, (std::vector<std::string>{"Redero TESSARIN-Q\\User\\Pack\\B", "a.txt", "empty"})); // byte order
}

TEST(ZipFile, WrittenHeadersFollowTheLayout)
{
    const std::string bytes = Archive({{"n", "xyz"}});
    // Local header, name, data, central record, name, end record: 103 bytes. The directory thus
    // starts at 34 and the end record at 81, the positions used below.
    ASSERT_EQ(bytes.size(), 30u + 1 + 3 + 46 + 1 + 22);
    EXPECT_EQ(bytes.substr(0, 4), U32(0x04034b50));
    EXPECT_EQ(bytes.substr(4, 2), U16(0)); // version needed 0
    EXPECT_EQ(bytes.substr(8, 2), U16(0)); // stored
    EXPECT_EQ(bytes.substr(14, 4), U32(Velquin::zip::Crc32("xyz", 3)));
    EXPECT_EQ(bytes.substr(34, 4), U32(0x02014b50));
    EXPECT_EQ(bytes.substr(38, 4), U32(0)); // version made by, version needed
    // One record, a directory of 46 + 1 = 47 bytes, starting at offset 34.
    EXPECT_EQ(bytes.substr(81, 22), EndRecord(1, 47, 34));

    EXPECT_EQ(Velquin::zip::Crc32("123456789", 9), 0xCBF43926u); // the format's check value
}

TEST(ZipFile, EmptyContainerIsOnlyTheEndRecordAndReadsAsNoData)
{
    LogCapture log("common debug\n");
    const std::string bytes = Archive({});
    // These 22 bytes begin with the end record's signature and not a local header's, so Read takes
    // its "no data" path: a warning and no exception.
    EXPECT_EQ(bytes, EndRecord(0, 0, 0));
    EXPECT_TRUE(ReadArchive(bytes).GetDatas().empty());
    EXPECT_TRUE(log.Contains("there is no data in this zip, or it is corrupted"));
}

TEST(ZipFile, AddingANameTwiceKeepsTheFirstData)
{
    LogCapture log("common debug\n");
    ZipFile zip;
    std::istringstream first("one"), second("two");
    EXPECT_TRUE(zip.AddFile("x", first));
    EXPECT_FALSE(zip.AddFile("x", second));
    EXPECT_EQ(zip.GetDatas().at("x"), "one");
    EXPECT_EQ(zip.GetDirectoryEntries().size(), 1u);
    EXPECT_TRUE(log.Contains("This file x is already in the ZipFile"));
}

TEST(ZipFile, WriterRefusesMoreEntriesThanTheFormatCounts)
{
    ZipFile zip;
    char name[16];
    for (std::size_t i = 0; i < Velquin::zip::kMaxZipEntries; ++i)
    {
        // Distinct names of equal length, since a repeated one would be refused as a duplicate
        // before the count is tested.
        std::snprintf(name, sizeof name, "e%05zu", i);
        std::istringstream in("");
        // ASSERT stops at the first failure, where EXPECT could repeat the message for thousands
        // of entries. The loop stays quick because AddFile sums just the newest record on each
        // call.
        ASSERT_TRUE(zip.AddFile(name, in)) << i;
    }
    std::istringstream in("one too many");
    EXPECT_FALSE(zip.AddFile("last", in));
    // The count is tested before the data is stored, so the refused entry leaves nothing behind.
    EXPECT_EQ(zip.GetDatas().count("last"), 0u);

    std::ostringstream out;
    zip.Write(out);
    // Reading back shows that 65535 survives the 16-bit count field, with all names still
    // distinct.
    const ZipFile back = ReadArchive(out.str());
    EXPECT_EQ(back.GetDatas().size(), Velquin::zip::kMaxZipEntries);
}

TEST(ZipFile, WriterRefusesEntriesOf4GiB)
{
    ZipFile zip;
    // The refusal has to come from the reported length; going further would allocate more than 4
    // GiB and then find no bytes to read.
    HugeStreamBuf huge(Velquin::zip::kMaxZipSize + 1);
    std::istream in(&huge);
    EXPECT_FALSE(zip.AddFile("huge", in));
    EXPECT_TRUE(zip.GetDatas().empty());
    EXPECT_TRUE(zip.GetDirectoryEntries().empty());
}

TEST(ZipFile, OtherToolsAcceptWhatWeWrite)
{
    if (!HaveTool("unzip") || !HaveTool("zipinfo"))
        GTEST_SKIP() << "unzip/zipinfo not installed";
    TestEnv dir;
    WriteFileBytes(dir.Path("out.zip"), Archive({{"Pack/first.txt", "hello"}, {"second.bin", std::string(1000, '\x01')}}));

    const CommandResult list = RunCommand("unzip -l " + Quote(dir.Path("out.zip")));
    EXPECT_EQ(list.status, 0) << list.output;
    EXPECT_NE(list.output.find("Pack/first.txt"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("2 files"), std::string::npos) << list.output;

    const CommandResult info = RunCommand("zipinfo " + Quote(dir.Path("out.zip")));
    EXPECT_EQ(info.status, 0) << info.output;
    // zipinfo shows the method in short form: "stor" for stored, "defN" for normal deflate.
    EXPECT_NE(info.output.find("stor"), std::string::npos) << info.output;
    EXPECT_EQ(info.output.find("defN"), std::string::npos) << info.output;

    const CommandResult test = RunCommand("unzip -tq " + Quote(dir.Path("out.zip"))); // checks every CRC
    EXPECT_EQ(test.status, 0) << test.output;

    const CommandResult extract = RunCommand("unzip -p " + Quote(dir.Path("out.zip")) + " Pack/first.txt");
    // RunCommand merges standard error into the output, so a warning from unzip would break this
    // equality as well.
    EXPECT_EQ(extract.output, "hello");
}

TEST(ZipFile, ReadsStoredArchivesOfAnotherTool)
{
    TestEnv dir;
    WriteFileBytes(dir.Path("src/a.txt"), "alpha");
    WriteFileBytes(dir.Path("src/sub/b.bin"), std::string(5000, 'b'));
    // Extra fields (time stamps, owner ids) in the local headers are part of what must be read.
    CommandResult made;
    // Level 0 asks zip for stored entries. Its recursive run also adds an entry for the folder
    // sub/, while the Python fallback writes just the two files, so the checks look entries up by
    // name and do not count them.
    if (HaveTool("zip"))
        made = RunCommand("cd " + Quote(dir.Path("src")) + " && zip -q -0 -r ../other.zip a.txt sub");
    else
        made = RunCommand("cd " + Quote(dir.Path("src")) +
                          " && python3 -c \"import zipfile; z=zipfile.ZipFile('../other.zip','w',zipfile.ZIP_STORED);"
                          " z.write('a.txt'); z.write('sub/b.bin'); z.close()\"");
    ASSERT_EQ(made.status, 0) << made.output;

    std::ifstream in(dir.Path("other.zip"), std::ios::binary);
    ZipFile zip;
    zip.Read(in);
    EXPECT_EQ(zip.GetDatas().at("a.txt"), "alpha");
    EXPECT_EQ(zip.GetDatas().at("sub/b.bin"), std::string(5000, 'b'));
}

TEST(ZipFile, RefusesCompressedAndEncryptedEntries)
{
    LogCapture log("common debug\n");
    const std::string data = "compressed bytes";
    const std::uint32_t crc = Velquin::zip::Crc32(data.data(), data.size());
    // Method 8 has to be in both records; in one alone it would fail the comparison of the two and
    // give a different message. The bytes are plain text, since nothing gets as far as unpacking
    // them.
    const std::string local = LocalHeader("c", data, 8);
    const std::string central = CentralRecord("c", static_cast<std::uint32_t>(data.size()), crc, 0, 8);
    const std::string deflated = local + data + central +
                                 EndRecord(1, static_cast<std::uint32_t>(central.size()),
                                           static_cast<std::uint32_t>(local.size() + data.size()));
    EXPECT_NE(ThrownText(deflated).find("compressed entries are not supported: c"), std::string::npos);
    EXPECT_TRUE(log.Contains("compressed entries are not supported"));

    const std::string plain = Archive({{"e", data}});
    // Where the central record starts: 30 + 1 + 16 = 47. Flags lie 6 bytes into a local header and
    // 8 into a central record, which has one more version field before them.
    const std::size_t record = 30 + 1 + data.size();
    for (const std::size_t flagOffset : {std::size_t{6}, record + 8}) // local header, central record
    {
        std::string encrypted = plain;
        encrypted[flagOffset] = 1;
        // The first round marks both records, the second the central one alone, so the bit must be
        // honoured even when the local header does not carry it.
        if (flagOffset == 6)
            encrypted[record + 8] = 1;
        EXPECT_NE(ThrownText(encrypted).find("encrypted entries are not supported"), std::string::npos);
    }
}

TEST(ZipFile, CompressedArchiveOfAnotherToolIsRefused)
{
    if (!HaveTool("zip"))
        GTEST_SKIP() << "zip not installed";
    TestEnv dir;
    // 4000 equal bytes shrink well, so zip really compresses the entry instead of falling back to
    // storing it.
    WriteFileBytes(dir.Path("src/a.txt"), std::string(4000, 'a'));
    ASSERT_EQ(RunCommand("cd " + Quote(dir.Path("src")) + " && zip -q -9 ../deflated.zip a.txt").status, 0);
    std::ifstream in(dir.Path("deflated.zip"), std::ios::binary);
    ZipFile zip;
    EXPECT_THROW(zip.Read(in), CException);
    // The method is checked before data is stored, so the map stays empty.
    EXPECT_TRUE(zip.GetDatas().empty());
}

TEST(ZipFile, FormatErrorsThrowWithTheirMessages)
{
    LogCapture log("common debug\n");
    const std::string good = Archive({{"n", "xyz"}});
    // Byte 81 of 103. From there the disk number is at +4, the directory's disk at +6, and the
    // entry counts at +8 and +10.
    const std::size_t end = good.size() - 22;

    std::string disk = good;
    disk[end + 4] = 1;
    EXPECT_NE(ThrownText(disk).find("We dont support more than one disk, this disk id is 1the central dir records "
                                    "start on disk 0"),
              std::string::npos);
    disk = good;
    disk[end + 6] = 1;
    EXPECT_NE(ThrownText(disk).find("this disk id is 0the central dir records start on disk 1"), std::string::npos);

    std::string counts = good;
    // Two entries on this disk against one in total.
    counts[end + 8] = 2;
    EXPECT_NE(ThrownText(counts).find("We dont support more than one disk, this disk id is "), std::string::npos);

    std::string signature = good;
    // The scan leaves its loops at the first signature it does not know, so the damage is reported
    // as a bad end record.
    signature[end] = 'X';
    EXPECT_NE(ThrownText(signature).find("incorrect file format, signature of end dir central in zip file is "),
              std::string::npos);

    std::string crc = good;
    // The low byte of the local CRC. The scan skips this field, so the difference shows when
    // ReadLocalHeader compares the two records.
    crc[14] ^= 1; // local CRC differs from its central record
    const std::string text = ThrownText(crc);
    EXPECT_NE(text.find("incorrect local header always <local value>[<directory value>]\n" + std::string(284, ' ') +
                        "crc32, compressedsize, uncompressed, compressmethod, filename \n"),
              std::string::npos)
        << text;
    // Sizes, method and name agree on both sides, which shows that the CRC alone caused the
    // refusal.
    EXPECT_NE(text.find("3[3]\n3[3]\n0[0]\nn[n]\n"), std::string::npos) << text;
    EXPECT_TRUE(log.Contains("incorrect local header always"));

    std::string damagedData = good;
    // Data starts at byte 31, after the 30-byte header and the one-letter name, so this changes
    // the middle of "xyz".
    damagedData[32] = 'Q'; // headers agree; the data is not checked against its CRC
    EXPECT_EQ(ReadArchive(damagedData).GetDatas().at("n"), "xQz");
}

TEST(ZipFile, OffsetDisagreementIsLoggedAndReadingGoesOn)
{
    LogCapture log("common debug\n");
    std::string bytes = Archive({{"n", "xyz"}});
    // The last 6 bytes are the 4-byte directory offset and the 2-byte comment length. This turns
    // 34 into 99, while the scan still finds the directory at 34.
    bytes[bytes.size() - 6] = 99; // recorded directory offset
    EXPECT_EQ(ReadArchive(bytes).GetDatas().at("n"), "xyz");
    EXPECT_TRUE(log.Contains("the position of the central directory computed by parsing the file and the one using "
                             "the end central dir are different"));
}

TEST(ZipFile, EveryTruncationFailsCleanly)
{
    LogCapture log("common debug\n");
    const std::string good = Archive({{"first", "0123456789"}, {"second", "abc"}});
    for (std::size_t length = 0; length < good.size(); ++length)
    {
        ZipFile zip;
        std::istringstream in(good.substr(0, length));
        // Fewer than 4 bytes cannot hold a signature, so TryU32 declines and Read reports no data.
        // From 4 on, a local header has been recognised and whatever is missing counts as damage.
        if (length < 4)
        {
            EXPECT_NO_THROW(zip.Read(in)) << length;
            EXPECT_TRUE(zip.GetDatas().empty());
        }
        else
        {
            // Holds up to the last byte, because Read also takes the 2-byte comment length at the
            // very end.
            EXPECT_THROW(zip.Read(in), CException) << length;
        }
    }
    EXPECT_TRUE(log.Contains("the zip archive is truncated or damaged at position"));
}

TEST(ZipFile, SizesBeyondTheStreamAreRefused)
{
    // A local header that claims more data than follows.
    std::string lying = Archive({{"n", "xyz"}});
    // The low bytes of the local compressed size, at 18 and 19, turn 3 into 65535. Skipping that
    // much from a 103-byte archive fails during the scan.
    lying[18] = '\xff';
    lying[19] = '\xff';
    EXPECT_THROW(ReadArchive(lying), CException);

    // Two directory records whose data overlap: together they claim more bytes than the archive holds.
    const std::string blob(1000, 'z');
    const std::string inner = LocalHeader("b", blob);
    // Entry "a" contains the whole of entry "b", header included. The scan hops over it as 1031
    // bytes of plain data, and "b" is reached only through its directory offset of 31.
    const std::string outerData = inner + blob;
    const std::string outer = LocalHeader("a", outerData);
    const std::uint32_t directoryStart = static_cast<std::uint32_t>(outer.size() + outerData.size());
    const std::string directory =
        CentralRecord("a", static_cast<std::uint32_t>(outerData.size()), Velquin::zip::Crc32(outerData.data(), outerData.size()), 0) +
        CentralRecord("b", static_cast<std::uint32_t>(blob.size()), Velquin::zip::Crc32(blob.data(), blob.size()),
                      static_cast<std::uint32_t>(outer.size()));
    const std::string overlapping =
        outer + outerData + directory + EndRecord(2, static_cast<std::uint32_t>(directory.size()), directoryStart);
    // The archive has 1178 bytes. "a" takes 1031 and leaves a budget of 147, too little for the
    // 1000 of "b", although 1116 bytes still follow its header. The budget is thus what refuses
    // it, not the end of the stream.
    EXPECT_NE(ThrownText(overlapping).find("has more data than the archive holds"), std::string::npos);
}

// Both archives have their local header at offset 0. If the second Read went over the old record
// too, it would compare "one" with the header of "two" and throw.
TEST(ZipFile, ReadAddsToWhatTheContainerHolds)
{
    ZipFile zip = ReadArchive(Archive({{"one", "1"}}));
    std::istringstream in(Archive({{"two", "2"}}));
    zip.Read(in);
    EXPECT_EQ(zip.GetDatas().size(), 2u);
    EXPECT_EQ(zip.GetDirectoryEntries().size(), 2u);
}
