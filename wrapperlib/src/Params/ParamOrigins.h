#pragma once
// Origins of a parameter change, passed with every value set and through every notification.
// The origin decides notification, undo, the preset's modified mark, the macro mapping and whether the
// value is passed on to the engine or the host; the rules below are the one place that says how.
// Thread: any.
#include <cstdint>

namespace Velquin {
namespace WrapperLib {

enum ParamChangeOrigin : std::int32_t
{
    kOriginHost = 0,                // the host's own change: it already has the value
    kOriginHostState = 1,           // stored without notification (a host state, a slot refresh)
    kOriginEdit = 2,                // the controller itself: undo and redo, learn state, mapping, slot choice
    kOriginEngine = 3,              // a value coming back from the engine
    kOriginPreset = 4,              // a preset being loaded: stored without notification
    kOriginMidiController = 5,      // a MIDI controller value
    kOriginTakeoverDisplay = 6,     // listeners see a takeover position; the value is not stored
    kOriginPlain = 7,               // no special handling: notified, marks the preset, drives the mapping
    kOriginNotifyOnly = 8,          // notified only: no preset mark, no mapping, not passed on
    kOriginUnmapped = 9,            // notified, marks the preset and is passed on, but drives no mapping
    kOriginFirstGuiController = 10, // GUI parameter controllers get codes from here on, two apart
    // Former name of the takeover display origin.
    kOriginHostSetParameter = kOriginTakeoverDisplay,
};

// Listeners hear of the change (origins 1 and 4 store silently).
constexpr bool OriginNotifies(std::int32_t origin)
{
    return origin != kOriginHostState && origin != kOriginPreset;
}

// The value is stored (a takeover display value only reaches the listeners).
constexpr bool OriginStoresValue(std::int32_t origin)
{
    return origin != kOriginTakeoverDisplay;
}

// Origins 0, 1, 3, 4 and 8 never mark the current preset modified. The host's own values (0) are no edit of
// the preset: the host set them before they arrive, and the message thread may have moved the parameter in
// between (a macro's destination), which a comparison of values would take for a change.
constexpr bool OriginMarksPresetModified(std::int32_t origin)
{
    return origin != kOriginHost && origin != kOriginHostState && origin != kOriginEngine &&
           origin != kOriginPreset && origin != kOriginNotifyOnly;
}

// Origins 1, 4, 6, 8 and 9 leave the macro mapping alone.
constexpr bool OriginDrivesMapping(std::int32_t origin)
{
    return origin != kOriginHostState && origin != kOriginPreset && origin != kOriginTakeoverDisplay &&
           origin != kOriginNotifyOnly && origin != kOriginUnmapped;
}

// The value goes on to the engine or the host: the controller's own changes, origin 9 and the GUI's.
constexpr bool OriginIsForwarded(std::int32_t origin)
{
    return origin == kOriginEdit || origin >= kOriginUnmapped;
}

} // namespace WrapperLib
} // namespace Velquin
