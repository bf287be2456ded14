#pragma once
// What the first searches of a freshly opened catalogue need, read ahead on a thread and a connection of
// their own so that the first keystroke does not wait for it: the presets' held texts, then the keys of the
// listed presets in the ranks of the list's order. Both are read as of the catalogue's change mark that
// the owner gives; the owner takes them only while its connection still sees that mark. The job runs at a
// low priority: it gives way to the message thread, which reads a part itself when it needs one that is
// not ready.
// Thread: made, asked and destroyed on one thread (the message thread); it reads on its own (the texts on
// two threads and connections at once), and calls ready there once both parts are done (and texts-ready
// once the texts are, when an order follows).
#include "jucevelquinlib/src/PresetBrowser/SearchTexts.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib {

// The presets of an order: keys by rank (rank i + 1 at index i), and the same pairs by key.
struct PreparedOrder
{
    bool mRead = false; // false: it could not be read
    std::vector<std::int64_t> mByRank;
    std::vector<std::int64_t> mKeys;  // ascending
    std::vector<std::int64_t> mRanks; // of mKeys
};

// (key, rank) pairs sorted by key, split into the keys and their ranks.
void SplitRanksByKey(std::vector<std::pair<std::int64_t, std::int64_t>> byKey, std::vector<std::int64_t>& keys,
                     std::vector<std::int64_t>& ranks);

// Gives the calling thread the browser's jobs' lower priority: most of a shared processor is the message thread's.
// Thread: a job's own thread.
void LowerJobThreadPriority();

class SearchPreparation
{
public:
    struct Request
    {
        std::string mPath;
        std::string mLibrary;
        std::string mMark;        // the owner's change mark when it asked
        bool mTexts = true;       // read the held texts
        std::string mOrderSelect; // selects the listed presets' keys in rank order; empty: no order
        std::function<void()> mBeforeReading; // on the job's thread before it reads (tests hold it there)
        std::function<void()> mTextsReady;    // on the job's thread once the texts are done, when an order follows
        std::function<void()> mReady;         // on the job's thread once both parts are done
    };

    explicit SearchPreparation(Request request);
    // Cancels and waits for the job.
    ~SearchPreparation();
    SearchPreparation(const SearchPreparation&) = delete;
    SearchPreparation& operator=(const SearchPreparation&) = delete;

    const std::string& GetMark() const { return mRequest.mMark; }
    // The part was asked for and not taken yet.
    bool HasTexts() const { return mTexts.valid(); }
    bool HasOrder() const { return mOrder.valid(); }
    bool IsTextsReady() const { return Ready(mTexts); }
    bool IsOrderReady() const { return Ready(mOrder); }
    // Take the part, waiting for it when it is not ready; false when it could not be read.
    bool TakeTexts(SearchTexts& texts);
    bool TakeOrder(PreparedOrder& order);
    // Stops the running statement and what follows it. Does not wait.
    void Cancel();
    // The job's thread has nothing left to do: destroying waits for nothing.
    bool IsFinished() const { return mFinished.load(); }

private:
    template <typename T>
    static bool Ready(const std::future<T>& part)
    {
        return part.valid() && part.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    void Run();
    // The texts, read in two shares on two connections at once; false when they could not be read.
    bool ReadTextsInShares(Database& db, SearchTexts& texts);

    Request mRequest;
    std::atomic<bool> mCancel{false};
    std::atomic<bool> mFinished{false};
    std::mutex mLock;
    std::unique_ptr<Database> mDb; // made and used on the job's thread; interrupted from the owner's under mLock
    // An empty SearchTexts (no mark) or order stands for a part that could not be read.
    std::promise<SearchTexts> mTextsRead;
    std::promise<PreparedOrder> mOrderRead;
    std::future<SearchTexts> mTexts;
    std::future<PreparedOrder> mOrder;
    std::thread mThread; // started once the rest is made
};

} // namespace Velquin::JuceVelquinLib
