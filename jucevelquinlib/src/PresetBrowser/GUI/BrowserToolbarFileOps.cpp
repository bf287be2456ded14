// The preset toolbar's file operations: export of the current preset, of a pack and of the playlists,
// import of preset, playlist and SysEx files, and deletion of the displayed preset. Every answer (a
// chooser's, a question's) reaches the toolbar only while it lives, and acts on what was taken when the
// question was asked.
#include "jucevelquinlib/src/PresetBrowser/GUI/BrowserToolbarPreset.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/PresetBrowser/PlaylistController.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"

#include <ctime>
#include <set>
#include <stdexcept>

namespace Velquin::JuceVelquinLib::BrowserViews {

using DeclarativeUI::AsyncPopups;

namespace {

constexpr char kNoController[] = "The preset Browser Controller hasn't been created yet";
// Keeps its dot: it is compared with the extension JUCE returns, which has one, and follows "*" in
// the import filter.
constexpr char kPlaylistExtension[] = ".pelplaylist";
constexpr char kImportFailed[] = "An error occured while importing ";

std::string Text(const juce::String& text)
{
    return text.toStdString();
}

// The product whose name starts a preset's export file: a host-instrument preset (index 1) is named after
// the product of its parts unless it is a multi preset holding two.
std::int32_t ExportProductIndex(const PresetData& preset)
{
    const PresetDataId& id = preset.mId;
    // Only index 1 is looked into further. With parts 5 and 7, a multi preset stays at 1, while
    // one with mMulti 0 yields 5; with parts 0 and 7 either yields 7.
    if (id.mInstrument != 1 || (id.mMulti == 1 && id.mInstrumentPart1 != 0 && id.mInstrumentPart2 != 0))
        return id.mInstrument;
    if (id.mInstrumentPart1 != 0)
        return id.mInstrumentPart1;
    if (id.mInstrumentPart2 != 0)
        return id.mInstrumentPart2;
    // Reached when both part fields are 0. The first two children are asked in order and the first
    // non-zero instrument wins; with fewer than two children, or two zeros, the result stays 1.
    if (preset.mChildren.size() >= 2)
        for (std::size_t child = 0; child < 2; ++child)
            if (preset.mChildren[child].mInstrument != 0)
                return preset.mChildren[child].mInstrument;
    return id.mInstrument;
}

} // namespace

// Turns a missing controller into an exception, so callers need no null test. Some call it only
// for that check, before a popup or chooser opens, and ask again when the answer comes.
PresetBrowserController& BrowserToolbarPreset::RequireController() const
{
    if (PresetBrowserController* controller = RequestBrowserController(mPresetManager))
        return *controller;
    throw std::runtime_error(kNoController);
}

std::string BrowserToolbarPreset::MakeTimestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills the local struct instead of the static one std::localtime shares between threads.
    localtime_r(&now, &local);
    char text[32] = {};
    // Local time to the minute, so five past nine ends in "09h05" and two exports within one
    // minute get the same stamp. The text takes 14 characters of the 32.
    std::strftime(text, sizeof(text), "%Y%m%d_%Hh%M", &local);
    return text;
}

std::string BrowserToolbarPreset::DefaultPresetFileName(const PresetData& current) const
{
    std::string name = GetProductName(ExportProductIndex(current)) + "_Preset_" + current.mId.mName + "_" +
                       MakeTimestamp();
    // mExtension is held without its dot, which is added here; when it is empty the name must not
    // end in a lone dot.
    return mExtension.empty() ? name : name + "." + mExtension;
}

std::string BrowserToolbarPreset::DefaultPackFileName(const std::string& pack)
{
    // The product is the current one, not one worked out from the pack's presets as
    // ExportProductIndex does for a single preset.
    return GetProductDisplayName(GetCurrentProductIndex()) + "_Bank_" + pack + "_" + MakeTimestamp();
}

// ------------------------------------------------------------------------------------- messages

void BrowserToolbarPreset::ShowWaitMessage(const std::string& title, const std::string& message)
{
    // The popup is optional: without one the wait goes unannounced and the operation carries on.
    if (!mMessagePopup)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(title);
    mMessagePopup->SetMessage(message);
    mMessagePopup->SetButton(0, "Please wait", [] { return true; }, true);
    mMessagePopup->Show(std::string());
}

