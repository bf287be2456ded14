/*
 * Carries a preset record between memory and a host's IBStream as one text archive. On the way
 * out, PrepareHostState has to run before WriteStateToStream, which serialises the record just as
 * it finds it. On the way in, ReadStateChunk gathers bytes, ParseChunk builds a fresh record from
 * them, and ReadHostState stamps, upgrades and strips that record before moving it to the caller;
 * HostStateStore then publishes it under its mutex. The debug stream copy starts at the stream's
 * current position, so it belongs before the state is read.
 */
#include "wrapperlib/src/VST3/HostState.h"

#include "basictools/Log.h"
#include "basictools/Params/ParamIds.h"
#include "basictools/Resources.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace Velquin {
namespace WrapperLib {

using JuceVelquinLib::PresetData;
using Steinberg::IBStream;
using Steinberg::int32;
using Steinberg::int64;
using Steinberg::kResultOk;

const char* const kStateName = "STATE";
const char* const kStateModifiedKey = "__STATE__RESERVED__MODIFIED";
const char* const kStateModifiedOn = "1";
const char* const kStateModifiedOff = "0";
const char* const kDebugGetStateFileName = "debug_getStateController.bin";

namespace {


// Reads up to size bytes into buffer, in as many calls as the stream needs; answers the bytes read.
int64 ReadInto(IBStream* stream, char* buffer, int64 size)
{
    int64 done = 0;
    while (done < size)
    {
        // IBStream counts bytes in int32 while size is int64, so each request is clamped before
        // the cast.
        const int32 piece = static_cast<int32>(std::min<int64>(size - done, std::numeric_limits<int32>::max()));
        int32 read = 0;
        const Steinberg::tresult result = stream->read(buffer + done, piece, &read);
        // Bytes are credited before the result is examined, so data delivered along with an error
        // code is kept. The min stops a stream that reports more than was asked from pushing done
        // past size and the next write outside the buffer.
        if (read > 0)
            done += std::min(read, piece);
        // A read of zero bytes ends the loop even with kResultOk; otherwise a stream at its end
        // would be asked forever.
        if (result != kResultOk || read <= 0)
            break;
    }
    return done;
}

// A stream whose length can be measured: its position and end. The position is restored.
bool Measure(IBStream* stream, int64& start, int64& end)
{
    if (stream->tell(&start) != kResultOk)
        return false;
    // The end is asked of tell: not every host's seek fills its result.
    if (stream->seek(0, IBStream::kIBSeekEnd, nullptr) != kResultOk || stream->tell(&end) != kResultOk)
    {
        // The seek may have succeeded before tell failed, so the position is put back for the
        // piecewise read that ReadStateChunk falls back to.
        stream->seek(start, IBStream::kIBSeekSet, nullptr);
        return false;
    }
    // The stream stands at its end here, so a caller must seek back to start before reading.
    return true;
}

PresetData ParseChunk(const std::string& bytes)
{
    std::istringstream in(bytes);
    PresetData parsed;
    PresetData::ReadFromStream(parsed, in);
    return parsed;
}

std::string DebugCopyPath(const std::string& fileName)
{
    // Beside the resources, but never inside the installed product.
    Resources& resources = Resources::Instance();
    const std::string folder = resources.GetWritableResourcesFolder(resources.GetResourcesFolder());
    std::error_code ignored; // a copy that cannot be written is skipped
    std::filesystem::create_directories(folder, ignored);
    return (std::filesystem::path(folder) / fileName).string();
}

// Asked before anything else is done for a copy, so with debug lines off no folder or file is
// created.
bool DebugCopiesOn()
{
    return CLog::Instance().IsEnabled(LogChannel::kState, CLog::kDebug);
}

} // namespace

// ----------------------------------------------------------------------------------------- writing

void PrepareHostState(PresetData& state, bool modified, const std::vector<std::string>& excludedKeys)
{
    // One missing part replaces both: a record named "Bass" with an empty pack goes out as "STATE"
    // and "STATE".
    if (state.mId.mName.empty() || state.mId.mPack.empty())
    {
        state.mId.mName = kStateName;
        state.mId.mPack = kStateName;
    }
    // Written for the unmodified case too, so a mark left over from an earlier loaded state is
    // overwritten rather than passed on.
    state.SetStringValue(kStateModifiedKey, modified ? kStateModifiedOn : kStateModifiedOff);
    StripExcludedValues(state, excludedKeys);
}

bool WriteStateToStream(IBStream* stream, const PresetData& preset)
{
    // The archive is built in memory first: if the writer throws, the stream has not been touched,
    // and the full size is known for the completeness check below.
    std::ostringstream out;
    PresetData::WriteToStream(out, preset);
    std::string bytes = out.str();
    std::size_t done = 0;
    // A null stream skips the loop, leaving done at 0, so a non-empty archive ends in the logged
    // failure.
    while (stream && done < bytes.size())
    {
        const int32 piece = static_cast<int32>(
            std::min<std::size_t>(bytes.size() - done, static_cast<std::size_t>(std::numeric_limits<int32>::max())));
        int32 written = 0;
        const Steinberg::tresult result = stream->write(bytes.data() + done, piece, &written);
        if (written > 0)
            done += static_cast<std::size_t>(std::min(written, piece));
        if (result != kResultOk || written <= 0)
            break;
    }
    if (done == bytes.size())
        return true;
    VLOG(LogChannel::kPreset, CLog::kError, "error while writing in IBstream", VLOG_NAMED("written", done),
         VLOG_NAMED("size", bytes.size()));
    return false;
}

// ----------------------------------------------------------------------------------------- reading

StateChunkResult ReadStateChunk(IBStream* stream, std::string& bytes)
{
    // Cleared up front so that no early return leaves bytes of a previous chunk behind.
    bytes.clear();
    if (!stream)
        return StateChunkResult::kRejected;

    int64 start = 0;
    int64 end = 0;
    if (Measure(stream, start, end))
    {
        // Measuring moved the stream to its end, so reading depends on this seek. An end before
        // start, say 4 against 10, would give a size of -6, which turns into a huge value when
        // cast for resize.
        if (stream->seek(start, IBStream::kIBSeekSet, nullptr) != kResultOk || end < start)
        {
            VLOG(LogChannel::kState, CLog::kError, "the state stream cannot be read back from its position",
                 VLOG_VAL(start), VLOG_VAL(end));
            return StateChunkResult::kRejected;
        }
        const int64 size = end - start;
        if (size == 0)
            return StateChunkResult::kEmpty;
        // Checked before the resize, so a false length cannot cause a huge allocation. A chunk of
        // exactly 33554432 bytes still passes.
        if (size > kMaxStateChunkBytes)
        {
            VLOG(LogChannel::kState, CLog::kError, "state chunk refused: larger than the bound", VLOG_VAL(size),
                 VLOG_NAMED("bound", kMaxStateChunkBytes));
            return StateChunkResult::kRejected;
        }
        bytes.resize(static_cast<std::size_t>(size));
        const int64 read = ReadInto(stream, bytes.data(), size);
        if (read < size)
        {
            VLOG(LogChannel::kPreset, CLog::kError, "error while reading in IBstream", VLOG_VAL(read), VLOG_VAL(size));
            // Drops the zero-filled tail: if 600 of 1000 bytes arrive, the parser gets 600 and the
            // answer is still kRead.
            bytes.resize(static_cast<std::size_t>(read));
            if (read == 0)
                return StateChunkResult::kRejected; // it had bytes a moment ago
        }
        return StateChunkResult::kRead;
    }

    // A stream that cannot seek: read it in pieces until it ends.
    for (;;)
    {
        // Each round grows the buffer by one piece and trims it to what arrived. A stream of
        // 150000 bytes takes 65536, 65536 and 18928, and the short third piece ends the loop; one
        // of exactly 65536 needs a second round that yields 0.
        const std::size_t before = bytes.size();
        bytes.resize(before + static_cast<std::size_t>(kStateReadPieceBytes));
        const int64 read = ReadInto(stream, bytes.data() + before, kStateReadPieceBytes);
        bytes.resize(before + static_cast<std::size_t>(read));
        // Tested after every piece, so the buffer outgrows the bound by at most one piece before
        // the chunk is refused.
        if (static_cast<int64>(bytes.size()) > kMaxStateChunkBytes)
        {
            VLOG(LogChannel::kState, CLog::kError, "state chunk refused: larger than the bound",
                 VLOG_NAMED("bound", kMaxStateChunkBytes));
            bytes.clear();
            return StateChunkResult::kRejected;
        }
        // ReadInto already retries partial reads, so a short piece means the stream ended or
        // failed. A failure before the first byte therefore comes out as kEmpty.
        if (read < kStateReadPieceBytes)
            break;
    }
    return bytes.empty() ? StateChunkResult::kEmpty : StateChunkResult::kRead;
}

void ReadStateFromStream(PresetData& preset, IBStream* stream)
{
    std::string bytes;
    // Unlike ReadHostState, this path does no stamping, upgrading or stripping, and lets the
    // parser's exceptions through to the caller.
    switch (ReadStateChunk(stream, bytes))
    {
    case StateChunkResult::kRead:
        preset = ParseChunk(bytes);
        return;
    case StateChunkResult::kEmpty:
        throw std::runtime_error("the state stream is empty");
    case StateChunkResult::kRejected:
        break;
    }
    throw std::runtime_error("the state stream could not be read");
}

void StampHostStateIdentity(JuceVelquinLib::PresetDataId& id)
{
    // Copies the version found in the record, so it has to run after the parse has filled the
    // identity.
    id.mUnarchived1 = 1;
    id.mUnarchivedText = id.mVersion;
    id.mUnarchived3 = 0;
    id.mUnarchived4 = 0;
}

StateChunkResult ReadHostState(IBStream* stream, const std::vector<std::string>& excludedKeys, PresetData& state)
{
    // The try spans the chunk read as well, so a failed allocation there also ends as kRejected
    // instead of throwing into the caller.
    try
    {
        std::string bytes;
        const StateChunkResult result = ReadStateChunk(stream, bytes);
        if (result != StateChunkResult::kRead)
            return result;
        PresetData parsed = ParseChunk(bytes);
        StampHostStateIdentity(parsed.mId);
        parsed.UpgradeLegacyData();
        // Stripping follows the upgrade so that it works on the keys as the upgrade leaves them.
        StripExcludedValues(parsed, excludedKeys);
        state = std::move(parsed);
        return StateChunkResult::kRead;
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kState, CLog::kError, "the host's state is not a preset archive: ", e.what());
    }
    catch (...)
    {
        VLOG(LogChannel::kState, CLog::kError, "the host's state is not a preset archive");
    }
    return StateChunkResult::kRejected;
}

