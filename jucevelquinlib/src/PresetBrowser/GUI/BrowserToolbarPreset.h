#pragma once
// "browser_toolbar_preset": the editor's preset bar. A name button (the current preset with its modified
// marker, and the menu of the browser's result rows), previous and next buttons, a type button (the types
// menu) and a settings button (save, save as, file operations, window size, help, about). It relays the
// preset manager's events as named signals and receives the outcome of every load the browser starts.
// Steps are loaded 10 ms later, so that quick steps load only the last preset while the name follows each.
// A step or menu asked for while the catalogue is still being built (its list empty) waits for it: the name
// button says so meanwhile, and the last request is carried out once the list is read.
// A toolbar built for slot n of a multi preset only shows and loads that slot; it does not bind to the
// browser. The menus answer by callback; a button that opens one stays on until the answer.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/Preset/GUI/PresetPopupMenu.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/PresetSavePopup.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserViews.h"

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class Button;
class MessagePopup;
class PresetBrowserController;

namespace SoundDesignManager {
class SoundDesignerWindow;
}

namespace DeclarativeUI {
class UIBuilder;
class XmlBuildContext;
} // namespace DeclarativeUI

namespace BrowserViews {

// The toolbar's texts from the catalogue's UTF-8. Thread: any.
inline juce::String Utf8(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str());
}

// What the settings menu offers, with the ids its variable parts got.
struct SettingsMenu
{
    juce::PopupMenu menu;
    std::vector<std::string> packs;       // "Export Bank", ids from kFirstPackId
    std::vector<std::string> resolutions; // "Resize Window", ids from firstResolutionId
    std::vector<std::string> tutorials;
    int firstResolutionId = 0;
    int firstTutorialId = 0;
    int userManualId = 0;
    int faqId = 0;
    int firstCustomId = 0;
};

