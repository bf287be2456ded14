#include "jucevelquinlib/src/widgets/DebugToolbarComponent.h"

#include "basictools/CException.h"
#include "basictools/math/ArithmeticExpression.h"
#include "jucevelquinlib/src/AColour.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;

ComponentAttributeEditor::ComponentAttributeEditor(const std::string& name)
    : SmartComponent(name), mLabel(std::make_unique<SmartComponent>(name + "_label"))
{
    mLabel->SetText(name);
    mLabel->SetForegroundColour(AColour::Instance().GetColour(kPopupmenuText));
    mLabel->setBounds(0, 0, kLabelWidth, kHeight);
    addAndMakeVisible(mLabel.get());
    mTextEditor.setBounds(kLabelWidth, 5, 50, 20);
    addAndMakeVisible(mTextEditor);
}

ComponentAttributeEditor::~ComponentAttributeEditor()
{
    removeChildComponent(mLabel.get());
}

void ComponentAttributeEditor::SetTextEditorWidth(int width)
{
    mTextEditor.setSize(width, mTextEditor.getHeight());
}

DebugToolbarComponent::DebugToolbarComponent(const std::string& name)
    : ISmartComponentListener(name), SmartComponent(name)
{
}

DebugToolbarComponent::~DebugToolbarComponent()
{
    for (const auto& editor : mAttributeEditors)
    {
        editor->GetTextEditor().removeListener(this);
        removeChildComponent(editor.get());
    }
}

ComponentAttributeEditor* DebugToolbarComponent::FindAttributeEditor(const std::string& name) const
{
    for (const auto& editor : mAttributeEditors)
        if (editor->getName().toStdString() == name)
            return editor.get();
    return nullptr;
}

int DebugToolbarComponent::GetIntValue(const std::string& name) const
{
    const ComponentAttributeEditor* editor = FindAttributeEditor(name);
    const std::string text = editor != nullptr ? editor->GetTextEditor().getText().toStdString() : std::string();
    if (text.empty())
        return 0;
    const double value = ArithmeticExpression::evaluate(text, {});
    // Truncating a value beyond an int is undefined: such a text is as wrong as one that does not read.
    if (!std::isfinite(value) || value <= static_cast<double>(std::numeric_limits<int>::min()) - 1.0 ||
        value >= static_cast<double>(std::numeric_limits<int>::max()) + 1.0)
        VTHROW("Value out of range in expression " + text);
    return static_cast<int>(value);
}

ComponentAttributeEditor& DebugToolbarComponent::AddAttributeEditor(const std::string& name, int width,
                                                                    int textWidth, bool listen)
{
    int x = 0;
    for (const auto& editor : mAttributeEditors)
        x += editor->getWidth();
    auto editor = std::make_unique<ComponentAttributeEditor>(name);
    if (textWidth > 0)
        editor->SetTextEditorWidth(textWidth);
    editor->setBounds(x, 0, std::max(kMinEditorWidth, width), ComponentAttributeEditor::kHeight);
    if (listen)
        editor->GetTextEditor().addListener(this);
    addAndMakeVisible(editor.get());
    setSize(x + editor->getWidth(), ComponentAttributeEditor::kHeight);
    mAttributeEditors.push_back(std::move(editor));
    return *mAttributeEditors.back();
}

void DebugToolbarComponent::SetFieldText(const std::string& name, const std::string& text)
{
    if (ComponentAttributeEditor* editor = FindAttributeEditor(name))
        editor->GetTextEditor().setText(juce::String::fromUTF8(text.c_str()), true);
}

} // namespace Velquin::JuceVelquinLib
