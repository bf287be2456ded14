#pragma once
// libsndfile, loaded at run time: nothing links against it. Debian's "libsndfile.so.1" is found by the
// system loader on first use and fourteen of its functions are bound by name; a symbol the library lacks
// leaves its holder empty, and calling an empty holder throws std::bad_function_call. A load that fails
// throws std::runtime_error "ERROR : unable to load libsndfile at libsndfile.so.1: " + the loader's text,
// and the next use tries again. Only SampleFile uses it.
// Test trees only: a non-empty VELQUIN_TEST_SNDFILE names a library to try first; when that one cannot be
// loaded, the use fails with its error (the host checks use it to show what a machine without libsndfile
// shows).
// Thread: any; the first build is serialised.
#include "basictools/SysPaths.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

struct SNDFILE_tag;
struct SF_CHUNK_INFO;
struct SF_CHUNK_ITERATOR;
struct SF_VIRTUAL_IO;

namespace Velquin::JuceVelquinLib {

// libsndfile's SF_INFO in its public layout.
struct SndFileInfo
{
    std::int64_t frames = 0;
    std::int32_t samplerate = 0;
    std::int32_t channels = 0;
    std::int32_t format = 0;
    std::int32_t sections = 0;
    std::int32_t seekable = 0;
};

class SndFileLibrary
{
public:
    using Count = std::int64_t; // libsndfile's sf_count_t
    static constexpr char kLibraryName[] = "libsndfile.so.1";

    // The process's binding, built on first use; throws std::runtime_error when the library cannot be
    // loaded (the next call tries again).
    static SndFileLibrary& Instance();

    // Loads `path` and binds the symbols; throws std::runtime_error when it cannot be loaded.
    explicit SndFileLibrary(const std::string& path);
    ~SndFileLibrary();
    SndFileLibrary(const SndFileLibrary&) = delete;
    SndFileLibrary& operator=(const SndFileLibrary&) = delete;

    // "ERROR : unable to load libsndfile at " + path + ": " + the loader's text.
    static std::string LoadErrorText(const std::string& path, const std::string& loaderText);

    std::function<SNDFILE_tag*(const char*, int, SndFileInfo*)> sf_open;
    // Windows only: never bound here.
    std::function<SNDFILE_tag*(const wchar_t*, int, SndFileInfo*)> sf_wchar_open;
    std::function<int(SNDFILE_tag*)> sf_close;
    std::function<Count(SNDFILE_tag*, float*, Count)> sf_readf_float;
    std::function<Count(SNDFILE_tag*, Count, int)> sf_seek;
    std::function<const char*(SNDFILE_tag*)> sf_strerror;
    std::function<void(SNDFILE_tag*)> sf_write_sync;
    std::function<Count(SNDFILE_tag*, const float*, Count)> sf_writef_float;
    std::function<SF_CHUNK_ITERATOR*(SNDFILE_tag*, const SF_CHUNK_INFO*)> sf_get_chunk_iterator;
    std::function<int(const SF_CHUNK_ITERATOR*, SF_CHUNK_INFO*)> sf_get_chunk_size;
    std::function<int(const SF_CHUNK_ITERATOR*, SF_CHUNK_INFO*)> sf_get_chunk_data;
    std::function<SNDFILE_tag*(SF_VIRTUAL_IO*, int, SndFileInfo*, void*)> sf_open_virtual;
    std::function<int(SNDFILE_tag*, int, void*, int)> sf_command;
    std::function<Count(SNDFILE_tag*, short*, Count)> sf_readf_short;

    // How many of the fourteen holders are bound.
    int BoundCount() const;

private:
    template <typename Function>
    void Bind(std::function<Function>& holder, const char* symbol);

    DynamicLibrary mLibrary;
};

} // namespace Velquin::JuceVelquinLib
