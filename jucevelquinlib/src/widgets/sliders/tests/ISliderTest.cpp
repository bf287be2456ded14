// The slider base: what its element says, its attribute table, how it follows, writes, prints and
// describes its parameters, and its slots.
#include "jucevelquinlib/src/widgets/sliders/tests/SliderTestSupport.h"

#include "jucevelquinlib/src/DeclarativeUI/AttributeValue.h"
#include "jucevelquinlib/src/DeclarativeUI/tests/UiTestSupport.h"

#include <boost/any.hpp>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ISliderAttribute;

constexpr std::int32_t kDepth = 1;
constexpr std::int32_t kMode = 2;

class ISliderTest : public SliderFixture
{
protected:
    void SetUp() override
    {
        SliderFixture::SetUp();
        AddParam(kDepth, "Depth", 0.25f);
        // Four items put the steps at 0, 1/3, 2/3 and 1, which is where the expected Mode values
        // come from.
        AddParam(kMode, "Mode", 0.0f).items = {"a", "b", "c", "d"};
        ASSERT_TRUE(Build(""));
    }

    // The record as the reader leaves it from `defaults`, or the reader's message.
    std::string Parse(const std::string& element, ISliderAttribute& record, const std::string& styles = "")
    {
        // The styles stand before the element, so the last child of the group is the element to
        // read and the style loop never meets it.
        Xml xml("<g>" + styles + element + "</g>");
        UI::XmlBuildContext& context = mBuilder->GetContext();
        // Registers each style under its title, which is the name an element gives in
        // predefined-style. The nodes belong to the local document, so they serve this call alone.
        for (XmlNode* style = xml.Root()->first_node("style"); style != nullptr; style = style->next_sibling("style"))
            context.mPredefinedStyles[style->first_attribute("title")->value()] = style;
        const std::string thrown =
            ThrownMessage([&] { ISlider::ParseSliderAttributes(xml.Root()->last_node(), context, record); });
        // Turns the helper's text for "no exception" into an empty string, so a test can compare
        // the result with "" for success.
        return thrown == "<nothing thrown>" ? std::string() : thrown;
    }

    template <typename Sig, typename... Args>
    static void CallSlot(ISlider& slider, const std::string& name, Args... args)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(slider.GetSlot(name, entry)) << name;
        // The cast needs the stored function type exactly, so callers spell Sig out instead of
        // having it deduced from the arguments.
        boost::any_cast<std::function<Sig>>(entry.value)(args...);
    }
};

// Every field must be set by the reader even when no attribute is given. The value -1 marks a
// reset time or precision the element does not state.
TEST_F(ISliderTest, AnElementWithoutSliderAttributesGetsTheDefaults)
{
    ISliderAttribute record;
    record.mOrientation = 1; // "horizontal" absent still means vertical
    ASSERT_EQ(Parse(R"(<slider title="S"/>)", record), "");
    EXPECT_EQ(record.mOrientation, 0);
    EXPECT_TRUE(record.mFineTune);
    EXPECT_TRUE(record.mUnboundedDrag);
    EXPECT_TRUE(record.mShowStandardTooltip);
    // One check covers several flags, so a failure does not say which of them was set.
    EXPECT_FALSE(record.mUseWheel || record.mValueWrap || record.mReverse || record.mHoverAnimation);
    EXPECT_FALSE(record.mHasOwnMapping || record.mHasPrecision);
    EXPECT_EQ(record.mAutomaticResetMs, -1);
    EXPECT_EQ(record.mDragReleasePos, JuceVelquinLib::kReleaseAtClick);
    EXPECT_EQ(record.mMappingPrecision, -1);
}

