/*
 * Shows one of its children, the attached component, through a viewport and lets the user zoom,
 * pan and scroll it. Create reads the attributes into Settings; UpdateAfterChildrenLoading then
 * moves the named child into the viewport and listens to its mouse, so the mouse handlers here
 * also work on events from that child. Zooming changes the bounds of the attached component, while
 * panning and auto-scroll change the view position. A zoom drag runs from mouseDown to
 * EndZoomDrag, which the release, the loss of visibility and the destructor all call. Two timers,
 * told apart by id, signal the end of scrolling and repeat the auto-scroll.
 */
#include "jucevelquinlib/src/widgets/ZoomableComponent.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/OpenGLRenderContext.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kLocation[] = "Velquin::JuceVelquinLib::ZoomableComponent::UpdateAfterChildrenLoading";

class JucePointer : public ZoomableComponent::IPointer
{
public:
    void SetUnbounded(juce::MouseInputSource& source, bool on) override
    {
        source.enableUnboundedMouseMovement(on);
        if (!on)
            source.revealCursor();
    }
    void MoveTo(juce::MouseInputSource& source, juce::Point<float> screenPosition) override
    {
        source.setScreenPosition(screenPosition);
    }
};

JucePointer& DefaultPointer()
{
    static JucePointer pointer;
    return pointer;
}

} // namespace

void VelquinViewport::visibleAreaChanged(const juce::Rectangle<int>& area)
{
    // Callbacks may add or remove listeners, so the loop runs over a copy. The count test passes
    // over a listener that an earlier one has removed; one added meanwhile is first called at the
    // next change.
    const std::vector<IListener*> listeners(mListeners.begin(), mListeners.end());
    for (IListener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->OnVisibleAreaChanged(area);
}

ZoomableComponent* ZoomableComponent::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlAttribute* attached = node->first_attribute("attached_comp");
    CheckRequiredAttribute(attached, __FILE__, __LINE__, "attached_comp");
    Settings settings;
    settings.attachedName =
        ApplyStringAliases(std::string(attached->value(), attached->value_size()), context.mStringConstants);
    if (const XmlAttribute* controller = node->first_attribute("controller_comp"))
        settings.controllerName = std::string(controller->value(), controller->value_size());
    else
        settings.controllerName.clear();
    settings.zooming =
        GetOptionalBoolAttribute(node->first_attribute("zooming"), name, true);
    settings.stretchWidth = GetOptionalBoolAttribute(
        node->first_attribute("stretch-width"), name, false);
    const bool withoutBar = GetOptionalBoolAttribute(
        node->first_attribute("scroll-without-bar"), name, true);
    settings.buttonCombos = GetOptionalBoolAttribute(
        node->first_attribute("button-combos"), name, true);
    settings.scrollXOnDrag = GetOptionalBoolAttribute(
        node->first_attribute("scroll-x-on-drag"), name, true);
    settings.useKeyboard = GetOptionalBoolAttribute(
        node->first_attribute("use-keyboard"), name, true);
    const int barWidth = static_cast<int>(
        UIBuilderUtils::GetOptionalDoubleAttribute("scrollbar-width", node, nullptr, 0.0, context));
    bool vertical = true;
    bool horizontal = true;
    if (const XmlAttribute* shown = node->first_attribute("show-scrollbar"))
    {
        const std::string value(shown->value(), shown->value_size());
        // The value 1 shows both bars and 0 neither; a name shows that bar and hides the other.
        vertical = value == "vertical" || value == "1";
        horizontal = value == "horizontal" || value == "1";
        if (value != "vertical" && value != "horizontal" && value != "0" && value != "1")
        {
            VLOG(LogChannel::kGui, CLog::kWarning,
                 "ZoomableComponent " + name + " : show-scrollbar " + value + " unknown, both bars shown");
            vertical = horizontal = true;
        }
    }
    auto zoomable = std::make_unique<ZoomableComponent>(name, settings);
    VelquinViewport& viewport = zoomable->GetViewport();
    viewport.setScrollBarsShown(vertical, horizontal, withoutBar, withoutBar && settings.scrollXOnDrag);
    viewport.setScrollBarThickness(barWidth);
    const float scale = zoomable->GetScale();
    const double usable = std::isfinite(scale) && scale > 0.0f ? static_cast<double>(scale) : 1.0;
    // Stored as at scale 1, since UpdateChildrenBounds multiplies by the current scale: 12 at a
    // scale of 1.5 is kept as 8 and becomes 16 at scale 2. A scale that is zero, negative or not
    // finite counts as 1.
    zoomable->SetScrollBarWidth(static_cast<double>(barWidth) / usable);
    return zoomable.release();
}

