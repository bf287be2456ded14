// The playlist workflow enhancer around the playlists' pane: a drag from the result list opens the pane and
// closes it a turn later, moves and drops reach the list while over it, the drags it accepts, and what it
// does once the open button is gone.
#include "PlaylistListTestSupport.h"

#include "jucevelquinlib/src/PresetBrowser/GUI/PlaylistWorkflowEnhancer.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/PresetResultList.h"

namespace Velquin::JuceVelquinLib::Testing {
namespace {

using BrowserViews::PlaylistWorkflowEnhancer;
using Details = juce::DragAndDropTarget::SourceDetails;

// The enhancer at (0, 0) around the fold button (10, 0) and the pane's viewport (10, 20, 210 x 300).
std::string EnhancerXml(const std::string& attributes, const std::string& inside)
{
    return "<playlist-workflow-enhancer title=\"Enhancer\" x=\"0\" y=\"0\" w=\"420\" h=\"330\" " + attributes + ">" +
           inside + "</playlist-workflow-enhancer>";
}

class PlaylistWorkflowEnhancerTest : public PlaylistListFixture
{
protected:
    // The enhancer's XML with the shared popups; false with the error in Error().
    bool BuildEnhancer(const std::string& enhancer)
    {
        const std::string path = mRoot.Path() + "/main.xml";
        std::ofstream(path) << "<rootnode><constants><string name=\"OPEN_BUTTON\" value=\"Fold Playlists Filter\"/>"
                            << "</constants><components x=\"0\" y=\"0\" w=\"420\" h=\"420\">" << enhancer
                            << PopupWithCheckboxXml() << SavePopupXml() << "</components></rootnode>";
        mBuilder.reset();
        mRootComponent = std::make_unique<DeclarativeUI::SmartComponent>("root");
        mRootComponent->setSize(420, 420);
        mBuilder = std::make_unique<PaneBuilder>(&mManager, nullptr, mRootComponent.get(), 0);
        if (!mBuilder->BuildUI(path, "", false))
            return false;
        mEnhancer = Find<PlaylistWorkflowEnhancer>("Enhancer");
        mList = Find<PlaylistComponent>("Playlists Filter");
        if (mList != nullptr)
            mList->AttachController(&Playlists());
        return mEnhancer != nullptr && mList != nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(BuildEnhancer(EnhancerXml("button-name=\"OPEN_BUTTON\"", PlaylistPaneXml()))) << Error();
        mButton = Find<Button>("Fold Playlists Filter");
        ASSERT_EQ(mEnhancer->GetOpenButton(), mButton);
        mButton->setEnabled(true);
    }
    void Slot(const std::string& name)
    {
        DeclarativeUI::SignalSlotEntry entry;
        ASSERT_TRUE(mEnhancer->GetSlot(name, entry)) << name;
        if (name == "DragStartedFromRL")
            boost::any_cast<std::function<void(int)>>(entry.value)(1);
        else
            boost::any_cast<std::function<void()>>(entry.value)();
    }
    // A point of the list (its own coordinates) seen from the enhancer.
    Details OverList(const Details& inList) const
    {
        return {inList.description, inList.sourceComponent.get(),
                mEnhancer->getLocalPoint(mList, inList.localPosition)};
    }

    PlaylistWorkflowEnhancer* mEnhancer = nullptr;
    Button* mButton = nullptr;
};

TEST_F(PlaylistWorkflowEnhancerTest, ADragOpensThePaneAndItClosesOneTurnAfterTheEnd)
{
    bool self = true;
    bool children = false;
    mEnhancer->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);

    PresetResultList results("PRL Body", ResultListAttributes(), &mManager, 0, GetCurrentProductIndex());
    Slot("DragStartedFromRL");
    mEnhancer->getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self);
    const Details fromResults{PresetResultList::kDragDescription, &results, {300, 100}};
    ASSERT_TRUE(mEnhancer->isInterestedInDragSource(fromResults));
    mEnhancer->itemDragEnter(fromResults);
    EXPECT_TRUE(mButton->GetToggleState());
    mEnhancer->itemDragMove(fromResults);
    Slot("DragEndedFromRL");
    mEnhancer->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(mButton->GetToggleState()); // not before the message is handled
    Settle();
    EXPECT_FALSE(mButton->GetToggleState());

    // Open before the drag: it stays open.
    mButton->SetToggleState(true);
    Slot("DragStartedFromRL");
    EXPECT_TRUE(mEnhancer->WasViewOpen());
    mEnhancer->itemDragEnter(fromResults);
    Slot("DragEndedFromRL");
    Settle();
    EXPECT_TRUE(mButton->GetToggleState());

    // A disabled button is never switched on.
    mButton->SetToggleState(false);
    mButton->setEnabled(false);
    Slot("DragStartedFromRL");
    mEnhancer->itemDragEnter(fromResults);
    mEnhancer->itemDragMove(fromResults);
    EXPECT_FALSE(mButton->GetToggleState());
    Slot("DragEndedFromRL");
    Settle();
}

