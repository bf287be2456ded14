#pragma once
// The curve small view ("curve-small-view"): a curve the engine holds as a data parameter (n floats, -1..1,
// one per step along x) drawn read-only, optionally quantised in x, with the trails of up to 32 moving play
// positions (the remanence) and a highlight that fades behind a tracking position. Each bound parameter
// plays the role its name in the parameter list gives: "Curve" (required), "Remanence", "Tracking",
// "Active" and "Quantization". Engine output is checked before it is drawn (see CurveViewModel).
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/CurveViewModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

// What the view's node says besides its parameters.
struct CurveSmallViewAttributes
{
    std::string colourText; // the raw "color", empty without one
    juce::Colour colour{0xFFFFFFFFu};
};

class CurveSmallView : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr std::uint32_t kUnbound = 0xFFFFFFFFu;

    // One role name per id (the registration refuses shorter lists); an unknown name is logged and plays
    // no role; of two ids with one role the later wins.
    CurveSmallView(const std::string& name, const std::vector<std::int32_t>& ids, const std::vector<std::string>& roles,
                   juce::Colour colour, DeclarativeUI::IParameterControllerGenerator* generator);
    ~CurveSmallView() override;

    // "color" of the node, else of its predefined style; throws CException for a colour that does not parse.
    static void GetCurveSmallViewAttributes(CurveSmallViewAttributes& attributes, const XmlNode* node,
                                            DeclarativeUI::XmlBuildContext& context);

    // Throws CException when "Curve" is not bound.
    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void UpdateChildrenBounds() override;
    void Draw(juce::Graphics& g) override;

    juce::Colour GetColour() const { return mColour; }
    // True when the curve's size still matches the one read at load (logged otherwise).
    bool IsCurveParamDataValid();
    void UpdateQuantization();
    void UpdateRemanence();
    void UpdateTracking();
    void UpdateTrackingGradient();

    using SmartComponent::CreateSignal;
    using SmartComponent::CreateSlot;
    using IViewControlled::CreateSignal;
    using IViewControlled::CreateSlot;

    std::int32_t GetValueCount() const { return mValueCount; }
    std::int32_t GetRemanenceDepth() const { return mRemanenceDepth; }
    std::int32_t GetQuantizationSteps() const { return mQuantizationSteps; }
    const std::vector<std::int32_t>& GetTrackingAges() const { return mTracking.ages; }
    std::int32_t GetTrackingDirection() const { return mTracking.direction; }
    std::int32_t GetTrackingPosition() const { return mTracking.position; }
    const juce::Path& GetCurvePath() const { return mCurvePath; }
    const std::vector<juce::Path>& GetRemanencePaths() const { return mRemanencePaths; }
    const juce::Path& GetRemanenceDotsPath() const { return mRemanenceDotsPath; }
    const juce::ColourGradient& GetTrackingGradient() const { return mTrackingGradient; }
    juce::Colour GetLightColour() const { return mLightColour; }
    bool IsActive() const { return mActive; }
    std::uint32_t GetCurveParamId() const { return mCurveParamId; }

protected:
    static bool Bound(std::uint32_t id) { return id != kUnbound; }
    DeclarativeUI::IParameterController* Controller(std::uint32_t id);
    // The curve's values when IsCurveParamDataValid; empty otherwise.
    std::vector<float> ReadCurve();
    // min(H, Y(value at the quantised index of k)).
    float QuantizedY(const std::vector<float>& curve, std::int32_t k) const;
    float Scale() const;
    void StrokeRemanence(juce::Graphics& g, float thickness) const;

    juce::Path mCurvePath;
    std::vector<juce::Path> mRemanencePaths;
    juce::Path mRemanenceDotsPath;
    std::int32_t mValueCount = 0;
    float mHalfRange = 0.0f;
    std::int32_t mRemanenceDepth = 0;
    std::int32_t mQuantizationSteps = 0;
    TrackingState mTracking; // the ages, direction and last position of the tracking highlight
    std::int32_t mInitialHeight = 0;
    juce::Colour mColour;
    juce::Colour mLightColour;
    juce::ColourGradient mTrackingGradient;
    bool mActive = true;
    std::uint32_t mCurveParamId = kUnbound;
    std::uint32_t mRemanenceParamId = kUnbound;
    std::uint32_t mQuantizationParamId = kUnbound;
    std::uint32_t mTrackingParamId = kUnbound;
    std::uint32_t mActiveParamId = kUnbound;
    // Updates before the sizes are read have nothing to compare the curve with.
    bool mLoaded = false;
};

} // namespace Velquin::JuceVelquinLib
