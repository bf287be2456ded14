// The parameter actions of a product's actions file, built by a real controller over a fixture product:
// the file and its includes, the information modifier, the reset, the linked parameters and the XML data
// loader, and their life with the controller.
#include "ControllerTestSupport.h"

#include "basictools/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"
#include "wrapperlib/src/VST3/VstParam.h"
#include "wrapperlib/src/actions/ParamReseter.h"

#include <cstring>

using namespace Velquin;
using namespace Velquin::WrapperLib;
using Velquin::Testing::ControllerTest;
using Velquin::Testing::RecordingComponentHandler;
using Velquin::Testing::TestController;

namespace {

// Host parameters, then internal ones: selectors, knobs, a group to link, a routing selector with its
// matrix, and data to reset.
const char* const kHostParams =
    "<param name=\"Mode\" paramid=\"0\"><item text=\"A\"/><item text=\"B\"/><item text=\"C\"/><item text=\"D\"/></param>"
    "<param name=\"Knob\" paramid=\"1\" unit=\"dB\" mapping-min=\"0\" mapping-max=\"10\"/>"
    "<param name=\"Cutoff\" paramid=\"2\" mapping-min=\"20\" mapping-max=\"20000\" defaultvalnorm=\"0.25\"/>"
    "<param name=\"Level\" paramid=\"3\" defaultvalnorm=\"0.75\"/>"
    "<param name=\"Pan\" paramid=\"4\" defaultvalnorm=\"0.5\"/>"
    "<param name=\"Shape\" paramid=\"5\"><item text=\"Sine\"/><item text=\"Saw\"/><item text=\"Noise\"/></param>";
// No paramid is given here, so tests find these by name. Matrix is 6 bytes, or 48 bits: one for
// each pair of 8 destinations and 6 sources. Blob's 8 bytes hold exactly two 4-byte floats, while
// Matrix's 6 do not divide into floats, which one row of ResetFaults relies on. LinkA and LinkB
// state no default and start at 0.5, a value the link tests read back.
const char* const kInternalParams =
    "<param name=\"LinkA\" transmittedtoprocessor=\"0\"/>"
    "<param name=\"LinkB\" transmittedtoprocessor=\"0\"/>"
    "<param name=\"LinkRev\" transmittedtoprocessor=\"0\"/>"
    "<param name=\"LinkOn\" transmittedtoprocessor=\"0\" defaultvalnorm=\"0\"/>"
    "<param name=\"Algo\" transmittedtoprocessor=\"0\"><item text=\"x\"/><item text=\"y\"/></param>"
    "<param name=\"Matrix\" datasize=\"6\" transmittedtoprocessor=\"0\"/>"
    "<param name=\"Blob\" datasize=\"8\" transmittedtoprocessor=\"0\"/>";

// Each test gets the same product description and supplies its own actions file. The actions are
// built while the controller initializes, so the file has to be complete before that call; Start
// and ExpectRefused keep this order, and tests that need several files write the included ones
// first.
class ControllerActions : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        // The actions name these parameters, so the description has to be on disk before a test
        // creates its controller.
        WriteProductDescription(kHostParams, kInternalParams);
    }

    // The default name is the file that initialize reads for this product. Another name makes a
    // file that takes effect only through an xmlfile_actions element.
    void WriteActions(const std::string& body, const std::string& name = "TESSARIN-Q_actions.xml")
    {
        // The body is wrapped in the root element, so callers pass just the action elements. A
        // test that needs another root writes its file through mEnv instead.
        mEnv.WriteFile("product/resources/" + name, "<?xml version=\"1.0\"?>\n<rootnode>\n" + body + "\n</rootnode>\n");
    }

    TestController& Start(const std::string& actions)
    {
        WriteActions(actions);
        return CreateInitialized();
    }

    // The element stops initialize, with its message in the log.
    void ExpectRefused(const char* name, const std::string& element, const char* logged)
    {
        SCOPED_TRACE(name);
        // Capturing starts a fresh log, so a message left by an earlier row of a table cannot
        // satisfy this one.
        CaptureLog();
        WriteActions(element);
        TestController& controller = Create();
        EXPECT_NE(controller.initialize(nullptr), Steinberg::kResultOk);
        EXPECT_TRUE(mLog->Contains(logged)) << AllLog();
        // The refused controller goes before the next row, which rewrites the same actions file
        // and creates its own.
        Destroy(controller);
    }

    static std::uint32_t Id(TestController& controller, const std::string& name)
    {
        return static_cast<std::uint32_t>(IdOf(controller, name));
    }
    // The name has to be one of the fixture's parameters: the result of the lookup is dereferenced
    // without a null check.
    static BaseParameter& Param(TestController& controller, const std::string& name)
    {
        return *controller.FindParamInterface(Id(controller, name));
    }
    static float Value(TestController& controller, const std::string& name)
    {
        return Param(controller, name).GetParamValue().GetFloat();
    }
    // The string is built with an explicit size, because the data holds zero bytes that would end
    // a C string early.
    static std::string Bytes(TestController& controller, const std::string& name)
    {
        const ParamValue& value = Param(controller, name).GetParamValue();
        return std::string(reinterpret_cast<const char*>(value.GetData()), value.GetSize());
    }
    // The user's move in the editor: a GUI controller's code.
    static constexpr std::int32_t kUser = kOriginFirstGuiController;

    // The default origin is the host's. That is enough to drive the information modifier, the
    // links and the data loader, but a reset ignores host values, so tests that expect one pass
    // kUser.
    static void Set(TestController& controller, const std::string& name, float value,
                    std::int32_t origin = kOriginHost)
    {
        // The plug-in runs its own message thread, so the write is made under that thread's
        // access, held until the call returns.
        ScopedMessageThreadAccess access;
        controller.SetParamValue(origin, Id(controller, name), ParamValue(value));
    }
};

} // namespace

