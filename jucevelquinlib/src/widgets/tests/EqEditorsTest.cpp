// The EQ editors built from GUI XML: the parametric editor's laws and labels, its refused lists and
// attributes, drags and right-drags as one gesture per parameter written, the double-click's reset and the
// selected band; the multiband editor's columns, bands read at construction, refusals, gestures and edited
// band; the older parametric view of the piano product's secondary views with its press-release edits.
#include "PointDragSupport.h"
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/widgets/MultiBandEQ.h"
#include "jucevelquinlib/src/widgets/ParamEQEditor.h"
#include "jucevelquinlib/src/widgets/tavik1/DeprecatedParamEQ.h"

#include <gmock/gmock.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Band;
using JuceVelquinLib::DeprecatedParamEQ;
using JuceVelquinLib::DraggablePoint;
using JuceVelquinLib::EqBand;
using JuceVelquinLib::EqResponse;
using JuceVelquinLib::FormatFrequency;
using JuceVelquinLib::MultiBandEQ;
using JuceVelquinLib::ParamEQ;
using JuceVelquinLib::SmoothCurve;
using ::testing::HasSubstr;

const juce::ModifierKeys kRight(juce::ModifierKeys::rightButtonModifier);

// Every parameter the journal writes lies inside exactly one begin/end of its own, and the written ids are
// `expected`.
void ExpectOneGesturePerWrite(const std::vector<std::string>& journal, const std::set<std::int32_t>& expected)
{
    // Replays the journal line by line, reading the verb and the id and leaving the value aside.
    // The set of open ids tells at each write whether its gesture is running.
    std::map<std::int32_t, int> begins;
    std::map<std::int32_t, int> ends;
    std::set<std::int32_t> written;
    std::set<std::int32_t> open;
    for (const std::string& line : journal)
    {
        std::istringstream words(line);
        std::string verb;
        std::int32_t id = 0;
        words >> verb >> id;
        if (verb == "begin")
        {
            ++begins[id];
            open.insert(id);
        }
        else if (verb == "end")
        {
            ++ends[id];
            // erase returns how many ids it removed, so 0 reveals an end whose begin never came or
            // was already closed.
            EXPECT_EQ(open.erase(id), 1u) << "end without begin " << id;
        }
        else if (verb == "set")
        {
            written.insert(id);
            EXPECT_EQ(open.count(id), 1u) << "write outside a gesture: " << line;
        }
    }
    // Compares whole sets: a write that is missing fails as well as one that wasn't expected.
    EXPECT_EQ(written, expected);
    EXPECT_TRUE(open.empty());
    // Only written ids are counted, so an empty begin/end pair of some other parameter passes. Two
    // separate gestures for one parameter fail, because its count is then 2.
    for (const std::int32_t id : written)
    {
        EXPECT_EQ(begins[id], 1) << id;
        EXPECT_EQ(ends[id], 1) << id;
    }
}

// ---- Laws ----

