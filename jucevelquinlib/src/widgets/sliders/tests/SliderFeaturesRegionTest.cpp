// The highlighted region composed with a recording view: its table and reading, edge drags that keep the
// range at least 0.05 wide inside 0..1, double-clicks, the Highlightable operations, the flags that show and
// allow editing, "HasHighlight", and region blocks that are not two finite floats.
#include "jucevelquinlib/src/widgets/sliders/tests/ComposedFeatureTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/widgets/Highlightable.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Highlightable;
using JuceVelquinLib::SliderComposer;
using JuceVelquinLib::WithHighlightedRegion;
using JuceVelquinLib::WithModulationDisplay;

// These ids also appear in the fixture's journal, so "begin 2" is a gesture opened on the region
// parameter.
constexpr std::int32_t kMain = 1;
constexpr std::int32_t kRegion = 2;
constexpr std::int32_t kOn = 3;
constexpr std::int32_t kEdit = 4;
constexpr std::int32_t kHover = 5;
constexpr std::int32_t kAmount = 6;

struct HighlightType
{
    static constexpr char kName[] = "highlight";
};
struct ModulationHighlightType
{
    static constexpr char kName[] = "modulationhighlight";
};
using Highlight = SliderComposer<DrawRecordingView, HighlightType, WithHighlightedRegion>;
using ModulationHighlight =
    SliderComposer<DrawRecordingView, ModulationHighlightType, WithModulationDisplay, WithHighlightedRegion>;

// The param attribute must match a name registered in SetUp, while the title is what the feature
// searches for. Changing either one makes creation fail with the missing-parameter error tested
// below.
const std::string kRegionChild = R"(<multiple_params param="Region" title="highlighted-region"/>)";
const std::string kEditChild = R"(<multiple_params param="Edit" title="highlight-edit"/>)";

// Holds one parameter per role of the feature. The region's bytes can be changed silently with
// SetRecord or SetBytes, before a slider is built, or with a report through ReportRecord, to a
// slider that is listening.
class RegionTest : public ComposedFeatureFixture
{
protected:
    // Starts each test with no range, stored as -1, -1, and with showing and editing switched on.
    // A failed Build is fatal here, so the test body does not run on a half-made fixture.
    void SetUp() override
    {
        ComposedFeatureFixture::SetUp();
        AddParam(kMain, "Main", 0.5f);
        TestParam& region = AddParam(kRegion, "Region");
        // The feature refuses a region parameter that is not a data block. The variable size lets
        // tests store blocks of other lengths than 8 bytes.
        region.data = true;
        region.variableSize = true;
        AddParam(kOn, "On", 1.0f);
        AddParam(kEdit, "Edit", 1.0f);
        AddParam(kHover, "Hover", 0.0f);
        AddParam(kAmount, "Amount", 0.5f);
        SetRecord(-1.0f, -1.0f);
        ASSERT_TRUE(Build(""));
    }

    // The region child comes before the given children, so it takes the first index after the main
    // parameter. Passing an empty string for children leaves out the edit flag, and drags then
    // move the value.
    std::unique_ptr<ISlider> CreateHighlight(const std::string& children = kEditChild,
                                             const std::string& attributes = std::string())
    {
        return Create<Highlight>(R"(<slider title="S" param="Main" )" + attributes + ">" + kRegionChild + children +
                                 "</slider>");
    }

    // Writes the 8 bytes straight into the parameter, with no report and no journal line. An
    // existing slider is not told, so call this before creating one.
    void SetRecord(float min, float max)
    {
        const float record[2] = {min, max};
        SetBytes(record, sizeof(record));
    }
    // Takes any size, so that a block of the wrong length can be stored too.
    void SetBytes(const void* data, std::size_t size)
    {
        TestParam& region = mTable.Get(kRegion);
        region.bytes.resize(size);
        std::memcpy(region.bytes.data(), data, size);
    }
    // A new record as presets and the host write it: committed, then reported.
    void ReportRecord(float min, float max)
    {
        const float record[2] = {min, max};
        mTable.SetData(0, kRegion, record, sizeof(record));
    }
    // A block of any other size than 8 bytes reads as 0, 0. That pair is neither the empty record
    // -1, -1 nor a range at least 0.05 wide, so it cannot pass for an expected result.
    std::pair<float, float> Record()
    {
        float record[2] = {0.0f, 0.0f};
        const std::vector<std::uint8_t>& bytes = mTable.Get(kRegion).bytes;
        if (bytes.size() == sizeof(record))
            std::memcpy(record, bytes.data(), sizeof(record));
        return {record[0], record[1]};
    }
    // Counts the journal lines that begin with "data ", since the journal was last cleared.
    // Gesture lines such as "begin 2" are not counted.
    std::size_t DataWrites() const
    {
        std::size_t count = 0;
        for (const std::string& line : mTable.journal)
            count += line.rfind("data ", 0) == 0 ? 1u : 0u;
        return count;
    }
};

