#pragma once
// Helpers of the preset tests: fixtures, a stream that cannot seek, and a presets root in a temporary
// program-data folder.
#include "ziptool/tests/TestSupport.h"

#include <cstdlib>
#include <streambuf>
#include <string>

namespace VelquinTest {

inline std::string ReadFixture(const std::string& name)
{
    return ReadFileBytes(fs::path(VELQUIN_TEST_DATA_DIR) / name);
}

// Hands out its bytes once, like a pipe.
class NonSeekableBuf : public std::streambuf
{
public:
    explicit NonSeekableBuf(std::string bytes)
        : mBytes(std::move(bytes))
    {
        setg(mBytes.data(), mBytes.data(), mBytes.data() + mBytes.size());
    }

protected:
    pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override { return pos_type(-1); }
    pos_type seekpos(pos_type, std::ios_base::openmode) override { return pos_type(-1); }

private:
    std::string mBytes;
};

// Points the program-data folder ($XDG_DATA_HOME) at a fresh temporary folder while it lives.
class ProgramDataFolder
{
public:
    ProgramDataFolder()
    {
        const char* old = std::getenv("XDG_DATA_HOME");
        mHadOld = old != nullptr;
        if (old)
            mOld = old;
        setenv("XDG_DATA_HOME", mDir.Path().c_str(), 1);
    }
    ~ProgramDataFolder()
    {
        if (mHadOld)
            setenv("XDG_DATA_HOME", mOld.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    const fs::path& Path() const { return mDir.Path(); }
    fs::path PresetsRoot() const { return mDir.Path() / "Velquin" / "Presets"; }

private:
    TempDir mDir;
    bool mHadOld = false;
    std::string mOld;
};

} // namespace VelquinTest
