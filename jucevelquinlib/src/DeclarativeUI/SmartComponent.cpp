// The smart component's life, listeners, owned children, mouse events, visibility and placement, and its
// built-in signals and slots.
#include "jucevelquinlib/src/DeclarativeUI/Showing.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include "basictools/Log.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/OpenGLRenderContext.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

namespace {


using VoidSignal = boost::signals2::signal<void()>;
using IntSignal = boost::signals2::signal<void(int)>;
using StringSignal = boost::signals2::signal<void(const std::string&)>;

// Ties a signal name to its parameter type. CreateSignal builds the signal object from this type,
// and the Emit overloads cast back to it without a check, so a row's type must match the overload
// used for that signal.
struct SignalName
{
    const char* name;
    SignalType type;
};

// Indexed by BuiltInSignal.
constexpr SignalName kBuiltInSignals[] = {
    {"ComponentChanged", e_void_string},  {"MouseDown", e_void_string},        {"MouseDownVoid", e_void_void},
    {"MouseUpVoid", e_void_void},         {"MouseDoubleClickVoid", e_void_void}, {"MouseHover", e_void_int},
    {"IsVisible", e_void_void},           {"IsNotVisible", e_void_void},      {"SwitchToVisible", e_void_void},
    {"SwitchToNotVisible", e_void_void},  {"HeightChanged", e_void_int},      {"WidthChanged", e_void_int},
    {"ComponentDraggedY", e_void_int},    {"TextChanged", e_void_string},     {"TextChangedVoid", e_void_void},
    {"VisibilityChanged", e_void_int},    {"NewTooltipMessage", e_void_string},
};
// Checks the number of rows only. The order must be kept by hand, since Emit finds a signal by its
// enum value and CreateSignal stores it by row index.
static_assert(std::size(kBuiltInSignals) == static_cast<std::size_t>(BuiltInSignal::Count));

// Cuts toward zero, so callers add 0.5 first to round a positive value: a width of 101 at a
// proportion of 0.25 gives 25.25 + 0.5 = 25.75, hence 25.
int ToInt(double value)
{
    // Placement arithmetic of a huge or non-finite size stays inside int instead of being undefined.
    if (!std::isfinite(value))
        return 0;
    // The largest int is exactly representable as a double, so the clamped value still fits after
    // the cast: 3e9 becomes 2147483647.
    const double limit = static_cast<double>(std::numeric_limits<int>::max());
    return static_cast<int>(std::max(-limit, std::min(limit, std::trunc(value))));
}

} // namespace

SmartComponent::SmartComponent(const std::string& name)
    : juce::Component(name), ADrawable(name), mHoverColour(AColour::Instance().GetColour(kScHover))
{
    // Hovering costs no repaint until SetHoverColour is given a colour that is not fully
    // transparent.
    setRepaintsOnMouseActivity(false);
}

SmartComponent::~SmartComponent()
{
    // Every listener hears of the end once, before anything is released; one may remove others meanwhile.
    const std::vector<ISmartComponentListener*> snapshot(mListeners.begin(), mListeners.end());
    // The live set is asked again before each call, because a listener removed by an earlier
    // callback may already be gone while the snapshot still holds its pointer.
    for (ISmartComponentListener* listener : snapshot)
        if (mListeners.count(listener) != 0)
            listener->onSmartComponentDestroyed(this);
    // From here on NotifyListeners finds nobody, so tearing down the children and drawables below
    // cannot call back into listeners that were already told of the end.
    mListeners.clear();
    mSignalSlotListener = nullptr;
    // Once a signal is reset its entry is null and Emit on it does nothing, so the releases that
    // follow cannot fire a slot.
    for (auto signal = mSignals.rbegin(); signal != mSignals.rend(); ++signal)
        signal->reset();
    // The children go while this object's own members and its JUCE base still exist, so a child's
    // destructor can still detach itself from its JUCE parent.
    mOwnedChildren.clear();
    mExtraDrawables.clear();
    mImages.clear();
    // JUCE keeps only a raw pointer to the effect, so it must be detached before the shadow is
    // freed. An effect set by someone else is left in place.
    if (mDropShadow && getComponentEffect() == mDropShadow.get())
        setComponentEffect(nullptr);
    mDropShadow.reset();
}

// ---- Listeners ----

void SmartComponent::AddListener(ISmartComponentListener* listener)
{
    if (CLog::Instance().IsEnabled(LogChannel::kGui, CLog::kDebug))
        VLOG(LogChannel::kGui, CLog::kDebug, "Add Listeners for widget ", getName(), " : ", listener->GetName());
    // The set ignores a second insertion, so a listener added twice is still called once and one
    // RemoveListener is enough. The listener must be removed before it dies, unless this component
    // dies first.
    mListeners.insert(listener);
}

// May be called from inside a notification: NotifyListeners walks a snapshot and skips whoever has
// left the set. An unknown listener is ignored.
void SmartComponent::RemoveListener(ISmartComponentListener* listener)
{
    const auto found = mListeners.find(listener);
    if (found == mListeners.end())
        return;
    if (CLog::Instance().IsEnabled(LogChannel::kGui, CLog::kDebug))
        VLOG(LogChannel::kGui, CLog::kDebug, "Remove Listeners for widget ", getName(), " : ", listener->GetName());
    mListeners.erase(found);
}

