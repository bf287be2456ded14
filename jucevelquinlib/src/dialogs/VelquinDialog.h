#pragma once
// A dialog in a desktop window of its own: a description, text editors with labels on their left and a
// right-aligned row of text buttons, each button and editor with a callback that gets the dialog. Each
// showing makes a window (TempDialog) around the dialog, transient for the editor's window, and deletes it
// at closing; while it is open a panel over the component the dialog was declared in takes the clicks (and
// may darken it). At closing the editors' texts are stored under their names for GetAttributeValue.
// Modal means answered by callback (no modal loop): the result (a button's index, -1 for the close
// button or Hide, 0 for an Escape that no text editor took) reaches the callback after the values were
// stored and the window went.
// A callback that is empty does nothing (a button's keeps the dialog open); one that throws is logged.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <boost/signals2.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class UIBuilder;
class XmlBuildContext;
} // namespace DeclarativeUI

class VelquinDialog : public DeclarativeUI::SmartComponent,
                      public juce::ComboBox::Listener,
                      public juce::TextEditor::Listener,
                      public juce::Button::Listener,
                      public juce::ComponentListener,
                      public juce::MessageListener
{
public:
    using Callback = std::function<bool(VelquinDialog*)>;
    using ResultCallback = std::function<void(int result)>;

    static constexpr int kClosed = -1;
    static constexpr std::uint32_t kDefaultWindowColour = 0xFF27272Du;

    struct ButtonEntry
    {
        juce::TextButton* button = nullptr;
        Callback callback;
    };
    struct EditorEntry
    {
        juce::TextEditor* editor = nullptr;
        Callback callback;
    };

    class TempDialog : public juce::DialogWindow
    {
    public:
        TempDialog(const juce::String& title, juce::Colour background, VelquinDialog* owner, bool alwaysOnTop);
        void paint(juce::Graphics& g) override;
        void closeButtonPressed() override;
        // Escape hides the window: a modal showing ends with 0, without Hide or "ButtonClosePressed".
        bool escapeKeyPressed() override;
        void resized() override;

    private:
        VelquinDialog* mOwner;
    };

    VelquinDialog(const std::string& name, int width, int height, juce::Component* centreAround, bool alwaysOnTop);
    ~VelquinDialog() override;

    // The factory of "dialog". Throws CException without "window-title".
    static VelquinDialog* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    void AddButton(const juce::String& text, Callback callback);
    // At most 32 characters; the name check's maximum becomes 32.
    void AddTextEditor(const std::string& name, const std::string& labelText, const std::string& initialText,
                       Callback callback);
    // Height -1: the rest of the dialog above the button row.
    virtual void SetDescription(const juce::String& text, int height);
    virtual void SetDescriptionBold(const juce::String& text);
    virtual void OnDialogButtonClicked(juce::Component* component);

    // Throws CException when the parent is not a smart component.
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void Show(const std::string& text) override;
    void Hide(const std::string& text) override;

    // Returns at once; `onResult` gets the result once the dialog has closed.
    void ShowModal(ResultCallback onResult);
    void ShowNonModal();
    void StoreValues();
    // Empty, with an error logged, for a name never stored.
    std::string GetAttributeValue(const std::string& name) const;

    // ---- JUCE ----
    void comboBoxChanged(juce::ComboBox*) override {}
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor&) override {}
    void buttonClicked(juce::Button* button) override;
    void componentVisibilityChanged(juce::Component& component) override;
    void handleMessage(const juce::Message& message) override;

    // ---- Read by tests and derived dialogs ----
    TempDialog* GetWindow() const { return mWindow.get(); }
    DeclarativeUI::SmartComponent& GetPanel() { return mTransparentPanel; }
    juce::Label& GetDescription() { return mDescription; }
    const std::vector<ButtonEntry>& GetButtons() const { return mButtons; }
    const std::vector<EditorEntry>& GetEditors() const { return mEditors; }
    const std::vector<juce::Label*>& GetLabels() const { return mLabels; }
    const std::string& GetTitle() const { return mTitle; }
    bool IsModal() const { return mModal; }
    bool IsAlwaysOnTop() const { return mAlwaysOnTop; }
    std::int32_t GetEditLength() const { return mEditLength; }
    std::int32_t GetEditPadding() const { return mEditPadding; }

protected:
    // Runs a callback as a JUCE callback may: empty does nothing (false), a throw is logged (false).
    bool RunCallback(const Callback& callback, const char* what);
    // The index's button ends a modal showing when its callback returns true.
    void ClickButton(std::size_t index);
    void SetBackdrop(juce::Colour colour);

    std::int32_t mHorizontalMargin = 10;
    std::int32_t mButtonSpacing = 20;
    std::int32_t mEditPadding = 100;
    std::int32_t mVerticalMargin = 5;
    std::int32_t mButtonRowHeight = 32;
    bool mModal = true;
    std::string mTitle;
    std::vector<ButtonEntry> mButtons;
    juce::Label mDescription;
    std::int32_t mEditLength = 128;
    std::vector<EditorEntry> mEditors;
    std::vector<bool> mSkipValidation;
    std::vector<juce::Label*> mLabels;
    juce::Component* mCentreAround = nullptr;
    std::vector<juce::TextEditor*> mEditorOrder;
    std::unordered_map<std::string, std::string> mValues;

private:
    class Panel : public DeclarativeUI::SmartComponent
    {
    public:
        using SmartComponent::SmartComponent;
        void SetFill(juce::Colour colour);
    };
    class CloseNonModalMessage : public juce::Message
    {
    };

    void OpenWindow(juce::Colour background);
    // The editor component whose window the dialog's window stays above.
    juce::Component* Anchor() const;
    // Takes the window away and hides what showing opened; false when there was none.
    bool DetachWindow();
    // The same, then "IsNotVisible".
    void CloseWindow();

    std::unique_ptr<TempDialog> mWindow;
    DeclarativeUI::SmartComponent* mPanelParent = nullptr;
    Panel mTransparentPanel;
    bool mAlwaysOnTop;
    boost::signals2::signal<void()> mClosePressed;
    juce::Colour mWindowColour{0xFF27272Du};
    bool mShowingModal = false;
    std::uint64_t mShowings = 0;
    ResultCallback mOnResult;
};

} // namespace Velquin::JuceVelquinLib
