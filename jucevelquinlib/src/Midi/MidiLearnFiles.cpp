/*
 * Moves MIDI learn configurations between XML files and the MidiConfigManager, and works out where
 * those files lie. A load parses the nodes into MidiAssignmentConfig objects, merges them by name
 * into one of the manager's lists and then selects the file's default. Files read without a name
 * resolver are cached per process by file stamp. Parsing and disk writes happen outside the
 * manager's edit lock, which is taken to merge or to copy out its state. At start-up the factory
 * file comes before the user's, and the controllers' file follows; the user's file is saved later
 * if something changed.
 */
#include "jucevelquinlib/src/Midi/MidiLearnFiles.h"

#include "basictools/CException.h"
#include "basictools/FileStampCache.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/StringUtils.h"
#include "basictools/SysPaths.h"
#include "basictools/xml_tools/XmlWriter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace Velquin {
namespace JuceVelquinLib {

// The factory file and the user's file share this name and differ by their folder.
const char* const kMidiLearnFileName = "plugin.prefmidi.xml";
const char* const kMidiLearnUserFolder = "tmp";
const char* const kControllersFolder = "controllers";
const char* const kControllersMidiFileName = "controllers.prefmidi.xml";
const char* const kControllersCommonMidiFileName = "controllers-common.prefmidi.xml";

namespace {


const char* const kRootNode = "rootnode";
const char* const kDefaultConfigNode = "defaultmidiconfig";
const char* const kConfigNode = "midiconfig";
const char* const kAssignmentNode = "assignment";
const char* const kNameAttribute = "name";
const char* const kControllerAttribute = "controller";
const char* const kRPNAttribute = "rpn";
const char* const kNRPNAttribute = "nrpn";
const char* const kSendByActionAttribute = "sendrpnbyaction";
const char* const kChannelAttribute = "channel";
const char* const kParamIdAttribute = "paramid";
const char* const kParamAttribute = "param";
const char* const kMinAttribute = "min";
const char* const kMaxAttribute = "max";
const char* const kRelativeAttribute = "isrelative";
const char* const kTakeoverAttribute = "takeover";

const char* const kOpenErrorText = " Error on opening XML file : filename_plug_prefmidi = ";
const char* const kParseErrorText = "[XML] Error on parse midi config file ";
const char* const kWriteErrorText = "[XML] Error on write midi config file ";
const char* const kSaveErrorText = " Failed to save midi config pref on file ";
const char* const kDocumentErrorText = " Error on opening XML document.";

const XmlAttribute* Attribute(const XmlNode* node, const char* name)
{
    return node->first_attribute(name);
}

// The leading decimal integer of the value, held to the 32-bit range; 0 without one.
std::int32_t ReadInt(const XmlAttribute* attribute, std::int32_t absent)
{
    // A missing attribute gives the caller's value, while a present one is parsed. The reader uses
    // -1 this way to tell "not given" from a number.
    if (!attribute)
        return absent;
    const std::string text = AttributeText(attribute);
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // Clamping keeps an oversized number out of range instead of wrapping it: 4294967303 would
    // become 7 in 32 bits and pass as a valid controller.
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// The leading number of the value; 0 without one (or for NaN).
double ReadNumber(const XmlAttribute* attribute, double absent)
{
    if (!attribute)
        return absent;
    const double value = ParseLeadingDouble(std::string_view(attribute->value(), attribute->value_size()));
    // NaN has to be replaced here because std::clamp would pass it through unchanged.
    return std::isnan(value) ? 0.0 : value;
}

// A range end as read: held to 0..1 (below 0 reads as 0, above 1 as 1).
float ReadRangeEnd(const XmlAttribute* attribute, double absent)
{
    return static_cast<float>(std::clamp(ReadNumber(attribute, absent), 0.0, 1.0));
}

std::string FormatRangeEnd(std::uint8_t step)
{
    // Six decimals are enough to recover the step: 64 is written as 0.503937, which times 127
    // rounds to 64 again when read.
    return FormatNumber(static_cast<float>(step) / 127.0f); // "%f" of the stored end
}

std::string WithoutFinalSeparator(std::string folder)
{
    // A lone "/" is kept, since removing it would turn the root folder into an empty path.
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

} // namespace

void GetMidiConfigsFromXmlDocument(std::vector<MidiAssignmentConfig>& configs, const XmlNode* rootNode,
                                   const MidiParamNameResolver& nameResolver)
{
    if (!rootNode)
        return;
    // Configurations are appended to those already in the vector, in file order. Two with the same
    // name are both kept here; the manager's merge or import settles that.
    for (const XmlNode* configNode = rootNode->first_node(kConfigNode); configNode;
         configNode = configNode->next_sibling(kConfigNode))
    {
        // A configuration without a name cannot be merged or selected, so it is passed over with
        // its assignments.
        const XmlAttribute* nameAttribute = Attribute(configNode, kNameAttribute);
        if (!nameAttribute)
            continue;
        // The reference taken next is good until another element is added, which happens at the
        // next configuration.
        configs.emplace_back(AttributeText(nameAttribute));
        MidiAssignmentConfig& config = configs.back();

        // A first pass counts the assignments of each type so that the maps get their size once
        // instead of rehashing while they fill. The counts are just capacity hints: an assignment
        // rejected later costs some unused room.
        std::size_t nbCC = 0, nbRPN = 0, nbNRPN = 0;
        for (const XmlNode* a = configNode->first_node(kAssignmentNode); a; a = a->next_sibling(kAssignmentNode))
        {
            if (Attribute(a, kControllerAttribute))
                ++nbCC;
            else if (Attribute(a, kRPNAttribute))
                ++nbRPN;
            else if (Attribute(a, kNRPNAttribute))
                ++nbNRPN;
        }
        config.mCCAssignments.reserve(nbCC);
        config.mRPNAssignments.reserve(nbRPN);
        config.mNRPNAssignments.reserve(nbNRPN);
        config.mParamControllers.reserve(nbCC + nbRPN + nbNRPN);

        for (const XmlNode* a = configNode->first_node(kAssignmentNode); a; a = a->next_sibling(kAssignmentNode))
        {
            const std::int32_t controller = ReadInt(Attribute(a, kControllerAttribute), -1);
            const XmlAttribute* nrpnAttribute = Attribute(a, kNRPNAttribute);
            // When both attributes are present, nrpn wins and the rpn value is ignored.
            const bool isNRPN = nrpnAttribute != nullptr;
            const std::int32_t number = isNRPN ? ReadInt(nrpnAttribute, -1) : ReadInt(Attribute(a, kRPNAttribute), -1);
            // Any non-zero number turns this on, whereas isrelative below must be exactly 1.
            const bool sendByAction = ReadInt(Attribute(a, kSendByActionAttribute), 0) != 0;
            const std::int32_t channel = ReadInt(Attribute(a, kChannelAttribute), -1);
            const XmlAttribute* paramIdAttribute = Attribute(a, kParamIdAttribute);
            const XmlAttribute* paramAttribute = Attribute(a, kParamAttribute);
            const float min = ReadRangeEnd(Attribute(a, kMinAttribute), 0.0);
            const float max = ReadRangeEnd(Attribute(a, kMaxAttribute), 1.0);
            const bool relative = ReadInt(Attribute(a, kRelativeAttribute), 0) == 1;
            const XmlAttribute* takeoverAttribute = Attribute(a, kTakeoverAttribute);

            std::int32_t paramId = -1;
            // The two could name different parameters, so neither is preferred. As with the other
            // rejections below, just this assignment is dropped and the loop goes on.
            if (paramIdAttribute && paramAttribute)
            {
                VLOG(LogChannel::kMidi, CLog::kError, " Can't have both 'param' and 'paramid' attributes.");
                continue;
            }
            if (paramAttribute)
            {
                // Names mean something only to a caller that knows the parameters. An import
                // passes an empty resolver, so its file has to use paramid.
                if (!nameResolver)
                {
                    VLOG(LogChannel::kMidi, CLog::kError,
                         "Can't use a param name in that context. Please use paramid instead.");
                    continue;
                }
                const std::string paramName = AttributeText(paramAttribute);
                paramId = nameResolver(paramName);
                // -1 is the "no parameter" value throughout, so the resolver returns it for an
                // unknown name.
                if (paramId == -1)
                {
                    VLOG(LogChannel::kMidi, CLog::kError, "Can't load param name ", paramName);
                    continue;
                }
            }
            else if (paramIdAttribute)
            {
                paramId = ReadInt(paramIdAttribute, -1);
            }

            // Without the attribute the mode is none. An unknown name drops the whole assignment
            // rather than falling back to that.
            TakeoverMode takeover = eTakeoverNone;
            if (takeoverAttribute &&
                !TakeoverModeFromName(AttributeText(takeoverAttribute),
                                      takeover)) {
              VLOG(LogChannel::kMidi, CLog::kError, " Unknown takeover mode : ",
                   AttributeText(takeoverAttribute));
              continue;
            }

            if (number >= 0 && controller >= 0)
            {
                VLOG(LogChannel::kMidi, CLog::kError, " Error : We cannot have CC and RPN/NRPN assigned to the same param");
                continue;
            }
            // Keys are plain sums: a number or channel out of its range would land on another controller's key.
            const bool channelOk = channel >= 0 && channel < MidiAssignmentConfig::kNbChannels;
            // A negative number means that no usable RPN or NRPN was given. An assignment with no
            // controller either still has controller at -1 and is rejected by the range check.
            if (number < 0)
            {
                if (!channelOk || controller < 0 || controller >= MidiAssignmentConfig::kNbControllersPerChannel)
                {
                    VLOG(LogChannel::kMidi, CLog::kError, " Out of range MIDI assignment : controller ", controller,
                         " channel ", channel);
                    continue;
                }
                // The order matters: SetCCAssignment creates the entry and resets its range and
                // relative flag, and the three calls after it do nothing without an entry.
                config.SetCCAssignment(controller, channel, paramId);
                config.SetCCMinMax(controller, channel, min, max);
                config.SetCCRelative(controller, channel, relative);
                config.SetCCTakeover(controller, channel, takeover);
            }
            else
            {
                if (!channelOk || number >= MidiAssignmentConfig::kRPNNumbersPerChannel)
                {
                    VLOG(LogChannel::kMidi, CLog::kError, " Out of range MIDI assignment : ", isNRPN ? "nrpn " : "rpn ",
                         number, " channel ", channel);
                    continue;
                }
                // The assignment again precedes its range. The relative flag and takeover mode are
                // not passed on, since RPNAssignment has no fields for them.
                config.SetRPNAssignment(number, channel, paramId, sendByAction, isNRPN);
                config.SetRPNMinMax(number, channel, min, max, isNRPN);
            }
        }
    }
}

void WriteMidiConfigToXmlDocument(XmlDocument& document, XmlNode* parent, const MidiAssignmentConfig& config)
{
    XmlNode* configNode = XmlAppendNode(document, kConfigNode, parent);
    XmlAppendAttribute(document, configNode, kNameAttribute, config.GetName());
    // Walking channels and numbers in order, instead of the unordered map, gives the same text for
    // the same CC assignments. WriteXmlFileIfChanged can then recognise a file that already holds
    // it. The cost is 16 * 130 = 2080 lookups.
    for (std::int32_t channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
        for (std::int32_t cc = 0; cc < MidiAssignmentConfig::kNbControllersPerChannel; ++cc)
        {
            const MidiAssignmentConfig::CCAssignment* assignment = config.FindCCAssignment(cc, channel);
            // An entry with parameter -1 drives nothing, so it is left out of the file.
            if (!assignment || assignment->mParamId == -1)
                continue;
            XmlNode* node = XmlAppendNode(document, kAssignmentNode, configNode);
            XmlAppendAttribute(document, node, kControllerAttribute, std::to_string(cc));
            XmlAppendAttribute(document, node, kChannelAttribute, std::to_string(channel));
            XmlAppendAttribute(document, node, kParamIdAttribute, std::to_string(assignment->mParamId));
            XmlAppendAttribute(document, node, kMinAttribute, FormatRangeEnd(assignment->mMin));
            XmlAppendAttribute(document, node, kMaxAttribute, FormatRangeEnd(assignment->mMax));
            XmlAppendAttribute(document, node, kRelativeAttribute, assignment->mRelative == 1 ? "1" : "0");
            // Written only when it is not the default, so the user's takeover choices survive a save.
            const char* takeover = TakeoverModeName(assignment->mTakeover);
            // The second test covers a value outside the enumeration, whose name is empty; written
            // out, it would make the reader reject the assignment.
            if (assignment->mTakeover != eTakeoverNone && *takeover)
                XmlAppendAttribute(document, node, kTakeoverAttribute, takeover);
        }
}

namespace {

// Reads a learn file's configurations and hands them, with the root, to apply. Logs as the caller (site):
// a file that does not open, and any exception on the way (parse errors and apply's own).
template <typename Apply>
bool ReadLearnFile(const std::string& path, const CLog::CallSite& site, const MidiParamNameResolver& nameResolver,
                   Apply apply)
{
    try
    {
        // The document and the text live until apply has returned, because apply still works with
        // nodes below root.
        auto document = std::make_unique<XmlDocument>();
        std::string text;
        const XmlNode* root = ReadXmlRootNode(path, *document, text, false);
        if (!root)
        {
            CLog::Log(LogChannel::kMidi, CLog::kError, site, kOpenErrorText, path);
            return false;
        }
        std::vector<MidiAssignmentConfig> configs;
        GetMidiConfigsFromXmlDocument(configs, root, nameResolver);
        // The vector is passed as modifiable so that apply can move configurations out of it. An
        // exception from apply ends in the handlers below and makes the read fail, even if apply
        // has already changed the manager.
        apply(root, configs);
        return true;
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kDescription, CLog::kError, site, kParseErrorText, path, " : ", e.what());
    }
    catch (...)
    {
        CLog::Log(LogChannel::kDescription, CLog::kError, site, kParseErrorText, path);
    }
    return false;
}

// Writes a learn file whose "rootnode" fill completes; a file that already holds it is left untouched
// (every instance saves at its end). Logs as the caller (site).
template <typename Fill>
bool WriteLearnFile(const std::string& path, const CLog::CallSite& site, Fill fill)
{
    try
    {
        auto document = std::make_unique<XmlDocument>();
        XmlNode* root = CreateXmlDocument(document.get());
        if (!root)
        {
            CLog::Log(LogChannel::kMidi, CLog::kError, site, kDocumentErrorText);
            return false;
        }
        // The callers' fill functions lock the manager inside themselves, so their lock is
        // released before the slower file write starts.
        fill(*document, root);
        if (!WriteXmlFileIfChanged(path, document.get()))
        {
            CLog::Log(LogChannel::kMidi, CLog::kError, site, kSaveErrorText, path);
            return false;
        }
        return true;
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kDescription, CLog::kError, site, kWriteErrorText, path, " : ", e.what());
    }
    catch (...)
    {
        CLog::Log(LogChannel::kDescription, CLog::kError, site, kWriteErrorText, path);
    }
    return false;
}

// The index of each name in the list (the first of equal names, as FindConfigIndex finds it), with room
// for `more` names; the list too is given that room.
std::unordered_map<std::string, std::size_t> IndexByName(MidiConfigManager::ConfigList& list, std::size_t more)
{
    std::unordered_map<std::string, std::size_t> indexOf;
    indexOf.reserve(list.size() + more);
    // emplace does nothing for a name already present, which is what keeps the first index.
    for (std::size_t i = 0; i < list.size(); ++i)
        indexOf.emplace(list[i].GetName(), i);
    // With this room, appending up to `more` configurations does not move the existing ones.
    list.reserve(list.size() + more);
    return indexOf;
}

} // namespace

namespace {

// What a learn file read without fault gave: its configurations and its default configuration's name.
struct ReadLearnConfigs
{
    // Kept as they came from the file, before any merge into a manager.
    std::vector<MidiAssignmentConfig> mConfigs;
    std::string mDefaultName;
};

// The factory's and the user's files name no parameters: every instance of a process reads the same ones,
// once until they change.
FileStampCache<ReadLearnConfigs>& LearnFilesRead()
{
    // Created at the first call and shared by all managers of the process.
    static FileStampCache<ReadLearnConfigs> files;
    return files;
}

} // namespace

bool MidiConfigManager::LoadMIDIConfigs(const std::string& path, bool controller,
                                        const MidiParamNameResolver& nameResolver)
{
    FileStamp stamp;
    // A read with a resolver is left out of the cache, because the ids it gives depend on the
    // caller and not just on the file.
    const bool stamped = !nameResolver && ReadFileStamp(path, stamp);
    // Configurations already read from the file as it is now are applied as a fresh read would apply them.
    std::shared_ptr<const ReadLearnConfigs> kept = stamped ? LearnFilesRead().Find(path, stamp) : nullptr;
    if (kept)
    {
        try
        {
            // The merge moves configurations out of its argument, so it works on a copy; the
            // cached object may serve other managers.
            std::vector<MidiAssignmentConfig> configs = kept->mConfigs;
            // One lock spans the merge and the choice of default, so no other holder of the lock
            // sees the lists between the two. The mutex is recursive because ApplyLoadedDefault
            // takes it again.
            std::lock_guard<std::recursive_mutex> lock(mEditMutex);
            MergeLoadedConfigs(configs, controller);
            ApplyLoadedDefault(kept->mDefaultName, controller);
            return true;
        }
        catch (const std::exception& e)
        {
            CLog::Log(LogChannel::kDescription, CLog::kError, VLOG_CALLSITE, kParseErrorText, path, " : ", e.what());
        }
        return false;
    }
    return ReadLearnFile(path, VLOG_CALLSITE, nameResolver,
                         [&](const XmlNode* root, std::vector<MidiAssignmentConfig>& configs) {
                             // Taken here and not before the read, so parsing a large file does
                             // not hold up other edits.
                             std::lock_guard<std::recursive_mutex> lock(mEditMutex);
                             auto read = std::make_shared<ReadLearnConfigs>();
                             // Must precede the merge, which leaves moved-from configurations
                             // behind.
                             if (stamped)
                                 read->mConfigs = configs;
                             MergeLoadedConfigs(configs, controller);
                             try
                             {
                                 const XmlNode* defaultNode = GetRequiredNode(root, kDefaultConfigNode);
                                 // Configuration names were cut when they were stored, so the
                                 // default's name is cut the same way; otherwise one longer than
                                 // 127 bytes would match none of them.
                                 read->mDefaultName = MidiAssignmentConfig::CutName(
                                     GetRequiredStringAttribute(defaultNode, kNameAttribute));
                             }
                             catch (...)
                             {
                                 // The rethrow skips ApplyLoadedDefault, which would otherwise
                                 // publish. ReadLearnFile then reports a failure although the
                                 // merged configurations remain.
                                 PublishSnapshot(); // the configurations read stay, as the readers must see
                                 throw;
                             }
                             // Kept with the stamp taken before the read: a file rewritten meanwhile is read again.
                             if (stamped)
                                 LearnFilesRead().Keep(path, stamp, read);
                             // A file whose default could not be read has already left by the
                             // rethrow, so it is not cached and the next load parses it again.
                             ApplyLoadedDefault(read->mDefaultName, controller);
                         });
}

void MidiConfigManager::ApplyLoadedDefault(std::string defaultName, bool controller)
{
    std::lock_guard<std::recursive_mutex> lock(mEditMutex);
    try
    {
        // The empty configuration is added when a load has not brought one, so that selecting it
        // has something to find. A file with no default name then falls back to it.
        if (FindConfigIndex(kMidiConfigEmptyName, mConfigs) < 0)
        {
            mConfigs.emplace_back(kMidiConfigEmptyName);
            NoteUserConfigsChanged();
            if (defaultName.empty())
                defaultName = kMidiConfigEmptyName;
        }
        // Either call publishes the loaded configurations, once.
        if (controller)
            SetHardwareControllerModel(defaultName);
        else
            SetCurrentConfig(defaultName);
    }
    catch (...)
    {
        // Selecting the default may fail before it has published, so publishing is done here
        // before the error goes on.
        PublishSnapshot(); // the configurations read stay, as the readers must see
        throw;
    }
}

void MidiConfigManager::MergeLoadedConfigs(std::vector<MidiAssignmentConfig>& configs, bool controller)
{
    // One pass with an index of the names: a file of thousands of configurations must not compare every
    // name with every other one.
    ConfigList& list = controller ? mControllerConfigs : mConfigs;
    // Controller configurations are not counted as user changes, because SaveMIDIConfigs does not
    // write them.
    if (!controller && !configs.empty())
        NoteUserConfigsChanged();
    std::unordered_map<std::string, std::size_t> indexOf = IndexByName(list, configs.size());
    for (MidiAssignmentConfig& config : configs)
    {
        // Copied while config is still whole, since either branch below moves from it.
        std::string name = config.GetName();
        const auto found = indexOf.find(name);
        // The user's file never replaces the factory's "Default" and "Empty".
        if (!controller && found != indexOf.end() && (name == kMidiConfigDefaultName || name == kMidiConfigEmptyName))
            continue;
        if (found != indexOf.end())
        {
            // Replacing in place keeps the position, so the indices in the map stay right.
            list[found->second] = std::move(config);
            continue;
        }
        // The current size is the index the next push_back will use. As the index grows with the
        // list, a later configuration of the same name in this file replaces the earlier one,
        // "Default" and "Empty" of a user's file excepted.
        indexOf.emplace(std::move(name), list.size());
        list.push_back(std::move(config));
    }
}

bool MidiConfigManager::LoadControllerMIDIConfigs(const std::string& path, const MidiParamNameResolver& nameResolver)
{
    // LoadMIDIConfigs reports failure by its result; here that becomes an exception, so a caller
    // cannot overlook it.
    if (!LoadMIDIConfigs(path, true, nameResolver))
        VTHROW("Failed to load controller MIDI Config on file " + path);
    return true;
}

bool MidiConfigManager::ImportMIDIConfigFromFile(const std::string& path)
{
    // The root node is ignored, so a file needs no default node to be imported and the current
    // configuration stays selected.
    return ReadLearnFile(path, VLOG_CALLSITE, MidiParamNameResolver(),
                         [&](const XmlNode*, std::vector<MidiAssignmentConfig>& configs) {
                             std::lock_guard<std::recursive_mutex> lock(mEditMutex);
                             // One pass with an index of the names, published once, as a load is.
                             std::unordered_map<std::string, std::size_t> indexOf =
                                 IndexByName(mConfigs, configs.size());
                             for (MidiAssignmentConfig& config : configs)
                             {
                                 // Imported configurations never replace one of the user's: "_1" until the
                                 // name is free (names stop growing at 100 characters; then it replaces).
                                 std::string name = config.GetName();
                                 // If "Lead" and "Lead_1" are taken, the next is "Lead_1_1". The
                                 // loop appends at fewer than 100 bytes, so a renamed
                                 // configuration has at most 101 and SetName does not cut its
                                 // suffix off.
                                 while (indexOf.count(name) != 0 && name.size() < 100)
                                     name += "_1";
                                 config.SetName(name);
                                 name = config.GetName();
                                 const auto found = indexOf.find(name);
                                 if (found != indexOf.end())
                                 {
                                     mConfigs[found->second] = std::move(config);
                                     continue;
                                 }
                                 indexOf.emplace(std::move(name), mConfigs.size());
                                 // Added to the index as well, so a second "Lead" within the same
                                 // file is renamed too.
                                 mConfigs.push_back(std::move(config));
                             }
                             // A file without configurations counts as a success but changes and
                             // publishes nothing.
                             if (!configs.empty())
                             {
                                 NoteUserConfigsChanged();
                                 PublishSnapshot();
                             }
                         });
}

bool MidiConfigManager::SaveMIDIConfigs(const std::string& path)
{
    std::uint64_t written = 0;
    if (!WriteLearnFile(path, VLOG_CALLSITE, [&](XmlDocument& document, XmlNode* root) {
            std::lock_guard<std::recursive_mutex> lock(mEditMutex);
            // Read under the same lock as the configurations, so it names exactly the state put in
            // the document.
            written = mUserRevision;
            XmlNode* defaultNode = XmlAppendNode(document, kDefaultConfigNode, root);
            // The current configuration is stored as the default, which makes the next load select
            // it again.
            XmlAppendAttribute(document, defaultNode, kNameAttribute, mCurrentConfigName);
            for (const MidiAssignmentConfig& config : mConfigs)
                WriteMidiConfigToXmlDocument(document, root, config);
        }))
        return false;
    std::lock_guard<std::recursive_mutex> lock(mEditMutex);
    // The revision captured earlier is stored, not the present one: an edit made during the file
    // write has moved mUserRevision on and still counts as unsaved.
    mStoredUserRevision = written;
    return true;
}

bool MidiConfigManager::ExportCurrentMIDIConfigOnFile(const std::string& path, const std::string& name)
{
    return WriteLearnFile(path, VLOG_CALLSITE, [&](XmlDocument& document, XmlNode* root) {
        MidiAssignmentConfig exported;
        {
            std::lock_guard<std::recursive_mutex> lock(mEditMutex);
            // Copied under the lock, then renamed and written without it. The new name goes to the
            // copy, so the manager's own configuration keeps its name. No default node is added,
            // which an import accepts but a load does not.
            exported = GetCurrentConfig(false);
        }
        exported.SetName(name);
        WriteMidiConfigToXmlDocument(document, root, exported);
    });
}

std::string GetFactoryMidiLearnPath(const std::string& resourcesFolder)
{
    // An empty folder gives an empty path instead of a file in the system root. Otherwise "/res/"
    // and "/res" both give "/res/plugin.prefmidi.xml".
    if (resourcesFolder.empty())
        return std::string();
    return WithoutFinalSeparator(resourcesFolder) + "/" + kMidiLearnFileName;
}

std::string GetUserFilesFolder(const std::string& resourcesFolder)
{
    // The user's folder lies beside the writable resources folder, not inside it.
    const std::string parent = GetFolderPath(Resources::Instance().GetWritableResourcesFolder(resourcesFolder));
    if (parent.empty())
        return std::string(); // never the system's own "/tmp"
    return parent + "/" + kMidiLearnUserFolder;
}

std::string GetUserMidiLearnPath(const std::string& resourcesFolder)
{
    const std::string folder = GetUserFilesFolder(resourcesFolder);
    // The empty result is passed on, so callers can tell that there is nowhere to save.
    return folder.empty() ? std::string() : folder + "/" + kMidiLearnFileName;
}

std::string GetControllersMidiLearnPath(const std::string& descriptionFolder)
{
    if (descriptionFolder.empty())
        return std::string();
    const std::string folder = WithoutFinalSeparator(descriptionFolder) + "/" + kControllersFolder + "/";
    // The first file that opens is used and the two are not combined, so the common one serves
    // when the specific one is absent. An empty result makes LoadMidiLearnFiles skip this step.
    for (const char* name : {kControllersMidiFileName, kControllersCommonMidiFileName})
        if (CanOpenForReading(folder + name))
            return folder + name;
    return std::string();
}

void LoadMidiLearnFiles(MidiConfigManager& manager, const std::string& resourcesFolder,
                        const std::string& controllersPath, const MidiParamNameResolver& nameResolver)
{
    // The factory file must come first. Its "Default" and "Empty" are then in place when the
    // user's file is merged and cannot be replaced by it, while other names and the selected
    // default are taken from the user's file.
    const std::string factoryPath = GetFactoryMidiLearnPath(resourcesFolder);
    if (CanOpenForReading(factoryPath))
        manager.LoadMIDIConfigs(factoryPath);
    // A user's file that cannot be opened counts as read, since there is nothing to restore. One
    // that opens but fails to load keeps its changes marked.
    const std::string userPath = GetUserMidiLearnPath(resourcesFolder);
    // A user's file that could not be read is written again at the end, as the configurations stand then.
    const bool userRead = !CanOpenForReading(userPath) || manager.LoadMIDIConfigs(userPath);
    // This throws on failure, in which case the marking below is not reached.
    if (!controllersPath.empty())
        manager.LoadControllerMIDIConfigs(controllersPath, nameResolver);
    // Merging counts as a user change even though it came from a file. Without this call an
    // instance that edited nothing would still save at its end.
    if (userRead)
        manager.MarkUserConfigsStored();
}

bool SaveUserMidiLearnFile(MidiConfigManager& manager, const std::string& resourcesFolder)
{
    const std::string userPath = GetUserMidiLearnPath(resourcesFolder);
    // Without a user folder nothing is written, and the caller is told so.
    if (userPath.empty())
        return false;
    // An instance that changed nothing since it read the files leaves the user's file to the others: one of
    // them may have written a learn since.
    if (!manager.HaveUserConfigsChanged() && CanOpenForReading(userPath))
        return true;
    // The error_code form reports a failed creation through its argument instead of throwing.
    // SaveMIDIConfigs then returns false if the folder is really missing.
    std::error_code ignored; // a failure shows when the file is written
    std::filesystem::create_directories(GetFolderPath(userPath), ignored);
    return manager.SaveMIDIConfigs(userPath);
}

} // namespace JuceVelquinLib
} // namespace Velquin
