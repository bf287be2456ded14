/*
 * Builds a block modifier from its XML node and carries out its four operations one parameter id
 * at a time. Create turns the block descriptions into specs and lists the ids to bind; the
 * constructor then ties the public methods to slots. An operation first checks its block numbers
 * with ValidIndex or ValidPair, then walks mSpecs and the offsets inside a block, with IdIn
 * turning block number and offset into an id. Values are read from the bound controllers and
 * written through ParamWrites. The specs and the highest block number are set at construction and
 * only read by the operations.
 */
#include "jucevelquinlib/src/actions/ParamBlockModifier.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"
#include "jucevelquinlib/src/actions/ParamBlocks.h"
#include "jucevelquinlib/src/actions/ParamWrites.h"

#include <algorithm>
#include <cstring>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::IParameterController;
using DeclarativeUI::XmlBuildContext;

// Throws instead of returning a half-configured object: an unknown start parameter, an empty
// ignore list, a missing max-block or an empty id list each end the build.
std::unique_ptr<DeclarativeUI::ISmartComponentListener> ParamBlockModifier::Create(XmlNode* node,
                                                                                  const std::string& name,
                                                                                  XmlBuildContext& context)
{
    const std::int32_t s = ParamBlocks::ReadStartValue(node, context, name);
    const std::vector<std::string> written = ParamBlocks::StartParams(node);
    const std::vector<ParamBlocks::Block> blocks = ParamBlocks::ReadBlocks(written, s, context, name);
    // One spec per block, in the order of the blocks, with both ignore lists still empty. The
    // lookup by position further down depends on this order.
    std::vector<BlockSpec> specs;
    for (const ParamBlocks::Block& block : blocks)
        specs.push_back({block.start, block.size, {}, {}});

    // Children with other tags are passed over here without an error.
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string tag(child->name(), child->name_size());
        if (tag != "copy_ignore" && tag != "swap_ignore")
            continue;
        const std::string start =
            ApplyStringAliases(ActionXml::Required(child, ParamBlocks::kBlockStartParam), context.mStringConstants);
        // An ignore element says which block it belongs to by repeating that block's start
        // parameter. The position of the name among the written ones is also the index of its
        // spec, so names, blocks and specs must stay in step.
        const auto found = std::find(written.begin(), written.end(), start);
        if (found == written.end())
            VTHROW(start + " is not a valid param name");
        BlockSpec& spec = specs[static_cast<std::size_t>(found - written.begin())];
        std::vector<std::int32_t>& list = tag == "copy_ignore" ? spec.copyIgnore : spec.swapIgnore;
        {
            // The macro scope lives only as long as the inner braces, so it covers the resolving
            // of the ignored names and nothing after it.
            const ParamBlocks::MacroScope macro(context, name, s);
            for (XmlNode* param = child->first_node("multiple_params"); param != nullptr;
                 param = param->next_sibling("multiple_params"))
                list.push_back(ParamBlocks::Resolve(
                    context, name, ApplyStringAliases(ActionXml::Required(param, "param"), context.mStringConstants)));
        }
        if (list.empty())
            VTHROW("No parameters found to add to the list of parameters to ignore");
        // Paste and SwapBlock look ids up with binary_search, which needs ascending order. Sorting
        // after each element keeps that true when a second element with the same tag adds to the
        // same list.
        std::sort(list.begin(), list.end());
    }
    ParamBlocks::RequireBlocks(blocks, name);
    if (node->first_attribute("max-block") == nullptr)
        VTHROW("Attribute (max-block) required not defined");
    const std::int32_t k = DeclarativeUI::UIBuilderUtils::GetRequiredIntAttribute("max-block", node, nullptr, context, name);
    // Lists the ids of all k blocks of each spec as one contiguous run. With start 100, size 5 and
    // k = 3 the run is 100 to 114. The product is taken in 64 bits so that a large k cannot
    // overflow the loop bound.
    std::vector<std::int32_t> ids;
    for (const BlockSpec& spec : specs)
        for (std::int64_t j = 0; j < static_cast<std::int64_t>(k) * spec.size; ++j)
            ids.push_back(static_cast<std::int32_t>(spec.start + j));
    // A max-block of zero or less yields no ids at all and ends here.
    if (ids.empty())
        VTHROW("Init failed, no param id defined for component" + name);
    // The modifier keeps the highest valid block number, not the count: a max-block of 4 allows 0
    // to 3.
    return std::make_unique<ParamBlockModifier>(name, context.mBuilder, ids, std::move(specs), k > 0 ? k - 1 : -1);
}

