// The featured tab over a selected pack: drops between and within lists with their messages and counts,
// the insertion line, the rows' "x", loads by Enter and double-click, import and export through the
// chooser, the Source list following the selection, and the looks.
#include "jucevelquinlib/src/DeclarativeUI/tests/SmartComponentTestSupport.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/tests/MenuTestSupport.h"
#include "jucevelquinlib/src/SoundDesignManager/GUI/TabOrganize.h"
#include "jucevelquinlib/src/SoundDesignManager/tests/SoundDesignerTestSupport.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "platform/tests/MessageLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Velquin::JuceVelquinLib::SoundDesignManager {
namespace {

using namespace Testing;
using JuceVelquinLib::Testing::ChooserStandIn;
namespace fs = std::filesystem;

// Tests call component handlers directly and then run the message loop, because clicks and
// removals are posted and not done on the spot. Results are read from the list models, the count
// labels and the designer's info text.
class TabOrganizeTest : public SoundDesignerFixture
{
protected:
    static PresetDataId Preset(const std::string& name, const std::string& type, const std::string& designer)
    {
        PresetDataId id = GoodId(name);
        id.mType = type;
        id.mDesigner = designer;
        return id;
    }

    // Alpha (Pad, Ann), Beta (Bass, Bob) and Gamma (Pad, Ann) selected; the tab on the featured tab.
    TabOrganizeTest()
    {
        Attach({Preset("Alpha", "Pad", "Ann"), Preset("Beta", "Bass", "Bob"), Preset("Gamma", "Pad", "Ann")});
        mDesigner = std::make_unique<SoundDesigner>(mManager, GetCurrentProductIndex(), nullptr);
        // Index 1 makes the Source list take new selections; with 0 current it keeps its old
        // entries, as the test on following the selection shows.
        mDesigner->SetCurrentTab(1);
        EXPECT_TRUE(mDesigner->LoadPack(kPack));
        mDesigner->StartSelection();
        // The selection runs as a task and must have ended before the tab is built: tests read the
        // Source list right after construction.
        EXPECT_TRUE(PollUntilEnded(*mDesigner));
        mTab = std::make_unique<TabOrganize>(*mDesigner);
        mTab->setSize(960, 640);
    }

    static Names NamesOf(const FeaturedPresetListModel& model)
    {
        Names names;
        for (const PresetDataId& entry : model.GetEntries())
            names.push_back(entry.mName);
        return names;
    }
    // Runs every message posted so far.
    static void Flush()
    {
        // Messages run in the order posted, so once the marker is set those queued before it have
        // run. Messages they post themselves land behind it and need a second Flush. The flag is
        // shared so that the lambda can still write to it after a timeout.
        auto marker = std::make_shared<bool>(false);
        juce::MessageManager::callAsync([marker] { *marker = true; });
        ASSERT_TRUE(VelquinTest::DispatchUntil([marker] { return *marker; }, std::chrono::seconds(5)));
    }
    static DraggableListBoxItem* Item(DraggableListBox& box, int row)
    {
        return dynamic_cast<DraggableListBoxItem*>(box.getComponentForRowNumber(row));
    }
    // Drags the row into the box and drops it y pixels below the box's top.
    static void Drag(DraggableListBox& from, int row, DraggableListBox& to, int y)
    {
        DraggableListBoxItem* item = Item(from, row);
        ASSERT_NE(item, nullptr) << row;
        const juce::DragAndDropTarget::SourceDetails at(DraggableListBoxItem::kDragDescription, item, {5, y});
        // Entering comes first, as in a real drag, because the box measures the insertion line
        // from the point of entry.
        to.itemDragEnter(at);
        to.itemDropped(at);
        Flush();
    }
    FeaturedPresetList& Filled(FeaturedPresetList& list, const std::vector<PresetDataId>& entries)
    {
        // Entries set on the model skip the drop path and its info message. A JUCE list box takes
        // in a changed number of rows with updateContent, so without it Item could find old rows.
        list.GetModel().SetEntries(entries);
        list.GetBox().UpdatePanel();
        list.GetBox().updateContent();
        return list;
    }

