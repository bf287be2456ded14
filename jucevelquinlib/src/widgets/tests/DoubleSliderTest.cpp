// The double slider built from GUI XML: which parameter a press, a drag and a release reach with Shift,
// the right button or neither (also when the modifiers change during the drag), its drag sensitivities,
// the double-click reset of both parameters inside edit gestures, gestures cut by a disable or the editor
// closing, and its factory errors.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/widgets/DoubleSlider.h"

#include <functional>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::DoubleSlider;

// The journal names parameters by these ids, so "begin 1" is about Cutoff and "begin 2" about
// Reso. The slider's own index counts from 0, which makes index 1 the parameter with id 2.
constexpr std::int32_t kCutoff = 1;
constexpr std::int32_t kReso = 2;
constexpr std::int32_t kMode = 3;
constexpr std::int32_t kSteps = 4;

const juce::ModifierKeys kRight(juce::ModifierKeys::rightButtonModifier);
const juce::ModifierKeys kNone;

// The tests drive the slider with synthetic mouse events and then read two things in mTable: the
// parameter values and the journal, which lists gesture begins, sets and ends in the order they
// happened.
class DoubleSliderTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The defaults differ from each other and from the starting value of 0.5, so a reset shows
        // up on both parameters and a mix-up between them is noticed.
        AddParam(kCutoff, "Cutoff", 0.5f).defaultValue = 0.2f;
        AddParam(kReso, "Reso", 0.5f).defaultValue = 0.7f;
        // The two discrete parameters have different numbers of items, 3 and 4, so the count tells
        // which of them is shown.
        AddParam(kMode, "Mode").items = {"A", "B", "C"};
        AddParam(kSteps, "Steps").items = {"1", "2", "3", "4"};
        // The image's size matters: a slider declared without width and height is expected to take
        // on its 40 x 30.
        WriteImage("dk.png", 40, 30, [](juce::Graphics& g) { g.fillAll(juce::Colours::orange); });
    }

    // "D" bound to the two parameters, "param" naming the first.
    DoubleSlider* Two(const std::string& attributes = std::string(), const std::string& first = "Cutoff",
                      const std::string& second = "Reso", const std::string& tag = "double_knob",
                      const std::string& geometry = R"(x="0" y="0" w="100" h="100")")
    {
        // The first parameter is named twice, in the param attribute and as the first
        // multiple_params child. The order of the children gives the indices, so first is entry 0
        // and second is entry 1.
        if (!Build("<" + tag + " title=\"D\" " + geometry + " param=\"" + first + "\" " + attributes +
                   "><multiple_params param=\"" + first + "\"/><multiple_params param=\"" + second + "\"/></" + tag +
                   ">"))
            return nullptr;
        return Find<DoubleSlider>("D");
    }

    float Value(std::int32_t id) { return mTable.Get(id).value; }

    // The journal without the learn notifications: the gesture and the values.
    std::vector<std::string> Edits() const
    {
        std::vector<std::string> edits;
        // Searching backwards from position 0 can only match at the start of the line, so this is
        // a prefix test. "unselect" does not start with "select" and needs a test of its own.
        for (const std::string& line : mTable.journal)
            if (line.rfind("select", 0) != 0 && line.rfind("unselect", 0) != 0)
                edits.push_back(line);
        return edits;
    }
};

