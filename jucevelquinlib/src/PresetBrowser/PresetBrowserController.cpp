/*
 * Drives the preset browser: it ties the filter panes, the search text, the result list and the
 * playlists to a preset database that other running instances may change too. Views are attached
 * through SetPresetBrowser and SetToolbar and let go by SetBrowserAttached(false). Timer 0 follows
 * this instance's update job and afterwards polls two status rows to notice foreign changes or a
 * scan left unfinished, while the other timers do delayed single tasks. Background jobs use a
 * connection of their own, which Db() picks by thread. The SQL helpers build WHERE clauses piece
 * by piece for the queries.
 */
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/SysPaths.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserConstants.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <locale>
#include <stdexcept>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace Velquin::JuceVelquinLib {

namespace {

// Both pointers are thread-local: a job that sets one changes what Db() or Walk() returns on its
// own thread and nowhere else.
thread_local Database* tJobDatabase = nullptr;
thread_local WalkKeys* tWalkKeys = nullptr;

// Instrument keys that BuildExcludedInstrumentsCondition turns into SQL. They also affect the
// number CountProductPresets returns.
const std::vector<std::int32_t> kExcludedInstruments = {16, 18};
// Present once the legacy playlist file was imported (or found missing).
constexpr char kLegacyPlaylistPreference[] = "LegacyPlaylistAlreadyLoaded";

} // namespace

// ------------------------------------------------------------------------------------- free functions

void AppendCondition(std::ostringstream& stream, const std::string& condition)
{
    // Optional filters can be passed on unconditionally, because an empty condition adds neither
    // text nor keyword.
    if (condition.empty())
        return;
    // The stream must hold nothing but the WHERE clause, since its write position decides the
    // keyword: adding "a" and then "b" to an empty stream gives " WHERE a AND b". A condition
    // containing OR needs its own parentheses, as AND binds tighter.
    stream << (stream.tellp() <= 0 ? " WHERE " : " AND ") << condition;
}

// Text and bound values grow together in the same order, so the n-th placeholder still meets the
// n-th value. A condition without text is skipped along with its values.
void AppendCondition(SqlText& where, const SqlText& condition)
{
    if (condition.mText.empty())
        return;
    where.mText += (where.mText.empty() ? " WHERE " : " AND ") + condition.mText;
    where.mValues.insert(where.mValues.end(), condition.mValues.begin(), condition.mValues.end());
}

// Resolves symbolic links and relative parts so that one file has one spelling. This works only
// for a path that exists; otherwise the text is kept as given.
std::string NormalizePath(const std::string& path)
{
    std::error_code error;
    const fs::path canonical = fs::canonical(fs::path(path), error);
    std::string result = error ? path : canonical.generic_string();
    // A leading drive letter is raised to upper case, so "c:/x" and "C:/x" compare equal.
    if (result.size() >= 3 && result[1] == ':' && (result[2] == '\\' || result[2] == '/'))
        result[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(result[0])));
    return result;
}

// Whole seconds only: two saves within the same second give the same time. The fallback is
// returned when the file cannot be queried or its time lies before 1970, which the unsigned result
// could not express.
std::uint64_t GetFileTimeInSeconds(const std::string& path, std::uint64_t fallback)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0 || info.st_mtime < 0)
        return fallback;
    return static_cast<std::uint64_t>(info.st_mtime);
}

// Go by the return value, not the name: true means the name passed the tests. An empty name, a
// listed device name in any letter case, and a name that starts or ends with a space or dot give
// false. "con" gives false, while "CON.txt" gives true because the whole name is compared.
bool IsReservedFileName(const std::string& name)
{
    if (name.empty())
        return false;
    std::string upper = name;
    // The classic locale keeps the comparison independent of the user's language settings, where
    // case rules for letters such as i can differ.
    const std::locale& locale = std::locale::classic();
    for (char& c : upper)
        c = std::toupper(c, locale);
    static const std::set<std::string> reserved = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                                   "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                                   "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
    if (reserved.count(upper) != 0)
        return false;
    for (char end : {name.front(), name.back()})
        if (end == ' ' || end == '.')
            return false;
    return true;
}

