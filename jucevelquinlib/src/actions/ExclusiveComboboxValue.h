#pragma once
// Keeps a choice exclusive among discrete parameters over one item list: the item a parameter holds is
// disabled in the listed comboboxes, and enabled again once no bound parameter holds it; non-exclusive items
// are never disabled. Comboboxes that go are forgotten; it leaves the others when it goes.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/actions/ActionListening.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class Combobox;

class ExclusiveComboboxValue : public DeclarativeUI::IViewControlled, public DeclarativeUI::ISmartComponentListener
{
public:
    // Throws CException for parameters of different item counts, an unknown child and an unknown combobox.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(XmlNode* node, const std::string& name,
                                                                         DeclarativeUI::XmlBuildContext& context);

    ExclusiveComboboxValue(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<std::int32_t>& ids);

    void AddCombobox(Combobox* combobox);
    void AddNonExclusiveItem(std::int32_t item) { mNonExclusive.insert(item); }

    void UpdateViewFromModel(std::int32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;

private:
    bool HeldByAnother(std::int32_t paramId, std::int32_t item) const;
    void SetFlag(Combobox& combobox, std::int32_t item, bool disabled);

    std::map<std::int32_t, std::int32_t> mCurrentItems;
    std::vector<Combobox*> mComboboxes;
    std::set<std::int32_t> mNonExclusive;
    std::int32_t mItemCount = 0;
    ActionListening mListening{*this};
};

} // namespace Velquin::JuceVelquinLib
