// JUCE's GUI support for the whole test run; the process-wide drawing resources go before it ends.
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/AFont.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace {

class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { mJuce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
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
