// The fader thumb, the ghost span, the secondary parameter and the engine's feedback (SliderFeatures.h).
#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/ADrawable.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/AttributeValue.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/TooltipEntry.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/VelquinImageManager.h"
#include "jucevelquinlib/src/widgets/sliders/SliderFeatures.h"
#include "jucevelquinlib/src/widgets/sliders/SliderViews.h"
#include "jucevelquinlib/src/widgets/sliders/SliderViewsSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Velquin::JuceVelquinLib {

namespace Utils = DeclarativeUI::UIBuilderUtils;
using DeclarativeUI::AttributeKind;
using DeclarativeUI::AttributeRegistry;
using DeclarativeUI::AttributesHolder;
using DeclarativeUI::AttributeValue;
using DeclarativeUI::ParametersAttributes;
using DeclarativeUI::TooltipEntry;
using DeclarativeUI::XmlBuildContext;

namespace {

constexpr char kFaderImage[] = "fader-image";
constexpr char kFaderSize[] = "fader-size";
constexpr char kFaderExternalSize[] = "fader-moustache-box-external-size";
constexpr char kFaderShape[] = "fader-shape";
constexpr char kFaderColor[] = "fader-color";
constexpr char kFaderGlow[] = "fader-glow";
constexpr char kFaderGlowSize[] = "fader-glow-size";
constexpr char kFaderInnerShadow[] = "fader-inner-shadow-radius";
constexpr char kFaderCorners[] = "fader-corners-size";
constexpr char kJumpToMouse[] = "jump-to-mouse";
constexpr char kFaderWithText[] = "fader-with-text";
constexpr char kGhostColor[] = "ghost-color";
constexpr char kShowBoth[] = "show-both-params";
constexpr char kSecondaryColor[] = "secondary-color";
constexpr char kHideSecondaryTooltip[] = "hide-secondary-tooltip";
constexpr char kSecondaryTitle[] = "secondary";
constexpr char kFeedbackHideMain[] = "feedback-hide-main-param";
constexpr char kFeedbackColor[] = "feedback-color";
constexpr char kFeedbackReverse[] = "feedback-reverse";
constexpr char kFeedbackHistorySize[] = "feedback-history-size";
constexpr char kFeedbackSmoothWindow[] = "feedback-smooth-window";
constexpr char kFeedbackDataType[] = "feedback-data-type";
constexpr char kFeedbackDataOffset[] = "feedback-data-offset";
constexpr char kFeedbackDataSize[] = "feedback-data-size";
constexpr char kFeedbackOverModulation[] = "feedback-over-modulation";
constexpr char kFeedbackTitle[] = "feedback";
constexpr char kAssignedTitle[] = "assigned";
constexpr char kShowHideFeedback[] = "ShowHideFeedback";

// Zero alpha with white RGB. Disable colours are compared with this exact ARGB value to mean "no
// veil", and it doubles as the overlay that tints nothing, so a transparent black would not match
// the test.
constexpr std::uint32_t kTransparentWhite = 0x00ffffffu;
// Returned by the GetSensitivity methods here when they have no sensitivity of their own to give.
// Real answers are far below it, such as 0.004.
constexpr float kNoAnswer = 1000.0f;

// Registers a 64-bit unsigned member under an attribute name with a default of 0. The member
// pointer is captured by value, so the accessors stay valid after this call; both cast the holder
// back to C, so the attribute must only be used with holders of that type.
template <typename C>
void AddUInt64Member(AttributeRegistry& registry, const std::string& name, std::uint64_t C::*member)
{
    registry.Set(name, {AttributeKind::UInt, std::uint64_t{0},
                        [member](const AttributesHolder& h) { return AttributeValue(AttributeRegistry::Cast<C>(h).*member); },
                        [member](AttributesHolder& h, const AttributeValue& v) {
                            AttributeRegistry::Cast<C>(h).*member = v.ToUInt64();
                        },
                        nullptr, 0});
}

// The learn colour of the entry of that id (the first entry when none has it).
juce::Colour LearnColourOf(ISlider& slider, std::int32_t paramId)
{
    return EntryOf(slider, paramId).midi.GetLearnOverlayColour();
}

// A byte count as the messages write it.
std::string CountText(std::uint64_t count)
{
    return FormatNumber(static_cast<double>(count), NumberFormat::kFixed, 0);
}

// Maps the text to the code that ReadWindow tests: 0 reads the block as 32-bit floats, 1 as bytes
// scaled to 0..1. The match is case sensitive, and any other text throws with the name in front.
std::int32_t ParseDataType(const std::string& text, const std::string& name)
{
    if (text == "float")
        return 0;
    if (text == "byte")
        return 1;
    throw CException(name + ": feedback-data-type unknown: " + text, kSliderFeaturesSource, __LINE__);
}

} // namespace

// ---- WithFader ----

