// The knobs derived from the vector knob: the image knob's attribute table, its centre and span images,
// their defaults, sizes and errors; the sliding knob's table, its thumb along the ring and its errors.
#include "jucevelquinlib/src/widgets/sliders/SliderViewsKnobImage.h"
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"

#include <string>
#include <utility>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::SlidingKnob;
using JuceVelquinLib::SoftImageKnob;

// Id the fixture registers under the name "Level"; the XML refers to the parameter by that name,
// never by this number.
constexpr std::int32_t kLevel = 1;

// Each test describes a component as one XML element, builds it on the parameter and images
// prepared in SetUp, and then questions the built object directly. Every component has the title
// K, so a test takes a fresh pointer from One after each build instead of keeping the earlier one.
class ImageKnobsTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(kLevel, "Level", 0.5f);
        // The images are flat and opaque in different primary colours, so one channel of one pixel
        // tells which file was drawn. The 20 by 10 shape is not square, which makes swapped width
        // and height show up in the bounds.
        WriteImage("cap.png", 20, 10, [](juce::Graphics& g) { g.fillAll(juce::Colour(0xFFFF0000u)); });
        WriteImage("caphover.png", 20, 10, [](juce::Graphics& g) { g.fillAll(juce::Colour(0xFF00FF00u)); });
        WriteImage("glow.png", 10, 10, [](juce::Graphics& g) { g.fillAll(juce::Colour(0xFF0000FFu)); });
    }

    // Builds one element in a 100 by 100 box at the origin, which makes later sizes easy to read
    // as scale factors. The attributes are pasted in unchanged, so the caller supplies their
    // quotes, and T has to match the tag. Returns null when the build is refused; callers assert
    // on that and print Error() for the reason.
    template <typename T>
    T* One(const std::string& tag, const std::string& attributes)
    {
        if (!Build("<" + tag + " title=\"K\" x=\"0\" y=\"0\" w=\"100\" h=\"100\" param=\"Level\" " + attributes + "/>"))
            return nullptr;
        return Find<T>("K");
    }
};

TEST_F(ImageKnobsTest, AttributeTablesInTheirOrder)
{
    SoftImageKnob* knob = One<SoftImageKnob>("softimageknob", R"(center-image="cap.png")");
    ASSERT_NE(knob, nullptr) << Error();
    const UI::AttributeRegistry& table = knob->GetAttributeRegistry();
    EXPECT_EQ(table.GetClassName(), "softimageknob");
    struct Row
    {
        const char* name;
        UI::AttributeKind kind;
        UI::AttributeValue defaultValue;
    };
    // Width and height default to -1 rather than 0: with neither given, the image keeps its own
    // size. Both colour defaults are white with zero alpha.
    const Row rows[] = {
        {"center-image", UI::AttributeKind::String, std::string()},
        {"center-hover-image", UI::AttributeKind::String, std::string()},
        {"span-hover-image", UI::AttributeKind::String, std::string()},
        {"bg-image-color", UI::AttributeKind::Colour, juce::Colour(0x00FFFFFFu)},
        {"span-hover-image-color", UI::AttributeKind::Colour, juce::Colour(0x00FFFFFFu)},
        {"center-image-x", UI::AttributeKind::Int, std::int64_t{0}},
        {"center-image-y", UI::AttributeKind::Int, std::int64_t{0}},
        {"center-image-w", UI::AttributeKind::Int, std::int64_t{-1}},
        {"center-image-h", UI::AttributeKind::Int, std::int64_t{-1}},
        {"type", UI::AttributeKind::String, std::string()},
    };
    for (const Row& row : rows)
    {
        const UI::AttributeAccessor& accessor = table.GetAccessor(row.name);
        EXPECT_EQ(accessor.kind, row.kind) << row.name;
        EXPECT_TRUE(accessor.defaultValue == row.defaultValue) << row.name;
    }
    // GetAccessor throws for a name the table lacks, so the lookup alone proves that the entry is
    // there.
    EXPECT_NO_THROW(table.GetAccessor("center-color")); // the vector knob's entries come first

    SlidingKnob* sliding = One<SlidingKnob>("slidingknob", "");
    ASSERT_NE(sliding, nullptr) << Error();
    const UI::AttributeRegistry& slidingTable = sliding->GetAttributeRegistry();
    EXPECT_EQ(slidingTable.GetClassName(), "slidingknob");
    EXPECT_EQ(slidingTable.GetAccessor("thumb-angle").kind, UI::AttributeKind::Double);
    // The float literal is widened to double for the comparison, so the default has to match that
    // float value, not a more precise decimal.
    EXPECT_DOUBLE_EQ(slidingTable.GetAccessor("thumb-angle").defaultValue.ToFloat(), 0.15707964f);
    const UI::AttributeAccessor& position = slidingTable.GetAccessor("thumb-position");
    EXPECT_EQ(position.kind, UI::AttributeKind::Int);
    EXPECT_EQ(position.defaultValue.ToInt(), 0);
    // The converter is called just below, so the test must stop here if this entry has none.
    ASSERT_TRUE(position.fromText);
    // The converter turns the word into the integer the attribute stores; its second argument is
    // the component title.
    sliding->SetAttribute("thumb-position", position.fromText("left", "K"));
    EXPECT_EQ(sliding->GetThumbPosition(), SlidingKnob::kThumbLeft);
    // The words are matched with their case: "left" is accepted above, "Left" throws.
    EXPECT_THROW(position.fromText("Left", "K"), Velquin::CException);
}

