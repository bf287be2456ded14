/*
 * Fills a temporary preset catalogue through a real controller, then lets a test build the widgets
 * and send events to them. Rows travel from the controller through the view to the list, and
 * clicks on the list go back to the controller as its listener. Build must succeed before any
 * helper that uses the list or the builder is called, and each new build destroys the widgets of
 * the one before. The widget and controller pointers held here are borrowed: the component tree
 * owns the widgets and the preference manager owns the controller.
 */
#pragma once
// The browser's lists built from the gallery file (tests/gallery/browser-lists.xml) over a fixture
// catalogue of ten presets, three featured and two favourites: the result list and its header bound to a
// real browser controller through a stand-in browser view that fills the rows as the browser container
// does, drop zones, an editable button and a dynamic list, under a root that is a drag-and-drop container.
#include "../../tests/PresetBrowserTestSupport.h"

#include "jucevelquinlib/src/DeclarativeUI/tests/BindingTestSupport.h"
#include "jucevelquinlib/src/DeclarativeUI/tests/UiTestSupport.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"

#include "basictools/Resources.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/DropPresetComponent.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/PresetResultList.h"
#include "jucevelquinlib/src/VelquinImageManager.h"
#include "jucevelquinlib/src/widgets/DynaList.h"
#include "jucevelquinlib/src/widgets/EditableButton.h"
#include "jucevelquinlib/tests/PresetManagerTestSupport.h"

#include <boost/any.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::Testing {

// Preferences kept in a map.
class PreferenceManager : public VelquinTest::TestPresetManager
{
public:
    bool GetPreferenceInt(const std::string& key, std::int32_t& value) override
    {
        // For an unknown key the value passed in stays untouched and the result is false, so the
        // caller can keep its default.
        const auto found = preferences.find(key);
        if (found == preferences.end())
            return false;
        // Preferences are stored as floats and read as integers. The cast cuts off any fraction,
        // so 2.0 becomes 2.
        value = static_cast<std::int32_t>(found->second);
        return true;
    }
    void SetPreferenceFloat(const std::string& key, float value, bool) override { preferences[key] = value; }

    std::map<std::string, float> preferences;
};

// The browser view as the controller reaches it: rows filled as the browser container fills them (the
// name, the type, favourite and featured marks), the selection and the counts passed on to the widgets.
class ListsBrowserView : public PresetBrowser
{
public:
    // A negative row means no selection: -1 clears the list's selection and gives a selected count
    // of 0, while row 4 selects that row alone and gives 1.
    void SelectResultRow(std::int32_t row, bool scroll) override
    {
        // Build sets this pointer to null when the built file has no such list, so it is checked
        // before use.
        if (mList == nullptr)
            return;
        mList->SetSelection(row < 0 ? std::vector<int>{} : std::vector<int>{row}, scroll);
        if (mHeader != nullptr)
            mHeader->SetCounts(row < 0 ? 0 : 1, mList->GetRowCount());
    }
    // Rows are passed on in the order received, so an index into the list is also an index into
    // the controller's model. PathOfRow and several tests rely on that.
    void UpdateResultRows(const std::vector<PresetRow>& rows) override
    {
        std::vector<SBrowserRow> shown;
        for (const PresetRow& row : rows)
        {
            SBrowserRow item;
            item.mName = row.mId.mName;
            item.mSecondColumn = row.mId.mType;
            // The two marks are separate bits, so a preset can carry both, one or none.
            item.mFlags = (row.mId.mIsFavorite ? SBrowserRow::kFavorite : 0u) |
                          (row.mFeatured ? SBrowserRow::kFeatured : 0u);
            shown.push_back(item);
        }
        // Counted before the check for a list, so the number tells how often the controller
        // delivered rows, shown or not.
        ++mUpdates;
        if (mList != nullptr)
            mList->SetRows(std::move(shown));
    }
    void SelectCurrentPresetRow() override {}
    // The caller supplies the number of selected rows; the total is read from the list at that
    // moment.
    void OnResultSelectionChanged(std::int32_t value) override
    {
        if (mHeader != nullptr && mList != nullptr)
            mHeader->SetCounts(value, mList->GetRowCount());
    }
    PresetBrowserResultList* GetResultList() override { return mList; }
    PresetBrowserResultListHeader* GetResultListHeader() override { return mHeader; }
    SearchBarView* GetSearchBar() override { return nullptr; }
    SmartFilledComponent* FindFilterPane(const std::string&) override { return nullptr; }
    PlaylistComponent* FindPlaylistsPane(const std::string&) override { return nullptr; }
    bool GetFilterContentScreenY(std::int32_t&) const override { return false; }
    void AutoScrollFilters(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}

    // Both pointers are set by Build and belong to the component tree.
    PresetResultList* mList = nullptr;
    PresetResultListHeader* mHeader = nullptr;
    int mUpdates = 0;
};

// The editor's window: drags of its widgets happen inside it.
class DragRoot : public DeclarativeUI::SmartComponent, public juce::DragAndDropContainer
{
public:
    using SmartComponent::SmartComponent;
};

