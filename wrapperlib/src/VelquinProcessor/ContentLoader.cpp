/*
 * Reads an instrument's XML description into the process-wide InstrumentParamDesc at this loader's
 * index. ReadContent frames a read: it resets the budgets, runs ReadDescription, drops the parse
 * state and empties the instrument if anything failed. ReadDescription works in a fixed order
 * (version, processors, constants, item lists, parameters), because later steps use what earlier
 * ones left in mParseContext. CountParameters walks the parameter tree before ReadParamsNode does,
 * so sizes are known and checked first. Errors in the file are thrown from wherever they are found
 * and become kFailed in ReadContent.
 */
#include "wrapperlib/src/VelquinProcessor/ContentLoader.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/SysPaths.h"
#include "basictools/Resources.h"
#include "basictools/Timing.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml_tools/XmlNumbers.h"
#include "wrapperlib/src/VelquinProcessor/ContentLoaderDetail.h"
#include "wrapperlib/src/VelquinProcessor/ContentLoaderVocabulary.h"
#include "wrapperlib/src/VelquinProcessor/ProcessorDescriptors.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <filesystem>
#include <sstream>

namespace Velquin::WrapperLib {

using namespace ContentDetail;
namespace Xml = ContentXml;

namespace ContentDetail {

float ParseFloatValue(const std::string& text, const std::string& paramName, const std::string& attributeName)
{
    // Parsed as a double so the range can be checked before narrowing: 1e39 is a valid double but
    // lies beyond a float's largest value, about 3.4e38, and casting it would be undefined.
    const double value = ParseLeadingDouble(text);
    if (!FitsFloat(value))
        VTHROW(paramName + ": " + attributeName + " " + text + " is beyond the range of a float.");
    return static_cast<float>(value);
}

} // namespace ContentDetail

// Adds to a running total for the whole read, so many small entries are caught as well as one
// large one. The limit itself is still allowed: with a limit of 100 and 90 used, a charge of 10
// passes and 11 throws.
void ContentLoader::ParseContext::ChargeBytes(std::int64_t bytes, const std::string& what)
{
    mUsedBytes += bytes;
    if (mUsedBytes > mLimits.mMaxTotalBytes)
        VTHROW(what + ": the description needs more than " + std::to_string(mLimits.mMaxTotalBytes) +
               " bytes of parameter data and names.");
}

// Works like ChargeBytes, with a separate total for the entries of item lists.
void ContentLoader::ParseContext::ChargeItems(std::int64_t items, const std::string& what)
{
    mUsedItems += items;
    if (mUsedItems > mLimits.mMaxTotalItems)
        VTHROW(what + ": the description's item lists hold more than " + std::to_string(mLimits.mMaxTotalItems) +
               " items.");
}

// Bounds the work of expansion, not its result: an included file without a single parameter still
// costs one walk.
void ContentLoader::ParseContext::ChargeWalks(std::int64_t walks, const std::string& what)
{
    mUsedWalks += walks;
    if (mUsedWalks > mLimits.mMaxWalks)
        VTHROW(what + ": the description expands more than " + std::to_string(mLimits.mMaxWalks) +
               " block copies and included files.");
}

namespace {

// The reserved host controllers, linked after the "vst" node is read.
struct SteinbergLink
{
    // LinkParamToSteinbergId gets this name to find the parameter, so it must match the name in
    // the description exactly.
    const char* name;
    std::int32_t controller;
};
// Numbers up to 127 are MIDI controllers; 128 and 129 lie past that range, where the VST3 SDK puts
// aftertouch and pitch bend.
const SteinbergLink kSteinbergLinks[] = {
    {"VST3_PitchBend", 129},
    {"VST3_AfterTouch", 128},
    {"VST3_CtrlSustainOnOff", 64},
    {"VST3_CtrlSustenutoOnOff", 66},
    {"VST3_CtrlSoftPedalOnOff", 67},
    {"VST3_CtrlExpression", 11},
    {"VST3_CtrlModWheel", 1},
    {"VST3_CtrlBreath", 2},
    {"VST3_CtrlAllNotesOff", 123},
    {"VST3_CtrlAllSoundsOff", 120},
    {"VST3_CtrlOmniModeOff", 124},
    {"VST3_CtrlOmniModeOn", 125},
    {"VST3_CtrlPolyModeOnOff", 126},
    {"VST3_CtrlPolyModeOn", 127},
};

const char kVersionSource[] = "Velquin::WrapperLib::ContentLoader::ReadContent";

// Everything a read puts into an instrument, taken out again.
void ClearInstrument(InstrumentParamDesc& instrument)
{
    // The bindings point into the descriptor lists: they go first.
    instrument.ClearPlugInBindings();
    instrument.mVstParamDescriptors = {};
    instrument.mSteinbergIdToVstIndex.clear();
    instrument.mMidiCCHelperIndex.clear();
    instrument.mInternalParamDescriptors = {};
    instrument.mStreamParamIds.clear();
    instrument.mItemLists.clear();
    instrument.mInstrumentVersionGenerated.clear();
    instrument.mFirstMIDIHelper = ~std::uint32_t{0};
    instrument.mVersion = {0, 0, 0};
    instrument.mParamNameToId = {};
}

// Gives a file one key however its path was written, so LoadIncludedFile parses it once and the
// include guard sees the same name each time.
std::string CanonicalKey(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(fs::absolute(path, error), error);
    // If the file system can't resolve the path, it is tidied as text only: "/a/./b/../c.xml"
    // becomes "/a/c.xml", and symbolic links stay as they are.
    if (error)
        canonical = fs::absolute(path).lexically_normal();
    std::string key = canonical.string();
    std::replace(key.begin(), key.end(), '\\', '/');
    return key;
}

} // namespace

// The slot may have no instrument yet, so the pointer given to the parse context can be null here;
// ReadDescription sets it again before the item lists and parameters are read.
ContentLoader::ContentLoader(std::uint32_t instrumentIndex, std::vector<std::string> controllerNames)
    : mInstrumentIndex(instrumentIndex),
      mParseContext(InstrumentParamDescArray::Instance().GetInstrumentAt(instrumentIndex)),
      mControllerNames(std::move(controllerNames))
{
}

ContentLoader::~ContentLoader() = default;

// Looks the instrument up at each call and throws when the slot is empty, so callers may use the
// reference without a check.
InstrumentParamDesc& ContentLoader::GetInstrument()
{
    InstrumentParamDesc* instrument = InstrumentParamDescArray::Instance().GetInstrumentAt(mInstrumentIndex);
    if (!instrument)
        VTHROW("No instrument description at index " + std::to_string(mInstrumentIndex));
    return *instrument;
}

// Returns kRead only if the description was parsed and the check for mandatory parameters passed
// too. Exceptions thrown while parsing are logged here and do not reach the caller.
int ContentLoader::ReadContent(const std::string& hostName)
{
    mHostName = hostName;
    // The budgets apply to one read; without the reset a second read would start with the charges
    // of the first.
    mParseContext.ResetUsage();
    CTiming timing("Read Parameter XML", CLog::kNotice, true);

    // Must come before ReadDescription, whose GetInstrument throws for an empty slot.
    InstrumentParamDesc& instrument = InstrumentParamDescArray::Instance().EnsureInstrument(mInstrumentIndex);

    // Leaves before ClearInstrument can run, so a loader without a file name doesn't wipe what the
    // instrument already holds.
    if (mFileName.empty())
    {
        CLog::Log(LogChannel::kDescription, CLog::kNotice, "[XML] File not initialized, unlock and exit.");
        return kFailed;
    }
    CLog::Log(LogChannel::kDescription, CLog::kNotice, "Parsing processor contents file ", mFileName);

    // Becomes true only through the final check, so each way out by an exception counts as a
    // failure.
    bool read = false;
    try
    {
        ReadDescription();
        CLog::Log(LogChannel::kDescription, CLog::kInfo, "[XML] Check Internal Params Mandatory.");
        read = CheckVelquinMandatoryParameterDescriptors();
        if (!read)
            CLog::Log(LogChannel::kDescription, CLog::kNotice, "[XML] CheckVelquinMandatoryParameterDescriptors failed, exit.",
                      mFileName);
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kDescription, CLog::kError, "[XML] Error on parse file ", mFileName, " : ", e.what());
    }
    catch (...)
    {
        CLog::Log(LogChannel::kDescription, CLog::kError, "[XML] Error on parse file ", mFileName);
    }
    // The document was local to ReadDescription and is gone. After an exception that function's
    // own reset was not reached, and mRoot would dangle.
    mRoot = nullptr;
    mParseContext.mIncludedDocuments.clear();
    mParseContext.mIncludeStack.clear();
    // Holds plain pointers to item lists, so it is emptied before ClearInstrument clears the
    // instrument's own lists.
    mParseContext.mItemLists.clear();
    // Parameters built from the descriptions before are not those of this read.
    NoteDescriptionsChanged();

