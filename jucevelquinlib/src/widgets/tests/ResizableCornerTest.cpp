// The resize grip built from GUI XML: the limits of a drag (scale, room left on the screen, minimum above
// maximum), the aspect ratio kept, the locked directions, the grip following its parent's corner, a grip
// without a smart parent or outliving its parent's listener list, and its factory errors.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/widgets/ResizableCornerComponent.h"

#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ResizableCornerComponent;
using JuceVelquinLib::SizeLimits;

// A drag event whose press was at `down`, both in the component's coordinates.
juce::MouseEvent DragEvent(juce::Component& component, juce::Point<float> down, juce::Point<float> now)
{
    // Press and event share one time stamp. The press position and the current one differ, and
    // that difference is the drag distance; the event is marked as one click without the dragged
    // flag.
    const juce::Time time = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), now,
                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f,
                            juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                            juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component,
                            &component, time, down, time, 1, false);
}

class ResizableCornerTest : public WidgetFixture
{
protected:
    // "Panel" of 400 x 300 at the root's top left holding the 16-pixel grip "C" in its corner.
    ResizableCornerComponent* Grip(const std::string& attributes)
    {
        // 384 + 16 = 400 and 284 + 16 = 300, so the grip begins exactly in the panel's corner. The
        // attributes follow a space that is already in the literal.
        if (!Build(R"(<smartcomponent title="Panel" x="0" y="0" w="400" h="300">
                        <resizablecornercomponent title="C" x="384" y="284" w="16" h="16" )" +
                   attributes + "/></smartcomponent>"))
            return nullptr;
        return Find<ResizableCornerComponent>("C");
    }

    // Presses the grip's centre and drags it by (dx, dy); answers the panel's size.
    static juce::Rectangle<int> DragBy(ResizableCornerComponent& grip, float dx, float dy)
    {
        const juce::Point<float> down(8.0f, 8.0f);
        grip.mouseDown(DragEvent(grip, down, down));
        // A single move carries the whole distance. The positions are relative to the grip, which
        // itself moves when the panel is resized, so a second move would need its position
        // converted first.
        grip.mouseDrag(DragEvent(grip, down, down + juce::Point<float>(dx, dy)));
        grip.mouseUp(DragEvent(grip, down, down + juce::Point<float>(dx, dy)));
        return grip.getParentComponent()->getBounds();
    }
};

TEST(SizeLimits, ApplyClampsThenKeepsTheRatio)
{
    struct Case
    {
        const char* name;
        // The fields are minimum width, maximum width, minimum height, maximum height and ratio; a
        // ratio of 0.0 keeps none.
        SizeLimits limits;
        // The bounds before the drag, from which Apply tells which side was pulled. With 400 x 300
        // before, 600 x 310 leads by its width and 410 x 600 by its height.
        juce::Rectangle<int> previous;
        juce::Rectangle<int> wanted;
        juce::Rectangle<int> expected;
    };
    constexpr std::int32_t kFree = SizeLimits::kNoLimit;
    // A limit met under a ratio moves the other side as well: a height held to 450 makes the width
    // 450 * 4 / 3 = 600, and a width held to 500 makes the height 375. Where minimum and maximum
    // contradict each other the minimum wins, so 250 becomes 300 although the maximum is 200. A
    // width of 0 is left alone despite the ratio.
    const Case cases[] = {
        {"free", {0, kFree, 0, kFree, 0.0}, {0, 0, 400, 300}, {0, 0, 520, 90}, {0, 0, 520, 90}},
        {"minimums", {450, kFree, 100, kFree, 0.0}, {0, 0, 400, 300}, {0, 0, 200, 20}, {0, 0, 450, 100}},
        {"maximum height", {0, kFree, 0, 500, 0.0}, {0, 0, 400, 300}, {0, 0, 400, 900}, {0, 0, 400, 500}},
        {"minimum above maximum", {0, kFree, 300, 200, 0.0}, {0, 0, 400, 300}, {0, 0, 400, 250}, {0, 0, 400, 300}},
        {"ratio: the height follows a wider drag", {0, kFree, 0, kFree, 4.0 / 3.0}, {0, 0, 400, 300},
         {0, 0, 600, 310}, {0, 0, 600, 450}},
        {"ratio: the width follows a taller drag", {0, kFree, 0, kFree, 4.0 / 3.0}, {0, 0, 400, 300},
         {0, 0, 410, 600}, {0, 0, 800, 600}},
        {"ratio against the maximum height", {0, kFree, 0, 450, 4.0 / 3.0}, {0, 0, 400, 300}, {0, 0, 800, 310},
         {0, 0, 600, 450}},
        {"ratio against a maximum width", {0, 500, 0, kFree, 4.0 / 3.0}, {0, 0, 400, 300}, {0, 0, 410, 600},
         {0, 0, 500, 375}},
        {"ratio against the minimum width", {500, kFree, 0, kFree, 4.0 / 3.0}, {0, 0, 600, 450},
         {0, 0, 300, 330}, {0, 0, 500, 375}},
        {"nothing to keep below one pixel", {0, kFree, 0, kFree, 4.0 / 3.0}, {0, 0, 400, 300}, {0, 0, 0, 300},
         {0, 0, 0, 300}},
    };
    for (const Case& c : cases)
    {
        // Apply changes the rectangle in place, so it works on a copy.
        juce::Rectangle<int> bounds = c.wanted;
        c.limits.Apply(bounds, c.previous);
        EXPECT_EQ(bounds, c.expected) << c.name;
    }
}

