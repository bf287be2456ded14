// A tree of N components with bounds, colours and text: built from a GUI XML file through the UI builder
// and painted in software, against the same tree built by hand in plain JUCE code and painted alike.
// Each iteration builds the whole tree, paints it once into an image and destroys it. Logging is off.
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/VelquinImageManager.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace UI = Velquin::JuceVelquinLib::DeclarativeUI;

// Both benchmarks draw the same picture by two routes, because GuiText and BM_PlainJuceTree take
// geometry and colours from the shared Cell and CellColour. BM_GuiXmlTree writes the generated
// text to a temporary file before timing starts, then has BenchBuilder build labels from it under
// a fresh root. BM_PlainJuceTree creates PlainLabel objects directly. Either root then goes
// through Paint, and a Juce object outlives all trees of its run.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kColumns = 20;

// Cell geometry of component i: a grid of kColumns columns filling the view.
juce::Rectangle<int> Cell(int i, int n)
{
    // Rounds up so that a partly filled last row still gets space: n = 10 gives 1 row of height
    // 600, n = 1000 gives 50 rows of height 12. n must be at least 1, since 0 would give 0 rows
    // and a division by zero below.
    const int rows = (n + kColumns - 1) / kColumns;
    const int w = kWidth / kColumns;
    const int h = kHeight / rows;
    return {(i % kColumns) * w, (i / kColumns) * h, w, h};
}

juce::Colour CellColour(int i)
{
    // The OR forces full opacity and absorbs any carry out of the colour bytes: i = 0 gives
    // FF102030, while i = 15 multiplies to 01020300 and becomes FF020300.
    return juce::Colour(static_cast<juce::uint32>(0xFF000000u | (0x102030u * static_cast<unsigned>(i + 1))));
}

std::string GuiText(int n)
{
    // The 800 and 600 are spelled out here, so they have to change together with kWidth and
    // kHeight.
    std::string text = "<rootnode><components x=\"0\" y=\"0\" w=\"800\" h=\"600\">";
    char line[256];
    for (int i = 0; i < n; ++i)
    {
        const juce::Rectangle<int> cell = Cell(i, n);
        std::snprintf(line, sizeof line,
                      "<label title=\"L%d\" x=\"%d\" y=\"%d\" w=\"%d\" h=\"%d\" bg-color=\"%06X\" text=\"Item %d\" "
                      "text-color=\"FFFFFF\" fontsize=\"10\"/>",
                      i, cell.getX(), cell.getY(), cell.getWidth(), cell.getHeight(),
                      static_cast<unsigned>(CellColour(i).getARGB() & 0xFFFFFFu), i);
        text += line;
    }
    return text + "</components></rootnode>";
}

class BenchBuilder : public UI::UIBuilder
{
public:
    explicit BenchBuilder(UI::SmartComponent* root) : UIBuilder(nullptr, nullptr, root, 0) {}
    UI::IParameterController* CreateParameterController(std::int32_t, juce::Component*, UI::IViewControlled*) override
    {
        // The generated labels name no parameter, so there is no controller to supply or rebind.
        return nullptr;
    }
    void RebindParameterController(UI::IParameterController*, std::int32_t) override {}
};

// What a hand-written editor would do for the same tree.
class PlainLabel : public juce::Component
{
public:
    PlainLabel(juce::Colour background, juce::String text) : mBackground(background), mText(std::move(text)) {}
    void paint(juce::Graphics& g) override
    {
        g.fillAll(mBackground);
        g.setColour(juce::Colours::white);
        // Height, white text and centring stand in for the attributes GuiText writes; change both
        // together to keep the work comparable.
        g.setFont(juce::Font().withPointHeight(10.0f));
        g.drawText(mText, getLocalBounds(), juce::Justification::centred, true);
    }

private:
    juce::Colour mBackground;
    juce::String mText;
};

void Paint(juce::Component& root)
{
    // A new cleared image per call puts the same allocation cost into both benchmarks, and the
    // software type keeps native renderers out.
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    root.paintEntireComponent(g, true);
}

struct Juce
{
    Juce() = default;
    ~Juce()
    {
        // The destructor body runs before the member below is destroyed, so these singletons go
        // while JUCE is still initialised.
        Velquin::JuceVelquinLib::ALookAndFeel::Destroy();
        Velquin::JuceVelquinLib::VelquinImageManager::Destroy();
        Velquin::JuceVelquinLib::AColour::Destroy();
    }
    juce::ScopedJuceInitialiser_GUI juce;
};

void BM_GuiXmlTree(benchmark::State& state)
{
    Juce juce;
    const int n = static_cast<int>(state.range(0));
    const std::string path =
        (std::filesystem::temp_directory_path() / ("bench-gui-" + std::to_string(n) + ".xml")).string();
    juce::File(juce::String(path)).replaceWithText(juce::String(GuiText(n)));
    for (auto _ : state)
    {
        auto root = std::make_unique<UI::SmartComponent>("root");
        root->setSize(kWidth, kHeight);
        {
            // The inner scope ends the builder before the root it points to, and both are torn
            // down inside the timed iteration.
            BenchBuilder builder(root.get());
            if (!builder.BuildUI(path, "", false))
            {
                state.SkipWithError(builder.GetLastError().c_str());
                break;
            }
            Paint(*root);
        }
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_PlainJuceTree(benchmark::State& state)
{
    Juce juce;
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        juce::Component root;
        root.setSize(kWidth, kHeight);
        std::vector<std::unique_ptr<PlainLabel>> children;
        children.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
        {
            children.push_back(std::make_unique<PlainLabel>(CellColour(i), "Item " + juce::String(i)));
            children.back()->setBounds(Cell(i, n));
            root.addAndMakeVisible(*children.back());
        }
        Paint(root);
        // The root does not own its children; detaching them together spares each child's
        // destructor from removing itself from the parent.
        root.removeAllChildren();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_GuiXmlTree)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainJuceTree)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
