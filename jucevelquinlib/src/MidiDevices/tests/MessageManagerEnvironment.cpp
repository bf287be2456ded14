// JUCE's message manager for the whole test run, deleted before the process ends.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace {

class MessageManagerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juce::MessageManager::getInstance(); }
    void TearDown() override { juce::MessageManager::deleteInstance(); }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new MessageManagerEnvironment);

} // namespace
