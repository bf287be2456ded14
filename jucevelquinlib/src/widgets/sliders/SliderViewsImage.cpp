/*
 * Turns a parameter's value into a numbered frame of a pre-rendered strip, or a short numeric item
 * into glyph frames, and paints the result. Set-up comes first: the XML node and its predefined
 * style supply the strips, frame counts and marker rectangle, and a named strip that can't be
 * loaded ends in an exception. From then on model updates recompute the shared current frame and
 * request a repaint, while painting and hit testing read that frame back. The text slider inherits
 * from the image slider but replaces its reading, updating, painting and hit testing, and works
 * from the parameter's item text at paint time.
 */
#include "jucevelquinlib/src/widgets/sliders/SliderViewsImage.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "basictools/SysPaths.h"
#include "basictools/xml_tools/StringAliases.h"
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/VelquinImageManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

namespace {

namespace UI = DeclarativeUI;
namespace Utils = DeclarativeUI::UIBuilderUtils;

constexpr char kSourceFile[] = "jucevelquinlib/src/widgets/sliders/SliderViews";
constexpr char kHoverImageKey[] = "hover-image";
constexpr char kMarkerImageKey[] = "marker-image";
constexpr char kImageCount[] = "image-nb";
constexpr char kMarkerImageCount[] = "marker-image-nb";
constexpr char kMarkerX[] = "marker-x";
constexpr char kMarkerY[] = "marker-y";
constexpr char kMarkerW[] = "marker-w";
constexpr char kMarkerH[] = "marker-h";
// Digits use their own value as frame number, so glyph strips count from 0, while the value and
// marker strips count from 1.
constexpr std::int32_t kMinusGlyph = 10;
constexpr std::int32_t kBlankGlyph = 11;

// The frame count a strip's file name carries after its last "_" (knob_64.png: 64); throws the
// missing-attribute error of `attribute` when it carries none.
std::int32_t CountFromFileName(const std::string& path, const char* attribute, const std::string& name)
{
    const std::string stem = RemoveExtension(path);
    const std::size_t underscore = stem.rfind('_');
    // Without an underscore the whole stem must be the number, so 64.png also gives 64, but a
    // folder left in the path makes it fail the digit test.
    const std::string candidate = underscore == std::string::npos ? stem : stem.substr(underscore + 1);
    const bool signed_ = !candidate.empty() && (candidate[0] == '-' || candidate[0] == '+');
    // A sign needs at least one digit after it: "+64" passes, a lone "-" or an empty candidate
    // does not.
    const bool digits = candidate.size() > (signed_ ? 1u : 0u) &&
                        std::all_of(candidate.begin() + (signed_ ? 1 : 0), candidate.end(),
                                    [](unsigned char c) { return std::isdigit(c) != 0; });
    if (!digits)
        CheckRequiredAttribute(nullptr, kSourceFile, __LINE__, attribute, name);
    // Parsed as a double so that the range can be tested before the cast. A name like
    // knob_3000000000.png throws out_of_range here instead of overflowing the 32-bit count.
    const NumberPrefix<double> number = ParseNumberPrefix<double>(candidate);
    if (number.value > static_cast<double>(std::numeric_limits<std::int32_t>::max()) ||
        number.value < static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        throw std::out_of_range("stoi argument out of range");
    return static_cast<std::int32_t>(number.value);
}

// The attribute's text through the aliases, "" without the attribute.
std::string AliasedText(const XmlAttribute* attribute, const StringAliasMap& aliases)
{
    // The length is passed explicitly, so the attribute text need not be null-terminated. Callers
    // see an absent attribute and an empty one as the same thing.
    return attribute != nullptr ? ApplyStringAliases(std::string(attribute->value(), attribute->value_size()), aliases)
                                : std::string();
}

// The frame (from 1) of a value among n frames; frame 1 when there are none.
std::int32_t FrameOf(float value, std::int32_t count)
{
    if (count <= 0)
        return 1;
    // With 64 frames, 0.5 gives 32 and so frame 33. A value of 1.0 gives 64, which the clamp
    // lowers to 63, so the top of the range lands on frame 64 and not one past the strip.
    const float product = static_cast<float>(count) * value;
    // Clamped before the conversion: a NaN or a huge value must not reach the int.
    const float clamped = std::isnan(product) ? 0.0f : std::clamp(product, 0.0f, static_cast<float>(count - 1));
    return 1 + static_cast<std::int32_t>(clamped);
}

} // namespace

// ---- ImageSlider ----

ImageSlider::ImageSlider(const std::string& name, const ISliderAttribute& attributes,
                         UI::IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids)
    : ISlider(name, attributes, generator, ids)
{
}

const UI::AttributeRegistry& ImageSlider::GetAttributeTable()
{
    // Built once, on the first call, and shared by all instances. It chains to the ISlider table,
    // and the defaults given here match the member initialisers in the class, so keep the two in
    // step.
    static const UI::AttributeRegistry registry = [] {
        UI::AttributeRegistry table(kViewName, ISlider::GetAttributeTable());
        table.AddIntMember(kImageCount, &ImageSlider::mImageCount, 1)
            .AddIntMember(kMarkerImageCount, &ImageSlider::mMarkerImageCount, 0)
            .AddIntMember(kMarkerX, &ImageSlider::mMarkerX, 0)
            .AddIntMember(kMarkerY, &ImageSlider::mMarkerY, 0)
            .AddIntMember(kMarkerW, &ImageSlider::mMarkerW, 0)
            .AddIntMember(kMarkerH, &ImageSlider::mMarkerH, 0);
        return table;
    }();
    return registry;
}

// The order matters: the frame count is settled before the strip is sized, because
// SetSizeFromImage picks its source image by mImageCount. The hover and marker strips are
// optional, but once named they must load.
void ImageSlider::ReadViewAttributes(XmlNode* node, UI::XmlBuildContext& context)
{
    const std::string name = getName().toStdString();
    const XmlNode* style = Utils::GetStyleNode(Utils::GetAttribute(UI::kPredefinedStyleAttribute, node, nullptr),
                                               context.mPredefinedStyles, context.mStringConstants);
    const XmlAttribute* image = Utils::GetAttribute(UI::kImageKey, node, style);
    CheckRequiredAttribute(image, kSourceFile, __LINE__, UI::kImageKey, name);
    const std::string strip = AliasedText(image, context.mStringConstants);
    // -1 stands for "not given" and sends the count to the file name, so an explicit -1 in the XML
    // does the same.
    mImageCount = Utils::GetOptionalIntAttribute(kImageCount, node, style, -1, context);
    if (mImageCount == -1)
        mImageCount = CountFromFileName(strip, kImageCount, name);
    if (!SetImage(UI::kImageKey, strip))
        throw CException("Can't find image strip " + strip + " for slider " + name, kSourceFile, __LINE__);
    SetSizeFromImage(UI::kImageKey);

    const XmlAttribute* hover = Utils::GetAttribute(kHoverImageKey, node, style);
    const std::string hoverStrip = AliasedText(hover, context.mStringConstants);
    // No count is read for the hover strip: Draw indexes it with the same mCurrentFrame, so it
    // needs as many frames as the main strip.
    mHasHoverImage = !hoverStrip.empty();
    if (mHasHoverImage && !SetImage(kHoverImageKey, hoverStrip))
        throw CException("Can't find (hover) image strip " + hoverStrip + " for slider " + name, kSourceFile,
                         __LINE__);

    const XmlAttribute* marker = Utils::GetAttribute(kMarkerImageKey, node, style);
    const std::string markerStrip = AliasedText(marker, context.mStringConstants);
    // Without a marker strip the remaining marker attributes are not read here, and a marker count
    // left at 0 makes DrawMarker return at once.
    if (markerStrip.empty())
        return;
    mMarkerImageCount = Utils::GetOptionalIntAttribute(kMarkerImageCount, node, style, -1, context);
    if (mMarkerImageCount == -1)
        mMarkerImageCount = CountFromFileName(markerStrip, kMarkerImageCount, name);
    if (!SetImage(kMarkerImageKey, markerStrip))
        throw CException("Can't find marker image strip " + markerStrip + " for slider " + name, kSourceFile,
                         __LINE__);
    mMarkerX = Utils::GetOptionalIntAttribute(kMarkerX, node, style, 0, context);
    mMarkerY = Utils::GetOptionalIntAttribute(kMarkerY, node, style, 0, context);
    // Frame files carry their number straight after the stem, so dot_16.png has its first frame in
    // dot_161.png. That frame's size is the fallback for marker-w and marker-h, which is why it is
    // read before them.
    const std::string firstFrame = RemoveExtension(markerStrip) + "1" + GetExtension(markerStrip);
    VelquinImageManager::ReadImageSize(VelquinImageManager::Instance().ResolveImagePath(firstFrame), mMarkerW,
                                       mMarkerH);
    mMarkerW = Utils::GetOptionalIntAttribute(kMarkerW, node, style, mMarkerW, context);
    mMarkerH = Utils::GetOptionalIntAttribute(kMarkerH, node, style, mMarkerH, context);
}

std::int32_t ImageSlider::FrameOfPaintedValue()
{
    // Reversal mirrors the value before the frame is chosen: with 64 frames, 0.25 becomes 0.75 and
    // shows frame 49 instead of 17.
    float v = GetParameterController(GetPaintedParamId())->GetValue();
    if (mReverse)
        v = 1.0f - v;
    return FrameOf(v, mImageCount);
}

juce::Colour ImageSlider::PaintedLearnColour()
{
    const std::int32_t painted = GetPaintedParamId();
    for (const UI::ParamControllerEntry& entry : GetEntries())
        if (entry.paramId == painted)
            return entry.midi.GetLearnOverlayColour();
    // Falls back to the first entry when none has the painted id, so the slider must own at least
    // one entry.
    return GetEntries().front().midi.GetLearnOverlayColour();
}

void ImageSlider::UpdateViewFromModel(std::int32_t paramId)
{
    ISlider::UpdateViewFromModel(paramId);
    if (paramId != GetPaintedParamId())
        return;
    // With no frames the number is pinned to 1 and a repaint is requested on every update, without
    // the comparison used below.
    if (mImageCount == 0)
    {
        mCurrentFrame = 1;
        repaint();
        return;
    }
    const std::int32_t frame = FrameOfPaintedValue();
    // Small moves inside one frame cost no repaint: with 64 frames, 0.500 and 0.510 both give
    // frame 33. mCurrentFrame starts at 0, which FrameOf never returns, so the first update always
    // gets through.
    if (frame != mCurrentFrame)
    {
        mCurrentFrame = frame;
        repaint();
    }
}

void ImageSlider::SetParamIdxToPaint(std::size_t index)
{
    // The base goes first, because FrameOfPaintedValue looks up the painted id again and has to
    // see the new choice.
    ISlider::SetParamIdxToPaint(index);
    const std::int32_t frame = FrameOfPaintedValue();
    if (frame != mCurrentFrame)
    {
        mCurrentFrame = frame;
        repaint();
    }
}

void ImageSlider::DrawStripFrame(juce::Graphics& g, const juce::Image& image, int x, int y, int w, int h,
                                 juce::Colour learnColour)
{
    if (!image.isValid())
        return;
    const int iw = image.getWidth();
    const int ih = image.getHeight();
    g.drawImage(image, x, y, w, h, 0, 0, iw, ih, false);
    // The last argument makes JUCE use the image's alpha as a mask for the current colour, so a
    // tint covers the drawn shape and leaves transparent pixels alone. Later tints lie over
    // earlier ones.
    const auto tint = [&](juce::Colour colour) {
        g.setColour(colour);
        g.drawImage(image, x, y, w, h, 0, 0, iw, ih, true);
    };
    if (learnColour.getAlpha() != 0)
        tint(learnColour);
    // Asks JUCE for the live mouse state, child components excluded, and does not use mHovered,
    // which picks the strip in Draw.
    if (isEnabled() && isMouseOver(false) && GetBackgroundColour().getAlpha() != 0)
        tint(GetBackgroundColour());
    if (GetForegroundFill().getAlpha() != 0)
        tint(GetForegroundFill());
    if (!isEnabled() && GetDisableColour().getAlpha() != 0)
        tint(GetDisableColour());
}

void ImageSlider::Draw(juce::Graphics& g)
{
    if (mImageCount <= 0)
        return;
    // JUCE draws images with the opacity of the current colour, so an opaque one is set first;
    // otherwise a translucent colour left in the context would fade the frame.
    g.setColour(juce::Colours::white);
    const char* key = mHasHoverImage && mHovered ? kHoverImageKey : UI::kImageKey;
    const juce::Image image = GetImageFromStrip(key, static_cast<std::uint32_t>(mCurrentFrame));
    if (!image.isValid())
        return;
    DrawStripFrame(g, image, 0, 0, getWidth(), getHeight(), PaintedLearnColour());
}

// Scales the marker's design pixels and cuts off the fraction: an x of 15 at scale 1.5 gives 22.
// DrawMarker and RepaintBetween both use this rectangle, so the repainted area matches the painted
// one.
juce::Rectangle<int> ImageSlider::GetMarkerBounds() const
{
    const float s = GetDesignScale();
    return {static_cast<int>(static_cast<float>(mMarkerX) * s), static_cast<int>(static_cast<float>(mMarkerY) * s),
            static_cast<int>(static_cast<float>(mMarkerW) * s), static_cast<int>(static_cast<float>(mMarkerH) * s)};
}

void ImageSlider::DrawMarker(juce::Graphics& g, float value, juce::Colour a, juce::Colour b, std::int32_t)
{
    if (mMarkerImageCount < 1)
        return;
    // The alpha of a sets the marker's opacity, and b is passed on as the first tint over its
    // shape.
    g.setColour(a);
    const juce::Image image =
        GetImageFromStrip(kMarkerImageKey, static_cast<std::uint32_t>(FrameOf(value, mMarkerImageCount)));
    if (!image.isValid())
        return;
    const juce::Rectangle<int> r = GetMarkerBounds();
    DrawStripFrame(g, image, r.getX(), r.getY(), r.getWidth(), r.getHeight(), b);
}

void ImageSlider::RepaintBetween(float, float)
{
    // The marker changes frame but never place, so the two values don't matter and its whole
    // rectangle is redrawn.
    repaint(GetMarkerBounds());
}

bool ImageSlider::hitTest(int x, int y)
{
    // The smart component's flag is set while "alpha-hit-test" is off.
    if (GetAlphaHitTest())
        return true;
    // Tests the main strip even while the hover strip is shown, so the clickable shape doesn't
    // change under the mouse.
    const juce::Image image = GetImageFromStrip(UI::kImageKey, static_cast<std::uint32_t>(mCurrentFrame));
    if (!image.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return true;
    // Maps component pixels to image pixels: with a 100 pixel wide image in a 50 pixel wide
    // component, x 10 reads column 20.
    const auto ix = static_cast<std::int64_t>(static_cast<double>(image.getWidth()) / getWidth() * x);
    const auto iy = static_cast<std::int64_t>(static_cast<double>(image.getHeight()) / getHeight() * y);
    if (ix < 0 || iy < 0 || ix >= image.getWidth() || iy >= image.getHeight())
        return false;
    // Pixels below an alpha of 64 out of 255, about a quarter, let the click through, so soft
    // shadows and faint edges don't catch it.
    return image.getPixelAt(static_cast<int>(ix), static_cast<int>(iy)).getAlpha() >= 64;
}

void ImageSlider::SetSizeFromImage(const std::string& key)
{
    // From two frames on, the size comes from frame 1 of the main strip, whatever key was passed.
    const juce::Image image = mImageCount < 2 ? GetImage(key) : GetImageFromStrip(UI::kImageKey, 1);
    if (!image.isValid())
        return;
    // Fills in just the missing dimensions, without keeping proportions: a width of 80 and no
    // height with a 40 by 48 image gives 80 by 48.
    setBounds(getX(), getY(), getWidth() <= 0 ? image.getWidth() : getWidth(),
              getHeight() <= 0 ? image.getHeight() : getHeight());
}

void ImageSlider::mouseEnter(const juce::MouseEvent& event)
{
    // Set before the repaint and the base call, since Draw chooses the strip by this flag.
    mHovered = true;
    // The hover strip shows as the mouse comes, not at whatever repaint comes next.
    if (mHasHoverImage)
        repaint();
    ISlider::mouseEnter(event);
}

void ImageSlider::mouseExit(const juce::MouseEvent& event)
{
    mHovered = false;
    if (mHasHoverImage)
        repaint();
    ISlider::mouseExit(event);
}

// ---- ImageTextSlider ----

ImageTextSlider::ImageTextSlider(const std::string& name, const ISliderAttribute& attributes,
                                 UI::IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids)
    : ImageSlider(name, attributes, generator, ids)
{
}

// Reads the glyph strip alone: no frame count, hover strip or marker, and no sizing from the
// image, so the component's size has to come from elsewhere.
void ImageTextSlider::ReadViewAttributes(XmlNode* node, UI::XmlBuildContext& context)
{
    const std::string name = getName().toStdString();
    const XmlNode* style = Utils::GetStyleNode(Utils::GetAttribute(UI::kPredefinedStyleAttribute, node, nullptr),
                                               context.mPredefinedStyles, StringAliasMap());
    const XmlAttribute* image = Utils::GetAttribute(UI::kImageKey, node, style);
    CheckRequiredAttribute(image, kSourceFile, __LINE__, UI::kImageKey, name);
    const std::string strip = AliasedText(image, context.mStringConstants);
    if (!SetImage(UI::kImageKey, strip))
        throw CException("Can't find image strip " + strip + " for slider " + name, kSourceFile, __LINE__);
}

void ImageTextSlider::ChooseCursor()
{
    setMouseCursor(isEnabled() ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
}

// Must run once the component has its design height. The blank glyph's height is stored as a share
// of it, so the glyphs grow with the component: 24 in 48 gives 0.5, and at a height of 96 they are
// drawn 48 high. If the blank can't be loaded, the ratio stays as it was.
void ImageTextSlider::UpdateAfterChildrenLoading()
{
    // Drag release and design pixels scale by this height like every slider's.
    mInitialHeight = getHeight();
    ChooseCursor();
    const juce::Image blank = GetImageFromStrip(UI::kImageKey, kBlankGlyph);
    if (blank.isValid() && getHeight() > 0)
        mGlyphHeightRatio = static_cast<float>(blank.getHeight()) / static_cast<float>(getHeight());
}

bool ImageTextSlider::hitTest(int, int)
{
    // The glyph frames say nothing about where the read-out is: the whole component answers.
    return true;
}

void ImageTextSlider::enablementChanged()
{
    ChooseCursor();
    SmartComponent::enablementChanged();
}

void ImageTextSlider::UpdateViewFromModel(std::int32_t paramId)
{
    // Calls ISlider directly, passing over the frame comparison in ImageSlider, because the text
    // can change while that frame stays the same.
    ISlider::UpdateViewFromModel(paramId);
    if (paramId == GetPaintedParamId())
        repaint();
}

// Reads at most a minus and two further characters: "-12" gives 10, 1, 2, "12" gives 11, 1, 2, and
// "123" loses its last digit. A single digit gets a leading zero, so "7" gives 11, 0, 7.
std::vector<std::int32_t> ImageTextSlider::GlyphFrames(const std::string& text)
{
    if (text.empty())
        return {};
    // Any text that starts with 0 is shown as a dash in the middle, with blanks on both sides.
    if (text[0] == '0')
        return {kBlankGlyph, kMinusGlyph, kBlankGlyph};
    const std::int32_t left = text[0] == '-' ? kMinusGlyph : kBlankGlyph;
    std::size_t k = text[0] == '-' ? 1 : 0;
    std::int32_t middle = 0;
    if (text.size() > k + 1)
        middle = text[k++] - '0';
    // A text of a lone "-" names a frame past the glyphs, which draws nothing.
    const std::int32_t right = k < text.size() ? text[k] - '0' : -1;
    return {left, middle, right};
}

void ImageTextSlider::Draw(juce::Graphics& g)
{
    UI::IParameterController* c = GetParameterController(GetPaintedParamId());
    if (c->IsDiscrete() == 0)
        return;
    const std::vector<std::string> items = c->GetItemList();
    // A negative index turns into a huge unsigned number, so the one bounds test below rejects it
    // too.
    const auto index = static_cast<std::size_t>(c->GetDiscreteIndex());
    if (index >= items.size() || items[index].empty())
        return;
    const std::vector<std::int32_t> glyphs = GlyphFrames(items[index]);
    const auto W = static_cast<float>(getWidth());
    const auto H = static_cast<float>(getHeight());
    const int h = getHeight();
    // The glyphs share 85% of the width after a left margin of about 7.5%. At a width of 100 with
    // glyphs 20 wide, the margin is 7 and they start at 7, 39 and 72: left-aligned, centred and
    // right-aligned.
    const int span = static_cast<int>(0.85f * W);
    const int margin = static_cast<int>(0.07499999f * W);
    for (std::size_t i = 0; i < glyphs.size(); ++i)
    {
        if (glyphs[i] < 0)
            continue;
        const juce::Image glyph = GetImageFromStrip(UI::kImageKey, static_cast<std::uint32_t>(glyphs[i]));
        if (!glyph.isValid() || glyph.getHeight() <= 0)
            continue;
        const int gh = static_cast<int>(H * mGlyphHeightRatio);
        // The width follows the glyph's own proportions: a 30 by 40 glyph drawn 48 high is 36
        // wide. The height test above keeps this division from meeting a zero.
        const int gw = static_cast<int>(static_cast<float>(gh) *
                                        (static_cast<float>(glyph.getWidth()) / static_cast<float>(glyph.getHeight())));
        const int y = (h - gh) / 2;
        const int x = i == 0 ? margin : i == 1 ? margin + (span - gw) / 2 : span + margin - gw;
        g.drawImage(glyph, x, y, gw, gh, 0, 0, glyph.getWidth(), glyph.getHeight(), false);
    }
}

} // namespace Velquin::JuceVelquinLib
