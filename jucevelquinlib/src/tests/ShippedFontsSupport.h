#pragma once
// A resource folder of the test's own whose "fonts/" holds copies of the fonts the build made, so that a
// test sees the shipped fonts and later tests do not (the folder goes with the test).
#include "basictools/Resources.h"
#include "basictools/tests/TestEnv.h"

#include <filesystem>

namespace Velquin::Testing {

class ShippedFontsFolder
{
public:
    ShippedFontsFolder()
    {
        const std::string fonts = mEnv.MakeDir("resources/fonts");
        for (const auto& entry : std::filesystem::directory_iterator(VELQUIN_FONTS_DIR))
            std::filesystem::copy_file(entry.path(), fonts + "/" + entry.path().filename().string());
        Resources::Instance().AddNewResourcesPath(mEnv.Path("resources"));
    }

private:
    TestEnv mEnv;
};

} // namespace Velquin::Testing
