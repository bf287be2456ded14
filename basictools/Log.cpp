#include "basictools/Log.h"

#include "basictools/StringUtils.h"
#include "basictools/SysPaths.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <locale>
#include <stdexcept>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const kLevelNames[] = {"debug", "info", "notice", "warning", "error", "except", "assert"};
constexpr char kEscape = 27;

std::int64_t NowTicks()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
}

std::uint32_t ThreadId()
{
    return static_cast<std::uint32_t>(syscall(SYS_gettid));
}

// Leading decimal integer of a word, 0 when it has none or it leaves the 32-bit range.
int LeadingInt(const std::string& word)
{
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(word.c_str(), &end, 10);
    if (end == word.c_str() || errno == ERANGE || value > INT32_MAX || value < INT32_MIN)
        return 0;
    return static_cast<int>(value);
}

// "Fri Aug 14 10:20:30 2020\n" -> "2020_Aug_14_10-20-30"
std::string ExtendedStamp(std::int64_t startTicks)
{
    const std::time_t seconds = static_cast<std::time_t>(startTicks / 10000000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char buffer[64] = {};
    asctime_r(&local, buffer);
    std::string text = buffer;
    text = Velquin::ReplaceAll(text, " ", "_");
    text = Velquin::ReplaceAll(text, ":", "-");
    text = Velquin::ReplaceAll(text, "\n", "");
    const std::size_t lastUnderscore = text.rfind('_');
    const std::size_t firstUnderscore = text.find('_');
    if (lastUnderscore == std::string::npos || text.size() < 5)
        return text;
    const std::string year = text.substr(lastUnderscore + 1);
    return year + text.substr(firstUnderscore, text.size() - 5 - firstUnderscore);
}

// The lines InitLog has to say about the configuration (echoes, warnings), held until it knows where the
// log's lines go: the host's standard output is not the log's unless the console is on.
struct ConfNotes
{
    ConfNotes() : mOuter(tCurrent) { tCurrent = this; }
    ~ConfNotes() { tCurrent = mOuter; }
    ConfNotes(const ConfNotes&) = delete;
    ConfNotes& operator=(const ConfNotes&) = delete;

    std::string mText;
    ConfNotes* mOuter;
    static thread_local ConfNotes* tCurrent;
};
thread_local ConfNotes* ConfNotes::tCurrent = nullptr;

void Note(const std::string& text)
{
    if (ConfNotes::tCurrent)
        ConfNotes::tCurrent->mText += text + "\n";
}

} // namespace

const char* CLog::LevelName(int level)
{
    return level >= 0 && level <= kAssert ? kLevelNames[level] : "?";
}

CLog::CLog()
    : mStartTicks(NowTicks())
{
    std::cout.clear();
}

CLog::~CLog()
{
    CloseFileOutput();
}

void CLog::CloseFileOutput()
{
    mFileOutput.store(false, std::memory_order_release);
    std::lock_guard<std::mutex> lock(mMutex);
    if (mFile.is_open())
        mFile.close();
}

bool CLog::IsEnabled(const char* channel, int level)
{
    if (!mLogInRelease.load(std::memory_order_acquire) && !mFileOutput.load(std::memory_order_acquire))
        return false;
    const Velquin::SnapshotPublisher<ChannelTable>::ReadGuard channels(mChannels);
    const auto it = channels->find(std::string_view(channel));
    return level >= (it == channels->end() ? kWarning : it->second);
}

int CLog::GetThreshold(const std::string& channel)
{
    const Velquin::SnapshotPublisher<ChannelTable>::ReadGuard channels(mChannels);
    const auto it = channels->find(channel);
    if (it != channels->end())
        return it->second;
    const bool on = mLogInRelease.load(std::memory_order_acquire) || mFileOutput.load(std::memory_order_acquire);
    return on ? kWarning : -1;
}

