#pragma once
// Menus, dialogs and file choosers that answer by callback: the plug-in's JUCE runs no modal loop, so
// nothing may wait for a choice. The answer reaches its owner only while the owner lives (a gone owner
// gets nothing); what the popup shows (custom rows, dialog content) lives until the answer. A throw from
// an answer is logged and dropped. The popups are JUCE's own windows, opaque and in front of the editor.
// Thread: message.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

// One menu to show and what its rows need.
struct MenuRequest
{
    juce::PopupMenu menu;
    juce::Rectangle<int> targetArea; // screen coordinates; empty: at the mouse
    int maxColumns = 0;              // 0: as many as fit
    int standardItemHeight = 0;      // 0: the look and feel's
    std::vector<std::unique_ptr<juce::Component>> rows; // custom rows, kept until the answer
    // Once JUCE's window holds its own copy, the menu is handed here (a large one can then be freed off the
    // message thread); empty: it goes with the request, after the answer.
    std::function<void(juce::PopupMenu menu)> release;
};

class AsyncPopups
{
public:
    // The chosen menu id (0: dismissed by Escape or a click outside), or a dialog's exit code.
    using Answer = std::function<void(int result)>;
    using FileAnswer = std::function<void(const juce::File& file)>; // empty file: cancelled

    // What shows the menus: JUCE's menu window unless a stand-in is set (tests, headless tools). It gets
    // an answer that already checks the owner.
    class MenuPresenter
    {
    public:
        virtual ~MenuPresenter() = default;
        virtual void Present(const std::shared_ptr<MenuRequest>& request, juce::Component& owner, Answer answer) = 0;
    };

    // What answers the file choosers: JUCE's chooser unless a stand-in is set (tests, headless tools). It
    // gets an answer that already checks the owner.
    class ChooserPresenter
    {
    public:
        virtual ~ChooserPresenter() = default;
        virtual void Present(const std::string& title, const juce::File& start, const std::string& patterns,
                             bool save, FileAnswer answer) = 0;
    };

    static void ShowMenu(juce::Component& owner, std::unique_ptr<MenuRequest> request, Answer answer);
    // A menu a widget builds with JUCE's own options: shown at once, closed (answer 0) when the owner goes or
    // stops showing, as ShowMenu's are. The answer is called as JUCE calls it, also after the owner went.
    static void ShowPopupMenu(juce::Component& owner, juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                              Answer answer);
    // A dialog window around `content` (owned by the window); the answer gets the code the content passes
    // to exitModalState on its dialog window, 0 when closed.
    static void ShowDialog(juce::Component& owner, std::unique_ptr<juce::Component> content, const std::string& title,
                           Answer answer);
    // Puts a window that the caller owns on the desktop, above the editor that holds `anchor` (transient
    // for its top-level window, so that the window manager keeps it over the host). Modal: the window takes
    // the modal state and the answer gets the code passed to its exitModalState, or 0 when the window went
    // first. Non-modal: shown and brought to the front; the answer is not called.
    static void ShowWindow(juce::Component& owner, juce::TopLevelWindow& window, juce::Component* anchor,
                           bool modal, Answer answer);
    // Where a chooser with no folder of its own starts: the documents folder, else the home folder (the
    // password database's when HOME is missing or relative); never the host's working folder.
    static juce::File DefaultChooserFolder();
    // `patterns` as JUCE's ("*.wav;*.aif"); `save` asks for a file to write.
    static void ChooseFile(juce::Component& owner, const std::string& title, const juce::File& start,
                           const std::string& patterns, bool save, FileAnswer answer);
    // A folder to open, as ChooseFile asks for a file. A stand-in answers it as an open chooser of "*".
    static void ChooseFolder(juce::Component& owner, const std::string& title, const juce::File& start,
                             FileAnswer answer);

    // Null puts JUCE's menu window back. Not owned.
    static void SetMenuPresenter(MenuPresenter* presenter);
    // Null puts JUCE's chooser back. Not owned.
    static void SetChooserPresenter(ChooserPresenter* presenter);
};

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
