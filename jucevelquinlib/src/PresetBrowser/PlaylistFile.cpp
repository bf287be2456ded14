// The playlist file "plugin.concert.xml": written from the database after every reload, read once per
// start to rebuild the product's playlists in the database. A file that could not be read whole is
// backed up beside itself before it is rewritten.
#include "jucevelquinlib/src/PresetBrowser/PlaylistController.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/xml_tools/XmlTools.h"
#include "basictools/xml_tools/XmlWriter.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/Project/ProjectManager.h"
#include "jucevelquinlib/src/PresetBrowser/PlaylistInternal.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include <ctime>

namespace fs = std::filesystem;

namespace Velquin::JuceVelquinLib {

using namespace PlaylistInternal;

namespace {

constexpr std::size_t kPresetPathParts = 4; // <random>/User/<pack>/<name>

constexpr char kLegacyFileName[] = "plugin.playlist.xml";

// Paths of presets saved before a product was renumbered: "<product> <old>" becomes "<product> <new>".
std::string ApplyLegacyProductRenames(std::string path)
{
    for (const auto& [product, versions] : ProductLegacyVersions)
    {
        const std::string name = GetProductName(static_cast<std::int32_t>(product));
        if (!name.empty())
            path = ReplaceAll(path, name + " " + Decimal(versions.first), name + " " + Decimal(versions.second));
    }
    return path;
}

// The legacy file's integers, read as atoi would: leading digits, 0 for none.
std::int32_t LegacyInteger(const XmlNode* node, const char* name)
{
    return static_cast<std::int32_t>(ParseLeadingDouble(GetRequiredStringAttribute(node, name)));
}

// Relative to the presets root, and never above it.
bool IsLegacyItemPath(const std::string& path)
{
    for (const auto& part : fs::u8path(path))
        if (part == "..")
            return false;
    return !path.empty();
}

// Four plain names: nothing that climbs, roots or names a folder twice.
bool IsPresetPathInPlaylist(const std::string& path)
{
    std::size_t parts = 0;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t slash = path.find('/', start);
        if (!IsSafePathPart(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start)))
            return false;
        ++parts;
        if (slash == std::string::npos)
            return parts == kPresetPathParts;
        start = slash + 1;
    }
}

