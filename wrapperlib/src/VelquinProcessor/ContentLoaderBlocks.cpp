/*
 * Walks the parameter elements of a description and appends a descriptor for each parameter,
 * repeating a block's children once per copy and following included files. ReadParamsNode starts
 * the walk; ReadAndInsertParamsTags and ReadBlock call each other for nested blocks, and the
 * ParametersParsingHelper receives the finished descriptors. The item functions build the lists of
 * discrete values, sharing named lists and generated ranges through the context's mItemLists.
 * Written paramid values are only checked for an unbroken sequence: the id registered under a
 * parameter's name comes from its position in the descriptor list. Sizes are charged to the
 * ParseContext along the way, so limits hold across the whole read.
 */
#include "wrapperlib/src/VelquinProcessor/ContentLoader.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/StringUtils.h"
#include "basictools/math/ArithmeticExpression.h"
#include "wrapperlib/src/VelquinProcessor/ContentLoaderDetail.h"
#include "wrapperlib/src/VelquinProcessor/ContentLoaderVocabulary.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace Velquin::WrapperLib {

using namespace ContentDetail;
namespace Xml = ContentXml;

namespace {

// Counted in bytes, and 256 itself still passes. Only the text of written items is held to it, not
// the names a range generates.
constexpr std::size_t kMaxItemTextSize = 256;
// Keeps the two id spaces apart: the VST parameter at position 3 has id 3, the internal one at
// position 3 has id 0x80000003.
constexpr std::uint32_t kInternalIdBit = 0x80000000u;

const char kNonIntItem[] =
    " uses a non int discrete value, the items should be mapped to int values for the processor";
const char kItemWithoutValue[] = " uses item without specifying the value for the processor";
const char kItemWithoutValueHint[] = "If you prefer to have automatic values use just never set the processor value "
                                     "for any of the items and values will be starting at zero like an enumeration ";

// Continues from the last value in the list, not from the number of items; an empty list starts at
// 0.
std::int32_t NextProcessorValue(const ItemList& list)
{
    return list.mProcessorValues.empty() ? 0 : list.mProcessorValues.back() + 1;
}

// The upper bound is exclusive because 2^63 is exact as a double but one more than the largest
// int64. NaN fails both comparisons and is refused.
bool FitsInt64(double value)
{
    return value >= -9223372036854775808.0 && value < 9223372036854775808.0;
}

// The value must already be known to fit, since converting a double outside the integer's range is
// undefined. Callers ensure this with FitsInt64 or with the magnitude test behind wholeNumbers.
std::string FormatWholeNumber(double value)
{
    return std::to_string(static_cast<long long>(value));
}

// The texts a descriptor keeps; its data block is counted when it is made.
std::int64_t TextBytes(const ParamDescriptor& descriptor)
{
    return static_cast<std::int64_t>(descriptor.mName.size() + descriptor.mDisplayName.size() +
                                     descriptor.mTextDesc.size() + descriptor.mUnit.size() +
                                     descriptor.mProcessorParamName.size() + descriptor.mMappingParamName.size() +
                                     descriptor.mMappableParamName.size());
}

// Bounds may be expressions over the description's constants. The result is cut toward zero, so
// 3.9 gives 3, and the range is checked before the cast because an oversized double has no defined
// conversion.
std::int32_t EvaluateRangeBound(const std::string& text, const XmlConstantMap& constants,
                                const std::string& ownerName)
{
    const double value = ArithmeticExpression::evaluate(text, constants);
    if (!FitsInt32(value))
        VTHROW(ownerName + ": range bound " + text + " out of range.");
    return static_cast<std::int32_t>(value);
}

} // namespace

namespace ContentDetail {

// Used to charge a copied list for its names; its processor values are covered by the item count.
std::int64_t NameBytes(const ItemList& list)
{
    std::int64_t bytes = 0;
    for (const std::string& name : list.mItemNames)
        bytes += static_cast<std::int64_t>(name.size());
    return bytes;
}

// Copies the other list to the end of this one and renumbers its values to follow. All checks and
// charges come before the first insertion, so a refused list leaves the target as it was.
void AppendItemList(ItemList& list, const ItemList& other, ContentLoader::ParseContext& context,
                    const std::string& ownerName)
{
    // Explicit processor values carry a meaning of their own, and the shift below would change
    // them, so both lists must be plainly numbered.
    if (!list.mValuesAreIndices || !other.mValuesAreIndices)
        VTHROW("Can't use item_list with processor_value attributes when it's not the only node.");
    context.ChargeItems(static_cast<std::int64_t>(other.mItemNames.size()), ownerName);
    context.ChargeBytes(NameBytes(other), ownerName);
    // With three items already in the target, a list numbered 0, 1 is appended as 3, 4. The 64-bit
    // type lets the check below add without overflowing.
    const std::int64_t shift = static_cast<std::int64_t>(list.mProcessorValues.size());
    // A range may start its values anywhere: shifted, they must still leave room for the next one.
    for (const std::int32_t value : other.mProcessorValues)
        if (value + shift >= INT32_MAX)
            VTHROW(ownerName + ": processor values of the list exceed the int range.");
    list.mItemNames.insert(list.mItemNames.end(), other.mItemNames.begin(), other.mItemNames.end());
    for (const std::int32_t value : other.mProcessorValues)
        list.mProcessorValues.push_back(static_cast<std::int32_t>(value + shift));
}

} // namespace ContentDetail

