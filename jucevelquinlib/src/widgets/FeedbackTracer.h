#pragma once
// A scrolling trace of the values an engine feeds back through one data parameter ("feedbacktracer"): each
// update carries the values made since the last one (32-bit floats, or bytes read as byte / 255); they join
// a history of a fixed number of values drawn across the width, newest at the right. The history is kept as
// straight segments: runs of values on one line share a segment of at most 8 steps. Painted in software.
// A history size of 0 (none given and the parameter holds no data) draws no trace.
// Slots: "SetFeedbackColor" (hexadecimal ARGB text), "SetBipolar", "SetUnipolar", "ShowFeedback" (int).
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <deque>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class FeedbackTracer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    struct TraceSegment
    {
        float steps = 0.0f;
        float value = 0.0f;
    };

    static constexpr float kNoFlatValue = -1.0f;

    // The factory of "feedbacktracer"; throws CException for an unknown "feedback-data-type". The caller owns
    // the result.
    static FeedbackTracer* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    FeedbackTracer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   std::int32_t paramId);

    bool CreateSlot(const std::string& name) override;
    using DeclarativeUI::IViewControlled::CreateSlot;
    void UpdateAfterChildrenLoading() override;
    void OnParamIdChanged(std::size_t index, std::int32_t paramId) override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void Draw(juce::Graphics& g) override;

    // Adds values as one update does; true when the trace asks for a repaint.
    bool AddValues(const float* values, std::size_t count);
    void SetFeedbackColour(juce::Colour colour);
    void SetBipolar(bool bipolar);
    void ShowFeedback(bool show);

    const std::deque<TraceSegment>& GetHistory() const { return mHistory; }
    std::uint64_t GetTotal() const { return mTotal; }
    std::uint64_t GetHistorySize() const { return mHistorySize; }
    void SetHistorySize(std::uint64_t size) { mHistorySize = size; }
    float GetFlatValue() const { return mFlatValue; }
    juce::Colour GetFeedbackColour() const { return mFeedbackColour; }
    bool IsBipolar() const { return mBipolar; }
    bool IsShown() const { return mShow; }
    bool IsByteData() const { return mByteData; }
    bool IsPretty() const { return mPretty; }
    bool IsWithAlpha() const { return mWithAlpha; }
    float GetLineThickness() const { return mLineThickness; }
    // Repaint requests made by updates, for tests.
    int GetRepaintRequests() const { return mRepaintRequests; }

private:
    void Clear();
    void DropFront(std::uint64_t d);
    float ToY(float v, float m, float l) const;

    juce::Colour mFeedbackColour{0xFFFF0000u};
    juce::Colour mCentreColour{0x00FFFFFFu};
    juce::Colour mGraduationColour{0x00FFFFFFu};
    float mLineThickness = 1.0f;
    bool mByteData = false;
    std::uint64_t mTotal = 0;
    std::deque<TraceSegment> mHistory;
    std::uint64_t mHistorySize = 0;
    float mFlatValue = kNoFlatValue;
    bool mPretty = true;
    bool mBipolar = false;
    bool mShow = true;
    bool mWithAlpha = false;
    bool mGraduationGradient = false;
    std::vector<float> mValues;
    int mRepaintRequests = 0;
};

} // namespace Velquin::JuceVelquinLib
