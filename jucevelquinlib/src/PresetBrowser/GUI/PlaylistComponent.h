#pragma once
// The playlists' editing view in the preset browser ("playlistcomponent"): a header row per playlist of the
// playlist controller, then a row per preset. Rows are renamed in place; playlists and presets are created,
// duplicated, deleted, copied and pasted, moved by dragging inside the list, and presets dragged in from the
// result list are copied into a playlist. Every edit is the controller's, which reloads; the list then
// rebuilds itself from the controller's entries. Menus, choosers and follow-up work answer later and do
// nothing once the list is gone.
// Thread: message.
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/PresetBrowser/PlaylistController.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserViews.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/PresetSavePopup.h"
#include "jucevelquinlib/src/widgets/PlaylistViewBase.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class Button;
class IPresetManager;
class MessagePopup;
class PresetBrowserController;
class ZoomableComponent;

// "Song" for the host-instrument product, else "Playlist"; "s" appended when plural.
std::string GetPlaylistLabel(bool plural);

namespace BrowserViews {

class PlaylistComponent;

// A playlist's header row.
class PlaylistDetailComponent : public PlaylistRowButton
{
public:
    PlaylistDetailComponent(const std::string& name, const Playlist& playlist, PlaylistComponent& owner);
    std::int32_t GetPlaylistIndex() const { return mPlaylistIdx; }
    const std::string& GetPlaylistName() const { return mPlaylistName; }
    const std::vector<PlaylistItem>& GetItems() const { return mItems; }

private:
    std::int32_t mPlaylistIdx;
    std::string mPlaylistName;
    std::vector<PlaylistItem> mItems;
    PlaylistComponent& mOwner;
};

// A preset's row.
class PresetsDetailComponent : public PlaylistRowButton
{
public:
    PresetsDetailComponent(const std::string& name, const PlaylistItem& item, std::int32_t playlist,
                           PlaylistComponent& owner);
    std::int32_t GetPresetIndex() const { return mPresetIdx; }
    const std::string& GetPath() const { return mPath; }
    const std::string& GetPresetName() const { return mPresetName; }
    std::int32_t GetPlaylistIndex() const { return mPlaylistIdx; }

private:
    std::int32_t mPresetIdx;
    std::string mPath;
    std::string mPresetName;
    PlaylistComponent& mOwner;
    std::int32_t mPlaylistIdx;
};

class PlaylistComponent : public PlaylistViewBase,
                          public JuceVelquinLib::PlaylistComponent,
                          public PlaylistController::IView,
                          public SavePopupListener
{
public:
    static constexpr char kDragDescription[] = "DRAG_PRESETS_FROM_PLAYLISTS";
    static constexpr char kWarnPreference[] = "Pref_WarnAboutPresetDuplication";
    static constexpr int kPlaylistNameLength = 30;
    static constexpr int kPresetNameLength = 32;

    // Throws std::runtime_error "The preset Browser Controller hasn't been created yet" without one.
    PlaylistComponent(const std::string& name, IPresetManager* presetManager, std::int32_t viewIndex);
    ~PlaylistComponent() override;

    // The base's attributes, then "dragging-line-color".
    void ReadAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context);

    // Leaves an earlier controller, joins this one (null: stays detached) and rebuilds.
    void AttachController(PlaylistController* controller);
    PlaylistController* GetController() const { return mPlaylistController; }
    void RebuildRows();

    // --- Edits.
    void DeleteCurrentSelection();
    void DuplicateSelection();
    bool IsSinglePresetSelected() const;
    void SaveSelectedAsPreset();
    bool AreOnlyPlaylistsSelected() const;
    void ExportSelectedPlaylists();
    void ImportInPlaylists();
    void ShowMessage(const std::string& title, const std::string& text);
    // After an edit the controller refused: a playlist file that could not be written is named (the edit
    // was undone), else the text, when there is one.
    void ShowEditFailure(const std::string& title, const std::string& text);
    void PlaylistButtonTextValidated(std::int32_t playlist, const std::string& text);
    // Return in a preset row's editor.
    void RenamePresetRow(PresetsDetailComponent& row, const std::string& text);
    // Creates "Untitled Playlist" (made unique) at the end and starts renaming it.
    void CreateNewPlaylist();
    // Starts the in-place rename of a row with its name, all of it selected.
    void StartRenaming(std::int32_t row);