// ---- ParametersParsingHelper ----

ContentLoader::ParametersParsingHelper::ParametersParsingHelper(InstrumentParamDesc* instrument, bool isVst,
                                                                bool isMainInstrument)
    : mInstrumentParamDesc(instrument), mIsVst(isVst), mIsMainInstrument(isMainInstrument)
{
    // The load factor is set first because reserve works out the number of buckets from it.
    mParamCountByNode.max_load_factor(1.0f);
    mParamCountByNode.reserve(100);
}

// Common end point for read and generated parameters: picks the list by mIsVst, checks order and
// size, registers the name and stores the descriptor. The returned reference is good only until
// the next append to the same list, which may move the vector's elements.
ParamDescriptor& ContentLoader::ParametersParsingHelper::Append(ParamDescriptor&& descriptor)
{
    // A parameter without a display name shows its plain name. This runs before the move below,
    // while both strings are still there.
    if (descriptor.mDisplayName.empty())
        descriptor.mDisplayName = descriptor.mName;
    std::vector<ParamDescriptor>& list =
        mIsVst ? mInstrumentParamDesc->mVstParamDescriptors : mInstrumentParamDesc->mInternalParamDescriptors;
    if (mIsVst)
    {
        // Automatable parameters must form an unbroken run at the start of the VST list. Once one
        // without the flag is added, a later automatable one fails the read; internal parameters
        // are not held to this.
        const bool canAutomate = (descriptor.mVstFlags & kVstFlagCanAutomate) != 0;
        if (!mAllAutomatableSoFar && canAutomate)
            VTHROW("Parameter " + descriptor.mName +
                   " can't be automatable because the previous parameter  is non automatable.");
        if (!canAutomate)
            mAllAutomatableSoFar = false;
    }
    // Tested before the position is taken, so the highest position is one below the limit.
    if (static_cast<std::int64_t>(list.size()) >= mMaxParamsPerList)
        VTHROW("Too many parameters: " + descriptor.mName);
    const std::uint32_t position = static_cast<std::uint32_t>(list.size());
    const std::uint32_t id = mIsVst ? position : (position | kInternalIdBit);
    // The name is registered before the descriptor is moved into the list, as the move may empty
    // mName. The signed type turns internal ids into negative numbers with the same bits.
    mInstrumentParamDesc->AddParamName(descriptor.mName, static_cast<std::int32_t>(id));
    list.push_back(std::move(descriptor));
    return list.back();
}

// Works on a copy, so the caller's descriptor keeps its contents and does not receive the
// filled-in display name.
void ContentLoader::ParametersParsingHelper::AddDescriptor(const ParamDescriptor& descriptor)
{
    Append(ParamDescriptor(descriptor));
}

void ContentLoader::ParametersParsingHelper::AddGeneratedDescriptor(ParamDescriptor&& descriptor,
                                                                    bool recordFirstMidiCCHelper)
{
    // Read before Append, because afterwards the size has already grown past the new parameter's
    // position.
    const std::size_t position = mInstrumentParamDesc->mVstParamDescriptors.size();
    Append(std::move(descriptor));
    // All bits set means that no helper has been recorded yet, so only the first flagged one sets
    // the index and later calls leave it alone.
    if (mIsVst && recordFirstMidiCCHelper && mInstrumentParamDesc->mFirstMIDIHelper == ~std::uint32_t{0})
        mInstrumentParamDesc->mFirstMIDIHelper = static_cast<std::uint32_t>(position);
}

// ---- The walk ----

void ContentLoader::ReadParamsNode(const XmlNode* node, ParseContext& context, ParametersParsingHelper& helper,
                                   const std::string& hostName)
{
    // The outermost level has no prefixes. The last id passed below is -1, which makes 0 the first
    // id expected.
    ParamScope scope;
    scope.mIsVst = helper.mIsVst;
    scope.mHostName = hostName;
    scope.mMainProcessorName = helper.mMainProcessorName;
    ReadAndInsertParamsTags(node, context, helper, -1, scope);
}

