// The block selector and the block modifier on four like blocks: retargeting with its signals and the
// drags that follow it onto the new block, a block past the last parameter refused as a whole, the
// modifier's reset, copy, cut and swap with their ignore lists and log texts, each write a gesture of its
// own; an envelope editor that follows the block without echoing its edited point; and the creation errors.
#include "RoutingTestSupport.h"

#include "jucevelquinlib/src/actions/ParamBlockModifier.h"
#include "jucevelquinlib/src/actions/ParamBlockSelector.h"
#include "jucevelquinlib/src/widgets/BasicMultiPointEnvelopEditor.h"
#include "jucevelquinlib/src/widgets/Slider.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::BasicMultiPointEnvelopEditor;
using JuceVelquinLib::ParamBlockModifier;
using JuceVelquinLib::ParamBlockSelector;
using JuceVelquinLib::Slider;

// Select writes this parameter to change the block, while kOther lies outside the blocks and
// serves as the target that must not move.
constexpr std::int32_t kSel = 10;
constexpr std::int32_t kOther = 20;
// All four blocks fill ids 100 to 115 without gaps, so an index one block too far gives ids from
// 116 on, which the table does not hold.
constexpr std::int32_t kBlock = 100; // block b (from 0) at kBlock + 4 b: Cut, Res, Wave (data), Keep

// Ids outside the table name no parameter, as the plug-in's controller says of an id it does not have.
class TableController : public WidgetController
{
public:
    TableController(TestParamTable& table, WidgetParamExtras& extras, std::int32_t id, UI::IViewControlled* view)
        : WidgetController(table, extras, id, view), mParams(table)
    {
    }
    // The id is read on each call, not stored, so the answer changes when a selector moves the
    // controller to another block. With id 116 it is false, and that is how a block past the end
    // shows itself.
    bool HasName() const override { return mParams.Has(GetParamId()); }

private:
    // A reference and not a copy, so that parameters a test adds after SetUp are found too.
    TestParamTable& mParams;
};

// Gives the built components TableController objects, so that whether an id exists is answered
// from the test's own table.
class BlockBuilder : public WidgetBuilder
{
public:
    BlockBuilder(UI::SmartComponent* root, TestParamTable& table, WidgetParamExtras& extras)
        : WidgetBuilder(root, table, extras), mTable(table), mExtras(extras)
    {
    }
    // The new controller is returned by raw pointer and no copy of it is kept here, so its
    // lifetime is up to the caller.
    UI::IParameterController* CreateParameterController(std::int32_t paramId, juce::Component*,
                                                        UI::IViewControlled* view) override
    {
        return new TableController(mTable, mExtras, paramId, view);
    }

private:
    TestParamTable& mTable;
    WidgetParamExtras& mExtras;
};

class ParamBlockTest : public RoutingFixture
{
protected:
    void SetUp() override
    {
        RoutingFixture::SetUp();
        // Five items for four blocks: the last item is there to ask for a block that does not
        // exist.
        AddParam(kSel, "BlockSel").items = {"1", "2", "3", "4", "5"};
        AddParam(kOther, "Other");
        for (std::int32_t b = 0; b < 4; ++b)
        {
            const std::string n = "Blk" + std::to_string(b + 1) + "_";
            // Every block gets its own values, so a copied value tells its source: Cut is 0.1,
            // 0.2, 0.3, 0.4 over the blocks. The defaults 0.5 and 0.25 differ from all the
            // starting values of Cut and Res, so a reset can be told from a copy.
            AddParam(Id(b, 0), n + "Cut", 0.1f * static_cast<float>(b + 1)).defaultValue = 0.5f;
            AddParam(Id(b, 1), n + "Res", 0.2f * static_cast<float>(b + 1)).defaultValue = 0.25f;
            TestParam& wave = AddParam(Id(b, 2), n + "Wave");
            wave.data = true;
            // Block b holds b + 1 bytes of value b + 1, for example {3, 3, 3} for b = 2. The
            // journal shows the byte count of a data write, so the count alone names the source
            // block.
            wave.bytes.assign(static_cast<std::size_t>(b + 1), static_cast<std::uint8_t>(b + 1));
            AddParam(Id(b, 3), n + "Keep", 0.05f * static_cast<float>(b + 1)).defaultValue = 0.0f;
        }
    }
    // Both arguments count from 0: Id(2, 1) is 100 + 8 + 1 = 109, the Res of the block named
    // "Blk3_". Nothing is range checked, and j = 4 would already be Cut of the next block.
    static std::int32_t Id(std::int32_t block, std::int32_t j) { return kBlock + 4 * block + j; }

