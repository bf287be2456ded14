// The fader thumb, the ghost span, the secondary parameter and the engine's feedback, each composed with a
// view that records what the features ask it to draw and repaint: their tables, their reading and its
// errors, their hooks through real mouse gestures (each write inside a gesture of its own parameter).
#include "jucevelquinlib/src/widgets/sliders/tests/SliderTestSupport.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/DeclarativeUI/TooltipEntry.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/DeclarativeUI/tests/UiTestSupport.h"
#include "jucevelquinlib/src/widgets/sliders/SliderFeatures.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::FeedbackStats;
using JuceVelquinLib::SliderComposer;
using JuceVelquinLib::WithFader;
using JuceVelquinLib::WithFeedback;
using JuceVelquinLib::WithGhost;
using JuceVelquinLib::WithSecondaryParam;

// These numbers appear as text in the expected strings, as in "begin 1" or "marker 0.5 FF0000FF
// 00FFFFFF 2", so renumbering an id means editing those strings too.
constexpr std::int32_t kMain = 1;
constexpr std::int32_t kSecondary = 2;
constexpr std::int32_t kFeedback = 3;
constexpr std::int32_t kAssigned = 4;
constexpr std::int32_t kStepped = 5;

// Shared by all RecordingViews, so two sliders alive in one test write to the same log. It
// outlives a test, which is why SetUp, Create and Drawn empty it; a test that wants the repaints
// of one step alone clears it just before that step.
std::vector<std::string> gDrawn;

// Short text keeps the expected strings readable: 0.25f is compared as "0.25" and a zero length as
// "0".
std::string Num(float value)
{
    return TestController::Short(value);
}

// The plain slider's geometry; records the drawing operations and repaints features ask for.
class RecordingView : public ISlider
{
public:
    static constexpr char kViewName[] = "slider";
    using ISlider::ISlider;

    // Logs the first colour only; the second colour and the flag are dropped, so no expectation on
    // a span can depend on them.
    void DrawSpan(juce::Graphics&, float from, float length, juce::Colour a, juce::Colour, bool) override
    {
        gDrawn.push_back("span " + Num(from) + " " + Num(length) + " " + a.toDisplayString(true).toStdString());
    }
    // The id tells whose value the marker stands for; -1 means no parameter, as for a marker that
    // shows a sample of a data block.
    void DrawMarker(juce::Graphics&, float value, juce::Colour a, juce::Colour b, std::int32_t paramId) override
    {
        gDrawn.push_back("marker " + Num(value) + " " + a.toDisplayString(true).toStdString() + " " +
                         b.toDisplayString(true).toStdString() + " " + std::to_string(paramId));
    }
    // The two positions and both colours are left out of the text, so the positions have to be
    // checked through ComputeStats or mStats.
    void DrawHighlightedRegion(juce::Graphics&, const FeedbackStats& r, juce::Colour, juce::Colour,
                               std::int32_t paramId) override
    {
        gDrawn.push_back("region " + Num(r.minimum) + " " + Num(r.maximum) + " " + Num(r.mean) + " " +
                         std::to_string(paramId));
    }
    void RepaintBetween(float a, float b) override { gDrawn.push_back("repaint " + Num(a) + " " + Num(b)); }
    // The first range is what was shown before and the second what is shown now: "area 0.2 0.9 0.3
    // 0.9" goes from 0.2..0.9 to 0.3..0.9.
    void RepaintArea(juce::Range<float> a, juce::Range<float> b) override
    {
        gDrawn.push_back("area " + Num(a.getStart()) + " " + Num(a.getEnd()) + " " + Num(b.getStart()) + " " +
                         Num(b.getEnd()));
    }
};

// Tag types that give each composition below its own type name; the table test reads "fader" and
// "ghost" back as the default of the "type" entry.
struct FaderType
{
    static constexpr char kName[] = "fader";
};
struct GhostType
{
    static constexpr char kName[] = "ghost";
};
struct DoubleType
{
    static constexpr char kName[] = "double";
};
struct FeedbackType
{
    static constexpr char kName[] = "feedback";
};
struct GhostFaderType
{
    static constexpr char kName[] = "ghostfader";
};

using Fader = SliderComposer<RecordingView, FaderType, WithFader>;
using Ghost = SliderComposer<RecordingView, GhostType, WithGhost>;
using Double = SliderComposer<RecordingView, DoubleType, WithSecondaryParam>;
using Feedback = SliderComposer<RecordingView, FeedbackType, WithFeedback>;
using GhostFader = SliderComposer<RecordingView, GhostFaderType, WithGhost, WithFader>;

// Holds the parameters and the XML behind the sliders under test. Create builds one composition
// from an element, Drawn and Painted run its Draw, and FeatureOf reaches the fields of one
// feature.
class SliderFeaturesTest : public SliderFixture
{
protected:
    // The starting values are part of many expectations: Main at 0.25 places the thumb and starts
    // the ghost span, and Assigned at 1.0 lets feedback start out shown. A failed Build ends SetUp
    // before the log is emptied.
    void SetUp() override
    {
        SliderFixture::SetUp();
        AddParam(kMain, "Main", 0.25f);
        AddParam(kSecondary, "Second", 0.5f);
        AddParam(kFeedback, "Fb", 0.75f);
        AddParam(kAssigned, "Assigned", 1.0f);
        // Three items make this the stepped parameter, which the sensitivity test needs; the other
        // parameters have none and count as continuous.
        AddParam(kStepped, "Stepped", 0.0f).items = {"a", "b", "c"};
        ASSERT_TRUE(Build(""));
        gDrawn.clear();
    }

    // Builds a slider from the element, sizes it, then empties both logs, so a test sees only what
    // it causes itself. The size comes before the clearing so that anything resizing records is
    // dropped as well. The default of 40 x 200 is what the pixel rows and mouse positions in the
    // tests are worked out for.
    template <typename Composition>
    std::unique_ptr<ISlider> Create(const std::string& element, int width = 40, int height = 200)
    {
        // Replaces the document of the slider created before, while tests go on using that older
        // slider. A feature that went back to its XML after creation would therefore read freed
        // memory here.
        mXml = std::make_unique<Xml>(element);
        std::unique_ptr<ISlider> slider(Composition::Create(mXml->Root(), "S", nullptr, mBuilder->GetContext()));
        slider->setSize(width, height);
        gDrawn.clear();
        mTable.journal.clear();
        return slider;
    }

