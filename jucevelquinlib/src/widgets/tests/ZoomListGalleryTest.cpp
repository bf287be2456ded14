// The gallery of the zoomable view and the result list (gallery/zoomlist.xml): a timeline zoomed by a Ctrl
// drag and panned, and a list of a fixture bank's presets under its header, two rows selected and one
// hovered; compared with the approved PNG.
#include "ResultListTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/ZoomableComponent.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ZoomableComponent;

// The pointer stays where it is: the gallery paints, nobody holds the mouse.
struct StillPointer : ZoomableComponent::IPointer
{
    void SetUnbounded(juce::MouseInputSource&, bool) override {}
    void MoveTo(juce::MouseInputSource&, juce::Point<float>) override {}
};

class ZoomListGallery : public ResultListFixture
{
};

TEST_F(ZoomListGallery, TheGalleryMatchesItsApprovedImage)
{
    mRows.Rows() = {{"Glass Pad", "Factory"},        {"Slow Sweep", "Factory"},
                    {"Tape Echo Wash", "User"},       {"Night Bus", "User"},
                    {"Reverse Bloom over a long frozen tail", "Factory"},
                    {"Dry Room", "Factory"},         {"Shimmer Stairs", "Factory"},
                    {"Dust Choir", "User"},          {"Bright Plate", "Factory"},
                    {"Metal Spring", "User"},        {"Low Hall", "Factory"}};
    mRoot->setSize(480, 300);
    mBuilder = std::make_unique<ResultListBuilder>(mRoot.get(), mTable, mExtras, &mRows);
    const std::string gallery = VELQUIN_TEST_DATA_DIR "/../../src/widgets/tests/gallery/zoomlist.xml";
    ASSERT_TRUE(mBuilder->BuildUI(gallery, "", false)) << BuildErrorText(mBuilder->GetLastError(), "zoomlist.xml");
    auto* zoom = Find<ZoomableComponent>("Zoom View");
    auto* list = Find<TestResultList>("Results");
    auto* header = Find<TestResultListHeader>("Results Head");
    ASSERT_TRUE(zoom != nullptr && list != nullptr && header != nullptr);

    StillPointer pointer;
    zoom->SetPointer(&pointer);
    juce::Component& timeline = *zoom->GetAttached();
    const juce::ModifierKeys ctrl(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    const juce::Time now = juce::Time::getCurrentTime();
    const auto dragEvent = [&](juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods) {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), to, mods, 0.0f, 0.0f, 0.0f, 0.0f,
                                0.0f, &timeline, &timeline, now, from, now, 1, true);
    };
    // Down by 60 of 150 pixels: 1.4 times as wide around x = 100; then a plain drag pans 20 to the right.
    zoom->mouseDown(MouseEventAt(timeline, 100, 50, ctrl));
    zoom->mouseDrag(dragEvent({100, 50}, {100, 110}, ctrl));
    zoom->mouseUp(MouseEventAt(timeline, 100, 110, ctrl));
    EXPECT_EQ(timeline.getWidth(), 280);
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    zoom->mouseDown(MouseEventAt(timeline, 100, 50, left));
    zoom->mouseDrag(dragEvent({100, 50}, {80, 50}, left));
    zoom->mouseUp(MouseEventAt(timeline, 80, 50, left));
    EXPECT_EQ(zoom->GetViewport().getViewPositionX(), 60);

    mRows.SetOnChanged([list] { list->UpdateRows(); });
    mRows.NotifyRowsChanged();
    list->SetTextScrolling(true);
    list->SetSelection({2, 3}, false);
    list->mouseMove(MouseEventAt(*list, 40, 5 * 22 + 8));
    header->SetCountText("11 presets");

    const juce::Image image = PaintImage(480, 300, [&](juce::Graphics& g) { mRoot->paintEntireComponent(g, false); });
    EXPECT_TRUE(MatchesApproved(image, "zoomlist_gallery", 12, 120));
}

} // namespace
} // namespace Velquin::Testing
