#pragma once
// What a file gave when it was read, kept per path for the whole process until the file changes (another
// file in its place, its size or its time of writing): every instance of a process that reads the same shipped file reads it once.
// Thread: any; one mutex per cache.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <sys/stat.h>

namespace Velquin {

// Which file, of what size, written when: a file replaced (renamed over) or rewritten gets another stamp.
struct FileStamp
{
    std::uint64_t mDevice = 0;
    std::uint64_t mInode = 0;
    std::uintmax_t mSize = 0;
    std::int64_t mWrittenNs = 0;

    bool operator==(const FileStamp& other) const
    {
        return mDevice == other.mDevice && mInode == other.mInode && mSize == other.mSize &&
               mWrittenNs == other.mWrittenNs;
    }
};

// The stamp of the regular file at path (one stat, links followed); false when it cannot be read (no such
// file, no access, not a regular file).
inline bool ReadFileStamp(const std::string& path, FileStamp& stamp)
{
    struct stat status;
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    stamp.mDevice = static_cast<std::uint64_t>(status.st_dev);
    stamp.mInode = static_cast<std::uint64_t>(status.st_ino);
    stamp.mSize = static_cast<std::uintmax_t>(status.st_size);
    stamp.mWrittenNs = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return true;
}

// Stamp: FileStamp, or a caller's own stamp type with operator==.
template <typename T, typename Stamp = FileStamp>
class FileStampCache
{
public:
    // What was kept for the file with this stamp, or null.
    std::shared_ptr<const T> Find(const std::string& path, const Stamp& stamp) const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        const auto found = mEntries.find(path);
        if (found == mEntries.end() || !(found->second.mStamp == stamp))
            return nullptr;
        return found->second.mValue;
    }

    // Keeps what the file gave with the stamp taken before it was read: a file rewritten while it was read
    // gets a new stamp, so the next reader reads it again.
    void Keep(const std::string& path, const Stamp& stamp, std::shared_ptr<const T> value)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mEntries[path] = Entry{stamp, std::move(value)};
    }

private:
    struct Entry
    {
        Stamp mStamp;
        std::shared_ptr<const T> mValue;
    };
    mutable std::mutex mMutex;
    std::map<std::string, Entry> mEntries;
};

} // namespace Velquin
