/*
 * Keeps a table of parameter descriptors per instrument and lets callers reach it through a slot.
 * InstrumentParamDescArray creates the tables under its mutex; InstrumentParamDescProxy ties a
 * slot to an instrument index and keeps the found pointer in an atomic. Within a table,
 * kInternalParamBit in the id chooses between the internal and the VST list. Names must be
 * registered before the MIDI links, which look them up. Lists derived from the descriptors are
 * kept until the shared revision or the size of their source changes, or until a descriptor's
 * transmit flag is cleared.
 */
#include "wrapperlib/src/Params/ParameterDescriptors.h"

#include "basictools/CException.h"
#include "basictools/Log.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace Velquin {
namespace WrapperLib {

namespace {


// A function-local static is created on first use, so the counter exists even for code that runs
// during static initialization. It is shared, so a change to one instrument outdates the kept
// lists of the others too.
std::atomic<std::uint64_t>& Revision()
{
    static std::atomic<std::uint64_t> revision{0};
    return revision;
}

const ItemList& EmptyItemList()
{
    static const ItemList sEmpty;
    return sEmpty;
}

// Leading decimal number of text, 0 when there is none.
std::int32_t LeadingInt(const std::string& text)
{
    // strtol sets errno on overflow but never clears it, so an old ERANGE would spoil a good
    // number. The comparison with INT32_MAX matters where long has 64 bits. "12b" gives 12, while
    // "b3" and "99999999999" give 0.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || value > INT32_MAX || value < INT32_MIN)
        return 0;
    return static_cast<std::int32_t>(value);
}

} // namespace

DescVersion ParseVersion(const std::string& text)
{
    DescVersion version{0, 0, 0};
    const std::size_t firstDot = text.find('.');
    version[0] = LeadingInt(text.substr(0, firstDot));
    if (firstDot == std::string::npos)
        return version;
    const std::size_t secondDot = text.find('.', firstDot + 1);
    // In "1.20.3" the dots are at 1 and 4, so the length is 4 - 1 - 1 = 2 and the part is "20".
    version[1] = LeadingInt(text.substr(firstDot + 1, secondDot == std::string::npos ? std::string::npos
                                                                                      : secondDot - firstDot - 1));
    if (secondDot != std::string::npos)
        version[2] = LeadingInt(text.substr(secondDot + 1));
    return version;
}

void NoteDescriptionsChanged()
{
    // Has to follow a change that alters neither the number of names nor the number of
    // descriptors, since the kept lists can't notice it from their sizes.
    Revision().fetch_add(1, std::memory_order_acq_rel);
}

std::uint64_t DescriptionsRevision()
{
    return Revision().load(std::memory_order_acquire);
}

// --- ParamDescriptor

void ParamDescriptor::AttachNewItemList(InstrumentParamDesc& instrument)
{
    // The instrument owns the list and the descriptor only points to it, so the descriptor must
    // not be used for its items after the instrument is gone.
    mItemList = instrument.AddItemList();
}

const ItemList& ParamDescriptor::GetItems() const
{
    return mItemList ? *mItemList : EmptyItemList();
}

const std::vector<std::int32_t>& ParamDescriptor::GetItemProcessorValues() const
{
    return GetItems().mProcessorValues;
}

std::size_t ParamDescriptor::GetNbItemNames() const
{
    return GetItems().mItemNames.size();
}

// --- InstrumentParamDesc

const ParamDescriptor& InstrumentParamDesc::OutOfRangeDescriptor(std::uint32_t inSlotId, const CLog::CallSite& site) const
{
    // Without the internal bit the id is a position in its list. The message carries the caller's
    // site, and the default descriptor is returned so that a lookup by reference still has
    // something to refer to.
    const std::uint32_t position = inSlotId & ~kInternalParamBit;
    if (IsInternalParamId(inSlotId))
        CLog::Log(LogChannel::kInternal, CLog::kError, site, "out of range internal param idx ", VLOG_NAMED("param_idx", position),
             VLOG_NAMED("mInternalParamDescriptors.size()", mInternalParamDescriptors.size()));
    else
        CLog::Log(LogChannel::kInternal, CLog::kError, site, "out of range vst param id ", VLOG_NAMED("inId", inSlotId),
             VLOG_NAMED("mVstParamDescriptors.size()", mVstParamDescriptors.size()));
    return mDefaultDescriptor;
}

std::uint32_t InstrumentParamDesc::GetFirstMIDICCHelperVstIndex() const
{
    // All bits set marks the index as not yet initialized. If the assertion call returns, that
    // marker is what the caller receives.
    if (mFirstMIDIHelper == static_cast<std::uint32_t>(~0))
        CLog::LogAssertFailure(LogChannel::kInternal, "mFirstMIDIHelper != static_cast<uint32_t>(~0)", __FILE__, __LINE__,
                               "First midi helper index is not initialized ", false, false);
    return mFirstMIDIHelper;
}

ItemList* InstrumentParamDesc::AddItemList()
{
    // Each list has its own allocation, so the pointers held by descriptors stay valid when
    // mItemLists grows.
    mItemLists.push_back(std::make_unique<ItemList>());
    return mItemLists.back().get();
}

void InstrumentParamDesc::AddParamName(const std::string& name, std::int32_t inSlotId)
{
    // emplace doesn't overwrite, so on a duplicate the first id stays in place and the exception
    // reports the second.
    if (!mParamNameToId.emplace(name, inSlotId).second)
        VTHROW(name + ": duplicate parameter name.");
}

bool InstrumentParamDesc::GetParamIdFromName(const std::string& name, std::int32_t& inSlotId) const
{
    const auto found = mParamNameToId.find(name);
    if (found == mParamNameToId.end())
        return false;
    inSlotId = found->second;
    return true;
}

// An unknown name is ignored without a message, and linking a controller number again replaces its
// earlier parameter. An internal parameter is linked too, but only a VST descriptor has its flags
// changed.
void InstrumentParamDesc::LinkParamToSteinbergId(const std::string& name, std::int32_t controllerNumber,
                                                 bool /*mainInstrument*/)
{
    std::int32_t id = 0;
    if (!GetParamIdFromName(name, id))
        return;
    mSteinbergIdToVstIndex[controllerNumber] = id;
    const std::uint32_t inSlotId = static_cast<std::uint32_t>(id);
    if (!IsInternalParamId(inSlotId) && inSlotId < mVstParamDescriptors.size())
    {
        // A host controller drives it now: the host must not automate it, MIDI learn must not take it.
        mVstParamDescriptors[inSlotId].mVstFlags = 0;
        mVstParamDescriptors[inSlotId].mMidiAssignable = false;
    }
}

void InstrumentParamDesc::LinkParamToMidiCCHelper(const std::string& name, std::int32_t channel,
                                                  std::int32_t controller)
{
    std::int32_t id = 0;
    if (GetParamIdFromName(name, id))
        mMidiCCHelperIndex[std::make_pair(channel, controller)] = id;
}

// Searches the links backwards, from parameter to controller. 0 means found and 1 not found, in
// which case controllerNumber is left alone. If several controllers drive the parameter, the first
// one met in the map is reported.
std::int32_t InstrumentParamDesc::GetMidiCCFromParamId(std::int32_t inSlotId, std::int32_t& controllerNumber) const
{
    for (const auto& [number, id] : mSteinbergIdToVstIndex)
    {
        if (id == inSlotId)
        {
            controllerNumber = number;
            return 0;
        }
    }
    VLOG(LogChannel::kMidi, CLog::kInfo,
         "BaseController::getMidiControllerAssignment : cannot found steinberg id for parameter", inSlotId);
    return 1;
}

ParamDescriptor* InstrumentParamDesc::FindForBinding(std::uint32_t inSlotId)
{
    const std::uint32_t position = inSlotId & ~kInternalParamBit;
    if (IsInternalParamId(inSlotId))
    {
        if (position < mInternalParamDescriptors.size())
            return &mInternalParamDescriptors[position];
        VLOG(LogChannel::kParameters, CLog::kError, "out of range internal param index ",
             VLOG_NAMED("param_index", position));
        return nullptr;
    }
    if (position < mVstParamDescriptors.size())
        return &mVstParamDescriptors[position];
    VLOG(LogChannel::kParameters, CLog::kError, "out of range vst param index ", VLOG_NAMED("inParamId", inSlotId));
    return nullptr;
}

// Records the binding in the descriptor, in the map and, for small non-negative ids, in the dense
// table. Binding the same engine id again makes the last parameter win in both lookups. The dense
// entry holds the descriptor's address, so a descriptor list that reallocates afterwards needs
// ClearPlugInBindings and new bindings.
bool InstrumentParamDesc::SetDescriptorPlugInsBinding(std::uint32_t inSlotId, std::int32_t engineParamId)
{
    ParamDescriptor* descriptor = FindForBinding(inSlotId);
    if (!descriptor)
        return false;
    descriptor->mPlugInParamId = engineParamId;
    mPlugInParamIdToId[engineParamId] = static_cast<std::int32_t>(inSlotId);
    if (engineParamId >= 0 && engineParamId < kMaxDensePlugInId)
    {
        const std::size_t index = static_cast<std::size_t>(engineParamId);
        // Grows the table just far enough: id 10 on a table of 4 entries makes it 11 long, with
        // ids 4 to 9 left as empty entries.
        if (index >= mPlugInParamIdDense.size())
            mPlugInParamIdDense.resize(index + 1);
        mPlugInParamIdDense[index] = {descriptor, inSlotId};
    }
    return true;
}

void InstrumentParamDesc::ClearPlugInBindings()
{
    mPlugInParamIdToId.clear();
    mPlugInParamIdDense.clear();
}

bool InstrumentParamDesc::SetShouldBeSentToEngine(std::uint32_t inSlotId)
{
    ParamDescriptor* descriptor = FindForBinding(inSlotId);
    if (!descriptor)
        return false;
    // The flag changes under the same lock KeptPositions holds while it scans, so a scan sees it
    // either before or after the change. mKeptIds stays, since ids found by name don't depend on
    // the flag.
    if (descriptor->mTransmittedToProcessor)
    {
        // What was kept of the descriptors may have asked this.
        const std::lock_guard<std::mutex> lock(mKeptMutex);
        descriptor->mTransmittedToProcessor = false;
        mKept.clear();
    }
    return true;
}

// Resolves the names once per key and returns the kept ids until something changes. The key must
// stand for the same names each time, as a hit doesn't call names. The callback runs under
// mKeptMutex and must not ask for kept lists itself, or it would lock the mutex twice.
std::shared_ptr<const std::vector<std::int32_t>>
InstrumentParamDesc::KeptIdsOfNames(std::uint64_t key, const std::function<std::vector<std::string>()>& names) const
{
    // Read before the list is built: if the revision rises meanwhile, the entry carries the older
    // number and is built again at the next call.
    const std::uint64_t revision = DescriptionsRevision();
    const std::lock_guard<std::mutex> lock(mKeptMutex);
    KeptIds& entry = mKeptIds[key];
    if (!entry.mIds || entry.mRevision != revision || entry.mNames != mParamNameToId.size())
    {
        auto ids = std::make_shared<std::vector<std::int32_t>>();
        for (const std::string& name : names())
        {
            // Empty and unknown names become -1 instead of being left out, so the ids keep the
            // same indexes as the names.
            std::int32_t id = -1;
            ids->push_back(!name.empty() && GetParamIdFromName(name, id) ? id : -1);
        }
        entry = KeptIds{revision, mParamNameToId.size(), std::move(ids)};
    }
    // Callers share ownership, so a list they hold stays alive when the entry is replaced or
    // cleared.
    return entry.mIds;
}

// Keeps the positions of the descriptors that picks accepts, in ascending order and without the
// internal bit, separately for the two lists. A hit doesn't call picks, so one key must always
// mean the same test.
std::shared_ptr<const InstrumentParamDesc::Positions>
InstrumentParamDesc::KeptPositions(bool internal, std::uint64_t key,
                                   const std::function<bool(const ParamDescriptor&)>& picks) const
{
    const std::vector<ParamDescriptor>& list = internal ? mInternalParamDescriptors : mVstParamDescriptors;
    const std::uint64_t revision = DescriptionsRevision();
    const std::lock_guard<std::mutex> lock(mKeptMutex);
    KeptEntry& entry = mKept[{internal, key}];
    if (!entry.mPositions || entry.mRevision != revision || entry.mSize != list.size())
    {
        auto positions = std::make_shared<Positions>();
        for (std::uint32_t i = 0; i < list.size(); ++i)
            if (picks(list[i]))
                positions->push_back(i);
        entry = KeptEntry{revision, list.size(), std::move(positions)};
    }
    return entry.mPositions;
}

// --- InstrumentParamDescArray

InstrumentParamDesc* InstrumentParamDescArray::GetInstrumentParamDesc(std::uint32_t index)
{
    // Index 0 counts as no instrument here; GetInstrumentAt does return the first table.
    return index == 0 ? nullptr : GetInstrumentAt(index);
}

InstrumentParamDesc* InstrumentParamDescArray::GetInstrumentAt(std::uint32_t index)
{
    std::lock_guard<std::mutex> lock(mMutex);
    return index < mInstruments.size() ? mInstruments[index].get() : nullptr;
}

InstrumentParamDesc& InstrumentParamDescArray::EnsureInstrument(std::uint32_t index)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Fills the gap as well: asking for index 5 when there are 2 instruments creates indexes 2 to
    // 5. Tables already handed out don't move, since the vector holds pointers.
    while (mInstruments.size() <= index)
        mInstruments.push_back(std::make_unique<InstrumentParamDesc>());
    return *mInstruments[index];
}