// --- The actions file.

TEST_F(ControllerActions, FileFaultsStopInitialize)
{
    // The file column is the whole text of the actions file, root included, since some of the
    // faults lie in or around the root.
    const struct
    {
        const char* name;
        std::string file;
        const char* logged;
    } cases[] = {
        {"another root", "<?xml version=\"1.0\"?><actions/>", "Node (rootnode) required not defined "},
        {"unknown tag", "<rootnode><frobnicate/></rootnode>", "Unknown action: frobnicate"},
        {"include without a name", "<rootnode><xmlfile_actions/></rootnode>", "Attribute (filename) required not defined"},
        {"a file that includes itself",
         "<rootnode><xmlfile_actions filename=\"TESSARIN-Q_actions.xml\"/></rootnode>",
         "included again while it is read: TESSARIN-Q_actions.xml"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CaptureLog();
        mEnv.WriteFile("product/resources/TESSARIN-Q_actions.xml", c.file);
        TestController& controller = Create();
        EXPECT_NE(controller.initialize(nullptr), Steinberg::kResultOk);
        // A fault gives two messages: the general one about the file, then the particular reason
        // from the row.
        EXPECT_TRUE(mLog->Contains("[XML] Error on parse file ")) << AllLog();
        EXPECT_TRUE(mLog->Contains(c.logged)) << AllLog();
        Destroy(controller);
    }
}

// Two files that include each other are refused as soon as the first comes round again.
TEST_F(ControllerActions, MutualIncludesAreRefused)
{
    WriteActions("<xmlfile_actions filename=\"more_actions.xml\"/>");
    WriteActions("<xmlfile_actions filename=\"TESSARIN-Q_actions.xml\"/>", "more_actions.xml");
    TestController& controller = Create();
    EXPECT_NE(controller.initialize(nullptr), Steinberg::kResultOk);
    // The chain is TESSARIN-Q_actions.xml, more_actions.xml, then TESSARIN-Q_actions.xml again
    // while its first reading is still open, so the name reported is the outer file's.
    EXPECT_TRUE(mLog->Contains("included again while it is read: TESSARIN-Q_actions.xml")) << AllLog();
}

// A missing include is logged and the file goes on; an included file's actions join the list in place.
TEST_F(ControllerActions, IncludesJoinTheSlotList)
{
    WriteActions("<param_reseter src=\"Algo\"><child name=\"x\"/><child name=\"y\"/></param_reseter>",
                 "sub_actions.xml");
    TestController& controller =
        Start("<xmlfile_actions filename=\"nowhere.xml\"/>"
              "<param_reseter src=\"Shape\"><child name=\"Sine\"/><child name=\"Saw\"/><child name=\"Noise\"/></param_reseter>"
              "<xmlfile_actions filename=\"sub_actions.xml\"/>"
              "<param_linked><param name=\"LinkA\"/><param name=\"LinkB\"/></param_linked>");
    EXPECT_TRUE(mLog->Contains("[XML] Could not get file: nowhere.xml"));
    // Three actions: the Shape reset, the Algo reset from sub_actions.xml and the link. The
    // missing include adds none and does not stop the elements after it.
    ASSERT_EQ(controller.GetSlotActions(0).size(), 3u);
    // The position shows that the include is expanded where it stands. Were its actions appended
    // at the end, index 1 would hold the link and the cast would give null.
    EXPECT_NE(dynamic_cast<ParamReseter*>(controller.GetSlotActions(0)[1].get()), nullptr);
}

// --- The information modifier.

TEST_F(ControllerActions, InfoModifierRewritesItsDestination)
{
    // The handler is a local, while the controller outlives the test body, so it is detached on
    // the last line; otherwise the controller would keep a pointer to a dead object.
    RecordingComponentHandler handler;
    // One child for each of Mode's four items, in item order. The entry is the normalized value
    // times 3, rounded: 0 gives Gain, 1/3 Freq, 0.74 Amount and 1 Plain.
    TestController& controller = Start(
        "<param_info_modifier src=\"Mode\" dest=\"Knob\">"
        "<child name=\"Gain\" defaultvalnorm=\"0.1\" unit=\"dB\"/>"
        "<child name=\"Freq\" mapping-min=\"20\" mapping-max=\"20000\" defaultvalmapped=\"1000\" unit=\"Hz\"/>"
        "<child name=\"Amount\" reset_on_change=\"0\" defaultvalmapped=\"7\"/>"
        "<child name=\"Plain\"/>"
        "</param_info_modifier>");
    controller.setComponentHandler(&handler);
    const std::uint32_t knob = Id(controller, "Knob");
    auto* vst = dynamic_cast<VstParam*>(controller.FindParamInterface(knob));
    ASSERT_NE(vst, nullptr);

    // Plain has only a name. What an entry leaves out falls back to plain defaults and not to the
    // product description, so Knob loses the dB unit it was declared with.
    Set(controller, "Mode", 1.0f);
    EXPECT_EQ(vst->GetName(), "Plain");
    EXPECT_FLOAT_EQ(vst->GetDefaultNormalized(), 0.5f);
    EXPECT_EQ(vst->GetUnit(), "");

    // Knob is moved off both its old and its coming default, so that the reset by the next entry
    // shows.
    Set(controller, "Knob", 0.3f);
    Set(controller, "Mode", 0.74f); // 3 x 0.74 = 2.22: entry 2
    EXPECT_EQ(vst->GetName(), "Amount");
    EXPECT_FLOAT_EQ(vst->GetDefaultNormalized(), 1.0f) << "7 on the linear curve is clamped to 1";
    // The entry says reset_on_change="0" and still resets: the presence of the attribute decides.
    // The value is the clamped default, 1, in place of the 0.3 set above.
    EXPECT_FLOAT_EQ(Value(controller, "Knob"), 1.0f) << "reset_on_change, whatever its value";

    Set(controller, "Mode", 1.0f / 3.0f);
    EXPECT_EQ(vst->GetName(), "Freq");
    EXPECT_EQ(vst->GetUnit(), "Hz");
    // The unit is held in the parameter and in the descriptor that the proxy serves, and both have
    // to follow the entry.
    EXPECT_EQ(controller.GetParamDescProxy().GetDescriptorFromParamId(knob).mUnit, "Hz");
    EXPECT_FLOAT_EQ(vst->GetDefaultNormalized(), MappingTools::Mapping(20.f, 20000.f).ValueToNormalized(1000.f));
    EXPECT_FLOAT_EQ(vst->GetMapping().mMax, 20000.f);
    // The 1 is left over from the Amount entry. Freq has a new default but no reset_on_change, so
    // the value stays where it was.
    EXPECT_FLOAT_EQ(Value(controller, "Knob"), 1.0f) << "no reset for this entry";

    // What the host reads follows the new name.
    Steinberg::Vst::ParameterInfo info{};
    // This call takes an index, not an id. Knob's id serves as both because the host parameters
    // are declared in id order from 0.
    controller.getParameterInfo(static_cast<Steinberg::int32>(knob), info);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(info.title)), u"Freq");
    // Hosts keep the parameter information they have read, so a new title reaches them only after
    // a restart request asks them to read it again.
    EXPECT_FALSE(handler.Restarts().empty());
    controller.setComponentHandler(nullptr);
}

