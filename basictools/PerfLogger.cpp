/*
 * Collects timings into two buffers of atomics per timer group and prints them periodically from a
 * worker thread. Record and SetBudget write to the buffer mBufferIndex names; the loop in Run
 * clears the other one, flips the index, pauses briefly and prints the buffer just retired. Groups
 * share the logger's index, so one flip switches them together. The logger's mutex guards the
 * group list and the stop flag, each group's own mutex guards its timer names, and the worker
 * takes them in that order.
 */
#include "basictools/PerfLogger.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <limits>
#include <locale>
#include <sstream>

namespace Velquin {
namespace {

const char* const kEnableVariable = "PERF_LOGGER";
const char* const kColourVariable = "PERF_LOGGER_COLOR";
const char* const kOn = "1";

const char* const kRed = "\x1b[1;31m";
const char* const kYellow = "\x1b[1;33m";
const char* const kGreen = "\x1b[1;32m";
const char* const kReset = "\x1b[0m";

// Lets a measurement that read the buffer index just before the flip finish writing.
constexpr std::chrono::milliseconds kFlipPause{1};

bool VariableIs(const char* name, const char* value)
{
    const char* set = std::getenv(name);
    return set && std::string(set) == value;
}

// Takes the worst ratio, not the average: 40.0 is already yellow, 39.9 is green, and below 10 the
// empty string adds no colour code.
const char* RatioColour(double maxPercent)
{
    if (maxPercent >= 100.0)
        return kRed;
    if (maxPercent >= 40.0)
        return kYellow;
    if (maxPercent >= 10.0)
        return kGreen;
    return "";
}

} // namespace

// ---- PerfLogger ------------------------------------------------------------------------------

PerfLogger::PerfLogger()
    : mEnabled(VariableIs(kEnableVariable, kOn))
    , mColour(!std::getenv(kColourVariable) || VariableIs(kColourVariable, kOn))
{
}

// The flag is set under the mutex so that the worker cannot miss the wake-up between testing it
// and starting to wait. A stop during the flip pause still prints that round before the join
// returns.
PerfLogger::~PerfLogger()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    if (mWorker.joinable())
        mWorker.join();
}

std::unique_ptr<PerfTimerGroup> PerfLogger::CreateTimerGroup(const std::vector<std::string>& names)
{
    std::unique_ptr<PerfTimerGroup> group(new PerfTimerGroup(names, mBufferIndex, mEnabled));
    std::lock_guard<std::mutex> lock(mMutex);
    mGroups.push_back(group.get());
    // The worker starts with the first group and outlives it: the thread stays joinable when the
    // list empties, so a later first group does not start a second one.
    if (mEnabled && mGroups.size() == 1 && !mWorker.joinable())
        mWorker = std::thread(&PerfLogger::Run, this);
    return group;
}

bool PerfLogger::IsWorkerRunning()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mWorker.joinable();
}

// Run uses group pointers only while it holds this mutex, so once this returns the worker can no
// longer reach the group and its members can be destroyed.
void PerfLogger::Unregister(PerfTimerGroup* group)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mGroups.erase(std::remove(mGroups.begin(), mGroups.end(), group), mGroups.end());
}

void PerfLogger::Run()
{
    std::unique_lock<std::mutex> lock(mMutex);
    while (!mStop)
    {
        // With index 0, buffer 1 is cleared and then published, and buffer 0 becomes the one to
        // report. Clearing must come before the flip, or the first measurements of the new period
        // would be wiped.
        const std::int32_t idle = 1 - mBufferIndex.load(std::memory_order_acquire);
        for (PerfTimerGroup* group : mGroups)
            group->ResetBuffer(idle);
        mBufferIndex.exchange(idle, std::memory_order_acq_rel);

        lock.unlock();
        std::this_thread::sleep_for(kFlipPause);
        lock.lock();

        std::size_t nameWidth = 0;
        for (PerfTimerGroup* group : mGroups)
            nameWidth = std::max(nameWidth, group->LongestNameLength());
        bool lastPrinted = false;
        for (PerfTimerGroup* group : mGroups)
            lastPrinted = group->PrintReport(std::cout, nameWidth, mColour);
        if (lastPrinted)
            std::cout << "\n";
        std::cout.flush();

        // Woken early when the logger goes away, so that closing the last instance never waits a period.
        mWake.wait_for(lock, std::chrono::milliseconds(kReportPeriodMs), [this] { return mStop; });
    }
}

