/*
 * Loads, saves, imports and exports MIDI learn files and checks both the resulting lists and the
 * log lines. A load merges a file into the user list and then selects the default that the file
 * names; an import gives each configuration a free name and leaves the selection alone; a
 * controllers file fills the hardware list and throws when it cannot be read. Each test works with
 * the fixture's folder, log capture and manager, and adds managers where a reload or a second
 * instance is needed. The last two tests run the whole sequence of an instance through the
 * Resources singleton, which they destroy at the end.
 */
#include "LargeMidiLearnFile.h"
#include "MidiTestUtils.h"
#include "basictools/CException.h"
#include "basictools/Resources.h"
#include "basictools/tests/LogCapture.h"
#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/Midi/MidiLearnFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <thread>
#include <vector>

using namespace Velquin::JuceVelquinLib;
using Velquin::Testing::LogCapture;
using Velquin::Testing::Resolve;
using Velquin::Testing::ResolvedCC;
using Velquin::Testing::TestEnv;
using Velquin::Testing::TestMidiAssignmentManager;

namespace {

const std::string kData = std::string(VELQUIN_TEST_DATA_DIR) + "/midi/";
// Both messages are prefixes: the path follows directly, so tests append it to tie a log line to
// one file.
const char* const kOpenError = " Error on opening XML file : filename_plug_prefmidi = ";
const char* const kParseError = "[XML] Error on parse midi config file ";

std::string ReadAll(const std::string& path)
{
    // Binary mode keeps line endings untouched, which the byte comparisons need. A file that
    // cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::int32_t ResolveName(const std::string& name)
{
    // Stands in for the plug-in's parameter list when a controllers file is loaded. It knows two
    // names and answers -1 for the rest, which the loader has to treat as unknown.
    static const std::map<std::string, std::int32_t> ids = {{"Cutoff", 5}, {"Resonance", 6}};
    const auto it = ids.find(name);
    return it == ids.end() ? -1 : it->second;
}

class MidiLearnFiles : public ::testing::Test
{
protected:
    std::string Write(const std::string& name, const std::string& content) { return mEnv.WriteFile(name, content); }
    std::string PathOf(const std::string& name) const { return mEnv.Path(name); }

    // Members are built in this order and destroyed in reverse, so the log is already captured
    // when the manager is created and is still captured when it goes away.
    TestEnv mEnv;
    LogCapture mLog{"midi debug\ndescription debug\n"};
    TestMidiAssignmentManager mManager;
};

} // namespace

TEST_F(MidiLearnFiles, FactoryFileFillsTheUserListAndSelectsItsDefault)
{
    ASSERT_TRUE(mManager.LoadMIDIConfigs(kData + "factory.prefmidi.xml"));
    EXPECT_EQ(mManager.GetConfigNames(), (std::vector<std::string>{"Default", "Bass", "Empty"}));
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Default");
    EXPECT_TRUE(mManager.GetConfig("Empty").mCCAssignments.empty());

    const MidiAssignmentConfig& def = mManager.GetConfig("Default");
    EXPECT_EQ(def.GetCCParamId(1, 0), 3);
    EXPECT_EQ(def.GetCCMin(1, 0), 0.0f);
    EXPECT_EQ(def.GetCCMax(1, 0), 1.0f);
    EXPECT_FALSE(def.IsCCRelative(1, 0));
    const MidiAssignmentConfig::CCAssignment* cc7 = def.FindCCAssignment(7, 2);
    ASSERT_NE(cc7, nullptr);
    // The stored steps are what matters: 32/127 = 0.251969 and 95/127 = 0.748031, the very numbers
    // the save test expects in the written file.
    EXPECT_EQ(cc7->mMin, 32);
    EXPECT_EQ(cc7->mMax, 95);
    EXPECT_EQ(cc7->mRelative, 1);
    EXPECT_EQ(cc7->mTakeover, eTakeoverHook);
    EXPECT_EQ(def.GetCCTakeover(129, 15), eTakeoverScale);
    // Leading numbers: " 0.1" and "0.9xyz".
    EXPECT_EQ(def.FindCCAssignment(74, 0)->mMin, 13);
    // The text is read as far as it is a number: 0.1 * 127 = 12.7 gives 13 and 0.9 * 127 = 114.3
    // gives 114.
    EXPECT_EQ(def.FindCCAssignment(74, 0)->mMax, 114);

    const MidiAssignmentConfig::RPNAssignment& rpn = def.mRPNAssignments.at(MidiAssignmentConfig::RPNKey(5, 1));
    EXPECT_EQ(rpn.mParamId, 30);
    EXPECT_TRUE(rpn.mSendByAction);
    EXPECT_EQ(rpn.mMin, 8192);
    EXPECT_EQ(rpn.mMax, 16383);
    // On channel 0 the key is the NRPN number itself, so 1000 can be used without RPNKey. The RPN
    // above is on channel 1 and needs it.
    const MidiAssignmentConfig::RPNAssignment& nrpn = def.mNRPNAssignments.at(1000);
    EXPECT_EQ(nrpn.mParamId, 31);
    EXPECT_FALSE(nrpn.mSendByAction);
    EXPECT_EQ(nrpn.mMax, 8192);
    EXPECT_EQ(def.FindParamController(31)->mKind, eNRPN);

    const ResolvedCC r = Resolve(mManager, 7, 2);
    // The same controller is read again through Resolve, which shows that loading also made the
    // selected configuration visible to the look-up and not just to the list.
    EXPECT_EQ(r.paramId, 12);
    EXPECT_TRUE(r.relative);
    EXPECT_EQ(r.takeover, eTakeoverHook);
}

TEST_F(MidiLearnFiles, UserFileKeepsTheFactoryDefaultAndEmptyAndRestoresItsSelection)
{
    ASSERT_TRUE(mManager.LoadMIDIConfigs(kData + "factory.prefmidi.xml"));
    // Loaded second, on top of the factory list: same names are replaced in place and new ones go
    // to the end. "Default" and "Empty" are the exceptions, for which the factory's version
    // stands.
    ASSERT_TRUE(mManager.LoadMIDIConfigs(kData + "user.prefmidi.xml"));
    EXPECT_EQ(mManager.GetConfigNames(), (std::vector<std::string>{"Default", "Bass", "Empty", "Currently Used"}));
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Currently Used");
    EXPECT_EQ(mManager.GetConfig("Default").GetCCParamId(1, 0), 3);
    EXPECT_TRUE(mManager.GetConfig("Empty").mCCAssignments.empty());
    EXPECT_EQ(mManager.GetConfig("Bass").GetCCParamId(10, 0), -1);
    // This mode comes from the user's "Bass", which has taken the factory's slot.
    EXPECT_EQ(mManager.GetConfig("Bass").GetCCTakeover(11, 0), eTakeoverGlobal);
    EXPECT_EQ(Resolve(mManager, 21, 3).paramId, 50);
}

TEST_F(MidiLearnFiles, FileWithoutEmptyGetsOneAndAnEmptyDefaultSelectsIt)
{
    const std::string path = Write("noempty.prefmidi.xml", "<rootnode><defaultmidiconfig name=\"\"/>"
                                                           "<midiconfig name=\"A\"/></rootnode>");
    ASSERT_TRUE(mManager.LoadMIDIConfigs(path));
    // "Empty" is added after the file's own configurations because removing the selected
    // configuration falls back to it, and an empty default name selects it too.
    EXPECT_EQ(mManager.GetConfigNames(), (std::vector<std::string>{"A", "Empty"}));
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Empty");
}

// Importing is one pass too: each name already taken gains its "_1", and the readers see one publication.
TEST_F(MidiLearnFiles, ManyConfigurationsImportInOnePassAndPublishOnce)
{
    const std::size_t count = 3000;
    const std::string path = Write("many.prefmidi.xml", Velquin::Testing::LargeMidiLearnFile(count));
    ASSERT_TRUE(mManager.LoadMIDIConfigs(path));
    for (const char* suffix : {"_1", "_1_1"})
    {
        // The count is reset after the load, so the check below covers the import alone.
        mManager.mPublications = 0;
        const std::size_t before = mManager.GetConfigCount();
        ASSERT_TRUE(mManager.ImportMIDIConfigFromFile(path));
        EXPECT_EQ(mManager.mPublications, 1u);
        ASSERT_EQ(mManager.GetConfigCount(), before + count);
        // Imports append in file order, so the first song sits at the old end of the list. In the
        // second round "Song 0" and "Song 0_1" are both taken, and the suffix is added again to
        // give "Song 0_1_1".
        EXPECT_EQ(mManager.UserList()[before].GetName(), std::string("Song 0") + suffix);
        EXPECT_EQ(mManager.UserList().back().GetName(), std::string("Song 2999") + suffix);
        // The generator gives every tenth song an assignment, and 2990 is the last of them:
        // controller 2990 % 128 = 46, parameter 2990.
        EXPECT_EQ(mManager.GetConfig(std::string("Song 2990") + suffix).GetCCParamId(2990 % 128, 0), 2990);
    }
    // The file names "Song 1" as its default, but an import ignores that element; the selection is
    // still the one made by the load.
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Song 1");
}

// Loading a file is one pass over its configurations, published to the readers once; a second file
// replaces configurations of the same name in place.
TEST_F(MidiLearnFiles, ManyConfigurationsLoadInOnePassAndPublishOnce)
{
    const std::size_t count = 3000;
    const std::string path = Write("many.prefmidi.xml", Velquin::Testing::LargeMidiLearnFile(count));
    ASSERT_TRUE(mManager.LoadMIDIConfigs(path));
    EXPECT_EQ(mManager.mPublications, 1u);
    // One more than the file holds: the generated file has no "Empty", so the load adds it behind
    // the 3000 songs.
    ASSERT_EQ(mManager.GetConfigCount(), count + 1);
    EXPECT_EQ(mManager.UserList()[count].GetName(), "Empty");
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Song 1");
    EXPECT_EQ(mManager.GetConfig("Song 2990").GetCCParamId(2990 % 128, 0), 2990);

    // One configuration of each kind: "Song 7" exists and is replaced, "Empty" exists and is kept,
    // "New" is appended.
    const std::string again = Write("again.prefmidi.xml", "<rootnode><defaultmidiconfig name=\"Song 7\"/>"
                                                          "<midiconfig name=\"Song 7\"><assignment controller=\"3\" "
                                                          "channel=\"1\" paramid=\"9\"/></midiconfig>"
                                                          "<midiconfig name=\"Empty\"><assignment controller=\"4\" "
                                                          "channel=\"1\" paramid=\"9\"/></midiconfig>"
                                                          "<midiconfig name=\"New\"/></rootnode>");
    mManager.mPublications = 0;
    ASSERT_TRUE(mManager.LoadMIDIConfigs(again));
    EXPECT_EQ(mManager.mPublications, 1u);
    // 3000 songs, "Empty" and "New" make 3002; the replaced "Song 7" adds nothing.
    EXPECT_EQ(mManager.GetConfigCount(), count + 2);
    // Index 7 is where the first file put it. Replacing in place keeps the order a user sees.
    EXPECT_EQ(mManager.FindConfigIndex("Song 7", mManager.UserList()), 7);
    EXPECT_EQ(mManager.GetConfig("Song 7").GetCCParamId(3, 1), 9);
    EXPECT_TRUE(mManager.GetConfig("Empty").mCCAssignments.empty()); // the user's file never replaces it
    EXPECT_EQ(mManager.UserList().back().GetName(), "New");
    EXPECT_EQ(Resolve(mManager, 3, 1).paramId, 9); // what the readers see
}

TEST_F(MidiLearnFiles, BadAssignmentsAreLoggedAndSkipped)
{
    // Faulty assignments do not fail the file: the load answers true and each fault costs its own
    // entry or attribute alone.
    ASSERT_TRUE(mManager.LoadMIDIConfigs(kData + "bad-assignments.prefmidi.xml"));
    EXPECT_EQ(mManager.GetConfigNames(), (std::vector<std::string>{"Odd", "Empty"}));
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Odd");

    const std::pair<const char*, std::size_t> messages[] = {
        {" Can't have both 'param' and 'paramid' attributes.", 1},
        {"Can't use a param name in that context. Please use paramid instead.", 1},
        {" Unknown takeover mode : Hook", 1},
        {" Error : We cannot have CC and RPN/NRPN assigned to the same param", 1},
        {" Out of range MIDI assignment : ", 5},
    };
    for (const auto& [message, count] : messages)
    {
        const auto lines = mLog.Matching(message);
        // Exact counts, so an entry reported twice fails as well as one that is passed over in
        // silence.
        EXPECT_EQ(lines.size(), count) << message;
        for (const std::string& line : lines)
        {
            // Each line must name the function, carry the error level and use the midi channel,
            // since those are what a reader of the log filters by.
            EXPECT_NE(line.find("[ Velquin::JuceVelquinLib::GetMidiConfigsFromXmlDocument ] "), std::string::npos);
            EXPECT_NE(line.find(LogCapture::LevelField(CLog::kError)), std::string::npos);
            EXPECT_NE(line.find("| midi "), std::string::npos);
        }
    }

    const MidiAssignmentConfig& odd = mManager.GetConfig("Odd");
    for (std::int32_t cc = 1; cc <= 7; ++cc)
        EXPECT_EQ(odd.FindCCAssignment(cc, 0), nullptr) << cc;
    EXPECT_TRUE(odd.mRPNAssignments.empty());
    EXPECT_EQ(odd.mNRPNAssignments.at(9).mParamId, 10);
    // Controllers 11 and 12 are kept with the full range, steps 0 to 127.
    EXPECT_EQ(odd.FindCCAssignment(11, 0)->mMin, 0);
    EXPECT_EQ(odd.FindCCAssignment(11, 0)->mMax, 127);
    EXPECT_EQ(odd.FindCCAssignment(12, 0)->mMin, 0);
    EXPECT_EQ(odd.FindCCAssignment(12, 0)->mMax, 127);
    ASSERT_NE(odd.FindCCAssignment(13, 0), nullptr);
    EXPECT_EQ(odd.GetCCParamId(13, 0), -1); // no parameter: never drives anything
    EXPECT_EQ(Resolve(mManager, 13, 0).paramId, -1);
    EXPECT_FALSE(odd.IsCCRelative(14, 0));
    // The total catches an entry stored under a controller that the checks above do not look at,
    // such as a wrapped index.
    EXPECT_EQ(odd.mCCAssignments.size(), 4u);
}

// Every instance of a process reads the factory's and the user's file: one that did not change is read once
// (its faults told once) and each manager still gets configurations of its own; a rewritten one is read again.
TEST_F(MidiLearnFiles, AnUnchangedFileIsReadOncePerProcessAndARewrittenOneAgain)
{
    // Controller 200 is out of range, so each real reading of the file logs one line. Counting
    // those lines counts the readings. Names of equal length give texts of equal size.
    const auto text = [](const char* name) {
        return std::string("<rootnode><defaultmidiconfig name=\"") + name + "\"/><midiconfig name=\"" + name +
               "\"><assignment controller=\"1\" channel=\"0\" paramid=\"4\"/>"
               "<assignment controller=\"200\" channel=\"0\" paramid=\"5\"/></midiconfig></rootnode>";
    };
    const std::string path = Write("tmp/plugin.prefmidi.xml", text("P"));
    const char* const outOfRange = " Out of range MIDI assignment : ";
    ASSERT_TRUE(mManager.LoadMIDIConfigs(path));
    EXPECT_EQ(mLog.Matching(outOfRange).size(), 1u);

    TestMidiAssignmentManager second;
    ASSERT_TRUE(second.LoadMIDIConfigs(path));
    // Still one line after two loads: the second manager was served from the kept reading, without
    // parsing the file again.
    EXPECT_EQ(mLog.Matching(outOfRange).size(), 1u) << "read once for both";
    EXPECT_EQ(second.GetConfigNames(), mManager.GetConfigNames());
    EXPECT_EQ(second.GetCurrentConfigName(), "P");
    EXPECT_EQ(Resolve(second, 1, 0).paramId, 4);
    // What one manager learns stays its own.
    ASSERT_TRUE(second.SetMIDICCAssigned(9, 1, 0, false));
    EXPECT_EQ(Resolve(second, 1, 0).paramId, 9);
    EXPECT_EQ(Resolve(mManager, 1, 0).paramId, 4);

    // Rewritten to a text of the same size: the next manager reads it again.
    const auto written = std::filesystem::last_write_time(path);
    Write("tmp/plugin.prefmidi.xml", text("Q"));
    // The size cannot tell the two texts apart, and a rewrite this quick may get the same time
    // stamp on a coarse file system clock. Moving the time by one second makes the difference
    // certain.
    std::filesystem::last_write_time(path, written + std::chrono::seconds(1));
    TestMidiAssignmentManager third;
    ASSERT_TRUE(third.LoadMIDIConfigs(path));
    EXPECT_EQ(mLog.Matching(outOfRange).size(), 2u);
    EXPECT_EQ(third.GetCurrentConfigName(), "Q");
    EXPECT_EQ(Resolve(third, 1, 0).paramId, 4);
    TestMidiAssignmentManager fourth;
    ASSERT_TRUE(fourth.LoadMIDIConfigs(path));
    // The new reading has replaced the old one, so later managers get "Q" and not the first text.
    EXPECT_EQ(fourth.GetCurrentConfigName(), "Q");
}

// Instances started on threads of their own at once read the same learn file: each one's manager gets the
// file's configurations, read by one of them or kept from an earlier read.
TEST_F(MidiLearnFiles, TsanManagersOnSeveralThreadsReadOneLearnFile)
{
    const std::string path = Write("tmp/plugin.prefmidi.xml",
                                   "<rootnode><defaultmidiconfig name=\"T\"/><midiconfig name=\"T\">"
                                   "<assignment controller=\"1\" channel=\"0\" paramid=\"4\"/></midiconfig></rootnode>");
    // The threads count failures and the main thread checks the total after joining, so no gtest
    // assertion runs inside a worker.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Four threads with 20 managers each give 80 loads that overlap, so first readings and
            // kept ones are both reached.
            for (int i = 0; i < 20; ++i)
            {
                TestMidiAssignmentManager manager;
                if (!manager.LoadMIDIConfigs(path) || manager.GetCurrentConfigName() != "T" ||
                    Resolve(manager, 1, 0).paramId != 4)
                    ++wrong;
            }
        });
    // The lambdas hold references to path and wrong, so every thread has to be joined before these
    // go out of scope.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(MidiLearnFiles, SaveAndReloadAreByteStable)
{
    ASSERT_TRUE(mManager.LoadMIDIConfigs(kData + "factory.prefmidi.xml"));
    ASSERT_TRUE(mManager.LoadMIDIConfigs(kData + "user.prefmidi.xml"));
    // The user's file selected "Currently Used", so this edit lands there and needs no new copy.
    ASSERT_TRUE(mManager.SetMIDICCAssigned(77, 127, 15, false));
    const std::string first = PathOf("first.prefmidi.xml");
    ASSERT_TRUE(mManager.SaveMIDIConfigs(first));

    TestMidiAssignmentManager reloaded;
    ASSERT_TRUE(reloaded.LoadMIDIConfigs(first));
    EXPECT_EQ(reloaded.GetConfigNames(), mManager.GetConfigNames());
    EXPECT_EQ(reloaded.GetCurrentConfigName(), "Currently Used");
    const std::string second = PathOf("second.prefmidi.xml");
    ASSERT_TRUE(reloaded.SaveMIDIConfigs(second));
    // Comparing two saves rather than a save with its source: the first load may round ranges and
    // drop what is not written. From then on 0.251969 * 127 gives step 32 again, so a further
    // round must not change a byte.
    EXPECT_EQ(ReadAll(first), ReadAll(second));

    const std::string text = ReadAll(first);
    // Searching backwards from position 0 can match at the start of the text alone, so this is a
    // prefix test.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u) << text;
    // The default element has to come before the first configuration. If it were missing, find
    // would return npos, the largest value, and the check would fail too.
    EXPECT_LT(text.find("<defaultmidiconfig name=\"Currently Used\"/>"), text.find("<midiconfig"));
    EXPECT_NE(text.find("<assignment controller=\"7\" channel=\"2\" paramid=\"12\" min=\"0.251969\" "
                        "max=\"0.748031\" isrelative=\"1\" takeover=\"hook\"/>"),
              std::string::npos)
        << text;
    // An entry without a takeover mode is written without the attribute, while range and relative
    // flag are written even at their defaults.
    EXPECT_NE(text.find("<assignment controller=\"127\" channel=\"15\" paramid=\"77\" min=\"0.000000\" "
                        "max=\"1.000000\" isrelative=\"0\"/>"),
              std::string::npos);

    // A reloaded assignment keeps its range steps, relative flag and takeover mode; (N)RPNs are not written.
    const MidiAssignmentConfig& def = reloaded.GetConfig("Default");
    EXPECT_EQ(def.FindCCAssignment(7, 2)->mMin, 32);
    EXPECT_EQ(def.FindCCAssignment(7, 2)->mMax, 95);
    EXPECT_TRUE(def.IsCCRelative(7, 2));
    EXPECT_EQ(def.GetCCTakeover(7, 2), eTakeoverHook);
    EXPECT_TRUE(def.mRPNAssignments.empty());
    EXPECT_TRUE(def.mNRPNAssignments.empty());
}