TEST_F(ControllerActions, InfoModifierFaults)
{
    // In the last row the number is -1 read as an unsigned 32-bit id: the lookup of a name that
    // does not exist gives -1, and the failure appears when the parameter behind that id is asked
    // for.
    const struct
    {
        const char* name;
        const char* element;
        const char* logged;
    } cases[] = {
        {"other child", "<param_info_modifier src=\"Mode\" dest=\"Knob\"><kid name=\"a\"/></param_info_modifier>",
         "[DISCRETE PARAM CONVERTER] Unknown node kid"},
        {"child without name", "<param_info_modifier src=\"Mode\" dest=\"Knob\"><child/></param_info_modifier>",
         "Attribute (name) required not defined"},
        {"both defaults",
         "<param_info_modifier src=\"Mode\" dest=\"Knob\"><child name=\"n\" defaultvalnorm=\"0\" "
         "defaultvalmapped=\"1\"/></param_info_modifier>",
         "Param n: can't have both defaultvalnorm and defaultvalmapped."},
        {"unknown source", "<param_info_modifier src=\"Nope\" dest=\"Knob\"/>", "ParamInterface 4294967295 not found"},
    };
    for (const auto& c : cases)
        ExpectRefused(c.name, c.element, c.logged);
}

// --- The reset.

