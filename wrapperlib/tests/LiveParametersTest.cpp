/*
 * Checks how parameters store values, tell their listeners, share their texts and records, and
 * present themselves to a VST3 host. Small factories build a parameter with known numbers, a
 * recording listener notes what it is told, and the tests compare those notes, the host record and
 * the texts with expected values. Sharing is tested by comparing addresses: equal content must
 * give the same kept copy, and a change must move one parameter to a copy of its own. The tables
 * behind the kept shapes outlive the objects that open them, so each test uses its own static list
 * as key. Two tests run threads and count mismatches, which are checked after the join.
 */
#include "LogCapture.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/GuiParamController.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/Params/SharedTexts.h"
#include "wrapperlib/src/VST3/VstParam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Velquin;
using namespace Velquin::WrapperLib;
using Steinberg::Vst::String128;

namespace {

// One call as the listener received it. The value is held as a copy, so a test can compare it
// after the parameter has moved on to another value.
struct Notification
{
    std::uint32_t id;
    ParamValue value;
    std::int32_t origin;
};

// Records its notifications and runs an optional action inside each.
class RecordingListener : public IParamListener
{
public:
    // The entry is stored before the action runs, and no member is used after it. Both matter: an
    // action may remove this listener, set the parameter again, or even delete the listener it
    // belongs to.
    void ParamChangedNotification(std::uint32_t id, const ParamValue& value, std::int32_t origin) override
    {
        notifications.push_back({id, value, origin});
        if (onNotify)
            onNotify();
    }
    std::vector<Notification> notifications;
    // Left empty, the listener just records. An action set here runs inside the parameter's
    // notification loop, which is how the tests below change the list or the value in the middle
    // of a round.
    std::function<void()> onNotify;
};

// A continuous parameter (kind 0) without items or unit, starting at 0. The tests rely on that
// start value and on the id, which NotifyModes expects to find in the notification.
InternalParam MakeInternal()
{
    return InternalParam(0x80000003u, "Hidden", 0, {}, "", 0.0f);
}

// Id 7, default 0.25, flags 1 and unit id 3 are fixed here and expected again as literals in the
// tests, so changing one of them means changing those checks too.
std::unique_ptr<VstParam> MakeVst(std::vector<std::string> items, const std::string& unit = "",
                                  const MappingTools::Mapping& mapping = MappingTools::Mapping(0.0f, 1.0f))
{
    // The kind follows from the items: three names give 1, a discrete parameter, and an empty list
    // gives 0, a continuous one. A discrete parameter without names therefore cannot come from
    // here and is built directly where it is needed.
    const std::int32_t kind = items.empty() ? 0 : 1;
    return std::make_unique<VstParam>(7, kind, "Rate", unit, 0.25f, 1, items, 3, mapping);
}

// What the host is told of the parameter.
Steinberg::Vst::ParameterInfo Info(const VstParam& param)
{
    // Zeroed first, so texts read from this record end even where FillInfo writes no terminator.
    // The tests of reused records fill theirs with other bytes instead, to see that FillInfo ends
    // its texts itself.
    Steinberg::Vst::ParameterInfo info{};
    param.FillInfo(info);
    return info;
}

// The array is handed over uninitialised and then read up to the first zero, so toString has to
// write the terminator itself, for an empty text as well.
std::u16string HostText(const VstParam& param, double normalized)
{
    String128 text;
    param.toString(normalized, text);
    return std::u16string(text);
}

} // namespace

// --- BaseParameter

TEST(BaseParameterTest, NotifyModes)
{
    InternalParam param = MakeInternal();
    RecordingListener listener;
    param.AddListener(&listener);
    param.AddListener(&listener); // once only

    param.SetParamValue(ParamValue(0.0f), 10, kNotifyIfChanged); // the stored float: nothing changed yet
    EXPECT_TRUE(listener.notifications.empty());
    EXPECT_FALSE(param.HasChanged());

    // A silent set still stores the value and marks the parameter as changed. That mark is what
    // the next call depends on.
    param.SetParamValue(ParamValue(0.4f), 10, kNotifyNone);
    EXPECT_TRUE(listener.notifications.empty());
    EXPECT_EQ(param.GetParamValue(), ParamValue(0.4f));
    EXPECT_TRUE(param.HasChanged());

    // The value 0.4 arrived silently with origin 10. This call brings the same 0.4, yet the
    // listener is told, and it hears the origin of this call, 11. The count of one also shows that
    // the second AddListener had no effect.
    param.SetParamValue(ParamValue(0.4f), 11, kNotifyIfChanged); // equal, but a change happened before
    ASSERT_EQ(listener.notifications.size(), 1u);
    EXPECT_EQ(listener.notifications[0].id, 0x80000003u);
    EXPECT_EQ(listener.notifications[0].value, ParamValue(0.4f));
    EXPECT_EQ(listener.notifications[0].origin, 11);

    param.SetParamValue(ParamValue(0.4f), 12, kNotifyAlways);
    EXPECT_EQ(listener.notifications.size(), 2u);

    // NotifyListeners passes on the value it is given without storing it: the listener hears 0.9
    // while the parameter stays at 0.4.
    param.NotifyListeners(ParamValue(0.9f), 13);
    ASSERT_EQ(listener.notifications.size(), 3u);
    EXPECT_EQ(listener.notifications[2].value, ParamValue(0.9f));
    EXPECT_EQ(param.GetParamValue(), ParamValue(0.4f));
}

TEST(BaseParameterTest, DataAlwaysCountsAsAChange)
{
    InternalParam param = MakeInternal();
    RecordingListener listener;
    param.AddListener(&listener);
    // Data carries its length explicitly, here three bytes, so it does not depend on a terminating
    // zero.
    const ParamValue data("abc", 3);
    param.SetParamValue(data, 10, kNotifyNone);
    param.SetParamValue(data, 10, kNotifyIfChanged);
    EXPECT_TRUE(param.HasChanged());
    ASSERT_EQ(listener.notifications.size(), 1u);
    EXPECT_EQ(listener.notifications[0].value, data);

    // The stored value handed back in is not freed before it is copied.
    param.SetParamValue(param.GetParamValue(), 10, kNotifyNone);
    EXPECT_EQ(param.GetParamValue(), data);
}

TEST(BaseParameterTest, RemovingAnUnknownListenerLogsAWarning)
{
    // The capture has to exist before the removal, since the warning is written during that call.
    LogCapture log;
    InternalParam param = MakeInternal();
    RecordingListener listener;
    EXPECT_FALSE(param.RemoveListener(&listener));
    // One log line carries all of it: the message with the source file, the function name and the
    // level. The checks below look for these parts separately, so the line number in the source
    // may change.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("could not find listener to remove BaseParameter.cpp:"));
    EXPECT_TRUE(log.Contains(" [ Velquin::WrapperLib::BaseParameter::RemoveListener ] "));
    EXPECT_TRUE(log.Contains("warning"));

    // AddListenerForward and RemoveListener work on the same list: what one adds, the other finds
    // and takes out, this time with a result of true.
    param.AddListenerForward(&listener);
    EXPECT_TRUE(param.RemoveListener(&listener));
    param.SetParamValue(ParamValue(1.0f), 10, kNotifyAlways);
    EXPECT_TRUE(listener.notifications.empty());
}

