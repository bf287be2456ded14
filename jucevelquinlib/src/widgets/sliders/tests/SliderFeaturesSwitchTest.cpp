// The switch at the end of the travel composed with a recording view: its table and reading, overdrag
// past the end, dragging back, clicks, double-clicks and the wheel (each write of the switch inside a
// gesture of its own), the model's reports, its image and its tooltip.
#include "jucevelquinlib/src/widgets/sliders/tests/ComposedFeatureTestSupport.h"

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::SliderComposer;
using JuceVelquinLib::WithSwitch;

constexpr std::int32_t kMain = 1;
constexpr std::int32_t kSwitch = 2;

struct SwitchType
{
    static constexpr char kName[] = "switch";
};
using Switch = SliderComposer<DrawRecordingView, SwitchType, WithSwitch>;

class SwitchTest : public ComposedFeatureFixture
{
protected:
    void SetUp() override
    {
        ComposedFeatureFixture::SetUp();
        AddParam(kMain, "Main", 0.0f).defaultValue = 0.5f;
        AddParam(kSwitch, "Sw", 0.0f);
        ASSERT_TRUE(Build(""));
    }

    std::unique_ptr<ISlider> CreateSwitch(const std::string& attributes = std::string())
    {
        return Create<Switch>(R"(<slider title="S" param="Main" )" + attributes +
                              R"(><multiple_params param="Sw" title="Switch"/></slider>)");
    }

    // The journal's lines of the switch parameter.
    std::vector<std::string> SwitchLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : mTable.journal)
            if (line.find(" 2") == line.find(' ') && line.find(' ') != std::string::npos)
                lines.push_back(line);
        return lines;
    }

    void Wheel(ISlider& slider, float deltaY)
    {
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = deltaY;
        slider.mouseWheelMove(MouseEventAt(slider, 20.0f, 100.0f, juce::ModifierKeys()), wheel);
    }
};

TEST_F(SwitchTest, TableAndReading)
{
    const UI::AttributeRegistry& table = Switch::GetCompositionRegistry();
    const std::vector<std::pair<std::string, UI::AttributeValue>> entries = {
        {"type", std::string("switch")}, {"switch-sensitivity", 0.0}, {"switch-on-min", true},
        {"switch-on-state", 1.0},         {"tooltip-on", std::string()}, {"tooltip-off", std::string()},
    };
    for (const auto& [name, value] : entries)
        EXPECT_TRUE(table.GetAccessor(name).defaultValue == value) << name;
    EXPECT_NO_THROW(table.GetAccessor("switch-img"));
    EXPECT_THROW(table.GetAccessor("switch-on-max"), std::out_of_range);

    // Through the table the on value is a truth value; from the element it is the number.
    std::unique_ptr<ISlider> slider = CreateSwitch();
    WithSwitch& feature = FeatureOf<WithSwitch>(*slider);
    EXPECT_FLOAT_EQ(feature.mSwitchSensitivity, 0.15f);
    slider->SetAttribute("switch-on-state", 0.5);
    EXPECT_EQ(feature.mSwitchOnState, 1.0f);
    EXPECT_EQ(feature.mSwitchOffState, 0.0f);
    slider->SetAttribute("switch-on-state", 0.0);
    EXPECT_EQ(feature.mSwitchOnState, 0.0f);
    EXPECT_EQ(feature.mSwitchOffState, 1.0f);

    struct Row
    {
        std::string attributes;
        bool atMin;
        float on;
        float off;
    };
    for (const Row& row : std::vector<Row>{{"", true, 1.0f, 0.0f},
                                           {R"(switch-on-state="0.5")", true, 0.5f, 1.0f},
                                           {R"(switch-on-state="0")", true, 0.0f, 1.0f},
                                           {R"(switch-on-max="1")", false, 1.0f, 0.0f},
                                           {R"(switch-on-max="0")", true, 1.0f, 0.0f},
                                           {R"(switch-on-min="0")", false, 1.0f, 0.0f}})
    {
        std::unique_ptr<ISlider> read = CreateSwitch(row.attributes);
        EXPECT_EQ(FeatureOf<WithSwitch>(*read).mSwitchOnMin, row.atMin) << row.attributes;
        EXPECT_EQ(FeatureOf<WithSwitch>(*read).mSwitchOnState, row.on) << row.attributes;
        EXPECT_EQ(FeatureOf<WithSwitch>(*read).mSwitchOffState, row.off) << row.attributes;
    }

    // The errors in reading order.
    EXPECT_EQ(CreateError<Switch>(R"(<slider title="S" param="Main" switch-img="none.png"/>)"),
              "Can't find switch image none.png for component S");
    EXPECT_EQ(CreateError<Switch>(R"(<slider title="S" param="Main" switch-on-min="1" switch-on-max="0"/>)"),
              "Can't have both switch-on-min & switch-on-max in Switch Slider S");
    EXPECT_EQ(CreateError<Switch>(R"(<slider title="S" param="Main"><multiple_params param="Sw" title="switch"/></slider>)"),
              "Can't find switch parameter for component S");
}

