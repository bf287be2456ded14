/*
 * Builds a question dialog on VelquinDialog and puts a name check between the OK click and the
 * base class. Return and Escape in an editor are turned into clicks on the OK and Cancel buttons,
 * so they take the same path through buttonClicked as the mouse. A refused name shows its reason
 * and disables OK, and later typing enables it again.
 */
#include "jucevelquinlib/src/dialogs/OkCancelDialog.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"

#include <cstring>
#include <utility>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kSource[] = "dialogs/OkCancelDialog";
constexpr char kNameCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";

std::string OrDefault(const std::string& text, const char* fallback)
{
    return text.empty() ? std::string(fallback) : text;
}

} // namespace

// Length is tested first, then emptiness, then the characters, so a name with several problems
// reports the first of these. A name of exactly maxLength bytes passes.
bool IsValidConfigName(const std::string& name, int maxLength, std::string& message)
{
    if (static_cast<long long>(name.size()) > maxLength)
    {
        message = "The name's length cannot exceed " + FormatNumber(maxLength, NumberFormat::kFixed, 0) + " characters";
        return false;
    }
    if (name.empty())
    {
        message = "Please enter a name for this config";
        return false;
    }
    // strchr also finds the terminating zero of the list, so an embedded '\0' would pass without
    // its own test.
    for (const char c : name)
        if (c == '\0' || std::strchr(kNameCharacters, c) == nullptr)
        {
            message = "Please use alphanumeric characters or any of ' _-.&(){}[]'";
            return false;
        }
    return true;
}

OkCancelDialog::OkCancelDialog(const std::string& title, const juce::String& description, Callback okCallback,
                               const std::string& okText, const std::string& cancelText, void*,
                               Callback dontShowCallback, const std::string& dontShowText)
    : VelquinDialog(title, 400, 200, nullptr, true)
{
    SetDescription(description, -1);
    // The order of the three AddButton calls gives the buttons their indices and must match
    // kDontShowButton, kCancelButton and kOkButton.
    AddButton(juce::String::fromUTF8(OrDefault(dontShowText, "Don't show this again").c_str()),
              std::move(dontShowCallback));
    AddButton(juce::String::fromUTF8(OrDefault(cancelText, "Cancel").c_str()), [](VelquinDialog*) { return true; });
    AddButton(juce::String::fromUTF8(OrDefault(okText, "Ok").c_str()), std::move(okCallback));
    GetButton(kDontShowButton)->setVisible(false);
}

OkCancelDialog* OkCancelDialog::Create(XmlNode* node, const std::string& name, XmlBuildContext&)
{
    // Checked before the dialog is allocated, so the throw leaves nothing behind.
    const XmlAttribute* title = node->first_attribute("window-title");
    if (title == nullptr)
        throw CException(std::string("Attribute (") + "window-title" + ") required not defined", kSource, __LINE__);
    const XmlAttribute* label = node->first_attribute("label");
    const std::string description = label != nullptr ? std::string(label->value(), label->value_size()) : "";
    const auto accept = [](VelquinDialog*) { return true; };
    auto* dialog = new OkCancelDialog(name, juce::String::fromUTF8(description.c_str()), accept, std::string(),
                                      std::string(), nullptr, accept, std::string());
    // The constructor received the element's name as its title; the window title replaces it here.
    dialog->mTitle = std::string(title->value(), title->value_size());
    return dialog;
}

void OkCancelDialog::SetDescriptionBold(const juce::String& text, bool enableOk)
{
    GetButton(kOkButton)->setEnabled(enableOk);
    VelquinDialog::SetDescriptionBold(text);
}

bool OkCancelDialog::ValidateName(const std::string& name)
{
    std::string message;
    if (IsValidConfigName(name, mEditLength, message))
        return true;
    SetDescriptionBold(juce::String::fromUTF8(message.c_str()), false);
    return false;
}

// Text that becomes empty leaves OK as it was; the click itself still checks the name.
void OkCancelDialog::textEditorTextChanged(juce::TextEditor& editor)
{
    if (!editor.getText().isEmpty())
        GetButton(kOkButton)->setEnabled(true);
}

void OkCancelDialog::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    if (editor.getText().isEmpty())
        return;
    juce::TextButton* ok = GetButton(kOkButton);
    // JUCE ignores a triggered click on a disabled button, so OK is enabled first. Return can thus
    // retry a name that was just refused.
    ok->setEnabled(true);
    ok->triggerClick();
}

void OkCancelDialog::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    GetButton(kCancelButton)->triggerClick();
}

void OkCancelDialog::buttonClicked(juce::Button* button)
{
    if (button != GetButton(kOkButton))
    {
        VelquinDialog::buttonClicked(button);
        return;
    }
    // The values are stored before the check, so this happens for a refused click too.
    StoreValues();
    // The first bad name ends the click and its reason is the one shown. mSkipValidation runs
    // parallel to mEditors.
    for (std::size_t i = 0; i < mEditors.size(); ++i)
    {
        if (mSkipValidation[i])
            continue;
        if (!ValidateName(mEditors[i].editor->getText().toStdString()))
            return;
    }
    VelquinDialog::buttonClicked(button);
}

} // namespace Velquin::JuceVelquinLib
