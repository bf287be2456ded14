// The modulation display composed with a recording view: its table and reading, the dead zones of an
// amount drag, which gestures it takes to the amount (each write inside a gesture of its parameter), the
// span it draws, its tooltip line, its slots and its interface to the modulation routing.
#include "jucevelquinlib/src/widgets/sliders/tests/ComposedFeatureTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/widgets/ModulationManagerDest.h"

#include <cstring>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ComputedValue;
using JuceVelquinLib::ModulationManagerDest;
using JuceVelquinLib::SliderComposer;
using JuceVelquinLib::WithModulationDisplay;

// The ids also appear as digits in the expected journal texts, such as "begin 2" for the amount,
// so renumbering them means changing those strings too.
constexpr std::int32_t kMain = 1;
constexpr std::int32_t kAmount = 2;
constexpr std::int32_t kActivated = 3;
constexpr std::int32_t kOtherAmount = 4;
constexpr std::int32_t kFeedback = 5;
constexpr std::int32_t kAssigned = 6;

// The composition's type name; the table test expects it as the default of the "type" attribute.
struct ModulationType
{
    static constexpr char kName[] = "modulation";
};
using Modulation = SliderComposer<DrawRecordingView, ModulationType, WithModulationDisplay>;

// The left button is part of the set because these modifiers stand for a drag in progress, not for
// a key pressed alone.
const juce::ModifierKeys kShift = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys kCtrl = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

// The starting values matter to the expected numbers: the base is 0.25, "Amount" sits at 0.5,
// which is no modulation, and "Other" at 0.75 is a real amount for the routing test to switch to.
class ModulationTest : public ComposedFeatureFixture
{
protected:
    void SetUp() override
    {
        ComposedFeatureFixture::SetUp();
        AddParam(kMain, "Main", 0.25f);
        AddParam(kAmount, "Amount", 0.5f);
        AddParam(kActivated, "Activated", 1.0f);
        AddParam(kOtherAmount, "Other", 0.75f);
        AddParam(kFeedback, "Fb", 0.0f);
        AddParam(kAssigned, "Assigned", 1.0f);
        ASSERT_TRUE(Build(""));
    }

    // The modulation slider on Main with the amount entry and `children` after it.
    std::unique_ptr<ISlider> CreateModulation(const std::string& attributes = std::string(),
                                              const std::string& children = std::string())
    {
        // The amount entry comes first among the children, so it has index 1 after the main
        // parameter at 0, and whatever `children` adds starts at index 2. The index checks below
        // depend on this order.
        return Create<Modulation>(R"(<slider title="S" param="Main" )" + attributes +
                                  R"(><multiple_params param="Amount" title="mod-amount"/>)" + children + "</slider>");
    }

    std::unique_ptr<ISlider> CreateAssigned(const std::string& attributes = std::string(),
                                            const std::string& children = std::string())
    {
        // The attribute makes the slider assigned from its creation, so drawing and dragging can
        // be tested without a routing object. Its trailing space keeps it apart from the
        // attributes joined on after it.
        return CreateModulation(R"(mod-assign-always-on="1" )" + attributes, children);
    }
};

// ---- Table and reading ----

TEST_F(ModulationTest, TableAddsItsEntriesAfterTheFeedbackOnes)
{
    const UI::AttributeRegistry& table = Modulation::GetCompositionRegistry();
    // Defaults are compared exactly. The dead zone is written as a float widened to double because
    // 0.075f widened is not the same number as the double 0.075. The click values are sets of
    // modifier bits, with shift 1, ctrl 2 and alt 4, so by default no modifier chooses the amount
    // and shift chooses the base.
    const std::vector<std::pair<std::string, UI::AttributeValue>> entries = {
        {"type", std::string("modulation")},
        {"feedback-over-modulation", false}, // the base's entries are there too
        {"mod-color", juce::Colour(0xffe88723u)},
        {"mod-inactive-color", juce::Colour(0xffa0a0a0u)},
        {"mod-no-amount-color", juce::Colour(0xffa0a0a0u)},
        {"mod-hover-color", juce::Colour(0x00ffffffu)},
        {"mod-amount-click", 0},
        {"mod-base-click", 1},
        {"mod-reverse", false},
        {"mod-range-multiplier", 1.0},
        {"mod-dead-zone", static_cast<double>(0.075f)},
        {"show-empty-amount", false},
        {"use-dest-index-as-feedback-offset", false},
        {"mod-assign-always-on", false},
    };
    for (const auto& [name, value] : entries)
        EXPECT_TRUE(table.GetAccessor(name).defaultValue == value) << name;
    // Modifier sets may be written as in the element.
    EXPECT_EQ(table.GetAccessor("mod-base-click").fromText("shift+ctrl", "S").ToInt(), 3);

    std::unique_ptr<ISlider> slider = CreateModulation();
    // Setting an attribute on a finished slider must reach the feature's own field, not just the
    // stored attribute.
    slider->SetAttribute("mod-dead-zone", 0.25);
    slider->SetAttribute("mod-amount-click", 2);
    EXPECT_FLOAT_EQ(FeatureOf<WithModulationDisplay>(*slider).mDeadZone, 0.25f);
    EXPECT_EQ(FeatureOf<WithModulationDisplay>(*slider).mAmountClickSet, 2);
}

