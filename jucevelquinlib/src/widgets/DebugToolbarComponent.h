#pragma once
// The designer's debug tools: the base of the toolbar's tools (a row of named fields that show and edit
// the component selected in the toolbar) and one such field, a label beside a text field.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

// A label named name + "_label" at (0, 0, 65, 30) and a text field at (65, 5, 50, 20).
class ComponentAttributeEditor : public DeclarativeUI::SmartComponent
{
public:
    static constexpr int kLabelWidth = 65;
    static constexpr int kHeight = 30;

    explicit ComponentAttributeEditor(const std::string& name);
    ~ComponentAttributeEditor() override;

    juce::TextEditor& GetTextEditor() { return mTextEditor; }
    const juce::TextEditor& GetTextEditor() const { return mTextEditor; }
    DeclarativeUI::SmartComponent& GetLabel() { return *mLabel; }
    void SetTextEditorWidth(int width);

private:
    std::unique_ptr<DeclarativeUI::SmartComponent> mLabel;
    juce::TextEditor mTextEditor;
};

class DebugToolbarComponent : public DeclarativeUI::ISmartComponentListener,
                              public DeclarativeUI::SmartComponent,
                              public juce::TextEditor::Listener
{
public:
    static constexpr int kMinEditorWidth = 115;

    explicit DebugToolbarComponent(const std::string& name);
    ~DebugToolbarComponent() override;

    // Refills the fields from the selection; empties them without one.
    virtual void RefreshFromComponent() = 0;

    // Set by the toolbar, which hears of the selection's end and clears it.
    void SetSelected(DeclarativeUI::SmartComponent* component) { mSelected = component; }
    DeclarativeUI::SmartComponent* GetSelected() const { return mSelected; }

    // Null when no field has the name.
    ComponentAttributeEditor* FindAttributeEditor(const std::string& name) const;
    // The field's text as an arithmetic expression without constants, truncated; 0 for an empty text or
    // no field. Throws CException for a text that is no expression or a value beyond an int.
    int GetIntValue(const std::string& name) const;
    const std::vector<std::unique_ptr<ComponentAttributeEditor>>& GetAttributeEditors() const
    {
        return mAttributeEditors;
    }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

protected:
    // Appends a field of that width (at least kMinEditorWidth) to the row and makes the tool as wide as the
    // row; `listen`: this tool hears the field's Return and focus changes.
    ComponentAttributeEditor& AddAttributeEditor(const std::string& name, int width, int textWidth, bool listen);
    // Sets a field's text, sending its change notice.
    void SetFieldText(const std::string& name, const std::string& text);

    DeclarativeUI::SmartComponent* mSelected = nullptr;
    std::vector<std::unique_ptr<ComponentAttributeEditor>> mAttributeEditors;
};

} // namespace Velquin::JuceVelquinLib