    if (!read)
    {
        // Later instances share the cached failure: leave them an empty instrument rather than a
        // half-filled one.
        ClearInstrument(instrument);
        return kFailed;
    }
    return kRead;
}

void ContentLoader::ReadDescription()
{
    // The main document lives for this read only.
    XmlDocument document;
    std::string text;
    // An unreadable or empty file leaves the document empty: the root is then missing too.
    ReadXmlFile(mFileName, document, text, false);
    mRoot = GetRequiredNode(&document, Xml::kRootNode);

    // The upper bounds are checked while the numbers are still ints: 127 passes and 128 throws.
    // After the cast to uint8_t below, 256 would look like 0.
    int major = 0, minor = 0, bugfix = 0;
    GetVersionAttribute(mRoot, major, minor, bugfix);
    if (major > 127)
        throw CException("Version major should be inferior to 127", kVersionSource, __LINE__);
    if (minor > 127)
        throw CException("Version minor should be inferior to 127", kVersionSource, __LINE__);
    if (bugfix > 127)
        throw CException("Version bugfix should be inferior to 127", kVersionSource, __LINE__);
    InstrumentParamDesc& instrument = GetInstrument();
    instrument.mVersion = {static_cast<std::uint8_t>(major), static_cast<std::uint8_t>(minor),
                           static_cast<std::uint8_t>(bugfix)};
    instrument.mInstrumentVersionGenerated = Value(Attr(mRoot, Xml::kInstrumentVersionGenerated));
    // Without the attribute mPelmiraParams keeps the value it had.
    if (const XmlAttribute* pelmira = Attr(mRoot, Xml::kPelmiraParams))
        mPelmiraParams = GetBoolAttribute(pelmira, Xml::kRootNode);

    // Processors: only the main instrument's read fills the process-wide list.
    const XmlNode* firstProcessor = FirstElement(mRoot, Xml::kProcessorNode);
    // The walk to the last node only tells one processor from several. With none, both pointers
    // are null and singleProcessor is false.
    const XmlNode* lastProcessor = firstProcessor;
    for (const XmlNode* p = firstProcessor; p; p = NextElement(p, Xml::kProcessorNode))
        lastProcessor = p;
    const bool singleProcessor = firstProcessor && firstProcessor == lastProcessor;
    if (mInstrumentIndex == 0)
        for (const XmlNode* p = firstProcessor; p; p = NextElement(p, Xml::kProcessorNode))
            ReadProcessorNode(p, singleProcessor);
    ProcessorDescriptors& processors = ProcessorDescriptors::Instance();
    // A sole processor's name is taken from the node itself, which also works for an instrument
    // whose read adds nothing to the process-wide list. Otherwise the first descriptor marked as
    // main decides, so for an index other than 0 the main instrument must have been read before.
    if (singleProcessor)
    {
        mMainProcessorName = CONTENT_REQUIRED(firstProcessor, Xml::kInstance);
    }
    else
    {
        const std::vector<ProcessorDescriptor>& descriptors = processors.GetDescriptors();
        const auto main = std::find_if(descriptors.begin(), descriptors.end(),
                                       [](const ProcessorDescriptor& d) { return d.mIsMain; });
        if (main != descriptors.end())
        {
            mMainProcessorName = main->mProcessorInstanceName;
        }
        else
        {
            // Not fatal: the read goes on with an empty main processor name.
            CLog::Log(LogChannel::kDescription, CLog::kError, "ProcessorDescriptors: main processor not found.");
            mMainProcessorName.clear(); // the name of the failed lookups' default record
        }
    }

    // Has to precede the lists and parameters, since block counts are expressions over these
    // constants.
    if (!ParseConstants(mRoot))
        VTHROW("[Param XML] Couldn't parse constants node.");

    mParseContext.mInstrumentParamDesc = &instrument;
    ReadTopLevelItemLists(mRoot, mParseContext);
    ReadParameters();
    mRoot = nullptr;
}

