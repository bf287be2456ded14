// The product's own description, as shipped in resources/.
#include "DescriptionTestSupport.h"
#include "EngineTestSupport.h"
#include "basictools/SysPaths.h"
#include "wrapperlib/src/VelquinProcessor/PlugInHandler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

using namespace Velquin::WrapperLib;
using Velquin::Testing::CountingContentLoader;
using Velquin::Testing::DescriptionTest;

namespace {

// Taken from the source tree through a build definition, so an edit of the shipped description is
// tested without installing it.
const std::string kShipped = std::string(VELQUIN_SOURCE_DIR) + "/resources/TESSARIN-Q.xml";
// The top bit marks the id of an internal parameter and the rest is its position: the fourth one
// has 0x80000003. Host parameters use their bare position.
constexpr std::uint32_t kInternal = 0x80000000u;

bool Saved(const ParamDescriptor& d, bool state, bool preset)
{
    // Both flags must match exactly, so Saved(d, true, false) also fails for a parameter that is
    // saved in the preset.
    return d.mFlags.test(kSavedInState) == state && d.mFlags.test(kSavedInPreset) == preset;
}

std::vector<std::string> Items(const ParamDescriptor& d)
{
    // A parameter without a menu has a null item list; it yields an empty vector, so callers can
    // compare without checking.
    return d.mItemList ? d.mItemList->mItemNames : std::vector<std::string>();
}

// Every test starts with the shipped description loaded as instrument 0. The tests pin names,
// order and defaults, because positions serve as parameter ids and as macro destinations: a change
// of order in the description is meant to fail here.
class ShippedDescription : public DescriptionTest
{
protected:
    void SetUp() override
    {
        // The base class goes first; the environment and the log used below belong to it.
        DescriptionTest::SetUp();
        // The loader caches results by path for the whole process: each test reads its own copy.
        mPath = mEnv.Path("resources/TESSARIN-Q.xml");
        std::filesystem::copy_file(kShipped, mPath);
        // A fatal failure in SetUp keeps the test body from running, so the tests may index the
        // descriptors without checking the load again.
        ASSERT_EQ(Load(mPath), ContentLoader::kRead) << AllLog();
    }
    // Kept for the test that loads the same path a second time.
    std::string mPath;
};

} // namespace

TEST_F(ShippedDescription, RootAndProcessor)
{
    const InstrumentParamDesc& instrument = Instrument();
    // The description's version and the generated instrument version are separate values, one held
    // as three numbers, the other as text.
    EXPECT_EQ(instrument.mVersion, (std::array<std::uint8_t, 3>{1, 1, 0}));
    EXPECT_EQ(instrument.mInstrumentVersionGenerated, "1.0.0.2146");

    const std::vector<ProcessorDescriptor>& processors = ProcessorDescriptors::Instance().GetDescriptors();
    ASSERT_EQ(processors.size(), 1u);
    EXPECT_EQ(processors[0].mProcessorInstanceName, "TessarinQ");
    const std::string& library = processors[0].mLibraryPath;
    // The front of the path is the machine's program-data folder, so only the end can be compared.
    const std::string suffix = "/Velquin/Engines/TessarinQEngine.so";
    // The sizes are unsigned: without this stop, a shorter path would make the subtraction below
    // wrap round and substr throw.
    ASSERT_GT(library.size(), suffix.size());
    EXPECT_EQ(library.substr(library.size() - suffix.size()), suffix);
    EXPECT_EQ(library[0], '/');
    EXPECT_TRUE(processors[0].mIsMain);
    EXPECT_EQ(processors[0].mProcessorId, 0);
}

