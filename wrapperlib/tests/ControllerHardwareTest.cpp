// The controller with hardware controllers on the loopback MIDI ports: the controller found at
// initialize, feedback of parameter changes, the hardware display, and the reactions to the hardware's
// reserved parameters.
#include "ControllerTestSupport.h"
#include "basictools/HostDetection.h"
#include "jucevelquinlib/src/MidiDevices/LoopbackMidiPorts.h"
#include "wrapperlib/src/GUI/DarovViewComp.h"
#include "wrapperlib/src/Midi/OutputMidiManager.h"
#include "wrapperlib/src/Params/ParamMappingMgr.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/VST3/NKSHostNotifier.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"
#include "wrapperlib/src/VST3/StandaloneHostNotifier.h"

#include <algorithm>
#include <thread>

using namespace Velquin;
using namespace Velquin::WrapperLib;
using JuceVelquinLib::LoopbackMidiPorts;
using Velquin::Testing::ControllerTest;
using Velquin::Testing::FlushMessageThread;
using Velquin::Testing::RecordingComponentHandler;
using Velquin::Testing::TestController;
using Bytes = std::vector<std::uint8_t>;

namespace {

const std::uint8_t M0 = JuceVelquinLib::kMakerSysExId[0];
const std::uint8_t M1 = JuceVelquinLib::kMakerSysExId[1];
const std::uint8_t M2 = JuceVelquinLib::kMakerSysExId[2];

const char* const kControllers = R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode>
  <defaultcontroller name="Desk"/>
  <controller name="Pad" midiname="Pad Out"/>
  <controller name="Desk" midiname="Desk Port">
    <flags display_values="1"/>
    <action type="set_value" version="1" param="Mix" itemid="5"/>
    <action type="lcd" version="2" param="Hardware Display" transmitfromcc="1"/>
    <action type="set_led" version="1" init="1" itemid="12"/>
  </controller>
  <defaultmidiconfig name="Desk"/>
  <midiconfig name="Desk"><assignment controller="20" channel="0" param="Mix"/></midiconfig>
  <midiconfig name="Pad"/>
</rootnode>
)";

class ControllerHardware : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        CaptureLog("midi notice\nstatistics debug\n");
        mEnv.WriteFile("product/resources/controllers/controllers.prefmidi.xml", kControllers);
        mPorts.AddDevice("Other", LoopbackMidiPorts::Behaviour::kSilent);
        mPorts.AddDevice("Desk Port", LoopbackMidiPorts::Behaviour::kSilent);
    }

    std::vector<Bytes> Sent() { return mPorts.Sent("Desk Port"); }
    Bytes SysEx(std::initializer_list<std::uint8_t> body)
    {
        Bytes bytes = {0xF0, M0, M1, M2};
        bytes.insert(bytes.end(), body);
        bytes.push_back(0xF7);
        return bytes;
    }
    void Set(TestController& c, const std::string& name, float value, std::int32_t origin = kOriginEdit)
    {
        const std::int32_t id = IdOf(c, name);
        ASSERT_NE(id, -1) << name;
        c.SetParamValue(origin, static_cast<std::uint32_t>(id), ParamValue(value));
        ASSERT_TRUE(FlushMessageThread());
    }

    LoopbackMidiPorts mPorts;
    JuceVelquinLib::ScopedMidiPortLayer mLayer{mPorts};
};

} // namespace