TEST_F(ModulationTest, ReadingAndItsErrors)
{
    // The expected text is compared whole, including the space at its end.
    EXPECT_EQ(CreateError<Modulation>(R"(<slider title="S" param="Main"/>)"),
              "(S) : WithModulationDisplay requires a multiple-param with title \"mod-amount\" ");
    // The feedback's reading comes first.
    EXPECT_EQ(CreateError<Modulation>(R"(<slider title="S" param="Main" feedback-data-type="short"/>)"),
              "S: feedback-data-type unknown: short");

    mXml.reset();
    // The values differ from the defaults, so a field that was never read from the element would
    // show up in the checks below.
    std::unique_ptr<ISlider> slider = CreateModulation(
        R"(mod-color="FF112233" mod-amount-click="ctrl" mod-base-click="alt" mod-reverse="1" mod-range-multiplier="0.5"
           mod-dead-zone="0" show-empty-amount="1" use-dest-index-as-feedback-offset="1")",
        R"(<multiple_params param="Activated" title="mod-activated"/>)");
    const WithModulationDisplay& feature = FeatureOf<WithModulationDisplay>(*slider);
    EXPECT_EQ(feature.mModColour, juce::Colour(0xff112233u));
    EXPECT_EQ(feature.mAmountClickSet, 2);
    EXPECT_EQ(feature.mBaseClickSet, 4);
    EXPECT_TRUE(feature.mAmountReverse);
    EXPECT_FLOAT_EQ(feature.mRangeMultiplier, 0.5f);
    EXPECT_FLOAT_EQ(feature.mDeadZone, 0.0f);
    EXPECT_TRUE(feature.mShowEmpty);
    EXPECT_TRUE(feature.mDestIndexAsOffset);
    // Indices count the slider's entries with the main parameter at 0, so the amount is 1 and the
    // "mod-activated" child is 2.
    EXPECT_EQ(feature.mAmountParamIdx, 1);
    EXPECT_EQ(feature.mActivatedParamIdx, 2);
    // Having an amount entry does not make a slider assigned; that takes the attribute or a call
    // to SetAssigned.
    EXPECT_FALSE(feature.mAssigned);
    EXPECT_TRUE(FeatureOf<WithModulationDisplay>(*CreateAssigned()).mAssigned);
}

// ---- Dragging the amount ----

