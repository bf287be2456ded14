// The two tracers built from GUI XML. The stream tracer over streams the test fills: whole columns read
// alike from every stream, fewer samples than columns, column points, forgetting a stream that goes, the
// build errors. The feedback tracer: its segments, the dropped front, byte data, the flat history, its slots,
// no history size, and its build error.
#include "FakeFeedbackStream.h"
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/DeclarativeUI/Signals.h"
#include "jucevelquinlib/src/widgets/FeedbackTracer.h"
#include "jucevelquinlib/src/widgets/StreamFeedbackTracer.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::FeedbackTracer;
using JuceVelquinLib::StreamFeedbackTracer;

constexpr std::int32_t kAudio = 3;
constexpr std::int32_t kValue = 4;
constexpr std::int32_t kPlain = 5;
constexpr std::int32_t kFeedback = 6;
// Not a parameter id like the four above: it is the first argument of every SetData call on the
// table.
constexpr std::int32_t kEngine = 1;

// SetUp adds the parameters, Tracer or Trace builds one widget from an XML string, and SetData
// then feeds it through the parameter table. For the stream tracer the data is a stream's address,
// and the samples are pushed into the stream itself; for the feedback tracer the data is the
// values themselves.
class FeedbackTracersTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (const auto& [id, name] : {std::pair{kAudio, "Audio"}, std::pair{kValue, "Value"}})
        {
            TestParam& param = AddParam(id, name);
            param.data = true;
            // Eight zero bytes are a null address, so a tracer built on these parameters has no
            // stream until a test sets one.
            param.bytes.assign(8, 0);
        }
        // Left without the data flag, so that a stream title bound to it makes the build fail.
        AddParam(kPlain, "Plain");
        TestParam& feedback = AddParam(kFeedback, "Feedback");
        feedback.data = true;
        // The 100 bytes matter: this becomes the history size when the XML gives none.
        feedback.bytes.assign(100, 0);
    }

    // Builds a tracer with one audio and one value stream, the attributes spliced into its opening
    // tag. A failed build gives null, so tests assert the pointer and print Error(). The bounds
    // are updated here because the column step depends on the width.
    StreamFeedbackTracer* Tracer(const std::string& attributes = R"(nb-audio-streams="1" nb-val-streams="1")",
                                 int width = 400, int height = 100)
    {
        if (!Build(R"(<streamfeedbacktracer title="T" x="0" y="0" w=")" + std::to_string(width) + R"(" h=")" +
                   std::to_string(height) + R"(" )" + attributes +
                   R"(><multiple_params param="Audio" title="AudioStream0"/>)"
                   R"(<multiple_params param="Value" title="ValStream0"/></streamfeedbacktracer>)"))
            return nullptr;
        StreamFeedbackTracer* tracer = Find<StreamFeedbackTracer>("T");
        if (tracer != nullptr)
            tracer->UpdateChildrenBounds();
        return tracer;
    }
    // The attributes go inside a self-closing tag, so they can't bring child elements. Null means
    // that the build failed.
    FeedbackTracer* Trace(const std::string& attributes = std::string())
    {
        if (!Build(R"(<feedbacktracer title="F" x="0" y="0" w="200" h="100" param="Feedback" )" + attributes + "/>"))
            return nullptr;
        return Find<FeedbackTracer>("F");
    }
    // The widget has taken the new data by the time this returns; the tests check its state on the
    // very next line.
    void SetData(std::int32_t id, const std::vector<std::uint8_t>& bytes)
    {
        mTable.SetData(kEngine, id, bytes.data(), bytes.size());
    }
};

