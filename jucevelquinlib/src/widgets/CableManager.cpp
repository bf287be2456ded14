/*
 * Lets the user connect inputs to outputs by dragging cables or choosing from right-click menus,
 * and keeps each connection as the discrete value of the input's parameter. Drags, menu choices
 * and hidden endpoints change it through WriteIndex, after which UpdateCable reads the value back
 * and draws, moves or hides the cable. Index q means the same input in mParamIds, mInputs and
 * mCables, while index k in mOutputs is item k of the parameter's list. The endpoint lists stay
 * empty until UpdateAfterChildrenLoading fills them. A drag lives in mDragMode and one extra
 * cable, and ends in CancelDrag. A timer steps the cable physics.
 */
#include "jucevelquinlib/src/widgets/CableManager.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/CableEndpoints.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// The period of the physics step: 25 ms gives about 40 steps a second.
constexpr int kTimerMs = 25;
constexpr char kAddInputSubMenu[] = "Velquin::JuceVelquinLib::CableManager::AddInputSubMenu";
constexpr char kAddOutputSubMenu[] = "Velquin::JuceVelquinLib::CableManager::AddOutputSubMenu";

// Reads one physics attribute as stof does, when present.
void ReadPhysics(const XmlNode* node, const char* name, double& field)
{
    // An absent attribute leaves the field at the default it already holds. The text is read in
    // float precision and then widened to double.
    if (const XmlAttribute* attribute = UIBuilderUtils::GetAttribute(name, node, nullptr))
        field = ParseNumber<float>(std::string_view(attribute->value(), attribute->value_size()));
}

// The display-order parts as stoi reads them; its errors become the builder's CException.
std::vector<std::int32_t> ParseOrder(const std::vector<std::string>& parts, const char* source)
{
    // Keeps the order of the parts. Since stoi accepts a sign and stops at the first character
    // that is not a digit, "-1" and "3a" pass here as -1 and 3; the callers do the range check.
    std::vector<std::int32_t> values;
    for (const std::string& part : parts)
    {
        try
        {
            values.push_back(std::stoi(part));
        }
        catch (const std::out_of_range&)
        {
            throw CException("stoi argument out of range", source, __LINE__);
        }
        catch (const std::invalid_argument&)
        {
            throw CException("invalid stoi argument", source, __LINE__);
        }
    }
    return values;
}

} // namespace

// ---- Creation ----

CableManager* CableManager::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlNode* style = StyleNodeOf(node, context);
    const ParametersAttributes parameters(node, name, context);
    // A node may give its parameters as a list or as a single id; the single one becomes a list of
    // one, so that the rest of the class deals with a list alone. An id of -1 stands for no
    // parameter.
    std::vector<std::int32_t> ids = parameters.ids;
    if (ids.empty() && parameters.id != -1)
        ids.push_back(parameters.id);
    // These three have no fallback: a missing one throws before the manager is built.
    const std::int32_t nbInputs = RequiredAtoiAttribute(node, "nb-inputs");
    const std::int32_t nbOutputs = RequiredAtoiAttribute(node, "nb-outputs");
    const std::int32_t noneIndex = RequiredAtoiAttribute(node, "none-index");
    CablePhysicsAttributes physics;
    ReadPhysics(node, "gravity", physics.gravity);
    ReadPhysics(node, "spring_damping", physics.springDamping);
    ReadPhysics(node, "air_damping", physics.airDamping);
    ReadPhysics(node, "spring_strength", physics.springStrength);
    ReadPhysics(node, "delta_time", physics.deltaTime);
    ReadPhysics(node, "mass", physics.mass);
    if (const XmlAttribute* finger = UIBuilderUtils::GetAttribute("finger_active", node, nullptr))
        physics.fingerActive = GetBoolAttribute(finger, name);
    ReadPhysics(node, "finger_size", physics.fingerSize);
    ReadPhysics(node, "finger_strength", physics.fingerStrength);
    ReadPhysics(node, "cable_tension", physics.cableTension);
    // The unique_ptr owns the manager while the sub-menus are added, because a malformed
    // display-order throws and would otherwise leak it. Ownership passes to the caller with
    // release() at the end.
    auto manager = std::make_unique<CableManager>(name, context.mBuilder, ids, nbInputs, nbOutputs, noneIndex, physics);
    for (const auto& [tag, input] : {std::pair<const char*, bool>{"input-submenu", true}, {"output-submenu", false}})
        for (XmlNode* child = node->first_node(tag); child != nullptr; child = child->next_sibling(tag))
        {
            // The title and order may come from the style as well as from the child node. A
            // sub-menu that has neither source for one of them is skipped without an error.
            const XmlAttribute* title = UIBuilderUtils::GetAttribute("title", child, style);
            const XmlAttribute* order = UIBuilderUtils::GetAttribute("display-order", child, style);
            if (title == nullptr || order == nullptr)
                continue;
            const std::string titleText(title->value(), title->value_size());
            const std::string orderText(order->value(), order->value_size());
            if (input)
                manager->AddInputSubMenu(titleText, orderText);
            else
                manager->AddOutputSubMenu(titleText, orderText);
        }
    return manager.release();
}

