// The modulation manager on its fixture (3 sources, 4 destination faders): a selected source rebinds the
// destinations to its cells and a drag edits that cell; a selected destination rebinds the source widgets,
// colours the buttons and reports the assigned sources (sidechains included, a value past the sources
// ignored); hover previews on their timers; the only-one-source click; the remove menu, also answered after
// the manager went; group slots and signals; a cell of a kind without its first id; the creation errors.
#include "ModulationTestSupport.h"

#include "jucevelquinlib/src/actions/ModulationManager.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "platform/tests/MessageLoop.h"
#include "jucevelquinlib/src/widgets/ButtonControlled.h"
#include "jucevelquinlib/src/widgets/ModulationManagerDest.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ButtonControlled;
using JuceVelquinLib::ModulationManager;
using JuceVelquinLib::ModulationManagerDest;

// Each bank below takes 12 consecutive ids, 3 sources by 4 destinations, so the amounts are 100 to
// 111 and the next bank starts clear of them at 120.
constexpr std::int32_t kCurrentSrc = 1;
constexpr std::int32_t kCurrentDest = 2;
constexpr std::int32_t kAmount = 100;    // + 3 x d + s
constexpr std::int32_t kActivated = 120;
constexpr std::int32_t kSidechain = 140;
constexpr std::int32_t kScAmount = 160;
// ARGB with full alpha, the form in which getARGB returns a button's colour.
constexpr std::uint32_t kAssignedColour = 0xFFFF8000u;
constexpr std::uint32_t kDefaultColour = 0xFF808080u;

// Both indices count from 0, while the widget titles count from 1. Source 1 on destination 2 is
// 100 + 3 x 2 + 1 = 107 in the amount bank. A source index of 3 would land on the next
// destination's first cell.
std::int32_t Cell(std::int32_t first, std::int32_t s, std::int32_t d)
{
    return first + 3 * d + s;
}

class ModulationManagerTest : public ModulationFixture
{
protected:
    void SetUp() override
    {
        ModulationFixture::SetUp();
        // The item count sets the step of the normalised value: four items are 1/3 apart and five
        // are 1/4 apart. Item 0 means no selection, so item k stands for index k - 1.
        AddParam(kCurrentSrc, "CurrentSrc").items = {"None", "LFO 1", "LFO 2", "Env"};
        AddParam(kCurrentDest, "CurrentDest").items = {"None", "Cutoff", "Reso", "Pan", "Level"};
        const char* bases[] = {"Cutoff", "Reso", "Pan", "Level"};
        // Ids 11 to 14 are the destinations' own values, which a modulation edit must leave alone.
        for (std::int32_t d = 0; d < 4; ++d)
            AddParam(11 + d, bases[d], 0.5f);
        for (std::int32_t i = 0; i < 12; ++i)
        {
            const std::string n = std::to_string(i);
            // 0.5 is the middle of the bipolar amount and counts as no modulation; tests move a
            // cell away from it to assign a source.
            AddParam(kAmount + i, "Amount" + n, 0.5f);
            AddParam(kActivated + i, "Act" + n, 1.0f);
            // One item past the sources: a value naming no source.
            AddParam(kSidechain + i, "Sc" + n).items = {"None", "LFO 1", "LFO 2", "Env", "Ext"};
            // Starts at 0 and not at the 0.5 that a removal writes, so the removal test can see
            // that write.
            AddParam(kScAmount + i, "ScAmt" + n, 0.0f);
        }
        // A single item gives a source selector with no sources, which the creation error cases
        // need.
        AddParam(3, "OneItem").items = {"None"};
    }

    // Values that the manager should find when it is created go into the table before this call.
    // It returns false when the XML fails to build or when "Mod" is not a modulation manager.
    bool BuildModulation()
    {
        if (!BuildFixture("modulation.xml"))
            return false;
        mod = Action<ModulationManager>("Mod");
        return mod != nullptr;
    }

