#pragma once
// Builds a GUI XML file of the product with no host and paints it in software: the product's controller
// in this process, a view built from the file, a juce::Image per resolution, and the comparison of such
// images with approved ones.
// Thread: the caller holds message-thread access (ScopedMessageThreadAccess) around BuildView, RenderAt
// and the destruction of a BuiltView.
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin {
namespace WrapperLib {
class BaseController;
}
namespace JuceVelquinLib::DeclarativeUI {
class SmartComponent;
class UIBuilder;
} // namespace JuceVelquinLib::DeclarativeUI

namespace GuiRender {

// A view built from one GUI XML file: its root and the builder that keeps the view's context.
struct BuiltView
{
    BuiltView();
    ~BuiltView();
    BuiltView(BuiltView&&) noexcept;
    BuiltView& operator=(BuiltView&&) noexcept;

    std::unique_ptr<JuceVelquinLib::DeclarativeUI::SmartComponent> root;
    std::unique_ptr<JuceVelquinLib::DeclarativeUI::UIBuilder> builder;
    bool built = false;
    std::string lastError;
    double buildMs = 0.0;
};

// The one place that chooses the root and the builder of a view: the product's builder over the controller's
// parameters, as the editor builds it.
BuiltView BuildView(WrapperLib::BaseController& controller, const std::string& guiFile, std::uint32_t debugFlags);

// The registered components of the view (the root included).
std::size_t CountComponents(const BuiltView& view);

struct Rendering
{
    juce::Image image;
    double resolutionMs = 0.0; // applying the resolution
    double paintMs = 0.0;      // painting the tree in software
};

// Applies the resolution through the builder and paints the root at its new size.
Rendering RenderAt(BuiltView& view, const JuceVelquinLib::DeclarativeUI::ResolutionEntry& resolution);

struct Comparison
{
    bool sameSize = false;
    std::int64_t differingPixels = 0; // a channel differs by more than the level tolerance
    std::int64_t totalPixels = 0;
    int maxDifference = 0;
    juce::Image difference; // red where pixels differ, the approved image dimmed elsewhere
};

// Pixel-by-pixel comparison; a channel difference up to levelTolerance counts as equal.
Comparison Compare(const juce::Image& actual, const juce::Image& approved, int levelTolerance);

bool WritePng(const juce::Image& image, const std::string& path);
juce::Image ReadPng(const std::string& path);

} // namespace GuiRender
} // namespace Velquin
