// The sample loader: the duration check and its refusal texts, the opening error (a missing libsndfile
// among them), what a load emits and writes (names, zero-padded short name cut at whole characters, one
// begin / set / end), the samples manager's results, and the build errors.
#include "SampleWidgetsTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/dialogs/tests/FakeSamplesManager.h"
#include "jucevelquinlib/src/widgets/FileDropTarget.h"
#include "jucevelquinlib/src/widgets/SampleLoader.h"

#include <map>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ISampleLoader;
using JuceVelquinLib::MessagePopup;
using JuceVelquinLib::SampleLoader;

// These numbers are the parameter ids in the table, so they reappear as text in the gesture
// journal ("begin 6") and as the id the manager attaches to its news.
constexpr std::int32_t kSampleId = 5;
constexpr std::int32_t kShortNameId = 6;

// The manager as the real one answers: an empty path is an empty sample; `answers` overrides by path.
class SamplesManager : public FakeSamplesManager
{
public:
    SamplesManager() : FakeSamplesManager({kSampleId}) {}
    // The base class runs first, so a path that is about to be refused is still handed to it. An
    // entry in answers then wins over the empty-path rule, and the base status counts only when
    // neither applies.
    WrapperLib::SampleStatus SetSampleFromFile(const std::string& path, std::uint32_t id, bool also) override
    {
        const WrapperLib::SampleStatus status = FakeSamplesManager::SetSampleFromFile(path, id, also);
        if (const auto found = answers.find(path); found != answers.end())
            return found->second;
        return path.empty() ? WrapperLib::kSampleEmpty : status;
    }
    std::map<std::string, WrapperLib::SampleStatus> answers;
};

// The tests build a GUI with one loader titled "Loader", then drive it through its slots or
// directly. What it does is read in three places: the paths the manager stored, the signals
// gathered in mSignals, and the parameter writes in the table's journal. The manager has to exist
// before the build, because the loader looks for it in the build context.
class SampleLoaderTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        MakeDataParam(AddParam(kSampleId, "Sample"), 272);
        // The size given here is the size of the short name: 16 bytes, which is why the expected
        // names below are padded with zeros up to 16.
        MakeDataParam(AddParam(kShortNameId, "ShortName"), 16);
    }
    // Build with the samples manager in the build context, as the editor's view gives it.
    bool BuildWithManager(const std::string& components)
    {
        const std::string path = mEnv.WriteFile("gui/main.xml", R"(<rootnode><components x="0" y="0" w="400" h="300">)" +
                                                                    components + "</components></rootnode>");
        // The old builder holds a raw pointer to the old root, so it goes before the root is
        // replaced.
        mBuilder.reset();
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(400, 300);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
        mBuilder->names = mNames;
        // This must be set before BuildUI: a loader built while the pointer is null fails the
        // build, as BuildErrors checks.
        mBuilder->GetContext().mSamplesManager = mManager.get();
        return mBuilder->BuildUI(path, "", false);
    }

    // Returns null when the build fails, so callers assert on it and print Error(). Without the
    // popup the attributes must also carry show-message-popup="0", or the build fails for want of
    // a MessagePopup.
    SampleLoader* Make(const std::string& attributes = std::string(), bool popup = true)
    {
        const std::string loader = R"(<sampleloader title="Loader" x="10" y="10" w="60" h="20" param="Sample" )" +
                                   attributes +
                                   R"(><multiple_params param="ShortName" title="sample-short-name"/></sampleloader>)";
        if (!BuildWithManager(loader + (popup ? SharedPopupXml() : std::string())))
            return nullptr;
        auto* made = Find<SampleLoader>("Loader");
        // Both name signals go into the same list as SampleLoaded, which lets one comparison check
        // the order as well as the texts. An empty name leaves an entry ending in a space, such as
        // "SampleNameLoaded ".
        if (made != nullptr)
            for (const char* name : {"SampleNameLoaded", "SampleNameLoadedNoExt"})
                SignalOf<void(const std::string&)>(*made, name)->connect(
                    [this, name](const std::string& text) { mSignals.push_back(std::string(name) + " " + text); });
        if (made != nullptr)
            SignalOf<void()>(*made, "SampleLoaded")->connect([this] { mSignals.push_back("SampleLoaded"); });
        return made;
    }

    // Writes a silent file whose frame count is seconds times rate, cut to a whole number: 0.25 at
    // 44100 gives 11025 frames.
    std::string Wav(const std::string& name, double seconds, int rate = 44100)
    {
        const std::string path = mEnv.Root() + "/" + name;
        EXPECT_TRUE(WriteWav(path, 1, rate, static_cast<std::int64_t>(seconds * rate),
                             [](std::int64_t, int) { return 0.0f; }));
        return path;
    }
    std::string PopupMessage() const { return Find<MessagePopup>("MessagePopup")->GetMessage()->GetText(); }
    bool PopupShown() const { return Find<MessagePopup>("MessagePopup")->isVisible(); }
    // Copies the whole parameter, zero bytes included, so that a comparison also covers the
    // padding.
    std::string ShortNameBytes()
    {
        const std::vector<std::uint8_t>& bytes = mTable.Get(kShortNameId).bytes;
        return std::string(bytes.begin(), bytes.end());
    }

    std::unique_ptr<SamplesManager> mManager = std::make_unique<SamplesManager>();
    std::vector<std::string> mSignals;
};