std::size_t InstrumentParamDescArray::GetNbInstruments() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mInstruments.size();
}

// --- InstrumentParamDescProxy

InstrumentParamDescProxy::InstrumentParamDescProxy()
{
    for (std::uint32_t slot = 0; slot < kNbSlots; ++slot)
    {
        mSlotToDescriptorsIndex[slot].store(-1);
        mSlotInstruments[slot].store(nullptr);
    }
    // Slot 0 always resolves.
    InstrumentParamDescArray::Instance().EnsureInstrument(0);
    SetInstrumentIndexForSlot(0, 0);
}

bool InstrumentParamDescProxy::SetInstrumentIndexForSlot(std::uint32_t slot, std::int32_t index)
{
    if (slot >= kNbSlots)
    {
        VLOG(LogChannel::kInternal, CLog::kError, "out of range slot id ", VLOG_NAMED("inSlotId", slot),
             VLOG_NAMED("mSlotToDescriptorsIndex.size()", kNbSlots));
        return false;
    }
    InstrumentParamDesc* instrument =
        index >= 0 ? InstrumentParamDescArray::Instance().GetInstrumentAt(static_cast<std::uint32_t>(index)) : nullptr;
    // The pointer is emptied before the index changes and filled after it. A reader in between
    // finds null and goes by the index in Resolve. A negative index empties the slot, while an
    // index not yet described is kept and looked up again later.
    mSlotInstruments[slot].store(nullptr, std::memory_order_release);
    mSlotToDescriptorsIndex[slot].store(index, std::memory_order_release);
    mSlotInstruments[slot].store(instrument, std::memory_order_release);
    return true;
}

