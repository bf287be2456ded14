// Processors, constants, and the parameters every instrument gets whether its description lists them.
#include "basictools/SysPaths.h"
#include "DescriptionTestSupport.h"

using namespace Velquin::WrapperLib;
using Velquin::Testing::Description;
using Velquin::Testing::DescriptionTest;

namespace {

// The processor carries no is_main attribute. Putting the string in a description twice is enough
// to provoke the duplicate-name error.
const std::string kProcessor = "<processor instance=\"Main\" libname=\"Engine\" libpath=\"x\" libpath64=\"/engines\"/>";

// The attributes are pasted directly behind the version attribute, so a non-empty value must begin
// with a space, as " pelmira_params=\"1\"" does.
std::string Root(const std::string& body, const std::string& attributes = std::string())
{
    return "<rootnode version=\"1.0.0\"" + attributes + ">" + body + "</rootnode>";
}

// Each test writes small descriptions, loads them through Read and looks at the descriptors and
// the log. A test that loads several independent descriptions calls Reset between them, because
// the loaded descriptors live in process-wide singletons and not in the fixture.
class Reserved : public DescriptionTest
{
protected:
    int Read(const std::string& text, const std::string& name = std::string(), std::uint32_t index = 0,
             std::vector<std::string> controllers = {})
    {
        // Cleared before each load, so that a LoggedError check can only be met by a message of
        // the load just made.
        mLog->Clear();
        // Without a name the files are called r0.xml, r1.xml and so on. Results are cached by
        // path, so a repeated name within a test could return the earlier result instead of
        // reading the new text.
        return Load(WriteDescription(name.empty() ? "r" + std::to_string(mCount++) + ".xml" : name, text), index,
                    std::move(controllers));
    }
    void Reset()
    {
        // Both singletons go together: parameters refer to processors by index, so old parameters
        // beside a new processor list would point at the wrong entries. The log is left alone
        // here.
        ProcessorDescriptors::Destroy();
        InstrumentParamDescArray::Destroy();
    }
    std::vector<std::string> InternalNames()
    {
        // The names keep the descriptors' order, so an index into the result is also the
        // parameter's internal position.
        std::vector<std::string> names;
        for (const ParamDescriptor& d : Instrument().mInternalParamDescriptors)
            names.push_back(d.mName);
        return names;
    }
    int mCount = 0;
};

} // namespace

TEST_F(Reserved, DescriptionMayDefineTheFirstMandatoryParameters)
{
    ASSERT_EQ(Read(Description("", "<param name=\"CPU\" notsetmodified=\"0\"/>"), "", 0, {"Pad One", "Pad Two"}),
              ContentLoader::kRead)
        << AllLog();
    // Defining a mandatory parameter is reported as an error but does not fail the load, which has
    // already returned kRead above.
    EXPECT_TRUE(LoggedError("Internal parameter CPU is automatically added on the ContentLoader - please remove it "
                            "from the param xml file"));
    const std::vector<std::string> names = InternalNames();
    // The reader must see that CPU is there and not add a second one.
    EXPECT_EQ(std::count(names.begin(), names.end(), "CPU"), 1);
    // A CPU added by the reader is not saved in the state, so this flag shows that the
    // description's descriptor was kept.
    EXPECT_TRUE(Named("CPU").mFlags.test(kSavedInState)); // the description's own settings
    // The controller names handed to Load become the menu's items; with an empty list the menu
    // holds the single item "None".
    EXPECT_EQ(Named("MIDI Controller").mItemList->mItemNames, (std::vector<std::string>{"Pad One", "Pad Two"}));
    // CPU from the description, the four that complete the first group, then the seven others: 12,
    // the same total as when the reader adds them all.
    EXPECT_EQ(names.size(), 1u + 4u + 7u);
}

