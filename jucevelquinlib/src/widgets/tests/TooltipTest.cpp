// Tooltips and the message area built from GUI XML: when the bubble fades, what the message area says in
// each mode (plain and asking the engine), when the value popup opens, held messages, and the builder's
// checks of the shared components. Timers are driven by hand; the bubble's clock is the test's.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/widgets/Combobox.h"
#include "jucevelquinlib/src/widgets/MessageManager.h"
#include "jucevelquinlib/src/widgets/Slider.h"
#include "jucevelquinlib/src/widgets/Tooltip.h"
#include "jucevelquinlib/src/widgets/TooltipManager.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::MessageManager;
using JuceVelquinLib::MessageManagerControlled;
using JuceVelquinLib::ParamTooltipManager;
using JuceVelquinLib::TextTooltipManager;
using JuceVelquinLib::Tooltip;
using JuceVelquinLib::TooltipComponent;

// These ids are also written out in expected strings: the journal entry "set 10 7 notify" further
// down holds kHover's 10, so a new id here means a new string there.
constexpr std::int32_t kCutoff = 3;
constexpr std::int32_t kHover = 10;
constexpr std::int32_t kDescription = 11;
constexpr std::int32_t kWave = 12;
// Both knobs drive Cutoff and differ only in their popup flag. Help has a tooltip but no parameter
// and WaveBox a parameter but no tooltip, which lets the tests tell the two managers'
// registrations apart. Footer serves as a possible parent for the message area.
constexpr char kComponents[] =
    R"(<knob title="CutoffKnob" x="10" y="10" w="50" h="50" param="Cutoff" param-tooltip-popup="1"/>
       <knob title="PlainKnob" x="70" y="10" w="50" h="50" param="Cutoff" param-tooltip-popup="0"/>
       <button title="Help" x="130" y="10" w="40" h="20" text="?" tooltip="Opens the help"/>
       <combobox title="WaveBox" x="200" y="10" w="80" h="20" param="Wave"/>
       <smartcomponent title="Footer" x="0" y="260" w="400" h="40"/>)";

class TooltipTest : public WidgetFixture
{
protected:
    // The values set here come back in the expected texts: 0.44 is shown as "44%", "Hz" is the
    // description shown by modes 1 and 2, and 7 is the id sent to the engine. Description is
    // marked as data because its answers arrive as bytes through SetData.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        TestParam& cutoff = AddParam(kCutoff, "Cutoff", 0.44f);
        cutoff.textDesc = "Hz";
        cutoff.engineId = 7;
        AddParam(kHover, "Hover");
        AddParam(kDescription, "Description").data = true;
        AddParam(kWave, "Wave").items = {"Sine", "Square"};
    }

    // The attributes go into the messagemanager tag as they are, so they must already be valid XML
    // with quoted values. On false the reason is in Error().
    bool BuildArea(const std::string& attributes, const std::string& children = std::string())
    {
        return Build(kComponents, "<sharedcomponents><messagemanager x=\"0\" y=\"270\" w=\"400\" h=\"30\" " +
                                      attributes + ">" + children + "</messagemanager></sharedcomponents>");
    }
    // Names the two parameters of the engine dialogue: Hover carries the request out, Description
    // brings the answer back. The engine test casts Area() to MessageManagerControlled and so
    // needs an area built this way.
    bool BuildControlled(const std::string& attributes)
    {
        return BuildArea("multiple_params=\"1\" " + attributes,
                         R"(<multiple_params param="Hover"/><multiple_params param="Description"/>)");
    }

    // These helpers look the object up in the current builder on each call, so they stay right
    // after a rebuild, while a reference kept from an earlier build does not. They dereference the
    // manager without a check: call them only when the XML built has created it.
    MessageManager& Area() { return dynamic_cast<MessageManager&>(mBuilder->GetContext().mMessageManager->GetMessageComponent()); }
    ParamTooltipManager& Params() { return dynamic_cast<ParamTooltipManager&>(*mBuilder->GetContext().mParamTooltipManager); }
    TextTooltipManager& Texts() { return dynamic_cast<TextTooltipManager&>(*mBuilder->GetContext().mTextTooltipManager); }
    // Folds visibility into the text, so one comparison checks both. It reads the notification's
    // own visible flag and says nothing about the area itself.
    std::string Notification() { return Area().GetNotification().isVisible() ? Area().GetNotification().GetText() : "<hidden>"; }
    std::string PopupText() { return Area().GetPopup().isOnDesktop() ? Area().GetPopup().GetText() : "<none>"; }

    // The handlers are called directly, without a real mouse or message loop. The point (5, 5)
    // lies inside even the smallest widget used here, which is 20 high.
    void Enter(const std::string& name) { Widget(name).mouseEnter(MouseEventAt(Widget(name), 5, 5)); }
    void Exit(const std::string& name) { Widget(name).mouseExit(MouseEventAt(Widget(name), 5, 5)); }
    UI::SmartComponent& Widget(const std::string& name) { return *Find<UI::SmartComponent>(name); }
    // Passes the length without a terminating zero; an empty string therefore sends zero bytes,
    // which the engine test uses to clear the last answer.
    void AnswerDescription(const std::string& text) { mTable.SetData(0, kDescription, text.data(), text.size()); }
};