// A listener may remove itself, remove one that has not been called yet, or add another, while the
// parameter notifies; the notification loop stays valid.
TEST(BaseParameterTest, ListenersChangingTheListDuringANotification)
{
    InternalParam param = MakeInternal();
    RecordingListener first;
    RecordingListener second;
    RecordingListener third;
    RecordingListener late;
    // This action runs in the first round only, because it takes its own listener out of the list.
    // The references it captures are locals of the test and outlive both rounds.
    first.onNotify = [&] {
        param.RemoveListener(&first);
        param.RemoveListener(&second);
        param.AddListener(&late);
        EXPECT_TRUE(param.IsNotifying());
    };
    param.AddListener(&first);
    param.AddListener(&second);
    param.AddListener(&third);

    // The list is first, second, third when the round starts. After first has run it is third,
    // late, and of these two the round still calls third but not late.
    param.SetParamValue(ParamValue(0.5f), 10, kNotifyAlways);
    EXPECT_EQ(first.notifications.size(), 1u);
    EXPECT_TRUE(second.notifications.empty()); // removed before its turn
    EXPECT_EQ(third.notifications.size(), 1u);
    EXPECT_TRUE(late.notifications.empty()); // added during the round: hears the next change
    EXPECT_FALSE(param.IsNotifying());

    // The second round reaches third and late: third goes from one call to two, late from none to
    // one, and first stays at one.
    param.SetParamValue(ParamValue(0.6f), 10, kNotifyAlways);
    EXPECT_EQ(first.notifications.size(), 1u);
    EXPECT_EQ(third.notifications.size(), 2u);
    EXPECT_EQ(late.notifications.size(), 1u);
}

// Listeners are told in the order added, whether they fit the parameter's own room or the block beyond it,
// as they are removed from anywhere in the list and added again.
TEST(BaseParameterTest, ListenersKeepTheirOrderAsTheyComeAndGo)
{
    InternalParam param = MakeInternal();
    std::vector<int> heard;
    // All six listeners write into one shared vector, so the order of calls across listeners can
    // be compared. Separate records per listener would show that each was called, but not when.
    struct Numbered : IParamListener
    {
        int number = 0;
        std::vector<int>* heard = nullptr;
        void ParamChangedNotification(std::uint32_t, const ParamValue&, std::int32_t) override
        {
            heard->push_back(number);
        }
    };
    Numbered listeners[6];
    for (int i = 0; i < 6; ++i)
    {
        listeners[i].number = i;
        listeners[i].heard = &heard;
    }
    // Runs one round and returns a copy of what was heard. The shared vector is cleared first, so
    // each result holds the calls of its own round.
    auto told = [&] {
        heard.clear();
        param.NotifyValueChanged(10);
        return heard;
    };
    EXPECT_FALSE(param.HasListeners());
    for (Numbered& listener : listeners)
        param.AddListener(&listener);
    param.AddListener(&listeners[4]); // once only
    EXPECT_TRUE(param.HasListeners());
    EXPECT_EQ(told(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Taking 1 and 3 out of the middle must close the gaps without moving the others past each
    // other, which leaves 0, 2, 4, 5.
    EXPECT_TRUE(param.RemoveListener(&listeners[1]));
    EXPECT_TRUE(param.RemoveListener(&listeners[3]));
    EXPECT_EQ(told(), (std::vector<int>{0, 2, 4, 5}));
    // A listener added again goes to the end and does not get its old place back: the list becomes
    // 0, 2, 4, 5, 1. Removing the first entry and one from the middle then leaves 2, 4, 1.
    param.AddListener(&listeners[1]);
    EXPECT_TRUE(param.RemoveListener(&listeners[0]));
    EXPECT_TRUE(param.RemoveListener(&listeners[5]));
    EXPECT_EQ(told(), (std::vector<int>{2, 4, 1}));
    for (const int gone : {2, 4, 1})
        EXPECT_TRUE(param.RemoveListener(&listeners[gone]));
    EXPECT_FALSE(param.HasListeners());
    EXPECT_TRUE(told().empty());
    // A list that was emptied completely must take listeners again as a new one does.
    param.AddListener(&listeners[3]);
    EXPECT_EQ(told(), (std::vector<int>{3}));
}

TEST(BaseParameterTest, ListenerDeletingItselfDuringANotification)
{
    InternalParam param = MakeInternal();
    RecordingListener after;
    auto* doomed = new RecordingListener;
    // The pointer is captured by value. Removal comes before the delete, so the parameter no
    // longer lists the listener when its memory goes. The delete also destroys this closure, so no
    // capture may be used after it.
    doomed->onNotify = [&param, doomed] {
        param.RemoveListener(doomed);
        delete doomed; // the sanitizer reports any later touch
    };
    param.AddListener(doomed);
    param.AddListener(&after);
    param.NotifyValueChanged(10);
    EXPECT_EQ(after.notifications.size(), 1u);
    // The second round shows that the list is still usable after the deletion: the remaining
    // listener is called again and the deleted one is not.
    param.NotifyValueChanged(11);
    EXPECT_EQ(after.notifications.size(), 2u);
}

TEST(BaseParameterTest, NestedNotificationsKeepTheOuterLoopValid)
{
    InternalParam param = MakeInternal();
    RecordingListener outer;
    RecordingListener removedInside;
    int depth = 0;
    outer.onNotify = [&] {
        // Only the first call goes on. The set below notifies this same listener again, and
        // without the guard each call would start another until the stack ran out.
        if (depth++ > 0)
            return;
        // Set the value again from inside the notification, and drop a listener there.
        param.RemoveListener(&removedInside);
        // This starts a complete inner round before the outer one continues. The outer listener
        // therefore records 0.7 with origin 10 first and 0.8 with origin 20 second.
        param.SetParamValue(ParamValue(0.8f), 20, kNotifyAlways);
    };
    param.AddListener(&outer);
    param.AddListener(&removedInside);
    param.SetParamValue(ParamValue(0.7f), 10, kNotifyAlways);
    ASSERT_EQ(outer.notifications.size(), 2u);
    EXPECT_EQ(outer.notifications[1].origin, 20);
    // The removal happened before the inner round began, so neither that round nor the rest of the
    // outer one may call this listener.
    EXPECT_TRUE(removedInside.notifications.empty());
    // Two rounds were nested, so the flag must be clear after the outer one has ended as well as
    // the inner one.
    EXPECT_FALSE(param.IsNotifying());
}

TEST(BaseParameterTest, NamesDefaultsAndKind)
{
    InternalParam param(0x80000001u, "Mode", 1, {"A", "B", "C"}, "ms", 0.5f);
    EXPECT_EQ(param.GetKind(), 1);
    EXPECT_EQ(param.GetNbItemNames(), 3u);
    EXPECT_EQ(param.GetUnit(), "ms");
    EXPECT_FLOAT_EQ(param.GetDefaultNormalized(), 0.5f);
    // The default of 0.5 does not become the value here. A VstParam differs in this: built with
    // the default 0.25, it starts at 0.25.
    EXPECT_EQ(param.GetParamValue(), ParamValue(0.0f)); // the value starts at 0 until the controller sets it
    param.SetName("Other");
    param.SetDefaultNormalized(0.2f);
    EXPECT_EQ(param.GetName(), "Other");
    EXPECT_FLOAT_EQ(param.GetDefaultNormalized(), 0.2f);
}

TEST(BaseParameterTest, InternalValuesClampNonFiniteFloatsOnly)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Not-a-number and negative infinity become 0 and positive infinity becomes 1, while finite
    // values outside the range, 7 and -2, are kept. A VstParam given 7 stores 1 instead.
    const struct
    {
        float value;
        float stored;
    } cases[] = {{nan, 0.0f}, {inf, 1.0f}, {-inf, 0.0f}, {0.3f, 0.3f}, {7.0f, 7.0f}, {-2.0f, -2.0f}};
    const std::int32_t origins[] = {0, kOriginHostState, kOriginEdit, kOriginPreset};
    for (const std::int32_t origin : origins)
        for (const auto& c : cases)
        {
            // Each pair of origin and value gets a new parameter, so neither the stored value nor
            // the changed mark of an earlier case can influence the result.
            InternalParam param = MakeInternal();
            RecordingListener listener;
            param.AddListener(&listener);
            param.SetParamValue(ParamValue(c.value), origin, kNotifyAlways);
            EXPECT_EQ(param.GetParamValue(), ParamValue(c.stored)) << origin << " " << c.value;
            ASSERT_EQ(listener.notifications.size(), 1u);
            // The listener must hear the value as stored, not as passed in: for infinity it is
            // told 1.
            EXPECT_EQ(listener.notifications[0].value, ParamValue(c.stored)) << origin << " " << c.value;
        }

    // Data is kept as it is.
    InternalParam data = MakeInternal();
    data.SetParamValue(ParamValue("\xff\xff\xc0\x7f", 4), kOriginHostState, kNotifyNone);
    EXPECT_EQ(data.GetParamValue(), ParamValue("\xff\xff\xc0\x7f", 4));
}

// --- VstParam

TEST(VstParamTest, HostInfoFromTheConstructor)
{
    const auto param = MakeVst({"Sine", "Square", "Saw"}, "ms-s");
    const Steinberg::Vst::ParameterInfo info = Info(*param);
    EXPECT_EQ(info.id, 7u);
    EXPECT_EQ(std::u16string(info.title), u"Rate");
    EXPECT_EQ(std::u16string(info.shortTitle), u"Rate");
    EXPECT_EQ(std::u16string(info.units), u"ms");
    // The step count is one less than the number of items: three names give 2. With two names it
    // is 1, and a continuous parameter reports 0.
    EXPECT_EQ(info.stepCount, 2);
    EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, 0.25);
    EXPECT_EQ(info.unitId, 3);
    EXPECT_EQ(info.flags, 1);
    EXPECT_EQ(param->GetParamValue(), ParamValue(0.25f));
    // The parameter keeps its full unit text "ms-s"; the shortening to "ms" applies to what the
    // host is shown.
    EXPECT_EQ(param->GetUnit(), "ms-s");

    // The default 3.0 lies outside the normalized range, and the parameter must start at 1.0, the
    // upper end.
    const auto clamped = std::make_unique<VstParam>(1, 0, "X", "", 3.0f, 1, std::vector<std::string>{}, 0,
                                                    MappingTools::Mapping());
    EXPECT_DOUBLE_EQ(clamped->GetNormalized(), 1.0);
    EXPECT_EQ(Info(*clamped).stepCount, 0);
}

