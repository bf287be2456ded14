/*
 * Defines the shared words, word lists and lookup tables as namespace-scope objects that are
 * constructed at run time. Code in another translation unit must not read them while its own
 * statics are being built, because the order between units is unspecified. The two by-category
 * tables hold their own copies of the lists defined above them, so code that has a category number
 * can index straight into the matching words.
 */
#include "jucevelquinlib/src/Preset/PresetVocabulary.h"

// One translation unit, so the constants are built in the order written here: the tables that copy
// other constants come after them.
namespace Velquin::JuceVelquinLib {

// These values are compared and stored as plain bytes, so case and spelling count: "user" would
// not equal "User".
const std::string kPresetFactory = "Factory";
const std::string kPresetUser = "User";
const std::string kPresetFactoryEdit = "FactoryEdit";
const std::string kPresetModifiedMarker = "*";

const std::string kPresetSampleDuration = "SampleDuration";
const std::string kPresetTags = "Tags";
const std::string kPresetTagSeparator = "|";
const std::string kPresetPlaylistPreset = "PlaylistPreset";
const std::string kPresetPlaylistPresetMappingInitialized = "PlaylistPresetMappingInitialized";
const std::string kPresetInstrumentPart1 = "InstrumentPart1";
const std::string kPresetInstrumentPart2 = "InstrumentPart2";
const std::string kPresetInstrumentPart1VariationIdx = "InstrumentPart1VariationIdx";
const std::string kPresetInstrumentPart2VariationIdx = "InstrumentPart2VariationIdx";
const std::string kPresetOriginalPackName = "OriginalPackName";
const std::string kPresetOriginalPresetName = "OriginalPresetName";

const std::string kLoaderMode = "mode";
const std::string kLoaderDisplayPresetName = "display-preset-name";
const std::string kLoaderDisplayMultiChild = "display-multi-child";
const std::string kLoaderOpenPopup = "PresetLoader_OpenPopup";
const std::string kLoaderPresetNameHovered = "CurrentPresetNameHovered";
const std::string kMultiLoaderNbChild = "nb-child";
const std::string kMultiLoaderSingleType = "single-type";
const std::string kMultiLoaderResetPresetName = "reset-preset-name";
// The spelling style differs from word to word here, with underscores, hyphens, capitals or plain
// lower case. Both sides of an exchange must use the same bytes, so evening out the style would
// break the match.
const std::string kMultiLoaderChildrenStateChanged = "Children_State_Changed";
const std::string kMultiLoaderGroupPresetName = "CurrentGroupChanged_PresetName";
const std::string kMultiLoaderGroupId = "CurrentGroupChanged_Id";
const std::string kMultiLoaderSingleWasReset = "SingleWasReset";
const std::string kMultiLoaderPresetChanged = "presetchanged";
const std::string kMultiLoaderPresetModified = "presetmodified";
const std::string kMultiLoaderEditPreviousGroup = "EditPreviousGroup";
const std::string kMultiLoaderEditNextGroup = "EditNextGroup";
const std::string kMultiLoaderSetSingleName = "SetSingleName";

const std::string kAllPacks = "ALL PACKS";
const std::string kAllTypes = "ALL TYPES";
const std::string kFilter = "FILTER";

// Being const, the map has no operator[]; a lookup goes through find or at, and a word other than
// these three has to be handled by the caller.
const std::map<std::string, std::int32_t> kLoaderModes = {{"single", 0}, {"multi", 1}, {"all", 2}};

const PresetWordList kInstrumentTypes = {"Bass", "Brass",    "Keys", "Lead",    "Organ",   "Pad",
                                         "Percussion", "Sequence", "SFX",  "Strings", "Template"};
const PresetWordList kVariantTypes = {"Standard", "Processed", "Experimental"};
// Category 0 has an empty list, so a loop over it simply offers nothing. Categories 1 and 4 share
// the instrument types, 2 and 3 the variant types. Moved above those lists, this table would copy
// vectors that are not yet constructed.
const std::array<PresetWordList, 5> kTypesByCategory = {PresetWordList{}, kInstrumentTypes, kVariantTypes,
                                                        kVariantTypes, kInstrumentTypes};
// Stands apart from the by-category table, so a change here does not reach kTypesByCategory.
const PresetWordList kSourceTypes = {"Drums", "Guitar", "Mix", "SFX", "Synth", "Keys", "Template", "Standard",
                                     "Experimental"};
const std::string kVintageFactory = "Vintage Factory";
// The first entry copies kVintageFactory, which therefore has to stay defined above this list.
const PresetWordList kCharacteristics = {kVintageFactory, "Acid",    "Aggressive", "Ambient", "Bizarre", "Bright",
                                         "Complex",       "Dark",    "Digital",    "Ensemble", "Evolving", "FM",
                                         "Funky",         "Hard",    "Initial",    "Long",    "Noise",   "Quiet",
                                         "Short",         "Simple",  "Soft",       "Soundtrack", "Multi/Split"};
const PresetWordList kPianoCharacteristics = {"Ambient", "Amp",       "Bizarre", "Bright", "Clean", "Dark",
                                              "Mellow",  "Overdrive", "Phase",   "Thin",   "Vibrato", "Wah"};
const PresetWordList kOrganCharacteristics = {"Additive",  "Amp",   "Bright",   "Dark",     "Leslie",
                                              "Long Release", "Overdrive", "Phase", "Pop/Rock", "Reverb",
                                              "Sequence",  "Thin",  "Vibrato"};
// Unlike the types, categories 2 and 3 differ here: index 2 gives the piano words and index 3 the
// organ words, while 1 and 4 share the general list.
const std::array<PresetWordList, 5> kCharacteristicsByCategory = {
    PresetWordList{}, kCharacteristics, kPianoCharacteristics, kOrganCharacteristics, kCharacteristics};

// Keyed by the old name: "Percussive" gives "Percussion", which is spelled as in kInstrumentTypes.
// A name without an entry has no replacement.
const std::map<std::string, std::string> kPresetTypeRenames = {{"Percussive", "Percussion"}};

} // namespace Velquin::JuceVelquinLib
