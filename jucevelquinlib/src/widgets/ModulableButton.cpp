/*
 * Implements a button with two jobs: it edits its own on/off value, or, while a modulation source
 * is assigned to it, switches that source's amount on and off. The bound list is positional:
 * value, amount, then an optional feedback parameter. Mouse handlers choose between the two jobs
 * by the assigned flag, while parameter updates return through UpdateViewFromModel, which
 * refreshes the view, the enabled state or the modulation signal. The feedback index decides
 * whether an unassigned button accepts clicks and which image and tooltip text it shows.
 */
#include "jucevelquinlib/src/widgets/ModulableButton.h"

#include "basictools/CException.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/ButtonLearn.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"
#include "jucevelquinlib/src/widgets/WidgetBuildSupport.h"

#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// These strings serve both as attribute names in Create and as image keys in Draw, so the two uses
// must stay in step.
constexpr char kAssignedOn[] = "img-assigned-on";
constexpr char kAssignedOff[] = "img-assigned-off";

// Called from the constructor's initialiser list, so a list that is too short throws before the
// base class reads an id from it.
std::int32_t FirstOfTwo(const std::vector<std::int32_t>& ids)
{
    if (ids.size() < 2)
        VTHROW("ModulableButton need a param for the on/off value and a param for the modulation.");
    return ids.front();
}

// An unbound entry fails the test, which lets the constructor use an entry without a null check
// once it has passed.
bool HasItems(const IParameterController* controller, std::int32_t count)
{
    return controller != nullptr && controller->IsDiscrete() != 0 && controller->GetNbDiscreteValues() == count;
}

} // namespace

ModulableButton* ModulableButton::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const ParametersAttributes parameters(node, name, context);
    const ToggleAttribute toggle = GetToggleAttribute(node, context);
    // The unique_ptr frees the button if a later attribute throws; ownership passes to the caller
    // only at the final release.
    auto button = std::make_unique<ModulableButton>(name, toggle.toggle, context.mBuilder, BoundIds(parameters));
    SetToggleAttributes(button.get(), toggle);
    // Bound to the whole list already: the attributes add the macro and the tooltip name.
    ParametersAttributes::ApplyTo(node, name, context, parameters, *button, false);
    MidiAssignable::Init(*button, context.mBuilder != nullptr ? context.mBuilder->GetMidiAssignmentManager() : nullptr,
                         button.get());
    button->SetButtonControlledAttributes(node, name, context);
    if (const XmlAttribute* colour = UIBuilderUtils::GetAttribute("mod-color", node, style))
        button->SetModulationColour(AColour::GetColourFromAttribute(colour, context));
    for (const char* key : {kAssignedOn, kAssignedOff})
        if (const XmlAttribute* image = UIBuilderUtils::GetAttribute(key, node, style))
        {
            const std::string file =
                ApplyStringAliases(std::string(image->value(), image->value_size()), context.mStringConstants);
            // An alias may expand to nothing, in which case no image is registered under the key.
            if (!file.empty())
                button->AddImage(key, file, true);
        }
    RegisterParamTooltip(button.get(), *button, context.mParamTooltipManager, parameters);
    return button.release();
}

ModulableButton::ModulableButton(const std::string& name, bool toggleMode, IParameterControllerGenerator* generator,
                                 const std::vector<std::int32_t>& ids)
    : ButtonControlled(name, toggleMode, generator, FirstOfTwo(ids))
{
    // The base constructor was given only the value's id. The entries are emptied and rebuilt from
    // the whole list so that positions 0, 1 and 2 match what Entry is asked for.
    ClearEntries();
    Init(ids);
    if (!HasItems(Entry(1), 2))
        VTHROW("ModulableButton: Mod Amount must be a On/Off parameter.");
    if (ids.size() >= 3)
    {
        mHasFeedback = true;
        if (!HasItems(Entry(2), 4))
            VTHROW("ModulableButton: Feedback param must have 4 discrete values: Off, Not Assigned Off, Note "
                   "Assigned On, and On.");
    }
    RegisterSignal<void(int)>("HasModulation", &mHasModulation);
    // A button built while a source drives the value starts disabled.
    if (mHasFeedback)
        mFeedbackIndex = Entry(2)->GetDiscreteIndex();
    FollowFeedback();
}

// Null stands for both a position beyond the list and an entry without a controller.
IParameterController* ModulableButton::Entry(std::size_t index)
{
    auto& entries = GetEntries();
    return index < entries.size() ? entries[index].controller.get() : nullptr;
}

float ModulableButton::AmountValue()
{
    IParameterController* amount = Entry(1);
    return amount != nullptr ? amount->GetValue() : 0.0f;
}

// Writes the opposite of the current amount, 1 when off and 0 when on, as an edit of its own.
// Without an amount controller the click has no effect.
void ModulableButton::ToggleModulation()
{
    IParameterController* amount = Entry(1);
    if (amount == nullptr)
        return;
    EditGestures gestures(*this, *this);
    gestures.WriteValue(amount->GetParamId(), AmountOn() ? 0.0f : 1.0f, true);
}

// With no assignment shown, feedback 1 or 2 disables the button and 0 or 3 enables it; while
// assigned it is enabled at any index, since clicks then change the amount and not the value.
void ModulableButton::FollowFeedback()
{
    // A source that controls the value takes the clicks away, unless the routing shows this destination.
    setEnabled(mAssigned || mFeedbackIndex == 0 || mFeedbackIndex == 3);
    repaint();
}

void ModulableButton::SetAssigned(bool assigned)
{
    if (assigned == mAssigned)
        return;
    // The flag must change before the update below, which signals the amount only while assigned.
    // Assigning with the amount on therefore emits 1; unassigning emits nothing there and a single
    // 0 at the end.
    mAssigned = assigned;
    if (IParameterController* amount = Entry(1))
        UpdateViewFromModel(amount->GetParamId());
    FollowFeedback();
    if (!mAssigned)
        mHasModulation(0);
}

