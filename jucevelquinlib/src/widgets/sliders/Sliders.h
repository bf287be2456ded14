#pragma once
// Composed sliders: SliderComposer<View, Type, Features...> joins one view (ISlider or a class derived from
// it) with the features of a type (SliderFeatures.h), and the factory (ISlider::Create, Sliders.cpp) picks the
// composition from the element's view and "type".
//
// The composition builds the slider in a fixed order (parameters, record, view and features, parameter
// family with MIDI learn and the tooltip, the view's then the features' attributes, the first update) and
// owns it until it returns: a step that throws destroys it again, which also takes it off the tooltip
// manager and the learn state. Its table is the view's table plus "type" and the features' attributes.
// Its hooks ask the features in template order (Paint after the view's drawing; mouse hooks before the
// view's, the first consuming one wins; the first sensitivity other than 1000 and the first value other
// than -1 win; updates and tooltip lines after the view's).
//
// Adding a view (Sliders.cpp): include the view's header on its line in the include block and put the class
// on its line of SliderViewList (replacing the AbsentView that holds its place). Every type then exists on
// the view; the view class takes ISlider's constructor arguments and declares kViewName.
// The types and their order are SliderTypes.h's.
// Thread: message (registries under a static's guard).
#include "jucevelquinlib/src/DeclarativeUI/AttributeValue.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/TooltipEntry.h"
#include "jucevelquinlib/src/widgets/sliders/ISlider.h"
#include "jucevelquinlib/src/widgets/sliders/SliderFeatures.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class WidgetRegistry;
}

// The creator of one composition: the element, the component's name, the MIDI-learn owner, the build context.
using SliderCreator = ISlider* (*)(XmlNode* node, const std::string& name, IMidiAssignmentManager* midi,
                                   DeclarativeUI::XmlBuildContext& context);

// True for "softknob", "softimageknob", "slidingknob", "imageslider", "textslider", "imagetextslider".
bool IsSliderViewName(const std::string& name);

// Gives the builder its slider hook: "slider", "softbar" and the view names reach ISlider::Create. Throws
// CException when a slider factory is registered already.
void RegisterSliders(DeclarativeUI::WidgetRegistry& registry);

// The creator's parameter family with the main parameter first: when the ids do not start with it, it goes
// in front with an empty name.
void PutMainParameterFirst(DeclarativeUI::ParametersAttributes& parameters);
// The builder's parameter-controller generator of the context.
DeclarativeUI::IParameterControllerGenerator* ParameterGeneratorOf(DeclarativeUI::XmlBuildContext& context);

template <typename View, typename Type, typename... Features>
class SliderComposer;

// The type of a plain slider: its view alone.
struct NoFeature
{
    static constexpr char kName[] = "";
    template <typename View>
    using Composition = SliderComposer<View, NoFeature, WithNoFeature>;
};