// Asks the manager for the controller itself, where PeekBrowserController goes through
// PeekPresetBrowserController. Null comes back for a null manager, for one without a controller,
// and for a controller of another type.
PresetBrowserController* RequestBrowserController(IPresetManager* manager)
{
    return manager != nullptr && manager->HasPresetBrowserController()
               ? dynamic_cast<PresetBrowserController*>(&manager->GetPresetBrowserController())
               : nullptr;
}

PresetBrowserController* PeekBrowserController(const IPresetManager* manager)
{
    return manager != nullptr ? dynamic_cast<PresetBrowserController*>(manager->PeekPresetBrowserController())
                              : nullptr;
}

// A deferred browser counts as reachable although PeekBrowserController may still return null, so
// a true result does not promise a pointer from there.
bool CanReachBrowserController(const IPresetManager* manager)
{
    return manager != nullptr && (manager->IsPresetBrowserDeferred() || PeekBrowserController(manager) != nullptr);
}

// ------------------------------------------------------------------------------------- life

PresetBrowserController::PresetBrowserController(const std::string& databasePath, IPresetManager* presetManager,
                                                 const std::vector<std::string>& instrumentNames,
                                                 const std::string& libraryName, DatabaseClock clock)
    : mPresetManager(presetManager)
    , mModel(databasePath, instrumentNames, libraryName, std::move(clock))
    , mDatabasePath(databasePath)
    , mLibraryName(libraryName)
    , mProductIndex(GetCurrentProductIndex())
    , mIsEffectProduct(IsCurrentProductAnEffect())
{
}

// The order matters: first the alive flag, then the deletion job, then the jobs that may be cut
// short, then the timers, and last the update job. The timers go before the wait so that no new
// tick is scheduled while members are being torn down.
PresetBrowserController::~PresetBrowserController()
{
    // Counts on their way find the controller gone; the job stops at its running statement's next step.
    *mAlive = false;
    // A deletion still on its job is finished first: what the user deleted stays deleted.
    mDeletionJob.reset();
    mNameLists.mCancel->store(true);
    mCountJob.reset();
    mRowsJob.reset();
    mPanesJob.reset();
    mPreparation.reset();
    mRetired.clear();
    stopTimer(0);
    stopTimer(1);
    stopTimer(2);
    stopTimer(3);
    if (mUpdateJob.valid())
    {
        mCancelUpdate.store(true);
        // wait() and not get(): an exception stored by the job would be rethrown by get(), and
        // leaving a destructor that way ends the program.
        mUpdateJob.wait();
    }
    // The job may have started timer 2 from its thread just before it ended.
    stopTimer(2);
}

// Must be created on the job's own thread, and the database must outlive it. The destructor resets
// the pointer to null instead of restoring an earlier one, so these scopes must not be nested on
// one thread.
PresetBrowserController::JobConnection::JobConnection(Database& database)
{
    tJobDatabase = &database;
}

PresetBrowserController::JobConnection::~JobConnection()
{
    tJobDatabase = nullptr;
}

// Each call opens a separate connection, so a job does not share the model's connection with the
// main thread. The negative cache size is in KiB: -16384 allows 16 MiB. The caller owns the result
// and makes it current with JobConnection.
std::unique_ptr<Database> PresetBrowserController::OpenJobConnection() const
{
    auto db = std::make_unique<Database>(mDatabasePath, mLibraryName, IntegrityCheck::None);
    // As the model's connection: a menu reads every preset.
    db->execute("PRAGMA main.cache_size = -16384");
    return db;
}

// Lets the same query code run on either side: a thread inside a JobConnection gets that
// connection, any other thread gets the model's.
Database& PresetBrowserController::Db()
{
    return tJobDatabase ? *tJobDatabase : mModel.GetDatabase();
}

WalkKeys* PresetBrowserController::Walk()
{
    return tWalkKeys;
}