// ---- The bubble ----

TEST(TooltipBubble, FadesAtTheFirstCheckAfterItsHideTime)
{
    // The hide time is 1000 plus the delay, and the check must come strictly after it: with a
    // delay of 50, a check at 1050 leaves the bubble up and one at 1051 fades it.
    struct Case
    {
        int delay;
        std::uint32_t checkAt;
        bool fades;
    };
    // Hidden at t = 1000.
    const Case cases[] = {{50, 1050, false}, {50, 1051, true}, {50, 1077, true}, {0, 1000, false},
                          {0, 1001, true},   {2000, 1077, false}, {2000, 3001, true}};
    for (const Case& c : cases)
    {
        std::uint32_t now = 1000;
        juce::Component target;
        target.setBounds(100, 100, 40, 20);
        // The clock reads now by reference, so assigning now moves the bubble's time. The variable
        // is declared before the bubble and therefore outlives it.
        Tooltip bubble([&now] { return now; });
        bubble.ShowText(&target, "Rate");
        ASSERT_TRUE(bubble.isOnDesktop());
        // Masking first means that all the tooltip flags must be set while further flags are
        // allowed.
        EXPECT_EQ(bubble.getPeer()->getStyleFlags() & JuceVelquinLib::kTooltipWindowFlags,
                  JuceVelquinLib::kTooltipWindowFlags);
        EXPECT_FALSE(bubble.isTimerRunning()); // no check before a hide is asked for
        // Only notes the time and starts the check timer; the bubble stays up until a check finds
        // the time passed.
        bubble.ScheduleHide(c.delay);
        EXPECT_EQ(bubble.getTimerInterval(), Tooltip::kCheckMs);
        now = c.checkAt;
        bubble.timerCallback();
        EXPECT_EQ(bubble.isVisible(), !c.fades) << c.delay << " at " << c.checkAt;
        EXPECT_EQ(bubble.isTimerRunning(), !c.fades) << c.delay << " at " << c.checkAt;
        // Showing again undoes the fade; the schedule stays.
        bubble.ShowText(&target, "Rate");
        EXPECT_TRUE(bubble.isVisible());
        // A fade works on the opacity, so a bubble shown again must also be back at full alpha,
        // not merely visible.
        EXPECT_EQ(bubble.getAlpha(), 1.0f);
        EXPECT_EQ(bubble.GetHideTime(), 1000u + static_cast<std::uint32_t>(c.delay));
        // The fade's stand-in window goes with its animation.
        EXPECT_EQ(juce::Desktop::getInstance().getAnimator().isAnimating(), c.fades);
        // The animator is shared by the whole desktop. A fade left running here would make
        // isAnimating true in the next case, for instance in the one with delay 0 checked at 1000,
        // which expects no animation.
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations(false);
    }
}

TEST(TooltipBubble, ALongTextTakesSeveralLinesWithAMarginAround)
{
    juce::Component target;
    Tooltip bubble([] { return 0u; });
    std::string text;
    // Forty times five characters makes 200, far more than fits on one line of the width limit
    // checked below.
    for (int i = 0; i < 40; ++i)
        text += "word ";
    bubble.ShowText(&target, text);
    int width = 0;
    int height = 0;
    bubble.getContentSize(width, height);
    EXPECT_GT(bubble.GetLayout().getNumLines(), 1);
    // The cast drops the fraction before the margin is added: a layout 200.7 wide gives 200 + 16 =
    // 216.
    EXPECT_EQ(width, static_cast<int>(bubble.GetLayout().getWidth()) + 16);
    EXPECT_EQ(height, static_cast<int>(bubble.GetLayout().getHeight()) + 16);
    // The limit holds for the text layout, not for the bubble, whose content may thus be up to 256
    // + 16 = 272 wide.
    EXPECT_LE(bubble.GetLayout().getWidth(), 256.0f);
}

