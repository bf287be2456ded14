// The partial selector over twelve items in colour and image looks: the item statuses and what they
// emit, picks written as one undo step of one gesture per parameter, exclusive partials, the blinks with
// their images and the refused blink, the flasher, copy icons that follow the statuses, and every refusal
// at build.
#include "jucevelquinlib/src/actions/tests/LinkingTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/actions/ComponentFlasher.h"
#include "jucevelquinlib/src/widgets/CopyIcon.h"
#include "jucevelquinlib/src/widgets/PartialSelector.h"

#include <boost/any.hpp>

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::CopyIcon;
using JuceVelquinLib::PartialSelector;

constexpr std::int32_t kSelection = 600; // None, 1 ... 12
// The three groups follow each other without a gap: 601 to 612, 613 to 624, 625 to 636. A
// thirteenth partial in one group would take the first id of the next.
constexpr std::int32_t kOn = 601;        // + partial
constexpr std::int32_t kDisable = 613;   // + partial
constexpr std::int32_t kExclusive = 625; // + partial

// These repeat the strings in Colours(); change both together, or the comparisons with Bg() fail.
constexpr juce::uint32 kDefault = 0xFF303030u;
constexpr juce::uint32 kHover = 0xFF505050u;
constexpr juce::uint32 kSelected = 0xFF20A040u;
constexpr juce::uint32 kActive = 0xFFE0A020u;

std::string Int(int n)
{
    return juce::String(n).toStdString();
}

// Builds a selector named PS from generated XML and records what it emits. The helpers take
// zero-based items, while titles, parameter names and image files count from 1: item 2 is
// PS_Item_3, POn3 and 3_def.png.
class PartialSelectorTest : public LinkingFixture
{
protected:
    void SetUp() override
    {
        LinkingFixture::SetUp();
        // "None" comes first, so the selection has 13 items and value k / 12 chooses partial k in
        // one-based counting, with 0 for no partial.
        std::vector<std::string> items{"None"};
        for (int i = 1; i <= 12; ++i)
        {
            items.push_back(Int(i));
            AddParam(kOn + i - 1, "POn" + Int(i));
            AddParam(kDisable + i - 1, "PDis" + Int(i));
            AddParam(kExclusive + i - 1, "PExc" + Int(i));
        }
        AddParam(kSelection, "PSel").items = items;
        // The folder must be there before the 36 images (three looks of twelve partials) are
        // written.
        mEnv.MakeDir("gui/parts");
        for (int i = 1; i <= 12; ++i)
            for (const char* suffix : {"_def", "_off", "_act"})
                WriteImage("parts/" + Int(i) + suffix + ".png", 4, 4,
                           [](juce::Graphics& g) { g.fillAll(juce::Colours::grey); });
    }

    // `groups` 1 to 3 parameter groups of `partials`; `items` children of 20 x 20.
    static std::string Selector(const std::string& attributes, int groups = 3, int partials = 12, int items = 12)
    {
        std::string xml = R"(<partialselector title="PS" x="0" y="0" w="240" h="20" )" + attributes
                          + R"(><multiple_params param="PSel"/>)";
        // `groups` is counted down before each group is added: with 2, POn and PDis go in and the
        // loop stops at PExc. The parameters add up to 1 + groups * partials, so the defaults give
        // 37.
        for (const char* group : {"POn", "PDis", "PExc"})
        {
            if (groups-- <= 0)
                break;
            for (int i = 1; i <= partials; ++i)
                xml += "<multiple_params param=\"" + std::string(group) + Int(i) + "\"/>";
        }
        // Twelve items of 20 fill the width of 240 exactly. Their background FF101010 differs from
        // the four look colours, so a test can tell an item's own background from a look.
        for (int i = 1; i <= items; ++i)
            xml += "<smartcomponent title=\"PS_Item_" + Int(i) + "\" x=\"" + Int(20 * (i - 1))
                   + "\" y=\"0\" w=\"20\" h=\"20\" bg-color=\"FF101010\"/>";
        return xml + "</partialselector>";
    }
    static std::string Colours()
    {
        return R"(partial-default-color="FF303030" partial-hover-color="FF505050" partial-selected-color="FF20A040" )"
               R"(partial-active-color="FFE0A020")";
    }

