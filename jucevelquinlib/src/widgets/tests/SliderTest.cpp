// The simple slider built from GUI XML through the UI builder: its attribute record and factory errors,
// drags with their sensitivities, steps, wrap and bounds, clicks on a fader track, the edit gesture, the
// double-click reset, the reset glide, the text editor, the displayed frame, ghost and value text, the
// cursor geometry, and its looks against approved images.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/DeclarativeUI/tests/SmartComponentTestSupport.h"

#include "basictools/tests/GermanLocale.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/Slider.h"

#include <boost/any.hpp>

#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Slider;
using JuceVelquinLib::SliderStyle;

// These ids appear as plain numbers in the expected journal lines, so "begin 1" is Mix and "begin
// 3" is Gain. Renumbering them breaks those strings and the id that ValueScaledChanged is expected
// to send.
constexpr std::int32_t kMix = 1;
constexpr std::int32_t kMode = 2;
constexpr std::int32_t kGain = 3;

// Holds three parameters that cover the slider's cases: Mix is continuous, Mode is discrete
// through its item list, and Gain has a mapping with two precisions. Tests build a slider with
// One, act on it, and then check the parameter table or its journal. Each test finishes with one
// slider before it calls One again; keep to that, because every build uses the same title "K".
class SliderTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(kMix, "Mix", 0.5f);
        TestParam& mode = AddParam(kMode, "Mode", 0.0f);
        // Five items put the indices at 0, 0.25, 0.5, 0.75 and 1, so index i has the normalized
        // value i / 4.
        mode.items = {"A", "B", "C", "D", "E"};
        // On the 0 to 100 mapping below, 0.1234 is 12.34. That needs the fine precision of two
        // decimals, while the coarse precision of one would give 12.3, so tests can tell which of
        // the two was applied.
        AddParam(kGain, "Gain", 0.1234f);
        MappingTools::Mapping gain(0.0f, 100.0f);
        gain.mPrecision = 1;
        gain.mPrecisionFineTune = 2;
        // Sliders on Gain take this mapping when their element has no mapping attributes of its
        // own.
        mExtras.mappings[kGain] = gain;
        // Width and height differ on purpose: a slider without w and h must come out as 30 by 20.
        WriteImage("plain.png", 30, 20, [](juce::Graphics& g) { g.fillAll(juce::Colours::green); });
        // The number at the end of the name matters: without image-nb, the frame count is read
        // from it.
        WriteImage("knob_128.png", 10, 10, [](juce::Graphics& g) { g.fillAll(juce::Colours::green); });
        // Frame 1 of "strip.png". The tests that ask for 64 frames check only counts and frame
        // indices, so this one picture serves them.
        WriteImage("strip1.png", 10, 10, [](juce::Graphics& g) { g.fillAll(juce::Colours::green); });
    }

    // One slider "K" bound to the parameter; `attributes` may replace the geometry.
    Slider* One(const std::string& attributes, const std::string& param = "Mix",
                const std::string& geometry = R"(x="0" y="0" w="100" h="100")",
                const std::string& sections = std::string())
    {
        // The attributes go in as raw XML, so callers quote the values themselves. A failed build
        // gives nullptr and leaves its message in Error(), which the failure test relies on.
        if (!Build("<knob title=\"K\" " + geometry + " param=\"" + param + "\" " + attributes + "/>", sections))
            return nullptr;
        return Find<Slider>("K");
    }

    // Calls a slot by name, as a signal connection would. The any_cast needs exactly
    // std::function<void(int)>; a slot registered with another signature throws bad_any_cast. The
    // ASSERT leaves only this helper, so the calling test goes on after a failed lookup.
    static void CallIntSlot(Slider& slider, const std::string& name, int value)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(slider.GetSlot(name, entry)) << name;
        boost::any_cast<std::function<void(int)>>(entry.value)(value);
    }

    // Reads the parameter table, not the widget, so an expectation on it proves that the slider
    // really passed the value on.
    float Value(std::int32_t id) { return mTable.Get(id).value; }
    void Set(std::int32_t id, float value) { mTable.SetValue(0, id, value); }

    // Down at (x, y), drags through the points, up at the last one.
    static void Gesture(Slider& slider, float x, float y, const std::vector<juce::Point<float>>& drags,
                        juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier))
    {
        // The mouse handlers are called directly, so neither a window nor a message loop is
        // needed. With an empty drag list this is a plain click.
        slider.mouseDown(MouseEventAt(slider, x, y, mods));
        juce::Point<float> last(x, y);
        for (const juce::Point<float>& p : drags)
        {
            slider.mouseDrag(MouseEventAt(slider, p.x, p.y, mods));
            last = p;
        }
        // The release carries no modifiers, since the button is already up by then.
        slider.mouseUp(MouseEventAt(slider, last.x, last.y, juce::ModifierKeys()));
    }
};

// ---- Attributes and factory ----

TEST_F(SliderTest, ReadsItsRecordFromTheElementAndItsPredefinedStyle)
{
    // The defaults without any optional attribute: a rotary knob with no frames and no automatic
    // reset.
    Slider* plain = One("");
    ASSERT_NE(plain, nullptr) << Error();
    EXPECT_EQ(plain->GetStyle(), JuceVelquinLib::kRotaryKnob);
    EXPECT_EQ(plain->GetImageCount(), 0);
    EXPECT_EQ(plain->GetResetTime(), 0);
    EXPECT_FALSE(plain->IsEditOpen());

    // A fader's image is its cursor and not a frame strip, so the count stays 0 and image-nb is
    // not required, unlike on a knob with the same picture.
    Slider* fader = One(R"(style="kVerticalFader" image="plain.png")");
    ASSERT_NE(fader, nullptr) << Error();
    EXPECT_EQ(fader->GetStyle(), JuceVelquinLib::kVerticalFader);
    EXPECT_EQ(fader->GetImageCount(), 0);

    Slider* numbered = One(R"(image="knob_128.png")");
    ASSERT_NE(numbered, nullptr) << Error();
    EXPECT_EQ(numbered->GetImageCount(), 128);

    // The count is given through a named constant, which must be replaced by its value before the
    // number is read.
    Slider* aliased = One(R"(image="strip.png" image-nb="$COUNT")", "Mix", R"(x="0" y="0" w="100" h="100")",
                          R"(<constants><string name="$COUNT" value="64"/></constants>)");
    ASSERT_NE(aliased, nullptr) << Error();
    EXPECT_EQ(aliased->GetImageCount(), 64);

    // Style names are case-sensitive, and an unknown one falls back to the rotary knob instead of
    // failing the build.
    Slider* lowerCase = One(R"(style="kverticalfader")");
    ASSERT_NE(lowerCase, nullptr) << Error();
    EXPECT_EQ(lowerCase->GetStyle(), JuceVelquinLib::kRotaryKnob);

    // Attributes that the element lacks come from the predefined style. The reset time is an
    // expression there, so "2 * 50" must be evaluated to 100.
    Slider* styled = One(R"(predefined-style="bar")", "Mix", R"(x="0" y="0" w="100" h="100")",
                         R"(<predefined-styles><predefined-style title="bar" style="kHorizontalBar"
                            automatic-reset-ms="2 * 50" mapping-min="-10" mapping-max="10"/></predefined-styles>)");
    ASSERT_NE(styled, nullptr) << Error();
    EXPECT_EQ(styled->GetStyle(), JuceVelquinLib::kHorizontalBar);
    EXPECT_EQ(styled->GetResetTime(), 100);
    EXPECT_FLOAT_EQ(styled->GetMapping().mMin, -10.0f);
    EXPECT_FLOAT_EQ(styled->GetMapping().mMax, 10.0f);

    // The image's own size where the element gives none.
    Slider* sized = One(R"(image="plain.png" image-nb="1")", "Mix", R"(x="5" y="6")");
    ASSERT_NE(sized, nullptr) << Error();
    EXPECT_EQ(sized->getBounds(), juce::Rectangle<int>(5, 6, 30, 20));
}

