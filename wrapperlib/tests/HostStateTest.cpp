// The host state chunk: what getState writes, what setState accepts, and what a bad chunk leaves behind.
#include "HostStateTestSupport.h"

#include "basictools/Resources.h"
#include "basictools/tests/LogCapture.h"
#include "basictools/tests/TestEnv.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/HostState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace Velquin::WrapperLib;
using Velquin::JuceVelquinLib::PresetData;
using Velquin::JuceVelquinLib::PresetDataId;
using Velquin::Testing::LogCapture;
using Velquin::Testing::ArchiveOf;
using Velquin::Testing::TestStream;

namespace {

// Fills each part of a preset that a state must carry: id, float values and a string value. The
// depth can be varied so that two presets can be told apart by value.
PresetData MakePreset(const std::string& pack, const std::string& name, float depth = 0.25f)
{
    PresetData preset;
    preset.mId = PresetDataId(pack, name, "Chorus", "Designer");
    preset.mId.mInstrument = 54;
    preset.mId.mModeIndex = 0;
    preset.mValues = {{"Depth", depth}, {"LFO_Rate", 0.5f}, {"Variations", 0.0f}};
    // The explicit length of 7 keeps the three zero bytes after "None". Built from the bare
    // literal the string would end at 4, and a state that loses embedded zeros would go unnoticed.
    preset.SetStringValue("MidiControllerName", std::string("None\0\0\0", 7));
    return preset;
}

// The state as getState writes it.
std::string WriteState(PresetData preset, bool modified, const std::vector<std::string>& excluded = {})
{
    // Works on the by-value parameter, so the caller's preset stays as it was and can still be
    // used to build the expected result. Preparing must come before writing, as it sets the names
    // and the modified mark that the archive then holds.
    PrepareHostState(preset, modified, excluded);
    TestStream stream;
    EXPECT_TRUE(WriteStateToStream(&stream, preset));
    return stream.Bytes();
}

class HostStateTest : public ::testing::Test
{
protected:
    // The text sets the log channels for each test. The debug level of both matters: with the
    // state channel at info the debug copies are not written.
    LogCapture mLog{"state debug\npreset debug\n"};
};

} // namespace