    // The creator's error without its origin, "" when it builds.
    template <typename Composition>
    std::string CreateError(const std::string& element)
    {
        try
        {
            // The slider is dropped at once, since only the exception matters. An exception of
            // another type is not caught here and fails the test.
            Create<Composition>(element);
        }
        catch (const CException& e)
        {
            const std::string text = e.what();
            // Cuts the source location from the end of the text. When the marker is absent, rfind
            // gives npos and the whole text stays; a space just before the marker is kept, which
            // is why one expected message ends with a space.
            return text.substr(0, text.rfind("(jucevelquinlib"));
        }
        return std::string();
    }

    // Calls Draw directly on an offscreen image and returns a copy of the log, so a later call
    // does not change a result already taken. Repaints recorded earlier are lost, so check those
    // before calling this.
    std::vector<std::string> Drawn(ISlider& slider)
    {
        gDrawn.clear();
        juce::Image image(juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
        juce::Graphics g(image);
        slider.Draw(g);
        return gDrawn;
    }

    // For what a feature paints itself rather than through the recorded operations. The image
    // starts fully transparent, so alpha 0 at a pixel means nothing was painted there. juce::Image
    // shares its pixels between copies, so the returned one holds what g drew.
    juce::Image Painted(ISlider& slider)
    {
        juce::Image image(juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
        juce::Graphics g(image);
        slider.Draw(g);
        return image;
    }

    // Casts sideways from the view to a feature mixed into the same object. The reference form
    // throws std::bad_cast when the slider was not composed with that feature, instead of giving a
    // null pointer.
    template <typename Feature>
    static Feature& FeatureOf(ISlider& slider)
    {
        return dynamic_cast<Feature&>(slider);
    }

    // Writes the samples as raw native floats and resizes the block to fit, so two samples give 8
    // bytes. It does not mark the parameter as a data block; the caller sets data first.
    void SetBytes(std::int32_t id, const std::vector<float>& samples)
    {
        TestParam& param = mTable.Get(id);
        param.bytes.resize(samples.size() * sizeof(float));
        std::memcpy(param.bytes.data(), samples.data(), param.bytes.size());
    }

    // A predefined style known to the build context under its title.
    void AddStyle(const std::string& text)
    {
        // The context keeps only a raw node pointer, so the document has to be owned here for as
        // long as sliders are built from the style. Holding it by unique_ptr keeps the node in
        // place when the vector grows.
        mStyles.push_back(std::make_unique<Xml>(text));
        XmlNode* style = mStyles.back()->Root();
        // The style element must have a title: it is the key that predefined-style looks up, and
        // it is read without a null check.
        mBuilder->GetContext().mPredefinedStyles[style->first_attribute("title")->value()] = style;
    }

    std::unique_ptr<Xml> mXml;
    std::vector<std::unique_ptr<Xml>> mStyles;
};

// ---- Tables ----

TEST_F(SliderFeaturesTest, EachFeatureAddsItsEntriesWithTheirDefaultsAfterType)
{
    // One composition's table and the entries expected in it, each with its default.
    struct Row
    {
        const UI::AttributeRegistry* table;
        std::vector<std::pair<std::string, UI::AttributeValue>> entries;
    };
    const std::vector<Row> rows = {
        {&Fader::GetCompositionRegistry(),
         {{"type", std::string("fader")},
          {"fader-image", std::string()},
          {"fader-size", 0.0},
          {"fader-moustache-box-external-size", 0.0},
          {"fader-shape", 0},
          {"fader-color", juce::Colour(0x00000000u)},
          {"fader-glow", false},
          {"fader-glow-size", 17.0},
          {"fader-inner-shadow-radius", 0.0},
          {"fader-corners-size", 0.0},
          {"jump-to-mouse", true},
          {"fader-with-text", false}}},
        {&Ghost::GetCompositionRegistry(), {{"type", std::string("ghost")}, {"ghost-color", juce::Colour(0x3fffffffu)}}},
        {&Double::GetCompositionRegistry(),
         {{"show-both-params", false},
          {"secondary-color", juce::Colour(0xffffffffu)},
          {"hide-secondary-tooltip", false}}},
        {&Feedback::GetCompositionRegistry(),
         {{"feedback-hide-main-param", false},
          {"feedback-color", juce::Colour(0xffff0000u)},
          {"feedback-reverse", false},
          {"feedback-history-size", std::uint64_t{0}},
          {"feedback-smooth-window", std::uint64_t{0}},
          {"feedback-data-type", 0},
          {"feedback-data-offset", std::uint64_t{0}},
          {"feedback-data-size", std::uint64_t{0}},
          {"feedback-over-modulation", false}}},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.table->GetClassName(), "slider");
        EXPECT_NO_THROW(row.table->GetAccessor("reverse")); // the view's own entries come first
        for (const auto& [name, value] : row.entries)
        {
            const UI::AttributeAccessor& accessor = row.table->GetAccessor(name);
            // For the image only the presence of the entry is tested, through the lookup above;
            // its default is not compared.
            if (name != "fader-image")
                EXPECT_TRUE(accessor.defaultValue == value) << name << " " << accessor.defaultValue.Describe();
        }
    }
    // Shapes and data types may be given as words, as in the element.
    EXPECT_EQ(Fader::GetCompositionRegistry().GetAccessor("fader-shape").fromText("circle", "S").ToInt(), 1);
    // The words map to the numbers kept in the field, here "byte" to 1. They are matched with
    // their case, as the error for "Circle" in the next test shows.
    EXPECT_EQ(Feedback::GetCompositionRegistry().GetAccessor("feedback-data-type").fromText("byte", "S").ToInt(), 1);

    // Setting through the table reaches the feature of that slider.
    std::unique_ptr<ISlider> slider = Create<Fader>(R"(<slider title="S" param="Main" fader-size="20"/>)");
    // The element asked for 20, so reading 30 from the field shows that the table's accessor wrote
    // to this instance's feature.
    slider->SetAttribute("fader-size", 30.0);
    slider->SetAttribute("fader-color", juce::Colour(0xff00ff00u));
    EXPECT_FLOAT_EQ(FeatureOf<WithFader>(*slider).mFaderSize, 30.0f);
    EXPECT_EQ(FeatureOf<WithFader>(*slider).mFaderColour, juce::Colour(0xff00ff00u));
}

// ---- WithFader ----

TEST_F(SliderFeaturesTest, FaderReadingAndItsErrors)
{
    // Each element is paired with the message it must give. A fader-size of 0 counts as no size,
    // and an inner shadow radius of 0 does not clash with the glow, so the last row builds.
    const std::vector<std::pair<std::string, std::string>> errors = {
        {R"(<slider title="S" param="Main"/>)", "Fader S needs a fader-image or a fader-size"},
        {R"(<slider title="S" param="Main" fader-size="0"/>)", "Fader S needs a fader-image or a fader-size"},
        {R"(<slider title="S" param="Main" fader-size="8" fader-shape="Circle"/>)", "S: Fader shape Circle doesn't exists."},
        {R"(<slider title="S" param="Main" fader-image="none.png"/>)", "Fader image none.png doesn't exists."},
        {R"(<slider title="S" param="Main" fader-size="8" fader-glow="1" fader-inner-shadow-radius="2"/>)",
         "S: fader-glow and fader-inner-shadow-radius are exclusive."},
        {R"(<slider title="S" param="Main" fader-size="8" fader-glow="1" fader-inner-shadow-radius="0"/>)", ""},
    };
    for (const auto& [element, message] : errors)
        EXPECT_EQ(CreateError<Fader>(element), message) << element;

    // How the two glow attributes combine: a size turns the glow on by itself, an explicit
    // fader-glow="0" wins over that while the size is still stored, and a negative size is
    // ignored, which leaves the glow off and the size at its default of 17.
    struct Glow
    {
        std::string attributes;
        bool glow;
        float size;
    };
    for (const Glow& row : std::vector<Glow>{{R"(fader-glow-size="6")", true, 6.0f},
                                             {R"(fader-glow-size="6" fader-glow="0")", false, 6.0f},
                                             {R"(fader-glow="1")", true, 17.0f},
                                             {R"(fader-glow-size="-1")", false, 17.0f}})
    {
        std::unique_ptr<ISlider> slider =
            Create<Fader>(R"(<slider title="S" param="Main" fader-size="8" )" + row.attributes + "/>");
        EXPECT_EQ(FeatureOf<WithFader>(*slider).mFaderGlow, row.glow) << row.attributes;
        EXPECT_FLOAT_EQ(FeatureOf<WithFader>(*slider).mFaderGlowSize, row.size) << row.attributes;
    }

    // An image alone sizes the thumb from the file: its height on a vertical fader, its width on a horizontal one.
    WriteImage("cap.png", 30, 12, [](juce::Graphics& g) { g.fillAll(juce::Colours::red); });
    std::unique_ptr<ISlider> vertical = Create<Fader>(R"(<slider title="S" param="Main" fader-image="cap.png"/>)");
    EXPECT_FLOAT_EQ(FeatureOf<WithFader>(*vertical).mFaderSize, 12.0f);
    std::unique_ptr<ISlider> horizontal =
        Create<Fader>(R"(<slider title="S" param="Main" horizontal="1" fader-image="cap.png"/>)");
    EXPECT_FLOAT_EQ(FeatureOf<WithFader>(*horizontal).mFaderSize, 30.0f);

    // A style without a release position puts the pointer back at the value, or the middle with a reset.
    AddStyle(R"(<style title="F" fader-size="8"/>)");
    AddStyle(R"(<style title="R" fader-size="8" drag-release-pos="clip-to-bounds"/>)");
    // The codes are 2 for back at the value, 1 for the middle, 3 for the clip-to-bounds the style
    // names, and 0 for a fader without a style, so the special defaults come from using a style,
    // not from being a fader.
    EXPECT_EQ(Create<Fader>(R"(<slider title="S" param="Main" predefined-style="F"/>)")->mDragReleasePos, 2);
    EXPECT_EQ(Create<Fader>(R"(<slider title="S" param="Main" predefined-style="F" automatic-reset-ms="50"/>)")
                  ->mDragReleasePos,
              1);
    EXPECT_EQ(Create<Fader>(R"(<slider title="S" param="Main" predefined-style="R"/>)")->mDragReleasePos, 3);
    EXPECT_EQ(Create<Fader>(R"(<slider title="S" param="Main" fader-size="8"/>)")->mDragReleasePos, 0);
}

TEST_F(SliderFeaturesTest, FaderPressOutsideTheThumbJumpsInsideTheGestureAndStillDrags)
{
    // 40 x 200, thumb 20 high at 0.25: y from 135 to 155.
    std::unique_ptr<ISlider> slider = Create<Fader>(R"(<slider title="S" param="Main" fader-size="20"/>)");
    // A press and release inside the thumb. The thumb travels over 200 - 20 = 180 pixels, so at
    // 0.25 its top is at 0.75 * 180 = 135, and a press at 140 must leave the value alone.
    Gesture(*slider, {20.0f, 140.0f}, {});
    EXPECT_FLOAT_EQ(Value(kMain), 0.25f);

    // The jump maps the pointer over the whole height, not over the thumb's travel: 1 - 50 / 200 =
    // 0.75.
    slider->mouseDown(MouseEventAt(*slider, 20.0f, 50.0f));
    EXPECT_FLOAT_EQ(Value(kMain), 0.75f);
    slider->mouseDrag(MouseEventAt(*slider, 20.0f, 40.0f));
    slider->mouseUp(MouseEventAt(*slider, 20.0f, 40.0f));
    // Checks the direction only: after the jump, moving up another 10 pixels must still raise the
    // value, so the press has to leave a normal drag running.
    EXPECT_GT(Value(kMain), 0.75f);
    EXPECT_EQ(JournalFault(), "");
    // The journal covers both gestures so far. The jump must be written inside the gesture of its
    // own press: a separate begin and end around it would add a third pair.
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 1", "end 1", "begin 1", "end 1"}));

    // Only presses jump, and not while learning or with jump-to-mouse off.
    mTable.Get(kMain).value = 0.25f;
    WithFader& fader = FeatureOf<WithFader>(*slider);
    const auto far = MouseEventAt(*slider, 20.0f, 10.0f);
    // Kind 0, the press, is left out on purpose. The pointer is far above the thumb, so a jump on
    // one of these kinds would move the value, which is checked after the learning gesture below.
    for (const std::int32_t kind : {1, 2, 3, 4, 5})
    {
        std::int32_t id = kMain;
        EXPECT_FALSE(fader.InterceptMouseEvent(kind, far, id));
    }
    // The first entry is the main parameter's. The flag is cleared again after the gesture because
    // the last part of this test needs this slider to jump.
    slider->GetEntries().front().midi.mMidiLearnOn = true;
    Gesture(*slider, {20.0f, 10.0f}, {});
    slider->GetEntries().front().midi.mMidiLearnOn = false;
    EXPECT_FLOAT_EQ(Value(kMain), 0.25f);
    std::unique_ptr<ISlider> still =
        Create<Fader>(R"(<slider title="S" param="Main" fader-size="20" jump-to-mouse="0"/>)");
    mTable.Get(kMain).value = 0.25f;
    Gesture(*still, {20.0f, 10.0f}, {});
    EXPECT_FLOAT_EQ(Value(kMain), 0.25f);

    // Above the travel clamps to the top.
    mTable.Get(kMain).value = 0.25f;
    // By the same mapping, 1 + 30 / 200 = 1.15, which has to end at 1.0.
    slider->mouseDown(MouseEventAt(*slider, 20.0f, -30.0f));
    slider->mouseUp(MouseEventAt(*slider, 20.0f, -30.0f));
    EXPECT_FLOAT_EQ(Value(kMain), 1.0f);
    EXPECT_EQ(JournalFault(), "");
}

// A fader answers with its own sensitivity only for a stepped parameter on a vertical slider,
// without ctrl or the right button. In the other cases here it gives exactly 1000, the same answer
// the secondary parameter's feature gives for a drag it leaves alone.
TEST_F(SliderFeaturesTest, FaderSlowsSteppedVerticalDragsOnly)
{
    std::unique_ptr<ISlider> stepped = Create<Fader>(R"(<slider title="S" param="Stepped" fader-size="20"/>)");
    WithFader& fader = FeatureOf<WithFader>(*stepped);
    const auto plain = MouseEventAt(*stepped, 0.0f, 0.0f);
    // 0.5 / 200 is 0.0025 per pixel, so a drag over the full height of 200 changes the value by
    // 0.5.
    EXPECT_FLOAT_EQ(fader.GetSensitivity(plain, kStepped), 0.5f / 200.0f);
    EXPECT_EQ(fader.GetSensitivity(MouseEventAt(*stepped, 0.0f, 0.0f, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier)),
                                   kStepped),
              1000.0f);
    EXPECT_EQ(fader.GetSensitivity(MouseEventAt(*stepped, 0.0f, 0.0f, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)),
                                   kStepped),
              1000.0f);
    std::unique_ptr<ISlider> continuous = Create<Fader>(R"(<slider title="S" param="Main" fader-size="20"/>)");
    EXPECT_EQ(FeatureOf<WithFader>(*continuous).GetSensitivity(plain, kMain), 1000.0f);
    std::unique_ptr<ISlider> flat =
        Create<Fader>(R"(<slider title="S" param="Stepped" horizontal="1" fader-size="20"/>)");
    EXPECT_EQ(FeatureOf<WithFader>(*flat).GetSensitivity(plain, kStepped), 1000.0f);
}