TEST_F(SliderTest, KnobAndFaderBuildTheSameWidgetAndReadNoChildren)
{
    // Both tags give a Slider, and the look comes from the style attribute rather than from the
    // tag. The nested component is there to show that the factory doesn't build children: looking
    // it up must find nothing.
    ASSERT_TRUE(Build(R"(<fader title="F" x="0" y="0" w="20" h="100" param="Mix" style="kVerticalBar">
                           <smartcomponent title="Inner" x="0" y="0" w="5" h="5"/>
                         </fader>
                         <knob title="K" x="30" y="0" w="40" h="40" param="Mode"/>)"))
        << Error();
    Slider* fader = Find<Slider>("F");
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(fader->GetStyle(), JuceVelquinLib::kVerticalBar);
    EXPECT_EQ(fader->GetReferenceHeight(), 100);
    EXPECT_EQ(mBuilder->GetContext().FindComponent("Inner"), nullptr);
    Slider* knob = Find<Slider>("K");
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->GetDiscreteCount(), 5);
    EXPECT_EQ(knob->getBounds(), juce::Rectangle<int>(30, 0, 40, 40));
}

// Checks which attribute values are dropped and what takes their place.
TEST_F(SliderTest, InnerWidthPrecisionsAndFocusColours)
{
    struct Case
    {
        const char* attributes;
        float innerWidth;
        std::int32_t precision;
        std::int32_t finePrecision;
        bool focused;
    };
    // An inner width outside 0 to 1 becomes 1 and is not clamped to the nearer end: -0.5 gives 1,
    // not 0. The fine precision defaults to the coarse one and is ignored when given alone, with
    // -1 standing for unset. The two focus colours count only as a pair; with one of them missing,
    // both stay transparent white.
    const Case cases[] = {
        {R"(inner-width="1.5")", 1.0f, -1, -1, false},
        {R"(inner-width="-0.5")", 1.0f, -1, -1, false},
        {R"(inner-width="0.25")", 0.25f, -1, -1, false},
        {R"(mapping-precision="2")", 1.0f, 2, 2, false},
        {R"(mapping-precision="2" mapping-precision-finetune="4")", 1.0f, 2, 4, false},
        {R"(mapping-precision-finetune="4")", 1.0f, -1, -1, false},
        {R"(focused-bg-color="FF000000")", 1.0f, -1, -1, false},
        {R"(focused-bg-color="FF000000" focused-border-color="FFFF0000")", 1.0f, -1, -1, true},
    };
    for (const Case& c : cases)
    {
        Slider* slider = One(c.attributes);
        ASSERT_NE(slider, nullptr) << c.attributes << ": " << Error();
        EXPECT_FLOAT_EQ(slider->GetInnerWidth(), c.innerWidth) << c.attributes;
        EXPECT_EQ(slider->GetMapping().mPrecision, c.precision) << c.attributes;
        EXPECT_EQ(slider->GetMapping().mPrecisionFineTune, c.finePrecision) << c.attributes;
        EXPECT_EQ(slider->GetFocusedBackgroundColour().getARGB(), c.focused ? 0xFF000000u : 0x00FFFFFFu)
            << c.attributes;
        EXPECT_EQ(slider->GetFocusedBorderColour().getARGB(), c.focused ? 0xFFFF0000u : 0x00FFFFFFu) << c.attributes;
    }
}

