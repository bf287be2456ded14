// The missing-sample list: rows from the managers' reports, the managers registered and forgotten, the
// chooser's request, and a located file made the new path, where it is or copied beside the old one
// (through a temporary, so that a failed copy keeps the file there). The chooser is a stand-in that
// keeps its answer for the test to give.
#include "FakeSamplesManager.h"

#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/dialogs/MissingSamples.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::MissingSamples;
using WrapperLib::SampleStatus;

// Records what the view would do.
class RecordingList : public MissingSamples
{
public:
    // Each entry is a word for the hook and, for row hooks, the index it was given, so one
    // comparison checks which hooks ran, for which row and in what order. Tests clear it before
    // the step they look at.
    std::vector<std::string> events;

protected:
    void RowAdded(std::size_t i) override { events.push_back("add " + std::to_string(i)); }
    void RowPathChanged(std::size_t i) override { events.push_back("path " + std::to_string(i)); }
    void RowRemoved(std::size_t i) override { events.push_back("remove " + std::to_string(i)); }
    void SampleReportedMissing() override { events.push_back("show"); }
    void NoSampleLeft() override { events.push_back("hide"); }
};

// The answer callback is kept with its request, so a test can call it late, more than once, or
// after the owner or the manager has gone.
struct ChooserCall
{
    std::string title;
    juce::File start;
    std::string patterns;
    JuceVelquinLib::DeclarativeUI::AsyncPopups::FileAnswer answer;
};

class MissingSamplesTest : public ::testing::Test
{
protected:
    // Each test starts with both managers registered and a chooser that records, so the tests
    // below only register again to check that very thing, or to bring a manager back.
    void SetUp() override
    {
        mList.RegisterSamplesManager(&mSlot0);
        mList.RegisterSamplesManager(&mSlot1);
        // Nothing is answered here: the callback is moved into mCalls, and the request stays open
        // until a test calls it.
        mList.SetFileChooser([this](juce::Component&, const std::string& title, const juce::File& start,
                                    const std::string& patterns,
                                    JuceVelquinLib::DeclarativeUI::AsyncPopups::FileAnswer answer) {
            mCalls.push_back({title, start, patterns, std::move(answer)});
        });
    }

    // Writes each row as "id=path" in list order, for example "11=/a/one.wav", so one vector
    // comparison checks ids, paths and order together.
    std::vector<std::string> Paths() const
    {
        std::vector<std::string> paths;
        for (const auto& row : mList.GetMissing())
            paths.push_back(std::to_string(row.id) + "=" + row.path);
        return paths;
    }

    std::string WriteFile(const std::string& relative, const std::string& content)
    {
        return mEnv.WriteFile(relative, content);
    }

    // A file that cannot be opened reads as an empty string, so a file that was not written fails
    // a comparison with "new" or "old" rather than stopping the test.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TestEnv mEnv;
    // The managers are declared before mList and so destroyed after it. The list holds pointers to
    // them and leaves their listeners when it goes, which needs them still alive.
    FakeSamplesManager mSlot0{{10, 11}, {".wav", ".aif"}};
    // No file types are given here; the chooser test expects "*.wav" for parameter 20 all the
    // same.
    FakeSamplesManager mSlot1{{20}};
    RecordingList mList;
    juce::Component mOwner;
    std::vector<ChooserCall> mCalls;
};

