/*
 * Binds the named children of the preset browser to a browser controller and keeps the result
 * list, its header and the current preset in step. mController can be null until a catalogue is
 * open, and mBound turns true once the children are found and registered with it.
 * UpdateAfterChildrenLoading binds at once if there is a controller, or else sets mBindPending so
 * that PresetBrowserOpened binds later; slots and the first showing can cause that opening through
 * Controller(). After that, result rows come in through UpdateResultRows, and selection changes go
 * out through the two signals.
 */
#include "jucevelquinlib/src/PresetBrowser/GUI/PresetBrowserContainer.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/PlaylistComponent.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/ResultList.h"
#include "jucevelquinlib/src/widgets/ResultListHeader.h"
#include "jucevelquinlib/src/widgets/ZoomableComponent.h"

#include <functional>
#include <stdexcept>
#include <utility>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;

namespace {

// Sort kinds of the header's columns.
constexpr std::int32_t kSortType = 2;
constexpr std::int32_t kSortDesigner = 3;
constexpr std::int32_t kSortInstrument = 4;
constexpr std::int32_t kSortPack = 5;

// The header's option of a column for a sort kind.
std::int32_t ColumnOption(std::int32_t kind)
{
    // Kinds share options, so a result cannot be turned back into a kind: 1 and 3 both give 1,
    // while 5 gives 2 and 4 gives 3. Kind 2 and values outside the list give 0.
    switch (kind)
    {
    case 1:
    case kSortDesigner:
        return 1;
    case kSortPack:
        return 2;
    case kSortInstrument:
        return 3;
    default:
        return 0;
    }
}

} // namespace

// Follows the browser's visibility and that of its parents: a hidden panel that shows calls back.
class PresetBrowserContainer::ShowWatcher : public juce::ComponentMovementWatcher
{
public:
    // The watcher keeps a plain reference to its owner, which is why the owner's destructor resets
    // it before doing anything else.
    ShowWatcher(PresetBrowserContainer& owner)
        : juce::ComponentMovementWatcher(&owner)
        , mOwner(owner)
    {
    }
    void componentMovedOrResized(bool, bool) override {}
    // A component can gain or lose its window without a change of its own visible flag, so both
    // notices lead to the same check.
    void componentPeerChanged() override { Check(); }
    void componentVisibilityChanged() override { Check(); }

private:
    void Check()
    {
        // isShowing also asks for visible parents and a window, so a notice about hiding ends
        // here. OnShown may be called repeatedly and sorts out the repeats itself.
        if (mOwner.isShowing())
            mOwner.OnShown();
    }
    PresetBrowserContainer& mOwner;
};

