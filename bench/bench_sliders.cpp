// Composed sliders against plain JUCE, in windows on the display: a GUI XML of 100 softknobs (with argument 1,
// also ten of each other slider view) built through the UI builder and shown, up to its first paint, against
// 100 rotary juce::Sliders with JUCE's default look and feel built, shown and painted alike; then one full
// repaint of each window, and one drag event on a knob (sent through the window's peer, as from the X server)
// with the repaint of that knob. Painting goes into an image in software, as the window's would: the X
// server's copy of it is left out, the same for both. Teardown is outside the timing. Run in one process on
// one Xvfb display (scripts/xvfb-run.sh); the ratios of the pairs are the figures. Logging is off.
// The compositions' gallery (one slider per view and type, 208) is built and first painted against as many
// juce::Sliders, rotary and linear in turn; and one repaint of a softknob whose engine feedback keeps a
// history (its region drawn from the statistics of the samples) after a new block of samples, as the
// controller hands engine outputs on every 20 ms, against a plain juce::Slider's repaint after a new value.
#include "bench/BenchEditorWindow.h"
#include "jucevelquinlib/src/widgets/sliders/SliderFeatures.h"
#include "jucevelquinlib/src/widgets/sliders/Sliders.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace UI = Velquin::JuceVelquinLib::DeclarativeUI;
namespace LP = Velquin::JuceVelquinLib;

constexpr int kKnobs = 100;
constexpr int kColumns = 10;
constexpr int kCell = 60;
constexpr int kWidth = kColumns * kCell;
constexpr int kKnobsHeight = kKnobs / kColumns * kCell;
constexpr int kOtherRowHeight = 40;
constexpr int kEach = 10;

juce::Rectangle<int> KnobCell(int i)
{
    return {(i % kColumns) * kCell, (i / kColumns) * kCell, kCell, kCell};
}

std::string Number(int value)
{
    return juce::String(value).toStdString();
}

// The other views, ten of each in a row of their own below the knobs: tag and attributes.
struct OtherView
{
    const char* tag;
    const char* attributes;
};
// The image views draw the sliders' gallery images (BENCH_SLIDER_IMAGES).
const OtherView kOtherViews[] = {
    {"softbar", "horizontal=\"1\" bg-color=\"303440\" fg-color=\"B07CE8\""},
    {"softimageknob", "bg-image=\"views/plate.png\" center-image=\"views/cap.png\" center-image-x=\"10\" "
                      "center-image-y=\"10\" bg-color=\"303440\" fg-color=\"B07CE8\" ring-thickness=\"0.15\""},
    {"slidingknob", "bg-color=\"303440\" fg-color=\"B07CE8\" ring-thickness=\"0.3\" thumb-angle=\"0.6\""},
    {"imageslider", "image=\"views/dial.png\" image-nb=\"24\" hover-image=\"views/dialhover.png\""},
    {"textslider", "fontsize=\"12\" text-color=\"F0F0F0\" display-unit=\"1\""},
    {"imagetextslider", "image=\"views/glyphs.png\""},
};
constexpr int kOtherCount = static_cast<int>(std::size(kOtherViews));
constexpr int kHeight = kKnobsHeight + kOtherCount * kOtherRowHeight;

std::string Element(const std::string& tag, int id, const juce::Rectangle<int>& r, const std::string& attributes)
{
    // The test builder binds the component named "<letter><id>" to parameter id.
    return "<" + tag + " title=\"S" + Number(id) + "\" x=\"" + Number(r.getX()) + "\" y=\"" + Number(r.getY()) +
           "\" w=\"" + Number(r.getWidth()) + "\" h=\"" + Number(r.getHeight()) + "\" param=\"P" + Number(id) +
           "\" " + attributes + "/>";
}

std::string SliderGui(bool withOthers)
{
    std::string text =
        "<rootnode><components x=\"0\" y=\"0\" w=\"" + Number(kWidth) + "\" h=\"" + Number(kHeight) + "\">";
    for (int i = 0; i < kKnobs; ++i)
        text += Element("softknob", i + 1, KnobCell(i).reduced(4),
                        "bg-color=\"303440\" fg-color=\"B07CE8\" center-color=\"3A3E48\" center-value-color=\"F2F2F2\" "
                        "hover-color=\"18FFFFFF\"");
    for (int row = 0; withOthers && row < kOtherCount; ++row)
        for (int i = 0; i < kEach; ++i)
        {
            const juce::Rectangle<int> cell(i * kCell, kKnobsHeight + row * kOtherRowHeight, kCell, kOtherRowHeight);
            text += Element(kOtherViews[row].tag, kKnobs + row * kEach + i + 1, cell.reduced(4),
                            kOtherViews[row].attributes);
        }
    return text + "</components></rootnode>";
}

