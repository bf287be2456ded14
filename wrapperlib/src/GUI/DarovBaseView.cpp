#include "wrapperlib/src/GUI/DarovBaseView.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/GUI/DarovViewComp.h"
#include "wrapperlib/src/GUI/HostRunLoop.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/ControllerSupport.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"

#include <X11/Xlib.h>
// Xlib's event names collide with JUCE's classes.
#undef KeyPress
#undef KeyRelease

#include <cstring>
#include <functional>
#include <utility>
#include <memory>
#include <exception>

namespace Velquin::WrapperLib {

using namespace Steinberg;
namespace UI = JuceVelquinLib::DeclarativeUI;

namespace {

// The host's key codes and modifiers, as the VST3 SDK numbers them (keycodes.h).
constexpr int16 kKeyBack = 1;
constexpr int16 kKeyTab = 2;
constexpr int16 kKeyReturn = 4;
constexpr int16 kKeyEscape = 6;
constexpr int16 kKeySpace = 7;
constexpr int16 kKeyEnd = 9;
constexpr int16 kKeyHome = 10;
constexpr int16 kKeyLeft = 11;
constexpr int16 kKeyUp = 12;
constexpr int16 kKeyRight = 13;
constexpr int16 kKeyDown = 14;
constexpr int16 kKeyEnter = 19;
constexpr int16 kKeyDelete = 22;
constexpr int16 kKeyAdd = 35;
constexpr int16 kKeySubtract = 37;
constexpr int16 kShiftModifier = 1 << 0;
constexpr int16 kAltModifier = 1 << 1;
constexpr int16 kCommandModifier = 1 << 2; // Ctrl outside macOS
constexpr int16 kControlModifier = 1 << 3;

juce::KeyPress ToKeyPress(char16 key, int16 keyCode, int16 modifiers)
{
    int flags = 0;
    if (modifiers & kShiftModifier)
        flags |= juce::ModifierKeys::shiftModifier;
    if (modifiers & kAltModifier)
        flags |= juce::ModifierKeys::altModifier;
    if (modifiers & (kCommandModifier | kControlModifier))
        flags |= juce::ModifierKeys::ctrlModifier;
    // The keys a text box edits with, besides the number pad's zoom keys; they type no character.
    static const std::pair<int16, int> kVirtualKeys[] = {
        {kKeyBack, juce::KeyPress::backspaceKey}, {kKeyTab, juce::KeyPress::tabKey},
        {kKeyReturn, juce::KeyPress::returnKey},  {kKeyEnter, juce::KeyPress::returnKey},
        {kKeyEscape, juce::KeyPress::escapeKey},  {kKeySpace, juce::KeyPress::spaceKey},
        {kKeyEnd, juce::KeyPress::endKey},        {kKeyHome, juce::KeyPress::homeKey},
        {kKeyLeft, juce::KeyPress::leftKey},      {kKeyUp, juce::KeyPress::upKey},
        {kKeyRight, juce::KeyPress::rightKey},    {kKeyDown, juce::KeyPress::downKey},
        {kKeyDelete, juce::KeyPress::deleteKey},  {kKeyAdd, juce::KeyPress::numberPadAdd},
        {kKeySubtract, juce::KeyPress::numberPadSubtract}};
    for (const auto& [virtualKey, code] : kVirtualKeys)
        if (keyCode == virtualKey)
            return juce::KeyPress(code, juce::ModifierKeys(flags), code == juce::KeyPress::spaceKey ? ' ' : 0);
    // With Ctrl held a key is a command, never a character a text box would type.
    const bool command = (flags & juce::ModifierKeys::ctrlModifier) != 0;
    return juce::KeyPress(key, juce::ModifierKeys(flags), command ? 0 : static_cast<juce::juce_wchar>(key));
}

// A connection of our own for window queries: JUCE's display is private to its windowing code. It is
// closed when the module unloads, so a host that loads the module again does not keep the old one.
Display* QueryDisplay()
{
    struct Closer
    {
        void operator()(Display* display) const { XCloseDisplay(display); }
    };
    static const std::unique_ptr<Display, Closer> display(XOpenDisplay(nullptr));
    return display.get();
}

// Runs the call as the module's message thread. JUCE's windows and OpenGL contexts want the message thread
// itself, not a thread holding its lock: while the module's dispatch thread runs, the call runs there and
// the host's thread waits; otherwise under message-thread access.
void RunOnMessageThread(const std::function<void()>& call)
{
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager && !manager->isThisTheMessageThread() && !manager->currentThreadHasLockedMessageManager() &&
        PluginMessageThread::IsRunning())
    {
        manager->callFunctionOnMessageThread(
            [](void* data) -> void* {
                (*static_cast<const std::function<void()>*>(data))();
                return nullptr;
            },
            const_cast<std::function<void()>*>(&call));
        return;
    }
    const ScopedMessageThreadAccess access;
    call();
}

} // namespace

