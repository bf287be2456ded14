#pragma once
// What a hosted plug-in tells the host about its parameters while its editor is open: gestures (begin and
// end edit) and values (perform edit, and values JUCE's hosting reports the plug-in changed), with the
// parameter's name. A value may come from the audio thread, so the events are queued and printed on the
// message thread. Thread: the JUCE message thread, except the listener calls (any).
#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <mutex>
#include <ostream>
#include <vector>

namespace Velquin {
namespace Tools {

class EditLog final : public juce::AudioProcessorListener
{
public:
    explicit EditLog(juce::AudioPluginInstance& plugin);
    ~EditLog() override;
    EditLog(const EditLog&) = delete;
    EditLog& operator=(const EditLog&) = delete;

    // Prints the events that came since the last call, one line each: "edit.begin: <name>",
    // "edit.perform: <name> <value>", "edit.end: <name>".
    void Print(std::ostream& out);

    // Whether a gesture printed so far has begun and not ended.
    bool AnyOpen() const;

    // Prints what is left, then the parameters of the gestures that began, changed the value and ended, in
    // the order they ended ("edit.gestures"), and those begun and never ended ("edit.unfinishedGestures").
    void PrintSummary(std::ostream& out);

private:
    enum class Kind
    {
        begin,
        perform,
        end
    };
    struct Event
    {
        Kind kind;
        int index;
        float value;
    };
    struct Gesture
    {
        bool open = false;
        int performs = 0;
    };

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override;
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override;
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

    void Add(const Event& event);
    juce::String Name(int index) const;

    juce::AudioPluginInstance& mPlugin;
    std::mutex mMutex;
    std::vector<Event> mEvents;
    std::map<int, Gesture> mGestures;
    juce::StringArray mCompleted;
};

} // namespace Tools
} // namespace Velquin
