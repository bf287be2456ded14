#pragma once
// Where the module, the host and the user's folders are; path splitting; run-time library loading.
// None of these log through CLog: failures go to stdout/stderr. Thread: any.
#include <string>

namespace Velquin {

// Known folders, named after the desktop shell's identifiers.
enum class KnownFolder
{
    // Relative variables are ignored; "home" is GetHomeFolder's.
    Desktop,     // $XDG_DESKTOP_DIR, default home/Desktop
    ProgramData, // $XDG_DATA_HOME, default home/.local/share
    Documents,   // $XDG_DOCUMENTS_DIR, default home/Documents
};

// The user's home: $HOME when it is absolute, else the password database's entry for the user when that is
// absolute; "" when neither is known. A relative home would make every folder below it relative to
// wherever the host was started.
std::string GetHomeFolder();
// The documents folder when it exists, else the home folder; "" when neither is known.
std::string GetDocumentsOrHomeFolder();
// What asks the password database for the user's home; tests put a stand-in (null: the real lookup) and
// get the previous one back. Thread: set before the lookups it is meant for.
using PasswordHomeLookup = std::string (*)();
PasswordHomeLookup SetPasswordHomeLookup(PasswordHomeLookup lookup);

std::string GetDyLibFullPath();   // full path of the shared object that holds this code
std::string GetHostFullPath();    // full path of the process's executable
bool GetKnownFolderPath(KnownFolder folder, std::string& path);

std::string GetFolderPath(const std::string& path); // without trailing separator; "" for a bare name
std::string GetFileName(const std::string& path);   // text after the last '/'
std::string RemoveExtension(const std::string& path);
std::string GetExtension(const std::string& path);  // with its dot; the whole path when there is none

// A file that exists and may be written; one marked read-only counts as such even for a user whose rights
// would let it be written.
bool IsWritableFile(const std::string& path);

// A file that may be opened for reading (asked with access(2): no stream is made, a pipe does not block).
// False for an empty path.
bool CanOpenForReading(const std::string& path);

// Turns '\\' separators of names read from shipped files into '/'.
std::string ToNativeSeparators(std::string path);

class DynamicLibrary
{
public:
    DynamicLibrary() = default;
    ~DynamicLibrary() { Unload(); }
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Does not free a library already held: callers Unload first.
    bool Load(const std::string& path);
    void Unload();
    bool IsLoaded() const { return mHandle != nullptr; }
    void* GetSymbol(const char* name) const;
    const std::string& GetLastError() const { return mLastError; }

private:
    void* mHandle = nullptr;
    mutable std::string mLastError;
};

} // namespace Velquin
