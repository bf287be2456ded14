// The value-rule features composed with the plain slider: magnetic zones, the hide cover and the varying
// alpha, mapped sensitivity, constraints, the custom reset, steps and the mouse-up notifier; their tables,
// their readers' errors and the host gestures around their writes.
#include "jucevelquinlib/src/widgets/sliders/tests/SliderTestSupport.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/DeclarativeUI/tests/UiTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ComputedValue;
using JuceVelquinLib::SliderComposer;
using JuceVelquinLib::WithCustomResetValue;
using JuceVelquinLib::WithDiscretization;
using JuceVelquinLib::WithHideOnDefaultValue;
using JuceVelquinLib::WithMagnetism;
using JuceVelquinLib::WithMappedSensitivity;
using JuceVelquinLib::WithNotifyOnMouseUp;
using JuceVelquinLib::WithParamConstrainer;
using JuceVelquinLib::WithVaryingColor;

// Checks the slider features that bend or restrict a value, mostly by composing one feature at a
// time onto a plain ISlider and reading the result. Features that compute a value are mostly
// called directly with a start value, a delta and a parameter id; others are reached through mouse
// gestures, double clicks, slots or attributes. Model changes go into the parameter table and
// then, where the feature listens for them, through UpdateViewFromModel. The table's journal then
// shows whether every write stayed inside a begin and end pair. Error texts are compared with what
// building the composition throws.
constexpr std::int32_t kMain = 1;
// XML refers to parameters by name while the journal prints the id, so "begin 2" in an expected
// list is a gesture on Other.
constexpr std::int32_t kOther = 2;
constexpr std::int32_t kThird = 3;

const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys kCtrlLeft(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

// Takes the place of a real slider type in the compositions below, so that a test sees plain
// ISlider behaviour plus the features it names.
struct TestType
{
    static constexpr char kName[] = "test";
};
using Magnetic = SliderComposer<ISlider, TestType, WithMagnetism>;
using HiddenAndVarying = SliderComposer<ISlider, TestType, WithHideOnDefaultValue, WithVaryingColor>;
using Mapped = SliderComposer<ISlider, TestType, WithMappedSensitivity>;
using Constrained = SliderComposer<ISlider, TestType, WithParamConstrainer>;
using CustomReset = SliderComposer<ISlider, TestType, WithCustomResetValue>;
using Discretized = SliderComposer<ISlider, TestType, WithDiscretization>;
using Notifier = SliderComposer<ISlider, TestType, WithNotifyOnMouseUp>;

// Travel is the mouse's path from 0 to 1, and value is what the parameter gets. The outer zones
// spread half the value range over 0.45 of travel, so a value v below 0.5 sits at travel 0.9 * v.
// The middle zone is a magnet: 0.1 of travel that yields 0.5 throughout. Many expected numbers
// below depend on these limits.
const char kZones[] = R"(<zone from="0" to="0.45" val-from="0" val-to="0.5"/>
    <zone from="0.45" to="0.55" val="0.5" skip-at-drag-start="1"/>
    <zone from="0.55" to="1" val-from="0.5" val-to="1"/>)";

// Builds compositions directly through their Create function, on parameters whose defaults differ,
// so that a reset or a copy can be told apart by its value.
class SliderValueRulesTest : public SliderFixture
{
protected:
    void SetUp() override
    {
        SliderFixture::SetUp();
        AddParam(kMain, "Main", 0.5f).defaultValue = 0.5f;
        AddParam(kOther, "Other", 0.0f).defaultValue = 0.25f;
        AddParam(kThird, "Third", 0.0f);
        // Create hands the context of mBuilder to the composition, so an empty interface is built
        // first. A failure here is fatal and keeps the test body from running.
        ASSERT_TRUE(Build(""));
    }

    // A 40 x 200 vertical slider "S" on Main with these attributes and children.
    template <typename Composition>
    std::unique_ptr<ISlider> Create(const std::string& attributes, const std::string& children = std::string())
    {
        // The new document replaces the one of the previous Create, so a slider made earlier in
        // the same test lives on after its own XML is gone.
        mXml = std::make_unique<Xml>(R"(<slider title="S" param="Main" )" + attributes + ">" + children +
                                     "</slider>");
        std::unique_ptr<ISlider> slider(Composition::Create(mXml->Root(), "S", nullptr, mBuilder->GetContext()));
        slider->setSize(40, 200);
        // Dropping what was recorded so far makes journal checks cover just what follows. A second
        // Create in one test therefore also erases the edits of the first slider.
        mTable.journal.clear();
        return slider;
    }

    // The message of the exception that building throws, or "<nothing thrown>" when it succeeds. A
    // slider that does get built is destroyed at once.
    template <typename Composition>
    std::string CreateError(const std::string& attributes, const std::string& children = std::string())
    {
        return ThrownMessage([&] { Create<Composition>(attributes, children); });
    }

