// Hardware controller selection, ports and feedback through the loopback MIDI ports.
#include "basictools/tests/LogCapture.h"
#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/MidiDevices/tests/MidiDevicesTestSupport.h"
#include "wrapperlib/src/Midi/OutputMidiManager.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

namespace Velquin::Testing {
namespace {

using WrapperLib::InternalParam;
using WrapperLib::OutputMidiManager;
using Bytes = std::vector<std::uint8_t>;
using Action = OutputMidiManager::ControllerAction;

// The maker id bytes come from the library's own constant, so the expected messages follow it if
// it changes. They are kept as single bytes so that they can stand in the braced byte lists below.
const std::uint8_t M0 = JuceVelquinLib::kMakerSysExId[0];
const std::uint8_t M1 = JuceVelquinLib::kMakerSysExId[1];
const std::uint8_t M2 = JuceVelquinLib::kMakerSysExId[2];

// These ids tie three places together: the keys of the fake host's maps, the answers of Lookup and
// the expected actions. Lookup is what turns a param name in the XML into one of them.
constexpr std::uint32_t kCutoff = 5;
constexpr std::uint32_t kResonance = 6;
constexpr std::uint32_t kThree = 8;  // three items
constexpr std::uint32_t kSpread = 9; // mapped -2..2 for (N)RPN

// The host side that OutputMidiManager talks to, reduced to two maps and a record of helper
// values. A std::map keeps its nodes in place, so the pointers handed out stay valid while other
// entries are added.
class FakeHost : public WrapperLib::IOutputMidiHost
{
public:
    // Indexing creates the two descriptors. Spread gets a descriptor but no parameter in this
    // fixture, while Resonance and Three get a parameter but no descriptor, so the two Find
    // methods can answer differently for the same id.
    FakeHost()
    {
        mDescriptors[kSpread].mMapping = MappingTools::Mapping(-2.f, 2.f);
        mDescriptors[kCutoff].mMapping = MappingTools::Mapping(-1.f, 1.f);
    }
    // An id without an entry gives null, and find is used because indexing would create the entry
    // instead.
    WrapperLib::ParamInterface* FindOutputParam(std::uint32_t id) override
    {
        const auto found = mParams.find(id);
        return found == mParams.end() ? nullptr : &found->second;
    }
    const WrapperLib::ParamDescriptor* FindOutputDescriptor(std::uint32_t id) override
    {
        const auto found = mDescriptors.find(id);
        return found == mDescriptors.end() ? nullptr : &found->second;
    }
    // Each call is appended, so mHelper keeps the order of arrival and repeated values for one
    // controller, not just the latest value.
    void SetHelperControllerValue(std::int32_t controller, float value) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mHelper.emplace_back(controller, value);
    }
    bool IsFeedbackPaused() const override { return mPaused; }

    std::map<std::uint32_t, InternalParam> mParams;
    std::map<std::uint32_t, WrapperLib::ParamDescriptor> mDescriptors;
    std::mutex mMutex;
    std::vector<std::pair<std::int32_t, float>> mHelper;
    bool mPaused = false;
};

// An unknown name gives UINT32_MAX, which none of the ids above uses. The map is a function-local
// static, built at the first call.
std::uint32_t Lookup(const std::string& name)
{
    static const std::map<std::string, std::uint32_t> ids = {
        {"Cutoff", kCutoff}, {"Resonance", kResonance}, {"Three", kThree}, {"Spread", kSpread}};
    const auto it = ids.find(name);
    return it == ids.end() ? UINT32_MAX : it->second;
}

// The order of Desk's actions matters, since the tests expect messages in this order. In a set_led
// action the position of an item is the value it stands for: for Three, value 0 lights LED 3,
// value 1 is the all-off item and value 2 lights LED 4. Part and Desk both fit the device "HW
// Out", one by a substring and one by its full name.
const char* const kControllers = R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode>
  <defaultcontroller name="Desk"/>
  <controller name="Desk" midiname="HW Out">
    <action type="set_value" version="1" param="Cutoff" itemid="5"/>
    <action type="set_led" version="2" param="Three"><item itemid="3"/><item all_items_off="1"/><item itemid="4"/></action>
    <action type="set_value" version="2" param="Resonance" itemid="9" transmitfromcc="1"/>
    <action type="set_led" version="2" param="Resonance" itemid="10" onlyfromcc="1"/>
    <action type="set_led" version="1" init="1" itemid="12"/>
  </controller>
  <controller name="Part" midiname="HW" substr="1"/>
  <controller name="Synth Keys" midiname="Synth Keys" synth="1"/>
  <controller name="Placeholder" midiname="Nowhere" openoutput="0"/>
</rootnode>
)";