    // Returns null when the build fails or there is no PS; Error() then tells why. The recorder is
    // connected after the build, so statuses emitted while building are not in mEmitted.
    PartialSelector* BuildSelector(const std::string& components, const std::string& actions = std::string())
    {
        const std::string text = R"(<rootnode><components x="0" y="0" w="400" h="300">)" + components
                                 + "</components><actions>" + actions + "</actions></rootnode>";
        if (!BuildLinkingText(text))
            return nullptr;
        PartialSelector* selector = Find<PartialSelector>("PS");
        if (selector == nullptr)
            return nullptr;
        UI::SignalSlotEntry entry;
        // The entry holds a pointer to the signal in a boost::any. The cast must name the exact
        // signal type, since any_cast throws on any other.
        EXPECT_TRUE(selector->GetSignal("PartialSelect_ItemStatus", entry));
        boost::any_cast<boost::signals2::signal<void(int, int)>*>(entry.value)->connect(
            [this](int item, int status) { mEmitted.emplace_back(item, status); });
        return selector;
    }

    // Reads the colour back from the item's bg-color attribute, not from painted pixels.
    juce::uint32 Bg(int item) const
    {
        return Find<UI::SmartComponent>("PS_Item_" + Int(item + 1))->GetAttribute("bg-color").ToColour().getARGB();
    }
    // Asks for twelve items whatever the selector holds, so it suits the full-size selectors.
    std::vector<std::int32_t> Statuses(PartialSelector& selector) const
    {
        std::vector<std::int32_t> statuses;
        for (int i = 0; i < 12; ++i)
            statuses.push_back(selector.GetStatus(i));
        return statuses;
    }
    // Calls a slot that takes one int. The cast needs exactly std::function<void(int)>. A failed
    // ASSERT_TRUE leaves this helper only; the calling test runs on.
    static void Slot(UI::Slots& owner, const std::string& name, int value)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(owner.GetSlot(name, entry)) << name;
        boost::any_cast<std::function<void(int)>>(entry.value)(value);
    }
    // A press and a release at the same point inside the item, which makes a click. The selection
    // is written only if the selector was built with the kClicksPick connection.
    void Pick(int item, juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier))
    {
        auto* component = Find<UI::SmartComponent>("PS_Item_" + Int(item + 1));
        component->mouseDown(MouseEventAt(*component, 5.0f, 5.0f, mods));
        component->mouseUp(MouseEventAt(*component, 5.0f, 5.0f, mods));
    }

    // Filled by the connection made in BuildSelector. It keeps growing, so tests clear it just
    // before the step they check.
    std::vector<std::pair<int, int>> mEmitted;
};

// Connects the selector to itself: its signal for the last active item drives its own slot that
// makes the pick.
const std::string kClicksPick =
    R"(<connect title="Picks" src="PS" signal="SCList_LastActive" dest="PS" slot="PartialSelect_LastActive"/>)";