namespace Detail {
MessageAccessKeeper::MessageAccessKeeper() = default;
MessageAccessKeeper::~MessageAccessKeeper() = default;
} // namespace Detail

DarovBaseView::DarovBaseView(BaseController* controller, const ViewRect& rect, UI::UIBuilder* builder,
                             UI::ViewComp* root, bool built)
    : EditorView(controller, const_cast<ViewRect*>(&rect)), BaseView(root, builder, built), mController(controller)
{
    // A host that gave its scale to an earlier view may give none to this one.
    if (controller)
        mContentScale = controller->GetHostContentScale();
    startTimer(kVisibilityPeriodMs);
}

DarovBaseView::~DarovBaseView()
{
    RunOnMessageThread([this] {
        stopTimer();
        // A newer view may have taken the root already: only our own is let go.
        DarovViewComp* root = GetDarovRoot();
        if (root && root->GetBaseView() == this)
        {
            root->DetachOpenGLContext();
            root->SetParentView(nullptr);
        }
        if (root && root->getParentComponent() == this)
            removeChildComponent(root);
        SetViewComponent(nullptr);
        if (isOnDesktop())
            removeFromDesktop();
    });
    // A host that never said `removed` still gets its loop back.
    if (mRunLoop)
        HostRunLoop::Detach(mRunLoop.get());
    mRunLoop = nullptr;
    mAccess = std::make_unique<ScopedMessageThreadAccess>();
}

DarovViewComp* DarovBaseView::GetDarovRoot() const
{
    return dynamic_cast<DarovViewComp*>(GetViewComponent());
}

tresult PLUGIN_API DarovBaseView::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, IPlugViewContentScaleSupport::iid, IPlugViewContentScaleSupport)
    return EditorView::queryInterface(iid, obj);
}

tresult PLUGIN_API DarovBaseView::setContentScaleFactor(ScaleFactor factor)
{
    if (!(factor > 0.0f))
        return kResultFalse;
    RunOnMessageThread([this, factor] {
        mContentScale = factor;
        // Kept by the controller: the view is gone when the next one is fitted.
        if (mController)
            mController->SetHostContentScale(factor);
    });
    return kResultOk;
}

tresult PLUGIN_API DarovBaseView::isPlatformTypeSupported(FIDString type)
{
    return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultOk : kResultFalse;
}

tresult PLUGIN_API DarovBaseView::attached(void* parent, FIDString type)
{
    if (!parent || isPlatformTypeSupported(type) != kResultOk)
        return kResultFalse;
    // From here the host's UI thread is the message thread, when the frame offers its run loop.
    if (!mRunLoop)
        mRunLoop = HostRunLoop::Attach(plugFrame);
    RunOnMessageThread([&] {
        VLOG(LogChannel::kGui, CLog::kNotice, "In : DarovBaseView::attached");
        if (isOnDesktop())
            removeFromDesktop();
        setOpaque(true);
        setVisible(false);
        mParentWindow = reinterpret_cast<unsigned long>(parent);
        addToDesktop(0, parent);
        // Sets the system window and tells the controller (editorAttached).
        CPluginView::attached(parent, type);
        mGuiVisible.store(true);
        setVisible(true);
        if (UI::ViewComp* root = GetViewComponent())
        {
            root->AttachOpenGLContext();
            UpdateDisplayScale();
            root->setVisible(true);
            rect = ViewRect(0, 0, getWidth(), getHeight());
            if (DarovViewComp* darov = GetDarovRoot())
                darov->SetFitPending(true);
        }
    });
    VLOG(LogChannel::kGui, CLog::kNotice, "Out : DarovBaseView::attached");
    return kResultOk;
}

tresult PLUGIN_API DarovBaseView::removed()
{
    RunOnMessageThread([this] {
        if (UI::ViewComp* root = GetViewComponent())
        {
            root->DetachOpenGLContext();
            root->setVisible(false);
        }
        setVisible(false);
        if (isOnDesktop())
            removeFromDesktop();
        mParentWindow = 0;
        // Clears the system window and tells the controller (editorRemoved).
        CPluginView::removed();
        mGuiVisible.store(false);
    });
    if (mRunLoop)
        HostRunLoop::Detach(mRunLoop.get());
    mRunLoop = nullptr;
    return kResultOk;
}

