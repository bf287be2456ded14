#pragma once
// Controller messages: work that host calls on other threads ask of the message thread (a parameter
// value, a host state to apply, a slot refresh, the mono or stereo default preset). A message posted
// from the message thread itself is handled at once, inside the posting call.
// Thread: posting from any thread; handling on the JUCE message thread (or the thread that holds the
// message-manager lock, see PluginMessageThread.h).
#include "basictools/Params/ParamValue.h"

#include <juce_events/juce_events.h>

#include <cstdint>

namespace Velquin {
namespace WrapperLib {

class BaseController;

enum ControllerMessageKind : std::int32_t
{
    kMessageSetParamValue = 0,             // value: origin; slot field: parameter id; payload: the value;
                                           // generation: the controller's host states applied when it was set
    kMessageApplyHostState = 1,            // posted by setState
    kMessageSlotRefresh = 2,               // value: refresh reason; slot field: the slot
    kMessageUnused = 3,                    // no sender in this product
    kMessageLoadMonoStereoDefaultPreset = 4, // payload 1.0 (mono) or 0.5 (mono to stereo)
};

constexpr std::uint32_t kNoMessageSlot = 0xFFFFFFFFu;

class BaseControllerMessageListener : public juce::MessageListener
{
public:
    // One controller message. JUCE counts its references and frees it (and its payload) after delivery.
    class PostMessageToMessageQueue : public juce::Message
    {
    public:
        PostMessageToMessageQueue(std::int32_t kind, std::int32_t value, std::uint32_t slot, ParamValue payload,
                                  std::uint32_t generation)
            : mKind(kind)
            , mValue(value)
            , mSlot(slot)
            , mPayload(std::move(payload))
            , mGeneration(generation)
        {
        }

        std::int32_t mKind;
        std::int32_t mValue;
        std::uint32_t mSlot;
        ParamValue mPayload;
        std::uint32_t mGeneration;
    };

    explicit BaseControllerMessageListener(BaseController* controller);
    ~BaseControllerMessageListener() override;

    // Posts the message to the message thread, or handles it at once when the caller is already there
    // (or when there is no message manager to post to).
    void Post(std::int32_t kind, std::int32_t value, std::uint32_t slot, const ParamValue& payload,
              std::uint32_t generation = 0);

    void handleMessage(const juce::Message& message) override;

    // Messages are dropped once the controller is detached (its destruction has begun).
    void DetachController() { mController = nullptr; }

private:
    void Handle(const PostMessageToMessageQueue& message);

    BaseController* mController;
};

} // namespace WrapperLib
} // namespace Velquin