// The last four components of an absolute path; the path itself otherwise.
std::string RelativePresetPath(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return path;
    std::size_t cut = path.size();
    for (std::size_t found = 0; found < kPresetPathParts && cut != std::string::npos; ++found)
        cut = cut == 0 ? std::string::npos : path.rfind('/', cut - 1);
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

void PlaylistController::InitFromFile()
{
    mInitializedFromFile = true;
    if (!fs::exists(fs::u8path(mPlaylistXmlFilePath)))
    {
        ReloadPlaylists();
        ProjectManager* projects = mBrowserController->GetProjectManager();
        const std::string current = projects != nullptr ? projects->ReadCurrentProjectName() : std::string();
        // A fresh data folder has no playlists and no project yet: nothing was lost.
        if (mPlaylists.empty() && current.empty())
            VLOG(LogChannel::kPreset, CLog::kNotice, "[Playlist] Playlist XML File ", mPlaylistXmlFilePath,
                 " does not exist yet: no playlists.");
        else
            VLOG(LogChannel::kPreset, CLog::kError, "[Playlist] Playlist XML File ", mPlaylistXmlFilePath,
                 " could not be found ! Presets might have been lost.");
        NotifyPlaylistsReady();
        // The current project holds the playlists the file would have.
        if (!current.empty())
            projects->LoadProject(current, true, true);
        return;
    }
    std::vector<Playlist> playlists;
    if (!ParseFromFile(playlists, mPlaylistXmlFilePath))
    {
        VLOG(LogChannel::kInit, CLog::kError, "Failed to parse playlist file.");
        return;
    }
    PurgePlaylistsFromDB(playlists);
    LoadFromFileIntoDB(playlists);
    NotifyPlaylistsReady();
}

bool PlaylistController::ParseFromFile(std::vector<Playlist>& playlists, const std::string& path)
{
    playlists.clear();
    if (!fs::exists(fs::u8path(path)))
    {
        VLOG(LogChannel::kGui, CLog::kInfo, " File not found : ", path);
        return false;
    }
    try
    {
        XmlDocument document;
        std::string text;
        const XmlNode* root = ReadXmlRootNode(path, document, text, false);
        if (!root)
        {
            VLOG(LogChannel::kGui, CLog::kError, " Error on opening playlist XML file : ", path);
            return false;
        }
        bool skipped = false;
        for (const XmlNode* node = root->first_node("playlist"); node; node = node->next_sibling("playlist"))
        {
            Playlist playlist;
            playlist.mIdx = static_cast<std::int32_t>(playlists.size());
            playlist.mName = GetRequiredStringAttribute(node, "name");
            if (!IsValidPlaylistName(playlist.mName))
            {
                VLOG(LogChannel::kGui, CLog::kError, "Playlist name ", playlist.mName, " in ", path,
                     " is not a folder name: skipped");
                skipped = true;
                continue;
            }
            for (const XmlNode* preset = node->first_node("preset"); preset; preset = preset->next_sibling("preset"))
            {
                PlaylistItem item;
                item.mFilePath = ApplyLegacyProductRenames(GetRequiredStringAttribute(preset, "path"));
                if (!IsPresetPathInPlaylist(item.mFilePath))
                {
                    VLOG(LogChannel::kGui, CLog::kError, "Preset path ", item.mFilePath, " of playlist ",
                         playlist.mName, " is not four plain names: skipped");
                    skipped = true;
                    continue;
                }
                const XmlAttribute* name = preset->first_attribute("name");
                item.mName = name ? std::string(name->value(), name->value_size())
                                  : item.mFilePath.substr(item.mFilePath.rfind('/') + 1);
                item.mNumber = static_cast<std::int32_t>(playlist.mItems.size());
                playlist.mItems.push_back(std::move(item));
            }
            playlists.push_back(std::move(playlist));
        }
        // What was left out goes with the next rewrite: the file as it was stays beside it.
        if (skipped)
            BackupFile(path);
        return true;
    }
    catch (const std::exception& e)
    {
        BackupFile(path);
        VLOG(LogChannel::kGui, CLog::kError, "[XML] Error on parse playlist file ", path, " : ", e.what());
    }
    catch (...)
    {
        BackupFile(path);
        VLOG(LogChannel::kGui, CLog::kError, "[XML] Error on parse playlist file ", path);
    }
    playlists.clear();
    return false;
}

void PlaylistController::PurgePlaylistsFromDB(const std::vector<Playlist>& playlists)
{
    mEntries.clear();
    mPlaylists.clear();
    mCurrentEntryIndex = -1;
    mBrowsedEntryIndex = -1;
    SqlValues keep{Instrument()};
    std::string placeholders;
    for (const Playlist& playlist : playlists)
        for (const PlaylistItem& item : playlist.mItems)
        {
            placeholders += placeholders.empty() ? "?" : ", ?";
            keep.emplace_back(mPlaylistFolder + "/" + playlist.mName + "/" + item.mFilePath);
        }
    DatabaseTransaction transaction(mDatabase);
    std::vector<std::string> stale;
    mDatabase.execute("SELECT Preset_Playlists.preset_key FROM Preset_Id, Preset_Playlists, Playlists WHERE "
                      "Preset_Playlists.playlist_key = Playlists.key_id AND Preset_Id.key_id = "
                      "Preset_Playlists.preset_key AND instrument_id = ? AND Preset_Id.file_path NOT IN (" +
                          placeholders + ")",
                      keep, StringListCallback, &stale);
    mDatabase.execute("DELETE FROM Preset_Playlists WHERE key_id IN (SELECT Preset_Playlists.key_id FROM "
                      "Preset_Playlists, Playlists WHERE Preset_Playlists.playlist_key = Playlists.key_id AND "
                      "instrument_id = ?)",
                      {Instrument()});
    for (const std::string& key : stale)
    {
        mDatabase.execute("DELETE FROM Preset_Characteristics WHERE preset_key = ?", {ToInteger(key)});
        mDatabase.execute("DELETE FROM Preset_Id WHERE key_id = ?", {ToInteger(key)});
    }
    mDatabase.execute("DELETE FROM Playlists WHERE instrument_id = ?", {Instrument()});
    transaction.Commit();
}

void PlaylistController::LoadFromFileIntoDB(const std::vector<Playlist>& playlists)
{
    ProjectManager* projects = mBrowserController->GetProjectManager();
    const bool wasModified = projects && projects->IsModified();
    mReloadSuspended = true;
    bool error = false;
    std::int32_t position = 0;
    for (const Playlist& playlist : playlists)
    {
        if (!CreatePlaylist(playlist.mName, position, false))
        {
            VLOG(LogChannel::kPreset, CLog::kError, "[Playlist] Playlist ", playlist.mName, " could not be created.");
            error = true;
            continue;
        }
        const std::string key = PlaylistKey(position);
        if (key.empty())
        {
            VLOG(LogChannel::kPreset, CLog::kError, "[Playlist] Playlist ", playlist.mName, " not found on database.");
            error = true;
            continue;
        }
        ++position;
        std::int64_t number = 0;
        for (const PlaylistItem& item : playlist.mItems)
        {
            const std::string full = mPlaylistFolder + "/" + playlist.mName + "/" + item.mFilePath;
            std::string presetKey;
            mDatabase.execute("SELECT key_id FROM Preset_Id WHERE file_path = ?", {full}, presetKey);
            if (presetKey.empty())
            {
                PresetData preset;
                if (!fs::is_regular_file(fs::u8path(full)) || !PresetData::ReadPresetFile(full, preset, true, true))
                {
                    VLOG(LogChannel::kInternal, CLog::kError, "Preset file ", full, " not found or couldn't be read.");
                    error = true;
                    continue;
                }
                const std::int32_t added = mBrowserController->addPresetFromFile(preset.mId, full, 0, false, true);
                if (added < 0)
                {
                    VLOG(LogChannel::kInternal, CLog::kError, "Adding Preset file ", full, " to db failed.");
                    error = true;
                    continue;
                }
                presetKey = Decimal(added);
            }
            mDatabase.execute("INSERT OR REPLACE INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (?, ?, ?)",
                              {ToInteger(presetKey), ToInteger(key), number++});
        }
    }
    if (error)
        BackupFile(mPlaylistXmlFilePath);
    mReloadSuspended = false;
    ReloadPlaylists();
    // Reading the file back is no change of the project.
    if (projects && !wasModified)
        projects->SetModified(false);
}

bool PlaylistController::SaveToFile()
{
    // Until the file was read, the playlists held here may lag behind it: it is not overwritten.
    if (!mInitializedFromFile && (mPlaylists.empty() || fs::exists(fs::u8path(mPlaylistXmlFilePath))))
    {
        VLOG(LogChannel::kGui, mPlaylists.empty() ? CLog::kError : CLog::kNotice,
             " Cannot save playlist to file because playlist have not been initialized from file.");
        return false;
    }
    if (mPlaylistXmlFilePath.empty())
    {
        VLOG(LogChannel::kGui, CLog::kError, " Cannot save playlist to file because mPlaylistXmlFilePath is empty");
        return false;
    }
    try
    {
        XmlDocument document;
        XmlNode* root = CreateXmlDocument(&document);
        if (!root)
        {
            VLOG(LogChannel::kGui, CLog::kError, " Error on opening playlist XML document.");
            return false;
        }
        for (const Playlist& playlist : mPlaylists)
        {
            XmlNode* node = XmlAppendNode(document, "playlist", root);
            XmlAppendAttribute(document, node, "name", playlist.mName);
            for (const PlaylistItem& item : playlist.mItems)
                if (!item.mName.empty() && !item.mFilePath.empty())
                    XmlAppendNodeWithAttributes(document, "preset", node, "name", item.mName, "path",
                                                RelativePresetPath(item.mFilePath));
        }
        if (!WriteXmlFile(mPlaylistXmlFilePath, &document))
        {
            VLOG(LogChannel::kGui, CLog::kError, " Failed to save playlist on file ", mPlaylistXmlFilePath);
            return false;
        }
        mInitializedFromFile = true;
        return true;
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "[XML] Error on write playlist file ", mPlaylistXmlFilePath, " : ", e.what());
    }
    catch (...)
    {
        VLOG(LogChannel::kGui, CLog::kError, "[XML] Error on write playlist file ", mPlaylistXmlFilePath);
    }
    return false;
}

