// The curve editors' gallery (gallery/curve_gallery.xml) over parameters set here: the basic editor's
// glowing line and fill with fixed or free ends and a gap, the velocity editor's points and its velocity
// marks at full and fading intensity; compared with the approved PNG.
#include "PointDragSupport.h"
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/BasicCurveEditor.h"
#include "jucevelquinlib/src/widgets/VelocityCurveEditor.h"

#include <string>
#include <utility>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::BasicCurveEditor;
using JuceVelquinLib::VelocityCurveEditor;

class CurveGallery : public WidgetFixture
{
protected:
    // A velocity editor's parameters under `prefix`: 8 pairs, `points` of them given, the count at their number.
    void Velocity(const std::string& prefix, std::int32_t base, const std::vector<std::pair<float, float>>& points)
    {
        for (int k = 0; k < VelocityCurveEditor::kIndicators; ++k)
            AddParam(base + k, prefix + "Vel" + std::to_string(k), 0.0f);
        TestParam& count = AddParam(base + 128, prefix + "Count", static_cast<float>(points.size()) / 8.0f);
        for (int i = 0; i <= 8; ++i)
            count.items.push_back(std::to_string(i));
        for (int i = 0; i < 8; ++i)
        {
            const std::pair<float, float> p =
                i < static_cast<int>(points.size()) ? points[static_cast<std::size_t>(i)] : std::pair{1.0f, 1.0f};
            AddParam(base + 130 + 2 * i, prefix + "X" + std::to_string(i), p.first);
            AddParam(base + 131 + 2 * i, prefix + "Y" + std::to_string(i), p.second);
        }
    }

    // Clicks at each place on the empty area of `editor`.
    static void Click(BasicCurveEditor& editor, const std::vector<juce::Point<float>>& places)
    {
        for (const juce::Point<float> place : places)
            Drag(editor, place, place);
    }

    ShippedFontsFolder mFonts;
};

TEST_F(CurveGallery, LooksOfBothEditors)
{
    Velocity("C", 1000, {{0.0f, 0.1f}, {0.3f, 0.55f}, {0.65f, 0.7f}, {1.0f, 0.95f}});
    Velocity("D", 2000, {{0.0f, 0.0f}, {0.5f, 0.2f}, {0.8f, 0.85f}, {1.0f, 1.0f}});

    mRoot = std::make_unique<UI::SmartComponent>("root");
    mRoot->setSize(600, 470);
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
    mBuilder->names = mNames;
    const std::string gallery = VELQUIN_TEST_DATA_DIR "/../../src/widgets/tests/gallery/curve_gallery.xml";
    ASSERT_TRUE(mBuilder->BuildUI(gallery, "", false)) << mBuilder->GetLastError();

    auto* a = Find<BasicCurveEditor>("CurveA");
    auto* b = Find<BasicCurveEditor>("CurveB");
    auto* c = Find<VelocityCurveEditor>("VelC");
    auto* d = Find<VelocityCurveEditor>("VelD");
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr && d != nullptr);
    Click(*a, {{60.0f, 40.0f}, {130.0f, 120.0f}, {200.0f, 70.0f}});
    b->ConstrainPoint(0, 0, 150);
    b->ConstrainPoint(1, 270, 30);
    Click(*b, {{90.0f, 60.0f}, {170.0f, 140.0f}});
    EXPECT_EQ(a->GetNbPoints(), 5);
    EXPECT_EQ(b->GetNbPoints(), 4);
    EXPECT_EQ(c->GetNbPoints(), 4);

    // C: velocities 40, 80 and 120 at full intensity, then one more that fades for 10 ticks.
    for (const auto& [k, v] : {std::pair<int, float>{0, 40.0f / 127.0f}, {1, 80.0f / 127.0f}, {2, 120.0f / 127.0f}})
        mTable.SetValue(0, 1000 + k, v);
    mTable.SetValue(0, 1003, 100.0f / 127.0f);
    // D: a spread of velocities, older ones faded further.
    for (int k = 0; k < 12; ++k)
    {
        mTable.SetValue(0, 2000 + k, static_cast<float>(10 + 10 * k) / 127.0f);
        d->timerCallback();
    }
    EXPECT_EQ(d->GetIntensity(0), 8);
    EXPECT_EQ(d->GetIntensity(11), 19);
    for (int tick = 0; tick < 10; ++tick)
        c->timerCallback();
    for (int k = 0; k < 3; ++k)
        mTable.SetValue(0, 1000 + k, static_cast<float>(40 * (k + 1)) / 127.0f);
    EXPECT_EQ(c->GetIntensity(0), 20);
    EXPECT_EQ(c->GetIntensity(3), 10);

    const juce::Image image = PaintImage(600, 470, [&](juce::Graphics& g) { mRoot->paintEntireComponent(g, false); });
    EXPECT_TRUE(MatchesApproved(image, "curve_gallery", 12, 200));
    c->stopTimer();
    d->stopTimer();
}

} // namespace
} // namespace Velquin::Testing
