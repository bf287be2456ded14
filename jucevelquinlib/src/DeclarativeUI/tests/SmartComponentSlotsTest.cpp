// Built-in signals and slots of a smart component connected by name, skins changed at run time, and the
// component's images, text and text colours.
#include "SmartComponentTestSupport.h"
#include "UiTestSupport.h"

#include "basictools/Resources.h"
#include "basictools/tests/LogCapture.h"
#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/VelquinImageManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

namespace Velquin::JuceVelquinLib::DeclarativeUI {
namespace {

using Testing::MouseAt;
using Testing::RecordingListener;
using Testing::SignalJournal;
using Journal = std::vector<std::string>;

// One signal of each signature the built-in slots take, to connect them by name.
class Source : public Signals
{
public:
    // Registers each signal under the name that tests pass to SignalConnector. The addresses of
    // the members are handed over, so a Source has to stay in place while it is connected.
    Source()
    {
        RegisterSignal<void()>("void", &mVoid);
        RegisterSignal<void(int)>("int", &mInt);
        RegisterSignal<void(const std::string&)>("string", &mString);
    }
    boost::signals2::signal<void()> mVoid;
    boost::signals2::signal<void(int)> mInt;
    boost::signals2::signal<void(const std::string&)> mString;
};

// Starts at 40 by 20, the size from which the SetWidth and SetHeight cases work out their result:
// SetHeight with 33 must give 40 by 33. The override replaces the recolouring with a counter, so
// the slot of that name is checked by the number of calls.
class Target : public SmartComponent
{
public:
    Target() : SmartComponent("target") { setBounds(0, 0, 40, 20); }
    void UpdateOnColorChanged() override { ++mColourUpdates; }
    int mColourUpdates = 0;
};

// Each row names a slot and the kind of signal that feeds it, emits one value and checks the state
// afterwards. A new slot needs a row whose signal has the signature the slot takes, or the
// connection is refused and the test stops there.
TEST(SmartComponentSlots, ActOnTheComponentAsTheirTableSays)
{
    using Check = std::function<void(Target&)>;
    struct Case
    {
        const char* slot;
        const char* signal; // "void", "int" or "string"
        std::function<void(Source&)> emit;
        Check check;
    };
    // These make the emitters for the rows. They capture a bare pointer, which is fine for string
    // literals because those live as long as the program; a temporary string must not be passed.
    const auto text = [](const char* v) { return [v](Source& s) { s.mString(v); }; };
    const auto number = [](int v) { return [v](Source& s) { s.mInt(v); }; };
    const auto none = [](Source& s) { s.mVoid(); };
    // Some rows fix edge cases. Colour text is read as hexadecimal with alpha in front, so
    // "00FF00" becomes 0x0000FF00, a fully transparent green, and a word such as "green" gives
    // kNoColour. Upper-casing changes ASCII letters and leaves the two-byte UTF-8 letters as they
    // are. DisplayBorder takes any non-zero number for true, here 2.
    const Case cases[] = {
        {"SetText", "string", text("hello"), [](Target& t) { EXPECT_EQ(t.GetText(), "hello"); }},
        {"SetTextUpperCase", "string", text("mix 3 \xC3\xA9t\xC3\xA9"),
         [](Target& t) { EXPECT_EQ(t.GetText(), "MIX 3 \xC3\xA9T\xC3\xA9"); }},
        {"SetTextColor", "string", text("FF00FF00"), [](Target& t) { EXPECT_EQ(t.GetTextColour().getARGB(), 0xFF00FF00u); }},
        {"SetTextColor", "string", text("00FF00"), [](Target& t) { EXPECT_EQ(t.GetTextColour().getARGB(), 0x0000FF00u); }},
        {"SetTextColor", "string", text("green"), [](Target& t) { EXPECT_EQ(t.GetTextColour(), kNoColour); }},
        {"SetTextDisableColor", "string", text("FF0000FF"),
         [](Target& t) {
             // The colour is first read through its own getter, while the component is still
             // enabled, and then through the general one, which switches to it once the component
             // is disabled.
             EXPECT_EQ(t.GetDisabledTextColour().getARGB(), 0xFF0000FFu);
             t.setEnabled(false);
             EXPECT_EQ(t.GetTextColour().getARGB(), 0xFF0000FFu);
         }},
        {"SetBackgroundColor", "string", text("FF112233"),
         [](Target& t) { EXPECT_EQ(t.GetAttribute("bg-color").ToColour().getARGB(), 0xFF112233u); }},
        {"SetBorderColor", "string", text("80112233"),
         [](Target& t) { EXPECT_EQ(t.GetAttribute("border-color").ToColour().getARGB(), 0x80112233u); }},
        {"DisplayBorder", "int", number(2), [](Target& t) { EXPECT_TRUE(t.GetAttribute("border").ToBool()); }},
        {"DisplayBorder", "int", number(0), [](Target& t) { EXPECT_FALSE(t.GetAttribute("border").ToBool()); }},
        {"SetForegroundColor", "string", text("40FFFFFF"),
         [](Target& t) { EXPECT_EQ(t.GetForegroundFill().getARGB(), 0x40FFFFFFu); }},
        {"OpenComponent", "string", text("x"), [](Target& t) { EXPECT_TRUE(t.isVisible()); }},
        {"CloseComponent", "string", text("x"), [](Target& t) { EXPECT_FALSE(t.isVisible()); }},
        {"OpenComponentVoid", "void", none, [](Target& t) { EXPECT_TRUE(t.isVisible()); }},
        {"CloseComponentVoid", "void", none, [](Target& t) { EXPECT_FALSE(t.isVisible()); }},
        {"OpenOrClose", "int", number(1), [](Target& t) { EXPECT_TRUE(t.isVisible()); }},
        {"CloseOrOpen", "int", number(1), [](Target& t) { EXPECT_FALSE(t.isVisible()); }},
        {"SetHeight", "int", number(33), [](Target& t) { EXPECT_EQ(t.getBounds(), juce::Rectangle<int>(0, 0, 40, 33)); }},
        {"SetWidth", "int", number(12), [](Target& t) { EXPECT_EQ(t.getBounds(), juce::Rectangle<int>(0, 0, 12, 20)); }},
        {"SetEnabled", "int", number(0), [](Target& t) { EXPECT_FALSE(t.isEnabled()); }},
        {"SetDisabled", "int", number(1), [](Target& t) { EXPECT_FALSE(t.isEnabled()); }},
        {"SetDisabled", "int", number(0), [](Target& t) { EXPECT_TRUE(t.isEnabled()); }},
        {"SetDisabledVoid", "void", none, [](Target& t) { EXPECT_FALSE(t.isEnabled()); }},
        {"SetEnabledVoid", "void", none, [](Target& t) { EXPECT_TRUE(t.isEnabled()); }},
        {"SetInterceptMouseClick", "int", number(0),
         [](Target& t) {
             // Both start as true, so the check passes only if the call has really written false
             // into them.
             bool self = true, children = true;
             t.getInterceptsMouseClicks(self, children);
             EXPECT_FALSE(self || children);
         }},
        {"SetUnderlined", "int", number(1), [](Target& t) { EXPECT_TRUE(t.GetAttribute("underline").ToBool()); }},
        {"UpdateOnColorChanged", "void", none, [](Target& t) { EXPECT_EQ(t.mColourUpdates, 1); }},
    };
    for (const Case& c : cases)
    {
        // The rows share the same few source lines, so this trace is what tells from a failure
        // which slot was being tried.
        SCOPED_TRACE(std::string(c.slot) + " from " + c.signal);
        Source source;
        Target target;
        // Targets of slots with "Open" in their name start hidden and the others start visible.
        // That way OpenComponent has something to show and CloseComponent something to hide.
        target.setVisible(std::string(c.slot).find("Open") == std::string::npos);
        // An assertion, since emitting into a failed connection would only produce a misleading
        // second failure. It ends the whole test, so later rows are not run.
        ASSERT_TRUE(SignalConnector(&source, &target).Connect(c.signal, c.slot));
        c.emit(source);
        c.check(target);
    }
}

// The first half feeds the slot without an argument, which flips the visibility at each call. The
// second half connects two components directly: the int signal MouseHover opens the panel on enter
// and closes it on exit.
TEST(SmartComponentSlots, OpenOrCloseVoidTogglesAndHoverDrivesAnotherComponent)
{
    Source source;
    SmartComponent panel("panel");
    panel.setVisible(false);
    ASSERT_TRUE(SignalConnector(&source, &panel).Connect("void", "OpenOrCloseVoid"));
    source.mVoid();
    EXPECT_TRUE(panel.isVisible());
    source.mVoid();
    EXPECT_FALSE(panel.isVisible());

    SmartComponent hotspot("hotspot");
    ASSERT_TRUE(SignalConnector(&hotspot, &panel).Connect("MouseHover", "OpenOrClose"));
    // The handlers are called directly, so no window or real pointer is needed. The panel is
    // hidden at this point because the second toggle above has closed it.
    hotspot.mouseEnter(MouseAt(hotspot));
    EXPECT_TRUE(panel.isVisible());
    hotspot.mouseExit(MouseAt(hotspot));
    EXPECT_FALSE(panel.isVisible());
}

// A widget that opens a menu at the mouse asks the event for its screen position.
TEST(SmartComponentSlots, SimulateMouseDownNamesTheComponentAsEventAndOriginator)
{
    Journal journal;
    // Declared before the component, which holds a pointer to it, and therefore destroyed after
    // it. The signal watcher below writes into the same journal, so the journal shows the order
    // between signals and listener calls.
    RecordingListener listener("a", journal);
    SmartComponent component("menu");
    component.setBounds(10, 20, 30, 30);
    component.AddListener(&listener);
    // Starts at a value the component cannot have, so a hook that never ran is noticed. The
    // component has neither parent nor window, which makes its screen position that of its bounds,
    // 10,20.
    juce::Point<int> screen{-1, -1};
    // The position is asked for during the notice itself, the moment at which a menu would be
    // opened.
    listener.mHook = [&](const std::string& notice, SmartComponent*) {
        if (notice == "down")
            screen = listener.mLastEvent->getScreenPosition();
    };
    SignalJournal signals(journal);
    ASSERT_TRUE(signals.Watch(component, "MouseDownVoid"));
    Source source;
    ASSERT_TRUE(SignalConnector(&source, &component).Connect("void", "SimulateMouseDown"));
    source.mVoid();
    // The signal comes before the listener's notice, and the press gives one entry for each.
    EXPECT_EQ(journal, (Journal{"MouseDownVoid", "a down"}));
    ASSERT_TRUE(listener.mLastEvent);
    EXPECT_EQ(listener.mLastEvent->eventComponent, &component);
    EXPECT_EQ(listener.mLastEvent->originalComponent, &component);
    // A simulated press counts no clicks, so a handler that looks at the click count can tell it
    // from a real one.
    EXPECT_EQ(listener.mLastEvent->getNumberOfClicks(), 0);
    EXPECT_EQ(screen, component.getScreenPosition());
}

// Stands for the code that adds signals a component does not know by itself. It writes down each
// request, even the refused ones, and supplies a single signal. That signal is a member registered
// by address, so a supplier has to outlive the components it served.
class Supplier : public IRegisterSignalSlotListener
{
public:
    bool CreateSignal(Signals* component, const std::string& name) override
    {
        asked.push_back("signal " + name);
        if (name != "ParameterValueChanged")
            return false;
        component->RegisterSignal<void(int)>(name, &signal);
        return true;
    }
    bool CreateSlot(Slots*, const std::string& name) override
    {
        asked.push_back("slot " + name);
        return false;
    }
    Journal asked;
    boost::signals2::signal<void(int)> signal;
};

// Compares a component without a supplier, which simply refuses unknown names, with one that
// passes them on. The type in the entry comes from the signature used at registration, so the
// supplied void(int) signal is reported as e_void_int.
TEST(SmartComponentSignals, AreMadeOnRequestAndUnknownNamesGoToTheSupplier)
{
    SmartComponent plain("plain");
    SignalSlotEntry entry;
    EXPECT_FALSE(plain.GetSignal("ParameterValueChanged", entry));
    EXPECT_FALSE(plain.GetSlot("SetParameter", entry));
    EXPECT_FALSE(plain.GetSignal("mousedown", entry)) << "names are exact";

    Supplier supplier;
    SmartComponent bound("bound");
    bound.SetSignalSlotListener(&supplier);
    ASSERT_TRUE(bound.GetSignal("ParameterValueChanged", entry));
    EXPECT_EQ(entry.type, e_void_int);
    EXPECT_FALSE(bound.GetSlot("SetParameter", entry));
    ASSERT_TRUE(bound.GetSignal("MouseDown", entry));
    EXPECT_EQ(entry.type, e_void_string);
    // MouseDown is absent from the list although it was requested from the same component: a name
    // the component knows itself does not go to the supplier.
    EXPECT_EQ(supplier.asked, (Journal{"signal ParameterValueChanged", "slot SetParameter"}));

    // The signatures belong to the contract, because GUI parts are connected by name and a slot
    // has to take what its signal sends. The names are looked up on the plain component, so no
    // supplier can have made them.
    const std::pair<const char*, SignalType> signatures[] = {
        {"ComponentChanged", e_void_string}, {"MouseHover", e_void_int},     {"IsVisible", e_void_void},
        {"HeightChanged", e_void_int},       {"TextChanged", e_void_string}, {"NewTooltipMessage", e_void_string},
        {"SwitchToNotVisible", e_void_void}, {"ComponentDraggedY", e_void_int},
    };
    for (const auto& [name, type] : signatures)
    {
        ASSERT_TRUE(plain.GetSignal(name, entry)) << name;
        EXPECT_EQ(entry.type, type) << name;
    }
}

TEST(SmartComponentText, SetTextSignalsOnlyAChange)
{
    Journal journal;
    SmartComponent label("label");
    SignalJournal signals(journal);
    ASSERT_TRUE(signals.Watch(label, "TextChanged"));
    ASSERT_TRUE(signals.Watch(label, "TextChangedVoid"));
    label.SetText("one");
    label.SetText("one");
    label.SetText("");
    // The second "one" leaves no trace, while the empty text counts as a change. The entry
    // "TextChanged " ends in a blank because the journal puts the value after the name, and here
    // the value is empty. The form with the text comes before the one without.
    EXPECT_EQ(journal, (Journal{"TextChanged one", "TextChangedVoid", "TextChanged ", "TextChangedVoid"}));
}

TEST(SmartComponentText, TextColoursFollowTheEnabledState)
{
    SmartComponent label("label");
    label.SetForegroundColour(juce::Colour(0xFF102030u));
    label.setEnabled(false);
    EXPECT_EQ(label.GetTextColour().getARGB(), 0xFF102030u) << "no disabled colour: the text keeps its colour";
    label.setEnabled(true);
    label.SetDisabledTextColour(juce::Colour(0xFF808080u));
    label.setEnabled(false);
    EXPECT_EQ(label.GetTextColour().getARGB(), 0xFF808080u);

    // Without text colours of its own, a disabled label keeps the drawable's default colour.
    SmartComponent plain("plain");
    // Read while enabled and untouched, this is the default colour that the remaining checks refer
    // to, so none of them depends on its actual value.
    const juce::Colour initial = plain.GetTextColour();
    plain.setEnabled(false);
    EXPECT_EQ(plain.GetTextColour(), initial);

    // With only a disabled colour, the enabled text keeps the drawable's own colour: never "no colour".
    SmartComponent greyed("greyed");
    greyed.SetDisabledTextColour(juce::Colour(0xFF808080u));
    EXPECT_EQ(greyed.GetTextColour(), initial) << "a disabled colour given while enabled";
    greyed.setEnabled(false);
    EXPECT_EQ(greyed.GetTextColour().getARGB(), 0xFF808080u);
    greyed.setEnabled(true);
    EXPECT_EQ(greyed.GetTextColour(), initial) << "enabled again";
}

TEST(SmartComponentText, FittingFlagsExcludeEachOtherAndTheWidthIncludesABlankOnEachSide)
{
    SmartComponent label("label");
    // The flag set last wins: asking for the height clears the width flag. The width flag is then
    // set again below for the measuring part.
    label.SetFitWidthToText(true);
    label.SetFitHeightToText(true);
    EXPECT_TRUE(label.GetFitHeightToText());
    EXPECT_FALSE(label.GetFitWidthToText());

    label.setBounds(0, 0, 10, 20);
    label.UpdateDrawablesSize();
    label.SetFitWidthToText(true);
    label.SetText("Cutoff");
    // The expected width is measured with the label's own font, so the test holds whatever font is
    // installed. The result is rounded up, since rounding down would cut the text: a width of 41.2
    // would give 42 pixels.
    const float expected = label.GetEffectiveFont().getStringWidthFloat(" Cutoff ");
    EXPECT_EQ(label.getWidth(), static_cast<int>(std::ceil(expected)));
    EXPECT_EQ(label.getHeight(), 20);
}

TEST(SmartComponentText, AMultiLineTextFitsTheHeightAndKeepsItsFontSize)
{
    const std::string text = "A caption long enough to wrap over several lines of its label";
    // Builds two labels with the same width, font size and wrapping, so the height measured on one
    // is valid for the other.
    const auto make = [](const char* name) {
        auto label = std::make_unique<SmartComponent>(name);
        label->setBounds(0, 0, 80, 20);
        label->UpdateDrawablesSize();
        label->SetAttribute("text-multiline", true);
        label->SetAttribute("fontsize", 12.0);
        return label;
    };
    auto twin = make("twin");
    // The qualified name calls the drawable's own SetText and bypasses any override. The twin has
    // no fitting flag either, so it keeps its 20 pixels of height and tells how far down the
    // wrapped text reaches.
    twin->ADrawable::SetText(text);
    const int expected = static_cast<int>(std::ceil(twin->GetTextBounds().getBottom()));
    const float points = twin->GetEffectiveFont().getHeightInPoints();

    auto label = make("label");
    label->SetFitHeightToText(true);
    label->SetText(text);
    // Guards the premise: if the text fitted into the starting height of 20, the next check would
    // say nothing about growing.
    EXPECT_GT(expected, 20);
    EXPECT_EQ(label->getHeight(), expected);
    // The label must grow to make room and must not shrink the letters; the tolerance only allows
    // for floating-point error.
    EXPECT_NEAR(label->GetEffectiveFont().getHeightInPoints(), points, 0.01f);
}

class SmartComponentImages : public ::testing::Test
{
protected:
    // The three files have different sizes, so a test can tell from a width or height which file
    // was used. The image manager is dropped first so that nothing loaded earlier is found under
    // these tests' names.
    void SetUp() override
    {
        VelquinImageManager::Destroy();
        mFolder = mEnv.MakeDir("resources") + "/";
        Resources::Instance().AddNewResourcesPath(mFolder);
        Write("sc/knob.png", 20, 10, juce::Colours::red);
        Write("sc/knob3.png", 7, 5, juce::Colours::red);
        Write("sc/other.png", 120, 30, juce::Colours::blue);
    }
    void TearDown() override { VelquinImageManager::Destroy(); }

