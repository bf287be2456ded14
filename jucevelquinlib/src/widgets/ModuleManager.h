#pragma once
// The module manager ("modulemanager"): a row of slots, each a discrete parameter whose item index names the
// XML child (module) that the slot shows, or the "empty-index" item. Slot j sits at j / slots of the width.
// A module lives in one slot only: choosing it for a slot empties any other slot that held it, as a host
// write of its own (begin, set, end) of the empty item's value for that slot's item count. Every show and
// hide is announced through "ModuleChanged" (module index, 1 shown or 0 hidden). It draws nothing itself.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class ModuleManager : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // The factory of "modulemanager"; throws CException with fewer than two slot parameters.
    static ModuleManager* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    ModuleManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<std::int32_t>& ids, std::int32_t emptyIndex);
    ~ModuleManager() override;

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(juce::Component* root) override;
    void UpdateViewFromModel(std::int32_t paramId) override;

    const std::vector<DeclarativeUI::SmartComponent*>& GetModules() const { return mModules; }
    const std::vector<std::int32_t>& GetSlotModuleIndex() const { return mSlotModuleIndex; }
    std::int32_t GetEmptyIndex() const { return mEmptyIndex; }

private:
    std::int32_t SlotIndex(std::int32_t id);
    bool AnySlotShows(std::int32_t module);

    std::int32_t mEmptyIndex;
    float mSlotWidthFraction = 0.0f;
    std::vector<std::int32_t> mParamIds;
    std::vector<DeclarativeUI::SmartComponent*> mModules;
    std::vector<std::int32_t> mSlotModuleIndex;
    boost::signals2::signal<void(int, int)> mModuleChangedSignal;
    EditGestures mGestures;
};

} // namespace Velquin::JuceVelquinLib
