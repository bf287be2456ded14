// The basic widgets, the behaviours and the sliders (modulation destinations) for the behaviour and local
// preset tests.
#include "jucevelquinlib/src/widgets/tests/RegisteredWidgets.h"

#include "jucevelquinlib/src/actions/BehaviourRegistration.h"
#include "jucevelquinlib/src/widgets/WidgetRegistration.h"
#include "jucevelquinlib/src/widgets/sliders/Sliders.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new Velquin::Testing::RegisteredWidgets<&Velquin::JuceVelquinLib::RegisterBasicWidgets,
                                            &Velquin::JuceVelquinLib::RegisterBehaviours,
                                            &Velquin::JuceVelquinLib::RegisterSliders>);

} // namespace