void BrowserToolbarPreset::HideMessage()
{
    if (mMessagePopup)
        mMessagePopup->Hide(std::string());
}

void BrowserToolbarPreset::ShowResult(const std::string& title, const std::string& message)
{
    // Without a popup the result goes to the log, so it is not lost. With one, it takes the place
    // of the wait message, as both use the same popup. No button is set here; a caller that wants
    // one adds it after this call.
    if (!mMessagePopup)
    {
        VLOG(LogChannel::kGui, CLog::kNotice, title, ": ", message);
        return;
    }
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(title);
    mMessagePopup->SetMessage(message);
    mMessagePopup->Show(std::string());
}

// ------------------------------------------------------------------------------------- export

void BrowserToolbarPreset::ExportTo(const juce::File& file, std::vector<PresetData> presets, const std::string& usage,
                                    const std::string& failure)
{
    // Remembered before the export is tried, so the next chooser starts in this folder even after
    // a failure.
    mLastFolder = file.getParentDirectory();
    mPresetManager->IncrementStatistic("Preset", usage);
    // Success only closes the wait message; a failure replaces it with the error text.
    if (mPresetManager->ExportPresets(Text(file.getFullPathName()), std::move(presets)))
        HideMessage();
    else
        ShowResult("Error", failure);
}

void BrowserToolbarPreset::ExportPreset()
{
    // A copy taken before the chooser opens: the file receives this preset even if another one
    // becomes current while the user picks a name.
    const PresetData current = mPresetManager->GetCurrentPreset();
    ShowWaitMessage("Export Preset", "Exporting , please wait . . .");
    const std::string title = "Export Preset " + std::string(current.mId.mIsFactory ? "Factory" : "User") + "/" +
                              current.mId.mPack + "/" + current.mId.mName;
    const juce::File start = mLastFolder.getChildFile(Utf8(DefaultPresetFileName(current)));
    AsyncPopups::ChooseFile(*this, title, start, mPresetFilter, true, [this, current](const juce::File& file) {
        // An empty file is the answer of a cancelled chooser. The wait message is already up by
        // then, so it has to be taken down here.
        if (file == juce::File())
        {
            HideMessage();
            return;
        }
        ExportTo(file, {current}, "Export Preset", "An error occured while exporting the preset(s).");
    });
}

std::vector<PresetData> BrowserToolbarPreset::ReadPackPresets(PresetBrowserController& controller,
                                                              const std::string& pack)
{
    const std::int32_t product = GetCurrentProductIndex();
    // With product 1 as the current one, presets of any instrument in the pack are listed; any
    // other product restricts the list to its own.
    const std::vector<PresetDataId> ids = controller.GetPresetsByPackAndType(
        2, pack, mPresetManager->IsSoundDesignModeOn() ? 2 : 1, "",
        product == 1 ? PresetBrowserController::kAnyInstrument : product);
    std::vector<PresetData> presets;
    for (const PresetDataId& id : ids)
    {
        // An empty preset in the archive would import as a nameless one: what can't be read stays out.
        const std::string path = controller.FindPresetPath(id, true);
        PresetData preset;
        // An empty path means the controller no longer finds the id. The path test comes first, so
        // the reader is never given an empty path.
        if (path.empty() || !PresetData::ReadPresetFile(path, preset, true, true))
        {
            VLOG(LogChannel::kPreset, CLog::kError, "The preset ", id.mName, " of the bank ", pack,
                 " could not be read and is left out of the export", path.empty() ? "" : ": ", path);
            continue;
        }
        presets.push_back(std::move(preset));
    }
    // Follows the order of the ids but may be shorter, or empty when none could be read. The
    // caller isn't told how many were left out; only the log names them.
    return presets;
}

