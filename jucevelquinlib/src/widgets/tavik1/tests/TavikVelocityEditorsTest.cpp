// The older piano-product velocity widgets: the older curve editor's points placed by their corner in the
// movable area and held between their neighbours, the older velocity editor's id list, parameters and
// gestures, built only in "Tavik"'s secondary views; the ".vel" profile format; the browsable editor's
// profile list, menu, deletion, loading (with its refusals and its writes) and Save As.
#include "../../tests/PointDragSupport.h"
#include "../../tests/UndoWidgetTestSupport.h"
#include "../../tests/WidgetTestSupport.h"

#include "basictools/CException.h"
#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/dialogs/OkCancelDialog.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/VelocityCurveEditor.h"
#include "jucevelquinlib/src/widgets/tavik1/BrowsableVelocityEditor.h"
#include "jucevelquinlib/src/widgets/tavik1/DeprecatedVelocityCurveEditor.h"
#include "jucevelquinlib/src/widgets/tavik1/VelocityProfileFile.h"
#include "platform/tests/MessageLoop.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::BrowsableVelocityEditor;
using JuceVelquinLib::DeprecatedBasicCurveEditor;
using JuceVelquinLib::DeprecatedVelocityCurveEditor;
using JuceVelquinLib::OkCancelDialog;
using JuceVelquinLib::VelocityCurveEditor;
using JuceVelquinLib::VelocityProfilePoints;
using JuceVelquinLib::VelocityProfileRead;
using UI::AsyncPopups;
using UI::MenuRequest;
using Points = DeprecatedVelocityCurveEditor::Points;

// The id ranges are spaced so that the 128 indicators (2000 to 2127), the count and the pairs
// cannot overlap. The XML binds by parameter name; the ids serve the tests' reads and writes.
constexpr std::int32_t kIndicator0 = 2000; // indicator k: 2000 + k
constexpr std::int32_t kPointCount = 2200;
constexpr std::int32_t kPair0 = 2300; // x of pair i: 2300 + 2i, y: 2301 + 2i

// Keeps the last menu and its answer instead of showing JUCE's window.
class MenuCatcher : public AsyncPopups::MenuPresenter
{
public:
    // Installed for the object's lifetime. The destructor sets null instead of the presenter that
    // was there before, so two catchers must not be nested.
    MenuCatcher() { AsyncPopups::SetMenuPresenter(this); }
    ~MenuCatcher() override { AsyncPopups::SetMenuPresenter(nullptr); }
    // Nothing is shown and nothing is answered here. The test calls the stored answer later with
    // the id of the row it wants, which stands for the user's choice; the next menu replaces both
    // the request and the answer.
    void Present(const std::shared_ptr<MenuRequest>& shown, juce::Component&, AsyncPopups::Answer given) override
    {
        request = shown;
        answer = std::move(given);
        ++count;
    }
    // The texts of the menu's rows, custom rows by their component's name.
    std::vector<std::string> Rows() const
    {
        // Needs a menu to have been presented, since the request is null until then. A header row
        // shows up with id 0.
        std::vector<std::string> rows;
        for (juce::PopupMenu::MenuItemIterator it(request->menu); it.next();)
        {
            const juce::PopupMenu::Item& item = it.getItem();
            if (item.isSeparator)
                rows.push_back("-");
            else
                rows.push_back(std::to_string(item.itemID) + " " + item.text.toStdString());
        }
        return rows;
    }
    std::shared_ptr<MenuRequest> request;
    AsyncPopups::Answer answer;
    int count = 0;
};

// 240 x 200 without a point image: points of 40, a movable area of 200 x 160.
class TavikFixture : public WidgetFixture
{
protected:
    // Must run before a build, which takes over the names known by then and sizes the id list from
    // mPairs. `count` is separate from the number of points given, so that a test can set them
    // apart; it is stored as a fraction, for example 3 of 4 pairs as 0.75.
    void AddVelocity(int pairs, const std::vector<std::pair<float, float>>& points, int count)
    {
        mPairs = pairs;
        for (int k = 0; k < DeprecatedVelocityCurveEditor::kIndicators; ++k)
            AddParam(kIndicator0 + k, "Vel" + std::to_string(k), 0.0f);
        TestParam& countParam = AddParam(kPointCount, "Count", static_cast<float>(count) / static_cast<float>(pairs));
        for (int i = 0; i <= pairs; ++i)
            countParam.items.push_back(std::to_string(i));
        for (int i = 0; i < pairs; ++i)
        {
            // Pairs without a given point hold (1, 1). Tests that count edits rely on this: a last
            // point at (1, 1) that lands on such a pair needs no write.
            const std::pair<float, float> p =
                i < static_cast<int>(points.size()) ? points[static_cast<std::size_t>(i)] : std::pair{1.0f, 1.0f};
            AddParam(kPair0 + 2 * i, "VX" + std::to_string(i), p.first);
            AddParam(kPair0 + 2 * i + 1, "VY" + std::to_string(i), p.second);
        }
    }

    // Lists the names in the order the editor expects: the indicators, the count, then x and y in
    // turn. An odd number ends in half a pair: 5 gives VX0, VY0, VX1, VY1, VX2.
    std::string Params(int pointIds) const
    {
        std::string children;
        for (int k = 0; k < DeprecatedVelocityCurveEditor::kIndicators; ++k)
            children += "<multiple_params param=\"Vel" + std::to_string(k) + "\"/>";
        children += "<multiple_params param=\"Count\"/>";
        for (int i = 0; i < pointIds; ++i)
            children += "<multiple_params param=\"V" + std::string(i % 2 == 0 ? "X" : "Y") + std::to_string(i / 2) +
                        "\"/>";
        return children;
    }

    std::string Editor(const std::string& name, int pointIds, const std::string& attributes = std::string()) const
    {
        return "<velocitycurveeditor title=\"" + name + "\" x=\"0\" y=\"0\" w=\"240\" h=\"200\" fg-color=\"FF40C0FF\" " +
               attributes + ">" + Params(pointIds) + "</velocitycurveeditor>";
    }