void WithFader::AddAttributes(AttributeRegistry& registry)
{
    // The default colour is 0x00000000, which Paint takes as "draw no shape", so a fader without
    // an image stays invisible until it is given a colour.
    registry.AddImageAttribute(kFaderImage)
        .AddFloatMember(kFaderSize, &WithFader::mFaderSize, 0.0f)
        .AddFloatMember(kFaderExternalSize, &WithFader::mFaderExternalBoxSize, 0.0f)
        .AddIntMemberWithConverter(kFaderShape, &WithFader::mFaderShape, kFaderRectangle, &WithFader::ParseFaderShape)
        .AddColourMemberWithDefault(kFaderColor, &WithFader::mFaderColour, juce::Colour(0x00000000u))
        .AddBoolMember(kFaderGlow, &WithFader::mFaderGlow, false)
        .AddFloatMember(kFaderGlowSize, &WithFader::mFaderGlowSize, 17.0f)
        .AddFloatMember(kFaderInnerShadow, &WithFader::mFaderInnerShadowRadius, 0.0f)
        .AddFloatMember(kFaderCorners, &WithFader::mFaderCornersSize, 0.0f)
        .AddBoolMember(kJumpToMouse, &WithFader::mJumpToMouse, true)
        .AddBoolMember(kFaderWithText, &WithFader::mFaderWithText, false);
}

// Used both by the attribute registry and by ReadAttributes, so the two accept the same three
// words. An unknown word throws instead of falling back to the rectangle.
std::int32_t WithFader::ParseFaderShape(const std::string& text, const std::string& nodeName)
{
    if (text == "rectangle")
        return kFaderRectangle;
    if (text == "circle")
        return kFaderCircle;
    if (text == "moustache-box")
        return kFaderMoustacheBox;
    throw CException(nodeName + ": Fader shape " + text + " doesn't exists.", kSliderFeaturesSource, __LINE__);
}

// Each value is looked up on the node and its style. Size, external size and shape fall back to
// fixed values, while colour, corners, shadow and the flags fall back to what the member already
// holds. The order matters: the image must be registered before its size can be read, and the glow
// must be settled before it is checked against the inner shadow.
void WithFader::ReadAttributes(XmlNode* node, const std::string& name, XmlBuildContext& context,
                               const ParametersAttributes&)
{
    ISlider& slider = GetSlider();
    const XmlNode* style = ViewStyleNode(node, context);
    const std::string image = Utils::GetStringAttribute(kFaderImage, node, style, "", context.mStringConstants);
    mFaderSize = Utils::GetOptionalFloatAttribute(kFaderSize, node, style, 0.0f, context);
    mFaderExternalBoxSize = Utils::GetOptionalFloatAttribute(kFaderExternalSize, node, style, 0.0f, context);
    mFaderShape = ParseFaderShape(
        Utils::GetStringAttribute(kFaderShape, node, style, "rectangle", context.mStringConstants), name);

    // A fader needs an image or a size. Once this chain is passed, a size of 0 means that an image
    // was given, which the next block relies on to measure the file.
    if (!image.empty())
    {
        if (!slider.AddImage(kFaderImage, image, true))
            throw CException("Fader image " + image + " doesn't exists.", kSliderFeaturesSource, __LINE__);
    }
    else if (mFaderSize == 0.0f)
        throw CException(std::string("Fader ") + name + " needs a " + kFaderImage + " or a " + kFaderSize,
                         kSliderFeaturesSource, __LINE__);

    if (mFaderSize == 0.0f)
    {
        // The thumb's travel size is the image file's, along the slider.
        const std::string stored = slider.GetImageName(kFaderImage);
        std::int32_t width = 0;
        std::int32_t height = 0;
        if (stored.empty() ||
            !VelquinImageManager::ReadImageSize(VelquinImageManager::Instance().ResolveImagePath(stored), width, height))
            throw CException("Can't get size of image: " + image, kSliderFeaturesSource, __LINE__);
        // Only the dimension along the travel is kept: orientation 1 uses the width, the others
        // the height. An image of 30 by 60 pixels gives a size of 30 at orientation 1 and 60
        // otherwise.
        mFaderSize = static_cast<float>(slider.mOrientation == 1 ? width : height);
    }

    mFaderColour = ViewColourAttribute(kFaderColor, node, style, mFaderColour, context);
    mJumpToMouse = GetOptionalBoolAttributeWithConstants(
        Utils::GetAttribute(kJumpToMouse, node, style), name,
        context.mNumberConstants, mJumpToMouse);

    // A glow size alone turns the glow on; an explicit "fader-glow" still decides.
    const float glowSize = Utils::GetOptionalFloatAttribute(kFaderGlowSize, node, style, -1.0f, context);
    // -1 stands for "attribute absent", so a glow size written as -1 is read as if it were not
    // there, and the size goes back to 17.
    if (glowSize != -1.0f)
    {
        mFaderGlowSize = glowSize;
        mFaderGlow = true;
    }
    else
        mFaderGlowSize = 17.0f;
    mFaderGlow = GetOptionalBoolAttributeWithConstants(
        Utils::GetAttribute(kFaderGlow, node, style), name,
        context.mNumberConstants, mFaderGlow);

    mFaderInnerShadowRadius =
        Utils::GetOptionalFloatAttribute(kFaderInnerShadow, node, style, mFaderInnerShadowRadius, context);
    mFaderCornersSize = Utils::GetOptionalFloatAttribute(kFaderCorners, node, style, mFaderCornersSize, context);
    mFaderWithText = GetOptionalBoolAttributeWithConstants(
        Utils::GetAttribute(kFaderWithText, node, style), name,
        context.mNumberConstants, mFaderWithText);

    // Checked last, on the resolved values, so it also catches a glow that was switched on only by
    // its size. An explicit false for the glow lets both attributes stand together.
    if (mFaderGlow && mFaderInnerShadowRadius > 0.0f)
        throw CException(name + ": fader-glow and fader-inner-shadow-radius are exclusive.", kSliderFeaturesSource,
                         __LINE__);

    // A styled fader without its own release position puts the pointer back on the thumb.
    if (style != nullptr && Utils::GetAttribute(SliderNames::kDragReleasePos, node, nullptr) == nullptr &&
        Utils::GetAttribute(SliderNames::kDragReleasePos, style, nullptr) == nullptr)
        slider.mDragReleasePos = slider.mAutomaticResetMs == -1 ? kReleaseAtValue : kReleaseAtMiddle;
}

