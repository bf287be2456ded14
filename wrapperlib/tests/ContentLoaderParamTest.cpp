// The "param" element: every attribute's default, effect and rule.
#include "DescriptionTestSupport.h"
#include "jucevelquinlib/src/Samples/FilePathIndexer.h"
#include "jucevelquinlib/src/Samples/ISamplesManager.h"

#include <cstring>
#include <functional>
#include <limits>

using namespace Velquin::WrapperLib;
using Velquin::Testing::Description;
using Velquin::Testing::DescriptionTest;

namespace {

// The default's raw bytes, copied out so that a row can compare size and content with one vector:
// a length that differs fails as surely as a wrong byte.
std::vector<std::uint8_t> DefaultBytes(const ParamDescriptor& d)
{
    return std::vector<std::uint8_t>(d.mDefaultValue.GetData(), d.mDefaultValue.GetData() + d.mDefaultValue.GetSize());
}

// One row of a test table: fragments of XML that Run builds into a whole description, and what
// must come of loading it. A row expects either an error or a success, never both, so rows with an
// error text pass nullptr for check.
struct ParamCase
{
    // Shown through SCOPED_TRACE, so a failure inside the shared loop or in a check tells which
    // row it came from.
    const char* what;
    std::string vst;      // the host parameters
    std::string internal; // the internal parameters
    std::string error;    // empty: the read succeeds and check runs on parameter "P"
    // May be empty, as it is when built from nullptr. Calling an empty std::function throws, so
    // Run tests it first.
    std::function<void(const ParamDescriptor&)> check;
    // Last and with a default value, so that the rows needing no constants can simply leave it out
    // of their braces.
    std::string before = std::string(); // constants and item lists
};

// Turns each test into a table of ParamCase rows. Every row gets its own load with fresh
// descriptor tables and an empty log, so rows do not depend on each other or on their order.
class ParamNode : public DescriptionTest
{
protected:
    // Loads each row's description in turn. A row with an error text must fail and log that text;
    // any other must load, and its check then gets the descriptor found under the name "P". A row
    // with a check must therefore declare a parameter of that name.
    void Run(const std::vector<ParamCase>& cases)
    {
        int n = 0;
        for (const ParamCase& c : cases)
        {
            SCOPED_TRACE(c.what);
            // Nearly all rows declare the same name "P". Both tables are emptied before each load,
            // so that Named cannot hand a check the descriptor of an earlier row.
            Velquin::WrapperLib::ProcessorDescriptors::Destroy();
            Velquin::WrapperLib::InstrumentParamDescArray::Destroy();
            // Without this, an error logged by an earlier row could satisfy LoggedError for this
            // one.
            mLog->Clear();
            // The counter gives each row its own file (param0.xml, param1.xml and so on). The
            // loader caches by path, so a reused name could bring back the previous row's content.
            const std::string path =
                WriteDescription("param" + std::to_string(n++) + ".xml", Description(c.vst, c.internal, c.before));
            const int result = Load(path);
            if (!c.error.empty())
            {
                // EXPECT rather than ASSERT: a wrong result still lets the log be examined, and
                // the rows after this one still run.
                EXPECT_EQ(result, ContentLoader::kFailed);
                EXPECT_TRUE(LoggedError(" : " + c.error)) << "expected: " << c.error << "\n" << AllLog();
                continue;
            }
            // ASSERT leaves Run at once, so the remaining rows are skipped. After a failed load
            // there is no "P" that a check could rely on.
            ASSERT_EQ(result, ContentLoader::kRead) << AllLog();
            if (c.check)
                c.check(Named("P"));
        }
    }
};

} // namespace