TEST_F(SliderTest, FactoryFailuresNameTheirCause)
{
    struct Case
    {
        const char* attributes;
        const char* param;
        const char* error;
    };
    // Messages are matched as substrings, so text around them may change. Either mapping bound
    // requires the other. A missing picture is reported differently for a single image and for a
    // strip, depending on the count.
    const Case cases[] = {
        {R"(image="plain.png")", "Mix", "Attribute (image-nb) required not defined"},
        {R"(mapping-max="10")", "Mix", "Attribute (mapping-min) required not defined"},
        {R"(mapping="linear" mapping-min="0")", "Mix", "Attribute (mapping-max) required not defined"},
        {R"(discrete-value-offset="1")", "Mix",
         "The slider attribute discrete-value-offset can be used only for discrete parameters."},
        {R"(image="none.png" image-nb="1")", "Mix", "Can't find image none.png for slider K"},
        {R"(image="none.png" image-nb="8")", "Mix", "Can't find image strip none.png for slider K"},
        {R"(automatic-reset-ms="10 apples")", "Mix", "Unknown character in expression "},
        {R"(circular="yes")", "Mix", "yes"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(One(c.attributes, c.param), nullptr) << c.attributes;
        EXPECT_NE(Error().find(c.error), std::string::npos) << c.attributes << ": " << Error();
    }
    // The offset is fine on a discrete parameter.
    EXPECT_NE(One(R"(discrete-value-offset="1")", "Mode"), nullptr) << Error();
}

// ---- Drags ----

TEST_F(SliderTest, DragsMoveByTheirSensitivity)
{
    // Each row is one complete gesture. It begins at the slider's centre, and upward movement
    // raises the value; on the horizontal bar, movement to the right does.
    struct Case
    {
        const char* name;
        const char* attributes;
        const char* geometry;
        float start;
        juce::ModifierKeys mods;
        std::vector<juce::Point<float>> drags;
        float expected;
    };
    // The same left button with and without ctrl, which switches to fine tuning unless
    // fine-tune="0" turns that off.
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys ctrl(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    const char* square = R"(x="0" y="0" w="100" h="100")";
    // A plain drag divides pixels by 250: from y 50 to -75 is 125 pixels, so 0.5 becomes 1. With
    // ctrl, 400 / 4000 gives 0.1. Following the mouse divides by the slider's length: 100 / 200
    // adds 0.5. Circular values wrap, so 0.95 + 0.1 gives 0.05. From 1.0, going 50 pixels up and
    // 25 back leaves a bounded drag still 25 pixels past the end, hence 1.0; unbounded drops the
    // excess and gives 0.9.
    const Case cases[] = {
        {"250 pixels for the whole range", "", square, 0.5f, left, {{50, 40}, {50, -75}}, 1.0f},
        {"ctrl: 4000 pixels", "", square, 0.5f, ctrl, {{50, -350}}, 0.6f},
        {"ctrl without fine tune", R"(fine-tune="0")", square, 0.5f, ctrl, {{50, 25}}, 0.6f},
        {"follow mouse on a fader", R"(style="kVerticalFader" follow-mouse="1")", R"(x="0" y="0" w="20" h="200")",
         0.25f, left, {{10, 0}}, 0.75f},
        {"follow mouse on a horizontal bar", R"(style="kHorizontalBar" follow-mouse="1")",
         R"(x="0" y="0" w="200" h="20")", 0.25f, left, {{200, 10}}, 0.75f},
        {"follow mouse ignored by text", R"(style="kDraggableText" follow-mouse="1")", square, 0.5f, left,
         {{50, 25}}, 0.6f},
        {"circular wraps past 1", R"(circular="1")", square, 0.95f, left, {{50, 25}}, 0.05f},
        {"circular wraps past 0", R"(circular="1")", square, 0.05f, left, {{50, 75}}, 0.95f},
        {"bounded: comes back by the excess", R"(unbounded-drag="0")", square, 1.0f, left, {{50, 0}, {50, 25}},
         1.0f},
        {"unbounded: moves back at once", "", square, 1.0f, left, {{50, 0}, {50, 25}}, 0.9f},
    };
    for (const Case& c : cases)
    {
        // Set before the build and for every row, because the previous row's gesture left its own
        // result in the table.
        mTable.Get(kMix).value = c.start;
        Slider* slider = One(c.attributes, "Mix", c.geometry);
        ASSERT_NE(slider, nullptr) << c.name << ": " << Error();
        // The drag points in the table are measured from this centre, which is (50, 50) on the
        // square and (10, 100) on the fader.
        const float x = static_cast<float>(slider->getWidth()) / 2.0f;
        const float y = static_cast<float>(slider->getHeight()) / 2.0f;
        Gesture(*slider, x, y, c.drags, c.mods);
        EXPECT_NEAR(Value(kMix), c.expected, 1e-4f) << c.name;
    }
}

TEST_F(SliderTest, AGestureIsOneBeginAndEndAroundItsValues)
{
    Slider* slider = One("");
    ASSERT_NE(slider, nullptr) << Error();
    mTable.journal.clear();
    // Two drags of 25 pixels add 0.1 each, and each one sends its own value. The exact journal
    // also proves that the release sends no further value.
    Gesture(*slider, 50, 50, {{50, 25}, {50, 0}});
    EXPECT_EQ(mTable.journal, (std::vector<std::string>{"begin 1", "select 1", "set 1 0.6 notify", "set 1 0.7 notify",
                                                        "end 1"}));
    // A second mouse down while the gesture is open sends no second begin.
    mTable.journal.clear();
    // Each press selects the parameter again, but begin and end must stay paired, so two presses
    // and one release give a single begin and a single end.
    slider->mouseDown(MouseEventAt(*slider, 50, 50));
    slider->mouseDown(MouseEventAt(*slider, 50, 50));
    slider->mouseUp(MouseEventAt(*slider, 50, 50));
    EXPECT_EQ(mTable.journal, (std::vector<std::string>{"begin 1", "select 1", "select 1", "end 1"}));

    // A disabled slider ignores the mouse altogether.
    mTable.journal.clear();
    slider->setEnabled(false);
    Gesture(*slider, 50, 50, {{50, 0}});
    EXPECT_TRUE(mTable.journal.empty());
}

// Whatever happens between the press and the release, the host hears the gesture end.
TEST_F(SliderTest, AGestureBegunEndsWhateverHappensDuringTheDrag)
{
    // The step run between the drag and the check; it has to bring the gesture to its end in its
    // own way.
    struct Case
    {
        const char* what;
        std::function<void(Slider&)> during;
    };
    // In the first case the release reaches a slider that is disabled by then, which must not
    // swallow the end. In the second no release comes at all, so destroying the slider has to send
    // the end.
    const Case cases[] = {
        {"disabled, then released",
         [](Slider& slider) {
             slider.setEnabled(false);
             slider.mouseUp(MouseEventAt(slider, 50, 25, juce::ModifierKeys()));
         }},
        {"the editor closed with the button held",
         [this](Slider&) {
             // After these two lines the slider is gone, so the check that follows may read only
             // the table's journal.
             mBuilder.reset();
             mRoot.reset();
         }},
    };
    for (const Case& c : cases)
    {
        Slider* slider = One("");
        ASSERT_NE(slider, nullptr) << Error();
        // The first case left 0.6 behind. Without this the second would send "set 1 0.7" and miss
        // the expected line.
        mTable.Get(kMix).value = 0.5f;
        mTable.journal.clear();
        slider->mouseDown(MouseEventAt(*slider, 50, 50));
        slider->mouseDrag(MouseEventAt(*slider, 50, 25));
        c.during(*slider);
        EXPECT_EQ(mTable.journal, (std::vector<std::string>{"begin 1", "select 1", "set 1 0.6 notify", "end 1"}))
            << c.what;
    }

    // A slider whose gesture ended goes without another end.
    Slider* slider = One("");
    ASSERT_NE(slider, nullptr) << Error();
    Gesture(*slider, 50, 50, {{50, 25}});
    // Cleared after the finished gesture, so anything in the journal at the end could only come
    // from the destruction.
    mTable.journal.clear();
    mBuilder.reset();
    mRoot.reset();
    EXPECT_TRUE(mTable.journal.empty());
}

// Sends the mouse through a real window instead of calling the handlers, for both the bounded and
// the unbounded drag.
TEST_F(SliderTest, ADragThroughTheWindowReachesTheParameter)
{
    for (const char* attributes : {R"(unbounded-drag="0")", ""})
    {
        mTable.Get(kMix).value = 0.5f;
        Slider* slider = One(attributes);
        ASSERT_NE(slider, nullptr) << Error();
        // Local to the loop body, so the window is gone before the next round builds a new slider.
        Window window(*mRoot);
        mTable.journal.clear();
        window.Press(50, 50);
        window.Press(50, 25); // held: a drag of 25 pixels up
        window.Release(50, 25);
        Window::Settle();
        // Only the first and last entries are compared, which leaves open how many values are sent
        // between them. The final value is 0.5 + 25 / 250 = 0.6 in both modes.
        EXPECT_EQ(mTable.journal.front(), "begin 1") << attributes;
        EXPECT_EQ(mTable.journal.back(), "end 1") << attributes;
        EXPECT_NEAR(Value(kMix), 0.6f, 1e-4f) << attributes;
    }
}

TEST_F(SliderTest, InLearnModeTheMouseChangesNothingButTheGestureIsSent)
{
    Slider* slider = One("");
    ASSERT_NE(slider, nullptr) << Error();
    // The slider is bound to one parameter, so its front entry is the one for Mix. Learn mode is
    // switched on after the build and must take effect on the next gesture.
    slider->GetEntries().front().midi.mMidiLearnOn = true;
    mTable.journal.clear();
    Gesture(*slider, 50, 50, {{50, 0}});
    // There is no "set" between select and end: the host still sees which parameter was touched,
    // while its value stays.
    EXPECT_EQ(mTable.journal, (std::vector<std::string>{"begin 1", "select 1", "end 1"}));
    slider->mouseDoubleClick(MouseEventAt(*slider, 50, 50, juce::ModifierKeys(), 2));
    EXPECT_FLOAT_EQ(Value(kMix), 0.5f);
}

TEST_F(SliderTest, SteppedDragsMoveOneStepPerTenthOfTheRange)
{
    mTable.Get(kMix).value = 0.0f;
    Slider* slider = One("");
    ASSERT_NE(slider, nullptr) << Error();
    // Mix has no items, so this slot is what makes it stepped. Five steps lie at 0, 0.25, 0.5,
    // 0.75 and 1.
    CallIntSlot(*slider, "SetNbDiscretizationSteps", 5);
    slider->mouseDown(MouseEventAt(*slider, 50, 50));
    // A step needs a tenth of the range, which is 25 pixels. The distance adds up over several
    // drag events: 20 pixels give 0.08 and no step, 26 give 0.104 and one step. The last move of
    // 32 pixels down gives 0.128, which is still one step back.
    slider->mouseDrag(MouseEventAt(*slider, 50, 30)); // 20 pixels: below a tenth
    EXPECT_FLOAT_EQ(Value(kMix), 0.0f);
    slider->mouseDrag(MouseEventAt(*slider, 50, 24)); // 26 pixels accumulated
    EXPECT_FLOAT_EQ(Value(kMix), 0.25f);
    slider->mouseDrag(MouseEventAt(*slider, 50, -2)); // one more step
    EXPECT_FLOAT_EQ(Value(kMix), 0.5f);
    slider->mouseDrag(MouseEventAt(*slider, 50, 30)); // down again
    EXPECT_FLOAT_EQ(Value(kMix), 0.25f);
    slider->mouseUp(MouseEventAt(*slider, 50, 30));

    // Two steps: a click without movement toggles.
    CallIntSlot(*slider, "SetNbDiscretizationSteps", 2);
    // This first click starts from 0.25, between the two states, and lands on 0. From there the
    // clicks alternate between 1 and 0.
    Gesture(*slider, 50, 50, {});
    EXPECT_FLOAT_EQ(Value(kMix), 0.0f);
    Gesture(*slider, 50, 50, {});
    EXPECT_FLOAT_EQ(Value(kMix), 1.0f);
    Gesture(*slider, 50, 50, {});
    EXPECT_FLOAT_EQ(Value(kMix), 0.0f);
}

TEST_F(SliderTest, AClickOnAFaderTrackJumpsOnlyOutsideTheCursor)
{
    // With no cursor image, fader-cursor-size alone tells how much of the track belongs to the
    // cursor.
    Slider* slider = One(R"(style="kVerticalFader" fader-cursor-size="20")", "Mix", R"(x="0" y="0" w="20" h="200")");
    ASSERT_NE(slider, nullptr) << Error();
    // The value 0.5 sits at y 100; the cursor covers 10 pixels each way.
    Gesture(*slider, 10, 91, {});
    EXPECT_FLOAT_EQ(Value(kMix), 0.5f);
    // At y 89 the press is 11 pixels from the cursor's centre and so outside it. The value jumps
    // to the pressed spot, counted from the bottom: 1 - 89 / 200 = 0.555. At y 91 it is only 9
    // pixels away and nothing moves.
    Gesture(*slider, 10, 89, {});
    EXPECT_NEAR(Value(kMix), 1.0f - 89.0f / 200.0f, 1e-6f);

    // Without a cursor size the track takes no clicks.
    Slider* bare = One(R"(style="kVerticalFader")", "Mix", R"(x="0" y="0" w="20" h="200")");
    ASSERT_NE(bare, nullptr) << Error();
    // The earlier slider left 0.555 in the table, so the comparison is with that and not with 0.5.
    const float before = Value(kMix);
    Gesture(*bare, 10, 10, {});
    EXPECT_FLOAT_EQ(Value(kMix), before);
}

TEST_F(SliderTest, ACoarseDragKeepsTheFinePartOfTheValue)
{
    Slider* slider = One("", "Gain");
    ASSERT_NE(slider, nullptr) << Error();
    const MappingTools::Mapping& mapping = slider->GetMapping();
    // 12.34 must become 22.34. Rounding the whole sum to the coarse precision would give 22.3 and
    // lose the 0.04 that was set with fine tuning.
    Gesture(*slider, 50, 50, {{50, 25}}); // a tenth of the range: 10 units
    EXPECT_NEAR(mapping.NormalizedToValue(Value(kGain)), 22.34f, 1e-3f);
    // Fine tune rounds to the fine precision: 400 pixels with ctrl are a tenth too.
    Gesture(*slider, 50, 50, {{50, -350}},
            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_NEAR(mapping.NormalizedToValue(Value(kGain)), 32.34f, 1e-3f);
}

// ---- Double-click, reset glide and text entry ----

TEST_F(SliderTest, DoubleClickResetsToTheDefaultOrRoundsWithCtrl)
{
    // Differs from the current 0.1234, so a reset can be told apart from the rounding that ctrl
    // asks for.
    mTable.Get(kGain).defaultValue = 0.5f;
    Slider* slider = One("", "Gain");
    ASSERT_NE(slider, nullptr) << Error();
    const MappingTools::Mapping& mapping = slider->GetMapping();
    // The double-click arrives while the button is down, between press and release. With ctrl it
    // rounds 12.34 to the coarse precision, 12.3, and doesn't go to the default.
    slider->mouseDown(MouseEventAt(*slider, 50, 50));
    slider->mouseDoubleClick(MouseEventAt(
        *slider, 50, 50, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier),
        2));
    slider->mouseUp(MouseEventAt(*slider, 50, 50));
    EXPECT_NEAR(mapping.NormalizedToValue(Value(kGain)), 12.3f, 1e-3f);

    slider->setEnabled(false); // the reset works on a disabled slider too
    slider->mouseDoubleClick(MouseEventAt(*slider, 50, 50, juce::ModifierKeys(), 2));
    EXPECT_FLOAT_EQ(Value(kGain), 0.5f);

    // Parameters listed here ignore the double-click reset. The entry is made before the slider is
    // built.
    mExtras.notResetable.insert(kMix);
    Slider* fixed = One("", "Mix");
    ASSERT_NE(fixed, nullptr) << Error();
    // Moved away from the 0.5 that Mix is added with, so that an unwanted reset would show.
    mTable.Get(kMix).value = 0.7f;
    fixed->mouseDoubleClick(MouseEventAt(*fixed, 50, 50, juce::ModifierKeys(), 2));
    EXPECT_FLOAT_EQ(Value(kMix), 0.7f);
}

TEST_F(SliderTest, TheResetTimerGlidesBackInStepsOfAtMostTenMilliseconds)
{
    // The drag of 50 pixels adds 0.2, so the glide runs from 0.4 down to the default 0.
    mTable.Get(kMix).value = 0.2f;
    mTable.Get(kMix).defaultValue = 0.0f;
    Slider* slider = One(R"(automatic-reset-ms="95")");
    ASSERT_NE(slider, nullptr) << Error();
    Gesture(*slider, 50, 50, {{50, 0}}); // 0.4 at release
    juce::Timer& timer = slider->GetResetTimer();
    ASSERT_TRUE(timer.isTimerRunning());
    std::vector<int> periods{timer.getTimerInterval()};
    std::vector<float> values;
    // The callbacks are called by hand, so the test doesn't wait for real time. The limit of 20
    // ends the loop even if the timer never stops.
    for (int step = 0; step < 20 && timer.isTimerRunning(); ++step)
    {
        timer.timerCallback();
        values.push_back(Value(kMix));
        // The last callback stops the timer and has no next interval. Ten callbacks therefore
        // leave ten periods: the one read at release and one after each of the first nine.
        if (timer.isTimerRunning())
            periods.push_back(timer.getTimerInterval());
    }
    // 95 ms make ten steps, 95 / 10 rounded up. Each takes a tenth of the 0.4 away: 0.36 after the
    // first, 0.32 after the second, and exactly the default after the tenth.
    EXPECT_EQ(periods, (std::vector<int>{10, 1, 5, 10, 10, 10, 10, 10, 10, 10}));
    ASSERT_EQ(values.size(), 10u);
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], 0.4f * static_cast<float>(9 - i) / 10.0f, 1e-5f) << i;

    // Reversed, the glide ends on the default too.
    mTable.Get(kMix).value = 0.2f;
    // With style-reverse the drag is turned round as well: 50 pixels down raise 0.2 to 0.4.
    Slider* reversed = One(R"(automatic-reset-ms="20" style-reverse="1")");
    ASSERT_NE(reversed, nullptr) << Error();
    Gesture(*reversed, 50, 50, {{50, 100}});
    EXPECT_NEAR(Value(kMix), 0.4f, 1e-6f);
    while (reversed->GetResetTimer().isTimerRunning())
        reversed->GetResetTimer().timerCallback();
    EXPECT_FLOAT_EQ(Value(kMix), 0.0f);

    // Without the attribute no glide starts.
    Slider* plain = One("");
    ASSERT_NE(plain, nullptr) << Error();
    Gesture(*plain, 50, 50, {{50, 0}});
    EXPECT_FALSE(plain->GetResetTimer().isTimerRunning());
}

