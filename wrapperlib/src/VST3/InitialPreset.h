#pragma once
// The product's initial preset: a featured preset named in "<presets root>/<product>/presets.featured.xml"
// whose pack is the default asked for ("Stereo", "Mono", "MonoToStereo", ...), or else the first file of
// "<presets root>/<product>/Factory/<default or "Factory">/". Reading it is all or nothing: a preset that
// fails to read leaves the caller's record as it was, so a half-read preset is never applied.
// Thread: the caller's (initialize on the controller thread, the default-preset message on the message
// thread).
#include "jucevelquinlib/src/Preset/PresetData.h"

#include <string>

namespace Velquin {
namespace WrapperLib {

extern const char* const kFeaturedPresetsFileName; // "presets.featured.xml"
extern const char* const kFeaturedItemNode;        // "item"
extern const char* const kFeaturedPathAttribute;   // "path"
extern const char* const kFactoryPackFolder;       // "Factory"

// The initial preset's path relative to the presets root, or an empty text when there is none. An item
// without its "path" attribute throws CException "Attribute (path) required not defined".
std::string FindInitPresetPath(const std::string& productName, const std::string& presetsRoot,
                               const std::string& featuredFileName, const std::string& defaultName);

// Reads root + "/" + relativePath (legacy data upgraded) into preset. False, logged on channel "init",
// when the path is empty, the file is missing or it does not read; preset is then unchanged.
bool ReadInitPreset(const std::string& relativePath, const std::string& presetsRoot,
                    JuceVelquinLib::PresetData& preset);

// FindInitPresetPath and ReadInitPreset for this product under the presets root (the one given, else the one
// looked up). False when no preset was read (also for a damaged featured-presets file, which is logged);
// preset is then unchanged.
bool LoadInitPreset(const std::string& defaultName, JuceVelquinLib::PresetData& preset,
                    const std::string& presetsRoot = std::string());

} // namespace WrapperLib
} // namespace Velquin
