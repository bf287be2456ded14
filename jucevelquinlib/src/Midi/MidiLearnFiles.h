#pragma once
// MIDI learn files (".prefmidi.xml"): the factory file in the resources folder, the user's file in the
// writable "tmp" folder beside it (in the user's data folder for an installed product), the hardware controllers' file beside the product's description, and
// exported configurations. Reading and writing of one document; the manager's load, save, import and
// export live with the manager (IMidiAssignmentManager.h).
// Thread: the caller's (initialisation and termination on the host's thread, import and export on the
// message thread).
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/Midi/IMidiAssignmentManager.h"

#include <string>
#include <vector>

namespace Velquin {
namespace JuceVelquinLib {

extern const char* const kMidiLearnFileName;              // "plugin.prefmidi.xml"
extern const char* const kMidiLearnUserFolder;            // "tmp"
extern const char* const kControllersFolder;              // "controllers"
extern const char* const kControllersMidiFileName;        // "controllers.prefmidi.xml"
extern const char* const kControllersCommonMidiFileName;  // "controllers-common.prefmidi.xml"

// Appends one configuration per "midiconfig" child of rootNode, in document order; the list is not
// cleared. Bad assignments are logged on "midi" and skipped. nameResolver may be empty, and then
// "param" attributes are refused.
void GetMidiConfigsFromXmlDocument(std::vector<MidiAssignmentConfig>& configs, const XmlNode* rootNode,
                                   const MidiParamNameResolver& nameResolver);

// Appends to parent one "midiconfig" element with the configuration's name and its CC assignments.
void WriteMidiConfigToXmlDocument(XmlDocument& document, XmlNode* parent, const MidiAssignmentConfig& config);

// resourcesFolder + "/plugin.prefmidi.xml"; "" without a resources folder.
std::string GetFactoryMidiLearnPath(const std::string& resourcesFolder);
// The user's writable folder beside the resources: the parent of resourcesFolder + "/tmp"; "" when there
// is no such parent. The user's MIDI learn file and the preferences live there. Resources inside the
// installed product are never written beside: the user's data folder stands in for them
// (Resources::GetWritableResourcesFolder).
std::string GetUserFilesFolder(const std::string& resourcesFolder);
// GetUserFilesFolder + "/plugin.prefmidi.xml"; "" without that folder.
std::string GetUserMidiLearnPath(const std::string& resourcesFolder);
// descriptionFolder + "/controllers/controllers.prefmidi.xml" when it opens, else the common file when
// that opens, else "".
std::string GetControllersMidiLearnPath(const std::string& descriptionFolder);

// Initialisation: the factory file, then the user's file, each only when it opens, then the hardware
// controllers' configurations when controllersPath is not empty. The resources folder is the one the
// resource service found (Resources::GetResourcesFolder). Throws what LoadControllerMIDIConfigs throws.
// The configurations read count as stored (MarkUserConfigsStored), unless the user's file failed to read.
void LoadMidiLearnFiles(MidiConfigManager& manager, const std::string& resourcesFolder,
                        const std::string& controllersPath, const MidiParamNameResolver& nameResolver);

// Termination: saves the user's configurations, creating the "tmp" folder when it is missing; nothing when
// they did not change since the files were read or written and the user's file is there.
bool SaveUserMidiLearnFile(MidiConfigManager& manager, const std::string& resourcesFolder);

} // namespace JuceVelquinLib
} // namespace Velquin
