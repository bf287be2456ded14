// The signal dispatcher: its fixture GUI, every mode's routing (index, all, added index, And/Or, reindex,
// drop), the logged call errors, every creation error, and targets that go before their dispatcher.
#include "RoutingTestSupport.h"

#include "jucevelquinlib/src/actions/SignalDispatcher.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::SignalDispatcher;
using Lines = std::vector<std::string>;

// Dispatchers come two ways here. Tests on signal_dispatcher.xml build real components and read
// the effect on their size, text or visibility, which covers finding targets by name. Tests that
// call Make() wire SlotRecorders by hand and compare the text of what arrived, so every argument
// sent can be checked.
class SignalDispatcherTest : public RoutingFixture
{
protected:
    UI::SmartComponent* C(const std::string& name) const { return Find<UI::SmartComponent>(name); }

    // A dispatcher over recorders (null for a placeholder), all on `slot`.
    std::unique_ptr<SignalDispatcher> Make(const std::string& mode, int count, const std::string& arguments,
                                           const std::vector<SlotRecorder*>& targets, const std::string& slot)
    {
        // An empty string has to become an empty vector here, because SplitArguments("") returns
        // one empty piece, and the dispatcher would then count as having an argument.
        auto dispatcher = std::make_unique<SignalDispatcher>("D", mode, count,
                                                             arguments.empty() ? std::vector<std::string>()
                                                                               : SignalDispatcher::SplitArguments(arguments));
        for (SlotRecorder* target : targets)
            dispatcher->AddTarget(target, target == nullptr ? "" : "R", target == nullptr ? "" : slot);
        // Slots are made after the targets are in, since their number can depend on the children:
        // DropStringInt registers one per child.
        dispatcher->CreateSlots();
        return dispatcher;
    }
};

