/*
 * Parses option texts into HostEvents, plays them into a hosted plug-in and prints its MIDI
 * mapping. The parsers append to one vector, which SortEvents must put in sample order before an
 * EventPlayer uses it, because the player's mNext only moves forward while playing. Prepare comes
 * before Play, since it finds the parameters Play writes to. For each stretch of audio, Play
 * delivers what is due at its start and SegmentLength tells how far it may run before the next
 * event. PrintAnswers reports the outcome of the program changes afterwards.
 */
#include "MidiInput.h"

#include "PluginReport.h"

#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace Velquin {
namespace Tools {
namespace {

using namespace Steinberg;

constexpr int kChannels = 16;
constexpr int kControllers = 130;
// 2^28 is 268435456, so the difference or sum of two positions still fits an int.
constexpr int kMaxSample = 1 << 28;

bool InRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

int MaxValue(int controller)
{
    // Pitch bend carries 14 bits, the other controllers 7.
    return controller == kPitchBendController ? 16383 : 127;
}

bool ValidController(int channel, int controller, std::string& error)
{
    if (!InRange(channel, 0, kChannels - 1) || !InRange(controller, 0, kControllers - 1))
    {
        error = "channels are 0..15, controllers 0..129 (128 channel pressure, 129 pitch bend)";
        return false;
    }
    return true;
}

// `count` events from `from` to `to` one step apart, spread evenly over start..end.
void AddRamp(const HostEvent& model, int from, int to, int start, int end, std::vector<HostEvent>& events)
{
    // One event per value, both ends included: 0 to 4 over samples 0..100 gives 5 events at 0, 25,
    // 50, 75 and 100. A falling ramp differs only in the sign of the step.
    const int count = std::abs(to - from) + 1;
    const int step = to >= from ? 1 : -1;
    for (int i = 0; i < count; ++i)
    {
        HostEvent event = model;
        event.value = from + i * step;
        // The product needs 64 bits: a full pitch bend ramp multiplies up to 2^28 by 16383. A ramp
        // with from equal to to has one event, placed at start, which also avoids dividing by
        // zero. When the span is shorter than the ramp, neighbouring events share a sample.
        event.sample = count > 1 ? start + static_cast<int>((static_cast<long long>(end - start) * i) / (count - 1)) : start;
        events.push_back(event);
    }
}

std::string Utf8(const Vst::TChar* text)
{
    // No length is passed, so the text must end in a null character.
    return juce::String(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(text)))
        .toStdString();
}

// The plug-in's IMidiMapping, with one reference added (release it), or null.
Vst::IMidiMapping* MidiMappingOf(juce::AudioPluginInstance& plugin)
{
    Vst::IMidiMapping* mapping = nullptr;
    if (Vst::IComponent* component = ComponentOf(plugin))
        if (component->queryInterface(Vst::IMidiMapping::iid, reinterpret_cast<void**>(&mapping)) == kResultOk)
            return mapping;
    if (Vst::IEditController* controller = EditControllerOf(plugin))
    {
        if (controller->queryInterface(Vst::IMidiMapping::iid, reinterpret_cast<void**>(&mapping)) != kResultOk)
            mapping = nullptr;
        // The mapping holds a reference of its own, so it outlives the controller reference given
        // up here.
        controller->release();
    }
    return mapping;
}

} // namespace

bool ParseMidiController(const std::string& text, std::vector<HostEvent>& events, std::string& error)
{
    HostEvent event;
    char rest = 0;
    // The last %c catches trailing text: "0,74,100@480" converts 4 fields and passes,
    // "0,74,100@480x" converts 5 and is refused.
    if (std::sscanf(text.c_str(), "%d,%d,%d@%d%c", &event.channel, &event.controller, &event.value, &event.sample,
                    &rest) != 4)
    {
        error = "--midi-cc wants <ch>,<cc>,<value>@<sample>";
        return false;
    }
    if (!ValidController(event.channel, event.controller, error))
        return false;
    // The controller is already known to be valid here, and it decides the upper limit: 16383 is
    // accepted for controller 129, while 128 is refused for controller 74.
    if (!InRange(event.value, 0, MaxValue(event.controller)) || !InRange(event.sample, 0, kMaxSample))
    {
        error = "--midi-cc wants a 7-bit value (pitch bend 0..16383) and a sample position not negative";
        return false;
    }
    events.push_back(event);
    return true;
}

