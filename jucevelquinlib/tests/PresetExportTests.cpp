/*
 * Runs presets through Export and Import with real zip archives on disk, then checks the returned
 * presets, the log and the files that appear. The first tests round-trip or inspect what Export
 * writes; later ones hand Import archives built entry by entry, with damaged data or with paths
 * that lead out of the destination. The fixture keeps the import folder apart from the presets
 * root, so its content can be compared with what an archive carried. In the refusal tests a
 * rejected entry costs its own preset while Import still returns true; a path that is no readable
 * archive gives false, and a damaged container throws.
 */
#include "jucevelquinlib/src/Preset/PresetData.h"

#include "basictools/CException.h"
#include "PresetTestSupport.h"
#include "ziptool/src/ZipFile.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Velquin::JuceVelquinLib;
using namespace VelquinTest;
using Velquin::zip::ZipFile;

namespace {

class PresetExport : public ::testing::Test
{
protected:
    PresetExport()
        : mRoot(mEnv.MakeDir("home/.local/share/Velquin/Presets"))
        , mImportRoot(mEnv.MakeDir("fresh/Presets"))
        , mArchive(mEnv.Path("export.zip"))
    {
    }

    // Every file below a folder, relative path -> bytes.
    static std::map<std::string, std::string> Tree(const fs::path& folder)
    {
        // A sorted map compares equal whatever order the directory iterator visits in. Folders are
        // not recorded, so a created but empty folder goes unnoticed here and needs its own check.
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), folder).generic_string()] = ReadFileBytes(entry.path());
        return files;
    }

    // An archive with the given raw entries.
    void WriteArchive(const std::vector<std::pair<std::string, std::string>>& entries) const
    {
        // Bypasses Export, so a test can store entry names and bytes that a normal export would
        // not produce. The file is written again at each call, which lets loops reuse one archive
        // path.
        ZipFile zip;
        for (const auto& [name, data] : entries)
        {
            std::istringstream in(data);
            zip.AddFile(name, in);
        }
        std::ostringstream out;
        zip.Write(out);
        WriteFileBytes(mArchive, out.str());
    }

    static std::string EntryWithFiles(const PresetData& preset, const std::vector<FileToImport>& files)
    {
        // Mirrors the layout of an exported entry: the preset archive first, the file list
        // straight after it in the same stream. An empty list is left out altogether, as for a
        // preset that has no files.
        std::ostringstream out;
        PresetData::WriteToStream(out, preset);
        if (!files.empty())
            WriteFilesToImport(out, files);
        return out.str();
    }

    // Must stay the first member: members are initialised in declaration order, and the three
    // paths below are computed from it.
    TestEnv mEnv;
    std::string mRoot;
    std::string mImportRoot;
    std::string mArchive;
};

} // namespace