TEST(ParamEQLaws, FrequencyGainQAndLabels)
{
    EqResponse response;
    const EqBand plain;
    EXPECT_FLOAT_EQ(response.NormalizedToFrequency(0.0f), 20.0f);
    EXPECT_FLOAT_EQ(response.NormalizedToFrequency(0.5f), 2018.0f);
    EXPECT_FLOAT_EQ(response.NormalizedToFrequency(1.0f), 20000.0f);
    // Between breakpoints the law is linear in Hz: 0.05 is halfway from 0 (20 Hz) to 0.1 (130.105
    // Hz).
    EXPECT_FLOAT_EQ(response.NormalizedToFrequency(0.05f), (20.0f + 130.105f) / 2.0f);
    EqBand ranged;
    ranged.rangeMin = 50.0f;
    ranged.rangeMax = 5000.0f;
    // A band with its own range keeps the shape of the full law: 2018 Hz is (2018 - 20) / 19980 =
    // 0.1 of the full span, so the result is 50 + 0.1 * 4950 = 545 Hz.
    EXPECT_NEAR(response.BandFrequency(0.5f, ranged), 545.0, 0.1);
    EXPECT_NEAR(response.BandFrequency(0.5f, plain), 2018.0, 1e-3);

    // The gain is linear in dB around the middle: 0.5 is 0 dB, and the ends are 20 dB away on
    // either side.
    EXPECT_FLOAT_EQ(EqResponse::GainToDb(0.5f), 0.0f);
    EXPECT_NEAR(EqResponse::GainToDb(1.0f), 20.0f, 1e-5f);
    EXPECT_NEAR(EqResponse::GainToDb(0.0f), -20.0f, 1e-5f);
    EXPECT_NEAR(response.QOf(0.0f), 0.95007f, 1e-4f);
    EXPECT_NEAR(response.QOf(1.0f), 20.0f * 0.95007f, 1e-3f);
    // Inverting swaps the ends of the range: 0 now gives the Q that 1 gave before.
    response.invertedQ = true;
    EXPECT_NEAR(response.QOf(0.0f), 20.0f * 0.95007f, 1e-3f);

    // The axis and its inverse agree at the breakpoints.
    response.SetSize(1000, 300);
    for (const float x : {0.1f, 0.3f, 0.5f, 0.9f})
    {
        // Back and forth through pixels. The size has to be set first, since both directions
        // depend on the plot's width.
        const double px = response.BandNormalizedToX(x, plain);
        EXPECT_NEAR(response.XToBandNormalized(px, plain), x, 0.01f) << x;
    }

    // Decimals are cut off, not rounded: 142.257 becomes 142.2 and 1686.4 becomes 1.6K. A zero
    // decimal is dropped, so 20000 reads 20K.
    const std::vector<std::pair<double, std::string>> labels = {
        {12.0, "12"}, {130.105, "130.1"}, {1204.197, "1.2K"}, {20000.0, "20K"}, {-15.0, "-15"}, {142.257, "142.2"},
        {1686.4, "1.6K"}};
    for (const auto& [value, text] : labels)
        EXPECT_EQ(FormatFrequency(value), text) << value;

    // A running mean over five values that narrows to three next to the ends and leaves the end
    // values alone: (1+2+3) / 3 = 2, (1+2+3+10+5) / 5 = 4.2, (2+3+10+5+6) / 5 = 5.2, (10+5+6) / 3
    // = 7.
    EXPECT_EQ(SmoothCurve({1, 2, 3, 10, 5, 6}), (std::vector<float>{1, 2, 4.2f, 5.2f, 7, 6}));
}

TEST(ParamEQLaws, ResponseOfBoostedAndNeutralBands)
{
    EqResponse response;
    response.SetSize(400, 200);
    response.bands.resize(5);
    for (EqBand& band : response.bands)
        band.enabled = 1;
    response.bands[0].shape = JuceVelquinLib::EqBandShape::kLowShelf;
    response.bands[4].shape = JuceVelquinLib::EqBandShape::kHighShelf;
    // The magnitude comes from the computed coefficients, so a change of bands has to be followed
    // by this call before it is measured.
    response.ComputeCoefficients();
    EXPECT_TRUE(response.IsFlat());
    EXPECT_NEAR(response.CascadeMagnitude(1000.0), 1.0, 1e-9);
    // A peak of +20 dB at 2018 Hz: two thirds of the way from the middle to the top of the ±30 dB plot.
    response.bands[2].frequency = 0.5f;
    response.bands[2].gain = 1.0f;
    response.ComputeCoefficients();
    EXPECT_FALSE(response.IsFlat());
    EXPECT_NEAR(20.0 * std::log10(response.CascadeMagnitude(2018.0)), 20.0, 0.01);
    // The plot is one pixel less than the height, 199, so the middle is 100.5 and +20 dB lies 66.3
    // px above it.
    const double middle = 200 - 199 / 2.0;
    EXPECT_NEAR(response.LevelToY(20.0), middle - 2.0 / 3.0 * 199 / 2.0, 1e-9);
}

// ---- Parametric editor ----

constexpr std::int32_t kEq = 100; // roles 100..117, selected band 118

class ParamEQTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (int k = 0; k < 19; ++k)
            AddParam(kEq + k, "E" + std::to_string(k), 0.5f);
        // The offsets of the on switches. A shelf takes three roles (frequency, gain, on), a peak
        // four (frequency, gain, Q, on): the low shelf has 0 to 2, the peaks start at 3, 7 and 11,
        // the high shelf at 15.
        for (const int enabled : {2, 6, 10, 14, 17})
            mTable.Get(kEq + enabled).value = 1.0f;
        // Five entries for five bands, so band b is stored as b / 4: band 1 is 0.25 and band 3 is
        // 0.75.
        for (int i = 0; i < 5; ++i)
            mTable.Get(kEq + 18).items.push_back(std::to_string(i));
    }

    static std::string Params(int count)
    {
        std::string children;
        for (int k = 0; k < count; ++k)
            children += "<multiple_params param=\"E" + std::to_string(k) + "\"/>";
        return children;
    }

    // With 19 parameters the last one is the selected band, with 18 it is left out. The journal
    // isn't cleared here, so each test clears it before the edits it counts.
    ParamEQ* BuildEq(int count = 19, const std::string& attributes = "")
    {
        if (!Build("<param-eq title=\"EQ\" x=\"0\" y=\"0\" w=\"400\" h=\"200\" color=\"FFFFFFFF\" " + attributes + ">" +
                   Params(count) + "</param-eq>"))
            return nullptr;
        return Find<ParamEQ>("EQ");
    }
};