TEST_F(Reserved, MappedParametersWithPelmiraParams)
{
    ASSERT_EQ(Read(Root(kProcessor + "<vst/><internal/>", " pelmira_params=\"1\"")), ContentLoader::kRead) << AllLog();
    const std::vector<std::string> names = InternalNames();
    // The 12 mandatory parameters plus 20 mapped and 20 hardware-mapped ones. They are inserted
    // after the first five, so __Mapped__ takes 5 to 24, __HW_Mapped__ 25 to 44, and the remaining
    // seven 45 to 51.
    ASSERT_EQ(names.size(), 52u);
    EXPECT_EQ(names[5], "__Mapped__0");
    EXPECT_EQ(names[24], "__Mapped__19");
    EXPECT_EQ(names[25], "__HW_Mapped__0");
    const ParamDescriptor& mapped = Named("__HW_Mapped__19");
    EXPECT_TRUE(mapped.mIsMappingParam);
    EXPECT_EQ(mapped.mDefaultValue.GetSize(), 4u);
    EXPECT_EQ(mapped.mDefaultValue.GetData()[0], 0xFF);
}

TEST_F(Reserved, OtherInstrumentsTakeTheMainProcessorsAndNoHelpers)
{
    // Instrument 0 has to be loaded first and must not be reset, since instrument 1 takes its
    // processors from it.
    ASSERT_EQ(Read(Description("<param name=\"A\"/>")), ContentLoader::kRead);
    // Neither processor listed here is called Main, yet parameter B asks for Main. The load can
    // only succeed if the name is looked up among instrument 0's processors.
    const std::string other = "<rootnode version=\"2.0.0\"><processor instance=\"Other\" libname=\"O\" libpath=\"x\" "
                              "libpath64=\"/o\"/><processor instance=\"Else\" libname=\"E\" libpath=\"x\" "
                              "libpath64=\"/e\"/><vst><param name=\"B\" processor_instance=\"Main\"/></vst>"
                              "<internal/></rootnode>";
    // Its own processors are not read: the main one is the main instrument's.
    ASSERT_EQ(Read(other, "", 1), ContentLoader::kRead) << AllLog();
    EXPECT_EQ(Instrument(1).mVstParamDescriptors.at(0).mProcessorInstanceIdx, 0);

    const InstrumentParamDesc& instrument = Instrument(1);
    // One own parameter and the 80 reserved ones: 16 program changes, 15 browsing controls, 48 MPE
    // parameters and one global brightness.
    EXPECT_EQ(instrument.mVstParamDescriptors.size(), 1u + 80u);
    // All bits set means that this instrument has no MIDI CC helpers.
    EXPECT_EQ(instrument.mFirstMIDIHelper, ~std::uint32_t{0});
    EXPECT_EQ(ProcessorDescriptors::Instance().GetDescriptors().size(), 1u);
    // Only the main instrument gets the helpers, 16 channels x 130 controllers = 2080.
    EXPECT_EQ(Instrument(0).mVstParamDescriptors.size(), 1u + 80u + 2080u);
}

TEST_F(Reserved, TavikDescriptionHasUnusedPresetSteps)
{
    // The file name is what selects this case, so it is given explicitly instead of taking the
    // next generated one.
    ASSERT_EQ(Read(Description(""), "Tavik.xml"), ContentLoader::kRead);
    // With no own parameters the 16 program changes fill 0 to 15 and browsing starts at 16. Steps
    // 10 and 11 are normally "Previous Preset" and "Next Preset"; the positions stay occupied, so
    // later parameters do not shift.
    EXPECT_EQ(Vst(16 + 10).mName, "Unused");
    EXPECT_EQ(Vst(16 + 11).mName, "Unused2");
}