TEST_F(ISliderTest, ReaderTakesEachAttributeAndReportsItsErrors)
{
    struct Case
    {
        const char* attributes;
        // Left null where an error is expected, as there is no record to look at then.
        std::function<void(const ISliderAttribute&)> check;
        const char* error;
    };
    const std::vector<Case> cases = {
        {R"(horizontal="1" reverse="1" use-wheel="1" discrete-wheel="1" value-wrap="1")",
         [](const ISliderAttribute& r) {
             EXPECT_EQ(r.mOrientation, 1);
             EXPECT_TRUE(r.mReverse && r.mUseWheel && r.mDiscreteWheel && r.mValueWrap);
         },
         ""},
        {R"(fine-tune="0" follow-mouse="1" unbounded-drag="0" move-in-parent="1" show-standard-tooltip="0")",
         [](const ISliderAttribute& r) {
             EXPECT_FALSE(r.mFineTune || r.mUnboundedDrag || r.mShowStandardTooltip);
             EXPECT_TRUE(r.mFollowMouse && r.mMoveInParent);
         },
         ""},
        {R"(mapping-min="1e3" mapping-max="abc")",
         [](const ISliderAttribute& r) {
             // A mapping bound is read as a number with an optional exponent. Text that starts
             // with no number counts as 0 and raises no error; only a missing bound does.
             EXPECT_TRUE(r.mHasOwnMapping);
             EXPECT_FLOAT_EQ(r.mMapping.mMin, 1000.0f);
             EXPECT_FLOAT_EQ(r.mMapping.mMax, 0.0f);
         },
         ""},
        {R"(mapping-min="2*3" mapping-max="10")", [](const ISliderAttribute& r) { EXPECT_FLOAT_EQ(r.mMapping.mMin, 2.0f); },
         ""},
        {R"(mapping="linear")", nullptr, "Attribute (mapping-min) required not defined"},
        {R"(mapping-max="1")", nullptr, "Attribute (mapping-min) required not defined"},
        {R"(mapping-min="1")", nullptr, "Attribute (mapping-max) required not defined"},
        {R"(mapping-precision-finetune="2")",
         [](const ISliderAttribute& r) {
             // One precision is enough to set mHasPrecision; the other keeps its -1.
             EXPECT_TRUE(r.mHasPrecision);
             EXPECT_EQ(r.mMappingPrecision, -1);
             EXPECT_EQ(r.mMappingPrecisionFineTune, 2);
         },
         ""},
        // Precisions are whole decimal numbers read as far as they go: no exponent, no fraction.
        {R"(mapping-precision="1e1" mapping-precision-finetune="2.9")",
         [](const ISliderAttribute& r) {
             EXPECT_EQ(r.mMappingPrecision, 1);
             EXPECT_EQ(r.mMappingPrecisionFineTune, 2);
         },
         ""},
        {R"(mapping-precision="-3x" mapping-precision-finetune="x")",
         [](const ISliderAttribute& r) {
             // Reading stops at the first character that does not fit, so "-3x" gives -3. Text
             // without digits gives 0, not the -1 of an absent attribute.
             EXPECT_EQ(r.mMappingPrecision, -3);
             EXPECT_EQ(r.mMappingPrecisionFineTune, 0);
         },
         ""},
        // Beyond an int the number holds at the bound instead of overflowing.
        {R"(mapping-precision="99999999999" mapping-precision-finetune="-1e300")",
         [](const ISliderAttribute& r) {
             EXPECT_EQ(r.mMappingPrecision, std::numeric_limits<std::int32_t>::max());
             // This one does not reach the bound: reading stops at the "e" and leaves -1.
             EXPECT_EQ(r.mMappingPrecisionFineTune, -1);
         },
         ""},
        {R"(automatic-reset-ms="50*2" hover-animation="1" discrete-value-offset="3-2")",
         [](const ISliderAttribute& r) {
             // These attributes are calculated: 50*2 gives 100 and 3-2 gives 1. A mapping bound is
             // not, which is why "2*3" is read as 2 above.
             EXPECT_EQ(r.mAutomaticResetMs, 100);
             EXPECT_TRUE(r.mHoverAnimation);
             EXPECT_EQ(r.mDiscreteValueOffset, 1);
         },
         ""},
        {R"(drag-release-pos="clip-to-bounds" slider-tooltip="Gain: @")",
         [](const ISliderAttribute& r) {
             EXPECT_EQ(r.mDragReleasePos, JuceVelquinLib::kReleaseClipToBounds);
             // The "@" is kept as written; the value takes its place when the tooltip is made.
             EXPECT_EQ(r.mSliderTooltip, "Gain: @");
         },
         ""},
        {R"(drag-release-pos="Middle")", nullptr, "slider: unknown drag-release-pos : 'Middle'"},
        {R"(reverse="yes")", nullptr,
         "Invalid argument for attribute reverse in node slider: required 0 or 1 instead of : yes"},
    };
    for (const Case& c : cases)
    {
        // A new record for each case, so no attribute of one case can show up in the next.
        ISliderAttribute record;
        const std::string error = Parse(std::string("<slider title=\"S\" ") + c.attributes + "/>", record);
        EXPECT_EQ(error, c.error) << c.attributes;
        // After an unexpected error only the differing message is reported, as the record may be
        // half filled.
        if (c.check && error.empty())
            c.check(record);
    }
}

