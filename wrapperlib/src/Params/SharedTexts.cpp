#include "wrapperlib/src/Params/SharedTexts.h"

#include "basictools/math/mapping/Mapping.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace Velquin {
namespace WrapperLib {

namespace {

struct ListHash
{
    std::size_t operator()(const std::vector<std::string>& texts) const
    {
        std::size_t hash = texts.size();
        for (const std::string& text : texts)
            hash = hash * 31u + std::hash<std::string>()(text);
        return hash;
    }
};

// Mappings are the same when their values are, bit for bit (a NaN bound is kept as it is).
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct MappingEqual
{
    bool operator()(const MappingTools::Mapping& a, const MappingTools::Mapping& b) const
    {
        return SameBits(a.mMin, b.mMin) && SameBits(a.mMax, b.mMax) && a.mPrecision == b.mPrecision &&
               a.mPrecisionFineTune == b.mPrecisionFineTune && a.mCurve == b.mCurve && a.mFlipped == b.mFlipped;
    }
};

struct MappingHash
{
    std::size_t operator()(const MappingTools::Mapping& mapping) const
    {
        std::uint32_t min = 0;
        std::uint32_t max = 0;
        std::memcpy(&min, &mapping.mMin, sizeof min);
        std::memcpy(&max, &mapping.mMax, sizeof max);
        std::size_t hash = std::hash<const void*>()(mapping.mCurve);
        for (const std::uint32_t part : {min, max, static_cast<std::uint32_t>(mapping.mPrecision),
                                         static_cast<std::uint32_t>(mapping.mPrecisionFineTune),
                                         static_cast<std::uint32_t>(mapping.mFlipped)})
            hash = hash * 31u + part;
        return hash;
    }
};

// Kept texts are told apart by their addresses.
struct ParamTextsHash
{
    std::size_t operator()(const ParamTexts& texts) const
    {
        std::size_t hash = std::hash<const void*>()(texts.mName);
        hash = hash * 31u + std::hash<const void*>()(texts.mItemNames);
        return hash * 31u + std::hash<const void*>()(texts.mUnit);
    }
};

struct ParamTextsEqual
{
    bool operator()(const ParamTexts& a, const ParamTexts& b) const
    {
        return a.mName == b.mName && a.mItemNames == b.mItemNames && a.mUnit == b.mUnit;
    }
};

// Records are the same when their kept parts are (by address) and their settings are, bit for bit.
bool SameSettings(const ParamSettings& a, const ParamSettings& b)
{
    return a.mKind == b.mKind && SameBits(a.mDefaultNormalized, b.mDefaultNormalized) && a.mFlags == b.mFlags &&
           a.mUnitId == b.mUnitId;
}

struct ParamRecordHash
{
    std::size_t operator()(const ParamRecord& record) const
    {
        std::uint32_t value = 0;
        std::memcpy(&value, &record.mSettings.mDefaultNormalized, sizeof value);
        std::size_t hash = std::hash<const void*>()(record.mTexts);
        for (const std::size_t part : {std::hash<const void*>()(record.mMapping), std::size_t(value),
                                       std::size_t(std::uint32_t(record.mSettings.mKind)),
                                       std::size_t(std::uint32_t(record.mSettings.mFlags)),
                                       std::size_t(std::uint32_t(record.mSettings.mUnitId))})
            hash = hash * 31u + part;
        return hash;
    }
};

struct ParamRecordEqual
{
    bool operator()(const ParamRecord& a, const ParamRecord& b) const
    {
        return a.mTexts == b.mTexts && a.mMapping == b.mMapping && SameSettings(a.mSettings, b.mSettings);
    }
};

} // namespace

struct KeptParamShapes::Table
{
    std::mutex mMutex;
    std::vector<Shape> mShapes;
    // What the entries were last filled whole for (Complete).
    bool mWhole = false;
    std::size_t mWholeCount = 0;
    std::uint64_t mWholeRevision = 0;
};

namespace {

// Records' buckets made at once: about what one product's descriptions hold, grown past it as any set is.
constexpr std::size_t kRecordsAtOnce = 4096;

// Node-based sets: an element keeps its address while others are added.
struct Pool
{
    std::mutex mMutex;
    std::unordered_set<std::string> mTexts;
    std::unordered_set<std::vector<std::string>, ListHash> mLists;
    std::unordered_set<MappingTools::Mapping, MappingHash, MappingEqual> mMappings;
    std::unordered_set<ParamTexts, ParamTextsHash, ParamTextsEqual> mParamTexts;
    // Records come from one arena: a first instance keeps thousands, and a block each would cost more than all
    // the rest of keeping them.
    std::pmr::monotonic_buffer_resource mRecordArena;
    std::pmr::unordered_set<ParamRecord, ParamRecordHash, ParamRecordEqual> mRecords{kRecordsAtOnce, &mRecordArena};
    std::unordered_map<const void*, std::unique_ptr<KeptParamShapes::Table>> mShapeTables;
    // The host forms of kept texts, side by side in blocks that never move.
    std::vector<std::unique_ptr<char16_t[]>> mHostTextBlocks;
    std::size_t mHostTextBlockUsed = 0;
};

constexpr std::size_t kHostTextBlockUnits = 16384;

// Destroyed when the module is unloaded (or at exit): by then every instance has released its parameters,
// and a parameter's destructor never reads its texts. A pool left alive would be reported as a leak once a
// host unloads the module.
Pool& ThePool()
{
    static Pool pool;
    return pool;
}

const std::string& EmptyText()
{
    static const std::string empty;
    return empty;
}

const std::vector<std::string>& EmptyTexts()
{
    static const std::vector<std::string> empty;
    return empty;
}

// With the pool's lock held.
const std::string& KeepTextLocked(Pool& pool, const std::string& text)
{
    return text.empty() ? EmptyText() : *pool.mTexts.insert(text).first;
}

const std::vector<std::string>& KeepTextsLocked(Pool& pool, const std::vector<std::string>& texts)
{
    return texts.empty() ? EmptyTexts() : *pool.mLists.insert(texts).first;
}

const char* const kUnitSecondsFirst = "s-ms";
const char* const kUnitMillisecondsFirst = "ms-s";

} // namespace

std::size_t ToHostText(const std::string& utf8, char16_t* destination)
{
    // Plain ASCII, as nearly every name and unit is, widens unit by unit without a conversion.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    {
        const std::size_t length = std::min(utf8.size(), kHostTextCapacity - 1);
        std::copy(utf8.begin(), utf8.begin() + static_cast<std::ptrdiff_t>(length), destination);
        destination[length] = 0;
        return length;
    }
    std::u16string text;
    const std::string valid = utf8::replace_invalid(utf8);
    utf8::utf8to16(valid.begin(), valid.end(), std::back_inserter(text));
    std::size_t length = std::min(text.size(), kHostTextCapacity - 1);
    if (length < text.size() && length > 0 && utf8::internal::is_lead_surrogate(text[length - 1]))
        --length;
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), destination);
    destination[length] = 0;
    return length;
}