void BrowserToolbarPreset::ExportBank(const std::string& pack)
{
    // Called for its exception alone: without a controller no wait message or chooser appears.
    RequireController();
    ShowWaitMessage("Export Bank", "Exporting, please wait . . .");
    // Only words the title; ReadPackPresets is not given this flag.
    const bool factory = mPresetManager->GetCurrentPreset().mId.mIsFactory;
    const std::string title = "Export Bank " + std::string(factory ? "Factory" : "User") + "/" + pack;
    const juce::File start = mLastFolder.getChildFile(Utf8(DefaultPackFileName(pack)));
    // Only the pack's name is kept. Its presets are read once a file is chosen, so the bank is
    // exported as it stands then, and a cancelled chooser costs no reading. ExportPreset, by
    // contrast, keeps the preset itself.
    AsyncPopups::ChooseFile(*this, title, start, mPresetFilter, true, [this, pack](const juce::File& file) {
        if (file == juce::File())
        {
            HideMessage();
            return;
        }
        ExportTo(file, ReadPackPresets(RequireController(), pack), "Export Bank",
                 "An error occured while exporting the bank.");
    });
}

void BrowserToolbarPreset::ExportPlaylists()
{
    RequireController();
    AsyncPopups::ChooseFile(*this, "Export Playlists: ", mLastFolder, mPlaylistFilter, true,
                            [this](const juce::File& file) {
                                if (file == juce::File())
                                {
                                    HideMessage();
                                    return;
                                }
                                // ExportAllPlaylists is called on the concrete class, hence the
                                // cast; a controller of another class gives null and is reported
                                // like a failed export.
                                auto* playlists =
                                    dynamic_cast<PlaylistController*>(&RequireController().GetPlaylistController());
                                const std::string path = Text(file.getFullPathName());
                                // A failed export must not pass for a written archive.
                                if (!playlists || !playlists->ExportAllPlaylists(path))
                                {
                                    VLOG(LogChannel::kPlaylist, CLog::kError, "Export of the playlists to ", path,
                                         " failed");
                                    ShowResult("Error", "An error occured while exporting the playlists.");
                                }
                            });
}

// ------------------------------------------------------------------------------------- import

void BrowserToolbarPreset::Import(const std::string& presetFilter)
{
    // A preset filter "*.abc" becomes "*.abc;*.pelplaylist", with ";*.syx" added only when there
    // is a converter to read such files.
    std::string filter = presetFilter + ";*" + kPlaylistExtension;
    if (mPresetManager->HasSysExConverter())
        filter += ";*.syx";
    ShowWaitMessage("Import", "Importing, please wait . . .");
    AsyncPopups::ChooseFile(*this, "Import", mLastFolder, filter, false, [this](const juce::File& file) {
        if (file == juce::File())
        {
            HideMessage();
            return;
        }
        ImportFile(file);
    });
}

