// The basic widgets and the slider factory for the slider tests.
#include "jucevelquinlib/src/widgets/tests/RegisteredWidgets.h"

#include "jucevelquinlib/src/widgets/WidgetRegistration.h"
#include "jucevelquinlib/src/widgets/sliders/Sliders.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new Velquin::Testing::RegisteredWidgets<&Velquin::JuceVelquinLib::RegisterBasicWidgets,
                                            &Velquin::JuceVelquinLib::RegisterSliders>);

} // namespace