ZoomableComponent::ZoomableComponent(const std::string& name, const Settings& settings)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mViewport(std::make_unique<VelquinViewport>("Viewport")),
      mSettings(settings)
{
    mViewport->AddListener(this);
    RegisterSignal<void(int)>("IsScrolling", &mIsScrolling);
    RegisterSlot<void(int)>("ChildDraggedY", std::function<void(int)>([this](int y) { AutoScroll(y); }));
    RegisterSlot<void()>("ScrollToTopLeft", std::function<void()>([this] { mViewport->setViewPosition(0, 0); }));
    RegisterSlot<void()>("ScrollToBottomRight",
                         std::function<void()>([this] { mViewport->setViewPositionProportionately(1.0, 1.0); }));
    RegisterSlot<void(double, double)>("ScrollToProportion", std::function<void(double, double)>([this](double x,
                                                                                                          double y) {
                                           mViewport->setViewPositionProportionately(std::clamp(x, 0.0, 1.0),
                                                                                     std::clamp(y, 0.0, 1.0));
                                       }));
    SetCachedImage(juce::Image());
    mViewport->setWantsKeyboardFocus(settings.useKeyboard);
}

ZoomableComponent::~ZoomableComponent()
{
    // The drag ends first, so the cursor comes back even when the component goes while the button
    // is down. The listeners come off next, since the mouse source and the buttons were given a
    // pointer to this object.
    EndZoomDrag();
    stopTimer(kScrollEndTimer);
    stopTimer(kAutoScrollTimer);
    if (mMouseSource != nullptr)
        mMouseSource->removeMouseListener(this);
    for (Button* button : {mZoomIn, mZoomOut})
        if (button != nullptr)
            button->RemoveListener(this);
    mViewport->RemoveListener(this);
    // The attached component belongs to the owned children, not to the viewport.
    mViewport->setViewedComponent(nullptr, false);
}

void ZoomableComponent::SetPointer(IPointer* pointer)
{
    // Not owned: it must outlive this component, whose destructor may still use it to end a drag.
    // Null goes back to the default. A change during a drag would end that drag on another pointer
    // than it began on.
    mPointer = pointer;
}

void ZoomableComponent::RunGuarded(const char* what, const std::function<void()>& call)
{
    // A std::exception is logged and goes no further, so it does not travel out through JUCE's
    // callbacks; the rest of the call is skipped.
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError,
             "ZoomableComponent " + getName().toStdString() + " " + what + ": " + e.what());
    }
}

// ---- Building and layout ----

void ZoomableComponent::UpdateAfterChildrenLoading()
{
    const std::string name = getName().toStdString();
    SmartComponent* attached = GetChildByName(mSettings.attachedName, false);
    if (attached == nullptr)
        throw CException("ZoomableComponent " + name + " : undefined attached_comp " + mSettings.attachedName,
                         kLocation, __LINE__);
    // The place in the child order is kept for the viewport, so what lay above or below the
    // attached component still does.
    const int index = getIndexOfChildComponent(attached);
    removeChildComponent(attached);
    juce::Component* source = attached;
    if (!mSettings.controllerName.empty())
    {
        source = attached->GetChildByName(mSettings.controllerName, false);
        if (source == nullptr)
        {
            // Put back at its old place before the throw, so the failed lookup does not leave the
            // child outside the tree.
            addChildComponent(attached, index);
            throw CException("ZoomableComponent " + name + " : undefined controller_comp " +
                                 mSettings.controllerName,
                             kLocation, __LINE__);
        }
    }
    mAttached = attached;
    mMouseSource = source;
    // True asks for the events of nested children too, so a drag that starts on a control inside
    // is also seen here.
    mMouseSource->addMouseListener(this, true);
    mViewport->setViewedComponent(attached, false);
    mViewport->setVisible(true);
    addAndMakeVisible(mViewport.get(), index);
    for (const char* buttonName : {"h_zoom_in", "h_zoom_out"})
    {
        auto* button = dynamic_cast<Button*>(GetChildByName(buttonName, false));
        if (button == nullptr)
            continue;
        button->toFront(false);
        button->AddListener(this);
        (std::string(buttonName) == "h_zoom_in" ? mZoomIn : mZoomOut) = button;
    }
}

