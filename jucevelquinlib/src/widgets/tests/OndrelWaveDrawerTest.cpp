// The organ wave drawer built from GUI XML: its bar images and reference positions, where each value puts
// its bar (also after a resize), which bar the pointer picks with and without Ctrl, the edit gestures of a
// drawing and of the double-click resets, a gesture cut off, the inert drawer and its factory errors.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/widgets/OndrelWaveDrawer.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::OndrelWaveDrawer;


class OndrelWaveDrawerTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        mEnv.MakeDir("gui/drawbars");
        // The folder comes before the images written into it. Image paths in this test are
        // relative to gui, hence "drawbars/1.png" and not "gui/drawbars/1.png".
        for (std::int32_t i = 1; i <= 4; ++i)
        {
            // The defaults are 0.25, 0.5, 0.75 and 1, all different, so a value after a reset
            // tells which parameter's default was used. Every bar starts at 0.5, which is also the
            // default of the second one.
            AddParam(i, "Bar" + std::to_string(i), 0.5f).defaultValue = 0.25f * static_cast<float>(i);
            WriteImage("drawbars/" + std::to_string(i) + ".png", 20, 80,
                       [](juce::Graphics& g) { g.fillAll(juce::Colours::brown); });
        }
    }

    // "W", 400 x 200, over the first `params` bar parameters.
    OndrelWaveDrawer* Drawer(const std::string& attributes = R"(image="drawbars/bar.png" nb-sliders="4")",
                             int params = 4)
    {
        std::string children;
        for (int i = 1; i <= params; ++i)
            children += "<multiple_params param=\"Bar" + std::to_string(i) + "\"/>";
        // Returns null when the build fails, with the reason left in Error(); the factory test
        // relies on this. Every call builds a new GUI, so drop the pointer from an earlier call.
        if (!Build(R"(<ondrel-wavedrawer title="W" x="0" y="0" w="400" h="200" )" + attributes + ">" + children +
                   "</ondrel-wavedrawer>"))
            return nullptr;
        OndrelWaveDrawer* drawer = Find<OndrelWaveDrawer>("W");
        // The drawer asks this source instead of the real keyboard. The lambda reads mCtrl when it
        // is called, so a test can press or release Ctrl between two events of one drag.
        if (drawer != nullptr)
            drawer->SetModifierSource([this] { return mCtrl ? juce::ModifierKeys(juce::ModifierKeys::ctrlModifier)
                                                            : juce::ModifierKeys(); });
        return drawer;
    }

    std::vector<float> Values()
    {
        std::vector<float> values;
        for (std::int32_t i = 1; i <= 4; ++i)
            values.push_back(mTable.Get(i).value);
        return values;
    }

    bool mCtrl = false;
};

TEST_F(OndrelWaveDrawerTest, BarsComeFromTheImageFolderAtTheirReferencePositions)
{
    // No bar.png was ever written: only the folder part of the path counts, and a path without a
    // file name gives the same folder. The bars load 1.png to 4.png from it.
    for (const char* image : {"drawbars/bar.png", "drawbars"})
    {
        OndrelWaveDrawer* drawer = Drawer(std::string("image=\"") + image + "\" nb-sliders=\"4\"");
        ASSERT_NE(drawer, nullptr) << image << ": " << Error();
        EXPECT_EQ(drawer->GetImageFolder(), "drawbars") << image;
        for (std::int32_t i = 0; i < 4; ++i)
        {
            ASSERT_NE(drawer->GetBar(i), nullptr);
            EXPECT_EQ(drawer->GetBar(i)->getName().toStdString(), "WSlider" + std::to_string(i + 1));
            EXPECT_EQ(drawer->GetBar(i)->getParentComponent(), drawer);
            // Both flags start as true so that the check proves JUCE's getter returned false for
            // each. The bars must let clicks through, or the drawer would not receive the drags
            // that cross them.
            bool clicks = true;
            bool childClicks = true;
            drawer->GetBar(i)->getInterceptsMouseClicks(clicks, childClicks);
            EXPECT_FALSE(clicks || childClicks);
            EXPECT_EQ(drawer->GetReferenceX(i), 98 * i) << image;
        }
    }
}

