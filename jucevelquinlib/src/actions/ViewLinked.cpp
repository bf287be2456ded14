/*
 * Spreads a change of one parameter over a list of parameters, following one of three modes read
 * from the XML. A change enters at UpdateViewFromModel, which may turn it away; Propagate then
 * walks the list and writes the parameters that break the mode's rule. ToggleLinkedViewActive
 * switches the link and can send the listed parameters back through that same entry to line them
 * up. Options are read after construction, because they are checked against the entries the
 * constructor binds. The controlled variant reuses this path and lets one extra bound parameter do
 * the switching.
 */
#include "jucevelquinlib/src/actions/ViewLinked.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/actions/ActionXml.h"
#include "jucevelquinlib/src/actions/BusyScope.h"
#include "jucevelquinlib/src/actions/ParamWrites.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::IParameterController;

namespace {

// A list wins over a single id, and an id of -1 stands for no parameter, so the result can be
// empty.
std::vector<std::int32_t> ListedIds(const DeclarativeUI::ParametersAttributes& params)
{
    if (!params.ids.empty())
        return params.ids;
    return params.id == -1 ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{params.id};
}

} // namespace

// Both Create functions call this before building the link, so a bad mode throws before any entry
// is bound.
ViewLinked::SynchronousMode ViewLinked::GetSynchronousModeFromXml(const XmlNode* node)
{
    const std::string mode = ActionXml::Text(node, "mode", "notified");
    if (mode == "notified")
        return kNotified;
    if (mode == "increasing")
        return kIncreasing;
    if (mode == "discrete-increasing")
        return kDiscreteIncreasing;
    VTHROW("Unknown mode " + mode + " for ViewLinked");
}

