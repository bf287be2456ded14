// The component flasher: the proportions it writes tick by tick, the saved colour written back, the flash
// colour's alpha as intensity, a component changed by someone else, one component flashed while others
// were, the slots, the refused nodes, and components or the flasher going first.
#include "ActionTestSupport.h"

#include "jucevelquinlib/src/actions/ComponentFlasher.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ComponentFlasher;

// Builds two labels and a flasher from XML, starts a flash, then calls timerCallback by hand, so
// that one call is one step and no test waits for the timer. After a step the colours are read
// back from the labels, A through its background attribute and B through its text colour. The
// flasher is looked up in the builder's context, so a build must have succeeded first, and a
// pointer taken before a rebuild is not used after it.
class ComponentFlasherTest : public WidgetFixture
{
public:
    using WidgetFixture::Build;
    // Labels A (black background) and B (grey text) under the flasher "Flash".
    bool BuildFlasher(const std::string& attributes, const std::string& children =
                                                         R"(<smartcomponent title="A" flash-type="bg-color"/>
                                                            <smartcomponent title="B" flash-type="text-color"/>)")
    {
        // The flasher's children name these labels by title; a child with another title makes the
        // build fail, as row Z of BadNodesAreRefused shows.
        return Build(R"(<smartcomponent title="A" x="0" y="0" w="20" h="20" bg-color="FF000000"/>
                        <smartcomponent title="B" x="30" y="0" w="20" h="20" text-color="FF404040"/>)",
                     "<actions><component-flasher title=\"Flash\" " + attributes + ">" + children +
                         "</component-flasher></actions>");
    }
    ComponentFlasher* Flasher() const
    {
        // Null if no action has that title or it is of another class. Callers dereference the
        // result unchecked, so a test must assert its build first.
        return dynamic_cast<ComponentFlasher*>(mBuilder->GetContext().FindAction("Flash"));
    }
    UI::SmartComponent* C(const char* name) const { return Find<UI::SmartComponent>(name); }
    std::uint32_t Bg(const char* name) const { return C(name)->GetAttribute("bg-color").ToColour().getARGB(); }
    std::uint32_t Text(const char* name) const { return C(name)->GetTextColour().getARGB(); }
    // Black moved k/256 of the way to white, as JUCE tweens.
    static std::uint32_t Grey(int k)
    {
        // The shift divides by 256: k = 128 gives 32640 >> 8 = 127, and k = 255 gives 254.
        // Grey(255) is thus one short of white, and a peak has to be compared with the literal
        // 0xFFFFFFFF.
        const auto v = static_cast<std::uint32_t>((255 * k) >> 8);
        return 0xFF000000u | (v << 16) | (v << 8) | v;
    }
};

TEST_F(ComponentFlasherTest, AFlashRisesFallsAndWritesTheSavedColourBack)
{
    // 100 ms in and 200 ms out at 20 ticks per second: 2 steps up, 4 down.
    ASSERT_TRUE(BuildFlasher(R"(fade-in="100" fade-out="200" flash-color="FFFFFFFF")")) << Error();
    ComponentFlasher* flasher = Flasher();
    CallSlot<void(int)>(*flasher, "FlashComponentsInt", 42);
    // 1000 ms / 20 ticks is 50 ms, hence 100 / 50 = 2 steps and 200 / 50 = 4.
    EXPECT_EQ(flasher->getTimerInterval(), 50);
    // Proportions 0, 1/2, 1, then 3/4, 2/4, 1/4, 0: k = round(p × 255).
    std::vector<std::uint32_t> seen{Bg("A")};
    for (int tick = 0; tick < 6; ++tick)
    {
        flasher->timerCallback();
        seen.push_back(Bg("A"));
    }
    // The rounding gives 127.5 -> 128, 191.25 -> 191 and 63.75 -> 64.
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{Grey(0), Grey(128), 0xFFFFFFFFu, Grey(191), Grey(128), Grey(64),
                                                Grey(0)}));
    EXPECT_EQ(Text("B"), 0xFF404040u);
    // The sixth tick writes the saved colour but leaves the timer on; it takes a seventh to stop
    // it, so a flash lasts one tick more than its steps.
    EXPECT_TRUE(flasher->isTimerRunning());
    flasher->timerCallback();
    EXPECT_FALSE(flasher->isTimerRunning());
    EXPECT_EQ(Bg("A"), 0xFF000000u);
}

