/*
 * Moves a set of linked parameters when their master parameter moves. Create turns the XML node
 * into a list of parameter ids and a set of options; SetMemberStatus then picks the master and the
 * followers by their position in that list. OnMasterChanged works out a target for each follower
 * and writes it or emits it, while mBusy makes UpdateViewFromModel leave those changes alone. A
 * master has to be chosen before a move has any effect, and mReference, its last known value, is
 * the base for deltas and offsets.
 */
#include "jucevelquinlib/src/actions/LinkedComponentParamDispatcher.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"
#include "jucevelquinlib/src/actions/BusyScope.h"
#include "jucevelquinlib/src/actions/ParamWrites.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

namespace {

constexpr char kTag[] = "[LINKED COMPONENT PARAM DISPATCHER] ";

} // namespace

std::unique_ptr<DeclarativeUI::ISmartComponentListener> LinkedComponentParamDispatcher::Create(
    XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context)
{
    Options options;
    options.signalMode = ActionXml::Text(node, "update-mode") == "signal";
    for (const char* required : {"param_prefix", "params_count"})
        if (ActionXml::Find(node, required) == nullptr)
            VTHROW(std::string(kTag) + "Missing attribute " + required);
    const std::string prefix = ActionXml::Text(node, "param_prefix");
    const std::int32_t count = ActionXml::LeadingInt(ActionXml::Text(node, "params_count"));
    const std::string suffix = ActionXml::Text(node, "param_suffix");
    options.absoluteLink = ActionXml::LeadingInt(ActionXml::Text(node, "absolute_link")) == 1;
    options.keepDiff = ActionXml::LeadingInt(ActionXml::Text(node, "keep_diff")) == 1;
    std::vector<std::int32_t> members;
    // Names count from 1 but positions from 0: with the prefix "gain", no suffix and a count of 3,
    // gain1 to gain3 get the positions 0 to 2 that SetMemberStatus expects.
    for (std::int32_t j = 1; j <= count; ++j)
    {
        const std::string member = prefix + ActionXml::IntText(j) + suffix;
        bool internal = false;
        const std::int32_t id = context.mParameterResolver ? context.mParameterResolver(name, member, internal) : -1;
        // A member that names nothing would be bound to no parameter at all.
        if (id == -1)
            VTHROW(std::string(kTag) + "Param id not found " + member);
        members.push_back(id);
    }
    if (members.empty())
        VTHROW(std::string(kTag) + "params_count must be 1 or more");
    return std::make_unique<LinkedComponentParamDispatcher>(name, context.mBuilder, members, options);
}

LinkedComponentParamDispatcher::LinkedComponentParamDispatcher(const std::string& name,
                                                               DeclarativeUI::IParameterControllerGenerator* generator,
                                                               const std::vector<std::int32_t>& members,
                                                               const Options& options)
    : ISmartComponentListener(name), IViewControlled(generator, members, nullptr), mOptions(options)
{
    RegisterSignal<void(int, float)>("lcpd_updateparam", &mUpdateParam);
    RegisterSlot<void(int, int)>("LinkedComponentParamDispatcherStatus",
                                 [this](int position, int status) { SetMemberStatus(position, status); });
    RegisterSlot<void(int, float)>("lcpdParamChanged", [this](int id, float value) { OnMasterChanged(id, value); });
}

float LinkedComponentParamDispatcher::ValueOf(std::int32_t paramId)
{
    DeclarativeUI::IParameterController* controller = ParamWrites::BoundController(*this, paramId);
    return controller == nullptr ? 0.0f : controller->GetValue();
}

void LinkedComponentParamDispatcher::SetMemberStatus(std::int32_t position, std::int32_t status)
{
    if (position < 0 || position >= static_cast<std::int32_t>(GetEntries().size()))
    {
        // Outside the list the binding answers the first member's parameter.
        VLOG(LogChannel::kGui, CLog::kError, kTag, GetName(), " : no member at position ", position);
        return;
    }
    const std::int32_t id = GetParamIdFromIdx(position);
    switch (status)
    {
    case 0:
        mLinked.erase(id);
        break;
    case 1:
        // emplace leaves an existing entry alone, so linking a linked member again keeps the
        // offset it has. With the master at 0.5 and the member at 0.3 the offset is 0.2.
        mLinked.emplace(id, mReference - ValueOf(id));
        break;
    case 3:
        // The new master leaves the followers, or it would be written in answer to its own move.
        // The previous master is not linked in its place.
        mMaster = id;
        mReference = ValueOf(id);
        mLinked.erase(id);
        break;
    default:
        break;
    }
}

void LinkedComponentParamDispatcher::OnMasterChanged(std::int32_t paramId, float value)
{
    if (mMaster == -1 || paramId != mMaster || std::isnan(value))
        return;
    const float old = mReference;
    mReference = value;
    if (mLinked.empty())
        return;
    // A reference of -1 means that no master value is known yet, so a delta from it would push the
    // followers by a meaningless amount.
    const float delta = old == -1.0f ? 0.0f : value - old;
    // Stays set while the followers are written, so that UpdateViewFromModel does not take a
    // clamped follower for one moved by hand and store a new offset.
    const BusyScope busy(mBusy);
    // A copy: a slot on the signal may change the membership.
    const auto linked = mLinked;
    for (const auto& [member, offset] : linked)
    {
        const float current = ValueOf(member);
        float target = current + delta;
        // The absolute link wins when both options are set; with neither, the follower moves by
        // the master's delta.
        if (mOptions.absoluteLink)
            target = value;
        else if (mOptions.keepDiff)
            target = value - offset;
        // Take a master at 0.5 and a follower at 0.3. When the master drops to 0.1 the target is
        // -0.1 and becomes 0. Back at 0.5, keepDiff gives 0.5 - 0.2 = 0.3 again, while the plain
        // delta gives 0 + 0.4 = 0.4.
        target = std::clamp(target, 0.0f, 1.0f);
        if (target == current)
            continue;
        if (mOptions.signalMode)
            mUpdateParam(member, target);
        else
            ParamWrites::WriteValue(*this, member, target, false);
    }
}

void LinkedComponentParamDispatcher::UpdateViewFromModel(std::int32_t paramId)
{
    // Its own writes are no moves by hand.
    if (mBusy)
        return;
    // A linked member moved from elsewhere gets a new offset, so the next master move starts from
    // where it was put.
    const auto linked = mLinked.find(paramId);
    if (linked != mLinked.end())
        linked->second = mReference - ValueOf(paramId);
}

} // namespace Velquin::JuceVelquinLib
