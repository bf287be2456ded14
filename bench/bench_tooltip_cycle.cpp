// Ten seconds of an editor's message loop with the mouse resting on a knob (the tooltip managers' 50 ms
// cycle showing the name in the message area and the value in the popup beside the knob, the window
// painting what changed) against the same editor left idle for ten seconds. CPU time is what counts; the
// ratio is hovered / idle. Needs an X display (scripts/xvfb-run.sh). Logging is off.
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

class Builder : public UI::UIBuilder
{
public:
    Builder(UI::SmartComponent* root, TestParamTable& table) : UIBuilder(nullptr, nullptr, root, 0), mTable(table) {}
    UI::IParameterController* CreateParameterController(std::int32_t id, juce::Component*,
                                                        UI::IViewControlled* view) override
    {
        return new TestController(mTable, id, view);
    }
    std::int32_t FindParameterForComponent(const std::string&, const std::string& name, bool& internal) override
    {
        internal = false;
        return std::stoi(name.substr(1));
    }

private:
    TestParamTable& mTable;
};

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
        Run(500);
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
    static void Run(int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

    juce::ScopedJuceInitialiser_GUI juce;
    Velquin::Testing::TestEnv env;
    TestParamTable table;
    std::unique_ptr<UI::SmartComponent> root;
    std::unique_ptr<Builder> builder;
};

void BM_IdleEditor(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state)
        Fixture::Run(kRunMs);
}

void BM_HoveredKnob(benchmark::State& state)
{
    Fixture f;
    UI::SmartComponent* knob = f.builder->GetContext().FindComponent("K3");
    const juce::Time now = juce::Time::getCurrentTime();
    const juce::MouseEvent enter(juce::Desktop::getInstance().getMainMouseSource(), {40.0f, 40.0f}, {}, 0.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, knob, knob, now, {40.0f, 40.0f}, now, 0, false);
    knob->mouseEnter(enter);
    auto& area = dynamic_cast<LP::MessageManager&>(f.builder->GetContext().mMessageManager->GetMessageComponent());
    for (auto _ : state)
        Fixture::Run(kRunMs);
    state.counters["popupShown"] = area.GetPopup().isOnDesktop() ? 1.0 : 0.0;
    knob->mouseExit(enter);
}

BENCHMARK(BM_IdleEditor)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoveredKnob)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