TEST_F(ShippedDescription, HostParametersOfTheProduct)
{
    // min and max are in the displayed unit, while defaultValue is normalised to 0..1. The rate's
    // 0.5 therefore means about 0.71 Hz and not 0.5 Hz.
    struct Expected
    {
        const char* name;
        const char* display;
        const char* engineName;
        const char* unit;
        float min, max, defaultValue;
        std::int32_t precision;
    };
    // The order matters: a row's index is the parameter's position. The two LFO parameters have
    // another name in the engine than in the host, and the waveform's precision is -1 because it
    // is a menu.
    const Expected expected[] = {
        {"LFO_Rate", "LFO Rate", "Rate", "Hz", 0.05f, 10.f, 0.5f, 2},
        {"LFO_Waveform", "LFO Waveform", "Waveform", "", 0.f, 1.f, 0.f, -1},
        {"Depth", "Depth", "Depth", "ms", 0.f, 5.f, 0.5f, 2},
        {"Mix", "Mix", "Mix", "%", 0.f, 100.f, 0.5f, 0},
        {"Feedback", "Feedback", "Feedback", "%", 0.f, 90.f, 0.f, 0},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i)
    {
        const Expected& e = expected[i];
        const ParamDescriptor& d = Vst(i);
        SCOPED_TRACE(e.name);
        EXPECT_EQ(d.mName, e.name);
        EXPECT_EQ(d.mDisplayName, e.display);
        EXPECT_EQ(d.mProcessorParamName, e.engineName);
        EXPECT_EQ(d.mUnit, e.unit);
        EXPECT_TRUE(d.mTransmittedToProcessor);
        EXPECT_EQ(d.mProcessorInstanceIdx, 0);
        EXPECT_EQ(d.mVstFlags, 1);
        EXPECT_TRUE(d.mMidiAssignable);
        EXPECT_TRUE(Saved(d, true, true));
        EXPECT_FLOAT_EQ(d.mMapping.mMin, e.min);
        EXPECT_FLOAT_EQ(d.mMapping.mMax, e.max);
        EXPECT_EQ(d.mMapping.mPrecision, e.precision);
        ASSERT_TRUE(d.mDefaultValue.IsFloat());
        EXPECT_FLOAT_EQ(d.mDefaultValue.GetFloat(), e.defaultValue);
        EXPECT_FLOAT_EQ(d.mResetValueNorm, e.defaultValue);
        // No host parameter has the id -1, so a lookup that succeeds without writing the id is
        // noticed.
        std::int32_t id = -1;
        ASSERT_TRUE(Instrument().GetParamIdFromName(e.name, id));
        // The id is the position. Inserting a parameter ahead of others would shift the ids of all
        // that follow.
        EXPECT_EQ(id, static_cast<std::int32_t>(i));
    }

    // The rate follows the engine's 0.05 Hz x 200^x.
    const ParamDescriptor& rate = Vst(0);
    // The curve is exponential: halfway is 0.05 x 14.14, about 0.707 Hz, where a straight line
    // from 0.05 to 10 would give about 5 Hz.
    EXPECT_NEAR(rate.mMapping.NormalizedToValue(0.5f), 0.05 * std::sqrt(200.0), 1e-3);
    EXPECT_NEAR(rate.mMapping.NormalizedToValue(1.0f), 10.0, 1e-4);

    const ParamDescriptor& waveform = Vst(1);
    EXPECT_TRUE(waveform.mIsDiscrete);
    EXPECT_EQ(Items(waveform), (std::vector<std::string>{"Sine", "Triangle", "Square"}));
    // The engine's values follow the menu order, so reordering the items would change what each of
    // them selects.
    EXPECT_EQ(waveform.GetItemProcessorValues(), (std::vector<std::int32_t>{0, 1, 2}));

    // Depth: shown in percent by the pre-releases, in milliseconds since 1.0.0 (the shipped version).
    const ParamDescriptor& depth = Vst(2);
    // The mappings are listed from the oldest version to the newest, and the newest has the same 5
    // ms maximum as the current mapping in the table above.
    ASSERT_EQ(depth.mVersionedMappings.size(), 2u);
    EXPECT_EQ(depth.mVersionedMappings[0].mVersion, (DescVersion{0, 9, 0}));
    EXPECT_FLOAT_EQ(depth.mVersionedMappings[0].mMapping.mMax, 100.f);
    EXPECT_EQ(depth.mVersionedMappings[1].mVersion, (DescVersion{1, 0, 0}));
    EXPECT_EQ(depth.mVersionedMappings[1].mItemList, nullptr);
    EXPECT_FLOAT_EQ(depth.mVersionedMappings[1].mMapping.mMax, 5.f);

    // Every knob goes back to its default on a double-click; the waveform menu has no default to go to.
    for (const std::size_t i : {0u, 2u, 3u, 4u, 5u, 6u})
        EXPECT_TRUE(Vst(i).mResetable) << Vst(i).mName;
    EXPECT_FALSE(Vst(1).mResetable);

    // Two macros the host sees, each moving two destinations; out of the box Macro1 moves Depth and Mix,
    // Macro2 Rate and Feedback.
    for (const char* macro : {"Macro1", "Macro2"})
    {
        const ParamDescriptor& d = Named(macro);
        SCOPED_TRACE(macro);
        EXPECT_TRUE(d.mMappable);
        EXPECT_TRUE(d.mMapAssignable);
        EXPECT_EQ(d.mNbMapping, 2);
        // A macro names only its first destination parameter; the number of mappings tells how
        // many there are.
        EXPECT_EQ(d.mMappingParamName, std::string(macro) + "_Dest1");
        // The macro itself is not sent to the engine.
        EXPECT_FALSE(d.mTransmittedToProcessor);
        EXPECT_FLOAT_EQ(d.mDefaultValue.GetFloat(), 0.f);
    }
    // A destination's default is kept as raw bytes and not as a float. Copying it out avoids
    // reading an integer through a byte pointer that may not be aligned for it.
    const auto destination = [&](const char* name) {
        std::int32_t value = 0;
        std::memcpy(&value, Named(name).mDefaultValue.GetData(), sizeof(value));
        return value;
    };
    // The values are host positions: 2 is Depth, 3 Mix, 0 LFO_Rate and 4 Feedback. If the host
    // parameters were reordered, these defaults would have to change with them.
    EXPECT_EQ(destination("Macro1_Dest1"), 2);
    EXPECT_EQ(destination("Macro1_Dest2"), 3);
    EXPECT_EQ(destination("Macro2_Dest1"), 0);
    EXPECT_EQ(destination("Macro2_Dest2"), 4);
    EXPECT_FLOAT_EQ(Named("Macro1_Amount1").mDefaultValue.GetFloat(), 1.f);
    // Each position keeps its destination's base value beside it, none (-1) until the plug-in writes one.
    for (const char* name : {"Macro1_Base1", "Macro1_Base2", "Macro2_Base1", "Macro2_Base2"})
    {
        const ParamDescriptor& d = Named(name);
        SCOPED_TRACE(name);
        EXPECT_TRUE(d.mIsMappingBaseValueParam);
        // The first six characters are the macro's name, "Macro1" or "Macro2".
        EXPECT_EQ(d.mMappableParamName, std::string(name).substr(0, 6));
        // Names count from 1 and the index from 0: the last character of "Macro2_Base2" gives '2'
        // - '1' = 1.
        EXPECT_EQ(d.mMappingIndex, name[std::strlen(name) - 1] - '1');
        EXPECT_FLOAT_EQ(d.mDefaultValue.GetFloat(), -1.f);
        EXPECT_TRUE(Saved(d, true, true));
    }
    EXPECT_TRUE(Named("Macro1_Name").mIsMacroNameParam);
}