ParamBlockModifier::ParamBlockModifier(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                       const std::vector<std::int32_t>& ids, std::vector<BlockSpec> specs,
                                       std::int32_t maxIndex)
    : ISmartComponentListener(name), IViewControlled(generator, ids, nullptr), mSpecs(std::move(specs)),
      mMaxIndex(maxIndex)
{
    // The lambdas hold a bare this, so the slots may be called only while the modifier lives.
    RegisterSlot<void(int)>("ResetBlock", [this](int a) { ResetBlock(a); });
    RegisterSlot<void(int, int)>("CutPasteBlock", [this](int a, int b) { CutPasteBlock(a, b); });
    RegisterSlot<void(int, int)>("CopyPasteBlock", [this](int a, int b) { CopyPasteBlock(a, b); });
    RegisterSlot<void(int, int)>("SwapBlock", [this](int a, int b) { SwapBlock(a, b); });
}

// The upper bound is inclusive. With mMaxIndex at -1 no index passes.
bool ParamBlockModifier::ValidIndex(std::int32_t index)
{
    if (index >= 0 && index <= mMaxIndex)
        return true;
    VLOG(LogChannel::kGui, CLog::kError, "Trying to reset slot: ", index, " whereas mMaxIndex=", mMaxIndex);
    return false;
}

// Both numbers must be in range before they are compared, so a bad number is logged by ValidIndex
// and the second is not looked at once the first has failed. The kind changes only the wording of
// the log, not the outcome.
bool ParamBlockModifier::ValidPair(std::int32_t a, std::int32_t b, Pair kind)
{
    if (!ValidIndex(a) || !ValidIndex(b))
        return false;
    if (a != b)
        return true;
    if (kind == Pair::kSwap)
        VLOG(LogChannel::kGui, CLog::kError, "inLIdx: ", a, "must be different than inRIdx:", b);
    else
        VLOG(LogChannel::kGui, CLog::kError, "inSrcIdx: ", a, "must be different than inDestIdx:", b);
    return false;
}

// Blocks of one spec follow each other without gaps. With start 100 and size 5, offset 3 of block
// 2 is 100 + 2 * 5 + 3 = 113. The block number must already have been checked, since a negative
// one would wrap in the unsigned arithmetic.
std::int32_t ParamBlockModifier::IdIn(const BlockSpec& spec, std::int32_t block, std::uint32_t j)
{
    return static_cast<std::int32_t>(spec.start + static_cast<std::uint32_t>(block) * spec.size + j);
}

// Parameters without a bound controller and those that are not resetable are passed over silently,
// so a block reset can leave some values as they were.
void ParamBlockModifier::Reset(std::int32_t id)
{
    IParameterController* controller = ParamWrites::BoundController(*this, id);
    if (controller == nullptr || controller->IsResetable() == 0)
        return;
    // A data parameter has no default value to write here; its reset is a write of zero bytes.
    if (controller->IsDataParameter())
        ParamWrites::WriteData(*this, id, nullptr, 0, true);
    else
        ParamWrites::WriteValue(*this, id, controller->GetDefaultValue(), true);
}

// The source alone decides between a data and a value write. The destination's kind is not looked
// at, so the same offset must hold the same kind of parameter in every block.
void ParamBlockModifier::Copy(std::int32_t from, std::int32_t to)
{
    IParameterController* source = ParamWrites::BoundController(*this, from);
    if (source == nullptr)
        return;
    if (source->IsDataParameter())
    {
        const DeclarativeUI::ParamDataBlock data = source->GetData();
        // The source's bytes may move once the destination is written: keep a copy.
        const auto* bytes = static_cast<const std::uint8_t*>(data.data);
        const std::vector<std::uint8_t> held(bytes, bytes + data.size);
        ParamWrites::WriteData(*this, to, held.data(), held.size(), true);
    }
    else
    {
        ParamWrites::WriteValue(*this, to, source->GetValue(), true);
    }
}

