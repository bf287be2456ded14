// The text slider: its attribute table, the text it shows, typing a value (numeric item lists in every
// order, other items, a mapped value) as one gesture, the keys while armed, the desktop listener while armed
// and after a rebuild, the value bar and the marker half that features draw.
#include "jucevelquinlib/src/widgets/sliders/SliderViewsText.h"
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"

#include "jucevelquinlib/src/DeclarativeUI/tests/SmartComponentTestSupport.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "platform/tests/MessageLoop.h"

#include <chrono>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::TextSlider;

constexpr std::int32_t kLevel = 1;
constexpr std::int32_t kSteps = 2;
constexpr std::int32_t kOther = 3;

void Settle()
{
    VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(30));
}

class TextSliderTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(kLevel, "Level", 0.5f);
        MappingTools::Mapping percent(0.0f, 100.0f);
        percent.mPrecision = 0;
        mExtras.mappings[kLevel] = percent;
        AddParam(kSteps, "Steps", 0.0f);
        AddParam(kOther, "Other", 0.0f);
    }

    TextSlider* One(const std::string& attributes, const std::string& param = "Level")
    {
        if (!Build("<textslider title=\"T\" x=\"10\" y=\"10\" w=\"101\" h=\"30\" param=\"" + param + "\" " +
                   attributes + "/><smartcomponent title=\"Elsewhere\" x=\"200\" y=\"200\" w=\"50\" h=\"50\"/>"))
            return nullptr;
        return Find<TextSlider>("T");
    }

    // A click on the slider: it arms and runs the slider's own press and release.
    static void Click(TextSlider& slider)
    {
        slider.mouseDown(MouseEventAt(slider, 5, 5));
        slider.mouseUp(MouseEventAt(slider, 5, 5));
    }

    // Keys as the focused window hands them on: to the slider while it only listens, to its editor once
    // the editor shows. The editor tells of its first text by a posted message: a loaded machine may take
    // longer than a settle to deliver it.
    static void Type(TextSlider& slider, const std::string& text)
    {
        for (const char c : text)
        {
            const juce::KeyPress key(static_cast<int>(c), juce::ModifierKeys(), static_cast<juce::juce_wchar>(c));
            if (slider.IsEditing())
            {
                slider.GetEditor()->keyPressed(key);
                Settle();
                continue;
            }
            slider.keyPressed(key);
            VelquinTest::DispatchUntil([&slider] { return slider.IsEditing() || !slider.IsArmed(); },
                                       std::chrono::seconds(2));
        }
    }
    static void Return(TextSlider& slider)
    {
        const juce::KeyPress key(juce::KeyPress::returnKey);
        if (slider.IsEditing())
            slider.GetEditor()->keyPressed(key);
        else
            slider.keyPressed(key);
        Settle();
    }

    std::vector<std::string> Gestures() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : mTable.journal)
            if (line.rfind("begin", 0) == 0 || line.rfind("end", 0) == 0 || line.rfind("set", 0) == 0)
                lines.push_back(line);
        return lines;
    }
};

TEST_F(TextSliderTest, AttributeTableInItsOrder)
{
    TextSlider* slider = One("");
    ASSERT_NE(slider, nullptr) << Error();
    const UI::AttributeRegistry& table = slider->GetAttributeRegistry();
    EXPECT_EQ(table.GetClassName(), "textslider");
    // The reference height is recorded as every slider's: design pixels and the release position scale by it.
    EXPECT_EQ(slider->mInitialHeight, 30);
    struct Row
    {
        const char* name;
        UI::AttributeKind kind;
        UI::AttributeValue defaultValue;
    };
    const Row rows[] = {
        {"display-mapping", UI::AttributeKind::Bool, true},
        {"display-unit", UI::AttributeKind::Bool, false},
        {"precision-displayed", UI::AttributeKind::UInt, std::uint64_t{3}},
        {"adapt-precision", UI::AttributeKind::Bool, false},
        {"span-height", UI::AttributeKind::Double, 0.20000000298023224},
        {"value-marker", UI::AttributeKind::Bool, false},
        {"type", UI::AttributeKind::String, std::string()},
    };
    for (const Row& row : rows)
    {
        const UI::AttributeAccessor& accessor = table.GetAccessor(row.name);
        EXPECT_EQ(accessor.kind, row.kind) << row.name;
        EXPECT_TRUE(accessor.defaultValue == row.defaultValue) << row.name;
        EXPECT_TRUE(slider->GetAttribute(row.name) == row.defaultValue) << row.name;
    }
    // The slider's own entries come first; "text-for-value" is read from XML only.
    EXPECT_NO_THROW(table.GetAccessor("use-wheel"));
    EXPECT_THROW(table.GetAccessor("text-for-value"), std::out_of_range);

    slider->SetAttribute("precision-displayed", UI::AttributeValue(std::uint64_t{1}));
    slider->SetAttribute("value-marker", UI::AttributeValue(true));
    slider->SetAttribute("type", UI::AttributeValue(std::string("fader")));
    EXPECT_EQ(slider->GetPrecisionDisplayed(), 1u);
    EXPECT_TRUE(slider->GetValueMarker());
    EXPECT_EQ(slider->GetAttribute("type").ToString(), "");
}