bool ParseMidiControllerRamp(const std::string& text, std::vector<HostEvent>& events, std::string& error)
{
    HostEvent model;
    int from = 0, to = 0, start = 0, end = 0;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%d,%d,%d:%d@%d:%d%c", &model.channel, &model.controller, &from, &to, &start, &end,
                    &rest) != 6)
    {
        error = "--midi-cc-ramp wants <ch>,<cc>,<from>:<to>@<start>:<end>";
        return false;
    }
    if (!ValidController(model.channel, model.controller, error))
        return false;
    const int top = MaxValue(model.controller);
    // The lower bound of end is start, so a ramp cannot run backwards in time; equal positions are
    // allowed and put the whole ramp on one sample.
    if (!InRange(from, 0, top) || !InRange(to, 0, top) || !InRange(start, 0, kMaxSample) || !InRange(end, start, kMaxSample))
    {
        error = "--midi-cc-ramp wants values in the controller's range and 0 <= start <= end";
        return false;
    }
    // "0,1,10:12@0:100" becomes value 10 at sample 0, 11 at 50 and 12 at 100. Nothing is appended
    // when a check above fails.
    AddRamp(model, from, to, start, end, events);
    return true;
}

bool ParseProgramChange(const std::string& text, std::vector<HostEvent>& events, std::string& error)
{
    HostEvent event;
    event.kind = HostEvent::Kind::kProgramChange;
    char rest = 0;
    // The field count is tested first, so the ranges are checked only on values that were all
    // read.
    if (std::sscanf(text.c_str(), "%d,%d@%d%c", &event.channel, &event.value, &event.sample, &rest) != 3 ||
        !InRange(event.channel, 0, kChannels - 1) || !InRange(event.value, 0, 127) ||
        !InRange(event.sample, 0, kMaxSample))
    {
        error = "--program-change wants <ch>,<program>@<sample> with channel 0..15 and program 0..127";
        return false;
    }
    events.push_back(event);
    return true;
}

bool ParseAutomationRamp(const std::string& text, std::vector<HostEvent>& events, std::string& error)
{
    // The first equals sign ends the parameter name, so a name cannot contain one.
    const auto equals = text.find('=');
    HostEvent model;
    model.kind = HostEvent::Kind::kAutomation;
    int from = 0, to = 0, start = 0, end = 0;
    char rest = 0;
    // The test for a missing sign must stay first: the pointer arithmetic in the sscanf call
    // relies on a real position. An equals sign at 0 means an empty name and is refused.
    if (equals == std::string::npos || equals == 0 ||
        std::sscanf(text.c_str() + equals + 1, "%d:%d@%d:%d%c", &from, &to, &start, &end, &rest) != 4 ||
        !InRange(from, 0, 127) || !InRange(to, 0, 127) || !InRange(start, 0, kMaxSample) ||
        !InRange(end, start, kMaxSample))
    {
        error = "--automate-ramp wants <param>=<from>:<to>@<start>:<end> with 7-bit values and 0 <= start <= end";
        return false;
    }
    // The name is only stored here; whether the plug-in has such a parameter shows in Prepare.
    model.parameter = juce::String(text.substr(0, equals));
    AddRamp(model, from, to, start, end, events);
    return true;
}