void ModulableButton::UpdateViewFromModel(std::int32_t paramId)
{
    IParameterController* amount = Entry(1);
    IParameterController* feedback = mHasFeedback ? Entry(2) : nullptr;
    // If one parameter is bound as both value and amount, its updates go on to the base class, so
    // the button state still follows it.
    if (amount != nullptr && paramId == amount->GetParamId() && paramId != GetParamIdFromIdx(std::size_t{0}))
    {
        if (mAssigned)
        {
            mHasModulation(AmountOn() ? 1 : 0);
            repaint();
        }
        return;
    }
    if (feedback != nullptr && paramId == feedback->GetParamId())
    {
        const std::int32_t index = feedback->GetDiscreteIndex();
        // An unchanged index is ignored, which saves a needless enablement change and repaint.
        if (index != mFeedbackIndex)
        {
            mFeedbackIndex = index;
            FollowFeedback();
        }
        return;
    }
    ButtonControlled::UpdateViewFromModel(paramId);
}

// Runs at both press and release but toggles at just one of them. With click-on-down off, the
// press compares false with true and does nothing, and the release compares false with false and
// toggles. SmartComponent's handler is called in place of Button's, so the value parameter stays
// untouched.
void ModulableButton::PressWhileAssigned(const juce::MouseEvent& event, bool onDown)
{
    const juce::Component::BailOutChecker alive(this);
    if (GetClickOnMouseDown() == onDown)
        ToggleModulation();
    // The write can run listeners that delete this button, and the base handler must not be called
    // on it afterwards.
    if (alive.shouldBailOut())
        return;
    if (onDown)
        SmartComponent::mouseDown(event);
    else
        SmartComponent::mouseUp(event);
}

void ModulableButton::mouseDown(const juce::MouseEvent& event)
{
    GuardedCall(*this, "press", [&] {
        if (!isEnabled() || (getParentComponent() != nullptr && !getParentComponent()->isEnabled()))
            return;
        const juce::Component::BailOutChecker alive(this);
        // Selection comes before the assignment-mode test, so a press in that mode still picks the
        // parameter and then stops without changing a value.
        if (IParameterController* controller = Entry(0))
            controller->SelectForAssignment(event.mods.isRightButtonDown(), false);
        if (alive.shouldBailOut() || InAssignmentMode(*this))
            return;
        if (mAssigned)
        {
            PressWhileAssigned(event, true);
            return;
        }
        Button::mouseDown(event);
        if (!alive.shouldBailOut() && GetClickOnMouseDown())
            UpdateModelFromView();
    });
}

void ModulableButton::mouseUp(const juce::MouseEvent& event)
{
    GuardedCall(*this, "release", [&] {
        if (!isEnabled() || (getParentComponent() != nullptr && !getParentComponent()->isEnabled()))
            return;
        if (InAssignmentMode(*this))
            return;
        if (mAssigned)
        {
            PressWhileAssigned(event, false);
            return;
        }
        const juce::Component::BailOutChecker alive(this);
        Button::mouseUp(event);
        // A toggle button that acts on the press has already written its value there, and a second
        // write is skipped. A non-toggle button with click-on-down writes at both ends, so the
        // release is recorded too; with click-on-down off, the release is the only write.
        if (!alive.shouldBailOut() && !(mToggleMode && GetClickOnMouseDown()))
            UpdateModelFromView();
    });
}

void ModulableButton::Draw(juce::Graphics& g)
{
    juce::Image image;
    // While a source drives the value, the picture comes from the feedback and not from the
    // button's own state.
    if (mFeedbackIndex == 2)
        image = GetImage(kAssignedOn);
    else if (mFeedbackIndex == 1)
        image = GetImage(kAssignedOff);
    else
        image = GetStateImage(mState);
    DrawImages(g, image);
    // Painted after the image so that the modulation colour lies on top of it; the learn overlay
    // follows and covers both.
    if (mAssigned && AmountOn())
    {
        DrawBackground(g, false, IsHovered(), mModulationColour, false);
        DrawBorder(g);
    }
    if (const MidiAssignable* hook = CurrentLearnHook(*this))
        PaintButtonLearnOverlay(g, *hook, image, getWidth(), getHeight());
}

void ModulableButton::AddTooltipEntries(std::vector<TooltipEntry>& entries)
{
    entries.clear();
    // The driven state is reported from the feedback index, not from the value parameter. Index 2
    // without an assignment reads "On (Controlled by an ASSIGN source)"; once assigned, it reads
    // just "On".
    if (mFeedbackIndex == 1 || mFeedbackIndex == 2)
    {
        TooltipEntry entry;
        IParameterController* value = Entry(0);
        entry.id = value != nullptr ? value->GetParamId() : -1;
        entry.name = GetDisplayName(-1);
        entry.text = std::string(mFeedbackIndex == 2 ? "On" : "Off")
                     + (mAssigned ? "" : " (Controlled by an ASSIGN source)");
        entry.colour = 0x00FFFFFFu;
        entries.push_back(std::move(entry));
    }
    else
        IViewControlled::AddTooltipEntries(entries);
    if (!mAssigned)
        return;
    // While assigned, the amount gets a line of its own after the value, because it is what a
    // click will change.
    if (IParameterController* amount = Entry(1))
    {
        TooltipEntry entry;
        entry.id = amount->GetParamId();
        entry.name = amount->GetDisplayName();
        entry.text = AmountOn() ? "On" : "Off";
        entries.push_back(std::move(entry));
    }
}

} // namespace Velquin::JuceVelquinLib
