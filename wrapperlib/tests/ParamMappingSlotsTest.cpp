// Slot loading: default destinations of the "__Mapped__" and "__HW_Mapped__" families with their
// conditions and controller layouts, the knob swap of one controller, and the macro set-up of a converted
// preset, which reads no hardware row that is not there.
#include "MappingTestSupport.h"

#include "basictools/ProductTable.h"
#include "jucevelquinlib/tests/MidiTestUtils.h"

#include <gtest/gtest.h>

using namespace Velquin;
using namespace Velquin::WrapperLib;
using Velquin::Testing::MappingTest;

namespace {

// SlotMapping's layout element spells this same name, and the layout test counts on the two
// agreeing, so change them together.
const char kSwapping[] = "Torvane mkII";

// Extends the fixture's macro parameters with the controls under test. Each one names its internal
// partner in mapping_param and SlotInternal names it back in mappable_param, so Map3 and
// "__Mapped__3" point at each other; both texts must keep the same counts.
std::string SlotVst()
{
    std::string text = Velquin::Testing::MacroVst();
    for (int i = 1; i <= 3; ++i)
        text += "\n<param name=\"HW" + std::to_string(i) +
                "\" paramid=\"next\" transmittedtoprocessor=\"0\" defaultvalnorm=\"0\" mappable=\"1\" mapping_param=\"__HW_Mapped__" +
                std::to_string(i) + "\" map_assignable=\"0\"/>";
    // The one destination here with exactly two items; the last test uses it to tell a two-step
    // control from a continuous one.
    text += "\n<param name=\"Switch\" paramid=\"next\" transmittedtoprocessor=\"0\"><item text=\"Off\"/><item text=\"On\"/></param>";
    // Eight knobs on purpose: the six-entry list leaves 7 and 8 without an entry, while the
    // eight-entry list fills them all.
    for (int i = 1; i <= 8; ++i)
        text += "\n<param name=\"Map" + std::to_string(i) +
                "\" paramid=\"next\" transmittedtoprocessor=\"0\" defaultvalnorm=\"0\" mappable=\"1\" mapping_param=\"__Mapped__" +
                std::to_string(i) + "\" map_assignable=\"0\"/>";
    return text;
}

// Holds the destination parameters behind the controls of SlotVst. Their datasize of 4 fits the
// 32-bit parameter id that Destination reads back.
std::string SlotInternal()
{
    std::string text = Velquin::Testing::MacroInternal();
    for (int i = 1; i <= 3; ++i)
        text += "\n<param name=\"__HW_Mapped__" + std::to_string(i) +
                "\" transmittedtoprocessor=\"0\" is_mapping_param=\"1\" mappable_param=\"HW" + std::to_string(i) +
                "\" datasize=\"4\"/>";
    for (int i = 1; i <= 8; ++i)
        text += "\n<param name=\"__Mapped__" + std::to_string(i) +
                "\" transmittedtoprocessor=\"0\" is_mapping_param=\"1\" mappable_param=\"Map" + std::to_string(i) +
                "\" datasize=\"4\"/>";
    return text;
}

// The families of the fixture's mapping file; `mapped` is the "__Mapped__" destination list.
std::string SlotMapping(const std::string& mapped, bool defaults = true)
{
    std::string text = Velquin::Testing::MacroMapping();
    // Cuts the fixture's closing tag so that further families can be appended inside the root. The
    // fixture text must contain the tag: without it rfind gives npos and erase throws.
    text.erase(text.rfind("</rootnode>"));
    // The hardware family covers three cases in order: an entry with a layout override for one
    // controller, a plain entry, and a name that no parameter has, which must be logged.
    return text + R"(<param name="__HW_Mapped__" dest_slot="current">
  <dest name="Depth"><layout name="Torvane mkII" param="Feedback"/></dest><dest name="Mix"/><dest name="Nowhere"/>
</param>
<param name="__Mapped__" dest_slot="current" default_mapping=")" + (defaults ? "1" : "0") + R"(">)" + mapped +
           "</param></rootnode>";
}

// Six entries; the first follows Feedback: above 0.5 it is Mix, else Depth.
const char kSix[] = R"(<dest name="Depth"><condition if="Feedback" param="Mix" greater_than="0.5"/></dest>
<dest name="Feedback"/><dest name="Rate"/><dest name="Depth"/><dest name="Mix"/><dest name="Feedback"/>)";
// Knobs 6, 7 and 8 get Feedback, Rate and Depth in list order. The outer two differ, so a swap of
// 6 and 8 shows, and knob 7 proves that only those two move.
const char kEight[] = R"(<dest name="Depth"/><dest name="Feedback"/><dest name="Rate"/><dest name="Depth"/><dest name="Mix"/>
<dest name="Feedback"/><dest name="Rate"/><dest name="Depth"/>)";