TEST(TooltipPopup, SitsBesideItsAnchorOrAtItsOffset)
{
    TooltipComponent popup("P");
    popup.setBounds(0, 0, 10, 30);
    // Setting the entries replaces the width of 10 given above by one worked out from the height:
    // 2 * 30 + 30 / 3 = 70.
    popup.SetEntries({{1, "Rate", "1", 0x00FFFFFFu, 0}});
    const int height = 30;
    // A short text still gives 2H plus the arrow.
    EXPECT_EQ(popup.getWidth(), static_cast<int>(2.0f * height + height * 0.33333334f));
    // The entry passes 0x00FFFFFF, with no alpha bits set, while Colours::white is 0xFFFFFFFF: the
    // text must come out opaque all the same.
    EXPECT_EQ(popup.GetTextColour(), juce::Colours::white);

    const juce::Rectangle<int> screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    popup.SetAnchor({100, 100, 40, 40}, {TooltipComponent::kNoOffset, TooltipComponent::kNoOffset});
    popup.UpdatePosition();
    EXPECT_FALSE(popup.IsFlipped());
    // Without an offset the popup sits 5 pixels right of the anchor and is centred on its height:
    // x = 100 + 40 + 5 = 145, y = 120 - 15 = 105.
    EXPECT_EQ(popup.getPosition(), juce::Point<int>(145, 120 - height / 2));

    // This anchor ends 10 pixels before the screen's right edge. The popup would start 5 pixels
    // before the edge and, being 70 wide, run 65 past it, so it has to go to the left.
    popup.SetAnchor({screen.getRight() - 30, 100, 20, 40}, {TooltipComponent::kNoOffset, TooltipComponent::kNoOffset});
    popup.UpdatePosition();
    EXPECT_TRUE(popup.IsFlipped());
    EXPECT_EQ(popup.getX(), screen.getRight() - 30 - 5 - popup.getWidth());
    // Stays flipped for the next entry until anchored again.
    popup.UpdatePosition();
    EXPECT_TRUE(popup.IsFlipped());

    popup.SetAnchor({100, 100, 40, 40}, {12, -8});
    popup.UpdatePosition();
    // A given offset counts from the anchor's top left corner, with no gap and no centring: 100 +
    // 12 = 112 and 100 - 8 = 92. The flip of the previous anchor is gone as well.
    EXPECT_EQ(popup.getPosition(), juce::Point<int>(112, 92));
    EXPECT_FALSE(popup.IsFlipped());
}

TEST_F(TooltipTest, TheValuePopupGoesLeftOfItsWidgetWhereItsRightSideWouldCoverAnotherControl)
{
    // A knob with a list just right of it, as Rate and the Waveform list lie; a knob with room on its right.
    ASSERT_TRUE(Build(R"(<knob title="Rate" x="100" y="100" w="40" h="40" param="Cutoff" param-tooltip-popup="1"/>
                         <combobox title="Shapes" x="160" y="105" w="80" h="30" param="Wave"/>
                         <knob title="Free" x="300" y="100" w="40" h="40" param="Cutoff" param-tooltip-popup="1"/>)",
                      R"(<sharedcomponents><messagemanager x="0" y="270" w="400" h="30"/></sharedcomponents>)"))
        << Error();
    TooltipComponent& popup = Area().GetPopup();
    // A fixed size keeps the geometry independent of fonts. Right of Rate the popup would span x
    // 145 to 205 and y 110 to 130, which overlaps the list starting at x 160.
    popup.setSize(60, 20);
    Area().SetPopupAnchor(&Widget("Rate"));
    EXPECT_TRUE(popup.IsFlipped());
    // The expected numbers are the widgets' own coordinates in the root, so they hold only while
    // the root lies at the screen's origin.
    EXPECT_EQ(popup.getRight(), 100 - 5);
    EXPECT_FALSE(popup.getBounds().intersects(Widget("Shapes").getScreenBounds()));
    Area().SetPopupAnchor(&Widget("Free"));
    EXPECT_FALSE(popup.IsFlipped());
    EXPECT_EQ(popup.getX(), 340 + 5);
}

// ---- The managers' timings ----

