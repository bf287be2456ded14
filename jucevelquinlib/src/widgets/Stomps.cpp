/*
 * Keeps each slot's discrete parameter, its effect pictures and a remembered value in step. After
 * the children are loaded, a change of a slot parameter arrives in UpdateViewFromModel, which
 * hands the slot's previous effect to another slot already holding the new one, then shows the
 * matching picture. The remembered values are the record of what a slot held before, so they are
 * replaced only once the swap has used them. The parameter that ends a load fills the empty slots
 * and resets the controls of effects that no slot holds.
 */
#include "jucevelquinlib/src/widgets/Stomps.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/CableEndpoints.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

// ---- Stomps ----

Stomps* Stomps::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    std::vector<std::int32_t> ids = parameters.ids;
    // A node that binds a single parameter instead of a list acts as a list of one, which is
    // enough for one slot.
    if (ids.empty() && parameters.id != -1)
        ids.push_back(parameters.id);
    const std::int32_t nbEffects = RequiredAtoiAttribute(node, "nb-effects");
    auto stomps = std::make_unique<Stomps>(name, context.mBuilder, ids, parameters.names, nbEffects);
    if (const XmlAttribute* empty = UIBuilderUtils::GetAttribute("empty-index", node, nullptr))
        stomps->mEmptyIndex = AtoiAttribute(empty, -1);
    return stomps.release();
}

Stomps::Stomps(const std::string& name, IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids,
               const std::vector<std::string>& names, std::int32_t nbEffects)
    : SmartComponent(name), IViewControlled(generator, ids, this), mNbEffects(nbEffects), mGestures(*this, *this)
{
    // Every slot reads its own parameter.
    if (nbEffects < 0 || static_cast<std::size_t>(nbEffects) > ids.size())
        VTHROW("Stomps " + name + ": nb-effects " + DecimalText(nbEffects) +
               " needs as many slot parameters, \"param\" names " +
               DecimalText(static_cast<std::int64_t>(ids.size())));
    mEffects.resize(static_cast<std::size_t>(nbEffects));
    // The slots are the first nbEffects ids, in order. With nb-effects 4 and 6 ids, positions 0 to
    // 3 are slots, and the last two can only serve as loading parameters.
    mSlotParamIds.assign(ids.begin(), ids.begin() + nbEffects);
    for (std::size_t i = 0; i < names.size() && i < ids.size(); ++i)
    {
        if (names[i] == "Stop Loading Stomps")
            mStopLoadingParamId = ids[i];
        if (names[i] == "Start Loading Stomps")
            mStartLoadingParamId = ids[i];
    }
}

void Stomps::UpdateAfterChildrenLoading()
{
    for (std::size_t i = 0; i < GetOwnedChildCount(); ++i)
    {
        SmartComponent* child = GetOwnedChild(i);
        const std::string name = child->getName().toStdString();
        if (name.rfind("Effect", 0) != 0)
            continue;
        // Only the last character gives the slot, counted from 1: "Effect3" goes to slot 3 and
        // "Effect12" to slot 2. So slots above 9 get no pictures, and "Effect0" is skipped.
        const char last = name.back();
        if (last < '0' || last > '9')
            VTHROW("invalid stoi argument");
        const std::int32_t n = last - '0';
        if (n < 1 || n > mNbEffects)
            continue;
        // The order of the children matters: the position in this list is the discrete index of
        // the slot's parameter that shows the picture.
        mEffects[static_cast<std::size_t>(n - 1)].push_back(child);
        child->setVisible(false);
        child->setAlwaysOnTop(true);
    }
    // The first change of a slot needs a previous value for the swap, so the values are taken
    // before mLoaded lets changes through.
    for (const std::int32_t id : mSlotParamIds)
        if (IParameterController* controller = FindBoundController(*this, id))
            mRememberedValues[id] = controller->GetValue();
    mLoaded = true;
    // The slots show their parameters from the start.
    UpdateVisibleEffects();
}

void Stomps::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // The id -1 takes the short path: it only refreshes which pictures are visible, and does
    // nothing before loading is done.
    if (!mEffects.empty())
        UpdateViewFromModel(-1);
}

std::int32_t Stomps::IndexOf(std::int32_t id)
{
    IParameterController* controller = FindBoundController(*this, id);
    return controller != nullptr ? controller->GetDiscreteIndex() : 0;
}

std::int32_t Stomps::Count(std::int32_t id)
{
    IParameterController* controller = FindBoundController(*this, id);
    return controller != nullptr ? controller->GetNbDiscreteValues() : 0;
}

std::int32_t Stomps::IndexOfValue(float value, std::int32_t count)
{
    if (count < 1)
        return 0;
    // With 5 entries, 0.5 gives 2.5 and so index 2. The value 1.0 gives 5, which the clamp brings
    // back to the last index, 4.
    return std::clamp(static_cast<std::int32_t>(static_cast<float>(count) * value), 0, count - 1);
}

void Stomps::Write(std::int32_t id, float value)
{
    const EditGestures::OneOff oneOff(mGestures);
    mGestures.WriteValue(id, value);
}

