#include "jucevelquinlib/src/actions/MouseDispatcher.h"

#include "basictools/CException.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;

namespace {

constexpr std::int32_t kRight = 0;
constexpr std::int32_t kLeft = 1;

} // namespace

std::unique_ptr<DeclarativeUI::ISmartComponentListener> MouseDispatcher::Create(XmlNode* node, const std::string& name,
                                                                               DeclarativeUI::XmlBuildContext& context)
{
    const std::string maskName = ApplyStringAliases(ActionXml::Required(node, "mask-name"), context.mStringConstants);
    SmartComponent* mask = context.FindComponent(maskName);
    if (mask == nullptr)
        throw CException("Maskcomponent " + maskName + " not found for MouseDispatcher " + name,
                         "MouseDispatcher::Create", __LINE__);
    auto dispatcher = std::make_unique<MouseDispatcher>(name, mask);
    GetDispatcherTargets(node, context, *dispatcher);
    return dispatcher;
}

void MouseDispatcher::GetDispatcherTargets(XmlNode* node, DeclarativeUI::XmlBuildContext& context,
                                           MouseDispatcher& dispatcher)
{
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string tag(child->name(), child->name_size());
        if (tag != "smartcomponent")
            throw CException("[MOUSE DISPATCHER] Unknown node " + tag, "MouseDispatcher::GetDispatcherTargets",
                             __LINE__);
        const std::string title = ApplyStringAliases(ActionXml::Required(child, "title"), context.mStringConstants);
        SmartComponent* component = context.FindComponent(title);
        if (component == nullptr)
            VTHROW("The MouseDispatcher target component " + title + " has not been found.");
        const std::string type = ActionXml::Required(child, "event_type");
        dispatcher.AddTarget(component, type == "right_click" ? kRight : kLeft);
    }
}

MouseDispatcher::MouseDispatcher(const std::string& name, SmartComponent* mask)
    : ISmartComponentListener(name), mMask(mask)
{
    mListening.Listen(mMask);
}

void MouseDispatcher::AddTarget(SmartComponent* component, std::int32_t buttonKind)
{
    // Listened to only to hear when it goes.
    mListening.Listen(component);
    mTargets.push_back({component, buttonKind});
}

void MouseDispatcher::RelayEvent(SmartComponent* component, const juce::MouseEvent& event, Relay relay)
{
    if (component == nullptr || component != mMask)
        return;
    for (const std::int32_t kind : {kRight, kLeft})
    {
        const bool pressed = kind == kRight ? event.mods.isRightButtonDown() : event.mods.isLeftButtonDown();
        if (!pressed)
            continue;
        // A copy: a target may go, or the mask, while it handles the event.
        const std::vector<MouseDispatchTarget> targets = mTargets;
        for (const MouseDispatchTarget& target : targets)
        {
            if (target.buttonKind != kind || !mListening.IsListening(target.component) || mMask == nullptr)
                continue;
            switch (relay)
            {
            case Relay::Down: target.component->mouseDown(event); break;
            case Relay::Up: target.component->mouseUp(event); break;
            case Relay::Drag:
                target.component->toFront(true);
                if (mListening.IsListening(target.component))
                    target.component->mouseDrag(event);
                if (mMask != nullptr)
                    mMask->toFront(true);
                break;
            }
        }
    }
}

void MouseDispatcher::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    RelayEvent(component, event, Relay::Down);
}

void MouseDispatcher::onSmartComponentMouseUp(SmartComponent* component, const juce::MouseEvent& event)
{
    RelayEvent(component, event, Relay::Up);
}

void MouseDispatcher::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event)
{
    RelayEvent(component, event, Relay::Drag);
}

void MouseDispatcher::onSmartComponentDestroyed(SmartComponent* component)
{
    mListening.Forget(component);
    if (component == mMask)
    {
        mMask = nullptr;
        mTargets.clear();
        mListening.LeaveAll();
        return;
    }
    mTargets.erase(std::remove_if(mTargets.begin(), mTargets.end(),
                                  [component](const MouseDispatchTarget& t) { return t.component == component; }),
                   mTargets.end());
}

} // namespace Velquin::JuceVelquinLib
