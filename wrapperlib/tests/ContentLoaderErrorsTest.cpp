// Descriptions the reader refuses: the message of each, and what a failed read leaves behind.
#include "DescriptionTestSupport.h"

#include <filesystem>

using namespace Velquin::WrapperLib;
using Velquin::Testing::CountingContentLoader;
using Velquin::Testing::Description;
using Velquin::Testing::DescriptionTest;

namespace {

const std::string kFixtures = std::string(VELQUIN_TEST_DATA_DIR) + "/description";

class DescriptionErrors : public DescriptionTest
{
protected:
    void SetUp() override
    {
        DescriptionTest::SetUp();
        for (const auto& entry : std::filesystem::directory_iterator(kFixtures))
            std::filesystem::copy_file(entry.path(), mEnv.Path("resources/" + entry.path().filename().string()));
    }

    // Nothing of a failed read stays in the process-wide instrument.
    void ExpectEmptyInstrument()
    {
        const InstrumentParamDesc& instrument = Instrument();
        EXPECT_TRUE(instrument.mVstParamDescriptors.empty());
        EXPECT_TRUE(instrument.mInternalParamDescriptors.empty());
        EXPECT_TRUE(instrument.mParamNameToId.empty());
        EXPECT_TRUE(instrument.mItemLists.empty());
        EXPECT_TRUE(instrument.mMidiCCHelperIndex.empty());
        EXPECT_EQ(instrument.mFirstMIDIHelper, ~std::uint32_t{0});
        EXPECT_EQ(instrument.mVersion, (std::array<std::uint8_t, 3>{0, 0, 0}));
    }

    void ExpectRefused(const std::string& path, const std::string& message)
    {
        mLog->Clear();
        EXPECT_EQ(Load(path), ContentLoader::kFailed) << path;
        EXPECT_TRUE(LoggedError("[XML] Error on parse file " + path + " : " + message))
            << "expected: " << message << "\n" << AllLog();
        ExpectEmptyInstrument();
    }
};

} // namespace

