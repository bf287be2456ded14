#pragma once
// Keeps a source parameter and target parameters in step. Block mode (the element has "data_block"
// children): the source is a byte blob cut into consecutive blocks, each written to its target; with
// "build_data_when_children_changed" a target's change rebuilds the blob. Forward mode (no children): the
// source's value or discrete step is copied to one target, optionally only while the target holds a value,
// with a step offset.
// Every write is one host gesture (begin, set, end); a busy flag ignores the echo of its own writes.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class DataDispatcher : public DeclarativeUI::IViewControlled, public DeclarativeUI::ISmartComponentListener
{
public:
    struct DataBlock
    {
        std::int32_t paramId = -1; // -1: bytes passed over
        std::int32_t size = 4;
    };

    // Throws CException for an unknown child, a bad number or flag, and the binding's parameter errors.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(XmlNode* node, const std::string& name,
                                                                         DeclarativeUI::XmlBuildContext& context);
    static void GetDispatchDataBlocks(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                                      std::vector<DataBlock>& blocks);

    DataDispatcher(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   std::int32_t sourceId, bool blockMode, std::vector<DataBlock> blocks, const std::vector<std::int32_t>& ids,
                   float destCondition, float destOffset);

    void UpdateViewFromModel(std::int32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    void SetRebuildOnTargetChange(bool rebuild) { mRebuild = rebuild; }
    const std::vector<DataBlock>& GetBlocks() const { return mBlocks; }
    bool IsBlockMode() const { return mBlockMode; }

private:
    void DispatchBlocks();
    void Forward();
    void UpdateViewWhenChildrenChange(std::int32_t paramId);
    float CurrentValue(std::int32_t id);

    std::int32_t mSourceId;
    bool mBlockMode;
    std::vector<DataBlock> mBlocks;
    float mDestCondition;
    float mDestOffset;
    bool mRebuild = false;
    bool mBusy = false;
};

} // namespace Velquin::JuceVelquinLib