// A relative engine folder lies in the program-data folder, where the installer puts the engines
// (a user install can't write to a fixed system folder); an absolute one is used as it is. Without a
// program-data folder a relative one is refused: it would load a library from the host's working folder.
static std::string EngineFolder(const std::string& folder)
{
    if (folder.empty() || folder[0] == '/')
        return ToNativeSeparators(folder);
    std::string programData;
    if (!GetKnownFolderPath(KnownFolder::ProgramData, programData))
        VTHROW("[Param XML] No data folder for the engine folder " + folder +
               ": XDG_DATA_HOME and HOME are unset or relative and the password database gives no home");
    // With "/data" as the data folder, "engines/x" becomes "/data/engines/x"; ReadProcessorNode
    // then appends a slash, the library name and the extension.
    return programData + "/" + ToNativeSeparators(folder);
}

void ContentLoader::ReadProcessorNode(const XmlNode* node, bool singleProcessor)
{
    const std::string instance = CONTENT_REQUIRED(node, Xml::kInstance);
    const std::string libName = CONTENT_REQUIRED(node, Xml::kLibName);
    CONTENT_REQUIRED(node, Xml::kLibPath); // required, but the 32-bit path is not used
    const std::string libPath64 = CONTENT_REQUIRED(node, Xml::kLibPath64);
    const std::string libraryPath = EngineFolder(libPath64) + "/" + libName + Xml::kLibraryExtension;

    // An explicit attribute wins, even for a sole processor. Without it a sole processor is the
    // main one, and one among several is not.
    const XmlAttribute* isMainAttribute = Attr(node, Xml::kIsMain);
    const bool isMain = isMainAttribute ? GetBoolAttribute(isMainAttribute, Xml::kProcessorNode) : singleProcessor;

    ProcessorDescriptors& processors = ProcessorDescriptors::Instance();
    // Processors are told apart by instance name, so a second one of the same name is refused
    // before it is added.
    for (const ProcessorDescriptor& existing : processors.GetDescriptors())
        if (existing.mProcessorInstanceName == instance)
            VTHROW("Duplicate processor name " + instance);
    // A refused descriptor is logged and the read continues, unlike a duplicate name, which ends
    // it.
    if (!processors.AddProcessorDescriptor(libraryPath, instance, isMain))
        VLOG(LogChannel::kDescription, CLog::kError, "processor descriptor could not be added",
             VLOG_NAMED("instance_name", instance));
    CLog::Log(LogChannel::kDescription, CLog::kInfo, "Processor : id=", instance, ", name=", libraryPath);
}