TEST_F(ComponentFlasherTest, TheFlashColoursAlphaIsItsIntensity)
{
    // Without fade-in the flash starts at its peak: 128/255 of the way, k = 128.
    ASSERT_TRUE(BuildFlasher(R"(flash-color="80FFFFFF" fade-out="100")")) << Error();
    // The alpha 0x80 (128) moves into the intensity, and the colour itself is kept opaque.
    EXPECT_NEAR(Flasher()->intensity, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(Flasher()->flashColour, 0xFFFFFFFFu);
    CallSlot<void()>(*Flasher(), "FlashComponents");
    EXPECT_EQ(Bg("A"), Grey(128));
    // A component's own colour overrides the flasher's.
    ASSERT_TRUE(BuildFlasher("", R"(<smartcomponent title="A" flash-type="bg-color" flash-color="FFFFFFFF"/>)"))
        << Error();
    // A low value makes the two outcomes differ: with the flasher's intensity A would only reach
    // Grey(64), from 0.25 × 255 rounded.
    Flasher()->intensity = 0.25f;
    Flasher()->FlashAll();
    EXPECT_EQ(Bg("A"), 0xFFFFFFFFu);
}

TEST_F(ComponentFlasherTest, AColourChangedByAnotherIsLeftAloneAndOthersCarryOn)
{
    ASSERT_TRUE(BuildFlasher(R"(fade-out="200")")) << Error();
    Flasher()->FlashAll();
    EXPECT_EQ(Bg("A"), 0xFFFFFFFFu);
    // The saved black must not be written over this colour, neither by the next tick nor at the
    // end of the flash.
    C("A")->SetAttribute("bg-color", juce::Colour(0xFF112233u));
    Flasher()->timerCallback();
    EXPECT_EQ(Bg("A"), 0xFF112233u);
    EXPECT_NE(Text("B"), 0xFF404040u);
    // With the tick above this makes five: four steps down and the one that stops the timer.
    for (int tick = 0; tick < 4; ++tick)
        Flasher()->timerCallback();
    EXPECT_EQ(Bg("A"), 0xFF112233u);
    EXPECT_EQ(Text("B"), 0xFF404040u);
}

TEST_F(ComponentFlasherTest, FlashingOneComponentRestoresTheOthersAtOnce)
{
    ASSERT_TRUE(BuildFlasher(R"(fade-out="200")")) << Error();
    Flasher()->FlashAll();
    Flasher()->timerCallback();
    // B is still part way down after one tick. This call writes its grey back at once and starts A
    // again from the peak, there being no fade-in.
    Flasher()->FlashComponent(C("A"));
    EXPECT_EQ(Text("B"), 0xFF404040u);
    EXPECT_EQ(Bg("A"), 0xFFFFFFFFu);
    Flasher()->timerCallback();
    EXPECT_EQ(Text("B"), 0xFF404040u);
    // Not registered: nothing.
    Flasher()->FlashComponent(mRoot.get());
    Flasher()->FlashComponent(nullptr);
    Flasher()->AddComponent(nullptr, 0, ComponentFlasher::kNoColour);
    EXPECT_EQ(Flasher()->GetEntries().size(), 2u);
}

TEST_F(ComponentFlasherTest, StepCountsComeFromTheFadesAndTheRate)
{
    struct Row
    {
        const char* attributes;
        std::uint32_t in;
        std::uint32_t out;
    };
    // At 20 ticks per second 10 ms is 0.2 of a step: the fade-in drops to 0, while the fade-out is
    // held to 1. The last row evaluates its rate to 40, so 500 ms make 20 steps, and the default
    // fade-out takes 40 steps instead of 20.
    for (const Row& row : {Row{"", 0, 20}, Row{R"(fade-in="10" fade-out="10")", 0, 1},
                           Row{R"(refresh-rate="10 * 4" fade-in="500")", 20, 40}})
    {
        ASSERT_TRUE(BuildFlasher(row.attributes)) << Error();
        EXPECT_EQ(Flasher()->fadeInSteps, row.in) << row.attributes;
        EXPECT_EQ(Flasher()->fadeOutSteps, row.out) << row.attributes;
    }
}

TEST_F(ComponentFlasherTest, BadNodesAreRefused)
{
    struct Row
    {
        std::string attributes;
        std::string children;
        std::string error;
    };
    // A range error quotes the attribute as written, "2 - 3" and not -1; text that cannot be
    // evaluated fails earlier, with the expression's own error.
    const Row rows[] = {
        {R"(refresh-rate="0")", "", "component-flasher Flash: refresh-rate out of range: 0"},
        {R"(refresh-rate="-20")", "", "component-flasher Flash: refresh-rate out of range: -20"},
        {R"(fade-in="-5")", "", "component-flasher Flash: fade-in out of range: -5"},
        {R"(fade-out="2 - 3")", "", "component-flasher Flash: fade-out out of range: 2 - 3"},
        {R"(fade-out="20x")", "", "Unknown character in expression 20x"},
        {"", R"(<smartcomponent flash-type="bg-color"/>)", "Attribute (title) required not defined"},
        {"", R"(<smartcomponent title="A"/>)", "Attribute (flash-type) required not defined"},
        {"", R"(<smartcomponent title="Z" flash-type="bg-color"/>)", "[ComponentFlasher] Unknown component Z"},
        {"", R"(<smartcomponent title="A" flash-type="border-color"/>)",
         "Unknown flash-type in component-flasher Flash: border-color"},
    };
    for (const Row& row : rows)
    {
        EXPECT_FALSE(BuildFlasher(row.attributes, row.children)) << row.error;
        EXPECT_EQ(Error(), row.error);
    }
}

TEST_F(ComponentFlasherTest, AComponentOrTheFlasherGoingFirstLeavesNothingBehind)
{
    ASSERT_TRUE(BuildFlasher("")) << Error();
    ComponentFlasher* flasher = Flasher();
    flasher->FlashAll();
    UI::SmartComponent* a = C("A");
    mBuilder->GetContext().mComponents.erase("A");
    mRoot->RemoveOwnedChild(a);
    // The entry went with its component, so the tick and the flash below run on B alone; `a` must
    // not be used from here on.
    EXPECT_EQ(flasher->GetEntries().size(), 1u);
    flasher->timerCallback();
    flasher->FlashAll();
    // The flasher goes mid-flash: B no longer knows it.
    UI::SmartComponent* b = C("B");
    // The labels belong to mRoot, so b stays valid when the builder takes the flasher down.
    mBuilder.reset();
    EXPECT_TRUE(b->GetListeners().empty());
    // And the other order, every component first.
    ASSERT_TRUE(BuildFlasher("")) << Error();
    Flasher()->FlashAll();
    flasher = Flasher();
    // The flasher belongs to the builder and outlives its labels here; losing its last entry also
    // stops the timer.
    mRoot->DeleteOwnedChildren();
    EXPECT_TRUE(flasher->GetEntries().empty());
    EXPECT_FALSE(flasher->isTimerRunning());
    mBuilder.reset();
}

} // namespace
} // namespace Velquin::Testing
