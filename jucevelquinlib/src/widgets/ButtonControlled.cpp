/*
 * Keeps a button's state and one parameter in step, in both directions. A click goes through
 * Button and ends in UpdateModelFromView, which writes the on or off value; a parameter reading
 * arrives in UpdateViewFromModel, which sets the state through Button::SetToggleState and so does
 * not come back as a write. The fade timer follows the same read-only path. While an assignment
 * mode is on, clicks pick the parameter instead of flipping the state. Creation reads the
 * attributes first, then completes the binding, the learn hook and the tooltip.
 */
#include "jucevelquinlib/src/widgets/ButtonControlled.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "basictools/math/ArithmeticExpression.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/ButtonLearn.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kLocation[] = "Velquin::JuceVelquinLib::ButtonControlled::SetButtonControlledAttributes";

// "automatic-reset-ms" as string-to-int reads it: blanks, a sign, digits, the rest ignored.
std::int32_t ResetTime(const std::string& text)
{
    const NumberPrefix<double> prefix = ParseNumberPrefix<double>(text);
    if (prefix.length == 0 || std::isnan(prefix.value))
        throw std::invalid_argument("invalid stoi argument");
    // The fraction is cut toward zero, 250.9 giving 250. The range is tested on the double because
    // casting one that does not fit an int32 is undefined.
    const double value = std::trunc(prefix.value);
    if (prefix.outOfRange || value < std::numeric_limits<std::int32_t>::min()
        || value > std::numeric_limits<std::int32_t>::max())
        throw std::out_of_range("stoi argument out of range");
    return static_cast<std::int32_t>(value);
}

// The step of a normalised value among n items.
std::int32_t StepOf(float value, std::int32_t n)
{
    // Without items the upper bound below would be -1, under the lower one, which std::clamp does
    // not allow.
    if (n <= 0)
        return 0;
    // With n = 4, 0.5 gives step 2, and 1.0 gives 4, held to the last step 3. A value made as k /
    // (n - 1) comes back as k: 1/3 * 4 = 1.33 gives 1.
    return std::clamp(static_cast<std::int32_t>(static_cast<float>(n) * value), 0, n - 1);
}

} // namespace

// One step of the fade, re-armed by hand because the interval varies. For 100 ms there are 10
// steps: from a start alpha of 1 the ticks give 0.9, 0.8 and so on, and the sixth, at 0.4, shows
// the button off. A start alpha of 0 shows it off on the first tick.
void ButtonTimerReset::timerCallback()
{
    if (mOwner == nullptr)
        return;
    stopTimer();
    const float steps = std::ceil(0.1f * static_cast<float>(mResetTime));
    const float alpha = static_cast<float>(mStepsLeft - 1) * mStartAlpha / steps;
    mOwner->setAlpha(alpha);
    if (mStepsLeft > 1)
    {
        // The difference can be zero or negative on the first tick (100 - 10 * 10 = 0), so the
        // interval is raised to at least 1 ms below.
        const int interval = std::min(10, mResetTime - 10 * mStepsLeft);
        --mStepsLeft;
        startTimer(std::max(1, interval));
    }
    if (alpha < 0.5f)
    {
        // The qualified call skips ButtonControlled's override, which would write the parameter.
        // The alpha returns to 1 so that the off look is drawn opaque.
        mOwner->Button::SetToggleState(false);
        mOwner->setAlpha(1.0f);
    }
}

ButtonControlled::ButtonControlled(const std::string& name, bool toggleMode, IParameterControllerGenerator* generator,
                                   std::int32_t paramId)
    : Button(name, toggleMode), IViewControlled(generator, paramId, this), mTimer(this)
{
}

ButtonControlled::~ButtonControlled()
{
    // Stopped first, so that no tick reaches a button being torn down.
    mTimer.stopTimer();
    ClearEntries();
}

ButtonControlled* ButtonControlled::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    // Both records are read before the button exists because its constructor needs the parameter
    // id and the toggle mode.
    const ParametersAttributes parameters(node, name, context);
    const ToggleAttribute toggle = GetToggleAttribute(node, context);
    // Held by the smart pointer until the completion step is through: an exception there frees the
    // button, and on success the caller receives ownership.
    std::unique_ptr<ButtonControlled> button(
        new ButtonControlled(name, toggle.toggle, context.mBuilder, parameters.id));
    Create(button.get(), node, name, context.mBuilder != nullptr ? context.mBuilder->GetMidiAssignmentManager() : nullptr,
           context, toggle, parameters);
    return button.release();
}