// Handles one level of elements and recurses for blocks and includes. lastId is taken by value, so
// the ids used up in here do not reach the caller; ReadBlock moves its own counter on by the
// counted size of a copy instead.
void ContentLoader::ReadAndInsertParamsTags(const XmlNode* parent, ParseContext& context,
                                            ParametersParsingHelper& helper, std::int32_t lastId,
                                            const ParamScope& scope)
{
    // Asked first so that the node name is not fetched for a message nobody will see.
    if (CLog::Instance().IsEnabled(LogChannel::kDescription, CLog::kInfo))
        CLog::Log(LogChannel::kDescription, CLog::kInfo, "ReadAndInsertParamsTags ", NodeName(parent),
                  ", inBlockNodeName:", scope.mNamePrefix);
    // Numeric paramid values are relative to the level they stand in. In a block copy entered with
    // last id 9 the base is 10, so paramid 2 there means id 12.
    const std::int32_t base = lastId + 1;

    for (const XmlNode* child = FirstElement(parent); child; child = NextElement(child))
    {
        const std::string kind = NodeName(child);
        if (kind == Xml::kParamNode)
        {
            ParamDescriptor descriptor = ReadParamNode(child, context, scope);
            // Charged before the descriptor is stored, because a block can multiply these texts by
            // its number of copies.
            context.ChargeBytes(TextBytes(descriptor), descriptor.mName);
            if (descriptor.mName == Xml::kPluginEnabled)
                CLog::Log(LogChannel::kDescription, CLog::kWarning,
                          "Deprecated mandatory parameter PluginEnabled found in xml parameters file, consider "
                          "removing it.");
            // The accepted id becomes the last one, so the next sibling must follow it directly.
            // The check precedes the hook and the append, so neither sees a parameter with a bad
            // id.
            lastId = CheckParamId(child, descriptor.mName, lastId, base);
            helper.OnParameterRead(descriptor, child);
            helper.AddDescriptor(descriptor);
        }
        else if (kind == Xml::kBlockNode)
        {
            // lastId goes in by reference here and comes back moved past all copies of the block.
            ReadBlock(child, context, helper, lastId, base, scope);
        }
        else if (kind == Xml::kIncludeNode)
        {
            // The included parameters do not move this node's id counter, nor take the blocks' prefixes.
            std::string key;
            const XmlTextDocument& document = LoadIncludedFile(child, context, &key);
            // The guard stays in scope during the nested walk below, which is the time this file
            // counts as being expanded.
            IncludeGuard guard(context, key);
            context.ChargeWalks(1, key);
            ParamScope included;
            included.mIsVst = scope.mIsVst;
            included.mMainProcessorName = scope.mMainProcessorName;
            ReadAndInsertParamsTags(document.GetFirstNode(), context, helper, lastId, included);
        }
        else
        {
            // An unknown element fails the read instead of being skipped, since ids and positions
            // depend on which elements are read.
            VTHROW("Node not enabled " + kind + " under parent " + NodeName(parent));
        }
    }
}

