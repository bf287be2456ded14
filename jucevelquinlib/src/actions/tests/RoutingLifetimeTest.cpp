// Every routing action built from its fixture GUI, then taken down in either order (the components first,
// or the actions with the builder) and rebuilt: nothing is called after it went (ASan watches).
#include "RoutingTestSupport.h"

#include "jucevelquinlib/src/actions/DiscreteConverters.h"
#include "jucevelquinlib/src/actions/SignalDispatcher.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

class RoutingLifetimeTest : public RoutingFixture
{
protected:
    void SetUp() override
    {
        RoutingFixture::SetUp();
        AddParam(100, "Blob").data = true;
        AddParam(101, "Wide").data = true;
        AddParam(1, "P1");
        AddParam(2, "P2");
        AddParam(3, "P3");
        AddParam(4, "Chunk").data = true;
        AddParam(10, "Src").items = {"a", "b", "c", "d", "e"};
        AddParam(11, "Dst").items = {"a", "b", "c", "d", "e"};
        AddParam(12, "Gate").items = {"a", "b", "c"};
        AddParam(20, "Level");
        AddParam(21, "Follower");
        AddParam(5, "Wave").items = {"Sine", "Saw", "Square"};
        AddParam(40, "Layout").items = {"a", "b", "c"};
        for (std::int32_t id : {30, 31, 32})
            AddParam(id, "Slot" + std::to_string(id - 29)).items = {"a", "b", "c", "d", "e"};
    }
    // Pokes every slot and parameter the fixtures route, whatever is left of them.
    void Poke()
    {
        for (const char* name : {"Widths", "Heights", "Pick", "Each", "Drop", "Names", "WaveColour"})
            if (auto* slots = dynamic_cast<UI::Slots*>(mBuilder->GetContext().FindAction(name)))
            {
                UI::SignalSlotEntry entry;
                for (const char* slot : {"TransfertIntToChildren", "SignalAllInt", "ReindexVoid", "Void_AddIdx_0",
                                         "DropString", "Convert", "ConvertAndSignalParam"})
                    if (slots->GetSlot(slot, entry))
                    {
                        if (entry.type == UI::e_void_void)
                            CallSlot<void()>(*slots, slot);
                        else if (entry.type == UI::e_void_int)
                            CallSlot<void(int)>(*slots, slot, 0);
                        else if (entry.type == UI::e_void_int_int)
                            CallSlot<void(int, int)>(*slots, slot, 1, 0);
                        else if (entry.type == UI::e_void_string)
                            CallSlot<void(const std::string&)>(*slots, slot, std::string("x"));
                    }
            }
        mTable.SetValue(0, 5, 1.0f);
        mTable.SetValue(0, 1, 0.5f);
        mTable.SetValue(0, 10, 0.5f);
    }
};

TEST_F(RoutingLifetimeTest, EveryFixtureGoesInEitherOrderAndRebuildsCleanly)
{
    for (const char* file : {"signal_dispatcher.xml", "data_dispatcher.xml", "mouse_dispatcher.xml",
                             "discrete_converters.xml", "exclusive_combobox.xml", "positionners.xml"})
    {
        // Rebuilt over itself (the first build's actions go with their builder), then taken down in either order.
        CheckTakedowns(file, [this](const std::string& f) { return BuildFixture(f); }, [this] { Poke(); });
    }
}

} // namespace
} // namespace Velquin::Testing
