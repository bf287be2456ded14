// Reads a drawable's attributes from its GUI XML element, once, when the element is built.
#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/ADrawable.h"
#include "jucevelquinlib/src/AFont.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>
#include <cstring>

namespace Velquin::JuceVelquinLib {

namespace {

using DeclarativeUI::XmlBuildContext;
namespace Utils = DeclarativeUI::UIBuilderUtils;

// Radians per degree as the GUI files have always been read (one bit above the nearest float).
constexpr std::uint32_t kDegreeBits = 0x3C8EFA36u;

// One element and its predefined style, read through the build context.
struct Reader
{
    // The members are borrowed pointers and references, so a Reader must not outlive the call that
    // builds it.
    const XmlNode* node;
    const XmlNode* style;
    const XmlBuildContext& context;
    const std::string& title;

    // Gives null when the attribute is not found, and the code below uses that to tell "absent"
    // from "present with a default value".
    XmlAttribute* Find(const char* name) const { return Utils::GetAttribute(name, node, style); }
    double Number(const char* name, double fallback) const
    {
        const DeclarativeUI::NumberResult result = Utils::GetNumberAttribute(name, node, style, context);
        return result.found ? result.value : fallback;
    }
    // Truncated toward zero; a value no 32-bit integer holds is refused, not converted.
    std::int32_t Integer(const char* name, double fallback) const
    {
        return Utils::CheckedInt32(Number(name, fallback), name);
    }
    bool Bool(const XmlAttribute* attribute) const { return GetBoolAttribute(attribute, title); }
    juce::Colour Colour(const XmlAttribute* attribute) const
    {
        return AColour::GetColourFromAttribute(attribute, context);
    }
    std::string Aliased(const XmlAttribute* attribute) const
    {
      return ApplyStringAliases(AttributeText(attribute),
                                context.mStringConstants);
    }
};

} // namespace

void ADrawable::GetDrawableAttribute(const XmlNode* node, ADrawable& d, XmlBuildContext& context, bool keepBounds)
{
    // This comes first because the parent's size feeds the default bounds and the border
    // conversion below.
    d.CheckParentBounds();
    const XmlNode* style = Utils::GetStyleNode(node->first_attribute(DeclarativeUI::kPredefinedStyleAttribute),
                                               context.mPredefinedStyles, context.mStringConstants);
    const Reader read{node, style, context, d.mTitle};
    const float parentWidth = static_cast<float>(d.mParentWidth);

    // When the bounds are kept, the drawable fills its parent and x, y, w and h are not read at
    // all. Otherwise a missing w or h also means the parent's size.
    if (keepBounds)
        d.SetRelBounds(0, 0, d.mParentWidth, d.mParentHeight);
    else
        d.SetRelBounds(read.Integer("x", 0.0), read.Integer("y", 0.0), read.Integer("w", d.mParentWidth),
                       read.Integer("h", d.mParentHeight));

    if (const XmlAttribute* a = read.Find("bg-color"))
        d.mBackgroundColour = read.Colour(a);

    const XmlAttribute* direction = read.Find("gradient-direction");
    const XmlAttribute* down = read.Find("grad-down");
    const XmlAttribute* gradientColour = read.Find("gradient-color");
    const XmlAttribute* outlineColour = read.Find("grad-outline-color");
    const XmlAttribute* vertical = read.Find("grad-vertical-outline");
    const XmlAttribute* invert = read.Find("grad-invert-hover");
    // The whole gradient group is read into locals before any field is written, so a read that
    // throws leaves the old gradient settings untouched. Unlike bg-color, these fields are set on
    // every call: an absent attribute resets its field to the default.
    const bool gradientDown = down != nullptr && read.Bool(down);
    // kNoColour is what makes DrawBackground derive both gradient tones from the fill colour.
    const juce::Colour gradient = gradientColour != nullptr ? read.Colour(gradientColour) : kNoColour;
    const juce::Colour outline = outlineColour != nullptr ? read.Colour(outlineColour) : kNoColour;
    const bool verticalOutline = vertical != nullptr && read.Bool(vertical);
    const float gradientSize = static_cast<float>(read.Number("gradient-size", 0.0));
    const bool invertOnHover = invert != nullptr && read.Bool(invert);
    const std::int32_t gradientDirection =
        direction != nullptr
            ? GetGradientDirectionFromString(AttributeText(direction), d.mTitle)
            : 1;
    if (context.mRecordUsedNames)
    {
        if (gradientColour != nullptr)
            context.mUsedNames.insert("gradient-color");
        if (outlineColour != nullptr)
            context.mUsedNames.insert("grad-outline-color");
    }
    d.mGradientDown = gradientDown;
    d.mGradientColour = gradient;
    d.mGradientOutlineColour = outline;
    d.mVerticalOutline = verticalOutline;
    d.mGradientSize = gradientSize;
    d.mInvertGradientOnHover = invertOnHover;
    d.mGradientDirection = gradientDirection;

    if (const XmlAttribute* a = read.Find("text"))
    {
        d.SetText(read.Aliased(a));
        d.mJustification = juce::Justification::centred;
    }
    // Presence alone turns this on; the value of the attribute is not read.
    if (read.Find("uppercase") != nullptr)
        d.mUpperCase = 1;
    const XmlAttribute* justify = read.Find("text-justify");
    // Written on every call, so without text-justify the text is centred whatever was set before.
    d.mJustification =
        justify != nullptr
            ? GetJustificationFromAttribute(AttributeText(justify), d.mTitle)
            : static_cast<std::int32_t>(juce::Justification::centred);
    // The order must match the indices that TextBox reads: 0 and 1 for the offset, 2 and 3 for the
    // size. An absent entry keeps its value.
    const char* const boxNames[4] = {"text-x", "text-y", "text-w", "text-h"};
    for (int index = 0; index < 4; ++index)
        if (read.Find(boxNames[index]) != nullptr)
            d.SetTextBoxPixels(index, read.Integer(boxNames[index], 0.0));

    const XmlAttribute* fontName = read.Find("font");
    const XmlAttribute* fontSize = read.Find("fontsize");
    const XmlAttribute* bold = read.Find("bold");
    const XmlAttribute* italic = read.Find("italic");
    const XmlAttribute* underline = read.Find("underline");
    // Any one of the five attributes builds a new font, starting from JUCE's default font if no
    // name is given. resize-font is read only inside this block and has no effect alone.
    if (fontName != nullptr || fontSize != nullptr || bold != nullptr || italic != nullptr || underline != nullptr)
    {
        juce::Font font = fontName != nullptr ? AFont::Instance().GetFont(read.Aliased(fontName)) : juce::Font();
        if (fontSize != nullptr)
            font = font.withPointHeight(static_cast<float>(read.Number("fontsize", 0.0)));
        if (bold != nullptr && read.Bool(bold))
            SetBold(font, true, d.mTitle);
        if (italic != nullptr)
            font.setItalic(read.Bool(italic));
        if (underline != nullptr)
            font.setUnderline(read.Bool(underline));
        if (const XmlAttribute* a = read.Find("resize-font"))
            d.mFontFollowsSize = read.Bool(a);
        d.SetFont(font);
    }

    if (const XmlAttribute* a = read.Find("text-color"))
        d.SetForegroundColour(read.Colour(a));
    // Handled after text-color, so a non-empty style replaces that colour with the one the current
    // skin gives. The style name is stored so that ApplySkin can look it up again for another
    // skin.
    if (const XmlAttribute* a = read.Find("text-color-style"))
    {
      d.mTextColourStyle = AttributeText(a);
      d.ApplySkin(context.mCurrentSkin);
    }
    if (const XmlAttribute* a = read.Find("text-display"))
        d.mTextDisplayed = read.Bool(a);
    if (const XmlAttribute* a = read.Find("text-rotate"))
    {
        float degree = 0.0f;
        // Copying the bytes gives the float exactly those bits; a decimal literal would round to
        // the nearest float instead. An angle of 90 becomes about 1.5708 radians.
        std::memcpy(&degree, &kDegreeBits, sizeof degree);
        d.mTextRotation =
            static_cast<float>(ParseLeadingDouble(AttributeText(a))) * degree;
        // Style 0 turns the text about the centre of its box, and "left", the only accepted value,
        // about the top left corner. The style is read only together with text-rotate.
        d.mTextRotationStyle = 0;
        if (const XmlAttribute* rotateStyle = read.Find("text-rotate-style"))
        {
          if (AttributeText(rotateStyle) != "left")
            VTHROW("Component: " + d.mTitle +
                   ", text-rotate-style expected string value left.");
          d.mTextRotationStyle = 1;
        }
    }

    const XmlAttribute* multiLine = read.Find("text-multiline");
    const XmlAttribute* fitted = read.Find("text-fitted");
    // Both attributes may be present as long as they are not both true.
    if (multiLine != nullptr && fitted != nullptr && read.Bool(multiLine) && read.Bool(fitted))
        VTHROW("Component: " + d.mTitle + ", text-multiline and text-fitted are exclusive.");
    if (multiLine != nullptr)
    {
        d.mMultiLine = read.Bool(multiLine);
        // Switching one mode on clears the other, so a mode set earlier cannot remain active
        // beside it.
        if (d.mMultiLine)
            d.mFitted = false;
    }
    else if (fitted != nullptr)
    {
        d.mFitted = read.Bool(fitted);
        if (d.mFitted)
            d.mMultiLine = false;
        if (read.Find("fitted-max-lines") != nullptr)
        {
            const std::int32_t lines = read.Integer("fitted-max-lines", 0.0);
            // A negative count is ignored and the previous limit stays. Zero is accepted and makes
            // DrawText shrink the font down to its floor.
            if (lines >= 0)
                d.mFittedMaxLines = lines;
        }
        if (read.Find("fitted-horizontal-squeeze") != nullptr)
            d.mFittedHorizontalSqueeze = static_cast<float>(read.Number("fitted-horizontal-squeeze", 0.0));
    }
    if (const XmlAttribute* a = read.Find("text-glow"))
        d.mTextGlow = read.Bool(a);

    if (const XmlAttribute* a = read.Find("border"))
        d.mBorderOn = read.Bool(a);
    if (const XmlAttribute* a = read.Find("border-color"))
    {
        d.mBorderColour = read.Colour(a);
        // Giving a colour switches the border on, even after border was read as false.
        d.mBorderOn = true;
    }
    const XmlAttribute* resize = read.Find("border-resize");
    const bool resizing = resize == nullptr || GetBoolAttributeWithConstants(resize, d.mTitle, context.mNumberConstants);
    // mBorderThickness is a fraction of the drawable's width while resizing and a pixel count
    // otherwise. When the mode changes, the stored number is converted so that the visible
    // thickness stays. For a width of 200, a fraction of 0.01 becomes 2 pixels, and 2 pixels
    // become 0.01 again. The result in pixels is at least 0.1.
    if (resizing != d.mBorderResizing)
    {
        const float own = parentWidth * d.mRelWidth;
        if (d.mBorderResizing)
            d.mBorderThickness = std::max(own * d.mBorderThickness, 0.1f);
        // A parent of width 0 would mean dividing by zero, so the number is then left unconverted.
        if (resizing && d.mParentWidth != 0)
            d.mBorderThickness /= own;
        d.mBorderResizing = resizing;
    }
    if (read.Find("border-thickness") != nullptr)
    {
        d.mBorderOn = true;
        d.SetBorderThicknessPixels(static_cast<float>(read.Number("border-thickness", 0.0)));
    }
    else if (d.mBorderOn)
    {
        // A border that is on without a stated thickness gets 1 pixel, which also replaces the
        // value converted above.
        d.SetBorderThicknessPixels(1.0f);
    }
    if (read.Find("border-dash-length") != nullptr)
        d.SetDashLengthPixels(static_cast<float>(read.Number("border-dash-length", 0.0)));
    // Stored as a multiple of the border thickness, because DrawBorderPath multiplies the two.
    if (read.Find("inner-shadow-radius") != nullptr)
        d.mInnerShadowRadius = static_cast<float>(read.Number("inner-shadow-radius", 0.0));
    if (const XmlAttribute* a = read.Find("inner-shadow"))
    {
      const std::string kind = AttributeText(a);
      // Any other word is accepted and gives kind 0, the black shadow.
      d.mInnerShadowKind =
          kind == "backlight" ? 1 : (kind == "linear-backlight" ? 2 : 0);
    }
    const XmlAttribute* corners = read.Find("rounded-corners");
    if (corners != nullptr)
        d.mCornerFlags = GetCornerFromAttribute(read.Aliased(corners), std::string(node->name(), node->name_size()));
    if (read.Find("rounded-corners-size") != nullptr)
    {
        // A size without named corners rounds all four, since with no flags set the shapes are
        // plain rectangles and the size would not show.
        if (corners == nullptr)
            d.mCornerFlags = kCornerAll;
        d.SetRoundedCornerSizePixels(static_cast<float>(read.Number("rounded-corners-size", 0.0)));
    }
    const XmlAttribute* bottom = read.Find("border-bottom");
    // The bottom side is present unless switched off; without it, a drawable with rounded corners
    // takes the open tab shape.
    d.mBottomBorder = bottom == nullptr || read.Bool(bottom);
}

} // namespace Velquin::JuceVelquinLib
