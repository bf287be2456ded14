/*
 * Lets the mouse draw values across a row of child sliders, one per step, and paints the playing
 * position, accents, links and active length with them. Parameter changes come in through Refresh,
 * which reads all values again, recolours and resizes the steps and repaints. Mouse events reach
 * the sequencer as a listener on its children; they are converted to its own coordinates and
 * ApplyEdit writes the values through SetStepValue. A press opens an undo step and slider edits,
 * and CancelPress closes both however the press ends. The children must be loaded before any of
 * this works, since UpdateAfterChildrenLoading attaches the listeners and records the base widths.
 */
#include "jucevelquinlib/src/widgets/StepSequencer.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Midi/GUI/MidiAssignable.h"
#include "jucevelquinlib/src/widgets/CableEndpoints.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"
#include "jucevelquinlib/src/widgets/Slider.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

// ---- Creation ----

StepSequencerAttributes StepSequencer::GetStepSequencerAttributes(const XmlNode* node, XmlBuildContext& context)
{
    const XmlNode* style = StyleNodeOf(node, context);
    const auto find = [&](const char* name) { return UIBuilderUtils::GetAttribute(name, node, style); };
    // Takes the length from value_size instead of relying on a terminating zero. The attribute
    // must not be null, so callers test it first.
    const auto text = [](const XmlAttribute* a) { return std::string(a->value(), a->value_size()); };
    const auto flag = [&](const char* name, bool fallback) {
        const XmlAttribute* a = find(name);
        return a != nullptr ? GetBoolAttribute(a, name) : fallback;
    };
    StepSequencerAttributes attributes;
    if (const XmlAttribute* a = find("accent-color"))
        attributes.accentColour = AColour::ResolveColour(context, text(a));
    if (const XmlAttribute* a = find("current-color"))
        attributes.currentColour = AColour::ResolveColour(context, text(a));
    // The axis falls back to the current-step colour, so that colour has to be resolved before
    // this line.
    const XmlAttribute* axis = find("axis-color");
    attributes.axisColour = axis != nullptr ? AColour::ResolveColour(context, text(axis)) : attributes.currentColour;
    // A missing max-step yields 0, which the constructor refuses, so the attribute is in effect
    // required. A missing min-step yields a valid 0.
    attributes.maxStep = AtoiAttribute(find("max-step"), 0);
    attributes.minStep = AtoiAttribute(find("min-step"), 0);
    attributes.link = flag("link", true);
    attributes.accent = flag("accent", true);
    attributes.glowOnAxis = flag("glow-on-axis", false);
    attributes.drawGradient = flag("draw-gradient", true);
    // The alpha is looked up just when a gradient is to be drawn; otherwise the default of the
    // attributes struct remains.
    if (attributes.drawGradient)
        if (const XmlAttribute* a = find("gradient-alpha"))
            attributes.gradientAlpha = static_cast<float>(ParseLeadingDouble(text(a)));
    attributes.uniformStepsColour = flag("uniform-steps-color", false);
    return attributes;
}

StepSequencer* StepSequencer::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    // As with the status bars, a single id is turned into a list of one. The constructor then
    // checks that the list is long enough.
    std::vector<std::int32_t> ids = parameters.ids;
    if (ids.empty() && parameters.id != -1)
        ids.push_back(parameters.id);
    const StepSequencerAttributes attributes = GetStepSequencerAttributes(node, context);
    auto sequencer = std::make_unique<StepSequencer>(name, attributes, context.mBuilder, ids);
    // The builder may be null here, in which case the MIDI setup receives a null manager.
    MidiAssignable::Init(*sequencer, context.mBuilder != nullptr ? context.mBuilder->GetMidiAssignmentManager() : nullptr,
                         sequencer.get());
    RegisterParamTooltip(sequencer.get(), *sequencer, context.mParamTooltipManager, parameters);
    // Ownership passes to the caller at this point; until then an exception destroys the
    // sequencer.
    return sequencer.release();
}

