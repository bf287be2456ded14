#include "jucevelquinlib/src/PresetBrowser/SearchPreparation.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

#include <sys/resource.h>
#include <unistd.h>

namespace Velquin::JuceVelquinLib {

namespace {

// The nice value of the job's thread: most of a shared processor is the message thread's, and the job
// still ends soon on a busy machine.
constexpr int kLowPriority = 10;

// Below this span of keys one connection is as quick: while the opening still holds a processor, the
// half that shares it waits.
constexpr std::int64_t kKeysWorthASecondConnection = 20000;

struct OrderReading
{
    std::vector<std::int64_t>* mByRank;
    const std::atomic<bool>* mCancel;
};

int OrderKeyCallback(void* context, const Database::Row& row)
{
    auto& reading = *static_cast<OrderReading*>(context);
    if (reading.mCancel->load(std::memory_order_relaxed))
        return 1;
    reading.mByRank->push_back(row.Integer(0));
    return 0;
}

} // namespace

void SplitRanksByKey(std::vector<std::pair<std::int64_t, std::int64_t>> byKey, std::vector<std::int64_t>& keys,
                     std::vector<std::int64_t>& ranks)
{
    std::sort(byKey.begin(), byKey.end());
    keys.clear();
    ranks.clear();
    keys.reserve(byKey.size());
    ranks.reserve(byKey.size());
    for (const auto& [key, rank] : byKey)
    {
        keys.push_back(key);
        ranks.push_back(rank);
    }
}

SearchPreparation::SearchPreparation(Request request)
    : mRequest(std::move(request))
{
    if (mRequest.mTexts)
        mTexts = mTextsRead.get_future();
    if (!mRequest.mOrderSelect.empty())
        mOrder = mOrderRead.get_future();
    mThread = std::thread([this] { Run(); });
}

SearchPreparation::~SearchPreparation()
{
    Cancel();
    if (mThread.joinable())
        mThread.join();
}

void SearchPreparation::Cancel()
{
    const std::lock_guard<std::mutex> lock(mLock);
    mCancel.store(true);
    // An order's sort delivers no row before it ends.
    if (mDb)
        mDb->Interrupt();
}


bool SearchPreparation::TakeTexts(SearchTexts& texts)
{
    if (!mTexts.valid())
        return false;
    SearchTexts read = mTexts.get();
    if (read.GetMark().empty())
        return false;
    texts = std::move(read);
    return true;
}

bool SearchPreparation::TakeOrder(PreparedOrder& order)
{
    if (!mOrder.valid())
        return false;
    PreparedOrder read = mOrder.get();
    if (!read.mRead)
        return false;
    order = std::move(read);
    return true;
}

void LowerJobThreadPriority()
{
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kLowPriority);
}

bool SearchPreparation::ReadTextsInShares(Database& db, SearchTexts& texts)
{
    // The later half of the keys on a second connection at the same time: a keystroke just after an
    // opening waits for the whole read, and by then the opening leaves a processor idle.
    std::pair<std::int64_t, std::int64_t> keys{0, -1}; // the lowest and the highest
    db.executeRows("SELECT (SELECT MIN(key_id) FROM Preset_Id), (SELECT MAX(key_id) FROM Preset_Id)", {},
                   +[](void* context, const Database::Row& row) {
                       *static_cast<std::pair<std::int64_t, std::int64_t>*>(context) = {row.Integer(0), row.Integer(1)};
                       return 0;
                   },
                   &keys);
    if (keys.second - keys.first < kKeysWorthASecondConnection)
        return texts.Load(db, mRequest.mMark, &mCancel);
    const SearchTexts::Share mine{INT64_MIN, keys.first + (keys.second - keys.first) / 2, false};
    const SearchTexts::Share theirs{mine.mLast + 1, INT64_MAX, true};
    auto later = std::async(std::launch::async, [this, theirs]() -> std::optional<SearchTexts> {
        LowerJobThreadPriority();
        try
        {
            Database helper(mRequest.mPath, mRequest.mLibrary, IntegrityCheck::None);
            helper.SetStopsQuiet(true);
            SearchTexts share;
            if (share.LoadShare(helper, theirs, &mCancel))
                return share;
        }
        catch (const std::exception& e)
        {
            CLog::Log(LogChannel::kDatabase, CLog::kWarning, "The search texts' second connection failed: ", e.what());
        }
        return std::nullopt;
    });
    const bool read = texts.LoadShare(db, mine, &mCancel);
    std::optional<SearchTexts> rest = later.get();
    // Without the second connection the job reads the rest itself.
    if (read && !rest && !mCancel.load())
        if (SearchTexts share; share.LoadShare(db, theirs, &mCancel))
            rest = std::move(share);
    if (!read || !rest)
        return false;
    texts.Join(std::move(*rest), mRequest.mMark);
    return true;
}

void SearchPreparation::Run()
{
    bool textsSet = false;
    bool orderSet = false;
    try
    {
        LowerJobThreadPriority();
        if (mRequest.mBeforeReading)
            mRequest.mBeforeReading();
        // A connection of its own: the message thread's statements never wait for these reads.
        {
            auto opened = std::make_unique<Database>(mRequest.mPath, mRequest.mLibrary, IntegrityCheck::None);
            const std::lock_guard<std::mutex> lock(mLock);
            if (!mCancel.load())
                mDb = std::move(opened);
        }
        if (!mDb)
            throw std::runtime_error("cancelled");
        Database& db = *mDb;
        db.SetStopsQuiet(true);
        if (mRequest.mTexts)
        {
            SearchTexts texts;
            if (!ReadTextsInShares(db, texts))
                texts = SearchTexts();
            textsSet = true;
            mTextsRead.set_value(std::move(texts));
            if (mRequest.mTextsReady && !mRequest.mOrderSelect.empty() && !mCancel.load())
                mRequest.mTextsReady();
        }
        if (!mRequest.mOrderSelect.empty() && !mCancel.load())
        {
            PreparedOrder order;
            OrderReading reading{&order.mByRank, &mCancel};
            order.mRead = db.executeRows(mRequest.mOrderSelect, {}, OrderKeyCallback, &reading) == kSqliteOk;
            if (order.mRead)
            {
                std::vector<std::pair<std::int64_t, std::int64_t>> byKey; // (key, rank)
                byKey.reserve(order.mByRank.size());
                for (std::size_t i = 0; i < order.mByRank.size(); ++i)
                    byKey.emplace_back(order.mByRank[i], static_cast<std::int64_t>(i + 1));
                SplitRanksByKey(std::move(byKey), order.mKeys, order.mRanks);
            }
            orderSet = true;
            mOrderRead.set_value(std::move(order));
        }
    }
    catch (const std::exception& e)
    {
        // The searches read what they need themselves.
        if (!mCancel.load())
            CLog::Log(LogChannel::kDatabase, CLog::kError, "The search texts could not be read ahead: ", e.what());
    }
    {
        const std::lock_guard<std::mutex> lock(mLock);
        mDb.reset();
    }
    if (mRequest.mTexts && !textsSet)
        mTextsRead.set_value(SearchTexts());
    if (!mRequest.mOrderSelect.empty() && !orderSet)
        mOrderRead.set_value(PreparedOrder());
    if (mRequest.mReady && !mCancel.load())
        mRequest.mReady();
    mFinished.store(true);
}

} // namespace Velquin::JuceVelquinLib