// Thumb rectangle for a value in slider space and a size in design units. The scaled size is cut
// to whole pixels: a scale of 1.5 with a size of 15 gives 22.5, hence 22. Paint and the mouse hit
// test both go through here, so the area that reacts matches the one drawn.
juce::Rectangle<float> WithFader::ThumbAt(float value, float designSize)
{
    ISlider& slider = GetSlider();
    return slider.GetThumbBounds(value, static_cast<int>(slider.GetDesignScale() * designSize));
}

// Draws the thumb of the parameter that is currently painted, which WithSecondaryParam can switch
// during a press. With a valid image, only the image, its learn overlay and the disabled veil are
// drawn; glow, inner shadow and text belong to DrawShape and do not appear.
void WithFader::Paint(juce::Graphics& g)
{
    ISlider& slider = GetSlider();
    const juce::Image image = slider.GetImage(kFaderImage);
    const std::int32_t id = slider.GetParamIdFromIdx(slider.mParamIdxToPaint);
    const float value = slider.ToSliderSpace(slider.GetParameterController(id)->GetValue());
    const juce::Rectangle<float> thumb = ThumbAt(value, mFaderSize);
    const MidiAssignable& midi = EntryOf(slider, id).midi;
    if (!image.isValid())
    {
        // Only an ARGB of exactly 0 skips the shape, and it skips the text with it. A colour with
        // zero alpha but some RGB still reaches DrawShape, so its text can be shown without a
        // visible box.
        if (mFaderColour.getARGB() != 0u)
            DrawShape(g, thumb, mFaderColour, midi);
        return;
    }
    // Rounded outwards to whole pixels, so that the image, the overlay pass and the disabled veil
    // cover the same area.
    const juce::Rectangle<float> area = thumb.getSmallestIntegerContainer().toFloat();
    g.setColour(juce::Colours::white);
    g.drawImage(image, area, juce::RectanglePlacement::stretchToFit);
    // The last argument makes JUCE fill the image's alpha channel with the current brush, so the
    // learn colour follows the outline of the thumb instead of covering its whole rectangle.
    if (midi.PaintLearnOverlay(g))
        g.drawImage(image, area, juce::RectanglePlacement::stretchToFit, true);
    if (!slider.isEnabled() && slider.GetDisableColour().getARGB() != kTransparentWhite)
    {
        g.setColour(slider.GetDisableColour());
        g.fillRect(area);
    }
}

// Builds one path for the chosen shape, then paints in layers: glow, fill, inner shadow, disabled
// veil, text. The glow comes first so that the fill covers its inner part, and the text comes last
// so that it stays above the veil.
void WithFader::DrawShape(juce::Graphics& g, juce::Rectangle<float> thumb, juce::Colour colour,
                          const MidiAssignable& midi)
{
    ISlider& slider = GetSlider();
    const float scale = slider.GetDesignScale();
    const float corner = scale * mFaderCornersSize;
    const juce::Point<float> centre = thumb.getCentre();
    const auto addBox = [&](juce::Path& path, juce::Rectangle<float> box) {
        if (mFaderCornersSize > 0.0f)
            path.addRoundedRectangle(box, corner);
        else
            path.addRectangle(box);
    };
    juce::Path path;
    if (mFaderShape == kFaderCircle)
    {
        // The diameter is taken from the scaled design size, not from the thumb bounds, so the
        // circle stays round whatever the thumb's other dimension is.
        const float d = scale * mFaderSize;
        path.addEllipse(centre.x - d * 0.5f, centre.y - d * 0.5f, d, d);
    }
    else if (mFaderShape == kFaderRectangle)
        addBox(path, thumb);
    else
    {
        // The moustache box joins two boxes: an outer one whose dimensions come from the external
        // size, recentred on the thumb, and an inner one of half the thumb's width at full height.
        // For a thumb 20 wide, the inner box starts 5 from the left and is 10 wide.
        const std::int32_t id = slider.GetParamIdFromIdx(slider.mParamIdxToPaint);
        const float value = slider.ToSliderSpace(slider.GetParameterController(id)->GetValue());
        const juce::Rectangle<float> outer = ThumbAt(value, mFaderExternalBoxSize);
        addBox(path, {centre.x - outer.getWidth() * 0.5f, centre.y - outer.getHeight() * 0.5f, outer.getWidth(),
                      outer.getHeight()});
        addBox(path, {thumb.getX() + thumb.getWidth() * 0.25f, thumb.getY(), thumb.getWidth() * 0.5f,
                      thumb.getHeight()});
    }
    const float glow = scale * mFaderGlowSize;
    if (mFaderGlow)
        ALookAndFeel::Instance().StrokePathWithGlow(g, path, 1.0f, glow, colour);
    // The learn colour is blended over the fader colour for the fill alone; the glow above keeps
    // the plain colour.
    g.setColour(colour.overlaidWith(midi.GetLearnOverlayColour()));
    g.fillPath(path);
    if (mFaderInnerShadowRadius > 0.0f)
        DrawInnerShadow(g, path, juce::Colour(0x4c000000u), scale * mFaderInnerShadowRadius, 0.0f);
    if (!slider.isEnabled() && slider.GetDisableColour().getARGB() != kTransparentWhite)
    {
        // The glow spreads outside the thumb, so the veil grows by the glow size on each side. A
        // thumb 20 wide with a scaled glow of 17 gets a veil 54 wide.
        juce::Rectangle<float> cover = thumb;
        if (mFaderGlow)
            cover = {thumb.getX() - glow, thumb.getY() - glow, std::max(thumb.getWidth() + 2.0f * glow, 0.0f),
                     std::max(thumb.getHeight() + 2.0f * glow, 0.0f)};
        g.setColour(slider.GetDisableColour());
        g.fillRect(cover);
    }
    if (mFaderWithText)
    {
        g.setFont(slider.GetEffectiveFont());
        g.setColour(slider.GetTextColour());
        g.drawText(juce::String::fromUTF8(slider.GetParamValueText(-1).c_str()), thumb.getSmallestIntegerContainer(),
                   juce::Justification::centred, true);
    }
}

