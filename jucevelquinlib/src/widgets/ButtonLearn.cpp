/*
 * Finds the learn hook of a view's current entry, derives from it whether an assignment mode is
 * on, and paints the overlay. No state is kept here: each call reads the view afresh.
 */
#include "jucevelquinlib/src/widgets/ButtonLearn.h"

#include "jucevelquinlib/src/VelquinImageManager.h"

#include <cstddef>

namespace Velquin::JuceVelquinLib {

const MidiAssignable* CurrentLearnHook(const DeclarativeUI::IViewControlled& view)
{
    const auto& entries = view.GetEntries();
    if (entries.empty())
        return nullptr;
    const std::int32_t index = view.GetCurrentIndex();
    const bool valid = index >= 0 && static_cast<std::size_t>(index) < entries.size();
    return &entries[valid ? static_cast<std::size_t>(index) : 0u].midi;
}

MidiAssignable* CurrentLearnHook(DeclarativeUI::IViewControlled& view)
{
    // Casting const away is sound because the view passed in is itself not const.
    return const_cast<MidiAssignable*>(CurrentLearnHook(static_cast<const DeclarativeUI::IViewControlled&>(view)));
}

bool InAssignmentMode(const DeclarativeUI::IViewControlled& view)
{
    const MidiAssignable* hook = CurrentLearnHook(view);
    return hook != nullptr && (hook->mMidiLearnOn || hook->mMapAssignModeOn || hook->mMacroAssignOn);
}

bool PaintButtonLearnOverlay(juce::Graphics& g, const MidiAssignable& hook, const juce::Image& image, int width,
                             int height)
{
    if (!hook.PaintLearnOverlay(g))
        return false;
    // The final true makes drawImage fill the image's alpha channel with the current colour,
    // stretched to the button. A fully transparent image would show nothing, hence the plain
    // rectangle.
    if (!image.isValid() || VelquinImageManager::IsImageFullyTransparent(image))
        g.fillRect(0, 0, width, height);
    else
        g.drawImage(image, 0, 0, width, height, 0, 0, image.getWidth(), image.getHeight(), true);
    return true;
}

} // namespace Velquin::JuceVelquinLib
