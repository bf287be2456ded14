// The oscilloscopes built from GUI XML over a stream the test fills, their clock injected: display periods,
// triggers, reading what the time allows, the silent stream, forgetting a stream that goes, the short
// frequency block, the software scope's texts and the build errors.
#include "FakeFeedbackStream.h"
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/widgets/Oscilloscope.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::OpenGLOscilloscope;
using JuceVelquinLib::Oscilloscope;

constexpr std::int32_t kStream = 3;
constexpr std::int32_t kFrequencies = 4;
constexpr std::int32_t kPlain = 5;
constexpr std::int32_t kEngine = 1; // the notification kind of the plug-in's side
// 20 ms in nanoseconds, the unit of the injected clock: at 48000 Hz one tick is worth 960 samples.
constexpr std::int64_t kTick = 20'000'000;

// Packs the floats in the machine's own byte order, four bytes each, which is the form the scope
// reads its frequency block in.
std::vector<std::uint8_t> FloatBytes(const std::vector<float>& values)
{
    std::vector<std::uint8_t> bytes(values.size() * sizeof(float));
    // An empty vector may return a null data(), and memcpy must not be given a null pointer even
    // for zero bytes.
    if (!values.empty())
        std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

class OscilloscopeTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        TestParam& stream = AddParam(kStream, "Stream");
        stream.data = true;
        // Eight zero bytes stand for a null stream address, so a scope starts with no stream to
        // read.
        stream.bytes.assign(8, 0);
        TestParam& frequencies = AddParam(kFrequencies, "Frequencies");
        frequencies.data = true;
        // Room for four floats: the scope sizes its frequency list by this block, and the short
        // block test counts on finding four entries.
        frequencies.bytes.assign(16, 0);
        AddParam(kPlain, "Plain");
    }

    // Builds a fresh scope of the given tag and returns null when the build fails, so that callers
    // can assert on the pointer and print Error(). The stream has to come first among the
    // multiple_params and the frequencies second.
    Oscilloscope* Scope(const std::string& tag = "oscilloscope", const std::string& attributes = std::string())
    {
        if (!Build("<" + tag + R"( title="S" x="0" y="0" w="200" h="100" param="Stream" )" + attributes +
                   R"(><multiple_params param="Stream"/><multiple_params param="Frequencies"/></)" + tag + ">"))
            return nullptr;
        Oscilloscope* scope = Find<Oscilloscope>("S");
        if (scope != nullptr)
        {
            // The clock reads the fixture's mNow at each call, so a test moves time just by
            // changing that member.
            scope->SetClock([this] { return mNow; });
            scope->UpdateChildrenBounds();
        }
        return scope;
    }
    void SetData(std::int32_t id, const std::vector<std::uint8_t>& bytes)
    {
        mTable.SetData(kEngine, id, bytes.data(), bytes.size());
    }
    // The root on the desktop: the scope then counts as showing.
    void Show()
    {
        mRoot->addToDesktop(0);
        mRoot->setVisible(true);
    }
    // One 20 ms tick of the refresh timer.
    void Tick(Oscilloscope& scope)
    {
        // Time moves before the refresh, because the scope reads as many samples as the time since
        // its last read allows. Calling Refresh by hand keeps the tests free of the real timer.
        mNow += kTick;
        scope.Refresh();
    }

    std::int64_t mNow = 1'000'000'000;
};