TEST_F(ParamEQTest, RefusesWhatItCannotReadOrDraw)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "param-eq EQ: 18 parameters needed, 17 given"},
        {"freq-lines=\"0\"", "mNumGridLines must be greater than 0. widgets/ParamEQEditor"},
        {"pin-image=\"nowhere.png\"", "Can't find image nowhere.png for param-eq "},
    };
    for (const auto& [attributes, message] : cases)
    {
        // The case without attributes tests the list and gets 17 parameters; the others get a full
        // list, so that only the attribute can be the cause.
        EXPECT_EQ(BuildEq(attributes.empty() ? 17 : 18, attributes), nullptr) << attributes;
        EXPECT_THAT(Error(), HasSubstr(message)) << attributes;
    }
    // The selected band is optional: 18 parameters are enough.
    ParamEQ* eq = BuildEq(18);
    ASSERT_NE(eq, nullptr) << Error();
}

TEST_F(ParamEQTest, PlacesPointsAndDrawsTheCurveFromTheParameters)
{
    mTable.Get(kEq + 6).value = 0.0f; // peak 1 off
    ParamEQ* eq = BuildEq();
    ASSERT_NE(eq, nullptr) << Error();
    // Peak 2 at 2018 Hz and 0 dB: x = floor(ln(2018 / 12) / ln(1666) * 399), y = 1 + trunc(0.5 * 199).
    const int x = static_cast<int>(std::floor(std::log(2018.0 / 12.0) / std::log(1666.0) * 399.0));
    EXPECT_EQ(eq->GetPoint(2)->GetCentre(), juce::Point<int>(x, 100));
    EXPECT_FALSE(eq->GetPoint(1)->isVisible());
    EXPECT_TRUE(eq->GetPoint(2)->isVisible());
    // Everything neutral: the curve is the flat 0 dB line.
    const juce::Rectangle<float> flat = eq->GetCurvePath().getBounds();
    EXPECT_FLOAT_EQ(flat.getHeight(), 0.0f);
    EXPECT_NEAR(flat.getY(), 200 - 199 / 2.0, 1e-4);

    // The host boosts the low shelf: the curve rises on the left.
    mTable.SetValue(0, kEq + 1, 1.0f);
    // The view changes through this call, which names the parameter that moved.
    eq->UpdateViewFromModel(kEq + 1);
    // Smaller y is higher up. +20 dB is worth about 66 px on the curve, so the 30 px leave room
    // for how the shelf rises.
    EXPECT_LT(eq->GetCurvePath().getBounds().getY(), flat.getY() - 30.0f);
    // Points and curve use different vertical scales: full gain puts the point at the very top,
    // while the curve's plot goes on to 30 dB.
    EXPECT_EQ(eq->GetPoint(0)->GetCentre().y, 1);
}

TEST_F(ParamEQTest, DragsAreOneGesturePerParameterWritten)
{
    ParamEQ* eq = BuildEq();
    ASSERT_NE(eq, nullptr) << Error();
    DraggablePoint* point = eq->GetPoint(1);
    const juce::Point<int> before = point->GetCentre();

    mTable.journal.clear();
    Drag(*point, {5.0f, 5.0f}, {25.0f, -20.0f});
    // Frequency and gain of peak 1, and the selection that the press writes.
    ExpectOneGesturePerWrite(mTable.journal, {kEq + 3, kEq + 4, kEq + 18});
    EXPECT_TRUE(eq->GetOpenGestures().empty());
    // The frequency's round trip through the axis may land one pixel short.
    EXPECT_NEAR(point->GetCentre().x, before.x + 20, 1);
    EXPECT_EQ(point->GetCentre().y, before.y - 25);
    // Band 1 of 0 to 4 is 1 / 4.
    EXPECT_FLOAT_EQ(mTable.Get(kEq + 18).value, 0.25f);
    EXPECT_GT(mTable.Get(kEq + 4).value, 0.5f);

    // A right-drag upward raises the peak's Q only.
    mTable.journal.clear();
    // The mouse moves straight up by 50 px, which is 50 / 199 of the plot's height; the frequency
    // and the gain have to stay unwritten.
    Drag(*point, {5.0f, 5.0f}, {5.0f, -45.0f}, kRight);
    ExpectOneGesturePerWrite(mTable.journal, {kEq + 5, kEq + 18});
    EXPECT_NEAR(mTable.Get(kEq + 5).value, 0.5f + 50.0f / 199.0f, 1e-5f);

    // A right-drag on a shelf writes nothing but the selection.
    mTable.journal.clear();
    Drag(*eq->GetPoint(0), {5.0f, 5.0f}, {5.0f, -45.0f}, kRight);
    ExpectOneGesturePerWrite(mTable.journal, {kEq + 18});
}