TEST_F(TooltipTest, TheBubbleShowsAtOnceFollowsThe50msCycleAndFadesAfterLeaving)
{
    ASSERT_TRUE(Build(kComponents, "<sharedcomponents><text_tooltip/></sharedcomponents>")) << Error();
    // A section with only a text_tooltip creates no parameter manager, so Params() must not be
    // called in this test.
    ASSERT_EQ(mBuilder->GetContext().mParamTooltipManager, nullptr);
    TextTooltipManager& texts = Texts();
    auto& bubble = dynamic_cast<Tooltip&>(*texts.GetDisplay());
    EXPECT_TRUE(texts.IsRegistered(&Widget("Help")));
    EXPECT_FALSE(texts.IsRegistered(&Widget("CutoffKnob"))); // no tooltip text
    EXPECT_FALSE(texts.isTimerRunning());

    Enter("Help");
    EXPECT_TRUE(bubble.isVisible());
    EXPECT_TRUE(bubble.isOnDesktop());
    EXPECT_EQ(texts.getTimerInterval(), TextTooltipManager::kCycleMs);
    EXPECT_EQ(texts.GetHovered(), &Widget("Help"));

    // The builder's bubble does not use a clock set by hand, so time may pass during Exit. Reading
    // the clock before and after brackets the hide time instead of demanding an exact value.
    const std::uint32_t before = bubble.Now();
    Exit("Help");
    // Leaving hands over from one timer to another: the manager's cycle stops at once, and the
    // bubble's own check timer sees to the fade.
    EXPECT_FALSE(texts.isTimerRunning());
    EXPECT_EQ(texts.GetHovered(), nullptr);
    EXPECT_GE(bubble.GetHideTime(), before + 50u);
    EXPECT_LE(bubble.GetHideTime(), bubble.Now() + 50u);
    EXPECT_EQ(bubble.getTimerInterval(), Tooltip::kCheckMs);

    // A drag never starts the text cycle; a widget that goes is forgotten.
    Widget("Help").mouseDrag(MouseEventAt(Widget("Help"), 5, 5));
    EXPECT_FALSE(texts.isTimerRunning());
    // The pointer is taken while the widget can still be found by name. After the removal it
    // serves only as a key for IsRegistered and must not be dereferenced here.
    UI::SmartComponent* help = &Widget("Help");
    mRoot->RemoveOwnedChild(help);
    EXPECT_FALSE(texts.IsRegistered(help));
}

TEST_F(TooltipTest, MessageTextsOfThePlainAreaByMode)
{
    struct Case
    {
        const char* attributes;
        const char* knob;
        const char* message;
        const char* popup; // after the 350 ms delay
    };
    // Mode 0 shows the value, mode 1 the description and mode 2 both, as in "44% [Hz]". With the
    // popup active the value moves there, and mode 0 leaves only the name in the area.
    const Case cases[] = {
        {R"(show-description="0" popup-active="0")", "CutoffKnob", "Live Cutoff: 44%", "<none>"},
        {R"(show-description="0")", "CutoffKnob", "Live Cutoff", "44%"},
        // Without its popup flag a knob shows only its name, its value nowhere.
        {R"(show-description="0")", "PlainKnob", "Live Cutoff", "<none>"},
        {R"(show-description="1" popup-active="0")", "CutoffKnob", "Live Cutoff: Hz", "<none>"},
        {R"(show-description="2" popup-active="0")", "CutoffKnob", "Live Cutoff: 44% [Hz]", "<none>"},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(BuildArea(c.attributes)) << Error();
        EXPECT_EQ(Area().GetPopup().getName(), "Message Manager_Popup");
        Enter(c.knob);
        EXPECT_EQ(Notification(), c.message) << c.attributes;
        EXPECT_EQ(Params().getTimerInterval(), ParamTooltipManager::kCycleMs);
        const bool armed = std::string(c.popup) != "<none>";
        // The opening delay is the popup's own timer, separate from the manager's cycle, so
        // whether that timer runs tells whether a popup is due.
        EXPECT_EQ(Area().GetPopup().isTimerRunning(), armed) << c.attributes;
        if (armed)
            EXPECT_EQ(Area().GetPopup().getTimerInterval(), MessageManager::kPopupDelayMs);
        Params().timerCallback(); // 50 ms: the delay has not passed
        EXPECT_EQ(PopupText(), "<none>") << c.attributes;
        // The order matters: the delay has to end before a cycle tick can show the popup. The tick
        // above, run before the delay was over, opened nothing.
        Area().GetPopup().timerCallback(); // 350 ms
        Params().timerCallback();
        EXPECT_EQ(PopupText(), c.popup) << c.attributes;
        if (armed)
            EXPECT_EQ(Area().GetPopup().getPeer()->getStyleFlags() & JuceVelquinLib::kTooltipWindowFlags,
                      JuceVelquinLib::kTooltipWindowFlags);
        // A drag follows the value.
        mTable.SetValue(0, kCutoff, 0.5f);
        // The changed value is picked up by a cycle tick: 0.5 turns "44%" into "50%" without a new
        // mouse event.
        Params().timerCallback();
        if (armed)
            EXPECT_EQ(PopupText(), "50%");
        Exit(c.knob);
        EXPECT_EQ(Notification(), "<hidden>");
        EXPECT_EQ(PopupText(), "<none>");
        EXPECT_FALSE(Params().isTimerRunning());
        // The parameter table is kept when the next case rebuilds the area, so the value has to go
        // back to 0.44 for the "44%" expected there.
        mTable.SetValue(0, kCutoff, 0.44f);
    }
}

