// The synchronisation of the catalogue with the preset folders: the claim between instances, removal of
// rows whose files went, the walk that reads new and changed files, featured presets, orphans.
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/XMLReader/XMLReader.h"
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserConstants.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserRowReaders.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Velquin::JuceVelquinLib {

namespace {

bool IsPresetFileName(const std::string& name)
{
    return name.size() <= 1 || name[0] != '.';
}

// What tells one version of a file from another, to the nanosecond.
struct FileStamp
{
    bool mValid = false;
    std::int64_t mSeconds = 0;
    std::int64_t mNanoseconds = 0;
    std::int64_t mSize = 0;
    std::uint64_t mInode = 0;

    bool operator==(const FileStamp& other) const
    {
        return mValid == other.mValid && mSeconds == other.mSeconds && mNanoseconds == other.mNanoseconds &&
               mSize == other.mSize && mInode == other.mInode;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

FileStamp StampOf(const struct stat& info)
{
    return {true, static_cast<std::int64_t>(info.st_mtim.tv_sec), static_cast<std::int64_t>(info.st_mtim.tv_nsec),
            static_cast<std::int64_t>(info.st_size), static_cast<std::uint64_t>(info.st_ino)};
}

FileStamp StampOf(const std::string& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return StampOf(info);
}

// Stamps files through their folder's descriptor, kept while the files come folder by folder: a name
// looked up in its folder costs a fraction of a whole path's walk.
class FolderStamper
{
public:
    FolderStamper() = default;
    FolderStamper(const FolderStamper&) = delete;
    FolderStamper& operator=(const FolderStamper&) = delete;
    ~FolderStamper() { Close(); }

    FileStamp Stamp(const std::string& path)
    {
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos || slash == 0)
            return StampOf(path);
        if (mFolder.size() != slash || path.compare(0, slash, mFolder) != 0)
        {
            Close();
            mFolder = path.substr(0, slash);
            mDescriptor = ::open(mFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        if (mDescriptor < 0)
            return StampOf(path);
        struct stat info
        {
        };
        if (::fstatat(mDescriptor, path.c_str() + slash + 1, &info, 0) != 0)
            return {};
        return StampOf(info);
    }

private:
    void Close()
    {
        if (mDescriptor >= 0)
            ::close(mDescriptor);
        mDescriptor = -1;
    }

    std::string mFolder;
    int mDescriptor = -1;
};

// Whether the product of id has modes and its head names none of them: such a preset's variation comes
// from its values.
bool NeedsModeFromValues(const PresetDataId& id)
{
    const auto modes = ProductModes.find(static_cast<std::uint32_t>(id.mInstrument));
    return modes != ProductModes.end() &&
           (id.mModeIndex < 0 || static_cast<std::size_t>(id.mModeIndex) >= modes->second.mModeNames.size());
}

// The whole preset of path with its mode index computed from its values; false when it cannot be read.
bool ReadPresetWithMode(const std::string& path, PresetData& preset)
{
    if (!PresetData::ReadPresetFile(path, preset, true, true))
        return false;
    preset.ComputeModeIndex();
    return true;
}

// The identity of the preset file at path for the walk, and the stamp of the file as it was read.
// A preset whose head names no mode is read whole from the same bytes, so that its row gets its
// variation at once instead of the default one and a second read of the file by the repair after the
// walk. The file is opened by its name in folder when that is open (a descriptor), else by its path.
// factoryEdit: whether the folder of its pack's factory-edit files exists.
bool ReadWalkedPreset(const std::string& path, int folder, const std::string& name, bool factoryEdit,
                      PresetDataId& id, FileStamp& stamp)
{
    std::string bytes;
    struct stat info
    {
    };
    const bool opened = folder >= 0 ? PresetData::ReadPresetBytesAt(folder, name.c_str(), bytes, &info)
                                    : PresetData::ReadPresetBytes(path, bytes, &info);
    stamp = S_ISREG(info.st_mode) ? StampOf(info) : StampOf(path);
    if (!opened || !PresetData::ReadPresetIdFromBytes(path, bytes, id, factoryEdit))
        return false;
    if (!NeedsModeFromValues(id))
        return true;
    PresetData whole;
    // The head's read already set the file's names right and read its favourite; without a path this
    // read does not look for the factory-edit file a second time.
    if (!PresetData::ReadPresetFromBytes(std::string(), bytes, whole, false, true) ||
        whole.mId.mInstrument != id.mInstrument)
        return true; // left to the repair
    whole.ComputeModeIndex();
    id.mModeIndex = whole.mId.mModeIndex;
    if (id.mInstrument == 7)
        id.mMulti = whole.mId.mMulti != 0 ? 1 : 0;
    return true;
}

// Tells which files of the walked folders may have changed since they were read, so that only those are
// stamped again before their rows are written. A folder watched before its files are read reports every
// later write, touch, rename or removal of a file in it. A folder that cannot be watched, one its path no
// longer leads to, and lost events leave the files to their stamps.
class FolderWatch
{
public:
    FolderWatch()
        : mDescriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    ~FolderWatch()
    {
        if (mDescriptor >= 0)
            ::close(mDescriptor);
    }

    // Watches the folder at path, open as descriptor, before its files are read; answers its number, or
    // -1 when it is not watched.
    int Watch(const std::string& path, int descriptor)
    {
        struct stat info
        {
        };
        if (mDescriptor < 0 || descriptor < 0 || ::fstat(descriptor, &info) != 0 || IsShared(descriptor))
            return -1;
        const int watch = ::inotify_add_watch(mDescriptor, path.c_str(), kEvents);
        // A folder reached twice (through a link) shares one watch: its files keep their stamps.
        if (watch < 0 || !mByWatch.emplace(watch, mFolders.size()).second)
            return -1;
        Folder& folder = mFolders.emplace_back();
        folder.mPath = path;
        folder.mDevice = info.st_dev;
        folder.mInode = info.st_ino;
        return static_cast<int>(mFolders.size() - 1);
    }

    // Takes in what happened so far and asks the folders' paths again: called while the write lock is
    // held, before a transaction's files are checked.
    void Refresh()
    {
        Drain();
        for (Folder& folder : mFolders)
            folder.mPlaced = Placement::Unknown;
    }

    // Whether the file name of folder number is known to be as it was read, without a stamp.
    bool Untouched(int number, std::string_view name)
    {
        if (number < 0 || mLost || static_cast<std::size_t>(number) >= mFolders.size())
            return false;
        Folder& folder = mFolders[static_cast<std::size_t>(number)];
        if (folder.mLost || folder.mTouched.count(name) != 0)
            return false;
        if (folder.mPlaced == Placement::Unknown)
        {
            // A folder renamed, or one above it, leaves the path to another folder or to none.
            struct stat info
            {
            };
            const bool same = ::stat(folder.mPath.c_str(), &info) == 0 && info.st_dev == folder.mDevice &&
                              info.st_ino == folder.mInode;
            folder.mPlaced = same ? Placement::Same : Placement::Moved;
        }
        return folder.mPlaced == Placement::Same;
    }

private:
    static constexpr std::uint32_t kEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                                             IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

    // Whether the folder lies on a file system that other machines or a user-space server also change:
    // the watch hears only this machine's kernel.
    static bool IsShared(int descriptor)
    {
        struct statfs system
        {
        };
        if (::fstatfs(descriptor, &system) != 0)
            return true;
        constexpr std::uint32_t kShared[] = {0x6969u /* NFS */,      0x517Bu /* SMB */,    0xFF534D42u /* CIFS */,
                                             0xFE534D42u /* SMB2 */, 0x65735546u /* FUSE */, 0x00C36400u /* Ceph */,
                                             0x01021997u /* 9P */,   0x5346414Fu /* AFS */};
        const auto type = static_cast<std::uint32_t>(system.f_type);
        return std::find(std::begin(kShared), std::end(kShared), type) != std::end(kShared);
    }

    enum class Placement
    {
        Unknown,
        Same,
        Moved
    };

    struct Folder
    {
        std::string mPath;
        dev_t mDevice = 0;
        ino_t mInode = 0;
        std::set<std::string, std::less<>> mTouched;
        bool mLost = false;
        Placement mPlaced = Placement::Unknown;
    };

    void Drain()
    {
        if (mDescriptor < 0)
            return;
        alignas(struct inotify_event) char buffer[16384];
        for (;;)
        {
            const ssize_t length = ::read(mDescriptor, buffer, sizeof buffer);
            if (length < 0 && errno == EINTR)
                continue;
            if (length <= 0)
            {
                // Nothing more to read answers EAGAIN; any other failure may have lost events.
                if (length < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                    mLost = true;
                return;
            }
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(struct inotify_event)) <= length;)
            {
                struct inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                const char* name = buffer + at + sizeof event;
                at += static_cast<ssize_t>(sizeof event + event.len);
                if ((event.mask & IN_Q_OVERFLOW) != 0)
                {
                    mLost = true;
                    continue;
                }
                const auto found = mByWatch.find(event.wd);
                if (found == mByWatch.end())
                    continue;
                Folder& folder = mFolders[found->second];
                if (event.len == 0 || at > length ||
                    (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) != 0)
                    folder.mLost = true;
                else
                    folder.mTouched.emplace(name, ::strnlen(name, event.len));
            }
        }
    }

    int mDescriptor = -1;
    std::vector<Folder> mFolders;
    std::map<int, std::size_t> mByWatch;
    bool mLost = false;
};

struct QueuedPreset
{
    std::uint64_t mTime = 0;
    std::int64_t mKey = 0; // changed presets
    std::string mPath;
    std::string mStoredPath; // new presets: mPath as file_path stores it
    FileStamp mStamp; // the file as it was when read
    PresetDataId mId;
    int mFolder = -1; // its folder's number in the walk's watch

    std::string_view Name() const
    {
        const std::size_t slash = mPath.rfind('/');
        return std::string_view(mPath).substr(slash == std::string::npos ? 0 : slash + 1);
    }
};

struct NameSets
{
    std::set<std::int32_t> mProducts;
    std::set<std::pair<std::string, bool>> mPacks;
    std::set<std::string> mTypes;
    std::set<std::string> mCharacteristics;
    std::set<std::string> mDesigners;
    std::set<std::string> mTags;

    void Add(const PresetDataId& id)
    {
        mProducts.insert(id.mInstrument);
        mPacks.insert({id.mPack, id.mIsFactory});
        mTypes.insert(id.mType);
        mCharacteristics.insert(id.mCharacteristics.begin(), id.mCharacteristics.end());
        mDesigners.insert(id.mDesigner);
        mTags.insert(id.mTags.begin(), id.mTags.end());
    }
};

// One INSERT OR IGNORE of many rows, in chunks that stay below SQLite's limit of bound values.
template <typename Item, typename Bind>
void InsertRows(Database& db, const std::string& head, const std::string& tuple, const std::set<Item>& items,
                Bind bind)
{
    constexpr std::size_t kChunk = 400;
    auto it = items.begin();
    while (it != items.end())
    {
        std::string query = head;
        SqlValues values;
        for (std::size_t n = 0; n < kChunk && it != items.end(); ++n, ++it)
        {
            query += (n == 0 ? "" : ", ") + tuple;
            bind(*it, values);
        }
        db.execute(query, values);
    }
}

} // namespace

// ------------------------------------------------------------------------------------- start

void PresetBrowserController::StartDatabaseUpdate(bool asynchronous)
{
    mAsyncUpdate.exchange(asynchronous);
    mScanAsynchronously = asynchronous;
    // The browser opens: its panes show their values once their job has read them.
    // A file this program cannot read or write is not scanned, and nobody waits for it: the model's
    // status tells the user why the browser is empty.
    const CatalogueProblem known = mModel.GetCatalogueStatus().mProblem;
    if (known != CatalogueProblem::None && known != CatalogueProblem::Busy)
    {
        mAsyncUpdate.store(false);
        SetUpFilterPanes(true, true);
        return;
    }
    std::string previous = "1";
    std::uint64_t timestamp = 0;
    const int code = mModel.TryBeginDBUpdate(previous, timestamp);
    // Only a busy file is another instance's update; any other failure is the catalogue's own.
    if (code != kSqliteOk && ClassifyDatabaseFailure(code) != CatalogueProblem::Busy)
    {
        mModel.ReportFailure(code);
        mAsyncUpdate.store(false);
        SetUpFilterPanes(true, true);
        return;
    }
    mUpdateInProgress.store(true);
    mClaimFailed = code != kSqliteOk;
    if (IsClaimHeld(code, previous, timestamp))
    {
        mAsyncUpdate.store(false);
        startTimer(0, 5000);
    }
    else if (!asynchronous)
    {
        populateDatabase(true);
    }
    else
    {
        StartUpdateJob();
    }
    SetUpFilterPanes(true, true);
    // The whole file is checked once the browser can show it; opening only probed it.
    if (mModel.PollFileCheck() == FileCheck::NotStarted)
    {
        mModel.StartFileCheck();
        startTimer(3, 100);
    }
}

void PresetBrowserController::CheckFileAfterOpening()
{
    const FileCheck state = mModel.PollFileCheck();
    if (state == FileCheck::Running)
        return;
    stopTimer(3);
    if (state == FileCheck::Damaged)
        RebuildDamagedCatalogue();
}

void PresetBrowserController::RebuildDamagedCatalogue()
{
    CLog::Log(LogChannel::kDatabase, CLog::kWarning, "The preset catalogue is damaged; it is rebuilt from the preset files");
    stopTimer(0);
    if (mUpdateJob.valid())
    {
        mCancelUpdate.store(true);
        mUpdateJob.wait();
        mUpdateJob = {};
        mCancelUpdate.store(false);
    }
    // Its connection reads the file set aside; the order it wrote went with the old connection.
    DropPreparation();
    mModel.RebuildDamagedFile();
    // What the queries reported of the damaged file, and what they set up on its connection, went with it.
    if (mQueryProblem != CatalogueProblem::None)
        mModel.ClearFailure(mQueryProblem);
    mQueryProblem = CatalogueProblem::None;
    mFilterIndexTried = false;
    mNameIndexesTried = false;
    mNameIndexed = false;
    mPresetGroupsMark.clear();
    // The playlists' connection still points at the file set aside; the list's temporary order went with
    // the old connection.
    if (mPlaylistController)
    {
        IPresetManager* host = mPlaylistController->GetHost();
        mPlaylistController.reset();
        if (host)
            CreatePlaylistController(*host);
    }
    mResultOrder = {};
    mPresetsChanged.store(false);
    mUpdateInProgress.store(false);
    StartDatabaseUpdate(mScanAsynchronously);
}

void PresetBrowserController::StartUpdateJob()
{
    mAsyncUpdate.store(true);
    mUpdateInProgress.store(true);
    mUpdateJob = std::async(std::launch::async, [this] {
        try
        {
            // The job writes on a connection of its own: its transactions and the message thread's
            // statements never mix.
            Database database(mDatabasePath, mLibraryName, false);
            JobConnection connection(database);
            // Before the scan, which then keeps them: an earlier catalogue gets them here, not in a menu.
            if (!mCancelUpdate.load())
                MakeNameIndexes(database);
            populateDatabase(false);
            // The search index follows the scan here, off the message thread: the first search then finds
            // its stamp current.
            CatalogueChanges changes(database);
            SearchIndex index;
            if (!mCancelUpdate.load() && index.Attach(database, changes, mDatabasePath))
                index.Refresh(&mCancelUpdate);
        }
        catch (const std::exception& e)
        {
            CLog::Log(LogChannel::kDatabase, CLog::kError, "Error during populateDatabase: ", e.what());
            mUpdateInProgress.store(false);
        }
        mAsyncUpdate.exchange(false);
    });
    startTimer(0, 100);
}

// ------------------------------------------------------------------------------------- full synchronisation

void PresetBrowserController::populateDatabase(bool synchronous)
{
    Database& db = Db();
    if (!mCancelUpdate.load())
    {
        try
        {
            // Before the missing files go: a moved folder's rows point at files that are gone.
            AdoptRowsOfAnotherRoot();
            RemoveMissingPresets();
            const std::string root = GetPresetsRoot();
            AddAllVariations();
            std::string reread;
            std::uint64_t rereadTime = 0;
            mModel.GetStatus(PresetBrowserModel::kStatusRereadFiles, reread, rereadTime, &db);
            mRereadFiles = reread == "1";
            StoredPresetRows rows;
            db.execute("SELECT file_path, time_last_save, key_id FROM Preset_Id", StoredPresetRowCallback, &rows);
            const fs::path productFolder = fs::path(root) / kCurrentProductDisplayName;
            std::error_code error;
            if (fs::is_directory(productFolder, error))
            {
                processPresetsFiles(NormalizePath(productFolder.string()), synchronous, rows, "", true, false);
                RefreshDefaultVariations();
                OnDatabasePopulated();
            }
            for (fs::directory_iterator it(root, error), end; !error && it != end && !mCancelUpdate.load();
                 it.increment(error))
            {
                std::error_code typeError;
                if (it->path() != productFolder && it->is_directory(typeError))
                    processPresetsFiles(NormalizePath(it->path().string()), synchronous, rows, "", true, false);
            }
            LoadFeaturedPresets();
            RefreshDefaultVariations();
            OnDatabasePopulated();
            if (mRereadFiles && !mCancelUpdate.load())
                db.execute("DELETE FROM Status WHERE name = ?", {std::string(PresetBrowserModel::kStatusRereadFiles)});
            mRereadFiles = false;
        }
        catch (const std::exception& e)
        {
            CLog::Log(LogChannel::kDatabase, CLog::kError, "Error during populateDatabase : ", e.what());
        }
    }
    mModel.SetStatus(kStatusDBUpdate, "0", &db);
    mModel.SetStatus(kStatusUpdateCounter, "0", &db);
    db.Checkpoint(kCheckpointPassive);
    mUpdateInProgress.store(false);
    startTimer(2, 20);
}

// ------------------------------------------------------------------------------------- rows of another root

void PresetBrowserController::AdoptRowsOfAnotherRoot()
{
    Database& db = Db();
    // Where a row's file may lie in this data folder, and how many of the path's last names it keeps
    // there: a preset, product folder / two folders / file below the root; a playlist's copy of one,
    // playlist / copy folder / folder / bank / file below the playlist folder.
    struct Home
    {
        std::string mFolder;
        std::size_t mNames;
    };
    std::vector<Home> homes{{NormalizePath(GetPresetsRoot()), 4}};
    if (!mPlaylistFolder.empty())
        homes.push_back({NormalizePath(mPlaylistFolder), 5});
    const std::string& root = homes.front().mFolder;
    const auto below = [](const std::string& path, const std::string& folder) {
        return path.compare(0, folder.size() + 1, folder + "/") == 0;
    };
    std::vector<std::pair<std::string, std::string>> pairs;
    db.execute("SELECT key_id, file_path FROM Preset_Id", StringPairListCallback, &pairs);
    std::set<std::string> taken;
    for (const auto& pair : pairs)
        taken.insert(pair.second);
    // The file system is asked first, outside any transaction, as for the missing files.
    std::vector<std::pair<std::int64_t, std::string>> adopted;
    std::string first;
    for (const auto& [key, path] : pairs)
    {
        if (mCancelUpdate.load())
            return;
        const std::string& rowPath = path;
        if (std::any_of(homes.begin(), homes.end(), [&](const Home& home) { return below(rowPath, home.mFolder); }))
            continue;
        const fs::path stored(path);
        const std::vector<fs::path> names(stored.begin(), stored.end());
        for (const Home& home : homes)
        {
            if (names.size() < home.mNames + 1 || names.back().empty())
                continue;
            fs::path relative;
            for (std::size_t i = names.size() - home.mNames; i < names.size(); ++i)
                relative /= names[i];
            const std::string candidate = home.mFolder + "/" + relative.generic_string();
            std::error_code error;
            // A link in this folder to the row's own file is that file already.
            if (!fs::is_regular_file(candidate, error) || fs::equivalent(stored, candidate, error))
                continue;
            const std::string normalized = NormalizePath(candidate);
            if (!below(normalized, home.mFolder) || !taken.insert(normalized).second)
                continue; // another row holds the file: both are left
            if (first.empty())
                first = path + " -> " + normalized;
            adopted.emplace_back(std::strtoll(key.c_str(), nullptr, 10), normalized);
            break;
        }
    }
    if (adopted.empty())
        return;
    DatabaseTransaction transaction(db);
    for (const auto& [key, path] : adopted)
        db.execute("UPDATE Preset_Id SET file_path = ? WHERE key_id = ?", {path, key});
    mModel.SetStatus(kStatusDBUpdate, "1", &db);
    transaction.Commit();
    CLog::Log(LogChannel::kDatabase, CLog::kWarning, adopted.size(), " catalogue rows pointed outside the presets root ",
              root, homes.size() > 1 ? " (or the playlist folder " + homes.back().mFolder + ")" : std::string(),
              " and are taken as the same files there (first: ", first, ")");
}

// ------------------------------------------------------------------------------------- missing files

void PresetBrowserController::RemoveMissingPresets()
{
    Database& db = Db();
    const std::string condition = BuildProductCondition(mModel.mInstrumentKeyIds, true);
    std::vector<std::pair<std::string, std::string>> pairs;
    db.execute("SELECT pi.key_id, pi.file_path FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack WHERE " +
                   condition,
               StringPairListCallback, &pairs);
    // The file system is asked first, outside any transaction, so that nothing that can throw or wait
    // runs while this instance holds the write lock.
    std::vector<std::int64_t> missing;
    for (const auto& [key, path] : pairs)
    {
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (status.type() == fs::file_type::not_found)
            missing.push_back(std::strtoll(key.c_str(), nullptr, 10));
    }
    if (!missing.empty())
    {
        DatabaseTransaction transaction(db);
        for (std::int64_t key : missing)
        {
            db.execute("DELETE FROM `Preset_Id` WHERE key_id = ?", {key});
            db.execute("DELETE FROM Preset_Characteristics WHERE preset_key = ?", {key});
        }
        mModel.SetStatus(kStatusDBUpdate, "1", &db);
        transaction.Commit();
    }
    RemoveOrphanEntries(true);
    BumpUpdateCounter();
}

// ------------------------------------------------------------------------------------- walk

void PresetBrowserController::processPresetsFiles(const std::string& folder, bool synchronous, StoredPresetRows& rows,
                                                  const std::string& filter, bool useTransactions, bool hidden)
{
    Database& db = Db();
    std::error_code error;
    if (!fs::is_directory(folder, error))
    {
        VLOG(LogChannel::kPreset, CLog::kError, "[DIR NOT FOUND] Cannot process presets ", folder);
        return;
    }
    while (!synchronous && mPresetsChanged.load() && !mCancelUpdate.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (mCancelUpdate.load())
        return;

    std::deque<QueuedPreset> changed;
    std::deque<QueuedPreset> added;
    NameSets names;
    FolderWatch watch;
    const std::uint64_t now = mModel.Now();
    for (fs::directory_iterator level1(folder, error), end; !error && level1 != end; level1.increment(error))
    {
        std::error_code e1;
        if (!level1->is_directory(e1))
            continue;
        for (fs::directory_iterator level2(level1->path(), e1); !e1 && level2 != end; level2.increment(e1))
        {
            std::error_code e2;
            if (!level2->is_directory(e2))
                continue;
            const std::string name2 = level2->path().filename().string();
            if (!filter.empty() && juce::String(name2).compareIgnoreCase(juce::String(filter)) != 0)
                continue;
            // Resolved once per folder: a file that is no link lies where its folder resolves to.
            std::string storedFolder;
            // Files are opened by name in their folder, a fraction of a whole path's walk.
            struct FolderDescriptor
            {
                int mValue;
                ~FolderDescriptor()
                {
                    if (mValue >= 0)
                        ::close(mValue);
                }
            } const folderDescriptor{::open(level2->path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
            const int watched = watch.Watch(level2->path().string(), folderDescriptor.mValue);
            // Asked once per folder: without the folder of its factory-edit files, none of its presets has one.
            int factoryEditFolder = -1;
            const auto hasFactoryEdit = [&](const std::string& path) {
                if (factoryEditFolder < 0)
                {
                    const std::string info = PresetData::GetFactoryEditInfoPath(path);
                    std::error_code e;
                    factoryEditFolder = !info.empty() && fs::is_directory(fs::path(info).parent_path(), e) ? 1 : 0;
                }
                return factoryEditFolder == 1;
            };
            for (fs::directory_iterator file(level2->path(), e2); !e2 && file != end; file.increment(e2))
            {
                std::error_code e3;
                const std::string fileName = file->path().filename().string();
                if (!IsPresetFileName(fileName))
                {
                    RemoveIfStaleTemporary(file->path());
                    continue;
                }
                if (!file->is_regular_file(e3))
                    continue;
                const std::string path =
                    folder + "/" + level1->path().filename().string() + "/" + name2 + "/" + fileName;
                const auto timeOf = [now](const FileStamp& stamp) {
                    return stamp.mValid && stamp.mSeconds >= 0 ? static_cast<std::uint64_t>(stamp.mSeconds) : now;
                };
                const auto stored = rows.find(path);
                if (stored != rows.end())
                {
                    const FileStamp stamp = StampOf(path);
                    const std::uint64_t time = timeOf(stamp);
                    char* endText = nullptr;
                    const std::string& storedTime = stored->second.first;
                    const unsigned long long storedValue = std::strtoull(storedTime.c_str(), &endText, 10);
                    if (storedTime.empty() || *endText != '\0')
                        continue;
                    if (storedValue != time || mRereadFiles)
                    {
                        // Filled where it lies in the queue: moving an identity costs more than reading it.
                        QueuedPreset& preset = changed.emplace_back();
                        preset.mFolder = watched;
                        preset.mTime = time;
                        preset.mPath = path;
                        preset.mStamp = stamp;
                        preset.mKey = std::strtoll(stored->second.second.c_str(), nullptr, 10);
                        FileStamp read;
                        if (ReadWalkedPreset(path, folderDescriptor.mValue, fileName, hasFactoryEdit(path), preset.mId, read))
                            names.Add(preset.mId);
                    }
                    rows.erase(stored);
                    continue;
                }
                // A new file is stamped as it is read.
                QueuedPreset& preset = added.emplace_back();
                preset.mFolder = watched;
                preset.mPath = path;
                if (!file->is_symlink(e3))
                {
                    if (storedFolder.empty())
                        storedFolder = NormalizePath(folder + "/" + level1->path().filename().string() + "/" + name2);
                    preset.mStoredPath = storedFolder + "/" + fileName;
                }
                const bool read = ReadWalkedPreset(path, folderDescriptor.mValue, fileName, hasFactoryEdit(path), preset.mId, preset.mStamp);
                preset.mTime = timeOf(preset.mStamp);
                if (read)
                {
                    if (preset.mId.mDesigner.empty())
                        preset.mId.mDesigner = fileName;
                    names.Add(preset.mId);
                }
            }
        }
    }

    OnPresetFilesRead(folder);
    // New rows in path order: the index over the paths then grows at its end, and a transaction's rows
    // share their pages, instead of touching pages all over the index.
    // The queue is put in order through pointers: moving the presets themselves costs more than the sort.
    std::vector<const QueuedPreset*> addedInOrder;
    addedInOrder.reserve(added.size());
    for (const QueuedPreset& preset : added)
        addedInOrder.push_back(&preset);
    std::sort(addedInOrder.begin(), addedInOrder.end(),
              [](const QueuedPreset* a, const QueuedPreset* b) { return a->mStoredPath < b->mStoredPath; });
    WalkKeys keys;
    const WalkScope walkScope(keys);
    {
        std::unique_ptr<DatabaseTransaction> transaction;
        if (useTransactions)
            transaction = std::make_unique<DatabaseTransaction>(db);
        InsertRows(db, "INSERT OR IGNORE INTO Instruments (key_id, name, version, category_id) VALUES ", "(?, ?, ?, ?)",
                   names.mProducts, [](std::int32_t index, SqlValues& values) {
                       const bool known = index >= 0 && index < kProductCount;
                       values.insert(values.end(), {std::int64_t{index}, GetProductName(index),
                                                    std::to_string(known ? GetProductMajorVersion(index) : 0),
                                                    std::int64_t{known ? GetProductCategory(index) : 0}});
                   });
        const auto bindName = [](const std::string& name, SqlValues& values) { values.emplace_back(name); };
        InsertRows(db, "INSERT OR IGNORE INTO Types (name) VALUES ", "(?)", names.mTypes, bindName);
        InsertRows(db, "INSERT OR IGNORE INTO Sound_Designers (name) VALUES ", "(?)", names.mDesigners, bindName);
        InsertRows(db, "INSERT OR IGNORE INTO Packs (name,factory) VALUES ", "(?, ?)", names.mPacks,
                   [](const std::pair<std::string, bool>& pack, SqlValues& values) {
                       values.insert(values.end(), {pack.first, std::int64_t{pack.second ? 1 : 0}});
                   });
        InsertRows(db, "INSERT OR IGNORE INTO Characteristics (name) VALUES ", "(?)", names.mCharacteristics,
                   bindName);
        InsertRows(db, "INSERT OR IGNORE INTO Tags (name) VALUES ", "(?)", names.mTags, bindName);
        if (!changed.empty() || !added.empty())
            ReadWalkKeys(keys);
        if (transaction)
            transaction->Commit();
    }

    std::unique_ptr<DatabaseTransaction> transaction;
    if (useTransactions)
        transaction = std::make_unique<DatabaseTransaction>(db);
    int counter = 0;
    std::uint64_t generation = 1; // of the transaction held
    const auto afterPreset = [&] {
        if (counter != kPresetsPerTransaction - 1)
        {
            ++counter;
            return;
        }
        counter = 0;
        if (!transaction)
            return;
        // Each commit renews this instance's claim, so that a long scan is never taken for a dead one.
        mModel.SetStatus(kStatusDBUpdate, "1", &db);
        transaction->Commit();
        transaction = std::make_unique<DatabaseTransaction>(db);
        ++generation;
    };
    // A file rewritten since it was read is left to its writer, which writes its row after the file, or
    // to the next scan: what was read is older than the file. Checked while this holds the write lock;
    // only the files the watch cannot vouch for are stamped again.
    std::size_t skipped = 0;
    FolderStamper stamper;
    std::uint64_t refreshed = 0;
    const auto unchanged = [&](const QueuedPreset& preset) {
        bool same = false;
        if (transaction)
        {
            if (refreshed != generation)
            {
                watch.Refresh();
                refreshed = generation;
            }
            same = watch.Untouched(preset.mFolder, preset.Name());
        }
        same = same || stamper.Stamp(preset.mPath) == preset.mStamp;
        skipped += same ? 0 : 1;
        return same;
    };
    for (const QueuedPreset& preset : changed)
    {
        if (mCancelUpdate.load())
            break;
        if (unchanged(preset))
            updatePresetFromFile(preset.mId, preset.mKey, preset.mTime, hidden);
        afterPreset();
    }
    // New presets a transaction's worth at a time, written in a few statements.
    std::vector<WalkedPreset> batch;
    for (std::size_t start = 0; start < addedInOrder.size() && !mCancelUpdate.load();
         start += kPresetsPerTransaction)
    {
        const std::size_t end = std::min(addedInOrder.size(), start + kPresetsPerTransaction);
        batch.clear();
        for (std::size_t i = start; i < end; ++i)
        {
            const QueuedPreset& preset = *addedInOrder[i];
            if (unchanged(preset))
                batch.push_back({&preset.mId, &preset.mPath, &preset.mStoredPath, preset.mTime});
        }
        AddWalkedPresets(batch, hidden);
        if (end < addedInOrder.size())
        {
            counter = kPresetsPerTransaction - 1;
            afterPreset();
        }
    }
    if (skipped != 0)
        CLog::Log(LogChannel::kDatabase, CLog::kNotice, skipped, " preset files changed while they were scanned in ",
                  folder, "; left to their writers or the next scan");
    // One count for the whole walk, which the search index's stamp reads.
    if (!changed.empty() || !added.empty())
        mModel.CountTextEdit(&db);
    if (transaction)
    {
        mModel.SetStatus(kStatusDBUpdate, "1", &db);
        transaction->Commit();
    }
    if (!changed.empty() || !added.empty())
    {
        BumpUpdateCounter();
        mPresetsChanged.exchange(true);
    }
}

// ------------------------------------------------------------------------------------- counter, featured

void PresetBrowserController::BumpUpdateCounter()
{
    Database& db = Db();
    std::string value;
    std::uint64_t timestamp = 0;
    if (mModel.GetStatus(kStatusUpdateCounter, value, timestamp, &db) == kSqliteOk)
    {
        std::string next = "0";
        try
        {
            if (!value.empty())
                next = std::to_string(std::stoull(value) + 1);
        }
        catch (const std::exception&)
        {
            next = "0";
        }
        mModel.SetStatus(kStatusUpdateCounter, next, &db);
    }
    db.Checkpoint(kCheckpointPassive);
}

bool PresetBrowserController::LoadFeaturedPresets()
{
    Database& db = Db();
    const std::string root = fs::canonical(GetPresetsRoot()).generic_string();
    const std::string file = root + "/" + GetProductDisplayName(mProductIndex) + "/presets.featured.xml";
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        return false;
    XMLReader reader(file);
    if (!reader.IsValid() || !reader.GetRoot())
        return false;
    std::vector<std::string> paths;
    for (XmlNode* item = reader.GetRoot()->first_node("item"); item; item = item->next_sibling("item"))
        paths.push_back(root + GetRequiredStringAttribute(item, "path"));
    DatabaseTransaction transaction(db);
    db.execute("DELETE FROM Featured WHERE instrument_key = ?", {std::int64_t{mProductIndex}});
    std::int64_t index = 0;
    for (const std::string& path : paths)
    {
        ++index;
        std::vector<std::string> keys;
        db.execute("SELECT key_id FROM Preset_Id WHERE file_path = ?", {path}, StringListCallback, &keys);
        if (keys.empty())
        {
            CLog::Log(LogChannel::kDatabase, CLog::kError, "Preset ", path, " from presets.featured.xml not found in db.");
            continue;
        }
        db.execute("INSERT INTO Featured (instrument_key, preset_key, featured_idx) VALUES (?, ?, ?);",
                   {std::int64_t{mProductIndex}, std::int64_t{std::strtoll(keys[0].c_str(), nullptr, 10)}, index});
    }
    transaction.Commit();
    return true;
}

// ------------------------------------------------------------------------------------- orphans, variations

void PresetBrowserController::RemoveOrphanEntries(bool withTransaction)
{
    Database& db = Db();
    // Unused names hold no listed preset's place in the order.
    const bool kept = KeepOrderEdits();
    std::unique_ptr<DatabaseTransaction> transaction;
    if (withTransaction)
        transaction = std::make_unique<DatabaseTransaction>(db);
    RemoveOrphanRows(db);
    if (transaction)
        transaction->Commit();
    NoteOrderEdit(kept, -1);
}

void PresetBrowserController::RemoveOrphanRows(Database& db)
{
    // The names the presets use, read in one pass (the filter index holds the three columns) instead of one
    // pass over every preset per name table.
    std::array<std::set<std::int64_t>, 3> used;
    const bool read = db.executeRows("SELECT DISTINCT type, pack, sound_designer FROM Preset_Id", {},
                                     +[](void* context, const Database::Row& row) {
                                         auto& sets = *static_cast<std::array<std::set<std::int64_t>, 3>*>(context);
                                         for (int i = 0; i < 3; ++i)
                                             sets[static_cast<std::size_t>(i)].insert(row.Integer(i));
                                         return 0;
                                     },
                                     &used) == kSqliteOk;
    DeleteOrphans(db, "Packs", "pack", "Preset_Id", "name != 'User'", read ? &used[1] : nullptr);
    DeleteOrphans(db, "Types", "type", "Preset_Id", "", read ? &used[0] : nullptr);
    DeleteOrphans(db, "Sound_designers", "sound_designer", "Preset_Id", "", read ? &used[2] : nullptr);
    // Link tables indexed by their linked value are looked up per name instead of read whole.
    std::vector<std::string> indexes;
    db.execute("SELECT name FROM sqlite_master WHERE type = 'index' AND name IN ('Preset_Characteristics_Values', "
               "'Preset_Tags_Values') ORDER BY name",
               StringListCallback, &indexes);
    const bool probe = indexes.size() == 2;
    DeleteOrphans(db, "Characteristics", "characteristic_key", "Preset_Characteristics", "", nullptr, probe);
    DeleteOrphans(db, "Tags", "tag_key", "Preset_Tags", "", nullptr, probe);
}

void PresetBrowserController::DeleteOrphans(Database& db, const std::string& table, const std::string& linkColumn,
                                            const std::string& linkTable, const std::string& extraCondition,
                                            const std::set<std::int64_t>* used, bool probe)
{
    std::string unused;
    if (used)
    {
        // Keys read from the catalogue itself.
        for (const std::int64_t key : *used)
            unused += (unused.empty() ? "" : ",") + std::to_string(key);
        unused = "key_id NOT IN (" + unused + ")";
    }
    else if (probe)
        // As NOT IN: a link without a value keeps every name.
        unused = "NOT EXISTS (SELECT 1 FROM " + linkTable + " l WHERE l." + linkColumn + " = " + table +
                 ".key_id) AND NOT EXISTS (SELECT 1 FROM " + linkTable + " l WHERE l." + linkColumn + " IS NULL)";
    else
        unused = "key_id NOT IN (SELECT DISTINCT " + linkColumn + " FROM " + linkTable + ")";
    std::string query = "DELETE FROM " + table + " WHERE " + unused;
    if (!extraCondition.empty())
        query += " AND " + extraCondition;
    db.execute(query);
}

bool PresetBrowserController::RefreshPresetVariation(const std::string& path)
{
    PresetData preset;
    if (!ReadPresetWithMode(path, preset))
        return false;
    const std::int64_t key = GetOrAddVariation(preset.mId.mModeIndex, preset.mId.mInstrument, false);
    Database& db = Db();
    db.execute("UPDATE Preset_Id SET instrument_variation_key_id = ? WHERE file_path = ?", {key, path});
    if (preset.mId.mInstrument == 7)
        db.execute("UPDATE Preset_Id SET mode = ? WHERE file_path = ?",
                   {std::int64_t{preset.mId.mMulti != 0 ? 1 : 0}, path});
    return true;
}

void PresetBrowserController::RefreshDefaultVariations()
{
    // One pass over the rows for every product with modes, not one per product: without the filters'
    // index each pass reads the whole table.
    SqlValues products;
    std::string list;
    for (const auto& entry : ProductModes)
    {
        list += products.empty() ? "?" : ",?";
        products.emplace_back(std::int64_t{entry.first});
    }
    if (products.empty())
        return;
    std::vector<std::string> paths;
    Db().execute("SELECT file_path FROM Preset_Id WHERE instrument_variation_key_id = 1 AND instrument_key IN (" + list +
                     ") ORDER BY instrument_key, key_id",
                 products, StringListCallback, &paths);
    // A few presets per transaction rather than a commit each.
    std::unique_ptr<DatabaseTransaction> transaction;
    std::size_t written = 0;
    for (const std::string& path : paths)
    {
        if (mCancelUpdate.load())
            break;
        if (!transaction)
            transaction = std::make_unique<DatabaseTransaction>(Db());
        RefreshPresetVariation(path);
        if (++written % kPresetsPerTransaction == 0)
        {
            transaction->Commit();
            transaction.reset();
        }
    }
    if (transaction)
        transaction->Commit();
}

} // namespace Velquin::JuceVelquinLib
