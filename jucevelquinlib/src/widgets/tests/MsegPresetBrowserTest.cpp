// The MSEG preset strip built through the builder with its manager and the message popup: paging through
// the slots (with presets that fit), the creation errors, a load as one undo step that undo and redo
// announce, a load inside an open transaction, and failed loads shown in the popup.
#include "../../actions/tests/LocalPresetTestSupport.h"

#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/MsegPresetBrowser.h"
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <boost/any.hpp>

namespace Velquin::Testing {
namespace {

using LP::MsegPresetBrowser;

constexpr const char* kPopup = kMessagePopupXml;

// The controlled block built in BuildStrip names only P1 and P2 (ids 1 and 2), so loading a preset
// never writes the parameter that chooses the target.
constexpr std::int32_t kTarget = 9;

std::string N(std::size_t n)
{
    return juce::String(static_cast<int>(n)).toStdString();
}

class MsegPresetBrowserTest : public ::testing::Test, public LocalPresetFixture
{
protected:
    // Both controlled parameters start at 0.5, a value none of the factory presets holds, so a
    // load shows in the table and an undo can be recognised by the return to 0.5. Each name goes
    // into mNames as well as the table, because the XML refers to parameters by name while the
    // tests use ids.
    void SetUp() override
    {
        for (std::int32_t id = 1; id <= 2; ++id)
            mTable.Add(id, "P" + N(static_cast<std::size_t>(id)), 0.5f);
        // Index 1 chooses the first block.
        mTable.Add(kTarget, "Target", 1.0f).items = {"None", "Env"};
        for (std::int32_t id : {1, 2, kTarget})
            mNames[mTable.Get(id).name] = id;
    }

    // Factory presets S0..S<count - 1>, preset i setting P1 to i / 100 and P2 to 0.9.
    void WritePresets(std::size_t count)
    {
        // The value is pasted together as text, "0.0" followed by i, so it equals i / 100 only for
        // one digit: i = 4 gives 0.04, but i = 10 would give 0.010. Keep count at 10 or less.
        // Files already in the folder stay there, so a test that writes several sets has to empty
        // the folder first.
        for (std::size_t i = 0; i < count; ++i)
            WriteFile(Factory("S" + N(i) + ".lp"),
                      PresetText({"0.0" + N(i), "0.9"}, "Factory"));
    }

    // The strip "Strip" at 10,10 with `slots` slots of 50 x 20 and `buttons` preset buttons, both scroll
    // buttons unless left out; the manager names it as its handler unless `linked` is false.
    bool BuildStrip(std::size_t slots, std::size_t buttons, const std::string& stripAttributes = std::string(),
                    bool linked = true, const std::string& popup = kPopup, bool scrollButtons = true,
                    const std::string& target = "Target")
    {
        // An empty target leaves the param attribute out altogether, which is a different case
        // from naming a parameter that stands at "None".
        std::string strip = R"(<msegpresetbrowser title="Strip" x="10" y="10" w="400" h="40" )"
                            + (target.empty() ? std::string() : "param=\"" + target + "\" ") + stripAttributes + ">";
        // The children are named after the strip's own title with a suffix, so a change of the
        // title "Strip" has to be made in all of these strings and in the handler attribute below.
        if (scrollButtons)
            strip += R"(<button title="Strip_ScrollLeft" x="0" y="0" w="20" h="20"/>
                        <button title="Strip_ScrollRight" x="380" y="0" w="20" h="20"/>)";
        // Slots are 50 wide with a gap of 10: slot 1 starts at x 20, slot 4 at 200 and ends at
        // 250, well before the right scroll button at 380.
        for (std::size_t i = 1; i <= slots; ++i)
            strip += "<smartcomponent title=\"Strip_Slot" + N(i) + "\" x=\"" + N(20 + 60 * (i - 1))
                     + "\" y=\"0\" w=\"50\" h=\"20\"/>";
        // The preset buttons are deliberately built off the slots and at another size (10 x 10 at
        // 0,20). Page() can find them on their slots only if the strip has laid them out itself.
        for (std::size_t i = 1; i <= buttons; ++i)
            strip += "<button title=\"Strip_Preset" + N(i) + "\" x=\"0\" y=\"20\" w=\"10\" h=\"10\"/>";
        strip += "</msegpresetbrowser>";
        // The GUI text and the manager's text are passed separately. The manager has a single
        // controlled block, so target 0 is the one valid choice and -1 means none.
        return Build(strip + popup,
                     std::string(R"(<localpresetmanager title="Presets" extension="lp" path="lp" )")
                         + (linked ? R"(handler="Strip")" : "")
                         + R"(><controlled-block><controlled param="P1"/><controlled param="P2"/>
                         </controlled-block></localpresetmanager>)");
    }