CableManager::CableManager(const std::string& name, IParameterControllerGenerator* generator,
                           const std::vector<std::int32_t>& ids, std::int32_t nbInputs, std::int32_t nbOutputs,
                           std::int32_t noneIndex, const CablePhysicsAttributes& physics)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), IViewControlled(generator, ids, this),
      mParamIds(ids), mNbInputs(nbInputs), mNbOutputs(nbOutputs), mNoneIndex(noneIndex),
      mCurrentOutputIndex(noneIndex), mPhysics(physics), mGestures(*this, *this)
{
    // The cable that follows the pointer during a drag. It exists for the manager's whole life,
    // apart from the one cable per input in mCables, so the drag code uses it without a null
    // check.
    mCurrentCable = std::make_unique<Cable>("Current Cable", 0.0, 0.0, 0.0, 0.0, mPhysics);
    // One input per parameter is what lets a single index q address mParamIds, mInputs and mCables
    // alike. The sign is tested first, since a negative count cast to size_t would become a huge
    // number.
    if (nbInputs < 0 || static_cast<std::size_t>(nbInputs) != ids.size())
        VTHROW("Cable Manager - The number of cable inputs does not match the number of parameters");
    if (nbOutputs < 0)
        VTHROW("Cable Manager - nb-outputs must not be negative: " + DecimalText(nbOutputs));
    // A connection is stored as an item index, which needs a parameter with discrete steps.
    for (const std::int32_t id : ids)
        CheckParamIsDiscrete(id);
    // addChildComponent leaves the style invisible; a drag shows it and CancelDrag hides it again.
    addChildComponent(mCurrentCable->GetStyle());
    mCurrentCable->SetHeld(true);
    RegisterSlots();
}

CableManager::~CableManager()
{
    // The order matters: with the timer stopped no step can run during teardown, and CancelDrag
    // must come before DetachEndpoints because it clears the highlights through the endpoint
    // lists.
    stopTimer();
    CancelDrag();
    DetachEndpoints();
}

void CableManager::RegisterSlots()
{
    // The item slots take one running index across the sub-menus, the sub-menu slots take the
    // position of the sub-menu itself. The enabled argument is an int in which anything but 0
    // enables.
    RegisterSlot<void(int, int)>("SetInputMenuItemEnabled",
                                 [this](int index, int enabled) { SetEnabledEntry(mInputSubMenus, index, enabled); });
    RegisterSlot<void(int, int)>("SetInputSubMenuEnabled",
                                 [this](int index, int enabled) { SetEnabledMenu(mInputSubMenus, index, enabled); });
    RegisterSlot<void(int, int)>("SetOutputMenuItemEnabled",
                                 [this](int index, int enabled) { SetEnabledEntry(mOutputSubMenus, index, enabled); });
    RegisterSlot<void(int, int)>("SetOutputSubMenuEnabled",
                                 [this](int index, int enabled) { SetEnabledMenu(mOutputSubMenus, index, enabled); });
}

void CableManager::SetEnabledEntry(std::vector<CableSubMenu>& menus, int index, int enabled)
{
    if (index < 0)
        return;
    // The index counts entries through the menus in the order they were added. With menus of 3 and
    // 4 entries, index 5 passes the first menu, leaving 5 - 3 = 2, and so addresses the third
    // entry of the second. An index past the last entry changes nothing.
    auto remaining = static_cast<std::size_t>(index);
    for (CableSubMenu& menu : menus)
    {
        if (remaining < menu.entries.size())
        {
            menu.entries[remaining].second = enabled != 0;
            return;
        }
        remaining -= menu.entries.size();
    }
}

void CableManager::SetEnabledMenu(std::vector<CableSubMenu>& menus, int index, int enabled)
{
    // An index outside the list is ignored, as for the entries.
    if (index >= 0 && static_cast<std::size_t>(index) < menus.size())
        menus[static_cast<std::size_t>(index)].enabled = enabled != 0;
}

void CableManager::AddInputSubMenu(const std::string& title, const std::string& order)
{
    // Builds a menu of inputs, which BuildOutputMenu shows on an output. The numbers are positions
    // in mParamIds: "0_2_1" lists the first, third and second parameter in that order.
    std::vector<std::string> parts;
    SplitString(order, parts, "_", false);
    const std::string prefix = "display-order " + order + " attribute on component " + getName().toStdString();
    const std::size_t params = mParamIds.size();
    const auto discrete = static_cast<std::size_t>(std::max(0, GetNbDiscreteValues(mParamIds.front())));
    if (parts.size() > discrete)
        throw CException(prefix + " not well formed (idxVstX_idxVstY_...)", kAddInputSubMenu, __LINE__);
    CableSubMenu menu{title, {}, true};
    for (const std::int32_t x : ParseOrder(parts, kAddInputSubMenu))
    {
        // The cast to unsigned turns a negative number into a very large one, so this single
        // comparison refuses both ends: -1 becomes 4294967295. BuildOutputMenu relies on it when
        // it indexes mParamIds without a check.
        if (static_cast<std::uint32_t>(x) >= params)
            throw CException(prefix + " out of order for indexParam " + DecimalText(x), kAddInputSubMenu, __LINE__);
        menu.entries.emplace_back(x, true);
    }
    // Added last, so an order that throws leaves the existing sub-menus as they were.
    mInputSubMenus.push_back(std::move(menu));
}

