#pragma once
// The features of composed sliders: mixins laid after a view in SliderComposer (Sliders.h). A feature has
// no virtual hook: it declares the hooks it needs as plain members under these names, and the composition
// calls them in template order (a feature without a hook takes no part):
//   static void AddAttributes(DeclarativeUI::AttributeRegistry& registry);
//   void ReadAttributes(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
//                       const DeclarativeUI::ParametersAttributes& parameters);
//   void Paint(juce::Graphics& g);
//   bool InterceptMouseEvent(std::int32_t kind, const juce::MouseEvent& event, std::int32_t& paramId);
//   float GetSensitivity(const juce::MouseEvent& event, std::int32_t paramId);          // 1000 = no answer
//   ComputedValue ComputeNewValue(float value, float delta, std::int32_t paramId);     // -1 = no answer
//   void UpdateViewFromModel(std::int32_t paramId);
//   void UpdateViewFromModelValue(std::int32_t paramId, float value);
//   void AddTooltipEntries(std::vector<DeclarativeUI::TooltipEntry>& entries);
// A feature reaches its slider only through GetSlider and GetComponent, and opens edit gestures only
// through the slider (StartDrag, OpenGesture, SetValueFromGui), so that the slider can close them.
// Thread: message.
#include "jucevelquinlib/src/widgets/sliders/ISlider.h"

namespace Velquin::JuceVelquinLib {

class SliderFeature
{
public:
    virtual ~SliderFeature() = default;
    // The composed slider that holds this feature.
    virtual ISlider& GetSlider() = 0;
    virtual DeclarativeUI::SmartComponent& GetComponent() = 0;
};

// The feature of the plain type: nothing at all.
class WithNoFeature : public SliderFeature
{
};

} // namespace Velquin::JuceVelquinLib
