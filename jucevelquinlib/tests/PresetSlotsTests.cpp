/*
 * Checks how a PresetData moves between a plugin's single preset and a slot of a host-instrument
 * preset, how old presets are upgraded, and how a parameter wrapper stores, applies and copies
 * live values. The slot tests mostly start from SinglePreset, convert a copy and compare identity,
 * children, values and string values with what went in. Refusals are checked twice, by the log
 * message and by the preset being unchanged. The wrapper tests pair a FakeManager, which holds the
 * current preset, with a FakeWrapper that records conversions and applies in order.
 */
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/IPresetParamWrapper.h"
#include "jucevelquinlib/src/Preset/PresetData.h"

#include "basictools/ProductTable.h"
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

using namespace Velquin::JuceVelquinLib;
using namespace VelquinTest;

namespace {

// Builds the four little-endian bytes in which mapping indexes are held. Shifting an unsigned copy
// keeps negative numbers well defined: -1 becomes four 0xFF bytes. The braced list keeps zero
// bytes, so Le32(5) has length 4 rather than ending at the first zero.
std::string Le32(std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    return {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF), static_cast<char>((u >> 16) & 0xFF),
            static_cast<char>(u >> 24)};
}

// The string values cover the four ways a slot move can treat them: a mapped index, the unmapped
// -1, a mapping too short to be an index, and a key that is no mapping at all.
PresetData SinglePreset()
{
    PresetData preset;
    preset.mId = PresetDataId("Pack", "Single", "Lead", "Des");
    preset.mId.mInstrument = 54;
    preset.mId.mModeIndex = 1;
    preset.mChildren = {PresetDataId("p", "part", "t", "d")};
    preset.mValues = {{"Depth", 0.5f}, {"Rate", 0.25f}};
    preset.mStringValues = {{"__HW_Mapped__Knob", Le32(5)},
                            {"__HW_Mapped__None", Le32(-1)},
                            {"__HW_Mapped__Short", "ab"},
                            {"Data", "xyz"}};
    return preset;
}

} // namespace

TEST(PresetSlots, PlacingIntoSlot2AndTakingItBack)
{
    const PresetData single = SinglePreset();
    PresetData multi = single;
    // The first argument is the slot, the second becomes mMulti. The preset turns into one of
    // product 1 and its old identity becomes a child.
    ASSERT_TRUE(multi.ConvertPresetToPelmiraSlot(2, 2));
    EXPECT_EQ(multi.mId.mInstrument, 1);
    EXPECT_EQ(multi.mId.mMulti, 2);
    EXPECT_EQ(multi.mId.mName, "Single");
    // The single's product and mode index are copied into the fields of slot 2; those of slot 1
    // show no product.
    EXPECT_EQ(multi.mId.mInstrumentPart2, 54);
    EXPECT_EQ(multi.mId.mInstrumentPart2VariationIdx, 1);
    EXPECT_EQ(multi.mId.mInstrumentPart1, 0);
    ASSERT_EQ(multi.mChildren.size(), 2u);
    // Slot 1 is filled with a default identity, so slot 2 is at index 1 even when it is the only
    // one in use.
    EXPECT_EQ(multi.mChildren[0], PresetDataId());
    EXPECT_EQ(multi.mChildren[1], single.mId);
    ASSERT_EQ(multi.mNestedChildren.size(), 2u);
    // What were the single's children are now the part list of its slot, one level deeper.
    EXPECT_EQ(multi.mNestedChildren[1], single.mChildren);
    EXPECT_EQ(multi.mValues, (std::map<std::string, float>{{"_Slot2_Depth", 0.5f}, {"_Slot2_Rate", 0.25f}}));
    // Slot 2 shifts hardware indexes by 20, so 5 becomes 25. The -1 below must stay out of the
    // shift, or an unmapped control would turn into index 19. The three underscores are the end of
    // the slot prefix followed by the two that begin the key.
    EXPECT_EQ(multi.mStringValues.at("_Slot2___HW_Mapped__Knob"), Le32(25));
    EXPECT_EQ(multi.mStringValues.at("_Slot2___HW_Mapped__None"), Le32(-1));
    EXPECT_EQ(multi.mStringValues.at("_Slot2___HW_Mapped__Short"), "ab"); // too short to hold an index
    EXPECT_EQ(multi.mStringValues.at("_Slot2_Data"), "xyz");

    // Values of slot 1 are dropped when slot 2 is taken out.
    multi.mValues["_Slot1_Other"] = 1.0f;
    // The way back undoes each step: the child becomes the identity again, its part list the
    // children, the prefix goes and 25 returns to 5.
    PresetData back = multi;
    ASSERT_TRUE(back.ConvertPelmiraSlotToPluginSingle(2));
    EXPECT_EQ(back.mId, single.mId);
    EXPECT_EQ(back.mChildren, single.mChildren);
    // The lists of parts are kept as long as the list of children, here one, though SinglePreset
    // itself sets none.
    EXPECT_EQ(back.mNestedChildren.size(), back.mChildren.size());
    EXPECT_EQ(back.mValues, single.mValues);
    EXPECT_EQ(back.mStringValues, single.mStringValues);
}