// Shares the build of the slot's texts, the choice of controller and the reading of a destination
// between the tests. The choice is made before LoadCurrentSlot, because the load is what applies
// layouts and swaps.
class MappingSlots : public MappingTest
{
protected:
    void BuildWith(const std::string& mapping)
    {
        Build(SlotVst(), SlotInternal(), mapping, {"None", kSwapping});
    }
    void SelectController(bool swapping)
    {
        // The assertion leaves only this helper when the id is -1; the calling test runs on with
        // the controller unchanged.
        const std::int32_t id = mTables->GetReservedInternalParamId(0, kMidiController);
        ASSERT_NE(id, -1);
        // BuildWith passes two controller names, so the value is a normalised choice between them:
        // 0 is "None", and 0.75 lies in the upper half and picks the swapping one.
        mParams->SetParamValue(kOriginPreset, static_cast<std::uint32_t>(id), ParamValue(swapping ? 0.75f : 0.f));
    }
    // Gives the parameter id stored as the destination, to be compared with SId of a name; -1
    // means that none is set.
    std::int32_t Destination(const std::string& mappingParam) { return mParams->Int(Id(mappingParam)); }
};

} // namespace

TEST_F(MappingSlots, DefaultsFollowConditionsAndTheControllerLayout)
{
    BuildWith(SlotMapping(kSix));
    SelectController(false);
    // Set before the load, which evaluates the condition: 0.8 is greater than 0.5, so entry 1
    // resolves to Mix instead of Depth.
    Set("Feedback", 0.8f, kOriginPreset);
    mMapper->LoadCurrentSlot(kOriginPreset, true);
    EXPECT_EQ(Destination("__Mapped__1"), SId("Mix")); // the condition holds
    EXPECT_EQ(Destination("__Mapped__3"), SId("Rate"));
    EXPECT_EQ(Destination("__Mapped__6"), SId("Feedback"));
    EXPECT_EQ(Destination("__Mapped__7"), -1); // no entry: keeps its value
    EXPECT_EQ(Destination("__HW_Mapped__1"), SId("Depth"));
    EXPECT_EQ(Destination("__HW_Mapped__2"), SId("Mix"));
    EXPECT_TRUE(LoggedError("ParamMappingMgr: Can't find parameter 'Nowhere' in slot 0"));
    // The host is told a name for the knob as well, and it is that of the destination the
    // condition chose, not that of the entry.
    EXPECT_EQ(mHost.mNames[Id("Map1")], "Mix");

    // The connected controller's layout replaces the hardware default; the condition fails now.
    SelectController(true);
    // 0.2 is not greater than 0.5, so the next load must take entry 1 back to Depth and not keep
    // Mix from the first load.
    Set("Feedback", 0.2f, kOriginPreset);
    mMapper->LoadCurrentSlot(kOriginPreset, true);
    EXPECT_EQ(Destination("__HW_Mapped__1"), SId("Feedback"));
    EXPECT_EQ(Destination("__Mapped__1"), SId("Depth"));
    // Six entries under the swapping controller: nothing to swap, every position keeps its own entry.
    EXPECT_EQ(Destination("__Mapped__6"), SId("Feedback"));
    EXPECT_EQ(Destination("__Mapped__4"), SId("Depth"));

    // Without defaults the stored destinations stay, and those the list does not offer become choices.
    const std::int32_t macro = SId("Macro1");
    // The destination is written as the raw four bytes of the id. Macro1 is not in the six-entry
    // list, which makes it the one extra choice expected below.
    mParams->SetParamValue(kOriginPreset, Id("__Mapped__2"), ParamValue(&macro, sizeof(macro)));
    mMapper->LoadCurrentSlot(kOriginPreset, false);
    EXPECT_EQ(Destination("__Mapped__2"), SId("Macro1"));
    EXPECT_EQ(mMapper->GetSlotState(0).mFamilies.at("__Mapped__").mExtraDestinations, (std::set<std::string>{"Macro1"}));
}

TEST_F(MappingSlots, TheSwappingControllerTradesKnobsSixAndEightOfAFullList)
{
    BuildWith(SlotMapping(kEight));
    SelectController(true);
    mMapper->LoadCurrentSlot(kOriginPreset, true);
    EXPECT_EQ(Destination("__Mapped__6"), SId("Depth"));    // entry 7
    EXPECT_EQ(Destination("__Mapped__8"), SId("Feedback")); // entry 5
    EXPECT_EQ(Destination("__Mapped__7"), SId("Rate"));
    // The trade is not permanent: a reload under the other controller puts knobs 6 and 8 back in
    // list order.
    SelectController(false);
    mMapper->LoadCurrentSlot(kOriginPreset, true);
    EXPECT_EQ(Destination("__Mapped__6"), SId("Feedback"));
    EXPECT_EQ(Destination("__Mapped__8"), SId("Depth"));
}

TEST_F(MappingSlots, WithoutDefaultMappingKnobsShowADashAndKeepTheirValues)
{
    // With default_mapping="0" even a load that asks for defaults assigns nothing, so the
    // destination stays -1 and the label gets a dash.
    BuildWith(SlotMapping(kSix, false));
    Velquin::Testing::RecordingLabel label;
    // The label is registered before the load so that it receives the text, and removed at the end
    // because the mapper was given the address of a local object.
    mMapper->AddMappingLabel(Id("Map1"), &label);
    mMapper->LoadCurrentSlot(kOriginPreset, true);
    EXPECT_EQ(label.mText, "-");
    EXPECT_EQ(Destination("__Mapped__1"), -1);
    mMapper->RemoveMappingLabel(Id("Map1"), &label);
}