void CableManager::AddOutputSubMenu(const std::string& title, const std::string& order)
{
    // Builds a menu of outputs, which BuildInputMenu shows on an input. Here the numbers are item
    // indices of the parameter's list, checked against the number of discrete values of the first
    // parameter.
    std::vector<std::string> parts;
    SplitString(order, parts, "_", false);
    const std::string prefix = "display-order " + order + " attribute on component " + getName().toStdString();
    const std::size_t params = mParamIds.size();
    const auto discrete = static_cast<std::size_t>(std::max(0, GetNbDiscreteValues(mParamIds.front())));
    if (parts.size() > params)
        throw CException(prefix + " not well formed (idxVstX_idxVstY_...)", kAddOutputSubMenu, __LINE__);
    CableSubMenu menu{title, {}, true};
    const std::vector<std::int32_t> values = ParseOrder(parts, kAddOutputSubMenu);
    for (std::size_t position = 0; position < values.size(); ++position)
    {
        const std::int32_t x = values[position];
        if (static_cast<std::uint32_t>(x) >= discrete)
            throw CException(prefix + " out of order for indexParam " + DecimalText(x), kAddOutputSubMenu, __LINE__);
        // The position in the menu is limited as well as the value, which also bounds a list that
        // repeats an item: with 3 discrete values, "0_0_0_0" fails at position 3.
        if (position >= discrete)
            throw CException(prefix + " out of order for indexDisplay " +
                                 DecimalText(static_cast<std::int64_t>(position)),
                             kAddOutputSubMenu, __LINE__);
        menu.entries.emplace_back(x, true);
    }
    mOutputSubMenus.push_back(std::move(menu));
}

// ---- Endpoints ----

void CableManager::DetachEndpoints()
{
    // An entry is null once its endpoint has been destroyed, or when an earlier load stopped
    // halfway.
    for (CableInput* input : mInputs)
        if (input != nullptr)
            input->RemoveListener(this);
    for (CableOutput* output : mOutputs)
        if (output != nullptr)
            output->RemoveListener(this);
    mInputs.clear();
    mOutputs.clear();
}

void CableManager::UpdateAfterChildrenLoading()
{
    // A rebuild cuts any drag and forgets the old endpoints.
    CancelDrag();
    // Must come before the lists are assigned anew, since the listeners are removed through the
    // old entries.
    DetachEndpoints();
    startTimer(kTimerMs);
    const auto inputs = static_cast<std::size_t>(mNbInputs);
    // The slots are sized first because the endpoints do not arrive in slot order. Distinct slots
    // are enforced below, and there are as many endpoints as slots, so a load that completes
    // leaves no entry null.
    mInputs.assign(inputs, nullptr);
    mOutputs.assign(static_cast<std::size_t>(mNbOutputs), nullptr);
    mCables.resize(inputs);
    const std::string base = getName().toStdString();
    // Children are numbered from 1 in their names: a manager called "Patch" looks for "Patch In
    // 1", "Patch In 2" and so on.
    for (std::int32_t i = 1; i <= mNbInputs; ++i)
    {
        const std::string childName = base + " In " + DecimalText(i);
        auto* input = dynamic_cast<CableInput*>(GetChildByName(childName, true));
        if (input == nullptr)
            VTHROW("Cable Manager - Cable input not found: " + childName);
        // The slot follows from the parameter the input carries, not from the number in its name.
        // With mParamIds {12, 15}, an "In 1" that carries 15 goes to slot 1.
        const auto found = std::find(mParamIds.begin(), mParamIds.end(),
                                     static_cast<std::int32_t>(input->mConnectionParamId));
        if (found == mParamIds.end())
            VTHROW("Cable Manager - Param id for cable input: " + childName +
                   " not found in the cable manager param list");
        const auto q = static_cast<std::size_t>(found - mParamIds.begin());
        // Two inputs of one parameter would leave another input's entry empty.
        if (mInputs[q] != nullptr)
            VTHROW("Cable Manager - Cable inputs " + mInputs[q]->getName().toStdString() + " and " + childName +
                   " share one parameter");
        mInputs[q] = input;
        input->AddListener(this);
        // Both ends start at the input's corner; UpdateChildrenBounds, at the end of this method,
        // hangs the cable between its real endpoints or hides it.
        const juce::Point<int> corner = input->getPosition();
        mCables[q] = std::make_unique<Cable>("Cable Input " + DecimalText(i), corner.x, corner.y, corner.x, corner.y,
                                             mPhysics);
        addChildComponent(mCables[q]->GetStyle());
    }
    // The input cables were added after the dragged one and would cover it. The false keeps it
    // from taking the keyboard focus.
    mCurrentCable->GetStyle().toFront(false);
    // The first parameter's items serve to place the outputs for the whole manager, so index k of
    // mOutputs refers to that list.
    const std::vector<std::string> items =
        mParamIds.empty() ? std::vector<std::string>() : ControllerAt(0)->GetItemList();
    for (std::int32_t j = 1; j <= mNbOutputs; ++j)
    {
        const std::string childName = base + " Out " + DecimalText(j);
        auto* output = dynamic_cast<CableOutput*>(GetChildByName(childName, true));
        if (output == nullptr)
            VTHROW("Cable Manager - Cable output not found: " + childName);
        const auto found = std::find(items.begin(), items.end(), output->mOutTarget);
        if (found == items.end())
            VTHROW("Cable Manager - Target : " + output->mOutTarget + ", for cable ouput: " + childName +
                   " not found in the cable manager out target list");
        const auto k = static_cast<std::size_t>(found - items.begin());
        // The item list may be longer than the number of outputs. With nb-outputs 4, an output
        // that names the fifth item (k = 4) is refused, because mOutputs has no slot for it.
        if (k >= mOutputs.size())
            VTHROW("Cable Manager - Target : " + output->mOutTarget + ", for cable ouput: " + childName +
                   " is item " + DecimalText(static_cast<std::int64_t>(k)) + ", not below nb-outputs " +
                   DecimalText(mNbOutputs));
        if (mOutputs[k] != nullptr)
            VTHROW("Cable Manager - Cable outputs " + mOutputs[k]->getName().toStdString() + " and " + childName +
                   " stand for one item: " + output->mOutTarget);
        mOutputs[k] = output;
        output->AddListener(this);
    }
    // Clears borders that may still be on, then places the cables now that both endpoint lists are
    // complete.
    Highlight(false, false);
    UpdateChildrenBounds();
}