// ---- Owned children ----

void SmartComponent::ApplyRelativeBounds(OwnedChild& entry, int x, int y, int width, int height, float ownerWidth,
                                         float ownerHeight)
{
    // A sizeless owner gives no proportions: the child stays where it is until it is placed again.
    entry.hasProportions = ownerWidth > 0.0f && ownerHeight > 0.0f;
    // A child at 50, 20 sized 100 x 40 in an owner of 200 x 100 is stored as 0.25, 0.2, 0.5, 0.4,
    // which UpdateChildrenBounds multiplies by the owner's new size.
    if (entry.hasProportions)
    {
        entry.proportional[0] = static_cast<float>(x) / ownerWidth;
        entry.proportional[1] = static_cast<float>(y) / ownerHeight;
        entry.proportional[2] = static_cast<float>(width) / ownerWidth;
        entry.proportional[3] = static_cast<float>(height) / ownerHeight;
    }
}

// The child must be heap allocated and owned by nobody else. Its name is copied now, so a later
// setName does not change what GetChildByName or ReleaseOwnedChild look for.
void SmartComponent::AddOwnedChild(SmartComponent* child)
{
    OwnedChild entry;
    entry.name = child->getName().toStdString();
    entry.component.reset(child);
    const juce::Rectangle<int> bounds = child->getBounds();
    ApplyRelativeBounds(entry, bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                        static_cast<float>(getWidth()), static_cast<float>(getHeight()));
    // The current bounds are taken as the unscaled ones as they are, whereas
    // SetChildRelativeBounds divides by the scale first.
    entry.unscaled[0] = bounds.getX();
    entry.unscaled[1] = bounds.getY();
    entry.unscaled[2] = bounds.getWidth();
    entry.unscaled[3] = bounds.getHeight();
    entry.hasUnscaled = true;
    // Has to come before the push, which moves the name out of the entry.
    mLastAddedChildName = entry.name;
    mOwnedChildren.push_back(std::move(entry));
}

// Direct children win over deeper ones; after that each child's branch is searched in turn. If A
// holds a grandchild "x" and the later sibling B is itself named "x", B is returned.
SmartComponent* SmartComponent::GetChildByName(const std::string& name, bool recursive, int nestedCount)
{
    for (const OwnedChild& entry : mOwnedChildren)
        if (entry.name == name)
            return entry.component.get();
    if (recursive)
        for (const OwnedChild& entry : mOwnedChildren)
            if (SmartComponent* found = entry.component->GetChildByName(name, true, nestedCount + 1))
                return found;
    // Only the outermost call reports a miss. The nested ones fail routinely while other branches
    // are still to be searched.
    if (nestedCount == 0 && CLog::Instance().IsEnabled(LogChannel::kGui, CLog::kInfo))
        VLOG(LogChannel::kGui, CLog::kInfo, "Child ", name, " not found for component ", getName(),
             " - recursive search : ", recursive ? 1 : 0);
    return nullptr;
}

// The caller becomes the owner and must delete the child. Its place in JUCE's child list is not
// touched here, so a child that was shown stays attached to its JUCE parent.
SmartComponent* SmartComponent::ReleaseOwnedChild(const std::string& name)
{
    for (auto entry = mOwnedChildren.begin(); entry != mOwnedChildren.end(); ++entry)
        if (entry->name == name)
        {
            SmartComponent* child = entry->component.release();
            mOwnedChildren.erase(entry);
            // Without this a lifted popup would go on treating this component as its owner, and
            // would use a dangling pointer once the owner is deleted.
            child->mPopupHome = nullptr;
            return child;
        }
    return nullptr;
}

void SmartComponent::RemoveOwnedChild(SmartComponent* child)
{
    for (auto entry = mOwnedChildren.begin(); entry != mOwnedChildren.end(); ++entry)
        if (entry->component.get() == child)
        {
            // Out of the list first: the child's destructor may look its owner up.
            std::unique_ptr<SmartComponent> doomed = std::move(entry->component);
            // The child is still alive here and is destroyed when doomed leaves scope at the
            // return, by which time the list no longer mentions it.
            mOwnedChildren.erase(entry);
            return;
        }
}

void SmartComponent::DeleteOwnedChildren()
{
    // The list is emptied by the swap before any child is destroyed, so a destructor that looks at
    // this component finds no half-deleted siblings.
    std::vector<OwnedChild> doomed;
    doomed.swap(mOwnedChildren);
}

void SmartComponent::AddDrawable(IDrawable* drawable)
{
    // Ownership passes to the list, so the drawable must come from new and must not be deleted by
    // the caller.
    mExtraDrawables.emplace_back(drawable);
}

// ---- Relative placement ----