// Only signals and slots are set up here; children are looked up later, in
// UpdateAfterChildrenLoading. mController may be null afterwards, and the slots handle that in
// different ways: some open the catalogue through Controller(), others do nothing or put the
// request off.
PresetBrowserContainer::PresetBrowserContainer(const std::string& name, IPresetManager* presetManager)
    : SmartComponent(name)
    , ISmartComponentListener(name + "_Listener")
    , mPresetManager(presetManager)
    , mController(PeekBrowserController(presetManager))
{
    if (!CanReachBrowserController(presetManager))
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    // Follows the check above because a constructor that throws gets no destructor call, so a
    // listener added earlier would stay registered.
    mPresetManager->AddListener(this);
    RegisterSignal("NewPresetToDisplay", &mNewPresetToDisplaySignal);
    RegisterSignal("ResultListSelectionChanged", &mSelectionChangedSignal);
    // The browsing slots open a catalogue not opened yet; without one they do nothing.
    auto browse = [this](const char* slot, std::function<void(PresetBrowserController&)> call) {
        // The slot takes the callable by move and owns it, so nothing refers to this helper or its
        // parameter once the constructor has ended.
        RegisterSlot<void()>(slot, [this, call = std::move(call)] {
            if (PresetBrowserController* controller = Controller())
                call(*controller);
        });
    };
    auto browseInt = [this](const char* slot, std::function<void(PresetBrowserController&, int)> call) {
        RegisterSlot<void(int)>(slot, [this, call = std::move(call)](int value) {
            if (PresetBrowserController* controller = Controller())
                call(*controller, value);
        });
    };
    // Folding a pane opens nothing: a catalogue not opened yet gets it when it opens.
    using Pane = SmartFilledController& (*)(PresetBrowserController&);
    auto expand = [this](const char* slot, Pane pane) {
        RegisterSlot<void(int)>(slot, [this, pane](int value) {
            PresetBrowserController* controller = value > 0 ? Controller() : mController;
            // The queued call stores the pane's getter and not a controller, and gets the
            // controller when PresetBrowserOpened runs the queue. ExpandFilterTypes with 0 before
            // the opening is kept this way and later calls ExpandFilter with 0 on the types
            // controller.
            if (controller != nullptr)
                ExpandFilter(pane(*controller), value);
            else
                mOnBind.push_back([this, pane, value](PresetBrowserController& c) { ExpandFilter(pane(c), value); });
        });
    };
    RegisterSlot<void(const std::string&, int)>("SetSelectedPreset", [this](const std::string&, int row) {
        if (PresetBrowserController* controller = Controller())
            controller->LoadPresetAtRow(row);
    });
    browse("ClearAllFilters", [this](PresetBrowserController& controller) {
        controller.ClearAllFiltersPaged();
        FoldPlaylistsPane();
    });
    expand("ExpandFilterTypes", [](PresetBrowserController& c) -> SmartFilledController& { return c.GetTypesController(); });
    expand("ExpandFilterCharacteristics",
           [](PresetBrowserController& c) -> SmartFilledController& { return c.GetCharacteristicsController(); });
    expand("ExpandFilterVariations",
           [](PresetBrowserController& c) -> SmartFilledController& { return c.GetVariationsController(); });
    expand("ExpandFilterPacks", [](PresetBrowserController& c) -> SmartFilledController& { return c.GetPacksController(); });
    RegisterSlot<void(int)>("ExpandFilterPlaylists", [this](int v) {
        // The playlists pane is found among this browser's own children and not through the
        // controller, so before binding the request is dropped, with nothing queued.
        if (PlaylistComponent* pane = mBound ? FindPlaylistsPane("Playlists Filter") : nullptr)
        {
            pane->SetExpanderOpen(v > 0);
            pane->SetListVisible(v > 0);
        }
    });
    // The user's keystroke: it may wait for the searches' preparation rather than hold the message thread.
    browse("UpdateSearchBar", [this](PresetBrowserController& controller) {
        // The callback may run after this browser is gone, so it holds a SafePointer to it, while
        // the controller outlives the browser and is captured by reference. Results are listed
        // before row 0 is selected, so that the row belongs to the new results. With no search bar
        // the text is empty.
        controller.TypeSearchText(mSearchBar ? mSearchBar->GetSearchText() : std::string(),
                                  [&controller, self = juce::Component::SafePointer<PresetBrowserContainer>(this)] {
                                      controller.ListResultsPaged();
                                      if (PresetBrowserResultList* list = self ? self->GetResultList() : nullptr)
                                          list->SelectRow(0);
                                  });
    });
    // The list follows the current preset once bound; binding does so itself.
    RegisterSlot<void()>("UpdateResultListToCurrentPreset", [this] {
        // mNotifying is set while OnResultSelectionChanged emits its signal. A slot reached from
        // that signal would otherwise put the list back on the current preset and undo the
        // selection just made.
        if (mNotifying || mController == nullptr)
            return;
        UpdateResultListToCurrentPreset();
        EmitNewPresetToDisplay();
    });
    RegisterSlot<void()>("ScrollToCurrentPresetOnResultList", [this] {
        if (mController != nullptr)
            SelectResultRow(mController->GetModel().mCurrentRow, true);
    });
    browseInt("SetRandomPresetMode", [](PresetBrowserController& controller, int v) {
        // The mode is set before the update, so that the update already runs with the new value.
        controller.SetRandomOrder(v);
        controller.UpdatePresetList(true, true);
    });
    // The watcher serves only to open a catalogue on the first showing, so a browser that already
    // has a controller needs none.
    if (mController == nullptr)
        mShowWatcher = std::make_unique<ShowWatcher>(*this);
}

PresetBrowserContainer::~PresetBrowserContainer()
{
    // Goes first so that no visibility notice can reach OnShown while the rest is taken down.
    // Unbind comes last and does nothing if the children were not bound.
    mShowWatcher.reset();
    mPresetManager->RemoveListener(this);
    for (auto& component : mListened)
        if (component != nullptr)
            component->RemoveListener(this);
    Unbind();
}

// Asks for a controller until one is obtained and then returns the stored one. The request can run
// PresetBrowserOpened before it returns, so the children may be bound by the time the caller gets
// the pointer. Callers must check for null.
PresetBrowserController* PresetBrowserContainer::Controller()
{
    // Opening it tells the listeners, this one included, which binds.
    if (mController == nullptr)
        mController = RequestBrowserController(mPresetManager);
    return mController;
}

