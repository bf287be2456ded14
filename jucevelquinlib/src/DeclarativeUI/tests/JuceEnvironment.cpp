// JUCE's GUI support for the whole test run; the process-wide drawing resources go before it ends.
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/AFont.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#undef KeyPress

#include <memory>

namespace {

// JUCE leaves X errors to the host, and Xlib's own handler ends the process. The test programs share one
// display: asking whether a window has the focus may name another program's window as it goes (BadWindow),
// which a host, as this handler, ignores.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        XSetErrorHandler(IgnoreXError);
        mJuce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override
    {
        Velquin::JuceVelquinLib::AFont::Destroy();
        Velquin::JuceVelquinLib::AColour::Destroy();
        mJuce.reset();
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mJuce;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new JuceEnvironment);

} // namespace
