// Layouts built from GUI XML: hiding an item with and without a fixed size, the rounding carry, the
// minimum length at a scale, the fixed size giving room to an enlarged item (and the item that holds all
// of it), the build refusals, a bad "resize-end" index, and an item or the layout component going.
#include "ActionTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/DeclarativeUI/OpenGLRenderContext.h"
#include "jucevelquinlib/src/actions/Layout.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Layout;
using Rects = std::vector<juce::Rectangle<int>>;

class LayoutTest : public WidgetFixture
{
public:
    using WidgetFixture::Build;

    // A container "L" of `main` along the axis holding A, B and C of `item` each, laid out by "Lay".
    bool BuildLayout(const std::string& attributes, bool horizontal = false, int main = 300, int item = 100,
                     const std::string& itemAttributes = std::string(), const std::string& items = "ABC")
    {
        const std::string w = std::to_string(horizontal ? main : 100);
        const std::string h = std::to_string(horizontal ? 100 : main);
        std::string children;
        std::string entries;
        for (char c : items)
        {
            const std::string name(1, c);
            const std::string size = horizontal ? "w=\"" + std::to_string(item) + "\" h=\"100\""
                                                : "w=\"100\" h=\"" + std::to_string(item) + "\"";
            children += "<smartcomponent title=\"" + name + "\" x=\"0\" y=\"0\" " + size + "/>";
            entries += "<smartcomponent title=\"" + name + "\" " + (c == 'B' ? itemAttributes : "") + "/>";
        }
        return Build("<smartcomponent title=\"L\" x=\"0\" y=\"0\" w=\"" + w + "\" h=\"" + h + "\">" + children +
                         "</smartcomponent>",
                     std::string("<actions><layout title=\"Lay\" component=\"L\" horizontal=\"") + (horizontal ? "1" : "0") + "\" " +
                         attributes + ">" + entries + "</layout></actions>");
    }
    Layout* Lay() const { return dynamic_cast<Layout*>(mBuilder->GetContext().FindAction("Lay")); }
    UI::SmartComponent* C(const std::string& name) const { return Find<UI::SmartComponent>(name); }
    Rects Bounds(const std::string& names = "ABC") const
    {
        Rects rects;
        for (char c : names)
            rects.push_back(C(std::string(1, c))->getBounds());
        return rects;
    }
};

TEST_F(LayoutTest, HidingAnItemClosesTheGapOrSharesTheFixedRoom)
{
    // Without a fixed size the layout component shrinks and the items keep their lengths.
    ASSERT_TRUE(BuildLayout("")) << Error();
    EXPECT_EQ(Bounds(), (Rects{{0, 0, 100, 100}, {0, 100, 100, 100}, {0, 200, 100, 100}}));
    C("B")->setVisible(false);
    EXPECT_EQ(C("C")->getBounds(), juce::Rectangle<int>(0, 100, 100, 100));
    EXPECT_EQ(C("L")->getHeight(), 200);
    C("B")->setVisible(true);
    EXPECT_EQ(Bounds(), (Rects{{0, 0, 100, 100}, {0, 100, 100, 100}, {0, 200, 100, 100}}));
    EXPECT_EQ(C("L")->getHeight(), 300);

    // With a fixed height of 300 the two left share it, and the hidden item is rescaled with them.
    ASSERT_TRUE(BuildLayout(R"(fixed-height="1")")) << Error();
    C("B")->setVisible(false);
    EXPECT_EQ(C("A")->getBounds(), juce::Rectangle<int>(0, 0, 100, 150));
    EXPECT_EQ(C("C")->getBounds(), juce::Rectangle<int>(0, 150, 100, 150));
    EXPECT_EQ(C("L")->getHeight(), 300);
    EXPECT_FLOAT_EQ(Lay()->GetItems()[1].length, 150.0f);
}

TEST_F(LayoutTest, TheCarrySpreadsTheRoundingAndTheMinimumLengthFollowsTheScale)
{
    // Three items of 30 in a fixed 100: 33.3 each, placed 33/34/33.
    ASSERT_TRUE(BuildLayout(R"(fixed-height="1")", false, 100, 30)) << Error();
    EXPECT_EQ(Bounds(), (Rects{{0, 0, 100, 33}, {0, 33, 100, 34}, {0, 67, 100, 33}}));

    // min-length 50 at scale 2: never under 100 pixels, however small its share.
    ASSERT_TRUE(BuildLayout("", false, 300, 100, R"(min-length="50")")) << Error();
    UI::OpenGLRenderContext context;
    context.SetScale(2.0f);
    C("B")->SetRenderContext(&context);
    C("L")->setSize(100, 120);
    EXPECT_EQ(C("A")->getHeight(), 40);
    EXPECT_EQ(C("B")->getBounds(), juce::Rectangle<int>(0, 40, 100, 100));
    C("B")->SetRenderContext(nullptr);
}