    // Plays a change coming from the model: the table is written directly, then the slider is
    // told. Tests that assign to the table without this call leave the slider's view uninformed,
    // which is enough for features that read the model when asked.
    void SetValue(ISlider& slider, std::int32_t id, float value)
    {
        mTable.Get(id).value = value;
        slider.UpdateViewFromModel(id);
    }

    // Sig has to be the exact signature the slot was stored with, because any_cast does not
    // convert between std::function types and throws on a mismatch. That is why callers spell out
    // void(int).
    template <typename Sig, typename... Args>
    static void CallSlot(ISlider& slider, const std::string& name, Args... args)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(slider.GetSlot(name, entry)) << name;
        boost::any_cast<std::function<Sig>>(entry.value)(args...);
    }

    // Joins the texts of all entries with "|", so an unexpected second entry shows up in a
    // comparison. The result is empty both when there is no entry and when the entry has no text.
    static std::string TooltipText(ISlider& slider)
    {
        std::vector<UI::TooltipEntry> entries;
        slider.AddTooltipEntries(entries);
        std::string text;
        for (const UI::TooltipEntry& entry : entries)
            text += (text.empty() ? "" : "|") + entry.text;
        return text;
    }

    // Document behind the most recent Create. Whatever must outlive the next Create has to be
    // moved out of here first.
    std::unique_ptr<Xml> mXml;
};

// ---- Magnetism ----

TEST_F(SliderValueRulesTest, MagneticZonesMapTravelAndLeaveASkippedMagnetAtOnce)
{
    std::unique_ptr<ISlider> slider = Create<Magnetic>("", kZones);
    // Casting to a reference throws when the composition lacks the feature, so the test stops here
    // instead of running on a null pointer.
    auto& magnet = dynamic_cast<WithMagnetism&>(*slider);
    std::int32_t id = kMain;
    const auto event = MouseEventAt(*slider, 20, 100);
    struct Case
    {
        // The delta is travel, while value and expected are parameter values. For 0.25 and 0.1:
        // travel 0.225 + 0.1 = 0.325, and 0.325 / 0.45 * 0.5 = 0.361111.
        float value, delta, expected;
        bool snapped;
    };
    // No drag start: the anchor sits where its value lies, the middle of a magnet.
    for (const Case c : {Case{0.25f, 0.1f, 0.361111f, false}, Case{0.5f, 0.03f, 0.5f, false},
                         Case{0.5f, 0.06f, 0.511111f, false}, Case{1.0f, 0.0f, 1.0f, false},
                         Case{0.95f, 0.1f, 1.055f, false}})
    {
        // From 0.5 the anchor is travel 0.5, so 0.03 stays in the magnet and 0.06 reaches 0.56, a
        // value of 0.5 + 0.01 / 0.9 = 0.511111. Without wrapping, a result past the end is not
        // clamped here: 0.95 lies at travel 0.955, and 0.1 more gives 1.055.
        const ComputedValue answer = magnet.ComputeNewValue(c.value, c.delta, kMain);
        EXPECT_NEAR(answer.value, c.expected, 1e-5f) << c.value << " " << c.delta;
        EXPECT_EQ(answer.snapped, c.snapped);
    }
    // At the drag start the magnet is left from its end in the drag's direction.
    magnet.InterceptMouseEvent(JuceVelquinLib::kInterceptMouseDown, event, id);
    // Moving up starts from travel 0.55 and moving down from 0.45, so 0.01 already changes the
    // value: 0.44 / 0.9 = 0.488889. Measured from the middle, the same delta would stay inside the
    // magnet. A zero delta has no direction and keeps 0.5.
    for (const Case c : {Case{0.5f, 0.01f, 0.511111f, false}, Case{0.5f, -0.01f, 0.488889f, false},
                         Case{0.5f, 0.0f, 0.5f, false}})
        EXPECT_NEAR(magnet.ComputeNewValue(c.value, c.delta, kMain).value, c.expected, 1e-5f) << c.delta;
    // The first drag that finds the value moved re-anchors, once.
    mTable.Get(kMain).value = 0.52f;
    // The table now holds 0.52 where the press saw 0.5. The next answer again skips the magnet and
    // reports snapped; after the second drag event the same call counts from the magnet's middle,
    // so 0.51 is still 0.5.
    magnet.InterceptMouseEvent(JuceVelquinLib::kInterceptDrag, event, id);
    ComputedValue answer = magnet.ComputeNewValue(0.5f, 0.01f, kMain);
    EXPECT_NEAR(answer.value, 0.511111f, 1e-5f);
    EXPECT_TRUE(answer.snapped);
    magnet.InterceptMouseEvent(JuceVelquinLib::kInterceptDrag, event, id);
    answer = magnet.ComputeNewValue(0.5f, 0.01f, kMain);
    EXPECT_NEAR(answer.value, 0.5f, 1e-5f);
    EXPECT_FALSE(answer.snapped);
    // Another parameter gets no answer.
    EXPECT_EQ(magnet.ComputeNewValue(0.5f, 0.1f, kOther).value, -1.0f);
    // The id went into each intercept as a variable, and none of them redirected the gesture to
    // another parameter.
    EXPECT_EQ(id, kMain);

    std::unique_ptr<ISlider> wrapping = Create<Magnetic>(R"(value-wrap="1")", kZones);
    // The same move that gave 1.055 above now wraps to travel 0.055, and 0.055 / 0.9 = 0.061111.
    EXPECT_NEAR(dynamic_cast<WithMagnetism&>(*wrapping).ComputeNewValue(0.95f, 0.1f, kMain).value, 0.061111f, 1e-5f);

    // The zones need not cover the whole travel. From 0.3, outside the lone magnet, a small move
    // towards it answers the magnet's 0.5, and a move away from it gives back 0.3.
    std::unique_ptr<ISlider> single = Create<Magnetic>("", R"(<zone from="0.45" to="0.55" val="0.5"/>)");
    auto& lone = dynamic_cast<WithMagnetism&>(*single);
    EXPECT_NEAR(lone.ComputeNewValue(0.3f, 0.01f, kMain).value, 0.5f, 1e-6f);
    EXPECT_NEAR(lone.ComputeNewValue(0.3f, -0.2f, kMain).value, 0.3f, 1e-6f);
}

