#pragma once
// A container that paints a soft black drop shadow under its single child ("shadower"). A button child
// hides the shadow while it is on; hiding the child hides it too. Offsets and radius are read in pixels
// and kept as fractions of the height once the child is loaded, so the shadow scales with the editor.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class Shadower : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    // "radius" (4), "off-x" (2), "off-y" (2), "alpha" (0.4), from the element or its style. Throws CException.
    static Shadower* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    Shadower(const std::string& name, float offsetX, float offsetY, float radius, float alpha);
    ~Shadower() override;

    // Throws CException unless there is exactly one child.
    void UpdateAfterChildrenLoading() override;
    void Draw(juce::Graphics& g) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentStateChanged(DeclarativeUI::SmartComponent* component) override;
    bool canSmartComponentChangeVisibility(DeclarativeUI::SmartComponent* component, bool visible) override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent*) override { repaint(); }
    void onSmartComponentMoved(DeclarativeUI::SmartComponent*) override { repaint(); }

    bool IsShadowVisible() const { return mShadowVisible; }
    bool IsChildAButton() const { return mChildIsButton; }
    // Fractions of the height once the child is loaded, pixels before.
    float GetOffsetX() const { return mOffsetX; }
    float GetOffsetY() const { return mOffsetY; }
    float GetRadius() const { return mRadius; }
    float GetAlpha() const { return mAlpha; }
    // The shadow as Draw paints it at the current height.
    juce::DropShadow GetDropShadow() const;

private:
    bool mShadowVisible = true;
    float mOffsetX;
    float mOffsetY;
    float mRadius;
    float mAlpha;
    bool mChildIsButton = false;
    // The child it listens to; it may go first.
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mListened;
};

} // namespace Velquin::JuceVelquinLib