// Makes keys available to Walk() on this thread until the scope ends; outside a scope Walk()
// returns null. As with JobConnection, an inner scope would leave null behind for the outer one.
PresetBrowserController::WalkScope::WalkScope(WalkKeys& keys)
{
    tWalkKeys = &keys;
}

PresetBrowserController::WalkScope::~WalkScope()
{
    tWalkKeys = nullptr;
}

std::string PresetBrowserController::GetPresetsRoot() const
{
    return GetFolderPath(mDatabasePath);
}

// Throws while there is no playlist controller, which includes the time after
// CreatePlaylistController has failed. Code that can do without playlists tests
// mPlaylistController directly.
IPlaylistController& PresetBrowserController::GetPlaylistController()
{
    if (!mPlaylistController)
    {
        CLog::Log(LogChannel::kInit, CLog::kError, "PresetBrowserController : PlaylistController not initialized yet !");
        VTHROW("The playlist controller is notinitialized yet.");
    }
    return *mPlaylistController;
}

void PresetBrowserController::CreatePlaylistController(IPresetManager& host)
{
    // The old controller is destroyed before the new one is built, so the two never coexist.
    // Clearing mPlaylistFileRead lets LoadLegacyPlaylists read the playlist file again for the new
    // one. If construction throws, the pointer stays null and playlist work is skipped.
    mPlaylistController.reset();
    mPlaylistFileRead = false;
    mPlaylistFolder.clear();
    try
    {
        mPlaylistController =
            std::make_unique<PlaylistController>(mDatabasePath, &host, this, mLibraryName, mUserDataFolder);
        mPlaylistFolder = mPlaylistController->GetPlaylistFolder();
    }
    catch (const std::exception& e)
    {
        // The browser works without playlists.
        CLog::Log(LogChannel::kDatabase, CLog::kError, "Cannot create the playlists: ", e.what());
    }
}

void PresetBrowserController::WaitForUpdateJob()
{
    // get() rethrows what the job threw and leaves the future invalid, so a later tick of timer 0
    // goes straight to its polling part.
    if (mUpdateJob.valid())
        mUpdateJob.get();
}

// ------------------------------------------------------------------------------------- timers

bool PresetBrowserController::IsClaimHeld(int code, const std::string& previous, std::uint64_t timestamp) const
{
    // A status that could not be read counts as held: this instance would rather wait than scan
    // beside another one.
    if (code != kSqliteOk)
        return true;
    if (previous == "0")
        return false;
    // The age is taken as a distance in either direction, because clocks can be set back. With a
    // stamp of 100 and a clock at 40 the age is 60, where a plain unsigned subtraction would wrap
    // to a huge number and make the claim look expired.
    const std::uint64_t now = mModel.Now();
    const std::uint64_t age = now > timestamp ? now - timestamp : timestamp - now;
    return age < kUpdateClaimLifetime;
}

