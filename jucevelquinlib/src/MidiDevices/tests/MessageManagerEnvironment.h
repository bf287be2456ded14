#pragma once
// JUCE's message manager for a whole test executable, with its timer thread, deleted before the process
// ends. One source file of the executable registers it:
//   [[maybe_unused]] ::testing::Environment* const kEnvironment =
//       ::testing::AddGlobalTestEnvironment(new Velquin::Testing::MessageManagerEnvironment);
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace Velquin::Testing {

class MessageManagerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juce::MessageManager::getInstance(); }
    void TearDown() override
    {
        juce::DeletedAtShutdown::deleteAll();
        juce::MessageManager::deleteInstance();
    }
};

} // namespace Velquin::Testing
