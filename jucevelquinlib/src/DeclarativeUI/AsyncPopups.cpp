#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/SysPaths.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib's event names collide with JUCE's classes.
#undef KeyPress
#undef KeyRelease

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

namespace {

AsyncPopups::MenuPresenter* gMenuPresenter = nullptr;
AsyncPopups::ChooserPresenter* gChooserPresenter = nullptr;

// The answer as the popup calls it: only while the owner lives, never throwing into JUCE.
template <typename Value, typename Keep>
std::function<void(Value)> Guarded(juce::Component& owner, Keep keep, std::function<void(Value)> answer)
{
    juce::Component::SafePointer<juce::Component> alive(&owner);
    return [alive, keep = std::move(keep), answer = std::move(answer)](Value value) {
        (void)keep;
        if (alive == nullptr || !answer)
            return;
        try
        {
            answer(value);
        }
        catch (const std::exception& e)
        {
            VLOG(LogChannel::kGui, CLog::kError, "popup answer failed: ", e.what());
        }
    };
}

// Calls `close` once, as soon as the owner or one of its parents goes or the owner stops showing (its
// editor closed: a host may keep the view for a later open). At once, not on a timer: a host may release
// the plug-in, and JUCE with it, before any message runs again. `close` must not delete the watch.
class OwnerWatch : private juce::ComponentMovementWatcher
{
public:
    OwnerWatch(juce::Component& owner, std::function<void()> close)
        : juce::ComponentMovementWatcher(&owner), mClose(std::move(close))
    {
    }
    OwnerWatch(const OwnerWatch&) = delete;
    OwnerWatch& operator=(const OwnerWatch&) = delete;

    // The popup answered: nothing left to close.
    void Disarm() { mClose = nullptr; }

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    void componentMovedOrResized(bool, bool) override {}
    void componentPeerChanged() override { CloseIfHidden(); }
    void componentVisibilityChanged() override { CloseIfHidden(); }
    void componentBeingDeleted(juce::Component& component) override
    {
        juce::ComponentMovementWatcher::componentBeingDeleted(component);
        Close();
    }

    void CloseIfHidden()
    {
        const juce::Component* owner = getComponent();
        if (owner == nullptr || !owner->isShowing())
            Close();
    }

    void Close()
    {
        if (std::function<void()> close = std::exchange(mClose, nullptr))
            close();
    }

    std::function<void()> mClose;
};

// Closes an open menu when its owner goes or stops showing. JUCE's deletion check only empties the answer
// and leaves the window open, pointing at the editor's look and feel, which may go before the window does.
class MenuWithOwner
{
public:
    explicit MenuWithOwner(juce::Component& owner) : mWatch(owner, [this] { Close(); }) {}
    MenuWithOwner(const MenuWithOwner&) = delete;
    MenuWithOwner& operator=(const MenuWithOwner&) = delete;

    void SetWindow(juce::Component* window) { mWindow = window; }
    void Answered() { mWatch.Disarm(); }

private:
    // As the menu's own dismissal does; the modal manager answers 0 and deletes the window later, so it
    // lets go of the look and feel now.
    void Close()
    {
        if (juce::Component* window = mWindow.getComponent())
        {
            window->setVisible(false);
            window->setLookAndFeel(nullptr);
            window->exitModalState(0);
        }
        mWindow = nullptr;
    }

    juce::Component::SafePointer<juce::Component> mWindow;
    OwnerWatch mWatch;
};

// A connection of our own for the window hints: JUCE's display is private to its windowing code. Closed
// when the module unloads.
Display* HintDisplay()
{
    struct Closer
    {
        void operator()(Display* display) const
        {
            if (display != nullptr)
                XCloseDisplay(display);
        }
    };
    static const std::unique_ptr<Display, Closer> display(XOpenDisplay(nullptr));
    return display.get();
}

// The window the window manager knows for the one that holds `window`: the first ancestor with a
// WM_STATE, else the child of the root (a plug-in's editor is embedded in the host's window).
::Window ManagedTopLevel(Display* display, ::Window window)
{
    const Atom wmState = XInternAtom(display, "WM_STATE", True);
    ::Window current = window;
    for (int depth = 0; depth < 64; ++depth)
    {
        if (wmState != None)
        {
            Atom type = None;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            const bool has = XGetWindowProperty(display, current, wmState, 0, 0, False, AnyPropertyType, &type,
                                                &format, &items, &after, &data) == Success
                             && type != None;
            if (data != nullptr)
                XFree(data);
            if (has)
                return current;
        }
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, current, &root, &parent, &children, &count) == 0)
            return current;
        if (children != nullptr)
            XFree(children);
        if (parent == 0 || parent == root)
            return current;
        current = parent;
    }
    return current;
}

