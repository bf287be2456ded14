// Parameter binding: a widget bound through IViewControlled to the tests' parameter table follows the road
// of a value; entries, current parameter and rebinding; the parameter signals and slots by name; tooltip
// lines; discreteness checks and every failure.
#include "BindingTestSupport.h"
#include "UiTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::DeclarativeUI {
namespace {

using Testing::TestController;
using Testing::TestGenerator;
using Testing::TestParamTable;
using Testing::TestWidget;
using Testing::ThrownMessage;
using Ids = std::vector<std::int32_t>;
using Texts = std::vector<std::string>;

class Binding : public ::testing::Test
{
protected:
    Binding()
    {
        // Every parameter starts at 0.25, so a value still at 0.25 later shows that a call left
        // that parameter alone.
        for (std::int32_t id : {3, 7, 9, 12})
            table.Add(id, "P" + std::to_string(id), 0.25f);
        // An item list makes a parameter discrete. With five items, 9 moves in steps of 1 / (5 -
        // 1) = 0.25; 12 has a single item and so no step at all; 3 and 7 have no list and fail the
        // discreteness checks.
        table.Get(9).items = {"a", "b", "c", "d", "e"};
        table.Get(12).items = {"only"};
        table.Get(7).defaultValue = 0.75f;
        table.Get(9).defaultValue = 0.5f;
    }

