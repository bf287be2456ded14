#pragma once
// A text box bound to one parameter: a data parameter holds the text itself ("string", "filename",
// "limited-string") or a 32-bit number ("dec", "hex", four bytes, least significant first); a discrete
// parameter's item index, plus "discrete-offset", is shown and typed as a number.
// Typing opens one edit gesture at the first committed change; Return, Escape, a press elsewhere, any other
// loss of focus, disabling, a move to another parameter and destruction close it. Changes from the model never go back to it.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/widgets/TextBox.h"

#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

class TextBoxControlled : public TextBox, public DeclarativeUI::IViewControlled
{
public:
    TextBoxControlled(const std::string& name, const TextBoxAttributes& attributes,
                      DeclarativeUI::IParameterControllerGenerator* generator, std::int32_t paramId);
    ~TextBoxControlled() override;

    // The bytes a data parameter stores for the text: the text types their UTF-8 bytes, the number types
    // the four bytes of the number (empty, logged, when the text is not a number).
    static std::string EncodeText(const std::string& text, TextBoxDataType type);

    // Shows the current parameter's value, whatever id is given.
    void UpdateViewFromModel(std::int32_t paramId) override;
    void NotifyEditFinished(bool validated) override;
    void NotifyTextChanged() override;
    void enablementChanged() override;
    // A gesture open while the box moves to another parameter ends on the one it began on.
    void OnParamIdChanging(std::size_t index) override;

    bool IsGestureOpen() const { return mGestureOpen; }

protected:
    void textEditorFocusLost(juce::TextEditor& editor) override;

private:
    // The text types keep text; the number types keep a number, also in a data parameter.
    bool HoldsText() const { return GetDataType() <= TextBoxDataType::LimitedString; }
    std::string TextOfModel();
    void WriteData(DeclarativeUI::IParameterController& controller);
    void WriteDiscrete(DeclarativeUI::IParameterController& controller);
    void EndGesture();

    bool mGestureOpen = false;
};

} // namespace Velquin::JuceVelquinLib
