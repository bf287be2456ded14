/*
 * Checks how Resources builds its search list from a module path and the program-data folder,
 * which entry a search hits, and which folder may be written to. The fixture provides a private
 * environment, a log capture and a working folder; the tests build a service on top and compare
 * both returned folders and log text. A not-found line carries the tried paths, and Attempts()
 * rebuilds that text from DefaultList(). Environment variables are changed before the service is
 * constructed, and captured lines pile up until Clear(), so the helpers read the last match.
 */
#include "basictools/Resources.h"

#include "basictools/SysPaths.h"
#include "LogCapture.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <unistd.h>

using Velquin::GetProductFolder;
using Velquin::Resources;
using Velquin::Testing::LogCapture;
using Velquin::Testing::TestEnv;

namespace {

// The service as a module installed at a chosen path sees it.
class TestableResources : public Resources
{
public:
    // The path serves as text from which the search folders are derived; no test here writes a
    // Product.so at it. An empty string stands for a module whose path is unknown.
    explicit TestableResources(const std::string& modulePath)
        : Resources(modulePath)
    {
    }
};

// Runs the test inside a folder of its own, so that the search's bare-name entry is under control.
class ScopedCurrentFolder
{
public:
    // mSaved is filled before the body changes the folder, so the destructor can go back. The
    // folder has to exist, as std::filesystem::current_path throws when it cannot enter it.
    explicit ScopedCurrentFolder(const std::string& folder)
        : mSaved(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~ScopedCurrentFolder() { std::filesystem::current_path(mSaved); }

private:
    std::filesystem::path mSaved;
};

const char* const kFoundOn = "[CONF] File found on ";
const char* const kNotFoundOn = "[CONF] File not found on ";

// The text a log line carries after the fragment, without the final line feed.
std::string After(const std::string& line, const std::string& fragment)
{
    // A line without the fragment gives an empty string. One line feed at most is taken off, so a
    // text that itself ends in one keeps it: "f: a\n\n" with the fragment "f: " gives "a\n".
    const std::size_t at = line.find(fragment);
    std::string rest = at == std::string::npos ? std::string() : line.substr(at + fragment.size());
    if (!rest.empty() && rest.back() == '\n')
        rest.pop_back();
    return rest;
}

// A module at <root>/Plugins/Product.vst3/Contents/x86_64-linux/Product.so, a working folder, and the
// product's folders in the program-data folder of a private HOME.
class ResourcesTest : public ::testing::Test
{
protected:
    ResourcesTest()
        : mLog("description debug\n")
        , mCurrent(mEnv.MakeDir("work"))
    {
    }

    std::string Bundle() const { return mEnv.Path("Plugins/Product.vst3"); }
    std::string Module() const { return Bundle() + "/Contents/x86_64-linux/Product.so"; }
    std::string BinaryFolder() const { return Bundle() + "/Contents/x86_64-linux/"; }
    std::string ProductDataFolder() const { return mEnv.DataHome() + "/Velquin/Product/"; }

    // The default search list, in its documented order.
    std::vector<std::string> DefaultList() const
    {
        // Positions matter to the tests: one erases index 1, the resources folder beside the
        // module, and another cuts off the last two entries, the product's data folders. Non-empty
        // entries end in '/', because FindFile returns the folder in that form and a bare name is
        // appended to it.
        return {BinaryFolder(),
                BinaryFolder() + "resources/",
                Bundle() + "/Contents/resources/",
                Bundle() + "/Contents/",
                "",
                Bundle() + "/data/resources/",
                ProductDataFolder(),
                ProductDataFolder() + "resources/"};
    }

    // What a search for a relative name reports: the empty entry is not tried for it.
    static std::string Attempts(const std::vector<std::string>& folders, const std::string& name)
    {
        // Each path ends in a line feed, the last one too. After() strips a single one, so
        // equality means that the log line closed with its own line feed after the list.
        std::string text;
        for (const std::string& folder : folders)
            if (!folder.empty())
                text += folder + name + "\n";
        return text;
    }

