// The pads' gallery (gallery/pads.xml) over parameters set here: a joystick in its grid and one in diamond
// mode, masked matrix cells with the hover cross, the pad with its pin, and two module slots; compared with
// the approved PNG. Also fifty editors closed in the middle of a joystick drag.
#include "PointDragSupport.h"
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/Joystick.h"
#include "jucevelquinlib/src/widgets/MatrixLine.h"

#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Joystick;
using JuceVelquinLib::MatrixLine;

class PadsGallery : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        Resources::Instance().AddNewResourcesPath(std::string(kGallery) + "/");
        AddParam(1, "JoyX", 0.2f);
        AddParam(2, "JoyY", 0.8f);
        AddParam(3, "DiaX", 1.0f);
        AddParam(4, "DiaY", 0.0f);
        std::vector<std::string> items;
        for (int i = 0; i < 64; ++i)
            items.push_back(std::to_string(i));
        for (int r = 0; r < 3; ++r)
            AddParam(10 + r, "Route" + std::to_string(r + 1)).items = items;
        mTable.Get(10).value = 0x15 / 63.0f; // columns 0, 2, 4
        mTable.Get(11).value = 0x3F / 63.0f; // every cell it has lit
        mTable.Get(12).value = 0x22 / 63.0f;
        AddParam(20, "PadX", 0.7f);
        AddParam(21, "PadY", 0.65f);
        AddParam(30, "SlotA", 2.0f / 3.0f).items = {"Chorus", "Phaser", "Delay", "Empty"};
        AddParam(31, "SlotB", 0.0f).items = {"Chorus", "Phaser", "Delay", "Empty"};
    }

    bool BuildGallery()
    {
        mBuilder.reset();
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(640, 360);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
        mBuilder->names = mNames;
        return mBuilder->BuildUI(std::string(kGallery) + "/pads.xml", "", false);
    }

    static constexpr const char* kGallery = VELQUIN_TEST_DATA_DIR "/../../src/widgets/tests/gallery";
};

TEST_F(PadsGallery, LooksOfJoysticksMatrixPadAndModules)
{
    ASSERT_TRUE(BuildGallery()) << mBuilder->GetLastError();
    // On the desktop: the pad shows its parameters only while it shows.
    juce::Component window;
    window.setSize(640, 360);
    window.addAndMakeVisible(mRoot.get());
    window.addToDesktop(0);
    window.setVisible(true);
    mTable.SetValue(0, 20, 0.7f);
    // The mouse over the second row, half-way between columns 2 and 3: the first within reach (2) is crossed.
    auto* row = Find<MatrixLine>("Row2");
    ASSERT_NE(row, nullptr);
    row->mouseEnter(MouseEventAt(*row, 100.0f, 10.0f));
    row->mouseMove(MouseEventAt(*row, 100.0f, 10.0f));
    const juce::Image image = PaintImage(640, 360, [&](juce::Graphics& g) { mRoot->paintEntireComponent(g, false); });
    EXPECT_TRUE(MatchesApproved(image, "pads_gallery", 12, 200));
    window.removeFromDesktop();
    window.removeChildComponent(mRoot.get());
}

TEST_F(PadsGallery, FiftyEditorsClosedMidJoystickDragLeaveNothingOpen)
{
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        SCOPED_TRACE(cycle);
        ASSERT_TRUE(BuildGallery()) << mBuilder->GetLastError();
        auto* joystick = Find<Joystick>(cycle % 2 == 0 ? "JoyGrid" : "JoyDiamond");
        ASSERT_NE(joystick, nullptr);
        mTable.journal.clear();
        joystick->mouseDown(DragEvent(*joystick, {30.0f, 30.0f}, {30.0f, 30.0f}));
        joystick->mouseDrag(DragEvent(*joystick, {30.0f, 30.0f}, {40.0f + cycle % 7, 20.0f}));
        ASSERT_EQ(joystick->GetOpenGestures().size(), 2u);
        mBuilder.reset();
        mRoot.reset();
        EXPECT_EQ(OpenGestureCount(mTable), 0);
    }
}

} // namespace
} // namespace Velquin::Testing
