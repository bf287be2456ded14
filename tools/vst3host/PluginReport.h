#pragma once
// What a hosted VST3 instance shows the host: JUCE's description, and the parameters, units and
// program lists read through the plug-in's own interfaces (in the plug-in's order, which JUCE's
// parameter tree does not keep). Thread: the JUCE message thread.
#include <juce_audio_processors/juce_audio_processors.h>

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <ostream>
#include <string>

namespace Velquin {
namespace Tools {

// A number with six decimals, the form every measured value of the report takes.
std::string Fixed(double value);

// "yes" or "no", the form every flag of the report takes.
const char* YesNo(bool value);

void PrintPluginInfo(juce::AudioPluginInstance& plugin, const juce::PluginDescription& description,
                     std::ostream& out);

// The plug-in's IComponent as JUCE hosts it, or null for another format; no reference is added.
Steinberg::Vst::IComponent* ComponentOf(juce::AudioPluginInstance& plugin);

// The VST2 effect of an instance hosted through JUCE's VST2 hosting, or null.
void* Vst2EffectOf(juce::AudioPluginInstance& plugin);
bool IsVst2Instance(juce::AudioPluginInstance& plugin);

// The plug-in's IEditController with one reference added (release it), or null.
Steinberg::Vst::IEditController* EditControllerOf(juce::AudioPluginInstance& plugin);

// The hosted parameter whose VST3 id (decimal) or name is `key`, or null.
juce::AudioProcessorParameter* FindParameter(juce::AudioPluginInstance& plugin, const juce::String& key);

} // namespace Tools
} // namespace Velquin