TEST_F(ImageKnobsTest, CentreImagesAndTheirSize)
{
    // Only the centre image: its hover look is the same file, at the image's own size.
    SoftImageKnob* knob = One<SoftImageKnob>("softimageknob", R"(center-image="cap.png" center-image-x="10")");
    ASSERT_NE(knob, nullptr) << Error();
    EXPECT_EQ(knob->GetImageName("center-hover-image"), knob->GetImageName("center-image"));
    // The x offset comes from the attribute, while 20 by 10 comes from the file because no width
    // or height was given.
    EXPECT_EQ(knob->GetCenterImageDesignBounds(), juce::Rectangle<int>(10, 0, 20, 10));
    // Drawn scaled with the height relative to the height when loaded.
    knob->setSize(200, 200);
    // The knob was loaded 100 high and is now 200, so the scale is 2 and the design rectangle (10,
    // 0, 20, 10) lands on x 20 to 59 and y 0 to 19. The first two probes lie just inside that
    // area, the last two just outside its right and bottom edges.
    const juce::Image image = PaintImage(200, 200, [&](juce::Graphics& g) {
        g.fillAll(juce::Colours::black);
        knob->DrawCenter(g, false, true);
    });
    EXPECT_EQ(image.getPixelAt(21, 1).getRed(), 255);
    EXPECT_EQ(image.getPixelAt(59, 19).getRed(), 255);
    EXPECT_EQ(image.getPixelAt(61, 10).getRed(), 0);
    EXPECT_EQ(image.getPixelAt(30, 21).getRed(), 0);
    // Red under hover confirms that the centre image stands in when no hover image is named.
    const juce::Image hovered = PaintImage(200, 200, [&](juce::Graphics& g) {
        g.fillAll(juce::Colours::black);
        knob->DrawCenter(g, true, true);
    });
    EXPECT_EQ(hovered.getPixelAt(30, 10).getRed(), 255);

    knob = One<SoftImageKnob>("softimageknob",
                              R"(center-image="cap.png" center-hover-image="caphover.png" center-image-w="40")");
    ASSERT_NE(knob, nullptr) << Error();
    // Width and height are resolved separately: 40 is given, 10 still comes from the file.
    EXPECT_EQ(knob->GetCenterImageDesignBounds(), juce::Rectangle<int>(0, 0, 40, 10));
    const juce::Image green = PaintImage(100, 100, [&](juce::Graphics& g) {
        g.fillAll(juce::Colours::black);
        knob->DrawCenter(g, true, true);
    });
    // Pixel 35 lies beyond the file's own 20 columns, so green here proves both the stretch to 40
    // and the choice of the hover file.
    EXPECT_EQ(green.getPixelAt(35, 5).getGreen(), 255);

    // No centre image at all is a knob without an image centre.
    EXPECT_NE(One<SoftImageKnob>("softimageknob", ""), nullptr) << Error();
}

