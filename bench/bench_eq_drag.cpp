// Drag steps of the parametric EQ editor in a window on the display, against a plain JUCE component
// stroking the same precomputed curve. Each step is timed from the mouse event to the end of the repaint of
// the whole editor (a band's move changes the response everywhere), painted in software as the window's
// repaint paints:
// - the middle peak's point of a five-band EQ of 1000 x 300 with its grids and glow (the band's values
//   written, the five filters and the response of every pixel column computed, smoothed, the curve and fill
//   paths rebuilt, everything repainted) against a component of the same size that strokes and fills a copy
//   of the editor's curve path taken once, with the same glow, repainting the same area.
// Counters: mean and slowest step of each, their ratio, and the steps over 20 ms. Run in one process on one
// Xvfb display (scripts/xvfb-run.sh).
#include "bench/BenchDragSupport.h"
#include "bench/BenchEditorWindow.h"
#include "bench/BenchStepTimes.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/widgets/ParamEQEditor.h"
#include "platform/tests/MessageLoop.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace {

namespace LP = Velquin::JuceVelquinLib;

constexpr int kWidth = 1000;
constexpr int kHeight = 300;
constexpr int kSteps = 200;
constexpr int kFirst = 100; // roles 100..117, the selected band 118
constexpr std::size_t kDragged = 2;

using Velquin::Bench::DragEvent;
using Velquin::Bench::NowMs;
using Velquin::Bench::Number;
using Velquin::Bench::ReportAgainstPlain;
using Velquin::Bench::Settle;
using Velquin::Bench::StepTimes;

// Sideways by up to 60 px and up and down by up to 40 px, never twice the same offset in a row.
juce::Point<float> Offset(int step)
{
    return {static_cast<float>((step * 7) % 121 - 60), static_cast<float>(((step * 13) % 81) - 40)};
}

// What the window's repaint does, into a software image as the window's own.
void PaintAll(juce::Component& window)
{
    static juce::Image image(juce::Image::ARGB, kWidth, kHeight, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    window.paintEntireComponent(g, false);
}

StepTimes DragPoint(LP::ParamEQ& editor, juce::Component& window)
{
    return Velquin::Bench::DragSteps(*editor.GetPoint(kDragged), kSteps, Offset, [&] { PaintAll(window); });
}

// The floor: the editor's curve and fill, computed once, stroked with the same glow at each step.
class PlainCurve : public juce::Component
{
public:
    PlainCurve(const juce::Path& curve, const juce::Path& fill) : mCurve(curve), mFill(fill)
    {
        setSize(kWidth, kHeight);
        setOpaque(true);
        addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        setVisible(true);
        Settle();
    }
    ~PlainCurve() override { removeFromDesktop(); }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xFF1F2129));
        LP::ALookAndFeel::Instance().StrokePathWithGlow(g, mCurve, 3.0f, 30.0f, juce::Colour(0xFF3ED1A0));
        g.setColour(juce::Colour(0x333ED1A0));
        g.fillPath(mFill);
    }

private:
    juce::Path mCurve;
    juce::Path mFill;
};

StepTimes DragPlain(PlainCurve& plain)
{
    StepTimes times;
    for (int step = 0; step < kSteps; ++step)
    {
        const double begin = NowMs();
        PaintAll(plain);
        times.ms.push_back(NowMs() - begin);
    }
    return times;
}

void BM_ParamEqDragAgainstPlainStroke(benchmark::State& state)
{
    Velquin::Bench::BenchEditorWindow window;
    std::string children;
    const float values[18] = {0.2f, 0.7f, 1, 0.3f, 0.4f, 0.5f, 1, 0.5f, 0.8f, 0.4f, 1, 0.7f, 0.3f, 0.6f, 1, 0.85f, 0.6f, 1};
    for (int k = 0; k < 18; ++k)
    {
        window.table.Add(kFirst + k, "P" + Number(kFirst + k), values[k]);
        children += "<multiple_params param=\"P" + Number(kFirst + k) + "\"/>";
    }
    auto& selected = window.table.Add(kFirst + 18, "P" + Number(kFirst + 18), 0.0f);
    selected.items = {"0", "1", "2", "3", "4"};
    children += "<multiple_params param=\"P" + Number(kFirst + 18) + "\"/>";
    window.Show("<rootnode><components x=\"0\" y=\"0\" w=\"" + Number(kWidth) + "\" h=\"" + Number(kHeight) +
                    "\"><smartcomponent title=\"B\" x=\"0\" y=\"0\" w=\"" + Number(kWidth) + "\" h=\"" +
                    Number(kHeight) + "\" bg-color=\"FF1F2129\"/><param-eq title=\"E\" x=\"0\" y=\"0\" w=\"" +
                    Number(kWidth) + "\" h=\"" + Number(kHeight) +
                    "\" color=\"FF3ED1A0\" point-size=\"26\" freq-lines=\"3\" draw-glow=\"1\">" + children +
                    "</param-eq></components></rootnode>",
                kWidth, kHeight);
    Settle();
    auto* editor = dynamic_cast<LP::ParamEQ*>(window.builder->GetContext().FindComponent("E"));
    if (editor == nullptr)
    {
        state.SkipWithError("the EQ was not built");
        return;
    }
    PlainCurve plain(editor->GetCurvePath(), editor->GetFillPath());
    StepTimes editorTimes;
    StepTimes plainTimes;
    for (auto _ : state)
    {
        editorTimes = DragPoint(*editor, *window.root);
        plainTimes = DragPlain(plain);
    }
    ReportAgainstPlain(state, editorTimes, plainTimes);
}

BENCHMARK(BM_ParamEqDragAgainstPlainStroke)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
