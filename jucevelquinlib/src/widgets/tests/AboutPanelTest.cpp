// The about box built from GUI XML: the texts it fills into empty labels (and those it keeps), opening
// through the builder by its name, closing on its content, beside it and on Escape, and the empty
// placeholder of a secondary view.
#include "WidgetTestSupport.h"

#include "basictools/ProductVersion.h"
#include "jucevelquinlib/src/widgets/AboutPanel.h"

#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::AboutPanel;

constexpr char kPanel[] = R"(<aboutpanel title="AboutPanel" x="0" y="0" w="200" h="120" hide="1">
  <smartcomponent title="AboutPanel_Content" x="0" y="0" w="200" h="120">
    <label title="AboutPanel_Version" x="10" y="10" w="100" h="20"/>
    <label title="AboutPanel_Name" x="10" y="30" w="100" h="20" text="Our chorus"/>
    <smartcomponent title="AboutPanel_ScrollableContent" x="10" y="60" w="180" h="50">
      <label title="AboutPanel_BuildArch" x="0" y="0" w="50" h="20"/>
      <label title="AboutPanel_BuildTime" x="0" y="20" w="90" h="20"/>
    </smartcomponent>
  </smartcomponent>
</aboutpanel>)";

class AboutPanelTest : public WidgetFixture
{
protected:
    std::string TextOf(const std::string& name) const
    {
        const UI::SmartComponent* label = Find<UI::SmartComponent>(name);
        return label != nullptr ? label->GetText() : "<missing>";
    }

    static juce::MouseEvent Click(juce::Component& on)
    {
        return MouseEventAt(on, 1.0f, 1.0f);
    }
};

TEST_F(AboutPanelTest, FillsOnlyTheEmptyLabels)
{
    ASSERT_TRUE(Build(kPanel)) << Error();
    ASSERT_NE(Find<AboutPanel>("AboutPanel"), nullptr);
    EXPECT_EQ(TextOf("AboutPanel_Version"), "1.0.0.2146");
    EXPECT_EQ(std::string(kCurrentProductVersion), "1.0.0.2146");
    EXPECT_EQ(TextOf("AboutPanel_Name"), "Our chorus");
    EXPECT_EQ(TextOf("AboutPanel_BuildArch"), "64");
    EXPECT_EQ(TextOf("AboutPanel_BuildTime"), "_DEVBUILD");
    // Without a text of its own the name is the product's.
    std::string unnamed = kPanel;
    unnamed.replace(unnamed.find(R"( text="Our chorus")"), std::string(R"( text="Our chorus")").size(), "");
    ASSERT_TRUE(Build(unnamed)) << Error();
    EXPECT_EQ(TextOf("AboutPanel_Name"), "Redero TESSARIN-Q");
}

TEST_F(AboutPanelTest, OpensByNameAndClosesOnItsContentBesideItAndOnEscape)
{
    ASSERT_TRUE(Build(kPanel)) << Error();
    auto* panel = Find<AboutPanel>("AboutPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->GetTransparentPanel().GetAttribute("bg-color").ToColour(), juce::Colour(0x7F000000u));

    const auto clickOn = [](juce::Component& on) {
        on.mouseDown(Click(on));
        on.mouseUp(Click(on));
    };
    struct Case
    {
        const char* how;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"content", [&] { clickOn(*panel->GetContent()); }},
        {"scrollable content", [&] { clickOn(*panel->GetScrollableContent()); }},
        {"beside", [&] { panel->GetTransparentPanel().mouseDown(Click(panel->GetTransparentPanel())); }},
        {"escape", [&] { EXPECT_TRUE(panel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey))); }},
    };
    for (const Case& c : cases)
    {
        mBuilder->OpenAboutBox();
        ASSERT_TRUE(panel->isVisible()) << c.how;
        EXPECT_TRUE(panel->GetTransparentPanel().isVisible()) << c.how;
        c.close();
        EXPECT_FALSE(panel->isVisible()) << c.how;
    }
    // A label inside is no content: a click on it keeps the box open.
    mBuilder->OpenAboutBox();
    panel->onSmartComponentClicked(Find<UI::SmartComponent>("AboutPanel_Version"),
                                   Click(*Find<UI::SmartComponent>("AboutPanel_Version")));
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(AboutPanelTest, OnlyAnAboutPanelIsOpened)
{
    ASSERT_TRUE(Build(R"(<smartcomponent title="AboutPanel" x="0" y="0" w="50" h="50" hide="1"/>)")) << Error();
    mBuilder->OpenAboutBox();
    EXPECT_FALSE(Find<UI::SmartComponent>("AboutPanel")->isVisible());
}

TEST_F(AboutPanelTest, ASecondaryViewGetsAnEmptyPlainComponent)
{
    const std::string path =
        mEnv.WriteFile("gui/second.xml", std::string("<rootnode><components x=\"0\" y=\"0\" w=\"400\" h=\"300\">") +
                                             kPanel + "</components></rootnode>");
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
    mBuilder->GetContext().mSlotIndex = 1;
    ASSERT_TRUE(mBuilder->BuildUI(path, "", false)) << mBuilder->GetLastError();
    UI::SmartComponent* placeholder = mBuilder->GetContext().FindComponent("AboutPanel");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(dynamic_cast<AboutPanel*>(placeholder), nullptr);
    EXPECT_EQ(placeholder->getNumChildComponents(), 0);
    EXPECT_EQ(mBuilder->GetContext().FindComponent("AboutPanel_Version"), nullptr);
}

} // namespace
} // namespace Velquin::Testing
