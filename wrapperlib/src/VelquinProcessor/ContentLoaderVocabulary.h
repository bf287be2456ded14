/*
 * Fixes the spelling of the XML words and parameter names as plain character arrays, with no code
 * behind them. The arrays are inline constexpr, so several sources can include the header and
 * still share one definition of each. The texts must match the XML letter for letter, because XML
 * names are case-sensitive and the words here mix hyphens, underscores, run-together forms and
 * capitals. Comparing two of the arrays with == compares addresses, so a test needs strcmp or a
 * string class, and sizeof counts the closing zero too.
 */
#pragma once
// The words of the processor and parameter description XML and the names of the parameters the
// reader adds itself. Thread: any (constants).

namespace Velquin::WrapperLib::ContentXml {

// Elements
inline constexpr char kRootNode[] = "rootnode";
inline constexpr char kProcessorNode[] = "processor";
inline constexpr char kConstantsNode[] = "constants";
inline constexpr char kDoubleNode[] = "double";
inline constexpr char kStringNode[] = "string";
inline constexpr char kItemListNode[] = "item_list";
inline constexpr char kItemNode[] = "item";
inline constexpr char kVstNode[] = "vst";
inline constexpr char kInternalNode[] = "internal";
inline constexpr char kParamNode[] = "param";
inline constexpr char kBlockNode[] = "block";
inline constexpr char kIncludeNode[] = "xmlfile_parameters";
// The same text as kMapping further down, so the text alone does not tell which constant was
// meant, and a new spelling of one does not reach the other.
inline constexpr char kMappingNode[] = "mapping";

// Root and processor attributes
inline constexpr char kVersion[] = "version";
inline constexpr char kInstrumentVersionGenerated[] = "instrument_version_generated";
inline constexpr char kPelmiraParams[] = "pelmira_params";
inline constexpr char kInstance[] = "instance";
inline constexpr char kLibName[] = "libname";
// These seven letters also begin the text of kLibPath64, so a match by prefix would take libpath64
// for libpath; compare whole words.
inline constexpr char kLibPath[] = "libpath";
inline constexpr char kLibPath64[] = "libpath64";
inline constexpr char kIsMain[] = "is_main";
// The leading dot is part of the text: "engine" joined with it gives "engine.so" with no separator
// to add.
inline constexpr char kLibraryExtension[] = ".so";

// Constants and includes
inline constexpr char kName[] = "name";
inline constexpr char kValue[] = "value";
// Hyphens here, where display_name and block_procname have underscores; an XML parser sees the two
// forms as different names.
inline constexpr char kIgnoreIfExists[] = "ignore-if-exists";
inline constexpr char kFileName[] = "filename";

// Blocks
inline constexpr char kDisplayName[] = "display_name";
inline constexpr char kNbBlock[] = "nbblock";
inline constexpr char kFirstBlock[] = "firstblock";
inline constexpr char kUnderscore[] = "underscore";
inline constexpr char kBlockProcName[] = "block_procname";
// Spelled in full and not built from kBlockProcName, so a change to that text has to be repeated
// here.
inline constexpr char kBlockProcNameNoPrefix[] = "block_procname_no_prefix";
inline constexpr char kNameList[] = "name_list";
inline constexpr char kDisplayNameList[] = "display_name_list";
inline constexpr char kParamId[] = "paramid";
inline constexpr char kParamIdNext[] = "next";
// The underscore belongs to the text. sizeof gives 5 with the closing zero, so a comparison by
// prefix takes 4 characters.
inline constexpr char kBlockIndexReference[] = "IDX_";

// Items
inline constexpr char kDefaultItem[] = "default_item";
inline constexpr char kText[] = "text";
inline constexpr char kProcessorValue[] = "processorvalue";
inline constexpr char kFrom[] = "from";
inline constexpr char kTo[] = "to";
inline constexpr char kNb[] = "nb";
inline constexpr char kStep[] = "step";
// Hyphenated here but run together in kProcessorValue, so a search for "processorvalue" does not
// find this word.
inline constexpr char kFirstProcessorValue[] = "first-processor-value";

// Param
inline constexpr char kTextDesc[] = "text_desc";
inline constexpr char kUnit[] = "unit";
// The capital U counts: an exact comparison with "nounit" fails.
inline constexpr char kNoUnit[] = "noUnit";
inline constexpr char kProcessorInstance[] = "processor_instance";
inline constexpr char kTransmittedToProcessor[] = "transmittedtoprocessor";
inline constexpr char kProcessorParamName[] = "processor_paramname";
// Upper case is part of this word and of the next one; the same letters in lower case do not
// match.
inline constexpr char kSameAsVstName[] = "SAME_AS_VST_NAME";
inline constexpr char kDontTransmitToEngine[] = "DONT_TRANSMIT_TO_ENGINE";
inline constexpr char kDataSize[] = "datasize";
inline constexpr char kVariableSize[] = "variablesize";
inline constexpr char kDataInitVal[] = "datainitval";
inline constexpr char kDataInitType[] = "datainittype";
inline constexpr char kDataInitTypeFloat[] = "float";
inline constexpr char kDataInitTypeByte[] = "byte";
inline constexpr char kDataInitTypeInt32[] = "int32";
inline constexpr char kSingleId[] = "singleid";
inline constexpr char kMidiAssignable[] = "midiassignable";
inline constexpr char kMappable[] = "mappable";
inline constexpr char kMappingParam[] = "mapping_param";
inline constexpr char kNbMapping[] = "nb_mapping";
inline constexpr char kMappedSlot[] = "mapped_slot";
inline constexpr char kMapAssignable[] = "map_assignable";
inline constexpr char kIsMappingParam[] = "is_mapping_param";
inline constexpr char kIsMappingAmountParam[] = "is_mapping_amount_param";
inline constexpr char kIsMappingAmountEnvParam[] = "is_mapping_amount_env_param";
// "basevalue" and "totalvalue" are single words while "amount_env" above is split, so the text
// cannot be derived from the constant's name.
inline constexpr char kIsMappingBaseValueParam[] = "is_mapping_basevalue_param";
inline constexpr char kIsMappingTotalValueParam[] = "is_mapping_totalvalue_param";
inline constexpr char kMappableParam[] = "mappable_param";
inline constexpr char kMappingIndex[] = "mapping_index";
inline constexpr char kIsMacroNameParam[] = "is_macro_name_param";
inline constexpr char kVstUnitId[] = "vstunitid";
inline constexpr char kDefaultValNorm[] = "defaultvalnorm";
inline constexpr char kDefaultValMapped[] = "defaultvalmapped";
inline constexpr char kResetable[] = "resetable";
inline constexpr char kResetValNorm[] = "resetvalnorm";
inline constexpr char kVstNoFlag[] = "vstnoflag";
inline constexpr char kBypass[] = "bypass";
inline constexpr char kAutomatable[] = "automatable";
inline constexpr char kMidiCC[] = "midicc";
inline constexpr char kIsMeterValue[] = "ismetervalue";
inline constexpr char kIsProgramChange[] = "isprogramchange";
inline constexpr char kSavedInState[] = "savedinstate";
inline constexpr char kSavedInPreset[] = "savedinpreset";
inline constexpr char kSavedInPrefFile[] = "savedinpreffile";
inline constexpr char kNotSetModified[] = "notsetmodified";
// UI keeps its capitals in the text, while the processor's counterpart is lower case throughout.
inline constexpr char kHistoryIgnoreFromUI[] = "historyignorefromUI";
inline constexpr char kHistoryIgnoreFromProcessor[] = "historyignorefromprocessor";
inline constexpr char kIgnoreOnLoad[] = "ignoreonload";
inline constexpr char kResetOnLoad[] = "resetonload";
inline constexpr char kEngineListener[] = "enginelistener";
inline constexpr char kCanLoseMessageFromProcessor[] = "can-lose-message-from-processor";
// The text of kOptimizeSaveLoad begins with these 12 letters, so a whole-word comparison is needed
// to keep the two apart.
inline constexpr char kOptimizeSave[] = "optimizesave";
inline constexpr char kOptimizeLoad[] = "optimizeload";
inline constexpr char kOptimizeSaveLoad[] = "optimizesaveload";
inline constexpr char kStream[] = "stream";
inline constexpr char kHideOnMono[] = "hide-on-mono";
inline constexpr char kIsFileIndexer[] = "is_file_indexer";
inline constexpr char kIndexerMaxPathsCount[] = "indexer_max_paths_count";
inline constexpr char kIsAudioSampleObject[] = "is_audio_sample_object";
inline constexpr char kIsAudioSamplePath[] = "is_audio_sample_path";
inline constexpr char kRpnScaleFactor[] = "rpnscalefactor";

// Mappings
inline constexpr char kMapping[] = "mapping";
inline constexpr char kMappingMin[] = "mapping-min";
inline constexpr char kMappingMax[] = "mapping-max";
// Also the beginning of kMappingPrecisionFineTune's text; a match by prefix would mix up the two.
inline constexpr char kMappingPrecision[] = "mapping-precision";
inline constexpr char kMappingPrecisionFineTune[] = "mapping-precision-finetune";
inline constexpr char kMappingFlipped[] = "mapping-flipped";

// Parameters with a meaning of their own
inline constexpr char kPluginEnabled[] = "PluginEnabled";
inline constexpr char kPresetLoading[] = "PresetLoading";
inline constexpr char kKeyboardNote[] = "KeyboardNote";
inline constexpr char kNoteColor[] = "NoteColor";
// The text is shorter than the constant's name suggests, so trace its use by the text "Tavik".
inline constexpr char kTavikDescription[] = "Tavik";

} // namespace Velquin::WrapperLib::ContentXml
