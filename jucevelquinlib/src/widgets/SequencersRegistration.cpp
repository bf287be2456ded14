/*
 * Binds the two sequencer element names to creators made by FromNode, which adapts a widget's
 * static Create to the signature the registry expects.
 */
#include "jucevelquinlib/src/widgets/SequencersRegistration.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/widgets/PianoRoll.h"
#include "jucevelquinlib/src/widgets/StepSequencer.h"

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;
using DeclarativeUI::WidgetRegistry;

namespace {

// Create takes the build context, not the builder, so the lambda fetches it on each call. A null
// node yields a null component without reaching Create. Widget must derive from SmartComponent for
// the result to convert.
template <typename Widget>
WidgetRegistry::ComponentCreator FromNode()
{
    return [](XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
        return node != nullptr ? Widget::Create(node, name, builder.GetContext()) : nullptr;
    };
}

} // namespace

void RegisterSequencers(WidgetRegistry& registry)
{
    registry.AddComponent("step-sequencer", FromNode<StepSequencer>());
    registry.AddComponent("pianoroll", FromNode<PianoRoll>());
}

} // namespace Velquin::JuceVelquinLib
