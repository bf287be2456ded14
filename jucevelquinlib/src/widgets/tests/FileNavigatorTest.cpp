// The file navigator: its attributes and the program-data alias, the chooser's start folder and answer,
// the folder stored in the data parameter inside one gesture (never without "param", never cut), the
// signals, and stepping through files and folders with its wrap-around.
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/FileNavigator.h"

#include <boost/any.hpp>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::FileNavigator;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Builds a file navigator from XML over a small folder of test files and checks what it reports,
// stores and announces. The fixture creates the files and one data parameter; its builder replaces
// the chooser with a recorder and connects both change signals. A test then acts on the navigator
// and reads the recorded chooser call, the list of signals and the parameter table's journal. No
// dialog opens: a test plays the user by calling the recorded answer itself. The journal and the
// signal list only grow, so a test clears them before the step it wants to look at alone.
constexpr char kChildren[] = R"(<button title="file_selector" x="0" y="0" w="100" h="20"/>
    <button title="next_file" x="100" y="0" w="20" h="20"/><button title="previous_file" x="120" y="0" w="20" h="20"/>)";

// One request to the chooser, kept after the call has returned. The answer callback is stored with
// the arguments, so a test can first check the request and then reply with a file or with a
// cancel.
struct ChooserCall
{
    std::string title;
    std::string start;
    std::string patterns;
    bool folders = false;
    UI::AsyncPopups::FileAnswer answer;
};

class FileNavigatorTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The data flag makes this a parameter that holds bytes, which is where the navigator
        // keeps its folder when a test passes param="Folder".
        AddParam(1, "Folder").data = true;
        mFiles = mEnv.MakeDir("files");
        // The names exercise the wildcard filter: c.WAV differs from .wav only in case, and noext
        // has no extension at all. Each stream is a temporary, so its file is written and closed
        // before the next one is opened.
        for (const char* name : {"a.wav", "b.aif", "c.WAV", "d.txt", "noext"})
            std::ofstream(mFiles + "/" + name) << "x";
        mEnv.MakeDir("files/sub");
    }

    // The attributes are pasted into the tag as they are, so a test may repeat one or give a
    // malformed value. A failed build returns nullptr and leaves the reason in Error(), which the
    // mode checks rely on.
    FileNavigator* BuildNavigator(const std::string& attributes)
    {
        if (!Build(R"(<file_navigator title="nav" x="0" y="0" w="140" h="20" )" + attributes + ">" + kChildren
                   + "</file_navigator>"))
            return nullptr;
        FileNavigator* navigator = Find<FileNavigator>("nav");
        if (navigator == nullptr)
            return nullptr;
        // Stands in for the real dialog. A later request replaces the earlier record, so mChooser
        // holds the latest call.
        navigator->SetChooser([this](juce::Component&, const std::string& title, const juce::File& start,
                                     const std::string& patterns, bool folders, UI::AsyncPopups::FileAnswer answer) {
            mChooser = ChooserCall{title, start.getFullPathName().toStdString(), patterns, folders, std::move(answer)};
        });
        UI::SignalSlotEntry entry;
        EXPECT_TRUE(navigator->GetSignal("FileChanged", entry));
        // The cast must name the exact pointer type held in the entry, otherwise boost::any_cast
        // throws. Both handlers append to one list, so tests see the order between the two signals
        // as well as their number.
        boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value)->connect(
            [this](const std::string& path) { mSignals.push_back(path); });
        EXPECT_TRUE(navigator->GetSignal("FileChangedVoid", entry));
        boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect(
            [this] { mSignals.push_back("void"); });
        return navigator;
    }

    // Reads the folder back up to its first zero byte. The stored block is longer than the path,
    // so comparing all its bytes would fail; without a zero the whole block is returned.
    std::string Stored()
    {
        const std::vector<std::uint8_t>& bytes = mTable.Get(1).bytes;
        return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
    }

    std::string mFiles;
    std::optional<ChooserCall> mChooser;
    std::vector<std::string> mSignals;
};

