#pragma once
// Origins of a parameter change, passed with every value set and through every notification.
// The controller owns their meaning; these are the codes the parameter classes act on.
// Thread: any.
#include <cstdint>

namespace Velquin {
namespace WrapperLib {

enum ParamChangeOrigin : std::int32_t
{
    kOriginHostState = 1,        // a host state being applied
    kOriginEdit = 2,             // undo and redo, and edits made by the preset code
    kOriginEngine = 3,           // a value coming from the engine
    kOriginPreset = 4,           // a preset being loaded or saved
    kOriginHostSetParameter = 6, // the host's setParamNormalized, already applied by the host
};

} // namespace WrapperLib
} // namespace Velquin