void KeepAbove(juce::TopLevelWindow& window, juce::Component* anchor)
{
    juce::ComponentPeer* peer = window.getPeer();
    juce::Component* top = anchor != nullptr ? anchor->getTopLevelComponent() : nullptr;
    juce::ComponentPeer* anchorPeer = top != nullptr ? top->getPeer() : nullptr;
    Display* display = peer != nullptr && anchorPeer != nullptr ? HintDisplay() : nullptr;
    if (display == nullptr)
        return;
    const auto own = static_cast<::Window>(reinterpret_cast<std::uintptr_t>(peer->getNativeHandle()));
    const auto editor = static_cast<::Window>(reinterpret_cast<std::uintptr_t>(anchorPeer->getNativeHandle()));
    XSetTransientForHint(display, own, ManagedTopLevel(display, editor));
    XFlush(display);
}

} // namespace

void AsyncPopups::SetMenuPresenter(MenuPresenter* presenter)
{
    gMenuPresenter = presenter;
}

void AsyncPopups::ShowMenu(juce::Component& owner, std::unique_ptr<MenuRequest> request, Answer answer)
{
    std::shared_ptr<MenuRequest> shown(std::move(request));
    Answer guarded = Guarded<int>(owner, shown, std::move(answer));
    if (gMenuPresenter != nullptr)
    {
        gMenuPresenter->Present(shown, owner, std::move(guarded));
        return;
    }
    // The deletion check empties the answer (0) when the owner goes while the menu is open.
    juce::PopupMenu::Options options =
        juce::PopupMenu::Options().withDeletionCheck(owner).withMinimumWidth(0);
    options = shown->targetArea.isEmpty() ? options.withMousePosition()
                                          : options.withTargetScreenArea(shown->targetArea);
    if (shown->maxColumns > 0)
        options = options.withMaximumNumColumns(shown->maxColumns);
    if (shown->standardItemHeight > 0)
        options = options.withStandardItemHeight(shown->standardItemHeight);
    ShowPopupMenu(owner, shown->menu, options, std::move(guarded));
    if (shown->release)
        std::exchange(shown->release, nullptr)(std::move(shown->menu));
}

void AsyncPopups::ShowPopupMenu(juce::Component& owner, juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                Answer answer)
{
    auto closer = std::make_shared<MenuWithOwner>(owner);
    juce::ModalComponentManager& modal = *juce::ModalComponentManager::getInstance();
    const int before = modal.getNumModalComponents();
    menu.showMenuAsync(options, [closer, answer = std::move(answer)](int result) {
        closer->Answered();
        if (answer)
            answer(result);
    });
    // The window has taken its look and feel; the menu keeps no hold on it while it is open. The window is
    // the newest modal component once it shows.
    menu.setLookAndFeel(nullptr);
    if (modal.getNumModalComponents() > before)
        closer->SetWindow(modal.getModalComponent(0));
}

void AsyncPopups::ShowDialog(juce::Component& owner, std::unique_ptr<juce::Component> content,
                             const std::string& title, Answer answer)
{
    juce::DialogWindow::LaunchOptions launch;
    launch.dialogTitle = juce::String::fromUTF8(title.c_str());
    launch.content.setOwned(content.release());
    launch.componentToCentreAround = &owner;
    launch.escapeKeyTriggersCloseButton = true;
    launch.useNativeTitleBar = false;
    launch.resizable = false;
    juce::DialogWindow* window = launch.launchAsync();
    // The window and its content go with the owner, at once: the content may point into the editor.
    juce::Component::SafePointer<juce::Component> shown(window);
    auto watch = std::make_shared<OwnerWatch>(owner, [shown]() mutable { shown.deleteAndZero(); });
    Answer guarded = Guarded<int>(owner, 0, std::move(answer));
    juce::ModalComponentManager::getInstance()->attachCallback(
        window, juce::ModalCallbackFunction::create([guarded, watch](int result) {
            watch->Disarm();
            guarded(result);
        }));
}

void AsyncPopups::ShowWindow(juce::Component& owner, juce::TopLevelWindow& window, juce::Component* anchor,
                             bool modal, Answer answer)
{
    if (!window.isOnDesktop())
        window.addToDesktop();
    KeepAbove(window, anchor);
    if (!modal)
    {
        window.setVisible(true);
        window.toFront(true);
        return;
    }
    Answer guarded = Guarded<int>(owner, 0, std::move(answer));
    window.enterModalState(true, juce::ModalCallbackFunction::create([guarded](int result) { guarded(result); }),
                           false);
}