TEST_F(SliderValueRulesTest, DraggingThroughAMagnetHoldsItsValueWithPairedGestures)
{
    std::unique_ptr<ISlider> slider = Create<Magnetic>(R"(unbounded-drag="0")", kZones);
    mTable.Get(kMain).value = 0.25f;
    // 0.004 per pixel from 0.25 (travel 0.225): 60 pixels land in B's magnet, 125 more in C.
    Gesture(*slider, {20, 150}, {{20, 120}, {20, 90}});
    EXPECT_FLOAT_EQ(Value(kMain), 0.5f);
    // This press starts on the magnet's value, so the drag has to get out of it as well as write
    // within a proper gesture.
    Gesture(*slider, {20, 150}, {{20, 25}});
    EXPECT_GT(Value(kMain), 0.5f);
    EXPECT_EQ(JournalFault(), "");
}

TEST_F(SliderValueRulesTest, MagneticZonesAreReadSortedWithTheStyleAndCheckedInOrder)
{
    mXml = std::make_unique<Xml>(R"(<style><zone from="0.5" to="1" val-from="0.5" val-to="1"/></style>)");
    mBuilder->GetContext().mPredefinedStyles["zones"] = mXml->Root();
    // The style table refers to a node of this document. Moving it into a local keeps it alive,
    // since the Create below would otherwise replace mXml and destroy it.
    const std::unique_ptr<Xml> style = std::move(mXml);
    std::unique_ptr<ISlider> slider =
        Create<Magnetic>(R"(predefined-style="zones")", R"(<zone from="0.2" to="0.5" val="0.4" tooltip="a"/>
                         <zone from="0" to="0.2" val="-100" val-from="0" val-to="0.4"/>)");
    // The element lists its zones in reverse and the style adds the last one, yet the result is
    // ordered by travel. The val of -100 beside a range does not count: that zone keeps its range
    // and ends at 0.4.
    const std::vector<WithMagnetism::Zone>& zones = dynamic_cast<WithMagnetism&>(*slider).GetZones();
    ASSERT_EQ(zones.size(), 3u);
    EXPECT_EQ(zones[0].travelTo, 0.2f);
    EXPECT_EQ(zones[0].valTo, 0.4f);
    EXPECT_EQ(zones[1].valFrom, 0.4f);
    EXPECT_EQ(zones[2].travelFrom, 0.5f);
    // One zone with a tooltip is enough to turn the standard line off. When no zone has one the
    // line stays on, even with show-standard-tooltip set to 0.
    EXPECT_FALSE(slider->mShowStandardTooltip);
    EXPECT_TRUE(Create<Magnetic>(R"(show-standard-tooltip="0")", kZones)->mShowStandardTooltip);
    // The entry refers to a document owned by this test, so it is taken out before that document
    // goes.
    mBuilder->GetContext().mPredefinedStyles.erase("zones");

    const std::string n = "(S) WithMagnetism: ";
    struct Case
    {
        const char* zones;
        std::string error;
    };
    // Equal ends make a punctual zone, which is accepted with a single val but not with a range,
    // as no travel is left to spread it over. Skipping at the drag start is likewise tied to a
    // single val.
    for (const Case& c : {
             Case{R"(<zone from="0.5" to="0.5" val="0.3"/>)", "<nothing thrown>"},
             Case{R"(<zone from="0.5" to="0.5" val-from="0.2" val-to="0.3"/>)",
                  n + "punctual zone can't have a val-from and a val-to"},
             Case{R"(<zone from="0.6" to="0.5" val="0.3"/>)", n + "zone attribute 'to' must be greater than attribute 'from'."},
             Case{R"(<zone from="0" to="1" val-from="0" val-to="1" skip-at-drag-start="1"/>)",
                  n + "skip-at-drag-start is only for zones with a single 'val'."},
             Case{"", n + "need at least one <zone>."},
         })
        EXPECT_EQ(CreateError<Magnetic>("", c.zones), c.error) << c.zones;
    // A val of -100 with no range beside it leaves the zone without a value and is refused. The
    // next two lines expect errors for a missing from and for a skip flag of 2.
    EXPECT_NE(CreateError<Magnetic>("", R"(<zone from="0" to="1" val="-100"/>)").find("zone (S)"), std::string::npos);
    EXPECT_NE(CreateError<Magnetic>("", R"(<zone to="1" val="0.5"/>)").find("from"), std::string::npos);
    EXPECT_NE(CreateError<Magnetic>("", R"(<zone from="0" to="1" val="0.5" skip-at-drag-start="2"/>)"), "");
}

