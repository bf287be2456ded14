// One slide between two pages of 100 softknobs each, in a window on the display: the sliding tabbed group's
// timer steps (pages moved, blur flags set, the blurable pages' snapshots taken when asked, the window
// repainted) against the same two pages moved with setTopLeftPosition and repainted in plain JUCE code, step
// for step. Each step's time is measured; painting goes into an image in software, as the window's would.
// Counters: mean and slowest step of each, their ratio, the group's first calls (the snapshots) apart, and
// the steps over the 50 ms timer period. Run in one
// process on one Xvfb display (scripts/xvfb-run.sh).
#include "bench/BenchEditorWindow.h"
#include "bench/BenchStepTimes.h"
#include "jucevelquinlib/src/actions/BehaviourRegistration.h"
#include "jucevelquinlib/src/actions/SlidingTabbedGroup.h"
#include "jucevelquinlib/src/widgets/BlurableComponent.h"
#include "jucevelquinlib/src/widgets/sliders/Sliders.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace UI = Velquin::JuceVelquinLib::DeclarativeUI;
namespace LP = Velquin::JuceVelquinLib;

constexpr int kKnobs = 100;
constexpr int kColumns = 10;
constexpr int kCell = 60;
constexpr int kSize = kColumns * kCell;
constexpr int kPageParam = 201;
constexpr int kSlides = 10;
constexpr int kSteps = 6; // 300 ms in 50 ms steps: five moves, the settle call, the finish call

std::string Number(int value)
{
    return juce::String(value).toStdString();
}

std::string Page(int page)
{
    std::string text = "<blurable-component title=\"Page" + Number(page) + "\" x=\"0\" y=\"0\" w=\"" + Number(kSize) +
                       "\" h=\"" + Number(kSize) + "\" bg-color=\"FF202228\">";
    for (int i = 0; i < kKnobs; ++i)
    {
        const int id = page * kKnobs + i + 1;
        text += "<softknob title=\"S" + Number(id) + "\" x=\"" + Number((i % kColumns) * kCell + 4) + "\" y=\"" +
                Number((i / kColumns) * kCell + 4) + "\" w=\"52\" h=\"52\" param=\"P" + Number(id) +
                "\" bg-color=\"303440\" fg-color=\"B07CE8\" center-color=\"3A3E48\"/>";
    }
    return text + "</blurable-component>";
}

std::string Gui()
{
    return "<rootnode><components x=\"0\" y=\"0\" w=\"" + Number(kSize) + "\" h=\"" + Number(kSize) +
           "\"><smartcomponent title=\"Holder\" x=\"0\" y=\"0\" w=\"" + Number(kSize) + "\" h=\"" + Number(kSize) +
           "\">" + Page(0) + Page(1) +
           "</smartcomponent></components><actions><sliding_tabbed_group title=\"Slide\" time-ms=\"" +
           Number(kSteps * 50) + "\" horizontal-sliding=\"1\"><default param=\"P" + Number(kPageParam) +
           "\"/><controller component=\"Page0\"/><controller component=\"Page1\"/></sliding_tabbed_group>"
           "</actions></rootnode>";
}

void PaintWindow(juce::Component& root)
{
    juce::Image image(juce::Image::ARGB, root.getWidth(), root.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    root.paintEntireComponent(g, false);
}

struct SlideWindow : Velquin::Bench::BenchEditorWindow
{
    SlideWindow()
    {
        static const bool registered = [] {
            LP::RegisterSliders(UI::WidgetRegistry::Instance());
            LP::RegisterBehaviours(UI::WidgetRegistry::Instance());
            return true;
        }();
        (void)registered;
        for (int id = 1; id <= 2 * kKnobs; ++id)
            table.Add(id, "P" + Number(id), 0.5f);
        table.Add(kPageParam, "P" + Number(kPageParam), 0.0f).items = {"A", "B"};
        Show(Gui(), kSize, kSize);
        PaintWindow(*root);
    }
    LP::SlidingTabbedGroupControlled& Group()
    {
        return *dynamic_cast<LP::SlidingTabbedGroupControlled*>(builder->GetContext().FindAction("Slide"));
    }
    LP::BlurableComponent& PageAt(int page)
    {
        return *dynamic_cast<LP::BlurableComponent*>(builder->GetContext().FindComponent("Page" + Number(page)));
    }
};


using Velquin::Bench::NowMs;
using Velquin::Bench::StepTimes;

// The group's slides, one step per timer call as its timer would make them; the snapshot asked for at the
// first step is taken before the paint, as the message loop would take it.
StepTimes GroupSlides(SlideWindow& window)
{
    StepTimes times;
    for (int slide = 0; slide < kSlides; ++slide)
    {
        window.table.SetValue(0, kPageParam, static_cast<float>((slide + 1) % 2));
        while (window.Group().isTimerRunning())
        {
            const double start = NowMs();
            window.Group().timerCallback();
            window.PageAt(0).UpdateNow();
            window.PageAt(1).UpdateNow();
            PaintWindow(*window.root);
            times.ms.push_back(NowMs() - start);
        }
    }
    return times;
}

// The same pages moved by hand: the same positions, the old page hidden at the settle call, the new one at
// the origin at the finish call.
StepTimes PlainSlides(SlideWindow& window)
{
    StepTimes times;
    juce::Component* pages[] = {&window.PageAt(0), &window.PageAt(1)};
    for (int slide = 0; slide < kSlides; ++slide)
    {
        juce::Component& from = *pages[slide % 2];
        juce::Component& to = *pages[(slide + 1) % 2];
        to.setVisible(true);
        for (int call = 1; call <= kSteps + 1; ++call)
        {
            const double start = NowMs();
            if (call < kSteps)
            {
                const int xoff = static_cast<int>(kSize - kSize * static_cast<float>(call) / kSteps);
                from.setTopLeftPosition(xoff - kSize, 0);
                to.setTopLeftPosition(xoff, 0);
            }
            else if (call == kSteps)
                from.setVisible(false);
            else
                to.setTopLeftPosition(0, 0);
            PaintWindow(*window.root);
            times.ms.push_back(NowMs() - start);
        }
    }
    return times;
}

void BM_SlideStepAgainstPlainMoves(benchmark::State& state)
{
    SlideWindow window;
    StepTimes group;
    StepTimes plain;
    for (auto _ : state)
    {
        group = GroupSlides(window);
        plain = PlainSlides(window);
    }
    state.counters["group_step_mean_ms"] = group.Mean();
    state.counters["group_step_max_ms"] = group.Max();
    state.counters["plain_step_mean_ms"] = plain.Mean();
    state.counters["plain_step_max_ms"] = plain.Max();
    state.counters["ratio_mean"] = plain.Mean() > 0.0 ? group.Mean() / plain.Mean() : 0.0;
    state.counters["group_steps"] = static_cast<double>(group.ms.size());
    // The first call of a slide takes the pages' snapshots.
    state.counters["group_first_step_mean_ms"] = group.Calls(kSteps + 1, true).Mean();
    state.counters["group_first_step_max_ms"] = group.Calls(kSteps + 1, true).Max();
    state.counters["group_other_steps_mean_ms"] = group.Calls(kSteps + 1, false).Mean();
    state.counters["group_other_steps_max_ms"] = group.Calls(kSteps + 1, false).Max();
    state.counters["group_steps_over_50ms"] = group.Over(50.0);
    state.counters["plain_steps_over_50ms"] = plain.Over(50.0);
}

BENCHMARK(BM_SlideStepAgainstPlainMoves)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
