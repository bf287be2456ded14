// Ten seconds of an editor's message loop with the mouse resting on a knob (the tooltip managers' 50 ms
// cycle showing the name in the message area and the value in the popup beside the knob, the window
// painting what changed) against the same editor left idle for ten seconds, in one loop one after the
// other (JUCE's loop runs once per process). The process's CPU time of each phase is what counts
// (counters idle_cpu_ms, hovered_cpu_ms and their ratio). Needs an X display (scripts/xvfb-run.sh).
#include "basictools/Resources.h"
#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/AFont.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/DeclarativeUI/tests/BindingTestSupport.h"
#include "jucevelquinlib/src/VelquinImageManager.h"
#include "jucevelquinlib/src/widgets/MessageManager.h"
#include "jucevelquinlib/src/widgets/WidgetRegistration.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace UI = Velquin::JuceVelquinLib::DeclarativeUI;
namespace LP = Velquin::JuceVelquinLib;
using Velquin::Testing::TestController;
using Velquin::Testing::TestParamTable;

constexpr int kRunMs = 10000;

using Builder = Velquin::Testing::TableTestBuilder;

// An editor of eight knobs and a message area along the bottom, in a window on the display.
struct Fixture
{
    Fixture()
    {
        static const bool registered = [] {
            LP::RegisterBasicWidgets(UI::WidgetRegistry::Instance());
            return true;
        }();
        (void)registered;
        const std::string resources = env.MakeDir("resources") + "/";
        Velquin::Resources::Instance().AddNewResourcesPath(resources);
        std::string knobs;
        for (int id = 1; id <= 8; ++id)
        {
            table.Add(id, "P" + std::to_string(id), 0.5f);
            knobs += "<knob title=\"K" + std::to_string(id) + "\" x=\"" + std::to_string(20 + 90 * (id - 1)) +
                     "\" y=\"40\" w=\"80\" h=\"80\" param=\"P" + std::to_string(id) + "\" param-tooltip-popup=\"1\"/>";
        }
        std::ofstream(resources + "main.xml")
            << "<rootnode><sharedcomponents><messagemanager x=\"20\" y=\"270\" w=\"760\" h=\"22\" fontsize=\"13\" "
               "popup-active=\"1\"/></sharedcomponents><components x=\"0\" y=\"0\" w=\"800\" h=\"300\">"
            << knobs << "</components></rootnode>";
        root = std::make_unique<UI::SmartComponent>("root");
        root->setSize(800, 300);
        builder = std::make_unique<Builder>(root.get(), table);
        if (!builder->BuildUI(resources + "main.xml", "", false))
            throw std::runtime_error(builder->GetLastError());
        root->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        root->setVisible(true);
    }
    ~Fixture()
    {
        builder.reset();
        root.reset();
        LP::ALookAndFeel::Destroy();
        LP::VelquinImageManager::Destroy();
        LP::AFont::Destroy();
        LP::AColour::Destroy();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    Velquin::Testing::TestEnv env;
    TestParamTable table;
    std::unique_ptr<UI::SmartComponent> root;
    std::unique_ptr<Builder> builder;
};

double CpuMilliseconds()
{
    return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Settling (1 s), the idle phase, the hovered phase, then the loop stops.
class Phases : public juce::Timer
{
public:
    Phases(Fixture& f, UI::SmartComponent& knob) : mFixture(f), mKnob(knob) {}
    void timerCallback() override
    {
        const double now = CpuMilliseconds();
        switch (mStep++)
        {
        case 0:
            mStart = now;
            startTimer(kRunMs);
            break;
        case 1:
            idle = now - mStart;
            mKnob.mouseEnter(Event());
            mStart = CpuMilliseconds();
            break;
        default:
            hovered = now - mStart;
            popupShown = dynamic_cast<LP::MessageManager&>(
                             mFixture.builder->GetContext().mMessageManager->GetMessageComponent())
                             .GetPopup()
                             .isOnDesktop();
            mKnob.mouseExit(Event());
            stopTimer();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    }
    double idle = 0.0;
    double hovered = 0.0;
    bool popupShown = false;

private:
    juce::MouseEvent Event()
    {
        const juce::Time now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {40.0f, 40.0f}, {}, 0.0f, 0.0f,
                                0.0f, 0.0f, 0.0f, &mKnob, &mKnob, now, {40.0f, 40.0f}, now, 0, false);
    }
    Fixture& mFixture;
    UI::SmartComponent& mKnob;
    int mStep = 0;
    double mStart = 0.0;
};

void BM_HoveredKnobAgainstIdleEditor(benchmark::State& state)
{
    Fixture f;
    UI::SmartComponent* knob = f.builder->GetContext().FindComponent("K3");
    Phases phases(f, *knob);
    for (auto _ : state)
    {
        phases.startTimer(1000);
        juce::MessageManager::getInstance()->runDispatchLoop();
    }
    state.counters["idle_cpu_ms"] = phases.idle;
    state.counters["hovered_cpu_ms"] = phases.hovered;
    state.counters["ratio"] = phases.idle > 0.0 ? phases.hovered / phases.idle : 0.0;
    state.counters["popup_shown"] = phases.popupShown ? 1.0 : 0.0;
}

BENCHMARK(BM_HoveredKnobAgainstIdleEditor)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