namespace {

KeptHostText KeepHostTextLocked(Pool& pool, const std::string& utf8)
{
    char16_t text[kHostTextCapacity];
    const std::size_t length = ToHostText(utf8, text);
    if (length == 0)
        return KeptHostText();
    if (pool.mHostTextBlocks.empty() || pool.mHostTextBlockUsed + length > kHostTextBlockUnits)
    {
        // Not zeroed: a block holds only the pages its texts were written to.
        pool.mHostTextBlocks.emplace_back(new char16_t[kHostTextBlockUnits]);
        pool.mHostTextBlockUsed = 0;
    }
    char16_t* room = pool.mHostTextBlocks.back().get() + pool.mHostTextBlockUsed;
    std::copy(text, text + length, room);
    pool.mHostTextBlockUsed += length;
    return KeptHostText(room, length);
}

} // namespace

std::string GetHostUnit(const std::string& unit)
{
    if (unit.rfind(kUnitSecondsFirst, 0) == 0)
        return "s";
    if (unit.rfind(kUnitMillisecondsFirst, 0) == 0)
        return "ms";
    return unit;
}

const std::string& KeepText(const std::string& text)
{
    if (text.empty())
        return EmptyText();
    Pool& pool = ThePool();
    const std::lock_guard<std::mutex> lock(pool.mMutex);
    return KeepTextLocked(pool, text);
}

const std::vector<std::string>& KeepTexts(const std::vector<std::string>& texts)
{
    if (texts.empty())
        return EmptyTexts();
    Pool& pool = ThePool();
    const std::lock_guard<std::mutex> lock(pool.mMutex);
    return KeepTextsLocked(pool, texts);
}

