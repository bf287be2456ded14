#pragma once
// The process-wide log: named channels, seven levels, "log.conf", a file, the console and one sink.
// The log file is a stream of the log's own: the host's standard streams are never redirected or closed.
// Thread: any. Call sites ask IsEnabled before building a message (the VLOG macros do it); IsEnabled takes
// no lock and allocates nothing, so the audio thread may ask it.
#include "basictools/LogChannels.h"
#include "basictools/Singleton.h"
#include "basictools/SnapshotPublisher.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <fstream>
#include <functional>
#include <locale>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>

class CLog : public CSingleton<CLog>
{
public:
    enum Level : int
    {
        kDebug = 0,
        kInfo = 1,
        kNotice = 2,
        kWarning = 3, // threshold of a channel the configuration does not name
        kError = 4,   // threshold of an unknown level name
        kExcept = 5,  // a failed throwing assertion throws when its channel admits this
        kAssert = 6,
    };
    static const char* LevelName(int level);

    // The sink of every written line (the debug logger view). Called on the logging thread.
    class Output
    {
    public:
        virtual void OutputLine(const std::string& line) = 0;
        virtual ~Output() = default;
    };

    CLog();
    ~CLog() override;

    bool IsEnabled(const char* channel, int level);
    std::string FormatLine(const char* channel, int level, const std::ostringstream& message) const;
    void Write(const char* channel, int level, const std::ostringstream& message);
    void InitLog(const std::string& confPath, const std::string& outputFile);
    void SetOutput(Output* output);

    // Introspection used by tests and the debug view.
    bool IsFileOutputOn() const { return mFileOutput.load(std::memory_order_acquire); }
    bool IsConsoleOn() const { return mLogInRelease.load(std::memory_order_acquire); }
    const std::string& GetOutputFileName() const { return mOutputFileName; }
    // The channel's threshold; a channel the configuration does not name has kWarning while the log is
    // on, and -1 (not in the table) while it is off.
    int GetThreshold(const std::string& channel);

    // Streams its parts into one message when the channel admits the level.
    template <typename... Parts>
    static void Log(const char* channel, int level, const Parts&... parts)
    {
        CLog& log = Instance();
        if (!log.IsEnabled(channel, level))
            return;
        std::ostringstream message;
        message.imbue(std::locale::classic()); // numbers as in the "C" locale, whatever the host sets
        (message << ... << parts);
        log.Write(channel, level, message);
    }

    static void LogWarning(const std::string& channel, const std::string& message);
    static void LogError(const std::string& channel, const std::string& message);
    static void LogException(const char* prefix, const std::exception& e);
    static void LogXmlParseError(const std::string& file, const std::string& reason = std::string());

    // Reports "assert fail  => <condition>" on the channel at level 4. The throwing form then throws
    // std::logic_error when the channel admits level 5; otherwise answers IsEnabled at level 6.
    static bool LogAssertFailure(const char* channel, const char* condition, const char* file, int line,
                                 const std::string& message = std::string(), bool plusSeparator = false,
                                 bool throwing = true);

    // Call-site prefix "<base name>:<line> [ <qualified function> ] ".
    struct CallSite
    {
        const char* file;
        int line;
        const char* prettyFunction;
    };
    static std::string BaseName(const char* file);
    static std::string QualifiedFunctionName(const char* prettyFunction);

    template <typename T>
    struct NamedValue
    {
        const char* name;
        const T& value;
    };
    template <typename T>
    static NamedValue<T> Val(const char* name, const T& value)
    {
        return NamedValue<T>{name, value};
    }

private:
    using ChannelTable = std::map<std::string, int, std::less<>>;

    void ParseConfFile(const std::string& confPath, ChannelTable& channels);
    void SetOutputFile(std::string name, bool extended);
    void CloseFileOutput();
    void WriteLine(int level, const std::string& line);

    std::mutex mMutex; // the writing of one line, the sink
    // Replaced as a whole by InitLog; read without a lock.
    Velquin::SnapshotPublisher<ChannelTable> mChannels;
    Output* mOutput = nullptr;
    std::string mOutputFileName;
    bool mExtendedFilename = true;
    std::atomic<bool> mLogInRelease{false};
    std::atomic<bool> mFileOutput{false};
    std::ofstream mFile;
    std::int64_t mStartTicks = 0; // 100-ns ticks since 1970
};

std::ostream& operator<<(std::ostream& os, const CLog::CallSite& site);
template <typename T>
std::ostream& operator<<(std::ostream& os, const CLog::NamedValue<T>& v)
{
    return os << "\n[LOG] ## " << v.name << " = " << v.value;
}

#define VLOG_CALLSITE (::CLog::CallSite{__FILE__, __LINE__, __PRETTY_FUNCTION__})
// VLOG("preset", CLog::kError, "cannot read ", path, VLOG_VAL(size));
#define VLOG(channel, level, ...) ::CLog::Log((channel), (level), VLOG_CALLSITE, __VA_ARGS__)
#define VLOG_VAL(x) ::CLog::Val(#x, (x))
#define VLOG_NAMED(name, x) ::CLog::Val((name), (x))
#define VLOG_IN() ::CLog::Log(::Velquin::LogChannel::kInit, ::CLog::kDebug, "In : ", VLOG_CALLSITE)
#define VLOG_OUT() ::CLog::Log(::Velquin::LogChannel::kInit, ::CLog::kDebug, "Out : ", VLOG_CALLSITE)
#define VLOG_STATE() ::CLog::Log(::Velquin::LogChannel::kState, ::CLog::kInfo, VLOG_CALLSITE)
#define VLOG_EXCEPTION(e) ::CLog::Log(::Velquin::LogChannel::kInternal, ::CLog::kError, VLOG_CALLSITE, (e).what())

#define VASSERT(channel, cond) \
    ((cond) ? true : ::CLog::LogAssertFailure((channel), #cond, __FILE__, __LINE__))
#define VASSERT_MSG(cond, message) \
    ((cond) ? true : ::CLog::LogAssertFailure(::Velquin::LogChannel::kInternal, #cond, __FILE__, __LINE__, (message)))
#define VASSERT_PLAIN(channel, cond) \
    ((cond) ? true : ::CLog::LogAssertFailure((channel), #cond, __FILE__, __LINE__, std::string(), true, false))
