// The audio path's process per host block of 512 samples, one slot of the stand-in engine, with a macro
// automated in every block that drives 0 (unmapped), 2, 16 and 64 destinations through the mapping
// manager, against the same blocks automating a plain parameter ("Depth"), in one run. The macro and its
// mapping parameters are a fixture description added to the slot; every destination is the engine's Depth,
// so each one reaches the engine as a packet of its own. Ratios: macro time over plain time per count.
#include "wrapperlib/tests/MappingDoubles.h"
#include "wrapperlib/tests/MixerTestSupport.h"

#include "basictools/Resources.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace MixerTest;

namespace {

constexpr std::uint32_t kHostBlock = 512;

// Adds a macro of `count` destinations to slot 0, all pointing at Depth at full amount.
std::uint32_t DescribeMacro(InstrumentParamDesc& instrument, std::int32_t count)
{
    ParamDescriptor macro;
    macro.mName = "Macro";
    macro.mTransmittedToProcessor = false;
    macro.mMappable = true;
    macro.mMapAssignable = true;
    macro.mMappingParamName = "Macro_Dest1";
    macro.mNbMapping = std::max<std::int32_t>(count, 1);
    macro.mDefaultValue = ParamValue(0.f);
    const auto macroId = static_cast<std::uint32_t>(instrument.mVstParamDescriptors.size());
    instrument.AddParamName(macro.mName, static_cast<std::int32_t>(macroId));
    instrument.mVstParamDescriptors.push_back(macro);
    const auto addInternal = [&](ParamDescriptor desc) {
        const auto position = static_cast<std::int32_t>(instrument.mInternalParamDescriptors.size());
        instrument.AddParamName(desc.mName, position | static_cast<std::int32_t>(kInternalParamBit));
        instrument.mInternalParamDescriptors.push_back(std::move(desc));
    };
    for (std::int32_t j = 1; j <= count; ++j)
    {
        ParamDescriptor dest;
        dest.mName = "Macro_Dest" + std::to_string(j);
        dest.mTransmittedToProcessor = false;
        dest.mIsMappingParam = true;
        dest.mMappableParamName = "Macro";
        const std::int32_t depth = static_cast<std::int32_t>(kDepth);
        dest.mDefaultValue.SetData(&depth, sizeof(depth));
        addInternal(dest);
    }
    for (std::int32_t j = 1; j <= count; ++j)
    {
        ParamDescriptor amount;
        amount.mName = "Macro_Amount" + std::to_string(j);
        amount.mTransmittedToProcessor = false;
        amount.mIsMappingAmountParam = true;
        amount.mMappableParamName = "Macro";
        amount.mMappingIndex = j - 1;
        amount.mDefaultValue = ParamValue(1.f);
        addInternal(amount);
    }
    return macroId;
}

// One slot with the macro, its manager and the manager's collaborators.
struct MacroPath
{
    explicit MacroPath(std::int32_t count)
    {
        macro = DescribeMacro(*InstrumentParamDescArray::Instance().GetInstrumentAt(0), count);
        const std::string engineFolder = Resources::Instance().GetResourcesFolder();
        folder = std::filesystem::temp_directory_path() / ("velquin-bench-macro-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "mapping.pref.xml")
            << "<rootnode><param name=\"Macro_Dest\" dest_slot=\"current\"><dest name=\"Depth\"/></param></rootnode>";
        Resources::Instance().SetResourcesFolder(folder.string());
        tables.ResolveReservedParamIds(0);
        host.mTables = &tables;
        params = std::make_unique<Velquin::Testing::ParamsDouble>(path.controller->GetParamDescProxy());
        mapper = std::make_unique<ParamMappingMgr>(*params, host, path.controller->GetParamDescProxy());
        params->mMapper = mapper.get();
        mapper->Init(true);
        mapper->IndexSlotParams(0, 0);
        Resources::Instance().SetResourcesFolder(engineFolder);
        path.controller->mapper = mapper.get();
        path.controller->GetControllerState().mProcessCalled = true;
    }
    ~MacroPath()
    {
        path.controller->mapper = nullptr;
        mapper.reset();
        params.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    AudioPath path{1, 48000.f};
    std::uint32_t macro = 0;
    std::filesystem::path folder;
    Velquin::Testing::TablesDouble tables;
    Velquin::Testing::MappingHostDouble host;
    std::unique_ptr<Velquin::Testing::ParamsDouble> params;
    std::unique_ptr<ParamMappingMgr> mapper;
};

// Args: destinations of the macro, 1 to automate the macro (0: Depth itself).
void BM_ProcessAutomated(benchmark::State& state)
{
    const auto count = static_cast<std::int32_t>(state.range(0));
    const bool viaMacro = state.range(1) != 0;
    MacroPath setup(count);
    HostBlock host(kHostBlock);
    host.Fill(0.25f);
    const std::uint32_t automated = viaMacro ? setup.macro : VstId(0, kDepth);
    std::size_t n = 0;
    for (auto _ : state)
    {
        HostParamChanges changes;
        changes.Add(automated, 0, static_cast<double>(n++ % 100) / 100.0);
        host.data.inputParameterChanges = &changes;
        benchmark::DoNotOptimize(setup.path.mixer->Process(host.data));
    }
    state.SetLabel(viaMacro ? "macro" : "plain");
}

void Args(benchmark::internal::Benchmark* bench)
{
    for (std::int64_t count : {0, 2, 16, 64})
        for (std::int64_t viaMacro : {0, 1})
            bench->Args({count, viaMacro});
}

} // namespace

BENCHMARK(BM_ProcessAutomated)->Apply(Args)->ArgNames({"destinations", "macro"});