StepSequencer::StepSequencer(const std::string& name, const StepSequencerAttributes& attributes,
                             IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids)
    : SmartComponent(name), IViewControlled(generator, ids, this), ISmartComponentListener(name),
      mMaxStep(attributes.maxStep), mMinStep(attributes.minStep), mParamIds(ids),
      mAccentColour(attributes.accentColour), mCurrentColour(attributes.currentColour),
      mInactiveColour(juce::Colour(0x00000000u)), mAxisColour(attributes.axisColour),
      mGradientAlpha(attributes.gradientAlpha), mDrawGradient(attributes.drawGradient),
      mGlowOnAxis(attributes.glowOnAxis), mUniformStepsColour(attributes.uniformStepsColour),
      mLink(attributes.link), mAccent(attributes.accent)
{
    // Signed: a negative count is no count of steps either.
    if (mMaxStep < 2)
        VTHROW("Invalid number of steps, must be at least 2");
    if (mMinStep < 0 || mMinStep > mMaxStep)
        VTHROW("Invalid min-step " + DecimalText(mMinStep) + ", must be between 0 and max-step " +
               DecimalText(mMaxStep));
    const auto steps = static_cast<std::size_t>(mMaxStep);
    // Accents follow the links, or the position parameter when there are no links.
    mFirstLinkParamIndex = 2;
    // The id list holds two leading entries, then one link per step, then one accent per step,
    // with a disabled block left out altogether. For 16 steps with both, links start at 2, accents
    // at 18, and 34 ids are needed; without links the accents start at 2 and 18 ids are enough.
    mFirstAccentParamIndex = mLink ? 2 + steps : 2;
    const std::size_t needed = 2 + (mLink ? steps : 0) + (mAccent ? steps : 0);
    if (mParamIds.size() < needed)
        VTHROW("Sequencer parameter list too short: " + DecimalText(static_cast<std::int64_t>(mParamIds.size())) +
               " parameters for " + DecimalText(static_cast<std::int64_t>(needed)));
    // The vectors get one entry per step if their feature is on and stay empty otherwise, which is
    // why later code checks the index as well as the flag.
    for (std::size_t i = 0; i < steps; ++i)
    {
        if (mLink)
            mLinkValues.push_back(ParamValue(mFirstLinkParamIndex + i));
        if (mAccent)
            mAccentValues.push_back(ParamValue(mFirstAccentParamIndex + i));
    }
    // These are starting values, with 0 for an unbound parameter. The first Refresh replaces them
    // with steps computed from the normalized values.
    IParameterController* position = FindBoundController(*this, mParamIds[mPositionParamIndex]);
    IParameterController* length = FindBoundController(*this, mParamIds[mLengthParamIndex]);
    mCurrentStep = position != nullptr ? position->GetDiscreteIndex() : 0;
    mActiveSteps = length != nullptr ? length->GetDiscreteIndex() : 0;
    RegisterSlot<void(int)>("SelectCurrentTool", [this](int tool) { SelectCurrentTool(tool); });
    RegisterSlot<void()>("EraseAll", [this] { GuardedCall(*this, "EraseAll", [this] { EraseAll(); }); });
    RegisterSlot<void()>("Randomize", [this] { GuardedCall(*this, "Randomize", [this] { Randomize(); }); });
}

// The press is ended first, so that slider edits and the undo step are closed before the sequencer
// lets go of its children.
StepSequencer::~StepSequencer()
{
    CancelPress();
    DetachChildren();
    ClearEntries();
}

void StepSequencer::DetachChildren()
{
    for (auto& child : mListenedChildren)
        if (child != nullptr)
            child->RemoveListener(this);
    mListenedChildren.clear();
}

// ---- Children ----