TEST_F(SliderValueRulesTest, ZoneTooltipsFillTheirFieldsOrFallBackToTheStandardLine)
{
    struct Case
    {
        const char* tooltip;
        float value;
        std::string text;
    };
    // zval is the position within the zone: 0.75 is halfway from 0.5 to 1, so times 100 it prints
    // 50. The number after the colon sets the decimals, three when absent. An unclosed brace stays
    // as plain text, while a field that cannot be read empties the whole text.
    for (const Case& c : {
             Case{"Pan {zval*100:0} %", 0.75f, "Pan 50 %"},
             Case{"{nval:2}", 0.5f, "0.50"},
             Case{"{nval}", 0.5f, "0.500"},
             Case{"plain", 0.75f, "plain"},
             Case{"open {nval", 0.75f, "open {nval"},
             Case{"{mval:1} and {nval:1}", 0.75f, "0.8 and 0.8"},
             Case{"{nval $}", 0.75f, ""},
             Case{"{nval:}", 0.75f, ""},
         })
    {
        // Both zones contain 0.5, but just the second has a tooltip, so the cases at 0.5 also show
        // that its text is found at the shared end.
        const std::string zones = std::string(R"(<zone from="0" to="0.5" val-from="0" val-to="0.5"/>
            <zone from="0.5" to="1" val-from="0.5" val-to="1" tooltip=")") + c.tooltip + R"("/>)";
        std::unique_ptr<ISlider> slider = Create<Magnetic>("", zones);
        SetValue(*slider, kMain, c.value);
        EXPECT_EQ(TooltipText(*slider), c.text) << c.tooltip;
    }
    // Outside the zones with a text the slider's standard line stands.
    std::unique_ptr<ISlider> slider = Create<Magnetic>(R"(slider-tooltip="v=@")", kZones);
    SetValue(*slider, kMain, 0.25f);
    // Compares the prefix alone, since the formatted value after it is not what this test is
    // about.
    EXPECT_EQ(TooltipText(*slider).rfind("v=", 0), 0u);
}

// ---- Hide cover and varying alpha ----

TEST_F(SliderValueRulesTest, TheCoverShowsAtTheDefaultOnlyAndTheAlphaFollowsTheDistance)
{
    std::unique_ptr<ISlider> slider = Create<HiddenAndVarying>("");
    slider->SetAttribute("bg-color", juce::Colour(0xFF102030u));
    auto& cover = dynamic_cast<WithHideOnDefaultValue&>(*slider);
    // No update has been sent yet: Main starts at its default, so the cover must already be there
    // after creation.
    EXPECT_EQ(cover.GetCoverColour(), juce::Colour(0xFF555555u));
    SetValue(*slider, kMain, 0.6f);
    EXPECT_TRUE(cover.GetCoverColour().isTransparent());

    struct Case
    {
        float value;
        std::uint8_t alpha;
    };
    // The alpha is cut, not rounded: 0.5 * 255 = 127.5 gives 127 and 0.75 * 255 = 191.25 gives
    // 191. Going from 127 back up to 255 shows that the alpha is set afresh and not multiplied
    // onto the previous one.
    for (const Case c : {Case{0.5f, 127}, Case{0.0f, 255}, Case{1.0f, 255}, Case{0.75f, 191}})
    {
        SetValue(*slider, kMain, c.value);
        const juce::Colour colour = slider->GetAttribute("bg-color").ToColour();
        EXPECT_EQ(colour.getAlpha(), c.alpha) << c.value;
        // With the alpha put back to full, the colour must equal the one set above, so the feature
        // touches nothing but the alpha.
        EXPECT_EQ(colour.withAlpha(std::uint8_t{255}), juce::Colour(0xFF102030u));
    }
    std::unique_ptr<ISlider> reversed = Create<HiddenAndVarying>(R"(reverse="1" hidding-color="FF00FF00")");
    SetValue(*reversed, kMain, 0.5f);
    EXPECT_EQ(dynamic_cast<WithHideOnDefaultValue&>(*reversed).GetCoverColour(), juce::Colour(0xFF00FF00u));

    std::unique_ptr<ISlider> narrow = Create<HiddenAndVarying>(R"(min-alpha="0.3" max-alpha="0.8" alpha-origin="0.5")");
    EXPECT_FLOAT_EQ(dynamic_cast<WithVaryingColor&>(*narrow).mAlphaRange, 0.3f);
    // Both values have reached the maximum, 0.8 * 255 = 204; moving further away from the origin
    // must not go past it.
    for (const float value : {0.2f, 0.0f})
    {
        SetValue(*narrow, kMain, value);
        EXPECT_EQ(narrow->GetAttribute("bg-color").ToColour().getAlpha(), 204) << value;
    }
}

