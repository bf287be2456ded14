// The cables' gallery (gallery/cables.xml) over parameters set here: resting ropes of the patch bay, a cable
// drawn from a free input with the outputs highlighted, the pedal board with its cables and the stomps;
// compared with the approved PNG. Also fifty editors closed in the middle of a cable drag.
#include "UndoWidgetTestSupport.h"
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/CableEndpoints.h"
#include "jucevelquinlib/src/widgets/CableManager.h"

#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::CableInput;
using JuceVelquinLib::CableManager;

class CablesGallery : public UndoWidgetFixture
{
protected:
    void SetUp() override
    {
        UndoWidgetFixture::SetUp();
        Resources::Instance().AddNewResourcesPath(std::string(kGallery) + "/");
        for (int i = 0; i < 3; ++i)
            AddParam(100 + i, "Conn" + std::to_string(i + 1)).items = {"Dry", "Send A", "Send B", "Send C"};
        mTable.Get(100).value = 1.0f;         // Send C
        mTable.Get(101).value = 1.0f / 3.0f; // Send A
        AddParam(110, "Routing", 0.0f).items = {"Direct", "Normal"};
        AddParam(111, "Pedal", 1.0f).items = {"Off", "Fuzz", "Drive"};
        for (int k = 0; k < 4; ++k)
            AddParam(112 + k, "Slot" + std::to_string(k + 1)).items = {"Off", "Chorus", "Phaser", "Delay", "Echo"};
        mTable.Get(112).value = 0.25f; // chorus in slot 1
        mTable.Get(114).value = 0.75f; // delay in slot 3
        for (int s = 0; s < 3; ++s)
            AddParam(120 + s, "Stomp" + std::to_string(s + 1), (s + 1) / 3.0f).items = {"Empty", "Comp", "Wah", "Fuzz"};
        AddParam(123, "StartStomps");
        AddParam(124, "StopStomps");
    }

    bool BuildGallery()
    {
        return BuildFileWithHistory(std::string(kGallery) + "/cables.xml", 640, 470);
    }

    static constexpr const char* kGallery = VELQUIN_TEST_DATA_DIR "/../../src/widgets/tests/gallery";
    ShippedFontsFolder mFonts;
};

TEST_F(CablesGallery, LooksOfCablesPedalsAndStomps)
{
    ASSERT_TRUE(BuildGallery()) << mBuilder->GetLastError();
    auto* patch = Find<CableManager>("Patch");
    ASSERT_NE(patch, nullptr);
    patch->stopTimer();
    // On the desktop: the timer steps only the cables that show.
    juce::Component window;
    window.setSize(640, 470);
    window.addAndMakeVisible(mRoot.get());
    window.addToDesktop(0);
    window.setVisible(true);
    // The ropes settle for a second of 25 ms steps, the pointer far away.
    for (int t = 0; t <= 1000; t += 25)
        patch->Tick(t, {-500, -500}, false);
    // A cable drawn from In 3 towards the middle of the bay, the outputs lit.
    auto* in3 = Find<CableInput>("Patch In 3");
    patch->onSmartComponentMouseDrag(in3, MouseEventAt(*in3, 8.0f, 8.0f));
    patch->onSmartComponentMouseDrag(in3, MouseEventAt(*in3, 300.0f, -40.0f));
    for (int t = 1000; t <= 1300; t += 25)
        patch->Tick(t, {-500, -500}, true);
    const juce::Image image = PaintImage(640, 470, [&](juce::Graphics& g) { mRoot->paintEntireComponent(g, false); });
    EXPECT_TRUE(MatchesApproved(image, "cables_gallery", 12, 200));
    patch->CancelDrag();
    window.removeFromDesktop();
    window.removeChildComponent(mRoot.get());
}

TEST_F(CablesGallery, FiftyEditorsClosedMidDragLeaveNothingOpen)
{
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        SCOPED_TRACE(cycle);
        mTable.Get(100).value = 1.0f; // the last cycle's drag lifted a cable
        mTable.Get(101).value = 1.0f / 3.0f;
        ASSERT_TRUE(BuildGallery()) << mBuilder->GetLastError();
        auto* patch = Find<CableManager>("Patch");
        // In 1 and In 2 carry cables: the drag lifts one, so it holds a gesture when the editor goes.
        auto* in1 = Find<CableInput>("Patch In " + std::to_string(1 + cycle % 2));
        ASSERT_TRUE(patch != nullptr && in1 != nullptr);
        mTable.journal.clear();
        patch->onSmartComponentMouseDrag(in1, MouseEventAt(*in1, 5.0f, 5.0f));
        patch->onSmartComponentMouseDrag(in1, MouseEventAt(*in1, 200.0f + cycle, 40.0f));
        ASSERT_TRUE(History().IsTransactionOpen());
        ASSERT_FALSE(patch->GetOpenGestures().empty());
        mBuilder.reset();
        mRoot.reset();
        EXPECT_FALSE(History().IsTransactionOpen());
        EXPECT_EQ(OpenGestureCount(mTable), 0);
    }
}

} // namespace
} // namespace Velquin::Testing