TEST_F(TooltipTest, AParameterWidgetWithATooltipIsNamedByItAlongTheCycle)
{
    // A switch whose parameter's name is the code's ("Hover"), and a knob named for its tooltip.
    ASSERT_TRUE(Build(R"(<buttoncontrolled title="Compare" x="10" y="10" w="40" h="20" param="Hover" monostable="0"
                             tooltip="Switch between settings A and B"/>
                         <knob title="Named" x="70" y="10" w="50" h="50" param="Cutoff" param-tooltip-name="Tone"
                               tooltip="Turn for the tone"/>)",
                      R"(<sharedcomponents><messagemanager x="0" y="270" w="400" h="30"/></sharedcomponents>)"))
        << Error();
    ASSERT_TRUE(Params().IsRegistered(&Widget("Compare")));
    Enter("Compare");
    EXPECT_EQ(Notification(), "Switch between settings A and B");
    // Runs the cycles of both managers in turn, since each could write to the same area. Neither
    // may put the parameter's name in place of the tooltip text.
    Params().timerCallback();
    Texts().timerCallback();
    Params().timerCallback();
    EXPECT_EQ(Notification(), "Switch between settings A and B");
    Exit("Compare");
    // A name given for the parameter's tooltip stays its name.
    Enter("Named");
    Params().timerCallback();
    // The given name wins over both the widget's tooltip text and the parameter's own name, "Live
    // Cutoff".
    EXPECT_EQ(Notification(), "Tone");
}

TEST_F(TooltipTest, AComboboxClickHidesTheTooltipAndTheDisplay)
{
    ASSERT_TRUE(BuildArea(R"(popup-active="0")")) << Error();
    Enter("CutoffKnob");
    ASSERT_EQ(Notification(), "Live Cutoff: 44%");
    UI::SmartComponent& box = Widget("WaveBox");
    ASSERT_NE(dynamic_cast<JuceVelquinLib::Combobox*>(&box), nullptr);
    EXPECT_TRUE(Params().IsRegistered(&box));
    // Calls the manager's listener method directly, so the combobox's own mouse handling does not
    // run. The knob is still the hovered widget at this point: a click on the box ends a tooltip
    // that belongs to another widget.
    Params().onSmartComponentClicked(&box, MouseEventAt(box, 5, 5));
    EXPECT_EQ(Notification(), "<hidden>");
    // The notification is a component of its own beside the area, so both have to be checked for
    // being hidden.
    EXPECT_FALSE(Area().isVisible());
    EXPECT_EQ(Params().GetHovered(), nullptr);
    EXPECT_FALSE(Params().isTimerRunning());
    // A drag afterwards starts the cycle again on the dragged widget.
    Widget("CutoffKnob").mouseDrag(MouseEventAt(Widget("CutoffKnob"), 5, 5));
    EXPECT_EQ(Params().GetHovered(), &Widget("CutoffKnob"));
    EXPECT_EQ(Params().getTimerInterval(), ParamTooltipManager::kCycleMs);
}