    // --- Drops and paste.
    // The row after which rows would go (-1: before the first), or -2 when refused.
    std::int32_t ComputeDropTarget(const SourceDetails& details, const std::set<std::int32_t>& rows, bool copy);
    void PasteRows(std::int32_t target, const std::set<std::int32_t>& rows, bool copy, bool refill);
    std::int32_t GetRowAtPosition(const SourceDetails& details, bool halves) const;
    void ShowDraggingLine(int y);
    void HideDraggingLine();
    void ShowExternalDropTarget(const SourceDetails& details, int count);
    void DropExternalPresets(const SourceDetails& details, IPresetDragSource& source);
    void WarnAboutPresetDuplication();

    // --- What tests and the project menu read.
    const std::set<std::int32_t>& GetClipboard() const { return mClipboard; }
    std::int32_t GetDropHighlightRow() const { return mDropHighlightRow; }
    DeclarativeUI::SmartComponent& GetDraggingLine() { return *mDraggingLine; }
    // The rows' playlist entry; null for a row outside the entries.
    const PlaylistListEntry* EntryOfRow(std::int32_t row) const;
    // The row of playlist p's header; -1 when none.
    std::int32_t HeaderRowOf(std::int32_t playlist) const;

    // --- PlaylistViewBase
    void ClearRows() override;
    bool IsRowSelected(std::int32_t row) const override;
    std::string GetListName() const override { return kDragDescription; }
    void OnRowActivated(std::int32_t row) override;
    void ShowRowMenu(DeclarativeUI::SmartComponent* row) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    std::vector<PresetData> GetDraggedPresets() const override;
    std::string GetDraggedPresetPath() const override;
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void InitAfterAllGUILoaded(juce::Component* root) override;
    using DeclarativeUI::ISmartComponentListener::InitAfterAllGUILoaded;

    // --- PlaylistController::IView
    void OnPlaylistsReady() override;
    void OnControllerDeleted() override;
    void OnPlaylistsReloaded() override;
    void OnEntrySelected(std::int32_t entry) override;
    void OnShowEntry(std::int32_t entry) override;
    void OnEntryBrowsed(std::int32_t entry) override;

    // --- SavePopupListener
    void PopupSaveOk(const PresetDataId& identity) override;

    // --- The pane as the browser controller reaches it.
    bool IsListShowing() const override;
    void SetListVisible(bool visible) override;
    bool HasExpander() const override { return mFoldButton != nullptr; }
    void SetExpanderOpen(bool open) override;

protected:
    // The file chooser; tests answer it themselves. An empty path: cancelled.
    virtual void ChooseFile(const std::string& title, const std::string& patterns, bool save,
                            std::function<void(const std::string&)> answer);

private:
    // Runs after the current event, while the list lives; a throw is logged.
    void Post(std::function<void()> job);
    void Guarded(const char* what, const std::function<void()>& call);
    // The selected headers' playlist numbers and the selected presets' paths, in row order.
    void SplitRows(const std::set<std::int32_t>& rows, std::vector<std::int32_t>* playlists,
                   std::vector<std::string>* playlistNames, std::vector<std::string>* paths) const;
    std::int32_t PresetCount(std::int32_t playlist) const;
    void ImportFile(const std::string& path);
    // Moves group bit `from` to `to` with its value.
    void MoveGroupBit(std::int32_t from, std::int32_t to);
    void RunPaste(std::int32_t target, std::vector<std::string> paths, std::vector<std::string> names, bool copy,
                  bool refill);
    void ColourRowText(std::int32_t row, juce::Colour colour);

    IPresetManager* mPresetManager;
    std::int32_t mViewIndex;
    std::int32_t mDropHighlightRow = -1;
    std::set<std::int32_t> mClipboard;
    std::unique_ptr<DeclarativeUI::SmartComponent> mDraggingLine;
    MessagePopup* mMessagePopup = nullptr;
    PresetSavePopup* mSavePopup = nullptr;
    PresetData mPresetToSave;
    std::int32_t mPresetToSaveRow = -1;
    ZoomableComponent* mViewport = nullptr;
    Button* mFoldButton = nullptr;
    boost::signals2::signal<void()> mItemDroppedSignal;
    boost::signals2::signal<void()> mPlaylistAddedSignal;
    PlaylistController* mPlaylistController = nullptr;
    // Counts the rebuilds: an answer or a job meant for rows that were rebuilt meanwhile does nothing.
    std::uint64_t mGeneration = 0;
};

} // namespace BrowserViews
} // namespace Velquin::JuceVelquinLib