TEST_F(SliderValueRulesTest, TheCoverIsPaintedInsideTheBorderWithItsCorners)
{
    std::unique_ptr<ISlider> slider = Create<HiddenAndVarying>(R"(hidding-color="FFFF0000")");
    slider->SetAttribute("border", true);
    slider->SetAttribute("border-thickness", 2.0);
    slider->SetAttribute("rounded-corners-size", 4.0);
    // A software image lets the test read exact pixels without a window or a graphics device.
    juce::Image image(juce::Image::ARGB, 40, 200, true, juce::SoftwareImageType());
    {
        // The Graphics object ends with this scope, so drawing is finished before pixels are read.
        juce::Graphics g(image);
        dynamic_cast<WithHideOnDefaultValue&>(*slider).Paint(g);
    }
    // With a border of 2, columns 0 and 1 belong to the border and stay untouched, while column 2
    // is the first one filled. Pixel (2, 2) is inside the border but cut away by the corner radius
    // of 4.
    EXPECT_EQ(image.getPixelAt(1, 100).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(20, 100), juce::Colour(0xFFFF0000u));
    EXPECT_EQ(image.getPixelAt(2, 2).getAlpha(), 0); // the rounded corner
    EXPECT_EQ(image.getPixelAt(2, 100), juce::Colour(0xFFFF0000u));
}

TEST_F(SliderValueRulesTest, HiddenAndVaryingReadersRefuseAlphasOutsideTheirRange)
{
    const std::string n = "(S) WithVaryingColor: ";
    struct Case
    {
        const char* attributes;
        std::string error;
    };
    // The maximum is checked against the minimum, so 0.5 is refused here merely because the
    // minimum is 0.6.
    for (const Case& c : {Case{R"(min-alpha="-0.1")", n + "Invalid min alpha"},
                          Case{R"(min-alpha="1.2")", n + "Invalid min alpha"},
                          Case{R"(min-alpha="0.6" max-alpha="0.5")", n + "Invalid max alpha"},
                          Case{R"(alpha-origin="1.5")", n + "Invalid alpha origin"}})
        EXPECT_EQ(CreateError<HiddenAndVarying>(c.attributes), c.error) << c.attributes;

    // The limits themselves, 0 and 1, are accepted. At 0.25 the alpha is then 0.75, and 191.25 is
    // cut to 191.
    std::unique_ptr<ISlider> slider = Create<HiddenAndVarying>(R"(min-alpha="0" max-alpha="1" alpha-origin="1")");
    SetValue(*slider, kMain, 0.25f);
    EXPECT_EQ(slider->GetAttribute("bg-color").ToColour().getAlpha(), 191);
    EXPECT_EQ(slider->GetAttribute("hidding-color").ToColour(), juce::Colour(0xFF555555u));
    EXPECT_EQ(slider->GetAttribute("alpha-origin").ToDouble(), 1.0);
    for (const char* entry : {"hidding-color", "min-alpha", "max-alpha", "alpha-origin", "type"})
        EXPECT_EQ(slider->GetAttributeRegistry().GetAccessors().count(entry), 1u) << entry;
}

// ---- Mapped sensitivity ----