void SmartComponent::SetChildRelativeBounds(SmartComponent* child, int x, int y, int width, int height)
{
    const float scale = GetScale();
    for (OwnedChild& entry : mOwnedChildren)
    {
        if (entry.component.get() != child)
            continue;
        // The reference size comes from OwnWidth and from the parent height times the relative
        // height, not from getWidth and getHeight as in AddOwnedChild.
        ApplyRelativeBounds(entry, x, y, width, height, OwnWidth(),
                            static_cast<float>(mParentHeight) * mRelHeight);
        // A zero or non-finite scale cannot be divided by. The scaled modes of
        // UpdateChildrenBounds then skip the child instead of using stale numbers.
        entry.hasUnscaled = std::isfinite(scale) && scale != 0.0f;
        if (entry.hasUnscaled)
        {
            // At scale 2 an x of 100 is kept as 50; the kScaled branch of UpdateChildrenBounds
            // later turns it back into 2 * 50 + 0.5, cut to 100.
            entry.unscaled[0] = x / scale;
            entry.unscaled[1] = y / scale;
            entry.unscaled[2] = width / scale;
            entry.unscaled[3] = height / scale;
        }
    }
}

// Call this after moving or resizing a child by hand, or the owner's next resize puts it back at
// its earlier remembered place.
void SmartComponent::UpdateRelativeBoundsInParent()
{
    if (mPopupHome != nullptr)
    {
        // A lifted popup has the layer as its JUCE parent, so its bounds are converted into the
        // coordinates of the owner, which is where the owner's entry is kept.
        const juce::Rectangle<int> area = mPopupHome->getLocalArea(getParentComponent(), getBounds());
        mPopupHome->SetChildRelativeBounds(this, area.getX(), area.getY(), area.getWidth(), area.getHeight());
        return;
    }
    // Plain JUCE components in between are passed over and only the nearest smart ancestor is
    // told. If that one does not own this component, SetChildRelativeBounds finds no entry and
    // nothing changes.
    for (juce::Component* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* smart = dynamic_cast<SmartComponent*>(parent))
        {
            smart->SetChildRelativeBounds(this, getX(), getY(), getWidth(), getHeight());
            return;
        }
}

// Places the owned children by their placement mode, then refreshes the drawables and rotation,
// and emits the size signals last so that slots see the finished layout.
void SmartComponent::UpdateChildrenBounds()
{
    const double width = getWidth();
    const double height = getHeight();
    const juce::Component::BailOutChecker alive(this);
    // Walks by index and reads the size again on each round, because callbacks run by a child's
    // resize may add or remove owned children, which would invalidate iterators.
    for (std::size_t index = 0; index < mOwnedChildren.size(); ++index)
    {
        // A child's resize reaches its listeners, which may close this component.
        if (alive.shouldBailOut())
            return;
        // The entry is not read again once PlaceOwnedChild has run, as its callbacks may have
        // reallocated the vector.
        OwnedChild& entry = mOwnedChildren[index];
        SmartComponent& child = *entry.component;
        switch (child.mPlacementMode)
        {
        // With a stored 0.25 and an owner 300 wide the result is 75 + 0.5, cut to 75. A child
        // without proportions keeps its present bounds.
        case kProportional:
            if (entry.hasProportions)
                PlaceOwnedChild(child, {ToInt(width * entry.proportional[0] + 0.5),
                                        ToInt(height * entry.proportional[1] + 0.5),
                                        ToInt(width * entry.proportional[2] + 0.5),
                                        ToInt(height * entry.proportional[3] + 0.5)});
            break;
        case kScaled:
            if (entry.hasUnscaled)
            {
                int values[4];
                for (int i = 0; i < 4; ++i)
                    values[i] = ToInt(static_cast<double>(GetScale()) * entry.unscaled[i] + 0.5);
                PlaceOwnedChild(child, {values[0], values[1], values[2], values[3]});
            }
            break;
        // Takes half of the desktop-scaled value, rounded: (d * v + 1) * 0.5 gives 50 for v = 100
        // at d = 1, and 38 for v = 25 at d = 3, where the exact half is 37.5.
        case kDesktopScaled:
            if (entry.hasUnscaled)
            {
                const double d = mRenderContext ? mRenderContext->GetDesktopScale() : 1.0;
                int values[4];
                for (int i = 0; i < 4; ++i)
                    values[i] = ToInt((d * entry.unscaled[i] + 1.0) * 0.5);
                PlaceOwnedChild(child, {values[0], values[1], values[2], values[3]});
            }
            break;
        default:
            break;
        }
    }
    // The test at the head of the loop does not run after the last child, whose resize may also
    // have deleted this component.
    if (alive.shouldBailOut())
        return;
    UpdateDrawablesSize();
    ApplyRotation(mRotation);
    // Both size signals go out on every pass, even when only one dimension, or neither, has
    // changed. A slot on the first may delete the component, hence the test before the second.
    Emit(BuiltInSignal::HeightChanged, getHeight());
    if (alive.shouldBailOut())
        return;
    Emit(BuiltInSignal::WidthChanged, getWidth());
}

