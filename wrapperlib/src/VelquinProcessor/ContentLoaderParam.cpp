#include "wrapperlib/src/VelquinProcessor/ContentLoader.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/HostDetection.h"
#include "wrapperlib/src/VelquinProcessor/ContentLoaderDetail.h"
#include "wrapperlib/src/VelquinProcessor/ContentLoaderVocabulary.h"
#include "wrapperlib/src/VelquinProcessor/ProcessorDescriptors.h"
#include "wrapperlib/src/actions/FilePathIndexer.h"
#include "wrapperlib/src/actions/ISamplesManager.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace Velquin::WrapperLib {

using namespace ContentDetail;
namespace Xml = ContentXml;

namespace {

constexpr std::size_t kAudioSamplePathSize = 260;
constexpr std::int32_t kVstFlagsBypass = 0x10001;
constexpr std::int32_t kVstFlagsMeter = 0x22;

bool BoolAttribute(const XmlNode* node, const char* name, const std::string& label, bool& value)
{
    const XmlAttribute* attribute = Attr(node, name);
    if (!attribute)
        return false;
    value = GetBoolAttribute(attribute, label);
    return true;
}

std::int32_t EvaluateInt(const std::string& text, const XmlConstantMap& constants)
{
    const double value = ArithmeticExpression::evaluate(text, constants);
    if (!FitsInt32(value))
        VTHROW("Value out of range: " + text);
    return static_cast<std::int32_t>(value);
}

std::string JoinPrefix(const std::string& prefix, const std::string& separator, const std::string& name)
{
    return name.empty() ? prefix : prefix + separator + name;
}

} // namespace

