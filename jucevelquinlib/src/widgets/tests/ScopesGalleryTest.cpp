// The scopes' gallery (gallery/scopes.xml): the software oscilloscope over a 48 kHz stream of a 100 Hz sine,
// its clock stepped by the test, and three feedback tracers fed a slow sine (bipolar), a ramp (pretty) and a
// rise and fall (filled); compared with the approved PNG.
#include "FakeFeedbackStream.h"
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/FeedbackTracer.h"
#include "jucevelquinlib/src/widgets/Oscilloscope.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::FeedbackTracer;
using JuceVelquinLib::Oscilloscope;

// Paints an oscilloscope and three feedback tracers off screen and compares the image with an
// approved one. All input passes through the parameter table: the scope gets its frequencies and
// the address of a fake stream, and each tracer gets 64 floats, which Bytes copies into raw bytes
// because the table carries nothing else for them. The scope reads the stream when refreshed,
// under a clock that the test moves itself, so the picture is the same on every run.
std::vector<std::uint8_t> Bytes(const std::vector<float>& values)
{
    std::vector<std::uint8_t> bytes(values.size() * sizeof(float));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

class ScopesGallery : public WidgetFixture
{
protected:
    ShippedFontsFolder mFonts;
};

TEST_F(ScopesGallery, ScopeAndTracers)
{
    // Adds a data parameter of a fixed size, filled with zeros. The 256 bytes of the tracers hold
    // 64 floats of 4 bytes, and the 16 of the frequencies hold four.
    const auto data = [&](std::int32_t id, const std::string& name, std::size_t size) {
        TestParam& param = AddParam(id, name);
        param.data = true;
        param.bytes.assign(size, 0);
    };
    data(1, "Output Stream", 8);
    data(2, "Scope Frequencies", 16);
    data(3, "Env1", 256);
    data(4, "Env2", 256);
    data(5, "Env3", 256);
    mRoot = std::make_unique<UI::SmartComponent>("root");
    mRoot->setSize(420, 240);
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
    mBuilder->names = mNames;
    const std::string folder = VELQUIN_TEST_DATA_DIR "/../../src/widgets/tests/gallery";
    Resources::Instance().AddNewResourcesPath(folder + "/");
    ASSERT_TRUE(mBuilder->BuildUI(folder + "/scopes.xml", "", false)) << mBuilder->GetLastError();
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);

    Oscilloscope* scope = Find<Oscilloscope>("Scope");
    ASSERT_NE(scope, nullptr);
    std::int64_t now = 0;
    // The clock reads now by reference, so moving the variable is enough for the scope to see a
    // later time.
    scope->SetClock([&now] { return now; });
    scope->UpdateChildrenBounds();
    FakeFeedbackStream stream(48000.f);
    const float frequency[4] = {100.f, 0.f, 0.f, 0.f};
    // The 100 Hz goes in before the stream's address; the period text checked below is its
    // inverse, 0.01 s.
    mTable.SetData(1, 2, frequency, sizeof(frequency));
    const std::vector<std::uint8_t> address = stream.Address();
    mTable.SetData(1, 1, address.data(), address.size());
    // 9600 samples at 48000 Hz are 0.2 s, or 20 periods of 480 samples. The phase of 2 radians
    // keeps the sine from starting at a zero crossing.
    std::vector<float> sine(9600);
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.5f * std::sin(6.2831853f * 100.f * static_cast<float>(i) / 48000.f + 2.f);
    stream.Push(sine);
    for (int i = 0; i < 4; ++i)
    {
        // Time moves before each refresh, so no two refreshes see the same clock value.
        now += 20'000'000;
        scope->Refresh();
    }
    ASSERT_GT(scope->GetBuiltDisplays(), 0);
    EXPECT_EQ(scope->GetSampleRateText(), "Sample rate : 48000.000000 Hz");
    EXPECT_EQ(scope->GetPeriodText(), "Period : 0.010000 s");

    std::vector<float> slow, ramp, rise;
    for (int i = 0; i < 64; ++i)
    {
        // The slow sine stays between 0.1 and 0.9 and makes about two turns in 64 steps.
        slow.push_back(0.5f + 0.4f * std::sin(static_cast<float>(i) * 0.2f));
        // The remainder restarts the ramp at step 32, so it climbs twice from 0.5 to about 0.98.
        ramp.push_back(0.5f + 0.5f * static_cast<float>(i % 32) / 32.f);
        // 63 steps of 0.098 are about 6.17 radians, just under one turn: up to 0.95, down to 0.15
        // and back towards 0.55.
        rise.push_back(0.55f + 0.4f * std::sin(static_cast<float>(i) * 0.098f));
    }
    // Ids 3, 4 and 5 are the parameters Env1, Env2 and Env3 added above.
    for (const auto& [id, values] : {std::pair{3, slow}, std::pair{4, ramp}, std::pair{5, rise}})
    {
        const std::vector<std::uint8_t> bytes = Bytes(values);
        mTable.SetData(1, id, bytes.data(), bytes.size());
    }
    EXPECT_EQ(Find<FeedbackTracer>("Bipolar")->GetTotal(), 64u);
    EXPECT_TRUE(Find<FeedbackTracer>("Filled")->IsWithAlpha());

    const juce::Image image = PaintImage(420, 240, [&](juce::Graphics& g) { mRoot->paintEntireComponent(g, false); });
    EXPECT_TRUE(MatchesApproved(image, "scopes_gallery", 12, 120));
}

} // namespace
} // namespace Velquin::Testing