TEST_F(ParamEQTest, DoubleClickResetsTheGainAsOneEdit)
{
    // Set before the build, so the point starts away from the middle and the reset is visible.
    mTable.Get(kEq + 8).value = 0.9f;
    ParamEQ* eq = BuildEq();
    ASSERT_NE(eq, nullptr) << Error();
    DraggablePoint* point = eq->GetPoint(2);
    mTable.journal.clear();
    point->mouseDoubleClick(MouseEventAt(*point, 5, 5, kLeftClick, 2));
    // The whole journal is compared, so the double-click may neither write the frequency nor the
    // selection.
    EXPECT_EQ(mTable.journal, (std::vector<std::string>{"begin 108", "set 108 0.5", "end 108"}));
    EXPECT_EQ(point->GetCentre().y, 100);
    mTable.journal.clear();
    // The right button belongs to the Q drag, so its double-click must not reset anything.
    point->mouseDoubleClick(MouseEventAt(*point, 5, 5, kRight, 2));
    EXPECT_TRUE(mTable.journal.empty());
}

TEST_F(ParamEQTest, SelectionFollowsPressesAndTheHostWithoutWritingBack)
{
    ParamEQ* eq = BuildEq();
    ASSERT_NE(eq, nullptr) << Error();
    // The parameter already holds 0.5, but nothing counts as selected until a press or a change
    // from the host.
    EXPECT_EQ(eq->GetSelectedBand(), static_cast<std::size_t>(-1));
    // A press and release on the same spot: selecting takes no movement.
    Drag(*eq->GetPoint(3), {5.0f, 5.0f}, {5.0f, 5.0f});
    EXPECT_FLOAT_EQ(mTable.Get(kEq + 18).value, 0.75f);
    EXPECT_TRUE(eq->GetPoint(3)->IsCircled());

    mTable.journal.clear();
    mTable.SetValue(0, kEq + 18, 0.25f);
    eq->UpdateViewFromModel(kEq + 18);
    EXPECT_TRUE(eq->GetPoint(1)->IsCircled());
    EXPECT_FALSE(eq->GetPoint(3)->IsCircled());
    // A change that comes from the host must not start a gesture, or it would go back to the host
    // as an edit by the user.
    EXPECT_TRUE(GestureLines(mTable).empty());
}

TEST_F(ParamEQTest, DisablingOrLosingTheEditorMidDragClosesItsEdits)
{
    ParamEQ* eq = BuildEq();
    ASSERT_NE(eq, nullptr) << Error();
    DraggablePoint* point = eq->GetPoint(1);
    point->mouseDown(DragEvent(*point, {5, 5}, {5, 5}));
    point->mouseDrag(DragEvent(*point, {5, 5}, {15, 15}));
    // Selection, frequency and gain. The selection stays open for the whole drag here, not just
    // for the press.
    EXPECT_EQ(eq->GetOpenGestures().size(), 3u);
    eq->setEnabled(false);
    EXPECT_TRUE(eq->GetOpenGestures().empty());
    ExpectOneGesturePerWrite(mTable.journal, {kEq + 3, kEq + 4, kEq + 18});

    // No mouseUp was sent for the first drag, so the same point also shows that it can be pressed
    // again after being disabled and enabled.
    eq->setEnabled(true);
    mTable.journal.clear();
    point->mouseDown(DragEvent(*point, {5, 5}, {5, 5}));
    point->mouseDrag(DragEvent(*point, {5, 5}, {15, 15}));
    // The host switches the band off under the mouse: its point hides and the gesture ends.
    mTable.SetValue(0, kEq + 6, 0.0f);
    eq->UpdateViewFromModel(kEq + 6);
    EXPECT_TRUE(eq->GetOpenGestures().empty());

    mTable.SetValue(0, kEq + 6, 1.0f);
    eq->UpdateViewFromModel(kEq + 6);
    point->mouseDown(DragEvent(*point, {5, 5}, {5, 5}));
    point->mouseDrag(DragEvent(*point, {5, 5}, {15, 15}));
    ASSERT_EQ(eq->GetOpenGestures().size(), 3u);
    // Cleared with the drag still open, so what follows holds only the lines written while the
    // editor is destroyed.
    mTable.journal.clear();
    // The builder goes first because it was made with a pointer to the root. After both resets eq
    // and point are stale, and only the table may be asked.
    mBuilder.reset();
    mRoot.reset();
    EXPECT_THAT(GestureLines(mTable), ::testing::Contains("end 103"));
}