// Resolves the block's attributes once, then walks the same children once per copy with a scope
// made for that copy. On return lastId stands at the last id of the last copy; with zero copies it
// is unchanged.
void ContentLoader::ReadBlock(const XmlNode* block, ParseContext& context, ParametersParsingHelper& helper,
                              std::int32_t& lastId, std::int32_t base, const ParamScope& scope)
{
    const std::string name = CONTENT_REQUIRED(block, Xml::kName);
    const XmlAttribute* displayAttribute = Attr(block, Xml::kDisplayName);
    // The result is dropped on purpose: the block must claim the next free id but does not use it
    // up. After last id 4 the block stands at 5, and the first parameter inside it also gets 5.
    CheckParamId(block, name, lastId, base);

    // The count was validated when the node was counted; read it again the same way.
    const double evaluated =
        ArithmeticExpression::evaluate(CONTENT_REQUIRED(block, Xml::kNbBlock), context.mNumericConstants);
    // The test is against -1.0 because the cast below cuts toward zero: -0.5 still means no
    // copies, while -1 is refused. The configured limit can lower the upper bound but not raise it
    // above kMaxParamsPerList.
    if (!FitsInt32(evaluated) || evaluated <= -1.0 ||
        static_cast<std::int64_t>(evaluated) > std::min(context.mLimits.mMaxParamsPerList, kMaxParamsPerList))
        VTHROW("Bad nbblock in block " + name + ": " + Value(Attr(block, Xml::kNbBlock)));
    const std::int32_t count = static_cast<std::int32_t>(evaluated);

    const XmlAttribute* firstAttribute = Attr(block, Xml::kFirstBlock);
    // Copies are numbered from 1 unless the attribute names another start; this affects the
    // numbers in names, not the ids.
    const unsigned long firstBlock = firstAttribute ? ParseDecimalULong(Value(firstAttribute)) : 1;
    // Applies to what stands inside the block. How the block's own name joins the outer prefix is
    // decided by the enclosing scope.
    bool underscore = true;
    if (const XmlAttribute* attribute = Attr(block, Xml::kUnderscore))
        underscore = GetBoolAttribute(attribute, Xml::kBlockNode);
    bool procNameNoPrefix = false;
    if (const XmlAttribute* attribute = Attr(block, Xml::kBlockProcNameNoPrefix))
        procNameNoPrefix = GetBoolAttribute(attribute, Xml::kBlockNode);

    // Gives null when the block has no such attribute. A named list must have exactly one item per
    // copy, which lets the loop below index it with the copy number.
    const auto findList = [&](const char* attributeName) -> const ItemList* {
        const XmlAttribute* attribute = Attr(block, attributeName);
        if (!attribute)
            return nullptr;
        const std::string listName = Value(attribute);
        const auto found = context.mItemLists.find(listName);
        if (found == context.mItemLists.end())
            VTHROW("can't find item_list " + listName + " for block " + name);
        const std::size_t items = found->second->mItemNames.size();
        if (items != static_cast<std::size_t>(count))
            VTHROW("item_list " + listName + " has " + std::to_string(items) + " values but block " + name +
                   " expects " + std::to_string(count));
        return found->second;
    };
    const ItemList* nameList = findList(Xml::kNameList);
    const ItemList* displayNameList = findList(Xml::kDisplayNameList);
    const std::string procName = Value(Attr(block, Xml::kBlockProcName));

    // Looked up by node because a block nested in another comes through here again for each outer
    // copy, with the same children to count.
    const auto countFound = helper.mParamCountByNode.find(block);
    const std::int32_t perCopy = countFound != helper.mParamCountByNode.end()
                                     ? countFound->second
                                     : CountParameters(block, helper.mParamCountByNode, context);

    // Every copy is walked, even one that yields no parameter: nested blocks multiply.
    context.ChargeWalks(count, name);
    const bool separator = scope.mSeparator;
    for (std::int32_t i = 0; i < count; ++i)
    {
        // A single copy gets no number. A block Osc with three copies gives Osc1, Osc2, Osc3, but
        // with one copy just Osc.
        const std::string number = count == 1 ? std::string() : std::to_string(firstBlock + static_cast<unsigned long>(i));
        // This key counts from 1 whatever the first block number is, so the attributes of the
        // first copy carry a 1 even when its name carries a 0.
        const std::string copyKey = std::string(Xml::kBlockNode) + std::to_string(i + 1);

        // The copy's own attribute wins over the name list, and the list over the block's name.
        // Only the last form gets the number added.
        std::string copyName;
        if (const XmlAttribute* attribute = block->first_attribute((copyKey + "_name").c_str()))
            copyName = Value(attribute);
        else if (nameList)
            copyName = nameList->mItemNames[static_cast<std::size_t>(i)];
        else
            copyName = name + number;
        // Inside Part2, copy Osc1 becomes Part2_Osc1, or Part2Osc1 when the enclosing block turned
        // the underscore off.
        const std::string newNamePrefix =
            scope.mNamePrefix.empty() ? copyName : scope.mNamePrefix + (separator ? "_" : "") + copyName;

        std::string copyDisplayName;
        if (const XmlAttribute* attribute = block->first_attribute((copyKey + "_displayname").c_str()))
        {
            // The references are resolved against the new name prefix, which already holds this
            // copy's number, so that prefix has to be built first.
            copyDisplayName = ReplaceBlockIndexes(Value(attribute), newNamePrefix, 0);
        }
        else if (displayNameList)
        {
            copyDisplayName = displayNameList->mItemNames[static_cast<std::size_t>(i)];
        }
        else if (displayAttribute)
        {
            copyDisplayName = ReplaceBlockIndexes(Value(displayAttribute), newNamePrefix, 0);
            // An empty display name stays empty; adding the number would leave a bare digit as the
            // title.
            if (!copyDisplayName.empty())
                copyDisplayName += number;
        }
        else
        {
            // The fallback already has its number, or came from an attribute or list, so nothing
            // is added.
            copyDisplayName = copyName;
        }
        const std::string newDisplayPrefix = scope.mDisplayPrefix.empty()
                                                 ? copyDisplayName
                                                 : scope.mDisplayPrefix + (separator ? " " : "") + copyDisplayName;

        // Without a processor name there is no part at all, not a lone number.
        const std::string procPart = procName.empty() ? std::string() : procName + number;
        ParamScope copy;
        copy.mIsVst = scope.mIsVst;
        copy.mHostName = scope.mHostName;
        copy.mMainProcessorName = scope.mMainProcessorName;
        copy.mNamePrefix = newNamePrefix;
        copy.mDisplayPrefix = newDisplayPrefix;
        copy.mProcessorPrefix =
            scope.mProcessorPrefix.empty() ? procPart : scope.mProcessorPrefix + (separator ? "_" : "") + procPart;
        // Both flags come from this block's attributes, not from the outer scope, so a nested
        // block that leaves them out returns to the defaults.
        copy.mSeparator = underscore;
        copy.mNoPrefix = procNameNoPrefix;
        // The prefixes are built again for every copy.
        context.ChargeBytes(static_cast<std::int64_t>(copy.mNamePrefix.size() + copy.mDisplayPrefix.size() +
                                                      copy.mProcessorPrefix.size()),
                            name);
        // The walk advances its own copy of lastId, so the line below has to move this one. With
        // last id 4, three parameters per copy and two copies, the ids are 5 to 7 and 8 to 10, and
        // lastId ends at 10.
        ReadAndInsertParamsTags(block, context, helper, lastId, copy);
        lastId += perCopy;
    }
}

