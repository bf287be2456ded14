// The pack menu's two halves ("ALL PACKS" and the packs) are made on threads of their own, on the message
// thread's build and on the menus' job alike: under ThreadSanitizer, each build numbers its items in order,
// one entry per id, and the job's build is the message thread's. The presets the menus keep are read and
// kept by two jobs at once.
#include "BrowserCatalogueFixture.h"
#include "MenuTestSupport.h"

#include "jucevelquinlib/src/Preset/GUI/PresetPopupMenu.h"
#include "jucevelquinlib/src/PresetBrowser/Database.h"

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

class PresetPopupMenuTsan : public BrowserCatalogueFixture
{
protected:
    PresetPopupMenuTsan()
    {
        SetCurrent("Deep Bass");
        mController->SetSearchText("Bass");
        mController->OnSortRequested(0, 1, true);
    }
};

std::vector<int> IdsInOrder(const std::string& outline)
{
    std::vector<int> ids;
    const std::regex item("(^|[{|])([0-9]+) ");
    for (std::sregex_iterator it(outline.begin(), outline.end(), item), end; it != end; ++it)
        ids.push_back(std::stoi((*it)[2].str()));
    return ids;
}

TEST_F(PresetPopupMenuTsan, TsanPackMenuHalvesAreMadeApartAndNumberedInOrder)
{
    for (const bool filter : {true, false})
    {
        PresetPopupMenu menu(&mManager, PresetPopupMenu::kAll, true);
        menu.mShowFilterMenu = filter;
        menu.mSelectedId = Id("Mono Bass");
        const std::string built = Outline(menu.BuildMenu(PresetPopupMenu::kPackMenu));
        const std::vector<int> ids = IdsInOrder(built);
        ASSERT_EQ(ids.size(), menu.GetEntries().size()) << built;
        for (std::size_t i = 0; i < ids.size(); ++i)
            ASSERT_EQ(ids[i], static_cast<int>(i) + 1) << built;

        MenuCatcher catcher;
        juce::Component owner;
        menu.ShowPopupMenu(owner, PresetPopupMenu::kPackMenu, [](int) {});
        ASSERT_TRUE(catcher.WaitFor(1));
        EXPECT_EQ(Outline(catcher.request->menu), built);
        EXPECT_EQ(menu.GetEntries().size(), ids.size());
    }
}

// Two loaders' menus built at once on their jobs, after another instance changed the catalogue: both read
// the presets and keep them, and both show the change; after a change they do not show, both are made again
// while they read, as they were.
TEST_F(PresetPopupMenuTsan, TsanTwoMenusReadAndKeepThePresetsAtOnce)
{
    PresetPopupMenu first(&mManager, PresetPopupMenu::kAll, true);
    PresetPopupMenu second(&mManager, PresetPopupMenu::kAll, true);
    first.BuildMenu(PresetPopupMenu::kTypeMenu);
    ASSERT_EQ(Database(DbPath()).execute("UPDATE Preset_Id SET name = 'Moved Pad' WHERE name = 'Warm Pad'"), kSqliteOk);
    // Keeps every menu shown, not only the last.
    struct Shown : AsyncPopups::MenuPresenter
    {
        Shown() { AsyncPopups::SetMenuPresenter(this); }
        ~Shown() override { AsyncPopups::SetMenuPresenter(nullptr); }
        void Present(const std::shared_ptr<MenuRequest>& request, juce::Component&, AsyncPopups::Answer) override
        {
            menus.push_back(Outline(request->menu));
        }
        std::vector<std::string> menus;
    } shown;
    juce::Component owner;
    first.ShowPopupMenu(owner, PresetPopupMenu::kPackMenu, [](int) {});
    second.ShowPopupMenu(owner, PresetPopupMenu::kTypeMenu, [](int) {});
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return shown.menus.size() == 2; }, std::chrono::seconds(10)));
    for (const std::string& menu : shown.menus)
    {
        EXPECT_NE(menu.find("Moved Pad"), std::string::npos) << menu;
        EXPECT_EQ(menu.find("Warm Pad"), std::string::npos) << menu;
    }

    std::vector<std::string> before = std::move(shown.menus);
    shown.menus.clear();
    ASSERT_EQ(Database(DbPath()).execute("UPDATE Preset_Id SET rating = rating + 1"), kSqliteOk);
    first.ShowPopupMenu(owner, PresetPopupMenu::kPackMenu, [](int) {});
    second.ShowPopupMenu(owner, PresetPopupMenu::kTypeMenu, [](int) {});
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return shown.menus.size() == 2; }, std::chrono::seconds(10)));
    // Either job may answer first.
    std::sort(before.begin(), before.end());
    std::sort(shown.menus.begin(), shown.menus.end());
    EXPECT_EQ(shown.menus, before);
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
