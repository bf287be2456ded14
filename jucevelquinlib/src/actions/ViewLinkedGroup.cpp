/*
 * Lets a change of one parameter move the others of its group, by copying its value or by shifting
 * them by the same step. The constructor puts each id in group 0, so nothing follows until
 * SetMemberGroup assigns groups. UpdateViewFromModel does the work: it finds the member that
 * changed, refreshes its snapshot in offset mode, then writes the members of the same group unless
 * links are suspended.
 */
#include "jucevelquinlib/src/actions/ViewLinkedGroup.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"
#include "jucevelquinlib/src/actions/BusyScope.h"
#include "jucevelquinlib/src/actions/GroupDispatcher.h"
#include "jucevelquinlib/src/actions/ParamWrites.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace Velquin::JuceVelquinLib {

// Unknown texts are not refused: a mode other than "offset" means copy, and an unrecognised
// suspend-link means no key.
std::unique_ptr<DeclarativeUI::ISmartComponentListener> ViewLinkedGroup::Create(XmlNode* node, const std::string& name,
                                                                               DeclarativeUI::XmlBuildContext& context)
{
    const DeclarativeUI::ParametersAttributes params(node, name, context);
    std::vector<std::int32_t> ids = params.ids;
    if (ids.empty())
        ids.push_back(params.id);
    const Mode mode = ActionXml::Text(node, "mode") == "offset" ? kOffset : kCopy;
    const std::string suspend = ActionXml::Text(node, "suspend-link");
    SuspendKey key = kNoKey;
    if (suspend == "alt")
        key = kAlt;
    else if (suspend == "ctrlcmd")
        key = kCtrlCmd;
    else if (suspend == "shift")
        key = kShift;
    return std::make_unique<ViewLinkedGroup>(name, context.mBuilder, ids, mode, key);
}

ViewLinkedGroup::ViewLinkedGroup(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<std::int32_t>& ids, Mode mode, SuspendKey key)
    : ISmartComponentListener(name), IViewControlled(generator, ids, nullptr), mMode(mode), mSuspendKey(key)
{
    // Offset mode needs the starting value: from a snapshot of 0, a first move from 0.5 to 0.6
    // would count as a step of 0.6.
    for (std::int32_t id : ids)
        mMembers.push_back({id, 0, mode == kOffset ? ValueOf(id) : 0.0f});
    RegisterSlot<void(int, int)>("ChangeGroupValue", [this](int position, int group) { SetMemberGroup(position, group); });
    RegisterSlot<void(int)>("SuspendLinks", [this](int suspend) { mSuspended = suspend > 0; });
}

float ViewLinkedGroup::ValueOf(std::int32_t paramId)
{
    DeclarativeUI::IParameterController* controller = ParamWrites::BoundController(*this, paramId);
    return controller == nullptr ? 0.0f : controller->GetValue();
}

void ViewLinkedGroup::SetMemberGroup(std::int32_t position, std::int32_t group)
{
    // Tested before the cast, which would turn a negative position into a huge index. A valid call
    // moves no parameter; the new group counts from the next change.
    if (position < 0 || position >= static_cast<std::int32_t>(mMembers.size()) || !LinkGroups::Valid(group))
    {
        VLOG(LogChannel::kGui, CLog::kError, "[ViewLinkedGroup] ", GetName(), " : ChangeGroupValue ignored for member ",
             position, " and group ", group);
        return;
    }
    mMembers[static_cast<std::size_t>(position)].group = group;
}

bool ViewLinkedGroup::SuspendKeyHeld() const
{
    const juce::ModifierKeys keys = juce::ModifierKeys::currentModifiers;
    switch (mSuspendKey)
    {
    case kAlt:
        return keys.isAltDown();
    case kCtrlCmd:
        // On macOS both Cmd and Ctrl count; elsewhere JUCE treats Cmd as Ctrl.
        return keys.isCommandDown() || keys.isCtrlDown();
    case kShift:
        return keys.isShiftDown();
    case kNoKey:
        break;
    }
    return false;
}

void ViewLinkedGroup::UpdateViewFromModel(std::int32_t paramId)
{
    if (mBusy)
        return;
    const auto source = std::find_if(mMembers.begin(), mMembers.end(),
                                      [paramId](const Member& m) { return m.paramId == paramId; });
    if (source == mMembers.end())
        return;
    // Turning away echoes also protects the snapshots: a member held at 1 with a snapshot of 1.125
    // would otherwise have it overwritten with 1.
    const BusyScope busy(mBusy);
    const std::int32_t group = source->group;
    const float value = ValueOf(paramId);
    float e = value;
    if (mMode == kOffset)
    {
        e = 0.0f;
        // The step is old minus new, so 0.5 to 0.75 gives -0.25. The snapshot is updated before
        // the suspend test, so moves made while suspended are not added to a later step.
        if (source->snapshot != value)
        {
            e = source->snapshot - value;
            source->snapshot = value;
        }
    }
    if (mSuspended || SuspendKeyHeld() || group == 0)
        return;
    for (Member& member : mMembers)
    {
        if (member.group != group)
            continue;
        if (mMode == kCopy)
        {
            // The source is visited too, but already equals e.
            if (ValueOf(member.paramId) != e)
                ParamWrites::WriteValue(*this, member.paramId, e, true);
            continue;
        }
        // Subtracting e applies the source's step: with e at -0.25, 0.875 becomes 1.125 and 1 is
        // written. When the source moves back by 0.25, the snapshot returns to 0.875 and the
        // parameter with it.
        if (e != 0.0f && member.paramId != paramId)
            member.snapshot -= e;
        const float target = std::clamp(member.snapshot, 0.0f, 1.0f);
        // The member moved by hand already holds its value: no gesture of its own.
        if (ValueOf(member.paramId) != target)
            ParamWrites::WriteValue(*this, member.paramId, target, true);
    }
}

} // namespace Velquin::JuceVelquinLib