void StepSequencer::UpdateAfterChildrenLoading()
{
    // A rebuild cuts a press; the old children are forgotten.
    CancelPress();
    // Each step parameter is matched to a child by index, so a differing number of children is
    // refused rather than partly used.
    const std::size_t count = GetOwnedChildCount();
    if (count != static_cast<std::size_t>(mMaxStep))
        VTHROW("Incompatible number of steps and sliders in sequencer");
    SmartComponent* first = GetOwnedChild(0);
    // The same first step again has been recoloured since: its colours were taken the first time.
    if (mListenedChildren.empty() || mListenedChildren.front() != first)
    {
        mStepBackgroundColour = first->GetAttribute("bg-color").ToColour();
        mStepColour = first->GetForegroundFill();
        mInactiveColour = first->GetDisableColour();
    }
    // Listeners are removed before the loop adds them, so a child that survives a reload is not
    // registered twice.
    DetachChildren();
    mBaseWidths.clear();
    for (std::size_t i = 0; i < count; ++i)
    {
        SmartComponent* child = GetOwnedChild(i);
        child->AddListener(this);
        mListenedChildren.emplace_back(child);
        if (mLink)
            mBaseWidths.push_back(child->getWidth());
    }
    // Dragging starts out with the sequencer; the sliders get their own drag back just for a
    // ctrl-press.
    SetSlidersHandleMouse(false);
    Refresh();
}

void StepSequencer::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    if (!mLink || GetOwnedChildCount() == 0)
        return;
    // The widths are taken after the base class has laid out the children and before UpdateSteps
    // stretches the linked ones. In the other order a stretched width would be stored as the base,
    // and removing the link could not shrink the step again.
    mBaseWidths.clear();
    for (std::size_t i = 0; i < GetOwnedChildCount(); ++i)
        mBaseWidths.push_back(GetOwnedChild(i)->getWidth());
    UpdateSteps();
}

// Returns null for a step out of range and for a child that is not a Slider, so callers must check
// the result.
Slider* StepSequencer::SliderAt(std::size_t step) const
{
    if (step >= static_cast<std::size_t>(mMaxStep) || step >= GetOwnedChildCount())
        return nullptr;
    return dynamic_cast<Slider*>(GetOwnedChild(step));
}

void StepSequencer::SetSlidersHandleMouse(bool on)
{
    for (std::size_t i = 0; i < GetOwnedChildCount(); ++i)
        if (auto* slider = dynamic_cast<Slider*>(GetOwnedChild(i)))
        {
            slider->SetIgnoreOwnDrag(!on);
            // Never unbounded: a ctrl-press switches the drags on after the press, too late to hide the
            // pointer, and its release would then warp the pointer back onto the value.
            slider->SetUnboundedDrag(false);
        }
}

// ---- Parameters ----

float StepSequencer::ParamValue(std::size_t position)
{
    // A position beyond the list and an id without a controller both read as 0, so callers need no
    // check of their own.
    if (position >= mParamIds.size())
        return 0.0f;
    IParameterController* controller = FindBoundController(*this, mParamIds[position]);
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

// The id is ignored: any bound parameter can affect colours, widths or the shaded area, so
// everything is read again.
void StepSequencer::UpdateViewFromModel(std::int32_t)
{
    Refresh();
}

void StepSequencer::Refresh()
{
    // The values must be read first, because UpdateSteps and the painting work from the stored
    // copies.
    ReadParameters();
    UpdateSteps();
    repaint();
}

void StepSequencer::ReadParameters()
{
    const auto steps = static_cast<std::size_t>(mMaxStep);
    for (std::size_t i = 0; i < steps; ++i)
    {
        if (mLink && i < mLinkValues.size())
            mLinkValues[i] = ParamValue(mFirstLinkParamIndex + i);
        if (mAccent && i < mAccentValues.size())
            mAccentValues[i] = ParamValue(mFirstAccentParamIndex + i);
    }
    const float position = ParamValue(mPositionParamIndex);
    // The position is scaled and cut to a whole step: with 16 steps 0.5 gives step 8. A position
    // of 1.0 gives 16, which the clamp brings back to the last step, 15.
    const auto current = static_cast<std::int64_t>(static_cast<float>(mMaxStep) * position);
    mCurrentStep = std::clamp<std::int64_t>(current, 0, mMaxStep - 1);
    const float length = ParamValue(mLengthParamIndex);
    // Length spans the range from min-step to max-step: with 4 and 16, a value of 0.5 gives 0.5 *
    // 12 + 4 = 10 active steps. Rounding keeps a small float error from losing a step.
    const float active = length * static_cast<float>(mMaxStep - mMinStep) + static_cast<float>(mMinStep);
    mActiveSteps = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::round(active)), 0, mMaxStep);
}