TEST_F(SwitchTest, OverdragPastTheEndSwitchesOnAndDraggingBackOff)
{
    // 0.004 per pixel: the default threshold 0.15 takes more than 37.5 pixels past the end.
    std::unique_ptr<ISlider> slider = CreateSwitch();
    WithSwitch& feature = FeatureOf<WithSwitch>(*slider);
    VerticalDrag(*slider, 100.0f, {120.0f, 137.0f});
    EXPECT_FALSE(feature.mSwitchOn);
    EXPECT_EQ(Value(kSwitch), 0.0f);
    VerticalDrag(*slider, 100.0f, {120.0f, 138.0f});
    EXPECT_TRUE(feature.mSwitchOn);
    EXPECT_EQ(Value(kSwitch), 1.0f);
    EXPECT_EQ(Value(kMain), 0.0f);
    EXPECT_EQ(slider->mDisplayState, 1);
    // One gesture on each parameter the press concerns, closed at the release.
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 2", "begin 1", "end 2", "end 1", "begin 2", "begin 1", "end 2", "end 1"}));
    EXPECT_EQ(JournalFault(), "");

    // On: further past the end changes nothing; back by more than the threshold switches off and leaves
    // the value at the end; the next event moves it, counted from there.
    mTable.journal.clear();
    slider->mouseDown(MouseEventAt(*slider, 20.0f, 100.0f));
    slider->mouseDrag(DraggedEventAt(*slider, 20.0f, 150.0f));
    EXPECT_TRUE(feature.mSwitchOn);
    slider->mouseDrag(DraggedEventAt(*slider, 20.0f, 63.0f));
    EXPECT_TRUE(feature.mSwitchOn);
    slider->mouseDrag(DraggedEventAt(*slider, 20.0f, 61.0f));
    EXPECT_FALSE(feature.mSwitchOn);
    EXPECT_EQ(Value(kSwitch), 0.0f);
    EXPECT_EQ(Value(kMain), 0.0f);
    EXPECT_EQ(slider->mDisplayState, 0);
    slider->mouseDrag(DraggedEventAt(*slider, 20.0f, 51.0f));
    slider->mouseUp(DraggedEventAt(*slider, 20.0f, 51.0f));
    EXPECT_NEAR(Value(kMain), 0.04f, 1e-5f);
    EXPECT_EQ(JournalFault(), "");

    // A drag that reaches the end stops there; the overdrag counts from the moment the value last moved.
    mTable.Get(kMain).value = 0.1f;
    VerticalDrag(*slider, 100.0f, {125.0f, 162.0f});
    EXPECT_EQ(Value(kMain), 0.0f);
    EXPECT_FALSE(feature.mSwitchOn);
    VerticalDrag(*slider, 100.0f, {125.0f, 163.0f, 164.0f});
    EXPECT_TRUE(feature.mSwitchOn);

    // At the maximum end, mirrored.
    slider.reset();
    mTable.Get(kMain).value = 1.0f;
    mTable.Get(kSwitch).value = 0.0f;
    std::unique_ptr<ISlider> top = CreateSwitch(R"(switch-on-max="1")");
    VerticalDrag(*top, 100.0f, {62.0f});
    EXPECT_EQ(Value(kSwitch), 1.0f);
    EXPECT_EQ(JournalFault(), "");
}