// The factory joins the builder's registry once per process.
void RegisterSlidersOnce()
{
    static const bool registered = [] {
        LP::RegisterSliders(UI::WidgetRegistry::Instance());
        return true;
    }();
    (void)registered;
}

// What the window's repaint of an area draws, into an image.
void PaintArea(juce::Component& root, juce::Rectangle<int> area)
{
    juce::Image image(juce::Image::ARGB, root.getWidth(), root.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.reduceClipRegion(area);
    root.paintEntireComponent(g, false);
}

// The composed sliders' window: the basic widgets and the sliders registered, a parameter per slider at 0.5.
struct SliderWindow : Velquin::Bench::BenchEditorWindow
{
    explicit SliderWindow(bool withOthers) : gui(SliderGui(withOthers))
    {
        RegisterSlidersOnce();
        Velquin::Resources::Instance().AddNewResourcesPath(std::string(BENCH_SLIDER_IMAGES) + "/");
        for (int id = 1; id <= kKnobs + kOtherCount * kEach; ++id)
            table.Add(id, "P" + Number(id), 0.5f).defaultValue = 0.5f;
        // The glyph read-outs show numeric items.
        for (int id = kKnobs + (kOtherCount - 1) * kEach + 1; id <= kKnobs + kOtherCount * kEach; ++id)
            table.Get(id).items = {"-12", "0", "12"};
    }
    void Build()
    {
        Show(gui, kWidth, kHeight);
        Paint();
    }
    void Paint() { PaintArea(*root, root->getLocalBounds()); }
    void TearDown()
    {
        builder.reset();
        root.reset();
    }
    juce::Component& Knob() { return *builder->GetContext().FindComponent("S1"); }

    std::string gui;
};

// The same knobs in plain JUCE code.
struct PlainWindow
{
    void Build()
    {
        root = std::make_unique<juce::Component>();
        root->setSize(kWidth, kKnobsHeight);
        for (int i = 0; i < kKnobs; ++i)
        {
            auto knob = std::make_unique<juce::Slider>(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
            knob->setRange(0.0, 1.0);
            knob->setValue(0.5, juce::dontSendNotification);
            knob->setDoubleClickReturnValue(true, 0.5);
            knob->setBounds(KnobCell(i).reduced(4));
            root->addAndMakeVisible(*knob);
            knobs.push_back(std::move(knob));
        }
        root->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        root->setVisible(true);
        Paint();
    }
    void Paint() { PaintArea(*root, root->getLocalBounds()); }
    void TearDown()
    {
        root.reset();
        knobs.clear();
    }
    juce::Component& Knob() { return *knobs.front(); }

    juce::ScopedJuceInitialiser_GUI juce;
    std::vector<std::unique_ptr<juce::Slider>> knobs;
    std::unique_ptr<juce::Component> root;
};

template <typename Window>
void BuildAndFirstPaint(benchmark::State& state, Window& window)
{
    for (auto _ : state)
    {
        window.Build();
        state.PauseTiming();
        window.TearDown();
        state.ResumeTiming();
    }
}

// How many composed sliders a built tree holds: a view the factory does not know would be a placeholder.
int CountSliders(const juce::Component& component)
{
    int count = dynamic_cast<const LP::ISlider*>(&component) != nullptr ? 1 : 0;
    for (const juce::Component* child : component.getChildren())
        count += CountSliders(*child);
    return count;
}

void BM_SliderXmlBuildAndFirstPaint(benchmark::State& state)
{
    SliderWindow window(state.range(0) != 0);
    BuildAndFirstPaint(state, window);
    window.Build();
    state.counters["sliders"] = CountSliders(*window.root);
    window.TearDown();
}

void BM_PlainSlidersBuildAndFirstPaint(benchmark::State& state)
{
    PlainWindow window;
    BuildAndFirstPaint(state, window);
}

// A built window measured, then torn down.
template <typename Window, typename Measure>
void OnBuilt(benchmark::State& state, Window&& window, Measure measure)
{
    window.Build();
    measure(state, window);
    window.TearDown();
}

template <typename Window>
void FullRepaint(benchmark::State& state, Window& window)
{
    for (auto _ : state)
        window.Paint();
}

// A press on the first knob, then one drag event per iteration, a pixel up and a pixel down in turn, each
// followed by the repaint of the knob; the release after the last.
template <typename Window>
void DragRepaint(benchmark::State& state, Window& window)
{
    juce::ComponentPeer& peer = *window.root->getPeer();
    juce::Component& knob = window.Knob();
    const juce::Rectangle<int> area = window.root->getLocalArea(&knob, knob.getLocalBounds());
    const juce::Point<float> centre = area.getCentre().toFloat();
    const auto send = [&](juce::Point<float> at, juce::ModifierKeys buttons) {
        peer.handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                              juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                              juce::Time::currentTimeMillis());
    };
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    send(centre, {});
    send(centre, left);
    bool up = true;
    for (auto _ : state)
    {
        send(centre.translated(0.0f, up ? -1.0f : 0.0f), left);
        PaintArea(*window.root, area);
        up = !up;
    }
    send(centre, {});
}

void BM_SliderXmlFullRepaint(benchmark::State& state)
{
    OnBuilt(state, SliderWindow(state.range(0) != 0), FullRepaint<SliderWindow>);
}

void BM_PlainSlidersFullRepaint(benchmark::State& state)
{
    OnBuilt(state, PlainWindow(), FullRepaint<PlainWindow>);
}

void BM_SliderXmlDragRepaint(benchmark::State& state)
{
    OnBuilt(state, SliderWindow(state.range(0) != 0), DragRepaint<SliderWindow>);
}

void BM_PlainSlidersDragRepaint(benchmark::State& state)
{
    OnBuilt(state, PlainWindow(), DragRepaint<PlainWindow>);
}


// ---- The compositions' gallery and a feedback history ----

// The gallery's parameters by the test builder's names (P<id>); the region and feedback blocks are data.
const std::pair<const char*, const char*> kGalleryParams[] = {
    {"CompValue", "P1"},      {"CompSecond", "P2"},    {"CompFeedback", "P3"}, {"CompUpper", "P4"},
    {"CompLower", "P5"},      {"CompDigit", "P6"},     {"CompAmount", "P7"},   {"CompActivated", "P8"},
    {"CompSwitch", "P9"},     {"CompRegion", "P10"},
};
constexpr int kGalleryWidth = 1288;
constexpr int kGalleryHeight = 470;
constexpr int kGalleryCells = 208;

std::string GalleryGui()
{
    std::ifstream file(std::string(BENCH_SLIDER_IMAGES) + "/sliders-compositions.xml");
    std::stringstream text;
    text << file.rdbuf();
    std::string gui = text.str();
    for (const auto& [name, id] : kGalleryParams)
    {
        const std::string from = std::string("param=\"") + name + "\"";
        const std::string to = std::string("param=\"") + id + "\"";
        for (std::size_t at = gui.find(from); at != std::string::npos; at = gui.find(from, at + to.size()))
            gui.replace(at, from.size(), to);
    }
    return gui;
}

struct GalleryWindow : Velquin::Bench::BenchEditorWindow
{
    GalleryWindow() : gui(GalleryGui())
    {
        RegisterSlidersOnce();
        Velquin::Resources::Instance().AddNewResourcesPath(std::string(BENCH_SLIDER_IMAGES) + "/");
        const float values[] = {0.65f, 0.3f, 0.85f, 0.8f, 0.2f, 7.0f / 9.0f, 0.75f, 1.0f, 0.0f, 0.0f};
        for (int id = 1; id <= 10; ++id)
            table.Add(id, "P" + Number(id), values[id - 1]);
        table.Get(6).items = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        table.Get(10).data = true;
        table.Get(10).bytes.assign(8, 0);
    }
    void Build()
    {
        Show(gui, kGalleryWidth, kGalleryHeight);
        Paint();
    }
    void Paint() { PaintArea(*root, root->getLocalBounds()); }
    void TearDown()
    {
        builder.reset();
        root.reset();
    }

    std::string gui;
};

// As many sliders in plain JUCE code, in the gallery's grid.
struct PlainGalleryWindow
{
    void Build()
    {
        root = std::make_unique<juce::Component>();
        root->setSize(kGalleryWidth, kGalleryHeight);
        for (int i = 0; i < kGalleryCells; ++i)
        {
            const bool rotary = i % 2 == 0;
            auto slider = std::make_unique<juce::Slider>(
                rotary ? juce::Slider::RotaryHorizontalVerticalDrag : juce::Slider::LinearVertical,
                juce::Slider::NoTextBox);
            slider->setRange(0.0, 1.0);
            slider->setValue(0.65, juce::dontSendNotification);
            slider->setBounds(92 + (i % 26) * 44, 46 + (i / 26) * 52, rotary ? 40 : 14, 40);
            root->addAndMakeVisible(*slider);
            sliders.push_back(std::move(slider));
        }
        root->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        root->setVisible(true);
        Paint();
    }
    void Paint() { PaintArea(*root, root->getLocalBounds()); }
    void TearDown()
    {
        root.reset();
        sliders.clear();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    std::vector<std::unique_ptr<juce::Slider>> sliders;
    std::unique_ptr<juce::Component> root;
};

void BM_CompositionsGalleryBuildAndFirstPaint(benchmark::State& state)
{
    GalleryWindow window;
    BuildAndFirstPaint(state, window);
    window.Build();
    state.counters["sliders"] = CountSliders(*window.root);
    window.TearDown();
}

void BM_PlainGallerySlidersBuildAndFirstPaint(benchmark::State& state)
{
    PlainGalleryWindow window;
    BuildAndFirstPaint(state, window);
}

// A softknob whose feedback keeps a history of 64 float samples; each iteration hands it the next block of 16, as
// the controller does, and repaints the knob.
constexpr int kHistorySamples = 16;

void BM_FeedbackHistoryRepaint(benchmark::State& state)
{
    Velquin::Bench::BenchEditorWindow window;
    RegisterSlidersOnce();
    window.table.Add(1, "P1", 0.5f);
    auto& block = window.table.Add(2, "P2");
    block.data = true;
    block.bytes.assign(kHistorySamples * sizeof(float), 0);
    window.Show(R"(<rootnode><components x="0" y="0" w="80" h="80"><softknob title="S1" x="4" y="4" w="72" h="72"
        param="P1" type="feedback" bg-color="303440" fg-color="B07CE8" feedback-history-size="64"
        feedback-color="80FF5050"><multiple_params param="P2" title="feedback"/></softknob></components></rootnode>)",
                80, 80);
    juce::Component& knob = *window.builder->GetContext().FindComponent("S1");
    const juce::Rectangle<int> area = window.root->getLocalArea(&knob, knob.getLocalBounds());
    std::vector<float> samples(kHistorySamples);
    int tick = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kHistorySamples; ++i)
            samples[static_cast<std::size_t>(i)] = 0.5f + 0.4f * std::sin(0.05f * static_cast<float>(tick * kHistorySamples + i));
        window.table.SetData(0, 2, samples.data(), samples.size() * sizeof(float));
        PaintArea(*window.root, area);
        ++tick;
    }
    // The samples the history holds: a knob that never received a block would have none.
    if (const auto* feedback = dynamic_cast<const LP::WithFeedback*>(&knob))
        state.counters["history"] = static_cast<double>(feedback->mHistory.size());
    window.builder.reset();
    window.root.reset();
}

void BM_PlainSliderValueRepaint(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Component root;
    root.setSize(80, 80);
    juce::Slider slider(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setRange(0.0, 1.0);
    slider.setBounds(4, 4, 72, 72);
    root.addAndMakeVisible(slider);
    root.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    root.setVisible(true);
    int tick = 0;
    for (auto _ : state)
    {
        slider.setValue(0.5 + 0.4 * std::sin(0.05 * tick++), juce::dontSendNotification);
        PaintArea(root, slider.getBounds());
    }
}

} // namespace

BENCHMARK(BM_SliderXmlBuildAndFirstPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSlidersBuildAndFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SliderXmlFullRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSlidersFullRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SliderXmlDragRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSlidersDragRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompositionsGalleryBuildAndFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGallerySlidersBuildAndFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeedbackHistoryRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSliderValueRepaint)->Unit(benchmark::kMicrosecond);