tresult PLUGIN_API DarovBaseView::onKeyDown(char16 key, int16 keyCode, int16 modifiers)
{
    bool used = false;
    RunOnMessageThread([&] {
        try
        {
            const juce::KeyPress press = ToKeyPress(key, keyCode, modifiers);
            // A host that keeps the keyboard focus forwards the keys here: they go where the window's own
            // keys go, to the component with the focus inside this view (a text box being edited) and up
            // its parents to this view's keys.
            const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
            juce::ComponentPeer* peer = getPeer();
            // With no focus at all they go to this view's window, whose key listeners (an open popup's)
            // come first.
            if (peer != nullptr && ((focused != nullptr && isParentOf(focused))
                                    || (focused == nullptr && &peer->getComponent() == this)))
                used = peer->handleKeyPress(press);
            else
                used = keyPressed(press);
        }
        catch (const std::exception& e)
        {
            VLOG(LogChannel::kGui, CLog::kError, std::string("exception caught on a key: ") + e.what());
        }
    });
    return used ? kResultOk : kResultFalse;
}

tresult PLUGIN_API DarovBaseView::onKeyUp(char16, int16, int16)
{
    // Every key the view handles acts on key down.
    return kResultFalse;
}

void DarovBaseView::PostUndoConfirmation(const std::string& transaction, const char* ending)
{
    UI::UIBuilder* builder = GetBuilder();
    if (builder == nullptr || builder->GetContext().mMessageManager == nullptr)
        return;
    std::string text = "\"" + transaction;
    if (text.size() > kUndoTextMax)
        text = text.substr(0, Utf8CutLength(text, kUndoTextMax - 3)) + "...";
    builder->GetContext().mMessageManager->ShowHeldMessage(text + ending, kUndoConfirmationMs);
}

bool DarovBaseView::keyPressed(const juce::KeyPress& key)
{
    const juce::ModifierKeys mods = key.getModifiers();
    const int code = key.getKeyCode();
    const bool ctrlOnly = mods.isCtrlDown() && !mods.isShiftDown() && !mods.isAltDown();
    const bool ctrlShift = mods.isCtrlDown() && mods.isShiftDown() && !mods.isAltDown();
    if (ctrlOnly && (code == 'F' || code == 'f'))
    {
        if (UI::UIBuilder* builder = GetBuilder())
            builder->FocusSearchBar();
        return true;
    }
    // Undo and redo keys belong to the host inside a plug-in host; the standalone shell has none.
    if (mController && mController->IsStandalone())
    {
        JuceVelquinLib::UndoSystem& undo = *mController->GetUndoSystem();
        const bool z = code == 'Z' || code == 'z';
        if (ctrlOnly && z && undo.CanUndo())
        {
            PostUndoConfirmation(undo.GetTransactionName(static_cast<std::uint32_t>(undo.GetCurrentTransactionIndex() - 1)),
                                 "\" Undone !");
            undo.Undo();
            return true;
        }
        if (((ctrlOnly && (code == 'Y' || code == 'y')) || (ctrlShift && z)) && undo.CanRedo())
        {
            PostUndoConfirmation(undo.GetTransactionName(static_cast<std::uint32_t>(undo.GetCurrentTransactionIndex())),
                                 "\" Redone !");
            undo.Redo();
            return true;
        }
    }
    if (code == juce::KeyPress::escapeKey && !mods.isAnyModifierKeyDown())
    {
        if (DarovViewComp* root = GetDarovRoot())
            root->mCloseView();
        return true;
    }
    UI::UIBuilder* builder = GetBuilder();
    const bool larger = (ctrlOnly && (code == '+' || code == juce::KeyPress::numberPadAdd)) ||
                        (mods.isCtrlDown() && mods.isShiftDown() && (code == '=' || code == '+'));
    const bool smaller = ctrlOnly && (code == '-' || code == juce::KeyPress::numberPadSubtract);
    if (larger || smaller)
    {
        if (builder)
            larger ? builder->HasLargerResolution() : builder->HasSmallerResolution();
        return true;
    }
    return false;
}

tresult PLUGIN_API DarovBaseView::getSize(ViewRect* size)
{
    if (!size || !GetViewComponent())
        return kResultFalse;
    const ScopedMessageThreadAccess access;
    const UI::ViewComp* root = GetViewComponent();
    *size = ViewRect(0, 0, root->getWidth(), root->getHeight() + GetDebugToolbarHeight());
    return kResultOk;
}

