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
    // The deletion check closes the menu (answer 0) when the owner goes while it is open.
    juce::PopupMenu::Options options =
        juce::PopupMenu::Options().withDeletionCheck(owner).withMinimumWidth(0);
    options = shown->targetArea.isEmpty() ? options.withMousePosition()
                                          : options.withTargetScreenArea(shown->targetArea);
    if (shown->maxColumns > 0)
        options = options.withMaximumNumColumns(shown->maxColumns);
    if (shown->standardItemHeight > 0)
        options = options.withStandardItemHeight(shown->standardItemHeight);
    shown->menu.showMenuAsync(options, std::move(guarded));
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
