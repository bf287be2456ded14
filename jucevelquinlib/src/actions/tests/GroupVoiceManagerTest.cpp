// The group voice manager: the edit buttons follow the edited group, the voice menu lists the groups in use
// and "Create New group" (which copies the edited group first), its choice written as a gesture, a menu
// answered after the manager went, and the creation errors.
#include "ModulationTestSupport.h"

#include "jucevelquinlib/src/actions/GroupVoiceManager.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/Combobox.h"

#include <string>
#include <utility>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Button;
using JuceVelquinLib::Combobox;
using JuceVelquinLib::GroupVoiceManager;

constexpr std::int32_t kEdited = 30;
constexpr std::int32_t kVoiceGroup = 31; // + voice

class GroupVoiceManagerTest : public ModulationFixture
{
protected:
    void SetUp() override
    {
        ModulationFixture::SetUp();
        AddParam(kEdited, "EditedGroup").items = {"1", "2", "3", "4"};
        for (std::int32_t v = 0; v < 4; ++v)
            AddParam(kVoiceGroup + v, "VoiceGroup" + std::to_string(v)).items = {"G1", "G2", "G3", "G4"};
    }
    void SetGroups(const std::vector<std::int32_t>& groups)
    {
        for (std::size_t v = 0; v < groups.size(); ++v)
            mTable.SetValue(0, kVoiceGroup + static_cast<std::int32_t>(v), groups[v] / 3.0f);
    }
    std::vector<bool> EditStates() const
    {
        std::vector<bool> states;
        for (int v = 1; v <= 4; ++v)
            states.push_back(Find<Button>("Edit" + std::to_string(v))->GetToggleState());
        return states;
    }
    void RightClick(GroupVoiceManager& manager, const std::string& name)
    {
        auto* component = Find<UI::SmartComponent>(name);
        manager.onSmartComponentClicked(
            component, MouseEventAt(*component, 5.0f, 5.0f, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)));
    }
};

TEST_F(GroupVoiceManagerTest, TheEditButtonsFollowTheEditedGroup)
{
    SetGroups({0, 2, 2, 1});
    ASSERT_TRUE(BuildWithPresets("group_voices.xml")) << Error();
    auto* voices = Action<GroupVoiceManager>("Voices");
    SignalJournal signals;
    signals.Watch(*voices, "CurrentEditedGroupChanged");
    // After the build: the group the parameter holds.
    EXPECT_EQ(voices->GetCurrentEditedGroup(), 0);
    EXPECT_EQ(EditStates(), (std::vector<bool>{true, false, false, false}));

    auto* edit2 = Find<UI::SmartComponent>("Edit2");
    voices->onSmartComponentClicked(edit2, MouseEventAt(*edit2, 5.0f, 5.0f));
    EXPECT_EQ(EditStates(), (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(signals.Take(), (std::vector<std::string>{"CurrentEditedGroupChanged(2)"}));
    // The edited group's parameter moves it too; "EditGroup1" goes back to the first voice's group.
    mTable.SetValue(0, kEdited, 1.0f / 3.0f);
    EXPECT_EQ(EditStates(), (std::vector<bool>{false, false, false, true}));
    CallSlot<void()>(*voices, "EditGroup1");
    EXPECT_EQ(EditStates(), (std::vector<bool>{true, false, false, false}));
    // A left click on a voice's combobox opens the group menu too (its own list is meant to be off).
    CaughtMenu menu;
    auto* group1 = Find<UI::SmartComponent>("Group1");
    voices->onSmartComponentClicked(group1, MouseEventAt(*group1, 5.0f, 5.0f));
    EXPECT_EQ(menu.count, 1);
}

TEST_F(GroupVoiceManagerTest, AnEditedGroupRestoredBeforeOrAfterTheStartIsTheOneShown)
{
    // A restored state edits group 3 while the first voice is in group 1; the host's value reaches the
    // parameter before the GUI is built, or only once it is.
    for (const bool before : {true, false})
    {
        SCOPED_TRACE(before ? "value before the build" : "value after the build");
        mTable.SetValue(0, kEdited, 0.0f);
        SetGroups({0, 2, 2, 1});
        if (before)
            mTable.SetValue(0, kEdited, 2.0f / 3.0f);
        ASSERT_TRUE(BuildWithPresets("group_voices.xml")) << Error();
        if (!before)
            mTable.SetValue(0, kEdited, 2.0f / 3.0f);
        auto* voices = Action<GroupVoiceManager>("Voices");
        EXPECT_EQ(voices->GetCurrentEditedGroup(), 2);
        EXPECT_EQ(EditStates(), (std::vector<bool>{false, true, true, false}));
        EXPECT_FLOAT_EQ(Value(kEdited), 2.0f / 3.0f);
    }
}

TEST_F(GroupVoiceManagerTest, TheVoiceMenuAssignsToAGroupInUseOrToANewCopyOfTheEditedOne)
{
    CaughtMenu menu;
    SetGroups({0, 0, 2, 2});
    ASSERT_TRUE(BuildWithPresets("group_voices.xml")) << Error();
    auto* voices = Action<GroupVoiceManager>("Voices");
    RightClick(*voices, "Group3");
    ASSERT_EQ(menu.count, 1);
    EXPECT_EQ(menu.Outline(), "[Assign To]|1 G1|3 G3|-|5 Create New group");

    mTable.journal.clear();
    menu.answer(5);
    EXPECT_EQ(mPresets.copies, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 1}}));
    EXPECT_FLOAT_EQ(Value(kVoiceGroup + 2), 1.0f / 3.0f);
    const std::vector<std::string> writes = Writes(kVoiceGroup + 2);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.front(), "begin 33");
    EXPECT_EQ(writes.back(), "end 33");
    EXPECT_EQ(voices->GetCurrentEditedGroup(), 1);
    EXPECT_EQ(EditStates(), (std::vector<bool>{false, false, true, false}));

    // An existing group: no copy. Dismissed: nothing.
    RightClick(*voices, "Group4");
    menu.answer(1);
    EXPECT_FLOAT_EQ(Value(kVoiceGroup + 3), 0.0f);
    EXPECT_EQ(mPresets.copies.size(), 1u);
    RightClick(*voices, "Group4");
    mTable.journal.clear();
    menu.answer(0);
    EXPECT_TRUE(mTable.journal.empty());

    // Every voice in a group of its own: no "Create New group".
    SetGroups({0, 1, 2, 3});
    RightClick(*voices, "Group1");
    EXPECT_EQ(menu.Outline(), "[Assign To]|1 G1|2 G2|3 G3|4 G4");
}