TEST_F(MissingSamplesTest, ReportsMakeOneRowPerParameterInTheOrderReported)
{
    // The cases run in turn on one list, so each starts from the rows the one before left.
    // Removing 11 from index 0 moves 20 from index 1 to 0, which is why the next removal is
    // "remove 0" and not "remove 1". The last case shows that "hide" is sent even when the list
    // was empty already.
    const struct
    {
        std::uint32_t id;
        SampleStatus status;
        std::string path;
        std::vector<std::string> rows;
        std::vector<std::string> events;
    } cases[] = {
        {11, WrapperLib::kSampleFileMissing, "/a/one.wav", {"11=/a/one.wav"}, {"add 0", "show"}},
        {20, WrapperLib::kSampleFolderMissing, "/b/two.wav", {"11=/a/one.wav", "20=/b/two.wav"}, {"add 1", "show"}},
        {11, WrapperLib::kSampleFileRejected, "/a/new.txt", {"11=/a/new.txt", "20=/b/two.wav"}, {"path 0", "show"}},
        // Not listed: nothing changes, and the popup stays open while rows remain.
        {10, WrapperLib::kSampleEmpty, "", {"11=/a/new.txt", "20=/b/two.wav"}, {}},
        {11, WrapperLib::kSampleOk, "/a/new.wav", {"20=/b/two.wav"}, {"remove 0"}},
        {20, WrapperLib::kSampleEmpty, "", {}, {"remove 0", "hide"}},
        {20, WrapperLib::kSampleOk, "", {}, {"hide"}},
    };
    for (const auto& c : cases)
    {
        // Cleared for each case, so the expected events are those of a single report. Parameter 20
        // belongs to mSlot1, and the other ids in the table to mSlot0.
        mList.events.clear();
        (c.id == 20 ? mSlot1 : mSlot0).Tell(c.id, c.status, c.path);
        EXPECT_EQ(Paths(), c.rows) << c.id << " " << c.status;
        EXPECT_EQ(mList.events, c.events) << c.id << " " << c.status;
    }
}

TEST_F(MissingSamplesTest, ManagersAreRegisteredOnceAndForgottenWithTheirRows)
{
    // SetUp has registered mSlot0 already. A second listener entry would deliver each of its
    // reports twice, so both counts must stay as they were.
    mList.RegisterSamplesManager(&mSlot0);
    EXPECT_EQ(mList.GetManagers().size(), 2u);
    EXPECT_EQ(mSlot0.ListenerCount(), 1u);
    mSlot0.Tell(10, WrapperLib::kSampleFileMissing, "/a/x.wav");
    mSlot1.Tell(20, WrapperLib::kSampleFileMissing, "/b/y.wav");

    mList.events.clear();
    // Row 1 belongs to mSlot1 and goes with it. There is no "hide", since the row for parameter 10
    // is still listed.
    mList.UnregisterSamplesManager(&mSlot1);
    EXPECT_EQ(Paths(), std::vector<std::string>{"10=/a/x.wav"});
    EXPECT_EQ(mList.events, std::vector<std::string>{"remove 1"});
    EXPECT_EQ(mSlot1.ListenerCount(), 0u);
    EXPECT_EQ(mList.FindManager(20), nullptr);

    mList.events.clear();
    // This takes the last row away, so "hide" follows the removal, as it does when a report
    // empties the list.
    mList.UnregisterSamplesManager(&mSlot0);
    EXPECT_EQ(mList.events, (std::vector<std::string>{"remove 0", "hide"}));

    // A list that goes leaves its managers' listeners.
    {
        // The inner scope destroys this list while mSlot1 lives on. A listener left behind would
        // be a dangling pointer at the manager's next report.
        MissingSamples other;
        other.RegisterSamplesManager(&mSlot1);
        EXPECT_EQ(mSlot1.ListenerCount(), 1u);
    }
    EXPECT_EQ(mSlot1.ListenerCount(), 0u);
}