TEST_F(ModulationTest, DeadZonesHoldTheAmountAtNoneAndAtTheRangeEnds)
{
    struct Row
    {
        float deadZone;
        // The main parameter's value, which decides where the modulated range ends. The amount
        // reaches base + 2 * (amount - 0.5), so a base of 0.8 meets 1 at amount 0.6, and a base of
        // 0.2 meets 0 at amount 0.4.
        float base;
        // The amount from which the drag is measured.
        float anchor;
        float delta;
        float value;
        // Whether the answer becomes the new anchor. Without that, the width of the zone just
        // crossed would be taken off again on the next move.
        bool restart;
    };
    // Raw value is anchor plus delta. From 0.6 by -0.15 it is 0.45, only 0.05 past 0.5, so the
    // amount holds at 0.5. By -0.2 it is 0.4, beyond the zone of 0.075, so the zone's width is
    // given back and the answer is 0.475. At a range end, base 0.8 and raw 0.75 lie 0.15 past 0.6,
    // which gives 0.675. A drag that starts on 0.5 itself is not held, as 0.505 and 0.52 show.
    const std::vector<Row> rows = {
        // Crossing no amount holds at 0.5 for the dead zone, then restarts.
        {0.075f, 0.5f, 0.6f, -0.15f, 0.5f, false},
        {0.075f, 0.5f, 0.6f, -0.2f, 0.475f, true},
        {0.075f, 0.5f, 0.4f, 0.2f, 0.525f, true},
        {0.075f, 0.5f, 0.5f, 0.005f, 0.505f, false},
        {0.075f, 0.5f, 0.5f, 0.02f, 0.52f, true},
        // The modulated range's end held at 1, then at 0.
        {0.075f, 0.8f, 0.55f, 0.1f, 0.6f, false},
        {0.075f, 0.8f, 0.55f, 0.2f, 0.675f, true},
        {0.075f, 0.2f, 0.45f, -0.1f, 0.4f, false},
        {0.075f, 0.2f, 0.45f, -0.2f, 0.325f, true},
        // Coming back inside the range holds at its end too.
        {0.075f, 0.8f, 0.7f, -0.1f, 0.6f, false},
        // A base at an end: only the zone at no amount.
        {0.075f, 0.01f, 0.6f, -0.15f, 0.5f, false},
        // Inside every zone: value plus delta.
        {0.075f, 0.5f, 0.6f, 0.05f, 0.65f, false},
    };
    std::unique_ptr<ISlider> slider = CreateModulation();
    WithModulationDisplay& feature = FeatureOf<WithModulationDisplay>(*slider);
    for (const Row& row : rows)
    {
        feature.mDeadZone = row.deadZone;
        // The base is put straight into the table with no report to the slider, so ComputeNewValue
        // has to read it from the model at the time of the call.
        mTable.Get(kMain).value = row.base;
        const ComputedValue answer = feature.ComputeNewValue(row.anchor, row.delta, kAmount);
        EXPECT_NEAR(answer.value, row.value, 1e-6f) << row.base << " " << row.anchor << " " << row.delta;
        EXPECT_EQ(answer.snapped, row.restart) << row.base << " " << row.anchor << " " << row.delta;
    }
    // No dead zone, or another parameter: no answer, so the slider applies value plus delta.
    EXPECT_EQ(feature.ComputeNewValue(0.6f, -0.15f, kMain).value, -1.0f);
    // With a zone of zero the feature steps aside even for the amount; -1 lies outside the
    // parameter range and serves as "no answer".
    feature.mDeadZone = 0.0f;
    EXPECT_EQ(feature.ComputeNewValue(0.6f, -0.15f, kAmount).value, -1.0f);
}

