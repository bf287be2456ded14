#pragma once
// Finds which MIDI ports belong to a device: by port name first, then by the universal identity request.
// Lives for one identification; the inputs it opens are closed when it goes.
// Thread: message (it blocks while it waits for replies); the reply callback runs on MIDI input threads.
#include "jucevelquinlib/src/MidiDevices/MidiDevices.h"

#include <chrono>

namespace Velquin {
namespace JuceVelquinLib {

class HWDetector
{
public:
    struct Result
    {
        bool found = false;
        std::int64_t inputIndex = -1;
        std::int64_t outputIndex = -1;
    };

    explicit HWDetector(const MidiDevices::Device& device);
    ~HWDetector();
    HWDetector(const HWDetector&) = delete;
    HWDetector& operator=(const HWDetector&) = delete;

    Result DetectByName();
    Result DetectByIdentity(std::uint8_t expectedDeviceId);

    const std::vector<MidiPortInfo>& GetOutputs() const { return outputNames; }
    const std::vector<MidiPortInfo>& GetInputs() const { return inputNames; }
    const MidiDevices::MidiCallback& GetReplyCallback() const { return replyCallback; }

    // The universal identity request.
    static juce::MidiMessage IdentityRequest();

private:
    void OpenAllInputs(bool logFailures);
    void CloseAllInputs();

    std::vector<MidiPortInfo> outputNames;
    std::vector<MidiPortInfo> inputNames;
    std::vector<std::unique_ptr<MidiInputPort>> openInputs; // one per input index, null where it failed
    MidiDevices::MidiCallback replyCallback;
};

} // namespace JuceVelquinLib
} // namespace Velquin
