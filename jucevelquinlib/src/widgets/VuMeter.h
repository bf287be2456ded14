#pragma once
// The level meter ("vumeter"): the bound parameter's value, usually a level the engine reports back, as a
// bar cut from an image, a frame of a numbered image series or a "bg-color" fill, with an optional peak
// cursor that holds and then falls. Its ballistics run on a 40 ms timer, which tests drive by calling
// timerCallback themselves. A step repaints only when the drawn level, peak or frame changed.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class VuMeter : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    static constexpr int kTickMs = 40;

    // What the element says.
    struct Settings
    {
        bool vertical = true;
        bool invert = false;
        bool goBackToZero = true;
        std::int32_t timeToZeroMs = 400;
        bool showPeak = false;
        std::int32_t peakCursorSize = 3;
        std::int32_t timeShowPeakMs = 400;
        bool useParamMapping = false;
    };

    // One image of a peak series, placed along the bar as fractions of its length.
    struct PeakFrame
    {
        juce::Image image;
        float start = 0.0f;
        float size = 0.0f;
    };

    // The factory of "vumeter". Throws CException (bad attribute, missing image); the caller owns it.
    static VuMeter* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    VuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, std::int32_t paramId,
            const Settings& settings);
    ~VuMeter() override;

    // Stores the foreground image or series and the peak image or series; throws CException.
    void SetupImages(const std::string& foreground, std::int32_t imageCount, std::string peak, std::int32_t overlap);

    void UpdateAfterChildrenLoading() override;
    // Fetches the peak frames again in place of laying out children.
    void UpdateChildrenBounds() override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    // Exceptions end here (logged): this is JUCE's callback.
    void timerCallback() override;
    void Draw(juce::Graphics& g) override;

    // One ballistics step: every tick and every model update.
    void Step();

    // The meter's scale of a plain normalised value: piecewise linear in decibels, 0 at -70 dB, 1 at 0 dB.
    static float LevelScale(float value);

    float GetLevel() const { return mLevel; }
    float GetPeakLevel() const { return mPeakLevel; }
    std::int32_t GetCurrentFrame() const { return mCurrentFrame; }
    std::int32_t GetPeakFrameIndex() const { return mPeakFrameIndex; }
    std::int32_t GetImageCount() const { return mImageCount; }
    const std::vector<PeakFrame>& GetPeakFrames() const { return mPeakFrames; }
    float GetPeakCursorFraction() const { return mPeakCursorFraction; }
    // How many repaints the steps asked for.
    int GetRepaintRequests() const { return mRepaintRequests; }

private:
    float ReadMappedValue();
    void ReadLevel();
    void DecayPeak();
    std::int32_t Frame(float level) const;
    void Refresh();
    void DrawPart(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area, bool atLeastOnePixel) const;

    bool mVertical;
    bool mInvert;
    float mTargetLevel = 0.0f;
    float mLevel = 0.0f;
    float mPeakLevel = 0.0f;
    float mStep = 0.0f;
    bool mGoBackToZero;
    std::int32_t mTicksToZero;
    std::int32_t mLevelCountdown = 0;
    std::int32_t mPeakCountdown = 0;
    bool mShowPeak;
    std::int32_t mPeakCursorSize;
    std::int32_t mPeakHoldTicks;
    std::int32_t mImageCount = 0;
    std::int32_t mCurrentFrame = 1;
    float mPeakCursorFraction = 0.1f;
    std::vector<PeakFrame> mPeakFrames;
    std::int32_t mPeakFrameIndex = -1;
    bool mUseParamMapping;
    int mRepaintRequests = 0;
};

} // namespace Velquin::JuceVelquinLib