TEST_F(PartialSelectorTest, EachItemShowsOneOfItsLooksAndEmitsItsStatus)
{
    // The values are set before the build, so the selector has to read them while opening. 3/12 is
    // item 3, which is partial 2 counted from zero.
    Set(kSelection, 3.0f / 12.0f); // partial 2
    Set(kOn + 2, 1.0f);
    Set(kOn + 5, 1.0f);
    Set(kDisable + 7, 1.0f);
    PartialSelector* selector = BuildSelector(Selector(Colours()));
    ASSERT_NE(selector, nullptr) << Error();
    // Opening keeps every partial that was on.
    EXPECT_TRUE(GestureLines(mTable).empty());
    // The order is part of the check: the selected partial 2 comes after partial 5, so the list is
    // not sorted by index.
    EXPECT_EQ(selector->GetSelection(), (std::vector<int>{5, 2}));
    std::vector<std::int32_t> expected(12, PartialSelector::kNormal);
    // Partial 2 is both on and selected; selected wins. Partial 7, which is disabled, stays at
    // kNormal.
    expected[2] = PartialSelector::kSelected;
    expected[5] = PartialSelector::kOn;
    EXPECT_EQ(Statuses(*selector), expected);
    // The names cross over here: status kSelected shows the active colour, and status kOn shows
    // the selected colour.
    EXPECT_EQ(Bg(2), kActive);
    EXPECT_EQ(Bg(5), kSelected);
    EXPECT_EQ(Bg(0), kDefault);
    EXPECT_EQ(Bg(7), kDefault); // disabled: the default colour, status 0
    // The hovered item (not the last active one) shows the hover colour and status 2.
    auto* item = Find<UI::SmartComponent>("PS_Item_1");
    mEmitted.clear();
    // Entering an item emits for that item alone, so exactly one pair is expected.
    selector->onSmartComponentMouseEnter(item, MouseEventAt(*item, 5.0f, 5.0f));
    EXPECT_EQ(mEmitted, (std::vector<std::pair<int, int>>{{0, PartialSelector::kHovered}}));
    EXPECT_EQ(Bg(0), kHover);
    // The point 50, 50 lies outside the 20 x 20 item.
    selector->onSmartComponentMouseExit(item, MouseEventAt(*item, 50.0f, 50.0f));
    EXPECT_EQ(Bg(0), kDefault);
    // Value index 0 selects none: partial 2 shows that it is on. Out-of-range items are ignored.
    Set(kSelection, 0.0f);
    EXPECT_EQ(selector->GetStatus(2), PartialSelector::kOn);
    mEmitted.clear();
    // 12 and -1 are the nearest indices outside 0 to 11.
    CallSlot<void(int, int)>(*selector, "PartialSelect_UpdateItemStatus", 12, 0);
    CallSlot<void(int, int)>(*selector, "PartialSelect_UpdateItemStatus", -1, 0);
    EXPECT_TRUE(mEmitted.empty());
    CallSlot<void()>(*selector, "PartialSelect_SendAllStatus");
    EXPECT_EQ(mEmitted.size(), 12u);
}

TEST_F(PartialSelectorTest, AnExclusivePartialMakesEveryNonExclusiveOneLookDisabled)
{
    PartialSelector* selector = BuildSelector(Selector(
        R"(partial-img-path="parts" partial-default-img="_def" partial-disabled-img="_off" partial-active-img="_act")"));
    ASSERT_NE(selector, nullptr) << Error();
    auto* item = Find<UI::SmartComponent>("PS_Item_3");
    // The image name is searched for its ending, so the test does not depend on the folder in
    // front of it.
    EXPECT_NE(item->GetImageName(UI::kBgImageKey).find("parts/3_def.png"), std::string::npos);
    Set(kExclusive + 0, 1.0f);
    EXPECT_TRUE(selector->IsExclusiveSet());
    EXPECT_NE(item->GetImageName(UI::kBgImageKey).find("parts/3_off.png"), std::string::npos);
    // The exclusive partial itself keeps its default image; only the others turn to the disabled
    // one.
    EXPECT_NE(Find<UI::SmartComponent>("PS_Item_1")->GetImageName(UI::kBgImageKey).find("parts/1_def.png"),
              std::string::npos);
    // Half way does not count as exclusive, so the default image returns.
    Set(kExclusive + 0, 0.5f);
    EXPECT_FALSE(selector->IsExclusiveSet());
    EXPECT_NE(item->GetImageName(UI::kBgImageKey).find("parts/3_def.png"), std::string::npos);
}

