/*
 * Checks how OutputMidiManager turns controller description files into a list of controllers, a
 * selected one and log lines. Most tests write a small XML file into the test environment, load it
 * and compare the result; the first uses the file from the test data. While loading, Lookup turns
 * parameter names into ids, and FindParam supplies the live parameters whose item counts limit the
 * item lists. The two must therefore agree on the same ids. Failures are checked on three sides:
 * the exception, the log, and a list and selection that end up empty.
 */
#include "basictools/CException.h"
#include "basictools/tests/LogCapture.h"
#include "basictools/tests/TestEnv.h"
#include "wrapperlib/src/Midi/OutputMidiManager.h"
#include "wrapperlib/src/Params/BaseParameter.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

using Velquin::WrapperLib::OutputMidiManager;
using Velquin::Testing::LogCapture;
using Velquin::Testing::TestEnv;

namespace {

const std::string kControllersFile = std::string(VELQUIN_TEST_DATA_DIR) + "/midi/controllers.prefmidi.xml";

// None of these ids is -1, the value that init actions carry in place of a parameter.
constexpr std::int32_t kCutoff = 5;
constexpr std::int32_t kResonance = 6;
constexpr std::int32_t kMode = 7;  // two items
constexpr std::int32_t kThree = 8; // three items

std::uint32_t Lookup(const std::string& name)
{
    static const std::map<std::string, std::uint32_t> ids = {
        {"Cutoff", kCutoff}, {"Resonance", kResonance}, {"Mode", kMode}, {"Three", kThree}};
    const auto it = ids.find(name);
    // UINT32_MAX is the answer for an unknown name; the "Nope" case below depends on it to get its
    // "bad parameter name" error.
    return it == ids.end() ? UINT32_MAX : it->second;
}

// The live parameters the descriptions name: discrete ones count their items.
Velquin::WrapperLib::ParamInterface* FindParam(std::uint32_t id)
{
    using Velquin::WrapperLib::InternalParam;
    // Static, so the pointers handed to the manager stay valid after the call. All tests share
    // these objects, so a test that changed a value would affect later ones.
    static InternalParam cutoff(kCutoff, "Cutoff", 0, {}, "", 0.5f);
    static InternalParam resonance(kResonance, "Resonance", 0, {}, "", 0.0f);
    static InternalParam mode(kMode, "Mode", 1, {"Off", "On"}, "", 0.0f);
    static InternalParam three(kThree, "Three", 1, {"A", "B", "C"}, "", 0.0f);
    // An id outside the four gives null.
    for (InternalParam* p : {&cutoff, &resonance, &mode, &three})
        if (p->GetId() == id)
            return p;
    return nullptr;
}

// GoogleTest builds a new fixture for each test, so the manager, the files and the log start
// fresh.
class MidiControllerDescriptions : public ::testing::Test
{
protected:
    std::string Write(const std::string& name, const std::string& content) { return mEnv.WriteFile(name, content); }

    TestEnv mEnv;
    // Declared before the manager, hence constructed first: the midi channel is already captured
    // when the manager is created.
    LogCapture mLog{"midi debug\n"};
    OutputMidiManager mManager{FindParam};
};

} // namespace