TEST_F(PresetExport, ExportedPresetsWithFilesImportIntoAFreshRoot)
{
    // The explicit length keeps the bytes after the embedded zero, where a plain C string would
    // end at "RIFF". The literal has 12 characters, so 13 also takes in its terminating zero.
    const std::string kick = mEnv.WriteFile("samples/Kick.wav", std::string("RIFF\0\1\2 kick", 13));
    const std::string snare = mEnv.WriteFile("samples/sub/Snare.wav", std::string(20000, 's'));
    std::vector<PresetData> presets = {MakeTestPreset("Factory Pack", "Drums", true), MakeTestPreset("Mine", "Plain")};
    // Called for the presets being exported; it names the files on disk and the relative paths
    // under which Import recreates them. "Plain" gets no files, which covers the entry without a
    // file list.
    const ExportCallback collect = [&](PresetData& preset, std::vector<FileToExport>& files) {
        if (preset.mId.mName == "Drums")
            files = {{kick, "Samples/Drums/Kick.wav", ""}, {snare, "Samples/Drums/sub/Snare.wav", ""}};
    };
    ASSERT_TRUE(Export(mArchive, presets, collect));

    // The caller's elements were prepared like the entries.
    EXPECT_FALSE(presets[0].mId.mIsFactory);
    EXPECT_EQ(presets[0].mId.mOriginalPackName, "Factory Pack");
    EXPECT_EQ(presets[0].mId.mOriginalPresetName, "Drums");

    // The listing is an extra check by an independent reader, left out where the tool is not
    // installed.
    if (HaveTool("unzip"))
    {
        const CommandResult list = RunCommand("unzip -l " + Quote(mArchive));
        EXPECT_EQ(list.status, 0) << list.output;
        EXPECT_NE(list.output.find("Redero TESSARIN-Q\\User\\Factory Pack\\Drums"), std::string::npos) << list.output;
        // Two presets make two zip entries: the samples travel inside the entry of "Drums" and are
        // not entries of their own.
        EXPECT_NE(list.output.find("2 files"), std::string::npos) << list.output;
    }

    std::vector<PresetData> imported = {MakeTestPreset("Already", "There")};
    std::vector<std::vector<FileToImport>> seen;
    // Keeps a copy of each list, so both the number of calls and their content can be checked.
    // "There" was in the vector before the import and causes no call, hence two lists for three
    // presets.
    const ImportCallback look = [&](PresetData&, std::vector<FileToImport>& files) { seen.push_back(files); };
    ASSERT_TRUE(Import(mArchive, imported, look, mImportRoot));
    ASSERT_EQ(imported.size(), 3u);
    EXPECT_EQ(imported[0].mId.mName, "There"); // the given presets first
    EXPECT_EQ(imported[1].mId.mName, "Drums"); // then the entries in name order
    EXPECT_EQ(imported[2].mId.mName, "Plain");
    // Export changed presets[0] in place, so it serves as the expected value. The playlist field
    // is the exception: an imported preset has it at 0.
    PresetData expected = presets[0];
    expected.mId.mPlaylistPreset = 0;
    EXPECT_EQ(imported[1], expected);
    EXPECT_EQ(imported[1].mId.mOriginalPackName, "Factory Pack");
    EXPECT_EQ(imported[1].mId.mPlaylistPreset, 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[1].empty()); // an entry without files gives the callback an empty list

    EXPECT_EQ(Tree(mImportRoot), (std::map<std::string, std::string>{
                                     {"Samples/Drums/Kick.wav", ReadFileBytes(kick)},
                                     {"Samples/Drums/sub/Snare.wav", ReadFileBytes(snare)},
                                 }));
}

TEST_F(PresetExport, ExportEdgeCases)
{
    LogCapture log("preset debug\n");
    std::vector<PresetData> presets = {MakeTestPreset("P", "Same"), MakeTestPreset("P", "Same"), MakeTestPreset("P", "Files")};
    // Makes the two presets named "Same" tell apart: the entry holding 0.25 below proves that the
    // first one was kept, not this one with 0.75.
    presets[1].mValues["Depth"] = 0.75f;
    const ExportCallback missing = [&](PresetData& preset, std::vector<FileToExport>& files) {
        if (preset.mId.mName == "Files")
            files = {{mEnv.Path("nothing.wav"), "Samples/nothing.wav", ""}};
    };
    // A file that cannot be found is logged and left out; it does not make the export fail.
    ASSERT_TRUE(Export(mArchive, presets, missing));
    EXPECT_TRUE(log.Contains("Couldn't find file to export: " + mEnv.Path("nothing.wav")));

    ZipFile zip;
    std::ifstream in(mArchive, std::ios::binary);
    zip.Read(in);
    ASSERT_EQ(zip.GetDatas().size(), 2u); // the second "Same" is left out
    std::istringstream same(zip.GetDatas().at("Redero TESSARIN-Q\\User\\P\\Same"));
    PresetData first;
    PresetData::ReadFromStream(first, same);
    EXPECT_FLOAT_EQ(first.mValues.at("Depth"), 0.25f);
    // No file could be read: the entry is the preset archive alone.
    const std::string files = zip.GetDatas().at("Redero TESSARIN-Q\\User\\P\\Files");
    // Searching from both ends meets at one position when the archive marker does not repeat, so
    // no second archive follows the preset.
    EXPECT_EQ(files.find("serialization::archive"), files.rfind("serialization::archive"));

    // Exporting over an old archive replaces it; into a missing folder reports failure.
    log.Clear();
    std::vector<PresetData> one = {MakeTestPreset("P", "One")};
    ASSERT_TRUE(Export(mArchive, one, nullptr));
    EXPECT_TRUE(log.Contains("This file is already existing, delete it before exporting: " + mArchive));
    ZipFile replaced;
    std::ifstream again(mArchive, std::ios::binary);
    replaced.Read(again);
    EXPECT_EQ(replaced.GetDatas().size(), 1u);
    EXPECT_FALSE(Export(mEnv.Path("no/such/folder/x.zip"), one, nullptr));
    // Export does not create missing folders on the way to its destination, not even the topmost
    // one.
    EXPECT_FALSE(fs::exists(mEnv.Path("no")));
}