TEST_F(SignalDispatcherTest, TheFixtureRoutesThroughComponentsAndActions)
{
    ASSERT_TRUE(BuildFixture("signal_dispatcher.xml")) << Error();
    LogCapture log("gui debug\n");
    auto& widths = *Action<SignalDispatcher>("Widths");
    // The value comes first and the child index second: 7 goes to index 1, which is B, and A keeps
    // its 10.
    CallSlot<void(int, int)>(widths, "TransfertIntToChildren", 7, 1);
    EXPECT_EQ(C("A")->getWidth(), 10);
    EXPECT_EQ(C("B")->getWidth(), 7);
    // With two children, 2 is the first index past the end and -1 the first below it. Both are
    // logged with their sign and leave the widths as they were.
    for (int index : {2, -1})
    {
        CallSlot<void(int, int)>(widths, "TransfertIntToChildren", 9, index);
        EXPECT_TRUE(log.Contains("The SignalDispatcher Widths doesnt have children index " + std::to_string(index)));
    }
    EXPECT_EQ(C("A")->getWidth(), 10);
    EXPECT_EQ(C("B")->getWidth(), 7);

    // A placeholder holds index 0 of "Texts" and index 1 of "Openers".
    CallSlot<void(const std::string&, int)>(*Action<SignalDispatcher>("Texts"), "TransfertStringToChildren",
                                            std::string("hi"), 0);
    CallSlot<void(const std::string&, int)>(*Action<SignalDispatcher>("Texts"), "TransfertStringToChildren",
                                            std::string("yes"), 1);
    EXPECT_EQ(C("C")->GetText(), "yes");
    // A is hidden first so that each of the next two calls has a visible effect to rule in or out:
    // index 1, the placeholder, must leave it hidden and index 0 must show it.
    C("A")->setVisible(false);
    CallSlot<void(int)>(*Action<SignalDispatcher>("Openers"), "TransfertVoidToChildren", 1);
    EXPECT_FALSE(C("A")->isVisible());
    CallSlot<void(int)>(*Action<SignalDispatcher>("Openers"), "TransfertVoidToChildren", 0);
    EXPECT_TRUE(C("A")->isVisible());

    // SignalAllInt ignores its count and reaches a component and an action's slot ("Both" And_0).
    C("C")->setEnabled(true);
    // One call has two effects: A's height becomes 4, and And_0 of "Both" stores 4 as its input 0.
    // That stored 4 is still needed below, where And_1 with 1 makes both inputs non-zero and the
    // result 1, which enables C again.
    CallSlot<void(int)>(*Action<SignalDispatcher>("Heights"), "SignalAllInt", 4);
    EXPECT_EQ(C("A")->getHeight(), 4);
    EXPECT_FALSE(C("C")->isEnabled()); // And's first call sends its result, 0 (input 1 is 0)
    CallSlot<void(int)>(*Action<SignalDispatcher>("Both"), "And_1", 1);
    EXPECT_TRUE(C("C")->isEnabled());

    auto& pick = *Action<SignalDispatcher>("Pick");
    CallSlot<void(int)>(pick, "ReindexVoid", 0);
    EXPECT_EQ(C("B")->getWidth(), 3);
    // Index 0 sent 3 to B's width. Index 1 leaves that 3 in place and index 2 sends 1, so the list
    // has three entries and index 3 is the first one out of range.
    CallSlot<void(int)>(pick, "ReindexVoid", 1);
    EXPECT_EQ(C("B")->getWidth(), 3);
    CallSlot<void(int)>(pick, "ReindexVoid", 2);
    EXPECT_EQ(C("B")->getWidth(), 1);
    CallSlot<void(int)>(pick, "ReindexVoid", 3);
    EXPECT_TRUE(log.Contains("Index 3 out of range for SignalDispatcher Pick in Reindex mode."));
    // Here -1 is reported as 2^64 - 1, the value it takes as an unsigned 64-bit index, unlike the
    // signed text that "Widths" logs. The expected string therefore holds where size_t has 64
    // bits.
    CallSlot<void(int)>(pick, "ReindexVoid", -1);
    EXPECT_TRUE(log.Contains("Index 18446744073709551615 out of range for SignalDispatcher Pick in Reindex mode."));

    auto& each = *Action<SignalDispatcher>("Each");
    UI::SignalSlotEntry entry;
    // GetSlot reports through its result whether the name exists. The generated names run from 0,
    // and with _2 called below and _3 refused, "Each" has three of them.
    EXPECT_TRUE(each.GetSlot("Void_AddIdx_0", entry) && each.GetSlot("Void_AddIdx_1", entry));
    EXPECT_FALSE(each.GetSlot("Void_AddIdx_3", entry));
    // The slot takes no argument; its own number, 2, is what reaches A as a width.
    CallSlot<void()>(each, "Void_AddIdx_2");
    EXPECT_EQ(C("A")->getWidth(), 2);

    CallSlot<void(const std::string&)>(*Action<SignalDispatcher>("Drop"), "DropString", std::string("x"));
    EXPECT_FALSE(C("B")->isVisible());
}

