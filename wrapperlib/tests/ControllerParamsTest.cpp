// Host parameters, units and program list; parameter look-ups and services; reserved ids.
#include "ControllerTestSupport.h"
#include "DescriptionTestSupport.h"

#include "basictools/ProductTable.h"
#include "wrapperlib/src/Params/ParamOrigins.h"

#include "pluginterfaces/base/ustring.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

using namespace Velquin;
using namespace Velquin::WrapperLib;
using Velquin::Testing::ControllerTest;
using Velquin::Testing::RecordingComponentHandler;
using Velquin::Testing::RecordingParamListener;
using Velquin::Testing::TestController;

namespace {

// Reads up to the first zero character, so the array has to be terminated. The records and
// String128 buffers in these tests start zeroed with {}, which makes an untouched field read as an
// empty string.
std::u16string Text(const Steinberg::Vst::TChar* text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// The conversion is the checked one of utf8cpp: an unpaired surrogate in a title throws instead of
// giving broken bytes, and the test then fails with that exception.
std::string Utf8(const Steinberg::Vst::TChar* text)
{
    const std::u16string wide = Text(text);
    std::string utf8;
    utf8::utf16to8(wide.begin(), wide.end(), std::back_inserter(utf8));
    return utf8;
}

} // namespace

// A parameter's place in slot 0's descriptor list is at once its host index and its id. The loop
// pins that down, so inserting a descriptor in the middle moves the ids of those behind it.
TEST_F(ControllerTest, HostSeesSlotZerosHostParametersInDescriptionOrder)
{
    TestController& controller = CreateInitialized();
    const InstrumentParamDesc& instrument = controller.GetParamDescProxy().GetInstrumentParamDesc(0);
    // An assertion that ends the test, because the loop below uses the host's index to read the
    // descriptor vector. With a longer host list it would read past the vector's end.
    ASSERT_EQ(controller.getParameterCount(), static_cast<Steinberg::int32>(instrument.mVstParamDescriptors.size()));
    for (Steinberg::int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info{};
        ASSERT_EQ(controller.getParameterInfo(i, info), Steinberg::kResultOk);
        const ParamDescriptor& desc = instrument.mVstParamDescriptors[static_cast<std::size_t>(i)];
        EXPECT_EQ(info.id, static_cast<Steinberg::uint32>(i));
        EXPECT_EQ(info.flags, desc.mVstFlags);
        EXPECT_EQ(info.unitId, desc.mVstUnitId);
        // Steps are the gaps between items: 5 names give 4, 1 name gives 0. No names gives max(0,
        // -1) = 0, which needs the cast to a signed type before the subtraction, since an unsigned
        // 0 - 1 would wrap to a huge number.
        EXPECT_EQ(info.stepCount, std::max<Steinberg::int32>(0, static_cast<Steinberg::int32>(desc.GetNbItemNames()) - 1));
    }
    // The 2080 helpers form one block from the descriptor proxy's first helper index.
    const std::uint32_t first = controller.GetParamDescProxy().GetFirstMIDICCHelperVstIndex();
    Steinberg::Vst::ParameterInfo info{};
    // The block runs channel by channel with 130 helpers for each of 16 channels: offset =
    // (channel - 1) * 130 + helper, the bracket holding the channel from 1. Offset 0 is therefore
    // helper 0 [1].
    controller.getParameterInfo(static_cast<Steinberg::int32>(first), info);
    EXPECT_EQ(Text(info.title), u"MIDI CC helper 0 [1]");
    // The last offset, 2079 = 15 * 130 + 129, is helper 129 of channel 16.
    controller.getParameterInfo(static_cast<Steinberg::int32>(first + 2079), info);
    EXPECT_EQ(Text(info.title), u"MIDI CC helper 129 [16]");
    // Nothing follows the helpers: the block ends exactly where the host's list does. A host
    // parameter added behind it would break this line.
    EXPECT_EQ(first + 2080, static_cast<std::uint32_t>(controller.getParameterCount()));

    // The second argument picks the list that is counted: true for the internal parameters, false
    // for those the host sees.
    EXPECT_EQ(controller.GetNbParams(0, true), instrument.mInternalParamDescriptors.size());
    EXPECT_EQ(controller.GetNbParams(1, false), 0u) << "slots 1 and 2 add nothing to the host's list";
}

// Every host service by index or id answers from the parameter object of that id, and nothing for an id that
// is no host parameter (past the list, internal, another slot's).
TEST_F(ControllerTest, HostServicesAnswerFromTheParameterOfThatIdAndNothingElse)
{
    TestController& controller = CreateInitialized();
    // The calls go through the SDK interface, as a host makes them, while the expected answers
    // come straight from the parameter object.
    Steinberg::Vst::IEditController& host = controller;
    const Steinberg::int32 count = host.getParameterCount();
    for (Steinberg::int32 i = 0; i < count; ++i)
    {
        const auto id = static_cast<Steinberg::Vst::ParamID>(i);
        // Finding a parameter for each index from 0 to count - 1 also shows that host ids have no
        // gaps.
        const VstParam* param = controller.FindParameter(id);
        ASSERT_NE(param, nullptr) << i;
        Steinberg::Vst::ParameterInfo info{};
        ASSERT_EQ(host.getParameterInfo(i, info), Steinberg::kResultOk);
        // A second record, filled by the parameter alone. Both start zeroed, so a field left out
        // by just one of the two paths shows up as a difference if its value is not zero or empty.
        Steinberg::Vst::ParameterInfo own{};
        param->FillInfo(own);
        EXPECT_EQ(info.id, own.id) << i;
        EXPECT_EQ(Text(info.title), Text(own.title)) << i;
        EXPECT_EQ(Text(info.shortTitle), Text(own.shortTitle)) << i;
        EXPECT_EQ(Text(info.units), Text(own.units)) << i;
        EXPECT_EQ(info.stepCount, own.stepCount) << i;
        EXPECT_EQ(info.defaultNormalizedValue, own.defaultNormalizedValue) << i;
        EXPECT_EQ(info.unitId, own.unitId) << i;
        EXPECT_EQ(info.flags, own.flags) << i;
        // Compared without a tolerance, here and below: the controller has to hand on the
        // parameter's own result, not compute one like it.
        EXPECT_EQ(host.getParamNormalized(id), param->GetNormalized()) << i;
        // Both ends of the normalized range and one value inside it, so rounding to steps and
        // clamping at the ends are covered for discrete and continuous parameters alike.
        for (const double value : {0.0, 0.3, 1.0})
        {
            Steinberg::Vst::String128 text{};
            Steinberg::Vst::String128 expected{};
            ASSERT_EQ(host.getParamStringByValue(id, value, text), Steinberg::kResultOk) << i;
            param->toString(value, expected);
            EXPECT_EQ(Text(text), Text(expected)) << i;
            // -1.0 lies outside the normalized range 0 to 1, so it marks a result that was not
            // written.
            Steinberg::Vst::ParamValue back = -1.0;
            Steinberg::Vst::ParamValue ownBack = -1.0;
            const bool read = param->fromString(expected, ownBack);
            // Not all texts can be read back into a value. The host call must succeed exactly when
            // the parameter's own fromString does.
            EXPECT_EQ(host.getParamValueByString(id, expected, back) == Steinberg::kResultOk, read) << i;
            // After a failed read the host's variable must still hold -1.0. The comparison is with
            // that literal and not with ownBack, so it does not depend on what fromString leaves
            // in its output when it fails.
            EXPECT_EQ(back, read ? ownBack : -1.0) << i;
            EXPECT_EQ(host.normalizedParamToPlain(id, value), param->toPlain(value)) << i;
            EXPECT_EQ(host.plainParamToNormalized(id, value), param->toNormalized(value)) << i;
        }
    }

    // Host ids run from 0 to count - 1, so count itself is the first id outside the list. The two
    // composed ids carry a slot or the internal bit above the plain index; a look-up that dropped
    // those bits would wrongly land on host parameter 0.
    const Steinberg::Vst::ParamID strangers[] = {static_cast<Steinberg::Vst::ParamID>(count), 59999u,
                                                 MakeGlobalParamId(1, 0), MakeGlobalParamId(0, kInternalParamBit),
                                                 0xFFFFFFFFu};
    for (const Steinberg::Vst::ParamID id : strangers)
    {
        // Stays empty, as the call below is refused, and then serves as the input of the opposite
        // conversion.
        Steinberg::Vst::String128 text{};
        EXPECT_EQ(host.getParamStringByValue(id, 0.5, text), Steinberg::kResultFalse) << id;
        Steinberg::Vst::ParamValue value = 0.25;
        EXPECT_EQ(host.getParamValueByString(id, text, value), Steinberg::kResultFalse) << id;
        // These two conversions return a bare number and have no way to report failure. For an
        // unknown id the input comes back unchanged: 0.25 in, 0.25 out.
        EXPECT_EQ(host.normalizedParamToPlain(id, 0.25), 0.25) << id;
        EXPECT_EQ(host.plainParamToNormalized(id, 0.25), 0.25) << id;
    }
    Steinberg::Vst::ParameterInfo info{};
    // Indexes are signed here, so the range needs a check at both ends: -1 must not turn into a
    // large unsigned index, and count is one past the last entry.
    EXPECT_EQ(host.getParameterInfo(-1, info), Steinberg::kResultFalse);
    EXPECT_EQ(host.getParameterInfo(count, info), Steinberg::kResultFalse);
}

// The host's record is filled from the parameter at each request, whatever the record held before: a
// helper's texts, a unit as the host is shown it, and a rename at the next request, its neighbours unchanged.
TEST_F(ControllerTest, HostInfoComesFromTheParameterAtEachRequest)
{
    TestController& controller = CreateInitialized();
    const std::uint32_t first = controller.GetParamDescProxy().GetFirstMIDICCHelperVstIndex();
    const InstrumentParamDesc& instrument = controller.GetParamDescProxy().GetInstrumentParamDesc(0);
    // Takes the first descriptor with a unit instead of a fixed index, so the test does not depend
    // on the order of the product's description.
    const auto withUnit = std::find_if(instrument.mVstParamDescriptors.begin(), instrument.mVstParamDescriptors.end(),
                                       [](const ParamDescriptor& desc) { return !desc.mUnit.empty(); });
    ASSERT_NE(withUnit, instrument.mVstParamDescriptors.end());
    // The distance from the start of the list is the host index, and the id as well.
    const auto index = static_cast<Steinberg::int32>(withUnit - instrument.mVstParamDescriptors.begin());

    Steinberg::Vst::ParameterInfo info{};
    ASSERT_EQ(controller.getParameterInfo(index, info), Steinberg::kResultOk);
    const std::string title = controller.FindParameter(static_cast<std::uint32_t>(index))->GetName();
    EXPECT_EQ(Utf8(info.title), title);
    EXPECT_EQ(Text(info.shortTitle), Text(info.title));
    // The descriptor's unit is not shown as written: GetHostUnit turns it into the host's form.
    // For instance "s-ms" reaches the host as "s", as a later test checks.
    EXPECT_EQ(Utf8(info.units), GetHostUnit(withUnit->mUnit));
    EXPECT_FALSE(Text(info.units).empty());

    // The same record again, for a helper: nothing of the parameter before stays.
    ASSERT_EQ(controller.getParameterInfo(static_cast<Steinberg::int32>(first + 131), info), Steinberg::kResultOk);
    // Offset 131 = 1 * 130 + 1 is helper 1 on channel 2. It has no unit, so the unit left in the
    // record by the previous call must be overwritten with an empty text.
    EXPECT_EQ(info.id, first + 131);
    EXPECT_EQ(Text(info.title), u"MIDI CC helper 1 [2]");
    EXPECT_EQ(Text(info.shortTitle), u"MIDI CC helper 1 [2]");
    EXPECT_EQ(Text(info.units), u"");

    EXPECT_EQ(controller.SetParamName(first + 131, "Renamed helper"), Steinberg::kResultOk);
    // The renamed helper and the ones on either side of it. Offset 130 is the first helper of
    // channel 2, so its neighbour below is helper 0 [2].
    for (const std::uint32_t id : {first + 130, first + 131, first + 132})
    {
        ASSERT_EQ(controller.getParameterInfo(static_cast<Steinberg::int32>(id), info), Steinberg::kResultOk) << id;
        const std::u16string expected = id == first + 131 ? u"Renamed helper"
                                        : id == first + 130 ? u"MIDI CC helper 0 [2]"
                                                            : u"MIDI CC helper 2 [2]";
        EXPECT_EQ(Text(info.title), expected) << id;
        EXPECT_EQ(Text(info.shortTitle), expected) << id;
    }
}

// A further instance builds its parameters from the descriptions as they are then: a name, unit or mapping
// changed on a descriptor after the first instance shows in the next one's, and the first keeps its own.
TEST_F(ControllerTest, AFurtherInstanceShowsDescriptionsAsTheyAreWhenItIsBuilt)
{
    TestController& first = CreateInitialized();
    // The edits below go through the first controller's proxy and still show in the second, so
    // both controllers read the same descriptions.
    InstrumentParamDesc& instrument = first.GetParamDescProxy().GetInstrumentParamDesc(0);
    const auto continuous = std::find_if(instrument.mVstParamDescriptors.begin(), instrument.mVstParamDescriptors.end(),
                                         [](const ParamDescriptor& desc) { return !desc.mIsDiscrete; });
    ASSERT_NE(continuous, instrument.mVstParamDescriptors.end());
    const auto index = static_cast<Steinberg::int32>(continuous - instrument.mVstParamDescriptors.begin());
    const auto id = static_cast<std::uint32_t>(index);
    Steinberg::Vst::ParameterInfo before{};
    ASSERT_EQ(first.getParameterInfo(index, before), Steinberg::kResultOk);
    // Taken before the mapping changes, for the last check of this test.
    const double plainBefore = first.normalizedParamToPlain(id, 0.5);

    // The iterator is read again once the second controller exists, so building a controller must
    // not add or remove descriptors in this vector.
    continuous->mDisplayName += " changed";
    continuous->mUnit = "s-ms";
    // Called on the first controller, yet it also has to reach the shared descriptor, because the
    // second one takes its mapping from there. It must come before the second is created.
    first.SetParamMapping(id, MappingTools::Mapping(100.0f, 300.0f));
    TestController& second = CreateInitialized();

    Steinberg::Vst::ParameterInfo info{};
    ASSERT_EQ(second.getParameterInfo(index, info), Steinberg::kResultOk);
    EXPECT_EQ(Utf8(info.title), continuous->mDisplayName);
    EXPECT_EQ(Text(info.shortTitle), Text(info.title));
    EXPECT_EQ(Text(info.units), u"s");
    // Halfway between 100 and 300 is 100 + 0.5 * 200 = 200. The tolerance allows for rounding, as
    // the mapping's ends are given as floats.
    EXPECT_NEAR(second.normalizedParamToPlain(id, 0.5), 200.0, 1e-3);
    // Title and unit were copied into the first controller's parameters when it was built, so
    // later edits of the descriptor do not reach them. The mapping differs, since SetParamMapping
    // also changes the live parameter.
    ASSERT_EQ(first.getParameterInfo(index, info), Steinberg::kResultOk);
    EXPECT_EQ(Text(info.title), Text(before.title));
    EXPECT_EQ(Text(info.units), Text(before.units));
    EXPECT_NE(first.normalizedParamToPlain(id, 0.5), plainBefore) << "the first took the mapping it was given";
}

// The program unit hangs below the root (parent 0) and refers to list 0. The root's two -1 values
// mean no parent and no program list.
TEST_F(ControllerTest, TwoUnitsAndAProgramListOf128)
{
    TestController& controller = CreateInitialized();
    ASSERT_EQ(controller.getUnitCount(), 2);
    Steinberg::Vst::UnitInfo root{};
    Steinberg::Vst::UnitInfo program{};
    controller.getUnitInfo(0, root);
    controller.getUnitInfo(1, program);
    EXPECT_EQ(Text(root.name), u"Root");
    EXPECT_EQ(root.id, 0);
    EXPECT_EQ(root.parentUnitId, -1);
    EXPECT_EQ(root.programListId, -1);
    EXPECT_EQ(Text(program.name), u"Program");
    EXPECT_EQ(program.id, 1);
    EXPECT_EQ(program.parentUnitId, 0);
    EXPECT_EQ(program.programListId, 0);

    ASSERT_EQ(controller.getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list{};
    controller.getProgramListInfo(0, list);
    EXPECT_EQ(Text(list.name), u"ProgramList");
    EXPECT_EQ(list.programCount, 128);
    Steinberg::Vst::String128 name{};
    controller.getProgramName(0, 0, name);
    // Names count from 1 and indexes from 0, so index 127 is ProgramChange128 and index 128 is
    // already out of range.
    EXPECT_EQ(Text(name), u"ProgramChange1");
    controller.getProgramName(0, 127, name);
    EXPECT_EQ(Text(name), u"ProgramChange128");
    EXPECT_EQ(controller.getProgramName(0, 128, name), Steinberg::kResultFalse);
    EXPECT_EQ(controller.getProgramName(0, -1, name), Steinberg::kResultFalse);

    // A renamed program keeps its name, the others theirs; the program parameter lists the names as they are.
    const Steinberg::Vst::String128 lead = u"Lead";
    EXPECT_EQ(controller.setProgramName(0, 4, lead), Steinberg::kResultTrue);
    EXPECT_EQ(controller.setProgramName(0, 128, lead), Steinberg::kResultFalse);
    controller.getProgramName(0, 4, name);
    EXPECT_EQ(Text(name), u"Lead");
    controller.getProgramName(0, 5, name);
    EXPECT_EQ(Text(name), u"ProgramChange6");
    // Fetched after the rename, so the parameter's texts below show that the list carries the new
    // name along.
    Steinberg::Vst::ProgramList* programs = controller.getProgramList(0);
    ASSERT_NE(programs, nullptr);
    Steinberg::Vst::Parameter* parameter = programs->getParameter();
    ASSERT_NE(parameter, nullptr);
    // 128 programs have 127 steps between them, which puts program i at the normalized value i /
    // 127.
    EXPECT_EQ(parameter->getInfo().stepCount, 127);
    parameter->toString(4.0 / 127.0, name);
    EXPECT_EQ(Text(name), u"Lead");
    parameter->toString(1.0, name);
    EXPECT_EQ(Text(name), u"ProgramChange128");
    parameter->release(); // the list leaves its parameter to whoever asked for it
}

// Slots are numbered 0 to 2, so 3 is the first bad one. The call has to log and return before it
// adds a parameter.
TEST_F(ControllerTest, BadSlotChangesNothing)
{
    TestController& controller = CreateInitialized();
    const Steinberg::int32 count = controller.getParameterCount();
    controller.CreateAndAddAllParameters(3, 0);
    EXPECT_TRUE(mLog->Contains("Bad slot id 3"));
    EXPECT_EQ(controller.getParameterCount(), count);
}

TEST_F(ControllerTest, LookUpsOfAbsentParameters)
{
    TestController& controller = CreateInitialized();
    // Drops what creating the controller may have logged, so the check for an empty log sees the
    // three look-ups alone.
    mLog->Clear();
    EXPECT_EQ(controller.FindParamInterface(59999), nullptr);
    EXPECT_EQ(controller.FindParamInterface(kInternalParamBit | 59999), nullptr);
    // The first id of a fourth slot, which does not exist. The slot taken from an id has to be
    // checked before it is used to pick a parameter list.
    EXPECT_EQ(controller.FindParamInterface(3 * kParamIdsPerSlot), nullptr);
    EXPECT_TRUE(mLog->Lines().empty()) << "a miss is a plain answer: " << AllLog();

    try
    {
        // The Get form throws where the Find form returns null, so its callers may use the result
        // without a null check.
        controller.GetParamInterface(59999);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "ParamInterface 59999 not found");
    }
    // A missing id has a different fallback per accessor: 0.0 for the host's getter, -1 for
    // GetParamFloat, and false with the output untouched for the data string.
    EXPECT_EQ(controller.getParamNormalized(59999), 0.0);
    EXPECT_EQ(controller.GetParamFloat(59999), -1.f);
    std::string bytes = "kept";
    EXPECT_FALSE(controller.GetParamDataString(59999, bytes));
    EXPECT_EQ(bytes, "kept");
    // The host's getter takes host ids alone. An internal id logs a failed assertion but execution
    // goes on, and the answer is the same 0.0 as for an unknown id.
    EXPECT_EQ(controller.getParamNormalized(kInternalParamBit | 1), 0.0);
    EXPECT_TRUE(mLog->Contains("assert fail  => !IsInternalParamId(id)"));
}

TEST_F(ControllerTest, ReservedParameterAccessors)
{
    TestController& controller = CreateInitialized();
    // Reserved indexes end at kNbControllerParams - 1. This accessor answers null past the end,
    // unlike the two slot-based ones below, which throw.
    EXPECT_EQ(controller.GetReservedParamInterface(kNbControllerParams), nullptr);
    ASSERT_NE(controller.GetReservedParamInterface(8), nullptr); // "GUI Size" of this product
    EXPECT_EQ(controller.GetReservedParamInterface(8)->GetId(), static_cast<std::uint32_t>(IdOf(controller, "GUI Size")));

    BaseParameter* channel = controller.GetReservedInternalParamInterface(kMidiChannel, 0);
    // The result is used without a null check because this accessor throws when the parameter is
    // missing.
    EXPECT_EQ(channel->GetId(), static_cast<std::uint32_t>(IdOf(controller, "MIDI Channel")));
    EXPECT_EQ(controller.GetReservedVstParamInterface(3, 0)->GetId(),
              static_cast<std::uint32_t>(IdOf(controller, "VST_ProgramChange_0")));
    try
    {
        // The message carries the reserved parameter's name, not its number: index 5 is reported
        // as Browse Preset.
        controller.GetReservedVstParamInterface(5, 1); // slot 1 is empty
        ADD_FAILURE() << "no exception";
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "ParamInterface for reserved vst Browse Preset not found");
    }
    // An empty slot and a slot that does not exist end in the same exception type, so callers need
    // one handler for both.
    EXPECT_THROW(controller.GetReservedInternalParamInterface(kMidiChannel, 1), std::out_of_range) << "an empty slot";
    EXPECT_THROW(controller.GetReservedInternalParamInterface(kMidiChannel, 3), std::out_of_range) << "no such slot";
    EXPECT_EQ(controller.GetMidiLearnParamId(), IdOf(controller, "MIDI Assign"));
    EXPECT_FALSE(controller.IsMidiLearnOn());
}

