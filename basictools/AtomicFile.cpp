#include "basictools/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Velquin {
namespace {

constexpr int kMaxLinks = 40; // as the kernel's own limit on a path's links

std::string SystemError(const std::string& what, const std::string& path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size)
    {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Opens a device or FIFO for writing without waiting for a reader, then writes blocking.
int OpenInPlace(const std::string& target, std::string& error)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
    {
        error = errno == ENXIO ? "nothing reads the FIFO " + target : SystemError("cannot open", target);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool WriteInPlaceFrom(const std::string& temporary, const std::string& target, std::string& error)
{
    const int in = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
    {
        error = SystemError("cannot read", temporary);
        return false;
    }
    const int out = OpenInPlace(target, error);
    bool copied = out >= 0;
    std::vector<char> buffer(1 << 16);
    while (copied)
    {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            error = SystemError("cannot read", temporary);
            copied = false;
        }
        if (n <= 0)
            break;
        if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(n)))
        {
            error = SystemError("cannot write", target);
            copied = false;
        }
    }
    if (out >= 0 && ::close(out) != 0 && copied)
    {
        error = SystemError("cannot write", target);
        copied = false;
    }
    ::close(in);
    return copied;
}

} // namespace

bool ResolveSaveTarget(const std::string& path, std::string& target, bool& inPlace, std::string& error)
{
    inPlace = false;
    if (path.empty())
    {
        error = "no file name";
        return false;
    }
    std::string current = path;
    for (int links = 0;; ++links)
    {
        struct stat status;
        if (::lstat(current.c_str(), &status) != 0)
        {
            if (errno != ENOENT)
            {
                error = SystemError("cannot reach", current);
                return false;
            }
            break; // a new file, or a link's destination that is still to be made
        }
        if (S_ISLNK(status.st_mode))
        {
            if (links == kMaxLinks)
            {
                error = "too many symbolic links at " + path;
                return false;
            }
            std::vector<char> buffer(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 4095) + 1);
            const ssize_t n = ::readlink(current.c_str(), buffer.data(), buffer.size());
            if (n < 0 || static_cast<std::size_t>(n) >= buffer.size())
            {
                error = SystemError("cannot read the link", current);
                return false;
            }
            const std::string destination(buffer.data(), static_cast<std::size_t>(n));
            current = destination[0] == '/' ? destination : FolderOf(current) + "/" + destination;
            continue;
        }
        if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) || S_ISFIFO(status.st_mode))
            inPlace = true;
        else if (!S_ISREG(status.st_mode))
        {
            error = "not a file: " + current;
            return false;
        }
        break;
    }
    target = current;
    return true;
}

std::string MakeTemporaryBeside(const std::string& target, std::string& error)
{
    // Same folder, so the final rename stays on one file system; unique per process and call. Cleaners of
    // leftovers know the name: "<file>.tmp<pid>_<n>".
    static std::atomic<unsigned> sCounter{0};
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const std::string temporary =
            target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(sCounter.fetch_add(1));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            ::close(fd);
            return temporary;
        }
        if (errno != EEXIST)
            break;
    }
    error = SystemError("cannot create a temporary file beside", target);
    return std::string();
}

bool ReplaceWithTemporary(const std::string& temporary, const std::string& path, std::string& error)
{
    std::string target;
    bool inPlace = false;
    bool done = ResolveSaveTarget(path, target, inPlace, error);
    if (done && inPlace)
        done = WriteInPlaceFrom(temporary, target, error);
    else if (done)
    {
        // A new file keeps the mode the temporary was made with (the umask applied); a replaced one keeps its own.
        struct stat existing;
        if (::stat(target.c_str(), &existing) == 0)
            ::chmod(temporary.c_str(), existing.st_mode & 07777);
        done = ::rename(temporary.c_str(), target.c_str()) == 0;
        if (!done)
            error = SystemError("cannot replace", target);
    }
    if (!done || inPlace)
        ::unlink(temporary.c_str());
    return done;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error)
{
    std::string target;
    bool inPlace = false;
    if (!ResolveSaveTarget(path, target, inPlace, error))
        return false;
    if (inPlace)
    {
        const int fd = OpenInPlace(target, error);
        if (fd < 0)
            return false;
        bool written = WriteAll(fd, bytes.data(), bytes.size());
        if (!written)
            error = SystemError("cannot write", target);
        if (::close(fd) != 0 && written)
        {
            error = SystemError("cannot write", target);
            written = false;
        }
        return written;
    }
    const std::string temporary = MakeTemporaryBeside(target, error);
    if (temporary.empty())
        return false;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CLOEXEC);
    bool written = fd >= 0 && WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    if (!written)
        error = SystemError("cannot write", temporary);
    if (fd >= 0 && ::close(fd) != 0 && written)
    {
        error = SystemError("cannot write", temporary);
        written = false;
    }
    if (!written)
    {
        ::unlink(temporary.c_str());
        return false;
    }
    // Resolved again: the target may have changed while the bytes were written.
    return ReplaceWithTemporary(temporary, target, error);
}

} // namespace Velquin
