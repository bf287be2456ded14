#pragma once
// Two small pictures of an effect's state, drawn from its parameters, with no mouse input of their own:
// the distortion screen ("distortion-screen") draws a tanh transfer curve whose steepness follows the drive
// over four quadrants; the reverb screen ("reverb-screen") draws a wire-frame room whose size follows its
// first parameter and whose fill opacity follows its second.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class DistortionScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr float kLineThickness = 3.0f;

    // The drive the curve is drawn with for a parameter value: the table of 11 steps, interpolated.
    static float DriveOf(float value);

    DistortionScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     std::int32_t paramId);

    void Draw(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void UpdateViewFromModel(std::int32_t paramId) override;

    float GetDrive() const { return mDrive; }
    float GetLineThickness() const { return mLineThickness; }

private:
    std::int32_t mParamId;
    float mLineThickness = kLineThickness;
    float mDrive = 0.0f;
};

class ReverbScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // The factory of "reverb-screen". Throws CException for fewer than two parameters (naming the
    // component), and the binding's and colour reader's errors; the caller owns it.
    static ReverbScreen* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    ReverbScreen(const std::string& name, juce::Colour colour, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<std::int32_t>& ids);

    void Draw(juce::Graphics& g) override;
    void UpdateViewFromModel(std::int32_t paramId) override;

    // The room as drawn: both faces and the four edges joining their corners.
    juce::Path BuildRoom() const;
    // The fill's alpha for the amount.
    static juce::uint8 FillAlpha(float amount);
    float GetSize() const { return mSize; }
    float GetAmount() const { return mAmount; }
    juce::Colour GetColour() const { return mColour; }

private:
    float mSize = 0.0f;
    float mAmount = 0.0f;
    std::vector<std::int32_t> mParamIds;
    juce::Colour mColour;
};

} // namespace Velquin::JuceVelquinLib
