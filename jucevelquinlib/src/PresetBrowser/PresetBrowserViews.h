#pragma once
// The browser's views as its controller reaches them: the browser view with its result list, header,
// search bar and filter area, the toolbar, the filter panes and the playlists pane. The widgets
// implement these; they come and go with the editor, so the controller checks each pointer before use.
// Thread: message.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class SmartFilledController;
struct PresetRow;

// One row of the result list as the browser view shows it.
struct SBrowserRow
{
    enum Flags : std::uint32_t
    {
        kFavorite = 1u << 0,
        kFeatured = 1u << 1,
        kCurrent = 1u << 2,
        kTwoPart = 1u << 3, // a multi preset with two parts
    };
    std::string mName;
    std::string mSecondColumn;
    std::uint32_t mFlags = 0;

    // The list's cells: the name, then the detail in every other column.
    std::string GetCell(int column) const { return column == 0 ? mName : mSecondColumn; }
    bool Has(std::uint32_t flag) const { return (mFlags & flag) != 0; }
};

// The result list and its header as the controller reaches them (the widgets of the same plain names
// are the generic list and header these are built on, so these ports carry the browser's prefix).
class PresetBrowserResultList
{
public:
    // Events of the list, on the message thread.
    class IListener
    {
    public:
        virtual ~IListener() = default;
        // value: passed on unchanged.
        virtual void OnRowClicked(std::int32_t row, std::int32_t value) {}
        virtual void OnRowDoubleClicked(std::int32_t row) {}
        virtual void OnRowsDragged(std::int32_t row) {}
        virtual void OnSelectionChanged(std::int32_t value) {}
        virtual void OnReturnKey(std::int32_t row) {}
        virtual void OnFavoriteToggled(std::int32_t row, bool favorite) {}
    };
    virtual ~PresetBrowserResultList() = default;
    virtual void SelectRow(std::int32_t row) = 0;
    virtual void ScrollToRow(std::int32_t row) = 0;
    // The list takes the keyboard focus.
    virtual void TakeKeyboardFocus() {}
    // What the browser container hands the list: its rows (it lays itself out again) and the controller
    // as listener (not owned).
    virtual void SetRows(std::vector<SBrowserRow> rows) {}
    // A row's favourite mark changed elsewhere (the info panel's button, another view): the list shows it.
    virtual void SetRowFavorite(std::int32_t row, bool favorite) {}
    virtual void AddBrowserListener(IListener* listener) {}
    virtual void RemoveBrowserListener(IListener* listener) {}
};

class PresetBrowserResultListHeader
{
public:
    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnColumnKindChanged(std::int32_t column, std::int32_t entry) = 0;
        virtual void OnSortRequested(std::int32_t column, std::int32_t entry, bool ascending) = 0;
        virtual void OnFavoritesFirstChanged(bool favoritesFirst) = 0;
    };
    virtual ~PresetBrowserResultListHeader() = default;
    // Switches the favourites-first button off without telling the listener.
    virtual void SwitchOffFavorites() = 0;
    // What the browser container sets: the count text of (selected, total) rows, the favourites-only
    // button's state, and the controller as listener (not owned).
    virtual void SetCounts(std::int64_t selected, std::int64_t total) {}
    virtual void SetFavoritesOnly(bool on) {}
    virtual void AddBrowserListener(IListener* listener) {}
    virtual void RemoveBrowserListener(IListener* listener) {}
};

class FilterTokenList;

// The browser's search bar (SmartSearchBarPresetBrowser) as the controller and the panes reach it.
class SearchBarView
{
public:
    virtual ~SearchBarView() = default;
    virtual std::string GetSearchText() const = 0;
    virtual void ClearText() = 0;
    virtual void ClearProposals() = 0;
    // The bar's filter tokens; null before the bar is set up.
    virtual FilterTokenList* GetFilterTokens() { return nullptr; }
};