TEST_F(PartialSelectorTest, APickWritesTheSelectionAndTheOnParametersAsOneUndoStepOfOneGestureEach)
{
    PartialSelector* selector = BuildSelector(Selector(Colours() + R"( allow-multiple-selection="1")"), kClicksPick);
    ASSERT_NE(selector, nullptr) << Error();
    // Opening wrote nothing: the values were already there.
    EXPECT_TRUE(GestureLines(mTable).empty());
    // The count is compared with this start value, so transactions from the build would not
    // matter.
    const std::size_t before = mPresets.undo.GetNbTransactions();
    mTable.journal.clear();
    Pick(0);
    EXPECT_FLOAT_EQ(Value(kSelection), 1.0f / 12.0f);
    EXPECT_FLOAT_EQ(Value(kOn), 1.0f);
    // Only parameters whose value changes get a gesture: the selection (600) and partial 0 (601).
    // The other eleven were already off and are not written.
    EXPECT_EQ(GestureLines(mTable), (std::vector<std::string>{"begin 600", "end 600", "begin 601", "end 601"}));
    EXPECT_EQ(mPresets.undo.GetNbTransactions(), before + 1);
    // Ctrl adds partial 3: the selection {0, 3} turns on partials 0 and 3, all others off.
    Pick(3, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    // The partial picked last becomes the selection: partial 3 is item 4 of 0 to 12.
    EXPECT_FLOAT_EQ(Value(kSelection), 4.0f / 12.0f);
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(Value(kOn + i), i == 0 || i == 3 ? 1.0f : 0.0f) << i;
    EXPECT_EQ(mPresets.undo.GetNbTransactions(), before + 2);
    // Out of the partials, or below none: nothing written.
    mTable.journal.clear();
    selector->SetLastActive(12);
    selector->SetLastActive(-7);
    EXPECT_TRUE(GestureLines(mTable).empty());
    // A refused pick must not leave a transaction open either, or later writes could join it.
    EXPECT_FALSE(mPresets.undo.IsTransactionOpen());
}

TEST_F(PartialSelectorTest, ABlinkAlternatesTheImagesEveryTwoHundredMillisecondsThenGivesTheNormalLookBack)
{
    PartialSelector* selector = BuildSelector(Selector(
        R"(partial-img-path="parts" partial-default-img="_def" partial-disabled-img="_off" partial-active-img="_act")"));
    ASSERT_NE(selector, nullptr) << Error();
    Slot(*selector, "PartialSelect_Blink", 2);
    EXPECT_TRUE(selector->IsBlinking());
    auto* item = Find<UI::SmartComponent>("PS_Item_3");
    // The disabled and active images take turns twice, and the fifth tick puts the default image
    // back and ends the blink. The ticks are called by hand, so the test does not wait.
    const char* suffixes[] = {"3_off.png", "3_act.png", "3_off.png", "3_act.png", "3_def.png"};
    for (const char* suffix : suffixes)
    {
        selector->timerCallback();
        EXPECT_NE(item->GetImageName(UI::kBgImageKey).find(suffix), std::string::npos)
            << suffix << " " << item->GetImageName(UI::kBgImageKey);
    }
    EXPECT_FALSE(selector->IsBlinking());
    // Outside the twelve counters: ignored and logged.
    LogCapture log("gui error\n");
    // One past the last counter and one before the first; each call logs its own line, hence two
    // matches.
    Slot(*selector, "PartialSelect_Blink", 12);
    Slot(*selector, "PartialSelect_Blink", -1);
    EXPECT_FALSE(selector->IsBlinking());
    EXPECT_EQ(log.Matching("to blink; ignored").size(), 2u);
    // The active blink takes the selected partial for 900 ms at 300 ms a tick.
    Set(kSelection, 5.0f / 12.0f);
    CallSlot<void()>(*selector, "PartialSelect_BlinkActive");
    // 5/12 is item 5, so the counter is that of partial 4. It is read before a tick, while it
    // still holds the full 900 ms.
    EXPECT_EQ(selector->GetBlinkCounter(4), 900);
}

TEST_F(PartialSelectorTest, FlashPartialFlashesTheBlinkingItemsAndUsesAlphasSavesTheItemColours)
{
    PartialSelector* selector = BuildSelector(Selector(Colours() + R"( flash-partial="1" uses-alphas="1")"));
    ASSERT_NE(selector, nullptr) << Error();
    ASSERT_NE(selector->GetFlasher(), nullptr);
    EXPECT_EQ(selector->GetFlasher()->GetEntries().size(), 12u);
    Slot(*selector, "PartialSelect_Blink", 1);
    selector->timerCallback();
    // Blink counts from zero, so 1 is PS_Item_2. Its flasher entry is checked after one tick of
    // the selector.
    EXPECT_TRUE(selector->GetFlasher()->GetEntries().at(Find<UI::SmartComponent>("PS_Item_2")).active);
    // An on partial takes its own saved background.
    Set(kOn + 4, 1.0f);
    // FF101010 is the bg-color given to the item in Selector(), so the on look FF20A040 is not
    // used here.
    EXPECT_EQ(Bg(4), 0xFF101010u);
}

TEST_F(PartialSelectorTest, CopyIconsFollowTheStatusesOfTheirPartials)
{
    std::string icons;
    // The icons' index attribute counts from 1, while the signal's item counts from 0.
    for (int i = 1; i <= 3; ++i)
        icons += "<copyicon title=\"C" + Int(i) + "\" x=\"" + Int(20 * i) + R"(" y="40" w="20" h="20" index=")"
                 + Int(i) + R"(" default-circle-color="FF444444" active-circle-color="FFFFFFFF"/>)";
    std::string connections;
    // Every icon is connected to the same signal and so hears about all partials; its index
    // decides which status it takes.
    for (int i = 1; i <= 3; ++i)
        connections += "<connect title=\"S" + Int(i) + R"(" src="PS" signal="PartialSelect_ItemStatus" dest="C)"
                       + Int(i) + R"(" slot="UpdateStatus"/>)";
    Set(kSelection, 2.0f / 12.0f);
    PartialSelector* selector = BuildSelector(Selector(Colours()) + icons, connections);
    ASSERT_NE(selector, nullptr) << Error();
    // No status is sent by the test, so the icons must have received theirs by the end of the
    // build. 2/12 selects partial 2, hence 3 (selected) on C2 and 0 on C1.
    EXPECT_EQ(Find<CopyIcon>("C2")->GetStatus(), 3);
    EXPECT_EQ(Find<CopyIcon>("C1")->GetStatus(), 0);
    Set(kOn + 2, 1.0f);
    EXPECT_EQ(Find<CopyIcon>("C3")->GetStatus(), 1);
}