    // Where a folder entry lies on disk ("" is the process's current folder).
    std::string OnDisk(const std::string& folder, const std::string& name) const
    {
        return (folder.empty() ? mEnv.Path("work") + "/" : folder) + name;
    }

    std::string LastNotFoundReport() const
    {
        const auto lines = mLog.Matching(kNotFoundOn);
        return lines.empty() ? std::string("<none>") : After(lines.back(), kNotFoundOn);
    }

    // Declaration order is part of the setup: mCurrent needs the folder made by mEnv, and it is
    // destroyed first, so the process has left the working folder before mEnv goes.
    TestEnv mEnv;
    LogCapture mLog;
    ScopedCurrentFolder mCurrent;
};

TEST_F(ResourcesTest, FindsFilesInTheDocumentedOrder)
{
    TestableResources resources(Module());
    // A current folder of its own: an empty one would try the bare name before the list.
    resources.SetResourcesFolder(mEnv.MakeDir("current"));
    const std::vector<std::string> list = DefaultList();
    // WriteFile takes a path relative to the root, so root and slash are cut off: with the root
    // "/tmp/t" (6 characters), substr(7) turns "/tmp/t/work/probe.xml" into "work/probe.xml".
    for (const std::string& folder : list)
        mEnv.WriteFile(OnDisk(folder, "probe.xml").substr(mEnv.Root().size() + 1), "x");

    // Removing the hit each time walks the whole list in order, but for the working folder: a relative
    // name is never looked for there.
    for (const std::string& expected : list)
    {
        if (expected.empty())
            continue;
        std::string found = "untouched";
        ASSERT_TRUE(resources.FindFile("probe.xml", found, true)) << expected;
        EXPECT_EQ(found, expected);
        const auto foundLines = mLog.Matching(kFoundOn);
        ASSERT_FALSE(foundLines.empty());
        EXPECT_EQ(After(foundLines.back(), kFoundOn), expected + "probe.xml");
        EXPECT_NE(foundLines.back().find(LogCapture::LevelField(CLog::kInfo)), std::string::npos);
        std::filesystem::remove(OnDisk(expected, "probe.xml"));
    }

    std::string found = "untouched";
    // The copy in the working folder is still there, since the loop skipped that entry. The miss
    // below therefore comes from not looking there, not from an absent file, and it leaves the
    // caller's string as it was.
    ASSERT_TRUE(std::filesystem::exists(OnDisk("", "probe.xml")));
    EXPECT_FALSE(resources.FindFile("probe.xml", found, true));
    EXPECT_EQ(found, "untouched");
    EXPECT_EQ(LastNotFoundReport(), Attempts(list, "probe.xml"));
    // An absolute name is taken as it is, through the empty entry.
    ASSERT_TRUE(resources.FindFile(OnDisk("", "probe.xml"), found, true));
    EXPECT_EQ(found, "");
}

TEST_F(ResourcesTest, FindsLogConfInTheModuleResourcesWithoutCurrentFolder)
{
    mEnv.WriteFile("Plugins/Product.vst3/Contents/x86_64-linux/resources/log.conf");
    TestableResources resources(Module());
    std::string found;
    ASSERT_TRUE(resources.FindFile("log.conf", found, true));
    EXPECT_EQ(found, BinaryFolder() + "resources/");
    EXPECT_TRUE(mLog.Contains(kFoundOn + BinaryFolder() + "resources/log.conf"));
}

TEST_F(ResourcesTest, NamesWithSubFoldersAndFoldersCountAsFound)
{
    mEnv.WriteFile("home/.local/share/Velquin/Product/resources/gui_xml/main.xml");
    TestableResources resources(Module());
    std::string found;
    ASSERT_TRUE(resources.FindFile("gui_xml/main.xml", found, false));
    // The result is the list entry that the name is relative to, not the gui_xml folder that
    // directly holds the file, so folder plus name gives the full path.
    EXPECT_EQ(found, ProductDataFolder() + "resources/");
    ASSERT_TRUE(resources.FindFile("gui_xml", found, false));
    EXPECT_EQ(found, ProductDataFolder() + "resources/");
}

TEST_F(ResourcesTest, CurrentFolderComesFirstAndIsNotReported)
{
    const std::string current = mEnv.MakeDir("current");
    // both.xml lies in the current, the module's and the process's folder, so the winner shows the
    // precedence. listed.xml lies only beside the module, so finding it shows that the list is
    // still searched after the current folder.
    mEnv.WriteFile("current/both.xml");
    mEnv.WriteFile("Plugins/Product.vst3/Contents/x86_64-linux/both.xml");
    mEnv.WriteFile("Plugins/Product.vst3/Contents/x86_64-linux/listed.xml");
    mEnv.WriteFile("work/both.xml");
    TestableResources resources(Module());

    // No current folder yet: the bare name is not looked for in the process's folder, which holds it.
    std::string found;
    ASSERT_TRUE(resources.FindFile("both.xml", found, true));
    EXPECT_EQ(found, BinaryFolder());

    resources.SetResourcesFolder(current);
    ASSERT_TRUE(resources.FindFile("both.xml", found, true));
    EXPECT_EQ(found, current + "/");
    ASSERT_TRUE(resources.FindFile("listed.xml", found, true));
    EXPECT_EQ(found, BinaryFolder());

    EXPECT_FALSE(resources.FindFile("missing.xml", found, true));
    // The current folder was tried as well, but the report holds just the list's entries.
    EXPECT_EQ(LastNotFoundReport(), Attempts(DefaultList(), "missing.xml"));
}

TEST_F(ResourcesTest, NotFoundIsAWarningOnlyWhenAsked)
{
    TestableResources resources(Module());
    std::string found;
    const struct
    {
        bool warn;
        int level;
    } cases[] = {{true, CLog::kWarning}, {false, CLog::kInfo}};
    for (const auto& c : cases)
    {
        // Without clearing, the second case would see two lines and the expected count of one
        // would fail.
        mLog.Clear();
        EXPECT_FALSE(resources.FindFile("missing.xml", found, c.warn));
        const auto lines = mLog.Matching(kNotFoundOn);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(LogCapture::LevelField(c.level)), std::string::npos) << lines[0];
    }
}

TEST_F(ResourcesTest, AddNewResourcesPathMovesAFolderToTheFrontAndMakesItCurrent)
{
    TestableResources resources(Module());
    const std::string moduleResources = BinaryFolder() + "resources";
    resources.AddNewResourcesPath(moduleResources); // already listed, given without its final '/'
    EXPECT_EQ(resources.GetResourcesFolder(), moduleResources + "/");
    EXPECT_TRUE(mLog.Contains("AddNewResourcesPath : " + moduleResources));

    std::string found;
    EXPECT_FALSE(resources.FindFile("missing.xml", found, true));
    std::vector<std::string> expected = DefaultList();
    // An entry already listed moves instead of appearing twice, even when given without its '/':
    // index 1 is taken out and put in front, so the list still has eight entries.
    expected.erase(expected.begin() + 1);
    expected.insert(expected.begin(), moduleResources + "/");
    EXPECT_EQ(LastNotFoundReport(), Attempts(expected, "missing.xml"));

    const std::string product = mEnv.MakeDir("OtherProduct/resources") + "/";
    resources.AddNewResourcesPath(product);
    EXPECT_EQ(resources.GetResourcesFolder(), product);
    EXPECT_FALSE(resources.FindFile("missing.xml", found, true));
    // A folder not listed before goes ahead of the earlier addition and nothing is dropped, which
    // makes nine entries.
    expected.insert(expected.begin(), product);
    EXPECT_EQ(LastNotFoundReport(), Attempts(expected, "missing.xml"));
}

TEST_F(ResourcesTest, AddNewResourcesPathWithEmptyTextOnlyBuildsTheList)
{
    TestableResources resources(Module());
    // Empty text adds no entry and sets no current folder, yet the log lines checked below show
    // that the module, working-copy and product-data folders were worked out.
    resources.AddNewResourcesPath("");
    EXPECT_TRUE(mLog.Contains("AddNewResourcesPath : "));
    EXPECT_TRUE(mLog.Contains("[CONF] Get Current Binary Folder absolute path:" + BinaryFolder()));
    EXPECT_TRUE(mLog.Contains("[CONF] Get Working copy resources folder:" + Bundle() + "/data/resources/"));
    EXPECT_TRUE(mLog.Contains("[CONF] Get Program Data Product Absolute path:" + ProductDataFolder()));
    EXPECT_EQ(resources.GetResourcesFolder(), "");

    std::string found;
    EXPECT_FALSE(resources.FindFile("missing.xml", found, true));
    EXPECT_EQ(LastNotFoundReport(), Attempts(DefaultList(), "missing.xml"));
}

TEST_F(ResourcesTest, SetResourcesFolderAddsOneFinalSeparatorAndLeavesTheList)
{
    TestableResources resources(Module());
    const struct
    {
        const char* folder;
        const char* current;
    } cases[] = {
        {"/x", "/x/"},
        {"/x/", "/x/"},
        {"/x/y", "/x/y/"},
        {"", ""}, // cleared, never the file system's root
    };
    std::string found;
    for (const auto& c : cases)
    {
        resources.SetResourcesFolder(c.folder);
        // Cleared after the change, so that the report read below belongs to this case. It stays
        // the default list, because the current folder is kept apart from the list.
        mLog.Clear();
        EXPECT_EQ(resources.GetResourcesFolder(), c.current) << c.folder;
        EXPECT_FALSE(resources.FindFile("missing.xml", found, true));
        EXPECT_EQ(LastNotFoundReport(), Attempts(DefaultList(), "missing.xml"));
    }
}

TEST_F(ResourcesTest, GetResourcesFolderLogsAnErrorWhileNoneIsSet)
{
    TestableResources resources(Module());
    EXPECT_EQ(resources.GetResourcesFolder(), "");
    const auto lines = mLog.Matching("Resources Folder not yet defined");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(LogCapture::LevelField(CLog::kError)), std::string::npos);

