#pragma once
// The two views of IVuMeter. "softvumeter" draws its bar itself: coloured segments between level
// thresholds ("optionnalcolor" children), a clipping colour ("optionnalclippingcolor") that takes the whole
// bar while the peak is at or above it, a lighter stripe along the middle ("backlight"), a glow beside the
// track and gaps between segments. "imagevumeter" cuts its bar from an image or shows a frame of a film
// strip, with a peak marker cut from a peak image or a strip of peak segments.
// Thread: message.
#include "jucevelquinlib/src/widgets/IVuMeter.h"
#include "jucevelquinlib/src/widgets/VuMeter.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <string>
#include <algorithm>
#include <vector>

namespace Velquin::JuceVelquinLib {

// The keys the image meters keep their bar and peak images under.
inline constexpr char kVuMeterForegroundKey[] = "fg-image";
inline constexpr char kVuMeterPeakKey[] = "peak-image";
// A level change smaller than this repaints nothing.
inline constexpr float kVuMeterVisibleChange = 1e-5f;

// A level or position kept to 0..1; NaN gives 0.
inline float VuMeterClamp01(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

// Registers a meter's bar image (a strip with more than one frame) under "fg-image" and its peak image
// under "peak-image"; without a peak image the strip's last frame (or the bar image) marks the peak. A
// peak strip gives its segments, highest first, each overlapping the one before by `overlap` pixels, as
// fractions of the bar. Throws CException for an image that cannot be had.
std::vector<VuMeter::PeakFrame> LoadVuMeterImages(DeclarativeUI::SmartComponent& meter, const std::string& foreground,
                                                  std::int32_t frameCount, std::string peak, std::int32_t overlap,
                                                  bool vertical);
// The lit part of a meter of that size at `level` (0..1), from the bottom (left), or the top (right) inverted.
juce::Rectangle<int> VuMeterBarArea(int width, int height, float level, bool vertical, bool invert);
// A peak segment's place; `start` and `size` are fractions of the meter's length.
juce::Rectangle<int> VuMeterSegmentArea(int width, int height, float start, float size, bool vertical);
// The part of `image` under `area` of a component of that size, scaled to the image.
void DrawVuMeterImagePart(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area, int width,
                          int height, bool atLeastOnePixel);

class SoftVuMeter : public IVuMeter
{
public:
    struct Threshold
    {
        float position = 0.0f;
        juce::Colour colour;
    };

    SoftVuMeter(const std::string& name, const Binding& binding) : IVuMeter(name, binding) {}

    void ReadAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context) override;
    bool NeedsRepaint(float oldPosition, float newPosition, bool peak) const override;
    void Draw(juce::Graphics& g) override;

    const std::vector<Threshold>& GetThresholds() const { return mThresholds; }
    float GetClippingPosition() const { return mClippingPosition; }

private:
    // The bar between two positions; the first also lays the background over the whole track.
    void DrawSegment(juce::Graphics& g, float from, float to, juce::Colour colour, bool first) const;
    // The track across the bar: offset and thickness.
    std::pair<int, int> Track() const;
    juce::Rectangle<int> Span(int start, int end) const;
    void FillLit(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour) const;

    std::vector<Threshold> mThresholds;
    float mClippingPosition = 1.0f;
    juce::Colour mClippingColour{0x00FFFFFFu};
    float mBacklight = 0.0f;
    float mGlow = 0.0f;
    float mSeparationThickness = 1.0f;
};

class ImageVuMeter : public IVuMeter
{
public:
    ImageVuMeter(const std::string& name, const Binding& binding) : IVuMeter(name, binding) {}

    void ReadAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context) override;
    bool NeedsRepaint(float oldPosition, float newPosition, bool peak) const override;
    void OnLevelChanged() override;
    void OnPeakChanged() override;
    // Fetches the peak segments again in place of laying out children.
    void UpdateChildrenBounds() override;
    void Draw(juce::Graphics& g) override;

    void LoadImages(const std::string& foreground, std::int32_t frameCount, const std::string& peak,
                    std::int32_t overlap);

    std::int32_t GetLevelFrame() const { return mLevelFrame; }
    std::int32_t GetPeakFrame() const { return mPeakFrame; }
    const std::vector<VuMeter::PeakFrame>& GetPeakSegments() const { return mPeakSegments; }

private:
    // The strip frame index (0-based) of a position.
    std::int32_t FrameOf(float position) const;
    juce::Rectangle<int> PeakCursor(float peak) const;

    std::int32_t mFrameCount = 0;
    std::int32_t mLevelFrame = 1;
    std::vector<VuMeter::PeakFrame> mPeakSegments;
    std::int32_t mPeakFrame = -1;
};

} // namespace Velquin::JuceVelquinLib
