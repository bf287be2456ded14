// velquin-preset-catalogue: generated preset files and the preset database over them.
//   write <presets-root> <count> [pack]   writes <count> varied presets (quotes, "--", non-ASCII names)
//   scan <presets-root> [ahead]           brings <presets-root>/db.db3 up to date with the folders; with
//                                         ahead, its clock runs that many seconds ahead (a later start)
//   save <presets-root> <count> <label>   saves <count> presets and marks every other one favourite,
//                                         through the same calls as the plug-in (for two processes at once)
//   list <presets-root> [option...]        prints the browser's result rows (name, pack, type, search rank
//                                         order, featured) for: search=<text> styles=<a,b> types=<a,b>
//                                         packs=<a,b> sort=<first>,<second>[,desc] favfirst random
// Everything is written below <presets-root>; the plug-in's own product folder holds the presets. A pack
// name goes through the plug-in's own checks: one that is not a plain file name is refused.
// Exit codes: 0 done; 1 the catalogue or a file could not be used (the message says why); 2 usage;
// 75 another instance holds the catalogue's update (try again later).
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

constexpr int kFailed = 1;
constexpr int kUsageError = 2;
constexpr int kTryLater = 75; // EX_TEMPFAIL

const char* const kUsage = "usage: velquin-preset-catalogue write <presets-root> <count> [pack]\n"
                           "       velquin-preset-catalogue scan <presets-root> [seconds-ahead]\n"
                           "       velquin-preset-catalogue save <presets-root> <count> <label>\n"
                           "       velquin-preset-catalogue list <presets-root> [search=<text>] [styles=<a,b>] "
                           "[types=<a,b>] [packs=<a,b>] [sort=<first>,<second>[,desc]] [favfirst] [random]\n";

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

// The preset's file as the plug-in places it; empty (and said) for a name or pack that is no file name.
std::string PresetPath(const std::string& root, const PresetDataId& id)
{
    const std::string path = id.GetFilePath(root + "/" + kCurrentProductDisplayName);
    if (path.empty())
        std::cerr << "error: the pack \"" << id.mPack << "\" or the name \"" << id.mName
                  << "\" is not a plain file name\n";
    return path;
}

int Write(const std::string& root, int count, const std::string& pack)
{
    for (int n = 0; n < count; ++n)
    {
        PresetData preset;
        preset.mId = MakeId(n, pack, true);
        preset.mValues["Gain"] = static_cast<float>(n % 100) / 100.f;
        const std::string path = PresetPath(root, preset.mId);
        if (path.empty())
            return kFailed;
        if (!PresetData::WritePresetFile(path, preset))
        {
            std::cerr << "cannot write " << path << "\n";
            return kFailed;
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

// The catalogue's problem, said on the error stream; true when there is one.
bool Refused(PresetBrowserController& controller)
{
    const CatalogueStatus& status = controller.GetModel().GetCatalogueStatus();
    if (status.mProblem == CatalogueProblem::None)
        return false;
    std::cerr << "error: " << status.mMessage << "\n";
    return true;
}

int Scan(const std::string& root, std::uint64_t ahead)
{
    auto controller = Open(root, ahead);
    if (Refused(*controller))
        return kFailed;
    controller->StartDatabaseUpdate(false);
    if (Refused(*controller))
        return kFailed;
    // An instance that found the update claimed, or the file locked, takes a stale claim over on its
    // timer's next tick; otherwise it has scanned nothing.
    bool scanned = !controller->IsUpdateInProgress();
    if (!scanned)
    {
        controller->timerCallback(0);
        scanned = controller->HasUpdateJob();
        controller->WaitForUpdateJob();
    }
    std::string count;
    controller->GetModel().GetDatabase().execute("SELECT COUNT(*) FROM Preset_Id", count);
    std::cout << (scanned ? "" : "another instance holds the update; ") << count << " presets in the catalogue\n";
    return scanned ? 0 : kTryLater;
}

int Save(const std::string& root, int count, const std::string& label)
{
    auto controller = Open(root);
    if (Refused(*controller))
        return kFailed;
    std::vector<std::int64_t> favourites;
    for (int n = 0; n < count; ++n)
    {
        PresetData preset;
        preset.mId = MakeId(n, "Saved " + label, false);
        const std::string path = PresetPath(root, preset.mId);
        if (path.empty())
            return kFailed;
        if (!PresetData::WritePresetFile(path, preset))
            return kFailed;
        const std::int32_t key = controller->AddOrUpdatePreset(preset.mId, path, 0, true);
        if (key <= 0)
        {
            std::cerr << "no row for " << path << "\n";
            return kFailed;
        }
        if (n % 2 == 0)
            favourites.push_back(key);
    }
    controller->SetFavorites(favourites, true);
    std::cout << "saved " << count << " presets, " << favourites.size() << " favourites\n";
    return 0;
}

std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= text.size())
    {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string::npos ? text.size() : comma;
        if (end > start)
            items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

int List(const std::string& root, const std::vector<std::string>& options)
{
    auto controller = Open(root);
    if (Refused(*controller))
        return kFailed;
    controller->SetUpFilterPanes();
    std::string search;
    bool favoritesFirst = false;
    std::int32_t first = 6;
    std::int32_t second = 2;
    bool descending = false;
    for (const std::string& option : options)
    {
        const std::size_t equals = option.find('=');
        const std::string name = option.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : option.substr(equals + 1);
        if (name == "search")
            search = value;
        else if (name == "styles")
            controller->GetCharacteristicsController().SetSelectedItems(SplitList(value), false);
        else if (name == "types")
            controller->GetTypesController().SetSelectedItems(SplitList(value), false);
        else if (name == "packs")
            controller->GetPacksController().SetSelectedItems(SplitList(value), false);
        else if (name == "favfirst")
            favoritesFirst = true;
        else if (name == "random")
            controller->SetRandomOrder(1);
        else if (name == "sort")
        {
            const std::vector<std::string> kinds = SplitList(value);
            first = kinds.size() > 0 ? std::stoi(kinds[0]) : first;
            second = kinds.size() > 1 ? std::stoi(kinds[1]) : second;
            descending = kinds.size() > 2 && kinds[2] == "desc";
        }
        else
        {
            std::cerr << "unknown option " << option << "\n" << kUsage;
            return kUsageError;
        }
    }
    controller->filterPresetList(search, favoritesFirst, first, descending, second, false);
    for (const PresetRow& row : controller->GetModel().mRows)
        std::cout << row.mId.mName << "\t" << row.mId.mPack << "\t" << row.mId.mType << "\t"
                  << (row.mId.mIsFavorite ? "favourite" : "-") << "\t" << (row.mFeatured ? "featured" : "-") << "\n";
    std::cout << controller->GetModel().mRows.size() << " presets listed\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2)
    {
        std::cerr << kUsage;
        return kUsageError;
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
        if (args[0] == "list")
            return List(root, {args.begin() + 2, args.end()});
    }
    catch (const std::exception& e)
    {
        std::cerr << "error: " << e.what() << "\n";
        return kFailed;
    }
    std::cerr << kUsage;
    return kUsageError;
}
