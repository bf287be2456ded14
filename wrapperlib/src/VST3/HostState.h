#pragma once
// The host state chunk: one preset record written as its text archive, with nothing before or after
// it, so that a preset file is a valid state and a state is a valid preset file.
//
// Writing: the caller hands the current preset filled with the live values; the state gets the name
// and pack "STATE" when either is missing and the modified mark under "__STATE__RESERVED__MODIFIED".
// Reading: the whole chunk is read (bounded, in pieces when the stream cannot seek), parsed into a
// record of its own and only a complete parse is handed on; a short, oversized or garbage chunk changes
// nothing. The stored state is kept by HostStateStore, which swaps a new state in under its lock so
// that the message thread always copies a whole one.
//
// Values of stream parameters carry addresses of this process's feedback buffers: they are never
// written into a state nor taken from one (StripExcludedValues with GetStreamParamKeys).
//
// Thread: the free functions run on the caller's thread (getState and setState run on whatever thread
// the host uses); HostStateStore may be used from any thread.
#include "jucevelquinlib/src/Preset/PresetData.h"

#include "pluginterfaces/base/ibstream.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Velquin {
namespace WrapperLib {

class InstrumentParamDescProxy;

extern const char* const kStateName;        // "STATE"
extern const char* const kStateModifiedKey; // "__STATE__RESERVED__MODIFIED"
extern const char* const kStateModifiedOn;  // "1"
extern const char* const kStateModifiedOff; // "0"

// A state of this product is a few kilobytes; anything near this is not one of ours.
constexpr std::int64_t kMaxStateChunkBytes = 32 * 1024 * 1024;
// Piece size when a stream cannot tell its length.
constexpr std::int32_t kStateReadPieceBytes = 64 * 1024;

// --- Writing (getState).

// Turns the current preset (filled with the live values) into the state record: name and pack become
// "STATE" when either is empty, the modified mark is set, and the excluded values are removed.
void PrepareHostState(JuceVelquinLib::PresetData& state, bool modified, const std::vector<std::string>& excludedKeys);

// Writes the preset's archive to the stream. False (logged "error while writing in IBstream" on channel
// "preset") when the stream took fewer bytes than the archive holds; the host then got no valid state.
// Throws what the archive writer throws.
bool WriteStateToStream(Steinberg::IBStream* stream, const JuceVelquinLib::PresetData& preset);

// --- Reading (setState).

enum class StateChunkResult
{
    kRead,     // a chunk was read (bytes filled)
    kEmpty,    // the stream holds nothing from its position on
    kRejected, // the stream failed or the chunk is above kMaxStateChunkBytes; nothing is usable
};

// Reads the stream from its position to its end into bytes. A seekable stream is measured first and an
// oversized chunk refused before anything is read; a stream that cannot seek is read in pieces until it
// ends, and refused once it passes the bound. A read that stops short keeps the bytes that did arrive
// (logged "error while reading in IBstream" on channel "preset"): the parse decides whether they suffice.
StateChunkResult ReadStateChunk(Steinberg::IBStream* stream, std::string& bytes);

// Parses one preset archive into a record of its own and hands it over only when the parse succeeded;
// throws otherwise (preset untouched). An empty stream is no preset: it throws too.
void ReadStateFromStream(JuceVelquinLib::PresetData& preset, Steinberg::IBStream* stream);

// Marks an identity as one that came in as a host state: its unarchived members become 1, its own
// product version, 0 and 0.
void StampHostStateIdentity(JuceVelquinLib::PresetDataId& id);

// The whole reading side of setState: chunk, parse, stamp, legacy upgrade, excluded values removed. state
// is changed only for kRead; every failure is logged on channel "state" and answers kRejected.
StateChunkResult ReadHostState(Steinberg::IBStream* stream, const std::vector<std::string>& excludedKeys,
                               JuceVelquinLib::PresetData& state);

// --- Values that never travel in a state or a preset.

// The preset keys of every stream parameter of the slots that hold an instrument ("_Slot<n>_" prefix
// above slot 0).
std::vector<std::string> GetStreamParamKeys(const InstrumentParamDescProxy& proxy);
// Removes those keys from both value maps of the preset.
void StripExcludedValues(JuceVelquinLib::PresetData& preset, const std::vector<std::string>& excludedKeys);

// --- The state the host last gave.

class HostStateStore
{
public:
    // Reads the stream with ReadHostState and, on kRead, makes the result the stored state. Anything else
    // leaves the stored state and HasState as they were.
    StateChunkResult ReadFrom(Steinberg::IBStream* stream, const std::vector<std::string>& excludedKeys);

    // Replaces the stored state; sets HasState.
    void Set(JuceVelquinLib::PresetData state);
    // A copy of the stored state, taken under the lock.
    JuceVelquinLib::PresetData Get() const;
    // True once a state was stored; never cleared.
    bool HasState() const { return mHasState.load(); }

private:
    mutable std::mutex mMutex;
    JuceVelquinLib::PresetData mState;
    std::atomic<bool> mHasState{false};
};

// --- Debug copies, written into the current resource folder while channel "state" admits debug lines.

// The stream's bytes from its position to its end, unchanged; the stream's position is restored. A stream
// that cannot seek is not copied (reading it would consume the state). An empty stream leaves an empty
// file and logs "Error when writing file to stream".
void WriteDebugStreamCopy(Steinberg::IBStream* stream, const std::string& fileName);
// The preset as a text archive.
void WriteDebugPresetCopy(const JuceVelquinLib::PresetData& preset, const std::string& fileName);

// The file names the state operations use.
extern const char* const kDebugGetStateFileName; // "debug_getStateController.bin"
std::string GetDebugSetStateStreamFileName(std::int32_t count); // "debug_setStateControllerIBStream<n>.bin"
std::string GetDebugSetStatePresetFileName(std::int32_t count); // "debug_setStateController<n>.bin"

} // namespace WrapperLib
} // namespace Velquin