TEST_F(MidiControllerDescriptions, ReadsDescriptionsActionsAndSelectsTheDefault)
{
    mManager.LoadMIDIControllersFromFile(kControllersFile, Lookup);
    const auto& controllers = mManager.GetControllers();
    // The count also guards the controllers[0] access below, since a failed ASSERT ends the test.
    ASSERT_EQ(controllers.size(), 3u);
    EXPECT_EQ(mManager.GetCurrentControllerName(), "Torvane mkII");

    const OutputMidiManager::ControllerDescription& torvane = mManager.FindController("Torvane mkII");
    // Comparing addresses shows that the lookup returns the stored element, not a copy.
    EXPECT_EQ(&torvane, &controllers[0]);
    // With explicit input names there must be as many as output names, here two of each; a
    // mismatch is one of the errors tested further down.
    EXPECT_EQ(torvane.mMidiNames, (std::vector<std::string>{"Torvane MK2 Out", "Torvane MK2 DAW"}));
    EXPECT_EQ(torvane.mInputNames, (std::vector<std::string>{"Torvane MK2 In", "Torvane MK2 DAW In"}));
    EXPECT_TRUE(torvane.mOpenOutput);
    EXPECT_FALSE(torvane.mSynth);
    EXPECT_EQ(torvane.mFlags, OutputMidiManager::kFlagDisplayValues);

    // Single "action" elements first, then the groups, whatever the file order.
    struct Expected
    {
        // One row holds the fields of one expected action, in the order in which the check lambda
        // compares them.
        OutputMidiManager::ActionType type;
        std::uint32_t version;
        std::int32_t paramId;
        std::uint32_t itemId;
        std::vector<std::uint32_t> items;
        // -1 where the action gives no onvalue. It cannot clash with a real one, because files may
        // only use 0 to 127.
        std::int32_t onValue;
        std::uint32_t ccMode;
    };
    // Rows follow the stored order, not the file order. In the items {3, 0} of the last row, 0 is
    // what an all_items_off entry becomes.
    const Expected params[] = {
        {OutputMidiManager::eSetValue, 1, kCutoff, 20, {}, -1, OutputMidiManager::eCcModeOnlyFromCC},
        {OutputMidiManager::eRPN, 1, kResonance, 0, {}, -1, OutputMidiManager::eCcModeNone},
        {OutputMidiManager::eLcd, 2, kCutoff, 0, {}, -1, OutputMidiManager::eCcModeNone},
        {OutputMidiManager::eSetLed, 2, kCutoff, 10, {}, 127, OutputMidiManager::eCcModeNone},
        {OutputMidiManager::eSetLed, 2, kResonance, 11, {}, -1, OutputMidiManager::eCcModeTransmitFromCC},
        {OutputMidiManager::eSetLed, 2, kMode, 0, {3, 0}, -1, OutputMidiManager::eCcModeNone},
    };
    // Init actions belong to no parameter, hence -1 as paramId in both rows.
    const Expected inits[] = {
        {OutputMidiManager::eSendCurrentValues, 1, -1, 0, {}, -1, OutputMidiManager::eCcModeNone},
        {OutputMidiManager::eSetLed, 2, -1, 12, {}, 0, OutputMidiManager::eCcModeNone},
    };
    auto check = [](const std::vector<OutputMidiManager::ControllerAction>& actions, const Expected* expected,
                    std::size_t count) {
        // Ends the lambda on a size mismatch, so the loop cannot index past the shorter list. The
        // calling test goes on with its next check.
        ASSERT_EQ(actions.size(), count);
        for (std::size_t i = 0; i < count; ++i)
        {
            EXPECT_EQ(actions[i].mType, expected[i].type) << i;
            EXPECT_EQ(actions[i].mVersion, expected[i].version) << i;
            EXPECT_EQ(actions[i].mParamId, expected[i].paramId) << i;
            EXPECT_EQ(actions[i].mItemId, expected[i].itemId) << i;
            EXPECT_EQ(actions[i].mItems, expected[i].items) << i;
            EXPECT_EQ(actions[i].mOnValue, expected[i].onValue) << i;
            EXPECT_EQ(actions[i].mCcMode, expected[i].ccMode) << i;
            // Reading a description leaves the time of the last CC at 0 for each action.
            EXPECT_EQ(actions[i].mLastCcTime, 0) << i;
        }
    };
    check(torvane.mParamActions, params, std::size(params));
    check(torvane.mInitActions, inits, std::size(inits));

    const OutputMidiManager::ControllerDescription& keys = mManager.FindController("Keys");
    EXPECT_EQ(keys.mInputNames, keys.mMidiNames); // no input names: the output names
    EXPECT_TRUE(keys.mSubstr);
    EXPECT_FALSE(keys.mOpenOutput);
    EXPECT_TRUE(keys.mSynth);
    EXPECT_TRUE(keys.mMidiForward);
    EXPECT_EQ(keys.mFlags, 0u); // the last "flags" with the attribute decides

    // The lookup is case-sensitive: "torvane" does not find "Torvane". The result is an empty
    // description rather than an error, with mOpenOutput true, unlike the one made for an unknown
    // default in a later test.
    const OutputMidiManager::ControllerDescription& none = mManager.FindController("torvane mkII");
    EXPECT_EQ(none.mName, "");
    EXPECT_TRUE(none.mMidiNames.empty());
    EXPECT_TRUE(none.mOpenOutput);
    // Selecting an unknown name clears the selection instead of keeping the previous controller.
    mManager.SelectController("unknown");
    EXPECT_EQ(mManager.GetCurrentControllerName(), "");
}