TEST_F(SliderTest, TheTextEditorTakesTypedValues)
{
    // The offset works both ways: index 0 is shown as 1, and a typed 3 means index 2, which is 2 /
    // 4 = 0.5 and shows the item "C".
    Slider* slider = One(R"(style="kDraggableText" discrete-value-offset="1" type-value="1")", "Mode");
    ASSERT_NE(slider, nullptr) << Error();
    auto window = std::make_unique<Window>(*mRoot); // the editor takes the keyboard focus on screen
    juce::TextEditor* editor = slider->GetTextEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isVisible());
    slider->mouseDoubleClick(MouseEventAt(*slider, 10, 10, juce::ModifierKeys(), 2));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->getText(), "1"); // index 0 shown from 1
    editor->setText("3");
    // The editor's callback is called directly in place of a key press.
    slider->textEditorReturnKeyPressed(*editor);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FLOAT_EQ(Value(kMode), 0.5f); // index 2 of 5
    EXPECT_EQ(slider->GetText(), "C");

    // Not a number: nothing set, the editor closes all the same.
    mTable.journal.clear();
    // The journal was cleared before the editor opens, so the check below also shows that opening
    // and closing it sends no gesture.
    slider->mouseDoubleClick(MouseEventAt(*slider, 10, 10, juce::ModifierKeys(), 2));
    editor->setText("x");
    slider->textEditorReturnKeyPressed(*editor);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FLOAT_EQ(Value(kMode), 0.5f);
    EXPECT_TRUE(mTable.journal.empty());

    // Escape leaves the value alone.
    slider->mouseDoubleClick(MouseEventAt(*slider, 10, 10, juce::ModifierKeys(), 2));
    editor->setText("5");
    slider->textEditorEscapeKeyPressed(*editor);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FLOAT_EQ(Value(kMode), 0.5f);

    // A continuous text slider reads the number in the mapping's units.
    window.reset();
    Slider* gain = One(R"(style="kDraggableText" type-value="1")", "Gain");
    ASSERT_NE(gain, nullptr) << Error();
    window = std::make_unique<Window>(*mRoot);
    gain->mouseDoubleClick(MouseEventAt(*gain, 10, 10, juce::ModifierKeys(), 2));
    EXPECT_EQ(gain->GetTextEditor()->getText(), "12.34");
    gain->GetTextEditor()->setText("40");
    // Cleared once the editor is open, so the first entry must come from the return key. A typed
    // value is wrapped in its own begin and end, as a drag is; 40 on the 0 to 100 mapping is 0.4.
    mTable.journal.clear();
    gain->textEditorReturnKeyPressed(*gain->GetTextEditor());
    EXPECT_NEAR(Value(kGain), 0.4f, 1e-6f);
    EXPECT_EQ(mTable.journal.front(), "begin 3");
    EXPECT_EQ(mTable.journal.back(), "end 3");
}

