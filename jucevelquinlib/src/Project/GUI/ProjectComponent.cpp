/*
 * Turns the panel's button slots and popup answers into calls on the project manager, and shows
 * the current project's name and state in the GUI. A request enters through a slot under Guarded
 * and may ask for a name, a file or a menu choice; the callback then checks the answer and calls
 * the manager. The constructor obtains the manager and registers the panel with it, while the
 * widget pointers stay null until UpdateAfterChildrenLoading and InitAfterAllGUILoaded fill them.
 * After an import or a save under a new name, the project lists from before and after the call are
 * compared to find what to select.
 */
#include "jucevelquinlib/src/Project/GUI/ProjectComponent.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/PlaylistComponent.h"
#include "jucevelquinlib/src/PresetBrowser/PlaylistController.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/Project/GUI/ProjectList.h"
#include "jucevelquinlib/src/Project/GUI/ProjectSavePopup.h"
#include "jucevelquinlib/src/Project/GUI/ProjectViewSupport.h"
#include "jucevelquinlib/src/Project/ProjectVocabulary.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <memory>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

std::runtime_error Missing(const std::string& name)
{
    return std::runtime_error("Mandatory component " + name + " not found  in BrowserToolbarPreset");
}

// The first name at which `after` differs from `before`, or its last when `before` leads it; empty when
// none.
std::string AddedName(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    // Relies on both lists having the same order. With {A, C} before and {A, B, C} after, index 1
    // holds B against C, so B is returned; with {A} and {A, B}, index 1 is past the end of
    // `before`, which gives B as well.
    for (std::size_t i = 0; i < after.size(); ++i)
        if (i >= before.size() || after[i] != before[i])
            return after[i];
    return std::string();
}

} // namespace

ProjectComponent::ProjectComponent(const std::string& name, IPresetManager* presetManager)
    : SmartComponent(name), mPresetManager(presetManager)
{
    mProjectManager = GetBrowserController(presetManager).GetProjectManager();
    // The registered lambda outlives the constructor, so it holds slotName and request by value.
    // The inner lambda may capture by reference because it is used during the Guarded call.
    const auto slot = [this](const std::string& slotName, void (ProjectComponent::*request)()) {
        RegisterSlot<void()>(slotName, [this, slotName, request] { Guarded(slotName, [&] { (this->*request)(); }); });
    };
    slot(kSlotSaveProject, &ProjectComponent::SaveProject);
    slot(kSlotSaveProjectAs, &ProjectComponent::SaveProjectAs);
    slot(kSlotImportProject, &ProjectComponent::ImportProject);
    slot(kSlotNewProject, &ProjectComponent::NewProject);
    // The two demo requests have no method of their own in the panel, so they test the manager
    // inside the slot, at the time of the click.
    RegisterSlot<void()>(kSlotLoadDemoProject, [this] {
        Guarded(kSlotLoadDemoProject, [this] {
            if (mProjectManager)
                mProjectManager->LoadDemoProject();
        });
    });
    RegisterSlot<void()>(kSlotRestoreUserDemoProject, [this] {
        Guarded(kSlotRestoreUserDemoProject, [this] {
            if (mProjectManager)
                mProjectManager->RestoreUserDemoProject();
        });
    });
    slot(kSlotShowCurrentConcertMenu, &ProjectComponent::ShowCurrentConcertMenu);
    // From here on the manager holds a plain pointer to the panel; the destructor has to take it
    // back.
    if (mProjectManager)
        mProjectManager->SetProjectComponent(this);
}

ProjectComponent::~ProjectComponent()
{
    // Clears the registration only while it still points here: if another panel has registered
    // since, its entry must survive this one's end.
    if (mProjectManager && mProjectManager->GetProjectComponent() == this)
        mProjectManager->SetProjectComponent(nullptr);
}

// Joins the component's name and the request into the label for the log: a panel named "Main"
// running "Save As" gives "ProjectComponent Main Save As".
void ProjectComponent::Guarded(const std::string& what, const std::function<void()>& call)
{
    RunProjectGuarded("ProjectComponent " + getName().toStdString() + " " + what, call);
}

PresetBrowserController* ProjectComponent::GetPresetBrowserController()
{
    return FindBrowserController(mPresetManager);
}

