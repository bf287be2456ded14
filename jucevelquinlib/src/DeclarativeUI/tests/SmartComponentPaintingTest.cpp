// Smart component painting: components read from GUI XML elements, painted in software inside a stage and
// compared with approved images; the excluded region, opacity, and a frozen panel painting its snapshot.
#include "SmartComponentTestSupport.h"
#include "UiTestSupport.h"

#include "basictools/Resources.h"
#include "basictools/tests/LogCapture.h"
#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/DeclarativeUI/ShownImages.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/VelquinImageManager.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

namespace Velquin::JuceVelquinLib::DeclarativeUI {
namespace {

using Testing::MatchesApproved;
using Testing::PaintImage;

// The approved pictures in these tests are made by PaintStage, so a change to either number
// changes the size of each of them. The usual component at 20,10 with size 120 by 60 leaves a
// margin of 20 pixels left and right and 10 above and below, in which the bare background stays
// visible.
constexpr int kStageWidth = 160;
constexpr int kStageHeight = 80;

// One row of the table of looks. The name serves twice, as the suffix of the test name and as the
// name of the approved image, so it has to be unique and may hold only letters, digits and
// underscores, as GoogleTest demands of parameter names.
struct Look
{
    const char* name;
    const char* element;
    // Runs after the element has been read, for states that the rows set by a call instead of an
    // attribute. A row with nothing to add gives nullptr, which makes an empty function; the test
    // checks for that, since calling an empty std::function throws.
    std::function<void(SmartComponent&)> prepare;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Look.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const Look& look, std::ostream* out)
{
    *out << look.name;
}

// A resource folder with a four-colour bitmap, its hover variant and a black vector shape.
class PaintingResources
{
public:
    // Registers the parent folder, not "paint" itself, as the resource path; that is why the
    // elements name their images "paint/quadrants.png". mEnv is a member and so already exists
    // when this body asks it for folders.
    PaintingResources()
    {
        const std::string folder = mEnv.MakeDir("resources/paint") + "/";
        Resources::Instance().AddNewResourcesPath(mEnv.Path("resources") + "/");
        // The colours go top left, top right, bottom left, bottom right. The hover variant has the
        // same layout in black and white, so a picture tells at once which of the two files was
        // painted.
        WriteQuadrants(folder + "quadrants.png", {0xFFE04040u, 0xFF40A040u, 0xFF4060E0u, 0xFFF0D040u});
        WriteQuadrants(folder + "quadrants_hover.png", {0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu});
        // The stream is a temporary, closed at the end of this statement, so the whole shape is on
        // disk before a test reads it.
        std::ofstream(folder + "arrow.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">)"
               R"(<path d="M0 0 L40 10 L0 20 Z" fill="#000000"/></svg>)";
    }

private:
    // Fills a 40 by 20 image with four blocks of 20 by 10. The index gives the column by its
    // remainder and the row by its quotient: 3 gives column 1 and row 1, thus the block at 20,10.
    static void WriteQuadrants(const std::string& path, const std::array<juce::uint32, 4>& colours)
    {
        juce::Image image(juce::Image::ARGB, 40, 20, true);
        for (int i = 0; i < 4; ++i)
            image.clear({(i % 2) * 20, (i / 2) * 10, 20, 10}, juce::Colour(colours[static_cast<std::size_t>(i)]));
        Testing::WritePng(image, juce::File(path));
    }

    Testing::TestEnv mEnv;
};

// A component read from its element into a stage, painted with the stage.
class SmartComponentLooks : public ::testing::TestWithParam<Look>
{
protected:
    // The image manager is shared by the whole process, so it is dropped before and after each
    // look to keep one case from seeing the images of another. GoogleTest builds the fixture's
    // members before SetUp and destroys them after TearDown, so the image files exist for the
    // whole time between the two calls.
    void SetUp() override { VelquinImageManager::Destroy(); }
    void TearDown() override { VelquinImageManager::Destroy(); }

