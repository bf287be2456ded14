// Loading a user's MIDI learn file of 32,000 configurations (about 0.9 MB), as the plug-in does at
// initialisation, and importing such a file over one that holds the same names (each import gains "_1").
// Target: well under a second in a Release build.
#include "jucevelquinlib/src/Midi/IMidiAssignmentManager.h"
#include "jucevelquinlib/tests/LargeMidiLearnFile.h"
#include "jucevelquinlib/tests/MidiTestUtils.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

std::string WriteLargeFile(std::size_t configs)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("bench_midi_learn_" + std::to_string(configs) + ".prefmidi.xml"))
            .string();
    std::ofstream(path, std::ios::binary) << Velquin::Testing::LargeMidiLearnFile(configs);
    return path;
}

} // namespace

static void BM_LoadLargeMidiLearnFile(benchmark::State& state)
{
    const std::size_t configs = static_cast<std::size_t>(state.range(0));
    const std::string path = WriteLargeFile(configs);
    for (auto _ : state)
    {
        Velquin::Testing::TestMidiAssignmentManager manager;
        if (!manager.LoadMIDIConfigs(path) || manager.GetConfigCount() != configs + 1)
            state.SkipWithError("the file did not load");
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * configs));
}
BENCHMARK(BM_LoadLargeMidiLearnFile)->Arg(4000)->Arg(32000)->Unit(benchmark::kMillisecond);

static void BM_ImportLargeMidiLearnFile(benchmark::State& state)
{
    const std::size_t configs = static_cast<std::size_t>(state.range(0));
    const std::string path = WriteLargeFile(configs);
    for (auto _ : state)
    {
        state.PauseTiming();
        Velquin::Testing::TestMidiAssignmentManager manager;
        const bool loaded = manager.LoadMIDIConfigs(path);
        state.ResumeTiming();
        if (!loaded || !manager.ImportMIDIConfigFromFile(path) || manager.GetConfigCount() != 2 * configs + 1)
            state.SkipWithError("the file did not import");
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * configs));
}
BENCHMARK(BM_ImportLargeMidiLearnFile)->Arg(4000)->Arg(32000)->Unit(benchmark::kMillisecond);
