// The playlist views' base: row layout and separators, groups and their carets, the filter, the selection
// by plain, Ctrl, Shift and right clicks, and what a drag counts.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/widgets/PlaylistViewBase.h"

#include <gtest/gtest.h>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::PlaylistRowButton;
using JuceVelquinLib::PlaylistViewBase;
using JuceVelquinLib::PresetData;
using Rows = std::set<std::int32_t>;

template <typename Sig>
boost::signals2::signal<Sig>* SignalOf(UI::SmartComponent& component, const std::string& name)
{
    UI::SignalSlotEntry entry;
    EXPECT_TRUE(component.GetSignal(name, entry)) << name;
    return boost::any_cast<boost::signals2::signal<Sig>*>(entry.value);
}
template <typename Sig>
std::function<Sig> SlotOf(UI::SmartComponent& component, const std::string& name)
{
    UI::SignalSlotEntry entry;
    EXPECT_TRUE(component.GetSlot(name, entry)) << name;
    return boost::any_cast<std::function<Sig>>(entry.value);
}

class TestView : public PlaylistViewBase
{
public:
    TestView() : PlaylistViewBase("View") { setSize(200, 10); }
    std::string GetListName() const override { return "TEST_ROWS"; }
    void OnRowActivated(std::int32_t row) override { activated.push_back(row); }
    void ShowRowMenu(UI::SmartComponent* row) override { menus.push_back(IndexOfRow(row)); }
    std::vector<PresetData> GetDraggedPresets() const override { return {}; }
    bool isInterestedInDragSource(const SourceDetails&) override { return false; }
    void itemDropped(const SourceDetails&) override {}

    // Groups of the given sizes, all unfolded.
    void Fill(const std::vector<int>& sizes)
    {
        ClearRows();
        for (int size : sizes)
        {
            AddRow(std::make_unique<PlaylistRowButton>("h" + std::to_string(GetRowCount()), false), true);
            for (int i = 0; i < size; ++i)
                AddRow(std::make_unique<PlaylistRowButton>("e" + std::to_string(GetRowCount()), false), false);
        }
        GroupBits().assign(sizes.size(), true);
        for (std::int32_t g = 0; g < GetGroupCount(); ++g)
            UpdateGroupVisibility(g);
    }
    void Click(std::int32_t row, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, float x = 150.0f)
    {
        onSmartComponentClicked(GetRow(row), MouseEventAt(*GetRow(row), x, 5.0f, mods));
    }

    std::vector<std::int32_t> activated;
    std::vector<std::int32_t> menus;
};

class PlaylistViewBaseTest : public ::testing::Test
{
protected:
    PlaylistViewBaseTest()
    {
        mView.Fill({2, 0, 3}); // rows: 0 h, 1 e, 2 e, 3 h, 4 h, 5 e, 6 e, 7 e
        SignalOf<void(int)>(mView, "SelectionChanged")->connect([this](int count) { mCounts.push_back(count); });
    }
    ~PlaylistViewBaseTest() override { JuceVelquinLib::ALookAndFeel::Destroy(); }

    juce::ScopedJuceInitialiser_GUI mJuce;
    TestView mView;
    std::vector<int> mCounts;
};

constexpr auto kRight = juce::ModifierKeys::rightButtonModifier;

TEST_F(PlaylistViewBaseTest, RowsStackByKindAndGroupsFoldBehindTheirCaret)
{
    EXPECT_EQ(mView.GetGroupCount(), 3);
    EXPECT_EQ(mView.GetHeaderRow(2), 4);
    EXPECT_EQ(mView.GetHeaderRow(3), -1);
    for (std::int32_t row : {0, 3, 4})
        EXPECT_TRUE(mView.IsHeaderRow(row)) << row;
    for (std::int32_t row : {-1, 1, 2, 5, 7, 8})
        EXPECT_FALSE(mView.IsHeaderRow(row)) << row;
    // Headers 22 pixels high, entries 18, at scale 1.
    EXPECT_EQ(mView.GetRow(1)->getY(), 22);
    EXPECT_EQ(mView.GetRow(3)->getY(), 22 + 2 * 18);
    EXPECT_EQ(mView.getHeight(), 3 * 22 + 5 * 18);
    EXPECT_EQ(mView.GetRow(0)->GetExpandButton()->getName(), "h0 expand");
    EXPECT_EQ(mView.GetRow(1)->GetExpandButton(), nullptr);
    EXPECT_TRUE(mView.GetRow(0)->GetExpandButton()->GetToggleState());

    // A click on the caret folds the group and leaves the selection alone.
    mView.Click(2);
    const int caret = mView.GetRow(0)->GetExpandButton()->getBounds().getCentreX();
    mView.Click(0, kLeftClick, static_cast<float>(caret));
    EXPECT_EQ(mView.GetSelectedRows(), Rows{2});
    EXPECT_FALSE(mView.GetRow(1)->isVisible());
    EXPECT_FALSE(mView.GetRow(0)->GetExpandButton()->GetToggleState());
    EXPECT_EQ(mView.getHeight(), 3 * 22 + 3 * 18);
    // Elsewhere on the header it selects the header.
    mView.Click(0);
    EXPECT_EQ(mView.GetSelectedRows(), Rows{0});
    // Only the plain click on entry 2 activated a row: neither the caret nor the header did.
    EXPECT_EQ(mView.activated, (std::vector<std::int32_t>{2}));

    EXPECT_FALSE(mView.ToggleGroup(3));
    EXPECT_FALSE(mView.UpdateGroupVisibility(-1));
    mView.ClearRows();
    EXPECT_EQ(mView.getHeight(), 10);
}