TEST_F(SliderValueRulesTest, MappedSensitivityFollowsTheValueOrItsDistanceFromTheDefault)
{
    // The events are aimed at the root and shared by all sliders here, as the modifiers are what
    // matters to these checks.
    const auto event = MouseEventAt(*mRoot, 0, 0, kLeft);
    const auto ctrl = MouseEventAt(*mRoot, 0, 0, kCtrlLeft);
    std::unique_ptr<ISlider> plain = Create<Mapped>("");
    auto& defaults = dynamic_cast<WithMappedSensitivity&>(*plain);
    EXPECT_FLOAT_EQ(defaults.GetSensitivity(event, kMain), 0.004f);
    // Ctrl divides the sensitivity by 16: 0.004 / 16 = 0.00025.
    EXPECT_FLOAT_EQ(defaults.GetSensitivity(ctrl, kMain), 0.00025f);

    std::unique_ptr<ISlider> ranged = Create<Mapped>(R"(min-sensitivity="0.001" max-sensitivity="0.01")");
    std::unique_ptr<ISlider> bipolar =
        Create<Mapped>(R"(min-sensitivity="0.001" max-sensitivity="0.01" bipolar-sensitivity="1")");
    struct Case
    {
        float value, linear, folded;
    };
    // The linear column is 0.001 + 0.009 * value, so 0.25 gives 0.00325. The folded column uses
    // the distance from the default 0.5 relative to that side's length: 0.25 is halfway to the
    // end, giving 0.001 + 0.009 * 0.5 = 0.0055.
    for (const Case c : {Case{0.0f, 0.001f, 0.01f}, Case{0.25f, 0.00325f, 0.0055f}, Case{0.5f, 0.0055f, 0.001f},
                         Case{0.75f, 0.00775f, 0.0055f}, Case{1.0f, 0.01f, 0.01f}})
    {
        mTable.Get(kMain).value = c.value;
        EXPECT_NEAR(dynamic_cast<WithMappedSensitivity&>(*ranged).GetSensitivity(event, kMain), c.linear, 1e-7f);
        EXPECT_NEAR(dynamic_cast<WithMappedSensitivity&>(*bipolar).GetSensitivity(event, kMain), c.folded, 1e-7f);
    }
    // A parameter that cannot be reset offers no default to fold around, so the bipolar slider
    // falls back to the linear rule.
    mExtras.notResetable.insert(kMain);
    mTable.Get(kMain).value = 0.25f;
    EXPECT_NEAR(dynamic_cast<WithMappedSensitivity&>(*bipolar).GetSensitivity(event, kMain), 0.00325f, 1e-7f);
    // A default at the end, with the value there too, is the fold's zero and no NaN.
    mExtras.notResetable.clear();
    mTable.Get(kMain).value = 1.0f;
    mTable.Get(kMain).defaultValue = 1.0f;
    EXPECT_NEAR(dynamic_cast<WithMappedSensitivity&>(*bipolar).GetSensitivity(event, kMain), 0.001f, 1e-7f);
    EXPECT_TRUE(bipolar->GetAttribute("bipolar-sensitivity").ToBool());

    EXPECT_EQ(CreateError<Mapped>(R"(min-sensitivity="0")"), "(S) WithMappedSensitivity: Invalid min sensitivity");
    EXPECT_EQ(CreateError<Mapped>(R"(max-sensitivity="-1")"), "(S) WithMappedSensitivity: Invalid max sensitivity");
    EXPECT_NE(CreateError<Mapped>(R"(sensitivity-mapping="nothing")").find("Potard Mapping not found"),
              std::string::npos);
}

// ---- Constraints and the custom reset ----

TEST_F(SliderValueRulesTest, ConstraintsKeepTheDragBetweenTheOtherParameters)
{
    const std::string both = R"(<multiple_params param="Other" title="constrain-upper"/>
        <multiple_params param="Third" title="constrain-lower"/>)";
    std::unique_ptr<ISlider> slider =
        Create<Constrained>(R"(constrain-upper-margin="0.1" constrain-lower-margin="0.05")", both);
    auto& constrainer = dynamic_cast<WithParamConstrainer&>(*slider);
    // Before the model reports them the bounds are the range's.
    EXPECT_FLOAT_EQ(constrainer.ComputeNewValue(0.5f, 0.6f, kMain).value, 1.0f);
    SetValue(*slider, kOther, 0.7f);
    SetValue(*slider, kThird, 0.2f);
    struct Case
    {
        float delta, expected;
    };
    // The upper bound is 0.7 - 0.1 = 0.6 and the lower one 0.2 + 0.05 = 0.25. So 0.8 is cut to
    // 0.6, 0.1 is raised to 0.25, and 0.5 passes.
    for (const Case c : {Case{0.3f, 0.6f}, Case{-0.4f, 0.25f}, Case{0.0f, 0.5f}})
        EXPECT_FLOAT_EQ(constrainer.ComputeNewValue(0.5f, c.delta, kMain).value, c.expected) << c.delta;
    EXPECT_EQ(constrainer.ComputeNewValue(0.5f, 0.3f, kOther).value, -1.0f);
    SetValue(*slider, kOther, 0.3f);
    SetValue(*slider, kThird, 0.5f);
    // The bounds are now 0.3 - 0.1 = 0.2 above and 0.5 + 0.05 = 0.55 below. No value meets both,
    // and the order of clamping decides the result.
    EXPECT_FLOAT_EQ(constrainer.ComputeNewValue(0.5f, 0.3f, kMain).value, 0.55f); // crossed: the lower bound

    std::unique_ptr<ISlider> upperOnly =
        Create<Constrained>("", R"(<multiple_params param="Other" title="constrain-upper"/>)");
    SetValue(*upperOnly, kOther, 0.4f);
    auto& upper = dynamic_cast<WithParamConstrainer&>(*upperOnly);
    EXPECT_FLOAT_EQ(upper.ComputeNewValue(0.3f, 0.5f, kMain).value, 0.4f);
    EXPECT_FLOAT_EQ(upper.ComputeNewValue(0.3f, -0.5f, kMain).value, 0.0f);
    // An index of -1 marks a side with no parameter; that side is then limited by the range's own
    // end, as the 0 above shows.
    EXPECT_EQ(upper.mLowerParamIdx, -1);

    EXPECT_EQ(CreateError<Constrained>(""), "(S) WithParamConstrainer requires at least a multiple-param with title "
                                            "\"constrain-upper\" or \"constrain-lower\"");
    upperOnly->SetAttribute("constrain-upper-margin", 0.25);
    EXPECT_EQ(upper.mUpperMargin, 0.25f);
}

