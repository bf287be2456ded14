// An editor with four level meters (peaks on, their 40 ms ballistics timers running) for five seconds
// while their levels move every 20 ms as the engine's read-back would move them, against the same editor
// for five seconds with the meters at rest, in one loop one after the other (JUCE's loop runs once per
// process). The process's CPU time of each phase is what counts (counters idle_cpu_ms, lit_cpu_ms and
// their ratio). Needs an X display (scripts/xvfb-run.sh).
#include "bench/BenchEditorWindow.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <string>

namespace {

using Velquin::Testing::TestParamTable;

constexpr int kRunMs = 5000;
constexpr int kFeedMs = 20;
constexpr int kMeters = 4;

// Eight knobs and four vertical meters with peaks, in a window on the display.
struct Fixture : Velquin::Bench::BenchEditorWindow
{
    Fixture()
    {
        std::string components = AddKnobRow();
        for (int m = 0; m < kMeters; ++m)
        {
            table.Add(100 + m, "L" + std::to_string(m), 0.0f);
            components += "<vumeter title=\"M" + std::to_string(m) + "\" x=\"" + std::to_string(300 + 30 * m) +
                          "\" y=\"140\" w=\"16\" h=\"150\" param=\"L" + std::to_string(m) +
                          "\" bg-color=\"FF3CC86E\" show-peak=\"1\" time-show-peak=\"800\"/>";
        }
        Show("<rootnode><components x=\"0\" y=\"0\" w=\"800\" h=\"300\">" + components + "</components></rootnode>",
             800, 300);
    }
};

// The levels as a program's peaks would come back: each meter its own beat, decaying between hits.
class Feeder : public juce::Timer
{
public:
    explicit Feeder(TestParamTable& table) : mTable(table) {}
    void timerCallback() override
    {
        ++mTick;
        for (int m = 0; m < kMeters; ++m)
        {
            const int period = 12 + 5 * m;
            const float phase = static_cast<float>(mTick % period) / static_cast<float>(period);
            mTable.SetValue(0, 100 + m, 0.9f * std::exp(-4.0f * phase));
        }
    }
    int updates() const { return mTick * kMeters; }

private:
    TestParamTable& mTable;
    int mTick = 0;
};

void BM_LitMetersAgainstIdleEditor(benchmark::State& state)
{
    Fixture f;
    Feeder feeder(f.table);
    Velquin::Bench::IdleThenActive phases(
        kRunMs, [&] { feeder.startTimer(kFeedMs); }, [&] { feeder.stopTimer(); });
    for (auto _ : state)
        phases.Run();
    state.counters["idle_cpu_ms"] = phases.idle;
    state.counters["lit_cpu_ms"] = phases.active;
    state.counters["ratio"] = phases.idle > 0.0 ? phases.active / phases.idle : 0.0;
    state.counters["level_updates"] = feeder.updates();
}

BENCHMARK(BM_LitMetersAgainstIdleEditor)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
