#include "jucevelquinlib/src/widgets/DoubleSlider.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Midi/GUI/MidiAssignable.h"

#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kOffsetError[] = "The slider attribute discrete-value-offset can be used only for discrete parameters.";

} // namespace

DoubleSlider* DoubleSlider::Create(XmlNode* element, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(element, name, context);
    const SSliderAttribute record = GetSliderAttribute(element, context);
    auto slider = std::make_unique<DoubleSlider>(name, record, context.mBuilder, parameters.id);

    if (!record.image.empty())
    {
        if (record.imageCount < 2)
        {
            if (!slider->AddImage(kImageKey, record.image, true))
                VTHROW("Can't find image " + record.image + " for double slider " + name);
        }
        else if (!slider->SetImage(kImageKey, record.image))
            VTHROW("Can't find image strip " + record.image + " for double slider " + name);
    }
    slider->SetSizeFromImage(kImageKey);

    ParametersAttributes::ApplyTo(element, name, context, parameters, *slider, true);
    // Checked here for every parameter: selecting one later happens inside mouse handlers.
    if (record.discreteValueOffset != 0)
        for (const ParamControllerEntry& entry : slider->GetEntries())
            if (entry.controller && entry.controller->IsDiscrete() == 0)
                VTHROW(kOffsetError);
    slider->SelectParam(0);
    MidiAssignable::Init(*slider, context.mBuilder != nullptr ? context.mBuilder->GetMidiAssignmentManager() : nullptr,
                         slider.get());
    RegisterParamTooltip(slider.get(), *slider, context.mParamTooltipManager, parameters);
    return slider.release();
}

void DoubleSlider::SelectParam(std::int32_t n)
{
    if (n < 0 || static_cast<std::size_t>(n) >= GetEntries().size())
        n = 0;
    SelectParamIndex(n);
    IParameterController* controller = GetParameterController(-1);
    SetDiscreteCount(controller->IsDiscrete() != 0 ? controller->GetNbDiscreteValues() : -1);
}

float DoubleSlider::GetDragSensitivity(const juce::MouseEvent& event)
{
    // Ctrl is the fine-tune modifier here; without it the slider's own rules do not apply.
    if (event.mods.isCtrlDown())
        return Slider::GetDragSensitivity(event);
    SetFineTuneActive(false);
    return 250.0f;
}

void DoubleSlider::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    // A gesture already open (the second press of a double click) stays on its parameter.
    if (!IsEditOpen())
    {
        if (event.mods.isRightButtonDown())
        {
            GetParameterController(-1)->SelectForAssignment(true, false);
            SelectParam(1);
        }
        if (event.mods.isShiftDown())
        {
            SelectParam(1);
            GetParameterController(-1)->SelectForAssignment(event.mods.isRightButtonDown(), false);
        }
    }
    Slider::mouseDown(event);
}

void DoubleSlider::mouseUp(const juce::MouseEvent& event)
{
    // The gesture ends on the parameter it began on, whatever the modifiers are now.
    if (event.mods.isRightButtonDown())
        GetParameterController(-1)->SelectForAssignment(true, false);
    Slider::mouseUp(event);
    SelectParam(0);
}

void DoubleSlider::mouseDoubleClick(const juce::MouseEvent&)
{
    if (!isEnabled())
        return;
    // Both parameters go back to their defaults, each inside an edit gesture; the one whose gesture the
    // second press opened is set inside it.
    const std::int32_t open = IsEditOpen() ? GetCurrentIndex() : -1;
    auto& entries = GetEntries();
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        IParameterController* controller = entries[i].controller.get();
        if (controller == nullptr)
            continue;
        const bool own = static_cast<std::int32_t>(i) != open;
        if (own)
            controller->BeginEdit();
        controller->SetValue(controller->GetDefaultValue(), true);
        if (own)
            controller->EndEdit();
    }
}

} // namespace Velquin::JuceVelquinLib
