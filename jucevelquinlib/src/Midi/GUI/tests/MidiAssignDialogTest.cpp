// The MIDI learn dialog built by the builder from "dialog_midi_assign": its children and states for the
// assignment shown, its placement beside a control with the arrow's corner, the edits it makes in the user
// configuration, and how it follows announcements and learn mode (a record of the wrong size is refused).
#include "MidiLearnTestSupport.h"

#include "basictools/Resources.h"
#include "basictools/tests/LogCapture.h"
#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/tests/UiTestSupport.h"
#include "jucevelquinlib/src/Midi/GUI/ParamMidiAssignDialog.h"
#include "jucevelquinlib/src/VelquinImageManager.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"
#include "platform/tests/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::MidiAssignmentChange;
using JuceVelquinLib::ParamMidiAssignDialog;

constexpr std::int32_t kCutoff = 7;
constexpr std::int32_t kMix = 8;
const juce::Colour kGrey(0xFF808080u);
// Ranges are kept in steps of 1/127.
constexpr float kLow = 32.0f / 127.0f;
constexpr float kHigh = 95.0f / 127.0f;

class MidiAssignDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mTable.Add(kCutoff, "Cutoff", 0.5f);
        mTable.Add(kMix, "Mix", 0.5f);
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(800, 500);
        Resources::Instance().AddNewResourcesPath(mEnv.Path("gui") + "/");
        const std::string path = mEnv.WriteFile("gui/main.xml", R"(<rootnode>
            <sharedcomponents><dialog_midi_assign/></sharedcomponents>
            <components x="0" y="0" w="800" h="500"/></rootnode>)");
        mBuilder = std::make_unique<LearnBuilder>(mRoot.get(), mTable, &mManager);
        ASSERT_TRUE(mBuilder->BuildUI(path, "", false)) << mBuilder->GetLastError();
        mDialog = dynamic_cast<ParamMidiAssignDialog*>(mBuilder->GetMidiAssignDialog());
        ASSERT_NE(mDialog, nullptr);
    }
    void TearDown() override
    {
        mBuilder.reset();
        mRoot.reset();
        JuceVelquinLib::ALookAndFeel::Destroy();
        JuceVelquinLib::VelquinImageManager::Destroy();
    }

    // What the view does when a control is clicked in learn mode.
    void Open(std::int32_t paramId, juce::Component& control)
    {
        mDialog->mParamId = paramId;
        mDialog->UpdateFromAssignment();
        mDialog->PlaceNextToComponent(control);
        mDialog->Show(std::string());
    }

    std::string Text(juce::Label& label) const { return label.getText().toStdString(); }

    TestEnv mEnv;
    TestParamTable mTable;
    LearnManager mManager{mTable};
    std::unique_ptr<UI::SmartComponent> mRoot;
    std::unique_ptr<LearnBuilder> mBuilder;
    ParamMidiAssignDialog* mDialog = nullptr;
};