// ----------------------------------------------------------------------------------- excluded values

std::vector<std::string> GetStreamParamKeys(const InstrumentParamDescProxy& proxy)
{
    std::vector<std::string> keys;
    for (std::uint32_t slot = 0; slot < kNbSlots; ++slot)
    {
        if (proxy.GetInstrumentIndexForSlot(slot) < 0)
            continue;
        const InstrumentParamDesc* instrument = nullptr;
        try
        {
            // Kept as a pointer because a reference bound inside the try block could not be used
            // after it.
            instrument = &proxy.GetInstrumentParamDesc(slot);
        }
        catch (const std::out_of_range&)
        {
            continue; // the slot names no instrument yet
        }
        // Both lists are searched, since a stream parameter missed in either would let its buffer
        // address into a state.
        for (const auto* list : {&instrument->mVstParamDescriptors, &instrument->mInternalParamDescriptors})
            for (const ParamDescriptor& descriptor : *list)
                if (descriptor.mIsStream)
                    keys.push_back(GetSlotParamName(static_cast<int>(slot), descriptor.mName));
    }
    return keys;
}

void StripExcludedValues(PresetData& preset, const std::vector<std::string>& excludedKeys)
{
    for (const std::string& key : excludedKeys)
    {
        // Erasing an absent key does nothing, so a key may be listed twice or exist in just one of
        // the maps.
        preset.mValues.erase(key);
        preset.mStringValues.erase(key);
    }
}