ParamDescriptor ContentLoader::ReadParamNode(const XmlNode* node, ParseContext& context, bool isVst,
                                             const std::string& hostName, const std::string& namePrefix,
                                             const std::string& displayPrefix, const std::string& processorPrefix,
                                             bool separator, bool noPrefix, const std::string& mainProcessorName)
{
    ParamDescriptor descriptor;
    const std::string joiner = separator ? "_" : "";
    const XmlConstantMap& constants = context.mNumericConstants;

    // Names
    const std::string rawName = CONTENT_REQUIRED(node, Xml::kName);
    const std::string name = namePrefix.empty() ? rawName : JoinPrefix(namePrefix, joiner, rawName);
    descriptor.mName = name;
    const XmlAttribute* displayAttribute = Attr(node, Xml::kDisplayName);
    std::string displayName = displayAttribute ? ReplaceBlockIndexes(Value(displayAttribute), name, 0) : rawName;
    if (!displayPrefix.empty())
        displayName = JoinPrefix(displayPrefix, " ", displayName);
    descriptor.mDisplayName = displayName;
    if (const XmlAttribute* textDesc = Attr(node, Xml::kTextDesc))
        descriptor.mTextDesc = Value(textDesc);

    // Processor
    if (mainProcessorName.empty())
        CONTENT_REQUIRED(node, Xml::kProcessorInstance);
    const XmlAttribute* instanceAttribute = Attr(node, Xml::kProcessorInstance);
    const std::string instance = instanceAttribute ? Value(instanceAttribute) : mainProcessorName;
    const ProcessorDescriptor& processor = ProcessorDescriptors::Instance().FindProcessorDescriptor(instance);
    if (processor.mProcessorInstanceName.empty())
        VTHROW("Processor name not defined " + instance);
    descriptor.mProcessorInstanceIdx = processor.mProcessorId;

    bool transmitted = true;
    if (BoolAttribute(node, Xml::kTransmittedToProcessor, name, transmitted) && !transmitted)
    {
        descriptor.mTransmittedToProcessor = false;
    }
    else
    {
        const XmlAttribute* engineNameAttribute = Attr(node, Xml::kProcessorParamName);
        const std::string engineName = engineNameAttribute ? Value(engineNameAttribute) : Xml::kSameAsVstName;
        if (engineName == Xml::kSameAsVstName)
        {
            descriptor.mProcessorParamName = name;
        }
        else if (engineName == Xml::kDontTransmitToEngine)
        {
            CLog::Log("description", CLog::kWarning,
                      "DONT_TRANSMIT_TO_ENGINE doesn't exist anymore - set transmittedtoprocessor to 0 for param ", name);
            descriptor.mTransmittedToProcessor = false;
            descriptor.mProcessorParamName = engineName;
        }
        else if (!processorPrefix.empty())
        {
            descriptor.mProcessorParamName = JoinPrefix(processorPrefix, joiner, engineName);
        }
        else if (!noPrefix && !namePrefix.empty())
        {
            descriptor.mProcessorParamName = JoinPrefix(namePrefix, joiner, engineName);
        }
        else
        {
            descriptor.mProcessorParamName = engineName;
        }
    }

    // Data parameter, or items
    if (const XmlAttribute* dataSizeAttribute = Attr(node, Xml::kDataSize))
    {
        if (isVst)
            VTHROW("Param Data not allowed in vst params " + name);
        const double evaluated = ArithmeticExpression::evaluate(Value(dataSizeAttribute), constants);
        // Refused before the block is allocated.
        if (!FitsInt32(evaluated) || evaluated <= -1.0 || evaluated >= static_cast<double>(kMaxDataSize) + 1.0)
            VTHROW(name + ": datasize " + Value(dataSizeAttribute) + " must be between 0 and " +
                   std::to_string(kMaxDataSize) + " bytes.");
        const std::size_t size = static_cast<std::size_t>(static_cast<std::int32_t>(evaluated));
        bool variableSize = false;
        if (BoolAttribute(node, Xml::kVariableSize, name, variableSize) && variableSize)
        {
            if (descriptor.mTransmittedToProcessor)
                VTHROW(name + ": variablesize param MUST have transmittedtoprocessor=\"0\"");
            descriptor.mFlags.set(kVariableSize);
        }
        std::vector<std::uint8_t> block(size, 0);
        if (const XmlAttribute* initValue = Attr(node, Xml::kDataInitVal))
        {
            const XmlAttribute* initTypeAttribute = Attr(node, Xml::kDataInitType);
            const std::string initType = initTypeAttribute ? Value(initTypeAttribute) : Xml::kDataInitTypeFloat;
            if (initType == Xml::kDataInitTypeFloat)
            {
                if (size % sizeof(float) != 0)
                    VTHROW(name + ": When using datainitval, the datasize should be a multiple of " + "4");
                const float value = static_cast<float>(std::atof(Value(initValue).c_str()));
                for (std::size_t i = 0; i < size; i += sizeof(float))
                    std::memcpy(&block[i], &value, sizeof(float));
            }
            else if (initType == Xml::kDataInitTypeByte)
            {
                const int value = std::atoi(Value(initValue).c_str());
                if (value < 0 || value > 255)
                    VTHROW(name + ": byte datainitval must be between 0 and 255.");
                std::fill(block.begin(), block.end(), static_cast<std::uint8_t>(value));
            }
        }
        descriptor.mDefaultValue.SetData(block.data(), block.size());
    }
    else if (FirstElement(node, Xml::kItemNode) || FirstElement(node, Xml::kItemListNode))
    {
        ReadParamItems(node, context, descriptor);
    }

    if (const XmlAttribute* singleId = Attr(node, Xml::kSingleId))
        descriptor.mSingleId = ParseDecimalInt(ReplaceBlockIndexes(Value(singleId), name, -1));

    // MIDI learn
    if (!isVst)
    {
        if (Attr(node, Xml::kMidiAssignable))
            VTHROW("An internal parameter cannot be midiassignable : " + name);
        descriptor.mMidiAssignable = false;
    }
    else
    {
        BoolAttribute(node, Xml::kMidiAssignable, name, descriptor.mMidiAssignable);
    }

    // Macro mapping target
    if (const XmlAttribute* mappable = Attr(node, Xml::kMappable))
    {
        descriptor.mMappable = GetBoolAttribute(mappable, name);
        descriptor.mMappingParamName = ReplaceBlockIndexes(CONTENT_REQUIRED(node, Xml::kMappingParam), name, 0);
        const XmlAttribute* nbMapping = Attr(node, Xml::kNbMapping);
        descriptor.mNbMapping = nbMapping ? ParseDecimalInt(Value(nbMapping)) : 1;
        const XmlAttribute* mappedSlot = Attr(node, Xml::kMappedSlot);
        descriptor.mMappedSlot = mappedSlot ? ParseDecimalInt(ReplaceBlockIndexes(Value(mappedSlot), name, 0)) : -1;
        descriptor.mMapAssignable = true;
        BoolAttribute(node, Xml::kMapAssignable, name, descriptor.mMapAssignable);
    }

    // Macro mapping roles
    const auto readMappableParam = [&]() {
        descriptor.mMappableParamName = ReplaceBlockIndexes(CONTENT_REQUIRED(node, Xml::kMappableParam), name, 0);
    };
    if (BoolAttribute(node, Xml::kIsMappingParam, name, descriptor.mIsMappingParam))
    {
        if (descriptor.mIsMappingParam)
        {
            descriptor.mFlags.set(kSavedInState);
            descriptor.mFlags.set(kSavedInPreset);
            const std::int32_t none = -1;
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
        const std::string index = ReplaceBlockIndexes(CONTENT_REQUIRED(node, Xml::kMappingIndex), name, 0);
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

    if (const XmlAttribute* unitId = Attr(node, Xml::kVstUnitId))
        descriptor.mVstUnitId = std::atoi(Value(unitId).c_str());

    ReadParamMappings(node, descriptor, context);

    // Default and reset values
    const XmlAttribute* defaultNorm = Attr(node, Xml::kDefaultValNorm);
    const XmlAttribute* defaultMapped = Attr(node, Xml::kDefaultValMapped);
    if (defaultNorm && defaultMapped)
        VTHROW("Param " + name + ": can't have both defaultvalnorm and defaultvalmapped.");
    if (defaultNorm || defaultMapped)
    {
        float normalized = static_cast<float>(std::atof(Value(defaultNorm ? defaultNorm : defaultMapped).c_str()));
        if (defaultMapped)
            normalized = descriptor.mMapping.ValueToNormalized(normalized);
        descriptor.mDefaultValue = normalized;
        descriptor.mResetValueNorm = normalized;
    }
    BoolAttribute(node, Xml::kResetable, name, descriptor.mResetable);
    if (const XmlAttribute* resetNorm = Attr(node, Xml::kResetValNorm))
        descriptor.mResetValueNorm = static_cast<float>(std::atof(Value(resetNorm).c_str()));

    // Host flags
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
    }
    else if (hostFlagAttribute)
    {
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
            // That host shows read-only parameters as automatable: it gets none of the two flags.
            if (GetHostApplication() == kHostStudioOne)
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
            descriptor.mFlags.reset(kSavedInState);
            descriptor.mFlags.reset(kSavedInPreset);
        }
        else if (GetBoolAttribute(attribute, name))
        {
            descriptor.mVstFlags = kVstFlagProgramChange;
        }
    }

    if (const XmlAttribute* unit = Attr(node, Xml::kUnit))
        descriptor.mUnit = Value(unit) == Xml::kNoUnit ? std::string() : Value(unit);

    // Persistence; the later attributes override what the earlier ones implied.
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
            descriptor.mFlags.reset(kSavedInState);
            descriptor.mFlags.reset(kSavedInPreset);
        }
    }
    if (constantBool(Xml::kNotSetModified, flag))
    {
        descriptor.mFlags.set(kNotSetModified, flag);
        if (flag)
        {
            descriptor.mFlags.reset(kSavedInState);
            descriptor.mFlags.reset(kSavedInPreset);
        }
    }
    if (constantBool(Xml::kSavedInState, flag))
        descriptor.mFlags.set(kSavedInState, flag);
    if (constantBool(Xml::kSavedInPreset, flag))
        descriptor.mFlags.set(kSavedInPreset, flag);
    if (constantBool(Xml::kHistoryIgnoreFromUI, flag))
        descriptor.mFlags.set(kHistoryIgnoreFromUI, flag);
    if (constantBool(Xml::kHistoryIgnoreFromProcessor, flag))
        descriptor.mFlags.set(kHistoryIgnoreFromProcessor, flag);

    if (BoolAttribute(node, Xml::kIgnoreOnLoad, name, flag))
        descriptor.mFlags.set(kIgnoreOnLoad, flag);
    if (BoolAttribute(node, Xml::kResetOnLoad, name, flag))
        descriptor.mFlags.set(kResetOnLoad, flag);
    BoolAttribute(node, Xml::kEngineListener, name, descriptor.mEngineListener);
    BoolAttribute(node, Xml::kCanLoseMessageFromProcessor, name, descriptor.mCanLoseMessageFromProcessor);

    // Load and save optimisation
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
    }
    else
    {
        if (BoolAttribute(node, Xml::kOptimizeSave, name, flag))
            descriptor.mFlags.set(kOptimizeSave, flag);
        if (Attr(node, Xml::kOptimizeLoad))
        {
            if (descriptor.mFlags.test(kIgnoreOnLoad))
                VTHROW(optimizeLoadWithIgnore);
            BoolAttribute(node, Xml::kOptimizeLoad, name, flag);
            descriptor.mFlags.set(kOptimizeLoad, flag);
        }
    }

    if (const XmlAttribute* stream = Attr(node, Xml::kStream))
    {
        descriptor.mIsStream = true;
        descriptor.mStreamIndex = static_cast<std::uint32_t>(ParseDecimalInt(Value(stream)));
    }
    if (BoolAttribute(node, Xml::kHideOnMono, name, flag))
        descriptor.mFlags.set(kHideOnMono, flag);

    // Special data: the first one present and true applies.
    if (BoolAttribute(node, Xml::kIsFileIndexer, name, flag) && flag)
    {
        const XmlAttribute* countAttribute = Attr(node, Xml::kIndexerMaxPathsCount);
        const int maxPaths = countAttribute ? std::atoi(Value(countAttribute).c_str()) : -1;
        if (countAttribute && (maxPaths < 0 || maxPaths > kMaxIndexerPaths))
            VTHROW(name + ": indexer_max_paths_count " + Value(countAttribute) + " must be between 0 and " +
                   std::to_string(kMaxIndexerPaths) + ".");
        descriptor.mFlags.set(kIsFileIndexer);
        descriptor.mFlags.set(kVariableSize);
        if (descriptor.mTransmittedToProcessor)
            VTHROW(name + ": file indexer param MUST have transmittedtoprocessor=\"0\"");
        const std::string bytes = FilePathIndexer(-1, maxPaths).ToBinaryString();
        descriptor.mDefaultValue.SetData(bytes.data(), bytes.size());
    }
    else if (BoolAttribute(node, Xml::kIsAudioSampleObject, name, flag) && flag)
    {
        descriptor.mFlags.set(kIsAudioSampleObject);
        descriptor.mFlags.set(kVariableSize);
        if (descriptor.mTransmittedToProcessor)
            VTHROW(name + ": audio sample object param MUST have processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"");
        const std::string bytes = ISamplesManager::AudioSample().ToBinaryString();
        descriptor.mDefaultValue.SetData(bytes.data(), bytes.size());
    }
    else if (BoolAttribute(node, Xml::kIsAudioSamplePath, name, flag) && flag)
    {
        descriptor.mFlags.set(kIsAudioSamplePath);
        descriptor.mDefaultValue.SetData(nullptr, kAudioSamplePathSize);
    }

    if (const XmlAttribute* rpn = Attr(node, Xml::kRpnScaleFactor))
    {
        const float factor = static_cast<float>(std::atof(Value(rpn).c_str()));
        if (factor != 0.0f)
            descriptor.mRpnScaleFactor = factor;
    }
    (void)hostName;
    return descriptor;
}

} // namespace Velquin::WrapperLib
