/*
 * Checks how CLog reads its configuration, lays out lines, chooses outputs and serves the
 * assertion and logging macros. Most tests build a CLog of their own, pass InitLog a configuration
 * written by the fixture, and then look at captured standard output, a recording sink or the log
 * file, which is read once the log is destroyed. The macro tests use the shared CLog::Instance
 * instead and call Destroy before and after, so that no setting leaks from one test into another.
 */
#include "basictools/Log.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Captures std::cout for the lifetime of the object.
class CoutCapture
{
public:
    // Swaps the buffer of the global stream, so captures must end in the reverse order of their
    // creation.
    CoutCapture() : mOld(std::cout.rdbuf(mBuffer.rdbuf())) {}
    // Runs before the members are destroyed, so std::cout never points to a dead buffer.
    ~CoutCapture() { std::cout.rdbuf(mOld); }
    std::string Text() const { return mBuffer.str(); }

private:
    // Must be declared before mOld, whose initialiser already hands this buffer to std::cout.
    std::ostringstream mBuffer;
    std::streambuf* mOld;
};

// Keeps the lines without a lock, so it suits tests that log from one thread. The log is given its
// address, so a log that outlives the sink must be detached first.
class RecordingSink : public CLog::Output
{
public:
    void OutputLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

class LogTest : public ::testing::Test
{
protected:
    std::string WriteConf(const std::string& text) { return mEnv.WriteFile("log.conf", text); }

    // Gives an empty string when the file is missing.
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Must precede mDir, which is built from its root.
    Velquin::Testing::TestEnv mEnv;
    fs::path mDir{mEnv.Root()};
};

// The log takes its message as a string stream; this wraps plain text in one.
std::ostringstream Msg(const std::string& text)
{
    std::ostringstream s;
    s << text;
    return s;
}

} // namespace

// Covers three states without an output: never configured, configured with an empty path, and
// configured with a path that does not exist. The sink is attached throughout and must stay empty.
TEST_F(LogTest, SilentUntilConfiguredAndAfterEmptyPath)
{
    CLog log;
    RecordingSink sink;
    log.SetOutput(&sink);
    EXPECT_FALSE(log.IsEnabled("gui", CLog::kAssert));
    // Standard output is the host's: with neither a console nor a file the log says nothing there either.
    {
        CoutCapture capture;
        log.InitLog("", "");
        EXPECT_EQ(capture.Text(), "");
    }
    EXPECT_FALSE(log.IsEnabled("gui", CLog::kAssert));
    {
        CoutCapture capture;
        log.InitLog((mDir / "missing.conf").string(), "");
        EXPECT_EQ(capture.Text(), "");
    }
    EXPECT_FALSE(log.IsEnabled("gui", CLog::kError));
    EXPECT_TRUE(sink.lines.empty());
}

TEST_F(LogTest, LineLayoutHasFixedColumns)
{
    CLog log;
    const std::string line = log.FormatLine("gui", CLog::kError, Msg("hello"));
    // The channel is padded to 15 characters and the level to 6, each followed by a blank and a
    // bar. The match covers the whole line, its newline included.
    const std::regex layout(R"(\[LOG\] \d{1,6} {0,5} \| \d+ *\| gui {12} \| error  \| hello\n)");
    EXPECT_TRUE(std::regex_match(line, layout)) << line;
    // The pattern above would accept other widths for the time, so this fixes it: 6 characters of
    // prefix and 6 of time put the first separator at 12.
    EXPECT_EQ(line.find(" | "), 12u); // "[LOG] " + 6-wide time

    // A long channel name is written whole and shifts the following columns.
    const std::string longLine = log.FormatLine("Local Preset Manager", CLog::kNotice, Msg("x"));
    // The name has 20 characters, 5 more than its column, and must be neither cut nor padded.
    EXPECT_NE(longLine.find("| Local Preset Manager | notice | x\n"), std::string::npos) << longLine;
}

// One configuration and what it should do to one channel. The name becomes part of the test's
// name, so it may hold only letters, digits and underscores.
struct ConfCase
{
    const char* name;
    const char* conf;
    const char* channel;
    int expectedThreshold; // -1: channel not in the table
    const char* expectedEcho; // substring of the console's output, or ""
};

// Adds the parameter through WithParamInterface because LogTest already derives from
// ::testing::Test; TestWithParam would bring in a second such base.
class LogConfTest : public LogTest, public ::testing::WithParamInterface<ConfCase>
{
};