TEST_F(ModulationTest, ModifiersChooseTheAmountOrTheBaseAndSetTheSensitivity)
{
    struct Row
    {
        std::string attributes;
        juce::ModifierKeys mods;
        // The parameter the gesture should end up editing.
        std::int32_t edited;
    };
    const juce::ModifierKeys plain(juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys shiftCtrl(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier |
                                       juce::ModifierKeys::ctrlModifier);
    // Once the amount needs a modifier, a plain drag falls to the base.
    const std::string ctrlForAmount = R"(mod-amount-click="ctrl" mod-base-click="shift")";
    // The last row holds both sets at once, shift and ctrl, and goes to the base.
    const std::vector<Row> rows = {
        {"", plain, kAmount},
        {"", kShift, kMain},
        {ctrlForAmount, plain, kMain},
        {ctrlForAmount, kCtrl, kAmount},
        {ctrlForAmount, shiftCtrl, kMain},
    };
    for (const Row& row : rows)
    {
        std::unique_ptr<ISlider> slider = CreateAssigned(row.attributes);
        // The choice must be the same for these event kinds, or a press and the drag after it
        // could edit different parameters under the same modifiers.
        for (const std::int32_t kind : {0, 1, 2, 3, 4, 5})
        {
            // The id is both input and output: it goes in as the slider's main parameter and comes
            // back as the one to edit. The false result shows that redirecting an event does not
            // consume it.
            std::int32_t id = kMain;
            EXPECT_FALSE(FeatureOf<WithModulationDisplay>(*slider).InterceptMouseEvent(
                kind, MouseEventAt(*slider, 0.0f, 0.0f, row.mods), id));
            EXPECT_EQ(id, row.edited) << row.attributes << " " << row.mods.getRawFlags() << " kind " << kind;
        }
    }
    // Not assigned: everything edits the base.
    std::unique_ptr<ISlider> idle = CreateModulation();
    std::int32_t id = kMain;
    FeatureOf<WithModulationDisplay>(*idle).InterceptMouseEvent(0, MouseEventAt(*idle, 0.0f, 0.0f), id);
    EXPECT_EQ(id, kMain);
    // 1000 is the answer for "no sensitivity of its own", which leaves the choice to the slider.
    EXPECT_EQ(FeatureOf<WithModulationDisplay>(*idle).GetSensitivity(MouseEventAt(*idle, 0.0f, 0.0f), kAmount), 1000.0f);

    // The amount moves 1/375 per pixel; the fine-tune modifiers leave it to the slider, reversed with the amount.
    for (const bool reverse : {false, true})
    {
        std::unique_ptr<ISlider> slider = CreateAssigned(reverse ? R"(mod-reverse="1")" : "");
        WithModulationDisplay& feature = FeatureOf<WithModulationDisplay>(*slider);
        // Reversing the amount turns the sign of its sensitivity, so the same mouse movement
        // changes the value the other way.
        const float sign = reverse ? -1.0f : 1.0f;
        EXPECT_FLOAT_EQ(feature.GetSensitivity(MouseEventAt(*slider, 0.0f, 0.0f), kAmount), sign * 0.0026666666f);
        // Even the "leave it to the slider" answer carries the sign. Without it a fine-tuned drag
        // of a reversed amount would run against a plain one.
        EXPECT_EQ(feature.GetSensitivity(MouseEventAt(*slider, 0.0f, 0.0f, kCtrl), kAmount), sign * 1000.0f);
        // The right button counts as a fine-tune modifier, just as ctrl does.
        EXPECT_EQ(feature.GetSensitivity(
                      MouseEventAt(*slider, 0.0f, 0.0f, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)),
                      kAmount),
                  sign * 1000.0f);
        // The base keeps its own direction; mod-reverse turns only the amount.
        EXPECT_EQ(feature.GetSensitivity(MouseEventAt(*slider, 0.0f, 0.0f), kMain), 1000.0f);
        // Through the slider: the fine-tune default, in the amount's direction.
        EXPECT_FLOAT_EQ(slider->GetDragSensitivity(MouseEventAt(*slider, 0.0f, 0.0f, kCtrl), kAmount), sign * 0.00025f);
    }
}

TEST_F(ModulationTest, DragsWriteEachParameterInsideItsOwnGesture)
{
    // A plain drag of an assigned slider edits the amount at 1/375 per pixel.
    std::unique_ptr<ISlider> slider = CreateAssigned();
    // Thirty pixels upwards add 30 / 375 = 0.08, from 0.5 to 0.58. The start lies on no amount,
    // which does not hold, and the range ends for a base of 0.25 are at 0.375 and 0.875, so no
    // dead zone alters the result.
    VerticalDrag(*slider, 100.0f, {70.0f});
    EXPECT_NEAR(Value(kAmount), 0.5f + 30.0f / 375.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Value(kMain), 0.25f);
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 2", "end 2"}));
    EXPECT_EQ(JournalFault(), "");

    // Shift pressed mid-drag moves the drag to the base, from where the mouse is; both gestures close at the release.
    mTable.journal.clear();
    // Only the step from 90 to 100 edits the amount. The move to 80 with shift switches to the
    // base and anchors it there without changing it, the move to 70 adds 10 * 0.004 = 0.04, and
    // the move to 60 without shift switches back.
    slider->mouseDown(MouseEventAt(*slider, 20.0f, 100.0f));
    slider->mouseDrag(DraggedEventAt(*slider, 20.0f, 90.0f));
    slider->mouseDrag(DraggedEventAt(*slider, 20.0f, 80.0f, kShift));
    slider->mouseDrag(DraggedEventAt(*slider, 20.0f, 70.0f, kShift));
    // ... and let go again before the button.
    slider->mouseDrag(DraggedEventAt(*slider, 20.0f, 60.0f));
    // The release carries shift although the last drag did not, so the modifiers at the release
    // must not start another edit.
    slider->mouseUp(DraggedEventAt(*slider, 20.0f, 60.0f, kShift));
    EXPECT_NEAR(Value(kMain), 0.25f + 10.0f * 0.004f, 1e-5f);
    EXPECT_EQ(JournalFault(), "");
    // Going back to the amount opens no second gesture, since its first one is still open. Both
    // stay open until the release and close in the order they were opened.
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 2", "begin 1", "end 2", "end 1"}));
    EXPECT_EQ(slider->GetOpenGestureCount(), 0u);

    // Not assigned: a plain drag edits the base.
    std::unique_ptr<ISlider> idle = CreateModulation();
    // The earlier drags moved the amount, so it is set back to make the check that it stays
    // untouched meaningful.
    mTable.Get(kAmount).value = 0.5f;
    VerticalDrag(*idle, 100.0f, {90.0f});
    // The base starts from the 0.29 left by the drag above, and ten pixels add another 0.04.
    EXPECT_NEAR(Value(kMain), 0.25f + 0.04f + 0.04f, 1e-5f);
    EXPECT_FLOAT_EQ(Value(kAmount), 0.5f);
    EXPECT_EQ(JournalFault(), "");
}

