#pragma once
// The ribbon ("ribbon"): an invisible strip bound to one parameter that a drag moves about 0.5 from where
// the finger went down (0.5 more for each width of travel to either side); the release sends it back to
// 0.5. The drag and its return are one edit gesture, opened by the first change; a gesture cut by the
// ribbon going (disabled or destroyed) is centred and closed the same way. Its one image, the thumb, is
// drawn at the value's place for one second after each change of the parameter.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class Ribbon : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    static constexpr int kShowMs = 1000;

    // The factory of "ribbon". Throws CException without "image" or when its image cannot be loaded (an
    // empty one makes a ribbon that draws nothing); the caller owns the result.
    static Ribbon* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    Ribbon(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, std::int32_t paramId);
    ~Ribbon() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void enablementChanged() override;
    void Draw(juce::Graphics& g) override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void timerCallback() override;

    // The value a drag to x sets, and the thumb's x for a value (both from the gesture's reference).
    float ValueAt(int x) const;
    int ThumbX(float value) const;

    bool IsShowing() const { return mShowing; }
    int GetMouseDownX() const { return mMouseDownX; }
    bool IsGestureOpen() const { return mGestureOpen; }
    // Back to 0.5 and the gesture closed, when one is open.
    void EndGesture();

private:
    // The thumb's room: the width less the image's.
    int Travel() const;
    int Reference() const;
    void Send(float value);

    bool mShowing = false;
    int mMouseDownX = -1;
    bool mGestureOpen = false;
};

} // namespace Velquin::JuceVelquinLib
