// The selectable list: items collected up to the first gap, selection by clicks with and without Ctrl
// and Shift, the arrow and page keys, the slot, stacking with "fit-on-child-resize", the reorganisation
// error, the clean buttons, and an item that goes while the list and the other items live on.
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/widgets/SCList.h"

#include <boost/any.hpp>
#include <gmock/gmock.h>

#include <memory>
#include <utility>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::SCList;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Must match the active-color the tests pass to the list, as kPlain must match the bg-color in
// ListXml; Highlighted compares the items with both.
constexpr juce::uint32 kActive = 0xFF6A3CA8u;
constexpr juce::uint32 kPlain = 0xFF2E2B36u;

std::string Number(int n)
{
    return juce::String(n).toStdString();
}

// A list "list" of `count` items of 100 x 20 (10 high beyond ten items) stacked from y = 0, each with a
// clean button.
std::string ListXml(int count, const std::string& attributes)
{
    // Five items make a list 100 high, 25 items one of 250.
    const int h = count > 10 ? 10 : 20;
    std::string xml = R"(<sclist title="list" x="10" y="10" w="100" h=")" + Number(h * count) + "\" "
                      + attributes + ">";
    // Names count from 1 without a gap, because the list stops collecting at the first missing
    // number; indices count from 0. The title's prefix is the list's own, and the clean button
    // adds "_Clean" to its item's name.
    for (int n = 1; n <= count; ++n)
        xml += "<smartcomponent title=\"list_Item_" + Number(n) + "\" x=\"0\" y=\"" + Number(h * (n - 1))
               + "\" w=\"100\" h=\"" + Number(h) + "\" bg-color=\"FF2E2B36\"><button title=\"list_Item_"
               + Number(n) + "_Clean\" x=\"80\" y=\"0\" w=\"20\" h=\"" + Number(h) + "\"/></smartcomponent>";
    return xml + "</sclist>";
}

class SCListTest : public WidgetFixture
{
protected:
    // Builds a list and records what its two signals emit. The records are not cleared here, so a
    // test that builds several lists clears them itself. The checks are EXPECTs because an ASSERT
    // can't stand in a function that returns a value; callers test for null.
    SCList* BuildList(int count, const std::string& attributes = R"(active-color="FF6A3CA8")")
    {
        EXPECT_TRUE(Build(ListXml(count, attributes))) << Error();
        SCList* list = Find<SCList>("list");
        if (list == nullptr)
            return nullptr;
        for (const char* name : {"SCList_LastActive", "SCList_CleanItem"})
        {
            UI::SignalSlotEntry entry;
            EXPECT_TRUE(list->GetSignal(name, entry)) << name;
            // The entry holds a pointer to the signal, and the cast needs exactly this type: any
            // other signature throws.
            auto* signal = boost::any_cast<boost::signals2::signal<void(const std::string&, int)>*>(entry.value);
            const bool clean = std::string(name) == "SCList_CleanItem";
            // The flag is captured by value because the loop variable behind it ends before the
            // signal fires.
            signal->connect([this, clean](const std::string& listName, int index) {
                EXPECT_EQ(listName, "list");
                (clean ? mCleaned : mEmitted).push_back(index);
            });
        }
        return list;
    }

    // Takes an index from 0 and adds one for the name: Item(2) is "list_Item_3".
    UI::SmartComponent* Item(int n) { return Find<UI::SmartComponent>("list_Item_" + Number(n + 1)); }

    // Hands the click straight to the list's callback, with the left button added to the given
    // modifiers. The index is not checked, so it must name a collected item.
    void Click(SCList& list, int index, juce::ModifierKeys mods = {})
    {
        UI::SmartComponent* item = list.GetItems()[static_cast<std::size_t>(index)].component;
        list.onSmartComponentClicked(item, MouseEventAt(*item, 1, 1, mods.withFlags(juce::ModifierKeys::leftButtonModifier)));
    }

    // The indices whose items show the active colour.
    std::vector<int> Highlighted(const SCList& list) const
    {
        // Filled in item order, not in the order of selection. An item that shows neither of the
        // two colours fails the test instead of passing as plain.
        std::vector<int> result;
        for (std::size_t i = 0; i < list.GetItems().size(); ++i)
        {
            const juce::Colour colour = list.GetItems()[i].component->GetAttribute("bg-color").ToColour();
            if (colour.getARGB() == kActive)
                result.push_back(static_cast<int>(i));
            else
                EXPECT_EQ(colour.getARGB(), kPlain) << i;
        }
        return result;
    }

    std::vector<int> mEmitted;
    std::vector<int> mCleaned;
};

