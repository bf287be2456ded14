/*
 * Checks how parameter descriptors are stored and found by id, name, host controller and engine
 * id. An instrument keeps a host list and an internal list, told apart by kInternalParamBit in the
 * id; a process-wide array holds the instruments, and a proxy maps its slots to them. A global id
 * therefore leads to a slot, then to an instrument, then to a list position, with 60000 ids per
 * slot. A failed look-up ends in a default descriptor, a null, a status or an exception, often
 * with log lines. Because the array is shared, the tests that use it destroy it before and after.
 * The last tests cover position lists that are kept and rebuilt after changes.
 */
#include "LogCapture.h"

#include "basictools/CException.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace Velquin;
using namespace Velquin::WrapperLib;

namespace {

// Everything but the name keeps its default, so in the look-up tests a name alone tells which
// descriptor was found, and an empty name marks a default descriptor.
ParamDescriptor Named(const std::string& name)
{
    ParamDescriptor descriptor;
    descriptor.mName = name;
    return descriptor;
}

// Adds VST parameters, then internal ones, with their names, as the description reader does.
void Fill(InstrumentParamDesc& instrument, const std::vector<std::string>& vst, const std::vector<std::string>& internal)
{
    for (const std::string& name : vst)
    {
        // The size is read before the push, so the id registered for the name is the position the
        // descriptor is about to take. Swapping the two lines would shift every id by one.
        instrument.AddParamName(name, static_cast<std::int32_t>(instrument.mVstParamDescriptors.size()));
        instrument.mVstParamDescriptors.push_back(Named(name));
    }
    for (const std::string& name : internal)
    {
        // Internal positions also count from 0; the added bit keeps internal 0 apart from host 0.
        instrument.AddParamName(name, static_cast<std::int32_t>(kInternalParamBit | instrument.mInternalParamDescriptors.size()));
        instrument.mInternalParamDescriptors.push_back(Named(name));
    }
}

// Every test starts from a process without instrument descriptions.
class DescriptorsTest : public ::testing::Test
{
protected:
    // Destroying on both sides shields these tests from an array left by an earlier test, and
    // later tests from the one left here.
    void SetUp() override { InstrumentParamDescArray::Destroy(); }
    void TearDown() override { InstrumentParamDescArray::Destroy(); }
};

} // namespace

// Pins the values a descriptor has when a description says nothing about them. Changing one
// changes every parameter that relies on it, so the list is meant to fail on such a change.
TEST(ParamDescriptorTest, DefaultsOfANewDescriptor)
{
    const ParamDescriptor d;
    EXPECT_TRUE(d.mMidiAssignable);
    EXPECT_FALSE(d.mMappable);
    EXPECT_EQ(d.mNbMapping, 1);
    EXPECT_EQ(d.mMappedSlot, -1);
    EXPECT_EQ(d.mMappingIndex, -1);
    EXPECT_EQ(d.mReversedLinkMasterId, -1);
    EXPECT_FALSE(d.mIsDiscrete);
    EXPECT_FLOAT_EQ(d.mRpnScaleFactor, 1.0f);
    EXPECT_EQ(d.mItemList, nullptr);
    EXPECT_TRUE(d.mVersionedMappings.empty());
    EXPECT_EQ(d.mDefaultValue, ParamValue(0.5f));
    EXPECT_FALSE(d.mResetable);
    EXPECT_FLOAT_EQ(d.mResetValueNorm, 0.5f);
    EXPECT_EQ(d.mVstFlags, 1);
    EXPECT_TRUE(d.mName.empty());
    EXPECT_FLOAT_EQ(d.mMapping.mMin, 0.0f);
    EXPECT_FLOAT_EQ(d.mMapping.mMax, 1.0f);
    // With limits 0 and 1 the default mapping is the identity: 0.3 comes out as 0.3.
    EXPECT_FLOAT_EQ(d.mMapping.NormalizedToValue(0.3f), 0.3f);
    EXPECT_EQ(d.mSingleId, -1);
    EXPECT_EQ(d.mVstUnitId, 0);
    // The set reads as the binary number 11, so bits 0 and 1 are on and all the others are off.
    EXPECT_EQ(d.mFlags.to_ulong(), 0b11u); // saved in state and in preset
    EXPECT_FALSE(d.mIsStream);
    EXPECT_EQ(d.mProcessorInstanceIdx, -1);
    EXPECT_EQ(d.mPlugInParamId, -1);
    EXPECT_TRUE(d.mTransmittedToProcessor);
    EXPECT_EQ(d.GetNbItemNames(), 0u);
    EXPECT_TRUE(d.GetItemProcessorValues().empty());
}

