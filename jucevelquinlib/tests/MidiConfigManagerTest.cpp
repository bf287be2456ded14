/*
 * Drives MidiConfigManager through its user list and its separate hardware controller list, with
 * the final bool of most calls choosing between them. Selecting a configuration by name decides
 * what Resolve sees, and a changed selection also resets the takeover state. Edits to the user
 * list go into a working copy named "Currently Used", while edits to the hardware list change the
 * current configuration itself. The later tests fix the precedence between the two lists, and that
 * HasCCAssignments agrees with it.
 */
#include "MidiTestUtils.h"
#include "basictools/tests/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Velquin::JuceVelquinLib;
using Velquin::Testing::Resolve;
using Velquin::Testing::ResolvedCC;
using Velquin::Testing::TestMidiAssignmentManager;

namespace {

// Three distinct ids, so the parameter a controller resolves to tells which configuration supplied
// it.
constexpr std::int32_t kParamA = 3;
constexpr std::int32_t kParamB = 7;
constexpr std::int32_t kParamHw = 42;

MidiAssignmentConfig MakeConfig(const std::string& name, std::int32_t cc, std::int32_t channel, std::int32_t paramId)
{
    MidiAssignmentConfig config(name);
    // With paramId -1 the configuration stays without assignments, and cc and channel are ignored.
    if (paramId != -1)
        config.SetCCAssignment(cc, channel, paramId);
    return config;
}

// True when a hook controller at 0.6 catches a parameter at 0.5 straight away, which it does only with a
// previous input below the parameter (left by PrimeHook) that no reset has cleared. Leaves the entry reset.
bool HookStillPrimed(MidiConfigManager& manager, std::int32_t row = 0)
{
    float value = 0.5f;
    // PrimeHook left 0.2 as the previous input. Going from 0.2 to 0.6 crosses the parameter at
    // 0.5, so the hook catches; after a reset there is no previous input and 0.6 alone does not.
    const bool caught = manager.ApplyTakeover(row, 1, 0, eTakeoverHook, 0.6f, value);
    manager.ResetTakeover(1, 0);
    return caught;
}

void PrimeHook(MidiConfigManager& manager, std::int32_t row = 0)
{
    float value = 0.5f;
    // The first input, 0.2, lies below the parameter and has crossed nothing yet, so it is refused
    // but remembered. ASSERT needs a function returning void, and a failure here ends this helper,
    // not the calling test.
    ASSERT_FALSE(manager.ApplyTakeover(row, 1, 0, eTakeoverHook, 0.2f, value));
}

} // namespace

TEST(MidiConfigManager, UnknownNamesSelectNothing)
{
    TestMidiAssignmentManager manager;
    manager.AddOrReplaceConfig("Bass", MakeConfig("Bass", 1, 0, kParamA), false);
    manager.SetCurrentConfig("Bass");
    EXPECT_EQ(manager.GetCurrentConfigName(), "Bass");
    EXPECT_EQ(Resolve(manager, 1, 0).paramId, kParamA);

    // Selecting an unknown name does not keep the old selection: "Bass" is dropped and controller
    // 1 stops resolving.
    manager.SetCurrentConfig("Lead");
    EXPECT_EQ(manager.GetCurrentConfigName(), "");
    // The addresses are compared: no selection and an unknown name both answer with the same empty
    // configuration, so callers get a valid reference without testing for null.
    EXPECT_EQ(&manager.GetCurrentConfig(false), &manager.GetConfig("nope"));
    EXPECT_EQ(manager.GetCurrentConfig(false).GetName(), "");
    EXPECT_TRUE(manager.GetCurrentConfig(false).mCCAssignments.empty());
    EXPECT_EQ(Resolve(manager, 1, 0).paramId, -1);
    // Removing an unknown name answers -1 and leaves the list as it was.
    EXPECT_EQ(manager.RemoveConfig("Lead"), -1);
    EXPECT_EQ(manager.GetConfigCount(), 1u);
}