TEST_F(SignalDispatcherTest, AndAndOrSendOnlyOnAChangeOfTheirResult)
{
    // One call on the dispatcher and the lines that both recorders must show right after it. An
    // empty list means that the call sends nothing.
    struct Step
    {
        const char* slot;
        int value;
        Lines sent;
    };
    // The steps of a case run on one dispatcher, so each starts from the inputs left by the one
    // before, and changing their order changes the expected lines.
    struct Case
    {
        const char* mode;
        const char* slotOfChild;
        std::vector<Step> steps;
    };
    // Inputs start at 0. For "And", the first call gives (1,0) and sends 0 although nothing was
    // sent before; (1,5) sends 1; the repeat sends nothing; AndNot_0 with 1 stores 0, so 0 is
    // sent. The void modes call their children when the result turns to 1 and stay silent when it
    // turns to 0. For "Or", -3 counts as off: the result stays 0 and nothing goes out, while 2
    // sends 1.
    const std::vector<Case> cases = {
        {"And", "int", {{"And_0", 1, {"int(0)"}}, {"And_1", 5, {"int(1)"}}, {"And_1", 5, {}}, {"AndNot_0", 1, {"int(0)"}}}},
        {"AndVoid", "void", {{"And_0", 1, {}}, {"And_1", 5, {"void()"}}, {"And_1", 5, {}}, {"AndNot_0", 1, {}},
                             {"And_0", 1, {"void()"}}}},
        {"Or", "int", {{"OrNot_1", 0, {"int(1)"}}, {"Or_1", 0, {"int(0)"}}, {"Or_0", -3, {}}, {"Or_0", 2, {"int(1)"}}}},
        {"OrVoid", "void", {{"Or_1", 0, {}}, {"Or_0", 1, {"void()"}}, {"Or_0", 0, {}}}},
    };
    for (const Case& c : cases)
    {
        // New recorders and a new dispatcher for each case keep the inputs and the last result of
        // one mode out of the next.
        SlotRecorder first;
        SlotRecorder second;
        auto dispatcher = Make(c.mode, 2, "", {&first, &second}, c.slotOfChild);
        for (const Step& step : c.steps)
        {
            CallSlot<void(int)>(*dispatcher, step.slot, step.value);
            EXPECT_EQ(first.Take(), step.sent) << c.mode << " " << step.slot;
            EXPECT_EQ(second.Take(), step.sent) << c.mode << " " << step.slot;
        }
    }
}

TEST_F(SignalDispatcherTest, TheSingleChildModesAddReindexOrDropTheArguments)
{
    // The capture has to be open before the dispatchers are made, because the message about a slot
    // registered twice is logged inside Make(), not when the slot is called.
    LogCapture log("gui debug\ninternal debug\n");
    SlotRecorder r;
    // The first int is the index into the arguments and the second passes through: (0,9) looks up
    // entry 0, which is 4, and sends (4,9). With one entry in the list, index 1 is already out of
    // range.
    auto one = Make("ReindexInt1", 0, "4", {&r}, "intint");
    CallSlot<void(int, int)>(*one, "ReindexInt1", 0, 9);
    EXPECT_EQ(r.Take(), Lines{"intint(4,9)"});
    CallSlot<void(int, int)>(*one, "ReindexInt1", 1, 9);
    EXPECT_TRUE(log.Contains("Index 1 out of range for SignalDispatcher D in Reindex_IdxFirst mode."));
    // Here the second int is the index. The leading comma of ",4" adds no piece, so 4 is entry 0
    // and (9,0) becomes (9,4).
    auto two = Make("ReindexInt2", 0, ",4", {&r}, "intint");
    CallSlot<void(int, int)>(*two, "ReindexInt2", 9, 0);
    auto text = Make("ReindexString", 0, "_,12", {&r}, "stringint");
    // Entry 0 is "_", so "a" is not sent and nothing is logged for it in the recorder; entry 1
    // turns "b" with index 1 into (b,12).
    CallSlot<void(const std::string&, int)>(*text, "ReindexString", std::string("a"), 0);
    CallSlot<void(const std::string&, int)>(*text, "ReindexString", std::string("b"), 1);
    EXPECT_EQ(r.Take(), (Lines{"intint(9,4)", "stringint(b,12)"}));

    // The count gives the number of generated slots, here _0 and _1, and the slot's number is
    // added after the caller's own argument.
    auto strings = Make("String_AddIdx", 2, "", {&r}, "stringint");
    CallSlot<void(const std::string&)>(*strings, "String_AddIdx_1", std::string("s"));
    auto doubles = Make("Double_AddIdx", 1, "", {&r}, "doubleint");
    CallSlot<void(double)>(*doubles, "Double_AddIdx_0", 0.5);
    EXPECT_EQ(r.Take(), (Lines{"stringint(s,1)", "doubleint(5/10,0)"}));
    // Without a child an added-index slot does nothing.
    auto none = Make("Void_AddIdx", 2, "", {}, "int");
    CallSlot<void()>(*none, "Void_AddIdx_1");

    // DropStringInt registers one slot per child under one name: only the first child is reached.
    SlotRecorder other;
    auto drop = Make("DropStringInt", 0, "", {&r, &other}, "void");
    EXPECT_TRUE(log.Contains("slot is registered for the second time : DropStringInt"));
    CallSlot<void(const std::string&, int)>(*drop, "DropStringInt", std::string("x"), 3);
    EXPECT_EQ(r.Take(), Lines{"void()"});
    EXPECT_TRUE(other.Take().empty());
    auto dropInts = Make("DropIntInt", 0, "", {&r}, "void");
    CallSlot<void(int, int)>(*dropInts, "DropIntInt", 1, 2);
    EXPECT_EQ(r.Take(), Lines{"void()"});
}

