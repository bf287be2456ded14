// The basic widgets and the sliders for the sliders' tests, as the host glue registers them.
#include "jucevelquinlib/src/widgets/tests/RegisteredWidgets.h"

#include "jucevelquinlib/src/widgets/WidgetRegistration.h"
#include "jucevelquinlib/src/widgets/sliders/Sliders.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new Velquin::Testing::RegisteredWidgets<&Velquin::JuceVelquinLib::RegisterBasicWidgets,
                                            &Velquin::JuceVelquinLib::RegisterSliders>);

} // namespace