TEST(MidiConfigManager, ListsKeepOrderAndReplaceByName)
{
    TestMidiAssignmentManager manager;
    for (const char* name : {"Default", "Empty", "Bass", "Lead"})
        manager.AddOrReplaceConfig(name, MidiAssignmentConfig(name), false);
    // Replacing keeps the slot, so "Bass" stays third and the indices of its neighbours hold.
    manager.AddOrReplaceConfig("Bass", MakeConfig("Bass", 5, 0, kParamB), false);
    EXPECT_EQ(manager.GetConfigNames(), (std::vector<std::string>{"Default", "Empty", "Bass", "Lead"}));
    EXPECT_EQ(manager.GetConfig("Bass").GetCCParamId(5, 0), kParamB);
    EXPECT_EQ(manager.FindConfigIndex("Lead", manager.UserList()), 3);

    // The stored configuration keeps the name it carries.
    manager.AddOrReplaceConfig("Lead", MidiAssignmentConfig("Pad"), false);
    // The name passed in finds the slot, here "Lead" at index 3, but the list then shows the name
    // inside the configuration. Callers who want to find it again must pass matching names.
    EXPECT_EQ(manager.GetConfigNames(), (std::vector<std::string>{"Default", "Empty", "Bass", "Pad"}));

    EXPECT_FALSE(manager.HasControllerConfig("Bass"));
    // The same name may stand in both lists. Adding to the controller list leaves GetConfigCount
    // at 4, since that counts user configurations.
    manager.AddOrReplaceConfig("Bass", MidiAssignmentConfig("Bass"), true);
    EXPECT_TRUE(manager.HasControllerConfig("Bass"));
    EXPECT_EQ(manager.GetConfigCount(), 4u);
}

TEST(MidiConfigManager, RemovingTheCurrentConfigurationSelectsEmpty)
{
    TestMidiAssignmentManager manager;
    for (const char* name : {"Bass", "Empty", "Lead"})
        manager.AddOrReplaceConfig(name, MidiAssignmentConfig(name), false);
    manager.SetCurrentConfig("Lead");
    manager.RemoveConfig("Bass");
    // Removing "Bass" shifts "Lead" from index 2 to 1, and the selection has to follow the
    // configuration rather than the old index.
    EXPECT_EQ(manager.GetCurrentConfigName(), "Lead");
    EXPECT_EQ(manager.GetConfigNames(), (std::vector<std::string>{"Empty", "Lead"}));

    manager.RemoveConfig("Lead");
    // Removing the selected configuration falls back to the one named "Empty". Once that is gone
    // too, nothing is selected.
    EXPECT_EQ(manager.GetCurrentConfigName(), "Empty");

    manager.RemoveConfig("Empty");
    EXPECT_EQ(manager.GetCurrentConfigName(), "");
    EXPECT_EQ(manager.GetConfigCount(), 0u);
}

TEST(MidiConfigManager, OnlyAChangedSelectionResetsTakeover)
{
    TestMidiAssignmentManager manager;
    manager.AddOrReplaceConfig("Bass", MidiAssignmentConfig("Bass"), false);
    manager.AddOrReplaceConfig("Lead", MidiAssignmentConfig("Lead"), false);
    manager.SetCurrentConfig("Bass");

    PrimeHook(manager);
    // Choosing the current name again must not reset, or a knob that was about to catch its
    // parameter would have to be moved across it once more.
    manager.SetCurrentConfig("Bass");
    EXPECT_TRUE(HookStillPrimed(manager));

    PrimeHook(manager);
    // Both configurations are empty, so it is the change of selection itself that clears the
    // state, not a difference in assignments.
    manager.SetCurrentConfig("Lead");
    EXPECT_FALSE(HookStillPrimed(manager));

    // The hardware selection resets too, both rows.
    manager.AddOrReplaceConfig("Torvane mkII", MidiAssignmentConfig("Torvane mkII"), true);
    PrimeHook(manager, 0);
    // ApplyTakeover keeps its state per row, so each row is primed and checked separately; a reset
    // that cleared row 0 alone would fail here.
    PrimeHook(manager, 1);
    manager.SetHardwareControllerModel("Torvane mkII");
    EXPECT_FALSE(HookStillPrimed(manager, 0));
    EXPECT_FALSE(HookStillPrimed(manager, 1));
    PrimeHook(manager);
    manager.SetHardwareControllerModel("Torvane mkII");
    EXPECT_TRUE(HookStillPrimed(manager));
}