// A missing attribute or the "next" keyword takes the id after the last one; a number is counted
// from the level's base. The sum is made in 64 bits so that a huge number is refused instead of
// wrapping.
std::int32_t ContentLoader::GetParamIdFromAttribute(const XmlNode* element, std::int32_t lastId, std::int32_t base)
{
    const XmlAttribute* attribute = Attr(element, Xml::kParamId);
    if (!attribute || Value(attribute) == Xml::kParamIdNext)
        return lastId + 1;
    const std::int64_t wanted = std::int64_t{base} + ParseLeadingInteger(Value(attribute));
    if (wanted < INT32_MIN || wanted > INT32_MAX)
        VTHROW("Bad paramid " + Value(attribute) + " in " + Value(Attr(element, Xml::kName)));
    return static_cast<std::int32_t>(wanted);
}

// Accepts only the id directly after the last one. After 7, an id of 7 is reported as a duplicate
// and 9 as a missing 8; ids below 7 also get the second message.
std::int32_t ContentLoader::CheckParamId(const XmlNode* element, const std::string& name, std::int32_t lastId,
                                         std::int32_t base)
{
    const std::int32_t wanted = GetParamIdFromAttribute(element, lastId, base);
    if (wanted == lastId)
        VTHROW("Duplicate param id " + std::to_string(lastId) + " in " + name);
    if (wanted != lastId + 1)
        VTHROW("Missing param id " + std::to_string(lastId + 1) + " (" + name + " has id " + std::to_string(wanted) +
               ")");
    return wanted;
}

// ---- Items ----

void ContentLoader::ReadParamItems(const XmlNode* param, ParseContext& context, ParamDescriptor& descriptor)
{
    const std::string& name = descriptor.mName;
    descriptor.mIsDiscrete = true;
    // Cleared first because ReadVersionedItemList compares each version with the last entry here,
    // and an entry left from before would distort that order check.
    descriptor.mItemList = nullptr;
    descriptor.mVersionedMappings.clear();

    // The children are classified before any is read, so a mix of versioned and plain items fails
    // before a list is built.
    bool versioned = false;
    bool normal = false;
    for (const XmlNode* child = FirstElement(param); child; child = NextElement(child))
    {
        const std::string kind = NodeName(child);
        if (kind == Xml::kItemListNode && Attr(child, Xml::kVersion))
            versioned = true;
        else if (kind == Xml::kItemListNode || kind == Xml::kItemNode)
            normal = true;
    }
    if (versioned && normal)
        VTHROW(name + ": can't have versionned item_list and normal items in the same param.");

    if (versioned)
    {
        for (const XmlNode* child = FirstElement(param, Xml::kItemListNode); child;
             child = NextElement(child, Xml::kItemListNode))
            ReadVersionedItemList(context, descriptor, child);
    }
    else
    {
        // When the parameter is sent to the processor, an item that follows an explicit processor
        // value must have one too.
        descriptor.mItemList =
            ReadUnversionnedItemList(param, context, name, descriptor.mTransmittedToProcessor);
    }

    // With versioned lists this is the length of the last one read. The count is 0 when there is
    // no list or an empty one, and then a default item is ignored.
    const std::size_t count = descriptor.mItemList ? descriptor.mItemList->mItemNames.size() : 0;
    const XmlAttribute* defaultItem = Attr(param, Xml::kDefaultItem);
    if (defaultItem && count > 0)
    {
        const std::int32_t index = ParseDecimalInt(Value(defaultItem));
        if (index < 0 || static_cast<std::size_t>(index) >= count)
            VTHROW(name + ": default_item " + std::to_string(index) + " invalid. Parameter has " +
                   std::to_string(count) + " discrete values.");
        // The index is spread over 0 to 1: item 3 of 5 items, counted from 0, gives 3 / 4 = 0.75.
        // A single item would divide by zero and is put at 0.
        const float normalized = count == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(count - 1);
        descriptor.mDefaultValue = normalized;
        descriptor.mResetValueNorm = normalized;
    }
    else
    {
        descriptor.mDefaultValue = 0.0f;
    }
}