TEST_F(OscilloscopeTest, DisplayPeriodsHoldWholeCyclesOfEveryFrequencyUpToEightyMilliseconds)
{
    struct Case
    {
        std::vector<float> frequencies;
        float seconds;
    };
    // The period must hold a whole number of cycles of each positive frequency. 50 and 100 Hz have
    // cycles of 0.02 and 0.01 s, so 0.02 s holds one and two of them. 10 Hz would need 0.1 s and
    // is held at 0.08 s.
    const Case cases[] = {
        {{100.f}, 0.01f},
        {{10.f}, 0.08f},              // 0.1 s is past the limit
        {{100.f, 200.f}, 0.01f},      // 0.005 divides 0.01
        {{0.f, -50.f}, 0.02f},        // none counts: the period stays
        {{50.f, 0.f, 100.f}, 0.02f},  // zeros are no frequency
    };
    for (const Case& c : cases)
    {
        // A new scope for each case starts at 0.02 s again, which is what lets the case without a
        // positive frequency show that the period was left as it was.
        Oscilloscope* scope = Scope();
        ASSERT_NE(scope, nullptr) << Error();
        EXPECT_FLOAT_EQ(scope->GetPeriodSeconds(), 0.02f);
        EXPECT_EQ(scope->GetPeriodSamples(), 882); // the default 44100 Hz
        SetData(kFrequencies, FloatBytes(c.frequencies));
        scope->ComputeDisplayPeriod();
        EXPECT_NEAR(scope->GetPeriodSeconds(), c.seconds, 1e-6f) << c.frequencies.size() << " " << c.frequencies[0];
        // The expected count is worked out from the scope's own float period, not from the case's
        // decimal: the floor of a product so near a whole number could otherwise differ by one
        // sample.
        EXPECT_EQ(scope->GetPeriodSamples(), static_cast<int>(std::floor(scope->GetPeriodSeconds() * 44100.f)));
    }
}

TEST_F(OscilloscopeTest, AShortFrequencyBlockFillsWhatItHoldsAndClearsTheRest)
{
    Oscilloscope* scope = Scope();
    ASSERT_NE(scope, nullptr) << Error();
    ASSERT_EQ(scope->GetFrequencies().size(), 4u);
    SetData(kFrequencies, FloatBytes({10.f, 10.f, 10.f, 10.f}));
    // The full block before this one matters: if the last three entries kept their 10 Hz, the
    // period below could not come out as the 0.01 s of 100 Hz alone.
    SetData(kFrequencies, FloatBytes({100.f}));
    EXPECT_EQ(scope->GetFrequencies(), (std::vector<float>{100.f, 0.f, 0.f, 0.f}));
    scope->ComputeDisplayPeriod();
    EXPECT_FLOAT_EQ(scope->GetPeriodSeconds(), 0.01f);
    // A block longer than the list: the list keeps its size.
    SetData(kFrequencies, FloatBytes({1.f, 2.f, 3.f, 4.f, 5.f, 6.f}));
    EXPECT_EQ(scope->GetFrequencies(), (std::vector<float>{1.f, 2.f, 3.f, 4.f}));
}

TEST_F(OscilloscopeTest, TheStreamsRateSetsThePeriodAndTheTimeSetsWhatIsRead)
{
    Oscilloscope* scope = Scope();
    ASSERT_NE(scope, nullptr) << Error();
    EXPECT_TRUE(scope->IsInitPolling());
    FakeFeedbackStream stream(48000.f);
    SetData(kStream, stream.Address());
    EXPECT_EQ(scope->GetStream(), &stream);
    EXPECT_TRUE(scope->isTimerRunning());
    EXPECT_EQ(scope->GetSampleRateText(), "Sample rate : 48000.000000 Hz");
    EXPECT_EQ(scope->GetPeriodText(), "Period : 0.020000 s");
    // 0.02 s at the stream's 48000 Hz, no longer the 882 samples of the default rate.
    EXPECT_EQ(scope->GetPeriodSamples(), 960);
    EXPECT_EQ(scope->GetHistoryLimit(), 2 * 960 + 4);

    // More than the 5760 samples that the next two reads take, so the time and not the supply
    // limits them.
    stream.Push(10000, 0.25f);
    Tick(*scope); // 20 ms at 48 kHz
    EXPECT_EQ(scope->GetHistory().size(), 960u);
    // Five ticks are 100 ms, or 4800 samples. Called directly, ReadStream lets the history grow to
    // 5760 samples, beyond the limit of 1924 checked above.
    mNow += 5 * kTick; // a late tick reads what its time holds
    scope->ReadStream();
    EXPECT_EQ(scope->GetHistory().size(), 960u + 4800u);
    // A clock that stalled for seconds asks for no more than the stream's ring holds.
    stream.Push(100000, 0.f);
    // Ten seconds would be 480000 samples at this rate; the bound below lets this read add 9601 at
    // most.
    mNow += 10'000'000'000;
    scope->ReadStream();
    EXPECT_LE(scope->GetHistory().size(), 960u + 4800u + 9601u);
}

