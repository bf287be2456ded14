// Reading "mapping.pref.xml": families, blocks, kinds, destinations with conditions and layouts, the
// instrument information, "IDX" loops, and the errors and bounds of a bad file.
#include "MappingTestSupport.h"

#include "basictools/ProductTable.h"
#include "basictools/xml_tools/XmlTools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

using namespace Velquin;
using namespace Velquin::WrapperLib;
using Velquin::Testing::MappingTest;

namespace {

// Each test gets the parameters, host and proxy of the built macro mapping, plus a second manager,
// mFresh, that has read no file yet. Every record found in mFresh therefore comes from a text the
// test itself gave it.
class MappingConfig : public MappingTest
{
protected:
    void SetUp() override
    {
        MappingTest::SetUp();
        Build(Velquin::Testing::MacroVst(), Velquin::Testing::MacroInternal(), Velquin::Testing::MacroMapping());
        // Made after Build because it is constructed on the base fixture's parameters, host and
        // proxy.
        mFresh = std::make_unique<ParamMappingMgr>(*mParams, mHost, *mProxy);
    }
    void TearDown() override
    {
        // The manager goes before the objects it was constructed on, which belong to the base
        // fixture.
        mFresh.reset();
        MappingTest::TearDown();
    }

    // Every call writes the same path, so a later text replaces the earlier one. Records add up in
    // mFresh, and those appended before a failure stay there even when this gives false.
    bool Read(const std::string& text)
    {
        const std::string path = mEnv.WriteFile("resources/other.pref.xml", text);
        return mFresh->LoadConfigFromFile(path);
    }
    // Keeps the order of the records, so a comparison also checks the order in which blocks are
    // repeated.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& config : mFresh->GetConfigs())
            names.push_back(config->mName);
        return names;
    }
    // The bounds check of at() turns a list that is too short into a failed test rather than a
    // read past its end.
    const MappedParamConfig& Config(std::size_t i) const { return *mFresh->GetConfigs().at(i); }

    std::unique_ptr<ParamMappingMgr> mFresh;
};

// One element, parsed, for the readers of destinations.
struct Element
{
    explicit Element(const std::string& text) : document(text, false) {}
    XmlNode* Node() { return document.GetFirstNode(); }
    XmlTextDocument document;
};

} // namespace

