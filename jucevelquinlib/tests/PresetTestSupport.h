#pragma once
// Helpers of the preset tests: fixtures and a stream that cannot seek.
#include "ziptool/tests/TestSupport.h"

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

} // namespace VelquinTest