    mLog.Clear();
    resources.SetResourcesFolder(mEnv.Root());
    EXPECT_EQ(resources.GetResourcesFolder(), mEnv.Root() + "/");
    EXPECT_FALSE(mLog.Contains("Resources Folder not yet defined"));
}

TEST_F(ResourcesTest, ConstructionLogsThePathsItStartsFrom)
{
    TestableResources resources(Module());
    EXPECT_TRUE(mLog.Contains("[CONF] ProgramData Path : " + mEnv.DataHome()));
    EXPECT_FALSE(mLog.Contains("[CONF] ProgramData not found"));
    const auto module = mLog.Matching("[CONF] GetDyLibFullPath filename:" + Module());
    ASSERT_EQ(module.size(), 1u);
    EXPECT_NE(module[0].find(LogCapture::LevelField(CLog::kNotice)), std::string::npos);
    EXPECT_TRUE(mLog.Contains("[CONF] productname:Product\n"));
}

TEST_F(ResourcesTest, ProgramDataFolderTrailingSeparatorsAreRemoved)
{
    // With the three separators left in, the last entries would contain "///Velquin/Product/" and
    // differ from DefaultList().
    mEnv.Set("XDG_DATA_HOME", mEnv.DataHome() + "///");
    TestableResources resources(Module());
    std::string found;
    EXPECT_FALSE(resources.FindFile("missing.xml", found, true));
    EXPECT_EQ(LastNotFoundReport(), Attempts(DefaultList(), "missing.xml"));
}

