// Curves applied to a buffer of positions: the four-wide block form against the scalar curve per value.
// Block sizes include a tail after the last group of four.
#include "basictools/math/mapping/IPotardMapping.h"
#include "basictools/math/mapping/PotardMappingUtils.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const char* const kSpecs[] = {"X(2.5)", "InvX(3)", "Exp(4)", "BipolarExp(3)", "BipolarVariableCenterInvPow(3,0.25)",
                              "Harmonic(4)"};

std::vector<float> Positions(std::size_t count)
{
    std::vector<float> positions(count);
    for (std::size_t i = 0; i < count; ++i)
        positions[i] = static_cast<float>(i % 997) / 996.0f;
    return positions;
}

// Times apply(curve, block) on a fresh copy of the positions; state.range(0) picks the curve,
// state.range(1) the block size.
template <typename Apply>
void RunOverBlock(benchmark::State& state, Apply apply)
{
    const auto* curve = Velquin::MappingTools::PotardMappingUtils::GetMappingFromString(kSpecs[state.range(0)]);
    const std::vector<float> source = Positions(static_cast<std::size_t>(state.range(1)));
    std::vector<float> block(source.size());
    for (auto _ : state)
    {
        block = source;
        apply(*curve, block);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(kSpecs[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * state.range(1));
}

void BM_ApplyToBlock(benchmark::State& state)
{
    RunOverBlock(state, [](const Velquin::MappingTools::IPotardMapping& curve, std::vector<float>& block) {
        curve.ApplyToBlock(block.data(), static_cast<std::uint32_t>(block.size()));
    });
}

void BM_ApplyPerValue(benchmark::State& state)
{
    RunOverBlock(state, [](const Velquin::MappingTools::IPotardMapping& curve, std::vector<float>& block) {
        for (float& value : block)
            value = curve.Apply(value);
    });
}

void Arguments(benchmark::internal::Benchmark* bench)
{
    for (int curve = 0; curve < static_cast<int>(sizeof(kSpecs) / sizeof(kSpecs[0])); ++curve)
        for (int count : {64, 515})
            bench->Args({curve, count});
}

} // namespace

BENCHMARK(BM_ApplyToBlock)->Apply(Arguments);
BENCHMARK(BM_ApplyPerValue)->Apply(Arguments);
