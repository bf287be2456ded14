#pragma once
// The sound design tips' veil ("highlight_overlay", always named "Highlight Overlay"): over the whole editor,
// it darkens everything but the tip containers that hold a tip and the indicator components its "leds"
// name. Containers register themselves while the GUI XML is built and leave when they go.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/widgets/OpenGLRenderedSmartComponent.h"

#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class HighlightContainer;

class HighlightOverlay : public OpenGLRenderedSmartComponent
{
public:
    static constexpr char kName[] = "Highlight Overlay";
    static constexpr char kOtherName[] = "SD Tips Overlay";

    // Throws CException for another name.
    static HighlightOverlay* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    HighlightOverlay(const std::string& name, std::vector<std::string> ledNames);
    ~HighlightOverlay() override;

    void Register(HighlightContainer* container);
    void Unregister(HighlightContainer* container);
    const std::vector<HighlightContainer*>& GetContainers() const { return mContainers; }

    // Finds the indicator components; throws CException for a name that matches none.
    void InitAfterAllGUILoaded(juce::Component* root) override;
    // Takes the showing containers with a tip and the showing indicators out of the list (own coordinates).
    virtual void SubtractHighlightedAreas(juce::RectangleList<int>& areas) const;
    void Draw(juce::Graphics& g) override;
    void Show(const std::string& text) override;
    void Hide(const std::string& text) override;

private:
    void Subtract(juce::RectangleList<int>& areas, const juce::Component& component) const;

    std::vector<HighlightContainer*> mContainers;
    std::vector<juce::Component::SafePointer<juce::Component>> mLeds;
    std::vector<std::string> mLedNames;
};

} // namespace Velquin::JuceVelquinLib