class ListsBuilder : public Velquin::Testing::NamedTestBuilder
{
public:
    using NamedTestBuilder::NamedTestBuilder;
    // Widgets of these tests are bound to no parameter, so there is no controller to make.
    DeclarativeUI::IParameterController* CreateParameterController(std::int32_t, juce::Component*,
                                                                  DeclarativeUI::IViewControlled*) override
    {
        return nullptr;
    }
};

// A stand-in for JUCE's menu window: keeps the last menu and answers when told.
struct ListsMenuStandIn : DeclarativeUI::AsyncPopups::MenuPresenter
{
    // Nothing is answered here. The test calls pending with the item it chooses, and a second
    // request replaces both the menu and the answer of the first.
    void Present(const std::shared_ptr<DeclarativeUI::MenuRequest>& request, juce::Component&,
                 DeclarativeUI::AsyncPopups::Answer answer) override
    {
        last = request;
        pending = std::move(answer);
    }
    std::shared_ptr<DeclarativeUI::MenuRequest> last;
    DeclarativeUI::AsyncPopups::Answer pending;
};

struct ListsEntry
{
    const char* mName;
    const char* mType;
    bool mFavorite;
    bool mFeatured;
};

// Ten factory presets in the "Factory" bank, in name order.
inline const std::vector<ListsEntry>& ListsEntries()
{
    // Tests rely on these exact names, types and marks: a changed entry moves rows, counts and the
    // approved image.
    static const std::vector<ListsEntry> entries = {
        {"Airy Plate", "Reverb", false, true},   {"Bright Room", "Reverb", true, false},
        {"Cave Echo", "Delay", false, false},    {"Dark Hall", "Reverb", false, true},
        {"Dual Tape", "Delay", false, false},    {"Glass Chorus", "Modulation", true, false},
        {"Long Shimmer", "Reverb", false, true}, {"Mono Slap", "Delay", false, false},
        {"Soft Phaser", "Modulation", false, false}, {"Wide Spring", "Reverb", false, false},
    };
    return entries;
}

inline std::string ListsGalleryPath()
{
    // The macro is a string literal joined to the rest at compile time, so the path does not
    // depend on the working folder.
    return VELQUIN_TEST_DATA_DIR "/../../src/PresetBrowser/GUI/tests/gallery/browser-lists.xml";
}

class BrowserListsFixture : public PresetRootFixture
{
protected:
    BrowserListsFixture()
        : PresetRootFixture("database error\npreset error\ninit error\ngui error\ninternal error\n")
    {
        mManager.Wrapper().params = {{"Gain", 0, 0, 0.0f}};
        auto controller = std::make_unique<PresetBrowserController>(
            DbPath(), &mManager, std::vector<std::string>{kCurrentProductDisplayName}, kSQLiteLibraryName, Clock());
        // The plain pointer is taken before ownership moves to the manager, because the unique_ptr
        // is null after the move.
        mController = controller.get();
        mManager.SetPresetBrowserController(std::move(controller));
        // The controller's own update job has to finish before presets are added, so that the two
        // do not work on the catalogue at the same time.
        mController->WaitForUpdateJob();
        std::string featured = "<rootnode>";
        for (const ListsEntry& entry : ListsEntries())
        {
            PresetDataId id = MakeId("Factory", entry.mName, true);
            id.mType = entry.mType;
            id.mIsFavorite = entry.mFavorite;
            const std::string path = WritePreset(id, "Factory");
            mPaths.push_back(path);
            EXPECT_GT(mController->AddOrUpdatePreset(id, path, 0, true), 0);
            // The featured file names presets relative to the root folder. For a root /r and a
            // preset /r/a/b the entry is /a/b.
            if (entry.mFeatured)
                featured += "<item path=\"" + path.substr(Root().size()) + "\"/>";
        }
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // when LoadFeaturedPresets reads it.
        std::ofstream(ProductFolder() + "/presets.featured.xml") << featured << "</rootnode>";
        EXPECT_TRUE(mController->LoadFeaturedPresets());
        mController->SetUpFilterPanes();
    }
    ~BrowserListsFixture() override
    {
        // The presenter is shared by the whole process, so it is reset here and cannot reach into
        // the next test.
        DeclarativeUI::AsyncPopups::SetMenuPresenter(nullptr);
        // The controller belongs to the manager and lives longer than the widgets, so it is
        // detached from the view before they are destroyed. The builder goes before the root it
        // was given as a plain pointer.
        mController->SetBrowserAttached(false);
        mBuilder.reset();
        mRootComponent.reset();
        // The shared look and images go last, when no widget is left to use them.
        ALookAndFeel::Destroy();
        VelquinImageManager::Destroy();
    }

