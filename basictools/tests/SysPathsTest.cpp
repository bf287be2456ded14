#include "basictools/SysPaths.h"
#include "TestEnv.h"

#include <gtest/gtest.h>


using namespace Velquin;

TEST(SysPaths, PathFunctions)
{
    struct Case
    {
        std::string path, folder, file, noExt, ext;
    };
    const Case cases[] = {
        {"/x/y/lib.so", "/x/y", "lib.so", "/x/y/lib", ".so"},
        {"/dir/", "", "", "/dir/", "/dir/"},
        {"bare", "", "bare", "bare", "bare"},
        {"/a.b/file", "/a.b", "file", "/a.b/file", "/a.b/file"},
        {"/a/file.tar.gz", "/a", "file.tar.gz", "/a/file.tar", ".gz"},
        {"/a/file.XML", "/a", "file.XML", "/a/file", ".XML"},
        {"c:\\a\\b.txt", "c:/a", "c:\\a\\b.txt", "c:\\a\\b", ".txt"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetFolderPath(c.path), c.folder) << c.path;
        EXPECT_EQ(GetFileName(c.path), c.file) << c.path;
        EXPECT_EQ(RemoveExtension(c.path), c.noExt) << c.path;
        EXPECT_EQ(GetExtension(c.path), c.ext) << c.path;
    }
    EXPECT_EQ(GetFolderPath("/a/b//"), "/a");
    EXPECT_EQ(ToNativeSeparators("a\\b\\c.png"), "a/b/c.png");
}

TEST(SysPaths, ModuleAndHostPaths)
{
    const std::string host = GetHostFullPath();
    EXPECT_NE(host.find("basictools_tests"), std::string::npos) << host;
    // Linked statically into the test executable, the "module" is the executable itself.
    EXPECT_EQ(GetDyLibFullPath(), host);
}

TEST(SysPaths, KnownFoldersFollowXdgThenHome)
{
    Velquin::Testing::TestEnv env;
    env.Set("HOME", "/home/u");
    env.Unset("XDG_DATA_HOME");
    env.Unset("XDG_DESKTOP_DIR");
    std::string path = "untouched";
    ASSERT_TRUE(GetKnownFolderPath(KnownFolder::ProgramData, path));
    EXPECT_EQ(path, "/home/u/.local/share");
    ASSERT_TRUE(GetKnownFolderPath(KnownFolder::Desktop, path));
    EXPECT_EQ(path, "/home/u/Desktop");
    env.Set("XDG_DATA_HOME", "/data/");
    ASSERT_TRUE(GetKnownFolderPath(KnownFolder::ProgramData, path));
    EXPECT_EQ(path, "/data");
    env.Set("XDG_DATA_HOME", "relative"); // not absolute: ignored
    ASSERT_TRUE(GetKnownFolderPath(KnownFolder::ProgramData, path));
    EXPECT_EQ(path, "/home/u/.local/share");
    env.Unset("HOME");
    env.Unset("XDG_DATA_HOME");
    path = "untouched";
    EXPECT_FALSE(GetKnownFolderPath(KnownFolder::ProgramData, path));
    EXPECT_EQ(path, "untouched");
}

TEST(DynamicLibrary, LoadResolveAndFail)
{
    DynamicLibrary lib;
    EXPECT_FALSE(lib.Load("/nonexistent/libnothing.so"));
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_NE(lib.GetLastError().find("No such file"), std::string::npos) << lib.GetLastError();

    ASSERT_TRUE(lib.Load("libm.so.6")) << lib.GetLastError();
    EXPECT_NE(lib.GetSymbol("cos"), nullptr);
    EXPECT_EQ(lib.GetSymbol("no_such_symbol_here"), nullptr);
    EXPECT_FALSE(lib.GetLastError().empty());
    lib.Unload();
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_EQ(lib.GetSymbol("cos"), nullptr);
}
