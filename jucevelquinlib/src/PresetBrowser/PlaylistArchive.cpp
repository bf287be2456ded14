// Playlist archives (".pelplaylist"): a zip of a staged copy of the playlist folder, every entry below
// the archive's own name. An imported archive is foreign input: it is checked whole, entry by entry and
// in size, before anything is unpacked, and unpacked only into the import staging folder.
#include "jucevelquinlib/src/PresetBrowser/PlaylistController.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/xml_tools/XmlTools.h"
#include "basictools/xml_tools/XmlWriter.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/ImportedFiles.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/PresetBrowser/CopyDirectory.h"
#include "jucevelquinlib/src/PresetBrowser/FolderArchive.h"
#include "jucevelquinlib/src/PresetBrowser/PlaylistInternal.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include <fstream>

namespace fs = std::filesystem;

namespace Velquin::JuceVelquinLib {

using namespace PlaylistInternal;

namespace {

// Added after the whole preset file name, its own extension included: "Pad.preset" gets
// "Pad.preset.SampleExport" next to it. PrepareForExport writes such files and PrepareForImport
// reads and removes them.
constexpr char kSideFileExtension[] = ".SampleExport";

// Calls visit(preset element, full path) for every preset of the playlist file in folder whose playlist
// name and path are plain; true when the document was read. The messages name the operation.
template <typename Visit>
bool ForEachStagedPreset(const char* operation, const std::string& folder, XmlDocument& document, std::string& text,
                         Visit visit)
{
    // The document and its text belong to the caller, so the parsed tree outlives this call: both
    // callers change elements in their visit and then write the document back. They decide that by
    // their own changed flag and not by the result given here.
    const std::string file = folder + "/" + kPlaylistFileName;
    std::error_code missing;
    if (!fs::exists(fs::u8path(file), missing))
    {
        VLOG(LogChannel::kGui, CLog::kError, "[", operation, "] File not found : ", file);
        return false;
    }
    try
    {
        XmlNode* root = ReadXmlRootNode(file, document, text, false);
        if (!root)
        {
            VLOG(LogChannel::kGui, CLog::kError, "[", operation, "] Error on opening playlist XML file : ", file);
            return false;
        }
        for (XmlNode* playlist = root->first_node("playlist"); playlist; playlist = playlist->next_sibling("playlist"))
        {
            const std::string name = GetRequiredStringAttribute(playlist, "name");
            for (XmlNode* preset = playlist->first_node("preset"); preset; preset = preset->next_sibling("preset"))
            {
                const std::string path = GetRequiredStringAttribute(preset, "path");
                // Name and path are text from the playlist file, so they are checked before a path
                // is put together from them. A refused preset is skipped and the walk goes on with
                // the next.
                if (!IsValidPlaylistName(name) || !IsPlainEntryName(path))
                {
                    VLOG(LogChannel::kGui, CLog::kError, "Preset path ", path, " of playlist ", name, " skipped");
                    continue;
                }
                visit(*preset, folder + "/" + name + "/" + path);
            }
        }
        return true;
    }
    catch (const std::exception& e)
    {
        // Exceptions from visit end up here as well and stop the walk. Changes made to earlier
        // elements stay in the document.
        VLOG(LogChannel::kGui, CLog::kError, "[", operation, "] Error on parse playlist file '", file, "' : ", e.what());
    }
    catch (...)
    {
        VLOG(LogChannel::kGui, CLog::kError, "[", operation, "] Error on parse playlist file '", file, "'");
    }
    return false;
}

// Replaces the playlist file in folder with the changed document. A false from the writer and an
// exception both end in the same logged failure.
bool WriteDocumentBack(const std::string& folder, const XmlDocument& document)
{
    const std::string file = folder + "/" + kPlaylistFileName;
    try
    {
        if (WriteXmlFile(file, &document))
            return true;
    }
    catch (const std::exception& e)
    {
        VLOG_EXCEPTION(e);
    }
    VLOG(LogChannel::kGui, CLog::kError, " Failed to save playlist on file ", file);
    return false;
}

// The playlist names of an archive are foreign text. A name the playlist file could not hold (bytes that
// are not UTF-8, control characters) is repaired in the staged copy, its folder renamed with it, before
// anything is read from there. False when a playlist must be left out (logged).
bool RepairStagedNames(const std::string& folder)
{
    XmlDocument document;
    std::string text;
    bool complete = true;
    bool changed = false;
    try
    {
        XmlNode* root = ReadXmlRootNode(folder + "/" + kPlaylistFileName, document, text, false);
        for (XmlNode* playlist = root ? root->first_node("playlist") : nullptr; playlist;
             playlist = playlist->next_sibling("playlist"))
        {
            // A playlist without a name gives nothing to repair and is passed over here.
            XmlAttribute* name = playlist->first_attribute("name");
            if (!name)
                continue;
            const std::string raw(name->value(), name->value_size());
            const std::string repaired = RepairPlaylistName(raw);
            if (repaired == raw && IsValidPlaylistName(raw))
                continue;
            std::error_code error;
            // The raw name goes in as native bytes because it need not be UTF-8, while the
            // repaired one is read as UTF-8. These are the two ends of the rename.
            const fs::path from = fs::path(folder) / fs::path(raw);
            const fs::path to = fs::path(folder) / fs::u8path(repaired);
            // The order matters: the rename is reached only after both names passed their checks
            // and nothing exists under the new one. If two names repair to the same text, the
            // first takes the folder and the second is refused, not merged into it. A playlist
            // without a folder needs only its name changed. The comma expression runs the rename
            // and then tests its error.
            if (IsValidPlaylistName(repaired) && IsSafePathPart(raw) && !fs::exists(to, error) &&
                (!fs::is_directory(from, error) || (fs::rename(from, to, error), !error)))
            {
                VLOG(LogChannel::kInternal, CLog::kWarning, "Playlist name ", repaired,
                     " of the archive was not text a playlist file can hold: repaired");
                // The attribute keeps only a pointer, and repaired ends with this round of the
                // loop, so the text is first copied into memory that the document owns.
                name->value(document.allocate_string(repaired.c_str(), repaired.size()), repaired.size());
                changed = true;
                continue;
            }
            // Only the result turns false. The loop goes on, so the names after this one are still
            // repaired.
            complete = false;
            VLOG(LogChannel::kInternal, CLog::kError, "Playlist name ", repaired,
                 " of the archive cannot name a playlist: that playlist is not imported");
        }
    }
    catch (const std::exception&)
    {
        return true; // the playlist file's own parse reports it
    }
    // Without a change the file is left as it came. After a rename the file has to be written, or
    // it would still name the old folder, so a failed write counts as a failure.
    const bool written = !changed || WriteDocumentBack(folder, document);
    return complete && written;
}

} // namespace

std::string PlaylistController::GetExportFolder() const
{
    // The export staging lies beside the playlist folder and not inside it, so a copy of the whole
    // playlist folder does not take in its own staging. For "data/Playlists" it is
    // "data/PlaylistExport".
    return Generic(fs::u8path(mPlaylistFolder).parent_path() / "PlaylistExport");
}

// The limits hold for archives staged after this call: StageArchive hands them to the unpacking
// check each time.
void PlaylistController::SetArchiveLimits(std::size_t entries, std::uint64_t bytes)
{
    mMaxArchiveEntries = entries;
    mMaxArchiveBytes = bytes;
}

bool PlaylistController::IsInstrumentAccepted(std::int32_t instrument) const
{
    const int current = GetCurrentProductIndex();
    if (instrument == current)
        return true;
    // Follows one step only. If 1 is succeeded by 2 and 2 by 3, then product 3 accepts presets of
    // 2 and of 3 but not those of 1.
    const auto successor = ProductSuccessors.find(static_cast<std::uint32_t>(instrument));
    return successor != ProductSuccessors.end() && static_cast<int>(successor->second) == current;
}

// ------------------------------------------------------------------------------------- export

bool PlaylistController::ExportAllPlaylists(const std::string& target)
{
    const std::string staging = GetExportFolder();
    try
    {
        CopyDirectory(mPlaylistFolder, staging);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kInternal, CLog::kError, "Failed to Export playlists: ", mPlaylistFolder, " cannot be copied:",
             e.what());
        return false;
    }
    // Works on the copy, so the presets in the user's own playlist folder keep their content. A
    // sample that cannot be found is logged and does not make the export fail.
    PrepareForExport(staging);
    const bool written = WriteArchive(target, staging);
    std::error_code error;
    // The error code overload does not throw, so a staging folder that cannot be removed leaves
    // the result of the export as it is.
    fs::remove_all(fs::u8path(staging), error);
    return written;
}