TEST_F(ResizableCornerTest, LimitsFollowTheScaleAndTheRoomLeftOnTheScreen)
{
    struct Case
    {
        const char* name;
        const char* attributes;
        float scale;
        std::int32_t room;
        std::int32_t minWidth;
        std::int32_t minHeight;
        std::int32_t maxHeight;
    };
    // The scale multiplies the evaluated attributes but not the room: (100 + 1) * 2 is 202, while
    // a room of 2000 stays 2000 at 1.5. The room outranks a minimum height too, so 300 * 2 = 600
    // comes down to 500.
    const Case cases[] = {
        {"min-width 300 at 1.5", R"(min-width="300")", 1.5f, 2000, 450, 0, 2000},
        {"max-height below the room", R"(max-height="400")", 1.0f, 2000, 0, 0, 400},
        {"the room caps max-height", R"(max-height="4000")", 1.0f, 500, 0, 0, 500},
        {"the room caps min-height", R"(min-height="300 * 2")", 1.0f, 500, 0, 500, 500},
        {"scaled expressions", R"(min-width="100 + 1" min-height="50" max-height="200")", 2.0f, 2000, 202, 100, 400},
    };
    for (const Case& c : cases)
    {
        ResizableCornerComponent* grip = Grip(c.attributes);
        ASSERT_NE(grip, nullptr) << c.name << ": " << Error();
        // Scale and room are passed in directly, so the result does not depend on the display the
        // test runs on.
        const SizeLimits limits = grip->LimitsFor(c.scale, c.room);
        EXPECT_EQ(limits.minWidth, c.minWidth) << c.name;
        EXPECT_EQ(limits.minHeight, c.minHeight) << c.name;
        EXPECT_EQ(limits.maxHeight, c.maxHeight) << c.name;
        EXPECT_EQ(limits.maxWidth, SizeLimits::kNoLimit) << c.name;
    }
}

TEST_F(ResizableCornerTest, ADragResizesTheParentAndTheGripFollowsItsCorner)
{
    struct Case
    {
        const char* attributes;
        float dx;
        float dy;
        juce::Rectangle<int> expected;
    };
    // Fractions end in whole pixels: 400 + 120.4 gives 520 and 300 - 49.6 gives 250. In uniform
    // mode the wider pull leads, 600 * 3 / 4 = 450, and the 10 pixels downwards are dropped. The
    // capitalised spelling behaves as a free drag.
    const Case cases[] = {
        {"", 120.4f, -49.6f, {0, 0, 520, 250}},
        {R"(mode="vertical")", 120.0f, 50.0f, {0, 0, 400, 350}},
        {R"(mode="horizontal")", 120.0f, 50.0f, {0, 0, 520, 300}},
        {R"(mode="uniform")", 200.0f, 10.0f, {0, 0, 600, 450}},
        {R"(mode="Uniform")", 200.0f, 10.0f, {0, 0, 600, 310}}, // the modes are exact
        {R"(min-width="350" min-height="280")", -200.0f, -200.0f, {0, 0, 350, 280}},
        {R"(max-height="320")", 0.0f, 200.0f, {0, 0, 400, 320}},
    };
    for (const Case& c : cases)
    {
        // Built anew for each case, so each drag starts from 400 x 300.
        ResizableCornerComponent* grip = Grip(c.attributes);
        ASSERT_NE(grip, nullptr) << c.attributes << ": " << Error();
        EXPECT_EQ(DragBy(*grip, c.dx, c.dy), c.expected) << c.attributes;
        // In the corner, at whatever size the panel's own placement gives it.
        EXPECT_EQ(grip->getRight(), c.expected.getWidth()) << c.attributes;
        EXPECT_EQ(grip->getBottom(), c.expected.getHeight()) << c.attributes;
    }

    // Each drag starts from the bounds of its own press.
    ResizableCornerComponent* grip = Grip("");
    ASSERT_NE(grip, nullptr) << Error();
    DragBy(*grip, 100.0f, 0.0f);
    // The first drag left 500 x 300. Only the height grows now, so the first distance is not
    // applied a second time.
    EXPECT_EQ(DragBy(*grip, 0.0f, 100.0f), juce::Rectangle<int>(0, 0, 500, 400));
}

