#pragma once
// The slider views drawn from pre-rendered image strips (numbered frames of one size):
// - ImageSlider ("imageslider"): the painted value picks a frame of "image" (or of "hover-image" while the
//   mouse is over it), stretched over the component; a "marker-image" strip shows a feature's second value
//   in a fixed rectangle; hits follow the opaque pixels of the current frame when asked to.
// - ImageTextSlider ("imagetextslider"): a discrete parameter's short numeric item drawn with glyph frames
//   of its strip: digits 0-9 as frames 0-9, a minus as frame 10, a blank as frame 11.
// Thread: message.
#include "jucevelquinlib/src/widgets/sliders/ISlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class ImageSlider : public ISlider
{
public:
    static constexpr char kViewName[] = "imageslider";

    ImageSlider(const std::string& name, const ISliderAttribute& attributes,
                DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids);

    // ---- JUCE ----
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    bool hitTest(int x, int y) override;

    // ---- SmartComponent ----
    void Draw(juce::Graphics& g) override;
    void SetSizeFromImage(const std::string& key) override;

    // ---- ISlider ----
    void SetParamIdxToPaint(std::size_t index) override;
    void DrawMarker(juce::Graphics& g, float value, juce::Colour a, juce::Colour b, std::int32_t paramId) override;
    void RepaintBetween(float a, float b) override;
    void ReadViewAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context) override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    static const DeclarativeUI::AttributeRegistry& GetAttributeTable();

    // A frame of a strip into (x, y, w, h), then tinted in its own shape by the learn colour, the hover
    // colour (hovered), "fg-color" and the disable colour (disabled), each when it has an alpha.
    void DrawStripFrame(juce::Graphics& g, const juce::Image& image, int x, int y, int w, int h,
                        juce::Colour learnColour);

    // Read access for tests and features.
    std::int32_t GetImageCount() const { return mImageCount; }
    std::int32_t GetCurrentFrame() const { return mCurrentFrame; }
    bool HasHoverImage() const { return mHasHoverImage; }
    bool IsHoveredStrip() const { return mHovered; }
    std::int32_t GetMarkerImageCount() const { return mMarkerImageCount; }
    // The marker rectangle at the current height.
    juce::Rectangle<int> GetMarkerBounds() const;

protected:
    // The frame (from 1) of the painted parameter's value among the strip's frames.
    std::int32_t FrameOfPaintedValue();
    // The colour the learn state of the painted parameter's entry lends the drawing.
    juce::Colour PaintedLearnColour();

    std::int32_t mImageCount = 1;
    std::int32_t mCurrentFrame = 0;
    bool mHasHoverImage = false;
    bool mHovered = false;
    std::int32_t mMarkerImageCount = 0;
    std::int32_t mMarkerX = 0;
    std::int32_t mMarkerY = 0;
    std::int32_t mMarkerW = 0;
    std::int32_t mMarkerH = 0;
};

class ImageTextSlider : public ImageSlider
{
public:
    static constexpr char kViewName[] = "imagetextslider";

    ImageTextSlider(const std::string& name, const ISliderAttribute& attributes,
                    DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids);

    // ---- JUCE ----
    void enablementChanged() override;
    bool hitTest(int x, int y) override;

    // ---- SmartComponent ----
    void UpdateAfterChildrenLoading() override;
    void Draw(juce::Graphics& g) override;

    // ---- ISlider ----
    void ReadViewAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context) override;
    void UpdateViewFromModel(std::int32_t paramId) override;

    // The glyph frames (left, middle, right) of an item text; frame numbers that name no digit draw nothing.
    static std::vector<std::int32_t> GlyphFrames(const std::string& text);
    float GetGlyphHeightRatio() const { return mGlyphHeightRatio; }

private:
    void ChooseCursor();

    float mGlyphHeightRatio = 1.0f;
};

} // namespace Velquin::JuceVelquinLib