    // The component must exist and be bound to parameters, as the cast is dereferenced unchecked.
    UI::IViewControlled& View(const std::string& name) const
    {
        return *dynamic_cast<UI::IViewControlled*>(mBuilder->GetContext().FindComponent(name));
    }
    ModulationManagerDest& Dest(std::int32_t d) const
    {
        return *dynamic_cast<ModulationManagerDest*>(Find<UI::SmartComponent>("Dest" + std::to_string(d + 1)));
    }
    // Reads the parameter an entry is bound to at this moment, which is how the tests observe a
    // rebind.
    std::int32_t Bound(const std::string& name, std::int32_t entry) { return View(name).GetParamIdFromIdx(entry); }
    std::int32_t DestAmount(std::int32_t d)
    {
        // The fader has several entries, its own parameter among them, so the widget is asked
        // which one carries the amount.
        return Bound("Dest" + std::to_string(d + 1), Dest(d).GetAmountParamIndex());
    }
    std::int32_t DestActivated(std::int32_t d)
    {
        return Bound("Dest" + std::to_string(d + 1), Dest(d).GetActivatedParamIndex());
    }
    // Source k (0 none) or destination k, as its button writes it.
    void SelectSource(std::int32_t k) { mTable.SetValue(0, kCurrentSrc, static_cast<float>(k) / 3.0f); }
    // Destination 3 of the five items is written as 3 / 4 = 0.75 and read back from the manager as
    // index 2.
    void SelectDest(std::int32_t k) { mTable.SetValue(0, kCurrentDest, static_cast<float>(k) / 4.0f); }
    std::uint32_t OffColour(const std::string& button) const
    {
        return Find<ButtonControlled>(button)->GetTextColourOff().getARGB();
    }
    // "assigned,s" for each report of "SrcAssignedToCurrentDst".
    void WatchAssigned()
    {
        // Needs a built manager. A failed assertion in here leaves this helper but not the test
        // that called it.
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(mod->GetSignal("SrcAssignedToCurrentDst", entry));
        // The any_cast throws unless the signal has exactly this signature. The lambda captures
        // the fixture, and the scoped connection, declared after `assigned`, is cut before that
        // vector is destroyed.
        mAssigned = boost::any_cast<boost::signals2::signal<void(int, int)>*>(entry.value)->connect(
            [this](int on, int s) { assigned.push_back(std::to_string(on) + "," + std::to_string(s)); });
    }
    // The pointer entering or leaving a component, as the component reports it.
    void Hover(bool enter, UI::SmartComponent* component)
    {
        // Calls the manager's listener methods directly, so no real pointer is involved. A preview
        // also needs timerCallback, which the tests call by hand instead of waiting for the delay.
        const juce::MouseEvent event = MouseEventAt(*component, 1.0f, 1.0f);
        if (enter)
            mod->onSmartComponentMouseEnter(component, event);
        else
            mod->onSmartComponentMouseExit(component, event);
    }
    static juce::ModifierKeys Right() { return juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier); }

    // Owned by the builder: it dangles as soon as mBuilder is reset.
    ModulationManager* mod = nullptr;
    std::vector<std::string> assigned;
    boost::signals2::scoped_connection mAssigned;
};