TEST_F(MidiControllerDescriptions, ControllerNamesForTheChoiceParameter)
{
    // Four names come from a file that loads as three controllers, and repeated names are kept. An
    // index into this list is therefore not an index into GetControllers().
    EXPECT_EQ(mManager.ParseControllerNames(kControllersFile),
              (std::vector<std::string>{"Torvane mkII", "Torvane mkII", "Keys", "Torvane mkII"}));

    const std::string none = Write("none.prefmidi.xml", "<rootnode><defaultcontroller name=\"X\"/></rootnode>");
    // A file with no controller gives an empty list and a log line, not an exception, even though
    // its default names one.
    EXPECT_TRUE(mManager.ParseControllerNames(none).empty());
    EXPECT_TRUE(mLog.Contains(none + ": no MIDI controller."));

    const std::string broken = Write("broken.prefmidi.xml", "<rootnode><controller name=");
    // A parse error is logged and swallowed here too, so the caller just gets no names.
    EXPECT_TRUE(mManager.ParseControllerNames(broken).empty());
    EXPECT_TRUE(mLog.Contains(" Error on opening XML file : " + broken));
    EXPECT_TRUE(mManager.ParseControllerNames(mEnv.Path("missing.xml")).empty());

    const std::string noDefault = Write("nodefault.prefmidi.xml", "<rootnode><controller name=\"A\" midiname=\"A\"/></rootnode>");
    // Unlike the files above, this one is well formed and has a controller. Only then does a
    // missing defaultcontroller throw.
    EXPECT_THROW(mManager.ParseControllerNames(noDefault), Velquin::CException);
}

TEST_F(MidiControllerDescriptions, FilesWithoutControllersOrWithAnUnknownDefault)
{
    const std::string none = Write("none.prefmidi.xml", "<rootnode><defaultcontroller name=\"X\"/></rootnode>");
    // With no controller at all, the default "X" is not added to the list either, and nothing is
    // selected.
    mManager.LoadMIDIControllersFromFile(none, Lookup);
    EXPECT_TRUE(mManager.GetControllers().empty());
    EXPECT_EQ(mManager.GetCurrentControllerName(), "");
    EXPECT_TRUE(mLog.Contains(none + ": no output midi config."));

    const std::string unknownDefault =
        Write("default.prefmidi.xml", "<rootnode><defaultcontroller name=\"Ghost\"/>"
                                      "<controller name=\"A\" midiname=\"A port\"/></rootnode>");
    mManager.LoadMIDIControllersFromFile(unknownDefault, Lookup);
    // The unknown default is appended as a description of its own after "A", which makes two.
    ASSERT_EQ(mManager.GetControllers().size(), 2u);
    const OutputMidiManager::ControllerDescription& ghost = mManager.GetControllers().back();
    EXPECT_EQ(ghost.mName, "Ghost");
    EXPECT_TRUE(ghost.mMidiNames.empty());
    // The appended description has no ports and all its switches off, mOpenOutput included, yet it
    // can be selected by name.
    EXPECT_FALSE(ghost.mOpenOutput);
    EXPECT_FALSE(ghost.mSynth || ghost.mSubstr || ghost.mMidiForward);
    EXPECT_EQ(mManager.GetCurrentControllerName(), "Ghost");

    // A file that does not parse empties the list without throwing.
    mManager.LoadMIDIControllersFromFile(Write("broken.prefmidi.xml", "<rootnode"), Lookup);
    // The previous load left two entries and a selection, so this shows that a failed load clears
    // them rather than keeping old data.
    EXPECT_TRUE(mManager.GetControllers().empty());
    EXPECT_EQ(mManager.GetCurrentControllerName(), "");
}