// Which parameter a gesture edits, and that it ends where it began whatever the release's modifiers.
TEST_F(DoubleSliderTest, AGestureEditsTheParameterItsPressChoseAndEndsThere)
{
    struct Case
    {
        const char* name;
        juce::ModifierKeys down;
        juce::ModifierKeys drag;
        juce::ModifierKeys up;
        // This is the slider's index, 0 or 1, while the edits beside it carry the ids 1 and 2.
        std::int32_t shownDuringDrag;
        std::vector<std::string> edits;
    };
    const Case cases[] = {
        {"plain drag", kLeftClick, kLeftClick, kNone, 0, {"begin 1", "set 1 0.6 notify", "end 1"}},
        {"shift drag", kShiftClick, kShiftClick, kNone, 1, {"begin 2", "set 2 0.6 notify", "end 2"}},
        {"right-button drag", kRight, kRight, kRight, 1, {"begin 2", "set 2 0.6 notify", "end 2"}},
        {"shift let go before the release", kShiftClick, kLeftClick, kNone, 1,
         {"begin 2", "set 2 0.6 notify", "end 2"}},
        {"shift pressed during the drag", kLeftClick, kShiftClick, kShiftClick, 0,
         {"begin 1", "set 1 0.6 notify", "end 1"}},
        {"right button at the release only", kLeftClick, kLeftClick, kRight, 0,
         {"begin 1", "set 1 0.6 notify", "end 1"}},
    };
    for (const Case& c : cases)
    {
        // The table outlives the slider built in each round. Without this reset the second plain
        // drag would start from 0.6 and end at 0.7.
        mTable.Get(kCutoff).value = 0.5f;
        mTable.Get(kReso).value = 0.5f;
        DoubleSlider* slider = Two();
        ASSERT_NE(slider, nullptr) << Error();
        // Cleared after the build, so that the journal holds nothing but what the mouse events
        // cause.
        mTable.journal.clear();
        slider->mouseDown(MouseEventAt(*slider, 50, 50, c.down));
        // Moving up 25 of the 250 pixels that stand for the whole range adds 0.1, which takes 0.5
        // to 0.6.
        slider->mouseDrag(MouseEventAt(*slider, 50, 25, c.drag));
        // Has to be read before the release, because the release switches back to the first
        // parameter.
        EXPECT_EQ(slider->GetCurrentIndex(), c.shownDuringDrag) << c.name;
        slider->mouseUp(MouseEventAt(*slider, 50, 25, c.up));
        EXPECT_EQ(Edits(), c.edits) << c.name;
        EXPECT_EQ(slider->GetCurrentIndex(), 0) << c.name << ": the first parameter is shown again";
        EXPECT_TRUE(slider->GetEntries()[0].active && !slider->GetEntries()[1].active) << c.name;
    }
}

TEST_F(DoubleSliderTest, LearnNotificationsGoToTheParameterOfThePress)
{
    DoubleSlider* slider = Two();
    ASSERT_NE(slider, nullptr) << Error();
    mTable.journal.clear();
    slider->mouseDown(MouseEventAt(*slider, 50, 50, kRight));
    slider->mouseUp(MouseEventAt(*slider, 50, 50, kRight));
    // Compares the whole journal, as Edits() would drop the lines of interest. The first parameter
    // is unselected before the second one's gesture begins, both later notifications fall inside
    // that gesture, and no value is set because the mouse did not move.
    EXPECT_EQ(mTable.journal,
              (std::vector<std::string>{"unselect 1", "begin 2", "unselect 2", "unselect 2", "end 2"}));
}

TEST_F(DoubleSliderTest, WithoutCtrlADragMovesTwoHundredFiftyPixelsForTheRange)
{
    struct Case
    {
        const char* name;
        const char* attributes;
        const char* geometry;
        juce::ModifierKeys mods;
        float drag;
        // All rows start at 0.5. Without ctrl, 50 pixels add 50 / 250 = 0.2 even on the fader that
        // is 200 high. Following the mouse, the pointer ends 50 pixels below the top of 200, which
        // gives 1 - 50 / 200 = 0.75. With fine tune it takes 400 pixels to add 0.1.
        float expected;
    };
    const char* square = R"(x="0" y="0" w="100" h="100")";
    const char* tall = R"(x="0" y="0" w="20" h="200")";
    const Case cases[] = {
        {"plain", "", square, kLeftClick, 25.0f, 0.6f},
        {"right button: no fine tune without ctrl", "", square, kRight, 25.0f, 0.6f},
        {"follow mouse ignored without ctrl", R"(style="kVerticalFader" follow-mouse="1")", tall, kLeftClick, 50.0f,
         0.7f},
        {"ctrl: follows the mouse", R"(style="kVerticalFader" follow-mouse="1")", tall, kCtrlClick, 50.0f, 0.75f},
        {"ctrl: fine tune", "", square, kCtrlClick, 400.0f, 0.6f},
        {"ctrl without fine tune", R"(fine-tune="0")", square, kCtrlClick, 25.0f, 0.6f},
    };
    for (const Case& c : cases)
    {
        mTable.Get(kCutoff).value = 0.5f;
        DoubleSlider* slider = Two(c.attributes, "Cutoff", "Reso", "double_fader", c.geometry);
        ASSERT_NE(slider, nullptr) << c.name << ": " << Error();
        // The press is at the centre, which matches the value of 0.5. The row that follows the
        // mouse depends on this, since its result comes from the pointer's position and not from
        // the distance moved.
        const float x = static_cast<float>(slider->getWidth()) / 2.0f;
        const float y = static_cast<float>(slider->getHeight()) / 2.0f;
        // A right-button press edits the second parameter, so that is the one to reset and to
        // check in those rows.
        const std::int32_t edited = c.mods.isRightButtonDown() ? kReso : kCutoff;
        mTable.Get(edited).value = 0.5f;
        slider->mouseDown(MouseEventAt(*slider, x, y, c.mods));
        slider->mouseDrag(MouseEventAt(*slider, x, y - c.drag, c.mods));
        slider->mouseUp(MouseEventAt(*slider, x, y - c.drag, kNone));
        EXPECT_NEAR(Value(edited), c.expected, 1e-4f) << c.name;
    }
}

