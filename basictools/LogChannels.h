#pragma once
// The log's channel names: what call sites pass to the log and what "log.conf" lines name. One list, so
// that a module cannot drift to a name no configuration knows.
// Thread: any (constants).

namespace Velquin {
namespace LogChannel {

inline constexpr char kInternal[] = "internal";
inline constexpr char kInit[] = "init";
inline constexpr char kExit[] = "exit";
inline constexpr char kProcess[] = "process";
inline constexpr char kParameters[] = "parameters";
inline constexpr char kState[] = "state";
inline constexpr char kDescription[] = "description";
inline constexpr char kMidi[] = "midi";
inline constexpr char kGui[] = "gui";
inline constexpr char kPreset[] = "preset";
inline constexpr char kTiming[] = "timing";
inline constexpr char kStats[] = "stats";
inline constexpr char kParam[] = "param";              // parameter files read by the controller
inline constexpr char kAudioEngine[] = "audio_engine"; // values the controller pushes to the engine
inline constexpr char kDatabase[] = "database";        // the preset catalogue
inline constexpr char kGuiEvent[] = "gui_event";       // mouse and key events of the editor

// Narrower channels of a few modules.
inline constexpr char kMessage[] = "message";       // controller messages and the process-data queues
inline constexpr char kExternal[] = "external";     // the engine's own reports
inline constexpr char kCommon[] = "common";         // the zip container
inline constexpr char kPreferences[] = "Preferences "; // bad preference entries; the blank is part of it
inline constexpr char kLocalPresets[] = "Local Preset Manager"; // the local presets of the editor
inline constexpr char kBrowser[] = "browser";                  // the preset browser's views
inline constexpr char kPlaylist[] = "playlist";                // playlist archives the toolbar imports

} // namespace LogChannel
} // namespace Velquin