TEST_F(ControllerHardware, InitializeFindsTheControllerAndFeedbackFollowsChanges)
{
    TestController& c = CreateInitialized();
    EXPECT_EQ(CountLog("Device found : Desk Port"), 1u);
    EXPECT_EQ(c.mOutputMidiManager->GetCurrentControllerName(), "Desk");
    EXPECT_FLOAT_EQ(c.GetParamFloat(static_cast<std::uint32_t>(IdOf(c, "MIDI Controller"))), 0.f)
        << "items Desk (default), Pad, Desk";
    EXPECT_TRUE(c.mOutputMidiManager->HasOutput());
    ASSERT_FALSE(Sent().empty());
    EXPECT_EQ(Sent().front(), SysEx({0x02, 0x08, 0x03, 0x0C, 0x7F})) << "the init action";
    std::string name;
    c.GetParamDataString(static_cast<std::uint32_t>(IdOf(c, "MidiControllerName")), name);
    EXPECT_EQ(std::string(name.c_str()), "Desk");

    // An editor change of a watched parameter sends its value.
    mPorts.ClearSent("Desk Port");
    Set(c, "Mix", 0.5f);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{SysEx({0x02, 0x02, 0x03, 0x05, 0x40})}));

    // A change from the hardware holds the editor's changes back for 50 ms.
    mPorts.ClearSent("Desk Port");
    Set(c, "Mix", 0.25f, kOriginMidiController);
    Set(c, "Mix", 0.75f);
    EXPECT_TRUE(Sent().empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    Set(c, "Mix", 1.0f);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{SysEx({0x02, 0x02, 0x03, 0x05, 0x7F})}));

    // "SendValuesToMIDIController" sends every value again.
    mPorts.ClearSent("Desk Port");
    Set(c, "SendValuesToMIDIController", 1.f, kOriginMidiController);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{SysEx({0x02, 0x02, 0x03, 0x05, 0x7F})}));

    // Choosing a controller writes its name into a data parameter: nobody reads that as a number.
    Set(c, "MIDI Controller", 0.5f);
    c.GetParamDataString(static_cast<std::uint32_t>(IdOf(c, "MidiControllerName")), name);
    EXPECT_EQ(std::string(name.c_str()), "Pad");
    EXPECT_FALSE(mLog->Contains("GetFloat called on a ParamValue containing data.")) << AllLog();
}