TEST_F(ControllerTest, ListenersMoveBetweenParameters)
{
    TestController& controller = CreateInitialized();
    RecordingParamListener listener;
    // Moving a listener that was not on the old parameter logs a failed assertion and registers it
    // on the new one anyway; the notification count below proves it.
    controller.MoveParamListener(&listener, 3, 4); // never registered on 3
    EXPECT_TRUE(mLog->Contains("assert fail  => was_registered"));
    {
        // The count is read right after this block without flushing the message thread, so the
        // change has to notify the listener before SetParamValue returns. The scope gives this
        // thread message-thread access for the call.
        ScopedMessageThreadAccess access;
        controller.SetParamValue(kOriginEdit, 4, ParamValue(0.4f));
    }
    ASSERT_EQ(listener.Notifications().size(), 1u) << "registered on the new parameter all the same";

    controller.MoveParamListener(&listener, 59999, 3);
    EXPECT_TRUE(mLog->Contains("assert fail  => oldparam != nullptr"));
    // Unregistering from an unknown id is logged and otherwise ignored; it does not throw.
    controller.UnregisterParamListener(59999, &listener);
    EXPECT_TRUE(mLog->Contains("assert fail  => param != nullptr"));
    // The listener is a local of this test, while the controller is held outside it. It is taken
    // off parameter 4 before it goes out of scope, so no pointer to it stays registered there.
    controller.UnregisterParamListener(4, &listener);
}

