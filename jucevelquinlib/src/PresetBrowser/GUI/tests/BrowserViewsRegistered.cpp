// The basic widgets and the browser views for the browser view tests.
#include "jucevelquinlib/src/widgets/tests/RegisteredWidgets.h"

#include "jucevelquinlib/src/PresetBrowser/GUI/BrowserViewRegistration.h"
#include "jucevelquinlib/src/widgets/WidgetRegistration.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new Velquin::Testing::RegisteredWidgets<&Velquin::JuceVelquinLib::RegisterBasicWidgets,
                                            &Velquin::JuceVelquinLib::RegisterBrowserViews>);

} // namespace