TEST_F(HostStateTest, StateIsThePresetArchiveWithStateNameAndModifiedMark)
{
    struct Case
    {
        const char* pack;
        const char* name;
        bool modified;
        const char* expectedPack;
        const char* expectedName;
        const char* mark;
    };
    // One empty part is enough to replace both: "Stereo" with no name becomes STATE/STATE, not
    // Stereo/STATE. The mark follows the modified flag alone.
    const Case cases[] = {
        {"Stereo", "Wide", false, "Stereo", "Wide", "0"},
        {"Stereo", "Wide", true, "Stereo", "Wide", "1"},
        {"", "Wide", false, "STATE", "STATE", "0"},
        {"Stereo", "", true, "STATE", "STATE", "1"},
        {"", "", false, "STATE", "STATE", "0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.pack) + "/" + c.name);
        const PresetData current = MakePreset(c.pack, c.name);
        const std::string chunk = WriteState(current, c.modified);

        // Starts from the current preset and changes only three things, so a difference anywhere
        // else in the chunk fails the comparison.
        PresetData expected = current;
        expected.mId.mPack = c.expectedPack;
        expected.mId.mName = c.expectedName;
        expected.SetStringValue(kStateModifiedKey, c.mark);
        EXPECT_EQ(chunk, ArchiveOf(expected)); // nothing before or after the archive

        TestStream stream(chunk);
        PresetData restored;
        ASSERT_EQ(ReadHostState(&stream, {}, restored), StateChunkResult::kRead);
        EXPECT_EQ(restored, expected);
    }
}

TEST_F(HostStateTest, PresetFileBytesAreAValidState)
{
    const PresetData preset = MakePreset("Mono", "Vibrato", 0.75f);
    // The preset is archived without PrepareHostState, so it has no modified mark, and reading
    // must neither demand one nor add one.
    TestStream stream(ArchiveOf(preset));
    PresetData read;
    ReadStateFromStream(read, &stream);
    EXPECT_EQ(read, preset);
}

// A state that comes in is stamped with 1 and its own product version; the stamp is neither archived
// nor compared.
TEST_F(HostStateTest, ReceivedStateIsStampedWithItsVersion)
{
    PresetData preset = MakePreset("Stereo", "Slow");
    // Set by hand, so the stamped text below can only have come from the archive that was read.
    preset.mId.mVersion = "1.0.0.2000";
    TestStream stream(ArchiveOf(preset));
    PresetData read;
    ASSERT_EQ(ReadHostState(&stream, {}, read), StateChunkResult::kRead);
    EXPECT_EQ(read.mId.mUnarchived1, 1);
    EXPECT_EQ(read.mId.mUnarchivedText, "1.0.0.2000");
    EXPECT_EQ(read.mId.mUnarchived3, 0);
    EXPECT_EQ(read.mId.mUnarchived4, 0);
    EXPECT_EQ(read, preset);
    EXPECT_EQ(ArchiveOf(read), ArchiveOf(preset));
}

TEST_F(HostStateTest, ReadingStartsAtTheStreamPosition)
{
    const PresetData preset = MakePreset("Stereo", "Slow");
    for (bool seekFillsResult : {true, false})
    {
        TestStream stream("host header bytes" + ArchiveOf(preset));
        // The text in front is 17 bytes long, so this is the first byte of the archive. Reading
        // from 0 would meet the header and be refused.
        stream.mPosition = 17;
        // Covers streams that report the new position through the seek's result argument and
        // streams that leave it alone, so the reader cannot rely on that value.
        stream.mSeekFillsResult = seekFillsResult;
        PresetData read;
        ASSERT_EQ(ReadHostState(&stream, {}, read), StateChunkResult::kRead) << seekFillsResult;
        EXPECT_EQ(read, preset);
    }
}

// A short or damaged chunk is refused and leaves the stored state, and whether there is one, as it was.
TEST_F(HostStateTest, BadChunksChangeNothing)
{
    const std::string good = WriteState(MakePreset("Stereo", "Kept"), false);
    std::string newer = good;
    // The nine characters hold the first two class versions, and only the first 7 becomes 10. If
    // the archive's layout changed and the pattern was not found, replace would throw, so the case
    // cannot quietly turn into a good chunk.
    newer.replace(newer.find(" 0 7 0 7 "), 9, " 0 10 0 7 "); // a class version this build refuses
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // The cases fail at different depths: some at the signature, others after part of the preset
    // has been read. The cut ones show that values already read do not reach the store.
    const Case cases[] = {
        {"garbage", "this is not a preset at all"},
        {"header only", "22 serialization::archive 10"},
        {"half a state", good.substr(0, good.size() / 2)},
        {"all but the last value", good.substr(0, good.size() - 4)},
        {"zero bytes", std::string(good.size(), '\0')},
        {"version too high", newer},
        {"wrong signature", "22 serialization::archivX 10 0 7 0 7 4 Kept"},
        {"huge count", "22 serialization::archive 10 0 7 0 7 4000000000 x"},
    };

    // Each chunk is tried twice, as a refused read must neither create a state where there was
    // none nor remove one that is there.
    for (bool storedBefore : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (storedBefore ? " (state stored before)" : ""));
            // A new store for each case, so an earlier case cannot hide what a later one does.
            HostStateStore store;
            const PresetData before = MakePreset("Stereo", "Before");
            if (storedBefore)
                store.Set(before);
            TestStream stream(c.bytes);
            EXPECT_EQ(store.ReadFrom(&stream, {}), StateChunkResult::kRejected);
            EXPECT_EQ(store.HasState(), storedBefore);
            // A store that holds nothing hands out a default preset, so HasState is needed to tell
            // the two apart.
            EXPECT_EQ(store.Get(), storedBefore ? before : PresetData());
        }
    EXPECT_TRUE(mLog.Contains("the host's state is not a preset archive"));
}

