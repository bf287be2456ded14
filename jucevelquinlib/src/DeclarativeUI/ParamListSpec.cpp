/*
 * Builds a widget's parameter list by taking over the vectors of parsed attributes, or by copying
 * a list with more roles put in front.
 */
#include "jucevelquinlib/src/DeclarativeUI/ParamListSpec.h"

#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"

#include <utility>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

ParamListSpec::ParamListSpec(ParametersAttributes&& attributes)
    : names(std::move(attributes.names)), ids(std::move(attributes.ids)),
      nameEntries(std::move(attributes.nameEntries))
{
    attributes.names.clear();
    attributes.ids.clear();
    attributes.nameEntries.clear();
    // `name` is only dropped, not taken over; `id` and the tooltip options keep their values.
    attributes.name.clear();
}

ParamListSpec ParamListSpec::CopyAppendingNames(const ParamListSpec& spec, const std::vector<std::string>& extraRoles)
{
    ParamListSpec copy(spec);
    copy.roles = extraRoles;
    copy.roles.insert(copy.roles.end(), spec.roles.begin(), spec.roles.end());
    return copy;
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
