#include "jucevelquinlib/src/actions/DataDispatcher.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"
#include "jucevelquinlib/src/actions/BusyScope.h"
#include "jucevelquinlib/src/actions/ParamWrites.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::IParameterController;

namespace {

constexpr char kShortData[] = "Data Dispatcher : there is more target blocks than available data !";
constexpr float kByteScale = 0.003921569f;

bool HasElementChild(const XmlNode* node)
{
    for (const XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            return true;
    return false;
}

// stof, its errors as the build reports them.
float FloatAttribute(const XmlNode* node, const char* name, float fallback)
{
    if (ActionXml::Find(node, name) == nullptr)
        return fallback;
    try
    {
        return ParseNumber<float>(ActionXml::Text(node, name));
    }
    catch (const std::exception& e)
    {
        VTHROW(e.what());
    }
}

// The id of a parameter attribute, -1 when absent.
std::int32_t TargetOf(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context)
{
    const XmlAttribute* target = ActionXml::Find(node, "forward_to");
    if (target == nullptr)
        return -1;
    return DeclarativeUI::ParametersAttributes(node, name, target, context).id;
}

} // namespace

void DataDispatcher::GetDispatchDataBlocks(XmlNode* node, const std::string& name,
                                           DeclarativeUI::XmlBuildContext& context, std::vector<DataBlock>& blocks)
{
    DeclarativeUI::UIBuilderUtils::ForEachChild(
        node, context,
        [&](XmlNode* child) {
            const std::string tag(child->name(), child->name_size());
            if (tag != "data_block")
                throw CException("[DATA DISPATCHER] Unknown node " + tag, "DataDispatcher::GetDispatchDataBlocks",
                                 __LINE__);
            if (ActionXml::Find(child, "skip") != nullptr)
            {
                blocks.push_back({-1, ActionXml::LeadingInt(ActionXml::Text(child, "skip"))});
                return;
            }
            const std::int32_t id = TargetOf(child, name, context);
            blocks.push_back({id, ActionXml::LeadingInt(ActionXml::Text(child, "block_size", "4"))});
        },
        0);
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener> DataDispatcher::Create(XmlNode* node, const std::string& name,
                                                                              DeclarativeUI::XmlBuildContext& context)
{
    const DeclarativeUI::ParametersAttributes source(node, name, context);
    const bool blockMode = HasElementChild(node);
    std::vector<DataBlock> blocks;
    if (blockMode)
        GetDispatchDataBlocks(node, name, context, blocks);
    else
        blocks.push_back({TargetOf(node, name, context), 4});
    std::vector<std::int32_t> ids{source.id};
    for (const DataBlock& block : blocks)
        if (block.paramId != -1)
            ids.push_back(block.paramId);
    const float condition = FloatAttribute(node, "if_dest_equals", -1.0f);
    const float offset = FloatAttribute(node, "dest_offset", 0.0f);
    auto dispatcher = std::make_unique<DataDispatcher>(name, context.mBuilder, source.id, blockMode, std::move(blocks),
                                                       ids, condition, offset);
    dispatcher->SetRebuildOnTargetChange(ActionXml::Bool(node, "build_data_when_children_changed", "data_dispatcher", false));
    return dispatcher;
}

DataDispatcher::DataDispatcher(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                               std::int32_t sourceId, bool blockMode, std::vector<DataBlock> blocks,
                               const std::vector<std::int32_t>& ids, float destCondition, float destOffset)
    : IViewControlled(generator, ids, nullptr), ISmartComponentListener(name), mSourceId(sourceId),
      mBlockMode(blockMode), mBlocks(std::move(blocks)), mDestCondition(destCondition), mDestOffset(destOffset)
{
}

float DataDispatcher::CurrentValue(std::int32_t id)
{
    IParameterController* controller = ParamWrites::BoundController(*this, id);
    return controller == nullptr ? 0.0f : controller->GetValue();
}

void DataDispatcher::UpdateViewFromModel(std::int32_t paramId)
{
    if (mBusy)
        return;
    const BusyScope busy(mBusy);
    if (paramId != mSourceId)
        UpdateViewWhenChildrenChange(paramId);
    else if (mBlockMode)
        DispatchBlocks();
    else
        Forward();
}

void DataDispatcher::DispatchBlocks()
{
    IParameterController* source = ParamWrites::BoundController(*this, mSourceId);
    if (source == nullptr)
        return;
    const DeclarativeUI::ParamDataBlock data = source->GetData();
    const auto* bytes = static_cast<const std::uint8_t*>(data.data);
    std::size_t offset = 0;
    for (const DataBlock& block : mBlocks)
    {
        const auto size = static_cast<std::size_t>(std::max(0, block.size));
        if (offset + size > data.size)
        {
            VLOG(LogChannel::kParameters, CLog::kError, kShortData);
            return;
        }
        if (block.paramId != -1)
        {
            if (size == 1)
                ParamWrites::WriteValue(*this, block.paramId, static_cast<float>(bytes[offset]) * kByteScale, true);
            else if (size == 4)
            {
                float value = 0.0f;
                std::memcpy(&value, bytes + offset, sizeof(value));
                // A NaN counts as the current value; anything else is held to a normalised value.
                if (!std::isnan(value))
                {
                    value = std::clamp(value, 0.0f, 1.0f);
                    if (value != CurrentValue(block.paramId))
                        ParamWrites::WriteValue(*this, block.paramId, value, false);
                }
            }
            else
                ParamWrites::WriteData(*this, block.paramId, bytes + offset, size, false);
        }
        offset += size;
    }
}

void DataDispatcher::Forward()
{
    const std::int32_t targetId = mBlocks.empty() ? -1 : mBlocks.front().paramId;
    IParameterController* target = ParamWrites::BoundController(*this, targetId);
    IParameterController* source = ParamWrites::BoundController(*this, mSourceId);
    if (target == nullptr || source == nullptr || target == source)
        return;
    if (target->IsDiscrete() != 0)
    {
        const std::int32_t current = target->GetDiscreteIndex();
        if (mDestCondition != -1.0f && static_cast<float>(current) != mDestCondition)
            return;
        const std::int32_t n = target->GetNbDiscreteValues();
        // The offset may step past the target's items: held to its last (or first) one.
        const std::int32_t step =
            std::clamp(source->GetDiscreteIndex() + static_cast<std::int32_t>(mDestOffset), 0, std::max(0, n - 1));
        if (step == current)
            return;
        const float value = n - 1 == 0 ? 0.0f : static_cast<float>(step) / static_cast<float>(n - 1);
        ParamWrites::WriteValue(*this, targetId, value, false);
        return;
    }
    const float current = target->GetValue();
    if (mDestCondition != -1.0f && current != mDestCondition)
        return;
    const float value = source->GetValue();
    if (value == current)
        return;
    ParamWrites::WriteValue(*this, targetId, value, false);
}

void DataDispatcher::UpdateViewWhenChildrenChange(std::int32_t)
{
    if (!mBlockMode || !mRebuild)
        return;
    IParameterController* source = ParamWrites::BoundController(*this, mSourceId);
    if (source == nullptr)
        return;
    // Bytes no block rebuilds (skips, uncovered tails) keep the source's own.
    const DeclarativeUI::ParamDataBlock data = source->GetData();
    const auto* original = static_cast<const std::uint8_t*>(data.data);
    std::vector<std::uint8_t> bytes(original, original + data.size);
    std::size_t offset = 0;
    for (const DataBlock& block : mBlocks)
    {
        const auto size = static_cast<std::size_t>(std::max(0, block.size));
        if (offset + size > bytes.size())
        {
            VLOG(LogChannel::kParameters, CLog::kError, kShortData);
            break;
        }
        IParameterController* target =
            block.paramId == -1 ? nullptr : ParamWrites::BoundController(*this, block.paramId);
        if (target != nullptr)
        {
            if (size == 1)
                bytes[offset] = static_cast<std::uint8_t>(std::lround(std::clamp(target->GetValue(), 0.0f, 1.0f) * 255.0f));
            else if (size == 4)
            {
                const float value = target->GetValue();
                std::memcpy(bytes.data() + offset, &value, sizeof(value));
            }
            else
            {
                // A target's data longer than its block is cut to the block.
                const DeclarativeUI::ParamDataBlock part = target->GetData();
                if (part.data != nullptr)
                    std::memcpy(bytes.data() + offset, part.data, std::min(size, part.size));
            }
        }
        offset += size;
    }
    ParamWrites::WriteData(*this, mSourceId, bytes.data(), bytes.size(), false);
}

} // namespace Velquin::JuceVelquinLib
