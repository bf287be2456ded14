#pragma once
// The envelope editor ("envelopeeditor"): five nodes whose levels and segment times are eleven parameters
// (level 1, time 1, level 2, time 2, level 3, time 3, level 4, time 4, level 5, time 4 while switched,
// switch). It hit-tests and drags its nodes itself in a model space of x -0.05..4.24 and y -0.03..1.03;
// a drag is one edit gesture per parameter written, closed at the release or when the editor goes.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"
#include "jucevelquinlib/src/widgets/ModelSpaceEditors.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class EnvelopeEditor : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr std::size_t kParamCount = 11;
    static constexpr float kSustainStretch = 0.2f;
    static constexpr ModelSpace kSpace{-0.05f, 4.29f, 1.03f, 1.06f, false};

    struct Settings
    {
        bool level5Locked = false;
        juce::Colour lineColour{0x00000000u};
        std::int32_t precision = -1;
        std::int32_t fineTunePrecision = -5;
    };

    // `ids` holds at least kParamCount entries (the factory refuses shorter lists).
    EnvelopeEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<std::int32_t>& ids, const Settings& settings);
    ~EnvelopeEditor() override;

    // Throws CException for a short parameter list, a precision of 0 or a malformed attribute.
    static EnvelopeEditor* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void Draw(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void OnParamIdChanging(std::size_t index) override;
    void enablementChanged() override;

    using SmartComponent::CreateSignal;
    using SmartComponent::CreateSlot;
    using IViewControlled::CreateSignal;
    using IViewControlled::CreateSlot;

    // Node n (1..5) in model space.
    juce::Point<float> GetNode(int n) const;
    int GetEditedNode() const { return mEditedNode; }
    const std::set<std::int32_t>& GetOpenGestures() const { return mGestures.GetOpen(); }

private:
    float Value(std::size_t index);
    void ReadNode(int n);
    void FindNode(float x, float y);

    std::vector<std::int32_t> mParamIds;
    std::int32_t mDragPrecision = -1;
    std::int32_t mPrecision = -1;
    std::int32_t mFineTunePrecision = -5;
    float mPressX = 0.0f;
    float mPressY = 0.0f;
    float mPressTime = 0.0f;
    float mPressLevel = 0.0f;
    std::array<float, 4> mTimes{};
    std::int32_t mSwitch = 0;
    std::array<float, 5> mLevels{};
    std::array<float, 5> mNodeX{};
    float mSustainEndX = 0.0f;
    juce::Colour mLineColour{0x00000000u};
    bool mLevel5Locked = false;
    std::int32_t mEditedNode = -1;
    std::int32_t mHandleSize = 0;
    EditGestures mGestures;
};

} // namespace Velquin::JuceVelquinLib
