// The ribbon built from GUI XML: values about the gesture's start, the thumb's place, the drag and its
// return to 0.5 as one edit gesture (also when it is cut), the one-second display and the factory's errors.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/Ribbon.h"

#include <functional>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Ribbon;

// The expected journal lines and the filter in Edits spell this number out as 7, so they change
// with it.
constexpr std::int32_t kBend = 7;

class RibbonTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(kBend, "Bend", 0.5f);
        // The widths matter: on a ribbon 200 wide, 20 leaves 180 pixels of travel and 200 leaves
        // none.
        WriteImage("thumb.png", 20, 10, [](juce::Graphics& g) { g.fillAll(juce::Colours::orange); });
        WriteImage("wide.png", 200, 10, [](juce::Graphics& g) { g.fillAll(juce::Colours::orange); });
    }

    // The argument is the whole attribute, not just its value, so an empty string leaves the
    // attribute out. Null means that the build failed; callers then print Error().
    Ribbon* One(const std::string& image = R"(image="thumb.png")")
    {
        if (!Build(R"(<ribbon title="R" x="0" y="0" w="200" h="30" param="Bend" )" + image + "/>"))
            return nullptr;
        return Find<Ribbon>("R");
    }

    // Journal lines about the bend parameter in the order they were written, without those that
    // start with "select". The match is on the text " 7", so a further parameter numbered 70, for
    // example, would slip in.
    std::vector<std::string> Edits() const
    {
        std::vector<std::string> edits;
        for (const std::string& line : mTable.journal)
            if (line.find(" 7") != std::string::npos && line.rfind("select", 0) != 0)
                edits.push_back(line);
        return edits;
    }
    float Value() { return mTable.Get(kBend).value; }

    // A left-button event on the ribbon: x0 is where the button went down, x where the mouse is
    // now, both in the ribbon's own coordinates.
    static juce::MouseEvent At(Ribbon& r, int x0, int x)
    {
        const juce::Time now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {static_cast<float>(x), 10.0f},
                                juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f,
                                juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &r, &r, now,
                                {static_cast<float>(x0), 10.0f}, now, 1, false);
    }
};

TEST_F(RibbonTest, ADragMovesTheValueAboutWhereItStarted)
{
    Ribbon* r = One();
    ASSERT_NE(r, nullptr) << Error();
    // 200 wide, a thumb of 20: 180 pixels of travel; -1 is a drag without a mouse down.
    struct Case
    {
        int down, x;
        float value;
    };
    // The value is 0.5 + (x - down) / 360, twice the travel, with x held within 0 to 180. From 90
    // to 180 that is 0.5 + 90 / 360 = 0.75, and 270 gives the same. Without a mouse down the
    // middle, 90, is the reference: 135 gives 0.5 + 45 / 360 = 0.625.
    const Case cases[] = {{90, 180, 0.75f}, {90, 0, 0.25f},  {90, 270, 0.75f}, {90, 90, 0.5f},
                          {-1, 135, 0.625f}, {0, 180, 1.0f},  {0, 0, 0.5f},     {180, 0, 0.0f},
                          {90, -40, 0.25f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.down) + " to " + std::to_string(c.x));
        r->timerCallback(); // forgets the last reference
        if (c.down >= 0)
            r->mouseDown(At(*r, c.down, c.down));
        // For the case without a mouse down the event claims a start at 0, which would give 0.875
        // for 135. The expected 0.625 shows that the ribbon does not take its reference from the
        // event.
        r->mouseDrag(At(*r, std::max(c.down, 0), c.x));
        EXPECT_FLOAT_EQ(Value(), c.value);
        // Asked before the gesture ends, while the reference of this drag still holds.
        EXPECT_FLOAT_EQ(r->ValueAt(c.x), c.value);
        r->EndGesture();
    }
}

