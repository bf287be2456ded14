#include "wrapperlib/src/VST3/InitialPreset.h"

#include "basictools/CException.h"
#include "basictools/FileStampCache.h"
#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/XMLReader/XMLReader.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace Velquin {
namespace WrapperLib {

namespace fs = std::filesystem;
using JuceVelquinLib::PresetData;

const char* const kFeaturedPresetsFileName = "presets.featured.xml";
const char* const kFeaturedItemNode = "item";
const char* const kFeaturedPathAttribute = "path";
const char* const kFactoryPackFolder = "Factory";

namespace {


std::vector<std::string> SplitPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path)
    {
        if (c != '/')
        {
            part += c;
            continue;
        }
        if (!part.empty())
            parts.push_back(part);
        part.clear();
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

bool Fits(const std::string& path, const std::string& productName, const std::string& defaultName)
{
    const std::vector<std::string> parts = SplitPath(path);
    if (parts.size() < 2 || parts[0] != productName)
        return false;
    return defaultName.empty() || (parts.size() >= 3 && parts[2] == defaultName);
}

// The first regular file of the folder, in the order the file system lists it, whose name does not
// begin with "." (a one-character name always counts).
std::string FirstPresetFile(const fs::path& folder)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return std::string();
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(error) && (name.size() < 2 || name[0] != '.'))
            return name;
    }
    return std::string();
}

// Every instance of a process starts from the same preset file: it is read once and copied from then on, until
// the file changes.
FileStampCache<PresetData>& ReadPresets()
{
    static FileStampCache<PresetData> presets;
    return presets;
}

// The "path" of each item of a featured-presets file, in order, up to an item without one (its fault kept).
struct FeaturedItems
{
    std::vector<std::string> mPaths;
    std::exception_ptr mFault;
};

// Every instance of a process looks its initial preset up in the same featured-presets file: it is read once
// and its items kept, until the file changes.
FileStampCache<FeaturedItems>& ReadFeatured()
{
    static FileStampCache<FeaturedItems> featured;
    return featured;
}

} // namespace

std::string FindInitPresetPath(const std::string& productName, const std::string& presetsRoot,
                               const std::string& featuredFileName, const std::string& defaultName)
{
    if (productName.empty())
        return std::string();
    const std::string featured = presetsRoot + "/" + productName + "/" + featuredFileName;
    std::error_code error;
    if (!fs::is_regular_file(featured, error))
        return std::string();
    FileStamp stamp;
    const bool stamped = ReadFileStamp(featured, stamp);
    std::shared_ptr<const FeaturedItems> items = stamped ? ReadFeatured().Find(featured, stamp) : nullptr;
    if (!items)
    {
        std::unique_ptr<XMLReader> reader;
        try
        {
            reader = std::make_unique<XMLReader>(featured);
        }
        catch (const std::exception& e)
        {
            VLOG(LogChannel::kInit, CLog::kError, "unreadable featured presets file: ", e.what(), VLOG_VAL(featured));
            return std::string();
        }
        if (!reader->IsValid())
            return std::string();
        auto read = std::make_shared<FeaturedItems>();
        for (const XmlNode* item = reader->GetRoot()->first_node(kFeaturedItemNode); item;
             item = item->next_sibling(kFeaturedItemNode))
        {
            try
            {
                read->mPaths.push_back(GetRequiredStringAttribute(item, kFeaturedPathAttribute));
            }
            catch (...)
            {
                read->mFault = std::current_exception(); // thrown where the walk reaches it
                break;
            }
        }
        if (stamped)
            ReadFeatured().Keep(featured, stamp, read);
        items = std::move(read);
    }
    for (const std::string& path : items->mPaths)
        if (Fits(path, productName, defaultName))
            return path;
    if (items->mFault)
        std::rethrow_exception(items->mFault);

    const std::string folder = defaultName.empty() ? std::string(kFactoryPackFolder) : defaultName;
    const std::string relativeFolder = productName + "/" + kFactoryPackFolder + "/" + folder;
    const std::string file = FirstPresetFile(fs::path(presetsRoot + "/" + relativeFolder + "/"));
    return file.empty() ? std::string() : relativeFolder + "/" + file;
}

bool ReadInitPreset(const std::string& relativePath, const std::string& presetsRoot, PresetData& preset)
{
    const std::string path = presetsRoot.empty() ? relativePath : presetsRoot + "/" + relativePath;
    FileStamp stamp;
    const bool stamped = !relativePath.empty() && ReadFileStamp(path, stamp);
    if (stamped)
        if (const std::shared_ptr<const PresetData> kept = ReadPresets().Find(path, stamp))
        {
            preset = *kept;
            return true;
        }
    std::ifstream in;
    if (!relativePath.empty())
        in.open(path, std::ios::binary);
    if (relativePath.empty() || !in)
    {
        VLOG(LogChannel::kInit, CLog::kError, "Load preset failed [File not found] ", VLOG_NAMED("initPresetPath", relativePath),
             VLOG_NAMED("path", path));
        return false;
    }
    try
    {
        // Read aside: the caller's preset changes only when the whole file was read.
        PresetData read;
        PresetData::ReadFromStream(read, in);
        read.UpgradeLegacyData();
        // A file rewritten while it was read gets a new stamp: the next reader reads it again.
        if (stamped)
            ReadPresets().Keep(path, stamp, std::make_shared<const PresetData>(read));
        preset = std::move(read);
        return true;
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kInit, CLog::kError, "Read preset failed : ", e.what(), " ", VLOG_NAMED("initPresetPath", relativePath),
             VLOG_NAMED("path", path));
    }
    return false;
}

bool LoadInitPreset(const std::string& defaultName, PresetData& preset, const std::string& presetsRoot)
{
    try
    {
        const std::string root = presetsRoot.empty() ? JuceVelquinLib::GetPresetsRootFolder() : presetsRoot;
        const std::string relative = FindInitPresetPath(kCurrentProductDisplayName, root, kFeaturedPresetsFileName,
                                                        defaultName);
        return ReadInitPreset(relative, root, preset);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kInit, CLog::kError, "the initial preset could not be looked up: ", e.what(),
             VLOG_VAL(defaultName));
    }
    return false;
}

} // namespace WrapperLib
} // namespace Velquin
