#pragma once
// The utilities tab's parameter name field: a click collects the names of the parameters presets store
// (TypeaheadNames) and typing shows, in a popup list on the desktop, every name holding the typed text.
// Choosing one puts it in the field. While the popup is shown the editor hears every mouse press on the
// desktop, and one outside the editor closes the popup; a 200 ms timer closes it once the focus has left
// both.
// Thread: message.
#include "jucevelquinlib/src/SoundDesignManager/ObserverSoundDesigner.h"
#include "jucevelquinlib/src/SoundDesignManager/TypeaheadNames.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::SoundDesignManager {

class SoundDesigner;

// The popup list of matching names: always on top and opaque, white on black, the selected row inverted.
class TypeaheadPopupMenu : public juce::Component, public juce::ListBoxModel
{
public:
    // currentText: a click on an item equal to it is ignored (the hint).
    explicit TypeaheadPopupMenu(const std::string& currentText);

    std::function<void(const std::string&)> mOnSelect;

    void SetItems(std::vector<std::string> items);
    const std::vector<std::string>& GetItems() const { return mItems; }
    juce::ListBox& GetList() { return mList; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent& event) override;
    void returnKeyPressed(int row) override;

private:
    juce::ListBox mList;
    std::vector<std::string> mItems;
    const std::string mCurrentText;
};

class TypeaheadEditor : public juce::Component,
                        public juce::TextEditor::Listener,
                        public juce::KeyListener,
                        public juce::Timer,
                        public ObserverSoundDesigner
{
public:
    static constexpr int kMaxRows = 15;
    static constexpr int kTimerMs = 200;

    explicit TypeaheadEditor(SoundDesigner& designer);
    ~TypeaheadEditor() override;

    void SetSlot(std::int32_t slot) { mNames.SetSlot(slot); }
    juce::TextEditor& GetField() { return mField; }
    TypeaheadPopupMenu* GetPopup() { return mPopup.get(); }
    const std::vector<std::string>& GetMatches() const { return mMatches; }

    void mouseDown(const juce::MouseEvent& event) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    using juce::Component::keyPressed;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    void focusLost(FocusChangeType cause) override;
    void resized() override;
    void timerCallback() override;

    void UpdatePopup();
    void HidePopup();

    void OnPackLoaded() override {}
    // On the "Utilities" tab with a pack of one product: loads the pack's first preset.
    void OnSoundDesignerChanged(const int& currentTab) override;

protected:
    virtual bool IsForegroundProcess() const;

private:
    // The popup leaves the screen now and goes at the next message: a choice is made inside its own
    // mouse or key handling, which must not delete the list still handling it.
    void DeletePopup();
    // component is owner or inside it.
    static bool Holds(const juce::Component* owner, const juce::Component* component);

    std::vector<std::string> mMatches;
    std::unique_ptr<TypeaheadPopupMenu> mPopup;
    TypeaheadNames mNames;
    juce::TextEditor mField;
    SoundDesigner& mDesigner;
    bool mListeningToDesktop = false;
};

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