TEST_F(HostStateTest, EmptyStreamIsNoStateAndNoError)
{
    for (bool seekable : {true, false})
    {
        // An empty stream has its own result, kEmpty, which lets a caller tell a host without a
        // saved state from one with a damaged state. No stream at all counts as rejected.
        HostStateStore store;
        TestStream stream;
        stream.mSeekable = seekable;
        EXPECT_EQ(store.ReadFrom(&stream, {}), StateChunkResult::kEmpty);
        EXPECT_FALSE(store.HasState());
        TestStream atEnd("abc");
        // Three bytes with the position at 3: what counts is what is left to read, not the size of
        // the stream.
        atEnd.mPosition = 3;
        EXPECT_EQ(store.ReadFrom(&atEnd, {}), StateChunkResult::kEmpty);
    }
    HostStateStore store;
    EXPECT_EQ(store.ReadFrom(nullptr, {}), StateChunkResult::kRejected);
    PresetData untouched = MakePreset("A", "B");
    TestStream empty;
    // This lower function has no result code and reports the empty stream by throwing. The target
    // must be unchanged even then.
    EXPECT_THROW(ReadStateFromStream(untouched, &empty), std::runtime_error);
    EXPECT_EQ(untouched, MakePreset("A", "B"));
}

TEST_F(HostStateTest, StreamsThatCannotSeekAreReadInPieces)
{
    PresetData big = MakePreset("Stereo", "Big");
    // 12000 extra parameters make the chunk larger than two read pieces, with values from 0 to
    // 0.99 that would show a piece lost or out of order.
    for (int i = 0; i < 12000; ++i)
        big.mValues["Param " + std::to_string(i)] = static_cast<float>(i % 100) / 100.f;
    const std::string chunk = WriteState(big, true);
    // Guards the test itself: with a smaller chunk one read could fetch everything and the joining
    // of pieces would go untested.
    ASSERT_GT(chunk.size(), static_cast<std::size_t>(kStateReadPieceBytes) * 2);

    for (std::int32_t perCall : {0, 1000})
    {
        SCOPED_TRACE(perCall);
        TestStream stream(chunk);
        // Without seeking the size cannot be measured first, so the reader has to go on until the
        // stream gives no more.
        stream.mSeekable = false;
        stream.mMaxPerCall = perCall;
        HostStateStore store;
        ASSERT_EQ(store.ReadFrom(&stream, {}), StateChunkResult::kRead);
        EXPECT_EQ(store.Get().mValues, big.mValues);
        EXPECT_EQ(store.Get().mStringValues.at(kStateModifiedKey), "1");
    }
    // A seekable stream that hands out little per call is read to its end too.
    TestStream trickle(chunk);
    // The size is known here, yet one read returns only part of it, so the reader must repeat the
    // call and not take the first short read for the end.
    trickle.mMaxPerCall = 333;
    PresetData read;
    ASSERT_EQ(ReadHostState(&trickle, {}, read), StateChunkResult::kRead);
    EXPECT_EQ(read.mValues, big.mValues);
}

TEST_F(HostStateTest, ChunkSizeIsBounded)
{
    // Measured: refused before a byte is read or a buffer of that size is made.
    TestStream measured(WriteState(MakePreset("Stereo", "Small"), false));
    // The stream holds a small state but reports that many bytes more, which puts the measured
    // size above the bound.
    measured.mClaimedExtra = kMaxStateChunkBytes;
    std::string bytes;
    EXPECT_EQ(ReadStateChunk(&measured, bytes), StateChunkResult::kRejected);
    EXPECT_EQ(measured.mReadCalls, 0);
    EXPECT_TRUE(bytes.empty());

    // Not measurable: reading stops once the bound is passed.
    TestStream endless;
    endless.mSeekable = false;
    endless.mEndless = true;
    EXPECT_EQ(ReadStateChunk(&endless, bytes), StateChunkResult::kRejected);
    // The bound can be noticed only after a piece has arrived, so one piece beyond it is the most
    // that may be read.
    EXPECT_LE(endless.mPosition, kMaxStateChunkBytes + kStateReadPieceBytes);
    // What was collected before the refusal is not handed out.
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(mLog.Contains("state chunk refused: larger than the bound"));
}

TEST_F(HostStateTest, ShortReadIsLoggedAndRefusedWhenIncomplete)
{
    const std::string chunk = WriteState(MakePreset("Stereo", "Short"), false);
    // Ten bytes are missing and ten are claimed, so the measured size looks right and only the
    // read itself comes up short. The log tells of the short read, and the refusal follows because
    // the archive is incomplete.
    TestStream lying(chunk.substr(0, chunk.size() - 10));
    lying.mClaimedExtra = 10; // says it holds the whole chunk
    HostStateStore store;
    EXPECT_EQ(store.ReadFrom(&lying, {}), StateChunkResult::kRejected);
    EXPECT_FALSE(store.HasState());
    EXPECT_TRUE(mLog.Contains("error while reading in IBstream"));
}