TEST_F(SliderValueRulesTest, DoubleClickResetsToTheCustomValueInItsOwnGesture)
{
    struct Case
    {
        const char* attributes;
        juce::ModifierKeys mods;
        bool resetable;
        float expected;
    };
    // Reverse mirrors the custom value, 1 - 0.2 = 0.8. Values outside 0 to 1 are clamped to the
    // nearest end, and a parameter that cannot be reset keeps its 0.3 in spite of a custom value.
    for (const Case& c : {
             Case{"", kLeft, true, 0.5f},
             Case{R"(custom-reset-value="0.2" reverse="1")", kLeft, true, 0.8f},
             Case{R"(custom-reset-value="0.2")", kCtrlLeft, true, 0.3f}, // the slider's own: ctrl keeps the value
             Case{R"(custom-reset-value="0.2")", kLeft, false, 0.3f},
             Case{R"(custom-reset-value="1.5")", kLeft, true, 1.0f},
             Case{R"(custom-reset-value="-2")", kLeft, true, 0.0f},
         })
    {
        if (!c.resetable)
            mExtras.notResetable.insert(kMain);
        mTable.Get(kMain).value = 0.3f;
        std::unique_ptr<ISlider> slider = Create<CustomReset>(c.attributes);
        slider->mouseDoubleClick(MouseEventAt(*slider, 20, 100, c.mods, 2));
        EXPECT_FLOAT_EQ(Value(kMain), c.expected) << c.attributes;
        EXPECT_EQ(JournalFault(), "") << c.attributes;
        // Cleared for the next case, which would otherwise inherit the ban on resetting.
        mExtras.notResetable.clear();
    }

    mTable.Get(kMain).value = 0.3f;
    std::unique_ptr<ISlider> slider = Create<CustomReset>(R"(custom-reset-value="0.2")");
    // Switching the custom value off brings back the parameter's own default of 0.5; switching it
    // on again restores 0.2 without setting the attribute anew.
    CallSlot<void(int)>(*slider, "UseCustomReset", 0);
    slider->mouseDoubleClick(MouseEventAt(*slider, 20, 100, kLeft, 2));
    EXPECT_FLOAT_EQ(Value(kMain), 0.5f);
    CallSlot<void(int)>(*slider, "UseCustomReset", 1);
    slider->mouseDoubleClick(MouseEventAt(*slider, 20, 100, kLeft, 2));
    EXPECT_FLOAT_EQ(Value(kMain), 0.2f);
    // Two double clicks leave two complete pairs, so neither reset is merged into the other nor
    // left open.
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 1", "end 1", "begin 1", "end 1"}));
    EXPECT_EQ(slider->GetAttribute("custom-reset-value").ToFloat(), 0.2f);
}

// ---- Steps and the mouse-up notifier ----