TEST_F(MidiAssignDialogTest, TheBuilderMakesAHiddenPanelOfFixedLayout)
{
    EXPECT_EQ(mDialog->getParentComponent(), mRoot.get());
    EXPECT_FALSE(mDialog->isVisible());
    EXPECT_TRUE(mDialog->isAlwaysOnTop());
    EXPECT_EQ(mDialog->getName(), "Midi_Assignment_Dialog");
    EXPECT_EQ(mDialog->getBounds().getWidth(), 310);
    EXPECT_EQ(mDialog->getBounds().getHeight(), 120);
    EXPECT_EQ(mDialog->getChildComponent(0), &mDialog->GetFrame());
    EXPECT_EQ(mDialog->GetFrame().getBounds(), juce::Rectangle<int>(10, 10, 290, 100));
    EXPECT_EQ(mDialog->GetCloseButton()->getBounds(), juce::Rectangle<int>(279, 11, 18, 18));
    EXPECT_EQ(mDialog->GetCloseButton()->getName(), "MidiAssignDialog_Quit");
    EXPECT_EQ(mDialog->GetCloseButton()->GetText(), juce::String::charToString(0xE905).toStdString());
    EXPECT_EQ(mDialog->GetMinSlider().getBounds(), juce::Rectangle<int>(223, 58, 45, 50));
    EXPECT_EQ(mDialog->GetMaxSlider().getBounds(), juce::Rectangle<int>(256, 58, 45, 50));
    EXPECT_EQ(mDialog->GetRelativeToggle().getBounds(), juce::Rectangle<int>(12, 80, 100, 20));
    EXPECT_EQ(mDialog->GetMaxSlider().getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ(Text(mDialog->GetTitleLabel()), "MIDI Control Setup");
    EXPECT_EQ(Text(mDialog->GetMinLabel()), "MIN");
    EXPECT_FALSE(mDialog->GetRelativeToggle().isEnabled());
    // The panel lets clicks on its arrow and margins through; its body and controls take theirs.
    bool self = true;
    bool children = false;
    mDialog->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);
    // The first bound parameter is the announcement, the second learn mode.
    ASSERT_EQ(mDialog->GetEntries().size(), 2u);
    EXPECT_EQ(mDialog->GetEntries()[0].paramId, kAnnounceId);
    EXPECT_EQ(mDialog->GetEntries()[1].paramId, kLearnId);
}

TEST_F(MidiAssignDialogTest, ShowsTheAssignmentOfItsParameter)
{
    struct Case
    {
        std::int32_t cc;
        std::int32_t channel;
        const char* status;
        const char* controller;
    };
    const Case cases[] = {
        {7, 0, "ASSIGNED TO:", "CC# 7, Ch 1"},
        {74, 15, "ASSIGNED TO:", "CC# 74, Ch 16"},
        {129, 4, "ASSIGNED TO:", "Pitch-bend"},
        {128, 0, "ASSIGNED TO:", "Aftertouch"},
        {-1, -1, "UNASSIGNED", ""},
    };
    const juce::Colour labelColour = mDialog->getLookAndFeel().findColour(juce::Label::textColourId);
    for (const Case& c : cases)
    {
        mManager.SetMIDICCAssigned(kCutoff, -1, -1, false);
        if (c.cc != -1)
        {
            ASSERT_TRUE(mManager.SetMIDICCAssigned(kCutoff, c.cc, c.channel, false));
            mManager.SetCCMinMax(kLow, kHigh, c.cc, c.channel, false);
            mManager.SetCCRelative(false, c.cc, c.channel, false);
        }
        mDialog->mParamId = kCutoff;
        mDialog->UpdateFromAssignment();
        SCOPED_TRACE(c.controller);
        const bool assigned = c.cc != -1;
        EXPECT_EQ(Text(mDialog->GetParamNameLabel()), "Cutoff");
        EXPECT_EQ(Text(mDialog->GetStatusLabel()), c.status);
        EXPECT_EQ(Text(mDialog->GetControllerLabel()), c.controller);
        for (juce::Label* label : {&mDialog->GetStatusLabel(), &mDialog->GetMinLabel(), &mDialog->GetMaxLabel()})
            EXPECT_EQ(label->findColour(juce::Label::textColourId), assigned ? labelColour : kGrey);
        EXPECT_EQ(mDialog->GetUnassignButton().isEnabled(), assigned);
        EXPECT_EQ(mDialog->GetMinSlider().isEnabled(), assigned);
        EXPECT_EQ(mDialog->GetMaxSlider().isEnabled(), assigned);
        EXPECT_EQ(mDialog->GetRelativeToggle().isEnabled(), assigned);
        EXPECT_FLOAT_EQ(static_cast<float>(mDialog->GetMinSlider().getValue()), assigned ? kLow : 0.0f);
        EXPECT_FLOAT_EQ(static_cast<float>(mDialog->GetMaxSlider().getValue()), assigned ? kHigh : 1.0f);
        // Unassigned, the toggle is ticked (and disabled).
        EXPECT_EQ(mDialog->GetRelativeToggle().getToggleState(), !assigned);
    }
}