TEST_F(TextSliderTest, ShownText)
{
    struct Case
    {
        const char* attributes;
        float value;
        const char* unit;
        const char* expected;
    };
    const Case cases[] = {
        {"", 0.5f, "", "50"},
        {R"(display-unit="1")", 0.5f, "%", "50 %"},
        {R"(display-unit="1")", 0.5f, "", "50"},
        {R"(display-mapping="0")", 0.5f, "", "0.500"},
        {R"(display-mapping="0" precision-displayed="1")", 0.25f, "", "0.2"},
        {R"(display-mapping="0" display-unit="1")", 0.5f, "%", "0.500"},
        {R"(text-for-value="1;Max")", 1.0f, "", "Max"},
        {R"(text-for-value="1;Max")", 0.5f, "", "50"},
        {R"(text-for-value="1/2;Half;way")", 0.5f, "", "Half;way"},
        {R"(text-for-value="1;Max" text-for-value="1;Top")", 1.0f, "", "Top"},
        {R"(reverse="1")", 0.25f, "", "25"},
    };
    for (const Case& c : cases)
    {
        mTable.Get(kLevel).value = c.value;
        mTable.Get(kLevel).unit = c.unit;
        TextSlider* slider = One(c.attributes);
        ASSERT_NE(slider, nullptr) << c.attributes << ": " << Error();
        EXPECT_EQ(slider->GetText(), c.expected) << c.attributes;
    }

    // Items: the main text carries the unit, the marker text never does.
    mTable.Get(kSteps).items = {"-12", "0", "12"};
    mTable.Get(kSteps).unit = "dB";
    mTable.Get(kSteps).value = 0.5f;
    TextSlider* slider = One(R"(display-unit="1" value-marker="1")", "Steps");
    ASSERT_NE(slider, nullptr) << Error();
    EXPECT_EQ(slider->GetText(), "0 dB");
    mTable.SetValue(0, kSteps, 1.0f);
    EXPECT_EQ(slider->GetText(), "12 dB");
}