// Returns true when there is no constants node, and false only for an entry of an unsupported
// kind, which ReadDescription turns into an exception. Other errors throw directly.
bool ContentLoader::ParseConstants(const XmlNode* root)
{
    mParseContext.mNumericConstants.clear();
    const XmlNode* constants = FirstElement(root, Xml::kConstantsNode);
    if (!constants)
        return true;

    for (const XmlNode* entry = FirstElement(constants); entry; entry = NextElement(entry))
    {
        const std::string name = CONTENT_REQUIRED(entry, Xml::kName);
        // In an expression such a name would look like a number or a negation. The cast is needed
        // because isdigit is undefined for negative char values.
        if (name.empty() || name[0] == '-' || std::isdigit(static_cast<unsigned char>(name[0])))
            VTHROW("Constants can't begin with a '-' or a number: " + name);

        const std::string kind = NodeName(entry);
        const bool numeric = kind == Xml::kDoubleNode;
        if (!numeric && kind != Xml::kStringNode)
        {
            VLOG(LogChannel::kGui, CLog::kError, "[XML] Constants Node not supported in param xml: ", kind, " title = ", name);
            return false;
        }

        // Numbers and texts have separate tables, so a name is compared only with constants of its
        // own kind, here and in the conflict check.
        const bool exists = numeric ? mParseContext.mNumericConstants.count(name) != 0
                                    : mParseContext.mTextConstants.count(name) != 0;
        // The first definition wins, and the skipped entry doesn't even need a value. Without the
        // flag a repeated name fails in checkConflict, as a name contains itself.
        if (exists && Value(Attr(entry, Xml::kIgnoreIfExists)) == "1")
            continue;
        const std::string value = CONTENT_REQUIRED(entry, Xml::kValue);

        // A name inside another would make expressions and aliases ambiguous.
        const auto checkConflict = [&name](const std::string& existing) {
            // Tested both ways round, so "osc" and "osc_count" clash whichever comes first.
            if (existing.find(name) != std::string::npos || name.find(existing) != std::string::npos)
                VTHROW("Conflict in constant names (one is a substring of the other): " + name + " vs " + existing +
                       " ");
        };
        if (numeric)
        {
            // Sees only the constants above this entry: after count = 4, a later total may be
            // written as count*2 and gives 8, but not the other way round.
            const double number = ArithmeticExpression::evaluate(value, mParseContext.mNumericConstants);
            for (const auto& existing : mParseContext.mNumericConstants)
                checkConflict(existing.first);
            mParseContext.mNumericConstants.emplace(name, number);
        }
        else
        {
            for (const auto& existing : mParseContext.mTextConstants)
                checkConflict(existing.first);
            mParseContext.mTextConstants.emplace(name, value);
        }
    }
    return true;
}