TEST_F(ControllerTest, DumpParamNamesWritesHostNamesBeforeInternalNames)
{
    TestController& controller = CreateInitialized();
    // No such slot: the answer is false, not an exception.
    EXPECT_FALSE(controller.DumpParamNames(3));
    EXPECT_TRUE(controller.DumpParamNames(0));
    // The file is named after the product in slot 0 and lies in the desktop folder of the test's
    // environment.
    std::ifstream file(mEnv.Desktop() + "/" + GetProductName(controller.GetSlotProductIndex(0)) + "_ParamNames.txt");
    ASSERT_TRUE(file.is_open());
    std::string line;
    std::size_t vst = 0;
    std::size_t internal = 0;
    while (std::getline(file, line))
    {
        // rfind with position 0 can match just at the start of the line, which makes it a prefix
        // test that does not search the rest.
        if (line.rfind("[VST] ", 0) == 0)
        {
            // Once an internal line has been counted, a further host line fails here. This is how
            // the order of the two groups is checked.
            EXPECT_EQ(internal, 0u) << "every host line first";
            ++vst;
        }
        else
        {
            EXPECT_EQ(line.rfind("[Internal] ", 0), 0u) << line;
            ++internal;
        }
    }
    // One line per parameter in both groups, so a skipped or doubled name changes a count.
    EXPECT_EQ(vst, static_cast<std::size_t>(controller.getParameterCount()));
    EXPECT_EQ(internal, controller.GetNbParams(0, true));
}