PlaylistController& ProjectComponent::GetPlaylistController()
{
    // The cast is unchecked, so the browser controller must hand out an actual PlaylistController
    // here.
    return static_cast<PlaylistController&>(GetBrowserController(mPresetManager).GetPlaylistController());
}

void ProjectComponent::UpdateAfterChildrenLoading()
{
    // Both are looked up among the panel's own children and are optional; their users test for
    // null.
    mSaveShadower = GetChildByName("Save Current Project Shadower", true);
    mConcertMenuButton = GetChildByName("Current Concert Menu Button", true);
}

// Looks up the widgets that live outside the panel, starting from the root. A root that is no
// SmartComponent makes each lookup give null, which ends in the throw for "MessagePopup". The
// throws come before the name is shown, so a failed start leaves the button's text as it was.
void ProjectComponent::InitAfterAllGUILoaded(juce::Component* root)
{
    SmartComponent::InitAfterAllGUILoaded(root);
    auto* smartRoot = dynamic_cast<SmartComponent*>(root);
    const auto find = [smartRoot](const std::string& name) {
        return smartRoot ? smartRoot->GetChildByName(name, true) : nullptr;
    };
    // Optional, unlike the next three: without it the requests that ask for a name return early.
    mSavePopup = dynamic_cast<ProjectSavePopup*>(find(kProjectSavePopupName));
    if (!mSavePopup)
        VLOG(LogChannel::kGui, CLog::kWarning, "Component ", kProjectSavePopupName, " not found, projects are disabled.");
    mMessagePopup = dynamic_cast<MessagePopup*>(find("MessagePopup"));
    if (!mMessagePopup)
        throw Missing("MessagePopup");
    mProjectList = dynamic_cast<ProjectList*>(find(kProjectListName));
    if (!mProjectList)
        throw Missing(kProjectListName);
    mPlaylistComponent = dynamic_cast<BrowserViews::PlaylistComponent*>(find("Playlists Filter"));
    if (!mPlaylistComponent)
        throw Missing("Playlists Filter");
    mOpenListButton = dynamic_cast<Button*>(find("Open Project List"));
    if (mProjectManager)
    {
        // A project without a name is shown as kUnsavedProjectText, because SetProjectName takes
        // an empty name as a cue to switch the list button on.
        const std::string current = mProjectManager->ReadCurrentProjectName();
        SetProjectName(current.empty() ? kUnsavedProjectText : current);
    }
}

// Updates the save shadower and the button's text together. Without the list button it leaves the
// shadower alone too.
void ProjectComponent::SetProjectName(const std::string& name)
{
    if (!mOpenListButton)
        return;
    if (name.empty())
        mOpenListButton->SetToggleState(true);
    // A missing manager counts as modified for the shadower, but adds no star to the name below.
    const bool modified = !mProjectManager || mProjectManager->IsModified();
    if (mSaveShadower)
        mSaveShadower->setVisible(modified);
    // Lengths are in bytes, not characters. A 22-byte name is shown whole; a 30-byte ASCII name
    // becomes its first 19 bytes plus "...", 22 in all.
    std::string text = name;
    // Names may come from imported files, so any UTF-8: the cut keeps whole characters.
    if (text.size() > kShownNameBytes)
        text = text.substr(0, Utf8CutLength(text, kCutNameBytes)) + "...";
    // Added after the cut, so a long name cannot push the star out; the text may then reach 23
    // bytes.
    if (mProjectManager && mProjectManager->IsModified())
        text += "*";
    mOpenListButton->SetText(text);
    mOpenListButton->repaint();
}

