#pragma once
// One copy per process of the texts and mappings that parameters are built with: every instance holds thousands of
// parameters whose names, units and item lists come from the same description files, so each text is kept
// once and the parameters point at it. Kept texts are immutable and live until the module is unloaded; only
// texts a parameter is built with are kept (they come from descriptions, a bounded set), never renames.
// Thread: any; keeping a text takes the pool's lock, reading a kept text takes none.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Velquin {
namespace MappingTools {
class Mapping;
}
namespace WrapperLib {

// The process's copy of the text; the empty text without taking the lock.
const std::string& KeepText(const std::string& text);
// The process's copy of the list; the empty list without taking the lock.
const std::vector<std::string>& KeepTexts(const std::vector<std::string>& texts);
// Room of a host text (VST3's String128), with its terminating zero.
constexpr std::size_t kHostTextCapacity = 128;
// UTF-8 (invalid sequences replaced) to at most 127 UTF-16 units and a terminating zero, never ending in half
// a surrogate pair; answers the number of units written before the zero.
std::size_t ToHostText(const std::string& utf8, char16_t* destination);
// The unit shown to a host: "s-ms..." as "s", "ms-s..." as "ms", any other unchanged.
std::string GetHostUnit(const std::string& unit);

// What a host is shown of a kept text (ToHostText), converted once into the pool's room for such texts, which
// lives until the module is unloaded: a host asks for every parameter's info again and again.
class KeptHostText
{
public:
    KeptHostText() = default; // the empty text
    KeptHostText(const char16_t* text, std::size_t length)
        : mText(text)
        , mLength(length)
    {
    }
    // Writes the text and a terminating zero; answers the number of units before the zero.
    std::size_t CopyTo(char16_t* destination) const
    {
        if (mLength > 0)
            std::memcpy(destination, mText, mLength * sizeof(char16_t));
        destination[mLength] = 0;
        return mLength;
    }

private:
    const char16_t* mText = nullptr;
    std::size_t mLength = 0;
};

// The texts a parameter is built with, kept together so that a parameter points at all three with one pointer,
// and what a host is shown of them: the name, and the unit as GetHostUnit shows it.
struct ParamTexts
{
    const std::string* mName;
    const std::vector<std::string>* mItemNames;
    const std::string* mUnit;
    KeptHostText mHostName;
    KeptHostText mHostUnit;
};
// The process's copy of the three, each text kept as KeepText and KeepTexts keep them.
const ParamTexts& KeepParamTexts(const std::string& name, const std::vector<std::string>& itemNames,
                                 const std::string& unit);
// The process's copy of the mapping's values (a plain Mapping: what a copy of it into a Mapping holds).
const MappingTools::Mapping& KeepMapping(const MappingTools::Mapping& mapping);

// What a parameter is built with besides its texts and mapping.
struct ParamSettings
{
    std::int32_t mKind = 0; // 1 discrete, 0 continuous
    float mDefaultNormalized = 0.f;
    std::int32_t mFlags = 0; // what a host is told (host parameters)
    std::int32_t mUnitId = 0;
};

// All that every instance's parameter of one description shares: the kept texts and mapping, and the settings.
// A parameter points at one record instead of holding these: an instance holds thousands of parameters. The
// process's records (KeepParamRecord) are immutable and never own a copy; a parameter that changes its mapping,
// default or listeners gets a copy of its own (BaseParameter), marked mOwnCopy.
struct ParamRecord
{
    const ParamTexts* mTexts = nullptr;
    const MappingTools::Mapping* mMapping = nullptr;
    ParamSettings mSettings;
    // A host parameter's first value: the default brought into [0, 1] (NaN as 0).
    float mStartNormalized = 0.f;
    bool mOwnCopy = false;
};
// The process's record of these, texts and mapping as kept above.
const ParamRecord& KeepParamRecord(const ParamTexts& texts, const MappingTools::Mapping& keptMapping,
                                   const ParamSettings& settings);

// The kept texts, mapping and record of each position of a list of descriptions that every instance builds its
// parameters from. An entry is checked against the texts, mapping and settings asked for and kept again only when
// they differ, so a description changed meanwhile still gets its own texts. A table filled whole (Complete) for a
// revision of the descriptions (a number that every change of them changes) answers its entries without any
// check while the revision and the count stay: a further instance pays neither comparisons nor look-ups.
// The tables live until the module is unloaded.
// Thread: any; one list's table is held by one user at a time (the constructor waits for it).
class KeptParamShapes
{
public:
    struct Shape
    {
        const ParamTexts* mTexts = nullptr;
        const MappingTools::Mapping* mMapping = nullptr;
        const ParamRecord* mRecord = nullptr; // the two with the settings asked for
    };
    // The table of the list named by its address (a list that stays where it is), for count positions of the
    // descriptions' revision.
    KeptParamShapes(const void* list, std::size_t count, std::uint64_t revision);
    ~KeptParamShapes();
    KeptParamShapes(const KeptParamShapes&) = delete;
    KeptParamShapes& operator=(const KeptParamShapes&) = delete;

    // What KeepParamTexts, KeepMapping and KeepParamRecord answer for these, through the entry of the position.
    const Shape& At(std::size_t position, const std::string& name, const std::vector<std::string>& itemNames,
                    const std::string& unit, const MappingTools::Mapping& mapping,
                    const ParamSettings& settings = ParamSettings());
    // The entry of a position below the count when the table was filled whole for this revision and count,
    // else null (then At answers it).
    const Shape* Kept(std::size_t position) const { return mWhole ? &mShapes[position] : nullptr; }
    // The table was filled whole for this revision and count (Kept answers every position below it).
    bool IsWhole() const { return mWhole; }
    // The entry of a position below the count, as At or Kept last answered it (empty if never asked).
    const Shape& Entry(std::size_t position) const { return mShapes[position]; }
    // Every position below the count was asked through At (or Kept) since the constructor: the table is
    // whole for its revision and count.
    void Complete();

    // One list's table, held by the pool (opaque here).
    struct Table;

private:
    Table& mTable;
    const Shape* mShapes = nullptr; // the table's entries while it is held
    std::size_t mCount;
    std::uint64_t mRevision;
    bool mWhole = false;
};

} // namespace WrapperLib
} // namespace Velquin