TEST_F(SliderFeaturesTest, FaderPaintsItsThumbAtTheValue)
{
    // Thumb 20 high at 0.25: rows 135..154 across the 40-pixel width.
    std::unique_ptr<ISlider> slider =
        Create<Fader>(R"(<slider title="S" param="Main" fader-size="20" fader-color="FF00FF00"/>)");
    juce::Image image = Painted(*slider);
    // Row 145 is the middle of the thumb; 130 and 160 lie just above and below it, so a thumb
    // drawn too tall or in the wrong place fails one of the three.
    EXPECT_EQ(image.getPixelAt(20, 145).getARGB(), 0xff00ff00u);
    EXPECT_EQ(image.getPixelAt(20, 130).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(20, 160).getAlpha(), 0);

    // No colour, no thumb.
    std::unique_ptr<ISlider> colourless = Create<Fader>(R"(<slider title="S" param="Main" fader-size="20"/>)");
    // The default fader-color has alpha 0, so a size alone gives a thumb that can be grabbed but
    // not seen.
    EXPECT_EQ(Painted(*colourless).getPixelAt(20, 145).getAlpha(), 0);

    // A circle of the size on the centre; a disabled fader's thumb is covered.
    std::unique_ptr<ISlider> circle = Create<Fader>(
        R"(<slider title="S" param="Main" fader-size="20" fader-shape="circle" fader-color="FF00FF00"/>)");
    juce::Image round = Painted(*circle);
    EXPECT_EQ(round.getPixelAt(20, 145).getARGB(), 0xff00ff00u);
    // A circle of 20 centred at x = 20 spans 10 to 30, so x = 2 stays empty, where the bar above
    // fills the whole width.
    EXPECT_EQ(round.getPixelAt(2, 145).getAlpha(), 0);
    slider->setEnabled(false);
    const juce::Colour covered = Painted(*slider).getPixelAt(20, 145);
    EXPECT_NE(covered.getARGB(), 0xff00ff00u);
    // The cover changes the colour of the thumb but must not make it see-through.
    EXPECT_EQ(covered.getAlpha(), 255);

    // A moustache box: the outer box of the external size around the thumb's bar.
    std::unique_ptr<ISlider> moustache = Create<Fader>(R"(<slider title="S" param="Main" fader-size="10"
        fader-moustache-box-external-size="30" fader-shape="moustache-box" fader-color="FF00FF00"/>)");
    // The travel follows the fader-size of 10: the bar starts at 0.75 * 190 = 142.5 and is centred
    // at 147.5, so the outer box of 30 runs from 132.5 to 162.5. Row 136 is in the box but not in
    // the bar. Had the travel used 30, the box would start at 127.5 and cover row 130.
    juce::Image boxed = Painted(*moustache);
    EXPECT_EQ(boxed.getPixelAt(20, 136).getARGB(), 0xff00ff00u);
    EXPECT_EQ(boxed.getPixelAt(20, 130).getAlpha(), 0);

    // An image stretched into the thumb.
    WriteImage("cap.png", 40, 20, [](juce::Graphics& g) { g.fillAll(juce::Colours::red); });
    // No fader-size is given, so the image's height of 20 sizes the thumb and puts it on the same
    // rows as above.
    std::unique_ptr<ISlider> imaged = Create<Fader>(R"(<slider title="S" param="Main" fader-image="cap.png"/>)");
    juce::Image capped = Painted(*imaged);
    EXPECT_EQ(capped.getPixelAt(20, 145).getARGB(), 0xffff0000u);
    EXPECT_EQ(capped.getPixelAt(20, 160).getAlpha(), 0);
}

