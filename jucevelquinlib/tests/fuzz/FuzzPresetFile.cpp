// libFuzzer target: the preset file reader on arbitrary file content, in a preset folder. A file that
// reads (name and pack then follow its place, which may rewrite it) writes back through the checked
// writer, which must report success, and the written file reads back equal to what the format holds.
#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/Preset/PresetData.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

using namespace Velquin::JuceVelquinLib;

namespace {

struct Folders
{
    Folders()
    {
        user = env.MakeDir("Presets/Product/User/Pack");
        factory = env.MakeDir("Presets/Product/Factory/Pack");
    }
    Velquin::Testing::TestEnv env;
    std::string user;
    std::string factory;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Folders folders;
    const std::string path = folders.user + "/Name";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));

    PresetDataId id;
    PresetData::ReadPresetIdFromFile(path, id);

    PresetData preset;
    if (!PresetData::ReadPresetFile(path, preset, true, true))
        return 0;
    if (preset.mId.mName != "Name" || preset.mId.mPack != "Pack")
        std::abort(); // the identity follows the file's place

    // A factory-flagged preset also goes through its side file.
    const std::string copy = folders.factory + "/Name";
    if (!PresetData::WritePresetFile(copy, preset))
        std::abort(); // the answer must match the file just written
    // Floats travel with eight significant digits: compare with the preset as the format holds it.
    PresetData held;
    {
        std::stringstream bytes;
        PresetData::WriteToStream(bytes, preset);
        PresetData::ReadFromStream(held, bytes);
    }
    PresetData again;
    if (!PresetData::ReadPresetFile(copy, again, true, false) || !(again == held))
        std::abort();
    return 0;
}