TEST_F(SliderTest, TheTextEditorTakesTheFocusColoursWhileOpen)
{
    // All four colours differ, so each expectation below shows which attribute a given editor
    // colour was taken from.
    Slider* slider = One(R"(style="kDraggableText" type-value="1" bg-color="FF101010" text-color="FF00FF00"
                            focused-bg-color="FF0000FF" focused-border-color="FFFF0000")",
                         "Gain");
    ASSERT_NE(slider, nullptr) << Error();
    Window window(*mRoot);
    juce::TextEditor& editor = *slider->GetTextEditor();
    EXPECT_EQ(editor.getBounds(), slider->getLocalBounds());
    EXPECT_EQ(editor.findColour(juce::TextEditor::highlightedTextColourId), juce::Colour(0xFF0000FFu));
    EXPECT_EQ(editor.findColour(juce::TextEditor::outlineColourId), juce::Colour(0xFFFF0000u));
    EXPECT_EQ(editor.findColour(juce::TextEditor::textColourId), juce::Colour(0xFF00FF00u));
    slider->mouseDoubleClick(MouseEventAt(*slider, 10, 10, juce::ModifierKeys(), 2));
    EXPECT_EQ(editor.findColour(juce::TextEditor::backgroundColourId), juce::Colour(0xFF0000FFu));
    // The slider itself is the modal component while its editor is open. The argument false
    // accepts it anywhere among the modal components, not just in front.
    EXPECT_TRUE(slider->isCurrentlyModal(false));
    // A click elsewhere closes it without applying the text.
    editor.setText("99");
    // JUCE calls this when the user clicks outside a modal component; here it is called directly.
    // The background must return to bg-color and the typed 99 must be dropped.
    slider->inputAttemptWhenModal();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(slider->isCurrentlyModal(false));
    EXPECT_EQ(editor.findColour(juce::TextEditor::backgroundColourId), juce::Colour(0xFF101010u));
    EXPECT_FLOAT_EQ(Value(kGain), 0.1234f);
}