TEST_F(PartialSelectorTest, IncompleteGroupsTooManyPartialsOrItemsAndAMissingSuffixAreRefused)
{
    // Each case pairs a layout with a part of the error expected from it. In the second, 33 is the
    // length of the PDis12 tag being cut out, which leaves 1 + 24 - 1 = 24 parameters, one short
    // of two whole groups.
    struct Case
    {
        std::string xml;
        std::string error;
    } cases[] = {
        {Selector(R"(partial-img-path="parts")"), "Partial Editor - Missing default image suffix"},
        {Selector(Colours(), 2, 12).replace(Selector(Colours(), 2, 12).find("<multiple_params param=\"PDis12\"/>"),
                                            33, ""),
         "PartialSelector PS: param holds 24 parameters; it needs the selection and whole groups of 12 (13, 25 or "
         "37)"},
        {Selector(R"(nb-partial="13")", 1, 12), "PartialSelector PS: nb-partial must be from 1 to 12, not 13"},
        {Selector(R"(nb-partial="0")", 1, 12), "PartialSelector PS: nb-partial must be from 1 to 12, not 0"},
        {Selector(R"(nb-partial="4")", 1, 4, 5), "PartialSelector PS: holds 5 items, more than its 4 partials"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(BuildSelector(c.xml), nullptr) << c.error;
        EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
    }
    // Four partials over four items, without the optional groups.
    PartialSelector* selector = BuildSelector(Selector(R"(nb-partial="4")", 1, 4, 4));
    // The smallest layout used here: the selection and four POn parameters, five in all.
    ASSERT_NE(selector, nullptr) << Error();
    EXPECT_EQ(selector->GetPartialCount(), 4);
}

} // namespace
} // namespace Velquin::Testing