    // Creates the missing folders first, because the names contain one. The function returns void,
    // as ASSERT_TRUE needs, and a failed assertion leaves only this function.
    void Write(const std::string& name, int width, int height, juce::Colour colour)
    {
        juce::Image image(juce::Image::ARGB, width, height, true);
        image.clear(image.getBounds(), colour);
        std::filesystem::create_directories(std::filesystem::path(mFolder + name).parent_path());
        ASSERT_TRUE(Testing::WritePng(image, juce::File(mFolder + name)));
    }

    Testing::TestEnv mEnv;
    // Ends in a slash, so that a resource name can be appended directly, both for writing the
    // files and for the full paths expected from GetImageName.
    std::string mFolder;
};

TEST_F(SmartComponentImages, KeysHoldOneResolvedPathEach)
{
    SmartComponent component("c");
    // An empty name or a missing file is refused, and the key does not come into being through the
    // attempt. Adding a second file under an existing key replaces the first, as the width of 120
    // shows.
    EXPECT_FALSE(component.AddImage("a", "", true));
    EXPECT_FALSE(component.HasImage("a"));
    EXPECT_FALSE(component.AddImage("a", "sc/missing.png", false));
    ASSERT_TRUE(component.AddImage("a", "sc/knob.png", true));
    ASSERT_TRUE(component.AddImage("a", "sc/other.png", true));
    EXPECT_EQ(component.GetImageName("a"), mFolder + "sc/other.png");
    EXPECT_EQ(component.GetImage("a").getWidth(), 120);
    // Unknown keys are harmless to ask for: they give an invalid image and an empty name.
    EXPECT_FALSE(component.GetImage("none").isValid());
    EXPECT_EQ(component.GetImageName("none"), "");

    int width = 0, height = 0;
    ASSERT_TRUE(component.AddImage("strip", "sc/knob.png", true));
    // The number is inserted before the extension: 3 turns "sc/knob.png" into "sc/knob3.png",
    // whose size of 7 by 5 is reported. Number 4 has no file, so the call returns false.
    ASSERT_TRUE(component.GetImageSize("strip", 3, width, height));
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(7, 5));
    EXPECT_FALSE(component.GetImageSize("strip", 4, width, height));
    EXPECT_EQ(component.GetImageFromStrip("strip", 3).getWidth(), 7);