// Each test starts with Desk selected, its output open and its init message already sent. A test
// that counts messages therefore clears the record of sent bytes first.
class MidiControllerFeedback : public MidiDevicesFixture
{
protected:
    MidiControllerFeedback()
    {
        // The devices must exist before the list is loaded, since loading selects Desk and opens
        // its port. "Other Out" comes first so that a match on the first device would be noticed.
        mPorts.AddDevice("Other Out", LoopbackMidiPorts::Behaviour::kSilent);
        mPorts.AddDevice("HW Out", LoopbackMidiPorts::Behaviour::kSilent);
        // The id is given twice: the first is the key of the map, the second goes to the
        // constructor of the parameter, which is built in place.
        mHost.mParams.try_emplace(kCutoff, kCutoff, "Cutoff", 0, std::vector<std::string>{}, "", 0.5f);
        mHost.mParams.try_emplace(kResonance, kResonance, "Resonance", 0, std::vector<std::string>{}, "", 0.25f);
        mHost.mParams.try_emplace(kThree, kThree, "Three", 1, std::vector<std::string>{"A", "B", "C"}, "", 1.0f);
        // This comes last because loading already acts: it resolves names through Lookup, selects
        // the default controller and sends its init action.
        mManager.LoadMIDIControllersFromFile(mEnv.WriteFile("controllers.xml", kControllers), Lookup);
    }
    // Puts a body into the frame shared by the expected SysEx messages: 0xF0, the three maker
    // bytes, the body, 0xF7. A body of two bytes thus becomes a message of seven.
    Bytes SysEx(std::initializer_list<std::uint8_t> body)
    {
        Bytes bytes = {0xF0, M0, M1, M2};
        bytes.insert(bytes.end(), body);
        bytes.push_back(0xF7);
        return bytes;
    }
    std::vector<Bytes> Sent() { return mPorts.Sent("HW Out"); }
    // A second handle on the port the manager has open. Messages are recorded by device name, so
    // Sent also sees what a handler writes here without going through the manager.
    std::unique_ptr<JuceVelquinLib::MidiOutputPort> Out() { return mPorts.OpenOutput({"HW Out", ""}); }

    TestEnv mEnv;
    LogCapture mLog{"midi debug\n"};
    FakeHost mHost;
    // Declared last on purpose: the lambda and the pointer both refer to mHost, and members are
    // destroyed in reverse order, so the host is still there while the manager goes away.
    OutputMidiManager mManager{[this](std::uint32_t id) { return mHost.FindOutputParam(id); }, &mHost};
};

