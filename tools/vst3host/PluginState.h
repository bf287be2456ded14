#pragma once
// The plug-in's own state as IComponent::getState and setState see it, for saving to a file and
// restoring, in this process or another. A plug-in may apply what the host hands it (a state, a
// parameter edit) a little later on a thread of its own, and may answer getState with a state it has not
// applied yet; so waiting for it watches its parameter values too, until state and values have stayed the
// same for a while.
// Thread: the JUCE message thread.
#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace Velquin {
namespace Tools {

// The bytes IComponent::getState writes now; empty when it fails.
juce::MemoryBlock ComponentState(juce::AudioPluginInstance& plugin);

// JUCE hands parameter values set on the message thread to the controller at once and keeps those set on
// other threads for its timer; this hands the kept ones over now. Thread: message.
void HandOverPendingEdits(juce::AudioPluginInstance& plugin);

// The state once the plug-in has taken what the host sent it: JUCE's pending parameter edits are
// handed to the controller first, then state and parameter values are read until they stay the same.
juce::MemoryBlock SettledComponentState(juce::AudioPluginInstance& plugin);

// After the plug-in accepted `sent` while its state read `before`: waits until the state reads `sent`
// or has changed from `before` (a plug-in may write a restored state back with details of its own), and
// state and parameter values have settled, or a timeout passes; the state read last.
juce::MemoryBlock AwaitAppliedState(juce::AudioPluginInstance& plugin, const juce::MemoryBlock& before,
                                    const juce::MemoryBlock& sent);

// IComponent::setState with these bytes; true when the plug-in answers kResultOk.
bool SetComponentState(juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state);

// The controller's value of every parameter (getParamNormalized), in the order of its parameter list.
std::vector<double> ParameterValues(juce::AudioPluginInstance& plugin);

// Restores the state as a JUCE host does (IComponent::setState, then IEditController::setComponentState
// with the same bytes) and reads every parameter's value right after, without waiting; false when
// either call is refused.
bool RestoreAndReadAtOnce(juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state,
                          std::vector<double>& values);

} // namespace Tools
} // namespace Velquin
