/*
 * Binds the element names of the small selectors to creators for their classes, each wrapped by
 * ReportedCreator. Element and class names do not always match: "hoverable_knob" builds a
 * HoverableSlider and "modbutton" a ModulableButton. Hyphens and underscores are part of the
 * names, so a new row must spell its element exactly as the markup does.
 */
#include "jucevelquinlib/src/widgets/SelectorsRegistration.h"

#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/widgets/CopyIcon.h"
#include "jucevelquinlib/src/widgets/HoverableSlider.h"
#include "jucevelquinlib/src/widgets/ModulableButton.h"
#include "jucevelquinlib/src/widgets/ParamLabel.h"
#include "jucevelquinlib/src/widgets/Spinner.h"
#include "jucevelquinlib/src/widgets/VoiceModulator.h"
#include "jucevelquinlib/src/widgets/WidgetBuildSupport.h"

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::WidgetRegistry;

void RegisterSelectors(WidgetRegistry& registry)
{
    registry.AddComponent("voicemodulator", ReportedCreator<VoiceModulator>());
    registry.AddComponent("param-label", ReportedCreator<ParamLabel>());
    registry.AddComponent("hoverable_knob", ReportedCreator<HoverableSlider>());
    registry.AddComponent("spinner", ReportedCreator<Spinner>());
    registry.AddComponent("copyicon", ReportedCreator<CopyIcon>());
    registry.AddComponent("modbutton", ReportedCreator<ModulableButton>());
}

} // namespace Velquin::JuceVelquinLib
