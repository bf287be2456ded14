// The discrete converters: the fixture's wiring (a drag's y, a void press, a constant and a parameter), the
// value of an index by type, the table's edits, the constant, one or two parameters and their writes, and
// every creation error.
#include "RoutingTestSupport.h"

#include "jucevelquinlib/src/actions/DiscreteConverters.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::DiscreteChild;
using JuceVelquinLib::DiscreteParamConverter;
using JuceVelquinLib::DiscreteSignalConverter;
using Lines = std::vector<std::string>;

// Builds converters from XML, calls their slots or changes the parameters bound to them, and
// compares what reaches the output. Converter() does the shared part: it builds a GUI holding one
// converter, connects a SlotRecorder to its output and returns the converter. The recorder keeps a
// received call as text, such as "int(5)", and Take hands the texts over and empties it. Parameter
// values live in mTable and carry over from one build to the next within a test, whereas a
// returned converter is used only until the next build.
class DiscreteConvertersTest : public RoutingFixture
{
protected:
    void SetUp() override
    {
        RoutingFixture::SetUp();
        // Three items sit at 0, 0.5 and 1, so Wave starts on Saw (index 1) and Shape on C (index
        // 2). The XML refers to them by name, the tests set them by id.
        AddParam(5, "Wave", 0.5f).items = {"Sine", "Saw", "Square"};
        AddParam(6, "Shape", 1.0f).items = {"A", "B", "C"};
        // Has no items on purpose: the "not discrete" row of the creation errors needs such a
        // parameter.
        AddParam(7, "Level", 0.5f);
    }
    UI::SmartComponent* C(const std::string& name) const { return Find<UI::SmartComponent>(name); }

    // Builds one converter over the fixture's components, with its output on `recorder`.
    DiscreteSignalConverter* Converter(const std::string& element, SlotRecorder& recorder, const std::string& slot)
    {
        // The element passed in must carry the title "X", since the lookup below goes by it.
        if (!Build(R"(<smartcomponent title="Box" x="0" y="0" w="10" h="10"/>)", "<actions>" + element + "</actions>"))
        {
            // A fatal assertion would need a function returning void, so the failure is recorded
            // and null goes back to the caller.
            ADD_FAILURE() << Error();
            return nullptr;
        }
        auto* converter = Action<DiscreteSignalConverter>("X");
        // The connection is made after the build. For a constant converter this is also the moment
        // its value is sent, so the recorder may already hold a line on return.
        if (converter != nullptr)
            EXPECT_TRUE(converter->ConnectOutputSignal(&recorder, slot));
        return converter;
    }
};

TEST_F(DiscreteConvertersTest, TheFixtureWiresSignalsConstantsAndParametersToItsLabel)
{
    ASSERT_TRUE(BuildFixture("discrete_converters.xml")) << Error();
    UI::SmartComponent& label = *C("Label");
    // The constant came at connection, the parameter's colour once the GUI was built (Wave at Saw).
    EXPECT_EQ(label.GetText(), "second");
    // Wave at 0.5 is index 1, the green entry; 1.0 below is index 2, the red one, and the change
    // alone is enough to send it.
    EXPECT_EQ(label.GetTextColour(), juce::Colour(0xFF00FF00));
    mTable.SetValue(0, 5, 1.0f);
    EXPECT_EQ(label.GetTextColour(), juce::Colour(0xFFFF0000));
    UI::SmartComponent& box = *C("Box");
    // The y of the event, 2, is the index converted; the x plays no part in the text expected.
    box.mouseDrag(MouseEventAt(box, 3, 2));
    EXPECT_EQ(label.GetText(), "two");
    box.mouseDrag(MouseEventAt(box, 3, 1)); // ignored entry
    EXPECT_EQ(label.GetText(), "two");
    // A void press converts every index in turn: the last width stays.
    box.mouseDown(MouseEventAt(box, 3, 3));
    EXPECT_EQ(label.getWidth(), 40);
}

