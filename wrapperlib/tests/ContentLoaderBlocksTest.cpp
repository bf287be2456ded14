// Blocks, parameter ids, item lists and block-index references.
#include "DescriptionTestSupport.h"

using namespace Velquin::WrapperLib;
using Velquin::Testing::CountingContentLoader;
using Velquin::Testing::Description;
using Velquin::Testing::DescriptionTest;

namespace {

// A parameter without a list gives an empty vector, so a comparison fails cleanly instead of
// following a null pointer.
std::vector<std::string> Items(const ParamDescriptor& d)
{
    return d.mItemList ? d.mItemList->mItemNames : std::vector<std::string>();
}

std::vector<std::int32_t> Values(const ParamDescriptor& d)
{
    return d.GetItemProcessorValues();
}

// Lets one test read several descriptions in turn. Read drops what the previous description left,
// writes the new one to its own file and loads it; ExpectRefused does the same and looks for the
// message in the log.
class Blocks : public DescriptionTest
{
protected:
    // Reads a fresh description; answers whether it was read.
    bool Read(const std::string& vst, const std::string& internal = std::string(), const std::string& before = std::string())
    {
        // Both registries are shared by the whole process, so parameters and processors of the
        // previous description would mix with this one. The log is cleared too, so that an earlier
        // message cannot satisfy a later check.
        ProcessorDescriptors::Destroy();
        InstrumentParamDescArray::Destroy();
        mLog->Clear();
        return Load(WriteDescription("d" + std::to_string(mCount++) + ".xml", Description(vst, internal, before))) ==
               ContentLoader::kRead;
    }
    void ExpectRefused(const std::string& vst, const std::string& message, const std::string& before = std::string())
    {
        EXPECT_FALSE(Read(vst, std::string(), before)) << message;
        EXPECT_TRUE(LoggedError(" : " + message)) << "expected: " << message << "\n" << AllLog();
    }
    // The reader adds parameters of its own after those of the description, starting with
    // VST_ProgramChange_0. Stopping there leaves only the names the test wrote, in id order.
    std::vector<std::string> OwnVstNames()
    {
        std::vector<std::string> names;
        for (const ParamDescriptor& d : Instrument().mVstParamDescriptors)
        {
            if (d.mName == "VST_ProgramChange_0")
                break;
            names.push_back(d.mName);
        }
        return names;
    }
    int mCount = 0;
};

} // namespace

