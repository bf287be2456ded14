/*
 * Shows modules in a row of slots and keeps each slot's parameter, the visible children and the
 * "ModuleChanged" signal in step. Loading collects the children and then runs each slot through
 * UpdateViewFromModel, the same path a later parameter change takes. The parameters are the source
 * of the layout; mSlotModuleIndex only remembers what was last applied to each slot, so that a
 * replaced module can be hidden.
 */
#include "jucevelquinlib/src/widgets/ModuleManager.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/math/mapping/Mapping.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/CableEndpoints.h"
#include "jucevelquinlib/src/widgets/WidgetBuildSupport.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

ModuleManager* ModuleManager::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const std::int32_t emptyIndex = AtoiAttribute(UIBuilderUtils::GetAttribute("empty-index", node, nullptr), 0);
    const ParametersAttributes parameters(node, name, context);
    return new ModuleManager(name, context.mBuilder, BoundIds(parameters), emptyIndex);
}

ModuleManager::ModuleManager(const std::string& name, IParameterControllerGenerator* generator,
                             const std::vector<std::int32_t>& ids, std::int32_t emptyIndex)
    : SmartComponent(name), IViewControlled(generator, ids, this), mEmptyIndex(emptyIndex), mParamIds(ids),
      mGestures(*this, *this)
{
    if (GetEntries().size() < 2)
        VTHROW("Module Manager - This component must contain at least two modules");
    // Slots start as empty, so the first update has no old module to hide.
    mSlotModuleIndex.assign(mParamIds.size(), mEmptyIndex);
    RegisterSignal("ModuleChanged", &mModuleChangedSignal);
}

ModuleManager::~ModuleManager()
{
    // Runs in the destructor body, while the base parts that mGestures was given still exist.
    mGestures.CloseAll();
}

std::int32_t ModuleManager::SlotIndex(std::int32_t id)
{
    // An unbound slot reads as empty.
    IParameterController* controller = FindBoundController(*this, id);
    return controller != nullptr ? controller->GetDiscreteIndex() : mEmptyIndex;
}

bool ModuleManager::AnySlotShows(std::int32_t module)
{
    // Asks the parameters themselves, not mSlotModuleIndex.
    return std::any_of(mParamIds.begin(), mParamIds.end(), [&](std::int32_t id) { return SlotIndex(id) == module; });
}

void ModuleManager::UpdateAfterChildrenLoading()
{
    mModules.clear();
    for (std::size_t i = 0; i < GetOwnedChildCount(); ++i)
    {
        SmartComponent* module = GetOwnedChild(i);
        module->setAlwaysOnTop(true);
        // The position in mModules is the item index by which the slots name a module, so the
        // child order matters.
        mModules.push_back(module);
    }
    // The slots' width first, so that the first placement already lays the row out.
    mSlotWidthFraction = 1.0f / static_cast<float>(mParamIds.size());
    // If two slots start with the same module, the earlier one keeps it: its update empties the
    // later slot.
    for (const std::int32_t id : mParamIds)
        UpdateViewFromModel(id);
    for (std::size_t i = 0; i < mModules.size(); ++i)
        if (!AnySlotShows(static_cast<std::int32_t>(i)))
        {
            mModules[i]->setVisible(false);
            mModuleChangedSignal(static_cast<int>(i), 0);
        }
}

void ModuleManager::InitAfterAllGUILoaded(juce::Component*)
{
    // Repeats the full state once the whole GUI exists, for listeners that were not yet connected
    // when the children loaded.
    for (std::size_t i = 0; i < mModules.size(); ++i)
        mModuleChangedSignal(static_cast<int>(i), AnySlotShows(static_cast<std::int32_t>(i)) ? 1 : 0);
}

void ModuleManager::UpdateViewFromModel(std::int32_t paramId)
{
    // Before the children exist no module is known: the load places them.
    if (mModules.empty())
        return;
    const auto slot = std::find(mParamIds.begin(), mParamIds.end(), paramId);
    const std::int32_t module = slot != mParamIds.end() ? SlotIndex(paramId) : mEmptyIndex;
    const auto moduleCount = static_cast<std::int32_t>(mModules.size());
    // The empty index is accepted even outside the module range, such as -1. A refused value
    // leaves the remembered index and the visible modules as they were.
    if (slot == mParamIds.end() || ((module < 0 || module > moduleCount - 1) && module != mEmptyIndex))
    {
        VLOG(LogChannel::kParameters, CLog::kError,
             "widgets/ModuleManager:108 [ Velquin::JuceVelquinLib::ModuleManager::UpdateViewFromModel ] "
             "Module Manager - Incorrect index value");
        return;
    }
    const auto n = static_cast<std::size_t>(slot - mParamIds.begin());
    const std::int32_t old = mSlotModuleIndex[n];
    mSlotModuleIndex[n] = module;
    // With empty index 0 and slots showing 1 and 3, choosing 3 for the first slot empties the
    // second, hides module 1 and places module 3 at x 0.
    if (module != mEmptyIndex && module != old)
        for (std::size_t j = 0; j < mParamIds.size(); ++j)
        {
            if (j == n || SlotIndex(mParamIds[j]) != module)
                continue;
            // The other slot gives the module up: its own empty item, remembered as applied.
            IParameterController* controller = FindBoundController(*this, mParamIds[j]);
            // The controller cannot be null here: SlotIndex returns the empty index for an unbound
            // slot, and module differs from that. The item count is taken from this slot, as slots
            // may differ.
            const float empty = std::clamp(
                MappingTools::Mapping::IndexToNormalized(mEmptyIndex, controller->GetNbDiscreteValues()), 0.0f, 1.0f);
            GuardedCall(*this, "emptying a slot", [&] {
                const EditGestures::OneOff oneOff(mGestures);
                mGestures.WriteValue(mParamIds[j], empty, false);
            });
            // Otherwise this slot's next update would take the module for its old one, hide it and
            // announce 0, although slot n now shows it.
            mSlotModuleIndex[j] = mEmptyIndex;
        }
    if (old != mEmptyIndex && old != module && old >= 0 && old < moduleCount)
    {
        mModules[static_cast<std::size_t>(old)]->setVisible(false);
        mModuleChangedSignal(old, 0);
    }
    // Goes over all slots, so a module that was already visible is announced with 1 again;
    // listeners must accept repeats.
    for (std::size_t j = 0; j < mParamIds.size(); ++j)
    {
        const std::int32_t shown = SlotIndex(mParamIds[j]);
        if (shown == mEmptyIndex || shown < 0 || shown >= moduleCount)
            continue;
        SmartComponent* child = mModules[static_cast<std::size_t>(shown)];
        // With a width of 800 and four slots the fraction is 0.25, so slot 2 starts at 400. Only x
        // changes; y and size stay the child's own.
        const auto x = static_cast<int>(static_cast<float>(getWidth()) * mSlotWidthFraction * static_cast<float>(j));
        child->setBounds(x, child->getY(), child->getWidth(), child->getHeight());
        SetChildRelativeBounds(child, x, child->getY(), child->getWidth(), child->getHeight());
        child->setVisible(true);
        mModuleChangedSignal(shown, 1);
    }
    repaint();
}

} // namespace Velquin::JuceVelquinLib