    // Looked up again on each call, because tests that loop over cases build a new GUI each round
    // and a pointer kept from the round before would dangle. The result is null when the build
    // failed, so assert BuildStrip first.
    MsegPresetBrowser* Strip() const
    {
        return dynamic_cast<MsegPresetBrowser*>(mBuilder->GetContext().FindComponent("Strip"));
    }
    LP::MessagePopup* Popup() const
    {
        return dynamic_cast<LP::MessagePopup*>(mBuilder->GetContext().FindComponent("MessagePopup"));
    }

    // A click with the pointer over the button, as a button reports only those.
    static void ClickOn(UI::SmartComponent& component)
    {
        // The hover has to last until after mouseUp, since the click is reported on release. The
        // point 2,2 lies inside even the smallest button, 10 x 10.
        component.SetForcedHover(true);
        component.mouseDown(MouseEventAt(component, 2, 2));
        component.mouseUp(MouseEventAt(component, 2, 2));
        component.SetForcedHover(false);
    }

    // The indices of the visible preset buttons, each checked to lie exactly on its slot.
    std::vector<std::size_t> Page() const
    {
        std::vector<std::size_t> visible;
        const auto& buttons = Strip()->GetPresetButtons();
        for (std::size_t i = 0; i < buttons.size(); ++i)
        {
            if (!buttons[i]->isVisible())
                continue;
            // The number of buttons found so far is the slot of the next one: on the page that
            // starts at preset 6, button 6 belongs to slot 0 and button 9 to slot 3.
            const std::size_t slot = visible.size();
            EXPECT_LT(slot, Strip()->GetSlots().size());
            // EXPECT_LT records a failure but carries on, so this check keeps a surplus visible
            // button from reading past the end of the slots.
            if (slot < Strip()->GetSlots().size())
            {
                EXPECT_EQ(buttons[i]->getBounds(), Strip()->GetSlots()[slot]->getBounds()) << "button " << i;
            }
            visible.push_back(i);
        }
        return visible;
    }

    // Connects a counter to the strip's signal; the count itself is read from mAnnouncements.
    // Returns 0 once connected and -1 if the strip has no such signal, so callers compare with 0.
    // Call it again after each build: the count restarts and assigning the new connection drops
    // the one to the previous strip. The any_cast throws if the signal is stored under another
    // type.
    int CountAnnouncements()
    {
        UI::SignalSlotEntry entry;
        if (!Strip()->GetSignal("PresetLoaded", entry))
            return -1;
        auto* signal = boost::any_cast<boost::signals2::signal<void()>*>(entry.value);
        mAnnouncements = 0;
        mConnection = signal->connect([this] { ++mAnnouncements; });
        return 0;
    }