TEST_F(MidiControllerDescriptions, BadDescriptionsThrowAndEmptyTheList)
{
    struct Case
    {
        const char* controller; // the "controller" element (or other content) inside rootnode
        const char* message;    // the start of the exception's text; "" for a standard exception
        // True when a std::logic_error is expected, such as the invalid_argument or out_of_range
        // of the standard number conversions. Their wording depends on the library, so these cases
        // leave the message empty.
        bool standard = false;
    };
    // Messages are compared literally, so spacing and punctuation must match what the manager
    // writes. The onvalue cases 128 and -1 sit just outside the range 0 to 127. A non-numeric
    // version has its own message, while a non-numeric onvalue surfaces as a standard exception,
    // as does itemid 99999999999, which exceeds 32 bits. In the last case "Three" has three items
    // but the list gives two entries, the all_items_off one included.
    const Case cases[] = {
        {"<controller name=\"X\" midiname=\"X\"/><nodefault/>", "Node (defaultcontroller) required not defined "},
        {"<defaultcontroller name=\"X\"/><controller midiname=\"X\"/>", "Attribute (name) required not defined"},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\"/>", "Attribute (midiname) required not defined"},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\" substr=\"1\" inputname=\"I\"/>",
         "FILE : if you're using substr attribute, you can't use inputname."},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"A\" midiname=\"B\" inputname=\"I\"/>",
         "FILE: X : there must be as much midi input names as output names.(or don't give any input name to use the "
         "same as output)."},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\" substr=\"yes\"/>",
         "Invalid argument for attribute substr in node controller: required 0 or 1 instead of : yes"},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><action type=\"blink\" version=\"1\" "
         "param=\"Cutoff\" itemid=\"1\"/></controller>",
         "X: Unknown midi message type 'blink'"},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><action type=\"set_led\" param=\"Cutoff\" "
         "itemid=\"1\"/></controller>",
         "Attribute (version) required not defined"},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><action type=\"set_led\" version=\"abc\" "
         "param=\"Cutoff\" itemid=\"1\"/></controller>",
         "X: Bad version for action node: 'abc'"},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><action type=\"set_led\" version=\"3\" "
         "param=\"Cutoff\" itemid=\"1\"/></controller>",
         "X: Bad version for action node: '3'. Max version is 2"},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><action type=\"lcd\" version=\"1\" "
         "param=\"Cutoff\"/></controller>",
         "X: Action 'lcd' not supported by protocol version 1"},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><action type=\"lcd\" version=\"2\" "
         "init=\"1\"/></controller>",
         "X: lcd action can't be done at init."},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><action type=\"set_led\" version=\"2\" "
         "itemid=\"1\"/></controller>",
         "  X: single action node requires \"init\" or \"param\" attribute.\n  Did you mean \"actions\" instead of "
         "\"action\" ?\n"},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><actions type=\"set_led\" version=\"2\" "
         "param=\"Cutoff\"/></controller>",
         "  X: actions node can't have \"init\" or \"param\" attribute (must be child nodes).\n  Did you mean "
         "\"action\" instead of \"actions\" ?\n"},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><actions type=\"lcd\" version=\"2\">"
         "<init/></actions></controller>",
         "X: lcd or display_value action can't be done at init."},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><action type=\"set_led\" version=\"2\" "
         "param=\"Nope\" itemid=\"1\"/></controller>",
         "X: bad parameter name: Nope"},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><action type=\"lcd\" version=\"2\" "
         "param=\"Cutoff\" onvalue=\"1\"/></controller>",
         "X: lcd: can't have 'onvalue' attribute."},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><action type=\"set_led\" version=\"2\" "
         "param=\"Cutoff\" itemid=\"1\" onvalue=\"128\"/></controller>",
         "X: onvalue must be between 0 and 127."},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><action type=\"set_led\" version=\"2\" "
         "param=\"Cutoff\" itemid=\"1\" onvalue=\"-1\"/></controller>",
         "X: onvalue must be between 0 and 127."},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><action type=\"set_led\" version=\"2\" "
         "param=\"Cutoff\" itemid=\"1\" onvalue=\"loud\"/></controller>",
         "", true},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><action type=\"set_led\" version=\"2\" "
         "param=\"Cutoff\" itemid=\"99999999999\"/></controller>",
         "", true},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><action type=\"set_led\" version=\"2\" "
         "param=\"Cutoff\" itemid=\"1\" transmitfromcc=\"1\" onlyfromcc=\"0\"/></controller>",
         "X: can't have both transmitfromcc and onlyfromcc."},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><action type=\"lcd\" version=\"2\" "
         "param=\"Cutoff\" itemid=\"1\"/></controller>",
         "X: lcd action can't have an itemid attribute or a list of items.'"},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><actions type=\"set_led\" version=\"2\">"
         "<param param=\"Cutoff\" itemid=\"1\"><item itemid=\"2\"/></param></actions></controller>",
         "X: action on param Cutoff: can't have an itemid attribute and a list of items'"},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><action type=\"set_led\" version=\"2\" "
         "param=\"Cutoff\" itemid=\"1\"><item itemid=\"2\"/></action></controller>",
         "X: action on init : can't have an itemid attribute and a list of items'"},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><actions type=\"set_led\" version=\"2\">"
         "<param param=\"Cutoff\"/></actions></controller>",
         "X: action on param Cutoff: must have either an itemid attribute or a list of items'"},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><action type=\"set_led\" version=\"2\" "
         "init=\"1\"/></controller>",
         "X: action on init : must have either an itemid attribute or a list of items'"},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><action type=\"set_led\" version=\"2\" "
         "param=\"Mode\"><item itemid=\"2\" all_items_off=\"1\"/></action></controller>",
         "X: must have EITHER an itemid=Item HW or all_items_off='1' (all others items are off)"},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><action type=\"set_led\" version=\"2\" "
         "param=\"Mode\"><item/></action></controller>",
         "X: must have EITHER an itemid=Item HW or all_items_off='1' (all others items are off)"},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><action type=\"set_led\" version=\"2\" "
         "param=\"Mode\"><item itemid=\"0\"/></action></controller>",
         "X: cannot have itemid=0. You must use all_items_off='1' (all others items are off)"},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><action type=\"set_led\" version=\"2\" "
         "param=\"Mode\"><item all_items_off=\"true\"/></action></controller>",
         "X: noitem=1 is the only syntax enabled with attribute all_items_off"},
        {"<defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\"><action type=\"set_value\" version=\"1\" "
         "param=\"Three\"><item itemid=\"3\"/><item all_items_off=\"1\"/></action></controller>",
         "X: nb items (2) MUST BE EQUAL to param nb items (3)"},
    };
    for (const Case& c : cases)
    {
        // A good description first: a failure discards it too.
        const std::string path = Write("bad.prefmidi.xml", std::string("<rootnode><controller name=\"Good\" midiname=\"G\"/>") +
                                                               c.controller + "</rootnode>");
        // All cases use the same file name, so without the clear a log line from an earlier case
        // could satisfy the path check below.
        mLog.Clear();
        std::string what;
        bool standard = false;
        try
        {
            // If nothing is thrown, what stays empty and standard stays false. A case with a
            // message then fails the text check, and one without fails the standard check, so no
            // missing error goes unnoticed.
            mManager.LoadMIDIControllersFromFile(path, Lookup);
        }
        catch (const Velquin::CException& e)
        {
            // This handler comes first, so a CException is not counted as standard. An exception
            // of neither type leaves the loop and fails the test.
            what = e.what();
        }
        catch (const std::logic_error& e)
        {
            what = e.what();
            standard = true;
        }
        std::string expected = c.message;
        // FILE in a message marks where the manager puts the path. Its four letters are replaced
        // once, so "FILE: X :" becomes the path followed by ": X :".
        const std::size_t file = expected.find("FILE");
        if (file != std::string::npos)
            expected.replace(file, 4, path);
        EXPECT_EQ(standard, c.standard) << c.controller << "\n" << what;
        // rfind with position 0 can match only at the start, so this is a prefix test: what may go
        // on after the expected text. An empty expected text matches anything.
        EXPECT_EQ(what.rfind(expected, 0), 0u) << c.controller << "\n" << what;
        EXPECT_TRUE(mManager.GetControllers().empty()) << c.controller;
        // The selection is cleared together with the list, so no name is left pointing at a
        // discarded controller.
        EXPECT_EQ(mManager.GetCurrentControllerName(), "");
        // The whole exception text is logged as well, so the error is both reported in the log and
        // passed on to the caller.
        EXPECT_TRUE(mLog.Contains("Error when parsing xml file: " + what));
        EXPECT_TRUE(mLog.Contains(" Error on opening XML file : " + path));
    }
}