TEST_F(ModulationManagerTest, ASelectedSourceRebindsEveryDestinationToItsCellsAndADragEditsThatCell)
{
    // Written straight into the table before the build, so it reaches no controller and no
    // journal. It gives source 2 an amount on destination 1, which makes AnyModulated report 1
    // later on.
    mTable.Get(Cell(kAmount, 1, 0)).value = 0.8f;
    ASSERT_TRUE(BuildModulation()) << Error();
    SignalJournal signals;
    signals.Watch(*mod, "FocusedSrc");
    signals.Watch(*mod, "AnyModulated");
    // Each button selects its own source: (index + 1) / (n - 1).
    EXPECT_FLOAT_EQ(Find<ButtonControlled>("Src2")->mOnValue, 2.0f / 3.0f);
    // Sel3 has index 2 among five items: (2 + 1) / (5 - 1) = 0.75.
    EXPECT_FLOAT_EQ(Find<ButtonControlled>("Sel3")->mOnValue, 0.75f);

    // A destination is selected first so that choosing a source has something to clear. The
    // journal is emptied in between, which leaves only the writes caused by the source.
    SelectDest(1);
    mTable.journal.clear();
    SelectSource(2);
    EXPECT_EQ(mod->GetCurrentSource(), 1);
    for (std::int32_t d = 0; d < 4; ++d)
    {
        EXPECT_EQ(DestAmount(d), Cell(kAmount, 1, d)) << d;
        EXPECT_EQ(DestActivated(d), Cell(kActivated, 1, d)) << d;
    }
    // Choosing a source clears the destination, as a gesture of its own.
    EXPECT_EQ(Writes(kCurrentDest), (std::vector<std::string>{"begin 2", "set 2 0 notify", "end 2"}));
    EXPECT_EQ(mod->GetCurrentDestination(), -1);
    // Dest1 shows a modulation: the group signal over Dest1 and Dest2 says so.
    EXPECT_EQ(signals.Take(), (std::vector<std::string>{"AnyModulated(1)", "FocusedSrc(2)"}));

    // A drag on Dest2 edits the cell of source 2 on destination 2.
    mTable.journal.clear();
    // Destination 2 under source 2 is cell 100 + 3 x 1 + 1 = 104, the id expected in the gesture.
    Drag(*Find<UI::SmartComponent>("Dest2"), 100.0f, 70.0f);
    const std::vector<std::string> writes = Writes(Cell(kAmount, 1, 1));
    // A begin, at least one set and an end. This must be an assertion that stops the test, because
    // front() and back() are undefined on an empty vector.
    ASSERT_GE(writes.size(), 3u);
    EXPECT_EQ(writes.front(), "begin 104");
    EXPECT_EQ(writes.back(), "end 104");
    EXPECT_GT(Value(Cell(kAmount, 1, 1)), 0.5f);
    // Parameter 12 is the fader's own value; the drag must edit the modulation cell and leave this
    // one.
    EXPECT_EQ(Value(12), 0.5f);
    // The pointer left a source button just before: the restoring refresh mid-drag keeps the one gesture.
    mTable.journal.clear();
    auto* dest2 = Find<UI::SmartComponent>("Dest2");
    Hover(true, Find<UI::SmartComponent>("Src2"));
    Hover(false, Find<UI::SmartComponent>("Src2"));
    dest2->mouseDown(MouseEventAt(*dest2, 10.0f, 100.0f));
    dest2->mouseDrag(MouseEventAt(*dest2, 10.0f, 90.0f));
    // The hover timer fires between the drag and the release, while the gesture is open. If the
    // refresh closed and reopened the binding, the counts below would show a second begin and end.
    mod->timerCallback(ModulationManager::kSourceHoverTimer);
    dest2->mouseUp(MouseEventAt(*dest2, 10.0f, 80.0f));
    const std::vector<std::string> held = Writes(Cell(kAmount, 1, 1));
    EXPECT_EQ(std::count(held.begin(), held.end(), "begin 104"), 1);
    EXPECT_EQ(std::count(held.begin(), held.end(), "end 104"), 1);
    // Throws away what the hover and the drag reported, so the next Take shows the slot's signal
    // alone.
    signals.Take();

    // "NotifyFocusedSrc" repeats the focus; "UnselectModSrc" clears the source as a gesture, and every
    // destination stops showing a modulation.
    CallSlot<void()>(*mod, "NotifyFocusedSrc");
    EXPECT_EQ(signals.Take(), (std::vector<std::string>{"FocusedSrc(2)"}));
    mTable.journal.clear();
    CallSlot<void()>(*mod, "UnselectModSrc");
    EXPECT_EQ(Writes(kCurrentSrc), (std::vector<std::string>{"begin 1", "set 1 0 notify", "end 1"}));
    EXPECT_EQ(mod->GetCurrentSource(), -1);
    // The signal counts sources from 1 and uses 0 for none, whereas GetCurrentSource counts from 0
    // and uses -1.
    EXPECT_EQ(signals.Take(), (std::vector<std::string>{"AnyModulated(0)", "FocusedSrc(0)"}));
}