InstrumentParamDesc* InstrumentParamDescProxy::Resolve(std::int64_t slot) const
{
    // The wide signed type takes both a negative int and any uint32 slot unchanged, so this one
    // test covers both.
    if (slot < 0 || slot >= static_cast<std::int64_t>(kNbSlots))
        return nullptr;
    InstrumentParamDesc* instrument = mSlotInstruments[slot].load(std::memory_order_acquire);
    if (instrument)
        return instrument;
    const std::int32_t index = mSlotToDescriptorsIndex[slot].load(std::memory_order_acquire);
    if (index < 0)
        return nullptr;
    // The slot was given an instrument that had not been read yet: look again, and keep it once found.
    instrument = InstrumentParamDescArray::Instance().GetInstrumentAt(static_cast<std::uint32_t>(index));
    // The slot may have been given another instrument during the lookup, so the index is compared
    // again before the pointer is kept. The exchange succeeds only on null and doesn't overwrite a
    // pointer stored meanwhile.
    if (instrument && mSlotToDescriptorsIndex[slot].load(std::memory_order_acquire) == index)
    {
        InstrumentParamDesc* expected = nullptr;
        mSlotInstruments[slot].compare_exchange_strong(expected, instrument, std::memory_order_acq_rel);
    }
    return instrument;
}