class BrowserToolbarPreset : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::ISmartComponentListener,
                             public IPresetManager::IListener,
                             public JuceVelquinLib::BrowserToolbarPreset,
                             public SavePopupListener,
                             public juce::MultiTimer
{
public:
    enum MenuId : int
    {
        kSaveId = 1,
        kSaveAsId = 2,
        kNewPresetId = 3,
        kImportId = 4,
        kExportPresetId = 5,
        kExportPlaylistsId = 6,
        kAudioSettingsId = 7,
        kAboutId = 8,
        kSoundDesignModeId = 12,
        kSoundDesignWindowId = 13,
        kZoomInId = 15,
        kZoomOutId = 16,
        kFirstPackId = 17,
    };
    static constexpr int kReloadTimer = 0;
    static constexpr int kReloadDelayMs = 10;
    // Looks whether the catalogue a request waits for is read.
    static constexpr int kCatalogueTimer = 1;
    static constexpr int kCataloguePollMs = 100;
    static constexpr char kCatalogueBuilding[] = "Reading the presets...";
    static constexpr int kDeleteCurrentId = -1;
    static constexpr char kAllTypes[] = "ALL TYPES";

    // Opens a web address; xdg-open (JUCE's default browser call) unless a test sets another.
    using UrlLauncher = std::function<void(const std::string& url)>;
    static void SetUrlLauncher(UrlLauncher launcher);

    // slot: 0 for the main toolbar, n for the toolbar of slot n.
    BrowserToolbarPreset(const std::string& name, IPresetManager* presetManager, std::string extension,
                         bool keepWindowNormal, std::int32_t slot);
    ~BrowserToolbarPreset() override;

    static BrowserToolbarPreset* Create(XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder);
    // The attributes every preset toolbar reads ("inline-delete", "show-playlist-io", "enable-save",
    // "select-after-import").
    static void ReadAttributes(BrowserToolbarPreset& toolbar, XmlNode* node, DeclarativeUI::UIBuilder& builder);

    // Throws CException "Missing at least one mandatory button" without the name, settings, next or
    // previous button.
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(juce::Component* root) override;
    using DeclarativeUI::ISmartComponentListener::InitAfterAllGUILoaded;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;

    // --- IPresetManager::IListener
    void PresetManagerChanged() override;
    void CurrentPresetChanged() override;
    void PresetStateUpdated() override;
    void PresetModifiedChanged(const PresetDataId& displayedId, std::int32_t slot, std::int32_t part) override;
    void PresetBrowserOpened() override;

    // --- The browser's port.
    void OnPresetLoadResult(std::int32_t code) override;
    bool IsPopupShowing() const override;
    void OnNextPreset(float value) override;
    void OnPreviousPreset(float value) override;

    // --- Saving. The save popup's answers (its listener).
    void SavePreset(bool saveAs);
    void PopupSaveOk(const PresetDataId& chosen) override;
    void PopupSaveCancel() override;
    static PresetData BuildPresetToSave(const PresetDataId& chosen, const PresetData& current, std::int32_t slot,
                                        std::int32_t productIndex);

    // --- Menus: each is built anew, shown through the asynchronous layer and answered later.
    void ShowSettingsMenu();
    SettingsMenu BuildSettingsMenu();
    void HandleSettingsMenuItem(int id, const SettingsMenu& shown);
    void ShowPresetListMenu();
    juce::PopupMenu BuildPresetListMenu();
    void HandlePresetListItem(int id);
    virtual void ShowTypeMenu();
    void HandleTypeMenuItem(int id);
    void UpdateTypeCaption();
    // Shows the browser's selected preset at once and loads it when the reload timer fires.
    void ShowSelectedPreset();

    // --- File operations: a chooser answers later (nothing when the toolbar went), the message popup
    // reports. The dialogs start in the last folder, the user's documents at first.
    void ExportPreset();
    void ExportBank(const std::string& pack);
    void ExportPlaylists();
    void Import(const std::string& presetFilter);
    // The chosen file of Import, by its extension; public for the host's own import.
    void ImportFile(const juce::File& file);
    // Asks before deleting the displayed preset; the answer deletes the one it named.
    void AskDeleteDisplayedPreset();
    // "%Y%m%d_%Hh%M" of the local time.
    static std::string MakeTimestamp();
    std::string DefaultPresetFileName(const PresetData& current) const;
    static std::string DefaultPackFileName(const std::string& pack);
    // The presets of the pack to export; those that can't be read are left out, logged.
    std::vector<PresetData> ReadPackPresets(PresetBrowserController& controller, const std::string& pack);

    // --- Hooks of derived toolbars.
    virtual void AddCustomMenuItems(int firstFreeId, juce::PopupMenu& menu) {}
    virtual void HandleCustomMenuItem(int firstFreeId, int chosenId) {}
    virtual void EmitNameSignals();
    virtual void AfterNameSignals() {}
    virtual void BeforeNewPreset() {}
    virtual bool IsNextBlocked() { return false; }
    virtual bool IsPreviousBlocked() { return false; }
    virtual void ResetSettingsImage();
    virtual bool ShowTutorials() { return true; }
    // Opens the save popup for the id; false when there is no save popup to open.
    virtual bool OpenSavePopup(const PresetDataId& id);

    void timerCallback(int timerID) override;

    PresetDataId GetDisplayedPresetId() const;
    std::int32_t GetSlot() const { return mSlot; }
    Button* GetPresetButton() const { return mPresetButton; }
    Button* GetNextButton() const { return mNextButton; }
    Button* GetPreviousButton() const { return mPreviousButton; }
    Button* GetSettingsButton() const { return mSettingsButton; }
    Button* GetTypeButton() const { return mTypeButton; }
    const std::string& GetPendingPath() const { return mPendingPath; }
    bool IsAudioSettingsEnabled() const { return mAudioSettingsEnabled; }
    bool GetEnableSave() const { return mEnableSave; }
    bool GetSelectAfterImport() const { return mSelectAfterImport; }
    bool GetInlineDelete() const { return mInlineDelete; }
    bool GetShowPlaylistIO() const { return mShowPlaylistIO; }
    const std::string& GetPresetFilter() const { return mPresetFilter; }
    const juce::File& GetLastFolder() const { return mLastFolder; }
    bool GetSaveIntoSlot1() const { return mSaveIntoSlot1; }
    // "Sound Design Manager", centred on the main display and kept above the editor (not in a standalone
    // application). The toolbar holds one: a new one replaces it; its close button, the editor's window
    // closing or the toolbar's end deletes it.
    void OpenSoundDesignWindow(IPresetManager& presetManager);
    SoundDesignManager::SoundDesignerWindow* GetSoundDesignWindow() const { return mSoundDesignWindow.get(); }

    // What waits for the catalogue (kNone when nothing does).
    enum class Request
    {
        kNone,
        kNext,
        kPrevious,
        kPresetList,
        kTypeMenu
    };
    Request GetWaitingRequest() const { return mWaiting; }

private:
    // The browser controller, or null with the reason logged (none yet, or a deferred one not opened).
    PresetBrowserController* FindController() const;
    // The browser controller once its list can answer the request, its selected preset the current one
    // when it had none; null when there is no catalogue, or when the request waits for it to be read.
    PresetBrowserController* ControllerFor(Request request);
    void CarryOutWaitingRequest();
    // Attaches to or detaches from the controller's toolbar place.
    void Attach(bool attach);
    // The message that the catalogue's library is missing, once the catalogue is open.
    void ReportMissingLibrary();
    void StepPreset(bool next, float value);
    void SetNameText(const std::string& text);
    bool PreparedMultiForSlot0() const;
    void EmitLoadSignals();
    void OpenWebPage(const std::string& url);
    void LogAbsent(const std::string& what) const;
    void ShowWaitMessage(const std::string& title, const std::string& message);
    void HideMessage();
    void ShowResult(const std::string& title, const std::string& message);
    void ExportTo(const juce::File& file, std::vector<PresetData> presets, const std::string& usage,
                  const std::string& failure);
    void DeleteNamedPreset(const PresetDataId& id);
    // The browser controller or std::runtime_error.
    PresetBrowserController& RequireController() const;
    std::unique_ptr<juce::Drawable> Icon(std::size_t index) const;
    void RegisterSignalsAndSlots();

    IPresetManager* mPresetManager;
    Button* mTypeButton = nullptr;
    Button* mPresetButton = nullptr;
    Button* mSettingsButton = nullptr;
    Button* mNextButton = nullptr;
    Button* mPreviousButton = nullptr;
    MessagePopup* mMessagePopup = nullptr;
    DeclarativeUI::SmartComponent* mSavePopup = nullptr;
    std::string mPendingPath;
    bool mSaveIntoSlot1 = false;
    std::string mSettingsImage;
    std::int32_t mSlot;
    bool mAudioSettingsEnabled = false;
    juce::File mLastFolder;
    bool mEnableSave = true;
    bool mSelectAfterImport = true;
    std::string mExtension;
    std::string mPresetFilter;
    std::string mPlaylistFilter;
    PresetPopupMenu mPresetMenu;
    std::array<juce::String, 12> mIcons;
    DeclarativeUI::UIBuilder* mUIBuilder = nullptr;
    bool mInlineDelete = false;
    bool mShowPlaylistIO = true;
    bool mKeepWindowNormal;
    bool mAttached = false;
    Request mWaiting = Request::kNone;

    boost::signals2::signal<void()> mLoadAnyPreset;
    boost::signals2::signal<void(int)> mLoadPresetFromPlaylist;
    boost::signals2::signal<void()> mLoadPreset;
    boost::signals2::signal<void()> mLoadPresetMulti;
    boost::signals2::signal<void(const std::string&)> mChangeCurrentPresetName;
    boost::signals2::signal<void(const std::string&)> mChangeCurrentPresetMultiName;
    boost::signals2::signal<void()> mStartLoadPreset;
    boost::signals2::signal<void()> mStartLoadPresetMulti;
    boost::signals2::signal<void()> mStopLoadPreset;
    boost::signals2::signal<void()> mStopLoadPresetMulti;
    boost::signals2::signal<void()> mPresetLoadedAllDone;
    boost::signals2::signal<void()> mOpenAudioSettings;
    boost::signals2::signal<void()> mOpenAbout;
    boost::signals2::signal<void(int)> mSave;
    boost::signals2::signal<void()> mSaveDone;
    boost::signals2::signal<void()> mImportSuccessful;
    boost::signals2::signal<void(int)> mCustomItemClicked;
    boost::signals2::signal<void()> mZoomIn;
    boost::signals2::signal<void()> mZoomOut;
    std::unique_ptr<SoundDesignManager::SoundDesignerWindow> mSoundDesignWindow;
    // Deletes the window when the toolbar leaves the screen with the editor (the view outlives it).
    class EditorWindowWatcher : public juce::ComponentMovementWatcher
    {
    public:
        explicit EditorWindowWatcher(BrowserToolbarPreset& toolbar);
        void componentMovedOrResized(bool, bool) override {}
        void componentPeerChanged() override;
        void componentVisibilityChanged() override {}

    private:
        BrowserToolbarPreset& mToolbar;
    };
    std::unique_ptr<EditorWindowWatcher> mEditorWindowWatcher;
};

} // namespace BrowserViews
} // namespace Velquin::JuceVelquinLib
