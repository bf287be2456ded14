// The button built from GUI XML: the look that follows the state (text, text, background, border and hover
// colours, glow), the state record's reader and its refusals, the state images with their hover and
// disabled tints, the alpha hit test, right-click-only clicks and the state slots.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <boost/any.hpp>

#include <functional>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Button;

// Counts the two callbacks apart, since a click can be reported without a change of state. It
// lives on the test's stack while the button goes on in the fixture, so each test removes it
// before it goes out of scope.
class ClickCounter : public UI::ISmartComponentListener
{
public:
    ClickCounter() : UI::ISmartComponentListener("counter") {}
    void onSmartComponentClicked(UI::SmartComponent*, const juce::MouseEvent&) override { ++clicks; }
    void onSmartComponentStateChanged(UI::SmartComponent*) override { ++changes; }
    int clicks = 0;
    int changes = 0;
};

class ButtonTest : public WidgetFixture
{
protected:
    // Null means the XML was refused or the button was not found, and the reason is then in
    // Error(). The box of 40 by 20 matches the images the drawing and hit tests write, so a point
    // on the button is the same point in the image.
    Button* One(const std::string& attributes)
    {
        if (!Build(R"(<button title="B" x="0" y="0" w="40" h="20" )" + attributes + "/>"))
            return nullptr;
        return Find<Button>("B");
    }

    // Sig has to be spelled out by the caller exactly as the slot stores it, because any_cast
    // throws on any other type. Args are deduced apart from it, so a std::string can be passed to
    // a const std::string& parameter. ASSERT_TRUE needs a function returning void, and it leaves
    // this helper but not the calling test.
    template <typename Sig, typename... Args>
    static void CallSlot(Button& button, const std::string& name, Args... args)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(button.GetSlot(name, entry)) << name;
        boost::any_cast<std::function<Sig>>(entry.value)(args...);
    }

    // Paints the whole button into a new image on each call, so two calls around a change show the
    // look before and after it.
    static juce::Colour Pixel(Button& button, int x, int y)
    {
        return PaintImage(button.getWidth(), button.getHeight(), [&](juce::Graphics& g) { button.Draw(g); })
            .getPixelAt(x, y);
    }
};

TEST_F(ButtonTest, TheLookFollowsTheStateAndComesBackWhenSwitchedOff)
{
    // All the colours differ, so a value taken from the wrong attribute or left over from the
    // other state fails its check.
    Button* button = One(R"(monostable="0" text="ADVANCED" text-active="CLOSE" text-color="FF101010"
        text-color-active="FF202020" bg-color="FF303030" bg-active-color="FF404040" border="1"
        border-color="FF505050" border-active-color="FF606060" hover-color="44112233" text-glow-active="1")");
    ASSERT_NE(button, nullptr) << Error();
    ClickCounter listener;
    button->AddListener(&listener);

    button->SetToggleState(true);
    EXPECT_EQ(button->GetText(), "CLOSE");
    EXPECT_EQ(button->GetTextColour(), juce::Colour(0xFF202020u));
    EXPECT_EQ(button->GetDrawableBackground(), juce::Colour(0xFF404040u));
    EXPECT_EQ(button->GetDrawableBorder(), juce::Colour(0xFF606060u));
    // Without "hover-active-color" the hover colour while on is the "on" background.
    EXPECT_EQ(button->GetHoverColour(), juce::Colour(0xFF404040u));
    // The glow was asked for by "text-glow-active" alone, so it must come with the "on" state and
    // go with it.
    EXPECT_TRUE(button->GetDrawableGlow());
    EXPECT_EQ(listener.changes, 1);

    // The current state again: colours re-applied, no state change reported.
    button->SetToggleState(true);
    // The counter stays at 1: setting a state the button already has must not reach the listeners
    // as a change.
    EXPECT_EQ(listener.changes, 1);

    // Switching off has to bring back the XML's own values, which means "on" may not overwrite
    // them. The hover colour shows it best: it was FF404040 a moment ago and must be 44112233
    // again.
    button->SetToggleState(false);
    EXPECT_EQ(button->GetText(), "ADVANCED");
    EXPECT_EQ(button->GetTextColour(), juce::Colour(0xFF101010u));
    EXPECT_EQ(button->GetDrawableBackground(), juce::Colour(0xFF303030u));
    EXPECT_EQ(button->GetDrawableBorder(), juce::Colour(0xFF505050u));
    EXPECT_EQ(button->GetHoverColour(), juce::Colour(0x44112233u));
    EXPECT_FALSE(button->GetDrawableGlow());
    EXPECT_EQ(listener.changes, 2);
    // The listener is a local variable, so the button must let go of it before the test returns.
    button->RemoveListener(&listener);
}