TEST_F(ModulationManagerTest, ASelectedDestinationRebindsTheSourceWidgetsColoursTheButtonsAndReportsTheSources)
{
    mTable.Get(Cell(kAmount, 1, 2)).value = 0.8f;
    // Source 1's sidechain on destination 3 names Env with an amount; source 3's names past the sources.
    mTable.Get(Cell(kSidechain, 0, 2)).value = 0.75f;
    // With five items 0.75 is item 3, Env, which is source index 2. The 1.0 two lines down is item
    // 4, which would be index 3, and the sources end at 2.
    mTable.Get(Cell(kScAmount, 0, 2)).value = 0.4f;
    mTable.Get(Cell(kSidechain, 2, 2)).value = 1.0f;
    mTable.Get(Cell(kScAmount, 2, 2)).value = 0.4f;
    ASSERT_TRUE(BuildModulation()) << Error();
    WatchAssigned();
    // Makes a source current, so that the destination chosen below has one to clear.
    SelectSource(1);
    mTable.journal.clear();

    SelectDest(3);
    EXPECT_EQ(mod->GetCurrentDestination(), 2);
    for (std::int32_t s = 0; s < 3; ++s)
    {
        // The widgets are numbered from 1 and the cells from 0: "Amt2" belongs to s = 1 and must
        // end up on 100 + 3 x 2 + 1 = 107.
        const std::string n = std::to_string(s + 1);
        EXPECT_EQ(Bound("Amt" + n, 0), Cell(kAmount, s, 2)) << s;
        EXPECT_EQ(Bound("Sc" + n, 0), Cell(kSidechain, s, 2)) << s;
        EXPECT_EQ(Bound("ScAmt" + n, 0), Cell(kScAmount, s, 2)) << s;
        EXPECT_EQ(Bound("On" + n, 0), Cell(kActivated, s, 2)) << s;
    }
    EXPECT_EQ(OffColour("Src1"), kDefaultColour);
    EXPECT_EQ(OffColour("Src2"), kAssignedColour);
    // Source 3 is reported as assigned, because source 1's sidechain names it, yet its button
    // keeps the default colour: its own amount on this destination is still 0.5.
    EXPECT_EQ(OffColour("Src3"), kDefaultColour);
    EXPECT_EQ(assigned, (std::vector<std::string>{"0,0", "1,1", "1,2"}));
    EXPECT_EQ(Writes(kCurrentSrc), (std::vector<std::string>{"begin 1", "set 1 0 notify", "end 1"}));
    EXPECT_EQ(mod->GetCurrentSource(), -1);

    // The amount knob of source 1 edits its cell: the button and the report follow.
    assigned.clear();
    // The slot gets the new value as an argument while the table still holds 0.5. The colour
    // follows the argument, but the expected report keeps "0,0" until the table itself changes
    // below.
    CallSlot<void(int, float)>(*mod, "SrcAmountChanged", Cell(kAmount, 0, 2), 0.3f);
    EXPECT_EQ(OffColour("Src1"), kAssignedColour);
    EXPECT_EQ(assigned, (std::vector<std::string>{"0,0", "1,1", "1,2"}));
    mTable.Get(Cell(kAmount, 0, 2)).value = 0.3f;
    assigned.clear();
    CallSlot<void(int, float)>(*mod, "SrcSCChanged", Cell(kSidechain, 0, 2), 0.0f);
    // Source 3 stays reported although the slot was passed 0, since the sidechain cell in the
    // table still holds 0.75.
    EXPECT_EQ(assigned, (std::vector<std::string>{"1,0", "1,1", "1,2"}));
    // Another destination's cell changes no report.
    assigned.clear();
    // This is cell 103, on destination index 1, while index 2 is the current one.
    CallSlot<void(int, float)>(*mod, "SrcAmountChanged", Cell(kAmount, 0, 1), 0.3f);
    EXPECT_TRUE(assigned.empty());
}

TEST_F(ModulationManagerTest, HoverPreviewsAfterFiftyMillisecondsOnlyWhenThePointerStays)
{
    ASSERT_TRUE(BuildModulation()) << Error();
    SignalJournal signals;
    signals.Watch(*mod, "FocusedSrc");
    signals.Watch(*mod, "HoveredDest");
    auto* src3 = Find<UI::SmartComponent>("Src3");

    // Entering starts the timer and rebinds nothing yet, which the check on DestAmount before the
    // first callback confirms.
    Hover(true, src3);
    EXPECT_TRUE(mod->isTimerRunning(ModulationManager::kSourceHoverTimer));
    EXPECT_EQ(mod->getTimerInterval(ModulationManager::kSourceHoverTimer), 50);
    EXPECT_NE(DestAmount(0), Cell(kAmount, 2, 0));
    mod->timerCallback(ModulationManager::kSourceHoverTimer);
    // The callback stops its own timer, so one entry gives one preview.
    EXPECT_FALSE(mod->isTimerRunning(ModulationManager::kSourceHoverTimer));
    EXPECT_EQ(DestAmount(0), Cell(kAmount, 2, 0));
    EXPECT_EQ(signals.Take(), (std::vector<std::string>{"FocusedSrc(3)"}));
    // Leaving restores the current source (none).
    Hover(false, src3);
    mod->timerCallback(ModulationManager::kSourceHoverTimer);
    // Two equal reports come from leaving and the timer callback together. Take runs once after
    // both, so the test does not fix which step sent which.
    EXPECT_EQ(signals.Take(), (std::vector<std::string>{"FocusedSrc(0)", "FocusedSrc(0)"}));

    // In and out within the delay: the one firing finds the hover gone and previews nothing.
    SelectSource(1);
    // Drops the reports of the selection just made, which would otherwise mix with those of the
    // hover.
    signals.Take();
    Hover(true, Find<UI::SmartComponent>("Src2"));
    Hover(false, Find<UI::SmartComponent>("Src2"));
    mod->timerCallback(ModulationManager::kSourceHoverTimer);
    // The faders still show source 1: cell 100 + 3 x 3 + 0 = 109, and not the 110 that a preview
    // of source 2 would bind.
    EXPECT_EQ(DestAmount(3), Cell(kAmount, 0, 3));
    EXPECT_EQ(signals.Take(), (std::vector<std::string>{"FocusedSrc(1)", "FocusedSrc(1)"}));

    // A destination previews while none is current.
    Hover(true, Find<UI::SmartComponent>("Sel4"));
    mod->timerCallback(ModulationManager::kDestHoverTimer);
    EXPECT_EQ(mod->GetHoveredDestination(), 3);
    // Source 2 on destination 4 is cell 100 + 3 x 3 + 1 = 110. The signal again counts from 1,
    // hence HoveredDest(4) for index 3.
    EXPECT_EQ(Bound("Amt2", 0), Cell(kAmount, 1, 3));
    EXPECT_EQ(signals.Take(), (std::vector<std::string>{"HoveredDest(4)"}));
    Hover(false, Find<UI::SmartComponent>("Sel4"));
    mod->timerCallback(ModulationManager::kDestHoverTimer);
    EXPECT_EQ(signals.Take(), (std::vector<std::string>{"HoveredDest(0)"}));
    EXPECT_EQ(OffColour("Src2"), kDefaultColour);
}

