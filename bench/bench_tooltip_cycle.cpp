// Ten seconds of an editor's message loop with the mouse resting on a knob (the tooltip managers' 50 ms
// cycle showing the name in the message area and the value in the popup beside the knob, the window
// painting what changed) against the same editor left idle for ten seconds, in one loop one after the
// other (JUCE's loop runs once per process). The process's CPU time of each phase is what counts
// (counters idle_cpu_ms, hovered_cpu_ms and their ratio). Needs an X display (scripts/xvfb-run.sh).
#include "bench/BenchEditorWindow.h"
#include "jucevelquinlib/src/widgets/MessageManager.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace {

namespace UI = Velquin::JuceVelquinLib::DeclarativeUI;
namespace LP = Velquin::JuceVelquinLib;

constexpr int kRunMs = 10000;

// An editor of eight knobs and a message area along the bottom, in a window on the display.
struct Fixture : Velquin::Bench::BenchEditorWindow
{
    Fixture()
    {
        const std::string knobs = AddKnobRow("param-tooltip-popup=\"1\"");
        Show("<rootnode><sharedcomponents><messagemanager x=\"20\" y=\"270\" w=\"760\" h=\"22\" fontsize=\"13\" "
             "popup-active=\"1\"/></sharedcomponents><components x=\"0\" y=\"0\" w=\"800\" h=\"300\">" +
                 knobs + "</components></rootnode>",
             800, 300);
    }
};

// A mouse event on the knob, as the window would send it.
juce::MouseEvent EventOn(UI::SmartComponent& knob)
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {40.0f, 40.0f}, {}, 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &knob, &knob, now, {40.0f, 40.0f}, now, 0, false);
}

void BM_HoveredKnobAgainstIdleEditor(benchmark::State& state)
{
    Fixture f;
    UI::SmartComponent& knob = *f.builder->GetContext().FindComponent("K3");
    bool popupShown = false;
    Velquin::Bench::IdleThenActive phases(
        kRunMs, [&] { knob.mouseEnter(EventOn(knob)); },
        [&] {
            popupShown = dynamic_cast<LP::MessageManager&>(f.builder->GetContext().mMessageManager->GetMessageComponent())
                             .GetPopup()
                             .isOnDesktop();
            knob.mouseExit(EventOn(knob));
        });
    for (auto _ : state)
        phases.Run();
    state.counters["idle_cpu_ms"] = phases.idle;
    state.counters["hovered_cpu_ms"] = phases.active;
    state.counters["ratio"] = phases.idle > 0.0 ? phases.active / phases.idle : 0.0;
    state.counters["popup_shown"] = popupShown ? 1.0 : 0.0;
}

BENCHMARK(BM_HoveredKnobAgainstIdleEditor)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