// Makes a press beside the thumb move the value to the pointer, and leaves the value alone when
// the press lands on the thumb. It returns false on every path, even after a jump, and does not
// change paramId.
bool WithFader::InterceptMouseEvent(std::int32_t kind, const juce::MouseEvent& event, std::int32_t& paramId)
{
    if (kind != kInterceptMouseDown || !mJumpToMouse)
        return false;
    ISlider& slider = GetSlider();
    // A press in learn mode must not alter the value. The thumb tested below is that of the
    // painted parameter, so a press aimed at another parameter is left alone too.
    if (slider.IsInLearnMode(paramId) || paramId != slider.GetParamIdFromIdx(slider.mParamIdxToPaint))
        return false;
    const float value = slider.ToSliderSpace(slider.GetParameterController(-1)->GetValue());
    const juce::Rectangle<float> thumb = ThumbAt(value, mFaderSize);
    const float px = static_cast<float>(event.x);
    const float py = static_cast<float>(event.y);
    // The right and bottom edges are excluded: a thumb from x = 10 to 30 contains 10 but not 30.
    if (thumb.getX() <= px && px < thumb.getRight() && thumb.getY() <= py && py < thumb.getBottom())
        return false;
    // Pixel y grows downwards while the value grows upwards, hence the flip: in a slider 200 high,
    // a press at y = 50 gives 1 - 0.25 = 0.75.
    const float position = slider.mOrientation == 1
                               ? px / static_cast<float>(slider.getWidth())
                               : std::clamp(1.0f - py / static_cast<float>(slider.getHeight()), 0.0f, 1.0f);
    // The press holds the gesture open already, so the jump is its first write.
    slider.SetValueThroughFeatures(position, paramId);
    return false;
}

// Answers only for a slider with discrete values whose orientation is not 1, and without Ctrl or
// the right button. The result shrinks as the slider gets taller: a height of 100 gives 0.005, 200
// gives 0.0025.
float WithFader::GetSensitivity(const juce::MouseEvent& event, std::int32_t paramId)
{
    ISlider& slider = GetSlider();
    if ((event.mods.getRawFlags() & (kModCtrl | kModRight)) != 0 || slider.GetNbDiscreteValues(paramId) <= 0 ||
        slider.mOrientation == 1)
        return kNoAnswer;
    return 0.5f / static_cast<float>(slider.getHeight());
}

// ---- WithGhost ----

void WithGhost::AddAttributes(AttributeRegistry& registry)
{
    registry.AddColourMemberWithDefault(kGhostColor, &WithGhost::mGhostColour, juce::Colour(0x3fffffffu));
}

void WithGhost::ReadAttributes(XmlNode* node, const std::string&, XmlBuildContext& context, const ParametersAttributes&)
{
    mGhostColour = ViewColourAttribute(kGhostColor, node, ViewStyleNode(node, context), mGhostColour, context);
}

void WithGhost::Paint(juce::Graphics& g)
{
    ISlider& slider = GetSlider();
    const float ghost = slider.mGhostValue;
    // Written as a negated comparison so that NaN is rejected along with negative values; both
    // mean that there is no ghost to draw.
    if (!(ghost >= 0.0f))
        return;
    const float value = slider.ToSliderSpace(slider.GetParameterController(-1)->GetValue());
    // The span is given as a start and a signed length, so the ghost may lie on either side of the
    // value. A value of 0.25 with a ghost at 0.75 gives a length of 0.5; a value of 0.5 with a
    // ghost at 0.25 gives -0.25.
    slider.DrawSpan(g, value, ghost - value, mGhostColour, LearnColourOf(slider, -1), false);
}

// The span runs between the value and the ghost, so a change of value moves one of its ends. The
// whole component is repainted instead of working out the affected strip.
void WithGhost::UpdateViewFromModelValue(std::int32_t, float)
{
    GetComponent().repaint();
}

// ---- WithSecondaryParam ----

