/*
 * Reads descriptions of MIDI controllers from XML and sends parameter changes back to the selected
 * one as SysEx, RPN or NRPN messages. Loading fills a list of controllers with their init and
 * parameter actions, then selects the default one, which opens its port and sends its init
 * actions. From then on a parameter notification is matched against the selected controller's
 * actions, filtered by origin and timing, and passed to SendAction, which picks the handler by
 * type and protocol version. The output is shared under a lock, so a sender keeps it alive while
 * another selection replaces it. Controllers marked as synth take their output from the device
 * registry instead and follow its connection changes.
 */
#include "wrapperlib/src/Midi/OutputMidiManager.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <iomanip>
#include <optional>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace Velquin {
namespace WrapperLib {

// ReadType turns the position of a name into its ActionType, so the order must follow the enum, as
// must the rows of kHandlers.
const char* const kControllerActionTypeNames[] = {"set_value", "set_led", "set_led_color", "lcd",
                                                  "send_current_values", "rpn", "nrpn"};

namespace {


const char* const kControllerNode = "controller";
const char* const kDefaultControllerNode = "defaultcontroller";
const char* const kActionNode = "action";
const char* const kActionsNode = "actions";
const char* const kParamNode = "param";
const char* const kInitNode = "init";
const char* const kItemNode = "item";
const char* const kFlagsNode = "flags";

const char* const kNameAttribute = "name";
const char* const kMidiNameAttribute = "midiname";
const char* const kInputNameAttribute = "inputname";
const char* const kSubstrAttribute = "substr";
const char* const kOpenOutputAttribute = "openoutput";
const char* const kSynthAttribute = "synth";
const char* const kMidiForwardAttribute = "midiforward";
const char* const kTypeAttribute = "type";
const char* const kVersionAttribute = "version";
const char* const kInitAttribute = "init";
const char* const kParamAttribute = "param";
const char* const kOnValueAttribute = "onvalue";
const char* const kTransmitFromCCAttribute = "transmitfromcc";
const char* const kOnlyFromCCAttribute = "onlyfromcc";
const char* const kItemIdAttribute = "itemid";
const char* const kAllItemsOffAttribute = "all_items_off";
const char* const kDisplayValuesAttribute = "display_values";

using Action = OutputMidiManager::ControllerAction;
using ActionType = OutputMidiManager::ActionType;

// Which protocol versions have a handler for each action type.
const bool kHandlers[OutputMidiManager::eNbActionTypes][2] = {
    {true, true},   // set_value
    {true, true},   // set_led
    {false, true},  // set_led_color
    {false, true},  // lcd
    {false, false}, // send_current_values
    {true, true},   // rpn
    {true, true},   // nrpn
};

// The types excluded here take neither 'onvalue' nor items; ReadActionAttributes rejects both for
// them.
bool CarriesValue(ActionType type)
{
    return type != OutputMidiManager::eLcd && type != OutputMidiManager::eSendCurrentValues;
}

const XmlAttribute* Attribute(const XmlNode* node, const char* name)
{
    return node->first_attribute(name);
}

std::string NodeName(const XmlNode* node)
{
    return std::string(node->name(), node->name_size());
}

// std::stoul held to 32 bits: conversion failures throw the standard exceptions.
std::uint32_t ToUnsigned32(const std::string& text)
{
    const unsigned long value = std::stoul(text);
    // unsigned long has 64 bits on some platforms, so stoul alone would let larger numbers through
    // and the cast would drop their upper bits.
    if (value > UINT32_MAX)
        throw std::out_of_range("stoul");
    return static_cast<std::uint32_t>(value);
}

// Every child element of that name, in document order.
template <typename Call>
void ForEachChild(const XmlNode* parent, const char* name, Call call)
{
    for (const XmlNode* child = parent->first_node(name); child; child = child->next_sibling(name))
        if (child->type() == rapidxml::node_element)
            call(child);
}

ActionType ReadType(const XmlNode* node, const std::string& controllerName)
{
    const std::string type = GetRequiredStringAttribute(node, kTypeAttribute);
    for (std::int64_t code = 0; code < OutputMidiManager::eNbActionTypes; ++code)
        if (type == kControllerActionTypeNames[code])
            return static_cast<ActionType>(code);
    VTHROW(controllerName + ": Unknown midi message type '" + type + "'");
}

std::uint32_t ReadVersion(const XmlNode* node, ActionType type, const std::string& controllerName)
{
    // These three types need no version attribute and count as version 1. Returning here also
    // keeps send_current_values away from the kHandlers check below, where its row is false for
    // both versions.
    if (type == OutputMidiManager::eSendCurrentValues || type == OutputMidiManager::eRPN ||
        type == OutputMidiManager::eNRPN)
        return 1;
    const std::string text = GetRequiredStringAttribute(node, kVersionAttribute);
    std::uint32_t version = 0;
    try
    {
        version = ToUnsigned32(text);
    }
    catch (const std::logic_error&)
    {
        // Both failures of the conversion, not a number and out of range, derive from
        // std::logic_error and end in this one message.
        VTHROW(controllerName + ": Bad version for action node: '" + text + "'");
    }
    if (version < 1 || version > OutputMidiManager::kMaxProtocolVersion)
        VTHROW(controllerName + ": Bad version for action node: '" + text + "'. Max version is " +
               std::to_string(OutputMidiManager::kMaxProtocolVersion));
    if (type < 0 || type >= OutputMidiManager::eNbActionTypes)
        VTHROW(controllerName + ": Internal error: bad action type after parsing.");
    // Combinations without a handler are refused while loading: set_led_color with version 1
    // throws here, with version 2 it passes. The version is already known to be at least 1, so the
    // index can't go below the row.
    if (!kHandlers[type][version - 1])
      VTHROW(controllerName + ": Action '" +
             AttributeText(Attribute(node, kTypeAttribute)) +
             "' not supported by protocol version " + std::to_string(version));
    return version;
}

std::int32_t ResolveParam(const XmlNode* node, const std::string& controllerName,
                          const OutputMidiManager::ParamNameLookup& lookup, std::string& paramName)
{
    paramName = GetRequiredStringAttribute(node, kParamAttribute);
    // An empty lookup function counts as an unknown name. UINT32_MAX must be caught before the
    // cast below, because it would become -1, the id that means no parameter.
    const std::uint32_t id = lookup ? lookup(paramName) : UINT32_MAX;
    if (id == UINT32_MAX)
        VTHROW(controllerName + ": bad parameter name: " + paramName);
    return static_cast<std::int32_t>(id);
}

// The attributes and items of one action element ("action", or "param"/"init" inside "actions").
void ReadActionAttributes(const XmlNode* node, Action& action, const std::string& controllerName,
                          const std::string& paramName, const OutputMidiManager::ParamLookup& paramLookup)
{
  // The type is taken from action.mType, which the caller has to set beforehand; this text serves
  // the messages only.
  const std::string typeText =
      AttributeText(Attribute(node, kTypeAttribute)); // empty inside "actions"
  const bool carriesValue = CarriesValue(action.mType);

  if (const XmlAttribute *onValue = Attribute(node, kOnValueAttribute)) {
    if (!carriesValue)
      VTHROW(controllerName + ": " + typeText +
             ": can't have 'onvalue' attribute.");
    // Text that is no number makes stoi throw a standard exception, which ends the loading just as
    // VTHROW does.
    const int value = std::stoi(AttributeText(onValue));
    if (value < 0 || value > 127)
      VTHROW(controllerName + ": onvalue must be between 0 and 127.");
    action.mOnValue = value;
    }

    const bool transmit = Attribute(node, kTransmitFromCCAttribute) != nullptr;
    const bool only = Attribute(node, kOnlyFromCCAttribute) != nullptr;
    // Presence alone counts: transmitfromcc="0" beside onlyfromcc="1" is refused too.
    if (transmit && only)
        VTHROW(controllerName + ": can't have both transmitfromcc and onlyfromcc.");
    // An attribute that is present but false gives the same mode as no attribute at all.
    if (transmit)
      action.mCcMode =
          GetOptionalBoolAttribute(Attribute(node, kTransmitFromCCAttribute),
                                   NodeName(node), false)
              ? OutputMidiManager::eCcModeTransmitFromCC
              : OutputMidiManager::eCcModeNone;
    else if (only)
      action.mCcMode =
          GetOptionalBoolAttribute(Attribute(node, kOnlyFromCCAttribute),
                                   NodeName(node), false)
              ? OutputMidiManager::eCcModeOnlyFromCC
              : OutputMidiManager::eCcModeNone;

    const XmlAttribute* itemId = Attribute(node, kItemIdAttribute);
    const bool hasItems = node->first_node(kItemNode) != nullptr;
    if (!carriesValue)
    {
        if (itemId || hasItems)
            VTHROW(controllerName + ": " + typeText + " action can't have an itemid attribute or a list of items.'");
        return;
    }
    const std::string where = NodeName(node) == kParamNode ? ": action on param " + paramName : ": action on init ";
    if (itemId && hasItems)
        VTHROW(controllerName + where + ": can't have an itemid attribute and a list of items'");
    if (itemId)
    {
      // A single item leaves mItems empty. The item handlers treat a nonzero mItemId as the single
      // item and 0 as the sign to use the list, so the two forms must not be mixed.
      action.mItemId = ToUnsigned32(AttributeText(itemId));
      return;
    }
    if (!hasItems)
        VTHROW(controllerName + where + ": must have either an itemid attribute or a list of items'");
    ForEachChild(node, kItemNode, [&](const XmlNode* item) {
        const XmlAttribute* id = Attribute(item, kItemIdAttribute);
        const XmlAttribute* off = Attribute(item, kAllItemsOffAttribute);
        // Equal results mean both attributes or neither, and each is an error.
        if ((id != nullptr) == (off != nullptr))
            VTHROW(controllerName + ": must have EITHER an itemid=Item HW or all_items_off='1' (all others items are off)");
        if (id)
        {
          const std::uint32_t value = ToUnsigned32(AttributeText(id));
          if (value == 0)
            VTHROW(controllerName +
                   ": cannot have itemid=0. You must use all_items_off='1' "
                   "(all others items are off)");
          // The position in the list is the meaning: the item at index i belongs to the i-th value
          // of the parameter, so document order has to be kept.
          action.mItems.push_back(value);
        }
        else
        {
          if (AttributeText(off) != "1")
            VTHROW(controllerName + ": noitem=1 is the only syntax enabled "
                                    "with attribute all_items_off");
          // Zero holds the place of a value that lights nothing, which is why itemid=0 is refused
          // above. With items 5, off, 7 the list is [5, 0, 7], and a value of 0.5 picks index 1:
          // everything goes off and nothing comes on.
          action.mItems.push_back(0);
        }
    });
    // A discrete parameter needs one item per value.
    ParamInterface* param =
        action.mParamId != -1 && paramLookup ? paramLookup(static_cast<std::uint32_t>(action.mParamId)) : nullptr;
    // Init actions have no parameter and skip this check, as do parameters the lookup doesn't
    // find. For the rest a wrong count would shift the index that ItemIndex computes, and so
    // address the wrong item.
    if (param && param->GetKind() != 0)
    {
        const std::size_t expected = param->GetNbItemNames();
        if (expected != action.mItems.size())
            VTHROW(controllerName + ": nb items (" + std::to_string(action.mItems.size()) +
                   ") MUST BE EQUAL to param nb items (" + std::to_string(expected) + ")");
    }
}

// The file's "rootnode"; null when the file does not open or does not parse (reported as not opening).
const XmlNode* ReadRootOrNull(const std::string& fileName, XmlDocument& document, std::string& text)
{
    try
    {
        return ReadXmlRootNode(fileName, document, text, false);
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

} // namespace

OutputMidiManager::OutputMidiManager(ParamLookup paramLookup, IOutputMidiHost* host)
    : mParamLookup(std::move(paramLookup)), mHost(host)
{
}

OutputMidiManager::~OutputMidiManager()
{
    // The output is released before the members go. The registry is touched only when this manager
    // has acquired it, so destruction doesn't acquire it for the first time.
    SetOutput(nullptr);
    // The registry outlives this instance when others hold it: it must not call a deleted manager.
    if (mDevicesRef.IsAcquired())
    {
        mDevicesRef->RemoveInputCallback(this);
        mDevicesRef->mConnectionCallback.removeChangeListener(this);
    }
}

// Lists names without changing the loaded controllers. The default's name comes first and the
// controllers follow in document order, so a default that is also described appears twice.
std::vector<std::string> OutputMidiManager::ParseControllerNames(const std::string& fileName)
{
    std::vector<std::string> names;
    // A rapidxml document contains its first memory pool and is too large to put on the stack
    // lightly, hence the heap. Its nodes point into the text, so both must live as long as root is
    // used.
    auto document = std::make_unique<XmlDocument>();
    std::string text;
    const XmlNode* root = ReadRootOrNull(fileName, *document, text);
    if (!root)
    {
        VLOG(LogChannel::kMidi, CLog::kError, " Error on opening XML file : ", fileName);
        return names;
    }
    if (!root->first_node(kControllerNode))
    {
        VLOG(LogChannel::kMidi, CLog::kInfo, fileName, ": no MIDI controller.");
        return names;
    }
    names.push_back(GetRequiredStringAttribute(GetRequiredNode(root, kDefaultControllerNode), kNameAttribute));
    ForEachChild(root, kControllerNode,
                 [&](const XmlNode* node) { names.push_back(GetRequiredStringAttribute(node, kNameAttribute)); });
    return names;
}

void OutputMidiManager::LoadMIDIControllersFromFile(const std::string& fileName, const ParamNameLookup& lookup)
{
    auto document = std::make_unique<XmlDocument>();
    std::string text;
    const XmlNode* root = ReadRootOrNull(fileName, *document, text);
    try
    {
        LoadMIDIControllers(root, fileName, lookup);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kMidi, CLog::kError, "Error when parsing xml file: ", e.what());
        // Loading may have failed halfway, with some controllers already in the list. Loading
        // again with a null root empties the list, the output and the current name before the
        // exception goes on to the caller.
        LoadMIDIControllers(nullptr, fileName, lookup);
        throw;
    }
}

void OutputMidiManager::LoadMIDIControllers(const XmlNode* root, const std::string& fileName,
                                            const ParamNameLookup& lookup)
{
    // Everything from the previous file is dropped before the first check, so each early return
    // leaves a manager without controllers and without output.
    mControllers.clear();
    SetOutput(nullptr);
    mCurrentControllerName.clear();
    if (!root)
    {
        VLOG(LogChannel::kMidi, CLog::kError, " Error on opening XML file : ", fileName);
        return;
    }
    if (!root->first_node(kControllerNode))
    {
        VLOG(LogChannel::kMidi, CLog::kInfo, fileName, ": no output midi config.");
        return;
    }
    const std::string defaultName =
        GetRequiredStringAttribute(GetRequiredNode(root, kDefaultControllerNode), kNameAttribute);

    ForEachChild(root, kControllerNode, [&](const XmlNode* node) {
        ControllerDescription description;
        description.mName = GetRequiredStringAttribute(node, kNameAttribute);
        // The attribute may occur several times in one element, once for each port name, so a
        // cursor walks the repetitions.
        for (XmlAttributeCursor a = FindAttribute(node, kMidiNameAttribute); a; a.Next())
          description.mMidiNames.push_back(AttributeText(a.Get()));
        if (description.mMidiNames.empty())
            GetRequiredStringAttribute(node, kMidiNameAttribute); // throws the missing-attribute message
        description.mSubstr = GetOptionalBoolAttribute(
            Attribute(node, kSubstrAttribute), NodeName(node), false);
        for (XmlAttributeCursor a = FindAttribute(node, kInputNameAttribute); a; a.Next())
        {
            if (description.mSubstr)
                VTHROW(fileName + " : if you're using substr attribute, you can't use inputname.");
            description.mInputNames.push_back(AttributeText(a.Get()));
        }
        // Input and output names are paired by position: SelectControllerForDevice takes the
        // output name at the index of the matching input name. That is why the counts must agree,
        // and why leaving out the input names copies the output names.
        if (description.mInputNames.empty())
            description.mInputNames = description.mMidiNames;
        if (description.mInputNames.size() != description.mMidiNames.size())
            VTHROW(fileName + ": " + description.mName +
                   " : there must be as much midi input names as output names.(or don't give any input name to use "
                   "the same as output).");
        description.mOpenOutput = GetOptionalBoolAttribute(
            Attribute(node, kOpenOutputAttribute), NodeName(node), true);
        description.mSynth = GetOptionalBoolAttribute(
            Attribute(node, kSynthAttribute), NodeName(node), false);
        description.mMidiForward = GetOptionalBoolAttribute(
            Attribute(node, kMidiForwardAttribute), NodeName(node), false);
        // The description is stored first and its actions are then read into the stored element.
        // ReadControllerActions adds nothing to mControllers, so the reference stays valid
        // meanwhile.
        mControllers.push_back(std::move(description));
        ReadControllerActions(node, mControllers.back(), lookup);
    });

    bool found = false;
    for (const ControllerDescription& description : mControllers)
        found = found || description.mName == defaultName;
    // A default that no element describes still becomes selectable. Its mOpenOutput is false, so
    // SetCurrentController records the name and returns before it looks for a port.
    if (!found)
    {
        ControllerDescription placeholder;
        placeholder.mName = defaultName;
        placeholder.mOpenOutput = false;
        mControllers.push_back(std::move(placeholder));
    }
    // Selection comes last because it sends the init actions, which have to be complete by then.
    SelectController(defaultName);
}

// Accepts two spellings: an "action" element that carries its own target, and an "actions" group
// whose "param" and "init" children share the group's type and version. Single actions are stored
// before grouped ones, wherever they stand in the element, and the stored order is the order of
// sending.
void OutputMidiManager::ReadControllerActions(const XmlNode* controllerNode, ControllerDescription& description,
                                              const ParamNameLookup& lookup)
{
    const std::string& name = description.mName;
    ForEachChild(controllerNode, kActionNode, [&](const XmlNode* node) {
        Action action;
        action.mType = ReadType(node, name);
        action.mVersion = ReadVersion(node, action.mType, name);
        std::string paramName;
        // Tested first, so an element with both attributes becomes an init action and its param
        // attribute is ignored.
        if (Attribute(node, kInitAttribute))
        {
            // Init actions are sent with the float 1.0, while DisplayString shows data values
            // only, so an lcd action would display nothing.
            if (action.mType == eLcd)
                VTHROW(name + ": lcd action can't be done at init.");
            ReadActionAttributes(node, action, name, paramName, mParamLookup);
            description.mInitActions.push_back(std::move(action));
        }
        else if (Attribute(node, kParamAttribute))
        {
            action.mParamId = ResolveParam(node, name, lookup, paramName);
            ReadActionAttributes(node, action, name, paramName, mParamLookup);
            description.mParamActions.push_back(std::move(action));
        }
        else
        {
            VTHROW("  " + name +
                   ": single action node requires \"init\" or \"param\" attribute.\n  Did you mean \"actions\" "
                   "instead of \"action\" ?\n");
        }
    });

    ForEachChild(controllerNode, kActionsNode, [&](const XmlNode* group) {
        // Read once for the group, so a bad type or version is reported even when the group has no
        // children.
        const ActionType type = ReadType(group, name);
        const std::uint32_t version = ReadVersion(group, type, name);
        if (Attribute(group, kInitAttribute) || Attribute(group, kParamAttribute))
            VTHROW("  " + name +
                   ": actions node can't have \"init\" or \"param\" attribute (must be child nodes).\n  Did you mean "
                   "\"action\" instead of \"actions\" ?\n");
        ForEachChild(group, kParamNode, [&](const XmlNode* node) {
            Action action;
            action.mType = type;
            action.mVersion = version;
            std::string paramName;
            action.mParamId = ResolveParam(node, name, lookup, paramName);
            ReadActionAttributes(node, action, name, paramName, mParamLookup);
            description.mParamActions.push_back(std::move(action));
        });
        ForEachChild(group, kInitNode, [&](const XmlNode* node) {
            // Checked for each init child, so an lcd group with only param children is valid.
            if (type == eLcd)
                VTHROW(name + ": lcd or display_value action can't be done at init.");
            Action action;
            action.mType = type;
            action.mVersion = version;
            ReadActionAttributes(node, action, name, std::string(), mParamLookup);
            description.mInitActions.push_back(std::move(action));
        });
    });

    // Elements are applied in document order, so the last one with the attribute decides; those
    // without it change nothing.
    ForEachChild(controllerNode, kFlagsNode, [&](const XmlNode* node) {
        if (!Attribute(node, kDisplayValuesAttribute))
            return;
        if (GetOptionalBoolAttribute(Attribute(node, kDisplayValuesAttribute),
                                     NodeName(node), false))
          description.mFlags |= kFlagDisplayValues;
        else
            description.mFlags &= ~kFlagDisplayValues;
    });
}

// An unknown name yields the shared mNoController rather than null, so callers can read the result
// without a test. A reference into mControllers lasts only until the list is loaded again.
const OutputMidiManager::ControllerDescription& OutputMidiManager::FindController(const std::string& name) const
{
    for (const ControllerDescription& description : mControllers)
        if (description.mName == name)
            return description;
    return mNoController;
}

namespace {

using JuceVelquinLib::kMakerSysExId;
using JuceVelquinLib::MidiPortInfo;

constexpr std::int64_t kHoldBackNs = 50'000'000; // after a hardware change of the parameter
constexpr std::chrono::milliseconds kPause{1};

// The steady clock never runs backwards, so differences such as the hold-back time are unaffected
// when the system time is set.
std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string Joined(const std::vector<std::uint32_t>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i ? "," : "") + std::to_string(items[i]);
    return text;
}

// Maps a normalized value to one of n equal ranges: with n = 4, 0.49 gives 1 and 0.5 gives 2,
// while 1.0 gives 4 and is held to 3. The n passed in must not be 0, since n - 1 would wrap
// around; SendItemList returns early on an empty list.
std::size_t ItemIndex(float v, std::size_t n)
{
    const double index = std::trunc(static_cast<double>(n) * static_cast<double>(v));
    // The negated test also catches NaN, which could not be cast to an integer.
    if (!(index >= 0.0))
        return 0;
    return std::min(static_cast<std::size_t>(index), n - 1);
}

// One three-byte SysEx message of a protocol: its fixed head, then item and value.
juce::MidiMessage ItemMessage(std::uint32_t version, std::uint8_t p1Command, std::uint8_t p2Command, std::uint8_t item,
                              std::uint8_t value)
{
    std::vector<std::uint8_t> bytes = {0xF0, kMakerSysExId[0], kMakerSysExId[1], kMakerSysExId[2]};
    if (version == 1)
        bytes.insert(bytes.end(), {0x02, p1Command, 0x03});
    else
        bytes.insert(bytes.end(), {0x7F, 0x42, 0x02, 0x00, p2Command});
    bytes.insert(bytes.end(), {item, value, 0xF7});
    return juce::MidiMessage(bytes.data(), static_cast<int>(bytes.size()));
}

// The item byte of a protocol: the low 7 bits in protocol 1; in protocol 2 a data byte of 0x80 or more
// would end the SysEx early on the wire, so such an item is refused.
bool ItemByte(std::uint32_t version, std::uint32_t item, std::uint8_t& byte)
{
    if (version == 1)
    {
        // Larger ids wrap here instead of being refused: 200 is sent as 72.
        byte = static_cast<std::uint8_t>(item & 0x7F);
        return true;
    }
    if (item > 0x7F)
    {
        CLog::Log(LogChannel::kMidi, CLog::kError, "OutputMidiManager: item id ", item, " does not fit a MIDI data byte");
        return false;
    }
    byte = static_cast<std::uint8_t>(item);
    return true;
}

// The command byte of one operation in protocol 1 and in protocol 2; ItemMessage uses the one that
// fits the version.
struct ItemCommand
{
    std::uint8_t mP1;
    std::uint8_t mP2;
};
constexpr ItemCommand kValueCommand{0x02, 0x00};
constexpr ItemCommand kLedCommand{0x08, 0x10};
// The first byte is never sent, because kHandlers admits set_led_color for protocol 2 only.
constexpr ItemCommand kLedColorCommand{0x00, 0x11};

void SendItem(OutputMidiManager::Output& output, const OutputMidiManager::ControllerAction& action,
              const ItemCommand& command, std::uint32_t item, std::uint32_t value)
{
    std::uint8_t itemByte = 0;
    // A refused item is skipped by itself; the remaining items of a list are still sent.
    if (!ItemByte(action.mVersion, item, itemByte))
        return;
    OutputMidiManager::SendLoggedMidiMessage(
        output, ItemMessage(action.mVersion, command.mP1, command.mP2, itemByte, static_cast<std::uint8_t>(value & 0x7F)));
}

// The item list rule of SetValue and SetLed: every item off, then the item of the value on.
void SendItemList(OutputMidiManager::Output& output, const OutputMidiManager::ControllerAction& action,
                  const ItemCommand& command, float v, std::uint32_t on, const char* what, const char* listUnit,
                  const char* itemUnit)
{
    if (action.mItems.empty())
        return;
    const std::size_t index = ItemIndex(v, action.mItems.size());
    CLog::Log(LogChannel::kMidi, CLog::kDebug, what, ": set itemids [", Joined(action.mItems), "] ", listUnit, " to 0.");
    // The chosen item is switched off along with the rest and comes on again last. Zeros are place
    // holders for "all off" and have no item to address.
    for (std::uint32_t item : action.mItems)
        if (item != 0)
            SendItem(output, action, command, item, 0);
    const std::uint32_t chosen = action.mItems[index];
    if (chosen == 0)
        return;
    CLog::Log(LogChannel::kMidi, CLog::kDebug, what, ": set itemid ", chosen, " ", itemUnit, " to ", on);
    SendItem(output, action, command, chosen, on);
}

} // namespace

// Gives access to the stored description, null when the name is unknown. The sending code needs
// this rather than a copy, because mLastCcTime is kept inside the actions.
OutputMidiManager::ControllerDescription* OutputMidiManager::FindMutableController(const std::string& name)
{
    for (ControllerDescription& description : mControllers)
        if (description.mName == name)
            return &description;
    return nullptr;
}

void OutputMidiManager::SetOutput(std::shared_ptr<Output> output)
{
    // Declared outside the locked block, so the previous output is released after the mutex is
    // free. Closing a port may take time, and GetOutput must not wait for it.
    std::shared_ptr<Output> old;
    {
        std::lock_guard<std::mutex> lock(mOutputLock);
        old = std::move(mOutput);
        mOutput = std::move(output);
    }
}

// Returns a shared pointer, so the caller can finish sending even when SetOutput replaces the
// output in the meantime.
std::shared_ptr<OutputMidiManager::Output> OutputMidiManager::GetOutput() const
{
    std::lock_guard<std::mutex> lock(mOutputLock);
    return mOutput;
}

bool OutputMidiManager::HasOutput() const
{
    return GetOutput() != nullptr;
}

void OutputMidiManager::SelectController(const std::string& name)
{
    // Empty port names ask SetCurrentController to search the ports by the controller's MIDI
    // names.
    std::string input;
    std::string output;
    SetCurrentController(FindController(name), JuceVelquinLib::MidiPortLayer::Get().ListOutputs(), input, output);
}

// Makes a controller current and opens its port. Non-empty port names are requests; empty ones are
// filled in when a port is found. On false the controller's name is current all the same, but the
// port names are empty.
bool OutputMidiManager::SetCurrentController(const ControllerDescription& chosen, const std::vector<MidiPortInfo>& outputs,
                                             std::string& inputPort, std::string& outputPort)
{
    // The description may be one of ours: work on a copy of what is read after the list could change.
    const ControllerDescription description = chosen;
    VLOG(LogChannel::kMidi, CLog::kNotice, "OutputMidiManager::SetCurrentController ", description.mName);
    const std::vector<std::string> names = JuceVelquinLib::PortNames(outputs);
    // Without this case a second selection would search by name again and could land on another
    // matching port. It applies only while the old port is still listed and the caller asks for no
    // particular one.
    if (HasOutput() && description.mName == mCurrentControllerName && inputPort.empty() && outputPort.empty() &&
        std::find(names.begin(), names.end(), mCurrentOutputPortName) != names.end())
    {
        // Re-selecting the same controller keeps its ports.
        inputPort = mCurrentInputPortName;
        outputPort = mCurrentOutputPortName;
    }
    // The old state goes before any of the checks below can return, so a failed selection can't
    // leave the previous controller's port in use. The wanted names are already held in the
    // arguments.
    mCurrentControllerName = description.mName;
    mCurrentInputPortName.clear();
    mCurrentOutputPortName.clear();
    SetOutput(nullptr);

    if (!description.mOpenOutput || description.mMidiNames.empty())
        return false;
    std::int64_t index = -1;
    if (!outputPort.empty())
    {
        // A port asked for by name has to match exactly; when it isn't listed there is no
        // fall-back to the search by MIDI name.
        const auto found = std::find(names.begin(), names.end(), outputPort);
        index = found == names.end() ? -1 : found - names.begin();
    }
    else
    {
        // The order of the ports decides, not that of the MIDI names: the first port that fits one
        // of the names wins. The break leaves the inner loop, and the index test then ends the
        // outer one.
        for (std::size_t i = 0; i < names.size() && index == -1; ++i)
            for (const std::string& midiName : description.mMidiNames)
                if (names[i] == midiName || (description.mSubstr && names[i].find(midiName) != std::string::npos))
                {
                    // The input is assumed to have the same name as the output port that was
                    // found.
                    inputPort = outputPort = names[i];
                    index = static_cast<std::int64_t>(i);
                    break;
                }
    }

    // Done before the test of the index, so a synth that isn't plugged in yet is registered too
    // and gets its output from changeListenerCallback once it connects. The registry is asked by
    // controller name, not by port name.
    if (description.mSynth)
    {
        JuceVelquinLib::MidiDevices& registry = mDevicesRef.Get();
        if (!mListensToRegistry)
        {
            registry.mConnectionCallback.addChangeListener(this);
            mListensToRegistry = true;
        }
        // Once per manager: a re-selection must not deliver each control change twice.
        registry.RemoveInputCallback(this);
        registry.AddInputCallback(mCurrentControllerName, this);
        SetOutput(registry.GetMidiOutput(mCurrentControllerName));
    }

    // For a synth, false means that no port matched; an output obtained from the registry above
    // stays set.
    if (index == -1)
        return false;
    mCurrentInputPortName = inputPort;
    mCurrentOutputPortName = outputPort;
    if (!description.mSynth)
    {
        // When opening yields null there is no output, and SendAction sends nothing.
        std::unique_ptr<Output> opened = JuceVelquinLib::MidiPortLayer::Get().OpenOutput(outputs[static_cast<std::size_t>(index)]);
        SetOutput(std::shared_ptr<Output>(std::move(opened)));
    }
    // The stored actions are looked up again because description is a copy and SendAction takes a
    // modifiable action. The value 1.0 sends 127 for a single set_value item without onvalue, and
    // picks the last entry of an item list.
    if (ControllerDescription* current = FindMutableController(description.mName))
        for (ControllerAction& action : current->mInitActions)
            SendAction(action, ParamValue(1.0f));
    return true;
}

// Selects the first controller whose input names fit the device, trying exact names before
// substrings within each controller. True says that a controller was found, not that its port
// could be opened, since the result of SetCurrentController is not passed on.
bool OutputMidiManager::SelectControllerForDevice(const std::string& inputDevice)
{
    const ControllerDescription* chosen = nullptr;
    std::string outputName;
    for (const ControllerDescription& description : mControllers)
    {
        const auto exact = std::find(description.mInputNames.begin(), description.mInputNames.end(), inputDevice);
        if (exact != description.mInputNames.end())
        {
            const std::size_t position = static_cast<std::size_t>(exact - description.mInputNames.begin());
            if (position < description.mMidiNames.size())
                outputName = description.mMidiNames[position];
        }
        else if (description.mSubstr)
        {
            for (const std::string& name : description.mInputNames)
                if (inputDevice.find(name) != std::string::npos)
                {
                    // A substring match gives no full port name, so the device's own name is taken
                    // for the output as well.
                    outputName = inputDevice;
                    break;
                }
        }
        // An empty output name counts as no match, and the search goes on with the next
        // controller.
        if (!outputName.empty())
        {
            chosen = &description;
            break;
        }
    }
    if (!chosen)
        return false;
    std::string inputPort = inputDevice;
    SetCurrentController(*chosen, JuceVelquinLib::MidiPortLayer::Get().ListOutputs(), inputPort, outputName);
    return true;
}

// Only reports a name and selects nothing. The order of the controllers in the file has priority
// over the order of the ports, and an empty result means that nothing fits.
std::string OutputMidiManager::FindConnectedController()
{
    const std::vector<std::string> names = JuceVelquinLib::PortNames(JuceVelquinLib::MidiPortLayer::Get().ListOutputs());
    for (const std::string& name : names)
        VLOG(LogChannel::kMidi, CLog::kNotice, "Device found : ", name);
    for (const ControllerDescription& description : mControllers)
        for (const std::string& midiName : description.mMidiNames)
            for (const std::string& name : names)
                if (name == midiName || (description.mSubstr && name.find(midiName) != std::string::npos))
                    return description.mName;
    return std::string();
}

std::string OutputMidiManager::GetCurrentInputPortName() const
{
    if (!mCurrentInputPortName.empty())
        return mCurrentInputPortName;
    // Without an open port this falls back to the first configured input name, which is what the
    // file asks for and not necessarily a connected device.
    const ControllerDescription& current = FindController(mCurrentControllerName);
    return current.mInputNames.empty() ? std::string() : current.mInputNames.front();
}

void OutputMidiManager::ForEachWatchedParam(const std::function<void(ParamInterface&)>& call)
{
    if (!mHost)
        return;
    // A set, because several actions may name the same parameter and its listener must be added
    // just once. The ids of all controllers are gathered, not just the current one's, so a change
    // of controller needs no new registration; ParamChangedNotification sorts out the rest.
    std::set<std::int32_t> ids;
    for (const ControllerDescription& description : mControllers)
        for (const ControllerAction& action : description.mParamActions)
            if (action.mParamId != -1)
                ids.insert(action.mParamId);
    for (std::int32_t id : ids)
        if (ParamInterface* param = mHost->FindOutputParam(static_cast<std::uint32_t>(id)))
            call(*param);
}

// Covers the actions present at the time of the call, so it belongs after loading and after
// AddActionsFromMidiConfig.
void OutputMidiManager::RegisterParamListeners()
{
    ForEachWatchedParam([this](ParamInterface& param) { param.AddListener(this); });
}

// Works from the current action list, so it has to run before that list is reloaded: a parameter
// named only in the old list would otherwise keep this listener.
void OutputMidiManager::UnregisterParamListeners()
{
    ForEachWatchedParam([this](ParamInterface& param) { param.RemoveListener(this); });
}

// Appends one action for each table entry marked for sending, with the entry's key as the
// parameter number. Nothing checks for duplicates, so calling it twice with the same table sends
// each change twice.
void OutputMidiManager::AddActionsFromMidiConfig(const std::string& controllerName,
                                                 const JuceVelquinLib::MidiAssignmentConfig::RPNMap& table, bool isNRPN)
{
    ControllerDescription* target = FindMutableController(controllerName);
    if (!target)
        return;
    for (const auto& [key, entry] : table)
    {
        if (!entry.mSendByAction)
            continue;
        ControllerAction action;
        action.mType = isNRPN ? eNRPN : eRPN;
        action.mVersion = 1;
        action.mParamId = entry.mParamId;
        action.mItemId = key;
        action.mOnValue = -1;
        action.mCcMode = eCcModeNone;
        target->mParamActions.push_back(std::move(action));
    }
}

// Decides from the origin of a change which actions of the current controller answer it. Changes
// from the controller itself are not echoed unless the action's mode asks for it, and changes from
// the host or the takeover display go to synths only.
void OutputMidiManager::ParamChangedNotification(std::uint32_t id, const ParamValue& value, std::int32_t origin)
{
    ControllerDescription* description = FindMutableController(mCurrentControllerName);
    if (!description)
        return;
    const bool synth = description->mSynth;
    if ((origin == kOriginHost || origin == kOriginTakeoverDisplay) && !synth)
        return;
    if (!HasOutput())
        return;
    for (ControllerAction& action : description->mParamActions)
    {
        if (action.mParamId != static_cast<std::int32_t>(id))
            continue;
        if (origin == kOriginMidiController && action.mCcMode == eCcModeNone)
        {
            // The time is noted per action, so that what follows from the user's own movement
            // isn't sent back against the hardware for a short while.
            action.mLastCcTime = NowNs();
            continue;
        }
        if (origin != kOriginMidiController && action.mCcMode == eCcModeOnlyFromCC)
            continue;
        if (!synth)
        {
            // With a hardware change at 0 ms, a change from elsewhere at 30 ms is dropped and one
            // at 60 ms is sent. Dropped changes are not queued; the next notification brings the
            // controller up to date.
            if (NowNs() - action.mLastCcTime <= kHoldBackNs)
                continue;
            SendAction(action, value);
            // Spaces out the messages, at the price of blocking the notifying thread for at least
            // a millisecond per action sent.
            std::this_thread::sleep_for(kPause);
        }
        else if (!mHost || !mHost->IsFeedbackPaused())
        {
            // Synths have neither hold-back nor pause here; the host's pause flag is what
            // suppresses their feedback, and without a host nothing does.
            SendAction(action, value);
        }
    }
}

// Checks version and type before they are used as indexes into kHandlers and the name table, then
// calls the matching handler. With no output it returns silently; an unknown or unsupported
// combination is logged and nothing is sent.
void OutputMidiManager::SendAction(ControllerAction& action, const ParamValue& value)
{
    // Held for the whole call, so the reference given to the handlers stays valid if the output is
    // replaced during sending.
    const std::shared_ptr<Output> output = GetOutput();
    if (!output)
        return;
    if (action.mVersion != 1 && action.mVersion != 2)
    {
        CLog::Log(LogChannel::kMidi, CLog::kError, "OutputMidiManager: Unknown protocol version '", action.mVersion, "'");
        return;
    }
    if (action.mType < 0 || action.mType >= eNbActionTypes)
    {
        CLog::Log(LogChannel::kMidi, CLog::kError, "OutputMidiManager: Unknown action");
        return;
    }
    // send_current_values has no row of its own to pass, since SendAllParamValues works through
    // other actions, and each of those is checked when it comes here.
    const bool handled = action.mType == eSendCurrentValues || kHandlers[action.mType][action.mVersion - 1];
    if (!handled)
    {
        CLog::Log(LogChannel::kMidi, CLog::kError, "OutputMidiManager: No action ", kControllerActionTypeNames[action.mType],
                  " for protocol version ", action.mVersion);
        return;
    }
    switch (action.mType)
    {
    case eSetValue:
        SetValue(*output, action, value);
        break;
    case eSetLed:
        SetLed(*output, action, value);
        break;
    case eSetLedColor:
        SetLedColor(*output, action, value);
        break;
    case eLcd:
        DisplayString(*output, action, value);
        break;
    case eSendCurrentValues:
        // This leads back into SendAction, but just for set_value and set_led, so it can't call
        // itself endlessly.
        SendAllParamValues();
        break;
    case eRPN:
        SendRPN(*output, action, value);
        break;
    case eNRPN:
        SendNRPN(*output, action, value);
        break;
    default:
        break;
    }
}

// Brings the controller in line with the current parameter values. It goes straight to SendAction,
// so the origin rules and the hold-back of ParamChangedNotification don't apply.
void OutputMidiManager::SendAllParamValues()
{
    ControllerDescription* description = FindMutableController(mCurrentControllerName);
    if (!description || !mHost)
        return;
    for (ControllerAction& action : description->mParamActions)
    {
        if (action.mType != eSetValue && action.mType != eSetLed)
            continue;
        ParamInterface* param = mHost->FindOutputParam(static_cast<std::uint32_t>(action.mParamId));
        if (!param)
            continue;
        const ParamValue value = param->GetParamValue();
        SendAction(action, value);
        // The same spacing as for single changes; the whole pass takes at least a millisecond for
        // each parameter found.
        std::this_thread::sleep_for(kPause);
    }
}

void OutputMidiManager::SetValue(Output& output, const ControllerAction& action, const ParamValue& value)
{
    const float v = value.GetFloat();
    if (action.mItemId != 0)
    {
        // Scaling by 128 gives 128 equal steps: 0.5 becomes 64, and 1.0 becomes 128, which the
        // clamp brings to 127. With an onvalue that number is sent whatever the parameter's value
        // is.
        const std::int64_t scaled = static_cast<std::int64_t>(std::trunc(static_cast<double>(v) * 128.0));
        const std::uint32_t sent =
            action.mOnValue != -1 ? static_cast<std::uint32_t>(action.mOnValue)
                                  : static_cast<std::uint32_t>(std::clamp<std::int64_t>(scaled, 0, 127));
        CLog::Log(LogChannel::kMidi, CLog::kDebug, "SetValue: itemid ", action.mItemId, ", value ", sent, " (float val: ", v, ")");
        SendItem(output, action, kValueCommand, action.mItemId, sent);
        return;
    }
    // In a list the parameter's value selects the item, and the number sent to it is onvalue, or
    // 127 without one.
    const std::uint32_t on = action.mOnValue != -1 ? static_cast<std::uint32_t>(action.mOnValue) : 127u;
    SendItemList(output, action, kValueCommand, v, on, "SetValue", "values", "value");
}

void OutputMidiManager::SetLed(Output& output, const ControllerAction& action, const ParamValue& value)
{
    const float v = value.GetFloat();
    const std::uint32_t on = action.mOnValue != -1 ? static_cast<std::uint32_t>(action.mOnValue) : 127u;
    if (action.mItemId != 0)
    {
        // On means strictly above one half, so exactly 0.5 leaves the LED off.
        const std::uint32_t sent = v > 0.5f ? on : 0u;
        CLog::Log(LogChannel::kMidi, CLog::kDebug, "SetLed: itemid ", action.mItemId, ", LED value ", sent, " (float val: ", v, ")");
        SendItem(output, action, kLedCommand, action.mItemId, sent);
        return;
    }
    SendItemList(output, action, kLedCommand, v, on, "SetLed", "LEDs", "LED");
}

void OutputMidiManager::SetLedColor(Output& output, const ControllerAction& action, const ParamValue& value)
{
    const float v = value.GetFloat();
    const std::uint32_t colour = action.mOnValue != -1 ? static_cast<std::uint32_t>(action.mOnValue) : 127u;
    if (action.mItemId != 0)
    {
        const std::uint32_t sent = v > 0.5f ? colour : 0u;
        CLog::Log(LogChannel::kMidi, CLog::kDebug, "SetLedColor: itemid ", action.mItemId, ", LED color", sent, " (float val: ", v, ")");
        SendItem(output, action, kLedColorCommand, action.mItemId, sent);
        return;
    }
    // The list is handled differently from SendItemList: every nonzero item gets the colour, no
    // item is switched off, and the parameter's value plays no part.
    CLog::Log(LogChannel::kMidi, CLog::kDebug, "SetLed: set itemids [", Joined(action.mItems), "] LEDs color to ", colour);
    for (std::uint32_t item : action.mItems)
        if (item != 0)
            SendItem(output, action, kLedColorCommand, item, colour);
}

// Splits the text into two rows of at most 16 bytes and sends both in one SysEx message. A value
// that isn't data gives an empty text, and nothing is sent.
void OutputMidiManager::DisplayString(Output& output, const ControllerAction&, const ParamValue& value)
{
    const std::string text = value.IsData() ? std::string(reinterpret_cast<const char*>(value.GetData()), value.GetSize())
                                            : std::string();
    CLog::Log(LogChannel::kMidi, CLog::kDebug, "DisplayString: value ", text);
    if (text.empty())
        return;
    constexpr std::size_t kLine = 16;
    // A row ends at a line break or after 16 bytes. "Cutoff:\n 50 Hz" gives end1 = 7 and a second
    // row that starts at 8.
    std::size_t end1 = 0;
    while (end1 < text.size() && end1 < kLine && text[end1] != '\n')
        ++end1;
    const std::string line1 = text.substr(0, end1);
    // The break itself is skipped, even when it follows a full first row; without one the second
    // row goes on right where the first stopped.
    std::size_t start2 = end1 < text.size() && text[end1] == '\n' ? end1 + 1 : end1;
    std::size_t end2 = start2;
    while (end2 < text.size() && end2 - start2 < kLine && text[end2] != '\n')
        ++end2;
    std::string line2 = text.substr(start2, end2 - start2);
    // Padding gives the row its full width, and guarantees that line2[0] exists in the test below
    // when the text has no second row.
    line2.resize(kLine, ' ');
    // Both rows starting with a zero byte means data that was never filled, such as 32 zero bytes.
    if ((line1.empty() || line1[0] == '\0') && line2[0] == '\0')
        return;
    std::vector<std::uint8_t> bytes = {0xF0, kMakerSysExId[0], kMakerSysExId[1], kMakerSysExId[2],
                                       0x7F, 0x42, 0x04, 0x00, 0x60, 0x01};
    // Dropping the top bit keeps the text within SysEx data bytes, since SendLoggedMidiMessage
    // would refuse the whole message otherwise. A zero ends the row, because the code below writes
    // the closing 0x00 itself.
    const auto append = [&bytes](const std::string& line) {
        for (std::size_t i = 0; i < line.size() && i < kLine; ++i)
        {
            const std::uint8_t byte = static_cast<std::uint8_t>(line[i]) & 0x7F;
            if (byte == 0)
                break;
            bytes.push_back(byte);
        }
    };
    append(line1);
    bytes.insert(bytes.end(), {0x00, 0x02});
    append(line2);
    bytes.insert(bytes.end(), {0x00, 0xF7});
    SendLoggedMidiMessage(output, juce::MidiMessage(bytes.data(), static_cast<int>(bytes.size())));
}

bool OutputMidiManager::SendRPN(Output& output, const ControllerAction& action, const ParamValue& value)
{
    return SendParameterNumber(output, action, value, false);
}

bool OutputMidiManager::SendNRPN(Output& output, const ControllerAction& action, const ParamValue& value)
{
    return SendParameterNumber(output, action, value, true);
}

// Sends a value as a 14-bit number to an RPN or NRPN, or returns false with nothing sent when a
// check fails. The checks all come before the first message, so the receiver never gets a
// parameter number without its data.
bool OutputMidiManager::SendParameterNumber(Output& output, const ControllerAction& action, const ParamValue& value,
                                            bool nrpn)
{
    const ParamDescriptor* descriptor = mHost ? mHost->FindOutputDescriptor(static_cast<std::uint32_t>(action.mParamId)) : nullptr;
    if (!descriptor)
        return false;
    const float v = value.GetFloat();
    const MappingTools::Mapping& mapping = descriptor->mMapping;
    if (!(v >= mapping.mMin && v <= mapping.mMax))
        return false;
    const double d = mapping.NormalizedToValue(v);
    // The range is checked on the full product: a signed 14-bit value scaled by 8192 holds -1 to 8191/8192.
    const double scaled = std::trunc(std::fabs(d) * 8192.0 * static_cast<double>(descriptor->mRpnScaleFactor));
    // The negated comparison refuses NaN as well, which must not reach the cast to an unsigned
    // integer.
    if (!(scaled <= 8192.0))
        return false;
    std::uint32_t u = static_cast<std::uint32_t>(scaled);
    // Negative values become 14-bit two's complement: with a scale factor of 1, -0.5 gives 4096
    // and then 12288, and -1 gives 8192. Positive full scale would collide with that -1, so it is
    // lowered to 8191; 4096 is likewise sent as 4095.
    if (d < 0)
        u = 16384u - u;
    else if (u == 8192u)
        u = 8191u;
    else if (u == 4096u)
        u = 4095u;
    // A tiny negative value truncates to 0 and so ends at 16384, one more than 14 bits hold; it is
    // sent as 16383, the smallest negative step.
    if (u == 16384u)
        u = 16383u;
    const std::uint32_t number = action.mItemId;
    if (number > 16383u)
    {
        CLog::Log(LogChannel::kMidi, CLog::kError, "OutputMidiManager: parameter number ", number,
                  " does not fit two MIDI data bytes; nothing sent");
        return false;
    }
    CLog::Log(LogChannel::kMidi, CLog::kNotice, "==> MSB : ", (u >> 7) & 0x7F, " LSB : ", u & 0x7F, " / Param : ", number,
              " / ValueNorm : ", v, " / Data Sent : ", u);
    // The number must be selected before the data entry that applies to it: controllers 98 and 99
    // for NRPN, 100 and 101 for RPN, low half first. Number 1000 is sent as 104 and 7.
    output.SendMessageNow(juce::MidiMessage::controllerEvent(1, nrpn ? 98 : 100, static_cast<int>(number & 0x7F)));
    output.SendMessageNow(juce::MidiMessage::controllerEvent(1, nrpn ? 99 : 101, static_cast<int>(number >> 7)));
    // Data entry follows with the low 7 bits on controller 38 and the high 7 on controller 6:
    // 12288 is sent as 0 and 96.
    output.SendMessageNow(juce::MidiMessage::controllerEvent(1, 38, static_cast<int>(u & 0x7F)));
    output.SendMessageNow(juce::MidiMessage::controllerEvent(1, 6, static_cast<int>(u >> 7)));
    return true;
}

// The way out for the SysEx messages built here: one with an invalid data byte is logged and
// dropped whole, since a partial message would be misread.
void OutputMidiManager::SendLoggedMidiMessage(Output& output, const juce::MidiMessage& message)
{
    const std::uint8_t* bytes = message.getRawData();
    const int size = message.getRawDataSize();
    // A SysEx data byte of 0x80 or more would end the message early on the wire.
    for (int i = 1; i + 1 < size; ++i)
        if (bytes[0] == 0xF0 && bytes[i] >= 0x80)
        {
            CLog::Log(LogChannel::kMidi, CLog::kError, "OutputMidiManager: data byte above 0x7F refused");
            return;
        }
    // Builds the log line in two-digit hex; the cast to int is needed because a stream prints a
    // byte as a character.
    std::ostringstream text;
    text << std::hex << std::setfill('0');
    for (int i = 0; i < size; ++i)
        text << std::setw(2) << static_cast<int>(bytes[i]) << " ";
    CLog::Log(LogChannel::kMidi, CLog::kDebug, text.str());
    output.SendMessageNow(message);
}

void OutputMidiManager::changeListenerCallback(juce::ChangeBroadcaster*)
{
    JuceVelquinLib::MidiDevices& registry = mDevicesRef.Get();
    // The notification itself carries no device, so the registry is asked for the one that changed
    // last. An unknown device leaves the output as it is.
    const std::optional<JuceVelquinLib::MidiDevices::Device> device = registry.FindDevice(registry.GetLastChangedDevice());
    if (!device)
        return;
    // The output is fetched anew, because the one from before a reconnection belongs to the old
    // connection.
    if (device->connected)
        SetOutput(registry.GetMidiOutput(mCurrentControllerName));
    else if (HasOutput())
        SetOutput(nullptr);
}

// Passes control changes on to the host's helper controllers; SetCurrentController installs it for
// synths only.
void OutputMidiManager::HandleIncomingMidi(JuceVelquinLib::MidiInputPort&, const juce::MidiMessage& message)
{
    const std::uint8_t* bytes = message.getRawData();
    // The size is tested first, so the bytes are read only when they exist. The mask drops the
    // channel, so control changes are accepted on all 16 channels: 0xB0 and 0xB5 both pass.
    if (message.getRawDataSize() < 3 || (bytes[0] & 0xF0) != 0xB0 || !mHost)
        return;
    // Dividing by 127 makes the highest controller value exactly 1.0; 64 becomes about 0.504.
    mHost->SetHelperControllerValue(bytes[1], static_cast<float>(bytes[2]) / 127.f);
}

} // namespace WrapperLib
} // namespace Velquin