TEST_F(DiscreteConvertersTest, AnIndexGivesTheValueOfItsTypeAndNothingOutsideTheTable)
{
    // `indexes` are converted in the order given, and `sent` lists only the calls that should
    // arrive, so an index that sends nothing leaves no trace in it.
    struct Case
    {
        const char* element;
        const char* slot;
        std::vector<int> indexes;
        Lines sent;
    };
    // In the first row index 1 is ignored, and 2 and -1 are outside the table, which leaves "a"
    // alone. An empty string table instead sends the index itself as text, even a negative one.
    // Colours come out in upper case, and an int of 2.9 is cut to 2.
    const std::vector<Case> cases = {
        {R"(<discrete_signal_converter title="X" type="string"><child string="a"/><child ignore="1"/></discrete_signal_converter>)",
         "string", {0, 1, 2, -1}, {"string(a)"}},
        {R"(<discrete_signal_converter title="X" type="string"/>)", "string", {5, -2}, {"string(5)", "string(-2)"}},
        {R"(<discrete_signal_converter title="X" type="color"><child color="ff102030"/></discrete_signal_converter>)",
         "string", {0}, {"string(FF102030)"}},
        {R"(<discrete_signal_converter title="X" type="int"><child int="2.9"/><child int="-7"/></discrete_signal_converter>)",
         "int", {1, 0}, {"int(-7)", "int(2)"}},
        {R"(<discrete_signal_converter title="X" type="string_int"><child string="s" int="3"/></discrete_signal_converter>)",
         "stringint", {0}, {"stringint(s,3)"}},
        {R"(<discrete_signal_converter title="X" type="int_int"><child int1="1" int2="2"/></discrete_signal_converter>)",
         "intint", {0, 1}, {"intint(1,2)"}},
    };
    for (const Case& c : cases)
    {
        SlotRecorder recorder;
        DiscreteSignalConverter* converter = Converter(c.element, recorder, c.slot);
        ASSERT_NE(converter, nullptr) << c.element;
        // The same slot serves all types; the type decides the signature of the output, which is
        // why each row names the recorder slot to connect.
        for (int index : c.indexes)
            CallSlot<void(int)>(*converter, "Convert", index);
        EXPECT_EQ(recorder.Take(), c.sent) << c.element;
    }
    // ConvertVoid: every entry that is not ignored, in order; nothing on an empty table.
    SlotRecorder recorder;
    auto* all = Converter(R"(<discrete_signal_converter title="X" type="string"><child string="a"/><child ignore="1"/>
                               <child string="c"/></discrete_signal_converter>)", recorder, "string");
    CallSlot<void()>(*all, "ConvertVoid");
    EXPECT_EQ(recorder.Take(), (Lines{"string(a)", "string(c)"}));
    // Unlike Convert, which turns any index into text here, ConvertVoid walks the entries and so
    // has nothing to send.
    auto* none = Converter(R"(<discrete_signal_converter title="X" type="string"/>)", recorder, "string");
    CallSlot<void()>(*none, "ConvertVoid");
    EXPECT_EQ(recorder.Take(), Lines{});
}

