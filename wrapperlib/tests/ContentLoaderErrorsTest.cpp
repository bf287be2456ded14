// Descriptions the reader refuses: the message of each, and what a failed read leaves behind.
#include "DescriptionTestSupport.h"

#include <filesystem>

using namespace Velquin::WrapperLib;
using Velquin::Testing::CountingContentLoader;
using Velquin::Testing::Description;
using Velquin::Testing::DescriptionTest;

namespace {

const std::string kFixtures = std::string(VELQUIN_TEST_DATA_DIR) + "/description";

// Gives each test its own copy of the fixture files and a strict check for refusals: the load must
// fail, the log must name the file and the reason, and the instrument must be left empty.
class DescriptionErrors : public DescriptionTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, so that mEnv is ready when the files are copied into it.
        // They go under resources, where the tests load them and where files named by an include
        // are found.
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
        // All bits set stands for no helper parameter yet; 0 could not, because it is a valid
        // parameter id.
        EXPECT_EQ(instrument.mFirstMIDIHelper, ~std::uint32_t{0});
        EXPECT_EQ(instrument.mVersion, (std::array<std::uint8_t, 3>{0, 0, 0}));
    }

    void ExpectRefused(const std::string& path, const std::string& message)
    {
        // Clearing first means the message must come from this load. The shared registries are not
        // reset here: a test that reads several descriptions does it before each call.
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
        // A string and not a pointer, because the message of the include cycle contains the path
        // of the test's own directory and is built at run time.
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
        // Names the fixture in any failure below, since all the cases go through the same lines.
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
    // 127 is the highest number accepted and 128 the first refused. The three refused versions
    // cover a bad major, a bad bugfix and a missing part; the fixture version_minor_too_high.xml
    // covers the minor.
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
            // The accepted case also checks that each part lands in its own place, with 127 kept
            // whole.
            EXPECT_EQ(Instrument().mVersion, (std::array<std::uint8_t, 3>{1, 2, 127}));
        }
    }
}

TEST_F(DescriptionErrors, MissingFileNameRootAndNodes)
{
    CountingContentLoader unnamed(0);
    // Without a name there is no file to mention, so this refusal has its own message and cannot
    // go through ExpectRefused.
    EXPECT_EQ(unnamed.Load("", "host"), ContentLoader::kFailed);
    EXPECT_TRUE(LoggedError("[XML] File not initialized, unlock and exit."));

    ExpectRefused(WriteDescription("noroot.xml", "<other version=\"1.0.0\"/>"), "Node (rootnode) required not defined ");
    // A file with no content is reported like one whose root has another name: in both cases the
    // required root node is not found.
    ExpectRefused(WriteDescription("empty.xml", ""), "Node (rootnode) required not defined ");
    // The processor and the internal node are both present, so the missing vst node is the only
    // reason left to refuse the file.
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
    // A block of 300 copies passes by itself. Nested, the two counts multiply to 300 * 300 = 90000
    // parameters, so the check must look at the product and not at each block alone.
    const std::string hugeNested =
        "<block name=\"A\" nbblock=\"300\"><block name=\"B\" nbblock=\"300\"><param name=\"P\"/></block></block>";
    // Each kind of count is tried below zero or far above its limit, so neither a negative size
    // nor a huge one may reach an allocation. 4096*4096*4096 is 2^36, which would wrap to 0 in 32
    // bits and look valid, so the product has to be computed in a wider type. The range from 0 to
    // 2000000000 states no count at all: its number of items follows from the two ends.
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
        // The registries are reset for each case, so that every description is judged from the
        // same empty start.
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
    // Rate is valid and comes first, so the failure falls when a parameter has already been read.
    // The empty instrument checked afterwards shows that it was taken back.
    ExpectRefused(path, "Invalid argument for attribute midiassignable in node Depth: required 0 or 1 instead of : 2");

    CountingContentLoader again(0);
    EXPECT_EQ(again.Load(path, "host"), ContentLoader::kFailed);
    // A second loader gets the failure without reading the file: the result of the first read is
    // kept for the process, not in the loader.
    EXPECT_EQ(again.mReads, 0);
    ExpectEmptyInstrument();
}

