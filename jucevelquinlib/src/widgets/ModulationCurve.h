#pragma once
// The modulation curve ("modulation-curve"): a quadratic curve from a start level on the left edge to an
// end level on the right edge, bent by a control point; four parameters (start level, control x, control
// y, end level). It hit-tests its three handles itself in a model space of x -0.055..1.045 and y -0.1..1.1;
// a press moves the handle to the mouse, and the press and its drag are one gesture per parameter written.
// Thread: message.
#include "jucevelquinlib/src/widgets/ModelSpaceEditors.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class ModulationCurve : public ModelSpaceEditor
{
public:
    static constexpr std::size_t kParamCount = 4;
    static constexpr ModelSpace kSpace{-0.055f, 1.0999999f, 1.1f, 1.2f, false};

    struct Colours
    {
        juce::Colour line{0x00000000u};
        juce::Colour arrow{0x00000000u};
        juce::Colour background{0x00000000u};
    };

    ModulationCurve(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<std::int32_t>& ids, const Colours& colours);
    ~ModulationCurve() override;

    // Throws CException for a short parameter list or a malformed colour.
    static ModulationCurve* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    void Draw(juce::Graphics& g) override;

    float GetStartLevel() const { return mStartLevel; }
    juce::Point<float> GetControl() const { return {mControlX, mControlY}; }
    float GetEndLevel() const { return mEndLevel; }

protected:
    int FindHandle(juce::Point<float> model) override;
    void Pressed(juce::Point<float> model) override;
    void DragTo(juce::Point<float> model) override;
    void ReadAll() override;

private:
    // Writes the edited handle's parameters for the model point (x, y), clamped to 0..1.
    void WriteHandle(float x, float y);

    float mPressValueX = 0.0f;
    float mPressValueY = 0.0f;
    float mStartLevel = 0.0f;
    float mControlX = 0.0f;
    float mControlY = 0.0f;
    float mEndLevel = 0.0f;
    Colours mColours;
};

} // namespace Velquin::JuceVelquinLib
