#pragma once
// A presets root in a temporary folder, preset files written into it, a movable clock, and a second
// connection through which tests read what the code under test wrote.
#include "basictools/ProductTable.h"
#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/PresetBrowser/Database.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/time.h>

namespace Velquin::JuceVelquinLib::Testing {

namespace fs = std::filesystem;

class TempRoot
{
public:
    TempRoot()
    {
        std::string folder = (fs::temp_directory_path() / "velquin-db-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            throw std::runtime_error("cannot create a temporary folder");
        mPath = fs::canonical(folder).string();
    }
    ~TempRoot()
    {
        std::error_code ignored;
        fs::remove_all(mPath, ignored);
    }
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

inline std::vector<std::string> Column(Database& db, const std::string& query, const SqlValues& values = {})
{
    std::vector<std::string> list;
    db.execute(query, values, StringListCallback, &list);
    return list;
}

inline std::string Value(Database& db, const std::string& query, const SqlValues& values = {})
{
    std::string text;
    db.execute(query, values, text);
    return text;
}

inline void SetFileTime(const std::string& path, std::int64_t seconds)
{
    const timeval times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    utimes(path.c_str(), times);
}

// A presets root with "db.db3" and the plug-in's own product folder.
class PresetRootFixture : public ::testing::Test
{
protected:
    explicit PresetRootFixture(const std::string& logConfiguration = "database error\npreset error\ninit error\n")
        : mLog(logConfiguration)
    {
        mNow.store(1'700'000'000);
        fs::create_directories(Root());
    }

    // The presets root lies one level down, so that its parent (where "Shared" is) is the test's own.
    std::string Root() const { return mRoot.Path() + "/Presets"; }
    std::string DbPath() const { return Root() + "/db.db3"; }
    std::string ProductFolder() const { return Root() + "/" + kCurrentProductDisplayName; }
    DatabaseClock Clock()
    {
        return [this] { return mNow.load(); };
    }

    static PresetDataId MakeId(const std::string& pack, const std::string& name, bool factory = true)
    {
        PresetDataId id(pack, name, "Bass", "Designer");
        id.mInstrument = GetCurrentProductIndex();
        id.mIsFactory = factory;
        id.mCharacteristics = {"Dark", "Acid"};
        id.mTags = {"Warm"};
        id.mComment = "comment of " + name;
        return id;
    }

    // Writes a preset file at product folder / level / pack / name; answers its path.
    std::string WritePreset(const PresetDataId& id, const std::string& level = "Factory", std::string folder = "")
    {
        if (folder.empty())
            folder = ProductFolder();
        const std::string dir = folder + "/" + level + "/" + id.mPack;
        fs::create_directories(dir);
        const std::string path = dir + "/" + id.mName;
        PresetData preset;
        preset.mId = id;
        preset.mValues["Gain"] = 0.5f;
        EXPECT_TRUE(PresetData::WritePresetFile(path, preset)) << path;
        return path;
    }

    // count presets over six words (some beyond ASCII), three types, two packs, styles, tags and comments.
    void AddGeneratedPresets(PresetBrowserController& controller, int count = 240)
    {
        static const char* const kWords[] = {"Warm", "Cold", "Ölig", "Wide", "ΣΟΦΙΑ", "Straße"};
        static const char* const kTypes[] = {"Bass", "Lead", "Pad"};
        DatabaseTransaction transaction(controller.GetModel().GetDatabase());
        for (int n = 0; n < count; ++n)
        {
            PresetDataId id(n % 3 ? "Factory" : "Bob's", std::string(kWords[n % 6]) + " " + std::to_string(n),
                            kTypes[(n / 6) % 3], "Designer");
            id.mInstrument = GetCurrentProductIndex();
            id.mIsFactory = n % 3 != 0;
            id.mCharacteristics = {n % 2 ? "Dark" : "Acid"};
            id.mTags = {"tag " + std::to_string(n % 7), n % 5 ? "Über" : "wa wa"};
            id.mComment = n % 4 ? "comment " + std::to_string(n % 13) : "";
            EXPECT_GT(controller.AddOrUpdatePreset(id, ProductFolder() + "/Factory/" + id.mPack + "/" + id.mName, 1,
                                                   false),
                      0);
        }
        transaction.Commit();
    }

    std::unique_ptr<PresetBrowserController> MakeController()
    {
        auto controller = std::make_unique<PresetBrowserController>(
            DbPath(), nullptr, std::vector<std::string>{kCurrentProductDisplayName}, kSQLiteLibraryName, Clock());
        controller->SetUserDataFolder(UserDataFolder());
        return controller;
    }
    // Where the playlists go, never the user's own folder.
    std::string UserDataFolder() const { return mRoot.Path() + "/UserData"; }

    juce::ScopedJuceInitialiser_GUI mJuce;
    Velquin::Testing::LogCapture mLog;
    TempRoot mRoot;
    std::atomic<std::uint64_t> mNow{0};
};

} // namespace Velquin::JuceVelquinLib::Testing