TEST_F(ShippedDescription, ReservedHostParametersFollowInOrder)
{
    const InstrumentParamDesc& instrument = Instrument();
    // Seven own parameters, five for the engine and two macros, come before the reserved blocks.
    // All positions below are offsets from that 7 and move when the description gains a host
    // parameter.
    ASSERT_EQ(instrument.mVstParamDescriptors.size(), 7u + 80u + 2080u);

    for (int c = 0; c < 16; ++c)
    {
        // The program changes take 7 to 22, one for each MIDI channel, with channels counted from
        // 0 in the names.
        const ParamDescriptor& pc = Vst(7 + c);
        EXPECT_EQ(pc.mName, "VST_ProgramChange_" + std::to_string(c));
        EXPECT_EQ(pc.mVstFlags, 0x8000);
        EXPECT_EQ(pc.mVstUnitId, 1);
        EXPECT_EQ(pc.GetNbItemNames(), 128u);
        EXPECT_FALSE(pc.mTransmittedToProcessor);
        EXPECT_TRUE(Saved(pc, false, false));
        // The value is neither written nor read back: it is left out of state and preset, and
        // ignored on load as well.
        EXPECT_TRUE(pc.mFlags.test(kIgnoreOnLoad));
        EXPECT_FLOAT_EQ(pc.mDefaultValue.GetFloat(), 0.f);
    }
    // Positions 23 to 37, in exactly this order.
    const char* const browsing[] = {"Select Preset Timeout", "Browse Preset", "Validate Preset", "Browse Filter",
                                    "Validate Filter", "Select Multi Filter", "Clear Filters",
                                    "Active Filter Preset", "Active Filter Category", "SendValuesToMIDIController",
                                    "Previous Preset", "Next Preset", "Select TorvaneMk2 Filter", "Oct Minus",
                                    "Oct Plus"};
    for (std::size_t i = 0; i < std::size(browsing); ++i)
    {
        const ParamDescriptor& d = Vst(23 + i);
        EXPECT_EQ(d.mName, browsing[i]);
        EXPECT_EQ(d.mDisplayName, browsing[i]);
        EXPECT_EQ(d.mVstFlags, 2);
        // The first ten, up to "SendValuesToMIDIController", rest at 0.5; from "Previous Preset"
        // on the default is 0.
        EXPECT_FLOAT_EQ(d.mDefaultValue.GetFloat(), i < 10 ? 0.5f : 0.f);
        EXPECT_FALSE(d.mTransmittedToProcessor);
    }
    const char* const mpe[] = {"MPE_PitchBend_", "MPE_Aftertouch_", "MPE_Brightness_"};
    for (int group = 0; group < 3; ++group)
        for (int c = 0; c < 16; ++c)
        {
            // Three blocks of 16 starting at 38: MPE_Brightness_5 is at 38 + 2*16 + 5 = 75.
            const ParamDescriptor& d = Vst(38 + group * 16 + c);
            EXPECT_EQ(d.mName, mpe[group] + std::to_string(c));
            EXPECT_EQ(d.mVstFlags, 0x10);
            EXPECT_EQ(d.mProcessorParamName, d.mName);
            // Unlike the program changes and the browsing controls, the MPE parameters do go to
            // the engine, under their own names.
            EXPECT_TRUE(d.mTransmittedToProcessor);
            // Pitch bend runs both ways from its centre; the other two groups start at 0.
            EXPECT_FLOAT_EQ(d.mMapping.mMin, group == 0 ? -1.f : 0.f);
        }
    EXPECT_EQ(Vst(86).mName, "MPE_GlobalBrightness");
    // The key is channel, counted from 0, and controller. VST3 gives pitch bend the number 129, so
    // this finds MPE_PitchBend_3 at 41.
    EXPECT_EQ(instrument.mMidiCCHelperIndex.at({3, 129}), 38 + 3);
    // Channel -1 stands for no particular channel; controller 74 leads to the global brightness.
    EXPECT_EQ(instrument.mMidiCCHelperIndex.at({-1, 74}), 86);

    // 7 own and 80 reserved parameters precede the helpers.
    EXPECT_EQ(instrument.mFirstMIDIHelper, 87u);
    EXPECT_EQ(Vst(87).mName, "MIDI CC helper 0 [1]");
    // The helpers run through all 130 controllers of a channel before the next channel starts.
    // Here the names count channels from 1.
    EXPECT_EQ(Vst(87 + 130).mName, "MIDI CC helper 0 [2]");
    const ParamDescriptor& last = instrument.mVstParamDescriptors.back();
    EXPECT_EQ(last.mName, "MIDI CC helper 129 [16]");
    // -1 lies outside the normalised range, so it cannot be taken for a controller value.
    EXPECT_FLOAT_EQ(last.mDefaultValue.GetFloat(), -1.f);
    EXPECT_FLOAT_EQ(last.mResetValueNorm, -1.f);
    EXPECT_EQ(last.mVstFlags, 0x10);
}