TEST_F(GroupVoiceManagerTest, AVoiceMenuAnsweredAfterTheManagerWentDoesNothing)
{
    CaughtMenu menu;
    SetGroups({0, 0, 2, 2});
    ASSERT_TRUE(BuildWithPresets("group_voices.xml")) << Error();
    RightClick(*Action<GroupVoiceManager>("Voices"), "Group2");
    ASSERT_EQ(menu.count, 1);
    auto* group2 = Find<Combobox>("Group2");
    mBuilder.reset();
    mTable.journal.clear();
    menu.answer(5);
    EXPECT_TRUE(mTable.journal.empty());
    EXPECT_TRUE(mPresets.copies.empty());
    EXPECT_EQ(group2->GetListeners().size(), 0u);
}

TEST_F(GroupVoiceManagerTest, EveryCreationErrorHasItsText)
{
    const std::vector<BrokenGui> cases = {
        {"no voice count", R"(<groupvoicemanager title="V" param="EditedGroup"/>)",
         "Attribute (nb-voices) required not defined"},
        {"no group", R"(<groupvoicemanager title="V" nb-voices="1" param="EditedGroup"><children edit_component="A"/></groupvoicemanager>)",
         "Attribute (group_component) required not defined"},
        {"unknown group", R"(<groupvoicemanager title="V" nb-voices="1" param="EditedGroup"><children group_component="Z" edit_component="A"/></groupvoicemanager>)",
         "Child component Z not found for GroupVoiceManager V"},
        {"not a combobox", R"(<groupvoicemanager title="V" nb-voices="1" param="EditedGroup"><children group_component="A" edit_component="B"/></groupvoicemanager>)",
         "Child component A should be a combobox for GroupVoiceManager V"},
    };
    for (const BrokenGui& c : cases)
        EXPECT_EQ(ErrorOf(c.actions), c.error) << c.label;
    // The combobox and button errors, and one voice too many, on the fixture's widgets.
    const std::string widgets = R"(<combobox title="G" x="0" y="0" w="60" h="20" param="VoiceGroup0"/>
                                   <button title="E" x="70" y="0" w="40" h="20"/>)";
    const auto error = [&](const std::string& children) {
        return Build(widgets, R"(<actions><groupvoicemanager title="V" nb-voices="1" param="EditedGroup">)" + children +
                                  "</groupvoicemanager></actions>")
                   ? std::string("<built>")
                   : Error();
    };
    EXPECT_EQ(error(R"(<children group_component="G"/>)"), "Attribute (edit_component) required not defined");
    EXPECT_EQ(error(R"(<children group_component="G" edit_component="Z"/>)"),
              "Child component Z not found for GroupVoiceManager V");
    EXPECT_EQ(error(R"(<children group_component="G" edit_component="G"/>)"),
              "Child component G should be a button for GroupVoiceManager V");
    EXPECT_EQ(error(R"(<children group_component="G" edit_component="E"/><children group_component="G" edit_component="E"/>)"),
              "Too many children [2] for component V_Listener[Max=1]");
}

} // namespace
} // namespace Velquin::Testing
