// The log view: the colour of each line by the level named in it, lines queued on any thread and
// appended on the message thread, the bound on the document, the caret, which view receives the lines
// when several come and go, and threads that log while views close.
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"

#include "basictools/LogChannels.h"
#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/widgets/LoggerOutputView.h"
#include "platform/tests/MessageLoop.h"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <sstream>
#include <memory>
#include <thread>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::LoggerOutputView;
using ::testing::ElementsAreArray;

// The token type of each line of the text, as the editor tokenises it from the start (the empty line
// after the last line feed too).
std::vector<int> TokenTypes(const std::string& text)
{
    juce::CodeDocument document;
    document.replaceAllContent(juce::String::fromUTF8(text.c_str()));
    LoggerOutputView::CodeTok tokeniser;
    juce::CodeDocument::Iterator source(document);
    std::vector<int> types;
    while (!source.isEOF())
        types.push_back(tokeniser.readNextToken(source));
    return types;
}

std::string NumberedLines(int first, int count)
{
    std::string text;
    for (int n = first; n < first + count; ++n)
        text += "line " + juce::String(n).toStdString() + "\n";
    return text;
}

TEST(LoggerOutputViewTokens, EachLineTakesTheLastLevelNamedInTheOrderOfLevels)
{
    const std::string text = "[LOG] 1 | gui | debug | a\n"
                             "[LOG] 2 | gui | info | b\n"
                             "[LOG] 3 | gui | notice | c\n"
                             "[LOG] 4 | gui | warning | d\n"
                             "[LOG] 5 | gui | warning | an error occurred\n"
                             "the second line of that message\n"
                             "[LOG] 6 | gui | except | f\n"
                             "[LOG] 7 | gui | assert | g\n"
                             "\n"
                             "[LOG] 8 | gui | error | é and \xE2\x82\xAC\n";
    EXPECT_THAT(TokenTypes(text), ElementsAreArray({0, 1, 2, 3, 4, 4, 5, 6, 6, 4, 4}));
    // A first line without a level is a debug line.
    EXPECT_THAT(TokenTypes("plain\n"), ElementsAreArray({0, 0}));
}

TEST(LoggerOutputViewTokens, ColoursOfTheLevels)
{
    const juce::CodeEditorComponent::ColourScheme scheme = LoggerOutputView::CodeTok().getDefaultColourScheme();
    const std::vector<std::pair<std::string, juce::uint32>> expected = {
        {"debug", 0xff0000ffu}, {"info", 0xff000000u},  {"notice", 0xff000000u}, {"warning", 0xffffa500u},
        {"error", 0xffff0000u}, {"except", 0xff800080u}, {"assert", 0xffff0000u}};
    ASSERT_EQ(scheme.types.size(), expected.size());
    for (std::size_t type = 0; type < expected.size(); ++type)
    {
        EXPECT_EQ(scheme.types[static_cast<int>(type)].name.toStdString(), expected[type].first);
        EXPECT_EQ(scheme.types[static_cast<int>(type)].colour.getARGB(), expected[type].second) << type;
    }
}

TEST(LoggerOutputView, LinesWaitForTheMessageThreadThenAppear)
{
    LoggerOutputView view("log");
    view.OutputLine("first\n");
    view.OutputLine("second\n");
    EXPECT_TRUE(view.GetDocument().getAllContent().isEmpty());
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return view.GetDocument().getNumLines() == 3; },
                                           std::chrono::seconds(5)));
    EXPECT_EQ(view.GetDocument().getAllContent().toStdString(), "first\nsecond\n");
    // The log's text is nobody's edit to undo.
    EXPECT_FALSE(view.GetDocument().getUndoManager().canUndo());
}

TEST(LoggerOutputView, KeepsTheLastLines)
{
    constexpr int kMax = static_cast<int>(LoggerOutputView::kMaxLines);
    LoggerOutputView view("log");
    // Appended in two rounds: the document is cut, and the queue too.
    for (int n = 0; n < 100; ++n)
        view.OutputLine("line " + juce::String(n).toStdString() + "\n");
    view.Flush();
    for (int n = 100; n < kMax + 250; ++n)
        view.OutputLine("line " + juce::String(n).toStdString() + "\n");
    view.Flush();
    juce::CodeDocument& document = view.GetDocument();
    EXPECT_EQ(document.getNumLines(), kMax + 1);
    EXPECT_EQ(document.getLine(0).toStdString(), "line 250\n");
    EXPECT_EQ(document.getLine(kMax - 1).toStdString(), "line " + juce::String(kMax + 249).toStdString() + "\n");
}