// Timer 1 loads the chosen row, timer 2 reads playlists, timer 3 checks a file after opening, and
// what remains is timer 0. Exceptions end here in the log, so a failing query costs one tick and
// does not reach the timer's caller.
void PresetBrowserController::timerCallback(int timerID)
{
    try
    {
        if (timerID == 1)
        {
            stopTimer(1);
            // Has to be read before ClearPendingRow, which would wipe the evidence that the user
            // had asked for a particular preset.
            const bool asked = mModel.mPendingRow != -1 || mModel.mPendingKeyId != 0;
            bool dropped = false;
            const std::int32_t pending = mModel.FindPendingRow(dropped);
            mModel.ClearPendingRow();
            if (pending >= 0)
            {
                const PresetRow& chosen = mModel.mRows[static_cast<std::size_t>(pending)];
                mModel.SetSelectedPreset(chosen.mId, chosen.mFilePath, pending);
            }
            if (dropped)
            {
                // The list no longer holds the chosen preset: refused, and the list shows the current one.
                CLog::Log(LogChannel::kPreset, CLog::kNotice,
                          "The preset chosen before the list was refreshed is no longer listed; nothing is loaded");
                if (mPresetBrowser)
                    mPresetBrowser->SelectCurrentPresetRow();
                return;
            }
            // The current row is used only if nothing was asked for. With current row 4 and a
            // request that was not found, the result is -1 and nothing is loaded, instead of row 4
            // which the user did not choose.
            const std::int32_t row = pending >= 0 ? pending : (asked ? -1 : mModel.mCurrentRow);
            if (row != -1)
                LoadPresetAtRow(row);
            return;
        }
        if (timerID == 3)
        {
            CheckFileAfterOpening();
            return;
        }
        if (timerID == 2)
        {
            stopTimer(2);
            // If an update is still running, the playlists are left to timer 0, which calls
            // LoadLegacyPlaylists once it sees the update finished.
            if (!mUpdateInProgress.load())
                LoadLegacyPlaylists();
            return;
        }

        // Timer 0: the own job, then the other instances' changes.
        if (mUpdateJob.valid())
        {
            // Waits at most a millisecond so the interface stays responsive. While the job runs,
            // the tick shows the presets found so far and returns before the status rows are
            // polled.
            if (mUpdateJob.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            {
                if (mPresetsChanged.load())
                {
                    UpdateSmartFilledControllers(false);
                    mPresetsChanged.store(false);
                    UpdatePresetList(true, true);
                }
                return;
            }
            // Fetching the result empties the future, so the next tick takes the polling path. An
            // exception from the job surfaces here and goes to the handlers below.
            mUpdateJob.get();
            UpdateSmartFilledControllers(false);
            UpdatePresetList(true, true);
            mPresetsChanged.store(false);
            PrepareSearchesSoon();
            // From here on the timer only watches for other instances, and every five seconds is
            // enough.
            startTimer(0, 5000);
            return;
        }
        if (mPresetsChanged.load())
        {
            UpdateSmartFilledControllers(false);
            mPresetsChanged.store(false);
            UpdatePresetList(true, true);
            return;
        }

        std::string counter;
        std::uint64_t counterTime = 0;
        const bool counterRead = mModel.GetStatus(kStatusUpdateCounter, counter, counterTime) == kSqliteOk;
        // A failed read is not taken as a change; only a counter that was read and differs from
        // the last one seen counts.
        bool changed = counterRead && counter != mLastUpdateCounter;
        std::string update;
        std::uint64_t updateTime = 0;
        const bool updateRead = mModel.GetStatus(kStatusDBUpdate, update, updateTime) == kSqliteOk;
        // Reached without a job of its own, so the update in progress belongs to another instance;
        // a status of "0" says it has released its claim. After a failed claim "0" proves nothing,
        // hence the last test.
        const bool finished = mUpdateInProgress.load() && updateRead && update == "0" && !mClaimFailed;

        // A scanner that stopped without releasing its claim: once the claim is old enough, this
        // instance takes it over and completes the synchronisation. So too when its own claim found
        // the file locked and nobody has scanned since.
        const bool claimable = update != "0" ? !IsClaimHeld(kSqliteOk, update, updateTime) : mClaimFailed;
        if (mUpdateInProgress.load() && updateRead && claimable)
        {
            std::string previous = "1";
            std::uint64_t stamp = 0;
            // The status read above is only a hint, since another instance may have claimed the
            // update in between. What TryBeginDBUpdate reports is therefore checked again before a
            // job is started.
            const int code = mModel.TryBeginDBUpdate(previous, stamp);
            if (!IsClaimHeld(code, previous, stamp))
            {
                CLog::Log(LogChannel::kDatabase, CLog::kWarning, "Taking over a stale database update claim");
                mClaimFailed = false;
                StartUpdateJob();
                return;
            }
        }

        std::vector<std::string> invalid;
        mModel.GetDatabase().execute("SELECT DISTINCT name FROM Instruments WHERE category_id IS NULL",
                                     StringListCallback, &invalid);
        if (!invalid.empty())
        {
            CLog::Log(LogChannel::kDatabase, CLog::kWarning, "Categories invalid, refresh instrument id on database.");
            mModel.AddInstruments(invalid, false);
            changed = true;
        }
        // The paths are collected first and repaired afterwards, so RefreshPresetVariation does
        // not write while the SELECT is still stepping through the same tables.
        std::vector<std::string> paths;
        mModel.GetDatabase().execute(
            "SELECT DISTINCT pi.file_path FROM Preset_Id pi INNER JOIN Instruments i ON i.key_id = pi.instrument_key "
            "INNER JOIN Variations v ON v.key_id = pi.instrument_variation_key_id WHERE v.name == 'Undefined' OR "
            "v.name == 'Dual' OR v.name == 'Split' OR v.name == 'Multi'",
            StringListCallback, &paths);
        for (const std::string& path : paths)
        {
            CLog::Log(LogChannel::kDatabase, CLog::kWarning, path, " with variations invalid : update on database.");
            RefreshPresetVariation(path);
        }
        if (paths.empty() && !changed && !finished)
            return;
        // After a failed read an empty text is stored, so the next counter that can be read
        // differs from it and causes one more refresh.
        mLastUpdateCounter = counterRead ? counter : std::string();
        AddAllVariations();
        UpdateSmartFilledControllers(false);
        if (finished)
        {
            // The flag must be cleared before LoadLegacyPlaylists, which returns at once while it
            // is set.
            mUpdateInProgress.store(false);
            UpdatePresetList(true, true);
            LoadLegacyPlaylists();
        }
        // Another instance changed the catalogue: the next searches' texts and order are read again.
        PrepareSearchesSoon();
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kDatabase, CLog::kError, "Exception catched in PresetBrowserController::timerCallback: ",
                  e.what());
    }
    catch (...)
    {
        CLog::Log(LogChannel::kDatabase, CLog::kError, "Unknown Exception catched in PresetBrowserController::timerCallback");
    }
}