// ---- Multiband editor ----

constexpr std::int32_t kEdited = 300;
constexpr std::int32_t kBand0 = 310; // band b: Freq 310 + 10b, Gain +1, Q +2, Active +3

class MultiBandEQTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(kEdited, "Edited", 0.0f).items = {"0", "1", "2"};
        for (int b = 0; b < 3; ++b)
        {
            const std::int32_t id = kBand0 + 10 * b;
            AddParam(id, "B" + std::to_string(b) + "F", 0.5f);
            AddParam(id + 1, "B" + std::to_string(b) + "G", 0.5f);
            AddParam(id + 2, "B" + std::to_string(b) + "Q", 0.5f);
            AddParam(id + 3, "B" + std::to_string(b) + "A", 1.0f);
            // The mappings turn 0..1 into the units the bands work in: a gain of 0.7 is -15 + 0.7
            // * 30 = 6 dB.
            mExtras.mappings[id] = MappingTools::Mapping(20.0f, 20000.0f);
            mExtras.mappings[id + 1] = MappingTools::Mapping(-15.0f, 15.0f);
            mExtras.mappings[id + 2] = MappingTools::Mapping(0.1f, 10.0f);
        }
    }

    // Each letter of roles adds one parameter, so a test can leave out a mandatory one. X binds
    // the Active parameter a second time under a title that is no role, and an empty type drops
    // the attribute.
    static std::string BandXml(int b, const std::string& type = "Peak", const std::string& roles = "FGQA")
    {
        static const std::map<char, std::string> titles = {{'F', "Freq"}, {'G', "Gain"}, {'Q', "Q"}, {'A', "Active"}, {'X', "Other"}};
        std::string xml = type.empty() ? "<band>" : "<band type=\"" + type + "\">";
        for (const char role : roles)
            xml += "<multiple_params param=\"B" + std::to_string(b) + (role == 'X' ? 'A' : role) + "\" title=\"" +
                   titles.at(role) + "\"/>";
        return xml + "</band>";
    }

    MultiBandEQ* BuildMb(const std::string& bands, const std::string& attributes = "param=\"Edited\"")
    {
        if (!Build("<multibandeq title=\"MB\" x=\"0\" y=\"0\" w=\"301\" h=\"201\" fg-color=\"FFFFFFFF\" " + attributes +
                   ">" + bands + "</multibandeq>"))
            return nullptr;
        return Find<MultiBandEQ>("MB");
    }

    std::string ThreeBands() const { return BandXml(0, "LowShelf") + BandXml(1) + BandXml(2, "HiShelf"); }
};

TEST_F(MultiBandEQTest, ColumnsAndGridLinesAt301Pixels)
{
    MultiBandEQ* mb = BuildMb(ThreeBands());
    ASSERT_NE(mb, nullptr) << Error();
    const std::vector<float>& f = mb->GetColumnFrequencies();
    ASSERT_EQ(f.size(), 301u);
    // Each pixel column has its own frequency, spread logarithmically from 10 to 30000 Hz: the
    // middle column holds the geometric mean, sqrt(10 * 30000) = 547.7.
    const std::vector<std::pair<std::size_t, float>> columns = {{0, 10.0f}, {150, 547.7f}, {300, 30000.0f}};
    for (const auto& [column, frequency] : columns)
        EXPECT_NEAR(f[column], frequency, frequency * 1e-4f) << column;
    // The first columns at or past 100, 1000 and 10000 Hz. 100 Hz computes to column 86.3 and so
    // takes 87.
    EXPECT_EQ(mb->GetDecadeLineColumns(), (std::vector<std::int64_t>{87, 173, 259}));
    for (const std::int64_t column : mb->GetMinorLineColumns())
    {
        const auto c = static_cast<std::size_t>(column);
        // Each line is the first column at or past a multiple of its decade.
        const float decade = std::pow(10.0f, std::floor(std::log10(f[c])));
        // The column before is still below the multiple, so the remainder has to be smaller than
        // the step between the two columns.
        EXPECT_LT(std::fmod(f[c], decade), f[c] - f[c - 1] + 1e-2f) << column;
    }
    // All bands at 0 dB: the curve is the middle line.
    for (const float level : mb->GetColumnLevels())
        EXPECT_FLOAT_EQ(level, 100.0f);
}