// ---- WithGhost ----

TEST_F(SliderFeaturesTest, GhostSpansFromTheValueToTheLastReport)
{
    std::unique_ptr<ISlider> slider = Create<Ghost>(R"(<slider title="S" param="Main"/>)");
    // The parameter has a value, but no report has come in yet, so there is no ghost to draw.
    EXPECT_TRUE(Drawn(*slider).empty());
    const std::string white = "3FFFFFFF";
    // Each span starts at the parameter's 0.25 and its length is the report minus that value, so
    // it is negative when the report lies below. An equal report still draws, with length 0, while
    // a negative one removes the ghost.
    const std::vector<std::pair<float, std::vector<std::string>>> reports = {
        {0.75f, {"span 0.25 0.5 " + white}},
        {0.0f, {"span 0.25 -0.25 " + white}},
        {0.25f, {"span 0.25 0 " + white}},
        {-0.5f, {}},
    };
    for (const auto& [report, drawn] : reports)
    {
        // Hands the report to the view without touching the parameter, which is why the span's
        // start stays at 0.25 through the loop.
        slider->UpdateViewFromModelValue(kMain, report);
        EXPECT_EQ(Drawn(*slider), drawn) << report;
    }

    // Reversed: the mirrored value, the ghost as reported; the style's colour.
    AddStyle(R"(<style title="G" ghost-color="80112233"/>)");
    std::unique_ptr<ISlider> reversed =
        Create<Ghost>(R"(<slider title="S" param="Main" reverse="1" predefined-style="G"/>)");
    reversed->UpdateViewFromModelValue(kMain, 0.5f);
    // The value is mirrored to 1 - 0.25 = 0.75, and the length is 0.5 - 0.75 = -0.25. The colour
    // comes from the style, as the element gives none.
    EXPECT_EQ(Drawn(*reversed), (std::vector<std::string>{"span 0.75 -0.25 80112233"}));

    // Before the fader thumb in a ghost fader.
    std::unique_ptr<ISlider> ghostFader = Create<GhostFader>(R"(<slider title="S" param="Main" fader-size="10"/>)");
    // Asked through the ISlider interface, the table must hold the entries of both features in the
    // composition.
    EXPECT_NO_THROW(ghostFader->GetAttributeRegistry().GetAccessor("ghost-color"));
    EXPECT_NO_THROW(ghostFader->GetAttributeRegistry().GetAccessor("fader-size"));
}