TEST_F(RegionTest, TableReadingAndErrors)
{
    const UI::AttributeRegistry& table = Highlight::GetCompositionRegistry();
    EXPECT_TRUE(table.GetAccessor("highlight-color").defaultValue == UI::AttributeValue(juce::Colour(0xffffff00u)));
    EXPECT_TRUE(table.GetAccessor("highlight-edit-range").defaultValue == UI::AttributeValue(true));
    // After the modulation display's entries in the type that has both.
    EXPECT_NO_THROW(ModulationHighlight::GetCompositionRegistry().GetAccessor("mod-color"));
    // GetAccessor throws for a name the table lacks, so returning normally is the proof that the
    // entry is there.
    EXPECT_NO_THROW(ModulationHighlight::GetCompositionRegistry().GetAccessor("highlight-edit-range"));

    // "On" exists but holds a plain value, so the lookup by title succeeds and the check of the
    // kind fails.
    const std::string notData = R"(<slider title="S" param="Main"><multiple_params param="On" title="highlighted-region"/></slider>)";
    EXPECT_EQ(CreateError<Highlight>(R"(<slider title="S" param="Main"/>)"),
              "WithHighlightedRegion: Can't find highlighted-region parameter for component S");
    EXPECT_EQ(CreateError<Highlight>(notData),
              "WithHighlightedRegion: highlighted-region parameter must be a data of size 8. (min value & max value)S");
    // Right kind, wrong length: four bytes are half a record, and creation is refused with the
    // same message.
    SetBytes("abcd", 4);
    EXPECT_EQ(CreateError<Highlight>(R"(<slider title="S" param="Main">)" + kRegionChild + "</slider>"),
              "WithHighlightedRegion: highlighted-region parameter must be a data of size 8. (min value & max value)S");
    // The slider created further down needs a block of 8 bytes again.
    SetRecord(-1.0f, -1.0f);
    // The modulation display's error comes first.
    EXPECT_EQ(CreateError<ModulationHighlight>(R"(<slider title="S" param="Main"/>)"),
              "(S) : WithModulationDisplay requires a multiple-param with title \"mod-amount\" ");

    // Hover stands before on, and edit is missing, to show that indices follow the order of the
    // children and not a fixed order of roles.
    std::unique_ptr<ISlider> slider = CreateHighlight(
        R"(<multiple_params param="Hover" title="highlight-hover"/><multiple_params param="On" title="highlight-on"/>)",
        R"(highlight-color="FF102030" highlight-edit-range="0")");
    const WithHighlightedRegion& feature = FeatureOf<WithHighlightedRegion>(*slider);
    EXPECT_EQ(feature.mHighlightColour, juce::Colour(0xff102030u));
    EXPECT_FALSE(feature.mEditRange);
    EXPECT_EQ(feature.mRegionParamIdx, 1);
    EXPECT_EQ(feature.mHighlightHoverIdx, 2);
    EXPECT_EQ(feature.mHighlightOnIdx, 3);
    // An optional flag without an entry keeps the index -1.
    EXPECT_EQ(feature.mHighlightEditIdx, -1);
    // This is the parameter's id, 2, and not its index in the slider, 1.
    EXPECT_EQ(FeatureOf<WithHighlightedRegion>(*slider).GetHighlightParamId(), static_cast<std::uint32_t>(kRegion));
}