TEST_F(FeedbackTracersTest, EveryStreamReadsTheSameWholeColumns)
{
    StreamFeedbackTracer* tracer = Tracer();
    ASSERT_NE(tracer, nullptr) << Error();
    FakeFeedbackStream audio(44100.f);
    FakeFeedbackStream value(44100.f);
    SetData(kAudio, audio.Address());
    SetData(kValue, value.Address());
    EXPECT_TRUE(tracer->isTimerRunning());
    ASSERT_NE(tracer->GetHistory(0), nullptr);
    EXPECT_EQ(tracer->GetHistory(0)->size(), 3u * 44100u);
    EXPECT_EQ(tracer->GetHistory(1)->capacity(), 3u * 44100u);
    // Three seconds at 44100 are 132300 samples; over 400 columns that is 330.75, cut to 330 whole
    // samples per column.
    EXPECT_EQ(tracer->GetColumnStep(), 330u);

    tracer->BuildGeometry(); // the resize's columns drawn
    // The baseline for the counts below: new columns add up over reads until BuildGeometry draws
    // them.
    ASSERT_EQ(tracer->GetNewColumns(), 0u);
    audio.Push(1000, 0.5f);
    value.Push(1000, 0.25f);
    tracer->ReadStreams();
    // 1000 samples hold three whole columns of 330, so 990 are read and 10 stay in the stream for
    // a later read.
    EXPECT_EQ(audio.Waiting(), 10u);
    EXPECT_EQ(value.Waiting(), 10u);
    EXPECT_EQ(tracer->GetNewColumns(), 3u);
    EXPECT_EQ(tracer->GetHistory(0)->back(), 0.5f);
    // The 990 samples read take the newest places at the end of the history; the place just before
    // them still holds the initial 0.
    EXPECT_EQ((*tracer->GetHistory(0))[3 * 44100 - 990], 0.5f);
    EXPECT_EQ((*tracer->GetHistory(0))[3 * 44100 - 991], 0.f);

    // 500 and 700 waiting: both read 330, one column more.
    audio.Push(490, 0.5f);
    // With the 10 left over from before, 500 and 700 wait. The shorter stream sets the amount for
    // both, which keeps their columns aligned in time. No geometry was built in between, so the
    // count goes from 3 to 4.
    value.Push(690, 0.25f);
    tracer->ReadStreams();
    EXPECT_EQ(audio.Waiting(), 170u);
    EXPECT_EQ(value.Waiting(), 370u);
    EXPECT_EQ(tracer->GetNewColumns(), 4u);
}

TEST_F(FeedbackTracersTest, FewerSamplesThanColumnsStillReadAndDraw)
{
    StreamFeedbackTracer* tracer = Tracer(R"(nb-audio-streams="1" nb-val-streams="1" nb-seconds-shown="0.5")");
    ASSERT_NE(tracer, nullptr) << Error();
    FakeFeedbackStream audio(100.f); // 50 values across 400 columns
    FakeFeedbackStream value(100.f);
    SetData(kAudio, audio.Address());
    SetData(kValue, value.Address());
    // 50 values over 400 columns would give a step of 0 in whole numbers, and no column could ever
    // be filled. The step is held at 1 instead, so the 7 values pushed make 7 columns and nothing
    // is left waiting.
    EXPECT_EQ(tracer->GetColumnStep(), 1u);
    audio.Push(7, 0.5f);
    value.Push(7, 0.5f);
    tracer->ReadStreams();
    EXPECT_EQ(audio.Waiting(), 0u);
    tracer->BuildGeometry();
    EXPECT_FALSE(tracer->GetGeometry(0).empty());
    EXPECT_FALSE(tracer->GetGeometry(1).empty());
}

