/*
 * Turns clicks into steps of a discrete parameter. The two mouse handlers set the pressed look and
 * call StepParameter on the press or on the release, as GetClickOnMouseDown() decides.
 * StepParameter converts the controller's 0..1 value to an item index, moves it, and writes it
 * back as one edit. Calls out of the button may delete it, so the handlers test a BailOutChecker
 * before they touch members again.
 */
#include "jucevelquinlib/src/widgets/CircularButton.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/ButtonLearn.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

CircularButton::CircularButton(const std::string& name, IParameterControllerGenerator* generator,
                               std::int32_t paramId, std::int32_t step, bool wrap)
    : Button(name, false), IViewControlled(generator, paramId, this), mStep(step), mWrap(wrap)
{
}

CircularButton::~CircularButton()
{
    // Runs in the destructor body, while both base classes still exist.
    ClearEntries();
}

CircularButton* CircularButton::Create(XmlNode* node, const std::string& name, IMidiAssignmentManager* manager,
                                       XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    const ToggleAttribute toggle = GetToggleAttribute(node, context);
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const std::int32_t step = UIBuilderUtils::GetOptionalIntAttribute("step", node, style, 1, context);
    const XmlAttribute* wrapAttribute = UIBuilderUtils::GetAttribute("wrap", node, style);
    // A missing attribute means wrap, so only an explicit false value selects clamping.
    const bool wrap =
        wrapAttribute == nullptr || GetBoolAttributeWithConstants(wrapAttribute, "wrap", context.mNumberConstants);

    // Held by a unique_ptr until the end, so an exception from a later setup call frees the
    // button.
    auto button = std::make_unique<CircularButton>(name, context.mBuilder, parameters.id, step, wrap);
    SetToggleAttributes(button.get(), toggle);
    ParametersAttributes::ApplyTo(node, name, context, parameters, *button, true);
    MidiAssignable::Init(*button, manager, button.get());
    RegisterParamTooltip(button.get(), *button, context.mParamTooltipManager, parameters);
    return button.release();
}

void CircularButton::StepParameter()
{
    IParameterController* controller = GetParameterController(-1);
    const std::int32_t id = controller->GetParamId();
    const std::int32_t n = controller->GetNbDiscreteValues();
    if (n < 1)
    {
        VLOG(LogChannel::kParam, CLog::kError, "Parameter is not discrete for circular button");
        return;
    }
    // The value maps to index floor(n * value). With 4 items, 0.667 gives 2, while 1.0 gives 4 and
    // is clamped to 3.
    const float current = std::clamp(controller->GetValue(), 0.0f, 1.0f);
    // In 64 bits: a step near the int range must not overflow before the wrap.
    std::int64_t index =
        static_cast<std::int64_t>(std::clamp(static_cast<std::int32_t>(static_cast<float>(n) * current), 0, n - 1))
        + mStep;
    if (mWrap)
    {
        // The remainder keeps the dividend's sign, so a step back from 0 needs the correction:
        // with 4 items, -1 % 4 is -1, then 3.
        index %= n;
        if (index < 0)
            index += n;
    }
    else
        index = std::clamp<std::int64_t>(index, 0, n - 1);
    // Items are spread over 0..1 with the last one at exactly 1. A single item would divide by
    // zero, hence the fixed 0.
    const float value = n == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(n - 1);
    const juce::Component::BailOutChecker alive(this);
    controller->BeginEdit();
    SetValueOnActive(value, true);
    controller->EndEdit();
    if (!alive.shouldBailOut() && mParameterValueChangedWithParamId)
        (*mParameterValueChangedWithParamId)(id, value);
}

void CircularButton::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    const juce::Component::BailOutChecker alive(this);
    GetParameterController(-1)
        ->SelectForAssignment(event.mods.isRightButtonDown(), false);
    // In an assignment mode the press only selects the parameter; it neither shows the pressed
    // look nor steps.
    if (alive.shouldBailOut() || InAssignmentMode(*this))
        return;
    Button::SetToggleState(true);
    if (!alive.shouldBailOut() && GetClickOnMouseDown())
        StepParameter();
    // Names SmartComponent explicitly, so a handler in Button is passed over.
    if (!alive.shouldBailOut())
        SmartComponent::mouseDown(event);
}

void CircularButton::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled() || InAssignmentMode(*this))
        return;
    const juce::Component::BailOutChecker alive(this);
    Button::SetToggleState(false);
    // The complement of the test in mouseDown, so one press and release gives one step.
    if (!alive.shouldBailOut() && !GetClickOnMouseDown())
        StepParameter();
    if (!alive.shouldBailOut())
        SmartComponent::mouseUp(event);
}

void CircularButton::Draw(juce::Graphics& g)
{
    const juce::Image image = GetStateImage(mState);
    DrawImages(g, image);
    // Painted after the state image so that the overlay lies on top of it.
    if (const MidiAssignable* hook = CurrentLearnHook(*this))
        PaintButtonLearnOverlay(g, *hook, image, getWidth(), getHeight());
}

} // namespace Velquin::JuceVelquinLib
