// Reserved parameter ids per slot, and the slot-1 and slot-2 parameters that slot 0's host controller
// parameters drive.
#include "ControllerTestSupport.h"
#include "DescriptionTestSupport.h"

#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"

#include <algorithm>

using namespace Velquin;
using namespace Velquin::WrapperLib;
using Velquin::Testing::ControllerTest;
using Velquin::Testing::Description;
using Velquin::Testing::TestController;

namespace {

// Checks which parameters of slots 1 and 2 a slot 0 parameter drives, how a name prefix or a
// transfer switch narrows that set, and that a written value arrives there. The fixture writes
// slot 0's description before it creates the controller, then loads the descriptions of two more
// products. Their parameters join the controller only when a test calls LoadSlots. Targets then
// turns a slot 0 name into the list of driven ids, which the tests compare, order included, with
// ids built by Id.
constexpr std::int32_t kSlot1Product = 5;
constexpr std::int32_t kSlot2Product = 6;

std::string Param(const std::string& name, int id)
{
    // The name goes into the attribute unescaped, so it must not hold quotes, ampersands or angle
    // brackets.
    return "<param name=\"" + name + "\" paramid=\"" + std::to_string(id) + "\"/>";
}

class SlotParams : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        // The same name has a different index per slot: pitch bend is 4 here, 1 in slot 1 and 2 in
        // slot 2. Matching by index instead of by name would therefore give wrong targets.
        WriteProductDescription(Param("VST3_CtrlModWheel", 0) + Param("OnlySlot2_VST3_CtrlModWheel", 1) +
                                    Param("OnlySlot1_NotAController", 2) + Param("Panic", 3) +
                                    Param("VST3_PitchBend", 4) + Param("SlotTransfer2_VST3_PitchBend", 5) +
                                    Param("VST3_CtrlExpression", 6),
                                // A switch kept as an internal parameter: its id has bit 31 set.
                                "<param name=\"SlotTransfer1_VST3_CtrlModWheel\" paramid=\"0\" defaultvalnorm=\"1\"/>");
        mController = &CreateInitialized();
        // Slot 1 defines both controllers and a "Panic"; slot 2 the controllers only.
        LoadInstrument(kSlot1Product, Param("VST3_CtrlModWheel", 0) + Param("VST3_PitchBend", 1) + Param("Panic", 2));
        LoadInstrument(kSlot2Product, Param("Level", 0) + Param("VST3_CtrlModWheel", 1) + Param("VST3_PitchBend", 2));
    }

    void LoadInstrument(std::int32_t index, const std::string& vst)
    {
        const std::string path = mEnv.WriteFile("other/" + std::to_string(index) + ".xml", Description(vst));
        ContentLoader loader(static_cast<std::uint32_t>(index));
        // A failed ASSERT leaves only this helper, so SetUp would carry on with the next product.
        ASSERT_EQ(loader.Load(path, std::string()), ContentLoader::kRead);
    }

    void LoadSlots()
    {
        ScopedMessageThreadAccess access;
        mController->CreateAndAddAllParameters(1, kSlot1Product);
        mController->CreateAndAddAllParameters(2, kSlot2Product);
        // Resolving comes after the parameters exist, because it maps controllers to their ids.
        // The name passed here is also the folder below the data home that holds the product's
        // MIDI file.
        mController->ResolveVst3MidiParamIds(1, "SlotOne");
        mController->ResolveVst3MidiParamIds(2, "SlotTwo");
    }

    std::vector<std::int32_t> Targets(const std::string& name)
    {
        std::vector<std::int32_t> targets;
        mController->ResolveSlotOnlyParams(static_cast<std::uint32_t>(IdOf(*mController, name)), targets);
        return targets;
    }

    static std::int32_t Id(std::uint32_t slot, std::uint32_t index)
    {
        return static_cast<std::int32_t>(MakeGlobalParamId(slot, index));
    }

    // Borrowed from the base fixture's CreateInitialized; null until SetUp has run.
    TestController* mController = nullptr;
};

} // namespace

TEST_F(SlotParams, WithOnlySlotZeroNothingIsForwarded)
{
    // The other products' descriptions are already loaded at this point, but without LoadSlots
    // their parameters are not in the controller, so even shared names give an empty list.
    for (const char* name : {"VST3_CtrlModWheel", "OnlySlot2_VST3_CtrlModWheel", "Panic", "VST3_PitchBend"})
        EXPECT_TRUE(Targets(name).empty()) << name;
}