TEST_F(ISliderTest, StyleGivesWhatTheElementDoesNotSay)
{
    ISliderAttribute record;
    const std::string styles = R"(<style title="rev" reverse="1" use-wheel="1"/>)";
    // The style supplies reverse, which the element leaves out. For use-wheel both speak, and the
    // element's 0 wins over the style's 1.
    ASSERT_EQ(Parse(R"(<slider predefined-style="rev" use-wheel="0"/>)", record, styles), "");
    EXPECT_TRUE(record.mReverse);
    EXPECT_FALSE(record.mUseWheel);
}

TEST_F(ISliderTest, TextParsers)
{
    // The names are combined from left to right and "any" clears what came before it: "shift+any"
    // ends at 0, while "any+alt" starts again and keeps the 4 of alt.
    const std::vector<std::pair<std::string, std::int32_t>> modifiers = {
        {"ctrl+shift", 3}, {"left+right", 48}, {"shift+any", 0}, {"any+alt", 4}, {"cmd", 2}, {"middle", 64}};
    for (const auto& [text, mask] : modifiers)
        EXPECT_EQ(JuceVelquinLib::ParseMouseModifiers(text), mask) << text;
    EXPECT_EQ(ThrownMessage([] { JuceVelquinLib::ParseMouseModifiers("ctrl shift"); }),
              "unknown mouse modifier 'ctrl shift'");
    // The constant must be in the context before the attribute is read, since its text is put in
    // first and then parsed as modifiers.
    mBuilder->GetContext().mStringConstants["$FINE"] = "ctrl+shift";
    const Xml xml(R"(<g><slider a="$FINE" b="" c="alt"/><style c="left"/></g>)");
    const XmlNode* element = xml.Root()->first_node("slider");
    const XmlNode* style = xml.Root()->first_node("style");
    // Attribute a goes through the constant and gives 3. Attribute b is there but empty and gets
    // the default 7, just like d, which neither node has. For c the element's alt (4) wins over
    // the style's left.
    for (const auto& [name, mask] : std::vector<std::pair<std::string, std::int32_t>>{{"a", 3}, {"b", 7}, {"c", 4},
                                                                                       {"d", 7}})
        EXPECT_EQ(JuceVelquinLib::GetMouseModifierAttribute(name, element, style, 7, mBuilder->GetContext()), mask)
            << name;
    EXPECT_EQ(JuceVelquinLib::ParseDragReleasePos("value", "softknob"), 2);
    // The second argument only names the class at the start of the message. Words are matched with
    // their case, so "Middle" is unknown.
    EXPECT_EQ(ThrownMessage([] { JuceVelquinLib::ParseDragReleasePos("Middle", "softknob"); }),
              "softknob: unknown drag-release-pos : 'Middle'");
}

