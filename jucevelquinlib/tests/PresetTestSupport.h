#pragma once
// Helpers of the preset tests: fixtures, a typical preset and a stream that cannot seek.
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "ziptool/tests/TestSupport.h"

#include <streambuf>
#include <string>

namespace VelquinTest {

inline std::string ReadFixture(const std::string& name)
{
    return ReadFileBytes(fs::path(VELQUIN_TEST_DATA_DIR) / name);
}

// A user preset of this product with a few values of each kind.
inline Velquin::JuceVelquinLib::PresetData MakeTestPreset(const std::string& pack, const std::string& name,
                                                          bool factory = false)
{
    Velquin::JuceVelquinLib::PresetData preset;
    preset.mId = Velquin::JuceVelquinLib::PresetDataId(pack, name, "Pad", "Designer");
    preset.mId.mInstrument = 54;
    preset.mId.mIsFactory = factory;
    preset.mId.mModeIndex = 0;
    preset.mId.mPlaylistPreset = 5;
    preset.mValues = {{"Depth", 0.25f}, {"Variations", 0.0f}};
    preset.SetStringValue("Blob", std::string("\0\1", 2));
    return preset;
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
