#pragma once
// "mouseboundsscroll": while a point of an envelope editor is dragged near the left or right edge of the
// visible area, a zoomed time ruler scrolls every 33 ms so that the content moves under the mouse and the
// point follows it. It works from the editor's drag events and its drag record (IMouseBoundsScrollComp).
// The action listens to the editor and to the ruler: when either goes it forgets both and does nothing
// more, so a tick never reaches a dead component.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/actions/ActionListening.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
class SmartComponent;
}

class IMouseBoundsScrollComp;
class TimeRuler;

class MouseBoundsScroll : public DeclarativeUI::ISmartComponentListener, public juce::Timer
{
public:
    static constexpr int kTickMs = 33;

    // Throws CException for a missing "dragged-comp" or "time-ruler", a component not found, an editor
    // without the drag record or a ruler that is no TimeRuler.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(XmlNode* node, const std::string& name,
                                                                         DeclarativeUI::XmlBuildContext& context);

    MouseBoundsScroll(const std::string& name, TimeRuler* ruler, DeclarativeUI::SmartComponent* dragged);
    ~MouseBoundsScroll() override;

    // The scroll step for the current positions: positive moves the content right; 0 inside the margins or
    // at the ruler's end.
    std::int32_t ComputeStep();
    std::int32_t GetStep() const { return mStep; }
    bool IsFollowing() const { return mRuler != nullptr && mDragged != nullptr; }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;
    void timerCallback() override;

private:
    void Forget();

    TimeRuler* mRuler;
    IMouseBoundsScrollComp* mEditor;
    DeclarativeUI::SmartComponent* mDragged;
    std::int32_t mStep = 0;
    bool mInTick = false;
    ActionListening mListening{*this};
};

} // namespace Velquin::JuceVelquinLib
