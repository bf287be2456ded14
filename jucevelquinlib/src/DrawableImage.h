#pragma once
// A cached image inside a drawable's background and border, with an optional tint in the background's
// shape, declared as a "drawable-image" element among a component's extra drawables.
// Thread: message.
#include "jucevelquinlib/src/ADrawable.h"

namespace Velquin::JuceVelquinLib {

class DrawableImage : public ADrawable
{
public:
    explicit DrawableImage(const std::string& title) : ADrawable(title) {}

    // The drawable attributes, then "bg-image" and "fg-color". An image that cannot be found leaves the
    // drawable without image.
    static void GetDrawableImageAttribute(const XmlNode* node, DrawableImage& image,
                                          DeclarativeUI::XmlBuildContext& context);
    // Finds the image through the image manager and keeps its key; false, key unchanged, when missing.
    // An empty name clears the key.
    bool SetImage(const std::string& name);
    void Draw(juce::Graphics& g) override;

    const std::string& GetImageKey() const { return mImageKey; }

private:
    std::string mImageKey;
    juce::Colour mForegroundColour{0x00FFFFFFu};
};

} // namespace Velquin::JuceVelquinLib