// Slot 1 still adds its prefix but leaves hardware index 5 at 5, where slot 2 would give 25.
TEST(PresetSlots, Slot1ShiftsNothing)
{
    PresetData multi = SinglePreset();
    ASSERT_TRUE(multi.ConvertPresetToPelmiraSlot(1, 1));
    EXPECT_EQ(multi.mStringValues.at("_Slot1___HW_Mapped__Knob"), Le32(5));
    EXPECT_EQ(multi.mId.mInstrumentPart1, 54);
    EXPECT_EQ(multi.mChildren[0].mName, "Single");
}

// Adding 20 to 2147483647 wraps to -2147483629, and taking 20 off again restores it. Signed
// overflow is undefined in C++, so the shift must not be done in plain int32 arithmetic.
TEST(PresetSlots, HardwareMappingShiftWrapsInsteadOfOverflowing)
{
    PresetData preset;
    preset.mStringValues["__HW_Mapped__Max"] = Le32(INT32_MAX);
    ASSERT_TRUE(preset.ConvertPresetToPelmiraSlot(2, 2));
    ASSERT_TRUE(preset.ConvertPelmiraSlotToPluginSingle(2));
    EXPECT_EQ(preset.mStringValues.at("__HW_Mapped__Max"), Le32(INT32_MAX));
}

TEST(PresetSlots, RefusalsLogAndChangeNothing)
{
    LogCapture log("preset debug\n");
    const PresetData single = SinglePreset();
    PresetData multi = single;
    // A second argument of 0 leaves the result flagged as a single although it has two children.
    // That flag is what refuses slot 2 below, while slot 1 can still be taken out.
    ASSERT_TRUE(multi.ConvertPresetToPelmiraSlot(2, 0));
    const std::string text = multi.mId.ToString();
    // With mMulti at 1 this copy gets past the single check, so the refusal it meets is the one
    // about too few children.
    PresetData oneChild = multi;
    oneChild.mId.mMulti = 1;
    oneChild.mChildren.resize(1);

    // Each start state is chosen to fail one particular check. Product 54 is not the host
    // instrument and has no parts, so the untouched single serves both for the wrong-product cases
    // and for the part move.
    const struct
    {
        const char* what;
        PresetData start;
        std::function<bool(PresetData&)> run;
        std::string message;
    } cases[] = {
        {"place on 0", single, [](PresetData& p) { return p.ConvertPresetToPelmiraSlot(0, 1); },
         "Cannot load a preset on slot 0 " + single.mId.ToString()},
        {"place on 3", single, [](PresetData& p) { return p.ConvertPresetToPelmiraSlot(3, 1); },
         "Cannot convert on slot bigger than 2 (pelmira slots nb)" + single.mId.ToString()},
        {"extract 0", multi, [](PresetData& p) { return p.ConvertPelmiraSlotToPluginSingle(0); },
         "Cannot convert slot 0 (Not supported) - " + text},
        {"extract other product", single, [](PresetData& p) { return p.ConvertPelmiraSlotToPluginSingle(1); },
         "Can convert ONLY pelmira - " + single.mId.ToString()},
        {"extract 2 of a single", multi, [](PresetData& p) { return p.ConvertPelmiraSlotToPluginSingle(2); },
         "Cannot convert slot 2 as the current slot is a Single - " + text},
        {"extract 2 of one child", oneChild, [](PresetData& p) { return p.ConvertPelmiraSlotToPluginSingle(2); },
         "Trying to extract slot 2 to single when preset only has 1 children - " + oneChild.mId.ToString()},
        {"remove 0", multi, [](PresetData& p) { return p.RemoveSlot(0); },
         "This preset is a Single - cannot remove slot - " + text},
        {"remove other product", single, [](PresetData& p) { return p.RemoveSlot(1); },
         "Can remove slot ONLY on pelmira - " + single.mId.ToString()},
        {"remove 3", multi, [](PresetData& p) { return p.RemoveSlot(3); },
         "Trying to remove slot 3 when preset only has 2 children - " + text},
        {"same part", single, [](PresetData& p) { return p.ConvertPresetChildXToChildY(1, 1); },
         "Do not convert when src and dest are identical"},
        {"no parts", single, [](PresetData& p) { return p.ConvertPresetChildXToChildY(0, 1); },
         "Cannot convert slot when no instrument specified - " + single.mId.ToString()},
    };
    for (const auto& c : cases)
    {
        PresetData preset = c.start;
        // Without this, a message left by an earlier case could satisfy the check of this one.
        log.Clear();
        EXPECT_FALSE(c.run(preset)) << c.what;
        EXPECT_EQ(preset, c.start) << c.what;
        // Compared on its own, so the check does not depend on whether the equality of PresetData
        // looks at this field.
        EXPECT_EQ(preset.mId.mInstrumentPart2, c.start.mId.mInstrumentPart2) << c.what;
        EXPECT_TRUE(log.Contains(c.message)) << c.what << "\n" << c.message;
    }

    // Extracting slot 1 of the same single-flagged preset works.
    PresetData first = multi;
    EXPECT_TRUE(first.ConvertPelmiraSlotToPluginSingle(1));

    // Errors carry the function in their prefix, info messages do not.
    log.Clear();
    PresetData other = single;
    other.RemoveSlot(1);
    EXPECT_TRUE(log.Contains("[ Velquin::JuceVelquinLib::PresetData::RemoveSlot ] Can remove slot ONLY on pelmira"));
}