TEST_F(MissingSamplesTest, TheChooserAsksForTheRowsFileWithItsManagersPatterns)
{
    // The title takes what follows the last '/' of the path, or the whole path when it has none,
    // as with "kick.wav". The patterns come from the manager that owns the id: ".wav" and ".aif"
    // become "*.wav;*.aif".
    const struct
    {
        std::int32_t id;
        std::string path;
        std::string title;
        std::string patterns;
    } cases[] = {
        {10, "/samples/kit/kick.wav", "Locate Sample kick.wav", "*.wav;*.aif"},
        // Only '/' separates folders here.
        {20, "/samples/odd\\name.wav", "Locate Sample odd\\name.wav", "*.wav"},
        {11, "kick.wav", "Locate Sample kick.wav", "*.wav;*.aif"},
    };
    for (const auto& c : cases)
    {
        const auto request = mList.MakeChooserRequest(c.id, c.path);
        ASSERT_TRUE(request.has_value()) << c.path;
        EXPECT_EQ(request->title, c.title);
        EXPECT_EQ(request->patterns, c.patterns);
    }
    // No registered manager has parameter 99, so there is no request at all, rather than one with
    // a default pattern.
    EXPECT_FALSE(mList.MakeChooserRequest(99, "/x.wav").has_value());
    // A manager without file types must still let the user choose, so the pattern becomes "*". It
    // is unregistered before it goes out of scope, because the list outlives it and holds its
    // address.
    FakeSamplesManager any{{30}, {}};
    mList.RegisterSamplesManager(&any);
    EXPECT_EQ(mList.MakeChooserRequest(30, "/x.wav")->patterns, "*");
    mList.UnregisterSamplesManager(&any);

    // No report was made for this path: Locate works from the id and path it is given and does not
    // need a row. The chooser starts at the old file itself, not just at its folder.
    mList.Locate(mOwner, 10, "/samples/kit/kick.wav");
    ASSERT_EQ(mCalls.size(), 1u);
    EXPECT_EQ(mCalls[0].start.getFullPathName(), "/samples/kit/kick.wav");
    mList.Locate(mOwner, 99, "/x.wav");
    EXPECT_EQ(mCalls.size(), 1u) << "no manager, no chooser";
}

TEST_F(MissingSamplesTest, ALocatedFileBecomesTheNewPathAndItsRowGoes)
{
    const std::string chosen = WriteFile("elsewhere/kick.wav", "new");
    mSlot0.Tell(10, WrapperLib::kSampleFileMissing, "/gone/kick.wav");
    mSlot0.Tell(11, WrapperLib::kSampleFileMissing, "/gone/snare.wav");

    mList.Locate(mOwner, 10, "/gone/kick.wav");
    ASSERT_EQ(mCalls.size(), 1u);
    // An empty file stands for a cancelled chooser: nothing is stored and the row stays. The same
    // callback is then called again with a real file.
    mCalls[0].answer(juce::File());
    EXPECT_TRUE(mSlot0.stored.empty()) << "cancelled";
    mCalls[0].answer(juce::File(chosen));
    // The manager gets the chosen path as it is, since copying is off. The row for 10 goes, and 11
    // stays although its old file was in the same folder.
    EXPECT_EQ(mSlot0.stored, std::vector<std::string>{chosen});
    EXPECT_EQ(Paths(), std::vector<std::string>{"11=/gone/snare.wav"});

    // A manager that reports the change itself is not reported twice; a status it refuses keeps the row.
    mSlot0.reports = true;
    mList.events.clear();
    // The path has 305 characters: one for the slash, 300 for the name and four for the extension.
    // The row takes it as its new path and stays, where the accepted file above made its row go.
    const std::string longPath = "/" + std::string(300, 'x') + ".wav";
    mList.ApplyChosenFile(11, "/gone/snare.wav", longPath);
    // One "path 0" and one "show" are expected. If the list added a report of its own to the
    // manager's, the pair would appear twice.
    EXPECT_EQ(mList.events, (std::vector<std::string>{"path 0", "show"}));
    EXPECT_EQ(Paths(), std::vector<std::string>{"11=" + longPath});
}