    // Builds as the product `product` in view `slot`.
    bool BuildIn(const std::string& components, std::uint32_t slot, const std::string& product = "Tavik",
                 JuceVelquinLib::IPresetManager* presets = nullptr)
    {
        // The same file is written again for each build, so a test can build several times with
        // different contents.
        const std::string path = mEnv.WriteFile(
            "gui/main.xml", "<rootnode><components x=\"0\" y=\"0\" w=\"400\" h=\"300\">" + components +
                                "</components></rootnode>");
        // The old builder holds a plain pointer to the old root, so it goes first, before the root
        // is replaced.
        mBuilder.reset();
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(400, 300);
        // With a preset manager the history builder is used, which lets a test watch the edit
        // history; otherwise the plain one does.
        mBuilder = presets != nullptr ? std::make_unique<HistoryBuilder>(mRoot.get(), mTable, mExtras, presets)
                                      : std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
        mBuilder->names = mNames;
        // The view index has to be set before BuildUI, because the choice between the older and
        // the newer editor is made while the components are built.
        mBuilder->GetContext().mSlotIndex = slot;
        return mBuilder->BuildUI(path, product, false);
    }

    DeprecatedVelocityCurveEditor* Make(const std::string& attributes = std::string())
    {
        // View 1 of "Tavik" is where the older editor is built. On failure the result is null and
        // Error() tells why.
        if (!BuildIn(Editor("V", 2 * mPairs, attributes), 1))
            return nullptr;
        // Whatever the build itself put into the journal is dropped, so that tests see only what
        // follows.
        mTable.journal.clear();
        return Find<DeprecatedVelocityCurveEditor>("V");
    }

    static juce::Point<int> TopLeft(const DeprecatedVelocityCurveEditor& editor, int index)
    {
        // The corner, not the centre: the movable area is the editor's size less one point, so
        // corners run from (0, 0) to (200, 160).
        return editor.GetPoint(index)->getPosition();
    }

    std::vector<std::string> Gestures() const { return GestureLines(mTable); }
    static std::string Line(const char* what, std::int32_t id) { return what + std::string(" ") + std::to_string(id); }

    int mPairs = 0;
};

// ---- Older velocity curve editor ----

TEST_F(TavikFixture, OlderEditorOnlyInTavikSecondaryViews)
{
    AddVelocity(3, {{0.0f, 0.0f}, {1.0f, 1.0f}}, 2);
    struct Case
    {
        std::uint32_t slot;
        const char* product;
        bool older;
    };
    // Both conditions have to hold for the older editor. Breaking either one, the view in the
    // second case and the product in the third, gives the newer editor from the same XML.
    for (const Case& c : {Case{1, "Tavik", true}, Case{0, "Tavik", false}, Case{1, "Other", false}})
    {
        ASSERT_TRUE(BuildIn(Editor("V", 6), c.slot, c.product)) << Error();
        EXPECT_EQ(Find<DeprecatedVelocityCurveEditor>("V") != nullptr, c.older) << c.slot << c.product;
        EXPECT_EQ(Find<VelocityCurveEditor>("V") != nullptr, !c.older) << c.slot << c.product;
    }
}

TEST_F(TavikFixture, IdListNeedsIndicatorsCountAndTwoWholePairs)
{
    AddVelocity(3, {{0.0f, 0.0f}, {1.0f, 1.0f}}, 2);
    // Six and four ids are three and two whole pairs. Five leaves half a pair, two is a single
    // pair, and none leaves no points at all.
    for (const auto& [pointIds, ok] : {std::pair<int, bool>{6, true}, {4, true}, {5, false}, {2, false}, {0, false}})
    {
        EXPECT_EQ(BuildIn(Editor("V", pointIds), 1), ok) << pointIds;
        // The maximum follows the bound ids and not the parameters that exist: four ids give 2
        // although three pairs were added.
        if (ok)
            EXPECT_EQ(Find<DeprecatedVelocityCurveEditor>("V")->GetMaxPoints(), pointIds / 2);
        else
            EXPECT_NE(Error().find("Velocity curve editor - Wrong number of curve parameters"), std::string::npos)
                << Error();
    }
}

TEST_F(TavikFixture, PointsFollowTheirParametersInTheMovableArea)
{
    AddVelocity(4, {{0.0f, 0.0f}, {0.25f, 0.75f}, {1.0f, 1.0f}}, 3);
    DeprecatedVelocityCurveEditor* editor = Make();
    ASSERT_NE(editor, nullptr) << Error();
    ASSERT_EQ(editor->GetNbPoints(), 3);
    EXPECT_EQ(editor->GetPoint(0)->getWidth(), 40);
    EXPECT_EQ(TopLeft(*editor, 0), juce::Point<int>(0, 160));
    // x is 0.25 * 200 = 50. y counts upwards while pixels count down, so 0.75 lands at (1 - 0.75)
    // * 160 = 40.
    EXPECT_EQ(TopLeft(*editor, 1), juce::Point<int>(50, 40));
    EXPECT_EQ(TopLeft(*editor, 2), juce::Point<int>(200, 0));
    // Out of range values stay in the area; the count for four adds a point at the bottom right that its
    // own parameters then move.
    mTable.SetValue(0, kPair0 + 3, 1.7f);
    // 1.7 is held to 1, which is the top edge; x keeps its 50.
    EXPECT_EQ(TopLeft(*editor, 1), juce::Point<int>(50, 0));
    mTable.SetValue(0, kPointCount, 1.0f);
    ASSERT_EQ(editor->GetNbPoints(), 4);
    // Pair 3 already holds (1, 1), which would be the top right corner. The new point is at the
    // bottom instead, so a change of the count does not read the pair's values.
    EXPECT_EQ(TopLeft(*editor, 3), juce::Point<int>(200, 160));
    mTable.SetValue(0, kPair0 + 6, 1.0f);
    // x is already at the right edge; y = 0.5 then gives (1 - 0.5) * 160 = 80.
    mTable.SetValue(0, kPair0 + 7, 0.5f);
    EXPECT_EQ(TopLeft(*editor, 3), juce::Point<int>(200, 80));
    // A count below two is ignored; the host's changes write nothing back.
    mTable.SetValue(0, kPointCount, 0.0f);
    // 0 of 4 pairs asks for no points, which is fewer than a curve can have, so the four stay.
    EXPECT_EQ(editor->GetNbPoints(), 4);
    EXPECT_TRUE(Gestures().empty());
}