// Checks range, index and table one after the other, so that the log tells a wrong slot number
// from an empty slot and from an instrument that isn't described.
InstrumentParamDesc& InstrumentParamDescProxy::ResolveOrThrow(std::uint32_t slot) const
{
    if (slot >= kNbSlots)
    {
        VLOG(LogChannel::kParameters, CLog::kError, "out of range slot id ", VLOG_NAMED("inSlotId", slot),
             VLOG_NAMED("mSlotToDescriptorsIndex.size()", kNbSlots));
        throw std::out_of_range("out of range slot id");
    }
    const std::int32_t index = mSlotToDescriptorsIndex[slot].load(std::memory_order_acquire);
    if (index < 0)
    {
        VLOG(LogChannel::kParameters, CLog::kError, "slot " + std::to_string(slot) + " is not mapped to an InstrumentParamDesc");
        throw std::out_of_range("empty slot");
    }
    InstrumentParamDesc* instrument = Resolve(slot);
    if (!instrument)
    {
        VLOG(LogChannel::kParameters, CLog::kError, "slot " + std::to_string(slot) + " shows instrument " +
                                                   std::to_string(index) + ", which is not described");
        throw std::out_of_range("instrument index out of range");
    }
    return *instrument;
}

InstrumentParamDesc& InstrumentParamDescProxy::GetInstrumentParamDesc(std::uint32_t slot)
{
    return ResolveOrThrow(slot);
}