TEST_F(MidiLearnFiles, ExportAndImportRoundTrip)
{
    ASSERT_TRUE(mManager.LoadMIDIConfigs(kData + "factory.prefmidi.xml"));
    const std::string exported = PathOf("bass.prefmidi.xml");
    // The name is the one to write into the file, not the configuration to look up: the current
    // one, "Default", is exported as "Bass". The list and the selection stay as they are.
    ASSERT_TRUE(mManager.ExportCurrentMIDIConfigOnFile(exported, "Bass"));
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Default");
    EXPECT_EQ(mManager.GetConfigNames(), (std::vector<std::string>{"Default", "Bass", "Empty"}));
    // An exported file names no default and so could not be loaded as a learn file; it is meant
    // for importing.
    EXPECT_EQ(ReadAll(exported).find("defaultmidiconfig"), std::string::npos);

    // "Bass" and "Bass_1" are taken: the import becomes "Bass_1_1", and the selection stays.
    mManager.AddOrReplaceConfig("Bass_1", MidiAssignmentConfig("Bass_1"), false);
    ASSERT_TRUE(mManager.ImportMIDIConfigFromFile(exported));
    EXPECT_EQ(mManager.GetConfigNames(), (std::vector<std::string>{"Default", "Bass", "Empty", "Bass_1", "Bass_1_1"}));
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Default");
    // CC 7 on channel 2 driving parameter 12 is the factory "Default" assignment, which confirms
    // whose content was exported.
    EXPECT_EQ(mManager.GetConfig("Bass_1_1").GetCCParamId(7, 2), 12);

    // Exporting the imported configuration again gives the same file.
    TestMidiAssignmentManager other;
    ASSERT_TRUE(other.ImportMIDIConfigFromFile(exported));
    // Importing does not select, so the configuration has to be chosen before it can be exported
    // as the current one. In this empty manager "Bass" was free and kept its name.
    other.SetCurrentConfig("Bass");
    const std::string again = PathOf("again.prefmidi.xml");
    ASSERT_TRUE(other.ExportCurrentMIDIConfigOnFile(again, "Bass"));
    EXPECT_EQ(ReadAll(exported), ReadAll(again));

    // Names stop growing at 100 characters: then the import replaces.
    const std::string longName(100, 'n');
    ASSERT_TRUE(mManager.ExportCurrentMIDIConfigOnFile(exported, longName));
    // An empty configuration takes the 100-character name first, so parameter 12 found below can
    // come from the import alone. With no room for a suffix the count stays the same.
    mManager.AddOrReplaceConfig(longName, MidiAssignmentConfig(longName), false);
    const std::size_t count = mManager.GetConfigCount();
    ASSERT_TRUE(mManager.ImportMIDIConfigFromFile(exported));
    EXPECT_EQ(mManager.GetConfigCount(), count);
    EXPECT_EQ(mManager.GetConfig(longName).GetCCParamId(7, 2), 12);
}