TEST_F(TavikFixture, DragsStopAtNeighboursAndFixedEnds)
{
    AddVelocity(3, {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}}, 3);
    DeprecatedVelocityCurveEditor* editor = Make("firstxaxisfixed=\"1\"");
    ASSERT_NE(editor, nullptr) << Error();
    // The middle of a 40 pixel point. Start and end of a drag are both measured from it, so a
    // point's wanted move equals the added offset.
    const juce::Point<float> grip(20.0f, 20.0f);
    // The fixed first point moves only vertically; the inner one stops at its neighbours' left edges and
    // the area's edges.
    Drag(*editor->GetPoint(0), grip, grip + juce::Point<float>(150.0f, -60.0f));
    // From y = 160 the 60 pixels upwards give 100; the 150 to the right are dropped because this
    // end's x is fixed.
    EXPECT_EQ(TopLeft(*editor, 0), juce::Point<int>(0, 100));
    Drag(*editor->GetPoint(1), grip, grip + juce::Point<float>(500.0f, 500.0f));
    // From (100, 80) the wanted (600, 580) is held to the last point's left edge at 200 and the
    // area's lower edge at 160.
    EXPECT_EQ(TopLeft(*editor, 1), juce::Point<int>(200, 160));
    Drag(*editor->GetPoint(1), grip, grip + juce::Point<float>(-500.0f, -500.0f));
    EXPECT_EQ(TopLeft(*editor, 1), juce::Point<int>(0, 0));
    // The last point is not fixed: it stops at its left neighbour.
    Drag(*editor->GetPoint(2), grip, grip + juce::Point<float>(-300.0f, 0.0f));
    // The inner point was left at x = 0 by the drag before, so that is where its right neighbour
    // stops. The result depends on the order of these drags.
    EXPECT_EQ(TopLeft(*editor, 2), juce::Point<int>(0, 0));
}

TEST_F(TavikFixture, EditsAreOneGesturePerParameterWritten)
{
    AddVelocity(3, {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}}, 3);
    DeprecatedVelocityCurveEditor* editor = Make();
    ASSERT_NE(editor, nullptr) << Error();
    const juce::Point<float> grip(20.0f, 20.0f);
    // A drag: every step writes, one begin at the first write and one end at the release.
    DeprecatedBasicCurveEditor::DeprecatedBasicPoint& point = *editor->GetPoint(1);
    // The handlers are called one by one, not through Drag, so that the open edits can be looked
    // at before the release.
    point.mouseDown(DragEvent(point, grip, grip));
    point.mouseDrag(DragEvent(point, grip, grip + juce::Point<float>(20.0f, 0.0f)));
    point.mouseDrag(DragEvent(point, grip, grip + juce::Point<float>(40.0f, 16.0f)));
    // Two steps have been made, yet each parameter is held open once; the release below closes
    // both.
    EXPECT_EQ(editor->GetOpenGestures(), (std::set<std::int32_t>{kPair0 + 2, kPair0 + 3}));
    point.mouseUp(DragEvent(point, grip, grip + juce::Point<float>(40.0f, 16.0f)));
    // From (100, 80) the last step ends at (140, 96). That is x = 140 / 200 = 0.7 and y = 1 - 96 /
    // 160 = 0.4.
    EXPECT_FLOAT_EQ(mTable.Get(kPair0 + 2).value, 140.0f / 200.0f);
    EXPECT_FLOAT_EQ(mTable.Get(kPair0 + 3).value, 1.0f - 96.0f / 160.0f);
    EXPECT_EQ(Gestures(), (std::vector<std::string>{Line("begin", kPair0 + 2), Line("begin", kPair0 + 3),
                                                    Line("end", kPair0 + 2), Line("end", kPair0 + 3)}));
    EXPECT_TRUE(editor->GetOpenGestures().empty());

    // A click on the background adds a point: complete edits, nothing left open.
    mTable.journal.clear();
    // The curve already holds its maximum of three, so this click must neither add a point nor
    // write anything.
    editor->mouseDown(DragEvent(*editor, {60.0f, 140.0f}, {60.0f, 140.0f}));
    ASSERT_EQ(editor->GetNbPoints(), 3) << "three pairs: no room";
    EXPECT_TRUE(Gestures().empty());
    // Makes room for one point, so that the same click now succeeds. The journal is not cleared in
    // between, so edits from this call would be checked below as well.
    editor->RemovePoint(1);
    editor->mouseDown(DragEvent(*editor, {60.0f, 140.0f}, {60.0f, 140.0f}));
    ASSERT_EQ(editor->GetNbPoints(), 3);
    // The new point is centred on the click: 60 - 20 = 40 and 140 - 20 = 120.
    EXPECT_EQ(TopLeft(*editor, 1), juce::Point<int>(40, 120));
    EXPECT_TRUE(editor->IsCurveChanged());
    const std::vector<std::string> gestures = Gestures();
    ASSERT_FALSE(gestures.empty());
    // Lines come in pairs. Dropping "end" (3 letters) and "begin" (5) leaves the blank and the id
    // in both, so equal rests mean that an edit was closed before the next one opened.
    for (std::size_t i = 0; i + 1 < gestures.size(); i += 2)
        EXPECT_EQ(gestures[i + 1].substr(3), gestures[i].substr(5)) << "begin then end of one parameter";
    EXPECT_TRUE(editor->GetOpenGestures().empty());

    // A right click on the inner point removes it, the count written as 2 / 3 in one complete edit.
    mTable.journal.clear();
    DeprecatedBasicCurveEditor::DeprecatedBasicPoint& inner = *editor->GetPoint(1);
    // The press alone removes the point; no release is sent.
    inner.mouseDown(DragEvent(inner, grip, grip, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)));
    EXPECT_EQ(editor->GetNbPoints(), 2);
    // Two of three pairs remain in use.
    EXPECT_FLOAT_EQ(mTable.Get(kPointCount).value, 2.0f / 3.0f);
    // The last point moved down to pair 1.
    EXPECT_FLOAT_EQ(mTable.Get(kPair0 + 2).value, 1.0f);
    // The count comes first, then pair 1, which takes over the last point's (1, 1) from the added
    // point's (0.2, 0.25). Pair 0 has not changed and is not written.
    EXPECT_EQ(Gestures(), (std::vector<std::string>{Line("begin", kPointCount), Line("end", kPointCount),
                                                    Line("begin", kPair0 + 2), Line("end", kPair0 + 2),
                                                    Line("begin", kPair0 + 3), Line("end", kPair0 + 3)}));
}