TEST_F(SCListTest, ItemsEndAtTheFirstMissingNumber)
{
    // Item 4 exists in the XML, but number 3 is missing, so the list ends with two items.
    ASSERT_TRUE(Build(R"(<sclist title="list" x="0" y="0" w="100" h="80">
        <smartcomponent title="list_Item_1" x="0" y="0" w="100" h="20"/>
        <smartcomponent title="list_Item_2" x="0" y="20" w="100" h="20"/>
        <smartcomponent title="list_Item_4" x="0" y="40" w="100" h="20"/></sclist>)"))
        << Error();
    SCList* list = Find<SCList>("list");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItems().size(), 2u);
    EXPECT_EQ(list->GetItems()[1].component->getName(), "list_Item_2");
    EXPECT_EQ(list->GetItemCount(), 2u);
    EXPECT_TRUE(list->getWantsKeyboardFocus());
}

TEST_F(SCListTest, SelectionByMouse)
{
    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
    struct Press
    {
        int index;
        juce::ModifierKeys mods;
    };
    // One row of the table: the clicks to make, then what must hold after the last of them. The
    // selection is compared in its own order, the highlighted items in ascending order, and
    // emitted covers all the clicks of the row.
    struct Case
    {
        const char* what;
        std::string attributes;
        std::vector<Press> clicks;
        std::vector<int> selection;
        int lastActive;
        std::vector<int> emitted;
        std::vector<int> highlighted;
    };
    const std::string colour = R"(active-color="FF6A3CA8" )";
    // The last active item normally stands at the end of the selection. A click on 2 and a shift
    // click on 5 therefore give 3, 4, 5, 2: the anchor moves to the end and is emitted again.
    // Emptying the selection emits nothing, nor does a refused removal. With "multi-select-order"
    // the first item stays last active and is emitted anew for each ctrl click.
    const std::vector<Case> cases = {
        {"a plain click moves the selection", colour, {{1, {}}, {3, {}}}, {3}, 3, {1, 3}, {3}},
        {"ctrl adds", colour, {{0, {}}, {2, ctrl}}, {0, 2}, 2, {0, 2}, {0, 2}},
        {"ctrl again removes, the last active falls back", colour, {{0, {}}, {2, ctrl}, {2, ctrl}}, {0}, 0,
         {0, 2, 0}, {0}},
        {"ctrl on the only item empties the selection silently", colour, {{1, {}}, {1, ctrl}}, {}, -1, {1}, {}},
        {"without empty selections the only item stays", colour + R"(allow-empty-selection="0")",
         {{1, {}}, {1, ctrl}}, {1}, 1, {1}, {1}},
        {"shift selects the range, the anchor stays last active", colour, {{2, {}}, {5, shift}}, {3, 4, 5, 2}, 2,
         {2, 2}, {2, 3, 4, 5}},
        {"shift upwards", colour, {{4, {}}, {1, shift}}, {1, 2, 3, 4}, 4, {4, 4}, {1, 2, 3, 4}},
        {"shift with nothing selected is a plain click", colour, {{3, shift}}, {3}, 3, {3}, {3}},
        {"single selection ignores the modifiers", colour + R"(allow-multiple-selection="0")",
         {{0, {}}, {2, ctrl}, {4, shift}}, {4}, 4, {0, 2, 4}, {4}},
        {"selection order: ctrl adds without highlighting or moving the last active",
         colour + R"(multi-select-order="1")", {{1, {}}, {3, ctrl}}, {1, 3}, 1, {1, 1}, {1}},
        {"selection order: removing another keeps the last active", colour + R"(multi-select-order="1")",
         {{1, {}}, {3, ctrl}, {5, ctrl}, {3, ctrl}}, {1, 5}, 1, {1, 1, 1, 1}, {1}},
        {"without a colour nothing is highlighted", "", {{1, {}}, {2, ctrl}}, {1, 2}, 2, {1, 2}, {}},
    };
    for (const Case& c : cases)
    {
        mEmitted.clear();
        // A new list for each case, so no selection carries over from the one before.
        SCList* list = BuildList(6, c.attributes);
        ASSERT_NE(list, nullptr) << c.what;
        for (const Press& click : c.clicks)
            Click(*list, click.index, click.mods);
        EXPECT_THAT(list->GetSelection(), ElementsAreArray(c.selection)) << c.what;
        EXPECT_EQ(list->GetLastActive(), c.lastActive) << c.what;
        EXPECT_THAT(mEmitted, ElementsAreArray(c.emitted)) << c.what;
        EXPECT_THAT(Highlighted(*list), ElementsAreArray(c.highlighted)) << c.what;
    }
}

