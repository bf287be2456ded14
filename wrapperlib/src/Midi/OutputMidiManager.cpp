#include "wrapperlib/src/Midi/OutputMidiManager.h"

#include "basictools/CException.h"
#include "basictools/Log.h"

#include <climits>
#include <memory>
#include <stdexcept>

namespace Velquin {
namespace WrapperLib {

const char* const kControllerActionTypeNames[] = {"set_value", "set_led", "set_led_color", "lcd",
                                                  "send_current_values", "rpn", "nrpn"};

namespace {

const char* const kMidiChannel = Velquin::LogChannel::kMidi;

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

bool CarriesValue(ActionType type)
{
    return type != OutputMidiManager::eLcd && type != OutputMidiManager::eSendCurrentValues;
}

const XmlAttribute* Attribute(const XmlNode* node, const char* name)
{
    return node->first_attribute(name);
}

std::string Text(const XmlAttribute* attribute)
{
    return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

std::string NodeName(const XmlNode* node)
{
    return std::string(node->name(), node->name_size());
}

// A present boolean attribute must read "0" or "1"; absent gives the default.
bool ReadBool(const XmlNode* node, const char* name, bool absent)
{
    const XmlAttribute* attribute = Attribute(node, name);
    return attribute ? GetBoolAttribute(attribute, NodeName(node)) : absent;
}

// std::stoul held to 32 bits: conversion failures throw the standard exceptions.
std::uint32_t ToUnsigned32(const std::string& text)
{
    const unsigned long value = std::stoul(text);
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
        VTHROW(controllerName + ": Bad version for action node: '" + text + "'");
    }
    if (version < 1 || version > OutputMidiManager::kMaxProtocolVersion)
        VTHROW(controllerName + ": Bad version for action node: '" + text + "'. Max version is " +
               std::to_string(OutputMidiManager::kMaxProtocolVersion));
    if (type < 0 || type >= OutputMidiManager::eNbActionTypes)
        VTHROW(controllerName + ": Internal error: bad action type after parsing.");
    if (!kHandlers[type][version - 1])
        VTHROW(controllerName + ": Action '" + Text(Attribute(node, kTypeAttribute)) +
               "' not supported by protocol version " + std::to_string(version));
    return version;
}

std::int32_t ResolveParam(const XmlNode* node, const std::string& controllerName,
                          const OutputMidiManager::ParamNameLookup& lookup, std::string& paramName)
{
    paramName = GetRequiredStringAttribute(node, kParamAttribute);
    const std::uint32_t id = lookup ? lookup(paramName) : UINT32_MAX;
    if (id == UINT32_MAX)
        VTHROW(controllerName + ": bad parameter name: " + paramName);
    return static_cast<std::int32_t>(id);
}

// The attributes and items of one action element ("action", or "param"/"init" inside "actions").
void ReadActionAttributes(const XmlNode* node, Action& action, const std::string& controllerName,
                          const std::string& paramName, const OutputMidiManager::ParamLookup& paramLookup)
{
    const std::string typeText = Text(Attribute(node, kTypeAttribute)); // empty inside "actions"
    const bool carriesValue = CarriesValue(action.mType);

    if (const XmlAttribute* onValue = Attribute(node, kOnValueAttribute))
    {
        if (!carriesValue)
            VTHROW(controllerName + ": " + typeText + ": can't have 'onvalue' attribute.");
        const int value = std::stoi(Text(onValue));
        if (value < 0 || value > 127)
            VTHROW(controllerName + ": onvalue must be between 0 and 127.");
        action.mOnValue = value;
    }

    const bool transmit = Attribute(node, kTransmitFromCCAttribute) != nullptr;
    const bool only = Attribute(node, kOnlyFromCCAttribute) != nullptr;
    if (transmit && only)
        VTHROW(controllerName + ": can't have both transmitfromcc and onlyfromcc.");
    if (transmit)
        action.mCcMode = ReadBool(node, kTransmitFromCCAttribute, false) ? OutputMidiManager::eCcModeTransmitFromCC
                                                                         : OutputMidiManager::eCcModeNone;
    else if (only)
        action.mCcMode = ReadBool(node, kOnlyFromCCAttribute, false) ? OutputMidiManager::eCcModeOnlyFromCC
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
        action.mItemId = ToUnsigned32(Text(itemId));
        return;
    }
    if (!hasItems)
        VTHROW(controllerName + where + ": must have either an itemid attribute or a list of items'");
    ForEachChild(node, kItemNode, [&](const XmlNode* item) {
        const XmlAttribute* id = Attribute(item, kItemIdAttribute);
        const XmlAttribute* off = Attribute(item, kAllItemsOffAttribute);
        if ((id != nullptr) == (off != nullptr))
            VTHROW(controllerName + ": must have EITHER an itemid=Item HW or all_items_off='1' (all others items are off)");
        if (id)
        {
            const std::uint32_t value = ToUnsigned32(Text(id));
            if (value == 0)
                VTHROW(controllerName + ": cannot have itemid=0. You must use all_items_off='1' (all others items are off)");
            action.mItems.push_back(value);
        }
        else
        {
            if (Text(off) != "1")
                VTHROW(controllerName + ": noitem=1 is the only syntax enabled with attribute all_items_off");
            action.mItems.push_back(0);
        }
    });
    // A discrete parameter needs one item per value.
    ParamInterface* param =
        action.mParamId != -1 && paramLookup ? paramLookup(static_cast<std::uint32_t>(action.mParamId)) : nullptr;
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

OutputMidiManager::OutputMidiManager(ParamLookup paramLookup)
    : mParamLookup(std::move(paramLookup))
{
}

OutputMidiManager::~OutputMidiManager() = default;

std::vector<std::string> OutputMidiManager::ParseControllerNames(const std::string& fileName)
{
    std::vector<std::string> names;
    auto document = std::make_unique<XmlDocument>();
    std::string text;
    const XmlNode* root = ReadRootOrNull(fileName, *document, text);
    if (!root)
    {
        VLOG(kMidiChannel, CLog::kError, " Error on opening XML file : ", fileName);
        return names;
    }
    if (!root->first_node(kControllerNode))
    {
        VLOG(kMidiChannel, CLog::kInfo, fileName, ": no MIDI controller.");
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
        VLOG(kMidiChannel, CLog::kError, "Error when parsing xml file: ", e.what());
        LoadMIDIControllers(nullptr, fileName, lookup);
        throw;
    }
}

void OutputMidiManager::LoadMIDIControllers(const XmlNode* root, const std::string& fileName,
                                            const ParamNameLookup& lookup)
{
    mControllers.clear();
    mCurrentControllerName.clear();
    if (!root)
    {
        VLOG(kMidiChannel, CLog::kError, " Error on opening XML file : ", fileName);
        return;
    }
    if (!root->first_node(kControllerNode))
    {
        VLOG(kMidiChannel, CLog::kInfo, fileName, ": no output midi config.");
        return;
    }
    const std::string defaultName =
        GetRequiredStringAttribute(GetRequiredNode(root, kDefaultControllerNode), kNameAttribute);

    ForEachChild(root, kControllerNode, [&](const XmlNode* node) {
        ControllerDescription description;
        description.mName = GetRequiredStringAttribute(node, kNameAttribute);
        for (XmlAttributeCursor a = FindAttribute(node, kMidiNameAttribute); a; a.Next())
            description.mMidiNames.push_back(Text(a.Get()));
        if (description.mMidiNames.empty())
            GetRequiredStringAttribute(node, kMidiNameAttribute); // throws the missing-attribute message
        description.mSubstr = ReadBool(node, kSubstrAttribute, false);
        for (XmlAttributeCursor a = FindAttribute(node, kInputNameAttribute); a; a.Next())
        {
            if (description.mSubstr)
                VTHROW(fileName + " : if you're using substr attribute, you can't use inputname.");
            description.mInputNames.push_back(Text(a.Get()));
        }
        if (description.mInputNames.empty())
            description.mInputNames = description.mMidiNames;
        if (description.mInputNames.size() != description.mMidiNames.size())
            VTHROW(fileName + ": " + description.mName +
                   " : there must be as much midi input names as output names.(or don't give any input name to use "
                   "the same as output).");
        description.mOpenOutput = ReadBool(node, kOpenOutputAttribute, true);
        description.mSynth = ReadBool(node, kSynthAttribute, false);
        description.mMidiForward = ReadBool(node, kMidiForwardAttribute, false);
        mControllers.push_back(std::move(description));
        ReadControllerActions(node, mControllers.back(), lookup);
    });

    bool found = false;
    for (const ControllerDescription& description : mControllers)
        found = found || description.mName == defaultName;
    if (!found)
    {
        ControllerDescription placeholder;
        placeholder.mName = defaultName;
        placeholder.mOpenOutput = false;
        mControllers.push_back(std::move(placeholder));
    }
    SelectController(defaultName);
}

void OutputMidiManager::ReadControllerActions(const XmlNode* controllerNode, ControllerDescription& description,
                                              const ParamNameLookup& lookup)
{
    const std::string& name = description.mName;
    ForEachChild(controllerNode, kActionNode, [&](const XmlNode* node) {
        Action action;
        action.mType = ReadType(node, name);
        action.mVersion = ReadVersion(node, action.mType, name);
        std::string paramName;
        if (Attribute(node, kInitAttribute))
        {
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
            if (type == eLcd)
                VTHROW(name + ": lcd or display_value action can't be done at init.");
            Action action;
            action.mType = type;
            action.mVersion = version;
            ReadActionAttributes(node, action, name, std::string(), mParamLookup);
            description.mInitActions.push_back(std::move(action));
        });
    });

    ForEachChild(controllerNode, kFlagsNode, [&](const XmlNode* node) {
        if (!Attribute(node, kDisplayValuesAttribute))
            return;
        if (ReadBool(node, kDisplayValuesAttribute, false))
            description.mFlags |= kFlagDisplayValues;
        else
            description.mFlags &= ~kFlagDisplayValues;
    });
}

const OutputMidiManager::ControllerDescription& OutputMidiManager::FindController(const std::string& name) const
{
    for (const ControllerDescription& description : mControllers)
        if (description.mName == name)
            return description;
    return mNoController;
}

void OutputMidiManager::SelectController(const std::string& name)
{
    VLOG(kMidiChannel, CLog::kNotice, "OutputMidiManager::SetCurrentController ", name);
    mCurrentControllerName = FindController(name).mName;
    mCurrentInputPortName.clear();
    mCurrentOutputPortName.clear();
}

} // namespace WrapperLib
} // namespace Velquin