void PresetBrowserContainer::OnShown()
{
    // PresetBrowserOpened clears the flag before it binds, so later showings stop here. As long as
    // no catalogue could be opened the flag stays set, and the next showing tries again.
    if (!mBindPending)
        return;
    // This runs inside a JUCE component notice, so a failure is logged here and does not travel up
    // through the framework's code.
    try
    {
        if (Controller() == nullptr)
            VLOG(LogChannel::kBrowser, CLog::kError, "No preset catalogue: the preset browser ",
                 getName().toStdString(), " stays empty");
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kBrowser, CLog::kError, "The preset browser could not be shown: ", e.what());
    }
}

void PresetBrowserContainer::PresetBrowserOpened()
{
    // The flag is set by UpdateAfterChildrenLoading. If the catalogue opens before the children
    // are loaded, there is nothing to bind yet, and that method looks for the controller itself.
    if (!mBindPending)
        return;
    mController = PeekBrowserController(mPresetManager);
    if (mController == nullptr)
        return;
    // The watcher may be the caller (the showing opened the catalogue): it stays, idle.
    mBindPending = false;
    // The playlists' list is attached here only if InitAfterAllGUILoaded has already stored the
    // root; otherwise that method attaches it. A throw in one step skips those after it, and as
    // the flag is already down, a second notice does not repeat the binding.
    try
    {
        Bind();
        if (mRoot != nullptr)
            AttachPlaylistList(mRoot);
        // The exchange empties the member before the first call, so a slot that queues something
        // during these calls adds to a fresh vector and not to the one being walked.
        for (const auto& call : std::exchange(mOnBind, {}))
            call(*mController);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kBrowser, CLog::kError, "The preset browser could not be bound: ", e.what());
    }
}

void PresetBrowserContainer::Unbind()
{
    if (!mBound || mController == nullptr)
        return;
    // Cleared before the listeners are removed, so that anything called back meanwhile already
    // finds this browser unbound.
    mBound = false;
    // The two getters test the SafePointers and give null for a child already destroyed, so a
    // freed list or header is not called.
    if (PresetBrowserResultList* list = GetResultList())
        list->RemoveBrowserListener(mController);
    if (PresetBrowserResultListHeader* header = GetResultListHeader())
        header->RemoveBrowserListener(mController);
    // Only the bound browser detaches: a second browser that bound nothing leaves the first one bound.
    if (mController->GetPresetBrowser() == this)
        mController->SetBrowserAttached(false);
    mResultList = nullptr;
    mResultHeader = nullptr;
    mSearchBar = nullptr;
}

// A child is tested before its own descendants, and its whole subtree before the next sibling; the
// parent itself is not tested. If child A holds an X and A's next sibling is also named X, the one
// inside A is returned.
juce::Component* PresetBrowserContainer::FindDescendantComponent(const juce::Component& parent,
                                                                 const std::string& name) const
{
    for (juce::Component* child : parent.getChildren())
    {
        if (child->getName().toStdString() == name)
            return child;
        if (juce::Component* found = FindDescendantComponent(*child, name))
            return found;
    }
    return nullptr;
}

// The class is tested only after the search by name. If the first component of that name has
// another class the result is null, even when a later one of the same name would fit.
template <typename T>
T* PresetBrowserContainer::FindDescendant(const std::string& name) const
{
    return dynamic_cast<T*>(FindDescendantComponent(*this, name));
}

void PresetBrowserContainer::UpdateAfterChildrenLoading()
{
    // Listening starts whether or not there is a controller; clicks that arrive before binding are
    // dropped in onSmartComponentClicked.
    for (const char* name : {"filter_button", "sort_button"})
        if (auto* button = FindDescendant<SmartComponent>(name))
        {
            button->AddListener(this);
            mListened.emplace_back(button);
        }
    // A catalogue not opened yet: the children bind when it opens.
    if (mController == nullptr)
        mController = PeekBrowserController(mPresetManager);
    if (mController == nullptr)
    {
        mBindPending = true;
        return;
    }
    Bind();
}

