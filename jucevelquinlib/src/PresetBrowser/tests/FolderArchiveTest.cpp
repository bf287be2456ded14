// The checked unpacking every project and playlist archive goes through: zip64 end records that the file
// cannot hold are refused before the zip reader sizes anything by them.
#include "PresetBrowserTestSupport.h"
#include "RawZip.h"

#include "jucevelquinlib/src/PresetBrowser/FolderArchive.h"

#include <fstream>
#include <sstream>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

std::string ArchiveBytes(const RawZip& zip, const std::string& path)
{
    zip.Write(path);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string LittleEndian64(std::uint64_t value)
{
    std::string bytes;
    for (int i = 0; i < 8; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// The zip reader reads a size field that the file's end cuts off in part and makes room for what the
// rest of it happens to say (a 9-byte archive asked for about 115 TB); a complete one may claim more than
// follows it. Each archive is refused, nothing is unpacked, and an archive whose data merely holds the
// record's signature still unpacks whole.
TEST(FolderArchiveTest, AZip64EndRecordTheFileCannotHoldIsRefusedBeforeAnythingIsSizedByIt)
{
    TempRoot root;
    const std::string archive = root.Path() + "/in.zip";
    const std::string folder = root.Path() + "/out";
    const std::string signature("PK\x06\x06", 4);
    RawZip honestZip;
    honestZip.Add("Top/", "");
    honestZip.Add("Top/a", "data");
    const std::string honest = ArchiveBytes(honestZip, archive);
    // The record's fixed part and its locator, zeros: a size past them is past the file's end.
    const std::string rest(44 + 20, '\0');

    struct Case
    {
        std::string mWhat;
        std::string mBytes;
    };
    std::vector<Case> cases;
    // The longest cut first: it asks for the most.
    for (std::size_t kept = 8; kept-- > 0;)
        cases.push_back({"the size field cut after " + std::to_string(kept) + " bytes",
                         signature + std::string(kept, '\xff')});
    cases.push_back({"an honest archive, then a record cut in its size field",
                     honest + signature + std::string(5, '\xff')});
    cases.push_back({"a record one byte larger than what follows it",
                     signature + LittleEndian64(rest.size() + 1) + rest});
    cases.push_back({"a record of exabytes", signature + LittleEndian64(~std::uint64_t{0}) + rest});
    cases.push_back({"an honest archive behind a record of exabytes",
                     signature + LittleEndian64(std::uint64_t{1} << 62) + rest + honest});
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mWhat);
        std::ofstream(archive, std::ios::binary | std::ios::trunc) << test.mBytes;
        fs::remove_all(folder);
        EXPECT_THROW(UnpackCheckedArchive(archive, folder, {}), std::exception);
        EXPECT_FALSE(fs::exists(folder));
    }

    // The signature inside an entry's data is no record: the entry comes out as it went in.
    RawZip chance;
    const std::string data = "x" + signature + LittleEndian64(~std::uint64_t{0}) + "y";
    chance.Add("Top/", "");
    chance.Add("Top/a", data);
    chance.Add("Top/b", signature + "z");
    ArchiveBytes(chance, archive);
    EXPECT_EQ(UnpackCheckedArchive(archive, folder, {}), "Top");
    std::ifstream unpacked(folder + "/Top/a", std::ios::binary);
    std::ostringstream got;
    got << unpacked.rdbuf();
    EXPECT_EQ(got.str(), data);
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