TEST_F(MidiLearnFiles, ImportRefusesParameterNames)
{
    const std::string path = Write("names.prefmidi.xml", "<rootnode><midiconfig name=\"N\">"
                                                         "<assignment controller=\"1\" channel=\"0\" param=\"Cutoff\"/>"
                                                         "</midiconfig></rootnode>");
    // The import still succeeds: the configuration is added and just the assignment with the name
    // is left out. Names are resolved where a resolver is passed, as for controllers files.
    ASSERT_TRUE(mManager.ImportMIDIConfigFromFile(path));
    EXPECT_TRUE(mManager.GetConfig("N").mCCAssignments.empty());
    EXPECT_TRUE(mLog.Contains("Can't use a param name in that context."));
}

TEST_F(MidiLearnFiles, ControllerFileResolvesParameterNamesAndSelectsItsDefault)
{
    mManager.LoadMIDIConfigs(kData + "factory.prefmidi.xml");
    ASSERT_TRUE(mManager.LoadControllerMIDIConfigs(kData + "controllers.prefmidi.xml", ResolveName));
    EXPECT_EQ(mManager.GetCurrentControllerConfigName(), "Torvane mkII");
    EXPECT_TRUE(mManager.HasEndlessEncoders());
    EXPECT_TRUE(mManager.HasControllerConfig("Default"));
    // The hardware file also contains a "Default", but it goes into the controller list; the user
    // list and its selection are untouched.
    EXPECT_EQ(mManager.GetConfigNames(), (std::vector<std::string>{"Default", "Bass", "Empty"}));
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Default");

    const MidiAssignmentConfig& hw = mManager.GetCurrentConfig(true);
    EXPECT_EQ(hw.GetCCParamId(14, 0), 5);
    EXPECT_EQ(hw.GetCCTakeover(14, 0), eTakeoverKnob);
    // Resolver and controller kind work together: "Resonance" becomes parameter 6 on NRPN 300. An
    // unknown name is logged and leaves no entry, as CC 15 shows.
    EXPECT_EQ(hw.mNRPNAssignments.at(300).mParamId, 6);
    EXPECT_TRUE(hw.mNRPNAssignments.at(300).mSendByAction);
    EXPECT_EQ(hw.FindCCAssignment(15, 0), nullptr);
    EXPECT_TRUE(mLog.Contains("Can't load param name Unknown"));
    // The user's "Default" is selected as well, but a named hardware configuration wins where it
    // assigns the controller.
    EXPECT_EQ(Resolve(mManager, 14, 0).paramId, 5);
}