TEST_F(ISliderTest, SliderTableListsItsEntriesWithTheirKindsAndDefaults)
{
    const UI::AttributeRegistry& table = ISlider::GetAttributeTable();
    EXPECT_EQ(table.GetClassName(), "slider");
    struct Row
    {
        const char* name;
        UI::AttributeKind kind;
        UI::AttributeValue value;
    };
    // The release position is an Int in the table although XML gives it as a word; the entry's
    // fromText does the translation.
    const std::vector<Row> rows = {
        {"horizontal", UI::AttributeKind::Int, 0},
        {"reverse", UI::AttributeKind::Bool, false},
        {"mapping-precision-finetune", UI::AttributeKind::Int, -1},
        {"fine-tune", UI::AttributeKind::Bool, true},
        {"slider-tooltip", UI::AttributeKind::String, ""},
        {"follow-mouse", UI::AttributeKind::Bool, false},
        {"unbounded-drag", UI::AttributeKind::Bool, true},
        {"drag-release-pos", UI::AttributeKind::Int, 0},
        {"value-wrap", UI::AttributeKind::Bool, false},
        {"discrete-value-offset", UI::AttributeKind::Int, 0},
        {"use-wheel", UI::AttributeKind::Bool, false},
        {"discrete-wheel", UI::AttributeKind::Bool, false},
        {"show-standard-tooltip", UI::AttributeKind::Bool, true},
    };
    for (const Row& row : rows)
    {
        const UI::AttributeAccessor& accessor = table.GetAccessor(row.name);
        EXPECT_EQ(accessor.kind, row.kind) << row.name;
        EXPECT_EQ(accessor.defaultValue, row.value) << row.name;
    }
    // Read from XML only.
    for (const char* name : {"mapping", "mapping-min", "automatic-reset-ms", "hover-animation", "move-in-parent"})
        EXPECT_EQ(table.GetAccessors().count(name), 0u) << name;
    // The smart component's entries come along.
    EXPECT_GT(table.GetAccessors().size(), rows.size());

    ISlider* slider = BuildSlider(R"(<slider title="S" param="Depth" x="0" y="0" w="40" h="200"/>)");
    ASSERT_NE(slider, nullptr);
    const UI::AttributeAccessor& release = table.GetAccessor("drag-release-pos");
    // SetAttribute takes a value of the entry's kind, so the word is translated first: "value"
    // becomes 2, which is then found in the member as well as through GetAttribute.
    slider->SetAttribute("drag-release-pos", release.fromText("value", "slider"));
    EXPECT_EQ(slider->mDragReleasePos, 2);
    EXPECT_EQ(slider->GetAttribute("drag-release-pos").ToInt(), 2);
    slider->SetAttribute("slider-tooltip", std::string("x @"));
    EXPECT_EQ(slider->mSliderTooltip, "x @");
}

