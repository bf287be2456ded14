// A patch bay of sixteen inputs and sixteen outputs for five seconds with every cable hanging and swinging
// (the host re-patches them every 400 ms, so that each rope falls from a straight line again and the 25 ms
// steps keep redrawing it), against the same editor for five seconds with no cable at all, in one loop one
// after the other (JUCE's loop runs once per process). The process's CPU time of each phase is what counts
// (counters idle_cpu_ms, cables_cpu_ms and their ratio). Needs an X display (scripts/xvfb-run.sh).
#include "bench/BenchEditorWindow.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace {

using Velquin::Testing::TestParamTable;

constexpr int kRunMs = 5000;
constexpr int kRepatchMs = 400;
constexpr int kCables = 16;
constexpr int kFirstId = 100;

// "Bay": inputs on the left, outputs on the right, each input on its own connection parameter whose items
// are "None" and one per output.
struct Fixture : Velquin::Bench::BenchEditorWindow
{
    Fixture()
    {
        std::string components = AddKnobRow();
        std::string children;
        std::vector<std::string> items{"None"};
        for (int k = 1; k <= kCables; ++k)
            items.push_back("Out" + std::to_string(k));
        for (int q = 0; q < kCables; ++q)
        {
            table.Add(kFirstId + q, "C" + std::to_string(kFirstId + q), 0.0f).items = items;
            children += "<multiple_params param=\"C" + std::to_string(kFirstId + q) + "\"/>";
        }
        for (int i = 1; i <= kCables; ++i)
        {
            const std::string y = std::to_string(10 + 9 * (i - 1));
            children += "<cableinput title=\"Bay In " + std::to_string(i) + "\" x=\"10\" y=\"" + y +
                        "\" w=\"6\" h=\"6\" bg-color=\"FF202020\" param=\"C" + std::to_string(kFirstId + i - 1) +
                        "\" none-index=\"0\"/>";
        }
        // Output 0 stands for "None", so that item k has output k.
        for (int j = 1; j <= kCables + 1; ++j)
            children += "<cableoutput title=\"Bay Out " + std::to_string(j) + "\" x=\"760\" y=\"" +
                        std::to_string(5 + 9 * (j - 1)) + "\" w=\"6\" h=\"6\" out-target=\"" + items[j - 1] +
                        "\" cable-color=\"FF" + (j % 2 == 0 ? "E04030" : "30A0E0") + "\"/>";
        components += "<cablemanager title=\"Bay\" x=\"10\" y=\"130\" w=\"780\" h=\"165\" nb-inputs=\"" +
                      std::to_string(kCables) + "\" nb-outputs=\"" + std::to_string(kCables + 1) +
                      "\" none-index=\"0\">" + children + "</cablemanager>";
        Show("<rootnode><components x=\"0\" y=\"0\" w=\"800\" h=\"300\">" + components + "</components></rootnode>",
             800, 300);
    }
};

// The host moves every input to another output: input q to output ((q + turn) mod 16) + 1.
class Repatcher : public juce::Timer
{
public:
    explicit Repatcher(TestParamTable& table) : mTable(table) {}
    void timerCallback() override
    {
        ++mTurn;
        for (int q = 0; q < kCables; ++q)
            mTable.SetValue(0, kFirstId + q, static_cast<float>((q + mTurn) % kCables + 1) / kCables);
    }
    void Clear()
    {
        stopTimer();
        for (int q = 0; q < kCables; ++q)
            mTable.SetValue(0, kFirstId + q, 0.0f);
    }
    int turns() const { return mTurn; }

private:
    TestParamTable& mTable;
    int mTurn = 0;
};

void BM_SwingingCablesAgainstIdleEditor(benchmark::State& state)
{
    Fixture f;
    Repatcher repatcher(f.table);
    Velquin::Bench::IdleThenActive phases(
        kRunMs,
        [&] {
            repatcher.timerCallback();
            repatcher.startTimer(kRepatchMs);
        },
        [&] { repatcher.Clear(); });
    for (auto _ : state)
        phases.Run();
    state.counters["idle_cpu_ms"] = phases.idle;
    state.counters["cables_cpu_ms"] = phases.active;
    state.counters["ratio"] = phases.idle > 0.0 ? phases.active / phases.idle : 0.0;
    state.counters["repatches"] = repatcher.turns();
}

BENCHMARK(BM_SwingingCablesAgainstIdleEditor)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
