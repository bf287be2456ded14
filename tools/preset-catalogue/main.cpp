// velquin-preset-catalogue: generated preset files and the preset database over them.
//   write <presets-root> <count> [pack]   writes <count> varied presets (quotes, "--", non-ASCII names)
//   scan <presets-root> [ahead]           brings <presets-root>/db.db3 up to date with the folders; with
//                                         ahead, its clock runs that many seconds ahead (a later start)
//   save <presets-root> <count> <label>   saves <count> presets and marks every other one favourite,
//                                         through the same calls as the plug-in (for two processes at once)
// Everything is written below <presets-root>; the plug-in's own product folder holds the presets.
#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserConstants.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include <juce_events/juce_events.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace Velquin;
using namespace Velquin::JuceVelquinLib;

const char* const kUsage = "usage: velquin-preset-catalogue write <presets-root> <count> [pack]\n"
                           "       velquin-preset-catalogue scan <presets-root> [seconds-ahead]\n"
                           "       velquin-preset-catalogue save <presets-root> <count> <label>\n";

const std::vector<std::string> kNames = {"It's \"Warm\"", "-- Lead", "Überbass", "Pad ✓", "'; DROP TABLE x; --",
                                         "Plain"};
const std::vector<std::string> kTypes = {"Bass", "Lead", "Pad", "Keys"};
const std::vector<std::string> kCharacteristics = {"Dark", "Bright", "Acid", "Soft", "Complex"};

PresetDataId MakeId(int n, const std::string& pack, bool factory)
{
    PresetDataId id(pack, kNames[static_cast<std::size_t>(n) % kNames.size()] + " " + std::to_string(n),
                    kTypes[static_cast<std::size_t>(n) % kTypes.size()], n % 3 == 0 ? "Ann O'Neil" : "Bo");
    id.mInstrument = GetCurrentProductIndex();
    id.mIsFactory = factory;
    id.mCharacteristics = {kCharacteristics[static_cast<std::size_t>(n) % kCharacteristics.size()],
                           kCharacteristics[static_cast<std::size_t>(n + 2) % kCharacteristics.size()]};
    id.mTags = {"tag " + std::to_string(n % 7)};
    id.mComment = "generated preset #" + std::to_string(n) + " -- it's fine";
    return id;
}

std::string PresetPath(const std::string& root, const PresetDataId& id)
{
    return root + "/" + kCurrentProductDisplayName + "/" + (id.mIsFactory ? "Factory" : "User") + "/" + id.mPack +
           "/" + id.mName;
}

int Write(const std::string& root, int count, const std::string& pack)
{
    for (int n = 0; n < count; ++n)
    {
        PresetData preset;
        preset.mId = MakeId(n, pack, true);
        preset.mValues["Gain"] = static_cast<float>(n % 100) / 100.f;
        const std::string path = PresetPath(root, preset.mId);
        fs::create_directories(fs::path(path).parent_path());
        if (!PresetData::WritePresetFile(path, preset))
        {
            std::cerr << "cannot write " << path << "\n";
            return 1;
        }
    }
    std::cout << "wrote " << count << " presets\n";
    return 0;
}

std::unique_ptr<PresetBrowserController> Open(const std::string& root, std::uint64_t ahead = 0)
{
    return std::make_unique<PresetBrowserController>(
        root + "/" + kDatabaseFileName, nullptr, std::vector<std::string>{kCurrentProductDisplayName},
        kSQLiteLibraryName, [ahead] { return GetCurrentTimeInSeconds() + ahead; });
}

int Scan(const std::string& root, std::uint64_t ahead)
{
    auto controller = Open(root, ahead);
    controller->StartDatabaseUpdate(false);
    // An instance that found the update claimed takes a stale claim over on its timer's next tick.
    if (controller->IsUpdateInProgress())
    {
        controller->timerCallback(0);
        controller->WaitForUpdateJob();
    }
    std::string count;
    controller->GetModel().GetDatabase().execute("SELECT COUNT(*) FROM Preset_Id", count);
    std::cout << (controller->IsUpdateInProgress() ? "another instance holds the update; " : "") << count
              << " presets in the catalogue\n";
    return 0;
}

int Save(const std::string& root, int count, const std::string& label)
{
    auto controller = Open(root);
    std::vector<std::int64_t> favourites;
    for (int n = 0; n < count; ++n)
    {
        PresetData preset;
        preset.mId = MakeId(n, "Saved " + label, false);
        const std::string path = PresetPath(root, preset.mId);
        fs::create_directories(fs::path(path).parent_path());
        if (!PresetData::WritePresetFile(path, preset))
            return 1;
        const std::int32_t key = controller->AddOrUpdatePreset(preset.mId, path, 0, true);
        if (key <= 0)
        {
            std::cerr << "no row for " << path << "\n";
            return 1;
        }
        if (n % 2 == 0)
            favourites.push_back(key);
    }
    controller->SetFavorites(favourites, true);
    std::cout << "saved " << count << " presets, " << favourites.size() << " favourites\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2)
    {
        std::cerr << kUsage;
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    try
    {
        const std::string root = fs::absolute(args[1]).string();
        fs::create_directories(root);
        if (args[0] == "write" && args.size() >= 3)
            return Write(root, std::stoi(args[2]), args.size() >= 4 ? args[3] : "Generated");
        if (args[0] == "scan")
            return Scan(root, args.size() >= 3 ? std::stoull(args[2]) : 0);
        if (args[0] == "save" && args.size() >= 4)
            return Save(root, std::stoi(args[2]), args[3]);
    }
    catch (const std::exception& e)
    {
        std::cerr << "error: " << e.what() << "\n";
        return 1;
    }
    std::cerr << kUsage;
    return 2;
}
