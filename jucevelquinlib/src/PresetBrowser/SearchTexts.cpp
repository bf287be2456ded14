/*
 * Reads preset names, comments and tag names from the catalogue into long strings with sorted
 * tables beside them, then answers short searches from those without touching the database. Load
 * reads the whole under a change mark, while LoadShare reads a key range and leaves the mark empty
 * until Join appends a later range and sets it. The row callbacks collect keys and offsets in
 * step, and LoadShare turns them into the preset table. Find and FirstByLoweredName depend on the
 * ascending key order that the ORDER BY clauses and Join keep.
 */
#include "jucevelquinlib/src/PresetBrowser/SearchTexts.h"

#include "jucevelquinlib/src/PresetBrowser/SearchFolding.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace Velquin::JuceVelquinLib {

namespace {

bool Cancelled(const std::atomic<bool>* cancel)
{
    // A null flag means the read cannot be cancelled. Relaxed order is enough, as no other data is
    // published through the flag.
    return cancel && cancel->load(std::memory_order_relaxed);
}

// What PresetTextsCallback fills row by row. mOffsets and mLoweredAt take two entries per key, so
// the preset at index i has its pairs at 2 * i and 2 * i + 1.
struct Reading
{
    std::string* mTexts;
    std::vector<std::int64_t>* mKeys;
    std::vector<std::uint32_t>* mOffsets;
    const std::atomic<bool>* mCancel;
    std::string* mLowered;
    std::vector<std::uint32_t>* mLoweredAt; // per key, start and end; UINT32_MAX for a name not in ASCII alone
};

// A row reader's context with the cancel flag, which stops the statement at its next row.
template <typename Rows>
struct Cancellable
{
    Rows* mRows;
    const std::atomic<bool>* mCancel;
};

int PresetTextsCallback(void* context, const Database::Row& row)
{
    auto& reading = *static_cast<Reading*>(context);
    // A non-zero return ends the statement early, which LoadShare then treats like a failed read.
    if (Cancelled(reading.mCancel))
        return 1;
    reading.mKeys->push_back(row.Integer(0));
    const std::string_view name = row.Text(1);
    // The raw name is lowered here, not the folded one, because it has to sort as LOWER(name)
    // does. One byte with its high bit set rules the whole name out.
    if (std::none_of(name.begin(), name.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; }))
    {
        reading.mLoweredAt->push_back(static_cast<std::uint32_t>(reading.mLowered->size()));
        reading.mLowered->append(AsciiLowered(name));
        reading.mLoweredAt->push_back(static_cast<std::uint32_t>(reading.mLowered->size()));
    }
    else
    {
        // Two markers keep the pairs in step with mKeys; without them the ranges of later presets
        // would shift.
        reading.mLoweredAt->push_back(UINT32_MAX);
        reading.mLoweredAt->push_back(UINT32_MAX);
    }
    for (int column = 1; column <= 2; ++column)
    {
        // Taken before the append, so it is where this text starts.
        reading.mOffsets->push_back(static_cast<std::uint32_t>(reading.mTexts->size()));
        AppendFoldedForSearch(*reading.mTexts, row.Text(column));
    }
    return 0;
}

using TagLinks = std::vector<std::pair<std::int64_t, std::int64_t>>;
using FoldedTags = std::vector<std::pair<std::int64_t, std::string>>;

int KeyPairCallback(void* context, const Database::Row& row)
{
    auto& reading = *static_cast<Cancellable<TagLinks>*>(context);
    if (Cancelled(reading.mCancel))
        return 1;
    reading.mRows->emplace_back(row.Integer(0), row.Integer(1));
    return 0;
}

int TagCallback(void* context, const Database::Row& row)
{
    auto& reading = *static_cast<Cancellable<FoldedTags>*>(context);
    if (Cancelled(reading.mCancel))
        return 1;
    reading.mRows->emplace_back(row.Integer(0), FoldForSearch(row.Text(1)));
    return 0;
}

bool Holds(std::string_view text, const std::string& folded)
{
    return text.find(folded) != std::string_view::npos;
}

} // namespace