TEST_F(MidiControllerFeedback, SelectionOpensTheMatchingPortAndSendsTheInitActions)
{
    // Loading selected the default controller: its port is the second device.
    EXPECT_EQ(mManager.GetCurrentControllerName(), "Desk");
    EXPECT_EQ(mManager.mCurrentOutputPortName, "HW Out");
    // Desk gives one midiname, and both directions take their port name from it.
    EXPECT_EQ(mManager.mCurrentInputPortName, "HW Out");
    EXPECT_EQ(mPorts.OpenOutputCount("HW Out"), 1);
    // Of Desk's five actions, just the one marked init="1" is sent on selection. Its item 12
    // appears as 0x0C, followed by 0x7F for on.
    EXPECT_EQ(Sent(), (std::vector<Bytes>{SysEx({0x02, 0x08, 0x03, 0x0C, 0x7F})}));
    EXPECT_EQ(mManager.FindConnectedController(), "Desk");
    EXPECT_TRUE(mLog.Contains("Device found : Other Out"));

    // Re-selecting keeps the ports, also when the device moved in the list.
    mPorts.RemoveDevice("Other Out");
    // With "Other Out" gone, "HW Out" has moved from the second place to the first. A count of 1
    // afterwards means that no second handle was left open by the new selection.
    mManager.SelectController("Desk");
    EXPECT_EQ(mManager.mCurrentOutputPortName, "HW Out");
    EXPECT_EQ(mPorts.OpenOutputCount("HW Out"), 1) << "the previous output was released first";

    // A part of the device's name with substr: the ports are the device's full name.
    mManager.SelectController("Part");
    EXPECT_EQ(mManager.mCurrentOutputPortName, "HW Out");
    // No port of its names, or none wanted: current by name, no output.
    mManager.SelectController("Placeholder");
    EXPECT_EQ(mManager.GetCurrentControllerName(), "Placeholder");
    EXPECT_FALSE(mManager.HasOutput());
    // The input name is the midiname from the description, kept although no such device exists.
    EXPECT_EQ(mManager.GetCurrentInputPortName(), "Nowhere");
    // A name that is not in the list clears the selection instead of keeping the former one, and
    // the output closes with it.
    mManager.SelectController("Unknown");
    EXPECT_EQ(mManager.GetCurrentControllerName(), "");
    EXPECT_EQ(mPorts.OpenOutputCount("HW Out"), 0);

    // The search runs the other way here, from a device to its controller. "HW Out" fits Desk by
    // its full name and Part by the substring "HW"; Desk is expected.
    EXPECT_TRUE(mManager.SelectControllerForDevice("HW Out"));
    EXPECT_EQ(mManager.GetCurrentControllerName(), "Desk");
    EXPECT_FALSE(mManager.SelectControllerForDevice("Unclaimed In"));
}

// A list that fails to load takes the output of the controller it replaced with it.
TEST_F(MidiControllerFeedback, AFailedLoadReleasesTheOutput)
{
    // Without an open output at the start, the checks after the failed load would hold for the
    // wrong reason.
    ASSERT_TRUE(mManager.HasOutput());
    // The text is well-formed XML, but its controller has no midiname. It reuses the name Desk, so
    // the empty name at the end also shows that the former selection was not kept.
    const std::string bad = mEnv.WriteFile("bad.xml", "<rootnode><controller name=\"Desk\"/></rootnode>");
    EXPECT_THROW(mManager.LoadMIDIControllersFromFile(bad, Lookup), std::exception);
    EXPECT_FALSE(mManager.HasOutput());
    EXPECT_EQ(mPorts.OpenOutputCount("HW Out"), 0);
    EXPECT_EQ(mManager.GetCurrentControllerName(), "");
}

TEST_F(MidiControllerFeedback, HandlersSendTheBytesOfEachProtocol)
{
    auto out = Out();
    // The handlers taken here are plain functions that get the port, the action and the value, so
    // they can run without the manager. Clearing first limits the result to the messages of this
    // one call.
    const auto run = [&](void (*handler)(JuceVelquinLib::MidiOutputPort&, const Action&, const ParamValue&),
                         const Action& action, const ParamValue& value) {
        mPorts.ClearSent("HW Out");
        handler(*out, action, value);
        return Sent();
    };
    Action value1;
    value1.mVersion = 1;
    value1.mItemId = 5;
    // Half of the range comes out as 0x40, which is 64, so 63.5 is not cut down to 63. The full
    // value stops at 0x7F, the most a data byte can hold.
    EXPECT_EQ(run(OutputMidiManager::SetValue, value1, ParamValue(0.5f)),
              (std::vector<Bytes>{SysEx({0x02, 0x02, 0x03, 0x05, 0x40})}));
    EXPECT_EQ(run(OutputMidiManager::SetValue, value1, ParamValue(1.0f)),
              (std::vector<Bytes>{SysEx({0x02, 0x02, 0x03, 0x05, 0x7F})}));

    Action leds;
    leds.mType = OutputMidiManager::eSetLed;
    leds.mVersion = 2;
    // Zero marks the all-off position. It has no LED of its own, so no message goes out for it.
    leds.mItems = {3, 0, 4};
    // With three items, 0.4 falls on index 1, the all-off position: both LEDs are switched off and
    // none on.
    EXPECT_EQ(run(OutputMidiManager::SetLed, leds, ParamValue(0.4f)),
              (std::vector<Bytes>{SysEx({0x7F, 0x42, 0x02, 0x00, 0x10, 3, 0}), SysEx({0x7F, 0x42, 0x02, 0x00, 0x10, 4, 0})}));
    // 0.9 falls on index 2. LED 4 is switched off with the rest and then on, and this order
    // matters: an off message sent after the on message would leave it dark.
    EXPECT_EQ(run(OutputMidiManager::SetLed, leds, ParamValue(0.9f)),
              (std::vector<Bytes>{SysEx({0x7F, 0x42, 0x02, 0x00, 0x10, 3, 0}), SysEx({0x7F, 0x42, 0x02, 0x00, 0x10, 4, 0}),
                                  SysEx({0x7F, 0x42, 0x02, 0x00, 0x10, 4, 0x7F})}));

    Action colours = leds;
    colours.mType = OutputMidiManager::eSetLedColor;
    colours.mOnValue = 5;
    // There is no off pass for colours. At value 0 each LED in the list gets one message of kind
    // 0x11 with mOnValue, here 5, as its last byte, and the zero item is skipped again.
    EXPECT_EQ(run(OutputMidiManager::SetLedColor, colours, ParamValue(0.0f)),
              (std::vector<Bytes>{SysEx({0x7F, 0x42, 0x02, 0x00, 0x11, 3, 5}), SysEx({0x7F, 0x42, 0x02, 0x00, 0x11, 4, 5})}));

    // A protocol-2 item above 127 would end the SysEx early on the wire: refused and logged.
    Action wide = value1;
    wide.mVersion = 2;
    // 200 is 0xC8. Its top bit is set, which in MIDI marks a status byte rather than data.
    wide.mItemId = 200;
    EXPECT_TRUE(run(OutputMidiManager::SetValue, wide, ParamValue(1.0f)).empty());
    EXPECT_TRUE(mLog.Contains("does not fit a MIDI data byte"));
}