TEST_F(TavikFixture, GesturesCloseWhenDisabledAndWhenTheEditorGoes)
{
    AddVelocity(3, {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}}, 3);
    // Both rounds leave a drag without its release and end it in another way: first by disabling
    // the editor, then by destroying it. The parameter table outlives the rebuild, so the second
    // round starts from the 0.55 and 0.4375 that the first one wrote.
    for (const bool destroy : {false, true})
    {
        DeprecatedVelocityCurveEditor* editor = Make();
        ASSERT_NE(editor, nullptr) << Error();
        const juce::Point<float> grip(20.0f, 20.0f);
        DeprecatedBasicCurveEditor::DeprecatedBasicPoint& point = *editor->GetPoint(1);
        point.mouseDown(DragEvent(point, grip, grip));
        // Moves along both axes, so that an x and a y edit are open when the drag is cut off.
        point.mouseDrag(DragEvent(point, grip, grip + juce::Point<float>(10.0f, 10.0f)));
        if (destroy)
            mRoot.reset();
        else
            editor->setEnabled(false);
        EXPECT_EQ(Gestures(), (std::vector<std::string>{Line("begin", kPair0 + 2), Line("begin", kPair0 + 3),
                                                        Line("end", kPair0 + 2), Line("end", kPair0 + 3)}));
        mBuilder.reset();
    }
}

TEST_F(TavikFixture, SetPointsRefusesWhatTheCurveCannotHold)
{
    AddVelocity(3, {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}}, 3);
    DeprecatedVelocityCurveEditor* editor = Make();
    ASSERT_NE(editor, nullptr) << Error();
    const Points before = editor->GetPoints();
    // One more than the three pairs can hold, then one point and none, both below the minimum of
    // two.
    for (const Points& refused : {Points{{0, 0}, {0.2f, 0.2f}, {0.4f, 0.4f}, {1, 1}}, Points{{0.5f, 0.5f}}, Points{}})
        EXPECT_THROW(editor->SetPoints(refused), CException) << refused.size();
    EXPECT_EQ(editor->GetPoints(), before);
    // Values are held to 0..1, NaN as 0; nothing is written.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first point becomes (0, 0) from NaN and -3, the second (1, 0) from 2 and NaN.
    editor->SetPoints({{nan, -3.0f}, {2.0f, nan}});
    EXPECT_EQ(editor->GetPoints(), (Points{{0.0f, 0.0f}, {1.0f, 0.0f}}));
    // The whole journal is checked, not only its gestures, so plain writes would show too.
    EXPECT_TRUE(mTable.journal.empty());
    try
    {
        // That four points throw is already checked above; this call is for the wording, which a
        // failed profile load also logs.
        editor->SetPoints(Points(4, {0.5f, 0.5f}));
    }
    catch (const CException& e)
    {
        EXPECT_NE(std::string(e.what()).find("Velocity curve editor - Trying to load too many points"), std::string::npos);
    }
}

TEST_F(TavikFixture, IndicatorsMarkAndFade)
{
    AddVelocity(2, {{0.0f, 0.0f}, {1.0f, 1.0f}}, 2);
    DeprecatedVelocityCurveEditor* editor = Make();
    ASSERT_NE(editor, nullptr) << Error();
    // Zero reports no velocity, and the other two lie outside 0..1; none may light the mark or
    // start the timer.
    for (const float ignored : {0.0f, 1.5f, -0.2f})
        mTable.SetValue(0, kIndicator0 + 5, ignored);
    EXPECT_EQ(editor->GetIntensity(5), 0);
    EXPECT_FALSE(editor->IsFading());
    mTable.SetValue(0, kIndicator0 + 5, 0.5f);
    EXPECT_EQ(editor->GetIntensity(5), DeprecatedVelocityCurveEditor::kFullIntensity);
    EXPECT_TRUE(editor->IsFading());
    // Ticks are called by hand, so the test does not wait for the timer. Each takes one from the
    // intensity, and the twentieth brings it to 0 and stops the timer.
    for (int tick = 0; tick < DeprecatedVelocityCurveEditor::kFullIntensity; ++tick)
        editor->timerCallback();
    EXPECT_EQ(editor->GetIntensity(5), 0);
    EXPECT_FALSE(editor->IsFading());
}

// ---- Profile files ----

TEST(VelocityProfileFile, WritesTheLayoutAndReadsItBack)
{
    // The text is compared whole, with its tabs and the two line ends at its close, so a change of
    // layout shows here.
    const std::string text = JuceVelquinLib::FormatVelocityProfile({{0.0f, 0.0f}, {0.25f, 0.5f}, {1.0f, 1.0f}});
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
                    "\t<velocity-curve-point x=\"0.000000\" y=\"0.000000\"/>\n"
                    "\t<velocity-curve-point x=\"0.250000\" y=\"0.500000\"/>\n"
                    "\t<velocity-curve-point x=\"1.000000\" y=\"1.000000\"/>\n</rootnode>\n\n");
    VelocityProfilePoints points;
    ASSERT_EQ(JuceVelquinLib::ParseVelocityProfile(text, points), VelocityProfileRead::kRead);
    // Exact comparison works because 0, 0.25, 0.5 and 1 survive six decimals and are exact as
    // floats.
    EXPECT_EQ(points, (VelocityProfilePoints{{0.0f, 0.0f}, {0.25f, 0.5f}, {1.0f, 1.0f}}));
}

TEST(VelocityProfileFile, ReadsOnlyWhatAProfileHolds)
{
    struct Case
    {
        const char* text;
        VelocityProfileRead read;
        VelocityProfilePoints points;
    };
    // The first entry puts the tolerated oddities together: a sibling before the root, an unknown
    // child, y before x, a leading blank, text after the number and a second x, of which the first
    // counts. {7, 7} in the refused cases means "left as it was".
    const std::vector<Case> cases = {
        {"<other/><rootnode><x/><velocity-curve-point y=\"0.5kg\" x=\" 0.25\" x=\"9\"/></rootnode>",
         VelocityProfileRead::kRead, {{0.25f, 0.5f}}},
        {"<root><velocity-curve-point x=\"0\" y=\"0\"/></root>", VelocityProfileRead::kNoRoot, {{7, 7}}},
        {"<rootnode><velocity-curve-point x=\"0\" y=\"0\"/><velocity-curve-point x=\"1\"/></rootnode>",
         VelocityProfileRead::kIncomplete, {{7, 7}}},
        {"<rootnode/>", VelocityProfileRead::kRead, {}},
    };
    for (const Case& c : cases)
    {
        // A value that no case contains. It shows whether the list was left alone or replaced, as
        // the empty "rootnode" replaces it with no points.
        VelocityProfilePoints points{{7, 7}};
        EXPECT_EQ(JuceVelquinLib::ParseVelocityProfile(c.text, points), c.read) << c.text;
        EXPECT_EQ(points, c.points) << c.text;
    }
    VelocityProfilePoints points;
    // One text without a number, one number too large for a float and one document with mismatched
    // tags. They throw different types, so any exception is accepted.
    for (const char* refused : {"<rootnode><velocity-curve-point x=\"soft\" y=\"0\"/></rootnode>",
                                "<rootnode><velocity-curve-point x=\"0\" y=\"1e99\"/></rootnode>", "<rootnode><a></rootnode>"})
        EXPECT_ANY_THROW(JuceVelquinLib::ParseVelocityProfile(refused, points)) << refused;
}

