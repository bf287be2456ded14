// The preset loader's two steps: preparing a file for a slot (open, read, version check, conversion)
// and loading what was prepared through the preset manager.
#include "PresetManagerTestSupport.h"

#include "basictools/ProductTable.h"
#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/Preset/PresetLoader.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <filesystem>
#include <fstream>
#include <stdlib.h>

using namespace Velquin::JuceVelquinLib;
using namespace VelquinTest;

namespace {

namespace fs = std::filesystem;

using Heard = std::vector<std::string>;
constexpr std::int32_t kMajorOneProduct = 2; // the product table gives it major version 1

// Every test gets a fresh manager, log, listener and empty folder, so neither a preset written to
// disk nor a prepared one carries over to the next test. The loader under test is the manager's
// own, so a prepared preset ends up in the manager the test inspects.
class PresetLoaderTest : public ::testing::Test
{
protected:
    PresetLoaderTest()
        : log("preset error\n")
    {
        // mkdtemp replaces the six X in place, so it needs a writable string, and the folder's
        // name is known only after the call.
        std::string folder = (fs::temp_directory_path() / "velquin-loader-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            throw std::runtime_error("cannot create a temporary folder");
        dir = folder;
        // Cutoff starts at 0.1 while WritePreset stores 0.9, so its value tells whether a load
        // reached the parameters.
        manager.Wrapper().params = {{"Cutoff", 0, 0, 0.1f}, {"Drive", 0, 2, 0.3f}};
        manager.AddListener(&listener);
    }
    ~PresetLoaderTest() override
    {
        // The overload with an error code reports a failed removal instead of throwing; an
        // exception leaving a destructor would end the whole test run.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // The file is named after the preset, so writing the same name twice replaces the first file.
    // The version is set after MakeId so that the caller's text wins. The write is checked with
    // EXPECT because ASSERT can't be used in a function that returns a value.
    std::string WritePreset(const std::string& name, const std::string& version, std::int32_t product = kMajorOneProduct)
    {
        PresetData preset;
        preset.mId = MakeId("Pack", name, product);
        preset.mId.mVersion = version;
        preset.mValues = {{"Cutoff", 0.9f}};
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(PresetData::WritePresetFile(path, preset));
        return path;
    }
    PresetLoader& Loader() { return manager.GetPresetLoader(); }

    // Members are built from top to bottom and destroyed in reverse, so JUCE is initialised before
    // the manager exists and shut down after it is gone.
    juce::ScopedJuceInitialiser_GUI juce;
    Velquin::Testing::LogCapture log;
    std::string dir;
    TestPresetManager manager;
    RecordingListener listener;
};

// The limit follows the product stored in the preset, not the one passed to the call: "1.0" of
// product 60 is refused although the call names a product of major version 1.
TEST_F(PresetLoaderTest, MajorVersionsAboveTheProductsAreRefused)
{
    struct Case
    {
        const char* version;
        std::int32_t product;
        std::int32_t result;
        bool errorLogged;
    };
    const Case cases[] = {
        {"1.0.0.2146", kMajorOneProduct, PresetLoader::kPrepared, false},
        {"1.5", kMajorOneProduct, PresetLoader::kPrepared, false},
        {" +1.9x.3", kMajorOneProduct, PresetLoader::kPrepared, false}, // read as std::stoi reads it
        {"2.0.0.1", kMajorOneProduct, PresetLoader::kFileNotRead, false},
        {"", kMajorOneProduct, PresetLoader::kPrepared, false},   // nothing to check
        {"7", kMajorOneProduct, PresetLoader::kPrepared, false},  // no '.': not checked
        {"x.1", kMajorOneProduct, PresetLoader::kFileNotRead, true},
        {"99999999999.1", kMajorOneProduct, PresetLoader::kFileNotRead, true},
        {"0.4", 60, PresetLoader::kPrepared, false}, // beyond the table: major 0 only
        {"1.0", 60, PresetLoader::kFileNotRead, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version + std::string(" product ") + std::to_string(c.product));
        // One log collects the messages of all the cases, so a case is judged by whether the count
        // grows, not by the count itself.
        const std::size_t before = log.Matching("compatible with the preset's version").size();
        const std::string path = WritePreset("P", c.version, c.product);
        EXPECT_EQ(c.result, Loader().InitPresetToLoad(0, path, kMajorOneProduct, false, false));
        // No case loads what it prepared, so a refusal that follows a success also shows that the
        // earlier prepared preset is dropped.
        EXPECT_EQ(c.result == PresetLoader::kPrepared, Loader().HasPreparedPreset());
        EXPECT_EQ(c.errorLogged, log.Matching("compatible with the preset's version").size() > before);
    }
}

TEST_F(PresetLoaderTest, PreparedFileLoadsThroughTheManagerOnce)
{
    const std::string path = WritePreset("Deep", "1.0");
    manager.hooks.clear();
    // The fourth argument is true here, and the undo record is opened already by the preparation,
    // before anything is loaded.
    ASSERT_EQ(PresetLoader::kPrepared, Loader().InitPresetToLoad(0, path, kMajorOneProduct, true, false));
    EXPECT_EQ("begin undo 0", manager.hooks.front());
    // Nothing of the current preset changes before the load.
    EXPECT_EQ("", manager.Current().mId.mName);
    EXPECT_FLOAT_EQ(0.1f, manager.Wrapper().Value("Cutoff"));

    Loader().LoadPreparedPreset();
    EXPECT_EQ("Deep", manager.Current().mId.mName);
    EXPECT_FLOAT_EQ(0.9f, manager.Wrapper().Value("Cutoff"));
    // A load moves the path on: mLastLoadedPath keeps it, while mPath is emptied together with the
    // prepared preset.
    EXPECT_EQ(path, Loader().mLastLoadedPath);
    EXPECT_FALSE(Loader().HasPreparedPreset());
    EXPECT_EQ("", Loader().mPath);
    EXPECT_FALSE(manager.IsModified());

    // A second load has nothing prepared.
    manager.Current().mId.mName = "Other";
    // The name was changed by hand just before, so loading "Deep" a second time would show.
    Loader().LoadPreparedPreset();
    EXPECT_EQ("Other", manager.Current().mId.mName);
}

// The last argument of InitPresetToLoad decides the mark: with true the preset counts as modified
// after the load, with false, as in the test above, it doesn't.
TEST_F(PresetLoaderTest, MarkModifiedLoadTellsTheListenersOfTheChangedInformation)
{
    const std::string path = WritePreset("Deep", "1.0");
    ASSERT_EQ(PresetLoader::kPrepared, Loader().InitPresetToLoad(0, path, kMajorOneProduct, true, true));
    listener.heard.clear();
    Loader().LoadPreparedPreset();
    EXPECT_TRUE(manager.IsModified());
    EXPECT_EQ(Heard({"current", "current"}), listener.heard); // the load, then the information
}

TEST_F(PresetLoaderTest, FailedPreparationsLeaveTheCurrentPresetAndLoadNothing)
{
    manager.Current().mId = MakeId("Pack", "Kept");
    const std::string corrupt = dir + "/corrupt";
    {
        // The inner block closes the stream, so the text is on disk before the loader opens the
        // file.
        std::ofstream out(corrupt);
        out << "not a preset";
    }
    struct Case
    {
        std::string path;
        std::int32_t result;
    };
    // The results tell the stages apart: a path that can't be opened, a file whose content is no
    // preset, and a well-formed preset whose major version 3 is above the product's 1.
    const Case cases[] = {{dir + "/missing", PresetLoader::kFileNotOpened},
                          {corrupt, PresetLoader::kFileNotRead},
                          {WritePreset("Newer", "3.0"), PresetLoader::kFileNotRead}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        manager.hooks.clear();
        EXPECT_EQ(c.result, Loader().InitPresetToLoad(0, c.path, kMajorOneProduct, true, false));
        // The undo record opened for the load is taken back: nothing will load.
        EXPECT_EQ(std::vector<std::string>({"begin undo 0", "cancel undo"}), manager.hooks);
        Loader().LoadPreparedPreset();
        EXPECT_EQ("Kept", manager.Current().mId.mName);
        EXPECT_FALSE(manager.IsModified());
        EXPECT_FLOAT_EQ(0.1f, manager.Wrapper().Value("Cutoff"));
    }
    // The record is not cleared between the cases, so this covers all three failures at once.
    EXPECT_EQ(Heard{}, listener.heard);
}

TEST_F(PresetLoaderTest, MissingFileForASlotPreparesTheCurrentPresetWithoutThatSlot)
{
    // This is a reference to the manager's own preset, so the checks below see what the
    // preparation did to it.
    PresetData& current = manager.Current();
    current.mId = MakeId("Pack", "Multi", Velquin::kHostInstrumentProduct);
    current.mId.mMulti = 1;
    current.mChildren = {MakeId("A", "One", kMajorOneProduct), MakeId("B", "Two", kMajorOneProduct)};
    current.mNestedChildren.resize(2);
    listener.heard.clear();

    ASSERT_EQ(PresetLoader::kPrepared,
              Loader().InitPresetToLoad(2, dir + "/missing", Velquin::kHostInstrumentProduct, true, false));
    // The preparation already marks the current preset modified and tells the listeners.
    EXPECT_TRUE(manager.IsModified());
    EXPECT_EQ(Heard({"modified Multi 2 -1"}), listener.heard);
    // The copy is taken after the preparation, so it includes whatever that changed in the current
    // preset. Only the removal of slot 2 then separates it from the prepared preset, and the
    // current preset itself still has the slot.
    PresetData expected = current;
    expected.RemoveSlot(2);
    EXPECT_EQ(expected, Loader().mPresetToLoad);
    EXPECT_EQ(2, Loader().mSlot);
}

TEST_F(PresetLoaderTest, PathsThatAreNoFileAndSlotsThePresetLacksPrepareNothing)
{
    manager.Current().mId = MakeId("Pack", "Kept"); // a single preset: it has no slot to empty
    const std::string good = WritePreset("Good", "1.0");
    struct Case
    {
        const char* what;
        std::int32_t slot;
        std::string path;
        std::int32_t result;
    };
    // Slot 0 stands for the whole preset, 1 and 2 for its slots. An unopenable path gives
    // kFileNotOpened for slot 0. For slot 1 or 2 the loader falls back to emptying that slot,
    // which a single preset doesn't have, so the result is kFileNotRead. A slot outside 0 to 2 is
    // refused even with a good file.
    const Case cases[] = {
        {"a device never ends", 0, "/dev/zero", PresetLoader::kFileNotOpened},
        {"a folder", 0, dir, PresetLoader::kFileNotOpened},
        {"a negative slot", -1, good, PresetLoader::kFileNotRead},
        {"a third slot", 3, good, PresetLoader::kFileNotRead},
        {"a missing file for a slot of a single preset", 2, dir + "/missing", PresetLoader::kFileNotRead},
        {"a device for a slot of a single preset", 1, "/dev/zero", PresetLoader::kFileNotRead},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        manager.hooks.clear();
        listener.heard.clear();
        EXPECT_EQ(c.result, Loader().InitPresetToLoad(c.slot, c.path, kMajorOneProduct, true, false));
        EXPECT_FALSE(Loader().HasPreparedPreset());
        // An undo record left open would cover a load that never happens, so the last hook has to
        // take it back.
        EXPECT_EQ("cancel undo", manager.hooks.back());
        Loader().LoadPreparedPreset();
        EXPECT_EQ("Kept", manager.Current().mId.mName);
        EXPECT_FALSE(manager.IsModified());
        EXPECT_EQ(Heard{}, listener.heard);
    }
}

} // namespace
