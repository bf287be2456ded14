// The live playlist panel: its blocks and rows built from the controller, the entry numbering, the current
// and browsed highlights through rebuilds, clicks and arrow keys, and what it does without its viewport or
// once the controller is gone.
#include "PlaylistListTestSupport.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/PlaylistLivePanel.h"

namespace Velquin::JuceVelquinLib::Testing {
namespace {

using BrowserViews::PlaylistLiveComponent;
using BrowserViews::PlaylistLivePanel;
using BrowserViews::PresetLiveComponent;
using BlockAndPreset = std::pair<std::int32_t, std::int32_t>;

constexpr juce::uint32 kActiveText = 0xFFFFFFFFu;
constexpr juce::uint32 kInactiveText = 0xFFC9CCD6u;
constexpr juce::uint32 kActiveBackground = 0xFF7A4CB8u;
constexpr juce::uint32 kHover = 0xFF3E4250u;

std::string LiveXml(const std::string& attributes)
{
    return "<zoomablecomponent title=\"Playlist Live Viewport\" x=\"0\" y=\"0\" w=\"400\" h=\"200\" "
           "attached_comp=\"Live\" show-scrollbar=\"vertical\" zooming=\"0\">"
           "<liveplaylistpanel title=\"Live\" x=\"0\" y=\"0\" w=\"400\" h=\"200\" bg-color=\"FF202228\" " +
           attributes + "/></zoomablecomponent>";
}

const std::string kColours = "playlist-text-color=\"FFB07CE8\" preset-text-color-active=\"FFFFFFFF\" "
                             "preset-text-color-inactive=\"FFC9CCD6\" preset-bg-color-active=\"FF7A4CB8\" "
                             "preset-hover-color=\"FF3E4250\" separator-color=\"FF30323A\"";

class PlaylistLivePanelTest : public PlaylistListFixture
{
protected:
    void BuildLive(const std::string& attributes = kColours)
    {
        ASSERT_TRUE(Build(LiveXml(attributes))) << Error();
        mPanel = Find<PlaylistLivePanel>("Live");
        ASSERT_NE(mPanel, nullptr);
    }
    // Playlists A [X, Y] and B [Z]: entries 0 A, 1 X, 2 Y, 3 B, 4 Z.
    void TwoPlaylists()
    {
        MakePlaylist("A", {"X", "Y"});
        MakePlaylist("B", {"Z"});
    }
    PresetLiveComponent& Row(std::int32_t block, std::int32_t row)
    {
        PresetLiveComponent* found = mPanel->GetBlock(block)->GetRow(row);
        EXPECT_NE(found, nullptr) << block << "/" << row;
        return *found;
    }
    // Rows on, as "block/row".
    Names RowsOn()
    {
        Names on;
        for (std::int32_t b = 0; b < mPanel->GetBlockCount(); ++b)
            for (std::int32_t k = 0; k < mPanel->GetBlock(b)->GetRowCount(); ++k)
                if (Row(b, k).GetToggleState())
                    on.push_back(std::to_string(b) + "/" + std::to_string(k));
        return on;
    }
    void ClickRow(std::int32_t block, std::int32_t row)
    {
        mPanel->onSmartComponentClicked(&Row(block, row), Velquin::Testing::MouseAt(Row(block, row)));
    }

