#pragma once
// A binding whose parameters each fill a named role of the widget (the envelope editor's "attack",
// "decay", ...): which bound entry fills which role, kept in step when entries are rebound.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/ParamListSpec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

class IViewControlledWithParamList : public IViewControlled
{
public:
    IViewControlledWithParamList(IParameterControllerGenerator* generator, juce::Component* component,
                                 ParamListSpec&& spec);
    // One entry per id; names[i] fills its role with ids[nameEntries[i]] (ids[i] when nameEntries is
    // empty). Throws CException when count is not the number of roles, for a name that is no role, for
    // more names than ids and for an entry index past the ids.
    IViewControlledWithParamList(IParameterControllerGenerator* generator, juce::Component* component,
                                 std::size_t count, const std::vector<std::string>& roles,
                                 const std::vector<std::int32_t>& ids, const std::vector<std::string>& names,
                                 const std::vector<std::size_t>& nameEntries = {});
    ~IViewControlledWithParamList() override;

    // The role that entry fills follows its new id.
    void OnParamIdChanged(std::size_t index, std::int32_t paramId) override;

    // Throws CException "<name>: Missing required parameter ." when role k has no parameter.
    void CheckRequiredParam(const std::string& name, std::size_t role) const;
    // Roles 0 to count - 1 in order, named after the component.
    void CheckRequiredParams(std::size_t count) const;

    const std::vector<std::int32_t>& GetRoleIds() const { return mRoleIds; }
    const std::vector<std::uint64_t>& GetRoleEntries() const { return mRoleEntries; }

private:
    std::vector<std::int32_t> mRoleIds;      // -1: no parameter fills the role
    std::vector<std::uint64_t> mRoleEntries; // the entry that fills the role
    std::vector<bool> mRoleFilled;
};

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
