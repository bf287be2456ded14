// The zoomable view built from GUI XML: its build errors, the attached component moved into the viewport,
// the scroll bars, zoom and pan by mouse (with a stand-in pointer that records the warp and the hidden
// pointer), the zoom buttons, the "IsScrolling" signal and the edge auto-scroll driven by the timers, and a
// zoom drag cut off by the editor going, which must leave no drag open and the pointer restored.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/ZoomableComponent.h"

#include <boost/any.hpp>

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Button;
using JuceVelquinLib::ZoomableComponent;

// Records what a zoom drag does to the pointer.
struct RecordingPointer : ZoomableComponent::IPointer
{
    void SetUnbounded(juce::MouseInputSource&, bool on) override
    {
        unbounded = on;
        calls.push_back(on ? "hide" : "show");
    }
    void MoveTo(juce::MouseInputSource&, juce::Point<float> position) override
    {
        movedTo = position;
        calls.push_back("move");
    }
    bool unbounded = false;
    juce::Point<float> movedTo{-1.0f, -1.0f};
    std::vector<std::string> calls;
};

const juce::ModifierKeys kCtrlShift(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier |
                                    juce::ModifierKeys::shiftModifier);

class ZoomableComponentTest : public WidgetFixture
{
protected:
    // A 200 x 100 view onto a 200 x 100 attached component, with the given attributes and children.
    ZoomableComponent* One(const std::string& attributes = R"(show-scrollbar="0")",
                           const std::string& inner = std::string())
    {
        const std::string xml = R"(<zoomablecomponent title="Z" x="0" y="0" w="200" h="100" attached_comp="Content" )" +
                                attributes + ">" +
                                R"(<smartcomponent title="Content" x="0" y="0" w="200" h="100" bg-color="FF203040">)"
                                R"(<smartcomponent title="Knob" x="10" y="10" w="20" h="20"/></smartcomponent>)" +
                                inner + "</zoomablecomponent>";
        if (!Build(xml))
            return nullptr;
        auto* zoomable = Find<ZoomableComponent>("Z");
        if (zoomable != nullptr)
            zoomable->SetPointer(&mPointer);
        return zoomable;
    }

    static void Drag(ZoomableComponent& z, juce::Component& on, juce::Point<float> from, juce::Point<float> to,
                     juce::ModifierKeys mods)
    {
        z.mouseDown(MouseEventAt(on, from.x, from.y, mods));
        // The event of a drag keeps its mouse-down position.
        const juce::Time now = juce::Time::getCurrentTime();
        z.mouseDrag(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), to, mods, 0.0f,
                                     juce::MouseInputSource::defaultOrientation,
                                     juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                     juce::MouseInputSource::defaultTiltY, &on, &on, now, from, now, 1, true));
    }

    // The "IsScrolling" values emitted from now on.
    std::vector<int>& WatchScrolling(ZoomableComponent& z)
    {
        UI::SignalSlotEntry entry;
        EXPECT_TRUE(z.GetSignal("IsScrolling", entry));
        boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect([this](int v) {
            mScrolling.push_back(v);
        });
        return mScrolling;
    }

    RecordingPointer mPointer;
    std::vector<int> mScrolling;
};