// Slot 2 is asked for when only one child is left. Extraction has to check the count before
// touching anything, because a half-converted preset would have lost its prefixes or its identity.
TEST(PresetSlots, ExtractingBeyondTheChildrenIsRefusedBeforeAnyChange)
{
    PresetData multi = SinglePreset();
    ASSERT_TRUE(multi.ConvertPresetToPelmiraSlot(1, 1));
    multi.mChildren.resize(1);
    const PresetData before = multi;
    EXPECT_FALSE(multi.ConvertPelmiraSlotToPluginSingle(2));
    EXPECT_EQ(multi, before);
}

TEST(PresetSlots, SlotWithoutPartListsIsTakenOutWithNoParts)
{
    // Archives of class version 2 and older hold no part lists.
    PresetData multi = SinglePreset();
    ASSERT_TRUE(multi.ConvertPresetToPelmiraSlot(2, 2));
    // The two children stay; only their part lists go. A single's children are taken from its
    // slot's part list, so the result has a name but no children.
    multi.mNestedChildren.clear();
    ASSERT_TRUE(multi.ConvertPelmiraSlotToPluginSingle(2));
    EXPECT_EQ(multi.mId.mName, "Single");
    EXPECT_TRUE(multi.mChildren.empty());
    EXPECT_TRUE(multi.mNestedChildren.empty());
}