namespace {

const ParamTexts& KeepParamTextsLocked(Pool& pool, const std::string& name, const std::vector<std::string>& itemNames,
                                       const std::string& unit)
{
    ParamTexts texts{&KeepTextLocked(pool, name), &KeepTextsLocked(pool, itemNames), &KeepTextLocked(pool, unit), {}, {}};
    const auto found = pool.mParamTexts.find(texts);
    if (found != pool.mParamTexts.end())
        return *found;
    // Made once for the process: hosts ask for every parameter's info again and again.
    texts.mHostName = KeepHostTextLocked(pool, name);
    texts.mHostUnit = KeepHostTextLocked(pool, GetHostUnit(unit));
    return *pool.mParamTexts.insert(std::move(texts)).first;
}

const MappingTools::Mapping& KeepMappingLocked(Pool& pool, const MappingTools::Mapping& mapping)
{
    // Inserted as a plain Mapping, whatever the argument's own type.
    return *pool.mMappings.insert(MappingTools::Mapping(mapping)).first;
}

const ParamRecord& KeepParamRecordLocked(Pool& pool, const ParamTexts& texts, const MappingTools::Mapping& keptMapping,
                                         const ParamSettings& settings)
{
    ParamRecord record;
    record.mTexts = &texts;
    record.mMapping = &keptMapping;
    record.mSettings = settings;
    record.mStartNormalized = MappingTools::ClampNormalized(settings.mDefaultNormalized);
    return *pool.mRecords.insert(record).first;
}

} // namespace

const ParamTexts& KeepParamTexts(const std::string& name, const std::vector<std::string>& itemNames,
                                 const std::string& unit)
{
    Pool& pool = ThePool();
    const std::lock_guard<std::mutex> lock(pool.mMutex);
    return KeepParamTextsLocked(pool, name, itemNames, unit);
}

const MappingTools::Mapping& KeepMapping(const MappingTools::Mapping& mapping)
{
    Pool& pool = ThePool();
    const std::lock_guard<std::mutex> lock(pool.mMutex);
    return KeepMappingLocked(pool, mapping);
}

const ParamRecord& KeepParamRecord(const ParamTexts& texts, const MappingTools::Mapping& keptMapping,
                                   const ParamSettings& settings)
{
    Pool& pool = ThePool();
    const std::lock_guard<std::mutex> lock(pool.mMutex);
    return KeepParamRecordLocked(pool, texts, keptMapping, settings);
}

KeptParamShapes::KeptParamShapes(const void* list, std::size_t count, std::uint64_t revision)
    : mTable([list]() -> Table& {
        Pool& pool = ThePool();
        const std::lock_guard<std::mutex> lock(pool.mMutex);
        std::unique_ptr<Table>& table = pool.mShapeTables[list];
        if (!table)
            table = std::make_unique<Table>();
        return *table;
    }())
    , mCount(count)
    , mRevision(revision)
{
    mTable.mMutex.lock();
    if (mTable.mShapes.size() < count)
        mTable.mShapes.resize(count);
    mWhole = mTable.mWhole && mTable.mWholeRevision == revision && mTable.mWholeCount == count;
    // Until Complete, the entries may be refilled for other descriptions.
    mTable.mWhole = mWhole;
    mShapes = mTable.mShapes.data();
}

void KeptParamShapes::Complete()
{
    mTable.mWhole = true;
    mTable.mWholeCount = mCount;
    mTable.mWholeRevision = mRevision;
}

KeptParamShapes::~KeptParamShapes()
{
    mTable.mMutex.unlock();
}

const KeptParamShapes::Shape& KeptParamShapes::At(std::size_t position, const std::string& name,
                                                  const std::vector<std::string>& itemNames, const std::string& unit,
                                                  const MappingTools::Mapping& mapping,
                                                  const ParamSettings& settings)
{
    if (position >= mTable.mShapes.size())
    {
        mTable.mShapes.resize(position + 1);
        mShapes = mTable.mShapes.data();
    }
    Shape& shape = mTable.mShapes[position];
    // Kept texts and mappings never change: equal to what is asked, they are what the pool would answer.
    const bool same = shape.mTexts && *shape.mTexts->mName == name && *shape.mTexts->mUnit == unit &&
                      *shape.mTexts->mItemNames == itemNames && MappingEqual()(*shape.mMapping, mapping);
    if (same && SameSettings(shape.mRecord->mSettings, settings))
        return shape;
    // One hold of the pool's lock for all three.
    Pool& pool = ThePool();
    const std::lock_guard<std::mutex> lock(pool.mMutex);
    if (!same)
    {
        shape.mTexts = &KeepParamTextsLocked(pool, name, itemNames, unit);
        shape.mMapping = &KeepMappingLocked(pool, mapping);
    }
    shape.mRecord = &KeepParamRecordLocked(pool, *shape.mTexts, *shape.mMapping, settings);
    return shape;
}

} // namespace WrapperLib
} // namespace Velquin