namespace {

// Every field a host, the engine, a preset or the MIDI learn reads, listed so that a difference names it.
void ExpectSameFields(const ParamDescriptor& d, const ParamDescriptor& expected)
{
    // These are EXPECTs so that one run reports every differing field; an ASSERT would stop at the
    // first.
    EXPECT_EQ(d.mName, expected.mName);
    EXPECT_EQ(d.mDisplayName, expected.mDisplayName);
    EXPECT_EQ(d.mUnit, expected.mUnit);
    EXPECT_EQ(d.mTextDesc, expected.mTextDesc);
    EXPECT_EQ(d.mVstFlags, expected.mVstFlags);
    EXPECT_EQ(d.mVstUnitId, expected.mVstUnitId);
    EXPECT_EQ(d.mFlags, expected.mFlags);
    EXPECT_EQ(d.mMidiAssignable, expected.mMidiAssignable);
    EXPECT_EQ(d.mMappable, expected.mMappable);
    EXPECT_EQ(d.mIsDiscrete, expected.mIsDiscrete);
    // The contents are compared, not the pointers, because the expected descriptor has an item
    // list of its own.
    EXPECT_EQ(Items(d), Items(expected));
    EXPECT_EQ(d.mDefaultValue.GetFloat(), expected.mDefaultValue.GetFloat());
    EXPECT_EQ(d.mResetable, expected.mResetable);
    EXPECT_EQ(d.mResetValueNorm, expected.mResetValueNorm);
    EXPECT_EQ(d.mMapping.mMin, expected.mMapping.mMin);
    EXPECT_EQ(d.mMapping.mMax, expected.mMapping.mMax);
    EXPECT_EQ(d.mTransmittedToProcessor, expected.mTransmittedToProcessor);
    EXPECT_EQ(d.mProcessorInstanceIdx, expected.mProcessorInstanceIdx);
    EXPECT_EQ(d.mProcessorParamName, expected.mProcessorParamName);
    EXPECT_EQ(d.mPlugInParamId, expected.mPlugInParamId);
    EXPECT_EQ(d.mSingleId, expected.mSingleId);
    EXPECT_EQ(d.mIsStream, expected.mIsStream);
    // Checked against empty and not against the expected descriptor: no generated parameter has
    // mappings for older versions.
    EXPECT_TRUE(d.mVersionedMappings.empty());
}

} // namespace

