// The image strip views: the attribute table, the frame count from the strip's name, the frame of a value,
// the hover strip, hits on the opaque pixels, the marker rectangle and its scale, the errors, and the glyph
// read-out of a discrete parameter's item.
#include "jucevelquinlib/src/widgets/sliders/SliderViewsImage.h"
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ImageSlider;
using JuceVelquinLib::ImageTextSlider;

constexpr std::int32_t kLevel = 1;
constexpr std::int32_t kSteps = 2;

// Frame k of a strip is a flat square of grey level k, with a transparent top-left quarter whose corner
// pixel has alpha 63 and the next one alpha 64.
class ImageSliderTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(kLevel, "Level", 0.0f);
        AddParam(kSteps, "Steps", 0.0f);
    }

    void Strip(const std::string& stem, int first, int last, int size = 20)
    {
        for (int k = first; k <= last; ++k)
            WriteImage(stem + std::to_string(k) + ".png", size, size, [&](juce::Graphics& g) {
                g.fillAll(juce::Colour::greyLevel(static_cast<float>(k) / 255.0f));
            });
    }

    ImageSlider* One(const std::string& attributes, const std::string& tag = "imageslider",
                     const std::string& geometry = R"(x="0" y="0" w="40" h="40")")
    {
        if (!Build("<" + tag + " title=\"I\" " + geometry + " param=\"Level\" " + attributes + "/>"))
            return nullptr;
        return Find<ImageSlider>("I");
    }
};

TEST_F(ImageSliderTest, AttributeTableInItsOrder)
{
    Strip("knob", 1, 1);
    for (const char* tag : {"imageslider", "imagetextslider"})
    {
        ImageSlider* slider = One(R"(image="knob.png" image-nb="1")", tag);
        ASSERT_NE(slider, nullptr) << tag << ": " << Error();
        const UI::AttributeRegistry& table = slider->GetAttributeRegistry();
        EXPECT_EQ(table.GetClassName(), tag);
        const std::pair<const char*, std::int64_t> rows[] = {{"image-nb", 1},  {"marker-image-nb", 0},
                                                              {"marker-x", 0},  {"marker-y", 0},
                                                              {"marker-w", 0},  {"marker-h", 0}};
        for (const auto& [name, value] : rows)
        {
            const UI::AttributeAccessor& accessor = table.GetAccessor(name);
            EXPECT_EQ(accessor.kind, UI::AttributeKind::Int) << name;
            EXPECT_EQ(accessor.defaultValue.ToInt(), value) << name;
        }
        EXPECT_EQ(table.GetAccessor("type").defaultValue.ToString(), "");
        // The strips are read from XML only.
        for (const char* name : {"image", "hover-image", "marker-image"})
            EXPECT_THROW(table.GetAccessor(name), std::out_of_range) << name;
        slider->SetAttribute("marker-x", UI::AttributeValue(std::int64_t{7}));
        EXPECT_EQ(slider->GetAttribute("marker-x").ToInt(), 7);
    }
}

TEST_F(ImageSliderTest, FrameCountFromTheStripName)
{
    Strip("knob_64", 1, 1);
    Strip("knob", 1, 1);
    Strip("knob_6x", 1, 1);
    struct Case
    {
        const char* attributes;
        std::int32_t frames; // 0: refused
        const char* error;
    };
    const Case cases[] = {
        {R"(image="knob_64.png")", 64, ""},
        {R"(image="knob_64.png" image-nb="32")", 32, ""},
        {R"(image="knob_64.png" image-nb="4*4")", 16, ""},
        {R"(image="knob.png")", 0, "I: Attribute (image-nb) required not defined"},
        {R"(image="knob_6x.png")", 0, "I: Attribute (image-nb) required not defined"},
        {R"(image-nb="3")", 0, "I: Attribute (image) required not defined"},
        {R"(image="none.png" image-nb="3")", 0, "Can't find image strip none.png for slider I"},
        {R"(image="knob.png" image-nb="3" hover-image="none.png")", 0,
         "Can't find (hover) image strip none.png for slider I"},
        {R"(image="knob.png" image-nb="3" marker-image="none_4.png")", 0,
         "Can't find marker image strip none_4.png for slider I"},
        {R"(image="knob.png" image-nb="3" marker-image="knob.png")", 0,
         "I: Attribute (marker-image-nb) required not defined"},
    };
    for (const Case& c : cases)
    {
        ImageSlider* slider = One(c.attributes);
        if (c.frames == 0)
        {
            EXPECT_EQ(slider, nullptr) << c.attributes;
            EXPECT_NE(Error().find(c.error), std::string::npos) << c.attributes << ": " << Error();
            continue;
        }
        ASSERT_NE(slider, nullptr) << c.attributes << ": " << Error();
        EXPECT_EQ(slider->GetImageCount(), c.frames) << c.attributes;
    }
}