TEST_F(ButtonTest, OnColoursNotGivenAreTheXmlColours)
{
    // Neither "text-color-active" nor "bg-active-color" is given, so both "on" colours fall back
    // to the plain ones. The hover colour for "on" is given and therefore wins over the "on"
    // background, which would otherwise be used.
    Button* button = One(R"(monostable="0" text-color="FF101010" bg-color="FF303030" hover-active-color="FF777777")");
    ASSERT_NE(button, nullptr) << Error();
    button->SetToggleState(true);
    EXPECT_EQ(button->GetTextColour(), juce::Colour(0xFF101010u));
    EXPECT_EQ(button->GetDrawableBackground(), juce::Colour(0xFF303030u));
    EXPECT_EQ(button->GetHoverColour(), juce::Colour(0xFF777777u));
}

TEST_F(ButtonTest, TheReaderRefusesWhatTheRecordCannotHold)
{
    struct Case
    {
        const char* attributes;
        const char* error;
    };
    // The colour record uses transparent white, 00FFFFFF, as its default, so a given 00FFFFFF
    // could not be told from an attribute left out and is refused. The last row shows that the
    // flag takes no word such as "true"; the other tests write it as 0 or 1.
    const Case cases[] = {
        {R"(bg-active-color="00FFFFFF")",
         "Cannot use transparentwhite colour for attribute bg-active-color on component buttonas it is the default value"},
        {R"(text-color-hover="00FFFFFF")",
         "Cannot use transparentwhite colour for attribute text-color-hover on component buttonas it is the default "
         "value"},
        {R"(img-on="missing.png")", "Can't find image for button B"},
        {R"(monostable="true")", "monostable"},
    };
    for (const Case& c : cases)
    {
        // The null check proves the refusal, the search below that it came for the expected
        // reason.
        EXPECT_EQ(One(c.attributes), nullptr) << c.attributes;
        EXPECT_NE(Error().find(c.error), std::string::npos) << c.attributes << "\n" << Error();
    }
}

TEST_F(ButtonTest, ImagePathGivesTheFourStateImagesAndNamedImagesOverrideThem)
{
    // The files are written first because a missing image refuses the whole build, as the test
    // above shows.
    for (const char* name : {"sw_On.png", "sw_Off.png", "sw_HoverOn.png", "sw_HoverOff.png", "other.png"})
        WriteImage(name, 4, 4, [](juce::Graphics& g) { g.fillAll(juce::Colours::red); });
    // The length is compared first because the sizes are unsigned: a path of 5 characters minus an
    // ending of 9 would wrap to a huge position, and compare throws on a position past the end.
    const auto endsWith = [](const std::string& path, const std::string& end) {
        return path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0;
    };
    // The path is a plain prefix, to which the four endings On, Off, HoverOn and HoverOff are
    // joined with the extension.
    Button* button = One(R"(img-path="sw_")");
    ASSERT_NE(button, nullptr) << Error();
    EXPECT_TRUE(endsWith(button->GetImageName("img-on"), "sw_On.png"));
    EXPECT_TRUE(endsWith(button->GetImageName("img-off"), "sw_Off.png"));
    EXPECT_TRUE(endsWith(button->GetImageName("img-hover-on"), "sw_HoverOn.png"));
    EXPECT_TRUE(endsWith(button->GetImageName("img-hover-off"), "sw_HoverOff.png"));

    // With "no-hover-img" the hover names repeat the state images. The hover image for "on" must
    // follow the override to other.png, not stay at sw_On.png, while "off", which has no override,
    // keeps the prefixed name for both.
    button = One(R"(img-path="sw_" no-hover-img="1" img-on="other.png")");
    ASSERT_NE(button, nullptr) << Error();
    EXPECT_TRUE(endsWith(button->GetImageName("img-on"), "other.png"));
    EXPECT_TRUE(endsWith(button->GetImageName("img-hover-on"), "other.png"));
    EXPECT_TRUE(endsWith(button->GetImageName("img-hover-off"), "sw_Off.png"));
}

