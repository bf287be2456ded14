// The parameter copier (blocks copied and pasted, each write one gesture, a paste between "PasteFirst" and
// "PasteLast" one named undo step, data blocks up to 1280 bytes, block slots outside the blocks ignored) and
// the linked-component dispatcher (followers moving with the master, keeping their offset or taking its
// value; positions outside the members ignored), with their creation errors.
#include "LinkingTestSupport.h"

#include "jucevelquinlib/src/actions/LinkedComponentParamDispatcher.h"
#include "jucevelquinlib/src/actions/ParamCopier.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::LinkedComponentParamDispatcher;
using JuceVelquinLib::ParamCopier;
using Lines = std::vector<std::string>;

class ParamCopierTest : public LinkingFixture
{
protected:
    void SetUp() override
    {
        LinkingFixture::SetUp();
        ASSERT_TRUE(BuildLinkingFixture("param_copier.xml")) << Error();
        mCopier = Action<ParamCopier>("Copier");
        ASSERT_NE(mCopier, nullptr);
        for (const char* signal : {"CopySignal", "PasteSignal", "CopySignalVoid", "PasteSignalVoid"})
            mSignals.Watch(*mCopier, signal);
    }
    // Block b (0-based) holds b + 0.1, b + 0.2, b + 0.3 tenths.
    void FillBlocks()
    {
        for (std::int32_t b : {0, 1, 2})
            for (std::int32_t j : {0, 1, 2})
                Set(100 + 10 * b + j, 0.1f * static_cast<float>(b + 1) + 0.01f * static_cast<float>(j));
    }
    std::vector<float> Block(std::int32_t b)
    {
        return {Value(100 + 10 * b), Value(101 + 10 * b), Value(102 + 10 * b)};
    }

    ParamCopier* mCopier = nullptr;
    SignalJournal mSignals;
};

TEST_F(ParamCopierTest, TwoSelectedBlocksPasteIntoConsecutiveBlocksAsOneNamedUndoStep)
{
    FillBlocks();
    Set(1, 1.0f);
    Set(2, 1.0f);
    Set(3, 0.99f); // only exactly 1.0 selects
    CallSlot<void()>(*mCopier, "Copy");
    EXPECT_EQ(mSignals.Take(), (Lines{"CopySignal(0)", "CopySignal(1)", "CopySignalVoid"}));
    EXPECT_EQ(mCopier->GetClipboardCount(), 6);

    // Index item 2 names block 1: blocks 1 and 2 receive clipboard blocks 0 and 1; block 0 is untouched.
    const std::vector<float> first = Block(0);
    const std::vector<float> second = Block(1);
    Set(4, 2.0f / 3.0f);
    TakeJournal();
    const std::size_t before = mPresets.undo.GetNbTransactions();
    CallSlot<void()>(*mCopier, "PasteFirst");
    CallSlot<void()>(*mCopier, "PasteLast");
    EXPECT_EQ(Block(0), first);
    EXPECT_EQ(Block(1), first);
    EXPECT_EQ(Block(2), second);
    EXPECT_EQ(mSignals.Take(), (Lines{"PasteSignal(1)", "PasteSignal(2)", "PasteSignalVoid", "PasteSignal(1)",
                                      "PasteSignal(2)", "PasteSignalVoid"}));
    // Each write one gesture of its own parameter; the second paste finds every value in place.
    const Lines journal = TakeJournal();
    ASSERT_EQ(journal.size(), 6u * 3u);
    EXPECT_EQ(Lines(journal.begin(), journal.begin() + 3),
              (Lines{"begin 110", "set 110 " + TestController::Short(first[0]) + " notify", "end 110"}));
    // One undo step, named from transaction_name with the block number.
    ASSERT_EQ(mPresets.undo.GetNbTransactions(), before + 1);
    EXPECT_EQ(mPresets.undo.GetTransactionName(static_cast<std::uint32_t>(before + 1)), "Paste into 2");
    EXPECT_FALSE(mPresets.undo.IsTransactionOpen());
    mPresets.undo.Undo();
    EXPECT_EQ(Block(1), second);
}