TEST_F(ControllerHardware, AHelperControllerShowsTheParameterOnTheHardwareDisplay)
{
    TestController& c = CreateInitialized();
    const auto firstHelper = static_cast<std::uint32_t>(IdOf(c, "MIDI CC helper 0 [1]"));
    mPorts.ClearSent("Desk Port");
    c.setParamNormalized(firstHelper + 20, 0.5);
    ASSERT_TRUE(FlushMessageThread());
    const auto display = static_cast<std::uint32_t>(IdOf(c, "Hardware Display"));
    std::string text;
    // The plug-in's message thread runs JUCE's loop (a second thread dispatching it would race it): the test
    // waits, and reads the display there.
    const auto shown = [&] {
        juce::WaitableEvent read;
        juce::MessageManager::callAsync([&] {
            c.GetParamDataString(display, text);
            read.signal();
        });
        return read.wait(10000) ? std::string(text.c_str()) : std::string();
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (shown().rfind("Mix:\n", 0) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(shown().rfind("Mix:\n", 0), 0u) << text;
    // The display action sent both lines: "Mix:" first.
    bool lcd = false;
    for (const Bytes& bytes : Sent())
        if (bytes.size() > 14 && bytes[4] == 0x7F && bytes[6] == 0x04)
            lcd = lcd || (bytes[10] == 'M' && bytes[11] == 'i' && bytes[12] == 'x' && bytes[13] == ':');
    EXPECT_TRUE(lcd);
    EXPECT_FALSE(mLog->Contains("GetFloat called on a ParamValue containing data.")) << AllLog();
}

namespace {

class RecordingShell : public IStandaloneHost
{
public:
    void OnPluginNotification(std::int32_t code, const char* text) override { mNotes.emplace_back(code, text); }
    std::vector<std::pair<std::int32_t, std::string>> mNotes;
};

} // namespace

TEST_F(ControllerHardware, TheStandaloneShellNamesTheControllerByItsDevice)
{
    TestController& c = CreateInitialized();
    RecordingShell shell;
    c.OnStandaloneHostData(&shell);
    ASSERT_EQ(shell.mNotes.size(), 1u);
    EXPECT_EQ(shell.mNotes[0], (std::pair<std::int32_t, std::string>{1, "Desk Port"}));

    const auto choice = static_cast<std::uint32_t>(IdOf(c, "MIDI Controller"));
    c.OnStandaloneHostEvent(0, "Pad Out");
    ASSERT_TRUE(FlushMessageThread());
    EXPECT_EQ(c.mOutputMidiManager->GetCurrentControllerName(), "Pad");
    EXPECT_FLOAT_EQ(c.GetParamFloat(choice), 0.5f);
    c.OnStandaloneHostEvent(1, "Desk Port");
    c.OnStandaloneHostEvent(0, nullptr);
    ASSERT_TRUE(FlushMessageThread());
    EXPECT_EQ(c.mOutputMidiManager->GetCurrentControllerName(), "Pad");
    // Choosing a controller tells the shell its device; a change of the shell's own (origin 0) does not.
    shell.mNotes.clear();
    Set(c, "MIDI Controller", 0.f);
    ASSERT_EQ(shell.mNotes.size(), 1u);
    EXPECT_EQ(shell.mNotes[0].second, "Desk Port");
    c.ClearStandaloneHost();
}

namespace {

struct MappingAccess : TestController
{
    using BaseController::mMappingMgr;
};
constexpr auto kMappingMgr = &MappingAccess::mMappingMgr;

// A product with the keyboard, part and split parameters of the hardware.
class ControllerHardwareKeys : public ControllerHardware
{
protected:
    void SetUp() override
    {
        ControllerHardware::SetUp();
        std::string vst = "<param name=\"Level\" paramid=\"0\"/>";
        int paramId = 1;
        const auto param = [&](const std::string& name, const std::string& items = std::string()) {
            vst += "<param name=\"" + name + "\" paramid=\"" + std::to_string(paramId++) + "\">" + items + "</param>";
        };
        for (int note = 1; note <= 128; ++note)
            param("KeyboardNote" + std::to_string(note));
        for (const char* name : {"ControllerTabSelect1", "ControllerTabSelect2", "ControllerTabSelect3", "Slot1_LowNote",
                                 "Slot1_HighNote", "Slot2_LowNote", "Slot2_HighNote", "MPE_Enabled", "LatencyUpdated",
                                 "Split Point", "MapControllerTab", "SlotTransfer1_Level", "SlotTransfer2_Level"})
            param(name);
        param("Slot1_TransposeOctave", "<item text=\"-1\"/><item text=\"0\"/><item text=\"+1\"/>");
        WriteProductDescription(vst);
        std::string controllers = kControllers;
        controllers.replace(controllers.find("param=\"Mix\""), 11, "param=\"Level\"");
        controllers.replace(controllers.find("param=\"Mix\""), 11, "param=\"Level\"");
        mEnv.WriteFile("product/resources/controllers/controllers.prefmidi.xml", controllers);
        mController = &CreateInitialized();
        mController->setComponentHandler(&mHandler);
    }

    // A part button of the hardware. The mapping manager keeps their states; it follows the buttons only in
    // products with mapping sources, so it is told directly here.
    void Press(const std::string& button)
    {
        const auto id = static_cast<std::uint32_t>(IdOf(*mController, button));
        ((*mController).*kMappingMgr)->ParamChangedNotification(id, ParamValue(1.f), kOriginMidiController);
        Set(*mController, button, 1.f, kOriginMidiController);
    }

    void Release(const std::string& button)
    {
        const auto id = static_cast<std::uint32_t>(IdOf(*mController, button));
        ((*mController).*kMappingMgr)->ParamChangedNotification(id, ParamValue(0.f), kOriginMidiController);
        Set(*mController, button, 0.f, kOriginMidiController);
    }

    std::string Display()
    {
        std::string text;
        mController->GetParamDataString(static_cast<std::uint32_t>(IdOf(*mController, "Hardware Display")), text);
        return std::string(text.c_str());
    }
    float Value(const std::string& name) { return mController->GetParamFloat(static_cast<std::uint32_t>(IdOf(*mController, name))); }

    TestController* mController = nullptr;
    RecordingComponentHandler mHandler;
};

} // namespace

TEST_F(ControllerHardwareKeys, LiveKeysSetTheSplitPoint)
{
    TestController& c = *mController;
    Press("ControllerTabSelect1"); // "Live" held
    Set(c, "KeyboardNote61", 0.8f, kOriginMidiController);     // note 60
    EXPECT_EQ(Display(), "Split Point:\nC3");
    EXPECT_FLOAT_EQ(Value("Slot1_HighNote"), 59.f / 127.f);
    EXPECT_FLOAT_EQ(Value("Slot2_LowNote"), 60.f / 127.f);
    EXPECT_FLOAT_EQ(Value("Slot2_HighNote"), 1.f);

    // The same key with the same value changes nothing; with another value it turns the split off.
    Set(c, "Slot1_HighNote", 0.3f);
    Set(c, "KeyboardNote61", 0.8f, kOriginMidiController);
    EXPECT_FLOAT_EQ(Value("Slot1_HighNote"), 0.3f);
    Set(c, "KeyboardNote61", 0.9f, kOriginMidiController);
    EXPECT_EQ(Display(), "Split Point:\nOff");
    EXPECT_FLOAT_EQ(Value("Slot1_HighNote"), 1.f);
    EXPECT_FLOAT_EQ(Value("Slot2_LowNote"), 0.f);

    // Learn mode and takeover positions are not the hardware's actions.
    Set(c, "KeyboardNote41", 0.8f, kOriginTakeoverDisplay);
    EXPECT_EQ(Display(), "Split Point:\nOff");
    Set(c, "MIDI Assign", 1.f);
    Set(c, "KeyboardNote41", 0.8f, kOriginMidiController);
    EXPECT_EQ(Display(), "Split Point:\nOff");
}

TEST_F(ControllerHardwareKeys, AChangeWhileAPartButtonIsHeldGoesToTheHeldParts)
{
    TestController& c = *mController;
    struct Case
    {
        std::vector<const char*> held; // "Live", "Part 1", "Part 2"
        float part1;
        float part2;
        const char* text;
    };
    const Case cases[] = {
        {{"ControllerTabSelect2"}, 1.f, 0.f, "Level:\nPart1 On (2 Off)"},
        {{"ControllerTabSelect3"}, 0.f, 1.f, "Level:\nPart2 On (1 Off)"},
        {{"ControllerTabSelect2", "ControllerTabSelect3"}, 1.f, 1.f, "Level:\nPart 1 + 2 : On"},
        {{"ControllerTabSelect1"}, 0.f, 0.f, "Level:\nDisabled"},
    };
    float level = 0.1f;
    for (const Case& test : cases)
    {
        for (const char* button : test.held)
            Press(button);
        Set(c, "Level", level += 0.1f, kOriginMidiController);
        EXPECT_FLOAT_EQ(Value("SlotTransfer1_Level"), test.part1) << test.text;
        EXPECT_FLOAT_EQ(Value("SlotTransfer2_Level"), test.part2) << test.text;
        EXPECT_EQ(Display(), test.text);
        EXPECT_FLOAT_EQ(Value("Level"), level) << "the change itself stands";
        for (const char* button : test.held)
            Release(button);
    }

    // With no button held a change is no transfer; a parameter without switches shows nothing either.
    Set(c, "SlotTransfer1_Level", 1.f);
    Set(c, "Level", 0.9f, kOriginMidiController);
    EXPECT_FLOAT_EQ(Value("SlotTransfer1_Level"), 1.f);
    EXPECT_EQ(Display(), "Level:\nDisabled");
    Press("ControllerTabSelect2");
    Set(c, "Split Point", 0.5f, kOriginMidiController);
    EXPECT_EQ(Display(), "Level:\nDisabled");
}

TEST_F(ControllerHardwareKeys, OctavesRestartsAndActionsWithoutBrowser)
{
    TestController& c = *mController;
    Set(c, "Slot1_TransposeOctave", 1.f);
    Press("ControllerTabSelect2"); // "Part 1" held
    Set(c, "Oct Plus", 1.f, kOriginMidiController);
    EXPECT_FLOAT_EQ(Value("Slot1_TransposeOctave"), 1.f) << "kept at the last item";
    EXPECT_EQ(Display(), "Part 1 Oct:\n+1");
    Set(c, "Oct Minus", 1.f, kOriginMidiController);
    EXPECT_FLOAT_EQ(Value("Slot1_TransposeOctave"), 0.5f);
    EXPECT_EQ(Display(), "Part 1 Oct:\n0");

    Set(c, "MPE_Enabled", 1.f);
    Set(c, "LatencyUpdated", 1.f);
    Set(c, "LatencyUpdated", 1.f);
    const auto restarts = mHandler.Restarts();
    EXPECT_EQ(std::count(restarts.begin(), restarts.end(), 32), 1);
    EXPECT_EQ(std::count(restarts.begin(), restarts.end(), 8), 1);

    // A browser action without a browser is refused at the edge; the change itself stands.
    const auto before = CountLog("The preset Browser Controller hasn't been created yet");
    if (!c.GetPresetManager()->HasPresetBrowserController())
    {
        Set(c, "Clear Filters", 1.f, kOriginMidiController);
        EXPECT_EQ(CountLog("The preset Browser Controller hasn't been created yet"), before + 1);
        EXPECT_FLOAT_EQ(Value("Clear Filters"), 1.f);
    }
}

namespace {

// The key colours an NKS host is told.
class RecordingKeys : public NKSHostNotifier
{
public:
    bool SetKeyColour(std::uint8_t key, std::uint8_t colour) override
    {
        mColours.emplace_back(key, colour);
        return true;
    }
    bool SetKeyState(std::uint8_t, bool) override { return true; }
    std::vector<std::pair<int, int>> mColours;
};

// The controller's NKS notifier, which only the VST2 entry sets, as a member pointer.
struct NotifierAccess : TestController
{
    using BaseController::mNKSHostNotifier;
};
constexpr auto kNotifier = &NotifierAccess::mNKSHostNotifier;

} // namespace

TEST_F(ControllerHardwareKeys, TheSplitPointColoursKeysWithinTheKeyboard)
{
    RecordingKeys keys;
    (*mController).*kNotifier = &keys;
    Set(*mController, "Split Point", 1.f);
    (*mController).*kNotifier = nullptr;
    ASSERT_FALSE(keys.mColours.empty());
    int highest = 0;
    for (const auto& [key, colour] : keys.mColours)
        highest = std::max(highest, key);
    EXPECT_EQ(highest, 127);
    EXPECT_EQ(keys.mColours.back(), (std::pair<int, int>{127, 6})) << "the split key ends with the upper colour";
}

namespace {

// A product with the editor settings and the Torvane's filter mapping among its parameters, and a
// Torvane among the controllers.
class ControllerHardwareSettings : public ControllerHardware
{
protected:
    void SetUp() override
    {
        ControllerHardware::SetUp();
        WriteProductDescription(R"(<param name="Level" paramid="0"/>
            <param name="Anti-aliasing" paramid="1"/>
            <param name="MapFilterMode" paramid="2"/>
            <param name="FrameLimiter" paramid="3"><item text="Off"/><item text="1"/><item text="2"/></param>)",
                                R"(<param name="GUI Size" transmittedtoprocessor="0" default_item="1">
            <item text="80%"/><item text="100%"/><item text="125%"/></param>)");
        std::string controllers = kControllers;
        controllers.replace(controllers.find("<controller name=\"Pad\""), 0,
                            "<controller name=\"Torvane mkII\" midiname=\"Torvane Out\"/>\n  ");
        for (int i = 0; i < 2; ++i)
            controllers.replace(controllers.find("param=\"Mix\""), 11, "param=\"Level\"");
        mEnv.WriteFile("product/resources/controllers/controllers.prefmidi.xml", controllers);
        mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml", R"(<rootnode>
  <resolutions><r name="80%" w="320" h="200"/><r name="100%" w="400" h="250"/><r name="125%" w="500" h="312"/></resolutions>
  <components x="0" y="0" w="500" h="312"/>
</rootnode>)");
    }
};

} // namespace

TEST_F(ControllerHardwareSettings, EditorSettingsFollowThePlugInsOwnChanges)
{
    TestController& c = CreateInitialized();
    {
        const ScopedMessageThreadAccess access;
        ASSERT_TRUE(c.BuildGui(false)) << AllLog();
    }
    const auto root = [&c] {
        const ScopedMessageThreadAccess access;
        return std::make_pair(c.GetRootViewComponent()->getWidth(), c.GetRootViewComponent()->GetMultisampling());
    };
    Set(c, "Anti-aliasing", 1.f);
    EXPECT_TRUE(root().second);
    Set(c, "Anti-aliasing", 0.f);
    EXPECT_FALSE(root().second);
    // A hardware control does not change the editor's settings.
    Set(c, "Anti-aliasing", 1.f, kOriginMidiController);
    EXPECT_FALSE(root().second);

    Set(c, "GUI Size", 0.f);
    EXPECT_EQ(root().first, 320);
    Set(c, "GUI Size", 1.f);
    EXPECT_EQ(root().first, 500);
    Set(c, "FrameLimiter", 1.f); // without an OpenGL context nothing more happens
    {
        const ScopedMessageThreadAccess access;
        c.ReleaseGui();
    }
}

TEST_F(ControllerHardwareSettings, ATorvaneChosenMapsItsKnobsOutsideFilterMode)
{
    TestController& c = CreateInitialized();
    const std::int32_t choice = IdOf(c, "MIDI Controller");
    ASSERT_NE(choice, -1);
    const auto mapFilterMode = [&c] { return c.GetParamFloat(static_cast<std::uint32_t>(IdOf(c, "MapFilterMode"))); };
    Set(c, "MapFilterMode", 0.f);
    c.OnStandaloneHostEvent(0, "Pad Out");
    ASSERT_TRUE(FlushMessageThread());
    EXPECT_FLOAT_EQ(mapFilterMode(), 0.f);
    c.OnStandaloneHostEvent(0, "Torvane Out");
    ASSERT_TRUE(FlushMessageThread());
    EXPECT_EQ(c.mOutputMidiManager->GetCurrentControllerName(), "Torvane mkII");
    EXPECT_FLOAT_EQ(mapFilterMode(), 1.f);
}

TEST(ToggleValueForController, OnlyTheSkerrinInBitwigStudioTogglesOnEachPress)
{
    // Ids of no parameter: the memory lasts for the process.
    const std::uint32_t a = 0x7FFF0001u;
    const std::uint32_t b = 0x7FFF0002u;
    struct Case
    {
        const char* controller;
        int host;
        std::uint32_t id;
        float value;
        float expected;
    };
    const Case cases[] = {
        {"Skerrin", kHostBitwigStudio, a, 1.f, 1.f},       // the first press stands for on
        {"Skerrin", kHostBitwigStudio, a, 1.f, 0.f},       // the second for off
        {"Skerrin", kHostBitwigStudio, b, 1.f, 1.f},       // each parameter on its own
        {"Skerrin", kHostBitwigStudio, a, 0.f, 1.f},       // whatever the value sent
        {"Skerrin", kHostReaper, a, 0.3f, 0.3f},           // other hosts send the value itself
        {"Torvane mkII", kHostBitwigStudio, a, 0.f, 0.f},  // and so do other controllers
        {"Skerrin", kHostBitwigStudio, a, 1.f, 0.f},       // without touching the memory
    };
    int row = 0;
    for (const Case& test : cases)
        EXPECT_FLOAT_EQ(ToggleValueForController(test.controller, test.host, test.id, test.value), test.expected)
            << "row " << row++;
}