// Descriptions whose parts are each within bounds but whose whole is not: the read stops with a clear
// error before it allocates or walks beyond the description's limits.
TEST_F(DescriptionErrors, WholeDescriptionBoundsAreCheckedBeforeAllocating)
{
    // L0 holds 65536 items and each further level doubles the one before, so L16 alone would need
    // 65536 * 65536 items, from a few lines of text.
    std::string doubling = "<item_list name=\"L0\"><item from=\"0\" nb=\"65536\"/></item_list>";
    for (int level = 1; level <= 16; ++level)
    {
        const std::string previous = "L" + std::to_string(level - 1);
        doubling += "<item_list name=\"L" + std::to_string(level) + "\"><item_list name=\"" + previous +
                    "\"/><item_list name=\"" + previous + "\"/></item_list>";
    }
    struct Case
    {
        const char* what;
        std::string vst, internal, before, message;
    };
    // Four copies of 16777216 bytes make exactly 67108864, so the names added to them push Copy4
    // over the limit. The lists are summed as they are built: in units of 65536 items, L0 to L3
    // make 1 + 2 + 4 + 8 = 15 and L4 adds 16, which passes the limit of 16 units. The range needs
    // 65536 texts of at least 2000 characters, about 131 million bytes.
    const Case cases[] = {
        {"data blocks", "",
         "<block name=\"Copy\" nbblock=\"1000\"><param name=\"Data\" datasize=\"16777216\" "
         "transmittedtoprocessor=\"0\"/></block>",
         "", "Copy4_Data: the description needs more than 67108864 bytes of parameter data and names."},
        {"root lists that double", "", "", doubling,
         "L4: the description's item lists hold more than 1048576 items."},
        {"range names", "<param name=\"P\"><item from=\"0\" nb=\"65536\" text=\"" + std::string(2000, 't') + "\"/></param>",
         "", "", "P: the description needs more than 67108864 bytes of parameter data and names."},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ProcessorDescriptors::Destroy();
        InstrumentParamDescArray::Destroy();
        ExpectRefused(WriteDescription("whole" + std::to_string(n++) + ".xml", Description(c.vst, c.internal, c.before)),
                      c.message);
    }
}

TEST_F(DescriptionErrors, NestedBlocksWithoutParametersStopInsteadOfWalkingForever)
{
    // A line per block copy would flood the capture: only errors are collected here.
    mLog.reset();
    mLog = std::make_unique<Velquin::Testing::LogCapture>("description error\n");
    // Three nested counts of 60000 make 2.16 * 10^14 innermost copies and no parameter at all. The
    // limits on parameters, bytes and items therefore never apply, and only the count of expanded
    // copies can end the walk.
    const std::string empty = "<block name=\"A\" nbblock=\"60000\"><block name=\"B\" nbblock=\"60000\">"
                              "<block name=\"C\" nbblock=\"60000\"/></block></block>";
    ExpectRefused(WriteDescription("empty_blocks.xml", Description(empty)),
                  "C: the description expands more than 1048576 block copies and included files.");
}

