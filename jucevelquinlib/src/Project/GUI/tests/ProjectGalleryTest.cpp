// The projects' gallery (gallery/project_gallery.xml): the name button of a modified project over the list
// of three projects (current, selected and hovered rows), the save popup open for a rename, and the
// concert menu painted as JUCE paints an open menu.
#include "ProjectViewsTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"

namespace Velquin::JuceVelquinLib::Testing {
namespace {

class ProjectGalleryTest : public ProjectViewsFixture
{
};

TEST_F(ProjectGalleryTest, TheGalleryMatchesItsApprovedImage)
{
    const Velquin::Testing::ShippedFontsFolder fonts;
    SaveProjects({"Opening Night", "Rehearsal", "Gig Night"});
    MakePlaylist("Encore", {"e"});

    const std::string gallery = VELQUIN_TEST_DATA_DIR "/../../src/Project/GUI/tests/gallery/project_gallery.xml";
    mRootComponent = std::make_unique<DeclarativeUI::SmartComponent>("root");
    mRootComponent->setSize(990, 370);
    mBuilder = std::make_unique<PaneBuilder>(&mManager, nullptr, mRootComponent.get(), 0);
    ASSERT_TRUE(mBuilder->BuildUI(gallery, "", false))
        << Velquin::Testing::BuildErrorText(mBuilder->GetLastError(), "project_gallery.xml");
    List().InitAsynchronouslyAtTheEnd();
    List().SetCurrentProject("Gig Night"); // as the manager does after a load
    ASSERT_TRUE(List().SelectProject("Rehearsal"));
    List().FindRow("Opening Night")->OnGroupMouseEnter(Velquin::Testing::MouseAt(*List().FindRow("Opening Night")));

    MenuCatcher menus;
    RunSlot("ShowCurrentConcertMenu");
    ASSERT_NE(menus.request, nullptr);
    const juce::PopupMenu menu = menus.request->menu;
    menus.answer(ProjectComponent::kRename);
    ASSERT_TRUE(SavePopup().isVisible());

    const juce::Image image = Velquin::Testing::PaintImage(990, 370, [&](juce::Graphics& g) {
        mRootComponent->paintEntireComponent(g, false);
        juce::Graphics::ScopedSaveState state(g);
        g.setOrigin(776, 28);
        g.drawImageAt(PaintMenu(juce::LookAndFeel::getDefaultLookAndFeel(), menu, "", 200), 0, 0);
    });
    EXPECT_TRUE(Velquin::Testing::MatchesApproved(image, "project_gallery", 12, 200));
    SavePopup().Hide(std::string());
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