// The parser's echoes and warnings go where the log's lines go: the console when it is on, and not to the
// host's standard output while no output is on.
TEST_P(LogConfTest, ChannelThresholds)
{
    // The configuration is read twice: as it stands, where thresholds must be set without a word
    // on standard output, and with the console switched on, where the echoes must appear.
    const ConfCase& c = GetParam();
    {
        CLog log;
        CoutCapture capture;
        log.InitLog(WriteConf(c.conf), "");
        EXPECT_EQ(log.GetThreshold(c.channel), c.expectedThreshold);
        EXPECT_EQ(capture.Text(), "");
    }
    CLog console;
    CoutCapture capture;
    console.InitLog(WriteConf(std::string("LogInRelease 1\n") + c.conf), "");
    EXPECT_NE(capture.Text().find("## LogInRelease : 1\n"), std::string::npos) << capture.Text();
    // An empty expected echo is found at position 0, so for those cases this line checks nothing.
    EXPECT_NE(capture.Text().find(c.expectedEcho), std::string::npos) << capture.Text();
}

// Order matters in the configuration. The first line for a channel wins, and DebugAllFlag 1 lowers
// only the channels named after it: "gui error" gives 4 before the flag and 0 after it. A flag
// value that is no usable number counts as off, and an unknown level gives 4, the same as error. A
// comment must start in the first column; indented slashes are read as a channel name.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogConfTest,
    ::testing::Values(
        ConfCase{"FirstLineWins", "gui debug\ngui error\n", "gui", 0, ""},
        ConfCase{"DebugAllAfterChannel", "gui error\nDebugAllFlag 1\n", "gui", 4, "## DebugAllFlag : 1\n"},
        ConfCase{"DebugAllBeforeChannel", "DebugAllFlag 1\ngui error\n", "gui", 0, ""},
        ConfCase{"DebugAllBadNumber", "DebugAllFlag x1\ngui error\n", "gui", 4, ""},
        ConfCase{"DebugAllOutOfRange", "DebugAllFlag 99999999999\ngui error\n", "gui", 4, ""},
        ConfCase{"UnknownLevel", "gui verbose\n", "gui", 4, "Log level verbose not existing.\n"},
        ConfCase{"IndentedSlashesAreAChannel", "  // comment\n", "//", 4, "Log level comment not existing."},
        ConfCase{"CommentInFirstColumn", "// gui\n", "//", -1, ""},
        ConfCase{"ThreeWordsIgnored", "OutputFile a b\n", "OutputFile", -1,
                 "## WARNING : this line is ignored as not well-formed OutputFile a b\n"},
        ConfCase{"TabsAndCrlf", "\tgui \t notice\r\n", "gui", 2, ""},
        ConfCase{"BlankLinesSkipped", "\n   \t\nprocess info\n", "process", 1, ""}),
    [](const ::testing::TestParamInfo<ConfCase>& info) { return std::string(info.param.name); });

TEST_F(LogTest, UnnamedChannelsGetWarningThreshold)
{
    CLog log;
    CoutCapture capture;
    log.InitLog(WriteConf("LogInRelease 1\n"), "");
    // This question comes first on purpose: it enters the channel in the table, where GetThreshold
    // then finds it. A channel not in the table answers -1.
    EXPECT_FALSE(log.IsEnabled("preset", CLog::kNotice));
    EXPECT_EQ(log.GetThreshold("preset"), CLog::kWarning); // added on first use
    EXPECT_TRUE(log.IsEnabled("preset", CLog::kWarning));
}

// The escape sequences are bold yellow for the warning and bold red for the error.
TEST_F(LogTest, ConsoleColoursWarningsAndErrors)
{
    CLog log;
    CoutCapture capture;
    log.InitLog(WriteConf("LogInRelease 1\n"), "");
    log.Write("gui", CLog::kWarning, Msg("w"));
    log.Write("gui", CLog::kError, Msg("e"));
    log.Write("gui", CLog::kNotice, Msg("n"));
    const std::string out = capture.Text();
    EXPECT_NE(out.find("\x1b[1;33m[LOG] "), std::string::npos);
    EXPECT_NE(out.find("| warning | w\n\x1b[0m"), std::string::npos);
    EXPECT_NE(out.find("\x1b[1;31m[LOG] "), std::string::npos);
    // The reset follows the newline, and a notice gets it as well although the test expects no
    // colour for it.
    EXPECT_NE(out.find("| notice | n\n\x1b[0m"), std::string::npos);
}