// ------------------------------------------------------------------------------------- list hooks

void PresetBrowserController::ClearAllFilters(bool refilter)
{
    ClearFilterSelections();
    if (refilter)
        UpdatePresetList(true, true);
    // Comes last so that it uses the current row as the list update left it.
    if (mPresetBrowser)
        mPresetBrowser->SelectResultRow(mModel.mCurrentRow, true);
}

// Empties the search and the four panes that HasActiveFilter looks at; the tags pane keeps its
// selection. The list is not queried again here, which is left to the caller, as ClearAllFilters
// does when asked to refilter.
void PresetBrowserController::ClearFilterSelections()
{
    mPendingSearch = {};
    mSearchText.clear();
    for (SmartFilledController* pane : {static_cast<SmartFilledController*>(&mPacksController), &mTypesController,
                                         static_cast<SmartFilledController*>(&mCharacteristicsController),
                                         &mVariationsController})
    {
        pane->mSelected.clear();
        if (pane->mView)
            pane->mView->SetContent(pane->mValues, nullptr, true);
    }
    if (mPresetBrowser)
    {
        if (SearchBarView* bar = mPresetBrowser->GetSearchBar())
        {
            bar->ClearText();
            bar->ClearProposals();
        }
        // The bar's tokens follow the emptied panes.
        SyncSearchBarTokens();
        if (PresetBrowserResultListHeader* header = mPresetBrowser->GetResultListHeader())
            header->SwitchOffFavorites();
    }
}

// ------------------------------------------------------------------------------------- views

void PresetBrowserController::SetToolbar(BrowserToolbarPreset* toolbar)
{
    if (!toolbar)
        throw std::runtime_error("Failed to load toolbar browser");
    mToolbar = toolbar;
}

void PresetBrowserController::DetachToolbar(BrowserToolbarPreset* toolbar)
{
    // Only the toolbar in use can detach itself: if a new one was set before the old one goes
    // away, the new one stays.
    if (mToolbar == toolbar)
        mToolbar = nullptr;
}