TEST_F(TooltipTest, TextTooltipsReachTheMessageAreaAndItsPopupWhenAsked)
{
    ASSERT_TRUE(BuildArea(R"(text-popup-active="1" popup-text-color="FF00FF00")")) << Error();
    Enter("Help");
    EXPECT_EQ(Notification(), "Opens the help");
    EXPECT_TRUE(Area().IsPopupArmed());
    // As with values, the popup's delay is ended first and a cycle tick follows, this time from
    // the text manager.
    Area().GetPopup().timerCallback();
    Texts().timerCallback();
    EXPECT_EQ(PopupText(), "Opens the help");
    EXPECT_EQ(Area().GetPopup().GetTextColour(), juce::Colour(0xFF00FF00u));
    // A click hides the text tooltip.
    Texts().onSmartComponentClicked(&Widget("Help"), MouseEventAt(Widget("Help"), 5, 5));
    EXPECT_EQ(Notification(), "<hidden>");
}

TEST_F(TooltipTest, TheControlledAreaAsksTheEngineEvery20msAndShowsItsAnswerByMode)
{
    struct Case
    {
        const char* attributes;
        std::string answer;
        const char* afterAnswer; // before any tooltip text
        const char* afterClick;  // once the knob's tooltip is shown
    };
    // In mode 0 a plain answer is shown as soon as it arrives. Modes 1 and 2 wait for the knob's
    // tooltip, and mode 1 then leaves the answer out. An answer ending in "@" is a template:
    // "Filter@" takes the tooltip after a comma and becomes "Filter, Live Cutoff: 44%".
    const Case cases[] = {
        {R"(show-description="2" popup-active="0")", "Sets the cutoff", "<hidden>",
         "Live Cutoff: Sets the cutoff [Hz]"},
        {R"(show-description="0" popup-active="0")", "Sets the cutoff", "Live Cutoff: Sets the cutoff",
         "Live Cutoff: Sets the cutoff"},
        // A template is completed once with the first tooltip text.
        {R"(show-description="0" popup-active="0")", "Filter@", "<hidden>", "Filter, Live Cutoff: 44%"},
        {R"(show-description="1" popup-active="0")", "Sets the cutoff", "<hidden>", "Live Cutoff: Hz"},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(BuildControlled(c.attributes)) << Error();
        auto& area = dynamic_cast<MessageManagerControlled&>(Area());
        Enter("CutoffKnob");
        // This word marks a request still open; it is the area's internal state and is not shown,
        // as the hidden notification below confirms.
        EXPECT_EQ(area.GetDescription(), "waitingforengine");
        // The engine is asked by the parameter's engineId, 7, not by its table id kCutoff, 3.
        EXPECT_EQ(area.GetHoveredEngineId(), 7);
        EXPECT_EQ(area.getTimerInterval(MessageManager::kEngineRequestTimer), MessageManager::kEngineRequestMs);
        EXPECT_FALSE(Params().isTimerRunning()); // nothing shown before the engine answers
        EXPECT_EQ(Notification(), "<hidden>");
        // Drops what building and entering have written, so that the comparison sees only the two
        // requests from the ticks.
        mTable.journal.clear();
        // Each tick writes the engine id 7 to the Hover parameter 10 again, even though the value
        // has not changed, for as long as no answer has come.
        area.timerCallback(MessageManager::kEngineRequestTimer);
        area.timerCallback(MessageManager::kEngineRequestTimer);
        EXPECT_EQ(mTable.journal, (std::vector<std::string>{"set 10 7 notify", "set 10 7 notify"}));
        // The same parameter again keeps the request.
        Widget("CutoffKnob").mouseMove(MouseEventAt(Widget("CutoffKnob"), 6, 6));
        EXPECT_EQ(area.GetDescription(), "waitingforengine");

        AnswerDescription(c.answer);
        // The answer takes effect through the table's data change alone; no timer is run between
        // the two lines.
        EXPECT_EQ(Notification(), c.afterAnswer) << c.attributes << " " << c.answer;
        // The click brings up the knob's tooltip, which the area had held back while it waited for
        // the engine.
        Widget("CutoffKnob").mouseDown(MouseEventAt(Widget("CutoffKnob"), 6, 6));
        Widget("CutoffKnob").mouseUp(MouseEventAt(Widget("CutoffKnob"), 6, 6));
        EXPECT_EQ(Notification(), c.afterClick) << c.attributes << " " << c.answer;
        // Later values change nothing once a template was completed.
        mTable.SetValue(0, kCutoff, 0.9f);
        Params().timerCallback();
        // back() needs a non-empty answer, which the cases above all have.
        if (c.answer.back() == '@')
            EXPECT_EQ(Notification(), c.afterClick);

        Exit("CutoffKnob");
        // Leaving ends the whole dialogue: no engine id, no description and no further requests,
        // so a later hover starts afresh.
        EXPECT_EQ(area.GetHoveredEngineId(), -1);
        EXPECT_EQ(area.GetDescription(), "");
        EXPECT_FALSE(area.isTimerRunning(MessageManager::kEngineRequestTimer));
        mTable.SetValue(0, kCutoff, 0.44f);
        // Clears the answer left in the table, which outlives the area, before the next case
        // builds a new one.
        AnswerDescription("");
    }
}