void StepSequencer::UpdateSteps()
{
    const std::size_t count = std::min(GetOwnedChildCount(), static_cast<std::size_t>(mMaxStep));
    for (std::size_t i = 0; i < count; ++i)
    {
        SmartComponent* child = GetOwnedChild(i);
        // The current step wins over an accent, and an accent over the plain colour.
        juce::Colour colour = mStepColour;
        if (static_cast<std::int64_t>(i) == mCurrentStep)
            colour = mCurrentColour;
        else if (mAccent && i < mAccentValues.size() && mAccentValues[i] > 0.0f)
            colour = mAccentColour;
        // A child whose colour is unchanged is left alone, which saves its repaint when the whole
        // row is refreshed.
        if (child->GetForegroundFill() != colour)
        {
            child->SetForegroundFill(colour);
            child->repaint();
        }
        // The last step has no right neighbour to link to, so its width is left alone.
        if (!mLink || i + 1 >= count || i >= mLinkValues.size() || i >= mBaseWidths.size())
            continue;
        // A linked step is stretched up to the left edge of its neighbour: at x 20 with the next
        // step at x 44 it becomes 24 wide, closing the gap. Without a link it returns to its base
        // width.
        if (mLinkValues[i] <= 0.0f)
            child->SetWidth(mBaseWidths[i]);
        else
            child->SetWidth(GetOwnedChild(i + 1)->getX() - child->getX());
    }
}

// ---- Editing ----

std::size_t StepSequencer::FindStepAtX(int x) const
{
    // The children must be ordered from left to right. A step reaches up to the left edge of the
    // next one, so a gap belongs to the step before it: with edges at 0, 20 and 40, x 19 is step 0
    // and x 20 is step 1. Positions beyond either end give the first or last step, and an empty
    // row gives 0.
    const std::size_t n = GetOwnedChildCount();
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (x < GetOwnedChild(i + 1)->getX())
            return i;
    return n == 0 ? 0 : n - 1;
}

std::int64_t StepSequencer::StepAt(int x) const
{
    return std::min<std::int64_t>(static_cast<std::int64_t>(FindStepAtX(x)), mMaxStep - 1);
}

void StepSequencer::SetStepValue(std::size_t step, float value)
{
    Slider* slider = SliderAt(step);
    if (slider == nullptr)
        return;
    // The first write to a slider during a press opens its edit and lists it for closing; later
    // writes in the same press just set the value. A drag across a step thus makes one edit, not
    // one per mouse move.
    const bool listed = std::find(mEditedSliders.begin(), mEditedSliders.end(), slider) != mEditedSliders.end();
    if (!listed)
    {
        // The slider's own gesture may have opened the edit already. It is then not begun a second
        // time, but is still listed, so that the end of the press closes it.
        if (!slider->IsEditOpen())
        {
            slider->GetParameterController(-1)->BeginEdit();
            slider->MarkEditOpen();
        }
        mEditedSliders.emplace_back(slider);
    }
    slider->SetNormalizedValue(std::clamp(value, 0.0f, 1.0f));
}