TEST_F(ButtonTest, DrawsTheStateImageWithItsHoverAndDisabledTints)
{
    // Two opaque images of a single colour, as large as the button, so one pixel is enough to tell
    // which image and which tint were drawn.
    WriteImage("on.png", 40, 20, [](juce::Graphics& g) { g.fillAll(juce::Colours::red); });
    WriteImage("off.png", 40, 20, [](juce::Graphics& g) { g.fillAll(juce::Colours::blue); });
    Button* button = One(R"(monostable="0" img-on="on.png" img-off="off.png" hover-color="FF00FF00"
                             disable-color="FFFFFFFF")");
    ASSERT_NE(button, nullptr) << Error();
    EXPECT_EQ(Pixel(*button, 5, 5), juce::Colours::blue);
    // Hovered: the image's shape in the hover colour.
    CallSlot<void(int)>(*button, "DisplayHoverImage", 1);
    // The hover colour is opaque and so is the image, so the tint covers the blue completely and
    // the pixel can be compared exactly.
    EXPECT_EQ(Pixel(*button, 5, 5), juce::Colour(0xFF00FF00u));
    // The hover is taken away before the switch, or the tint would hide the red of the "on" image.
    CallSlot<void(int)>(*button, "DisplayHoverImage", 0);
    button->SetToggleState(true);
    EXPECT_EQ(Pixel(*button, 5, 5), juce::Colours::red);
    // Disabled: the shape in the disable colour, and no hover tint.
    button->setEnabled(false);
    EXPECT_EQ(Pixel(*button, 5, 5), juce::Colours::white);
}

TEST_F(ButtonTest, AlphaHitTestFollowsTheStateImage)
{
    // Just the right half, x from 20 to 39, is painted; the left half keeps an alpha of 0.
    WriteImage("half.png", 40, 20, [](juce::Graphics& g) {
        g.setColour(juce::Colours::black);
        g.fillRect(20, 0, 20, 20);
    });
    Button* button = One(R"(img-off="half.png" alpha-hit-test="1")");
    ASSERT_NE(button, nullptr) << Error();
    // x = 5 falls in the transparent half and misses, x = 30 falls in the painted half and hits.
    EXPECT_FALSE(button->hitTest(5, 5));
    EXPECT_TRUE(button->hitTest(30, 5));

    // Without an image, a background of no alpha lets every point through, unless the test is off.
    button = One(R"(alpha-hit-test="0")");
    ASSERT_NE(button, nullptr) << Error();
    EXPECT_TRUE(button->hitTest(5, 5));
    button = One(R"(alpha-hit-test="1")");
    ASSERT_NE(button, nullptr) << Error();
    EXPECT_FALSE(button->hitTest(5, 5));
    // With no image the background decides: made opaque, it catches the same point that the button
    // before it let through.
    button = One(R"(alpha-hit-test="1" bg-color="FF000000")");
    ASSERT_NE(button, nullptr) << Error();
    EXPECT_TRUE(button->hitTest(5, 5));
}