TEST_F(PresetExport, HostInstrumentSinglesLeaveAsTheirSlot)
{
    PresetData single = MakeTestPreset("P", "Inner");
    // Wraps the preset in a host slot first. Export has to unwrap it again, and does so in the
    // caller's vector: the instrument is back to 54 and the values equal those of a preset that
    // was never wrapped.
    ASSERT_TRUE(single.ConvertPresetToPelmiraSlot(1, 0));
    std::vector<PresetData> presets = {single};
    ASSERT_TRUE(Export(mArchive, presets, nullptr));
    EXPECT_EQ(presets[0].mId.mInstrument, 54);
    EXPECT_EQ(presets[0].mValues, MakeTestPreset("P", "Inner").mValues);
}

TEST_F(PresetExport, ImportTrimsSkipsAndRefusesFolders)
{
    LogCapture log("preset debug\n");
    PresetData blank = MakeTestPreset("  ", "   ");
    PresetData trailing = MakeTestPreset("Pack  ", "Name  ");
    // Three outcomes in one archive: "a" is blank once trimmed and is dropped without the import
    // error, "b" comes in with its trailing blanks removed, and "c" cannot be parsed and is
    // logged. None of them makes Import return false.
    WriteArchive({{"a", EntryWithFiles(blank, {})}, {"b", EntryWithFiles(trailing, {})}, {"c", "not an archive"}});
    std::vector<PresetData> presets;
    ASSERT_TRUE(Import(mArchive, presets, nullptr, mImportRoot));
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].mId.mPack, "Pack");
    EXPECT_EQ(presets[0].mId.mName, "Name");
    EXPECT_TRUE(log.Contains("Couldn't import file: c"));
    EXPECT_FALSE(log.Contains("Couldn't import file: a"));

    EXPECT_FALSE(Import(mEnv.Root(), presets, nullptr, mImportRoot));
    EXPECT_TRUE(log.Contains("can only import regular files : " + mEnv.Root()));
    EXPECT_FALSE(Import(mEnv.Path("missing.zip"), presets, nullptr, mImportRoot));
}

TEST_F(PresetExport, DamagedFileListKeepsWhatWasRead)
{
    LogCapture log("preset debug\n");
    std::string entry = EntryWithFiles(MakeTestPreset("P", "N"), {{"dir/one.txt", "1"}, {"dir/two.txt", "2"}});
    // Strings are stored behind their length, and 11 is the length of "dir/two.txt". Cutting there
    // and promising 999 characters with three left breaks the list at its second file, after the
    // first has been read whole.
    entry = entry.substr(0, entry.rfind(" 11 dir/two.txt")) + " 999 cut";
    WriteArchive({{"e", entry}});
    std::vector<PresetData> presets;
    ASSERT_TRUE(Import(mArchive, presets, nullptr, mImportRoot));
    EXPECT_EQ(presets.size(), 1u);
    EXPECT_TRUE(log.Contains("Failed to read additional files in imported archive. With error : "));
    EXPECT_EQ(Tree(mImportRoot), (std::map<std::string, std::string>{{"dir/one.txt", "1"}}));
}

