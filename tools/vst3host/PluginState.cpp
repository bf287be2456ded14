#include "PluginState.h"

#include "PluginReport.h"

#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/common/memorystream.h"

#include <pluginterfaces/fst/aeffectx.h>

#include <vector>

namespace Velquin {
namespace Tools {
namespace {

constexpr int kPollMilliseconds = 10;
// Long enough for a sanitizer build under load; only a plug-in that never settles waits it out.
constexpr int kTimeoutMilliseconds = 10000;
// A plug-in whose state and parameters read the same for this long has taken everything sent before.
constexpr int kStableMilliseconds = 300;

// What the host can see of an instance: its state and its controller's parameter values. A plug-in may
// answer getState with a state it has not applied yet, so the values tell when it has.
struct Reading
{
    juce::MemoryBlock state;
    std::vector<double> values;

    bool operator==(const Reading& other) const { return state == other.state && values == other.values; }
};

Reading Read(juce::AudioPluginInstance& plugin)
{
    return Reading{ComponentState(plugin), ParameterValues(plugin)};
}

// The bytes as a stream positioned at its start.
void Fill(Steinberg::MemoryStream& stream, const juce::MemoryBlock& bytes)
{
    Steinberg::int32 written = 0;
    stream.write(const_cast<void*>(bytes.getData()), static_cast<Steinberg::int32>(bytes.getSize()), &written);
    stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
}

// Reads every poll until `done(reading, millisecondsUnchanged)` or the timeout; the state read last.
template <typename Done>
juce::MemoryBlock Poll(juce::AudioPluginInstance& plugin, Done&& done)
{
    Reading reading = Read(plugin);
    int stableFor = 0;
    for (int waited = 0; waited < kTimeoutMilliseconds && !done(reading, stableFor); waited += kPollMilliseconds)
    {
        juce::Thread::sleep(kPollMilliseconds);
        Reading next = Read(plugin);
        stableFor = next == reading ? stableFor + kPollMilliseconds : 0;
        reading = std::move(next);
    }
    return std::move(reading.state);
}

} // namespace

juce::MemoryBlock ComponentState(juce::AudioPluginInstance& plugin)
{
    if (IsVst2Instance(plugin))
    {
        juce::MemoryBlock chunk;
        juce::VSTPluginFormat::getChunkData(&plugin, chunk, false);
        return chunk;
    }
    Steinberg::Vst::IComponent* component = ComponentOf(plugin);
    Steinberg::MemoryStream stream;
    if (!component || component->getState(&stream) != Steinberg::kResultOk)
        return {};
    return juce::MemoryBlock(stream.getData(), static_cast<std::size_t>(stream.getSize()));
}

void HandOverPendingEdits(juce::AudioPluginInstance& plugin)
{
    // Asking JUCE for the state flushes what its timer would hand over.
    juce::MemoryBlock flushed;
    plugin.getStateInformation(flushed);
}

juce::MemoryBlock SettledComponentState(juce::AudioPluginInstance& plugin)
{
    HandOverPendingEdits(plugin);
    return Poll(plugin, [](const Reading&, int stableFor) { return stableFor >= kStableMilliseconds; });
}

juce::MemoryBlock AwaitAppliedState(juce::AudioPluginInstance& plugin, const juce::MemoryBlock& before,
                                    const juce::MemoryBlock& sent)
{
    return Poll(plugin, [&](const Reading& reading, int stableFor) {
        return (reading.state == sent || reading.state != before) && stableFor >= kStableMilliseconds;
    });
}

bool SetComponentState(juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    if (auto* effect = static_cast<AEffect*>(Vst2EffectOf(plugin)))
    {
        // Straight to the effect: JUCE's setChunkData does not say whether the effect took the chunk.
        const juce::MessageManagerLock lock;
        return effect->dispatcher(effect, effSetChunk, 0, static_cast<VstIntPtr>(state.getSize()),
                                  const_cast<void*>(state.getData()), 0.f) == 1;
    }
    Steinberg::Vst::IComponent* component = ComponentOf(plugin);
    if (!component)
        return false;
    Steinberg::MemoryStream stream;
    Fill(stream, state);
    return component->setState(&stream) == Steinberg::kResultOk;
}

std::vector<double> ParameterValues(juce::AudioPluginInstance& plugin)
{
    std::vector<double> values;
    if (IsVst2Instance(plugin))
    {
        for (auto* parameter : plugin.getParameters())
            values.push_back(parameter->getValue());
        return values;
    }
    if (Steinberg::Vst::IEditController* controller = EditControllerOf(plugin))
    {
        Steinberg::Vst::ParameterInfo info{};
        for (Steinberg::int32 i = 0; i < controller->getParameterCount(); ++i)
            if (controller->getParameterInfo(i, info) == Steinberg::kResultOk)
                values.push_back(controller->getParamNormalized(info.id));
        controller->release();
    }
    return values;
}

bool RestoreAndReadAtOnce(juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state,
                          std::vector<double>& values)
{
    if (IsVst2Instance(plugin))
    {
        const bool restored = SetComponentState(plugin, state);
        values = ParameterValues(plugin);
        return restored;
    }
    Steinberg::Vst::IComponent* component = ComponentOf(plugin);
    Steinberg::Vst::IEditController* controller = EditControllerOf(plugin);
    bool accepted = component && controller;
    if (accepted)
    {
        Steinberg::MemoryStream componentStream;
        Fill(componentStream, state);
        accepted = component->setState(&componentStream) == Steinberg::kResultOk;
        Steinberg::MemoryStream controllerStream;
        Fill(controllerStream, state);
        // A single-component plug-in may answer that it has nothing more to do here.
        const Steinberg::tresult answer = controller->setComponentState(&controllerStream);
        accepted = accepted && (answer == Steinberg::kResultOk || answer == Steinberg::kNotImplemented);
    }
    if (controller)
        controller->release();
    values = ParameterValues(plugin);
    return accepted;
}

} // namespace Tools
} // namespace Velquin
