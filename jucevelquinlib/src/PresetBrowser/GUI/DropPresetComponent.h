#pragma once
// A drop zone for presets dragged out of the result list or a playlist ("droppresetcomponent"): it lights
// up in "fg_drag_color" while a drag of one preset hovers over it and, when the preset is dropped, emits
// its file with the zone's slot ("SlotToLoad"), for a loader to load it there. A "drag_only" zone takes no
// drop and only reports drags entering. The slot "StartDraggingPreset" flashes the drag colour and fades
// it out in ten steps, so that the zones show where a dragged preset can go.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class DropPresetComponent : public DeclarativeUI::SmartComponent,
                            public juce::DragAndDropTarget,
                            private juce::Timer
{
public:
    static constexpr int kFadeSteps = 10;
    static constexpr int kFirstStepMs = 10;
    static constexpr int kStepMs = 100;

    // "droppresetcomponent": "slot" (an integer, on the element only), "drag_only" (present or not),
    // "fg_drag_color". A "slot" that is no number throws std::invalid_argument, one beyond an int
    // std::out_of_range.
    static DropPresetComponent* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    // The slot text read as an integer the way std::stoi reads it.
    static int ReadSlot(const std::string& text);

    DropPresetComponent(const std::string& name, int slot, bool dragOnly, juce::Colour dragColour);
    ~DropPresetComponent() override;

    int GetSlot() const { return mSlot; }
    bool IsDragOnly() const { return mDragOnly; }
    juce::Colour GetCurrentColour() const { return mCurrentColour; }
    int GetFadeStepsLeft() const { return mFadeSteps; }
    // The flash of "StartDraggingPreset"; nothing in drag-only mode.
    void StartFlash();
    // One step of the fade (the timer's work).
    void FadeStep();

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    bool shouldDrawDragImageWhenOver() override { return true; }

    void UpdateAfterChildrenLoading() override;
    void PaintOverlay(juce::Graphics& g) override;
    bool CreateSlot(const std::string& name) override;

private:
    void timerCallback() override;
    void SetCurrentColour(juce::Colour colour);
    // Runs the work of a JUCE callback; a throw is logged and the event dropped.
    void Guarded(const char* what, const std::function<void()>& call);

    int mSlot;
    int mFadeSteps = kFadeSteps;
    bool mDragOnly;
    juce::Colour mDragColour;
    juce::Colour mNormalColour{0x00FFFFFFu};
    juce::Colour mCurrentColour{0x00FFFFFFu};
    boost::signals2::signal<void(const std::string&, int)> mSlotToLoad;
    boost::signals2::signal<void(int)> mDragEnteredOnDragOnly;
    boost::signals2::signal<void()> mDragEnter;
    boost::signals2::signal<void()> mDragExit;
    boost::signals2::signal<void(int)> mDragIsOver;
};

} // namespace Velquin::JuceVelquinLib