void CableManager::UpdateChildrenBounds()
{
    // The base class runs first, so that the cables below are measured against the endpoints' new
    // bounds.
    SmartComponent::UpdateChildrenBounds();
    // Before the endpoints are loaded, or when the first input is gone, there is no width to take
    // the thickness from.
    if (mInputs.empty() || mInputs.front() == nullptr)
        return;
    const int thickness = mInputs.front()->getWidth();
    for (const std::unique_ptr<Cable>& cable : mCables)
        if (cable)
            cable->GetStyle().SetThickness(thickness);
    mCurrentCable->GetStyle().SetThickness(thickness);
    for (std::size_t q = 0; q < mInputs.size(); ++q)
        UpdateCable(q);
}

void CableManager::onSmartComponentDestroyed(SmartComponent* component)
{
    // Both indices are taken while the component is still in the lists, and the drag is cancelled
    // before its entry is cleared. The entry is set to null instead of erased: erasing would shift
    // the later ones away from their parameters or items. The parameter values are left alone.
    const std::int32_t q = InputIndexOf(component);
    const std::int32_t k = OutputIndexOf(component);
    if (mDragSource == component || q >= 0 || k >= 0)
        CancelDrag();
    if (q >= 0)
    {
        mInputs[static_cast<std::size_t>(q)] = nullptr;
        if (Cable* cable = GetCable(static_cast<std::size_t>(q)))
            cable->GetStyle().setVisible(false);
    }
    if (k >= 0)
    {
        mOutputs[static_cast<std::size_t>(k)] = nullptr;
        // Several inputs may be connected to the lost output. UpdateCable finds null in its place
        // and hides their cables.
        for (std::size_t i = 0; i < mInputs.size(); ++i)
            UpdateCable(i);
    }
}

// ---- Model ----

IParameterController* CableManager::ControllerAt(std::size_t q)
{
    // Never returns null: a missing controller throws, which is why the callers use the result
    // unchecked.
    IParameterController* controller = q < mParamIds.size() ? FindBoundController(*this, mParamIds[q]) : nullptr;
    if (controller == nullptr)
        VTHROW("Cable Manager - no parameter bound at input index " + DecimalText(static_cast<std::int64_t>(q)));
    return controller;
}

std::int32_t CableManager::GetValueIndex(std::size_t q)
{
    return ControllerAt(q)->GetDiscreteIndex();
}

void CableManager::WriteIndex(std::size_t q, std::int32_t k)
{
    IParameterController* controller = ControllerAt(q);
    // Spreads the indices evenly over 0..1: with 5 values, index 2 becomes 2 / 4 = 0.5 and index 4
    // becomes 1. A parameter with a single value would divide by zero and gets 0.
    const std::int32_t n = controller->GetNbDiscreteValues();
    // An input without "none-index" removes with -1: the value stays within 0..1 (index 0).
    const float value =
        n - 1 == 0 ? 0.0f : std::clamp(static_cast<float>(k) / static_cast<float>(n - 1), 0.0f, 1.0f);
    // A free input stays free when a drag starts from it: no host write without a change.
    if (controller->GetValue() != value)
        mGestures.WriteValue(mParamIds[q], value);
    // Refreshes the cable even when nothing was written, so that the view matches the parameter
    // after each call.
    UpdateViewFromModel(mParamIds[q]);
}

CableOutput* CableManager::OutputAt(std::int32_t k) const
{
    // Accepts whatever index a parameter may yield, including -1, and answers null where there is
    // no output; a destroyed output gives null too.
    return k >= 0 && static_cast<std::size_t>(k) < mOutputs.size() ? mOutputs[static_cast<std::size_t>(k)] : nullptr;
}