    // Destruction runs in reverse order: the tab goes first, then the designer it refers to.
    ChooserStandIn mChooser;
    std::unique_ptr<SoundDesigner> mDesigner;
    std::unique_ptr<TabOrganize> mTab;
};

TEST_F(TabOrganizeTest, DropsCopyBetweenListsAndMoveWithinOne)
{
    DraggableListBox& source = mTab->GetSourceBox();
    FeaturedPresetList& featured = mTab->GetFeatured();
    DraggableListBox& box = featured.GetBox();
    ASSERT_EQ(NamesOf(source.GetModel()), (Names{"Alpha", "Beta", "Gamma"}));
    const std::string noType = featured.GetInfo().GetTypeLabel().getText().toStdString();
    // Types are listed even at zero, unlike designers, whose lines go with their last preset. SFX
    // stands before Sequence because "F" sorts before "e" by character code.
    EXPECT_EQ(noType, "0 Bass\n0 Brass\n0 Experimental\n0 Keys\n0 Lead\n0 Organ\n0 Pad\n0 Percussion\n0 Processed\n"
                      "0 SFX\n0 Sequence\n0 Standard\n0 Strings\n0 Template\n");

    Drag(source, 1, box, 0);
    EXPECT_EQ(NamesOf(featured.GetModel()), Names{"Beta"});
    EXPECT_EQ(mDesigner->GetInfoText(), "Added Beta");
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoSuccess);
    Drag(source, 1, box, 0);
    EXPECT_EQ(NamesOf(featured.GetModel()), Names{"Beta"});
    EXPECT_EQ(mDesigner->GetInfoText(), "Beta is already in list");
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoFailure);

    // The one row is 35 high and ends at y 35, so 70 lies past it and Alpha goes to the end; y 0
    // then puts Gamma in front of Beta.
    Drag(source, 0, box, 70); // below the last row: appended
    Drag(source, 2, box, 0);  // above the first row
    EXPECT_EQ(NamesOf(featured.GetModel()), (Names{"Gamma", "Beta", "Alpha"}));
    EXPECT_EQ(featured.GetInfo().GetDesignerLabel().getText(), "2 Ann\n1 Bob\n");
    const juce::String counts = featured.GetInfo().GetTypeLabel().getText();
    EXPECT_TRUE(counts.contains("\n2 Pad\n") && counts.startsWith("1 Bass\n")) << counts;
    EXPECT_EQ(NamesOf(source.GetModel()), (Names{"Alpha", "Beta", "Gamma"})); // copied, not moved

    // The third row dragged above the first: moved to the top, counts and message unchanged.
    Drag(box, 2, box, 0);
    EXPECT_EQ(NamesOf(featured.GetModel()), (Names{"Alpha", "Gamma", "Beta"}));
    EXPECT_EQ(featured.GetInfo().GetTypeLabel().getText(), counts);
    // Still the text of the last copy: the row moved is Alpha, so a move that reported itself
    // would read "Added Alpha".
    EXPECT_EQ(mDesigner->GetInfoText(), "Added Gamma");
    ASSERT_NE(Item(box, 0), nullptr);
    EXPECT_EQ(Item(box, 0)->GetRow(), 0);
    EXPECT_EQ(Item(box, 3), nullptr); // no row, no "x"
}

TEST_F(TabOrganizeTest, TheInsertionLineShowsHalfARowAwayFromTheEntry)
{
    std::vector<PresetDataId> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(Preset("P" + std::to_string(i), "Pad", "Ann"));
    DraggableListBox& box = Filled(mTab->GetFeatured(), ten).GetBox();
    DraggableListBoxItem* item = Item(mTab->GetSourceBox(), 0);
    ASSERT_NE(item, nullptr);
    const auto at = [item](int y) {
        return juce::DragAndDropTarget::SourceDetails(DraggableListBoxItem::kDragDescription, item, {5, y});
    };
    // The distance counts from the entry at 80 and must reach past half of a 35 pixel row, 17.5:
    // 97 is 17 away, 100 is 20 away.
    box.itemDragEnter(at(80));
    EXPECT_FALSE(box.IsLineShown());
    box.itemDragMove(at(97)); // 17 pixels: not yet
    EXPECT_FALSE(box.IsLineShown());
    box.itemDragMove(at(100));
    EXPECT_TRUE(box.IsLineShown());
    // 100 / 35 is about 2.86, nearest to boundary 3 at 3 * 35 = 105; 102.5 is then cut to the
    // whole pixel 102.
    EXPECT_EQ(box.GetInsertionLineY(), 102); // the boundary at 105, less 2.5
    box.itemDragExit(at(100));
    EXPECT_FALSE(box.IsLineShown());
    // Same height as when the line was shown, yet no line: the distance starts again at zero with
    // a new entry.
    box.itemDragEnter(at(100)); // a new entry point
    EXPECT_FALSE(box.IsLineShown());
}

