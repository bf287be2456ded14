#pragma once
// Turns the process log on for the channels the parameter classes use and records the lines written
// while the object lives (console output is swallowed).
#include "basictools/Log.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

class LogCapture : public CLog::Output
{
public:
    LogCapture()
        : mOldCout(std::cout.rdbuf(mConsole.rdbuf()))
    {
        mConf = std::filesystem::temp_directory_path() / ("vq_wrapper_log_" + std::to_string(getpid()) + ".conf");
        std::ofstream(mConf) << "LogInRelease 1\ninternal debug\nparameters debug\nmidi debug\ndescription debug\n";
        CLog::Instance().InitLog(mConf.string(), "");
        CLog::Instance().SetOutput(this);
    }
    ~LogCapture() override
    {
        CLog::Instance().SetOutput(nullptr);
        CLog::Instance().InitLog("", "");
        std::cout.rdbuf(mOldCout);
        std::filesystem::remove(mConf);
    }
    void OutputLine(const std::string& line) override { mLines.push_back(line); }

    const std::vector<std::string>& Lines() const { return mLines; }
    std::string All() const
    {
        std::string all;
        for (const std::string& line : mLines)
            all += line;
        return all;
    }
    bool Contains(const std::string& text) const { return All().find(text) != std::string::npos; }
    void Clear() { mLines.clear(); }

private:
    std::ostringstream mConsole;
    std::streambuf* mOldCout;
    std::filesystem::path mConf;
    std::vector<std::string> mLines;
};