std::int32_t CableManager::InputIndexOf(const SmartComponent* component) const
{
    // The null test keeps a null component from matching an entry that was cleared when its
    // endpoint was destroyed.
    for (std::size_t q = 0; q < mInputs.size(); ++q)
        if (component != nullptr && mInputs[q] == component)
            return static_cast<std::int32_t>(q);
    return -1;
}

std::int32_t CableManager::OutputIndexOf(const SmartComponent* component) const
{
    // Null is refused for the same reason as in InputIndexOf.
    for (std::size_t k = 0; k < mOutputs.size(); ++k)
        if (component != nullptr && mOutputs[k] == component)
            return static_cast<std::int32_t>(k);
    return -1;
}

void CableManager::UpdateViewFromModel(std::int32_t paramId)
{
    // Bounded by both lists because mInputs is still empty until the children are loaded, while
    // parameters may already change.
    for (std::size_t q = 0; q < mInputs.size() && q < mParamIds.size(); ++q)
        if (mParamIds[q] == paramId)
            UpdateCable(q);
}

juce::Point<int> CableManager::CentreOf(const juce::Component& endpoint) const
{
    // Goes through screen positions because endpoints are searched for recursively and may sit in
    // nested components, where getPosition() would be relative to another parent. The result is
    // relative to this manager; halves are cut to whole pixels, so a width of 15 gives 7.
    return endpoint.getScreenPosition() - getScreenPosition() +
           juce::Point<int>(endpoint.getWidth() / 2, endpoint.getHeight() / 2);
}

juce::Point<int> CableManager::PointerOf(const SmartComponent& component, const juce::MouseEvent& event) const
{
    // JUCE gives the event's position relative to the component that received it; this turns it
    // into the manager's coordinates, the ones the cable nodes use.
    return juce::Point<int>(event.x, event.y) + component.getScreenPosition() - getScreenPosition();
}

void CableManager::UpdateCable(std::size_t q)
{
    Cable* cable = GetCable(q);
    if (cable == nullptr)
        return;
    CableStyle& style = cable->GetStyle();
    // The parameter decides what is shown; nothing about the connection is cached here. With
    // none-index 0, a value of 0 hides the cable and a value of 2 hangs it on mOutputs[2].
    const std::int32_t k = GetValueIndex(q);
    CableInput* input = q < mInputs.size() ? mInputs[q] : nullptr;
    CableOutput* output = OutputAt(k);
    // No cable for no connection, and none for a value that no output stands for.
    if (k <= mNoneIndex || input == nullptr || output == nullptr || !input->isVisible() || !output->isVisible())
    {
        style.setVisible(false);
        return;
    }
    // The cable runs from the input to the output, takes the output's colour, and is made visible
    // last, when its shape is already in place.
    const juce::Point<int> from = CentreOf(*input);
    const juce::Point<int> to = CentreOf(*output);
    style.SetColour(output->mCableColour);
    cable->Reset(from.x, from.y, to.x, to.y);
    cable->UpdateShapeIfMoved();
    style.setVisible(true);
}

// ---- Dragging ----

CableEndpoint* CableManager::EndpointAt(juce::Point<int> point) const
{
    const auto under = [&](CableEndpoint* endpoint) {
        if (endpoint == nullptr)
            return false;
        // Walks up to the manager: an endpoint inside a hidden parent cannot be hit, nor one that
        // is no longer below this manager, where the walk ends in null.
        for (const juce::Component* c = endpoint; c != this; c = c->getParentComponent())
            if (c == nullptr || !c->isVisible())
                return false;
        const juce::Point<int> origin = endpoint->getScreenPosition() - getScreenPosition();
        // The far edges are excluded: an origin of 10 with a width of 20 covers 10 to 29.
        return juce::Rectangle<int>(origin.x, origin.y, endpoint->getWidth(), endpoint->getHeight()).contains(point);
    };
    // Inputs are tried first, so where an input and an output overlap the input is the drop
    // target.
    for (CableInput* input : mInputs)
        if (under(input))
            return input;
    for (CableOutput* output : mOutputs)
        if (under(output))
            return output;
    return nullptr;
}

void CableManager::Highlight(bool inputs, bool outputs)
{
    // Sets both groups in one call, so that passing false for one also removes a border left from
    // before; false for both clears them.
    for (CableInput* input : mInputs)
        if (input != nullptr)
            input->SetHighlighted(inputs);
    for (CableOutput* output : mOutputs)
        if (output != nullptr)
            output->SetHighlighted(outputs);
}

void CableManager::OpenUndoTransaction()
{
    mUndoStep.Open(GetGenerator());
}

void CableManager::CloseUndoTransaction()
{
    // CancelDrag comes here after each drag, including one from an output, which opens no
    // transaction.
    mUndoStep.Close();
}