// Makes the lists declared directly below the root available by name, so it must run before the
// parameters that refer to them. A repeated name throws.
void ContentLoader::ReadTopLevelItemLists(const XmlNode* root, ParseContext& context)
{
    context.mItemLists.clear();
    for (const XmlNode* list = FirstElement(root, Xml::kItemListNode); list; list = NextElement(list, Xml::kItemListNode))
    {
        const std::string name = CONTENT_REQUIRED(list, Xml::kName);
        if (context.mItemLists.count(name))
            VTHROW("Duplicated Item List name " + name);
        ItemList* items = ReadUnversionnedItemList(list, context, name, false);
        context.mItemLists.emplace(name, items);
    }
}

std::unique_ptr<ContentLoader::ParametersParsingHelper> ContentLoader::CreateParametersParsingHelper(
    InstrumentParamDesc* instrument, bool isVst, bool isMainInstrument)
{
    return std::make_unique<ParametersParsingHelper>(instrument, isVst, isMainInstrument);
}

// Fills both descriptor lists with one helper: first the "vst" node with its reserved additions,
// then the "internal" node with the mandatory ones. Each of the two nodes must occur exactly once.
void ContentLoader::ReadParameters()
{
    const XmlNode* vst = GetRequiredNode(mRoot, Xml::kVstNode);
    if (NextElement(vst, Xml::kVstNode))
        VTHROW("Only one vst node is allowed");
    const XmlNode* internal = GetRequiredNode(mRoot, Xml::kInternalNode);
    if (NextElement(internal, Xml::kInternalNode))
        VTHROW("Only one internal node is allowed");

    InstrumentParamDesc& instrument = GetInstrument();
    const bool isMainInstrument = mInstrumentIndex == 0;
    std::unique_ptr<ParametersParsingHelper> helper =
        CreateParametersParsingHelper(&instrument, true, isMainInstrument);
    helper->mMainProcessorName = mMainProcessorName;
    // The loader's own limit can lower the fixed maximum but not raise it.
    const std::int64_t maxParams = std::min(mParseContext.mLimits.mMaxParamsPerList, kMaxParamsPerList);
    helper->mMaxParamsPerList = maxParams;

    // Counted before anything is read, so the lists are reserved once and an oversized file is
    // refused before it allocates.
    const std::int64_t vstCount = std::int64_t{CountParameters(vst, helper->mParamCountByNode, mParseContext)} +
                                  kNbReservedVstParams + (isMainInstrument ? kNbMidiCCHelpers : 0);
    const std::int64_t internalCount =
        std::int64_t{CountParameters(internal, helper->mParamCountByNode, mParseContext)} + kNbMandatoryInternalParams;
    if (vstCount > maxParams)
        VTHROW("Too many parameters in node vst: " + std::to_string(vstCount));
    if (internalCount > maxParams)
        VTHROW("Too many parameters in node internal: " + std::to_string(internalCount));
    // The counts include the reserved, MIDI helper and mandatory parameters added after the nodes
    // are read, so these fit into the reservation too.
    instrument.mVstParamDescriptors.reserve(static_cast<std::size_t>(vstCount));
    instrument.mInternalParamDescriptors.reserve(static_cast<std::size_t>(internalCount));
    instrument.mParamNameToId.reserve(static_cast<std::size_t>(vstCount + internalCount));

    ReadParamsNode(vst, mParseContext, *helper, mHostName);

    // The text is built only if it will be logged, as a description may hold thousands of names.
    if (isMainInstrument && CLog::Instance().IsEnabled(LogChannel::kParameters, CLog::kInfo))
    {
        std::ostringstream lines;
        for (std::size_t i = 0; i < instrument.mVstParamDescriptors.size(); ++i)
        {
            const ParamDescriptor& descriptor = instrument.mVstParamDescriptors[i];
            // Relies on the automatable parameters coming first: the listing ends at the first one
            // that isn't.
            if ((descriptor.mVstFlags & kVstFlagCanAutomate) == 0)
                break;
            lines << i << ": " << descriptor.mDisplayName << "\n";
        }
        CLog::Log(LogChannel::kParameters, CLog::kInfo, "VST Parameters:\n", lines.str());
    }

    // Links go by name, so the "vst" node must have been read by now.
    for (const SteinbergLink& link : kSteinbergLinks)
        instrument.LinkParamToSteinbergId(link.name, link.controller, isMainInstrument);

    CLog::Log(LogChannel::kDescription, CLog::kInfo, "[XML] Init Vst Reserved parameters.");
    AddReservedVstParameters(*helper, isMainInstrument);
    CLog::Log(LogChannel::kDescription, CLog::kInfo, "[XML] Init Vst Reserved parameters done.");

    // The helper is used again for the second list, so the flag left by the first has to be set
    // back and the kind switched before reading.
    helper->mAllAutomatableSoFar = true;
    helper->mIsVst = false;
    ReadParamsNode(internal, mParseContext, *helper, mHostName);
    AddMandatoryInternalParameters(*helper);
}