// Asks whether to save before `action` goes on. "No" runs the action at once, "Yes" runs it after
// SaveCurrentProject has returned true. The bool that the action returns is not used. Without a
// message popup nothing is asked and the action does not run.
void ProjectComponent::AskConfirmation(const std::string& message, std::function<bool()> action)
{
    if (!mMessagePopup)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Warning");
    mMessagePopup->SetMessage(message);
    // The buttons' callbacks stay in the shared popup and may be called after the panel is gone,
    // so they hold this pointer, which turns null then, instead of `this`.
    const juce::Component::SafePointer<ProjectComponent> safe(this);
    mMessagePopup->SetButton(
        1, "No",
        [safe, action] {
            if (safe != nullptr)
                safe->Guarded("answer No", [&] { action(); });
            return true;
        },
        true);
    mMessagePopup->SetButton(
        0, "Yes",
        [safe, action] {
            if (safe == nullptr)
                return true;
            // A save that fails keeps the changes: what would drop them does not run.
            safe->Guarded("answer Yes", [&] {
                // The pointer is tested again after the save, since the panel may have gone while
                // the manager was at work.
                if (safe->SaveCurrentProject() && safe != nullptr)
                    action();
            });
            return true;
        },
        true);
    mMessagePopup->Show(std::string());
}

void ProjectComponent::Refuse(const std::string& text)
{
    ShowProjectRefusal(mMessagePopup, text);
}

// Gives the slot the void signature it needs; the result of the save is dropped here, while
// AskConfirmation uses it.
void ProjectComponent::SaveProject()
{
    SaveCurrentProject();
}

bool ProjectComponent::SaveCurrentProject()
{
    // With no manager there is nothing to save, which counts as success so that a caller waiting
    // on the result can go on.
    if (!mProjectManager)
        return true;
    // An empty name marks a project that has not been saved under a name yet, so it cannot be
    // saved in place.
    if (!mProjectManager->ReadCurrentProjectName().empty())
        return mProjectManager->SaveProject();
    VLOG(LogChannel::kInternal, CLog::kNotice, "Trying to save a new project. Redirecting to SaveAs.");
    SaveProjectAs();
    return true;
}

void ProjectComponent::SaveProjectAs()
{
    if (!mProjectManager || !mSavePopup)
        return;
    // Proposes the current name with " Copy" added: "Live" is offered as "Live Copy".
    mSavePopup->SetTexts(mProjectManager->GetCurrentProjectName() + " Copy", "Save As");
    mSavePopup->ShowWithCallback([safe = juce::Component::SafePointer<ProjectComponent>(this)](const std::string& name) {
        if (safe != nullptr)
            safe->Guarded("Save As", [&] { safe->OnSaveAsNameChosen(name); });
    });
    if (mProjectList)
        mProjectList->Refresh();
}

// A taken name is refused here and nothing is saved, whereas SaveUnderNewName looks for a free
// numbered variant.
void ProjectComponent::OnSaveAsNameChosen(const std::string& name)
{
    if (!mProjectManager)
        return;
    if (mProjectManager->IsProjectNameAvailable(name))
        mProjectManager->SaveProjectAs(name);
    else
        Refuse("This " + mProjectManager->GetProjectWord() + " name already exists.");
}

void ProjectComponent::NewProject()
{
    if (!mSavePopup || !mProjectManager)
        return;
    // Counted when the popup is requested, so a request that ends without a new project is counted
    // as well.
    if (mPresetManager)
        mPresetManager->IncrementStatistic("Concert", "New");
    mSavePopup->SetTexts(std::string(), "New " + mProjectManager->GetProjectWord());
    mSavePopup->ShowWithCallback([safe = juce::Component::SafePointer<ProjectComponent>(this)](const std::string& name) {
        if (safe != nullptr)
            safe->Guarded("New", [&] { safe->OnNewProjectNameChosen(name); });
    });
}

// Ends in a created project or in one of two refusals. A name that is both unusable and taken is
// reported as not allowed.
void ProjectComponent::OnNewProjectNameChosen(const std::string& name)
{
    if (!mProjectManager)
        return;
    const std::string& word = mProjectManager->GetProjectWord();
    // A name becomes an archive's file name: one plain path part.
    bool invalid = name.empty() || !IsUsableProjectName(name);
    const bool taken = !mProjectManager->IsProjectNameAvailable(name);
    if (!invalid && !taken)
    {
        // The manager can still turn down a name that passed both checks; this is reported as a
        // name that is not allowed.
        if (mProjectManager->NewProject(name))
            return;
        invalid = true;
    }
    Refuse("This " + word + (invalid ? " name is not allowed." : " name already exists."));
}