std::string CLog::FormatLine(const char* channel, int level, const std::ostringstream& message) const
{
    std::ostringstream line;
    line.imbue(std::locale::classic());
    line << std::left << "[LOG] " << std::setw(6) << static_cast<std::int32_t>((NowTicks() - mStartTicks) / 10000)
         << " | " << std::setw(5) << ThreadId() << " | " << std::setw(15) << channel << " | " << std::setw(6)
         << LevelName(level) << " | " << message.str() << "\n";
    return line.str();
}

void CLog::Write(const char* channel, int level, const std::ostringstream& message)
{
    WriteLine(level, FormatLine(channel, level, message));
}

void CLog::WriteLine(int level, const std::string& line)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mFileOutput.load(std::memory_order_acquire))
    {
        mFile << line;
        mFile.flush();
    }
    else if (mLogInRelease.load(std::memory_order_acquire))
    {
        if (level == kWarning)
            std::cout << kEscape << "[1;33m";
        else if (level == kError)
            std::cout << kEscape << "[1;31m";
        std::cout << line << kEscape << "[0m";
        std::cout.flush();
    }
    if (mOutput)
        mOutput->OutputLine(line);
}

void CLog::SetOutput(Output* output)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mOutput = output;
}

void CLog::InitLog(const std::string& confPath, const std::string& outputFile)
{
    mChannels.Publish(std::make_unique<const ChannelTable>());
    mLogInRelease.store(false, std::memory_order_release);
    CloseFileOutput(); // a second configuration of the same log starts without a file again

    const ConfNotes notes;
    if (confPath.empty())
    {
        Note("#### Log conf file empty.");
    }
    else
    {
        // Standard output is the host's: its formatting is left as the host set it.
        std::ifstream probe(confPath);
        if (!probe.is_open())
        {
            Note("Conf file " + confPath + " not found.");
        }
        else
        {
            probe.close();
            auto channels = std::make_unique<ChannelTable>();
            ParseConfFile(confPath, *channels);
            mChannels.Publish(std::move(channels));
        }
    }
    // No console to attach on this platform: standard output already is the terminal (colours are ANSI).
    if (!outputFile.empty())
        mOutputFileName = outputFile;
    SetOutputFile(mOutputFileName, mExtendedFilename);

    // The configuration's lines go where the log's lines go: the file, else the console, else nowhere.
    std::lock_guard<std::mutex> lock(mMutex);
    if (mFileOutput.load(std::memory_order_acquire))
    {
        mFile << notes.mText;
        mFile.flush();
    }
    else if (mLogInRelease.load(std::memory_order_acquire))
    {
        std::cout << notes.mText;
        std::cout.flush();
    }
}



void CLog::ParseConfFile(const std::string& confPath, ChannelTable& channels)
{
    std::ifstream file(confPath);
    int debugAll = 0;
    std::string raw;
    while (std::getline(file, raw))
    {
        std::string line;
        for (char c : raw.substr(0, 255))
            if (c != '\n' && c != '\r')
                line += c;
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        if (line.compare(0, 2, "//") == 0)
            continue;
        std::vector<std::string> words;
        Velquin::SplitString(line, words, " \t", false);
        if (words.size() != 2)
        {
            Note("## WARNING : this line is ignored as not well-formed " + line);
            continue;
        }
        const std::string& key = words[0];
        const std::string& value = words[1];
        if (key == "OutputFile")
        {
            Note("## OutputFile : " + value);
            mOutputFileName = value;
        }
        else if (key == "ExtendedFilename")
        {
            Note("## ExtendedFilename : " + value);
            mExtendedFilename = LeadingInt(value) > 0;
        }
        else if (key == "LogInRelease")
        {
            Note("## LogInRelease : " + value);
            mLogInRelease.store(LeadingInt(value) > 0, std::memory_order_release);
        }
        else if (key == "DebugAllFlag")
        {
            Note("## DebugAllFlag : " + value);
            debugAll = LeadingInt(value);
        }
        else
        {
            int threshold = kDebug;
            if (debugAll <= 0)
            {
                threshold = -1;
                for (int l = kDebug; l <= kAssert; ++l)
                    if (value == kLevelNames[l])
                        threshold = l;
                if (threshold < 0)
                {
                    threshold = kError;
                    Note("Log level " + value + " not existing.");
                }
            }
            channels.emplace(key, threshold); // the first line for a channel wins
        }
    }
}