TEST(PresetSlots, RemovingSlot1KeepsSlot2)
{
    PresetData multi = SinglePreset();
    // Creates two children and two part lists, which makes the writes to index 1 below valid. Slot
    // 2 is then filled by hand with values that must survive.
    ASSERT_TRUE(multi.ConvertPresetToPelmiraSlot(1, 1));
    multi.mId.mInstrumentPart2 = 30;
    multi.mChildren[1] = PresetDataId("p2", "n2", "t", "d");
    multi.mNestedChildren[1] = {PresetDataId()};
    multi.mValues["_Slot2_Depth"] = 0.75f;
    // Carries no slot prefix, so it belongs to no slot and has to outlive the removal.
    multi.mValues["Master"] = 1.0f;
    multi.mStringValues["_Slot2_Data"] = "keep";
    ASSERT_TRUE(multi.RemoveSlot(1));
    // The slot is reset, not erased: with one child fewer, slot 2 would slide to index 0 and no
    // longer match its "_Slot2_" keys.
    EXPECT_EQ(multi.mChildren.size(), 2u);
    EXPECT_EQ(multi.mChildren[0], PresetDataId());
    EXPECT_TRUE(multi.mNestedChildren[0].empty());
    EXPECT_EQ(multi.mNestedChildren[1].size(), 1u);
    EXPECT_EQ(multi.mId.mInstrumentPart1, 0);
    // An emptied slot has product 0 and variation -1, while the fields of slot 2 and mMulti stay
    // as they were.
    EXPECT_EQ(multi.mId.mInstrumentPart1VariationIdx, -1);
    EXPECT_EQ(multi.mId.mInstrumentPart2, 30);
    EXPECT_EQ(multi.mId.mMulti, 1);
    // "_Slot1_Depth" and "_Slot1_Rate" are gone; only the value without a prefix and slot 2's
    // remain.
    EXPECT_EQ(multi.mValues, (std::map<std::string, float>{{"Master", 1.0f}, {"_Slot2_Depth", 0.75f}}));
    EXPECT_EQ(multi.mStringValues, (std::map<std::string, std::string>{{"_Slot2_Data", "keep"}}));
}

// Parts count from 0 but their key prefixes from 1, so moving part 0 to part 1 turns "Patch1_"
// into "Patch2_". The result holds the moved part alone: the old 0.9 of "Patch2_Cutoff" gives way
// to 0.3, and "Global" and "Other" are dropped.
TEST(PresetSlots, PartValuesMoveToAnotherPart)
{
    PresetData preset;
    preset.mId.mInstrument = 4;
    preset.mValues = {{"Patch1_Cutoff", 0.3f}, {"Patch2_Cutoff", 0.9f}, {"Global", 0.1f}};
    preset.mStringValues = {{"Patch1_Data", "d1"}, {"Other", "o"}};
    ASSERT_TRUE(preset.ConvertPresetChildXToChildY(0, 1));
    EXPECT_EQ(preset.mValues, (std::map<std::string, float>{{"Patch2_Cutoff", 0.3f}}));
    EXPECT_EQ(preset.mStringValues, (std::map<std::string, std::string>{{"Patch2_Data", "d1"}}));
}

TEST(PresetSlots, SlotAccessors)
{
    LogCapture log("preset debug\n");
    PresetData preset;
    preset.mId.mInstrument = 1;
    preset.mChildren = {PresetDataId(), PresetDataId()};
    preset.mChildren[0].mInstrument = 54;
    preset.mChildren[1].mModeIndex = 2;
    // For instruments, slot 0 is the preset itself and slot n is child n - 1.
    EXPECT_EQ(preset.GetSlotInstrument(0), 1);
    EXPECT_EQ(preset.GetSlotInstrument(1), 54);
    // Mode indexes treat slot 0 differently: it gives -1, as does a slot past the children. The 0
    // of slot 1 is a real answer, the default of a child that never set one.
    EXPECT_EQ(preset.GetSlotModeIndex(0), -1);
    EXPECT_EQ(preset.GetSlotModeIndex(1), 0);
    EXPECT_EQ(preset.GetSlotModeIndex(2), 2);
    EXPECT_EQ(preset.GetSlotModeIndex(3), -1);
    // A slot past the two children gives product 0 and a log entry rather than reading outside the
    // list.
    EXPECT_EQ(preset.GetSlotInstrument(3), 0);
    EXPECT_TRUE(log.Contains("Cannot get instrument on slot 3 - only 2 slots availables"));
}

// ------------------------------------------------------------------------------------ legacy upgrades

TEST(PresetUpgrades, TypeRenamesReachChildren)
{
    PresetData preset;
    preset.mId.mType = "Percussive";
    preset.mChildren = {PresetDataId("p", "n", "Percussive", "d"), PresetDataId("p", "n", "Bass", "d")};
    preset.mNestedChildren = {{PresetDataId("p", "n", "Percussive", "d")}};
    EXPECT_TRUE(preset.UpgradeLegacyData());
    EXPECT_EQ(preset.mId.mType, "Percussion");
    EXPECT_EQ(preset.mChildren[0].mType, "Percussion");
    EXPECT_EQ(preset.mChildren[1].mType, "Bass");
    // The rename covers the preset and its direct children; the parts one level further down keep
    // the old type name.
    EXPECT_EQ(preset.mNestedChildren[0][0].mType, "Percussive");
}