// Fits the viewport to the component and, with stretch-width, gives the attached component the
// view's width at its own aspect. Bounds that the base call may have given it are undone first.
void ZoomableComponent::UpdateChildrenBounds()
{
    // The attached component lies in the viewport, not among the children that the base places: its zoom
    // and scroll stay.
    const juce::Rectangle<int> attached = mAttached != nullptr ? mAttached->getBounds() : juce::Rectangle<int>();
    SmartComponent::UpdateChildrenBounds();
    if (mAttached != nullptr)
        mAttached->setBounds(attached);
    const int W = getWidth();
    const int H = getHeight();
    mViewport->setBounds(0, 0, W, H);
    const float scale = GetScale();
    const double usable = std::isfinite(scale) && scale > 0.0f ? static_cast<double>(scale) : 1.0;
    mViewport->setScrollBarThickness(static_cast<int>(mScrollBarWidth * usable));
    if (!mSettings.stretchWidth || mAttached == nullptr || mAttached->getHeight() <= 0)
        return;
    // The rounded aspect set last time is remembered. If it is unchanged, the base aspect is used
    // instead, so rounding does not add up over layouts; a different one means a resize from
    // elsewhere and becomes the new base. From 300 by 200 the base is 1.5; a width of 400 gives a
    // height of 266, an aspect of about 1.504, yet the next layout uses 1.5 again.
    double c = static_cast<double>(mAttached->getWidth()) / mAttached->getHeight();
    if (mLastAspect == -1.0 || mLastAspect != c)
        mBaseAspect = mLastAspect = c;
    else
        c = mBaseAspect;
    const bool bothBars = mViewport->isVerticalScrollBarShown() && mViewport->isHorizontalScrollBarShown();
    const int w = bothBars ? W - mViewport->getScrollBarThickness() : W;
    int h = c > 0.0 ? static_cast<int>(w / c) : H;
    // A height within 2 pixels of the view's is made equal to it, so rounding leaves no tiny
    // scroll range.
    if (std::abs(h - H) <= 2)
        h = H;
    mAttached->setSize(w, h);
    mLastAspect = h > 0 ? static_cast<double>(w) / h : mLastAspect;
}

void ZoomableComponent::RenderOpenGL(int offsetX, int offsetY)
{
    OpenGLRenderContext* context = GetRenderContext();
    if (context == nullptr || !IsOpenGLRendered())
        return;
    const juce::Component* view = context->GetViewComponent();
    const int rootHeight = view != nullptr ? view->getHeight() : getHeight();
    // The clip counts y from the bottom, as OpenGL does: with a root 600 high, an offset of 100
    // and a height of 200, it starts at 300.
    juce::Rectangle<int> clip(offsetX, rootHeight - offsetY - getHeight(), getWidth(), getHeight());
    context->PushClip(clip);
    // The attached component is a child inside the viewport, so the loop over direct children does
    // not reach it. Its x and y carry the scroll offset.
    if (mAttached != nullptr && mAttached->isVisible())
        mAttached->RenderOpenGL(offsetX + mAttached->getX(), offsetY + mAttached->getY());
    for (int i = 0; i < getNumChildComponents(); ++i)
        if (auto* child = dynamic_cast<SmartComponent*>(getChildComponent(i)); child != nullptr && child->isVisible())
            child->RenderOpenGL(offsetX + child->getX(), offsetY + child->getY());
    context->PopClip();
}

void ZoomableComponent::OpenGLContextCreated()
{
    SmartComponent::OpenGLContextCreated();
    if (mAttached != nullptr)
        mAttached->OpenGLContextCreated();
}