// A plain drag moves the upper edge and a shift drag the lower one. When the moving edge comes too
// close to the other, it pushes that one along, until the pair stops at 0 or 1.
TEST_F(RegionTest, EdgeDragsKeepTheRangeInsideAndAtLeastFiveHundredthsWide)
{
    struct Row
    {
        float min;
        float max;
        bool lower;
        // Positive is upwards. Screen y grows downwards, so the drag below ends at 100 - pixelsUp.
        float pixelsUp; // 0.004 per pixel
        float expectedMin;
        float expectedMax;
    };
    // Third row: 50 pixels down take the upper edge from 0.6 to 0.4, and the lower one is pushed
    // to 0.35. Fourth row: 0.6 - 0.64 would be below 0, so the pair stops at 0 and 0.05. Last row:
    // the lower edge would reach 1.0 and is held at 0.95.
    const std::vector<Row> rows = {
        {0.4f, 0.6f, false, 10.0f, 0.4f, 0.64f},
        {0.4f, 0.6f, false, -30.0f, 0.4f, 0.48f},
        {0.4f, 0.6f, false, -50.0f, 0.35f, 0.4f},
        {0.4f, 0.6f, false, -160.0f, 0.0f, 0.05f},
        {0.4f, 0.6f, false, -190.0f, 0.0f, 0.05f},
        {0.4f, 0.6f, true, -25.0f, 0.3f, 0.6f},
        {0.4f, 0.6f, true, 50.0f, 0.6f, 0.65f},
        {0.4f, 0.6f, true, 150.0f, 0.95f, 1.0f},
    };
    for (const Row& row : rows)
    {
        SetRecord(row.min, row.max);
        std::unique_ptr<ISlider> slider = CreateHighlight();
        VerticalDrag(*slider, 100.0f, {100.0f - row.pixelsUp}, row.lower ? Mods(juce::ModifierKeys::shiftModifier) : Mods(0));
        const auto [min, max] = Record();
        EXPECT_NEAR(min, row.expectedMin, 1e-5f) << row.lower << " " << row.pixelsUp;
        EXPECT_NEAR(max, row.expectedMax, 1e-5f) << row.lower << " " << row.pixelsUp;
        // The slack covers float rounding in differences such as 0.4 - 0.35.
        EXPECT_GE(max - min, 0.05f - 1e-6f);
        // The slider's own value stays; the region's gesture closes at the release.
        EXPECT_FLOAT_EQ(Value(kMain), 0.5f);
        EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 2", "end 2"}));
    }

    // Shift pressed mid-drag: the lower edge, from where the mouse is then.
    SetRecord(0.4f, 0.6f);
    std::unique_ptr<ISlider> slider = CreateHighlight();
    slider->mouseDown(MouseEventAt(*slider, 20.0f, 100.0f));
    slider->mouseDrag(DraggedEventAt(*slider, 20.0f, 90.0f));
    // The first event with shift only sets a new anchor at 80, so the lower edge has not moved
    // yet. The upper edge keeps the 0.64 it reached at 90.
    slider->mouseDrag(DraggedEventAt(*slider, 20.0f, 80.0f, Mods(juce::ModifierKeys::shiftModifier)));
    EXPECT_NEAR(Record().first, 0.4f, 1e-6f);
    // Ten pixels from the new anchor add 0.04 to the lower edge, giving 0.44. Counted from the
    // press at 100 it would have been 0.52.
    slider->mouseDrag(DraggedEventAt(*slider, 20.0f, 70.0f, Mods(juce::ModifierKeys::shiftModifier)));
    slider->mouseUp(DraggedEventAt(*slider, 20.0f, 70.0f, Mods(juce::ModifierKeys::shiftModifier)));
    EXPECT_NEAR(Record().first, 0.44f, 1e-5f);
    EXPECT_NEAR(Record().second, 0.64f, 1e-5f);
    // Changing edges in the middle of a drag must not leave a gesture open.
    EXPECT_EQ(slider->GetOpenGestureCount(), 0u);
}