bool PrintMidiMapping(juce::AudioPluginInstance& plugin, std::ostream& out, std::string& error)
{
    Vst::IMidiMapping* mapping = MidiMappingOf(plugin);
    if (!mapping)
    {
        error = "the plug-in has no IMidiMapping";
        return false;
    }
    // Titles are collected by id beforehand, so each answer below needs just a lookup; an id the
    // controller did not list prints as "?".
    std::map<Vst::ParamID, std::string> titles;
    if (Vst::IEditController* controller = EditControllerOf(plugin))
    {
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info{};
            if (controller->getParameterInfo(i, info) == kResultOk)
                titles[info.id] = Utf8(info.title);
        }
        controller->release();
    }
    auto ask = [&](int channel, int controllerNumber) {
        // Starting from kNoParamId gives the output a defined id even if the plug-in accepts
        // without writing one.
        Vst::ParamID id = Vst::kNoParamId;
        const tresult result = mapping->getMidiControllerAssignment(0, static_cast<int16>(channel),
                                                                    static_cast<Vst::CtrlNumber>(controllerNumber), id);
        out << "midiMapping<" << channel << ',' << controllerNumber << ">: ";
        if (result != kResultTrue)
        {
            out << "refused\n";
            return false;
        }
        const auto title = titles.find(id);
        out << id << " \"" << (title != titles.end() ? title->second : std::string("?")) << "\"\n";
        return true;
    };
    // Asks 16 x 130 = 2080 questions on bus 0, one output line each.
    int assigned = 0;
    for (int channel = 0; channel < kChannels; ++channel)
        for (int controllerNumber = 0; controllerNumber < kControllers; ++controllerNumber)
            assigned += ask(channel, controllerNumber) ? 1 : 0;
    out << "midiMapping.assigned: " << assigned << '\n';
    // Just outside the ranges a host asks in.
    int outsideAssigned = 0;
    // Controllers 130 and -1 and channels 16 and -1 each lie one step past an edge. Their
    // assignments are counted apart, so they do not raise the total above.
    const int outside[][2] = {{0, kControllers}, {kChannels - 1, kControllers}, {kChannels, 0}, {-1, 0}, {0, -1}};
    for (const auto& pair : outside)
        outsideAssigned += ask(pair[0], pair[1]) ? 1 : 0;
    out << "midiMapping.outsideAssigned: " << outsideAssigned << '\n';
    // Gives back the reference that MidiMappingOf added.
    mapping->release();
    return true;
}

EventPlayer::EventPlayer(juce::AudioPluginInstance& plugin, const std::vector<HostEvent>& events)
    : mPlugin(plugin), mEvents(events), mParameters(events.size(), nullptr), mAnswers(events.size(), kResultOk)
{
}

EventPlayer::~EventPlayer() = default;

bool EventPlayer::Prepare(std::string& error)
{
    // The condition also stores the parameter found, at the index of its event; Play relies on
    // that pointer being set for each automation event. The first unknown name ends the search.
    for (std::size_t i = 0; i < mEvents.size(); ++i)
        if (mEvents[i].kind == HostEvent::Kind::kAutomation && !(mParameters[i] = FindParameter(mPlugin, mEvents[i].parameter)))
        {
            error = "no parameter " + mEvents[i].parameter.toStdString();
            return false;
        }
    if (Vst::IEditController* controller = EditControllerOf(mPlugin))
    {
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info{};
            // The ids are kept in the controller's order, which Play uses as the channel order.
            if (controller->getParameterInfo(i, info) == kResultOk && (info.flags & Vst::ParameterInfo::kIsProgramChange))
                mProgramParameters.push_back(info.id);
        }
        controller->release();
    }
    mNext = 0;
    return true;
}

int EventPlayer::SegmentLength(int position, int count) const
{
    // Events at or before position are passed over, as Play delivers those. At position 480 with
    // count 512 and the next event at 700, the segment is 220 samples; with no later event it is
    // the full count.
    for (std::size_t i = mNext; i < mEvents.size(); ++i)
        if (mEvents[i].sample > position)
            return std::min(count, mEvents[i].sample - position);
    return count;
}