bool SearchTexts::Load(Database& database, const std::string& mark, const std::atomic<bool>* cancel)
{
    // An empty mark does not count as held: loading under one reads again each time.
    if (!mMark.empty() && mark == mMark)
        return true;
    if (!LoadShare(database, Share(), cancel))
        return false;
    // Set last: LoadShare has cleared the old mark, so after a failure it stays empty and the next
    // Load reads again.
    mMark = mark;
    return true;
}

bool SearchTexts::LoadShare(Database& database, const Share& share, const std::atomic<bool>* cancel)
{
    mMark.clear();
    mTexts.clear();
    mLowered.clear();
    mPresets.clear();
    mTagLinks.clear();
    mTags.clear();
    std::vector<std::int64_t> keys;
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint32_t> lowered;
    Reading reading{&mTexts, &keys, &offsets, cancel, &mLowered, &lowered};
    Cancellable<TagLinks> links{&mTagLinks, cancel};
    Cancellable<FoldedTags> tags{&mTags, cancel};
    // BETWEEN includes both ends, so two shares meant for Join must not have a key in common, or
    // its preset would be held twice.
    const SqlValues range{share.mFirst, share.mLast};
    if (database.executeRows("SELECT key_id, name, comment FROM Preset_Id WHERE key_id BETWEEN ? AND ? ORDER BY "
                             "key_id",
                             range, PresetTextsCallback, &reading) != kSqliteOk ||
        database.executeRows("SELECT preset_key, tag_key FROM Preset_Tags WHERE preset_key BETWEEN ? AND ? ORDER BY "
                             "preset_key",
                             range, KeyPairCallback, &links) != kSqliteOk ||
        (share.mTags && database.executeRows("SELECT key_id, name FROM Tags ORDER BY key_id", {}, TagCallback,
                                             &tags) != kSqliteOk))
    {
        // Drops the rows read before the failure. mPresets is still empty here, as it is filled
        // further down.
        mTexts.clear();
        mTagLinks.clear();
        mTags.clear();
        return false;
    }
    mPresets.resize(keys.size());
    // Texts "ab", "c" and then "d", "" give offsets 0, 2, 3, 4: the first preset gets name 0,
    // comment 2, end 3, and the second 3, 4, 4. A preset ends where the next one's name starts,
    // the last one at the end of mTexts.
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        mPresets[i].mKey = keys[i];
        mPresets[i].mName = offsets[2 * i];
        mPresets[i].mComment = offsets[2 * i + 1];
        mPresets[i].mEnd = i + 1 < keys.size() ? offsets[2 * i + 2] : static_cast<std::uint32_t>(mTexts.size());
        mPresets[i].mLowered = lowered[2 * i];
        mPresets[i].mLoweredEnd = lowered[2 * i + 1];
    }
    return true;
}

// All keys of later must be above those held here: presets and links are appended without sorting,
// and the lookups search them as sorted.
void SearchTexts::Join(SearchTexts&& later, const std::string& mark)
{
    // Both sizes are taken before the strings grow, since they are the shift for the offsets of
    // later.
    const auto texts = static_cast<std::uint32_t>(mTexts.size());
    const auto lowered = static_cast<std::uint32_t>(mLowered.size());
    mPresets.reserve(mPresets.size() + later.mPresets.size());
    for (Preset preset : later.mPresets)
    {
        preset.mName += texts;
        preset.mComment += texts;
        preset.mEnd += texts;
        // The marker must stay as it is; shifted, it would pass for a real offset.
        if (preset.mLowered != kNotAscii)
        {
            preset.mLowered += lowered;
            preset.mLoweredEnd += lowered;
        }
        mPresets.push_back(preset);
    }
    mTexts += later.mTexts;
    mLowered += later.mLowered;
    mTagLinks.insert(mTagLinks.end(), later.mTagLinks.begin(), later.mTagLinks.end());
    // A share read without tag names must not wipe those already held.
    if (!later.mTags.empty())
        mTags = std::move(later.mTags);
    mMark = mark;
}