TEST_F(HostStateTest, ShortWriteIsReportedAndPieceWiseWritesComplete)
{
    PresetData state = MakePreset("Stereo", "Written");
    // Prepared here and not through WriteState, as the test needs the state itself to write it to
    // several streams.
    PrepareHostState(state, false, {});
    const std::string expected = ArchiveOf(state);

    TestStream full;
    // Room for half the archive, so the write starts well and then stops. The caller must get
    // false, as the host would otherwise keep a cut state.
    full.mWriteCapacity = static_cast<std::int64_t>(expected.size()) / 2;
    EXPECT_FALSE(WriteStateToStream(&full, state));
    EXPECT_TRUE(mLog.Contains("error while writing in IBstream"));
    EXPECT_FALSE(WriteStateToStream(nullptr, state));

    TestStream pieces;
    // Seven bytes are taken per call, so the writer has to go on from where the last call stopped
    // until all is written.
    pieces.mMaxPerCall = 7;
    EXPECT_TRUE(WriteStateToStream(&pieces, state));
    EXPECT_EQ(pieces.Bytes(), expected);
}

// Stream parameters carry addresses of this process's buffers: never into a state, never out of one.
TEST_F(HostStateTest, StreamParametersNeverTravelInAState)
{
    // The descriptor array is shared by the whole process. It is destroyed before and after, so
    // that neither older instruments nor these two reach another test. The inner block ends the
    // proxy before the second call.
    InstrumentParamDescArray::Destroy();
    {
        InstrumentParamDescProxy proxy;
        ParamDescriptor scope;
        scope.mName = "Scope";
        scope.mIsStream = true;
        ParamDescriptor depth;
        depth.mName = "Depth";
        InstrumentParamDesc& own = proxy.GetInstrumentParamDesc(0);
        own.mVstParamDescriptors = {depth};
        own.mInternalParamDescriptors = {scope};
        InstrumentParamDesc& other = InstrumentParamDescArray::Instance().EnsureInstrument(7);
        other.mInternalParamDescriptors = {scope};
        // Puts instrument 7 into slot 1, so its Scope has a slot name there, while the first
        // instrument's is known by its bare name.
        ASSERT_TRUE(proxy.SetInstrumentIndexForSlot(1, 7));

        const std::vector<std::string> keys = GetStreamParamKeys(proxy);
        // Two keys for three descriptors: Depth is no stream and must not be in the list.
        EXPECT_EQ(keys, (std::vector<std::string>{"Scope", Velquin::GetSlotParamName(1, "Scope")}));

        PresetData current = MakePreset("Stereo", "Scoped");
        // Eight equal bytes stand for a pointer. The pattern is easy to search for in the chunk
        // and would show up under either key.
        const std::string address(8, '\x7f');
        current.SetStringValue("Scope", address);
        current.SetStringValue(Velquin::GetSlotParamName(1, "Scope"), address);
        // The same name also gets a float value, so removal has to cover both maps and not just
        // the strings.
        current.mValues["Scope"] = 0.5f;

        const std::string chunk = WriteState(current, false, keys);
        EXPECT_EQ(chunk.find(address), std::string::npos);

        // A state written elsewhere with the values in it: they are dropped on the way in.
        TestStream foreign(ArchiveOf(current));
        PresetData read;
        ASSERT_EQ(ReadHostState(&foreign, keys, read), StateChunkResult::kRead);
        EXPECT_EQ(read.mStringValues.count("Scope"), 0u);
        EXPECT_EQ(read.mStringValues.count(Velquin::GetSlotParamName(1, "Scope")), 0u);
        EXPECT_EQ(read.mValues.count("Scope"), 0u);
        // An ordinary parameter comes through, which shows that only the listed keys are dropped.
        EXPECT_FLOAT_EQ(read.mValues.at("Depth"), 0.25f);
    }
    InstrumentParamDescArray::Destroy();
}