    // May be called several times in one test. Each call replaces the builder and the root, so
    // pointers got from Action or Find before it must be fetched again. On false, Error() has the
    // text.
    bool BuildText(const std::string& text)
    {
        const std::string path = mEnv.WriteFile("gui/main.xml", text);
        // The old builder was given a raw pointer to the old root, so it has to go before the root
        // is replaced below.
        mBuilder.reset();
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(400, 300);
        mBuilder = std::make_unique<BlockBuilder>(mRoot.get(), mTable, mExtras);
        // The builder receives the names at this point, so a test with parameters of its own adds
        // them before it calls BuildText.
        mBuilder->names = mNames;
        return mBuilder->BuildUI(path, "", false);
    }
    // The fixture with `from` replaced by `to` once.
    bool BuildVariant(const std::string& from, const std::string& to)
    {
        std::string text = ReadFixture("param_blocks.xml");
        const std::size_t at = text.find(from);
        // A fixture that no longer contains the text fails here, but the build still runs with the
        // text unchanged. The check below keeps replace from throwing on npos.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return BuildText(text);
    }
    // Five items span 0 to 1 in four steps, hence the division by 4: item 2 is written as 0.5 and
    // means the third block. Items count from 0, unlike their labels.
    void Select(std::int32_t item) { mTable.SetValue(0, kSel, static_cast<float>(item) / 4.0f); }
    // Tests compare the bound id rather than the value, since two blocks could hold equal values
    // and hide a target that had not moved.
    std::int32_t Bound(const std::string& component)
    {
        return Find<Slider>(component)->GetParamIdFromIdx(std::size_t{0});
    }
    // The swap leaves the table's journal empty, so each call returns just what was recorded since
    // the last one. Calls that drop the result clear away the writes of the setup steps.
    std::vector<std::string> TakeJournal()
    {
        std::vector<std::string> taken;
        taken.swap(mTable.journal);
        return taken;
    }
    float Value(std::int32_t id) { return mTable.Get(id).value; }
};