TEST(VstParamTest, HostInfoIntoARecordAHostReusesHoldsOnlyThisParametersTexts)
{
    // A host passes the record of its last request: whatever it held, every text ends where this one's ends.
    const auto withUnit = MakeVst({"Sine", "Square", "Saw"}, "ms-s");
    const auto plain = std::make_unique<VstParam>(2, 0, "X", "", 0.5f, 1, std::vector<std::string>{}, 0,
                                                  MappingTools::Mapping());
    Steinberg::Vst::ParameterInfo info;
    // With non-zero bytes everywhere, a text that FillInfo failed to end would run on into the
    // filling instead of looking correct by chance.
    std::memset(&info, 0xA5, sizeof(info));
    withUnit->FillInfo(info);
    EXPECT_EQ(std::u16string(info.units), u"ms");
    // The record still holds "ms" from the call before. The empty unit must write its terminator
    // into the first place, or the host would go on showing "ms" for this parameter.
    plain->FillInfo(info);
    EXPECT_EQ(info.id, 2u);
    EXPECT_EQ(std::u16string(info.title), u"X");
    EXPECT_EQ(std::u16string(info.shortTitle), u"X");
    EXPECT_EQ(std::u16string(info.units), u"");
    EXPECT_EQ(info.stepCount, 0);
    EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, 0.5);
    EXPECT_EQ(info.unitId, 0);
    EXPECT_EQ(info.flags, 1);
}

TEST(VstParamTest, UnitsShownToTheHost)
{
    struct Case
    {
        const char* unit;
        const char* shown;
    };
    // The match is made at the start of the text: "s-msx" begins with "s-ms" and is shown as "s",
    // whereas "xms-s" has the pattern further in and is shown unchanged.
    const Case cases[] = {{"ms-s", "ms"}, {"s-ms", "s"}, {"s-msx", "s"}, {"Hz", "Hz"}, {"", ""}, {"xms-s", "xms-s"}};
    for (const Case& c : cases)
        EXPECT_EQ(GetHostUnit(c.unit), c.shown) << c.unit;
}

TEST(VstParamTest, LongAndNonAsciiNamesFitTheHostText)
{
    const std::string note = "\xF0\x9F\x8E\xB5"; // U+1F3B5, two UTF-16 units
    struct Case
    {
        int letters;
        std::size_t units; // at most 127, never half a surrogate pair
    };
    // The name is the letters followed by two notes of two units each. With 125 letters, one note
    // fits exactly: 125 + 2 = 127. With 126, a note would need units 127 and 128, so it is dropped
    // whole and 126 remain. With 200, the letters alone fill all 127 units.
    const Case cases[] = {{125, 127}, {126, 126}, {200, 127}};
    const auto param = MakeVst({});
    for (const Case& c : cases)
    {
        const std::string name = std::string(static_cast<std::size_t>(c.letters), 'a') + note + note;
        param->SetName(name);
        EXPECT_EQ(std::u16string(Info(*param).title).size(), c.units) << c.letters;
        // The cut concerns the host's text alone; the parameter's own name keeps its full length.
        EXPECT_EQ(param->GetName(), name);
    }

    // The literal is split before the last letter because "e" is a hexadecimal digit and would
    // otherwise be read as part of the escape in front of it.
    param->SetName("Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(std::u16string(Info(*param).title), u"Grüße");
    // An empty name is replaced in the parameter itself, so GetName and both host titles show the
    // same substitute.
    param->SetName("");
    EXPECT_EQ(param->GetName(), "Undefined");
    EXPECT_EQ(std::u16string(Info(*param).title), u"Undefined");
    EXPECT_EQ(std::u16string(Info(*param).shortTitle), u"Undefined");
}

// Plain ASCII names take a shorter road to the host's text: cut at 127 units like the others, and the
// short title the same text.
TEST(VstParamTest, AsciiNamesFitTheHostTextAsOtherNamesDo)
{
    const auto param = MakeVst({});
    // The lengths 126, 127 and 128 lie around the limit of 127 units. Length 0 stands for the
    // 23-character text below, since an empty name would be replaced by "Undefined" and test
    // something else.
    for (const std::size_t letters : {std::size_t(0), std::size_t(1), std::size_t(126), std::size_t(127),
                                      std::size_t(128), std::size_t(300)})
    {
        const std::string name = letters ? std::string(letters, 'k') : std::string("MIDI CC helper 129 [16]");
        param->SetName(name);
        // Widening byte by byte gives the right UTF-16 text only because these names are ASCII,
        // where each byte is one unit.
        const std::u16string expected(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(name.size(), 127)));
        EXPECT_EQ(std::u16string(Info(*param).title), expected) << letters;
        EXPECT_EQ(std::u16string(Info(*param).shortTitle), expected) << letters;
    }
    const auto unitless = std::make_unique<VstParam>(1, 0, "MPE_PitchBend_0", "", 0.5f, 16, std::vector<std::string>{}, 0,
                                                     MappingTools::Mapping());
    EXPECT_EQ(std::u16string(Info(*unitless).title), u"MPE_PitchBend_0");
    EXPECT_EQ(std::u16string(Info(*unitless).units), u"");
}