TEST_F(OndrelWaveDrawerTest, EachValuePutsItsBar)
{
    struct Case
    {
        float value;
        std::int32_t bar;
        juce::Rectangle<int> bounds;
    };
    // Height 200, bars of 80: a value of 1 at the top, 0 at y 120 and up to 1.5 % further right.
    const Case cases[] = {
        {1.0f, 1, {98, 0, 20, 80}},  {0.0f, 1, {99, 120, 20, 80}}, {0.5f, 1, {98, 60, 20, 80}},
        {0.0f, 3, {298, 120, 20, 80}}, {0.0f, 0, {0, 120, 20, 80}},
    };
    OndrelWaveDrawer* drawer = Drawer();
    ASSERT_NE(drawer, nullptr) << Error();
    for (const Case& c : cases)
    {
        // Bars count from 0 and parameter ids from 1.
        mTable.SetValue(0, c.bar + 1, c.value);
        EXPECT_EQ(drawer->GetBar(c.bar)->getBounds(), c.bounds) << c.value << " on bar " << c.bar;
    }

    // Twice as wide and high: the bars scale and keep their reference places.
    mTable.SetValue(0, 2, 0.0f);
    drawer->setSize(800, 400);
    // getBounds() leaves out the component's transform and stays in reference units, while
    // getBoundsInParent() includes the scale of 800 / 400 = 2: 99 becomes 198 and 120 becomes 240.
    EXPECT_EQ(drawer->GetBar(1)->getBounds(), juce::Rectangle<int>(99, 120, 20, 80));
    EXPECT_EQ(drawer->GetBar(1)->getBoundsInParent(), juce::Rectangle<int>(198, 240, 40, 160));
    // Only wider: the bars' room in reference units shrinks.
    drawer->setSize(800, 200);
    // The scale follows the width, so it is 2 again, but the height of 200 is now only 100
    // reference units. The travel shrinks to 100 - 80 = 20, which puts the value 0 at y 20.
    EXPECT_EQ(drawer->GetBar(1)->getBounds(), juce::Rectangle<int>(99, 20, 20, 80));
}

TEST_F(OndrelWaveDrawerTest, ThePointerPicksTheNearestBar)
{
    struct Case
    {
        float x;
        float y;
        std::int32_t bar;
    };
    // At the top the bars stand at 0, 98, 196 and 294. The point 240 is 44 from bar 2 and 54 from
    // bar 3, while 250 is the reverse. All values are 0.5 here, so the pick depends on the
    // pointer's height and not on where the bars are: 148 is nearer to 196 at the top, but nearer
    // to 99 than to 198 at the bottom.
    const Case cases[] = {
        {0, 0, 0},     {48, 0, 0},   {49, 0, 0}, // a tie goes to the lower index
        {50, 0, 1},    {240, 0, 2},  {250, 0, 3}, {390, 100, 3},
        {148, 0, 2},   {148, 200, 1}, // lower bars sit further right: 99 and 198 at the bottom
        {-50, 0, 0},   {1000, 0, 3},
    };
    OndrelWaveDrawer* drawer = Drawer();
    ASSERT_NE(drawer, nullptr) << Error();
    for (const Case& c : cases)
        EXPECT_EQ(drawer->FindSlider(c.x, c.y), c.bar) << c.x << ", " << c.y;
    drawer->setSize(800, 200);
    // The pointer is divided by the scale of 2 before the comparison: 196 becomes 98, exactly bar
    // 1, where the unscaled drawer would pick bar 2.
    EXPECT_EQ(drawer->FindSlider(196, 0), 1);
    EXPECT_EQ(drawer->FindSlider(590, 0), 3);
}

TEST_F(OndrelWaveDrawerTest, ADragDrawsTheBarsItCrossesUnlessCtrlHoldsOne)
{
    struct Case
    {
        const char* name;
        std::vector<bool> ctrlAtEachEvent; // press, then each drag
        std::vector<float> expected;
    };
    // Every event is at y 50 of 200, so the value drawn is 1 - 50 / 200 = 0.75. Ctrl holds the bar
    // under the pointer when it is pressed: in the last row that is the third bar, which is still
    // drawn, and the fourth is left alone. In the third row Ctrl skips the second bar, and letting
    // go frees the drag from the third on.
    const Case cases[] = {
        {"without ctrl", {false, false, false, false}, {0.75f, 0.75f, 0.75f, 0.75f}},
        {"ctrl from the start", {true, true, true, true}, {0.75f, 0.5f, 0.5f, 0.5f}},
        {"ctrl let go after the second bar", {true, true, false, false}, {0.75f, 0.5f, 0.75f, 0.75f}},
        {"ctrl pressed on the third bar", {false, false, true, true}, {0.75f, 0.75f, 0.75f, 0.5f}},
    };
    const float xs[] = {10, 100, 200, 300};
    for (const Case& c : cases)
    {
        // The table outlives each round's drawer, so the values are put back before the next one
        // is built.
        for (std::int32_t i = 1; i <= 4; ++i)
            mTable.Get(i).value = 0.5f;
        OndrelWaveDrawer* drawer = Drawer();
        ASSERT_NE(drawer, nullptr) << Error();
        mCtrl = c.ctrlAtEachEvent[0];
        drawer->mouseDown(MouseEventAt(*drawer, xs[0], 50));
        for (std::size_t i = 1; i < 4; ++i)
        {
            mCtrl = c.ctrlAtEachEvent[i];
            drawer->mouseDrag(MouseEventAt(*drawer, xs[i], 50));
        }
        drawer->mouseUp(MouseEventAt(*drawer, xs[3], 50));
        EXPECT_EQ(Values(), c.expected) << c.name;
    }
}