TEST(MidiConfigManager, FirstLearnCopiesTheCurrentConfigurationIntoCurrentlyUsed)
{
    TestMidiAssignmentManager manager;
    manager.AddOrReplaceConfig("Default", MakeConfig("Default", 1, 0, kParamA), false);
    manager.SetCurrentConfig("Default");

    // "Default" stays as it was: the first edit copies it to "Currently Used", selects the copy
    // and adds the new assignment there. That is why CC 1 is found in the copy and CC 2 is missing
    // from "Default".
    ASSERT_TRUE(manager.SetMIDICCAssigned(kParamB, 2, 0, false));
    EXPECT_EQ(manager.GetCurrentConfigName(), "Currently Used");
    EXPECT_EQ(manager.GetConfigNames(), (std::vector<std::string>{"Default", "Currently Used"}));
    const MidiAssignmentConfig& used = manager.GetConfig("Currently Used");
    EXPECT_EQ(used.GetCCParamId(1, 0), kParamA);
    EXPECT_EQ(used.GetCCParamId(2, 0), kParamB);
    EXPECT_EQ(manager.GetConfig("Default").GetCCParamId(2, 0), -1);

    manager.SetCCMinMax(0.25f, 0.5f, 2, 0, false);
    manager.SetCCRelative(true, 2, 0, false);
    // "Currently Used" is already selected, so further edits go straight into it and no second
    // copy appears.
    EXPECT_EQ(manager.GetConfigCount(), 2u);
    EXPECT_FLOAT_EQ(manager.GetConfig("Currently Used").GetCCMin(2, 0), 32.0f / 127.0f);
    EXPECT_TRUE(manager.GetConfig("Currently Used").IsCCRelative(2, 0));
    EXPECT_FALSE(manager.GetConfig("Default").IsCCRelative(2, 0));

    const ResolvedCC r = Resolve(manager, 2, 0);
    EXPECT_EQ(r.paramId, kParamB);
    EXPECT_FLOAT_EQ(r.min, 32.0f / 127.0f);
    // 0.5 * 127 = 63.5 rounds up to 64, so the range resolves to 32/127 through 64/127.
    EXPECT_FLOAT_EQ(r.max, 64.0f / 127.0f);
    EXPECT_TRUE(r.relative);

    std::int32_t cc = 0, channel = 0;
    EXPECT_TRUE(manager.GetAssignedCC(kParamB, false, cc, channel));
    EXPECT_EQ(cc, 2);
    EXPECT_EQ(channel, 0);

    // Unassigning goes through the working copy as well.
    EXPECT_TRUE(manager.SetMIDICCAssigned(kParamB, -1, -1, false));
    EXPECT_FALSE(manager.GetAssignedCC(kParamB, false, cc, channel));
    // The outputs are set to -1 when nothing is found too, so they never keep the 2 and 0 from the
    // successful call.
    EXPECT_EQ(cc, -1);
    EXPECT_EQ(channel, -1);
    // The pair -1, -1 unassigns. A second time there is nothing left to remove, and the answer is
    // false.
    EXPECT_FALSE(manager.SetMIDICCAssigned(kParamB, -1, -1, false));
}

TEST(MidiConfigManager, AssignmentRefusesControllersOutsideTheTable)
{
    TestMidiAssignmentManager manager;
    {
        Velquin::Testing::LogCapture log("internal error\nmidi info\n");
        // 129 is the highest controller number the table holds, two above the last real MIDI
        // controller, 127.
        EXPECT_TRUE(manager.SetMIDICCAssigned(kParamA, 129, 4, false));
        EXPECT_EQ(Resolve(manager, 129, 4).paramId, kParamA);
        EXPECT_TRUE(log.Contains("MidiConfigManager::SetMIDICCAssigned [CC 129,Ch4]"));

        // A logged check failure stops the caller as the channel admits level except.
        EXPECT_THROW(manager.SetMIDICCAssigned(kParamB, 130, 0, false), std::logic_error);
        EXPECT_TRUE(log.Contains("assert fail  => false\nat file : "));
    }
    // With the log off it only answers false.
    EXPECT_FALSE(manager.SetMIDICCAssigned(kParamB, 130, 0, false));
    // -2 is refused although -1 is a legal value for unassigning, and a valid controller with
    // channel -1 is refused as well rather than taken as an unassign.
    EXPECT_FALSE(manager.SetMIDICCAssigned(kParamB, -2, 0, false));
    EXPECT_FALSE(manager.SetMIDICCAssigned(kParamB, 1, 16, false));
    EXPECT_FALSE(manager.SetMIDICCAssigned(kParamB, 1, -1, false));
    // Neither the refusals nor the call that threw may leave a reverse entry for kParamB behind.
    EXPECT_EQ(manager.GetCurrentConfig(false).FindParamController(kParamB), nullptr);
}