// What a parameter gets when attributes are left out, and which attributes override each other.
// Host and internal parameters start from different defaults, so each kind has its own row with
// nothing but a name. A processor_instance that names no known processor stops the load.
TEST_F(ParamNode, DefaultsOfHostAndInternalParameters)
{
    Run({
        {"host parameter with only a name", "<param name=\"P\"/>", "", "",
         [](const ParamDescriptor& d) {
             // A host parameter is automatable unless told otherwise: this is the flag value 1
             // that the rows on automatable and bypass change or extend.
             EXPECT_EQ(d.mVstFlags, 1);
             EXPECT_TRUE(d.mMidiAssignable);
             EXPECT_FALSE(d.mMappable);
             EXPECT_FALSE(d.mMapAssignable);
             // With no default given, the value is the middle of the normalised range, not its
             // minimum; the reset value is the same 0.5.
             EXPECT_FLOAT_EQ(d.mDefaultValue.GetFloat(), 0.5f);
             EXPECT_FLOAT_EQ(d.mResetValueNorm, 0.5f);
             EXPECT_FLOAT_EQ(d.mMapping.mMin, 0.f);
             EXPECT_FLOAT_EQ(d.mMapping.mMax, 1.f);
             // Both the engine's name and the displayed name fall back to the name attribute.
             EXPECT_EQ(d.mProcessorParamName, "P");
             EXPECT_EQ(d.mDisplayName, "P");
             EXPECT_TRUE(d.mTransmittedToProcessor);
             EXPECT_EQ(d.mProcessorInstanceIdx, 0);
             EXPECT_TRUE(d.mFlags.test(kSavedInState) && d.mFlags.test(kSavedInPreset));
             EXPECT_FLOAT_EQ(d.mRpnScaleFactor, 1.f);
         }},
        {"internal parameter with only a name", "", "<param name=\"P\"/>", "",
         [](const ParamDescriptor& d) {
             // The same element among the internal parameters carries no host flag and cannot be
             // assigned to MIDI.
             EXPECT_EQ(d.mVstFlags, 0);
             EXPECT_FALSE(d.mMidiAssignable);
         }},
        {"texts and unit", "<param name=\"P\" display_name=\"Pretty\" text_desc=\"Help\" unit=\"noUnit\"/>", "", "",
         [](const ParamDescriptor& d) {
             EXPECT_EQ(d.mDisplayName, "Pretty");
             EXPECT_EQ(d.mTextDesc, "Help");
             // The word "noUnit" is a marker for having no unit; it is not kept as text to
             // display.
             EXPECT_EQ(d.mUnit, "");
         }},
        {"untransmitted parameter has no engine name",
         "<param name=\"P\" transmittedtoprocessor=\"0\" processor_paramname=\"eng\"/>", "", "",
         [](const ParamDescriptor& d) {
             // Switching transmission off wins over an explicit engine name: "eng" is dropped, not
             // stored.
             EXPECT_FALSE(d.mTransmittedToProcessor);
             EXPECT_EQ(d.mProcessorParamName, "");
         }},
        {"DONT_TRANSMIT_TO_ENGINE still works", "<param name=\"P\" processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"/>",
         "", "",
         [](const ParamDescriptor& d) {
             // The reserved name switches transmission off by itself. Unlike the row above, the
             // name stays in the descriptor, so code must test mTransmittedToProcessor and not
             // whether the name is empty.
             EXPECT_FALSE(d.mTransmittedToProcessor);
             EXPECT_EQ(d.mProcessorParamName, "DONT_TRANSMIT_TO_ENGINE");
         }},
        {"unknown processor", "<param name=\"P\" processor_instance=\"Other\"/>", "", "Processor name not defined Other",
         nullptr},
        {"rpnscalefactor 0 is ignored", "<param name=\"P\" rpnscalefactor=\"0\" singleid=\"7\" vstunitid=\"3\"/>", "",
         "",
         [](const ParamDescriptor& d) {
             // A factor of 0 does not replace the default, so 1 remains; the other attributes of
             // the element are still read.
             EXPECT_FLOAT_EQ(d.mRpnScaleFactor, 1.f);
             EXPECT_EQ(d.mSingleId, 7);
             EXPECT_EQ(d.mVstUnitId, 3);
         }},
        {"stream", "<param name=\"P\" stream=\"2\"/>", "", "",
         [](const ParamDescriptor& d) {
             // The one attribute does two things: its presence marks the parameter as a stream and
             // its value is the index.
             EXPECT_TRUE(d.mIsStream);
             EXPECT_EQ(d.mStreamIndex, 2u);
         }},
        {"singleid not a number", "<param name=\"P\" singleid=\"x\"/>", "", "invalid stoi argument", nullptr},
    });
}