TEST_F(ImageKnobsTest, RefusedAttributes)
{
    struct Case
    {
        const char* tag;
        const char* attributes;
        const char* error;
    };
    // Each row has a single reason to be refused; the second one names a valid centre image so
    // that the hover image is what fails. "Centered" is refused for its capital, since the
    // lower-case word is valid.
    const Case cases[] = {
        {"softimageknob", R"(center-image="none.png")", "Can't find center-image none.png for component K"},
        {"softimageknob", R"(center-image="cap.png" center-hover-image="none.png")",
         "Can't find center-hover-image none.png for component K"},
        {"softimageknob", R"(span-hover-image="none.png")", "Can't find span-hover-image none.png for component K"},
        {"slidingknob", R"(bipolar="1")", "K: SlidingKnob can't be bipolar."},
        {"slidingknob", R"(thumb-position="Centered")", "K: thumb-position unknown: 'Centered'."},
    };
    for (const Case& c : cases)
    {
        // The leading std::string makes the whole chain string concatenation; two plain character
        // pointers could not be added.
        EXPECT_FALSE(Build(std::string("<") + c.tag + R"( title="K" x="0" y="0" w="100" h="100" param="Level" )" +
                           c.attributes + "/>"))
            << c.attributes;
        // The message is searched for as a part of Error(), so text around it does not matter.
        EXPECT_NE(Error().find(c.error), std::string::npos) << c.attributes << ": " << Error();
    }
}

TEST_F(ImageKnobsTest, ThumbSlidesAlongTheRing)
{
    // With the default angle A the thumb is thumb-angle / (2A) of the range long.
    struct Case
    {
        const char* position;
        float value;
        // Expected start as a fraction of the ring; the expected length is t in every row.
        float start;
    };
    SlidingKnob* knob = One<SlidingKnob>("slidingknob", "");
    ASSERT_NE(knob, nullptr) << Error();
    // The ring spans 2A, so halving the thumb angle and dividing by A gives the thumb's share of
    // it. This first knob is built just to read A.
    const float t = SlidingKnob::kDefaultThumbAngle * 0.5f / knob->GetAngle();
    // The standard thumb stays inside the ring: it starts at 0 for value 0 and ends at 1 for value
    // 1. At 0.5, "centered" puts its middle on the value, "left" its end and "right" its start.
    const Case cases[] = {
        {"standard", 0.0f, 0.0f},    {"standard", 1.0f, 1.0f - t}, {"standard", 0.5f, 0.5f - t / 2.0f},
        {"centered", 0.5f, 0.5f - t / 2.0f}, {"left", 0.5f, 0.5f - t}, {"right", 0.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        knob = One<SlidingKnob>("slidingknob", std::string("thumb-position=\"") + c.position + "\"");
        ASSERT_NE(knob, nullptr) << Error();
        // The pair is start and length, not start and end. The value is passed in directly, so the
        // parameter's own 0.5 plays no part.
        const std::pair<float, float> arc = knob->ThumbArc(c.value);
        EXPECT_NEAR(arc.first, c.start, 1e-6f) << c.position << " " << c.value;
        EXPECT_NEAR(arc.second, t, 1e-6f) << c.position;
    }
    // A thumb as long as the range covers the whole ring, whatever the value.
    knob = One<SlidingKnob>("slidingknob", R"(thumb-angle="5.3407078")");
    ASSERT_NE(knob, nullptr) << Error();
    for (const float v : {0.0f, 0.3f, 1.0f})
    {
        // With a length of 1 there is no travel left, so the start has to stay at 0 for the
        // lowest, a middle and the highest value.
        const std::pair<float, float> arc = knob->ThumbArc(v);
        EXPECT_NEAR(arc.first, 0.0f, 1e-6f);
        EXPECT_NEAR(arc.second, 1.0f, 1e-6f);
    }
}

} // namespace
} // namespace Velquin::Testing