TEST(BlockIndexes, ReplaceBlockIndexes)
{
    struct Case
    {
        const char* text;
        const char* param;
        int offset;
        const char* expected;
    };
    // IDX_ followed by a block name is replaced by the number after that name in the parameter's
    // name, plus the offset: Osc2_Freq with offset -1 gives 1. In Osc_Osc3 the first Osc has no
    // number, so the search goes on to the second. IDX_OscIDX_Env is two references in a row, and
    // its 14 is a 1 followed by a 4.
    const Case cases[] = {
        {"IDX_Osc", "Osc2_Freq", 0, "2"},
        {"IDX_Osc", "Osc2_Freq", -1, "1"},
        {"Level IDX_Osc", "Osc2_Freq", 0, "Level 2"},
        {"IDX_Osc", "Osc_Osc3", 0, "3"},
        {"IDX_Osc IDX_Env dB", "Osc12_Env3_Amp", 0, "12 3 dB"},
        {"IDX_OscIDX_Env", "Osc1_Env4", 0, "14"},
        {"no reference", "Osc2_Freq", 0, "no reference"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountingContentLoader::ReplaceBlockIndexes(c.text, c.param, c.offset), c.expected) << c.text;

    const auto message = [](const std::string& text, const std::string& param) {
        try
        {
            CountingContentLoader::ReplaceBlockIndexes(text, param, 0);
        }
        catch (const std::exception& e)
        {
            return std::string(e.what());
        }
        // Reached only when nothing was thrown. The text matches none of the expected messages, so
        // a missing error fails the check.
        return std::string("no error");
    };
    // rfind with position 0 tests that the message starts with the text; what follows it is left
    // open.
    EXPECT_EQ(message("IDX_", "Osc2").rfind("Empty block name in 'IDX_' for parameter Osc2", 0), 0u);
    EXPECT_EQ(message("IDX_Lfo", "Osc2").rfind("Couldn't find idx in block Lfo for parameter Osc2", 0), 0u);
    // 99999999999 does not fit a 32-bit integer, so the digits are found but refused as an index.
    EXPECT_EQ(message("IDX_Osc", "Osc99999999999").rfind("Bad block index for parameter Osc99999999999: 99999999999", 0),
              0u);
}

TEST_F(Blocks, CopiesNamesPrefixesAndEngineNames)
{
    // Osc has two copies with a nested block, Flt counts from 0 without a separator and renames
    // its second copy, Lfo keeps its engine name bare, and None has zero copies and so adds no
    // parameter.
    ASSERT_TRUE(Read("<block name=\"Osc\" nbblock=\"2\" block_procname=\"osc\" display_name=\"Oscillator\">"
                     "  <param name=\"Freq\" processor_paramname=\"f\"/>"
                     "  <block name=\"Env\" nbblock=\"1\"><param name=\"Amp\" display_name=\"Amp IDX_Osc\"/></block>"
                     "</block>"
                     "<block name=\"Flt\" nbblock=\"3\" firstblock=\"0\" underscore=\"0\" block2_name=\"Mid\">"
                     "  <param name=\"Cut\" processor_paramname=\"cut\"/>"
                     "</block>"
                     "<block name=\"Lfo\" nbblock=\"1\" block_procname_no_prefix=\"1\">"
                     "  <param name=\"Rate\" processor_paramname=\"rate\"/>"
                     "</block>"
                     "<block name=\"None\" nbblock=\"0\"><param name=\"X\"/></block>"))
        << AllLog();
    // Copies are laid out one after the other, each with all its parameters: Osc1 is complete
    // before Osc2 starts. A block with a single copy takes no number, hence Env and Lfo.
    // block2_name counts copies from 1 even though the indexes start at 0, so Mid replaces Flt1.
    EXPECT_EQ(OwnVstNames(), (std::vector<std::string>{"Osc1_Freq", "Osc1_Env_Amp", "Osc2_Freq", "Osc2_Env_Amp",
                                                        "Flt0Cut", "MidCut", "Flt2Cut", "Lfo_Rate"}));
    EXPECT_EQ(Named("Osc1_Freq").mDisplayName, "Oscillator1 Freq");
    // The prefix comes from the enclosing blocks, Oscillator2 and Env. The final 2 is IDX_Osc in
    // the parameter's own display name, resolved for this copy.
    EXPECT_EQ(Named("Osc2_Env_Amp").mDisplayName, "Oscillator2 Env Amp 2");
    // block_procname gets the copy number and the separator before the engine name: osc, 2, _ and
    // f.
    EXPECT_EQ(Named("Osc2_Freq").mProcessorParamName, "osc2_f");
    // No block_procname: the name prefix goes before the engine name, with the block's own separator.
    EXPECT_EQ(Named("Osc1_Env_Amp").mProcessorParamName, "Osc1_Env_Amp");
    EXPECT_EQ(Named("Flt0Cut").mProcessorParamName, "Flt0cut");
    // block_procname_no_prefix leaves the engine name as written, although the parameter's own
    // name still takes the Lfo prefix.
    EXPECT_EQ(Named("Lfo_Rate").mProcessorParamName, "rate");
}

TEST_F(Blocks, NameListsAndTheirErrors)
{
    const std::string lists = "<item_list name=\"Names\"><item text=\"Left\"/><item text=\"Right\"/></item_list>"
                              "<item_list name=\"Shown\"><item text=\"L\"/><item text=\"R\"/></item_list>";
    ASSERT_TRUE(Read("<block name=\"Ch\" nbblock=\"2\" name_list=\"Names\" display_name_list=\"Shown\">"
                     "<param name=\"Pan\"/></block>",
                     "", lists))
        << AllLog();
    // An entry of the name list replaces both the block name and its number, so there is no Ch1 or
    // Ch2 in the names. The display list does the same for the shown name.
    EXPECT_EQ(OwnVstNames(), (std::vector<std::string>{"Left_Pan", "Right_Pan"}));
    EXPECT_EQ(Named("Right_Pan").mDisplayName, "R Pan");

    // The list must have one entry per copy; 2 names for 3 copies are refused.
    ExpectRefused("<block name=\"Ch\" nbblock=\"3\" name_list=\"Names\"><param name=\"Pan\"/></block>",
                  "item_list Names has 2 values but block Ch expects 3", lists);
    ExpectRefused("<block name=\"Ch\" nbblock=\"2\" name_list=\"Nope\"><param name=\"Pan\"/></block>",
                  "can't find item_list Nope for block Ch");
}

TEST_F(Blocks, ParameterIds)
{
    EXPECT_TRUE(Read("<param name=\"A\" paramid=\"next\"/><param name=\"B\" paramid=\"next\"/>"));
    // Inside a block the ids count from the first parameter of each copy. A has 0, the block
    // starts at 1, so the first copy takes 1 and 2 and the second 3 and 4, which makes 5 the only
    // id that fits B.
    EXPECT_TRUE(Read("<param name=\"A\" paramid=\"0\"/>"
                     "<block name=\"Osc\" nbblock=\"2\" paramid=\"1\"><param name=\"F\" paramid=\"0\"/>"
                     "<param name=\"G\" paramid=\"1\"/></block>"
                     "<param name=\"B\" paramid=\"5\"/>"))
        << AllLog();
    // A takes 0 and the two copies of F take 1 and 2, so the next id is 3 and a B at 4 would leave
    // a hole.
    ExpectRefused("<param name=\"A\"/><block name=\"Osc\" nbblock=\"2\"><param name=\"F\"/></block>"
                  "<param name=\"B\" paramid=\"4\"/>",
                  "Missing param id 3 (B has id 4)");
    ExpectRefused("<comment/>", "Node not enabled comment under parent vst");
}

TEST_F(Blocks, IncludedFiles)
{
    // The included file holds a plain parameter and a block, to show that blocks inside it still
    // expand and number their own copies.
    mEnv.WriteFile("resources/included.xml",
                   "<params><param name=\"Tone\" processor_paramname=\"tone\"/>"
                   "<block name=\"Tap\" nbblock=\"2\"><param name=\"Level\"/></block></params>");
    // Outer has a single copy, so the included parameters appear once. After follows them, which
    // shows that ids go on past the include.
    ASSERT_TRUE(Read("<block name=\"Outer\" nbblock=\"1\"><xmlfile_parameters filename=\"included.xml\"/></block>"
                     "<param name=\"After\"/>"))
        << AllLog();
    // Included parameters take no prefix of the enclosing blocks.
    EXPECT_EQ(OwnVstNames(), (std::vector<std::string>{"Tone", "Tap1_Level", "Tap2_Level", "After"}));
    EXPECT_EQ(Named("Tone").mProcessorParamName, "tone");

    ExpectRefused("<xmlfile_parameters filename=\"missing.xml\"/>", "xml file 'missing.xml' not found.");
    ExpectRefused("<xmlfile_parameters/>", "Attribute (filename) required not defined");
}

TEST_F(Blocks, ItemsAndRootItemLists)
{
    // ABCD is built from two lists defined before it, so a list may be made of other lists.
    const std::string lists =
        "<item_list name=\"AB\"><item text=\"a\"/><item text=\"b\"/></item_list>"
        "<item_list name=\"CD\"><item text=\"c\"/><item text=\"d\"/></item_list>"
        "<item_list name=\"ABCD\"><item_list name=\"AB\"/><item_list name=\"CD\"/></item_list>";
    ASSERT_TRUE(Read("<param name=\"Shared\"><item_list name=\"AB\"/></param>"
                     "<param name=\"Both\" default_item=\"3\"><item_list name=\"AB\"/><item_list name=\"CD\"/></param>"
                     "<param name=\"Inline\" default_item=\"0\"><item text=\"x\" processorvalue=\"10\"/>"
                     "<item text=\"y\" processorvalue=\"20\"/></param>"
                     "<param name=\"Nested\"><item_list name=\"ABCD\"/></param>",
                     "", lists))
        << AllLog();
    const ParamDescriptor& shared = Named("Shared");
    EXPECT_TRUE(shared.mIsDiscrete);
    EXPECT_EQ(Items(shared), (std::vector<std::string>{"a", "b"}));
    // Without default_item the default is the first item, 0 once normalized.
    EXPECT_FLOAT_EQ(shared.mDefaultValue.GetFloat(), 0.f);
    const ParamDescriptor& both = Named("Both");
    EXPECT_EQ(Items(both), (std::vector<std::string>{"a", "b", "c", "d"}));
    // Each list counts its values from 0, and a list that follows others is shifted by the number
    // of items before it: c and d have 0 and 1 in CD and become 2 and 3 here.
    EXPECT_EQ(Values(both), (std::vector<std::int32_t>{0, 1, 2, 3}));
    // The default is normalized over the last index: item 3 of 4 gives 3 / (4 - 1) = 1.
    EXPECT_FLOAT_EQ(both.mDefaultValue.GetFloat(), 1.f);
    // Both joins two lists and so must hold one of its own; sharing AB's list would give Shared
    // the two extra items.
    EXPECT_NE(shared.mItemList, both.mItemList);
    EXPECT_EQ(Values(Named("Inline")), (std::vector<std::int32_t>{10, 20}));
    EXPECT_EQ(Items(Named("Nested")).size(), 4u);

    // default_item counts from 0, so with 4 items the highest valid number is 3.
    ExpectRefused("<param name=\"P\" default_item=\"4\"><item_list name=\"ABCD\"/></param>",
                  "P: default_item 4 invalid. Parameter has 4 discrete values.", lists);
    // No list is passed in this description, so the name cannot be resolved.
    ExpectRefused("<param name=\"P\"><item_list name=\"Later\"/></param>", "Item List Later not existing");
    ExpectRefused("<param name=\"P\"><item text=\"x\" processorvalue=\"1.5\"/><item text=\"y\"/></param>",
                  "P uses a non int discrete value, the items should be mapped to int values for the processor");
    // Once one item of a parameter gives a processorvalue, the others must give one too.
    ExpectRefused("<param name=\"P\"><item text=\"x\" processorvalue=\"1\"/><item text=\"y\"/></param>",
                  "Attribute (processorvalue) required not defined");
    ExpectRefused("<param name=\"P\"><item text=\"" + std::string(257, 'x') + "\"/></param>",
                  "Item too long " + std::string(257, 'x'));
    // An item with an explicit value cannot be mixed with a list whose values are counted from its
    // position.
    ExpectRefused("<param name=\"P\"><item text=\"x\" processorvalue=\"5\"/><item_list name=\"AB\"/></param>",
                  "Can't use item_list with processor_value attributes when it's not the only node.", lists);
}

TEST_F(Blocks, GeneratedRanges)
{
    // The upper bound of a range is included and the direction follows the two ends: 0 to 10 gives
    // 11 items, and 5 to 2 counts down through 4 items. With nb the items are counted instead:
    // 0.5, nb 3 and step 0.25 end at 0.5 + 2 * 0.25 = 1.
    ASSERT_TRUE(Read("<param name=\"Up\"><item from=\"0\" to=\"10\"/></param>"
                     "<param name=\"Again\"><item from=\"0\" to=\"10\"/></param>"
                     "<param name=\"Down\"><item from=\"5\" to=\"2\"/></param>"
                     "<param name=\"Steps\"><item from=\"0.5\" nb=\"3\" step=\"0.25\"/></param>"
                     "<param name=\"Whole\"><item from=\"-2\" nb=\"3\" step=\"2\"/></param>"
                     "<param name=\"Mixed\"><item text=\"Off\"/><item from=\"1\" to=\"3\" text=\"x\"/></param>"))
        << AllLog();
    const ParamDescriptor& up = Named("Up");
    EXPECT_EQ(Items(up).size(), 11u);
    EXPECT_EQ(Items(up).back(), "10");
    EXPECT_EQ(up.mItemList, Named("Again").mItemList); // built once, shared
    EXPECT_EQ(Items(Named("Down")), (std::vector<std::string>{"5", "4", "3", "2"}));
    // The last value is written as 1 and not 1.0: a whole number loses its decimals even when the
    // step is a fraction.
    EXPECT_EQ(Items(Named("Steps")), (std::vector<std::string>{"0.5", "0.75", "1"}));
    EXPECT_EQ(Items(Named("Whole")), (std::vector<std::string>{"-2", "0", "2"}));
    EXPECT_EQ(Items(Named("Mixed")), (std::vector<std::string>{"Off", "x1", "x2", "x3"}));
    // Processor values follow the position in the list and not the generated number: x1 is the
    // second item and has value 1 because Off comes first and has 0.
    EXPECT_EQ(Values(Named("Mixed")), (std::vector<std::int32_t>{0, 1, 2, 3}));

    // A range needs from and exactly one of to and nb. A step goes with nb only, since from and to
    // already fix the number of items.
    ExpectRefused("<param name=\"P\"><item from=\"0\" to=\"3\" nb=\"4\"/></param>", "P: 'to' and 'nb' are mutually exclusive.");
    ExpectRefused("<param name=\"P\"><item from=\"0\" to=\"3\" step=\"1\"/></param>",
                  "P: 'to' and 'step' can't be used together. Use 'step' and 'nb' instead.");
    ExpectRefused("<param name=\"P\"><item from=\"0\"/></param>", "P: 'from' requires 'to' or 'nb'.");
}

TEST_F(Blocks, RangesWithOtherTextsOrValuesAreNotShared)
{
    // Identical ranges share one list, so whatever changes the texts or the values must also
    // separate the lists. Hz, Ms, Ten and Plain all run from 0 to 3 and differ only in that
    // respect, while Ms2 repeats Ms.
    ASSERT_TRUE(Read("<param name=\"Hz\"><item from=\"0\" to=\"3\" text=\"Hz \"/></param>"
                     "<param name=\"Ms\"><item from=\"0\" to=\"3\" text=\"ms \"/></param>"
                     "<param name=\"Ten\"><item from=\"0\" to=\"3\" first-processor-value=\"10\"/></param>"
                     "<param name=\"Plain\"><item from=\"0\" to=\"3\"/></param>"
                     "<param name=\"Ms2\"><item from=\"0\" to=\"3\" text=\"ms \"/></param>"
                     "<param name=\"Appended\"><item text=\"Off\"/>"
                     "<item from=\"0\" to=\"1\" first-processor-value=\"10\"/></param>"))
        << AllLog();
    EXPECT_EQ(Items(Named("Hz")).front(), "Hz 0");
    EXPECT_EQ(Items(Named("Ms")).front(), "ms 0");
    EXPECT_NE(Named("Hz").mItemList, Named("Ms").mItemList);
    EXPECT_EQ(Named("Ms").mItemList, Named("Ms2").mItemList);
    EXPECT_EQ(Values(Named("Ten")), (std::vector<std::int32_t>{10, 11, 12, 13}));
    // Plain comes after Ten in the description. If the two shared a list, it would start at 10
    // here.
    EXPECT_EQ(Values(Named("Plain")), (std::vector<std::int32_t>{0, 1, 2, 3}));
    // first-processor-value is taken as it stands: the range after Off starts at 10 and is not
    // shifted by the item before it.
    EXPECT_EQ(Values(Named("Appended")), (std::vector<std::int32_t>{0, 10, 11}));
}

TEST_F(Blocks, VersionedItemLists)
{
    const std::string before =
        "<constants><string name=\"V_TWO\" value=\"2.0.0\"/></constants>"
        "<item_list name=\"Old\"><item text=\"a\"/><item text=\"b\"/></item_list>"
        "<item_list name=\"New\"><item text=\"a\"/><item text=\"b\"/><item text=\"c\"/></item_list>";
    // Old is given twice with the same version: equal versions are accepted, only a step back is
    // refused. V_TWO is a constant, replaced by 2.0.0 before the version is read.
    ASSERT_TRUE(Read("<param name=\"P\" default_item=\"2\"><item_list name=\"Old\" version=\"1.0.0\"/>"
                     "<item_list name=\"Old\" version=\"1.0.0\"/><item_list name=\"New\" version=\"V_TWO\"/></param>",
                     "", before))
        << AllLog();
    const ParamDescriptor& p = Named("P");
    // The repeated version keeps its own entry, so the count is 3 and the constant's version is at
    // index 2.
    ASSERT_EQ(p.mVersionedMappings.size(), 3u);
    EXPECT_EQ(p.mVersionedMappings[2].mVersion, (DescVersion{2, 0, 0}));
    EXPECT_EQ(Items(p).size(), 3u); // the last list is the current one
    // The default refers to the current list: item 2 of 3 gives 2 / 2 = 1. In Old, with 2 items,
    // it would be out of range.
    EXPECT_FLOAT_EQ(p.mDefaultValue.GetFloat(), 1.f);

    // The second version, 1.5.0, is lower than 2.0.0.
    ExpectRefused("<param name=\"P\"><item_list name=\"New\" version=\"2.0.0\"/>"
                  "<item_list name=\"Old\" version=\"1.5.0\"/></param>",
                  "Versionned item lists must be ordered by version number", before);
    ExpectRefused("<param name=\"P\"><item_list name=\"New\" version=\"2.0.0\"/><item text=\"x\"/></param>",
                  "P: can't have versionned item_list and normal items in the same param.", before);
}

TEST_F(Blocks, Mappings)
{
    ASSERT_TRUE(Read("<param name=\"Lin\" mapping-min=\"0\" mapping-max=\"10\" mapping-precision-finetune=\"3\"/>"
                     "<param name=\"Fine\" mapping=\"X(2)\" mapping-min=\"20\" mapping-max=\"100\" "
                     "mapping-precision=\"1\" mapping-precision-finetune=\"3\" mapping-flipped=\"1\"/>"
                     "<param name=\"Plain\" mapping=\"StToFreq(8.175799,128)\"/>"
                     "<param name=\"Same\"><mapping version=\"1.0.0\" mapping-min=\"0\" mapping-max=\"1\"/>"
                     "<mapping version=\"1.0.0\" mapping-min=\"0\" mapping-max=\"2\"/></param>"))
        << AllLog();
    const ParamDescriptor& lin = Named("Lin");
    EXPECT_FLOAT_EQ(lin.mMapping.NormalizedToValue(0.5f), 5.f);
    EXPECT_EQ(lin.mMapping.mPrecision, -1);
    // The fine-tune precision was given without mapping-precision, and both stay at -1: the first
    // has no effect without the second.
    EXPECT_EQ(lin.mMapping.mPrecisionFineTune, -1);
    const ParamDescriptor& fine = Named("Fine");
    // The flip turns 0.5 into 1 - 0.5 = 0.5, X(2) squares it to 0.25, and the range from 20 to 100
    // gives 20 + 0.25 * 80 = 40.
    EXPECT_FLOAT_EQ(fine.mMapping.NormalizedToValue(0.5f), 40.f); // flipped: 1 - 0.5
    EXPECT_EQ(fine.mMapping.mPrecision, 1);
    EXPECT_EQ(fine.mMapping.mPrecisionFineTune, 3);
    EXPECT_TRUE(fine.mMapping.mFlipped);
    // The top of the range is step 127 of 128 and not 128: 8.175799 * 2^(127 / 12) is about
    // 12543.85.
    EXPECT_NEAR(Named("Plain").mMapping.NormalizedToValue(1.f), 12543.85f, 0.1f);
    // Two mappings with the same version are accepted, and the last one is in force, so the
    // maximum is 2.
    EXPECT_FLOAT_EQ(Named("Same").mMapping.mMax, 2.f);

    ExpectRefused("<param name=\"P\" mapping=\"linear\" mapping-max=\"1\"/>",
                  "P: Attribute (mapping-min) required not defined");
    // A mapping child with nothing but its version is refused, and so is one without a version
    // below. Each child must carry both.
    ExpectRefused("<param name=\"P\"><mapping version=\"1.0.0\"/></param>",
                  "P: missing mapping info in <mapping> child node.");
    ExpectRefused("<param name=\"P\"><mapping mapping-min=\"0\" mapping-max=\"1\"/></param>",
                  "P: Attribute (version) required not defined");
    // Mapping attributes on the parameter and versioned children exclude each other, even when
    // they describe the same range.
    ExpectRefused("<param name=\"P\" mapping-min=\"0\" mapping-max=\"1\"><mapping version=\"1.0.0\" mapping-min=\"0\" "
                  "mapping-max=\"1\"/></param>",
                  "P: can't have <mapping> child node if the param already has mapping attributes");
}