void ZoomableComponent::OpenGLContextClosing()
{
    SmartComponent::OpenGLContextClosing();
    if (mAttached != nullptr)
        mAttached->OpenGLContextClosing();
}

// ---- Zoom and pan ----

void ZoomableComponent::mouseDown(const juce::MouseEvent& event)
{
    RunGuarded("mouseDown", [&] {
        mMouseDownScreen = event.source.getScreenPosition();
        mLastMouse = event.getScreenPosition();
        // With button-combos a zoom needs Ctrl; without them a plain press starts one.
        if (mSettings.zooming && (!mSettings.buttonCombos || event.mods.isCtrlDown()))
        {
            // A drag still open from another source ends first: one hidden pointer at a time.
            EndZoomDrag();
            mMouseDownScreen = event.source.getScreenPosition();
            mZoomSource.emplace(event.source);
            (mPointer != nullptr ? *mPointer : DefaultPointer()).SetUnbounded(*mZoomSource, true);
            mZoomDragActive = true;
        }
    });
}

void ZoomableComponent::mouseDrag(const juce::MouseEvent& event)
{
    RunGuarded("mouseDrag", [&] {
        const juce::Point<int> p = event.getScreenPosition();
        const double d = p.y - mLastMouse.y;
        const int W = getWidth();
        const int H = getHeight();
        if (mAttached != nullptr && mZoomDragActive && mSettings.buttonCombos && event.mods.isShiftDown())
        {
            const int ah = mAttached->getHeight();
            if (ah > 0)
            {
                // A height of 400 dragged down by 100 becomes 500 and, in a view 300 high, lies at
                // -100, centred. It does not go below the view's height.
                const int height = std::max(static_cast<int>(ah * (d / ah + 1.0)), H);
                mAttached->setBounds(mAttached->getX(), (H - height) / 2, mAttached->getWidth(), height);
            }
        }
        else if (mAttached != nullptr && mZoomDragActive && H > 0)
        {
            // The mouse-down point in the attached component's parent, so that the zoom keeps it in place.
            const int mx =
                mAttached->getX() + juce::roundToInt(event.getEventRelativeTo(mAttached).getMouseDownPosition().x);
            const int x0 = mAttached->getX();
            const int w0 = mAttached->getWidth();
            // A move down by the view's whole height doubles the width. The left edge moves away
            // from the press point by the same ratio, which keeps that point still.
            const double ratio = d / H;
            const int width = std::max(static_cast<int>(w0 * (ratio + 1.0)), W);
            const int x = x0 - static_cast<int>((mx - x0) * ratio);
            mAttached->setBounds(x, mAttached->getY(), width, mAttached->getHeight());
        }
        // With button-combos a zoom drag does not scroll; without them one drag can do both,
        // zooming by its vertical and scrolling by its horizontal part. Moving 10 to the right
        // lowers the view position by 10, so the content follows the pointer.
        if (mSettings.scrollXOnDrag && !event.mods.isShiftDown() && (!mSettings.buttonCombos || !mZoomDragActive))
            mViewport->setViewPosition(mViewport->getViewPositionX() + mLastMouse.x - p.x,
                                       mViewport->getViewPositionY());
        mLastMouse = p;
    });
}

void ZoomableComponent::EndZoomDrag()
{
    if (!mZoomDragActive)
        return;
    // Cleared before the pointer calls, so a nested or repeated call returns at once.
    mZoomDragActive = false;
    if (!mZoomSource.has_value())
        return;
    IPointer& pointer = mPointer != nullptr ? *mPointer : DefaultPointer();
    // The move comes after leaving the unbounded mode, so the cursor ends at the saved point
    // wherever that mode left it.
    pointer.SetUnbounded(*mZoomSource, false);
    pointer.MoveTo(*mZoomSource, mMouseDownScreen);
    mZoomSource.reset();
}

void ZoomableComponent::mouseUp(const juce::MouseEvent&)
{
    RunGuarded("mouseUp", [&] {
        EndZoomDrag();
        // Back to idle: the next call in a band arms again.
        mAutoScrollStep = 0;
        stopTimer(kAutoScrollTimer);
    });
}

