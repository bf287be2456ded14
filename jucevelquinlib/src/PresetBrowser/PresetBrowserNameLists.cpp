// The name lists' own connection: opened, its statements prepared and their lists read off the message
// thread when the browser opens, then read through by the message thread's name lists, which keep what
// they read while the catalogue stays as it was.
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"

#include <chrono>
#include <set>
#include <string_view>
#include <unordered_set>

namespace Velquin::JuceVelquinLib {

namespace {

// Moved by every commit of another connection to the main file; the lists' connection writes nothing.
const char* const kListsDataVersion = "PRAGMA main.data_version";
// At most this many lists are kept (a list per pack for the types of each pack): then they start again.
constexpr std::size_t kKeptNameListsMax = 64;

// A list's statement and values as one key.
std::string KeptNameListKey(const std::string& query, const SqlValues& values)
{
    std::string key = query;
    for (const SqlValue& value : values)
    {
        key += '\0';
        if (const auto* number = std::get_if<std::int64_t>(&value))
            key += "i" + std::to_string(*number);
        else if (const auto* text = std::get_if<std::string>(&value))
            key += "s" + std::to_string(text->size()) + ":" + *text;
        else
            key += "n";
    }
    return key;
}

// A list's names once each, where each first came.
void KeepFirstOfEachListedName(std::vector<std::string>& names)
{
    if (names.size() < 2)
        return;
    // The views stay valid: nothing moves until every name was seen.
    std::unordered_set<std::string_view> seen;
    seen.reserve(names.size());
    std::vector<bool> again(names.size(), false);
    bool any = false;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!seen.insert(names[i]).second)
            any = again[i] = true;
    if (!any)
        return;
    std::vector<std::string> kept;
    kept.reserve(seen.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!again[i])
            kept.push_back(std::move(names[i]));
    names = std::move(kept);
}

} // namespace

void PresetBrowserController::PrepareNameListsAhead()
{
    mNameLists.mWanted = true;
    if (mNameLists.mDb || mNameLists.mAhead.valid() || mNameLists.mGathered != nullptr ||
        mModel.GetCatalogueStatus().mProblem != CatalogueProblem::None)
        return;
    // The lists the browser, its toolbars, INFO and the save dialog show for this product, gathered without
    // being read. A catalogue still without the name indexes lists through the model's connection (its
    // groups are temporary tables there); so do the styles and tags without the link indexes.
    const std::int32_t product = mProductIndex;
    const std::int32_t instrument = product == 1 ? kAnyInstrument : product;
    const std::int32_t category = GetProductCategory(product);
    std::vector<std::pair<std::string, SqlValues>> gathered;
    mNameLists.mGathered = &gathered;
    NameListSource();
    if (mNameIndexed)
    {
        for (const std::int32_t factory : {0, 1, 2})
            GetPackNames(factory);
        for (const std::int32_t factory : {1, 2})
            GetPackNamesOfInstrument(factory, 2, instrument);
        GetPackNamesOfInstrument(2, 2, product);
        GetTypesOfPack(2, std::string(), 2, product);
        for (const std::int32_t shown : {0, category})
            GetTypeNames(shown);
    }
    if (mLinksIndexed)
        for (const std::int32_t shown : {0, category})
        {
            GetCharacteristicNames(shown);
            GetTagNames(shown);
        }
    mNameLists.mGathered = nullptr;
    std::vector<std::pair<std::string, std::pair<std::string, SqlValues>>> statements;
    std::set<std::string> keys;
    for (auto& statement : gathered)
        if (std::string key = KeptNameListKey(statement.first, statement.second); keys.insert(key).second)
            statements.emplace_back(std::move(key), std::move(statement));
    if (statements.empty())
        return;
    mNameLists.mOpening = mModel.GetDatabase().GetOpenings();
    mNameLists.mAhead = std::async(std::launch::async, [path = mDatabasePath, library = mLibraryName,
                                                        cancel = mNameLists.mCancel,
                                                        statements = std::move(statements)] {
        LowerJobThreadPriority();
        NameListsAhead ahead;
        ahead.mDb = std::make_unique<Database>(path, library, IntegrityCheck::None);
        std::string version;
        if (ahead.mDb->execute(kListsDataVersion, SqlValues{}, SingleStringCallback, &version) != kSqliteOk)
            return ahead;
        // Read after the version: a commit meanwhile makes them older than they are, and they are read again.
        for (const auto& [key, statement] : statements)
        {
            if (cancel->load())
                break;
            KeptNameList list{version, {}};
            if (ahead.mDb->execute(statement.first, statement.second, StringListCallback, &list.mNames) == kSqliteOk)
            {
                KeepFirstOfEachListedName(list.mNames);
                ahead.mKept.emplace(key, std::move(list));
            }
        }
        return ahead;
    });
}

