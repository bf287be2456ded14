/*
 * Loads libsndfile at run time and keeps its functions in typed holders that callers invoke like
 * ordinary functions. Instance builds one binding for the process; its constructor loads the
 * library first and then looks each symbol up through Bind, and the destructor empties the holders
 * before it unloads.
 */
#include "jucevelquinlib/src/Samples/SndFileLibrary.h"

#include <cstdlib>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

SndFileLibrary& SndFileLibrary::Instance()
{
#if defined(VELQUIN_TEST_SNDFILE_SWITCH)
    // Checked on every call, before the static below, so the switch makes a use fail even when the
    // binding has long been built. The probe only tests that the path loads; the binding returned
    // still comes from kLibraryName.
    if (const char* path = std::getenv("VELQUIN_TEST_SNDFILE"); path != nullptr && *path != '\0')
    {
        DynamicLibrary probe;
        if (!probe.Load(path))
            throw std::runtime_error(LoadErrorText(path, probe.GetLastError()));
    }
#endif
    // A constructor that throws leaves the static unbuilt: the next use tries again.
    static SndFileLibrary library(kLibraryName);
    return library;
}

std::string SndFileLibrary::LoadErrorText(const std::string& path, const std::string& loaderText)
{
    return "ERROR : unable to load libsndfile at " + path + ": " + loaderText;
}

SndFileLibrary::SndFileLibrary(const std::string& path)
{
    if (!mLibrary.Load(path))
        throw std::runtime_error(LoadErrorText(path, mLibrary.GetLastError()));
    Bind(sf_open, "sf_open");
    // sf_wchar_open exists on Windows only; its holder stays empty.
    Bind(sf_close, "sf_close");
    Bind(sf_readf_float, "sf_readf_float");
    Bind(sf_seek, "sf_seek");
    Bind(sf_strerror, "sf_strerror");
    Bind(sf_write_sync, "sf_write_sync");
    Bind(sf_writef_float, "sf_writef_float");
    Bind(sf_get_chunk_iterator, "sf_get_chunk_iterator");
    Bind(sf_get_chunk_size, "sf_get_chunk_size");
    Bind(sf_get_chunk_data, "sf_get_chunk_data");
    Bind(sf_open_virtual, "sf_open_virtual");
    Bind(sf_command, "sf_command");
    Bind(sf_readf_short, "sf_readf_short");
}

SndFileLibrary::~SndFileLibrary()
{
    // The holders carry addresses inside the library, which are worthless after the unload, so
    // they are emptied first.
    sf_open = nullptr;
    sf_wchar_open = nullptr;
    sf_close = nullptr;
    sf_readf_float = nullptr;
    sf_seek = nullptr;
    sf_strerror = nullptr;
    sf_write_sync = nullptr;
    sf_writef_float = nullptr;
    sf_get_chunk_iterator = nullptr;
    sf_get_chunk_size = nullptr;
    sf_get_chunk_data = nullptr;
    sf_open_virtual = nullptr;
    sf_command = nullptr;
    sf_readf_short = nullptr;
    mLibrary.Unload();
}

template <typename Function>
void SndFileLibrary::Bind(std::function<Function>& holder, const char* symbol)
{
    // A symbol is a bare address without a type. The signature comes from the holder's
    // declaration, so that must match libsndfile's own function exactly: a mismatch compiles and
    // goes wrong only when called.
    if (void* address = mLibrary.GetSymbol(symbol))
        holder = reinterpret_cast<Function*>(address);
}

int SndFileLibrary::BoundCount() const
{
    // A holder converts to false while it is empty. With every looked-up symbol found the count is
    // 13, since sf_wchar_open is never bound.
    const bool bound[] = {bool(sf_open),         bool(sf_wchar_open),         bool(sf_close),
                          bool(sf_readf_float),  bool(sf_seek),               bool(sf_strerror),
                          bool(sf_write_sync),   bool(sf_writef_float),       bool(sf_get_chunk_iterator),
                          bool(sf_get_chunk_size), bool(sf_get_chunk_data),   bool(sf_open_virtual),
                          bool(sf_command),      bool(sf_readf_short)};
    int count = 0;
    for (const bool b : bound)
        count += b ? 1 : 0;
    return count;
}

} // namespace Velquin::JuceVelquinLib