TEST_F(HostStateTest, DebugCopiesFollowTheStateChannel)
{
    Velquin::Testing::TestEnv env;
    const std::string resources = env.MakeDir("resources");
    // The resources folder is a process-wide setting and the debug copies go there, so it is
    // pointed at this test's own folder and changed again at the end.
    Velquin::Resources::Instance().SetResourcesFolder(resources);
    const auto fileAt = [&](const std::string& name) { return resources + "/" + name; };
    const auto contentOf = [&](const std::string& name) {
        std::ifstream in(fileAt(name), std::ios::binary);
        // A missing file reads as an empty string, just like an empty one, so the tests for
        // empty.bin ask for its existence as well.
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    EXPECT_EQ(GetDebugSetStateStreamFileName(1), "debug_setStateControllerIBStream1.bin");
    EXPECT_EQ(GetDebugSetStatePresetFileName(2), "debug_setStateController2.bin");

    const PresetData preset = MakePreset("Stereo", "Copied");
    // Four bytes come before the archive and the position is set behind them. The copy therefore
    // holds the archive alone, from the position onwards.
    TestStream stream("HOST" + ArchiveOf(preset));
    stream.mPosition = 4;
    WriteDebugStreamCopy(&stream, GetDebugSetStateStreamFileName(1));
    EXPECT_EQ(stream.mPosition, 4); // the host's stream is where it was
    EXPECT_EQ(contentOf(GetDebugSetStateStreamFileName(1)), ArchiveOf(preset));
    WriteDebugPresetCopy(preset, kDebugGetStateFileName);
    EXPECT_EQ(contentOf(kDebugGetStateFileName), ArchiveOf(preset));

    TestStream empty;
    WriteDebugStreamCopy(&empty, "empty.bin");
    // An empty stream still leaves a file behind, of zero length, along with the log line.
    EXPECT_TRUE(std::filesystem::exists(fileAt("empty.bin")));
    EXPECT_EQ(contentOf("empty.bin"), "");
    EXPECT_TRUE(mLog.Contains("Error when writing file to stream"));

    TestStream pipe(ArchiveOf(preset));
    // A stream that cannot seek could not be put back after copying, and the later read would find
    // nothing. So no copy is made and not a single read is allowed.
    pipe.mSeekable = false;
    WriteDebugStreamCopy(&pipe, "pipe.bin");
    EXPECT_FALSE(std::filesystem::exists(fileAt("pipe.bin")));
    EXPECT_EQ(pipe.mReadCalls, 0); // the state is still there for setState

    {
        // For this block the state channel is at info, below what the copies need, so neither
        // function may create a file.
        LogCapture quiet("state info\n");
        WriteDebugPresetCopy(preset, "off.bin");
        TestStream again(ArchiveOf(preset));
        WriteDebugStreamCopy(&again, "off-stream.bin");
    }
    EXPECT_FALSE(std::filesystem::exists(fileAt("off.bin")));
    EXPECT_FALSE(std::filesystem::exists(fileAt("off-stream.bin")));
    Velquin::Resources::Instance().SetResourcesFolder(std::string());
}

// The message thread copies the stored state while a host thread stores new ones: every copy is one
// whole state, never a mix.
TEST(HostStateTsan, StoredStateIsSwappedWhole)
{
    HostStateStore store;
    PresetData a = MakePreset("A", "First", 0.1f);
    PresetData b = MakePreset("B", "Second", 0.9f);
    // 200 extra values make b much larger than a, so a copy taken halfway through a change would
    // match neither.
    for (int i = 0; i < 200; ++i)
        b.mValues["Extra " + std::to_string(i)] = 0.5f;
    // Stored before the thread starts, so the first copy cannot be the default preset of an empty
    // store.
    store.Set(a);
    std::atomic<bool> stop{false};
    std::thread host([&] {
        // Even rounds store b and odd ones a, so each round really replaces the state with a
        // different one.
        for (int i = 0; i < 2000; ++i)
            store.Set(i % 2 ? a : b);
        stop = true;
    });
    int copies = 0;
    // The host may be done before the first copy is taken. The second condition makes sure that at
    // least one is compared.
    while (!stop || copies == 0)
    {
        const PresetData copy = store.Get();
        ASSERT_TRUE(copy == a || copy == b);
        ++copies;
    }
    host.join();
}
