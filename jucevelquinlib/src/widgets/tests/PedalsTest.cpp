// The pedal board and the stomps built from GUI XML: which pedal, effects and cable pictures show for the
// parameters, an effect moved or swapped between slots as host writes of their own, the loading brackets
// of the stomps, values without pictures, and the build errors.
#include "WidgetTestSupport.h"

#include "basictools/tests/LogCapture.h"

#include "jucevelquinlib/src/widgets/EffectPedals.h"
#include "jucevelquinlib/src/widgets/Stomps.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::EffectPedals;
using JuceVelquinLib::StompCable;
using JuceVelquinLib::Stomps;

// Keeps the begin, set and end lines of the journal in their order and drops the rest. rfind(text,
// 0) == 0 tests for a prefix, as it can only match at position 0.
std::vector<std::string> Writes(const TestParamTable& table)
{
    std::vector<std::string> lines;
    for (const std::string& line : table.journal)
        if (line.rfind("begin", 0) == 0 || line.rfind("end", 0) == 0 || line.rfind("set", 0) == 0)
            lines.push_back(line);
    return lines;
}

// Builds a board named Board with a routing, a pedal and four slot parameters. The tests write
// parameters as a host would, then read back the chain, the visible pictures and the journal.
class EffectPedalsTest : public WidgetFixture
{
protected:
    static constexpr std::int32_t kRouting = 1;
    static constexpr std::int32_t kPedal = 2;
    static constexpr std::int32_t kSlot = 3; // four slots: 3..6

    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The item counts (2 for the routing, 4 for the pedal, 5 for a slot) are the `count` that
        // Set needs to reach the intended item.
        AddParam(kRouting, "Routing").items = {"Direct", "Normal"};
        AddParam(kPedal, "Pedal").items = {"Off", "Fuzz", "Drive", "Boost"};
        for (int k = 0; k < 4; ++k)
            AddParam(kSlot + k, "Slot" + std::to_string(k + 1)).items = {"Off", "Chorus", "Phaser", "Delay", "Echo"};
        // The pictures' content does not matter, as the tests compare names; plain orange files
        // are enough for the board to find.
        const auto image = [this](const std::string& name, int w, int h) {
            WriteImage(name, w, h, [](juce::Graphics& g) { g.fillAll(juce::Colours::orange); });
        };
        image("in1.png", 10, 10);
        // The attributes in Gui() hold only the stem, such as "out", and the files add a number.
        // The two pictures without stomps have no number.
        for (int k = 1; k <= 5; ++k)
        {
            image("out" + std::to_string(k) + ".png", 12, 8);
            image("direct" + std::to_string(k) + ".png", 12, 8);
        }
        for (int k = 1; k <= 4; ++k)
            image("link" + std::to_string(k) + ".png", 14, 6);
        image("nostomp.png", 30, 6);
        image("nostompdirect.png", 30, 6);
    }

    // The parameters go in a fixed order: routing, pedal, then the slots. Fewer pedals or slots
    // can be asked for to leave values without a picture.
    static std::string Gui(const std::string& attributes = "nb-slots=\"5\"", int pedals = 3, int slots = 4)
    {
        std::string children = "<multiple_params param=\"Routing\"/><multiple_params param=\"Pedal\"/>";
        for (int k = 1; k <= slots; ++k)
            children += "<multiple_params param=\"Slot" + std::to_string(k) + "\"/>";
        for (int p = 0; p < pedals; ++p)
            children += "<smartcomponent title=\"Pedal " + std::to_string(p) + "\" x=\"0\" y=\"40\" w=\"60\" h=\"50\"/>";
        // Four effect pictures for five slot values: value index k goes with "Effect k", so Echo
        // (index 4) has none.
        for (int e = 0; e < 4; ++e)
            children += "<smartcomponent title=\"Effect " + std::to_string(e) + "\" x=\"0\" y=\"40\" w=\"50\" h=\"50\"/>";
        // The slot width is written as the sum 40+40, so the build also has to evaluate an
        // expression; the positions checked below rest on 80.
        return "<effect-pedals title=\"Board\" x=\"0\" y=\"0\" w=\"400\" h=\"120\" slot-width=\"40+40\" "
               "cable-in-img-path=\"in\" cable-out-img-path=\"out\" cable-direct-out-img-path=\"direct\" "
               "cable-link-img-path=\"link\" cable-nostomp-img-path=\"nostomp\" "
               "cable-nostomp-direct-img-path=\"nostompdirect\" " +
               attributes + ">" + children + "</effect-pedals>";
    }

    // Returns null when the build fails. The journal is cleared after the build, so a test sees
    // only the writes that follow.
    EffectPedals* Make(const std::string& gui = Gui())
    {
        if (!Build(gui))
            return nullptr;
        mTable.journal.clear();
        return Find<EffectPedals>("Board");
    }

    // Gives the shown cables as one line of file names without folders. They are sorted, so the
    // drawing order does not matter, and a picture used twice is listed twice.
    static std::string Shown(const EffectPedals& board)
    {
        std::vector<std::string> names = board.GetShownCables();
        std::sort(names.begin(), names.end());
        std::string text;
        for (const std::string& name : names)
            text += (text.empty() ? "" : " ") + name.substr(name.find_last_of('/') + 1);
        return text;
    }

    // Index of the first visible component, or -1 when none is visible.
    static int ShownIndex(const std::vector<UI::SmartComponent*>& list)
    {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i]->isVisible())
                return static_cast<int>(i);
        return -1;
    }

    // Turns an item index into a normalised value: index 1 of 5 is 1/4 = 0.25. `count` must be
    // that parameter's number of items and at least 2, since it is divided by count - 1.
    void Set(std::int32_t id, int index, int count) { mTable.SetValue(0, id, static_cast<float>(index) / (count - 1)); }
};

