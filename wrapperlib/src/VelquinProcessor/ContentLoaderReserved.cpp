/*
 * Builds the parameters an instrument gets on top of those its XML description defines, and reads
 * the value mappings of the described ones. Built-in parameters start from small descriptor
 * factories, have their flags, defaults and item lists adjusted, and are then handed to the
 * parsing helper, whose instrument holds the item lists and the MIDI controller links. Both
 * methods that add parameters look up the main processor by the helper's name for it and throw
 * when it is not found. The description's own parameters must be registered before the internal
 * ones are added, because a name already taken decides whether a built-in is dropped. The final
 * check searches the finished lists, so it belongs after everything has been added.
 */
#include "wrapperlib/src/VelquinProcessor/ContentLoader.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/SysPaths.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "wrapperlib/src/VelquinProcessor/ContentLoaderDetail.h"
#include "wrapperlib/src/VelquinProcessor/ContentLoaderVocabulary.h"
#include "wrapperlib/src/VelquinProcessor/ProcessorDescriptors.h"

#include <charconv>
#include <cstdlib>
#include <iterator>
#include <initializer_list>

namespace Velquin::WrapperLib {

using namespace ContentDetail;
namespace Xml = ContentXml;

namespace {

// The top bit of a parameter id picks the list and the other 31 bits are the position in it:
// 0x80000005 is entry 5 of the internal list, 5 is entry 5 of the host list. Held in a signed
// 32-bit integer, an internal id is negative, so a negative id is no sign of a failed lookup; the
// returned bool is.
constexpr std::uint32_t kInternalIdBit = 0x80000000u;
constexpr int kNbMidiChannels = 16;
// Covers the 128 MIDI controller numbers 0 to 127 plus aftertouch (128) and pitch bend (129),
// which are not controllers in MIDI and so take the two numbers just above. It must stay one more
// than the highest of these.
constexpr int kNbMidiCCHelperControllers = 130;
constexpr int kNbProgramChangeItems = 128;
constexpr int kNbMappedParams = 20;
constexpr int kNbKeyboardNotes = 128;
constexpr std::int32_t kControllerAftertouch = 128;
constexpr std::int32_t kControllerPitchBend = 129;
constexpr std::int32_t kControllerBrightness = 74;
constexpr std::size_t kControllerNameSize = 32;
constexpr std::size_t kMidiAssignmentChangedSize = 24;

const char kNoMainProcessor[] = "No main processor !";

// Names of the reserved host parameters for preset browsing and controllers, with their defaults.
struct ReservedParam
{
    const char* name;
    float defaultValue;
};
const ReservedParam kBrowsingParams[] = {
    {"Select Preset Timeout", 0.5f}, {"Browse Preset", 0.5f},        {"Validate Preset", 0.5f},
    {"Browse Filter", 0.5f},         {"Validate Filter", 0.5f},      {"Select Multi Filter", 0.5f},
    {"Clear Filters", 0.5f},         {"Active Filter Preset", 0.5f}, {"Active Filter Category", 0.5f},
    {"SendValuesToMIDIController", 0.5f},
};
const char* const kPresetStepParams[] = {"Previous Preset", "Next Preset"};
// Same number of entries as the list it replaces, so the instrument that uses it gets as many host
// parameters as the others.
const char* const kPresetStepParamsTavik[] = {"Unused", "Unused2"};
const char* const kControllerParams[] = {"Select TorvaneMk2 Filter", "Oct Minus", "Oct Plus"};

// Internal parameters a description may define itself (then the reader keeps the description's).
const char kCpu[] = "CPU";
const char kMidiChannel[] = "MIDI Channel";
const char kMidiAssign[] = "MIDI Assign";
const char kParamIdMidiAssignmentChanged[] = "ParamIdMidiAssignmentChanged";
const char kCurrentParamIdSelected[] = "CurrentParamIdSelectedForMidiCCAssignment";

// Takes its argument by value and returns the changed copy, so it can wrap another factory call.
// Callers that want one kind of saving back set that flag again on the result.
ParamDescriptor NotSaved(ParamDescriptor descriptor)
{
    descriptor.mFlags.reset(kSavedInState);
    descriptor.mFlags.reset(kSavedInPreset);
    return descriptor;
}

ParamDescriptor NamedDescriptor(const std::string& name)
{
    ParamDescriptor descriptor;
    descriptor.mName = name;
    return descriptor;
}

// A reserved host parameter for the controller's own use: read-only, never sent nor saved.
ParamDescriptor ControlParam(const std::string& name, float defaultValue)
{
    ParamDescriptor descriptor = NotSaved(NamedDescriptor(name));
    descriptor.mDefaultValue = defaultValue;
    descriptor.mVstFlags = kVstFlagReadOnly;
    descriptor.mTransmittedToProcessor = false;
    descriptor.mFlags.set(kIgnoreOnLoad);
    return descriptor;
}

// A mandatory internal parameter: not learnable, not sent to the engine, no host flags.
ParamDescriptor InternalParam(const std::string& name)
{
    // Only defaults: callers change the result afterwards where a parameter differs, as "GUI
    // Visible" does by turning transmission back on and "MIDI Controller" by setting a host flag.
    ParamDescriptor descriptor = NamedDescriptor(name);
    descriptor.mMidiAssignable = false;
    descriptor.mTransmittedToProcessor = false;
    descriptor.mVstFlags = 0;
    return descriptor;
}

void SetDataDefault(ParamDescriptor& descriptor, std::size_t size, std::uint8_t fill = 0)
{
    const std::vector<std::uint8_t> bytes(size, fill);
    descriptor.mDefaultValue.SetData(bytes.data(), bytes.size());
}

// The descriptor keeps just a pointer to a list obtained from the instrument, so copies of the
// descriptor share that list. This overload lets callers pass string literals in braces; the other
// takes names built at run time.
void AttachItems(ParamDescriptor& descriptor, InstrumentParamDesc& instrument, std::initializer_list<std::string> names)
{
    ItemList* list = instrument.AddItemList();
    list->mItemNames.assign(names.begin(), names.end());
    descriptor.mIsDiscrete = true;
    descriptor.mItemList = list;
}

void AttachItems(ParamDescriptor& descriptor, InstrumentParamDesc& instrument, const std::vector<std::string>& names)
{
    ItemList* list = instrument.AddItemList();
    list->mItemNames = names;
    descriptor.mIsDiscrete = true;
    descriptor.mItemList = list;
}

// Both ends are included: first 1 and last 3 give three names, and a first above last gives an
// empty vector.
std::vector<std::string> NumberedNames(const std::string& prefix, int first, int last)
{
    std::vector<std::string> names;
    for (int i = first; i <= last; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}

} // namespace

// Returns nothing when the element has neither a mapping, a minimum nor a maximum attribute, which
// lets the caller tell "no mapping here" from a malformed one. A precision or flipped attribute
// alone does not count as a mapping and is then not looked at.
std::optional<MappingTools::Mapping> ContentLoader::ReadMappingAttributes(const XmlNode* element,
                                                                          const std::string& paramName)
{
    const XmlAttribute* specAttribute = Attr(element, Xml::kMapping);
    if (!specAttribute && !Attr(element, Xml::kMappingMin) && !Attr(element, Xml::kMappingMax))
        return std::nullopt;

    // A minimum or maximum without a named curve is enough to ask for a mapping; the default curve
    // is then used.
    const std::string spec = specAttribute ? Value(specAttribute) : MappingTools::PotardMappingUtils::GetDefaultMappingSpec();
    const MappingTools::IPotardMapping* curve = MappingTools::PotardMappingUtils::GetMappingFromString(spec);
    float min = 0.0f, max = 0.0f;
    // A curve that gives plain values has no use for a range, so its limits stay 0 and are not
    // read. For other curves both limits are required, even if just one of them brought us here.
    if (!curve->GivesPlainValues())
    {
        min = ParseFloatValue(CONTENT_REQUIRED_IN(element, Xml::kMappingMin, paramName), paramName, Xml::kMappingMin);
        max = ParseFloatValue(CONTENT_REQUIRED_IN(element, Xml::kMappingMax, paramName), paramName, Xml::kMappingMax);
    }
    MappingTools::Mapping mapping(min, max, curve);
    if (const XmlAttribute* precision = Attr(element, Xml::kMappingPrecision))
    {
        // The fine-tune precision follows the normal one unless it has a value of its own, and -1
        // means "same as the normal one". Precision 2 with fine-tune 4 gives 2 and 4; precision 2
        // with fine-tune -1 gives 2 and 2. A fine-tune attribute without a precision is not read.
        mapping.mPrecision = ParseDecimalInt(Value(precision));
        mapping.mPrecisionFineTune = mapping.mPrecision;
        if (const XmlAttribute* fineTune = Attr(element, Xml::kMappingPrecisionFineTune))
        {
            const std::int32_t value = ParseDecimalInt(Value(fineTune));
            if (value != -1)
                mapping.mPrecisionFineTune = value;
        }
    }
    if (const XmlAttribute* flipped = Attr(element, Xml::kMappingFlipped))
        mapping.mFlipped = GetBoolAttribute(flipped, NodeName(element));
    return mapping;
}

// A parameter has either one mapping in its own attributes or a series of versioned mapping nodes;
// having both throws. With neither, the descriptor's mapping is left as it was.
void ContentLoader::ReadParamMappings(const XmlNode* param, ParamDescriptor& descriptor, ParseContext& context)
{
    const std::string& name = descriptor.mName;
    if (std::optional<MappingTools::Mapping> mapping = ReadMappingAttributes(param, name))
    {
        descriptor.mMapping = *mapping;
        if (FirstElement(param, Xml::kMappingNode))
            VTHROW(name + ": can't have <mapping> child node if the param already has mapping attributes");
        return;
    }
    bool read = false;
    for (const XmlNode* child = FirstElement(param, Xml::kMappingNode); child;
         child = NextElement(child, Xml::kMappingNode))
    {
        // Text constants are replaced before parsing, so a version may be written as an alias in
        // the description.
        const std::string versionText =
            ApplyStringAliases(CONTENT_REQUIRED_IN(child, Xml::kVersion, name), context.mTextConstants);
        const DescVersion version = ParseVersion(versionText);
        std::optional<MappingTools::Mapping> mapping = ReadMappingAttributes(child, name);
        if (!mapping)
            VTHROW(name + ": missing mapping info in <mapping> child node.");
        // Versions must not go down from one node to the next, since the last entry is taken as
        // the current mapping below. Equal versions pass: 1.0, 1.2, 1.2 is accepted, while 1.2,
        // 1.0 throws.
        if (!descriptor.mVersionedMappings.empty() &&
            version < descriptor.mVersionedMappings.back().mVersion)
            VTHROW("Versionned mappings must be ordered by version number");
        descriptor.mVersionedMappings.push_back(VersionedMapping{version, nullptr, *mapping});
        read = true;
    }
    // The newest version also becomes the plain mapping, so code that ignores versions gets the
    // current one.
    if (read)
        descriptor.mMapping = descriptor.mVersionedMappings.back().mMapping;
}

// Overwrites whatever the given descriptor held and returns the same reference, so the call can be
// passed straight on to the helper. The channel is zero-based and ends the name: channel 0 gives
// "VST_ProgramChange_0".
ParamDescriptor& ContentLoader::CreateProgramChangeDescriptor(ParamDescriptor& descriptor,
                                                              ParametersParsingHelper& helper, int channel)
{
    descriptor = NotSaved(NamedDescriptor("VST_ProgramChange_" + std::to_string(channel)));
    descriptor.mDisplayName = descriptor.mName;
    descriptor.mDefaultValue = 0.0f;
    descriptor.mVstFlags = kVstFlagProgramChange;
    descriptor.mVstUnitId = 1;
    descriptor.mTransmittedToProcessor = false;
    descriptor.mFlags.set(kIgnoreOnLoad);
    // The channels' program changes offer the same items: they share one list.
    if (!helper.mProgramChangeItems)
    {
        // This temporary descriptor exists just to have the list built, with items "0" to "127".
        // The pointer is kept in the helper, so later channels reuse the list as long as they are
        // given the same helper.
        ParamDescriptor first;
        AttachItems(first, *helper.mInstrumentParamDesc, NumberedNames("", 0, kNbProgramChangeItems - 1));
        helper.mProgramChangeItems = first.mItemList;
    }
    descriptor.mIsDiscrete = true;
    descriptor.mItemList = helper.mProgramChangeItems;
    return descriptor;
}

// Adds the program changes, the browsing and controller parameters and the expression parameters
// for every instrument, then the MIDI controller helpers for the main instrument alone.
void ContentLoader::AddReservedVstParameters(ParametersParsingHelper& helper, bool isMainInstrument)
{
    InstrumentParamDesc& instrument = *helper.mInstrumentParamDesc;
    for (int channel = 0; channel < kNbMidiChannels; ++channel)
    {
        ParamDescriptor programChange;
        helper.AddDescriptor(CreateProgramChangeDescriptor(programChange, helper, channel));
    }

    for (const ReservedParam& param : kBrowsingParams)
        helper.AddGeneratedDescriptor(ControlParam(param.name, param.defaultValue), false);
    // The choice depends on the description's file name without its extension, so renaming that
    // file changes which two parameter names the host sees.
    const bool tavik = GetFileName(RemoveExtension(mFileName)) == Xml::kTavikDescription;
    for (const char* name : tavik ? kPresetStepParamsTavik : kPresetStepParams)
        helper.AddGeneratedDescriptor(ControlParam(name, 0.0f), false);
    for (const char* name : kControllerParams)
        helper.AddGeneratedDescriptor(ControlParam(name, 0.0f), false);

    // An empty instance name is how a failed lookup shows itself. The processor's id is needed
    // below to route the expression parameters.
    const ProcessorDescriptor& main = ProcessorDescriptors::Instance().FindProcessorDescriptor(helper.mMainProcessorName);
    if (main.mProcessorInstanceName.empty())
        VTHROW(kNoMainProcessor);

    // Per-channel expression, sent to the main engine under the parameter's own name.
    const auto addMpe = [&](const std::string& name, float min, std::int32_t channel, std::int32_t controller) {
        ParamDescriptor descriptor = NotSaved(NamedDescriptor(name));
        descriptor.mDefaultValue = 0.5f;
        descriptor.mVstFlags = kVstFlagHidden;
        descriptor.mProcessorInstanceIdx = main.mProcessorId;
        descriptor.mProcessorParamName = name;
        descriptor.mFlags.set(kIgnoreOnLoad);
        descriptor.mMapping = MappingTools::Mapping(min, 1.0f);
        // The descriptor is moved away here, so the link that follows must use the separate name.
        // Pitch bend maps from -1 to 1, the other expression parameters from 0 to 1.
        helper.AddGeneratedDescriptor(std::move(descriptor), false);
        instrument.LinkParamToMidiCCHelper(name, channel, controller);
    };
    for (int channel = 0; channel < kNbMidiChannels; ++channel)
        addMpe("MPE_PitchBend_" + std::to_string(channel), -1.0f, channel, kControllerPitchBend);
    for (int channel = 0; channel < kNbMidiChannels; ++channel)
        addMpe("MPE_Aftertouch_" + std::to_string(channel), 0.0f, channel, kControllerAftertouch);
    for (int channel = 0; channel < kNbMidiChannels; ++channel)
        addMpe("MPE_Brightness_" + std::to_string(channel), 0.0f, channel, kControllerBrightness);
    // Channel -1 marks a link that is not tied to one of the 16 channels. The two links after it
    // are made by name alone: this method adds no descriptor for them.
    addMpe("MPE_GlobalBrightness", 0.0f, -1, kControllerBrightness);
    instrument.LinkParamToMidiCCHelper("VST3_PitchBend", -1, kControllerPitchBend);
    instrument.LinkParamToMidiCCHelper("VST3_AfterTouch", -1, kControllerAftertouch);

    if (!isMainInstrument)
        return;
    // 2,080 of them, alike but for their names: each is a copy of one pattern, its name written in place.
    ParamDescriptor pattern = NotSaved(ParamDescriptor{});
    pattern.mDefaultValue = -1.0f;
    pattern.mResetValueNorm = -1.0f;
    pattern.mVstFlags = kVstFlagHidden;
    pattern.mTransmittedToProcessor = false;
    std::string name;
    // Channels count from 1 in these names but from 0 in the expression parameters above, so "[1]"
    // here goes with "MPE_PitchBend_0" there.
    for (int channel = 1; channel <= kNbMidiChannels; ++channel)
        for (int controller = 0; controller < kNbMidiCCHelperControllers; ++controller)
        {
            // The prefix is 15 characters long, so the controller number is written from offset 15
            // on; changing the prefix means changing that offset. Controller 74 on channel 3 gives
            // "MIDI CC helper 74 [3]". The longest name, "MIDI CC helper 129 [16]", takes 23 of
            // the 48 bytes.
            char text[48] = "MIDI CC helper ";
            char* end = std::to_chars(text + 15, std::end(text), controller).ptr;
            *end++ = ' ';
            *end++ = '[';
            end = std::to_chars(end, std::end(text), channel).ptr;
            *end++ = ']';
            ParamDescriptor helperParam(pattern);
            // std::to_chars writes no terminating zero, so the name is taken as the range up to
            // the end pointer.
            helperParam.mName.assign(text, end);
            helper.AddGeneratedDescriptor(std::move(helperParam), true);
        }
}

// Adds the parameters the wrapper itself relies on. The main processor is looked up first, so a
// missing one throws before anything is added.
void ContentLoader::AddMandatoryInternalParameters(ParametersParsingHelper& helper)
{
    InstrumentParamDesc& instrument = *helper.mInstrumentParamDesc;
    const ProcessorDescriptor& main = ProcessorDescriptors::Instance().FindProcessorDescriptor(helper.mMainProcessorName);
    if (main.mProcessorInstanceName.empty())
        VTHROW(kNoMainProcessor);

    // The first five may come from the description, which then wins.
    const auto addUnlessDefined = [&](ParamDescriptor descriptor) {
        // The lookup needs a variable for the id, but just the found or not found answer matters
        // here. On a match the built-in descriptor is dropped with a warning instead of failing on
        // the duplicate name.
        std::int32_t id = -1;
        if (instrument.GetParamIdFromName(descriptor.mName, id))
        {
            CLog::Log(LogChannel::kDescription, CLog::kWarning, "Internal parameter ", descriptor.mName,
                      " is automatically added on the ContentLoader - please remove it from the param xml file");
            return;
        }
        helper.AddGeneratedDescriptor(std::move(descriptor), false);
    };

    ParamDescriptor cpu = NotSaved(InternalParam(kCpu));
    cpu.mDefaultValue = 0.0f;
    cpu.mFlags.set(kNotSetModified);
    addUnlessDefined(std::move(cpu));

    ParamDescriptor midiChannel = InternalParam(kMidiChannel);
    midiChannel.mDefaultValue = 0.0f;
    midiChannel.mFlags.set(kSavedInState);
    midiChannel.mFlags.set(kSavedInPrefFile);
    midiChannel.mFlags.reset(kSavedInPreset);
    // "All" comes first, so the item index equals the channel number: index 0, the default, is all
    // channels and index 16 is channel 16.
    std::vector<std::string> channels{"All"};
    for (const std::string& number : NumberedNames("", 1, kNbMidiChannels))
        channels.push_back(number);
    AttachItems(midiChannel, instrument, channels);
    addUnlessDefined(std::move(midiChannel));

    ParamDescriptor midiAssign = NotSaved(InternalParam(kMidiAssign));
    midiAssign.mDefaultValue = 0.0f;
    midiAssign.mFlags.set(kNotSetModified);
    AttachItems(midiAssign, instrument, {"Off", "On"});
    addUnlessDefined(std::move(midiAssign));

    ParamDescriptor assignmentChanged = NotSaved(InternalParam(kParamIdMidiAssignmentChanged));
    SetDataDefault(assignmentChanged, kMidiAssignmentChangedSize);
    assignmentChanged.mFlags.set(kNotSetModified);
    assignmentChanged.mFlags.set(kIgnoreOnLoad);
    addUnlessDefined(std::move(assignmentChanged));

    ParamDescriptor selected = NotSaved(InternalParam(kCurrentParamIdSelected));
    selected.mDefaultValue = -1.0f;
    selected.mFlags.set(kNotSetModified);
    addUnlessDefined(std::move(selected));

    // Gives 40 parameters, "__Mapped__0" to "__Mapped__19" and "__HW_Mapped__0" to
    // "__HW_Mapped__19", and only when the loader has this option on.
    if (mPelmiraParams)
        for (const char* prefix : {"__Mapped__", "__HW_Mapped__"})
            for (int n = 0; n < kNbMappedParams; ++n)
            {
                ParamDescriptor mapped = InternalParam(prefix + std::to_string(n));
                // Four bytes of 0xFF read back as a 32-bit signed integer give -1, whatever the
                // byte order.
                SetDataDefault(mapped, sizeof(std::int32_t), 0xFF);
                mapped.mFlags.set(kSavedInState);
                mapped.mFlags.set(kSavedInPreset);
                mapped.mIsMappingParam = true;
                helper.AddGeneratedDescriptor(std::move(mapped), false);
            }

    // Always added: a description that defines one of these fails on the duplicate name.
    ParamDescriptor controller = NotSaved(InternalParam("MIDI Controller"));
    controller.mDefaultValue = 0.5f;
    controller.mFlags.set(kIgnoreOnLoad);
    controller.mVstFlags = kVstFlagReadOnly;
    // A single "None" entry stands in when no controller names are known, so the item list is
    // never empty.
    AttachItems(controller, instrument, mControllerNames.empty() ? std::vector<std::string>{"None"} : mControllerNames);
    helper.AddGeneratedDescriptor(std::move(controller), false);

    ParamDescriptor controllerName = InternalParam("MidiControllerName");
    SetDataDefault(controllerName, kControllerNameSize);
    // The name is stored with the state but kept out of presets, so loading a preset does not
    // carry a controller name with it.
    controllerName.mFlags.set(kSavedInState);
    controllerName.mFlags.set(kNotSetModified);
    controllerName.mFlags.reset(kSavedInPreset);
    controllerName.mVstFlags = kVstFlagReadOnly;
    helper.AddGeneratedDescriptor(std::move(controllerName), false);

    ParamDescriptor display = NotSaved(InternalParam("Hardware Display"));
    SetDataDefault(display, kControllerNameSize);
    display.mFlags.set(kNotSetModified);
    helper.AddGeneratedDescriptor(std::move(display), false);

    ParamDescriptor preview = NotSaved(InternalParam("Preview Mode"));
    preview.mDefaultValue = 0.0f;
    preview.mFlags.set(kNotSetModified);
    helper.AddGeneratedDescriptor(std::move(preview), false);

    ParamDescriptor filterDisplay = NotSaved(InternalParam("Hardware TorvaneMk2 Filter Display"));
    filterDisplay.mDefaultValue = 0.0f;
    filterDisplay.mFlags.set(kNotSetModified);
    // Ten items: index 0, the default, is "Off" and index n is button n, up to "Btn9".
    std::vector<std::string> buttons{"Off"};
    for (const std::string& button : NumberedNames("Btn", 1, 9))
        buttons.push_back(button);
    AttachItems(filterDisplay, instrument, buttons);
    helper.AddGeneratedDescriptor(std::move(filterDisplay), false);

    ParamDescriptor guiVisible = NotSaved(InternalParam("GUI Visible"));
    guiVisible.mDefaultValue = 0.0f;
    guiVisible.mFlags.set(kNotSetModified);
    // The one parameter added here that does reach the engine: it undoes the factory's setting and
    // therefore also needs a target processor and a parameter name there.
    guiVisible.mTransmittedToProcessor = true;
    guiVisible.mProcessorInstanceIdx = main.mProcessorId;
    guiVisible.mProcessorParamName = "GUI Visible";
    helper.AddGeneratedDescriptor(std::move(guiVisible), false);

    ParamDescriptor minimalistic = NotSaved(InternalParam("Minimalistic View"));
    minimalistic.mDefaultValue = 0.0f;
    // State and preset saving were cleared by NotSaved, so the preference file is the one place
    // this value is kept.
    minimalistic.mFlags.set(kSavedInPrefFile);
    minimalistic.mFlags.set(kNotSetModified);
    minimalistic.mProcessorParamName = "Minimalistic View";
    AttachItems(minimalistic, instrument, {"Off", "Test1", "Test2", "Test3"});
    helper.AddGeneratedDescriptor(std::move(minimalistic), false);
}

// Adjusts the preset loading parameter and checks the keyboard parameters. A missing parameter of
// either kind is accepted; an incomplete keyboard series returns false, and a preset loading id
// that points outside the lists throws.
bool ContentLoader::CheckVelquinMandatoryParameterDescriptors()
{
    InstrumentParamDesc& instrument = GetInstrument();
    // Null for an id outside the lists.
    const auto descriptorAt = [&instrument](std::uint32_t id) -> ParamDescriptor* {
        std::vector<ParamDescriptor>& list =
            (id & kInternalIdBit) ? instrument.mInternalParamDescriptors : instrument.mVstParamDescriptors;
        const std::size_t position = id & ~kInternalIdBit;
        return position < list.size() ? &list[position] : nullptr;
    };

    std::int32_t id = -1;
    if (instrument.GetParamIdFromName(Xml::kPresetLoading, id))
    {
        ParamDescriptor* presetLoading = descriptorAt(static_cast<std::uint32_t>(id));
        if (!presetLoading)
            throw CException("GetDescriptorForVelquinMandatoryParameter", "wrapperlib/src/Params/ParameterDescriptors",
                             __LINE__);
        // Whatever flags the description gave it, this parameter is neither saved nor restored on
        // load.
        presetLoading->mFlags.reset(kSavedInState);
        presetLoading->mFlags.reset(kSavedInPreset);
        presetLoading->mFlags.set(kIgnoreOnLoad);
    }

    // The keyboard widgets expect 128 consecutive parameters once the first one is defined.
    for (const char* prefix : {Xml::kKeyboardNote, Xml::kNoteColor})
    {
        const std::string first = std::string(prefix) + "1";
        if (!instrument.GetParamIdFromName(first, id))
            continue;
        // Ids must follow one another in the same order as the numbers in the names. With the
        // first note at id 40, note 2 must be at 41 and note 128 at 167; a gap, a different name
        // or the end of the list fails the check. Adding the offset keeps the top bit, so this
        // works in the internal list too.
        for (int i = 1; i <= kNbKeyboardNotes; ++i)
        {
            const ParamDescriptor* note = descriptorAt(static_cast<std::uint32_t>(id) + static_cast<std::uint32_t>(i - 1));
            if (!note || note->mName != std::string(prefix) + std::to_string(i))
            {
                CLog::Log(LogChannel::kDescription, CLog::kError,
                          "[XML] One parameter KeyboardNote is defined - 128 need to be defined to handle the "
                          "keyboard gui automatically");
                return false;
            }
        }
    }
    return true;
}

} // namespace Velquin::WrapperLib
