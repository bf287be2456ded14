/*
 * Keeps link groups in step between parameters, components and signals. The group of a node is
 * stored only in its parameter and is read back through GroupOf whenever it is needed; this class
 * holds just the current group, the edit flag and a count of nodes per group. Clicks write the
 * parameter, and parameter updates redraw the borders and recount. Other objects drive it through
 * the slots and follow it through the signals, where GroupChanged carries a node index first and a
 * group second.
 */
#include "jucevelquinlib/src/actions/GroupDispatcher.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"
#include "jucevelquinlib/src/actions/ParamWrites.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::IParameterController;
using DeclarativeUI::SmartComponent;

namespace {

constexpr std::uint32_t kEditWhite = 0xFFFFFFFFu;

// Keeps the order of the nodes, since Create later pairs the controller entries with the nodes by
// position.
std::vector<std::int32_t> NodeIds(const std::vector<GroupNode>& nodes)
{
    std::vector<std::int32_t> ids;
    for (const GroupNode& node : nodes)
        ids.push_back(node.paramId);
    return ids;
}

} // namespace

// Works in two passes: the nodes are gathered first, because the item count of a parameter can be
// checked only once the dispatcher has its controllers.
std::unique_ptr<DeclarativeUI::ISmartComponentListener> GroupDispatcher::Create(XmlNode* node, const std::string& name,
                                                                               DeclarativeUI::XmlBuildContext& context)
{
    const std::string prefix = "[Group Dispatcher] " + name + " : ";
    std::vector<GroupNode> nodes;
    for (XmlNode* child = node->first_node("node"); child != nullptr; child = child->next_sibling("node"))
    {
        const std::string nodeName = ApplyStringAliases(ActionXml::Text(child, "name"), context.mStringConstants);
        const DeclarativeUI::ParametersAttributes params(child, name, context);
        if (params.id == -1)
            VTHROW(prefix + "The node " + nodeName + " does not have a parameter ");
        GroupNode group;
        group.paramId = params.id;
        for (XmlNode* item = child->first_node("component"); item != nullptr; item = item->next_sibling("component"))
        {
            const std::string componentName =
                ApplyStringAliases(ActionXml::Text(item, "name"), context.mStringConstants);
            SmartComponent* component = context.FindComponent(componentName);
            if (component == nullptr)
                VTHROW(prefix + "Child component " + componentName + " of node " + nodeName + " does not exist.");
            group.components.push_back(component);
        }
        nodes.push_back(std::move(group));
    }
    auto dispatcher = std::make_unique<GroupDispatcher>(name, context.mBuilder, std::move(nodes));
    // Its item is its group: past five items a group has no counter and no colour.
    std::size_t index = 0;
    // Walks the same children in the same order as the first pass, so the index must advance with
    // each node. Exactly five items are accepted, which gives the indices 0 to 4.
    for (XmlNode* child = node->first_node("node"); child != nullptr; child = child->next_sibling("node"), ++index)
    {
        IParameterController* controller = dispatcher->GetEntries()[index].controller.get();
        if (controller == nullptr || controller->GetNbDiscreteValues() > LinkGroups::kCount)
            VTHROW(prefix + "The parameter of node "
                   + ApplyStringAliases(ActionXml::Text(child, "name"), context.mStringConstants)
                   + " has more than 5 items");
    }
    return dispatcher;
}