TEST_F(ParamCopierTest, PasteStartsAtTheIndexAndNeedsAWholeBlock)
{
    FillBlocks();
    const std::vector<float> third = Block(2);
    // Nothing selected: an empty clipboard, the void signal all the same, and a paste that does nothing.
    CallSlot<void()>(*mCopier, "Copy");
    EXPECT_EQ(mSignals.Take(), (Lines{"CopySignalVoid"}));
    CallSlot<void()>(*mCopier, "Paste");
    EXPECT_TRUE(mSignals.Take().empty());

    // Index item 0 starts at block -1: block 0 receives clipboard block 1, which a single block lacks.
    CallSlot<void(int)>(*mCopier, "CopyAtIndex", 2);
    EXPECT_EQ(mSignals.Take(), (Lines{"CopySignal(2)", "CopySignalVoid"}));
    Set(4, 0.0f);
    TakeJournal();
    CallSlot<void()>(*mCopier, "Paste");
    EXPECT_TRUE(TakeJournal().empty());
    // "PasteAtIndex" names the first block itself.
    CallSlot<void(int)>(*mCopier, "PasteAtIndex", 0);
    EXPECT_EQ(Block(0), third);

    // Reset values: the defaults of resetable parameters, the value of the others.
    mTable.Get(120).defaultValue = 0.5f;
    mExtras.notResetable.insert(121);
    CallSlot<void(int)>(*mCopier, "CopyAtIndexAsReset", 2);
    CallSlot<void(int)>(*mCopier, "PasteAtIndex", 1);
    EXPECT_EQ(Block(1), (std::vector<float>{0.5f, third[1], 0.0f}));
}

TEST_F(ParamCopierTest, BlockSlotsOutsideTheBlocksAreIgnoredAndLogged)
{
    LogCapture log("gui error\n");
    CallSlot<void(int)>(*mCopier, "CopyAtIndex", 2);
    for (int block : {-1, 3})
    {
        CallSlot<void(int)>(*mCopier, "CopyAtIndex", block);
        CallSlot<void(int)>(*mCopier, "CopyAtIndexAsReset", block);
    }
    // The clipboard of the last good copy is kept.
    EXPECT_EQ(mCopier->GetClipboardCount(), 3);
    EXPECT_TRUE(log.Contains("CopyAtIndex has no block 3"));
    EXPECT_TRUE(log.Contains("CopyAtIndexAsReset has no block -1"));
}

TEST_F(ParamCopierTest, DataBlocksCopyUpTo1280BytesAndPasteIntoEverySelectedBlock)
{
    LogCapture log("parameters error\n");
    auto* data = Action<ParamCopier>("DataCopier");
    mTable.Get(200).bytes.assign(1280, 7);
    mTable.Get(201).bytes.assign(3, 9);
    Set(1, 1.0f);
    CallSlot<void()>(*data, "Copy");
    EXPECT_EQ(data->GetClipboardCount(), 2);
    Set(1, 0.0f);
    Set(2, 0.0f);
    Set(3, 0.5f);
    TakeJournal();
    CallSlot<void()>(*data, "Paste");
    EXPECT_EQ(TakeJournal(), (Lines{"begin 204", "data 204 1280 notify", "end 204", "begin 205", "data 205 3 notify",
                                    "end 205"}));
    EXPECT_EQ(mTable.Get(205).bytes, std::vector<std::uint8_t>(3, 9));

    // One byte more: the block stops there, logged; the float copier refuses data parameters.
    mTable.Get(200).bytes.assign(1281, 7);
    Set(1, 1.0f);
    CallSlot<void()>(*data, "Copy");
    EXPECT_EQ(data->GetClipboardCount(), 0);
    EXPECT_TRUE(log.Contains("[Param Copier] : param data is bigger than max allowed : 1281"));
}

TEST_F(ParamCopierTest, EveryCreationErrorHasItsText)
{
    const std::vector<BrokenGui> cases = {
        {"short list", R"(<param_copier title="P" selectors_count="2"><multiple_params param="Sel1"/><multiple_params param="B1P1"/><multiple_params param="B1P3"/><multiple_params param="Index"/></param_copier>)",
         "[ParamCopier] invalid number of parameters :4"},
        {"no blocks", R"(<param_copier title="P" selectors_count="0"><multiple_params param="B1P1"/><multiple_params param="B1P3"/><multiple_params param="Index"/></param_copier>)",
         "[ParamCopier] selectors_count must be 1 or more"},
        {"reversed block", R"(<param_copier title="P" selectors_count="1"><multiple_params param="Sel1"/><multiple_params param="B1P3"/><multiple_params param="B1P1"/><multiple_params param="Index"/></param_copier>)",
         "[ParamCopier] the last parameter of a block comes before its first"},
        {"no prefix", R"(<linkedcompparamdispatcher title="L" params_count="3"/>)",
         "[LINKED COMPONENT PARAM DISPATCHER] Missing attribute param_prefix"},
        {"no count", R"(<linkedcompparamdispatcher title="L" param_prefix="Osc"/>)",
         "[LINKED COMPONENT PARAM DISPATCHER] Missing attribute params_count"},
        {"unknown member", R"(<linkedcompparamdispatcher title="L" param_prefix="Osc" param_suffix=" Level" params_count="4"/>)",
         "[LINKED COMPONENT PARAM DISPATCHER] Param id not found Osc4 Level"},
    };
    for (const BrokenGui& c : cases)
        EXPECT_EQ(LinkingErrorOf(c.actions), c.error) << c.label;
}