TEST_F(DescriptionErrors, RangeValuesAndIdsBeyondTheirTypesAreRefused)
{
    // The product is far above the largest float, about 2^128, yet still fits a double, so the
    // overflow appears only when the value is turned into a float.
    const std::string kHuge = "4294967296*4294967296*4294967296*4294967296*4294967296"; // 2^160
    struct Case
    {
        std::string vst, message, before = std::string();
    };
    // The last whole number is from + (nb - 1) * step: 65536 * 8 * 10^15 is about 5.2 * 10^20, and
    // 2000 * 8 * 10^15 is 1.6 * 10^19, both past the 64-bit limit of about 9.2 * 10^18. For the
    // ids, A takes 0, so the copy starts at 1, and 1 + 2147483647 no longer fits 32 bits. High
    // ends at 2147483609 and is valid alone; the 100 items of A before it shift it past
    // 2147483647.
    const Case cases[] = {
        // Whole numbers written as 64-bit integers.
        {"<param name=\"P\"><item from=\"8000000000000000\" step=\"8000000000000000\" nb=\"65536\"/></param>",
         "P: generated value out of range (from 8000000000000000, step 8000000000000000, nb 65536)."},
        {"<param name=\"P\"><item from=\"-8000000000000000\" step=\"-8000000000000000\" nb=\"2000\"/></param>",
         "P: generated value out of range (from -8000000000000000, step -8000000000000000, nb 2000)."},
        // Other numbers written as floats.
        {"<param name=\"P\"><item from=\"0.5\" step=\"" + kHuge + "\" nb=\"2\"/></param>",
         "P: generated value out of range (from 0.5, step " + kHuge + ", nb 2)."},
        // An id counted from the copy's first parameter.
        {"<param name=\"A\"/><block name=\"B\" nbblock=\"1\"><param name=\"P\" paramid=\"2147483647\"/></block>",
         "Bad paramid 2147483647 in P"},
        {"<param name=\"P\" paramid=\"99999999999\"/>", "Bad paramid 99999999999 in P"},
        // Processor values near the top of the int range, shifted by the items before them.
        {"<param name=\"P\"><item_list name=\"A\"/><item_list name=\"High\"/></param>",
         "P: processor values of the list exceed the int range.",
         "<item_list name=\"A\"><item from=\"0\" nb=\"100\"/></item_list>"
         "<item_list name=\"High\"><item from=\"0\" nb=\"10\" first-processor-value=\"2147483600\"/></item_list>"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        ProcessorDescriptors::Destroy();
        InstrumentParamDescArray::Destroy();
        ExpectRefused(WriteDescription("range" + std::to_string(n++) + ".xml", Description(c.vst, "", c.before)),
                      c.message);
    }
}

TEST_F(DescriptionErrors, LoweredLimitsRefuseAtTheirBounds)
{
    ContentLoader::Limits limits;
    // The reader's own parameters count too: 200 copies of P are reported as 2360, so 2160 are not
    // from the description. A limit of 2200 leaves room for 40.
    limits.mMaxParamsPerList = 2200;
    limits.mMaxDataSize = 64;
    limits.mMaxGeneratedItems = 10;
    limits.mMaxIndexerPaths = 8;
    limits.mMaxTotalBytes = 100000;
    // P, Q and R fill the 30 items exactly with their ranges, and the extra item of R is the one
    // too many. The ranges start at 0, 1 and 2 because identical ranges would share one list.
    limits.mMaxTotalItems = 30;
    // Blocks and includes use up the same allowance. 10 copies of A with 10 copies of B in each
    // make 10 + 100 = 110 expansions, which passes 100 while B is being expanded.
    limits.mMaxWalks = 100;
    struct Case
    {
        std::string vst, internal, message;
    };
    // Most cases sit just past a lowered limit, 65 for 64, 11 for 10 or 9 for 8, so they show
    // where each bound lies and that SetLimits reaches each check, without large descriptions.
    const Case cases[] = {
        {"<block name=\"B\" nbblock=\"200\"><param name=\"P\"/></block>", "", "Too many parameters in node vst: 2360"},
        {"", "<param name=\"D\" datasize=\"65\" transmittedtoprocessor=\"0\"/>", "D: datasize 65 must be between 0 and 64 bytes."},
        {"<param name=\"P\"><item from=\"0\" nb=\"11\"/></param>", "", "P: 'nb' 11 must be between 0 and 10."},
        {"", "<param name=\"I\" is_file_indexer=\"1\" indexer_max_paths_count=\"9\" transmittedtoprocessor=\"0\"/>",
         "I: indexer_max_paths_count 9 must be between 0 and 8."},
        {"<param name=\"P\" display_name=\"" + std::string(100001, 'd') + "\"/>", "",
         "P: the description needs more than 100000 bytes of parameter data and names."},
        {"<param name=\"P\"><item from=\"0\" nb=\"10\"/></param><param name=\"Q\"><item from=\"1\" nb=\"10\"/></param>"
         "<param name=\"R\"><item from=\"2\" nb=\"10\"/><item text=\"x\"/></param>",
         "", "R: the description's item lists hold more than 30 items."},
        {"<block name=\"" + std::string(3000, 'n') + "\" nbblock=\"30\"><param name=\"P\"/></block>", "",
         ": the description needs more than 100000 bytes of parameter data and names."},
        {"<block name=\"A\" nbblock=\"10\"><block name=\"B\" nbblock=\"10\"/></block>", "",
         "B: the description expands more than 100 block copies and included files."},
        {"<xmlfile_parameters filename=\"twice_0.xml\"/>", "",
         ".xml: the description expands more than 100 block copies and included files."},
    };
    // Each file includes the next one twice: the expansions double at every level.
    for (int level = 0; level < 8; ++level)
    {
        const std::string next = "<xmlfile_parameters filename=\"twice_" + std::to_string(level + 1) + ".xml\"/>";
        WriteDescription("twice_" + std::to_string(level) + ".xml", "<params>" + next + next + "</params>");
    }
    // The chain ends here with an empty file, so it is finite and contains no cycle. A full
    // expansion would read 1 + 2 + 4 and so on up to 256, 511 files in all, and the limit of 100
    // is passed around level 6.
    WriteDescription("twice_8.xml", "<params/>");
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        ProcessorDescriptors::Destroy();
        InstrumentParamDescArray::Destroy();
        mLog->Clear();
        const std::string path = WriteDescription("low" + std::to_string(n++) + ".xml", Description(c.vst, c.internal));
        CountingContentLoader loader(0);
        // The limits belong to the loader and must be set before Load, which is why this loop does
        // not use ExpectRefused: that helper loads without them.
        loader.SetLimits(limits);
        EXPECT_EQ(loader.Load(path, "host"), ContentLoader::kFailed);
        // Only part of the logged line is given. Some cases start in the middle, at the colon or
        // at .xml, because the text before is a name of thousands of characters or a path of the
        // test's directory.
        EXPECT_TRUE(LoggedError(c.message)) << "expected: " << c.message << "\n" << AllLog();
        // A refusal by a lowered limit must clean up like any other, also when parameters or lists
        // were already read before the bound was met.
        ExpectEmptyInstrument();
    }
}