TEST_F(ControllerActions, ResetSetsTheItemsValuesThenTheCommonOnes)
{
    // Shape has three items, so 0, 0.5 and 1 select Sine, Saw and Noise. In Saw, first and nb
    // cover a run of ids, here 3 and 4, Level and Pan; the value may be an expression, 0.2 + 0.1
    // giving 0.3. Data is filled with floats unless datainitype says byte.
    TestController& controller = Start(
        "<param_reseter src=\"Shape\">"
        "<child name=\"Sine\"><param name=\"Knob\" defaultvalnorm=\"0.1\"/></child>"
        "<child name=\"Saw\"><param first=\"Level\" nb=\"2\" defaultvalnorm=\"0.2 + 0.1\"/>"
        "<param name=\"Blob\" datainitval=\"1\"/></child>"
        "<child name=\"Noise\"><param name=\"Cutoff\" defaultvalmapped=\"1000\"/>"
        "<param name=\"Blob\" datainitval=\"7\" datainitype=\"byte\"/><param name=\"Mode\" default_item=\"2\"/></child>"
        "<all><param name=\"Cutoff\"/></all>"
        "</param_reseter>");
    // Cutoff is moved away from its default of 0.25, so that the common reset has something to
    // change.
    Set(controller, "Cutoff", 0.9f);
    Set(controller, "Shape", 0.5f, kUser); // Saw
    EXPECT_FLOAT_EQ(Value(controller, "Level"), 0.3f);
    EXPECT_FLOAT_EQ(Value(controller, "Pan"), 0.3f);
    const float one = 1.0f;
    // The expected bytes are copied from a real float, so the comparison holds whatever the byte
    // order of the machine.
    std::string ones(8, '\0');
    std::memcpy(&ones[0], &one, 4);
    std::memcpy(&ones[4], &one, 4);
    EXPECT_EQ(Bytes(controller, "Blob"), ones);
    EXPECT_FLOAT_EQ(Value(controller, "Cutoff"), 0.25f) << "the common reset: the description's default";

    // The same value again resets nothing.
    Set(controller, "Level", 0.9f);
    Set(controller, "Shape", 0.5f, kUser);
    EXPECT_FLOAT_EQ(Value(controller, "Level"), 0.9f);

    Set(controller, "Shape", 1.0f, kUser); // Noise
    // With the byte type the value 7 goes into each of the 8 bytes, where the float type would
    // write it twice as a 4-byte number.
    EXPECT_EQ(Bytes(controller, "Blob"), std::string(8, '\7'));
    // Item 2 of four items is 2 / (4 - 1) in normalized form.
    EXPECT_FLOAT_EQ(Value(controller, "Mode"), 2.0f / 3.0f);
    // Noise first puts Cutoff at 1000 on its mapping, then the common reset overwrites it with
    // 0.25. Running the two in the other order would leave the mapped value.
    EXPECT_FLOAT_EQ(Value(controller, "Cutoff"), 0.25f) << "the item's value, then the common one";
}