bool PlaylistController::ExportPlaylists(const std::string& target, const std::vector<std::string>& names)
{
    const std::string staging = GetExportFolder();
    try
    {
        // Whatever an earlier run left here would be packed along, so the folder starts empty.
        // Unlike the clean-up at the end, a failure here throws and ends the export.
        fs::remove_all(fs::u8path(staging));
        fs::create_directory(fs::u8path(staging));
        for (const std::string& name : names)
        {
            // The name becomes part of two paths below. A single invalid one ends the whole export
            // and is not skipped.
            if (!IsValidPlaylistName(name))
                throw std::runtime_error("no playlist folder name: " + name);
            CopyDirectory(mPlaylistFolder + "/" + name, staging + "/" + name);
        }
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kInternal, CLog::kError, "Failed to Export playlists: ", e.what());
        return false;
    }
    std::error_code missing;
    if (!fs::exists(fs::u8path(mPlaylistXmlFilePath), missing))
    {
        VLOG(LogChannel::kGui, CLog::kError, " File not found : ", mPlaylistXmlFilePath);
        return false;
    }
    try
    {
        XmlDocument document;
        std::string text;
        XmlNode* root = ReadXmlRootNode(mPlaylistXmlFilePath, document, text, false);
        if (!root)
        {
            VLOG(LogChannel::kGui, CLog::kError, " Error on opening playlist XML file : ", mPlaylistXmlFilePath);
            return false;
        }
        for (XmlNode* playlist = root->first_node("playlist"); playlist;)
        {
            // The next playlist is fetched first because remove_node takes the current one out of
            // the list that next_sibling follows.
            XmlNode* next = playlist->next_sibling("playlist");
            const XmlAttribute* name = playlist->first_attribute("name");
            // With names holding only "A" and a file listing "A" and "B", "B" is removed, as is a
            // playlist without a name. The removal happens in memory and is saved to the staging
            // folder, so the user's playlist file keeps its full list.
            if (!name || std::find(names.begin(), names.end(), std::string(name->value(), name->value_size())) == names.end())
                root->remove_node(playlist);
            playlist = next;
        }
        if (!WriteXmlFile(staging + "/" + kPlaylistFileName, &document))
        {
            VLOG(LogChannel::kGui, CLog::kError, " Failed to save playlist on file ", staging, "/", kPlaylistFileName);
            return false;
        }
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "[XML] Error on parse playlist file ", mPlaylistXmlFilePath, " : ", e.what());
        return false;
    }
    PrepareForExport(staging);
    const bool written = WriteArchive(target, staging);
    std::error_code error;
    fs::remove_all(fs::u8path(staging), error);
    return written;
}