TEST_F(SignalDispatcherTest, ArgumentsSplitOnCommasKeepingEmptyPieces)
{
    using Args = std::vector<std::string>;
    EXPECT_EQ(SignalDispatcher::SplitArguments("3,_,1"), (Args{"3", "_", "1"}));
    // A leading comma is dropped, so 3 is entry 0 here, while an empty piece between two commas is
    // kept. Keeping it lets creation refuse "3,,1" with a message instead of shifting the later
    // entries down by one index.
    EXPECT_EQ(SignalDispatcher::SplitArguments(",3,1"), (Args{"3", "1"}));
    EXPECT_EQ(SignalDispatcher::SplitArguments("3,,1"), (Args{"3", "", "1"}));
    EXPECT_EQ(SignalDispatcher::SplitArguments(""), Args{""});
}

TEST_F(SignalDispatcherTest, EveryCreationErrorHasItsText)
{
    // Each row is a label, the actions XML and the whole expected error, compared exactly, down to
    // the two spaces before "for" in the bad argument texts. Some rows also fix the order of the
    // checks: "drop with count" has no child either, yet the count is what gets reported. An
    // untitled target counts as a child, which is why two of them are too many for Void_AddIdx.
    const std::vector<BrokenGui> cases = {
        {"no mode", R"(<signal_dispatcher title="D"/>)", "Attribute (slot_transfered) required not defined"},
        {"unknown child", R"(<signal_dispatcher title="D" slot_transfered="SignalAllVoid"><tgt/></signal_dispatcher>)",
         "[SIGNAL DISPATCHER] Unknown node tgt"},
        {"unknown target", R"(<signal_dispatcher title="D" slot_transfered="SignalAllVoid"><target title="Z" slot="x"/></signal_dispatcher>)",
         "The SignalDispatcher target component Z has not been found."},
        {"action without slots",
         R"(<mouse_dispatcher title="M" mask-name="A"/><signal_dispatcher title="D" slot_transfered="SignalAllVoid"><target title="M" slot="x"/></signal_dispatcher>)",
         "The SignalDispatcher target component M has no slots."},
        {"no slot", R"(<signal_dispatcher title="D" slot_transfered="SignalAllVoid"><target title="A"/></signal_dispatcher>)",
         "Attribute (slot) required not defined"},
        {"untitled with attributes", R"(<signal_dispatcher title="D" slot_transfered="SignalAllVoid"><target slot="x"/></signal_dispatcher>)",
         "SignalDispatcher : a child with no title can't have any attributes"},
        {"unknown slot", R"(<signal_dispatcher title="D" slot_transfered="SignalAllVoid"><target title="A" slot="Nope"/></signal_dispatcher>)",
         "The SignalDispatcher D cannot connect to unknown slot Nope for component A"},
        {"wrong signature", R"(<signal_dispatcher title="D" slot_transfered="SignalAllVoid"><target title="A" slot="SetWidth"/></signal_dispatcher>)",
         "The SignalDispatcher D should connect to a slot void(void) for component A"},
        {"useless arguments", R"(<signal_dispatcher title="D" slot_transfered="SignalAllInt" arguments="1"/>)",
         "SignalDispatcher D: \"arguments\" are useless for slot SignalAllInt"},
        {"two children", R"(<signal_dispatcher title="D" slot_transfered="Void_AddIdx"><target/><target/></signal_dispatcher>)",
         "The SignalDispatcher D cannot have more than one child for slot Void_AddIdx"},
        {"no count", R"(<signal_dispatcher title="D" slot_transfered="And"><target/></signal_dispatcher>)",
         "SignalDispatcher D: slot And requires a 'nb-generated-slots' attribute"},
        {"no child", R"(<signal_dispatcher title="D" slot_transfered="Or" nb-generated-slots="1"/>)",
         "The SignalDispatcher D must have at least one child for slot Or"},
        {"no arguments", R"(<signal_dispatcher title="D" slot_transfered="ReindexVoid"/>)",
         "SignalDispatcher D: must have an \"arguments\" attribute for slot ReindexVoid"},
        {"empty argument", R"(<signal_dispatcher title="D" slot_transfered="ReindexVoid" arguments="3,,1"/>)",
         "SignalDispatcher D: bad argument \"\"  for ReindexVoid. Expected integer or \"_\"."},
        {"signed argument", R"(<signal_dispatcher title="D" slot_transfered="ReindexInt2" arguments="-1"/>)",
         "SignalDispatcher D: bad argument \"-1\"  for ReindexInt2. Expected integer or \"_\"."},
        {"drop without child", R"(<signal_dispatcher title="D" slot_transfered="DropInt"/>)",
         "The SignalDispatcher D must have exactly one child for slot DropInt"},
        {"drop with count", R"(<signal_dispatcher title="D" slot_transfered="DropStringInt" nb-generated-slots="1"/>)",
         "SignalDispatcher D: slot DropStringInt doesn't use 'nb-generated-slots' attribute."},
        {"unknown mode", R"(<signal_dispatcher title="D" slot_transfered="Everything"/>)",
         "The SignalDispatcher D cannot handle slot Everything"},
    };
    for (const BrokenGui& c : cases)
        EXPECT_EQ(ErrorOf(c.actions), c.error) << c.label;
}

