/*
 * Maps a parameter change to a child and swaps that child's foreground fill for a limited time.
 * UpdateViewFromModel picks the child, Light stores its colour and starts the timer, and Release
 * or timerCallback puts the colour back. mLitChildren guards the swap: lighting a child that is
 * already lit would store the active colour as the one to restore. UpdateAfterChildrenLoading has
 * to size that set first; until then updates are ignored.
 */
#include "jucevelquinlib/src/widgets/VoiceModulator.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/Showing.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"

#include <cmath>
#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

VoiceModulator* VoiceModulator::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    // Held by a unique_ptr so that an exception from the colour lookup frees the modulator;
    // release() then hands it to the caller.
    std::unique_ptr<VoiceModulator> modulator =
        parameters.ids.empty() ? std::make_unique<VoiceModulator>(name, context.mBuilder, parameters.id)
                               : std::make_unique<VoiceModulator>(name, context.mBuilder, parameters.ids);
    // The node's own colour only: a predefined style's does not count.
    if (const XmlAttribute* active = node->first_attribute("active-color"))
        modulator->SetActiveColour(AColour::GetColourFromAttribute(active, context));
    return modulator.release();
}

VoiceModulator::VoiceModulator(const std::string& name, IParameterControllerGenerator* generator,
                               std::int32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
}

// The list must not be empty, because front() is read here; Create takes this constructor only for
// a non-empty one.
VoiceModulator::VoiceModulator(const std::string& name, IParameterControllerGenerator* generator,
                               const std::vector<std::int32_t>& ids)
    : SmartComponent(name), IViewControlled(generator, ids, this),
      mFirstParamId(static_cast<std::uint32_t>(ids.front())), mListMode(true)
{
}

VoiceModulator::~VoiceModulator()
{
    stopTimer();
}

void VoiceModulator::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // Every change picks a child modulo their number: without one there is nothing to pick.
    if (GetOwnedChildCount() == 0)
        VTHROW("VoiceModulator " + getName().toStdString() + ": needs at least one child to light");
    mLitChildren.assign(GetOwnedChildCount(), false);
}

SmartComponent* VoiceModulator::Child(std::size_t index) const
{
    return index < GetOwnedChildCount() ? GetOwnedChild(index) : nullptr;
}

void VoiceModulator::Light(std::size_t child)
{
    stopTimer();
    if (SmartComponent* component = Child(child))
    {
        mSavedColour = component->GetForegroundFill();
        component->SetForegroundFill(mActiveColour);
        component->repaint();
    }
    repaint();
    mLitChildren[child] = true;
    mCurrentIndex = static_cast<std::int32_t>(child);
    startTimer(kReleaseMs);
}

void VoiceModulator::Release(std::size_t child)
{
    mLitChildren[child] = false;
    if (SmartComponent* component = Child(child))
    {
        component->SetForegroundFill(mSavedColour);
        component->repaint();
    }
}

void VoiceModulator::ReleaseAll()
{
    for (std::size_t k = 0; k < mLitChildren.size(); ++k)
        if (mLitChildren[k])
            Release(k);
}

// JUCE timers repeat, hence the stop. In list mode children lit at different times share this
// timer, so they go out together once it has run its full time after its last start.
void VoiceModulator::timerCallback()
{
    stopTimer();
    ReleaseAll();
}

void VoiceModulator::UpdateViewFromModel(std::int32_t paramId)
{
    const std::size_t n = mLitChildren.size();
    if (!IsShowingInWindow(*this) || n == 0)
        return;
    // The entry of that id: in list mode each child has its own.
    IParameterController* controller = FindBoundController(*this, paramId);
    if (controller == nullptr)
        return;
    const float v = controller->GetValue();
    if (!mListMode)
    {
        // Spreads 0..1 over the children: with four, 0.5 gives round(1.5) = 2 and 1.0 gives 3. The
        // double modulo below brings a value outside that range back to a valid index, so -1
        // becomes 3.
        const auto nearest = static_cast<std::int64_t>(std::round(v * static_cast<float>(n - 1)));
        const auto count = static_cast<std::int64_t>(n);
        // Has to precede Light: if the same child is picked again, it must have its own colour
        // back before that colour is stored.
        ReleaseAll();
        Light(static_cast<std::size_t>(((nearest % count) + count) % count));
        return;
    }
    // With a first id of 40 and four children, id 42 gives child 2. The subtraction is unsigned,
    // so an id below the first wraps round instead of going negative and the index stays below n.
    const std::size_t k = (static_cast<std::uint32_t>(paramId) - mFirstParamId) % n;
    if (v == 1.0f && !mLitChildren[k])
        Light(k);
    else if (static_cast<std::int32_t>(k) == mCurrentIndex)
    {
        // The child lit last stays lit while its parameter keeps reporting.
        stopTimer();
        startTimer(kReleaseMs);
    }
    else if (mLitChildren[k])
        Release(k);
}

} // namespace Velquin::JuceVelquinLib