TEST_F(LayoutTest, AFixedWidthGivesAnEnlargedItemRoomFromTheOthersButNeverAllOfIt)
{
    ASSERT_TRUE(BuildLayout(R"(fixed-width="1")", true)) << Error();
    C("A")->setSize(200, 100);
    EXPECT_EQ(Bounds(), (Rects{{0, 0, 200, 100}, {200, 0, 50, 100}, {250, 0, 50, 100}}));
    C("A")->setSize(400, 100);
    EXPECT_EQ(C("A")->getWidth(), 299);
    EXPECT_EQ(C("L")->getWidth(), 300);

    // A lone item holds all the length: it keeps it.
    ASSERT_TRUE(BuildLayout(R"(fixed-width="1")", true, 300, 300, "", "A")) << Error();
    C("A")->setSize(120, 100);
    EXPECT_EQ(C("A")->getBounds(), juce::Rectangle<int>(0, 0, 300, 100));
    EXPECT_FLOAT_EQ(Lay()->GetItems()[0].length, 300.0f);
}

TEST_F(LayoutTest, BadNodesAreRefusedWithTheirTexts)
{
    struct Row
    {
        std::string attributes;
        bool horizontal;
        std::string item;
        std::string error;
    };
    const Row rows[] = {
        {"", false, R"(keep-ratio="1" min-length="10")",
         "Layout item  B: can't have both \"keep-ratio\" and (\"fixed-length\" or \"min-length\")"},
        {"", false, R"(keep-ratio="1" fixed-length="1")",
         "Layout item  B: can't have both \"keep-ratio\" and (\"fixed-length\" or \"min-length\")"},
        {"", false, R"(fixed-width="1")",
         "Can't have items with fixed-width in a vertical layout. Prefer to use fixed-length instead of fixed-width "
         "or fixed-height."},
        {"", true, R"(min-height="5")",
         "Can't have items with min-height in an horizontal layout. Prefer to use min-length instead of min-width "
         "or min-height."},
        {R"(tabbed-group="Nope")", false, "", "The layout component Nope has not been found."},
    };
    for (const Row& row : rows)
    {
        EXPECT_FALSE(BuildLayout(row.attributes, row.horizontal, 300, 100, row.item)) << row.error;
        EXPECT_EQ(Error(), row.error);
    }
    EXPECT_TRUE(BuildLayout("", false, 300, 100, R"(keep-ratio="1" min-length="0")")) << Error();

    ASSERT_FALSE(Build(R"(<smartcomponent title="L" x="0" y="0" w="100" h="100">
                            <smartcomponent title="Inner" x="0" y="0" w="10" h="10">
                              <smartcomponent title="Deep" x="0" y="0" w="10" h="10"/></smartcomponent></smartcomponent>)",
                       R"(<actions><layout title="Lay" component="L"><smartcomponent title="Deep"/></layout></actions>)"));
    EXPECT_EQ(Error(), "The layout child component Deep has not been found. Must be a DIRECT child of layout component L");
    ASSERT_FALSE(Build("", R"(<actions><layout title="Lay" component="Gone"/></actions>)"));
    EXPECT_EQ(Error(), "The layout component Gone has not been found.");
    ASSERT_FALSE(Build(R"(<smartcomponent title="L" x="0" y="0" w="100" h="100"/>)",
                       R"(<actions><layout title="Lay" component="L"><button title="X"/></layout></actions>)"));
    EXPECT_EQ(Error(), "[LAYOUT] Unknown node button");
}

TEST_F(LayoutTest, ResizeEndPastTheItemsIsLoggedAndChangesNothing)
{
    LogCapture log("gui debug\n");
    ASSERT_TRUE(BuildLayout("")) << Error();
    const Rects before = Bounds();
    CallSlot<void(int)>(*Lay(), "resize-end", 3);
    CallSlot<void(int)>(*Lay(), "resize-end", -1);
    EXPECT_EQ(Bounds(), before);
    EXPECT_EQ(log.Matching("Layout Lay: no item").size(), 2u);
    CallSlot<void(int)>(*Lay(), "resize-end", 2);
    CallSlot<void()>(*Lay(), "resizelayout");
    EXPECT_EQ(Bounds(), before);
}

TEST_F(LayoutTest, AnItemOrTheLayoutComponentGoingEmptiesTheLayout)
{
    ASSERT_TRUE(BuildLayout("")) << Error();
    UI::SmartComponent* b = C("B");
    mBuilder->GetContext().mComponents.erase("B");
    C("L")->RemoveOwnedChild(b);
    EXPECT_TRUE(Lay()->GetItems().empty());
    EXPECT_EQ(Lay()->GetLayoutComponent(), nullptr);
    C("A")->setVisible(false);
    C("L")->setSize(100, 50);
    CallSlot<void()>(*Lay(), "resizelayout");

    // The layout component goes first (its items with it), then the layout.
    ASSERT_TRUE(BuildLayout("")) << Error();
    Layout* layout = Lay();
    mRoot->DeleteOwnedChildren();
    EXPECT_EQ(layout->GetLayoutComponent(), nullptr);
    CallSlot<void()>(*layout, "resizelayout");
    CallSlot<void(int)>(*layout, "resize-end", 0);
    // The layout goes first, then its components.
    ASSERT_TRUE(BuildLayout("")) << Error();
    mBuilder.reset();
    mRoot.reset();
}

} // namespace
} // namespace Velquin::Testing
