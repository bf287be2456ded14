// The mapping manager's side of the audio path: the snapshot the message thread publishes, the values the
// push reads, and the push itself.
#include "wrapperlib/src/Params/ParamMappingMgr.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velquin {
namespace WrapperLib {

// Gives each parameter one slot in the snapshot, however many sources, destinations and amounts
// refer to it. The size passed to emplace is the slot the id would take, and emplace ignores it
// when the id is already known, so ids 7, 9, 7 give 0, 1, 0. An id of -1 means no parameter and
// comes back as -1 without taking a slot.
std::int32_t ParamMappingMgr::TrackValue(AudioSnapshot& snapshot, std::unordered_map<std::uint32_t, std::int32_t>& indices,
                                         std::int32_t id)
{
    if (id == -1)
        return -1;
    const auto inserted = indices.emplace(static_cast<std::uint32_t>(id), static_cast<std::int32_t>(snapshot.mValueIds.size()));
    if (inserted.second)
        snapshot.mValueIds.push_back(static_cast<std::uint32_t>(id));
    return inserted.first->second;
}

// Holds nest by counting. While one is alive, PublishSnapshot only marks the work as pending, and
// the last hold to go publishes once for all the requests made meanwhile.
ParamMappingMgr::ScopedPublishHold::ScopedPublishHold(ParamMappingMgr& manager)
    : mManager(manager)
{
    ++mManager.mStartHolds;
}

ParamMappingMgr::ScopedPublishHold::~ScopedPublishHold()
{
    if (--mManager.mStartHolds == 0 && mManager.mPublishPending)
        mManager.PublishSnapshot();
}

// Rebuilds the whole snapshot from mMappables. The tables are flat: a source owns a range of
// mSourceDestinations, whose entries index mDestinations, and a destination owns a range of
// mContributions. Parameter values sit apart in mValues, so a changed value can be stored without
// a rebuild.
void ParamMappingMgr::PublishSnapshot()
{
    // Unlike a start hold, this flag leaves no pending mark, so a request that ends here is not
    // repeated by a hold's destructor.
    if (mPublishHeld)
        return;
    if (mStartHolds > 0)
    {
        mPublishPending = true;
        return;
    }
    mPublishPending = false;
    auto snapshot = std::make_unique<AudioSnapshot>();
    std::unordered_map<std::uint32_t, std::int32_t> valueIndex;
    std::unordered_map<std::uint32_t, std::uint32_t> destinationIndex;
    std::vector<std::vector<std::int32_t>> positions;
    // Sources are added in the map's own order, and two things rest on that: mAsSource is a
    // position in mMappables used as an index into mSources, and the push finds its source by
    // binary search, which needs ascending ids.
    for (const auto& [id, entry] : mMappables)
    {
        AudioSource source;
        source.mId = id;
        source.mValue = TrackValue(*snapshot, valueIndex, static_cast<std::int32_t>(id));
        snapshot->mSources.push_back(source);
        std::vector<std::int32_t> destinations;
        for (std::int64_t n = 0; n < entry.mNbMapping; ++n)
        {
            std::int32_t d = -1;
            if (GetMappedParamId(id, entry, d, static_cast<std::uint64_t>(n)))
                destinations.push_back(d);
        }
        positions.push_back(std::move(destinations));
    }
    // The second pass shares destinations between sources. If source 0 maps to 40 and 50 and
    // source 1 maps to 50, mDestinations holds two entries, mSourceDestinations is 0, 1, 1, and
    // the sources start at 0 and 2.
    for (std::size_t s = 0; s < positions.size(); ++s)
    {
        AudioSource& source = snapshot->mSources[s];
        source.mFirstDestination = static_cast<std::uint32_t>(snapshot->mSourceDestinations.size());
        for (const std::int32_t d : positions[s])
        {
            auto found = destinationIndex.find(static_cast<std::uint32_t>(d));
            if (found == destinationIndex.end())
            {
                AudioDestination destination;
                destination.mId = static_cast<std::uint32_t>(d);
                destination.mValue = TrackValue(*snapshot, valueIndex, d);
                // A destination that is itself mappable gets its source index here, which lets the
                // push follow the chain without a search.
                const auto asSource = mMappables.find(static_cast<std::uint32_t>(d));
                if (asSource != mMappables.end())
                    destination.mAsSource = static_cast<std::int32_t>(std::distance(mMappables.begin(), asSource));
                std::vector<MappingContribution> contributions;
                GetAllMappablesAndAmountsForMapped(d, contributions);
                // The start is taken before the contributions are appended, and nothing else
                // appends to mContributions in between, so the range stays contiguous. A
                // contribution without an amount parameter keeps -1 as its amount index, which the
                // push reads as a direct drive.
                destination.mFirstContribution = static_cast<std::uint32_t>(snapshot->mContributions.size());
                for (const MappingContribution& c : contributions)
                    snapshot->mContributions.push_back({c.mSource, TrackValue(*snapshot, valueIndex, c.mSource),
                                                        TrackValue(*snapshot, valueIndex, c.mAmountParam)});
                destination.mNbContributions = static_cast<std::uint32_t>(contributions.size());
                found = destinationIndex.emplace(static_cast<std::uint32_t>(d),
                                                 static_cast<std::uint32_t>(snapshot->mDestinations.size())).first;
                snapshot->mDestinations.push_back(destination);
            }
            snapshot->mSourceDestinations.push_back(found->second);
        }
        source.mNbDestinations = static_cast<std::uint32_t>(positions[s].size());
    }
    // Allocated only now because the array of atomics cannot grow: the last TrackValue call has to
    // be over before its size is known.
    snapshot->mValues = std::make_unique<std::atomic<float>[]>(snapshot->mValueIds.size());
    for (std::size_t i = 0; i < snapshot->mValueIds.size(); ++i)
    {
        BaseParameter* param = mParamManager.GetParameter(snapshot->mValueIds[i]);
        // A parameter that is missing or does not hold a float starts at 0.
        const float value = param && param->GetParamValue().IsFloat() ? param->GetParamValue().GetFloat() : 0.f;
        snapshot->mValues[i].store(value, std::memory_order_relaxed);
    }
    // The raw pointer is taken before the move empties the unique_ptr. It owns nothing; it lets
    // NoteStoredValue write into the snapshot in use, with the index map that belongs to that same
    // snapshot.
    mPublished = snapshot.get();
    mPublishedValueIndex = std::move(valueIndex);
    mSnapshot.Publish(std::move(snapshot));
}

// A float value goes straight into the published snapshot when the id is tracked there. A change
// to a mapping parameter may alter the routes themselves, so it also asks for a new snapshot,
// whatever the value's type.
void ParamMappingMgr::NoteStoredValue(std::uint32_t id, const ParamValue& value)
{
    if (value.IsFloat() && mPublished)
    {
        const auto found = mPublishedValueIndex.find(id);
        if (found != mPublishedValueIndex.end())
            mPublished->mValues[static_cast<std::size_t>(found->second)].store(value.GetFloat(), std::memory_order_release);
    }
    if (!mPublishHeld && Desc(static_cast<std::int32_t>(id)).mIsMappingParam)
        PublishSnapshot();
}

// A mappable source yields its mapped destinations, an amount parameter yields one, and any other
// id yields an empty list.
std::vector<std::uint32_t> ParamMappingMgr::GetEditGestureDestinations(std::uint32_t source)
{
    std::vector<std::uint32_t> destinations;
    std::int32_t d = -1;
    if (FindMappable(static_cast<std::int32_t>(source)))
        GetMappingDestinations(source, destinations);
    else if (GetAmountDestination(source, d))
        destinations.push_back(static_cast<std::uint32_t>(d)); // an amount moves its destination
    return destinations;
}

bool ParamMappingMgr::IsMappingInProgress(std::uint32_t slot) const
{
    // The bound is tested first, so a slot of 3 or more answers false without touching the array.
    return slot < 3 && mInProgress[slot].load(std::memory_order_acquire);
}

std::uint64_t ParamMappingMgr::GetBaseValueCacheEntry(std::size_t index) const
{
    return index < mValueCache.size() ? mValueCache[index] : 0;
}

void ParamMappingMgr::ClearPushedDestinationValues()
{
    // An empty cache has nothing to withdraw, so no publication is made for it.
    if (mValueCache.empty())
        return;
    mValueCache.clear();
    PublishBaseValues();
}

// The push only counts its failures; the logging happens here. Each count is read once into a
// local, so a failure counted during the call is left for the next report. With 5 drops in total
// and 3 already reported, the message says 2.
void ParamMappingMgr::WriteDeferredReports()
{
    const std::uint64_t drops = mDroppedPushes.load(std::memory_order_relaxed);
    if (drops != mReportedDrops)
    {
        VLOG(LogChannel::kParameters, CLog::kError, drops - mReportedDrops,
             " mapped destination values dropped: the audio path's lists were full");
        mReportedDrops = drops;
    }
    const std::uint64_t cuts = mCutChains.load(std::memory_order_relaxed);
    if (cuts != mReportedCuts)
    {
        VLOG(LogChannel::kParameters, CLog::kError, cuts - mReportedCuts,
             " mapping chains stopped at a source met again or too deep");
        mReportedCuts = cuts;
    }
}

bool ParamMappingMgr::IsMacroDestination(std::uint32_t id) const
{
    // The guard must outlive the scan, as the vector belongs to the snapshot. The scan is linear
    // because destinations are stored in the order they were first met, not by id.
    SnapshotPublisher<AudioSnapshot>::ReadGuard guard(mSnapshot);
    const std::vector<AudioDestination>& destinations = (*guard).mDestinations;
    return std::any_of(destinations.begin(), destinations.end(),
                       [id](const AudioDestination& destination) { return destination.mId == id; });
}

// Entry point of the push: finds the moving source and walks everything it drives, appending
// results to destinations. Both destinations and scratch are filled only up to their existing
// capacity, so the caller has to reserve room beforehand. A value that is not a float, or an id
// that is not a source, adds nothing.
void ParamMappingMgr::PushMappedDestinationValues(std::uint32_t sourceId, const ParamValue& sourceValue,
                                                  std::vector<MappedDestinationValue>& destinations,
                                                  const std::vector<std::uint64_t>& baseValues,
                                                  std::vector<MappingScratchRecord>& scratch)
{
    if (!sourceValue.IsFloat())
        return;
    // One guard covers the whole recursion, so every level reads the same tables and indices.
    SnapshotPublisher<AudioSnapshot>::ReadGuard guard(mSnapshot);
    const AudioSnapshot& snapshot = *guard;
    const auto found = std::lower_bound(snapshot.mSources.begin(), snapshot.mSources.end(), sourceId,
                                        [](const AudioSource& s, std::uint32_t id) { return s.mId < id; });
    if (found == snapshot.mSources.end() || found->mId != sourceId)
        return;
    PushFrame stack[kMaxChainDepth];
    PushSource(snapshot, static_cast<std::uint32_t>(found - snapshot.mSources.begin()), sourceValue.GetFloat(),
               destinations, baseValues, scratch, stack, 0);
}

// Handles one source and calls itself for each destination that is also a source, depth first.
// Entries 0 to depth of the stack hold the chain from the first moving source to this one.
void ParamMappingMgr::PushSource(const AudioSnapshot& snapshot, std::uint32_t sourceIndex, float value,
                                 std::vector<MappedDestinationValue>& out, const std::vector<std::uint64_t>& baseValues,
                                 std::vector<MappingScratchRecord>& scratch, PushFrame* stack, std::size_t depth)
{
    const AudioSource& source = snapshot.mSources[sourceIndex];
    const std::int32_t sourceId = static_cast<std::int32_t>(source.mId);
    // Stops a loop such as A to B to A at the second A. Reaching the same source by two separate
    // branches is not a loop, since only the current chain is compared.
    for (std::size_t k = 0; k < depth; ++k)
        if (stack[k].mSource == sourceId)
        {
            mCutChains.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    // Must come before the write below, as the stack has kMaxChainDepth entries and this depth
    // would be one past the end.
    if (depth == kMaxChainDepth)
    {
        mCutChains.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    stack[depth] = {sourceId, value};
    // The moving source counts with the value being pushed: a host may automate it through the audio
    // path alone, and every point of a sample-accurate change must give its own result.
    if (source.mValue >= 0)
        snapshot.mValues[static_cast<std::size_t>(source.mValue)].store(value, std::memory_order_relaxed);
    // Sources in the current chain are read from the stack, so a value stored by another thread
    // during the push does not replace the one being pushed. An untracked parameter counts as 0.
    const auto valueOf = [&](std::int32_t id, std::int32_t index) {
        for (std::size_t k = 0; k <= depth; ++k)
            if (stack[k].mSource == id)
                return stack[k].mValue;
        return index >= 0 ? snapshot.mValues[static_cast<std::size_t>(index)].load(std::memory_order_relaxed) : 0.f;
    };
    // Growing the list would allocate on the audio path, so a result that does not fit is counted
    // as dropped instead.
    const auto append = [&](std::uint32_t id, float v) {
        if (out.size() < out.capacity())
            out.emplace_back(id, v);
        else
            mDroppedPushes.fetch_add(1, std::memory_order_relaxed);
    };
    for (std::uint32_t p = 0; p < source.mNbDestinations; ++p)
    {
        const AudioDestination& destination =
            snapshot.mDestinations[snapshot.mSourceDestinations[source.mFirstDestination + p]];
        const AudioContribution* first = snapshot.mContributions.data() + destination.mFirstContribution;
        const AudioContribution* last = first + destination.mNbContributions;

        // The base value: the moving source's own when it drives the destination directly, else the one
        // this push already set, else the cached one, else the destination's value.
        float base = 0.f;
        MappingScratchRecord* fromHost = nullptr;
        const AudioContribution* moving =
            std::find_if(first, last, [&](const AudioContribution& c) { return c.mSource == sourceId; });
        // Without an amount, source and destination share one value. It is recorded in scratch so
        // that a later lookup of this destination takes it ahead of the cached base.
        if (moving != last && moving->mAmountValue == -1)
        {
            base = value;
            auto record = std::find_if(scratch.begin(), scratch.end(), [&](const MappingScratchRecord& r) {
                return r.mDestinationId == destination.mId;
            });
            if (record != scratch.end())
                record->mBaseValue = value;
            else if (scratch.size() < scratch.capacity())
                scratch.push_back({destination.mId, 0.f, value});
            else
                mDroppedPushes.fetch_add(1, std::memory_order_relaxed);
        }
        else
        {
            const auto record = std::find_if(scratch.begin(), scratch.end(), [&](const MappingScratchRecord& r) {
                return r.mDestinationId == destination.mId;
            });
            if (record != scratch.end())
            {
                base = record->mBaseValue;
                // Points into scratch, and stays valid because scratch is never grown past its
                // capacity.
                fromHost = record->mFromHost ? &*record : nullptr;
            }
            else
            {
                // A cached entry packs the destination id in the high 32 bits and the bits of a
                // float in the low 32. For example, 0x0000000C3F000000 is destination 12 with a
                // base of 0.5.
                const auto cached = std::find_if(baseValues.begin(), baseValues.end(), [&](std::uint64_t entry) {
                    return static_cast<std::uint32_t>(entry >> 32) == destination.mId;
                });
                if (cached != baseValues.end())
                {
                    const std::uint32_t bits = static_cast<std::uint32_t>(*cached);
                    std::memcpy(&base, &bits, sizeof(base));
                }
                else
                    base = valueOf(static_cast<std::int32_t>(destination.mId), destination.mValue);
            }
        }
        // All amount-driven sources count, not just the moving one. An amount of 0.5 is neutral, 1
        // adds the full source value and 0 subtracts it: an amount of 0.75 scales by 0.5, so a
        // source at 0.4 adds 0.2.
        float offset = 0.f;
        for (const AudioContribution* c = first; c != last; ++c)
            if (c->mSource != -1 && c->mAmountValue != -1)
            {
                const float amount = snapshot.mValues[static_cast<std::size_t>(c->mAmountValue)].load(std::memory_order_relaxed);
                offset += (((amount - 0.5f) + amount) - 0.5f) * valueOf(c->mSource, c->mSourceValue);
            }
        if (fromHost)
        {
            // As SetBaseAndShown keeps a base: a restored state's base is its shown value less the offset.
            if (ClampMappedValue(base + offset) == base + offset)
                base = ClampMappedValue((base + offset) - offset);
            // Clearing the flag makes this adjustment happen once per record; later pushes take
            // the stored base as it is.
            fromHost->mBaseValue = base;
            fromHost->mFromHost = false;
        }
        const float shown = ClampMappedValue(base + offset);
        // The destination reports its clamped value with the offset, while sources that drive it
        // directly report the base without it. With a base of 0.3 and an offset of 0.2, they get
        // about 0.5 and 0.3.
        append(destination.mId, shown);
        for (const AudioContribution* c = first; c != last; ++c)
            if (c->mSource != -1 && c->mAmountValue == -1)
                append(static_cast<std::uint32_t>(c->mSource), base);
        // The next source in the chain moves with the shown value, offset included, not with the
        // base.
        if (destination.mAsSource >= 0)
            PushSource(snapshot, static_cast<std::uint32_t>(destination.mAsSource), shown, out, baseValues, scratch,
                       stack, depth + 1);
    }
}

} // namespace WrapperLib
} // namespace Velquin