void WithSecondaryParam::AddAttributes(AttributeRegistry& registry)
{
    registry.AddBoolMember(kShowBoth, &WithSecondaryParam::mShowBoth, false)
        .AddColourMemberWithDefault(kSecondaryColor, &WithSecondaryParam::mSecondaryColour, juce::Colour(0xffffffffu))
        .AddBoolMember(kHideSecondaryTooltip, &WithSecondaryParam::mHideSecondaryTooltip, false);
}

// The index of the "secondary" entry is found here once and the other methods build on it without
// testing for -1. That is why a missing entry has to stop the build.
void WithSecondaryParam::ReadAttributes(XmlNode* node, const std::string& name, XmlBuildContext& context,
                                        const ParametersAttributes& parameters)
{
    const XmlNode* style = ViewStyleNode(node, context);
    mSecondaryIndex = EntryOfParamTitle(parameters, kSecondaryTitle);
    if (mSecondaryIndex == -1)
        throw CException("(" + name + ") WithSecondaryParam requires a multiple-param with title \"secondary\" ",
                         kSliderFeaturesSource, __LINE__);
    mHideSecondaryTooltip = GetOptionalBoolAttributeWithConstants(
        Utils::GetAttribute(kHideSecondaryTooltip, node, style), name,
        context.mNumberConstants, mHideSecondaryTooltip);
    mShowBoth = GetOptionalBoolAttributeWithConstants(
        Utils::GetAttribute(kShowBoth, node, style), name,
        context.mNumberConstants, mShowBoth);
    mSecondaryColour = ViewColourAttribute(kSecondaryColor, node, style, mSecondaryColour, context);
}

std::int32_t WithSecondaryParam::SecondaryId()
{
    return GetSlider().GetParamIdFromIdx(mSecondaryIndex);
}

float WithSecondaryParam::SecondaryValue()
{
    ISlider& slider = GetSlider();
    return slider.ToSliderSpace(slider.GetParameterController(SecondaryId())->GetValue());
}

// Sends presses made with Shift or the right button to the secondary parameter by rewriting
// paramId in place. The choice made at mouse-down is remembered, so letting go of the modifier in
// the middle of a drag does not switch parameters. It returns false on every path; paramId is the
// only result.
bool WithSecondaryParam::InterceptMouseEvent(std::int32_t kind, const juce::MouseEvent& event, std::int32_t& paramId)
{
    ISlider& slider = GetSlider();
    // Only events aimed at the first entry are candidates; one that already names another
    // parameter keeps it.
    if (paramId != slider.GetParamIdFromIdx(std::int32_t{0}))
        return false;
    const bool modified = (event.mods.getRawFlags() & (kModShift | kModRight)) != 0;
    if (kind == kInterceptMouseDown && modified)
    {
        mEditingSecondary = true;
        // When the two parameters are not shown together, the slider paints the secondary one for
        // the length of the press; the mouse-up below puts entry 0 back.
        if (!mShowBoth)
            slider.SetParamIdxToPaint(static_cast<std::size_t>(mSecondaryIndex));
    }
    // Redirect before the release clears the state: the slider closes every gesture of the press at
    // mouse-up whatever the modifiers say then.
    const bool redirect = mEditingSecondary || (modified && (kind == kInterceptMouseUp || kind == kInterceptDoubleClick));
    if (kind == kInterceptMouseUp)
    {
        if (mEditingSecondary && !mShowBoth)
            slider.SetParamIdxToPaint(0);
        mEditingSecondary = false;
    }
    if (redirect)
        paramId = SecondaryId();
    return false;
}

// The secondary parameter has a fixed sensitivity that does not depend on the slider's size. With
// Ctrl held it gives no answer of its own.
float WithSecondaryParam::GetSensitivity(const juce::MouseEvent& event, std::int32_t paramId)
{
    if (paramId == SecondaryId() && (event.mods.getRawFlags() & kModCtrl) == 0)
        return 0.004f;
    return kNoAnswer;
}

void WithSecondaryParam::Paint(juce::Graphics& g)
{
    if (!mShowBoth)
        return;
    ISlider& slider = GetSlider();
    const std::int32_t id = SecondaryId();
    slider.DrawMarker(g, SecondaryValue(), mSecondaryColour, LearnColourOf(slider, id), id);
}

// Keeps track of the value last shown, so that only the strip between the old and the new marker
// is repainted. Going from 0.2 to 0.5 repaints that stretch, and an unchanged value repaints
// nothing. Without show-both-params there is no marker and nothing to refresh.
void WithSecondaryParam::UpdateViewFromModel(std::int32_t paramId)
{
    if (!mShowBoth || paramId != SecondaryId())
        return;
    const float value = SecondaryValue();
    if (value != mShownSecondaryValue)
    {
        GetSlider().RepaintBetween(mShownSecondaryValue, value);
        mShownSecondaryValue = value;
    }
}

void WithSecondaryParam::AddTooltipEntries(std::vector<TooltipEntry>& entries)
{
    if (mHideSecondaryTooltip)
        return;
    ISlider& slider = GetSlider();
    const std::int32_t id = SecondaryId();
    TooltipEntry entry;
    entry.id = id;
    entry.name = slider.GetParamDisplayName(id);
    entry.text = slider.GetParamValueText(id);
    entry.colour = kTransparentWhite;
    // Bit 0 is set while the current press is editing the secondary parameter.
    entry.flags = mEditingSecondary ? 1u : 0u;
    entries.push_back(std::move(entry));
}

