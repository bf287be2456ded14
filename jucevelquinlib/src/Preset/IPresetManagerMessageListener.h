#pragma once
// Carries the preset manager's notifications to the JUCE message thread. A message names a
// notification type only; the handler reads the manager's state when it runs, so a posted notification
// reports the latest state. A message still queued when the listener is destroyed is not delivered.
// Thread: created on any thread (once); messages are handled on the message thread.
#include <juce_events/juce_events.h>

#include <cstdint>

namespace Velquin::JuceVelquinLib {

class IPresetManager;

class IPresetManagerMessageListener : public juce::MessageListener
{
public:
    class Message : public juce::Message
    {
    public:
        explicit Message(std::int32_t type)
            : mType(type)
        {
        }
        const std::int32_t mType;
    };

    explicit IPresetManagerMessageListener(IPresetManager* manager);

    void handleMessage(const juce::Message& message) override;

private:
    IPresetManager* mManager;
};

} // namespace Velquin::JuceVelquinLib
