#pragma once
// The envelope mixer ("envelopemixer"): five points over a square mixing plane shown turned by 45 degrees,
// each a pair of parameters X, Y in 0..1 (X0, Y0 .. X4, Y4), joined by four segments that slots highlight.
// With "compute-coeff" a drag also writes the four bilinear weights of the point (parameters 10 to 13).
// Points are drawn with the images "<img-path>0Off.png" .. "<img-path>4On.png".
// Thread: message.
#include "jucevelquinlib/src/widgets/ModelSpaceEditors.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class EnvelopeMixer : public ModelSpaceEditor
{
public:
    static constexpr std::size_t kPointParams = 10;
    static constexpr std::size_t kCoefficientParams = 4;
    static constexpr ModelSpace kSpace{-0.08f, 1.16f, -0.08f, 1.16f, true};

    // Throws CException "EnvelopeMixer::Create : unable to find parameter attached to <role>" for an
    // unbound point parameter, and for an unbound coefficient with computeCoefficients.
    EnvelopeMixer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<std::int32_t>& ids, bool computeCoefficients);
    ~EnvelopeMixer() override;

    // Throws CException for a short list, a precision of 0, an image that can't be loaded or a malformed
    // attribute.
    static EnvelopeMixer* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    // The bilinear weights of (x, y): (1-x)(1-y), x(1-y), xy, (1-x)y.
    static std::array<float, 4> Coefficients(float x, float y);
    // Parameter point <-> view point of the diamond, in model units.
    static juce::Point<float> ToView(float x, float y);
    static juce::Point<float> FromView(float x, float y);

    void UpdateAfterChildrenLoading() override;
    void Draw(juce::Graphics& g) override;

    juce::Point<int> PointPixel(int point) const;
    juce::Point<float> GetPoint(int point) const;
    bool IsSegmentHighlighted(int segment) const { return mSegmentHighlight[static_cast<std::size_t>(segment)]; }

protected:
    juce::Point<float> ToModel(juce::Point<float> mouse) const override;
    int FindHandle(juce::Point<float> model) override;
    void DragTo(juce::Point<float> model) override;
    void ReadAll() override;

private:
    void SetPoint(int n, float x, float y);

    float mPressPointX = 0.0f;
    float mPressPointY = 0.0f;
    std::array<float, kPointParams> mPoints{};
    std::array<bool, 4> mSegmentHighlight{};
    juce::Colour mLineColour{0x00000000u};
    juce::Colour mHighlightLineColour{0x00000000u};
    float mImageWidthRatio = 0.0f;
    float mImageHeightRatio = 0.0f;
    bool mComputeCoefficients = false;
};

} // namespace Velquin::JuceVelquinLib