TEST_F(ParamBlockTest, TheSelectorMovesEveryTargetToTheChosenBlockAndItsDragsFollow)
{
    ASSERT_TRUE(BuildText(ReadFixture("param_blocks.xml"))) << Error();
    auto* selector = Action<ParamBlockSelector>("Selector");
    ASSERT_NE(selector, nullptr);
    // Cut, Res and the panel's PKeep; the panel itself binds nothing and POther is excluded.
    EXPECT_EQ(selector->GetTargetCount(), 3u);
    ASSERT_EQ(selector->GetBlocks().size(), 1u);
    // Start and size come from the ids of the first two blocks: Blk1_Cut is 100 and Blk2_Cut is
    // 104, which makes a size of 4.
    EXPECT_EQ(selector->GetBlocks()[0].start, 100u);
    EXPECT_EQ(selector->GetBlocks()[0].size, 4u);
    SignalJournal signals;
    // Watched only after the build, so the list taken below holds nothing but what the selection
    // emits.
    signals.Watch(*selector, "BlockUpdating");
    signals.Watch(*selector, "BlockUpdated");

    Select(2);
    // The order matters to listeners: the updating flag is raised and lowered again before
    // BlockUpdated tells them that the move is complete.
    EXPECT_EQ(signals.Take(), (std::vector<std::string>{"BlockUpdating(1)", "BlockUpdating(0)", "BlockUpdated"}));
    EXPECT_EQ(Bound("Cut"), Id(2, 0));
    EXPECT_EQ(Bound("Res"), Id(2, 1));
    EXPECT_EQ(Bound("PKeep"), Id(2, 3));
    EXPECT_EQ(Bound("POther"), kOther);

    // A drag on the retargeted fader is a gesture on block 3's parameter, nothing on block 1's.
    Slider* cut = Find<Slider>("Cut");
    // Drops what the selection itself wrote, so that the gestures found below come from the drag
    // alone.
    TakeJournal();
    cut->mouseDown(MouseEventAt(*cut, 10.0f, 50.0f));
    cut->mouseDrag(MouseEventAt(*cut, 10.0f, 20.0f));
    cut->mouseUp(MouseEventAt(*cut, 10.0f, 20.0f));
    std::vector<std::string> gestures;
    // Only the gesture lines are compared, because the values in the set lines depend on the
    // fader's geometry. Calling rfind with position 0 matches a prefix and nothing further along
    // the line.
    for (const std::string& line : TakeJournal())
        if (line.rfind("begin", 0) == 0 || line.rfind("end", 0) == 0)
            gestures.push_back(line);
    // 108 is 100 + 4 * 2 + 0, Cut of the third block. A controller still on the first block would
    // show 100 here.
    EXPECT_EQ(gestures, (std::vector<std::string>{"begin 108", "end 108"}));

    // The same block again moves nothing.
    Select(2);
    EXPECT_TRUE(signals.Take().empty());
    // Back to block 1.
    Select(0);
    EXPECT_EQ(Bound("Res"), Id(0, 1));
}

TEST_F(ParamBlockTest, ABlockPastTheLastParameterLeavesEveryTargetWhereItWas)
{
    ASSERT_TRUE(BuildText(ReadFixture("param_blocks.xml"))) << Error();
    auto* selector = Action<ParamBlockSelector>("Selector");
    // Moves off the first block beforehand, so that staying put can be told from falling back to
    // block 0.
    Select(1);
    ASSERT_EQ(Bound("Cut"), Id(1, 0));
    SignalJournal signals;
    signals.Watch(*selector, "BlockUpdating");
    {
        LogCapture log("param debug\n");
        Select(4); // block 5 of 4
        // Both numbers in the text count from 0. Block 4 would begin at id 116, and the last
        // parameter is 115.
        EXPECT_TRUE(log.Contains("Selector: block 4 names no parameter for every target; the targets stay on block 1"));
    }
    // Not even BlockUpdating(1) is emitted, so the refusal comes before the first signal and
    // listeners never see a move begin.
    EXPECT_TRUE(signals.Take().empty());
    // The selector's parameter now stands at 1.0, its fifth item, while the block index remains 1.
    // The two may differ after a refusal.
    EXPECT_EQ(selector->GetBlockIndex(), 1);
    EXPECT_EQ(Bound("Cut"), Id(1, 0));
    EXPECT_EQ(Bound("PKeep"), Id(1, 3));
    // 0.2 is the starting Cut of the second block, so the controller still reads id 104 as well as
    // reporting it.
    EXPECT_FLOAT_EQ(Find<Slider>("Cut")->GetParameterController(-1)->GetValue(), 0.2f);

    // With "max-block" the selector does not even try past it.
    ASSERT_TRUE(BuildVariant(R"(param="BlockSel")", R"(param="BlockSel" max-block="2")")) << Error();
    // The attribute is a count, so 2 allows indexes 0 and 1. Item 2 is refused although the third
    // block has all its parameters, and the freshly built targets stay on block 0.
    Select(2);
    EXPECT_EQ(Bound("Cut"), Id(0, 0));
    Select(1);
    EXPECT_EQ(Bound("Cut"), Id(1, 0));
}