TEST_F(TabOrganizeTest, RemovingARowTakesItsDesignerLineWhenItWasTheLast)
{
    FeaturedPresetList& featured =
        Filled(mTab->GetFeatured(), {Preset("Alpha", "Pad", "Ann"), Preset("Beta", "Bass", "Bob"),
                                     Preset("Gamma", "Pad", "Ann")});
    // triggerClick posts the click and the click handler posts the removal, hence two flushes: the
    // first runs the handler, the second takes the row out.
    Item(featured.GetBox(), 1)->GetRemoveButton().triggerClick();
    Flush();
    Flush();
    EXPECT_EQ(NamesOf(featured.GetModel()), (Names{"Alpha", "Gamma"}));
    EXPECT_EQ(mDesigner->GetInfoText(), "Removed Beta");
    EXPECT_EQ(featured.GetInfo().GetDesignerLabel().getText(), "2 Ann\n");
    EXPECT_TRUE(featured.GetInfo().GetTypeLabel().getText().startsWith("0 Bass\n"));

    Item(featured.GetBox(), 0)->GetRemoveButton().triggerClick();
    Flush();
    Flush();
    EXPECT_EQ(NamesOf(featured.GetModel()), Names{"Gamma"});
    EXPECT_EQ(featured.GetInfo().GetDesignerLabel().getText(), "1 Ann\n");
    EXPECT_TRUE(featured.GetInfo().GetTypeLabel().getText().contains("\n1 Pad\n"));
    EXPECT_EQ(Item(featured.GetBox(), 1), nullptr);
}

// A drop between the click on "x" and the removal moves the rows: the preset clicked goes.
TEST_F(TabOrganizeTest, TheRemovalTakesThePresetClickedAfterADrop)
{
    FeaturedPresetList& featured =
        Filled(mTab->GetFeatured(), {Preset("Alpha", "Pad", "Ann"), Preset("Beta", "Bass", "Bob")});
    DraggableListBoxItem& beta = *Item(featured.GetBox(), 1);
    // Called directly, not through triggerClick, so the removal is already queued when the drop
    // happens. Gamma on top gives Gamma, Alpha, Beta: row number 1, kept from the click, would now
    // remove Alpha.
    beta.buttonClicked(&beta.GetRemoveButton());
    Drag(mTab->GetSourceBox(), 2, featured.GetBox(), 0);
    Flush();
    EXPECT_EQ(NamesOf(featured.GetModel()), (Names{"Gamma", "Alpha"}));
    EXPECT_EQ(mDesigner->GetInfoText(), "Removed Beta");
}

TEST_F(TabOrganizeTest, EnterAndDoubleClickLoadTheRowsPreset)
{
    LoadRecordingBrowser& loads = AttachLoadRecordingBrowser();
    DraggableListBox& source = mTab->GetSourceBox();
    source.selectRow(1);
    // True means the list used the key. The busy text stands at once, while the finished text
    // needs the message loop.
    EXPECT_TRUE(source.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(mDesigner->GetInfoText(), "Loading Preset");
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoBusy);
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return mDesigner->GetInfoText() == "Preset Loaded"; },
                                           std::chrono::seconds(5)));
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoSuccess);
    const std::string beta = "0 " + ProductFolder() + "/Factory/Deep Bass/Beta checked";
    EXPECT_EQ(loads.mLoads, Names{beta});

    DraggableListBoxItem& gamma = *Item(source, 2);
    // A click count of 2 makes this mouseDown a double-click. It also moves the selection, and the
    // load is requested inside the handler, with no message run in between.
    gamma.mouseDown(Velquin::Testing::MouseAt(gamma, 5.0f, 5.0f, 2));
    EXPECT_EQ(source.getSelectedRow(), 2);
    EXPECT_EQ(loads.mLoads, (Names{beta, "0 " + ProductFolder() + "/Factory/Deep Bass/Gamma checked"}));

    // Without the browser the load says why instead of throwing out of the key or the click.
    mManager.SetPresetBrowserController(nullptr);
    EXPECT_TRUE(source.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(mDesigner->GetInfoText(), "The preset Browser Controller hasn't been created yet");
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoFailure);
    gamma.mouseDown(Velquin::Testing::MouseAt(gamma, 5.0f, 5.0f, 2));
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoFailure);
}