TEST_F(RibbonTest, TheThumbSitsAtTheValuesPlaceForOneSecond)
{
    Ribbon* r = One();
    ASSERT_NE(r, nullptr) << Error();
    // Called directly, here and below, so that the test need not wait for the second to pass.
    r->timerCallback();
    EXPECT_FALSE(r->IsShowing());
    // The same formula backwards about 90: 0.75 gives 90 + 0.25 * 360 = 180. 1.0 would give 270
    // and 0.0 would give -90, so both are held at the ends; 0.502 gives 90.72 and lands on pixel
    // 90.
    const std::pair<float, int> places[] = {{0.5f, 90}, {0.75f, 180}, {0.25f, 0}, {0.0f, 0}, {1.0f, 180}, {0.502f, 90}};
    for (const auto& [value, x] : places)
        EXPECT_EQ(r->ThumbX(value), x) << value;
    // A change from the host shows it, centred for 0.5.
    mTable.SetValue(0, kBend, 0.5f);
    // The parameter already stood at 0.5, so the notice alone brings up the display, without a
    // change of value.
    EXPECT_TRUE(r->IsShowing());
    EXPECT_TRUE(r->isTimerRunning());
    EXPECT_EQ(r->getTimerInterval(), Ribbon::kShowMs);
    juce::Image image = PaintImage(200, 30, [&](juce::Graphics& g) { r->Draw(g); });
    // A thumb of 20 at 90 covers the pixels 90 to 109, so 89 and 110 must stay clear.
    EXPECT_NE(image.getPixelAt(89, 15), juce::Colour(juce::Colours::orange));
    EXPECT_EQ(image.getPixelAt(90, 15), juce::Colour(juce::Colours::orange));
    EXPECT_EQ(image.getPixelAt(109, 15), juce::Colour(juce::Colours::orange));
    EXPECT_NE(image.getPixelAt(110, 15), juce::Colour(juce::Colours::orange));
    // Under the finger during a drag from 90.
    r->mouseDown(At(*r, 90, 90));
    r->mouseDrag(At(*r, 90, 180));
    image = PaintImage(200, 30, [&](juce::Graphics& g) { r->Draw(g); });
    EXPECT_EQ(image.getPixelAt(180, 15), juce::Colour(juce::Colours::orange));
    EXPECT_NE(image.getPixelAt(179, 15), juce::Colour(juce::Colours::orange));
    r->mouseUp(At(*r, 90, 180));
    // Letting go has put the value back to 0.5, and the thumb's place follows it.
    EXPECT_EQ(r->ThumbX(Value()), 90);
    // The second passes: hidden, and the reference forgotten.
    r->timerCallback();
    EXPECT_FALSE(r->IsShowing());
    EXPECT_FALSE(r->isTimerRunning());
    // -1 stands for no reference, the state in which the next drag counts from the middle.
    EXPECT_EQ(r->GetMouseDownX(), -1);
    image = PaintImage(200, 30, [&](juce::Graphics& g) { r->Draw(g); });
    EXPECT_TRUE(SameImage(image, PaintImage(200, 30, [](juce::Graphics&) {})));
}

TEST_F(RibbonTest, TheDragAndItsReturnToTheCentreAreOneEditGesture)
{
    Ribbon* r = One();
    ASSERT_NE(r, nullptr) << Error();
    // Drops whatever the build has journalled, so that the list below holds the gesture alone.
    mTable.journal.clear();
    r->mouseDown(At(*r, 90, 90));
    // Pressing opens no edit yet; "begin" comes with the first drag.
    EXPECT_TRUE(Edits().empty());
    r->mouseDrag(At(*r, 90, 180));
    r->mouseDrag(At(*r, 90, 0));
    EXPECT_TRUE(r->IsGestureOpen());
    r->mouseUp(At(*r, 90, 0));
    // 90 to 180 gives 0.75 and 90 to 0 gives 0.25. The second drag adds no further "begin", and
    // the centring is written before "end".
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 7", "set 7 0.75 notify", "set 7 0.25 notify",
                                                 "set 7 0.5 notify", "end 7"}));
    EXPECT_FALSE(r->IsGestureOpen());
    // A click alone centres in a gesture of its own.
    mTable.journal.clear();
    r->mouseDown(At(*r, 40, 40));
    r->mouseUp(At(*r, 40, 40));
    // The value was 0.5 already, yet it is written again.
    EXPECT_EQ(Edits(), (std::vector<std::string>{"begin 7", "set 7 0.5 notify", "end 7"}));
    // Disabled, it does nothing.
    r->setEnabled(false);
    mTable.journal.clear();
    r->mouseDown(At(*r, 40, 40));
    r->mouseDrag(At(*r, 40, 100));
    r->mouseUp(At(*r, 40, 100));
    EXPECT_TRUE(Edits().empty());
}