TEST_F(ParamBlockTest, AnEnvelopeEditorFollowsTheBlockWithoutEchoingItsEditedPoint)
{
    // Two blocks of a three-point envelope with its edited point, at 200 + 11 b.
    constexpr std::int32_t kEnv = 200;
    // The position in this list is the id offset within a block, and the numbers used with env
    // below rely on it: 8 is the edited point, 9 and 10 its x and y.
    const std::vector<std::string> names = {"X0", "Y0", "X1", "Y1", "X2", "Y2", "T0", "T1",
                                            "Edited Point", "Edited X", "Edited Y"};
    // For example env(1, 9) is 200 + 11 + 9 = 220, the edited x of the second block.
    const auto env = [&](std::int32_t b, std::size_t j) { return kEnv + 11 * b + static_cast<std::int32_t>(j); };
    // Block 1: x 0, 0.5, 1, point 2 edited; block 2: x 0, 0.25, 1, point 3 edited.
    const std::vector<std::vector<float>> values = {{0.0f, 0.2f, 0.5f, 0.3f, 1.0f, 0.4f, 0.5f, 0.5f, 0.5f, 0.5f, 0.3f},
                                                    {0.0f, 0.6f, 0.25f, 0.7f, 1.0f, 0.8f, 0.5f, 0.5f, 1.0f, 1.0f, 0.8f}};
    std::string params;
    for (std::int32_t b = 0; b < 2; ++b)
        for (std::size_t j = 0; j < names.size(); ++j)
        {
            const std::string name = "Env" + std::to_string(b + 1) + "_" + names[j];
            // The edited point gets three items, so its values 0, 0.5 and 1 stand for indexes 0, 1
            // and 2. Only the first block's names go into the markup; the second is reached
            // through the selector alone.
            TestParam& param = AddParam(env(b, j), name, values[static_cast<std::size_t>(b)][j]);
            if (names[j] == "Edited Point")
                param.items = {"1", "2", "3"};
            if (b == 0)
                params += "<multiple_params param=\"" + name + "\"/>";
        }
    ASSERT_TRUE(BuildText(R"(<rootnode><components x="0" y="0" w="400" h="300">
        <multisegment title="E" x="0" y="0" w="300" h="100" segment-color="FF00FF80" max-points="3" min-points="3">)"
                          + params + R"(</multisegment></components><actions>
        <param_block_selector title="EnvSel" param="BlockSel" block-start-param="EnvBLOCK_IDX_X0" max-block="2">
          <smartcomponent title="E"/>
        </param_block_selector></actions></rootnode>)"))
        << Error();
    auto* editor = Find<BasicMultiPointEnvelopEditor>("E");
    ASSERT_NE(editor, nullptr);
    // On screen, as in an editor: a shown envelope writes its edited point's x and y as it highlights.
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    mTable.SetValue(0, env(0, 8), 0.5f); // the host names point 2
    ASSERT_EQ(editor->GetHighlightedIndex(), 1);
    // The journal's gestures and writes on the envelope's parameters, taken.
    const auto envelopeWrites = [&] {
        // The prefix test comes first, so stoi only sees text that starts with an id, and it stops
        // at the space after it: "set 108 0.1" gives 108. Ids below 200, such as the selector's
        // own 10, are left out.
        std::vector<std::string> lines;
        for (const std::string& line : TakeJournal())
            for (const char* kind : {"begin ", "end ", "set ", "data "})
                if (line.rfind(kind, 0) == 0 && std::stoi(line.substr(std::string(kind).size())) >= kEnv)
                    lines.push_back(line);
        return lines;
    };
    // Showing the editor and highlighting a point may write, and those writes are not what the
    // loop checks.
    TakeJournal();

    // The editor starts on block 0, so going to 1 and then back to 0 makes both rounds a real
    // move.
    for (std::int32_t block : {1, 0})
    {
        const auto& held = values[static_cast<std::size_t>(block)];
        Select(block);
        // The editor shows the block: its points and its edited point...
        EXPECT_EQ(editor->GetPointParamId(2), env(block, 2)) << block;
        EXPECT_FLOAT_EQ(editor->GetPointX(1), held[2]) << block;
        EXPECT_EQ(editor->GetRoleId(BasicMultiPointEnvelopEditor::kEditedX), env(block, 9)) << block;
        EXPECT_EQ(editor->GetHighlightedIndex(), block == 1 ? 2 : 1) << block;
        // ...and wrote nothing while its entries moved: the block's edited x and y are its own.
        EXPECT_EQ(envelopeWrites(), std::vector<std::string>{}) << block;
        // An echo would leave the old block's point here: moving from block 0 to 1 would put 0.5
        // in place of 1.0.
        EXPECT_FLOAT_EQ(Value(env(block, 9)), held[9]) << block;
        EXPECT_FLOAT_EQ(Value(env(block, 10)), held[10]) << block;
    }
}