void EventPlayer::Play(int position, juce::MidiBuffer& midi)
{
    // Takes late events as well as those due exactly now. MIDI goes in at offset 0, so the buffer
    // must belong to a segment that starts at position.
    for (; mNext < mEvents.size() && mEvents[mNext].sample <= position; ++mNext)
    {
        const HostEvent& event = mEvents[mNext];
        const int channel = event.channel + 1; // JUCE counts MIDI channels from 1
        switch (event.kind)
        {
        case HostEvent::Kind::kAutomation:
            // Scales 7 bits to 0..1: 127 gives 1.0 and 64 about 0.504.
            mParameters[mNext]->setValue(static_cast<float>(event.value) / 127.0f);
            break;
        case HostEvent::Kind::kController:
            if (event.controller == kPitchBendController)
                midi.addEvent(juce::MidiMessage::pitchWheel(channel, event.value), 0);
            else if (event.controller == kChannelPressureController)
                midi.addEvent(juce::MidiMessage::channelPressureChange(channel, event.value), 0);
            else
                midi.addEvent(juce::MidiMessage::controllerEvent(channel, event.controller, event.value), 0);
            break;
        case HostEvent::Kind::kProgramChange:
        {
            // A VST3 plug-in takes program changes as a change of its program-change parameter (one per
            // channel, or one for all); a VST2 plug-in as the MIDI event.
            Vst::IEditController* controller = mProgramParameters.empty() ? nullptr : EditControllerOf(mPlugin);
            // Reached with no program-change parameter found by Prepare, or with no edit
            // controller to take it.
            if (!controller)
            {
                midi.addEvent(juce::MidiMessage::programChange(channel, event.value), 0);
                break;
            }
            // With 16 such parameters, channel 3 uses the fourth; with a single one, channel 3
            // falls back to index 0.
            const std::size_t which = static_cast<std::size_t>(event.channel) < mProgramParameters.size()
                                          ? static_cast<std::size_t>(event.channel)
                                          : 0;
            const Vst::ParamID id = mProgramParameters[which];
            Vst::ParameterInfo info{};
            // Stays at 127 when the parameter reports no steps.
            int32 steps = 127;
            for (int32 i = 0; i < controller->getParameterCount(); ++i)
                if (controller->getParameterInfo(i, info) == kResultOk && info.id == id && info.stepCount > 0)
                    steps = info.stepCount;
            // Program 5 of 127 steps becomes about 0.039. With 63 steps, program 100 would exceed
            // the range and is held at 1.0.
            const double normalised = std::min(1.0, event.value / static_cast<double>(steps));
            // The edit controller is the host's UI thread's: a render on a thread of its own hands the change
            // over and waits for the answer.
            auto send = [&] { mAnswers[mNext] = controller->setParamNormalized(id, normalised); };
            auto* messages = juce::MessageManager::getInstance();
            // The call blocks until the message thread has run it, which keeps the locals captured
            // by reference alive. That thread must therefore be dispatching messages, or the
            // render stalls here.
            if (messages->isThisTheMessageThread())
                send();
            else
                messages->callFunctionOnMessageThread(
                    [](void* call) -> void* {
                        (*static_cast<decltype(send)*>(call))();
                        return nullptr;
                    },
                    &send);
            // Released only after send has run, since send calls through this pointer.
            controller->release();
            break;
        }
        }
    }
}

void EventPlayer::PrintAnswers(std::ostream& out) const
{
    // Numbers count program changes alone, from 1. Answers start as kResultOk, so a change sent as
    // a MIDI event prints "ok".
    int number = 0;
    for (std::size_t i = 0; i < mEvents.size(); ++i)
        if (mEvents[i].kind == HostEvent::Kind::kProgramChange)
            out << "programChange[" << ++number << "]: channel=" << mEvents[i].channel
                << " program=" << mEvents[i].value << " sample=" << mEvents[i].sample
                << " answer=" << (mAnswers[i] == kResultOk ? "ok" : "refused") << '\n';
}

void SortEvents(std::vector<HostEvent>& events)
{
    // Stability matters for events on one sample: a ramp squeezed onto it keeps its order of
    // values, and its last value still arrives last.
    std::stable_sort(events.begin(), events.end(),
                     [](const HostEvent& a, const HostEvent& b) { return a.sample < b.sample; });
}

int EventIndexAt(const std::vector<HostEvent>& events, int sample)
{
    // Needs sorted events, as the loop stops at the first later one. Samples 0, 100, 100, 200
    // asked at 150 give index 2, the last of the equal pair; -1 means nothing is due yet.
    int index = -1;
    for (std::size_t i = 0; i < events.size() && events[i].sample <= sample; ++i)
        index = static_cast<int>(i);
    return index;
}

} // namespace Tools
} // namespace Velquin