TEST(ParamDescriptorTest, FlagBitsAboveFourteenAreRefused)
{
    ParamDescriptor d;
    // This flag is bit 14, the last one that fits. Setting bit 15 throws instead of being dropped,
    // so a further flag needs a wider set.
    d.mFlags.set(kHistoryIgnoreFromProcessor);
    EXPECT_TRUE(d.mFlags.test(14));
    EXPECT_THROW(d.mFlags.set(15), std::out_of_range);
}

TEST(ParamDescriptorTest, CopySharesItemsAndMoveEmptiesTheSource)
{
    // Declared before the descriptors and so destroyed after them; the item list is attached
    // through it.
    InstrumentParamDesc instrument;
    ParamDescriptor source;
    source.mName = "Cutoff";
    source.mDisplayName = "Cutoff frequency";
    // Uses 19 bytes of data, not a plain float, so that copying and moving are tested on a value
    // with a longer payload.
    source.mDefaultValue.SetData("0123456789abcdefXYZ", 19);
    source.AttachNewItemList(instrument);
    source.mItemList->mItemNames = {"a", "b"};
    source.mVersionedMappings.push_back(VersionedMapping());

    ParamDescriptor copy(source);
    // The pointers are equal, so both descriptors see one item list, and a change made through one
    // shows in the other.
    EXPECT_EQ(copy.mItemList, source.mItemList);
    EXPECT_EQ(copy.mDefaultValue, source.mDefaultValue);
    // Unlike the items, the default value is copied deeply: the contents are equal but the buffers
    // differ.
    EXPECT_NE(copy.mDefaultValue.GetData(), source.mDefaultValue.GetData());
    EXPECT_EQ(copy.GetNbItemNames(), 2u);

    // The copy was taken before the move and serves as the reference for what the moved value must
    // hold.
    ParamDescriptor moved(std::move(source));
    EXPECT_EQ(moved.mName, "Cutoff");
    EXPECT_EQ(moved.mDefaultValue, copy.mDefaultValue);
    EXPECT_EQ(moved.mVersionedMappings.size(), 1u);
    // NOLINTBEGIN(bugprone-use-after-move): the moved-from state is part of the contract
    EXPECT_TRUE(source.mName.empty());
    EXPECT_TRUE(source.mDisplayName.empty());
    EXPECT_TRUE(source.mVersionedMappings.empty());
    // The emptied value is 0.0, not the 0.5 a new descriptor starts with, so a moved-from
    // descriptor is not the same as a fresh one.
    EXPECT_EQ(source.mDefaultValue, ParamValue(0.0f));
    // NOLINTEND(bugprone-use-after-move)
}

