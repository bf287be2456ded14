// The designer's colour window of "color_selector": built with the shared components, its file on the
// desktop written once the picker reports the first colour, the alpha rule, the key steps, a rebuild that
// replaces it, and no file at all without a desktop folder.
#include "WidgetTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/widgets/ColorSelector.h"
#include "platform/tests/MessageLoop.h"

#include <boost/any.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ColorSelector;

constexpr const char* kSharedSelector = "<sharedcomponents><color_selector/></sharedcomponents>";

class ColorSelectorTest : public WidgetFixture
{
protected:
    std::string ColourFile() const { return mEnv.Desktop() + "/color.txt"; }

    std::string ReadColourFile() const
    {
        std::ifstream in(ColourFile(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The window of the build, kept by the root.
    ColorSelector* Selector() const
    {
        for (std::size_t i = 0; i < mRoot->GetOwnedChildCount(); ++i)
            if (auto* holder = dynamic_cast<JuceVelquinLib::ColorSelectorHolder*>(mRoot->GetOwnedChild(i)))
                return &holder->GetWindow();
        return nullptr;
    }

    // Counts the emissions of "ColorChanged".
    void CountChanges(ColorSelector& selector)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(selector.GetSignal("ColorChanged", entry));
        ASSERT_EQ(UI::e_void_void, entry.type);
        boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([this] { ++mChanges; });
    }

    // Lets the picker's asynchronous change reach the window.
    static void Settle() { VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(50)); }

    int mChanges = 0;
};

TEST_F(ColorSelectorTest, BuildingShowsTheWindowAndWritesTheFirstColourOnce)
{
    ASSERT_TRUE(Build("", kSharedSelector)) << Error();
    ColorSelector* selector = Selector();
    ASSERT_NE(selector, nullptr);
    CountChanges(*selector);
    EXPECT_TRUE(selector->isOnDesktop());
    EXPECT_TRUE(selector->isVisible());
    EXPECT_EQ("Color Selector : MyColor", selector->getName().toStdString());
    EXPECT_EQ(400, selector->getWidth());
    EXPECT_EQ(200, selector->getHeight());
    EXPECT_EQ(selector->getContentComponent(), &selector->GetPicker());
    EXPECT_EQ(juce::Colour(0xffff0000u), selector->GetPicker().getCurrentColour());

    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return mChanges > 0; }, std::chrono::seconds(2)));
    Settle();
    EXPECT_EQ(1, mChanges);
    EXPECT_EQ("MyColor : ffff0000\n", ReadColourFile());

    // Closing only hides it; the builder still owns it.
    selector->closeButtonPressed();
    EXPECT_FALSE(selector->isVisible());
    EXPECT_EQ(selector, Selector());
}

TEST_F(ColorSelectorTest, AConnectFromTheSelectorGetsEveryColourChange)
{
    // The slot toggles the swatch: each delivered change is one visibility change.
    struct Toggles : juce::ComponentListener
    {
        explicit Toggles(juce::Component& swatch) : mSwatch(swatch) { swatch.addComponentListener(this); }
        ~Toggles() override { mSwatch.removeComponentListener(this); }
        void componentVisibilityChanged(juce::Component&) override { ++mCount; }
        juce::Component& mSwatch;
        int mCount = 0;
    };
    const std::string sections = std::string(kSharedSelector) +
                                 R"(<actions><connect title="Follow" src="color_selector" signal="ColorChanged"
                                                      dest="Swatch" slot="OpenOrCloseVoid"/></actions>)";
    ASSERT_TRUE(Build(R"(<smartcomponent title="Swatch" x="0" y="0" w="20" h="20" hide="1"/>)", sections))
        << Error();
    auto* swatch = Find<UI::SmartComponent>("Swatch");
    ASSERT_NE(swatch, nullptr);
    ASSERT_NE(Selector(), nullptr);
    Toggles toggles(*swatch);
    CountChanges(*Selector());

    // The build's first colour, then two picks: as many toggles as the window emitted changes.
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return mChanges > 0; }, std::chrono::seconds(2)));
    Settle();
    EXPECT_EQ(1, mChanges);
    EXPECT_EQ(mChanges, toggles.mCount);
    for (const juce::uint32 colour : {0xff00ff00u, 0xff0000ffu})
    {
        const int before = mChanges;
        Selector()->GetPicker().setCurrentColour(juce::Colour(colour));
        ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return mChanges > before; }, std::chrono::seconds(2)));
        Settle();
    }
    EXPECT_EQ(3, mChanges);
    EXPECT_EQ(mChanges, toggles.mCount);
}