// For presets of product 1 older than the change, "Send<n>_" becomes "FXBus<n>_FX1_". A selector
// above zero is split: 0.4 moves to the deprecated module type and the new selector becomes 1,
// while a selector of 0 just stays 0. ACTIVE keeps its meaning, GAIN and FXTYPE keep their old
// keys, and other endings such as MIX are marked deprecated. A key needs at least six characters,
// which is why "Send1" stays and "Send12" does not.
TEST(PresetUpgrades, EffectBusesOfOldHostInstrumentPresets)
{
    PresetData preset;
    preset.mId.mInstrument = 1;
    preset.mId.mVersion = "3.2.5.1234";
    preset.mValues = {{"Send1_SELECTOR", 0.4f}, {"Send2_SELECTOR", 0.0f}, {"Send1_ACTIVE", 1.0f},
                      {"Send1_GAIN", 0.7f},     {"Send1_FXTYPE", 0.2f},   {"Send1_MIX", 0.3f},
                      {"Volume", 0.9f},         {"Send", 0.1f},           {"Send1", 0.2f},
                      {"Send12", 0.3f}};
    ASSERT_TRUE(preset.UpgradeLegacyData());
    EXPECT_EQ(preset.mValues, (std::map<std::string, float>{
                                  {"FXBus1_FX1_Deprecated_ModuleType", 0.4f},
                                  {"FXBus1_FX1_SELECTOR", 1.0f},
                                  {"FXBus2_FX1_SELECTOR", 0.0f},
                                  {"FXBus1_FX1_ACTIVE", 1.0f},
                                  {"Send1_GAIN", 0.7f},
                                  {"Send1_FXTYPE", 0.2f},
                                  {"FXBus1_FX1_Deprecated_MIX", 0.3f},
                                  {"Volume", 0.9f},
                                  {"Send", 0.1f},   // too short to name a bus: kept
                                  {"Send1", 0.2f},  // the same
                                  {"FXBus1_FX1_Deprecated_", 0.3f}, // "Send12": bus 1, empty rest
                              }));
    // A second upgrade changes nothing.
    const PresetData once = preset;
    // The renamed keys no longer begin with "Send", so what a second pass could find are the ones
    // the first pass also kept.
    preset.UpgradeLegacyData();
    EXPECT_EQ(preset.mValues, once.mValues);
}

TEST(PresetUpgrades, EffectBusVersionsCompareByteWise)
{
    const struct
    {
        const char* version;
        bool upgraded;
    } cases[] = {{"3.2.9.9999", true}, {"1.0", true}, {"2.5.1", true}, {"", true},
                 {"10.0.0.1", true},   {"3.3.0.1", false}, {"4.0.0.1", false}};
    for (const auto& c : cases)
    {
        PresetData preset;
        preset.mId.mInstrument = 1;
        preset.mId.mVersion = c.version;
        preset.mValues = {{"Send1_ACTIVE", 1.0f}};
        preset.UpgradeLegacyData();
        EXPECT_EQ(preset.mValues.count("FXBus1_FX1_ACTIVE") == 1, c.upgraded) << c.version;
    }
}

// For product 25 a value of 0.25, which is 8/32, ends as 8 steps of about 1/31, roughly 0.258. The
// value 0.3 is on no such step and stays, and 0 stays 0.
TEST(PresetUpgrades, FinerStepsOfProduct25)
{
    const struct
    {
        float value;
        float expected;
    } cases[] = {{0.25f, 8.0f * 0.032258064f}, {0.3f, 0.3f}, {1.0f / 31.0f, 1.0f * 0.032258064f}, {0.0f, 0.0f}};
    for (const auto& c : cases)
    {
        PresetData preset;
        preset.mId.mInstrument = 25;
        preset.mValues["Algorithm"] = c.value;
        preset.UpgradeLegacyData();
        EXPECT_FLOAT_EQ(preset.mValues.at("Algorithm"), c.expected) << c.value;
    }

    // In a slot, behind the slot prefix.
    PresetData multi;
    multi.mId.mInstrument = 1;
    // Sorts after the versions whose effect buses are renamed, so only the step for product 25
    // matters here.
    multi.mId.mVersion = "9";
    multi.mChildren = {PresetDataId(), PresetDataId()};
    // The step is chosen by the product of the child, not by that of the preset, and the key is
    // looked up with the prefix of that child's slot.
    multi.mChildren[1].mInstrument = 25;
    multi.mValues["_Slot2_Algorithm"] = 0.25f;
    multi.UpgradeLegacyData();
    EXPECT_FLOAT_EQ(multi.mValues.at("_Slot2_Algorithm"), 8.0f * 0.032258064f);
}