class LinkedDispatcherTest : public ParamCopierTest
{
protected:
    LinkedComponentParamDispatcher* Linker(const std::string& name)
    {
        auto* linker = Action<LinkedComponentParamDispatcher>(name);
        EXPECT_NE(linker, nullptr) << name;
        return linker;
    }
    // Member 1 master at `master`, member 2 linked at `follower`.
    void Link(LinkedComponentParamDispatcher& linker, float master, float follower)
    {
        Set(31, master);
        Set(32, follower);
        CallSlot<void(int, int)>(linker, "LinkedComponentParamDispatcherStatus", 0, 3);
        CallSlot<void(int, int)>(linker, "LinkedComponentParamDispatcherStatus", 1, 1);
    }
    void MoveMaster(LinkedComponentParamDispatcher& linker, float value)
    {
        Set(31, value);
        CallSlot<void(int, float)>(linker, "lcpdParamChanged", 31, value);
    }
};

TEST_F(LinkedDispatcherTest, FollowersMoveByTheMastersStepsWithinZeroToOne)
{
    struct Case
    {
        const char* linker;
        std::vector<float> followed; // after +0.3, then back by -0.3
    };
    const std::vector<Case> cases = {
        {"Linker", {1.0f, 0.7f}}, // relative: the lost 0.1 stays lost
        {"Keeper", {1.0f, 0.9f}}, // keeps its offset once the master is back in range
    };
    for (const Case& c : cases)
    {
        LinkedComponentParamDispatcher* linker = Linker(c.linker);
        Link(*linker, 0.4f, 0.9f);
        MoveMaster(*linker, 0.7f);
        EXPECT_FLOAT_EQ(Value(32), c.followed[0]) << c.linker;
        TakeJournal();
        MoveMaster(*linker, 0.4f);
        EXPECT_NEAR(Value(32), c.followed[1], 1e-6) << c.linker;
        // A direct follower write is one gesture, without notification.
        const Lines journal = TakeJournal();
        ASSERT_EQ(journal.size(), 3u) << c.linker;
        EXPECT_EQ(journal[0], "begin 32");
        EXPECT_EQ(journal[2], "end 32");
        EXPECT_EQ(Value(33), 0.0f) << "an unlinked member stays";
        CallSlot<void(int, int)>(*linker, "LinkedComponentParamDispatcherStatus", 1, 0);
    }
}

TEST_F(LinkedDispatcherTest, SignalModeEmitsTheMastersValueAndStatusesOutsideTheMembersAreIgnored)
{
    LogCapture log("gui error\n");
    LinkedComponentParamDispatcher* linker = Linker("Absolute");
    std::vector<std::pair<int, float>> emitted;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(linker->GetSignal("lcpd_updateparam", entry));
    boost::signals2::scoped_connection connection =
        boost::any_cast<boost::signals2::signal<void(int, float)>*>(entry.value)->connect(
            [&](int id, float value) { emitted.emplace_back(id, value); });
    Link(*linker, 0.4f, 0.9f);
    CallSlot<void(int, int)>(*linker, "LinkedComponentParamDispatcherStatus", 2, 1);
    Set(33, 0.6f);
    TakeJournal();
    MoveMaster(*linker, 0.6f);
    // Member 3 already holds the value: no signal for it; nothing is written in signal mode.
    EXPECT_EQ(emitted, (std::vector<std::pair<int, float>>{{32, 0.6f}}));
    EXPECT_TRUE(TakeJournal().empty());

    // Outside the list the binding would answer member 1, the master.
    for (int position : {-1, 3})
        CallSlot<void(int, int)>(*linker, "LinkedComponentParamDispatcherStatus", position, 3);
    EXPECT_EQ(linker->GetMaster(), 31);
    EXPECT_TRUE(log.Contains("no member at position 3"));
    // Status 3 on a follower makes it the master and no follower.
    CallSlot<void(int, int)>(*linker, "LinkedComponentParamDispatcherStatus", 1, 3);
    EXPECT_EQ(linker->GetMaster(), 32);
    EXPECT_FALSE(linker->IsLinked(32));
}

} // namespace
} // namespace Velquin::Testing