TEST_F(ZoomableComponentTest, BuildErrorsNameWhatIsMissing)
{
    const struct
    {
        std::string xml;
        std::string error;
    } cases[] = {
        {R"(<zoomablecomponent title="Z" x="0" y="0" w="10" h="10"/>)",
         "Attribute (attached_comp) required not defined"},
        {R"(<zoomablecomponent title="Z" x="0" y="0" w="10" h="10" attached_comp="Gone">)"
         R"(<smartcomponent title="Other" x="0" y="0" w="5" h="5"/></zoomablecomponent>)",
         "ZoomableComponent Z : undefined attached_comp Gone"},
        {R"(<zoomablecomponent title="Z" x="0" y="0" w="10" h="10" attached_comp="C" controller_comp="Ctl">)"
         R"(<smartcomponent title="C" x="0" y="0" w="5" h="5"/></zoomablecomponent>)",
         "ZoomableComponent Z : undefined controller_comp Ctl"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(Build(c.xml)) << c.xml;
        EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
    }
    for (const char* attribute : {"zooming", "stretch-width", "scroll-without-bar", "button-combos",
                                  "scroll-x-on-drag", "use-keyboard"})
    {
        EXPECT_FALSE(Build(std::string(R"(<zoomablecomponent title="Z" x="0" y="0" w="10" h="10" attached_comp="C" )") +
                           attribute + R"(="yes"><smartcomponent title="C" x="0" y="0" w="5" h="5"/></zoomablecomponent>)"))
            << attribute;
        EXPECT_NE(Error().find(attribute), std::string::npos) << Error();
    }
}

TEST_F(ZoomableComponentTest, TheAttachedComponentMovesIntoTheViewportWithTheChosenBars)
{
    const struct
    {
        const char* attribute;
        bool vertical;
        bool horizontal;
    } cases[] = {{"", true, true},
                 {R"(show-scrollbar="1")", true, true},
                 {R"(show-scrollbar="vertical")", true, false},
                 {R"(show-scrollbar="horizontal")", false, true},
                 {R"(show-scrollbar="0")", false, false}};
    for (const auto& c : cases)
    {
        ZoomableComponent* z = One(c.attribute);
        ASSERT_NE(z, nullptr) << Error();
        EXPECT_EQ(z->GetViewport().isVerticalScrollBarShown(), c.vertical) << c.attribute;
        EXPECT_EQ(z->GetViewport().isHorizontalScrollBarShown(), c.horizontal) << c.attribute;
        ASSERT_NE(z->GetAttached(), nullptr);
        EXPECT_EQ(z->GetViewport().getViewedComponent(), z->GetAttached());
        EXPECT_EQ(z->GetViewport().getParentComponent(), z);
        EXPECT_EQ(z->GetViewport().getBounds(), z->getLocalBounds());
        EXPECT_EQ(z->getIndexOfChildComponent(z->GetAttached()), -1);
        EXPECT_TRUE(z->GetViewport().getWantsKeyboardFocus());
    }
    // Without the keyboard the view leaves its keys to others.
    ZoomableComponent* keyless = One(R"(use-keyboard="0")");
    ASSERT_NE(keyless, nullptr) << Error();
    EXPECT_FALSE(keyless->GetViewport().getWantsKeyboardFocus());
    // The zoom buttons lie in front of the viewport.
    ZoomableComponent* z =
        One(R"(show-scrollbar="0")", R"(<button title="h_zoom_in" x="150" y="0" w="20" h="20" text="+"/>)"
                                     R"(<button title="h_zoom_out" x="175" y="0" w="20" h="20" text="-"/>)");
    ASSERT_NE(z, nullptr) << Error();
    ASSERT_NE(z->GetZoomInButton(), nullptr);
    ASSERT_NE(z->GetZoomOutButton(), nullptr);
    EXPECT_GT(z->getIndexOfChildComponent(z->GetZoomInButton()), z->getIndexOfChildComponent(&z->GetViewport()));
}

TEST_F(ZoomableComponentTest, DragsZoomOrPanByTheirKeys)
{
    // Drags from (50, 50) of the attached component; H = 100, W = 200.
    const struct
    {
        const char* name;
        const char* attributes;
        juce::ModifierKeys mods;
        float toX, toY;
        juce::Rectangle<int> attached; // after the drag, in the viewport
        bool zoomDrag;
    } cases[] = {
        {"ctrl drag down by H doubles the width", "", kCtrlClick, 50, 150, {-50, 0, 400, 100}, true},
        {"ctrl drag up keeps at least W", "", kCtrlClick, 50, 0, {25, 0, 200, 100}, true},
        {"plain drag only pans", "", kLeftClick, 20, 90, {0, 0, 200, 100}, false},
        {"ctrl shift zooms vertically", "", kCtrlShift, 50, 150, {0, -50, 200, 200}, true},
        {"without combos a plain drag zooms", R"(button-combos="0")", kLeftClick, 50, 150, {-50, 0, 400, 100}, true},
        {"zooming off never zooms", R"(zooming="0")", kCtrlClick, 50, 150, {0, 0, 200, 100}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mPointer = RecordingPointer();
        ZoomableComponent* z = One(std::string(R"(show-scrollbar="0" )") + c.attributes);
        ASSERT_NE(z, nullptr) << Error();
        juce::Component& attached = *z->GetAttached();
        const juce::Point<float> downAt = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
        Drag(*z, attached, {50, 50}, {c.toX, c.toY}, c.mods);
        EXPECT_EQ(z->IsZoomDragActive(), c.zoomDrag);
        EXPECT_EQ(mPointer.unbounded, c.zoomDrag);
        // The viewport keeps the content inside its range.
        juce::Rectangle<int> expected = c.attached;
        expected.setX(std::clamp(expected.getX(), 200 - expected.getWidth(), 0));
        expected.setY(std::clamp(expected.getY(), 100 - expected.getHeight(), 0));
        EXPECT_EQ(attached.getBounds(), expected);
        z->mouseUp(MouseEventAt(attached, c.toX, c.toY, c.mods));
        EXPECT_FALSE(z->IsZoomDragActive());
        EXPECT_FALSE(mPointer.unbounded);
        if (c.zoomDrag)
        {
            EXPECT_EQ(mPointer.calls, (std::vector<std::string>{"hide", "show", "move"}));
            EXPECT_EQ(mPointer.movedTo, downAt);
        }
        else
            EXPECT_TRUE(mPointer.calls.empty());
    }
}

TEST_F(ZoomableComponentTest, APlainDragPansAZoomedView)
{
    ZoomableComponent* z = One();
    ASSERT_NE(z, nullptr) << Error();
    juce::Component& attached = *z->GetAttached();
    attached.setBounds(0, 0, 600, 100);
    Drag(*z, attached, {100, 50}, {60, 50}, kLeftClick);
    EXPECT_EQ(z->GetViewport().getViewPositionX(), 40);
    z->mouseUp(MouseEventAt(attached, 60, 50));
    // A ctrl double click resets the zoom; without ctrl nothing changes.
    z->mouseDoubleClick(MouseEventAt(attached, 10, 10, kLeftClick, 2));
    EXPECT_EQ(attached.getWidth(), 600);
    z->mouseDoubleClick(MouseEventAt(attached, 10, 10, kCtrlClick, 2));
    EXPECT_EQ(attached.getBounds(), juce::Rectangle<int>(0, 0, 200, 100));
}

TEST_F(ZoomableComponentTest, ZoomButtonsScaleByATenthTruncatedEachTime)
{
    ZoomableComponent* z = One(R"(show-scrollbar="0")", R"(<button title="h_zoom_in" x="150" y="0" w="20" h="20"/>)"
                                                        R"(<button title="h_zoom_out" x="175" y="0" w="20" h="20"/>)");
    ASSERT_NE(z, nullptr) << Error();
    Button* in = z->GetZoomInButton();
    Button* out = z->GetZoomOutButton();
    ASSERT_TRUE(in != nullptr && out != nullptr);
    juce::Component& attached = *z->GetAttached();
    for (const int width : {220, 242, 266})
    {
        z->onSmartComponentClicked(in, MouseEventAt(*in, 0, 5));
        EXPECT_EQ(attached.getWidth(), width);
    }
    z->onSmartComponentClicked(out, MouseEventAt(*out, 0, 5));
    EXPECT_EQ(attached.getWidth(), 239);
    for (int i = 0; i < 5; ++i)
        z->onSmartComponentClicked(out, MouseEventAt(*out, 0, 5));
    EXPECT_EQ(attached.getWidth(), 200);
    // Another component's click zooms nothing.
    z->onSmartComponentClicked(z, MouseEventAt(*z, 0, 5));
    EXPECT_EQ(attached.getWidth(), 200);
}

TEST_F(ZoomableComponentTest, IsScrollingRisesAtTheFirstMoveAndFalls500msAfterTheLast)
{
    ZoomableComponent* z = One("");
    ASSERT_NE(z, nullptr) << Error();
    z->GetAttached()->setBounds(0, 0, 800, 400);
    std::vector<int>& values = WatchScrolling(*z);
    values.clear();
    z->GetViewport().setViewPosition(30, 0);
    z->GetViewport().setViewPosition(60, 0);
    EXPECT_EQ(values, (std::vector<int>{1, 1}));
    EXPECT_TRUE(z->IsScrolling());
    EXPECT_EQ(z->getTimerInterval(ZoomableComponent::kScrollEndTimer), 500);
    z->timerCallback(ZoomableComponent::kScrollEndTimer);
    EXPECT_EQ(values, (std::vector<int>{1, 1, 0}));
    EXPECT_FALSE(z->IsScrolling());
    EXPECT_FALSE(z->isTimerRunning(ZoomableComponent::kScrollEndTimer));
    // The slots move the view, clamped to the content.
    UI::SignalSlotEntry slot;
    ASSERT_TRUE(z->GetSlot("ScrollToProportion", slot));
    boost::any_cast<std::function<void(double, double)>>(slot.value)(2.0, -1.0);
    // JUCE takes the proportion over the viewport's own width.
    EXPECT_EQ(z->GetViewport().getViewPosition(), juce::Point<int>(800 - 200, 0));
    ASSERT_TRUE(z->GetSlot("ScrollToTopLeft", slot));
    boost::any_cast<std::function<void()>>(slot.value)();
    EXPECT_EQ(z->GetViewport().getViewPosition(), juce::Point<int>(0, 0));
}

TEST_F(ZoomableComponentTest, TheEdgeAutoScrollArmsStepsEvery20msAndStops)
{
    ZoomableComponent* z = One();
    ASSERT_NE(z, nullptr) << Error();
    z->GetAttached()->setBounds(0, 0, 200, 135);
    z->GetViewport().setViewPosition(0, 20);
    // (y of the call, step after it, timer 1 period or 0 when stopped)
    const struct
    {
        int y;
        int step;
        int period;
    } calls[] = {{50, 0, 0}, {5, -10, 500}, {5, 0, 0}, {95, 10, 500}, {95, 0, 0}, {95, 10, 500}, {50, 0, 0}};
    for (const auto& c : calls)
    {
        z->AutoScroll(c.y);
        EXPECT_EQ(z->GetAutoScrollStep(), c.step) << c.y;
        EXPECT_EQ(z->isTimerRunning(ZoomableComponent::kAutoScrollTimer) ? z->getTimerInterval(1) : 0, c.period)
            << c.y;
    }
    // Armed upwards: ticks of 10 px every 20 ms until the top is reached.
    z->AutoScroll(5);
    std::vector<int> positions;
    while (z->isTimerRunning(ZoomableComponent::kAutoScrollTimer))
    {
        z->timerCallback(ZoomableComponent::kAutoScrollTimer);
        positions.push_back(z->GetViewport().getViewPositionY());
        if (z->isTimerRunning(ZoomableComponent::kAutoScrollTimer))
        {
            EXPECT_EQ(z->getTimerInterval(ZoomableComponent::kAutoScrollTimer), 20);
        }
    }
    EXPECT_EQ(positions, (std::vector<int>{10, 0, 0}));
    // Stopped at the top, the scroll is idle again; a mouse up stops an armed one.
    EXPECT_EQ(z->GetAutoScrollStep(), 0);
    z->AutoScroll(95);
    ASSERT_TRUE(z->isTimerRunning(ZoomableComponent::kAutoScrollTimer));
    z->mouseUp(MouseEventAt(*z, 5, 5));
    EXPECT_FALSE(z->isTimerRunning(ZoomableComponent::kAutoScrollTimer));
    z->AutoScroll(95);
    EXPECT_EQ(z->GetAutoScrollStep(), 10);
}

TEST_F(ZoomableComponentTest, StretchWidthKeepsTheAspectOfTheAttachedComponent)
{
    ZoomableComponent* z = One(R"(show-scrollbar="0" stretch-width="1")");
    ASSERT_NE(z, nullptr) << Error();
    // Aspect 2: 300 wide gives 150 high; 2 pixels from the height snaps to it.
    const struct
    {
        int width, height;
        juce::Rectangle<int> attached;
    } sizes[] = {{300, 100, {0, 0, 300, 150}}, {300, 152, {0, 0, 300, 152}}, {100, 100, {0, 0, 100, 50}}};
    for (const auto& s : sizes)
    {
        z->setSize(s.width, s.height);
        z->UpdateChildrenBounds();
        EXPECT_EQ(z->GetAttached()->getWidth(), s.attached.getWidth()) << s.width << "x" << s.height;
        EXPECT_EQ(z->GetAttached()->getHeight(), s.attached.getHeight()) << s.width << "x" << s.height;
    }
}

TEST_F(ZoomableComponentTest, AZoomDragCutOffByTheEditorGoingEndsAndRestoresThePointer)
{
    // Closing (root deleted), rebuilding (a new build over the old) and hiding, mid-drag, 50 times.
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        SCOPED_TRACE(cycle);
        mPointer = RecordingPointer();
        ZoomableComponent* z = One();
        ASSERT_NE(z, nullptr) << Error();
        mRoot->addToDesktop(0);
        mRoot->setVisible(true);
        juce::Component& attached = *z->GetAttached();
        const juce::Point<float> downAt = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
        Drag(*z, attached, {40, 40}, {40, 90}, kCtrlClick);
        ASSERT_TRUE(mPointer.unbounded);
        switch (cycle % 3)
        {
        case 0:
            mBuilder.reset();
            mRoot.reset();
            break;
        case 1:
            ASSERT_TRUE(Build(R"(<smartcomponent title="Other" x="0" y="0" w="10" h="10"/>)")) << Error();
            break;
        default:
            z->setVisible(false);
            EXPECT_FALSE(z->IsZoomDragActive());
            break;
        }
        EXPECT_FALSE(mPointer.unbounded);
        EXPECT_EQ(mPointer.calls, (std::vector<std::string>{"hide", "show", "move"}));
        EXPECT_EQ(mPointer.movedTo, downAt);
    }
}

TEST_F(ZoomableComponentTest, TheViewsOpenGLContextReachesTheContentInsideTheViewport)
{
    // The content lies in the viewport, out of the view's own children: the context's coming and going must
    // still reach an OpenGL-drawn component in it, or it never takes its cache and keeps a dead texture.
    const std::string xml =
        R"(<zoomablecomponent title="Z" x="0" y="0" w="200" h="100" attached_comp="Content" show-scrollbar="0">)"
        R"(<smartcomponent title="Content" x="0" y="0" w="200" h="100">)"
        R"(<opengl-smartcomponent title="Drawn" x="10" y="10" w="50" h="40"/></smartcomponent></zoomablecomponent>)";
    ASSERT_TRUE(Build(xml)) << Error();
    auto* drawn = Find<UI::SmartComponent>("Drawn");
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->getCachedComponentImage(), nullptr);
    mRoot->OpenGLContextCreated();
    EXPECT_NE(drawn->getCachedComponentImage(), nullptr);
    mRoot->OpenGLContextClosing();
    EXPECT_EQ(drawn->getCachedComponentImage(), nullptr);
}