TEST_F(ControllerTest, RenamingAParameterAsksTheHostToReadTheTitlesAgain)
{
    TestController& controller = CreateInitialized();
    RecordingComponentHandler handler;
    controller.setComponentHandler(&handler);
    // Parameter 3 is already called Mix in this product. Setting the same name succeeds but must
    // not make the host reload its titles.
    EXPECT_EQ(controller.SetParamName(3, "Mix"), Steinberg::kResultOk);
    EXPECT_TRUE(handler.Restarts().empty()) << "the same name";
    EXPECT_EQ(controller.SetParamName(3, "Blend"), Steinberg::kResultOk);
    ASSERT_EQ(handler.Restarts().size(), 1u);
    EXPECT_EQ(handler.Restarts()[0], Steinberg::Vst::kParamTitlesChanged);
    // 9 and an empty name differ from the expected results, so the checks on items and name cannot
    // pass by leftover values.
    std::uint8_t kind = 9;
    std::size_t items = 9;
    std::string name;
    EXPECT_TRUE(controller.GetParamInfo(3, kind, items, name));
    EXPECT_EQ(name, "Blend");
    // A parameter without item names reports 0 items, not 1.
    EXPECT_EQ(items, 0u);
    EXPECT_FALSE(controller.GetParamInfo(59999, kind, items, name));

    EXPECT_EQ(controller.SetParamDefaultNormalized(3, 0.25f), Steinberg::kResultOk);
    Steinberg::Vst::ParameterInfo info{};
    controller.getParameterInfo(3, info);
    // 0.25 is exact in binary, so the float passed in and the double read back are equal. A value
    // like 0.1f would differ after widening.
    EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, 0.25);
    // The handler is a local object, so the controller has to let go of it before the test
    // returns.
    controller.setComponentHandler(nullptr);
}

