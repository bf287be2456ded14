#pragma once
// A dialog window asking a question with OK and Cancel, whose text editors hold names: OK goes through
// only when every name passes IsValidConfigName; otherwise the reason shows in bold red in place of the
// description and OK stays disabled until the text changes. Its buttons are 0 "Don't show this again"
// (hidden, keeping its place in the row), 1 Cancel and 2 OK; a modal showing ends with 1 for Cancel or
// Escape in an editor, 2 for OK accepted by its callback, -1 for the close button, 0 for Escape elsewhere.
// Thread: message; the clicks that Return and Escape trigger arrive through the message queue.
#include "jucevelquinlib/src/dialogs/VelquinDialog.h"

#include <string>

namespace Velquin::JuceVelquinLib {

// Non-empty, at most maxLength bytes, of letters, digits and " _-.&(){}[]'" only (so no character
// beyond ASCII). On failure `message` says why; it is untouched on success.
bool IsValidConfigName(const std::string& name, int maxLength, std::string& message);

class OkCancelDialog : public VelquinDialog
{
public:
    static constexpr int kDontShowButton = 0;
    static constexpr int kCancelButton = 1;
    static constexpr int kOkButton = 2;

    // Empty texts take "Ok", "Cancel" and "Don't show this again". The pointer argument is not read.
    OkCancelDialog(const std::string& title, const juce::String& description, Callback okCallback,
                   const std::string& okText, const std::string& cancelText, void* ignored,
                   Callback dontShowCallback, const std::string& dontShowText);

    // The factory of "okcanceldialog". Throws CException without "window-title".
    static OkCancelDialog* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    void SetDescriptionBold(const juce::String& text, bool enableOk);
    using VelquinDialog::SetDescriptionBold;
    // The check against the edit length; a failure shows its reason and disables OK.
    bool ValidateName(const std::string& name);

    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void buttonClicked(juce::Button* button) override;

    juce::TextButton* GetButton(int index) const
    {
        return mButtons[static_cast<std::size_t>(index)].button;
    }
};

} // namespace Velquin::JuceVelquinLib