TEST_F(ZoomableComponentTest, TheRealPointerComesBackWhereTheZoomDragBegan)
{
    // JUCE's own pointer on the X display: warped away during the drag, back at the mouse-up.
    ZoomableComponent* z = One();
    ASSERT_NE(z, nullptr) << Error();
    z->SetPointer(nullptr);
    mRoot->setTopLeftPosition(20, 20);
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    juce::MouseInputSource source = juce::Desktop::getInstance().getMainMouseSource();
    juce::Component& attached = *z->GetAttached();
    // The display's pointer is every test's: a drag of another test running beside this one can warp it
    // meanwhile. That moves it in one attempt; a pointer never brought back fails all three.
    std::string failed;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        juce::Desktop::setMousePosition({60, 60});
        const juce::Point<int> start = source.getScreenPosition().roundToInt();
        Drag(*z, attached, {40, 40}, {40, 90}, kCtrlClick);
        ASSERT_TRUE(z->IsZoomDragActive());
        juce::Desktop::setMousePosition({150, 130});
        const juce::Point<int> moved = juce::Desktop::getMousePosition();
        z->mouseUp(MouseEventAt(attached, 40, 90, kCtrlClick));
        EXPECT_FALSE(z->IsZoomDragActive());
        EXPECT_FALSE(source.isUnboundedMouseMovementEnabled());
        const juce::Point<int> back = juce::Desktop::getMousePosition();
        if (start == juce::Point<int>(60, 60) && moved == juce::Point<int>(150, 130) && back == start)
            return;
        failed += "started at " + start.toString().toStdString() + ", moved to " + moved.toString().toStdString() +
                  ", back at " + back.toString().toStdString() + "; ";
    }
    ADD_FAILURE() << "the pointer did not come back to (60, 60): " << failed;
}

} // namespace
} // namespace Velquin::Testing