TEST_F(Reserved, KeyboardNotesComeAsAWholeSet)
{
    std::string notes;
    // The names count from 1 to 128, not from 0 to 127.
    for (int i = 1; i <= 128; ++i)
        notes += "<param name=\"KeyboardNote" + std::to_string(i) + "\"/>";
    ASSERT_EQ(Read(Description("", notes + "<param name=\"PresetLoading\"/>")), ContentLoader::kRead) << AllLog();
    const ParamDescriptor& presetLoading = Named("PresetLoading");
    // The description sets no flags on PresetLoading, so these come from the reader, which
    // recognises the name.
    EXPECT_FALSE(presetLoading.mFlags.test(kSavedInState) || presetLoading.mFlags.test(kSavedInPreset));
    EXPECT_TRUE(presetLoading.mFlags.test(kIgnoreOnLoad));

    Reset();
    const std::string path = WriteDescription("notes.xml", Description("", "<param name=\"KeyboardNote1\"/><param name=\"KeyboardNote3\"/>"));
    // Load is called directly because the path is needed for the message below, so the log has to
    // be cleared by hand.
    mLog->Clear();
    EXPECT_EQ(Load(path), ContentLoader::kFailed);
    EXPECT_TRUE(LoggedError("[XML] One parameter KeyboardNote is defined - 128 need to be defined to handle the "
                            "keyboard gui automatically"));
    EXPECT_TRUE(LoggedError("[XML] CheckVelquinMandatoryParameterDescriptors failed, exit." + path));
    // A failed load leaves no parameters behind, not even those parsed before the check failed.
    EXPECT_TRUE(Instrument().mVstParamDescriptors.empty());
}

TEST_F(Reserved, Processors)
{
    // The main processor is deliberately the second one, so that index 1 below cannot be a default
    // of 0.
    const std::string two = "<processor instance=\"A\" libname=\"a\" libpath=\"x\" libpath64=\"/l\"/>"
                            "<processor instance=\"B\" libname=\"b\" libpath=\"x\" libpath64=\"Velquin\\Engines\" "
                            "is_main=\"1\"/>";
    ASSERT_EQ(Read(Root(two + "<vst><param name=\"P\"/></vst><internal/>")), ContentLoader::kRead) << AllLog();
    EXPECT_EQ(Named("P").mProcessorInstanceIdx, 1);
    // An absolute folder is used as it is: "/l", the library name "a" and the suffix ".so" give
    // "/l/a.so".
    EXPECT_EQ(ProcessorDescriptors::Instance().GetDescriptors()[0].mLibraryPath, "/l/a.so");
    // A relative engine folder lies in the program-data folder.
    std::string programData;
    ASSERT_TRUE(Velquin::GetKnownFolderPath(Velquin::KnownFolder::ProgramData, programData));
    // The backslash of the description has become a slash as well.
    EXPECT_EQ(ProcessorDescriptors::Instance().GetDescriptors()[1].mLibraryPath,
              programData + "/Velquin/Engines/b.so");

    Reset();
    // With two processors and no is_main there is nothing to choose by, so P, which names no
    // processor, cannot be bound and the load fails.
    const std::string noMain = "<processor instance=\"A\" libname=\"a\" libpath=\"x\" libpath64=\"/l\"/>"
                               "<processor instance=\"B\" libname=\"b\" libpath=\"x\" libpath64=\"/l\"/>";
    EXPECT_EQ(Read(Root(noMain + "<vst><param name=\"P\"/></vst><internal/>")), ContentLoader::kFailed);
    EXPECT_TRUE(LoggedError("ProcessorDescriptors: main processor not found."));
    EXPECT_TRUE(LoggedError("Attribute (processor_instance) required not defined"));

    Reset();
    // A lone processor is the fallback even when it says it is not the main one; its mIsMain stays
    // false all the same.
    const std::string notMain = "<processor instance=\"A\" libname=\"a\" libpath=\"x\" libpath64=\"/l\" is_main=\"0\"/>";
    ASSERT_EQ(Read(Root(notMain + "<vst><param name=\"P\"/></vst><internal/>")), ContentLoader::kRead) << AllLog();
    EXPECT_FALSE(ProcessorDescriptors::Instance().GetDescriptors()[0].mIsMain);
    EXPECT_EQ(Named("P").mProcessorInstanceIdx, 0);

    Reset();
    EXPECT_EQ(Read(Root(kProcessor + kProcessor + "<vst/><internal/>")), ContentLoader::kFailed);
    EXPECT_TRUE(LoggedError("Duplicate processor name Main"));
    Reset();
    // The path is built from libpath64, but libpath is still required.
    EXPECT_EQ(Read(Root("<processor instance=\"A\" libname=\"a\" libpath64=\"/l\"/><vst/><internal/>")),
              ContentLoader::kFailed);
    EXPECT_TRUE(LoggedError("Attribute (libpath) required not defined"));
}

