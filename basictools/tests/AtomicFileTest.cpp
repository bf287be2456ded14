// Saves through a temporary and a rename: what the name stands for stays what it is (a link stays a link,
// a FIFO stays a FIFO and gets the bytes), and nothing is left beside it.
#include "basictools/AtomicFile.h"
#include "FifoReader.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using Velquin::Testing::FifoReader;
using Velquin::Testing::TestEnv;

namespace {

// A file that cannot be opened reads as an empty string, so a missing file shows up as a mismatch
// in the comparison.
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts the folder's direct entries, links included and not followed, so a leftover temporary
// raises the number by one.
std::size_t CountEntries(const std::string& folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++count;
    return count;
}

// Each way to save: the whole helper, and a temporary made by its caller then put in place.
using Save = std::function<bool(const std::string& path, const std::string& bytes, std::string& error)>;

// The temporary is made beside the resolved target, but ReplaceWithTemporary gets the path as the
// caller gave it, which may still be a link or a FIFO.
bool SaveThroughTemporary(const std::string& path, const std::string& bytes, std::string& error)
{
    std::string target;
    bool inPlace = false;
    if (!Velquin::ResolveSaveTarget(path, target, inPlace, error))
        return false;
    const std::string temporary = Velquin::MakeTemporaryBeside(target, error);
    if (temporary.empty())
        return false;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is put in place.
    std::ofstream(temporary, std::ios::binary) << bytes;
    return Velquin::ReplaceWithTemporary(temporary, path, error);
}

class AtomicFileTest : public ::testing::TestWithParam<Save>
{
protected:
    // Runs the way of saving under test. The error is cleared first, so a message checked
    // afterwards belongs to this call.
    bool Write(const std::string& path, const std::string& bytes)
    {
        mError.clear();
        return GetParam()(path, bytes, mError);
    }
    // Has to stay ahead of mFolder, whose initialiser uses it.
    TestEnv mEnv;
    std::string mFolder = mEnv.MakeDir("out");
    std::string mError;
};

TEST_P(AtomicFileTest, NewAndReplacedFilesKeepTheirPermissions)
{
    const std::string path = mFolder + "/a.bin";
    // A fixed mask makes the expected mode predictable: 0666 without 022 is 0644, whatever mask
    // the test run inherited.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(Write(path, "first")) << mError;
    ::umask(mask);
    EXPECT_EQ(ReadWholeFile(path), "first");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0644));
    // Differs from the 0644 a new file gets here, so the second save passes only if it carries
    // over the mode of the file it replaces.
    fs::permissions(path, fs::perms(0640));
    ASSERT_TRUE(Write(path, "second")) << mError;
    EXPECT_EQ(ReadWholeFile(path), "second");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
    EXPECT_EQ(CountEntries(mFolder), 1u) << "nothing left beside it";
}

TEST_P(AtomicFileTest, ALinkStaysALinkAndItsTargetIsReplaced)
{
    const std::string real = mEnv.MakeDir("real") + "/state.bin";
    std::ofstream(real) << "old";
    // A relative link is resolved from the folder that holds it, so this one leads from out to
    // real/state.bin.
    fs::create_symlink("../real/state.bin", mFolder + "/link");
    fs::create_symlink("link", mFolder + "/link-to-link");
    ASSERT_TRUE(Write(mFolder + "/link-to-link", "new")) << mError;
    EXPECT_TRUE(fs::is_symlink(mFolder + "/link"));
    EXPECT_TRUE(fs::is_symlink(mFolder + "/link-to-link"));
    EXPECT_EQ(ReadWholeFile(real), "new");
    // The two links here and the one file in real: a temporary forgotten in either folder would be
    // noticed.
    EXPECT_EQ(CountEntries(mFolder), 2u);
    EXPECT_EQ(CountEntries(mEnv.Path("real")), 1u);

    // A dangling link: its destination is made.
    fs::create_symlink("made.bin", mFolder + "/dangling");
    ASSERT_TRUE(Write(mFolder + "/dangling", "made")) << mError;
    EXPECT_TRUE(fs::is_symlink(mFolder + "/dangling"));
    EXPECT_EQ(ReadWholeFile(mFolder + "/made.bin"), "made");
}

TEST_P(AtomicFileTest, AFifoIsWrittenInPlaceOrRefusedWithoutAReader)
{
    const std::string fifo = mFolder + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("pipe", mFolder + "/to-pipe");
    const std::string bytes(200000, 'x'); // more than a pipe holds: the writer waits for the reader
    for (const std::string& path : {fifo, mFolder + "/to-pipe"})
    {
        // A new reader for each round, because one ends when its writer closes. Its destructor
        // closes the descriptor, so after the loop the FIFO has no reader left, which the refusal
        // below depends on.
        FifoReader reader(fifo);
        ASSERT_TRUE(reader.Opened());
        ASSERT_TRUE(Write(path, bytes)) << mError;
        // Text waits until the reader has seen the end of the data, and can be called once for
        // each reader because it consumes the future.
        EXPECT_EQ(reader.Text(), bytes) << path;
        // symlink_status does not follow links, so this looks at the entry itself and would notice
        // a regular file renamed over the FIFO.
        EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo))) << path;
    }

    // Nothing reads it: refused at once, and still a FIFO.
    EXPECT_FALSE(Write(fifo, "lost"));
    EXPECT_NE(mError.find("nothing reads the FIFO"), std::string::npos) << mError;
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_EQ(CountEntries(mFolder), 2u);
}

TEST_P(AtomicFileTest, AFolderIsRefused)
{
    // Made inside mFolder, so the final count of 1 is this folder alone and shows that neither
    // refusal left a file.
    const std::string folder = mEnv.MakeDir("out/sub");
    EXPECT_FALSE(Write(folder, "x"));
    EXPECT_NE(mError.find("not a file"), std::string::npos) << mError;
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(Write("", "x"));
    EXPECT_EQ(CountEntries(mFolder), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ways, AtomicFileTest,
                         ::testing::Values(Save(&Velquin::WriteFileAtomically), Save(&SaveThroughTemporary)),
                         [](const ::testing::TestParamInfo<Save>& info) {
                             // The name depends on the position in Values above. A third way would
                             // need its own name here, since test names within a suite must be
                             // unique.
                             return info.index == 0 ? std::string("WholeSave") : std::string("CallersTemporary");
                         });

} // namespace
