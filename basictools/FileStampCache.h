#pragma once
// What a file gave when it was read, kept per path for the whole process until the file changes (its size
// or its time of writing): every instance of a process that reads the same shipped file reads it once.
// Thread: any; one mutex per cache.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

namespace Velquin {

// A file's size and time of writing.
struct FileStamp
{
    std::uintmax_t mSize = 0;
    std::filesystem::file_time_type mWritten;

    bool operator==(const FileStamp& other) const { return mSize == other.mSize && mWritten == other.mWritten; }
};

// The stamp of the file at path; false when it cannot be read (no such file, no access).
inline bool ReadFileStamp(const std::string& path, FileStamp& stamp)
{
    std::error_code error;
    stamp.mSize = std::filesystem::file_size(path, error);
    if (error)
        return false;
    stamp.mWritten = std::filesystem::last_write_time(path, error);
    return !error;
}

template <typename T>
class FileStampCache
{
public:
    // What was kept for the file with this stamp, or null.
    std::shared_ptr<const T> Find(const std::string& path, const FileStamp& stamp) const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        const auto found = mEntries.find(path);
        if (found == mEntries.end() || !(found->second.mStamp == stamp))
            return nullptr;
        return found->second.mValue;
    }

    // Keeps what the file gave with the stamp taken before it was read: a file rewritten while it was read
    // gets a new stamp, so the next reader reads it again.
    void Keep(const std::string& path, const FileStamp& stamp, std::shared_ptr<const T> value)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mEntries[path] = Entry{stamp, std::move(value)};
    }

private:
    struct Entry
    {
        FileStamp mStamp;
        std::shared_ptr<const T> mValue;
    };
    mutable std::mutex mMutex;
    std::map<std::string, Entry> mEntries;
};

} // namespace Velquin