void PlaylistController::BackupFile(const std::string& path)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof(stamp), "%Y_%m_%d-%Hh%M_%S", &local);
    const std::string backup = path + ".bck_" + stamp;
    try
    {
        fs::copy_file(fs::u8path(path), fs::u8path(backup), fs::copy_options::overwrite_existing);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "[XML] Error on backup playlist file ", path, " to ", backup, " : ",
             e.what());
    }
    catch (...)
    {
        VLOG(LogChannel::kGui, CLog::kError, "[XML] Error on write playlist file ", path, " to ", backup);
    }
}

// ------------------------------------------------------------------------------------- legacy file

bool PlaylistController::ImportPlaylistLegacy()
{
    const fs::path user = fs::u8path(mPlaylistFolder).parent_path();
    fs::path file = user / kLegacyFileName;
    if (!fs::exists(file))
        file = user / "User" / kLegacyFileName;
    if (!fs::exists(file))
        return true;
    const std::string path = Generic(file);

    std::vector<Playlist> playlists;
    try
    {
        XmlDocument document;
        std::string text;
        const XmlNode* root = ReadXmlRootNode(path, document, text, false);
        if (!root)
            throw std::runtime_error("Error on opening playlist XML file : " + path);
        for (const XmlNode* node = root->first_node("playlist"); node; node = node->next_sibling("playlist"))
        {
            Playlist playlist;
            playlist.mIdx = LegacyInteger(node, "idx");
            playlist.mName = GetRequiredStringAttribute(node, "name");
            for (const XmlNode* entry = node->first_node("item"); entry; entry = entry->next_sibling("item"))
            {
                PlaylistItem item;
                item.mNumber = LegacyInteger(entry, "idx");
                item.mFilePath = ApplyLegacyProductRenames(GetRequiredStringAttribute(entry, "path"));
                playlist.mItems.push_back(std::move(item));
            }
            playlists.push_back(std::move(playlist));
        }
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "[XML] Error on parse playlist file ", path, " : ", e.what());
        return true;
    }
    catch (...)
    {
        VLOG(LogChannel::kGui, CLog::kError, "[XML] Error on parse playlist file ", path);
        return true;
    }

    // The playlists the product already has stay: the file is read first, so that the rewrite at the end
    // keeps them, and the legacy ones come after them in file order.
    if (!mInitializedFromFile)
        InitFromFile();
    // The item paths follow the root directly: they start with their own separator.
    const std::string presetsRoot = mBrowserController->GetPresetsRoot();
    std::int32_t created = 0;
    for (const Playlist& playlist : playlists)
    {
        const std::int32_t position = GetPlaylistCount();
        if (!CreatePlaylist(playlist.mName, position, true) || GetPlaylistCount() != position + 1)
        {
            VLOG(LogChannel::kGui, CLog::kError, "Legacy playlist ", playlist.mName, " could not be created: skipped");
            continue;
        }
        ++created;
        std::vector<std::string> paths;
        for (const PlaylistItem& item : playlist.mItems)
        {
            if (IsLegacyItemPath(item.mFilePath))
                paths.push_back(presetsRoot + item.mFilePath);
            else
                VLOG(LogChannel::kGui, CLog::kError, "Legacy playlist item ", item.mFilePath, " of ", playlist.mName,
                     " leaves the presets folder: skipped");
        }
        DropInConcert(paths, position, -1);
    }
    ReloadPlaylists();
    std::error_code error;
    if (!fs::remove(file, error))
        VLOG(LogChannel::kGui, CLog::kError, "Legacy playlist file ", path, " could not be removed: ", error.message());
    return created > 0;
}

} // namespace Velquin::JuceVelquinLib
