// MIDI learn in the editor through the controller: with learn on, a click on a knob opens the learn
// dialog beside it; a controller from the host is learned and shown; the dialog's sliders and toggle edit
// the user configuration; learn off hides the dialog and ends the selection.
#include "ControllerTestSupport.h"

#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/Midi/GUI/ParamMidiAssignDialog.h"
#include "wrapperlib/src/GUI/DarovBaseView.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"

#include "pluginterfaces/gui/iplugview.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ParamMidiAssignDialog;
using WrapperLib::DarovBaseView;
using WrapperLib::ScopedMessageThreadAccess;

constexpr char kGui[] = R"(<rootnode>
  <sharedcomponents><dialog_midi_assign/></sharedcomponents>
  <components x="0" y="0" w="800" h="500">
    <buttoncontrolled title="LearnButton" x="10" y="10" w="52" h="24" param="MIDI Assign" monostable="0"/>
    <knob title="MixKnob" x="700" y="400" w="60" h="60" param="Mix"/>
  </components>
</rootnode>)";

juce::MouseEvent LeftClick(juce::Component& component)
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f},
                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &component, &component, now, {5.0f, 5.0f}, now, 1, false);
}

class EditorMidiLearn : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display (the test command runs under Xvfb)";
        mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml", kGui);
    }

    void Set(TestController& controller, const char* name, float value)
    {
        controller.SetParamValue(WrapperLib::kOriginEdit, static_cast<std::uint32_t>(IdOf(controller, name)), ParamValue(value));
        ASSERT_TRUE(FlushMessageThread());
    }
};

TEST_F(EditorMidiLearn, AClickInLearnModeOpensTheDialogThatFollowsTheLearnedController)
{
    TestController& controller = CreateInitialized();
    auto* view = dynamic_cast<DarovBaseView*>(controller.createView(Steinberg::Vst::ViewType::kEditor));
    ASSERT_NE(view, nullptr) << AllLog();
    auto* dialog = dynamic_cast<ParamMidiAssignDialog*>(controller.GetSlot0Builder()->GetMidiAssignDialog());
    ASSERT_NE(dialog, nullptr) << AllLog();
    juce::Component* knob = controller.GetSlot0Builder()->GetContext().FindComponent("MixKnob");
    ASSERT_NE(knob, nullptr);

    // Learn off: a click only turns the knob.
    {
        const ScopedMessageThreadAccess access;
        knob->mouseDown(LeftClick(*knob));
        knob->mouseUp(LeftClick(*knob));
        EXPECT_FALSE(dialog->isVisible());
    }

    // The learn button switches learning on.
    auto* learn = dynamic_cast<JuceVelquinLib::DeclarativeUI::SmartComponent*>(
        controller.GetSlot0Builder()->GetContext().FindComponent("LearnButton"));
    ASSERT_NE(learn, nullptr);
    learn->SetForcedHover(true); // the pointer is over it
    {
        const ScopedMessageThreadAccess access;
        learn->mouseDown(LeftClick(*learn));
        learn->mouseUp(LeftClick(*learn));
    }
    ASSERT_TRUE(FlushMessageThread());
    ASSERT_TRUE(controller.IsMidiLearnOn()) << AllLog();
    {
        const ScopedMessageThreadAccess access;
        knob->mouseDown(LeftClick(*knob));
        knob->mouseUp(LeftClick(*knob));
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->GetTitleLabel().getText(), "MIDI Control Setup");
        EXPECT_EQ(dialog->GetParamNameLabel().getText(), "Mix");
        EXPECT_EQ(dialog->GetStatusLabel().getText(), "UNASSIGNED");
        // The knob is near the lower-right corner: the dialog sits left of it and above.
        EXPECT_TRUE(dialog->IsPlacedLeft());
        EXPECT_TRUE(dialog->IsPlacedAbove());
        EXPECT_EQ(dialog->getPosition(), juce::Point<int>(700 - 330, 400 - 140));
    }
    EXPECT_EQ(controller.MIDICCAssignmentParamChanged(), IdOf(controller, "Mix"));

    // Controller 20 on channel 16 arrives from the host and is learned.
    const std::int32_t helper = IdOf(controller, "MIDI CC helper 0 [1]") + 15 * 130 + 20;
    controller.setParamNormalized(static_cast<Steinberg::Vst::ParamID>(helper), 0.5);
    ASSERT_TRUE(FlushMessageThread());
    {
        const ScopedMessageThreadAccess access;
        EXPECT_EQ(dialog->GetStatusLabel().getText(), "ASSIGNED TO:");
        EXPECT_EQ(dialog->GetControllerLabel().getText(), "CC# 20, Ch 16");
        dialog->GetMaxSlider().setValue(38.0 / 127.0, juce::sendNotificationSync);
        dialog->GetRelativeToggle().setToggleState(false, juce::sendNotificationSync);
        dialog->GetRelativeToggle().setToggleState(true, juce::sendNotificationSync);
    }
    ASSERT_TRUE(FlushMessageThread());
    EXPECT_FLOAT_EQ(controller.GetCurrentConfig(false).GetCCMax(20, 15), 38.0f / 127.0f); // kept in 1/127 steps
    EXPECT_TRUE(controller.GetCurrentConfig(false).IsCCRelative(20, 15));
    EXPECT_EQ(controller.GetCurrentConfig(false).GetCCParamId(20, 15), IdOf(controller, "Mix"));

    // A second click switches learning off, which hides the dialog and ends the selection.
    {
        const ScopedMessageThreadAccess access;
        learn->mouseDown(LeftClick(*learn));
        learn->mouseUp(LeftClick(*learn));
    }
    ASSERT_TRUE(FlushMessageThread());
    EXPECT_FALSE(controller.IsMidiLearnOn());
    {
        const ScopedMessageThreadAccess access;
        EXPECT_FALSE(dialog->isVisible());
    }
    EXPECT_EQ(controller.MIDICCAssignmentParamChanged(), -1);
    view->release();
}

} // namespace
} // namespace Velquin::Testing
