// The preset browser's search bar and its result dialog, built from GUI XML over a real catalogue: the
// signals after typing, the dialog's zones and size, keyboard walks, results applied as pane filters and
// tokens, the build errors, and the dialog's look compared with an approved image.
#include "../../tests/PresetBrowserTestSupport.h"
#include "SearchDialogXml.h"

#include "jucevelquinlib/src/DeclarativeUI/tests/BindingTestSupport.h"
#include "jucevelquinlib/src/DeclarativeUI/tests/UiTestSupport.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"

#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/SearchResultDialog.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/SmartSearchBarPresetBrowser.h"
#include "jucevelquinlib/src/VelquinImageManager.h"
#include "jucevelquinlib/tests/PresetManagerTestSupport.h"
#include "platform/tests/MessageLoop.h"

#include <chrono>
#include <fstream>
#include <memory>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

using Names = std::vector<std::string>;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// The browser view as far as the bar uses it: its result list takes the keyboard focus.
class FocusRecordingBrowser : public PresetBrowser, public PresetBrowserResultList
{
public:
    void SelectResultRow(std::int32_t, bool) override {}
    void UpdateResultRows(const std::vector<PresetRow>&) override {}
    void SelectCurrentPresetRow() override {}
    void OnResultSelectionChanged(std::int32_t) override {}
    PresetBrowserResultList* GetResultList() override { return this; }
    PresetBrowserResultListHeader* GetResultListHeader() override { return nullptr; }
    SearchBarView* GetSearchBar() override { return mBar; }
    SmartFilledComponent* FindFilterPane(const std::string&) override { return nullptr; }
    PlaylistComponent* FindPlaylistsPane(const std::string&) override { return nullptr; }
    bool GetFilterContentScreenY(std::int32_t&) const override { return false; }
    void AutoScrollFilters(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void SelectRow(std::int32_t) override {}
    void ScrollToRow(std::int32_t) override {}
    void TakeKeyboardFocus() override { ++mListFocus; }

    SearchBarView* mBar = nullptr;
    int mListFocus = 0;
};

// No widget here binds a parameter.
class SearchBuilder : public Velquin::Testing::NamedTestBuilder
{
public:
    using NamedTestBuilder::NamedTestBuilder;
    DeclarativeUI::IParameterController* CreateParameterController(std::int32_t, juce::Component*,
                                                                  DeclarativeUI::IViewControlled*) override
    {
        return nullptr;
    }
};

struct Entry
{
    std::string mName;
    std::string mPack;
    bool mFactory;
    std::string mType;
    Names mStyles;
};

// Four types hold "bass", one style and one user bank; "Lead" and "Pad" come from user banks.
const std::vector<Entry> kEntries = {
    {"P1", "Factory", true, "Bass", {"Acid"}},
    {"P2", "Factory", true, "Bass Two", {"Dark"}},
    {"P3", "Factory", true, "Bass Three", {}},
    {"P4", "Factory", true, "Bass Four", {}},
    {"P5", "Factory", true, "deep sub", {"Big Bass"}},
    {"U1", "Bass Bank", false, "Lead", {}},
    {"U2", "My Bank", false, "Pad", {}},
};

const std::string kBar = "<smartcomponent title=\"Browser Top\" x=\"20\" y=\"10\" w=\"360\" h=\"40\">"
                         "<smartsearchbarpresetbrowser title=\"Search Bar\" x=\"10\" y=\"5\" w=\"300\" h=\"30\""
                         " editable=\"1\" bg-color=\"FF202020\" text-color=\"FFFFFFFF\"/></smartcomponent>";

class SearchBarTest : public PresetRootFixture
{
protected:
    SearchBarTest()
        : PresetRootFixture("database error\npreset warning\ninit error\ngui error\n")
    {
        mManager.Wrapper().params = {{"Gain", 0, 0, 0.0f}};
        auto controller = std::make_unique<PresetBrowserController>(
            DbPath(), &mManager, std::vector<std::string>{kCurrentProductDisplayName}, kSQLiteLibraryName, Clock());
        controller->SetUserDataFolder(UserDataFolder());
        mController = controller.get();
        mManager.SetPresetBrowserController(std::move(controller));
        // The catalogue's own update starts with the controller: finished first, it can't rewrite the
        // catalogue and the panes under the presets added here (a slow machine let it run into the test).
        mController->WaitForUpdateJob();
        for (const Entry& entry : kEntries)
        {
            PresetDataId id = MakeId(entry.mPack, entry.mName, entry.mFactory);
            id.mType = entry.mType;
            id.mCharacteristics = entry.mStyles;
            id.mTags.clear();
            const std::string path = WritePreset(id, entry.mFactory ? "Factory" : "User");
            EXPECT_GT(mController->AddOrUpdatePreset(id, path, 0, true), 0);
        }
        mController->SetUpFilterPanes();
        mController->UpdateSmartFilledControllers(false);
        mController->UpdatePresetList(true, true);
    }
    ~SearchBarTest() override
    {
        mBuilder.reset();
        mRootComponent.reset();
        ALookAndFeel::Destroy();
        VelquinImageManager::Destroy();
    }