    PlaylistLivePanel* mPanel = nullptr;
};

TEST_F(PlaylistLivePanelTest, BlocksAndRowsFollowThePlaylists)
{
    BuildLive();
    EXPECT_FALSE(mPanel->isVisible()); // no playlist yet
    EXPECT_EQ(mPanel->getHeight(), 1);

    TwoPlaylists();
    MakePlaylist("Empty", {});
    ASSERT_EQ(mPanel->GetBlockCount(), 3);
    EXPECT_TRUE(mPanel->isVisible());
    PlaylistLiveComponent& a = *mPanel->GetBlock(0);
    EXPECT_EQ(a.getName(), "A");
    EXPECT_EQ(a.GetText(), "A");
    EXPECT_EQ(a.GetTextColour(), juce::Colour(0xFFB07CE8u));
    // Title band 60, rows 50 (unscaled defaults); blocks inset by 1.5 % of the width on each side.
    EXPECT_EQ(a.getBounds(), juce::Rectangle<int>(6, 0, 388, 160));
    EXPECT_EQ(mPanel->GetBlock(1)->getBounds(), juce::Rectangle<int>(6, 160, 388, 110));
    EXPECT_EQ(mPanel->GetBlock(2)->getBounds(), juce::Rectangle<int>(6, 270, 388, 60));
    EXPECT_EQ(mPanel->getHeight(), 330);

    EXPECT_EQ(Row(0, 0).getName(), "A_X");
    EXPECT_EQ(Row(0, 0).GetText(), "1 - X");
    EXPECT_EQ(Row(0, 1).GetText(), "2 - Y");
    EXPECT_EQ(Row(1, 0).GetText(), "1 - Z");
    EXPECT_EQ(Row(0, 1).getBounds(), juce::Rectangle<int>(0, 110, 388, 50));
    EXPECT_EQ(Row(0, 0).GetTextColour(), juce::Colour(kInactiveText));
    EXPECT_EQ(Row(0, 0).GetPath(), Playlists().GetEntries()[1].mPath);

    // A separator above the first row and one under each row, inside the block.
    ASSERT_EQ(a.GetSeparatorCount(), 3u);
    EXPECT_EQ(a.GetSeparator(0).getName(), "A_X_SepUp");
    EXPECT_EQ(a.GetSeparator(0).getBounds(), juce::Rectangle<int>(0, 59, 388, 1));
    EXPECT_EQ(a.GetSeparator(1).getName(), "A_X_Sep");
    EXPECT_EQ(a.GetSeparator(2).getName(), "A_Y_Sep");
    EXPECT_EQ(a.GetSeparator(2).getBounds(), juce::Rectangle<int>(0, 159, 388, 1));
    // A playlist without presets: its title band alone.
    EXPECT_EQ(mPanel->GetBlock(2)->GetRowCount(), 0);
    EXPECT_EQ(mPanel->GetBlock(2)->GetSeparatorCount(), 0u);
}

TEST_F(PlaylistLivePanelTest, HeightsAreReadAsPlainIntegersAndColoursDefaultToNone)
{
    BuildLive("playlist-height=\" +40px\" preset-height=\"30.9\" playlist-margin=\"2*3\"");
    MakePlaylist("A", {"X"});
    EXPECT_EQ(mPanel->GetBlock(0)->getHeight(), 70);
    EXPECT_EQ(Row(0, 0).getHeight(), 30);
    EXPECT_NEAR(Row(0, 0).GetTextBoxPixels(0), 4, 1); // twice the margin 2
    const BrowserViews::LiveColours& colours = mPanel->GetColours();
    for (juce::Colour colour : {colours.playlistText, colours.presetTextActive, colours.presetTextInactive,
                                colours.presetBackgroundActive, colours.presetHover, colours.separator})
        EXPECT_EQ(colour, juce::Colour(0u));
    // The current row is told apart by its state alone.
    ASSERT_TRUE(Playlists().SelectEntry(1, true, true));
    EXPECT_EQ(RowsOn(), Names{"0/0"});
    EXPECT_EQ(Row(0, 0).GetDrawableBackground(), juce::Colour(0u));
}

TEST_F(PlaylistLivePanelTest, EntriesMapToBlocksAndPresets)
{
    BuildLive();
    EXPECT_EQ(mPanel->FindBlockAndPreset(1), BlockAndPreset(-1, 0)); // no block
    TwoPlaylists();
    const std::vector<std::pair<std::int32_t, BlockAndPreset>> cases = {
        {0, {0, -1}}, {1, {0, 0}}, {2, {0, 1}}, {3, {1, -1}}, {4, {1, 0}}, {5, {1, 0}}, {40, {1, 0}},
    };
    for (const auto& [entry, expected] : cases)
        EXPECT_EQ(mPanel->FindBlockAndPreset(entry), expected) << entry;
}

TEST_F(PlaylistLivePanelTest, TheCurrentEntryIsHighlightedAndKeptThroughRebuilds)
{
    BuildLive();
    TwoPlaylists();
    ASSERT_TRUE(Playlists().SelectEntry(4, true, true));
    EXPECT_EQ(mPanel->GetCurrent(), BlockAndPreset(1, 0));
    EXPECT_EQ(RowsOn(), Names{"1/0"});
    EXPECT_EQ(Row(1, 0).GetTextColour(), juce::Colour(kActiveText));
    EXPECT_EQ(Row(1, 0).GetDrawableBackground(), juce::Colour(kActiveBackground));

    // A header entry keeps the preset index and lights no row.
    ASSERT_TRUE(Playlists().SelectEntry(0, true, true));
    EXPECT_EQ(mPanel->GetCurrent(), BlockAndPreset(0, 0));
    EXPECT_EQ(RowsOn(), Names{});
    ASSERT_TRUE(Playlists().SelectEntry(2, true, true));
    EXPECT_EQ(RowsOn(), Names{"0/1"});

    // Browsed: the hover colour on a row that is off; cleared from the row browsed before.
    Playlists().SetBrowsedEntry(4);
    EXPECT_EQ(mPanel->GetBrowsed(), BlockAndPreset(1, 0));
    EXPECT_EQ(Row(1, 0).GetDrawableBackground(), juce::Colour(kHover));
    Playlists().SetBrowsedEntry(1);
    EXPECT_EQ(Row(1, 0).GetDrawableBackground(), juce::Colour(0xFF202228u));
    EXPECT_EQ(Row(0, 0).GetDrawableBackground(), juce::Colour(kHover));

    // A resize rebuilds: new rows, the current one still on, the browsed tint gone. The old row is watched
    // rather than its address compared: an optimised build may put the new row where the old one was.
    juce::Component::SafePointer<juce::Component> before(&Row(0, 1));
    mPanel->setSize(300, mPanel->getHeight());
    EXPECT_EQ(before.getComponent(), nullptr);
    EXPECT_EQ(Row(0, 1).getWidth(), 292);
    EXPECT_EQ(RowsOn(), Names{"0/1"});
    EXPECT_EQ(Row(0, 0).GetDrawableBackground(), juce::Colour(0xFF202228u));
    // So does the slot.
    before = &Row(0, 1);
    DeclarativeUI::SignalSlotEntry slot;
    ASSERT_TRUE(mPanel->GetSlot("UpdateLivePanel", slot));
    boost::any_cast<std::function<void()>>(slot.value)();
    EXPECT_EQ(before.getComponent(), nullptr);
    EXPECT_EQ(RowsOn(), Names{"0/1"});
}

TEST_F(PlaylistLivePanelTest, ClicksAndArrowKeysSelectEntries)
{
    BuildLive();
    TwoPlaylists();
    ClickRow(1, 0);
    EXPECT_EQ(Playlists().GetCurrentEntryIndex(), 4);
    EXPECT_EQ(RowsOn(), Names{"1/0"});
    // The row a click toggles off stays on while its entry is current.
    Row(1, 0).SetToggleState(false, false);
    ClickRow(1, 0);
    EXPECT_EQ(RowsOn(), Names{"1/0"});
    ClickRow(0, 1);
    EXPECT_EQ(Playlists().GetCurrentEntryIndex(), 2);
    EXPECT_EQ(RowsOn(), Names{"0/1"});

    EXPECT_TRUE(mPanel->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(Playlists().GetCurrentEntryIndex(), 4);
    EXPECT_EQ(RowsOn(), Names{"1/0"});
    EXPECT_TRUE(mPanel->keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(Playlists().GetCurrentEntryIndex(), 2);
    for (int modifier : {juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier,
                         juce::ModifierKeys::altModifier})
        EXPECT_FALSE(mPanel->keyPressed(juce::KeyPress(juce::KeyPress::downKey, modifier, 0))) << modifier;
    EXPECT_FALSE(mPanel->keyPressed(juce::KeyPress('a')));
    EXPECT_EQ(Playlists().GetCurrentEntryIndex(), 2);

    // The pointer over a row or a title leaves their texts as they are.
    Row(0, 0).mouseEnter(Velquin::Testing::MouseAt(Row(0, 0)));
    EXPECT_EQ(Row(0, 0).GetTextColour(), juce::Colour(kInactiveText));
    PlaylistLiveComponent& b = *mPanel->GetBlock(1);
    b.mouseEnter(Velquin::Testing::MouseAt(b));
    EXPECT_EQ(b.GetTextColour(), juce::Colour(0xFFB07CE8u));
}

TEST_F(PlaylistLivePanelTest, ShownEntriesAreScrolledIntoTheMiddle)
{
    BuildLive();
    MakePlaylist("A", {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9", "P10"});
    juce::Viewport& viewport = Find<ZoomableComponent>("Playlist Live Viewport")->GetViewport();
    ASSERT_EQ(viewport.getViewPositionY(), 0);
    Playlists().NotifyShowEntry(6); // P6: rows 310 to 360 in a 200 high view
    EXPECT_EQ(viewport.getViewPositionY(), 310 + 25 - 100);
    Playlists().NotifyShowEntry(5); // in sight already
    EXPECT_EQ(viewport.getViewPositionY(), 235);
}

TEST_F(PlaylistLivePanelTest, AMissingViewportIsLoggedAndThrown)
{
    BuildLive();
    PlaylistLivePanel lone("Lone", &Playlists());
    DeclarativeUI::SmartComponent root("root");
    try
    {
        lone.InitAfterAllGUILoaded(&root);
        ADD_FAILURE() << "no throw";
    }
    catch (const CException& e)
    {
        EXPECT_NE(std::string(e.what()).find("Cannot find zoomable parent of PlaylistLivePanel."), std::string::npos);
    }
    EXPECT_TRUE(mLog.Contains("Cannot find zoomable parent of PlaylistLivePanel."));
}

TEST_F(PlaylistLivePanelTest, AControllerDeletedFirstIsDroppedAndNeverCalled)
{
    BuildLive();
    TwoPlaylists();
    mList->AttachController(nullptr);
    // The browser makes a new playlist controller: the old one tells its views as it goes.
    mBrowser->CreatePlaylistController(mManager);
    EXPECT_EQ(mPanel->GetController(), nullptr);
    EXPECT_FALSE(mPanel->keyPressed(juce::KeyPress(juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE(mPanel->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    ClickRow(0, 0);
    mPanel->setSize(350, mPanel->getHeight()); // a rebuild without a controller: no block
    EXPECT_EQ(mPanel->GetBlockCount(), 0);
    // Destroying the editor now touches no freed controller (the sanitizer would say so).
    mBuilder.reset();
    mRootComponent.reset();
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