void BrowserToolbarPreset::ImportFile(const juce::File& file)
{
    const std::string path = Text(file.getFullPathName());
    // Set before anything is read, so a failed import also moves the next chooser here.
    mLastFolder = file.getParentDirectory();
    // Lower case lets "BANK.SYX" take the SysEx branch; the extension includes its dot.
    const juce::String extension = file.getFileExtension().toLowerCase();
    try
    {
        if (extension == ".syx")
        {
            std::vector<PresetData> presets;
            // A file that doesn't exist leaves the list empty and ends in the same message as one
            // that can't be converted. It is not counted in the statistic.
            if (file.existsAsFile())
            {
                mPresetManager->IncrementStatistic("Preset", "Import Sysex");
                mPresetManager->ImportSysExPresets(path, presets, Text(file.getParentDirectory().getFileName()));
            }
            if (presets.empty())
            {
                ShowResult("Error", "The Sysex file could not be converted.");
                return;
            }
        }
        else if (extension == kPlaylistExtension)
        {
            auto* playlists = dynamic_cast<PlaylistController*>(&RequireController().GetPlaylistController());
            // A controller of another class counts as a failed import. The return keeps the
            // success message and the list update below from running.
            if (!playlists || !playlists->ImportPlaylists(path))
            {
                ShowResult("Error", kImportFailed + path);
                VLOG(LogChannel::kPlaylist, CLog::kError, kImportFailed, path);
                return;
            }
        }
        else
        {
            // Takes every other extension, and none at all, as a preset archive.
            mPresetManager->IncrementStatistic("Preset", "Import Files");
            std::vector<PresetData> presets;
            // A local copy of the pointer lets the callback below capture the manager without
            // capturing the toolbar.
            IPresetManager* manager = mPresetManager;
            // Side files go below this catalogue's presets, whatever the archive names.
            const bool read = JuceVelquinLib::Import(
                path, presets,
                [manager](PresetData& preset, std::vector<FileToImport>& files) {
                    manager->RestorePresetSamplesFromImport(preset, files);
                },
                manager->GetPresetsRoot());
            // An archive that yields nothing (unreadable, refused) is no success.
            if (!read || presets.empty())
                throw std::runtime_error("no preset could be read from the archive");
            // Reached only with at least one preset read; the exception above leaves the database
            // untouched.
            mPresetManager->AddPresetsToDataBase(presets, true);
            if (mSelectAfterImport)
            {
                // A set, because many presets share a pack: ten presets from two packs select two
                // names.
                std::set<std::string> packs;
                for (const PresetData& preset : presets)
                    packs.insert(preset.mId.mPack);
                // The pane lists the new packs before they are selected.
                RequireController().UpdateSmartFilledControllers(false);
                // The selection is set first, then drawn, then announced, so whoever reacts to the
                // filter change finds the new packs selected.
                PacksController& filter = RequireController().GetPacksController();
                filter.SetSelectedItems({packs.begin(), packs.end()}, false);
                filter.RefreshView();
                filter.NotifyFilterChanged();
            }
        }
        // The Ok button may be pressed after the toolbar is gone; the safe pointer is then null
        // and the handler does nothing. A failed import has returned or thrown before this point.
        juce::Component::SafePointer<BrowserToolbarPreset> self(this);
        ShowResult("Import", "Presets imported successfully.");
        // Has to follow ShowResult, which resets the popup and sets no button of its own.
        if (mMessagePopup)
            mMessagePopup->SetButton(0, "Ok", [self] {
                if (self)
                    self->mImportSuccessful();
                return true;
            }, true);
        RequireController().UpdatePresetList(true, true);
    }
    catch (const std::exception& e)
    {
        // The user is told which file failed; the reason goes to the log only.
        ShowResult("Error", kImportFailed + path);
        VLOG(LogChannel::kPreset, CLog::kError, kImportFailed, path, " : ", e.what());
    }
}

// ------------------------------------------------------------------------------------- deletion

void BrowserToolbarPreset::AskDeleteDisplayedPreset()
{
    RequireController();
    // Without a popup nobody can confirm, so nothing is deleted.
    if (!mMessagePopup)
    {
        VLOG(LogChannel::kGui, CLog::kError, "No message popup: the displayed preset is not deleted");
        return;
    }
    // The preset named in the question is the one deleted, whatever is displayed when the answer comes.
    const PresetDataId id = GetDisplayedPresetId();
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Delete Presets");
    // Factory presets can be deleted only in sound design mode. Otherwise the popup carries the
    // refusal and no handler that leads to DeleteNamedPreset.
    if (id.mIsFactory && !mPresetManager->IsSoundDesignModeOn())
    {
        mMessagePopup->SetMessage("You are not allowed to delete the selected preset");
        mMessagePopup->Show(std::string());
        return;
    }
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    mMessagePopup->SetMessage("Are you sure you want to delete preset " + id.mName + "?");
    // Holds the id by value and the toolbar by safe pointer, as the answer may come after either
    // the display or the toolbar has changed or gone.
    mMessagePopup->SetButton(0, "Ok", [self, id] {
        if (self)
            self->DeleteNamedPreset(id);
        return true;
    }, true);
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true);
    mMessagePopup->Show(std::string());
}

void BrowserToolbarPreset::DeleteNamedPreset(const PresetDataId& id)
{
    // Runs from the popup's button, so a missing controller or a failed deletion is logged here
    // and not thrown into the popup's code.
    try
    {
        PresetBrowserController& controller = RequireController();
        const std::string path = controller.FindPresetPath(id, true);
        // The preset can disappear between question and answer. Its path is looked up only now,
        // and an empty one ends the deletion without relisting.
        if (path.empty())
        {
            VLOG(LogChannel::kPreset, CLog::kError, "The preset ", id.ToString(), " to delete is no longer known");
            return;
        }
        controller.DeletePresetByPath(path);
        // Comes after the deletion, so the list is not rebuilt while the preset is still there; an
        // exception above skips it.
        controller.ListAfterEdit(true);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kPreset, CLog::kError, "Deleting the preset ", id.mName, " failed: ", e.what());
    }
}

} // namespace Velquin::JuceVelquinLib::BrowserViews