TEST_F(SliderValueRulesTest, StepsSnapTheDraggedValueToTheMappedGrid)
{
    // Eleven steps over 0 to 100 leave ten intervals of 10, which is 0.1 in normalized terms.
    mExtras.mappings[kMain] = MappingTools::Mapping(0.0f, 100.0f);
    std::unique_ptr<ISlider> slider = Create<Discretized>(R"(steps="11")");
    auto& steps = dynamic_cast<WithDiscretization&>(*slider);
    struct Case
    {
        float value, delta, expected;
        bool snapped;
    };
    // The sum is rounded to the nearest step: 0.54 returns to 0.5 and 0.56 goes to 0.6. Snapped is
    // true when the answer moved to another step. A zero delta leaves the value alone even off the
    // grid, so 0.43 is not pulled to 0.4.
    for (const Case c : {Case{0.5f, 0.04f, 0.5f, false}, Case{0.5f, 0.06f, 0.6f, true}, Case{0.5f, -0.26f, 0.2f, true},
                         Case{0.5f, 0.0f, 0.5f, false}, Case{0.95f, 0.2f, 1.0f, true}, Case{0.43f, 0.0f, 0.43f, false}})
    {
        const ComputedValue answer = steps.ComputeNewValue(c.value, c.delta, kMain);
        EXPECT_NEAR(answer.value, c.expected, 1e-6f) << c.value << " " << c.delta;
        EXPECT_EQ(answer.snapped, c.snapped) << c.value << " " << c.delta;
    }
    // A single step means no grid, so the plain sum comes back.
    CallSlot<void(int)>(*slider, "SetNbDiscretizationSteps", 1);
    EXPECT_EQ(steps.ComputeNewValue(0.5f, 0.06f, kMain).value, 0.56f);
    EXPECT_FALSE(steps.ComputeNewValue(0.5f, 0.06f, kMain).snapped);
    // Two steps leave just the ends, so the smallest move off the middle decides between 0 and 1.
    slider->SetAttribute("steps", std::int32_t{2});
    EXPECT_EQ(steps.ComputeNewValue(0.5f, -0.01f, kMain).value, 0.0f);
    EXPECT_EQ(steps.ComputeNewValue(0.5f, 0.01f, kMain).value, 1.0f);

    mExtras.mappings[kMain] = MappingTools::Mapping(20.0f, 20000.0f);
    std::unique_ptr<ISlider> wide = Create<Discretized>(R"(steps="5")");
    auto& five = dynamic_cast<WithDiscretization&>(*wide);
    EXPECT_EQ(five.ComputeNewValue(0.5f, -0.5f, kMain).value, 0.0f);
    const float top = five.ComputeNewValue(0.5f, 0.5f, kMain).value;
    // Five steps make four intervals of 19980 / 4 = 4995 in mapped units. The highest answer is 4
    // * 4995 = 19980 and not 20000, which keeps it slightly below 1.
    EXPECT_NEAR(MappingTools::Mapping(20.0f, 20000.0f).NormalizedToValue(top), 19980.0f, 0.05f);
    EXPECT_LT(top, 1.0f);

    // A drag through the feature moves the parameter by whole steps.
    mExtras.mappings.erase(kMain);
    std::unique_ptr<ISlider> dragged = Create<Discretized>(R"(steps="11" unbounded-drag="0")");
    // At 0.004 per pixel the first point gives 0.54, which stays on 0.5, and the second gives
    // 0.62, which becomes 0.6.
    Gesture(*dragged, {20, 150}, {{20, 140}, {20, 120}});
    EXPECT_NEAR(Value(kMain), 0.6f, 1e-6f);
    EXPECT_EQ(JournalFault(), "");
}

TEST_F(SliderValueRulesTest, ReleaseCopiesIntoSecondaryOnceInItsOwnGesture)
{
    const std::string secondary = R"(<multiple_params param="Other" title="secondary"/>)";
    std::unique_ptr<ISlider> slider = Create<Notifier>(R"(unbounded-drag="0" automatic-reset-ms="100")", secondary);
    Gesture(*slider, {20, 150}, {{20, 140}, {20, 125}});
    EXPECT_NEAR(Value(kMain), 0.6f, 1e-5f);
    EXPECT_NEAR(Value(kOther), 0.6f, 1e-5f);
    // The copy's pair lies inside the main parameter's gesture, so Main is still open while Other
    // is written, and the two drag points cause one copy between them.
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 1", "begin 2", "end 2", "end 1"}));
    EXPECT_EQ(JournalFault(), "");
    // The slider has an automatic reset delay, yet no reset is pending once the release has been
    // handled.
    EXPECT_FALSE(slider->GetResetTimer().isTimerRunning());

    std::unique_ptr<ISlider> reversed = Create<Notifier>(R"(reverse="1")", secondary);
    mTable.Get(kMain).value = 0.9f;
    mTable.Get(kMain).defaultValue = 0.3f;
    reversed->mouseDoubleClick(MouseEventAt(*reversed, 20, 100, kLeft, 2));
    EXPECT_FLOAT_EQ(Value(kMain), 0.3f);
    // The copy carries the parameter's value, not the mirrored position of the reversed slider,
    // which would be 0.7.
    EXPECT_FLOAT_EQ(Value(kOther), 0.3f);
    EXPECT_EQ(JournalFault(), "");

    EXPECT_EQ(CreateError<Notifier>(""), "(S) WithNotifyOnMouseUp requires a multiple-param with title \"secondary\" ");
    // The title's own entry counts, not its place among the titled ones.
    std::unique_ptr<ISlider> untitledFirst =
        Create<Notifier>("", R"(<multiple_params param="Third"/>)" + secondary);
    // Third comes first and has no title, so counting titled entries alone would yield an index
    // that leads to the wrong parameter.
    EXPECT_EQ(untitledFirst->GetParamIdFromIdx(dynamic_cast<WithNotifyOnMouseUp&>(*untitledFirst).mSecondaryParamIdx),
              kOther);
}

} // namespace
} // namespace Velquin::Testing
