// The copy selector over four copy icons: the source and destination clicks with their selection writes
// (each a gesture) and signals, the paste as one undo step named from "transaction_name", closed exactly
// once whether "PasteDone" comes after one destination or two, or the editor closes mid-paste; the link
// flags; and the creation errors.
#include "LinkingTestSupport.h"

#include "jucevelquinlib/src/actions/CopySelector.h"
#include "jucevelquinlib/src/actions/ParamBlockModifier.h"
#include "jucevelquinlib/src/widgets/CopyIcon.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::CopyIcon;
using JuceVelquinLib::CopySelector;
using Lines = std::vector<std::string>;

constexpr std::int32_t kSel = 70;     // items None, 1..4
constexpr std::int32_t kPicked = 70;  // + icon
constexpr std::int32_t kLinked = 74;  // + icon
constexpr std::int32_t kBlocks = 300; // block b (from 0): A at 300 + 2 b, B after it

class CopySelectorTest : public LinkingFixture
{
protected:
    void SetUp() override
    {
        LinkingFixture::SetUp();
        AddParam(kSel, "CopySel").items = {"None", "1", "2", "3", "4"};
        for (std::int32_t i = 1; i <= 4; ++i)
        {
            AddParam(kPicked + i, "Picked" + std::to_string(i));
            AddParam(kLinked + i, "Linked" + std::to_string(i));
            AddParam(kBlocks + 2 * (i - 1), "Bk" + std::to_string(i) + "A", 0.1f * static_cast<float>(i));
            AddParam(kBlocks + 2 * (i - 1) + 1, "Bk" + std::to_string(i) + "B", 0.05f * static_cast<float>(i));
        }
    }
    // `answering` false: nothing answers "PasteDone", the test does.
    void Build(bool answering = true)
    {
        std::string text = ReadFixture("copy_selector.xml");
        if (!answering)
            text.erase(text.find("<connect title=\"PerformerDone\""));
        if (!answering)
            text += "</actions></rootnode>";
        ASSERT_TRUE(BuildLinkingText(text)) << Error();
        mSelector = Action<CopySelector>("Copier");
        ASSERT_NE(mSelector, nullptr);
        mSignals.Watch(*mSelector, "TrigCopy");
        mSignals.Watch(*mSelector, "TrigPaste");
    }
    CopyIcon* Icon(int i) { return Find<CopyIcon>("Icon" + std::to_string(i)); }
    void Click(int i)
    {
        CopyIcon* icon = Icon(i);
        icon->mouseDown(MouseEventAt(*icon, 5.0f, 5.0f));
        icon->mouseUp(MouseEventAt(*icon, 5.0f, 5.0f));
    }
    std::vector<float> Picked()
    {
        std::vector<float> values;
        for (std::int32_t i = 1; i <= 4; ++i)
            values.push_back(Value(kPicked + i));
        return values;
    }
    // How many transactions of the history bear that name.
    int Named(const std::string& name)
    {
        int count = 0;
        for (std::size_t i = 1; i <= mPresets.undo.GetNbTransactions(); ++i)
            count += mPresets.undo.GetTransactionName(static_cast<std::uint32_t>(i)) == name ? 1 : 0;
        return count;
    }

    CopySelector* mSelector = nullptr;
    SignalJournal mSignals;
};

