// A press and release on a smart component with one listener: with no built-in signal connected (what every
// component pays) against the same with its mouse signals connected. Logging is off.
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace {

using Velquin::JuceVelquinLib::DeclarativeUI::ISmartComponentListener;
using Velquin::JuceVelquinLib::DeclarativeUI::SignalConnector;
using Velquin::JuceVelquinLib::DeclarativeUI::SmartComponent;
using Velquin::JuceVelquinLib::DeclarativeUI::Slots;

class CountingListener : public ISmartComponentListener
{
public:
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override { ++clicks; }
    long clicks = 0;
};

// Made for each run: JUCE and the shared colours go before the process's static objects do.
struct Fixture
{
    Fixture()
    {
        component = std::make_unique<SmartComponent>("button");
        component->setBounds(0, 0, 40, 20);
        component->AddListener(&listener);
    }
    ~Fixture()
    {
        component.reset();
        Velquin::JuceVelquinLib::AColour::Destroy();
    }
    juce::MouseEvent Event()
    {
        const juce::Time now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {3.0f, 4.0f}, {}, 0.0f, 0.0f, 0.0f,
                                0.0f, 0.0f, component.get(), component.get(), now, {3.0f, 4.0f}, now, 1, false);
    }
    juce::ScopedJuceInitialiser_GUI juce;
    CountingListener listener;
    std::unique_ptr<SmartComponent> component;
};

void PressAndRelease(benchmark::State& state, Fixture& f)
{
    const juce::MouseEvent event = f.Event();
    for (auto _ : state)
    {
        f.component->mouseDown(event);
        f.component->mouseUp(event);
    }
    benchmark::DoNotOptimize(f.listener.clicks);
    state.SetItemsProcessed(state.iterations());
}

void BM_MouseEventsWithoutSignals(benchmark::State& state)
{
    Fixture f;
    PressAndRelease(state, f);
}

void BM_MouseEventsWithConnectedSignals(benchmark::State& state)
{
    Fixture f;
    Slots sink;
    sink.RegisterSlot<void(const std::string&)>("name", [](const std::string&) {});
    sink.RegisterSlot<void()>("void", [] {});
    SignalConnector connector(f.component.get(), &sink);
    connector.Connect("MouseDown", "name");
    connector.Connect("MouseDownVoid", "void");
    connector.Connect("MouseUpVoid", "void");
    PressAndRelease(state, f);
}

BENCHMARK(BM_MouseEventsWithoutSignals);
BENCHMARK(BM_MouseEventsWithConnectedSignals);

} // namespace