TEST_F(RibbonTest, AnImageAsWideAsTheRibbonSetsZeroAndNoImageDrawsNothing)
{
    Ribbon* r = One(R"(image="wide.png")");
    ASSERT_NE(r, nullptr) << Error();
    r->mouseDown(At(*r, 50, 50));
    r->mouseDrag(At(*r, 50, 120));
    // Ribbon and thumb are both 200 wide, so there is no travel to divide by and the value is set
    // to 0.
    EXPECT_EQ(Value(), 0.0f);
    r->mouseUp(At(*r, 50, 120));
    r = One(R"(image="")");
    ASSERT_NE(r, nullptr) << Error();
    r->mouseDown(At(*r, 100, 100));
    r->mouseDrag(At(*r, 100, 150));
    // No thumb width comes off, so the travel is the full 200: 0.5 + 50 / 400 = 0.625.
    EXPECT_FLOAT_EQ(Value(), 0.625f);
    EXPECT_TRUE(r->IsShowing());
    EXPECT_TRUE(SameImage(PaintImage(200, 30, [&](juce::Graphics& g) { r->Draw(g); }),
                          PaintImage(200, 30, [](juce::Graphics&) {})));
    r->mouseUp(At(*r, 100, 150));
}

TEST_F(RibbonTest, ADragCutByDisablingOrClosingIsCentredAndEnded)
{
    struct Road
    {
        const char* name;
        std::function<void(Ribbon&)> cut;
    };
    // The closures reach the fixture through these (GCC refuses protected members inside them).
    std::unique_ptr<UI::SmartComponent>& root = mRoot;
    std::unique_ptr<WidgetBuilder>& builder = mBuilder;
    // Each road ends an open drag without a mouse up. The last one destroys the ribbon, so its
    // closure works on the fixture's pointers and leaves its argument alone.
    const Road roads[] = {
        {"disabled", [](Ribbon& r) { r.setEnabled(false); }},
        {"parent disabled", [&root](Ribbon&) { root->setEnabled(false); }},
        {"closed", [&](Ribbon&) {
             builder.reset();
             root.reset();
         }},
    };
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.name);
        Ribbon* r = One();
        ASSERT_NE(r, nullptr) << Error();
        r->mouseDown(At(*r, 90, 90));
        r->mouseDrag(At(*r, 90, 150));
        // From 90 to 150 the value is about 0.667; were it still 0.5, the return to the centre
        // would prove nothing.
        ASSERT_NE(Value(), 0.5f);
        // Removes "begin" and the drag's own write, leaving room for what the cut adds.
        mTable.journal.clear();
        road.cut(*r);
        // After the closing road the ribbon is gone, so from here on only the parameter table is
        // read.
        EXPECT_EQ(Edits(), (std::vector<std::string>{"set 7 0.5 notify", "end 7"}));
        EXPECT_EQ(Value(), 0.5f);
    }
}

TEST_F(RibbonTest, TheFactoryRefusesAMissingOrUnknownImage)
{
    // The attribute is absent here, which is a different error from the image name below that
    // can't be found.
    EXPECT_EQ(One(""), nullptr);
    EXPECT_EQ(Error(), "Attribute (image) required not defined");
    EXPECT_EQ(One(R"(image="nowhere.png")"), nullptr);
    EXPECT_EQ(Error(), "Can't find image nowhere.png for ribbon R");
}

} // namespace
} // namespace Velquin::Testing
