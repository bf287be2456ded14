// Project archives from elsewhere: imports under a free name, exports, and hostile archives that must
// write nothing outside the projects folder and leave the live data untouched.
#include "ProjectTestSupport.h"

#include <algorithm>
#include <tuple>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

// Keeps foreign archives in "incoming", a sibling of the projects folder, so a file waiting there
// is not listed as a project before it is imported.
class ProjectArchiveTest : public ProjectFixture
{
protected:
    fs::path Incoming(const std::string& name) const { return mRoot / "incoming" / name; }
    // A saved project copied out under another file name.
    fs::path SavedAs(const std::string& project, const std::string& file)
    {
        // Also makes the project current. The two texts differ ("from Song" in a.xml, "Song" in
        // Data/b.bin), so a later read shows which content was restored.
        SaveWith(project, "from " + project, project);
        fs::create_directories(Incoming(""));
        // Only the file name changes; the top folder inside the archive still carries the
        // project's own name.
        fs::copy_file(Archive(project), Incoming(file), fs::copy_options::overwrite_existing);
        return Incoming(file);
    }
};

TEST_F(ProjectArchiveTest, AnImportTakesTheFirstFreeNameAndKeepsItsRootFolder)
{
    const fs::path song = SavedAs("Song", "Song.pelconcert");
    // Names are compared without regard to case, so "song (1)" occupies "Song (1)". With "Song"
    // taken too, the import has to move on to "Song (2)".
    SaveWith("song (1)", "s1", "s1");
    ASSERT_TRUE(mManager->ImportProject(song.string()));
    EXPECT_TRUE(fs::exists(Archive("Song (2)")));
    // The archive is not repacked for its new name, so its root folder and its file name now
    // disagree.
    EXPECT_EQ(ArchiveEntries(Archive("Song (2)")).front(), "Song.pelconcert/");
    EXPECT_EQ(mFile.mImported, (Names{"Song.pelconcert"}));
    EXPECT_NE(Info().find("<project name=\"Song (2)\" date=\"1600000000\"/>"), std::string::npos);
    EXPECT_FALSE(fs::exists(Projects() / "tmp"));

    // Loading it renames the unpacked root folder to its own name first.
    ASSERT_TRUE(mManager->LoadProject("Song (2)", false, true));
    EXPECT_EQ(ReadFile(Live() / "a.xml"), "from Song");
    EXPECT_EQ(ReadFile(Live() / "Data" / "b.bin"), "Song");

    // An archive renamed by hand keeps loading by its single top folder.
    fs::copy_file(Archive("Song"), Archive("Renamed"));
    // The file is Renamed.pelconcert but its top folder is still Song.pelconcert/. The last
    // argument skips the question about unsaved changes.
    ASSERT_TRUE(mManager->LoadProject("Renamed", false, true));
    EXPECT_EQ(ReadFile(Live() / "a.xml"), "from Song");

    // Exports: nothing without the archive or the target folder; the contents adjust the copy.
    mManager->ExportProject("Nope", (mRoot / "x.pelconcert").string());
    mManager->ExportProject("Song", (mRoot / "missing" / "x.pelconcert").string());
    // A refused export leaves no partial file and does not create the missing target folder.
    EXPECT_FALSE(fs::exists(mRoot / "x.pelconcert"));
    EXPECT_FALSE(fs::exists(mRoot / "missing"));
    mManager->ExportProject("Song", (mRoot / "x.pelconcert").string());
    EXPECT_EQ(ArchiveEntries(mRoot / "x.pelconcert"), ArchiveEntries(Archive("Song")));
}

TEST_F(ProjectArchiveTest, AnArchiveNameThatFillsAFileNameImportsOnceAndThenIsRefusedCleanly)
{
    // The extension takes 11 bytes, so 244 letters fill the 255 bytes that common file systems
    // allow for one name.
    const std::string base(255 - std::string(".pelconcert").size(), 'L');
    const fs::path source = SavedAs("Song", base + ".pelconcert");
    bool imported = false;
    EXPECT_NO_THROW(imported = mManager->ImportProject(source.string()));
    EXPECT_TRUE(imported);
    EXPECT_EQ(ArchiveEntries(Archive(base)), ArchiveEntries(Archive("Song")));
    // A second copy would need a name longer than a file name may be.
    EXPECT_NO_THROW(imported = mManager->ImportProject(source.string()));
    // The next free name would append " (1)", giving 244 + 4 + 11 = 259 bytes.
    EXPECT_FALSE(imported);
    EXPECT_TRUE(mLog.Contains("its file name cannot name a project"));
    Names left;
    for (const auto& entry : fs::directory_iterator(Projects()))
        left.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order. Sorted by byte, capitals precede lower case: L, S,
    // p.
    std::sort(left.begin(), left.end());
    // The exact list also shows that neither attempt left a staging folder or temporary archive
    // behind.
    EXPECT_EQ(left, (Names{base + ".pelconcert", "Song.pelconcert", "project_info.xml"}));
}