TEST_F(ImageSliderTest, FrameOfTheValue)
{
    Strip("knob", 1, 64, 4);
    struct Case
    {
        float value;
        const char* attributes;
        std::int32_t frame;
    };
    const Case cases[] = {
        {0.0f, "", 1}, {1.0f, "", 64}, {0.5f, "", 33}, {0.999f, "", 64}, {0.0f, R"(reverse="1")", 64},
    };
    for (const Case& c : cases)
    {
        mTable.Get(kLevel).value = c.value;
        ImageSlider* slider = One(std::string(R"(image="knob.png" image-nb="64" )") + c.attributes);
        ASSERT_NE(slider, nullptr) << Error();
        EXPECT_EQ(slider->GetCurrentFrame(), c.frame) << c.value << " " << c.attributes;
        // The painted frame is that frame's grey.
        const juce::Image image = PaintImage(40, 40, [&](juce::Graphics& g) { slider->paintEntireComponent(g, false); });
        EXPECT_EQ(image.getPixelAt(20, 20).getRed(), c.frame) << c.value;
    }
    ImageSlider* slider = One(R"(image="knob.png" image-nb="64")");
    ASSERT_NE(slider, nullptr) << Error();
    mTable.SetValue(0, kLevel, 0.5f);
    EXPECT_EQ(slider->GetCurrentFrame(), 33);
}

TEST_F(ImageSliderTest, HoverStripOnlyWhileHovered)
{
    Strip("knob", 1, 2);
    Strip("lit", 1, 2);
    for (int k = 1; k <= 2; ++k)
        WriteImage("lit" + std::to_string(k) + ".png", 20, 20,
                   [](juce::Graphics& g) { g.fillAll(juce::Colour(0xFFFF0000u)); });
    ImageSlider* slider = One(R"(image="knob.png" image-nb="2" hover-image="lit.png")");
    ASSERT_NE(slider, nullptr) << Error();
    const auto centre = [&] {
        return PaintImage(40, 40, [&](juce::Graphics& g) { slider->paintEntireComponent(g, false); })
            .getPixelAt(20, 20);
    };
    EXPECT_EQ(centre().getRed(), 1);
    slider->mouseEnter(MouseEventAt(*slider, 5, 5));
    EXPECT_EQ(centre().getRed(), 255);
    slider->mouseExit(MouseEventAt(*slider, 5, 5));
    EXPECT_EQ(centre().getRed(), 1);
}

TEST_F(ImageSliderTest, HitsFollowTheOpaquePixels)
{
    // A 20-pixel frame with a transparent top-left quarter; two of its pixels have alpha 63 and 64.
    juce::Image frame(juce::Image::ARGB, 20, 20, true, juce::SoftwareImageType());
    frame.clear(frame.getBounds(), juce::Colours::white);
    frame.clear({0, 0, 10, 10}, juce::Colours::transparentBlack);
    frame.setPixelAt(2, 2, juce::Colours::white.withAlpha(static_cast<juce::uint8>(63)));
    frame.setPixelAt(4, 4, juce::Colours::white.withAlpha(static_cast<juce::uint8>(64)));
    WriteImage("shape1.png", 20, 20, [&](juce::Graphics& g) { g.drawImageAt(frame, 0, 0); });
    WriteImage("hovered1.png", 20, 20, [](juce::Graphics& g) { g.fillAll(juce::Colours::white); });

    ImageSlider* slider =
        One(R"(image="shape.png" image-nb="1" hover-image="hovered.png" alpha-hit-test="1")", "imageslider",
            R"(x="0" y="0" w="40" h="40")");
    ASSERT_NE(slider, nullptr) << Error();
    // Component pixels map to frame pixels at half scale.
    EXPECT_FALSE(slider->hitTest(2, 2));
    EXPECT_FALSE(slider->hitTest(4, 4));   // alpha 63
    EXPECT_TRUE(slider->hitTest(8, 8));    // alpha 64
    EXPECT_TRUE(slider->hitTest(30, 30));
    EXPECT_FALSE(slider->hitTest(-2, 30));
    EXPECT_FALSE(slider->hitTest(30, 40));
    // Hovered, the hits still follow the normal strip.
    slider->mouseEnter(MouseEventAt(*slider, 5, 5));
    EXPECT_FALSE(slider->hitTest(2, 2));

    // "alpha-hit-test" is on unless the element turns it off.
    slider = One(R"(image="shape.png" image-nb="1" alpha-hit-test="0")");
    ASSERT_NE(slider, nullptr) << Error();
    EXPECT_TRUE(slider->hitTest(2, 2));
}