TEST_F(DiscreteConvertersTest, AColourNamingAStyleOfTheSkinTakesThatSkinsColour)
{
    // Both skins define a style of the same name, and only the __SKIN__ constant differs between
    // the two builds, so the colour found shows which skin was consulted.
    for (const char* skin : {"dark", "light"})
    {
        ASSERT_TRUE(Build(R"(<smartcomponent title="Label" x="0" y="0" w="10" h="10"/>)",
                          std::string(R"(<lookandfeel><skin name="dark"><style name="wave" color="112233"/></skin>
                                         <skin name="light"><style name="wave" color="AABBCC"/></skin></lookandfeel>
                                         <constants><string name="__SKIN__" value=")") + skin + R"("/></constants>
                                         <actions><discrete_signal_converter title="X" type="color">
                                           <child color="wave"/><child color="FF010203"/>
                                         </discrete_signal_converter></actions>)"))
            << Error();
        // The style is already resolved in the table, before any conversion. Its six digits gain
        // an opaque alpha, 112233 becoming FF112233, while a value that names no style is kept as
        // it is.
        const auto& table = Action<DiscreteSignalConverter>("X")->GetTable();
        EXPECT_EQ(table[0].colour, std::string(skin) == "dark" ? "FF112233" : "FFAABBCC");
        EXPECT_EQ(table[1].colour, "FF010203");
    }
}

TEST_F(DiscreteConvertersTest, ChangeChildValueEditsTheTableSilentlyAndIgnoresAnIndexOutsideIt)
{
    // A refused edit sends nothing, so the log is the only place where it can be seen.
    LogCapture log("gui debug\n");
    SlotRecorder recorder;
    auto* texts = Converter(R"(<discrete_signal_converter title="X" type="string"><child string="a"/></discrete_signal_converter>)",
                            recorder, "string");
    // The new value comes first and the index second. With two ints, as further down, swapping
    // them would still compile.
    CallSlot<void(const std::string&, int)>(*texts, "ChangeChildValue", std::string("b"), 0);
    for (int index : {1, -1})
        CallSlot<void(const std::string&, int)>(*texts, "ChangeChildValue", std::string("z"), index);
    EXPECT_EQ(recorder.Take(), Lines{});
    EXPECT_TRUE(log.Contains("ChangeChildValue: no child -1 in X"));
    // Converting index 0 shows both that the edit took effect and that the two refused ones did
    // not touch the entry.
    CallSlot<void(int)>(*texts, "Convert", 0);
    EXPECT_EQ(recorder.Take(), Lines{"string(b)"});
    auto* ints = Converter(R"(<discrete_signal_converter title="X" type="int"><child int="1"/></discrete_signal_converter>)",
                           recorder, "int");
    CallSlot<void(int, int)>(*ints, "ChangeChildValue", 9, 0);
    // Index 3 is past the single entry; the 9 written just before must be what Convert sends.
    CallSlot<void(int, int)>(*ints, "ChangeChildValue", 9, 3);
    CallSlot<void(int)>(*ints, "Convert", 0);
    EXPECT_EQ(recorder.Take(), Lines{"int(9)"});
    auto* pairs = Converter(R"(<discrete_signal_converter title="X" type="int_int"><child int1="1" int2="1"/></discrete_signal_converter>)",
                            recorder, "intint");
    UI::SignalSlotEntry entry;
    // A pair has no single value to replace, and the slot is not offered at all for this type.
    EXPECT_FALSE(pairs->GetSlot("ChangeChildValue", entry));
}

TEST_F(DiscreteConvertersTest, AConstantIsDeliveredOnEachOutputConnection)
{
    SlotRecorder recorder;
    // The returned pointer is not needed: the value was delivered while Converter() made the
    // connection. Constant 1 picks the second entry, 5.
    Converter(R"(<discrete_constant_converter title="X" type="int" constant="1"><child int="4"/><child int="5"/></discrete_constant_converter>)",
              recorder, "int");
    EXPECT_EQ(recorder.Take(), Lines{"int(5)"});
    // Equal to the count: accepted, silent; an empty string table says "0".
    Converter(R"(<discrete_constant_converter title="X" type="int" constant="1"><child int="4"/></discrete_constant_converter>)",
              recorder, "int");
    EXPECT_EQ(recorder.Take(), Lines{});
    // With no entries the constant is handled like any index of an empty string table, so 0 is
    // sent as text.
    Converter(R"(<discrete_constant_converter title="X" type="string" constant="0"/>)", recorder, "string");
    EXPECT_EQ(recorder.Take(), Lines{"string(0)"});
}

TEST_F(DiscreteConvertersTest, OneOrTwoParametersGiveTheirItemsAndEachWriteIsOneGesture)
{
    SlotRecorder recorder;
    // No children are given, so the texts are the parameter's own items.
    auto* names = dynamic_cast<DiscreteParamConverter*>(
        Converter(R"(<discrete_param_converter title="X" type="string" param="Wave"/>)", recorder, "string"));
    ASSERT_NE(names, nullptr);
    // Sends for the current value, 0.5, which is Saw; the change on the next line sends by itself.
    names->ConvertParams();
    mTable.SetValue(0, 5, 1.0f); // the last item, not past it
    EXPECT_EQ(recorder.Take(), (Lines{"string(Saw)", "string(Square)"}));
    // The change above must not count among the writes checked below.
    mTable.journal.clear();
    CallSlot<void(int)>(*names, "SetParamValue", 0);
    CallSlot<void()>(*names, "SetParamValue_1");
    // The items end at index 2, so 3 is refused without even opening a gesture; the journal holds
    // two gestures for three calls. Item 1 of three is written as 1 / 2 = 0.5.
    CallSlot<void(int)>(*names, "SetParamValue", 3);
    EXPECT_EQ(mTable.journal, (Lines{"begin 5", "set 5 0 notify", "end 5", "begin 5", "set 5 0.5 notify", "end 5"}));
    // Drops what the writes above sent, as the same recorder serves the next converter and is
    // expected to be empty there.
    recorder.Take();

    auto* pairs = dynamic_cast<DiscreteParamConverter*>(Converter(
        R"(<discrete_param_converter title="X" type="int_int" param="Wave" param2="Shape" signal_on_param_changed="0">
             <child int1="1" int2="10"/><child int1="2" int2="20"/><child int1="3" int2="30"/></discrete_param_converter>)",
        recorder, "intint"));
    ASSERT_NE(pairs, nullptr);
    // With signal_on_param_changed at 0 neither this call nor the change of Shape may send; only
    // the explicit slot does.
    pairs->InitAfterAllGUILoaded();
    mTable.SetValue(0, 6, 0.0f);
    EXPECT_EQ(recorder.Take(), Lines{});
    CallSlot<void()>(*pairs, "ConvertAndSignalParam");
    // Each parameter picks its own entry: Wave, left at 0.5 by SetParamValue_1, takes int1 of
    // entry 1, and Shape, now at 0, takes int2 of entry 0.
    EXPECT_EQ(recorder.Take(), Lines{"intint(2,10)"});
    // Two parameters and another type: never.
    auto* other = dynamic_cast<DiscreteParamConverter*>(
        Converter(R"(<discrete_param_converter title="X" type="int" param="Wave" param2="Shape"/>)", recorder, "int"));
    ASSERT_NE(other, nullptr);
    // The build accepts this combination; it is the conversion that stays silent.
    other->ConvertParams();
    EXPECT_EQ(recorder.Take(), Lines{});
}