// ---- WithFeedback ----

void WithFeedback::AddAttributes(AttributeRegistry& registry)
{
    registry.AddBoolMember(kFeedbackHideMain, &WithFeedback::mHideMain, false)
        .AddColourMemberWithDefault(kFeedbackColor, &WithFeedback::mFeedbackColour, juce::Colour(0xffff0000u))
        .AddBoolMember(kFeedbackReverse, &WithFeedback::mFeedbackReverse, false);
    AddUInt64Member(registry, kFeedbackHistorySize, &WithFeedback::mHistorySize);
    // Registered by hand because this member is 32 bits wide, which AddUInt64Member's pointer type
    // does not accept; the getter widens it to 64 bits.
    registry.Set(kFeedbackSmoothWindow,
                 {AttributeKind::UInt, std::uint64_t{0},
                  [](const AttributesHolder& h) {
                      return AttributeValue(std::uint64_t{AttributeRegistry::Cast<WithFeedback>(h).mSmoothWindow});
                  },
                  [](AttributesHolder& h, const AttributeValue& v) {
                      AttributeRegistry::Cast<WithFeedback>(h).mSmoothWindow = v.ToUnsigned();
                  },
                  nullptr, 0});
    registry.AddIntMemberWithConverter(kFeedbackDataType, &WithFeedback::mDataType, 0, &ParseDataType);
    AddUInt64Member(registry, kFeedbackDataOffset, &WithFeedback::mConfiguredDataOffset);
    AddUInt64Member(registry, kFeedbackDataSize, &WithFeedback::mDataSize);
    registry.AddBoolMember(kFeedbackOverModulation, &WithFeedback::mOverModulation, false);
}

// Resolves the look, the two optional parameters, the window into the data block and the initial
// visibility. The sizes must be read before the block is checked, since a size of 0 is replaced
// there by what the block really holds. Entries titled "feedback" and "assigned" may be missing;
// their index is then -1, which the other methods test.
void WithFeedback::ReadAttributes(XmlNode* node, const std::string& name, XmlBuildContext& context,
                                  const ParametersAttributes& parameters)
{
    ISlider& slider = GetSlider();
    const XmlNode* style = ViewStyleNode(node, context);
    mFeedbackColour = ViewColourAttribute(kFeedbackColor, node, style, mFeedbackColour, context);
    mOverModulation = GetOptionalBoolAttributeWithConstants(
        Utils::GetAttribute(kFeedbackOverModulation, node, style), name,
        context.mNumberConstants, mOverModulation);
    mFeedbackReverse = GetOptionalBoolAttributeWithConstants(
        Utils::GetAttribute(kFeedbackReverse, node, style), name,
        context.mNumberConstants, mFeedbackReverse);
    mHideMain = GetOptionalBoolAttributeWithConstants(
        Utils::GetAttribute(kFeedbackHideMain, node, style), name,
        context.mNumberConstants, mHideMain);
    mFeedbackParamIdx = EntryOfParamTitle(parameters, kFeedbackTitle);
    mAssignedParamIdx = EntryOfParamTitle(parameters, kAssignedTitle);

    const DeclarativeUI::NumberResult window = Utils::GetNumberAttribute(kFeedbackSmoothWindow, node, style, context);
    if (window.found)
        mSmoothWindow = static_cast<std::uint32_t>(Utils::CheckedInt32(window.value, kFeedbackSmoothWindow, name + ": "));
    mDataType = ParseDataType(
        Utils::GetStringAttribute(kFeedbackDataType, node, style, "float", context.mStringConstants), name);
    mConfiguredDataOffset = Utils::GetOptionalUInt64Attribute(kFeedbackDataOffset, node, style, 0, context);
    mDataOffset = mConfiguredDataOffset;
    mDataSize = Utils::GetOptionalUInt64Attribute(kFeedbackDataSize, node, style, 0, context);
    // Four bytes make one float, so a size of 10 would end in the middle of a sample and is
    // refused.
    if (mDataType == 0 && mDataSize % 4 != 0)
        throw CException(name + ": feedback-data-size must be a multiple of 4 for float data-type. Got " +
                             CountText(mDataSize) + " bytes.",
                         kSliderFeaturesSource, __LINE__);
    mHistorySize = Utils::GetOptionalUInt64Attribute(kFeedbackHistorySize, node, style, 0, context);

    if (mFeedbackParamIdx != -1)
    {
        DeclarativeUI::IParameterController* controller =
            slider.GetParameterController(slider.GetParamIdFromIdx(mFeedbackParamIdx));
        if (controller->IsDataParameter())
        {
            const std::uint64_t n = controller->GetData().size;
            // Compared without the sum, which a huge offset would wrap.
            if (n < mDataOffset || n - mDataOffset < mDataSize)
                throw CException(name + ": bad data size. Param has size " + CountText(n) +
                                     ", feedback-data-offset is " + CountText(mDataOffset) +
                                     ", feedback-data-size is " + CountText(mDataSize) + "(total: " +
                                     CountText(mDataOffset + mDataSize) + ").",
                                 kSliderFeaturesSource, __LINE__);
            // The defaults are filled in after the check, which has already proved that the offset
            // fits, so the subtraction cannot wrap. A nonzero history size also moves updates and
            // painting from the single value path to the sample path.
            if (mHistorySize == 0)
                mHistorySize = n - mDataOffset;
            if (mDataSize == 0)
                mDataSize = n - mDataOffset;
        }
    }
    // -1 lies outside the 0..1 range and marks "no statistics yet"; Paint tests the mean for it.
    mStats.minimum = -1.0f;
    mStats.maximum = -1.0f;
    mStats.mean = -1.0f;

    // The callback holds a raw pointer to this object, so it must not be called after the feature
    // is destroyed. Any positive argument shows the feedback; zero and negative ones hide it.
    slider.RegisterSlot<void(int)>(kShowHideFeedback, [this](int shown) {
        SetFeedbackShown(shown > 0);
        GetComponent().repaint();
    });
    // Shown or hidden as the assigned parameter stands when the editor opens (the creator's first model
    // update is the main parameter's); hiding the main value holds from the start too.
    if (mAssignedParamIdx != -1)
        mShown = slider.GetSliderValue(slider.GetParamIdFromIdx(mAssignedParamIdx)) > 0.5f;
    if (mHideMain && mShown)
        slider.mDisplayState = 2;
}