// ---- WithSecondaryParam ----

class SecondaryTest : public SliderFeaturesTest
{
protected:
    // Extra attributes go into the opening tag; the child titled "secondary" is the one the
    // feature requires.
    std::unique_ptr<ISlider> CreateDouble(const std::string& attributes = std::string())
    {
        return Create<Double>(R"(<slider title="S" param="Main" )" + attributes +
                              R"(><multiple_params param="Second" title="secondary"/></slider>)");
    }
    static juce::ModifierKeys Shift()
    {
        return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    }
};

TEST_F(SecondaryTest, ModifiedGesturesEditOnlyTheSecondaryAndCloseWhateverTheRelease)
{
    EXPECT_EQ(CreateError<Double>(R"(<slider title="S" param="Main"><multiple_params param="Second" title="other"/></slider>)"),
              "(S) WithSecondaryParam requires a multiple-param with title \"secondary\" ");

    std::unique_ptr<ISlider> slider = CreateDouble();
    slider->mouseDown(MouseEventAt(*slider, 20.0f, 100.0f, Shift()));
    // An index into the slider's entries, not a parameter id: 1 is the secondary entry, painted
    // for the length of the gesture, and 0 is the main one.
    EXPECT_EQ(slider->mParamIdxToPaint, 1u);
    slider->mouseDrag(MouseEventAt(*slider, 20.0f, 90.0f, Shift()));
    // Shift let go before the button: still the same gesture, closed.
    slider->mouseDrag(MouseEventAt(*slider, 20.0f, 80.0f));
    // The release carries no shift, yet it must close the gesture of parameter 2. Choosing the
    // parameter from the modifiers at release would end parameter 1 and leave 2 open.
    slider->mouseUp(MouseEventAt(*slider, 20.0f, 80.0f));
    EXPECT_EQ(slider->mParamIdxToPaint, 0u);
    EXPECT_FLOAT_EQ(Value(kMain), 0.25f);
    // The drag covers 20 pixels in all at 0.004 each, so 0.5 + 0.08 = 0.58. The second half, made
    // without shift, has to run at the same rate.
    EXPECT_NEAR(Value(kSecondary), 0.5f + 20.0f * 0.004f, 1e-4f);
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 2", "end 2"}));
    EXPECT_EQ(JournalFault(), "");

    // A plain press then a modified release: the main parameter's gesture closes.
    mTable.journal.clear();
    slider->mouseDown(MouseEventAt(*slider, 20.0f, 100.0f));
    slider->mouseDrag(MouseEventAt(*slider, 20.0f, 95.0f));
    // The opposite case: shift arrives only at the release, and the gesture stays with the
    // parameter it began with.
    slider->mouseUp(MouseEventAt(*slider, 20.0f, 95.0f, Shift()));
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 1", "end 1"}));
    EXPECT_EQ(slider->GetOpenGestureCount(), 0u);
    EXPECT_EQ(JournalFault(), "");

    // Redirection by kind: never the wheel or a move; the modified release and double-click.
    WithSecondaryParam& feature = FeatureOf<WithSecondaryParam>(*slider);
    const auto shifted = MouseEventAt(*slider, 0.0f, 0.0f, Shift());
    for (const auto& [kind, expected] : std::vector<std::pair<std::int32_t, std::int32_t>>{
             {4, kMain}, {5, kMain}, {3, kSecondary}, {2, kMain}})
    {
        // The feature redirects by rewriting id and returns false whether it did or not, so the
        // result has to be read from id. It is reset to the main parameter for each kind.
        std::int32_t id = kMain;
        EXPECT_FALSE(feature.InterceptMouseEvent(kind, shifted, id));
        EXPECT_EQ(id, expected) << kind;
    }
    std::int32_t other = kSecondary;
    // A press that already carries the secondary parameter's id is not a redirected one, so it
    // must not start the editing state.
    feature.InterceptMouseEvent(0, shifted, other);
    EXPECT_FALSE(feature.mEditingSecondary);

    // Shift on the secondary parameter is the one case with the feature's own rate; adding ctrl,
    // or asking for the main parameter, gives 1000.
    EXPECT_FLOAT_EQ(feature.GetSensitivity(shifted, kSecondary), 0.004f);
    EXPECT_EQ(feature.GetSensitivity(MouseEventAt(*slider, 0.0f, 0.0f, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier |
                                                                                           juce::ModifierKeys::shiftModifier)),
                                     kSecondary),
              1000.0f);
    EXPECT_EQ(feature.GetSensitivity(shifted, kMain), 1000.0f);
}