    // The generator keeps working on this table, so the table must be constructed before it and
    // outlive it.
    TestParamTable table;
    TestGenerator generator{table};
};

TEST_F(Binding, RoadOfAValueCallsTheEditingViewBackOnceAndEveryOtherViewThroughItsListener)
{
    TestWidget knob(&generator, 7);
    TestWidget mirror(&generator, 7, "mirror");
    // Both widgets write into the table's own journal, which puts sets and updates in one sequence
    // and makes their relative order testable.
    knob.journal = &table.journal;
    mirror.journal = &table.journal;

    IParameterController* controller = knob.GetParameterController(7);
    ASSERT_TRUE(controller->BeginEdit());
    knob.SetParamValue(7, 0.5f, true);
    ASSERT_TRUE(controller->EndEdit());

    // The listener runs inside the set: the mirror hears of it first, the editing view once, after it.
    EXPECT_EQ(table.journal, (Texts{"begin 7", "set 7 0.5 notify", "update 7", "update 7", "end 7"}));
    // The two "update 7" lines in the journal do not say which widget wrote them. The lists kept
    // by each widget show that it was one call each.
    EXPECT_EQ(knob.updates, (Ids{7}));
    EXPECT_EQ(mirror.updates, (Ids{7}));
    EXPECT_EQ(table.Get(7).value, 0.5f);

    // Without notify the editing view is not called back; the other view still is.
    knob.SetParamValue(7, 0.125f, false);
    // The editing view asked for no callback, so its list stays at one, while the mirror's
    // listener adds a second update.
    EXPECT_EQ(knob.updates, (Ids{7}));
    EXPECT_EQ(mirror.updates, (Ids{7, 7}));

    // A change from elsewhere (host, preset, undo) reaches each view once; a shown-only value as a value.
    table.SetValue(2, 7, 0.9f);
    EXPECT_EQ(knob.updates, (Ids{7, 7}));
    EXPECT_EQ(mirror.updates, (Ids{7, 7, 7}));
    table.SetValue(Testing::kDisplayValueKind, 7, 0.3f);
    EXPECT_EQ(knob.shownValues, (std::vector<std::pair<std::int32_t, float>>{{7, 0.3f}}));
    // The display value arrived in shownValues alone; it did not count as a further model update.
    EXPECT_EQ(knob.updates, (Ids{7, 7}));
}

TEST_F(Binding, AMacroParameterDrivesTheActiveEntries)
{
    table.Add(77, "Macro");
    TestWidget knob(&generator, Ids{7, 9, 3});
    // Entry 0 is active from construction, so this adds entry 2 (id 3) to it and leaves entry 1
    // (id 9) inactive.
    knob.SetParamActive(2, 1);
    // The generator returns a raw pointer; wrapping it in unique_ptr hands the controller over to
    // the widget.
    knob.SetMacroController(
        std::unique_ptr<IParameterController>(generator.CreateParameterController(77, &knob, &knob)));
    // Cleared so that the list checked at the end holds just what the macro's change causes.
    knob.updates.clear();
    table.SetValue(2, 77, 0.4f);
    EXPECT_EQ(table.Get(7).value, 0.4f);
    EXPECT_EQ(table.Get(3).value, 0.4f);
    EXPECT_EQ(table.Get(9).value, 0.25f);
    // The updates come in entry order, 7 before 3, and name the driven parameters; the macro's own
    // id 77 is not among them.
    EXPECT_EQ(knob.updates, (Ids{7, 3}));
}

TEST_F(Binding, OneParameterIsTheOnlyActiveEntryAndAnswersForAnyId)
{
    TestWidget knob(&generator, 7);
    ASSERT_EQ(knob.GetEntries().size(), 1u);
    EXPECT_TRUE(knob.GetEntries()[0].active);
    // -1 means that no index has been selected yet, although entry 0 is already active.
    EXPECT_EQ(knob.GetCurrentIndex(), -1);
    // With a single entry the id is not compared: neither 12345 nor the id 3 used below is bound
    // here, and both are answered by parameter 7.
    EXPECT_EQ(knob.GetParameterController(12345), knob.GetEntries()[0].controller.get());
    EXPECT_EQ(knob.GetParamName(3), "P7");
    EXPECT_EQ(knob.GetParamDisplayName(3), "Live P7");
    EXPECT_EQ(knob.GetParamValueAsString(7), "0.250000");
    EXPECT_EQ(knob.GetParamDefaultValue(7), 0.75f);
    EXPECT_EQ(knob.GetDisplayName(7), "Live P7");
    knob.SetDisplayNameOverride("Cutoff");
    EXPECT_EQ(knob.GetDisplayName(7), "Cutoff");
    // Each entry's learn state starts empty.
    const MidiAssignable& midi = knob.GetEntries()[0].midi;
    EXPECT_EQ(midi.mCC, -1);
    EXPECT_EQ(midi.mChannel, -1);
    EXPECT_EQ(midi.GetOwner(), nullptr);
    EXPECT_EQ(midi.GetCCLabel(), nullptr);
}

TEST_F(Binding, SelectingAnIndexMakesItCurrentForEveryIdTakingCall)
{
    TestWidget knob(&generator, Ids{7, 9});
    // Selecting moves the active flag instead of adding one: entry 0 loses it, entry 1 gets it,
    // and id 9 is refreshed.
    knob.SelectParamIndex(1);
    EXPECT_FALSE(knob.GetEntries()[0].active);
    EXPECT_TRUE(knob.GetEntries()[1].active);
    EXPECT_EQ(knob.GetCurrentIndex(), 1);
    EXPECT_EQ(knob.updates, (Ids{9}));
    // Id 7 is bound here as entry 0, yet the answer comes from the selected entry 1. After a
    // selection the current index decides, not the id passed in.
    EXPECT_EQ(knob.GetParamName(7), "P9");

    // A second selection refreshes the newly active entry, then the selected one.
    knob.updates.clear();
    knob.SelectParamIndex(0);
    EXPECT_EQ(knob.updates, (Ids{7, 7}));
}

TEST_F(Binding, SelectedIndexesOutsideTheEntriesAreClamped)
{
    TestWidget low(&generator, Ids{7, 9, 3});
    low.SelectParamIndex(-5);
    EXPECT_EQ(low.GetCurrentIndex(), 0);
    EXPECT_EQ(low.updates, (Ids{7}));

    TestWidget high(&generator, Ids{7, 9, 3});
    high.SelectParamIndex(3);
    // Index 3 is one past the end. The current index and the refresh use the last entry, 2 (id 3),
    // but no entry is left active, so a valid current index does not imply an active entry.
    EXPECT_EQ(high.GetCurrentIndex(), 2);
    for (const ParamControllerEntry& entry : high.GetEntries())
        EXPECT_FALSE(entry.active);
    EXPECT_EQ(high.updates, (Ids{3}));
}

TEST_F(Binding, ValueSettersActOnTheirEntriesInOrder)
{
    TestWidget knob(&generator, Ids{3, 7, 9});
    // Entries 0 and 2 (ids 3 and 9) are now active. Id 7 between them stays inactive and must be
    // skipped by the calls that act on active entries.
    knob.SetParamActive(2, 1);
    table.journal.clear();
    knob.SetValueOnActive(0.5f, true);
    EXPECT_EQ(table.journal, (Texts{"set 3 0.5 notify", "set 9 0.5 notify"}));
    EXPECT_EQ(table.Get(7).value, 0.25f);

    table.journal.clear();
    // The item index becomes a normalised value by dividing by the number of items less one: 2 /
    // (5 - 1) = 0.5. For one item that divisor would be 0, so the value is 0 whatever index is
    // given.
    knob.SetDiscreteParamValue(9, 2, true);
    TestWidget single(&generator, 12);
    single.SetDiscreteParamValue(12, 5, false); // one item: 0
    EXPECT_EQ(table.journal, (Texts{"set 9 0.5 notify", "set 12 0"}));

    table.journal.clear();
    // The reset covers inactive entries too, which is why 7 is set here. Each gets its own
    // default; 3 was given none by the fixture and goes to 0.
    knob.ResetToDefault(false);
    EXPECT_EQ(table.journal, (Texts{"set 3 0", "set 7 0.75", "set 9 0.5"}));

    const std::string bytes = "abc";
    table.journal.clear();
    // A journal line for data holds the id and the byte count. SetDataOnActive skips the inactive
    // 7, whereas SetParamData picks its entry by id, active or not, and passes on only the 2 bytes
    // it was told of.
    knob.SetDataOnActive(bytes.data(), bytes.size(), false);
    knob.SetParamData(7, bytes.data(), 2, true);
    EXPECT_EQ(table.journal, (Texts{"data 3 3", "data 9 3", "data 7 2 notify"}));
}

TEST_F(Binding, RebindingKeepsEntriesAndRefreshesInIdOrder)
{
    // Id 12 is bound twice on purpose: both entries are kept, and a full refresh sorts by id
    // without merging them, giving 3, 12, 12.
    TestWidget knob(&generator, Ids{12, 3, 12});
    knob.RefreshAllParams();
    EXPECT_EQ(knob.updates, (Ids{3, 12, 12}));

    knob.updates.clear();
    knob.SetParamIdForIndex(1, 9);
    EXPECT_EQ(knob.GetEntries()[1].paramId, 9);
    EXPECT_EQ(knob.GetEntries()[1].controller->GetParamId(), 9);
    // Rebinding refreshes the changed entry alone; the two entries on 12 are not touched.
    EXPECT_EQ(knob.updates, (Ids{9}));
    // The rebound controller now hears parameter 9.
    knob.updates.clear();
    table.SetValue(2, 9, 0.1f);
    table.SetValue(2, 3, 0.1f);
    // The change of parameter 3 leaves no trace, so the controller has stopped listening to its
    // old id as well as started on the new one.
    EXPECT_EQ(knob.updates, (Ids{9}));

    knob.updates.clear();
    // The callback gets the entry index and its result is added to the id: 12 + 0 = 12, 9 + 100 =
    // 109, 12 + 200 = 212. The fixture adds no parameter 109 or 212, and the widget is refreshed
    // for them all the same.
    knob.ShiftParamIds([](std::size_t i) { return static_cast<std::int32_t>(i) * 100; });
    EXPECT_EQ(knob.GetParamIdFromIdx(std::size_t{2}), 212);
    EXPECT_EQ(knob.updates, (Ids{12, 109, 212}));
}

TEST_F(Binding, UnboundIndexesAndIdsAreLoggedAndAnswerMinusOne)
{
    // The capture has to exist before the lookups, because their log lines are read back from it
    // below.
    Testing::LogCapture log("gui debug\n");
    TestWidget knob(&generator, Ids{7, 9});
    EXPECT_EQ(knob.GetParamIdFromIdx(2), -1);
    EXPECT_EQ(knob.GetParamIdFromIdx(-1), -1);
    EXPECT_EQ(knob.GetParamIdxFromId(4), -1);
    EXPECT_EQ(knob.GetParamIdxFromId(9), 1);
    // A failed lookup does not throw: it returns -1 and leaves one log line with the index asked
    // for and the number of entries.
    EXPECT_EQ(log.Matching("Cannot find index 2 on the parameter controller list (size:2)").size(), 1u);
    EXPECT_EQ(log.Matching("Cannot find index -1 on the parameter controller list (size:2)").size(), 1u);
    const auto id = log.Matching("Cannot find param id 4 on the parameter controller list (size:2)");
    ASSERT_EQ(id.size(), 1u);
    EXPECT_NE(id[0].find(Testing::LogCapture::LevelField(CLog::kError)), std::string::npos);
    EXPECT_NE(id[0].find("GetParamIdxFromId"), std::string::npos);
}

TEST_F(Binding, FailuresThrowTheirMessages)
{
    TestWidget knob(&generator, Ids{7, 9});
    struct Case
    {
        const char* what;
        std::function<void()> call;
        std::string message;
    };
    // The rows share one knob and must run in this order. "not discrete" needs id 7 to pick its
    // entry, which works only until "wrong steps" selects index 1. The last row destroys the
    // controller of entry 1, so no later row could use that entry.
    const std::vector<Case> cases = {
        {"no generator", [] { TestWidget w(nullptr, 7, "dial"); },
         "Init failed, ParameterController Generator is null for component dial"},
        {"no ids", [this] { TestWidget w(&generator, Ids{}, "dial"); },
         "Init failed, no param id defined for componentdial"},
        {"not discrete", [&] { knob.CheckParamIsDiscrete(7); },
         "IViewControlled - The parameter P7(attached to knob) should be discrete but isn't, maybe you forgot to "
         "assign an item list for this parameter."},
        {"wrong steps", [&] { knob.SelectParamIndex(1); knob.CheckDiscreteValueCount(9, 4); },
         "IViewControlled - The parameter P9(attached to knob) have 5 discrete values but this not match to the "
         "component nb values (4)"},
        {"entry without controller", [&] { knob.GetEntries()[1].controller.reset(); knob.GetParameterController(9); },
         "An IViewControlled does not have its IParameterController param_id 9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThrownMessage(c.call), c.message) << c.what;
}

TEST_F(Binding, ParameterSignalsAreMadeOnRequestAndCarryTheShownValue)
{
    TestWidget knob(&generator, 7);
    TestWidget follower(&generator, 9, "follower");
    EXPECT_EQ(knob.Supplier(), &knob);

    // Declared after both widgets, so the connector is destroyed before either end of the
    // connection.
    SignalConnector connector(&knob, &follower);
    // The signal does not have to exist beforehand: asking for it by name creates it on the knob,
    // and the slot is created on the follower in the same way.
    ASSERT_TRUE(connector.Connect("ParameterValueChanged", "SetParamValue"));
    // The second lookup finds the signal registered: it is made once.
    SignalSlotEntry entry;
    ASSERT_TRUE(knob.GetSignal("ParameterValueChanged", entry));
    // Keeps the first pointer, since the next lookup writes into the same entry. Equal pointers
    // prove that no second signal was made, which would have left the existing connection on the
    // old one.
    const boost::any first = entry.value;
    ASSERT_TRUE(knob.GetSignal("ParameterValueChanged", entry));
    EXPECT_EQ(boost::any_cast<boost::signals2::signal<void(double)>*>(entry.value),
              boost::any_cast<boost::signals2::signal<void(double)>*>(first));

    // The notify flag matters: it calls the knob's view back, the view emits its value, and the
    // follower's slot writes 0.5 to parameter 9.
    knob.SetParamValue(7, 0.5f, true);
    EXPECT_EQ(table.Get(9).value, 0.5f);

    // The recorder's slots write to these two vectors by reference, so they are declared before
    // it.
    std::vector<std::pair<int, float>> withId;
    std::vector<int> steps;
    Slots recorder;
    recorder.RegisterSlot<void(int, float)>("withId", [&](int id, float v) { withId.emplace_back(id, v); });
    recorder.RegisterSlot<void(int)>("step", [&](int k) { steps.push_back(k); });
    SignalConnector toRecorder(&follower, &recorder);
    ASSERT_TRUE(toRecorder.Connect("ParameterValueChangedWithParamId", "withId"));
    ASSERT_TRUE(toRecorder.Connect("DiscreteParameterValueChanged", "step"));
    // The same change arrives in two forms: as id and value (9, 0.75), and as an item index, 0.75
    // * (5 - 1) = 3.
    follower.SetParamValue(9, 0.75f, true);
    EXPECT_EQ(withId, (std::vector<std::pair<int, float>>{{9, 0.75f}}));
    EXPECT_EQ(steps, (std::vector<int>{3}));

    EXPECT_FALSE(knob.GetSignal("NoSuchSignal", entry));

    // Asked again directly, the view keeps the signal the component registered and stays connected.
    ASSERT_TRUE(knob.IViewControlled::CreateSignal(&knob, "ParameterValueChanged"));
    knob.SetParamValue(7, 0.125f, true);
    EXPECT_EQ(table.Get(9).value, 0.125f);
}

TEST_F(Binding, ParameterSlotsActOnTheView)
{
    TestWidget knob(&generator, Ids{3, 7, 9});
    Signals source;
    // Each signal carries the argument list of the slot it is paired with below; the signals are
    // registered by address and emitted directly by the test.
    boost::signals2::signal<void(int)> index;
    boost::signals2::signal<void(int, int)> pair;
    boost::signals2::signal<void(const std::string&)> text;
    boost::signals2::signal<void(double)> value;
    boost::signals2::signal<void()> bang;
    boost::signals2::signal<void()> bangFirst;
    boost::signals2::signal<void()> select;
    boost::signals2::signal<void()> unselect;
    boost::signals2::signal<void(int, int)> rebind;
    source.RegisterSignal("index", &index);
    source.RegisterSignal("pair", &pair);
    source.RegisterSignal("text", &text);
    source.RegisterSignal("value", &value);
    source.RegisterSignal("all", &bang);
    source.RegisterSignal("first", &bangFirst);
    source.RegisterSignal("select", &select);
    source.RegisterSignal("unselect", &unselect);
    source.RegisterSignal("rebind", &rebind);
    SignalConnector connector(&source, &knob);
    for (const auto& [signal, slot] : std::vector<std::pair<const char*, const char*>>{
             {"index", "SwitchParam"},
             {"pair", "Parameter_NotifyIdx"},
             {"text", "ResetParam"},
             {"value", "SetParamValue"},
             {"all", "Parameter_NotifyAll"},
             {"first", "Parameter_NotifyFirst"},
             {"select", "SelectControllerForAssignment"},
             {"unselect", "UnselectControllerForAssignment"},
             {"rebind", "SetParamIdForIndex"}})
        ASSERT_TRUE(connector.Connect(signal, slot)) << slot;

    // Reads the flags afresh at each call, so one lambda serves after every signal.
    auto active = [&] {
        std::vector<bool> flags;
        for (const ParamControllerEntry& entry : knob.GetEntries())
            flags.push_back(entry.active);
        return flags;
    };
    bang();
    EXPECT_EQ(active(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(knob.updates.empty()); // nothing refreshed
    bangFirst();
    // Notifying the first entry also switches the others off; it does not just add entry 0.
    EXPECT_EQ(active(), (std::vector<bool>{true, false, false}));

    // The arguments are entry index and state: entry 2 is switched on and entry 0 keeps its flag.
    pair(2, 1);
    EXPECT_EQ(active(), (std::vector<bool>{true, false, true}));
    table.journal.clear();
    // This slot writes 0 to the active entries, not their defaults: 9 has the default 0.5 and
    // still gets 0. ResetToDefault differs in both value and reach.
    text("ignored");
    value(0.25);
    EXPECT_EQ(table.journal, (Texts{"set 3 0 notify", "set 9 0 notify", "set 3 0.25 notify", "set 9 0.25 notify"}));

    index(1);
    EXPECT_EQ(knob.GetCurrentIndex(), 1);
    EXPECT_EQ(active(), (std::vector<bool>{false, true, false}));

    table.journal.clear();
    // Selecting for assignment goes to every entry, although index(1) has left only entry 1
    // active.
    select();
    unselect();
    EXPECT_EQ(table.journal, (Texts{"select 3 notify", "select 7 notify", "select 9 notify", "unselect 3 notify",
                                    "unselect 7 notify", "unselect 9 notify"}));

    // The first argument is the entry index, the second the new parameter id.
    rebind(0, 12);
    EXPECT_EQ(knob.GetEntries()[0].paramId, 12);

    SignalSlotEntry entry;
    EXPECT_FALSE(knob.GetSlot("NoSuchSlot", entry));
}

// A binding without a component offers no signal and no slot.
class Headless : public IViewControlled
{
public:
    // The null component is the point here: the parameter is bound as usual, but there is nothing
    // to supply signals or slots for.
    explicit Headless(IParameterControllerGenerator* generator) : IViewControlled(generator, 7, nullptr) {}
    void UpdateViewFromModel(std::int32_t) override {}
};

TEST_F(Binding, WithoutComponentNoNameIsSupplied)
{
    Headless view(&generator);
    Signals signals;
    Slots slots;
    for (const char* name : {"ParameterValueChanged", "ParameterValueChangedWithParamId",
                             "DiscreteParameterValueChanged"})
        EXPECT_FALSE(view.CreateSignal(&signals, name)) << name;
    for (const char* name : {"SwitchParam", "ResetParam", "SetParamValue", "Parameter_NotifyAll",
                             "Parameter_NotifyFirst", "Parameter_NotifyIdx", "SetParamIdForIndex",
                             "UnselectControllerForAssignment", "SelectControllerForAssignment"})
        EXPECT_FALSE(view.CreateSlot(&slots, name)) << name;
    // The failure text needs a component name and falls back to "None" when there is no component.
    EXPECT_EQ(ThrownMessage([&] { view.CheckParamIsDiscrete(7); }),
              "IViewControlled - The parameter P7(attached to None) should be discrete but isn't, maybe you forgot "
              "to assign an item list for this parameter.");
}

TEST_F(Binding, TooltipLinesNameTheParameterAndItsText)
{
    TestWidget knob(&generator, Ids{7, 9});
    // Set after the widget was built, so the description has to be read when the tooltip lines are
    // asked for.
    table.Get(7).textDesc = "Filter cutoff";
    // Two blank lines are put in first to show that the call replaces the contents instead of
    // appending.
    std::vector<TooltipEntry> lines{TooltipEntry{}, TooltipEntry{}};
    knob.AddTooltipEntries(lines);
    // Two parameters are bound, but only the active one, 7, gets a line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].id, 7);
    EXPECT_EQ(lines[0].name, "Live P7");
    EXPECT_EQ(lines[0].text, "25%");
    EXPECT_EQ(lines[0].colour, 0x00FFFFFFu);
    EXPECT_EQ(lines[0].flags, 0u);

    knob.SetDisplayNameOverride("Cutoff");
    // This variant gives a line without a parameter: id -1, the overriding name, and the
    // description in place of the value text.
    knob.AddIndexedTooltipEntries(lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].id, -1);
    EXPECT_EQ(lines[0].name, "Cutoff");
    EXPECT_EQ(lines[0].text, "Filter cutoff");
}

TEST_F(Binding, TheComponentForgetsTheBindingThatGoes)
{
    auto widget = std::make_unique<TestWidget>(&generator, 7);
    {
        // A second binding of the same component replaces the first as its supplier, and takes it away.
        struct Extra : IViewControlled
        {
            Extra(IParameterControllerGenerator* g, juce::Component* c) : IViewControlled(g, 9, c) {}
            void UpdateViewFromModel(std::int32_t) override {}
        } extra(&generator, widget.get());
        EXPECT_EQ(widget->Supplier(), &extra);
    }
    // The supplier is cleared, not handed back to the widget's own first binding, although that
    // one is still alive.
    EXPECT_EQ(widget->Supplier(), nullptr);
    // The table outlives the widget here. A listener left behind would be called on a destroyed
    // object by the next change.
    widget.reset();
    // Its controllers stopped listening with it.
    table.SetValue(2, 7, 0.5f);
}

TEST_F(Binding, ASmartComponentWidgetSuppliesItsParameterSignalsAndSlotsByName)
{
    struct SmartKnob : SmartComponent, IViewControlled
    {
        // SmartComponent is the first base and so is fully constructed when the binding base
        // receives "this" as its component.
        SmartKnob(IParameterControllerGenerator* g, std::int32_t id)
            : SmartComponent("knob"), IViewControlled(g, id, this)
        {
        }
        void UpdateViewFromModel(std::int32_t id) override
        {
            // The pointer is tested because an update may come before anyone has asked for this
            // signal by name.
            if (mParameterValueChanged)
                (*mParameterValueChanged)(GetParameterController(id)->GetValue());
        }
    };
    SmartKnob knob(&generator, 7);
    TestWidget follower(&generator, 9, "follower");

    SignalConnector connector(&knob, &follower);
    ASSERT_TRUE(connector.Connect("ParameterValueChanged", "SetParamValue"));
    // The notify flag leads to UpdateViewFromModel(7), which emits the controller's value 0.5; the
    // follower's slot then writes it to parameter 9.
    knob.SetParamValue(7, 0.5f, true);
    EXPECT_EQ(table.Get(9).value, 0.5f);

    // Its slots too (another source: both ways would echo for ever).
    TestWidget source(&generator, 3, "source");
    SignalConnector back(&source, &knob);
    ASSERT_TRUE(back.Connect("ParameterValueChanged", "SetParamValue"));
    // Parameter 3 changes first, and the source's signal carries 0.25 into the knob's slot, which
    // writes it to parameter 7.
    source.SetParamValue(3, 0.25f, true);
    EXPECT_EQ(table.Get(7).value, 0.25f);
}

} // namespace
} // namespace Velquin::JuceVelquinLib::DeclarativeUI
