#pragma once
// The frame of the preset browser ("presetbrowser"): it hands its named children (result list and header,
// search bar, filter panes, playlists pane) to the browser controller, turns the controller's result rows
// into the list's rows, keeps the list's selection on the current preset, and offers the slots and
// signals through which the GUI XML drives filters, search and random order.
// The controller outlives the browser; the bound browser detaches itself when it goes, so the controller
// never keeps a freed browser or freed panes. A catalogue not opened yet is opened when the browser first
// shows (or a slot needs it), and the browser binds its children when it opens, whoever opened it.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserViews.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class Button;
class MessagePopup;
class PresetBrowserController;
class ZoomableComponent;

class PresetBrowserContainer : public DeclarativeUI::SmartComponent,
                               public DeclarativeUI::ISmartComponentListener,
                               public IPresetManager::IListener,
                               public PresetBrowser
{
public:
    // Throws std::runtime_error "The preset Browser Controller hasn't been created yet" without one, or
    // one to open on the first need.
    PresetBrowserContainer(const std::string& name, IPresetManager* presetManager);
    ~PresetBrowserContainer() override;

    // Finds the children and binds them (once per controller: nothing while another browser is bound).
    // Throws std::runtime_error "Failed to load mandatory component PRL Body" (or "PRL Header").
    void UpdateAfterChildrenLoading() override;
    // Throws std::runtime_error "Mandatory component MessagePopup not found  in PresetBrowser".
    void InitAfterAllGUILoaded(juce::Component* root) override;
    using DeclarativeUI::ISmartComponentListener::InitAfterAllGUILoaded;

    // The list rows of the controller's result rows; none when neither column shows a detail.
    std::vector<SBrowserRow> FillResultRows(const std::vector<PresetRow>& rows) const;
    void UpdateResultListToCurrentPreset();
    // True when this browser is the one its controller is bound to.
    bool IsBound() const { return mBound; }
    // True while it waits for the catalogue to open to bind its children.
    bool IsBindPending() const { return mBindPending; }

    // --- PresetBrowser
    void SelectResultRow(std::int32_t row, bool scroll) override;
    void UpdateResultRows(const std::vector<PresetRow>& rows) override;
    void SelectCurrentPresetRow() override { UpdateResultListToCurrentPreset(); }
    void OnResultSelectionChanged(std::int32_t value) override;
    // Null once the child went.
    PresetBrowserResultList* GetResultList() override { return mResultListComponent ? mResultList : nullptr; }
    PresetBrowserResultListHeader* GetResultListHeader() override
    {
        return mResultHeaderComponent ? mResultHeader : nullptr;
    }
    SearchBarView* GetSearchBar() override { return mSearchBar; }
    SmartFilledComponent* FindFilterPane(const std::string& name) override;
    PlaylistComponent* FindPlaylistsPane(const std::string& name) override;
    bool GetFilterContentScreenY(std::int32_t& y) const override;
    void AutoScrollFilters(std::int32_t x, std::int32_t y, std::int32_t activeBorder, std::int32_t maximumSpeed) override;

    // --- ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    // --- IPresetManager::IListener
    void PresetManagerChanged() override {}
    void CurrentPresetChanged() override {}
    void PresetBrowserOpened() override;

private:
    class ShowWatcher;

    // The controller, opening a catalogue not opened yet; null when there is none.
    PresetBrowserController* Controller();
    // Binds the children and what follows from it (the header's options, the playlists' list).
    void Bind();
    // Shown on screen for the first time while the catalogue is not open: opens it.
    void OnShown();
    void BindChildren();
    void Unbind();
    void FoldPlaylistsPane();
    // Joins the playlists' list "Playlists Filter" to the playlists, leaving any earlier ones.
    void AttachPlaylistList(juce::Component* root);
    void ExpandFilter(SmartFilledController& filter, int value);
    void EmitNewPresetToDisplay();
    // The named descendant of that class, depth first, first match of the name.
    template <typename T>
    T* FindDescendant(const std::string& name) const;
    juce::Component* FindDescendantComponent(const juce::Component& parent, const std::string& name) const;

    IPresetManager* mPresetManager;
    PresetBrowserController* mController;
    juce::Component::SafePointer<juce::Component> mRoot;
    std::unique_ptr<ShowWatcher> mShowWatcher;
    bool mBindPending = false;
    // What slots asked of a catalogue not opened yet that opens nothing (folding a pane), done at binding.
    std::vector<std::function<void(PresetBrowserController&)>> mOnBind;
    MessagePopup* mMessagePopup = nullptr;
    Button* mMessageButton = nullptr;
    PresetBrowserResultList* mResultList = nullptr;
    PresetBrowserResultListHeader* mResultHeader = nullptr;
    juce::Component::SafePointer<juce::Component> mResultListComponent;
    juce::Component::SafePointer<juce::Component> mResultHeaderComponent;
    Button* mClearSearchButton = nullptr;
    SearchBarView* mSearchBar = nullptr;
    ZoomableComponent* mFilterViewport = nullptr;
    // The components listened to, kept to stop listening; the children may go first.
    std::vector<juce::Component::SafePointer<DeclarativeUI::SmartComponent>> mListened;
    std::int32_t mRowCount = 0;
    bool mFirstScreenShown = false; // the rows are a long list's first screen, the rest on its way
    bool mBound = false;
    bool mNotifying = false;
    boost::signals2::signal<void(const std::string&, int)> mNewPresetToDisplaySignal;
    boost::signals2::signal<void()> mSelectionChangedSignal;
};

} // namespace Velquin::JuceVelquinLib
