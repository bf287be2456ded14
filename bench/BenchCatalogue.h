#pragma once
// The generated preset catalogue that the catalogue and preset list benchmarks query: count presets, one in
// six named "Warm ...", six types, two styles and two tags each, thirteen comments, twenty packs of which
// fifteen are factory packs. Written once per count and run into a temporary folder, removed at exit.
#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserConstants.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace VelquinBench {

// Temporary folders by count, removed at exit.
struct GeneratedFolders
{
    std::map<int, std::string> mByCount;
    ~GeneratedFolders()
    {
        std::error_code ignored;
        for (const auto& entry : mByCount)
            std::filesystem::remove_all(entry.second, ignored);
    }
};

// A new temporary folder named after prefix.
inline std::string MakeTemporaryFolder(const std::string& prefix)
{
    std::string folder = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(folder.data()))
        std::abort();
    return folder;
}

// Writes count generated presets into the controller's catalogue, their paths under folder.
inline void FillCatalogue(Velquin::JuceVelquinLib::PresetBrowserController& controller, const std::string& folder,
                          int count)
{
    using namespace Velquin;
    using namespace Velquin::JuceVelquinLib;
    static const char* const kWords[] = {"Warm", "Cold", "Deep", "Soft", "Hard", "Wide"};
    static const char* const kTypes[] = {"Bass", "Lead", "Pad", "Keys", "FX", "Drum"};
    controller.AddAllVariations();
    DatabaseTransaction transaction(controller.GetModel().GetDatabase());
    for (int n = 0; n < count; ++n)
    {
        PresetDataId id("Pack " + std::to_string(n % 20), std::string(kWords[n % 6]) + " Preset " + std::to_string(n),
                        kTypes[(n / 6) % 6], "Designer " + std::to_string(n % 5));
        id.mInstrument = GetCurrentProductIndex();
        id.mIsFactory = n % 20 < 15;
        id.mCharacteristics = {"Dark", n % 3 ? "Bright" : "Acid"};
        id.mTags = {"tag " + std::to_string(n % 7), "tag " + std::to_string(n % 11)};
        id.mComment = "comment " + std::to_string(n % 13);
        controller.AddOrUpdatePreset(id, folder + "/" + id.mPack + "/" + id.mName, 1, false);
    }
    transaction.Commit();
}

// The folder holding the catalogue of count presets (its file is kDatabaseFileName there).
inline const std::string& GeneratedCatalogueFolder(int count)
{
    using namespace Velquin;
    using namespace Velquin::JuceVelquinLib;
    static GeneratedFolders folders;
    std::string& folder = folders.mByCount[count];
    if (!folder.empty())
        return folder;
    folder = MakeTemporaryFolder("velquin-bench-catalogue");
    PresetBrowserController controller(folder + "/" + kDatabaseFileName, nullptr, {kCurrentProductDisplayName});
    FillCatalogue(controller, folder, count);
    // As an instance's scan leaves it: with the name lists' indexes (without a scan, the first list makes them),
    // and as a browser that opened it before leaves it: with the filter and link indexes. Its connection
    // closes here, so the file has no write-ahead log: every case starts from this file, whichever ran before.
    controller.GetPackNames(2);
    controller.SetUpFilterPanes(false);
    return folder;
}

inline std::string GeneratedCatalogueFile(int count)
{
    return GeneratedCatalogueFolder(count) + "/" + Velquin::JuceVelquinLib::kDatabaseFileName;
}

} // namespace VelquinBench
