#pragma once
// A container that paints a coloured glow along the outline of its single child ("glower"), following
// the child's rounded corners. The thickness is read in pixels and kept as a fraction of the height once
// the child is loaded.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class Glower : public DeclarativeUI::SmartComponent
{
public:
    // "glow-thickness" and "glow-color" are required. Throws CException.
    static Glower* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    Glower(const std::string& name, float thickness, juce::Colour colour);

    // Throws CException unless there is exactly one child.
    void UpdateAfterChildrenLoading() override;
    void Draw(juce::Graphics& g) override;

    float GetGlowThickness() const { return mGlowThickness; }
    juce::Colour GetGlowColour() const { return mGlowColour; }
    // The child's outline within the glower (empty without a child).
    juce::Path GetGlowPath() const;

private:
    float mGlowThickness;
    juce::Colour mGlowColour;
};

} // namespace Velquin::JuceVelquinLib