void ButtonControlled::Create(ButtonControlled* button, XmlNode* node, const std::string& name,
                              IMidiAssignmentManager* manager, XmlBuildContext& context, const ToggleAttribute& toggle,
                              const ParametersAttributes& parameters)
{
    SetToggleAttributes(button, toggle);
    if (WantsIcon(node, context))
        button->SetTextAttributes(GetIconAttribute(node, context));
    // Comes before ApplyTo so that the inversion, the on and off values and the reset time are set
    // when the binding is completed; mMidiCcDisplay, tested below, is set here too.
    button->SetButtonControlledAttributes(node, name, context);
    ParametersAttributes::ApplyTo(node, name, context, parameters, *button, true);
    MidiAssignable::Init(*button, manager, button);
    if (button->mMidiCcDisplay)
        if (MidiAssignable* hook = CurrentLearnHook(*button))
            if (juce::Label* label = hook->GetCCLabel())
            {
                // The flag is set before the hook is handed its own CC and channel again, so that
                // SetAssignedCC runs with the owner as the place of display and the separate label
                // hidden.
                hook->mShowCCOnOwner = true;
                label->setVisible(false);
                hook->SetAssignedCC(hook->mCC, hook->mChannel);
            }
    RegisterParamTooltip(button, *button, context.mParamTooltipManager, parameters);
}

void ButtonControlled::SetButtonControlledAttributes(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const auto attribute = [&](const char* attr) { return UIBuilderUtils::GetAttribute(attr, node, style); };
    const auto text = [](const XmlAttribute* a) { return std::string(a->value(), a->value_size()); };
    // Values are arithmetic expressions over the number constants, so "1/3" or a named constant
    // will do as well as a plain number.
    const auto number = [&](const XmlAttribute* a) {
        return static_cast<float>(ArithmeticExpression::evaluate(text(a), context.mNumberConstants));
    };
    const std::string prefix = "buttoncontrolled " + name + ": ";

    if (const XmlAttribute* a = attribute("invert"))
    {
        mInvert = GetBoolAttribute(a, "invert");
        // Inversion changes what the current reading looks like, so the view is refreshed at once;
        // the on and off values still hold their defaults here.
        UpdateViewFromModel(-1);
    }
    if (const XmlAttribute* a = attribute("automatic-reset-ms"))
    {
        mTimer.mResetTime = ResetTime(text(a));
        if (context.mRecordUsedNames)
            context.mUsedNames.insert(std::string(node->name(), node->name_size()) + "_automatic-reset-ms");
    }

    // "state-<which>-value" or "state-<which>-discrete-value", never both.
    const auto readValue = [&](const std::string& which, float& value, const char* nonDiscreteEnd) {
        const std::string plain = "state-" + which + "-value";
        const std::string discrete = "state-" + which + "-discrete-value";
        const XmlAttribute* plainAttribute = attribute(plain.c_str());
        const XmlAttribute* discreteAttribute = attribute(discrete.c_str());
        if (plainAttribute != nullptr && discreteAttribute != nullptr)
            throw CException(prefix + plain + " and " + discrete + " are exclusive.", kLocation, __LINE__);
        if (plainAttribute != nullptr)
            value = number(plainAttribute);
        if (discreteAttribute == nullptr)
            return;
        // A step number only has a meaning against a known step count, so a missing controller is
        // refused just like a continuous parameter.
        IParameterController* controller = GetParameterController(-1);
        if (controller == nullptr || controller->IsDiscrete() == 0)
            throw CException(prefix + "can't use " + discrete + " with non-discrete parameter" + nonDiscreteEnd
                                 + (controller != nullptr ? controller->GetName() : std::string()),
                             kLocation, __LINE__);
        const std::int32_t n = controller->GetNbDiscreteValues();
        const auto k = static_cast<std::int32_t>(number(discreteAttribute));
        if (k >= n)
            throw CException(prefix + "using " + discrete + "=\"" + FormatNumber(k, NumberFormat::kFixed, 0) + "\" but param has "
                                 + FormatNumber(n, NumberFormat::kFixed, 0) + " discrete values.",
                             kLocation, __LINE__);
        // Step 2 of 5 becomes 2 / 4 = 0.5. A single-step parameter takes 0, since n - 1 would
        // divide by zero.
        value = n == 1 ? 0.0f : static_cast<float>(k) / static_cast<float>(n - 1);
    };
    readValue("on", mOnValue, ".");
    readValue("off", mOffValue, " ");
    if (const XmlAttribute* a = attribute("midi-only"))
        mMidiOnly = GetBoolAttribute(a, "midi-only");
    if (const XmlAttribute* a = attribute("midi-cc-display"))
        mMidiCcDisplay = GetBoolAttribute(a, "midi-cc-display");
}

