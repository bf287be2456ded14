#pragma once
// One set of widgets and actions editing any one of several like blocks of parameters: the selector
// parameter's item chooses the block, and every binding entry of the targets moves to the same parameter
// of that block ("BlockUpdating"(1), the move, "BlockUpdating"(0), "BlockUpdated"). A move that would bind
// an entry to an id naming no parameter (a block past the last one) is refused as a whole and logged.
// The targets are not owned; a target component that goes is dropped.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"
#include "jucevelquinlib/src/actions/ActionListening.h"
#include "jucevelquinlib/src/actions/ParamBlocks.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class ParamBlockSelector : public DeclarativeUI::ISmartComponentListener,
                           public DeclarativeUI::IViewControlled,
                           public DeclarativeUI::Signals
{
public:
    // Throws CException with the texts of a bad block, target or size.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(XmlNode* node, const std::string& name,
                                                                         DeclarativeUI::XmlBuildContext& context);

    // Throws CException when the selector's items times a block's size pass 2147483647.
    ParamBlockSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       std::int32_t selectorId, std::vector<ParamBlocks::Block> blocks);
    ~ParamBlockSelector() override;

    // Each entry of the view must lie in exactly one block; else CException. `component` is the view's
    // component when it is one (it is then followed until it goes).
    void AddTarget(const std::string& targetName, DeclarativeUI::IViewControlled* view,
                   DeclarativeUI::SmartComponent* component);
    // Moves every target to block `index`; false (logged, nothing moved) when an entry would land on an id
    // that names no parameter.
    bool SetBlockIndex(std::int32_t index);
    void SetMaxIndex(std::int32_t maxIndex) { mMaxIndex = maxIndex; }

    std::int32_t GetBlockIndex() const { return mCurrentIndex; }
    std::size_t GetTargetCount() const { return mTargets.size(); }
    const std::vector<ParamBlocks::Block>& GetBlocks() const { return mBlocks; }

    void UpdateViewFromModel(std::int32_t paramId) override;
    // The targets follow the block the selector parameter holds once the GUI is built (a restored state).
    void InitAfterAllGUILoaded() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;

private:
    struct Target
    {
        DeclarativeUI::IViewControlled* view = nullptr;
        DeclarativeUI::SmartComponent* component = nullptr;
        std::vector<std::size_t> blockOfEntry;
    };

    bool NamesParameter(std::int32_t id);
    std::string BlockListText();
    std::string ParamNameOf(std::int32_t id);

    std::vector<ParamBlocks::Block> mBlocks;
    std::int32_t mCurrentIndex = 0;
    std::int32_t mMaxIndex = -1;
    std::vector<Target> mTargets;
    boost::signals2::signal<void(int)> mBlockUpdating;
    boost::signals2::signal<void()> mBlockUpdated;
    ActionListening mListening;
};

} // namespace Velquin::JuceVelquinLib
