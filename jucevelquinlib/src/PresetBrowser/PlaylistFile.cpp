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

#include <algorithm>
#include <ctime>
#include <limits>
#include <set>

#include <utf8cpp/utf8.h>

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

// The legacy file's integers, read as atoi would (leading digits, 0 for none). A number no int holds
// (1e10, nan) is refused with the element it stands in.
bool ReadLegacyInteger(const XmlNode* node, const char* name, const std::string& file, std::int32_t& value)
{
    const std::string text = GetRequiredStringAttribute(node, name);
    const double number = ParseLeadingDouble(text);
    if (!(number >= static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
          number <= static_cast<double>(std::numeric_limits<std::int32_t>::max())))
    {
        VLOG(LogChannel::kGui, CLog::kError, "Legacy playlist file ", file, ": the ", node->name(), " attribute ", name,
             " \"", text, "\" is out of range: that ", node->name(), " is skipped");
        return false;
    }
    value = static_cast<std::int32_t>(number);
    return true;
}

// The item's file below the presets root, the item's path joined to it as a path; empty when that file
// would lie anywhere else.
std::string LegacyItemFile(const fs::path& root, const std::string& item)
{
    const fs::path relative = fs::u8path(item).relative_path();
    std::error_code error;
    const fs::path base = fs::weakly_canonical(root, error);
    if (relative.empty() || error || base.empty())
        return std::string();
    const fs::path full = fs::weakly_canonical(base / relative, error);
    if (error || !IsInside(full, base))
        return std::string();
    return Generic(full);
}