// A double-click replaces an existing range, while AddHighlight works only when there is none.
// Both aim at a range 0.25 wide that starts at the value, and they differ near the top.
TEST_F(RegionTest, DoubleClickAndAddHighlightPlaceARangeAtTheValue)
{
    struct Row
    {
        float value;
        std::pair<float, float> doubleClicked;
        std::pair<float, float> added;
    };
    // At 0.75 the double-click already gives the narrow range 0.95 to 1, where AddHighlight still
    // gives 0.75 to 1. At 0.97 AddHighlight caps the upper edge at 1 and moves the lower one back
    // to 0.95 to keep the minimum width.
    const std::vector<Row> rows = {
        {0.5f, {0.5f, 0.75f}, {0.5f, 0.75f}},
        {0.75f, {0.95f, 1.0f}, {0.75f, 1.0f}},
        {0.9f, {0.95f, 1.0f}, {0.9f, 1.0f}},
        {0.97f, {0.95f, 1.0f}, {0.95f, 1.0f}},
    };
    for (const Row& row : rows)
    {
        mTable.Get(kMain).value = row.value;
        // An existing range, so that the double-click is seen to replace it.
        SetRecord(0.1f, 0.2f);
        std::unique_ptr<ISlider> slider = CreateHighlight();
        slider->mouseDoubleClick(MouseEventAt(*slider, 20.0f, 100.0f, Mods(0), 2));
        EXPECT_EQ(Record(), row.doubleClicked) << row.value;
        EXPECT_FLOAT_EQ(Value(kMain), row.value); // no reset to the default

        Highlightable& highlightable = FeatureOf<WithHighlightedRegion>(*slider);
        highlightable.AddHighlight(); // a range exists: nothing
        EXPECT_EQ(Record(), row.doubleClicked);
        highlightable.RemoveHighlight();
        EXPECT_EQ(Record(), std::make_pair(-1.0f, -1.0f));
        highlightable.AddHighlight();
        EXPECT_EQ(Record(), row.added) << row.value;
    }

    // The stored pair again writes nothing.
    SetRecord(-1.0f, -1.0f);
    std::unique_ptr<ISlider> slider = CreateHighlight();
    // Of the three calls below, the first repeats the stored -1, -1 and the third repeats the
    // second, which leaves one write.
    mTable.journal.clear();
    FeatureOf<WithHighlightedRegion>(*slider).SetRegion(-1.0f, -1.0f);
    FeatureOf<WithHighlightedRegion>(*slider).SetRegion(0.2f, 0.3f);
    FeatureOf<WithHighlightedRegion>(*slider).SetRegion(0.2f, 0.3f);
    EXPECT_EQ(DataWrites(), 1u);
    // The slot reached by name has the same effect as the direct call.
    CallSlot<void()>(*slider, "RemoveHighlight");
    EXPECT_EQ(Record(), std::make_pair(-1.0f, -1.0f));
}