// ---- Drawing, tooltip, slots ----

TEST_F(ModulationTest, SpanFromTheBaseByTheAmount)
{
    struct Row
    {
        std::string attributes;
        float amount;
        float activated;
        // The recorded drawing calls in painting order; a span is written as its start, its signed
        // length and its colour.
        std::vector<std::string> drawn;
    };
    // The length is 2 * (amount - 0.5) times the multiplier: 0.75 gives 0.5, and half of that with
    // a multiplier of 0.5. An amount of 0.5 draws no span unless show-empty-amount asks for one of
    // length 0. With reverse="1" on the slider the base is mirrored to 0.75 and the span runs the
    // other way.
    const std::vector<Row> rows = {
        {"", 0.75f, 1.0f, {"view", "span 0.25 0.5 FFE88723"}},
        {R"(mod-range-multiplier="0.5")", 0.75f, 1.0f, {"view", "span 0.25 0.25 FFE88723"}},
        {R"(mod-reverse="1")", 0.75f, 1.0f, {"view", "span 0.25 -0.5 FFE88723"}},
        {"", 0.5f, 1.0f, {"view"}},
        {R"(show-empty-amount="1")", 0.5f, 1.0f, {"view", "span 0.25 0 FFA0A0A0"}},
        {R"(mod-inactive-color="FF010203")", 0.25f, 0.5f, {"view", "span 0.25 -0.5 FF010203"}},
        {R"(reverse="1")", 0.75f, 0.0f, {"view", "span 0.75 -0.5 FFE88723"}},
    };
    for (const Row& row : rows)
    {
        std::unique_ptr<ISlider> slider =
            CreateAssigned(row.attributes, R"(<multiple_params param="Activated" title="mod-activated"/>)");
        // The values change after the slider is created and without a report, so the span must be
        // worked out from the model when it is drawn.
        mTable.Get(kAmount).value = row.amount;
        mTable.Get(kActivated).value = row.activated;
        EXPECT_EQ(Drawn(*slider), row.drawn) << row.attributes << " " << row.amount;
    }
    // An amount of 0.75 would give a span on an assigned slider; unassigned, only the view is
    // drawn.
    std::unique_ptr<ISlider> idle = CreateModulation();
    mTable.Get(kAmount).value = 0.75f;
    EXPECT_EQ(Drawn(*idle), (std::vector<std::string>{"view"}));

    // The feedback under the span, or over it; over it, only while there is a span.
    const std::string feedback = R"(<multiple_params param="Fb" title="feedback"/>)";
    mTable.Get(kFeedback).value = 0.5f;
    EXPECT_EQ(Drawn(*CreateAssigned("", feedback)),
              (std::vector<std::string>{"view", "marker 0.5 FFFF0000", "span 0.25 0.5 FFE88723"}));
    EXPECT_EQ(Drawn(*CreateAssigned(R"(feedback-over-modulation="1")", feedback)),
              (std::vector<std::string>{"view", "span 0.25 0.5 FFE88723", "marker 0.5 FFFF0000"}));
    mTable.Get(kAmount).value = 0.5f;
    EXPECT_EQ(Drawn(*CreateAssigned(R"(feedback-over-modulation="1")", feedback)), (std::vector<std::string>{"view"}));
}