TEST_F(CopySelectorTest, ACopyFromBlockOneToBlockThreeIsOneUndoStep)
{
    Build();
    EXPECT_EQ(Icon(2)->GetText(), "Copy");
    TakeJournal();
    Click(1);
    EXPECT_EQ(mSignals.Take(), Lines{"TrigCopy"});
    EXPECT_EQ(mSelector->GetMode(), CopySelector::kPasteMode);
    EXPECT_FLOAT_EQ(Value(kSel), 0.25f);
    EXPECT_EQ(Picked(), (std::vector<float>{1.0f, 0.0f, 0.0f, 0.0f}));
    // Each selection write is a gesture of its own.
    const Lines journal = TakeJournal();
    ASSERT_GE(journal.size(), 3u);
    EXPECT_EQ(Lines(journal.begin(), journal.begin() + 3), (Lines{"begin 70", "set 70 0.25 notify", "end 70"}));
    EXPECT_TRUE(Icon(1)->IsHighlightRunning());
    EXPECT_EQ(Icon(1)->GetText(), "Copied");
    EXPECT_EQ(Icon(3)->GetText(), "Paste");
    EXPECT_EQ(Icon(3)->GetMode(), 1);

    // The destination: the copier pastes and answers "PasteDone" before the click returns.
    Click(3);
    EXPECT_EQ(mSignals.Take(), Lines{"TrigPaste"});
    EXPECT_FALSE(mSelector->IsTransactionOpen());
    EXPECT_FALSE(mPresets.undo.IsTransactionOpen());
    EXPECT_FLOAT_EQ(Value(kBlocks + 4), 0.1f);
    EXPECT_FLOAT_EQ(Value(kBlocks + 5), 0.05f);
    // The first at sign stands for the destination, a later one stays.
    EXPECT_EQ(Named("Copy to 3 (@)"), 1);
    EXPECT_EQ(mSelector->GetMode(), CopySelector::kCopyMode);
    EXPECT_FLOAT_EQ(Value(kSel), 0.0f);
    EXPECT_EQ(Picked(), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(Icon(3)->IsHighlightRunning());
    EXPECT_EQ(Icon(3)->GetText(), "Copy");

    // Undoing back to before the paste's step brings block 3 back.
    while (mPresets.undo.CanUndo() && Value(kBlocks + 4) != 0.3f)
        mPresets.undo.Undo();
    EXPECT_FLOAT_EQ(Value(kBlocks + 4), 0.3f);
    EXPECT_FLOAT_EQ(Value(kBlocks + 5), 0.15f);
}

TEST_F(CopySelectorTest, TheTransactionItOpenedIsClosedExactlyOnce)
{
    Build(false);
    // A second destination before "PasteDone" stays in the transaction already open.
    Click(1);
    Click(2);
    EXPECT_TRUE(mSelector->IsTransactionOpen());
    Click(4);
    EXPECT_EQ(mSignals.Take(), (Lines{"TrigCopy", "TrigPaste", "TrigPaste"}));
    EXPECT_TRUE(mPresets.undo.IsTransactionOpen());
    CallSlot<void()>(*mSelector, "PasteDone");
    EXPECT_FALSE(mPresets.undo.IsTransactionOpen());
    EXPECT_FALSE(mSelector->IsTransactionOpen());
    EXPECT_EQ(Named("Copy to 2 (@)"), 1);
    // "PasteDone" again, in copy mode: it only clears the selection, nobody's transaction is closed.
    mPresets.undo.BeginTransaction("Other", true);
    CallSlot<void()>(*mSelector, "PasteDone");
    EXPECT_TRUE(mPresets.undo.IsTransactionOpen());
    EXPECT_FLOAT_EQ(Value(kSel), 0.0f);
    // A transaction someone else opened is neither joined nor closed by a paste.
    Click(1);
    Click(2);
    EXPECT_FALSE(mSelector->IsTransactionOpen());
    CallSlot<void()>(*mSelector, "PasteDone");
    EXPECT_TRUE(mPresets.undo.IsTransactionOpen());
    mPresets.undo.EndTransaction(false);
    EXPECT_EQ(Named("Copy to 2 (@)"), 1);
}

TEST_F(CopySelectorTest, AnEditorClosedMidPasteLeavesNoTransactionOpen)
{
    Build(false);
    Click(2);
    Click(3);
    ASSERT_TRUE(mPresets.undo.IsTransactionOpen());
    mBuilder.reset();
    mRoot.reset();
    EXPECT_FALSE(mPresets.undo.IsTransactionOpen());
    EXPECT_EQ(Named("Copy to 3 (@)"), 1);
}

TEST_F(CopySelectorTest, LinkedIconsArePickedTogetherInPasteMode)
{
    Build(false);
    Set(kLinked + 1, 1.0f);
    Set(kLinked + 3, 1.0f);
    EXPECT_TRUE(mSelector->GetLinkBit(0));
    EXPECT_FALSE(mSelector->GetLinkBit(1));
    EXPECT_TRUE(mSelector->GetLinkBit(2));
    Click(2);
    EXPECT_EQ(Picked(), (std::vector<float>{0.0f, 1.0f, 0.0f, 0.0f}));
    Click(3);
    EXPECT_EQ(Picked(), (std::vector<float>{1.0f, 0.0f, 1.0f, 0.0f}));
    CallSlot<void()>(*mSelector, "PasteDone");
    EXPECT_TRUE(Icon(1)->IsHighlightRunning());
    EXPECT_FALSE(Icon(4)->IsHighlightRunning());
}

TEST_F(CopySelectorTest, WithShowOnCopyTheIconsShowWhilePastingAndOnStatusThree)
{
    std::string text = ReadFixture("copy_selector.xml");
    for (std::size_t at = text.find("index=\""); at != std::string::npos; at = text.find("index=\"", at + 20))
        text.insert(at, "show-on-copy=\"1\" ");
    text.replace(text.find("nb-components=\"4\""), 17, "nb-components=\"4\" show-on-copy=\"1\"");
    ASSERT_TRUE(BuildLinkingText(text)) << Error();
    mSelector = Action<CopySelector>("Copier");
    for (int i = 1; i <= 4; ++i)
        Icon(i)->setVisible(false);
    // Status 3 shows the icon it is addressed to (position index - 1), leaving it hides it again.
    CallSlot<void(int, int)>(*Icon(2), "UpdateStatus", 1, 3);
    EXPECT_TRUE(Icon(2)->isVisible());
    EXPECT_FALSE(Icon(3)->isVisible());
    EXPECT_EQ(Icon(2)->GetStatus(), 3);
    CallSlot<void(int, int)>(*Icon(2), "UpdateStatus", 1, 0);
    EXPECT_FALSE(Icon(2)->isVisible());
    // A copy shows the whole row; after the paste only the icon on status 3 stays.
    CallSlot<void(int, int)>(*Icon(4), "UpdateStatus", 3, 3);
    Icon(1)->setVisible(true);
    Click(1);
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(Icon(i)->isVisible()) << i;
    Click(2);
    EXPECT_FALSE(Icon(1)->isVisible());
    EXPECT_FALSE(Icon(3)->isVisible());
    EXPECT_TRUE(Icon(4)->isVisible());
    EXPECT_TRUE(Icon(2)->IsHighlightRunning());
}

TEST_F(CopySelectorTest, IconsOrTheSelectorGoingFirstLeaveNoListener)
{
    CheckTakedowns("copy_selector.xml", [this](const std::string& file) { return BuildLinkingFixture(file); },
                   [this] {
                       if (auto* selector = Action<CopySelector>("Copier"))
                           CallSlot<void()>(*selector, "PasteDone");
                   });
    EXPECT_FALSE(mPresets.undo.IsTransactionOpen());
}

TEST_F(CopySelectorTest, EveryCreationErrorHasItsText)
{
    const auto params = [](int count) {
        std::string text = R"(<multiple_params param="CopySel"/>)";
        for (int i = 1; i < count; ++i)
            text += R"(<multiple_params param="Picked)" + std::to_string(((i - 1) % 4) + 1) + R"("/>)";
        return text;
    };
    const std::string icons = R"(<component name="A"/>)";
    const auto selector = [&](const std::string& attributes, const std::string& inside) {
        return R"(<copyselector title="S" )" + attributes + ">" + inside + "</copyselector>";
    };
    struct Case
    {
        const char* label;
        std::string actions;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"not an icon", selector(R"(nb-components="2")", params(3) + icons),
         "[Copy Selector] Component A is not an CopyIcon."},
        {"no such icon", selector(R"(nb-components="2")", params(3) + R"(<component name="Nope"/>)"),
         "[Copy Selector] Component Nope does not exist."},
        {"icon without a name", selector(R"(nb-components="2")", params(3) + "<component/>"),
         "[Copy Selector] A component has no name."},
        {"fewer parameters than icons", selector(R"(nb-components="2")", params(1) + icons),
         "[Copy Selector] S: param holds 1 parameters; it needs from 2 to 5"},
        {"more than two per component", selector(R"(nb-components="2")", params(6)),
         "[Copy Selector] S: param holds 6 parameters; it needs from 1 to 5"},
        {"six components by default", selector("", params(13)), "<built>"},
        {"past six components by default", selector("", params(14)),
         "[Copy Selector] S: param holds 14 parameters; it needs from 1 to 13"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinkingErrorOf(c.actions), c.error) << c.label;
}

} // namespace
} // namespace Velquin::Testing