// Three separate conditions: the range is drawn when on is set or hover is above one half, it
// takes drags when it is drawn and edit is set, and "HasHighlight" follows edit or hover even
// while the range is hidden.
TEST_F(RegionTest, FlagsShowAllowEditingAndAnnounceTheRange)
{
    const std::string flags = R"(<multiple_params param="On" title="highlight-on"/>)" + kEditChild +
                              R"(<multiple_params param="Hover" title="highlight-hover"/>)";
    struct Row
    {
        float on;
        float edit;
        float hover;
        std::vector<std::string> drawn;
        bool edits;
        int has;
    };
    // The line holds the edges, the default highlight colour and a second colour. The digit added
    // to it is 1 for editable plus 2 for hovered, so 3 means both.
    const std::string range = "range 0.2 0.6 FFFFFF00 00FFFFFF flags ";
    const std::vector<Row> rows = {
        {1.0f, 0.0f, 0.0f, {"view", range + "0"}, false, 0},
        {1.0f, 1.0f, 0.0f, {"view", range + "1"}, true, 1},
        {1.0f, 0.0f, 0.3f, {"view", range + "2"}, false, 1},
        // Hovered at 0.3 does not show a hidden range; above one half does.
        {0.0f, 1.0f, 0.3f, {"view"}, false, 1},
        {0.0f, 1.0f, 0.6f, {"view", range + "3"}, true, 1},
        {0.0f, 0.0f, 0.0f, {"view"}, false, 0},
    };
    for (const Row& row : rows)
    {
        SetRecord(0.2f, 0.6f);
        mTable.Get(kOn).value = row.on;
        mTable.Get(kEdit).value = row.edit;
        mTable.Get(kHover).value = row.hover;
        // A drag in an earlier row may have moved the value, and the check at the end of the loop
        // compares with 0.5.
        mTable.Get(kMain).value = 0.5f;
        std::unique_ptr<ISlider> slider = CreateHighlight(flags);
        const std::shared_ptr<std::vector<int>> heard = Listen(*slider, "HasHighlight");
        slider->UpdateViewFromModel(kRegion);
        // A second report in the same state must not announce again, so at most one 1 is heard.
        slider->UpdateViewFromModel(kHover);
        EXPECT_EQ(Drawn(*slider), row.drawn) << row.on << " " << row.edit << " " << row.hover;
        // A slider that starts without a highlight to announce stays silent and sends no 0.
        EXPECT_EQ(*heard, row.has == 1 ? std::vector<int>{1} : std::vector<int>{}) << row.on << row.edit << row.hover;
        VerticalDrag(*slider, 100.0f, {90.0f});
        // Ten pixels move either the range or the value by 0.04. A value still at exactly 0.5
        // means that the range took the drag.
        EXPECT_EQ(Value(kMain) == 0.5f, row.edits) << row.on << " " << row.edit << " " << row.hover;
    }

    // Without an edit entry, or with "highlight-edit-range" off, drags move the value.
    for (const auto& [children, attributes] : std::vector<std::pair<std::string, std::string>>{
             {"", ""}, {kEditChild, R"(highlight-edit-range="0")"}})
    {
        SetRecord(0.2f, 0.6f);
        // The edit parameter is on in both cases, so it is the missing entry or the attribute that
        // blocks editing.
        mTable.Get(kEdit).value = 1.0f;
        mTable.Get(kMain).value = 0.5f;
        std::unique_ptr<ISlider> slider = CreateHighlight(children, attributes);
        slider->UpdateViewFromModel(kRegion);
        // The view and the range: without editing, and without an "on" entry, the range is still
        // drawn.
        EXPECT_EQ(Drawn(*slider).size(), 2u);
        VerticalDrag(*slider, 100.0f, {90.0f});
        EXPECT_NEAR(Value(kMain), 0.54f, 1e-5f) << attributes;
        EXPECT_EQ(Record(), std::make_pair(0.2f, 0.6f));
    }

    // Removing the range is announced once; reports of other parameters change nothing.
    SetRecord(0.2f, 0.6f);
    mTable.Get(kEdit).value = 1.0f;
    std::unique_ptr<ISlider> slider = CreateHighlight();
    const std::shared_ptr<std::vector<int>> heard = Listen(*slider, "HasHighlight");
    slider->UpdateViewFromModel(kRegion);
    ReportRecord(-1.0f, -1.0f);
    // The same empty record again is no change, so the 0 is heard once.
    ReportRecord(-1.0f, -1.0f);
    mTable.SetValue(0, kMain, 0.3f);
    EXPECT_EQ(*heard, (std::vector<int>{1, 0}));
    EXPECT_EQ(Drawn(*slider), (std::vector<std::string>{"view"}));
}

// The editor opening on a state that holds a range draws it before any report; "HasHighlight" is announced
// at the first report, once listeners are connected.
TEST_F(RegionTest, AStoredRangeShowsFromTheStart)
{
    SetRecord(0.2f, 0.6f);
    std::unique_ptr<ISlider> slider = CreateHighlight();
    EXPECT_EQ(Drawn(*slider), (std::vector<std::string>{"view", "range 0.2 0.6 FFFFFF00 00FFFFFF flags 1"}));
    const std::shared_ptr<std::vector<int>> heard = Listen(*slider, "HasHighlight");
    // The report is of the edit flag and not of the region: the stored range is announced even
    // when its own parameter has not reported.
    slider->UpdateViewFromModel(kEdit);
    EXPECT_EQ(*heard, (std::vector<int>{1}));
}

