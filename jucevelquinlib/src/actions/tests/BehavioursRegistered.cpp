// The basic widgets and the behaviours for the behaviour and local preset tests.
#include "jucevelquinlib/src/widgets/tests/RegisteredWidgets.h"

#include "jucevelquinlib/src/actions/BehaviourRegistration.h"
#include "jucevelquinlib/src/widgets/WidgetRegistration.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new Velquin::Testing::RegisteredWidgets<&Velquin::JuceVelquinLib::RegisterBasicWidgets,
                                            &Velquin::JuceVelquinLib::RegisterBehaviours>);

} // namespace