// ---- Browsable velocity editor ----

class BrowsableFixture : public TavikFixture
{
protected:
    void SetUp() override
    {
        TavikFixture::SetUp();
        AddVelocity(3, {{0.0f, 0.0f}, {1.0f, 1.0f}}, 2);
        // The factory folder is created, but the user folder is only named; it appears with the
        // first file written to it.
        mFactory = mEnv.MakeDir("resources/vel_profiles/Factory");
        mUser = mEnv.Path("data/vel_profiles/User");
    }

    BrowsableVelocityEditor* MakeBrowser(JuceVelquinLib::IPresetManager* presets = nullptr)
    {
        // The child titles begin with the browser's own title, "BV". The editor gets six point
        // ids, so three points are the most a profile may have in these tests.
        const std::string xml = "<browsablevelocityeditor title=\"BV\" x=\"0\" y=\"0\" w=\"300\" h=\"260\" "
                                "browser-text-color=\"FFFFFFFF\" browser-hover-color=\"FF303030\">" +
                                Editor("BV Editor", 6) +
                                "<button title=\"BV List Button\" x=\"250\" y=\"0\" w=\"50\" h=\"20\"/>"
                                "</browsablevelocityeditor>";
        if (!BuildIn(xml, 1, "Tavik", presets))
            return nullptr;
        auto* browser = Find<BrowsableVelocityEditor>("BV");
        if (browser != nullptr)
        {
            // The build ran before the test's user folder was known, so the list has to be read
            // again after it is set.
            browser->SetUserFolder(mUser);
            browser->RefreshProfiles();
        }
        mTable.journal.clear();
        return browser;
    }

    void Write(const std::string& folder, const std::string& file, const std::string& text)
    {
        // Creates the folder when needed, so a test can write straight into the user folder.
        std::filesystem::create_directories(folder);
        // The stream is a temporary: it is closed at the end of the statement, so the file is
        // complete before anything reads it.
        std::ofstream(folder + "/" + file, std::ios::binary) << text;
    }

    void OpenMenu(BrowsableVelocityEditor& browser)
    {
        // The click goes straight to the browser's handler. mMenus must be installed by then, as
        // it receives the menu that would otherwise be shown.
        auto* button = Find<JuceVelquinLib::Button>("BV List Button");
        ASSERT_NE(button, nullptr);
        browser.onSmartComponentClicked(button, MouseEventAt(*button, 5.0f, 5.0f));
    }

    const JuceVelquinLib::VelocityCurvePopupItem& FirstEntry() const
    {
        // Custom rows wrap their entry as the first child. The reference points into the menu that
        // mMenus holds, so it has to be fetched again after each OpenMenu.
        for (juce::PopupMenu::MenuItemIterator it(mMenus.request->menu); it.next();)
            if (auto* custom = it.getItem().customComponent.get())
                if (auto* entry = dynamic_cast<JuceVelquinLib::VelocityCurvePopupItem*>(custom->getChildComponent(0)))
                    return *entry;
        throw std::runtime_error("no entry");
    }

    MenuCatcher mMenus;
    std::string mFactory;
    std::string mUser;
};

TEST_F(BrowsableFixture, MenuListsFactoryThenUserProfilesAndEndsWithSaveAs)
{
    // Written in reverse order of their names to show that the list is sorted. "Soft.txt" and
    // "Mine.VEL" must not appear, since only the exact ending ".vel" counts.
    Write(mFactory, "Soft.vel", JuceVelquinLib::FormatVelocityProfile({{0, 0}, {1, 1}}));
    Write(mFactory, "Soft.txt", "not a profile");
    Write(mFactory, "Hard.vel", JuceVelquinLib::FormatVelocityProfile({{0, 0}, {1, 1}}));
    Write(mUser, "Soft.vel", JuceVelquinLib::FormatVelocityProfile({{0, 0}, {1, 1}}));
    Write(mUser, "Mine.VEL", "");
    BrowsableVelocityEditor* browser = MakeBrowser();
    ASSERT_NE(browser, nullptr) << Error();
    ASSERT_NE(browser->GetCurveEditor(), nullptr);
    OpenMenu(*browser);
    ASSERT_EQ(mMenus.count, 1);
    // Ids run on from the factory entries into the user's, so the second "Soft" is 3 and a name
    // alone does not tell a profile. "Save As" takes the next free id.
    EXPECT_EQ(mMenus.Rows(), (std::vector<std::string>{"0 Velocity Curve Presets", "1 Hard", "2 Soft", "3 Soft", "-",
                                                       "4 Save As"}));
    // One flag per listed profile, in the order of the rows; the list starts at 0 while the menu
    // ids start at 1.
    EXPECT_EQ(browser->GetProfileIsUser(), (std::vector<bool>{false, false, true}));

    // Without profiles: the header, a separator and "Save As" with id 1.
    std::filesystem::remove_all(mFactory);
    // No RefreshProfiles in between: opening the menu reads the folders again.
    OpenMenu(*browser);
    EXPECT_EQ(mMenus.Rows(), (std::vector<std::string>{"0 Velocity Curve Presets", "-", "1 Save As"}));
}

