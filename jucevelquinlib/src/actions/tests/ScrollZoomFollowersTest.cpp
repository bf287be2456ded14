// The scroll and zoom followers: MouseBoundsScroll's step at the edges and ends of a zoomed ruler, its
// ticks that move the ruler and the dragged point of a real envelope editor, its stop at release, and its
// silence once the ruler or the editor is gone; MultiEnvAutoZoom's largest extent; the creation errors.
#include "ActionTestSupport.h"

#include "jucevelquinlib/src/actions/MouseBoundsScroll.h"
#include "jucevelquinlib/src/actions/MultiEnvAutoZoom.h"
#include "jucevelquinlib/src/widgets/BasicMultiPointEnvelopEditor.h"
#include "jucevelquinlib/src/widgets/DraggablePoint.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"
#include "jucevelquinlib/src/widgets/TimeRuler.h"
#include "jucevelquinlib/src/widgets/tests/PointDragSupport.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::BasicMultiPointEnvelopEditor;
using JuceVelquinLib::DraggablePoint;
using JuceVelquinLib::IMouseBoundsScrollComp;
using JuceVelquinLib::MouseBoundsScroll;
using JuceVelquinLib::MultiEnvAutoZoom;
using JuceVelquinLib::TimeRuler;

// An editor with one draggable point (index 1) and a chosen extent.
class FakeEditor : public UI::SmartComponent, public DraggablePoint::Owner, public IMouseBoundsScrollComp
{
public:
    explicit FakeEditor(float extent = 0.0f) : SmartComponent("Fake"), mExtent(extent) { addAndMakeVisible(point); }
    void OnPointDragged(DraggablePoint*, int, const juce::Point<int>& centre, const juce::MouseEvent&) override
    {
        dragged = centre;
    }
    float GetZoomExtent() override { return mExtent; }
    juce::Component* GetDraggedComponent(std::int32_t index) override { return index == 1 ? &point : nullptr; }

    DraggablePoint point{"P", this, 1, {50, 50}};
    juce::Point<int> dragged;

private:
    float mExtent;
};

// A ruler of 600 px shown in 300 (zoom 2) inside a window, the editor the size of the ruler.
class MouseBoundsScrollTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setSize(300, 100);
        ruler = std::make_unique<TimeRuler>("R", 10.0f, 20, 2.0f);
        window.addAndMakeVisible(*ruler);
        ruler->setBounds(0, 0, 300, 100);
        ruler->UpdateAfterChildrenLoading();
        editor = std::make_unique<FakeEditor>();
        editor->setSize(600, 100);
        action = std::make_unique<MouseBoundsScroll>("Scroll", ruler.get(), editor.get());
    }
    void TearDown() override { action.reset(); }

    // A drag of point 1 that the editor recorded at x (editor coordinates).
    void DragAt(int x)
    {
        const juce::MouseEvent e = DragEvent(editor->point, {5.0f, 5.0f}, {5.0f, 5.0f});
        editor->mDragState.Set(x, 1, e);
        action->onSmartComponentMouseDrag(editor.get(), e);
    }

    UI::SmartComponent window{"Win"};
    std::unique_ptr<TimeRuler> ruler;
    std::unique_ptr<FakeEditor> editor;
    std::unique_ptr<MouseBoundsScroll> action;
};

TEST_F(MouseBoundsScrollTest, StepsAtTheEdgesAndEnds)
{
    ASSERT_EQ(ruler->getWidth(), 600);
    ASSERT_EQ(static_cast<int>(editor->point.GetDiameter() * 0.5f), 5);
    struct Case
    {
        int rulerX, pointX, movedTo, storedStep;
    };
    const Case cases[] = {
        {-100, 102, -97, 0}, // point at 2 inside the window, margin 5: 3 to the right, then inside
        {-1, 3, 0, 0},       // clamped at the left end
        {-300, 598, -300, 0}, // beyond the right margin at the right end: nothing
        {-100, 250, -100, 0}, // inside the margins
        {0, 310, -15, 0},    // right of the margin: the content moves left under the still point
    };
    for (const Case& c : cases)
    {
        action->stopTimer();
        ruler->setTopLeftPosition(c.rulerX, 0);
        DragAt(c.pointX);
        EXPECT_EQ(ruler->getX(), c.movedTo) << c.rulerX << " " << c.pointX;
        EXPECT_EQ(action->GetStep(), c.storedStep) << c.rulerX << " " << c.pointX;
        EXPECT_TRUE(action->isTimerRunning());
    }
    // Releasing stops the ticks.
    action->onSmartComponentMouseUp(editor.get(), DragEvent(editor->point, {5.0f, 5.0f}, {5.0f, 5.0f}));
    EXPECT_FALSE(action->isTimerRunning());
}

