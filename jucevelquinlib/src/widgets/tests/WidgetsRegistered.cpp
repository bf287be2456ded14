// The basic widgets for the widget and dialog tests.
#include "jucevelquinlib/src/widgets/tests/RegisteredWidgets.h"

#include "jucevelquinlib/src/widgets/WidgetRegistration.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new Velquin::Testing::RegisteredWidgets<&Velquin::JuceVelquinLib::RegisterBasicWidgets>);

} // namespace