void PresetBrowserContainer::Bind()
{
    BindChildren();
    // BindChildren returns without setting mBound when another browser holds the controller, and
    // the header must then be left alone.
    if (!mBound)
        return;
    if (auto* header = dynamic_cast<ResultListHeader*>(mResultHeaderComponent.getComponent()))
    {
        // Column 0 shows the primary sort and column 1 the secondary one. A primary kind of 5, for
        // example, selects option 2.
        header->SetColumnOption(0, static_cast<std::uint64_t>(ColumnOption(mController->GetPrimarySortKind())));
        header->SetColumnOption(1, static_cast<std::uint64_t>(ColumnOption(mController->GetSecondarySortKind())));
    }
    if (PresetBrowserResultListHeader* header = GetResultListHeader())
        header->SetFavoritesOnly(mController->IsFavoritesFirst());
}

void PresetBrowserContainer::BindChildren()
{
    // A controller serves one bound browser at a time. The test precedes the registrations below,
    // so a refused browser has none of them to undo.
    if (mController->IsBrowserAttached())
    {
        VLOG(LogChannel::kBrowser, CLog::kWarning, "A preset browser is already bound; ", getName().toStdString(),
             " shows nothing");
        return;
    }
    mClearSearchButton = FindDescendant<Button>("clear_searchbar_button");
    if (mClearSearchButton)
    {
        mClearSearchButton->AddListener(this);
        mListened.emplace_back(mClearSearchButton);
    }
    mResultList = FindDescendant<PresetBrowserResultList>("PRL Body");
    if (!mResultList)
        throw std::runtime_error("Failed to load mandatory component PRL Body");
    mResultHeader = FindDescendant<PresetBrowserResultListHeader>("PRL Header");
    if (!mResultHeader)
        throw std::runtime_error("Failed to load mandatory component PRL Header");
    // The interface pointers cannot tell when their objects are deleted. These SafePointers to the
    // same objects can, and GetResultList and GetResultListHeader depend on them.
    mResultListComponent = dynamic_cast<juce::Component*>(mResultList);
    mResultHeaderComponent = dynamic_cast<juce::Component*>(mResultHeader);
    mMessageButton = FindDescendant<Button>("PRL Message");
    if (mMessageButton)
    {
        mMessageButton->AddListener(this);
        mListened.emplace_back(mMessageButton);
    }
    // The search bar and the filter viewport are optional, so the code that uses them tests for
    // null.
    mSearchBar = FindDescendant<SearchBarView>("searchbar");
    mFilterViewport = FindDescendant<ZoomableComponent>("Filter Viewport");
    if (!mFilterViewport)
        VLOG(LogChannel::kBrowser, CLog::kWarning, "No ZoomableComponent named 'Filter Viewport' found");
    // The mandatory children have been found by now. A throw for a missing one therefore happens
    // before the controller is marked as attached, and it stays free for another browser.
    mResultList->AddBrowserListener(mController);
    mResultHeader->AddBrowserListener(mController);
    // The controller gets this browser before the first update, so that the update has a browser
    // to fill. FoldPlaylistsPane at the end tests mBound, so the flag must be set by then.
    mBound = true;
    mController->SetBrowserAttached(true);
    mController->SetPresetBrowser(this);
    mController->UpdatePresetList(false, false);
    UpdateResultListToCurrentPreset();
    FoldPlaylistsPane();
}

void PresetBrowserContainer::InitAfterAllGUILoaded(juce::Component* root)
{
    mMessagePopup = root ? dynamic_cast<MessagePopup*>(FindDescendantComponent(*root, "MessagePopup")) : nullptr;
    if (!mMessagePopup)
        throw std::runtime_error(std::string("Mandatory component ") + "MessagePopup" + " not found  in PresetBrowser");
    // Kept for a catalogue that opens later, when PresetBrowserOpened attaches the playlists' list
    // from it.
    mRoot = root;
    if (mController != nullptr)
        AttachPlaylistList(root);
    mPresetManager->SetBrowseFeedback(1.0f);
}

