#include "jucevelquinlib/src/widgets/CablesRegistration.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/widgets/CableEndpoints.h"
#include "jucevelquinlib/src/widgets/CableManager.h"
#include "jucevelquinlib/src/widgets/EffectPedals.h"
#include "jucevelquinlib/src/widgets/Stomps.h"

#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;
using DeclarativeUI::WidgetRegistry;

namespace {

// The builder reports CExceptions; the number readers' standard errors ("invalid stof argument") become one.
template <typename Widget>
WidgetRegistry::ComponentCreator Reported()
{
    return [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
        if (node == nullptr)
            return nullptr;
        try
        {
            return Widget::Create(node, name, builder.GetContext());
        }
        catch (const CException&)
        {
            throw;
        }
        catch (const std::exception& e)
        {
            VTHROW(e.what());
        }
    };
}

} // namespace

void RegisterCablesAndPedals(WidgetRegistry& registry)
{
    registry.AddComponent("cablemanager", Reported<CableManager>());
    registry.AddComponent("cableinput", Reported<CableInput>());
    registry.AddComponent("cableoutput", Reported<CableOutput>());
    registry.AddComponent("stackable_cableinput", Reported<StackableCableInput>());
    registry.AddComponent("stackable_cableoutput", Reported<StackableCableOutput>());
    registry.AddComponent("effect-pedals", Reported<EffectPedals>());
    registry.AddComponent("stomps", Reported<Stomps>());
    registry.AddComponent("stomp-cable", Reported<StompCable>());
}

} // namespace Velquin::JuceVelquinLib
