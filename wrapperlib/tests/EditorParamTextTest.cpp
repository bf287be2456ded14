// The editor's parameter texts bound through the controller: the value text at build, and every change of
// the parameter reaching it - from the host and from a knob of the GUI.
#include "ControllerTestSupport.h"

#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/widgets/ParamTextDisplay.h"
#include "jucevelquinlib/src/widgets/Slider.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"

#include <string>

namespace Velquin::Testing {
namespace {

using WrapperLib::ScopedMessageThreadAccess;

constexpr char kGui[] = R"(<rootnode>
  <components x="0" y="0" w="400" h="300">
    <paramtext title="MixValue" x="0" y="0" w="120" h="24" param="Mix"/>
    <paramtext title="DepthValue" x="0" y="30" w="120" h="24" param="Depth"/>
    <knob title="MixKnob" x="0" y="60" w="50" h="50" param="Mix"/>
  </components>
</rootnode>)";

class EditorParamText : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml", kGui);
        mController = &CreateInitialized();
        const ScopedMessageThreadAccess access;
        ASSERT_TRUE(mController->BuildGui(false)) << mController->GetSlot0Builder()->GetLastError();
    }

    std::string Text(const std::string& name) const
    {
        const ScopedMessageThreadAccess access;
        auto* text = dynamic_cast<JuceVelquinLib::ParamTextDisplay*>(
            mController->GetSlot0Builder()->GetContext().FindComponent(name));
        return text ? text->GetText() : "<none>";
    }

    // The text of Mix once the host set it to that value.
    std::string MixTextAt(double value)
    {
        EXPECT_EQ(mController->setParamNormalized(static_cast<Steinberg::Vst::ParamID>(IdOf(*mController, "Mix")),
                                                  value),
                  Steinberg::kResultOk);
        EXPECT_TRUE(FlushMessageThread());
        return Text("MixValue");
    }

    TestController* mController = nullptr;
};

TEST_F(EditorParamText, ShowsTheValueTextAndFollowsTheHost)
{
    EXPECT_FALSE(Text("MixValue").empty());
    EXPECT_NE(Text("MixValue"), "<none>");
    // The mapped value at the description's precision, with its unit.
    EXPECT_EQ(MixTextAt(0.5), "50 %");
    EXPECT_EQ(MixTextAt(0.2), "20 %");
    // Each text shows its own parameter only.
    const std::string depth = Text("DepthValue");
    MixTextAt(0.9);
    EXPECT_EQ(Text("DepthValue"), depth);
}

TEST_F(EditorParamText, FollowsAKnobOfTheSameParameter)
{
    EXPECT_EQ(MixTextAt(0.2), "20 %");

    {
        const ScopedMessageThreadAccess access;
        auto* knob = dynamic_cast<JuceVelquinLib::Slider*>(
            mController->GetSlot0Builder()->GetContext().FindComponent("MixKnob"));
        ASSERT_NE(knob, nullptr);
        knob->SetValueOnActive(0.0f, true);
    }
    ASSERT_TRUE(FlushMessageThread());
    EXPECT_EQ(Text("MixValue"), "0 %");
}

} // namespace
} // namespace Velquin::Testing