TEST_F(ResizableCornerTest, TheScreenAreaCapsTheHeight)
{
    EXPECT_EQ(ResizableCornerComponent::RoomBelow(580, {0, 0, 1920, 1080}), 500);
    // A top edge below the area gives a negative room, which is returned as it is and not raised
    // to 0.
    EXPECT_EQ(ResizableCornerComponent::RoomBelow(1200, {0, 0, 1920, 1080}), -120);
    EXPECT_EQ(ResizableCornerComponent::RoomBelow(580, {}), SizeLimits::kNoLimit); // no display known

    const juce::Rectangle<int> screen = ResizableCornerComponent::ScreenArea();
    // The checks above need no display and have already run; the rest depends on a real screen.
    if (screen.isEmpty())
        GTEST_SKIP() << "no display";
    ResizableCornerComponent* grip = Grip("");
    ASSERT_NE(grip, nullptr) << Error();
    // The panel's top lies 500 pixels above the lower edge of the screen area.
    mRoot->setTopLeftPosition(0, screen.getBottom() - 500);
    // The pull asks for a height of 5300, and the room left below the panel's top allows 500.
    EXPECT_EQ(DragBy(*grip, 0.0f, 5000.0f).getHeight(), 500);
}

TEST_F(ResizableCornerTest, WithoutASmartParentTheGripOnlyDraws)
{
    ResizableCornerComponent grip("Loose", ResizableCornerComponent::Mode::kFree, 0, 0, SizeLimits::kNoLimit);
    juce::Component plain;
    plain.setBounds(0, 0, 100, 100);
    plain.addAndMakeVisible(grip);
    grip.setBounds(84, 84, 16, 16);
    // Called by hand, as no builder made this grip. With a plain juce::Component as parent it has
    // to get through this call and the drag below without resizing anything.
    grip.UpdateAfterChildrenLoading();
    EXPECT_EQ(DragBy(grip, 50.0f, 50.0f), juce::Rectangle<int>(0, 0, 100, 100));
    EXPECT_EQ(grip.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::BottomRightCornerResizeCursor));
    // The parent does not own the grip, a local of this test, so the two are separated while both
    // still exist.
    plain.removeChildComponent(&grip);
}

TEST_F(ResizableCornerTest, AGripThatGoesLeavesItsParentsListeners)
{
    ResizableCornerComponent* grip = Grip(R"(attached_comp="Other")");
    ASSERT_NE(grip, nullptr) << Error();
    EXPECT_EQ(grip->GetAttachedComponentName(), "Other");
    // As a listener the grip goes by its title with a suffix, not by the title "C" alone.
    EXPECT_EQ(grip->GetName(), "C_Listener");
    auto* panel = Find<UI::SmartComponent>("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetListeners().count(grip), 1u);
    panel->removeChildComponent(grip);
    // From here on the grip pointer serves as a key to look up and is not dereferenced.
    panel->RemoveOwnedChild(grip);
    EXPECT_EQ(panel->GetListeners().count(grip), 0u);
    panel->setSize(300, 200); // no call reaches the grip
}

TEST_F(ResizableCornerTest, FactoryFailuresAreTheEvaluators)
{
    for (const char* attribute : {"min-width", "min-height", "max-height"})
    {
        // The value begins as a valid number, so the failure comes from the text after it. The
        // three attributes take expressions, and the evaluator's message must come through as the
        // build error.
        EXPECT_EQ(Grip(std::string(attribute) + "=\"10 apples\""), nullptr) << attribute;
        EXPECT_NE(Error().find("Unknown character in expression "), std::string::npos) << attribute << ": " << Error();
    }
}

} // namespace
} // namespace Velquin::Testing
