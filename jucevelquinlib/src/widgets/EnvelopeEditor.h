#pragma once
// The envelope editor ("envelopeeditor"): five nodes whose levels and segment times are eleven parameters
// (level 1, time 1, level 2, time 2, level 3, time 3, level 4, time 4, level 5, time 4 while switched,
// switch). It hit-tests and drags its nodes itself in a model space of x -0.05..4.24 and y -0.03..1.03.
// Thread: message.
#include "jucevelquinlib/src/widgets/ModelSpaceEditors.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class EnvelopeEditor : public ModelSpaceEditor
{
public:
    static constexpr std::size_t kParamCount = 11;
    static constexpr float kSustainStretch = 0.2f;
    static constexpr ModelSpace kSpace{-0.05f, 4.29f, 1.03f, 1.06f, false};

    EnvelopeEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<std::int32_t>& ids);
    ~EnvelopeEditor() override;

    // Throws CException for a short parameter list, a precision of 0 or a malformed attribute.
    static EnvelopeEditor* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    void Draw(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;

    // Node n (1..5) in model space.
    juce::Point<float> GetNode(int n) const;

protected:
    int FindHandle(juce::Point<float> model) override;
    void DragTo(juce::Point<float> model) override;
    void ReadAll() override;

private:
    void ReadNode(int n);

    float mPressTime = 0.0f;
    float mPressLevel = 0.0f;
    std::array<float, 4> mTimes{};
    std::int32_t mSwitch = 0;
    std::array<float, 5> mLevels{};
    std::array<float, 5> mNodeX{};
    float mSustainEndX = 0.0f;
    juce::Colour mLineColour{0x00000000u};
    bool mLevel5Locked = false;
    std::int32_t mHandleSize = 0;
};

} // namespace Velquin::JuceVelquinLib
