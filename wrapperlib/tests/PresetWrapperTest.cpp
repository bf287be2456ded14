// The preset parameter wrapper over the controller's parameters: which parameters take part, storing
// and applying values (defaults, reset and optimised values, data sizes), values saved by older
// versions, and product versions.
#include "basictools/tests/LogCapture.h"
#include "PresetControllerDouble.h"

#include "wrapperlib/src/Preset/PresetManager.h"
#include "wrapperlib/src/Preset/PresetParamWrapper.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VelquinTest;

namespace {

using Ids = std::vector<std::uint32_t>;

// Each test registers parameters with a controller double and then moves their values between that
// double and a PresetData through the wrapper. Numbers travel in mValues and raw bytes in
// mStringValues, both keyed by the parameter's name, with a "_Slot1_" prefix for slot 1. Storing
// reads the controller and writes the preset, applying goes the other way, and converting rewrites
// the preset's number in place without a controller value being checked. The descriptor array is
// shared by the whole process, so the fixture empties it before and after every test.
class PresetWrapperTest : public ::testing::Test
{
protected:
    PresetWrapperTest()
    {
        InstrumentParamDescArray::Destroy();
        controller = std::make_unique<ControllerDouble>();
        wrapper = std::make_unique<PresetParamWrapper>(&manager, controller.get());
    }
    ~PresetWrapperTest() override
    {
        // The wrapper was given a bare pointer to the controller, so it goes first. The explicit
        // resets also put both ahead of Destroy, which would otherwise run while they still exist,
        // because members are destroyed after the destructor's body.
        wrapper.reset();
        controller.reset();
        InstrumentParamDescArray::Destroy();
    }

    // Works on its own copy and adds to the flags the descriptor already has, so a call can be
    // nested directly inside Add.
    static ParamDescriptor Flagged(ParamDescriptor descriptor, std::initializer_list<ParamDescFlag> flags)
    {
        for (ParamDescFlag flag : flags)
            descriptor.mFlags.set(flag);
        return descriptor;
    }