void SmartComponent::PlaceOwnedChild(SmartComponent& child, juce::Rectangle<int> area)
{
    // A popup lifted into the popup layer is still placed in its owner's coordinates.
    juce::Component* parent = child.getParentComponent();
    // The area arrives in this component's coordinates, but setBounds expects those of the JUCE
    // parent. With this component at 40, 30 inside the layer, an area at 10, 10 becomes 50, 40.
    if (parent != nullptr && parent != this)
        area = parent->getLocalArea(this, area);
    child.setBounds(area);
}

void SmartComponent::SetSize(int width, int height)
{
    // The top left corner stays put. A real change of size makes JUCE call resized, which lays out
    // the children.
    setBounds(getX(), getY(), width, height);
}

void SmartComponent::SetHeight(int height)
{
    setBounds(getX(), getY(), getWidth(), height);
}

void SmartComponent::SetWidth(int width)
{
    setBounds(getX(), getY(), width, getHeight());
}

int SmartComponent::GetDistanceToDisplayBottom()
{
    const juce::Point<int> corner = getScreenPosition();
    const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(corner);
    return display ? display->totalArea.getHeight() - getY() : -getY();
}

// A component without a render context counts as unscaled.
float SmartComponent::GetScale() const
{
    return mRenderContext ? mRenderContext->GetScale() : 1.0f;
}

// Position and size are both scaled, then widened to whole pixels. Bounds of 1, 1, 3, 3 at scale
// 1.5 span 1.5 to 6 and give 1, 1, 5, 5.
juce::Rectangle<int> SmartComponent::GetScaledBounds() const
{
    return (getBounds().toFloat() * GetScale()).getSmallestIntegerContainer();
}

// An overridden virtual member is reached through the pointer as usual. The member must not add or
// remove owned children of this component, since that would invalidate the running loop.
void SmartComponent::CallOnOwnedChildren(void (SmartComponent::*member)())
{
    for (OwnedChild& entry : mOwnedChildren)
        (entry.component.get()->*member)();
}

// Does nothing for the component itself; it only carries the call down the tree to overrides that
// care.
void SmartComponent::UpdateDisplayScale()
{
    CallOnOwnedChildren(&SmartComponent::UpdateDisplayScale);
}

// ---- Visibility ----

void SmartComponent::Show(const std::string&)
{
    const bool wasVisible = isVisible();
    const juce::Component::BailOutChecker alive(this);
    // Must be set before setVisible, which leads through OnShowingChanged to SyncPopupLayer, where
    // this flag decides whether the popup is lifted.
    mPopupOpen = mPopup;
    setVisible(true);
    if (alive.shouldBailOut())
        return;
    // Raises it among its present siblings; false means that it does not take the keyboard focus.
    if (mPopup)
        toFront(false);
    Emit(BuiltInSignal::IsVisible);
    Emit(BuiltInSignal::VisibilityChanged, 1);
    // IsVisible is emitted on each Show, even of a component already visible, while this one needs
    // a component that was hidden before the call.
    if (!wasVisible)
        Emit(BuiltInSignal::SwitchToVisible);
}

void SmartComponent::Hide(const std::string&)
{
    const bool wasVisible = isVisible();
    const juce::Component::BailOutChecker alive(this);
    // Cleared before setVisible, so that the SyncPopupLayer call it leads to gives a lifted popup
    // back to its owner.
    mPopupOpen = false;
    setVisible(false);
    if (alive.shouldBailOut())
        return;
    Emit(BuiltInSignal::IsNotVisible);
    Emit(BuiltInSignal::VisibilityChanged, 0);
    if (wasVisible)
        Emit(BuiltInSignal::SwitchToNotVisible);
}

// Zero and negative values hide, positive ones show. CloseOrOpen is the exact opposite, which lets
// one int signal drive two components in alternation.
void SmartComponent::OpenOrClose(int value)
{
    if (value > 0)
        Show(std::string());
    else
        Hide(std::string());
}

void SmartComponent::CloseOrOpen(int value)
{
    if (value > 0)
        Hide(std::string());
    else
        Show(std::string());
}

void SmartComponent::setVisible(bool shouldBeVisible)
{
    // The wish is recorded before the listeners are asked, so GetWantedVisibility reports it even
    // when one of them refuses.
    mWantedVisibility = shouldBeVisible;
    bool allowed = true;
    // One refusal is enough, but the remaining listeners are still asked. The early return covers
    // a listener that deleted this component.
    if (!NotifyListeners([&](ISmartComponentListener& l) {
            if (!l.canSmartComponentChangeVisibility(this, shouldBeVisible))
                allowed = false;
        }))
        return;
    if (!allowed)
        return;
    juce::Component::setVisible(shouldBeVisible);
    NoteOpenGLContentVisibility(shouldBeVisible);
    const juce::Component::BailOutChecker alive(this);
    OnShowingChanged(IsShowingInWindow(*this));
    if (alive.shouldBailOut())
        return;
    // JUCE calls visibilityChanged only on the component whose own flag changed, so the owned
    // children are told here that their owner was shown or hidden.
    for (OwnedChild& entry : mOwnedChildren)
        entry.component->visibilityChanged();
}