TEST_F(ButtonTest, RightClickOnlyIgnoresTheLeftButtonButStillReportsTheClick)
{
    Button* button = One(R"(monostable="0" right-click-only="1")");
    ASSERT_NE(button, nullptr) << Error();
    ClickCounter listener;
    button->AddListener(&listener);
    // The button is marked as hovered before the clicks, because a toggle released without hover
    // keeps its state, as the signal table at the end shows.
    CallSlot<void(int)>(*button, "DisplayHoverImage", 1);
    button->mouseDown(MouseEventAt(*button, 5, 5));
    button->mouseUp(MouseEventAt(*button, 5, 5));
    EXPECT_FALSE(button->GetToggleState());
    // The click is counted although the state did not move: the restriction applies to the toggle,
    // not to the report.
    EXPECT_EQ(listener.clicks, 1);
    // The modifier goes into both the press and the release, so the whole click counts as a right
    // one.
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    button->mouseDown(MouseEventAt(*button, 5, 5, right));
    button->mouseUp(MouseEventAt(*button, 5, 5, right));
    EXPECT_TRUE(button->GetToggleState());

    // A disabled button takes nothing.
    button->setEnabled(false);
    button->mouseDown(MouseEventAt(*button, 5, 5, right));
    button->mouseUp(MouseEventAt(*button, 5, 5, right));
    EXPECT_TRUE(button->GetToggleState());
    // Two clicks in all, the left one and the first right one; the pair sent to the disabled
    // button adds nothing.
    EXPECT_EQ(listener.clicks, 2);
    button->RemoveListener(&listener);
}

TEST_F(ButtonTest, StateSlots)
{
    Button* button = One(R"(monostable="0" text-color="FF101010")");
    ASSERT_NE(button, nullptr) << Error();
    // The threshold is strict: 0.50001 switches on, while exactly 0.5 counts as off.
    CallSlot<void(double)>(*button, "ChangeToggleStateBasedOnMiddle", 0.50001);
    EXPECT_TRUE(button->GetToggleState());
    CallSlot<void(double)>(*button, "ChangeToggleStateBasedOnMiddle", 0.5);
    EXPECT_FALSE(button->GetToggleState());
    // The reversed slot treats 0 as on. The button is off at this point, so the change can be
    // seen.
    CallSlot<void(int)>(*button, "ChangeToggleStateReversed", 0);
    EXPECT_TRUE(button->GetToggleState());
    // A colour for the state showing applies at once; one for the other state waits for it.
    CallSlot<void(const std::string&)>(*button, "SetTextColorActive", std::string("FF0000FF"));
    EXPECT_EQ(button->GetTextColour(), juce::Colour(0xFF0000FFu));
    // The button is on, so this colour is stored but the blue stays on show until SwitchOff below.
    CallSlot<void(const std::string&)>(*button, "SetTextColorInactive", std::string("FF00FF00"));
    EXPECT_EQ(button->GetTextColour(), juce::Colour(0xFF0000FFu));
    CallSlot<void()>(*button, "SwitchOff");
    EXPECT_EQ(button->GetTextColour(), juce::Colour(0xFF00FF00u));
    // The same rule for the text: set while the button is off, it must not appear before SwitchOn.
    CallSlot<void(const std::string&)>(*button, "SetTextActive", std::string("ON"));
    EXPECT_NE(button->GetText(), "ON");
    CallSlot<void()>(*button, "SwitchOn");
    EXPECT_EQ(button->GetText(), "ON");
}