TEST_F(BrowsableFixture, ChosenProfileMovesTheCurveAndWritesItsParameters)
{
    Write(mFactory, "Bent.vel", JuceVelquinLib::FormatVelocityProfile({{0, 0}, {0.5f, 0.25f}, {1, 1}}));
    BrowsableVelocityEditor* browser = MakeBrowser();
    ASSERT_NE(browser, nullptr) << Error();
    DeprecatedVelocityCurveEditor& curve = *browser->GetCurveEditor();
    OpenMenu(*browser);
    // Menu id 1 is the profile at index 0.
    mMenus.answer(1);
    EXPECT_EQ(curve.GetPoints(), (Points{{0, 0}, {0.5f, 0.25f}, {1, 1}}));
    EXPECT_EQ(browser->GetCurrentProfileName(), "Bent");
    EXPECT_EQ(browser->GetCurrentProfileIndex(), 0);
    // Loading is not a change by the user, so the curve counts as unchanged.
    EXPECT_FALSE(curve.IsCurveChanged());
    // The count and the pairs that differ, each a complete edit.
    EXPECT_FLOAT_EQ(mTable.Get(kPointCount).value, 1.0f);
    EXPECT_FLOAT_EQ(mTable.Get(kPair0 + 2).value, 0.5f);
    EXPECT_FLOAT_EQ(mTable.Get(kPair0 + 3).value, 0.25f);
    // Pair 0 already held (0, 0), and pair 2, unused until now, held (1, 1), which is just what
    // the profile's last point needs. Only the count and pair 1 are left to write.
    EXPECT_EQ(Gestures(), (std::vector<std::string>{Line("begin", kPointCount), Line("end", kPointCount),
                                                    Line("begin", kPair0 + 2), Line("end", kPair0 + 2),
                                                    Line("begin", kPair0 + 3), Line("end", kPair0 + 3)}));
    // A rebuild shows the loaded curve.
    ASSERT_NE(MakeBrowser(), nullptr);
    EXPECT_EQ(Find<BrowsableVelocityEditor>("BV")->GetCurveEditor()->GetPoints(), (Points{{0, 0}, {0.5f, 0.25f}, {1, 1}}));
    // The current entry is marked only while the curve is as loaded.
    browser = Find<BrowsableVelocityEditor>("BV");
    OpenMenu(*browser);
    // Loaded again through the rebuilt browser, so that it has a current profile before the mark
    // is checked.
    mMenus.answer(1);
    OpenMenu(*browser);
    EXPECT_TRUE(FirstEntry().IsCurrent());
    // A removal keeps the mark; an added point ends it.
    DeprecatedBasicCurveEditor::DeprecatedBasicPoint& inner = *browser->GetCurveEditor()->GetPoint(1);
    // This leaves two of three points, which also gives the click below the room to add one.
    inner.mouseDown(DragEvent(inner, {5.0f, 5.0f}, {5.0f, 5.0f}, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)));
    OpenMenu(*browser);
    EXPECT_TRUE(FirstEntry().IsCurrent());
    browser->GetCurveEditor()->mouseDown(MouseEventAt(*browser->GetCurveEditor(), 60.0f, 140.0f));
    OpenMenu(*browser);
    EXPECT_FALSE(FirstEntry().IsCurrent());
}

// The loaded profile's writes are one step of the edit history, named for the profile load; a second load
// is a step of its own.
TEST_F(BrowsableFixture, ALoadedProfileIsOneUndoStep)
{
    Write(mFactory, "Bent.vel", JuceVelquinLib::FormatVelocityProfile({{0, 0}, {0.5f, 0.25f}, {1, 1}}));
    Write(mFactory, "Flat.vel", JuceVelquinLib::FormatVelocityProfile({{0, 0.5f}, {1, 0.5f}}));
    // Writes its transaction lines into the table's own journal, so their order relative to the
    // edits can be checked.
    SpyPresets presets(mTable);
    BrowsableVelocityEditor* browser = MakeBrowser(&presets);
    ASSERT_NE(browser, nullptr) << Error();
    // Keeps only the transaction, begin and end lines and then empties the journal, so each call
    // returns the steps since the last one. rfind at position 0 serves as a test for a prefix.
    const auto steps = [this] {
        std::vector<std::string> lines;
        for (const std::string& line : mTable.journal)
            if (line.rfind("transaction", 0) == 0 || line.rfind("begin", 0) == 0 || line.rfind("end", 0) == 0)
                lines.push_back(line);
        mTable.journal.clear();
        return lines;
    };
    OpenMenu(*browser);
    mMenus.answer(1);
    // The edits must lie between the two transaction lines; an edit outside them would be an undo
    // step of its own.
    EXPECT_EQ(steps(), (std::vector<std::string>{"transaction Velocity curve profile", Line("begin", kPointCount),
                                                 Line("end", kPointCount), Line("begin", kPair0 + 2),
                                                 Line("end", kPair0 + 2), Line("begin", kPair0 + 3),
                                                 Line("end", kPair0 + 3), "transaction end"}));
    EXPECT_FALSE(presets.undo.IsTransactionOpen());
    OpenMenu(*browser);
    // The list is sorted, so "Bent" is 1 and "Flat" is 2.
    mMenus.answer(2);
    const std::vector<std::string> flat = steps();
    // The two transaction lines and at least one complete edit. It also keeps front and back from
    // being read on an empty list.
    ASSERT_GE(flat.size(), 4u);
    EXPECT_EQ(flat.front(), "transaction Velocity curve profile");
    EXPECT_EQ(flat.back(), "transaction end");
    // Exactly one end, so the load was not split into several steps.
    EXPECT_EQ(std::count(flat.begin(), flat.end(), "transaction end"), 1);
}