// JUCE's order for a double click: press, release, press, double click, release.
TEST_F(DoubleSliderTest, ADoubleClickResetsBothParametersEachInsideAGesture)
{
    struct Case
    {
        const char* name;
        juce::ModifierKeys mods;
        bool enabled;
        std::vector<std::string> edits;
    };
    // In the plain row the second press has already opened the gesture for parameter 1, so the
    // reset writes into it and opens one only for parameter 2. The final release closes the first,
    // which leaves one gesture nested in the other. With shift the roles are swapped.
    const Case cases[] = {
        {"plain",
         kLeftClick,
         true,
         {"begin 1", "end 1", "begin 1", "set 1 0.2 notify", "begin 2", "set 2 0.7 notify", "end 2", "end 1"}},
        {"with shift: the second parameter's gesture is the open one",
         kShiftClick,
         true,
         {"begin 2", "end 2", "begin 2", "begin 1", "set 1 0.2 notify", "end 1", "set 2 0.7 notify", "end 2"}},
        {"disabled", kLeftClick, false, {}},
    };
    for (const Case& c : cases)
    {
        mTable.Get(kCutoff).value = 0.5f;
        mTable.Get(kReso).value = 0.5f;
        DoubleSlider* slider = Two();
        ASSERT_NE(slider, nullptr) << Error();
        slider->setEnabled(c.enabled);
        mTable.journal.clear();
        slider->mouseDown(MouseEventAt(*slider, 50, 50, c.mods));
        // The first click opens and closes an empty gesture, which accounts for the begin and end
        // pair at the front of the expected edits.
        slider->mouseUp(MouseEventAt(*slider, 50, 50, kNone));
        // The last argument is the click count, 2 from the second press onwards.
        slider->mouseDown(MouseEventAt(*slider, 50, 50, c.mods, 2));
        slider->mouseDoubleClick(MouseEventAt(*slider, 50, 50, c.mods, 2));
        slider->mouseUp(MouseEventAt(*slider, 50, 50, kNone, 2));
        EXPECT_EQ(Edits(), c.edits) << c.name;
        // A disabled slider must leave both values at 0.5 as well as write no edits.
        EXPECT_FLOAT_EQ(Value(kCutoff), c.enabled ? 0.2f : 0.5f) << c.name;
        EXPECT_FLOAT_EQ(Value(kReso), c.enabled ? 0.7f : 0.5f) << c.name;
    }

    // A double click with no press before it (a slot, a test) opens a gesture for each parameter.
    DoubleSlider* slider = Two();
    ASSERT_NE(slider, nullptr) << Error();
    mTable.journal.clear();
    // With no gesture open, the reset has to open and close one around each value, and the two
    // follow one another instead of nesting.
    slider->mouseDoubleClick(MouseEventAt(*slider, 50, 50, kLeftClick, 2));
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 1", "set 1 0.2 notify", "end 1", "begin 2",
                                                 "set 2 0.7 notify", "end 2"}));
}

TEST_F(DoubleSliderTest, AShiftGestureCutOffEndsOnTheSecondParameter)
{
    struct Case
    {
        const char* what;
        // Runs between the drag and the check, with the shift gesture still open on the second
        // parameter.
        std::function<void(DoubleSlider&)> during;
    };
    const Case cases[] = {
        {"disabled, then released",
         [](DoubleSlider& slider) {
             // Disabling has to end the gesture by itself. The release that still arrives must
             // neither add a second end nor leave the second parameter shown.
             slider.setEnabled(false);
             slider.mouseUp(MouseEventAt(slider, 50, 25, kNone));
             EXPECT_EQ(slider.GetCurrentIndex(), 0);
         }},
        {"the editor closed with the button held",
         [this](DoubleSlider&) {
             // The slider goes away with its root, so the reference passed in and the caller's
             // pointer may not be used from here on. The check after this reads only the journal,
             // which lives in the table.
             mBuilder.reset();
             mRoot.reset();
         }},
    };
    for (const Case& c : cases)
    {
        mTable.Get(kReso).value = 0.5f;
        DoubleSlider* slider = Two();
        ASSERT_NE(slider, nullptr) << Error();
        mTable.journal.clear();
        slider->mouseDown(MouseEventAt(*slider, 50, 50, kShiftClick));
        slider->mouseDrag(MouseEventAt(*slider, 50, 25, kShiftClick));
        c.during(*slider);
        // The same three lines are expected however the gesture was cut off: one end, and on the
        // parameter that was begun.
        EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 2", "set 2 0.6 notify", "end 2"})) << c.what;
    }
}