// A filter pane's view.
class SmartFilledComponent
{
public:
    virtual ~SmartFilledComponent() = default;
    virtual void SetFilterController(SmartFilledController* controller) = 0;
    virtual SmartFilledController* GetFilterController() const { return nullptr; }
    // The selected values, and the texts of all value buttons (those not in use included).
    virtual std::vector<std::string> GetSelectedNames() const { return {}; }
    virtual std::vector<std::string> GetButtonTexts() const { return {}; }
    // Some value button with this text, or its parent, is disabled.
    virtual bool IsValueButtonDisabled(const std::string& name) const { return false; }
    // Creates the pane's items from values, marks the selected ones (none with null) and updates the title.
    virtual void SetContent(const std::vector<std::string>& values, const std::set<std::string>* selected,
                            bool keepScroll) = 0;
    // Reports the title colour that follows the selection.
    virtual void NotifyTitleColour() {}
    // Redraws one value button after a change of the cursor or the selection; throws std::out_of_range
    // for an index past the pane's buttons.
    virtual void UpdateItem(std::int32_t index) {}
    virtual void SetGreyedOut(bool greyedOut) = 0;
    virtual bool IsEnabled() const = 0;
    // Shows or hides the pane's parent; nothing without one.
    virtual void SetParentVisible(bool visible) = 0;
    virtual void OpenOrClose(bool open) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual std::string GetDefaultSelected() const = 0; // "default-selected"
    virtual float GetItemHeight() const = 0;            // "item-h"
    virtual float GetScaleFactor() const = 0;
    // The value button's vertical position in the pane; false when the pane has no such button.
    virtual bool GetItemY(std::int32_t valueIndex, std::int32_t& y) const = 0;
    virtual std::int32_t GetX() const = 0;
    virtual std::int32_t GetY() const = 0;
    virtual std::int32_t GetScreenY() const = 0;
};

// The playlists pane of the browser.
class PlaylistComponent
{
public:
    virtual ~PlaylistComponent() = default;
    // The pane's list component exists and is visible.
    virtual bool IsListShowing() const = 0;
    // Nothing without a list component.
    virtual void SetListVisible(bool visible) = 0;
    virtual bool HasExpander() const = 0;
    virtual void SetExpanderOpen(bool open) = 0;
};

class PresetBrowser
{
public:
    virtual ~PresetBrowser() = default;
    // Selects row n of the result list (-1: none) and clears the playlist selection.
    virtual void SelectResultRow(std::int32_t row, bool notify) = 0;
    // Builds its list rows from the controller's result rows; the result list takes them and lays itself
    // out again.
    virtual void UpdateResultRows(const std::vector<PresetRow>& rows) = 0;
    // Selects the row of the current preset.
    virtual void SelectCurrentPresetRow() = 0;
    // The browser's handler of the result list's selection changes.
    virtual void OnResultSelectionChanged(std::int32_t value) = 0;
    virtual PresetBrowserResultList* GetResultList() = 0;
    virtual PresetBrowserResultListHeader* GetResultListHeader() = 0;
    virtual SearchBarView* GetSearchBar() = 0;
    // Descendants by name, null when missing or of another class.
    virtual SmartFilledComponent* FindFilterPane(const std::string& name) = 0;
    virtual PlaylistComponent* FindPlaylistsPane(const std::string& name) = 0;
    // The filter area's viewport: the content's vertical screen position (false without a viewport) and
    // its automatic scrolling (juce::Viewport::autoScroll's arguments).
    virtual bool GetFilterContentScreenY(std::int32_t& y) const = 0;
    virtual void AutoScrollFilters(std::int32_t x, std::int32_t y, std::int32_t activeBorder,
                                   std::int32_t maximumSpeed) = 0;
};

// The info viewer's editable selector of a type or a pack.
class BrowserCombobox
{
public:
    enum ListKind : std::int32_t
    {
        kTypeNames = 0,
        kPackNames = 1,
    };
    virtual ~BrowserCombobox() = default;
    virtual std::vector<std::string> GetItems() const = 0;
    virtual void SetItems(const std::vector<std::string>& items) = 0;
    virtual std::int32_t GetCurrentIndex() const = 0;
    // The edited text.
    virtual std::string GetText() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual ListKind GetListKind() const = 0;
    // The category value of a type list.
    virtual std::int32_t GetCategory() const = 0;
};

class BrowserToolbarPreset
{
public:
    virtual ~BrowserToolbarPreset() = default;
    // Shows the result code of a preset preparation (0: prepared).
    virtual void OnPresetLoadResult(std::int32_t code) = 0;
    // Its save popup or its message popup is showing.
    virtual bool IsPopupShowing() const = 0;
    virtual void OnNextPreset(float value) = 0;
    virtual void OnPreviousPreset(float value) = 0;
};

} // namespace Velquin::JuceVelquinLib