TEST_F(MidiControllerDescriptions, ItemListsMatchingTheParameterAreAccepted)
{
    // Mode has two items and its first action lists two entries, so the counts agree. The
    // set_led_color action lists only one for Mode; as a parameter action it would be refused, as
    // the list of two for "Three" is above. Its init attribute is empty, yet its presence is
    // enough.
    const std::string path = Write(
        "items.prefmidi.xml",
        "<rootnode><defaultcontroller name=\"X\"/><controller name=\"X\" midiname=\"X\">"
        "<action type=\"set_value\" version=\"1\" param=\"Mode\"><item itemid=\"3\"/><item all_items_off=\"1\"/></action>"
        "<action type=\"set_led_color\" version=\"2\" init=\"\" param=\"Mode\"><item itemid=\"4\"/></action>"
        "<action type=\"set_led\" version=\"2\" param=\"Cutoff\"><item itemid=\"1\"/><item itemid=\"2\"/><item itemid=\"9\"/></action>"
        "</controller></rootnode>");
    mManager.LoadMIDIControllersFromFile(path, Lookup);
    const OutputMidiManager::ControllerDescription& x = mManager.FindController("X");
    // The three actions of the file split into two parameter actions and one init action. The
    // ASSERT protects the indexing below.
    ASSERT_EQ(x.mParamActions.size(), 2u);
    // Entries keep the file order, and all_items_off is stored as 0. That 0 cannot be confused
    // with a real item, because itemid 0 is refused in a file.
    EXPECT_EQ(x.mParamActions[0].mItems, (std::vector<std::uint32_t>{3, 0}));
    // A continuous parameter takes any number of items.
    EXPECT_EQ(x.mParamActions[1].mItems, (std::vector<std::uint32_t>{1, 2, 9}));
    // "init" wins over "param": an init action, whose items are not counted against a parameter.
    ASSERT_EQ(x.mInitActions.size(), 1u);
    EXPECT_EQ(x.mInitActions[0].mType, OutputMidiManager::eSetLedColor);
    // -1 although the element names Mode: the parameter is not kept for an init action.
    EXPECT_EQ(x.mInitActions[0].mParamId, -1);
    EXPECT_EQ(x.mInitActions[0].mItems, (std::vector<std::uint32_t>{4}));
}