bool PlaylistController::WriteArchive(const std::string& target, const std::string& staging)
{
    try
    {
        // The file name of the target, extension included, becomes the top folder:
        // "Set.pelplaylist" holds its entries below "Set.pelplaylist/". The import reads that
        // folder from the archive, so the file may be renamed in between.
        PackFolder(fs::u8path(target), fs::u8path(staging), fs::u8path(target).filename().u8string(), true, false);
        return true;
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kInternal, CLog::kError, "Failed to write the playlist archive ", target, ": ", e.what());
    }
    return false;
}

// Bundles the samples that the staged presets use. For each preset it collects the files, saves
// the preset again, writes them into one side file and marks the playlist element.
// PrepareForImport undoes this on the other side.
void PlaylistController::PrepareForExport(const std::string& folder)
{
    XmlDocument document;
    std::string text;
    bool changed = false;
    ForEachStagedPreset("PlaylistController::PrepareForExport", folder, document, text,
                        [&](XmlNode& element, const std::string& full) {
        PresetData preset;
        if (!PresetData::ReadPresetFile(full, preset, true, true))
        {
            VLOG(LogChannel::kInternal, CLog::kError, "Preset ", full, " could not be read");
            return;
        }
        std::vector<FileToExport> toExport;
        // Without a preset manager no files are collected, so each preset is left as it was
        // copied.
        if (mPresetManager)
            mPresetManager->AddPresetSamplesToExport(preset, toExport);
        std::vector<FileToImport> records;
        for (const FileToExport& file : toExport)
        {
            std::error_code missing;
            // A missing or unreadable file costs only itself: the other files of the preset are
            // still bundled.
            if (!fs::exists(file.mSourcePath, missing))
            {
                VLOG(LogChannel::kPreset, CLog::kError, "Couldn't find file to export: ", Generic(file.mSourcePath));
                continue;
            }
            try
            {
                records.push_back({file.mArchivePath, ReadWholeFile(file.mSourcePath), {}});
            }
            catch (const std::exception&)
            {
                VLOG(LogChannel::kPreset, CLog::kError, "Failed to read file for export: ", Generic(file.mSourcePath));
            }
        }
        // No side file and no mark for a preset without files to carry. The import then takes it
        // as a plain preset.
        if (records.empty())
            return;
        if (!PresetData::WritePresetFile(full, preset))
        {
            VLOG(LogChannel::kInternal, CLog::kError, "Preset ", full, " could not be written");
            return;
        }
        std::ofstream side(fs::u8path(full + kSideFileExtension), std::ios::binary | std::ios::trunc);
        if (!side)
            return;
        WriteFilesToImport(side, records);
        // The mark comes last, after the preset was saved and the side file opened, so a preset
        // that dropped out earlier carries none. The import looks only at whether the attribute is
        // there and not at its value.
        XmlAppendAttribute(document, &element, "samples", "1");
        changed = true;
    });
    if (changed)
        WriteDocumentBack(folder, document);
}