TEST_F(MappingConfig, BlocksNameTheirFamiliesAndKindsFollowTheChildren)
{
    // The parameter in "Zero" has no name and a dest_slot that is no number, and either would fail
    // the load if it were read. Success shows that a block repeated 0 times is passed over with
    // its content. "other" is skipped because it has a name; an unknown element without one is an
    // error, as the next test shows.
    ASSERT_TRUE(Read(R"(<rootnode>
      <block name="A" nbblock="2"><block name="B" nbblock="3"><param name="P" dest_slot="any"><dest name="x"/></param></block></block>
      <block name="One" nbblock="1"><param name="Q" dest_slot="current" default_mapping="0" allow_empty="0" prefix_slot1="S1 "><dest name="x"/></param></block>
      <block name="Zero" nbblock="0"><param dest_slot="nonsense"/></block>
      <other name="skipped"/>
      <param name="Slots" dest_slot="2"><slot id="0"><dest name="a"/></slot><slot id="2"><dest name="b"/><dest name="c"/></slot></param>
      <param name="Instr" dest_slot="1"><instrument name=")" + GetProductName(5) + R"("><dest name="d"/></instrument></param>
    </rootnode>)")) << AllLog();
    // The outer number changes slowest: A1 with B1 to B3, then A2 with B1 to B3, which makes
    // indexes 0 to 5. A block with nbblock 1 puts no number after its name, hence "One_Q" at index
    // 6.
    EXPECT_EQ(Names(), (std::vector<std::string>{"A1_B1_P", "A1_B2_P", "A1_B3_P", "A2_B1_P", "A2_B2_P", "A2_B3_P",
                                                 "One_Q", "Slots", "Instr"}));
    EXPECT_EQ(Config(0).mDestSlot, kDestSlotAny);
    EXPECT_EQ(Config(0).mKind, kMappingKindParam);
    ASSERT_EQ(Config(0).mDestinations.size(), 1u);

    const MappedParamConfig& q = Config(6);
    EXPECT_EQ(q.mDestSlot, kDestSlotCurrent);
    EXPECT_FALSE(q.mDefaultMapping);
    EXPECT_FALSE(q.mAllowEmpty);
    // The prefix goes to the entry of its own number; the slots that the file leaves out keep an
    // empty prefix.
    EXPECT_EQ(q.mSlotPrefixes, (std::array<std::string, 3>{"", "S1 ", ""}));

    const MappedParamConfig& slots = Config(7);
    EXPECT_EQ(slots.mKind, kMappingKindSlot);
    EXPECT_EQ(slots.mDestSlot, 2);
    // The lists reach up to the highest slot id given: ids 0 and 2 make three lists, and id 1,
    // which the file never mentions, is an empty one.
    ASSERT_EQ(slots.mDestinations.size(), 3u);
    EXPECT_EQ(slots.mDestinations[1].size(), 0u);
    EXPECT_EQ(slots.mDestinations[2].size(), 2u);

    const MappedParamConfig& instrument = Config(8);
    EXPECT_EQ(instrument.mKind, kMappingKindInstrument);
    // Unlike slots, the instrument kind has a list for each entry of the whole table, even though
    // only one product is named here.
    EXPECT_EQ(instrument.mDestinations.size(), kNbInstrumentMappingInfos);
}

TEST_F(MappingConfig, BadFilesStopTheLoadWithTheirMessage)
{
    struct Case
    {
        const char* text;
        const char* message;
        std::size_t kept; // records appended before the failure
    };
    // A record is appended once its own attributes and the mix of its children are accepted, and
    // before its destinations are read. A bad dest_slot thus keeps 0 records, while a <dest/>
    // without a name keeps 1. In the third case the 1 is parameter "a"; "b" is refused before it
    // is appended.
    const Case cases[] = {
        {"<rootnode><x/></rootnode>", "Attribute (name) required not defined", 0},
        {"<rootnode><param name='a' dest_slot='x'><dest name='d'/></param></rootnode>", "invalid stoi argument", 0},
        {"<rootnode><param name='a' dest_slot='0'><dest name='d'/></param><param name='b' dest_slot='0'><dest name='d'/><slot id='0'/></param></rootnode>",
         "'param' node must have either 'instrument' or 'slot' or 'default_param_name' as children", 1},
        {"<rootnode><param name='a'><dest name='d'/></param></rootnode>", "Attribute (dest_slot) required not defined", 0},
        {"<rootnode><param name='a' dest_slot='0'><dest/></param></rootnode>", "Attribute (name) required not defined", 1},
        {"<rootnode><param name='a' dest_slot='0'><dest name='d' if='p' param='q' value='z'/></param></rootnode>",
         "invalid stof argument", 1},
        {"<rootnode><param name='a' dest_slot='0'><instrument name='No Such Product'><dest name='d'/></instrument></param></rootnode>",
         "[XML] Mapping : bad instrument name found : No Such Product", 1},
        {"<rootnode><param name='a' dest_slot='0'><instrument name='Product5'/></param></rootnode>", " not found.", 1},
        {"<rootnode><param", "[XML] Error on parse mapping file ", 0},
        {"<other/>", " Error on opening mapping XML file : ", 0},
        // Counts are bounded before anything repeats or is sized.
        {"<rootnode><block name='b' nbblock='4000000000'><param name='p' dest_slot='0'><dest name='d'/></param></block></rootnode>",
         "nbblock 4000000000 is above 64", 0},
        {"<rootnode><param name='a' dest_slot='0'><slot id='4000000000'><dest name='d'/></slot></param></rootnode>",
         "slot id 4000000000 is above 56", 1},
        {"<rootnode><param name='a' dest_slot='0'><dest name='d'/><for from='-2000000000' to='2000000000'><display param='p' display_name='x' cond_param='c' cond_discrete_value='1'/></for></param></rootnode>",
         "is wider than 256", 1},
        {"<rootnode><param name='a' dest_slot='0'><dest name='d'><for from='1'><condition if='p' param='q' value='1'/></for></dest></param></rootnode>",
         "For Node bad formed (from and to are mandatory)", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        // "Product5" stands in the text for the real name of product 5, which is only known at run
        // time. With a valid name, the case fails on the missing destination and not on the
        // instrument.
        const std::size_t product = text.find("Product5");
        if (product != std::string::npos)
            text.replace(product, 8, GetProductName(5));
        // Records kept from one failure would be counted in the next case, so each case starts
        // with an empty manager.
        mFresh = std::make_unique<ParamMappingMgr>(*mParams, mHost, *mProxy);
        // Some cases expect the same message, so a line left from an earlier case could hide a
        // missing one.
        mLog->Clear();
        EXPECT_FALSE(Read(text));
        EXPECT_TRUE(LoggedError(c.message)) << AllLog();
        EXPECT_EQ(mFresh->GetConfigs().size(), c.kept);
    }
}

TEST_F(MappingConfig, AFreshManagerSharesWhatAnUnchangedFileGaveAndReadsARewrittenOneAgain)
{
    const auto text = [](const char* name) {
        return std::string("<rootnode><param name='") + name + "' dest_slot='any'><dest name='x'/></param></rootnode>";
    };
    const std::string path = mEnv.WriteFile("resources/other.pref.xml", text("P"));
    ASSERT_TRUE(mFresh->LoadConfigFromFile(path)) << AllLog();
    ParamMappingMgr second(*mParams, mHost, *mProxy);
    ASSERT_TRUE(second.LoadConfigFromFile(path));
    ASSERT_EQ(second.GetConfigs().size(), 1u);
    // Compares the pointers and not the contents: both managers hold the very same record.
    EXPECT_EQ(second.GetConfigs()[0].get(), mFresh->GetConfigs()[0].get()) << "read once for both";
    EXPECT_EQ(second.GetInstrumentInfos().size(), mFresh->GetInstrumentInfos().size());

    // Rewritten to a text of the same size: the next manager reads it, the first keeps what it read.
    const auto written = std::filesystem::last_write_time(path);
    mEnv.WriteFile("resources/other.pref.xml", text("Q"));
    // "P" and "Q" give files of equal size, and both writes may fall within one tick of the file
    // clock. Moving the time on by a second makes the change certain to show.
    std::filesystem::last_write_time(path, written + std::chrono::seconds(1));
    ParamMappingMgr third(*mParams, mHost, *mProxy);
    ASSERT_TRUE(third.LoadConfigFromFile(path));
    ASSERT_EQ(third.GetConfigs().size(), 1u);
    EXPECT_EQ(third.GetConfigs()[0]->mName, "Q");
    EXPECT_EQ(mFresh->GetConfigs()[0]->mName, "P");

    // A file that fails is read again, and its fault told again, by each manager.
    mEnv.WriteFile("resources/other.pref.xml", "<rootnode><x/></rootnode>");
    // The log is emptied on each pass, so the second manager has to report the fault itself.
    for (int i = 0; i < 2; ++i)
    {
        ParamMappingMgr failing(*mParams, mHost, *mProxy);
        mLog->Clear();
        EXPECT_FALSE(failing.LoadConfigFromFile(path));
        EXPECT_TRUE(LoggedError("Attribute (name) required not defined")) << AllLog();
    }
}

// A manager that took an unchanged file's instrument data from what another read adds the next file it reads
// to that data, and neither the other manager nor the next fresh one sees the addition.
TEST_F(MappingConfig, AManagerThatTookAKeptFilesInstrumentDataAddsTheNextFileItReadsToIt)
{
    // Slot id 3 puts "B3" into instrument entry 3, while the destination without a slot in the
    // next file puts "B0" into entry 0. The two entries show apart what came from which file.
    const std::string first = mEnv.WriteFile(
        "resources/first.pref.xml",
        "<rootnode><param name='P' dest_slot='0'><slot id='3'><dest name='d'/><bipolar name='B3'/></slot></param>"
        "</rootnode>");
    const std::string next = mEnv.WriteFile(
        "resources/next.pref.xml",
        "<rootnode><param name='Q' dest_slot='any'><dest name='x'/><bipolar name='B0'/></param></rootnode>");
    using Names = std::vector<std::string>;
    ASSERT_TRUE(mFresh->LoadConfigFromFile(first)) << AllLog();
    ASSERT_EQ(mFresh->GetInstrumentInfos()[3].mBipolar, Names{"B3"});
    ParamMappingMgr second(*mParams, mHost, *mProxy);
    ASSERT_TRUE(second.LoadConfigFromFile(first));
    EXPECT_EQ(second.GetInstrumentInfos()[3].mBipolar, Names{"B3"});
    ASSERT_TRUE(second.LoadConfigFromFile(next)) << AllLog();
    EXPECT_EQ(second.GetInstrumentInfos()[3].mBipolar, Names{"B3"});
    EXPECT_EQ(second.GetInstrumentInfos()[0].mBipolar, Names{"B0"});
    EXPECT_EQ(second.GetConfigs().size(), 2u);
    EXPECT_EQ(mFresh->GetInstrumentInfos()[3].mBipolar, Names{"B3"});
    EXPECT_TRUE(mFresh->GetInstrumentInfos()[0].mBipolar.empty());
    // Loaded after the second manager added "B0": had that gone into the data kept for the first
    // file, it would turn up here.
    ParamMappingMgr third(*mParams, mHost, *mProxy);
    ASSERT_TRUE(third.LoadConfigFromFile(first));
    EXPECT_TRUE(third.GetInstrumentInfos()[0].mBipolar.empty());
    EXPECT_EQ(third.GetInstrumentInfos()[3].mBipolar, Names{"B3"});
}

// Each nbblock is 64, the highest a single block may have, so only the bound on the total can
// refuse this. Two levels already make 64 x 64 = 4096, above 1024.
TEST_F(MappingConfig, NestedBlocksAreBoundedAsAWhole)
{
    // 64 x 64 x 64 families would be far more than a file may declare: refused, not read.
    std::string text = "<rootnode><block name='a' nbblock='64'><block name='b' nbblock='64'><block name='c' nbblock='64'>"
                       "<param name='p' dest_slot='0'><dest name='d'/></param></block></block></block></rootnode>";
    EXPECT_FALSE(Read(text));
    EXPECT_TRUE(LoggedError("more than 1024 mapping families")) << AllLog();
}

TEST_F(MappingConfig, MissingFileIsNoError)
{
    // Setting up the fixture may have logged lines of its own, which would disturb the check that
    // no "[XML]" error was written.
    mLog->Clear();
    EXPECT_FALSE(mFresh->LoadConfigFromFile(mEnv.Path("resources/none.xml")));
    EXPECT_TRUE(LoggedError(" No param mapping file : "));
    EXPECT_FALSE(LoggedError("[XML]"));
    // An empty root is a successful load with no records, unlike a missing file, which gives
    // false.
    EXPECT_TRUE(Read("<rootnode/>"));
    EXPECT_TRUE(mFresh->GetConfigs().empty());
}

TEST(MappingDestinations, ConditionsLoopsAndDerivedDisplayRules)
{
    Element element(R"(<param>
      <dest name="A" display_name="Alpha" if="Sel" param="A2" discrete_value="1" display_name_unused="x">
        <condition if="Other" param="A3" value="-1" greater_than="0.5" else_param="A4" display_name="Three"/>
        <for from="1" to="3"><condition if="Sw_IDX" param="P_IDX" less_than="0.25" and_if="And_IDX" and_value="1" and2_if="B_IDX" and2_discrete_value="2" display_name="D_IDX"/></for>
        <for from="3" to="1"><condition if="never" param="never" value="1"/></for>
        <condition if="NoTest" param="x"/>
        <condition if="Smp" param="S" sample_active="whatever"/>
        <layout name="Pad" param="A_pad"/>
      </dest>
      <dest name="-" selectable="0"/>
      <link name="A" linked_param="L" linked_value="0.25" linked_if_value="0.5" linked_param2="L2" linked_value2="0.75"/>
      <link name="A" linked_param="L"/>
      <names name="A" display_param_name="AName"/>
      <display param="A" display_name="Shown" cond_param="Mode" cond_discrete_value="2"/>
      <display param="A" display_name="Incomplete"/>
      <bipolar name="Pan"/>
      <for from="1" to="2"><display param="Q_IDX" display_name="Q IDX" cond_param="C_IDX" cond_discrete_value="0"/><bipolar name="Bi_IDX"/></for>
    </param>)");
    MappingDestinationLists lists(1);
    InstrumentMappingInfos infos(kNbInstrumentMappingInfos);
    ASSERT_TRUE(ReadMappingData(element.Node(), lists, infos, 0));
    ASSERT_EQ(lists[0].size(), 2u);
    const MappingDestination& a = lists[0][0];
    EXPECT_EQ(a.mDisplayName, "Alpha");
    // Loop conditions come after all the plain children, wherever the loop stands: "Sel", "Other"
    // and "Smp" are 0 to 2, and the loop fills 3 to 5. "NoTest" has nothing to compare with and is
    // dropped, and the loop from 3 down to 1 gives nothing.
    ASSERT_EQ(a.mConditions.size(), 6u); // inline, the two complete children, three from the loop
    EXPECT_EQ(a.mConditions[0].mIf, "Sel");
    EXPECT_FLOAT_EQ(a.mConditions[0].mDiscreteValue, 1.f);
    // "value" wins over "greater_than"; -1 means unset, so this test always holds.
    EXPECT_FLOAT_EQ(a.mConditions[1].mValue, -1.f);
    EXPECT_FLOAT_EQ(a.mConditions[1].mGreaterThan, -1.f);
    // The display name of a condition also serves its else_param.
    EXPECT_EQ(a.mConditions[1].mElseDisplayName, "Three");
    for (int i = 1; i <= 3; ++i)
    {
        const MappingCondition& c = a.mConditions[static_cast<std::size_t>(i + 2)];
        const std::string n = std::to_string(i);
        EXPECT_EQ(c.mIf, "Sw_" + n);
        EXPECT_EQ(c.mParam, "P_" + n);
        EXPECT_EQ(c.mAndIf, "And_" + n);
        EXPECT_EQ(c.mAnd2If, "B_" + n);
        EXPECT_FLOAT_EQ(c.mAnd2DiscreteValue, 2.f);
        EXPECT_EQ(c.mDisplayName, "D_IDX"); // display names keep IDX
    }
    // The attribute's presence turns this on here, though its text is no number or truth word.
    EXPECT_TRUE(a.mConditions[2].mSampleActive);
    ASSERT_EQ(a.mLayouts.size(), 1u);
    EXPECT_EQ(a.mLayouts[0].mParam, "A_pad");
    EXPECT_FALSE(lists[0][1].mSelectable);

    const InstrumentMappingInfo& info = infos[0];
    // The second link has no linked_value and is left out.
    ASSERT_EQ(info.mLinks.size(), 1u);
    EXPECT_FLOAT_EQ(info.mLinks[0].mLinkedIfValue, 0.5f);
    EXPECT_EQ(info.mLinks[0].mLinkedParam2, "L2");
    ASSERT_EQ(info.mNameSources.size(), 1u);
    std::vector<std::string> rules;
    for (const MappingDisplayRule& rule : info.mDisplayRules)
        rules.push_back(rule.mParam + "=" + rule.mDisplayName + "?" + rule.mCondParam);
    // Rules written in the file come first, those from loops after them, then the ones derived
    // from the destination: its conditions in order and last its own name. Derived rules have no
    // condition parameter, so nothing follows the "?". "Sel" names no display text of its own and
    // takes "Alpha" from the destination; "Smp" has none and makes no rule. "Incomplete" lacks its
    // condition and is dropped.
    EXPECT_EQ(rules, (std::vector<std::string>{"A=Shown?Mode", "Q_1=Q IDX?C_1", "Q_2=Q IDX?C_2", "A2=Alpha?", "A3=Three?",
                                               "A4=Three?", "P_1=D_IDX?", "P_2=D_IDX?", "P_3=D_IDX?", "A=Alpha?"}));
    EXPECT_EQ(info.mBipolar, (std::vector<std::string>{"Pan", "Bi_1", "Bi_2"}));
}

TEST(MappingDestinations, IndexBeyondTheTableIsRefused)
{
    Element element("<slot><dest name='x'/></slot>");
    // Sixty lists leave room for index 57, so it is the instrument table that the index exceeds,
    // and the reader has to check that bound as well.
    MappingDestinationLists lists(60);
    InstrumentMappingInfos infos(kNbInstrumentMappingInfos);
    EXPECT_THROW(ReadMappingData(element.Node(), lists, infos, 57), std::out_of_range);
}