TEST_F(ModulationTest, TooltipListsTheAmountWithItsSign)
{
    std::unique_ptr<ISlider> idle = CreateModulation();
    std::vector<UI::TooltipEntry> entries;
    idle->AddTooltipEntries(entries);
    // The one entry left is the slider's own; an unassigned amount adds no line.
    EXPECT_EQ(entries.size(), 1u);

    // The text is the amount itself as a percentage, not its distance from 0.5, so 0.12 reads 12%.
    // Reverse flips the sign, and a reversed zero must read 0% without a minus.
    const std::vector<std::tuple<bool, float, std::string>> rows = {
        {false, 0.12f, "12%"}, {false, -0.12f, "-12%"}, {true, 0.12f, "-12%"}, {true, -0.12f, "12%"}, {true, 0.0f, "0%"},
    };
    for (const auto& [reverse, value, text] : rows)
    {
        std::unique_ptr<ISlider> slider = CreateAssigned(reverse ? R"(mod-reverse="1" mod-color="FF00FF00")"
                                                                 : R"(mod-color="FF00FF00")");
        mTable.Get(kAmount).value = value;
        // Entries are added to what the vector already holds, so it is emptied for each row.
        entries.clear();
        slider->AddTooltipEntries(entries);
        // The checks below index the second entry, so a wrong size has to stop the test here.
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[1].id, kAmount);
        EXPECT_EQ(entries[1].name, slider->GetParamDisplayName(kAmount));
        EXPECT_EQ(entries[1].text, text) << reverse << " " << value;
        EXPECT_EQ(entries[1].colour, 0xff00ff00u);
    }
}

TEST_F(ModulationTest, ColourSlotsIgnoreTextsThatAreNotHexadecimal)
{
    Testing::LogCapture log("gui debug\n");
    std::unique_ptr<ISlider> slider = CreateAssigned();
    WithModulationDisplay& feature = FeatureOf<WithModulationDisplay>(*slider);
    // The order of the rows matters: a refused text keeps the colour before it, so the last four
    // rows expect the 0x80112233 set by the second. The "0x" prefix is optional, while nine
    // digits, an inner space and an empty text are refused.
    const std::vector<std::pair<std::string, std::uint32_t>> rows = {
        {"FF00FF00", 0xff00ff00u}, {"0x80112233", 0x80112233u}, {"zz", 0x80112233u},
        {"", 0x80112233u},         {"123456789", 0x80112233u},  {"12 34", 0x80112233u},
    };
    for (const auto& [text, colour] : rows)
    {
        EXPECT_NO_THROW((CallSlot<void(const std::string&)>(*slider, "SetModColor", text))) << text;
        EXPECT_EQ(feature.mModColour.getARGB(), colour) << text;
    }
    // One message for each of the four refused texts, and none for the two accepted.
    EXPECT_EQ(log.Matching("SetModColor needs a hexadecimal colour").size(), 4u);
    // A leading minus is refused as well, although common number parsers accept one, and the hover
    // colour keeps its transparent default.
    EXPECT_NO_THROW((CallSlot<void(const std::string&)>(*slider, "SetModHoverColor", std::string("-1"))));
    EXPECT_EQ(feature.mHoverColour.getARGB(), 0x00ffffffu);
    EXPECT_TRUE(log.Contains("SetModHoverColor"));
    CallSlot<void(const std::string&)>(*slider, "SetModHoverColor", std::string("FF0000FF"));
    EXPECT_EQ(feature.mHoverColour.getARGB(), 0xff0000ffu);

    // The span on both sides of the base, and back.
    mTable.Get(kAmount).value = 0.75f;
    CallSlot<void()>(*slider, "SetAmountBipolar");
    // The colour is still the last one accepted above. The slot changes only how the span is laid
    // out, not its length.
    EXPECT_EQ(Drawn(*slider), (std::vector<std::string>{"view", "span 0.25 0.5 80112233 both"}));
    CallSlot<void()>(*slider, "SetAmountUnipolar");
    EXPECT_EQ(Drawn(*slider), (std::vector<std::string>{"view", "span 0.25 0.5 80112233"}));
}