TEST_F(SlotParams, HostControllersDriveTheSameControllersOfTheOtherSlots)
{
    LoadSlots();
    // The second argument is a position in the controller list, not a MIDI number: 0 is pitch
    // bend, 5 expression and 6 the modulation wheel.
    EXPECT_EQ(mController->GetVst3MidiParamId(1, 6), Id(1, 0)); // "VST3_CtrlModWheel"
    EXPECT_EQ(mController->GetVst3MidiParamId(2, 6), Id(2, 1));
    EXPECT_EQ(Targets("VST3_CtrlModWheel"), (std::vector<std::int32_t>{Id(1, 0), Id(2, 1)}));
    // The prefix limits the target to slot 2 and is dropped for the name lookup, which finds index
    // 1 there.
    EXPECT_EQ(Targets("OnlySlot2_VST3_CtrlModWheel"), (std::vector<std::int32_t>{Id(2, 1)}));
    EXPECT_TRUE(Targets("OnlySlot1_NotAController").empty());
    EXPECT_EQ(Targets("Panic"), (std::vector<std::int32_t>{Id(1, 2)})) << "slot 2 has no Panic";
}

TEST_F(SlotParams, ASlotTransferSwitchAtZeroKeepsItsSlotOut)
{
    LoadSlots();
    const std::uint32_t transfer = static_cast<std::uint32_t>(IdOf(*mController, "SlotTransfer2_VST3_PitchBend"));
    {
        ScopedMessageThreadAccess access;
        mController->SetParamValue(kOriginEdit, transfer, ParamValue(0.f));
    }
    EXPECT_EQ(Targets("VST3_PitchBend"), (std::vector<std::int32_t>{Id(1, 1)}));
    {
        ScopedMessageThreadAccess access;
        mController->SetParamValue(kOriginEdit, transfer, ParamValue(1.f));
    }
    // The list follows the switch's current value, so slot 2 returns without loading anything
    // again.
    EXPECT_EQ(Targets("VST3_PitchBend"), (std::vector<std::int32_t>{Id(1, 1), Id(2, 2)}));
}

TEST_F(SlotParams, AnInternalSlotTransferSwitchCountsAsWell)
{
    LoadSlots();
    const std::uint32_t transfer = static_cast<std::uint32_t>(IdOf(*mController, "SlotTransfer1_VST3_CtrlModWheel"));
    // With bit 31 set, this id 0 stays distinct from slot 0's "VST3_CtrlModWheel", which is also
    // declared with paramid 0.
    ASSERT_TRUE(IsInternalParamId(transfer));
    {
        ScopedMessageThreadAccess access;
        mController->SetParamValue(kOriginEdit, transfer, ParamValue(0.f));
    }
    EXPECT_EQ(Targets("VST3_CtrlModWheel"), (std::vector<std::int32_t>{Id(2, 1)}));
}

TEST_F(SlotParams, AValueOfADrivingParameterReachesTheDrivenOnes)
{
    LoadSlots();
    ScopedMessageThreadAccess access;
    mController->SetParamValue(kOriginEdit, static_cast<std::uint32_t>(IdOf(*mController, "VST3_CtrlModWheel")),
                               ParamValue(0.8f));
    // Read back right after the write, with no message flush between, so forwarding has to finish
    // inside SetParamValue.
    EXPECT_FLOAT_EQ(mController->GetParamFloat(static_cast<std::uint32_t>(Id(1, 0))), 0.8f);
    EXPECT_FLOAT_EQ(mController->GetParamFloat(static_cast<std::uint32_t>(Id(2, 1))), 0.8f);
}

TEST_F(SlotParams, AProductsMidiLearnFileMapsTheControllersItsSlotLacks)
{
    // Slot 2 has no "VST3_CtrlExpression" (controller 11): its product's file says which parameter takes it.
    mEnv.WriteFile("home/.local/share/Velquin/SlotTwo/resources/plugin.prefmidi.xml",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode><defaultmidiconfig name=\"Default\"/>"
                   "<midiconfig name=\"Default\"><assignment controller=\"11\" channel=\"0\" paramid=\"0\"/>"
                   "</midiconfig></rootnode>");
    // The file has to exist before this call, which resolves the controller ids. Its paramid 0
    // counts within the slot and becomes Id(2, 0).
    LoadSlots();
    EXPECT_EQ(mController->GetVst3MidiParamId(2, 5), Id(2, 0)); // "VST3_CtrlExpression" -> "Level"
    EXPECT_EQ(mController->GetVst3MidiParamId(1, 5), -1) << "no file for slot 1's product";
    EXPECT_EQ(mController->GetVst3MidiParamId(2, 0), Id(2, 2)) << "the slot's own parameter comes first";
}
