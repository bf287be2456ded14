/*
 * Ties each of three tag names to a factory made by FromElement for its widget class, so the
 * builder can create these keyboards from XML.
 */
#include "jucevelquinlib/src/widgets/KeyboardsRegistration.h"

#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/widgets/EightPositionsKeyboard.h"
#include "jucevelquinlib/src/widgets/KeyboardSelector.h"
#include "jucevelquinlib/src/widgets/RangeSelector.h"

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::WidgetRegistry;

void RegisterZoneKeyboards(WidgetRegistry& registry)
{
    // The tag strings are the keys that layouts use, so renaming one breaks the layouts that name
    // it.
    registry.AddComponent("eight-positions-keyboard", WidgetRegistry::FromElement<EightPositionsKeyboard>());
    registry.AddComponent("keyboardselector", WidgetRegistry::FromElement<KeyboardSelector>());
    registry.AddComponent("rangeselector", WidgetRegistry::FromElement<RangeSelector>());
}

} // namespace Velquin::JuceVelquinLib