TEST_F(SignalDispatcherTest, ACallAfterItsTargetsWentReachesNothing)
{
    ASSERT_TRUE(BuildFixture("signal_dispatcher.xml")) << Error();
    auto& widths = *Action<SignalDispatcher>("Widths");
    UI::SmartComponent* b = C("B");
    // The pointer was fetched above because the name goes first; after this line B can no longer
    // be found through the context.
    mBuilder->GetContext().mComponents.erase("B");
    mRoot->RemoveOwnedChild(b);
    CallSlot<void(int, int)>(widths, "TransfertIntToChildren", 5, 1);
    // "Pick" sends to B as well, so its entry 0, which set a width of 3 in the fixture test, must
    // now find no target. Index 0 of "Widths" still reaches A, which shows that losing one child
    // leaves the other connected.
    CallSlot<void(int)>(*Action<SignalDispatcher>("Pick"), "ReindexVoid", 0);
    CallSlot<void(int, int)>(widths, "TransfertIntToChildren", 5, 0);
    EXPECT_EQ(C("A")->getWidth(), 5);
    // Every component gone, then the dispatchers: nothing is called.
    mRoot->DeleteOwnedChildren();
    // "Heights" also feeds And_0 of "Both", an action that is still alive. It is the first call
    // there, so a result of 0 is due to C, which has gone too: the chain has to end quietly at its
    // second link.
    CallSlot<void(int)>(*Action<SignalDispatcher>("Heights"), "SignalAllInt", 3);
    CallSlot<void()>(*Action<SignalDispatcher>("Each"), "Void_AddIdx_0");
    mBuilder.reset();
    // And the other order: a recorder that goes before its dispatcher.
    auto recorder = std::make_unique<SlotRecorder>();
    // The dispatcher is handed a plain pointer and the unique_ptr stays the owner, so the reset
    // below really ends the recorder while the dispatcher still lists it.
    auto dispatcher = Make("SignalAllInt", 0, "", {recorder.get()}, "int");
    recorder.reset();
    CallSlot<void(int)>(*dispatcher, "SignalAllInt", 1);
}

} // namespace
} // namespace Velquin::Testing