TEST_F(TabOrganizeTest, ExportAndImportGoThroughTheChooser)
{
    // Gamma before Alpha is not alphabetical, so the import below also proves that the file keeps
    // the order of the list.
    FeaturedPresetList& featured =
        Filled(mTab->GetFeatured(), {Preset("Gamma", "Pad", "Ann"), Preset("Alpha", "Pad", "Ann")});
    featured.GetTitleEditor().setText("Spring", juce::sendNotification);
    featured.GetExportButton().triggerClick();
    // The click is posted, so the chooser opens once the loop runs. The counter adds up over the
    // test, and waiting for the next number tells a new request from the one before.
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return mChooser.count == 1; }, std::chrono::seconds(5)));
    EXPECT_EQ(mChooser.title, FeaturedPresetList::kExportTitle);
    EXPECT_EQ(mChooser.start, juce::File::getCurrentWorkingDirectory().getChildFile("Spring"));
    EXPECT_EQ(mChooser.patterns, "*.xml");
    EXPECT_TRUE(mChooser.save);
    const std::string file = mRoot.Path() + "/Spring.xml";
    mChooser.Answer(file);
    ASSERT_TRUE(fs::exists(file));

    FeaturedPresetList& candidate = mTab->GetCandidate();
    candidate.GetImportButton().triggerClick();
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return mChooser.count == 2; }, std::chrono::seconds(5)));
    EXPECT_EQ(mChooser.title, FeaturedPresetList::kImportTitle);
    EXPECT_FALSE(mChooser.save);
    mChooser.Answer(file);
    EXPECT_EQ(NamesOf(candidate.GetModel()), (Names{"Gamma", "Alpha"}));
    EXPECT_EQ(candidate.GetTitleEditor().getText(), "Spring");
    EXPECT_EQ(candidate.GetModel().GetTitle(), "Spring");
    EXPECT_EQ(candidate.GetInfo().GetDesignerLabel().getText(), "2 Ann\n");
    ASSERT_NE(Item(candidate.GetBox(), 1), nullptr);

    // A file that is no list: emptied, said so, the title kept; a cancel changes nothing.
    const std::string bad = mRoot.Path() + "/Bad.xml";
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the import reads it.
    std::ofstream(bad) << "not a list";
    candidate.GetImportButton().triggerClick();
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return mChooser.count == 3; }, std::chrono::seconds(5)));
    mChooser.Answer(bad);
    EXPECT_TRUE(candidate.GetModel().GetEntries().empty());
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoFailure);
    EXPECT_EQ(candidate.GetInfo().GetDesignerLabel().getText(), "");
    EXPECT_EQ(Item(candidate.GetBox(), 0), nullptr);

    candidate.GetImportButton().triggerClick();
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return mChooser.count == 4; }, std::chrono::seconds(5)));
    mChooser.Answer("");
    EXPECT_EQ(candidate.GetTitleEditor().getText(), "Spring");

    // An answer after the tab went does nothing.
    featured.GetExportButton().triggerClick();
    // The chooser must be open before the tab goes, or the test would lose the posted click and
    // not the answer. The reference featured points into the tab and is dead after the reset.
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return mChooser.count == 5; }, std::chrono::seconds(5)));
    mTab.reset();
    mChooser.Answer(mRoot.Path() + "/Late.xml");
    EXPECT_FALSE(fs::exists(mRoot.Path() + "/Late.xml"));
}

