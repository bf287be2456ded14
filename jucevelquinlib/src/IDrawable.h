#pragma once
// Everything that can draw itself inside a component, sized relative to its parent component.
// Thread: message.
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

class IDrawable
{
public:
    explicit IDrawable(std::string title) : mTitle(std::move(title)) {}
    IDrawable(const IDrawable&) = default;
    IDrawable& operator=(const IDrawable&) = default;
    virtual ~IDrawable() = default;

    // Records the parent's size in pixels.
    virtual void SetParentSize(std::int32_t width, std::int32_t height);
    virtual void Draw(juce::Graphics& g) = 0;
    virtual void ApplySkin(const std::string& skin) {}

    // Throws CException "Parent Component WIDTH (or HEIGHT) of drawable <title> is null".
    void CheckParentBounds() const;

    const std::string& GetTitle() const { return mTitle; }
    void SetTitle(const std::string& title) { mTitle = title; }
    std::int32_t GetParentWidth() const { return mParentWidth; }
    std::int32_t GetParentHeight() const { return mParentHeight; }

protected:
    std::string mTitle;
    std::int32_t mOffsetX = 0;
    std::int32_t mOffsetY = 0;
    std::int32_t mParentWidth = 0;
    std::int32_t mParentHeight = 0;
};

} // namespace Velquin::JuceVelquinLib
