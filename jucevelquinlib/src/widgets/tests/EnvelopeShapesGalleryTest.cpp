// The envelope shapes' gallery (gallery/envelope_shapes.xml) over parameters set here: the ADSR envelope in
// its four display states (sustain line, fake and bound curves, phase dots), the envelope editor, the
// modulation curve, the envelope mixer with a highlighted segment and the graduation's four styles;
// compared with the approved PNG.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/ADSREnvelope.h"
#include "jucevelquinlib/src/widgets/EnvelopeMixer.h"

#include <boost/any.hpp>

#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ADSREnvelope;
using JuceVelquinLib::EnvelopeMixer;

class EnvelopeShapesGallery : public WidgetFixture
{
protected:
    ShippedFontsFolder mFonts;
};

TEST_F(EnvelopeShapesGallery, LooksOfEveryShape)
{
    std::int32_t id = 1;
    // AddParam receives the current id and the counter then moves on, so ids follow the order of
    // the calls: the A group takes 1 to 9, the B group 10 to 18.
    const auto add = [&](const std::string& name, float value) -> TestParam& { return AddParam(id++, name, value); };
    for (const std::string prefix : {"A", "B", "C", "D"})
    {
        add(prefix + "Attack", 0.55f);
        add(prefix + "Decay", 0.7f);
        add(prefix + "Sustain", 0.5f);
        add(prefix + "Release", 0.9f);
        add(prefix + "Peak", 0.95f);
        add(prefix + "Delay", 0.2f);
        // At this point id is still the number the next add will use, so the mapping belongs to
        // the Curve parameter added right below (id 7 for prefix A). Moving this line or slipping
        // another add in between would attach it to a different parameter.
        mExtras.mappings[id] = MappingTools::Mapping(-6.0f, 6.0f);
        add(prefix + "Curve", 0.25f);
        add(prefix + "Phase", 0.75f).items = {"Delay", "Attack", "Decay", "Sustain", "Release"};
        add(prefix + "PhasePos", 0.5f);
    }
    // The order is the one the envelope editor reads: levels and times alternating from level 1 to
    // level 5, then the switched time 4 and the switch, which is off here.
    const float envelope[] = {0.1f, 0.3f, 0.95f, 0.4f, 0.55f, 0.6f, 0.55f, 0.5f, 0.05f, 0.9f, 0.0f};
    for (int i = 0; i < 11; ++i)
        add("Env" + std::to_string(i), envelope[i]);
    const float modulation[] = {0.15f, 0.8f, 0.25f, 0.9f};
    for (int i = 0; i < 4; ++i)
        add("Mod" + std::to_string(i), modulation[i]);
    // Five points as x, y pairs: the first four lie at or near the corners of the square, the
    // fifth near its middle.
    const float mixer[] = {0.0f, 0.0f, 0.9f, 0.1f, 1.0f, 1.0f, 0.2f, 0.8f, 0.5f, 0.45f};
    for (int i = 0; i < 5; ++i)
    {
        add("MixX" + std::to_string(i), mixer[2 * i]);
        add("MixY" + std::to_string(i), mixer[2 * i + 1]);
    }

    const std::string folder = VELQUIN_TEST_DATA_DIR "/../../src/widgets/tests/gallery";
    Resources::Instance().AddNewResourcesPath(folder + "/");
    mRoot = std::make_unique<UI::SmartComponent>("root");
    mRoot->setSize(720, 420);
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
    mBuilder->names = mNames;
    ASSERT_TRUE(mBuilder->BuildUI(folder + "/envelope_shapes.xml", "", false)) << mBuilder->GetLastError();

    const char* names[] = {"AdsrA", "AdsrB", "AdsrC", "AdsrD"};
    for (int i = 0; i < 4; ++i)
    {
        auto* adsr = Find<ADSREnvelope>(names[i]);
        ASSERT_NE(adsr, nullptr) << names[i];
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(adsr->GetSlot("adsrenvelope_status", entry));
        // The slot takes a zero-based envelope index and a state. The any_cast needs exactly this
        // signature and throws on a different one.
        boost::any_cast<std::function<void(int, int)>>(entry.value)(i, i);
        EXPECT_EQ(adsr->GetDisplayState(), i);
    }
    auto* mix = Find<EnvelopeMixer>("Mixer");
    ASSERT_NE(mix, nullptr);
    UI::SignalSlotEntry entry;
    // Slot names count segments from 1, so this one highlights the segment with index 1.
    ASSERT_TRUE(mix->GetSlot("segment-2-hl", entry));
    boost::any_cast<std::function<void()>>(entry.value)();

    const juce::Image image = PaintImage(720, 420, [&](juce::Graphics& g) { mRoot->paintEntireComponent(g, false); });
    EXPECT_TRUE(MatchesApproved(image, "envelope_shapes_gallery", 12, 200));
}

} // namespace
} // namespace Velquin::Testing