// Without a render context neither branch does anything. The descendant search comes last in both
// conditions, so it runs only when the state of the context makes its answer matter.
void SmartComponent::NoteOpenGLContentVisibility(bool visible)
{
    // A view waiting for OpenGL-drawn content to show attaches its context now (it checks the whole branch);
    // one whose last such content hid drops it.
    if (visible && mRenderContext && mRenderContext->WaitsForContent() && mRenderContext->NeedsOpenGL() &&
        HasOpenGLRenderedDescendant())
        mRenderContext->OpenGLContentShown();
    else if (!visible && mRenderContext && mRenderContext->GetOpenGLContext() && HasOpenGLRenderedDescendant())
        mRenderContext->OpenGLContentHidden();
}

void SmartComponent::OnShowingChanged(bool showing)
{
    // Comes first so that listeners already find a popup under its final parent.
    SyncPopupLayer();
    if (!NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentVisibilityChanged(this, showing); }))
        return;
    const juce::Component::BailOutChecker alive(this);
    // A child that is hidden itself is skipped with its whole branch, since the change above it
    // makes no difference to whether it shows. The index loop allows for listeners that alter the
    // child list.
    for (std::size_t index = 0; index < mOwnedChildren.size() && !alive.shouldBailOut(); ++index)
        if (SmartComponent* child = mOwnedChildren[index].component.get(); child->isVisible())
            child->OnShowingChanged(showing);
}

// ---- Popups ----

void SmartComponent::SetPopup(bool popup)
{
    mPopup = popup;
    // Also where it lies with its owner, a popup stays above the siblings added after it.
    setAlwaysOnTop(popup);
    // Forgetting the open state makes the sync below bring a lifted component home. Turning the
    // popup flag on does not lift anything by itself: that waits for Show.
    if (!popup)
        mPopupOpen = false;
    SyncPopupLayer();
}

// Climbs from the owner to the first component that declares itself the layer. Failing that it
// returns the topmost one reached, at least the owner itself, so the result is never null.
SmartComponent* SmartComponent::PopupLayerFor(SmartComponent& home)
{
    SmartComponent* top = &home;
    for (juce::Component* ancestor = &home; ancestor != nullptr; ancestor = ancestor->getParentComponent())
    {
        auto* smart = dynamic_cast<SmartComponent*>(ancestor);
        // A plain JUCE component ends the climb, even if smart components lie above it.
        if (smart == nullptr)
            break;
        if (smart->IsPopupLayer())
            return smart;
        top = smart;
    }
    return top;
}

void SmartComponent::SyncPopupLayer()
{
    // A component that has ceased to be a popup but is still lifted must go on, or it would stay
    // in the layer.
    if (!mPopup && mPopupHome == nullptr)
        return;
    // While lifted, the JUCE parent is the layer, so the owner has to come from mPopupHome.
    // Otherwise the parent is the owner, and a popup without a smart parent stays where it is.
    SmartComponent* home = mPopupHome != nullptr ? mPopupHome : dynamic_cast<SmartComponent*>(getParentComponent());
    if (home == nullptr)
        return;
    SmartComponent* layer = PopupLayerFor(*home);
    // Open, and nothing between its owner and the layer hidden: what it would show, it shows in front.
    bool lift = mPopup && mPopupOpen && isVisible();
    // The layer itself is left out of the test. One hidden component on the way, the owner
    // included, keeps the popup at home or sends it back.
    for (juce::Component* c = home; lift && c != nullptr && c != layer; c = c->getParentComponent())
        lift = c->isVisible();
    juce::Component& target = lift ? static_cast<juce::Component&>(*layer) : *home;
    // Null means that the popup lies with its owner, which also holds when the owner is the layer.
    // It is set before the move so that callbacks during reparenting see the new state.
    mPopupHome = &target == home ? nullptr : home;
    juce::Component* parent = getParentComponent();
    if (parent == nullptr || parent == &target)
        return;
    // Keeps the popup at the same spot on screen: the bounds are converted from the old parent's
    // coordinates to the new one's before it changes hands.
    const juce::Rectangle<int> area = target.getLocalArea(parent, getBounds());
    parent->removeChildComponent(this);
    // addChildComponent leaves the visibility flag as it is, so a hidden popup returned to its
    // owner does not appear.
    target.addChildComponent(this);
    setBounds(area);
}

// Any alpha above zero counts as a chosen colour and is made fully opaque; a fully transparent
// background falls back to the window colour.
juce::Colour SmartComponent::PopupFill() const
{
    if (mBackgroundColour.getAlpha() != 0)
        return mBackgroundColour.withAlpha(1.0f);
    return AColour::Instance().GetColour(kWindowBg).withAlpha(1.0f);
}