TEST_F(FileNavigatorTest, AttributesAndTheProgramDataAlias)
{
    // The folder behind the alias has to exist here, because the build below offers several
    // default paths and the first one leads nowhere.
    mEnv.MakeDir("home/.local/share/Velquin");
    FileNavigator* navigator = BuildNavigator(
        R"(mode="1" wildcard="*.wav" navigator-title="Pick a folder" default-path="/no/such/folder" )"
        R"(default-path="__PROGRAM_DATA__/Velquin" default-path=")" + mFiles + "\"");
    ASSERT_NE(navigator, nullptr) << Error();
    EXPECT_EQ(navigator->GetMode(), 1);
    EXPECT_EQ(navigator->GetTitle(), "Pick a folder");
    // Of the three default-path values the first does not exist, and the second wins although the
    // third, mFiles, exists too: the first existing folder is kept.
    EXPECT_EQ(navigator->GetDefaultFolder(), mEnv.DataHome() + "/Velquin");
    EXPECT_EQ(navigator->GetCurrentFolder(), mEnv.DataHome() + "/Velquin");
    EXPECT_EQ(navigator->GetSelector()->getName(), "file_selector");

    // With neither mode nor default path the navigator falls back to mode 0 and the home folder;
    // selector-name moves the selector's role to another child button.
    navigator = BuildNavigator(R"(selector-name="next_file")");
    ASSERT_NE(navigator, nullptr) << Error();
    EXPECT_EQ(navigator->GetMode(), 0);
    EXPECT_EQ(navigator->GetDefaultFolder(), mEnv.Home());
    EXPECT_EQ(navigator->GetTitle(), "Please select the moose you want to load...");
    EXPECT_EQ(navigator->GetSelector()->getName(), "next_file");

    // Three ways for the number to fail: no digits, empty text, and a value too large for a 32-bit
    // int. Each one must fail the build rather than fall back to mode 0.
    for (const char* mode : {"two", "", "99999999999"})
    {
        EXPECT_EQ(BuildNavigator(std::string("mode=\"") + mode + "\""), nullptr) << mode;
        EXPECT_THAT(Error(), HasSubstr("stoi argument")) << mode;
    }
}

TEST_F(FileNavigatorTest, AChoiceStoresItsFolderInOneGestureAndIsAnnounced)
{
    FileNavigator* navigator = BuildNavigator(R"(param="Folder" wildcard="*.wav;*.aif")");
    ASSERT_NE(navigator, nullptr) << Error();
    UI::SmartComponent* selector = navigator->GetSelector();
    // The handler is called directly, so the test does not depend on hit testing or on a visible
    // window.
    navigator->onSmartComponentClicked(selector, MouseEventAt(*selector, 1, 1));
    ASSERT_TRUE(mChooser.has_value());
    EXPECT_EQ(mChooser->title, "Please select the moose you want to load...");
    EXPECT_EQ(mChooser->start, mEnv.Home());
    EXPECT_EQ(mChooser->patterns, "*.wav;*.aif");
    EXPECT_FALSE(mChooser->folders);

    mTable.journal.clear();
    mChooser->answer(juce::File(mFiles + "/a.wav"));
    // The whole choice is one gesture with a single write. The block is 256 bytes whatever the
    // path's length, and Stored() cuts it at the zero.
    EXPECT_THAT(mTable.journal, ElementsAre("begin 1", "data 1 256 notify", "end 1"));
    EXPECT_EQ(mTable.Get(1).bytes.size(), 256u);
    EXPECT_EQ(Stored(), mFiles);
    EXPECT_EQ(navigator->GetCurrentPath(), mFiles + "/a.wav");
    EXPECT_EQ(selector->GetText(), "a.wav");
    EXPECT_THAT(mSignals, ElementsAre(mFiles + "/a.wav", "void"));

    // The model's folder is where the chooser opens next, unless the default is asked for.
    EXPECT_EQ(navigator->GetCurrentFolder(), mFiles);
    navigator->OpenFileBrowser(true);
    EXPECT_EQ(mChooser->start, mFiles);
    UI::SignalSlotEntry slot;
    ASSERT_TRUE(navigator->GetSlot("UseDefaultPath", slot));
    // The slot is held as std::function<void(int)>, and the cast has to match that. Passing 1
    // turns the default path on, so the next chooser opens at home although a folder is stored.
    boost::any_cast<std::function<void(int)>>(slot.value)(1);
    navigator->OpenFileBrowser(true);
    EXPECT_EQ(mChooser->start, mEnv.Home());

    // A cancel changes nothing.
    mTable.journal.clear();
    mSignals.clear();
    // An empty juce::File is how the chooser reports a cancel.
    mChooser->answer(juce::File());
    EXPECT_TRUE(mTable.journal.empty());
    EXPECT_TRUE(mSignals.empty());
    EXPECT_EQ(navigator->GetCurrentPath(), mFiles + "/a.wav");
}