TEST_F(MissingSamplesTest, AnAnswerAfterTheOwnerOrTheManagerWentDoesNothing)
{
    // The chosen file exists in both halves, so an empty store cannot be put down to a file that
    // was not found.
    const std::string chosen = WriteFile("kick.wav", "new");
    mSlot1.Tell(20, WrapperLib::kSampleFileMissing, "/gone/kick.wav");
    mList.Locate(mOwner, 20, "/gone/kick.wav");
    // The manager goes while the chooser is open, so the answer must cope with an id that no
    // longer has a manager.
    mList.UnregisterSamplesManager(&mSlot1);
    mCalls.back().answer(juce::File(chosen));
    EXPECT_TRUE(mSlot1.stored.empty());

    // With the manager back, the owner is the one thing gone in the second half. The inner scope
    // destroys it before the answer comes.
    mList.RegisterSamplesManager(&mSlot1);
    {
        auto owner = std::make_unique<juce::Component>();
        mList.Locate(*owner, 20, "/gone/kick.wav");
    }
    mCalls.back().answer(juce::File(chosen));
    EXPECT_TRUE(mSlot1.stored.empty());
}

TEST_F(MissingSamplesTest, ReimportCopiesBesideTheOldPathAndKeepsTheFileThereWhenTheCopyFails)
{
    // With this set, ApplyChosenFile tries to copy the chosen file to the row's old path and
    // stores that path, instead of pointing the parameter at the chosen file.
    mList.SetCopyNoRelocate(true);
    const std::string chosen = WriteFile("download/kick.wav", "new");
    const std::string target = WriteFile("library/kick.wav", "old");

    // A copy that cannot be written (read-only folder; for root, a directory where the copy goes).
    std::filesystem::create_directory(JuceVelquinLib::ReimportTemporaryPath(target));
    // This comes after the directory is made, since a folder without write permission would refuse
    // a new entry. Root is not held back by the permission, hence the two obstacles.
    std::filesystem::permissions(mEnv.Path("library"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    mSlot0.Tell(10, WrapperLib::kSampleFileMissing, target);
    mList.ApplyChosenFile(10, target, chosen);
    // When the copy fails, the parameter falls back to the chosen file where it is, so the sample
    // is still found and the row goes. The file at the old path keeps its content.
    EXPECT_EQ(mSlot0.stored, std::vector<std::string>{chosen});
    EXPECT_EQ(Read(target), "old");
    EXPECT_TRUE(mList.GetMissing().empty());
    // Write permission returns first, because removing an entry needs it on the folder. Both
    // obstacles must be gone before the cases below, which expect copies into this folder to work.
    std::filesystem::permissions(mEnv.Path("library"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    std::filesystem::remove(JuceVelquinLib::ReimportTemporaryPath(target));

    // The expected value is the path to use afterwards: the old path if the file is there now, the
    // chosen one if nothing could be copied. The first case replaces the "old" content of target,
    // and the later ones run on that result.
    const struct
    {
        std::string chosen;
        std::string oldPath;
        std::string expected;
    } cases[] = {
        {chosen, target, target},                                   // replaced once the copy is whole
        {chosen, mEnv.Path("new/folder") + "/kick.wav", mEnv.Path("new/folder") + "/kick.wav"}, // folder made
        {target, target, target},                                   // already there: nothing copied
        {mEnv.Path("download/none.wav"), target, mEnv.Path("download/none.wav")}, // nothing to copy
        {chosen, "kick.wav", chosen},                               // no folder to copy into
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(JuceVelquinLib::ReimportSampleFile(c.chosen, c.oldPath), c.expected) << c.oldPath;
        // The content is checked where the result differs from the chosen path, that is, where a
        // copy was made: the first two cases.
        if (c.expected != c.chosen)
            EXPECT_EQ(Read(c.expected), "new") << c.oldPath;
    }
    // After the copies and the refusals above, no temporary may remain beside the sample.
    EXPECT_FALSE(std::filesystem::exists(JuceVelquinLib::ReimportTemporaryPath(target)));
}

} // namespace
} // namespace Velquin::Testing