TEST_F(MidiAssignDialogTest, OpensBesideTheControlWithTheArrowTowardsIt)
{
    struct Case
    {
        juce::Rectangle<int> control;
        juce::Point<int> position;
        bool left;
        bool above;
        juce::Point<float> arrowTip; // inside the body path, near the corner's arrow tip
    };
    const Case cases[] = {
        // Near the right edge, low: left of it and above, arrow at the lower right.
        {{700, 400, 40, 40}, {370, 260}, true, true, {308.0f, 117.0f}},
        // Near the right edge, high: left of it and below, arrow at the top right.
        {{700, 20, 40, 40}, {370, 80}, true, false, {308.0f, 2.0f}},
        // Near the top-left corner: right of it and below, arrow at the top left.
        {{20, 20, 40, 40}, {80, 80}, false, false, {2.0f, 2.0f}},
        // Near the lower-left corner: right of it and above, arrow at the lower left.
        {{20, 400, 40, 40}, {80, 260}, false, true, {2.0f, 117.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.control.toString());
        juce::Component control;
        control.setBounds(c.control);
        mRoot->addAndMakeVisible(control);
        Open(kCutoff, control);
        EXPECT_TRUE(mDialog->isVisible());
        EXPECT_EQ(mDialog->getPosition(), c.position);
        EXPECT_EQ(mDialog->IsPlacedLeft(), c.left);
        EXPECT_EQ(mDialog->IsPlacedAbove(), c.above);
        EXPECT_TRUE(mDialog->GetBodyPath().contains(c.arrowTip));
        // The other three corners are plain.
        int arrows = 0;
        for (const juce::Point<float> tip : {juce::Point<float>(308.0f, 2.0f), juce::Point<float>(308.0f, 117.0f),
                                             juce::Point<float>(2.0f, 117.0f), juce::Point<float>(2.0f, 2.0f)})
            arrows += mDialog->GetBodyPath().contains(tip) ? 1 : 0;
        EXPECT_EQ(arrows, 1);
        mRoot->removeChildComponent(&control);
    }
}

TEST_F(MidiAssignDialogTest, OpensOpaqueInFrontOfTheControlsBuiltAfterIt)
{
    // A red control built after the dialog, as the GUI's components are, covering the editor.
    auto* knob = new UI::SmartComponent("Macro2Knob");
    knob->SetAttribute("bg-color", juce::Colour(0xFFFF0000u));
    knob->setBounds(mRoot->getLocalBounds());
    mRoot->addAndMakeVisible(knob);
    mRoot->AddOwnedChild(knob);
    juce::Component control;
    control.setBounds(700, 400, 40, 40);
    mRoot->addAndMakeVisible(control);
    Open(kCutoff, control);
    ASSERT_EQ(mDialog->getPosition(), juce::Point<int>(370, 260));
    EXPECT_EQ(mRoot->getChildComponent(mRoot->getNumChildComponents() - 1), mDialog);

    const juce::Image image = mRoot->createComponentSnapshot(mRoot->getLocalBounds(), true, 1.0f);
    // The header under its title, the empty controller label, the body below the button: grey, opaque.
    for (const juce::Point<int> at : {juce::Point<int>(250, 27), juce::Point<int>(200, 65), juce::Point<int>(150, 105)})
    {
        const juce::Colour pixel = image.getPixelAt(370 + at.x, 260 + at.y);
        EXPECT_EQ(pixel.getAlpha(), 0xFF) << at.toString();
        EXPECT_NEAR(pixel.getRed(), pixel.getGreen(), 0x10) << at.toString() << " " << pixel.toDisplayString(true);
    }
    mRoot->removeChildComponent(&control);
}

TEST_F(MidiAssignDialogTest, AnEditorWithoutRoomPutsThePanelAtTheEdgeAndLogsIt)
{
    LogCapture log("gui error\n");
    mRoot->setSize(500, 200);
    juce::Component control;
    control.setBounds(230, 80, 40, 40);
    mRoot->addAndMakeVisible(control);
    Open(kCutoff, control);
    EXPECT_EQ(mDialog->getPosition(), juce::Point<int>(0, 0));
    EXPECT_TRUE(mDialog->IsPlacedLeft()); // kept from before
    EXPECT_TRUE(log.Contains("ParamMidiAssignDialog::PlaceNextToComponent"));
    mRoot->removeChildComponent(&control);
}

TEST_F(MidiAssignDialogTest, WithoutRoomOnBothSidesOfOneAxisThePanelLiesBesideTheControlOnTheOther)
{
    struct Case
    {
        juce::Rectangle<int> editor;
        juce::Rectangle<int> control;
        juce::Point<int> position;
        bool left;
        bool above;
    };
    const Case cases[] = {
        // The waveform's step button at 100 %: neither side holds the panel; below it, centred on it.
        {{0, 0, 640, 400}, {290, 130, 30, 30}, {150, 180}, true, false},
        // The same low in the editor: above it.
        {{0, 0, 640, 400}, {290, 330, 30, 30}, {150, 190}, true, true},
        // Near the left edge: centred as far as the editor lets it, the arrow on the control's side.
        {{0, 0, 340, 400}, {10, 130, 30, 30}, {0, 180}, false, false},
        // A flat editor: left of the control, centred on it in height.
        {{0, 0, 800, 200}, {600, 80, 40, 40}, {270, 40}, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.control.toString() + " in " + c.editor.toString());
        LogCapture log("gui error\n");
        mRoot->setBounds(c.editor);
        juce::Component control;
        control.setBounds(c.control);
        mRoot->addAndMakeVisible(control);
        Open(kCutoff, control);
        EXPECT_EQ(mDialog->getPosition(), c.position);
        EXPECT_EQ(mDialog->IsPlacedLeft(), c.left);
        EXPECT_EQ(mDialog->IsPlacedAbove(), c.above);
        EXPECT_TRUE(mRoot->getLocalBounds().contains(mDialog->getBounds()));
        EXPECT_FALSE(mDialog->getBounds().intersects(c.control));
        EXPECT_FALSE(log.Contains("ParamMidiAssignDialog::PlaceNextToComponent"));
        mRoot->removeChildComponent(&control);
    }
}

TEST_F(MidiAssignDialogTest, AScaledEditorPlacesThePanelBesideTheControl)
{
    // The editor at 80 % of its layout inside its window, as at a smaller GUI size; the control where the
    // Waveform step button lies: room on its left once both are measured at one scale.
    LogCapture log("gui error\n");
    juce::Component window;
    window.setSize(640, 400);
    window.addAndMakeVisible(*mRoot);
    mRoot->setTransform(juce::AffineTransform::scale(0.8f));
    juce::Component control;
    control.setBounds(358, 166, 30, 30);
    mRoot->addAndMakeVisible(control);
    Open(kCutoff, control);
    EXPECT_TRUE(mDialog->IsPlacedLeft());
    EXPECT_NEAR(mDialog->getX(), 358 - ParamMidiAssignDialog::kHorizontalRoom, 2);
    EXPECT_NEAR(mDialog->getY(), 166 - ParamMidiAssignDialog::kVerticalRoom, 2);
    EXPECT_FALSE(log.Contains("ParamMidiAssignDialog::PlaceNextToComponent"));
    mRoot->removeChildComponent(&control);
    window.removeChildComponent(mRoot.get());
}

TEST_F(MidiAssignDialogTest, EditsGoToTheUserConfiguration)
{
    ASSERT_TRUE(mManager.SetMIDICCAssigned(kCutoff, 20, 15, false));
    juce::Component control;
    control.setBounds(700, 400, 40, 40);
    mRoot->addAndMakeVisible(control);
    Open(kCutoff, control);
    EXPECT_EQ(Text(mDialog->GetControllerLabel()), "CC# 20, Ch 16");

    // No order is enforced: the maximum below the minimum is stored so.
    mDialog->GetMinSlider().setValue(kHigh, juce::sendNotificationSync);
    mDialog->GetMaxSlider().setValue(kLow, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(mManager.GetCurrentConfig(false).GetCCMin(20, 15), kHigh);
    EXPECT_FLOAT_EQ(mManager.GetCurrentConfig(false).GetCCMax(20, 15), kLow);
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Currently Used");
    EXPECT_TRUE(mDialog->GetBubble().isVisible());

    mDialog->GetRelativeToggle().setToggleState(true, juce::sendNotificationSync);
    EXPECT_TRUE(mManager.GetCurrentConfig(false).IsCCRelative(20, 15));

    // Unassigning announces the change; the panel shows it.
    mDialog->GetUnassignButton().triggerClick();
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return mDialog->GetCC() == -1; }, std::chrono::seconds(2)));
    EXPECT_EQ(mManager.GetCurrentConfig(false).GetCCParamId(20, 15), -1);
    EXPECT_EQ(Text(mDialog->GetStatusLabel()), "UNASSIGNED");
    mRoot->removeChildComponent(&control);
}