// The id list is taken from the nodes before they are moved into mNodes: base classes are
// initialised ahead of members, whatever the order written here.
GroupDispatcher::GroupDispatcher(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                 std::vector<GroupNode> nodes)
    : ISmartComponentListener(name), IViewControlled(generator, NodeIds(nodes), nullptr), mNodes(std::move(nodes))
{
    for (const GroupNode& node : mNodes)
        for (SmartComponent* component : node.components)
            mListening.Listen(component);
    RegisterSignal<void(int, int)>("GroupChanged", &mGroupChanged);
    RegisterSignal<void(int)>("SelectGroup", &mSelectGroup);
    RegisterSignal<void(int)>("GroupIsEmpty", &mGroupIsEmpty);
    RegisterSignal<void(int)>("GroupIsNonEmpty", &mGroupIsNonEmpty);
    RegisterSlot<void(int)>("CurrentGroupNumberChanged", [this](int group) { SetCurrentGroup(group); });
    RegisterSlot<void(int)>("EditModeChanged", [this](int mode) { SetEditMode(mode); });
    // The group goes by value, so a receiver that changes the current group while the clearing
    // runs does not change which group is cleared.
    RegisterSlot<void()>("ClearGroup", [this] { ClearGroup(mCurrentGroup); });
    RegisterSlot<void(int)>("ClearGroupInt", [this](int group) { ClearGroup(group); });
    // The argument is the position of a node, not a group: it sends that node's group out again
    // without touching the parameter or the borders.
    RegisterSlot<void(int)>("RefreshGroup", [this](int index) {
        if (index < 0 || index >= static_cast<int>(mNodes.size()))
        {
            VLOG(LogChannel::kGui, CLog::kError, "[Group Dispatcher] ", GetName(), " : RefreshGroup has no node ", index);
            return;
        }
        mGroupChanged(index, GroupOf(mNodes[static_cast<std::size_t>(index)]));
    });
    RegisterSlot<void()>("RefreshEmptyness", [this] { RefreshEmptyness(); });
}

// A node without a controller counts as being in group 0, that is, in none.
std::int32_t GroupDispatcher::GroupOf(const GroupNode& node)
{
    IParameterController* controller = ParamWrites::BoundController(*this, node.paramId);
    return controller == nullptr ? 0 : controller->GetDiscreteIndex();
}

void GroupDispatcher::Write(std::int32_t paramId, float value)
{
    ParamWrites::WriteValue(*this, paramId, value, true);
}

void GroupDispatcher::SetBorder(SmartComponent& component, std::uint32_t colour, float dash)
{
    component.SetAttribute("border-color", DeclarativeUI::AttributeValue(juce::Colour(colour)));
    // The component's own setter scales a length and stores any negative one as solid.
    component.SetAttribute("border-dash-length", DeclarativeUI::AttributeValue(static_cast<double>(dash)));
    component.repaint();
}

// Finds the node by component name, not by pointer, and only the first node that holds the name is
// handled.
void GroupDispatcher::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == nullptr)
        return;
    const juce::String clicked = component->getName();
    for (const GroupNode& node : mNodes)
    {
        const bool holds = std::any_of(node.components.begin(), node.components.end(), [&](SmartComponent* c) {
            return c != nullptr && c->getName() == clicked;
        });
        if (!holds)
            continue;
        IParameterController* controller = ParamWrites::BoundController(*this, node.paramId);
        if (controller == nullptr)
            return;
        const std::int32_t n = controller->GetNbDiscreteValues();
        const std::int32_t old = controller->GetDiscreteIndex();
        float value = 0.0f;
        // Normalises the group to the parameter's range: with 5 items, group 3 is written as 3 / 4
        // = 0.75. A second click finds the node already in group 3 and writes 0, which takes it
        // out. The test on n also prevents a division by zero.
        if (old != mCurrentGroup && n > 1)
            value = static_cast<float>(mCurrentGroup) / static_cast<float>(n - 1);
        Write(node.paramId, value);
        // Read back after the write, so the counters follow what the parameter really took.
        const std::int32_t now = controller->GetDiscreteIndex();
        if (!LinkGroups::Valid(now))
            return;
        // The signals mark only the change between none and one: when the sole node of group 2
        // moves to a group 3 that has no nodes, 3 is reported non-empty and then 2 empty.
        if (mCounts[static_cast<std::size_t>(now)]++ == 0)
            mGroupIsNonEmpty(now);
        if (old >= 1 && old < LinkGroups::kCount && --mCounts[static_cast<std::size_t>(old)] == 0)
            mGroupIsEmpty(old);
        return;
    }
}

// Pointers are set to null instead of being erased, so the loops over components must test for
// null.
void GroupDispatcher::onSmartComponentDestroyed(SmartComponent* component)
{
    mListening.Forget(component);
    for (GroupNode& node : mNodes)
        for (SmartComponent*& held : node.components)
            if (held == component)
                held = nullptr;
}