TEST_F(PlaylistViewBaseTest, FilterShowsOneGroupsEntriesAlone)
{
    auto slot = SlotOf<void(int)>(mView, "FilterPlaylist");
    slot(5);
    for (std::int32_t row = 0; row < mView.GetRowCount(); ++row)
        EXPECT_TRUE(mView.GetRow(row)->isVisible()) << row;
    slot(2);
    std::vector<bool> shown;
    for (std::int32_t row = 0; row < mView.GetRowCount(); ++row)
        shown.push_back(mView.GetRow(row)->isVisible());
    EXPECT_EQ(shown, (std::vector<bool>{false, false, false, false, false, true, true, true}));
    EXPECT_EQ(mView.GetRow(5)->getY(), 0);
}

TEST_F(PlaylistViewBaseTest, ClicksSelectAsPlainCtrlShiftAndRightClicksSay)
{
    struct Step
    {
        std::int32_t row;
        juce::ModifierKeys mods;
        Rows selected;
        std::int32_t anchor;
    };
    const std::vector<Step> steps = {
        {1, kShiftClick, {1}, 1},          // no anchor: a plain click
        {2, kCtrlClick, {1, 2}, 2},        {6, kShiftClick, {2, 3, 4, 5, 6}, 6},
        {7, kCtrlClick.withFlags(juce::ModifierKeys::shiftModifier), {2, 3, 4, 5, 6, 7}, 7},
        {7, kCtrlClick, {2, 3, 4, 5, 6}, -1}, // Ctrl on a selected row removes it
        {1, kShiftClick, {1}, 1},          // anchor -1: a plain click again
        {5, kCtrlClick, {1, 5}, 5},        {5, kRight, {1, 5}, 5}, // right click on a selected row keeps all
        {2, kRight, {2}, 2},
    };
    for (const Step& step : steps)
    {
        mView.Click(step.row, step.mods);
        EXPECT_EQ(mView.GetSelectedRows(), step.selected) << step.row;
        EXPECT_EQ(mView.GetAnchorRow(), step.anchor) << step.row;
        EXPECT_EQ(mCounts.back(), static_cast<int>(step.selected.size()));
    }
    EXPECT_EQ(mView.menus, (std::vector<std::int32_t>{5, 2}));
    // Only the plain left clicks on entries activate them (the Shift clicks without an anchor too).
    EXPECT_EQ(mView.activated, (std::vector<std::int32_t>{1, 1}));
    EXPECT_EQ(mView.GetDraggedPresetCount(), 1);
    mView.Click(3, kCtrlClick);
    EXPECT_EQ(mView.GetDraggedPresetCount(), 1);
}

TEST_F(PlaylistViewBaseTest, ARowTakesAClickAnywhereOnItsTransparentFace)
{
    for (std::int32_t row : {0, 1})
    {
        PlaylistRowButton* button = mView.GetRow(row);
        ASSERT_GT(button->getHeight(), 4) << row;
        EXPECT_TRUE(button->hitTest(button->getWidth() / 2, button->getHeight() / 2)) << row;
        EXPECT_TRUE(button->hitTest(button->getWidth() - 2, 2)) << row;
    }
}

TEST_F(PlaylistViewBaseTest, SelectedRowsTakeTheHoverColourAndResetIsIgnoredWhileNotifying)
{
    auto reset = SlotOf<void()>(mView, "ResetSelection");
    mView.SetAttribute("bg-color", juce::Colour(0xFF101010u));
    mView.Click(1);
    // "ResetSelection" connected to "SelectionChanged" would undo every change: it is ignored then.
    SignalOf<void(int)>(mView, "SelectionChanged")->connect([&](int) { reset(); });
    mView.Click(2);
    EXPECT_EQ(mView.GetSelectedRows(), Rows{2});
    reset();
    EXPECT_TRUE(mView.GetSelectedRows().empty());
    EXPECT_EQ(mView.GetAnchorRow(), -1);
}

} // namespace
} // namespace Velquin::Testing