TEST_F(BrowsableFixture, RefusedProfilesAreLoggedAndLeaveTheCurve)
{
    // Four points for a curve of at most three. The next three files fail in other ways: too few
    // points, a word for a number, and text that breaks off inside an element.
    Write(mFactory, "Big.vel", JuceVelquinLib::FormatVelocityProfile(Points(4, {0.5f, 0.5f})));
    Write(mFactory, "Lone.vel", JuceVelquinLib::FormatVelocityProfile({{0.5f, 0.5f}}));
    Write(mFactory, "Word.vel", "<rootnode><velocity-curve-point x=\"soft\" y=\"0\"/></rootnode>");
    Write(mFactory, "Torn.vel", "<rootnode><velocity-curve-point");
    Write(mFactory, "Good.vel", JuceVelquinLib::FormatVelocityProfile({{0, 0}, {1, 1}}));
    BrowsableVelocityEditor* browser = MakeBrowser();
    ASSERT_NE(browser, nullptr) << Error();
    const Points before = browser->GetCurveEditor()->GetPoints();
    struct Case
    {
        const char* name;
        const char* logged;
    };
    for (const Case& c : {Case{"Big", "Velocity curve editor - Trying to load too many points"},
                          Case{"Lone", "Velocity curve editor - Trying to load too few points"},
                          Case{"Word", "invalid stof argument"}, Case{"Torn", "Failed to parse file"}})
    {
        // A good profile goes first, so that there is a current name and index for the refused one
        // to clear. The index is kept as given: "Good" is second in the sorted list, yet 4 comes
        // back.
        browser->LoadProfile("Good", false, 4);
        ASSERT_EQ(browser->GetCurrentProfileIndex(), 4);
        // Cleared after the good load, so that an empty journal below speaks for the refused one
        // alone.
        mTable.journal.clear();
        LogCapture log("description debug\nmidi debug\n");
        browser->LoadProfile(c.name, false, 1);
        EXPECT_TRUE(log.Contains("[XML] Error on parse midi config file ")) << c.name;
        EXPECT_TRUE(log.Contains(c.logged)) << c.name;
        EXPECT_EQ(browser->GetCurrentProfileName(), "") << c.name;
        EXPECT_EQ(browser->GetCurrentProfileIndex(), -1) << c.name;
        // "Good" has the same two points the curve started with, so `before` is still the right
        // comparison.
        EXPECT_EQ(browser->GetCurveEditor()->GetPoints(), before) << c.name;
        EXPECT_TRUE(mTable.journal.empty()) << c.name;
    }
    // Only stem + ".vel" loads.
    Write(mFactory, "Other.txt", JuceVelquinLib::FormatVelocityProfile({{0, 0}, {0.5f, 0.5f}, {1, 1}}));
    // The file's content is a valid profile with three points, so only its ending keeps it from
    // loading.
    browser->LoadProfile("Other", false, 2);
    EXPECT_EQ(browser->GetCurrentProfileIndex(), -1);
    EXPECT_EQ(browser->GetCurveEditor()->GetPoints(), before);
}

TEST_F(BrowsableFixture, DeleteMarkRemovesAUserFileAndReopensTheMenu)
{
    Write(mFactory, "Hard.vel", JuceVelquinLib::FormatVelocityProfile({{0, 0}, {1, 1}}));
    Write(mUser, "Mine.vel", JuceVelquinLib::FormatVelocityProfile({{0, 0}, {1, 1}}));
    Write(mUser, "Zed.vel", JuceVelquinLib::FormatVelocityProfile({{0, 0}, {1, 1}}));
    BrowsableVelocityEditor* browser = MakeBrowser();
    ASSERT_NE(browser, nullptr) << Error();
    OpenMenu(*browser);
    ASSERT_EQ(mMenus.count, 1);
    // The entries are the menu's custom rows; a press in the last 7 % of a user entry asks for deletion.
    std::vector<juce::Component*> entries;
    // The header, the separator and "Save As" are not custom rows, which leaves the three profile
    // entries.
    for (juce::PopupMenu::MenuItemIterator it(mMenus.request->menu); it.next();)
        if (auto* custom = it.getItem().customComponent.get())
            entries.push_back(custom->getChildComponent(0));
    ASSERT_EQ(entries.size(), 3u);
    for (juce::Component* entry : entries)
        entry->setSize(200, 52);
    entries[0]->mouseDown(MouseEventAt(*entries[0], 195.0f, 10.0f)); // factory: no mark
    entries[1]->mouseDown(MouseEventAt(*entries[1], 180.0f, 10.0f)); // user, left of the mark
    // A copy is needed: the answer reopens the menu, and presenting that menu assigns
    // mMenus.answer while the old one is still running.
    AsyncPopups::Answer answer = mMenus.answer;
    entries[1]->mouseDown(MouseEventAt(*entries[1], 195.0f, 10.0f));
    // Id 2 is "Mine". After the press on its mark the same answer that would load the profile
    // deletes it.
    answer(2);
    EXPECT_FALSE(std::filesystem::exists(mUser + "/Mine.vel"));
    EXPECT_TRUE(std::filesystem::exists(mUser + "/Zed.vel"));
    ASSERT_EQ(mMenus.count, 2) << "the menu comes back";
    // The remaining profiles are numbered anew, so "Zed" moves from 3 to 2.
    EXPECT_EQ(mMenus.Rows(), (std::vector<std::string>{"0 Velocity Curve Presets", "1 Hard", "2 Zed", "-", "3 Save As"}));
    EXPECT_EQ(browser->GetCurrentProfileIndex(), -1) << "a deletion loads nothing";
}

TEST_F(BrowsableFixture, SaveAsWritesASafeNameIntoTheUserFolder)
{
    BrowsableVelocityEditor* browser = MakeBrowser();
    ASSERT_NE(browser, nullptr) << Error();
    OpenMenu(*browser);
    // Without any profile, id 1 is "Save As".
    mMenus.answer(1);
    OkCancelDialog* dialog = browser->GetSaveDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->GetEditors().size(), 1u);
    EXPECT_EQ(dialog->GetTitle(), "Save current velocity curve");
    // Types a name, takes it over into the dialog and calls the save directly. That goes past the
    // check behind the OK button, so the save's own refusal is what gets tested.
    const auto save = [&](const std::string& name) {
        dialog->GetEditors()[0].editor->setText(juce::String::fromUTF8(name.c_str()), false);
        dialog->StoreValues();
        return browser->SaveVelocityCurveFile(dialog);
    };
    // The fixture never created the user folder, so reading the file back also shows that the
    // folder exists after a save.
    ASSERT_TRUE(save("Name"));
    std::ifstream in(mUser + "/Name.vel", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, JuceVelquinLib::FormatVelocityProfile({{0.0f, 0.0f}, {1.0f, 1.0f}}));
    EXPECT_NE(written.find("x=\"0.000000\" y=\"0.000000\""), std::string::npos);
    // A name that is no single file name is refused and nothing is written beside the folder.
    for (const char* refused : {"..", "../x", "a/b", ""})
    {
        EXPECT_FALSE(save(refused)) << refused;
        EXPECT_TRUE(dialog->GetDescription().getText().isNotEmpty());
    }
    // The place that "../x" would reach from the user folder.
    EXPECT_FALSE(std::filesystem::exists(mEnv.Path("data/vel_profiles/x.vel")));
    // OK through the dialog: the name check refuses a path before the save runs.
    dialog->GetEditors()[0].editor->setText("../x", true);
    dialog->GetButton(OkCancelDialog::kOkButton)->triggerClick();
    // triggerClick only posts the click, so the message loop has to run before the result can be
    // seen. The condition is never true, so this lasts the full 50 milliseconds.
    VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_NE(dialog->GetWindow(), nullptr) << "the dialog stays open";
    EXPECT_FALSE(std::filesystem::exists(mEnv.Path("data/vel_profiles/x.vel")));
}

