#pragma once
// The project panel of the preset browser ("project-panel", found as "Project Main Panel"): no content of
// its own, slots for the GUI's buttons (new, save, save as, import, the concert menu, the demo and its
// undo), the current project's name on "Open Project List", the concert menu that mixes project and
// playlist commands, and the names asked through the "ProjectSavePopup". Refusals and questions go to the
// shared "MessagePopup". Without a project manager (this product's browser hands out none) it does
// nothing. The panel registers itself as the manager's panel view and leaves it when it goes; menus,
// choosers and popup answers act on what was taken when they opened, and do nothing once the panel is gone.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/Project/ProjectManager.h"

#include <functional>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class Button;
class IPresetManager;
class MessagePopup;
class PlaylistController;
class ProjectList;
class ProjectSavePopup;

namespace BrowserViews {
class PlaylistComponent;
}

class ProjectComponent : public DeclarativeUI::SmartComponent, public IProjectPanelView
{
public:
    // Concert menu ids.
    enum MenuId : int
    {
        kSaveAs = 1,
        kRename,
        kRevert,
        kImport,
        kExport,
        kDelete,
        kSavePresetAs,
        kExportPlaylists,
        kBypassAutosave,
        kUpdatePreset,
    };
    static constexpr std::size_t kShownNameBytes = 22;
    static constexpr std::size_t kCutNameBytes = 19;

    // Throws std::runtime_error "The preset Browser Controller hasn't been created yet" without one.
    ProjectComponent(const std::string& name, IPresetManager* presetManager);
    ~ProjectComponent() override;

    // --- IProjectPanelView
    void SetProjectName(const std::string& name) override;
    void AskConfirmation(const std::string& message, std::function<bool()> action) override;
    PresetBrowserController* GetPresetBrowserController() override;

    // Throws std::runtime_error without a browser controller.
    PlaylistController& GetPlaylistController();

    // --- The requests (the slots').
    void SaveProject();
    // False when the current project could not be saved; a new one goes to "Save As" (true).
    bool SaveCurrentProject();
    void SaveProjectAs();
    void NewProject();
    void ImportProject();
    void ShowCurrentConcertMenu();
    // Saves under the name, or the first free name + " (n)"; false when refused or the save failed.
    bool SaveUnderNewName(const std::string& name);

    // --- The save popup's answers.
    void OnSaveAsNameChosen(const std::string& name);
    void OnNewProjectNameChosen(const std::string& name);
    void OnRenameNameChosen(const std::string& name, const std::string& oldName);

    void UpdateAfterChildrenLoading() override;
    // Throws std::runtime_error when "MessagePopup", "Project List" or "Playlists Filter" is missing.
    void InitAfterAllGUILoaded(juce::Component* root) override;

    ProjectManager* GetProjectManager() const { return mProjectManager; }
    ProjectSavePopup* GetSavePopup() const { return mSavePopup; }
    ProjectList* GetProjectList() const { return mProjectList; }
    Button* GetOpenListButton() const { return mOpenListButton; }

private:
    void RunMenuAnswer(int id, const std::string& name, bool bypassed);
    void Refuse(const std::string& text);
    // Refreshes the list and selects the one project that `after` holds beyond `before`.
    void SelectAdded(const std::vector<std::string>& before, const std::vector<std::string>& after);
    // Runs a request of the GUI; a throw is logged and dropped.
    void Guarded(const std::string& what, const std::function<void()>& call);

    ProjectManager* mProjectManager = nullptr;
    IPresetManager* mPresetManager = nullptr;
    DeclarativeUI::SmartComponent* mConcertMenuButton = nullptr;
    DeclarativeUI::SmartComponent* mSaveShadower = nullptr;
    MessagePopup* mMessagePopup = nullptr;
    ProjectSavePopup* mSavePopup = nullptr;
    ProjectList* mProjectList = nullptr;
    BrowserViews::PlaylistComponent* mPlaylistComponent = nullptr;
    Button* mOpenListButton = nullptr;
};

} // namespace Velquin::JuceVelquinLib
