// The text, image and image knob views' gallery (gallery/sliders-views.xml) over its fixture parameters:
// continuous ones, a 3-step and two 40-step ones. The cells named so are armed, hovered, disabled or put in learn mode, the
// features' hooks (value bars, markers) are drawn on the others, and the picture is compared with the
// approved PNG.
#include "jucevelquinlib/src/widgets/sliders/SliderViewsImage.h"
#include "jucevelquinlib/src/widgets/sliders/SliderViewsKnobImage.h"
#include "jucevelquinlib/src/widgets/sliders/SliderViewsText.h"
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/tests/MidiTestUtils.h"

#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ImageSlider;
using JuceVelquinLib::SoftImageKnob;
using JuceVelquinLib::TextSlider;

class SliderViewsGallery : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(1, "ViewsDepth", 0.5f).unit = "%";
        MappingTools::Mapping percent(0.0f, 100.0f);
        percent.mPrecision = 0;
        mExtras.mappings[1] = percent;
        AddParam(2, "ViewsMix", 0.25f);
        AddParam(3, "ViewsRate", 1.0f);
        AddParam(4, "ViewsZero", 0.0f);
        AddParam(5, "ViewsMode", 0.5f).items = {"-12", "0", "12"};
        TestParam& gain = AddParam(6, "ViewsGain", 0.0f);
        TestParam& coarse = AddParam(7, "ViewsCoarse", 0.5f);
        for (int i = -12; i < 28; ++i)
        {
            gain.items.push_back(std::to_string(i));
            coarse.items.push_back(std::to_string(i));
        }
    }

    void Learn(UI::IViewControlled& view)
    {
        for (UI::ParamControllerEntry& entry : view.GetEntries())
        {
            entry.midi.mManager = &mManager;
            entry.midi.mMidiLearnOn = true;
        }
    }

    template <typename T>
    T& Cell(const char* name)
    {
        T* found = Find<T>(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    ShippedFontsFolder mFonts;
    TestMidiAssignmentManager mManager;
};

TEST_F(SliderViewsGallery, LooksOfTextAndImageViews)
{
    mRoot = std::make_unique<UI::SmartComponent>("root");
    mRoot->setSize(440, 400);
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
    mBuilder->names = mNames;
    const std::string folder = VELQUIN_TEST_DATA_DIR "/../../src/widgets/sliders/tests/gallery";
    Resources::Instance().AddNewResourcesPath(folder + "/");
    ASSERT_TRUE(mBuilder->BuildUI(folder + "/sliders-views.xml", "", false)) << mBuilder->GetLastError();

    // Armed: the corner brackets around the text.
    TextSlider& armed = Cell<TextSlider>("TextArmed");
    armed.mouseDown(MouseEventAt(armed, 5, 5));
    armed.mouseUp(MouseEventAt(armed, 5, 5));
    ASSERT_TRUE(armed.IsArmed());
    Cell<TextSlider>("TextDisabled").setEnabled(false);
    Learn(Cell<TextSlider>("TextLearn"));
    Cell<ImageSlider>("ImageDisabled").setEnabled(false);
    Learn(Cell<ImageSlider>("ImageLearn"));
    ImageSlider& hover = Cell<ImageSlider>("ImageHover");
    hover.mouseEnter(MouseEventAt(hover, 5, 5));
    // A dragged image knob shows its hover cap.
    Cell<SoftImageKnob>("KnobDragged").mIsDragging = true;

    // What features draw: the marker text, value bars one- and two-sided, a marker strip frame.
    const auto over = [&](juce::Graphics& g, juce::Component& cell, const std::function<void(juce::Graphics&)>& draw) {
        juce::Graphics::ScopedSaveState saved(g);
        g.setOrigin(cell.getPosition());
        draw(g);
    };
    const juce::Image image = PaintImage(440, 400, [&](juce::Graphics& g) {
        mRoot->paintEntireComponent(g, false);
        TextSlider& marker = Cell<TextSlider>("TextMarker");
        over(g, marker, [&](juce::Graphics& cg) {
            marker.DrawMarker(cg, 0.25f, juce::Colour(0xFFF0B43Cu), juce::Colour(0x00FFFFFFu), -1);
        });
        TextSlider& span = Cell<TextSlider>("TextSpan");
        over(g, span, [&](juce::Graphics& cg) {
            span.DrawSpan(cg, 0.0f, 0.5f, juce::Colour(0xFF4CC8E8u), juce::Colour(0x00FFFFFFu), false);
        });
        TextSlider& both = Cell<TextSlider>("TextSpanBoth");
        over(g, both, [&](juce::Graphics& cg) {
            both.DrawSpan(cg, 0.0f, -0.6f, juce::Colour(0xFFF06C8Cu), juce::Colour(0x00FFFFFFu), true);
        });
        ImageSlider& marked = Cell<ImageSlider>("ImageMarker");
        over(g, marked, [&](juce::Graphics& cg) {
            marked.DrawMarker(cg, 0.7f, juce::Colours::white, juce::Colour(0x00FFFFFFu), -1);
        });
    });
    EXPECT_TRUE(MatchesApproved(image, "sliders_views_gallery", 12, 150));
}

} // namespace
} // namespace Velquin::Testing
