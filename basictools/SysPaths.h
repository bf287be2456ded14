#pragma once
// Where the module, the host and the user's folders are; path splitting; run-time library loading.
// None of these log through CLog: failures go to stdout/stderr. Thread: any.
#include <string>

namespace Velquin {

// Known folders, named after the desktop shell's identifiers.
enum class KnownFolder
{
    Desktop,     // $XDG_DESKTOP_DIR, default $HOME/Desktop
    ProgramData, // $XDG_DATA_HOME, default $HOME/.local/share
    Documents,   // $XDG_DOCUMENTS_DIR, default $HOME/Documents
};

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