TEST_F(MidiLearnFiles, UnreadableFilesLogAndChangeNothing)
{
    ASSERT_TRUE(mManager.LoadMIDIConfigs(kData + "factory.prefmidi.xml"));
    const std::vector<std::string> names = mManager.GetConfigNames();
    // One hundred thousand nested elements: the reader has to report an error for such depth
    // instead of recursing until the stack runs out.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";

    struct Case
    {
        const char* name;
        std::string content; // empty: the file does not exist
        const char* message;
    };
    // Files that are missing, blank, without the expected root or starting with a NUL count as not
    // opened; malformed ones count as parse errors. The NUL case passes its length, 51, because
    // the literal would otherwise end at its first byte, and the blank case holds a space because
    // an empty string marks a missing file.
    const Case cases[] = {
        {"missing.prefmidi.xml", "", kOpenError},
        {"empty.prefmidi.xml", " ", kOpenError},
        {"noroot.prefmidi.xml", "<other><midiconfig name=\"X\"/></other>", kOpenError},
        {"truncated.prefmidi.xml", "<rootnode><midiconfig name=\"X\"><assignment controller=\"1\"", kParseError},
        {"nul.prefmidi.xml", std::string("\x00<rootnode><defaultmidiconfig name=\"X\"/></rootnode>", 51), kOpenError},
        {"binary.prefmidi.xml", "\xff\xfe<rootnode>\x01", kParseError},
        {"deep.prefmidi.xml", "<rootnode>" + deep, kParseError},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, so the two lines expected below belong to this file.
        mLog.Clear();
        const std::string path = c.content.empty() ? PathOf(c.name) : Write(c.name, c.content);
        EXPECT_FALSE(mManager.LoadMIDIConfigs(path)) << c.name;
        EXPECT_FALSE(mManager.ImportMIDIConfigFromFile(path)) << c.name;
        const auto lines = mLog.Matching(std::string(c.message) + path);
        // One line from the load and one from the import, in that order. ASSERT is needed because
        // the next checks index both.
        ASSERT_EQ(lines.size(), 2u) << c.name;
        EXPECT_NE(lines[0].find("[ Velquin::JuceVelquinLib::MidiConfigManager::LoadMIDIConfigs ] "), std::string::npos);
        EXPECT_NE(lines[1].find("[ Velquin::JuceVelquinLib::MidiConfigManager::ImportMIDIConfigFromFile ] "),
                  std::string::npos);
        EXPECT_EQ(mManager.GetConfigNames(), names);
        EXPECT_EQ(mManager.GetCurrentConfigName(), "Default");
        // Both calls above answered false for the same file, but a controllers file that cannot be
        // read throws. This runs after the log lines were collected, so whatever it logs is not
        // counted.
        EXPECT_THROW(mManager.LoadControllerMIDIConfigs(path, ResolveName), Velquin::CException) << c.name;
    }
    // EXPECT_THROW does not look at the message, so the exception is caught by hand to check that
    // its text begins with the reason and the path.
    try
    {
        mManager.LoadControllerMIDIConfigs(PathOf("missing.prefmidi.xml"), ResolveName);
        FAIL();
    }
    catch (const Velquin::CException& e)
    {
        EXPECT_EQ(std::string(e.what()).rfind("Failed to load controller MIDI Config on file " + PathOf("missing.prefmidi.xml"), 0), 0u);
    }
}