TEST_F(FileNavigatorTest, WithoutParamNothingIsWritten)
{
    // A parameter with id 0 is present on purpose: a navigator without "param" that wrote to id 0
    // by mistake would change this 0.5.
    AddParam(0, "Rate", 0.5f);
    FileNavigator* navigator = BuildNavigator("");
    ASSERT_NE(navigator, nullptr) << Error();
    mTable.journal.clear();
    // The choice still succeeds and is announced; only the storing is left out.
    EXPECT_TRUE(navigator->OnFileChosen(mFiles + "/b.aif", true));
    EXPECT_TRUE(mTable.journal.empty());
    EXPECT_FLOAT_EQ(mTable.Get(0).value, 0.5f);
    EXPECT_THAT(mSignals, ElementsAre(mFiles + "/b.aif", "void"));
}

TEST_F(FileNavigatorTest, AFolderPathThatDoesNotFitIsRefused)
{
    FileNavigator* navigator = BuildNavigator(R"(param="Folder")");
    ASSERT_NE(navigator, nullptr) << Error();
    // "/" + 254 characters fits with its zero byte; one more does not.
    const std::string fits = "/" + std::string(254, 'f');
    // fits has 1 + 254 = 255 characters and takes 256 bytes with its zero; tooLong has 256
    // characters and would take 257.
    const std::string tooLong = fits + "g";
    LogCapture log("gui error\n");
    // Neither the folder nor take.wav exists on disk: the folder is taken from the path's text
    // alone.
    navigator->OnFileChosen(fits + "/take.wav", false);
    EXPECT_EQ(Stored(), fits);
    mTable.journal.clear();
    navigator->OnFileChosen(tooLong + "/take.wav", false);
    // The refusal comes before the gesture starts, so not even a begin and end pair is logged, and
    // the earlier folder stays whole.
    EXPECT_TRUE(mTable.journal.empty());
    EXPECT_EQ(Stored(), fits);
    EXPECT_TRUE(log.Contains("folder path of 256 bytes not stored in nav's parameter (at most 255): " + tooLong));
}

TEST_F(FileNavigatorTest, SelectingRefusesWhatTheModeDoesNotTake)
{
    FileNavigator* files = BuildNavigator("");
    ASSERT_NE(files, nullptr) << Error();
    EXPECT_FALSE(files->SelectFile(mFiles + "/sub", true));
    EXPECT_FALSE(files->SelectFile(mFiles + "/missing.wav", true));
    // The second argument decides whether the signals are sent. Two refusals with true and this
    // success with false together leave the list empty.
    EXPECT_TRUE(files->SelectFile(mFiles + "/d.txt", false));
    EXPECT_TRUE(mSignals.empty());
    // An empty path returns false like a refusal, yet it has an effect: it clears the current path
    // and brings back the prompt text.
    EXPECT_FALSE(files->SelectFile("", true));
    EXPECT_EQ(files->GetCurrentPath(), "");
    EXPECT_EQ(files->GetSelector()->GetText(), "Click to choose a file");

    FileNavigator* folders = BuildNavigator(R"(mode="1")");
    ASSERT_NE(folders, nullptr) << Error();
    EXPECT_FALSE(folders->SelectFile(mFiles + "/a.wav", true));
    EXPECT_TRUE(folders->SelectFile(mFiles + "/sub", true));
    EXPECT_EQ(folders->GetSelector()->GetText(), "sub");
    folders->OpenFileBrowser(true);
    ASSERT_TRUE(mChooser.has_value());
    EXPECT_TRUE(mChooser->folders);

    FileNavigator* other = BuildNavigator(R"(mode="2")");
    ASSERT_NE(other, nullptr) << Error();
    // Dropped because the folder navigator above has filled it; otherwise the check that nothing
    // opened would see the old call.
    mChooser.reset();
    EXPECT_FALSE(other->OpenFileBrowser(true));
    EXPECT_FALSE(mChooser.has_value());
    EXPECT_TRUE(other->SelectFile(mFiles + "/a.wav", false));
    EXPECT_FALSE(other->SelectNextFile(1));
}