void SmartComponent::SetURL(const std::string& url)
{
    mURL = url;
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

bool SmartComponent::IsHovered() const
{
    // The false argument leaves out the children: with the mouse over a child, this component does
    // not count as hovered unless forced.
    return mForcedHover || isMouseOver(false);
}

void SmartComponent::SetHoverColour(juce::Colour colour)
{
    mHoverColour = colour;
    // A fully transparent colour turns repainting on mouse activity off again.
    setRepaintsOnMouseActivity(colour.getAlpha() != 0);
}

// ---- Events ----

void SmartComponent::RunSafely(const char* what, const std::function<void()>& call)
{
    // Nothing thrown by a widget, a listener or a skin may cross JUCE's event loop into the host.
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        // The exception ends the whole guarded call, so steps and listeners that had not yet had
        // their turn are skipped for this event.
        VLOG(LogChannel::kGui, CLog::kError, what, " failed: ", e.what());
    }
}

// Gives for example "Component knob (x:3,y:4)(w:50,h:50) Parent panel (w:400,h:300)"; the parent
// part is left out for a component without one.
std::string SmartComponent::DescribeComponent(int x, int y) const
{
    std::string text = "Component " + getName().toStdString() + " (x:" + std::to_string(x) + ",y:" +
                       std::to_string(y) + ")" + "(w:" + std::to_string(getWidth()) + ",h:" +
                       std::to_string(getHeight()) + ")";
    if (const juce::Component* parent = getParentComponent())
        text += " Parent " + parent->getName().toStdString() + " (w:" + std::to_string(parent->getWidth()) +
                ",h:" + std::to_string(parent->getHeight()) + ")";
    return text;
}

void SmartComponent::LogMouseEvent(const char* eventName, const juce::MouseEvent& event) const
{
    // Tested before the description is built, so that mouse moves do not assemble strings nobody
    // logs.
    if (CLog::Instance().IsEnabled(LogChannel::kGuiEvent, CLog::kInfo))
        VLOG(LogChannel::kGuiEvent, CLog::kInfo, eventName, " ", DescribeComponent(event.x, event.y), " on component ",
             getName());
}

void SmartComponent::mouseDown(const juce::MouseEvent& event)
{
    RunSafely("mouse down", [&] {
        const juce::Component::BailOutChecker alive(this);
        if (IsSignalCreated(BuiltInSignal::MouseDown)) // the name is built only for a connected signal
        {
            Emit(BuiltInSignal::MouseDown, getName().toStdString());
            if (alive.shouldBailOut())
                return;
        }
        // Both press signals precede the enablement test below, so they fire for a disabled
        // component too. Only the link and the listeners depend on it being enabled.
        Emit(BuiltInSignal::MouseDownVoid);
        if (alive.shouldBailOut())
            return;
        // The lowest debug bit reports the press as a notice, whatever the state of the event
        // channel's info level.
        if ((mDebugFlags & 1u) != 0)
            VLOG(LogChannel::kGuiEvent, CLog::kNotice, "Down ", DescribeComponent(event.x, event.y), " on component ", getName());
        else
            LogMouseEvent("Down", event);
        if (!isEnabled())
            return;
        if (!mURL.empty())
            juce::URL(juce::String(mURL)).launchInDefaultBrowser();
        // A click is reported either here or in mouseUp, depending on this flag, and it comes
        // before the plain press notice. A click handler may delete the component, in which case
        // nothing more is sent.
        if (mClickOnMouseDown &&
            !NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentClicked(this, event); }))
            return;
        NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentMouseDown(this, event); });
    });
}

void SmartComponent::mouseUp(const juce::MouseEvent& event)
{
    RunSafely("mouse up", [&] {
        const juce::Component::BailOutChecker alive(this);
        Emit(BuiltInSignal::MouseUpVoid);
        if (alive.shouldBailOut())
            return;
        LogMouseEvent("Up", event);
        if (!isEnabled())
            return;
        if (!mClickOnMouseDown &&
            !NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentClicked(this, event); }))
            return;
        NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentMouseUp(this, event); });
    });
}

void SmartComponent::mouseMove(const juce::MouseEvent& event)
{
    RunSafely("mouse move", [&] {
        LogMouseEvent("Move", event);
        // A disabled component skips its listeners but still reaches the debug step below.
        if (isEnabled() &&
            !NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentMouseMove(this, event); }))
            return;
        // Shows the position under the mouse by renaming the top level component, so that
        // component's name is overwritten while the debug bit is set.
        if ((mDebugFlags & 1u) != 0)
            getTopLevelComponent()->setName(DescribeComponent(event.x, event.y));
    });
}

void SmartComponent::mouseDrag(const juce::MouseEvent& event)
{
    RunSafely("mouse drag", [&] {
        LogMouseEvent("Drag", event);
        if (isEnabled() &&
            !NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentMouseDrag(this, event); }))
            return;
        // Here the listeners come before the signal, and the signal fires for a disabled component
        // too. The value is relative to this component's top edge, so a drag that leaves it can be
        // negative or exceed the height.
        Emit(BuiltInSignal::ComponentDraggedY, event.y);
    });
}

void SmartComponent::mouseEnter(const juce::MouseEvent& event)
{
    RunSafely("mouse enter", [&] {
        const juce::Component::BailOutChecker alive(this);
        // The same signal carries 1 on entering and 0 on leaving, so one int slot can follow the
        // hover state. Enablement is not considered in either handler.
        Emit(BuiltInSignal::MouseHover, 1);
        if (alive.shouldBailOut())
            return;
        LogMouseEvent("Enter", event);
        NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentMouseEnter(this, event); });
    });
}