TEST_F(ColorSelectorTest, ARebuildReplacesTheWindowAndWritesAgain)
{
    ASSERT_TRUE(Build("", kSharedSelector)) << Error();
    Settle();
    ASSERT_TRUE(std::filesystem::remove(ColourFile()));
    const juce::Component::SafePointer<juce::Component> first(Selector());
    ASSERT_TRUE(mBuilder->BuildUI(mEnv.Root() + "/gui/main.xml", "", false)) << Error();
    EXPECT_EQ(nullptr, first.getComponent());
    ASSERT_NE(nullptr, Selector());
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return std::filesystem::exists(ColourFile()); },
                                           std::chrono::seconds(2)));
    EXPECT_EQ("MyColor : ffff0000\n", ReadColourFile());

    // A GUI without it leaves none behind.
    ASSERT_TRUE(Build(""));
    EXPECT_EQ(nullptr, Selector());
}

TEST_F(ColorSelectorTest, PickedColoursAreStoredAndSavedWithoutLeadingZeros)
{
    struct Case
    {
        int flags;
        juce::uint32 picked;
        const char* line;
    };
    const Case cases[] = {
        {ColorSelector::kDefaultPickerFlags, 0x000000ffu, "MyColor : ff\n"},
        {ColorSelector::kDefaultPickerFlags, 0x80123456u, "MyColor : 80123456\n"},
        // Without the alpha slider a transparent pick is stored opaque.
        {juce::ColourSelector::showColourspace, 0x00000000u, "MyColor : ff000000\n"},
        {juce::ColourSelector::showColourspace, 0x0000ff00u, "MyColor : ff00ff00\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        ColorSelector selector(mRoot.get(), c.flags);
        Settle();
        // As a pick does: the picker's sliders settle, then it broadcasts.
        selector.GetPicker().setCurrentColour(juce::Colour(c.picked));
        Settle();
        EXPECT_EQ(c.line, ReadColourFile());
        ASSERT_EQ(1u, selector.GetNamedColours().size());
        EXPECT_EQ("MyColor", selector.GetNamedColours()[0].name);
    }
}

TEST_F(ColorSelectorTest, KeyStepsWrapAroundTheSingleEntryWithoutRewriting)
{
    ColorSelector selector(mRoot.get());
    Settle();
    ASSERT_TRUE(std::filesystem::remove(ColourFile()));
    CountChanges(selector);
    for (const int held : {juce::KeyPress::backspaceKey, juce::KeyPress::spaceKey, 0})
    {
        SCOPED_TRACE(held);
        // The keys are read from the keyboard's state, not from the press itself.
        selector.SetKeyState([held](int key) { return key == held; });
        EXPECT_TRUE(selector.keyPressed(juce::KeyPress('a')));
        Settle();
        EXPECT_EQ(0, selector.GetCurrentIndex());
        EXPECT_EQ("Color Selector : MyColor", selector.getName().toStdString());
    }
    EXPECT_EQ(0, mChanges);
    EXPECT_FALSE(std::filesystem::exists(ColourFile()));
}

TEST_F(ColorSelectorTest, WithoutADesktopFolderNothingIsWritten)
{
    LogCapture log("gui info\n");
    mEnv.Unset("XDG_DESKTOP_DIR");
    mEnv.Unset("HOME");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(mEnv.Root());
    {
        ColorSelector selector(mRoot.get());
        CountChanges(selector);
        ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return mChanges > 0; }, std::chrono::seconds(2)));
    }
    std::filesystem::current_path(before);
    EXPECT_TRUE(log.Contains("No desktop folder: color.txt not written"));
    EXPECT_FALSE(std::filesystem::exists(mEnv.Root() + "/color.txt"));
    EXPECT_FALSE(std::filesystem::exists(ColourFile()));
}

} // namespace
} // namespace Velquin::Testing
