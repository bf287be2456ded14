// A ten-minute stereo WAV (44.1 kHz, 16 bit, written here through libsndfile) loaded by the sample waveform
// viewer and reduced to its first drawing (an 800-pixel column view), against JUCE's WAV reader reading the
// same file into a buffer. One run of each (the file is read once from the page cache first); the counters
// viewer_ms, juce_ms and their ratio are what counts. The OpenGL drawing of the columns is not in the figure
// (the window paints in software); the reading and the reduction are. Needs an X display.
#include "bench/BenchEditorWindow.h"

#include "jucevelquinlib/src/widgets/SampleWaveformViewer.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using Velquin::JuceVelquinLib::SampleWaveformViewer;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr std::int64_t kFrames = std::int64_t{kRate} * 600;

bool WriteStereo(const std::string& path)
{
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = kRate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    std::vector<float> block(2 * 4096);
    for (std::int64_t start = 0; start < kFrames; start += 4096)
    {
        const std::int64_t count = std::min<std::int64_t>(4096, kFrames - start);
        for (std::int64_t i = 0; i < count; ++i)
        {
            const double t = static_cast<double>(start + i) / kRate;
            block[static_cast<std::size_t>(2 * i)] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 110.0 * t));
            block[static_cast<std::size_t>(2 * i + 1)] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 220.0 * t));
        }
        sf_writef_float(file, block.data(), count);
    }
    return sf_close(file) == 0;
}

double Ms(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

void BM_SampleViewerAgainstJuceReader(benchmark::State& state)
{
    Velquin::Bench::BenchEditorWindow window;
    Velquin::Testing::TestParam& param = window.table.Add(100, "SamplePath");
    param.data = true;
    window.Show(R"(<rootnode><components x="0" y="0" w="800" h="200">)"
                R"(<samplewaveformviewer title="Wave" x="0" y="0" w="800" h="200" param="P100"/>)"
                R"(</components></rootnode>)",
                800, 200);
    auto* viewer = dynamic_cast<SampleWaveformViewer*>(window.builder->GetContext().FindComponent("Wave"));
    const std::string path = window.env.Root() + "/ten_minutes.wav";
    if (viewer == nullptr || !WriteStereo(path))
    {
        state.SkipWithError("no viewer or no file");
        return;
    }
    {
        std::ifstream warm(path, std::ios::binary);
        std::vector<char> buffer(1 << 20);
        while (warm.read(buffer.data(), static_cast<std::streamsize>(buffer.size())))
        {
        }
    }
    double viewerMs = 0.0;
    double juceMs = 0.0;
    std::size_t columns = 0;
    int juceFrames = 0;
    for (auto _ : state)
    {
        const Clock::time_point viewerStart = Clock::now();
        param.bytes.assign(path.begin(), path.end());
        viewer->UpdateViewFromModel(100);
        viewer->timerCallback(SampleWaveformViewer::kLoadTimer);
        viewer->RebuildDisplay(viewer->getWidth());
        viewerMs = Ms(viewerStart);
        columns = viewer->GetColumnsA().size();

        const Clock::time_point juceStart = Clock::now();
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader(
            format.createReaderFor(new juce::FileInputStream(juce::File(path)), true));
        if (reader != nullptr)
        {
            juce::AudioBuffer<float> buffer(2, static_cast<int>(reader->lengthInSamples));
            reader->read(&buffer, 0, static_cast<int>(reader->lengthInSamples), 0, true, true);
            juceFrames = buffer.getNumSamples();
            benchmark::DoNotOptimize(buffer.getReadPointer(1));
        }
        juceMs = Ms(juceStart);
    }
    state.counters["viewer_ms"] = viewerMs;
    state.counters["juce_ms"] = juceMs;
    state.counters["ratio"] = juceMs > 0.0 ? viewerMs / juceMs : 0.0;
    state.counters["columns"] = static_cast<double>(columns);
    state.counters["samples"] = viewer->GetSampleCount();
    state.counters["juce_frames"] = juceFrames;
}

BENCHMARK(BM_SampleViewerAgainstJuceReader)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