// ------------------------------------------------------------------------------------- stored state

StateChunkResult HostStateStore::ReadFrom(IBStream* stream, const std::vector<std::string>& excludedKeys)
{
    // Reading and parsing happen without the lock, so a slow host stream does not hold up a thread
    // calling Get.
    PresetData parsed;
    const StateChunkResult result = ReadHostState(stream, excludedKeys, parsed);
    if (result == StateChunkResult::kRead)
        Set(std::move(parsed));
    return result;
}

void HostStateStore::Set(PresetData state)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::swap(mState, state);
    }
    // Raised only after the swap, so a thread that sees HasState true will find a stored record in
    // Get.
    mHasState.store(true);
    // state now holds the previous record, freed here outside the lock.
}

PresetData HostStateStore::Get() const
{
    // The returned copy is complete before the lock is released, so a concurrent Set cannot mix
    // two records.
    std::lock_guard<std::mutex> lock(mMutex);
    return mState;
}

// ------------------------------------------------------------------------------------- debug copies

void WriteDebugStreamCopy(IBStream* stream, const std::string& fileName)
{
    if (!stream || !DebugCopiesOn())
        return;
    int64 start = 0;
    int64 end = 0;
    if (!Measure(stream, start, end))
        return; // reading a stream that cannot seek back would consume the host's state
    std::ofstream out(DebugCopyPath(fileName), std::ios::binary | std::ios::trunc);
    if (out && end == 0)
        VLOG(LogChannel::kState, CLog::kError, "Error when writing file to stream");
    // The file was already created and truncated above, so an oversized stream leaves an empty
    // one.
    if (out && end > start && end - start <= kMaxStateChunkBytes &&
        stream->seek(start, IBStream::kIBSeekSet, nullptr) == kResultOk)
    {
        std::string bytes(static_cast<std::size_t>(end - start), '\0');
        bytes.resize(static_cast<std::size_t>(ReadInto(stream, bytes.data(), end - start)));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Measure left the stream at its end; without this seek the state read that follows would find
    // nothing.
    stream->seek(start, IBStream::kIBSeekSet, nullptr);
}

void WriteDebugPresetCopy(const PresetData& preset, const std::string& fileName)
{
    if (!DebugCopiesOn())
        return;
    try
    {
        std::ofstream out(DebugCopyPath(fileName), std::ios::binary | std::ios::trunc);
        if (out)
            PresetData::WriteToStream(out, preset);
    }
    catch (...)
    {
        // A debug aid: a copy that cannot be written is skipped.
    }
}

// A count used again overwrites the earlier copy, because the writers open with trunc.
std::string GetDebugSetStateStreamFileName(std::int32_t count)
{
    return "debug_setStateControllerIBStream" + std::to_string(count) + ".bin";
}

std::string GetDebugSetStatePresetFileName(std::int32_t count)
{
    return "debug_setStateController" + std::to_string(count) + ".bin";
}

} // namespace WrapperLib
} // namespace Velquin