TEST_F(TooltipTest, AHeldMessageOutlastsTooltipsForItsHoldTime)
{
    ASSERT_TRUE(BuildArea(R"(popup-active="0")")) << Error();
    UI::IMessageArea& area = *mBuilder->GetContext().mMessageManager;
    area.ShowHeldMessage("\"Rate\" Undone !", 2000);
    EXPECT_EQ(Area().getTimerInterval(MessageManager::kHoldTimer), 2000);
    // A whole tooltip life, from entering through a tick to leaving, passes under the held
    // message. Leaving must not hide the text either, although it normally hides the notification.
    Enter("CutoffKnob");
    Params().timerCallback();
    Exit("CutoffKnob");
    EXPECT_EQ(Notification(), "\"Rate\" Undone !");
    // The end of the hold hides the message and stops its timer, which opens the area to tooltips
    // again.
    Area().timerCallback(MessageManager::kHoldTimer);
    EXPECT_EQ(Notification(), "<hidden>");
    EXPECT_FALSE(Area().isTimerRunning(MessageManager::kHoldTimer));
    Enter("CutoffKnob");
    EXPECT_EQ(Notification(), "Live Cutoff: 44%");
}

TEST_F(TooltipTest, TheNotificationScalesWithItsParentsWidth)
{
    ASSERT_TRUE(BuildArea(R"(popup-active="0" fontsize="15")")) << Error();
    Enter("CutoffKnob");
    EXPECT_EQ(Area().GetNotification().getBounds(), Area().getBounds());
    // The height is measured rather than taken as 15, because the effective font may differ from
    // the attribute; only the ratio after resizing is checked.
    const float height = Area().GetNotification().GetEffectiveFont().getHeight();
    mRoot->setSize(200, 150);
    // The checks follow a new notification, so the test does not demand that resizing alone
    // adjusts it. Halving the root turns the area's 0, 270, 400, 30 into 0, 135, 200, 15.
    Area().ShowNotification("again");
    EXPECT_EQ(Area().GetNotification().getBounds(), juce::Rectangle<int>(0, 135, 200, 15));
    EXPECT_NEAR(Area().GetNotification().GetEffectiveFont().getHeight(), height / 2.0f, 0.5f);
}

TEST_F(TooltipTest, TheSharedComponentsTakeTheirTooltipsInOrder)
{
    constexpr char kArea[] = "<messagemanager x=\"0\" y=\"270\" w=\"400\" h=\"30\"/>";
    struct Case
    {
        std::string section;
        bool builds;
        bool bubbleTexts; // else the message area shows the text tooltips
        bool area;
    };
    const std::string area = kArea;
    // The message area has to come first and only once. A text_tooltip may follow it or be
    // repeated, but a messagemanager after either kind fails the build.
    const Case cases[] = {
        {"<text_tooltip/>", true, true, false},
        {"<text_tooltip/><text_tooltip/>", true, true, false},
        {area, true, false, true},
        // Mixed: texts in the bubble, parameters in the message area.
        {area + "<text_tooltip/>", true, true, true},
        {area + "<text_tooltip/><text_tooltip/>", true, true, true},
        {"<text_tooltip/>" + area, false, false, false},
        {area + area, false, false, false},
        {area + "<text_tooltip/>" + area, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.section);
        const bool built = Build(kComponents, "<sharedcomponents>" + c.section + "</sharedcomponents>");
        ASSERT_EQ(built, c.builds) << Error();
        if (!built)
        {
            // All three failing sections give this same message, even the one made of two message
            // areas and no text_tooltip.
            EXPECT_NE(Error().find("Can't have both \"text_tooltip\" and \"messagemanager\"."), std::string::npos)
                << Error();
            continue;
        }
        ASSERT_NE(mBuilder->GetContext().mTextTooltipManager, nullptr);
        EXPECT_EQ(Texts().IsRegistered(&Widget("Help")), true);
        EXPECT_EQ(mBuilder->GetContext().mMessageManager != nullptr, c.area);
        EXPECT_EQ(mBuilder->GetContext().mParamTooltipManager != nullptr, c.area);
        if (c.area)
            EXPECT_TRUE(Params().IsRegistered(&Widget("CutoffKnob")));
        Enter("Help");
        Texts().timerCallback();
        // The display may be null when the message area shows the texts, so the pointer is tested
        // before it is used.
        EXPECT_EQ(Texts().GetDisplay() != nullptr && Texts().GetDisplay()->isOnDesktop(), c.bubbleTexts);
        if (c.area && !c.bubbleTexts)
            EXPECT_EQ(Notification(), "Opens the help");
        Exit("Help");
        // Exit only schedules the fade, so the bubble may still be on the desktop here. This call
        // must take it off at once.
        mBuilder->GetTooltipArrangement()->RemoveTemporaryWindows();
        EXPECT_FALSE(Texts().GetDisplay() != nullptr && Texts().GetDisplay()->isOnDesktop());
    }
}

