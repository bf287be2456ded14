/*
 * Binds five XML tag names to the static Create functions of their widgets. RegisterEnvelopeShapes
 * wraps each function with FromCreate, which adapts its signature to the one the registry stores
 * by taking the build context out of the UIBuilder.
 */
#include "jucevelquinlib/src/widgets/EnvelopeShapesRegistration.h"

#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/widgets/ADSREnvelope.h"
#include "jucevelquinlib/src/widgets/EnvelopeEditor.h"
#include "jucevelquinlib/src/widgets/EnvelopeMixer.h"
#include "jucevelquinlib/src/widgets/GraduationComponent.h"
#include "jucevelquinlib/src/widgets/ModulationCurve.h"

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;
using DeclarativeUI::WidgetRegistry;
using DeclarativeUI::XmlBuildContext;

namespace {

// The function pointer is captured by value because the returned creator outlives this call. A
// null node gives nullptr without calling create, so the Create functions registered here are not
// entered with a null node.
template <typename Widget>
WidgetRegistry::ComponentCreator FromCreate(Widget* (*create)(XmlNode*, const std::string&, XmlBuildContext&))
{
    return [create](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
        return node != nullptr ? create(node, name, builder.GetContext()) : nullptr;
    };
}

} // namespace

void RegisterEnvelopeShapes(WidgetRegistry& registry)
{
    registry.AddComponent("adsrenvelope", FromCreate(&ADSREnvelope::Create));
    registry.AddComponent("envelopeeditor", FromCreate(&EnvelopeEditor::Create));
    registry.AddComponent("modulation-curve", FromCreate(&ModulationCurve::Create));
    registry.AddComponent("envelopemixer", FromCreate(&EnvelopeMixer::Create));
    registry.AddComponent("graduation", FromCreate(&GraduationComponent::Create));
}

} // namespace Velquin::JuceVelquinLib