TEST_F(ImageSliderTest, MarkerRectangleAndScale)
{
    Strip("knob", 1, 1);
    Strip("mark_16", 1, 16, 12);
    ImageSlider* slider =
        One(R"(image="knob.png" image-nb="1" marker-image="mark_16.png" marker-x="10" marker-y="4")", "imageslider",
            R"(x="0" y="0" w="100" h="100")");
    ASSERT_NE(slider, nullptr) << Error();
    EXPECT_EQ(slider->GetMarkerImageCount(), 16);
    // The size of the first frame (mark_161.png) when marker-w and marker-h are not given.
    EXPECT_EQ(slider->GetMarkerBounds(), juce::Rectangle<int>(10, 4, 12, 12));
    slider->setSize(200, 200);
    EXPECT_EQ(slider->GetMarkerBounds(), juce::Rectangle<int>(20, 8, 24, 24));

    // The marker frame of a value, tinted by the overlay colour.
    slider->setSize(100, 100);
    const juce::Image image = PaintImage(100, 100, [&](juce::Graphics& g) {
        g.fillAll(juce::Colours::black);
        slider->DrawMarker(g, 0.5f, juce::Colours::white, juce::Colour(0x00FFFFFFu), -1);
    });
    EXPECT_EQ(image.getPixelAt(16, 10).getRed(), 9); // frame 9 of 16
    EXPECT_EQ(image.getPixelAt(5, 5).getRed(), 0);

    // Without a marker strip nothing is drawn.
    slider = One(R"(image="knob.png" image-nb="1")");
    ASSERT_NE(slider, nullptr) << Error();
    const juce::Image none = PaintImage(40, 40, [&](juce::Graphics& g) {
        g.fillAll(juce::Colours::black);
        slider->DrawMarker(g, 0.5f, juce::Colours::white, juce::Colour(0x00FFFFFFu), -1);
    });
    EXPECT_TRUE(SameImage(none, PaintImage(40, 40, [](juce::Graphics& g) { g.fillAll(juce::Colours::black); })));
}

// A slider asked for its marker before the GUI finished loading has no reference height yet: design size.
TEST_F(ImageSliderTest, MarkerBeforeTheReferenceHeight)
{
    Strip("knob", 1, 1);
    Strip("mark", 1, 4, 12);
    ImageSlider* slider = One(R"(image="knob.png" image-nb="1" marker-image="mark.png" marker-image-nb="4")");
    ASSERT_NE(slider, nullptr) << Error();
    slider->mInitialHeight = 0;
    EXPECT_EQ(slider->GetMarkerBounds(), juce::Rectangle<int>(0, 0, 12, 12));
}

TEST_F(ImageSliderTest, GlyphFramesOfAnItem)
{
    struct Case
    {
        const char* text;
        std::vector<std::int32_t> frames;
    };
    const Case cases[] = {
        {"7", {11, 0, 7}},    {"-7", {10, 0, 7}},   {"42", {11, 4, 2}},  {"-42", {10, 4, 2}},
        {"123", {11, 1, 2}},  {"0", {11, 10, 11}},  {"-12", {10, 1, 2}}, {"5", {11, 0, 5}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageTextSlider::GlyphFrames(c.text), c.frames) << c.text;
}

TEST_F(ImageSliderTest, GlyphReadOut)
{
    // Glyph k is a bar of height 10 and width k + 2 in grey level 10 + k.
    for (int k = 0; k <= 11; ++k)
        WriteImage("glyphs" + std::to_string(k) + ".png", k + 2, 10, [k](juce::Graphics& g) {
            g.fillAll(juce::Colour::greyLevel(static_cast<float>(10 + k) / 255.0f));
        });
    mTable.Get(kLevel).items = {"-12", "0", "5"};
    ImageSlider* slider = One(R"(image="glyphs.png")", "imagetextslider", R"(x="0" y="0" w="100" h="20")");
    ASSERT_NE(slider, nullptr) << Error();
    auto* glyphs = dynamic_cast<ImageTextSlider*>(slider);
    ASSERT_NE(glyphs, nullptr);
    EXPECT_FLOAT_EQ(glyphs->GetGlyphHeightRatio(), 0.5f);
    // The reference height is recorded as every slider's.
    EXPECT_EQ(glyphs->mInitialHeight, 20);

    const auto greys = [&] {
        const juce::Image image =
            PaintImage(100, 20, [&](juce::Graphics& g) { g.fillAll(juce::Colours::black); slider->paintEntireComponent(g, false); });
        std::vector<int> seen;
        for (int x = 0; x < 100; ++x)
        {
            const int grey = image.getPixelAt(x, 10).getRed();
            if (grey != 0 && (seen.empty() || seen.back() != grey))
                seen.push_back(grey);
        }
        return seen;
    };
    // Left at 7, middle centred in the 85-pixel span, right ending at 92: frames 10, 1, 2.
    EXPECT_EQ(greys(), (std::vector<int>{20, 11, 12}));
    mTable.SetValue(0, kLevel, 0.5f);
    EXPECT_EQ(greys(), (std::vector<int>{21, 20, 21}));
    mTable.SetValue(0, kLevel, 1.0f);
    EXPECT_EQ(greys(), (std::vector<int>{21, 10, 15}));

    // Glyph frames are no hit shape: the whole read-out takes the mouse.
    EXPECT_TRUE(slider->hitTest(1, 1));

    // A continuous parameter shows nothing.
    mTable.Get(kLevel).items.clear();
    slider = One(R"(image="glyphs.png")", "imagetextslider", R"(x="0" y="0" w="100" h="20")");
    ASSERT_NE(slider, nullptr) << Error();
    EXPECT_TRUE(greys().empty());
}

} // namespace
} // namespace Velquin::Testing
