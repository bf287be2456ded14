#pragma once
// What the preset code and the controller need of the playlists that the preset browser's controller
// owns: the entry that is selected, the playlists as banks of programs, and loading a program.
// Thread: message.
#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

// One entry of the playlists; empty for a playlist header or when none is current.
struct PlaylistEntry
{
    std::int32_t mNumber = -1;
    std::string mFilePath;
    std::string mName;
};

class IPlaylistController
{
public:
    virtual ~IPlaylistController() = default;
    virtual PlaylistEntry GetCurrentEntry() = 0;
    // Index in the flattened view of the playlists; -1 when none has the path or the path is empty.
    virtual std::int32_t FindEntryByPath(const std::string& path) = 0;
    // -1 selects none; loads the entry's preset when it differs from the current one.
    virtual bool SelectEntry(std::int32_t index, bool loadPreset, bool notify) = 0;

    // The playlists are the banks that MIDI bank select chooses from. Without playlists there is no
    // bank and no program.
    virtual std::int32_t GetPlaylistCount() { return 0; }
    // The playlist whose entries program changes load; -1 when none.
    virtual std::int32_t GetCurrentBank() { return -1; }
    // A bank from 0 to the playlist count - 1; any other index changes nothing.
    virtual void SetCurrentBank(std::int32_t bank) {}
    // Loads the program-th playable entry (headers skipped) of the current bank; false when program is
    // negative or beyond the bank's entries.
    virtual bool SelectProgram(std::int32_t program) { return false; }
};

} // namespace Velquin::JuceVelquinLib
