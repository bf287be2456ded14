// String utilities on typical log.conf and GUI attribute inputs.
#include "basictools/StringUtils.h"

#include <benchmark/benchmark.h>

static void BM_SplitWhole(benchmark::State& state)
{
    // The doubled comma gives an empty field between feedback and stereo: nine names, ten fields.
    const std::string text = "rate,depth,mix,feedback,,stereo,width,phase,sync,division";
    for (auto _ : state)
    {
        // Fresh each iteration, so the vector's growth is timed too.
        std::vector<std::string> pieces;
        Velquin::SplitString(text, pieces, ",", true);
        benchmark::DoNotOptimize(pieces.data());
    }
}
BENCHMARK(BM_SplitWhole);

static void BM_FormatFloat(benchmark::State& state)
{
    float v = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Velquin::FormatFloat(v, -1));
        // Varies the input: 0, 0.37, 0.74 and so on, not one constant.
        v += 0.37f;
    }
}
BENCHMARK(BM_FormatFloat);