TEST_F(ModulationManagerTest, AClickOnAnOnlyOneSourceDestinationClearsTheOtherSourcesThere)
{
    // Three sources modulate destination 1 through cells 100, 101 and 102. With source 2 current,
    // the click must keep 101 at 0.9 and bring the other two back to 0.5.
    mTable.Get(Cell(kAmount, 0, 0)).value = 0.7f;
    mTable.Get(Cell(kAmount, 1, 0)).value = 0.9f;
    mTable.Get(Cell(kAmount, 2, 0)).value = 0.3f;
    ASSERT_TRUE(BuildModulation()) << Error();
    SelectSource(2);
    mTable.journal.clear();
    auto* dest1 = Find<UI::SmartComponent>("Dest1");
    mod->onSmartComponentClicked(dest1, MouseEventAt(*dest1, 5.0f, 5.0f));
    EXPECT_EQ(Value(Cell(kAmount, 0, 0)), 0.5f);
    EXPECT_EQ(Value(Cell(kAmount, 1, 0)), 0.9f);
    EXPECT_EQ(Value(Cell(kAmount, 2, 0)), 0.5f);
    // Each cleared cell gets its own begin and end, so the host sees a complete gesture per
    // parameter.
    EXPECT_EQ(Writes(100), (std::vector<std::string>{"begin 100", "set 100 0.5", "end 100"}));
    // Dest2 has no such rule.
    mTable.journal.clear();
    mod->onSmartComponentClicked(Find<UI::SmartComponent>("Dest2"), MouseEventAt(*dest1, 5.0f, 5.0f));
    EXPECT_TRUE(mTable.journal.empty());
}

