#pragma once
// What the editors' drag benchmarks share: settling the windows, a left-button drag event, and the counters
// of timed steps against a plain JUCE floor.
#include "bench/BenchStepTimes.h"
#include "platform/tests/MessageLoop.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <string>

namespace Velquin::Bench {

inline std::string Number(int value)
{
    return juce::String(value).toStdString();
}

// Lets the windows be mapped and painted once before the timed steps.
inline void Settle()
{
    VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(300));
}

inline juce::MouseEvent DragEvent(juce::Component& component, juce::Point<float> down, juce::Point<float> at)
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f,
                            juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                            juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component,
                            &component, now, down, now, 1, at != down);
}

// Presses the point at its centre, times `steps` drag steps to centre + offset(step) each followed by
// paint(), and releases it.
template <typename OffsetOf, typename Paint>
StepTimes DragSteps(juce::Component& point, int steps, OffsetOf offset, Paint paint)
{
    StepTimes times;
    const juce::Point<float> centre(static_cast<float>(point.getWidth() / 2), static_cast<float>(point.getHeight() / 2));
    point.mouseDown(DragEvent(point, centre, centre));
    for (int step = 0; step < steps; ++step)
    {
        const double start = NowMs();
        point.mouseDrag(DragEvent(point, centre, centre + offset(step)));
        paint();
        times.ms.push_back(NowMs() - start);
    }
    point.mouseUp(DragEvent(point, centre, centre + offset(steps - 1)));
    return times;
}

// Mean and slowest step of each, their ratio and the steps over 20 ms.
inline void ReportAgainstPlain(benchmark::State& state, const StepTimes& editor, const StepTimes& plain)
{
    state.counters["editor_step_mean_ms"] = editor.Mean();
    state.counters["editor_step_max_ms"] = editor.Max();
    state.counters["plain_step_mean_ms"] = plain.Mean();
    state.counters["plain_step_max_ms"] = plain.Max();
    state.counters["ratio_mean"] = plain.Mean() > 0.0 ? editor.Mean() / plain.Mean() : 0.0;
    state.counters["editor_steps_over_20ms"] = editor.Over(20.0);
    state.counters["plain_steps_over_20ms"] = plain.Over(20.0);
    state.counters["steps"] = static_cast<double>(editor.ms.size());
}

} // namespace Velquin::Bench