void Stomps::UpdateVisibleEffects()
{
    // Everything is hidden first, so an index without a picture leaves its slot blank.
    for (const auto& slot : mEffects)
        for (SmartComponent* effect : slot)
            effect->setVisible(false);
    for (std::size_t i = 0; i < mEffects.size() && i < mSlotParamIds.size(); ++i)
    {
        const std::int32_t v = IndexOf(mSlotParamIds[i]);
        if (v >= 0 && static_cast<std::size_t>(v) < mEffects[i].size())
            mEffects[i][static_cast<std::size_t>(v)]->setVisible(true);
    }
}

void Stomps::ResetControlsOf(std::int32_t entry)
{
    if (mEffects.empty() || entry < 0 || static_cast<std::size_t>(entry) >= mEffects.front().size())
        return;
    SmartComponent* effect = mEffects.front()[static_cast<std::size_t>(entry)];
    // Only the direct children of the picture are looked at. Each bound parameter gets an edit of
    // its own, so the host sees separate complete gestures.
    for (std::size_t i = 0; i < effect->GetOwnedChildCount(); ++i)
        if (auto* view = dynamic_cast<IViewControlled*>(effect->GetOwnedChild(i)))
            for (const ParamControllerEntry& bound : view->GetEntries())
                if (IParameterController* controller = bound.controller.get())
                {
                    controller->BeginEdit();
                    controller->SetValue(controller->GetDefaultValue(), true);
                    controller->EndEdit();
                }
}

void Stomps::FillEmptySlots()
{
    // Tests the remembered values and not the live parameters, so an effect given out earlier in
    // this pass already counts as held.
    const auto used = [this](std::int32_t j) {
        for (const auto& [id, value] : mRememberedValues)
            if (IndexOfValue(value, Count(id)) == j)
                return true;
        return false;
    };
    for (const std::int32_t id : mSlotParamIds)
    {
        if (IndexOf(id) != mEmptyIndex)
            continue;
        const std::int32_t n = Count(id);
        for (std::int32_t j = 0; j < n; ++j)
        {
            if (j == mEmptyIndex || used(j))
                continue;
            // The inverse of IndexOfValue: with 5 entries, j = 2 gives 2 / 4 = 0.5, which reads
            // back as 2. A single entry would divide by zero and takes 0.
            const float value = n - 1 == 0 ? 0.0f : static_cast<float>(j) / static_cast<float>(n - 1);
            // Remembered before the write, so a notification caused by the write, and the search
            // for the next slot, find the effect taken.
            mRememberedValues[id] = value;
            Write(id, value);
            ResetControlsOf(j);
            break;
        }
    }
    // Runs after the filling, so effects just placed are not reset a second time. The entry count
    // of the first slot stands for all slots.
    if (!mSlotParamIds.empty())
    {
        const std::int32_t n = Count(mSlotParamIds.front());
        for (std::int32_t j = 0; j < n; ++j)
            if (j != mEmptyIndex && !used(j))
                ResetControlsOf(j);
    }
}

void Stomps::UpdateViewFromModel(std::int32_t paramId)
{
    // The loading ids are -1 when the parameter list names no such parameter: -1 then matches nothing.
    if (!mLoaded || paramId == -1)
    {
        if (mLoaded)
            UpdateVisibleEffects();
        return;
    }
    if (paramId == mStartLoadingParamId)
    {
        mLoading = true;
        return;
    }
    if (paramId == mStopLoadingParamId)
    {
        mLoading = false;
        FillEmptySlots();
        UpdateVisibleEffects();
        return;
    }
    const auto slot = std::find(mSlotParamIds.begin(), mSlotParamIds.end(), paramId);
    if (slot == mSlotParamIds.end())
        return;
    const auto s = static_cast<std::size_t>(slot - mSlotParamIds.begin());
    const std::int32_t v = IndexOf(paramId);
    // Outside a load, choosing an effect switches on the child added last to its picture, if that
    // is a button. During a load the buttons keep their state.
    if (v >= 0 && static_cast<std::size_t>(v) < mEffects[s].size() && !mLoading)
    {
        SmartComponent* effect = mEffects[s][static_cast<std::size_t>(v)];
        if (auto* button = dynamic_cast<Button*>(effect->GetChildByName(effect->GetLastAddedChildName(), false)))
            button->SetToggleState(true);
    }
    IParameterController* controller = FindBoundController(*this, paramId);
    const float x = controller != nullptr ? controller->GetValue() : 0.0f;
    // The empty entry is exempt from the swap, since several slots may be empty at once. Example:
    // slot 1 holds A and slot 2 holds B; choosing B in slot 1 writes A to slot 2.
    if (v != mEmptyIndex)
    {
        // The slot that held the effect takes this slot's previous one: the two swap.
        const float previous = mRememberedValues[paramId];
        for (auto& [id, value] : mRememberedValues)
            if (id != paramId && IndexOf(id) == v)
            {
                // The entry changes before the write, so a notification for that slot meets its
                // new value and starts no second swap.
                value = previous;
                Write(id, previous);
            }
    }
    // Has to follow the swap, which needs the old value of this slot.
    mRememberedValues[paramId] = x;
    UpdateVisibleEffects();
}

// ---- Stomp cable ----

StompCable* StompCable::Create(XmlNode* node, const std::string& name, XmlBuildContext&)
{
    auto cable = std::make_unique<StompCable>(name);
    cable->mFromSlot = RequiredAtoiAttribute(node, "from-slot");
    cable->mToSlot = RequiredAtoiAttribute(node, "to-slot");
    return cable.release();
}

} // namespace Velquin::JuceVelquinLib
