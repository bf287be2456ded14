// libFuzzer target: the processor and parameter description reader, through the real loader, on
// arbitrary file content in the resources folder. Reading answers read or failed and never crashes.
#include "basictools/Resources.h"
#include "basictools/tests/TestEnv.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VelquinProcessor/ContentLoader.h"
#include "wrapperlib/src/VelquinProcessor/ProcessorDescriptors.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Reads its file each time: the process-wide cache would answer a file name only once.
class Loader : public Velquin::WrapperLib::ContentLoader
{
public:
    using ContentLoader::ContentLoader;
    int Read(const std::string& path)
    {
        // Low caps keep each input fast; the refusals are the same code paths as the real ones.
        Limits limits;
        limits.mMaxParamsPerList = 2000;
        limits.mMaxDataSize = 64 * 1024;
        limits.mMaxGeneratedItems = 1024;
        limits.mMaxIndexerPaths = 64;
        limits.mMaxTotalBytes = 1024 * 1024;
        limits.mMaxTotalItems = 16 * 1024;
        limits.mMaxWalks = 16 * 1024;
        SetLimits(limits);
        mFileName = path;
        return ReadContent("host");
    }
};

struct Folder
{
    Folder()
    {
        resources = env.MakeDir("resources");
        Velquin::Resources::Instance().SetResourcesFolder(resources);
    }
    Velquin::Testing::TestEnv env;
    std::string resources;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Folder folder;
    const std::string path = folder.resources + "/TESSARIN-Q.xml";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    Velquin::WrapperLib::ProcessorDescriptors::Destroy();
    Velquin::WrapperLib::InstrumentParamDescArray::Destroy();
    const int result = Loader(0, {"Controller A", "Controller B"}).Read(path);
    if (result != Velquin::WrapperLib::ContentLoader::kRead && result != Velquin::WrapperLib::ContentLoader::kFailed)
        std::abort();
    return 0;
}
