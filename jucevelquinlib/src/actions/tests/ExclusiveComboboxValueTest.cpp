// The exclusive combobox value: the items the parameters hold disabled in every listed combobox, a move
// freeing its old item only when no other parameter holds it, non-exclusive items, a combobox that goes,
// and the creation errors.
#include "RoutingTestSupport.h"

#include "jucevelquinlib/src/actions/ExclusiveComboboxValue.h"
#include "jucevelquinlib/src/widgets/Combobox.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Combobox;
using JuceVelquinLib::ExclusiveComboboxValue;
using Flags = std::vector<bool>;

class ExclusiveComboboxValueTest : public RoutingFixture
{
protected:
    void SetUp() override
    {
        RoutingFixture::SetUp();
        for (std::int32_t id : {1, 2, 3})
            AddParam(id, "Slot" + std::to_string(id)).items = {"a", "b", "c", "d", "e"};
        AddParam(4, "Other").items = {"a", "b"};
    }
    Combobox* Combo(int i) const { return Find<Combobox>("Combo" + std::to_string(i)); }
    // Item k of 5: its value.
    void Move(std::int32_t id, int item) { mTable.SetValue(0, id, static_cast<float>(item) / 4.0f); }
};

TEST_F(ExclusiveComboboxValueTest, HeldItemsAreDisabledEverywhereUntilNoParameterHoldsThem)
{
    ASSERT_TRUE(BuildFixture("exclusive_combobox.xml")) << Error();
    Move(1, 1);
    Move(2, 2);
    Move(3, 4);
    for (int i : {1, 2, 3})
        EXPECT_EQ(Combo(i)->GetDisabledItems(), (Flags{false, true, true, false, true})) << i;
    Move(2, 3);
    EXPECT_EQ(Combo(1)->GetDisabledItems(), (Flags{false, true, false, true, true}));
    // Two parameters on one item: it stays disabled when one of them moves away.
    Move(3, 3);
    Move(3, 0);
    EXPECT_EQ(Combo(2)->GetDisabledItems(), (Flags{false, true, false, true, false}));
    // Item 0 is not exclusive: never disabled.
    Move(1, 0);
    EXPECT_EQ(Combo(3)->GetDisabledItems(), (Flags{false, false, false, true, false}));
    // A combobox that goes is skipped; the others stay right.
    Combobox* second = Combo(2);
    mBuilder->GetContext().mComponents.erase("Combo2");
    mRoot->RemoveOwnedChild(second);
    Move(2, 4);
    EXPECT_EQ(Combo(1)->GetDisabledItems(), (Flags{false, false, false, false, true}));
    // The action goes first: the comboboxes left no longer know it.
    auto* action = Action<ExclusiveComboboxValue>("Exclusive");
    Combobox* first = Combo(1);
    mBuilder.reset();
    EXPECT_EQ(first->GetListeners().count(action), 0u);
}

TEST_F(ExclusiveComboboxValueTest, EveryCreationErrorHasItsText)
{
    const std::vector<BrokenGui> cases = {
        {"counts differ", R"(<exclusive_combobox title="E"><multiple_params param="Slot1"/><multiple_params param="Other"/></exclusive_combobox>)",
         "[ExclusiveComboboxValue] Not all the parameters have the same number of items"},
        {"untitled", R"(<exclusive_combobox title="E" param="Slot1"><combobox/></exclusive_combobox>)",
         "Attribute (title) required not defined"},
        {"unknown", R"(<exclusive_combobox title="E" param="Slot1"><combobox title="Z"/></exclusive_combobox>)",
         "The ExclusiveComboboxValue target component Z has not been found."},
        {"other child", R"(<exclusive_combobox title="E" param="Slot1"><list/></exclusive_combobox>)",
         "[ExclusiveComboboxValue] Unknown node list"},
    };
    for (const BrokenGui& c : cases)
        EXPECT_EQ(ErrorOf(c.actions), c.error) << c.label;
}

} // namespace
} // namespace Velquin::Testing
