#pragma once
// The velocity curve editor ("velocitycurveeditor"): a basic curve editor whose points are pairs of plug-in
// parameters (x, y, each quantised to 1/127 when written) with a further parameter holding their count.
// Under the curve it shows fading marks at the velocities that 128 indicator parameters report.
// Bound ids: 0..127 the indicators, 128 the count, 129.. the pairs (x0, y0, x1, y1, ...).
// Host writes: a mouse gesture (press to release) holds one edit per parameter written, opened at its
// first write; only values that change are written. A removal is a one-off edit of what it changes.
// Every open edit is closed at the release, when the editor is disabled, when its points are rebuilt from
// the count and when it goes.
// Thread: message (the fade timer too).
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/widgets/BasicCurveEditor.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"

#include <juce_events/juce_events.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class VelocityCurveEditor : public BasicCurveEditor, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    static constexpr int kIndicators = 128;
    static constexpr int kFullIntensity = 20;
    static constexpr int kFadeMs = 60;

    // Throws CException for a parameter list it cannot hold (see the constructor).
    static VelocityCurveEditor* Create(XmlNode* node, const std::string& name,
                                       DeclarativeUI::IParameterControllerGenerator* generator,
                                       DeclarativeUI::XmlBuildContext& context);

    // Throws CException "Velocity curve editor - Wrong number of curve parameters" unless the list holds
    // the 128 indicators, the count and an even number of point ids, at least two pairs.
    VelocityCurveEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                        const std::vector<std::int32_t>& ids, bool firstXFixed, bool lastXFixed, int gapSize);
    ~VelocityCurveEditor() override;

    // Writes the count and the points whose values differ from their parameters.
    void WritePointsToParameters();
    void UpdateViewFromModel(std::int32_t paramId) override;
    void OnParamIdChanging(std::size_t index) override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void enablementChanged() override;
    void UpdateAfterChildrenLoading() override;
    void Draw(juce::Graphics& g) override;
    void OnPointDragged(DraggablePoint* point, int index, const juce::Point<int>& centre,
                        const juce::MouseEvent& e) override;
    void OnPointPressed(DraggablePoint* point, int index, const juce::Point<int>& centre,
                        const juce::MouseEvent& e) override;
    void OnPointReleased(DraggablePoint* point, int index, const juce::Point<int>& centre,
                         const juce::MouseEvent& e) override;
    void timerCallback() override;

    using SmartComponent::CreateSignal;
    using SmartComponent::CreateSlot;
    using IViewControlled::CreateSignal;
    using IViewControlled::CreateSlot;

    // ---- Read access ----
    std::int32_t GetIntensity(int indicator) const { return mIndicatorIntensity[static_cast<std::size_t>(indicator)]; }
    float GetIndicatorPosition(int indicator) const { return mIndicatorPosition[static_cast<std::size_t>(indicator)]; }
    bool IsFading() const { return isTimerRunning(); }
    const std::set<std::int32_t>& GetOpenGestures() const { return mGestures.GetOpen(); }
    // The x and y a point's centre writes (multiples of 1/127).
    std::pair<float, float> ValuesOf(juce::Point<int> centre) const;

private:
    float ValueOf(std::int32_t id);
    void WriteIfChanged(std::int32_t id, float value);
    void RebuildPoints(int count);
    void MovePointFromModel(int index);
    void CloseGestures();

    std::int32_t mPointCountParamId = -1;
    std::vector<std::int32_t> mPointParamIds;
    std::array<std::int32_t, kIndicators> mIndicatorParamIds{};
    std::array<std::int32_t, kIndicators> mIndicatorIntensity{};
    std::array<float, kIndicators> mIndicatorPosition{};
    EditGestures mGestures;
};

} // namespace Velquin::JuceVelquinLib
