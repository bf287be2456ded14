// The playlists' gallery (gallery/playlist_gallery.xml): the list as it opens with a current preset, a
// folded playlist and a selected row; while presets from the result list hover over a playlist; with a row
// renamed in place and one playlist shown alone; and its row menu painted as JUCE paints an open menu.
#include "MenuTestSupport.h"
#include "PlaylistListTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"

namespace Velquin::JuceVelquinLib::Testing {
namespace {

// The fixture's Build is not used: the gallery file brings its own layout with three lists, built
// here by hand and painted into one image.
class PlaylistGalleryTest : public PlaylistListFixture
{
};

TEST_F(PlaylistGalleryTest, TheGalleryMatchesItsApprovedImage)
{
    const Velquin::Testing::ShippedFontsFolder fonts;
    // Rows with nothing folded: 0 Live, 1 Opening, 2 Ballad, 3 Encore, 4 Rehearsal, 5 Warmup, 6
    // Groove, 7 Spare, 8 Pad. The numbers used below refer to these.
    MakePlaylist("Live", {"Opening", "Ballad", "Encore"});
    MakePlaylist("Rehearsal", {"Warmup", "Groove"});
    MakePlaylist("Spare", {"Pad"});

    const std::string gallery = VELQUIN_TEST_DATA_DIR "/../../src/PresetBrowser/GUI/tests/gallery/playlist_gallery.xml";
    mRootComponent = std::make_unique<DeclarativeUI::SmartComponent>("root");
    mRootComponent->setSize(940, 330);
    mBuilder = std::make_unique<PaneBuilder>(&mManager, nullptr, mRootComponent.get(), 0);
    ASSERT_TRUE(mBuilder->BuildUI(gallery, "", false))
        << Velquin::Testing::BuildErrorText(mBuilder->GetLastError(), "playlist_gallery.xml");
    auto* open = Find<PlaylistComponent>("Playlists Filter");
    auto* drop = Find<PlaylistComponent>("Drop List");
    auto* rename = Find<PlaylistComponent>("Rename List");
    ASSERT_TRUE(open && drop && rename);
    // The three lists share one controller, so they show the same playlists and current entry,
    // while folding, hovering and renaming are set on one list at a time.
    for (PlaylistComponent* list : {open, drop, rename})
        list->AttachController(&Playlists());
    Find<ZoomableComponent>("Playlists Zoomable")->setVisible(true);
    ASSERT_TRUE(Playlists().SelectEntry(2, true, true));

    // Click and At work on mList, so it is pointed at each list in turn before they are used.
    mList = open;
    open->GroupBits()[1] = false;
    open->RebuildRows();
    Click(1);

    DragSourceStandIn source;
    source.presets = {SourcePreset("New")};
    mList = drop;
    // Row 5 is Warmup, and its lower half means after it. No drop follows, so the hover marks are
    // still there when the image is painted.
    drop->itemDragMove(At(5, true, &source));

    mList = rename;
    rename->StartRenaming(3);
    // Without Return the new text stays in the open editor, which is the state to be painted.
    rename->GetRow(3)->GetEditor()->GetEditor().setText("Encore 2");
    DeclarativeUI::SignalSlotEntry entry;
    ASSERT_TRUE(rename->GetSlot("FilterPlaylist", entry));
    // Index 0 leaves Live as the one playlist shown in this list.
    boost::any_cast<std::function<void(int)>>(entry.value)(0);

    MenuCatcher menus;
    mList = open;
    open->ShowRowMenu(open->GetRow(1));
    ASSERT_NE(menus.request, nullptr);
    const juce::PopupMenu menu = menus.request->menu;

    const juce::Image image = Velquin::Testing::PaintImage(940, 330, [&](juce::Graphics& g) {
        mRootComponent->paintEntireComponent(g, false);
        // The saved state restores the origin after the menu has been drawn at its own place on
        // top of the components.
        juce::Graphics::ScopedSaveState state(g);
        g.setOrigin(740, 26);
        const juce::Image painted = PaintMenu(juce::LookAndFeel::getDefaultLookAndFeel(), menu, "", 180);
        g.drawImageAt(painted, 0, 0);
    });
    EXPECT_TRUE(Velquin::Testing::MatchesApproved(image, "playlist_gallery", 12, 200));
    // JUCE uses 0 for a menu closed without a choice, so this ends the pending request without any
    // action.
    menus.answer(0);
    for (PlaylistComponent* list : {open, drop, rename})
        list->AttachController(nullptr);
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
