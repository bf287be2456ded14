/*
 * Turns a GUI file into a component tree, paints that tree into software images and compares or
 * stores them. BuildView comes first and yields the root and its builder; RenderAt can then be
 * called once per resolution on the same view, each call resizing the tree and painting it afresh.
 * Compare and the PNG functions work on images alone and need no view. Failures come back in the
 * results, as a flag, an error text or a null image, so callers have to check them.
 */
#include "GuiRender.h"

#include "basictools/AtomicFile.h"

#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "wrapperlib/src/GUI/DarovUIBuilder.h"
#include "wrapperlib/src/VST3/BaseController.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Velquin::GuiRender {

namespace UI = JuceVelquinLib::DeclarativeUI;

namespace {

// Uses the steady clock, so a change of the system time cannot distort a measurement; the result
// keeps fractions of a millisecond.
double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// The special members are defined here because the header only forward-declares the component and
// builder types, and unique_ptr needs the complete type to delete them.
BuiltView::BuiltView() = default;
BuiltView::~BuiltView()
{
    // The builder's actions and managers refer to components of the tree.
    builder.reset();
    root.reset();
}
// The source is left with null pointers, so its destructor has nothing to destroy.
BuiltView::BuiltView(BuiltView&&) noexcept = default;
BuiltView& BuiltView::operator=(BuiltView&&) noexcept = default;

BuiltView BuildView(WrapperLib::BaseController& controller, const std::string& guiFile, std::uint32_t debugFlags)
{
    BuiltView view;
    WrapperLib::BaseController::UseEditorLookAndFeel(); // as the editor's build does
    // The builder is given a plain pointer to this root, so the view has to own both and keep the
    // root longer.
    view.root = std::make_unique<UI::SmartComponent>("View Component");
    view.root->setOpaque(true);
    view.builder = controller.CreateUIBuilder(0, "", view.root.get());
    // The render stands for the plug-in's editor view: widgets that only live there (the parameter
    // selectors) are built as in it.
    if (auto* editorBuilder = dynamic_cast<WrapperLib::DarovUIBuilder*>(view.builder.get()))
        editorBuilder->SetRootIsPluginView(true);
    view.builder->SetGuiDebugFlags(debugFlags);
    // Only BuildUI is timed; creating the builder and the refresh below are left out.
    const auto start = std::chrono::steady_clock::now();
    view.built = view.builder->BuildUI(guiFile, "", false);
    view.buildMs = MillisecondsSince(start);
    // As an opening editor does: every view hears its parameter once, or displays that only draw after
    // their first update (LEDs, meters, a combobox's selection) render blank.
    controller.RefreshSlotParams(0, 0);
    // A failed build still returns a view, with built false and the error text here.
    view.lastError = view.builder->GetLastError();
    return view;
}

// Needs a view from BuildView: a default-constructed one has no builder to ask.
std::size_t CountComponents(const BuiltView& view)
{
    return view.builder->GetContext().mComponents.size();
}

Rendering RenderAt(BuiltView& view, const UI::ResolutionEntry& resolution)
{
    Rendering result;
    auto start = std::chrono::steady_clock::now();
    view.builder->SetResolution(resolution);
    result.resolutionMs = MillisecondsSince(start);
    // The size is read only after SetResolution, which may have changed it.
    UI::SmartComponent& root = *view.root;
    // At least one pixel each way, since JUCE has no valid image of size zero. The image starts
    // transparent, so areas left unpainted stay so in the PNG.
    result.image = juce::Image(juce::Image::ARGB, std::max(1, root.getWidth()), std::max(1, root.getHeight()), true,
                               juce::SoftwareImageType());
    start = std::chrono::steady_clock::now();
    {
        // The scope ends the graphics context before the time is taken and the image handed out.
        juce::Graphics g(result.image);
        root.paintEntireComponent(g, true);
    }
    result.paintMs = MillisecondsSince(start);
    return result;
}

Comparison Compare(const juce::Image& actual, const juce::Image& approved, int levelTolerance)
{
    Comparison result;
    // On a size mismatch the counts stay 0 and the difference image null, so callers must look at
    // sameSize before the figures.
    result.sameSize = actual.getWidth() == approved.getWidth() && actual.getHeight() == approved.getHeight();
    if (!result.sameSize)
        return result;
    const int w = actual.getWidth();
    const int h = actual.getHeight();
    // Widened before multiplying, so a large image cannot overflow int.
    result.totalPixels = static_cast<std::int64_t>(w) * h;
    result.difference = juce::Image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    const juce::Image::BitmapData a(actual, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b(approved, juce::Image::BitmapData::readOnly);
    // Opened write-only, which is enough because the loop sets each pixel exactly once.
    juce::Image::BitmapData d(result.difference, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const juce::Colour p = a.getPixelColour(x, y);
            const juce::Colour q = b.getPixelColour(x, y);
            // The largest channel gap decides. For (200, 100, 50, 255) against (210, 100, 45, 255)
            // the gaps are 10, 0, 5 and 0, so diff is 10, which a tolerance of 16 accepts.
            const int diff = std::max({std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                                       std::abs(p.getBlue() - q.getBlue()), std::abs(p.getAlpha() - q.getAlpha())});
            // Recorded before the tolerance test, so it can be above 0 while no pixel counts as
            // differing.
            result.maxDifference = std::max(result.maxDifference, diff);
            if (diff > levelTolerance)
            {
                ++result.differingPixels;
                d.setPixelColour(x, y, juce::Colours::red);
            }
            else
                d.setPixelColour(x, y, q.withMultipliedBrightness(0.35f).withAlpha(static_cast<juce::uint8>(255)));
        }
    return result;
}

bool WritePng(const juce::Image& image, const std::string& path)
{
    const juce::File file{juce::String(path)};
    file.getParentDirectory().createDirectory();
    // Encoded in memory first: if encoding fails, the existing file has not been touched.
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;
    if (!png.writeImageToStream(image, out))
        return false;
    // One save: a device or FIFO given as the output gets the bytes, a link's target is replaced.
    std::string error;
    return Velquin::WriteFileAtomically(file.getFullPathName().toStdString(),
                                        std::string(static_cast<const char*>(out.getData()), out.getDataSize()), error);
}

// Returns a null image for a missing file and for one JUCE cannot decode, so callers test isValid.
juce::Image ReadPng(const std::string& path)
{
    const juce::File file{juce::String(path)};
    if (!file.existsAsFile())
        return {};
    return juce::ImageFileFormat::loadFrom(file);
}

} // namespace Velquin::GuiRender
