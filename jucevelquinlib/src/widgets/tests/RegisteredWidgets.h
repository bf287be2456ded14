#pragma once
// The widget registry of a test run, filled once before the first test as the host glue fills it at
// start-up: one registration call per UI library, in the order given.
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"

#include <gtest/gtest.h>

namespace Velquin::Testing {

template <void (*... Register)(JuceVelquinLib::DeclarativeUI::WidgetRegistry&)>
class RegisteredWidgets : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // A repeated run sets the environment up again; the registry stays filled.
        static const bool registered = [] {
            (Register(JuceVelquinLib::DeclarativeUI::WidgetRegistry::Instance()), ...);
            return true;
        }();
        (void)registered;
    }
};

} // namespace Velquin::Testing
