#include "basictools/tests/GermanLocale.h"
#include "basictools/tests/LogCapture.h"
#include "basictools/tests/TestEnv.h"
#include "wrapperlib/src/Params/Preferences.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Velquin;
using namespace Velquin::WrapperLib;

namespace {

using Bytes = std::vector<std::uint8_t>;

const char* const kHeader = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// A product folder with its resources; the preferences go to its "tmp" folder.
class PreferencesTest : public ::testing::Test
{
protected:
    PreferencesTest() : mLog("gui debug\n")
    {
        mResources = mEnv.MakeDir("Product/resources");
        mPath = mEnv.Path("Product/tmp/plugin.pref.xml");
    }

    Preferences Make() const
    {
        Preferences prefs;
        prefs.SetFilePath(mResources);
        return prefs;
    }

    void WriteFile(const std::string& content) const { mEnv.WriteFile("Product/tmp/plugin.pref.xml", content); }
    void WritePrefs(const std::string& children) const { WriteFile(kHeader + Root(children)); }

    static std::string Root(const std::string& children)
    {
        return children.empty() ? "<rootnode/>\n" : "<rootnode>\n" + children + "</rootnode>\n";
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string ReadFile() const { return Read(mPath); }

    // What Save writes: the printer ends the document with a blank line.
    static std::string Saved(const std::string& children) { return kHeader + Root(children) + "\n"; }

    static std::vector<std::string> FloatNames(const Preferences& prefs)
    {
        std::vector<std::string> names;
        for (const auto& pref : prefs.GetParamPrefs())
            names.push_back(pref.mName);
        return names;
    }

    Velquin::Testing::TestEnv mEnv;
    Velquin::Testing::LogCapture mLog;
    std::string mResources;
    std::string mPath;
};

TEST_F(PreferencesTest, FilePathIsTheTmpFolderBesideTheResources)
{
    Preferences prefs;
    EXPECT_EQ(prefs.GetFilePath(), "");
    prefs.SetFilePath(mResources + "/");
    EXPECT_EQ(prefs.GetFilePath(), mPath);
    // Without a parent folder there is no file: never the system's own "/tmp".
    for (const char* folder : {"/resources", "resources", ""})
    {
        prefs.SetFilePath(folder);
        EXPECT_EQ(prefs.GetFilePath(), "") << folder;
        EXPECT_FALSE(prefs.Save()) << folder;
        EXPECT_FALSE(prefs.Load()) << folder;
    }
    EXPECT_EQ(mLog.Matching(" Failed to save preferences on file ").size(), 3u);
}

TEST_F(PreferencesTest, FreshInstallationLoadsNothingAndFirstSaveCreatesTheFolderAndFile)
{
    Preferences prefs = Make();
    prefs.SetFloatValue("stale", 1.0f);
    EXPECT_FALSE(prefs.Load());
    EXPECT_TRUE(prefs.GetParamPrefs().empty());
    const auto opening = mLog.Matching(" Error on opening preferences XML file : " + mPath);
    ASSERT_EQ(opening.size(), 1u);
    EXPECT_NE(opening[0].find("[ Velquin::WrapperLib::Preferences::Load ] "), std::string::npos) << opening[0];
    // No file yet is no fault: a notice.
    EXPECT_NE(opening[0].find(Velquin::Testing::LogCapture::LevelField(CLog::kNotice)), std::string::npos)
        << opening[0];

    ASSERT_FALSE(std::filesystem::exists(mEnv.Path("Product/tmp")));
    EXPECT_TRUE(prefs.Save());
    EXPECT_EQ(ReadFile(), Saved(""));
    EXPECT_FALSE(std::filesystem::exists(mPath + ".bak")); // nothing was there to keep
}

// Every kind of entry, in the file's order and format, read back by another instance.
TEST_F(PreferencesTest, SavesEveryKindInOrderAndAnotherInstanceReadsItBack)
{
    Preferences first = Make();
    first.SetFloatValue("Volume", 0.5f);
    first.SetFloatValue("Alpha", -1.25f);
    first.SetFloatValue("Volume", 0.75f); // replaces, keeps its place
    first.SetGuiValue("zoom", 0.25f);
    first.SetGuiValue("Width", 1200.0f);
    first.SetGuiString("LegacyPlaylistAlreadyLoaded", "1");
    first.SetGuiString("Folder", "caf\xC3\xA9 <&\"'>");
    const Bytes three{0x00, 0xFF, 0x80};
    const Bytes two{0x00, 0xFF};
    const Bytes one{0x41};
    first.SetDataValue("Three", three.data(), three.size());
    first.SetDataValue("Two", two.data(), two.size());
    first.SetDataValue("One", one.data(), one.size());
    first.SetDataValue("Empty", nullptr, 0);
    ASSERT_TRUE(first.Save());

    EXPECT_EQ(ReadFile(), std::string(kHeader) + "<rootnode>\n"
                                                 "\t<param name=\"Volume\" value=\"0.750000\"/>\n"
                                                 "\t<param name=\"Alpha\" value=\"-1.250000\"/>\n"
                                                 "\t<gui name=\"Width\" value=\"1200.000000\"/>\n"
                                                 "\t<gui name=\"zoom\" value=\"0.250000\"/>\n"
                                                 "\t<guiStr name=\"Folder\" value='caf&#xe9; &lt;&amp;\"&apos;&gt;'/>\n"
                                                 "\t<guiStr name=\"LegacyPlaylistAlreadyLoaded\" value=\"1\"/>\n"
                                                 "\t<param name=\"Three\" data=\"AP+A\"/>\n"
                                                 "\t<param name=\"Two\" data=\"AP8=\"/>\n"
                                                 "\t<param name=\"One\" data=\"QQ==\"/>\n"
                                                 "\t<param name=\"Empty\" data=\"\"/>\n"
                                                 "</rootnode>\n\n");

    Preferences second = Make();
    ASSERT_TRUE(second.Load());
    EXPECT_EQ(FloatNames(second), (std::vector<std::string>{"Volume", "Alpha"}));
    EXPECT_EQ(second.GetParamPrefs()[0].mValue, 0.75f);
    EXPECT_EQ(second.GetParamPrefs()[1].mValue, -1.25f);
    float value = -7.0f;
    EXPECT_TRUE(second.GetGuiValue("zoom", value));
    EXPECT_EQ(value, 0.25f);
    std::string text;
    EXPECT_TRUE(second.GetGuiString("Folder", text));
    EXPECT_EQ(text, "caf\xC3\xA9 <&\"'>");
    ASSERT_EQ(second.GetDataPrefs().size(), 4u);
    EXPECT_EQ(second.GetDataPrefs()[0].mBytes, three);
    EXPECT_EQ(second.GetDataPrefs()[1].mBytes, two);
    EXPECT_EQ(second.GetDataPrefs()[2].mBytes, one);
    EXPECT_TRUE(second.GetDataPrefs()[3].mBytes.empty());

    // Absent names leave the outputs alone.
    EXPECT_FALSE(second.GetGuiValue("absent", value));
    EXPECT_EQ(value, 0.25f);
    EXPECT_FALSE(second.GetGuiString("absent", text));
    EXPECT_EQ(text, "caf\xC3\xA9 <&\"'>");

    // And back: the second instance's change reaches the first on its next load.
    second.SetGuiValue("zoom", 0.5f);
    ASSERT_TRUE(second.Save());
    ASSERT_TRUE(first.Load());
    EXPECT_TRUE(first.GetGuiValue("zoom", value));
    EXPECT_EQ(value, 0.5f);
}

// Every instance of a process reads the same file: an unchanged one is read once (another text put in its
// place under the same stamp is not seen), a rewritten or replaced one again, one that gave errors each time;
// what one instance sets stays its own.
TEST_F(PreferencesTest, AnUnchangedFileIsReadOncePerProcessAndARewrittenOneAgain)
{
    const auto prefs = [](const char* zoom, const char* volume) {
        return std::string("<gui name=\"zoom\" value=\"") + zoom + "\"/>\n<param name=\"Volume\" value=\"" +
               volume + "\"/>\n<param name=\"Blob\" data=\"QQ==\"/>\n<guiStr name=\"Folder\" value=\"a\"/>\n";
    };
    const auto zoomOf = [](const Preferences& p) {
        float value = -1.0f;
        return p.GetGuiValue("zoom", value) ? value : -1.0f;
    };
    WritePrefs(prefs("0.25", "0.50"));
    Preferences first = Make();
    ASSERT_TRUE(first.Load());
    const auto written = std::filesystem::last_write_time(mPath);
    WritePrefs(prefs("0.75", "0.90"));
    std::filesystem::last_write_time(mPath, written);

    Preferences second = Make();
    ASSERT_TRUE(second.Load());
    EXPECT_EQ(zoomOf(second), 0.25f) << "read once for both";
    ASSERT_EQ(second.GetParamPrefs().size(), 1u);
    EXPECT_EQ(second.GetParamPrefs()[0].mValue, 0.5f);
    ASSERT_EQ(second.GetDataPrefs().size(), 1u);
    EXPECT_EQ(second.GetDataPrefs()[0].mBytes, Bytes{0x41});
    std::string text;
    EXPECT_TRUE(second.GetGuiString("Folder", text));
    EXPECT_EQ(text, "a");
    second.SetGuiValue("zoom", 0.125f);
    second.SetFloatValue("Volume", 0.0f);
    EXPECT_EQ(zoomOf(first), 0.25f);
    EXPECT_EQ(first.GetParamPrefs()[0].mValue, 0.5f);

    // Rewritten (another time of writing): read again.
    std::filesystem::last_write_time(mPath, written + std::chrono::seconds(1));
    Preferences third = Make();
    ASSERT_TRUE(third.Load());
    EXPECT_EQ(zoomOf(third), 0.75f);
    EXPECT_EQ(third.GetParamPrefs()[0].mValue, 0.9f);

    // Replaced by another instance's save: the next one reads what was saved.
    ASSERT_TRUE(second.Save());
    Preferences fourth = Make();
    ASSERT_TRUE(fourth.Load());
    EXPECT_EQ(zoomOf(fourth), 0.125f);
    EXPECT_EQ(fourth.GetParamPrefs()[0].mValue, 0.0f);

    // A file with an unreadable entry is read, and its fault logged, each time.
    WritePrefs("<param name=\"Volume\" value=\"nan\"/>\n<gui name=\"zoom\" value=\"0.5\"/>\n");
    const std::size_t before = mLog.Matching("bad number").size();
    for (int i = 0; i < 2; ++i)
    {
        Preferences faulty = Make();
        faulty.Load();
        EXPECT_EQ(zoomOf(faulty), 0.5f);
    }
    EXPECT_EQ(mLog.Matching("bad number").size(), before + 2);
}

// Instances started on threads of their own at once read the same file while another one saves: each gets a
// whole file's values, read by itself or kept from an earlier read.
TEST_F(PreferencesTest, TsanInstancesOnSeveralThreadsReadOneFileWhileAnotherSaves)
{
    WritePrefs("<gui name=\"zoom\" value=\"0.25\"/>\n<param name=\"Volume\" value=\"0.5\"/>\n");
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i)
            {
                Preferences prefs = Make();
                if (t == 0 && i % 5 == 0)
                {
                    prefs.SetGuiValue("zoom", 0.25f);
                    prefs.SetFloatValue("Volume", 0.5f);
                    if (!prefs.Save())
                        ++wrong;
                    continue;
                }
                float zoom = 0.0f;
                if (!prefs.Load() || !prefs.GetGuiValue("zoom", zoom) || zoom != 0.25f ||
                    prefs.GetParamPrefs().size() != 1 || prefs.GetParamPrefs()[0].mValue != 0.5f)
                    ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Two instances that read the file before either chose: what one stores holds in the other, whose older
// copy is never written back over it; what the other set itself is kept.
TEST_F(PreferencesTest, EditorSettingsAnotherInstanceStoredHoldHere)
{
    WritePrefs("\t<gui name=\"StartTutoOnLaunch\" value=\"1.000000\"/>\n"
               "\t<gui name=\"zoom\" value=\"1.000000\"/>\n"
               "\t<guiStr name=\"Folder\" value=\"a\"/>\n");
    Preferences first = Make();
    Preferences second = Make();
    ASSERT_TRUE(first.Load());
    ASSERT_TRUE(second.Load());
    first.SetGuiValue("StartTutoOnLaunch", 0.0f);
    first.SetGuiString("Folder", "b");
    ASSERT_TRUE(first.Save());

    second.SetGuiValue("zoom", 2.0f);
    second.SetFloatValue("Volume", 0.5f);
    ASSERT_TRUE(second.Save());
    float value = -1.0f;
    std::string text;
    for (Preferences* prefs : {&second, &first})
    {
        ASSERT_TRUE(prefs->Load());
        EXPECT_TRUE(prefs->GetGuiValue("StartTutoOnLaunch", value));
        EXPECT_EQ(value, 0.0f);
        EXPECT_TRUE(prefs->GetGuiValue("zoom", value));
        EXPECT_EQ(value, 2.0f);
        EXPECT_TRUE(prefs->GetGuiString("Folder", text));
        EXPECT_EQ(text, "b");
    }

    // Asked before it saves, an instance takes the stored choice at once.
    Preferences third = Make();
    ASSERT_TRUE(third.Load());
    first.SetGuiValue("StartTutoOnLaunch", 1.0f);
    ASSERT_TRUE(first.Save());
    third.TakeStoredGuiValues();
    EXPECT_TRUE(third.GetGuiValue("StartTutoOnLaunch", value));
    EXPECT_EQ(value, 1.0f);
}

// Two instances read one file; each saves what it holds, as an instance's end does. The values the second did
// not change are the file's, the first's saved meanwhile among them; what the second changed is its own.
TEST_F(PreferencesTest, ParameterValuesAnotherInstanceSavedHoldUnlessChangedHere)
{
    WritePrefs("\t<param name=\"Volume\" value=\"0.500000\"/>\n"
               "\t<param name=\"Pan\" value=\"0.500000\"/>\n"
               "\t<param name=\"Blob\" data=\"AAE=\"/>\n");
    Preferences first = Make();
    Preferences second = Make();
    ASSERT_TRUE(first.Load());
    ASSERT_TRUE(second.Load());
    const Bytes held{0x00, 0x01};
    const Bytes changed{0x02, 0x03};
    first.SetFloatValue("Volume", 0.75f);
    first.SetDataValue("Blob", changed.data(), changed.size());
    first.SetFloatValue("Added", 0.125f);
    ASSERT_TRUE(first.Save());

    // Another save first (an editor setting), then the end's: the value the second read is still not its own.
    second.SetGuiValue("zoom", 2.0f);
    ASSERT_TRUE(second.Save());
    second.SetFloatValue("Volume", 0.5f);
    second.SetDataValue("Blob", held.data(), held.size());
    second.SetFloatValue("Pan", 0.25f);
    ASSERT_TRUE(second.Save());

    Preferences next = Make();
    ASSERT_TRUE(next.Load());
    std::map<std::string, float> values;
    for (const auto& pref : next.GetParamPrefs())
        values[pref.mName] = pref.mValue;
    EXPECT_EQ(values, (std::map<std::string, float>{{"Volume", 0.75f}, {"Pan", 0.25f}, {"Added", 0.125f}}));
    ASSERT_EQ(next.GetDataPrefs().size(), 1u);
    EXPECT_EQ(next.GetDataPrefs()[0].mBytes, changed);
}

// Switches the editor writes as numbers ("don't warn again", the legacy playlists' import, the autosave
// bypass) are read back as text: a text entry first, else the number's text.
TEST_F(PreferencesTest, TextReadsATextEntryElseTheNumbersText)
{
    Preferences first = Make();
    first.SetGuiValue("Pref_WarnAboutPresetDuplication", 0.0f);
    first.SetGuiValue("Both", 2.5f);
    first.SetGuiString("Both", "text wins");
    ASSERT_TRUE(first.Save());
    Preferences second = Make();
    ASSERT_TRUE(second.Load());
    std::string text = "untouched";
    EXPECT_TRUE(second.GetGuiText("Pref_WarnAboutPresetDuplication", text));
    EXPECT_EQ(text, "0.000000");
    EXPECT_TRUE(second.GetGuiText("Both", text));
    EXPECT_EQ(text, "text wins");
    text = "untouched";
    EXPECT_FALSE(second.GetGuiText("absent", text));
    EXPECT_EQ(text, "untouched");
}

TEST_F(PreferencesTest, InAGermanLocaleTheCLocalesNumbersAreWrittenAndRead)
{
    Velquin::Testing::GermanLocale german;
    ASSERT_TRUE(german.Enter());
    Preferences first = Make();
    first.SetFloatValue("Volume", 0.71f);
    first.SetGuiValue("zoom", 1.25f);
    ASSERT_TRUE(first.Save());
    EXPECT_EQ(ReadFile(), Saved("\t<param name=\"Volume\" value=\"0.710000\"/>\n"
                                "\t<gui name=\"zoom\" value=\"1.250000\"/>\n"));

    WritePrefs("<param name=\"Volume\" value=\" +0.5e0\"/><gui name=\"zoom\" value=\"1.75,5\"/>");
    Preferences second = Make();
    ASSERT_TRUE(second.Load());
    ASSERT_EQ(second.GetParamPrefs().size(), 1u);
    EXPECT_EQ(second.GetParamPrefs()[0].mValue, 0.5f);
    float zoom = 0.0f;
    EXPECT_TRUE(second.GetGuiValue("zoom", zoom));
    EXPECT_EQ(zoom, 1.75f);
}

TEST_F(PreferencesTest, EntriesAreRecognisedByTheirAttributesFirst)
{
    WritePrefs("<param name=\"Both\" value=\"0.5\" data=\"QUJD\"/>\n"
               "<foo name=\"Foreign\" data=\"QQ==\"/>\n"
               "<foo name=\"Dropped\" value=\"1\"/>\n"
               "<gui name=\"g\" value=\"0.25\"/>\n"
               "<param name=\"Word\" value=\"abc\"/>\n"
               "<param name=\"Trailing\" value=\" +1.5xyz\"/>\n"
               "<param name=\"Negative\" value=\"-2\"/>\n"
               "text between entries<!-- and a comment -->\n");
    Preferences prefs = Make();
    ASSERT_TRUE(prefs.Load());
    ASSERT_EQ(prefs.GetDataPrefs().size(), 2u);
    EXPECT_EQ(prefs.GetDataPrefs()[0].mName, "Both");
    EXPECT_EQ(prefs.GetDataPrefs()[0].mBytes, (Bytes{'A', 'B', 'C'}));
    EXPECT_EQ(prefs.GetDataPrefs()[1].mName, "Foreign");
    EXPECT_EQ(FloatNames(prefs), (std::vector<std::string>{"Word", "Trailing", "Negative"}));
    EXPECT_EQ(prefs.GetParamPrefs()[0].mValue, 0.0f);
    EXPECT_EQ(prefs.GetParamPrefs()[1].mValue, 1.5f);
    EXPECT_EQ(prefs.GetParamPrefs()[2].mValue, -2.0f);
    EXPECT_TRUE(mLog.Matching(" | error  | ").empty());

    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(ReadFile(), Saved("\t<param name=\"Word\" value=\"0.000000\"/>\n"
                                         "\t<param name=\"Trailing\" value=\"1.500000\"/>\n"
                                         "\t<param name=\"Negative\" value=\"-2.000000\"/>\n"
                                         "\t<gui name=\"g\" value=\"0.250000\"/>\n"
                                         "\t<param name=\"Both\" data=\"QUJD\"/>\n"
                                         "\t<param name=\"Foreign\" data=\"QQ==\"/>\n"));
    EXPECT_FALSE(std::filesystem::exists(mPath + ".bak")); // a clean file is simply replaced
}

// A name read twice kept its stale copy after the first, which the controller applied last: the user's
// later change never survived a restart.
TEST_F(PreferencesTest, RepeatedNamesBecomeOneEntryWithTheLastValue)
{
    WritePrefs("<param name=\"X\" value=\"0.1\"/>\n"
               "<param name=\"Y\" value=\"0.2\"/>\n"
               "<param name=\"X\" value=\"0.3\"/>\n"
               "<param name=\"D\" data=\"QQ==\"/>\n"
               "<param name=\"D\" data=\"Qg==\"/>\n");
    Preferences prefs = Make();
    ASSERT_TRUE(prefs.Load());
    EXPECT_EQ(FloatNames(prefs), (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(prefs.GetParamPrefs()[0].mValue, 0.3f);
    ASSERT_EQ(prefs.GetDataPrefs().size(), 1u);
    EXPECT_EQ(prefs.GetDataPrefs()[0].mBytes, Bytes{'B'});

    prefs.SetFloatValue("X", 0.7f);
    ASSERT_TRUE(prefs.Save());
    Preferences next = Make();
    ASSERT_TRUE(next.Load());
    ASSERT_EQ(FloatNames(next), (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(next.GetParamPrefs()[0].mValue, 0.7f);
}

struct BadDataCase
{
    const char* label;
    const char* text;
    Bytes kept;
};

// Invalid Base64: logged, the bytes of the groups before the fault kept, reading goes on.
TEST_F(PreferencesTest, InvalidBase64KeepsTheBytesDecodedBeforeTheFault)
{
    const BadDataCase cases[] = {
        {"line break", "QUJD&#10;QUJD", {'A', 'B', 'C'}},
        {"blank", "QUJD QUJD", {'A', 'B', 'C'}},
        {"outside the alphabet", "QUJD-QUJ", {'A', 'B', 'C'}},
        {"'=' first in a group", "QUJD=AAA", {'A', 'B', 'C'}},
        {"'=' second in a group", "QUJDQ===", {'A', 'B', 'C'}},
        {"incomplete group", "QUJDQQ", {'A', 'B', 'C'}},
        {"NUL inside", "QUJD&#0;QUJD", {'A', 'B', 'C'}},
        {"non-ASCII", "\xC3\xA9QUJD", {}},
    };
    for (const BadDataCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        mLog.Clear();
        WritePrefs(std::string("<param name=\"D\" data=\"") + c.text + "\"/>\n<param name=\"After\" value=\"1\"/>\n");
        Preferences prefs = Make();
        EXPECT_TRUE(prefs.Load());
        ASSERT_EQ(prefs.GetDataPrefs().size(), 1u);
        EXPECT_EQ(prefs.GetDataPrefs()[0].mBytes, c.kept);
        EXPECT_EQ(FloatNames(prefs), std::vector<std::string>{"After"});
        const auto lines = mLog.Matching(" Error while reading preference (bad data for data pref D)");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(" | Preferences     | "), std::string::npos) << lines[0];
    }
}

// Entries that cannot be read are skipped one by one: the entries after them are the user's too.
TEST_F(PreferencesTest, UnreadableEntriesAreSkippedAndTheRestIsKept)
{
    WritePrefs("<param name=\"A\" value=\"1\"/>\n"
               "<param value=\"2\"/>\n"
               "<gui name=\"NoValue\"/>\n"
               "<guiStr name=\"Surrogate\" value=\"&#xD800;\"/>\n"
               "<param name=\"Raw\xE9\" value=\"3\"/>\n"
               "<gui name=\"Nan\" value=\"nan\"/>\n"
               "<param name=\"Huge\" value=\"1e39\"/>\n"
               "<param name=\"Inf\" value=\"-inf\"/>\n"
               "<guiStr name=\"S\" value=\"kept\"/>\n"
               "<param name=\"B\" value=\"4\"/>\n");
    Preferences prefs = Make();
    EXPECT_FALSE(prefs.Load());
    EXPECT_EQ(FloatNames(prefs), (std::vector<std::string>{"A", "Huge", "Inf", "B"}));
    EXPECT_EQ(prefs.GetParamPrefs()[1].mValue, 0.0f);
    EXPECT_EQ(prefs.GetParamPrefs()[2].mValue, 0.0f);
    EXPECT_EQ(prefs.GetParamPrefs()[3].mValue, 4.0f);
    float nan = 1.0f;
    EXPECT_TRUE(prefs.GetGuiValue("Nan", nan));
    EXPECT_EQ(nan, 0.0f);
    std::string text;
    EXPECT_FALSE(prefs.GetGuiString("Surrogate", text));
    EXPECT_TRUE(prefs.GetGuiString("S", text));
    EXPECT_EQ(text, "kept");

    const std::string parse = "[XML] Error on parse preferences file " + mPath + " : ";
    EXPECT_EQ(mLog.Matching(parse + "Attribute (name) required not defined").size(), 1u);
    EXPECT_EQ(mLog.Matching(parse + "Attribute (value) required not defined").size(), 1u);
    EXPECT_EQ(mLog.Matching(parse + "Invalid UTF-8 text in preference element ").size(), 2u);
    EXPECT_EQ(mLog.Matching(" Error while reading preference (bad number for pref ").size(), 3u);

    // Saving now keeps the file as it was beside the new one.
    const std::string original = ReadFile();
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(Read(mPath + ".bak"), original);
    EXPECT_TRUE(mLog.Contains(" Unreadable preferences file kept as " + mPath + ".bak"));
    Preferences next = Make();
    EXPECT_TRUE(next.Load());
    EXPECT_EQ(FloatNames(next), (std::vector<std::string>{"A", "Huge", "Inf", "B"}));
}

struct HostileFileCase
{
    const char* label;
    std::string content;
};

// A file that cannot be used gives the defaults; the next save keeps it aside once instead of losing it.
TEST_F(PreferencesTest, UnusableFileGivesTheDefaultsAndIsKeptAsideByTheNextSave)
{
    const HostileFileCase cases[] = {
        {"syntax error", std::string(kHeader) + "<rootnode><param name=\"A\" value=\"1\"/>"},
        {"another root", std::string(kHeader) + "<other><param name=\"A\" value=\"1\"/></other>\n"},
        {"binary", std::string("\x00\x01\x02\xFF", 4)},
        {"too deep", std::string(kHeader) + "<rootnode>" + [] {
             std::string deep;
             for (int i = 0; i < 100000; ++i)
                 deep += "<a>";
             return deep;
         }()},
    };
    for (const HostileFileCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        mLog.Clear();
        std::filesystem::remove(mPath + ".bak");
        WriteFile(c.content);
        Preferences prefs = Make();
        prefs.SetFloatValue("stale", 1.0f);
        EXPECT_FALSE(prefs.Load());
        EXPECT_TRUE(prefs.GetParamPrefs().empty());
        EXPECT_FALSE(mLog.Matching(" | error  | ").empty());

        prefs.SetGuiValue("zoom", 0.5f);
        ASSERT_TRUE(prefs.Save());
        EXPECT_EQ(Read(mPath + ".bak"), c.content);
        EXPECT_EQ(ReadFile(), Saved("\t<gui name=\"zoom\" value=\"0.500000\"/>\n"));
        // Only once: the next save replaces its own good file.
        prefs.SetGuiValue("zoom", 0.75f);
        ASSERT_TRUE(prefs.Save());
        EXPECT_EQ(Read(mPath + ".bak"), c.content);
    }
}

// Two instances met the same broken file; the second to save must not move the first one's good file
// over the kept copy.
TEST_F(PreferencesTest, OnlyTheFileThatFailedIsKeptAside)
{
    const std::string broken = std::string(kHeader) + "<rootnode><param";
    WriteFile(broken);
    Preferences first = Make();
    Preferences second = Make();
    EXPECT_FALSE(first.Load());
    EXPECT_FALSE(second.Load());
    first.SetGuiValue("first", 1.0f);
    ASSERT_TRUE(first.Save());
    second.SetGuiValue("second", 2.0f);
    ASSERT_TRUE(second.Save());
    EXPECT_EQ(Read(mPath + ".bak"), broken);
    EXPECT_EQ(ReadFile(), Saved("\t<gui name=\"second\" value=\"2.000000\"/>\n"));
}

// Something else in the file's place is not read (a pipe would block the instance) and not kept aside.
TEST_F(PreferencesTest, OnlyARegularFileIsRead)
{
    std::filesystem::create_directories(mEnv.Path("Product/tmp"));
    ASSERT_EQ(::mkfifo(mPath.c_str(), 0600), 0);
    Preferences prefs = Make();
    EXPECT_FALSE(prefs.Load());
    const auto opening = mLog.Matching(" Error on opening preferences XML file : " + mPath);
    ASSERT_EQ(opening.size(), 1u);
    // There, but not readable: an error, unlike a file that does not exist yet.
    EXPECT_NE(opening[0].find(Velquin::Testing::LogCapture::LevelField(CLog::kError)), std::string::npos);
    std::filesystem::remove(mPath);

    std::filesystem::create_directories(mPath);
    EXPECT_FALSE(prefs.Load());
    EXPECT_FALSE(prefs.Save());
    EXPECT_FALSE(std::filesystem::exists(mPath + ".bak"));
}

TEST_F(PreferencesTest, FailedSaveLeavesThePreviousFile)
{
    Preferences prefs = Make();
    prefs.SetGuiValue("zoom", 0.5f);
    ASSERT_TRUE(prefs.Save());
    const std::string saved = ReadFile();

    // Text the XML printer refuses costs only its own entry.
    prefs.SetGuiString("bad", "\xFF\xFE");
    prefs.SetGuiString("bad\xFF", "x");
    prefs.SetFloatValue(std::string("nul\0name", 8), 1.0f);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(ReadFile(), saved);
    EXPECT_EQ(mLog.Matching(" Preference not saved, its text is not valid UTF-8 : ").size(), 3u);

    // A folder in the file's place: nothing written, the failure reported.
    std::filesystem::remove(mPath);
    std::filesystem::create_directories(mPath + "/inside");
    EXPECT_FALSE(prefs.Save());
    EXPECT_TRUE(mLog.Contains(" Failed to save preferences on file " + mPath));
    EXPECT_TRUE(std::filesystem::is_directory(mPath + "/inside"));
    std::vector<std::string> leftovers;
    for (const auto& entry : std::filesystem::directory_iterator(mEnv.Path("Product/tmp")))
        leftovers.push_back(entry.path().filename().string());
    EXPECT_EQ(leftovers, std::vector<std::string>{"plugin.pref.xml"});
}

TEST_F(PreferencesTest, SettersFindTheFirstEntryOrAppend)
{
    Preferences prefs;
    const Bytes bytes{1, 2, 3};
    prefs.SetDataValue("D", bytes.data(), bytes.size());
    prefs.SetDataValue("E", nullptr, 5);
    prefs.SetDataValue("D", prefs.GetDataPrefs()[0].mBytes.data() + 1, 2); // its own bytes
    ASSERT_EQ(prefs.GetDataPrefs().size(), 2u);
    EXPECT_EQ(prefs.GetDataPrefs()[0].mBytes, (Bytes{2, 3}));
    EXPECT_TRUE(prefs.GetDataPrefs()[1].mBytes.empty());

    prefs.SetFloatValue("b", 1.0f);
    prefs.SetFloatValue("a", 2.0f);
    prefs.SetFloatValue("b", 3.0f);
    EXPECT_EQ(FloatNames(prefs), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(prefs.GetParamPrefs()[0].mValue, 3.0f);
}

} // namespace