void ButtonControlled::UpdateViewFromModel(std::int32_t)
{
    IParameterController* controller = GetParameterController(-1);
    if (controller == nullptr)
        return;
    const float value = std::clamp(controller->GetValue(), 0.0f, 1.0f);
    // A continuous parameter is on at anything above 0, whatever mOnValue holds. A discrete one is
    // on only at the step of mOnValue: with 3 steps and an on value of 0.5 (step 1), a reading of
    // 1.0 (step 2) is off.
    bool on = value > 0.0f;
    if (controller->IsDiscrete() != 0)
    {
        const std::int32_t n = controller->GetNbDiscreteValues();
        on = StepOf(value, n) == StepOf(mOnValue, n);
    }
    // Emitted before the state is set, so a listener that asks the button still gets the old
    // state.
    if (on != mState && mParameterValueChanged)
        (*mParameterValueChanged)(static_cast<double>(value));
    const bool state = on != mInvert;
    if (state)
    {
        // Button's own setter is called, not the override, so showing a reading never writes it
        // back.
        Button::SetToggleState(true);
        // A fade cut short must not leave the button half transparent.
        if (mTimer.isTimerRunning())
            setAlpha(1.0f);
        mTimer.stopTimer();
    }
    else if (mTimer.mResetTime > 0)
    {
        // Restarts the fade from full alpha, leaving the on look in place meanwhile. Steps are
        // rounded up: 25 ms gives (25 + 9) / 10 = 3. If the button is already off, the start alpha
        // of 0 ends the fade at the first tick.
        mTimer.stopTimer();
        mTimer.mStepsLeft = (mTimer.mResetTime + 9) / 10;
        mTimer.mStartAlpha = mState ? 1.0f : 0.0f;
        setAlpha(1.0f);
        mTimer.startTimer(std::min(mTimer.mResetTime, 10));
    }
    else
        Button::SetToggleState(false);
}

void ButtonControlled::UpdateModelFromView()
{
    IParameterController* controller = GetParameterController(-1);
    if (controller == nullptr)
        return;
    const std::int32_t id = controller->GetParamId();
    // Inversion swaps the two values: an inverted button that is on writes mOffValue.
    const float target = (mState != mInvert) ? mOnValue : mOffValue;
    const float current = std::clamp(controller->GetValue(), 0.0f, 1.0f);
    // An equal value opens no gesture and emits no signal, which makes repeated calls for the same
    // state harmless.
    if (current == target)
        return;
    if (!mMidiOnly)
    {
        controller->BeginEdit();
        SetValueOnActive(target, true);
        controller->EndEdit();
    }
    // Reached with "midi-only" too, where it is the sole report of the click.
    if (mParameterValueChangedWithParamId)
        (*mParameterValueChangedWithParamId)(id, mState ? mOnValue : mOffValue);
}

void ButtonControlled::SetToggleState(bool state, bool notify)
{
    // Listeners told by the base call may delete the button, so the checker is asked before any
    // member is touched again. The base goes first because the value written is derived from
    // mState.
    const juce::Component::BailOutChecker alive(this);
    Button::SetToggleState(state, notify);
    if (!alive.shouldBailOut())
        UpdateModelFromView();
}

void ButtonControlled::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    const juce::Component::BailOutChecker alive(this);
    // Selection comes before the mode test, so in an assignment mode the click still picks this
    // parameter but does not flip the button.
    if (IParameterController* controller = GetParameterController(-1))
        controller->SelectForAssignment(event.mods.isRightButtonDown(), false);
    if (alive.shouldBailOut() || InAssignmentMode(*this))
        return;
    Button::mouseDown(event);
    // When clicks act on the press, the state has already changed here and is written without
    // waiting for the release.
    if (!alive.shouldBailOut() && GetClickOnMouseDown())
        UpdateModelFromView();
}

void ButtonControlled::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    if (InAssignmentMode(*this))
        return;
    const juce::Component::BailOutChecker alive(this);
    Button::mouseUp(event);
    // A toggle that acts on the press was written in mouseDown. A monostable button changes again
    // on release, so it must write here even when it acts on the press.
    if (!alive.shouldBailOut() && !(mToggleMode && GetClickOnMouseDown()))
        UpdateModelFromView();
}

void ButtonControlled::UpdateAfterChildrenLoading()
{
    Button::UpdateAfterChildrenLoading();
    // Shows the parameter again now that the on and off values have been read and the base has
    // finished loading.
    UpdateViewFromModel(-1);
}

void ButtonControlled::Draw(juce::Graphics& g)
{
    // Fetched once and used twice: as the button's look and as the shape of the learn overlay.
    const juce::Image image = GetStateImage(mState);
    DrawImages(g, image);
    const MidiAssignable* hook = CurrentLearnHook(*this);
    if (hook == nullptr)
        return;
    if (!mMidiCcDisplay)
    {
        PaintButtonLearnOverlay(g, *hook, image, getWidth(), getHeight());
        return;
    }
    // The CC shows on the button itself: an outline, blue-violet while it is the learn target.
    IParameterController* controller = GetParameterController(-1);
    if (controller != nullptr && controller->IsSelectedForAssignment() && hook->mShowCCOnOwner && hook->mMidiLearnOn)
        g.setColour(juce::Colour(MidiAssignable::kLearnUnassigned));
    // The inset of 1 keeps the 2 pixel stroke inside the component: at width 40 the line runs from
    // 1 to 39 and covers 0 to 40.
    g.drawRoundedRectangle(1.0f, 1.0f, static_cast<float>(getWidth()) - 2.0f, static_cast<float>(getHeight()) - 2.0f,
                           1.0f, 2.0f);
}

const DeclarativeUI::AttributeRegistry& ButtonControlled::GetAttributeRegistry() const
{
    // Its attributes are read at creation only: the button's, under its own name.
    static const DeclarativeUI::AttributeRegistry registry("buttoncontrolled", GetButtonRegistry());
    return registry;
}

} // namespace Velquin::JuceVelquinLib
