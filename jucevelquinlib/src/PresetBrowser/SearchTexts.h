#pragma once
// The presets' folded names and comments and their tags' folded names, held in memory for the searches of
// one or two characters, which the trigram index cannot answer: the presets that hold such a text are
// found in the held texts, not by folding every preset's texts again per keystroke. Reloaded when the
// catalogue may have changed; or read ahead on a connection of their own and handed over whole.
// Thread: that of its connection (the message thread for the model's).
#include "jucevelquinlib/src/PresetBrowser/Database.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class SearchTexts
{
public:
    enum Column
    {
        kName = 0,
        kComment = 1,
        kTags = 2,
        kAny = 3,
    };

    // Reads the texts when mark differs from that of the last load; false when they cannot be read, or
    // when cancel was set while they were read.
    bool Load(Database& database, const std::string& mark, const std::atomic<bool>* cancel = nullptr);

    // A part of the texts that another connection can read at the same time: the presets whose keys lie in
    // [mFirst, mLast] and their tags' links, with the tags' names when mTags.
    struct Share
    {
        std::int64_t mFirst = INT64_MIN;
        std::int64_t mLast = INT64_MAX;
        bool mTags = true;
    };
    // Reads the share into texts that hold no mark yet; false as for Load.
    bool LoadShare(Database& database, const Share& share, const std::atomic<bool>* cancel = nullptr);
    // Adds a share read of later keys (and the tags' names it holds), then holds the whole as of mark.
    void Join(SearchTexts&& later, const std::string& mark);
    // The mark of the last load; empty when nothing is held.
    const std::string& GetMark() const { return mMark; }
    // The keys, ascending, of the presets whose folded text of the column (kAny: any of the three) holds
    // folded, a text without LIKE's wildcards: what LIKE '%' || folded || '%' matches on the folded texts.
    std::vector<std::int64_t> Find(const std::string& folded, Column column) const;
    // Among keys (ascending), those of presets named in ASCII alone, whose LOWER(name) is their AsciiLowered
    // name: the first count of them by that name (the last count when descending) with every one tied with
    // the last of them; and every key of another name. Those left out come after all of them by name.
    std::vector<std::int64_t> FirstByLoweredName(const std::vector<std::int64_t>& keys, std::size_t count,
                                                 bool descending) const;

private:
    static constexpr std::uint32_t kNotAscii = UINT32_MAX;
    struct Preset
    {
        std::int64_t mKey = 0;
        std::uint32_t mName = 0;    // offsets into mTexts
        std::uint32_t mComment = 0;
        std::uint32_t mEnd = 0;
        std::uint32_t mLowered = kNotAscii; // its lowered name in mLowered, when in ASCII alone
        std::uint32_t mLoweredEnd = kNotAscii;
    };
    std::string mMark;
    std::string mTexts;
    std::string mLowered; // the ASCII names, lowered
    std::vector<Preset> mPresets; // by key
    std::vector<std::pair<std::int64_t, std::int64_t>> mTagLinks; // (preset key, tag key), by preset key
    std::vector<std::pair<std::int64_t, std::string>> mTags;     // (tag key, folded name), by key
};

} // namespace Velquin::JuceVelquinLib