TEST_F(EffectPedalsTest, CablesFollowTheChain)
{
    EffectPedals* board = Make();
    ASSERT_NE(board, nullptr) << Error();
    EXPECT_EQ(board->GetPedals().size(), 3u);
    EXPECT_EQ(board->GetEffects().size(), 4u);
    // With no pedal and no effect a single picture stands for the whole chain, and the routing
    // chooses which: item 0 is Direct, item 1 Normal.
    EXPECT_EQ(Shown(*board), "nostompdirect.png");
    Set(kRouting, 1, 2);
    EXPECT_EQ(Shown(*board), "nostomp.png");
    // Slots 2 and 4 active: the in cable, link 1 of slot 2 and the out cable of slot 4.
    Set(kSlot + 1, 1, 5);
    Set(kSlot + 3, 2, 5);
    // The chain lists the active positions, not the effects in them. The expected link names
    // follow the distance between neighbours: from 2 to 4 is link2.
    EXPECT_EQ(board->GetChain(), (std::vector<std::int32_t>{2, 4}));
    EXPECT_EQ(Shown(*board), "in1.png link2.png out5.png");
    Set(kRouting, 0, 2);
    // Routing changes only the way out: out5 becomes direct5, while the in and link cables stay.
    EXPECT_EQ(Shown(*board), "direct5.png in1.png link2.png");
    Set(kPedal, 2, 4);
    // The pedal's value index is also the index of its picture.
    EXPECT_EQ(ShownIndex(board->GetPedals()), 2);
    // The pedal takes position 0 in the chain. The steps 0 to 2 and 2 to 4 are both two long, so
    // link2 is shown twice.
    EXPECT_EQ(board->GetChain(), (std::vector<std::int32_t>{0, 2, 4}));
    EXPECT_EQ(Shown(*board), "direct5.png in1.png link2.png link2.png");
    // The effect of slot 2 sits after the first slot width: x = 80 * 2 + 10.
    EXPECT_EQ(board->GetEffects()[1]->getX(), 170);
    EXPECT_TRUE(board->GetEffects()[1]->isVisible());
}

TEST_F(EffectPedalsTest, AnEffectMovesAsAHostWriteOfItsOwn)
{
    EffectPedals* board = Make();
    ASSERT_NE(board, nullptr) << Error();
    Set(kSlot, 3, 5);
    EXPECT_TRUE(Writes(mTable).empty() || Writes(mTable).size() == 1u);
    // Forgets the first write, so the list checked next comes from the move alone.
    mTable.journal.clear();
    Set(kSlot + 2, 3, 5); // Delay moves from slot 1 to slot 3
    // Id 3 is slot 1. The board empties it inside a begin and an end of its own, because one
    // effect may sit in only one slot.
    EXPECT_EQ(Writes(mTable), (std::vector<std::string>{"begin 3", "set 3 0", "end 3"}));
    EXPECT_FLOAT_EQ(mTable.Get(kSlot).value, 0.0f);
    EXPECT_EQ(board->GetChain(), (std::vector<std::int32_t>{3}));
}