TEST_F(MidiControllerFeedback, DisplayTextsAreTwoLinesOfSixteen)
{
    auto out = Out();
    Action lcd;
    lcd.mType = OutputMidiManager::eLcd;
    lcd.mVersion = 2;
    // The text travels as the raw data of a ParamValue, with its length and without a terminating
    // zero. The float given to the constructor plays no part once data is set.
    const auto display = [&](const std::string& text) {
        mPorts.ClearSent("HW Out");
        ParamValue value(0.f);
        value.SetData(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        OutputMidiManager::DisplayString(*out, lcd, value);
        return Sent();
    };
    // The expected layout: after the header, 0x01 opens the first line and 0x02 the second, and
    // each line ends with a zero byte.
    const auto message = [&](const std::string& line1, const std::string& line2) {
        Bytes bytes = {0xF0, M0, M1, M2, 0x7F, 0x42, 0x04, 0x00, 0x60, 0x01};
        bytes.insert(bytes.end(), line1.begin(), line1.end());
        bytes.insert(bytes.end(), {0x00, 0x02});
        bytes.insert(bytes.end(), line2.begin(), line2.end());
        bytes.insert(bytes.end(), {0x00, 0xF7});
        return std::vector<Bytes>{bytes};
    };
    // The line break ends the first line, which goes out at its own seven characters. The second
    // line is filled with blanks up to sixteen.
    EXPECT_EQ(display("Cutoffs\n1.2 kHz"), message("Cutoffs", "1.2 kHz         "));
    // Without a line break the text is split after sixteen characters, so the last four of these
    // twenty land on the second line.
    EXPECT_EQ(display("ABCDEFGHIJKLMNOPQRST"), message("ABCDEFGHIJKLMNOP", "QRST            "));
    // An empty text sends no message at all, not even one with blank lines.
    EXPECT_TRUE(display("").empty());
    mPorts.ClearSent("HW Out");
    OutputMidiManager::DisplayString(*out, lcd, ParamValue(0.5f));
    EXPECT_TRUE(Sent().empty()) << "a float is no text";
}

TEST_F(MidiControllerFeedback, ParameterNumbersAreSignedFourteenBitsCheckedBeforeSending)
{
    auto out = Out();
    Action rpn;
    rpn.mType = OutputMidiManager::eRPN;
    rpn.mVersion = 1;
    rpn.mParamId = static_cast<std::int32_t>(kSpread);
    // Each half of the number holds seven bits: 130 = 1 x 128 + 2.
    rpn.mItemId = 130; // number MSB 1, LSB 2
    struct Case
    {
        float v; // normalised; the mapping runs -2..2
        float scale;
        bool sent;
        std::uint8_t lsb;
        std::uint8_t msb;
    };
    // The value goes out as fourteen bits in two's complement, split into seven and seven. -8192
    // is 0x2000 in fourteen bits, so the high byte is 0x40 and the low byte 0. 4095 is 0x0FFF,
    // which gives 0x1F and 0x7F.
    const Case cases[] = {
        {0.25f, 1.f, true, 0x00, 0x40},  // d = -1: 8192
        {0.625f, 1.f, true, 0x7F, 0x1F}, // d = 0.5: 4096 sent as 4095
        {0.5f, 1.f, true, 0x00, 0x00},   // d = 0
        {1.0f, 0.5f, true, 0x7F, 0x3F},  // d = 2 scaled to 1: 8191
        {0.75f, 1.5f, false, 0, 0},      // d = 1 x 1.5: out of range, once sent wrapped
        {0.0f, 1.f, false, 0, 0},        // d = -2
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.v);
        // The scale is applied after the mapping, and the range check sees the product. That is
        // why 1.0, mapped to 2, passes with scale 0.5, while 0.75, mapped to 1, fails with scale
        // 1.5.
        mHost.mDescriptors[kSpread].mRpnScaleFactor = c.scale;
        mPorts.ClearSent("HW Out");
        EXPECT_EQ(mManager.SendRPN(*out, rpn, ParamValue(c.v)), c.sent);
        // A refused value must leave no bytes at all, since a parameter number without its data
        // would leave the receiver with a half-finished sequence.
        if (!c.sent)
        {
            EXPECT_TRUE(Sent().empty());
            continue;
        }
        // Controllers 100 and 101 select the number, low half first, and have to come before the
        // data. Then 38 carries the low and 6 the high half of the value, all on the first
        // channel.
        EXPECT_EQ(Sent(), (std::vector<Bytes>{{0xB0, 100, 2}, {0xB0, 101, 1}, {0xB0, 38, c.lsb}, {0xB0, 6, c.msb}}));
    }
    mHost.mDescriptors[kSpread].mRpnScaleFactor = 1.f;
    mPorts.ClearSent("HW Out");
    // The same action sent as NRPN differs in the selecting controllers, 98 and 99 in place of 100
    // and 101.
    EXPECT_TRUE(mManager.SendNRPN(*out, rpn, ParamValue(0.25f)));
    EXPECT_EQ(Sent()[0], (Bytes{0xB0, 98, 2}));
    EXPECT_EQ(Sent()[1], (Bytes{0xB0, 99, 1}));
    EXPECT_TRUE(mLog.Contains("==> MSB : 64 LSB : 0 / Param : 130"));

    // A key of another channel has a number beyond two data bytes: refused and logged.
    rpn.mItemId = 16384 * 2 + 5;
    mPorts.ClearSent("HW Out");
    EXPECT_FALSE(mManager.SendRPN(*out, rpn, ParamValue(0.25f)));
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(mLog.Contains("does not fit two MIDI data bytes"));
}

