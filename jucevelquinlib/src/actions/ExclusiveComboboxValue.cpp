/*
 * Keeps several discrete parameters from sharing an item by disabling, in every attached combobox,
 * the items the parameters currently hold. Create reads the parameters, the target comboboxes and
 * the items exempt from the rule. Each parameter update then computes the new item, frees the old
 * one if no other parameter holds it, and disables the new one. The map of current items is the
 * shared state: it must be up to date for each parameter, or an item still in use would be enabled
 * again. The parameters themselves are not written here.
 */
#include "jucevelquinlib/src/actions/ExclusiveComboboxValue.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"
#include "jucevelquinlib/src/actions/ParamWrites.h"
#include "jucevelquinlib/src/widgets/Combobox.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib {

std::unique_ptr<DeclarativeUI::ISmartComponentListener> ExclusiveComboboxValue::Create(
    XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context)
{
    const DeclarativeUI::ParametersAttributes params(node, name, context);
    const std::vector<std::int32_t> ids = params.ids.empty() ? std::vector<std::int32_t>{params.id} : params.ids;
    // Parameters with differing item counts already throw here, before the child nodes are read.
    auto action = std::make_unique<ExclusiveComboboxValue>(name, context.mBuilder, ids);
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        // Text and comment nodes are skipped. Among elements, only "combobox" and
        // "multiple_params" are accepted.
        if (child->type() != rapidxml::node_element)
            continue;
        // Built with an explicit length because a rapidxml name is not guaranteed to be
        // zero-terminated.
        const std::string tag(child->name(), child->name_size());
        if (tag == "multiple_params")
            continue;
        if (tag != "combobox")
            VTHROW("[ExclusiveComboboxValue] Unknown node " + tag);
        const std::string title = ActionXml::Required(child, "title");
        DeclarativeUI::SmartComponent* component = context.FindComponent(title);
        if (component == nullptr)
            VTHROW("The ExclusiveComboboxValue target component " + title + " has not been found.");
        // Another kind of component has no items to disable.
        if (auto* combobox = dynamic_cast<Combobox*>(component))
            action->AddCombobox(combobox);
    }
    // A comma-separated list of item indexes: "0,3" lets several parameters hold item 0 or item 3
    // at once.
    if (ActionXml::Find(node, "non-excl-values") != nullptr)
    {
        std::vector<std::string> pieces;
        SplitString(ActionXml::Text(node, "non-excl-values"), pieces, ",", true);
        for (const std::string& piece : pieces)
            action->AddNonExclusiveItem(ActionXml::LeadingInt(piece));
    }
    return action;
}

// Needs at least one id, as the first parameter sets the item count the others must match. An
// equal count is what lets one item index mean the same entry for all of them.
ExclusiveComboboxValue::ExclusiveComboboxValue(const std::string& name,
                                               DeclarativeUI::IParameterControllerGenerator* generator,
                                               const std::vector<std::int32_t>& ids)
    : IViewControlled(generator, ids, nullptr), ISmartComponentListener(name)
{
    mItemCount = GetParameterController(ids.front())->GetNbDiscreteValues();
    for (std::int32_t id : ids)
    {
        // -1 means no item is known yet, so the parameter's first update has nothing to free.
        mCurrentItems[id] = -1;
        DeclarativeUI::IParameterController* controller = ParamWrites::BoundController(*this, id);
        if (controller == nullptr || controller->GetNbDiscreteValues() != mItemCount)
            VTHROW("[ExclusiveComboboxValue] Not all the parameters have the same number of items");
    }
}

void ExclusiveComboboxValue::AddCombobox(Combobox* combobox)
{
    mListening.Listen(combobox);
    mComboboxes.push_back(combobox);
}

// Skips the parameter's own entry, so the answer is the same before and after that entry is
// updated.
bool ExclusiveComboboxValue::HeldByAnother(std::int32_t paramId, std::int32_t item) const
{
    return std::any_of(mCurrentItems.begin(), mCurrentItems.end(),
                       [&](const auto& held) { return held.first != paramId && held.second == item; });
}

// Reaches the combobox through its named slot. The pointer form of any_cast returns null for a
// slot of another type, so a mismatch is ignored instead of throwing.
void ExclusiveComboboxValue::SetFlag(Combobox& combobox, std::int32_t item, bool disabled)
{
    DeclarativeUI::SignalSlotEntry entry;
    if (!combobox.GetSlot("SetItemDisabled", entry))
        return;
    if (const auto* slot = boost::any_cast<std::function<void(int, int)>>(&entry.value))
        (*slot)(item, disabled ? 1 : 0);
}

void ExclusiveComboboxValue::UpdateViewFromModel(std::int32_t paramId)
{
    const auto current = mCurrentItems.find(paramId);
    DeclarativeUI::IParameterController* controller = ParamWrites::BoundController(*this, paramId);
    if (current == mCurrentItems.end() || controller == nullptr)
        return;
    const std::int32_t n = mItemCount;
    // Scales the value to an item: with 4 items, 0.5 gives 2, and 1.0 gives 4, which is clamped to
    // 3. The test for n <= 0 is needed because std::clamp is undefined when its upper bound is
    // below its lower one.
    const std::int32_t item =
        n <= 0 ? 0 : std::clamp(static_cast<std::int32_t>(static_cast<float>(n) * controller->GetValue()), 0, n - 1);
    const std::int32_t old = current->second;
    current->second = item;
    for (Combobox* combobox : mComboboxes)
    {
        if (combobox == nullptr)
            continue;
        // An item another parameter still holds stays disabled.
        if (old >= 0 && old != item && !HeldByAnother(paramId, old))
            SetFlag(*combobox, old, false);
        // If parameter A moves from item 1 to 2 while B holds 1, item 1 stays disabled and 2
        // becomes disabled too. An exempt item is explicitly set enabled.
        SetFlag(*combobox, item, mNonExclusive.count(item) == 0);
    }
}

void ExclusiveComboboxValue::onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component)
{
    mListening.Forget(component);
    // The comparison converts the stored pointer to its base, so the component being destroyed
    // needs no cast to Combobox. Null entries stay in the list and UpdateViewFromModel skips them.
    for (Combobox*& combobox : mComboboxes)
        if (combobox == component)
            combobox = nullptr;
}

} // namespace Velquin::JuceVelquinLib