TEST_F(FeedbackTracersTest, ColumnPointsClampValuesAndKeepTheEnvelopeTwoUnitsThick)
{
    struct Case
    {
        bool bipolar;
        float value;
        float valueY;   // in units of the height
        float audioTop; // of a silent audio stream
    };
    // Unipolar values are clamped to 0..1 and drawn at 0.9 H times the value, so 2 lands on 0.9
    // and -1 on 0. Bipolar ones are clamped to -1..1 and drawn at H/2 + 0.45 H times the value:
    // 0.5 gives 0.5 + 0.225 = 0.725. A silent audio stream rests on the zero line, 0 or 0.5.
    const Case cases[] = {
        {false, 2.f, 0.9f, 0.f},     // the top of the drawable height
        {true, -3.f, 0.05f, 0.5f},   // H/2 - 0.45 H
        {true, 0.5f, 0.725f, 0.5f},
        {false, -1.f, 0.f, 0.f},
    };
    for (const Case& c : cases)
    {
        StreamFeedbackTracer* tracer =
            Tracer(std::string(R"(nb-audio-streams="1" nb-val-streams="1" bipolar=")") + (c.bipolar ? "1" : "0") + "\"");
        ASSERT_NE(tracer, nullptr) << Error();
        FakeFeedbackStream audio(1000.f);
        FakeFeedbackStream value(1000.f);
        SetData(kAudio, audio.Address());
        SetData(kValue, value.Address());
        // 3000 values at 1000 per second fill the three seconds shown, so the first column is
        // covered as well as the last.
        audio.Push(3000, 0.f);
        value.Push(3000, c.value);
        tracer->ReadStreams();
        tracer->BuildGeometry();
        const auto& line = tracer->GetColumnPoints(1);
        ASSERT_EQ(line.size(), 400u);
        EXPECT_NEAR(line[399].y, c.valueY * 100.f, 1e-3f) << c.value;
        EXPECT_FLOAT_EQ(line[399].x, 399.f);
        const auto& envelope = tracer->GetColumnPoints(0);
        // Two points per column: the upper edge runs left to right in 0 to 399, then the lower
        // edge comes back right to left in 400 to 799. Column c has its lower point at 799 - c,
        // which puts column 0's last.
        ASSERT_EQ(envelope.size(), 800u);
        EXPECT_NEAR(envelope[0].y, c.audioTop * 100.f, 1e-3f);
        // Silence has no height of its own, so the lower point is set two units under the upper
        // one to keep the outline visible.
        EXPECT_NEAR(envelope[799].y, c.audioTop * 100.f - 2.f, 1e-3f); // the lower point of column 0
        // A closed outline: every point, then the first again.
        EXPECT_EQ(tracer->GetGeometry(0).size(), 2u * 800u + 2u);
        // The streams go: their parameters say so first, as the plug-in's do.
        SetData(kAudio, std::vector<std::uint8_t>(8, 0));
        SetData(kValue, std::vector<std::uint8_t>(8, 0));
    }
}

TEST_F(FeedbackTracersTest, OnlyNewColumnsAreComputedAndOlderOnesScrollLeft)
{
    StreamFeedbackTracer* tracer = Tracer(R"(nb-audio-streams="1" nb-val-streams="1")", 10, 100);
    ASSERT_NE(tracer, nullptr) << Error();
    FakeFeedbackStream audio(10.f); // 30 values, 3 per column
    FakeFeedbackStream value(10.f);
    SetData(kAudio, audio.Address());
    SetData(kValue, value.Address());
    // Draws the columns pending since the layout, so that the single column read next is the only
    // new one.
    tracer->BuildGeometry();
    value.Push(3, 1.f);
    audio.Push(3, 1.f);
    tracer->ReadStreams();
    EXPECT_EQ(tracer->GetNewColumns(), 1u);
    tracer->BuildGeometry();
    // A reference, not a copy: the checks after the second BuildGeometry read the updated points
    // through it.
    const auto& line = tracer->GetColumnPoints(1);
    // Three samples of 1 fill exactly the last column, at 0.9 * 100 = 90, while column 8 still
    // shows the empty history.
    EXPECT_FLOAT_EQ(line[9].y, 90.f);
    EXPECT_FLOAT_EQ(line[8].y, 0.f);
    value.Push(3, 0.5f);
    audio.Push(3, 0.f);
    tracer->ReadStreams();
    tracer->BuildGeometry();
    // The second read moves the first column from 9 to 8. Only the heights move: x stays tied to
    // the column, so point 8 keeps x = 8. The new column 9 shows 0.5 * 90 = 45.
    EXPECT_FLOAT_EQ(line[8].y, 90.f);
    EXPECT_FLOAT_EQ(line[8].x, 8.f);
    EXPECT_FLOAT_EQ(line[9].y, 45.f);
    const auto& envelope = tracer->GetColumnPoints(0);
    EXPECT_FLOAT_EQ(envelope[8].y, 90.f);                // the upper edge scrolled
    // Index 11 is column 8's lower point in the returning half of the outline. An upper edge that
    // scrolled without it would tear the column apart, since the two halves are stored in opposite
    // orders and have to shift in opposite directions.
    EXPECT_FLOAT_EQ(envelope[2 * 10 - 1 - 8].y, 0.f);    // its lower point scrolled with it
    EXPECT_FLOAT_EQ(envelope[2 * 10 - 1 - 8].x, 8.f);
}

