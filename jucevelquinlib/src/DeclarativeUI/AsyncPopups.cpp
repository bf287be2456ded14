#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"

#include <exception>
#include <utility>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

namespace {

AsyncPopups::MenuPresenter* gMenuPresenter = nullptr;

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

// Closes an open menu when its owner goes or stops showing (its editor closed: a host may keep the view
// for a later open). JUCE's deletion check only empties the answer and leaves the window open, pointing
// at the editor's look and feel, which may go before the window does.
class MenuWithOwner : private juce::ComponentListener, private juce::Timer
{
public:
    explicit MenuWithOwner(juce::Component& owner) : mOwner(&owner) { owner.addComponentListener(this); }
    ~MenuWithOwner() override
    {
        stopTimer();
        if (mOwner != nullptr)
            mOwner->removeComponentListener(this);
    }
    MenuWithOwner(const MenuWithOwner&) = delete;
    MenuWithOwner& operator=(const MenuWithOwner&) = delete;

    void SetWindow(juce::Component* window)
    {
        mWindow = window;
        startTimerHz(20);
    }

private:
    void componentBeingDeleted(juce::Component& component) override
    {
        component.removeComponentListener(this);
        mOwner = nullptr;
        Close();
    }

    void timerCallback() override
    {
        if (mWindow == nullptr)
            stopTimer();
        else if (mOwner == nullptr || !mOwner->isShowing())
            Close();
    }

    // As the menu's own dismissal does; the modal manager answers 0 and deletes the window later, so it
    // lets go of the look and feel now.
    void Close()
    {
        stopTimer();
        if (juce::Component* window = mWindow.getComponent())
        {
            window->setVisible(false);
            window->setLookAndFeel(nullptr);
            window->exitModalState(0);
        }
        mWindow = nullptr;
    }

    juce::Component::SafePointer<juce::Component> mOwner;
    juce::Component::SafePointer<juce::Component> mWindow;
};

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
}

void AsyncPopups::ShowPopupMenu(juce::Component& owner, juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                Answer answer)
{
    auto closer = std::make_shared<MenuWithOwner>(owner);
    juce::ModalComponentManager& modal = *juce::ModalComponentManager::getInstance();
    const int before = modal.getNumModalComponents();
    menu.showMenuAsync(options, [closer, answer = std::move(answer)](int result) {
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
    Answer guarded = Guarded<int>(owner, 0, std::move(answer));
    juce::ModalComponentManager::getInstance()->attachCallback(
        window, juce::ModalCallbackFunction::create([guarded](int result) { guarded(result); }));
}

void AsyncPopups::ChooseFile(juce::Component& owner, const std::string& title, const juce::File& start,
                             const std::string& patterns, bool save, FileAnswer answer)
{
    // The chooser lives in its own answer until it has answered.
    auto chooser = std::make_shared<juce::FileChooser>(juce::String::fromUTF8(title.c_str()), start,
                                                       juce::String::fromUTF8(patterns.c_str()), false);
    FileAnswer guarded = Guarded<const juce::File&>(owner, 0, std::move(answer));
    const int flags = (save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                            : juce::FileBrowserComponent::openMode)
                      | juce::FileBrowserComponent::canSelectFiles;
    chooser->launchAsync(flags, [chooser, guarded](const juce::FileChooser& done) { guarded(done.getResult()); });
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