TEST_F(MidiLearnFiles, MissingDefaultKeepsTheConfigurationsButNotTheSelection)
{
    mManager.LoadMIDIConfigs(kData + "factory.prefmidi.xml");
    const std::string noDefault = Write("nodefault.prefmidi.xml", "<rootnode><midiconfig name=\"X\"/></rootnode>");
    // False does not mean that nothing happened: the configurations are already merged when the
    // missing default is noticed, and the earlier selection stays. A caller must not take the
    // answer as proof of an unchanged list.
    EXPECT_FALSE(mManager.LoadMIDIConfigs(noDefault));
    EXPECT_TRUE(mLog.Contains(kParseError + noDefault + " : Node (defaultmidiconfig) required not defined "));
    EXPECT_TRUE(mManager.HasConfig("X"));
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Default");

    const std::string noName = Write("noname.prefmidi.xml", "<rootnode><defaultmidiconfig/><midiconfig name=\"Y\"/></rootnode>");
    EXPECT_FALSE(mManager.LoadMIDIConfigs(noName));
    // The element is present but has no name, which gives a message of its own. An attribute that
    // is present and empty is accepted and selects "Empty".
    EXPECT_TRUE(mLog.Contains(kParseError + noName + " : Attribute (name) required not defined"));
    EXPECT_TRUE(mManager.HasConfig("Y"));
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Default");
}