// ---- What it shows ----

TEST_F(SliderTest, TheFrameFollowsTheDisplayedValue)
{
    struct Case
    {
        const char* attributes;
        const char* param;
        float value;
        std::int32_t frame;
    };
    // Frames count from 1. The middle of 64 is frame 33, and the value 1 must stay on frame 64
    // without running past the end. Reversing swaps the two ends.
    const Case cases[] = {
        {"", "Mix", 0.0f, 1},
        {"", "Mix", 0.5f, 33},
        {"", "Mix", 1.0f, 64},
        {R"(style-reverse="1")", "Mix", 0.0f, 64},
        {R"(style-reverse="1")", "Mix", 1.0f, 1},
    };
    for (const Case& c : cases)
    {
        Slider* slider = One(std::string(R"(image="strip.png" image-nb="64" )") + c.attributes, c.param);
        ASSERT_NE(slider, nullptr) << Error();
        // Changed after the build, so the frame has to follow the table and not just the value
        // found at creation.
        Set(kMix, c.value);
        EXPECT_EQ(slider->GetFrameIndex(), c.frame) << c.attributes << " " << c.value;
    }
    // Three values over 64 images: 0, 0.5 and 1.0 show images 1, 33 and 64.
    mTable.Get(kMode).items = {"A", "B", "C"};
    Slider* discrete = One(R"(image="strip.png" image-nb="64")", "Mode");
    ASSERT_NE(discrete, nullptr) << Error();
    // The values lie off the three positions on purpose: 0.1 must snap to 0 and 0.9 to 1 before
    // the frame is chosen.
    const std::pair<float, std::int32_t> steps[] = {{0.1f, 1}, {0.5f, 33}, {0.9f, 64}};
    for (const auto& [value, frame] : steps)
    {
        Set(kMode, value);
        EXPECT_EQ(discrete->GetFrameIndex(), frame) << value;
        // The expected position is derived from the expected frame: 1 stands for 0, 33 for 0.5 and
        // 64 for 1.
        EXPECT_FLOAT_EQ(discrete->QuantizeNormalizedValue(value), static_cast<float>(frame == 1 ? 0.0 : frame == 33 ? 0.5 : 1.0));
    }
}

TEST_F(SliderTest, GhostValueTextAndScaledSignal)
{
    Slider* slider = One(R"(image="strip.png" image-nb="64" show-ghost="1")");
    ASSERT_NE(slider, nullptr) << Error();
    // -1 means that there is no ghost. It stays so until the model sends a value, and for good on
    // a slider without show-ghost.
    EXPECT_FLOAT_EQ(slider->GetGhostValue(), -1.0f);
    slider->UpdateViewFromModelValue(kMix, 0.5f);
    EXPECT_EQ(slider->GetGhostFrameIndex(), 33);
    Slider* noGhost = One(R"(image="strip.png" image-nb="64")");
    ASSERT_NE(noGhost, nullptr) << Error();
    noGhost->UpdateViewFromModelValue(kMix, 0.5f);
    EXPECT_FLOAT_EQ(noGhost->GetGhostValue(), -1.0f);

    // Two decimals while the value has a fine part, one otherwise.
    Slider* gain = One("", "Gain");
    ASSERT_NE(gain, nullptr) << Error();
    EXPECT_EQ(gain->GetParamValueAsString(kGain), "12.34");
    Set(kGain, 0.123f);
    EXPECT_EQ(gain->GetParamValueAsString(kGain), "12.3");

    // "ValueScaledChanged" gives the id and the value in the mapping's units after each user value.
    std::vector<std::pair<double, double>> scaled;
    UI::Slots sink;
    // The sink writes into the vector by reference, so the vector is declared before it and
    // outlives it.
    sink.RegisterSlot<void(double, double)>("Seen", [&](double id, double value) { scaled.emplace_back(id, value); });
    ASSERT_TRUE(UI::SignalConnector(gain, &sink).Connect("ValueScaledChanged", "Seen"));
    // Starts from the 0.123 set above, so 25 pixels give 0.223, or 22.3 in the mapping's units.
    // One drag must give exactly one signal, with none added by the press or the release.
    Gesture(*gain, 50, 50, {{50, 25}});
    ASSERT_EQ(scaled.size(), 1u);
    EXPECT_EQ(scaled[0].first, 3.0);
    EXPECT_NEAR(scaled[0].second, 22.3, 1e-3);

    // A discrete slider with an offset shows 1 to k.
    Slider* mode = One(R"(discrete-value-offset="1")", "Mode");
    ASSERT_NE(mode, nullptr) << Error();
    for (int i = 0; i < 5; ++i)
    {
        Set(kMode, static_cast<float>(i) / 4.0f);
        EXPECT_EQ(mode->GetParamValueAsString(kMode), std::to_string(i + 1));
    }

}

// A host on a German desktop: the GUI XML's numbers, the shown value and a typed one are the "C" locale's.
class SliderInGermanLocale : public SliderTest
{
protected:
    void SetUp() override
    {
        // The locale is entered before the base set-up, so the whole test runs under it. If that
        // fails, the ASSERT keeps the test body from running.
        ASSERT_TRUE(mGerman.Enter());
        SliderTest::SetUp();
    }
    void TearDown() override
    {
        // Undone in the reverse order: the widgets go first, then the previous locale returns.
        SliderTest::TearDown();
        mGerman.Leave();
    }

    // The record read from the attributes and the value it shows for Mix at 0.5.
    std::tuple<float, float, float, float, std::string> Read(const std::string& attributes)
    {
        // Each call builds a new slider at the same value, so two results can differ only through
        // the attributes or the locale.
        Set(kMix, 0.5f);
        Slider* slider = One(attributes);
        // A failed build puts its message in the text field, so a mismatch prints the cause.
        if (slider == nullptr)
            return {0.0f, 0.0f, 0.0f, 0.0f, Error()};
        const MappingTools::Mapping& mapping = slider->GetMapping();
        return {mapping.mMin, mapping.mMax, mapping.NormalizedToValue(0.5f), slider->GetInnerWidth(),
                slider->GetParamValueAsString(kMix)};
    }

    GermanLocale mGerman;
};