    // Declared before the wrapper, which receives its address: members are destroyed in reverse
    // order, so the manager outlives it.
    PresetManager manager{nullptr};
    std::unique_ptr<ControllerDouble> controller;
    std::unique_ptr<PresetParamWrapper> wrapper;
};

TEST_F(PresetWrapperTest, TheModeChoosesTheParametersAndStreamsNeverTakePart)
{
    ParamDescriptor stateOnly = ControllerDouble::Float("StateOnly");
    // With this flag cleared the parameter belongs to a full load but not to an ordinary preset
    // load, which is the difference between the two lists expected below.
    stateOnly.mFlags.reset(kSavedInPreset);
    ParamDescriptor stream = ControllerDouble::Data("Scope", std::string(8, '\0'));
    stream.mIsStream = true;
    const std::uint32_t host = controller->Add(0, false, ControllerDouble::Float("Host"));
    const std::uint32_t state = controller->Add(0, false, stateOnly);
    const std::uint32_t internal = controller->Add(0, true, ControllerDouble::Float("Internal"));
    // The id is not kept because it must not turn up anywhere: if the stream took part, the exact
    // lists below would be one entry too long.
    controller->Add(0, true, stream);
    // Slot 1 is left empty on purpose, so the lists must cope with a gap between slots.
    const std::uint32_t slot2 = controller->Add(2, false, ControllerDouble::Float("Other"));

    EXPECT_EQ(Ids(), wrapper->GetParameterIds(0));
    wrapper->SelectParametersForFullLoad();
    EXPECT_EQ(Ids({internal, host, state, slot2}), wrapper->GetParameterIds(0)); // internal first, per slot
    EXPECT_EQ(1, wrapper->GetOrigin());
    wrapper->SelectParametersForLoad();
    EXPECT_EQ(Ids({internal, host, slot2}), wrapper->GetParameterIds(0));
    EXPECT_EQ(4, wrapper->GetOrigin());
    // Argument 0 gave the ids of slots 0 and 2 together, while 2 narrows the answer to that slot's
    // own parameters.
    EXPECT_EQ(Ids({slot2}), wrapper->GetParameterIds(2));
    EXPECT_EQ(Ids(), wrapper->GetParameterIds(1)); // a slot without an instrument
    wrapper->SelectParametersForPartLoad();
    EXPECT_EQ(2, wrapper->GetOrigin());
    wrapper->SelectNoParameters();
    EXPECT_EQ(Ids(), wrapper->GetParameterIds(2));
    EXPECT_EQ(2, wrapper->GetOrigin()); // none keeps the origin
}

TEST_F(PresetWrapperTest, StreamParametersAreNeitherStoredNorApplied)
{
    ParamDescriptor stream = ControllerDouble::Data("Scope", std::string(8, '\0'));
    stream.mIsStream = true;
    const std::uint32_t id = controller->Add(0, true, stream);
    // These bytes differ from the descriptor's eight zeros and from the 0x7f bytes put into the
    // preset below, so a reset to the default would show up as clearly as an applied value. The
    // length is passed explicitly because the bytes are not text.
    const std::string address("\x10\x20\x30\x40\x50\x60\x70\x01", 8);
    ASSERT_TRUE(controller->SetParamValue(1, id, ParamValue(address.data(), address.size())));
    PresetData preset;
    wrapper->StoreParameterValue(preset, id);
    EXPECT_TRUE(preset.mStringValues.empty());
    preset.mStringValues["Scope"] = std::string(8, '\x7f');
    // Skipping a stream counts as success: the call returns true although the controller keeps its
    // bytes.
    EXPECT_TRUE(wrapper->ApplyParameterValue(preset, id));
    EXPECT_EQ(address, controller->Bytes(id));
}

TEST_F(PresetWrapperTest, StoreSkipsResetAndDefaultValuesWhereFlagged)
{
    const std::uint32_t plain = controller->Add(0, false, ControllerDouble::Float("Plain", 0.2f));
    const std::uint32_t reset = controller->Add(0, false, Flagged(ControllerDouble::Float("Reset"), {kResetOnLoad}));
    const std::uint32_t optimized =
        controller->Add(0, true, Flagged(ControllerDouble::Float("Optimized", 0.3f), {kOptimizeSave}));
    const std::uint32_t data =
        controller->Add(0, true, Flagged(ControllerDouble::Data("Data", "abcd"), {kOptimizeSave}));
    const std::uint32_t slot1 = controller->Add(1, false, ControllerDouble::Float("Plain", 0.6f));

    PresetData preset;
    // The preset starts with stale entries for the three flagged parameters. Storing must
    // therefore erase an entry it decides to skip, not merely leave it unwritten, or the old 1.0
    // would come back on the next load.
    preset.mValues = {{"Reset", 1.0f}, {"Optimized", 1.0f}};
    preset.mStringValues = {{"Data", "old"}};
    for (std::uint32_t id : {plain, reset, optimized, data, slot1})
        wrapper->StoreParameterValue(preset, id);
    // Plain is written although 0.2 is its default, because it carries no flag. The two parameters
    // named Plain stay apart through the slot prefix.
    EXPECT_EQ((std::map<std::string, float>{{"Plain", 0.2f}, {"_Slot1_Plain", 0.6f}}), preset.mValues);
    EXPECT_TRUE(preset.mStringValues.empty()); // the data is at its default

    // Once moved off their defaults, the same two optimised parameters have to be written, which
    // shows that the value decides and not the flag alone.
    ASSERT_TRUE(controller->SetParamValue(1, optimized, ParamValue(0.9f)));
    ASSERT_TRUE(controller->SetParamValue(1, data, ParamValue("wxyz", 4)));
    wrapper->StoreParameterValue(preset, optimized);
    wrapper->StoreParameterValue(preset, data);
    EXPECT_FLOAT_EQ(0.9f, preset.mValues.at("Optimized"));
    EXPECT_EQ("wxyz", preset.mStringValues.at("Data"));
}

TEST_F(PresetWrapperTest, ApplySetsStoredResetOrDefaultValues)
{
    const std::uint32_t stored = controller->Add(0, false, ControllerDouble::Float("Stored"));
    ParamDescriptor resetDescriptor = Flagged(ControllerDouble::Float("Reset"), {kResetOnLoad});
    // The reset value differs from the 0.9 stored in the preset, so the result tells which of the
    // two won: kResetOnLoad makes the stored number irrelevant.
    resetDescriptor.mResetValueNorm = 0.1f;
    const std::uint32_t reset = controller->Add(0, false, resetDescriptor);
    const std::uint32_t missing = controller->Add(0, false, ControllerDouble::Float("Missing", 0.7f));
    const std::uint32_t optimized =
        controller->Add(0, true, Flagged(ControllerDouble::Float("Optimized", 0.4f), {kOptimizeLoad}));
    // Moved away from its default of 0.7 first; otherwise the check below would pass even if
    // nothing were applied for a parameter the preset lacks.
    ASSERT_TRUE(controller->SetParamValue(1, missing, ParamValue(0.9f)));

    PresetData preset;
    preset.mValues = {{"Stored", 0.8f}, {"Reset", 0.9f}};
    // The set-up above has already set a value, so the counter restarts here and covers the four
    // applications alone.
    controller->mSetCalls = 0;
    for (std::uint32_t id : {stored, reset, missing, optimized})
        EXPECT_TRUE(wrapper->ApplyParameterValue(preset, id));
    EXPECT_FLOAT_EQ(0.8f, controller->FloatOf(stored));
    EXPECT_FLOAT_EQ(0.1f, controller->FloatOf(reset));
    EXPECT_FLOAT_EQ(0.7f, controller->FloatOf(missing));
    // The three calls belong to Stored, Reset and Missing. Optimized has no entry in the preset
    // and already holds 0.4, so kOptimizeLoad saves the call while the result is still true.
    EXPECT_EQ(3, controller->mSetCalls); // the optimised parameter already was at its default
    // No Select method was called in this test, yet the origin is the same 4 that
    // SelectParametersForLoad gives.
    EXPECT_EQ(4, wrapper->GetOrigin());
}

// Fewer bytes are what a save kept (a path is stored as long as it is): taken, zero-padded, without a word.
// More are cut and logged; a path is cut at a whole UTF-8 character.
TEST_F(PresetWrapperTest, DataOfTheWrongSizeIsPaddedOrCut)
{
    Velquin::Testing::LogCapture presetLog("preset debug\n");
    const std::uint32_t id = controller->Add(0, true, ControllerDouble::Data("Blob", std::string(8, 'd')));
    // The sample path flag is what makes the cut respect UTF-8; Blob, without it, is cut at the
    // plain byte count.
    const std::uint32_t path =
        controller->Add(0, true, Flagged(ControllerDouble::Data("Path", std::string(8, '\0')), {kIsAudioSamplePath}));
    const std::uint32_t variable =
        controller->Add(0, true, Flagged(ControllerDouble::Data("Var", std::string(8, 'd')), {kVariableSize}));
    struct Case
    {
        const char* key;
        std::uint32_t id;
        std::string stored;
        std::string applied;
        const char* logged; // nullptr: no line
    };
    // All targets are 8 bytes long. "/a/ü" takes 3 + 2 = 5 bytes and gets three zeros. "/abcdefü"
    // takes 7 + 2 = 9, so a cut at 8 would keep half of the ü; it ends at 7 and one zero fills up.
    // "/abcdefgü" takes 10 and the cut at 8 falls between characters. Expected strings with zeros
    // need their length given, since a literal alone would end at the first zero.
    const Case cases[] = {
        {"Blob", id, "0123456789", "01234567", "Data size too big for parameter Blob in preset: P, in bank: B, expected:8, received: 10"},
        {"Blob", id, "012345", std::string("012345\0\0", 8), nullptr},
        {"Blob", id, "", std::string(8, '\0'), nullptr},
        {"Path", path, "/a/\xC3\xBC", std::string("/a/\xC3\xBC\0\0\0", 8), nullptr},
        // "ü" would be cut in two at 8 bytes: the path ends before it.
        {"Path", path, "/abcdef\xC3\xBC", std::string("/abcdef\0", 8), "Data size too big for parameter Path"},
        {"Path", path, "/abcdefg\xC3\xBC", "/abcdefg", "Data size too big for parameter Path"},
    };
    for (const Case& c : cases)
    {
        // The silent cases demand an empty log, so lines from the case before must not linger.
        presetLog.Clear();
        PresetData preset;
        // The bank "B" and preset "P" are the names the first case expects to find in the logged
        // line.
        preset.mId = PresetDataId("B", "P", "t", "d");
        preset.mStringValues[c.key] = c.stored;
        EXPECT_TRUE(wrapper->ApplyParameterValue(preset, c.id));
        EXPECT_EQ(c.applied, controller->Bytes(c.id)) << c.stored;
        if (c.logged)
            EXPECT_TRUE(presetLog.Contains(c.logged)) << c.logged;
        else
            EXPECT_TRUE(presetLog.Lines().empty()) << c.stored;
    }
    PresetData preset;
    // Twelve bytes against a default of eight: with kVariableSize the data is neither cut nor
    // padded.
    preset.mStringValues["Var"] = "0123456789AB";
    EXPECT_TRUE(wrapper->ApplyParameterValue(preset, variable));
    EXPECT_EQ("0123456789AB", controller->Bytes(variable));
}

TEST_F(PresetWrapperTest, ARefusedValueIsReported)
{
    const std::uint32_t id = controller->Add(0, true, ControllerDouble::Data("Blob", "abcd"));
    PresetData preset;
    preset.mStringValues["Blob"] = "wxyz";
    EXPECT_TRUE(wrapper->ApplyParameterValue(preset, id));
    // Slot 0 holds a single parameter, so this id leads nowhere and the result is false, unlike
    // the skipped stream above, which reports success.
    EXPECT_FALSE(wrapper->ApplyParameterValue(preset, MakeGlobalParamId(0, 7))); // no such parameter
}

TEST_F(PresetWrapperTest, ItemValuesSavedByAnOlderVersionFollowTheItemNames)
{
    ParamDescriptor descriptor = ControllerDouble::Float("Wave", 0.0f);
    ItemList* oldItems = controller->Items({"Sine", "Saw", "Square"});
    ItemList* newItems = controller->Items({"Sine", "Triangle", "Square", "Noise"});
    descriptor.mItemList = newItems;
    // Each entry holds the version from which its item list applies, in ascending order. A saved
    // number is turned into an item of the list valid for the preset's version, and that item's
    // name is then looked up in the newest list.
    descriptor.mVersionedMappings = {{{1, 0, 0}, oldItems, {}}, {{2, 0, 0}, newItems, {}}};
    const std::uint32_t id = controller->Add(0, false, descriptor);

    struct Case
    {
        const char* version;
        float stored;
        float converted;
    };
    // The numbers fit an item index of value times count, cut to a whole number, and a result of
    // index over count minus one. 0.7 * 3 = 2.1 gives item 2, "Square", which is still item 2 of
    // the four new ones: 2/3. 0.3 * 4 = 1.2 gives item 1, so even a value of the newest list moves
    // to its exact step, 1/3. "1.5" has two parts and falls between the entries, so the first list
    // applies.
    const Case cases[] = {
        {"1.0.0", 0.7f, 2.0f / 3.0f},  // "Square" of three items is item 2 of four
        {"2.1.0", 0.3f, 1.0f / 3.0f},  // "Triangle" of the newest list
        {"1.5", 0.0f, 0.0f},           // "Sine"
    };
    for (const Case& c : cases)
    {
        PresetData preset;
        preset.mId.mVersion = c.version;
        preset.mValues["Wave"] = c.stored;
        wrapper->ConvertParameterValue(preset, id);
        EXPECT_FLOAT_EQ(c.converted, preset.mValues.at("Wave")) << c.version;
    }

    Velquin::Testing::LogCapture log("preset debug\n");
    PresetData old; // no version: "0.0.0", before every entry
    old.mId.mName = "Old";
    old.mValues["Wave"] = 0.9f;
    wrapper->ConvertParameterValue(old, id);
    // Without a list for that version the 0.9 cannot be given a name, so the log shows empty
    // brackets and the value falls back to 0 rather than being read against the new list.
    EXPECT_FLOAT_EQ(0.0f, old.mValues.at("Wave"));
    EXPECT_TRUE(log.Contains("This preset [Old] Had value [] for parameter [Wave] which does not exist anymore."));

    PresetData without; // no stored value: nothing to convert
    wrapper->ConvertParameterValue(without, id);
    // Conversion must not create an entry, because a missing one is what makes applying fall back
    // to the default.
    EXPECT_TRUE(without.mValues.empty());
}

TEST_F(PresetWrapperTest, MappedValuesSavedByAnOlderVersionKeepTheirPlainValue)
{
    ParamDescriptor descriptor = ControllerDouble::Float("Time");
    descriptor.mVersionedMappings = {{{1, 0, 0}, nullptr, MappingTools::Mapping(0.0f, 10.0f)},
                                     {{2, 0, 0}, nullptr, MappingTools::Mapping(0.0f, 20.0f)}};
    const std::uint32_t id = controller->Add(0, false, descriptor);
    PresetData preset;
    preset.mId.mVersion = "1.2.0";
    preset.mValues["Time"] = 0.5f; // 5 of 0..10
    wrapper->ConvertParameterValue(preset, id);
    // The 5 saved under 0..10 is a quarter of 0..20, so the normalised number halves while the
    // plain value stays.
    EXPECT_FLOAT_EQ(0.25f, preset.mValues.at("Time"));

    Velquin::Testing::LogCapture log("preset debug\n");
    preset.mId.mName = "Early";
    preset.mId.mVersion = "0.9";
    // Put back to 0.5 because the first conversion left 0.25. A version before the first entry has
    // no mapping, so this time the number stays as it is and a line is logged, whereas an item
    // value in the same position becomes 0.
    preset.mValues["Time"] = 0.5f;
    wrapper->ConvertParameterValue(preset, id);
    EXPECT_FLOAT_EQ(0.5f, preset.mValues.at("Time"));
    EXPECT_TRUE(log.Contains("Preset [Early] was saved with version '0.9', which is not found in versionned "
                             "descriptor for param Time"));
}

// A value converted is rounded once; one saved with the current mapping (a version after the last change,
// or an older version whose mapping is the same) keeps its every bit, so a state loaded and saved again stays.
TEST_F(PresetWrapperTest, MappedValuesOfTheCurrentMappingStayAsSavedAndOthersAreRoundedOnce)
{
    ParamDescriptor descriptor = ControllerDouble::Float("Depth");
    // The last two entries share the range 0..5, so a preset saved from 1.0.0 on already has the
    // current mapping even though a newer entry exists.
    descriptor.mVersionedMappings = {{{0, 9, 0}, nullptr, MappingTools::Mapping(0.0f, 100.0f)},
                                     {{1, 0, 0}, nullptr, MappingTools::Mapping(0.0f, 5.0f)},
                                     {{1, 2, 0}, nullptr, MappingTools::Mapping(0.0f, 5.0f)}};
    const std::uint32_t id = controller->Add(0, false, descriptor);
    // The nearest floats below 0.5 and 1 are the kind of value that a trip to the plain value and
    // back could shift by a bit.
    const float belowHalf = std::nextafter(0.5f, 0.0f);
    const float belowOne = std::nextafter(1.0f, 0.0f);
    struct Case
    {
        const char* version;
        float stored;
        float converted;
    };
    // A version applies the last entry not newer than itself: "1.1.0" and the four-part
    // "1.0.0.2146" both take the 1.0.0 mapping. From 0.9.x a value is rescaled: 0.03 of 0..100 is
    // 3, which is 0.6 of 0..5. The expected value is computed in double and turned into a float at
    // the end, so it is rounded a single time.
    const Case cases[] = {
        {"1.0.0.2146", 0.924f, 0.924f},
        {"1.0.0", belowHalf, belowHalf},
        {"1.1.0", belowOne, belowOne},
        {"1.2.0", 0.0f, 0.0f},
        {"1.0.0", 1.0f, 1.0f},
        // 0.924 of 0..100 is 92.4, above 0..5: the top.
        {"0.9.0", 0.924f, 1.0f},
        {"0.9.5", 0.03f, static_cast<float>(static_cast<double>(0.03f) * 100.0 / 5.0)},
        {"0.9.0", 0.0123f, static_cast<float>(static_cast<double>(0.0123f) * 100.0 / 5.0)},
    };
    for (const Case& c : cases)
    {
        PresetData preset;
        preset.mId.mVersion = c.version;
        preset.mValues["Depth"] = c.stored;
        wrapper->ConvertParameterValue(preset, id);
        // Compared exactly, since EXPECT_FLOAT_EQ tolerates a few units in the last place and
        // would hide the very change this test looks for.
        EXPECT_EQ(c.converted, preset.mValues.at("Depth")) << c.version << " " << c.stored;
    }
}

TEST_F(PresetWrapperTest, ProductVersions)
{
    EXPECT_EQ("1.0.0.2146", wrapper->GetProductVersion(static_cast<std::uint32_t>(GetCurrentProductIndex())));
    // The entry for product 13 is made here by hand; product 40 gets none, and its version is an
    // empty string rather than an error.
    InstrumentParamDescArray::Instance().EnsureInstrument(13).mInstrumentVersionGenerated = "3.1.0";
    EXPECT_EQ("3.1.0", wrapper->GetProductVersion(13));
    EXPECT_EQ("", wrapper->GetProductVersion(40));
}

TEST_F(PresetWrapperTest, NamesLabelsAndParts)
{
    ParamDescriptor descriptor = ControllerDouble::Float("Cutoff");
    descriptor.mSingleId = 3;
    const std::uint32_t id = controller->Add(0, false, descriptor);
    EXPECT_EQ("Cutoff", wrapper->GetParameterName(id));
    // The test sets no label, so it comes with the descriptor that Float builds. Name and label
    // differ, which matters because presets are keyed by the name.
    EXPECT_EQ("Display Cutoff", wrapper->GetParameterLabel(id));
    EXPECT_EQ(3, wrapper->GetParameterPart(id));
}

} // namespace