// Parameters whose value is a block of bytes, allowed only among the internal ones. An initial
// value is a float unless datainittype says "byte", so 6 bytes are refused for floats (one cell of
// 4 and 2 left over) but accepted for bytes. For is_macro_name_param the mere presence counts:
// even "0" is refused on a parameter without datasize.
TEST_F(ParamNode, DataParameters)
{
    Run({
        {"data on a host parameter", "<param name=\"P\" datasize=\"4\"/>", "", "Param Data not allowed in vst params P",
         nullptr},
        {"zeros without an initial value", "", "<param name=\"P\" datasize=\"8\"><item text=\"a\"/></param>", "",
         [](const ParamDescriptor& d) {
             EXPECT_EQ(DefaultBytes(d), std::vector<std::uint8_t>(8, 0));
             EXPECT_FALSE(d.mIsDiscrete); // items of a data parameter are not read
         }},
        {"float initial value in every cell", "", "<param name=\"P\" datasize=\"2*4\" datainitval=\"1.5\"/>", "",
         [](const ParamDescriptor& d) {
             // The size may be an expression: "2*4" gives 8 bytes, which is two float cells.
             // ASSERT stops here on another size, since the copy below reads 8 bytes.
             ASSERT_EQ(d.mDefaultValue.GetSize(), 8u);
             float cells[2];
             // Copied rather than read through a cast pointer, because a byte buffer need not be
             // aligned for float.
             std::memcpy(cells, d.mDefaultValue.GetData(), sizeof(cells));
             EXPECT_FLOAT_EQ(cells[0], 1.5f);
             EXPECT_FLOAT_EQ(cells[1], 1.5f);
         }},
        {"float cells need a multiple of 4", "", "<param name=\"P\" datasize=\"6\" datainitval=\"1.0\"/>",
         "P: When using datainitval, the datasize should be a multiple of 4", nullptr},
        {"byte initial value", "", "<param name=\"P\" datasize=\"6\" datainitval=\"7\" datainittype=\"byte\"/>", "",
         [](const ParamDescriptor& d) { EXPECT_EQ(DefaultBytes(d), std::vector<std::uint8_t>(6, 7)); }},
        {"byte out of range", "", "<param name=\"P\" datasize=\"6\" datainitval=\"300\" datainittype=\"byte\"/>",
         "P: byte datainitval must be between 0 and 255.", nullptr},
        {"variable size must stay out of the engine", "", "<param name=\"P\" datasize=\"4\" variablesize=\"1\"/>",
         "P: variablesize param MUST have transmittedtoprocessor=\"0\"", nullptr},
        {"variable size", "", "<param name=\"P\" datasize=\"4\" variablesize=\"1\" transmittedtoprocessor=\"0\"/>", "",
         [](const ParamDescriptor& d) { EXPECT_TRUE(d.mFlags.test(kVariableSize)); }},
        {"file indexer must stay out of the engine", "", "<param name=\"P\" is_file_indexer=\"1\"/>",
         "P: file indexer param MUST have transmittedtoprocessor=\"0\"", nullptr},
        {"file indexer with 16 places", "", "<param name=\"P\" is_file_indexer=\"1\" transmittedtoprocessor=\"0\"/>", "",
         [](const ParamDescriptor& d) {
             // The row gives neither datasize nor variablesize: the indexer role brings its own
             // content and sets kVariableSize too.
             EXPECT_TRUE(d.mFlags.test(kIsFileIndexer));
             EXPECT_TRUE(d.mFlags.test(kVariableSize));
             // Built with an explicit length, since binary content may hold zero bytes that would
             // end a C string early.
             const std::string bytes(reinterpret_cast<const char*>(d.mDefaultValue.GetData()), d.mDefaultValue.GetSize());
             // The default is a serialised indexer, not a block of zeros, so it can be parsed
             // before anything is stored in it. A change to the binary format must keep
             // ToBinaryString and FromBinaryString in step.
             EXPECT_EQ(bytes, FilePathIndexer(-1, 16).ToBinaryString());
             EXPECT_EQ(FilePathIndexer::FromBinaryString(bytes).capacity, 16);
         }},
        {"file indexer with its own capacity", "",
         "<param name=\"P\" is_file_indexer=\"1\" indexer_max_paths_count=\"4\" transmittedtoprocessor=\"0\"/>", "",
         [](const ParamDescriptor& d) {
             const std::string bytes(reinterpret_cast<const char*>(d.mDefaultValue.GetData()), d.mDefaultValue.GetSize());
             // The attribute replaces the usual 16, and the parsed indexer already has one node
             // for each of its 4 places.
             EXPECT_EQ(FilePathIndexer::FromBinaryString(bytes).nodes.size(), 4u);
         }},
        {"audio sample object must stay out of the engine", "", "<param name=\"P\" is_audio_sample_object=\"1\"/>",
         "P: audio sample object param MUST have processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"", nullptr},
        {"audio sample object", "",
         "<param name=\"P\" is_audio_sample_object=\"1\" processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"/>", "",
         [](const ParamDescriptor& d) {
             EXPECT_TRUE(d.mFlags.test(kIsAudioSampleObject));
             // The size comes from the role, as the row gives no datasize.
             EXPECT_EQ(d.mDefaultValue.GetSize(), 290u);
         }},
        {"audio sample path", "", "<param name=\"P\" is_audio_sample_path=\"1\"/>", "",
         [](const ParamDescriptor& d) {
             // Unlike the indexer and the sample object, this role loads without being kept out of
             // the engine. Its size is fixed by the role too.
             EXPECT_TRUE(d.mFlags.test(kIsAudioSamplePath));
             EXPECT_EQ(DefaultBytes(d), std::vector<std::uint8_t>(260, 0));
         }},
        {"macro name on a float parameter", "", "<param name=\"P\" is_macro_name_param=\"0\"/>",
         "Parameter with is_macro_name_param must be a data parameter. (requires attribute datasize)", nullptr},
    });
}

// Roles that tie one parameter to another. Presence alone triggers most rules here:
// midiassignable="0" is refused on an internal parameter, and mappable="0" or is_mapping_param="0"
// still demands the attribute naming the partner.
TEST_F(ParamNode, MidiAndMacroMapping)
{
    Run({
        {"midiassignable on an internal parameter", "", "<param name=\"P\" midiassignable=\"0\"/>",
         "An internal parameter cannot be midiassignable : P", nullptr},
        {"mappable needs its mapping parameter", "<param name=\"P\" mappable=\"0\"/>", "",
         "Attribute (mapping_param) required not defined", nullptr},
        {"mappable", "<param name=\"P\" mappable=\"1\" mapping_param=\"Macro\" nb_mapping=\"3\" mapped_slot=\"1\"/>", "",
         "",
         [](const ParamDescriptor& d) {
             // mappable="1" sets both flags; the row has no separate attribute for mMapAssignable.
             EXPECT_TRUE(d.mMappable);
             EXPECT_TRUE(d.mMapAssignable);
             EXPECT_EQ(d.mMappingParamName, "Macro");
             EXPECT_EQ(d.mNbMapping, 3);
             EXPECT_EQ(d.mMappedSlot, 1);
         }},
        {"mapping role needs its target", "<param name=\"P\" is_mapping_param=\"0\"/>", "",
         "Attribute (mappable_param) required not defined", nullptr},
        {"mapping parameter holds the int -1", "", "<param name=\"P\" is_mapping_param=\"1\" mappable_param=\"X\"/>", "",
         [](const ParamDescriptor& d) {
             // The value is a 4-byte int inside a data block, without any datasize. In two's
             // complement -1 has every bit set, hence four bytes of 0xFF.
             EXPECT_EQ(DefaultBytes(d), std::vector<std::uint8_t>(4, 0xFF));
             EXPECT_EQ(d.mMappableParamName, "X");
         }},
        {"two roles at once", "",
         "<param name=\"P\" is_mapping_param=\"1\" is_mapping_amount_param=\"1\" mappable_param=\"X\" "
         "mapping_index=\"0\"/>",
         "Param P can't have is_mapping_param and is_mapping_amount_param at the same time.", nullptr},
        {"amount role", "",
         "<param name=\"P\" is_mapping_param=\"0\" is_mapping_amount_param=\"1\" mappable_param=\"X\" "
         "mapping_index=\"2+1\"/>",
         "",
         [](const ParamDescriptor& d) {
             // Here is_mapping_param is present but "0", and the load succeeds: the rule against
             // two roles looks at the values, not at presence. The index is an expression as well,
             // "2+1" giving 3.
             EXPECT_TRUE(d.mIsMappingAmountParam);
             EXPECT_EQ(d.mMappingIndex, 3);
         }},
        {"amount role needs its index", "", "<param name=\"P\" is_mapping_amount_param=\"1\" mappable_param=\"X\"/>",
         "Attribute (mapping_index) required not defined", nullptr},
    });
}

// Defaults in mapped units, the host flags and where a value is saved. Order matters in the list
// of host parameters: one that is automatable may not follow one that is not, which is why "P"
// after "A" fails. Writing automatable="1" is refused because it only repeats the default.
TEST_F(ParamNode, DefaultsHostFlagsAndPersistence)
{
    Run({
        {"default in the mapping's units",
         "<param name=\"P\" mapping-min=\"20\" mapping-max=\"20000\" defaultvalmapped=\"440\" resetvalnorm=\"0.25\"/>",
         "", "",
         [](const ParamDescriptor& d) {
             // The mapped default is stored normalised: 440 in 20 to 20000 becomes 420 / 19980,
             // about 0.021. The reset value is given normalised and is taken as it stands.
             EXPECT_NEAR(d.mDefaultValue.GetFloat(), (440.f - 20.f) / (20000.f - 20.f), 1e-6);
             EXPECT_FLOAT_EQ(d.mResetValueNorm, 0.25f);
         }},
        {"both default forms", "<param name=\"P\" defaultvalnorm=\"0.1\" defaultvalmapped=\"0.2\"/>", "",
         "Param P: can't have both defaultvalnorm and defaultvalmapped.", nullptr},
        {"automatable 1 means nothing", "<param name=\"P\" automatable=\"1\"/>", "", "Useless parameters CanAutomate",
         nullptr},
        {"read-only", "<param name=\"P\" automatable=\"0\"/>", "", "",
         [](const ParamDescriptor& d) { EXPECT_EQ(d.mVstFlags, 2); }},
        {"host flag attributes are exclusive", "<param name=\"P\" bypass=\"1\" automatable=\"0\"/>", "",
         "Attributes vstnoflag, bypass, automatable, midicc, and isprogramchange are exclusive.", nullptr},
        {"bypass", "<param name=\"P\" bypass=\"1\"/>", "", "", [](const ParamDescriptor& d) { EXPECT_EQ(d.mVstFlags, 0x10001); }},
        {"hidden helper", "<param name=\"P\" midicc=\"yes\"/>", "", "",
         [](const ParamDescriptor& d) { EXPECT_EQ(d.mVstFlags, 0x10); }},
        {"meter", "<param name=\"P\" ismetervalue=\"yes\"/>", "", "",
         [](const ParamDescriptor& d) {
             // 0x22 contains the 2 of the read-only row plus 0x20, and lacks the automatable 1.
             EXPECT_EQ(d.mVstFlags, 0x22);
             EXPECT_TRUE(d.mFlags.test(kNotSetModified));
             // Both flags are on by default, so the meter attribute has to clear them.
             EXPECT_FALSE(d.mFlags.test(kSavedInState) || d.mFlags.test(kSavedInPreset));
         }},
        {"vst flags on an internal parameter", "", "<param name=\"P\" vstnoflag=\"1\"/>",
         "Internal parameter P can't have vst flags.", nullptr},
        {"later persistence attributes win", "",
         "<param name=\"P\" savedinpreffile=\"1\" savedinstate=\"1\" savedinpreset=\"OFF\"/>", "",
         [](const ParamDescriptor& d) {
             EXPECT_TRUE(d.mFlags.test(kSavedInPrefFile));
             EXPECT_TRUE(d.mFlags.test(kSavedInState));
             // "OFF" is a constant from the row's last field with the value 0, so flags accept
             // constant names as well as digits. It clears a flag that a plain parameter has set.
             EXPECT_FALSE(d.mFlags.test(kSavedInPreset));
             // Set although the row has no attribute named for it, alongside the flags for state
             // and preference file.
             EXPECT_TRUE(d.mFlags.test(kNotSetModified));
         },
         "<constants><double name=\"OFF\" value=\"0\"/></constants>"},
        {"optimizeload against ignoreonload", "",
         "<param name=\"P\" ignoreonload=\"1\" optimizesaveload=\"1\"/>",
         "P: Can't have optimizeload and ignoreonload on a parameter.", nullptr},
        {"optimise save and load", "", "<param name=\"P\" optimizesaveload=\"1\" hide-on-mono=\"1\"/>", "",
         [](const ParamDescriptor& d) {
             // One attribute sets both the saving and the loading flag, which is why the row
             // above, joining it with ignoreonload, is refused over optimizeload.
             EXPECT_TRUE(d.mFlags.test(kOptimizeSave) && d.mFlags.test(kOptimizeLoad));
             EXPECT_TRUE(d.mFlags.test(kHideOnMono));
         }},
        {"automatable parameters first",
         "<param name=\"A\" automatable=\"0\"/><param name=\"P\"/>", "",
         "Parameter P can't be automatable because the previous parameter  is non automatable.", nullptr},
    });
}

// The same XML gives the flag 2 in the read-only row. With the option on it gives 0, so a
// read-only parameter then has the same flags as an internal one.
TEST_F(ParamNode, ReadOnlyParametersCarryNoFlagWhenTheControllerAsks)
{
    const std::string path = WriteDescription("readonly.xml", Description("<param name=\"P\" automatable=\"0\"/>"));
    ContentLoader loader(0);
    // Set before Load, because the flags are worked out while the description is read. The test
    // makes its own loader to be able to do this.
    loader.SetReadOnlyWithoutFlags(true);
    ASSERT_EQ(loader.Load(path, "host"), ContentLoader::kRead) << AllLog();
    EXPECT_EQ(Named("P").mVstFlags, 0);
}

// A number that parses but does not fit a float, whose largest value is about 3.4e38, fails the
// load instead of turning into infinity. The message names the attribute and repeats the text as
// written. Attributes on host and internal parameters are covered, with a negative value among
// them.
TEST_F(ParamNode, FloatsBeyondTheFloatRangeAreRefused)
{
    Run({
        {"default", "<param name=\"P\" defaultvalnorm=\"1e39\"/>", "",
         "P: defaultvalnorm 1e39 is beyond the range of a float.", nullptr},
        {"mapped default", "<param name=\"P\" mapping-min=\"0\" mapping-max=\"1\" defaultvalmapped=\"-4e38\"/>", "",
         "P: defaultvalmapped -4e38 is beyond the range of a float.", nullptr},
        {"reset value", "<param name=\"P\" resetvalnorm=\"1e300\"/>", "", "P: resetvalnorm 1e300 is beyond the range of a float.",
         nullptr},
        {"mapping bound", "<param name=\"P\" mapping-min=\"0\" mapping-max=\"1e40\"/>", "",
         "P: mapping-max 1e40 is beyond the range of a float.", nullptr},
        {"initial data", "", "<param name=\"P\" datasize=\"8\" datainitval=\"5e38\" transmittedtoprocessor=\"0\"/>",
         "P: datainitval 5e38 is beyond the range of a float.", nullptr},
        {"scale factor", "<param name=\"P\" rpnscalefactor=\"1e39\"/>", "",
         "P: rpnscalefactor 1e39 is beyond the range of a float.", nullptr},
        // The largest float and the infinities are floats: they are kept.
        {"largest float", "<param name=\"P\" defaultvalnorm=\"3.4028234e38\" rpnscalefactor=\"-inf\"/>", "", "",
         [](const ParamDescriptor& d) {
             // Compared exactly. The decimal text is about 7e30 below the largest float while
             // neighbouring floats there are about 2e31 apart, so it rounds to that float. It also
             // shows that a normalised default is not clamped to 0 to 1.
             EXPECT_EQ(d.mDefaultValue.GetFloat(), std::numeric_limits<float>::max());
             // An infinity written as such is accepted; only finite text that overflows is
             // refused.
             EXPECT_EQ(d.mRpnScaleFactor, -std::numeric_limits<float>::infinity());
         }},
    });
}