TEST_F(PresetExport, FilesWithoutAFolderAreLeftOut)
{
    LogCapture log("preset debug\n");
    // "loose.txt" would land directly in the destination folder. It is skipped with a log line,
    // while its neighbour and the preset still come in.
    WriteArchive({{"e", EntryWithFiles(MakeTestPreset("P", "N"), {{"loose.txt", "x"}, {"dir/kept.txt", "y"}})}});
    std::vector<PresetData> presets;
    ASSERT_TRUE(Import(mArchive, presets, nullptr, mImportRoot));
    EXPECT_EQ(presets.size(), 1u);
    EXPECT_TRUE(log.Contains("Additional file: loose.txt has an empty parent directory"));
    EXPECT_EQ(Tree(mImportRoot), (std::map<std::string, std::string>{{"dir/kept.txt", "y"}}));
}

TEST_F(PresetExport, HostileArchivesWriteNothingOutsideTheRoot)
{
    LogCapture log("preset debug\n");
    const PresetData good = MakeTestPreset("P", "N");
    PresetData escapingPack = MakeTestPreset("../..", "N");
    PresetData slashName = MakeTestPreset("P", "a/b");
    // Each row spoils one part: the zip entry name, the pack or name stored in the preset, or a
    // path in its file list. The "e3" row puts an acceptable file ahead of the bad one, to show
    // that the entry is refused as a whole.
    const struct
    {
        const char* what;
        std::string name;
        std::string entry;
    } entries[] = {
        {"entry name with ..", "..\\..\\x", EntryWithFiles(good, {})},
        {"absolute entry name", "/etc/x", EntryWithFiles(good, {})},
        {"pack with ..", "e1", EntryWithFiles(escapingPack, {})},
        {"name with a slash", "e2", EntryWithFiles(slashName, {})},
        {"file with ..", "e3", EntryWithFiles(good, {{"dir/ok.txt", "ok"}, {"../../outside.txt", "x"}})},
        {"absolute file", "e4", EntryWithFiles(good, {{"/tmp/outside.txt", "x"}})},
        {"backslash ..", "e5", EntryWithFiles(good, {{"dir\\..\\..\\outside.txt", "x"}})},
    };
    for (const auto& e : entries)
    {
        WriteArchive({{e.name, e.entry}});
        std::vector<PresetData> presets;
        ASSERT_TRUE(Import(mArchive, presets, nullptr, mImportRoot)) << e.what;
        EXPECT_TRUE(presets.empty()) << e.what;
        EXPECT_TRUE(log.Contains("Couldn't import file: " + e.name)) << e.what;
    }
    // Holds for "dir/ok.txt" of "e3" too: the good file in front of the bad one must not have been
    // written by the time the entry is refused.
    EXPECT_TRUE(Tree(mImportRoot).empty());
    // From fresh/Presets, "../../outside.txt" would arrive here, while the backslash form climbs
    // one level less and would arrive in fresh, checked next.
    EXPECT_FALSE(fs::exists(mEnv.Path("outside.txt")));
    EXPECT_FALSE(fs::exists(fs::path(mImportRoot).parent_path() / "outside.txt"));

    // What a callback returns is held to the same rule.
    WriteArchive({{"e", EntryWithFiles(good, {{"dir/ok.txt", "ok"}})}});
    // The stored path is fine in both rounds; the callback swaps it afterwards. This fails if
    // paths are checked only before the callback runs.
    for (const std::string& redirected : {mEnv.Path("outside.txt"), std::string("../outside.txt")})
    {
        std::vector<PresetData> presets;
        const ImportCallback redirect = [&](PresetData&, std::vector<FileToImport>& files) {
            files[0].mPath = redirected;
        };
        ASSERT_TRUE(Import(mArchive, presets, redirect, mImportRoot));
        EXPECT_TRUE(presets.empty()) << redirected;
    }
    EXPECT_FALSE(fs::exists(mEnv.Path("outside.txt")));
    EXPECT_FALSE(fs::exists(fs::path(mImportRoot).parent_path() / "outside.txt"));

    // A link inside the root leads neither a file nor a folder out of it, and the entry's files that
    // stay inside are not written either.
    const fs::path outside = mEnv.MakeDir("outside");
    // One link has an absolute target and one a relative target, which is resolved from the folder
    // holding the link: "../../outside" seen from fresh/Presets is the folder made above.
    fs::create_directory_symlink(mEnv.Root(), fs::path(mImportRoot) / "link");
    fs::create_directory_symlink("../../outside", fs::path(mImportRoot) / "rel");
    // In the last two paths the folders behind the link do not exist yet, so the check has to
    // follow the link before creating any of them.
    for (const char* escaping : {"link/outside.txt", "rel/sub/deeper/x", "link/outside/sub/x"})
    {
        WriteArchive({{"e", EntryWithFiles(good, {{"dir/ok.txt", "ok"}, {escaping, "x"}})}});
        std::vector<PresetData> presets;
        ASSERT_TRUE(Import(mArchive, presets, nullptr, mImportRoot)) << escaping;
        EXPECT_TRUE(presets.empty()) << escaping;
    }
    EXPECT_FALSE(fs::exists(mEnv.Path("outside.txt")));
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_FALSE(fs::exists(fs::path(mImportRoot) / "dir"));
}