TEST_F(OndrelWaveDrawerTest, ADrawingIsOneGestureOnEveryBar)
{
    OndrelWaveDrawer* drawer = Drawer();
    ASSERT_NE(drawer, nullptr) << Error();
    mTable.journal.clear();
    drawer->mouseDown(MouseEventAt(*drawer, 10, 0));
    drawer->mouseDown(MouseEventAt(*drawer, 10, 0)); // no second begin
    drawer->mouseDrag(MouseEventAt(*drawer, 100, 300));
    drawer->mouseUp(MouseEventAt(*drawer, 100, 300));
    // All four parameters begin at the press, though only two are drawn, because the drag may
    // reach any bar. The repeated press sets its value again but opens nothing. The drag at y 300
    // lies below the drawer and is held at 0, and the release only ends the gestures.
    EXPECT_EQ(mTable.journal,
              (std::vector<std::string>{"begin 1", "begin 2", "begin 3", "begin 4", "set 1 1 notify", "set 1 1 notify",
                                        "set 2 0 notify", "end 1", "end 2", "end 3", "end 4"}));

    // A disabled drawer ignores the mouse.
    drawer->setEnabled(false);
    mTable.journal.clear();
    drawer->mouseDown(MouseEventAt(*drawer, 10, 0));
    drawer->mouseDrag(MouseEventAt(*drawer, 100, 0));
    drawer->mouseUp(MouseEventAt(*drawer, 100, 0));
    drawer->mouseDoubleClick(MouseEventAt(*drawer, 100, 0, kShiftClick, 2));
    EXPECT_TRUE(mTable.journal.empty());
}

TEST_F(OndrelWaveDrawerTest, AGestureCutOffStillEnds)
{
    for (const bool closeEditor : {false, true})
    {
        OndrelWaveDrawer* drawer = Drawer();
        ASSERT_NE(drawer, nullptr) << Error();
        drawer->mouseDown(MouseEventAt(*drawer, 10, 0));
        // Cleared after the press, so that the journal holds only what the interruption adds: one
        // end for each parameter that began.
        mTable.journal.clear();
        if (closeEditor)
        {
            // The drawer is destroyed with its GUI while the journal lives on in mTable. From here
            // on the drawer pointer must not be used.
            mBuilder.reset();
            mRoot.reset();
        }
        else
        {
            // Disabling and the release that follows it must give one set of ends between them; a
            // second set would be an end without a begin.
            drawer->setEnabled(false);
            drawer->mouseUp(MouseEventAt(*drawer, 10, 0));
        }
        EXPECT_EQ(mTable.journal, (std::vector<std::string>{"end 1", "end 2", "end 3", "end 4"})) << closeEditor;
    }
}