    PaintingResources mResources;
};

// A filled component placed and owned by its owner.
SmartComponent* AddFilled(SmartComponent& owner, const char* name, juce::Rectangle<int> bounds, juce::uint32 colour)
{
    // addAndMakeVisible only makes the component a visible child; JUCE takes no ownership by it.
    // AddOwnedChild hands over the raw pointer, so the caller must not delete the result, which
    // stays valid only as long as the owner keeps it.
    auto* component = new SmartComponent(name);
    component->setBounds(bounds);
    component->SetAttribute("bg-color", juce::Colour(colour));
    owner.addAndMakeVisible(component);
    owner.AddOwnedChild(component);
    component->UpdateDrawablesSize();
    return component;
}

// Paints the stage and its visible children straight into an image, with no window needed. The
// true argument tells JUCE to ignore the alpha of the stage itself; the alpha of the children
// still counts.
juce::Image PaintStage(SmartComponent& stage)
{
    return PaintImage(kStageWidth, kStageHeight, [&](juce::Graphics& g) { stage.paintEntireComponent(g, true); });
}

// The component gets its parent first, then its attributes, then its owner, and the row's own step
// comes last so that reading the element cannot undo it. The stage is a local, so the component
// goes with it at the end of each case.
TEST_P(SmartComponentLooks, MatchApprovedImage)
{
    XmlBuildContext context;
    SmartComponent stage("stage");
    stage.setBounds(0, 0, kStageWidth, kStageHeight);
    stage.setVisible(true);
    const Testing::Xml xml(GetParam().element);
    auto* component = new SmartComponent("look");
    stage.addAndMakeVisible(component);
    SmartComponent::GetSmartComponentAttribute(xml.Root(), component, context);
    stage.AddOwnedChild(component);
    if (GetParam().prepare)
        GetParam().prepare(*component);
    EXPECT_TRUE(MatchesApproved(PaintStage(stage), GetParam().name));
}


// A new row needs an approved image of the same name. Some rows combine attributes on purpose:
// "sc_disabled" has a hover colour, a disabled colour and forced hover together, so its picture
// settles which one shows. "sc_fitted_width" starts 10 pixels wide, far too narrow for its text,
// so the picture depends on the fitting.
const Look kLooks[] = {
    {"sc_hover", R"(<c x="20" y="10" w="120" h="60" bg-color="FF3A6EA5" hover-color="FFF0A030" border="1"
        border-color="FFFFFFFF" border-thickness="2" text="Hover" text-color="FF000000" fontsize="14"/>)",
     [](SmartComponent& c) { c.SetForcedHover(true); }},
    {"sc_disabled", R"(<c x="20" y="10" w="120" h="60" bg-color="FF3A6EA5" hover-color="FFF0A030"
        bg-disable-color="FF909090" text="Disabled" text-color="FF000000" text-disable-color="FFE0E0E0"
        fontsize="14" disable="1"/>)",
     [](SmartComponent& c) { c.SetForcedHover(true); }},
    {"sc_background_image_rounded", R"(<c x="20" y="10" w="120" h="60" bg-image="paint/quadrants.png"
        bg-image-corners="1" rounded-corners-size="16"/>)",
     nullptr},
    {"sc_background_image_hover", R"(<c x="20" y="10" w="120" h="60" bg-image="paint/quadrants.png"
        bg-image-hover="paint/quadrants_hover.png"/>)",
     [](SmartComponent& c) { c.SetForcedHover(true); }},
    {"sc_background_svg_tinted", R"(<c x="20" y="10" w="120" h="60" bg-image="paint/arrow.svg"
        text-color="FFD02020" bg-color="FFF0F0F0"/>)",
     nullptr},
    {"sc_excluded_region", R"(<c x="20" y="10" w="120" h="60" bg-color="FF3A6EA5" fg-color="60FFFFFF"
        excluded-region="c,c,40,20"/>)",
     [](SmartComponent& c) { c.SetDebugSelected(true); }},
    {"sc_fitted_width", R"(<c x="20" y="10" w="10" h="30" bg-color="FF3A6EA5" text="Fitted width"
        text-color="FFFFFFFF" fontsize="14" fit-width-to-text="1"/>)",
     nullptr},
    {"sc_extra_drawables", R"(<c x="20" y="10" w="120" h="60" bg-color="FF3A6EA5"><graphics>
        <drawable title="inset" x="10" y="10" w="40" h="40" bg-color="FFF0D040" rounded-corners-size="6"/>
        <line title="diagonal" x1="60" y1="10" x2="110" y2="50" line-color="FFFFFFFF" line-thickness="3"/>
        </graphics></c>)",
     nullptr},
    {"sc_rotated", R"(<c x="50" y="20" w="60" h="40" bg-color="FF3A6EA5" text="R" text-color="FFFFFFFF"
        fontsize="20" rotate="30"/>)",
     nullptr},
    {"sc_drop_shadow", R"(<c x="40" y="20" w="80" h="40" bg-color="FFF0F0F0" rounded-corners="1"
        rounded-corners-size="14" dropshadow="1"/>)",
     nullptr},
};

