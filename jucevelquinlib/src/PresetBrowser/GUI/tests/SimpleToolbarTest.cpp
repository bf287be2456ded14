// The simple preset toolbar over the small catalogue: its filter menu ("ALL", the banks, the types), the
// ticks that follow the choice made here and the filters as they are now, and what a choice sets.
#include "BrowserCatalogueFixture.h"
#include "MenuTestSupport.h"

#include "jucevelquinlib/src/PresetBrowser/GUI/SimpleBrowserToolbarPreset.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

using SimpleToolbar = BrowserViews::SimpleBrowserToolbarPreset;

constexpr char kSimpleToolbarXml[] = R"(
  <simple_browser_toolbar_preset title="Simple Toolbar" x="0" y="0" w="400" h="30">
    <button title="Toolbar_Preset_Preset" x="0" y="0" w="150" h="30" monostable="0"/>
    <button title="Toolbar_Preset_Previous" x="150" y="0" w="30" h="30" monostable="1"/>
    <button title="Toolbar_Preset_Next" x="180" y="0" w="30" h="30" monostable="1"/>
    <button title="Toolbar_Preset_Type" x="210" y="0" w="100" h="30" monostable="0"/>
    <button title="Toolbar_Settings_Button" x="310" y="0" w="30" h="30" monostable="0"/>
  </simple_browser_toolbar_preset>
  <message-popup title="MessagePopup" x="40" y="100" w="320" h="150" hide="1">
    <button title="MessagePopup Title" x="10" y="8" w="300" h="24"/>
    <smartcomponent title="MessagePopup Message" x="10" y="38" w="300" h="60"/>
    <button title="MessagePopup Buttons 1" x="10" y="112" w="145" h="28" monostable="1"/>
  </message-popup>)";

class SimpleToolbarTest : public BrowserCatalogueFixture
{
protected:
    SimpleToolbarTest()
    {
        SetCurrent("Deep Bass");
        mManager.savePopupDisabled = true;
    }

    SimpleToolbar* BuildToolbar()
    {
        EXPECT_TRUE(Build(kSimpleToolbarXml)) << Error();
        return Find<SimpleToolbar>("Simple Toolbar");
    }
    // Opens the menu from the toolbar and answers it.
    std::string OpenAndAnswer(SimpleToolbar& toolbar, int id)
    {
        toolbar.ShowTypeMenu();
        EXPECT_TRUE(toolbar.GetTypeButton()->GetToggleState());
        const std::string outline = Outline(mCatcher.request->menu);
        mCatcher.answer(id);
        EXPECT_FALSE(toolbar.GetTypeButton()->GetToggleState());
        return outline;
    }
    std::vector<std::string> Packs() const { return mController->GetPacksController().GetSelectedItems(); }
    std::vector<std::string> Types() const { return mController->GetTypesController().GetSelectedItems(); }

    MenuCatcher mCatcher;
};

TEST_F(SimpleToolbarTest, AChoiceSetsOneFilterAndTheTicksFollowIt)
{
    SimpleToolbar* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr);
    const std::string banks = "Banks{2 Factory|3 Mono|4 My Bank}";
    const std::string types = "Types{5 Bass|6 Lead|7 Pad}";
    struct Step
    {
        int answer;
        std::string shown; // the menu as it opened
        std::vector<std::string> packs, types;
        std::int32_t mode;
    };
    const std::vector<Step> steps = {
        {3, "1 ALL*|-|" + banks + "|" + types, {"Mono"}, {}, 1},
        // A type after a bank: only the type stays.
        {6, "1 ALL|-|Banks{2 Factory|3 Mono*|4 My Bank}|" + types, {}, {"Lead"}, 2},
        {0, "1 ALL|-|" + banks + "|Types{5 Bass|6 Lead*|7 Pad}", {}, {"Lead"}, 2}, // dismissed
        {9, "1 ALL|-|" + banks + "|Types{5 Bass|6 Lead*|7 Pad}", {}, {"Lead"}, 2}, // no such item
        {1, "1 ALL|-|" + banks + "|Types{5 Bass|6 Lead*|7 Pad}", {}, {}, 0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.answer);
        EXPECT_EQ(OpenAndAnswer(*toolbar, step.answer), step.shown);
        EXPECT_EQ(Packs(), step.packs);
        EXPECT_EQ(Types(), step.types);
        EXPECT_EQ(toolbar->GetFilterMode(), step.mode);
    }

    // Chosen here, then cleared elsewhere: the mode stays, nothing is ticked, not even "ALL".
    OpenAndAnswer(*toolbar, 2);
    mController->GetPacksController().SetSelectedItems({}, false);
    EXPECT_EQ(OpenAndAnswer(*toolbar, 0), "1 ALL|-|" + banks + "|" + types);
    EXPECT_EQ(toolbar->GetFilterMode(), 1);
}

TEST_F(SimpleToolbarTest, TheListShowsWhatTheChosenBankHolds)
{
    SimpleToolbar* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr);
    OpenAndAnswer(*toolbar, 4); // "My Bank"
    std::vector<std::string> names;
    for (const PresetRow& row : mController->GetModel().mRows)
        names.push_back(row.mId.mName);
    EXPECT_EQ(names, std::vector<std::string>{"Mine"});
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
