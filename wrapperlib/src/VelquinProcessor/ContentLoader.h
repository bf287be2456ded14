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
    // Limits on numbers read from the file, checked before anything is allocated for them.
    static constexpr std::int64_t kMaxDataSize = 16 * 1024 * 1024;
    static constexpr std::int64_t kMaxGeneratedItems = 65536;
    static constexpr std::int32_t kMaxIndexerPaths = 4096;

    // The working record of one loader, shared by the steps of a read.
    struct ParseContext
    {
        explicit ParseContext(InstrumentParamDesc* instrument = nullptr) : mInstrumentParamDesc(instrument) {}

        // Root item lists by name and generated ranges by key; the instrument owns the lists.
        std::unordered_map<std::string, ItemList*> mItemLists;
        XmlConstantMap mNumericConstants;
        StringAliasMap mTextConstants;
        // Included files by canonical path, parsed once per read.
        std::map<std::string, std::unique_ptr<XmlTextDocument>> mIncludedDocuments;
        InstrumentParamDesc* mInstrumentParamDesc;
        // Included files being expanded right now: meeting one again is an inclusion cycle.
        std::vector<std::string> mIncludeStack;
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

    private:
        ParamDescriptor& Append(ParamDescriptor&& descriptor);
    };

    // instrumentIndex 0 is the controller's own instrument; controllerNames become the items of
    // the internal parameter "MIDI Controller".
    explicit ContentLoader(std::uint32_t instrumentIndex, std::vector<std::string> controllerNames = {});
    ~ContentLoader() override;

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
    ParamDescriptor ReadParamNode(const XmlNode* node, ParseContext& context, bool isVst,
                                  const std::string& hostName, const std::string& namePrefix,
                                  const std::string& displayPrefix, const std::string& processorPrefix,
                                  bool separator, bool noPrefix, const std::string& mainProcessorName);

    // Blocks, ids and items.
    void ReadParamsNode(const XmlNode* node, ParseContext& context, ParametersParsingHelper& helper,
                        const std::string& hostName);
    void ReadAndInsertParamsTags(const XmlNode* parent, ParseContext& context, ParametersParsingHelper& helper,
                                 std::int32_t lastId, const std::string& hostName, const std::string& namePrefix,
                                 const std::string& displayPrefix, const std::string& processorPrefix,
                                 bool separator, bool noPrefix);
    void ReadBlock(const XmlNode* block, ParseContext& context, ParametersParsingHelper& helper,
                   std::int32_t& lastId, std::int32_t base, const std::string& hostName,
                   const std::string& namePrefix, const std::string& displayPrefix,
                   const std::string& processorPrefix, bool separator);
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
};

} // namespace Velquin::WrapperLib