void GroupDispatcher::UpdateViewFromModel(std::int32_t paramId)
{
    // Only the first node bound to this parameter is redrawn and reported.
    for (std::size_t index = 0; index < mNodes.size(); ++index)
    {
        GroupNode& node = mNodes[index];
        if (node.paramId != paramId)
            continue;
        const std::int32_t group = GroupOf(node);
        if (!LinkGroups::Valid(group))
            return;
        for (SmartComponent* component : node.components)
        {
            if (component == nullptr)
                continue;
            // A grouped node shows its colour in either mode; an ungrouped one turns white while
            // editing, and is dashed in both cases.
            if (group != 0)
                SetBorder(*component, LinkGroups::kColours[static_cast<std::size_t>(group)], kAssignedDash);
            else
                SetBorder(*component, mEditMode ? kEditWhite : LinkGroups::kColours[0], kUnassignedDash);
        }
        // The change of the node goes out before the recount reports which groups are empty.
        mGroupChanged(static_cast<int>(index), group);
        RefreshEmptyness();
        return;
    }
}

void GroupDispatcher::SetCurrentGroup(std::int32_t group)
{
    // The group is later used as the numerator of a click's value, so an invalid one must not be
    // stored; the previous group stays.
    if (!LinkGroups::Valid(group))
    {
        VLOG(LogChannel::kGui, CLog::kError, "[Group Dispatcher] ", GetName(), " : no group ", group);
        return;
    }
    mCurrentGroup = group;
    RefreshDisplay();
}

void GroupDispatcher::SetEditMode(std::int32_t mode)
{
    mEditMode = mode != 0;
    // Switching editing on only records the flag. The components start to take clicks at the next
    // RefreshDisplay, which SetCurrentGroup runs; switching it off applies at once.
    if (mode == 0)
        RefreshDisplay();
}

void GroupDispatcher::RefreshDisplay()
{
    for (const GroupNode& node : mNodes)
    {
        const std::int32_t group = GroupOf(node);
        for (SmartComponent* component : node.components)
        {
            if (component == nullptr)
                continue;
            component->setEnabled(mEditMode);
            // While editing, the component itself takes the clicks and its children get none;
            // otherwise the children take them and the component lets them through.
            component->setInterceptsMouseClicks(mEditMode, !mEditMode);
            // Solid for now; for an ungrouped node SetBorder puts the dashes back just below.
            component->SetAttribute("border-dash-length", DeclarativeUI::AttributeValue(static_cast<double>(kAssignedDash)));
            // A node in a group keeps the colour its last update gave it.
            if (group == 0)
                SetBorder(*component, mEditMode ? kEditWhite : LinkGroups::kColours[0], kUnassignedDash);
            component->repaint();
        }
    }
}

void GroupDispatcher::ClearGroup(std::int32_t group)
{
    if (!LinkGroups::Valid(group))
    {
        VLOG(LogChannel::kGui, CLog::kError, "[Group Dispatcher] ", GetName(), " : no group ", group);
        return;
    }
    // Taking a node out means writing item 0 to its parameter, one host gesture for each node.
    for (const GroupNode& node : mNodes)
        if (GroupOf(node) == group)
            Write(node.paramId, 0.0f);
    mCounts[static_cast<std::size_t>(group)] = 0;
    mGroupIsEmpty(group);
    // Asks the receivers to select group 0; mCurrentGroup itself is not changed here and follows
    // only if CurrentGroupNumberChanged is called.
    mSelectGroup(0);
}

// Counts afresh from the parameters and reports groups 1 to 4 each time, changed or not. Nodes in
// groups 2, 2, 0 and 4 give the counts 0, 2, 0, 1: 1 and 3 are reported empty, 2 and 4 non-empty.
void GroupDispatcher::RefreshEmptyness()
{
    for (std::int32_t group = 1; group < LinkGroups::kCount; ++group)
        mCounts[static_cast<std::size_t>(group)] = 0;
    // Group 0's counter is the clicks' alone: it is never recounted, nor lowered.
    for (const GroupNode& node : mNodes)
    {
        const std::int32_t group = GroupOf(node);
        if (group >= 1 && LinkGroups::Valid(group))
            ++mCounts[static_cast<std::size_t>(group)];
    }
    for (std::int32_t group = 1; group < LinkGroups::kCount; ++group)
    {
        if (mCounts[static_cast<std::size_t>(group)] == 0)
            mGroupIsEmpty(group);
        else
            mGroupIsNonEmpty(group);
    }
}

} // namespace Velquin::JuceVelquinLib