void StepSequencer::ApplyEdit(int x, int y)
{
    // A drag past the left edge changes nothing, although StepAt would map it to step 0.
    if (x < 0)
        return;
    const auto height = static_cast<float>(getHeight());
    // The y axis points down, so the value is turned over: at height 100, y 25 gives 0.75.
    // Dragging above or below the row holds the value at 1 or 0, and a height of zero gives 0
    // instead of a division by zero.
    mEditValue = height > 0.0f ? std::clamp((height - static_cast<float>(y)) / height, 0.0f, 1.0f) : 0.0f;
    switch (mTool)
    {
    case kDraw:
        SetStepValue(static_cast<std::size_t>(mEditStep), mEditValue);
        break;
    case kLine:
    {
        const auto a = static_cast<std::int64_t>(mRampStartStep);
        const std::int64_t b = mEditStep;
        // A ramp of one step is written directly, since the slope below would divide by zero.
        if (a == b)
        {
            SetStepValue(static_cast<std::size_t>(b), mEditValue);
            break;
        }
        const std::int64_t low = std::min(a, b);
        const std::int64_t high = std::max(a, b);
        // The ends are swapped when the drag runs to the left, so the loop can always go upwards.
        // From step 2 at 0.2 to step 6 at 1.0 the slope is 0.2 per step, and step 4 gets 0.6.
        const float lowValue = a < b ? mRampStartValue : mEditValue;
        const float highValue = a < b ? mEditValue : mRampStartValue;
        const float slope = (highValue - lowValue) * (1.0f / static_cast<float>(high - low));
        for (std::int64_t i = low; i <= high; ++i)
            SetStepValue(static_cast<std::size_t>(i), lowValue + static_cast<float>(i - low) * slope);
        break;
    }
    // Erasing writes the middle value, 0.5, which is the height of the axis line drawn by
    // PaintOverlay.
    case kErase:
        SetStepValue(static_cast<std::size_t>(mEditStep), 0.5f);
        break;
    // The slider tool ends up here: the slider handles the drag itself and the sequencer writes
    // nothing.
    default:
        break;
    }
}

void StepSequencer::onSmartComponentMouseDown(SmartComponent* component, const juce::MouseEvent& event)
{
    // Events from deeper components are ignored, because the conversion below adds just the offset
    // of a direct child.
    if (component == nullptr || component->getParentComponent() != this)
        return;
    // What an unfinished press left open (a release that never came) ends before this one begins.
    CloseEditedSliders();
    const int x = juce::roundToInt(event.getMouseDownPosition().x) + component->getX();
    if (x < 0)
        return;
    const int y = event.y + component->getY();
    if (y < 0)
        return;
    // The right button and ctrl replace the draw tool for the length of one press. mSavedTool is
    // left untouched, so the release can restore the selected tool.
    if (event.mods.isRightButtonDown() && mTool == kDraw)
        mTool = kErase;
    else if (event.mods.isCtrlDown() && mTool == kDraw)
    {
        mTool = kSlider;
        SetSlidersHandleMouse(true);
    }
    // Opened before the first value is written and closed by CancelPress after the slider edits,
    // so all steps touched by one drag lie inside it.
    mUndoStep.Open(GetGenerator());
    // The pressed slider's own gesture is the press's too: a press cut short closes it with the rest.
    if (auto* pressed = dynamic_cast<Slider*>(component); pressed != nullptr && pressed->IsEditOpen())
        mEditedSliders.emplace_back(pressed);
    mEditStep = StepAt(x);
    // The pressed step and its height are the fixed end of a ramp; mouse moves change just the
    // other end.
    mRampStartStep = static_cast<std::uint64_t>(mEditStep);
    const auto height = static_cast<float>(getHeight());
    mRampStartValue = height > 0.0f ? (height - static_cast<float>(y)) / height : 0.0f;
    ApplyEdit(x, y);
    Refresh();
}

void StepSequencer::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component == nullptr || component->getParentComponent() != this)
        return;
    // JUCE keeps sending a drag to the component where it began, so x may lie far outside that
    // child. Pressed at 5 and moved by 60 in a child at x 40, the pointer is at 105 in the
    // sequencer.
    const int x = juce::roundToInt(event.getMouseDownPosition().x) + juce::roundToInt(event.getOffsetFromDragStart().x) +
                  component->getX();
    const int y = event.y + component->getY();
    mEditStep = StepAt(x);
    // Since the drag stays with the pressed slider, it gets no exit event of its own when the
    // pointer moves on to another step, so it is sent one here.
    if (mEditStep != static_cast<std::int64_t>(mRampStartStep) && dynamic_cast<Slider*>(component) != nullptr)
        component->mouseExit(event);
    ApplyEdit(x, y);
    Refresh();
}

