// The vector views' gallery (gallery/sliders-soft.xml) over its fixture parameters: a continuous one at
// 0.7 and one at 0.3, a 3-step and a 40-step one. The cells named so are hovered, disabled or put in learn
// mode, the features' hooks are drawn on the others, and the picture is compared with the approved PNG.
#include "jucevelquinlib/src/widgets/sliders/tests/SoftSlidersTestSupport.h"

#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/tests/MidiTestUtils.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::SoftBar;
using JuceVelquinLib::SoftKnob;

// Both range extras in one value, so the single "Knob Range" cell shows end ticks and glow
// together.
constexpr std::int32_t kEndTicksAndGlow = JuceVelquinLib::kRangeEndTicks | JuceVelquinLib::kRangeGlow;

class SoftSlidersGallery : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(1, "Cont", 0.7f);
        AddParam(2, "Bip", 0.3f);
        AddParam(3, "Three", 0.5f).items = {"Off", "Half", "Full"};
        // Forty items have 39 steps between them, so 24/39 lies exactly on the item with index 24
        // and the picture doesn't depend on how a value between two items is rounded.
        TestParam& forty = AddParam(4, "Forty", 24.0f / 39.0f);
        for (int i = 0; i < 40; ++i)
            forty.items.push_back(FormatNumber(i, NumberFormat::kFixed, 0));
    }

    // Learn mode as the learn manager shows it on one control.
    void Learn(UI::IViewControlled& view)
    {
        // Every parameter entry of the view gets the flag and the manager, so a control with
        // several parameters is put in learn mode as a whole.
        for (UI::ParamControllerEntry& entry : view.GetEntries())
        {
            entry.midi.mManager = &mManager;
            entry.midi.mMidiLearnOn = true;
        }
    }

    ShippedFontsFolder mFonts;
    TestMidiAssignmentManager mManager;
};