    ASSERT_TRUE(component.AddImage(kBgImageKey, "sc/knob.png", true));
    component.RemoveBackgroundImage();
    EXPECT_FALSE(component.HasImage(kBgImageKey));

    Source source;
    ASSERT_TRUE(SignalConnector(&source, &component).Connect("string", "SetImage"));
    source.mString("sc/knob.png");
    EXPECT_EQ(component.GetImageName(kImageKey), mFolder + "sc/knob.png");
    source.mString("sc/other.png");
    EXPECT_EQ(component.GetImageName(kImageKey), mFolder + "sc/other.png");
}

// The image is 120 by 30. The width is 0 and is taken from it, the height of 40 is kept although
// the image has another, and the position does not move. A key without an image changes nothing.
TEST_F(SmartComponentImages, SizeFromImageFillsOnlyMissingDimensions)
{
    SmartComponent component("c");
    component.setBounds(3, 4, 0, 40);
    ASSERT_TRUE(component.AddImage("pic", "sc/other.png", true));
    component.SetSizeFromImage("pic");
    EXPECT_EQ(component.getBounds(), juce::Rectangle<int>(3, 4, 120, 40));
    component.SetSizeFromImage("nothing");
    EXPECT_EQ(component.getBounds(), juce::Rectangle<int>(3, 4, 120, 40));
}

// A skin change to a skin that is missing, or that lacks one component's text style, must not escape the
// slot; the components whose style the skin has are still recoloured.
TEST(SmartComponentSkins, AFailedRecolouringIsLoggedAndTheRestOfTheTreeIsRecoloured)
{
    Testing::LogCapture log("gui error\n");
    {
    // The inner block ends the components and the source before the two shared managers are
    // destroyed at the end of the test.
    XmlBuildContext context;
    const Testing::Xml xml(R"(<skin name="night"><style name="title" color="FF00FF00"/></skin>)");
    AColour::Instance().ReadSkin(xml.Root(), context);

    SmartComponent root("root");
    auto* styled = new SmartComponent("styled");
    auto* unknown = new SmartComponent("unknown");
    // The child with the unknown style is added first, so a recolouring that gave up at the first
    // failure, going in this order, would not reach the other one.
    root.AddOwnedChild(unknown);
    root.AddOwnedChild(styled);
    styled->SetAttribute("text-color-style", std::string("title"));
    unknown->SetAttribute("text-color-style", std::string("caption"));
    // Taken after the style name is set and before the skin changes, so the comparison below
    // covers the skin change alone.
    const juce::Colour before = unknown->GetTextColour();

    Source source;
    ASSERT_TRUE(SignalConnector(&source, &root).Connect("string", "SetSkin"));
    // An exception leaving a slot would pass through the signal to whoever emitted it. Here the
    // emitter is the test, so this is where it would appear.
    EXPECT_NO_THROW(source.mString("night"));
    EXPECT_EQ(styled->GetTextColour().getARGB(), 0xFF00FF00u);
    EXPECT_EQ(unknown->GetTextColour(), before);
    EXPECT_TRUE(log.Contains("This font style doesn't exist"));

    EXPECT_NO_THROW(source.mString("missing skin"));
    EXPECT_TRUE(log.Contains("invalid map<K, T> key"));
    // The manager holds the requested skin name even though the recolouring failed. This state is
    // shared, which is one reason for destroying the manager below.
    EXPECT_EQ(VelquinImageManager::Instance().GetSkin(), "missing skin");
    }
    VelquinImageManager::Destroy();
    AColour::Destroy(); // the skin read here stays out of later tests
}

} // namespace
} // namespace Velquin::JuceVelquinLib::DeclarativeUI