TEST_F(SwitchTest, ClicksAndDoubleClicksSwitchOff)
{
    std::unique_ptr<ISlider> slider = CreateSwitch();
    WithSwitch& feature = FeatureOf<WithSwitch>(*slider);
    VerticalDrag(*slider, 100.0f, {140.0f});
    ASSERT_TRUE(feature.mSwitchOn);

    // A click without movement: off, the value stays at the end; again while off, the off value again.
    for (int click = 0; click < 2; ++click)
    {
        mTable.journal.clear();
        slider->mouseDown(MouseEventAt(*slider, 20.0f, 100.0f));
        slider->mouseUp(MouseEventAt(*slider, 20.0f, 100.0f));
        EXPECT_FALSE(feature.mSwitchOn);
        EXPECT_EQ(slider->mDisplayState, 0);
        EXPECT_EQ(Value(kMain), 0.0f);
        EXPECT_EQ(SwitchLines(), (std::vector<std::string>{"begin 2", "set 2 0 notify", "end 2"}));
        EXPECT_EQ(JournalFault(), "");
    }

    // A double-click: off, and the main parameter goes back to its default.
    VerticalDrag(*slider, 100.0f, {140.0f});
    ASSERT_TRUE(feature.mSwitchOn);
    mTable.journal.clear();
    slider->mouseDoubleClick(MouseEventAt(*slider, 20.0f, 100.0f, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 2));
    EXPECT_FALSE(feature.mSwitchOn);
    EXPECT_EQ(Value(kSwitch), 0.0f);
    EXPECT_FLOAT_EQ(Value(kMain), 0.5f);
    EXPECT_EQ(JournalFault(), "");
}

TEST_F(SwitchTest, WheelTogglesInsideAGestureOfTheSwitch)
{
    std::unique_ptr<ISlider> slider = CreateSwitch(R"(use-wheel="1")");
    WithSwitch& feature = FeatureOf<WithSwitch>(*slider);
    // Down at the end: on.
    Wheel(*slider, -0.1f);
    EXPECT_TRUE(feature.mSwitchOn);
    EXPECT_EQ(Value(kSwitch), 1.0f);
    EXPECT_EQ(slider->mDisplayState, 1);
    slider->mouseExit(MouseEventAt(*slider, 20.0f, 100.0f));
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 2", "end 2"}));
    EXPECT_EQ(JournalFault(), "");

    // Up: the slider's steps move the value off the end (its first step only anchors), the next switches off.
    mTable.journal.clear();
    Wheel(*slider, 0.1f);
    Wheel(*slider, 0.1f);
    EXPECT_TRUE(feature.mSwitchOn);
    EXPECT_GT(Value(kMain), 0.0f);
    Wheel(*slider, 0.1f);
    EXPECT_FALSE(feature.mSwitchOn);
    EXPECT_EQ(Value(kSwitch), 0.0f);
    slider->mouseExit(MouseEventAt(*slider, 20.0f, 100.0f));
    EXPECT_EQ(JournalFault(), "");
    EXPECT_EQ(slider->GetOpenGestureCount(), 0u);

    // Down away from the end scrolls the value; nothing toggles.
    mTable.Get(kMain).value = 0.5f;
    Wheel(*slider, -0.1f);
    Wheel(*slider, -0.1f);
    EXPECT_FALSE(feature.mSwitchOn);
    EXPECT_LT(Value(kMain), 0.5f);
    slider->mouseExit(MouseEventAt(*slider, 20.0f, 100.0f));
    EXPECT_EQ(JournalFault(), "");
}

TEST_F(SwitchTest, GesturesOnTheSwitchParameterItselfAreLeftToTheSlider)
{
    std::unique_ptr<ISlider> slider = CreateSwitch();
    WithSwitch& feature = FeatureOf<WithSwitch>(*slider);
    for (const std::int32_t kind : {0, 1, 2, 3, 4, 5})
    {
        std::int32_t id = kSwitch;
        EXPECT_FALSE(feature.InterceptMouseEvent(kind, MouseEventAt(*slider, 20.0f, 190.0f), id)) << kind;
        EXPECT_EQ(id, kSwitch);
    }
    EXPECT_TRUE(mTable.journal.empty());
}

