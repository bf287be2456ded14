#pragma once
// The older piano-product velocity curve editor ("velocitycurveeditor" in the "Tavik" secondary views): the
// older curve editor whose points are pairs of plug-in parameters (x at the left edge of the movable area,
// y upwards) with a further parameter holding their count, written as count / maximum. Under the curve it
// shows fading marks at the velocities that 128 indicator parameters report.
// Bound ids: 0..127 the indicators, 128 the count, 129.. the pairs (x0, y0, x1, y1, ...).
// Host writes: a point's press to its release holds one edit per parameter written, opened at its first
// write; a click that adds or removes a point is a one-off edit of what it changes; SetPoints writes
// nothing (its caller writes). Open edits close at the release, when the editor is disabled, when its
// points are rebuilt and when it goes.
// Thread: message (the fade timer too).
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"
#include "jucevelquinlib/src/widgets/tavik1/DeprecatedBasicCurveEditor.h"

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

class DeprecatedVelocityCurveEditor : public DeprecatedBasicCurveEditor,
                                      public DeclarativeUI::IViewControlled,
                                      public juce::Timer
{
public:
    static constexpr int kIndicators = 128;
    static constexpr int kFullIntensity = 20;
    static constexpr int kFadeMs = 60;

    using Points = std::vector<std::pair<float, float>>;

    // Throws CException for a parameter list it cannot hold (see the constructor).
    static DeprecatedVelocityCurveEditor* Create(XmlNode* node, const std::string& name,
                                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                                 DeclarativeUI::XmlBuildContext& context);

    // Throws CException "Velocity curve editor - Wrong number of curve parameters" unless the list holds
    // the 128 indicators, the count and an even number of point ids, at least two pairs.
    DeprecatedVelocityCurveEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                  const std::vector<std::int32_t>& ids, bool firstXFixed, bool lastXFixed,
                                  int gapSize);
    ~DeprecatedVelocityCurveEditor() override;

    // Writes the count and the point values that differ from their parameters.
    void WritePointsToParameters();
    // Each point's (x, y), y upwards, in list order.
    Points GetPoints() const;
    // Replaces every point, values held to 0..1 (NaN as 0). Throws CException "Velocity curve editor -
    // Trying to load too many points" above the maximum and "... too few points" below two, unchanged.
    void SetPoints(const Points& points);

    void UpdateViewFromModel(std::int32_t paramId) override;
    void OnParamIdChanging(std::size_t index) override;

    void mouseDown(const juce::MouseEvent& e) override;
    void enablementChanged() override;
    void UpdateAfterChildrenLoading() override;
    void Draw(juce::Graphics& g) override;
    void OnPointMoved(int index, juce::Point<int> position) override;
    void OnPointClicked(int index, const juce::MouseEvent& e) override;
    void OnPointReleased(int index) override;
    void timerCallback() override;

    using SmartComponent::CreateSignal;
    using SmartComponent::CreateSlot;
    using IViewControlled::CreateSignal;
    using IViewControlled::CreateSlot;

    // ---- Read access ----
    std::int32_t GetIntensity(int indicator) const { return mIndicatorIntensity[static_cast<std::size_t>(indicator)]; }
    bool IsFading() const { return isTimerRunning(); }
    const std::set<std::int32_t>& GetOpenGestures() const { return mGestures.GetOpen(); }
    std::int32_t GetPointCountParamId() const { return mPointCountParamId; }
    const std::vector<std::int32_t>& GetPointParamIds() const { return mPointParamIds; }

private:
    float ValueOf(std::int32_t id);
    void WriteIfChanged(std::int32_t id, float value);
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
