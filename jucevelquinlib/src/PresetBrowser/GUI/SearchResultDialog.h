#pragma once
// The drop-down below the preset browser's search bar: the filter values that match the typed text, one
// row (zone) per kind: instruments, types, styles and the user's banks. Choosing an entry switches that
// value in its filter pane, as a click in the pane would. The dialog never takes the keyboard focus; the
// bar moves its selection with the arrow keys.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/PresetBrowser/FilterTokenList.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class IPresetManager;
class PresetBrowserController;
class SearchResultDialog;
class SmartSearchBarPresetBrowser;

// One entry of the dialog: a filter value that the bar applies when it is chosen.
class SearchResultComponent : public DeclarativeUI::SmartComponent
{
public:
    // Throws std::runtime_error "Filter callback not found" for a kind outside the four zones' kinds.
    SearchResultComponent(FilterType kind, const std::string& name, std::int32_t index, juce::Colour background,
                          juce::Colour text, PresetBrowserController* controller, SearchResultDialog& dialog);

    const FilterToken& GetFilter() const { return mFilter; }
    std::int32_t GetIndex() const { return mIndex; }
    // Switches the value in its pane, keeping the pane's other values, and filters the list again.
    void RunFilter() const;

    void SetItemColours(juce::Colour background, juce::Colour text, juce::Colour accent);
    juce::Colour GetItemBackground() const { return mBackgroundColour; }
    juce::Colour GetAccent() const { return mBorderOn ? mBorderColour : juce::Colour(0x00FFFFFFu); }

    void mouseDown(const juce::MouseEvent& event) override;

private:
    FilterToken mFilter;
    std::int32_t mIndex;
    SearchResultDialog& mDialog;
};

class SearchResultDialog : public DeclarativeUI::SmartComponent
{
public:
    static constexpr int kZoneCount = 4;
    static constexpr std::array<const char*, kZoneCount> kResultNames = {
        "Instrument Filter Result", "Type Filter Result", "Style Filter Result", "Banks Filter Result"};
    static constexpr std::array<const char*, kZoneCount> kZoneNames = {
        "Instrument Filter Zone", "Type Filter Zone", "Style Filter Zone", "Banks Filter Zone"};
    static constexpr std::int32_t kGap = 6;
    static constexpr std::int32_t kMargin = 20;

    SearchResultDialog(const std::string& name, IPresetManager* presetManager);
    ~SearchResultDialog() override;

    // "search-result-dialog": throws std::runtime_error "The preset Browser Controller hasn't been created
    // yet" without a browser controller.
    static SearchResultDialog* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                                      IPresetManager* presetManager);

    // Finds the zones' result containers and frames; throws std::runtime_error when one is missing.
    void UpdateAfterChildrenLoading() override;
    // A re-layout hides the results, except the one that sizes the dialog for new results.
    void UpdateChildrenBounds() override;
    void focusLost(FocusChangeType cause) override;

    void SetSearchBar(SmartSearchBarPresetBrowser* bar) { mBar = bar; }
    SmartSearchBarPresetBrowser* GetSearchBar() const { return mBar; }
    void SetFilterList(FilterTokenList* list) { mFilters = list; }

    // Fills the zones with the values matching the raw text (bound into the queries), places the dialog at
    // (x, y) of its parent with that width and the height of the zones that hold items, and shows it when
    // some zone does.
    void ShowResults(const std::string& text, int x, int y, int width);
    void HideResults();
    bool IsShown() const { return mShown; }

    void SelectRight();
    void SelectLeft();
    void SelectDown();
    void SelectUp();
    void ClearSelection() { mSelected = -1; }
    std::int32_t GetSelectedIndex() const { return mSelected; }
    // The selected item; null for none or past the last item.
    SearchResultComponent* GetSelectedItem() const;
    void RefreshItemColours();

    const std::vector<std::unique_ptr<SearchResultComponent>>& GetItems() const { return mItems; }
    std::int32_t GetNonEmptyZones() const { return mNonEmptyZones; }
    std::int32_t GetZoneRowHeight() const { return mZoneRowHeight; }

private:
    void CreateItems(FilterType kind, const std::vector<std::string>& names, PresetBrowserController* controller);
    void LayOutItems(int columns);
    int ZoneOf(std::int32_t index) const;
    std::int32_t FirstItemOfZone(int zone) const;
    int ItemRight(std::int32_t index) const;

    bool mShown = false;
    IPresetManager* mPresetManager;
    SmartSearchBarPresetBrowser* mBar = nullptr;
    FilterTokenList* mFilters = nullptr;
    std::array<DeclarativeUI::SmartComponent*, kZoneCount> mResults{};
    std::array<DeclarativeUI::SmartComponent*, kZoneCount> mZones{};
    std::vector<std::unique_ptr<SearchResultComponent>> mItems;
    std::int32_t mSelected = -1;
    std::int32_t mNonEmptyZones = 0;
    std::int32_t mItemWidth = 0;
    std::int32_t mItemHeight = 0;
    std::int32_t mZoneRowHeight = 0;
    juce::Colour mItemBackground{0};
    juce::Colour mItemText{0};
    juce::Colour mItemTextActive{0};
    bool mSizing = false;
};

} // namespace Velquin::JuceVelquinLib
