#pragma once
// The modulation curve ("modulation-curve"): a quadratic curve from a start level on the left edge to an
// end level on the right edge, bent by a control point; four parameters (start level, control x, control
// y, end level). It hit-tests its three handles itself in a model space of x -0.055..1.045 and y -0.1..1.1;
// a press moves the handle to the mouse, and the press and its drag are one gesture per parameter written.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"
#include "jucevelquinlib/src/widgets/ModelSpaceEditors.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class ModulationCurve : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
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

    // `ids` holds at least kParamCount entries (the factory refuses shorter lists).
    ModulationCurve(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<std::int32_t>& ids, const Colours& colours);
    ~ModulationCurve() override;

    // Throws CException for a short parameter list or a malformed colour.
    static ModulationCurve* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void enablementChanged() override;
    void Draw(juce::Graphics& g) override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void OnParamIdChanging(std::size_t index) override;

    using SmartComponent::CreateSignal;
    using SmartComponent::CreateSlot;
    using IViewControlled::CreateSignal;
    using IViewControlled::CreateSlot;

    int GetEditedHandle() const { return mEditedHandle; }
    float GetStartLevel() const { return mStartLevel; }
    juce::Point<float> GetControl() const { return {mControlX, mControlY}; }
    float GetEndLevel() const { return mEndLevel; }
    const std::set<std::int32_t>& GetOpenGestures() const { return mGestures.GetOpen(); }

private:
    float Value(std::size_t index);
    void ReadHandle(int n);
    void FindHandle(float x, float y);
    // Writes the edited handle's parameters for the model point (x, y), clamped to 0..1.
    void WriteHandle(float x, float y);

    std::vector<std::int32_t> mParamIds;
    float mPressX = 0.0f;
    float mPressY = 0.0f;
    float mPressValueX = 0.0f;
    float mPressValueY = 0.0f;
    float mStartLevel = 0.0f;
    float mControlX = 0.0f;
    float mControlY = 0.0f;
    float mEndLevel = 0.0f;
    std::int32_t mEditedHandle = -1;
    Colours mColours;
    EditGestures mGestures;
};

} // namespace Velquin::JuceVelquinLib