void CableManager::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event)
{
    // The right button is left to the menus and never starts or moves a cable.
    if (component == nullptr || event.mods.isRightButtonDown())
        return;
    const juce::Point<int> pointer = PointerOf(*component, event);
    if (IsSignalCreated(BuiltInSignal::ComponentDraggedY))
        Emit(BuiltInSignal::ComponentDraggedY, pointer.y);
    auto& nodes = mCurrentCable->GetNodes();
    // The first drag event falls through to the start of the drag below; later ones just move the
    // free end.
    if (mDragMode != kIdle)
    {
        const auto dx = static_cast<std::int32_t>(pointer.x - nodes.back().x);
        const auto dy = static_cast<std::int32_t>(pointer.y - nodes.back().y);
        // The inner nodes follow in proportion to their distance from the fixed first node: for dx
        // = 30, node 13 moves 30 * 13 / 39 = 10 and node 26 moves 20. Moving the last node alone
        // would stretch the final segment abruptly.
        for (std::size_t i = 1; i + 1 < kCableNodeCount; ++i)
        {
            nodes[i].x += static_cast<double>(dx) * static_cast<double>(i) / 39.0;
            nodes[i].y += static_cast<double>(dy) * static_cast<double>(i) / 39.0;
        }
        nodes.back().x = pointer.x;
        nodes.back().y = pointer.y;
        mCurrentCable->UpdateShapeIfMoved();
        return;
    }
    const std::int32_t k = OutputIndexOf(component);
    const std::int32_t q = InputIndexOf(component);
    if (k < 0 && q < 0)
        return;
    CableStyle& style = mCurrentCable->GetStyle();
    // Remembered so that the drag is cancelled if this component is destroyed; the gesture hold
    // taken next is released in CancelDrag.
    mDragSource = component;
    mGestures.Hold();
    if (k >= 0)
    {
        // A drag from an output writes nothing before the release, and then at most one value, so
        // no undo transaction is opened here.
        mDragMode = kFromOutput;
        Highlight(true, false);
        style.SetColour(mOutputs[static_cast<std::size_t>(k)]->mCableColour);
        const juce::Point<int> from = CentreOf(*mOutputs[static_cast<std::size_t>(k)]);
        mCurrentCable->Reset(from.x, from.y, pointer.x, pointer.y);
        mCurrentCable->UpdateShapeIfMoved();
    }
    else
    {
        const auto input = static_cast<std::size_t>(q);
        // Must be read before WriteIndex below clears the connection: the release uses it to
        // connect the cable to the input it is dropped on.
        mCurrentOutputIndex = GetValueIndex(input);
        CableOutput* output = OutputAt(mCurrentOutputIndex);
        style.SetColour(output != nullptr ? output->mCableColour : juce::Colour());
        // A value that no output stands for shows no cable: the input counts as free.
        if (mCurrentOutputIndex > mNoneIndex && output != nullptr)
        {
            // The cable stays on its output and its input end comes loose, so the drop targets are
            // the inputs. Dropping it back on the same input restores the connection.
            mDragMode = kFromConnectedInput;
            const juce::Point<int> from = CentreOf(*output);
            mCurrentCable->Reset(from.x, from.y, pointer.x, pointer.y);
            Highlight(true, false);
        }
        else
        {
            // With no cable to pick up, a new one starts at the input and looks for an output.
            mDragMode = kFromFreeInput;
            const juce::Point<int> from = CentreOf(*mInputs[input]);
            mCurrentCable->Reset(from.x, from.y, pointer.x, pointer.y);
            Highlight(false, true);
        }
        // Opened before the disconnection is written and closed in CancelDrag, so that letting go
        // and reconnecting belong to one undo step.
        OpenUndoTransaction();
        mCurrentCable->UpdateShapeIfMoved();
        // The input lets go of its cable as soon as the drag starts.
        WriteIndex(input, mNoneIndex);
    }
    // Shown after Reset has placed it, so that it does not appear where the previous drag ended.
    style.setVisible(true);
}

void CableManager::onSmartComponentMouseUp(SmartComponent* component, const juce::MouseEvent& event)
{
    startTimer(kTimerMs);
    // A plain click also ends in a release, without a drag to finish.
    if (mDragMode == kIdle)
        return;
    // JUCE sends the release to the component pressed, with the pointer where it is now.
    const SmartComponent* target = component != nullptr ? EndpointAt(PointerOf(*component, event)) : nullptr;
    // The target is what lies under the pointer, the source is the component that was pressed; a
    // target that is no endpoint gives -1 for both indices.
    const std::int32_t targetInput = InputIndexOf(target);
    const std::int32_t targetOutput = OutputIndexOf(target);
    const std::int32_t sourceInput = InputIndexOf(component);
    const std::int32_t sourceOutput = OutputIndexOf(component);
    try
    {
        // Each mode accepts one kind of target, the one highlighted during the drag. Elsewhere
        // nothing is written, so a cable pulled off a connected input and dropped in empty space
        // stays disconnected.
        if (mDragMode == kFromFreeInput && sourceInput >= 0 && targetOutput >= 0)
            WriteIndex(static_cast<std::size_t>(sourceInput), targetOutput);
        else if (mDragMode == kFromConnectedInput && targetInput >= 0)
            WriteIndex(static_cast<std::size_t>(targetInput), mCurrentOutputIndex);
        else if (mDragMode == kFromOutput && targetInput >= 0 && sourceOutput >= 0)
            WriteIndex(static_cast<std::size_t>(targetInput), sourceOutput);
    }
    catch (...)
    {
        // A failed write must still end the drag, or the gestures, the undo transaction and the
        // highlights would stay open.
        CancelDrag();
        throw;
    }
    // Comes after the write, so that the new connection still falls within the held gesture and
    // the open undo transaction.
    CancelDrag();
}

