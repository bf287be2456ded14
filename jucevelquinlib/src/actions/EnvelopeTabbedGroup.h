#pragma once
// Shows one of three envelope components after a selector parameter. With "synced-param" (the default)
// the third envelope has a free and a synced variant, chosen by a second parameter. A group with fewer
// "envelope" elements than it addresses changes nothing (logged on "gui"). A component that goes is
// forgotten.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/actions/ActionListening.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class SmartComponent;
class XmlBuildContext;
} // namespace DeclarativeUI

class EnvelopeTabbedGroup : public DeclarativeUI::IViewControlled, public DeclarativeUI::ISmartComponentListener
{
public:
    // An "env_tabbed_group" node. Throws CException.
    static std::unique_ptr<EnvelopeTabbedGroup> Create(XmlNode* node, const std::string& name,
                                                       DeclarativeUI::XmlBuildContext& context);

    // `ids` holds the selector and, with `syncedParam`, the sync switch.
    EnvelopeTabbedGroup(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                        const std::vector<std::int32_t>& ids, bool syncedParam);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;
    void InitAfterAllGUILoaded() override;
    void UpdateViewFromModel(std::int32_t paramId) override;

    int GetShown() const { return mShown; }
    bool IsSyncedOn() const { return mSyncedOn; }

private:
    void ShowSyncVariant();

    std::vector<std::int32_t> mParamIds;
    bool mHasSyncedParam;
    bool mSyncedOn = false;
    int mShown = 0;
    std::vector<DeclarativeUI::SmartComponent*> mComponents;
    ActionListening mListening{*this};
};

} // namespace Velquin::JuceVelquinLib
