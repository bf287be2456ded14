// The in-editor popup base built from GUI XML ("toplevel"): its settings from the node, its style and the
// constants, the panel spread under it over the parent, centring, closing by the panel and by Escape, and
// the ratio kept across resolutions.
#include "WidgetTestSupport.h"

#include "basictools/CException.h"

#include "jucevelquinlib/src/widgets/ATopLevelComponent.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ATopLevelComponent;

// Each test builds its popup inside the fixture's root, and the expected positions and panel
// bounds below rest on that root measuring 400 by 300 until a test resizes it.
class PopupBaseTest : public WidgetFixture
{
protected:
    // Returns null when the build fails, so callers assert on the pointer and print Error(). The
    // arguments are pasted into the XML as they are, so `attributes` and `geometry` must be
    // well-formed attribute text.
    ATopLevelComponent* One(const std::string& attributes, const std::string& geometry = R"(x="0" y="0" w="100" h="60")",
                            const std::string& sections = std::string())
    {
        // With hide="1" the popup starts closed, which lets the tests see what Show() alone
        // changes. The child "Inside" gives them something to click within the popup.
        const std::string xml = "<toplevel title=\"Pop\" " + geometry + " hide=\"1\" " + attributes +
                                "><smartcomponent title=\"Inside\" x=\"5\" y=\"5\" w=\"20\" h=\"20\"/></toplevel>";
        if (!Build(xml, sections))
            return nullptr;
        return Find<ATopLevelComponent>("Pop");
    }

    // The position (1, 1) is in the coordinates of `on`, which is both the event's target and its
    // originator. The last two arguments make it a single click without a drag.
    static juce::MouseEvent Click(juce::Component& on)
    {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {1.0f, 1.0f},
                                juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &on, &on,
                                juce::Time::getCurrentTime(), {1.0f, 1.0f}, juce::Time::getCurrentTime(), 1, false);
    }
};

TEST_F(PopupBaseTest, SettingsComeFromTheNodeItsStyleAndConstants)
{
    struct Case
    {
        std::string attributes;
        // Filled by position in the cases below: close on click, close on Escape, darkening,
        // resize on a new resolution only, centring.
        ATopLevelComponent::Attributes expected;
    };
    const std::string styles = R"(<styles><style name="closing" close-on-click="1" close-on-escape="1"/></styles>)";
    // Centring is the one setting that is on by default. An attribute on the node wins over its
    // style: close-on-escape="0" turns off what "closing" turns on, while close-on-click still
    // comes from the style.
    const std::vector<Case> cases = {
        {"", {false, false, false, false, true}},
        {R"(close-on-click="1" darkening-parent="1" center-on-opening="0")", {true, false, true, false, false}},
        {R"(predefined-style="closing")", {true, true, false, false, true}},
        {R"(predefined-style="closing" close-on-escape="0")", {true, false, false, false, true}},
        {R"(resize-on-new-res-only="ONE")", {false, false, false, true, true}},
    };
    for (const Case& c : cases)
    {
        const std::string xml = "<rootnode>" + styles + "<toplevel title=\"P\" " + c.attributes + "/></rootnode>";
        XmlTextDocument doc(xml, false);
        // The empty build is needed only for its context. The case's own XML is parsed but not
        // built, so the constant and the style are registered by hand before the attributes are
        // read.
        ASSERT_TRUE(Build("")) << Error();
        UI::XmlBuildContext& context = mBuilder->GetContext();
        // A fractional constant must still read as true: cutting 0.6 down to an integer would give
        // 0 and fail the "ONE" case.
        context.mNumberConstants["ONE"] = 0.6;
        XmlNode* root = doc.GetFirstNode();
        XmlNode* style = root->first_node("styles")->first_node("style");
        // The style is a node inside `doc`, so `doc` has to stay alive until the attributes have
        // been read.
        context.mPredefinedStyles["closing"] = style;
        ATopLevelComponent::Attributes read;
        ATopLevelComponent::GetTopLevelAttributes(root->first_node("toplevel"), context, read);
        EXPECT_EQ(read.closeOnClick, c.expected.closeOnClick) << c.attributes;
        EXPECT_EQ(read.closeOnEscape, c.expected.closeOnEscape) << c.attributes;
        EXPECT_EQ(read.darkeningParent, c.expected.darkeningParent) << c.attributes;
        EXPECT_EQ(read.resizeOnNewResOnly, c.expected.resizeOnNewResOnly) << c.attributes;
        EXPECT_EQ(read.centerOnOpening, c.expected.centerOnOpening) << c.attributes;
    }
}

TEST_F(PopupBaseTest, BuildErrorsNameTheAttributeOrTheParent)
{
    // A flag value of 2 is refused and fails the build, instead of counting as true.
    EXPECT_EQ(One(R"(close-on-click="2")"), nullptr);
    EXPECT_NE(Error().find("close-on-click"), std::string::npos) << Error();
    // A parent that is a plain JUCE component.
    ATopLevelComponent orphan("Lonely", false, false, false, false, true);
    juce::Component plain;
    // Adding the popup this way neither shows it nor hands over ownership; `orphan` stays a local
    // object.
    plain.addChildComponent(orphan);
    try
    {
        orphan.UpdateAfterChildrenLoading();
        ADD_FAILURE() << "no exception";
    }
    catch (const CException& e)
    {
        EXPECT_EQ(BuildErrorText(e.what(), "-"), "The parent component of toplevel Lonely should be a smartcomponent");
    }
    plain.removeChildComponent(&orphan);
}