TEST_F(TooltipTest, TheBuilderChecksTheSharedComponents)
{
    EXPECT_FALSE(BuildArea(R"(parent="Nowhere")"));
    EXPECT_NE(Error().find("Couldn't find component Nowhere (parent of messagemanager)"), std::string::npos)
        << Error();
    // Without a parent it joins the root, its notification in front of every control built after it.
    ASSERT_TRUE(BuildArea("")) << Error();
    EXPECT_EQ(Area().getParentComponent(), mRoot.get());
    // In JUCE the child with the highest index is drawn in front, so the last index means that no
    // other control covers the notification.
    EXPECT_EQ(mRoot->getIndexOfChildComponent(&Area().GetNotification()), mRoot->getNumChildComponents() - 1);
    ASSERT_TRUE(BuildArea(R"(parent="Footer")")) << Error();
    EXPECT_EQ(Area().getParentComponent(), &Widget("Footer"));
    EXPECT_EQ(Area().GetNotification().getParentComponent(), &Widget("Footer"));
    EXPECT_EQ(Find<MessageManager>("Message Manager"), &Area());
    EXPECT_TRUE(Params().IsRegistered(&Widget("CutoffKnob")));
    EXPECT_TRUE(Texts().IsRegistered(&Widget("Help")));
    EXPECT_FALSE(Params().IsRegistered(&Widget("Help")));
}

TEST_F(TooltipTest, OpenBubblesAndPopupsGoWithTheirEditor)
{
    juce::Desktop& desktop = juce::Desktop::getInstance();
    // Desktop components are counted relative to this number, so windows that were already open do
    // not disturb the test.
    const int before = desktop.getNumComponents();
    // The cycles alternate between the value popup and the text bubble. A window left behind in
    // either would show in the count of its own cycle.
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        if (cycle % 2 == 0)
        {
            ASSERT_TRUE(BuildArea("")) << Error();
            Enter("CutoffKnob");
            Area().GetPopup().timerCallback();
            Params().timerCallback();
            ASSERT_TRUE(Area().GetPopup().isOnDesktop());
        }
        else
        {
            ASSERT_TRUE(Build(kComponents, "<sharedcomponents><text_tooltip/></sharedcomponents>")) << Error();
            Enter("Help");
            ASSERT_TRUE(Texts().GetDisplay()->isOnDesktop());
        }
        EXPECT_EQ(desktop.getNumComponents(), before + 1);
        // Hidden editor: off the desktop, nothing hovered any more.
        if (cycle % 5 == 0)
        {
            // Reached in cycles 0, 5, 10 and so on, which are even and odd in turn, so both kinds
            // of window are taken down this way. In the other cycles the window is still open when
            // the editor closes.
            mBuilder->GetTooltipArrangement()->RemoveTemporaryWindows();
            EXPECT_EQ(desktop.getNumComponents(), before);
            EXPECT_FALSE(Texts().isTimerRunning());
        }
        // Closed editor: the builder and its tree go, in the order the controller takes.
        mBuilder.reset();
        // The builder works on a plain pointer to the root, so the root must go after it.
        mRoot.reset();
        EXPECT_EQ(desktop.getNumComponents(), before) << cycle;
    }
}

} // namespace
} // namespace Velquin::Testing
