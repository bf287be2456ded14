// Steps of a synced time ruler zoomed 32 times in a window on the display, against the same grid stroked in
// plain JUCE code. The ruler (32 steps per bar over 4 bars, 800 x 80 shown, 25,600 px wide) scrolls by a
// step each time and its window is painted in software as the window's repaint paints; the synced ruler
// walks every step of its grid at each paint (no clipping shortcut). The floor is a component of the same
// size that translates one precomputed path of the same tick and grid lines and fills it under the band.
// Counters: mean and slowest step of each, their ratio, and the steps over 20 ms. Run in one process on one
// Xvfb display (scripts/xvfb-run.sh).
#include "bench/BenchEditorWindow.h"
#include "bench/BenchStepTimes.h"
#include "jucevelquinlib/src/widgets/SyncedTimeRuler.h"
#include "platform/tests/MessageLoop.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/any.hpp>

#include <functional>
#include <string>

namespace {

namespace LP = Velquin::JuceVelquinLib;

constexpr int kWidth = 800;
constexpr int kHeight = 80;
constexpr int kBand = 24;
constexpr int kResolution = 32;
constexpr int kLength = 128;
constexpr double kZoom = 32.0;
constexpr int kSteps = 200;

using Velquin::Bench::NowMs;
using Velquin::Bench::StepTimes;

void Settle()
{
    VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(300));
}

// The window's repaint into a software image, as in the other drag benchmarks.
void PaintWindow(juce::Component& window)
{
    static juce::Image image(juce::Image::ARGB, kWidth, kHeight, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    window.paintEntireComponent(g, false);
}

// Where step `step` puts the ruler: back and forth over its whole travel, never twice the same place.
int ScrollX(int step, int travel)
{
    const int span = travel / 97;
    const int k = (step * 37) % 97;
    return -k * span;
}

// The floor: the ruler's tick and grid lines of every step as one path, translated and filled per step.
class PlainGrid : public juce::Component
{
public:
    explicit PlainGrid(int rulerWidth)
    {
        const float r = static_cast<float>(rulerWidth) / kLength;
        for (int i = 0; i < kLength; ++i)
            mPath.addRectangle(static_cast<float>(static_cast<int>(static_cast<float>(i) * r)), 0.0f, 1.0f,
                               static_cast<float>(kHeight));
        setSize(kWidth, kHeight);
        setOpaque(true);
        addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        setVisible(true);
        Settle();
    }
    ~PlainGrid() override { removeFromDesktop(); }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xFF1F2129));
        g.setColour(juce::Colour(0xFF2A2D38));
        g.fillRect(0, 0, kWidth, kBand);
        g.setColour(juce::Colour(0x80E8ECF4));
        g.fillPath(mPath, juce::AffineTransform::translation(static_cast<float>(offset), 0.0f));
    }

    int offset = 0;

private:
    juce::Path mPath;
};

void BM_SyncedRulerZoom32AgainstPlainPath(benchmark::State& state)
{
    Velquin::Bench::BenchEditorWindow window;
    window.Show("<rootnode><components x=\"0\" y=\"0\" w=\"800\" h=\"80\"><smartcomponent title=\"Win\" x=\"0\" "
                "y=\"0\" w=\"800\" h=\"80\" bg-color=\"FF1F2129\"><syncedtimeruler title=\"R\" x=\"0\" y=\"0\" "
                "w=\"800\" h=\"80\" ruler_height=\"24\" length=\"128\" resolution=\"32\" bg-color=\"FF2A2D38\" "
                "fg-color=\"FFE8ECF4\" fontsize=\"12\"/></smartcomponent></components></rootnode>",
                kWidth, kHeight);
    Settle();
    auto* ruler = dynamic_cast<LP::SyncedTimeRuler*>(window.builder->GetContext().FindComponent("R"));
    LP::DeclarativeUI::SignalSlotEntry entry;
    if (ruler == nullptr || !ruler->GetSlot("NewZoom", entry))
    {
        state.SkipWithError("the synced ruler was not built");
        return;
    }
    boost::any_cast<std::function<void(double, double)>>(entry.value)(1.0 / kZoom, 0.0);
    const int travel = ruler->getWidth() - kWidth;
    PlainGrid plain(ruler->getWidth());
    StepTimes rulerTimes;
    StepTimes plainTimes;
    for (auto _ : state)
    {
        for (int step = 0; step < kSteps; ++step)
        {
            const double start = NowMs();
            ruler->setTopLeftPosition(ScrollX(step, travel), 0);
            PaintWindow(*window.root);
            rulerTimes.ms.push_back(NowMs() - start);
        }
        for (int step = 0; step < kSteps; ++step)
        {
            const double start = NowMs();
            plain.offset = ScrollX(step, travel);
            PaintWindow(plain);
            plainTimes.ms.push_back(NowMs() - start);
        }
    }
    state.counters["ruler_width"] = ruler->getWidth();
    state.counters["ruler_step_mean_ms"] = rulerTimes.Mean();
    state.counters["ruler_step_max_ms"] = rulerTimes.Max();
    state.counters["plain_step_mean_ms"] = plainTimes.Mean();
    state.counters["plain_step_max_ms"] = plainTimes.Max();
    state.counters["ratio_mean"] = plainTimes.Mean() > 0.0 ? rulerTimes.Mean() / plainTimes.Mean() : 0.0;
    state.counters["ruler_steps_over_20ms"] = rulerTimes.Over(20.0);
    state.counters["plain_steps_over_20ms"] = plainTimes.Over(20.0);
    state.counters["steps"] = kSteps;
}

BENCHMARK(BM_SyncedRulerZoom32AgainstPlainPath)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