TEST_F(OscilloscopeTest, TriggersOnTheMiddleOfAOneSidedSignalAndOnARisingZeroCrossing)
{
    struct Case
    {
        float offset;
        float amplitude;
        float level;
    };
    // The waves span 0.2 to 0.8, -1 to 1 and -0.8 to -0.2. One that stays on one side of zero
    // triggers on its middle, the one that crosses zero on zero itself.
    const Case cases[] = {{0.5f, 0.3f, 0.5f}, {0.f, 1.f, 0.f}, {-0.5f, 0.3f, -0.5f}};
    for (const Case& c : cases)
    {
        Oscilloscope* scope = Scope();
        ASSERT_NE(scope, nullptr) << Error();
        Show();
        FakeFeedbackStream stream(48000.f);
        SetData(kStream, stream.Address());
        // 4000 samples outlast the three ticks, which take 2880. A cycle is 480 samples, and the
        // phase of 1 radian keeps the wave from starting right on its trigger level.
        std::vector<float> wave(4000);
        for (std::size_t i = 0; i < wave.size(); ++i)
            wave[i] = c.offset + c.amplitude * std::sin(6.2831853f * 100.f * static_cast<float>(i) / 48000.f + 1.f);
        stream.Push(wave);
        for (int i = 0; i < 3; ++i)
            Tick(*scope);
        ASSERT_GT(scope->GetBuiltDisplays(), 0) << c.offset;
        const float position = scope->GetTriggerPosition();
        const std::vector<float>& h = scope->GetHistory();
        // The position has a fraction: its whole part is the sample before the crossing, and the
        // next sample is the one at or past the level.
        const std::size_t i = static_cast<std::size_t>(position);
        ASSERT_LT(i + 1, h.size());
        // Below zero the test is mirrored: the crossing runs downward, away from zero, so the
        // earlier sample lies above the level.
        if (c.level >= 0.f)
            EXPECT_TRUE(h[i] < c.level && c.level <= h[i + 1]) << c.offset << " at " << position;
        else
            EXPECT_TRUE(h[i] > c.level && c.level >= h[i + 1]) << c.offset << " at " << position;
        // The display starts on the level.
        EXPECT_NEAR(scope->GetDisplay().front(), c.level, 0.02f) << c.offset;
        // The stream is local to this pass while the scope lives on in the fixture, so the scope
        // must let go of the address before the stream is destroyed.
        SetData(kStream, std::vector<std::uint8_t>(8, 0));
    }
}

TEST_F(OscilloscopeTest, ASilentStreamIsDrawnOnceUntilItSoundsOrTheScopeIsShownAgain)
{
    Oscilloscope* scope = Scope();
    ASSERT_NE(scope, nullptr) << Error();
    Show();
    FakeFeedbackStream stream(48000.f);
    SetData(kStream, stream.Address());
    // Enough silence for all the ticks that follow, so no display is missing merely for want of
    // samples.
    stream.Push(20000, 0.f);
    for (int i = 0; i < 8; ++i)
        Tick(*scope);
    EXPECT_EQ(scope->GetBuiltDisplays(), 1);
    for (float v : scope->GetDisplay())
        ASSERT_EQ(v, 0.f);
    // Being shown again allows one more drawing of the silence; the second tick after it proves
    // that it is only one.
    scope->OnShowingChanged(true);
    Tick(*scope);
    Tick(*scope);
    EXPECT_EQ(scope->GetBuiltDisplays(), 2);
    // The silence still waiting is dropped, so that the next ticks reach the sound at once.
    stream.Clear();
    stream.Push(3000, 0.5f);
    Tick(*scope);
    Tick(*scope);
    EXPECT_GE(scope->GetBuiltDisplays(), 3);
}