// Counts what a node expands to: each block's content times its number of copies, its direct
// parameters, and the content of included files. A block with 3 parameters and 4 copies beside 2
// direct parameters gives 14. The result for each node visited also goes into countMap.
std::int32_t ContentLoader::CountParameters(const XmlNode* node,
                                            std::unordered_map<const XmlNode*, std::int32_t>& countMap,
                                            ParseContext& context)
{
    const std::int64_t maxParams = std::min(context.mLimits.mMaxParamsPerList, kMaxParamsPerList);
    std::int64_t total = 0;
    // Runs after each block and include, so the total is refused soon after passing the limit and
    // can't grow on towards overflow.
    const auto checkTotal = [&]() {
        if (total > maxParams)
            VTHROW("Too many parameters in node " + NodeName(node) + ": " + std::to_string(total));
    };
    for (const XmlNode* block = FirstElement(node, Xml::kBlockNode); block; block = NextElement(block, Xml::kBlockNode))
    {
        const std::string nbBlock = CONTENT_REQUIRED(block, Xml::kNbBlock);
        const std::string name = Value(Attr(block, Xml::kName));
        const double count = ArithmeticExpression::evaluate(nbBlock, context.mNumericConstants);
        // Fractions are cut towards zero, so 2.9 means 2 copies and -0.5 means 0; from -1
        // downwards the count is refused. The range test comes first because casting a double that
        // doesn't fit is undefined.
        if (!FitsInt32(count) || count <= -1.0 || static_cast<std::int64_t>(count) > maxParams)
        {
            const double shown = FitsInt32(count) ? static_cast<double>(static_cast<std::int32_t>(count)) : count;
            VTHROW("Bad nbblock in block " + name + ": " + FormatNumber(shown, NumberFormat::kGeneral));
        }
        // Both factors fit in 32 bits, so the 64-bit product can't overflow. A block with 0 copies
        // is still walked, and errors inside it are still found.
        total += static_cast<std::int64_t>(count) * CountParameters(block, countMap, context);
        checkTotal();
    }
    for (const XmlNode* param = FirstElement(node, Xml::kParamNode); param; param = NextElement(param, Xml::kParamNode))
        ++total;
    checkTotal();
    for (const XmlNode* include = FirstElement(node, Xml::kIncludeNode); include;
         include = NextElement(include, Xml::kIncludeNode))
    {
        std::string key;
        const XmlTextDocument& document = LoadIncludedFile(include, context, &key);
        // Lives until the end of this loop turn and so covers the recursion into the included
        // file.
        IncludeGuard guard(context, key);
        // Files that include another one several times multiply at each level.
        context.ChargeWalks(1, key);
        total += CountParameters(document.GetFirstNode(), countMap, context);
        checkTotal();
    }
    // Keyed by the node's address, which stays valid because included documents are kept until the
    // read ends. The cast loses nothing, as checkTotal has bounded the total.
    countMap[node] = static_cast<std::int32_t>(total);
    return static_cast<std::int32_t>(total);
}