// ---- The routing's side ----

// What the modulation routing does with a destination: it finds the interface on the component, tells it
// its index, binds its amount entry to the selected source's amount and assigns it.
class RoutingDouble
{
public:
    // Both interfaces are looked up on the same object with a dynamic_cast, which gives null if
    // the component lacks one. The component is not owned and must outlive this object.
    explicit RoutingDouble(juce::Component& destination)
        : mDestination(dynamic_cast<ModulationManagerDest*>(&destination)),
          mBinding(dynamic_cast<UI::IViewControlled*>(&destination))
    {
    }

    bool Select(std::int32_t sourceAmountId, std::uint64_t destinationIndex)
    {
        if (mDestination == nullptr || mBinding == nullptr)
            return false;
        // Assigning comes last, so when the slider announces its modulation it already has the new
        // index and the new source's amount.
        mDestination->SetDestinationIndex(destinationIndex);
        mBinding->SetParamIdForIndex(mDestination->GetAmountParamIndex(), sourceAmountId);
        mDestination->SetAssigned(true);
        return true;
    }
    // This and Modulates use the pointers unchecked, so they need a Select that returned true. The
    // binding to the source's amount stays in place.
    void Clear() { mDestination->SetAssigned(false); }
    bool Modulates(std::int32_t amountId)
    {
        // An exact comparison works because no amount is one fixed value and not the result of a
        // calculation.
        return mBinding->GetParameterController(amountId)->GetValue() != mDestination->GetNeutralAmount();
    }

private:
    ModulationManagerDest* mDestination;
    UI::IViewControlled* mBinding;
};

TEST_F(ModulationTest, RoutingRebindsTheAmountAssignsAndHearsHasModulation)
{
    // The order of the children sets the indices checked below: amount 1, activated 2, assigned 3.
    std::unique_ptr<ISlider> slider =
        CreateModulation("", R"(<multiple_params param="Activated" title="mod-activated"/>
                                <multiple_params param="Assigned" title="assigned"/>)");
    ModulationManagerDest& destination = FeatureOf<WithModulationDisplay>(*slider);
    EXPECT_EQ(destination.GetAmountParamIndex(), 1);
    EXPECT_EQ(destination.GetActivatedParamIndex(), 2);
    EXPECT_EQ(destination.GetAssignedParamIndex(), 3);
    EXPECT_EQ(destination.GetNeutralAmount(), 0.5f);
    const std::shared_ptr<std::vector<int>> heard = Listen(*slider, "HasModulation");

    RoutingDouble routing(*slider);
    ASSERT_TRUE(routing.Select(kOtherAmount, 0));
    EXPECT_TRUE(routing.Modulates(kOtherAmount));
    // Index, binding and assignment together give a single announcement, with 1 because the newly
    // bound amount is 0.75.
    EXPECT_EQ(*heard, (std::vector<int>{1}));
    // The display state is 2 while a destination is assigned and goes back to 0 when it is
    // cleared.
    EXPECT_EQ(slider->mDisplayState, 2);
    // The amount it draws and drags is the source's now.
    EXPECT_EQ(Drawn(*slider), (std::vector<std::string>{"view", "span 0.25 0.5 FFE88723"}));
    VerticalDrag(*slider, 100.0f, {99.0f});
    EXPECT_NEAR(Value(kOtherAmount), 0.75f + 1.0f / 375.0f, 1e-5f);
    // The entry now belongs to the other source, so the drag must leave the former amount alone.
    EXPECT_FLOAT_EQ(Value(kAmount), 0.5f);
    EXPECT_EQ(JournalFault(), "");

    // Every report of the amount or of the activated parameter is announced, changed or not.
    heard->clear();
    mTable.SetValue(0, kOtherAmount, 0.5f);
    mTable.SetValue(0, kOtherAmount, 0.6f);
    mTable.SetValue(0, kActivated, 0.0f);
    mTable.SetValue(0, kMain, 0.3f);
    // The amount at 0.5 gives 0, at 0.6 gives 1, and switching the activated parameter off gives
    // 0. The write to the main parameter adds nothing.
    EXPECT_EQ(*heard, (std::vector<int>{0, 1, 0}));

    heard->clear();
    routing.Clear();
    // Clearing twice announces only once, because the second call changes nothing.
    routing.Clear();
    EXPECT_EQ(*heard, (std::vector<int>{0}));
    EXPECT_EQ(slider->mDisplayState, 0);
    EXPECT_EQ(Drawn(*slider), (std::vector<std::string>{"view"}));
    // Unassigned, reports announce nothing.
    heard->clear();
    mTable.SetValue(0, kOtherAmount, 0.9f);
    EXPECT_TRUE(heard->empty());
}

