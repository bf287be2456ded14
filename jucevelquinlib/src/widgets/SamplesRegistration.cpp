/*
 * Binds each sample widget's element name to a creator for its class, so the builder can make it
 * from markup. The strings are the names used in the markup, so renaming one breaks the layouts
 * that use it.
 */
#include "jucevelquinlib/src/widgets/SamplesRegistration.h"

#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/widgets/SampleLoader.h"
#include "jucevelquinlib/src/widgets/SampleMarker.h"
#include "jucevelquinlib/src/widgets/SampleWaveformViewer.h"

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::WidgetRegistry;

void RegisterSampleWidgets(WidgetRegistry& registry)
{
    registry.AddComponent("sampleloader", WidgetRegistry::FromElement<SampleLoader>());
    registry.AddComponent("samplemarker", WidgetRegistry::FromElement<SampleMarker>());
    registry.AddComponent("samplewaveformviewer", WidgetRegistry::FromElement<SampleWaveformViewer>());
}

} // namespace Velquin::JuceVelquinLib