TEST_F(SecondaryTest, ShowBothMarksTheSecondaryAndTheTooltipListsIt)
{
    std::unique_ptr<ISlider> both = CreateDouble(R"(show-both-params="1" secondary-color="FF0000FF")");
    EXPECT_EQ(Drawn(*both), (std::vector<std::string>{"marker 0.5 FF0000FF 00FFFFFF 2"}));
    mTable.Get(kSecondary).value = 0.625f;
    gDrawn.clear();
    both->UpdateViewFromModel(kSecondary);
    both->UpdateViewFromModel(kSecondary);
    // The feature remembers the last value it repainted for, which starts at -1. Drawing at 0.5
    // did not set it, so the first update repaints from -1, and the second, with the same value,
    // asks for nothing.
    EXPECT_EQ(gDrawn, (std::vector<std::string>{"repaint -1 0.625"}));
    // The painted parameter stays the main one through a shift-drag.
    both->mouseDown(MouseEventAt(*both, 20.0f, 100.0f, Shift()));
    // With both parameters shown, the secondary one already has its marker, so the shift-drag must
    // not swap the painted entry as it does without show-both-params.
    EXPECT_EQ(both->mParamIdxToPaint, 0u);
    both->mouseUp(MouseEventAt(*both, 20.0f, 100.0f, Shift()));

    std::vector<UI::TooltipEntry> entries;
    both->AddTooltipEntries(entries);
    // The main parameter's entry comes first and the secondary's follows. The ASSERT stops the
    // test before entries[1] is read from a shorter list.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].id, kSecondary);
    EXPECT_EQ(entries[1].name, both->GetParamDisplayName(kSecondary));
    EXPECT_EQ(entries[1].text, both->GetParamValueText(kSecondary));
    EXPECT_EQ(entries[1].colour, 0x00ffffffu);

    std::unique_ptr<ISlider> hidden = CreateDouble(R"(hide-secondary-tooltip="1")");
    entries.clear();
    hidden->AddTooltipEntries(entries);
    EXPECT_EQ(entries.size(), 1u);
    // Without show-both-params the secondary parameter gets no marker, so nothing at all is
    // recorded.
    EXPECT_TRUE(Drawn(*hidden).empty());
}

// ---- WithFeedback ----

