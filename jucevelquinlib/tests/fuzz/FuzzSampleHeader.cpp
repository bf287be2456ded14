// libFuzzer target: the sample file reader on arbitrary bytes, written under a sound file's extension that
// the first byte picks. Whatever a header promises, the lists hold no more frames than it and no more than
// were read; a file that does not open reads nothing.
#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/Samples/SampleFile.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Velquin::JuceVelquinLib::SampleFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Velquin::Testing::TestEnv env;
    static const char* const kExtensions[] = {".wav", ".flac", ".aiff", ".ogg", ".caf", ".w64"};
    if (size == 0)
        return 0;
    const std::string path = env.Root() + "/sample" + kExtensions[data[0] % std::size(kExtensions)];
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));
    SampleFile file;
    if (!file.Open(path))
        return 0;
    std::vector<float> first;
    std::vector<float> second;
    const bool whole = file.ReadChannels(first, (data[0] & 0x80) != 0 ? first : second);
    if (static_cast<std::int64_t>(first.size()) > file.info.frames || second.size() > first.size() ||
        (whole && static_cast<std::int64_t>(first.size()) != file.info.frames))
        std::abort();
    file.Close();
    return 0;
}
