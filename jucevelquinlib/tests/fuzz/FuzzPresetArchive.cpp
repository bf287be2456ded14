// libFuzzer target: every reader of preset archives on arbitrary bytes. Reading may fail, but never
// crash, over-read or allocate beyond the input; what reads successfully writes back to an archive that
// reads again.
#include "jucevelquinlib/src/Preset/PresetData.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

using namespace Velquin::JuceVelquinLib;

namespace {

std::string Written(const PresetData& preset)
{
    std::ostringstream out;
    PresetData::WriteToStream(out, preset);
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    PresetData preset;
    bool read = false;
    try
    {
        std::istringstream in(bytes);
        PresetData::ReadFromStream(preset, in);
        read = true;
    }
    catch (const std::exception&)
    {
        if (!(preset == PresetData()))
            std::abort(); // a failed read changed the target
    }
    if (read)
    {
        // What we write always reads back (an exception here ends the run); after one rewrite the bytes
        // are stable (the first may still drop what carries no value, such as a list of empty tags).
        const auto rewrite = [](const std::string& bytes) {
            PresetData again;
            std::istringstream in(bytes);
            PresetData::ReadFromStream(again, in);
            return Written(again);
        };
        const std::string twice = rewrite(Written(preset));
        if (rewrite(twice) != twice)
            std::abort();
    }

    try
    {
        PresetDataParseHelper helper;
        std::istringstream in(bytes);
        PresetDataParseHelper::ReadFromStream(helper, in);
    }
    catch (const std::exception&)
    {
    }
    try
    {
        std::vector<FileToImport> files;
        std::istringstream in(bytes);
        ReadFilesToImport(files, in);
    }
    catch (const std::exception&)
    {
    }
    try
    {
        PresetDataFactoryModified record;
        std::istringstream in(bytes);
        ReadFactoryModified(record, in);
    }
    catch (const std::exception&)
    {
    }
    return 0;
}