void PresetBrowserController::SetPresetBrowser(PresetBrowser* browser)
{
    if (!browser)
        throw std::runtime_error("Failed to load preset browser");
    // The views are borrowed, not owned. SetBrowserAttached(false) must drop these pointers before
    // the views are destroyed. A pane the browser lacks is skipped and its controller's view left
    // unchanged.
    mPresetBrowser = browser;
    const std::pair<SmartFilledController*, const char*> panes[] = {
        {&mPacksController, "Packs Filter"},
        {&mTypesController, "Types Filter"},
        {&mCharacteristicsController, "Characteristics Filter"},
        {&mVariationsController, "Variations Filter"},
    };
    for (const auto& [controller, name] : panes)
    {
        SmartFilledComponent* pane = browser->FindFilterPane(name);
        if (!pane)
            continue;
        // Greyed out until the next list query refreshes the panes.
        pane->SetGreyedOut(true);
        pane->SetFilterController(controller);
        controller->mView = pane;
        pane->SetContent(controller->mValues, nullptr, false);
    }
    mPlaylistsPane = browser->FindPlaylistsPane("Playlists Filter");
}

std::uint64_t PresetBrowserController::CountPresets()
{
    std::uint64_t count = 0;
    mModel.GetDatabase().execute("SELECT COUNT(key_id) FROM Preset_Id", SingleUnsignedCallback, &count);
    return count;
}

// Counts presets hidden in the browser too, since only the product condition is applied. Without
// instrument keys that condition is "(0=0)" and the count covers the whole table.
std::uint64_t PresetBrowserController::CountProductPresets()
{
    std::uint64_t count = 0;
    mModel.GetDatabase().execute("SELECT COUNT(pi.key_id) FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack "
                                 "WHERE " +
                                     BuildProductCondition(mModel.mInstrumentKeyIds, true),
                                 SingleUnsignedCallback, &count);
    return count;
}

// Looks at the search text in force; a typed search still held in mPendingSearch does not count
// yet.
bool PresetBrowserController::HasActiveFilter() const
{
    // One type alone is the usual state of the types pane, not a filter the user set.
    return mTypesController.GetSelectedItems().size() > 1 ||
           !mVariationsController.GetSelectedItems().empty() ||
           !mCharacteristicsController.GetSelectedItems().empty() || !mPacksController.GetSelectedItems().empty() ||
           !mSearchText.empty();
}

void PresetBrowserController::LoadLegacyPlaylists()
{
    if (mUpdateInProgress.load() || !mPlaylistController)
        return;
    std::string imported;
    // The import runs while the preference is absent. It is set afterwards even if the import
    // failed, so a failure is reported once and not at every start.
    if (mPresetManager && !mPresetManager->GetPreferenceText(kLegacyPlaylistPreference, imported))
    {
        if (!mPlaylistController->ImportPlaylistLegacy())
            OnLegacyPlaylistLoadFailed();
        mPresetManager->SetPreferenceFloat(kLegacyPlaylistPreference, 1.0f, false);
    }
    // Once per start, after the legacy import (which may have read it already): the playlist file
    // rebuilds the product's playlists.
    if (!mPlaylistFileRead)
    {
        // Set before the file is read, so an exception from InitFromFile does not lead to another
        // attempt on the next call.
        mPlaylistFileRead = true;
        if (!mPlaylistController->IsInitializedFromFile())
            mPlaylistController->InitFromFile();
    }
}

// ------------------------------------------------------------------------------------- fixed conditions

std::string PresetBrowserController::GetHiddenPresetsCondition(bool)
{
    return "(pi.hide_in_browser = 0)";
}

// For the keys 16 and 18 this gives "(pi.instrument_key!='16' AND pi.instrument_key!='18')". An
// empty list gives an empty text, which AppendCondition ignores.
std::string PresetBrowserController::BuildExcludedInstrumentsCondition()
{
    std::string text;
    for (std::int32_t index : kExcludedInstruments)
        text += (text.empty() ? "(" : " AND ") + std::string("pi.instrument_key!='") + std::to_string(index) + "'";
    return text.empty() ? text : text + ")";
}