TEST_F(OscilloscopeTest, ANullAddressForgetsTheStreamBeforeItGoes)
{
    Oscilloscope* scope = Scope();
    ASSERT_NE(scope, nullptr) << Error();
    auto stream = std::make_unique<FakeFeedbackStream>(48000.f);
    SetData(kStream, stream->Address());
    stream->Push(3000, 0.5f);
    Tick(*scope);
    // The history must hold something here, or finding it empty after the null address would prove
    // nothing.
    ASSERT_FALSE(scope->GetHistory().empty());
    // The plug-in publishes a null address, then frees the stream: nothing reads it after.
    SetData(kStream, std::vector<std::uint8_t>(8, 0));
    stream.reset();
    EXPECT_EQ(scope->GetStream(), nullptr);
    EXPECT_TRUE(scope->GetHistory().empty());
    EXPECT_FALSE(scope->isTimerRunning());
    EXPECT_TRUE(scope->IsInitPolling());
    // The stream's memory is already freed: a pointer kept by the scope would be read here.
    for (int i = 0; i < 3; ++i)
        Tick(*scope);
    EXPECT_TRUE(scope->GetHistory().empty());
    // A new stream is read from then on; an empty block forgets it too.
    FakeFeedbackStream next(44100.f);
    SetData(kStream, next.Address());
    EXPECT_EQ(scope->GetStream(), &next);
    SetData(kStream, {});
    EXPECT_EQ(scope->GetStream(), nullptr);
}

TEST_F(OscilloscopeTest, TheSoftwareScopeWritesItsRateAndPeriodAndTheOpenGLOneDrawsNothingOfItsOwn)
{
    Oscilloscope* scope = Scope();
    ASSERT_NE(scope, nullptr) << Error();
    EXPECT_FALSE(scope->IsOpenGLRendered());
    EXPECT_EQ(scope->GetTextColour(), juce::Colour(0xFFAAAAAAu));
    const juce::Image software = scope->RenderToImage();
    int lit = 0;
    // Counts the painted pixels in the corner where the text stands. The low threshold keeps the
    // check independent of the font's exact shapes.
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 150; ++x)
            lit += software.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT(lit, 20); // the rate's text

    Oscilloscope* gl = Scope("opengl_oscilloscope", R"(zoom="2.5")");
    ASSERT_NE(gl, nullptr) << Error();
    EXPECT_NE(dynamic_cast<OpenGLOscilloscope*>(gl), nullptr);
    EXPECT_TRUE(gl->IsOpenGLRendered());
    EXPECT_FLOAT_EQ(gl->GetGain(), 2.5f);
    const juce::Image image = gl->RenderToImage();
    // ASSERT stops at the first painted pixel instead of reporting up to 20000 of them.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 0) << x << "," << y;
}

TEST_F(OscilloscopeTest, BuildErrors)
{
    struct Case
    {
        std::string xml;
        std::string error;
    };
    // The first scope has no multiple_params at all; the second has both, but its frequency source
    // is a plain value and not a data parameter.
    const Case cases[] = {
        {R"(<oscilloscope title="S" x="0" y="0" w="200" h="100" param="Stream"/>)",
         "[Oscilloscope] S needs a stream parameter and a frequency parameter."},
        {R"(<opengl_oscilloscope title="S" x="0" y="0" w="200" h="100" param="Stream">)"
         R"(<multiple_params param="Stream"/><multiple_params param="Plain"/></opengl_oscilloscope>)",
         "[Oscilloscope] Paremeter used for frequencies data is not a data."},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(c.xml)) << c.xml;
        // A search within the error, so text around the message does not matter while its own
        // wording must match letter for letter.
        EXPECT_NE(Error().find(c.error), std::string::npos) << c.xml << ": " << Error();
    }
}

} // namespace
} // namespace Velquin::Testing
