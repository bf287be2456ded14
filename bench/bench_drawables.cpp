// N styled drawables (gradient, rounded border, text) painted through ADrawable, against the same look drawn
// with plain juce::Graphics calls, into a software image. The ratio of the two is the drawables' overhead.
#include "jucevelquinlib/src/ADrawable.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/AFont.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace {

using Velquin::JuceVelquinLib::ADrawable;
using Velquin::JuceVelquinLib::kNoColour;

constexpr int kWidth = 120;
constexpr int kHeight = 40;
// These two must stay equal to bg-color and border-color in MakeDrawable's XML, or the two
// benchmarks would no longer draw the same look.
const juce::Colour kBackground(0xFF3A6EA5u);
const juce::Colour kBorder(0xFFE0E0E0u);

// Read from a GUI XML element, as the UI builder does.
std::unique_ptr<ADrawable> MakeDrawable()
{
    Velquin::XmlTextDocument xml(R"(<drawable bg-color="FF3A6EA5" gradient-size="1" rounded-corners-size="8"
        border-color="FFE0E0E0" border-thickness="2" border-resize="0" text="Caption" text-color="FFFFFFFF"/>)",
                                 false);
    Velquin::JuceVelquinLib::DeclarativeUI::XmlBuildContext context;
    auto drawable = std::make_unique<ADrawable>("bench");
    drawable->SetParentSize(kWidth, kHeight);
    ADrawable::GetDrawableAttribute(xml.GetFirstNode(), *drawable, context, true);
    return drawable;
}

// Made for each run: JUCE and the shared colours and fonts go before the process's static objects do.
struct Fixture
{
    Fixture()
    {
        // As many drawables as the registered argument, so each is painted once per iteration.
        for (int i = 0; i < 64; ++i)
            drawables.push_back(MakeDrawable());
    }
    ~Fixture()
    {
        // The drawables go first, so none is left when the shared fonts and colours are destroyed.
        // All of this runs while JUCE is still up, since members are destroyed only after this
        // body.
        drawables.clear();
        Velquin::JuceVelquinLib::AFont::Destroy();
        Velquin::JuceVelquinLib::AColour::Destroy();
    }
    // Declared first, so that JUCE is started before the image is made and shut down after the
    // other members are gone.
    juce::ScopedJuceInitialiser_GUI juce;
    std::vector<std::unique_ptr<ADrawable>> drawables;
    juce::Image image{juce::Image::ARGB, kWidth, kHeight, true, juce::SoftwareImageType()};
};

void BM_DrawablesThroughADrawable(benchmark::State& state)
{
    Fixture f;
    const auto count = static_cast<std::size_t>(state.range(0));
    for (auto _ : state)
    {
        juce::Graphics g(f.image);
        for (std::size_t i = 0; i < count; ++i)
        {
            // The index wraps round, so a count of 100 would paint the first 36 drawables twice.
            ADrawable& d = *f.drawables[i % f.drawables.size()];
            d.DrawBackground(g, false, false, kNoColour, true);
            d.DrawBorder(g);
            d.DrawText(g, false);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

void BM_DrawablesWithPlainGraphics(benchmark::State& state)
{
    Fixture f;
    const auto count = static_cast<std::size_t>(state.range(0));
    // Made once outside the loop, so creating the font is not part of the plain figure.
    const juce::Font font(15.0f);
    for (auto _ : state)
    {
        juce::Graphics g(f.image);
        for (std::size_t i = 0; i < count; ++i)
        {
            // The gradient runs from the lighter colour at the bottom edge (y = 40) to the darker
            // one at the top (y = 0).
            g.setGradientFill(juce::ColourGradient(kBackground.brighter(0.1f), 0.0f, kHeight, kBackground.darker(0.1f),
                                                   0.0f, 0.0f, false));
            juce::Path shape;
            shape.addRoundedRectangle(0.0f, 0.0f, kWidth, kHeight, 8.0f);
            g.fillPath(shape);
            g.setColour(kBorder);
            juce::Path border;
            // A stroke lies half on each side of its path. Moving the path in by 1 keeps the
            // border of width 2 wholly inside the 120 by 40 image.
            border.addRoundedRectangle(1.0f, 1.0f, kWidth - 2.0f, kHeight - 2.0f, 8.0f);
            g.strokePath(border, juce::PathStrokeType(2.0f));
            g.setColour(juce::Colours::white);
            g.setFont(font);
            g.drawText("Caption", 0, 0, kWidth, kHeight, juce::Justification::centred, false);
        }
    }
    // Counted in drawables, as in the other benchmark, so the two item rates can be divided
    // directly.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

BENCHMARK(BM_DrawablesThroughADrawable)->Arg(64);
BENCHMARK(BM_DrawablesWithPlainGraphics)->Arg(64);

} // namespace
