/*
 * Stands in for the parts of a host that a plug-in module calls back into, so the tests can drive
 * it without a real one. A state goes out through a ByteStream's write, and a second stream built
 * from those bytes reads it back from the start. Both interface classes ignore reference counts,
 * so the test owns them and must keep them alive longer than the plug-in uses them.
 * PrivateDataFolder must exist before the module reads the environment.
 */
#pragma once
// What the product's host tests share: a host's byte stream for states, its application object, and a
// private data folder with the built engine, set in the environment for the module to find.
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Velquin::Testing {

using Steinberg::FUnknown;
using Steinberg::FUnknownPrivate::iidEqual;
using Steinberg::IBStream;
using Steinberg::int32;
using Steinberg::int64;
using Steinberg::kNoInterface;
using Steinberg::kNotImplemented;
using Steinberg::kResultOk;
using Steinberg::tresult;
using Steinberg::TUID;
using Steinberg::uint32;
namespace Vst = Steinberg::Vst;

class ByteStream : public IBStream
{
public:
    explicit ByteStream(std::vector<char> bytes = {}) : mBytes(std::move(bytes)) {}
    tresult PLUGIN_API read(void* buffer, int32 n, int32* done) SMTG_OVERRIDE
    {
        // A short read is not an error: with 10 bytes, mPos 8 and n 4, k is 2, and the next read
        // gives 0, still with kResultOk. The outer max covers a position beyond the end, where the
        // difference is negative.
        const int32 k = std::max<int32>(0, std::min<int32>(n, static_cast<int32>(mBytes.size()) - mPos));
        std::memcpy(buffer, mBytes.data() + mPos, static_cast<std::size_t>(k));
        mPos += k;
        if (done)
            *done = k;
        return kResultOk;
    }
    tresult PLUGIN_API write(void* buffer, int32 n, int32* done) SMTG_OVERRIDE
    {
        // Appends whatever mPos is and leaves mPos alone, so tell() reports the read position and
        // not the amount written.
        mBytes.insert(mBytes.end(), static_cast<char*>(buffer), static_cast<char*>(buffer) + n);
        if (done)
            *done = n;
        return kResultOk;
    }
    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) SMTG_OVERRIDE
    {
        // The last branch counts from the end: with 10 bytes, pos -4 gives 6. The result is not
        // clamped to the size; read() handles a position beyond it.
        mPos = static_cast<int32>(mode == kIBSeekSet ? pos : mode == kIBSeekCur ? mPos + pos : mBytes.size() + pos);
        if (result)
            *result = mPos;
        return kResultOk;
    }
    tresult PLUGIN_API tell(int64* pos) SMTG_OVERRIDE
    {
        *pos = mPos;
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) SMTG_OVERRIDE
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }
    std::vector<char> mBytes;
    int32 mPos = 0;
};

class HostApplication : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API getName(Vst::String128 name) SMTG_OVERRIDE
    {
        const char16_t text[] = u"Velquin Test Host";
        // sizeof(text) includes the terminating null: 18 units, well within the 128 of String128.
        std::memcpy(name, text, sizeof(text));
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) SMTG_OVERRIDE
    {
        *obj = nullptr;
        return kNotImplemented;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE
    {
        if (iidEqual(iid, Vst::IHostApplication::iid) || iidEqual(iid, FUnknown::iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }
};

// HOME, XDG_DATA_HOME and XDG_DESKTOP_DIR in a folder of the test's own, with the built engine where the
// product's description looks for it; the environment and the folder are restored and removed at the end.
class PrivateDataFolder
{
public:
    explicit PrivateDataFolder(const std::string& name)
        : mRoot(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid())))
    {
        // A process id can come round again, so a folder left under the same name is cleared
        // first.
        std::filesystem::remove_all(mRoot);
        const auto engines = mRoot / "share/Velquin/Engines";
        std::filesystem::create_directories(engines);
        std::filesystem::create_directories(mRoot / "Desktop");
        std::filesystem::copy_file(ZELK_ENGINE_PATH, engines / "TessarinQEngine.so");
        Remember("HOME", mRoot.string());
        Remember("XDG_DATA_HOME", (mRoot / "share").string());
        Remember("XDG_DESKTOP_DIR", (mRoot / "Desktop").string());
    }
    ~PrivateDataFolder()
    {
        // An empty saved value stands for a variable that was not set, so it is removed instead of
        // set to an empty string.
        for (const auto& [name, value] : mSaved)
            value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(mRoot, ignored);
    }
    PrivateDataFolder(const PrivateDataFolder&) = delete;
    PrivateDataFolder& operator=(const PrivateDataFolder&) = delete;

    const std::filesystem::path& Root() const { return mRoot; }

private:
    // Call it once for each name: the destructor restores from first to last, so a second entry
    // would put back the test's own value.
    void Remember(const std::string& name, const std::string& value)
    {
        const char* old = std::getenv(name.c_str());
        mSaved.emplace_back(name, old ? old : "");
        setenv(name.c_str(), value.c_str(), 1);
    }

    std::filesystem::path mRoot;
    std::vector<std::pair<std::string, std::string>> mSaved;
};

} // namespace Velquin::Testing
