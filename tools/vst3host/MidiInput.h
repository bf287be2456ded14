#pragma once
// MIDI input of a render, as a host's sequencer gives it to a plug-in: controller values (channel pressure
// and pitch bend included) and program changes at sample positions, and automation points in the 7-bit
// steps a controller sends, to render the same moves as automation. A render is cut at every event, so each
// one reaches the plug-in at its own sample: controllers go through JUCE's VST3 hosting, which maps them
// with the plug-in's IMidiMapping answers to parameter changes (or, for VST2, hands them over as MIDI
// events); program changes go to the plug-in's program-change parameter through its edit controller, as a
// host sends them.
// Thread: the host's thread that renders (the JUCE message thread, or the render thread next to it); program
// changes reach the edit controller on the JUCE message thread.
#include <juce_audio_processors/juce_audio_processors.h>

#include <ostream>
#include <string>
#include <vector>

namespace Velquin {
namespace Tools {

struct HostEvent
{
    enum class Kind
    {
        kController,    // channel, controller 0..127, 128 channel pressure, 129 pitch bend; value
        kProgramChange, // channel, value = program 0..127
        kAutomation,    // parameter set to value / 127
    };
    Kind kind = Kind::kController;
    int sample = 0;
    int channel = 0;
    int controller = 0;
    int value = 0;
    juce::String parameter;
};

// VST3's numbers for the two controllers that are not MIDI control changes.
constexpr int kChannelPressureController = 128;
constexpr int kPitchBendController = 129;

// The command line's forms; each appends its events, or answers false with an error text.
//   "<ch>,<cc>,<value>@<sample>"                    one controller value
//   "<ch>,<cc>,<from>:<to>@<start>:<end>"           one event per step from `from` to `to`, spread evenly
//   "<ch>,<program>@<sample>"                       a program change
//   "<param>=<from>:<to>@<start>:<end>"             automation in the steps of a controller ramp
// Channels count from 0 (0..15); values are 7-bit (pitch bend 0..16383).
bool ParseMidiController(const std::string& text, std::vector<HostEvent>& events, std::string& error);
bool ParseMidiControllerRamp(const std::string& text, std::vector<HostEvent>& events, std::string& error);
bool ParseProgramChange(const std::string& text, std::vector<HostEvent>& events, std::string& error);
bool ParseAutomationRamp(const std::string& text, std::vector<HostEvent>& events, std::string& error);

// Every controller's parameter as the plug-in's IMidiMapping answers it (bus 0, channels 0..15,
// controllers 0..129), then the answers just outside those ranges, which must be refusals; one
// "midiMapping<ch,cc>: <id> \"<title>\"" or "midiMapping<ch,cc>: refused" line each, and the counts. False
// when the plug-in has no IMidiMapping.
bool PrintMidiMapping(juce::AudioPluginInstance& plugin, std::ostream& out, std::string& error);

// Plays the events of one render into one instance.
class EventPlayer
{
public:
    // `events` sorted by sample (SortEvents).
    EventPlayer(juce::AudioPluginInstance& plugin, const std::vector<HostEvent>& events);
    ~EventPlayer();

    // Finds the parameters the events name; false with an error text when one is missing.
    bool Prepare(std::string& error);
    // How many samples from `position` (at most `count`) run before the next event.
    int SegmentLength(int position, int count) const;
    // Hands the events at `position` to the plug-in: controllers into `midi` at the segment's start,
    // automation to its parameter, program changes to the edit controller.
    void Play(int position, juce::MidiBuffer& midi);
    // The edit controller's answer to each program change.
    void PrintAnswers(std::ostream& out) const;

private:
    juce::AudioPluginInstance& mPlugin;
    const std::vector<HostEvent>& mEvents;
    std::vector<juce::AudioProcessorParameter*> mParameters; // per event, automation only
    std::vector<unsigned> mProgramParameters;                 // the plug-in's program-change parameters
    std::vector<int> mAnswers;                                // per event, program changes only
    std::size_t mNext = 0;
};

// Stable: events at the same sample keep their command-line order.
void SortEvents(std::vector<HostEvent>& events);

// The index of the last event at or before `sample`, -1 before the first.
int EventIndexAt(const std::vector<HostEvent>& events, int sample);

} // namespace Tools
} // namespace Velquin