TEST_F(MappingSlots, ConvertedPresetMacrosReadOnlyHardwareRowsThatExist)
{
    BuildWith(SlotMapping(kSix));
    // Slot 1 shows the same product: its hardware family has three rows, so macro 2 (row 3) has none.
    mTables->GetParamDescProxy().SetInstrumentIndexForSlot(1, 0);
    ASSERT_TRUE(mMapper->IndexSlotParams(1, 1));
    mMapper->SetCurrentSlot(0);
    // Both amounts start at 0.3, a value that neither an assignment (1.0) nor a reset would leave,
    // so an untouched macro can be told from a changed one.
    Set("Macro1_Amount1", 0.3f, kOriginEdit);
    Set("Macro2_Amount1", 0.3f, kOriginEdit);
    // Gives macro 2 a destination, so that the check below can prove that a missing row does not
    // clear it.
    mMapper->SetMapping(Id("Macro2"), SId("Depth"), 0);

    // Rows count from 0: three rows are 0 to 2, so macro 1 finds its row 1 and macro 2 looks for
    // row 3 in vain. Slot 1 is named explicitly while slot 0 is current, and the call must leave
    // slot 0 current.
    mMapper->AutoAssignSlotMacros(1, false);
    EXPECT_FLOAT_EQ(Value("Macro1_Amount1"), 1.f); // row 1 exists: assigned
    EXPECT_FLOAT_EQ(Value("Macro2_Amount1"), 0.3f); // no row 3: neither assigned nor reset
    EXPECT_EQ(Destination("Macro2_Dest1"), SId("Depth"));
    std::string name;
    mParams->GetParamDataString(Id("Macro2_Name"), name);
    EXPECT_EQ(name, "Macro 2");
    EXPECT_EQ(mMapper->GetCurrentSlot(), 0u);
}

TEST_F(MappingSlots, HardwareLabelsShowTwoStepAndBipolarDestinationsOfControlsOnAMidiController)
{
    // Builds its own hardware family instead of using SlotMapping, because the destinations and
    // the bipolar name must sit inside an instrument element that carries the product's name.
    std::string mapping = Velquin::Testing::MacroMapping();
    mapping.erase(mapping.rfind("</rootnode>"));
    // The bipolar names are the current instrument's.
    BuildWith(mapping + R"(<param name="__HW_Mapped__" dest_slot="current"><instrument name=")" + GetProductName(1) +
              R"(">
  <dest name="Depth"/><dest name="Mix"/><dest name="Switch"/><dest name="Rate"/><bipolar name="Mix"/>
</instrument></param></rootnode>)");
    // The configuration binds HW2 and HW3 but not HW1, which gives the table below one control
    // without a controller.
    Velquin::Testing::TestMidiAssignmentManager midi;
    JuceVelquinLib::MidiAssignmentConfig config;
    config.SetName("Pad");
    config.SetCCAssignment(11, 0, SId("HW2"));
    config.SetCCAssignment(12, 0, SId("HW3"));
    midi.AddOrReplaceConfig("Pad", config, true);
    midi.SetHardwareControllerModel("Pad");
    // The parameters now point at a local object, hence the reset to null before the test ends.
    mParams->mMidi = &midi;

    Velquin::Testing::RecordingLabel labels[3];
    for (int i = 0; i < 3; ++i)
    {
        // Both flags start true, so a false in the results proves that the load cleared the flag
        // and did not merely leave it alone.
        labels[i].mTwoSteps = labels[i].mBipolar = true; // what an earlier destination showed
        mMapper->AddMappingLabel(Id("HW" + std::to_string(i + 1)), &labels[i]);
    }
    mMapper->LoadCurrentSlot(kOriginPreset, true);
    // The instrument element was written for product 1. If the slot showed another product, the
    // bipolar expectation below would mean nothing.
    ASSERT_EQ(mMapper->GetSlotState(0).mProductIndex, 1);
    ASSERT_EQ(Destination("__HW_Mapped__3"), SId("Switch"));

    // One row per label, in the order HW1 to HW3. Mix is bipolar by its bipolar element, Switch is
    // two-step by its two items, and only the two bound controls report 1 click.
    const struct
    {
        const char* control;
        bool twoSteps;
        bool bipolar;
        int clicks;
    } cases[] = {
        {"HW1 (Depth, no controller)", false, false, -1},
        {"HW2 (Mix, bipolar)", false, true, 1},
        {"HW3 (Switch, two items)", true, false, 1},
    };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(labels[i].mTwoSteps, cases[i].twoSteps) << cases[i].control;
        EXPECT_EQ(labels[i].mBipolar, cases[i].bipolar) << cases[i].control;
        EXPECT_EQ(labels[i].mClicks, cases[i].clicks) << cases[i].control;
    }
    for (int i = 0; i < 3; ++i)
        mMapper->RemoveMappingLabel(Id("HW" + std::to_string(i + 1)), &labels[i]);
    mParams->mMidi = nullptr;
}
