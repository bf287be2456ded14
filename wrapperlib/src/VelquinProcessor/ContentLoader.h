#pragma once
// Reads a product's processor and parameter description XML into the process-wide processor
// descriptors and one instrument of the parameter descriptors. Through MultiThreadLoader::Load a
// description file is read at most once per process; later instances share the result.
// Thread: any; a read runs on the calling thread under the loader's process-wide lock.
#include "basictools/MultiThreadLoader.h"
#include "basictools/math/mapping/Mapping.h"
#include "basictools/xml_tools/XmlTools.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velquin::WrapperLib {

class ContentLoader : public MultiThreadLoader
{
public:
    // Result codes of ReadContent.
    static constexpr int kRead = 1;
    static constexpr int kFailed = 2;

    // Parameters the reader appends after the description's own ones.
    static constexpr std::int32_t kNbReservedVstParams = 80;
    static constexpr std::int32_t kNbMidiCCHelpers = 2080; // 16 channels x 130 controllers
    static constexpr std::int32_t kNbMandatoryInternalParams = 52;
    // A parameter's position in its list stays below the slot width of the parameter ids.
    static constexpr std::int64_t kMaxParamsPerList = 60000;

    // What one description may ask for, checked before anything is allocated or walked for it. The
    // defaults suit every shipped product; a fuzz target lowers them to keep each input fast.
    struct Limits
    {
        std::int64_t mMaxParamsPerList = kMaxParamsPerList; // never above kMaxParamsPerList
        std::int64_t mMaxDataSize = 16 * 1024 * 1024;       // one data parameter's bytes
        std::int64_t mMaxGeneratedItems = 65536;            // one generated range's items
        std::int32_t mMaxIndexerPaths = 4096;               // one file indexer's places
        // The whole description: bytes of data blocks, item names and parameter texts built...
        std::int64_t mMaxTotalBytes = 64 * 1024 * 1024;
        // ...items of all its item lists...
        std::int64_t mMaxTotalItems = 1024 * 1024;
        // ...and block copies and included files walked (a block without parameters costs a walk too).
        std::int64_t mMaxWalks = 1024 * 1024;
    };

    // The working record of one loader, shared by the steps of a read.
    struct ParseContext
    {
        explicit ParseContext(InstrumentParamDesc* instrument = nullptr) : mInstrumentParamDesc(instrument) {}

        // Count what the read is about to build against the limits; each throws a CException naming
        // `what` (a parameter, list or block) and the limit before the bound is passed.
        void ChargeBytes(std::int64_t bytes, const std::string& what);
        void ChargeItems(std::int64_t items, const std::string& what);
        void ChargeWalks(std::int64_t walks, const std::string& what);
        void ResetUsage() { mUsedBytes = mUsedItems = mUsedWalks = 0; }

        // Root item lists by name and generated ranges by key; the instrument owns the lists.
        std::unordered_map<std::string, ItemList*> mItemLists;
        XmlConstantMap mNumericConstants;
        StringAliasMap mTextConstants;
        // Included files by canonical path, parsed once per read.
        std::map<std::string, std::unique_ptr<XmlTextDocument>> mIncludedDocuments;
        InstrumentParamDesc* mInstrumentParamDesc;
        // Included files being expanded right now: meeting one again is an inclusion cycle.
        std::vector<std::string> mIncludeStack;
        Limits mLimits;
        std::int64_t mUsedBytes = 0;
        std::int64_t mUsedItems = 0;
        std::int64_t mUsedWalks = 0;
    };

    // Where a "param" element stands: what the enclosing node and blocks hand to its reader.
    struct ParamScope
    {
        bool mIsVst = true;
        std::string mHostName;
        std::string mNamePrefix;
        std::string mDisplayPrefix;
        std::string mProcessorPrefix;
        bool mSeparator = true; // "_" joins a prefix and a name
        bool mNoPrefix = false; // the name prefix is not put before engine parameter names
        std::string mMainProcessorName;
    };

    // The state of one walk over the "vst" and "internal" nodes.
    class ParametersParsingHelper
    {
    public:
        ParametersParsingHelper(InstrumentParamDesc* instrument, bool isVst, bool isMainInstrument);
        virtual ~ParametersParsingHelper() = default;

        // Called for every parameter read from the file, after its id check, before it is added.
        virtual void OnParameterRead(const ParamDescriptor& descriptor, const XmlNode* node) {}

        void AddDescriptor(const ParamDescriptor& descriptor);
        void AddGeneratedDescriptor(ParamDescriptor&& descriptor, bool recordFirstMidiCCHelper);

        InstrumentParamDesc* mInstrumentParamDesc;
        std::unordered_map<const XmlNode*, std::int32_t> mParamCountByNode;
        bool mIsVst;
        bool mIsMainInstrument;
        bool mAllAutomatableSoFar = true;
        std::string mMainProcessorName;
        std::int64_t mMaxParamsPerList = kMaxParamsPerList;
        // The items every channel's program change offers, made with the first of them.
        ItemList* mProgramChangeItems = nullptr;