// An unknown program-data folder must not turn into searches below the file system's root.
TEST_F(ResourcesTest, UnknownProgramDataFolderDropsTheProductDataEntries)
{
    // Both variables go, because under the XDG convention an unset XDG_DATA_HOME falls back to
    // .local/share below HOME.
    mEnv.Unset("XDG_DATA_HOME");
    mEnv.Unset("HOME");
    TestableResources resources(Module());
    const auto notFound = mLog.Matching("[CONF] ProgramData not found - Path : ");
    ASSERT_EQ(notFound.size(), 1u);
    EXPECT_NE(notFound[0].find(LogCapture::LevelField(CLog::kError)), std::string::npos);

    std::string found;
    EXPECT_FALSE(resources.FindFile("missing.xml", found, true));
    std::vector<std::string> expected = DefaultList();
    // The two product-data entries close the list, so cutting it from eight to six removes just
    // them.
    expected.resize(expected.size() - 2);
    EXPECT_EQ(LastNotFoundReport(), Attempts(expected, "missing.xml"));
    EXPECT_TRUE(mLog.Contains("[CONF] ProgramData unknown"));
}

// Likewise an unknown module path: only the bare name and the program-data entries remain.
TEST_F(ResourcesTest, UnknownModulePathDropsTheModuleEntries)
{
    TestableResources resources("");
    EXPECT_TRUE(mLog.Contains("[CONF] DyLibFullPath not found - Path : \n"));
    std::string found;
    EXPECT_FALSE(resources.FindFile("missing.xml", found, true));
    // With no module path there is no product name either, so an empty name stands between two
    // separators, which gives the double slash.
    const std::string makerFolder = mEnv.DataHome() + "/Velquin//";
    EXPECT_EQ(LastNotFoundReport(), Attempts({"", makerFolder, makerFolder + "resources/"}, "missing.xml"));
}

