/*
 * Queues parameter events from the listener callbacks and later turns them into printed lines and
 * gesture state. The callbacks append to mEvents under the mutex and touch nothing else; Print
 * empties that queue and alone changes mGestures and mCompleted, which therefore go without a
 * lock. AnyOpen and the summary lines rest on what Print has processed.
 */
#include "EditLog.h"

#include "PluginReport.h"

#include <algorithm>

namespace Velquin {
namespace Tools {

EditLog::EditLog(juce::AudioPluginInstance& plugin) : mPlugin(plugin)
{
    mPlugin.addListener(this);
}

EditLog::~EditLog()
{
    mPlugin.removeListener(this);
}

void EditLog::Print(std::ostream& out)
{
    std::vector<Event> events;
    {
        // Swapping under the lock keeps it short: a callback on the audio thread does not wait for
        // the name lookups and stream output below.
        const std::lock_guard<std::mutex> lock(mMutex);
        events.swap(mEvents);
    }
    for (const Event& event : events)
    {
        const juce::String name = Name(event.index);
        Gesture& gesture = mGestures[event.index];
        switch (event.kind)
        {
        case Kind::begin:
            out << "edit.begin: " << name << '\n';
            gesture.open = true;
            gesture.performs = 0;
            break;
        case Kind::perform:
            out << "edit.perform: " << name << ' ' << Fixed(event.value) << '\n';
            ++gesture.performs;
            break;
        case Kind::end:
            out << "edit.end: " << name << '\n';
            // Begin, perform, end adds the name; an end without a begin, or without a value
            // between, adds nothing. Two full gestures on one parameter list it twice.
            if (gesture.open && gesture.performs > 0)
                mCompleted.add(name);
            gesture.open = false;
            break;
        }
    }
}

bool EditLog::AnyOpen() const
{
    return std::any_of(mGestures.begin(), mGestures.end(), [](const auto& entry) { return entry.second.open; });
}

void EditLog::PrintSummary(std::ostream& out)
{
    // Drains the queue first, so a gesture whose end still waits there is not listed as
    // unfinished.
    Print(out);
    out << "edit.gestures: " << (mCompleted.isEmpty() ? juce::String("none") : mCompleted.joinIntoString(" ")) << '\n';
    juce::StringArray open;
    for (const auto& [index, gesture] : mGestures)
        if (gesture.open)
            open.add(Name(index));
    out << "edit.unfinishedGestures: " << (open.isEmpty() ? juce::String("none") : open.joinIntoString(" ")) << '\n';
}

void EditLog::audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value)
{
    Add({Kind::perform, index, value});
}

void EditLog::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index)
{
    Add({Kind::begin, index, 0.0f});
}

void EditLog::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index)
{
    Add({Kind::end, index, 0.0f});
}

void EditLog::Add(const Event& event)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    mEvents.push_back(event);
}

juce::String EditLog::Name(int index) const
{
    const auto& parameters = mPlugin.getParameters();
    // With 5 parameters, index 7 prints as "#7".
    return index >= 0 && index < parameters.size() ? parameters[index]->getName(128) : "#" + juce::String(index);
}

} // namespace Tools
} // namespace Velquin