TEST_F(ShippedDescription, EveryGeneratedHelperAndProgramChangeIsWhollyItsOwnKind)
{
    const InstrumentParamDesc& instrument = Instrument();
    ASSERT_EQ(instrument.mVstParamDescriptors.size(), 7u + 80u + 2080u);

    // It starts from a default-constructed descriptor and sets only what makes a program change. A
    // field the reader alters beyond that shows up as a difference, even one that nobody thought
    // to list here.
    ParamDescriptor programChange;
    // A new descriptor is saved in state and preset by default, so both flags have to be taken
    // away.
    programChange.mFlags.reset(kSavedInState);
    programChange.mFlags.reset(kSavedInPreset);
    programChange.mFlags.set(kIgnoreOnLoad);
    programChange.mDefaultValue = 0.0f;
    programChange.mVstFlags = 0x8000;
    programChange.mVstUnitId = 1;
    programChange.mTransmittedToProcessor = false;
    programChange.mIsDiscrete = true;
    ItemList numbers;
    for (int i = 0; i < 128; ++i)
        numbers.mItemNames.push_back(std::to_string(i));
    // The descriptor only points at the list, which must therefore live until the comparisons are
    // done.
    programChange.mItemList = &numbers;
    for (int c = 0; c < 16; ++c)
    {
        SCOPED_TRACE("program change " + std::to_string(c));
        programChange.mName = programChange.mDisplayName = "VST_ProgramChange_" + std::to_string(c);
        ExpectSameFields(Vst(7 + c), programChange);
        std::int32_t id = -1;
        ASSERT_TRUE(instrument.GetParamIdFromName(programChange.mName, id));
        EXPECT_EQ(id, 7 + c);
    }

    // A helper differs from a program change in more than its flag bits: no menu, no unit id, not
    // ignored on load, and a default and reset value of -1.
    ParamDescriptor helper;
    helper.mFlags.reset(kSavedInState);
    helper.mFlags.reset(kSavedInPreset);
    helper.mDefaultValue = -1.0f;
    helper.mResetValueNorm = -1.0f;
    helper.mVstFlags = 0x10;
    helper.mTransmittedToProcessor = false;
    for (int channel = 1; channel <= 16; ++channel)
        for (int controller = 0; controller < 130; ++controller)
        {
            // Channels count from 1 here, controllers from 0: channel 2, controller 0 is at 87 +
            // 130 = 217, and channel 16, controller 129 at 2166, the last position.
            const std::uint32_t position = 87u + static_cast<std::uint32_t>((channel - 1) * 130 + controller);
            helper.mName = helper.mDisplayName =
                "MIDI CC helper " + std::to_string(controller) + " [" + std::to_string(channel) + "]";
            SCOPED_TRACE(helper.mName);
            ExpectSameFields(Vst(position), helper);
            std::int32_t id = -1;
            ASSERT_TRUE(instrument.GetParamIdFromName(helper.mName, id));
            EXPECT_EQ(static_cast<std::uint32_t>(id), position);
            // Stops at the first bad helper, since one mistake in the reader would otherwise be
            // reported some two thousand times. An earlier failure among the program changes also
            // ends the loop, after one helper.
            if (::testing::Test::HasFailure())
                return;
        }
}

