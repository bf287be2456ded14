// The time rulers' gallery (gallery/time_rulers_gallery.xml): a plain ruler, synced rulers at 16 and 32
// zoomed onto bar 3 with their bar, beat and step labels, a long ruler keeping every fourth bar label and a
// triplet ruler; compared with the approved PNG.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/SyncedTimeRuler.h"

#include <boost/any.hpp>

#include <string>
#include <tuple>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::SyncedTimeRuler;

class TimeRulersGallery : public WidgetFixture
{
protected:
    ShippedFontsFolder mFonts;
};

TEST_F(TimeRulersGallery, PlainAndSyncedRulers)
{
    mRoot = std::make_unique<UI::SmartComponent>("root");
    mRoot->setSize(800, 470);
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
    const std::string gallery = VELQUIN_TEST_DATA_DIR "/../../src/widgets/tests/gallery/time_rulers_gallery.xml";
    ASSERT_TRUE(mBuilder->BuildUI(gallery, "", false)) << mBuilder->GetLastError();

    // Bar 3's second beat at zoom 16 (B, C), the start at zoom 4 (E).
    for (const auto& [name, visible, offset, width, x] :
         {std::tuple<const char*, double, double, int, int>{"RulerB", 1.0 / 16.0, 0.5625, 12160, -6840},
          {"RulerC", 1.0 / 16.0, 0.5625, 12160, -6840},
          {"RulerE", 0.25, 0.0, 3040, 0}})
    {
        auto* ruler = Find<SyncedTimeRuler>(name);
        ASSERT_NE(ruler, nullptr) << name;
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(ruler->GetSlot("NewZoom", entry));
        boost::any_cast<std::function<void(double, double)>>(entry.value)(visible, offset);
        EXPECT_EQ(ruler->getWidth(), width) << name;
        EXPECT_EQ(ruler->getX(), x) << name;
        EXPECT_TRUE(ruler->GetLabelLevels()[3]) << name;
    }
    EXPECT_EQ(Find<SyncedTimeRuler>("RulerB")->GetStepLabel(39), "3.2.4");
    EXPECT_EQ(Find<SyncedTimeRuler>("RulerC")->GetStepLabel(78), "3.2.4");
    EXPECT_FALSE(Find<SyncedTimeRuler>("RulerD")->GetLabelLevels()[0]);

    const juce::Image image = PaintImage(800, 470, [&](juce::Graphics& g) { mRoot->paintEntireComponent(g, false); });
    EXPECT_TRUE(MatchesApproved(image, "time_rulers_gallery", 12, 200));
}

} // namespace
} // namespace Velquin::Testing
