#pragma once
// The older parametric EQ view of the piano product's secondary views ("param-eq" there): four bands (low
// shelf, two peaks, high shelf) with the laws of the newer editor, drawn points instead of point children,
// axis ends and band ranges from attributes, label margins, a ±40 dB plot, a frame and a gradient fill.
// A press on a point opens the edits of the band's parameters (frequency, gain and, for peaks, Q); the
// release closes them, and so do disabling the view and its going.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/ParamEQEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class UIBuilder;
}

struct DeprecatedParamEQAttributes
{
    juce::Colour colour{0x00000000u};
    std::int32_t pointSize = 10;
    std::int32_t minFrequency = 12;
    std::int32_t maxFrequency = 20000;
    std::int32_t numDbLines = 2;
    std::int32_t numGridLines = 11;
    std::array<std::int32_t, 4> bandRangeMin{-1, -1, -1, -1};
    std::array<std::int32_t, 4> bandRangeMax{-1, -1, -1, -1};
    bool drawGrid = true;
    bool drawGlow = false;
    std::string pinImage;
};

class DeprecatedParamEQ : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr std::size_t kRoles = 14;

    // Throws CException for one axis end without the other, an axis it cannot draw (ends below 1 Hz or
    // less than an octave apart) and a pin image that does not load.
    static DeprecatedParamEQAttributes GetParamEQAttribute(XmlNode* node, DeclarativeUI::UIBuilder& builder);

    // Throws CException for fewer than 14 ids and std::runtime_error for "freq-lines" below 1.
    DeprecatedParamEQ(const std::string& name, const DeprecatedParamEQAttributes& attributes,
                      DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids);
    ~DeprecatedParamEQ() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void enablementChanged() override;
    void UpdateAfterChildrenLoading() override;
    void Draw(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void OnParamIdChanging(std::size_t index) override;

    using SmartComponent::CreateSignal;
    using SmartComponent::CreateSlot;
    using IViewControlled::CreateSignal;
    using IViewControlled::CreateSlot;

    // Picks the nearest enabled point within reach and opens its edits.
    bool HitTest(int x, int y);
    void SetBand(std::int32_t band, float frequency, float value, bool rightButton);

    // ---- Read access ----
    const EqResponse& GetResponse() const { return mResponse; }
    std::int32_t GetActiveBand() const { return mActiveBand; }
    const juce::Path& GetCurvePath() const { return mCurvePath; }
    const std::vector<std::int32_t>& GetOpenEdits() const { return mOpenEdits; }

private:
    static std::size_t FrequencyEntry(std::int32_t band);
    float ReadValue(std::size_t entry, float fallback);
    void UpdateBand(std::int32_t band);
    void CloseEdits();
    float Scale() const;
    void DrawFrequencyGrid(juce::Graphics& g);
    void DrawGainGrid(juce::Graphics& g);

    std::vector<std::int32_t> mParamIds;
    EqResponse mResponse;
    float mQAtPress = 0.5f;
    juce::Colour mColour;
    juce::Colour mGridColour;
    juce::Path mCurvePath;
    juce::Path mFillPath;
    std::int32_t mActiveBand = -1;
    std::int32_t mPointSize = 10;
    std::int32_t mNumDbLines = 2;
    std::int32_t mNumGridLines = 11;
    bool mDrawGrid = true;
    bool mDrawGlow = false;
    std::int32_t mReferenceHeight = 0;
    std::int32_t mPinHeight = 0;
    std::vector<std::int32_t> mOpenEdits;
};

} // namespace Velquin::JuceVelquinLib
