// libFuzzer target: the preferences file on arbitrary content. Loading keeps what it can read; what is
// then saved loads without error, and saving that again gives the same bytes.
#include "basictools/tests/TestEnv.h"
#include "wrapperlib/src/Params/Preferences.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using Velquin::WrapperLib::Preferences;

namespace {

struct Folder
{
    Folder() { resources = env.MakeDir("product/resources"); }
    Velquin::Testing::TestEnv env;
    std::string resources;
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Folder folder;
    Preferences loaded;
    loaded.SetFilePath(folder.resources);
    const std::string path = loaded.GetFilePath();
    if (path.empty())
        std::abort();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    loaded.Load();
    if (!loaded.Save())
        std::abort();
    const std::string first = ReadAll(path);

    Preferences again;
    again.SetFilePath(folder.resources);
    if (!again.Load() || !again.Save())
        std::abort(); // what was saved reads entirely
    if (ReadAll(path) != first)
        std::abort();
    return 0;
}
