#pragma once
// The controller as the parameter actions see it: its parameters (values, edit gestures, live objects and
// descriptors), its preset manager, the state that tells an action to stand aside, the edits of a
// parameter's description, and the origin codes it hands out. The controller outlives its actions.
// Thread: message.
#include "basictools/Params/ParamValue.h"
#include "basictools/math/mapping/Mapping.h"

#include <cstdint>
#include <string>

namespace Velquin {
namespace JuceVelquinLib {
class IPresetManager;
}
namespace WrapperLib {

class IParamManager;
class IParametersModifier;
class InstrumentParamDescProxy;

class IActionController
{
public:
    virtual ~IActionController() = default;

    virtual IParamManager& GetActionParamManager() = 0;
    // The parameter tables: descriptors (GetParamDescProxy) and value reads.
    virtual IParametersModifier& GetActionParamTables() = 0;
    // Null while the controller has none.
    virtual JuceVelquinLib::IPresetManager* GetActionPresetManager() = 0;
    // True while one of the slots builds its part of the editor.
    virtual bool IsBuildingSlotView() const = 0;

    // The shown name, default, mapping and unit of a live parameter.
    virtual void ApplyParamName(std::uint32_t id, const std::string& name) = 0;
    virtual void ApplyParamDefault(std::uint32_t id, float normalized) = 0;
    virtual void ApplyParamMapping(std::uint32_t id, const MappingTools::Mapping& mapping) = 0;
    virtual void ApplyParamUnit(std::uint32_t id, const std::string& unit) = 0;

    // The next origin code of a listener that sets values of its own (10, 12, 14, ...).
    virtual std::uint32_t TakeOriginCode() = 0;
};

} // namespace WrapperLib
} // namespace Velquin