TEST_F(ResourcesTest, SearchesAndChangesFromSeveralThreadsStayConsistent)
{
    // Three copies exist, and the one beside the module is in the list from the start, so a search
    // must succeed at any moment, whichever of a and b is in front.
    mEnv.WriteFile("Plugins/Product.vst3/Contents/x86_64-linux/shared.xml");
    mEnv.WriteFile("a/shared.xml");
    mEnv.WriteFile("b/shared.xml");
    TestableResources resources(Module());
    const std::string a = mEnv.Path("a") + "/";
    const std::string b = mEnv.Path("b") + "/";

    std::atomic<bool> wrong{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
            {
                std::string found;
                if (!resources.FindFile("shared.xml", found, true) ||
                    (found != a && found != b && found != BinaryFolder()))
                    wrong = true;
            }
        });
    // Odd i adds a, even i adds b. The last round is i = 199, so a is the current folder at the
    // end, however the threads interleave.
    threads.emplace_back([&] {
        for (int i = 0; i < 200; ++i)
            resources.AddNewResourcesPath(i % 2 ? a : b);
    });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(wrong);
    EXPECT_EQ(resources.GetResourcesFolder(), a);
}

// What the plug-in writes never goes inside its own installation: resources found in the bundle hand over
// to the user's data folder; resources anywhere else keep their own neighbourhood.
TEST_F(ResourcesTest, WritesBesideBundleResourcesGoToTheUserDataFolder)
{
    mEnv.MakeDir("Plugins/Product.vst3/Contents/resources");
    // The "-old" folder shares the bundle's path as leading text but lies beside it, so a plain
    // prefix comparison would take it for the bundle. For the link below it is the reverse: its
    // text differs, yet it leads inside.
    mEnv.MakeDir("Plugins/Product.vst3-old/resources");
    std::filesystem::create_directory_symlink(Bundle(), mEnv.Path("Linked.vst3"));
    TestableResources resources(Module());
    EXPECT_EQ(resources.GetUserDataFolder(), ProductDataFolder());

    const std::string user = ProductDataFolder() + "resources/";
    // Folders inside the bundle all map to the one resources folder in the user's data, also when
    // they are not named resources. Paths outside come back unchanged, and empty text stays empty.
    const struct
    {
        std::string resources;
        std::string writable;
    } cases[] = {
        {Bundle() + "/Contents/resources/", user},
        {Bundle() + "/Contents/resources", user},
        {Bundle() + "/Contents/", user},
        {BinaryFolder() + "resources/", user},
        {Bundle() + "/data/resources/", user},        // the working-copy layout inside the bundle
        {Bundle() + "/Contents/../Contents/resources/", user},
        {mEnv.Path("Linked.vst3/Contents/resources/"), user}, // a bundle linked into the plug-in folder
        {mEnv.Path("Plugins/Product.vst3-old/resources/"), mEnv.Path("Plugins/Product.vst3-old/resources/")},
        {mEnv.Path("product/resources/"), mEnv.Path("product/resources/")},
        {ProductDataFolder() + "resources/", ProductDataFolder() + "resources/"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resources.GetWritableResourcesFolder(c.resources), c.writable) << c.resources;
}

TEST_F(ResourcesTest, WithoutUserDataFolderNothingIsWritableInsideTheBundle)
{
    mEnv.Unset("XDG_DATA_HOME");
    mEnv.Unset("HOME");
    TestableResources resources(Module());
    EXPECT_EQ(resources.GetUserDataFolder(), "");
    // With no user folder to hand over to, the answer is empty and not the bundle path, so a
    // caller has to read empty as nowhere to write.
    EXPECT_EQ(resources.GetWritableResourcesFolder(Bundle() + "/Contents/resources/"), "");
    EXPECT_EQ(resources.GetWritableResourcesFolder(mEnv.Path("product/resources/")), mEnv.Path("product/resources/"));

    // Nor is anything taken for the installation when the module's path is unknown.
    TestableResources unknownModule("");
    EXPECT_EQ(unknownModule.GetWritableResourcesFolder(mEnv.Path("product/resources/")),
              mEnv.Path("product/resources/"));
}

// The process-wide service finds files next to the real module (here: the test executable).
TEST_F(ResourcesTest, SingletonSearchesBesideTheModule)
{
    // Destroyed first so that Instance() builds a service in this fixture's environment, and again
    // at the end so that a later user does not get one tied to it.
    Resources::Destroy();
    const std::string modulePath = Velquin::GetDyLibFullPath();
    // Absolute even though the fixture left the folder the process started in.
    EXPECT_EQ(modulePath, Velquin::GetHostFullPath());
    std::string found;
    // The file searched for is the running executable itself, so it surely exists, and it does not
    // lie in the test's working folder.
    ASSERT_TRUE(Resources::Instance().FindFile(Velquin::GetFileName(modulePath), found, true));
    EXPECT_EQ(found, Velquin::GetFolderPath(modulePath) + "/");
    Resources::Destroy();
}

TEST(GetProductFolderTest, SkipsOneDataLevel)
{
    // The final "resources" is dropped, then one folder named exactly "data":
    // "/opt/X/data/resources/" becomes "/opt/X/data" and then "/opt/X", and true reports that
    // second step. In "/opt/data/X/resources/" the last folder is X, so data stays.
    const struct
    {
        const char* resources;
        const char* product;
        bool skipped;
    } cases[] = {
        {"/opt/X/data/resources/", "/opt/X", true},
        {"/opt/X/data/resources", "/opt/X", true},
        {"/opt/X/resources/", "/opt/X", false},
        {"/opt/X/Data/resources/", "/opt/X/Data", false}, // exact comparison
        {"/opt/X/database/resources/", "/opt/X/database", false},
        {"/opt/data/X/resources/", "/opt/data/X", false},
    };
    for (const auto& c : cases)
    {
        std::string product = "untouched";
        EXPECT_EQ(GetProductFolder(c.resources, product), c.skipped) << c.resources;
        EXPECT_EQ(product, c.product) << c.resources;
    }
}

} // namespace
