#pragma once
// The preset record: parameter values, named byte strings, the identity and, for multi presets, the
// identities of the slots and of their parts. The same record is a preset file, the host state, an entry
// of the export archive and an undo snapshot. Plain copyable values; copies are deep.
// Thread: any (no shared state); the file operations run on the message thread and on the preset
// browser's background tasks without a lock.
#include <array>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace Velquin::JuceVelquinLib {

class PresetDataId
{
public:
    PresetDataId() = default;
    PresetDataId(const std::string& pack, const std::string& name, const std::string& type,
                 const std::string& designer);
    PresetDataId(const PresetDataId&) = default;
    PresetDataId& operator=(const PresetDataId&) = default;
    PresetDataId(PresetDataId&&) = default;
    PresetDataId& operator=(PresetDataId&&) = default;
    ~PresetDataId() = default;

    // Name, designer, pack, type, product index, favourite, characteristics, comment, factory flag,
    // date, version, the three flag bytes and the multi flag; nothing else takes part.
    bool operator==(const PresetDataId& other) const;
    bool operator!=(const PresetDataId& other) const { return !(*this == other); }

    // One line for log messages.
    std::string ToString() const;
    // name + " [" + type + "][" + product base name + "]", for the browser and playlists.
    std::string GetDisplayLabel() const;
    // folder / ("Factory" or "User") / pack / name, without extension. Empty when the name or the pack
    // is not a safe path part (IsSafePathPart), so that no identity points outside its folder.
    std::string GetFilePath(const std::string& folder) const;

    // Replaces a legacy type name (kPresetTypeRenames). Always true.
    bool UpgradeLegacyInstrumentName();

    // The extra-information map as the archive writes it: every known key set from its field when the
    // field carries a value and removed when it does not; other keys unchanged.
    std::map<std::string, std::string> GetUpdatedExtraInfo() const;
    // Stores GetUpdatedExtraInfo in the map; the writer does it for every identity it writes.
    void UpdateExtraInfo() const;
    // Sets the fields kept in the extra information from the map (the reading side of the above).
    // Throws std::invalid_argument / std::out_of_range for a number that std::stoi refuses.
    void ReadFieldsFromExtraInfo();

    std::string mName;
    std::string mPack;
    std::int32_t mInstrument = 0; // product index
    std::string mDesigner;
    std::string mType = "Unknown";
    std::vector<std::string> mCharacteristics;
    bool mIsFactory = false;
    bool mIsFavorite = false;
    std::string mComment;
    std::uint64_t mDate = 0; // seconds since 1970-01-01 UTC
    std::string mVersion;
    std::int32_t mModeIndex = -1;
    std::array<std::uint8_t, 3> mReservedFlags{}; // archived, copied and compared; no meaning
    std::int32_t mMulti = 0;                      // 0 single, otherwise multi
    // Neither archived nor compared.
    bool mMultiFromSingle = false;
    std::int32_t mLoadedSlot = 0;
    // Neither archived nor compared; copied with the identity. A state that the host hands in is stamped
    // with them (1, its product version, 0, 0).
    std::int32_t mUnarchived1 = 0;
    std::string mUnarchivedText;
    std::int32_t mUnarchived3 = 0;
    std::int32_t mUnarchived4 = 0;
    // Archived and carried unchanged.
    std::vector<std::int32_t> mReservedIds;
    std::string mReservedText;
    // Brought up to date from the fields below whenever the identity is written, even through a const
    // preset, so that a written identity holds the map that is on disk.
    mutable std::map<std::string, std::string> mExtraInfo;
    // Archived inside mExtraInfo.
    std::vector<std::string> mTags;
    std::int32_t mPlaylistPreset = 0;
    bool mPlaylistPresetMappingInitialized = false;
    std::string mOriginalPackName;
    std::string mOriginalPresetName;
    std::int32_t mInstrumentPart1 = 0;
    std::int32_t mInstrumentPart2 = 0;
    std::int32_t mInstrumentPart1VariationIdx = -1;
    std::int32_t mInstrumentPart2VariationIdx = -1;
};

class PresetData
{
public:
    PresetData() = default;
    PresetData(const PresetData&) = default;
    PresetData& operator=(const PresetData&) = default;
    PresetData(PresetData&&) = default;
    PresetData& operator=(PresetData&&) = default;
    ~PresetData() = default;

    void SetStringValue(const std::string& key, const std::string& value) { mStringValues[key] = value; }

    // Equal identities, parameter values within 1e-5 (the first difference is logged), equal string
    // values, children and nested children.
    bool operator==(const PresetData& other) const;
    bool operator!=(const PresetData& other) const { return !(*this == other); }

    // --- Archive (text archive, class version 7 on writing, 0 to 9 on reading).
    // Writes header, the preset and a line break. Throws ArchiveException when the stream fails.
    static std::ostream& WriteToStream(std::ostream& stream, const PresetData& preset);
    // Reads header and one preset. Throws (std::runtime_error family) on a bad header, a class version
    // above 9 or malformed content; the preset is changed only by a complete read.
    static PresetData& ReadFromStream(PresetData& preset, std::istream& stream);

    // Derives the identity's mode index from the product's mode selector; false when the product has
    // modes but the preset holds no selector value (the mode index is then 0).
    bool ComputeModeIndex();

    // --- Slots of a multi preset of the host-instrument product (slot 0 = the preset itself).
    std::int32_t GetSlotInstrument(std::uint32_t slot) const;
    std::int32_t GetSlotModeIndex(std::uint32_t slot) const;
    bool ConvertPresetToPelmiraSlot(std::uint32_t slot, std::int32_t multi);
    bool ConvertPelmiraSlotToPluginSingle(std::uint32_t slot);
    bool RemoveSlot(std::uint32_t slot);
    bool ConvertPresetChildXToChildY(std::int32_t sourcePart, std::int32_t destinationPart);