TEST_F(FeedbackTracersTest, ANullAddressForgetsThatStreamAndStopsReading)
{
    StreamFeedbackTracer* tracer = Tracer();
    ASSERT_NE(tracer, nullptr) << Error();
    // On the heap, so that it can be destroyed while the tracer is still alive. The zero address
    // has to be set before the reset, because the tracer holds only the stream's address and has
    // no other way to learn that it went.
    auto audio = std::make_unique<FakeFeedbackStream>(44100.f);
    FakeFeedbackStream value(44100.f);
    SetData(kAudio, audio->Address());
    SetData(kValue, value.Address());
    SetData(kAudio, std::vector<std::uint8_t>(8, 0));
    audio.reset();
    EXPECT_EQ(tracer->GetRecord(0), nullptr);
    EXPECT_FALSE(tracer->isTimerRunning());
    value.Push(1000, 0.5f);
    // Called by hand because the timer is stopped. With one of its streams gone the tracer leaves
    // the other alone too, so all 1000 values stay waiting.
    tracer->timerCallback();
    tracer->ReadStreams();
    EXPECT_EQ(value.Waiting(), 1000u);
}

TEST_F(FeedbackTracersTest, StreamTracerBuildErrors)
{
    struct Case
    {
        std::string attributes;
        std::string children;
        std::string error;
    };
    const std::string both = R"(<multiple_params param="Audio" title="AudioStream0"/>)"
                             R"(<multiple_params param="Value" title="ValStream0"/>)";
    // Each case departs from a valid build in one respect: no count of value streams, a parameter
    // that isn't data, a missing child, a time span too long or zero, a malformed colour. Error()
    // is searched for the text, so whatever surrounds it is free to change.
    const Case cases[] = {
        {R"(nb-audio-streams="2")", both, "T: You must specify at least one stream"},
        {R"(nb-audio-streams="1" nb-val-streams="1")",
         R"(<multiple_params param="Audio" title="AudioStream0"/><multiple_params param="Plain" title="ValStream0"/>)",
         "StreamFeedbackTracer : Plain param must be a stream data."},
        {R"(nb-audio-streams="1" nb-val-streams="1")", R"(<multiple_params param="Audio" title="AudioStream0"/>)",
         "T: Missing required parameter"},
        {R"(nb-audio-streams="1" nb-val-streams="1" nb-seconds-shown="40")", both,
         "attribute nb-seconds-shown too big: 40"},
        {R"(nb-audio-streams="1" nb-val-streams="1" nb-seconds-shown="0")", both,
         "T: nb-seconds-shown must be above 0"},
        {R"(nb-audio-streams="1" nb-val-streams="1" ValStream0-color="nope")", both, "Attribute color malformed nope"},
    };
    for (const Case& c : cases)
    {
        const std::string xml = R"(<streamfeedbacktracer title="T" x="0" y="0" w="400" h="100" )" + c.attributes +
                                ">" + c.children + "</streamfeedbacktracer>";
        EXPECT_FALSE(Build(xml)) << xml;
        EXPECT_NE(Error().find(c.error), std::string::npos) << xml << ": " << Error();
    }
    // The colours and the bipolar flag, and the defaults.
    StreamFeedbackTracer* tracer =
        Tracer(R"(nb-audio-streams="1" nb-val-streams="1" bipolar="1" ValStream0-color="FF00FF00")");
    ASSERT_NE(tracer, nullptr) << Error();
    EXPECT_TRUE(tracer->IsBipolar());
    // Audio streams are numbered before value streams, so 0 is AudioStream0 with its default
    // colour and 1 is ValStream0 with the one given. The hex digits start with alpha.
    EXPECT_EQ(tracer->GetColour(0), juce::Colour(0xFFFFE4C4u));
    EXPECT_EQ(tracer->GetColour(1), juce::Colour(0xFF00FF00u));
    EXPECT_TRUE(tracer->IsOpenGLRendered());
}

// ---- The feedback tracer ----

