#include "jucevelquinlib/src/widgets/TextBox.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

TextBox::TextBox(const std::string& name) : SmartComponent(name)
{
    mEditor.setMultiLine(false);
    mEditor.setReturnKeyStartsNewLine(false);
    mEditor.addListener(this);
    addAndMakeVisible(mEditor);
}

TextBox::~TextBox()
{
    mEditor.removeListener(this);
}

TextBox* TextBox::Create(XmlNode* node, const std::string& name, XmlBuildContext&)
{
    if (node->first_attribute("param") != nullptr)
        VLOG(LogChannel::kGui, CLog::kWarning, name + ": the text box is not bound to its parameter");
    return new TextBox(name);
}

void TextBox::SetText(const std::string& text)
{
    if (mEditor.getText().toStdString() != text)
        mEditor.setText(juce::String::fromUTF8(text.c_str()), juce::dontSendNotification);
    SmartComponent::SetText(text);
}

const std::string& TextBox::GetText() const
{
    mShown = mEditor.getText().toStdString();
    return mShown;
}

void TextBox::resized()
{
    SmartComponent::resized();
    mEditor.setBounds(getLocalBounds());
    mEditor.applyFontToAllText(GetEffectiveFont(), true);
    mEditor.setColour(juce::TextEditor::textColourId, GetTextColour().withAlpha(1.0f));
}

void TextBox::Draw(juce::Graphics&)
{
    // The editor draws the box.
}

void TextBox::textEditorTextChanged(juce::TextEditor& editor)
{
    SmartComponent::SetText(editor.getText().toStdString());
}

void TextBox::textEditorReturnKeyPressed(juce::TextEditor&)
{
    NotifyListeners([this](ISmartComponentListener& l) { l.onSmartComponentReturnKeyPressed(this); });
}

} // namespace Velquin::JuceVelquinLib