TEST_F(MultiBandEQTest, BandsStartFromTheirParameters)
{
    mTable.Get(kBand0 + 11).value = 0.7f; // +6 dB
    mTable.Get(kBand0 + 3).value = 0.0f;  // the low shelf off
    // The values are put in the table before this build, since the bands take their state from it
    // when they are constructed.
    MultiBandEQ* mb = BuildMb(ThreeBands());
    ASSERT_NE(mb, nullptr) << Error();
    EXPECT_NEAR(mb->GetBand(1).GetGain(), 6.0f, 1e-4f);
    EXPECT_FALSE(mb->GetBand(0).IsActive());
    EXPECT_FALSE(mb->GetPoint(0)->isVisible());
    EXPECT_TRUE(mb->GetPoint(1)->isVisible());
    // The peak's column is 6 dB above the middle: 100 - 6 / 30 * 200.
    std::size_t peak = 0;
    const std::vector<float>& f = mb->GetColumnFrequencies();
    // A frequency of 0.5 maps linearly to (20 + 20000) / 2 = 10010 Hz. The search ends inside the
    // vector because the last column is at 30000 Hz.
    while (f[peak] < 10010.0f)
        ++peak;
    EXPECT_NEAR(mb->GetColumnLevels()[peak], 60.0f, 1.5f);
    EXPECT_EQ(mb->GetPoint(1)->GetCentre().y, 60);

    // A band of Freq and Gain only: Q 0.7, always active.
    MultiBandEQ* plain = BuildMb(BandXml(0, "Peak", "FG"), "");
    // Replaces the first editor, so mb is stale from here on.
    ASSERT_NE(plain, nullptr) << Error();
    EXPECT_FLOAT_EQ(plain->GetBand(0).GetQ(), 0.7f);
    EXPECT_TRUE(plain->GetBand(0).IsActive());
}

TEST_F(MultiBandEQTest, CreationErrors)
{
    AddParam(kEdited + 1, "Edited4", 0.0f).items = {"0", "1", "2", "3"};
    const std::vector<std::pair<std::string, std::string>> cases = {
        {BandXml(0, ""), "Attribute (type) required not defined"},
        {BandXml(0, "Notch"), "[MultiBandEQ] Unknown band type : Notch."},
        {BandXml(0, "Peak", "FGQAX"), "[MultiBandEQ] Too many parameters for a band."},
        {BandXml(0, "Peak", "GQ"), "[MultiBandEQ] Unable to find mandatory parameter(s) : Freq."},
        {BandXml(0, "Peak", "FQ"), "[MultiBandEQ] Unable to find mandatory parameter(s) : Gain."},
    };
    for (const auto& [bands, message] : cases)
    {
        // Built without the edited band, so that its check on the number of bands can't be what
        // refuses the single band.
        EXPECT_EQ(BuildMb(bands, ""), nullptr) << bands;
        EXPECT_THAT(Error(), HasSubstr(message)) << bands;
    }
    // Three valid bands against four values: an index for a fourth band would have nothing to
    // select.
    EXPECT_EQ(BuildMb(ThreeBands(), "param=\"Edited4\""), nullptr);
    EXPECT_THAT(Error(), HasSubstr("multibandeq MB: the number of bands (3) must match the number of values in the "
                                   "EditedBand param (4)."));
}