    bool Build(const std::string& components, IPresetManager* manager = nullptr)
    {
        const std::string path = mRoot.Path() + "/main.xml";
        std::ofstream(path) << "<rootnode><components x=\"0\" y=\"0\" w=\"420\" h=\"400\">" << components
                            << "</components></rootnode>";
        mBuilder.reset();
        mRootComponent = std::make_unique<DeclarativeUI::SmartComponent>("root");
        mRootComponent->setSize(420, 400);
        mBuilder = std::make_unique<SearchBuilder>(manager ? manager : &mManager, nullptr,
                                                                        mRootComponent.get(), 0);
        return mBuilder->BuildUI(path, "", false);
    }
    std::string Error() const { return Velquin::Testing::BuildErrorText(mBuilder->GetLastError(), "main.xml"); }

    // The bar, the dialog and the browser view, with the signals recorded.
    void BuildBrowser()
    {
        ASSERT_TRUE(Build(kBar + SearchDialogXml())) << Error();
        mBar = dynamic_cast<SmartSearchBarPresetBrowser*>(mBuilder->GetContext().FindComponent("Search Bar"));
        ASSERT_NE(mBar, nullptr);
        mDialog = mBar->GetDialog();
        ASSERT_NE(mDialog, nullptr);
        mView.mBar = mBar;
        mController->SetPresetBrowser(&mView);
        DeclarativeUI::SignalSlotEntry entry;
        ASSERT_TRUE(mBar->GetSignal("SearchChanged", entry));
        boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([this] { ++mChanged; });
        ASSERT_TRUE(mBar->GetSignal("SearchChangedString", entry));
        boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value)
            ->connect([this](const std::string& text) {
                EXPECT_EQ(mChanged, static_cast<int>(mTexts.size()) + 1) << "SearchChanged comes first";
                mTexts.push_back(text);
                mEmitted = SteadyClock::now();
            });
    }

    // A key as the editor's window delivers it: the bar's key listener first, then the editor.
    bool Press(const juce::KeyPress& key)
    {
        if (mBar->keyPressed(key, &mBar->GetEditor()))
            return true;
        mBar->GetEditor().keyPressed(key);
        return false;
    }
    bool Press(int code, juce::ModifierKeys modifiers = {}) { return Press(juce::KeyPress(code, modifiers, 0)); }
    void Type(const std::string& text)
    {
        for (char c : text)
            Press(juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c)));
        Settle();
    }
    // The editor reports typing through messages: everything posted before this call is handled, however
    // slow the machine.
    void Settle()
    {
        VelquinTest::DispatchUntil([] { return false; }, 20ms);
        auto handled = std::make_shared<bool>(false);
        juce::MessageManager::callAsync([handled] { *handled = true; });
        VelquinTest::DispatchUntil([handled] { return *handled; }, 3s);
    }
    bool WaitForSignals(std::size_t count) { return VelquinTest::DispatchUntil([&] { return mTexts.size() >= count; }, 3s); }

    Names Items() const
    {
        Names names;
        for (const auto& item : mDialog->GetItems())
            names.push_back(std::to_string(static_cast<int>(item->GetFilter().mType)) + " " + item->GetText());
        return names;
    }
    Names Listed()
    {
        Names names;
        for (const PresetRow& row : mController->GetModel().mRows)
            names.push_back(row.mId.mName);
        return names;
    }

    FocusRecordingBrowser mView;
    VelquinTest::TestPresetManager mManager;
    PresetBrowserController* mController = nullptr;
    std::unique_ptr<DeclarativeUI::SmartComponent> mRootComponent;
    std::unique_ptr<SearchBuilder> mBuilder;
    SmartSearchBarPresetBrowser* mBar = nullptr;
    SearchResultDialog* mDialog = nullptr;
    int mChanged = 0;
    Names mTexts;
    SteadyClock::time_point mEmitted;
};