// Names the cases after their looks; by default GoogleTest would number them, and a row inserted
// in the middle would rename the ones after it.
INSTANTIATE_TEST_SUITE_P(Painting, SmartComponentLooks, ::testing::ValuesIn(kLooks),
                         [](const auto& info) { return std::string(info.param.name); });

// Two independent halves: the stage with the component read from XML serves the excluded region,
// and the separate component "c" serves the opacity.
TEST(SmartComponentPainting, TheExcludedRegionIsLeftUnpaintedAndOpacityStepsBy255)
{
    SmartComponent component("c");
    component.setBounds(0, 0, 100, 100);
    component.SetAttribute("bg-color", juce::Colour(0xFF000000u));
    component.UpdateDrawablesSize();
    XmlBuildContext context;
    SmartComponent stage("stage");
    stage.setBounds(0, 0, 100, 100);
    // The region starts at 25 and is 50 wide, so it covers pixels 25 to 74 in both directions. The
    // probe at 50,50 lies inside it, while 24,24 and 76,76 lie just outside at opposite corners.
    const Testing::Xml xml(R"(<c x="0" y="0" w="100" h="100" bg-color="FF000000" excluded-region="25,25,50,50"/>)");
    auto* read = new SmartComponent("read");
    stage.addAndMakeVisible(read);
    SmartComponent::GetSmartComponentAttribute(xml.Root(), read, context);
    stage.AddOwnedChild(read);
    read->SetDebugSelected(true);
    const juce::Image image = PaintImage(100, 100, [&](juce::Graphics& g) { stage.paintEntireComponent(g, true); });
    // 0xFFD8D8D8 is the background the picture has where nothing is painted, the same value the
    // drop shadow test compares with.
    EXPECT_EQ(image.getPixelAt(50, 50).getARGB(), 0xFFD8D8D8u) << "the centre is not painted, nor overlaid";
    EXPECT_EQ(image.getPixelAt(24, 24).getRed(), image.getPixelAt(76, 76).getRed());
    EXPECT_NE(image.getPixelAt(24, 24).getARGB(), 0xFFD8D8D8u);

    auto* child = new SmartComponent("child");
    component.AddOwnedChild(child);
    child->setAlpha(0.25f);
    // JUCE stores alpha in 255 steps, so 0.25 comes back as 64/255. The value is read back here
    // because a comparison with 0.25 itself would fail.
    const float childAlpha = child->getAlpha();
    // With false the child keeps its own alpha. 0.5 times 255 is 127.5, which is rounded to 128,
    // hence the expected 128/255.
    component.SetAlphaRecursive(0.5f, false);
    EXPECT_FLOAT_EQ(component.getAlpha(), 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(child->getAlpha(), childAlpha);
    // With true the call reaches the child too, and 2.0 is limited to 1.0.
    component.SetAlphaRecursive(2.0f, true);
    EXPECT_FLOAT_EQ(child->getAlpha(), 1.0f);
}

TEST(SmartComponentPainting, ADropShadowDarkensAroundTheComponentUntilRemoved)
{
    SmartComponent stage("stage");
    stage.setBounds(0, 0, kStageWidth, kStageHeight);
    SmartComponent* box = AddFilled(stage, "box", {40, 20, 80, 40}, 0xFFF0F0F0u);
    box->SetAttribute("rounded-corners", std::int32_t{ADrawable::kCornerAll});
    box->SetAttribute("rounded-corners-size", 14.0);
    // JUCE clips a child to its bounds: the shadow shows where the component itself is transparent.
    const juce::Colour background(0xFFD8D8D8u);
    // The box covers 40,20 to 119,59, so this pixel is inside its bounds but outside its rounded
    // corner: the corner's centre is at 54,34, about 17.7 pixels away, and the radius is 14. The
    // background therefore shows here until a shadow is drawn.
    EXPECT_EQ(PaintStage(stage).getPixelAt(41, 21), background);
    box->SetDropShadow(true);
    EXPECT_LT(PaintStage(stage).getPixelAt(41, 21).getBrightness(), background.getBrightness());
    box->SetDropShadow(false);
    EXPECT_FALSE(box->HasDropShadow());
    // JUCE keeps a plain pointer to an effect it does not own, so removing the shadow has to clear
    // that pointer as well; otherwise the next painting would still go through the effect.
    EXPECT_EQ(box->getComponentEffect(), nullptr);
    EXPECT_EQ(PaintStage(stage).getPixelAt(41, 21), background);
}

TEST(SmartComponentPainting, RenderSnapshotFillsThePartOfTheTargetUnderTheArea)
{
    SmartComponent panel("panel");
    panel.setBounds(0, 0, 40, 20);
    panel.SetAttribute("bg-color", juce::Colour(0xFF3A6EA5u));
    panel.UpdateDrawablesSize();
    juce::Image target(juce::Image::ARGB, 60, 30, true);
    target.clear(target.getBounds(), juce::Colours::white);
    // The area is in the target's coordinates: it covers x 10 to 29 and y 5 to 14. The probes take
    // its first and last pixel, then the neighbours at x 30 and x 9, which must stay white.
    panel.RenderSnapshot(target, {10, 5, 20, 10});
    EXPECT_EQ(target.getPixelAt(10, 5).getARGB(), 0xFF3A6EA5u);
    EXPECT_EQ(target.getPixelAt(29, 14).getARGB(), 0xFF3A6EA5u);
    EXPECT_EQ(target.getPixelAt(30, 14).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(target.getPixelAt(9, 5).getARGB(), 0xFFFFFFFFu);

    Testing::LogCapture log("gui error\n");
    // The target is 60 by 30, so this area lies wholly outside it. The call reports that in the
    // log, with the panel's name, instead of failing.
    panel.RenderSnapshot(target, {100, 100, 10, 10});
    EXPECT_TRUE(log.Contains("Could not create snapshot for component panel"));
}

// Pressed is the mouse button held on the component: the gradient outline turns over.
TEST(SmartComponentPainting, PressedLookThroughAWindow)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display (the test command runs under Xvfb)";
    XmlBuildContext context;
    SmartComponent stage("stage");
    stage.setBounds(0, 0, kStageWidth, kStageHeight);
    const Testing::Xml xml(R"(<c x="20" y="10" w="120" h="60" bg-color="FF3A6EA5" hover-color="FF4A7EB5"
        grad-outline-color="FFE0E0E0" rounded-corners-size="10" text="Pressed" text-color="FFFFFFFF"
        fontsize="14"/>)");
    auto* button = new SmartComponent("button");
    stage.addAndMakeVisible(button);
    SmartComponent::GetSmartComponentAttribute(xml.Root(), button, context);
    stage.AddOwnedChild(button);
    // Declared after the stage, so the window is destroyed before the component it was given.
    Testing::Window window(stage);
    button->SetForcedHover(true); // the pointer test depends on where the window manager put the window
    window.Move(60, 40);
    // The point 60,40 is inside the button, which covers 20,10 to 139,69. This picture is taken
    // with hover already forced, so the held mouse button is what sets the next one apart.
    const juce::Image hovered = PaintStage(stage);
    window.Press(60, 40);
    // Without this stop, a press that never reached the button would show up as a puzzling
    // difference between images.
    ASSERT_TRUE(button->isMouseButtonDown());
    const juce::Image pressed = PaintStage(stage);
    window.Release(60, 40);
    EXPECT_FALSE(Testing::SameImage(pressed, hovered));
    EXPECT_TRUE(MatchesApproved(pressed, "sc_pressed"));
}

// A frozen panel paints the snapshot taken at the last snapshot pass, not its current children.
TEST(SmartComponentPainting, AFrozenPanelPaintsItsSnapshot)
{
    SmartComponent stage("stage");
    stage.setBounds(0, 0, kStageWidth, kStageHeight);
    SmartComponent* panel = AddFilled(stage, "panel", {20, 10, 120, 60}, 0xFF3A6EA5u);
    SmartComponent* child = AddFilled(*panel, "child", {10, 10, 40, 40}, 0xFFF0D040u);

    const juce::Image live = PaintStage(stage);
    // The order matters: the panel is switched to its snapshot, asks for one, and the pass started
    // from the stage finds the request, takes the image and clears the request.
    panel->SetSnapshotActive(true);
    panel->RequestSnapshot();
    SmartComponent::TakePendingSnapshots(stage);
    EXPECT_FALSE(panel->IsSnapshotRequested());
    ASSERT_TRUE(panel->GetSnapshotImage().isValid());

    child->SetAttribute("bg-color", juce::Colour(0xFFE04040u)); // changes after the snapshot are not shown
    const juce::Image frozen = PaintStage(stage);
    EXPECT_TRUE(Testing::SameImage(frozen, live));
    EXPECT_TRUE(MatchesApproved(frozen, "sc_frozen_snapshot"));

    // Switched off, the panel paints its children again. The child sits at 10,10 in a panel at
    // 20,10, so it starts at 30,20 on the stage, and the probe at 40,30 falls on its new red.
    panel->SetSnapshotActive(false);
    EXPECT_EQ(PaintStage(stage).getPixelAt(40, 30).getARGB(), 0xFFE04040u);
}

// Only the backgrounds the next painting draws are decoded ahead, and the painting shows the same pixels.
TEST(SmartComponentPainting, ThePrefetchDecodesTheShownBackgroundsOnly)
{
    VelquinImageManager::Destroy();
    PaintingResources resources;
    XmlBuildContext context;
    SmartComponent stage("stage");
    stage.setBounds(0, 0, kStageWidth, kStageHeight);
    stage.setVisible(true);
    const auto add = [&](SmartComponent& owner, const char* name, const char* element) {
        const Testing::Xml xml(element);
        auto* component = new SmartComponent(name);
        owner.addAndMakeVisible(component);
        SmartComponent::GetSmartComponentAttribute(xml.Root(), component, context);
        owner.AddOwnedChild(component);
        return component;
    };
    SmartComponent* shown = add(stage, "shown", R"(<c x="20" y="10" w="120" h="60" bg-image="paint/quadrants.png"/>)");
    SmartComponent* panel = add(stage, "panel", R"(<c x="0" y="0" w="40" h="40"/>)");
    SmartComponent* inHidden = add(*panel, "in hidden", R"(<c x="0" y="0" w="20" h="20" bg-image="paint/quadrants_hover.png"/>)");
    // Hidden after its child was added: the child is still flagged visible itself, so the prefetch
    // has to take the parent's state into account to leave it out.
    panel->setVisible(false);
    SmartComponent* empty = add(stage, "empty", R"(<c x="0" y="0" w="10" h="10" bg-image="paint/quadrants_hover.png"/>)");
    // Visible but without any area, so there is nothing of its background to draw.
    empty->setBounds(0, 0, 0, 0);
    SmartComponent* vector = add(stage, "vector", R"(<c x="0" y="0" w="40" h="20" bg-image="paint/arrow.svg"/>)");

    const juce::Image before = PaintStage(stage);
    // The painting above has loaded the images, so the manager is dropped to make the prefetch
    // start from nothing. The reference below is taken afterwards, because one taken earlier would
    // dangle.
    VelquinImageManager::Destroy();
    PrefetchShownBackgrounds(stage);
    VelquinImageManager& images = VelquinImageManager::Instance();
    EXPECT_TRUE(images.IsPrefetching(shown->GetImageName(kBgImageKey)));
    EXPECT_FALSE(images.IsPrefetching(inHidden->GetImageName(kBgImageKey)));
    EXPECT_FALSE(images.IsPrefetching(empty->GetImageName(kBgImageKey)));
    EXPECT_FALSE(images.IsPrefetching(vector->GetImageName(kBgImageKey)));
    // This painting takes over the image decoded ahead, which is why the same query must answer
    // false after it.
    EXPECT_TRUE(Testing::SameImage(PaintStage(stage), before));
    EXPECT_FALSE(images.IsPrefetching(shown->GetImageName(kBgImageKey))) << "taken by the painting";
    VelquinImageManager::Destroy();
}

} // namespace
} // namespace Velquin::JuceVelquinLib::DeclarativeUI