// ------------------------------------------------------------------------------------- import

bool PlaylistController::StageArchive(const std::string& archive, const std::string& staging, std::string& top)
{
    try
    {
        top = UnpackCheckedArchive(fs::u8path(archive), fs::u8path(staging), {mMaxArchiveEntries, mMaxArchiveBytes});
        // Thrown so that an archive without a folder goes the same way as any other refusal:
        // logged, with the staging folder removed below.
        if (top.empty())
            throw std::runtime_error("the archive holds no folder");
        return true;
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kInternal, CLog::kError, "Playlist archive ", archive, " refused: ", e.what());
    }
    catch (...)
    {
        VLOG(LogChannel::kInternal, CLog::kError, "Playlist archive ", archive, " refused: unreadable");
    }
    // Every refusal ends here, so the caller has nothing to clean up when false comes back.
    std::error_code error;
    fs::remove_all(fs::u8path(staging), error);
    return false;
}

// Stages the archive, repairs its names, restores its samples, and only then creates playlists
// from the parsed copy. A single bad playlist or preset makes the result false but does not stop
// the rest: what could be read stays imported.
bool PlaylistController::ImportPlaylists(const std::string& archive)
{
    std::error_code kind;
    if (!fs::is_regular_file(fs::u8path(archive), kind))
        return false;
    const std::string staging = mPlaylistFolder + "/" + kImportStaging;
    std::string top;
    if (!StageArchive(archive, staging, top))
        return false;
    // The archive's single top folder, whatever the archive is called now.
    const std::string imported = staging + "/" + top;
    // Must come before PrepareForImport, which builds its paths from the playlist names. A false
    // is kept for the final result and the import goes on.
    bool result = RepairStagedNames(imported);
    PrepareForImport(imported);
    std::vector<Playlist> playlists;
    std::error_code error;
    // No playlist has been created at this point, so giving up only has to remove the staging
    // folder.
    if (!ParseFromFile(playlists, imported + "/" + kPlaylistFileName))
    {
        fs::remove_all(fs::u8path(staging), error);
        return false;
    }
    for (const Playlist& playlist : playlists)
    {
        // The count before the creation is the index the new playlist is to have: with three
        // playlists, 0 to 2, it is 3. It is read afresh each round, so the index follows the
        // playlists really created and not the position in the archive.
        const std::int32_t number = GetPlaylistCount();
        if (!CreatePlaylist(playlist.mName, number, true))
        {
            result = false;
            VLOG(LogChannel::kInternal, CLog::kError, "Failed to create playlist ", playlist.mName, " while importing ",
                 archive);
            continue;
        }
        std::vector<PresetData> presets;
        for (const PlaylistItem& item : playlist.mItems)
        {
            const std::string path = imported + "/" + playlist.mName + "/" + item.mFilePath;
            PresetData preset;
            if (!PresetData::ReadPresetFile(path, preset, true, true))
            {
                result = false;
                VLOG(LogChannel::kInternal, CLog::kError, playlist.mName, ": reading preset file ", path, " failed.");
                continue;
            }
            // Checked for each preset, so a playlist with presets of several products keeps those
            // this product accepts.
            if (!IsInstrumentAccepted(preset.mId.mInstrument))
            {
                result = false;
                VLOG(LogChannel::kInternal, CLog::kError, playlist.mName, ": preset ", preset.mId.mName, " made with ",
                     GetProductName(preset.mId.mInstrument), " cannot be imported into ",
                     GetProductName(GetCurrentProductIndex()));
                continue;
            }
            presets.push_back(std::move(preset));
        }
        // Also reached when no preset passed the checks: the playlist was created above and
        // remains.
        AddPresetsToPlaylist(presets, number, -1);
    }
    // The staging folder lies inside the playlist folder, so it is removed before the playlists
    // are loaded again.
    fs::remove_all(fs::u8path(staging), error);
    ReloadPlaylists();
    return result && mFileWritten;
}