// Parses an included file at most once per read and hands out the stored document afterwards. The
// reference is good until ReadContent empties mIncludedDocuments; keyOut may be null.
const XmlTextDocument& ContentLoader::LoadIncludedFile(const XmlNode* node, ParseContext& context,
                                                       std::string* keyOut)
{
    const std::string fileName = CONTENT_REQUIRED(node, Xml::kFileName);
    std::string folder;
    if (!Resources::Instance().FindFile(fileName, folder, true))
        VTHROW("xml file '" + fileName + "' not found.");
    const std::string key = CanonicalKey(folder + fileName);

    // operator[] creates an empty entry for a new key. If loading fails it is erased again, so no
    // null document stays behind under that key.
    std::unique_ptr<XmlTextDocument>& document = context.mIncludedDocuments[key];
    if (!document && !LoadXmlTextDocument(key, document))
    {
        context.mIncludedDocuments.erase(key);
        VTHROW("Failed to parse xml file '" + key + "'");
    }
    if (!document->GetFirstNode())
        VTHROW("xml file '" + key + "' has no root node.");
    if (keyOut)
        *keyOut = key;
    return *document;
}

// Replaces each marker and the block name after it with that block's index, read from paramName,
// plus offset. With M for the marker, "MOsc_Gain", parameter "Osc3_Pitch" and offset 1, the name
// is "Osc", the index 3 and the result "4_Gain". Text without a marker comes back unchanged.
std::string ContentLoader::ReplaceBlockIndexes(const std::string& text, const std::string& paramName, int offset)
{
    const std::string marker = Xml::kBlockIndexReference;
    std::string result = text;
    std::ptrdiff_t shift = 0; // how far the result has moved against the input
    std::size_t position = text.find(marker);
    while (position != std::string::npos)
    {
        const std::size_t start = position + marker.size();
        // The block name ends at an underscore, a space, the next marker or the end of the text,
        // whichever comes first.
        const std::size_t end = std::min({text.find_first_of("_ ", start), text.find(marker, start), text.size()});
        const std::string blockName = text.substr(start, end - start);
        if (blockName.empty())
            VTHROW("Empty block name in '" + text + "' for parameter " + paramName);

        std::size_t digits = std::string::npos;
        // Skips occurrences without a digit right behind them: in "OscMix_Osc2" the first "Osc" is
        // followed by "M", so the second one supplies the 2.
        for (std::size_t from = 0;;)
        {
            const std::size_t found = paramName.find(blockName, from);
            if (found == std::string::npos)
                break;
            const std::size_t after = found + blockName.size();
            if (after < paramName.size() && std::isdigit(static_cast<unsigned char>(paramName[after])))
            {
                digits = after;
                break;
            }
            from = after;
        }
        if (digits == std::string::npos)
            VTHROW("Couldn't find idx in block " + blockName + " for parameter " + paramName);
        // Takes the whole run of digits, so "Osc12" gives 12 and not 1.
        std::size_t digitsEnd = digits;
        while (digitsEnd < paramName.size() && std::isdigit(static_cast<unsigned char>(paramName[digitsEnd])))
            ++digitsEnd;
        const std::string number = paramName.substr(digits, digitsEnd - digits);
        long index = 0;
        // stol throws when the number doesn't fit a long. Where long has 64 bits, 3000000000 gets
        // through and the INT32_MAX test throws instead; both end in the same message.
        try
        {
            index = std::stol(number);
            if (index > INT32_MAX)
                throw std::out_of_range(number);
        }
        catch (const std::exception&)
        {
            VTHROW("Bad block index for parameter " + paramName + ": " + number);
        }

        const std::string replacement = std::to_string(index + offset);
        const std::size_t replaced = marker.size() + blockName.size();
        // position refers to the input and shift converts it to the result. In "MOsc_MOsc" the
        // first replacement turns 4 characters into 1, so shift is -3 and the second marker, at 5
        // in the input, is found at 2.
        result.replace(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(position) + shift), replaced, replacement);
        shift += static_cast<std::ptrdiff_t>(replacement.size()) - static_cast<std::ptrdiff_t>(replaced);
        // Searches the input and not the result, so inserted text is never scanned for markers.
        position = text.find(marker, end);
    }
    return result;
}

} // namespace Velquin::WrapperLib