TEST(ParamDescriptorTest, ParseVersion)
{
    // A part that is missing, empty or not a number counts as 0 but keeps its place: "1..4" gives
    // 1, 0, 4 and "x.2" gives 0, 2, 0. Bad text never makes the parser fail in these cases.
    struct Case
    {
        const char* text;
        DescVersion version;
    };
    const Case cases[] = {
        {"2.5", {2, 5, 0}}, {"3", {3, 0, 0}},  {"1.0.7", {1, 0, 7}}, {"", {0, 0, 0}},
        {"1..4", {1, 0, 4}}, {"x.2", {0, 2, 0}}, {"10.20.30", {10, 20, 30}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseVersion(c.text), c.version) << c.text;
}

TEST(InstrumentParamDescTest, DescriptorsByInSlotIdWithLoggedFallback)
{
    LogCapture log;
    InstrumentParamDesc instrument;
    Fill(instrument, {"A", "B"}, {"I0"});
    // The plain id 1 is a position in the host list; the same number with kInternalParamBit would
    // be a position in the internal list.
    EXPECT_EQ(instrument.GetDescriptor(1).mName, "B");
    EXPECT_EQ(instrument.GetDescriptor(kInternalParamBit | 0).mName, "I0");
    // Look-ups that succeed must log nothing, which also ensures that the lines checked below come
    // from the failing ones.
    EXPECT_TRUE(log.Lines().empty());

    // Compares addresses: a bad id yields a reference to the instrument's own default descriptor,
    // neither a copy nor an exception. With two host parameters, 2 is the first id past the end.
    EXPECT_EQ(&instrument.GetDescriptor(2), &instrument.mDefaultDescriptor);
    EXPECT_TRUE(log.Contains("out of range vst param id "));
    EXPECT_TRUE(log.Contains("[LOG] ## inId = 2"));
    EXPECT_TRUE(log.Contains("[LOG] ## mVstParamDescriptors.size() = 2"));
    log.Clear();
    // The bit is stripped before the range check, so the log reports position 1 and not the full
    // id.
    EXPECT_EQ(&instrument.GetDescriptor(kInternalParamBit | 1), &instrument.mDefaultDescriptor);
    EXPECT_TRUE(log.Contains("out of range internal param idx "));
    EXPECT_TRUE(log.Contains("[LOG] ## param_idx = 1"));
    EXPECT_TRUE(log.Contains("InstrumentParamDesc::GetDescriptor"));
}

TEST(InstrumentParamDescTest, DuplicateNamesThrow)
{
    InstrumentParamDesc instrument;
    Fill(instrument, {"Rate"}, {});
    try
    {
        instrument.AddParamName("Rate", 5);
        // FAIL returns from the test without throwing, so the handler below cannot swallow it.
        FAIL() << "no exception";
    }
    catch (const CException& e)
    {
        // rfind with position 0 tests a prefix only, so more text may follow the name and the
        // reason.
        EXPECT_EQ(std::string(e.what()).rfind("Rate: duplicate parameter name.", 0), 0u) << e.what();
    }
    std::int32_t id = -1;
    ASSERT_TRUE(instrument.GetParamIdFromName("Rate", id));
    // The refused call must leave the first entry alone: the name still answers 0, not the 5 that
    // was offered.
    EXPECT_EQ(id, 0);
    EXPECT_FALSE(instrument.GetParamIdFromName("Depth", id));
}

TEST(InstrumentParamDescTest, HostControllerLinksTakeTheHostFlags)
{
    LogCapture log;
    InstrumentParamDesc instrument;
    Fill(instrument, {"Mix", "VST3_PitchBend"}, {"Internal"});

    // A name the instrument does not know is skipped without an exception and leaves no entry in
    // the map.
    instrument.LinkParamToSteinbergId("Unknown", 129, true);
    EXPECT_TRUE(instrument.mSteinbergIdToVstIndex.empty());

    // With true as the last argument, linking also takes from the parameter its host flags (1
    // becomes 0) and its MIDI assignment. The neighbour Mix is checked to have kept its flags.
    instrument.LinkParamToSteinbergId("VST3_PitchBend", 129, true);
    EXPECT_EQ(instrument.mSteinbergIdToVstIndex.at(129), 1);
    EXPECT_EQ(instrument.mVstParamDescriptors[1].mVstFlags, 0);
    EXPECT_FALSE(instrument.mVstParamDescriptors[1].mMidiAssignable);
    EXPECT_EQ(instrument.mVstParamDescriptors[0].mVstFlags, 1);

    // An internal parameter gets the link but has no host flags to lose.
    instrument.LinkParamToSteinbergId("Internal", 1, false);
    // The map holds in-slot ids, so internal position 0 appears as the bare kInternalParamBit.
    EXPECT_EQ(instrument.mSteinbergIdToVstIndex.at(1), static_cast<std::int32_t>(kInternalParamBit));
    EXPECT_TRUE(instrument.mInternalParamDescriptors[0].mMidiAssignable);

    // Linked twice: the lowest controller number answers.
    instrument.LinkParamToSteinbergId("VST3_PitchBend", 2, true);
    std::int32_t number = -1;
    // The result is a status where 0 means found and 1 means not found, the reverse of a bool.
    // Parameter 1 is now linked under 129 and 2, and 2 is the answer.
    EXPECT_EQ(instrument.GetMidiCCFromParamId(1, number), 0);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(instrument.GetMidiCCFromParamId(0, number), 1);
    EXPECT_TRUE(log.Contains("BaseController::getMidiControllerAssignment : cannot found steinberg id for parameter0"));
}

TEST(InstrumentParamDescTest, MidiCCHelpersAndEngineBindings)
{
    LogCapture log;
    InstrumentParamDesc instrument;
    Fill(instrument, {"MIDI CC helper 0", "MIDI CC helper 1"}, {"Hidden"});
    instrument.LinkParamToMidiCCHelper("MIDI CC helper 0", 0, 7);
    instrument.LinkParamToMidiCCHelper("MIDI CC helper 1", 0, 7); // the second call for a pair wins
    instrument.LinkParamToMidiCCHelper("Nobody", 1, 1);
    // Both helper calls used the pair 0 and 7, so one entry is left, and the unknown name added
    // none.
    EXPECT_EQ(instrument.mMidiCCHelperIndex.size(), 1u);
    EXPECT_EQ(instrument.mMidiCCHelperIndex.at({0, 7}), 1);

    // A binding is recorded in both directions: the descriptor stores the engine id, and the map
    // leads from the engine id back to the in-slot id, internal bit included.
    EXPECT_TRUE(instrument.SetDescriptorPlugInsBinding(1, 42));
    EXPECT_EQ(instrument.mVstParamDescriptors[1].mPlugInParamId, 42);
    EXPECT_EQ(instrument.mPlugInParamIdToId.at(42), 1);
    EXPECT_TRUE(instrument.SetDescriptorPlugInsBinding(kInternalParamBit | 0, 43));
    EXPECT_EQ(instrument.mPlugInParamIdToId.at(43), static_cast<std::int32_t>(kInternalParamBit));

    // Contrary to its name, the call switches sending off: mTransmittedToProcessor becomes false.
    // The returned true only says that the id was in range.
    EXPECT_TRUE(instrument.SetShouldBeSentToEngine(0));
    EXPECT_FALSE(instrument.mVstParamDescriptors[0].mTransmittedToProcessor);
    EXPECT_TRUE(log.Lines().empty());

    struct Case
    {
        std::uint32_t id;
        const char* text;
    };
    // With two host parameters and one internal one, these are the first ids past the end of each
    // list.
    const Case refused[] = {{2, "out of range vst param index "}, {kInternalParamBit | 1, "out of range internal param index "}};
    for (const Case& c : refused)
    {
        log.Clear();
        EXPECT_FALSE(instrument.SetDescriptorPlugInsBinding(c.id, 1));
        EXPECT_TRUE(log.Contains(c.text)) << log.All();
        // Cleared between the two calls because both log the same text; otherwise the line from
        // the first call would satisfy the second check.
        log.Clear();
        EXPECT_FALSE(instrument.SetShouldBeSentToEngine(c.id));
        EXPECT_TRUE(log.Contains(c.text)) << log.All();
    }
}

TEST(InstrumentParamDescTest, UnsetFirstMidiHelperLogsAnAssertionAndStillAnswers)
{
    LogCapture log;
    InstrumentParamDesc instrument;
    // All bits set marks the index as not yet known. The getter logs the failed assertion but
    // still returns the marker, so a caller has to be ready for 0xFFFFFFFF.
    EXPECT_EQ(instrument.GetFirstMIDICCHelperVstIndex(), 0xFFFFFFFFu);
    EXPECT_TRUE(log.Contains("mFirstMIDIHelper != static_cast<uint32_t>(~0)"));
    EXPECT_TRUE(log.Contains("First midi helper index is not initialized "));
    log.Clear();
    instrument.mFirstMIDIHelper = 12;
    EXPECT_EQ(instrument.GetFirstMIDICCHelperVstIndex(), 12u);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(DescriptorsTest, FirstProxyCreatesTheOneEmptyMainInstrument)
{
    // Reaching the array creates no instrument; the first proxy does that, and a second one finds
    // it already there.
    EXPECT_EQ(InstrumentParamDescArray::Instance().GetNbInstruments(), 0u);
    InstrumentParamDescProxy first;
    EXPECT_EQ(InstrumentParamDescArray::Instance().GetNbInstruments(), 1u);
    InstrumentParamDescProxy second;
    EXPECT_EQ(InstrumentParamDescArray::Instance().GetNbInstruments(), 1u);
    EXPECT_EQ(&first.GetInstrumentParamDesc(0), &second.GetInstrumentParamDesc(0));
    // The two getters treat index 0 differently: GetInstrumentParamDesc answers null for the main
    // instrument although it exists, and GetInstrumentAt returns it.
    EXPECT_EQ(InstrumentParamDescArray::Instance().GetInstrumentParamDesc(0), nullptr);
    EXPECT_EQ(InstrumentParamDescArray::Instance().GetInstrumentAt(0), &first.GetInstrumentParamDesc(0));
}

TEST_F(DescriptorsTest, ProxiesCreatedAtOnceShareOneMainInstrument)
{
    std::vector<std::thread> threads;
    // Eight proxies race to create the main instrument, so the check for its existence and its
    // creation must happen as one step.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] { InstrumentParamDescProxy proxy; });
    for (std::thread& thread : threads)
        thread.join();
    // Every proxy has been destroyed with its thread by now; the instrument remains, so it does
    // not depend on a living proxy.
    EXPECT_EQ(InstrumentParamDescArray::Instance().GetNbInstruments(), 1u);
}

TEST_F(DescriptorsTest, ArrayAnswersOtherInstrumentsByIndex)
{
    InstrumentParamDescArray& array = InstrumentParamDescArray::Instance();
    // Asking for index 3 in an empty array also fills the indices below it, which makes four
    // instruments; index 1 already answers.
    InstrumentParamDesc& third = array.EnsureInstrument(3);
    EXPECT_EQ(array.GetNbInstruments(), 4u);
    EXPECT_EQ(array.GetInstrumentParamDesc(3), &third);
    EXPECT_NE(array.GetInstrumentParamDesc(1), nullptr);
    // Null here for a different reason than index 4: index 0 is in the array but is the main
    // instrument, while 4 is past the end.
    EXPECT_EQ(array.GetInstrumentParamDesc(0), nullptr);
    EXPECT_EQ(array.GetInstrumentParamDesc(4), nullptr);
}

TEST_F(DescriptorsTest, GlobalIdsResolveThroughTheSlots)
{
    LogCapture log;
    InstrumentParamDescProxy proxy;
    Fill(proxy.GetInstrumentParamDesc(0), {"Main0", "Main1"}, {"MainI0"});
    InstrumentParamDesc& other = InstrumentParamDescArray::Instance().EnsureInstrument(5);
    Fill(other, {"Other0"}, {"OtherI0", "OtherI1"});
    // From here slot 1 shows instrument 5. Slot number and instrument index are independent, and
    // slot 2 is left empty.
    ASSERT_TRUE(proxy.SetInstrumentIndexForSlot(1, 5));

    struct Case
    {
        std::uint32_t globalId;
        const char* name; // empty: the proxy's default descriptor
    };
    // The id is slot times 60000 plus position, with the internal bit on top: 60001 with the bit
    // is slot 1, internal position 1, hence OtherI1. Without the bit it is host position 1, which
    // slot 1 lacks, and the default descriptor answers.
    const Case cases[] = {
        {0, "Main0"},
        {1, "Main1"},
        {2, ""},                              // beyond slot 0's VST list
        {kInternalParamBit | 0, "MainI0"},
        {60000, "Other0"},                    // VST descriptor 0 of slot 1
        {kInternalParamBit | 60001, "OtherI1"},
        {60001, ""},
        {120000, ""},                         // slot 2 is empty
        {kInternalParamBit | 120000, ""},
        {180000, ""},                         // no slot 3
    };
    for (const Case& c : cases)
        EXPECT_EQ(proxy.GetDescriptorFromParamId(c.globalId).mName, c.name) << c.globalId;

    EXPECT_EQ(proxy.GetNbVstParams(1), 1u);
    EXPECT_EQ(proxy.GetNbInternalParams(1), 2u);
    EXPECT_EQ(proxy.GetNbVstParams(2), 0u);
    // Counting is tolerant: a slot number that does not exist gives 0, just like the empty slot 2.
    EXPECT_EQ(proxy.GetNbVstParams(7), 0u);
    EXPECT_TRUE(log.Contains("InstrumentParamDescProxy: out of range vst param index "));
    EXPECT_TRUE(log.Contains("[LOG] ## inSlotParamIdx = 2"));

    std::int32_t id = -1;
    EXPECT_TRUE(proxy.GetParamIdFromName(1, "OtherI0", id));
    // The id found by name is relative to the slot: the internal bit with position 0, without the
    // 60000 of slot 1. A caller that needs a global id must add the slot's offset.
    EXPECT_EQ(id, static_cast<std::int32_t>(kInternalParamBit));
    EXPECT_FALSE(proxy.GetParamIdFromName(2, "OtherI0", id));

    std::int32_t slot = -1;
    // 120005 divided by 60000 gives slot 2, remainder 5. The answer is true although slot 2 is
    // empty, so success says nothing about a descriptor being there.
    EXPECT_TRUE(proxy.GetSlotIdFromParamId(kInternalParamBit | 120005, slot));
    EXPECT_EQ(slot, 2);
    log.Clear();
    // 180000 divided by 60000 gives 3, and the slots are 0 to 2.
    EXPECT_FALSE(proxy.GetSlotIdFromParamId(180000, slot));
    EXPECT_TRUE(log.Contains("out of range slot id ")) << log.All();

    // Emptying slot 1 again.
    ASSERT_TRUE(proxy.SetInstrumentIndexForSlot(1, -1));
    EXPECT_EQ(proxy.GetDescriptorFromParamId(60000).mName, "");
    EXPECT_FALSE(proxy.SetInstrumentIndexForSlot(3, 0));
}

// The audio path's quiet look-ups must answer exactly what the logging ones answer, and engine ids
// rebound or cleared must never keep an old translation.
TEST_F(DescriptorsTest, QuietLookUpsAnswerWhatTheLoggingOnesAnswer)
{
    LogCapture log;
    InstrumentParamDescProxy proxy;
    InstrumentParamDesc& main = proxy.GetInstrumentParamDesc(0);
    Fill(main, {"Main0", "Main1"}, {"MainI0"});
    InstrumentParamDesc& other = InstrumentParamDescArray::Instance().EnsureInstrument(6);
    Fill(other, {"Other0"}, {"OtherI0", "OtherI1"});
    ASSERT_TRUE(proxy.SetInstrumentIndexForSlot(1, 6));

    // Mixes valid ids with those just past a list, in an empty slot and beyond the last slot, for
    // both kinds, so the two look-ups are compared on success and on failure.
    for (const std::uint32_t id : {0u, 1u, 2u, kInternalParamBit | 0u, kInternalParamBit | 1u, 60000u, 60001u,
                                   kInternalParamBit | 60001u, 120000u, kInternalParamBit | 120000u, 180000u})
    {
        const ParamDescriptor* quiet = proxy.FindDescriptor(id);
        const ParamDescriptor& logged = proxy.GetDescriptorFromParamId(id);
        // The quiet look-up signals failure with null where the logging one returns the unnamed
        // default. If found, both must give the very same object.
        if (quiet)
            EXPECT_EQ(quiet, &logged) << id;
        else
            EXPECT_EQ(logged.mName, "") << id;
    }
    EXPECT_EQ(proxy.FindInstrument(1), &other);
    // Null covers both the empty slot 2 and the nonexistent slot 3; GetInstrumentParamDesc throws
    // for such slots instead.
    EXPECT_EQ(proxy.FindInstrument(2), nullptr);
    EXPECT_EQ(proxy.FindInstrument(3), nullptr);

    // Engine ids: small ones, one rebound to another parameter, one far beyond any table.
    ASSERT_TRUE(main.SetDescriptorPlugInsBinding(0, 3));
    // Takes engine id 3 away from parameter 0: the later binding wins, so 3 must lead to position
    // 1.
    ASSERT_TRUE(main.SetDescriptorPlugInsBinding(1, 3));
    ASSERT_TRUE(main.SetDescriptorPlugInsBinding(kInternalParamBit | 0, 2000000));
    struct Case
    {
        std::int32_t engineId;
        bool found;
        std::uint32_t globalId;
    };
    // Besides the two bound ids, this asks for unbound neighbours of 3 and for a negative id, each
    // of which must give null and not a wrong entry.
    const Case bound[] = {
        {3, true, 1u},
        {2000000, true, kInternalParamBit | 0u},
        {0, false, 0u},
        {4, false, 0u},
        {-1, false, 0u},
    };
    for (const Case& c : bound)
    {
        std::int32_t globalId = -1;
        const ParamDescriptor* desc = proxy.GetDescriptorFromPlugInParamId(0, c.engineId, globalId);
        EXPECT_EQ(desc != nullptr, c.found) << c.engineId;
        if (desc)
        {
            EXPECT_EQ(static_cast<std::uint32_t>(globalId), c.globalId) << c.engineId;
            // Slot 0 adds no offset, so the in-slot id that was bound is also the global id used
            // here.
            EXPECT_EQ(desc, &proxy.GetDescriptorFromParamId(c.globalId)) << c.engineId;
        }
    }

    // Must forget small and large engine ids alike; both are asked again to prove it.
    main.ClearPlugInBindings();
    std::int32_t globalId = -1;
    EXPECT_FALSE(proxy.GetParamIdFromPlugInParamId(0, 3, globalId));
    EXPECT_FALSE(proxy.GetParamIdFromPlugInParamId(0, 2000000, globalId));
    ASSERT_TRUE(main.SetDescriptorPlugInsBinding(0, 5));
    EXPECT_TRUE(proxy.GetParamIdFromPlugInParamId(0, 5, globalId));
    EXPECT_EQ(globalId, 0);
    // Binding 5 after the clearing must not bring back the old translation of 3.
    EXPECT_FALSE(proxy.GetParamIdFromPlugInParamId(0, 3, globalId));
}

TEST_F(DescriptorsTest, SlotOfAnInstrumentNotYetReadResolvesOnceItExists)
{
    InstrumentParamDescProxy proxy;
    // A slot accepts an index whose instrument does not exist yet. Until it does, counting gives 0
    // and asking for the instrument throws.
    ASSERT_TRUE(proxy.SetInstrumentIndexForSlot(2, 9));
    EXPECT_EQ(proxy.GetNbVstParams(2), 0u);
    EXPECT_THROW(proxy.GetInstrumentParamDesc(2), std::out_of_range);
    Fill(InstrumentParamDescArray::Instance().EnsureInstrument(9), {"Late"}, {});
    // The slot is not assigned again: the index is resolved at each look-up, so creating
    // instrument 9 is enough. Slot 2 starts at 120000.
    EXPECT_EQ(proxy.GetDescriptorFromParamId(120000).mName, "Late");
    EXPECT_EQ(&proxy.GetInstrumentParamDesc(2), InstrumentParamDescArray::Instance().GetInstrumentAt(9));
}

// Both cases throw std::out_of_range, so a caller can tell them apart only by the message: "out of
// range slot id" for slot 3, "empty slot" for slot 1, which was never assigned.
TEST_F(DescriptorsTest, InstrumentOfABadOrEmptySlotThrows)
{
    LogCapture log;
    InstrumentParamDescProxy proxy;
    try
    {
        proxy.GetInstrumentParamDesc(3);
        FAIL();
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "out of range slot id");
    }
    EXPECT_TRUE(log.Contains("out of range slot id "));
    try
    {
        proxy.GetInstrumentParamDesc(1);
        FAIL();
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "empty slot");
    }
    EXPECT_TRUE(log.Contains("slot 1 is not mapped to an InstrumentParamDesc"));
}

