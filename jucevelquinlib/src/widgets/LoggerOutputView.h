#pragma once
// The log inside the editor ("logger_output"): the process log's sink, showing its lines in a code editor
// whose tokeniser colours each line by the level named in it. A line may be logged on any thread while
// the log holds its own lock: it is only queued there (the oldest dropped past kMaxLines) and appended
// on the message thread, so a logging thread never waits for the message thread. The document keeps the
// last kMaxLines lines. A view that goes stops the lines only if it is the one receiving them.
// Thread: message, except OutputLine (any thread).
#include "basictools/Log.h"
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class LoggerOutputView : public DeclarativeUI::SmartComponent, public CLog::Output, private juce::AsyncUpdater
{
public:
    static constexpr std::size_t kMaxLines = 5000;

    // One token per line; its type is the level named last in the order of the levels, else the type of
    // the line before.
    class CodeTok : public juce::CodeTokeniser
    {
    public:
        int readNextToken(juce::CodeDocument::Iterator& source) override;
        juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;

    private:
        std::int32_t mLastLevel = 0;
    };

    // The factory of "logger_output": the new view becomes the log's sink (BecomeLogSink).
    static LoggerOutputView* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    explicit LoggerOutputView(const std::string& name);
    // Stops being the sink (only if it is) before anything goes.
    ~LoggerOutputView() override;

    // Replaces any sink of the log; the log's lines then come here until another view or sink takes over.
    void BecomeLogSink();

    void OutputLine(const std::string& line) override;
    void UpdateChildrenBounds() override;

    // Appends what is queued now instead of at the next message.
    void Flush() { handleUpdateNowIfNeeded(); }
    juce::CodeDocument& GetDocument() { return mDocument; }
    juce::CodeEditorComponent& GetEditor() { return mEditor; }

private:
    void handleAsyncUpdate() override;
    void AppendPending();

    CodeTok mTokeniser;
    juce::CodeDocument mDocument;
    juce::CodeEditorComponent mEditor;
    std::mutex mPendingMutex;
    std::deque<std::string> mPending; // guarded by mPendingMutex
};

} // namespace Velquin::JuceVelquinLib