std::vector<SBrowserRow> PresetBrowserContainer::FillResultRows(const std::vector<PresetRow>& rows) const
{
    std::vector<SBrowserRow> result;
    const std::int32_t first = mController->GetPrimarySortKind();
    const std::int32_t second = mController->GetSecondarySortKind();
    // The second column shows a single detail, picked by a fixed precedence of designer, type,
    // instrument and pack, no matter which kind is primary. Sorting by pack (5) and then by type
    // (2) shows the type.
    auto either = [&](std::int32_t kind) { return first == kind || second == kind; };
    std::function<std::string(const PresetRow&)> detail;
    if (either(kSortDesigner))
        detail = [](const PresetRow& row) { return row.mId.mDesigner; };
    else if (either(kSortType))
        detail = [](const PresetRow& row) { return row.mId.mType; };
    else if (either(kSortInstrument))
        detail = [](const PresetRow& row) { return GetProductName(row.mId.mInstrument); };
    else if (either(kSortPack))
        detail = [](const PresetRow& row) { return row.mId.mPack; };
    else
        return result;
    result.reserve(rows.size());
    for (const PresetRow& row : rows)
    {
        SBrowserRow item;
        item.mName = row.mId.mName;
        item.mSecondColumn = detail(row);
        const PresetDataId& id = row.mId;
        if (id.mMulti == 1 && id.mInstrument == 1 && id.mInstrumentPart1 != 0 && id.mInstrumentPart2 != 0)
            item.mFlags |= SBrowserRow::kTwoPart;
        if (id.mIsFavorite)
            item.mFlags |= SBrowserRow::kFavorite;
        if (row.mFeatured)
            item.mFlags |= SBrowserRow::kFeatured;
        result.push_back(std::move(item));
    }
    return result;
}

void PresetBrowserContainer::UpdateResultRows(const std::vector<PresetRow>& rows)
{
    // While the rest of a long list is on its way, the header counts what the list will hold.
    const std::int64_t listed = mController->GetListedRowCount();
    // A negative total means that the rows at hand are counted. With 100 rows passed, a total of
    // 5000 gives 5000 and a total of -1 gives 100.
    mRowCount = static_cast<std::int32_t>(listed >= 0 ? listed : static_cast<std::int64_t>(rows.size()));
    if (PresetBrowserResultList* list = GetResultList())
        list->SetRows(FillResultRows(rows));
    auto* list = dynamic_cast<ResultList*>(mResultListComponent.getComponent());
    // True only for the call that completes a list begun by a partial one, so the member must be
    // read before the next statement overwrites it. Three calls with incomplete, complete and
    // complete rows give false, true and false.
    const bool rest = mFirstScreenShown && mController->AreListRowsComplete();
    mFirstScreenShown = !mController->AreListRowsComplete();
    // The current preset past the first screen is marked once the whole list is in, where the user left
    // the list: without scrolling, and only when nothing was chosen meanwhile.
    if (rest && list && list->GetSelection().empty())
    {
        PresetDataId id;
        std::string path;
        const std::int32_t row = mController->FindCurrentPresetRow(id, path);
        // SelectResultRow drops the selection among the playlists, so a current preset that came
        // from a playlist is not marked here.
        if (row >= 0 && id.mPlaylistPreset == 0)
        {
            SelectResultRow(row, false);
            if (id.mInstrument != 0)
                mController->GetModel().SetSelectedPreset(id, path, row);
        }
    }
    // Counted last, so that a row selected just above is included.
    if (PresetBrowserResultListHeader* header = GetResultListHeader())
        header->SetCounts(list ? static_cast<std::int64_t>(list->GetSelection().size()) : 0, mRowCount);
}

void PresetBrowserContainer::UpdateResultListToCurrentPreset()
{
    PresetDataId id;
    std::string path;
    const std::int32_t row = mController->FindCurrentPresetRow(id, path);
    const bool playlistPreset = id.mPlaylistPreset != 0;
    if (PresetBrowserResultListHeader* header = GetResultListHeader())
        header->SetCounts(0, mRowCount);
    // A playlist's preset is selected without scrolling. A row of -1 empties the list's selection,
    // and the model then keeps its selected preset.
    SelectResultRow(row, !playlistPreset);
    if (PresetBrowserResultList* list = GetResultList())
        list->SelectRow(-1);
    if (row != -1 && id.mInstrument != 0)
    {
        mController->GetModel().SetSelectedPreset(id, path, row);
    }
}

void PresetBrowserContainer::SelectResultRow(std::int32_t row, bool scroll)
{
    // A row of -1 stands for no row: the list gets an empty selection and the header shows 0
    // selected.
    std::vector<int> selection;
    if (row != -1)
        selection.push_back(row);
    if (auto* list = dynamic_cast<ResultList*>(mResultListComponent.getComponent()))
        list->SetSelection(selection, scroll);
    if (PresetBrowserResultListHeader* header = GetResultListHeader())
        header->SetCounts(static_cast<std::int64_t>(selection.size()), mRowCount);
    // Choosing a row drops the entry chosen among the playlists; clearing the row leaves that
    // entry as it is.
    if (row != -1)
    {
        try
        {
            mController->GetPlaylistController().SelectEntry(-1, false, false);
        }
        catch (const std::exception&)
        {
            // No playlists yet: nothing is selected there.
        }
    }
}

