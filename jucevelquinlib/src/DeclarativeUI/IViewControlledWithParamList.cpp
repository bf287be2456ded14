/*
 * Binds parameters to the roles of a widget by matching names, then answers and tracks by role
 * index. The constructor validates its lists and builds vectors parallel to the roles: the id, the
 * entry that supplied it, and whether a name filled the role. A later rebinding reaches
 * OnParamIdChanged with an entry index, which is translated back to a role so that its id stays
 * current. The required-parameter checks read those same ids.
 */
#include "jucevelquinlib/src/DeclarativeUI/IViewControlledWithParamList.h"

#include "basictools/CException.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <utility>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

// The count is taken from the spec's own role list, so the count check in the delegated
// constructor cannot fail on this path.
IViewControlledWithParamList::IViewControlledWithParamList(IParameterControllerGenerator* generator,
                                                           juce::Component* component, ParamListSpec&& spec)
    : IViewControlledWithParamList(generator, component, spec.roles.size(), spec.roles, spec.ids, spec.names,
                                   spec.nameEntries)
{
}

IViewControlledWithParamList::IViewControlledWithParamList(IParameterControllerGenerator* generator,
                                                           juce::Component* component, std::size_t count,
                                                           const std::vector<std::string>& roles,
                                                           const std::vector<std::int32_t>& ids,
                                                           const std::vector<std::string>& names,
                                                           const std::vector<std::size_t>& nameEntries)
    : IViewControlled(generator, ids, component)
{
    const std::string name =
        component != nullptr ? component->getName().toStdString() : std::string("IViewControlledWithParamList");
    if (count != roles.size())
        VTHROW(name + " : param count and param name incompatible");
    // Pairing by position would read past the ids, or give a role the id of another parameter.
    if (names.size() > ids.size())
        VTHROW(name + " : more parameter names (" + std::to_string(names.size()) + ") than parameters (" +
               std::to_string(ids.size()) + ")");
    // An empty nameEntries selects pairing by position; otherwise each name needs exactly one
    // entry index.
    if (!nameEntries.empty() && nameEntries.size() != names.size())
        VTHROW(name + " : parameter names and their entries differ in number");
    // With roles attack, decay, release, ids 10 and 11, names release, attack and no nameEntries,
    // the ids become 11, -1, 10, the entries 1, 0, 0, and only decay stays unfilled.
    mRoleIds.assign(count, -1);
    mRoleEntries.assign(count, 0);
    mRoleFilled.assign(count, false);
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        const auto role = std::find(roles.begin(), roles.end(), names[i]);
        if (role == roles.end())
            VTHROW(name + " : unsupported parameter " + names[i]);
        // Paired by position, i is below names.size(), which was checked against ids.size(), so
        // the range check below can only fail for explicit entries.
        const std::size_t entry = nameEntries.empty() ? i : nameEntries[i];
        if (entry >= ids.size())
            VTHROW(name + " : parameter " + names[i] + " names no parameter");
        const auto k = static_cast<std::size_t>(role - roles.begin());
        mRoleIds[k] = ids[entry];
        mRoleEntries[k] = entry;
        mRoleFilled[k] = true;
    }
}

IViewControlledWithParamList::~IViewControlledWithParamList()
{
    mRoleEntries.clear();
    mRoleIds.clear();
}

void IViewControlledWithParamList::OnParamIdChanged(std::size_t index, std::int32_t paramId)
{
    // An unfilled role records entry 0 too: only a filled role follows an entry.
    for (std::size_t k = 0; k < mRoleEntries.size(); ++k)
        if (mRoleFilled[k] && mRoleEntries[k] == index)
        {
            mRoleIds[k] = paramId;
            return;
        }
}

void IViewControlledWithParamList::CheckRequiredParam(const std::string& name, std::size_t role) const
{
    // A role index past the end counts as missing, and so does a filled role whose parameter was
    // rebound to -1.
    if (role >= mRoleIds.size() || mRoleIds[role] == -1)
        VTHROW(name + ": Missing required parameter " + ".");
}

void IViewControlledWithParamList::CheckRequiredParams(std::size_t count) const
{
    const std::string name = GetComponent() != nullptr ? GetComponent()->getName().toStdString() : std::string();
    // The first missing role throws, so later ones go unreported. A count above the number of
    // roles throws at the first index past the end.
    for (std::size_t k = 0; k < count; ++k)
        CheckRequiredParam(name, k);
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
