// The pack menu's two halves ("ALL PACKS" and the packs) are made on threads of their own, on the message
// thread's build and on the menus' job alike: under ThreadSanitizer, each build numbers its items in order,
// one entry per id, and the job's build is the message thread's.
#include "BrowserCatalogueFixture.h"
#include "MenuTestSupport.h"

#include "jucevelquinlib/src/Preset/GUI/PresetPopupMenu.h"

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

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