void PresetBrowserController::PrepareNameListsSoon()
{
    mNameLists.mWanted = true;
    mNameLists.mPosted = juce::MessageManager::callAsync([this, alive = mAlive] {
        if (!*alive)
            return;
        mNameLists.mPosted = false;
        PrepareNameListsAhead();
    });
    if (!mNameLists.mPosted)
        PrepareNameListsAhead();
}

bool PresetBrowserController::IsNameListPreparationPending() const
{
    return mNameLists.mPosted || (mNameLists.mAhead.valid() &&
                                   mNameLists.mAhead.wait_for(std::chrono::seconds(0)) != std::future_status::ready);
}

Database* PresetBrowserController::NameListDatabase()
{
    Database& model = mModel.GetDatabase();
    if (&Db() != &model || mModel.GetCatalogueStatus().mProblem != CatalogueProblem::None)
        return nullptr;
    if (!mNameLists.mDb && mNameLists.mAhead.valid() &&
        mNameLists.mAhead.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    {
        try
        {
            NameListsAhead ahead = mNameLists.mAhead.get();
            mNameLists.mDb = std::move(ahead.mDb);
            mNameLists.mKept = std::move(ahead.mKept);
        }
        catch (const std::exception& e)
        {
            CLog::Log(LogChannel::kDatabase, CLog::kError, "The name lists' connection failed: ", e.what());
        }
        // A connection that cannot open is not tried again: the lists read through the model's.
        if (mNameLists.mDb && !mNameLists.mDb->IsOpen())
            mNameLists.mDb.reset();
        mNameLists.mWanted = mNameLists.mDb != nullptr;
    }
    // The catalogue was opened again (rebuilt): the connection reads a file that is no longer it.
    if (mNameLists.mDb && mNameLists.mOpening != model.GetOpenings())
    {
        mNameLists.mDb.reset();
        mNameLists.mKept.clear();
    }
    // The model's own writes not yet committed are its connection's alone.
    return mNameLists.mDb && !model.InTransaction() ? mNameLists.mDb.get() : nullptr;
}

void PresetBrowserController::ReadNameList(const std::string& query, const SqlValues& values,
                                           std::vector<std::string>& names, bool mainTablesOnly)
{
    // A job's look-ups (on a connection of their own) touch none of this.
    const bool model = &Db() == &mModel.GetDatabase();
    if (model && mNameLists.mGathered != nullptr)
    {
        if (mainTablesOnly)
            mNameLists.mGathered->emplace_back(query, values);
        return;
    }
    if (Database* lists = mainTablesOnly && model ? NameListDatabase() : nullptr)
    {
        std::string version;
        if (lists->execute(kListsDataVersion, SqlValues{}, SingleStringCallback, &version) == kSqliteOk)
        {
            std::string key = KeptNameListKey(query, values);
            const auto kept = mNameLists.mKept.find(key);
            if (kept != mNameLists.mKept.end() && kept->second.mVersion == version)
            {
                names = kept->second.mNames;
                return;
            }
            KeptNameList list{version, {}};
            if (lists->execute(query, values, StringListCallback, &list.mNames) == kSqliteOk)
            {
                KeepFirstOfEachListedName(list.mNames);
                names = list.mNames;
                if (mNameLists.mKept.size() >= kKeptNameListsMax)
                    mNameLists.mKept.clear();
                mNameLists.mKept[std::move(key)] = std::move(list);
                return;
            }
        }
    }
    Db().execute(query, values, StringListCallback, &names);
    KeepFirstOfEachListedName(names);
    // A browser whose name lists' connection went (or was never made) makes it again, off this list.
    if (mainTablesOnly && model && mNameLists.mWanted && !mNameLists.mDb)
        PrepareNameListsAhead();
}

} // namespace Velquin::JuceVelquinLib