TEST_F(SoftSlidersGallery, LooksOfKnobsAndBars)
{
    mRoot = std::make_unique<UI::SmartComponent>("root");
    // The same size is passed to PaintImage below; the two have to change together, or the picture
    // is cropped or padded.
    mRoot->setSize(620, 340);
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
    mBuilder->names = mNames;
    const std::string gallery = VELQUIN_TEST_DATA_DIR "/../../src/widgets/sliders/tests/gallery/sliders-soft.xml";
    ASSERT_TRUE(mBuilder->BuildUI(gallery, "", false)) << mBuilder->GetLastError();

    // A lambda that returns a value can't use ASSERT, so a cell that isn't found is only recorded
    // as a failure and null is returned. The HasFailure check after the lookups ends the test
    // before a null pointer is used.
    const auto knob = [&](const char* name) {
        SoftKnob* found = Find<SoftKnob>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    };
    const auto bar = [&](const char* name) {
        SoftBar* found = Find<SoftBar>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    };
    SoftKnob* hover = knob("Knob Hover");
    SoftKnob* disabledKnob = knob("Knob Disabled");
    SoftKnob* learnKnob = knob("Knob Learn");
    SoftBar* hoverBar = bar("Bar Hover");
    SoftBar* disabledBar = bar("Bar Disabled");
    SoftBar* learnBar = bar("Bar Learn");
    ASSERT_FALSE(HasFailure());
    hover->SetForcedHover(true);
    disabledKnob->setEnabled(false);
    disabledBar->setEnabled(false);
    Learn(*learnKnob);
    Learn(*learnBar);
    // This bar gets its look through a real mouse move rather than a forced hover, and the zone is
    // asserted so that a shifted layout shows up here and not just as a picture difference.
    hoverBar->mouseMove(MouseEventAt(*hoverBar, 12, 60));
    ASSERT_EQ(hoverBar->GetMouseZone(), 1);

    // The hooks, each drawn on its cell after the cell's own painting.
    const juce::Colour accent(0xFFF2C46Bu);
    const juce::Colour clear(0x00FFFFFFu);
    JuceVelquinLib::FeedbackStats region{};
    region.minimum = 0.15f;
    region.maximum = 0.85f;
    region.mean = 0.6f;
    region.minimumPosition = 0.1f;
    region.maximumPosition = 1.0f;
    // Hooks are collected first and run later inside PaintImage, because they must draw on top of
    // the finished widgets.
    std::vector<std::pair<juce::Component*, std::function<void(juce::Graphics&)>>> hooks;
    const auto hook = [&](UI::SmartComponent* cell, std::function<void(juce::Graphics&)> draw) {
        // ASSERT here leaves only this lambda, not the test. It keeps a null cell out of the list;
        // the HasFailure check after the last hook then stops the test.
        ASSERT_NE(cell, nullptr);
        hooks.emplace_back(cell, std::move(draw));
    };
    SoftKnob* span = knob("Knob Span");
    hook(span, [=](juce::Graphics& g) { span->DrawSpan(g, 0.2f, 0.5f, accent, clear, false); });
    SoftKnob* twoSided = knob("Knob Two Sided");
    // Two-sided means the length counts both ways from the start: 0.5 with 0.25 covers 0.25 to
    // 0.75.
    hook(twoSided, [=](juce::Graphics& g) { twoSided->DrawSpan(g, 0.5f, 0.25f, accent, clear, true); });
    SoftKnob* range = knob("Knob Range");
    hook(range, [=](juce::Graphics& g) { range->DrawRange(g, 0.3f, 0.75f, accent, clear, kEndTicksAndGlow); });
    SoftKnob* marker = knob("Knob Marker");
    hook(marker, [=](juce::Graphics& g) { marker->DrawMarker(g, 0.35f, accent, clear, 1); });
    SoftKnob* regionKnob = knob("Knob Region");
    hook(regionKnob,
         [=](juce::Graphics& g) { regionKnob->DrawHighlightedRegion(g, region, accent, clear, 1); });
    SoftKnob* thumbs = knob("Knob Thumbs");
    hook(thumbs, [=](juce::Graphics& g) {
        g.setColour(accent);
        for (const float v : {0.0f, 0.5f, 1.0f})
            g.fillEllipse(thumbs->GetThumbBounds(v, 8));
    });
    SoftBar* feature = bar("Bar Feature");
    hook(feature, [=](juce::Graphics& g) {
        feature->DrawRange(g, 0.2f, 0.6f, accent, clear, 0);
        feature->DrawMarker(g, 0.8f, accent, clear, 1);
    });
    SoftBar* barThumbs = bar("Bar Thumbs");
    hook(barThumbs, [=](juce::Graphics& g) {
        g.setColour(accent);
        for (const float v : {0.0f, 0.5f, 1.0f})
            g.fillRect(barThumbs->GetThumbBounds(v, 6));
    });
    SoftBar* barSpan = bar("HBar Span");
    // Drawn two-sided around the middle, from 0.2 to 0.8.
    hook(barSpan, [=](juce::Graphics& g) { barSpan->DrawSpan(g, 0.5f, 0.3f, accent, clear, true); });
    ASSERT_FALSE(HasFailure());

    const juce::Image image = PaintImage(620, 340, [&](juce::Graphics& g) {
        mRoot->paintEntireComponent(g, false);
        for (auto& [cell, draw] : hooks)
        {
            // Each cell moves the origin and narrows the clip. Without restoring both after each
            // turn, the next cell would be offset and clipped by the previous one.
            juce::Graphics::ScopedSaveState saved(g);
            // Converted through the root rather than taken from the cell's position, so that it
            // also holds for a cell nested in another component.
            const juce::Point<int> origin = mRoot->getLocalPoint(cell, juce::Point<int>());
            g.setOrigin(origin);
            // The local bounds are relative to the cell, so the origin has to be moved first. The
            // clip keeps a hook from painting over neighbouring cells.
            g.reduceClipRegion(cell->getLocalBounds());
            draw(g);
        }
    });
    EXPECT_TRUE(MatchesApproved(image, "sliders_soft_gallery", 12, 150));
}

} // namespace
} // namespace Velquin::Testing
