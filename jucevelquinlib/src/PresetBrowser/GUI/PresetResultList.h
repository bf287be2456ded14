#pragma once
// The preset browser's result list ("presetbrowserresultlist") and its header
// ("presetbrowserresultlistheader"): one row per preset the filters and the search leave, the name and one
// chosen detail, a favourite square on every row (a click there flips the favourite, nothing else), the
// featured mark, a similar-presets button for the host instrument, dragging presets out to drop targets,
// and Tab to the search bar. The header fixes the two columns and their options, shows the preset count
// and has a favourites-only button. Both implement the browser controller's ports, whose listeners (the
// controller) the browser view adds.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserViews.h"
#include "jucevelquinlib/src/widgets/IPresetDragSource.h"
#include "jucevelquinlib/src/widgets/ResultList.h"
#include "jucevelquinlib/src/widgets/ResultListHeader.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class Button;
class IPresetManager;
class MessagePopup;
class PresetBrowserController;

class PresetResultList : public ResultList,
                         public PresetBrowserResultList,
                         public juce::DragAndDropTarget,
                         public IPresetDragSource
{
public:
    static constexpr char kDragDescription[] = "ROW_PRESET_DRAG";
    static constexpr char kPlaylistDragDescription[] = "DRAG_PRESETS_FROM_PLAYLISTS";
    static constexpr char kSimilarTooltip[] = "Discover similar preset";
    // Glyphs of "Velquin.ttf".
    static constexpr char kIconFont[] = "Velquin.ttf";
    static constexpr char kFeaturedGlyph[] = "\xEE\xA4\x80";      // U+E900
    static constexpr char kFavoriteGlyph[] = "\xEE\xA5\xA1";      // U+E961
    static constexpr char kNotFavoriteGlyph[] = "\xEE\xA5\xB0";   // U+E970
    static constexpr char kSimilarGlyph[] = "\xEE\xA8\x8D";       // U+EA0D

    // "presetbrowserresultlist": the result-list attributes and "favorite-x". Throws std::runtime_error
    // "The preset Browser Controller hasn't been created yet" without the controller (one not opened yet
    // is found when it opens), CException for bad attributes.
    static PresetResultList* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                                    IPresetManager* presetManager);

    // productIndex: the running product's row in the product table (the host instrument shows two-part
    // marks and the similar-presets button).
    PresetResultList(const std::string& name, const ResultListAttributes& attributes,
                     IPresetManager* presetManager, int favoriteX, int productIndex);
    ~PresetResultList() override;

    // The browser view's listeners (the controller); not owned.
    void AddBrowserListener(PresetBrowserResultList::IListener* listener) override
    {
        mBrowserListeners.insert(listener);
    }
    void RemoveBrowserListener(PresetBrowserResultList::IListener* listener) override
    {
        mBrowserListeners.erase(listener);
    }

    // Takes new rows and lays the list out again (no scroll).
    void SetRows(std::vector<SBrowserRow> rows) override;
    void SetRowFavorite(std::int32_t row, bool favorite) override;
    const std::vector<SBrowserRow>& GetBrowserRows() const { return mRowSource.Rows(); }

    // ---- The controller's port ----
    void SelectRow(int row) override;
    void ScrollToRow(int row) override;
    void TakeKeyboardFocus() override;

    // ---- Geometry of the icons ----
    int GetFavoriteX() const;
    int GetSimilarX() const;
    int GetColumnWidth(int column) const override;

    // ---- Behaviour ----
    void HandleRowClick(int kind) override;
    void NotifyRowClicked(int row, bool single) override;
    void NotifySelectionChanged(const std::vector<int>& rows) override;
    void StartDrag(juce::DragAndDropContainer* container, const juce::Image& image, juce::Point<int> offset) override;
    // What the similar-presets button and the "OpenRecommendation" slot do.
    void OpenRecommendation();

    // ---- IPresetDragSource ----
    int GetDraggedPresetCount() const override;
    std::vector<PresetData> GetDraggedPresets() const override;
    std::string GetDraggedPresetPath() const override;

    // ---- Presets dragged back from a playlist ----
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    bool IsDragOver() const { return mDragOver; }

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void InitAfterAllGUILoaded(juce::Component* root) override;
    void Draw(juce::Graphics& g) override;
    bool CreateSlot(const std::string& name) override;

private:
    bool HasSimilarButton() const;
    void RepaintRowArea(int row);
    // Runs the work of a JUCE callback; a throw is logged and the event dropped.
    bool Guarded(const char* what, const std::function<void()>& call);

    SRows<SBrowserRow> mRowSource;
    std::set<PresetBrowserResultList::IListener*> mBrowserListeners;
    bool mTooltipShown = false;
    bool mDragOver = false;
    // The browser controller once its catalogue is open, else null.
    PresetBrowserController* Controller() const;

    IPresetManager* mPresetManager;
    int mFavoriteX;
    int mProductIndex;
    juce::Component* mSearchBar = nullptr;
    boost::signals2::signal<void()> mStartDraggingPreset;
    boost::signals2::signal<void(int)> mStartDraggingPresetList;
    boost::signals2::signal<void()> mPresetDropped;
    boost::signals2::signal<void()> mOpenRecommendationSignal;
};

class PresetResultListHeader : public ResultListHeader,
                               public PresetBrowserResultListHeader,
                               private ResultListHeader::IListener
{
public:
    // "presetbrowserresultlistheader". Throws CException for bad attributes.
    static PresetResultListHeader* Create(XmlNode* node, const std::string& name,
                                          DeclarativeUI::XmlBuildContext& context);

    PresetResultListHeader(const std::string& name, const ResultListAttributes& attributes, int productIndex);
    ~PresetResultListHeader() override;

    // The options of the second column for a product: the host instrument, the effects, the others.
    static std::vector<std::string> SecondColumnOptions(int productIndex);
    // "N preset(s)", and " ( k selected )" for more than one selected row.
    static std::string CountText(std::int64_t selected, std::int64_t total);

    void AddBrowserListener(PresetBrowserResultListHeader::IListener* listener) override
    {
        mBrowserListeners.insert(listener);
    }
    void RemoveBrowserListener(PresetBrowserResultListHeader::IListener* listener) override
    {
        mBrowserListeners.erase(listener);
    }

    void SetCounts(std::int64_t selected, std::int64_t total) override;
    // The favourites-only button; null before the children are built.
    Button* GetFavoritesButton() const { return mFavButton; }
    void SetFavoritesOnly(bool on) override;

    // ---- The controller's port ----
    void SwitchOffFavorites() override;

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(juce::Component* root) override;
    using DeclarativeUI::ISmartComponentListener::InitAfterAllGUILoaded;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

private:
    void OnColumnOptionChanged(int column, std::uint64_t option) override;
    void OnSortChanged(int column, std::uint64_t option, bool descending) override;

    std::set<PresetBrowserResultListHeader::IListener*> mBrowserListeners;
    Button* mFavButton = nullptr;
    MessagePopup* mMessagePopup = nullptr;
};

} // namespace Velquin::JuceVelquinLib