TEST_F(DiscreteConvertersTest, EveryCreationErrorHasItsText)
{
    // The texts are compared whole, so their prefixes and spacing count too. "big constant" is the
    // other side of the limit met in the constant test: with one child 1 is accepted and 2 is
    // refused. "count differs" sets one child against the three items of Wave.
    const std::vector<BrokenGui> cases = {
        {"no type", R"(<discrete_signal_converter title="D"/>)", "Attribute (type) required not defined"},
        {"bad type", R"(<discrete_signal_converter title="D" type="float"/>)", "[discrete_signal_converter] Unknown type float"},
        {"param bad type", R"(<discrete_param_converter title="D" param="Wave" type="x"/>)",
         "[discrete_param_converter] Unknown type x"},
        {"bad child", R"(<discrete_signal_converter title="D" type="int"><item/></discrete_signal_converter>)",
         "[discrete_signal_converter] Unknown node item"},
        {"ignored with value", R"(<discrete_signal_converter title="D" type="int"><child ignore="1" int="2"/></discrete_signal_converter>)",
         "[discrete_signal_converter] ignored child can't have a value.D"},
        {"missing value", R"(<discrete_signal_converter title="D" type="int_int"><child int1="2"/></discrete_signal_converter>)",
         "Attribute (int2) required not defined"},
        {"no constant", R"(<discrete_constant_converter title="D" type="int"/>)", "Attribute (constant) required not defined"},
        {"big constant", R"(<discrete_constant_converter title="D" type="int" constant="2"><child int="1"/></discrete_constant_converter>)",
         ": attribute constant too big: 2 (max 1)"},
        {"unknown signal", R"(<discrete_signal_converter title="D" type="int" src="A" signal="Nope"/>)",
         "this signal is not registered: Nope"},
        {"string signal", R"(<discrete_signal_converter title="D" type="int" src="A" signal="MouseDown"/>)",
         "Cannot connect signal MouseDown from component  (A) to discrete converter (D)"},
        {"src alone", R"(<discrete_signal_converter title="D" type="int" src="A"/>)",
         "[discrete converter] can't have attribute src without attribute signal."},
        {"unknown src", R"(<discrete_signal_converter title="D" type="int" src="Z" signal="x"/>)",
         "Connector src (Z) not found on component or listener"},
        {"slot alone", R"(<discrete_signal_converter title="D" type="int" slot="SetWidth"/>)",
         "[discrete converter] can't have attribute dest without attribute slot."},
        {"wrong slot", R"(<discrete_signal_converter title="D" type="int" dest="A" slot="SetText"/>)",
         "Cannot connect discrete converter (D) to slot SetText for component (A)"},
        {"count differs", R"(<discrete_param_converter title="D" type="int" param="Wave"><child int="1"/></discrete_param_converter>)",
         "IViewControlled - The parameter Wave(attached to None) have 3 discrete values but this not match to the "
         "component nb values (1)"},
        {"not discrete", R"(<discrete_param_converter title="D" type="int" param="Level"/>)",
         "IViewControlled - The parameter Level(attached to None) should be discrete but isn't, maybe you forgot to "
         "assign an item list for this parameter."},
    };
    // ErrorOf takes only the actions, so the components and parameters that a row names have to
    // come from the fixture.
    for (const BrokenGui& c : cases)
        EXPECT_EQ(ErrorOf(c.actions), c.error) << c.label;
}

} // namespace
} // namespace Velquin::Testing