TEST_F(ParamBlockTest, TheModifierResetsCopiesCutsAndSwapsBlocksEachWriteAGesture)
{
    ASSERT_TRUE(BuildText(ReadFixture("param_blocks.xml"))) << Error();
    auto* modifier = Action<ParamBlockModifier>("Modifier");
    ASSERT_NE(modifier, nullptr);

    // Copy block 1 onto block 3: every parameter but the ignored Keep, data included, one gesture each.
    TakeJournal();
    CallSlot<void(int, int)>(*modifier, "CopyPasteBlock", 0, 2);
    // Each write has its own begin and end. 111, the ignored Keep, does not appear, and the 1 in
    // the data line is the byte count of the first block's Wave.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"begin 108", "set 108 0.1 notify", "end 108", "begin 109",
                                                       "set 109 0.2 notify", "end 109", "begin 110",
                                                       "data 110 1 notify", "end 110"}));
    EXPECT_EQ(mTable.Get(Id(2, 2)).bytes, std::vector<std::uint8_t>{1});
    EXPECT_FLOAT_EQ(Value(Id(2, 3)), 0.15f);

    // Cut block 2 into block 4: copied, then every resetable parameter of block 2 reset, Keep included;
    // a parameter that is not resetable stays.
    mExtras.notResetable.insert(Id(1, 1));
    // The source is the second block, with Cut 0.2, Res 0.4 and Keep 0.1. The destination's own
    // Keep is 0.2, which the copy must not replace.
    CallSlot<void(int, int)>(*modifier, "CutPasteBlock", 1, 3);
    EXPECT_FLOAT_EQ(Value(Id(3, 0)), 0.2f);
    EXPECT_FLOAT_EQ(Value(Id(3, 1)), 0.4f);
    EXPECT_FLOAT_EQ(Value(Id(3, 3)), 0.2f); // ignored by the copy
    EXPECT_FLOAT_EQ(Value(Id(1, 0)), 0.5f);
    // Would be 0.25 after a reset; it keeps 0.4 because its id was marked as not resetable above.
    EXPECT_FLOAT_EQ(Value(Id(1, 1)), 0.4f);
    EXPECT_TRUE(mTable.Get(Id(1, 2)).bytes.empty());
    // The copy's ignore list does not shield the source from the reset: Keep goes from 0.1 to its
    // default 0.
    EXPECT_FLOAT_EQ(Value(Id(1, 3)), 0.0f);

    // Swap blocks 1 and 4 without notification, Keep left alone; floats first, then data.
    TakeJournal();
    CallSlot<void(int, int)>(*modifier, "SwapBlock", 0, 3);
    // For each parameter the right block is written first and the left one second, so both values
    // must be read before either write. The fourth block holds what the cut left there, which is
    // why 102 receives the two bytes that began in the second block.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"begin 112", "set 112 0.1", "end 112", "begin 100",
                                                       "set 100 0.2", "end 100", "begin 113", "set 113 0.2",
                                                       "end 113", "begin 101", "set 101 0.4", "end 101",
                                                       "begin 114", "data 114 1", "end 114", "begin 102",
                                                       "data 102 2", "end 102"}));
    EXPECT_FLOAT_EQ(Value(Id(0, 3)), 0.05f);

    // Reset block 3 to the defaults.
    CallSlot<void(int)>(*modifier, "ResetBlock", 2);
    // The earlier copy had left 0.1 and 0.2 in this block, so both checks see a change made by the
    // reset.
    EXPECT_FLOAT_EQ(Value(Id(2, 0)), 0.5f);
    EXPECT_FLOAT_EQ(Value(Id(2, 1)), 0.25f);
}

