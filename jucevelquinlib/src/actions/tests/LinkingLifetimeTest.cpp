// The copier, the view links and the groups built from their fixture GUIs, then taken down in either order
// and rebuilt, each poked through all its slots and parameters after its components went (ASan watches).
#include "LinkingTestSupport.h"

#include <string>

namespace Velquin::Testing {
namespace {

// Runs each fixture GUI through CheckTakedowns, handing it a function that builds the file and
// Poke as the exercise to run on what was built. Poke reaches the actions from two sides, by
// calling their slots and by changing the parameters they listen to.
class LinkingLifetimeTest : public LinkingFixture
{
protected:
    // Reads the context through mBuilder, so a builder must be in place when it runs.
    void Poke()
    {
        for (const auto& [name, action] : mBuilder->GetContext().mActions)
        {
            auto* slots = dynamic_cast<UI::Slots*>(action);
            if (slots == nullptr)
                continue;
            UI::SignalSlotEntry entry;
            // The names of all three kinds of action share one list; GetSlot tells which of them
            // an action has.
            for (const char* slot : {"Copy", "PasteFirst", "PasteLast", "CopyAtIndex", "PasteAtIndex",
                                     "LinkedComponentParamDispatcherStatus", "lcpdParamChanged",
                                     "ToggleLinkedViewActive", "Parameter_NotifyIdx", "CheckLink",
                                     "CurrentGroupNumberChanged", "EditModeChanged", "ClearGroup", "RefreshGroup",
                                     "RefreshEmptyness", "ChangeGroupValue", "SuspendLinks"})
                if (slots->GetSlot(slot, entry))
                {
                    // The entry's type picks the signature for CallSlot. A slot of another type is
                    // found but not called.
                    if (entry.type == UI::e_void_void)
                        CallSlot<void()>(*slots, slot);
                    else if (entry.type == UI::e_void_int)
                        CallSlot<void(int)>(*slots, slot, 1);
                    else if (entry.type == UI::e_void_int_int)
                        CallSlot<void(int, int)>(*slots, slot, 0, 1);
                    else if (entry.type == UI::e_void_int_float)
                        CallSlot<void(int, float)>(*slots, slot, 31, 0.5f);
                }
        }
        // One parameter from each group in LinkingFixture: Sel1, Osc1 Level, Link1, Step1, LinkOn,
        // Group1 and Member1.
        for (std::int32_t id : {1, 31, 41, 45, 48, 51, 61})
            Set(id, 0.25f);
    }
};

TEST_F(LinkingLifetimeTest, EveryFixtureGoesInEitherOrderAndRebuildsCleanly)
{
    for (const char* file : {"param_copier.xml", "view_linked.xml", "groups.xml"})
        CheckTakedowns(file, [this](const std::string& f) { return BuildLinkingFixture(f); }, [this] { Poke(); });
}

} // namespace
} // namespace Velquin::Testing
