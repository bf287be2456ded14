#include "wrapperlib/src/VST3/InitialPreset.h"

#include "basictools/CException.h"
#include "basictools/FileStampCache.h"
#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/XMLReader/XMLReader.h"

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

    for (const XmlNode* item = reader->GetRoot()->first_node(kFeaturedItemNode); item;
         item = item->next_sibling(kFeaturedItemNode))
    {
        const std::string path = GetRequiredStringAttribute(item, kFeaturedPathAttribute);
        if (Fits(path, productName, defaultName))
            return path;
    }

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

bool LoadInitPreset(const std::string& defaultName, PresetData& preset)
{
    try
    {
        const std::string root = JuceVelquinLib::GetPresetsRootFolder();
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