TEST_F(PresetExport, OversizedEntriesAreRefusedByTheContainer)
{
    WriteArchive({{"e", EntryWithFiles(MakeTestPreset("P", "N"), {{"dir/big.bin", std::string(100, 'b')}})}});
    std::string bytes = ReadFileBytes(mArchive);
    bytes[18] = '\x7f'; // local header: compressed size far beyond the archive
    bytes[22] = '\x7f';
    WriteFileBytes(mArchive, bytes);
    std::vector<PresetData> presets;
    // Damage to the container itself surfaces as an exception, unlike an unreadable entry, which
    // is logged and skipped. Callers of Import have to be ready for both.
    EXPECT_THROW(Import(mArchive, presets, nullptr, mImportRoot), Velquin::CException);
    EXPECT_TRUE(presets.empty());
    EXPECT_TRUE(Tree(mImportRoot).empty());
}

TEST_F(PresetExport, UnwritableFileDropsItsPreset)
{
    LogCapture log("preset debug\n");
    // A regular file takes the name that the imported paths use as a folder. "blocker/sub" then
    // cannot be created, which costs the preset; for "blocker/x.txt" it is opening the file that
    // fails, which costs that file alone.
    mEnv.WriteFile("fresh/Presets/blocker", "a file where a folder is needed");
    WriteArchive({{"e", EntryWithFiles(MakeTestPreset("P", "N"), {{"blocker/sub/x.txt", "x"}})}});
    std::vector<PresetData> presets;
    ASSERT_TRUE(Import(mArchive, presets, nullptr, mImportRoot));
    EXPECT_TRUE(presets.empty()); // the folder cannot be created
    EXPECT_TRUE(log.Contains("Couldn't import file: e"));

    // A file that cannot be opened is left out; the preset comes in.
    WriteArchive({{"e", EntryWithFiles(MakeTestPreset("P", "N"), {{"blocker/x.txt", "x"}})}});
    ASSERT_TRUE(Import(mArchive, presets, nullptr, mImportRoot));
    EXPECT_EQ(presets.size(), 1u);
    EXPECT_TRUE(log.Contains("Couldn't import additional file: " + mImportRoot + "/blocker/x.txt"));
}

TEST_F(PresetExport, DefaultDestinationIsThePresetsRoot)
{
    WriteArchive({{"e", EntryWithFiles(MakeTestPreset("P", "N"), {{"Samples/x.wav", "x"}})}});
    std::vector<PresetData> presets;
    // Without a fourth argument the files go below the presets root, which the fixture created
    // under the private home folder.
    ASSERT_TRUE(Import(mArchive, presets, nullptr));
    EXPECT_EQ(ReadFileBytes(fs::path(mRoot) / "Samples/x.wav"), "x");
}

TEST_F(PresetExport, ReadStreamToString)
{
    // Long enough to need several reads with any buffer below 20000 bytes, so a lost or repeated
    // block would show.
    std::istringstream in(std::string(20000, 'z'));
    EXPECT_EQ(ReadStreamToString(in), std::string(20000, 'z'));
    std::istringstream empty("");
    EXPECT_EQ(ReadStreamToString(empty), "");
}