TEST(MidiConfigManager, HardwareDefaultGivesWayToASelectedUserConfiguration)
{
    TestMidiAssignmentManager manager;
    manager.AddOrReplaceConfig("Default", MakeConfig("Default", 1, 0, kParamHw), true);
    manager.SetHardwareControllerModel("Default");
    EXPECT_EQ(manager.GetCurrentControllerConfigName(), "Default");

    // No user configuration selected: the hardware drives the parameter.
    EXPECT_EQ(Resolve(manager, 1, 0).paramId, kParamHw);
    float min = 0, max = 0;
    bool relative = true;
    TakeoverMode takeover = eTakeoverHook;
    // The false argument asks the user list alone, which has no selection here, while Resolve also
    // consults the hardware.
    EXPECT_EQ(manager.GetCCAssignment(1, 0, false, min, max, relative, takeover), -1);

    // A selected user configuration wins even where it assigns nothing.
    manager.AddOrReplaceConfig("Mine", MakeConfig("Mine", 9, 0, kParamA), false);
    manager.SetCurrentConfig("Mine");
    const ResolvedCC unassigned = Resolve(manager, 1, 0);
    // CC 1 is still assigned in the hardware "Default", yet nothing resolves. The name "Default"
    // marks a fallback that gives way entirely to a selected user configuration, and the
    // unassigned answer carries the neutral range 0 to 1.
    EXPECT_EQ(unassigned.paramId, -1);
    EXPECT_EQ(unassigned.min, 0.0f);
    EXPECT_EQ(unassigned.max, 1.0f);
    EXPECT_FALSE(unassigned.relative);
    EXPECT_EQ(unassigned.takeover, eTakeoverNone);

    // A named hardware configuration wins over the user's where it assigns the controller.
    MidiAssignmentConfig pads = MakeConfig("Pads", 9, 0, kParamHw);
    pads.SetCCTakeover(9, 0, eTakeoverScale);
    manager.AddOrReplaceConfig("Pads", pads, true);
    manager.SetHardwareControllerModel("Pads");
    const ResolvedCC hw = Resolve(manager, 9, 0);
    // Both lists assign CC 9 on channel 0. "Pads" has a name other than "Default", so its
    // parameter and its takeover mode win together, and asking the user list alone still finds
    // kParamA.
    EXPECT_EQ(hw.paramId, kParamHw);
    EXPECT_EQ(hw.takeover, eTakeoverScale);
    EXPECT_EQ(manager.GetCCAssignment(9, 0, false, min, max, relative, takeover), kParamA);

    std::int32_t cc = 0, channel = 0;
    EXPECT_TRUE(manager.GetAssignedCC(kParamHw, true, cc, channel));
    EXPECT_EQ(cc, 9);
    EXPECT_FALSE(manager.GetAssignedCC(kParamHw, false, cc, channel));
}

TEST(MidiConfigManager, HardwareModelSetsEndlessEncodersByName)
{
    TestMidiAssignmentManager manager;
    manager.AddOrReplaceConfig("Pads", MidiAssignmentConfig("Pads"), true);
    manager.SetHardwareControllerModel("Pads");
    EXPECT_FALSE(manager.HasEndlessEncoders());
    EXPECT_EQ(manager.GetCurrentControllerConfigName(), "Pads");

    for (const char* model : {"Torvane mkII", "Torvane mkII 88", "Torvane Essential"})
    {
        manager.SetHardwareControllerModel(model);
        EXPECT_TRUE(manager.HasEndlessEncoders()) << model;
        // The model sets the encoder flag even when the controller list has no configuration of
        // that name; the selected configuration then is the unnamed empty one.
        EXPECT_EQ(manager.GetCurrentControllerConfigName(), "");
    }
    // The model name is compared exactly, so a lower-case first letter clears the flag again.
    manager.SetHardwareControllerModel("torvane mkII");
    EXPECT_FALSE(manager.HasEndlessEncoders());
}