// What an action's write of a host parameter sends the host: a gesture of that parameter's own around the
// new value, and nothing when the parameter already holds it (a host in touch or latch mode would write an
// automation point and an undo step for a parameter that never moved).
TEST_F(ControllerActions, ActionWritesReachTheHostOnlyWhenTheyChangeAValue)
{
    // Cutoff has no value of its own here, so the reset uses the description's 0.25. The second
    // row starts from exactly that value and expects no call.
    const char* const reset = "<param_reseter src=\"Shape\"><child name=\"Sine\"/><child name=\"Saw\"/>"
                              "<child name=\"Noise\"/><all><param name=\"Cutoff\"/></all></param_reseter>";
    // Mode at 1/3 selects entry b, whose default is 0.2. Its two rows start Knob at 0.7, where the
    // reset is a change, and at 0.2, where it is not.
    const char* const modifier = "<param_info_modifier src=\"Mode\" dest=\"Knob\"><child name=\"a\"/>"
                                 "<child name=\"b\" reset_on_change=\"1\" defaultvalnorm=\"0.2\"/>"
                                 "<child name=\"c\"/><child name=\"d\"/></param_info_modifier>";
    const struct
    {
        const char* name;
        const char* actions;
        const char* target;
        float before;
        const char* source;
        float sourceValue;
        const char* expected; // the host's calls for the target: b begin, p perform, e end
    } cases[] = {
        {"reset to another value", reset, "Cutoff", 0.9f, "Shape", 0.5f, "bpe"},
        {"reset to the value held", reset, "Cutoff", 0.25f, "Shape", 0.5f, ""},
        {"mode's default, another value", modifier, "Knob", 0.7f, "Mode", 1.0f / 3.0f, "bpe"},
        {"mode's default, the value held", modifier, "Knob", 0.2f, "Mode", 1.0f / 3.0f, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestController& controller = Start(c.actions);
        // The starting value is set before the handler is attached, so this write does not appear
        // among the recorded calls.
        Set(controller, c.target, c.before);
        RecordingComponentHandler handler;
        controller.setComponentHandler(&handler);
        const Steinberg::Vst::ParamID source = Id(controller, c.source);
        const Steinberg::Vst::ParamID target = Id(controller, c.target);
        {
            // The user's gesture on the source, as a widget makes it.
            ScopedMessageThreadAccess access;
            controller.BeginEdit(kUser, source);
            controller.SetParamValue(kUser, source, ParamValue(c.sourceValue));
            controller.EndEdit(kUser, source);
        }
        // The action runs inside the user's gesture on the source, so calls for both parameters
        // can be mixed in the record. Sorting them by id checks that each parameter has one
        // complete gesture, in order.
        std::string calls;
        std::string sourceCalls;
        for (const RecordingComponentHandler::Edit& edit : handler.Edits())
        {
            if (edit.mId == target)
                calls += edit.mKind;
            else if (edit.mId == source)
                sourceCalls += edit.mKind;
        }
        EXPECT_EQ(calls, c.expected);
        EXPECT_EQ(sourceCalls, "bpe") << "the user's own gesture";
        // The handler lives for one row, so it is detached before it goes out of scope and before
        // the controller is destroyed.
        controller.setComponentHandler(nullptr);
        Destroy(controller);
    }
}

// Preset loads, host states, silent stores, undo moves (when asked) and the host's own values reset nothing,
// and the source is followed meanwhile.
TEST_F(ControllerActions, ResetStandsAsideButFollowsTheSource)
{
    TestController& controller = Start(
        "<param_reseter src=\"Shape\" bypass-on-undo-redo=\"1\">"
        "<child name=\"Sine\"/><child name=\"Saw\"/><child name=\"Noise\"/>"
        "<all><param name=\"Level\" defaultvalnorm=\"0\"/></all></param_reseter>");
    Set(controller, "Level", 0.9f);
    // The flag alone holds the reset back: the move that follows comes from the user, which would
    // otherwise set Level to 0.
    controller.GetControllerState().mPresetLoading.store(true);
    Set(controller, "Shape", 1.0f, kUser);
    controller.GetControllerState().mPresetLoading.store(false);
    EXPECT_FLOAT_EQ(Value(controller, "Level"), 0.9f);
    // Shape already holds 1 from the move made during the load. Had the action not followed it,
    // this would look like a change and Level would drop to 0.
    Set(controller, "Shape", 1.0f, kUser);
    EXPECT_FLOAT_EQ(Value(controller, "Level"), 0.9f) << "C again after the load";
    Set(controller, "Shape", 0.0f, kOriginPreset);
    EXPECT_FLOAT_EQ(Value(controller, "Level"), 0.9f);
    // The host holds the values it sets and plays them into the engine: no reset behind its back.
    Set(controller, "Shape", 0.5f, kOriginHost);
    EXPECT_FLOAT_EQ(Value(controller, "Level"), 0.9f);
    // A real change by the user, from the host's 0.5 to 1, resets Level. This shows that the
    // earlier steps were skipped and that the action itself still works.
    Set(controller, "Shape", 1.0f, kUser);
    EXPECT_FLOAT_EQ(Value(controller, "Level"), 0.0f);
}

TEST_F(ControllerActions, ResetFaults)
{
    // Algo has two items, and the rows that test the parameters inside the all element also carry
    // both children, x and y. Without them the check on the number of children could stop the file
    // first and hide the message wanted. Item 4 is the first one outside Mode, whose items run
    // from 0 to 3.
    const struct
    {
        const char* name;
        const char* element;
        const char* logged;
    } cases[] = {
        {"source not discrete", "<param_reseter src=\"Knob\"/>", "[ParamReseter] SrcParam must be discrete: Knob [param_reseter]"},
        {"child not an item", "<param_reseter src=\"Algo\"><child name=\"z\"/></param_reseter>",
         "[ParamReseter] Child name:  z not in params names."},
        {"too few children", "<param_reseter src=\"Algo\"><child name=\"x\"/></param_reseter>",
         "[ParamReseter] Number of child:  1 != Numbers of param values: 2"},
        {"other element", "<param_reseter src=\"Algo\"><every/></param_reseter>", "[ParamReseter] Unknown node every"},
        {"name and first", "<param_reseter src=\"Algo\"><all><param name=\"Knob\" first=\"Knob\" nb=\"1\"/></all>"
                           "<child name=\"x\"/><child name=\"y\"/></param_reseter>",
         "param must either have a \"name\" attribute"},
        {"first names nothing", "<param_reseter src=\"Algo\"><all><param first=\"Nope\" nb=\"2\"/></all>"
                                "<child name=\"x\"/><child name=\"y\"/></param_reseter>",
         "[ParamReseter] first names no parameter: Nope"},
        {"nb past the slot", "<param_reseter src=\"Algo\"><all><param first=\"Pan\" nb=\"2000000000\"/></all>"
                             "<child name=\"x\"/><child name=\"y\"/></param_reseter>",
         "[ParamReseter] nb 2000000000 from Pan runs past the"},
        {"data without value", "<param_reseter src=\"Algo\"><all><param name=\"Blob\"/></all>"
                               "<child name=\"x\"/><child name=\"y\"/></param_reseter>",
         "[ParamReseter] When using data, you must provide a data reset value."},
        {"byte too big", "<param_reseter src=\"Algo\"><all><param name=\"Blob\" datainitval=\"256\" datainitype=\"byte\"/>"
                         "</all><child name=\"x\"/><child name=\"y\"/></param_reseter>",
         "byte datainitval must be between 0 and 255."},
        {"negative byte", "<param_reseter src=\"Algo\"><all><param name=\"Blob\" datainitval=\"-1\" datainitype=\"byte\"/>"
                          "</all><child name=\"x\"/><child name=\"y\"/></param_reseter>",
         "byte datainitval must be between 0 and 255."},
        {"float fill of 6 bytes", "<param_reseter src=\"Algo\"><all><param name=\"Matrix\" datainitval=\"1\"/>"
                                  "</all><child name=\"x\"/><child name=\"y\"/></param_reseter>",
         "When using datainitval, the datasize should be a multiple of 4"},
        {"two defaults", "<param_reseter src=\"Algo\"><all><param name=\"Knob\" defaultvalnorm=\"0\" default_item=\"0\"/>"
                         "</all><child name=\"x\"/><child name=\"y\"/></param_reseter>",
         "are exclusive."},
        {"item outside", "<param_reseter src=\"Algo\"><all><param name=\"Mode\" default_item=\"4\"/>"
                         "</all><child name=\"x\"/><child name=\"y\"/></param_reseter>",
         "[ParamReseter] Mode: default_item 4 invalid. Parameter has 4 discrete values."},
    };
    for (const auto& c : cases)
        ExpectRefused(c.name, c.element, c.logged);
}

// --- Linked parameters.

TEST_F(ControllerActions, LinkedParametersFollow)
{
    TestController& controller = Start(
        "<param_linked><param name=\"LinkA\"/><param name=\"LinkB\"/><param name=\"LinkRev\" reverse=\"1\"/></param_linked>");
    // LinkB takes the value as it is, while the reversed member takes 1 - 0.3 = 0.7.
    Set(controller, "LinkA", 0.3f);
    EXPECT_FLOAT_EQ(Value(controller, "LinkB"), 0.3f);
    EXPECT_FLOAT_EQ(Value(controller, "LinkRev"), 0.7f);
    // The reversal also works from the other side: 0.2 on LinkRev means 0.8 for the two plain
    // members.
    Set(controller, "LinkRev", 0.2f);
    EXPECT_FLOAT_EQ(Value(controller, "LinkA"), 0.8f);
    EXPECT_FLOAT_EQ(Value(controller, "LinkB"), 0.8f);
}

TEST_F(ControllerActions, LinkParameterSwitchesTheCoupling)
{
    TestController& controller = Start(
        "<param_linked link=\"LinkOn\"><param name=\"LinkA\"/><param name=\"LinkB\"/></param_linked>");
    Set(controller, "LinkA", 0.4f);
    EXPECT_FLOAT_EQ(Value(controller, "LinkB"), 0.5f) << "not linked yet";
    // Neither member moves here. The switch itself brings LinkB to LinkA's 0.4, so the group
    // starts out equal.
    Set(controller, "LinkOn", 1.0f);
    EXPECT_FLOAT_EQ(Value(controller, "LinkB"), 0.4f) << "switching on copies the first member";
    Set(controller, "LinkB", 0.6f);
    EXPECT_FLOAT_EQ(Value(controller, "LinkA"), 0.6f);
    // Switching off leaves both values as they are and ends the coupling, so LinkA keeps 0.6 while
    // LinkB goes to 0.1.
    Set(controller, "LinkOn", 0.0f);
    Set(controller, "LinkB", 0.1f);
    EXPECT_FLOAT_EQ(Value(controller, "LinkA"), 0.6f);
}

TEST_F(ControllerActions, LinkedFaults)
{
    const struct
    {
        const char* name;
        const char* element;
        const char* logged;
    } cases[] = {
        {"host parameter of slot 0", "<param_linked><param name=\"Knob\"/></param_linked>",
         "ParamLinked must be used with internal parameters only"},
        {"reverse with link", "<param_linked link=\"LinkOn\"><param name=\"LinkA\" reverse=\"1\"/></param_linked>",
         "[ParamLinked] reverse and link_param does not work well together"},
        {"no member", "<param_linked/>", "[ParamLinked] Found no parameters to link "},
        {"other child", "<param_linked><member name=\"LinkA\"/></param_linked>", "[ParamLinked] Unknown node member"},
        {"link on data", "<param_linked link=\"Blob\"><param name=\"LinkA\"/></param_linked>",
         "[ParamLinked] Link param must be a float param"},
    };
    for (const auto& c : cases)
        ExpectRefused(c.name, c.element, c.logged);
    // Only for the host-instrument product: no action, no error.
    WriteActions("<param_linked pelmira=\"1\"><param name=\"Knob\"/></param_linked>");
    // The same host parameter without the attribute is refused in the table above. Here the
    // element is passed over before its members are checked, so initialize succeeds with an empty
    // list.
    TestController& controller = CreateInitialized();
    EXPECT_TRUE(controller.GetSlotActions(0).empty());
}

// --- The XML data loader.

TEST_F(ControllerActions, AlgorithmFileMatrixReachesItsParameter)
{
    // Destinations count from 0 and sources from 1, and a pair sets bit dest x 6 + src - 1. This
    // file sets bits 0 and 1 for destination 0 and bit 6 + 5 = 11 for destination 1.
    mEnv.WriteFile("product/resources/algo/x.xml",
                   "<rootnode><dest id=\"0\"><src id=\"1\"/><src id=\"2\"/></dest><dest id=\"1\"><src id=\"6\"/></dest></rootnode>");
    // The first pair is valid and would set bit 6, but destination 8 lies past the last one, 7.
    // The valid pair shows that a refused file is not applied in part.
    mEnv.WriteFile("product/resources/algo/y.xml",
                   "<rootnode><dest id=\"1\"><src id=\"1\"/></dest><dest id=\"8\"><src id=\"1\"/></dest></rootnode>");
    TestController& controller = Start(
        "<xml_data_loader src=\"Algo\" dest=\"Matrix\"><child path=\"algo/x.xml\"/><child path=\"algo/y.xml\"/>"
        "</xml_data_loader>");
    Set(controller, "Algo", 0.0f);
    // Bits 0 and 1 make 0x03 in the first byte, and bit 11 is bit 3 of the second byte, 0x08. The
    // length is passed because the expected bytes contain zeros.
    EXPECT_EQ(Bytes(controller, "Matrix"), std::string("\x03\x08\x00\x00\x00\x00", 6));

    // Ids past the 6-byte matrix: the file is refused and nothing is written.
    Set(controller, "Algo", 1.0f);
    EXPECT_EQ(Bytes(controller, "Matrix"), std::string("\x03\x08\x00\x00\x00\x00", 6));
    EXPECT_TRUE(mLog->Contains("dest 8 src 1 outside the 8 x 6 matrix")) << AllLog();

    // A source id past 6 is refused the same way.
    mEnv.WriteFile("product/resources/algo/y.xml", "<rootnode><dest id=\"7\"><src id=\"7\"/></dest></rootnode>");
    // Algo goes back to item 0 first, since setting the value it already has would not read the
    // rewritten file.
    Set(controller, "Algo", 0.0f);
    Set(controller, "Algo", 1.0f);
    // Destination 7 with source 7 would be bit 42 + 6 = 48, one past the 48 bits of the matrix.
    EXPECT_EQ(Bytes(controller, "Matrix"), std::string("\x03\x08\x00\x00\x00\x00", 6));
    mEnv.WriteFile("product/resources/algo/y.xml", "<rootnode><dest id=\"7\"><src id=\"6\"/></dest></rootnode>");
    Set(controller, "Algo", 0.0f);
    Set(controller, "Algo", 1.0f);
    // The last valid pair: 7 x 6 + 6 - 1 = 47, the top bit of the sixth byte. The bits of x.xml
    // are gone, so a load replaces the whole matrix and does not add to it.
    EXPECT_EQ(Bytes(controller, "Matrix"), std::string("\x00\x00\x00\x00\x00\x80", 6)) << "bit 47";
}

// --- Life with the controller.

// The actions go before the parameters they watch and the preset manager they use: terminate and
// destruction leave nothing behind for the sanitizers to find.
TEST_F(ControllerActions, ActionsGoBeforeTheirParameters)
{
    TestController& controller = Start(
        "<param_reseter src=\"Shape\"><child name=\"Sine\"/><child name=\"Saw\"/><child name=\"Noise\"/></param_reseter>"
        "<param_linked><param name=\"LinkA\"/><param name=\"LinkB\"/></param_linked>");
    EXPECT_EQ(controller.GetSlotActions(0).size(), 2u);
    {
        // Rebuilding the slot's parameters takes its actions with the old parameters.
        ScopedMessageThreadAccess access;
        // The old actions refer to the parameters that this call replaces, so they cannot outlive
        // it.
        controller.CreateAndAddAllParameters(0, 0);
    }
    EXPECT_TRUE(controller.GetSlotActions(0).empty());
    // Parameters and actions are built in separate steps: after a rebuild the list stays empty
    // until this call reads the actions file again.
    controller.CreateAndAddAllParamActions(0, "");
    EXPECT_EQ(controller.GetSlotActions(0).size(), 2u);
    // The link has to act on the new parameters, which a check of the list's size alone would not
    // show.
    Set(controller, "LinkA", 0.3f);
    EXPECT_FLOAT_EQ(Value(controller, "LinkB"), 0.3f);
    EXPECT_EQ(controller.terminate(), Steinberg::kResultOk);
    EXPECT_TRUE(controller.GetSlotActions(0).empty());
    // A slot id outside the range is logged and the call returns, even on a controller that has
    // been terminated.
    controller.CreateAndAddAllParamActions(3, "");
    EXPECT_TRUE(mLog->Contains("Bad slot id 3"));
}

// While a preset loads only masters drive the group.
TEST_F(ControllerActions, DuringAPresetLoadOnlyMastersDrive)
{
    TestController& controller = Start(
        "<param_linked><param name=\"LinkA\" master=\"1\"/><param name=\"LinkB\"/></param_linked>");
    controller.GetControllerState().mPresetLoading.store(true);
    // LinkB is not a master, so its move stays its own and LinkA keeps its starting 0.5.
    Set(controller, "LinkB", 0.2f);
    EXPECT_FLOAT_EQ(Value(controller, "LinkA"), 0.5f);
    Set(controller, "LinkA", 0.7f);
    EXPECT_FLOAT_EQ(Value(controller, "LinkB"), 0.7f);
    controller.GetControllerState().mPresetLoading.store(false);
}

// Bad algorithm files are logged and leave the destination alone; the same value is read once.
TEST_F(ControllerActions, BadAlgorithmFilesWriteNothing)
{
    // A null message means that only the unchanged destination is checked. The row with a dest
    // without id starts with a valid pair that would set bit 0, so it also shows that nothing is
    // written from a file that fails later on.
    const struct
    {
        const char* name;
        const char* file; // null: no file
        const char* logged;
    } cases[] = {
        {"missing file", nullptr, "[XML] Error on parse algorithm file "},
        {"other root", "<algorithm/>", " Error on opening XML file : algorithm = "},
        {"not well-formed", "<rootnode><dest id=\"0\">", "[XML] Error on parse XML data file "},
        {"dest without id", "<rootnode><dest id=\"0\"><src id=\"1\"/></dest><dest/></rootnode>", nullptr},
        {"id not a number", "<rootnode><dest id=\"0\"><src id=\"one\"/></dest></rootnode>", "stoi"},
    };
    mEnv.WriteFile("product/resources/algo/x.xml", "<rootnode><dest id=\"2\"><src id=\"3\"/></dest></rootnode>");
    mEnv.WriteFile("product/resources/algo/y.xml", "<rootnode/>");
    TestController& controller = Start(
        "<xml_data_loader src=\"Algo\" dest=\"Matrix\"><child path=\"algo/x.xml\"/><child path=\"algo/y.xml\"/>"
        "</xml_data_loader>");
    Set(controller, "Algo", 0.0f);
    const std::string first = Bytes(controller, "Matrix");
    // Destination 2 with source 3 gives 2 x 6 + 3 - 1 = 14, which is bit 6 of the second byte,
    // 0x40.
    EXPECT_EQ(first, std::string("\x00\x40\x00\x00\x00\x00", 6)) << "bit 14";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = mResources + "/algo/y.xml";
        // The file of the previous row goes first, so that the row with no file really finds none.
        std::filesystem::remove(path);
        if (c.file)
            mEnv.WriteFile("product/resources/algo/y.xml", c.file);
        CaptureLog("description error\nmidi error\n");
        Set(controller, "Algo", 1.0f);
        EXPECT_EQ(Bytes(controller, "Matrix"), first);
        if (c.logged)
        {
            EXPECT_TRUE(mLog->Contains(c.logged)) << AllLog();
        }
        // Returning to item 0 makes the next row's 1 a change again, so that its file is read.
        Set(controller, "Algo", 0.0f);
    }
    // The value seen last is not read again.
    std::filesystem::remove(mResources + "/algo/x.xml");
    CaptureLog("description error\n");
    // Algo is at 0 already and x.xml has been removed. A second reading would log the message that
    // the missing file row expects, so its absence shows that the file was not opened.
    Set(controller, "Algo", 0.0f);
    EXPECT_FALSE(mLog->Contains("[XML] Error on parse algorithm file "));
}