TEST_F(BrowsableFixture, AnswerAfterTheWidgetWentDoesNothing)
{
    Write(mFactory, "Hard.vel", JuceVelquinLib::FormatVelocityProfile({{0, 0}, {1, 1}}));
    BrowsableVelocityEditor* browser = MakeBrowser();
    ASSERT_NE(browser, nullptr) << Error();
    OpenMenu(*browser);
    // Copied and kept beyond the widget's life, like a menu that is still open when its view is
    // closed.
    AsyncPopups::Answer answer = mMenus.answer;
    mBuilder.reset();
    mRoot.reset();
    // 0 is a dismissed menu, 1 the profile and 2 "Save As". None of them may touch the destroyed
    // widget or write a parameter.
    for (const int result : {0, 1, 2})
        answer(result);
    EXPECT_TRUE(mTable.journal.empty());
}

} // namespace
} // namespace Velquin::Testing

namespace Velquin::Testing {
namespace {

// The "Tavik" fixture product's secondary view (zelk/tests/fixture/tavik/resources) over the instrument
// fixture's velocity parameters, with its factory profiles.
class TavikProductView : public BrowsableFixture
{
protected:
    void SetUp() override
    {
        // Calls the base fixture directly and skips the two in between: their three pairs use the
        // same ids as the eight added here.
        WidgetFixture::SetUp();
        for (int k = 0; k < DeprecatedVelocityCurveEditor::kIndicators; ++k)
            AddParam(kIndicator0 + k, "Vel" + std::to_string(k), 0.0f);
        // Three of eight points are in use, and the nine items stand for 0 to 8.
        TestParam& count = AddParam(kPointCount, "Velocity Point Count", 3.0f / 8.0f);
        for (int i = 0; i <= 8; ++i)
            count.items.push_back(std::to_string(i));
        const std::vector<std::pair<float, float>> defaults = {{0.0f, 0.0f}, {0.25f, 0.787402f}};
        for (int i = 0; i < 8; ++i)
        {
            // Only the first two pairs are given. The third point in use takes the (1, 1) of the
            // rest, which makes it the curve's right end.
            const std::pair<float, float> p = i < 2 ? defaults[static_cast<std::size_t>(i)] : std::pair{1.0f, 1.0f};
            AddParam(kPair0 + 2 * i, "VelX" + std::to_string(i), p.first);
            AddParam(kPair0 + 2 * i + 1, "VelY" + std::to_string(i), p.second);
        }
        mUser = mEnv.Path("data/vel_profiles/User");
    }

    BrowsableVelocityEditor* BuildProduct()
    {
        const std::string resources = VELQUIN_TEST_DATA_DIR "/../../../zelk/tests/fixture/tavik/resources/";
        mBuilder.reset();
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(440, 310);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
        mBuilder->names = mNames;
        mBuilder->GetContext().mSlotIndex = 1;
        // Resources come from the fixture product's folder, so its own factory profiles are
        // listed. Saved files still go to the test's environment through the user folder set
        // below.
        mBuilder->GetContext().mResourcesFolder = resources;
        if (!mBuilder->BuildUI(resources + "Tavik_gui.xml", "Tavik", false))
            return nullptr;
        auto* browser = Find<BrowsableVelocityEditor>("Velocity");
        if (browser != nullptr)
            browser->SetUserFolder(mUser);
        mTable.journal.clear();
        return browser;
    }
};

TEST_F(TavikProductView, FactoryProfilesLoadAndSaveAsWritesTheUserFile)
{
    BrowsableVelocityEditor* browser = BuildProduct();
    ASSERT_NE(browser, nullptr) << Error();
    ASSERT_NE(browser->GetCurveEditor(), nullptr);
    ASSERT_EQ(browser->GetCurveEditor()->GetNbPoints(), 3);
    auto* button = Find<JuceVelquinLib::Button>("Velocity List Button");
    ASSERT_NE(button, nullptr);
    browser->onSmartComponentClicked(button, MouseEventAt(*button, 5.0f, 5.0f));
    EXPECT_EQ(mMenus.Rows(), (std::vector<std::string>{"0 Velocity Curve Presets", "1 Hard", "2 Soft",
                                                       "3 Zz Oversized", "-", "4 Save As"}));
    // "Soft" moves the middle point: its pair, one complete edit each.
    mMenus.answer(2);
    EXPECT_EQ(browser->GetCurrentProfileName(), "Soft");
    EXPECT_EQ(browser->GetCurveEditor()->GetPoint(1)->getPosition(), juce::Point<int>(144, 70));
    // The count stays at three and both ends already match, so only the middle pair is written.
    EXPECT_EQ(Gestures(), (std::vector<std::string>{Line("begin", kPair0 + 2), Line("end", kPair0 + 2),
                                                    Line("begin", kPair0 + 3), Line("end", kPair0 + 3)}));
    {
        LogCapture log("description debug\n");
        browser->onSmartComponentClicked(button, MouseEventAt(*button, 5.0f, 5.0f));
        mMenus.answer(3);
        EXPECT_TRUE(log.Contains("Velocity curve editor - Trying to load too many points"));
        // "Soft" was current until now; the refused load clears it.
        EXPECT_EQ(browser->GetCurrentProfileIndex(), -1);
    }
    browser->onSmartComponentClicked(button, MouseEventAt(*button, 5.0f, 5.0f));
    mMenus.answer(4);
    ASSERT_NE(browser->GetSaveDialog(), nullptr);
    OkCancelDialog& dialog = *browser->GetSaveDialog();
    dialog.GetEditors()[0].editor->setText("Name", false);
    dialog.StoreValues();
    ASSERT_TRUE(browser->SaveVelocityCurveFile(&dialog));
    VelocityProfilePoints saved;
    std::ifstream in(mUser + "/Name.vel", std::ios::binary);
    ASSERT_EQ(JuceVelquinLib::ParseVelocityProfile(std::string(std::istreambuf_iterator<char>(in), {}), saved),
              VelocityProfileRead::kRead);
    // The oversized profile was refused, so the curve still has the three points of "Soft" and
    // these are what is saved.
    EXPECT_EQ(saved.size(), 3u);
    // The ends survive the way through the text exactly, as 0 and 1 lose nothing in six decimals.
    EXPECT_EQ(saved.front(), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(saved.back(), std::make_pair(1.0f, 1.0f));
}

} // namespace
} // namespace Velquin::Testing