TEST_F(MultiBandEQTest, DragsAndDoubleClicksAreGestures)
{
    MultiBandEQ* mb = BuildMb(ThreeBands());
    ASSERT_NE(mb, nullptr) << Error();
    DraggablePoint* point = mb->GetPoint(2);
    const int half = point->getWidth() / 2;

    mTable.journal.clear();
    Drag(*point, {float(half), float(half)}, {float(half) - 40.0f, float(half) - 20.0f});
    ExpectOneGesturePerWrite(mTable.journal, {kEdited, kBand0 + 20, kBand0 + 21});
    // Three values, so band 2 is stored as 2 / 2 = 1.
    EXPECT_FLOAT_EQ(mTable.Get(kEdited).value, 1.0f);
    // 20 px up on a plot of 200 px that covers 30 dB is 3 dB.
    EXPECT_NEAR(mb->GetBand(2).GetGain(), 20.0f / 200.0f * 30.0f, 1e-3f);

    // A right-drag below the press raises Q at each event.
    mTable.journal.clear();
    const float q = mTable.Get(kBand0 + 22).value;
    // The direction is the opposite of the parametric editor's, where Q rises on the way up.
    Drag(*mb->GetPoint(1), {float(half), float(half)}, {float(half), float(half) + 50.0f}, kRight);
    ExpectOneGesturePerWrite(mTable.journal, {kEdited, kBand0 + 12});
    EXPECT_GT(mTable.Get(kBand0 + 12).value, q);

    mTable.journal.clear();
    point->mouseDoubleClick(MouseEventAt(*point, 5, 5, kLeftClick, 2));
    // Frequency and gain are edited one after the other, each closed before the next begins,
    // unlike a drag, where they are open together.
    EXPECT_EQ(GestureLines(mTable), (std::vector<std::string>{"begin 330", "end 330", "begin 331", "end 331"}));
    EXPECT_FLOAT_EQ(mTable.Get(kBand0 + 21).value, 0.5f);
    EXPECT_NEAR(mb->GetBand(2).GetGain(), 0.0f, 1e-5f);

    // Disabled mid-drag: every open edit closes.
    mTable.journal.clear();
    point->mouseDown(DragEvent(*point, {5, 5}, {5, 5}));
    point->mouseDrag(DragEvent(*point, {5, 5}, {15, 15}));
    mb->setEnabled(false);
    // The point is still pressed when the editor is disabled, so the ends checked here come from
    // the disabling.
    ExpectOneGesturePerWrite(mTable.journal, {kEdited, kBand0 + 20, kBand0 + 21});
}

// ---- Older parametric view ----

constexpr std::int32_t kOld = 500; // roles 500..513

class DeprecatedParamEQTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (int k = 0; k < 14; ++k)
            AddParam(kOld + k, "O" + std::to_string(k), 0.5f);
        // The on switches again, with one peak fewer than the newer editor: the low shelf has 0 to
        // 2, the peaks 3 to 6 and 7 to 10, the high shelf 11 to 13.
        for (const int enabled : {2, 6, 10, 13})
            mTable.Get(kOld + enabled).value = 1.0f;
        // The bands' frequencies apart.
        mTable.Get(kOld + 0).value = 0.1f;
        // The second peak keeps 0.5. With equal frequencies and gains all points would lie on top
        // of each other, and a press couldn't tell the bands apart.
        mTable.Get(kOld + 3).value = 0.3f;
        mTable.Get(kOld + 11).value = 0.8f;
    }

    // Builds on a secondary view of `product`.
    bool BuildOld(const std::string& attributes, int count = 14, const std::string& product = "Tavik")
    {
        std::string params;
        for (int k = 0; k < count; ++k)
            params += "<multiple_params param=\"O" + std::to_string(k) + "\"/>";
        const std::string text = "<rootnode><components x=\"0\" y=\"0\" w=\"400\" h=\"300\"><param-eq title=\"EQ\" "
                                 "x=\"0\" y=\"0\" w=\"400\" h=\"200\" color=\"FFFFFFFF\" " +
                                 attributes + ">" + params + "</param-eq></components></rootnode>";
        const std::string path = mEnv.WriteFile("gui/main.xml", text);
        // The previous builder was made with a pointer to the root that is replaced next, so it is
        // released first.
        mSecondary.reset();
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(400, 300);
        mSecondary = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras, 1);
        mSecondary->names = mNames;
        return mSecondary->BuildUI(path, product, false);
    }

    std::string SecondaryError() const { return BuildErrorText(mSecondary->GetLastError(), "main.xml"); }

    template <typename T>
    T* FindSecondary(const std::string& name) const
    {
        return dynamic_cast<T*>(mSecondary->GetContext().FindComponent(name));
    }

    void TearDown() override
    {
        // Released while mRoot is still there, before the base fixture tears down.
        mSecondary.reset();
        WidgetFixture::TearDown();
    }

    std::unique_ptr<WidgetBuilder> mSecondary;
};

TEST_F(DeprecatedParamEQTest, TheSecondaryViewOfTavikOnly)
{
    ASSERT_TRUE(BuildOld("")) << SecondaryError();
    EXPECT_NE(FindSecondary<DeprecatedParamEQ>("EQ"), nullptr);
    // The same tag under another product builds the newer editor, which needs at least 18
    // parameters; hence the longer list.
    ASSERT_TRUE(BuildOld("", 19, "Other")) << SecondaryError();
    EXPECT_NE(FindSecondary<ParamEQ>("EQ"), nullptr);
}

