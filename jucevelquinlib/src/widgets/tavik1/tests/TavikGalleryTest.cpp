// The older piano-product velocity widgets' gallery (gallery/tavik_gallery.xml) built as "Tavik"'s
// secondary view: the older velocity editor with fixed ends and fading marks, the browsable editor after a
// factory profile was loaded, and three entries of its profile menu; compared with the approved PNG.
#include "../../tests/WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/tavik1/BrowsableVelocityEditor.h"
#include "jucevelquinlib/src/widgets/tavik1/DeprecatedVelocityCurveEditor.h"

#include <string>
#include <utility>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::BrowsableVelocityEditor;
using JuceVelquinLib::DeprecatedVelocityCurveEditor;
using JuceVelquinLib::VelocityCurvePresetMenu;

// Builds the gallery over a parameter table filled by hand, so that the picture depends only on
// the values given in the test.
class TavikGallery : public WidgetFixture
{
protected:
    // An older velocity editor's parameters under `prefix`: 6 pairs, `points` of them given.
    void Velocity(const std::string& prefix, std::int32_t base, const std::vector<std::pair<float, float>>& points)
    {
        for (int k = 0; k < DeprecatedVelocityCurveEditor::kIndicators; ++k)
            AddParam(base + k, prefix + "Vel" + std::to_string(k), 0.0f);
        // The count travels as a fraction of the six pairs: four points are written as 4 / 6, and
        // the seven items 0 to 6 are its steps.
        TestParam& count = AddParam(base + 128, prefix + "Count", static_cast<float>(points.size()) / 6.0f);
        for (int i = 0; i <= 6; ++i)
            count.items.push_back(std::to_string(i));
        for (int i = 0; i < 6; ++i)
        {
            // Pairs beyond the given points rest at (1, 1).
            const std::pair<float, float> p =
                i < static_cast<int>(points.size()) ? points[static_cast<std::size_t>(i)] : std::pair{1.0f, 1.0f};
            // The pairs start at base + 130, one id after the gap at base + 129, and end with the
            // y at base + 141.
            AddParam(base + 130 + 2 * i, prefix + "X" + std::to_string(i), p.first);
            AddParam(base + 131 + 2 * i, prefix + "Y" + std::to_string(i), p.second);
        }
    }

    ShippedFontsFolder mFonts;
};

TEST_F(TavikGallery, LooksOfTheOlderVelocityWidgets)
{
    // The bases lie 1000 apart, so ids 1000 to 1141 and 2000 to 2141 do not meet, and the prefixes
    // keep the names apart too.
    Velocity("A", 1000, {{0.0f, 0.05f}, {0.3f, 0.5f}, {0.7f, 0.65f}, {1.0f, 0.95f}});
    Velocity("B", 2000, {{0.0f, 0.0f}, {1.0f, 1.0f}});
    mEnv.WriteFile("resources/vel_profiles/Factory/Bent.vel",
                   JuceVelquinLib::FormatVelocityProfile({{0.0f, 0.1f}, {0.35f, 0.2f}, {0.6f, 0.7f}, {1.0f, 0.9f}}));

    // The points' image: a ring around a light centre.
    WriteImage("tavik_point.png", 24, 24, [](juce::Graphics& g) {
        // The stroke of 2 is centred on its ellipse, so the ring reaches from 1 to 23 and stays
        // inside the 24 pixels.
        g.setColour(juce::Colour(0xFFE8ECF5u));
        g.fillEllipse(7.0f, 7.0f, 10.0f, 10.0f);
        g.drawEllipse(2.0f, 2.0f, 20.0f, 20.0f, 2.0f);
    });
    mRoot = std::make_unique<UI::SmartComponent>("root");
    mRoot->setSize(620, 400);
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
    mBuilder->names = mNames;
    // A view index other than 0, together with the product name given to BuildUI, selects the
    // older editor.
    mBuilder->GetContext().mSlotIndex = 1;
    const std::string gallery = VELQUIN_TEST_DATA_DIR "/../../src/widgets/tests/gallery/tavik_gallery.xml";
    ASSERT_TRUE(mBuilder->BuildUI(gallery, "Tavik", false)) << mBuilder->GetLastError();

    auto* a = Find<DeprecatedVelocityCurveEditor>("VelA");
    auto* browser = Find<BrowsableVelocityEditor>("BV");
    auto* button = Find<JuceVelquinLib::Button>("BV List Button");
    ASSERT_TRUE(a != nullptr && browser != nullptr && button != nullptr);
    ASSERT_EQ(a->GetNbPoints(), 4);
    EXPECT_EQ(a->GetPointSize(), 24);
    // The user folder is pointed into the test's own environment and the list is read again, so
    // the only profile is the one written above.
    browser->SetUserFolder(mEnv.Path("data/vel_profiles/User"));
    browser->RefreshProfiles();
    ASSERT_EQ(browser->GetProfileNames(), std::vector<std::string>{"Bent"});
    browser->LoadProfile("Bent", false, 0);
    ASSERT_EQ(browser->GetCurveEditor()->GetNbPoints(), 4);

    // A: velocities 30, 64 and 110 at full intensity, one more faded for 12 ticks.
    mTable.SetValue(0, 1003, 90.0f / 127.0f);
    for (int tick = 0; tick < 12; ++tick)
        a->timerCallback();
    for (const auto& [k, v] : {std::pair<int, float>{0, 30.0f / 127.0f}, {1, 64.0f / 127.0f}, {2, 110.0f / 127.0f}})
        mTable.SetValue(0, 1000 + k, v);
    // Each tick takes one step: 20 - 12 = 8.
    EXPECT_EQ(a->GetIntensity(3), 8);

    // The menu's entries as the list button's menu makes them.
    VelocityCurvePresetMenu::Look look;
    // Fonts and colours come from the built widgets, so the menu entries follow the gallery's XML.
    look.font = button->GetEffectiveFont();
    look.hoverColour = browser->mHoverColour;
    look.textColour = button->GetTextColour();
    look.highlightTextColour = browser->mHighlightTextColour;
    VelocityCurvePresetMenu menu(std::string(), look);
    menu.AddProfileItem(1, "Bent", false, true);
    menu.AddProfileItem(2, "Soft", false, false);
    menu.AddProfileItem(3, "My curve", true, false);

    const juce::Image image = PaintImage(620, 400, [&](juce::Graphics& g) {
        mRoot->paintEntireComponent(g, false);
        for (std::size_t i = 0; i < menu.GetItems().size(); ++i)
        {
            juce::Component& item = *menu.GetItems()[i];
            // Entries are 180 wide and placed 195 apart, at x = 20, 215 and 410. The last ends at
            // 590, inside the image's 620.
            item.setBounds(0, 0, 180, 52);
            // Restores the origin after each entry; without it the offsets would add up.
            juce::Graphics::ScopedSaveState state(g);
            g.setOrigin(20 + static_cast<int>(i) * 195, 300);
            item.paintEntireComponent(g, false);
        }
    });
    EXPECT_TRUE(MatchesApproved(image, "tavik_gallery", 12, 200));
    // Three marks are still at full intensity, so the fade timer would otherwise go on running.
    a->stopTimer();
}

} // namespace
} // namespace Velquin::Testing