namespace {

// A chooser open for its owner. It lives in its own answer until it has answered, or until its owner goes
// or stops showing: the chooser then goes at once, its window with it (JUCE's modal manager would
// otherwise delete that window, which the chooser holds by value, when JUCE shuts down).
class OpenChooser : public std::enable_shared_from_this<OpenChooser>
{
public:
    static void Launch(juce::Component& owner, const std::string& title, const juce::File& start,
                       const std::string& patterns, int flags, AsyncPopups::FileAnswer answer)
    {
        auto open = std::shared_ptr<OpenChooser>(new OpenChooser(owner, title, start, patterns, std::move(answer)));
        VLOG(LogChannel::kGui, CLog::kNotice, "file chooser \"", title, "\" opened");
        open->mChooser->launchAsync(flags, [open](const juce::FileChooser& done) { open->Answered(done.getResult()); });
    }

private:
    OpenChooser(juce::Component& owner, const std::string& title, const juce::File& start, const std::string& patterns,
                AsyncPopups::FileAnswer answer)
        : mChooser(std::make_unique<juce::FileChooser>(juce::String::fromUTF8(title.c_str()), start,
                                                       juce::String::fromUTF8(patterns.c_str()), false)),
          mAnswer(Guarded<const juce::File&>(owner, 0, std::move(answer))),
          mWatch(owner, [this] { Close(); })
    {
    }

    void Answered(const juce::File& file)
    {
        mWatch.Disarm();
        AsyncPopups::FileAnswer answer = std::move(mAnswer);
        // Inside the chooser's own answer, which uses nothing of it afterwards.
        mChooser.reset();
        if (answer)
            answer(file);
    }

    void Close()
    {
        // The chooser holds the last reference in its answer; this one is let go later, outside the
        // watch's notification.
        juce::MessageManager::callAsync([keep = shared_from_this()] {});
        mAnswer = nullptr;
        mChooser.reset();
    }

    std::unique_ptr<juce::FileChooser> mChooser;
    AsyncPopups::FileAnswer mAnswer;
    OwnerWatch mWatch;
};

#ifdef VELQUIN_TEST_CHOOSER_ANSWERS
// Test trees only: a host test answers the plug-in's file choosers with the paths of the environment
// variable VELQUIN_TEST_FILE_CHOICES, joined with '|' and taken in turn (relative to the working folder; an
// empty one, or none left, cancels). The question and the answer go to the log, so the test sees who asked.
bool AnswerFromTestList(const std::string& title, const AsyncPopups::FileAnswer& answer)
{
    const char* list = std::getenv("VELQUIN_TEST_FILE_CHOICES");
    if (list == nullptr)
        return false;
    static int taken = 0;
    const juce::StringArray paths = juce::StringArray::fromTokens(juce::String::fromUTF8(list), "|", "");
    const juce::String path = taken < paths.size() ? paths[taken] : juce::String();
    ++taken;
    const juce::File file = path.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile(path);
    VLOG(LogChannel::kGui, CLog::kNotice, "file chooser \"", title, "\" answered by the test: ",
         file.getFullPathName().toStdString());
    // Later, as a chooser answers.
    juce::MessageManager::callAsync([answer, file] { answer(file); });
    return true;
}
#endif

} // namespace

juce::File AsyncPopups::DefaultChooserFolder()
{
    const std::string folder = GetDocumentsOrHomeFolder();
    return folder.empty() ? juce::File() : juce::File(juce::String::fromUTF8(folder.c_str()));
}

void AsyncPopups::SetChooserPresenter(ChooserPresenter* presenter)
{
    gChooserPresenter = presenter;
}

void AsyncPopups::ChooseFile(juce::Component& owner, const std::string& title, const juce::File& start,
                             const std::string& patterns, bool save, FileAnswer answer)
{
    if (gChooserPresenter != nullptr)
    {
        gChooserPresenter->Present(title, start, patterns, save, Guarded<const juce::File&>(owner, 0, std::move(answer)));
        return;
    }
#ifdef VELQUIN_TEST_CHOOSER_ANSWERS
    if (AnswerFromTestList(title, Guarded<const juce::File&>(owner, 0, answer)))
        return;
#endif
    const int flags = (save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                            : juce::FileBrowserComponent::openMode)
                      | juce::FileBrowserComponent::canSelectFiles;
    OpenChooser::Launch(owner, title, start, patterns, flags, std::move(answer));
}

void AsyncPopups::ChooseFolder(juce::Component& owner, const std::string& title, const juce::File& start,
                               FileAnswer answer)
{
    if (gChooserPresenter != nullptr)
    {
        gChooserPresenter->Present(title, start, "*", false, Guarded<const juce::File&>(owner, 0, std::move(answer)));
        return;
    }
#ifdef VELQUIN_TEST_CHOOSER_ANSWERS
    if (AnswerFromTestList(title, Guarded<const juce::File&>(owner, 0, answer)))
        return;
#endif
    OpenChooser::Launch(owner, title, start, "*",
                        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                        std::move(answer));
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