// Copies the configured window of the parameter's data block into floats. A block without data
// gives an empty vector, which callers must accept.
std::vector<float> WithFeedback::ReadWindow()
{
    ISlider& slider = GetSlider();
    const DeclarativeUI::ParamDataBlock block =
        slider.GetParameterController(slider.GetParamIdFromIdx(mFeedbackParamIdx))->GetData();
    const auto* bytes = static_cast<const std::uint8_t*>(block.data);
    std::uint64_t begin = mDataOffset;
    std::uint64_t length = mDataSize;
    // The block is fetched anew on each call and its size may differ from the one checked when the
    // attributes were read. If the window no longer fits, the whole block is read instead, so no
    // read goes past its end.
    if (begin > block.size || block.size - begin < length)
    {
        begin = 0;
        length = block.size;
    }
    std::vector<float> samples;
    if (bytes == nullptr)
        return samples;
    if (mDataType == 0)
    {
        // The division drops up to three trailing bytes: a length of 10 gives 2 samples. Copying
        // with memcpy also avoids reading floats through a pointer that the byte offset may have
        // left misaligned.
        samples.resize(static_cast<std::size_t>(length / 4));
        if (!samples.empty())
            std::memcpy(samples.data(), bytes + begin, samples.size() * sizeof(float));
    }
    else
    {
        samples.reserve(static_cast<std::size_t>(length));
        // The factor is about 1/255, so a byte of 255 becomes 1 and 51 becomes 0.2.
        for (std::uint64_t i = 0; i < length; ++i)
            samples.push_back(static_cast<float>(bytes[begin + i]) * 0.003921569f);
    }
    return samples;
}

// Reduces the history, oldest sample first, to its range, the positions of its extremes and a
// mean. It uses only its arguments. The capacity must be at least the number of samples, or the
// unsigned arithmetic for the positions wraps.
FeedbackStats WithFeedback::ComputeStats(const std::vector<float>& history, std::uint64_t capacity,
                                         std::uint32_t smoothWindow, bool reverse)
{
    FeedbackStats stats;
    const std::size_t n = history.size();
    if (n == 0 || capacity == 0)
        return stats;
    // Starts from an inverted range so that samples between 0 and 1 narrow it. With a single
    // sample the loop does not run and the range stays inverted, start 1 above end 0, while the
    // mean is still that sample.
    stats.minimum = 1.0f;
    stats.maximum = 0.0f;
    std::size_t minIndex = 0;
    std::size_t maxIndex = 0;
    // The oldest sample is about to leave the window: it takes no part in the range.
    for (std::size_t i = n - 1; i >= 1; --i)
    {
        if (history[i] < stats.minimum)
        {
            stats.minimum = history[i];
            minIndex = i;
        }
        if (history[i] > stats.maximum)
        {
            stats.maximum = history[i];
            maxIndex = i;
        }
    }
    const float step = 1.0f / static_cast<float>(capacity);
    // Positions are aligned to the newest end, so a history that is not yet full sits at the right
    // of the scale. With a capacity of 4 and 2 samples, index 1 gives (4 - 2 + 1 + 1) / 4 = 1 and
    // index 0 gives 0.75.
    const auto position = [&](std::size_t index) {
        return static_cast<float>(capacity - n + 1 + index) * step;
    };
    stats.minimumPosition = position(minIndex);
    stats.maximumPosition = position(maxIndex);
    // The mean covers the newest smoothWindow samples, or all of them when the window is 0 or
    // longer than the history. With 10 samples and a window of 4, indices 6 to 9 are averaged.
    const std::size_t count = smoothWindow != 0 && n >= smoothWindow ? smoothWindow : n;
    double sum = 0.0;
    for (std::size_t i = n - count; i < n; ++i)
        sum += history[i];
    stats.mean = static_cast<float>(sum / static_cast<double>(count));
    if (reverse)
    {
        // Flipped, the highest sample becomes the start of the range: the ends swap with their positions,
        // so that the views (which draw nothing from a start above the end) still show the range.
        const FeedbackStats plain = stats;
        // For example, a range of 0.2 to 0.7 becomes 0.3 to 0.8, and a mean of 0.4 becomes 0.6.
        // The plain copy is needed because each end is computed from the other one.
        stats.minimum = 1.0f - plain.maximum;
        stats.maximum = 1.0f - plain.minimum;
        stats.minimumPosition = plain.maximumPosition;
        stats.maximumPosition = plain.minimumPosition;
        stats.mean = 1.0f - plain.mean;
    }
    return stats;
}