void CLog::SetOutputFile(std::string name, bool extended)
{
    if (!name.empty())
    {
        if (name.find('/') == std::string::npos && name.find('\\') == std::string::npos)
        {
            std::string desktop;
            if (!Velquin::GetKnownFolderPath(Velquin::KnownFolder::Desktop, desktop) || desktop.empty())
            {
                // Never drop a log file at the file system's root.
                Note("#### Desktop folder unknown: log file " + name + " not written.");
                return;
            }
            name = desktop + "/" + name;
        }
        if (extended)
            name += "_" + ExtendedStamp(mStartTicks);
    }
    if (name.empty())
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    // Appended to: a later log of the process (or a start in the same second) keeps what came before.
    mFile.open(name, std::ios::out | std::ios::app);
    if (!mFile.is_open())
        return;
    mOutputFileName = name;
    // The file's first line, as log readers know it; standard output itself stays the host's.
    mFile << "#### Stdout redirected to file " << name << "\n";
    mFile.flush();
    mFileOutput.store(true, std::memory_order_release);
}

void CLog::LogWarning(const std::string& channel, const std::string& message)
{
    Log(channel.c_str(), kWarning, message);
}

void CLog::LogError(const std::string& channel, const std::string& message)
{
    Log(channel.c_str(), kError, message);
}

void CLog::LogException(const char* prefix, const std::exception& e)
{
    Log(Velquin::LogChannel::kInternal, kError, prefix, e.what());
}

void CLog::LogXmlParseError(const std::string& file, const std::string& reason)
{
    if (reason.empty())
        Log(Velquin::LogChannel::kDescription, kError, "[XML] Error on parse file ", file);
    else
        Log(Velquin::LogChannel::kDescription, kError, "[XML] Error on parse file ", file, " : ", reason);
}

bool CLog::LogAssertFailure(const char* channel, const char* condition, const char* file, int line,
                            const std::string& message, bool plusSeparator, bool throwing)
{
    if (message.empty())
        Log(channel, kError, "assert fail  => ", condition, "\n", "at file : ", file, plusSeparator ? " +" : ":",
            line, "\n");
    else
        Log(channel, kError, "assert fail  => ", condition, "\n", "at file : ", file, plusSeparator ? " +" : ":",
            line, "\n", message);
    CLog& log = Instance();
    if (throwing && log.IsEnabled(channel, kExcept))
        throw std::logic_error(condition);
    return log.IsEnabled(channel, kAssert);
}

std::string CLog::BaseName(const char* file)
{
    const std::string path = file ? file : "";
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CLog::QualifiedFunctionName(const char* prettyFunction)
{
    // "void A::B::f(int) const" -> "A::B::f": the name ends at the first '(' outside template brackets,
    // and starts after the last blank before it outside brackets (the return type).
    const std::string pretty = prettyFunction ? prettyFunction : "";
    int depth = 0;
    std::size_t end = pretty.size();
    for (std::size_t i = 0; i < pretty.size(); ++i)
    {
        const char c = pretty[i];
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (c == '(' && depth == 0)
        {
            if (pretty.compare(i, 2, "()") == 0 && i >= 8 && pretty.compare(i - 8, 8, "operator") == 0)
                continue;
            end = i;
            break;
        }
    }
    std::size_t start = 0;
    depth = 0;
    for (std::size_t i = end; i-- > 0;)
    {
        const char c = pretty[i];
        if (c == '>')
            ++depth;
        else if (c == '<' && depth > 0)
            --depth;
        else if (c == ' ' && depth == 0)
        {
            start = i + 1;
            break;
        }
    }
    return pretty.substr(start, end - start);
}

std::ostream& operator<<(std::ostream& os, const CLog::CallSite& site)
{
    return os << CLog::BaseName(site.file) << ":" << site.line << " [ "
              << CLog::QualifiedFunctionName(site.prettyFunction) << " ] ";
}