void PresetBrowserContainer::OnResultSelectionChanged(std::int32_t value)
{
    // The list's own selection size replaces the value passed in, which counts only when there is
    // no such list.
    std::int64_t selected = value;
    if (auto* list = dynamic_cast<ResultList*>(mResultListComponent.getComponent()))
        selected = static_cast<std::int64_t>(list->GetSelection().size());
    if (PresetBrowserResultListHeader* header = GetResultListHeader())
        header->SetCounts(selected, mRowCount);
    EmitNewPresetToDisplay();
    mNotifying = true;
    // Clears the flag even if a receiver of the signal throws. Left set, it would make the
    // UpdateResultListToCurrentPreset slot ignore all later calls.
    struct Reset
    {
        bool& mFlag;
        ~Reset() { mFlag = false; }
    } reset{mNotifying};
    mSelectionChangedSignal();
}

void PresetBrowserContainer::EmitNewPresetToDisplay()
{
    // The arguments are constants, so receivers learn only that something changed and must fetch
    // the preset themselves.
    mNewPresetToDisplaySignal(std::string(), 0);
}

void PresetBrowserContainer::ExpandFilter(SmartFilledController& filter, int value)
{
    filter.SetExpanded(value > 0);
}

void PresetBrowserContainer::AttachPlaylistList(juce::Component* root)
{
    auto* list = root ? dynamic_cast<BrowserViews::PlaylistComponent*>(FindDescendantComponent(*root, "Playlists Filter"))
                      : nullptr;
    if (list == nullptr)
        return;
    // The old controller is taken off and the rows are rebuilt before the new one is fetched. If
    // that fetch throws or gives another class, playlists stays null and the list is attached to
    // nothing.
    if (list->GetController() != nullptr)
    {
        list->AttachController(nullptr);
        list->RebuildRows();
    }
    PlaylistController* playlists = nullptr;
    try
    {
        playlists = dynamic_cast<PlaylistController*>(&mController->GetPlaylistController());
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kBrowser, CLog::kWarning, "The playlists' list stays empty: ", e.what());
    }
    list->AttachController(playlists);
    list->RebuildRows();
}

void PresetBrowserContainer::FoldPlaylistsPane()
{
    // A browser that was refused at binding shares the controller with the bound one and must not
    // fold that one's pane.
    if (mBound)
        mController->FoldPlaylistsPane();
}

SmartFilledComponent* PresetBrowserContainer::FindFilterPane(const std::string& name)
{
    return FindDescendant<SmartFilledComponent>(name);
}

PlaylistComponent* PresetBrowserContainer::FindPlaylistsPane(const std::string& name)
{
    return FindDescendant<PlaylistComponent>(name);
}

bool PresetBrowserContainer::GetFilterContentScreenY(std::int32_t& y) const
{
    if (!mFilterViewport)
        return false;
    juce::Component* content = mFilterViewport->GetViewport().getViewedComponent();
    if (!content)
        return false;
    // Written only on success; after false the caller's value is unchanged.
    y = content->getScreenY();
    return true;
}

void PresetBrowserContainer::AutoScrollFilters(std::int32_t x, std::int32_t y, std::int32_t activeBorder,
                                               std::int32_t maximumSpeed)
{
    if (mFilterViewport)
        mFilterViewport->GetViewport().autoScroll(x, y, activeBorder, maximumSpeed);
}

void PresetBrowserContainer::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (!mBound || component == nullptr)
        return;
    // The pointer must also be the first descendant of that name, so a second component with the
    // same name does not trigger an update.
    if (component->getName() == "filter_button" && component == FindDescendant<SmartComponent>("filter_button"))
    {
        mController->UpdatePresetList(true, true);
        return;
    }
    // component is not null here, so this comparison also covers a browser without a clear button.
    if (component != mClearSearchButton)
        return;
    if (mSearchBar)
    {
        mSearchBar->ClearText();
        mSearchBar->ClearProposals();
    }
    // The list follows the emptied bar at once, not after the bar's own delayed notice, as a keystroke's:
    // its first screen now, the rest on its way.
    mController->SetSearchText(std::string());
    mController->ListResultsPaged();
    if (PresetBrowserResultList* list = GetResultList())
        list->TakeKeyboardFocus();
}

} // namespace Velquin::JuceVelquinLib