const InstrumentParamDesc& InstrumentParamDescProxy::GetInstrumentParamDesc(std::uint32_t slot) const
{
    return ResolveOrThrow(slot);
}

const std::vector<ParamDescriptor>& InstrumentParamDescProxy::NoDescriptors()
{
    static const std::vector<ParamDescriptor> none;
    return none;
}

const ParamDescriptor& InstrumentParamDescProxy::MissingDescriptor(std::uint32_t globalId) const
{
    const bool isVst = !IsInternalParamId(globalId);
    const std::uint32_t slot = GetSlotFromParamId(globalId);
    const std::uint32_t position = GetPositionFromParamId(globalId);
    if (IsParamIndexOutOfRange(static_cast<int>(slot), position, isVst))
        return mDefaultDescriptor;
    return GetDescriptorInSlot(static_cast<int>(slot), GetInSlotIdFromParamId(globalId));
}

bool InstrumentParamDescProxy::LogOutOfRange(const InstrumentParamDesc* instrument, int slot, std::uint32_t position,
                                             bool isVst, const CLog::CallSite& site)
{
    // The result is true either way, so a caller can return it directly as "out of range"; an
    // absent instrument just isn't logged.
    if (!instrument)
        return true;
    CLog::Log(LogChannel::kParameters, CLog::kError, site,
         isVst ? "InstrumentParamDescProxy: out of range vst param index "
               : "InstrumentParamDescProxy: out of range internal param index ",
         VLOG_NAMED("inSlotParamIdx", position), VLOG_NAMED("inSlotId", slot));
    return true;
}

std::int32_t InstrumentParamDescProxy::GetInstrumentIndexForSlot(std::uint32_t slot) const
{
    return slot < kNbSlots ? mSlotToDescriptorsIndex[slot].load(std::memory_order_acquire) : -1;
}

bool InstrumentParamDescProxy::GetSlotIdFromParamId(std::uint32_t globalId, std::int32_t& slot) const
{
    // The slot is written before it is checked, so on false it holds the number that was out of
    // range.
    slot = static_cast<std::int32_t>(GetSlotFromParamId(globalId));
    if (static_cast<std::uint32_t>(slot) < kNbSlots)
        return true;
    VLOG(LogChannel::kInternal, CLog::kError, "out of range slot id ", VLOG_NAMED("outSlotId", slot),
         VLOG_NAMED("mSlotToDescriptorsIndex.size()", kNbSlots));
    return false;
}

