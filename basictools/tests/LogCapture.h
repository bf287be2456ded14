#pragma once
// Collects the log's lines for one test. Configures the process log from the given "log.conf" text
// (console on, so that the channels are live) and hands it back unconfigured at destruction. The log object
// itself stays: a plug-in thread still draining its work may be inside a log call at that moment.
//
//   Velquin::Testing::LogCapture log("description debug\n");
//   ...
//   EXPECT_TRUE(log.Contains("[CONF] File found on "));
//
// Thread: lines may arrive from any thread; read them on the test's thread.
#include "basictools/Log.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace Velquin::Testing {

class LogCapture : public CLog::Output
{
public:
    explicit LogCapture(const std::string& confLines)
    {
        std::string folder = (std::filesystem::temp_directory_path() / "velquin-log-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            throw std::runtime_error("LogCapture: cannot create a temporary folder");
        const std::string conf = folder + "/log.conf";
        {
            std::ofstream out(conf);
            out << "LogInRelease 1\n" << confLines;
        }
        CLog::Instance().InitLog(conf, std::string());
        CLog::Instance().SetOutput(this);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    ~LogCapture() override
    {
        CLog::Instance().SetOutput(nullptr);
        CLog::Instance().InitLog(std::string(), std::string());
    }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void OutputLine(const std::string& line) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(line);
    }

    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLines;
    }

    // Lines whose text contains the fragment.
    std::vector<std::string> Matching(const std::string& fragment) const
    {
        std::vector<std::string> result;
        for (const std::string& line : Lines())
            if (line.find(fragment) != std::string::npos)
                result.push_back(line);
        return result;
    }

    bool Contains(const std::string& fragment) const { return !Matching(fragment).empty(); }

    // The level column of a line, as in " | info   | ", to tell levels apart.
    static std::string LevelField(int level)
    {
        std::string name = CLog::LevelName(level);
        if (name.size() < 6)
            name.resize(6, ' ');
        return " | " + name + " | ";
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.clear();
    }

private:
    mutable std::mutex mMutex;
    std::vector<std::string> mLines;
};

} // namespace Velquin::Testing