void CableManager::CancelDrag()
{
    // These two run even when no drag is active, so the method may be called at any time. It
    // writes no parameter: an input that let go of its cable stays disconnected after a cancelled
    // drag.
    mGestures.Release();
    CloseUndoTransaction();
    if (mDragMode == kIdle)
        return;
    mDragMode = kIdle;
    mDragSource = nullptr;
    Highlight(false, false);
    mCurrentCable->GetStyle().setVisible(false);
}

// ---- Visibility ----

void CableManager::OnShowingChanged(bool showing)
{
    // The drag is ended before the base class handles the change, so that no gesture or undo step
    // stays open while the manager is off screen.
    if (!showing)
        CancelDrag();
    SmartComponent::OnShowingChanged(showing);
}

void CableManager::onSmartComponentVisibilityChanged(SmartComponent* component, bool)
{
    const std::int32_t q = InputIndexOf(component);
    const std::int32_t k = OutputIndexOf(component);
    if (q < 0 && k < 0)
        return;
    // The component's own flag is asked, since the bool argument is unnamed and unused.
    const bool visible = component->isVisible();
    if (!visible && mDragMode != kIdle)
        CancelDrag();
    // Hiding an endpoint removes its connections, but not when the manager itself is off screen:
    // then the endpoint's change must not alter the user's parameters.
    if (!visible && isShowing())
    {
        if (q >= 0)
            WriteIndex(static_cast<std::size_t>(q), mNoneIndex);
        else
            for (std::size_t i = 0; i < mParamIds.size(); ++i)
                if (GetValueIndex(i) == k)
                    WriteIndex(i, mNoneIndex);
    }
    // Needed when an endpoint becomes visible again, which writes nothing: its cable must still
    // reappear if the parameter holds a connection.
    if (q >= 0)
        UpdateCable(static_cast<std::size_t>(q));
    else
        for (std::size_t i = 0; i < mInputs.size(); ++i)
            UpdateCable(i);
}

// ---- Timer ----

void CableManager::timerCallback()
{
    GuardedCall(*this, "cable step", [this] {
        // The counter passes through 64 and then 32 unsigned bits so that it wraps: converting a
        // double beyond the int32 range directly is undefined. After about 24.8 days the value
        // turns negative.
        const auto now = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(static_cast<std::int64_t>(juce::Time::getMillisecondCounterHiRes())));
        const juce::Point<int> finger =
            juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt() - getScreenPosition();
        Tick(now, finger, juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown());
    });
}

void CableManager::Tick(std::int32_t now, juce::Point<int> finger, bool mouseDown)
{
    // With the button up the finger follows the pointer. While it is down the last position is
    // kept, except during a drag with fingerActive off, when it goes on following.
    if (!mouseDown || (!mPhysics.fingerActive && mDragMode != kIdle))
    {
        mPhysics.fingerX = finger.x;
        mPhysics.fingerY = finger.y;
    }
    mCurrentCable->SetHeld(mouseDown);
    mCurrentCable->Step(now);
    mCurrentCable->UpdateShapeIfMoved();
    // The dragged cable is stepped each time, the others just while they are on screen, which
    // spares the work for hidden connections.
    for (const std::unique_ptr<Cable>& cable : mCables)
        if (cable && cable->GetStyle().isShowing())
        {
            cable->Step(now);
            cable->UpdateShapeIfMoved();
        }
}

// ---- Menus ----

void CableManager::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown() || component == nullptr)
        return;
    // An output opens the menu of inputs and an input the menu of outputs. The index is captured
    // by value because the answer arrives after this method has returned.
    if (const std::int32_t k = OutputIndexOf(component); k >= 0)
        ShowMenu(*component, BuildOutputMenu(k), [this, k](int id) { ApplyOutputChoice(k, id); });
    else if (const std::int32_t q = InputIndexOf(component); q >= 0)
        ShowMenu(*component, BuildInputMenu(static_cast<std::size_t>(q)),
                 [this, q](int id) { ApplyInputChoice(static_cast<std::size_t>(q), id); });
}

void CableManager::ShowMenu(SmartComponent& endpoint, std::unique_ptr<MenuRequest> request,
                            std::function<void(int)> apply)
{
    request->targetArea = endpoint.getScreenBounds();
    request->menu.setLookAndFeel(&endpoint.getLookAndFeel());
    // The menu is asynchronous, so the endpoint may be destroyed, or a rebuild may give it another
    // slot, before the user chooses. The safe pointer detects the first and the saved indices the
    // second; without them the choice could change another connection.
    juce::Component::SafePointer<SmartComponent> opened(&endpoint);
    const std::int32_t q = InputIndexOf(&endpoint);
    const std::int32_t k = OutputIndexOf(&endpoint);
    AsyncPopups::ShowMenu(*this, std::move(request), [this, opened, q, k, apply = std::move(apply)](int id) {
        // The endpoint must still be there, in the same place, when the answer comes.
        if (id == 0 || opened == nullptr || InputIndexOf(opened.getComponent()) != q ||
            OutputIndexOf(opened.getComponent()) != k)
            return;
        GuardedCall(*this, "cable menu choice", [&] { apply(id); });
    });
}