// The host's record is filled from the parameter at each request: a rename, a new unit and a new default
// show at the next one, and a record the host fills again keeps nothing of what it held before.
TEST(VstParamTest, HostInfoFollowsRenamesUnitsAndDefaults)
{
    const auto param = MakeVst({}, "s-ms");
    param->SetName("Before");
    Steinberg::Vst::ParameterInfo info = Info(*param);
    EXPECT_EQ(info.id, 7u);
    EXPECT_EQ(std::u16string(info.title), u"Before");
    EXPECT_EQ(std::u16string(info.shortTitle), u"Before");
    EXPECT_EQ(std::u16string(info.units), u"s");
    param->SetName("After");
    param->SetUnit("ms-s");
    param->SetDefaultNormalized(0.75f);
    // The same record is filled a second time without clearing it, as a host may do. "After" is
    // shorter than "Before", so a missing terminator would leave an old letter behind.
    param->FillInfo(info);
    EXPECT_EQ(std::u16string(info.title), u"After");
    EXPECT_EQ(std::u16string(info.shortTitle), u"After");
    EXPECT_EQ(std::u16string(info.units), u"ms");
    EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, 0.75);

    // Every field, texts and their ends included, is the parameter's own.
    const auto unitless = std::make_unique<VstParam>(9, 1, "Ab", "", 0.5f, 0, std::vector<std::string>{"x", "y"}, 0,
                                                     MappingTools::Mapping());
    Steinberg::Vst::ParameterInfo reused{};
    std::memset(&reused, 0x7A, sizeof(reused));
    unitless->FillInfo(reused);
    // Stops at the first zero or at the end of the array, whichever comes first. A text without a
    // terminator then fails the comparison instead of being read beyond its field.
    const auto bounded = [](const Steinberg::Vst::String128& text) {
        return std::u16string(std::begin(text), std::find(std::begin(text), std::end(text), 0));
    };
    EXPECT_EQ(bounded(reused.title), u"Ab");
    EXPECT_EQ(bounded(reused.shortTitle), u"Ab");
    EXPECT_EQ(bounded(reused.units), u"");
    EXPECT_EQ(reused.id, 9u);
    EXPECT_EQ(reused.stepCount, 1);
    EXPECT_DOUBLE_EQ(reused.defaultNormalizedValue, 0.5);
    EXPECT_EQ(reused.unitId, 0);
    EXPECT_EQ(reused.flags, 0);
}

// Parameters built from the same texts share one copy of them: a rename or a new unit of one parameter,
// once or again, shows on that one alone, and a parameter built later from the texts gets them unchanged.
TEST(VstParamTest, ParametersBuiltFromTheSameTextsChangeOnlyTheirOwn)
{
    const std::vector<std::string> items = {"Off", "Half", "On"};
    auto make = [&](std::uint32_t id) {
        return std::make_unique<VstParam>(id, 1, "MIDI CC helper 5 [3]", "ms-s", 0.f, 0, items, 0,
                                          MappingTools::Mapping());
    };
    const auto first = make(1);
    const auto sibling = make(2);
    InternalParam internal(0x80000001u, "MIDI CC helper 5 [3]", 1, items, "ms-s", 0.f);
    // A reference into the sibling's name is kept while the first parameter is renamed three
    // times. It is read again after the loop, so those renames must neither move nor overwrite the
    // shared text.
    const std::string& siblingName = sibling->GetName();
    EXPECT_EQ(std::u16string(Info(*sibling).title), u"MIDI CC helper 5 [3]") << "read before the renames";

    // The first rename takes the parameter away from the shared texts, the later ones change texts
    // it already owns. The empty name comes last: the name turns into "Undefined", while the unit
    // becomes " unit" with its leading space.
    for (const char* name : {"Renamed", "Renamed again", ""})
    {
        first->SetName(name);
        first->SetUnit(std::string(name) + " unit");
        const std::string expected = *name ? name : "Undefined";
        EXPECT_EQ(first->GetName(), expected);
        EXPECT_EQ(std::u16string(Info(*first).title), std::u16string(expected.begin(), expected.end()));
        EXPECT_EQ(first->GetUnit(), std::string(name) + " unit");
        for (const BaseParameter* other : {static_cast<const BaseParameter*>(sibling.get()),
                                           static_cast<const BaseParameter*>(&internal)})
        {
            EXPECT_EQ(other->GetName(), "MIDI CC helper 5 [3]") << name;
            EXPECT_EQ(other->GetUnit(), "ms-s") << name;
            EXPECT_EQ(other->GetItemNames(), items) << name;
        }
        EXPECT_EQ(std::u16string(Info(*sibling).title), u"MIDI CC helper 5 [3]") << name;
        EXPECT_EQ(std::u16string(Info(*sibling).units), u"ms") << name;
    }
    EXPECT_EQ(siblingName, "MIDI CC helper 5 [3]");
    internal.SetName("Internal");
    EXPECT_EQ(internal.GetName(), "Internal");
    EXPECT_EQ(sibling->GetName(), "MIDI CC helper 5 [3]");

    // Built after the renames, from the original texts. If a rename had written into the shared
    // copy, this parameter would show it.
    const auto later = make(3);
    EXPECT_EQ(later->GetName(), "MIDI CC helper 5 [3]");
    EXPECT_EQ(later->GetUnit(), "ms-s");
    EXPECT_EQ(std::u16string(Info(*later).title), u"MIDI CC helper 5 [3]");
    String128 text{};
    // With three items, 0.5 falls on index 1, since 0.5 × 3 = 1.5 is cut to 1, and that is "Half".
    later->toString(0.5, text);
    EXPECT_EQ(std::u16string(text), u"Half");
}

