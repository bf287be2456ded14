#pragma once
// The stage view of the playlists ("liveplaylistpanel"): a block per playlist titled with its name, a
// large row per preset ("1 - name", ...), the current preset highlighted and the browsed one tinted. It
// edits nothing: it rebuilds itself from the playlist controller on every reload and every resize, scrolls
// its viewport to the entries the controller shows, and selects entries on a click and with Up and Down.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/PresetBrowser/PlaylistController.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib {

class ZoomableComponent;

namespace DeclarativeUI {
class XmlBuildContext;
}

namespace BrowserViews {

// The panel's colours; every one left unset is transparent black and draws nothing.
struct LiveColours
{
    juce::Colour playlistText{0u};
    juce::Colour presetTextActive{0u};
    juce::Colour presetTextInactive{0u};
    juce::Colour presetBackgroundActive{0u};
    juce::Colour presetHover{0u};
    juce::Colour separator{0u};
};

// One preset's row.
class PresetLiveComponent : public Button
{
public:
    PresetLiveComponent(const std::string& name, const PlaylistItem& item);
    std::int32_t GetNumber() const { return mNumber; }
    const std::string& GetPath() const { return mPath; }
    const std::string& GetPresetName() const { return mPresetName; }
    // The browsed tint (active background when on, else the hover colour) or the state's own background.
    void SetBrowsed(bool browsed);
    void SetRowHoverColour(juce::Colour colour);

private:
    std::int32_t mNumber;
    std::string mPath;
    std::string mPresetName;
    juce::Colour mRowHover{0u};
};

// One playlist's block: a title band, then its preset rows with separators.
class PlaylistLiveComponent : public Button
{
public:
    PlaylistLiveComponent(const Playlist& playlist, juce::Colour background);

    void BuildPresetRows(int firstY, int rowHeight, int margin, const LiveColours& colours);
    // Row k on (the previous one off); false, nothing on, for k outside the rows.
    bool SelectPresetRow(std::int32_t k);
    // Every row off.
    void ClearSelection();
    void SetBrowsedRow(std::int32_t k);

    const std::string& GetPlaylistName() const { return mPlaylistName; }
    std::int32_t GetItemCount() const { return static_cast<std::int32_t>(mItems.size()); }
    std::int32_t GetRowCount() const { return static_cast<std::int32_t>(mRows.size()); }
    PresetLiveComponent* GetRow(std::int32_t k) const;
    std::int32_t IndexOfRow(const juce::Component* row) const;
    std::size_t GetSeparatorCount() const { return mSeparators.size(); }
    const DeclarativeUI::SmartComponent& GetSeparator(std::size_t index) const { return *mSeparators[index]; }
    std::int32_t GetSelectedRow() const { return mSelectedRow; }
    std::int32_t GetBrowsedRow() const { return mBrowsedRow; }

    void UpdateChildrenBounds() override;

private:
    std::string mPlaylistName;
    std::vector<PlaylistItem> mItems;
    std::vector<std::unique_ptr<PresetLiveComponent>> mRows;
    std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>> mSeparators;
    std::int32_t mSelectedRow = -1;
    std::int32_t mBrowsedRow = -1;
    int mFirstY = 0;
    int mRowHeight = 0;
};

class PlaylistLivePanel : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public PlaylistController::IView
{
public:
    static constexpr char kViewportName[] = "Playlist Live Viewport";

    // Joins the controller's views (null: stays idle).
    PlaylistLivePanel(const std::string& name, PlaylistController* controller);
    ~PlaylistLivePanel() override;
    // Built before the playlists exist: "UpdateLivePanel" joins the controller this answers, once it
    // answers one.
    void SetControllerSource(std::function<PlaylistController*()> source) { mControllerSource = std::move(source); }

    // The six colours and three heights (element first, then its predefined style).
    void ReadAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context);

    // (block, preset) of an entry of the controller's list; preset -1 is the block's header.
    std::pair<std::int32_t, std::int32_t> FindBlockAndPreset(std::int32_t entry) const;
    void Rebuild();

    std::int32_t GetBlockCount() const { return static_cast<std::int32_t>(mBlocks.size()); }
    PlaylistLiveComponent* GetBlock(std::int32_t b) const;
    std::pair<std::int32_t, std::int32_t> GetCurrent() const { return {mCurrentBlock, mCurrentPreset}; }
    std::pair<std::int32_t, std::int32_t> GetBrowsed() const { return {mBrowsedBlock, mBrowsedPreset}; }
    PlaylistController* GetController() const { return mPlaylistController; }
    const LiveColours& GetColours() const { return mColours; }

    // --- SmartComponent
    // Throws CException when the viewport is missing (logged).
    void InitAfterAllGUILoaded(juce::Component* root) override;
    using DeclarativeUI::ISmartComponentListener::InitAfterAllGUILoaded;
    void UpdateChildrenBounds() override;
    bool keyPressed(const juce::KeyPress& key) override;

    // --- ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    // --- PlaylistController::IView
    void OnControllerDeleted() override;
    void OnPlaylistsReloaded() override;
    void OnEntrySelected(std::int32_t entry) override;
    void OnShowEntry(std::int32_t entry) override;
    void OnEntryBrowsed(std::int32_t entry) override;

private:
    bool IsBlock(std::int32_t b) const { return b >= 0 && b < GetBlockCount(); }
    void ClearBlocks();
    void JoinControllerFromSource();
    // Every row's toggle state from the current entry.
    void ApplyCurrentHighlight();

    PlaylistController* mPlaylistController;
    std::function<PlaylistController*()> mControllerSource;
    ZoomableComponent* mViewport = nullptr;
    LiveColours mColours;
    std::int32_t mPlaylistHeight = 60;
    std::int32_t mPresetHeight = 50;
    std::int32_t mPlaylistMargin = 0;
    std::vector<std::unique_ptr<PlaylistLiveComponent>> mBlocks;
    std::int32_t mCurrentBlock = -1;
    std::int32_t mCurrentPreset = -1;
    std::int32_t mBrowsedBlock = -1;
    std::int32_t mBrowsedPreset = -1;
    bool mRebuilding = false;
};

} // namespace BrowserViews
} // namespace Velquin::JuceVelquinLib