TEST(PresetUpgrades, MissingValuesAreSkippedNotThrown)
{
    // Product 25 without its "Algorithm": the other steps still run.
    PresetData preset;
    preset.mId.mInstrument = 1;
    preset.mId.mType = "Percussive";
    preset.mChildren = {PresetDataId(), PresetDataId("p", "n", "Percussive", "d")};
    preset.mChildren[0].mInstrument = 25;
    // No version is set, and an empty one counts as old, so the bus rename applies to this preset
    // as well.
    preset.mValues = {{"Send1_ACTIVE", 1.0f}};
    EXPECT_NO_THROW(EXPECT_TRUE(preset.UpgradeLegacyData()));
    EXPECT_EQ(preset.mChildren[1].mType, "Percussion");
    EXPECT_EQ(preset.mValues.count("FXBus1_FX1_ACTIVE"), 1u);

    // A slot beyond the children is refused.
    EXPECT_NO_THROW(EXPECT_FALSE(preset.ConvertLegacyParameters(3)));
}

// Old mapping ids become an offset with the top bit set, each product having its own starting id.
// For product 4, 1005 becomes offset 1, so its range starts at 1004; for product 38, 369 is the
// start itself and becomes offset 0. An id outside the range, such as 1010, stays, as does -1. In
// the "tail" case the bytes after the id are dropped. The casts are needed because these numbers
// do not fit a positive int32.
TEST(PresetUpgrades, MappingRebase)
{
    const struct
    {
        std::int32_t product;
        const char* version;
        bool factory;
        std::string stored;
        std::string expected;
    } cases[] = {
        {4, "3.5.0.100", false, Le32(1005), Le32(static_cast<std::int32_t>(0x80000001u))},
        {4, "3.5.0.100", false, Le32(1010), Le32(1010)},
        {4, "3.5.0.100", false, Le32(-1), Le32(-1)},
        {4, "3.5.0.100", true, Le32(1005), Le32(1005)},  // factory presets keep theirs
        {4, "3.6.0.0", false, Le32(1005), Le32(1005)},    // current version
        {38, "2.1.0", false, Le32(369), Le32(static_cast<std::int32_t>(0x80000000u))},
        {27, "1.5.1.A", false, Le32(256), Le32(static_cast<std::int32_t>(0x80000002u))},
        {11, "", false, Le32(132) + "tail", Le32(static_cast<std::int32_t>(0x80000018u))},
        {4, "3.5.0.100", false, "\xed\x03", "\xed\x03"}, // shorter than an id: left alone
    };
    for (const auto& c : cases)
    {
        PresetData preset;
        preset.mId.mInstrument = c.product;
        preset.mId.mVersion = c.version;
        preset.mId.mIsFactory = c.factory;
        preset.mStringValues["__Mapped__Knob"] = c.stored;
        // Holds the same bytes as a mapping that would be rebased, but its key does not mark it as
        // one, so it must come through untouched.
        preset.mStringValues["Other"] = Le32(1005);
        preset.UpgradeLegacyData();
        EXPECT_EQ(preset.mStringValues.at("__Mapped__Knob"), c.expected) << c.product << " " << c.version;
        EXPECT_EQ(preset.mStringValues.at("Other"), Le32(1005));
        // The top bit puts a rebased id outside the old range, so the second pass leaves it alone.
        preset.UpgradeLegacyData(); // idempotent
        EXPECT_EQ(preset.mStringValues.at("__Mapped__Knob"), c.expected);
    }
}

// ------------------------------------------------------------------------------- parameter wrapper

namespace {

// Opens up the protected current preset so that a test can fill it directly.
class FakeManager : public IPresetManager
{
public:
    PresetData& Current() { return mCurrentPreset; }
    void SetSlot(std::int32_t slot) { mCurrentSlot = slot; }
};

// Parameters of one slot: name -> (part, live value); stored and applied under the slot prefix.
class FakeWrapper : public IPresetParamWrapper
{
public:
    using IPresetParamWrapper::IPresetParamWrapper;