// Stepping goes through every candidate once before it comes back, and previous walks the same ring
// backwards; the order is the file system's.
TEST_F(FileNavigatorTest, SteppingThroughFiles)
{
    struct Case
    {
        std::string wildcard;
        std::set<std::string> candidates;
    };
    const std::vector<Case> cases = {
        {"*.wav;*.aif", {"a.wav", "b.aif", "noext"}}, // c.WAV is not .wav
        {"*", {"noext"}},                             // no extension occurs in "*"
        {"*.txt *.aif", {"b.aif", "d.txt", "noext"}},
    };
    for (const Case& c : cases)
    {
        FileNavigator* navigator = BuildNavigator("wildcard=\"" + c.wildcard + "\"");
        ASSERT_NE(navigator, nullptr) << Error();
        // Starting at noext, which each wildcard accepts, makes a full lap end there again.
        ASSERT_TRUE(navigator->SelectFile(mFiles + "/noext", false));
        std::vector<std::string> forward;
        for (std::size_t step = 0; step < c.candidates.size(); ++step)
        {
            ASSERT_TRUE(navigator->SelectNextFile(1)) << c.wildcard;
            forward.push_back(navigator->GetSelector()->GetText());
        }
        // There are exactly as many steps as candidates, so equal sets mean that each file was
        // visited once and none twice.
        EXPECT_EQ(std::set<std::string>(forward.begin(), forward.end()), c.candidates) << c.wildcard;
        EXPECT_EQ(forward.back(), "noext") << c.wildcard;
        std::vector<std::string> backward;
        for (std::size_t step = 0; step < c.candidates.size(); ++step)
        {
            ASSERT_TRUE(navigator->SelectNextFile(-1)) << c.wildcard;
            backward.push_back(navigator->GetSelector()->GetText());
        }
        // If forward is p, q, noext, then going back from noext gives q, p, noext: the reversed
        // list without its first entry, plus noext at the end. With a single candidate only noext
        // remains.
        std::vector<std::string> expected(forward.rbegin() + 1, forward.rend());
        expected.push_back("noext");
        EXPECT_EQ(backward, expected) << c.wildcard;
    }
    // The buttons step too, and each step is announced.
    FileNavigator* navigator = BuildNavigator(R"(wildcard="*.wav")");
    ASSERT_NE(navigator, nullptr) << Error();
    ASSERT_TRUE(navigator->SelectFile(mFiles + "/a.wav", false));
    mSignals.clear();
    auto* next = Find<JuceVelquinLib::Button>("next_file");
    navigator->onSmartComponentClicked(next, MouseEventAt(*next, 1, 1));
    // One step sends two entries, the path and then "void".
    EXPECT_EQ(mSignals.size(), 2u);
    EXPECT_FALSE(BuildNavigator("")->SelectNextFile(1)) << "nothing chosen yet";
}

TEST_F(FileNavigatorTest, SteppingThroughSiblingFoldersInOrder)
{
    // Created out of alphabetical order, so the order checked below cannot come from creation
    // order.
    for (const char* name : {"gamma", "alpha", "delta", "beta"})
        mEnv.MakeDir(std::string("folders/") + name);
    const std::string root = mEnv.Root() + "/folders/";
    FileNavigator* navigator = BuildNavigator(R"(mode="1")");
    ASSERT_NE(navigator, nullptr) << Error();
    struct Step
    {
        int direction;
        std::string expected;
    };
    ASSERT_TRUE(navigator->SelectFile(root + "beta", false));
    // Sorted, the ring is alpha, beta, delta, gamma. From beta the steps give delta, gamma, wrap
    // to alpha, wrap back to gamma, then delta.
    for (const Step& step : std::vector<Step>{{1, "delta"}, {1, "gamma"}, {1, "alpha"}, {-1, "gamma"}, {-1, "delta"}})
    {
        ASSERT_TRUE(navigator->SelectNextFile(step.direction));
        EXPECT_EQ(navigator->GetCurrentPath(), root + step.expected);
    }
    // The current folder vanished: next takes the first, previous the next-to-last.
    std::filesystem::remove(root + "delta");
    // With delta gone, alpha, beta and gamma are left, and next lands on the first.
    ASSERT_TRUE(navigator->SelectNextFile(1));
    EXPECT_EQ(navigator->GetCurrentPath(), root + "alpha");
    ASSERT_TRUE(navigator->SelectFile(root + "beta", false));
    std::filesystem::remove(root + "beta");
    // Only alpha and gamma are left now, so the next-to-last is alpha.
    ASSERT_TRUE(navigator->SelectNextFile(-1));
    EXPECT_EQ(navigator->GetCurrentPath(), root + "alpha");
}

} // namespace
} // namespace Velquin::Testing