// Covers both kinds of write: a continuous value is rounded in mapped units, a discrete one goes
// to the nearest step.
TEST_F(ISliderTest, WritesStepAndRoundAsTheParameterAsks)
{
    MappingTools::Mapping& mapping = mExtras.mappings[kDepth] = MappingTools::Mapping(0.0f, 100.0f);
    mapping.mPrecision = 0;
    mapping.mPrecisionFineTune = 1;
    ISlider* slider = BuildSlider(R"(<slider title="S" param="Depth" x="0" y="0" w="40" h="200"/>)");
    ASSERT_NE(slider, nullptr);
    // The last argument selects the fine precision: 0.4567 maps to 45.67, is rounded to 45.7 and
    // stored as 0.457.
    slider->ApplyValue(0.4567f, kDepth, false, true);
    EXPECT_NEAR(Value(kDepth), 0.457f, 1e-6f);
    // The delta is in mapped units and survives the rounding: 45.67 becomes 46 at precision 0, and
    // 0.3 on top gives 46.3, stored as 0.463.
    slider->mRoundingDelta = 0.3f;
    slider->ApplyValue(0.4567f, kDepth, false, false);
    EXPECT_NEAR(Value(kDepth), 0.463f, 1e-6f);

    ISlider* mode = BuildSlider(R"(<slider title="S" param="Mode" x="0" y="0" w="40" h="200"/>)");
    ASSERT_NE(mode, nullptr);
    std::vector<int> steps;
    // This signal is created before it is asked for; the reversed slider's ValueScaledChanged is
    // found without such a call.
    mode->CreateSignal(mode, "DiscreteParameterValueChanged");
    UI::SignalSlotEntry signal;
    ASSERT_TRUE(mode->GetSignal("DiscreteParameterValueChanged", signal));
    boost::any_cast<boost::signals2::signal<void(int)>*>(signal.value)->connect([&](int k) { steps.push_back(k); });
    // With four items 0.6 * 3 = 1.8 is nearest to step 2, so 2/3 is stored. The value below the
    // range is held at 0.
    const std::vector<std::pair<float, float>> writes = {{0.6f, 2.0f / 3.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {-0.5f, 0.0f}};
    for (const auto& [written, stored] : writes)
    {
        mode->SetCurrentValue(written);
        EXPECT_NEAR(Value(kMode), stored, 1e-6f) << written;
    }
    // The signal sends the step's index, not the value, and it fires for every write: the last two
    // both land on step 0 and are both reported.
    EXPECT_EQ(steps, (std::vector<int>{2, 3, 0, 0}));
    // With a single item there is no distance between steps to divide by, and any written value
    // ends at 0.
    mTable.Get(kMode).items = {"only"};
    mode->SetCurrentValue(0.9f);
    EXPECT_EQ(Value(kMode), 0.0f);
    EXPECT_EQ(JournalFault(), "");
}

TEST_F(ISliderTest, ReversedSliderPaintsAndWritesTheOtherWay)
{
    ISlider* slider = BuildSlider(R"(<slider title="S" param="Depth" reverse="1" x="0" y="0" w="40" h="200"/>)");
    ASSERT_NE(slider, nullptr);
    // The painted value is the mirrored one: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(slider->mPaintedValue, 0.75f);
    std::vector<std::pair<double, double>> scaled;
    UI::SignalSlotEntry signal;
    ASSERT_TRUE(slider->GetSignal("ValueScaledChanged", signal));
    boost::any_cast<boost::signals2::signal<void(double, double)>*>(signal.value)->connect([&](double id, double v) {
        scaled.emplace_back(id, v);
    });
    // The return value stays in the painted direction, while the parameter receives 1 - 0.9 = 0.1.
    // Mixing up the two directions would mirror the value twice.
    EXPECT_FLOAT_EQ(slider->ApplyValue(0.9f, kDepth, true, false), 0.9f);
    EXPECT_NEAR(Value(kDepth), 0.1f, 1e-6f);
    ASSERT_EQ(scaled.size(), 1u);
    EXPECT_EQ(scaled[0].first, kDepth);
    // Listeners get the stored value, not the painted one.
    EXPECT_NEAR(scaled[0].second, 0.1, 1e-6);
    // A change that comes from the table is mirrored as well: 0.4 is painted as 0.6.
    mTable.SetValue(0, kDepth, 0.4f);
    EXPECT_FLOAT_EQ(slider->mPaintedValue, 0.6f);
}

TEST_F(ISliderTest, ValueTextsAndTooltipLines)
{
    ISlider* mode = BuildSlider(R"(<slider title="S" param="Mode" discrete-value-offset="1" x="0" y="0" w="40" h="200"/>)");
    ASSERT_NE(mode, nullptr);
    // The text is the step's index plus the offset, not the item's label: step 0 gives 1, and step
    // 3 gives 4.
    EXPECT_EQ(mode->GetParamValueAsString(kMode), "1");
    mTable.SetValue(0, kMode, 1.0f);
    EXPECT_EQ(mode->GetParamValueAsString(kMode), "4");

    mExtras.mappings[kDepth] = MappingTools::Mapping(0.0f, 100.0f);
    // The element sets only the precisions; the range from 0 to 100 comes from the parameter's own
    // mapping.
    ISlider* depth = BuildSlider(R"(<slider title="S" param="Depth" mapping-precision="0"
                                        mapping-precision-finetune="1" x="0" y="0" w="40" h="200"/>)");
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->GetParamValueAsString(kDepth), "25");
    mTable.SetValue(0, kDepth, 0.255f);
    // 0.255 maps to 25.5, and the decimal is shown although the normal precision is 0. At 25 none
    // is printed.
    EXPECT_EQ(depth->GetParamValueAsString(kDepth), "25.5");

    struct Case
    {
        const char* attributes;
        std::vector<std::string> texts;
    };
    // Only the first "@" is replaced, so "@@" leaves one behind. A text without "@" is not used at
    // all, and the value stands alone.
    const std::vector<Case> cases = {
        {R"(show-standard-tooltip="0")", {}},
        {R"(slider-tooltip="Cutoff @ Hz")", {"Cutoff 25% Hz"}},
        {R"(slider-tooltip="@@")", {"25%@"}},
        {R"(slider-tooltip="no value")", {"25%"}},
    };
    // Back to 0.25, because the block above left 0.255 and the expected texts say 25%.
    mTable.SetValue(0, kDepth, 0.25f);
    for (const Case& c : cases)
    {
        ISlider* slider =
            BuildSlider(std::string(R"(<slider title="S" param="Depth" x="0" y="0" w="40" h="200" )") + c.attributes +
                        "/>");
        ASSERT_NE(slider, nullptr);
        // The list starts with one blank entry. The slider must either turn it into its own line
        // or, with the standard tooltip off, remove it, as an empty list is expected then.
        std::vector<UI::TooltipEntry> entries = {UI::TooltipEntry{}};
        slider->AddTooltipEntries(entries);
        std::vector<std::string> texts;
        for (const UI::TooltipEntry& entry : entries)
            texts.push_back(entry.text);
        EXPECT_EQ(texts, c.texts) << c.attributes;
    }
}