TEST_F(LogTest, FileOutputWithoutExtendedNameAndSink)
{
    const std::string file = (mDir / "run.txt").string();
    {
        CoutCapture capture; // the parser's echoes; outlives the log, which restores it
        CLog log;
        RecordingSink sink;
        log.SetOutput(&sink);
        // ExtendedFilename 0 keeps the name exactly as given; without that line a time stamp is
        // appended, as the test with the bare file name shows.
        log.InitLog(WriteConf("ExtendedFilename 0\nOutputFile " + file + "\ngui info\n"), "");
        ASSERT_TRUE(log.IsFileOutputOn());
        EXPECT_EQ(log.GetOutputFileName(), file);
        EXPECT_TRUE(log.IsEnabled("gui", CLog::kInfo));
        log.Write("gui", CLog::kInfo, Msg("to the file"));
        ASSERT_EQ(sink.lines.size(), 1u);
        // The sink receives the formatted line with its columns and newline, not just the message.
        EXPECT_NE(sink.lines[0].find("| info   | to the file\n"), std::string::npos);
    }
    const std::string text = ReadFile(file);
    // rfind with position 0 can match only at the very start, so the header must be the first
    // thing in the file.
    EXPECT_EQ(text.rfind("#### Stdout redirected to file " + file + "\n", 0), 0u) << text;
    EXPECT_NE(text.find("| gui             | info   | to the file\n"), std::string::npos) << text;
}

// The configuration's echoes land in the log file with the log's lines, never on the host's standard output.
TEST_F(LogTest, ConfigurationEchoesGoToTheFile)
{
    const std::string file = (mDir / "echoes.txt").string();
    CoutCapture capture;
    {
        CLog log;
        // Holds one line of each kind: two settings, a channel with an unknown level and a line of
        // three words. Each must leave its echo or warning in the file.
        log.InitLog(WriteConf("ExtendedFilename 0\nOutputFile " + file + "\ngui verbose\nodd line here\n"), "");
        ASSERT_TRUE(log.IsFileOutputOn());
    }
    EXPECT_EQ(capture.Text(), "");
    const std::string text = ReadFile(file);
    EXPECT_EQ(text.rfind("#### Stdout redirected to file " + file + "\n", 0), 0u) << text;
    // The ExtendedFilename line stands ahead of OutputFile in the configuration, yet its echo has
    // to reach the file too, after the header.
    for (const std::string& echo : {std::string("## ExtendedFilename : 0\n"), "## OutputFile : " + file + "\n",
                                    std::string("Log level verbose not existing.\n"),
                                    std::string("## WARNING : this line is ignored as not well-formed odd line here\n")})
        EXPECT_NE(text.find(echo), std::string::npos) << echo << text;
}

// The host's scan instance and the first real one each configure a log of their own on the same file.
TEST_F(LogTest, ALaterLogAppendsToTheSameFile)
{
    const std::string file = (mDir / "plugin.log").string();
    CoutCapture capture;
    const std::string conf = WriteConf("ExtendedFilename 0\nOutputFile " + file + "\ngui info\n");
    for (const char* text : {"first start", "second start"})
    {
        // Destroyed at the end of each round, so the second log opens a file that the first has
        // finished with. Were the file truncated on opening, "first start" would be gone.
        CLog log;
        log.InitLog(conf, "");
        ASSERT_TRUE(log.IsFileOutputOn());
        log.Write("gui", CLog::kInfo, Msg(text));
    }
    const std::string text = ReadFile(file);
    EXPECT_NE(text.find("| info   | first start\n"), std::string::npos) << text;
    EXPECT_NE(text.find("| info   | second start\n"), std::string::npos) << text;
    EXPECT_LT(text.find("first start"), text.find("second start")) << text;
}