void SmartComponent::mouseExit(const juce::MouseEvent& event)
{
    RunSafely("mouse exit", [&] {
        const juce::Component::BailOutChecker alive(this);
        Emit(BuiltInSignal::MouseHover, 0);
        if (alive.shouldBailOut())
            return;
        LogMouseEvent("Exit", event);
        NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentMouseExit(this, event); });
    });
}

void SmartComponent::mouseDoubleClick(const juce::MouseEvent& event)
{
    RunSafely("double click", [&] {
        const juce::Component::BailOutChecker alive(this);
        // Neither the signal nor the listeners below depend on the component being enabled, unlike
        // those of a single click.
        Emit(BuiltInSignal::MouseDoubleClickVoid);
        if (alive.shouldBailOut())
            return;
        LogMouseEvent("Double Click", event);
        NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentDoubleClicked(this, event); });
    });
}

void SmartComponent::resized()
{
    RunSafely("resize", [&] {
        const juce::Component::BailOutChecker alive(this);
        // The children are laid out and the size signals emitted before listeners hear of the
        // resize, so they can rely on the children's new bounds.
        UpdateChildrenBounds();
        if (alive.shouldBailOut())
            return;
        NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentResized(this); });
    });
}

void SmartComponent::moved()
{
    RunSafely("move", [&] { NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentMoved(this); }); });
}

// JUCE also calls this when the enablement of an ancestor changes, so the text colour follows that
// as well.
void SmartComponent::enablementChanged()
{
    UpdateTextColourFromEnablement();
    repaint();
}

// ---- Built-in signals ----

void SmartComponent::Emit(BuiltInSignal signal)
{
    // Null until CreateSignal has made it, which is why an unconnected signal costs one test. The
    // cast is unchecked: MouseHover, listed with an int, must go through the int overload, never
    // this one.
    if (auto* s = mSignals[static_cast<int>(signal)].get())
        (*static_cast<VoidSignal*>(s))();
}

void SmartComponent::Emit(BuiltInSignal signal, int value)
{
    if (auto* s = mSignals[static_cast<int>(signal)].get())
        (*static_cast<IntSignal*>(s))(value);
}

void SmartComponent::Emit(BuiltInSignal signal, const std::string& value)
{
    if (auto* s = mSignals[static_cast<int>(signal)].get())
        (*static_cast<StringSignal*>(s))(value);
}

bool SmartComponent::CreateSignal(const std::string& name)
{
    for (std::size_t index = 0; index < std::size(kBuiltInSignals); ++index)
    {
        if (name != kBuiltInSignals[index].name)
            continue;
        // The row index equals the enum value, so this is the entry that Emit and IsSignalCreated
        // look at.
        auto& slot = mSignals[index];
        switch (kBuiltInSignals[index].type)
        {
        case e_void_void:
        {
            auto signal = std::make_unique<VoidSignal>();
            // The registry is handed a raw pointer, while mSignals keeps the ownership.
            RegisterSignal<void()>(name, signal.get());
            slot = std::move(signal);
            break;
        }
        case e_void_int:
        {
            auto signal = std::make_unique<IntSignal>();
            RegisterSignal<void(int)>(name, signal.get());
            slot = std::move(signal);
            break;
        }
        default:
        {
            auto signal = std::make_unique<StringSignal>();
            RegisterSignal<void(const std::string&)>(name, signal.get());
            slot = std::move(signal);
            break;
        }
        }
        return true;
    }
    // A name outside the table is offered to the listener, which may supply a signal of its own;
    // without a listener the request fails.
    return mSignalSlotListener ? mSignalSlotListener->CreateSignal(this, name) : false;
}

// ---- Built-in slots ----

void SmartComponent::SimulateMouseDown()
{
    // The component itself is the event's and the originating component: handlers that ask for the
    // screen position (menus opened at the mouse) need one.
    juce::Desktop& desktop = juce::Desktop::getInstance();
    // The event sits at the component's top left corner, with no modifiers, zero times and no
    // clicks counted.
    const juce::MouseEvent event(desktop.getMainMouseSource(), juce::Point<float>(), juce::ModifierKeys(), 0.0f,
                                 juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                 juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, this,
                                 this, juce::Time(0), juce::Point<float>(), juce::Time(0), 0, false);
    // Takes the full path of a real press, link and listeners included. No release follows, so a
    // click is reported only when mClickOnMouseDown is set.
    mouseDown(event);
}

void SmartComponent::SetDisabledTextColour(juce::Colour colour)
{
    mDisabledTextColour = colour;
    // Applied at once, so a component that is already disabled need not wait for its next
    // enablement change.
    UpdateTextColourFromEnablement();
}