// Descriptions written for these tests.
// Controllers of descriptions written by the test.
using ControllerDescriptionTest = ControllerTest;

TEST_F(ControllerDescriptionTest, InstrumentChoiceItemsMustNameTheirProducts)
{
    // "SlotChoice1" and the parameter after it: item values are product indexes.
    const std::string good = "<item text=\"" + GetProductName(5) + "\" processorvalue=\"5\"/>";
    // Product 6 has another name, so this item breaks the rule that a processor value and its text
    // must mean the same product.
    const std::string bad = "<item text=\"Not a product\" processorvalue=\"6\"/>";
    // The bad item sits in SlotChoice2 and SlotChoice1 is valid, so a check that covered the first
    // choice parameter alone would miss it. The description has to be written before the
    // controller is created.
    WriteProductDescription("<param name=\"SlotChoice1\" paramid=\"0\">" + good + "</param>"
                            "<param name=\"SlotChoice2\" paramid=\"1\">" + good + bad + "</param>");
    // Create instead of CreateInitialized, because initialize is expected to fail here and its
    // result is checked directly.
    TestController& controller = Create();
    EXPECT_EQ(controller.initialize(nullptr), Steinberg::kResultFalse);
    // The log names the id, the product's real name and the text found, which is enough to locate
    // the wrong item in the description.
    EXPECT_TRUE(mLog->Contains("instrument id 6 corresponds to name '" + GetProductName(6) +
                               "', but the name in the param xml is 'Not a product'.")) << AllLog();
}

TEST_F(ControllerDescriptionTest, FiveItemsGiveFourSteps)
{
    // Five items have indexes 0 to 4, hence four steps. The second parameter covers the edge case
    // of a single item.
    WriteProductDescription("<param name=\"Shape\" paramid=\"0\"><item text=\"a\"/><item text=\"b\"/>"
                            "<item text=\"c\"/><item text=\"d\"/><item text=\"e\"/></param>"
                            "<param name=\"Single\" paramid=\"1\"><item text=\"only\"/></param>");
    TestController& controller = CreateInitialized();
    Steinberg::Vst::ParameterInfo info{};
    controller.getParameterInfo(0, info);
    EXPECT_EQ(info.stepCount, 4);
    controller.getParameterInfo(1, info);
    // One item gives 1 - 1 = 0 steps. In VST 3 a step count of 0 stands for a continuous
    // parameter, so the host cannot tell a single-item list from one by this field.
    EXPECT_EQ(info.stepCount, 0);
}