TEST_F(TabOrganizeTest, TheSourceFollowsANewSelectionOnTheFeaturedTabOnly)
{
    DraggableListBox& source = mTab->GetSourceBox();
    // This order differs from the selection's, so a refill from the designer would show by
    // bringing back Alpha, Beta, Gamma.
    Drag(source, 2, source, 0);
    ASSERT_EQ(NamesOf(source.GetModel()), (Names{"Gamma", "Alpha", "Beta"}));
    mDesigner->NotifyObservers(); // the same selection: the order made here stays
    EXPECT_EQ(NamesOf(source.GetModel()), (Names{"Gamma", "Alpha", "Beta"}));

    // Delta joins the three presets of the pack, so the new selection holds four; it ends while
    // the other tab is current.
    Attach({Preset("Delta", "Lead", "Cy")});
    ASSERT_TRUE(mDesigner->LoadPack(kPack));
    mDesigner->SetCurrentTab(0);
    mDesigner->StartSelection();
    ASSERT_TRUE(PollUntilEnded(*mDesigner));
    ASSERT_EQ(mDesigner->GetSelectedPresets().size(), 4u);
    EXPECT_EQ(NamesOf(source.GetModel()), (Names{"Gamma", "Alpha", "Beta"}));
    mDesigner->SetCurrentTab(1);
    // The missed selection is picked up at this notification. The list then equals the selection
    // in full, and the order made by hand is lost.
    mDesigner->NotifyObservers();
    EXPECT_EQ(source.GetModel().GetEntries(), mDesigner->GetSelectedPresets());
    EXPECT_NE(Item(source, static_cast<int>(mDesigner->GetSelectedPresets().size()) - 1), nullptr);
}

TEST_F(TabOrganizeTest, LayoutAndLooks)
{
    // Bounds are relative to the parent. Columns start at 15, 15 + 290 + 30 = 335 and 655. Inside
    // a column the margin is 9: the title ends at 77 + 204 = 281 = 290 - 9, and the box fills 28
    // to 582.
    const struct
    {
        juce::Component* component;
        juce::Rectangle<int> bounds;
    } cases[] = {
        {&mTab->GetSourceBox(), {15, 15, 290, 610}},
        {&mTab->GetCandidate(), {335, 15, 290, 610}},
        {&mTab->GetFeatured(), {655, 15, 290, 610}},
        {&mTab->GetFeatured().GetImportButton(), {9, 9, 68, 19}},
        {&mTab->GetFeatured().GetTitleEditor(), {77, 9, 204, 19}},
        {&mTab->GetFeatured().GetInfosButton(), {9, 582, 136, 19}},
        {&mTab->GetFeatured().GetExportButton(), {145, 582, 136, 19}},
        {&mTab->GetFeatured().GetBox(), {9, 28, 272, 554}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.component->getBounds(), c.bounds) << c.component->getName();

    Velquin::Testing::ShippedFontsFolder fonts;
    FeaturedPresetList& featured = Filled(mTab->GetFeatured(), {Preset("Alpha", "Pad", "Ann")});
    featured.GetInfosButton().triggerClick();
    Flush();
    ASSERT_TRUE(featured.GetInfo().isVisible());
    // The panel opens upwards from y 582 and the box gives up the same height: a panel of 200
    // would start at 382 and leave the box 354.
    const int panel = featured.GetInfo().GetContentHeight();
    EXPECT_EQ(featured.GetInfo().getBounds(), juce::Rectangle<int>(9, 582 - panel, 272, panel));
    EXPECT_EQ(featured.GetBox().getHeight(), 554 - panel);
    mTab->GetSourceBox().selectRow(1);
    // The background is filled first so that places the tab leaves unpainted have a fixed colour
    // in the comparison.
    const juce::Image image = Velquin::Testing::PaintImage(960, 640, [&](juce::Graphics& g) {
        g.fillAll(juce::Colour(0xFF27272Du));
        mTab->paintEntireComponent(g, true);
    });
    EXPECT_TRUE(Velquin::Testing::MatchesApproved(image, "sound_design_featured_tab", 12, 40));
}

} // namespace
} // namespace Velquin::JuceVelquinLib::SoundDesignManager
