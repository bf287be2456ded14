/*
 * Checks path splitting, the lookup of the user's folders and the loading of shared libraries
 * against literal expected texts. The folder tests steer the lookups through a TestEnv, which
 * replaces both sources of a home folder, the environment and the password lookup, until it is
 * destroyed. A test therefore creates its TestEnv first, changes variables next and calls the
 * lookup last. A known-folder lookup that fails returns false and leaves its output text alone, so
 * the tests fill that text with a marker beforehand.
 */
#include "basictools/SysPaths.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <utility>


using namespace Velquin;

TEST(SysPaths, PathFunctions)
{
    struct Case
    {
        std::string path, folder, file, noExt, ext;
    };
    // A trailing separator is dropped before the folder is taken, so "/dir/" becomes "/dir" and
    // leaves "". Only a dot after the last slash starts an extension, and without one GetExtension
    // answers the whole path. A backslash is turned into a slash by GetFolderPath but does not
    // separate a file name, hence "c:/a" beside a file name that is the full text.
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
    // Only the name is matched, since the folder depends on where the tests were built; the test
    // executable must keep this name in its path.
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
    // With HOME gone only the password lookup is left, and TestEnv cleared its answer, so no base
    // folder remains.
    env.Unset("HOME");
    env.Unset("XDG_DATA_HOME");
    path = "untouched";
    EXPECT_FALSE(GetKnownFolderPath(KnownFolder::ProgramData, path));
    EXPECT_EQ(path, "untouched");
}

// A missing, empty or relative HOME falls back to the password database; a relative XDG folder is ignored;
// no answer is ever relative to the process's working folder.
TEST(SysPaths, KnownFoldersAreAbsoluteOrUnknown)
{
    struct Case
    {
        const char* name;
        // nullopt unsets the variable, while "" leaves it set but empty; both must lead to the
        // same fallback.
        std::optional<std::string> home, dataHome, desktop;
        std::string passwordHome;
        std::string wantHome, wantData, wantDesktop; // "" = unknown
    };
    const Case cases[] = {
        {"plain", "/home/u", std::nullopt, std::nullopt, "/pw", "/home/u", "/home/u/.local/share", "/home/u/Desktop"},
        {"xdg absolute", "/home/u", "/data", "/desk", "/pw", "/home/u", "/data", "/desk"},
        {"xdg relative", "/home/u", "Velquin/..", "desk", "/pw", "/home/u", "/home/u/.local/share", "/home/u/Desktop"},
        {"xdg empty", "/home/u", "", "", "/pw", "/home/u", "/home/u/.local/share", "/home/u/Desktop"},
        {"home unset", std::nullopt, std::nullopt, std::nullopt, "/pw/", "/pw", "/pw/.local/share", "/pw/Desktop"},
        {"home empty", "", std::nullopt, std::nullopt, "/pw", "/pw", "/pw/.local/share", "/pw/Desktop"},
        {"home relative", "home/u", std::nullopt, std::nullopt, "/pw", "/pw", "/pw/.local/share", "/pw/Desktop"},
        {"home relative, xdg absolute", ".", "/data", std::nullopt, "/pw", "/pw", "/data", "/pw/Desktop"},
        {"no home anywhere", std::nullopt, std::nullopt, std::nullopt, "", "", "", ""},
        {"relative everywhere", "h", "d", "k", "pw", "", "", ""},
        {"only xdg", std::nullopt, "/data", std::nullopt, "", "", "/data", ""},
    };
    for (const Case& c : cases)
    {
        Velquin::Testing::TestEnv env;
        const auto set = [&env](const char* name, const std::optional<std::string>& value) {
            if (value)
                env.Set(name, *value);
            else
                env.Unset(name);
        };
        set("HOME", c.home);
        set("XDG_DATA_HOME", c.dataHome);
        set("XDG_DESKTOP_DIR", c.desktop);
        // Has to follow the construction of env, which clears the password home.
        env.SetPasswordHome(c.passwordHome);
        EXPECT_EQ(GetHomeFolder(), c.wantHome) << c.name;
        const std::pair<KnownFolder, std::string> folders[] = {{KnownFolder::ProgramData, c.wantData},
                                                               {KnownFolder::Desktop, c.wantDesktop}};
        for (const auto& [folder, want] : folders)
        {
            std::string path = "untouched";
            EXPECT_EQ(GetKnownFolderPath(folder, path), !want.empty()) << c.name;
            EXPECT_EQ(path, want.empty() ? "untouched" : want) << c.name;
        }
    }
}

TEST(SysPaths, DocumentsFolderOrElseHome)
{
    Velquin::Testing::TestEnv env;
    EXPECT_EQ(GetDocumentsOrHomeFolder(), env.Documents());
    // An absolute path that was never created: the documents folder has to exist to be chosen.
    env.Set("XDG_DOCUMENTS_DIR", env.Path("none"));
    EXPECT_EQ(GetDocumentsOrHomeFolder(), env.Home());
    env.Unset("HOME");
    env.Unset("XDG_DOCUMENTS_DIR");
    // Documents was created under home only, so Root has none and the home itself is the answer.
    env.SetPasswordHome(env.Root());
    EXPECT_EQ(GetDocumentsOrHomeFolder(), env.Root());
    env.SetPasswordHome("");
    EXPECT_EQ(GetDocumentsOrHomeFolder(), "");
}

TEST(DynamicLibrary, LoadResolveAndFail)
{
    DynamicLibrary lib;
    {
        // A folder relative to the working folder is never searched, whatever lies there.
        Velquin::Testing::TestEnv env;
        // A real library is put at the relative path, so that the refusal cannot come from a
        // missing file. copy_file throws if the source is not at this x86-64 Linux path.
        std::filesystem::create_directories(env.Path("lib"));
        std::filesystem::copy_file("/lib/x86_64-linux-gnu/libm.so.6", env.Path("lib/libm.so.6"));
        const std::filesystem::path before = std::filesystem::current_path();
        std::filesystem::current_path(env.Root());
        const bool loaded = lib.Load("lib/libm.so.6");
        // The working folder belongs to the whole process, so it goes back before the checks and
        // before env removes the folder.
        std::filesystem::current_path(before);
        EXPECT_FALSE(loaded);
        EXPECT_NE(lib.GetLastError().find("relative to the working folder"), std::string::npos) << lib.GetLastError();
        lib.Unload();
    }
    EXPECT_FALSE(lib.Load("/nonexistent/libnothing.so"));
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_NE(lib.GetLastError().find("No such file"), std::string::npos) << lib.GetLastError();

    // A bare name has no folder part and is left to the system's library search.
    ASSERT_TRUE(lib.Load("libm.so.6")) << lib.GetLastError();
    EXPECT_NE(lib.GetSymbol("cos"), nullptr);
    EXPECT_EQ(lib.GetSymbol("no_such_symbol_here"), nullptr);
    EXPECT_FALSE(lib.GetLastError().empty());
    lib.Unload();
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_EQ(lib.GetSymbol("cos"), nullptr);
}
