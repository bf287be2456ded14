#pragma once
// The sound design tool's "Export" tab: five buttons start the exports of the selected pack as tasks of the
// sound designer (which refuses them while a task runs), and "Select Folder" chooses the folder they are
// written to, kept in the preferences. The folder chooser answers by callback; its answer applies only while
// the tab exists. Nothing thrown leaves a click or an answer: it is logged and shown with status 0.
// Thread: message.
#include "jucevelquinlib/src/SoundDesignManager/GUI/SDLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <string>

namespace Velquin::JuceVelquinLib::SoundDesignManager {

class SoundDesigner;

class TabExport : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr juce::uint32 kBackground = 0xFF27272Du;
    static constexpr juce::uint32 kButtonColour = 0xFF47464Du;
    static constexpr const char* kChooserTitle = "Choose a directory...";

    explicit TabExport(SoundDesigner& designer);
    ~TabExport() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    // In the order of the designer's export kinds: Yaml, InApp, CSV, comments, spelling issues.
    juce::TextButton& GetExportButton(int kind) { return mExportButtons.at(static_cast<std::size_t>(kind)); }
    juce::TextButton& GetFolderButton() { return mFolderButton; }
    juce::Label& GetFolderLabel() { return mFolderLabel; }

private:
    std::array<juce::TextButton*, 6> AllButtons();
    void ChooseFolder();
    void OnFolderChosen(const std::string& folder);

    std::array<juce::TextButton, 5> mExportButtons;
    juce::TextButton mFolderButton;
    juce::Label mFolderLabel;
    SoundDesigner& mDesigner;
    ToolLookAndFeel mLookAndFeel;
};

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