// Each row builds its own button, performs one action and compares the full record of signals, in
// order, with the number of state changes a listener saw.
TEST_F(ButtonTest, SignalsAndListenersFollowEachChange)
{
    struct Case
    {
        const char* attributes;
        std::function<void(Button&)> act;
        // One entry per emission, made of a label and, for the signals that carry an int, its
        // value: "Changed 1" is ToggleStateChanged with 1.
        std::vector<std::string> signals;
        int changes; // listener calls
    };
    const auto press = [](Button& b) { b.mouseDown(MouseEventAt(b, 5, 5)); };
    const auto release = [](Button& b) { b.mouseUp(MouseEventAt(b, 5, 5)); };
    // Captures the two lambdas above by reference, which holds because the table and its loop stay
    // within this test.
    const auto click = [&](Button& b) {
        press(b);
        release(b);
    };
    // A change to on gives Changed 1, Inverted 0, On and Status 1 in that order; a change to off
    // gives the opposite values with Off. A trigger clicked once runs through both, hence eight
    // entries and two listener calls.
    const Case cases[] = {
        {R"(monostable="0")", [](Button& b) { b.SetToggleState(true); },
         {"Changed 1", "Inverted 0", "On", "Status 1"}, 1},
        // The same state again: only the status.
        {R"(monostable="0")", [](Button& b) { b.SetToggleState(false); }, {"Status 0"}, 0},
        {R"(monostable="0")", click, {"Changed 1", "Inverted 0", "On", "Status 1"}, 1},
        // A trigger: on at the press, off at the release.
        {R"(monostable="1")", click,
         {"Changed 1", "Inverted 0", "On", "Status 1", "Changed 0", "Inverted 1", "Off", "Status 0"}, 2},
        // Released outside: a toggle stays, a trigger still goes off.
        {R"(monostable="0")",
         [&](Button& b) {
             press(b);
             // The release outside is played by dropping the hover, not by moving the mouse: the
             // release event still carries the point 5, 5.
             b.SetForcedHover(false);
             release(b);
         },
         {}, 0},
        {R"(monostable="1")",
         [&](Button& b) {
             press(b);
             // Without the hover the trigger must still go off, or it would be stuck on after the
             // press.
             b.SetForcedHover(false);
             release(b);
         },
         {"Changed 1", "Inverted 0", "On", "Status 1", "Changed 0", "Inverted 1", "Off", "Status 0"}, 2},
        // A trigger that fires at the release never shows on.
        {R"(monostable="1" istrigonmousedown="0")", click, {"Status 0"}, 0},
        {R"(monostable="0")",
         [](Button& b) {
             // Disabled before the press, the button must send nothing at all, not even the status
             // that a repeated state gives.
             b.setEnabled(false);
             b.mouseDown(MouseEventAt(b, 5, 5));
             b.mouseUp(MouseEventAt(b, 5, 5));
         },
         {}, 0},
    };
    for (const Case& c : cases)
    {
        Button* button = One(c.attributes);
        ASSERT_NE(button, nullptr) << Error();
        // The hover is set before the signals are connected, so whatever it may set off stays out
        // of the record, and the clicks count as made inside the button.
        button->SetForcedHover(true);
        std::vector<std::string> seen;
        // The label is captured by value, since the parameter is gone once this helper returns;
        // the record is captured by reference because it lives as long as the loop body.
        const auto intSignal = [&](const std::string& name, const std::string& label) {
            UI::SignalSlotEntry entry;
            ASSERT_TRUE(button->GetSignal(name, entry)) << name;
            // The entry holds a pointer to the button's signal, not a copy, so the connection is
            // made on the signal the button fires. The pointer type must match exactly for the
            // cast.
            boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect(
                [&seen, label](int v) { seen.push_back(label + " " + std::to_string(v)); });
        };
        const auto voidSignal = [&](const std::string& name, const std::string& label) {
            UI::SignalSlotEntry entry;
            ASSERT_TRUE(button->GetSignal(name, entry)) << name;
            boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect(
                [&seen, label] { seen.push_back(label); });
        };
        intSignal("ToggleStateChanged", "Changed");
        intSignal("ToggleStateChangedInverted", "Inverted");
        voidSignal("ToggleOn", "On");
        voidSignal("ToggleOff", "Off");
        intSignal("ToggleStatus", "Status");
        ClickCounter listener;
        button->AddListener(&listener);
        c.act(*button);
        // Comparing whole vectors checks the order as well, and fails on an extra signal just as
        // on a missing one.
        EXPECT_EQ(seen, c.signals) << c.attributes;
        EXPECT_EQ(listener.changes, c.changes) << c.attributes;
        // The counter ends with this turn of the loop, so it is removed before the next button is
        // built.
        button->RemoveListener(&listener);
    }
}

} // namespace
} // namespace Velquin::Testing