    // The order is name, part, value, slot, unlike FakeParamWrapper::Param, which has the slot
    // before the value. Brace lists cannot be carried over between the two. The index in params is
    // the id.
    struct Param
    {
        std::string name;
        std::int32_t part;
        float value;
        std::uint32_t slot;
    };
    std::vector<Param> params;
    std::vector<std::string> calls;

    std::string Key(const Param& p) const { return (p.slot ? "_Slot" + std::to_string(p.slot) + "_" : "") + p.name; }

    // Only records the call and leaves the value alone, so tests see when a conversion is asked
    // for, not what it does.
    void ConvertParameterValue(PresetData&, std::uint32_t id) override { calls.push_back("convert " + std::to_string(id)); }
    bool ConvertSlotValues(PresetData&, std::uint32_t slot) override
    {
        calls.push_back("convert slot " + std::to_string(slot));
        return true;
    }
    bool ApplyParameterValue(PresetData& preset, std::uint32_t id) override
    {
        calls.push_back("apply " + std::to_string(id));
        // A value missing from the preset leaves the live one unchanged, where FakeParamWrapper
        // would reset it to 0.5.
        auto it = preset.mValues.find(Key(params[id]));
        if (it != preset.mValues.end())
            params[id].value = it->second;
        return true;
    }
    void StoreParameterValue(PresetData& preset, std::uint32_t id) override
    {
        // Storing is not recorded, so the expected call lists hold conversions and applies only.
        preset.mValues[Key(params[id])] = params[id].value;
    }
    std::string GetParameterLabel(std::uint32_t id) override { return params[id].name; }
    std::string GetParameterName(std::uint32_t id) override { return params[id].name; }
    std::int32_t GetParameterPart(std::uint32_t id) override { return params[id].part; }
    // Needs no selection beforehand, unlike FakeParamWrapper. Slot 0 again means all slots.
    std::vector<std::uint32_t> GetParameterIds(std::uint32_t slot) override
    {
        std::vector<std::uint32_t> ids;
        for (std::uint32_t i = 0; i < params.size(); ++i)
            if (slot == 0 || params[i].slot == slot)
                ids.push_back(i);
        return ids;
    }
};

} // namespace

TEST(PresetParamWrapper, ProductVersions)
{
    FakeManager manager;
    FakeWrapper wrapper(&manager);
    EXPECT_EQ(wrapper.GetProductVersion(54), "1.0.0.2146");
    EXPECT_EQ(wrapper.GetProductVersion(57), "0");
    EXPECT_EQ(wrapper.GetProductVersion(1), std::to_string(Velquin::GetProductMajorVersion(1)));

    PresetData preset;
    preset.mId.mInstrument = 1;
    preset.mChildren = {PresetDataId(), PresetDataId()};
    preset.mChildren[0].mInstrument = 54;
    preset.mChildren[1].mInstrument = 30;
    preset.mNestedChildren = {{}, {PresetDataId()}};
    preset.mNestedChildren[1][0].mInstrument = 57;
    // Stamping reaches the preset, its children and their parts, and each gets the version of its
    // own product, not that of the preset around it.
    wrapper.StampProductVersion(preset);
    EXPECT_EQ(preset.mId.mVersion, wrapper.GetProductVersion(1));
    EXPECT_EQ(preset.mChildren[0].mVersion, "1.0.0.2146");
    EXPECT_EQ(preset.mChildren[1].mVersion, wrapper.GetProductVersion(30));
    EXPECT_EQ(preset.mNestedChildren[1][0].mVersion, "0");
}