TEST_F(SliderFeaturesTest, FeedbackStatistics)
{
    // One call of ComputeStats: history from oldest to newest, capacity, smoothing window and
    // direction. The expected fields are minimum, maximum, mean, then the positions of the two
    // extremes.
    struct Row
    {
        std::vector<float> history;
        std::uint64_t capacity;
        std::uint32_t window;
        bool reverse;
        FeedbackStats expected;
    };
    // The oldest sample counts for the mean but not for the extremes: {0.9, 0.2, 0.5} gives 0.2
    // and 0.5, not 0.9. A single sample thus leaves the starting extremes, 1 and 0. The newest
    // sample sits at position 1 and each older one is 1 / capacity lower, so 0.2 is at 2/3. Window
    // 0 averages the whole history; window 2 takes the newest two, (0.5 + 0.3) / 2 = 0.4.
    const std::vector<Row> rows = {
        {{}, 4, 0, false, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {{0.9f, 0.2f, 0.5f}, 3, 0, false, {0.2f, 0.5f, 1.6f / 3.0f, 2.0f / 3.0f, 1.0f}},
        {{0.4f}, 4, 0, false, {1.0f, 0.0f, 0.4f, 1.0f, 1.0f}},
        {{0.1f, 0.3f}, 4, 0, false, {0.3f, 0.3f, 0.2f, 1.0f, 1.0f}},
        {{0.9f, 0.2f, 0.5f, 0.3f}, 4, 2, false, {0.2f, 0.5f, 0.4f, 0.5f, 0.75f}},
        // Reversed: the ends swap with their positions, the range stays from low to high.
        {{0.9f, 0.2f, 0.5f}, 3, 4, true, {0.5f, 0.8f, 1.0f - 1.6f / 3.0f, 1.0f, 2.0f / 3.0f}},
        {{0.4f}, 4, 0, true, {1.0f, 0.0f, 0.6f, 1.0f, 1.0f}},
    };
    for (const Row& row : rows)
    {
        const FeedbackStats stats = WithFeedback::ComputeStats(row.history, row.capacity, row.window, row.reverse);
        EXPECT_NEAR(stats.minimum, row.expected.minimum, 1e-5f);
        EXPECT_NEAR(stats.maximum, row.expected.maximum, 1e-5f);
        EXPECT_NEAR(stats.mean, row.expected.mean, 1e-5f);
        EXPECT_NEAR(stats.minimumPosition, row.expected.minimumPosition, 1e-5f);
        EXPECT_NEAR(stats.maximumPosition, row.expected.maximumPosition, 1e-5f);
    }
}

TEST_F(SliderFeaturesTest, FeedbackWindowsAndTheirErrors)
{
    // Marking the parameter as data makes the feature read its 64 bytes as samples rather than its
    // value. The flag and the size must be set before a slider is created, since the windows are
    // checked against them while it is built.
    TestParam& block = mTable.Get(kFeedback);
    block.data = true;
    block.bytes.assign(64, 0);
    const std::string open = R"(<slider title="S" param="Main" )";
    const std::string close = R"(><multiple_params param="Fb" title="feedback"/></slider>)";
    struct Row
    {
        std::string attributes;
        std::string error;
        std::uint64_t dataSize;
        std::uint64_t historySize;
    };
    // Without feedback-data-size the window runs from the offset to the end of the block, 64 - 16
    // = 48 bytes. The default history size also follows block and offset, not the window, so it
    // stays 64 when the window is 6 bytes. Six bytes fail for floats but pass for the byte type,
    // and 40 + 32 = 72 exceeds the block.
    const std::vector<Row> rows = {
        {"", "", 64, 64},
        {R"(feedback-data-offset="16")", "", 48, 48},
        {R"(feedback-data-size="6")", "S: feedback-data-size must be a multiple of 4 for float data-type. Got 6 bytes.", 0, 0},
        {R"(feedback-data-size="6" feedback-data-type="byte")", "", 6, 64},
        {R"(feedback-data-type="short")", "S: feedback-data-type unknown: short", 0, 0},
        {R"(feedback-data-offset="40" feedback-data-size="32")",
         "S: bad data size. Param has size 64, feedback-data-offset is 40, feedback-data-size is 32(total: 72).", 0, 0},
    };
    for (const Row& row : rows)
    {
        const std::string element = open + row.attributes + close;
        EXPECT_EQ(CreateError<Feedback>(element), row.error) << row.attributes;
        if (!row.error.empty())
            continue;
        // Built a second time, because CreateError throws its slider away.
        std::unique_ptr<ISlider> slider = Create<Feedback>(element);
        EXPECT_EQ(FeatureOf<WithFeedback>(*slider).mDataSize, row.dataSize) << row.attributes;
        EXPECT_EQ(FeatureOf<WithFeedback>(*slider).mHistorySize, row.historySize) << row.attributes;
    }
    // Byte samples are b / 255 each.
    block.bytes = {0, 255, 51};
    std::unique_ptr<ISlider> bytes = Create<Feedback>(open + R"(feedback-data-type="byte")" + close);
    bytes->UpdateViewFromModel(kFeedback);
    const std::vector<float>& history = FeatureOf<WithFeedback>(*bytes).mHistory;
    // Guards the indexing below; the samples are 0 / 255, 255 / 255 and 51 / 255 = 0.2.
    ASSERT_EQ(history.size(), 3u);
    EXPECT_FLOAT_EQ(history[1], 1.0f);
    EXPECT_NEAR(history[2], 0.2f, 1e-6f);

    // Neither "feedback" nor "assigned": built, draws nothing.
    std::unique_ptr<ISlider> bare = Create<Feedback>(R"(<slider title="S" param="Main"/>)");
    EXPECT_TRUE(Drawn(*bare).empty());
}

TEST_F(SliderFeaturesTest, FeedbackHistoryFollowsBlocksAndHidesWithItsSwitch)
{
    TestParam& block = mTable.Get(kFeedback);
    block.data = true;
    // Two floats, which also fixes the window of the slider created next at two samples per
    // update.
    SetBytes(kFeedback, {0.5f, 0.6f});
    std::unique_ptr<ISlider> slider = Create<Feedback>(
        R"(<slider title="S" param="Main" feedback-history-size="4" feedback-color="FF00FF00">
             <multiple_params param="Fb" title="feedback"/><multiple_params param="Assigned" title="assigned"/></slider>)");
    WithFeedback& feedback = FeatureOf<WithFeedback>(*slider);
    // Before any statistics: a marker at the newest sample, with no parameter id (the block's value is not
    // what it shows, which a text view would write).
    EXPECT_EQ(Drawn(*slider), (std::vector<std::string>{"marker 0.6 FF00FF00 00FFFFFF -1"}));

    slider->UpdateViewFromModel(kFeedback);
    EXPECT_EQ(feedback.mHistory, (std::vector<float>{0.5f, 0.6f}));
    EXPECT_FLOAT_EQ(feedback.mStats.maximumPosition, 1.0f);
    SetBytes(kFeedback, {0.2f, 0.9f});
    slider->UpdateViewFromModel(kFeedback);
    SetBytes(kFeedback, {0.3f, 0.4f});
    gDrawn.clear();
    slider->UpdateViewFromModel(kFeedback);
    EXPECT_EQ(feedback.mHistory, (std::vector<float>{0.2f, 0.9f, 0.3f, 0.4f}));
    // Before this update the history was {0.5, 0.6, 0.2, 0.9}, now it is {0.2, 0.9, 0.3, 0.4}.
    // Leaving out the oldest sample of each, the extremes go from 0.2..0.9 to 0.3..0.9, and both
    // ranges must be repainted to erase the old one.
    EXPECT_EQ(gDrawn, (std::vector<std::string>{"area 0.2 0.9 0.3 0.9"}));
    // The mean takes in all four samples, 1.8 / 4 = 0.45, and the id is -1 because no parameter
    // holds this value.
    EXPECT_EQ(Drawn(*slider), (std::vector<std::string>{"region 0.3 0.9 0.45 -1"}));

    // The window is the block's size at creation: a longer block gives only its first samples.
    SetBytes(kFeedback, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f});
    slider->UpdateViewFromModel(kFeedback);
    EXPECT_EQ(feedback.mHistory, (std::vector<float>{0.3f, 0.4f, 0.1f, 0.2f}));

    // Hidden through the slot: the history goes; shown again, a marker until the next update.
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(slider->GetSlot("ShowHideFeedback", entry));
    // any_cast needs the exact function type stored in the entry and throws on another, so this
    // line also pins the slot's signature.
    boost::any_cast<std::function<void(int)>>(entry.value)(0);
    EXPECT_TRUE(feedback.mHistory.empty());
    EXPECT_TRUE(Drawn(*slider).empty());
    boost::any_cast<std::function<void(int)>>(entry.value)(1);
    // 0.2 is the last sample inside the two-sample window, not the block's last, 0.6. The
    // statistics went with the history, so there is no region to draw yet.
    EXPECT_EQ(Drawn(*slider), (std::vector<std::string>{"marker 0.2 FF00FF00 00FFFFFF -1"}));

    // The assigned parameter at exactly one half hides it; above shows it.
    mTable.Get(kAssigned).value = 0.5f;
    // Setting the value in the table directly tells no one, so the view is asked to read it here.
    slider->UpdateViewFromModel(kAssigned);
    EXPECT_FALSE(feedback.mShown);
    mTable.Get(kAssigned).value = 0.51f;
    slider->UpdateViewFromModel(kAssigned);
    EXPECT_TRUE(feedback.mShown);

    // A window longer than the history keeps its newest samples.
    std::unique_ptr<ISlider> tiny = Create<Feedback>(
        R"(<slider title="S" param="Main" feedback-history-size="1"><multiple_params param="Fb" title="feedback"/></slider>)");
    // This slider is created while the block holds six samples, so its window covers all of them
    // and the one kept is the last, 0.6.
    tiny->UpdateViewFromModel(kFeedback);
    EXPECT_EQ(FeatureOf<WithFeedback>(*tiny).mHistory, (std::vector<float>{0.6f}));

    // Disabled: the painted value.
    slider->setEnabled(false);
    // The marker moves to the main parameter's 0.25 rather than a sample, and now carries the
    // feedback parameter's id instead of -1.
    EXPECT_EQ(Drawn(*slider), (std::vector<std::string>{"marker 0.25 FF00FF00 00FFFFFF 3"}));
}

