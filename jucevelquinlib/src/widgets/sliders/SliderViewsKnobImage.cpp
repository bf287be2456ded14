/*
 * Paints two special knobs on the ring geometry of SoftKnob and fills their settings from XML.
 * Both read their attributes after the base class has read its own, because later steps use what
 * the base set, such as the bipolar flag. The image knob stores each picture under its attribute
 * name, and its drawing hooks, called from the base Draw, fetch it again by the same key; image
 * sizes not given are settled between reading and painting. The sliding knob replaces Draw
 * altogether, so the base's background image, centre and border are not painted for it.
 */
#include "jucevelquinlib/src/widgets/sliders/SliderViewsKnobImage.h"

#include "basictools/CException.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/ADrawable.h"
#include "jucevelquinlib/src/DeclarativeUI/AttributeValue.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/sliders/SliderViewsSupport.h"

#include <functional>

namespace Velquin::JuceVelquinLib {

namespace {

namespace UI = DeclarativeUI;
namespace Utils = DeclarativeUI::UIBuilderUtils;

constexpr char kCenterImage[] = "center-image";
constexpr char kCenterHoverImage[] = "center-hover-image";
constexpr char kSpanHoverImage[] = "span-hover-image";
constexpr char kBgImageColor[] = "bg-image-color";
constexpr char kSpanHoverImageColor[] = "span-hover-image-color";
constexpr char kCenterImageX[] = "center-image-x";
constexpr char kCenterImageY[] = "center-image-y";
constexpr char kCenterImageW[] = "center-image-w";
constexpr char kCenterImageH[] = "center-image-h";
constexpr char kSetBgImageColor[] = "SetBgImageColor";
constexpr char kSetSpanHoverImageColor[] = "SetSpanHoverImageColor";
constexpr char kThumbAngle[] = "thumb-angle";
constexpr char kThumbPositionAttribute[] = "thumb-position";

// The image named by the attribute (aliases applied), "" when absent.
std::string ImageName(const char* attribute, const XmlNode* node, const XmlNode* style,
                      const UI::XmlBuildContext& context)
{
    return Utils::GetStringAttribute(attribute, node, style, std::string(), context.mStringConstants);
}

} // namespace

// ---- SoftImageKnob ----

SoftImageKnob::SoftImageKnob(const std::string& name, const ISliderAttribute& attributes,
                             UI::IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids)
    : SoftKnob(name, attributes, generator, ids)
{
}

SoftImageKnob::~SoftImageKnob() = default;

const UI::AttributeRegistry& SoftImageKnob::GetAttributeTable()
{
    static const UI::AttributeRegistry registry = [] {
        UI::AttributeRegistry table(kViewName, SoftKnob::GetAttributeTable());
        // Width and height default to -1, the mark that UpdateAfterChildrenLoading replaces with
        // the size of the centre image; a 0 would be kept as a given size.
        table.AddImageAttribute(kCenterImage)
            .AddImageAttribute(kCenterHoverImage)
            .AddImageAttribute(kSpanHoverImage)
            .AddColourMember(kBgImageColor, &SoftImageKnob::mBgImageColour)
            .AddColourMember(kSpanHoverImageColor, &SoftImageKnob::mSpanHoverImageColour)
            .AddIntMember(kCenterImageX, &SoftImageKnob::mCenterImageX, 0)
            .AddIntMember(kCenterImageY, &SoftImageKnob::mCenterImageY, 0)
            .AddIntMember(kCenterImageW, &SoftImageKnob::mCenterImageW, -1)
            .AddIntMember(kCenterImageH, &SoftImageKnob::mCenterImageH, -1);
        return table;
    }();
    return registry;
}

void SoftImageKnob::ReadViewAttributes(XmlNode* node, UI::XmlBuildContext& context)
{
    SoftKnob::ReadViewAttributes(node, context);
    RegisterSlot<void(const std::string&)>(kSetBgImageColor, [this](const std::string& text) {
        mBgImageColour = ParseHexColour(text);
        repaint();
    });
    RegisterSlot<void(const std::string&)>(kSetSpanHoverImageColor, [this](const std::string& text) {
        mSpanHoverImageColour = ParseHexColour(text);
        // The tint shows only while the ring is hovered, so in the other zones the new colour just
        // waits for a later paint.
        if (mMouseZone == 1)
            repaint();
    });

    const std::string name = getName().toStdString();
    const XmlNode* style = ViewStyleNode(node, context);
    mBgImageColour = ViewColourAttribute(kBgImageColor, node, style, mBgImageColour, context);
    // Stops the build when a file named in the XML can't be loaded; the exception names the
    // attribute, the file and the component. The attribute name doubles as the key under which
    // drawing looks the image up.
    const auto load = [&](const char* key, const std::string& file) {
        if (!AddImage(key, file, true))
            throw CException(std::string("Can't find ") + key + " " + file + " for component " + name,
                             kSliderViewsSource, __LINE__);
    };
    const std::string center = ImageName(kCenterImage, node, style, context);
    if (!center.empty())
        load(kCenterImage, center);
    // The hover look falls back on the centre image; a knob may also have no centre image at all.
    const std::string centerHover = ImageName(kCenterHoverImage, node, style, context);
    // Storing the fallback under the hover key lets DrawCenter pick an image by key alone. Its
    // result goes unchecked because the same file has already passed load, which throws on
    // failure.
    if (!centerHover.empty())
        load(kCenterHoverImage, centerHover);
    else if (!center.empty())
        AddImage(kCenterHoverImage, center, false);
    const std::string spanHover = ImageName(kSpanHoverImage, node, style, context);
    if (!spanHover.empty())
        load(kSpanHoverImage, spanHover);
    mCenterImageX = Utils::GetOptionalIntAttribute(kCenterImageX, node, style, 0, context);
    mCenterImageY = Utils::GetOptionalIntAttribute(kCenterImageY, node, style, 0, context);
    mCenterImageW = Utils::GetOptionalIntAttribute(kCenterImageW, node, style, -1, context);
    mCenterImageH = Utils::GetOptionalIntAttribute(kCenterImageH, node, style, -1, context);
    mSpanHoverImageColour = ViewColourAttribute(kSpanHoverImageColor, node, style, mSpanHoverImageColour, context);
}

// Needs the attributes and the centre image to be read already. Each side is settled by itself:
// with a 64 by 48 image and only a height of 32 given, the result is 64 by 32, so the image's
// proportions aren't kept. Without a centre image the fields stay as read.
void SoftImageKnob::UpdateAfterChildrenLoading()
{
    SoftKnob::UpdateAfterChildrenLoading(); // records the reference height
    const juce::Image center = GetImage(kCenterImage);
    if (!center.isValid())
        return;
    if (mCenterImageW == -1)
        mCenterImageW = center.getWidth();
    if (mCenterImageH == -1)
        mCenterImageH = center.getHeight();
}

void SoftImageKnob::DrawBackgroundImage(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // With the last argument true, JUCE uses the image as a mask and fills it with the current
    // colour; with false it draws the image's own pixels. White is set for the second case because
    // its full alpha keeps the image at full strength.
    const auto draw = [&](const juce::Image& image, juce::Colour tint) {
        const bool tinted = tint != kNoColour;
        g.setColour(tinted ? tint : juce::Colours::white);
        g.drawImage(image, 0, 0, w, h, 0, 0, image.getWidth(), image.getHeight(), tinted);
    };
    const juce::Image background = GetImage(UI::kBgImageKey);
    if (background.isValid())
    {
        // The plain image goes down first and the tint over it, so a half-transparent tint still
        // lets the picture through.
        draw(background, kNoColour);
        if (mBgImageColour.getAlpha() != 0)
            draw(background, mBgImageColour);
    }
    // The hover colour has three cases: kNoColour draws the image as it is, another colour with
    // some alpha draws it as a tinted mask, and another colour with zero alpha draws nothing.
    const juce::Image spanHover = GetImage(kSpanHoverImage);
    if (mMouseZone == 1 && spanHover.isValid() &&
        (mSpanHoverImageColour == kNoColour || mSpanHoverImageColour.getAlpha() != 0))
        draw(spanHover, mSpanHoverImageColour);
}

void SoftImageKnob::DrawCenter(juce::Graphics& g, bool hoverLook, bool enabled)
{
    const juce::Colour learn = PaintedLearnOverlayColour();
    const juce::Image image = GetImage(hoverLook ? kCenterHoverImage : kCenterImage);
    if (image.isValid())
    {
        const float s = GetDesignScale();
        // The scaled bounds are rounded outwards to whole pixels: 10, 10, 40, 40 at scale 1.25
        // runs from 12.5 to 62.5, which becomes 12 to 63, so 51 pixels a side.
        const juce::Rectangle<int> area =
            juce::Rectangle<float>(static_cast<float>(mCenterImageX) * s, static_cast<float>(mCenterImageY) * s,
                                   static_cast<float>(mCenterImageW) * s, static_cast<float>(mCenterImageH) * s)
                .getSmallestIntegerContainer();
        g.setColour(juce::Colours::white);
        g.drawImage(image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0, image.getWidth(),
                    image.getHeight(), false);
        if (learn.getAlpha() != 0)
        {
            // Painting the overlay through the image's alpha keeps it inside the picture's outline
            // instead of filling the whole rectangle.
            g.setColour(learn);
            g.drawImage(image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0, image.getWidth(),
                        image.getHeight(), true);
        }
    }
    // Runs even without an image, so a knob with just a center-value-color still shows its value
    // line.
    DrawCenterValue(g, GetCurrentCenterSize() * GetRadiusPixels(), learn, enabled);
}

void SoftImageKnob::mouseEnter(const juce::MouseEvent& event)
{
    SoftKnob::mouseEnter(event);
    // The base repaints on entry only when the centre's colours or shadows differ on hover; the
    // images can differ as well, so this repaints regardless.
    repaint();
}

void SoftImageKnob::mouseExit(const juce::MouseEvent& event)
{
    SoftKnob::mouseExit(event);
    // Needed because the base returns before its own repaint when no centre colour is set.
    repaint();
}

// ---- SlidingKnob ----

SlidingKnob::SlidingKnob(const std::string& name, const ISliderAttribute& attributes,
                         UI::IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids)
    : SoftKnob(name, attributes, generator, ids)
{
}

SlidingKnob::~SlidingKnob() = default;

std::int32_t SlidingKnob::ParseThumbPosition(const std::string& text, const std::string& name)
{
    // The index found here is stored as the ThumbPosition value, so the order must match the enum:
    // "left" is at 2, which is kThumbLeft.
    static const char* const names[] = {"standard", "centered", "left", "right"};
    for (std::int32_t i = 0; i < 4; ++i)
        if (text == names[i])
            return i;
    throw CException(name + ": thumb-position unknown: '" + text + "'.", kSliderViewsSource, __LINE__);
}

const UI::AttributeRegistry& SlidingKnob::GetAttributeTable()
{
    static const UI::AttributeRegistry registry = [] {
        UI::AttributeRegistry table(kViewName, SoftKnob::GetAttributeTable());
        table.AddFloatMember(kThumbAngle, &SlidingKnob::mThumbAngle, kDefaultThumbAngle)
            .AddIntMember(kThumbPositionAttribute, &SlidingKnob::mThumbPosition, kThumbStandard);
        // The field is an integer but the attribute is written as a word, so the text conversion
        // of the stock accessor is replaced. This is a local copy, which takes effect only once
        // Set puts it back in the table.
        UI::AttributeAccessor position = table.GetAccessor(kThumbPositionAttribute);
        position.fromText = [](const std::string& text, const std::string& owner) {
            return UI::AttributeValue(static_cast<std::int64_t>(ParseThumbPosition(text, owner)));
        };
        table.Set(kThumbPositionAttribute, position);
        return table;
    }();
    return registry;
}

void SlidingKnob::ReadViewAttributes(XmlNode* node, UI::XmlBuildContext& context)
{
    SoftKnob::ReadViewAttributes(node, context);
    const std::string name = getName().toStdString();
    // The flag is set by the base reading above, so the check can't come earlier. Draw has no case
    // for a span that starts in the middle.
    if (mBipolar)
        throw CException(name + ": SlidingKnob can't be bipolar.", kSliderViewsSource, __LINE__);
    const XmlNode* style = ViewStyleNode(node, context);
    mThumbAngle = Utils::GetOptionalFloatAttribute(kThumbAngle, node, style, mThumbAngle, context, kMaxFloatAttribute);
    // A missing attribute means "standard" whatever the field held before, while a missing
    // thumb-angle falls back on the current angle.
    mThumbPosition = ParseThumbPosition(
        Utils::GetStringAttribute(kThumbPositionAttribute, node, style, "standard", context.mStringConstants), name);
}

std::pair<float, float> SlidingKnob::ThumbArc(float value) const
{
    // Turns the thumb's angle into a share of the range, since the ring sweeps 2 * mAngle for
    // values 0 to 1. With mAngle 2.5 and a thumb of 0.5, t is 0.1. At value 0.5 the start is then
    // 0.45 for standard and centered, 0.4 for left and 0.5 for right.
    const float t = mThumbAngle * 0.5f / mAngle;
    switch (mThumbPosition)
    {
    case kThumbStandard:
        // The start lags behind the value by a growing part of t, so the thumb stays inside the
        // range: with t 0.1 it covers 0 to 0.1 at value 0 and 0.9 to 1 at value 1. The other
        // positions can pass an end, where DrawArc clips or wraps them.
        return {value - t * value, t};
    case kThumbCentered:
        return {value - t / 2.0f, t};
    case kThumbLeft:
        return {value - t, t};
    case kThumbRight:
        return {value, t};
    default:
        return {0.0f, t};
    }
}

void SlidingKnob::Draw(juce::Graphics& g)
{
    const float v = GetSliderValue(GetPaintedParamId());
    // The thickness is the resting one, not the hover blend the base uses, though DrawArc still
    // applies the hover radius. The order matters: track, thumb, then the learn overlay over both.
    DrawArc(g, 0.0f, 1.0f, mBackgroundColour, 1.0f, mRingThickness, true, 1.0f, 0.0f, true);
    const std::pair<float, float> thumb = ThumbArc(v);
    DrawArc(g, thumb.first, thumb.second, GetForegroundFill(), 1.0f, mRingThickness, true, 1.0f, 0.0f, true);
    const juce::Colour learn = PaintedLearnOverlayColour();
    if (learn.getAlpha() != 0)
        DrawArc(g, 0.0f, 1.0f, learn, 1.0f, mRingThickness, true, 1.0f, 0.0f, true);
}

} // namespace Velquin::JuceVelquinLib
