// The range selector over a keyboard child built from GUI XML: its errors, the shade and the handles as
// drawn, which presses grab a handle, the drag with its swap and its gestures, the split parameters, and
// values out of order or out of range from the host, drawn and logged.
#include "UndoWidgetTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/RangeSelector.h"

#include <functional>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::RangeSelector;

// These ids come back as text in the journal, as in "begin 10" or "set 11 0.6", so changing one
// means changing the expected lines too. The split pair runs the other way round from the main
// pair: stop is 12, start is 13.
constexpr std::int32_t kStart = 10;
constexpr std::int32_t kStop = 11;
constexpr std::int32_t kSplitStop = 12;
constexpr std::int32_t kSplitStart = 13;
const juce::Colour kBackground(0xFFD8D8D8u);
// The shade is half transparent, so the expected colour is computed over the background: 0x55 at
// alpha 0x7F over 0xD8 gives about 151 per channel.
const juce::Colour kShade = kBackground.overlaidWith(juce::Colour(0x7F555555u));

// Blending rounds differently from overlaidWith: a channel or two of difference is the same colour.
::testing::AssertionResult Near(juce::Colour actual, juce::Colour expected)
{
    const auto d = [](juce::uint8 a, juce::uint8 b) { return std::abs(static_cast<int>(a) - static_cast<int>(b)); };
    // Alpha is not compared. Against an expected 151, a channel of 153 still passes and 154 fails.
    if (d(actual.getRed(), expected.getRed()) <= 2 && d(actual.getGreen(), expected.getGreen()) <= 2 &&
        d(actual.getBlue(), expected.getBlue()) <= 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toDisplayString(true) << " is not " << expected.toDisplayString(true);
}

class RangeSelectorTest : public UndoWidgetFixture
{
protected:
    void SetUp() override
    {
        // The base is set up first, then the parameters are added. They must exist before a test
        // builds its selector, because the XML refers to them by name.
        UndoWidgetFixture::SetUp();
        AddParam(kStart, "RangeStart", 0.25f);
        AddParam(kStop, "RangeStop", 0.75f);
        AddParam(kSplitStop, "SplitStop", 0.0f);
        AddParam(kSplitStart, "SplitStart", 0.0f);
    }

    // A selector 201 wide, its child over the whole of it: values step by 1 / 200 per pixel.
    RangeSelector* One(const std::string& attributes = R"(param-id-start="RangeStart" param-id-stop="RangeStop")",
                       const std::string& child = R"(<smartcomponent title="R_Child" x="0" y="0" w="201" h="60"/>)")
    {
        // The literal ends in a space, so the attributes can be appended without one of their own;
        // the child goes between the tags. A failed build gives nullptr, which is why callers
        // print Error().
        if (!BuildWithHistory(R"(<rangeselector title="R" x="0" y="0" w="201" h="60" selector-color="FFFF0000" )" +
                              attributes + ">" + child + "</rangeselector>"))
            return nullptr;
        return Find<RangeSelector>("R");
    }

    static juce::MouseEvent At(RangeSelector& r, float x, float y) { return MouseEventAt(r, x, y); }

    // Paints the overlay by itself, so the child's own drawing cannot disturb the pixels compared.
    static juce::Image Painted(RangeSelector& r)
    {
        return PaintImage(r.getWidth(), r.getHeight(), [&](juce::Graphics& g) { r.PaintOverlay(g); });
    }
};

TEST_F(RangeSelectorTest, BuildErrorsNameTheMissingPart)
{
    struct Case
    {
        const char* attributes;
        const char* child;
        const char* error;
    };
    // The first two cases have no child either, yet expect the attribute's error: the attributes
    // are checked before the child. The third has both attributes and a child, but under another
    // title than R_Child.
    const Case cases[] = {
        {R"(param-id-stop="RangeStop")", "", "Attribute (param-id-start) required not defined"},
        {R"(param-id-start="RangeStart")", "", "Attribute (param-id-stop) required not defined"},
        {R"(param-id-start="RangeStart" param-id-stop="RangeStop")",
         R"(<smartcomponent title="Keys" x="0" y="0" w="10" h="10"/>)",
         "Midi Zone should have a keyboard child name R_Child"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(One(c.attributes, c.child), nullptr);
        EXPECT_EQ(Error(), c.error);
    }
}

TEST_F(RangeSelectorTest, TheRangeStaysClearAndTheHandlesShowAtTheirValues)
{
    RangeSelector* r = One();
    ASSERT_NE(r, nullptr) << Error();
    // 0.25 of the 200 steps is pixel 50, and 0.75 is pixel 150.
    EXPECT_EQ(r->HandleX(kStart), 50);
    EXPECT_EQ(r->HandleX(kStop), 150);
    const juce::Image image = Painted(*r);
    // Low rows: below the markers' triangles.
    EXPECT_TRUE(Near(image.getPixelAt(49, 40), kShade));
    // Pixel 50 belongs to the handle's line, so the samples at 49 and 51 lie just outside and just
    // inside the range.
    EXPECT_TRUE(Near(image.getPixelAt(51, 40), kBackground));
    EXPECT_TRUE(Near(image.getPixelAt(149, 40), kBackground));
    EXPECT_TRUE(Near(image.getPixelAt(151, 40), kShade));
    EXPECT_TRUE(Near(image.getPixelAt(200, 40), kShade));
    // The default markers: a one-pixel line and a triangle at the top, in the selector colour.
    for (const int x : {50, 150})
    {
        // Compared exactly, without Near, because the selector colour is opaque and no blending is
        // involved.
        EXPECT_EQ(image.getPixelAt(x, 40), juce::Colour(0xFFFF0000u)) << x;
        EXPECT_EQ(image.getPixelAt(x + 4, 1), juce::Colour(0xFFFF0000u)) << x;
    }
}

TEST_F(RangeSelectorTest, OnlyAPressNearAHandlesTopGrabsIt)
{
    RangeSelector* r = One();
    ASSERT_NE(r, nullptr) << Error();
    struct Case
    {
        float x, y;
        bool grabs;
        std::int32_t param;
    };
    // The handles stand at 50 and 150. Nine pixels to the side still grab and ten do not;
    // downwards, 10 grabs and 12 does not. The last case shows that a press left of the stop
    // handle picks that one.
    for (const Case& c : {Case{50, 0, true, kStart}, Case{59, 10, true, kStart}, Case{60, 5, false, 0},
                          Case{50, 12, false, 0}, Case{145, 3, true, kStop}})
    {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        r->mouseDown(At(*r, c.x, c.y));
        EXPECT_EQ(r->IsDragging(), c.grabs);
        if (c.grabs)
            EXPECT_EQ(r->GetDraggedParam(), c.param);
        // Released after a miss as well, so the next press starts with no drag in progress.
        r->mouseUp(At(*r, c.x, c.y));
    }
    // Twice the loaded width: twice the grab distance.
    r->setSize(402, 60);
    EXPECT_FLOAT_EQ(r->GetGrabDistance(), 20.0f);
}

TEST_F(RangeSelectorTest, AHandleDraggedPastTheOtherCarriesItInOneGesturePerParameter)
{
    RangeSelector* r = One();
    ASSERT_NE(r, nullptr) << Error();
    // Drops what the build wrote, so the journal holds the drag alone.
    mTable.journal.clear();
    r->mouseDown(At(*r, 50, 2));
    r->mouseDrag(At(*r, 100, 30));
    // The move to 100 sets the start to 0.5. At 180 the pointer is past the stop at 0.75, so the
    // drag passes to the stop parameter, which takes 0.9, while the start stays at 0.5.
    r->mouseDrag(At(*r, 180, 30));
    EXPECT_TRUE(History().IsTransactionOpen());
    EXPECT_EQ(r->GetDraggedParam(), kStop);
    EXPECT_FLOAT_EQ(mTable.Get(kStart).value, 0.5f);
    EXPECT_FLOAT_EQ(mTable.Get(kStop).value, 0.9f);
    // Held below the child's left edge.
    r->mouseDrag(At(*r, -50, 30));
    // The pointer at -50 is held to 0, which is below the start at 0.5, so the drag passes back to
    // the start parameter.
    EXPECT_EQ(r->GetDraggedParam(), kStart);
    EXPECT_FLOAT_EQ(mTable.Get(kStart).value, 0.0f);
    r->mouseUp(At(*r, -50, 30));
    // The stop's gesture opens at the first swap. Swapping back opens no third one, and both stay
    // open until the mouse is released.
    EXPECT_EQ(GestureLines(mTable), (std::vector<std::string>{"begin 10", "begin 11", "end 10", "end 11"}));
    EXPECT_FALSE(History().IsTransactionOpen());
    for (const std::string& line : mTable.journal)
        EXPECT_EQ(line.find("notify"), std::string::npos) << line;
}

TEST_F(RangeSelectorTest, ADragCutShortClosesItsGesturesAndUndoStep)
{
    // Local names for the fixture's owners, which the "closed" road captures by reference to
    // destroy the widgets in the middle of a drag.
    std::unique_ptr<UI::SmartComponent>& root = mRoot;
    std::unique_ptr<WidgetBuilder>& builder = mBuilder;
    struct Road
    {
        const char* name;
        std::function<void(RangeSelector&)> cut;
    };
    const Road roads[] = {
        {"disabled", [](RangeSelector& r) { r.setEnabled(false); }},
        {"hidden", [](RangeSelector& r) { r.OnShowingChanged(false); }},
        {"closed", [&](RangeSelector&) {
             // Destroys the selector itself, which is why this road leaves its parameter unnamed.
             builder.reset();
             root.reset();
         }},
    };
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.name);
        // Without this the handle would stand at 160 after the first road, ten pixels from the
        // press at 150, and the press would miss it.
        mTable.Get(kStop).value = 0.75f; // the last road's drag moved it
        RangeSelector* r = One();
        ASSERT_NE(r, nullptr) << Error();
        mTable.journal.clear();
        r->mouseDown(At(*r, 150, 2));
        r->mouseDrag(At(*r, 160, 2));
        // Makes sure a gesture really is open, since otherwise the end expected below would prove
        // nothing.
        ASSERT_EQ(GestureLines(mTable), (std::vector<std::string>{"begin 11"}));
        // After the "closed" road r points to a destroyed selector, so the checks that follow use
        // the table and the history, not r.
        road.cut(*r);
        EXPECT_EQ(GestureLines(mTable), (std::vector<std::string>{"begin 11", "end 11"}));
        EXPECT_FALSE(History().IsTransactionOpen());
    }
}