TEST_F(SearchBarTest, TypingSettlesIntoOneSignalPairAfterTheDelay)
{
    BuildBrowser();
    ASSERT_FALSE(HasFailure());
    SteadyClock::time_point lastKey;
    for (char c : std::string("bass "))
    {
        // Before the key, as the bar's timer starts while the key is handled, which takes its time on a
        // loaded machine.
        lastKey = SteadyClock::now();
        Press(juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c)));
        VelquinTest::DispatchUntil([] { return false; }, 60ms);
        EXPECT_TRUE(mTexts.empty()) << "no signal while typing";
    }
    ASSERT_TRUE(WaitForSignals(1));
    // JUCE takes the time since its timer thread last looked, up to 100 ms, off a restarted timer's first
    // wait.
    EXPECT_GE(mEmitted - lastKey, 150ms);
    VelquinTest::DispatchUntil([] { return false; }, 400ms);
    EXPECT_EQ(mTexts, Names{"bass "});
    EXPECT_EQ(mChanged, 1);

    // Characters outside the set go nowhere; the 33rd does not fit.
    mBar->SetTextAndResetCaret("");
    mBar->GetEditor().moveCaretToEnd(false);
    Type("a#b\"c");
    EXPECT_EQ(mBar->GetText(), "abc");
    Type(std::string(40, 'x'));
    EXPECT_EQ(mBar->GetText().size(), 32u);

    // Emptying hides the dialog and still signals, as does clearing an empty bar.
    mBar->SetTextAndResetCaret("");
    EXPECT_FALSE(mDialog->isVisible());
    // A slow machine may have let the typing above settle into a signal of its own first.
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return mTexts.size() >= 2 && mTexts.back().empty(); }, 3s));
    const std::size_t before = mTexts.size();
    DeclarativeUI::SignalSlotEntry slot;
    ASSERT_TRUE(mBar->GetSlot("ClearSearchBar", slot));
    boost::any_cast<std::function<void()>>(slot.value)();
    ASSERT_TRUE(WaitForSignals(before + 1));
    EXPECT_EQ(mTexts.back(), "");
}

TEST_F(SearchBarTest, TheDialogShowsTheMatchingZonesRightBelowTheBar)
{
    BuildBrowser();
    ASSERT_FALSE(HasFailure());
    // The dialog moved to the root, in front of everything.
    EXPECT_EQ(mDialog->getParentComponent(), mRootComponent.get());
    EXPECT_EQ(mRootComponent->getChildren().getLast(), mDialog);

    Type("BASS");
    // Four types match, three fit; no pane lists instruments; only user banks.
    ASSERT_EQ(Items(), (Names{"1 Bass", "1 Bass Two", "1 Bass Three", "2 Big Bass", "3 Bass Bank"}));
    EXPECT_TRUE(mDialog->IsShown());
    EXPECT_TRUE(mDialog->isVisible());
    // Right below the bar (at 10, 5 in a parent at 20, 10), as wide, one row per zone with items.
    EXPECT_EQ(mDialog->getBounds(), juce::Rectangle<int>(30, 45, 300, 3 * (64 + 20)));
    EXPECT_FALSE(mDialog->GetChildByName("Instrument Filter Zone", true)->isVisible());
    EXPECT_TRUE(mDialog->GetChildByName("Banks Filter Zone", true)->isVisible());
    // Three columns: items of 88 with gaps of 6, centred.
    EXPECT_EQ(mDialog->GetItems()[1]->getBounds(), juce::Rectangle<int>(106, 0, 88, 24));
    EXPECT_EQ(mDialog->GetItems()[4]->getBounds(), juce::Rectangle<int>(3, 0, 144, 24));

    // Fewer zones: the dialog shrinks and stays shown.
    Type("b");
    EXPECT_EQ(Items(), Names{"3 Bass Bank"});
    EXPECT_TRUE(mDialog->isVisible());
    EXPECT_EQ(mDialog->getHeight(), 64 + 20);

    // Blanks and case on both sides; a text matching nothing hides the dialog.
    mBar->SetTextAndResetCaret("DEEPSUB");
    EXPECT_EQ(Items(), Names{"1 deep sub"});
    mBar->SetTextAndResetCaret("zzz");
    EXPECT_TRUE(Items().empty());
    EXPECT_FALSE(mDialog->isVisible());

    // The text reaches SQL as a bound value.
    mBar->SetTextAndResetCaret("x') OR 1=1 --");
    EXPECT_TRUE(Items().empty());

    // Any other re-layout of the dialog hides it.
    mBar->SetTextAndResetCaret("bass");
    ASSERT_TRUE(mDialog->isVisible());
    mDialog->UpdateChildrenBounds();
    EXPECT_FALSE(mDialog->isVisible());
}

