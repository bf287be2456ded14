#include "jucevelquinlib/src/actions/MultiEnvAutoZoom.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/DraggablePoint.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::XmlBuildContext;

namespace {

constexpr char kSource[] = "actions/MultiEnvAutoZoom";

} // namespace

std::unique_ptr<DeclarativeUI::ISmartComponentListener> MultiEnvAutoZoom::Create(XmlNode* node,
                                                                                const std::string& name,
                                                                                XmlBuildContext& context)
{
    auto action = std::make_unique<MultiEnvAutoZoom>(name);
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string tag(child->name(), child->name_size());
        const XmlAttribute* title = child->first_attribute("name");
        if (tag != "comp" || title == nullptr)
            throw CException("[MultiEnvAutoZoom] Unknown node " + tag + ", or missing name attribute", kSource, 78);
        const std::string componentName(title->value(), title->value_size());
        SmartComponent* component = context.FindComponent(componentName);
        if (component == nullptr)
            throw CException("The component " + componentName + " has not been found.", kSource, 67);
        if (dynamic_cast<DraggablePoint::Owner*>(component) == nullptr)
            throw CException("[MultiEnvAutoZoom] Node " + tag + " is not a DraggablePoint::Owner", kSource, 74);
        action->AddEditor(component);
    }
    return action;
}

MultiEnvAutoZoom::MultiEnvAutoZoom(const std::string& name) : ISmartComponentListener(name)
{
    RegisterSignal("SendLastPtPosition", &mSendLastPtPosition);
    RegisterSlot<void()>("LastPtPositionAsked", [this] {
        try
        {
            SendLastPointPosition();
        }
        catch (const std::exception& e)
        {
            VLOG(LogChannel::kGui, CLog::kError, GetName(), ": LastPtPositionAsked failed: ", e.what());
        }
    });
}

void MultiEnvAutoZoom::AddEditor(SmartComponent* component)
{
    mEditors.push_back(component);
    // Only for its destruction: the list must not keep a dead editor.
    mListening.Listen(component);
}

void MultiEnvAutoZoom::onSmartComponentDestroyed(SmartComponent* component)
{
    mListening.Forget(component);
    mEditors.erase(std::remove(mEditors.begin(), mEditors.end(), component), mEditors.end());
}

void MultiEnvAutoZoom::SendLastPointPosition()
{
    float m = 0.0f;
    for (SmartComponent* component : mEditors)
        if (auto* owner = dynamic_cast<DraggablePoint::Owner*>(component))
        {
            const float extent = owner->GetZoomExtent();
            if (!std::isnan(extent))
                m = std::max(m, extent);
        }
    mSendLastPtPosition(static_cast<double>(m));
}

} // namespace Velquin::JuceVelquinLib