// The playlist copies' own folders: ten lowercase hexadecimal digits.
bool IsCopyFolderName(const std::string& name)
{
    return name.size() == 10 &&
           std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The temporaries the XML writer leaves beside the playlist file when it is killed: "<file>.tmp<pid>_<n>".
bool IsPlaylistFileTemporary(const std::string& name)
{
    const std::string prefix = std::string(kPlaylistFileName) + ".tmp";
    if (name.rfind(prefix, 0) != 0)
        return false;
    const std::string rest = name.substr(prefix.size());
    const std::size_t underscore = rest.find('_');
    const auto digits = [](const std::string& text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return underscore != std::string::npos && digits(rest.substr(0, underscore)) && digits(rest.substr(underscore + 1));
}

// The catalogue holds the file's playlists already: the same names, and in each the same copies in order.
bool HoldsFile(const std::vector<Playlist>& catalogue, const std::vector<Playlist>& file, const std::string& folder)
{
    return std::equal(catalogue.begin(), catalogue.end(), file.begin(), file.end(), [&](const Playlist& a, const Playlist& b) {
        return a.mName == b.mName &&
               std::equal(a.mItems.begin(), a.mItems.end(), b.mItems.begin(), b.mItems.end(),
                          [&](const PlaylistItem& x, const PlaylistItem& y) {
                              return x.mNumber == y.mNumber && x.mFilePath == folder + "/" + b.mName + "/" + y.mFilePath;
                          });
    });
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

// The document and the text it points into live as long as the elements kept from them.
struct PlaylistController::KeptElements
{
    XmlDocument mDocument;
    std::string mText;
    // Playlists, each written after that many of the playlists read.
    std::vector<std::pair<const XmlNode*, std::size_t>> mPlaylists;
    // Presets of playlists that were read, by playlist name.
    std::vector<std::pair<std::string, const XmlNode*>> mPresets;
    // The playlists read, in parse order.
    std::vector<const XmlNode*> mRead;
};

namespace {

// A path the file system refuses to look at (too long, not searchable, ...): a missing one is usable.
bool IsUnusablePath(const fs::path& path, std::string& reason)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (!error || status.type() == fs::file_type::not_found)
        return false;
    reason = error.message();
    return true;
}

// The printer refuses what is not UTF-8: an element that holds such text cannot be written back.
bool IsPrintable(const XmlNode* node, int depth = 0)
{
    const auto valid = [](const char* text, std::size_t size) { return utf8::is_valid(text, text + size); };
    if (depth > kMaxXmlDepth || !valid(node->name(), node->name_size()))
        return false;
    for (const XmlAttribute* attribute = node->first_attribute(); attribute; attribute = attribute->next_attribute())
        if (!valid(attribute->name(), attribute->name_size()) || !valid(attribute->value(), attribute->value_size()))
            return false;
    for (const XmlNode* child = node->first_node(); child; child = child->next_sibling())
        if (child->type() == rapidxml::node_element && !IsPrintable(child, depth + 1))
            return false;
    return true;
}

} // namespace

void PlaylistController::InitFromFile()
{
    mInitializedFromFile = true;
    std::error_code missing;
    if (!fs::exists(fs::u8path(mPlaylistXmlFilePath), missing))
    {
        mKept.reset();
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
    ProjectManager* projects = mBrowserController->GetProjectManager();
    const bool wasModified = projects && projects->IsModified();
    // The file is read and loaded under the catalogue's write lock, so that no other instance writes the
    // file or the rows in between. Copies the catalogue lacks are registered first, without the lock,
    // through the browser's connection; the file is read again afterwards, as it may have changed.
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt)
    {
        std::vector<std::string> unknown;
        {
            WriteLock lock(*this);
            if (!lock.IsHeld())
            {
                VLOG(LogChannel::kInit, CLog::kError, "The playlist file ", mPlaylistXmlFilePath,
                     " was not read: the preset catalogue stays locked by another program.");
                return;
            }
            std::vector<Playlist> playlists;
            std::shared_ptr<KeptElements> kept;
            if (!ParseFromFile(playlists, mPlaylistXmlFilePath, &kept))
            {
                VLOG(LogChannel::kInit, CLog::kError, "Failed to parse playlist file.");
                return;
            }
            mKept = kept;
            unknown = UnknownPresetFiles(playlists);
            if (unknown.empty() || attempt == kAttempts)
            {
                // A start that finds the file's playlists in the catalogue changes nothing.
                if (!HoldsFile(ReadCatalogue(), playlists, mPlaylistFolder))
                {
                    PurgePlaylistsFromDB(playlists);
                    LoadRows(playlists, mKept.get());
                }
                RemoveLeftovers();
                lock.Commit();
                break;
            }
        }
        RegisterPresetFiles(unknown);
    }
    Reload(false);
    // Reading the file back is no change of the project.
    if (projects && !wasModified)
        projects->SetModified(false);
    NotifyPlaylistsReady();
}

bool PlaylistController::ParseFromFile(std::vector<Playlist>& playlists, const std::string& path)
{
    return ParseFromFile(playlists, path, nullptr);
}

bool PlaylistController::ParseFromFile(std::vector<Playlist>& playlists, const std::string& path,
                                       std::shared_ptr<KeptElements>* kept)
{
    playlists.clear();
    std::error_code missing;
    if (!fs::exists(fs::u8path(path), missing))
    {
        VLOG(LogChannel::kGui, CLog::kInfo, " File not found : ", path);
        return false;
    }
    try
    {
        auto elements = std::make_shared<KeptElements>();
        const XmlNode* root = ReadXmlRootNode(path, elements->mDocument, elements->mText, false);
        if (!root)
        {
            VLOG(LogChannel::kGui, CLog::kError, " Error on opening playlist XML file : ", path);
            return false;
        }
        // An entry that cannot be used stays in the file as it was; one the printer would refuse, in a backup.
        bool dropped = false;
        const auto skip = [&dropped](const XmlNode* element, const std::string& what, const std::string& reason) {
            const bool printable = IsPrintable(element);
            dropped = dropped || !printable;
            VLOG(LogChannel::kGui, CLog::kError, what, " cannot be used (", reason, "): skipped, ",
                 printable ? "the file keeps it" : "a backup of the file keeps it");
            return printable;
        };
        for (const XmlNode* node = root->first_node("playlist"); node; node = node->next_sibling("playlist"))
        {
            Playlist playlist;
            playlist.mIdx = static_cast<std::int32_t>(playlists.size());
            playlist.mName = GetRequiredStringAttribute(node, "name");
            std::string reason = "it is not a folder name";
            if (!IsValidPlaylistName(playlist.mName) ||
                IsUnusablePath(fs::u8path(mPlaylistFolder) / fs::u8path(playlist.mName), reason))
            {
                if (skip(node, "Playlist name " + playlist.mName + " in " + path, reason))
                    elements->mPlaylists.emplace_back(node, playlists.size());
                continue;
            }
            for (const XmlNode* preset = node->first_node("preset"); preset; preset = preset->next_sibling("preset"))
            {
                PlaylistItem item;
                item.mFilePath = ApplyLegacyProductRenames(GetRequiredStringAttribute(preset, "path"));
                reason = "it is not four plain names";
                if (!IsPresetPathInPlaylist(item.mFilePath) ||
                    IsUnusablePath(fs::u8path(mPlaylistFolder + "/" + playlist.mName + "/" + item.mFilePath), reason))
                {
                    if (skip(preset, "Preset path " + item.mFilePath + " of playlist " + playlist.mName, reason))
                        elements->mPresets.emplace_back(playlist.mName, preset);
                    continue;
                }
                const XmlAttribute* name = preset->first_attribute("name");
                item.mName = name ? std::string(name->value(), name->value_size())
                                  : item.mFilePath.substr(item.mFilePath.rfind('/') + 1);
                item.mNumber = static_cast<std::int32_t>(playlist.mItems.size());
                playlist.mItems.push_back(std::move(item));
            }
            elements->mRead.push_back(node);
            playlists.push_back(std::move(playlist));
        }
        if (dropped)
            BackupFile(path);
        if (kept)
            *kept = std::move(elements);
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
    WriteLock lock(*this);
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
    lock.Commit();
}

void PlaylistController::LoadFromFileIntoDB(const std::vector<Playlist>& playlists)
{
    ProjectManager* projects = mBrowserController->GetProjectManager();
    const bool wasModified = projects && projects->IsModified();
    if (mLockDepth == 0)
        RegisterPresetFiles(UnknownPresetFiles(playlists));
    {
        WriteLock lock(*this);
        LoadRows(playlists);
        lock.Commit();
    }
    Reload(false);
    // Reading the file back is no change of the project.
    if (projects && !wasModified)
        projects->SetModified(false);
}

std::vector<std::string> PlaylistController::UnknownPresetFiles(const std::vector<Playlist>& playlists)
{
    std::vector<std::string> unknown;
    for (const Playlist& playlist : playlists)
        for (const PlaylistItem& item : playlist.mItems)
        {
            const std::string full = mPlaylistFolder + "/" + playlist.mName + "/" + item.mFilePath;
            std::string key;
            mDatabase.execute("SELECT key_id FROM Preset_Id WHERE file_path = ?", {full}, key);
            std::error_code error;
            if (key.empty() && fs::is_regular_file(fs::u8path(full), error))
                unknown.push_back(full);
        }
    return unknown;
}

void PlaylistController::RegisterPresetFiles(const std::vector<std::string>& paths)
{
    for (const std::string& full : paths)
    {
        PresetData preset;
        if (PresetData::ReadPresetFile(full, preset, true, true))
            mBrowserController->addPresetFromFile(preset.mId, full, 0, false, true);
    }
}

bool PlaylistController::LoadRows(const std::vector<Playlist>& playlists, KeptElements* kept)
{
    mReloadSuspended = true;
    bool error = false;
    std::int32_t position = 0;
    for (std::size_t index = 0; index < playlists.size(); ++index)
    {
        const Playlist& playlist = playlists[index];
        if (!CreatePlaylist(playlist.mName, position, false))
        {
            VLOG(LogChannel::kPreset, CLog::kError, "[Playlist] Playlist ", playlist.mName, " could not be created.");
            // The rewrite keeps it in the file.
            if (kept && index < kept->mRead.size())
                kept->mPlaylists.emplace_back(kept->mRead[index], static_cast<std::size_t>(position));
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
                // Registered before the lock was taken; what is still unknown could not be read.
                VLOG(LogChannel::kInternal, CLog::kError, "Preset file ", full, " not found or couldn't be read.");
                error = true;
                continue;
            }
            mDatabase.execute("INSERT OR REPLACE INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (?, ?, ?)",
                              {ToInteger(presetKey), ToInteger(key), number++});
        }
    }
    if (kept)
        std::stable_sort(kept->mPlaylists.begin(), kept->mPlaylists.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    mReloadSuspended = false;
    // What could not be loaded stays in the backup; the file is written from what was.
    if (error)
    {
        BackupFile(mPlaylistXmlFilePath);
        SaveToFile();
    }
    return !error;
}

void PlaylistController::RemoveLeftovers()
{
    std::error_code error;
    // Every writer of the playlist file holds the lock this start holds: a temporary beside it is a
    // killed write's.
    for (fs::directory_iterator it(fs::u8path(mPlaylistFolder), error), end; !error && it != end; it.increment(error))
        if (std::error_code kind; IsPlaylistFileTemporary(it->path().filename().u8string()) && it->is_regular_file(kind))
        {
            std::error_code removed;
            if (fs::remove(it->path(), removed))
                VLOG(LogChannel::kPreset, CLog::kNotice, "Removed a temporary file left by an interrupted write: ",
                     Generic(it->path()));
        }
    for (const Playlist& playlist : ReadCatalogue())
    {
        if (!IsValidPlaylistName(playlist.mName))
            continue;
        const fs::path folder = fs::u8path(mPlaylistFolder) / fs::u8path(playlist.mName);
        const std::string prefix = Generic(folder) + "/";
        std::set<std::string> listed;
        // The copies of entries the file keeps stay with them.
        for (std::size_t kept = 0; mKept && kept < mKept->mPresets.size(); ++kept)
            if (const XmlAttribute* path = mKept->mPresets[kept].second->first_attribute("path");
                path && mKept->mPresets[kept].first == playlist.mName)
            {
                const std::string text(path->value(), path->value_size());
                listed.insert(text.substr(0, text.find('/')));
            }
        for (const PlaylistItem& item : playlist.mItems)
            if (item.mFilePath.rfind(prefix, 0) == 0)
            {
                listed.insert(item.mFilePath.substr(prefix.size(), item.mFilePath.find('/', prefix.size()) - prefix.size()));
                // Temporaries of a killed in-place save of the copy.
                RemoveStaleTemporaries(fs::u8path(item.mFilePath).parent_path());
            }
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        {
            const std::string name = it->path().filename().u8string();
            std::error_code kind;
            if (!IsCopyFolderName(name) || listed.count(name) != 0 || !it->is_directory(kind) || it->is_symlink(kind))
                continue;
            // A copy that another instance is writing right now is held by it.
            const FolderClaim claim(it->path(), false);
            if (!claim.IsHeld())
                continue;
            const std::string copy = Generic(it->path()) + "/";
            std::vector<std::string> keys;
            mDatabase.execute("SELECT key_id FROM Preset_Id WHERE substr(file_path, 1, length(?)) = ?", {copy, copy},
                              StringListCallback, &keys);
            for (const std::string& key : keys)
            {
                mDatabase.execute("DELETE FROM Preset_Playlists WHERE preset_key = ?", {ToInteger(key)});
                mDatabase.execute("DELETE FROM Preset_Characteristics WHERE preset_key = ?", {ToInteger(key)});
                mDatabase.execute("DELETE FROM Preset_Id WHERE key_id = ?", {ToInteger(key)});
            }
            std::error_code removed;
            fs::remove_all(it->path(), removed);
            VLOG(LogChannel::kPreset, CLog::kNotice, "[Playlist] Removed the preset copy ", copy, " of playlist ",
                 playlist.mName, ", which the playlist does not list (an interrupted fill)");
        }
        error.clear();
    }
}

bool PlaylistController::SaveWithinLock()
{
    if (!mInitializedFromFile || mReloadSuspended)
        return true;
    mFileWritten = SaveToFile();
    if (!mFileWritten)
        VLOG(LogChannel::kPreset, CLog::kError, "[Playlist] The playlist file ", mPlaylistXmlFilePath,
             " could not be written: the change to the playlists is undone");
    return mFileWritten;
}

bool PlaylistController::SaveToFile()
{
    // Until the file was read, the playlists held here may lag behind it: it is not overwritten.
    std::error_code missing;
    if (!mInitializedFromFile && (mPlaylists.empty() || fs::exists(fs::u8path(mPlaylistXmlFilePath), missing)))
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
    // Written from what the catalogue holds while no other instance can change it or write the file.
    WriteLock lock(*this);
    if (!lock.IsHeld())
    {
        VLOG(LogChannel::kGui, CLog::kError, " Failed to save playlist on file ", mPlaylistXmlFilePath,
             ": the preset catalogue stays locked by another program");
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
        // What the last read could not use goes back where it stood, as it was.
        const std::shared_ptr<KeptElements> kept = mKept;
        std::size_t next = 0;
        const auto keepPlaylists = [&](std::size_t written) {
            for (; kept && next < kept->mPlaylists.size() && kept->mPlaylists[next].second <= written; ++next)
                XmlAppendNodeCopy(document, "playlist", root, kept->mPlaylists[next].first, {});
        };
        std::size_t written = 0;
        for (const Playlist& playlist : ReadCatalogue())
        {
            keepPlaylists(written++);
            XmlNode* node = XmlAppendNode(document, "playlist", root);
            XmlAppendAttribute(document, node, "name", playlist.mName);
            for (const PlaylistItem& item : playlist.mItems)
                if (!item.mName.empty() && !item.mFilePath.empty())
                    XmlAppendNodeWithAttributes(document, "preset", node, "name", item.mName, "path",
                                                RelativePresetPath(item.mFilePath));
            for (std::size_t preset = 0; kept && preset < kept->mPresets.size(); ++preset)
                if (kept->mPresets[preset].first == playlist.mName)
                    XmlAppendNodeCopy(document, "preset", node, kept->mPresets[preset].second, {});
        }
        keepPlaylists(std::numeric_limits<std::size_t>::max());
        if (!WriteXmlFileIfChanged(mPlaylistXmlFilePath, &document))
        {
            VLOG(LogChannel::kGui, CLog::kError, " Failed to save playlist on file ", mPlaylistXmlFilePath);
            return false;
        }
        lock.Commit();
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
    std::error_code error;
    fs::copy_file(fs::u8path(path), fs::u8path(backup), fs::copy_options::overwrite_existing, error);
    if (error)
        VLOG(LogChannel::kGui, CLog::kError, "[XML] Error on backup playlist file ", path, " to ", backup, " : ",
             error.message());
}

// ------------------------------------------------------------------------------------- legacy file

bool PlaylistController::ImportPlaylistLegacy()
{
    const fs::path user = fs::u8path(mPlaylistFolder).parent_path();
    fs::path file = user / kLegacyFileName;
    std::error_code missing;
    if (!fs::exists(file, missing))
        file = user / "User" / kLegacyFileName;
    if (!fs::exists(file, missing))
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
            const bool numbered = ReadLegacyInteger(node, "idx", path, playlist.mIdx);
            playlist.mName = RepairPlaylistName(GetRequiredStringAttribute(node, "name"));
            for (const XmlNode* entry = node->first_node("item"); entry; entry = entry->next_sibling("item"))
            {
                PlaylistItem item;
                const bool itemNumbered = ReadLegacyInteger(entry, "idx", path, item.mNumber);
                item.mFilePath = ApplyLegacyProductRenames(GetRequiredStringAttribute(entry, "path"));
                if (itemNumbered)
                    playlist.mItems.push_back(std::move(item));
            }
            if (numbered)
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
    ProjectManager* projects = mBrowserController->GetProjectManager();
    const bool makeable =
        (GetMaxPlaylistCount() <= 0 || GetPlaylistCount() < GetMaxPlaylistCount()) &&
        std::any_of(playlists.begin(), playlists.end(), [](const Playlist& playlist) { return IsValidPlaylistName(playlist.mName); });
    if (!projects || !makeable)
        return AddLegacyPlaylists(playlists, path, nullptr);
    // The project starts first, as its start resets every content; the playlists come into it after.
    // A question about the current project's changes defers that to the answer.
    auto outcome = std::make_shared<int>(-1);
    const bool starts = projects->NewProject(kLegacyProjectName, [this, playlists, path, projects, outcome] {
        *outcome = AddLegacyPlaylists(playlists, path, projects) ? 1 : 0;
    });
    // A taken name starts none: they become an unsaved change of the current project.
    if (!starts)
        return AddLegacyPlaylists(playlists, path, nullptr);
    if (*outcome < 0)
        VLOG(LogChannel::kGui, CLog::kNotice, "Legacy playlist file ", path,
             " is imported once the new project has started");
    return *outcome != 0;
}

bool PlaylistController::AddLegacyPlaylists(const std::vector<Playlist>& playlists, const std::string& file,
                                            ProjectManager* project)
{
    // The item paths are relative to the presets root, whether or not they start with a separator.
    const fs::path presetsRoot = fs::u8path(mBrowserController->GetPresetsRoot());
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
            const std::string path = LegacyItemFile(presetsRoot, item.mFilePath);
            if (!path.empty())
                paths.push_back(path);
            else
                VLOG(LogChannel::kGui, CLog::kError, "Legacy playlist item ", item.mFilePath, " of ", playlist.mName,
                     " leaves the presets folder: skipped");
        }
        DropInConcert(paths, position, -1);
    }
    ReloadPlaylists();
    // A playlist file that could not take them undid every playlist made from the legacy one: it stays for
    // the next start, not to lose them.
    if (!IsPlaylistFileWritten())
    {
        VLOG(LogChannel::kGui, CLog::kError, "Legacy playlist file ", file,
             " is kept for the next start: the playlist file could not be written");
        return false;
    }
    if (project && created > 0)
        project->SaveProject();
    std::error_code error;
    if (!fs::remove(fs::u8path(file), error))
        VLOG(LogChannel::kGui, CLog::kError, "Legacy playlist file ", file, " could not be removed: ", error.message());
    return created > 0;
}

} // namespace Velquin::JuceVelquinLib