TEST_F(TextSliderTest, RefusedAttributes)
{
    struct Case
    {
        const char* attributes;
        const char* error;
    };
    const Case cases[] = {
        {R"(text-for-value="Max")", "text-for-value attribute malformed in T. Should be 'value_in_float;text'."},
        {R"(text-for-value="1x;Max")", "Unknown character in expression 1x"},
        {R"(display-mapping="2")", "Invalid argument for attribute"},
        {R"(value-marker="yes")", "Invalid argument for attribute"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(One(c.attributes), nullptr) << c.attributes;
        EXPECT_NE(Error().find(c.error), std::string::npos) << c.attributes << ": " << Error();
    }
}

TEST_F(TextSliderTest, TypedNumberPicksAnItem)
{
    struct Case
    {
        std::vector<std::string> items;
        std::int32_t order;
        const char* typed;
        float expected; // -1: unchanged and still editing
    };
    const Case cases[] = {
        {{"-12", "0", "12"}, 1, "5", 1.0f},
        {{"-12", "0", "12"}, 1, "13", 1.0f},
        {{"-12", "0", "12"}, 1, "-20", 0.0f},
        {{"-12", "0", "12"}, 1, "0", 0.5f},
        {{"12", "6", "0"}, 2, "7", 0.5f},
        {{"1", "5", "3"}, 0, "5", 0.5f},
        {{"1", "5", "3"}, 0, "4", -1.0f},
        // Items that are not numbers keep the order of a list never compared.
        {{"Off", "On"}, 1, "1", 1.0f},
        {{"Off", "On"}, 1, "-3", 0.0f},
        {{"Off", "On"}, 1, "9", 1.0f},
        {{"7"}, 1, "42", 0.0f},
    };
    for (const Case& c : cases)
    {
        const std::string label = c.items.front() + "... typed " + c.typed;
        mTable.Get(kSteps).items = c.items;
        mTable.Get(kSteps).value = 0.25f;
        TextSlider* slider = One("", "Steps");
        ASSERT_NE(slider, nullptr) << Error();
        EXPECT_EQ(slider->GetItemOrder(), c.order) << label;
        Click(*slider);
        mTable.journal.clear();
        Type(*slider, c.typed);
        ASSERT_TRUE(slider->IsEditing()) << label;
        Return(*slider);
        if (c.expected < 0.0f)
        {
            EXPECT_FLOAT_EQ(mTable.Get(kSteps).value, 0.25f) << label;
            EXPECT_TRUE(slider->IsEditing()) << label;
            EXPECT_TRUE(Gestures().empty()) << label;
            continue;
        }
        EXPECT_FLOAT_EQ(mTable.Get(kSteps).value, c.expected) << label;
        EXPECT_FALSE(slider->IsEditing()) << label;
        EXPECT_FALSE(slider->IsArmed()) << label;
        // One gesture around the one write.
        const std::vector<std::string> gestures = Gestures();
        ASSERT_EQ(gestures.size(), 3u) << label;
        EXPECT_EQ(gestures.front(), "begin 2") << label;
        EXPECT_EQ(gestures[1].rfind("set 2 ", 0), 0u) << label;
        EXPECT_EQ(gestures.back(), "end 2") << label;
    }
}

TEST_F(TextSliderTest, TypedNumberThroughTheMapping)
{
    TextSlider* slider = One(R"(reverse="1")");
    ASSERT_NE(slider, nullptr) << Error();
    Click(*slider);
    mTable.journal.clear();
    Type(*slider, "25");
    EXPECT_EQ(slider->GetEditor()->getText(), "25");
    EXPECT_FALSE(slider->GetAttribute("text-display").ToBool());
    Return(*slider);
    // The typed number is the value as the text shows it, also on a reversed slider.
    EXPECT_FLOAT_EQ(mTable.Get(kLevel).value, 0.25f);
    EXPECT_EQ(Gestures(), (std::vector<std::string>{"begin 1", "set 1 0.25 notify", "end 1"}));
    EXPECT_EQ(slider->GetText(), "25");
    EXPECT_TRUE(slider->GetAttribute("text-display").ToBool());

    // Only "-" reads as 0.
    Click(*slider);
    Type(*slider, "-");
    Return(*slider);
    EXPECT_FLOAT_EQ(mTable.Get(kLevel).value, 0.0f);
}

TEST_F(TextSliderTest, KeysWhileArmed)
{
    TextSlider* slider = One("");
    ASSERT_NE(slider, nullptr) << Error();
    // Not armed: keys go on.
    EXPECT_FALSE(slider->keyPressed(juce::KeyPress('7', {}, '7')));

    Click(*slider);
    EXPECT_TRUE(slider->IsArmed());
    // The click still drags as any slider's does.
    EXPECT_EQ(Gestures(), (std::vector<std::string>{"begin 1", "end 1"}));
    // A letter disarms and goes on to the parent.
    EXPECT_FALSE(slider->keyPressed(juce::KeyPress('a', {}, 'a')));
    EXPECT_FALSE(slider->IsArmed());

    Click(*slider);
    Type(*slider, "7");
    EXPECT_TRUE(slider->IsEditing());
    EXPECT_EQ(slider->GetEditor()->getText(), "7");
    EXPECT_TRUE(slider->GetEditor()->isVisible());
    Type(*slider, "12345678");
    EXPECT_EQ(slider->GetEditor()->getText(), "712345");

    // Escape closes without a change.
    mTable.journal.clear();
    slider->GetEditor()->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    Settle();
    EXPECT_FALSE(slider->IsEditing());
    EXPECT_FALSE(slider->IsArmed());
    EXPECT_FALSE(slider->GetEditor()->isVisible());
    EXPECT_TRUE(Gestures().empty());
    EXPECT_FLOAT_EQ(mTable.Get(kLevel).value, 0.5f);

    // Escape while only armed disarms too; Return does nothing.
    Click(*slider);
    EXPECT_TRUE(slider->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    Settle();
    EXPECT_TRUE(slider->IsArmed());
    slider->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    Settle();
    EXPECT_FALSE(slider->IsArmed());
}

TEST_F(TextSliderTest, DisplayMappingSlot)
{
    TextSlider* slider = One("");
    ASSERT_NE(slider, nullptr) << Error();
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(slider->GetSlot("DisplayMapping", entry));
    boost::any_cast<std::function<void(int)>>(entry.value)(0);
    EXPECT_EQ(slider->GetText(), "0.500");
    boost::any_cast<std::function<void(int)>>(entry.value)(1);
    EXPECT_EQ(slider->GetText(), "50");
}

// A click elsewhere ends typing; a GUI rebuilt while a slider is armed leaves no listener of it behind (the
// next click on the desktop would reach a dead object).
TEST_F(TextSliderTest, DesktopListenerWhileArmedOnly)
{
    juce::Component window;
    window.setSize(400, 300);
    Window desktop(window);
    const auto rebuild = [&] {
        TextSlider* slider = One("");
        window.addAndMakeVisible(mRoot.get());
        return slider;
    };
    TextSlider* slider = rebuild();
    ASSERT_NE(slider, nullptr) << Error();

    desktop.Press(20, 20);
    desktop.Release(20, 20);
    Window::Settle();
    ASSERT_TRUE(slider->IsArmed());
    desktop.Press(220, 220);
    desktop.Release(220, 220);
    EXPECT_FALSE(slider->IsArmed());

    desktop.Press(20, 20);
    desktop.Release(20, 20);
    Type(*slider, "3");
    ASSERT_TRUE(slider->IsEditing());
    window.removeChildComponent(mRoot.get());
    slider = rebuild(); // the armed slider goes with the old GUI
    ASSERT_NE(slider, nullptr) << Error();
    mTable.journal.clear();
    desktop.Press(220, 220);
    desktop.Release(220, 220);
    desktop.Move(30, 30);
    VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(150));
    EXPECT_FALSE(slider->IsArmed());
    EXPECT_TRUE(Gestures().empty());
    window.removeChildComponent(mRoot.get());
}

// Features draw a bar from the middle along the lower edge, and the marker text in the lower half.
TEST_F(TextSliderTest, ValueBarAndMarkerHalf)
{
    TextSlider* slider = One(R"(span-height="0.2")");
    ASSERT_NE(slider, nullptr) << Error();
    const juce::Colour red(0xFFFF0000u);
    const auto coverage = [&](float length, bool twoSided) {
        const juce::Image image = PaintImage(101, 30, [&](juce::Graphics& g) {
            g.fillAll(juce::Colours::black);
            slider->DrawSpan(g, 0.0f, length, red, juce::Colour(0x00FFFFFFu), twoSided);
        });
        // Red per column along the bar's middle row (y = 30 - 6 / 2 - 1).
        std::vector<int> reds;
        for (int x = 0; x < 101; ++x)
            reds.push_back(image.getPixelAt(x, 25).getRed());
        return reds;
    };
    // From x = 50.5, 24.75 wide: half of column 50, columns 51 to 74, a quarter of 75; to the left from
    // x = 25.75.
    std::vector<int> right = coverage(0.5f, false);
    EXPECT_EQ(right[49], 0);
    EXPECT_NEAR(right[50], 128, 2);
    EXPECT_EQ(right[51], 255);
    EXPECT_EQ(right[74], 255);
    EXPECT_NEAR(right[75], 64, 2);
    EXPECT_EQ(right[76], 0);
    std::vector<int> left = coverage(-0.5f, false);
    EXPECT_NEAR(left[25], 64, 2);
    EXPECT_EQ(left[26], 255);
    EXPECT_EQ(left[49], 255);
    EXPECT_NEAR(left[50], 128, 2);
    EXPECT_EQ(left[51], 0);

    mTable.Get(kOther).value = 0.75f;
    slider = One(R"(value-marker="1" display-mapping="0")");
    ASSERT_NE(slider, nullptr) << Error();
    EXPECT_EQ(slider->GetTextBoxPixels(3), 15);
    const juce::Image marked = PaintImage(101, 30, [&](juce::Graphics& g) {
        g.fillAll(juce::Colours::black);
        slider->DrawMarker(g, 0.75f, juce::Colours::white, juce::Colour(0x00FFFFFFu), -1);
    });
    int upper = 0;
    int lower = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 101; ++x)
            (y < 15 ? upper : lower) += marked.getPixelAt(x, y).getBrightness() > 0.5f ? 1 : 0;
    EXPECT_EQ(upper, 0);
    EXPECT_GT(lower, 20);
}

} // namespace
} // namespace Velquin::Testing
