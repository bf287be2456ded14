#include "wrapperlib/src/VelquinProcessor/ContentLoader.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml_tools/XmlNumbers.h"
#include "wrapperlib/src/VelquinProcessor/ContentLoaderDetail.h"
#include "wrapperlib/src/VelquinProcessor/ContentLoaderVocabulary.h"
#include "wrapperlib/src/VelquinProcessor/ProcessorDescriptors.h"
#include "jucevelquinlib/src/Samples/FilePathIndexer.h"
#include "jucevelquinlib/src/Samples/ISamplesManager.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace Velquin::WrapperLib {

using namespace ContentDetail;
namespace Xml = ContentXml;

namespace {

constexpr std::size_t kAudioSamplePathSize = 260;
constexpr std::int32_t kVstFlagsBypass = 0x10001;
constexpr std::int32_t kVstFlagsMeter = 0x22;

using ParamScope = ContentLoader::ParamScope;
using ParseContext = ContentLoader::ParseContext;

bool BoolAttribute(const XmlNode* node, const char* name, const std::string& label, bool& value)
{
    const XmlAttribute* attribute = Attr(node, name);
    if (!attribute)
        return false;
    value = GetBoolAttribute(attribute, label);
    return true;
}

// A flag bit from a 0/1 attribute, when present.
void FlagAttribute(const XmlNode* node, const char* name, const std::string& label, ParamDescriptor& descriptor,
                   ParamDescFlag bit)
{
    bool value = false;
    if (BoolAttribute(node, name, label, value))
        descriptor.mFlags.set(bit, value);
}

std::int32_t EvaluateInt(const std::string& text, const XmlConstantMap& constants)
{
    const double value = ArithmeticExpression::evaluate(text, constants);
    if (!FitsInt32(value))
        VTHROW("Value out of range: " + text);
    return static_cast<std::int32_t>(value);
}

std::int32_t ClampToInt32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

std::string JoinPrefix(const std::string& prefix, const std::string& separator, const std::string& name)
{
    return name.empty() ? prefix : prefix + separator + name;
}

void SavedNowhere(ParamDescriptor& descriptor)
{
    descriptor.mFlags.reset(kSavedInState);
    descriptor.mFlags.reset(kSavedInPreset);
}

// The full name with the blocks' prefix, the display name and the description.
void ReadParamNames(const XmlNode* node, const ParamScope& scope, ParamDescriptor& descriptor)
{
    const std::string rawName = CONTENT_REQUIRED(node, Xml::kName);
    const std::string joiner = scope.mSeparator ? "_" : "";
    descriptor.mName = scope.mNamePrefix.empty() ? rawName : JoinPrefix(scope.mNamePrefix, joiner, rawName);
    const XmlAttribute* displayAttribute = Attr(node, Xml::kDisplayName);
    std::string displayName =
        displayAttribute ? ContentLoader::ReplaceBlockIndexes(Value(displayAttribute), descriptor.mName, 0) : rawName;
    if (!scope.mDisplayPrefix.empty())
        displayName = JoinPrefix(scope.mDisplayPrefix, " ", displayName); // a blank whatever the separator
    descriptor.mDisplayName = displayName;
    if (const XmlAttribute* textDesc = Attr(node, Xml::kTextDesc))
        descriptor.mTextDesc = Value(textDesc);
}

// The engine processor and the engine's name of the parameter.
void ReadParamProcessor(const XmlNode* node, const ParamScope& scope, ParamDescriptor& descriptor)
{
    const std::string& name = descriptor.mName;
    if (scope.mMainProcessorName.empty())
        CONTENT_REQUIRED(node, Xml::kProcessorInstance);
    const XmlAttribute* instanceAttribute = Attr(node, Xml::kProcessorInstance);
    const std::string instance = instanceAttribute ? Value(instanceAttribute) : scope.mMainProcessorName;
    const ProcessorDescriptor& processor = ProcessorDescriptors::Instance().FindProcessorDescriptor(instance);
    if (processor.mProcessorInstanceName.empty())
        VTHROW("Processor name not defined " + instance);
    descriptor.mProcessorInstanceIdx = processor.mProcessorId;

    bool transmitted = true;
    if (BoolAttribute(node, Xml::kTransmittedToProcessor, name, transmitted) && !transmitted)
    {
        descriptor.mTransmittedToProcessor = false;
        return;
    }
    const std::string joiner = scope.mSeparator ? "_" : "";
    const XmlAttribute* engineNameAttribute = Attr(node, Xml::kProcessorParamName);
    const std::string engineName = engineNameAttribute ? Value(engineNameAttribute) : Xml::kSameAsVstName;
    if (engineName == Xml::kSameAsVstName)
    {
        descriptor.mProcessorParamName = name;
    }
    else if (engineName == Xml::kDontTransmitToEngine)
    {
        CLog::Log(LogChannel::kDescription, CLog::kWarning,
                  "DONT_TRANSMIT_TO_ENGINE doesn't exist anymore - set transmittedtoprocessor to 0 for param ", name);
        descriptor.mTransmittedToProcessor = false;
        descriptor.mProcessorParamName = engineName;
    }
    else if (!scope.mProcessorPrefix.empty())
    {
        descriptor.mProcessorParamName = JoinPrefix(scope.mProcessorPrefix, joiner, engineName);
    }
    else if (!scope.mNoPrefix && !scope.mNamePrefix.empty())
    {
        descriptor.mProcessorParamName = JoinPrefix(scope.mNamePrefix, joiner, engineName);
    }
    else
    {
        descriptor.mProcessorParamName = engineName;
    }
}

// A data parameter: its size, and its initial bytes. The size is refused before the block is allocated.
void ReadParamData(const XmlNode* node, const XmlAttribute* dataSizeAttribute, ParseContext& context, bool isVst,
                   ParamDescriptor& descriptor)
{
    const std::string& name = descriptor.mName;
    if (isVst)
        VTHROW("Param Data not allowed in vst params " + name);
    const std::int64_t maxSize = context.mLimits.mMaxDataSize;
    const double evaluated = ArithmeticExpression::evaluate(Value(dataSizeAttribute), context.mNumericConstants);
    if (!FitsInt32(evaluated) || evaluated <= -1.0 || evaluated >= static_cast<double>(maxSize) + 1.0)
        VTHROW(name + ": datasize " + Value(dataSizeAttribute) + " must be between 0 and " + std::to_string(maxSize) +
               " bytes.");
    const std::size_t size = static_cast<std::size_t>(static_cast<std::int32_t>(evaluated));
    bool variableSize = false;
    if (BoolAttribute(node, Xml::kVariableSize, name, variableSize) && variableSize)
    {
        if (descriptor.mTransmittedToProcessor)
            VTHROW(name + ": variablesize param MUST have transmittedtoprocessor=\"0\"");
        descriptor.mFlags.set(kVariableSize);
    }
    context.ChargeBytes(static_cast<std::int64_t>(size), name);
    std::vector<std::uint8_t> block(size, 0);
    if (const XmlAttribute* initValue = Attr(node, Xml::kDataInitVal))
    {
        const XmlAttribute* initTypeAttribute = Attr(node, Xml::kDataInitType);
        const std::string initType = initTypeAttribute ? Value(initTypeAttribute) : Xml::kDataInitTypeFloat;
        if (initType == Xml::kDataInitTypeFloat)
        {
            if (size % sizeof(float) != 0)
                VTHROW(name + ": When using datainitval, the datasize should be a multiple of " + "4");
            const float value = FloatAttribute(initValue, name);
            for (std::size_t i = 0; i < size; i += sizeof(float))
                std::memcpy(&block[i], &value, sizeof(float));
        }
        else if (initType == Xml::kDataInitTypeInt32)
        {
            if (size % sizeof(std::int32_t) != 0)
                VTHROW(name + ": When using datainitval, the datasize should be a multiple of " + "4");
            const std::int32_t value = ParseDecimalInt(Value(initValue));
            for (std::size_t i = 0; i < size; i += sizeof(std::int32_t))
                std::memcpy(&block[i], &value, sizeof(std::int32_t));
        }
        else if (initType == Xml::kDataInitTypeByte)
        {
            const std::int64_t value = ParseLeadingInteger(Value(initValue));
            if (value < 0 || value > 255)
                VTHROW(name + ": byte datainitval must be between 0 and 255.");
            std::fill(block.begin(), block.end(), static_cast<std::uint8_t>(value));
        }
    }
    descriptor.mDefaultValue.SetData(block.data(), block.size());
}

void ReadParamMidiAssignable(const XmlNode* node, bool isVst, ParamDescriptor& descriptor)
{
    if (isVst)
    {
        BoolAttribute(node, Xml::kMidiAssignable, descriptor.mName, descriptor.mMidiAssignable);
        return;
    }
    if (Attr(node, Xml::kMidiAssignable))
        VTHROW("An internal parameter cannot be midiassignable : " + descriptor.mName);
    descriptor.mMidiAssignable = false;
}

// The macro mapping: the parameter as a mapping target, its roles in a mapping, and the macro name.
void ReadParamMacroMapping(const XmlNode* node, const XmlConstantMap& constants, ParamDescriptor& descriptor)
{
    const std::string& name = descriptor.mName;
    if (const XmlAttribute* mappable = Attr(node, Xml::kMappable))
    {
        descriptor.mMappable = GetBoolAttribute(mappable, name);
        descriptor.mMappingParamName = ContentLoader::ReplaceBlockIndexes(CONTENT_REQUIRED(node, Xml::kMappingParam), name, 0);
        const XmlAttribute* nbMapping = Attr(node, Xml::kNbMapping);
        descriptor.mNbMapping = nbMapping ? ParseDecimalInt(Value(nbMapping)) : 1;
        const XmlAttribute* mappedSlot = Attr(node, Xml::kMappedSlot);
        descriptor.mMappedSlot =
            mappedSlot ? ParseDecimalInt(ContentLoader::ReplaceBlockIndexes(Value(mappedSlot), name, 0)) : -1;
        descriptor.mMapAssignable = true;
        BoolAttribute(node, Xml::kMapAssignable, name, descriptor.mMapAssignable);
    }

    const auto readMappableParam = [&]() {
        descriptor.mMappableParamName =
            ContentLoader::ReplaceBlockIndexes(CONTENT_REQUIRED(node, Xml::kMappableParam), name, 0);
    };
    if (BoolAttribute(node, Xml::kIsMappingParam, name, descriptor.mIsMappingParam))
    {
        if (descriptor.mIsMappingParam)
        {
            descriptor.mFlags.set(kSavedInState);
            descriptor.mFlags.set(kSavedInPreset);
            // No destination, unless the description gives the default one.
            const std::int32_t none = -1;
            if (!Attr(node, Xml::kDataInitVal) || descriptor.mDefaultValue.GetSize() != sizeof(none))
                descriptor.mDefaultValue.SetData(&none, sizeof(none));
        }
        readMappableParam();
    }
    struct Role
    {
        const char* attribute;
        bool ParamDescriptor::*field;
    };
    const Role roles[] = {
        {Xml::kIsMappingAmountParam, &ParamDescriptor::mIsMappingAmountParam},
        {Xml::kIsMappingAmountEnvParam, &ParamDescriptor::mIsMappingAmountEnvParam},
        {Xml::kIsMappingBaseValueParam, &ParamDescriptor::mIsMappingBaseValueParam},
        {Xml::kIsMappingTotalValueParam, &ParamDescriptor::mIsMappingTotalValueParam},
    };
    for (const Role& role : roles)
    {
        bool value = false;
        if (!BoolAttribute(node, role.attribute, name, value))
            continue;
        descriptor.*role.field = value;
        if (value && descriptor.mIsMappingParam)
            VTHROW("Param " + name + " can't have " + Xml::kIsMappingParam + " and " + role.attribute +
                   " at the same time.");
        readMappableParam();
        const std::string index = ContentLoader::ReplaceBlockIndexes(CONTENT_REQUIRED(node, Xml::kMappingIndex), name, 0);
        descriptor.mMappingIndex = EvaluateInt(index, constants);
    }

    if (BoolAttribute(node, Xml::kIsMacroNameParam, name, descriptor.mIsMacroNameParam))
    {
        if (descriptor.mIsMacroNameParam && (descriptor.mIsMappingParam || descriptor.mIsMappingAmountParam))
            VTHROW("Param " + name + " can't have " + Xml::kIsMacroNameParam + " and " + Xml::kIsMappingParam + " or " +
                   Xml::kIsMappingAmountParam + " at the same time.");
        if (descriptor.mDefaultValue.IsFloat())
            VTHROW(std::string("Parameter with ") + Xml::kIsMacroNameParam + " must be a data parameter. " +
                   "(requires attribute " + Xml::kDataSize + ")");
    }
}

// Default and reset values; they replace a default that the items gave. Needs the final mapping.
void ReadParamDefaultValues(const XmlNode* node, ParamDescriptor& descriptor)
{
    const std::string& name = descriptor.mName;
    const XmlAttribute* defaultNorm = Attr(node, Xml::kDefaultValNorm);
    const XmlAttribute* defaultMapped = Attr(node, Xml::kDefaultValMapped);
    if (defaultNorm && defaultMapped)
        VTHROW("Param " + name + ": can't have both defaultvalnorm and defaultvalmapped.");
    if (defaultNorm || defaultMapped)
    {
        float normalized = FloatAttribute(defaultNorm ? defaultNorm : defaultMapped, name);
        if (defaultMapped)
            normalized = descriptor.mMapping.ValueToNormalized(normalized);
        descriptor.mDefaultValue = normalized;
        descriptor.mResetValueNorm = normalized;
    }
    BoolAttribute(node, Xml::kResetable, name, descriptor.mResetable);
    if (const XmlAttribute* resetNorm = Attr(node, Xml::kResetValNorm))
        descriptor.mResetValueNorm = FloatAttribute(resetNorm, name);
}

// The VST3 parameter flags: at most one of the flag attributes decides them.
void ReadParamHostFlags(const XmlNode* node, bool isVst, bool readOnlyWithoutFlags, ParamDescriptor& descriptor)
{
    const std::string& name = descriptor.mName;
    const char* const hostFlagAttributes[] = {Xml::kVstNoFlag, Xml::kBypass,       Xml::kAutomatable,
                                              Xml::kMidiCC,    Xml::kIsMeterValue, Xml::kIsProgramChange};
    const char* hostFlagAttribute = nullptr;
    int hostFlagCount = 0;
    for (const char* attribute : hostFlagAttributes)
        if (Attr(node, attribute))
        {
            hostFlagAttribute = attribute;
            ++hostFlagCount;
        }
    if (hostFlagCount > 1)
        VTHROW(std::string("Attributes ") + Xml::kVstNoFlag + ", " + Xml::kBypass + ", " + Xml::kAutomatable + ", " +
               Xml::kMidiCC + ", and " + Xml::kIsProgramChange + " are exclusive.");
    if (!isVst)
    {
        if (hostFlagCount)
            VTHROW("Internal parameter " + name + " can't have vst flags.");
        descriptor.mVstFlags = 0;
        return;
    }
    if (!hostFlagAttribute)
        return;

    const XmlAttribute* attribute = Attr(node, hostFlagAttribute);
    const std::string value = Value(attribute);
    const std::string flag = hostFlagAttribute;
    if (flag == Xml::kVstNoFlag)
    {
        if (value != "1")
            VTHROW("Useless parameters vstnoflag");
        descriptor.mVstFlags = 0;
    }
    else if (flag == Xml::kBypass)
    {
        if (value != "1")
            VTHROW("Useless parameters bypass");
        descriptor.mVstFlags = kVstFlagsBypass;
    }
    else if (flag == Xml::kAutomatable)
    {
        if (value != "0")
            VTHROW("Useless parameters CanAutomate");
        if (readOnlyWithoutFlags)
            descriptor.mVstFlags &= ~kVstFlagCanAutomate;
        else
            descriptor.mVstFlags = kVstFlagReadOnly;
    }
    else if (flag == Xml::kMidiCC)
    {
        if (value == "0")
            VTHROW("Useless parameters IsMidiCCHelper");
        descriptor.mVstFlags = kVstFlagHidden;
    }
    else if (flag == Xml::kIsMeterValue)
    {
        if (value == "0")
            VTHROW("Useless parameters metervalue");
        descriptor.mVstFlags = kVstFlagsMeter;
        descriptor.mFlags.set(kNotSetModified);
        SavedNowhere(descriptor);
    }
    else if (GetBoolAttribute(attribute, name))
    {
        descriptor.mVstFlags = kVstFlagProgramChange;
    }
}

// Where the value is kept and how its changes are recorded; the later attributes override what the
// earlier ones implied.
void ReadParamPersistence(const XmlNode* node, const XmlConstantMap& constants, ParamDescriptor& descriptor)
{
    const std::string& name = descriptor.mName;
    const auto constantBool = [&](const char* attributeName, bool& value) {
        const XmlAttribute* attribute = Attr(node, attributeName);
        if (!attribute)
            return false;
        value = GetBoolAttributeWithConstants(attribute, name, constants);
        return true;
    };
    bool flag = false;
    if (constantBool(Xml::kSavedInPrefFile, flag))
    {
        descriptor.mFlags.set(kSavedInPrefFile, flag);
        if (flag)
        {
            descriptor.mFlags.set(kNotSetModified);
            SavedNowhere(descriptor);
        }
    }
    if (constantBool(Xml::kNotSetModified, flag))
    {
        descriptor.mFlags.set(kNotSetModified, flag);
        if (flag)
            SavedNowhere(descriptor);
    }
    if (constantBool(Xml::kSavedInState, flag))
        descriptor.mFlags.set(kSavedInState, flag);
    if (constantBool(Xml::kSavedInPreset, flag))
        descriptor.mFlags.set(kSavedInPreset, flag);
    if (constantBool(Xml::kHistoryIgnoreFromUI, flag))
        descriptor.mFlags.set(kHistoryIgnoreFromUI, flag);
    if (constantBool(Xml::kHistoryIgnoreFromProcessor, flag))
        descriptor.mFlags.set(kHistoryIgnoreFromProcessor, flag);

    FlagAttribute(node, Xml::kIgnoreOnLoad, name, descriptor, kIgnoreOnLoad);
    FlagAttribute(node, Xml::kResetOnLoad, name, descriptor, kResetOnLoad);
    BoolAttribute(node, Xml::kEngineListener, name, descriptor.mEngineListener);
    BoolAttribute(node, Xml::kCanLoseMessageFromProcessor, name, descriptor.mCanLoseMessageFromProcessor);
}

// Load and save optimisation, which excludes ignoring the value on load.
void ReadParamLoadSaveOptimisation(const XmlNode* node, ParamDescriptor& descriptor)
{
    const std::string& name = descriptor.mName;
    const std::string cantHave = name + ": Can't have ";
    const std::string optimizeLoadWithIgnore =
        cantHave + Xml::kOptimizeLoad + " and " + Xml::kIgnoreOnLoad + " on a parameter.";
    if (const XmlAttribute* saveLoad = Attr(node, Xml::kOptimizeSaveLoad))
    {
        if (Attr(node, Xml::kOptimizeSave))
            VTHROW(cantHave + Xml::kOptimizeSave + " if " + Xml::kOptimizeSaveLoad + " is present.");
        if (Attr(node, Xml::kOptimizeLoad))
            VTHROW(cantHave + Xml::kOptimizeLoad + " if " + Xml::kOptimizeSaveLoad + " is present.");
        if (descriptor.mFlags.test(kIgnoreOnLoad))
            VTHROW(optimizeLoadWithIgnore);
        const bool value = GetBoolAttribute(saveLoad, name);
        descriptor.mFlags.set(kOptimizeSave, value);
        descriptor.mFlags.set(kOptimizeLoad, value);
        return;
    }
    FlagAttribute(node, Xml::kOptimizeSave, name, descriptor, kOptimizeSave);
    if (Attr(node, Xml::kOptimizeLoad))
    {
        if (descriptor.mFlags.test(kIgnoreOnLoad))
            VTHROW(optimizeLoadWithIgnore);
        FlagAttribute(node, Xml::kOptimizeLoad, name, descriptor, kOptimizeLoad);
    }
}

// A file indexer, an audio sample object or an audio sample path: the first one present and true applies.
void ReadParamSpecialData(const XmlNode* node, ParseContext& context, ParamDescriptor& descriptor)
{
    const std::string& name = descriptor.mName;
    bool flag = false;
    if (BoolAttribute(node, Xml::kIsFileIndexer, name, flag) && flag)
    {
        const std::int32_t maxAllowed = context.mLimits.mMaxIndexerPaths;
        const XmlAttribute* countAttribute = Attr(node, Xml::kIndexerMaxPathsCount);
        const std::int64_t maxPaths = countAttribute ? ParseLeadingInteger(Value(countAttribute)) : -1;
        if (countAttribute && (maxPaths < 0 || maxPaths > maxAllowed))
            VTHROW(name + ": indexer_max_paths_count " + Value(countAttribute) + " must be between 0 and " +
                   std::to_string(maxAllowed) + ".");
        descriptor.mFlags.set(kIsFileIndexer);
        descriptor.mFlags.set(kVariableSize);
        if (descriptor.mTransmittedToProcessor)
            VTHROW(name + ": file indexer param MUST have transmittedtoprocessor=\"0\"");
        const std::string bytes = FilePathIndexer(-1, static_cast<std::int32_t>(maxPaths)).ToBinaryString();
        context.ChargeBytes(static_cast<std::int64_t>(bytes.size()), name);
        descriptor.mDefaultValue.SetData(bytes.data(), bytes.size());
    }
    else if (BoolAttribute(node, Xml::kIsAudioSampleObject, name, flag) && flag)
    {
        descriptor.mFlags.set(kIsAudioSampleObject);
        descriptor.mFlags.set(kVariableSize);
        if (descriptor.mTransmittedToProcessor)
            VTHROW(name + ": audio sample object param MUST have processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"");
        const std::string bytes = ISamplesManager::AudioSample().ToBinaryString();
        context.ChargeBytes(static_cast<std::int64_t>(bytes.size()), name);
        descriptor.mDefaultValue.SetData(bytes.data(), bytes.size());
    }
    else if (BoolAttribute(node, Xml::kIsAudioSamplePath, name, flag) && flag)
    {
        descriptor.mFlags.set(kIsAudioSamplePath);
        context.ChargeBytes(static_cast<std::int64_t>(kAudioSamplePathSize), name);
        descriptor.mDefaultValue.SetData(nullptr, kAudioSamplePathSize);
    }
}

} // namespace

ParamDescriptor ContentLoader::ReadParamNode(const XmlNode* node, ParseContext& context, const ParamScope& scope)
{
    ParamDescriptor descriptor;
    ReadParamNames(node, scope, descriptor);
    const std::string& name = descriptor.mName;
    ReadParamProcessor(node, scope, descriptor);

    // A data parameter has no items.
    if (const XmlAttribute* dataSize = Attr(node, Xml::kDataSize))
        ReadParamData(node, dataSize, context, scope.mIsVst, descriptor);
    else if (FirstElement(node, Xml::kItemNode) || FirstElement(node, Xml::kItemListNode))
        ReadParamItems(node, context, descriptor);

    if (const XmlAttribute* singleId = Attr(node, Xml::kSingleId))
        descriptor.mSingleId = ParseDecimalInt(ReplaceBlockIndexes(Value(singleId), name, -1));
    ReadParamMidiAssignable(node, scope.mIsVst, descriptor);
    ReadParamMacroMapping(node, context.mNumericConstants, descriptor);
    if (const XmlAttribute* unitId = Attr(node, Xml::kVstUnitId))
        descriptor.mVstUnitId = ClampToInt32(ParseLeadingInteger(Value(unitId)));

    ReadParamMappings(node, descriptor, context);
    ReadParamDefaultValues(node, descriptor);
    ReadParamHostFlags(node, scope.mIsVst, mReadOnlyWithoutFlags, descriptor);
    if (const XmlAttribute* unit = Attr(node, Xml::kUnit))
        descriptor.mUnit = Value(unit) == Xml::kNoUnit ? std::string() : Value(unit);
    ReadParamPersistence(node, context.mNumericConstants, descriptor);
    ReadParamLoadSaveOptimisation(node, descriptor);

    if (const XmlAttribute* stream = Attr(node, Xml::kStream))
    {
        descriptor.mIsStream = true;
        descriptor.mStreamIndex = static_cast<std::uint32_t>(ParseDecimalInt(Value(stream)));
    }
    FlagAttribute(node, Xml::kHideOnMono, name, descriptor, kHideOnMono);
    ReadParamSpecialData(node, context, descriptor);

    if (const XmlAttribute* rpn = Attr(node, Xml::kRpnScaleFactor))
    {
        const float factor = FloatAttribute(rpn, name);
        if (factor != 0.0f)
            descriptor.mRpnScaleFactor = factor;
    }
    return descriptor;
}

} // namespace Velquin::WrapperLib