std::vector<std::int64_t> SearchTexts::FirstByLoweredName(const std::vector<std::int64_t>& keys, std::size_t count,
                                                          bool descending) const
{
    std::vector<std::pair<std::string_view, std::int64_t>> named; // (lowered name, key)
    std::vector<std::int64_t> kept;
    auto preset = mPresets.begin();
    for (const std::int64_t key : keys)
    {
        // The search resumes at the last position found, which is right because keys ascend.
        preset = std::lower_bound(preset, mPresets.end(), key,
                                  [](const Preset& entry, std::int64_t wanted) { return entry.mKey < wanted; });
        // A key that is not held, or whose name is not in ASCII alone, cannot be ranked here and
        // is kept whatever count says.
        if (preset == mPresets.end() || preset->mKey != key || preset->mLowered == kNotAscii)
        {
            kept.push_back(key);
            continue;
        }
        // The view is made before substr so that it points into mLowered and not into a temporary
        // string.
        named.emplace_back(std::string_view(mLowered).substr(preset->mLowered, preset->mLoweredEnd - preset->mLowered),
                           key);
    }
    // With count 0, or no more names than count, nothing is left out.
    if (named.size() > count && count > 0)
    {
        auto before = [descending](const std::pair<std::string_view, std::int64_t>& a,
                                   const std::pair<std::string_view, std::int64_t>& b) {
            return descending ? b.first < a.first : a.first < b.first;
        };
        std::nth_element(named.begin(), named.begin() + static_cast<std::ptrdiff_t>(count - 1), named.end(), before);
        // A copy of the view, since remove_if moves the entries about. With names a, b, b, c and
        // count 2 it is b: only c goes, and both b stay as ties.
        const std::string_view last = named[count - 1].first;
        named.erase(std::remove_if(named.begin(), named.end(),
                                   [&](const std::pair<std::string_view, std::int64_t>& entry) {
                                       return descending ? entry.first < last : last < entry.first;
                                   }),
                    named.end());
    }
    for (const auto& entry : named)
        kept.push_back(entry.second);
    // Selection by name has mixed the keys, so the result is put back in key order, not name
    // order.
    std::sort(kept.begin(), kept.end());
    return kept;
}

std::vector<std::int64_t> SearchTexts::Find(const std::string& folded, Column column) const
{
    std::vector<std::int64_t> found;
    const std::string_view texts(mTexts);
    if (column != kTags)
        for (const Preset& preset : mPresets)
        {
            // Name and comment are searched as separate ranges, so a match cannot run from the end
            // of one into the start of the other.
            const bool name = column != kComment && Holds(texts.substr(preset.mName, preset.mComment - preset.mName), folded);
            const bool comment = !name && column != kName &&
                                 Holds(texts.substr(preset.mComment, preset.mEnd - preset.mComment), folded);
            if (name || comment)
                found.push_back(preset.mKey);
        }
    if (column != kTags && column != kAny)
        return found;
    // The tags that hold the text, then the presets linked to one of them.
    std::vector<std::int64_t> tags;
    // mTags is in key order, so tags comes out sorted as the binary search below needs.
    for (const auto& [key, name] : mTags)
        if (Holds(name, folded))
            tags.push_back(key);
    if (tags.empty())
        return found;
    std::vector<std::int64_t> linked;
    // Links of one preset lie side by side, so comparing with the last key found is enough to
    // avoid duplicates: links (1,5), (1,7), (3,7) with tags 5 and 7 give 1, 3.
    for (const auto& [preset, tag] : mTagLinks)
        if ((linked.empty() || linked.back() != preset) && std::binary_search(tags.begin(), tags.end(), tag))
            linked.push_back(preset);
    if (found.empty())
        return linked;
    std::vector<std::int64_t> both;
    both.reserve(found.size() + linked.size());
    // Both lists ascend without repeats, so a preset found by its name and by a tag comes out
    // once.
    std::set_union(found.begin(), found.end(), linked.begin(), linked.end(), std::back_inserter(both));
    return both;
}

} // namespace Velquin::JuceVelquinLib
