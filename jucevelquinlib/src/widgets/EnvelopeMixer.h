#pragma once
// The envelope mixer ("envelopemixer"): five points over a square mixing plane shown turned by 45 degrees,
// each a pair of parameters X, Y in 0..1 (X0, Y0 .. X4, Y4), joined by four segments that slots highlight.
// With "compute-coeff" a drag also writes the four bilinear weights of the point (parameters 10 to 13).
// Points are drawn with the images "<img-path>0Off.png" .. "<img-path>4On.png". A drag is one edit
// gesture per parameter written, closed at the release or when the mixer goes.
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

class EnvelopeMixer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr std::size_t kPointParams = 10;
    static constexpr std::size_t kCoefficientParams = 4;
    static constexpr ModelSpace kSpace{-0.08f, 1.16f, -0.08f, 1.16f, true};

    struct Settings
    {
        std::int32_t precision = -1;
        std::int32_t fineTunePrecision = -5;
        bool computeCoefficients = false;
        juce::Colour lineColour{0x00000000u};
        juce::Colour highlightLineColour{0x00000000u};
    };

    // `ids` holds the ten point parameters, and the four coefficients with computeCoefficients; throws
    // CException "EnvelopeMixer::Create : unable to find parameter attached to <role>" for an unbound one.
    EnvelopeMixer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<std::int32_t>& ids, const Settings& settings);
    ~EnvelopeMixer() override;

    // Throws CException for a short list, a precision of 0, an image that can't be loaded or a malformed
    // attribute.
    static EnvelopeMixer* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    // The bilinear weights of (x, y): (1-x)(1-y), x(1-y), xy, (1-x)y.
    static std::array<float, 4> Coefficients(float x, float y);
    // Parameter point <-> view point of the diamond, in model units.
    static juce::Point<float> ToView(float x, float y);
    static juce::Point<float> FromView(float x, float y);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void enablementChanged() override;
    void UpdateAfterChildrenLoading() override;
    void Draw(juce::Graphics& g) override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void OnParamIdChanging(std::size_t index) override;

    using SmartComponent::CreateSignal;
    using SmartComponent::CreateSlot;
    using IViewControlled::CreateSignal;
    using IViewControlled::CreateSlot;

    juce::Point<int> ToPixel(int point) const;
    juce::Point<float> GetPoint(int point) const;
    int GetEditedPoint() const { return mEditedPoint; }
    bool IsSegmentHighlighted(int segment) const { return mSegmentHighlight[static_cast<std::size_t>(segment)]; }
    const std::set<std::int32_t>& GetOpenGestures() const { return mGestures.GetOpen(); }

private:
    float Value(std::size_t index);
    void ReadPoint(int n);
    void FindPoint(float x, float y);
    void SetPoint(int n, float x, float y);

    std::vector<std::int32_t> mParamIds;
    std::int32_t mDragPrecision = -1;
    std::int32_t mPrecision = -1;
    std::int32_t mFineTunePrecision = -5;
    float mPressX = 0.0f;
    float mPressY = 0.0f;
    float mPressPointX = 0.0f;
    float mPressPointY = 0.0f;
    std::array<float, kPointParams> mPoints{};
    std::array<bool, 4> mSegmentHighlight{};
    std::int32_t mEditedPoint = -1;
    juce::Colour mLineColour{0x00000000u};
    juce::Colour mHighlightLineColour{0x00000000u};
    float mImageWidthRatio = 0.0f;
    float mImageHeightRatio = 0.0f;
    bool mComputeCoefficients = false;
    EditGestures mGestures;
};

} // namespace Velquin::JuceVelquinLib