TEST_F(ProjectArchiveTest, ImportsRefusedByNameOrShape)
{
    struct Case
    {
        std::string file;
        std::vector<std::string> entries; // names; those ending in "/" are folders
        // Empty when the case checks only the refusal and not a message.
        std::string logged;
    };
    // The byte 0xff never occurs in valid UTF-8. The last three have acceptable names and fail on
    // shape: no entry, a file where the root folder should be, and two entries at the top.
    const std::vector<Case> cases = {
        {"Song.zip", {"Song.pelconcert/"}, ""},
        {".pelconcert", {"Song.pelconcert/"}, ""},
        {" x.pelconcert", {"Song.pelconcert/"}, "its file name cannot name a project"},
        {"Song\xff.pelconcert", {"Song.pelconcert/"}, "its file name cannot name a project"},
        {"Empty.pelconcert", {}, "Directory is empty !"},
        {"Top.pelconcert", {"a.xml"}, "Path doesn't exsists or is not a directory"},
        {"Two.pelconcert", {"a.xml", "b.xml"}, "is not a plain name below one folder"},
    };
    for (const Case& test : cases)
    {
        // Two cases expect the same message, so text left from the first would satisfy the second.
        mLog.Clear();
        RawZip zip;
        for (const std::string& name : test.entries)
            zip.Add(name, name.back() == '/' ? "" : "data");
        fs::create_directories(Incoming(""));
        zip.Write(Incoming(test.file).string());
        EXPECT_FALSE(mManager->ImportProject(Incoming(test.file).string())) << test.file;
        if (!test.logged.empty())
            EXPECT_TRUE(mLog.Contains(test.logged)) << test.file;
        EXPECT_TRUE(mManager->ListProjects().empty()) << test.file;
    }
    // The log now holds the last case alone, so "Two.pelconcert" must remain at the end of the
    // table.
    EXPECT_TRUE(mLog.Contains("Cannot prepare and import project " + Incoming("Two.pelconcert").string() + " to " +
                              Archive("Two").string() + ": "));
}

TEST_F(ProjectArchiveTest, HostileArchivesWriteNothingOutsideAndLeaveTheLiveDataAlone)
{
    SaveWith("Good", "good", "good");
    const std::string a = "Good.pelconcert/a.xml";
    struct Case
    {
        std::string what;
        // Entry name, data, Unix mode and declared size, where -1 declares no special size. Mode
        // 0100644 is a regular file and 0120777 a symbolic link, whose data is its target.
        std::vector<std::tuple<std::string, std::string, std::uint32_t, std::int64_t>> entries;
    };
    // In "zip-slip" the three ".." climb from Good.pelconcert to the unpack folder, the projects
    // folder and the root, then descend to live/a.xml. Several cases put a harmless "bad" entry
    // first, so an unpacker that stops midway must still not let it reach the live data.
    const std::vector<Case> hostile = {
        {"zip-slip", {{a, "bad", 0100644, -1}, {"Good.pelconcert/../../../live/a.xml", "evil", 0100644, -1}}},
        {"absolute", {{"/tmp/evil-project", "evil", 0100644, -1}}},
        {"backslash", {{"Good.pelconcert\\..\\..\\evil", "evil", 0100644, -1}}},
        {"link", {{a, "bad", 0100644, -1}, {"Good.pelconcert/Data", Live().string(), 0120777, -1}}},
        {"size bomb", {{a, "bad", 0100644, -1}, {"Good.pelconcert/big", "x", 0100644, 0xFFFFFFF0}}},
        {"two tops", {{a, "bad", 0100644, -1}, {"Other/evil", "evil", 0100644, -1}}},
        {"files only at the top", {{"a.xml", "bad", 0100644, -1}}},
        {"not a zip", {}},
    };
    // Taken once Good is saved and live, so every later comparison is against its data.
    const auto before = Outside();
    for (const Case& test : hostile)
    {
        RawZip zip;
        for (const auto& [name, data, mode, declared] : test.entries)
            zip.Add(name, data, mode, declared);
        zip.Write(Archive("Hostile").string());
        // Replaces the empty archive just written with bytes that are no zip at all.
        if (test.entries.empty())
            WriteFile(Archive("Hostile"), "PK no zip");
        EXPECT_FALSE(mManager->LoadProject("Hostile", false, true)) << test.what;
        EXPECT_TRUE(mLog.Contains("Impossible to load project Hostile: ")) << test.what;
        EXPECT_EQ(Outside(), before) << test.what;
        // A refused load must not change which project is current.
        EXPECT_EQ(mManager->GetCurrentProjectName(), "Good") << test.what;
        EXPECT_FALSE(fs::exists("/tmp/evil-project")) << test.what;
        EXPECT_FALSE(fs::exists(Projects() / "tmp_loadproject")) << test.what;

        fs::create_directories(Incoming(""));
        fs::copy_file(Archive("Hostile"), Incoming("Imported.pelconcert"), fs::copy_options::overwrite_existing);
        // Importing stages its work in "tmp" instead of "tmp_loadproject", so the same archive has
        // to be refused on this path as well.
        EXPECT_FALSE(mManager->ImportProject(Incoming("Imported.pelconcert").string())) << test.what;
        EXPECT_FALSE(fs::exists(Archive("Imported"))) << test.what;
        EXPECT_FALSE(fs::exists(Projects() / "tmp")) << test.what;
        EXPECT_EQ(Outside(), before) << test.what;
    }

    // Bounds on entries and unpacked bytes, whatever the archive declares.
    mManager->SetArchiveLimits({3, 1u << 20});
    // Good holds four entries (root folder, a.xml, Data/, Data/b.bin), one over the limit of
    // three. The reload argument must be true: Good is current, and without it the load would be
    // refused for that reason alone.
    EXPECT_FALSE(mManager->LoadProject("Good", true, true));
    mManager->SetArchiveLimits({100, 4});
    // a.xml and b.bin unpack to 4 bytes each. Either fits the limit of 4, but together they make
    // 8, so the bound covers the total.
    EXPECT_FALSE(mManager->LoadProject("Good", true, true));
    EXPECT_EQ(Outside(), before);
    mManager->SetArchiveLimits({100, 1u << 20});
    // The same archive loads under wider limits, which shows that the limits caused both refusals.
    EXPECT_TRUE(mManager->LoadProject("Good", true, true));
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