// The keys 5 and 26 give "((pi.instrument_key='5') OR (pi.instrument_key='26' AND pi.mode=1))",
// followed by the exclusions if wanted. The quoted numbers still compare as numbers because the
// column has INTEGER affinity. Without keys the condition is always true and the exclusions are
// left out as well.
std::string PresetBrowserController::BuildProductCondition(const std::vector<std::string>& keys, bool withExclusions)
{
    if (keys.empty())
        return "(0=0)";
    std::string text;
    for (const std::string& keyText : keys)
    {
        // Keys are the program's own decimal product indexes; std::stoi refuses anything else.
        const int key = std::stoi(keyText);
        text += text.empty() ? "(" : " OR ";
        text += "(pi.instrument_key='" + std::to_string(key) + "'";
        if (key == 26)
            text += " AND pi.mode=1";
        text += ")";
    }
    text += ")";
    const std::string excluded = BuildExcludedInstrumentsCondition();
    if (withExclusions && !excluded.empty())
        text += " AND " + excluded;
    return text;
}

// ------------------------------------------------------------------------------------- small operations

void PresetBrowserController::SetSearchText(const std::string& text)
{
    // The caller's text takes the place of a typed search still waiting.
    mPendingSearch = {};
    // Only stores the text and records the statistic; the caller has to update the list for it to
    // take effect.
    mSearchText = text;
    if (mPresetManager)
        mPresetManager->IncrementStatistic("Filter Search", text);
}

PresetDataId PresetBrowserController::GetCurrentPresetId()
{
    return mPresetManager ? mPresetManager->GetCurrentPreset().mId : PresetDataId();
}

// Fills id and path even when it returns -1. A path together with -1 means that the preset is
// known but the present filters do not list it. A preset played from a playlist gets an empty path
// and so matches no row.
std::int32_t PresetBrowserController::FindCurrentPresetRow(PresetDataId& id, std::string& path)
{
    id = GetCurrentPresetId();
    path = id.mPlaylistPreset != 0 ? std::string() : FindPresetPath(id, true);
    if (path.empty())
        return -1;
    const std::vector<PresetRow>& rows = mModel.mRows;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].mFilePath == path)
            return static_cast<std::int32_t>(i);
    return -1;
}

// Fills an empty selection only, and only with a preset that is listed. SelectCurrentPreset, in
// contrast, replaces an existing selection and also accepts row -1.
void PresetBrowserController::SelectCurrentPresetIfNone()
{
    if (!mModel.mCurrentPresetId.mName.empty())
        return;
    PresetDataId id;
    std::string path;
    const std::int32_t row = FindCurrentPresetRow(id, path);
    if (row != -1)
        mModel.SetSelectedPreset(id, path, row);
}

void PresetBrowserController::SelectCurrentPreset()
{
    PresetDataId id;
    std::string path;
    const std::int32_t row = FindCurrentPresetRow(id, path);
    // A preset the browser loaded is its selection already: a step the user took since stays pending.
    if (!path.empty() && path == mModel.mCurrentPresetPath)
        return;
    mModel.SetSelectedPreset(id, path, row);
}

std::string PresetBrowserController::GetInstrumentName(const PresetDataId& id)
{
    return GetProductName(id.mInstrument);
}

std::string PresetBrowserController::GetPresetPathByKey(std::int64_t key)
{
    std::string path;
    mModel.GetDatabase().execute("SELECT file_path FROM Preset_Id WHERE key_id = ?", {key}, path);
    return path;
}

std::string PresetBrowserController::GetCurrentPresetCaption()
{
    return GetItemLabel() + ":\n" + "*" + GetCurrentPresetId().mName;
}

std::string PresetBrowserController::GetPresetCaption(std::int32_t, const std::string& name)
{
    // The star marks the current preset and the space keeps other names aligned with it. The match
    // is by name alone; the row argument is not used.
    return GetItemLabel() + ":\n" + (name == GetCurrentPresetId().mName ? "*" : " ") + name;
}

