#pragma once
// The toolbar's MIDI learn configurations: a menu button whose menu saves the current assignments under a
// name (asked in the GUI's save popup), deletes the current configuration, imports a configuration file,
// exports the current one and selects one of the user's; a label shows the current name. Refusals and
// confirmations go through the editor's message popup. Switching configurations announces the old
// assignments as gone, then the new ones, so that every control's learn label follows.
// The menu and the file choosers are asynchronous (nothing here waits in a loop of its own) and close with
// this component.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class Button;
class IMidiAssignmentManager;
class MessagePopup;
class TextBox;

class VelquinToolbarMidiConfig : public DeclarativeUI::SmartComponent,
                                 public DeclarativeUI::IViewControlled,
                                 public DeclarativeUI::ISmartComponentListener,
                                 public juce::TextEditor::Listener,
                                 private juce::Timer
{
public:
    enum MenuId : int
    {
        kSaveId = 1,
        kDeleteId = 2,
        kImportId = 3,
        kExportId = 4,
        kFirstConfigId = 5,
    };
    static constexpr int kEditModeDelayMs = 500;

    VelquinToolbarMidiConfig(const std::string& name, IMidiAssignmentManager* manager,
                             DeclarativeUI::IParameterControllerGenerator* generator, std::string extension);
    ~VelquinToolbarMidiConfig() override;

    // "toolbar_midiconfig": "extension" (through the string aliases) is the file pattern of the choosers.
    static VelquinToolbarMidiConfig* Create(const std::string& name, XmlNode* node, IMidiAssignmentManager* manager,
                                            DeclarativeUI::XmlBuildContext& context);

    void UpdateAfterChildrenLoading() override;
    // Throws std::runtime_error when the save popup or the message popup is missing.
    void InitAfterAllGUILoaded(juce::Component* root) override;
    using DeclarativeUI::ISmartComponentListener::InitAfterAllGUILoaded;
    void UpdateViewFromModel(std::int32_t) override {}
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;

    // Logs the current assignments, then opens the menu at the menu button; its answer comes later.
    void ShowMenu();
    // The menu as it is now (built anew each time).
    juce::PopupMenu BuildMenu() const;
    // Carries out a menu answer (0: dismissed).
    void HandleMenuResult(int id);

    void ConfirmSave();
    void CancelSave();
    void ValidateAndSave();
    bool SaveConfig();
    bool DeleteCurrentConfig();
    void AnnounceUnassignments();
    void AnnounceAssignments();
    void UpdateConfigNameLabel();

    // What the choosers run with the file picked. The export is written beside the target and renamed
    // over it, so that a failed write leaves the old file whole; false when nothing was exported.
    bool ImportFromFile(const std::string& path);
    bool ExportToFile(const std::string& path);

    const std::string& GetExtension() const { return mExtension; }
    std::string GetFilePattern() const { return mExtension.empty() ? "*" : "*." + mExtension; }
    Button* GetMenuButton() const { return mMenuButton; }
    JuceVelquinLib::TextBox* GetNameBox() const;
    DeclarativeUI::SmartComponent* GetSavePopup() const { return mSavePopup; }

private:
    void timerCallback() override;
    void Announce(std::int32_t paramId, std::int32_t cc, std::int32_t channel, float min, float max, bool relative);
    // Calls `visit` (cc, channel, parameter) for every assignment of the current user configuration, cc
    // outermost.
    template <typename Visit>
    void ForEachAssignment(Visit&& visit) const;

    std::string mExtension;
    IMidiAssignmentManager* mManager;                   // not owned
    Button* mMenuButton = nullptr;                      // the tree's
    DeclarativeUI::SmartComponent* mConfigNameLabel = nullptr;
    DeclarativeUI::SmartComponent* mSavePopup = nullptr;
    Button* mCancelButton = nullptr;
    Button* mOkButton = nullptr;
    // The save popup's parts may go before this component does: the box is asked whether it still lives.
    juce::Component::SafePointer<JuceVelquinLib::TextBox> mNameBox;
    MessagePopup* mMessagePopup = nullptr;
};

} // namespace Velquin::JuceVelquinLib