// Which hooks a feature has.
namespace SliderHooks {

using DeclarativeUI::AttributeRegistry;
using DeclarativeUI::ParametersAttributes;
using DeclarativeUI::TooltipEntry;
using DeclarativeUI::XmlBuildContext;

template <typename F, typename = void>
struct HasAddAttributes : std::false_type
{
};
template <typename F>
struct HasAddAttributes<F, std::void_t<decltype(F::AddAttributes(std::declval<AttributeRegistry&>()))>>
    : std::true_type
{
};

template <typename F, typename = void>
struct HasReadAttributes : std::false_type
{
};
template <typename F>
struct HasReadAttributes<F, std::void_t<decltype(std::declval<F&>().ReadAttributes(
                                std::declval<XmlNode*>(), std::declval<const std::string&>(),
                                std::declval<XmlBuildContext&>(), std::declval<const ParametersAttributes&>()))>>
    : std::true_type
{
};

template <typename F, typename = void>
struct HasPaint : std::false_type
{
};
template <typename F>
struct HasPaint<F, std::void_t<decltype(std::declval<F&>().Paint(std::declval<juce::Graphics&>()))>> : std::true_type
{
};

template <typename F, typename = void>
struct HasInterceptMouseEvent : std::false_type
{
};
template <typename F>
struct HasInterceptMouseEvent<F, std::void_t<decltype(std::declval<F&>().InterceptMouseEvent(
                                     std::int32_t(), std::declval<const juce::MouseEvent&>(),
                                     std::declval<std::int32_t&>()))>> : std::true_type
{
};

template <typename F, typename = void>
struct HasGetSensitivity : std::false_type
{
};
template <typename F>
struct HasGetSensitivity<F, std::void_t<decltype(std::declval<F&>().GetSensitivity(
                                std::declval<const juce::MouseEvent&>(), std::int32_t()))>> : std::true_type
{
};

template <typename F, typename = void>
struct HasComputeNewValue : std::false_type
{
};
template <typename F>
struct HasComputeNewValue<F, std::void_t<decltype(std::declval<F&>().ComputeNewValue(0.0f, 0.0f, std::int32_t()))>>
    : std::true_type
{
};

template <typename F, typename = void>
struct HasUpdateViewFromModel : std::false_type
{
};
template <typename F>
struct HasUpdateViewFromModel<F, std::void_t<decltype(std::declval<F&>().UpdateViewFromModel(std::int32_t()))>>
    : std::true_type
{
};

template <typename F, typename = void>
struct HasUpdateViewFromModelValue : std::false_type
{
};
template <typename F>
struct HasUpdateViewFromModelValue<
    F, std::void_t<decltype(std::declval<F&>().UpdateViewFromModelValue(std::int32_t(), 0.0f))>> : std::true_type
{
};

template <typename F, typename = void>
struct HasAddTooltipEntries : std::false_type
{
};
template <typename F>
struct HasAddTooltipEntries<
    F, std::void_t<decltype(std::declval<F&>().AddTooltipEntries(std::declval<std::vector<TooltipEntry>&>()))>>
    : std::true_type
{
};

} // namespace SliderHooks

template <typename View, typename Type, typename... Features>
class SliderComposer final : public View, public Features...
{
    static_assert(std::is_base_of_v<ISlider, View>, "a slider view derives from ISlider");
    static_assert(sizeof...(Features) >= 1 && sizeof...(Features) <= 3, "a type has one to three features");
    static_assert((std::is_base_of_v<SliderFeature, Features> && ...), "features derive from SliderFeature");

public:
    using ViewClass = View;
    using TypeTag = Type;

    // Builds, configures and answers the slider, which the caller owns. Throws what its steps throw.
    static ISlider* Create(XmlNode* node, const std::string& name, IMidiAssignmentManager* midi,
                           DeclarativeUI::XmlBuildContext& context)
    {
        DeclarativeUI::ParametersAttributes parameters(node, name, context);
        PutMainParameterFirst(parameters);
        ISliderAttribute record;
        ISlider::ParseSliderAttributes(node, context, record);
        // Owned until handed over: a later step that throws takes the slider down with its registrations.
        std::unique_ptr<SliderComposer> slider(
            new SliderComposer(name, record, ParameterGeneratorOf(context), parameters.ids));
        slider->ApplyParameterAttributes(node, name, midi, context, parameters);
        slider->View::ReadViewAttributes(node, context);
        (slider->template ReadFeatureAttributes<Features>(node, name, context, parameters), ...);
        slider->UpdateViewFromModel(parameters.ids.front());
        return slider.release();
    }

    // The composition's table, built on first use and shared by its sliders.
    static const DeclarativeUI::AttributeRegistry& GetCompositionRegistry()
    {
        static const DeclarativeUI::AttributeRegistry registry = [] {
            DeclarativeUI::AttributeRegistry table(View::kViewName, View::GetAttributeTable());
            table.AddAttribute("type", DeclarativeUI::AttributeValue(Type::kName));
            (AddFeatureAttributes<Features>(table), ...);
            return table;
        }();
        return registry;
    }

    SliderComposer(const std::string& name, const ISliderAttribute& record,
                   DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids)
        : View(name, record, generator, ids), Features()...
    {
    }
    ~SliderComposer() override = default;

    ISlider& GetSlider() override { return *this; }
    DeclarativeUI::SmartComponent& GetComponent() override { return *this; }

    void Draw(juce::Graphics& g) override
    {
        if (this->mDisplayState != 1)
            View::Draw(g);
        (PaintFeature<Features>(g), ...);
    }

    bool InterceptMouseEvent(std::int32_t kind, const juce::MouseEvent& event, std::int32_t& paramId) override
    {
        if (View::FeaturesInterceptMouse(event) && (InterceptFeature<Features>(kind, event, paramId) || ...))
            return true;
        return View::InterceptMouseEvent(kind, event, paramId);
    }