TEST_F(MidiControllerFeedback, HardwareChangesHoldBackOtherFeedbackFor50Ms)
{
    mPorts.ClearSent("HW Out");
    // Cutoff has a single action on Desk, so the count is 1 when feedback goes out and 0 when it
    // is held back.
    const auto cutoff = [&](std::int32_t origin) {
        mPorts.ClearSent("HW Out");
        mManager.ParamChangedNotification(kCutoff, ParamValue(0.5f), origin);
        return Sent().size();
    };
    EXPECT_EQ(cutoff(WrapperLib::kOriginEdit), 1u);
    EXPECT_EQ(cutoff(WrapperLib::kOriginHost), 0u) << "the host's own change";
    EXPECT_EQ(cutoff(WrapperLib::kOriginTakeoverDisplay), 0u);
    // A loaded machine may stall this thread past the hold: each answer is checked only where the clock
    // read around it decides it.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point hardwareStart = Clock::now();
    // A change made on the hardware is not echoed to it, but it starts the hold of 50 ms that the
    // next steps measure.
    EXPECT_EQ(cutoff(WrapperLib::kOriginMidiController), 0u);
    const Clock::time_point hardwareEnd = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const Clock::time_point heldStart = Clock::now();
    const std::size_t held = cutoff(WrapperLib::kOriginEdit);
    const Clock::time_point heldEnd = Clock::now();
    // The first condition takes the longest span that can have passed and the second the shortest.
    // Between the two either answer would be right, so neither is checked.
    if (heldEnd - hardwareStart < std::chrono::milliseconds(50))
        EXPECT_EQ(held, 0u) << "30 ms after the hardware";
    else if (heldStart - hardwareEnd > std::chrono::milliseconds(50))
        EXPECT_EQ(held, 1u) << "stalled past the hold";
    // Waiting is counted from the end of the hardware call, so 60 ms is past the hold wherever in
    // that call it began. The edit held back at 30 ms must not renew the hold, or it would last
    // until 80 ms.
    std::this_thread::sleep_until(hardwareEnd + std::chrono::milliseconds(60));
    EXPECT_EQ(cutoff(WrapperLib::kOriginEdit), 1u) << "60 ms after the hardware";

    // "transmitfromcc" sends the hardware's own change; "onlyfromcc" sends nothing else.
    mPorts.ClearSent("HW Out");
    mManager.ParamChangedNotification(kResonance, ParamValue(1.f), WrapperLib::kOriginMidiController);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{SysEx({0x7F, 0x42, 0x02, 0x00, 0x00, 9, 0x7F}),
                                          SysEx({0x7F, 0x42, 0x02, 0x00, 0x10, 10, 0x7F})}));
    mPorts.ClearSent("HW Out");
    // This edit follows the hardware change at once, and item 9 is still sent: the hold does not
    // stop a "transmitfromcc" action. Item 10 stays silent because the change did not come from
    // the hardware.
    mManager.ParamChangedNotification(kResonance, ParamValue(1.f), WrapperLib::kOriginEdit);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{SysEx({0x7F, 0x42, 0x02, 0x00, 0x00, 9, 0x7F})}));
}

