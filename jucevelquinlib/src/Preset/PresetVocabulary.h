#pragma once
// The fixed words that the preset code and its users exchange: folder names, extra-information keys, the
// modified marker, the preset-loader widgets' attributes, signals and slots, the browser's labels and the
// preset types and characteristics offered per product category (0 to 4).
// Thread: any (built at module load, read-only afterwards).
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

// Folders and the modified marker.
extern const std::string kPresetFactory;     // "Factory"
extern const std::string kPresetUser;        // "User"
extern const std::string kPresetFactoryEdit; // "FactoryEdit"
extern const std::string kPresetModifiedMarker;

// Keys of a preset id's extra information.
extern const std::string kPresetSampleDuration; // read from archives of preset id version 6 only
extern const std::string kPresetTags;
extern const std::string kPresetTagSeparator;
extern const std::string kPresetPlaylistPreset;
extern const std::string kPresetPlaylistPresetMappingInitialized;
extern const std::string kPresetInstrumentPart1;
extern const std::string kPresetInstrumentPart2;
extern const std::string kPresetInstrumentPart1VariationIdx;
extern const std::string kPresetInstrumentPart2VariationIdx;
extern const std::string kPresetOriginalPackName;
extern const std::string kPresetOriginalPresetName;

// Preset-loader widgets.
extern const std::string kLoaderMode;
extern const std::string kLoaderDisplayPresetName;
extern const std::string kLoaderDisplayMultiChild;
extern const std::string kLoaderOpenPopup;
extern const std::string kLoaderPresetNameHovered;
extern const std::string kMultiLoaderNbChild;
extern const std::string kMultiLoaderSingleType;
extern const std::string kMultiLoaderResetPresetName;
extern const std::string kMultiLoaderChildrenStateChanged;
extern const std::string kMultiLoaderGroupPresetName;
extern const std::string kMultiLoaderGroupId;
extern const std::string kMultiLoaderSingleWasReset;
extern const std::string kMultiLoaderPresetChanged;
extern const std::string kMultiLoaderPresetModified;
extern const std::string kMultiLoaderEditPreviousGroup;
extern const std::string kMultiLoaderEditNextGroup;
extern const std::string kMultiLoaderSetSingleName;

// Browser labels.
extern const std::string kAllPacks;
extern const std::string kAllTypes;
extern const std::string kFilter;

extern const std::map<std::string, std::int32_t> kLoaderModes; // "single" 0, "multi" 1, "all" 2

// Types and characteristics; the by-category tables are indexed by product category 0 to 4.
using PresetWordList = std::vector<std::string>;
extern const PresetWordList kInstrumentTypes;
extern const std::array<PresetWordList, 5> kTypesByCategory;
extern const PresetWordList kVariantTypes;
extern const PresetWordList kSourceTypes;
extern const std::string kVintageFactory;
extern const PresetWordList kCharacteristics;
extern const PresetWordList kPianoCharacteristics;
extern const PresetWordList kOrganCharacteristics;
extern const std::array<PresetWordList, 5> kCharacteristicsByCategory;

// Legacy preset type names and their current names.
extern const std::map<std::string, std::string> kPresetTypeRenames;

} // namespace Velquin::JuceVelquinLib