TEST_F(PlaylistWorkflowEnhancerTest, ItTakesResultRowsAndWhatTheListTakes)
{
    PresetResultList results("PRL Body", ResultListAttributes(), &mManager, 0, GetCurrentProductIndex());
    DragSourceStandIn presets;
    juce::Component plain;
    struct Case
    {
        const char* description;
        juce::Component* source;
        bool interested;
    };
    const std::vector<Case> cases = {
        {PresetResultList::kDragDescription, &results, true},
        {PresetResultList::kDragDescription, &presets, false}, // the row description from anything else
        {PresetResultList::kDragDescription, &plain, false},
        {"SOMETHING", &presets, true}, // a preset source the list takes
        {"SOMETHING", &plain, false},
        {PlaylistComponent::kDragDescription, mList, true}, // the list's own rows
    };
    for (const Case& c : cases)
    {
        const Details details{c.description, c.source, {0, 0}};
        EXPECT_EQ(mEnhancer->isInterestedInDragSource(details), c.interested) << c.description;
        if (c.description != std::string(PresetResultList::kDragDescription))
        {
            EXPECT_EQ(mList->isInterestedInDragSource(details), c.interested) << c.description;
        }
    }
}

TEST_F(PlaylistWorkflowEnhancerTest, MovesAndDropsOverTheListReachIt)
{
    MakePlaylist("A", {"X", "Y"});
    MakePlaylist("B", {"Z"});
    DragSourceStandIn source;
    source.presets = {SourcePreset("New")};
    Slot("DragStartedFromRL");

    // Over B's preset row: the list lights B; then outside the pane: one exit.
    const Details overB = OverList(At(4, true, &source));
    mEnhancer->itemDragMove(overB);
    EXPECT_TRUE(mEnhancer->IsDragInside());
    EXPECT_EQ(mList->GetDropHighlightRow(), 3);
    const Details outside{"ROW_PRESET_DRAG", &source, {380, 100}};
    mEnhancer->itemDragMove(outside);
    EXPECT_FALSE(mEnhancer->IsDragInside());
    EXPECT_EQ(mList->GetDropHighlightRow(), -1);
    mEnhancer->itemDragMove(outside); // no second exit needed
    EXPECT_FALSE(mEnhancer->IsDragInside());

    // A drop outside the pane adds nothing; inside, the preset goes into B.
    mEnhancer->itemDropped(outside);
    EXPECT_EQ(PresetNames(1), (Names{"Z"}));
    mEnhancer->itemDragMove(overB);
    mEnhancer->itemDragExit(overB);
    EXPECT_FALSE(mEnhancer->IsDragInside());
    mEnhancer->itemDropped(overB);
    EXPECT_EQ(PresetNames(1), (Names{"Z", "New"}));
    Slot("DragEndedFromRL");
    Settle();
}

TEST_F(PlaylistWorkflowEnhancerTest, WithTheOpenButtonGoneDragsAndTheClosingDoNothing)
{
    PresetResultList results("PRL Body", ResultListAttributes(), &mManager, 0, GetCurrentProductIndex());
    mButton->SetToggleState(false);
    auto* holder = dynamic_cast<DeclarativeUI::SmartComponent*>(mButton->getParentComponent());
    ASSERT_NE(holder, nullptr);
    holder->RemoveOwnedChild(mButton);
    EXPECT_EQ(mEnhancer->GetOpenButton(), nullptr);

    Slot("DragStartedFromRL");
    bool self = true;
    bool children = false;
    mEnhancer->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    const Details fromResults{PresetResultList::kDragDescription, &results, {300, 100}};
    EXPECT_FALSE(mEnhancer->isInterestedInDragSource(fromResults));
    mEnhancer->itemDragEnter(fromResults);
    mEnhancer->itemDragMove(fromResults);
    Slot("DragEndedFromRL");
    Settle(); // the closing message finds no button
}

TEST_F(PlaylistWorkflowEnhancerTest, MissingPartsFailTheBuild)
{
    struct Case
    {
        std::string xml;
        std::string error;
    };
    const std::vector<Case> cases = {
        {EnhancerXml("", PlaylistPaneXml()), "Enhancer: Attribute (button-name) required not defined"},
        {EnhancerXml("button-name=\"Nope\"", PlaylistPaneXml()),
         "[PlaylistWorkflowEnhancer] cannot find open button Nope"},
        {EnhancerXml("button-name=\"Open\"", "<button title=\"Open\" x=\"0\" y=\"0\" w=\"20\" h=\"20\"/>") +
             PlaylistPaneXml(),
         "[PlaylistWorkflowEnhancer] could not find PlaylistComponent child named Playlists Filter"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(BuildEnhancer(c.xml));
        EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
    }
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