TEST_F(DeprecatedParamEQTest, CreationErrors)
{
    // The middle number is the count of parameters given. Only the first case is short; the others
    // have a full list and one attribute that is refused, the second because min-freq comes
    // without max-freq.
    const std::vector<std::tuple<std::string, int, std::string>> cases = {
        {"", 13, "param-eq EQ: 14 parameters needed, 13 given"},
        {"min-freq=\"20\"", 14, "One of the attributes (freq-min or freq-max) is not defined"},
        {"freq-lines=\"0\"", 14, "mNumGridLines must be greater than 0."},
        {"min-freq=\"0\" max-freq=\"100\"", 14, "min-freq must be at least 1"},
        {"pin-image=\"none.png\"", 14, "Can't find image none.png for param-eq "},
    };
    for (const auto& [attributes, count, message] : cases)
    {
        EXPECT_FALSE(BuildOld(attributes, count)) << attributes;
        EXPECT_THAT(SecondaryError(), HasSubstr(message)) << attributes;
    }
}

TEST_F(DeprecatedParamEQTest, PressDragReleaseBracketTheBandsParameters)
{
    ASSERT_TRUE(BuildOld("")) << SecondaryError();
    auto* eq = FindSecondary<DeprecatedParamEQ>("EQ");
    ASSERT_NE(eq, nullptr);
    // Margins 35, 14, 10, 5: band 3 (a peak at 2018 Hz, 0 dB).
    const EqResponse& response = eq->GetResponse();
    EXPECT_EQ(response.marginLeft, 35);
    EXPECT_EQ(response.marginTop, 5);
    const int x = static_cast<int>(response.BandNormalizedToX(0.5f, response.bands[2]));
    // A gain of 0.5 is halfway down the plot, which starts below the top margin of 5 px.
    const int y = 5 + static_cast<int>(0.5 * response.PlotHeight());

    // Farther than sqrt(30) from every point: nothing starts.
    mTable.journal.clear();
    eq->mouseDown(MouseEventAt(*eq, float(x + 6), float(y)));
    EXPECT_EQ(eq->GetActiveBand(), -1);
    EXPECT_TRUE(mTable.journal.empty());

    // The press is 2 px off on each axis, 4 + 4 = 8 against the limit of 30, so band 3 is caught.
    Drag(*eq, {float(x + 2), float(y + 2)}, {float(x + 20), float(y - 30)});
    // The press opens frequency, gain and Q of the band together, even though a left drag leaves
    // the Q alone, and the release closes them in the same order.
    EXPECT_EQ(GestureLines(mTable),
              (std::vector<std::string>{"begin 507", "begin 508", "begin 509", "end 507", "end 508", "end 509"}));
    // Both bounds are strict: the gain rose, but 30 px must not take it to its maximum.
    EXPECT_LT(mTable.Get(kOld + 8).value, 1.0f);
    EXPECT_GT(mTable.Get(kOld + 8).value, 0.5f);

    // A right press and release leaves the Q as it was.
    mTable.journal.clear();
    const float q = mTable.Get(kOld + 9).value;
    // The drag moved the point, so the centre is asked anew instead of using x and y.
    const juce::Point<int> centre = response.PointCentre(response.bands[2]);
    eq->mouseDown(MouseEventAt(*eq, float(centre.x), float(centre.y), kRight));
    eq->mouseUp(MouseEventAt(*eq, float(centre.x), float(centre.y), kRight));
    EXPECT_FLOAT_EQ(mTable.Get(kOld + 9).value, q);
    EXPECT_EQ(GestureLines(mTable).front(), "begin 507");
    EXPECT_EQ(GestureLines(mTable).back(), "end 509");

    // Disabled between press and release: the edits still close.
    mTable.journal.clear();
    eq->mouseDown(MouseEventAt(*eq, float(centre.x), float(centre.y)));
    eq->setEnabled(false);
    eq->mouseUp(MouseEventAt(*eq, float(centre.x), float(centre.y)));
    EXPECT_TRUE(eq->GetOpenEdits().empty());
    // Three begins and three ends. The mouseUp after the disabling must not add a second set of
    // ends.
    EXPECT_EQ(GestureLines(mTable).size(), 6u);
}

} // namespace
} // namespace Velquin::Testing
