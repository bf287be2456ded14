// Texts of the hardware display and their timers, on a message loop of this thread.
#include "jucevelquinlib/src/MidiDevices/tests/MessageManagerEnvironment.h"
#include "platform/tests/MessageLoop.h"
#include "wrapperlib/src/Midi/OutputHWDisplay.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace Velquin::Testing {
namespace {

using WrapperLib::FormatDisplayText;
using WrapperLib::IHardwareDisplayHost;
using WrapperLib::OutputHWDisplay;
using WrapperLib::ParamDescriptor;
using WrapperLib::PresetHardwareDisplay;

constexpr std::uint32_t kDisplay = 100;
// Ids are grouped by slot: the 6000x ids are looked up in slot 1, id 7 in slot 0.
constexpr std::uint32_t kCutoff = 60001; // slot 1
constexpr std::uint32_t kModes = 60002;
constexpr std::uint32_t kLongName = 60003;
constexpr std::uint32_t kSource = 60004;   // plain mapping source of kCutoff
constexpr std::uint32_t kLoose = 60005;    // plain mapping source without destination
constexpr std::uint32_t kCycleA = 60006;   // sources pointing at each other
constexpr std::uint32_t kCycleB = 60007;
constexpr std::uint32_t kUpdate = 60010;
constexpr std::uint32_t kText = 60011;
constexpr std::uint32_t kSlot0Hidden = 7;  // slot 0, not automatable

// Keeps in maps what the display writes and answers its questions from fixed descriptors. Tests
// steer it through the public members and wait on mWrites to learn that a timer has fired.
class FakeDisplayHost : public IHardwareDisplayHost
{
public:
    FakeDisplayHost()
    {
        // The length of the default data is the room the display parameter has. 32 bytes here is
        // why a text of 40 characters is stored as 32 in the last test.
        std::string zeros(32, '\0');
        mDescriptors[kDisplay].mDefaultValue.SetData(zeros.data(), zeros.size());
        ParamDescriptor& cutoff = mDescriptors[kCutoff];
        cutoff.mName = "Cutoff";
        cutoff.mUnit = "Hz";
        // Normalized 0.5 maps to 500, and a precision of 1 prints it as "500.0".
        cutoff.mMapping = MappingTools::Mapping(0.f, 1000.f);
        cutoff.mMapping.mPrecision = 1;
        // Differs from the id kCutoff on purpose of the check: the engine is asked with this
        // number, not with the descriptor's id.
        cutoff.mPlugInParamId = 42;
        mDescriptors[kModes].mName = "Modes";
        mItems.mItemNames = {"A", "B", "C"};
        // Points at a member of this same object, so a copied host would still refer to the first
        // one's items.
        mDescriptors[kModes].mItemList = &mItems;
        // Twenty characters, more than the 16 a row takes, so the name has to be cut on the
        // display but not in the tooltip.
        mDescriptors[kLongName].mName = "ABCDEFGHIJKLMNOPQRST";
        mDescriptors[kLongName].mUnit = "ms-s";
        mDescriptors[kSlot0Hidden].mName = "Hidden";
        mDescriptors[kSlot0Hidden].mVstFlags = 0;
    }
    std::int32_t GetHardwareDisplayParamId() override { return mHasDisplay ? static_cast<std::int32_t>(kDisplay) : -1; }
    // Only data writes are counted. Floats, such as the request to the engine, leave mWrites
    // alone, so the tests can wait for exactly the n-th text.
    void SetDisplayParamData(std::uint32_t id, const std::string& bytes) override { mData[id] = bytes; ++mWrites; }
    void SetDisplayParamFloat(std::uint32_t id, float value) override { mFloats[id] = value; }
    std::string ReadParamText(std::uint32_t id) override { return mData[id]; }
    const ParamDescriptor* FindDisplayDescriptor(std::uint32_t id) override
    {
        const auto found = mDescriptors.find(id);
        return found == mDescriptors.end() ? nullptr : &found->second;
    }
    // Three outcomes: resolved with a destination to follow, a source with a name but no
    // destination, and a parameter that is no source at all. The destination is left untouched in
    // the last two.
    MappingSource ResolveMappingSource(std::uint32_t id, std::string& name, std::uint32_t& destination) override
    {
        switch (id)
        {
        case kSource:
            name = "Knob 1";
            destination = kCutoff;
            return MappingSource::kResolved;
        case kLoose:
            name = "Knob 2";
            return MappingSource::kUnassigned;
        case kCycleA:
        case kCycleB:
            name = "Loop";
            // Each source names the other as its destination, so a caller that follows
            // destinations without a limit would never come back.
            destination = id == kCycleA ? kCycleB : kCycleA;
            return MappingSource::kResolved;
        default:
            return MappingSource::kNone;
        }
    }
    // Answers -1 while the engine texts are off or for another slot, which leaves the display with
    // its own value text. An unknown name gives 0.
    std::int32_t FindParamIdInSlot(std::uint32_t slot, const std::string& name) override
    {
        if (!mEngineTexts || slot != 1)
            return -1;
        return static_cast<std::int32_t>(name == "TOOLTIP_UPDATE" ? kUpdate : name == "TOOLTIP_TEXT" ? kText : 0);
    }
    std::int32_t GetProductIndex() override { return mProduct; }
    std::optional<std::string> GetPresetDisplayText() override { return mPresetText; }
    void ShowEditorMessage(const std::string& text) override { mMessages.push_back(text); }