TEST_F(DescriptionErrors, MalformedFixturesGiveTheirMessage)
{
    struct Case
    {
        const char* file;
        std::string message;
    };
    const Case cases[] = {
        {"version_minor_too_high.xml", "Version minor should be inferior to 127"},
        {"duplicate_param_id.xml", "Duplicate param id 0 in Depth"},
        {"missing_param_id.xml", "Missing param id 1 (Depth has id 2)"},
        {"constant_name_conflict.xml", "Conflict in constant names (one is a substring of the other): a vs a1 "},
        {"two_vst_nodes.xml", "Only one vst node is allowed"},
        {"mapping_out_of_order.xml", "Versionned mappings must be ordered by version number"},
        {"duplicate_mandatory_param.xml", "GUI Visible: duplicate parameter name."},
        // Files that include each other are refused instead of recursing without end.
        {"include_cycle.xml", "xml file '" + mEnv.Path("resources/include_cycle_a.xml") + "' includes itself."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // Each test reads a fresh instrument: the processors of an earlier fixture would clash.
        ProcessorDescriptors::Destroy();
        InstrumentParamDescArray::Destroy();
        ExpectRefused(mEnv.Path(std::string("resources/") + c.file), c.message);
    }
}

TEST_F(DescriptionErrors, VersionNumbersUpTo127)
{
    struct Case
    {
        const char* version;
        const char* message; // null: accepted
    };
    const Case cases[] = {
        {"1.2.127", nullptr},
        {"128.0.0", "Version major should be inferior to 127"},
        {"1.0.128", "Version bugfix should be inferior to 127"},
        {"1.2", "Version without 2 . : 1.2"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        ProcessorDescriptors::Destroy();
        InstrumentParamDescArray::Destroy();
        const std::string path =
            WriteDescription("version" + std::to_string(n++) + ".xml", Description("", "", "", c.version));
        if (c.message)
        {
            ExpectRefused(path, c.message);
        }
        else
        {
            EXPECT_EQ(Load(path), ContentLoader::kRead) << AllLog();
            EXPECT_EQ(Instrument().mVersion, (std::array<std::uint8_t, 3>{1, 2, 127}));
        }
    }
}

TEST_F(DescriptionErrors, MissingFileNameRootAndNodes)
{
    CountingContentLoader unnamed(0);
    EXPECT_EQ(unnamed.Load("", "host"), ContentLoader::kFailed);
    EXPECT_TRUE(LoggedError("[XML] File not initialized, unlock and exit."));

    ExpectRefused(WriteDescription("noroot.xml", "<other version=\"1.0.0\"/>"), "Node (rootnode) required not defined ");
    ExpectRefused(WriteDescription("empty.xml", ""), "Node (rootnode) required not defined ");
    ExpectRefused(WriteDescription("novst.xml",
                                   "<rootnode version=\"1.0.0\"><processor instance=\"Main\" libname=\"E\" "
                                   "libpath=\"x\" libpath64=\"/e\"/><internal/></rootnode>"),
                  "Node (vst) required not defined ");
}

TEST_F(DescriptionErrors, NegativeOrAbsurdCountsAreRefusedBeforeAllocation)
{
    struct Case
    {
        std::string vst, internal, message;
    };
    const std::string hugeNested =
        "<block name=\"A\" nbblock=\"300\"><block name=\"B\" nbblock=\"300\"><param name=\"P\"/></block></block>";
    const Case cases[] = {
        {"<block name=\"Osc\" nbblock=\"-1\"><param name=\"P\"/></block>", "", "Bad nbblock in block Osc: -1"},
        {"<block name=\"Osc\" nbblock=\"1000000000000\"><param name=\"P\"/></block>", "",
         "Bad nbblock in block Osc: 1e+12"},
        {"<block name=\"Osc\" nbblock=\"70000\"><param name=\"P\"/></block>", "", "Bad nbblock in block Osc: 70000"},
        {hugeNested, "", "Too many parameters in node vst: 90000"},
        {"", "<param name=\"Data\" datasize=\"-4\" transmittedtoprocessor=\"0\"/>",
         "Data: datasize -4 must be between 0 and 16777216 bytes."},
        {"", "<param name=\"Data\" datasize=\"4096*4096*4096\" transmittedtoprocessor=\"0\"/>",
         "Data: datasize 4096*4096*4096 must be between 0 and 16777216 bytes."},
        {"<param name=\"P\"><item from=\"0\" nb=\"-1\"/></param>", "", "P: 'nb' -1 must be between 0 and 65536."},
        {"<param name=\"P\"><item from=\"0\" nb=\"1000000000000\"/></param>", "",
         "P: 'nb' 1000000000000 must be between 0 and 65536."},
        {"<param name=\"P\"><item from=\"0\" to=\"2000000000\"/></param>", "",
         "P: range from 0 to 2000000000 has more than 65536 items."},
        {"", "<param name=\"Idx\" is_file_indexer=\"1\" indexer_max_paths_count=\"-5\" transmittedtoprocessor=\"0\"/>",
         "Idx: indexer_max_paths_count -5 must be between 0 and 4096."},
        {"",
         "<param name=\"Idx\" is_file_indexer=\"1\" indexer_max_paths_count=\"100000000\" "
         "transmittedtoprocessor=\"0\"/>",
         "Idx: indexer_max_paths_count 100000000 must be between 0 and 4096."},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        ProcessorDescriptors::Destroy();
        InstrumentParamDescArray::Destroy();
        ExpectRefused(WriteDescription("count" + std::to_string(n++) + ".xml", Description(c.vst, c.internal)),
                      c.message);
    }
}

TEST_F(DescriptionErrors, AFailedReadStaysFailedAndEmpty)
{
    // The first parameter is read, then the second one fails: the read leaves nothing behind.
    const std::string path = WriteDescription(
        "late_failure.xml", Description("<param name=\"Rate\"/><param name=\"Depth\" midiassignable=\"2\"/>"));
    ExpectRefused(path, "Invalid argument for attribute midiassignable in node Depth: required 0 or 1 instead of : 2");

    CountingContentLoader again(0);
    EXPECT_EQ(again.Load(path, "host"), ContentLoader::kFailed);
    EXPECT_EQ(again.mReads, 0);
    ExpectEmptyInstrument();
}