TEST_F(MidiLearnFiles, HostileNamesStillSaveAsValidFiles)
{
    const std::string path = Write("names.prefmidi.xml",
                                   "<rootnode><defaultmidiconfig name=\"" + std::string(300, 'd') + "\"/>"
                                   "<midiconfig name=\"bad\xff\xfe name\"><assignment controller=\"1\" channel=\"0\" paramid=\"1\"/></midiconfig>"
                                   "<midiconfig name=\"" + std::string(300, 'd') + "\"/>"
                                   "<midiconfig name=\"&lt;&amp;&quot;\"/></rootnode>");
    ASSERT_TRUE(mManager.LoadMIDIConfigs(path));
    // The default's name and the configuration's name are both cut from 300 to 127 bytes. Cutting
    // just one of them would leave the default pointing at nothing.
    EXPECT_EQ(mManager.GetCurrentConfigName(), std::string(127, 'd'));
    // Two invalid bytes become two replacement characters, so the name can be written as valid
    // UTF-8.
    EXPECT_TRUE(mManager.HasConfig("bad\xEF\xBF\xBD\xEF\xBF\xBD name"));
    EXPECT_TRUE(mManager.HasConfig("<&\""));

    const std::string saved = PathOf("saved.prefmidi.xml");
    ASSERT_TRUE(mManager.SaveMIDIConfigs(saved));
    TestMidiAssignmentManager reloaded;
    ASSERT_TRUE(reloaded.LoadMIDIConfigs(saved));
    // Markup characters in a name must be escaped when saving, otherwise the saved file could not
    // be parsed and the names would not come back equal.
    EXPECT_EQ(reloaded.GetConfigNames(), mManager.GetConfigNames());
    EXPECT_EQ(reloaded.GetCurrentConfigName(), std::string(127, 'd'));
}