// JUCE's order for a double click: press, release, press, double click, release.
TEST_F(OndrelWaveDrawerTest, ADoubleClickResetsItsBarOrWithShiftAllInsideGestures)
{
    struct Case
    {
        juce::ModifierKeys mods;
        std::vector<float> expected;
    };
    // The press at y 100 of 200 draws 0.5, the value the bar already has, so any change comes from
    // the reset. The point 200 picks the third bar, whose default is 0.75; with Shift every bar
    // goes to its own default.
    const Case cases[] = {
        {kLeftClick, {0.5f, 0.5f, 0.75f, 0.5f}},
        {kShiftClick, {0.25f, 0.5f, 0.75f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        for (std::int32_t i = 1; i <= 4; ++i)
            mTable.Get(i).value = 0.5f;
        OndrelWaveDrawer* drawer = Drawer();
        ASSERT_NE(drawer, nullptr) << Error();
        mTable.journal.clear();
        drawer->mouseDown(MouseEventAt(*drawer, 200, 100, c.mods));
        drawer->mouseUp(MouseEventAt(*drawer, 200, 100, c.mods));
        drawer->mouseDown(MouseEventAt(*drawer, 200, 100, c.mods, 2));
        drawer->mouseDoubleClick(MouseEventAt(*drawer, 200, 100, c.mods, 2));
        drawer->mouseUp(MouseEventAt(*drawer, 200, 100, c.mods, 2));
        EXPECT_EQ(Values(), c.expected) << c.mods.isShiftDown();
        // Every value set lies inside that parameter's gesture.
        std::vector<bool> open(5, false);
        for (const std::string& line : mTable.journal)
        {
            // Lines of the form "set 3 0.75 notify" end in y and carry the id at position 4;
            // "begin 3" and "end 3" carry it as their last character. This reads one digit only,
            // so ids above 9 would need another way.
            const std::int32_t id = line.back() == 'y' ? line[4] - '0' : line.back() - '0';
            if (line.rfind("begin", 0) == 0)
                open[static_cast<std::size_t>(id)] = true;
            else if (line.rfind("end", 0) == 0)
                open[static_cast<std::size_t>(id)] = false;
            else
                EXPECT_TRUE(open[static_cast<std::size_t>(id)]) << line;
        }
    }

    // Without a press before it, each reset is a gesture of its own.
    OndrelWaveDrawer* drawer = Drawer();
    ASSERT_NE(drawer, nullptr) << Error();
    mTable.journal.clear();
    // With no gesture open, the reset begins and ends only the parameter it changes, unlike a
    // press, which begins all four. The point 300 picks the fourth bar, and its default is 1.
    drawer->mouseDoubleClick(MouseEventAt(*drawer, 300, 100, kLeftClick, 2));
    EXPECT_EQ(mTable.journal, (std::vector<std::string>{"begin 4", "set 4 1 notify", "end 4"}));
}

TEST_F(OndrelWaveDrawerTest, ABarCountOtherThanTheParametersLeavesItInert)
{
    // Three bars over four parameters is not a build error: the drawer is created and shown, but
    // linked to nothing. Its bars stand at (200 - 80) / 2 = 60.
    OndrelWaveDrawer* drawer = Drawer(R"(image="drawbars/bar.png" nb-sliders="3")");
    ASSERT_NE(drawer, nullptr) << Error();
    EXPECT_TRUE(drawer->IsInert());
    for (std::int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(drawer->GetBar(i)->getY(), 60) << i; // half height
    // Not even a begin may appear in the journal, since the drawer could not tell which parameter
    // belongs to which bar.
    mTable.journal.clear();
    drawer->mouseDown(MouseEventAt(*drawer, 10, 0));
    drawer->mouseDrag(MouseEventAt(*drawer, 300, 0));
    drawer->mouseUp(MouseEventAt(*drawer, 300, 0));
    drawer->mouseDoubleClick(MouseEventAt(*drawer, 10, 0, kShiftClick, 2));
    EXPECT_TRUE(mTable.journal.empty());
}

TEST_F(OndrelWaveDrawerTest, FactoryFailuresNameTheirCause)
{
    struct Case
    {
        const char* attributes;
        const char* error;
    };
    // Images are numbered from 1 and looked for in order: five bars fail at 5.png, as SetUp writes
    // four, and an unknown folder fails at its 1.png. The bar count must be a whole number that is
    // not negative, so "2.5" is refused and not cut to 2.
    const Case cases[] = {
        {R"(nb-sliders="4")", "Attribute (image) required not defined"},
        {R"(image="drawbars/bar.png")", "Attribute (nb-sliders) required not defined"},
        {R"(image="drawbars/bar.png" nb-sliders="four")", "Attribute (nb-sliders) is not a number of bars: four"},
        {R"(image="drawbars/bar.png" nb-sliders="-1")", "Attribute (nb-sliders) is not a number of bars: -1"},
        {R"(image="drawbars/bar.png" nb-sliders="2.5")", "Attribute (nb-sliders) is not a number of bars: 2.5"},
        {R"(image="drawbars/bar.png" nb-sliders="5")", "Can't find image drawbars/5.png for ondrel-wavedrawer W"},
        {R"(image="organ/bar.png" nb-sliders="4")", "Can't find image organ/1.png for ondrel-wavedrawer W"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Drawer(c.attributes), nullptr) << c.attributes;
        EXPECT_NE(Error().find(c.error), std::string::npos) << c.attributes << ": " << Error();
    }
}

} // namespace
} // namespace Velquin::Testing