void ParamBlockModifier::ResetBlock(std::int32_t a)
{
    if (!ValidIndex(a))
        return;
    for (const BlockSpec& spec : mSpecs)
        for (std::uint32_t j = 0; j < spec.size; ++j)
            Reset(IdIn(spec, a, j));
}

// Shared body of copy and cut. Each offset is finished, copy and then reset, before the next one
// starts.
void ParamBlockModifier::Paste(std::int32_t a, std::int32_t b, bool cut)
{
    if (!ValidPair(a, b, Pair::kCopy))
        return;
    for (const BlockSpec& spec : mSpecs)
        for (std::uint32_t j = 0; j < spec.size; ++j)
        {
            // The ignore list holds block-0 ids, so the offset is first mapped to block 0. With
            // start 100, size 5, a = 1, b = 2 and j = 3, id 103 is looked up while 108 is copied
            // to 113.
            const std::int32_t block0 = IdIn(spec, 0, j);
            if (!std::binary_search(spec.copyIgnore.begin(), spec.copyIgnore.end(), block0))
                Copy(IdIn(spec, a, j), IdIn(spec, b, j));
            // The reset must follow the copy, or the default would be pasted. It stands outside
            // the ignore test, so a cut also resets source parameters that were not copied.
            if (cut)
                Reset(IdIn(spec, a, j));
        }
}

void ParamBlockModifier::CopyPasteBlock(std::int32_t a, std::int32_t b)
{
    Paste(a, b, false);
}

void ParamBlockModifier::CutPasteBlock(std::int32_t a, std::int32_t b)
{
    Paste(a, b, true);
}

void ParamBlockModifier::SwapBlock(std::int32_t a, std::int32_t b)
{
    if (!ValidPair(a, b, Pair::kSwap))
        return;
    struct FloatChange
    {
        std::int32_t id;
        float value;
    };
    struct DataChange
    {
        std::int32_t id;
        std::vector<std::uint8_t> bytes;
    };
    // Takes a copy of the bytes, because the controller's own buffer may change once the writes
    // begin.
    const auto bytesOf = [](IParameterController& controller) {
        const DeclarativeUI::ParamDataBlock data = controller.GetData();
        const auto* bytes = static_cast<const std::uint8_t*>(data.data);
        return std::vector<std::uint8_t>(bytes, bytes + data.size);
    };
    // Works in two passes per spec: first the old values of both sides are collected, then they
    // are written crosswise. Writing during the first pass could make a later read return a value
    // that has already been swapped.
    for (const BlockSpec& spec : mSpecs)
    {
        std::vector<FloatChange> floats;
        std::vector<DataChange> data;
        for (std::uint32_t j = 0; j < spec.size; ++j)
        {
            if (std::binary_search(spec.swapIgnore.begin(), spec.swapIgnore.end(), IdIn(spec, 0, j)))
                continue;
            const std::int32_t left = IdIn(spec, a, j);
            const std::int32_t right = IdIn(spec, b, j);
            IParameterController* l = ParamWrites::BoundController(*this, left);
            IParameterController* r = ParamWrites::BoundController(*this, right);
            // A pair is swapped whole or not at all; if one side has no controller, the other
            // keeps its value.
            if (l == nullptr || r == nullptr)
                continue;
            if (l->IsDataParameter())
            {
                data.push_back({right, bytesOf(*l)});
                data.push_back({left, bytesOf(*r)});
            }
            else
            {
                // Each entry pairs one side's id with the other side's old value: left 0.2 and
                // right 0.7 become {right, 0.2} and {left, 0.7}.
                floats.push_back({right, l->GetValue()});
                floats.push_back({left, r->GetValue()});
            }
        }
        // Within a spec the plain values go out before the data blocks, whatever their order in
        // the block.
        for (const FloatChange& change : floats)
            ParamWrites::WriteValue(*this, change.id, change.value, false);
        for (const DataChange& change : data)
            ParamWrites::WriteData(*this, change.id, change.bytes.data(), change.bytes.size(), false);
    }
}

} // namespace Velquin::JuceVelquinLib