void StepSequencer::onSmartComponentMouseUp(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component == nullptr || component->getParentComponent() != this)
        return;
    // Ends the ctrl-press: the selected tool returns and the sliders stop handling drags again.
    if (mTool == kSlider)
    {
        mTool = mSavedTool;
        SetSlidersHandleMouse(false);
    }
    // In a JUCE mouse-up event the modifiers still include the button being released, so this
    // recognises the end of a right-button press.
    if (event.mods.isRightButtonDown())
        mTool = mSavedTool;
    // Every release ends what the press opened, whichever child reports it.
    CancelPress();
}

void StepSequencer::CloseEditedSliders()
{
    // The list is emptied before any slider is closed, so a callback that leads back here finds
    // nothing to close twice. Entries may have become null and are skipped.
    const auto edited = std::exchange(mEditedSliders, {});
    for (const auto& slider : edited)
        if (slider != nullptr)
            GuardedCall(*this, "closing a step's edit", [&] { slider->CloseEdit(); });
}

// Slider edits are closed before the undo step, so their ends still fall inside it. It is also
// called when no press is under way, where the list is empty.
void StepSequencer::CancelPress()
{
    CloseEditedSliders();
    mUndoStep.Close();
}

void StepSequencer::OnShowingChanged(bool showing)
{
    // A hidden sequencer cannot count on receiving the mouse release, so the press ends now.
    if (!showing)
        CancelPress();
    SmartComponent::OnShowingChanged(showing);
}

void StepSequencer::enablementChanged()
{
    // A disabled step never reports its release.
    if (!isEnabled())
        CancelPress();
    SmartComponent::enablementChanged();
}

// ---- Slots ----

void StepSequencer::SelectCurrentTool(int tool)
{
    // The cast turns a negative number into a very large one, so a single comparison refuses both
    // ends: -1 becomes 4294967295. An unknown tool leaves the selection as it was.
    if (static_cast<unsigned>(tool) > static_cast<unsigned>(kErase))
        return;
    // Both are set, so the release after a temporary tool comes back to this choice.
    mTool = tool;
    mSavedTool = tool;
}

namespace {

// One slot write: begin / set / end, or only the set while a press holds the step's gesture.
void WriteStepOnce(Slider& slider, float value)
{
    // The press that opened the edit will also close it; a begin and end here would finish that
    // gesture too early.
    if (slider.IsEditOpen())
    {
        slider.SetNormalizedValue(value);
        return;
    }
    IParameterController* controller = slider.GetParameterController(-1);
    controller->BeginEdit();
    slider.SetNormalizedValue(value);
    controller->EndEdit();
}

} // namespace

void StepSequencer::EraseAll()
{
    // Uses the same middle value as the erase tool. Steps whose child is not a Slider are passed
    // over.
    for (std::size_t i = 0; i < static_cast<std::size_t>(mMaxStep); ++i)
        if (Slider* slider = SliderAt(i))
            WriteStepOnce(*slider, 0.5f);
    Refresh();
}

void StepSequencer::Randomize()
{
    juce::Random& random = juce::Random::getSystemRandom();
    for (std::size_t i = 0; i < static_cast<std::size_t>(mMaxStep); ++i)
    {
        // nextFloat gives values from 0 up to but not including 1, which already fits the
        // normalized range.
        const float value = random.nextFloat();
        if (Slider* slider = SliderAt(i))
            WriteStepOnce(*slider, value);
    }
    Refresh();
}

// ---- Painting ----

void StepSequencer::Draw(juce::Graphics& g)
{
    const std::size_t count = std::min(GetOwnedChildCount(), static_cast<std::size_t>(mMaxStep));
    juce::Colour previous(0x00000000u);
    juce::Colour colour = mStepBackgroundColour;
    for (std::size_t i = 0; i < count; ++i)
    {
        // The background changes every four steps, alternating between the full colour and 60 % of
        // its alpha: steps 0 to 3 are full, 4 to 7 dimmed, 8 to 11 full again. An alpha of 255
        // becomes 153. With uniform colours no group is dimmed.
        if (i % 4 == 0)
        {
            colour = mStepBackgroundColour;
            if (previous == mStepBackgroundColour && !mUniformStepsColour)
                colour = colour.withAlpha(static_cast<juce::uint8>(
                    std::min(255, juce::roundToInt(static_cast<float>(colour.getAlpha()) * 0.6f))));
            previous = colour;
        }
        g.setColour(colour);
        // The current bounds are used, so the background of a linked step covers its stretched
        // width.
        g.fillRect(GetOwnedChild(i)->getBounds());
    }
}

