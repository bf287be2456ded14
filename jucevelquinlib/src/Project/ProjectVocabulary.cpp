/*
 * Defines the strings that the project code shares with the GUI, the disk and the project list
 * file, so that each spelling exists once. The include does more than make the names visible: a
 * const at namespace scope is local to its source file unless an earlier extern declaration says
 * otherwise. The strings are built during static initialisation, so a global constructor in
 * another source file must not read them, as the order between source files is unspecified.
 */
#include "jucevelquinlib/src/Project/ProjectVocabulary.h"

namespace Velquin::JuceVelquinLib {

const std::string kProjectSavePopupName = "ProjectSavePopup";
const std::string kProjectMainPanelName = "Project Main Panel";
const std::string kProjectListName = "Project List";
// ASCII with neither slash nor backslash, so typed text cannot form a path. It filters single
// characters only: a leading space or a trailing dot passes here, though the manager's tests
// expect such names to be refused.
const std::string kProjectNameAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";

const std::string kProjectsFolderName = "projects";
const std::string kProjectInfoFileName = "project_info.xml";
const std::string kProjectExtension = ".pelconcert";
// Must stay below kProjectExtension, since strings in one source file are built in order of
// definition.
const std::string kProjectFilePattern = "*" + kProjectExtension;
const std::string kProjectTempFolderName = "tmp";
const std::string kProjectLoadFolderName = "tmp_loadproject";
const std::string kProjectTempArchiveName = "tmp.part";
const std::string kProjectReservedFolderName = "reserved";
const std::string kDemoProjectName = "Demo Concert";
const std::string kDemoProjectStashSuffix = "_tmp";
const std::string kUnsavedProjectText = "New Concert (unsaved)";

const std::string kProjectInfoProjectNode = "project";
const std::string kProjectInfoCurrentNode = "current";
const std::string kProjectInfoName = "name";
const std::string kProjectInfoDate = "date";
const std::string kProjectInfoChanged = "set-as-changed";

const std::string kSlotSaveProject = "SaveProject";
const std::string kSlotSaveProjectAs = "SaveProjectAs";
const std::string kSlotImportProject = "ImportProject";
const std::string kSlotNewProject = "NewProject";
const std::string kSlotLoadDemoProject = "LoadDemoProject";
const std::string kSlotRestoreUserDemoProject = "RestoreUserDemoProject";
const std::string kSlotShowCurrentConcertMenu = "ShowCurrentConcertMenu";
const std::string kSignalShouldOpenPlaylistView = "ShouldOpenPlaylistView";
const std::string kSignalShouldClosePlaylistView = "ShouldClosePlaylistView";
const std::string kSignalGoOnStage = "GoOnStage";
const std::string kSlotOpenPlaylistView = "OpenPlaylistView";
const std::string kSlotClosePlaylistView = "ClosePlaylistView";
const std::string kProjectListSeparatorColour = "separator-color";
const std::string kProjectListTextHoverColour = "text-hover-color";
const std::string kProjectListTextActiveColour = "text-active-color";

} // namespace Velquin::JuceVelquinLib