std::string PresetBrowserController::GetDefaultPresetPath()
{
    // With root R and product P the usual result is "R/P/Factory/Factory/Default"; for an effect
    // whose pane selects X by default it is "R/P/Factory/X/Default". An effect without an attached
    // browser gets the usual path.
    const std::string base = GetPresetsRoot() + "/" + GetProductDisplayName(GetCurrentProductIndex()) + "/Factory/";
    // An effect's default preset lies in the pack that its instruments pane selects by default.
    if (mIsEffectProduct && mPresetBrowser)
        if (const SmartFilledComponent* variations = mPresetBrowser->FindFilterPane("Variations Filter"))
            return base + variations->GetDefaultSelected() + "/Default";
    return base + "Factory/Default";
}

void PresetBrowserController::SetBrowserAttached(bool attached)
{
    // Attaching only sets the flag, and SetPresetBrowser supplies the views. Detaching clears
    // every borrowed view pointer, the tags pane's included, so that later timer ticks find null
    // instead of a destroyed view.
    mBrowserAttached = attached;
    if (attached)
        return;
    mPresetBrowser = nullptr;
    mToolbar = nullptr;
    for (SmartFilledController* pane :
         {static_cast<SmartFilledController*>(&mPacksController), &mTypesController,
          static_cast<SmartFilledController*>(&mCharacteristicsController), &mVariationsController,
          static_cast<SmartFilledController*>(&mTagsController)})
        pane->mView = nullptr;
    if (mPlaylistController)
        mPlaylistController->mViewRows.clear();
    mPlaylistsPane = nullptr;
}

// A button number outside the array is ignored here and reads as not held in
// IsControllerButtonHeld. The flags are stored and loaded atomically, so the two may run on
// different threads.
void PresetBrowserController::SetControllerButtonHeld(std::size_t button, bool held)
{
    if (button < mControllerButtonsHeld.size())
        mControllerButtonsHeld[button].store(held);
}

bool PresetBrowserController::IsControllerButtonHeld(std::size_t button) const
{
    return button < mControllerButtonsHeld.size() && mControllerButtonsHeld[button].load();
}

// ------------------------------------------------------------------------------------- filter panes

void PresetBrowserController::SetUpFilterPanes(bool refilter, bool valuesLater, std::function<void(bool read)> jobStep)
{
    // The first text of each entry is a table of the schema and the second the Preset_Id column
    // that points to it. Characteristics and tags have no such column because a preset can have
    // several; their links are in Preset_Characteristics and Preset_Tags.
    const std::pair<SmartFilledController*, FilterPaneDescriptor> panes[] = {
        {&mPacksController, {"Packs", "pack", "Banks", "", "", 0, false, false}},
        {&mTypesController, {"Types", "type", "Types", "", "", 0, true, false}},
        {&mVariationsController, {"Variations", "instrument_variation_key_id", "Instruments", "", "", 0, true, false}},
        {&mCharacteristicsController, {"Characteristics", "", "Styles", "", "", 0, true, true}},
        {&mTagsController, {"Tags", "", "Tags", "", std::to_string(mProductIndex), 0, true, true}},
    };
    for (const auto& [pane, descriptor] : panes)
    {
        pane->Init(descriptor, this);
        pane->SetExpanded(descriptor.mFlag1);
    }
    // Reused for both columns; a sort kind changes only if its preference could be read, otherwise
    // the earlier value stays.
    std::int32_t kind = 0;
    if (mPresetManager && mPresetManager->GetPreferenceInt("Pref_presetbrowserresultlist_column1_type", kind))
        mPrimarySortKind = kind;
    if (mPresetManager && mPresetManager->GetPreferenceInt("Pref_presetbrowserresultlist_column2_type", kind))
        mSecondarySortKind = kind;
    // Read while the user finds the search bar.
    PrepareSearchesSoon();
    // Needs the panes initialised above, as it fills them. jobStep is moved on and is not usable
    // afterwards.
    ReadPaneValues(refilter, valuesLater, std::move(jobStep));
    if (valuesLater)
        PrepareNameListsSoon();
}

} // namespace Velquin::JuceVelquinLib
