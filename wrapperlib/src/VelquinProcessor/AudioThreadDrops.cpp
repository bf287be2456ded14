/*
 * Turns the audio thread's drop counters into log lines. Count only adds to mCounts; Report
 * compares each counter with mReported, the total at the last report, and logs the difference with
 * the channel, level and text found in kReports under the same index. Since the Kind value is that
 * index, the enum and the table must be changed together.
 */
#include "wrapperlib/src/VelquinProcessor/AudioThreadDrops.h"

#include "basictools/Log.h"

#include <iterator>

namespace Velquin {
namespace WrapperLib {

namespace {

// How one kind is logged: where, how severely, and the words that precede its count.
struct KindReport
{
    const char* mChannel;
    int mLevel;
    const char* mText;
};

// In the order of AudioThreadDrops::Kind.
constexpr KindReport kReports[] = {
    // Engine outputs a stalled message thread had no room for: the next value of each replaces them (the
    // read-backs wait for room, and a host's values never travel here).
    {LogChannel::kParameters, CLog::kWarning, "No more space available in the parameter output queue"},
    {LogChannel::kParameters, CLog::kError, "overflow too many output messages"},
    {LogChannel::kParameters, CLog::kError, "No more space available in the output message pool"},
    {LogChannel::kProcess, CLog::kError, "too many param messages in input, overflow, params ignored"},
    {LogChannel::kProcess, CLog::kError, "No more space available in the deferred parameter queue"},
    {LogChannel::kProcess, CLog::kError, "too many midi messages in input, overflow, some message are ignored"},
    {LogChannel::kMidi, CLog::kError, "the host's output event list refused notes"},
    {LogChannel::kProcess, CLog::kError, "error when reading event"},
    {LogChannel::kProcess, CLog::kError, "error paramid unknown"},
    {LogChannel::kProcess, CLog::kError, "can't forward parameters not connected to a processor param"},
    {LogChannel::kProcess, CLog::kError, "Failed to CreateParameterPacket"},
    {LogChannel::kProcess, CLog::kError, "Audio Engine parameter not found on processor"},
    {LogChannel::kParameters, CLog::kError, "wrong value to map"},
    {LogChannel::kProcess, CLog::kError, "reversed link chain too long, params ignored"},
    {LogChannel::kParameters, CLog::kError, "Too many feedback streams in the engine"},
    {LogChannel::kProcess, CLog::kInfo, "nb of channels not supported"},
    {LogChannel::kProcess, CLog::kInfo, "no output bus ..."},
    {LogChannel::kProcess, CLog::kError, "invalid processor slot id, or a slot without its queue set"},
    {LogChannel::kParameters, CLog::kDebug, "No instrument on slot, can't process midi events."},
    {LogChannel::kProcess, CLog::kError, "[Audio Engine output] midi event sending note out of range"},
    {LogChannel::kProcess, CLog::kError, "PlugInsMixer : the requested buffer period is too high"},
    {LogChannel::kInternal, CLog::kError, "Unknown error in BaseProcessr process"},
};
// Checks the number of rows only. Two rows in the wrong order would still compile and log under
// each other's text.
static_assert(std::size(kReports) == AudioThreadDrops::kKinds, "one report per kind");

} // namespace

// kKinds itself, or a larger value cast to Kind, gives an empty text and no read past the table.
const char* AudioThreadDrops::Text(Kind kind)
{
    return kind < kKinds ? kReports[kind].mText : "";
}

int AudioThreadDrops::Report()
{
    int logged = 0;
    for (std::uint32_t k = 0; k < kKinds; ++k)
    {
        // Read once, so the logged difference and the stored total agree; what is counted
        // meanwhile stays for the next report. With 5 reported before and 12 now, the line says 7
        // and mReported becomes 12.
        const std::uint64_t total = mCounts[k].load(std::memory_order_relaxed);
        if (total == mReported[k])
            continue;
        const KindReport& report = kReports[k];
        CLog::Log(report.mChannel, report.mLevel, report.mText, ": ", total - mReported[k],
                  " on the audio thread since the last report");
        mReported[k] = total;
        ++logged;
    }
    return logged;
}

} // namespace WrapperLib
} // namespace Velquin