TEST_F(SliderFeaturesTest, FeedbackMarkerFollowsAPlainParameter)
{
    // The feedback parameter is not marked as data here, so its plain value is the feedback: 0.75,
    // reversed to 0.25.
    std::unique_ptr<ISlider> slider = Create<Feedback>(
        R"(<slider title="S" param="Main" feedback-reverse="1" feedback-hide-main-param="1">
             <multiple_params param="Fb" title="feedback"/></slider>)");
    slider->UpdateViewFromModel(kFeedback);
    slider->UpdateViewFromModel(kFeedback);
    // The second update brings the same value and must not repaint again; -1 is the value
    // remembered before the first one.
    EXPECT_EQ(gDrawn, (std::vector<std::string>{"repaint -1 0.25"}));
    EXPECT_EQ(Drawn(*slider), (std::vector<std::string>{"marker 0.25 FFFF0000 00FFFFFF 3"}));

    // Hiding with hide-main gives the view back its main span.
    WithFeedback& feedback = FeatureOf<WithFeedback>(*slider);
    // With feedback-hide-main-param the display state is 2 while the feedback is shown; it has to
    // fall back to 0 when hidden, or the slider would show neither value.
    feedback.SetFeedbackShown(false);
    EXPECT_EQ(slider->mDisplayState, 0);
    feedback.SetFeedbackShown(true);
    EXPECT_EQ(slider->mDisplayState, 2);
}

// Untitled children take entries too: a title finds its own entry, not its place among the titles.
TEST_F(SecondaryTest, TitledEntriesBehindAnUntitledOne)
{
    // Takes the entry right after the main one, so the titled child comes one place later. A
    // feature that counted titles instead of entries would pick the stepped parameter.
    const std::string untitled = R"(<multiple_params param="Stepped"/>)";
    std::unique_ptr<ISlider> both = Create<Double>(
        R"(<slider title="S" param="Main" show-both-params="1" secondary-color="FF0000FF">)" + untitled +
        R"(<multiple_params param="Second" title="secondary"/></slider>)");
    EXPECT_EQ(Drawn(*both), (std::vector<std::string>{"marker 0.5 FF0000FF 00FFFFFF 2"}));
    // A shift-drag edits the secondary parameter alone.
    Gesture(*both, {20.0f, 100.0f}, {{20.0f, 80.0f}}, Shift());
    EXPECT_GT(Value(kSecondary), 0.5f);
    EXPECT_EQ(Value(kStepped), 0.0f);
    EXPECT_EQ(Value(kMain), 0.25f);

    std::unique_ptr<ISlider> feedback = Create<Feedback>(
        R"(<slider title="S" param="Main">)" + untitled + R"(<multiple_params param="Fb" title="feedback"/>)" +
        R"(<multiple_params param="Assigned" title="assigned"/></slider>)");
    EXPECT_EQ(Drawn(*feedback), (std::vector<std::string>{"marker 0.75 FFFF0000 00FFFFFF 3"}));
    // Unlike assigning to value, SetValue reaches the slider by itself: the feedback hides without
    // a call to UpdateViewFromModel.
    mTable.SetValue(0, kAssigned, 0.0f);
    EXPECT_FALSE(FeatureOf<WithFeedback>(*feedback).mShown);
}

// The editor opening: the assigned parameter and "feedback-hide-main-param" hold from the start.
TEST_F(SliderFeaturesTest, FeedbackShownAsItsAssignedParameterStandsWhenBuilt)
{
    const std::string element = R"(<slider title="S" param="Main" feedback-hide-main-param="1">
        <multiple_params param="Fb" title="feedback"/><multiple_params param="Assigned" title="assigned"/></slider>)";
    for (const float assigned : {0.0f, 1.0f})
    {
        // Set before Create and followed by no update call, so the state checked below can only
        // come from building the slider.
        mTable.Get(kAssigned).value = assigned;
        std::unique_ptr<ISlider> slider = Create<Feedback>(element);
        EXPECT_EQ(FeatureOf<WithFeedback>(*slider).mShown, assigned > 0.5f);
        // A slider built with its feedback hidden must start with the main span visible, state 0,
        // although the attribute asks to hide it.
        EXPECT_EQ(slider->mDisplayState, assigned > 0.5f ? 2 : 0);
        EXPECT_EQ(Drawn(*slider).size(), assigned > 0.5f ? 1u : 0u) << assigned;
    }
}

} // namespace
} // namespace Velquin::Testing