TEST_F(PopupBaseTest, ShowSpreadsThePanelCentresAndHideClosesBoth)
{
    // The odd size pins the rounding: half of 101 is taken as 50 and half of 61 as 30, so the
    // centre (200, 150) puts the corner at (150, 120).
    ATopLevelComponent* popup = One(R"(darkening-parent="1")", R"(x="0" y="0" w="101" h="61")");
    ASSERT_NE(popup, nullptr) << Error();
    UI::SmartComponent& panel = popup->GetTransparentPanel();
    EXPECT_EQ(panel.getName(), "Pop_TransparentPanel");
    EXPECT_FALSE(panel.isVisible());
    popup->Show(std::string());
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(0, 0, 400, 300));
    // The popup's bounds are relative to its parent, so they are converted to the root's
    // coordinates before comparing.
    const juce::Rectangle<int> inRoot = mRoot->getLocalArea(popup->getParentComponent(), popup->getBounds());
    EXPECT_EQ(inRoot.getPosition(), juce::Point<int>(200 - 50, 150 - 30));
    EXPECT_TRUE(popup->isAlwaysOnTop());
    EXPECT_EQ(panel.GetAttribute("bg-color").ToColour(), juce::Colour(0x7F000000u));
    popup->Hide(std::string());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(popup->isAlwaysOnTop());
}

TEST_F(PopupBaseTest, APanelClickClosesOnlyWhenAskedAndAChildClickNever)
{
    for (const bool closeOnClick : {false, true})
    {
        ATopLevelComponent* popup = One(closeOnClick ? R"(close-on-click="1")" : "");
        ASSERT_NE(popup, nullptr) << Error();
        popup->Show(std::string());
        UI::SmartComponent* inside = popup->GetChildByName("Inside", false);
        ASSERT_NE(inside, nullptr);
        // The child's click comes first, while the popup is still open in both passes; the panel
        // click after it may close it.
        popup->onSmartComponentClicked(inside, Click(*inside));
        EXPECT_TRUE(popup->isVisible());
        popup->GetTransparentPanel().mouseDown(Click(popup->GetTransparentPanel()));
        EXPECT_EQ(popup->isVisible(), !closeOnClick);
    }
}

TEST_F(PopupBaseTest, EscapeClosesWithoutModifiersAndOnlyWhenAsked)
{
    struct Case
    {
        std::string attributes;
        juce::ModifierKeys modifiers;
        bool closes;
    };
    const std::vector<Case> cases = {
        {R"(close-on-escape="1")", {}, true},
        {R"(close-on-escape="1")", juce::ModifierKeys::shiftModifier, false},
        {R"(close-on-escape="1")", juce::ModifierKeys::ctrlModifier, false},
        {R"(close-on-escape="1")", juce::ModifierKeys::altModifier, false},
        {"", {}, false},
    };
    for (const Case& c : cases)
    {
        ATopLevelComponent* popup = One(c.attributes);
        ASSERT_NE(popup, nullptr) << Error();
        popup->Show(std::string());
        // The return value tells whether the key was used, so it must match the closing: an Escape
        // that closes nothing is left unhandled.
        EXPECT_EQ(popup->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, c.modifiers, 0)), c.closes);
        EXPECT_EQ(popup->isVisible(), !c.closes) << c.attributes << " " << c.modifiers.getRawFlags();
        EXPECT_FALSE(popup->keyPressed(juce::KeyPress('a')));
    }
}

TEST_F(PopupBaseTest, ANewResolutionKeepsTheRatioWithinTheParentAndReCentresAnOpenPopup)
{
    ATopLevelComponent* popup = One(R"(resize-on-new-res-only="1")", R"(x="0" y="0" w="40" h="30")");
    ASSERT_NE(popup, nullptr) << Error();
    // The ratio is height over width, 30 / 40, taken from the size in the XML.
    EXPECT_FLOAT_EQ(popup->GetRatio(), 0.75f);
    // Only the width counts here: the height of 10 is replaced by 80 * 0.75 = 60.
    popup->setSize(80, 10);
    popup->UpdateChildrenBounds();
    EXPECT_EQ(popup->getHeight(), 60);
    EXPECT_FALSE(popup->isVisible()) << "a closed popup stays closed";
    // 800 * 0.75 would be 600, so the parent's height of 300 caps it. The cap leaves the ratio
    // alone, as the 100 by 75 result further down shows.
    popup->setSize(800, 10);
    popup->UpdateChildrenBounds();
    EXPECT_EQ(popup->getHeight(), 300) << "no higher than its parent";

    popup->Show(std::string());
    // The root is resized before the update, so that centring and the panel work from 600 by 400.
    mRoot->setSize(600, 400);
    popup->setSize(100, 10);
    popup->UpdateChildrenBounds();
    const juce::Rectangle<int> inRoot = mRoot->getLocalArea(popup->getParentComponent(), popup->getBounds());
    // The height is 100 * 0.75 = 75, and 75 / 2 is cut to 37, which gives the corner (250, 163).
    EXPECT_EQ(inRoot, juce::Rectangle<int>(300 - 50, 200 - 75 / 2, 100, 75));
    EXPECT_EQ(popup->GetTransparentPanel().getBounds(), juce::Rectangle<int>(0, 0, 600, 400));
}

} // namespace
} // namespace Velquin::Testing
