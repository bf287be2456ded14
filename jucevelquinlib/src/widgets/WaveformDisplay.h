#pragma once
// One period of an oscillator shape across the width ("waveformdisplay"): the parameter named "WaveForm"
// picks sine, triangle, rising saw, falling saw or square, the one named "Phase" shifts it. The curve is
// stroked with a glow sized to the height the GUI was built at, and the area under it is filled.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class WaveformDisplay : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    enum Shape : std::int32_t
    {
        kSine = 0,
        kTriangle = 1,
        kRisingSaw = 2,
        kFallingSaw = 3,
        kSquare = 4,
    };

    // The factory of "waveformdisplay". Throws CException (parameters, colours, "centered"); the caller owns it.
    static WaveformDisplay* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    // Throws std::runtime_error when the lists differ in length.
    WaveformDisplay(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<std::int32_t>& ids, const std::vector<std::string>& names);

    // The shape's values at the width's sample points (empty for an unknown shape).
    static std::vector<float> Samples(std::int32_t shape, float phase, bool centered, int width);

    void Draw(juce::Graphics& g) override;
    void UpdateAfterChildrenLoading() override;
    // A parameter the display does not know (a rebound entry) changes nothing.
    void UpdateViewFromModel(std::int32_t paramId) override;

    // Height now over the height the GUI was built at; 1 before that height is known.
    float GlowScale() const;
    std::int32_t GetShape() const { return mShape; }
    float GetPhase() const { return mPhase; }
    int GetReferenceHeight() const { return mReferenceHeight; }
    bool IsCentered() const { return mCentered; }

private:
    std::map<std::uint32_t, std::string> mParamNames;
    float mPhase = 0.0f;
    std::int32_t mShape = kSine;
    juce::Colour mAxisColour{0xFF000000u};
    juce::Colour mWaveColour{0xFF7F0000u};
    bool mCentered = true;
    int mReferenceHeight = 0;
};

} // namespace Velquin::JuceVelquinLib