    // --- Upgrades of presets saved by older product versions.
    bool UpgradeLegacyData();
    bool ConvertLegacyParameters(std::uint32_t slot);
    void RebaseLegacyMappings(std::uint32_t firstOldId, std::uint32_t lastOldId);

    // --- Files.
    static bool ReadPresetFile(const std::string& path, PresetData& preset, bool checkAgainstFileSystem,
                               bool upgradeLegacyData);
    static bool ReadPresetIdFromFile(const std::string& path, PresetDataId& id);
    // The file's bytes; false when it cannot be opened. The FromBytes reads are the file reads above on
    // bytes already read from path (which the checks against the file system and the factory-edit file use).
    // info: when given, the status of the file read (fstat of its descriptor), all zero when unknown.
    static bool ReadPresetBytes(const std::string& path, std::string& bytes, struct stat* info = nullptr);
    // The same of the file name in the folder open as descriptor folder (openat's arguments).
    static bool ReadPresetBytesAt(int folder, const char* name, std::string& bytes, struct stat* info = nullptr);
    static bool ReadPresetFromBytes(const std::string& path, const std::string& bytes, PresetData& preset,
                                    bool checkAgainstFileSystem, bool upgradeLegacyData);
    // withFactoryEdit false: the caller knows there is no factory-edit file for path.
    static bool ReadPresetIdFromBytes(const std::string& path, const std::string& bytes, PresetDataId& id,
                                      bool withFactoryEdit = true);
    static void CheckPresetDataAgainstFileSystem(const std::string& path, PresetDataId& id);
    static bool WritePresetFile(const std::string& path, const PresetData& preset);
    bool SaveToFile(const std::string& productFolder) const;
    bool SaveToFileFromFullPath(const std::string& path) const;

    // --- Factory-edit side files (the favourite flag of a factory preset).
    static bool LoadFactoryEditInfo(const std::string& presetPath, PresetDataId& id);
    static bool SaveFactoryEditInfo(const std::string& presetPath, const PresetDataId& id);
    static std::string GetFactoryEditInfoPath(const std::string& presetPath);

    std::map<std::string, float> mValues;
    std::map<std::string, std::string> mStringValues;
    PresetDataId mId;
    std::vector<PresetDataId> mChildren;
    std::vector<std::vector<PresetDataId>> mNestedChildren;
};

// The favourite flag of a factory preset as the user changed it; the content of a ".info" side file.
struct PresetDataFactoryModified
{
    bool mIsFavorite = false;
};

// Reads only the head of a preset archive (version check, the version-0 flags and the identity).
struct PresetDataParseHelper
{
    PresetDataId mId;
    static PresetDataParseHelper& ReadFromStream(PresetDataParseHelper& helper, std::istream& stream);
};

std::ostream& WriteFactoryModified(std::ostream& stream, const PresetDataFactoryModified& record);
PresetDataFactoryModified& ReadFactoryModified(PresetDataFactoryModified& record, std::istream& stream);

// The current time in whole seconds since 1970, the unit of PresetDataId::mDate.
std::uint64_t GetCurrentTimeInSeconds();

// True for a text that can be one file or folder name inside the presets root: not empty, not "." or
// "..", and without '/', '\\' or NUL.
bool IsSafePathPart(const std::string& part);

// The atomic writer's temporary files are "." + target name + ".tmp-" + six characters. A killed writer
// leaves one behind; it is stale when no live writer holds its lock, whatever its age. Removes the file
// when it is such a stale temporary; true when it was removed.
bool RemoveIfStaleTemporary(const std::filesystem::path& file);
// Every stale temporary directly in the folder.
void RemoveStaleTemporaries(const std::filesystem::path& folder);

// The presets root: program-data folder + "/Velquin/Presets", or the resources' "/preset" fallback;
// created when missing (a failure to create throws).
std::string GetPresetsRootFolder();

// --- Export and import archive.

struct FileToExport
{
    std::filesystem::path mSourcePath;  // the file whose bytes are exported
    std::filesystem::path mArchivePath; // where it travels inside the entry (relative)
    std::filesystem::path mThirdPath;   // the callback's own use
};

struct FileToImport
{
    std::filesystem::path mPath; // relative; on import resolved inside the destination root
    std::string mData;
    // The import callback may name another root to write below (the samples folder); never read from an
    // archive. Empty: the destination root.
    std::filesystem::path mRoot{};
};

std::ostream& WriteFilesToImport(std::ostream& stream, const std::vector<FileToImport>& files);
std::vector<FileToImport>& ReadFilesToImport(std::vector<FileToImport>& files, std::istream& stream);

using ExportCallback = std::function<void(PresetData&, std::vector<FileToExport>&)>;
using ImportCallback = std::function<void(PresetData&, std::vector<FileToImport>&)>;

// Writes the presets (changed in place by the export's preparation) and their additional files into a
// new store-only archive. False when the archive could not be written (an old file stays as it was).
bool Export(const std::string& archivePath, std::vector<PresetData>& presets, ExportCallback callback);
// Appends the presets of the archive to presets and writes their additional files under
// destinationRoot. False when the path is not a regular file.
bool Import(const std::string& archivePath, std::vector<PresetData>& presets, ImportCallback callback,
            const std::string& destinationRoot);
// The same, with the presets root as the destination of the additional files.
bool Import(const std::string& archivePath, std::vector<PresetData>& presets, ImportCallback callback);

void AddFilesToStream(std::ostream& stream, const std::vector<FileToExport>& files);
// The whole content of a stream; throws std::runtime_error "Failed to read file." on a short read.
std::string ReadStreamToString(std::istream& stream);

} // namespace Velquin::JuceVelquinLib
