#pragma once
// Named layouts of component positions and visibilities, the one of a discrete parameter's
// current value applied on its change, on the parent's resize and once the GUI is built. Positions are kept
// as fractions of the parents' sizes at creation, so a layout follows its parents (a parent of zero size
// keeps the pixel position). Components that go are forgotten.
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
class XmlBuildContext;
}

struct PositionnerItem
{
    std::string componentName;
    DeclarativeUI::SmartComponent* component = nullptr;
    float x = 0.0f; // fraction of the parent's width, or pixels when `xPixels`
    float y = 0.0f;
    bool visible = true;
    bool xPixels = false;
    bool yPixels = false;
};

struct PositionnerLayout
{
    std::string name;
    std::vector<PositionnerItem> items;
};

class Positionner : public DeclarativeUI::ISmartComponentListener, public DeclarativeUI::IViewControlled
{
public:
    // Throws CException for every missing or refused attribute, node, name, component and parameter.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(XmlNode* node, const std::string& name,
                                                                         DeclarativeUI::XmlBuildContext& context);

    Positionner(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, std::int32_t paramId,
                std::vector<PositionnerLayout> layouts, std::vector<std::string> layoutNames,
                DeclarativeUI::SmartComponent* parent);

    void UpdateViewFromModel(std::int32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;
    void InitAfterAllGUILoaded() override;

    DeclarativeUI::SmartComponent* GetParent() const { return mParent; }

private:
    std::int32_t mParamId;
    std::vector<PositionnerLayout> mLayouts;
    std::vector<std::string> mLayoutNames;
    DeclarativeUI::SmartComponent* mParent;
    ActionListening mListening{*this};
};

} // namespace Velquin::JuceVelquinLib