    std::map<std::uint32_t, ParamDescriptor> mDescriptors;
    WrapperLib::ItemList mItems;
    std::map<std::uint32_t, std::string> mData;
    std::map<std::uint32_t, float> mFloats;
    std::vector<std::string> mMessages;
    std::optional<std::string> mPresetText;
    int mWrites = 0;
    int mProduct = 0;
    bool mHasDisplay = true;
    bool mEngineTexts = false;
};

class HardwareDisplay : public ::testing::Test
{
protected:
    HardwareDisplay() { juce::MessageManager::getInstance(); }
    std::string Shown() { return mHost.mData[kDisplay]; }
    // Runs the message loop on this thread, as neither the timers nor the requests from other
    // threads are served without it. The time is an upper limit for a condition that may never
    // come true.
    bool Loop(const std::function<bool()>& condition, int ms = 3000)
    {
        return VelquinTest::DispatchUntil(condition, std::chrono::milliseconds(ms));
    }

    // Declared before mDisplay, which is built from it, so the host is also the last of the two to
    // be destroyed.
    FakeDisplayHost mHost;
    OutputHWDisplay mDisplay{mHost};
};

TEST(HardwareDisplayLayout, FormatDisplayTextAndPresetTexts)
{
    EXPECT_EQ(FormatDisplayText("Cutoff", "1.2 kHz"), "Cutoff:\n 1.2 kHz");
    // The colon needs a name shorter than 15 bytes. At 15 it is dropped, and a longer name is cut
    // to 16.
    EXPECT_EQ(FormatDisplayText("ABCDEFGHIJKLMNO", "v"), "ABCDEFGHIJKLMNO\n v");
    EXPECT_EQ(FormatDisplayText("ABCDEFGHIJKLMNOPQRST", "v"), "ABCDEFGHIJKLMNOP\n v");
    EXPECT_EQ(FormatDisplayText("", ""), ":\n ");
    // The value's row is a space and at most 15 bytes, so the 17 characters lose their last two.
    EXPECT_EQ(FormatDisplayText("N", "0123456789ABCDEFG"), "N:\n 0123456789ABCDE");
    // A cut never splits a character: "\xC3\xA9" is one.
    EXPECT_EQ(FormatDisplayText("ABCDEFGHIJKLMNO\xC3\xA9", "0123456789ABCD\xC3\xA9"), "ABCDEFGHIJKLMNO\n 0123456789ABCD");

    // The column before the name holds "*" for true and a space for false. With the star the name
    // keeps 15 bytes, without it 16, as the rows with 18 characters show.
    EXPECT_EQ((PresetHardwareDisplay{"Warm Pad", "Factory", true}.GetDisplayText()), "Factory:\n*Warm Pad");
    EXPECT_EQ((PresetHardwareDisplay{"Warm Pad", "ABCDEFGHIJKLMNO", false}.GetDisplayText()), "ABCDEFGHIJKLMNO\n Warm Pad");
    EXPECT_EQ((PresetHardwareDisplay{"0123456789ABCDEFGH", "P", false}.GetDisplayText()), "P:\n 0123456789ABCDEF");
    EXPECT_EQ((PresetHardwareDisplay{"0123456789ABCDEFGH", "P", true}.GetDisplayText()), "P:\n*0123456789ABCDE");
    EXPECT_EQ((PresetHardwareDisplay{"0123456789ABCDEF", "P", false}.GetDisplayText()), "P:\n 0123456789ABCDEF");
    EXPECT_EQ((PresetHardwareDisplay{"0123456789ABCDE\xC3\xA9", "P", false}.GetDisplayText()), "P:\n 0123456789ABCDE");
}

TEST_F(HardwareDisplay, ParameterTextsByKind)
{
    struct Case
    {
        const char* what;
        std::uint32_t id;
        float x;
        std::string display;
        std::string tooltip;
    };
    // Items are picked by position: 1.0 over three items is index 2, "C". The long name fills its
    // row of 16, so the value follows without a line break. The source shows its own name with the
    // value in its destination's range: 0.25 of 0 to 1000 is 250.0 Hz.
    const Case cases[] = {
        {"value with unit", kCutoff, 0.5f, "Cutoff:\n500.0 Hz", "Cutoff 500.0 Hz"},
        {"items", kModes, 1.0f, "Modes:\nC", "Modes C"},
        {"long name", kLongName, 0.f, "ABCDEFGHIJKLMNOP0.00 ms", "ABCDEFGHIJKLMNOPQRST 0.00 ms"},
        {"mapping source", kSource, 0.25f, "Knob 1:\n250.0 Hz", "Knob 1 250.0 Hz"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // No message loop runs in this test, so the texts must be ready when DisplayParam returns
        // on this thread.
        mDisplay.DisplayParam(c.id, c.x);
        EXPECT_EQ(mDisplay.GetDisplayText(), c.display);
        EXPECT_EQ(mDisplay.GetTooltipText(), c.tooltip);
    }
    // A source without destination, and a cycle of sources (bounded), show "Unassigned" and keep the tooltip.
    for (std::uint32_t id : {kLoose, kCycleA})
    {
        mDisplay.DisplayParam(id, 0.5f);
        EXPECT_EQ(mDisplay.GetDisplayText(), "Unassigned");
        EXPECT_EQ(mDisplay.GetTooltipText(), "Knob 1 250.0 Hz");
    }
    // A slot-0 parameter that is not automatable changes nothing.
    mDisplay.DisplayParam(kSlot0Hidden, 0.5f);
    EXPECT_EQ(mDisplay.GetDisplayText(), "Unassigned");
}

TEST_F(HardwareDisplay, TimersShowTheTextAndTheEnginesValueText)
{
    // From here on slot 1 has the two TOOLTIP parameters, so the display asks the engine instead
    // of relying on its own "500.0 Hz".
    mHost.mEngineTexts = true;
    mDisplay.DisplayParam(kCutoff, 0.5f);
    EXPECT_FLOAT_EQ(mHost.mFloats[kUpdate], 42.f) << "the engine is asked for its value text";
    EXPECT_EQ(mDisplay.GetPendingTextParamId(), static_cast<std::int32_t>(kText));
    // The engine's answer is put in place after the request and before the loop runs, since the
    // text is picked up only when a timer fires.
    mHost.mData[kText] = "1.2 kHz";
    ASSERT_TRUE(Loop([&] { return mHost.mWrites == 1; }));
    EXPECT_EQ(Shown(), "Cutoff:\n1.2 kHz");
    EXPECT_EQ(mHost.mMessages.back(), "Cutoff  1.2 kHz");
    // The second timer writes the same text again. Were the value added to the text already shown,
    // it would now stand there twice.
    ASSERT_TRUE(Loop([&] { return mHost.mWrites == 2; }));
    EXPECT_EQ(Shown(), "Cutoff:\n1.2 kHz") << "the engine's text is appended once";
}

TEST_F(HardwareDisplay, TimerOneStartsOnceTimerTwoRestartsAndThePresetFollows)
{
    mHost.mProduct = 1;
    mHost.mPresetText = PresetHardwareDisplay{"Warm Pad", "Factory", false}.GetDisplayText();
    const auto start = std::chrono::steady_clock::now();
    mDisplay.DisplayParam(kModes, 0.f);
    // 60 ms falls inside the first timer's 100 ms, so the second change arrives while that timer
    // is still running.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    mDisplay.DisplayParam(kModes, 1.f);
    EXPECT_TRUE(mDisplay.isTimerRunning(OutputHWDisplay::kFirstParamTimer));
    EXPECT_EQ(mDisplay.getTimerInterval(OutputHWDisplay::kSecondParamTimer), 500);
    EXPECT_EQ(mDisplay.getTimerInterval(OutputHWDisplay::kFirstParamTimer), 100);
    ASSERT_TRUE(Loop([&] { return mHost.mWrites == 1; }));
    // JUCE's timers are coarse: the bounds leave room for its tick.
    const auto first = std::chrono::steady_clock::now() - start;
    EXPECT_GE(first, std::chrono::milliseconds(80));
    // The first write shows the latest value, "C", not the "A" that started the timer.
    EXPECT_EQ(Shown(), "Modes:\nC");
    ASSERT_TRUE(Loop([&] { return mHost.mWrites == 2; }));
    // The second timer starts anew at about 60 ms and is due near 560 ms, some 460 ms after the
    // first at 100. The bound of 300 stays well below that.
    EXPECT_GE(std::chrono::steady_clock::now() - start - first, std::chrono::milliseconds(300));
    ASSERT_TRUE(Loop([&] { return mHost.mWrites == 3; }));
    EXPECT_EQ(Shown(), "Factory:\n Warm Pad");
    // The return to the preset also clears the editor's message.
    EXPECT_EQ(mHost.mMessages.back(), "");
}

TEST_F(HardwareDisplay, AChangeFromAnotherThreadIsShownOnTheMessageThread)
{
    // The join makes sure the request has been made before the checks, and since the loop has not
    // run yet, the text must still be empty.
    std::thread([&] { mDisplay.DisplayParam(kModes, 0.5f); }).join();
    EXPECT_EQ(mDisplay.GetDisplayText(), "") << "not written on the caller's thread";
    ASSERT_TRUE(Loop([&] { return mDisplay.GetDisplayText() == "Modes:\nB"; }));
    // Destroyed while a request waits: the request does nothing.
    auto display = std::make_unique<OutputHWDisplay>(mHost);
    std::thread([&] { display->DisplayParam(kModes, 0.5f); }).join();
    display.reset();
    // The condition never holds, so this just serves messages for 50 ms, time enough for the
    // waiting request to be delivered after its display is gone.
    Loop([] { return false; }, 50);
}

TEST_F(HardwareDisplay, WithoutTheDisplayParameterOnlyTheEditorIsTold)
{
    mHost.mHasDisplay = false;
    mDisplay.DisplayParam(kModes, 0.f);
    // The editor's message is the only sign of the timer here, as mWrites must stay at 0.
    ASSERT_TRUE(Loop([&] { return !mHost.mMessages.empty(); }));
    EXPECT_EQ(mHost.mWrites, 0);
    mHost.mHasDisplay = true;
    // Called directly, the text goes to the parameter at once, without a timer or the message
    // loop.
    mDisplay.SetDisplayText(std::string(40, 'x'));
    EXPECT_EQ(Shown().size(), 32u) << "cut to the parameter's size";
}

// The initializer runs before main, early enough for GoogleTest to set the environment up ahead of
// the first test. GoogleTest owns the object and deletes it. The pointer itself is never read.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new MessageManagerEnvironment); // for the whole executable

} // namespace
} // namespace Velquin::Testing