TEST_F(SCListTest, SelectionByKeys)
{
    // The starting index and key, then the index that must be last active, selected, highlighted
    // and emitted alike. The logged text may be just a part of the line.
    struct Case
    {
        const char* what;
        int items;
        int start; // -1: nothing selected
        int key;
        int expected;
        std::string logged;
    };
    // A page is a tenth of the items, rounded up: 25 items give 2.5 and so 3, which leads from 0
    // to 3 and from 10 to 7. From 23 it would reach 26 and is held at 24.
    const std::vector<Case> cases = {
        {"up with nothing selected", 5, -1, juce::KeyPress::upKey, 0, "Upkey pressed on SCList list, current idx = 0"},
        {"up", 5, 3, juce::KeyPress::upKey, 2, "Upkey"},
        {"up at the top", 5, 0, juce::KeyPress::upKey, 0, "Upkey"},
        {"down", 5, 1, juce::KeyPress::downKey, 2, "Downkey pressed on SCList list, current idx = 2"},
        {"down at the bottom stays and emits", 5, 4, juce::KeyPress::downKey, 4, "Downkey"},
        {"page down moves a tenth, rounded up", 25, 0, juce::KeyPress::pageDownKey, 3,
         "pageDownKey pressed on SCList list, current idx = 3"},
        {"page down stops at the last", 25, 23, juce::KeyPress::pageDownKey, 24, "pageDownKey"},
        {"page up", 25, 10, juce::KeyPress::pageUpKey, 7, "pageUpKey pressed on SCList list, current idx = 7"},
        {"page up stops at the first", 5, 0, juce::KeyPress::pageUpKey, 0, "pageUpKey"},
    };
    for (const Case& c : cases)
    {
        mEmitted.clear();
        SCList* list = BuildList(c.items);
        ASSERT_NE(list, nullptr) << c.what;
        if (c.start >= 0)
            Click(*list, c.start);
        // Forgets the emission of the starting click, so that the one expected below is the key's.
        mEmitted.clear();
        LogCapture log("gui notice\n");
        // True also at either end, where the index can't move: the key counts as handled and the
        // item is emitted again.
        EXPECT_TRUE(list->MoveByKey(c.key)) << c.what;
        EXPECT_EQ(list->GetLastActive(), c.expected) << c.what;
        EXPECT_THAT(list->GetSelection(), ElementsAre(c.expected)) << c.what;
        EXPECT_THAT(Highlighted(*list), ElementsAre(c.expected)) << c.what;
        EXPECT_THAT(mEmitted, ElementsAre(c.expected)) << c.what;
        EXPECT_TRUE(log.Contains(c.logged)) << c.what;
    }
    SCList* list = BuildList(3);
    Click(*list, 1);
    // A key the list has no use for is reported as not handled and leaves the last active item
    // alone.
    EXPECT_FALSE(list->MoveByKey(juce::KeyPress::leftKey));
    EXPECT_EQ(list->GetLastActive(), 1);
}

TEST_F(SCListTest, KeysStayAmongTheShownItems)
{
    SCList* list = BuildList(4);
    ASSERT_NE(list, nullptr);
    Item(3)->setVisible(false);
    // The hidden item is still collected but no longer counted, so the down key below stops at
    // index 2.
    EXPECT_EQ(list->GetItemCount(), 3u);
    Click(*list, 2);
    list->MoveByKey(juce::KeyPress::downKey);
    EXPECT_EQ(list->GetLastActive(), 2);
    Item(3)->setVisible(true);
    // Nothing was rebuilt in between: showing the item again is enough for the key to reach it.
    list->MoveByKey(juce::KeyPress::downKey);
    EXPECT_EQ(list->GetLastActive(), 3);
}

TEST_F(SCListTest, TheSlotSelectsAndRecordsAnIndexBeyondTheItemsWithoutHighlight)
{
    SCList* list = BuildList(3);
    ASSERT_NE(list, nullptr);
    UI::SignalSlotEntry slot;
    ASSERT_TRUE(list->GetSlot("SCList_UpdateLastActive", slot));
    // The slot's value is a function object, not a pointer as with the signals, and the cast must
    // name its exact type.
    const auto call = boost::any_cast<std::function<void(int)>>(slot.value);
    call(1);
    EXPECT_EQ(list->GetLastActive(), 1);
    EXPECT_THAT(Highlighted(*list), ElementsAre(1));
    call(7);
    // 7 is recorded as 3, the number of items and so one past the last index. It is selected and
    // emitted like a real one, but there is no item to highlight, and item 1 loses its colour.
    EXPECT_EQ(list->GetLastActive(), 3);
    EXPECT_THAT(list->GetSelection(), ElementsAre(3));
    EXPECT_THAT(Highlighted(*list), ElementsAre());
    EXPECT_THAT(mEmitted, ElementsAre(1, 3));
}