TEST_F(SearchBarTest, ArrowsWalkTheZonesAndReturnAppliesAPaneFilter)
{
    BuildBrowser();
    ASSERT_FALSE(HasFailure());
    Type("bass");
    ASSERT_EQ(Items().size(), 5u);
    // Left and right do nothing without a selection.
    EXPECT_FALSE(Press(juce::KeyPress::rightKey));
    struct Step
    {
        int mKey;
        std::int32_t mSelected;
    };
    const Step walk[] = {
        {juce::KeyPress::downKey, 0}, {juce::KeyPress::downKey, 3}, {juce::KeyPress::downKey, 4},
        {juce::KeyPress::downKey, 5}, // past the last item: nothing highlighted
        {juce::KeyPress::downKey, 5}, {juce::KeyPress::upKey, 4},   {juce::KeyPress::upKey, 3},
        {juce::KeyPress::upKey, 0},   {juce::KeyPress::rightKey, 1}, {juce::KeyPress::rightKey, 2},
        {juce::KeyPress::rightKey, 3}, {juce::KeyPress::leftKey, 2},
    };
    for (const Step& step : walk)
    {
        EXPECT_TRUE(Press(step.mKey));
        EXPECT_EQ(mDialog->GetSelectedIndex(), step.mSelected) << step.mKey;
    }
    // The selected item takes the highlight colour, the others the item colours.
    EXPECT_EQ(mDialog->GetItems()[2]->GetItemBackground(), juce::Colour(0xFF3060A0u));
    EXPECT_EQ(mDialog->GetItems()[1]->GetItemBackground(), juce::Colour(0xFF404048u));
    // A modifier leaves the keys to the editor.
    EXPECT_FALSE(Press(juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(mDialog->GetSelectedIndex(), 2);

    // Return applies "Bass Three": the types pane selects it, the list is filtered, the text empties and
    // the signals follow at once. The key still reaches the editor.
    EXPECT_FALSE(Press(juce::KeyPress::returnKey));
    EXPECT_EQ(mController->GetTypesController().GetSelectedItems(), Names{"Bass Three"});
    EXPECT_EQ(Listed(), Names{"P3"});
    EXPECT_EQ(mTexts, Names{""});
    EXPECT_EQ(mBar->GetText(), "");
    EXPECT_FALSE(mDialog->isVisible());
    ASSERT_NE(mBar->GetFilterTokens(), nullptr);
    EXPECT_TRUE(mBar->GetFilterTokens()->IsActive(FilterType::Type, "Bass Three"));

    // The applied value shows in the active colour; choosing it again by mouse switches it off.
    Type("three");
    ASSERT_EQ(Items(), Names{"1 Bass Three"});
    SearchResultComponent& item = *mDialog->GetItems()[0];
    EXPECT_EQ(item.GetTextColour(), juce::Colour(0xFFFFA020u));
    EXPECT_EQ(item.GetAccent(), juce::Colour(0xFFFFA020u));
    item.mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                    0.0f, 0.0f, &item, &item, juce::Time::getCurrentTime(), {},
                                    juce::Time::getCurrentTime(), 1, false));
    EXPECT_TRUE(mController->GetTypesController().GetSelectedItems().empty());
    EXPECT_FALSE(mBar->GetFilterTokens()->IsActive(FilterType::Type, "Bass Three"));
    EXPECT_EQ(Listed().size(), kEntries.size());
    EXPECT_EQ(mBar->GetFilterTokens()->mTokens.size(), 1u);
}

TEST_F(SearchBarTest, CtrlFInTheEditorHandsTheKeysToTheBar)
{
    std::string bar = kBar;
    bar.replace(bar.find("\"Search Bar\""), 12, "\"searchbar\"");
    ASSERT_TRUE(Build(bar + SearchDialogXml())) << Error();
    auto* search = dynamic_cast<SmartSearchBarPresetBrowser*>(mBuilder->GetContext().FindComponent("searchbar"));
    ASSERT_NE(search, nullptr);
    search->SetEditMode(true);
    search->SetTextAndResetCaret("bas");
    Settle();
    ASSERT_TRUE(search->GetDialog()->isVisible());
    search->SetEditMode(false);
    ASSERT_FALSE(search->IsEditing());
    mBuilder->FocusSearchBar();
    EXPECT_TRUE(search->IsEditing());
    EXPECT_FALSE(search->GetDialog()->isVisible());
    EXPECT_EQ(search->GetEditor().getCaretPosition(), 3);
}