tresult PLUGIN_API DarovBaseView::onSize(ViewRect* newSize)
{
    if (!newSize)
        return kResultOk;
    RunOnMessageThread([&] {
        rect = *newSize;
        setSize(newSize->getWidth(), newSize->getHeight());
        if (juce::ComponentPeer* peer = getPeer())
            peer->handleMovedOrResized();
    });
    return kResultOk;
}

tresult PLUGIN_API DarovBaseView::setFrame(IPlugFrame* frame)
{
    RunOnMessageThread([&] {
        plugFrame = frame;
        if (UI::ViewComp* root = GetViewComponent())
        {
            setSize(root->getWidth(), root->getHeight() + GetDebugToolbarHeight());
            root->UpdateChildrenBounds();
        }
    });
    return kResultOk;
}

tresult PLUGIN_API DarovBaseView::checkSizeConstraint(ViewRect* proposed)
{
    if (!proposed || !GetViewComponent())
        return kResultFalse;
    const ScopedMessageThreadAccess access;
    const UI::ViewComp* root = GetViewComponent();
    proposed->right = proposed->left + root->getWidth();
    proposed->bottom = proposed->top + root->getHeight() + GetDebugToolbarHeight();
    return kResultOk;
}

void DarovBaseView::UpdateChildrenBounds()
{
    BaseView::UpdateChildrenBounds();
    if (mResizeInProgress)
    {
        ResizeViewToContent(false);
        return;
    }
    // The view cannot resize: the root keeps its own size whatever size the host gives the window for a
    // while (1x1 at the XEmbed notice of a host whose own window has no size yet).
    if (UI::ViewComp* root = GetViewComponent())
        root->setTopLeftPosition(0, GetDebugToolbarHeight());
}

void DarovBaseView::ResizeViewToContent(bool force)
{
    UI::ViewComp* root = GetViewComponent();
    if ((!mResizeInProgress && !force) || !root)
        return;
    const juce::Rectangle<int> area =
        getLocalArea(root, juce::Rectangle<int>(0, 0, root->getWidth(), root->getHeight()));
    const int width = area.getWidth();
    const int height = area.getHeight() + GetDebugToolbarHeight();
    // A root between two layouts can be empty for a moment; a host window of no size is an X error.
    if (width <= 0 || area.getHeight() <= 0)
        return;
    setSize(width, height);
    if (plugFrame)
    {
        ViewRect wanted(0, 0, width, height);
        plugFrame->resizeView(this, &wanted);
    }
}

void DarovBaseView::CheckVisibility()
{
    const bool visible = IsWindowViewable(mParentWindow);
    if (mGuiVisible.load() == visible)
        return;
    mGuiVisible.exchange(visible);
    if (mController)
        mController->SetGuiVisible(visible);
}

bool DarovBaseView::IsWindowViewable(unsigned long window)
{
    Display* display = window ? QueryDisplay() : nullptr;
    if (!display)
        return false;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, static_cast<Window>(window), &attributes) == 0)
        return false;
    return attributes.map_state == IsViewable;
}

void DarovBaseView::OnStandaloneHostData(IStandaloneHost* host)
{
    StandaloneHostNotifier::OnStandaloneHostData(host);
    if (DarovViewComp* root = GetDarovRoot())
        root->mSetAudioSettingsEnabled(1);
}

void DarovBaseView::OpenAboutBox()
{
    if (UI::UIBuilder* builder = GetBuilder())
        builder->OpenAboutBox();
}

std::string DarovBaseView::GetDescriptionPath() const
{
    return mController != nullptr ? mController->GetParamXmlPath() : std::string();
}

bool DarovBaseView::RebuildGui()
{
    bool ok = false;
    RunOnMessageThread([this, &ok] { ok = RebuildGuiHere(); });
    return ok;
}

bool DarovBaseView::RebuildGuiHere()
{
    if (!mController)
        return false;
    try
    {
        // The browser's views go with the old tree: it forgets them before the tree goes. An instance
        // without a browser rebuilds all the same.
        if (JuceVelquinLib::PresetBrowserController* catalogue = CatalogueOf(mController->GetPresetManager()))
            catalogue->SetBrowserAttached(false);
        const bool ok = mController->BuildGui(false);
        if (UI::ViewComp* root = GetViewComponent())
        {
            ResizeViewToContent(true);
            if (isOnDesktop())
                root->AttachOpenGLContext();
        }
        return ok;
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, std::string("exception caught when rebuilding the GUI: ") + e.what());
    }
    catch (...)
    {
        VLOG(LogChannel::kGui, CLog::kError, "non std exception caught when rebuilding the GUI");
    }
    return false;
}

} // namespace Velquin::WrapperLib