TEST_F(ParamBlockTest, TheModifierRefusesBlocksOutOfRangeOrEqualWithItsLogTexts)
{
    ASSERT_TRUE(BuildText(ReadFixture("param_blocks.xml"))) << Error();
    auto* modifier = Action<ParamBlockModifier>("Modifier");
    LogCapture log("gui debug\n");
    TakeJournal();
    // Four blocks give a highest index of 3, so 4 is the first one refused.
    CallSlot<void(int)>(*modifier, "ResetBlock", 4);
    CallSlot<void(int, int)>(*modifier, "SwapBlock", 2, 2);
    CallSlot<void(int, int)>(*modifier, "CopyPasteBlock", 1, 1);
    // The cut stops on its bad destination before the source is reset; the empty journal at the
    // end shows that block 0 was not touched.
    CallSlot<void(int, int)>(*modifier, "CutPasteBlock", 0, -1);
    EXPECT_TRUE(log.Contains("Trying to reset slot: 4 whereas mMaxIndex=3"));
    EXPECT_TRUE(log.Contains("inLIdx: 2must be different than inRIdx:2"));
    EXPECT_TRUE(log.Contains("inSrcIdx: 1must be different than inDestIdx:1"));
    EXPECT_TRUE(log.Contains("Trying to reset slot: -1 whereas mMaxIndex=3"));
    EXPECT_TRUE(TakeJournal().empty());
}

TEST_F(ParamBlockTest, TargetsThatWentAreNotMoved)
{
    // The second callback selects block 1 and then 0, because choosing the block already in place
    // would move nothing and reach no target.
    CheckTakedowns("param_blocks.xml", [this](const std::string& file) { return BuildText(ReadFixture(file)); },
                   [this] {
                       Select(1);
                       Select(0);
                   });
}