TEST_F(EffectPedalsTest, ValuesWithoutPicturesShowNothing)
{
    // One pedal picture for four pedal values, and cable names for two slots of five.
    EffectPedals* board = Make(Gui("nb-slots=\"2\"", 1));
    ASSERT_NE(board, nullptr) << Error();
    // Item 3 of the pedal has no picture, as only "Pedal 0" was built, so no pedal is visible.
    Set(kPedal, 3, 4);
    EXPECT_EQ(ShownIndex(board->GetPedals()), -1);
    Set(kSlot, 4, 5); // Echo: no fifth effect picture, so none at slot 1's place (80 + 10)
    for (UI::SmartComponent* effect : board->GetEffects())
        EXPECT_FALSE(effect->isVisible() && effect->getX() == 90) << effect->getName();
    Set(kSlot + 3, 1, 5);
    // The chain follows the values, so the pedal and slot 1 count although neither has a picture.
    EXPECT_EQ(board->GetChain(), (std::vector<std::int32_t>{0, 1, 4}));
    // Slot 4 has no out cable picture: nothing drawn there, the rest stays.
    EXPECT_EQ(Shown(*board), "in1.png link1.png");
}

TEST_F(EffectPedalsTest, BuildErrors)
{
    // Each pair is a board that must not build and a part of its error. nb-slots is read as an
    // integer and slot-width as an expression, which is why "two" and "8px" fail with different
    // messages.
    for (const auto& [gui, message] : std::vector<std::pair<std::string, std::string>>{
             {"<effect-pedals title=\"B\" x=\"0\" y=\"0\" w=\"9\" h=\"9\" nb-slots=\"2\" slot-width=\"80\" param=\"Routing\"/>",
              "\"param\" must name the routing and the pedal parameters"},
             {"<effect-pedals title=\"B\" x=\"0\" y=\"0\" w=\"9\" h=\"9\" slot-width=\"80\" param=\"Routing\"/>", "Attribute (nb-slots) required not defined"},
             {"<effect-pedals title=\"B\" x=\"0\" y=\"0\" w=\"9\" h=\"9\" nb-slots=\"2\" param=\"Routing\"/>", "Attribute (slot-width) required not defined"},
             {"<effect-pedals title=\"B\" x=\"0\" y=\"0\" w=\"9\" h=\"9\" nb-slots=\"two\" slot-width=\"8\" param=\"Routing\"/>", "invalid stoi argument"},
             {"<effect-pedals title=\"B\" x=\"0\" y=\"0\" w=\"9\" h=\"9\" nb-slots=\"2\" slot-width=\"8px\" param=\"Routing\"/>",
              "Unknown character in expression"}})
    {
        EXPECT_FALSE(Build(gui)) << gui;
        EXPECT_NE(Error().find(message), std::string::npos) << Error();
    }
    // Without pedal pictures nothing is made, and nothing breaks.
    EffectPedals* board = Make(Gui("nb-slots=\"5\"", 0));
    ASSERT_NE(board, nullptr) << Error();
    // An active slot on a board without pedal pictures must be harmless, and no cable is shown for
    // it.
    Set(kSlot, 1, 5);
    EXPECT_EQ(Shown(*board), "");
}

TEST_F(EffectPedalsTest, MissingPicturesAreLoggedAndLeftOut)
{
    // Each case breaks one picture name. The numbered kinds are reported as none1.png, the two
    // without a number as none.png.
    const struct
    {
        std::string attribute;
        std::string line;
    } cases[] = {
        {"cable-in-img-path", "There is no background image for the IN cable none1.png"},
        {"cable-link-img-path", "There is no background image for the link cable none1.png"},
        {"cable-out-img-path", "There is no background image for the out cable none1.png"},
        {"cable-direct-out-img-path", "There is no background image for the direct out cable none1.png"},
        {"cable-nostomp-img-path", "There is no background image for the no stomp cable none.png"},
        {"cable-nostomp-direct-img-path", "There is no background image for the no stomp direct cable none.png"},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case, so a line logged for an earlier case cannot satisfy this
        // one.
        LogCapture log("init error\n");
        std::string gui = Gui();
        const std::size_t at = gui.find(c.attribute + "=\"");
        ASSERT_NE(at, std::string::npos);
        // The 2 steps over the equals sign and the opening quote, to the first character of the
        // value; the replacement then runs up to the closing quote.
        const std::size_t value = at + c.attribute.size() + 2;
        gui.replace(value, gui.find('"', value) - value, "none");
        EffectPedals* board = Make(gui);
        // A missing picture is only logged: the board itself must still be built.
        ASSERT_NE(board, nullptr) << Error();
        // In this message the function name follows the file name without a space, unlike the
        // message about the empty list below.
        EXPECT_TRUE(log.Contains(c.line + "Velquin::JuceVelquinLib::EffectPedals::UpdateAfterChildrenLoading"))
            << c.attribute;
    }
    LogCapture log("init error\n");
    ASSERT_NE(Make(Gui("nb-slots=\"5\"", 0)), nullptr) << Error();
    EXPECT_TRUE(log.Contains("The list of pedals is empty Velquin::JuceVelquinLib::EffectPedals::UpdateAfterChildrenLoading"));
}