TEST_F(SCListTest, CleanButtonsNameTheirItem)
{
    SCList* list = BuildList(3);
    ASSERT_NE(list, nullptr);
    UI::SmartComponent* clean = Item(2)->GetChildByName("list_Item_3_Clean", false);
    ASSERT_NE(clean, nullptr);
    // The list gets the button itself as the clicked component and must find the item it belongs
    // to: "list_Item_3_Clean" is index 2.
    list->onSmartComponentClicked(clean, MouseEventAt(*clean, 1, 1));
    EXPECT_THAT(mCleaned, ElementsAre(2));
    // Cleaning an item does not select it.
    EXPECT_THAT(list->GetSelection(), ElementsAre());
}

TEST_F(SCListTest, GrowingItemPushesTheFollowingOnesAndTheList)
{
    SCList* list = BuildList(4, R"(fit-on-child-resize="1")");
    ASSERT_NE(list, nullptr);
    // Stacks all the items once from the top, giving 4 * 20 = 80 before one of them grows.
    list->ReorganizeToFit(0);
    ASSERT_EQ(list->getHeight(), 80);
    // The resize alone sets off the stacking. Item 1 keeps its top at 20 and now ends at 60, so
    // the two after it move to 60 and 80 and the list grows to 100.
    Item(1)->setSize(100, 40);
    EXPECT_EQ(Item(1)->getY(), 20);
    EXPECT_EQ(Item(2)->getY(), 60);
    EXPECT_EQ(Item(3)->getY(), 80);
    EXPECT_EQ(list->getHeight(), 100);
    // A hidden item takes no room.
    Item(2)->setVisible(false);
    // After hiding, the test asks for the stacking itself. Item 3 moves up to 20 + 40 = 60, and
    // the list shrinks to 20 + 40 + 20 = 80.
    list->ReorganizeToFit(0);
    EXPECT_EQ(Item(3)->getY(), 60);
    EXPECT_EQ(list->getHeight(), 80);
    EXPECT_EQ(list->GetItemCount(), 3u);
    // The items follow the list's width.
    list->setSize(150, list->getHeight());
    // Height was the list's to set; width goes the other way, from the list to its items.
    EXPECT_EQ(Item(0)->getWidth(), 150);
}

TEST_F(SCListTest, ReorganizingAfterAMissingItemIsLogged)
{
    SCList* list = BuildList(2, R"(fit-on-child-resize="1")");
    ASSERT_NE(list, nullptr);
    LogCapture log("gui error\n");
    // Taken before the call, to show that a refused pass leaves the height as it was.
    const int height = list->getHeight();
    list->ReorganizeToFit(5);
    // Exactly one line, with the index asked for and the number of items collected.
    EXPECT_EQ(log.Matching("SCList: ReorganizeToFit called with invalid index 5 (size = 2)").size(), 1u);
    EXPECT_TRUE(log.Contains("[ Velquin::JuceVelquinLib::SCList::ReorganizeToFit ] "));
    EXPECT_EQ(list->getHeight(), height);
    // The refused pass leaves the count at 0 although both items are still collected; the valid
    // call below brings it back to 2.
    EXPECT_EQ(list->GetItemCount(), 0u);
    // The guard is down again.
    list->ReorganizeToFit(0);
    EXPECT_EQ(list->GetItemCount(), 2u);
}

// Two items outlive the list: it must have let go of them, and the one that went before is forgotten alone.
TEST_F(SCListTest, AnItemThatGoesIsForgottenAlone)
{
    SCList* list = BuildList(4);
    ASSERT_NE(list, nullptr);
    Click(*list, 1);
    // The selection is now 1 and 3, with 3 last active; both indices must be renumbered below.
    Click(*list, 3, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier));
    // Releasing hands over ownership but does not destroy the item, so the list goes on holding it
    // among its items.
    std::unique_ptr<UI::SmartComponent> kept(list->ReleaseOwnedChild("list_Item_4"));
    std::unique_ptr<UI::SmartComponent> gone(list->ReleaseOwnedChild("list_Item_1"));
    gone.reset();
    // Destroying the first item is what removes it; the released but living fourth still counts.
    ASSERT_EQ(list->GetItems().size(), 3u);
    EXPECT_EQ(list->GetItems()[0].component->getName(), "list_Item_2");
    // With index 0 gone the rest move down by one: 1 and 3 become 0 and 2, and the last active 3
    // becomes 2.
    EXPECT_THAT(list->GetSelection(), ElementsAre(0, 2));
    EXPECT_EQ(list->GetLastActive(), 2);
    EXPECT_EQ(list->GetItemCount(), 3u);
    // The others still select.
    Click(*list, 1);
    EXPECT_EQ(list->GetLastActive(), 1);
    // The builder goes before the root it was made for.
    mBuilder.reset();
    mRoot.reset(); // the list goes with the editor
    kept.reset(); // would call the list back if it still listened
}

} // namespace
} // namespace Velquin::Testing