TEST(MidiConfigManager, ControllerListEditsInPlaceAndKeepsAnUnnamedWorkingEntry)
{
    TestMidiAssignmentManager manager;
    // Nothing current on the hardware list: the edit lands in an unnamed configuration that later edits find.
    ASSERT_TRUE(manager.SetMIDICCAssigned(kParamA, 4, 1, true));
    ASSERT_TRUE(manager.HasControllerConfig(""));
    manager.SetCCMinMax(0.0f, 0.5f, 4, 1, true);
    // The second edit found the unnamed entry made by the first: 0.5 is stored as step 64 on the
    // same CC 4 of channel 1.
    EXPECT_FLOAT_EQ(manager.GetCurrentConfig(true).GetCCMax(4, 1), 64.0f / 127.0f);
    EXPECT_EQ(manager.GetConfigCount(), 0u);
    // Unnamed, so it never drives anything.
    EXPECT_EQ(Resolve(manager, 4, 1).paramId, -1);

    manager.AddOrReplaceConfig("Pads", MakeConfig("Pads", 4, 1, kParamHw), true);
    manager.SetHardwareControllerModel("Pads");
    manager.SetCCRelative(true, 4, 1, true);
    // Unlike the user list, the hardware list makes no working copy, so "Pads" itself changes and
    // the change resolves at once.
    EXPECT_TRUE(manager.GetConfig("Pads", manager.ControllerList()).IsCCRelative(4, 1));
    EXPECT_TRUE(Resolve(manager, 4, 1).relative);
    EXPECT_EQ(manager.GetConfigCount(), 0u);
}

// The audio thread skips every controller look-up of a block when this says nothing is learned: it must
// answer true whenever some controller resolves to a parameter, through either configuration.
TEST(MidiConfigManager, SaysWhetherAnyControllerResolvesToAParameter)
{
    TestMidiAssignmentManager manager;
    EXPECT_FALSE(manager.HasCCAssignments());

    manager.AddOrReplaceConfig("Default", MakeConfig("Default", 1, 0, kParamHw), true);
    manager.SetHardwareControllerModel("Default");
    // Each step first asserts what Resolve gives, so the answer of HasCCAssignments is compared
    // with the real resolution rather than with the setup.
    ASSERT_EQ(Resolve(manager, 1, 0).paramId, kParamHw);
    EXPECT_TRUE(manager.HasCCAssignments());

    // A selected user configuration without assignments makes the hardware's "Default" give way.
    manager.AddOrReplaceConfig("Empty", MakeConfig("Empty", 0, 0, -1), false);
    manager.SetCurrentConfig("Empty");
    ASSERT_EQ(Resolve(manager, 1, 0).paramId, -1);
    EXPECT_FALSE(manager.HasCCAssignments());

    // Learning on "Empty" creates "Currently Used" and selects it, which turns the answer to true.
    manager.SetMIDICCAssigned(kParamA, 5, 2, false);
    ASSERT_EQ(Resolve(manager, 5, 2).paramId, kParamA);
    EXPECT_TRUE(manager.HasCCAssignments());

    // "Currently Used" still holds its assignment in the list, but it is no longer selected. The
    // answer depends on the selected configurations, not on everything stored.
    manager.SetCurrentConfig("Empty");
    EXPECT_FALSE(manager.HasCCAssignments());

    // A named hardware configuration counts even beside an empty user configuration.
    manager.AddOrReplaceConfig("Pads", MakeConfig("Pads", 9, 0, kParamHw), true);
    manager.SetHardwareControllerModel("Pads");
    ASSERT_EQ(Resolve(manager, 9, 0).paramId, kParamHw);
    EXPECT_TRUE(manager.HasCCAssignments());
}