TEST_F(SearchBarTest, UpFromTheFirstZoneEscapeAndTabGiveTheKeyboardBack)
{
    BuildBrowser();
    ASSERT_FALSE(HasFailure());
    Type("bass");
    EXPECT_TRUE(Press(juce::KeyPress::downKey));
    mBar->GetEditor().moveCaretToStartOfLine(false);
    EXPECT_TRUE(Press(juce::KeyPress::upKey));
    EXPECT_EQ(mDialog->GetSelectedIndex(), -1);
    EXPECT_TRUE(mBar->IsEditing());
    EXPECT_EQ(mBar->GetEditor().getCaretPosition(), 4);

    // Escape with the dialog shown hides it and stays in the bar; hidden, it hands over to the list.
    EXPECT_TRUE(Press(juce::KeyPress::escapeKey));
    EXPECT_FALSE(mDialog->isVisible());
    EXPECT_EQ(mView.mListFocus, 0);
    EXPECT_TRUE(Press(juce::KeyPress::escapeKey));
    EXPECT_EQ(mView.mListFocus, 1);

    // Tab, also with shift, hands over and hides; with ctrl it is not the bar's.
    mBar->SetTextAndResetCaret("bas");
    ASSERT_TRUE(mDialog->isVisible());
    EXPECT_TRUE(Press(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(mView.mListFocus, 2);
    EXPECT_FALSE(mDialog->isVisible());
    EXPECT_FALSE(Press(juce::KeyPress::tabKey, juce::ModifierKeys::ctrlModifier));
    // The search settles first: on a slow machine it could otherwise refresh the list between the key and the
    // load, and a refreshed list drops the pending load.
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return !mTexts.empty() && mTexts.back() == "bas"; }, 3s));
    ASSERT_FALSE(mDialog->isVisible());

    // Return with the dialog hidden loads the first row, once the browser's load timer fires.
    EXPECT_FALSE(Press(juce::KeyPress::returnKey));
    const std::string first = Listed().at(0);
    EXPECT_TRUE(VelquinTest::DispatchUntil([&] { return mManager.Current().mId.mName == first; }, 3s));
}

TEST_F(SearchBarTest, KeysWithoutTheBrowserViewAreLoggedAndLeftToTheEditor)
{
    ASSERT_TRUE(Build(kBar + SearchDialogXml())) << Error();
    auto* bar = dynamic_cast<SmartSearchBarPresetBrowser*>(mBuilder->GetContext().FindComponent("Search Bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->keyPressed(juce::KeyPress(juce::KeyPress::downKey), &bar->GetEditor()));
    EXPECT_TRUE(mLog.Contains("Missing components in SmartSearchBarPresetBrowser::keyPressed."));
}

TEST_F(SearchBarTest, BuildErrors)
{
    VelquinTest::TestPresetManager without;
    struct Case
    {
        std::string mComponents;
        IPresetManager* mManager;
        std::string mError;
    };
    const Case cases[] = {
        {kBar + SearchDialogXml(), &without, "The preset Browser Controller hasn't been created yet"},
        {SearchDialogXml(), &without, "The preset Browser Controller hasn't been created yet"},
        {kBar, nullptr, "Mandatory component SearchResultDialog not found."},
        {SearchDialogXml(false), nullptr, "SearchResultDialog not all mandatory Results component have been found."},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(c.mComponents, c.mManager));
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
}

TEST_F(SearchBarTest, TheDialogLooksAsApproved)
{
    BuildBrowser();
    ASSERT_FALSE(HasFailure());
    mController->GetCharacteristicsController().ToggleItem("Big Bass", true, true, false);
    mBar->GetFilterTokens()->AddOrToggle(MakeFilterToken(FilterType::Style, "Big Bass", mController));
    Type("bass");
    Press(juce::KeyPress::downKey);
    Press(juce::KeyPress::rightKey);
    const juce::Image image = mRootComponent->createComponentSnapshot(mRootComponent->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(Velquin::Testing::MatchesApproved(image, "search_result_dialog", 12, 60));
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