// Every origin stores the value clamped, a host state's and a preset's included.
TEST(VstParamTest, ApplyValueClampsAtEveryOrigin)
{
    struct Case
    {
        std::int32_t origin;
        float value;
        double stored;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Values above 1 end at 1, negative ones at 0 and not-a-number at 0. Finite values are clamped
    // too, unlike in an InternalParam, so 7 becomes 1.
    const Case cases[] = {
        {kOriginEdit, 1.5f, 1.0},        {kOriginEdit, -0.5f, 0.0},       {kOriginEdit, 0.3f, 0.3},
        {kOriginHostState, 1.5f, 1.0},   {kOriginHostState, -2.0f, 0.0},  {kOriginHostState, 0.3f, 0.3},
        {0, 7.0f, 1.0},                  {kOriginPreset, 1.5f, 1.0},      {kOriginPreset, nan, 0.0},
        {kOriginHostState, nan, 0.0},
    };
    for (const Case& c : cases)
    {
        const auto param = MakeVst({});
        param->ApplyValue(ParamValue(c.value), c.origin);
        // The tolerance covers the way through float: 0.3f differs from the double 0.3 by about
        // 1.2e-8.
        EXPECT_NEAR(param->GetNormalized(), c.stored, 1e-7) << "origin " << c.origin << " value " << c.value;
    }

    LogCapture log;
    const auto param = MakeVst({});
    // Data cannot be read as a float: the log gets a message and 0 is stored. The parameter
    // started at 0.25, so 0 shows that the old value was replaced and not kept.
    param->ApplyValue(ParamValue("data", 4), kOriginEdit);
    EXPECT_DOUBLE_EQ(param->GetNormalized(), 0.0);
    EXPECT_TRUE(log.Contains("GetFloat called on a ParamValue containing data."));
}

TEST(VstParamTest, SetParamValueReadsBackTheHostValue)
{
    const auto param = MakeVst({});
    RecordingListener listener;
    param->AddListener(&listener);
    // The host value is clamped before the listeners are told, so 1.5 arrives as 1.0. A listener
    // never has to deal with the unclamped number here.
    param->SetParamValue(ParamValue(1.5f), kOriginEdit, kNotifyAlways);
    ASSERT_EQ(listener.notifications.size(), 1u);
    EXPECT_EQ(listener.notifications[0].value, ParamValue(1.0f));
    EXPECT_EQ(listener.notifications[0].id, 7u);
    param->RemoveListener(&listener);
}

TEST(VstParamTest, DiscreteConversions)
{
    const auto param = MakeVst({"Sine", "Square", "Saw"});
    struct PlainCase
    {
        double normalized;
        double plain;
    };
    // The expected indexes match the normalized value times three, cut to a whole number and kept
    // within 0 to 2: 0.3 gives 0.9 and index 0, 0.34 gives 1.02 and index 1. At 1.0 the product is
    // 3, which is held at the last index.
    const PlainCase plains[] = {{0.0, 0}, {0.3, 0}, {0.34, 1}, {0.5, 1}, {0.67, 2}, {1.0, 2}, {-1.0, 0}, {4.0, 2}};
    for (const PlainCase& c : plains)
        EXPECT_DOUBLE_EQ(param->toPlain(c.normalized), c.plain) << c.normalized;
    // The way back divides by the last index, not by the number of items: 1 / 2 = 0.5. The input
    // 2.7 lies above the last index and ends at 1.0.
    EXPECT_DOUBLE_EQ(param->toNormalized(1.0), 0.5);
    EXPECT_DOUBLE_EQ(param->toNormalized(2.7), 1.0);

    EXPECT_EQ(HostText(*param, 0.5), u"Square");
    EXPECT_EQ(HostText(*param, 1.0), u"Saw");

    struct TextCase
    {
        const char16_t* text;
        bool accepted;
        double normalized;
    };
    // A text is accepted as a whole item name or as an index within the list, so "1" gives 0.5 and
    // "3" is refused with three items. Neither the beginning of a name nor a name with more behind
    // it counts.
    const TextCase texts[] = {
        {u"Saw", true, 1.0},   {u"Sine", true, 0.0}, {u"2", true, 1.0},   {u"1", true, 0.5},
        {u"3", false, 0},      {u"-1", false, 0},    {u"abc", false, 0},  {u"", false, 0},
        {u"Sa", false, 0},     {u"Sawtooth", false, 0},
    };
    for (const TextCase& c : texts)
    {
        // Starting at -1, outside the range, shows whether fromString wrote its result. With 0 as
        // the start, an unwritten result for "Sine" would look right.
        Steinberg::Vst::ParamValue normalized = -1.0;
        EXPECT_EQ(param->fromString(c.text, normalized), c.accepted) << "case " << (&c - texts);
        if (c.accepted)
        {
            EXPECT_DOUBLE_EQ(normalized, c.normalized);
        }
    }
    Steinberg::Vst::ParamValue unused = 0;
    EXPECT_FALSE(param->fromString(nullptr, unused));
}

TEST(VstParamTest, NonAsciiItemNamesMatchAsWholeTexts)
{
    // The items are given as UTF-8 and asked for as UTF-16, so the comparison has to bridge the
    // two encodings. The first two names differ just in the accent, which must not be lost on the
    // way.
    const auto param = MakeVst({"Caf\xC3\xA9", "Cafe", "\xE6\xB3\xA2"}); // "Café", "Cafe", "波"
    Steinberg::Vst::ParamValue normalized = -1.0;
    ASSERT_TRUE(param->fromString(u"Café", normalized));
    EXPECT_DOUBLE_EQ(normalized, 0.0);
    ASSERT_TRUE(param->fromString(u"Cafe", normalized));
    EXPECT_DOUBLE_EQ(normalized, 0.5);
    ASSERT_TRUE(param->fromString(u"波", normalized));
    EXPECT_DOUBLE_EQ(normalized, 1.0);
    EXPECT_FALSE(param->fromString(u"Caf", normalized));
    // Half of a surrogate pair with the terminator directly behind it is not valid UTF-16. It must
    // be refused rather than matched with an item.
    const char16_t loneSurrogate[] = {0xD800, 0};
    EXPECT_FALSE(param->fromString(loneSurrogate, normalized));
    EXPECT_EQ(HostText(*param, 0.0), u"Café");
    EXPECT_EQ(HostText(*param, 1.0), u"波");
}

TEST(VstParamTest, DiscreteWithoutItemsShowsNothing)
{
    // Built directly, because MakeVst would turn an empty item list into a continuous parameter.
    const auto param = std::make_unique<VstParam>(9, 1, "Empty", "", 0.0f, 1, std::vector<std::string>{}, 0,
                                                  MappingTools::Mapping());
    EXPECT_EQ(HostText(*param, 0.5), u"");
    EXPECT_DOUBLE_EQ(param->toPlain(0.7), 0.0);
    EXPECT_DOUBLE_EQ(param->toNormalized(3.0), 0.0);
    Steinberg::Vst::ParamValue normalized = -1.0;
    // Index 0 is accepted even without a name to go with it, and index 1 is refused. The
    // conversions above likewise give 0 for whatever they are asked, so an empty list causes no
    // division by its size.
    EXPECT_TRUE(param->fromString(u"0", normalized));
    EXPECT_DOUBLE_EQ(normalized, 0.0);
    EXPECT_FALSE(param->fromString(u"1", normalized));
}

TEST(VstParamTest, ContinuousTextsFollowTheMagnitude)
{
    const auto param = MakeVst({}, "", MappingTools::Mapping(0.0f, 200.0f));
    struct Case
    {
        float plain;
        const char16_t* text;
    };
    // The decimals follow the size of the number: none from 100 up, one from 10, two from 1 and
    // three below that. The values 100 and 10 lie on the borders and take the form of the larger
    // range, "100" and "10.0".
    const Case cases[] = {
        {123.456f, u"123"}, {12.345f, u"12.3"}, {1.2345f, u"1.23"}, {0.5f, u"0.500"}, {0.0f, u"0.000"},
        {200.0f, u"200"},   {100.0f, u"100"},   {10.0f, u"10.0"},
    };
    for (const Case& c : cases)
    {
        // The range starts at 0 and ends at 200, so dividing by 200 inverts the mapping: 12.345
        // becomes 0.061725, which toString must turn back into 12.3.
        const double normalized = c.plain / 200.0;
        EXPECT_EQ(HostText(*param, normalized), std::u16string(c.text)) << c.plain;
    }

    const auto negative = MakeVst({}, "", MappingTools::Mapping(-50.0f, 50.0f));
    // The size is judged without the sign: -50 is shown with one decimal, as 50 would be.
    EXPECT_EQ(HostText(*negative, 0.0), u"-50.0");

    Steinberg::Vst::ParamValue normalized = -1.0;
    ASSERT_TRUE(param->fromString(u"50", normalized));
    EXPECT_NEAR(normalized, 0.25, 1e-7);
    ASSERT_TRUE(param->fromString(u"1e3", normalized)); // clamped by the mapping
    EXPECT_DOUBLE_EQ(normalized, 1.0);
    EXPECT_FALSE(param->fromString(u"fast", normalized));
}

TEST(VstParamTest, ContinuousConversionsGoThroughTheMapping)
{
    // The curve squares the normalized value over the range 20 to 100, so 0.5 gives 20 + 0.25 × 80
    // = 40. The inverse takes the root: (40 - 20) / 80 = 0.25, and its root is 0.5.
    const MappingTools::Mapping squared(20.0f, 100.0f, MappingTools::PotardMappingUtils::GetMappingFromString("X(2)"));
    const auto param = MakeVst({}, "Hz", squared);
    EXPECT_NEAR(param->toPlain(0.5), 40.0, 1e-4);
    EXPECT_NEAR(param->toNormalized(40.0), 0.5, 1e-6);
    EXPECT_EQ(HostText(*param, 0.5), u"40.0");
}

// Parameters built with the same mapping share one copy of it; a mapping set later is the parameter's own.
TEST(VstParamTest, AMappingSetLaterChangesOnlyItsOwnParameter)
{
    const MappingTools::Mapping squared(20.0f, 100.0f, MappingTools::PotardMappingUtils::GetMappingFromString("X(2)"));
    const auto first = MakeVst({}, "Hz", squared);
    // A separate mapping object with equal content is passed, so the equal addresses below show
    // that sharing goes by content and not by the object handed in.
    const auto sibling = MakeVst({}, "Hz", MappingTools::Mapping(squared));
    EXPECT_EQ(&first->GetMapping(), &sibling->GetMapping());
    // Two changes in a row: the first moves the parameter off the shared mapping, the second
    // replaces one that is already its own. The middle value becomes 20 + 0.25 × 180 = 65 and then
    // 20 + 0.25 × 40 = 30, while the sibling stays at 40.
    for (const float max : {200.0f, 60.0f})
    {
        first->SetMapping(MappingTools::Mapping(20.0f, max, squared.mCurve));
        EXPECT_FLOAT_EQ(first->GetMapping().mMax, max);
        EXPECT_NEAR(first->toPlain(0.5), 20.0 + 0.25 * (max - 20.0), 1e-3) << max;
        EXPECT_FLOAT_EQ(sibling->GetMapping().mMax, 100.0f) << max;
        EXPECT_NEAR(sibling->toPlain(0.5), 40.0, 1e-4) << max;
    }
    // A mapping differing in one value only is a copy of its own.
    MappingTools::Mapping flipped = squared;
    flipped.mFlipped = true;
    const auto other = MakeVst({}, "Hz", flipped);
    EXPECT_NE(&other->GetMapping(), &sibling->GetMapping());
    EXPECT_TRUE(other->GetMapping().mFlipped);
}

// Two parameters of one description share its record; a default, a mapping or a listener of one's own goes to
// that parameter's own copy, which keeps every other setting, and the record stays as it was for the other.
TEST(VstParamTest, ParametersOfOneDescriptionShareItsRecordAndChangeOnlyTheirOwnCopy)
{
    const MappingTools::Mapping mapping(0.0f, 4.0f);
    const auto first = MakeVst({}, "Hz", mapping);
    const auto second = MakeVst({}, "Hz", mapping);
    // The address is remembered to tell later who still uses the shared record. It is read again
    // after the first parameter has left it, so the record must stay in place for the second.
    const ParamRecord* shared = &first->Record();
    EXPECT_EQ(&second->Record(), shared);
    EXPECT_FALSE(shared->mOwnCopy);
    EXPECT_EQ(shared->mSettings.mFlags, 1);
    EXPECT_EQ(shared->mSettings.mUnitId, 3);

    RecordingListener listener;
    // Adding a listener is enough to give the parameter its own record. The copy still points to
    // the same texts and mapping, which are not duplicated until one of them changes.
    first->AddListener(&listener);
    EXPECT_NE(&first->Record(), shared);
    EXPECT_TRUE(first->Record().mOwnCopy);
    EXPECT_EQ(first->Record().mTexts, shared->mTexts);
    EXPECT_EQ(&first->GetMapping(), &second->GetMapping()) << "a listener leaves the mapping shared";

    first->SetDefaultNormalized(0.75f);
    first->SetMapping(MappingTools::Mapping(0.0f, 8.0f));
    EXPECT_FLOAT_EQ(Info(*first).defaultNormalizedValue, 0.75);
    // Half of the new range 0 to 8 is 4, whereas the second parameter still gives half of 0 to 4,
    // which is 2. Flags and unit id were not set again, so they must have come over with the copy.
    EXPECT_NEAR(first->toPlain(0.5), 4.0, 1e-4);
    EXPECT_EQ(Info(*first).flags, 1);
    EXPECT_EQ(Info(*first).unitId, 3);
    EXPECT_FLOAT_EQ(Info(*second).defaultNormalizedValue, 0.25);
    EXPECT_NEAR(second->toPlain(0.5), 2.0, 1e-4);
    EXPECT_EQ(&second->Record(), shared);
    EXPECT_FLOAT_EQ(shared->mSettings.mDefaultNormalized, 0.25f);
    EXPECT_FLOAT_EQ(shared->mMapping->mMax, 4.0f);

    // The current value belongs to the parameter and not to the record, so setting it on one
    // leaves the other at its start of 0.25.
    first->SetParamValue(ParamValue(0.9f), kOriginHost, kNotifyAlways);
    EXPECT_DOUBLE_EQ(second->GetNormalized(), 0.25);
    EXPECT_EQ(listener.notifications.size(), 1u);
    EXPECT_TRUE(first->RemoveListener(&listener));
}

// --- KeptParamShapes

// A position's entry answers what the pool answers for the texts and mapping asked: the same entry while they
// stay, the pool's new copy once any one of them changed (a description read again at the same place, a
// mapping set on its descriptor), and again the first copy when they change back.
TEST(KeptParamShapesTest, AnEntryFollowsTheTextsAndMappingItIsAskedFor)
{
    struct Ask
    {
        std::string name;
        std::vector<std::string> items;
        std::string unit;
        MappingTools::Mapping mapping;
    };
    const Ask first{"Shape rate", {"Slow", "Fast"}, "Hz", MappingTools::Mapping(0.0f, 10.0f)};
    MappingTools::Mapping flipped = first.mapping;
    flipped.mFlipped = true;
    // Each entry differs from the first description in one point: the name, the text of an item,
    // the number of items, the unit, the upper bound, or the flipped flag. A comparison that
    // overlooked one of them would answer with the old entry.
    const Ask changes[] = {
        {"Shape rate 2", first.items, first.unit, first.mapping},
        {first.name, {"Slow", "Faster"}, first.unit, first.mapping},
        {first.name, {"Slow"}, first.unit, first.mapping},
        {first.name, first.items, "s-ms", first.mapping},
        {first.name, first.items, first.unit, MappingTools::Mapping(0.0f, 20.0f)},
        {first.name, first.items, first.unit, flipped},
    };
    // The address of this variable is what identifies the table, not its value. It is static so
    // that the address stays valid for as long as the kept table may be looked up.
    static const int list = 0; // a list that stays where it is
    // A new object is made for each question and is gone when the answer returns. An entry found
    // again next time must therefore live in the table behind it. The shape is returned by value,
    // so it remains usable after the object has ended.
    auto ask = [](const Ask& a) {
        KeptParamShapes shapes(&list, 4, 0);
        return shapes.At(3, a.name, a.items, a.unit, a.mapping);
    };
    const KeptParamShapes::Shape kept = ask(first);
    EXPECT_EQ(kept.mTexts, &KeepParamTexts(first.name, first.items, first.unit));
    EXPECT_EQ(kept.mMapping, &KeepMapping(first.mapping));
    EXPECT_EQ(ask(first).mTexts, kept.mTexts);
    for (const Ask& change : changes)
    {
        const KeptParamShapes::Shape shape = ask(change);
        EXPECT_EQ(shape.mTexts, &KeepParamTexts(change.name, change.items, change.unit)) << change.name;
        EXPECT_EQ(shape.mMapping, &KeepMapping(change.mapping)) << change.name;
        // A change touches either the texts or the mapping, so one of the two addresses has to
        // differ while the other may stay the same.
        EXPECT_TRUE(shape.mTexts != kept.mTexts || shape.mMapping != kept.mMapping) << change.name;
        const KeptParamShapes::Shape back = ask(first);
        EXPECT_EQ(back.mTexts, kept.mTexts) << change.name;
        EXPECT_EQ(back.mMapping, kept.mMapping) << change.name;
    }
    // A position past the count asked for is room made on demand; other lists keep their own entries.
    static const int other = 0;
    // The table is opened for one entry, and position 9 is then asked for.
    KeptParamShapes shapes(&other, 1, 0);
    EXPECT_EQ(shapes.At(9, "Other", {}, "", first.mapping).mTexts, &KeepParamTexts("Other", {}, ""));
}

// An entry's record follows the settings asked for (kind, default, host flags, unit id) as its texts and
// mapping do, and is again the first record when they change back.
TEST(KeptParamShapesTest, AnEntrysRecordFollowsTheSettingsItIsAskedFor)
{
    static const int list = 0;
    const MappingTools::Mapping mapping(0.0f, 3.0f);
    // The texts and the mapping are the same in all calls, so a different record can come from the
    // settings alone.
    auto ask = [&](const ParamSettings& settings) {
        KeptParamShapes shapes(&list, 1, 0);
        return shapes.At(0, "Settled", {"a", "b"}, "dB", mapping, settings);
    };
    ParamSettings first;
    first.mKind = 1;
    first.mDefaultNormalized = 0.5f;
    first.mFlags = 1;
    first.mUnitId = 2;
    const KeptParamShapes::Shape kept = ask(first);
    ASSERT_NE(kept.mRecord, nullptr);
    EXPECT_EQ(kept.mRecord, &KeepParamRecord(*kept.mTexts, *kept.mMapping, first));
    EXPECT_EQ(kept.mRecord->mTexts, kept.mTexts);
    EXPECT_EQ(kept.mRecord->mMapping, kept.mMapping);
    // Four copies of the first settings, each then changed in one field, so that every field the
    // record depends on is tested separately.
    ParamSettings changes[4] = {first, first, first, first};
    changes[0].mKind = 0;
    changes[1].mDefaultNormalized = 0.25f;
    changes[2].mFlags = 0;
    changes[3].mUnitId = 5;
    for (const ParamSettings& change : changes)
    {
        const KeptParamShapes::Shape shape = ask(change);
        // The texts keep their address while the record does not: a new setting must lead to
        // another record without a second copy of the texts.
        EXPECT_EQ(shape.mTexts, kept.mTexts);
        EXPECT_NE(shape.mRecord, kept.mRecord);
        EXPECT_EQ(shape.mRecord->mSettings.mKind, change.mKind);
        EXPECT_EQ(shape.mRecord->mSettings.mDefaultNormalized, change.mDefaultNormalized);
        EXPECT_EQ(shape.mRecord->mSettings.mFlags, change.mFlags);
        EXPECT_EQ(shape.mRecord->mSettings.mUnitId, change.mUnitId);
        EXPECT_EQ(ask(first).mRecord, kept.mRecord);
    }
    // A default outside [0, 1] starts a host parameter clamped.
    ParamSettings loud = first;
    loud.mDefaultNormalized = 3.0f;
    // The value 3.0 is out of range and the record holds 1.0 as its start, so a parameter built
    // from it begins within the range.
    EXPECT_FLOAT_EQ(ask(loud).mRecord->mStartNormalized, 1.0f);
}

// A table filled whole for a revision of the descriptions answers its entries without a check while the
// revision and the count stay; another revision or count checks again, and so does the revision after a fill
// that was not completed.
TEST(KeptParamShapesTest, AWholeTableAnswersWithoutChecksUntilTheDescriptionsChange)
{
    static const int list = 0;
    const MappingTools::Mapping mapping(0.0f, 1.0f);
    {
        // The block ends this object before the next one for the same list is made, since users of
        // a table take it in turn.
        KeptParamShapes shapes(&list, 2, 7);
        EXPECT_EQ(shapes.Kept(0), nullptr);
        shapes.At(0, "Whole A", {}, "", mapping);
        shapes.At(1, "Whole B", {"x"}, "Hz", mapping);
        // Declares the table whole for two entries at revision 7. It may be called only after both
        // positions have been filled, because Kept then answers them without comparing anything.
        shapes.Complete();
    }
    {
        KeptParamShapes shapes(&list, 2, 7);
        ASSERT_NE(shapes.Kept(1), nullptr);
        EXPECT_EQ(shapes.Kept(1)->mTexts, &KeepParamTexts("Whole B", {"x"}, "Hz"));
        EXPECT_EQ(shapes.Kept(1)->mMapping, &KeepMapping(mapping));
    }
    // The first pair has another revision, the second another count. The third is the original
    // pair again, but the two openings before it ended without Complete, so the table no longer
    // counts as whole and must be checked once more.
    for (const auto& [count, revision] : {std::pair<std::size_t, std::uint64_t>{2, 8}, {3, 7}, {2, 7}})
    {
        KeptParamShapes shapes(&list, count, revision);
        EXPECT_EQ(shapes.Kept(0), nullptr) << count << " " << revision;
    }
}

// Instances built on threads of their own at once, while the descriptions change now and then: each takes the
// table in turn, and every entry it answers, checked or kept, holds the texts it was asked for.
TEST(KeptParamShapesTsan, InstancesOnSeveralThreadsBuildFromOneTableWhileTheDescriptionsChange)
{
    static const int list = 0;
    constexpr std::size_t kCount = 64;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kCount; ++i)
        names.push_back("Threaded " + std::to_string(i));
    const MappingTools::Mapping mapping(0.0f, 2.0f);
    // The threads count mismatches here and the test compares the sum after joining them, so one
    // failure does not produce thousands of messages.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 100; ++round)
            {
                // One thread alone raises the revision, in ten of its hundred rounds. The others
                // meet a whole table most of the time and now and then one that has to be checked
                // again.
                if (t == 0 && round % 10 == 0)
                    NoteDescriptionsChanged();
                // The revision is read anew in each round. With a stale number, a table filled for
                // older descriptions could be accepted as current.
                KeptParamShapes shapes(&list, kCount, DescriptionsRevision());
                for (std::size_t i = 0; i < kCount; ++i)
                {
                    const KeptParamShapes::Shape* kept = shapes.Kept(i);
                    // Without a kept entry, At compares or fills the position. Both branches give
                    // a copy of the shape, so the check below treats them alike.
                    const KeptParamShapes::Shape shape = kept ? *kept : shapes.At(i, names[i], {}, "", mapping);
                    if (*shape.mTexts->mName != names[i] || shape.mMapping != &KeepMapping(mapping))
                        ++wrong;
                }
                // Reached after all 64 positions have been answered, which is the condition for
                // calling the table whole.
                shapes.Complete();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Host threads read parameters' records (infos, texts, mapping, value) while the message thread gives each its
// own copy (a listener, then a mapping of its own): every read sees the shared record or the whole copy.
TEST(KeptParamShapesTsan, HostThreadsReadRecordsWhileTheMessageThreadMakesCopiesOfTheirOwn)
{
    constexpr std::size_t kCount = 64;
    const MappingTools::Mapping mapping(0.0f, 4.0f);
    std::vector<std::unique_ptr<VstParam>> params;
    // Apart from the id, all parameters are built from the same values, so they start on one
    // shared record and the readers meet it from many of them at once.
    for (std::size_t i = 0; i < kCount; ++i)
        params.push_back(std::make_unique<VstParam>(static_cast<std::uint32_t>(i), 0, "Shared", "Hz", 0.5f, 1,
                                                    std::vector<std::string>{}, 2, mapping));
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 2; ++t)
        readers.emplace_back([&] {
            while (!done.load())
                for (const auto& param : params)
                {
                    Steinberg::Vst::ParameterInfo info{};
                    param->FillInfo(info);
                    // The half-way point tells which mapping was read: 2 for the shared range 0 to
                    // 4, 4 for the parameter's own range 0 to 8. Another number would mean a
                    // mixture of the two.
                    const double plain = param->toPlain(0.5);
                    if (info.flags != 1 || info.unitId != 2 || info.units[0] != u'H' ||
                        (plain != 2.0 && plain != 4.0) || param->GetNormalized() != 0.5)
                        ++wrong;
                }
        });
    RecordingListener listener;
    for (const auto& param : params)
    {
        // This call makes the copy, still with the old mapping, and the next one changes the
        // mapping. Readers can meet three states in turn, with flags, unit and value equal in all
        // of them.
        param->AddListener(&listener);
        param->SetMapping(MappingTools::Mapping(0.0f, 8.0f));
    }
    // Set after the last copy has been made. The readers look at it between passes, so each of
    // them finishes the pass it is in before it ends.
    done = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
    for (const auto& param : params)
    {
        EXPECT_TRUE(param->Record().mOwnCopy);
        EXPECT_TRUE(param->RemoveListener(&listener));
    }
}

// What a host is shown of kept texts is converted once with them: names cut to 127 UTF-16 units without
// splitting a pair, units as the host is shown them.
TEST(KeptParamShapesTest, KeptTextsHoldWhatAHostIsShown)
{
    auto shown = [](const KeptHostText& text) {
        // Filled with a letter beforehand, so the zero found behind the text must have been
        // written by CopyTo. The returned length does not count that zero.
        char16_t copy[kHostTextCapacity];
        std::fill(std::begin(copy), std::end(copy), u'x');
        const std::size_t length = text.CopyTo(copy);
        EXPECT_EQ(copy[length], 0);
        return std::u16string(copy, length);
    };
    struct Case
    {
        std::string name;
        std::string unit;
        std::u16string hostName;
        std::u16string hostUnit;
    };
    // The letters take 126 units and the pair would end at 128. As 127 is the limit and a pair may
    // not be split, the 126 letters remain.
    std::string longWide(126, 'b');
    longWide += "\xF0\x9F\x8E\xB5"; // one character of two UTF-16 units at 127 and 128
    // The first name fits exactly and the second loses three letters. A byte that is not valid
    // UTF-8 becomes U+FFFD, so the host still gets a readable text. In the last unit the literal
    // is split because "C" would be read as a hexadecimal digit.
    const Case cases[] = {
        {std::string(127, 'a'), "Hz", std::u16string(127, u'a'), u"Hz"},
        {std::string(130, 'a'), "s-ms", std::u16string(127, u'a'), u"s"},
        {longWide, "ms-s", std::u16string(126, u'b'), u"ms"},
        {"Caf\xC3\xA9", "", u"Caf\u00E9", u""},
        {"Bad \xFF", "\xC2\xB0" "C", u"Bad \uFFFD", u"\u00B0C"},
    };
    for (const Case& c : cases)
    {
        const ParamTexts& texts = KeepParamTexts(c.name, {}, c.unit);
        EXPECT_EQ(shown(texts.mHostName), c.hostName) << c.name;
        EXPECT_EQ(shown(texts.mHostUnit), c.hostUnit) << c.name;
    }
}

// --- GuiParamController

namespace {

// Stands in for the manager a controller talks to. Removing a listener is the one request it
// carries out; the rest return neutral answers, as these tests do not need them.
class FakeManager : public IParamManager
{
public:
    explicit FakeManager(BaseParameter& param)
        : mParam(param)
    {
    }
    JuceVelquinLib::IMidiAssignmentManager* GetMidiAssignmentManager() override { return nullptr; }
    void BeginEdit(std::int32_t, std::uint32_t) override {}
    void EndEdit(std::int32_t, std::uint32_t) override {}
    bool SetParamValue(std::int32_t, std::uint32_t, const ParamValue&) override { return false; }
    void RemoveListener(std::uint32_t globalId, IParamListener* listener) override
    {
        // Noted before the id is compared, so a request for a wrong id would be visible in the
        // list as well.
        removedIds.push_back(globalId);
        if (globalId == mParam.GetId())
            mParam.RemoveListenerForward(listener);
    }
    bool GetParamDataString(std::uint32_t, std::string&) override { return false; }
    BaseParameter* GetParameter(std::uint32_t) override { return nullptr; }
    std::vector<std::uint32_t> removedIds;

private:
    // Held by reference, so the parameter has to outlive the manager and any controller that
    // unregisters through it.
    BaseParameter& mParam;
};

// Keeps the two callbacks apart in separate lists, so a test sees which way a change took and not
// merely that it arrived.
class RecordingController : public GuiParamController
{
public:
    using GuiParamController::GuiParamController;
    void OnParamValueChanged(const ParamValue&, std::int32_t origin) override { changed.push_back(origin); }
    void OnParamValueChangedByHost(const ParamValue&, std::int32_t origin) override { byHost.push_back(origin); }
    std::vector<std::int32_t> changed;
    std::vector<std::int32_t> byHost;
};

} // namespace

TEST(GuiParamControllerTest, RoutesItsOwnParameterAndUnregistersWhenDestroyed)
{
    InternalParam param(5, "Depth", 0, {}, "", 0.0f);
    FakeManager manager(param);
    {
        // The controller listens to id 5 and ignores origin 12. It is declared in an inner block
        // so that its destruction, which asks the manager to remove it, can be examined while the
        // parameter and the manager still exist.
        RecordingController controller(&manager, 5, 12);
        param.AddListenerForward(&controller);
        param.NotifyValueChanged(kOriginEdit);
        param.NotifyValueChanged(kOriginHostSetParameter);
        param.NotifyValueChanged(12); // ignored origin
        // The parameter would announce its own id, 5, so a foreign id is tested by calling the
        // controller directly.
        controller.ParamChangedNotification(6, ParamValue(0.1f), kOriginEdit); // another parameter
        // Of the four calls two get through, one to each list: the edit counts as an ordinary
        // change, the host's set call as one by the host. The ignored origin and the foreign id
        // leave no trace.
        EXPECT_EQ(controller.changed, std::vector<std::int32_t>{kOriginEdit});
        EXPECT_EQ(controller.byHost, std::vector<std::int32_t>{kOriginHostSetParameter});
    }
    // One removal, for the controller's own id, was requested when the block ended.
    EXPECT_EQ(manager.removedIds, std::vector<std::uint32_t>{5});
    RecordingListener other;
    param.AddListener(&other);
    // Another listener is added first, so the round has someone to call and its count shows that
    // the list still works after the removal.
    param.NotifyValueChanged(kOriginEdit); // the destroyed controller is no longer called
    EXPECT_EQ(other.notifications.size(), 1u);
}