// Returns an existing list for a lone reference, a cached one for a lone range, and otherwise
// builds a new list from the children in order. Because the result may be shared with other
// parameters, callers must not change it.
ItemList* ContentLoader::ReadUnversionnedItemList(const XmlNode* owner, ParseContext& context,
                                                  const std::string& ownerName, bool requireProcessorValues)
{
    std::size_t count = 0;
    const XmlNode* only = nullptr;
    for (const XmlNode* child = FirstElement(owner); child; child = NextElement(child))
    {
        only = child;
        ++count;
    }
    // The named list is handed out as it is, without a copy or a charge. This is also the one way
    // to use a list with explicit processor values, since AppendItemList refuses them.
    if (count == 1 && NodeName(only) == Xml::kItemListNode)
    {
        if (Attr(only, Xml::kVersion))
            VTHROW(ownerName + ": can't have versionned item_list inside another item_list.");
        const std::string name = CONTENT_REQUIRED(only, Xml::kName);
        const auto found = context.mItemLists.find(name);
        if (found == context.mItemLists.end())
            VTHROW("Item List " + name + " not existing");
        return found->second;
    }
    if (count == 1 && Attr(only, Xml::kFrom))
    {
        std::int32_t counter = 0;
        return GetPrecomputedFromToList(nullptr, only, ownerName, context, counter);
    }

    ItemList* list = context.mInstrumentParamDesc->AddItemList();
    list->mItemNames.reserve(count);
    list->mProcessorValues.reserve(count);
    // Holds the value the next item gets when it names none; ranges and appended lists move it on.
    std::int32_t counter = 0;
    for (const XmlNode* child = FirstElement(owner); child; child = NextElement(child))
    {
        const std::string kind = NodeName(child);
        if (kind == Xml::kItemNode && Attr(child, Xml::kFrom))
        {
            GetPrecomputedFromToList(list, child, ownerName, context, counter);
        }
        else if (kind == Xml::kItemNode)
        {
            const std::string text = CONTENT_REQUIRED(child, Xml::kText);
            if (text.size() > kMaxItemTextSize)
                VTHROW("Item too long " + text);
            context.ChargeItems(1, ownerName);
            context.ChargeBytes(static_cast<std::int64_t>(text.size()), ownerName);
            list->mItemNames.push_back(text);
            const XmlAttribute* valueAttribute = Attr(child, Xml::kProcessorValue);
            std::int32_t value = counter;
            if (valueAttribute)
            {
                // From here on the list no longer counts as plainly numbered, so it cannot be
                // joined with another list.
                list->mValuesAreIndices = false;
                // Read as a double so that a value such as 1.5 is noticed and refused rather than
                // cut to 1.
                const double number = ParseLeadingDouble(Value(valueAttribute));
                if (!FitsInt32(number) || std::floor(number) != number)
                {
                    CLog::Log(LogChannel::kDescription, CLog::kError, kind, kNonIntItem);
                    throw CException(ownerName + kNonIntItem,
                                     "Velquin::WrapperLib::ContentLoader::ReadUnversionnedItemList", __LINE__);
                }
                value = static_cast<std::int32_t>(number);
            }
            else if (!list->mValuesAreIndices)
            {
                // Reported but not fatal in itself: the item keeps the running counter. With no
                // value, then 10, then no value, the list holds 0, 10, 2.
                CLog::Log(LogChannel::kDescription, CLog::kError, kind, kItemWithoutValue, "\n", std::string(104, ' '),
                          kItemWithoutValueHint);
            }
            list->mProcessorValues.push_back(value);
            // The attribute is known to be absent here, so this lookup is made for its failure and
            // not for its result.
            if (requireProcessorValues && !list->mValuesAreIndices && !valueAttribute)
                CONTENT_REQUIRED(child, Xml::kProcessorValue);
            ++counter;
        }
        else if (kind == Xml::kItemListNode)
        {
            if (Attr(child, Xml::kVersion))
                VTHROW(ownerName + ": can't have versionned item_list inside another item_list.");
            const std::string name = CONTENT_REQUIRED(child, Xml::kName);
            const auto found = context.mItemLists.find(name);
            if (found == context.mItemLists.end())
                VTHROW("Item List " + name + " not existing");
            AppendItemList(*list, *found->second, context, ownerName);
            // After two items, a list numbered 0 to 2 arrives as 2, 3, 4, and the next item gets
            // 5.
            counter = NextProcessorValue(*list);
        }
    }
    return list;
}