TEST_F(SliderInGermanLocale, ReadsShowsAndTakesTheCLocalesNumbers)
{
    // The raw strings need the delimiter "a" because a value such as Exp(5.298317) followed by its
    // closing quote contains the sequence that would end a plain raw string. For the first case, e
    // to the power 5.298317 is about 200, which is also 10 / 0.05. The middle is therefore 0.05
    // times the root of 200, about 0.707, shown with two decimals as 0.71.
    const char* const cases[] = {
        R"a(mapping="Exp(5.298317)" mapping-min="0.05" mapping-max="10" mapping-precision="2")a",
        R"a(mapping="BipolarExp(2.5,0.25)" mapping-min="-12.5" mapping-max="12.5" inner-width="0.75")a",
        R"a(mapping="X(1.5)" mapping-min=" +0.5" mapping-max="1e1")a",
    };
    for (const char* attributes : cases)
    {
        // Checked first, because two failed reads would return the same zeros and the same message
        // and so compare equal.
        ASSERT_NE(One(attributes), nullptr) << Error();
        // The same read under the C locale serves as the reference. The floats are compared
        // exactly: the locale must make no difference at all.
        const auto inC = GermanLocale::InCLocale([&] { return Read(attributes); });
        EXPECT_EQ(Read(attributes), inC) << attributes;
    }
    // The rate knob's curve at the middle of its range, as the C locale reads it.
    EXPECT_EQ(std::get<4>(Read(cases[0])), "0.71");

    Slider* typed = One(R"(style="kDraggableText" type-value="1" mapping-min="0" mapping-max="100")");
    ASSERT_NE(typed, nullptr) << Error();
    auto window = std::make_unique<Window>(*mRoot);
    typed->mouseDoubleClick(MouseEventAt(*typed, 10, 10, juce::ModifierKeys(), 2));
    // Typed with a point although the locale's decimal sign is a comma. 12.5 of 100 must give
    // 0.125.
    typed->GetTextEditor()->setText("12.5");
    typed->textEditorReturnKeyPressed(*typed->GetTextEditor());
    EXPECT_NEAR(Value(kMix), 0.125f, 1e-6f);
}

TEST_F(SliderTest, CursorGeometryWithShiftAndCropping)
{
    // Twice as wide as it is high. The cursor is scaled to the slider's cross size and keeps this
    // ratio: 40 by 20 on the 40 pixel wide fader, and again 40 by 20 on the 20 pixel high one.
    const juce::Image cursor(juce::Image::ARGB, 20, 10, true);
    struct Case
    {
        const char* attributes;
        const char* geometry;
        float value;
        juce::Rectangle<int> bounds;
    };
    // On a track of 300 with a 20 pixel cursor the travel is 280, so value 0 sits at y 280 and
    // value 1 at 0. Cropping lets the cursor run past its end by that many pixels, to -10 or 290.
    // A shift of -20 narrows the cursor to 20 and moves it from x 20 at value 0 to x 0 at value 1.
    // The horizontal travel is 300 - 40 = 260, and half of it is 130.
    const Case cases[] = {
        {R"(style="kVerticalFader")", R"(x="0" y="0" w="40" h="300")", 1.0f, {0, 0, 40, 20}},
        {R"(style="kVerticalFader")", R"(x="0" y="0" w="40" h="300")", 0.0f, {0, 280, 40, 20}},
        {R"(style="kVerticalFader" cropping-min="10")", R"(x="0" y="0" w="40" h="300")", 1.0f, {0, -10, 40, 20}},
        {R"(style="kVerticalFader" cropping-max="10")", R"(x="0" y="0" w="40" h="300")", 0.0f, {0, 290, 40, 20}},
        {R"(style="kVerticalFader" shift-px="-20")", R"(x="0" y="0" w="40" h="300")", 0.0f, {20, 280, 20, 20}},
        {R"(style="kVerticalFader" shift-px="-20")", R"(x="0" y="0" w="40" h="300")", 1.0f, {0, 0, 20, 20}},
        {R"(style="kHorizontalFader")", R"(x="0" y="0" w="300" h="20")", 0.5f, {130, 0, 40, 20}},
    };
    for (const Case& c : cases)
    {
        Slider* slider = One(c.attributes, "Mix", c.geometry);
        ASSERT_NE(slider, nullptr) << Error();
        EXPECT_EQ(slider->GetCursorBounds(cursor, c.value), c.bounds) << c.attributes << " " << c.value;
    }
    // At another resolution shift and cropping scale with the height.
    Slider* scaled = One(R"(style="kVerticalFader" cropping-min="10")", "Mix", R"(x="0" y="0" w="40" h="300")");
    ASSERT_NE(scaled, nullptr) << Error();
    // Twice the height it was built with, so the cropping of 10 counts as 20 and the cursor grows
    // to 80 by 40.
    scaled->setSize(80, 600);
    EXPECT_EQ(scaled->GetCursorBounds(cursor, 1.0f), juce::Rectangle<int>(0, -20, 80, 40));
}

// ---- Looks ----

class SliderLooksTest : public SliderTest
{
protected:
    void SetUp() override
    {
        SliderTest::SetUp();
        // Eight frames of a knob: a grey disc with a white pointer turning from -135 to +135 degrees.
        for (int frame = 1; frame <= 8; ++frame)
            WriteImage("dial" + std::to_string(frame) + ".png", 40, 40, [frame](juce::Graphics& g) {
                g.setColour(juce::Colour(0xFF404850u));
                g.fillEllipse(2.0f, 2.0f, 36.0f, 36.0f);
                // The eight frames span seven gaps: frame 1 is at -135 degrees, frame 8 at +135,
                // and each gap is about 38.6 degrees.
                const float angle = juce::degreesToRadians(-135.0f + 270.0f * static_cast<float>(frame - 1) / 7.0f);
                g.setColour(juce::Colours::white);
                // Sine for x and minus cosine for y make angle 0 point straight up and positive
                // angles turn clockwise, since y grows downwards.
                g.drawLine(20.0f, 20.0f, 20.0f + 15.0f * std::sin(angle), 20.0f - 15.0f * std::cos(angle), 3.0f);
            });
        // A fader cap: a rounded bar with a dark middle line.
        WriteImage("cap.png", 40, 16, [](juce::Graphics& g) {
            g.setColour(juce::Colour(0xFFE0E0E0u));
            g.fillRoundedRectangle(0.0f, 0.0f, 40.0f, 16.0f, 4.0f);
            g.setColour(juce::Colours::black);
            g.fillRect(4, 7, 32, 2);
        });
    }

    // Calls the slider's drawing directly at its own size, so no window is involved in the
    // comparison.
    juce::Image Paint(Slider& slider)
    {
        return PaintImage(slider.getWidth(), slider.getHeight(), [&](juce::Graphics& g) { slider.Draw(g); });
    }
};