    float GetSensitivity(const juce::MouseEvent& event, std::int32_t paramId) override
    {
        float answer = kNoSensitivity;
        ((answer = answer == kNoSensitivity ? FeatureSensitivity<Features>(event, paramId) : answer), ...);
        return answer != kNoSensitivity ? answer : View::GetSensitivity(event, paramId);
    }

    ComputedValue ComputeNewValue(float value, float delta, std::int32_t paramId) override
    {
        ComputedValue answer;
        ((answer = answer.value == -1.0f ? FeatureValue<Features>(value, delta, paramId) : answer), ...);
        return answer.value != -1.0f ? answer : View::ComputeNewValue(value, delta, paramId);
    }

    void UpdateViewFromModel(std::int32_t paramId) override
    {
        View::UpdateViewFromModel(paramId);
        (UpdateFeature<Features>(paramId), ...);
    }

    void UpdateViewFromModelValue(std::int32_t paramId, float value) override
    {
        View::UpdateViewFromModelValue(paramId, value);
        (UpdateFeatureValue<Features>(paramId, value), ...);
    }

    void AddTooltipEntries(std::vector<DeclarativeUI::TooltipEntry>& entries) override
    {
        View::AddTooltipEntries(entries);
        (AddFeatureTooltipEntries<Features>(entries), ...);
        if (this->mLastMouseParamId == -1)
            return;
        for (DeclarativeUI::TooltipEntry& entry : entries)
            if (entry.id == this->mLastMouseParamId)
            {
                entry.flags = 1u;
                break;
            }
    }

    void OnParamIdChanged(std::size_t index, std::int32_t paramId) override { View::OnParamIdChanged(index, paramId); }

    const DeclarativeUI::AttributeRegistry& GetAttributeRegistry() const override { return GetCompositionRegistry(); }

private:
    static constexpr float kNoSensitivity = 1000.0f;

    template <typename F>
    static void AddFeatureAttributes(DeclarativeUI::AttributeRegistry& table)
    {
        if constexpr (SliderHooks::HasAddAttributes<F>::value)
            F::AddAttributes(table);
    }

    template <typename F>
    void ReadFeatureAttributes(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                               const DeclarativeUI::ParametersAttributes& parameters)
    {
        if constexpr (SliderHooks::HasReadAttributes<F>::value)
            F::ReadAttributes(node, name, context, parameters);
    }

    template <typename F>
    void PaintFeature(juce::Graphics& g)
    {
        if constexpr (SliderHooks::HasPaint<F>::value)
            F::Paint(g);
    }

    template <typename F>
    bool InterceptFeature(std::int32_t kind, const juce::MouseEvent& event, std::int32_t& paramId)
    {
        if constexpr (SliderHooks::HasInterceptMouseEvent<F>::value)
            return F::InterceptMouseEvent(kind, event, paramId);
        else
            return false;
    }

    template <typename F>
    float FeatureSensitivity(const juce::MouseEvent& event, std::int32_t paramId)
    {
        if constexpr (SliderHooks::HasGetSensitivity<F>::value)
            return F::GetSensitivity(event, paramId);
        else
            return kNoSensitivity;
    }

    template <typename F>
    ComputedValue FeatureValue(float value, float delta, std::int32_t paramId)
    {
        if constexpr (SliderHooks::HasComputeNewValue<F>::value)
            return F::ComputeNewValue(value, delta, paramId);
        else
            return ComputedValue{};
    }

    template <typename F>
    void UpdateFeature(std::int32_t paramId)
    {
        if constexpr (SliderHooks::HasUpdateViewFromModel<F>::value)
            F::UpdateViewFromModel(paramId);
    }

    template <typename F>
    void UpdateFeatureValue(std::int32_t paramId, float value)
    {
        if constexpr (SliderHooks::HasUpdateViewFromModelValue<F>::value)
            F::UpdateViewFromModelValue(paramId, value);
    }

    template <typename F>
    void AddFeatureTooltipEntries(std::vector<DeclarativeUI::TooltipEntry>& entries)
    {
        if constexpr (SliderHooks::HasAddTooltipEntries<F>::value)
            F::AddTooltipEntries(entries);
    }
};

} // namespace Velquin::JuceVelquinLib