// Inside a plug-in, standard output belongs to the host: the log file is a stream of the log's own.
TEST_F(LogTest, FileOutputLeavesStandardOutputToTheHost)
{
    const std::string file = (mDir / "own.txt").string();
    CoutCapture capture;
    // This is the capture's buffer, since the capture is already in place; the log must leave it
    // and the format flags untouched.
    std::streambuf* const hostBuffer = std::cout.rdbuf();
    const std::ios_base::fmtflags hostFlags = std::cout.flags();
    {
        CLog log;
        log.InitLog(WriteConf("ExtendedFilename 0\nOutputFile " + file + "\ngui info\n"), "");
        ASSERT_TRUE(log.IsFileOutputOn());
        EXPECT_EQ(std::cout.rdbuf(), hostBuffer);
        EXPECT_EQ(std::cout.flags(), hostFlags);
        // Written while the log is active, so it would land in the log file if the log had
        // redirected the stream.
        std::cout << "host while logging\n";
        log.Write("gui", CLog::kInfo, Msg("logged"));
        // An error is coloured on the console, which makes it the right level to show that the
        // file receives no escape character.
        log.Write("gui", CLog::kError, Msg("no colours in the file"));
    }
    EXPECT_EQ(std::cout.rdbuf(), hostBuffer);
    std::cout << "host after the log\n";

    const std::string host = capture.Text();
    EXPECT_NE(host.find("host while logging\n"), std::string::npos) << host;
    EXPECT_NE(host.find("host after the log\n"), std::string::npos) << host;
    EXPECT_EQ(host.find("[LOG]"), std::string::npos) << host;
    EXPECT_EQ(host.find("#### Stdout redirected"), std::string::npos) << host;
    const std::string text = ReadFile(file);
    EXPECT_NE(text.find("| gui             | info   | logged\n"), std::string::npos) << text;
    EXPECT_NE(text.find("| error  | no colours in the file\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("host "), std::string::npos) << text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
}

// The sink runs while the log writes a line; IsEnabled on other threads (the audio thread among them)
// answers meanwhile instead of waiting for that line.
TEST_F(LogTest, IsEnabledAnswersWhileALineIsBeingWritten)
{
    // Created before the log so that it is destroyed after it and catches what the log prints
    // until its end.
    CoutCapture capture;
    CLog log;
    log.InitLog(WriteConf("LogInRelease 1\ngui info\n"), "");
    // Asks from a second thread while Write is still inside OutputLine, so the question falls in
    // the middle of a line being written.
    struct AskingSink : CLog::Output
    {
        CLog* log = nullptr;
        bool answered = false;
        bool answers = false;
        std::future<bool> answer; // outlives the line, so that a waiting question ends after it
        void OutputLine(const std::string&) override
        {
            answer = std::async(std::launch::async, [this] {
                // gui admits info but not debug. The channel unnamed is not in the configuration,
                // so asking about it also tests adding a channel during a write.
                return log->IsEnabled("gui", CLog::kInfo) && !log->IsEnabled("gui", CLog::kDebug) &&
                       !log->IsEnabled("unnamed", CLog::kNotice) && log->IsEnabled("unnamed", CLog::kWarning);
            });
            // Only a lock shared with the writer makes this wait; the limit keeps such a fault from hanging.
            answered = answer.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
            // get would block on an answer that is not ready, so it is called only after the wait
            // has succeeded.
            answers = answered && answer.get();
        }
    } sink;
    sink.log = &log;
    log.SetOutput(&sink);
    log.Write("gui", CLog::kInfo, Msg("line"));
    // The sink is declared after the log and destroyed before it, so it is detached while both
    // still exist.
    log.SetOutput(nullptr);
    EXPECT_TRUE(sink.answered);
    EXPECT_TRUE(sink.answers);
}

TEST_F(LogTest, BareFileNameGoesToDesktopWithTimeStamp)
{
    CoutCapture capture;
    CLog log;
    // A name without a folder goes to the desktop, and with no ExtendedFilename line the time
    // stamp is added.
    log.InitLog(WriteConf("OutputFile log.txt\n"), "");
    ASSERT_TRUE(log.IsFileOutputOn());
    const std::string name = fs::path(log.GetOutputFileName()).filename().string();
    // The day may be padded with an underscore or a blank when it has one digit, and the time uses
    // hyphens in place of colons.
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(log\.txt_\d{4}_[A-Z][a-z]{2}_[_ 0-9]\d_\d\d-\d\d-\d\d)")))
        << name;
    EXPECT_EQ(fs::path(log.GetOutputFileName()).parent_path(), fs::path(mEnv.Desktop()));
}

TEST_F(LogTest, UnknownDesktopSkipsFileOutput)
{
    // Both variables have to go, so that neither can supply a desktop folder.
    mEnv.Unset("HOME");
    mEnv.Unset("XDG_DESKTOP_DIR");
    CLog log;
    CoutCapture capture;
    log.InitLog(WriteConf("LogInRelease 1\nOutputFile log.txt\n"), "");
    EXPECT_FALSE(log.IsFileOutputOn());
    // Only the file output is dropped; the console stays on and carries the warning.
    EXPECT_TRUE(log.IsConsoleOn());
    EXPECT_NE(capture.Text().find("Desktop folder unknown"), std::string::npos);
    // Joining an empty folder with the name would have put the file in the root folder.
    EXPECT_FALSE(fs::exists("/log.txt"));
}

TEST_F(LogTest, AssertionReportersThrowOnlyWhenChannelAdmitsExcept)
{
    // Drops an instance left by an earlier test, so the macros below meet only this test's
    // configuration.
    CLog::Destroy();
    CLog& log = CLog::Instance();
    RecordingSink sink;
    log.SetOutput(&sink);
    {
        CoutCapture capture;
        // gui at warning lets a failed assertion throw; quiet at assert is strict enough to hold
        // the exception back.
        log.InitLog(WriteConf("LogInRelease 1\ngui warning\nquiet assert\n"), "");
        EXPECT_THROW(VASSERT("gui", 1 == 2), std::logic_error);
        // The line has already reached the sink when the exception leaves the macro.
        ASSERT_EQ(sink.lines.size(), 1u);
        EXPECT_NE(sink.lines[0].find("assert fail  => 1 == 2\nat file : "), std::string::npos) << sink.lines[0];
        EXPECT_NO_THROW(VASSERT("quiet", 1 == 2));
        // The plain form reports on the same channel but does not throw.
        EXPECT_NO_THROW(VASSERT_PLAIN("gui", false));
        EXPECT_NE(sink.lines.back().find(" +"), std::string::npos);
        // The macro yields the condition's result, so it can be used inside an expression.
        EXPECT_TRUE(VASSERT("gui", 2 == 2));
    }
    // Detached before the instance goes, since the sink is a local of this test.
    log.SetOutput(nullptr);
    CLog::Destroy();
    // Logging off: neither logs nor throws.
    EXPECT_NO_THROW(VASSERT("gui", 1 == 2));
    // Clears any instance the check above may have created, so the next test starts afresh.
    CLog::Destroy();
}

TEST_F(LogTest, CallSitePrefixAndNamedValues)
{
    CLog::Destroy();
    CLog& log = CLog::Instance();
    RecordingSink sink;
    log.SetOutput(&sink);
    {
        CoutCapture capture;
        log.InitLog(WriteConf("LogInRelease 1\npreset debug\n"), "");
        // The variable's name is part of the expected text, because VLOG_VAL prints the name
        // together with the value.
        const int size = 42;
        VLOG("preset", CLog::kInfo, "loaded", VLOG_VAL(size));
    }
    // The message and its named value arrive as one call to the sink, although the text spans two
    // lines with a prefix each.
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_NE(sink.lines[0].find("| LogTest.cpp:"), std::string::npos) << sink.lines[0];
    // The class name is the one TEST_F builds from the fixture and the test name, so renaming this
    // test means changing the expected text.
    EXPECT_NE(sink.lines[0].find(" [ LogTest_CallSitePrefixAndNamedValues_Test::TestBody ] loaded\n[LOG] ## size = 42\n"),
              std::string::npos)
        << sink.lines[0];
    log.SetOutput(nullptr);
    CLog::Destroy();
}

TEST(LogNames, QualifiedFunctionName)
{
    // Return type, parameters and a trailing const are cut off. The harder cases are blanks inside
    // template arguments, which must not be taken for the end of the return type, and operator(),
    // whose own parentheses belong to the name.
    const std::pair<const char*, const char*> cases[] = {
        {"void Velquin::WrapperLib::BaseController::createView(const char*)",
         "Velquin::WrapperLib::BaseController::createView"},
        {"int main()", "main"},
        {"Velquin::A::A(int)", "Velquin::A::A"},
        {"std::vector<int> ns::f<std::pair<int, int> >(int) const", "ns::f<std::pair<int, int> >"},
        {"bool ns::X::operator()(int)", "ns::X::operator()"},
    };
    for (const auto& [pretty, expected] : cases)
        EXPECT_EQ(CLog::QualifiedFunctionName(pretty), expected) << pretty;
    // Both kinds of slash separate folders, even when mixed in one path.
    EXPECT_EQ(CLog::BaseName("/a/b\\c/file.cpp"), "file.cpp");
}