// Three slots that each choose one of four items, with two more parameters that open and close a
// loading phase. Each slot has its own set of pictures.
class StompsTest : public WidgetFixture
{
protected:
    static constexpr std::int32_t kSlotA = 10;
    static constexpr std::int32_t kStart = 20;
    static constexpr std::int32_t kStop = 21;

    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The slots have ids 10 to 12. Four items make a step of 1/3, which Set relies on.
        for (int s = 0; s < 3; ++s)
            AddParam(kSlotA + s, "Stomp" + std::to_string(s + 1)).items = {"Empty", "Comp", "Wah", "Fuzz"};
        AddParam(kStart, "StartP");
        AddParam(kStop, "StopP");
    }

    // Three slots, four pictures each ("Effect<value><slot>"), "Effect12" in slot 2 at the end.
    static std::string Gui(const std::string& attributes = "nb-effects=\"3\" empty-index=\"0\"", bool brackets = true)
    {
        std::string children;
        // The titles tell the parameters' roles apart: "Slot 1" to "Slot 3" here, and the start
        // and stop of loading below.
        for (int s = 1; s <= 3; ++s)
            children += "<multiple_params param=\"Stomp" + std::to_string(s) + "\" title=\"Slot " + std::to_string(s) +
                        "\"/>";
        if (brackets)
            children += "<multiple_params param=\"StartP\" title=\"Start Loading Stomps\"/>"
                        "<multiple_params param=\"StopP\" title=\"Stop Loading Stomps\"/>";
        for (int s = 1; s <= 3; ++s)
            for (const char* v : {"E", "C", "W", "F"})
                children += std::string("<smartcomponent title=\"Effect") + v + std::to_string(s) +
                            "\" x=\"0\" y=\"0\" w=\"40\" h=\"40\"/>";
        // Its title ends in the digit 2, so it is counted in slot 2, which then holds five
        // pictures instead of four.
        children += "<smartcomponent title=\"Effect12\" x=\"0\" y=\"0\" w=\"40\" h=\"40\"/>";
        return "<stomps title=\"St\" x=\"0\" y=\"0\" w=\"200\" h=\"60\" " + attributes + ">" + children + "</stomps>";
    }

    // Returns null when the build fails, and clears the journal so that only later writes are
    // seen.
    Stomps* Make(const std::string& gui = Gui())
    {
        if (!Build(gui))
            return nullptr;
        mTable.journal.clear();
        return Find<Stomps>("St");
    }

    // Divides by 3 for the four items: index 2 is 0.666667. It does not suit a parameter with
    // another number of items.
    void Set(std::int32_t id, int index) { mTable.SetValue(0, id, static_cast<float>(index) / 3.0f); }

    // One word for each slot: the name of its visible picture, or "-" when there is none. If
    // several were visible, the last would be named.
    static std::string Visible(const Stomps& stomps)
    {
        std::string text;
        for (const auto& slot : stomps.GetEffects())
        {
            std::string shown = "-";
            for (UI::SmartComponent* effect : slot)
                if (effect->isVisible())
                    shown = effect->getName().toStdString();
            text += (text.empty() ? "" : " ") + shown;
        }
        return text;
    }
};