TEST_F(SliderLooksTest, StylesMatchApprovedImages)
{
    struct Look
    {
        const char* name;
        const char* attributes;
        const char* geometry;
        float value;
        float ghost;
    };
    // Each name is also the name of the approved image, so renaming a row means renaming that
    // image. A ghost of -1 leaves the ghost out.
    const Look looks[] = {
        {"slider_knob_frames", R"(image="dial.png" image-nb="8")", R"(x="0" y="0" w="80" h="80")", 0.6f, -1.0f},
        {"slider_knob_disabled", R"(image="dial.png" image-nb="8" disable="1" disable-color="7F000080")",
         R"(x="0" y="0" w="80" h="80")", 0.0f, -1.0f},
        {"slider_knob_ghost", R"(image="dial.png" image-nb="8" show-ghost="1" bg-color="FFFFFFFF")",
         R"(x="0" y="0" w="80" h="80")", 0.2f, 0.9f},
        {"slider_band_gradient", R"(bg-color="FF203040" fg-color="FFFF8000" bg-gradient="1" origin="0.5")",
         R"(x="0" y="0" w="30" h="100")", 0.9f, -1.0f},
        {"slider_fader_shift_ghost",
         R"(style="kVerticalFader" image="cap.png" shift-px="10" show-ghost="1" bg-color="FF0000FF")",
         R"(x="0" y="0" w="50" h="120")", 0.75f, 0.25f},
        {"slider_vertical_bar_ghost",
         R"(style="kVerticalBar" bg-color="FF303030" fg-color="FF00C0FF" inner-width="0.5" show-ghost="1")",
         R"(x="0" y="0" w="40" h="100")", 0.4f, 0.7f},
        {"slider_horizontal_bar_origin", R"(style="kHorizontalBar" bg-color="FF303030" fg-color="FF40FF40" origin="0.5")",
         R"(x="0" y="0" w="120" h="20")", 0.25f, -1.0f},
        {"slider_fader_and_bar", R"(style="kHorizontalFaderAndBar" image="cap.png" bg-color="FF303030" fg-color="FFFF4040")",
         R"(x="0" y="0" w="160" h="16")", 0.5f, -1.0f},
    };
    for (const Look& look : looks)
    {
        // Set before the build. The ghost is sent afterwards to the view alone, so the slider
        // shows both: value 0.2 and ghost 0.9 in the ghost knob row.
        mTable.Get(kMix).value = look.value;
        Slider* slider = One(look.attributes, "Mix", look.geometry);
        ASSERT_NE(slider, nullptr) << look.name << ": " << Error();
        if (look.ghost >= 0.0f)
            slider->UpdateViewFromModelValue(kMix, look.ghost);
        // EXPECT and not ASSERT, so one run reports every look that differs.
        EXPECT_TRUE(MatchesApproved(Paint(*slider), look.name));
    }
}

TEST_F(SliderLooksTest, TextAndIconMatchApprovedImages)
{
    // Declared before the sliders and kept to the end of the test, because they name their font
    // files in the XML.
    const ShippedFontsFolder fonts;
    // The value text, with two decimals while it has a fine part.
    Slider* text = One(R"(style="kDraggableText" bg-color="FF202020" text-color="FFFFC000"
                          font="RobotoCondensed-Regular.ttf" fontsize="14")",
                       "Gain", R"(x="0" y="0" w="60" h="20")");
    ASSERT_NE(text, nullptr) << Error();
    EXPECT_TRUE(MatchesApproved(Paint(*text), "slider_text_value"));

    // A glyph riding on a band from the origin.
    mTable.Get(kMix).value = 0.75f;
    // An ordinary string instead of a raw one, since the \x escapes for the glyph's bytes are not
    // processed inside a raw string.
    Slider* icon = One("style=\"kDraggableIcon\" bg-color=\"FF202020\" fg-color=\"FF406080\" "
                       "text-color=\"FFFFFFFF\" font=\"fontawesome-webfont.ttf\" fontsize=\"12\" "
                       "origin=\"0.5\" text=\"\xEF\x84\x91\"",
                       "Mix", R"(x="0" y="0" w="20" h="100")");
    ASSERT_NE(icon, nullptr) << Error();
    EXPECT_TRUE(MatchesApproved(Paint(*icon), "slider_icon_band"));
}

TEST_F(SliderLooksTest, HoverTintsTheShownImage)
{
    Slider* knob = One(R"(image="dial.png" image-nb="8" hover-color="7FFF0000" fg-color="3F0000FF")", "Mix",
                       R"(x="0" y="0" w="40" h="40")");
    ASSERT_NE(knob, nullptr) << Error();
    // Taken before the hover is forced, as the reference for the corner pixel. That corner lies
    // outside the disc, where the frame is transparent.
    const juce::Image plain = Paint(*knob);
    // Puts the slider into the hover state without a mouse.
    knob->SetForcedHover(true);
    EXPECT_TRUE(MatchesApproved(Paint(*knob), "slider_knob_hover"));
    // Only the image's own pixels take the tint.
    EXPECT_EQ(Paint(*knob).getPixelAt(0, 0), plain.getPixelAt(0, 0));
    knob->setEnabled(false); // a disabled slider shows no hover
    const juce::Image disabledHovered = Paint(*knob);
    knob->SetForcedHover(false);
    // Compares the disabled slider with itself, with and without hover, so no approved image is
    // needed for this.
    EXPECT_TRUE(SameImage(disabledHovered, Paint(*knob)));
}

TEST_F(SliderLooksTest, AHorizontalBarFillsFromItsOrigin)
{
    mTable.Get(kMix).value = 0.25f;
    Slider* slider = One(R"(style="kHorizontalBar" bg-color="FF000000" fg-color="FFFFFFFF" origin="0.5")", "Mix",
                         R"(x="0" y="0" w="200" h="10")");
    ASSERT_NE(slider, nullptr) << Error();
    const juce::Image image = Paint(*slider);
    // The band lies between the value and the origin: 0.25 * 200 = 50 and 0.5 * 200 = 100. Steps
    // of 7 sample both sides of each edge: 49 is black, 56 and 98 are white, 105 is black.
    for (int x = 0; x < 200; x += 7)
        EXPECT_EQ(image.getPixelAt(x, 5), x >= 50 && x < 100 ? juce::Colours::white : juce::Colours::black) << x;
}

TEST_F(SliderLooksTest, HitTestFollowsTheShownFrameAlpha)
{
    // Only the right half is painted; the left half stays transparent. At 40 pixels the picture is
    // drawn at twice its size, so x 5 falls on its transparent half and x 30 on its opaque one.
    WriteImage("ring1.png", 20, 20, [](juce::Graphics& g) { g.fillRect(10, 0, 10, 20); });
    Slider* slider = One(R"(image="ring.png" image-nb="2")", "Mix", R"(x="0" y="0" w="40" h="40")");
    ASSERT_NE(slider, nullptr) << Error();
    // Value 0 shows frame 1, the picture whose alpha the two hits are checked against.
    Set(kMix, 0.0f);
    EXPECT_FALSE(slider->hitTest(5, 5));
    EXPECT_TRUE(slider->hitTest(30, 5));
    // Bars are hit everywhere.
    Slider* bar = One(R"(style="kVerticalBar")", "Mix");
    ASSERT_NE(bar, nullptr) << Error();
    EXPECT_TRUE(bar->hitTest(1, 1));
}

} // namespace
} // namespace Velquin::Testing