// Makes a slot only when a connection asks for its name. The helpers below register it under that
// name and return true. The registered functions hold this pointer, so they must not be called
// after the component is gone.
bool SmartComponent::CreateSlot(const std::string& name)
{
    using StringSlot = std::function<void(const std::string&)>;
    using IntSlot = std::function<void(int)>;
    using VoidSlot = std::function<void()>;
    // Wraps the action in RunSafely, so a failing slot is logged instead of throwing back into the
    // code that emitted the signal. The action is moved into the registered function because this
    // helper's own copy ends with the call.
    auto string = [&](StringSlot f) {
        RegisterSlot<void(const std::string&)>(name, [this, f = std::move(f)](const std::string& value) {
            RunSafely("slot", [&] { f(value); });
        });
        return true;
    };
    auto integer = [&](IntSlot f) {
        RegisterSlot<void(int)>(name, [this, f = std::move(f)](int value) { RunSafely("slot", [&] { f(value); }); });
        return true;
    };
    auto none = [&](VoidSlot f) {
        RegisterSlot<void()>(name, [this, f = std::move(f)] { RunSafely("slot", f); });
        return true;
    };

    if (name == "SetSkin")
        return string([this](const std::string& v) { SetSkin(v); });
    if (name == "SetImage")
        return string([this](const std::string& v) { SetImage(kImageKey, v); });
    if (name == "UpdateOnColorChanged")
        return none([this] { UpdateOnColorChanged(); });
    if (name == "SetText")
        return string([this](const std::string& v) {
            SetText(v);
            repaint();
        });
    if (name == "SetTextUpperCase")
        return string([this](const std::string& v) {
            // Only ASCII letters are raised. Bytes from 0x80 up belong to multi-byte UTF-8
            // characters, which would be broken if changed singly: "gain é" becomes "GAIN é".
            std::string upper = v;
            for (char& c : upper)
                if (static_cast<unsigned char>(c) < 0x80)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            SetText(upper);
            repaint();
        });
    if (name == "SetTextColor")
        return string([this](const std::string& v) {
            // Goes through SetForegroundColour, the text colour, whereas the SetForegroundColor
            // slot further down writes the fill colour mForegroundColour directly.
            SetForegroundColour(ParseHexColour(v));
            repaint();
        });
    if (name == "SetTextDisableColor")
        return string([this](const std::string& v) {
            SetDisabledTextColour(ParseHexColour(v));
            repaint();
        });
    if (name == "SetBackgroundColor")
        return string([this](const std::string& v) {
            mBackgroundColour = ParseHexColour(v);
            repaint();
        });
    if (name == "SetBorderColor")
        return string([this](const std::string& v) {
            mBorderColour = ParseHexColour(v);
            repaint();
        });
    if (name == "DisplayBorder")
        return integer([this](int v) {
            mBorderOn = v > 0;
            repaint();
        });
    if (name == "SetForegroundColor")
        return string([this](const std::string& v) {
            mForegroundColour = ParseHexColour(v);
            repaint();
        });
    // The text is passed on for overrides; the Show and Hide of this class ignore it.
    if (name == "OpenComponent")
        return string([this](const std::string& v) { Show(v); });
    if (name == "CloseComponent")
        return string([this](const std::string& v) { Hide(v); });
    if (name == "OpenComponentVoid")
        return none([this] { Show(std::string()); });
    if (name == "CloseComponentVoid")
        return none([this] { Hide(std::string()); });
    // A toggle: a visible component passes 1 to CloseOrOpen and is hidden, a hidden one passes 0
    // and is shown.
    if (name == "OpenOrCloseVoid")
        return none([this] { CloseOrOpen(isVisible() ? 1 : 0); });
    if (name == "OpenOrClose")
        return integer([this](int v) { OpenOrClose(v); });
    if (name == "CloseOrOpen")
        return integer([this](int v) { CloseOrOpen(v); });
    if (name == "SetHeight")
        return integer([this](int v) { SetHeight(v); });
    if (name == "SetWidth")
        return integer([this](int v) { SetWidth(v); });
    if (name == "SimulateMouseDown")
        return none([this] { SimulateMouseDown(); });
    if (name == "SetEnabled")
        return integer([this](int v) { setEnabled(v > 0); });
    // The inverse of SetEnabled: 1 disables, while zero or less enables.
    if (name == "SetDisabled")
        return integer([this](int v) { setEnabled(v <= 0); });
    if (name == "SetEnabledVoid")
        return none([this] { setEnabled(true); });
    if (name == "SetDisabledVoid")
        return none([this] { setEnabled(false); });
    // Both arguments get the same value, so the children stop or resume taking clicks together
    // with the component.
    if (name == "SetInterceptMouseClick")
        return integer([this](int v) { setInterceptsMouseClicks(v > 0, v > 0); });
    if (name == "SetUnderlined")
        return integer([this](int v) {
            // Starts from the font in effect, so that only the underline changes and the typeface
            // and size are kept.
            juce::Font font = GetEffectiveFont();
            font.setUnderline(v > 0);
            SetFont(font);
            repaint();
        });
    // Names not known here go to the listener, so a supplier can add slots but cannot replace a
    // built-in one.
    return mSignalSlotListener ? mSignalSlotListener->CreateSlot(this, name) : false;
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
