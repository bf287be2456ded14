#pragma once
// Origins of a parameter change, passed with every value set and through every notification.
// The controller owns their meaning: the origin decides notification, undo, the preset's modified mark
// and whether the value is passed on to the engine or the host.
// Thread: any.
#include <cstdint>

namespace Velquin {
namespace WrapperLib {

enum ParamChangeOrigin : std::int32_t
{
    kOriginHost = 0,              // the host's own change
    kOriginHostState = 1,         // a host state being applied: stored without notification
    kOriginEdit = 2,              // undo and redo, edits made by the controller and the preset code
    kOriginEngine = 3,            // a value coming from the engine
    kOriginPreset = 4,            // a preset being loaded or saved: stored without notification
    kOriginMidiController = 5,    // a MIDI controller value
    kOriginHostSetParameter = 6,  // the host's setParamNormalized, already applied by the host
    kOriginFirstGuiController = 10, // GUI parameter controllers get codes from here on
};

// Origins 1, 3, 4 and 8 never mark the current preset modified.
constexpr bool OriginMarksPresetModified(std::int32_t origin)
{
    return origin != kOriginHostState && origin != kOriginEngine && origin != kOriginPreset && origin != 8;
}

} // namespace WrapperLib
} // namespace Velquin
