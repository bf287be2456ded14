/*
 * Finds the user's folders, the module and the executable, splits paths as plain text, and wraps
 * dlopen. GetHomeFolder is the base of the folder lookups: GetKnownFolderPath goes through
 * XdgFolder, which falls back on the home, and GetDocumentsOrHomeFolder tries the documents folder
 * first. An empty text or false means that a folder is unknown. The environment is read again on
 * each call; the one piece of shared state is the atomic pointer to the password lookup.
 */
#include "basictools/SysPaths.h"

#include <atomic>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Velquin {
namespace {

std::string PasswordDatabaseHome()
{
    // The suggested size may be missing (-1) and is only a hint, so the buffer doubles on ERANGE
    // until it has reached 1 MiB. A user without an entry leaves found null and gives an empty
    // text.
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    return found && found->pw_dir ? std::string(found->pw_dir) : std::string();
}

// Atomic so that SetPasswordHomeLookup can swap it while another thread is in GetHomeFolder. It is
// never null, since a null argument is replaced by the real lookup.
std::atomic<PasswordHomeLookup> gPasswordHomeLookup{&PasswordDatabaseHome};

// An XDG variable when set and absolute, else the home + fallback; "" when neither is known.
std::string XdgFolder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return value;
    const std::string home = GetHomeFolder();
    return home.empty() ? std::string() : home + fallback;
}

} // namespace

std::string GetHomeFolder()
{
    const char* home = std::getenv("HOME");
    std::string path = home && home[0] == '/' ? std::string(home) : gPasswordHomeLookup.load()();
    // Checks the lookup's answer too, as only $HOME was tested for a leading '/' above.
    if (path.empty() || path[0] != '/')
        return std::string();
    // Callers append texts that start with '/', so "/home/me//" becomes "/home/me"; a lone "/" is
    // kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string GetDocumentsOrHomeFolder()
{
    std::string documents;
    struct stat status;
    // The folder's path can be known without the folder existing, so it must also be a directory
    // on disk.
    if (GetKnownFolderPath(KnownFolder::Documents, documents) && stat(documents.c_str(), &status) == 0 &&
        S_ISDIR(status.st_mode))
        return documents;
    return GetHomeFolder();
}

PasswordHomeLookup SetPasswordHomeLookup(PasswordHomeLookup lookup)
{
    return gPasswordHomeLookup.exchange(lookup ? lookup : &PasswordDatabaseHome);
}

bool IsWritableFile(const std::string& path)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || access(path.c_str(), W_OK) != 0)
        return false;
    // access lets a privileged user write whatever the mode says, so the file must also have at
    // least one write bit set.
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

bool CanOpenForReading(const std::string& path)
{
    return !path.empty() && access(path.c_str(), R_OK) == 0;
}

std::string GetDyLibFullPath()
{
    Dl_info info{};
    // Asks the loader which object holds this function's own address, which gives the module
    // rather than the host that loaded it.
    if (dladdr(reinterpret_cast<void*>(&GetDyLibFullPath), &info) == 0 || !info.dli_fname)
    {
        std::fprintf(stderr, "GetModuleHandle returned %d\n", 0);
        return GetHostFullPath();
    }
    std::string path = info.dli_fname;
    // Code linked into the executable gets the program's argv[0], relative to the folder the process
    // started in, which may no longer be the current one.
    if (path.empty() || (path[0] != '/' && path == program_invocation_name))
        return GetHostFullPath();
    // Resolved, links included: a module linked into ~/.vst finds the resources beside its real file.
    {
        // realpath allocates the result, which must be freed here. When it fails, the path stays
        // as the loader gave it.
        char* resolved = realpath(path.c_str(), nullptr);
        if (resolved)
        {
            path = resolved;
            std::free(resolved);
        }
    }
    return path;
}

std::string GetHostFullPath()
{
    char buffer[4096] = {};
    // readlink writes no terminating zero, so the text is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
    {
        std::fprintf(stderr, "GetHostFullPath failed\n");
        return std::string();
    }
    return std::string(buffer, static_cast<std::size_t>(n));
}

bool GetKnownFolderPath(KnownFolder folder, std::string& path)
{
    std::string result;
    switch (folder)
    {
    case KnownFolder::Desktop: result = XdgFolder("XDG_DESKTOP_DIR", "/Desktop"); break;
    case KnownFolder::ProgramData: result = XdgFolder("XDG_DATA_HOME", "/.local/share"); break;
    case KnownFolder::Documents: result = XdgFolder("XDG_DOCUMENTS_DIR", "/Documents"); break;
    }
    // On failure the caller's path is left untouched.
    if (result.empty())
        return false;
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    path = result;
    return true;
}

// Trailing separators go first, so "a/b/" gives "a" and not "a/b". A name directly under the root,
// such as "/a", gives an empty text, as a bare name does.
std::string GetFolderPath(const std::string& path)
{
    std::string p = path;
    while (!p.empty() && (p.back() == '/' || p.back() == '\\'))
        p.pop_back();
    p = ToNativeSeparators(p);
    const std::size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return p.substr(0, slash);
}

std::string GetFileName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RemoveExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot counts only after the last '/', so "v1.2/readme" is returned whole, while "a.tar.gz"
    // loses just ".gz".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return path.substr(0, dot);
    return path;
}

std::string GetExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return path.substr(dot);
    return path;
}

std::string ToNativeSeparators(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

bool DynamicLibrary::Load(const std::string& path)
{
    // A path with a folder but no root would be taken from wherever the host was started.
    if (path.find('/') != std::string::npos && path[0] != '/')
    {
        mLastError = "refused, a library path relative to the working folder: " + path;
        return false;
    }
    // Clears an older error, so that the text read after a failure belongs to this call.
    dlerror();
    // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL
    // keeps the library's symbols from resolving those of libraries loaded later.
    mHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!mHandle)
    {
        const char* error = dlerror();
        mLastError = error ? error : "unknown dlopen error";
        return false;
    }
    mLastError.clear();
    return true;
}

// Pointers obtained from GetSymbol must not be used after this. Clearing the handle makes a second
// call, or the destructor's, do nothing.
void DynamicLibrary::Unload()
{
    if (mHandle)
    {
        dlclose(mHandle);
        mHandle = nullptr;
    }
}

void* DynamicLibrary::GetSymbol(const char* name) const
{
    // Without a library the last error is not changed, so a message from a failed Load remains
    // readable.
    if (!mHandle)
        return nullptr;
    dlerror();
    void* symbol = dlsym(mHandle, name);
    if (!symbol)
    {
        const char* error = dlerror();
        mLastError = error ? error : std::string("symbol not found: ") + name;
    }
    return symbol;
}

} // namespace Velquin