TEST(LoggerOutputView, LinesGoWhereTheUserPutTheCaret)
{
    LoggerOutputView view("log");
    view.setSize(300, 200);
    view.OutputLine(NumberedLines(0, 3));
    view.Flush();
    view.GetEditor().moveCaretTo(juce::CodeDocument::Position(view.GetDocument(), 1, 0), false);
    view.OutputLine("inserted\n");
    view.Flush();
    EXPECT_EQ(view.GetDocument().getAllContent().toStdString(), "line 0\ninserted\nline 1\nline 2\n");
}

class LoggerOutputViewSink : public WidgetFixture
{
};

TEST_F(LoggerOutputViewSink, BuiltFromTheGuiFileItTakesTheLogsLines)
{
    LogCapture capture("gui notice\n");
    ASSERT_TRUE(Build(R"(<logger_output title="Log" x="10" y="20" w="300" h="120"/>)")) << Error();
    auto* view = Find<LoggerOutputView>("Log");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetEditor().getBounds(), juce::Rectangle<int>(0, 0, 300, 120));
    capture.Clear();
    CLog::Log(LogChannel::kGui, CLog::kNotice, "to the view");
    view->Flush();
    EXPECT_TRUE(view->GetDocument().getAllContent().contains("| notice | to the view\n"));
    EXPECT_TRUE(capture.Lines().empty());
}

// Only the view that receives the lines stops them when it goes.
TEST_F(LoggerOutputViewSink, AViewThatGoesLeavesTheOtherReceiver)
{
    LogCapture capture("gui notice\n");
    auto older = std::make_unique<LoggerOutputView>("older");
    older->BecomeLogSink();
    auto newer = std::make_unique<LoggerOutputView>("newer");
    newer->BecomeLogSink();
    CLog::Log(LogChannel::kGui, CLog::kNotice, "one");
    older.reset();
    CLog::Log(LogChannel::kGui, CLog::kNotice, "two");
    newer->Flush();
    const std::string text = newer->GetDocument().getAllContent().toStdString();
    EXPECT_NE(text.find("one\n"), std::string::npos);
    EXPECT_NE(text.find("two\n"), std::string::npos);

    // A sink set after the view is not the view's to clear.
    CLog::Instance().SetOutput(&capture);
    newer.reset();
    CLog::Log(LogChannel::kGui, CLog::kNotice, "three");
    EXPECT_TRUE(capture.Contains("three"));
}

// Threads log while views open and close on the message thread: nothing waits for the message thread,
// and a closed view gets nothing more.
TEST(LoggerOutputViewTsan, ThreadsLogWhileViewsClose)
{
    LogCapture capture("gui notice\n");
    // The log also writes every line to the console: not here, where it would be thousands.
    std::ostringstream console;
    std::streambuf* const original = std::cout.rdbuf(console.rdbuf());
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&stop, &written, t] {
            while (!stop.load())
            {
                CLog::Log(LogChannel::kGui, CLog::kNotice, "from thread ", t);
                written.fetch_add(1);
                // A pause leaves the message thread a core on a loaded machine; the lines still cross
                // every open and close.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    int shown = 0;
    for (int round = 0; round < 6; ++round)
    {
        auto view = std::make_unique<LoggerOutputView>("log");
        view->BecomeLogSink();
        const int before = written.load();
        EXPECT_TRUE(VelquinTest::DispatchUntil([&] { return view->GetDocument().getNumLines() > 20; },
                                               std::chrono::seconds(10)));
        shown += view->GetDocument().getNumLines();
        EXPECT_GT(written.load(), before);
        view.reset(); // while the threads go on logging
        VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(5));
    }
    stop.store(true);
    for (std::thread& thread : threads)
        thread.join();
    std::cout.rdbuf(original);
    EXPECT_GT(shown, 6 * 20);
}

} // namespace
} // namespace Velquin::Testing
