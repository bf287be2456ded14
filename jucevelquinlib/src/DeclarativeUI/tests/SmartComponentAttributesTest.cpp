// The attributes common to every component: the reader of a GUI XML element as a table of placements,
// images, modes, regions and messages; the registry "smartcomponent"; copies of drawables.
#include "SmartComponentTestSupport.h"
#include "UiTestSupport.h"

#include "basictools/Resources.h"
#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/DrawableImage.h"
#include "jucevelquinlib/src/DrawableLine.h"
#include "jucevelquinlib/src/VelquinImageManager.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace Velquin::JuceVelquinLib::DeclarativeUI {
namespace {

using Testing::ThrownMessage;
using Testing::Xml;

// Gives each test its own resource folder, a 200 x 100 parent and one shared XmlBuildContext.
// Read() builds a fresh component for one element and runs the attribute reader on it, so a test
// only compares the resulting component, the constants left in the context, or the error text.
class SmartComponentReader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The image manager is dropped before and after each test, so that no test works with one
        // that served another test's folder.
        VelquinImageManager::Destroy();
        mFolder = mEnv.MakeDir("resources") + "/";
        Resources::Instance().AddNewResourcesPath(mFolder);
        // The panel's 2:1 proportion is what the 'scale' rows rest on: w=80 gives h = 80 * 20 / 40
        // = 40, and h=10 gives w = 10 * 40 / 20 = 20.
        juce::Image image(juce::Image::ARGB, 40, 20, true);
        image.clear(image.getBounds(), juce::Colours::orange);
        // This has to come before the two streams below: std::ofstream creates no directories, and
        // a successful write here means that the "reader" folder exists.
        ASSERT_TRUE(Testing::WritePng(image, juce::File(mFolder + "reader/panel40x20.png")));
        std::ofstream(mFolder + "reader/broken.svg") << "not a vector image";
        std::ofstream(mFolder + "reader/shape.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="30" viewBox="0 0 60 30">)"
               R"(<rect x="0" y="0" width="60" height="30" fill="#000000"/></svg>)";
        // These sizes are what PW (200) and PH (100) stand for in the expressions, and the limits
        // in the expected bounds errors.
        mParent.setBounds(0, 0, 200, 100);
    }
    void TearDown() override { VelquinImageManager::Destroy(); }

    // Reads one element onto a component "comp" inside the parent; answers the error text or "".
    std::string Read(const std::string& element, int width = 0, int height = 0)
    {
        // The parsed document is held in a member, so the root element handed to the reader stays
        // valid for the whole call and after it.
        mXml = std::make_unique<Xml>(element);
        mComponent = std::make_unique<SmartComponent>("comp");
        mComponent->setSize(width, height);
        // The component needs its parent before it is read, because PW, PH and FILL come from the
        // parent's size. It is added as a plain JUCE child and not through AddOwnedChild, so it
        // never counts as the "previous" component of a later Read(). The fixture keeps ownership,
        // and replacing mComponent detaches the old one from the parent.
        mParent.addAndMakeVisible(mComponent.get());
        const std::string error =
            ThrownMessage([&] { SmartComponent::GetSmartComponentAttribute(mXml->Root(), mComponent.get(), mContext); });
        // ThrownMessage answers a marker text when nothing was thrown. Turning it into an empty
        // string lets a test assert success by comparing with "".
        return error == "<nothing thrown>" ? std::string() : error;
    }
    // at() throws for a name the reader has not set, so a missing constant fails the test instead
    // of passing as 0.
    double Constant(const char* name) { return mContext.mNumberConstants.at(name); }

    Testing::TestEnv mEnv;
    std::string mFolder;
    // Lives as long as the test, not as long as one Read(): constants and flags set by one element
    // are still there for the next.
    XmlBuildContext mContext;
    SmartComponent mParent{"parent"};
    std::unique_ptr<Xml> mXml;
    std::unique_ptr<SmartComponent> mComponent;
};