// ---- PerfTimerGroup --------------------------------------------------------------------------

void PerfTimerGroup::Stats::Reset(int newMode)
{
    mode.store(newMode, std::memory_order_relaxed);
    minNs.store(std::numeric_limits<std::int64_t>::max(), std::memory_order_relaxed);
    maxNs.store(0, std::memory_order_relaxed);
    totalNs.store(0, std::memory_order_relaxed);
    minRatio.store(std::numeric_limits<double>::max(), std::memory_order_relaxed);
    maxRatio.store(0.0, std::memory_order_relaxed);
    sumRatio.store(0.0, std::memory_order_relaxed);
    overBudget.store(0, std::memory_order_relaxed);
    count.store(0, std::memory_order_relaxed);
}

// One writer (the audio thread): plain read-modify-write sequences on relaxed atomics.
void PerfTimerGroup::Stats::Add(std::int64_t elapsedNs, std::int64_t budgetNs)
{
    constexpr auto relaxed = std::memory_order_relaxed;
    // With a budget the sample counts as a ratio: 3 ms of a 10 ms budget adds 0.3, which alone is
    // reported as 30.0%. Using the budget exactly is not counted as over. Without a budget the raw
    // nanoseconds are kept; count serves both cases.
    if (budgetNs > 0)
    {
        if (elapsedNs > budgetNs)
            overBudget.store(overBudget.load(relaxed) + 1, relaxed);
        const double ratio = static_cast<double>(elapsedNs) / static_cast<double>(budgetNs);
        sumRatio.store(sumRatio.load(relaxed) + ratio, relaxed);
        if (ratio < minRatio.load(relaxed))
            minRatio.store(ratio, relaxed);
        if (ratio > maxRatio.load(relaxed))
            maxRatio.store(ratio, relaxed);
    }
    else
    {
        if (elapsedNs < minNs.load(relaxed))
            minNs.store(elapsedNs, relaxed);
        if (elapsedNs > maxNs.load(relaxed))
            maxNs.store(elapsedNs, relaxed);
        totalNs.store(totalNs.load(relaxed) + elapsedNs, relaxed);
    }
    count.store(count.load(relaxed) + 1, relaxed);
}

PerfTimerGroup::PerfTimerGroup(const std::vector<std::string>& names, std::atomic<std::int32_t>& bufferIndex,
                               bool enabled)
    : mBufferIndex(bufferIndex)
    , mTimers(names.size())
    , mTimerCount(names.size())
    , mStats{std::vector<Stats>(names.size()), std::vector<Stats>(names.size())}
    , mEnabled(enabled)
{
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        mTimers[i].name = names[i];
        mStats[0][i].Reset(kDurations);
        mStats[1][i].Reset(kDurations);
    }
}

PerfTimerGroup::~PerfTimerGroup()
{
    mLogger->Unregister(this);
}

// Feeds the first timer only, so the group needs at least one name. No lock is taken; the index is
// read once so that a sample goes whole into one buffer.
void PerfTimerGroup::Record(std::int64_t elapsedNs)
{
    const std::int32_t current = mBufferIndex.load(std::memory_order_acquire);
    mStats[current][0].Add(elapsedNs, mTimers[0].budget.load(std::memory_order_relaxed));
}