// Handles the feedback and the assigned parameter in two separate tests. Without a history, the
// mean field simply holds the last value shown. With one, new samples are appended and the
// statistics recomputed, but only while the feedback is shown, so nothing piles up while it is
// hidden.
void WithFeedback::UpdateViewFromModel(std::int32_t paramId)
{
    ISlider& slider = GetSlider();
    if (mFeedbackParamIdx != -1 && paramId == slider.GetParamIdFromIdx(mFeedbackParamIdx))
    {
        if (mHistorySize == 0)
        {
            float value = slider.ToSliderSpace(slider.GetParameterController(paramId)->GetValue());
            if (mFeedbackReverse)
                value = 1.0f - value;
            if (value != mStats.mean)
            {
                slider.RepaintBetween(mStats.mean, value);
                mStats.mean = value;
            }
        }
        else if (mShown)
        {
            std::vector<float> samples = ReadWindow();
            // A block longer than the history keeps its newest samples.
            if (samples.size() > mHistorySize)
                samples.erase(samples.begin(), samples.end() - static_cast<std::ptrdiff_t>(mHistorySize));
            const std::size_t total = mHistory.size() + samples.size();
            // Drops just enough of the oldest samples to make room: a history size of 8 holding 6
            // samples and receiving 4 drops 2. Because the new block was cut to the history size
            // first, the number dropped cannot exceed what is stored.
            if (total > mHistorySize)
                mHistory.erase(mHistory.begin(),
                               mHistory.begin() + static_cast<std::ptrdiff_t>(total - mHistorySize));
            mHistory.insert(mHistory.end(), samples.begin(), samples.end());
            const FeedbackStats stats = ComputeStats(mHistory, mHistorySize, mSmoothWindow, mFeedbackReverse);
            // Compares the bits of every field, so a change in position or mean counts even when
            // the range stays the same, and a NaN that keeps its bits does not cause endless
            // repaints.
            if (std::memcmp(&stats, &mStats, sizeof(FeedbackStats)) != 0)
            {
                slider.RepaintArea(juce::Range<float>::between(mStats.minimum, mStats.maximum),
                                   juce::Range<float>::between(stats.minimum, stats.maximum));
                mStats = stats;
            }
        }
    }
    if (mAssignedParamIdx != -1 && paramId == slider.GetParamIdFromIdx(mAssignedParamIdx))
        SetFeedbackShown(slider.ToSliderSpace(slider.GetParameterController(paramId)->GetValue()) > 0.5f);
}

// Shared by the signal slot and the assigned parameter. The early return keeps the history when
// the state is merely confirmed.
void WithFeedback::SetFeedbackShown(bool shown)
{
    if (shown == mShown)
        return;
    mShown = shown;
    // Hiding drops the samples and statistics, so the feedback does not come back with stale data:
    // Paint falls back to the marker until an update has produced new statistics.
    if (!shown && mHistorySize != 0)
    {
        mHistory.clear();
        mStats.minimum = -1.0f;
        mStats.maximum = -1.0f;
        mStats.mean = -1.0f;
    }
    // The condition groups as (shown || MainHiddenWithoutFeedback()) ? 2 : 0, so the state returns
    // to 0 only when both are false. Without feedback-hide-main-param the display state is left
    // alone.
    if (mHideMain)
        GetSlider().mDisplayState = shown || MainHiddenWithoutFeedback() ? 2 : 0;
    GetComponent().repaint();
}

float WithFeedback::FeedbackMarkerValue()
{
    // Before any statistics: the newest sample of the window, an empty window showing 0.
    const std::vector<float> samples = ReadWindow();
    const float newest = samples.empty() ? 0.0f : samples.back();
    return mFeedbackReverse ? 1.0f - newest : newest;
}

// Picks one of four displays. A disabled slider puts the marker on the painted parameter's own
// value; without a history the marker follows the feedback parameter; with statistics the
// highlighted region is drawn; until then a marker shows the newest sample.
void WithFeedback::Paint(juce::Graphics& g)
{
    if (mFeedbackParamIdx == -1 || !mShown)
        return;
    ISlider& slider = GetSlider();
    const std::int32_t id = slider.GetParamIdFromIdx(mFeedbackParamIdx);
    const juce::Colour overlay(kTransparentWhite);
    if (!slider.isEnabled())
    {
        const float value = slider.ToSliderSpace(slider.GetParameterController(slider.GetPaintedParamId())->GetValue());
        slider.DrawMarker(g, value, mFeedbackColour, overlay, id);
    }
    else if (mHistorySize == 0)
    {
        float value = slider.ToSliderSpace(slider.GetParameterController(id)->GetValue());
        slider.DrawMarker(g, mFeedbackReverse ? 1.0f - value : value, mFeedbackColour, overlay, id);
    }
    // A history's marker shows its samples, not the block parameter's value: no id for the text views.
    else if (mStats.mean != -1.0f)
        slider.DrawHighlightedRegion(g, mStats, mFeedbackColour, overlay, -1);
    else
        slider.DrawMarker(g, FeedbackMarkerValue(), mFeedbackColour, overlay, -1);
}

} // namespace Velquin::JuceVelquinLib