void StepSequencer::PaintOverlay(juce::Graphics& g)
{
    // Without children there is no first or last step to measure, so just the base overlay is
    // painted.
    const std::size_t count = std::min(GetOwnedChildCount(), static_cast<std::size_t>(mMaxStep));
    if (count == 0)
    {
        SmartComponent::PaintOverlay(g);
        return;
    }
    const SmartComponent* first = GetOwnedChild(0);
    const SmartComponent* last = GetOwnedChild(count - 1);
    const juce::Graphics::ScopedSaveState clip(g);
    // Cuts everything below to the span from the first step to the last. The saved state lasts
    // until the method returns, so this also limits the base overlay and the disabled fill.
    g.reduceClipRegion(first->getX(), 0, last->getRight() - first->getX(), getHeight());
    const float axisY = static_cast<float>(getHeight()) * 0.5f;
    if (mGlowOnAxis)
    {
        juce::Path axis;
        axis.startNewSubPath(0.0f, axisY);
        axis.lineTo(static_cast<float>(getWidth()), axisY);
        ALookAndFeel::Instance().StrokePathWithGlow(g, axis, 2.0f, 16.0f, mAxisColour);
    }
    else
    {
        g.setColour(mAxisColour);
        g.drawLine(0.0f, axisY, static_cast<float>(getWidth()), axisY, 2.0f);
    }
    if (mDrawGradient && mCurrentStep >= 0 && static_cast<std::size_t>(mCurrentStep) < count)
    {
        const SmartComponent* current = GetOwnedChild(static_cast<std::size_t>(mCurrentStep));
        const auto w = static_cast<float>(current->getWidth());
        const auto r = static_cast<float>(current->getRight());
        // The trail fades in over five step widths and ends at the right edge of the current step:
        // with width 20 and right edge 180 it starts at 80.
        const float start = r - 5.0f * w;
        // Up to step 4 the fill starts at the left edge of the sequencer. With width 20 and right
        // edge 60 the gradient would start at -40, so just its later part is seen.
        const float x0 = mCurrentStep > 4 ? start : 0.0f;
        const juce::ColourGradient gradient(juce::Colour(0x00FFFFFFu), start, 0.0f,
                                            mAxisColour.withAlpha(AlphaByte(mGradientAlpha)), r, 0.0f, false);
        g.setGradientFill(gradient);
        g.fillRect(juce::Rectangle<float>(x0, 0.0f, r - x0, static_cast<float>(getHeight())));
    }
    // The number of active steps is also the index of the first inactive one: with 12 of 16
    // active, children 12 to 15 are covered. When all steps are active there is nothing to cover.
    if (mActiveSteps != mMaxStep && mActiveSteps >= 0 && static_cast<std::size_t>(mActiveSteps) < count)
    {
        const juce::Point<int> corner = last->getBounds().getBottomRight();
        const juce::Point<int> from = GetOwnedChild(static_cast<std::size_t>(mActiveSteps))->getPosition();
        g.setColour(mInactiveColour);
        g.fillRect(juce::Rectangle<int>(from, corner));
    }
    SmartComponent::PaintOverlay(g);
    const juce::Component* parent = getParentComponent();
    // Painted last, so that the disabled colour lies over the steps, the axis and the gradient
    // alike.
    if (!isEnabled() || (parent != nullptr && !parent->isEnabled()))
    {
        g.setColour(GetDisableColour());
        g.fillRect(getLocalBounds());
    }
}

} // namespace Velquin::JuceVelquinLib