// Without the attribute the link starts linked. The node name is built from pointer and length, so
// it does not rely on a terminating zero.
bool ViewLinked::StartsUnlinked(const XmlNode* node, DeclarativeUI::XmlBuildContext& context)
{
    const XmlAttribute* start = ActionXml::Find(node, "start-as-unlinked");
    return start != nullptr
           && GetBoolAttributeWithConstants(start, std::string(node->name(), node->name_size()), context.mNumberConstants);
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener> ViewLinked::Create(XmlNode* node, const std::string& name,
                                                                          DeclarativeUI::XmlBuildContext& context)
{
    const DeclarativeUI::ParametersAttributes params(node, name, context);
    const SynchronousMode mode = GetSynchronousModeFromXml(node);
    const bool startUnlinked = StartsUnlinked(node, context);
    auto link = std::make_unique<ViewLinked>(name, context.mBuilder->GetPresetManager(), context.mBuilder,
                                             ListedIds(params), mode);
    ReadOptions(*link, node, startUnlinked);
    return link;
}

void ViewLinked::ReadOptions(ViewLinked& link, const XmlNode* node, bool startUnlinked)
{
    // Before the affinity and the marks are read: creation moves no parameter.
    link.ToggleLinkedViewActive(startUnlinked ? 0 : 1);
    if (const XmlAttribute* affinity = ActionXml::Find(node, "link-affinity"))
    {
        const std::string text(affinity->value(), affinity->value_size());
        if (text == "min")
            link.mAffinity = kMin;
        else if (text == "max")
            link.mAffinity = kMax;
        else if (text == "reset")
            link.mAffinity = kReset;
        else
            VTHROW("Unknown affinity " + text + " for ViewLinked");
    }
    const std::size_t size = link.GetEntries().size();
    // The check covers every bound entry, so in a controlled link the control parameter has to be
    // discrete too.
    if (link.mMode == kDiscreteIncreasing)
        for (const DeclarativeUI::ParamControllerEntry& entry : link.GetEntries())
            if (entry.controller == nullptr || entry.controller->IsDiscrete() == 0)
                VTHROW("Trying to use the discrete inscreasing mode with non discrete parameters");
    if (ActionXml::Find(node, "rst-on-unlink") != nullptr)
    {
        std::vector<std::string> pieces;
        SplitString(ActionXml::Text(node, "rst-on-unlink"), pieces, ";", true);
        for (const std::string& piece : pieces)
        {
            // Positions count from 0: with three parameters "0;2" marks the first and the third,
            // and 3 throws. The test must precede the write, since indexing the vector checks
            // nothing.
            const std::int32_t position = ActionXml::LeadingInt(piece);
            if (position < 0 || static_cast<std::size_t>(position) >= size)
                VTHROW("[ViewLinked] Resettable idx bigger than param list size.");
            link.mResetOnUnlink[static_cast<std::size_t>(position)] = true;
        }
    }
    if (ActionXml::Find(node, "ignore-updates-condition") != nullptr)
    {
        if (ActionXml::Find(node, "idx") == nullptr)
            VTHROW("[ViewLinked] " + link.GetName()
                   + " have ignore-updates-condition attribute set to 1 but no idx is set. ");
        // Only 1 turns the condition on. The index then selects the CheckLink messages this link
        // listens to, and is the number IsLinkedAlready sends out.
        link.mIgnoreCondition = ActionXml::LeadingInt(ActionXml::Text(node, "ignore-updates-condition")) == 1;
        link.mConditionIndex = ActionXml::LeadingInt(ActionXml::Text(node, "idx"));
    }
}

ViewLinked::ViewLinked(const std::string& name, IPresetManager* presets,
                       DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids,
                       SynchronousMode mode)
    : ISmartComponentListener(name), IViewControlled(generator, ids, nullptr), mLinkedIds(ids), mPresets(presets),
      mResetOnUnlink(ids.size(), false), mMode(mode)
{
    // Propagate ignores a change coming from an inactive entry, so each one starts active.
    for (DeclarativeUI::ParamControllerEntry& entry : GetEntries())
        entry.active = true;
    RegisterSignal<void(int)>("IsLinkedAlready", &mIsLinkedAlready);
    RegisterSlot<void(int)>("ToggleLinkedViewActive", [this](int value) { ToggleLinkedViewActive(value); });
    RegisterSlot<void(int, int)>("Parameter_NotifyIdx", [this](int position, int active) {
        SetParamActive(position, active);
    });
    // A non-zero value for the watched index holds back propagation until a zero arrives for that
    // same index.
    RegisterSlot<void(int, int)>("CheckLink", [this](int index, int value) {
        if (mIgnoreCondition && index == mConditionIndex)
            mIgnoring = value != 0;
    });
}

// An unbound parameter reads as 0, which only affects its place in the min and max sorting:
// Propagate later finds no source for it and returns.
float ViewLinked::ValueOf(std::int32_t paramId)
{
    IParameterController* controller = ParamWrites::BoundController(*this, paramId);
    return controller == nullptr ? 0.0f : controller->GetValue();
}

void ViewLinked::Write(std::int32_t paramId, float value, bool notify)
{
    ParamWrites::WriteValue(*this, paramId, value, notify);
}

// Updates turned away here are not queued: the parameters stay as they are until a later change or
// toggle. A null preset manager just drops the loading test.
void ViewLinked::UpdateViewFromModel(std::int32_t paramId)
{
    if (!mLinked || (mIgnoreCondition && mIgnoring) || mBusy || (mPresets != nullptr && mPresets->IsPresetLoading()))
        return;
    // Propagate visits the whole list itself, so a write that reports back here must not start a
    // propagation of its own.
    const BusyScope busy(mBusy);
    Propagate(paramId);
}

void ViewLinked::Propagate(std::int32_t paramId)
{
    const std::int32_t c = GetParamIdxFromId(paramId);
    VLOG(LogChannel::kGui, CLog::kInfo, "Update view for param ", paramId, ", (idx:", c, ") on component ", GetName());
    if (c < 0 || !GetEntries()[static_cast<std::size_t>(c)].active)
        return;
    IParameterController* source = ParamWrites::BoundController(*this, paramId);
    if (source == nullptr)
        return;
    const float v = source->GetValue();
    const std::int32_t k = source->GetDiscreteIndex();
    // The bound is the number of linked ids, not of entries, so a control parameter bound behind
    // them is not written. Using i for both relies on the two lists having the same order.
    for (std::size_t i = 0; i < mLinkedIds.size(); ++i)
    {
        const auto position = static_cast<std::int32_t>(i);
        const DeclarativeUI::ParamControllerEntry& entry = GetEntries()[i];
        IParameterController* target = entry.controller.get();
        if (target == nullptr || position == c)
            continue;
        const std::int32_t id = entry.paramId;
        switch (mMode)
        {
        // Only this mode leaves out inactive targets. The comparison avoids a gesture that would
        // change nothing.
        case kNotified:
            if (entry.active && target->GetValue() != v)
                Write(id, v, true);
            break;
        // Later positions are raised to at least v, earlier ones lowered to at most v. With 0.2,
        // 0.5, 0.8, moving the first to 0.6 gives 0.6, 0.6, 0.8; the third already fits and is not
        // written.
        case kIncreasing:
            if ((position > c && target->GetValue() < v) || (position < c && target->GetValue() > v))
                Write(id, v, true);
            break;
        case kDiscreteIncreasing:
        {
            // Order is judged on item indices, but the write takes a value in 0..1, so k is
            // divided by the target's own item count: index 2 with 4 items gives 0.5. The clamp
            // covers a source index above that count.
            const std::int32_t n = target->GetNbDiscreteValues();
            const float t = n > 0 ? std::clamp(static_cast<float>(k) / static_cast<float>(n), 0.0f, 1.0f) : 0.0f;
            const std::int32_t item = target->GetDiscreteIndex();
            if ((position > c && item < k) || (position < c && item > k))
                Write(id, t, true);
            break;
        }
        }
    }
}

// mLinked is set first because the rest depends on it: after linking, the UpdateViewFromModel
// calls below can get through, while after unlinking they return at once and only resets to
// defaults can move a parameter.
void ViewLinked::ToggleLinkedViewActive(std::int32_t value)
{
    const bool wasLinked = mLinked;
    mLinked = value > 0;
    // Repeating the current state, 1 while linked or 0 while unlinked, stops here, so resets and
    // affinity are not applied again.
    if ((wasLinked && value != 0) || (!wasLinked && value == 0))
        return;
    // The link is already off, so these writes do not spread to the other parameters.
    if (wasLinked)
        for (std::size_t i = 0; i < mLinkedIds.size(); ++i)
            if (mResetOnUnlink[i])
                if (IParameterController* controller = GetEntries()[i].controller.get())
                    Write(GetEntries()[i].paramId, controller->GetDefaultValue(), false);
    switch (mAffinity)
    {
    // Values are gathered before any write, then each parameter acts as source in sorted order.
    // With 0.7, 0.2, 0.5 in notified mode, min starts from 0.2 and pulls the others down to it,
    // and later passes find nothing to change. Max ends with 0.7 throughout.
    case kMin:
    case kMax:
    {
        std::vector<std::pair<std::int32_t, float>> values;
        for (std::int32_t id : mLinkedIds)
            values.emplace_back(id, ValueOf(id));
        std::stable_sort(values.begin(), values.end(), [this](const auto& a, const auto& b) {
            return mAffinity == kMin ? a.second < b.second : a.second > b.second;
        });
        for (const auto& [id, unused] : values)
            UpdateViewFromModel(id);
        break;
    }
    // This writes directly instead of going through UpdateViewFromModel, so it acts on unlinking
    // as well as on linking.
    case kReset:
    {
        // The link's own sets: each parameter ends at its own default.
        const BusyScope busy(mBusy);
        for (std::size_t i = 0; i < mLinkedIds.size(); ++i)
            if (IParameterController* controller = GetEntries()[i].controller.get())
                Write(GetEntries()[i].paramId, controller->GetDefaultValue(), true);
        break;
    }
    // List order decides: in notified mode the first active, bound parameter gives its value to
    // the others, so 0.7, 0.2, 0.5 becomes 0.7 throughout.
    case kNone:
        for (std::int32_t id : mLinkedIds)
            UpdateViewFromModel(id);
        break;
    }
    // Sent after the writes, for linking and unlinking alike; it carries the index, not the new
    // state.
    if (mIgnoreCondition)
        mIsLinkedAlready(mConditionIndex);
}

// An id of -1, or one equal to the head of the list, counts as no control. The control goes last
// so that the listed positions keep their meaning: list 4, 7 with control 9 binds 4, 7, 9 and
// links 4, 7.
std::unique_ptr<DeclarativeUI::ISmartComponentListener> ViewLinkedControlled::Create(
    XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context)
{
    const DeclarativeUI::ParametersAttributes params(node, name, context);
    std::vector<std::int32_t> ids = params.ids;
    // The control parameter is the element's own "param", besides the list.
    if (params.id == -1 || (!ids.empty() && ids.front() == params.id))
        throw std::runtime_error("ViewLinkedControlled requires a paramId");
    const std::int32_t control = params.id;
    ids.push_back(control);
    const SynchronousMode mode = GetSynchronousModeFromXml(node);
    const bool startUnlinked = StartsUnlinked(node, context);
    auto link = std::make_unique<ViewLinkedControlled>(name, context.mBuilder->GetPresetManager(), context.mBuilder,
                                                       ids, mode, control);
    ReadOptions(*link, node, startUnlinked);
    return link;
}

// The base gets the full list so that it binds the control; only then does the id leave
// mLinkedIds, which keeps the link from writing the control or using it as a source.
ViewLinkedControlled::ViewLinkedControlled(const std::string& name, IPresetManager* presets,
                                           DeclarativeUI::IParameterControllerGenerator* generator,
                                           const std::vector<std::int32_t>& ids, SynchronousMode mode,
                                           std::int32_t controlId)
    : ViewLinked(name, presets, generator, ids, mode), mControlId(controlId)
{
    // Its own entry stays bound, at the end, so that the control's changes come here.
    mLinkedIds.erase(std::remove(mLinkedIds.begin(), mLinkedIds.end(), controlId), mLinkedIds.end());
}

void ViewLinkedControlled::UpdateViewFromModel(std::int32_t paramId)
{
    if (mBusy)
        return;
    // Linked parameters take the base path with its guards. The control skips them: it has to be
    // heard while the link is off, or it could not switch it on again.
    if (paramId != mControlId)
    {
        ViewLinked::UpdateViewFromModel(paramId);
        return;
    }
    // The flag is cleared before the toggle, so that this is in force for the writes the toggle
    // makes.
    if (mPresets != nullptr)
        if (IUndoSystem* undo = mPresets->GetUndoSystem())
            undo->SetTransactionFlag(false);
    // Moving from 0.2 to 0.8 passes 1 both times, and the second call changes nothing. An unbound
    // control counts as unlinked.
    IParameterController* control = ParamWrites::BoundController(*this, paramId);
    ToggleLinkedViewActive(control != nullptr && control->GetValue() > 0.0f ? 1 : 0);
}

} // namespace Velquin::JuceVelquinLib