TEST_F(ShippedDescription, InternalParametersOfTheProductThenMandatoryOnes)
{
    const InstrumentParamDesc& instrument = Instrument();
    // The whole list in order: 44 parameters of the description, then the reader's 12. A new
    // internal parameter has to be entered here at the same place as in the description.
    const char* const names[] = {"Variations", "GUI Size", "Mono", "MonoInput", "MonoOutput", "LatencyUpdated",
                                 "LFO", "LFO Stream", "Output Stream", "Input Stream", "Scope Frequencies",
                                 // the macros' mappings and the mapping manager's controls
                                 "Macro1_Dest1", "Macro1_Dest2", "Macro2_Dest1", "Macro2_Dest2", "Macro1_Amount1",
                                 "Macro1_Amount2", "Macro2_Amount1", "Macro2_Amount2", "Macro1_Name", "Macro2_Name",
                                 "MapAssignModeOn", "MapControllerTab", "Macro Edited", "MacroAssignIndex",
                                 "CurrentMapAssignTargetParamId",
                                 // the name of the LFO's last local preset
                                 "LFO Preset Name",
                                 // the engine's input and output levels for the meters
                                 "InputLevel", "OutputLevel",
                                 // how the meters' peak texts and clip lights reset
                                 "Peak Reset Mode", "Clip Reset Mode",
                                 // which of the A/B settings shows
                                 "ABView",
                                 // the sound design tips: the three switches, then a region per knob
                                 "Show Tips", "Edit Tips", "Hover Tips", "Rate Tip", "Depth Tip", "Mix Tip",
                                 "Macro1 Tip", "Macro2 Tip",
                                 // the macro destinations' base values
                                 "Macro1_Base1", "Macro1_Base2", "Macro2_Base1", "Macro2_Base2",
                                 // added by the reader
                                 "CPU", "MIDI Channel", "MIDI Assign", "ParamIdMidiAssignmentChanged",
                                 "CurrentParamIdSelectedForMidiCCAssignment", "MIDI Controller",
                                 "MidiControllerName", "Hardware Display", "Preview Mode",
                                 "Hardware TorvaneMk2 Filter Display", "GUI Visible", "Minimalistic View"};
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(instrument.mInternalParamDescriptors.size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i)
    {
        const ParamDescriptor& d = Internal(i);
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(d.mName, names[i]);
        EXPECT_FALSE(d.mMidiAssignable);
        std::int32_t id = -1;
        ASSERT_TRUE(instrument.GetParamIdFromName(names[i], id));
        // With the top bit set the signed id is negative, so it is compared as unsigned. CPU, at
        // position 44, has the id 0x8000002C.
        EXPECT_EQ(static_cast<std::uint32_t>(id), kInternal | static_cast<std::uint32_t>(i));
    }

    const ParamDescriptor& variations = Named("Variations");
    EXPECT_EQ(Items(variations), (std::vector<std::string>{"Stereo", "Mono"}));
    EXPECT_TRUE(Saved(variations, true, true));
    EXPECT_FALSE(variations.mTransmittedToProcessor);
    EXPECT_EQ(variations.mVstFlags, 0);

    for (const char* name : {"Peak Reset Mode", "Clip Reset Mode"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(Items(Named(name)), (std::vector<std::string>{"Fast", "Hold", "1.5 s", "3 s"}));
        EXPECT_FALSE(Named(name).mTransmittedToProcessor);
    }

    const ParamDescriptor& guiSize = Named("GUI Size");
    EXPECT_EQ(Items(guiSize), (std::vector<std::string>{"80%", "100%", "125%"}));
    // Normalised over three items, 0.5 is the middle one, 100%.
    EXPECT_FLOAT_EQ(guiSize.mDefaultValue.GetFloat(), 0.5f);
    // The size is kept in the preference file and not in state or preset, so opening a project
    // does not resize the window; changing it does not mark the project as modified either.
    EXPECT_TRUE(guiSize.mFlags.test(kSavedInPrefFile));
    EXPECT_TRUE(guiSize.mFlags.test(kNotSetModified));
    EXPECT_TRUE(Saved(guiSize, false, false));

    // "Show Tips" follows the user as the size does; the other switches are kept nowhere.
    const ParamDescriptor& showTips = Named("Show Tips");
    EXPECT_TRUE(showTips.mFlags.test(kSavedInPrefFile));
    EXPECT_TRUE(Saved(showTips, false, false));
    for (const char* name : {"Edit Tips", "Hover Tips"})
    {
        EXPECT_FALSE(Named(name).mFlags.test(kSavedInPrefFile)) << name;
        EXPECT_TRUE(Saved(Named(name), false, false)) << name;
    }
    // A region per knob, kept with the preset and the state, no tip until one is made.
    for (const char* name : {"Rate Tip", "Depth Tip", "Mix Tip", "Macro1 Tip", "Macro2 Tip"})
    {
        const ParamDescriptor& tip = Named(name);
        // Two floats, the bounds of the region. The size is asserted first because the copy below
        // reads all eight bytes.
        ASSERT_EQ(tip.mDefaultValue.GetSize(), 8u) << name;
        float bounds[2] = {0.f, 0.f};
        std::memcpy(bounds, tip.mDefaultValue.GetData(), sizeof(bounds));
        // Compared exactly, as -1 is a marker for "no tip" and not a computed value.
        EXPECT_EQ(bounds[0], -1.f) << name;
        EXPECT_EQ(bounds[1], -1.f) << name;
        EXPECT_TRUE(Saved(tip, true, true)) << name;
        EXPECT_FALSE(tip.mTransmittedToProcessor) << name;
    }

    for (const char* name : {"Mono", "MonoInput", "MonoOutput", "LatencyUpdated"})
    {
        const ParamDescriptor& d = Named(name);
        // These report conditions and are not settings, so they must neither dirty the project nor
        // be stored with it.
        EXPECT_TRUE(d.mFlags.test(kNotSetModified)) << name;
        EXPECT_TRUE(Saved(d, false, false)) << name;
        EXPECT_FLOAT_EQ(d.mDefaultValue.GetFloat(), 0.f) << name;
    }

    const ParamDescriptor& lfo = Named("LFO");
    EXPECT_TRUE(lfo.mTransmittedToProcessor);
    EXPECT_EQ(lfo.mProcessorParamName, "LFO");
    EXPECT_TRUE(lfo.mEngineListener);
    // The LFO value flows from the engine to the window. Losing one message is acceptable, as a
    // later one replaces it.
    EXPECT_TRUE(lfo.mCanLoseMessageFromProcessor);
    EXPECT_TRUE(lfo.mFlags.test(kIgnoreOnLoad));

    // The engine's LFO, left output and left input, each an address that is never kept.
    const std::pair<const char*, std::uint32_t> streams[] = {
        {"LFO Stream", 0u}, {"Output Stream", 1u}, {"Input Stream", 2u}};
    for (const auto& [name, index] : streams)
    {
        const ParamDescriptor& stream = Named(name);
        // The index tells the streams apart, and the eight bytes leave room for a 64-bit address.
        // An address has no meaning in another session, hence no saving.
        EXPECT_TRUE(stream.mIsStream) << name;
        EXPECT_EQ(stream.mStreamIndex, index) << name;
        EXPECT_EQ(stream.mDefaultValue.GetSize(), 8u) << name;
        EXPECT_TRUE(Saved(stream, false, false)) << name;
    }
    const ParamDescriptor& frequencies = Named("Scope Frequencies");
    // Though it serves the scope, this is a plain block of 16 bytes and not a stream.
    EXPECT_FALSE(frequencies.mIsStream);
    ASSERT_EQ(frequencies.mDefaultValue.GetSize(), 16u);
    const std::uint8_t* bytes = frequencies.mDefaultValue.GetData();
    // The pointer carries no length; the asserted size above is what allows reading 16 bytes.
    EXPECT_TRUE(std::all_of(bytes, bytes + 16, [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(Saved(frequencies, false, false));

    const ParamDescriptor& presetName = Named("LFO Preset Name");
    // The name lives in a fixed block of 64 bytes.
    EXPECT_EQ(presetName.mDefaultValue.GetSize(), 64u);
    EXPECT_TRUE(Saved(presetName, true, true));
    EXPECT_FALSE(presetName.mTransmittedToProcessor);

    const ParamDescriptor& cpu = Named("CPU");
    EXPECT_TRUE(Saved(cpu, false, false));
    EXPECT_TRUE(cpu.mFlags.test(kNotSetModified));
    EXPECT_FALSE(cpu.mTransmittedToProcessor);

    const ParamDescriptor& channel = Named("MIDI Channel");
    // "All" and the 16 channels.
    EXPECT_EQ(channel.GetNbItemNames(), 17u);
    EXPECT_EQ(Items(channel).front(), "All");
    // The channel belongs to the project and the user's preferences, not to the sound, so loading
    // a preset leaves it unchanged.
    EXPECT_TRUE(Saved(channel, true, false));
    EXPECT_TRUE(channel.mFlags.test(kSavedInPrefFile));

    EXPECT_EQ(Items(Named("MIDI Assign")), (std::vector<std::string>{"Off", "On"}));
    const ParamDescriptor& changed = Named("ParamIdMidiAssignmentChanged");
    EXPECT_EQ(changed.mDefaultValue.GetSize(), 24u);
    EXPECT_TRUE(changed.mFlags.test(kIgnoreOnLoad));
    EXPECT_FLOAT_EQ(Named("CurrentParamIdSelectedForMidiCCAssignment").mDefaultValue.GetFloat(), -1.f);

    const ParamDescriptor& controller = Named("MIDI Controller");
    // The fixture passes no controller names, so only the placeholder item is there.
    EXPECT_EQ(Items(controller), (std::vector<std::string>{"None"}));
    EXPECT_EQ(controller.mVstFlags, 2);
    EXPECT_FLOAT_EQ(controller.mDefaultValue.GetFloat(), 0.5f);
    const ParamDescriptor& controllerName = Named("MidiControllerName");
    EXPECT_EQ(controllerName.mDefaultValue.GetSize(), 32u);
    // Kept in the state, but not in the preset, just like the MIDI channel.
    EXPECT_TRUE(Saved(controllerName, true, false));

    const ParamDescriptor& guiVisible = Named("GUI Visible");
    // Of the two window settings checked here, only this one is told to the engine.
    EXPECT_TRUE(guiVisible.mTransmittedToProcessor);
    EXPECT_EQ(guiVisible.mProcessorParamName, "GUI Visible");
    EXPECT_EQ(guiVisible.mProcessorInstanceIdx, 0);

    const ParamDescriptor& minimalistic = Named("Minimalistic View");
    EXPECT_FALSE(minimalistic.mTransmittedToProcessor);
    // The engine name is filled in from the parameter's own name even though the parameter is
    // never sent, so a non-empty name does not mean that it is transmitted.
    EXPECT_EQ(minimalistic.mProcessorParamName, "Minimalistic View");
    EXPECT_EQ(Items(minimalistic), (std::vector<std::string>{"Off", "Test1", "Test2", "Test3"}));
    EXPECT_TRUE(minimalistic.mFlags.test(kSavedInPrefFile));
    EXPECT_TRUE(Saved(minimalistic, false, false));
}

TEST_F(ShippedDescription, SecondLoadInTheProcessReadsNothing)
{
    const std::size_t vstCount = Instrument().mVstParamDescriptors.size();
    // A new loader object for the same instrument and path: the cached result is shared by the
    // process and does not belong to the loader.
    CountingContentLoader second(0);
    EXPECT_EQ(second.Load(mPath, "host"), ContentLoader::kRead);
    // The load still reports kRead, so the counter is what tells a cached result from a real read.
    EXPECT_EQ(second.mReads, 0);
    // Adding the descriptors again would double the 2167 host parameters and break the rule that
    // an id is a position.
    EXPECT_EQ(Instrument().mVstParamDescriptors.size(), vstCount);
    EXPECT_EQ(ProcessorDescriptors::Instance().GetDescriptors().size(), 1u);
}

TEST_F(ShippedDescription, TheEngineKnowsEveryParameterSentToIt)
{
    // Declared before the factory so that it is destroyed after it: the factory's code lies in the
    // library, which must stay loaded until the factory is gone.
    Velquin::DynamicLibrary library;
    std::unique_ptr<Velquin::Processor::IProcessorFactory> factory(
        PlugInHandler::LoadFactory(library, EngineTest::StandInEnginePath()));
    ASSERT_NE(factory, nullptr);
    {
        // The handler gets a plain pointer and the unique_ptr keeps the ownership. The inner block
        // ends the handler before its factory.
        PlugInHandler handler(factory->mName, factory.get());
        ASSERT_TRUE(handler.Init(nullptr, false));
        const auto& engineNames = handler.GetParamIdByName();

        // The description's own parameters; the reader's additions are bound by the slot mixer's rules.
        std::vector<const ParamDescriptor*> own;
        // Only the five engine parameters; the two macros behind them are not transmitted.
        for (std::size_t i = 0; i < 5; ++i)
            own.push_back(&Vst(i));
        // The first seven, "Variations" to "LFO", of which only the last goes to the engine.
        for (std::size_t i = 0; i < 7; ++i)
            own.push_back(&Internal(i));
        int transmitted = 0;
        for (const ParamDescriptor* d : own)
        {
            if (!d->mTransmittedToProcessor)
                continue;
            ++transmitted;
            EXPECT_EQ(engineNames.count(d->mProcessorParamName), 1u) << d->mName;
        }
        // Five host parameters and "LFO". The count keeps the test from passing emptily if the
        // transmit flags were lost.
        EXPECT_EQ(transmitted, 6);

        // Every waveform item reaches the engine as one of its three values, once bound.
        ParamDescriptor waveform = Vst(1);
        waveform.mPlugInParamId = static_cast<std::int32_t>(engineNames.at("Waveform"));
        // The three items lie at index / 2: Sine 0, Triangle 0.5, Square 1.
        for (float normalized : {0.f, 0.5f, 1.f})
        {
            Velquin::Processor::ProcessorParamChange packet{};
            ASSERT_TRUE(handler.CreateParameterPacket(waveform, normalized, packet)) << normalized;
            // The packet carries the normalised value, not the item number 0, 1 or 2.
            EXPECT_FLOAT_EQ(packet.mValue, normalized);
        }
        // Ends what Init started while the handler, factory and library all still exist.
        handler.Terminate();
    }
}
