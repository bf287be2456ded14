#pragma once
// A one-line text entry: a smart component around a JUCE text editor that covers it. The drawable's text
// (ADrawable::GetText) always holds what the editor shows, typed or set.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class TextBox : public DeclarativeUI::SmartComponent, private juce::TextEditor::Listener
{
public:
    explicit TextBox(const std::string& name);
    ~TextBox() override;

    // "textbox": a plain text box (a parameter binding is not read here).
    static TextBox* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    // Sets the text shown and edited; an empty text empties the box.
    void SetText(const std::string& text) override;
    // What the editor holds now, typed or set (the editor reports typing only later).
    const std::string& GetText() const override;
    juce::TextEditor& GetEditor() { return mEditor; }

    void resized() override;
    void Draw(juce::Graphics& g) override;

private:
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;

    juce::TextEditor mEditor;
    mutable std::string mShown;
};

} // namespace Velquin::JuceVelquinLib