TEST_F(SampleLoaderTest, TheDurationCheckRefusesWithItsTexts)
{
    struct Case
    {
        double seconds;
        std::string attributes;
        std::string refusal; // empty: loaded
    };
    // Limits are in milliseconds and inclusive: one second passes a minimum and a maximum of 1000
    // but fails a minimum of 1001. The two texts format differently: the short one keeps the
    // fraction (1001 gives 1.001), the long one drops it (1500 gives 1). A maximum that is not a
    // number counts as 0, so a one second sample is too long.
    const Case cases[] = {
        {1.0, R"(min-duration="1000")", ""},
        {1.0, R"(min-duration="1001")", "Sample is shorter than 1.001 seconds "},
        {0.25, R"(min-duration="500")", "Sample is shorter than 0.5 seconds "},
        {1.0, R"(min-duration="2000")", "Sample is shorter than 2 seconds "},
        {6.0, R"(max-duration="5000")", "Sample is longer than 5 seconds "},
        {6.0, R"(max-duration="1500")", "Sample is longer than 1 seconds "},
        {1.0, R"(max-duration="1000" min-duration="1000")", ""},
        {1.0, R"(max-duration="not a number")", "Sample is longer than 0 seconds "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        // A fresh manager for each case; the loader listening to the old one goes first.
        mBuilder.reset();
        mRoot.reset();
        mManager = std::make_unique<SamplesManager>();
        SampleLoader* loader = Make(c.attributes);
        ASSERT_NE(loader, nullptr) << Error();
        const std::string path = Wav("s.wav", c.seconds);
        // The return value, the popup and the manager must agree: true means no popup and one
        // stored path, false means a popup and nothing stored.
        EXPECT_EQ(loader->CheckAndLoadSample(path), c.refusal.empty());
        EXPECT_EQ(PopupShown(), !c.refusal.empty());
        if (c.refusal.empty())
        {
            EXPECT_EQ(mManager->stored, std::vector<std::string>{path});
            continue;
        }
        EXPECT_TRUE(mManager->stored.empty());
        EXPECT_EQ(Find<MessagePopup>("MessagePopup")->GetTitle()->GetText(), "Error");
        EXPECT_EQ(PopupMessage(), c.refusal);
    }
    // The largest 64-bit value, 18446744073709551615 ms, is divided as an integer by 1000, so no
    // digit is lost to floating point.
    EXPECT_EQ(ISampleLoader::TooLongText(std::numeric_limits<std::uint64_t>::max()),
              "Sample is longer than 18446744073709551 seconds ");
    std::uint64_t duration = 0;
    // A product that does not fit in 64 bits is reported by returning false instead of giving a
    // wrapped duration. The normal case below works out as 44100 x 1000 / 44100 = 1000 ms.
    EXPECT_FALSE(ISampleLoader::DurationMs(std::int64_t{1} << 62, 44100, duration)); // frames x 1000 overflows
    EXPECT_TRUE(ISampleLoader::DurationMs(44100, 44100, duration));
    EXPECT_EQ(duration, 1000u);
}

TEST_F(SampleLoaderTest, AnOpeningErrorShowsLibsndfilesTextOrItsLoadError)
{
    SampleLoader* loader = Make();
    ASSERT_NE(loader, nullptr) << Error();
    // This slot opens the file before loading it, unlike "FileSelected", which the later tests
    // call with paths that nothing here has written.
    const auto checked = SlotOf<void(const std::string&)>(*loader, "FileSelectedChecked");
    ASSERT_TRUE(checked);

    checked(mEnv.Root() + "/missing.wav");
    const std::string prefix = "An error happened while opening the sample. ";
    EXPECT_TRUE(PopupShown());
    // Searching backwards from position 0 can only match at the start, so this is a "starts with"
    // test. The size check after it makes sure a reason follows the fixed text.
    EXPECT_EQ(PopupMessage().rfind(prefix, 0), 0u) << PopupMessage();
    EXPECT_GT(PopupMessage().size(), prefix.size());

    // An empty path closes the file and keeps the information of none: no frames, the opening error.
    Find<MessagePopup>("MessagePopup")->setVisible(false);
    // The popup was hidden just before, so its being visible again can only come from this call.
    checked("");
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(PopupMessage().rfind(prefix, 0), 0u);

    // Without libsndfile the slot throws nothing: its load error is the opening error.
    const std::string wav = Wav("one.wav", 1.0);
    {
        // The wav is valid and was written before this object exists, so the error below comes
        // from the library failing to load and not from the file. The object lives for this block
        // only.
        NoSndFile without;
        checked(wav);
    }
    EXPECT_EQ(PopupMessage().rfind(prefix + "ERROR : unable to load libsndfile at /nonexistent/libsndfile.so.1: ", 0),
              0u)
        << PopupMessage();
    // None of the three failed openings got as far as the manager.
    EXPECT_TRUE(mManager->stored.empty());
}

TEST_F(SampleLoaderTest, WithoutThePopupRefusalsAreLogged)
{
    LogCapture log("internal error\n");
    // The popup is left out of the GUI as well as switched off, so the build itself proves that it
    // is not required in this mode.
    SampleLoader* loader = Make(R"(show-message-popup="0" max-duration="500")", false);
    ASSERT_NE(loader, nullptr) << Error();
    EXPECT_EQ(loader->GetMessagePopup(), nullptr);
    EXPECT_FALSE(loader->CheckAndLoadSample(Wav("long.wav", 1.0)));
    // The limit of 500 ms reads as 0 seconds because the too-long text drops the fraction. The log
    // line carries the component's title after the tag.
    EXPECT_TRUE(log.Contains("[SAMPLE LOADER] Loader: Sample is longer than 0 seconds "));
    EXPECT_FALSE(loader->CheckAndLoadSample(mEnv.Root() + "/missing.wav"));
    EXPECT_TRUE(log.Contains("[SAMPLE LOADER] Loader: An error happened while opening the sample. "));
}

TEST_F(SampleLoaderTest, ALoadEmitsTheNamesAndWritesTheShortNameInOneGesture)
{
    SampleLoader* loader = Make();
    ASSERT_NE(loader, nullptr) << Error();
    // Drops whatever the build wrote, so the gesture lines below belong to the load alone.
    mTable.journal.clear();
    SlotOf<void(const std::string&)>(*loader, "FileSelected")("/pads/Kick Drum.wav");
    EXPECT_EQ(mSignals, (std::vector<std::string>{"SampleNameLoaded Kick Drum.wav", "SampleNameLoadedNoExt Kick Drum",
                                                  "SampleLoaded"}));
    // Nine letters and seven zero bytes fill the 16 bytes.
    EXPECT_EQ(ShortNameBytes(), std::string("Kick Drum") + std::string(7, '\0'));
    EXPECT_EQ(GestureLines(mTable), (std::vector<std::string>{"begin 6", "end 6"}));
    EXPECT_EQ(loader->GetErrorText(), "");

    // "FileDeleted": an empty sample; the names are emitted empty, the short name is left.
    mSignals.clear();
    // Deleting goes through the manager as a load of the empty path. The manager answers
    // kSampleEmpty, which is not treated as an error, so the error text stays empty.
    SlotOf<void()>(*loader, "FileDeleted")();
    EXPECT_EQ(mManager->stored.back(), "");
    EXPECT_EQ(mSignals,
              (std::vector<std::string>{"SampleNameLoaded ", "SampleNameLoadedNoExt ", "SampleLoaded"}));
    EXPECT_EQ(ShortNameBytes(), std::string("Kick Drum") + std::string(7, '\0'));
    EXPECT_EQ(loader->GetErrorText(), "");
}

// A file dropped from the desktop reaches the loader through the drop target wired to it in the GUI file; with
// the target's defaults a folder or two files are refused and the sample stays.
TEST_F(SampleLoaderTest, AWavDroppedOnTheDropTargetReachesTheLoader)
{
    // The GUI is written out here because it needs an actions block: the connect line is what
    // carries FileDropped to the loader's checked slot, and Make has no place for it.
    const std::string path = mEnv.WriteFile(
        "gui/main.xml",
        R"(<rootnode><components x="0" y="0" w="400" h="300">)"
        R"(<sampleloader title="Loader" x="10" y="10" w="60" h="20" param="Sample">)"
        R"(<multiple_params param="ShortName" title="sample-short-name"/></sampleloader>)"
        R"(<filedroptarget title="Drop" x="100" y="10" w="200" h="100"/>)" +
            SharedPopupXml() +
            R"(</components><actions>)"
            R"(<connect title="DropToLoader" src="Drop" signal="FileDropped" dest="Loader" slot="FileSelectedChecked"/>)"
            R"(</actions></rootnode>)");
    mBuilder.reset();
    mRoot = std::make_unique<UI::SmartComponent>("root");
    mRoot->setSize(400, 300);
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
    mBuilder->names = mNames;
    // As in BuildWithManager, the manager has to be in the context before the build.
    mBuilder->GetContext().mSamplesManager = mManager.get();
    ASSERT_TRUE(mBuilder->BuildUI(path, "", false)) << Error();
    auto* target = Find<JuceVelquinLib::FileDropTarget>("Drop");
    ASSERT_NE(target, nullptr);
    const std::string wav = Wav("Dropped Loop.wav", 1.0);
    const std::string other = Wav("Other.wav", 1.0);
    const std::string folder = mEnv.MakeDir("a folder");

    // Comparing with the count taken here keeps the test independent of anything stored during the
    // build.
    const std::size_t before = mManager->stored.size();
    for (const juce::StringArray& refused : {juce::StringArray(folder.c_str()), juce::StringArray(wav.c_str(), other.c_str())})
        EXPECT_FALSE(target->isInterestedInFileDrag(refused)) << refused.joinIntoString(", ");
    EXPECT_EQ(mManager->stored.size(), before);

    const juce::StringArray one(wav.c_str());
    ASSERT_TRUE(target->isInterestedInFileDrag(one));
    target->fileDragEnter(one, 150, 50);
    target->filesDropped(one, 150, 50);
    // This has to be an assert: back() on an empty vector is undefined, so the test must stop if
    // nothing arrived.
    ASSERT_GT(mManager->stored.size(), before);
    EXPECT_EQ(mManager->stored.back(), wav);
    // "Dropped Loop" is 12 bytes, so four zeros follow.
    EXPECT_EQ(ShortNameBytes(), std::string("Dropped Loop") + std::string(4, '\0'));
}

TEST_F(SampleLoaderTest, TheShortNameIsCutAtWholeCharactersAndPadded)
{
    struct Case
    {
        std::string path;
        std::size_t size;
        std::string name;
    };
    // The name is the last path element without its extension, with either slash as separator and
    // a trailing slash ignored. A name that fills the size gets no terminating zero, as the 16
    // letters A to P show. The accented name is 1 + 8 x 2 = 17 bytes; cutting at 16 would halve
    // the last character, so 15 bytes are kept and one zero is added. Size 0 gives an empty
    // string.
    const Case cases[] = {
        {"/a/Kick.wav", 16, std::string("Kick") + std::string(12, '\0')},
        {"/a/ABCDEFGHIJKLMNOPQRSTUV.wav", 16, "ABCDEFGHIJKLMNOP"},
        {"C:\\samples\\Snare.aif", 8, std::string("Snare") + std::string(3, '\0')},
        {"/a/folder/", 8, std::string("folder") + std::string(2, '\0')},
        {"/a/no-extension", 4, "no-e"},
        // 'a' and eight two-byte characters: the ninth byte of 16 would split one.
        {"/a/a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.wav", 16,
         std::string("a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9") + std::string(1, '\0')},
        {"/a/x.wav", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SampleLoader::ShortName(c.path, c.size), c.name) << c.path;
}

TEST_F(SampleLoaderTest, TheManagersResultsSetTheErrorText)
{
    LogCapture log("internal error\n");
    SampleLoader* loader = Make();
    ASSERT_NE(loader, nullptr) << Error();
    struct Case
    {
        std::int32_t result;
        std::string error;
        std::string text;
    };
    // Results 0 and 9 leave the error text empty, so an empty sample is no failure. Result 11 has
    // no text of its own but still counts as an error.
    const Case cases[] = {{0, "", "Success"},
                          {9, "", "Empty sample"},
                          {1, "Error", "Internal error"},
                          {6, "Error", "File not found on filesystem"},
                          {10, "Error", "Path to sample file is too long"},
                          {11, "Error", ""}};
    for (const Case& c : cases)
    {
        // Without this, a line logged for an earlier result could satisfy the check. For 11 the
        // text is empty, so only the fixed part of the message is looked for.
        log.Clear();
        loader->DisplayLoadResult(c.result, "x");
        EXPECT_EQ(loader->GetErrorText(), c.error) << c.result;
        EXPECT_EQ(ISampleLoader::ResultText(c.result), c.text) << c.result;
        EXPECT_EQ(log.Contains("[SAMPLE LOADER] Error loading sample: " + c.text), !c.error.empty()) << c.result;
    }

    // A refused import: the signals are out already, the short name is not written.
    mManager->answers["/a/far.wav"] = WrapperLib::kSampleFileMissing;
    // Three signals in total also shows that the DisplayLoadResult calls above emitted none.
    SlotOf<void(const std::string&)>(*loader, "FileSelected")("/a/far.wav");
    EXPECT_EQ(loader->GetErrorText(), "Error");
    EXPECT_EQ(mSignals.size(), 3u);
    // Still the initial zeros. A refused load started from the slot differs here from the
    // manager's own news below, which writes the name even with a failing result.
    EXPECT_EQ(ShortNameBytes(), std::string(16, '\0'));

    // The manager's news of its own sample parameter (a preset, an undo) writes the short name whatever the
    // result; news of another parameter changes nothing.
    mManager->Tell(kSampleId + 1, WrapperLib::kSampleOk, "/a/Other.wav");
    EXPECT_EQ(ShortNameBytes(), std::string(16, '\0'));
    mManager->Tell(kSampleId, WrapperLib::kSampleFileMissing, "/a/Lost.wav");
    EXPECT_EQ(ShortNameBytes(), std::string("Lost") + std::string(12, '\0'));
    EXPECT_EQ(loader->GetErrorText(), "Error");
}

TEST_F(SampleLoaderTest, BuildErrors)
{
    // Released rather than reset, so the same manager survives and can be put back below; until
    // then the context receives a null pointer.
    SamplesManager* kept = mManager.release();
    EXPECT_FALSE(BuildWithManager(R"(<sampleloader title="Loader" x="0" y="0" w="9" h="9" param="Sample"/>)"));
    // This GUI lacks the popup too, so the test also fixes the order of the checks: the manager is
    // looked for before the popup.
    EXPECT_NE(Error().find("[SAMPLE LOADER] Unable to find samples manager"), std::string::npos) << Error();
    mManager.reset(kept);
    EXPECT_FALSE(BuildWithManager(R"(<sampleloader title="Loader" x="0" y="0" w="9" h="9" param="Sample"/>)"));
    EXPECT_NE(Error().find("Mandatory component MessagePopup not found"), std::string::npos) << Error();
    // The attribute accepts 0, as used above, but 2 is refused with an error naming the attribute.
    EXPECT_FALSE(BuildWithManager(R"(<sampleloader title="Loader" x="0" y="0" w="9" h="9" param="Sample" show-message-popup="2"/>)"));
    EXPECT_NE(Error().find("show-message-popup"), std::string::npos) << Error();
    // The loader leaves its manager's listeners with it.
    ASSERT_NE(Make(), nullptr) << Error();
    // One listener after several builds means that the failed ones left none behind on this
    // manager.
    EXPECT_EQ(mManager->ListenerCount(), 1u);
    // The components are destroyed while the manager is still alive, so the loader can take itself
    // off the list; the count must then fall to zero.
    mBuilder.reset();
    mRoot.reset();
    EXPECT_EQ(mManager->ListenerCount(), 0u);
}

} // namespace
} // namespace Velquin::Testing