std::unique_ptr<MenuRequest> CableManager::BuildOutputMenu(std::int32_t k)
{
    auto request = std::make_unique<MenuRequest>();
    juce::PopupMenu& menu = request->menu;
    // Item names come from the first parameter, the same list by which UpdateAfterChildrenLoading
    // placed the outputs.
    const std::vector<std::string> items = ControllerAt(0)->GetItemList();
    menu.addSectionHeader(static_cast<std::size_t>(k) < items.size() ? items[static_cast<std::size_t>(k)] : "");
    for (const CableSubMenu& sub : mInputSubMenus)
    {
        // Entry ids are offset by kFirstEntryId because JUCE reports 0 for a dismissed menu;
        // ApplyOutputChoice subtracts the offset again to get the parameter's position.
        juce::PopupMenu entries;
        for (const auto& [index, enabled] : sub.entries)
            entries.addItem(index + kFirstEntryId, GetParamDisplayName(mParamIds[static_cast<std::size_t>(index)]),
                            enabled);
        menu.addSubMenu(sub.title, entries, sub.enabled);
    }
    // Removal is offered if at least one input holds this item; the search stops at the first.
    bool used = false;
    for (std::size_t q = 0; q < mParamIds.size() && !used; ++q)
        used = GetValueIndex(q) == k;
    if (used)
    {
        menu.addSeparator();
        menu.addItem(kRemoveId, "Remove Connections");
    }
    return request;
}

void CableManager::ApplyOutputChoice(std::int32_t k, int id)
{
    // The targets are collected before anything is written. With inputs holding {2, 0, 2} and k =
    // 2, removal targets the first and third; choosing an input targets that one alone. With no
    // target, no undo transaction is opened.
    std::vector<std::size_t> targets;
    if (id == kRemoveId)
    {
        for (std::size_t q = 0; q < mParamIds.size(); ++q)
            if (GetValueIndex(q) == k)
                targets.push_back(q);
    }
    else if (id >= kFirstEntryId && static_cast<std::size_t>(id - kFirstEntryId) < mParamIds.size())
        targets.push_back(static_cast<std::size_t>(id - kFirstEntryId));
    if (targets.empty())
        return;
    // One transaction surrounds the loop, so removing several connections is a single undo step.
    OpenUndoTransaction();
    for (const std::size_t q : targets)
        WriteIndex(q, id == kRemoveId ? mNoneIndex : k);
    CloseUndoTransaction();
}

std::unique_ptr<MenuRequest> CableManager::BuildInputMenu(std::size_t q)
{
    auto request = std::make_unique<MenuRequest>();
    juce::PopupMenu& menu = request->menu;
    // The caller found q through InputIndexOf, which never matches a null entry, so the
    // dereference holds.
    const CableInput& input = *mInputs[q];
    const auto id = static_cast<std::int32_t>(input.mConnectionParamId);
    menu.addSectionHeader(GetParamDisplayName(id));
    const std::int32_t w = GetValueIndex(q);
    const std::vector<std::string> items = ControllerAt(q)->GetItemList();
    for (const CableSubMenu& sub : mOutputSubMenus)
    {
        juce::PopupMenu entries;
        // Tracks whether the sub-menu contains the current item, so that its title is ticked too
        // and the user can find the connection without opening each one.
        bool ticked = false;
        for (const auto& [index, enabled] : sub.entries)
        {
            // An item this input's parameter does not have is left out.
            if (static_cast<std::size_t>(index) >= items.size())
                continue;
            entries.addItem(index + kFirstEntryId, items[static_cast<std::size_t>(index)], enabled, index == w);
            ticked = ticked || index == w;
        }
        menu.addSubMenu(sub.title, entries, sub.enabled, nullptr, ticked);
    }
    menu.addSeparator();
    // Removal is compared with the input's own none index, the value ApplyInputChoice would write,
    // so the entry is absent when it would change nothing.
    if (w != input.mNoneIndex)
        menu.addItem(kRemoveId, "Remove Connection");
    // The bypass is offered when the input defines one and its value equals the manager's none
    // index, that is, while it has no connection.
    if (input.mBypassIndex != -1 && w == mNoneIndex)
        menu.addItem(kBypassId, "Bypass Default Connection");
    return request;
}

void CableManager::ApplyInputChoice(std::size_t q, int id)
{
    // The menu's answer comes later, so the entry is tested again before it is used.
    if (q >= mInputs.size() || mInputs[q] == nullptr)
        return;
    std::int32_t k = 0;
    if (id == kRemoveId)
        k = mInputs[q]->mNoneIndex;
    else if (id == kBypassId)
        k = mInputs[q]->mBypassIndex;
    else if (id >= kFirstEntryId)
        k = id - kFirstEntryId;
    else
        return;
    // The write has its own undo step, as no drag is there to provide one. A none index of -1 is
    // brought to index 0 by the clamp in WriteIndex.
    OpenUndoTransaction();
    WriteIndex(q, k);
    CloseUndoTransaction();
}

} // namespace Velquin::JuceVelquinLib