// Adds one version's list to the descriptor. Versions may repeat but not go down, so the last
// element read has the highest version, and its list stays as the parameter's current mItemList.
void ContentLoader::ReadVersionedItemList(ParseContext& context, ParamDescriptor& descriptor, const XmlNode* element)
{
    const std::string name = CONTENT_REQUIRED(element, Xml::kName);
    const auto found = context.mItemLists.find(name);
    if (found == context.mItemLists.end())
        VTHROW("Item List " + name + " not existing");
    const std::string versionText =
        ApplyStringAliases(CONTENT_REQUIRED(element, Xml::kVersion), context.mTextConstants);
    const DescVersion version = ParseVersion(versionText);
    // Arrays compare number by number, major first.
    if (!descriptor.mVersionedMappings.empty() && version < descriptor.mVersionedMappings.back().mVersion)
        VTHROW("Versionned item lists must be ordered by version number");
    descriptor.mVersionedMappings.push_back(VersionedMapping{version, found->second, MappingTools::Mapping(0.0f, 1.0f)});
    descriptor.mItemList = found->second;
}

// Generates the items of a range given by "from" with either "to" or "nb". Without a target the
// list is made once per key and shared; with a target the items are added to its end. counter goes
// in as the first value to use when none is written and comes out as the value for the next item.
ItemList* ContentLoader::GetPrecomputedFromToList(ItemList* target, const XmlNode* element,
                                                  const std::string& ownerName, ParseContext& context,
                                                  std::int32_t& counter)
{
    const XmlAttribute* fromAttribute = Attr(element, Xml::kFrom);
    const XmlAttribute* toAttribute = Attr(element, Xml::kTo);
    const XmlAttribute* nbAttribute = Attr(element, Xml::kNb);
    const XmlAttribute* stepAttribute = Attr(element, Xml::kStep);
    if (!fromAttribute)
        VTHROW("Internal error in GetPrecomputedFromToList.");
    const XmlConstantMap& constants = context.mNumericConstants;

    // Stays empty when neither "to" nor "nb" is given; the lookup is then skipped and the element
    // is refused further down.
    std::string key;
    std::int32_t fromInt = 0, toInt = 0;
    double from = 0.0, step = 1.0;
    std::uint64_t nb = 0;
    bool wholeNumbers = true;
    const std::int64_t maxItems = context.mLimits.mMaxGeneratedItems;
    if (toAttribute)
    {
        if (nbAttribute)
            VTHROW(ownerName + ": 'to' and 'nb' are mutually exclusive.");
        if (stepAttribute)
            VTHROW(ownerName + ": 'to' and 'step' can't be used together. Use 'step' and 'nb' instead.");
        fromInt = EvaluateRangeBound(Value(fromAttribute), constants, ownerName);
        toInt = EvaluateRangeBound(Value(toAttribute), constants, ownerName);
        // Both ends belong to the range, hence the added 1: 0 to 127 is 128 items. The difference
        // is taken in 64 bits because two int bounds can lie further apart than an int holds.
        if (std::llabs(std::int64_t{toInt} - fromInt) + 1 > maxItems)
            VTHROW(ownerName + ": range from " + std::to_string(fromInt) + " to " + std::to_string(toInt) +
                   " has more than " + std::to_string(maxItems) + " items.");
        key = "__From" + std::to_string(fromInt) + "_To" + std::to_string(toInt);
    }
    else if (nbAttribute)
    {
        from = ArithmeticExpression::evaluate(Value(fromAttribute), constants);
        if (stepAttribute)
            step = ArithmeticExpression::evaluate(Value(stepAttribute), constants);
        const double count = ArithmeticExpression::evaluate(Value(nbAttribute), constants);
        // Refused before anything is reserved for it.
        if (!std::isfinite(count) || count <= -1.0 || count >= static_cast<double>(maxItems) + 1.0)
            VTHROW(ownerName + ": 'nb' " + Value(nbAttribute) + " must be between 0 and " +
                   std::to_string(maxItems) + ".");
        if (!std::isfinite(from) || !std::isfinite(step))
            VTHROW(ownerName + ": 'from' and 'step' must be finite numbers.");
        nb = static_cast<std::uint64_t>(count);
        // Below 9e15, which is under 2^53, a double holds whole numbers exactly, so they can be
        // written without a fraction and converted without overflow.
        wholeNumbers = std::floor(step) == step && std::floor(from) == from && std::fabs(from) < 9e15 &&
                       std::fabs(step) < 9e15;
        key = wholeNumbers ? "__From" + FormatWholeNumber(from) + "_Step" + FormatWholeNumber(step)
                           : "__From" + FormatNumber(from) + "_Step" + FormatNumber(step);
        key += "_Nb" + std::to_string(nb);
    }

    // Everything that makes two ranges differ is in the key: the prefix of the names and the first
    // processor value, besides the numbers.
    const XmlAttribute* firstValueAttribute = Attr(element, Xml::kFirstProcessorValue);
    const std::string prefix = Value(Attr(element, Xml::kText));
    // A range from 0 to 3 with the text Ch and no first value gets the key
    // __From0_To3_FirstAuto_TextCh.
    if (!key.empty())
        key += "_First" + (firstValueAttribute ? Value(firstValueAttribute) : std::string("Auto")) + "_Text" + prefix;

    // A list built on its own numbers its items from 0; appended to a target it is shifted past the
    // target's items, which is what "Auto" means there. An explicit first value is never shifted.
    const bool cacheable = !key.empty() && !(target && firstValueAttribute);
    const auto found = cacheable ? context.mItemLists.find(key) : context.mItemLists.end();
    if (found != context.mItemLists.end())
    {
        if (!target)
        {
            // The shared list was numbered when it was first made, so the counter is taken from
            // its last value.
            counter = NextProcessorValue(*found->second);
            return found->second;
        }
        AppendItemList(*target, *found->second, context, ownerName);
        counter = NextProcessorValue(*target);
        return target;
    }

    if (!toAttribute && !nbAttribute)
        VTHROW(ownerName + ": 'from' requires 'to' or 'nb'.");
    // With a target the items go straight into it and nothing is cached, since that list also
    // holds its owner's other items. Without one the range is always cacheable and the lookup has
    // just missed, so the new list is registered under its key.
    ItemList* list = target;
    if (!list)
    {
        list = context.mInstrumentParamDesc->AddItemList();
        context.mItemLists.emplace(key, list);
    }
    std::int32_t value = firstValueAttribute ? ParseDecimalInt(Value(firstValueAttribute)) : counter;
    const std::int64_t itemCount = toAttribute ? std::llabs(std::int64_t{toInt} - fromInt) + 1 : static_cast<std::int64_t>(nb);
    // The last value ends at least one below INT32_MAX, so the increment after the final item and
    // the counter handed back still fit.
    if (std::int64_t{value} + itemCount > std::int64_t{INT32_MAX})
        VTHROW(ownerName + ": processor values of the range exceed the int range.");
    // All items are charged before the first is added, while the bytes of their names are charged
    // one by one as the texts are made.
    context.ChargeItems(itemCount, ownerName);
    const auto append = [&](std::string itemName) {
        context.ChargeBytes(static_cast<std::int64_t>(itemName.size()), ownerName);
        list->mItemNames.push_back(std::move(itemName));
        list->mProcessorValues.push_back(value++);
    };
    if (toAttribute)
    {
        const std::int32_t direction = fromInt <= toInt ? 1 : -1;
        // Leaves on reaching the end value rather than on passing it, so one loop serves both
        // directions: 3 to 1 gives 3, 2, 1, and equal bounds give one item.
        for (std::int64_t j = fromInt;; j += direction)
        {
            append(prefix + std::to_string(j));
            if (j == toInt)
                break;
        }
    }
    else
    {
        // Values come from repeated addition: from 0.5, step 0.25 and nb 3 give 0.5, 0.75 and 1.
        // An nb of 0 leaves the loop at once and adds no items.
        double current = from;
        for (std::uint64_t k = 0; k < nb; ++k)
        {
            // A value is written as a whole number or as a float: one beyond what that type holds is
            // refused rather than converted.
            if (wholeNumbers ? !FitsInt64(current) : !FitsFloat(current))
                VTHROW(ownerName + ": generated value out of range (from " + Value(fromAttribute) + ", step " +
                       (stepAttribute ? Value(stepAttribute) : std::string("1")) + ", nb " + Value(nbAttribute) + ").");
            append(prefix + (wholeNumbers ? FormatWholeNumber(current)
                                          : FormatNumber(static_cast<float>(current), NumberFormat::kGeneral)));
            current += step;
        }
    }
    // Lets the caller go on numbering: entered at 2, three items take 2, 3, 4 and the counter
    // leaves as 5. With an explicit first value of 10 it leaves as 13.
    counter = value;
    return list;
}

} // namespace Velquin::WrapperLib