bool InstrumentParamDescProxy::GetParamIdFromName(int slot, const std::string& name, std::int32_t& inSlotId) const
{
    const InstrumentParamDesc* instrument = Resolve(slot);
    // An empty slot is treated like an unknown name. The id returned is the one within the slot,
    // not a global id.
    return instrument && instrument->GetParamIdFromName(name, inSlotId);
}

bool InstrumentParamDescProxy::GetParamIdFromPlugInParamId(int slot, std::int32_t engineParamId,
                                                           std::int32_t& globalId) const
{
    return GetDescriptorFromPlugInParamId(slot, engineParamId, globalId) != nullptr;
}

const ParamDescriptor* InstrumentParamDescProxy::FindMappedPlugInParam(const InstrumentParamDesc& instrument,
                                                                      std::uint32_t slot, std::int32_t engineParamId,
                                                                      std::int32_t& globalId)
{
    const auto found = instrument.mPlugInParamIdToId.find(engineParamId);
    if (found == instrument.mPlugInParamIdToId.end())
        return nullptr;
    const std::uint32_t inSlotId = static_cast<std::uint32_t>(found->second);
    const std::uint32_t position = inSlotId & ~kInternalParamBit;
    const std::vector<ParamDescriptor>& descriptors =
        IsInternalParamId(inSlotId) ? instrument.mInternalParamDescriptors : instrument.mVstParamDescriptors;
    // The map holds ids, not addresses, so the position is checked against the list as it is now.
    // globalId is written only on success.
    if (position >= descriptors.size())
        return nullptr;
    globalId = static_cast<std::int32_t>(MakeGlobalParamId(slot, inSlotId));
    return &descriptors[position];
}

std::uint32_t InstrumentParamDescProxy::GetFirstMIDICCHelperVstIndex() const
{
    const InstrumentParamDesc* instrument = Resolve(0);
    return instrument ? instrument->GetFirstMIDICCHelperVstIndex() : ~std::uint32_t(0);
}

std::int32_t InstrumentParamDescProxy::GetParamIdForMidiCC(std::int32_t controllerNumber,
                                                           std::int32_t& vstPosition) const
{
    // Controller links are read from slot 0 alone. The result is 0 when found and 1 when not, and
    // vstPosition gets the id within the slot that LinkParamToSteinbergId stored.
    const InstrumentParamDesc* instrument = Resolve(0);
    if (instrument)
    {
        const auto found = instrument->mSteinbergIdToVstIndex.find(controllerNumber);
        if (found != instrument->mSteinbergIdToVstIndex.end())
        {
            vstPosition = found->second;
            return 0;
        }
    }
    VLOG(LogChannel::kMidi, CLog::kInfo,
         "BaseController::getMidiControllerAssignment : VST reserved not defined in parameter for steinberg id",
         controllerNumber);
    return 1;
}

std::int32_t InstrumentParamDescProxy::GetParamIdForMidiMapping(std::int32_t /*bus*/, std::int32_t channel,
                                                                std::int32_t controller, std::int32_t& id) const
{
    const InstrumentParamDesc* instrument = Resolve(0);
    if (!instrument)
        return 1;
    // The pair is looked up as channel first, then controller, the order LinkParamToMidiCCHelper
    // stores; the bus plays no part.
    const auto found = instrument->mMidiCCHelperIndex.find(std::make_pair(channel, controller));
    if (found == instrument->mMidiCCHelperIndex.end())
        return 1;
    id = found->second;
    return 0;
}

const std::regex& InstrumentParamDescProxy::GetSlotNameRegex()
{
    // Group 1 is a single slot digit and group 2 a lowercase hex number: "_Slot2_1f" gives "2" and
    // "1f". Without an end anchor, a search accepts text after the number. Being static, the
    // expression is compiled once.
    static const std::regex sSlotName("^_Slot([0-9])_([a-f0-9]+)", std::regex::ECMAScript);
    return sSlotName;
}

} // namespace WrapperLib
} // namespace Velquin