TEST_F(MidiLearnFiles, UnwritableFilesFailAndLog)
{
    mManager.LoadMIDIConfigs(kData + "factory.prefmidi.xml");
    const std::string path = PathOf("no-such-folder/plugin.prefmidi.xml");
    // SaveMIDIConfigs does not create the folder. SaveUserMidiLearnFile does so for the user's
    // file, as the instance test shows.
    EXPECT_FALSE(mManager.SaveMIDIConfigs(path));
    EXPECT_TRUE(mLog.Contains("MidiConfigManager::SaveMIDIConfigs ]  Failed to save midi config pref on file " + path));
    EXPECT_FALSE(mManager.ExportCurrentMIDIConfigOnFile(path, "X"));
    EXPECT_TRUE(mLog.Contains("MidiConfigManager::ExportCurrentMIDIConfigOnFile ]  Failed to save midi config pref on file " + path));
    EXPECT_FALSE(std::filesystem::exists(path));

    // A failed save keeps the previous file whole.
    const std::string existing = Write("keep.prefmidi.xml", "previous");
    // Without write permission on the folder no new file can be created in it and none can be
    // renamed into place on POSIX systems, which makes a save that goes through a second file
    // fail.
    std::filesystem::permissions(mEnv.Root(), std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    const bool saved = mManager.SaveMIDIConfigs(existing);
    // Given back before anything is checked, so the folder can be written and cleaned up whatever
    // the result.
    std::filesystem::permissions(mEnv.Root(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    if (!saved) // root may write anyway
    {
        EXPECT_EQ(ReadAll(existing), "previous");
    }
}

TEST_F(MidiLearnFiles, InstanceFilesAreFoundBesideTheResources)
{
    const std::string resources = mEnv.MakeDir("Product/resources");
    Velquin::Resources::Instance().SetResourcesFolder(resources);
    const std::string folder = Velquin::Resources::Instance().GetResourcesFolder();
    EXPECT_EQ(GetFactoryMidiLearnPath(folder), resources + "/plugin.prefmidi.xml");
    // The user's file lives in a tmp folder beside the resources folder, not inside it, so the two
    // files can share the name plugin.prefmidi.xml.
    EXPECT_EQ(GetUserMidiLearnPath(folder), mEnv.Path("Product/tmp/plugin.prefmidi.xml"));
    // An empty path is the answer when none can be formed, so callers have to test for it before
    // opening a file.
    EXPECT_EQ(GetUserMidiLearnPath("/resources/"), "");
    EXPECT_EQ(GetFactoryMidiLearnPath(""), "");

    // The controllers file falls back to the common one.
    EXPECT_EQ(GetControllersMidiLearnPath(folder), "");
    const std::string common = mEnv.WriteFile("Product/resources/controllers/controllers-common.prefmidi.xml",
                                              ReadAll(kData + "controllers.prefmidi.xml"));
    EXPECT_EQ(GetControllersMidiLearnPath(folder), common);
    const std::string own = mEnv.WriteFile("Product/resources/controllers/controllers.prefmidi.xml",
                                           ReadAll(kData + "controllers.prefmidi.xml"));
    EXPECT_EQ(GetControllersMidiLearnPath(folder), own);

    // First run: factory file only; the user's folder is created when saving.
    mEnv.WriteFile("Product/resources/plugin.prefmidi.xml", ReadAll(kData + "factory.prefmidi.xml"));
    LoadMidiLearnFiles(mManager, folder, GetControllersMidiLearnPath(folder), ResolveName);
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Default");
    EXPECT_EQ(mManager.GetCurrentControllerConfigName(), "Torvane mkII");
    // A missing user's file is the normal state of a first run and must not be logged as an error.
    EXPECT_FALSE(mLog.Contains(kOpenError));
    ASSERT_TRUE(mManager.SetMIDICCAssigned(88, 20, 0, false));
    // The learn above created "Currently Used" and selected it, so this save has something to
    // write.
    ASSERT_TRUE(SaveUserMidiLearnFile(mManager, folder));

    // Next run: the user's work comes back.
    TestMidiAssignmentManager next;
    // An empty controllers path skips the hardware list, so this run reads the factory's file and
    // then the user's.
    LoadMidiLearnFiles(next, folder, std::string(), ResolveName);
    EXPECT_EQ(next.GetCurrentConfigName(), "Currently Used");
    EXPECT_EQ(Resolve(next, 20, 0).paramId, 88);

    // A damaged user file is logged and the factory configurations stand.
    mEnv.WriteFile("Product/tmp/plugin.prefmidi.xml", "<rootnode><midiconfig name=\"Broken\"");
    TestMidiAssignmentManager damaged;
    LoadMidiLearnFiles(damaged, folder, std::string(), ResolveName);
    // The factory's file is loaded first, so its three configurations and its selection are in
    // place before the damaged file is tried.
    EXPECT_EQ(damaged.GetConfigNames(), (std::vector<std::string>{"Default", "Bass", "Empty"}));
    EXPECT_EQ(damaged.GetCurrentConfigName(), "Default");
    EXPECT_TRUE(mLog.Contains(kParseError + mEnv.Path("Product/tmp/plugin.prefmidi.xml")));

    // A damaged controllers file ends the loading with the exception.
    mEnv.WriteFile("Product/resources/controllers/controllers.prefmidi.xml", "<rootnode>");
    EXPECT_THROW(LoadMidiLearnFiles(damaged, folder, own, ResolveName), Velquin::CException);
    // Resources is shared by the whole process, so the folder set here has to be dropped before
    // another test uses it.
    Velquin::Resources::Destroy();
}

// An instance's end writes the user's file again only when the user's configurations or the current one's
// name changed since the files were read: another instance may have written its learn since. A user's file
// that could not be read is written again.
TEST_F(MidiLearnFiles, TheUsersFileIsWrittenAgainOnlyAfterAChangeOfTheUsersConfigurations)
{
    const std::string resources = mEnv.MakeDir("Product/resources");
    Velquin::Resources::Instance().SetResourcesFolder(resources);
    const std::string folder = Velquin::Resources::Instance().GetResourcesFolder();
    mEnv.WriteFile("Product/resources/plugin.prefmidi.xml", ReadAll(kData + "factory.prefmidi.xml"));
    // A comment the plug-in's own writing would not keep.
    const std::string left = ReadAll(kData + "user.prefmidi.xml") + "<!-- as another instance left it -->\n";
    const std::string user = GetUserMidiLearnPath(folder);
    struct Case
    {
        const char* edit;
        std::function<void(MidiConfigManager&)> apply;
        bool written;
    };
    // The cases marked false change nothing that the user's file stores: a hardware choice belongs
    // to the other list, and choosing the current name again is no change.
    const Case cases[] = {
        {"nothing", [](MidiConfigManager&) {}, false},
        {"a hardware controller chosen", [](MidiConfigManager& m) { m.SetHardwareControllerModel("Torvane mkII"); },
         false},
        {"the current configuration chosen again",
         [](MidiConfigManager& m) { m.SetCurrentConfig(m.GetCurrentConfigName()); }, false},
        {"another configuration chosen", [](MidiConfigManager& m) { m.SetCurrentConfig("Bass"); }, true},
        {"a learn", [](MidiConfigManager& m) { m.SetMIDICCAssigned(88, 20, 0, false); }, true},
        {"a range", [](MidiConfigManager& m) { m.SetCCMinMax(0.25f, 0.5f, 1, 0, false); }, true},
        {"a configuration removed", [](MidiConfigManager& m) { m.RemoveConfig("Bass"); }, true},
        {"configurations imported",
         [](MidiConfigManager& m) { m.ImportMIDIConfigFromFile(kData + "user.prefmidi.xml"); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.edit);
        // Put back for each case, since an earlier case may have rewritten it. A new manager is
        // used as well, so no change carries over.
        mEnv.WriteFile("Product/tmp/plugin.prefmidi.xml", left);
        TestMidiAssignmentManager instance;
        LoadMidiLearnFiles(instance, folder, std::string(), ResolveName);
        c.apply(instance);
        EXPECT_EQ(instance.HaveUserConfigsChanged(), c.written);
        // True also when nothing had to be written, so the answer alone does not tell whether the
        // file was touched; the byte comparison below does.
        ASSERT_TRUE(SaveUserMidiLearnFile(instance, folder));
        EXPECT_EQ(ReadAll(user) != left, c.written);
        // Saving takes the present state as the new reference, so a second save without further
        // edits would leave the file alone.
        EXPECT_FALSE(instance.HaveUserConfigsChanged());
    }

    mEnv.WriteFile("Product/tmp/plugin.prefmidi.xml", "<rootnode><midiconfig name=\"Broken\"");
    TestMidiAssignmentManager damaged;
    LoadMidiLearnFiles(damaged, folder, std::string(), ResolveName);
    // No configuration was edited here, yet the save has to write: the file on disk is unreadable,
    // and leaving it would make every later start fail on it. The load that follows proves it was
    // replaced.
    ASSERT_TRUE(SaveUserMidiLearnFile(damaged, folder));
    TestMidiAssignmentManager next;
    EXPECT_TRUE(next.LoadMIDIConfigs(user)) << ReadAll(user);
    Velquin::Resources::Destroy();
}