TEST_F(StompsTest, ChoosingAHeldEffectSwapsTheSlots)
{
    // The values go straight into the table's entries before the build, so the slots open with
    // Comp, Wah and Fuzz.
    mTable.Get(kSlotA).value = 1.0f / 3.0f;
    mTable.Get(kSlotA + 1).value = 2.0f / 3.0f;
    mTable.Get(kSlotA + 2).value = 1.0f;
    Stomps* stomps = Make();
    ASSERT_NE(stomps, nullptr) << Error();
    EXPECT_EQ(stomps->GetEffects()[1].size(), 5u); // Effect12 belongs to slot 2
    EXPECT_EQ(Visible(*stomps), "EffectC1 EffectW2 EffectF3");
    Set(kSlotA, 2); // Wah into slot 1: slot 2 takes Comp
    // Id 11 is slot 2. It gets 0.333333 (Comp), the effect that slot 1 held until now, so both
    // effects stay in use. The test's own write to slot 1 is not in the list.
    EXPECT_EQ(Writes(mTable), (std::vector<std::string>{"begin 11", "set 11 0.333333", "end 11"}));
    EXPECT_EQ(Visible(*stomps), "EffectW1 EffectC2 EffectF3");
    // The empty effect can be in several slots.
    mTable.journal.clear();
    // Slot 1 and then slot 3 become Empty. As empty-index is 0, this item is exempt from the swap
    // and nothing is written back.
    Set(kSlotA, 0);
    Set(kSlotA + 2, 0);
    EXPECT_TRUE(Writes(mTable).empty());
    EXPECT_EQ(Visible(*stomps), "EffectE1 EffectC2 EffectE3");
}

TEST_F(StompsTest, LoadingFillsEmptySlotsWithUnusedEffects)
{
    // Only slot 1 is given an effect; slots 2 and 3 keep value 0, which is Empty.
    mTable.Get(kSlotA).value = 1.0f / 3.0f;
    Stomps* stomps = Make();
    ASSERT_NE(stomps, nullptr) << Error();
    EXPECT_FALSE(stomps->IsLoading());
    mTable.SetValue(0, kStart, 1.0f);
    EXPECT_TRUE(stomps->IsLoading());
    // The empty slots are filled when loading stops. They are served in slot order, with the
    // unused effects in item order, each as a write with its own begin and end.
    mTable.SetValue(0, kStop, 1.0f);
    EXPECT_FALSE(stomps->IsLoading());
    // Slots 2 and 3 were empty: they get Wah and Fuzz, the effects no slot held.
    EXPECT_EQ(Writes(mTable), (std::vector<std::string>{"begin 11", "set 11 0.666667", "end 11", "begin 12", "set 12 1",
                                                        "end 12"}));
    EXPECT_EQ(Visible(*stomps), "EffectC1 EffectW2 EffectF3");
}

TEST_F(StompsTest, WithoutLoadingParametersTheLayoutPassLoadsNothing)
{
    Stomps* stomps = Make(Gui("nb-effects=\"3\"", false));
    ASSERT_NE(stomps, nullptr) << Error();
    stomps->UpdateChildrenBounds(); // the layout pass's -1
    EXPECT_FALSE(stomps->IsLoading());
    // Index 3 is Fuzz, in slot 2. A slot still follows its parameter when there are no loading
    // parameters.
    Set(kSlotA + 1, 3);
    EXPECT_EQ(Visible(*stomps), "EffectE1 EffectF2 EffectE3");
}

TEST_F(StompsTest, BuildErrorsAndStompCable)
{
    // The second case asks for two effects with only one slot parameter. In the third, the title
    // "EffectX" ends in no digit, so no slot number can be read from it.
    for (const auto& [gui, message] : std::vector<std::pair<std::string, std::string>>{
             {"<stomps title=\"S\" x=\"0\" y=\"0\" w=\"9\" h=\"9\" param=\"Stomp1\"/>", "Attribute (nb-effects) required not defined"},
             {"<stomps title=\"S\" x=\"0\" y=\"0\" w=\"9\" h=\"9\" param=\"Stomp1\" nb-effects=\"2\"/>", "nb-effects 2 needs as many slot parameters"},
             {"<stomps title=\"S\" x=\"0\" y=\"0\" w=\"9\" h=\"9\" param=\"Stomp1\" nb-effects=\"1\"><smartcomponent title=\"EffectX\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"/></stomps>",
              "invalid stoi argument"},
             {"<stomp-cable title=\"C\" x=\"0\" y=\"0\" w=\"9\" h=\"9\" from-slot=\"1\"/>", "Attribute (to-slot) required not defined"}})
    {
        EXPECT_FALSE(Build(gui)) << gui;
        EXPECT_NE(Error().find(message), std::string::npos) << Error();
    }
    // "3x" is accepted as 3, since std::stoi stops at the first character that is not a digit; it
    // throws only when there is no number at the start.
    ASSERT_TRUE(Build("<stomp-cable title=\"C\" x=\"0\" y=\"0\" w=\"9\" h=\"9\" from-slot=\"2\" to-slot=\"3x\"/>")) << Error();
    EXPECT_EQ(Find<StompCable>("C")->mFromSlot, 2);
    EXPECT_EQ(Find<StompCable>("C")->mToSlot, 3);
}

} // namespace
} // namespace Velquin::Testing