TEST_F(ModulationManagerTest, TheRemoveMenuListsTheModulatingSourcesAndClearsTheChosenCells)
{
    // Takes the place of the menu window: it keeps the rows as text and lets the test choose an
    // item through `answer`.
    CaughtMenu menu;
    // Sources 1 and 3 modulate destination 2, and source 2 stays at 0.5 and must not be listed.
    // The sidechain and activated cells are moved off their cleared values too, so that the
    // removal has something to restore.
    mTable.Get(Cell(kAmount, 0, 1)).value = 0.7f;
    mTable.Get(Cell(kAmount, 2, 1)).value = 0.2f;
    mTable.Get(Cell(kSidechain, 0, 1)).value = 0.5f;
    mTable.Get(Cell(kScAmount, 2, 1)).value = 0.9f;
    mTable.Get(Cell(kActivated, 2, 1)).value = 0.0f;
    ASSERT_TRUE(BuildModulation()) << Error();
    auto* sel2 = Find<UI::SmartComponent>("Sel2");
    // A left click opens nothing.
    mod->onSmartComponentClicked(sel2, MouseEventAt(*sel2, 5.0f, 5.0f));
    EXPECT_EQ(menu.count, 0);

    mTable.journal.clear();
    mod->onSmartComponentClicked(sel2, MouseEventAt(*sel2, 5.0f, 5.0f, Right()));
    ASSERT_EQ(menu.count, 1);
    // Item numbers follow the rows shown and not the sources: Env is source 3 but item 2, and
    // "Remove All" takes the next number, 3.
    EXPECT_EQ(menu.Outline(), "[Modulators]|1 Remove LFO 1|2 Remove Env|-|3 Remove All");
    // The right click selects the destination as well: item 2 of five is 2 / 4 = 0.5.
    EXPECT_EQ(Writes(kCurrentDest), (std::vector<std::string>{"begin 2", "set 2 0.5 notify", "end 2"}));
    EXPECT_EQ(mod->GetCurrentDestination(), 1);
    EXPECT_EQ(OffColour("Src3"), kAssignedColour);

    mTable.journal.clear();
    menu.answer(3);
    // Clearing a source resets four cells: amount to 0.5, activated to 1, sidechain to 0 and
    // sidechain amount to 0.5.
    for (const std::int32_t s : {0, 2})
    {
        EXPECT_EQ(Value(Cell(kAmount, s, 1)), 0.5f) << s;
        EXPECT_EQ(Value(Cell(kActivated, s, 1)), 1.0f) << s;
        EXPECT_EQ(Value(Cell(kSidechain, s, 1)), 0.0f) << s;
        EXPECT_EQ(Value(Cell(kScAmount, s, 1)), 0.5f) << s;
    }
    EXPECT_EQ(Writes(Cell(kAmount, 2, 1)), (std::vector<std::string>{"begin 105", "set 105 0.5", "end 105"}));
    EXPECT_EQ(OffColour("Src1"), kDefaultColour);
    EXPECT_EQ(OffColour("Src3"), kDefaultColour);

    // One source: no "Remove All"; its item clears it.
    mTable.Get(Cell(kAmount, 1, 1)).value = 0.9f;
    // The rows are gathered again on every click, so the amount written straight into the table
    // just before appears in this menu.
    mod->onSmartComponentClicked(sel2, MouseEventAt(*sel2, 5.0f, 5.0f, Right()));
    EXPECT_EQ(menu.Outline(), "[Modulators]|1 Remove LFO 2");
    menu.answer(1);
    EXPECT_EQ(Value(Cell(kAmount, 1, 1)), 0.5f);

    // Nothing left: one disabled row, whose answer changes nothing; the destination stays selected.
    mod->onSmartComponentClicked(sel2, MouseEventAt(*sel2, 5.0f, 5.0f, Right()));
    // The trailing "~" marks a disabled row in the outline.
    EXPECT_EQ(menu.Outline(), "1 No modulation assigned~");
    mTable.journal.clear();
    menu.answer(1);
    EXPECT_TRUE(mTable.journal.empty());
    EXPECT_EQ(mod->GetCurrentDestination(), 1);
}