TEST_F(MouseBoundsScrollTest, TicksMoveThePointWithTheContent)
{
    ruler->setTopLeftPosition(0, 0);
    editor->point.mouseDown(DragEvent(editor->point, {5.0f, 5.0f}, {5.0f, 5.0f}));
    const int start = editor->point.GetDragStartX();
    DragAt(310);
    ASSERT_EQ(ruler->getX(), -15);
    ASSERT_EQ(action->GetStep(), 0);
    // The point went further: the next tick scrolls by its distance to the margin.
    editor->mDragState.value = 330;
    const int anchor = ruler->GetAnchorX();
    action->timerCallback();
    EXPECT_EQ(ruler->getX(), -35);
    EXPECT_EQ(action->GetStep(), -20);
    EXPECT_EQ(ruler->GetAnchorX(), anchor - 20);
    EXPECT_EQ(editor->point.GetDragStartX(), start);
    // The one after hands the point that step, so that it stays under the mouse over the moved content.
    action->timerCallback();
    EXPECT_EQ(editor->point.GetDragStartX(), start + 20);
    EXPECT_EQ(editor->dragged.x, start + 20);
    EXPECT_EQ(ruler->getX(), -35);
    EXPECT_EQ(action->GetStep(), 0);
}

TEST_F(MouseBoundsScrollTest, ForgetsTheRulerOrTheEditorThatGoes)
{
    ruler->setTopLeftPosition(0, 0);
    DragAt(310);
    ASSERT_TRUE(action->isTimerRunning());
    ruler.reset();
    EXPECT_FALSE(action->IsFollowing());
    EXPECT_FALSE(action->isTimerRunning());
    action->timerCallback();
    DragAt(310);
    EXPECT_FALSE(action->isTimerRunning());

    // The editor going leaves the ruler alone; the action leaves no listener behind.
    SetUp();
    DragAt(310);
    editor.reset();
    EXPECT_FALSE(action->IsFollowing());
    action->timerCallback();
    EXPECT_EQ(ruler->getX(), -15);
    EXPECT_TRUE(ruler->GetListeners().empty());
}

TEST(MultiEnvAutoZoom, LargestExtentAndEditorsThatGo)
{
    MultiEnvAutoZoom zoom("Zoom");
    std::vector<double> sent;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(zoom.GetSignal("SendLastPtPosition", entry));
    boost::signals2::scoped_connection c = boost::any_cast<boost::signals2::signal<void(double)>*>(entry.value)->connect(
        [&](double m) { sent.push_back(m); });
    CallSlot<void()>(zoom, "LastPtPositionAsked");
    auto a = std::make_unique<FakeEditor>(0.25f);
    auto b = std::make_unique<FakeEditor>(0.8f);
    auto nan = std::make_unique<FakeEditor>(std::numeric_limits<float>::quiet_NaN());
    auto d = std::make_unique<FakeEditor>(0.5f);
    for (FakeEditor* editor : {a.get(), b.get(), nan.get(), d.get()})
        zoom.AddEditor(editor);
    CallSlot<void()>(zoom, "LastPtPositionAsked");
    b.reset();
    EXPECT_EQ(zoom.GetEditorCount(), 3u);
    CallSlot<void()>(zoom, "LastPtPositionAsked");
    EXPECT_EQ(sent, (std::vector<double>{0.0, static_cast<double>(0.8f), 0.5}));
}

// ---- From GUI XML ----

