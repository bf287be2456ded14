#pragma once
// Zip archives of one folder tree, as playlist and project archives are: written through a temporary file
// renamed over the target, and read back only after every entry was judged. Archives come from anywhere:
// an entry is accepted only as plain relative names below one top folder, never a link, never
// encrypted, within a bounded count and unpacked size.
// Thread: any (one archive per call).
#include <cstdint>
#include <filesystem>
#include <string>

namespace Velquin::JuceVelquinLib {

struct ArchiveLimits
{
    std::size_t mEntries = 20000;
    std::uint64_t mBytes = std::uint64_t{2} << 30;
};

// A zip entry name that stays below the folder it is unpacked in: relative, "/"-separated plain names.
bool IsPlainEntryName(const std::string& name);

// Packs the items of `folder` into `target`, below the folder entry root + "/" when root is not empty.
// seekable false writes data descriptors, as a stream would. Files are deflated at the maximum level and
// links left out. fileTimes gives each entry its own modification time, else the present time.
// The archive is written to `temporary` (target + ".part" when empty) and renamed over the target.
// Throws (std::exception) on failure; an older target is then left as it was.
void PackFolder(const std::filesystem::path& target, const std::filesystem::path& folder, const std::string& root,
                bool seekable, bool fileTimes, const std::filesystem::path& temporary = {});

// Checks every entry of the archive, then unpacks it into `folder`, which is emptied first (created when
// missing, parents included). Returns the one top-level name, empty for an archive without entries. Throws std::runtime_error naming the
// reason; what was unpacked before a failure stays in `folder`.
std::string UnpackCheckedArchive(const std::filesystem::path& archive, const std::filesystem::path& folder,
                                 const ArchiveLimits& limits);

} // namespace Velquin::JuceVelquinLib