TEST(PresetParamWrapper, CurrentValuesFillACopyOfTheCurrentPreset)
{
    FakeManager manager;
    manager.Current().mId.mName = "Current";
    FakeWrapper wrapper(&manager);
    // A and B are in slot 0, C in slot 1; B and C share part 1.
    wrapper.params = {{"A", 0, 0.1f, 0}, {"B", 1, 0.2f, 0}, {"C", 1, 0.3f, 1}};
    const PresetData all = wrapper.GetCurrentPresetData(0);
    EXPECT_EQ(all.mId.mName, "Current");
    EXPECT_EQ(all.mValues, (std::map<std::string, float>{{"A", 0.1f}, {"B", 0.2f}, {"_Slot1_C", 0.3f}}));
    // The live values went into the returned copy; the manager's own preset still has none.
    EXPECT_TRUE(manager.GetCurrentPreset().mValues.empty());
    // Part 1 across all slots gives B and C. Narrowed to slot 1, as in the next check, only C is
    // left.
    EXPECT_EQ(wrapper.GetSlotIdsOfKind(1, 0), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(wrapper.GetPresetDataForSlots(1, 1).mValues, (std::map<std::string, float>{{"_Slot1_C", 0.3f}}));
}

TEST(PresetParamWrapper, ApplyConvertsUnlessTheSlotIdentityIsEmpty)
{
    FakeManager manager;
    FakeWrapper wrapper(&manager);
    wrapper.params = {{"A", 0, 0.0f, 1}};
    PresetData preset;
    // The name is set but the pack is empty, which is enough for slot 1 to be applied without
    // conversion and without a version stamp.
    preset.mChildren = {PresetDataId("", "name", "t", "d")};
    preset.mValues["_Slot1_A"] = 0.7f;
    EXPECT_TRUE(wrapper.ApplyPresetData({0}, preset, 1));
    EXPECT_EQ(wrapper.calls, (std::vector<std::string>{"apply 0"}));
    EXPECT_FLOAT_EQ(wrapper.params[0].value, 0.7f);
    EXPECT_TRUE(preset.mId.mVersion.empty());

    wrapper.calls.clear();
    EXPECT_TRUE(wrapper.ApplyPresetData({0}, preset, 0));
    // Both conversions come before the apply, which reads its value from the preset and would
    // otherwise pick up the unconverted one.
    EXPECT_EQ(wrapper.calls, (std::vector<std::string>{"convert 0", "convert slot 0", "apply 0"}));
    EXPECT_EQ(preset.mId.mVersion, wrapper.GetProductVersion(0));
}

// Copies part 0 onto part 1 in the bare slot and in two prefixed ones. In slot 1 the keys read
// "_Slot1_Patch1_Cutoff", so the part prefix has to be found behind the slot prefix. The target
// goes from 0.9 to 0.3, the source keeps 0.3, and "Global", which belongs to part 2, stays at 0.5.
TEST(PresetParamWrapper, CopyPartValuesInEverySlot)
{
    for (std::uint32_t slot : {0u, 1u, 2u})
    {
        FakeManager manager;
        manager.Current().mId.mInstrument = 4; // a product with parts ("Patch<n>_")
        manager.Current().mId.mName = "Current";
        FakeWrapper wrapper(&manager);
        wrapper.params = {{"Patch1_Cutoff", 0, 0.3f, slot}, {"Patch2_Cutoff", 1, 0.9f, slot}, {"Global", 2, 0.5f, slot}};
        EXPECT_TRUE(wrapper.CopyPartValues(0, 1, slot)) << slot;
        EXPECT_FLOAT_EQ(wrapper.params[1].value, 0.3f) << slot;
        EXPECT_FLOAT_EQ(wrapper.params[0].value, 0.3f) << slot;
        EXPECT_FLOAT_EQ(wrapper.params[2].value, 0.5f) << slot;
    }

    // A product whose presets have no parts refuses the copy, rather than resetting part b to its defaults.
    {
        FakeManager manager;
        manager.Current().mId.mInstrument = 54;
        FakeWrapper wrapper(&manager);
        wrapper.params = {{"Cutoff", 0, 0.3f, 0}, {"Cutoff2", 1, 0.9f, 0}};
        EXPECT_FALSE(wrapper.CopyPartValues(0, 1, 0));
        // The refusal comes before any conversion or apply, so no parameter has been touched.
        EXPECT_TRUE(wrapper.calls.empty());
        EXPECT_FLOAT_EQ(wrapper.params[1].value, 0.9f);
    }

    // Copying a part onto itself applies its current values unchanged.
    FakeManager manager;
    manager.Current().mId.mInstrument = 4;
    FakeWrapper wrapper(&manager);
    wrapper.params = {{"Patch1_Cutoff", 0, 0.3f, 0}};
    // ConvertPresetChildXToChildY returns false for equal parts, yet here the copy must still
    // report success.
    EXPECT_TRUE(wrapper.CopyPartValues(0, 0, 0));
    EXPECT_FLOAT_EQ(wrapper.params[0].value, 0.3f);
}
