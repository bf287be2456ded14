#include "jucevelquinlib/src/widgets/LoggerOutputView.h"

#include "basictools/LogChannels.h"

#include <array>
#include <exception>
#include <utility>

namespace Velquin::JuceVelquinLib {

namespace {

// Token types 0 to 6, in the log's order of levels.
constexpr std::array<const char*, 7> kLevelNames = {"debug", "info", "notice", "warning", "error", "except", "assert"};
constexpr std::array<juce::uint32, 7> kLevelColours = {0xff0000ffu, 0xff000000u, 0xff000000u, 0xffffa500u,
                                                       0xffff0000u, 0xff800080u, 0xffff0000u};

// The log's sink while views are made: it passes lines to the view made last. A view that goes clears
// the target only when it is the target, and the log's sink is left alone when someone else set one.
// Never deleted: the log may write a line while the process ends.
class ViewSink : public CLog::Output
{
public:
    static ViewSink& Instance()
    {
        static ViewSink* const sink = new ViewSink;
        return *sink;
    }

    void SetTarget(CLog::Output* view)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mTarget = view;
    }

    // Once it returns, `view` is neither called nor being called.
    void ClearTarget(const CLog::Output* view)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mTarget == view)
            mTarget = nullptr;
    }

    void OutputLine(const std::string& line) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mTarget != nullptr)
            mTarget->OutputLine(line);
    }

private:
    std::mutex mMutex;
    CLog::Output* mTarget = nullptr;
};

} // namespace

int LoggerOutputView::CodeTok::readNextToken(juce::CodeDocument::Iterator& source)
{
    // The level names are ASCII: other characters only need to keep their place.
    std::string line;
    while (!source.isEOF() && source.peekNextChar() != '\n')
    {
        const juce::juce_wchar c = source.nextChar();
        line.push_back(c < 128 ? static_cast<char>(c) : '?');
    }
    for (std::size_t type = 0; type < kLevelNames.size(); ++type)
        if (line.find(kLevelNames[type]) != std::string::npos)
            mLastLevel = static_cast<std::int32_t>(type);
    source.skip();
    return mLastLevel;
}

juce::CodeEditorComponent::ColourScheme LoggerOutputView::CodeTok::getDefaultColourScheme()
{
    juce::CodeEditorComponent::ColourScheme scheme;
    for (std::size_t type = 0; type < kLevelNames.size(); ++type)
        scheme.set(kLevelNames[type], juce::Colour(kLevelColours[type]));
    return scheme;
}

LoggerOutputView* LoggerOutputView::Create(XmlNode*, const std::string& name, DeclarativeUI::XmlBuildContext&)
{
    auto* view = new LoggerOutputView(name);
    view->BecomeLogSink();
    return view;
}

LoggerOutputView::LoggerOutputView(const std::string& name)
    : SmartComponent(name), mEditor(mDocument, &mTokeniser)
{
    // The levels' colours include black: they need a light page whatever the look and feel's scheme.
    mEditor.setColour(juce::CodeEditorComponent::backgroundColourId, juce::Colours::white);
    mEditor.setColour(juce::CodeEditorComponent::lineNumberBackgroundId, juce::Colour(0xffe8e8e8u));
    mEditor.setColour(juce::CodeEditorComponent::lineNumberTextId, juce::Colour(0xff808080u));
    addAndMakeVisible(mEditor);
}

LoggerOutputView::~LoggerOutputView()
{
    ViewSink::Instance().ClearTarget(this);
    cancelPendingUpdate();
}

void LoggerOutputView::BecomeLogSink()
{
    ViewSink& sink = ViewSink::Instance();
    sink.SetTarget(this);
    CLog::Instance().SetOutput(&sink);
}

void LoggerOutputView::OutputLine(const std::string& line)
{
    {
        std::lock_guard<std::mutex> lock(mPendingMutex);
        mPending.push_back(line);
        // Lines older than what the document keeps would be cut at once anyway.
        if (mPending.size() > kMaxLines)
            mPending.pop_front();
    }
    triggerAsyncUpdate();
}

void LoggerOutputView::handleAsyncUpdate()
{
    try
    {
        AppendPending();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "log lines not shown: ", e.what());
    }
}

void LoggerOutputView::AppendPending()
{
    std::deque<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(mPendingMutex);
        lines.swap(mPending);
    }
    if (lines.empty())
        return;
    std::string text;
    for (const std::string& line : lines)
        text += line;
    mEditor.insertTextAtCaret(juce::String::fromUTF8(text.data(), static_cast<int>(text.size())));
    // The text after the last line feed is a line still open: it does not count.
    const int excess = mDocument.getNumLines() - 1 - static_cast<int>(kMaxLines);
    if (excess > 0)
        mDocument.deleteSection(0, juce::CodeDocument::Position(mDocument, excess, 0).getPosition());
    // The log's own text is no user's edit to undo, and its history would grow as the log does.
    mDocument.clearUndoHistory();
}

void LoggerOutputView::UpdateChildrenBounds()
{
    mEditor.setBounds(0, 0, getWidth(), getHeight());
}

} // namespace Velquin::JuceVelquinLib