// Takes the presets marked by PrepareForExport, puts their samples below the presets root and
// saves the presets again in the staging folder. The samples lie outside that folder, so they
// remain when ImportPlaylists removes it.
void PlaylistController::PrepareForImport(const std::string& folder)
{
    XmlDocument document;
    std::string text;
    bool changed = false;
    const std::string presetsRoot = mBrowserController->GetPresetsRoot();
    ForEachStagedPreset("PlaylistController::PrepareForImport", folder, document, text,
                        [&](XmlNode& element, const std::string& full) {
        XmlAttribute* samples = element.first_attribute("samples");
        if (!samples)
            return;
        PresetData preset;
        if (!PresetData::ReadPresetFile(full, preset, true, true))
        {
            VLOG(LogChannel::kInternal, CLog::kError, "Preset ", full, " could not be read");
            return;
        }
        std::ifstream side(fs::u8path(full + kSideFileExtension), std::ios::binary);
        if (!side)
            return;
        try
        {
            std::vector<FileToImport> records;
            ReadFilesToImport(records, side);
            // The manager gets the preset and the records before the files are written and before
            // the preset is saved, so both steps use what it leaves behind.
            if (mPresetManager)
                mPresetManager->RestorePresetSamplesFromImport(preset, records);
            WriteImportedFiles(records, fs::u8path(presetsRoot));
        }
        catch (const std::exception& e)
        {
            // A failure ends the work on this preset only. It keeps its mark and its side file,
            // and the walk goes on.
            VLOG(LogChannel::kPreset, CLog::kError, "Couldn't import the additional files of ", full, ": ", e.what());
            return;
        }
        if (!PresetData::WritePresetFile(full, preset))
        {
            VLOG(LogChannel::kInternal, CLog::kError, "Preset ", full, " could not be written");
            return;
        }
        // Closed before the removal because Windows does not delete a file that is still open this
        // way.
        side.close();
        std::error_code error;
        fs::remove(fs::u8path(full + kSideFileExtension), error);
        // Taken away only after the files and the preset were written, so the mark means that
        // samples are still waiting to be unpacked.
        element.remove_attribute(samples);
        changed = true;
    });
    // The playlist file is saved once after the walk, and only if at least one mark was taken
    // away.
    if (changed)
        WriteDocumentBack(folder, document);
}

} // namespace Velquin::JuceVelquinLib