void ProjectComponent::ImportProject()
{
    if (!mProjectManager)
        return;
    AsyncPopups::ChooseFile(*this, "Import " + mProjectManager->GetProjectWord(), juce::File(),
                            std::string("*") + kProjectExtension, false, [this](const juce::File& file) {
                                Guarded("Import", [&] {
                                    // An empty File means that the chooser was closed without a
                                    // choice.
                                    if (file == juce::File())
                                    {
                                        if (mMessagePopup)
                                            mMessagePopup->Hide(std::string());
                                        return;
                                    }
                                    // The extension is compared exactly, case included; a mismatch
                                    // ends the import without a message. The manager is tested
                                    // again because the answer comes later than the request.
                                    if (!mProjectManager || file.getFileExtension().toStdString() != kProjectExtension)
                                        return;
                                    // Must be read before the import, as SelectAdded finds the new
                                    // project by comparing the two lists.
                                    const std::vector<std::string> before = mProjectManager->ListProjects();
                                    mProjectManager->ImportProject(file.getFullPathName().toStdString());
                                    SelectAdded(before, mProjectManager->ListProjects());
                                });
                            });
}

void ProjectComponent::SelectAdded(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    // Acts only on a growth of exactly one. An import that adds nothing, or a list that changed by
    // more, leaves the list and its selection as they are.
    if (!mProjectList || after.size() != before.size() + 1)
        return;
    const std::string added = AddedName(before, after);
    if (added.empty())
        return;
    // The list has to be reloaded first, so that it holds the project about to be selected.
    mProjectList->Refresh();
    mProjectList->SelectProject(added);
}

bool ProjectComponent::SaveUnderNewName(const std::string& name)
{
    if (!mProjectManager)
        return false;
    if (name.empty() || !IsUsableProjectName(name))
    {
        Refuse("This " + mProjectManager->GetProjectWord() + " name is not allowed");
        return false;
    }
    // Tries the plain name, then counts up from 1: with "Solo" and "Solo (1)" taken, the project
    // is saved as "Solo (2)".
    std::string candidate = name;
    for (std::int64_t n = 1; !mProjectManager->IsProjectNameAvailable(candidate); ++n)
        candidate = name + " (" + Decimal(n) + ")";
    // Read after the free name is settled and before the save, so that the saved project is the
    // one difference to be found.
    const std::vector<std::string> before = mProjectManager->ListProjects();
    if (!mProjectManager->SaveProjectAs(candidate))
        return false;
    SelectAdded(before, mProjectManager->ListProjects());
    return true;
}

// Renames by saving under the new name and then deleting the old project.
void ProjectComponent::OnRenameNameChosen(const std::string& name, const std::string& oldName)
{
    if (!mProjectManager)
        return;
    // Tested here although SaveUnderNewName handles taken names: it would quietly pick "name (1)",
    // while a rename must get the chosen name or be refused.
    if (!mProjectManager->IsProjectNameAvailable(name))
    {
        Refuse("This " + mProjectManager->GetProjectWord() + " name already exists.");
        return;
    }
    // The old project is deleted only after the save has succeeded, so a failed save leaves it in
    // place.
    if (SaveUnderNewName(name))
        mProjectManager->DeleteProject(oldName);
}

