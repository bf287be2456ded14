// The live panel's gallery (gallery/live_gallery.xml): three playlists on stage, the current preset lit and
// a browsed one tinted.
#include "PlaylistListTestSupport.h"

#include "jucevelquinlib/src/PresetBrowser/GUI/PlaylistLivePanel.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"

namespace Velquin::JuceVelquinLib::Testing {
namespace {

// Makes three playlists, rebuilds the panel from them, selects one entry and marks another as
// browsed, and only then paints the component tree for comparison with a stored image.
class LiveGalleryTest : public PlaylistListFixture
{
};

TEST_F(LiveGalleryTest, TheGalleryMatchesItsApprovedImage)
{
    const Velquin::Testing::ShippedFontsFolder fonts;
    MakePlaylist("Live", {"Opening", "Ballad", "Encore"});
    MakePlaylist("Rehearsal", {"Warmup", "Groove"});
    MakePlaylist("Spare", {});

    const std::string gallery = VELQUIN_TEST_DATA_DIR "/../../src/PresetBrowser/GUI/tests/gallery/live_gallery.xml";
    mRootComponent = std::make_unique<DeclarativeUI::SmartComponent>("root");
    mRootComponent->setSize(332, 400);
    mBuilder = std::make_unique<PaneBuilder>(&mManager, nullptr, mRootComponent.get(), 0);
    ASSERT_TRUE(mBuilder->BuildUI(gallery, "", false))
        << Velquin::Testing::BuildErrorText(mBuilder->GetLastError(), "live_gallery.xml");
    auto* live = Find<BrowserViews::PlaylistLivePanel>("Live");
    ASSERT_NE(live, nullptr);
    live->Rebuild();
    // A playlist without entries counts as a block too: "Live", "Rehearsal" and the empty "Spare"
    // give 3.
    ASSERT_EQ(live->GetBlockCount(), 3);
    // The literal ids 2 and 6 belong to the playlists made above, so a change to their entries or
    // order means checking both numbers.
    ASSERT_TRUE(Playlists().SelectEntry(2, true, true)); // "Ballad"
    Playlists().SetBrowsedEntry(6);                     // "Groove"

    // The image has the root's size, 332 by 400, so the painting is neither cut off nor padded.
    const juce::Image image = Velquin::Testing::PaintImage(
        332, 400, [&](juce::Graphics& g) { mRootComponent->paintEntireComponent(g, false); });
    EXPECT_TRUE(Velquin::Testing::MatchesApproved(image, "live_gallery", 12, 200));
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
