#include "jucevelquinlib/src/PresetBrowser/SearchPreparation.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include <sys/resource.h>
#include <unistd.h>

namespace Velquin::JuceVelquinLib {

namespace {

// The nice value of the job's thread: most of a shared processor is the message thread's, and the job
// still ends soon on a busy machine.
constexpr int kLowPriority = 10;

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
            if (!texts.Load(db, mRequest.mMark, &mCancel))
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