TEST_F(Reserved, Constants)
{
    // The second k is skipped because of ignore-if-exists, so k stays 2 and g is 2*2 = 4. A digit
    // is allowed after the first character, as in x1. Only the first constants node is read:
    // "oops" in the second would not evaluate.
    const std::string constants = "<constants><double name=\"k\" value=\"2\"/><double name=\"k\" value=\"5\" "
                                  "ignore-if-exists=\"1\"/><double name=\"g\" value=\"2*k\"/>"
                                  "<string name=\"txt\" value=\"hello\"/><double name=\"x1\" value=\"0\"/></constants>"
                                  "<constants><double name=\"ignored\" value=\"oops\"/></constants>";
    ASSERT_EQ(Read(Description("<block name=\"B\" nbblock=\"g\"><param name=\"P\"/></block>", "", constants)),
              ContentLoader::kRead)
        << AllLog();
    // Four blocks with one parameter each. Had the second k won, g would be 10 and there would be
    // ten.
    EXPECT_EQ(Instrument().mVstParamDescriptors.size(), 4u + 80u + 2080u);

    struct Case
    {
        std::string constants, message, logged = std::string();
    };
    // A repeated name counts as a substring of itself, hence "k vs k". A string constant is
    // unknown to numeric expressions, even when its text is a number.
    const Case cases[] = {
        {"<double name=\"k\" value=\"2\"/><double name=\"k\" value=\"3\"/>",
         "Conflict in constant names (one is a substring of the other): k vs k "},
        {"<string name=\"t\" value=\"2\"/><double name=\"d\" value=\"t\"/>", "Unknown character in expression t"},
        {"<double name=\"1x\" value=\"2\"/>", "Constants can't begin with a '-' or a number: 1x"},
        {"<double name=\"-x\" value=\"2\"/>", "Constants can't begin with a '-' or a number: -x"},
        {"<int name=\"k\" value=\"2\"/>", "[Param XML] Couldn't parse constants node.",
         "[XML] Constants Node not supported in param xml: int title = k"},
        {"<double value=\"2\"/>", "Attribute (name) required not defined"},
    };
    for (const Case& c : cases)
    {
        // Every case starts without the constants and descriptors of the one before.
        Reset();
        EXPECT_EQ(Read(Description("", "", "<constants>" + c.constants + "</constants>")), ContentLoader::kFailed);
        EXPECT_TRUE(LoggedError(" : " + c.message)) << c.message << "\n" << AllLog();
        EXPECT_TRUE(LoggedError(c.logged)) << c.logged;
    }
}

TEST_F(Reserved, ReservedHostControllersLoseTheirHostFlags)
{
    ASSERT_EQ(Read(Description("<param name=\"Gain\"/><param name=\"VST3_CtrlModWheel\"/><param name=\"PluginEnabled\"/>")),
              ContentLoader::kRead)
        << AllLog();
    const ParamDescriptor& wheel = Named("VST3_CtrlModWheel");
    // An ordinary host parameter has flag 1 and can be assigned to MIDI; a name reserved for a
    // host controller loses both.
    EXPECT_EQ(wheel.mVstFlags, 0);
    EXPECT_FALSE(wheel.mMidiAssignable);
    // The two ones differ in meaning: the key is the modulation wheel's controller number, the
    // value is the parameter's position behind Gain.
    EXPECT_EQ(Instrument().mSteinbergIdToVstIndex.at(1), 1);
    // The deprecated parameter is only reported; the load succeeds.
    EXPECT_TRUE(LoggedError("Deprecated mandatory parameter PluginEnabled found in xml parameters file"));
}