    // Builds the gallery file, or `components` inside the gallery's styles, and binds the list and header.
    bool Build(const std::string& components = std::string(), IPresetManager* manager = nullptr)
    {
        std::string path = ListsGalleryPath();
        if (!components.empty())
        {
            path = mRoot.Path() + "/main.xml";
            std::ifstream gallery(ListsGalleryPath());
            const std::string text((std::istreambuf_iterator<char>(gallery)), std::istreambuf_iterator<char>());
            // The end includes the closing tag, so the copied part is a complete element. Only the
            // styles are taken from the gallery, which lets a test's own components use names such
            // as list and zone.
            const std::size_t stylesEnd = text.find("</predefined-styles>") + std::string("</predefined-styles>").size();
            const std::size_t stylesBegin = text.find("<predefined-styles>");
            std::ofstream(path) << "<rootnode>" << text.substr(stylesBegin, stylesEnd - stylesBegin)
                                << "<components x=\"0\" y=\"0\" w=\"640\" h=\"400\">" << components
                                << "</components></rootnode>";
        }
        // Same order as in the destructor: first the builder, then the root it refers to. Pointers
        // to widgets kept from an earlier build are invalid from here on.
        mBuilder.reset();
        mRootComponent = std::make_unique<DragRoot>("root");
        mRootComponent->setSize(640, 400);
        mBuilder = std::make_unique<ListsBuilder>(manager != nullptr ? manager : &mManager, nullptr,
                                                  mRootComponent.get(), 0);
        // After a failure the builder remains so that Error can read its message, and the search
        // for the widgets below is skipped.
        if (!mBuilder->BuildUI(path, "", false))
            return false;
        mList = Find<PresetResultList>("PRL Body");
        mHeader = Find<PresetResultListHeader>("PRL Header");
        mView.mList = mList;
        mView.mHeader = mHeader;
        // A build without list or header still succeeds; it is just not connected to the
        // controller.
        if (mList != nullptr && mHeader != nullptr)
        {
            mList->AddBrowserListener(mController);
            mHeader->AddBrowserListener(mController);
            // The view must be known before the update, because the rows reach the list through
            // it.
            mController->SetPresetBrowser(&mView);
            mController->UpdatePresetList(true, false);
        }
        return true;
    }
    std::string Error() const { return Velquin::Testing::BuildErrorText(mBuilder->GetLastError(), "main.xml"); }

    template <typename T>
    T* Find(const std::string& name) const
    {
        // Yields null both for an unknown name and for a component of another type, so a test has
        // to check the result before using it.
        return dynamic_cast<T*>(mBuilder->GetContext().FindComponent(name));
    }

    template <typename Sig>
    static boost::signals2::signal<Sig>* Signal(DeclarativeUI::SmartComponent& component, const std::string& name)
    {
        DeclarativeUI::SignalSlotEntry entry;
        EXPECT_TRUE(component.GetSignal(name, entry)) << name;
        // The returned pointer belongs to the component. Sig must be the signal's exact signature,
        // otherwise any_cast throws.
        return boost::any_cast<boost::signals2::signal<Sig>*>(entry.value);
    }
    template <typename Sig>
    static std::function<Sig> Slot(DeclarativeUI::SmartComponent& component, const std::string& name)
    {
        DeclarativeUI::SignalSlotEntry entry;
        // An existing slot is used if there is one; otherwise it is created and asked for again.
        // The order of the conditions keeps a slot from being created twice.
        EXPECT_TRUE(component.GetSlot(name, entry) || (component.CreateSlot(name) && component.GetSlot(name, entry)))
            << name;
        return boost::any_cast<std::function<Sig>>(entry.value);
    }

    std::vector<std::string> ListedNames() const
    {
        std::vector<std::string> names;
        for (const SBrowserRow& row : mList->GetBrowserRows())
            names.push_back(row.mName);
        return names;
    }
    // The row of a preset in the list (featured presets come first, then by name).
    int RowOf(const std::string& name) const
    {
        const std::vector<std::string> names = ListedNames();
        const auto found = std::find(names.begin(), names.end(), name);
        // An unknown name fails the test but does not stop it; the result is then the number of
        // rows, for example 10 in a list of ten, which is no valid row.
        EXPECT_NE(found, names.end()) << name;
        return static_cast<int>(found - names.begin());
    }
    std::string PathOfRow(int row) const { return mController->GetModel().mRows[static_cast<std::size_t>(row)].mFilePath; }
    std::string FavoriteColumn(const std::string& name)
    {
        // Opens the database anew on each call, so the answer is what has been stored and not what
        // the controller or the list remembers.
        Database db(DbPath());
        return Value(db, "SELECT favorite FROM Preset_Id WHERE name = ?", {name});
    }

    Velquin::Testing::ShippedFontsFolder mFonts;
    // Owns the controller. It is declared before the widgets, so it is also destroyed after them.
    PreferenceManager mManager;
    PresetBrowserController* mController = nullptr;
    ListsBrowserView mView;
    std::vector<std::string> mPaths;
    std::unique_ptr<DragRoot> mRootComponent;
    std::unique_ptr<ListsBuilder> mBuilder;
    PresetResultList* mList = nullptr;
    PresetResultListHeader* mHeader = nullptr;
};

} // namespace Velquin::JuceVelquinLib::Testing
