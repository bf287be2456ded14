// Frames of an editor with an open popup of N widgets, one widget changing per frame: the popup as the
// cached component (only the dirty area painted again into its image, then the image handed to the
// component layer) against the same subtree as plain JUCE components, painted whole every frame.
// Run on one Xvfb display (scripts/xvfb-run.sh) with the other benchmarks' settings; logging is off.
#include "jucevelquinlib/src/widgets/ATopLevelComponent.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace {

namespace UI = Velquin::JuceVelquinLib::DeclarativeUI;
using Velquin::JuceVelquinLib::ATopLevelComponent;

constexpr int kWidth = 800;
constexpr int kHeight = 500;
constexpr int kPopupWidth = 480;
constexpr int kPopupHeight = 320;
constexpr int kColumns = 8;

juce::Rectangle<int> Cell(int i, int n)
{
    const int rows = (n + kColumns - 1) / kColumns;
    const int w = kPopupWidth / kColumns;
    const int h = kPopupHeight / rows;
    return {(i % kColumns) * w + 2, (i / kColumns) * h + 2, w - 4, h - 4};
}

// A widget painted as the library's labels are: a filled rounded box and a text.
class PlainWidget : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        g.setColour(juce::Colour(0xFF3A3D45u));
        g.fillRoundedRectangle(getLocalBounds().toFloat(), 3.0f);
        g.setColour(juce::Colours::white);
        g.setFont(11.0f);
        g.drawText(text, getLocalBounds(), juce::Justification::centred, true);
    }
    juce::String text{"Item"};
};

class SmartWidget : public UI::SmartComponent
{
public:
    SmartWidget() : SmartComponent("w") {}
    void paint(juce::Graphics& g) override
    {
        g.setColour(juce::Colour(0xFF3A3D45u));
        g.fillRoundedRectangle(getLocalBounds().toFloat(), 3.0f);
        g.setColour(juce::Colours::white);
        g.setFont(11.0f);
        g.drawText(text, getLocalBounds(), juce::Justification::centred, true);
    }
    juce::String text{"Item"};
};

void BM_CachedPopupFrame(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const int n = static_cast<int>(state.range(0));
    UI::SmartComponent root("root");
    root.setBounds(0, 0, kWidth, kHeight);
    auto* popup = new ATopLevelComponent("Popup", false, false, true, false, true);
    popup->setBounds(0, 0, kPopupWidth, kPopupHeight);
    root.addChildComponent(popup);
    root.AddOwnedChild(popup);
    std::vector<SmartWidget*> widgets;
    for (int i = 0; i < n; ++i)
    {
        auto* widget = new SmartWidget();
        widget->setBounds(Cell(i, n));
        popup->addAndMakeVisible(widget);
        popup->AddOwnedChild(widget);
        widgets.push_back(widget);
    }
    popup->UpdateAfterChildrenLoading();
    popup->Show(std::string());
    popup->OpenGLContextCreated(); // the cache as under the view's OpenGL context
    juce::Image frame(juce::Image::ARGB, kWidth, kHeight, true, juce::SoftwareImageType());
    int step = 0;
    for (auto _ : state)
    {
        SmartWidget* changed = widgets[static_cast<std::size_t>(step++ % n)];
        changed->text = step % 2 == 0 ? "Item" : "Changed";
        changed->repaint();
        popup->GetCachedImage()->Refresh(); // the rendering thread's part before the upload
        juce::Graphics g(frame);
        g.reduceClipRegion(popup->getBoundsInParent());
        root.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(frame.getPixelAt(1, 1));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PlainSubtreeFrame(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const int n = static_cast<int>(state.range(0));
    juce::Component root;
    root.setBounds(0, 0, kWidth, kHeight);
    juce::Component popup;
    popup.setBounds(0, 0, kPopupWidth, kPopupHeight);
    root.addAndMakeVisible(popup);
    std::vector<std::unique_ptr<PlainWidget>> widgets;
    for (int i = 0; i < n; ++i)
    {
        widgets.push_back(std::make_unique<PlainWidget>());
        widgets.back()->setBounds(Cell(i, n));
        popup.addAndMakeVisible(*widgets.back());
    }
    juce::Image frame(juce::Image::ARGB, kWidth, kHeight, true, juce::SoftwareImageType());
    int step = 0;
    for (auto _ : state)
    {
        PlainWidget& changed = *widgets[static_cast<std::size_t>(step++ % n)];
        changed.text = step % 2 == 0 ? "Item" : "Changed";
        juce::Graphics g(frame);
        g.reduceClipRegion(popup.getBoundsInParent());
        root.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(frame.getPixelAt(1, 1));
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_CachedPopupFrame)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSubtreeFrame)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