void ZoomableComponent::mouseDoubleClick(const juce::MouseEvent& event)
{
    // Needs Ctrl whatever button-combos says; filling the view undoes both zoom and scroll.
    if (mAttached != nullptr && mSettings.zooming && event.mods.isCtrlDown())
        mAttached->setBounds(0, 0, getWidth(), getHeight());
}

void ZoomableComponent::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    // A component hidden in mid-drag may not get the mouseUp, and the cursor would stay hidden.
    if (!isShowing())
        EndZoomDrag();
}

void ZoomableComponent::parentHierarchyChanged()
{
    SmartComponent::parentHierarchyChanged();
    if (!isShowing())
        EndZoomDrag();
}

void ZoomableComponent::ZoomAround(int mx, double factor)
{
    if (mAttached == nullptr)
        return;
    // mx is in the coordinates of the attached component's parent. With x0 -100, a width of 800,
    // mx 300 and factor 1.1, the width becomes 880 and x -140: the point lay 400 of 800 in and now
    // lies 440 of 880 in.
    const int x0 = mAttached->getX();
    const int w0 = mAttached->getWidth();
    mAttached->setBounds(x0 - static_cast<int>((mx - x0) * (factor - 1.0)), mAttached->getY(),
                         std::max(static_cast<int>(w0 * factor), getWidth()), mAttached->getHeight());
}

void ZoomableComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    RunGuarded("zoom button", [&] {
        const int mx = juce::roundToInt(event.getMouseDownPosition().x);
        // A missing button leaves its pointer null, which a null component would match without the
        // first test. The two steps are not inverses: a width of 1000 goes to 1100 and then to
        // 990.
        if (component != nullptr && component == mZoomIn)
            ZoomAround(mx, 1.1);
        else if (component != nullptr && component == mZoomOut)
            ZoomAround(mx, 0.9);
    });
}

// ---- Scrolling state and auto-scroll ----

void ZoomableComponent::OnVisibleAreaChanged(const juce::Rectangle<int>& area)
{
    if (area.getWidth() == getWidth() && area.getHeight() == getHeight())
        return;
    // Restarted by each change that gets here, so IsScrolling goes to 0 once none has come for
    // kScrollEndMs.
    startTimer(kScrollEndTimer, kScrollEndMs);
    mIsScrolling(1);
    mScrolling = true;
}

// Arms a scroll upward near the top edge or downward near the bottom one; the timer then does the
// moving. mAutoScrollStep is the state: 0 idle, negative up, positive down. A call while it is not
// 0 goes back to idle, inside a band too.
void ZoomableComponent::AutoScroll(int y)
{
    if (mAutoScrollStep == 0 && y < kAutoScrollBand)
    {
        mAutoScrollStep = -kAutoScrollStep;
        startTimer(kAutoScrollTimer, kAutoScrollFirstMs);
    }
    else if (y > getHeight() - kAutoScrollBand)
    {
        if (mAutoScrollStep == 0)
        {
            mAutoScrollStep = kAutoScrollStep;
            startTimer(kAutoScrollTimer, kAutoScrollFirstMs);
        }
        else
        {
            mAutoScrollStep = 0;
            stopTimer(kAutoScrollTimer);
        }
    }
    else if (mAutoScrollStep != 0)
    {
        mAutoScrollStep = 0;
        stopTimer(kAutoScrollTimer);
    }
}

void ZoomableComponent::timerCallback(int timerId)
{
    RunGuarded("timer", [&] {
        if (timerId == kScrollEndTimer)
        {
            // JUCE timers repeat, so this one is stopped to fire once per pause.
            stopTimer(kScrollEndTimer);
            if (mScrolling)
            {
                mScrolling = false;
                mIsScrolling(0);
            }
            return;
        }
        if (timerId != kAutoScrollTimer)
            return;
        stopTimer(kAutoScrollTimer);
        const juce::Point<int> before = mViewport->getViewPosition();
        mViewport->setViewPosition(before.x, before.y + mAutoScrollStep);
        // The viewport holds the position within the content, so an unchanged one means the end is
        // reached and the state goes back to idle.
        if (mViewport->getViewPosition() != before)
            startTimer(kAutoScrollTimer, kAutoScrollMs);
        else
            mAutoScrollStep = 0;
    });
}

} // namespace Velquin::JuceVelquinLib