TEST_F(SwitchTest, ReportsOfTheSwitchSetTheStateAndHoldTheValueAtTheEnd)
{
    WriteImage("switched.png", 10, 10, [](juce::Graphics& g) { g.fillAll(juce::Colours::blue); });
    for (const bool reverse : {false, true})
    {
        std::unique_ptr<ISlider> slider =
            CreateSwitch(reverse ? R"(reverse="1" switch-img="switched.png")" : R"(switch-img="switched.png")");
        WithSwitch& feature = FeatureOf<WithSwitch>(*slider);
        mTable.Get(kMain).value = 0.5f;
        // On is the on value in slider space: 1 - 1 stored when reversed.
        mTable.SetValue(0, kSwitch, reverse ? 0.0f : 1.0f);
        EXPECT_TRUE(feature.mSwitchOn) << reverse;
        EXPECT_EQ(slider->mDisplayState, 1);
        EXPECT_EQ(Value(kMain), reverse ? 1.0f : 0.0f);
        EXPECT_EQ(JournalFault(), "");
        // The image in place of the view, over the whole slider.
        EXPECT_TRUE(Drawn(*slider).empty());
        juce::Image image(juce::Image::ARGB, slider->getWidth(), slider->getHeight(), true);
        {
            juce::Graphics g(image);
            slider->Draw(g);
        }
        EXPECT_EQ(image.getPixelAt(2, 2).getARGB(), 0xff0000ffu);
        EXPECT_EQ(image.getPixelAt(38, 198).getARGB(), 0xff0000ffu);

        mTable.SetValue(0, kSwitch, 0.5f);
        EXPECT_FALSE(feature.mSwitchOn);
        EXPECT_EQ(slider->mDisplayState, 0);
        EXPECT_EQ(Drawn(*slider), (std::vector<std::string>{"view"}));
        mTable.Get(kSwitch).value = 0.0f;
    }
}

// The editor opening on a state whose switch is on: on from the start, the view left out, nothing written.
TEST_F(SwitchTest, ASwitchOnWhenBuiltShowsOnAtOnce)
{
    mTable.Get(kSwitch).value = 1.0f;
    mTable.Get(kMain).value = 0.3f;
    std::unique_ptr<ISlider> slider = CreateSwitch();
    EXPECT_TRUE(FeatureOf<WithSwitch>(*slider).mSwitchOn);
    EXPECT_EQ(slider->mDisplayState, 1);
    EXPECT_TRUE(Drawn(*slider).empty());
    EXPECT_TRUE(mTable.journal.empty());
    // Off when built: the view.
    mTable.Get(kSwitch).value = 0.0f;
    std::unique_ptr<ISlider> off = CreateSwitch();
    EXPECT_EQ(off->mDisplayState, 0);
    EXPECT_EQ(Drawn(*off), (std::vector<std::string>{"view"}));
}

TEST_F(SwitchTest, TooltipTextsReplaceTheLastLine)
{
    std::vector<UI::TooltipEntry> entries;
    std::unique_ptr<ISlider> plain = CreateSwitch();
    plain->AddTooltipEntries(entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].id, kMain);

    struct Row
    {
        std::string attributes;
        float switchValue;
        std::string text;
    };
    const std::vector<Row> rows = {
        {R"(tooltip-on="Gated" tooltip-off="Open")", 1.0f, "Gated"},
        {R"(tooltip-on="Gated" tooltip-off="Open")", 0.0f, "Open"},
        {R"(tooltip-on="Gated")", 0.0f, ""},
        {R"(tooltip-off="Open")", 0.5f, ""},
    };
    for (const Row& row : rows)
    {
        std::unique_ptr<ISlider> slider = CreateSwitch(row.attributes);
        mTable.Get(kSwitch).value = row.switchValue;
        entries.clear();
        slider->AddTooltipEntries(entries);
        ASSERT_EQ(entries.size(), 1u) << row.attributes;
        EXPECT_EQ(entries[0].id, row.text.empty() ? kMain : kSwitch) << row.attributes;
        if (!row.text.empty())
        {
            EXPECT_EQ(entries[0].text, row.text);
            EXPECT_EQ(entries[0].name, slider->GetParamDisplayName(kSwitch));
            EXPECT_EQ(entries[0].colour, 0x00ffffffu);
        }
    }
}

} // namespace
} // namespace Velquin::Testing
