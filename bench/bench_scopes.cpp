// An editor with the product's pair of feedback displays, an OpenGL oscilloscope of one stream and a stream tracer
// of an audio and a value stream, while a feeder plays a 48 kHz sine and an LFO into the streams every 20 ms,
// as the audio thread would: ten seconds with the scope and tracer hidden, then ten with them shown, in one
// loop one after the other. The process's CPU time of each phase is what counts (counters hidden_cpu_ms,
// shown_cpu_ms and their ratio); the scope's built displays and the samples fed show the displays worked.
// The window paints in software, so the tracer's OpenGL drawing is not in these figures; its reads and
// column work on the message thread are. Needs an X display (scripts/xvfb-run.sh).
#include "bench/BenchEditorWindow.h"

#include "basictools/IFeedbackStream.h"
#include "jucevelquinlib/src/widgets/Oscilloscope.h"

#include <benchmark/benchmark.h>
#include <boost/lockfree/spsc_queue.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Velquin::IFeedbackStream;
using Velquin::JuceVelquinLib::Oscilloscope;

constexpr int kRunMs = 10000;
constexpr int kFeedMs = 20;
constexpr float kRate = 48000.f;

// A ring of 200 ms, as the plug-in's streams.
class Stream : public IFeedbackStream
{
public:
    std::size_t Read(float* values, std::size_t count) override { return mQueue.pop(values, count); }
    std::size_t GetWaiting() override { return mQueue.read_available(); }
    float GetSampleRate() const override { return kRate; }
    std::size_t Write(const float* values, std::size_t count) { return mQueue.push(values, count); }
    std::vector<std::uint8_t> Address() const
    {
        std::vector<std::uint8_t> bytes(8);
        const std::uint64_t bits = reinterpret_cast<std::uintptr_t>(static_cast<const IFeedbackStream*>(this));
        std::memcpy(bytes.data(), &bits, sizeof(bits));
        return bytes;
    }

private:
    boost::lockfree::spsc_queue<float> mQueue{static_cast<std::size_t>(kRate * 0.2f)};
};

struct Fixture : Velquin::Bench::BenchEditorWindow
{
    Fixture()
    {
        std::string components = AddKnobRow();
        for (const auto& [id, name, size] : {std::tuple{100, "S100", 8}, std::tuple{101, "S101", 16},
                                             std::tuple{102, "S102", 8}, std::tuple{103, "S103", 8}})
        {
            Velquin::Testing::TestParam& param = table.Add(id, name);
            param.data = true;
            param.bytes.assign(static_cast<std::size_t>(size), 0);
        }
        components +=
            R"(<smartcomponent title="Displays" x="20" y="140" w="760" h="150">)"
            R"(<opengl_oscilloscope title="Scope" x="0" y="0" w="370" h="150" param="S100">)"
            R"(<multiple_params param="S100"/><multiple_params param="S101"/>)"
            R"(</opengl_oscilloscope>)"
            R"(<streamfeedbacktracer title="Tracer" x="380" y="0" w="380" h="150" nb-audio-streams="1")"
            R"( nb-val-streams="1" bipolar="1"><multiple_params param="S102" title="AudioStream0"/>)"
            R"(<multiple_params param="S103" title="ValStream0"/></streamfeedbacktracer></smartcomponent>)";
        Show("<rootnode><components x=\"0\" y=\"0\" w=\"800\" h=\"300\">" + components + "</components></rootnode>",
             800, 300);
        // Parameters S100 .. S103 as the product's output stream, scope frequencies, input and LFO streams.
        for (auto& [id, stream] : {std::pair{100, &output}, std::pair{102, &input}, std::pair{103, &lfo}})
        {
            const std::vector<std::uint8_t> address = stream->Address();
            table.SetData(1, id, address.data(), address.size());
        }
    }
    Stream output, input, lfo;
};

// 20 ms of a 441 Hz sine at -6 dBFS and a 2 Hz LFO, per tick.
class Feeder : public juce::Timer
{
public:
    explicit Feeder(Fixture& f) : mFixture(f), mBlock(static_cast<std::size_t>(kRate * kFeedMs / 1000)) {}
    void timerCallback() override
    {
        for (std::size_t i = 0; i < mBlock.size(); ++i, ++mSample)
            mBlock[i] = 0.5f * std::sin(6.2831853f * 441.f * static_cast<float>(mSample % 48000) / kRate);
        mFixture.output.Write(mBlock.data(), mBlock.size());
        mFixture.input.Write(mBlock.data(), mBlock.size());
        for (std::size_t i = 0; i < mBlock.size(); ++i)
            mBlock[i] = 0.5f + 0.5f * std::sin(6.2831853f * 2.f * static_cast<float>((mSample + i) % 48000) / kRate);
        mFixture.lfo.Write(mBlock.data(), mBlock.size());
    }
    long samples() const { return mSample; }

private:
    Fixture& mFixture;
    std::vector<float> mBlock;
    long mSample = 0;
};

void BM_ScopeAndTracerShownAgainstHidden(benchmark::State& state)
{
    Fixture f;
    juce::Component* displays = f.builder->GetContext().FindComponent("Displays");
    displays->setVisible(false);
    Feeder feeder(f);
    feeder.startTimer(kFeedMs);
    Velquin::Bench::IdleThenActive phases(
        kRunMs, [&] { displays->setVisible(true); }, [&] { displays->setVisible(false); });
    for (auto _ : state)
        phases.Run();
    feeder.stopTimer();
    state.counters["hidden_cpu_ms"] = phases.idle;
    state.counters["shown_cpu_ms"] = phases.active;
    state.counters["ratio"] = phases.idle > 0.0 ? phases.active / phases.idle : 0.0;
    state.counters["scope_displays"] =
        dynamic_cast<Oscilloscope*>(f.builder->GetContext().FindComponent("Scope"))->GetBuiltDisplays();
    state.counters["samples_fed"] = static_cast<double>(feeder.samples());
}

BENCHMARK(BM_ScopeAndTracerShownAgainstHidden)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
