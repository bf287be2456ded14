#pragma once
// The editor of the message-loop benchmarks: a GUI file of components built through the basic widgets over
// a test parameter table, shown in a window on the display; and the process's CPU time, which those
// benchmarks compare phase by phase. Needs an X display (scripts/xvfb-run.sh).
// Thread: message.
#include "basictools/Resources.h"
#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/AFont.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/DeclarativeUI/tests/BindingTestSupport.h"
#include "jucevelquinlib/src/VelquinImageManager.h"
#include "jucevelquinlib/src/widgets/WidgetRegistration.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace Velquin::Bench {

inline double CpuMilliseconds()
{
    return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// One run of the message loop in three steps: settling (1 s), an idle phase, then an active phase begun by
// `begin` and ended by `end`, each phase `phaseMs` long; the process's CPU time of each phase is kept.
class IdleThenActive : public juce::Timer
{
public:
    IdleThenActive(int phaseMs, std::function<void()> begin, std::function<void()> end)
        : mPhaseMs(phaseMs), mBegin(std::move(begin)), mEnd(std::move(end))
    {
    }
    void Run()
    {
        startTimer(1000);
        juce::MessageManager::getInstance()->runDispatchLoop();
    }
    void timerCallback() override
    {
        const double now = CpuMilliseconds();
        switch (mStep++)
        {
        case 0:
            mStart = now;
            startTimer(mPhaseMs);
            break;
        case 1:
            idle = now - mStart;
            mBegin();
            mStart = CpuMilliseconds();
            break;
        default:
            active = now - mStart;
            mEnd();
            stopTimer();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    }
    double idle = 0.0;
    double active = 0.0;

private:
    int mPhaseMs;
    std::function<void()> mBegin;
    std::function<void()> mEnd;
    int mStep = 0;
    double mStart = 0.0;
};

struct BenchEditorWindow
{
    BenchEditorWindow()
    {
        static const bool registered = [] {
            JuceVelquinLib::RegisterBasicWidgets(JuceVelquinLib::DeclarativeUI::WidgetRegistry::Instance());
            return true;
        }();
        (void)registered;
        resources = env.MakeDir("resources") + "/";
        Resources::Instance().AddNewResourcesPath(resources);
    }
    ~BenchEditorWindow()
    {
        builder.reset();
        root.reset();
        JuceVelquinLib::ALookAndFeel::Destroy();
        JuceVelquinLib::VelquinImageManager::Destroy();
        JuceVelquinLib::AFont::Destroy();
        JuceVelquinLib::AColour::Destroy();
    }

    // Parameters P1 .. P8 at 0.5 and a row of eight knobs K1 .. K8 on them, with the attributes given.
    std::string AddKnobRow(const std::string& attributes = std::string())
    {
        std::string knobs;
        for (int id = 1; id <= 8; ++id)
        {
            table.Add(id, "P" + std::to_string(id), 0.5f);
            knobs += "<knob title=\"K" + std::to_string(id) + "\" x=\"" + std::to_string(20 + 90 * (id - 1)) +
                     "\" y=\"40\" w=\"80\" h=\"80\" param=\"P" + std::to_string(id) + "\" " + attributes + "/>";
        }
        return knobs;
    }

    // Builds the GUI file's text over the table's parameters and shows it; throws on a failed build.
    void Show(const std::string& guiXml, int width, int height)
    {
        std::ofstream(resources + "main.xml") << guiXml;
        root = std::make_unique<JuceVelquinLib::DeclarativeUI::SmartComponent>("root");
        root->setSize(width, height);
        builder = std::make_unique<Testing::TableTestBuilder>(root.get(), table);
        if (!builder->BuildUI(resources + "main.xml", "", false))
            throw std::runtime_error(builder->GetLastError());
        root->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        root->setVisible(true);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    Testing::TestEnv env;
    std::string resources;
    Testing::TestParamTable table;
    std::unique_ptr<JuceVelquinLib::DeclarativeUI::SmartComponent> root;
    std::unique_ptr<Testing::TableTestBuilder> builder;
};

} // namespace Velquin::Bench