class ScrollFollowersXmlTest : public WidgetFixture
{
protected:
    // A 4-point envelope "Env" inside a zoomable ruler "R" inside a 300 px window, and a plain "Plain".
    std::string Gui()
    {
        std::string params;
        for (int i = 0; i < 4; ++i)
        {
            const float x = static_cast<float>(i) / 3.0f;
            AddParam(10 + 2 * i, "X" + std::to_string(i), x);
            AddParam(11 + 2 * i, "Y" + std::to_string(i), 0.5f);
            params += "<multiple_params param=\"X" + std::to_string(i) + "\"/><multiple_params param=\"Y" +
                      std::to_string(i) + "\"/>";
        }
        for (int j = 0; j < 3; ++j)
        {
            AddParam(20 + j, "T" + std::to_string(j), 0.5f);
            params += "<multiple_params param=\"T" + std::to_string(j) + "\"/>";
        }
        mNames["Count"] = 30;
        mTable.Add(30, "EnvelopLastActivePointIndex", 1.0f).items = {"0", "1", "2", "3"};
        params += "<multiple_params param=\"Count\"/>";
        return R"(<smartcomponent title="Win" x="0" y="0" w="300" h="120"><timeruler title="R" x="0" y="0" w="300" h="120" max_time="10" ruler_height="20" default_zoom="2"><multisegment title="Env" x="0" y="20" w="300" h="100" segment-color="FFFFFFFF" max-points="4">)" +
               params + R"(</multisegment></timeruler></smartcomponent><smartcomponent title="Plain" x="0" y="150" w="10" h="10"/>)";
    }
};

TEST_F(ScrollFollowersXmlTest, DraggingAPointToTheEdgeScrollsTheRuler)
{
    ASSERT_TRUE(Build(Gui(), R"(<actions><mouseboundsscroll title="S" dragged-comp="Env" time-ruler="R"/><multienvautozoom title="Z"><comp name="Env"/></multienvautozoom></actions>)"))
        << Error();
    auto* ruler = Find<TimeRuler>("R");
    auto* env = Find<BasicMultiPointEnvelopEditor>("Env");
    ASSERT_NE(ruler, nullptr);
    ASSERT_NE(env, nullptr);
    ASSERT_EQ(env->getWidth(), 600);
    DraggablePoint* point = env->GetPoint(1);
    ASSERT_NE(point, nullptr);
    // Drag point 1 (x 200) far right: past the window's edge at 300.
    const juce::Point<float> grab = point->getLocalBounds().getCentre().toFloat();
    point->mouseDown(DragEvent(*point, grab, grab));
    point->mouseDrag(DragEvent(*point, grab, grab + juce::Point<float>(150.0f, 0.0f)));
    EXPECT_LT(ruler->getX(), 0);
    point->mouseUp(DragEvent(*point, grab, grab + juce::Point<float>(150.0f, 0.0f)));
}

TEST_F(ScrollFollowersXmlTest, CreationErrors)
{
    struct Case
    {
        std::string action;
        std::string message;
    };
    const Case cases[] = {
        {R"(<mouseboundsscroll title="S" time-ruler="R"/>)", "Attribute (dragged-comp) required not defined"},
        {R"(<mouseboundsscroll title="S" dragged-comp="Nope" time-ruler="R"/>)",
         "Dragged Comp Nope not found for MouseBoundsScroll S"},
        {R"(<mouseboundsscroll title="S" dragged-comp="Plain" time-ruler="R"/>)",
         "Dragged Comp Plain is not a IMouseDragAutoComp "},
        {R"(<mouseboundsscroll title="S" dragged-comp="Env"/>)", "Attribute (time-ruler) required not defined"},
        {R"(<mouseboundsscroll title="S" dragged-comp="Env" time-ruler="Nope"/>)",
         "TimeRuler Nope not found for MouseBoundsScroll S"},
        {R"(<mouseboundsscroll title="S" dragged-comp="Env" time-ruler="Plain"/>)", "TimerRuler Plain is not a TimeRuler "},
        {R"(<multienvautozoom title="Z"><editor name="Env"/></multienvautozoom>)",
         "[MultiEnvAutoZoom] Unknown node editor, or missing name attribute"},
        {R"(<multienvautozoom title="Z"><comp/></multienvautozoom>)",
         "[MultiEnvAutoZoom] Unknown node comp, or missing name attribute"},
        {R"(<multienvautozoom title="Z"><comp name="Nope"/></multienvautozoom>)", "The component Nope has not been found."},
        {R"(<multienvautozoom title="Z"><comp name="Plain"/></multienvautozoom>)",
         "[MultiEnvAutoZoom] Node comp is not a DraggablePoint::Owner"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(Gui(), "<actions>" + c.action + "</actions>")) << c.action;
        EXPECT_NE(Error().find(c.message), std::string::npos) << Error();
    }
}

} // namespace
} // namespace Velquin::Testing
