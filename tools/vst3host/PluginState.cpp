#include "PluginState.h"

#include "PluginReport.h"

#include "pluginterfaces/vst/ivstcomponent.h"
#include "public.sdk/source/common/memorystream.h"

namespace Velquin {
namespace Tools {
namespace {

constexpr int kPollMilliseconds = 10;
// Long enough for a sanitizer build under load; only a plug-in that never settles waits it out.
constexpr int kTimeoutMilliseconds = 10000;
// A state that reads the same for this long has taken everything sent before.
constexpr int kStableMilliseconds = 200;

} // namespace

juce::MemoryBlock ComponentState(juce::AudioPluginInstance& plugin)
{
    Steinberg::Vst::IComponent* component = ComponentOf(plugin);
    Steinberg::MemoryStream stream;
    if (!component || component->getState(&stream) != Steinberg::kResultOk)
        return {};
    return juce::MemoryBlock(stream.getData(), static_cast<std::size_t>(stream.getSize()));
}

namespace {

// Reads the state every poll until `done(state, millisecondsUnchanged)` or the timeout; the last read.
template <typename Done>
juce::MemoryBlock PollComponentState(juce::AudioPluginInstance& plugin, Done&& done)
{
    juce::MemoryBlock state = ComponentState(plugin);
    int stableFor = 0;
    for (int waited = 0; waited < kTimeoutMilliseconds && !done(state, stableFor); waited += kPollMilliseconds)
    {
        juce::Thread::sleep(kPollMilliseconds);
        juce::MemoryBlock next = ComponentState(plugin);
        stableFor = next == state ? stableFor + kPollMilliseconds : 0;
        state = std::move(next);
    }
    return state;
}

} // namespace

juce::MemoryBlock SettledComponentState(juce::AudioPluginInstance& plugin)
{
    // JUCE hands edits made on the message thread to the controller at once and keeps the others for
    // its timer; asking it for its state hands them over now.
    juce::MemoryBlock flushed;
    plugin.getStateInformation(flushed);
    return PollComponentState(plugin, [](const juce::MemoryBlock&, int stableFor) {
        return stableFor >= kStableMilliseconds;
    });
}

juce::MemoryBlock AwaitAppliedState(juce::AudioPluginInstance& plugin, const juce::MemoryBlock& before,
                                    const juce::MemoryBlock& sent)
{
    return PollComponentState(plugin, [&](const juce::MemoryBlock& state, int stableFor) {
        return state == sent || (state != before && stableFor >= kStableMilliseconds);
    });
}

bool SetComponentState(juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    Steinberg::Vst::IComponent* component = ComponentOf(plugin);
    if (!component)
        return false;
    Steinberg::MemoryStream stream;
    Steinberg::int32 written = 0;
    stream.write(const_cast<void*>(state.getData()), static_cast<Steinberg::int32>(state.getSize()), &written);
    stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    return component->setState(&stream) == Steinberg::kResultOk;
}

} // namespace Tools
} // namespace Velquin