TEST_F(ISliderTest, MoveInParentPlacesTheSliderAlongItsParent)
{
    ASSERT_TRUE(Build(R"(<smartcomponent title="P" x="0" y="0" w="40" h="120">
        <slider title="S" param="Depth" move-in-parent="1" x="0" y="0" w="40" h="20"/></smartcomponent>)"))
        << Error();
    ISlider* slider = Find<ISlider>("S");
    ASSERT_NE(slider, nullptr);
    // The slider can travel 120 - 20 = 100 pixels, and the top of the parent stands for 1: a value
    // of 0.5 puts it at (1 - 0.5) * 100 = 50.
    for (const auto& [value, y] : std::vector<std::pair<float, int>>{{1.0f, 0}, {0.0f, 100}, {0.5f, 50}})
    {
        mTable.SetValue(0, kDepth, value);
        EXPECT_EQ(slider->getY(), y) << value;
    }
}

TEST_F(ISliderTest, SlotsChangeWheelTooltipDirectionAndPaintedParameter)
{
    ISlider* slider = BuildSlider(R"(<slider title="S" param="Depth" x="0" y="0" w="40" h="200">
        <multiple_params param="Depth" title="main"/><multiple_params param="Mode" title="mode"/></slider>)");
    ASSERT_NE(slider, nullptr);
    // The argument says whether to disable, so 0 turns the wheel on, here even though the element
    // never asked for it.
    CallSlot<void(int)>(*slider, "DisableWheel", 0);
    EXPECT_TRUE(slider->mUseWheel);
    CallSlot<void(int)>(*slider, "DisableWheel", 1);
    EXPECT_FALSE(slider->mUseWheel);
    CallSlot<void(const std::string&)>(*slider, "SetSliderTooltip", std::string("T @"));
    EXPECT_EQ(slider->mSliderTooltip, "T @");
    CallSlot<void(int)>(*slider, "Reverse", 1);
    EXPECT_TRUE(slider->mReverse);
    // Must be undone before the painted value is checked; a reversed slider would paint Mode's 1.0
    // as 0.
    CallSlot<void(int)>(*slider, "Reverse", 0);

    mTable.SetValue(0, kMode, 1.0f);
    // The index follows the order of the multiple_params entries, so 1 means Mode. The painted
    // value changes with the call itself, without waiting for Mode to change.
    CallSlot<void(int)>(*slider, "SetParamIdxToPaint", 1);
    EXPECT_EQ(slider->mParamIdxToPaint, 1u);
    EXPECT_FLOAT_EQ(slider->mPaintedValue, 1.0f);
    // Only the painted parameter repaints the slider.
    mTable.SetValue(0, kDepth, 0.5f);
    EXPECT_FLOAT_EQ(slider->mPaintedValue, 1.0f);
}

} // namespace
} // namespace Velquin::Testing