// With "feedback-hide-main-param", hiding the feedback (by its slot or its assigned parameter) gives the view
// its main span back only while no modulation span is drawn in its place.
TEST_F(ModulationTest, HiddenFeedbackKeepsTheMainValueHiddenWhileAssigned)
{
    std::unique_ptr<ISlider> slider = CreateModulation(
        R"(feedback-hide-main-param="1")", R"(<multiple_params param="Fb" title="feedback"/>
                                              <multiple_params param="Assigned" title="assigned"/>)");
    WithModulationDisplay& feature = FeatureOf<WithModulationDisplay>(*slider);
    feature.SetAssigned(true);
    CallSlot<void(int)>(*slider, "ShowHideFeedback", 0);
    EXPECT_FALSE(feature.mShown);
    // The feedback is hidden, but the slider is still assigned, so the state stays at 2.
    EXPECT_EQ(slider->mDisplayState, 2);
    feature.SetAssigned(false);
    // With the feedback hidden and the assignment gone, nothing takes the main span's place any
    // more.
    EXPECT_EQ(slider->mDisplayState, 0);
    CallSlot<void(int)>(*slider, "ShowHideFeedback", 1);
    // Showing the feedback again is enough by itself to hide the main span.
    EXPECT_EQ(slider->mDisplayState, 2);
    // This write reaches the feedback through its "assigned" entry and hides it as the slot did.
    mTable.SetValue(0, kAssigned, 0.0f);
    EXPECT_EQ(slider->mDisplayState, 0);
}

TEST_F(ModulationTest, DestinationIndexMovesTheFeedbackWindowWhenAsked)
{
    TestParam& block = mTable.Get(kFeedback);
    block.data = true;
    // Sixty-four zero bytes hold sixteen floats. The one sample that is not zero sits at byte 40,
    // outside the first window of bytes 8 to 23.
    block.bytes.assign(64, 0);
    const float sample = 0.625f;
    std::memcpy(block.bytes.data() + 40, &sample, sizeof(float));
    const std::string children = R"(<multiple_params param="Fb" title="feedback"/>)";
    const std::string window = R"(feedback-data-offset="8" feedback-data-size="16" feedback-history-size="4" )";

    std::unique_ptr<ISlider> offset = CreateModulation(window + R"(use-dest-index-as-feedback-offset="1")", children);
    WithModulationDisplay& feature = FeatureOf<WithModulationDisplay>(*offset);
    offset->UpdateViewFromModel(kFeedback);
    EXPECT_FALSE(feature.mHistory.empty());
    feature.SetDestinationIndex(2);
    // The offset moves by whole windows: 8 + 2 * 16 = 40, exactly where the sample was placed.
    EXPECT_EQ(feature.mDataOffset, 40u);
    // The old history came from another destination's data, so it is dropped with its statistics;
    // a mean of -1 marks that there is none yet.
    EXPECT_TRUE(feature.mHistory.empty());
    EXPECT_EQ(feature.mStats.mean, -1.0f);
    offset->UpdateViewFromModel(kFeedback);
    // The new window's 16 bytes are four floats, which fill the history of four exactly.
    EXPECT_EQ(feature.mHistory, (std::vector<float>{0.625f, 0.0f, 0.0f, 0.0f}));

    std::unique_ptr<ISlider> fixed = CreateModulation(window, children);
    FeatureOf<WithModulationDisplay>(*fixed).SetDestinationIndex(2);
    // Without the attribute the index is ignored and the offset stays as written in the element.
    EXPECT_EQ(FeatureOf<WithModulationDisplay>(*fixed).mDataOffset, 8u);
}

} // namespace
} // namespace Velquin::Testing