TEST_F(MidiControllerFeedback, SendAllParamValuesResendsValuesAndLeds)
{
    // The values are stored without notification, so the messages below come from
    // SendAllParamValues alone.
    for (const auto& [id, value] : std::map<std::uint32_t, float>{{kCutoff, 0.5f}, {kThree, 1.f}, {kResonance, 0.25f}})
        mHost.mParams.at(id).SetParamValue(ParamValue(value), WrapperLib::kOriginEdit, WrapperLib::kNotifyNone);
    mPorts.ClearSent("HW Out");
    mManager.SendAllParamValues();
    // The order is that of the actions in the XML, not of the ids. The init action, which has no
    // parameter, is not repeated, while the "onlyfromcc" LED 10 is included and goes off at 0.25.
    EXPECT_EQ(Sent(), (std::vector<Bytes>{SysEx({0x02, 0x02, 0x03, 0x05, 0x40}),                 // Cutoff 0.5
                                          SysEx({0x7F, 0x42, 0x02, 0x00, 0x10, 3, 0}),           // Three: C
                                          SysEx({0x7F, 0x42, 0x02, 0x00, 0x10, 4, 0}),
                                          SysEx({0x7F, 0x42, 0x02, 0x00, 0x10, 4, 0x7F}),
                                          SysEx({0x7F, 0x42, 0x02, 0x00, 0x00, 9, 0x20}),        // Resonance 0.25
                                          SysEx({0x7F, 0x42, 0x02, 0x00, 0x10, 10, 0})}));

    // Learned RPNs that ask for feedback become actions of the description.
    JuceVelquinLib::MidiAssignmentConfig::RPNMap table;
    table[JuceVelquinLib::MidiAssignmentConfig::RPNKey(130, 0)].mParamId = static_cast<std::int32_t>(kSpread);
    table[JuceVelquinLib::MidiAssignmentConfig::RPNKey(131, 0)].mParamId = static_cast<std::int32_t>(kCutoff);
    // Both entries have a parameter, but just the one with this flag becomes an action. Key 130 is
    // there to show that the other is left out.
    table[JuceVelquinLib::MidiAssignmentConfig::RPNKey(131, 0)].mSendByAction = true;
    // Desk already has actions from the XML, so the count is taken first and the new action is
    // looked for at the end of the list. The flag passed as true yields the NRPN type.
    const std::size_t before = mManager.FindController("Desk").mParamActions.size();
    mManager.AddActionsFromMidiConfig("Desk", table, true);
    const auto& actions = mManager.FindController("Desk").mParamActions;
    ASSERT_EQ(actions.size(), before + 1);
    EXPECT_EQ(actions.back().mType, OutputMidiManager::eNRPN);
    EXPECT_EQ(actions.back().mParamId, static_cast<std::int32_t>(kCutoff));
    EXPECT_EQ(actions.back().mItemId, JuceVelquinLib::MidiAssignmentConfig::RPNKey(131, 0));
}

