#pragma once
// The names the project code exchanges with the GUI XML, the file system and project_info.xml.
// Thread: any (built at module load, read-only afterwards).
#include <string>

namespace Velquin::JuceVelquinLib {

// Components looked up by name in the built GUI.
extern const std::string kProjectSavePopupName;   // "ProjectSavePopup"
extern const std::string kProjectMainPanelName;   // "Project Main Panel"
extern const std::string kProjectListName;        // "Project List"
// What the save popup's name editor accepts, and its length limit.
extern const std::string kProjectNameAlphabet;
inline constexpr int kProjectNameMaxLength = 40;

// Folders and files.
extern const std::string kProjectsFolderName;     // "projects"
extern const std::string kProjectInfoFileName;    // "project_info.xml"
extern const std::string kProjectExtension;       // ".pelconcert"
extern const std::string kProjectFilePattern;     // "*.pelconcert"
extern const std::string kProjectTempFolderName;  // "tmp"
extern const std::string kProjectLoadFolderName;  // "tmp_loadproject"
extern const std::string kProjectTempArchiveName; // "tmp.part", an archive before it is renamed into place
extern const std::string kProjectReservedFolderName; // "reserved"
extern const std::string kDemoProjectName;        // "Demo Concert"
extern const std::string kDemoProjectStashSuffix; // "_tmp"
extern const std::string kUnsavedProjectText;     // "New Concert (unsaved)"

// project_info.xml.
extern const std::string kProjectInfoProjectNode; // "project"
extern const std::string kProjectInfoCurrentNode; // "current"
extern const std::string kProjectInfoName;        // "name"
extern const std::string kProjectInfoDate;        // "date"
extern const std::string kProjectInfoChanged;     // "set-as-changed"

// Slots of the project panel.
extern const std::string kSlotSaveProject;
extern const std::string kSlotSaveProjectAs;
extern const std::string kSlotImportProject;
extern const std::string kSlotNewProject;
extern const std::string kSlotLoadDemoProject;
extern const std::string kSlotRestoreUserDemoProject;
extern const std::string kSlotShowCurrentConcertMenu;
// Signals and slots of the project list, and its colour attributes.
extern const std::string kSignalShouldOpenPlaylistView;
extern const std::string kSignalShouldClosePlaylistView;
extern const std::string kSignalGoOnStage;
extern const std::string kSlotOpenPlaylistView;
extern const std::string kSlotClosePlaylistView;
extern const std::string kProjectListSeparatorColour; // "separator-color"
extern const std::string kProjectListTextHoverColour; // "text-hover-color"
extern const std::string kProjectListTextActiveColour; // "text-active-color"

} // namespace Velquin::JuceVelquinLib