TEST_F(DoubleSliderTest, ASecondPressDuringAGestureKeepsItsParameter)
{
    DoubleSlider* slider = Two();
    ASSERT_NE(slider, nullptr) << Error();
    mTable.journal.clear();
    slider->mouseDown(MouseEventAt(*slider, 50, 50, kLeftClick));
    // Shift would choose the second parameter for a fresh press. As a gesture is already open,
    // this press must begin nothing and switch nothing, and the single release then closes the
    // first parameter's gesture.
    slider->mouseDown(MouseEventAt(*slider, 50, 50, kShiftClick));
    EXPECT_EQ(slider->GetCurrentIndex(), 0);
    slider->mouseUp(MouseEventAt(*slider, 50, 50, kNone));
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 1", "end 1"}));
}

TEST_F(DoubleSliderTest, TheShownParameterDecidesTheDiscreteSteps)
{
    DoubleSlider* slider = Two(R"(discrete-value-offset="1")", "Mode", "Steps");
    ASSERT_NE(slider, nullptr) << Error();
    EXPECT_EQ(slider->GetDiscreteCount(), 3);
    // Switches the shown parameter without any mouse event. The count must be taken anew each
    // time, 3 for Mode, 4 for Steps, and 3 again on the way back.
    slider->SelectParam(1);
    EXPECT_EQ(slider->GetDiscreteCount(), 4);
    slider->SelectParam(0);
    EXPECT_EQ(slider->GetDiscreteCount(), 3);

    DoubleSlider* mixed = Two("", "Mode", "Reso");
    ASSERT_NE(mixed, nullptr) << Error();
    mixed->SelectParam(1);
    // Reso has no items, so it is continuous, and -1 stands for having no discrete steps.
    EXPECT_EQ(mixed->GetDiscreteCount(), -1);
}

// Declared with one parameter, a modified drag edits that parameter.
TEST_F(DoubleSliderTest, WithOneParameterAShiftDragEditsIt)
{
    // No multiple_params children are given here, so there is no second entry that shift could
    // switch to.
    ASSERT_TRUE(Build(R"(<double_knob title="D" x="0" y="0" w="100" h="100" param="Cutoff"/>)")) << Error();
    DoubleSlider* slider = Find<DoubleSlider>("D");
    ASSERT_NE(slider, nullptr);
    mTable.journal.clear();
    slider->mouseDown(MouseEventAt(*slider, 50, 50, kShiftClick));
    slider->mouseDrag(MouseEventAt(*slider, 50, 25, kShiftClick));
    slider->mouseUp(MouseEventAt(*slider, 50, 25, kNone));
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 1", "set 1 0.6 notify", "end 1"}));
    EXPECT_TRUE(slider->GetEntries()[0].active);
}

TEST_F(DoubleSliderTest, FactoryFailuresNameTheirCause)
{
    struct Case
    {
        const char* attributes;
        const char* first;
        const char* second;
        const char* error;
    };
    const char* offsetError = "The slider attribute discrete-value-offset can be used only for discrete parameters.";
    // The offset is refused when either parameter is continuous, whichever comes first. For a
    // missing image, image-nb picks the wording: 1 speaks of an image and 8 of a strip. The last
    // row names an image that SetUp did write, so only the absent image-nb can be the cause.
    const Case cases[] = {
        {R"(discrete-value-offset="1")", "Mode", "Reso", offsetError},
        {R"(discrete-value-offset="1")", "Cutoff", "Mode", offsetError},
        {R"(image="none.png" image-nb="1")", "Cutoff", "Reso", "Can't find image none.png for double slider D"},
        {R"(image="none.png" image-nb="8")", "Cutoff", "Reso", "Can't find image strip none.png for double slider D"},
        {R"(image="dk.png")", "Cutoff", "Reso", "Attribute (image-nb) required not defined"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Two(c.attributes, c.first, c.second), nullptr) << c.attributes;
        EXPECT_NE(Error().find(c.error), std::string::npos) << c.attributes << ": " << Error();
    }
    // The geometry leaves out width and height, so the size must come from the image while the
    // position is still read from the attributes.
    DoubleSlider* sized = Two(R"(image="dk.png" image-nb="1")", "Cutoff", "Reso", "double_knob", R"(x="3" y="4")");
    ASSERT_NE(sized, nullptr) << Error();
    EXPECT_EQ(sized->getBounds(), juce::Rectangle<int>(3, 4, 40, 30));
}

} // namespace
} // namespace Velquin::Testing