    private:
        ParamDescriptor& Append(ParamDescriptor&& descriptor);
    };

    // instrumentIndex 0 is the controller's own instrument; controllerNames become the items of
    // the internal parameter "MIDI Controller".
    explicit ContentLoader(std::uint32_t instrumentIndex, std::vector<std::string> controllerNames = {});
    ~ContentLoader() override;

    // Set before Load: the read checks the description against these.
    void SetLimits(const Limits& limits) { mParseContext.mLimits = limits; }
    // Set before Load by the controller, which knows the host: true gives read-only parameters no host
    // flag at all instead of the read-only flag, for a host that shows read-only parameters as
    // automatable.
    void SetReadOnlyWithoutFlags(bool value) { mReadOnlyWithoutFlags = value; }

    // Turns "IDX_<block>" references into the block number that the parameter name carries, plus
    // the offset.
    static std::string ReplaceBlockIndexes(const std::string& text, const std::string& paramName, int offset);

    // The mapping attributes of a "param" or "mapping" element; empty when it has none.
    static std::optional<MappingTools::Mapping> ReadMappingAttributes(const XmlNode* element,
                                                                      const std::string& paramName);

protected:
    // 1 when the description was read, 2 when it failed; never throws.
    int ReadContent(const std::string& hostName) override;

    virtual std::unique_ptr<ParametersParsingHelper> CreateParametersParsingHelper(InstrumentParamDesc* instrument,
                                                                                   bool isVst,
                                                                                   bool isMainInstrument);

    // The description file's steps.
    void ReadDescription();
    void ReadProcessorNode(const XmlNode* node, bool singleProcessor);
    bool ParseConstants(const XmlNode* root);
    void ReadTopLevelItemLists(const XmlNode* root, ParseContext& context);
    void ReadParameters();
    std::int32_t CountParameters(const XmlNode* node,
                                 std::unordered_map<const XmlNode*, std::int32_t>& countMap,
                                 ParseContext& context);
    // keyOut receives the file's canonical path, the key of the read's included documents.
    const XmlTextDocument& LoadIncludedFile(const XmlNode* node, ParseContext& context,
                                            std::string* keyOut = nullptr);

    // The param node.
    ParamDescriptor ReadParamNode(const XmlNode* node, ParseContext& context, const ParamScope& scope);

    // Blocks, ids and items.
    void ReadParamsNode(const XmlNode* node, ParseContext& context, ParametersParsingHelper& helper,
                        const std::string& hostName);
    // The walk hands each level its scope: the blocks' prefixes and flags, the helper's VST flag and
    // main processor name.
    void ReadAndInsertParamsTags(const XmlNode* parent, ParseContext& context, ParametersParsingHelper& helper,
                                 std::int32_t lastId, const ParamScope& scope);
    void ReadBlock(const XmlNode* block, ParseContext& context, ParametersParsingHelper& helper,
                   std::int32_t& lastId, std::int32_t base, const ParamScope& scope);
    static std::int32_t GetParamIdFromAttribute(const XmlNode* element, std::int32_t lastId, std::int32_t base);
    static std::int32_t CheckParamId(const XmlNode* element, const std::string& name, std::int32_t lastId,
                                     std::int32_t base);
    void ReadParamItems(const XmlNode* param, ParseContext& context, ParamDescriptor& descriptor);
    ItemList* ReadUnversionnedItemList(const XmlNode* owner, ParseContext& context, const std::string& ownerName,
                                       bool requireProcessorValues);
    void ReadVersionedItemList(ParseContext& context, ParamDescriptor& descriptor, const XmlNode* element);
    ItemList* GetPrecomputedFromToList(ItemList* target, const XmlNode* element, const std::string& ownerName,
                                       ParseContext& context, std::int32_t& counter);

    // Versioned mappings, reserved and mandatory parameters.
    void ReadParamMappings(const XmlNode* param, ParamDescriptor& descriptor, ParseContext& context);
    ParamDescriptor& CreateProgramChangeDescriptor(ParamDescriptor& descriptor, ParametersParsingHelper& helper,
                                                   int channel);
    void AddReservedVstParameters(ParametersParsingHelper& helper, bool isMainInstrument);
    void AddMandatoryInternalParameters(ParametersParsingHelper& helper);
    bool CheckVelquinMandatoryParameterDescriptors();

    InstrumentParamDesc& GetInstrument();

    std::uint32_t mInstrumentIndex;
    ParseContext mParseContext;
    const XmlNode* mRoot = nullptr;
    std::string mHostName;
    std::string mMainProcessorName;
    bool mPelmiraParams = false;
    std::vector<std::string> mControllerNames;
    bool mReadOnlyWithoutFlags = false;
};

} // namespace Velquin::WrapperLib