void ProjectComponent::ShowCurrentConcertMenu()
{
    if (!mProjectManager)
        return;
    const std::string& word = mProjectManager->GetProjectWord();
    PlaylistController& playlists = GetPlaylistController();
    const bool bypassed = playlists.IsPresetAutosaveBypassed();
    auto request = std::make_unique<MenuRequest>();
    // Refers into the request, so the menu must be complete before the request is moved into
    // ShowMenu.
    juce::PopupMenu& menu = request->menu;
    // Adds a separator only when the menu has entries and does not already end in one, so the
    // optional groups below can each ask for one without doubling it.
    const auto separate = [&menu] {
        bool last = false, any = false;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            any = true;
            last = it.getItem().isSeparator;
        }
        if (any && !last)
            menu.addSeparator();
    };
    menu.addItem(kSaveAs, "Save " + word + " As");
    menu.addItem(kRename, "Rename " + word);
    menu.addItem(kRevert, "Revert changes on " + word);
    menu.addItem(kImport, "Import " + playlists.GetPlaylistTypeName() + " or Preset");
    menu.addItem(kExport, "Export " + word);
    menu.addItem(kDelete, "Delete " + word);
    // The playlist entries depend on the selection at this moment; a missing playlist component
    // just leaves them out.
    if (mPlaylistComponent && mPlaylistComponent->IsSinglePresetSelected())
    {
        separate();
        menu.addItem(kSavePresetAs, "Save Preset As");
    }
    if (mPlaylistComponent && mPlaylistComponent->AreOnlyPlaylistsSelected())
    {
        separate();
        menu.addItem(kExportPlaylists, "Export " + GetPlaylistLabel(true));
    }
    separate();
    // The third argument enables the entry, the fourth ticks it while autosave is bypassed.
    menu.addItem(kBypassAutosave, "Revert changes when switching Preset", true, bypassed);
    // Offered only during the bypass, when changes to a preset are not kept by themselves.
    if (bypassed)
        menu.addItem(kUpdatePreset, "Update Preset");
    if (mConcertMenuButton)
        request->targetArea = mConcertMenuButton->getScreenBounds();
    // The answer acts on the project and the setting shown when the menu opened.
    AsyncPopups::ShowMenu(*this, std::move(request),
                          [this, name = mProjectManager->GetCurrentProjectName(), bypassed](int result) {
                              Guarded("concert menu", [&] { RunMenuAnswer(result, name, bypassed); });
                          });
}

// `name` and `bypassed` are the values from the opening of the menu; the widgets and the manager
// are tested now, when the answer arrives.
void ProjectComponent::RunMenuAnswer(int id, const std::string& name, bool bypassed)
{
    // A JUCE menu answers 0 when it is closed without a choice, which is why the ids start at 1.
    if (!mProjectManager || id == 0)
        return;
    const std::string& word = mProjectManager->GetProjectWord();
    switch (id)
    {
    case kSaveAs:
        SaveProjectAs();
        break;
    case kRename:
        if (!mSavePopup)
            break;
        // The old name is the proposed text, and the callback keeps a copy of it to tell
        // OnRenameNameChosen which project to delete.
        mSavePopup->SetTexts(name, "Rename " + word);
        mSavePopup->ShowWithCallback(
            [safe = juce::Component::SafePointer<ProjectComponent>(this), name](const std::string& chosen) {
                if (safe != nullptr)
                    safe->Guarded("Rename", [&] { safe->OnRenameNameChosen(chosen, name); });
            });
        break;
    case kRevert:
        mProjectManager->RevertProject();
        break;
    case kImport:
        if (mPlaylistComponent)
            mPlaylistComponent->ImportInPlaylists();
        break;
    case kExport:
        // The callback keeps its own copy of the name, so the export still concerns the project
        // the menu was opened for, even if another becomes current while the chooser is open.
        AsyncPopups::ChooseFile(*this, "Export " + word + " to", ProposedExportFile(name),
                                std::string("*") + kProjectExtension, true, [this, name](const juce::File& file) {
                                    if (file != juce::File() && mProjectManager)
                                        Guarded("Export", [&] {
                                            mProjectManager->ExportProject(name, file.getFullPathName().toStdString());
                                        });
                                });
        break;
    case kDelete:
        if (mOpenListButton && mProjectList && !name.empty())
        {
            // Switches the list button on before the list asks about the deletion; an unnamed
            // project skips both steps.
            mOpenListButton->SetToggleState(true);
            mProjectList->AskDeleteProject(name, true);
        }
        break;
    case kSavePresetAs:
        if (mPlaylistComponent)
            mPlaylistComponent->SaveSelectedAsPreset();
        break;
    case kExportPlaylists:
        if (mPlaylistComponent)
            mPlaylistComponent->ExportSelectedPlaylists();
        break;
    case kBypassAutosave:
        // Sets the opposite of the tick the user saw, not of the setting's present value: a menu
        // opened with the entry ticked always turns the bypass off.
        GetPlaylistController().SetPresetAutosaveBypassed(!bypassed);
        break;
    case kUpdatePreset:
        GetPlaylistController().UpdateCurrentPreset();
        break;
    default:
        break;
    }
}

} // namespace Velquin::JuceVelquinLib