void PerfTimerGroup::SetBudget(std::int64_t budgetNs)
{
    budgetNs = std::max<std::int64_t>(budgetNs, 0);
    const std::int32_t current = mBufferIndex.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < mTimers.size(); ++i)
    {
        // Ratios and durations cannot share a buffer, so crossing between zero and a positive
        // budget clears the current one in the new mode. Going from 5 ms to 10 ms keeps the
        // samples, as each ratio was taken against the budget of its time. The other buffer gets
        // its mode from ResetBuffer.
        const std::int64_t previous = mTimers[i].budget.load(std::memory_order_relaxed);
        if (previous == 0 && budgetNs > 0)
            mStats[current][i].Reset(kBudgetRatios);
        else if (previous > 0 && budgetNs == 0)
            mStats[current][i].Reset(kDurations);
        mTimers[i].budget.store(budgetNs, std::memory_order_relaxed);
    }
}

void PerfTimerGroup::SetTimerName(std::size_t timer, const std::string& name)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (timer < mTimers.size())
        mTimers[timer].name = name;
}

void PerfTimerGroup::ResetBuffer(int buffer)
{
    for (std::size_t i = 0; i < mTimers.size(); ++i)
        mStats[buffer][i].Reset(mTimers[i].budget.load(std::memory_order_relaxed) >= 1 ? kBudgetRatios : kDurations);
}

std::size_t PerfTimerGroup::LongestNameLength()
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::size_t longest = 0;
    for (const Timer& timer : mTimers)
        longest = std::max(longest, timer.name.size());
    return longest;
}

// Each step divides by 1000 and truncates: 1999999 ns gives "1999us" at step 1 and "1ms" at step
// 2. The clamp keeps the step inside the letter table.
std::string PerfTimerGroup::FormatDuration(std::int64_t nanoseconds, int unitStep)
{
    static const char kUnitLetters[] = {'n', 'u', 'm'};
    unitStep = std::clamp(unitStep, 0, 2);
    for (int i = 0; i < unitStep; ++i)
        nanoseconds /= 1000;
    return std::to_string(nanoseconds) + kUnitLetters[unitStep] + "s";
}

bool PerfTimerGroup::PrintReport(std::ostream& out, std::size_t nameWidth, bool colour)
{
    constexpr auto relaxed = std::memory_order_relaxed;
    std::lock_guard<std::mutex> lock(mMutex);
    const std::int32_t finished = 1 - mBufferIndex.load(std::memory_order_acquire);
    const int width = static_cast<int>(nameWidth);
    bool printed = false;
    for (std::size_t i = 0; i < mTimers.size(); ++i)
    {
        const Stats& stats = mStats[finished][i];
        const std::uint32_t count = stats.count.load(relaxed);
        // Skipping timers without samples also keeps the averages below from dividing by zero.
        if (count == 0)
            continue;
        // A stream of its own leaves the format flags and locale of out untouched and keeps the
        // decimal point independent of the host.
        std::ostringstream line;
        line.imbue(std::locale::classic());
        line << std::setfill(' ');
        if (stats.mode.load(relaxed) == kBudgetRatios)
        {
            const double maxPercent = stats.maxRatio.load(relaxed) * 100.0;
            const char* high = colour ? RatioColour(maxPercent) : "";
            const char* reset = colour ? kReset : "";
            // Colour codes are written before setw, which pads only the next item, so the
            // invisible bytes do not upset the columns.
            line << std::fixed << std::setprecision(1) << high << std::left << std::setw(width) << mTimers[i].name
                 << reset << std::right << "| Avg: " << std::setw(4) << stats.sumRatio.load(relaxed) / count * 100.0
                 << "%, Min: " << std::setw(4) << stats.minRatio.load(relaxed) * 100.0 << "%, Max: " << high
                 << std::setw(4) << maxPercent << reset << "%. >100%: " << stats.overBudget.load(relaxed)
                 << ", N: " << count << ".\n";
        }
        else
        {
            line << std::left << std::setw(width) << mTimers[i].name
                 << "| Avg: " << FormatDuration(stats.totalNs.load(relaxed) / count, mUnitStep)
                 << ", Min: " << FormatDuration(stats.minNs.load(relaxed), mUnitStep)
                 << ", Max: " << FormatDuration(stats.maxNs.load(relaxed), mUnitStep) << ", N: " << count << ".\n";
        }
        out << line.str();
        printed = true;
    }
    return printed;
}

} // namespace Velquin
