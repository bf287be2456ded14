#include "basictools/SysPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
    const char* oldHome = std::getenv("HOME");
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const char* oldDesk = std::getenv("XDG_DESKTOP_DIR");
    const std::string home = oldHome ? oldHome : "", data = oldData ? oldData : "", desk = oldDesk ? oldDesk : "";

    setenv("HOME", "/home/u", 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DESKTOP_DIR");
    std::string path = "untouched";
    ASSERT_TRUE(GetKnownFolderPath(KnownFolder::ProgramData, path));
    EXPECT_EQ(path, "/home/u/.local/share");
    ASSERT_TRUE(GetKnownFolderPath(KnownFolder::Desktop, path));
    EXPECT_EQ(path, "/home/u/Desktop");
    setenv("XDG_DATA_HOME", "/data/", 1);
    ASSERT_TRUE(GetKnownFolderPath(KnownFolder::ProgramData, path));
    EXPECT_EQ(path, "/data");
    setenv("XDG_DATA_HOME", "relative", 1); // not absolute: ignored
    ASSERT_TRUE(GetKnownFolderPath(KnownFolder::ProgramData, path));
    EXPECT_EQ(path, "/home/u/.local/share");
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    path = "untouched";
    EXPECT_FALSE(GetKnownFolderPath(KnownFolder::ProgramData, path));
    EXPECT_EQ(path, "untouched");

    auto restore = [](const char* name, const char* old, const std::string& value) {
        if (old)
            setenv(name, value.c_str(), 1);
        else
            unsetenv(name);
    };
    restore("HOME", oldHome, home);
    restore("XDG_DATA_HOME", oldData, data);
    restore("XDG_DESKTOP_DIR", oldDesk, desk);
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