    int mAnnouncements = 0;
    // As a member of the derived class it is destroyed before the base fixture, so the lambda that
    // captures this is disconnected before the rest of the fixture goes.
    boost::signals2::scoped_connection mConnection;
};

TEST_F(MsegPresetBrowserTest, ScrollButtonsPageThroughTheSlots)
{
    struct Case
    {
        std::uint64_t step;
        std::vector<std::uint64_t> rightPages; // the first visible preset after each right click
        std::vector<std::uint64_t> leftPages;  // then after each left click
    };
    // With 10 presets in 4 slots the last page starts at 10 - 4 = 6. In steps of 3 the clicks go
    // 0, 3, 6, and the next would reach 9 but stays at 6; leftwards they go 3, 0 and stay at 0. In
    // steps of 1 it takes six clicks to reach 6, the seventh changes nothing, and one click back
    // gives 5.
    const Case cases[] = {
        {3, {3, 6, 6}, {3, 0, 0}},
        {1, {1, 2, 3, 4, 5, 6, 6}, {5}},
    };
    WritePresets(10);
    for (const Case& c : cases)
    {
        SCOPED_TRACE("step " + N(c.step));
        ASSERT_TRUE(BuildStrip(4, 10, "scroll-step=\"" + N(c.step) + "\"")) << Error();
        ASSERT_EQ(Strip()->GetScrollStep(), c.step);
        EXPECT_EQ(Page(), (std::vector<std::size_t>{0, 1, 2, 3}));
        EXPECT_FALSE(Strip()->GetLeftButton()->isEnabled());
        EXPECT_TRUE(Strip()->GetRightButton()->isEnabled());
        for (std::uint64_t first : c.rightPages)
        {
            ClickOn(*Strip()->GetRightButton());
            EXPECT_EQ(Strip()->GetFirstVisible(), first);
        }
        EXPECT_EQ(Page(), (std::vector<std::size_t>{6, 7, 8, 9}));
        EXPECT_FALSE(Strip()->GetRightButton()->isEnabled());
        EXPECT_TRUE(Strip()->GetLeftButton()->isEnabled());
        for (std::uint64_t first : c.leftPages)
        {
            ClickOn(*Strip()->GetLeftButton());
            EXPECT_EQ(Strip()->GetFirstVisible(), first);
        }
        // The two cases end differently: step 3 is back at 0, where the left button is disabled,
        // while step 1 stops at 5, where it is enabled. Both lie before the last page, so the
        // right button is enabled again.
        EXPECT_EQ(Strip()->GetLeftButton()->isEnabled(), Strip()->GetFirstVisible() != 0);
        EXPECT_TRUE(Strip()->GetRightButton()->isEnabled());
    }
}

TEST_F(MsegPresetBrowserTest, PresetsThatFitStayOnTheFirstPage)
{
    // Two presets in four slots: nothing to the right, and a right click hides nothing.
    for (std::size_t count : {2u, 4u})
    {
        SCOPED_TRACE(count);
        // Each round starts from an empty folder because the strip is only built when its buttons
        // and the presets are equal in number. The counts 2 and 4 cover a page with room to spare
        // and one filled exactly.
        std::filesystem::remove_all(PresetFolder());
        WritePresets(count);
        ASSERT_TRUE(BuildStrip(4, count, R"(scroll-step="3")")) << Error();
        EXPECT_FALSE(Strip()->GetRightButton()->isEnabled());
        EXPECT_FALSE(Strip()->GetLeftButton()->isEnabled());
        ClickOn(*Strip()->GetRightButton());
        // The button is disabled and may swallow the click above, so the strip's handler is also
        // called directly. For 2 presets, count minus slots is below zero, and the first visible
        // index still has to stay at 0.
        Strip()->onSmartComponentClicked(Strip()->GetRightButton(), MouseEventAt(*Strip(), 1, 1));
        EXPECT_EQ(Strip()->GetFirstVisible(), 0u);
        EXPECT_EQ(Page().size(), count);
        // The page is laid out again on a resize: still every preset, each on its slot.
        Strip()->setSize(400, 40);
        // The strip was built at 400 x 40 and JUCE calls resized() only when the size changes, so
        // this call is what forces the new layout.
        Strip()->UpdateChildrenBounds();
        EXPECT_EQ(Page().size(), count);
    }
}

TEST_F(MsegPresetBrowserTest, CreationErrors)
{
    WritePresets(2);
    struct Case
    {
        const char* what;
        std::size_t buttons;
        bool linked;
        const char* popup;
        bool scrollButtons;
        std::string error;
    };
    // Each row breaks one condition and keeps the others valid, so the expected text does not
    // depend on the order in which the strip checks them.
    const Case cases[] = {
        {"no manager", 2, false, kPopup, true, "Mseg Preset Browser : no manager linked."},
        {"too many buttons", 3, true, kPopup, true, "Mseg Preset Browser : Number of buttons and presets don't match."},
        {"no popup", 2, true, "", true, "Mandatory component MessagePopup not found"},
        {"no scroll buttons", 2, true, kPopup, false, "Mseg Preset Browser : No left scroll button defined"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The result is not asserted here; the error text, searched for as a part of the builder's
        // message, decides the case.
        BuildStrip(4, c.buttons, std::string(), c.linked, c.popup, c.scrollButtons);
        EXPECT_NE(mBuilder->GetLastError().find(c.error), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(MsegPresetBrowserTest, PresetClickIsOneUndoStepThatUndoAndRedoAnnounce)
{
    WritePresets(6);
    ASSERT_TRUE(BuildStrip(4, 6, R"(scroll-step="2")")) << Error();
    ASSERT_EQ(CountAnnouncements(), 0);
    ClickOn(*Strip()->GetRightButton());
    // Taken after the page click, so that the difference of one below counts the load alone. With
    // 6 presets, 4 slots and a step of 2, that click moves the first visible preset to 2.
    const std::size_t before = mPresets.undo.GetNbTransactions();
    // The third visible button on page 2 is preset 4.
    ClickOn(*Strip()->GetPresetButtons()[4]);
    EXPECT_FLOAT_EQ(mTable.Get(1).value, 0.04f);
    EXPECT_FLOAT_EQ(mTable.Get(2).value, 0.9f);
    EXPECT_EQ(mAnnouncements, 1);
    EXPECT_EQ(Strip()->GetFirstVisible(), 2u); // a load keeps the page
    ASSERT_EQ(mPresets.undo.GetNbTransactions(), before + 1);
    // Transactions are numbered from 1, so the index before + 1 is the newest one.
    EXPECT_EQ(mPresets.undo.GetTransactionName(static_cast<std::uint32_t>(before + 1)), "MSEG Envelope : Preset Load");
    EXPECT_FALSE(mPresets.undo.IsTransactionOpen());

    mPresets.undo.Undo();
    EXPECT_FLOAT_EQ(mTable.Get(1).value, 0.5f);
    EXPECT_FLOAT_EQ(mTable.Get(2).value, 0.5f);
    EXPECT_EQ(mAnnouncements, 2);
    mPresets.undo.Redo();
    EXPECT_FLOAT_EQ(mTable.Get(1).value, 0.04f);
    EXPECT_EQ(mAnnouncements, 3);

    // The history outlives the strip: undoing after the GUI has gone announces to no one.
    mConnection.disconnect();
    // The strip that made the undo step is destroyed here while mPresets.undo keeps the step. The
    // last Undo must therefore restore the values without reaching through a pointer to the strip.
    mBuilder.reset();
    mRoot.reset();
    mPresets.undo.Undo();
    EXPECT_FLOAT_EQ(mTable.Get(1).value, 0.5f);
}

TEST_F(MsegPresetBrowserTest, LoadInsideAnOpenTransactionJoinsIt)
{
    WritePresets(2);
    ASSERT_TRUE(BuildStrip(4, 2)) << Error();
    // The caller's transaction and the load together must add just one entry, still named "Macro".
    // A strip that always opened and closed its own step would fail the open check after the
    // click.
    const std::size_t before = mPresets.undo.GetNbTransactions();
    mPresets.undo.BeginTransaction("Macro", true);
    ClickOn(*Strip()->GetPresetButtons()[1]);
    EXPECT_TRUE(mPresets.undo.IsTransactionOpen()); // the caller's, still open
    mPresets.undo.EndTransaction(false);
    EXPECT_FLOAT_EQ(mTable.Get(1).value, 0.01f);
    ASSERT_EQ(mPresets.undo.GetNbTransactions(), before + 1);
    EXPECT_EQ(mPresets.undo.GetTransactionName(static_cast<std::uint32_t>(before + 1)), "Macro");
}

TEST_F(MsegPresetBrowserTest, FailedLoadShowsTheManagersErrorAndRecordsNothing)
{
    struct Case
    {
        const char* what;
        float target;
        bool corrupt;
        std::string message;
    };
    const Case cases[] = {
        {"no block chosen", 0.0f, false, "Could not load/save parameters."},
        {"corrupted file", 1.0f, true, "Corrupted file."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Removes the corrupted S1.lp or any other file of an earlier round, so each case starts
        // from two valid presets.
        std::filesystem::remove_all(PresetFolder());
        WritePresets(2);
        // Only S1 is replaced, the preset behind button 1 that is clicked below. Its values differ
        // from 0.5, so a load that applied them in spite of the error would show in P1.
        if (c.corrupt)
            WriteFile(Factory("S1.lp"), PresetText({"0.3", "0.4"}, "Factory", 5));
        // Set before the build, so the strip has to take its target from the parameter's current
        // value and not only from later changes.
        mTable.SetValue(0, kTarget, c.target);
        ASSERT_TRUE(BuildStrip(4, 2)) << Error();
        EXPECT_EQ(Strip()->GetTarget(), c.target > 0.5f ? 0 : -1);
        ASSERT_EQ(CountAnnouncements(), 0);
        const std::size_t before = mPresets.undo.GetNbTransactions();
        ClickOn(*Strip()->GetPresetButtons()[1]);
        EXPECT_FLOAT_EQ(mTable.Get(1).value, 0.5f);
        EXPECT_EQ(mAnnouncements, 0);
        // A failed load must leave no trace in the history: neither an empty undo step nor a
        // transaction still open, which the user's next edit would otherwise join.
        EXPECT_EQ(mPresets.undo.GetNbTransactions(), before);
        EXPECT_FALSE(mPresets.undo.IsTransactionOpen());
        ASSERT_TRUE(Popup()->isVisible());
        EXPECT_EQ(Popup()->GetTitle()->GetText(), "Error");
        EXPECT_EQ(Popup()->GetMessage()->GetText(), c.message);
        auto* ok = Popup()->GetButton(0);
        Popup()->onSmartComponentClicked(ok, MouseEventAt(*ok, 1, 1));
        EXPECT_FALSE(Popup()->isVisible());
    }
}

TEST_F(MsegPresetBrowserTest, TheBoundParameterChoosesTheTarget)
{
    // The target is the item index minus one: "Env" is index 1 and gives 0, "None" is index 0 and
    // gives -1. The second half changes the parameter after the build, so the strip must follow it
    // live.
    WritePresets(2);
    ASSERT_TRUE(BuildStrip(4, 2)) << Error();
    EXPECT_EQ(Strip()->GetTarget(), 0);
    mTable.SetValue(0, kTarget, 0.0f);
    EXPECT_EQ(Strip()->GetTarget(), -1);
}

// Without a target parameter no envelope is chosen: a click fails with the manager's text and closes its step.
TEST_F(MsegPresetBrowserTest, AStripWithoutTargetParameterRefusesLoads)
{
    WritePresets(2);
    // The table still holds Target at 1.0, which would choose block 0, but this strip has no param
    // attribute linking it to that parameter.
    ASSERT_TRUE(BuildStrip(4, 2, std::string(), true, kPopup, true, std::string())) << Error();
    EXPECT_EQ(Strip()->GetTarget(), -1);
    ClickOn(*Strip()->GetPresetButtons()[0]);
    EXPECT_FALSE(mPresets.undo.IsTransactionOpen());
    ASSERT_TRUE(Popup()->isVisible());
    EXPECT_EQ(Popup()->GetMessage()->GetText(), "Could not load/save parameters.");
}

TEST_F(MsegPresetBrowserTest, AChildDestroyedFirstLeavesTheStripInert)
{
    WritePresets(2);
    ASSERT_TRUE(BuildStrip(4, 2)) << Error();
    UI::SmartComponent* button = Strip()->GetPresetButtons()[0];
    Strip()->RemoveOwnedChild(button);
    // Losing a single child makes the strip let go of them all, including the scroll buttons that
    // still exist. The layout call that follows has to cope with these empty and null members.
    EXPECT_TRUE(Strip()->GetPresetButtons().empty());
    EXPECT_EQ(Strip()->GetLeftButton(), nullptr);
    Strip()->UpdateChildrenBounds();
    mBuilder.reset();
    mRoot.reset(); // the strip goes with the remaining children, listening to none of them
}

} // namespace
} // namespace Velquin::Testing