TEST_F(ParamBlockTest, EveryCreationErrorHasItsText)
{
    // One component for each kind of target: Cut lies inside the blocks, Other is bound outside
    // them, and Box is a plain component without a parameter.
    const std::string faders = R"(<fader title="Cut" x="0" y="0" w="20" h="100" param="Blk1_Cut" style="kVerticalBar"/>
        <fader title="Other" x="30" y="0" w="20" h="100" param="Other" style="kVerticalBar"/>
        <smartcomponent title="Box" x="60" y="0" w="20" h="20"/>)";
    // A build that succeeds returns "<built>", so a case that wrongly passes fails the comparison
    // with readable text.
    const auto build = [&](const std::string& actions) {
        return BuildText("<rootnode><components x=\"0\" y=\"0\" w=\"400\" h=\"300\">" + faders + "</components><actions>"
                         + actions + "</actions></rootnode>")
                   ? std::string("<built>")
                   : Error();
    };
    // The opening tag is left unfinished on purpose: each case adds its attributes and closes the
    // element itself.
    const std::string sel = R"(<param_block_selector title="S" param="BlockSel" )";
    const std::string mod = R"(<param_block_modifier title="M" )";
    struct Case
    {
        const char* label;
        std::string actions;
        std::string error;
    };
    // The texts are compared whole, so spacing, line breaks and the ids inside them count. In
    // "target outside", 20 is set against the range from 100 up to 104, where the second block
    // starts.
    const std::vector<Case> cases = {
        {"no macro", sel + R"(block-start-param="Blk1_Cut"/>)",
         "S: block-start-param attribute MUST contain the BLOCK_IDX macro. It's required to compute the block size."},
        {"macro twice", sel + R"(block-start-param="BlkBLOCK_IDX_BLOCK_IDX"/>)",
         "S: block-start-param attribute must contain the BLOCK_IDX macro ONLY ONCE."},
        {"no block", sel + "/>", "S: param_block_selector needs at least one block-start-param attribute."},
        {"start value of two digits", sel + R"(start-value="10" block-start-param="BlkBLOCK_IDX_Cut"/>)",
         "S: start-value must be a single digit"},
        {"target outside", sel + R"(block-start-param="BlkBLOCK_IDX_Cut"><smartcomponent title="Other"/></param_block_selector>)",
         "ParamBlockSelector 'S': Bad parameter in target \"Other\":\n  Got param Other (id 20).\n  But expected a param "
         "between Blk1_Cut (id 100) and Blk2_Cut (id 104).\n  You might want to add \"Other\" to the exclude list, or "
         "check the block-start-param attributes.\n"},
        {"not a view", sel + R"(block-start-param="BlkBLOCK_IDX_Cut"><smartcomponent title="Box"/></param_block_selector>)",
         "S: if include-children is false, smartcomponent \"Box\" must be a IViewControlled."},
        {"exclude without children", sel + R"(block-start-param="BlkBLOCK_IDX_Cut"><smartcomponent title="Cut" exclude="x"/></param_block_selector>)",
         "S: exclude is accepted only if include-children is true"},
        {"missing component", sel + R"(block-start-param="BlkBLOCK_IDX_Cut"><smartcomponent title="Nope"/></param_block_selector>)",
         "S: smartcomponent Nope not found."},
        {"missing action", sel + R"(block-start-param="BlkBLOCK_IDX_Cut"><action title="Nope"/></param_block_selector>)",
         "S: action Nope not found."},
        {"modifier without max-block", mod + R"(block-start-param="BlkBLOCK_IDX_Cut"/>)",
         "Attribute (max-block) required not defined"},
        {"modifier with no block to bind", mod + R"(block-start-param="BlkBLOCK_IDX_Cut" max-block="0"/>)",
         "Init failed, no param id defined for componentM"},
        {"ignore list of no spec", mod + R"(block-start-param="BlkBLOCK_IDX_Cut" max-block="2"><copy_ignore block-start-param="BlkBLOCK_IDX_Cux"><multiple_params param="BlkBLOCK_IDX_Keep"/></copy_ignore></param_block_modifier>)",
         "BlkBLOCK_IDX_Cux is not a valid param name"},
        {"empty ignore list", mod + R"(block-start-param="BlkBLOCK_IDX_Cut" max-block="2"><swap_ignore block-start-param="BlkBLOCK_IDX_Cut"/></param_block_modifier>)",
         "No parameters found to add to the list of parameters to ignore"},
    };
    // EXPECT lets the remaining cases run after a mismatch, and the label tells which one failed.
    for (const Case& c : cases)
        EXPECT_EQ(build(c.actions), c.error) << c.label;
}

TEST_F(ParamBlockTest, OverlappingBlocksFailOnlyForATargetInBoth)
{
    // Blocks of 4 from Cut and of 4 from Res overlap on Res, Wave and Keep.
    const auto build = [&](const std::string& fader) {
        // The element carries block-start-param twice, which gives one selector two block ranges,
        // 100 to 103 and 101 to 104 for the first block.
        return BuildText(R"(<rootnode><components x="0" y="0" w="400" h="300">)" + fader
                         + R"(</components><actions><param_block_selector title="S" param="BlockSel" block-start-param="BlkBLOCK_IDX_Cut" block-start-param="BlkBLOCK_IDX_Res"><smartcomponent title="F"/></param_block_selector></actions></rootnode>)")
                   ? std::string("<built>")
                   : Error();
    };
    // Id 100 lies only in the first range, so the overlap does no harm to this target.
    EXPECT_EQ(build(R"(<fader title="F" x="0" y="0" w="20" h="100" param="Blk1_Cut" style="kVerticalBar"/>)"), "<built>");
    // Id 101 lies in both ranges, so which block it belongs to is ambiguous and the build fails.
    EXPECT_EQ(build(R"(<fader title="F" x="0" y="0" w="20" h="100" param="Blk1_Res" style="kVerticalBar"/>)"),
              "S: blocks managed by the same param_block_selector can't overlap !");
}

} // namespace
} // namespace Velquin::Testing