TEST_F(MidiControllerFeedback, ListenersFollowEveryWatchedParameter)
{
    mManager.RegisterParamListeners();
    mPorts.ClearSent("HW Out");
    mHost.mParams.at(kThree).SetParamValue(ParamValue(0.0f), WrapperLib::kOriginEdit, WrapperLib::kNotifyAlways);
    // Three messages for value 0: LEDs 3 and 4 off, then LED 3 on.
    EXPECT_EQ(Sent().size(), 3u);
    mManager.UnregisterParamListeners();
    mPorts.ClearSent("HW Out");
    // The value differs from the one before and notification is forced, so the silence can only
    // come from the listeners being gone.
    mHost.mParams.at(kThree).SetParamValue(ParamValue(1.0f), WrapperLib::kOriginEdit, WrapperLib::kNotifyAlways);
    EXPECT_TRUE(Sent().empty());
}

// A synth controller reaches its ports through the device registry: USB events open and close them, and
// its control changes land on the helper parameters.
TEST_F(MidiControllerFeedback, SynthControllersFollowTheRegistry)
{
    // The port exists from here on, yet the output stays closed until the registry reports the
    // device as connected.
    mPorts.AddDevice("Synth Keys", LoopbackMidiPorts::Behaviour::kSilent);
    CRefCountedSingleton<MidiDevices>::Ref registry;
    // The product id 0x0077 links the three steps: the record, the watch and the events fired
    // later.
    registry->AddDevice(Record("Synth Keys", 0x0077));
    JuceVelquinLib::UsbMidiDeviceManager::Instance().WatchDevice(kVendor, 0x0077, false);

    mManager.SelectController("Synth Keys");
    EXPECT_FALSE(mManager.HasOutput()) << "not connected yet";
    ScriptedUsbSource::sCurrent->Fire(kVendor, 0x0077, true);
    // The port need not be open yet when Fire returns, so the condition is handed to Dispatch. It
    // is an assertion because the next line uses the output.
    ASSERT_TRUE(Dispatch([&] { return mManager.HasOutput(); }));
    EXPECT_EQ(mManager.GetOutput()->GetName(), "Synth Keys");

    // 0xB3 is a control change for controller 7 with value 64, recorded as 64/127. The note
    // injected after it must leave no entry, as helper parameters take control changes.
    mPorts.Inject("Synth Keys", juce::MidiMessage(0xB3, 0x07, 0x40));
    mPorts.Inject("Synth Keys", juce::MidiMessage::noteOn(1, 60, 0.5f));
    ASSERT_EQ(mHost.mHelper.size(), 1u);
    EXPECT_EQ(mHost.mHelper[0].first, 7);
    EXPECT_FLOAT_EQ(mHost.mHelper[0].second, 64.f / 127.f);

    // Feedback of a synth waits for preset loads and busy slots, not for the hardware's last change.
    mManager.ParamChangedNotification(kCutoff, ParamValue(1.f), WrapperLib::kOriginMidiController);
    mHost.mPaused = true;
    mManager.ParamChangedNotification(kResonance, ParamValue(1.f), WrapperLib::kOriginHost);
    EXPECT_TRUE(mPorts.Sent("Synth Keys").empty());

    ScriptedUsbSource::sCurrent->Fire(kVendor, 0x0077, false);
    ASSERT_TRUE(Dispatch([&] { return !mManager.HasOutput(); }));
    // A count of zero shows that the port handle itself was released, beyond the manager reporting
    // no output.
    EXPECT_EQ(mPorts.OpenOutputCount("Synth Keys"), 0);
}

} // namespace
} // namespace Velquin::Testing