// The remove menu as JUCE's window shows it: header, one row per source, separator, "Remove All".
TEST_F(ModulationManagerTest, TheRemoveMenuLooksAsApproved)
{
    ShippedFontsFolder fonts;
    mTable.Get(Cell(kAmount, 0, 1)).value = 0.7f;
    mTable.Get(Cell(kAmount, 2, 1)).value = 0.2f;
    ASSERT_TRUE(BuildModulation()) << Error();
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    auto* sel2 = Find<UI::SmartComponent>("Sel2");
    mod->onSmartComponentClicked(sel2, MouseEventAt(*sel2, 5.0f, 5.0f, Right()));
    // JUCE opens the menu window asynchronously, so messages are dispatched until it is there, for
    // at most five seconds.
    ASSERT_TRUE(VelquinTest::DispatchUntil([] { return OpenMenus() == 1; }, std::chrono::seconds(5)));
    juce::Component* window = nullptr;
    // The window is looked up among the desktop components by the name "menu", which JUCE gives
    // its popup windows. The check below stops the test before a null window is used.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (juce::Desktop::getInstance().getComponent(i)->getName() == "menu")
            window = juce::Desktop::getInstance().getComponent(i);
    ASSERT_NE(window, nullptr);
    // A fixed scale of 1 keeps the snapshot's pixel size independent of the display.
    const juce::Image image = window->createComponentSnapshot(window->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(MatchesApproved(image, "modulation_remove_menu", 12, 40));
    juce::PopupMenu::dismissAllActiveMenus();
    // Closing also takes a few messages; waiting for it keeps the window from lingering into the
    // next test.
    EXPECT_TRUE(VelquinTest::DispatchUntil([] { return OpenMenus() == 0; }, std::chrono::seconds(5)));
    // Dismissed: the cells keep their values.
    EXPECT_EQ(Value(Cell(kAmount, 0, 1)), 0.7f);
}

TEST_F(ModulationManagerTest, ARemoveMenuAnsweredAfterTheManagerWentDoesNothing)
{
    CaughtMenu menu;
    mTable.Get(Cell(kAmount, 0, 3)).value = 0.7f;
    ASSERT_TRUE(BuildModulation()) << Error();
    auto* sel4 = Find<UI::SmartComponent>("Sel4");
    mod->onSmartComponentClicked(sel4, MouseEventAt(*sel4, 5.0f, 5.0f, Right()));
    // Stops here if no menu was caught, since the answer below needs one.
    ASSERT_EQ(menu.count, 1);
    // The builder owns the actions; the root keeps the components.
    mBuilder.reset();
    // `mod` dangles from here on and must not be used. Clearing after the reset leaves out
    // anything the teardown may have written, so the journal shows the effect of the late answer
    // alone.
    mTable.journal.clear();
    menu.answer(1);
    EXPECT_TRUE(mTable.journal.empty());
    EXPECT_EQ(Value(Cell(kAmount, 0, 3)), 0.7f);
    // The manager has to take itself off the components it listens to; otherwise the surviving
    // button would call a destroyed listener on its next click.
    EXPECT_EQ(sel4->GetListeners().size(), 0u);
}

TEST_F(ModulationManagerTest, GroupSlotsReachTheMembersThatAreLeft)
{
    ASSERT_TRUE(BuildModulation()) << Error();
    // Src1, Src2 and Label are the members this slot reaches, and the three names in the second
    // loop stand for widgets outside the group.
    CallSlot<void()>(*mod, "DisableSources");
    for (const char* name : {"Src1", "Src2", "Label"})
        EXPECT_FALSE(Find<UI::SmartComponent>(name)->isEnabled()) << name;
    for (const char* name : {"Src3", "Dest1", "Sel1"})
        EXPECT_TRUE(Find<UI::SmartComponent>(name)->isEnabled()) << name;

    // Members that went are skipped; the manager forgets a source button that goes.
    for (const char* name : {"Label", "Src2"})
    {
        // The pointer is fetched first, because the lookup by name fails once the entry is erased.
        // The context's entry then goes before the component, so it does not refer to a destroyed
        // widget.
        UI::SmartComponent* gone = Find<UI::SmartComponent>(name);
        mBuilder->GetContext().mComponents.erase(name);
        mRoot->RemoveOwnedChild(gone);
    }
    // Enabled again so that the second call has a visible effect on the member that remains.
    Find<UI::SmartComponent>("Src1")->setEnabled(true);
    CallSlot<void()>(*mod, "DisableSources");
    EXPECT_FALSE(Find<UI::SmartComponent>("Src1")->isEnabled());
    Hover(true, Find<UI::SmartComponent>("Src1"));
    // Index 0 is Src1. The hovered source is known on entering, before any timer callback.
    EXPECT_EQ(mod->GetHoveredSource(), 0);
}

TEST_F(ModulationManagerTest, ACellOfAKindWithoutItsFirstIdLeavesTheWidgetAsItWas)
{
    // One source and one destination, with first-amount as the only bank the manager is given. The
    // sidechain box is still named in the src element, so selecting a destination asks for a cell
    // that has no first id.
    const std::string components = R"(
        <buttoncontrolled title="Src1" x="0" y="0" w="40" h="20" param="OneSrc"/>
        <softknob title="Amt1" x="50" y="0" w="20" h="20" param="Amount0"/>
        <combobox title="Sc1" x="80" y="0" w="40" h="20" param="Sc0"/>
        <softbar title="Dest1" x="200" y="100" w="20" h="120" param="Cutoff" type="modfader" fader-size="8">
          <multiple_params param="Amount0" title="mod-amount"/>
        </softbar>
        <buttoncontrolled title="Sel1" x="200" y="230" w="20" h="20" param="OneDest"/>)";
    const std::string actions = R"(<actions><modulationmanager title="Mod">
          <multiple_params param="Amount0" title="first-amount"/>
          <multiple_params param="OneSrc" title="current-mod-src"/>
          <multiple_params param="OneDest" title="current-mod-dest"/>
          <src title="Src1" amount="Amt1" sidechain="Sc1"/>
          <dest title="Dest1" select="Sel1"/>
        </modulationmanager></actions>)";
    // "None" plus one name: the selector needs one value more than there are sources.
    AddParam(4, "OneSrc").items = {"None", "LFO 1"};
    AddParam(5, "OneDest").items = {"None", "Cutoff"};
    ASSERT_TRUE(Build(components, actions)) << Error();
    // Created after the build, so the captured log holds just what the selection below causes.
    LogCapture log("param debug\n");
    // With two items 1.0 is item 1, the first destination, and sets off the rebind.
    mTable.SetValue(0, 5, 1.0f);
    // The amount cell is 100 + 3 x 0 + 0, the id the knob already had, so the amount looks the
    // same whether it was rebound or not. The sidechain box has to keep 140, and the log line
    // tells that the rebind was tried.
    EXPECT_EQ(Bound("Amt1", 0), kAmount);
    EXPECT_EQ(Bound("Sc1", 0), kSidechain);
    EXPECT_TRUE(log.Contains("Mod: no parameter to rebind entry 0 to; it keeps parameter 140"));
}

