#pragma once
// Turns the process log on for a test (every channel named here at debug) and records its lines;
// the console copy goes into a buffer so test output stays readable.
#include "basictools/Log.h"

#include <algorithm>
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
    {
        const std::filesystem::path conf =
            std::filesystem::temp_directory_path() / ("vq_logcapture_" + std::to_string(getpid()) + ".conf");
        {
            std::ofstream out(conf);
            out << "LogInRelease 1\n";
            for (const char* channel : {"description", "parameters", "timing", "gui", "internal", "param"})
                out << channel << " debug\n";
        }
        mOldCout = std::cout.rdbuf(mConsole.rdbuf());
        CLog::Instance().InitLog(conf.string(), std::string());
        CLog::Instance().SetOutput(this);
        std::filesystem::remove(conf);
    }
    ~LogCapture() override
    {
        CLog::Instance().SetOutput(nullptr);
        CLog::Instance().InitLog(std::string(), std::string()); // silent again
        std::cout.rdbuf(mOldCout);
    }

    void OutputLine(const std::string& line) override { mLines.push_back(line); }

    bool Contains(const std::string& text) const
    {
        return std::any_of(mLines.begin(), mLines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    std::string All() const
    {
        std::string all;
        for (const std::string& line : mLines)
            all += line;
        return all;
    }
    void Clear() { mLines.clear(); }

private:
    std::vector<std::string> mLines;
    std::ostringstream mConsole;
    std::streambuf* mOldCout = nullptr;
};