TEST_F(MidiAssignDialogTest, FollowsAnnouncementsAndLearnMode)
{
    mTable.SetValue(kControllerKind, kLearnId, 1.0f);
    juce::Component control;
    control.setBounds(20, 20, 40, 40);
    mRoot->addAndMakeVisible(control);
    Open(kCutoff, control);
    EXPECT_EQ(Text(mDialog->GetStatusLabel()), "UNASSIGNED");

    // Learned through the controller: the announcement names this parameter.
    ASSERT_TRUE(mManager.SetMIDICCAssigned(kCutoff, 74, 0, false));
    EXPECT_EQ(Text(mDialog->GetControllerLabel()), "CC# 74, Ch 1");

    // Another parameter's announcement leaves the panel as it is, even when the configuration changed.
    ASSERT_TRUE(mManager.SetMIDICCAssigned(kMix, 75, 0, false));
    MidiAssignmentChange other;
    other.mParamId = kMix;
    TestMidiAssignmentManager& base = mManager;
    base.TestMidiAssignmentManager::SetMIDICCAssigned(kCutoff, -1, -1, false);
    base.TestMidiAssignmentManager::SetMIDICCAssigned(kCutoff, 30, 1, false);
    mManager.Announce(other);
    EXPECT_EQ(Text(mDialog->GetControllerLabel()), "CC# 74, Ch 1");
    // An announcement for every parameter refreshes it.
    MidiAssignmentChange all;
    mManager.Announce(all);
    EXPECT_EQ(Text(mDialog->GetControllerLabel()), "CC# 30, Ch 2");

    // A record of another size is refused and logged, never read.
    {
        LogCapture log("gui error\n");
        base.TestMidiAssignmentManager::SetMIDICCAssigned(kCutoff, -1, -1, false);
        base.TestMidiAssignmentManager::SetMIDICCAssigned(kCutoff, 31, 1, false);
        const std::uint8_t shortRecord[8] = {0xFF, 0xFF, 0xFF, 0xFF};
        mTable.SetData(kControllerKind, kAnnounceId, shortRecord, sizeof(shortRecord));
        EXPECT_EQ(Text(mDialog->GetControllerLabel()), "CC# 30, Ch 2");
        EXPECT_TRUE(log.Contains("ParamIdMidiAssignmentChanged data value size is wrong for param :2, is 8 should "
                                 "be :24"));
    }

    // Learn mode off hides the panel and clears the selection.
    mTable.journal.clear();
    mTable.SetValue(kControllerKind, kLearnId, 0.0f);
    EXPECT_FALSE(mDialog->isVisible());
    EXPECT_EQ(mTable.journal, std::vector<std::string>{"clear selection"});

    // The close button does the same.
    Open(kCutoff, control);
    mTable.journal.clear();
    mDialog->onSmartComponentClicked(mDialog->GetCloseButton(), MouseEventAt(*mDialog->GetCloseButton(), 1, 1));
    EXPECT_FALSE(mDialog->isVisible());
    EXPECT_EQ(mTable.journal, std::vector<std::string>{"clear selection"});
    mRoot->removeChildComponent(&control);
}

} // namespace
} // namespace Velquin::Testing