std::vector<std::uint8_t> Floats(const std::vector<float>& values)
{
    // The values' own bytes in memory order, with no conversion. The copy is skipped for an empty
    // list, whose data() may be null.
    std::vector<std::uint8_t> bytes(values.size() * sizeof(float));
    if (!values.empty())
        std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

TEST_F(FeedbackTracersTest, RunsOnOneLineShareSegmentsOfAtMostEightSteps)
{
    FeedbackTracer* tracer = Trace(R"(feedback-history-size="100")");
    ASSERT_NE(tracer, nullptr) << Error();
    std::vector<float> ramp;
    for (int i = 0; i < 40; ++i)
        ramp.push_back(0.01f * static_cast<float>(i));
    SetData(kFeedback, Floats(ramp));
    EXPECT_EQ(tracer->GetTotal(), 40u);
    const auto& history = tracer->GetHistory();
    float steps = 0.f;
    // Starts at 1 because the first entry is only a starting point with no step of its own.
    for (std::size_t i = 1; i < history.size(); ++i)
    {
        EXPECT_LE(history[i].steps, 8.f) << i;
        steps += history[i].steps;
    }
    EXPECT_EQ(steps, 40.f); // the first value twice: a segment of no step, then one of one
    // The first value makes two entries. The other 39 steps lie on one line and split into 8 + 8 +
    // 8 + 8 + 7, five more, which stays within the bound of 8.
    EXPECT_LE(history.size(), 2u + 40u / 8u + 1u);
    EXPECT_FLOAT_EQ(history.back().value, 0.39f);

    // One outlier breaks the run: it starts a segment and the next value another.
    const std::size_t before = history.size();
    SetData(kFeedback, Floats({0.40f, 0.9f, 0.42f}));
    // Three values add only two segments: 0.40 continues the ramp and fits in the last segment,
    // which had 7 of its 8 steps. 0.9 leaves the line, and 0.42 doesn't lie on the line from 0.40
    // to 0.9.
    ASSERT_EQ(history.size(), before + 2);
    EXPECT_FLOAT_EQ(history[history.size() - 2].value, 0.9f);
    EXPECT_FLOAT_EQ(history.back().value, 0.42f);
}

TEST_F(FeedbackTracersTest, ThePartlyDroppedFrontKeepsItsLine)
{
    FeedbackTracer* tracer = Trace(R"(feedback-history-size="100")");
    ASSERT_NE(tracer, nullptr) << Error();
    // One line: value i is 0.01 i. After 150 values the first 50 are gone and the front lies on the line.
    std::vector<float> values;
    for (int i = 0; i < 150; ++i)
        values.push_back(0.01f * static_cast<float>(i));
    // The first 100 values fill the history exactly; the 50 that follow push the oldest 50 out.
    SetData(kFeedback, Floats({values.begin(), values.begin() + 100}));
    SetData(kFeedback, Floats({values.begin() + 100, values.end()}));
    EXPECT_EQ(tracer->GetTotal(), 100u);
    const auto& history = tracer->GetHistory();
    float steps = 0.f;
    for (const auto& s : history)
        steps += s.steps;
    EXPECT_FLOAT_EQ(steps, 100.f);
    // Values 50 to 149 are the 100 kept, and the front is the point their first step starts from,
    // value 49. It falls inside an eight-step segment, so it has to be worked out along the line,
    // hence the wider tolerance than at the back.
    EXPECT_NEAR(history.front().value, 0.49f, 1e-4f);
    EXPECT_NEAR(history.back().value, 1.49f, 1e-5f);
}

TEST_F(FeedbackTracersTest, ByteDataAndTheFlatHistory)
{
    FeedbackTracer* bytes = Trace(R"(feedback-data-type="byte" feedback-history-size="16")");
    ASSERT_NE(bytes, nullptr) << Error();
    EXPECT_TRUE(bytes->IsByteData());
    SetData(kFeedback, {0, 128, 0, 255});
    const auto& history = bytes->GetHistory();
    // No three of these values lie on a line, so each gets a segment, plus the starting point at
    // index 0. Bytes are divided by 255: 128 gives 0.50196 and 255 gives 1.
    ASSERT_EQ(history.size(), 5u);
    EXPECT_FLOAT_EQ(history[1].value, 0.f);
    EXPECT_NEAR(history[2].value, 0.50196f, 1e-5f);
    EXPECT_FLOAT_EQ(history[4].value, 1.f);

    // A full history of 0.5 stops asking for repaints until a value changes.
    FeedbackTracer* flat = Trace(R"(feedback-history-size="64")");
    ASSERT_NE(flat, nullptr) << Error();
    SetData(kFeedback, Floats(std::vector<float>(64, 0.5f)));
    EXPECT_FLOAT_EQ(flat->GetFlatValue(), 0.5f);
    // Taken once the history is full of one value, since only then does a further equal value
    // leave the picture unchanged. Two updates of 0.5 add no request; the 0.7 adds one and ends
    // the flat state.
    const int requests = flat->GetRepaintRequests();
    SetData(kFeedback, Floats(std::vector<float>(8, 0.5f)));
    SetData(kFeedback, Floats(std::vector<float>(8, 0.5f)));
    EXPECT_EQ(flat->GetRepaintRequests(), requests);
    SetData(kFeedback, Floats({0.7f}));
    EXPECT_EQ(flat->GetRepaintRequests(), requests + 1);
    EXPECT_EQ(flat->GetFlatValue(), FeedbackTracer::kNoFlatValue);
}

TEST_F(FeedbackTracersTest, SlotsSetTheColourThePolarityAndHideTheTrace)
{
    FeedbackTracer* tracer = Trace(R"(feedback-history-size="50")");
    ASSERT_NE(tracer, nullptr) << Error();
    ASSERT_TRUE(tracer->CreateSlot("SetFeedbackColor"));
    ASSERT_TRUE(tracer->CreateSlot("SetBipolar"));
    ASSERT_TRUE(tracer->CreateSlot("SetUnipolar"));
    ASSERT_TRUE(tracer->CreateSlot("ShowFeedback"));
    tracer->SetFeedbackColour(JuceVelquinLib::ParseHexColour("FF00FF00"));
    EXPECT_EQ(tracer->GetFeedbackColour(), juce::Colour(0xFF00FF00u));
    tracer->SetFeedbackColour(JuceVelquinLib::ParseHexColour("green!"));
    // A malformed colour doesn't fail here: it parses to white with zero alpha, so the trace
    // becomes transparent.
    EXPECT_EQ(tracer->GetFeedbackColour(), juce::Colour(0x00FFFFFFu));
    SetData(kFeedback, Floats({0.1f, 0.2f, 0.8f}));
    ASSERT_NE(tracer->GetTotal(), 0u);
    tracer->ShowFeedback(false);
    // Hiding also empties the history, so showing the trace again starts from nothing: the total
    // below is 1, not 4.
    EXPECT_EQ(tracer->GetTotal(), 0u);
    EXPECT_TRUE(tracer->GetHistory().empty());
    SetData(kFeedback, Floats({0.1f}));
    EXPECT_EQ(tracer->GetTotal(), 0u); // hidden: updates are ignored
    tracer->ShowFeedback(true);
    SetData(kFeedback, Floats({0.1f}));
    EXPECT_EQ(tracer->GetTotal(), 1u);
    tracer->SetBipolar(true);
    EXPECT_TRUE(tracer->IsBipolar());
}

TEST_F(FeedbackTracersTest, TheHistorySizeComesFromTheDataAndZeroDrawsNoTrace)
{
    // None given: the byte size of the parameter's data.
    FeedbackTracer* sized = Trace();
    ASSERT_NE(sized, nullptr) << Error();
    EXPECT_EQ(sized->GetHistorySize(), 100u);

    // An opaque colour, so that any trace drawn would leave pixels with alpha above 0.
    FeedbackTracer* tracer = Trace(R"(feedback-color="FFFF0000")");
    ASSERT_NE(tracer, nullptr) << Error();
    tracer->SetHistorySize(0);
    // Values that jump up and down would cross much of the height if they were drawn. With a size
    // of 0 the whole image has to stay transparent.
    SetData(kFeedback, Floats({0.9f, 0.1f, 0.9f, 0.1f}));
    const juce::Image image = tracer->RenderToImage();
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 0) << x << "," << y;
}

TEST_F(FeedbackTracersTest, FeedbackTracerBuildError)
{
    // Only float and byte data are exercised above; an unknown type name fails the build with the
    // widget's title in front of the message.
    EXPECT_FALSE(Build(R"(<feedbacktracer title="F" x="0" y="0" w="200" h="100" param="Feedback" )"
                       R"(feedback-data-type="int"/>)"));
    EXPECT_NE(Error().find("F: feedback-data-type unknown: int"),
              std::string::npos)
        << Error();
}

} // namespace
} // namespace Velquin::Testing