TEST_F(ModulationManagerTest, EveryCreationErrorHasItsText)
{
    // The smallest parameter set the manager accepts, so each case built on it fails for the one
    // thing it adds. OneItem allows for zero sources.
    const std::string two = R"(<multiple_params param="Amount0" title="first-amount"/>
                               <multiple_params param="OneItem" title="current-mod-src"/>)";
    const auto manager = [&](const std::string& inside, const std::string& attributes = std::string()) {
        return R"(<modulationmanager title="M" )" + attributes + ">" + two + inside + "</modulationmanager>";
    };
    struct Case
    {
        const char* label;
        std::string actions;
        std::string error;
    };
    // Cases with a src element also break the source count, as OneItem has a single value. They
    // still expect the text about their own attribute, so those checks must come before the count.
    // Component A has to exist, be no buttoncontrolled and control no parameter, while Z must not
    // exist.
    const std::vector<Case> cases = {
        {"one parameter", R"(<modulationmanager title="M" param="CurrentSrc"/>)",
         "M: ModulationManager requires at least 2 parameters: first mod amount and current mod src"},
        {"transparent colour", manager("", R"(src-color-default="00FFFFFF")"),
         "Cannot use transparentwhite colour for attribute src-color-default on component modulationmanageras it "
         "is the default value"},
        {"no current source",
         R"(<modulationmanager title="M"><multiple_params param="Amount0" title="first-amount"/><multiple_params param="Act0" title="first-activated"/></modulationmanager>)",
         "M: Missing required parameter ."},
        {"source count", manager(R"(<src/>)"),
         "M: modulationmanager has 1 sources, but the param for current mod source has 1 discrete values. It "
         "should have 2 values. (counting the value 0 for no src)"},
        {"unknown button", manager(R"(<src title="Z"/>)"), "M: src: Component Z not found."},
        {"not a button", manager(R"(<src title="A"/>)"), "M: src: Component A not a buttoncontrolled."},
        {"amount without parameter", manager(R"(<src amount="A"/>)"),
         "M: Amount Component A doesn't control a parameter."},
        {"unknown sidechain", manager(R"(<src sidechain="Z"/>)"), "M: sidechain Component Z not found."},
        {"destination without parameter", manager(R"(<dest title="A"/>)"),
         "M: Component A doesn't control a parameter."},
        {"four groups", manager(R"(<dest group="1,2,3,4"/>)"), "M: dests are currently limited to 3 groups maximum."},
        {"unknown select", manager(R"(<dest select="Z"/>)"), "M: Component Z not found."},
        {"untitled misc", manager(R"(<misc group="1"/>)"), "misc: Attribute (title) required not defined"},
        {"unknown misc", manager(R"(<misc title="Z" group="1"/>)"), "M: src: Component Z not found."},
        {"slot type", manager(R"(<slot title="T" transfer-to-group="0" slot="SetDisabledVoid" type="float"/>)"),
         "M: slot \"type\" must be \"string\", \"int\" or \"void\"."},
        {"slot groups", manager(R"(<slot title="T" slot="SetDisabledVoid" type="void"/>)"),
         "T: Attribute (transfer-to-group) required not defined"},
        {"member without the slot", manager(R"(<misc title="A" group="0"/><slot title="T" transfer-to-group="0" slot="Nope" type="void"/>)"),
         "The SignalDispatcher M_internal_dispatcher cannot connect to unknown slot Nope for component A"},
        {"signal type", manager(R"(<signal title="T" from-group="0" signal="S" type="void" combine="Or"/>)"),
         "M: signal \"type\" only supports \"int\"."},
        {"signal combine", manager(R"(<signal title="T" from-group="0" signal="S" type="int" combine="Xor"/>)"),
         "M: signal \"combine\" method must be \"Or\" or \"And\"."},
        {"signal without combine", manager(R"(<signal title="T" from-group="0" signal="S" type="int"/>)"),
         "M: Attribute (combine) required not defined"},
    };
    // Each case is built on its own and compared by its full text; the label tells which one
    // failed, and the remaining cases still run.
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.actions), c.error) << c.label;
}

} // namespace
} // namespace Velquin::Testing