TEST_F(DescriptorsTest, EngineAndMidiLookups)
{
    LogCapture log;
    InstrumentParamDescProxy proxy;
    InstrumentParamDesc& main = proxy.GetInstrumentParamDesc(0);
    Fill(main, {"A", "VST3_CtrlModWheel", "MIDI CC helper 0"}, {"I"});
    main.LinkParamToSteinbergId("VST3_CtrlModWheel", 1, true);
    main.LinkParamToMidiCCHelper("MIDI CC helper 0", 3, 64);
    main.mFirstMIDIHelper = 2;
    InstrumentParamDesc& other = InstrumentParamDescArray::Instance().EnsureInstrument(1);
    Fill(other, {"X"}, {"Y"});
    // Internal position 0 of the instrument that slot 2 will show; the look-up below has to return
    // it as a global id.
    other.SetDescriptorPlugInsBinding(kInternalParamBit | 0, 77);
    other.mPlugInParamIdToId[78] = 5; // bound to a position beyond the list
    proxy.SetInstrumentIndexForSlot(2, 1);

    std::int32_t value = -1;
    // Status 0 means found, with the id in the second argument; an unlinked controller gives 1 and
    // a log line.
    EXPECT_EQ(proxy.GetParamIdForMidiCC(1, value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(proxy.GetParamIdForMidiCC(2, value), 1);
    EXPECT_TRUE(log.Contains(
        "BaseController::getMidiControllerAssignment : VST reserved not defined in parameter for steinberg id2"));
    // Found with 9 as the first argument although no link mentions 9: the pair 3 and 64 decides.
    // The next pair, 3 and 65, has no link and gives status 1.
    EXPECT_EQ(proxy.GetParamIdForMidiMapping(9, 3, 64, value), 0);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(proxy.GetParamIdForMidiMapping(0, 3, 65, value), 1);
    EXPECT_EQ(proxy.GetFirstMIDICCHelperVstIndex(), 2u);

    EXPECT_TRUE(proxy.GetParamIdFromPlugInParamId(2, 77, value));
    // The bound id is moved into the slot's range: the internal bit is kept and 2 times 60000 is
    // added to position 0.
    EXPECT_EQ(static_cast<std::uint32_t>(value), kInternalParamBit | 120000u);
    // Three ways to fail: 78 leads to position 5 of a one-entry list, 79 is not bound at all, and
    // slot 1 is empty.
    EXPECT_FALSE(proxy.GetParamIdFromPlugInParamId(2, 78, value));
    EXPECT_FALSE(proxy.GetParamIdFromPlugInParamId(2, 79, value));
    EXPECT_FALSE(proxy.GetParamIdFromPlugInParamId(1, 77, value));
}

TEST(InstrumentParamDescProxyTest, SlotNameExpression)
{
    std::smatch match;
    // The match results refer to characters inside this string, so it has to be a named object
    // that outlives them.
    const std::string name = "_Slot2_3fa0";
    ASSERT_TRUE(std::regex_search(name, match, InstrumentParamDescProxy::GetSlotNameRegex()));
    EXPECT_EQ(match[1], "2");
    EXPECT_EQ(match[2], "3fa0");
    // One character before the underscore is enough to refuse the name, so the pattern does not
    // search inside longer names.
    EXPECT_FALSE(std::regex_search(std::string("x_Slot2_3f"), InstrumentParamDescProxy::GetSlotNameRegex()));
}

namespace {

using Positions = InstrumentParamDesc::Positions;

// The predicate handed to KeptPositions; it reads the flag that SetShouldBeSentToEngine clears.
bool SentToEngine(const ParamDescriptor& descriptor)
{
    return descriptor.mTransmittedToProcessor;
}

// An instrument of five host and three internal descriptors, every other one sent to the engine.
void FillHalfSent(InstrumentParamDesc& instrument)
{
    Fill(instrument, {"H0", "H1", "H2", "H3", "H4"}, {"I0", "I1", "I2"});
    // Clears positions 1 and 3, which leaves 0, 2 and 4 of the host list; below, internal position
    // 1 is cleared, which leaves 0 and 2.
    for (std::size_t i = 1; i < 5; i += 2)
        instrument.mVstParamDescriptors[i].mTransmittedToProcessor = false;
    instrument.mInternalParamDescriptors[1].mTransmittedToProcessor = false;
}

} // namespace

// What is kept of a list of descriptors answers as a pass over them would: per list and key, again after a
// binding stops a descriptor's sending, after the descriptions change and after the list grows.
TEST(KeptPositionsTest, KeptPositionsAnswerAsAPassOverTheDescriptorsWould)
{
    InstrumentParamDesc instrument;
    FillHalfSent(instrument);
    // The key stands for the question asked. A kept answer is returned without a new pass, so one
    // key must always go with one predicate. The host and internal lists are kept apart even under
    // the same key.
    const std::uint64_t key = KeptPositionsKey(kSentPositions, 1);
    const auto hosts = instrument.KeptPositions(false, key, SentToEngine);
    EXPECT_EQ(*hosts, (Positions{0, 2, 4}));
    EXPECT_EQ(*instrument.KeptPositions(true, key, SentToEngine), (Positions{0, 2}));
    // Compares the handles, not the contents: the second call must return the very same list.
    EXPECT_EQ(instrument.KeptPositions(false, key, SentToEngine), hosts) << "kept, not passed over again";
    const auto none = [](const ParamDescriptor&) { return false; };
    EXPECT_TRUE(instrument.KeptPositions(false, KeptPositionsKey(kSentPositions, 2), none)->empty());

    // A binding that stops a descriptor's sending.
    ASSERT_TRUE(instrument.SetShouldBeSentToEngine(2));
    // Position 2 no longer sends, and the kept list must notice this without a call to
    // NoteDescriptionsChanged.
    EXPECT_EQ(*instrument.KeptPositions(false, key, SentToEngine), (Positions{0, 4}));
    // A change produces a new list instead of editing the old one, so a caller may go on reading
    // what it holds.
    EXPECT_EQ(*hosts, (Positions{0, 2, 4})) << "what a caller holds stays as it was";
    ASSERT_TRUE(instrument.SetShouldBeSentToEngine(kInternalParamBit | 0));
    EXPECT_EQ(*instrument.KeptPositions(true, key, SentToEngine), (Positions{2}));

    // The descriptions changed (a read): asked again.
    instrument.mVstParamDescriptors[1].mTransmittedToProcessor = true;
    // The flag above was written directly into the descriptor, so this call is what announces the
    // change. Position 1 joins the list; 2 stays out.
    NoteDescriptionsChanged();
    EXPECT_EQ(*instrument.KeptPositions(false, key, SentToEngine), (Positions{0, 1, 4}));
    // A list that grew: asked again.
    instrument.mVstParamDescriptors.push_back(Named("H5"));
    // No announcement here: the larger size of the list is enough. H5 has the default flag, which
    // is sent, so position 5 is added.
    EXPECT_EQ(*instrument.KeptPositions(false, key, SentToEngine), (Positions{0, 1, 4, 5}));

    // The ids of names: kept, and asked again once the name index grew.
    const auto names = [] { return std::vector<std::string>{"I1", "", "H3", "New"}; };
    const std::uint64_t namesKey = KeptPositionsKey(kReservedNameIds, 0);
    const auto ids = instrument.KeptIdsOfNames(namesKey, names);
    const std::int32_t internal1 = static_cast<std::int32_t>(kInternalParamBit | 1);
    // The ids come in the order of the names, and an empty or unknown name keeps its place as -1,
    // so a caller can index the result by position.
    EXPECT_EQ(*ids, (std::vector<std::int32_t>{internal1, -1, 3, -1}));
    EXPECT_EQ(instrument.KeptIdsOfNames(namesKey, names), ids);
    // Only the name index grows, no descriptor is added; that alone must turn the last -1 into 5.
    instrument.AddParamName("New", 5);
    EXPECT_EQ(*instrument.KeptIdsOfNames(namesKey, names), (std::vector<std::int32_t>{internal1, -1, 3, 5}));
}

// Instances on threads of their own ask the same instrument at once while bindings stop descriptors' sending
// and the descriptions change: every answer is one a pass over the descriptors gave at some time.
TEST(KeptPositionsTsan, InstancesOnSeveralThreadsAskOneInstrument)
{
    InstrumentParamDesc instrument;
    FillHalfSent(instrument);
    const std::uint64_t key = KeptPositionsKey(kSentPositions, 3);
    // Mismatches are counted atomically by all the threads and judged once after the join.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round)
            {
                // One thread stops position 4 from being sent, once, halfway through its rounds,
                // while the others go on asking.
                if (t == 0 && round == 100)
                    instrument.SetShouldBeSentToEngine(4);
                // Rounds 0, 50, 100 and 150 announce a change, so lists are also rebuilt while
                // other threads read them.
                if (t == 1 && round % 50 == 0)
                    NoteDescriptionsChanged();
                const auto positions = instrument.KeptPositions(false, key, SentToEngine);
                // Which of the two lists a thread sees depends on timing, so both are right: the
                // one before position 4 was stopped and the one after. Anything else would be a
                // half-built list.
                if (*positions != Positions{0, 2, 4} && *positions != Positions{0, 2})
                    ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    // With all threads joined timing no longer matters: a list from before the change must not
    // have survived as the kept one.
    EXPECT_EQ(*instrument.KeptPositions(false, key, SentToEngine), (Positions{0, 2}));
}