// A broken block counts as no range: it is hidden, announced as 0 and logged once, and the next
// AddHighlight overwrites it.
TEST_F(RegionTest, BlocksThatAreNotTwoFiniteFloatsAreNoRange)
{
    Testing::LogCapture log("gui debug\n");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One float too few, a NaN, an infinity at either edge, and one float too many.
    const std::vector<std::vector<float>> blocks = {{0.25f}, {nan, 0.5f}, {0.25f, inf}, {-inf, 0.5f}, {0.2f, 0.4f, 0.6f}};
    for (const std::vector<float>& block : blocks)
    {
        log.Clear();
        // The slider must be built on a valid record, because a block of the wrong size makes
        // creation fail. The broken one arrives afterwards.
        SetRecord(0.2f, 0.6f);
        mTable.Get(kMain).value = 0.5f;
        std::unique_ptr<ISlider> slider = CreateHighlight();
        const std::shared_ptr<std::vector<int>> heard = Listen(*slider, "HasHighlight");
        slider->UpdateViewFromModel(kRegion);
        // A preset or a host state brings a broken block.
        mTable.SetData(0, kRegion, block.data(), block.size() * sizeof(float));
        // Reports the same broken block once more. The log must still hold a single line about it,
        // or every repeated report would add another.
        slider->UpdateViewFromModel(kRegion);
        EXPECT_EQ(Drawn(*slider), (std::vector<std::string>{"view"})) << block.size();
        EXPECT_EQ(*heard, (std::vector<int>{1, 0}));
        // The mouse edits the value, not the block.
        VerticalDrag(*slider, 100.0f, {90.0f});
        EXPECT_NEAR(Value(kMain), 0.54f, 1e-5f);
        EXPECT_EQ(log.Matching("highlighted-region holds no valid range").size(), 1u);
        // A new range replaces the broken block.
        FeatureOf<WithHighlightedRegion>(*slider).AddHighlight();
        // The drag left the value at 0.54, so the new range runs from there to 0.54 + 0.25 = 0.79.
        EXPECT_NEAR(Record().first, 0.54f, 1e-5f);
        EXPECT_NEAR(Record().second, 0.79f, 1e-5f);
    }
}

// With both features in one slider, the modulation display sees a plain drag first and uses it for
// the amount. A shift drag passes through to the range.
TEST_F(RegionTest, AnAssignedModulationTakesPlainGesturesBeforeTheRange)
{
    SetRecord(0.2f, 0.6f);
    std::unique_ptr<ISlider> slider = Create<ModulationHighlight>(
        R"(<slider title="S" param="Main" mod-assign-always-on="1"><multiple_params param="Amount" title="mod-amount"/>)" +
        kRegionChild + kEditChild + "</slider>");
    slider->UpdateViewFromModel(kRegion);
    // An amount of 0.5 is no modulation. 0.625 lies 0.125 above it and is drawn as a span of 2 *
    // 0.125 = 0.25, starting at the value 0.5.
    mTable.Get(kAmount).value = 0.625f;
    EXPECT_EQ(Drawn(*slider), (std::vector<std::string>{"view", "span 0.5 0.25 FFE88723",
                                                        "range 0.2 0.6 FFFFFF00 00FFFFFF flags 1"}));
    // Plain: the amount; shift stays on the value, which the range takes as its lower edge.
    VerticalDrag(*slider, 100.0f, {99.0f});
    // The amount has its own scale of 1/375 per pixel, not the 0.004 that the range and the value
    // use.
    EXPECT_NEAR(Value(kAmount), 0.625f + 1.0f / 375.0f, 1e-5f);
    EXPECT_EQ(Record(), std::make_pair(0.2f, 0.6f));
    VerticalDrag(*slider, 100.0f, {90.0f}, Mods(juce::ModifierKeys::shiftModifier));
    // Ten pixels at 0.004 raise the lower edge from 0.2 to 0.24, and the slider's value stays
    // where it was.
    EXPECT_NEAR(Record().first, 0.24f, 1e-5f);
    EXPECT_FLOAT_EQ(Value(kMain), 0.5f);
    EXPECT_EQ(JournalFault(), "");
}

} // namespace
} // namespace Velquin::Testing
