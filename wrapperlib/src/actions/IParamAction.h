#pragma once
// A parameter action: a small object of a product's actions file that watches parameters and changes
// others when they move. The controller owns the actions of each slot and destroys them before the
// parameters they watch. What every action shares: the resolver of parameter names, the registration on
// the watched parameters, and the reading of a notified value.
// Thread: message.
#include "basictools/Params/IParamListener.h"
#include "basictools/Params/ParamValue.h"
#include "basictools/xml_tools/XmlTools.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Velquin::WrapperLib {

class ActionBuildContext;
class IActionController;

// Parameter name of the action's slot -> global id (slot x 60000 + index, bit 31 internal), or
// kNoParamId when the slot has no parameter of that name.
using ParamIdResolver = std::function<std::uint32_t(const std::string& name)>;
inline constexpr std::uint32_t kNoParamId = 0xFFFFFFFFu;

class IParamAction : public IParamListener
{
public:
    ~IParamAction() override = default;
};

namespace ParamActions {

// Adds the listener to the live parameter; std::out_of_range "ParamInterface <id> not found" when none.
void Register(IActionController& controller, std::uint32_t id, IParamListener* listener);
// Removes the listener; a parameter already gone is skipped (destructors call it and must not throw).
void Unregister(IActionController& controller, std::uint32_t id, IParamListener* listener) noexcept;
// The value's float; a data value logs the parameter model's error and counts as 0.
float FloatOf(const ParamValue& value);
// The attribute's text through the aliases; CException "Attribute (<name>) required not defined" at the
// caller's position when absent.
std::string RequiredName(const XmlNode* node, const char* name, const ActionBuildContext& context,
                         const char* file = __builtin_FILE(), int line = __builtin_LINE());
// An action's write of a float: a parameter that already holds the value gets nothing (neither its
// listeners nor the host hear of it: a host would record a touch of a parameter that never moved);
// otherwise the value is set in an edit gesture of the parameter's own. Answers whether it was set.
bool WriteChangedFloat(IActionController& controller, std::int32_t origin, std::uint32_t id, float value);
// The item index that a value selects among count items: trunc((count - 1) x value) in 32-bit floats; -1
// when it falls outside 0 .. count - 1 (no items, a value outside 0 to 1, NaN).
std::int32_t ItemIndexOf(float value, std::size_t count);

} // namespace ParamActions

} // namespace Velquin::WrapperLib