TEST_F(RangeSelectorTest, SplitParametersMoveTheirHandleWithoutNotification)
{
    RangeSelector* r = One(R"(param-id-start="RangeStart" param-id-stop="RangeStop" split-param-stop="SplitStop" )"
                           R"(split-param-start="SplitStart")");
    ASSERT_NE(r, nullptr) << Error();
    mTable.journal.clear();
    mTable.SetValue(0, kSplitStart, 0.3f);
    // The whole journal is compared: the handle's own parameter gets a complete gesture, and the
    // split parameter that was set leaves no line of its own.
    EXPECT_EQ(mTable.journal, (std::vector<std::string>{"begin 10", "set 10 0.3", "end 10"}));
    mTable.journal.clear();
    mTable.SetValue(0, kSplitStop, 0.6f);
    EXPECT_EQ(mTable.journal, (std::vector<std::string>{"begin 11", "set 11 0.6", "end 11"}));
}

TEST_F(RangeSelectorTest, ValuesOutOfOrderOrRangeAreDrawnAndLogged)
{
    struct Case
    {
        float start, stop;
        const char* line;
        int startX, stopX;
    };
    // Crossed values are drawn as they are, start at 150 and stop at 50, without being swapped.
    // Values outside 0 to 1 are logged with their real number but drawn at the nearer edge: -0.5
    // at 0 and 1.5 at 200.
    const Case cases[] = {
        {0.75f, 0.25f, "R: Value param 11 is lower than value param 10", 150, 50},
        {-0.5f, 0.5f, "R: Param Value should be normalized -0.500000", 0, 100},
        {0.5f, 1.5f, "R: Param Value should be normalized 1.500000", 100, 200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        mTable.Get(kStart).value = c.start;
        mTable.Get(kStop).value = c.stop;
        // Opened before the build, because the complaint is logged while the selector is built,
        // before anything is painted.
        LogCapture log("gui debug\n");
        RangeSelector* r = One();
        ASSERT_NE(r, nullptr) << Error();
        EXPECT_TRUE(log.Contains(c.line));
        EXPECT_EQ(r->HandleX(kStart), c.startX);
        EXPECT_EQ(r->HandleX(kStop), c.stopX);
        EXPECT_TRUE(Painted(*r).isValid());
    }
    // From automation, once the values turn so.
    mTable.Get(kStart).value = 0.25f;
    mTable.Get(kStop).value = 0.75f;
    ASSERT_NE(One(), nullptr) << Error();
    // A new capture, opened after a build with values in order, so the line can come only from the
    // change to 0.1, which is below the start at 0.25.
    LogCapture log("gui debug\n");
    mTable.SetValue(0, kStop, 0.1f);
    EXPECT_TRUE(log.Contains("R: Value param 11 is lower than value param 10"));
}

} // namespace
} // namespace Velquin::Testing