// Checks the arithmetic of placement row by row. For "plain", FILL is what is left of the parent
// after the position: w = (200 - 10) - 90 = 100 and h = (100 - 10) - 70 = 20.
TEST_F(SmartComponentReader, PlacesComponentsAsTheTableSays)
{
    // Centred rows use a different FILL, twice the distance to the nearer edge: center-y=30 gives
    // 2 * 30 = 60, so y = 30 - 60 / 2 = 0. With center-x=100 both edges are 100 away, so the width
    // is 200 and x is 0.
    struct Case
    {
        const char* name;
        const char* element;
        // The expected result in whole pixels. Fractions are cut and not rounded, so w="10.99"
        // must give 10.
        juce::Rectangle<int> bounds;
        // Only the row that scales without an image sets these. The component starts at 50 x 25,
        // so w=100 with h="scale" gives 100 * 25 / 50 = 50.
        int width = 0, height = 0; // the component's size before reading
    } cases[] = {
        {"plain", R"(<c x="10" y="10" w="FILL-90" h="FILL-70"/>)", {10, 10, 100, 20}},
        {"centred: FILL is twice the nearer edge", R"(<c center-x="100" w="FILL" y="0" h="10"/>)", {0, 0, 200, 10}},
        {"centred vertically", R"(<c x="0" w="10" center-y="30" h="FILL"/>)", {0, 0, 10, 60}},
        {"x wins over center-x", R"(<c x="5" center-x="100" y="0" w="10" h="10"/>)", {5, 0, 10, 10}},
        {"image gives the size", R"(<c x="1" y="2" bg-image="reader/panel40x20.png"/>)", {1, 2, 40, 20}},
        {"scaled height", R"(<c x="0" y="0" w="80" h="scale" bg-image="reader/panel40x20.png"/>)", {0, 0, 80, 40}},
        {"scaled width", R"(<c x="0" y="0" w="scale" h="10" bg-image="reader/panel40x20.png"/>)", {0, 0, 20, 10}},
        {"scale keeps an existing size's proportions", R"(<c x="0" y="0" w="100" h="scale"/>)", {0, 0, 100, 50}, 50, 25},
        {"vector image gives its bounds", R"(<c x="0" y="0" bg-image="reader/shape.svg"/>)", {0, 0, 60, 30}},
        {"expressions over constants", R"(<c x="PW/4" y="PH/4" w="PW/2" h="PH-PH/2"/>)", {50, 25, 100, 50}},
        {"truncated toward zero", R"(<c x="1.9" y="0.5" w="10.99" h="3.2"/>)", {1, 0, 10, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Stops the test at the first row the reader refuses, since bounds left by an aborted read
        // would mean nothing.
        ASSERT_EQ(Read(c.element, c.width, c.height), "");
        EXPECT_EQ(mComponent->getBounds(), c.bounds);
        // The component also keeps the placement read from the XML, in the order x, y, w, h. Right
        // after reading it must equal the actual bounds.
        const auto& xml = mComponent->GetXmlBounds();
        EXPECT_EQ(juce::Rectangle<int>(xml[0], xml[1], xml[2], xml[3]), c.bounds);
    }
    ASSERT_EQ(Read(R"(<c x="10" y="10" w="100" h="20"/>)"), "");
    EXPECT_EQ(Constant("PW"), 200.0);
    EXPECT_EQ(Constant("PH"), 100.0);
    // FILL is one constant that is set again for each axis: 200 - 10 = 190 while the width is
    // worked out, then 100 - 10 = 90 for the height. It is set even though this element does not
    // mention it.
    EXPECT_EQ(Constant("FILL"), 90.0) << "the last FILL is the height's";
}

// An offset is counted from the far edge of the previous owned child, and whatever the element
// leaves out is taken from that child.
TEST_F(SmartComponentReader, OffsetsFollowThePreviousOwnedChild)
{
    auto* previous = new SmartComponent("previous");
    previous->setBounds(20, 30, 40, 10);
    mParent.addChildComponent(previous);
    // Both calls are needed: addChildComponent puts the component into the JUCE hierarchy, while
    // AddOwnedChild hands over ownership and makes it the "previous" one for the reader.
    mParent.AddOwnedChild(previous);
    ASSERT_EQ(Read(R"(<c offset-x="5"/>)"), "");
    // The previous child ends at 20 + 40 = 60, so offset-x=5 gives x = 65. The y, width and height
    // are its own 30, 40 and 10.
    EXPECT_EQ(mComponent->getBounds(), juce::Rectangle<int>(65, 30, 40, 10));
    // PXB and PXE hold the previous child's left and right edges, PYB and PYE its top and bottom,
    // for use in expressions.
    EXPECT_EQ(Constant("PXB"), 20.0);
    EXPECT_EQ(Constant("PXE"), 60.0);
    EXPECT_EQ(Constant("PYB"), 30.0);
    EXPECT_EQ(Constant("PYE"), 40.0);
    ASSERT_EQ(Read(R"(<c offset-y="2" w="7"/>)"), "");
    // Vertically the child ends at 30 + 10 = 40, so offset-y=2 gives y = 42. The explicit w=7
    // replaces the inherited width, while the height of 10 is still inherited.
    EXPECT_EQ(mComponent->getBounds(), juce::Rectangle<int>(20, 42, 7, 10));

    // The child added last was taken back: the reader finds no previous component.
    auto* taken = new SmartComponent("taken");
    mParent.AddOwnedChild(taken);
    // Releasing passes ownership back to the caller, hence the unique_ptr.
    std::unique_ptr<SmartComponent> released(mParent.ReleaseOwnedChild("taken"));
    // The error comes even though the element states its whole placement, and although "previous"
    // is still an owned child: the reader does not fall back to it.
    EXPECT_EQ(Read(R"(<c x="0" y="0" w="1" h="1"/>)"), "Error when getting previous component of component comp");
}

// Compares the complete message of each refusal, so a changed wording, number format or order of
// checks shows up here as a failure.
TEST_F(SmartComponentReader, RefusesWhatItCannotPlaceWithItsMessages)
{
    // Makes the context collect the attribute names the reader asks for. They are checked after
    // the table.
    mContext.mRecordUsedNames = true;
    // The limits are tested on the values before they are cut to whole pixels: y=-0.5 is refused
    // although it would become 0. The right and bottom edges are sums, such as 150 + 60 = 210
    // against a parent width of 200.
    struct Case
    {
        const char* element;
        const char* message;
        // No row sets a size, so every component starts at 0 x 0. That is why a missing w or h
        // ends in the "negative or null" message, and why 'scale' without an image has no
        // proportions to work from.
        int width = 0, height = 0;
    } cases[] = {
        {R"(<c y="0" w="1" h="1"/>)", "comp: Attribute (x) required not defined"},
        {R"(<c x="0" w="1" h="1"/>)", "comp: Attribute (y) required not defined"},
        // Without an image the size so far is the component's own: 0 is no width.
        {R"(<c x="0" y="0" h="1"/>)", "Width is negative or null for component comp (w=0.000000)"},
        {R"(<c x="0" y="0" w="1"/>)", "Height is negative or null for component comp (h=0.000000)"},
        {R"(<c x="0" y="0" w="10" h="scale"/>)", "comp: 'scale' is available only when using an image to deduce the size."},
        {R"(<c x="0" y="0" w="scale" h="10"/>)", "comp: 'scale' is available only when using an image to deduce the size."},
        {R"(<c x="0" y="0" w="scale" h="scale" bg-image="reader/panel40x20.png"/>)", "comp: can't use 'scale' for both w and h."},
        {R"(<c x="0" y="0" w="10" h="0"/>)", "Height is negative or null for component comp (h=0.000000)"},
        {R"(<c x="0" y="0" w="-2.5" h="1"/>)", "Width is negative or null for component comp (w=-2.500000)"},
        {R"(<c x="0" y="0" w="1" h="1" using-scale="0"/>)", "Attribute empty for node c"},
        {R"(<c x="0" y="0" w="1" h="1" using-scale="1" using-desktop-scale="1"/>)",
         "comp: Can't use both 'using-scale' and 'using-desktop-scale'"},
        {R"(<c x="-1" y="0" w="1" h="1"/>)", "Position X is negative for component comp (x=-1.000000)"},
        {R"(<c x="0" y="-0.5" w="1" h="1"/>)", "Position Y is negative for component comp (y=-0.500000)"},
        {R"(<c x="150" y="0" w="60" h="1"/>)",
         "Horizontal Bounds Failure: comp (x:150.000000,w:60.000000,right:210.000000) Parent : parent (w:200)\n"},
        {R"(<c x="0" y="90" w="1" h="20"/>)",
         "Vertical Bounds Failure: comp (y:90.000000,h:20.000000,bot:110.000000) Parent : parent (h:100)\n"},
        {R"(<c x="0" y="0" w="1" h="1" bg-image="reader/none.png"/>)",
         "Can't find background image reader/none.png for component comp"},
        {R"(<c x="0" y="0" w="1" h="1" bg-image-hover="reader/none.png"/>)",
         "Can't find background image hover reader/none.png for component comp"},
        {R"(<c x="0" y="0" w="10" h="10" excluded-region="1,2,3"/>)",
         "Excluded region must explicit x, y, w & h coordinates for component comp"},
        {R"(<c x="0" y="0" w="10" h="10" fit-height-to-text="1" fit-width-to-text="1"/>)",
         "comp: fit-height-to-text and fit-width-to-text are incompatible"},
        {R"(<c x="0" y="0" w="10" h="10" fit-height-to-text="1" ellipsize="1"/>)",
         "comp: fit-height-to-text=\"1\" is not compatible with ellipsize=\"1\""},
        {R"(<c x="0" y="0" w="10" h="10" fit-width-to-text="1" text-multiline="1"/>)",
         "comp: fit-width-to-text and text-multiline are incompatible"},
        {R"(<c x="0" y="0" w="10" h="10" popup-position="10"/>)",
         "Poupup position must be defined as a string \"x,y\" for component comp"},
        {R"(<c x="0" y="0" w="10" h="10" popup-position="a,b"/>)",
         "x and y position for popup must be integers for component comp"},
        {R"(<c x="0" y="0" w="10" h="10" popup-position="1,2x"/>)",
         "x and y position for popup must be integers for component comp"},
        {R"(<c x="0" y="0" w="10" h="10"><graphics><drawable x="0"/></graphics></c>)",
         "Attribute (title) required not defined"},
        {R"(<c x="0" y="0" w="10" h="10"><graphics><circle title="dot"/></graphics></c>)",
         "Unknown drawable type : circle for drawable dot"},
        // A vector image the manager cannot read has no size to give.
        {R"(<c x="0" y="0" bg-image="reader/broken.svg"/>)", "comp: Attribute (w) required not defined"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        // A refused read may leave its component half set up. This does not carry over, because
        // the next Read() starts with a new one.
        EXPECT_EQ(Read(c.element, c.width, c.height), c.message);
    }
    // No element above has either gradient attribute, so the names are recorded when they are
    // looked up and not only when they are found.
    EXPECT_TRUE(mContext.mUsedNames.count("bg-gradient") && mContext.mUsedNames.count("fg-gradient"));

    // There are two separate switches. This one, on the context, lets a negative position pass;
    // check-bounds="0" further down lets a single element reach past its parent (150 + 60 > 200)
    // while position checks are on again.
    mContext.mCheckPositions = false;
    EXPECT_EQ(Read(R"(<c x="-1" y="0" w="1" h="1"/>)"), "");
    mContext.mCheckPositions = true;
    EXPECT_EQ(Read(R"(<c x="150" y="0" w="60" h="1" check-bounds="0"/>)"), "");
}

// Each row adds attributes to the same 100 x 50 element and inspects one aspect of the finished
// component.
TEST_F(SmartComponentReader, AppliesModesRegionsFlagsAndColours)
{
    // The placement modes are plain numbers: 0 fixed, 1 proportional, which is the default, 2 for
    // using-scale and 3 for using-desktop-scale. The "desktop" row shows that desktop scale wins
    // over is-resizing="0" when both are given.
    struct Case
    {
        const char* name;
        // Pasted into the start tag after x, y, w and h, so it must not repeat any of these four.
        const char* attributes;
        std::function<void(SmartComponent&)> check;
    } cases[] = {
        {"fixed", R"(is-resizing="0")", [](SmartComponent& c) { EXPECT_EQ(c.GetPlacementMode(), 0); }},
        {"scaled", R"(using-scale="1")", [](SmartComponent& c) { EXPECT_EQ(c.GetPlacementMode(), 2); }},
        {"desktop", R"(using-desktop-scale="1" is-resizing="0")",
         [](SmartComponent& c) { EXPECT_EQ(c.GetPlacementMode(), 3); }},
        {"proportional by default", "", [](SmartComponent& c) { EXPECT_EQ(c.GetPlacementMode(), 1); }},
        {"centred excluded region", R"(excluded-region="c,c,10,10")",
         [](SmartComponent& c) {
             // The region is stored as fractions of the 100 x 50 component. A "c" centres it: x =
             // (100 - 10) / 2 = 45, or 0.45, and y = (50 - 10) / 2 = 20, or 0.4. The size 10 x 10
             // becomes 0.1 and 0.2.
             const std::array<float, 4> expected{0.45f, 0.4f, 0.1f, 0.2f};
             EXPECT_EQ(c.GetExcludedRegion(), expected);
         }},
        {"popup position", R"(popup-position="10,-20")",
         [](SmartComponent& c) { EXPECT_EQ(c.GetPopupPosition(), std::make_pair(10, -20)); }},
        {"no popup position", "",
         [](SmartComponent& c) {
             // The largest int in both coordinates marks "no position". Zero or a negative number
             // could not serve, since the row above shows that -20 is a valid coordinate.
             EXPECT_EQ(c.GetPopupPosition(), std::make_pair(0x7FFFFFFF, 0x7FFFFFFF));
         }},
        {"intercept 1 changes nothing", R"(intercept-mouse="1" allow-click-on-children="1")",
         [](SmartComponent& c) {
             // Both variables start as the opposite of what is expected, so the check passes only
             // if the call really writes them. The same is done in the next two rows. Here
             // allow-click-on-children has no effect, because it counts only together with
             // intercept-mouse="0".
             bool self = false, children = true;
             c.getInterceptsMouseClicks(self, children);
             EXPECT_TRUE(self && !children);
         }},
        {"intercept 0 alone", R"(intercept-mouse="0")",
         [](SmartComponent& c) {
             bool self = true, children = true;
             c.getInterceptsMouseClicks(self, children);
             EXPECT_FALSE(self || children);
         }},
        {"intercept 0, children 1", R"(intercept-mouse="0" allow-click-on-children="1")",
         [](SmartComponent& c) {
             bool self = true, children = false;
             c.getInterceptsMouseClicks(self, children);
             EXPECT_TRUE(!self && children);
         }},
        {"alpha hit test", R"(alpha-hit-test="0" alpha-hit-test-threshold="0.5")",
         [](SmartComponent& c) {
             EXPECT_TRUE(c.GetAlphaHitTest());
             EXPECT_EQ(c.GetAlphaHitTestThreshold(), 0.5f);
         }},
        {"colours", R"(fg-color="80FF0000" hover-color="FF00FF00" disable-color="00FF00" bg-disable-color="FF0000FF" text-color="FF101010" text-disable-color="FF202020")",
         [](SmartComponent& c) {
             EXPECT_EQ(c.GetForegroundFill().getARGB(), 0x80FF0000u);
             EXPECT_EQ(c.GetBackgroundColour().getARGB(), 0xFF00FF00u);
             // A colour given with six digits is taken as opaque, so 00FF00 becomes FF00FF00. With
             // eight digits the first two are the alpha, as in 80FF0000 above.
             EXPECT_EQ(c.GetDisableColour().getARGB(), 0xFF00FF00u);
             EXPECT_EQ(c.GetDisabledBackgroundColour().getARGB(), 0xFF0000FFu);
             EXPECT_EQ(c.GetEnabledTextColour().getARGB(), 0xFF101010u);
             EXPECT_EQ(c.GetDisabledTextColour().getARGB(), 0xFF202020u);
         }},
        {"disable, url, tooltip, rotation, ellipsis, shadow",
         R"(disable="1" url="http://example.invalid" tooltip="Cutoff" rotate="90" ellipsize="1" dropshadow="1")",
         [](SmartComponent& c) {
             EXPECT_FALSE(c.isEnabled());
             EXPECT_EQ(c.GetURL(), "http://example.invalid");
             EXPECT_EQ(c.GetTooltipText(), "Cutoff");
             EXPECT_EQ(c.GetRotation(), 90.0f);
             EXPECT_TRUE(c.isTransformed());
             EXPECT_TRUE(c.GetEllipsize());
             EXPECT_TRUE(c.HasDropShadow());
         }},
        {"hide", R"(hide="2-1")", [](SmartComponent& c) { EXPECT_FALSE(c.isVisible()); }},
        {"hide-if-hosted outside a host", R"(hide-if-hosted="1")", [](SmartComponent& c) { EXPECT_TRUE(c.isVisible()); }},
        {"fit width to the text", R"(fit-width-to-text="1" text="Cutoff")",
         [](SmartComponent& c) {
             EXPECT_TRUE(c.GetFitWidthToText());
             // The width of 100 from the element is replaced by that of the text. The text is
             // measured with a space on either side and rounded up, so that the last fraction of a
             // pixel is not cut off.
             EXPECT_EQ(c.getWidth(),
                       static_cast<int>(std::ceil(c.GetEffectiveFont().getStringWidthFloat(" Cutoff "))));
         }},
        {"graphics", R"(><graphics><drawable title="a" bg-color="red"/><line title="b" x1="0" x2="10" y1="0" y2="10"/><drawable-image title="c"/></graphics></c>)",
         [](SmartComponent& c) {
             // Asserted and not merely expected, because the lines below index into the list. The
             // drawables keep the order of their XML elements.
             ASSERT_EQ(c.GetExtraDrawableCount(), 3u);
             EXPECT_EQ(c.GetExtraDrawable(0)->GetTitle(), "a");
             EXPECT_NE(dynamic_cast<DrawableLine*>(c.GetExtraDrawable(1)), nullptr);
             EXPECT_NE(dynamic_cast<DrawableImage*>(c.GetExtraDrawable(2)), nullptr);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string attributes = c.attributes;
        // The "graphics" row closes the start tag itself and brings its own end tag. Every other
        // row needs "/>" added to become a complete element.
        const bool closed = attributes.find("</c>") != std::string::npos;
        ASSERT_EQ(Read(R"(<c x="10" y="10" w="100" h="50" )" + attributes + (closed ? "" : "/>")), "");
        c.check(*mComponent);
    }
    // Set only after the table, since the context is shared by all reads and the row
    // "hide-if-hosted outside a host" needs it to be off.
    mContext.mHosted = true;
    ASSERT_EQ(Read(R"(<c x="0" y="0" w="1" h="1" hide-if-hosted="1" disable-if-hosted="1"/>)"), "");
    EXPECT_FALSE(mComponent->isVisible());
    EXPECT_FALSE(mComponent->isEnabled());
}

// Goes through the same attributes by name with typed values instead of XML text. The steps build
// on each other: what is set along the way is what the copy at the end is compared with.
TEST(SmartComponentRegistry, ReadsWritesAndCopiesByName)
{
    SmartComponent component("knob");
    component.setBounds(1, 2, 30, 40);
    const AttributeRegistry& registry = component.GetAttributeRegistry();
    EXPECT_EQ(registry.GetClassName(), "smartcomponent");
    // This flag is what keeps the name "copy" in place when the attributes are copied below.
    EXPECT_EQ(registry.GetAccessor("title").flags, AttributeAccessor::kNotCopied);
    EXPECT_EQ(registry.GetAccessor("bg-image").flags, AttributeAccessor::kImage);
    EXPECT_TRUE(registry.GetAccessors().count("text-color")) << "the drawable's entries are inherited";

    EXPECT_EQ(component.GetAttribute("x").ToInt(), 1);
    component.SetAttribute("x", std::int32_t{5});
    component.SetAttribute("h", std::int32_t{7});
    // Each of x, y, w and h can be set alone: x went from 1 to 5 and h from 40 to 7, while y=2 and
    // w=30 stayed.
    EXPECT_EQ(component.getBounds(), juce::Rectangle<int>(5, 2, 30, 7));
    component.SetAttribute("title", std::string("renamed"));
    EXPECT_EQ(component.getName(), "renamed");

    EXPECT_TRUE(component.GetAttribute("is-resizing").ToBool());
    // Switching off a mode that is not active must leave the current one alone, here proportional
    // (1).
    component.SetAttribute("using-scale", false);
    EXPECT_EQ(component.GetPlacementMode(), 1);
    for (const char* mode : {"using-scale", "using-desktop-scale"})
    {
        component.SetAttribute(mode, true);
        EXPECT_TRUE(component.GetAttribute(mode).ToBool());
        // is-resizing is not a flag of its own but is derived from the mode: it reads true for
        // either scale mode as well as for the default.
        EXPECT_TRUE(component.GetAttribute("is-resizing").ToBool());
    }
    component.SetAttribute("is-resizing", false);
    // Through the registry the last write decides, so this ends desktop scale. In XML the same
    // pair of attributes gives mode 3.
    EXPECT_EQ(component.GetPlacementMode(), 0);

    component.setVisible(true);
    component.SetAttribute("hide", true);
    EXPECT_TRUE(component.GetAttribute("hide").ToBool());
    component.SetAttribute("alpha-hit-test", false);
    EXPECT_TRUE(component.GetAlphaHitTest());
    // Nothing in this test has set the colour, so this is the default: a grey with alpha D4.
    EXPECT_EQ(component.GetAttribute("disable-color").ToColour().getARGB(), 0xD4555555u);
    // The threshold is a fraction of full opacity. The default equals an alpha of 64 out of 255,
    // about 0.25.
    EXPECT_EQ(registry.GetAccessor("alpha-hit-test-threshold").defaultValue.ToFloat(), 64.0f / 255.0f);
    component.SetAttribute("intercept-mouse", false);
    EXPECT_FALSE(component.GetAttribute("intercept-mouse").ToBool());
    EXPECT_FALSE(component.GetAttribute("allow-click-on-children").ToBool());
    // Children are allowed clicks only after the component itself has stopped taking them, the one
    // combination in which JUCE consults the second flag.
    component.SetAttribute("allow-click-on-children", true);
    bool self = true, children = false;
    component.getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(!self && children);
    component.SetAttribute("dropshadow", true);
    EXPECT_TRUE(component.GetAttribute("dropshadow").ToBool());
    component.SetAttribute("dropshadow", false);
    EXPECT_FALSE(component.HasDropShadow());
    component.SetAttribute("tooltip", std::string("tip"));
    component.SetAttribute("fg-color", juce::Colour(0xFF123456u));
    component.SetAttribute("bg-image", std::string("nowhere/missing.png")); // changes nothing, no error
    // The reader refuses a bg-image it cannot find with an error, whereas setting the same
    // attribute by name just leaves the component as it was.
    EXPECT_EQ(component.GetAttribute("bg-image").ToString(), "");

    SmartComponent copy("copy");
    copy.CopyAttributesFrom(component);
    EXPECT_EQ(copy.getName(), "copy") << "titles are not copied";
    EXPECT_EQ(copy.GetTooltipText(), "tip");
    EXPECT_EQ(copy.GetForegroundFill().getARGB(), 0xFF123456u);
    // Position and size are attributes too, so a copy lands exactly on top of its source until it
    // is moved.
    EXPECT_EQ(copy.getBounds(), juce::Rectangle<int>(5, 2, 30, 7));
    EXPECT_FALSE(copy.isVisible());
}

// A drawable that is none of the classes CopyDrawable knows. It exists to reach the error branch,
// and its title must appear in the message.
class OtherDrawable : public IDrawable
{
public:
    OtherDrawable() : IDrawable("odd") {}
    void Draw(juce::Graphics&) override {}
};

TEST(SmartComponentRegistry, CopyDrawableKeepsTheClassAndRefusesOthers)
{
    // Null is a valid input and gives null, so callers need no check of their own.
    EXPECT_EQ(SmartComponent::CopyDrawable(nullptr), nullptr);
    ADrawable plain("plain");
    plain.SetAttribute("bg-color", juce::Colour(0xFF010203u));
    // The caller owns the returned object. The later reset() calls delete the previous copy before
    // the next check.
    std::unique_ptr<IDrawable> copy(SmartComponent::CopyDrawable(&plain));
    // This must stop the test on failure, because the cast to a reference on the next line would
    // throw for any other class.
    ASSERT_NE(dynamic_cast<ADrawable*>(copy.get()), nullptr);
    EXPECT_EQ(dynamic_cast<ADrawable&>(*copy).GetAttribute("bg-color").ToColour().getARGB(), 0xFF010203u);
    DrawableImage image("image");
    copy.reset(SmartComponent::CopyDrawable(&image));
    EXPECT_NE(dynamic_cast<DrawableImage*>(copy.get()), nullptr);
    DrawableLine line("line");
    copy.reset(SmartComponent::CopyDrawable(&line));
    EXPECT_NE(dynamic_cast<DrawableLine*>(copy.get()), nullptr);
    OtherDrawable other;
    EXPECT_EQ(ThrownMessage([&] { SmartComponent::CopyDrawable(&other); }),
              "Can't copy drawable odd: Unknown drawable type.");
}

// The whole text has to be a number: an optional sign followed by at least one decimal digit, and
// nothing else.
TEST(SmartComponentRegistry, IsIntegerNeedsAWholeSignedDecimal)
{
    for (const char* yes : {"0", "-20", "+7", "123"})
        EXPECT_TRUE(SmartComponent::IsInteger(yes)) << yes;
    // The spaces and "12a" matter most, since strtol-like parsing would accept a leading space and
    // ignore whatever follows the digits.
    for (const char* no : {"", " 1", "1 ", "a", "1.5", "0x10", "-", "12a"})
        EXPECT_FALSE(SmartComponent::IsInteger(no)) << no;
}

} // namespace
} // namespace Velquin::JuceVelquinLib::DeclarativeUI
