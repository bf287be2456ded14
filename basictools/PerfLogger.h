#pragma once
// Measures named stretches of code with a monotonic nanosecond clock and, when the environment
// variable PERF_LOGGER is "1", prints a statistics table to standard output every two seconds from a
// thread of its own. PERF_LOGGER_COLOR unset or "1" colours the budget lines.
//
// Code that wants measurements asks the logger for a timer group; every group holds a reference on
// the logger, so the logger (and its thread) lives while at least one group does.
//
//   CRefCountedSingleton<PerfLogger>::Ref logger;
//   auto group = logger->CreateTimerGroup({"process", "slot0", "slot1", "slot2"});
//   group->SetBudget(blockNs); group->Start(0); ...; const std::int64_t ns = group->Stop();
#include "basictools/Singleton.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

namespace Velquin {

class PerfTimerGroup;

// Thread: any (creation and destruction of groups); the worker thread prints.
class PerfLogger : public CRefCountedSingleton<PerfLogger>
{
    friend class CSingleton<PerfLogger>;
    friend class PerfTimerGroup;

public:
    static constexpr int kReportPeriodMs = 2000;

    ~PerfLogger() override;

    // A new group with one timer per name, registered for the reports until it is destroyed.
    std::unique_ptr<PerfTimerGroup> CreateTimerGroup(const std::vector<std::string>& names);

    bool IsEnabled() const { return mEnabled; }
    bool IsColourOn() const { return mColour; }
    bool IsWorkerRunning();

private:
    PerfLogger();
    void Run();
    void Unregister(PerfTimerGroup* group);

    const bool mEnabled;
    const bool mColour;
    std::atomic<std::int32_t> mBufferIndex{0}; // the statistics buffer the timers write to
    std::mutex mMutex;                         // the groups; before any group's mutex
    std::condition_variable mWake;
    bool mStop = false;
    std::vector<PerfTimerGroup*> mGroups; // not owned
    std::thread mWorker;
};

// Start, Stop and SetBudget: Thread: audio (no lock, no allocation). SetTimerName: any other thread.
class PerfTimerGroup
{
    friend class PerfLogger;
    friend struct PerfTimerGroupTestAccess;

public:
    ~PerfTimerGroup();
    PerfTimerGroup(const PerfTimerGroup&) = delete;
    PerfTimerGroup& operator=(const PerfTimerGroup&) = delete;

    void Start(std::size_t timer)
    {
        if (timer < mTimerCount)
            mTimers[timer].start = Now();
    }
    // Stops timer 0 and answers the nanoseconds since its start; 0, recording nothing, when it was
    // not started. Statistics are gathered only while the logger is enabled.
    // Inline: it runs once per block, and a disabled logger leaves it a clock read and a subtraction.
    std::int64_t Stop()
    {
        if (mTimerCount == 0 || mTimers[0].start == 0)
            return 0;
        Timer& timer = mTimers[0];
        const std::int64_t elapsed = Now() - timer.start;
        timer.start = 0;
        if (mEnabled)
            Record(elapsed);
        return elapsed;
    }
    // Gives every timer the budget (0 = none); a timer with a budget reports ratios to it.
    void SetBudget(std::int64_t budgetNs);
    void SetTimerName(std::size_t timer, const std::string& name);

    // The report of the period just ended: one line per timer with measurements. Answers whether it
    // printed a line.
    bool PrintReport(std::ostream& out, std::size_t nameWidth, bool colour);
    std::size_t LongestNameLength();

    // unitStep 0, 1 or 2: "123ns", "123us" or "123ms", in whole units.
    static std::string FormatDuration(std::int64_t nanoseconds, int unitStep);

private:
    enum Mode : int
    {
        kDurations = 0,
        kBudgetRatios = 1,
    };

    // Written by the audio thread in the current buffer, read and reset by the worker in the other.
    struct Stats
    {
        std::atomic<int> mode{kDurations};
        std::atomic<std::int64_t> minNs{0};
        std::atomic<std::int64_t> maxNs{0};
        std::atomic<std::int64_t> totalNs{0};
        std::atomic<double> minRatio{0.0};
        std::atomic<double> maxRatio{0.0};
        std::atomic<double> sumRatio{0.0};
        std::atomic<std::uint32_t> overBudget{0};
        std::atomic<std::uint32_t> count{0};
        void Reset(int newMode);
        void Add(std::int64_t elapsedNs, std::int64_t budgetNs);
    };

    struct Timer
    {
        std::string name;               // under the group's mutex
        std::int64_t start = 0;         // clock value; 0 when not running
        std::atomic<std::int64_t> budget{0}; // nanoseconds; 0 = none
    };

    PerfTimerGroup(const std::vector<std::string>& names, std::atomic<std::int32_t>& bufferIndex, bool enabled);
    void ResetBuffer(int buffer);
    // Adds a measurement of timer 0 to the current statistics.
    void Record(std::int64_t elapsedNs);
    // The monotonic clock steady_clock reads, without its library call: read twice in every block.
    static std::int64_t Now()
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    CRefCountedSingleton<PerfLogger>::Ref mLogger; // first member: released last
    const int mUnitStep = 1;                        // reports in microseconds
    std::atomic<std::int32_t>& mBufferIndex;
    std::vector<Timer> mTimers;
    const std::size_t mTimerCount; // mTimers' size, fixed at construction
    std::vector<Stats> mStats[2];
    std::mutex mMutex; // names and reports
    const bool mEnabled;
};

} // namespace Velquin
