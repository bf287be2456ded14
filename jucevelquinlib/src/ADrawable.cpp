/*
 * Converts a drawable's sizes between pixels and fractions, parses its attribute texts and builds
 * the table that reads and writes the attributes by name. SetParentSize turns values held in
 * pixels into fractions when a size arrives, SetRelBounds places the drawable and rescales what
 * must keep its pixel size, and the pixel getters and setters hide which form a field is in. That
 * form is not stored: it follows from the parent size and the relative width, so these methods
 * must test the same conditions. Font attributes go through SetFont, which refreshes the ratio
 * from which GetEffectiveFont sizes the font. A parent size must be set before SetRelBounds is
 * called.
 */
#include "jucevelquinlib/src/ADrawable.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/AFont.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::AttributeAccessor;
using DeclarativeUI::AttributeKind;
using DeclarativeUI::AttributeRegistry;
using DeclarativeUI::AttributesHolder;
using DeclarativeUI::AttributeValue;
using DeclarativeUI::MakeAccessor;

namespace {

// ": \"<text>\"." closes the parser messages.
std::string Quoted(const std::string& text)
{
    return ": \"" + text + "\".";
}

// strtol with base 0; `startedWithNumber` tells whether any character was read as a number.
long ReadNumber(const std::string& text, bool& startedWithNumber)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 0);
    // Tells "0" from a word such as "tl": both give the value 0, but for the word strtol leaves
    // the end pointer at the start of the text.
    startedWithNumber = end != text.c_str();
    return value;
}

// The registry's accessors receive the holder by its base type; this brings them back to the
// drawable whose fields they read and write.
ADrawable& Self(AttributesHolder& holder)
{
    return AttributeRegistry::Cast<ADrawable>(holder);
}

const ADrawable& Self(const AttributesHolder& holder)
{
    return AttributeRegistry::Cast<ADrawable>(holder);
}

} // namespace

// Reads the text in base 16, with or without a leading 0x. The top byte is the alpha, so
// "80FF0000" is a half-transparent red and "FF0000" has alpha 0. Text after the last hexadecimal
// digit is ignored.
juce::Colour ParseHexColour(const std::string& text)
{
    try
    {
        const unsigned long value = std::stoul(text, nullptr, 16);
        // unsigned long is 64 bits here: a value beyond 32 bits is no colour either.
        if (value > 0xFFFFFFFFul)
            return kNoColour;
        return juce::Colour(static_cast<juce::uint32>(value));
    }
    catch (const std::exception&)
    {
        // stoul throws invalid_argument when no digit can be read, as for an empty text, and
        // out_of_range when the number does not fit; both end here.
        return kNoColour;
    }
}

// Takes the text colour from the default colour table, so creating a drawable needs the AColour
// instance.
ADrawable::ADrawable(const std::string& title)
    : IDrawable(title), mTextColour(AColour::Instance().GetColour(kScDefaultText))
{
}

const AttributeRegistry& ADrawable::GetAttributeRegistry() const
{
    return GetDrawableRegistry();
}

// The registry is built on the first call and then shared by all drawables. Its accessors
// therefore hold no drawable of their own and get it as an argument.
const AttributeRegistry& ADrawable::GetDrawableRegistry()
{
    static const AttributeRegistry registry = BuildRegistry();
    return registry;
}

// ---- Sizes ----

void ADrawable::SetParentSize(std::int32_t width, std::int32_t height)
{
    // A parent of no size after one of some size (a host window 1x1 for a moment) leaves the drawable at
    // that size: its values are relative to it, and would be taken for pixels when a size comes back.
    if (width <= 0 && mParentWidth > 0)
        width = mParentWidth;
    if (height <= 0 && mParentHeight > 0)
        height = mParentHeight;
    // Must be read before the base class takes the new size: a previous size of 0 is the sign,
    // further down, that the values along that axis are still in pixels.
    const std::int32_t previousWidth = mParentWidth;
    const std::int32_t previousHeight = mParentHeight;
    IDrawable::SetParentSize(width, height);
    // A negative ratio means that none has been computed yet. Once there is one it is left alone
    // here, which is what makes the font grow and shrink with the parent.
    if (mRelativeFontSize < 0.0f && width > 0 && height > 0)
        UpdateRelativeFontSize();
    // Pixels become fractions once per axis, when its size goes from 0 to a positive one. Because
    // a known size is not given up for 0 above, later calls do not divide the fractions a second
    // time.
    if (width > 0 && previousWidth == 0)
    {
        const float own = OwnWidth();
        // With a relative width of 0 the own width is 0 too and could not be divided by; the
        // values then stay in pixels, which is also how the getters read them in that case.
        // Otherwise a corner of 10 pixels in a parent of 400 at relative width 0.5 becomes 10 /
        // 200 = 0.05.
        if (mRelWidth > 0.0f)
        {
            if (mRoundedCornerSize > 0.0f)
                mRoundedCornerSize /= own;
            // The -1 that stands for a solid border is left as it is.
            if (mBorderDashLength > 0.0f)
                mBorderDashLength /= own;
            // A border that does not resize is held in pixels for good, and its getter hands it
            // back unscaled.
            if (mBorderThickness > 0.0f && mBorderResizing)
                mBorderThickness /= own;
        }
        // Entries 0 and 2 are x and width, relative to the parent's width and not to the
        // drawable's own: 50 pixels in a parent of 200 become 0.25. Entries 1 and 3 follow the
        // parent's height in the same way below.
        for (int index : {0, 2})
            if (mTextBox[index] > 0.0f)
                mTextBox[index] = std::trunc(mTextBox[index]) / static_cast<float>(width);
    }
    if (height > 0 && previousHeight == 0)
    {
        for (int index : {1, 3})
            if (mTextBox[index] > 0.0f)
                mTextBox[index] = std::trunc(mTextBox[index]) / static_cast<float>(height);
    }
}

// Stores the font's point size as a fraction of the drawable's own height: 12 points in a drawable
// 25 pixels high give 0.48. When that height doubles to 50, GetEffectiveFont answers 24 points.
void ADrawable::UpdateRelativeFontSize()
{
    // A zero relative height leaves no height to be relative to: the last finite value stays.
    const float ownHeight = static_cast<float>(mParentHeight) * mRelHeight;
    if (ownHeight > 0.0f)
        mRelativeFontSize = mFont.getHeightInPoints() / ownHeight;
}

void ADrawable::SetRelBounds(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    // Both sizes are divisors below, so one missing axis is enough to refuse the placement.
    if (mParentWidth == 0 || mParentHeight == 0)
        VTHROW("Parent Bounds should be defined before parsing the line");
    // Kept because the corner size and the dash length are still fractions of the old width when
    // they are rescaled at the end.
    const float previousRelWidth = mRelWidth;
    const float inverseWidth = 1.0f / static_cast<float>(mParentWidth);
    mRelX = static_cast<float>(x) * inverseWidth;
    // A drawable as wide as its parent gets exactly 1, since multiplying by the rounded inverse
    // may miss it by a last digit.
    mRelWidth = width == mParentWidth ? 1.0f : static_cast<float>(width) * inverseWidth;
    mRelY = static_cast<float>(y) / static_cast<float>(mParentHeight);
    mRelHeight = height == mParentHeight ? 1.0f : static_cast<float>(height) / static_cast<float>(mParentHeight);
    // Measured against the new height, so the font comes out at its stored point size after a
    // placement, whereas a change of parent size scales it. A height of 0 keeps the former ratio.
    if (height > 0)
        mRelativeFontSize = mFont.getHeightInPoints() / static_cast<float>(height);

    // Keep the corner size and the dash length the same in pixels. A zero-width placement has no width to
    // be relative to: the values are then held in pixels, as before a parent size exists.
    float factor = 1.0f;
    // From fraction to fraction, the factor is old width over new: 0.1 at relative width 0.5 in a
    // parent of 400 is 20 pixels; at a new width of 100 the factor is 2, and 0.2 of 100 is again
    // 20. If the old relative width was 0 the value is in pixels and is divided by the new width.
    // In the other branch it goes back to pixels, 0.1 * 400 * 0.5 = 20. If neither width is usable
    // the factor stays 1.
    if (width != 0 && mRelWidth > 0.0f)
        factor = previousRelWidth > 0.0f ? previousRelWidth * (1.0f / mRelWidth) : 1.0f / static_cast<float>(width);
    else if (previousRelWidth > 0.0f)
        factor = static_cast<float>(mParentWidth) * previousRelWidth;
    mRoundedCornerSize *= factor;
    // The factor is positive, so the negative mark of a solid border remains negative.
    mBorderDashLength *= factor;
}

// The field is a fraction of the own width when the parent has a width and the relative width is
// positive, and plain pixels otherwise. The setter, SetParentSize and SetRelBounds rely on the
// same rule; a change to one must be made in all of them.
float ADrawable::GetRoundedCornerSizePixels() const
{
    return mParentWidth > 0 && mRelWidth > 0.0f ? mRoundedCornerSize * OwnWidth() : mRoundedCornerSize;
}

void ADrawable::SetRoundedCornerSizePixels(float pixels)
{
    mRoundedCornerSize = mParentWidth > 0 && mRelWidth > 0.0f ? pixels / OwnWidth() : pixels;
}

float ADrawable::GetDashLengthPixels() const
{
    // Written as a negated comparison so that NaN, which fails any comparison, also answers -1,
    // the solid border.
    if (!(mBorderDashLength >= 0.0f))
        return -1.0f;
    return mParentWidth > 0 && mRelWidth > 0.0f ? mBorderDashLength * OwnWidth() : mBorderDashLength;
}

void ADrawable::SetDashLengthPixels(float pixels)
{
    // Negative lengths and NaN are all stored as the same -1, so no scaled negative value or NaN
    // gets into the field.
    if (!(pixels >= 0.0f))
        mBorderDashLength = -1.0f;
    else
        mBorderDashLength = mParentWidth > 0 && mRelWidth > 0.0f ? pixels / OwnWidth() : pixels;
}

// A thickness of exactly 0 is answered as 0, ahead of the lower limit. A scaled border does not go
// below 0.1 pixel, so it does not fade to nothing in a small drawable: 0.001 at a width of 50
// would be 0.05 and is answered as 0.1.
float ADrawable::GetBorderThicknessPixels() const
{
    if (!mBorderResizing || mParentWidth <= 0 || mRelWidth <= 0.0f || mBorderThickness == 0.0f)
        return mBorderThickness;
    return std::max(OwnWidth() * mBorderThickness, 0.1f);
}

void ADrawable::SetBorderThicknessPixels(float pixels)
{
    // Divides under the same conditions under which the getter multiplies, including the resizing
    // flag; a fixed border is stored in pixels whatever the sizes are.
    mBorderThickness = mBorderResizing && mParentWidth > 0 && mRelWidth > 0.0f ? pixels / OwnWidth() : pixels;
}

std::int32_t ADrawable::GetTextBoxPixels(int index) const
{
    // Even indexes (x, width) go with the parent's width, odd ones (y, height) with its height.
    const std::int32_t parent = index % 2 == 0 ? mParentWidth : mParentHeight;
    const float pixels = parent > 0 ? static_cast<float>(parent) * mTextBox[index] : mTextBox[index];
    // The cast drops the fraction towards zero: 33.4 pixels are answered as 33.
    return static_cast<std::int32_t>(pixels);
}

void ADrawable::SetTextBoxPixels(int index, std::int32_t pixels)
{
    const std::int32_t parent = index % 2 == 0 ? mParentWidth : mParentHeight;
    mTextBox[index] = parent > 0 ? static_cast<float>(pixels) / static_cast<float>(parent) : static_cast<float>(pixels);
}

// ---- Fonts ----

void ADrawable::SetFont(const juce::Font& font)
{
    mFont = font;
    // Without a parent height there is nothing to relate the font to. The ratio keeps its value,
    // and if it is still negative SetParentSize computes it later from the font stored here.
    if (mParentHeight >= 1)
        UpdateRelativeFontSize();
}

juce::Font ADrawable::GetEffectiveFont() const
{
    // The parent height, the relative height and the ratio multiply to the drawn point size. While
    // the ratio is still negative, or when the font does not follow the size, the stored font is
    // used with its own size.
    if (mFontFollowsSize && mRelativeFontSize >= 0.0f)
        return mFont.withPointHeight(static_cast<float>(mParentHeight) * mRelHeight * mRelativeFontSize);
    return mFont;
}

void ADrawable::SetFontByName(const std::string& name)
{
    // Read before SetFont replaces the font. It is the drawn size and not the stored one, so
    // changing the typeface of a text stored at 12 points but drawn at 24 leaves it at 24.
    const float points = GetEffectiveFont().getHeightInPoints();
    SetFont(AFont::Instance().GetFont(name).withPointHeight(points));
}

// ---- Parsers ----

std::int32_t ADrawable::GetGradientDirectionFromString(const std::string& text, const std::string& title)
{
    // The words are matched exactly, in lower case; anything else, an empty text included, ends in
    // the invalid_argument below.
    if (text == "up")
        return 0;
    if (text == "down")
        return 1;
    if (text == "left")
        return 2;
    if (text == "right")
        return 3;
    throw std::invalid_argument(title + ": string " + text + " doesn't represent a gradient direction.");
}

std::int32_t ADrawable::GetJustificationFromAttribute(const std::string& text, const std::string& title)
{
    bool startedWithNumber = false;
    const long number = ReadNumber(text, startedWithNumber);
    // A number is taken as the justification flags themselves, without a check. Base 0 also
    // accepts hexadecimal, so "36" and "0x24" both mean centred on the two axes.
    if (number != 0)
        return static_cast<std::int32_t>(number);
    // An explicit "0" gives no flags at all, while a text with no number in it goes on to be read
    // as letters.
    if (startedWithNumber)
        return 0;
    // Also refuses an empty text, which reaches this point because no number was read from it.
    if (text.size() != 1 && text.size() != 2)
        VTHROW("Bad justification type for drawable " + title + Quoted(text));
    // The letters are counted because the flags alone would not show a repetition: "ll" is refused
    // just like "lr".
    int horizontal = 0;
    int vertical = 0;
    std::int32_t flags = 0;
    for (char letter : text)
    {
        // The cast keeps tolower defined for characters above 127, which may be negative as plain
        // char.
        switch (std::tolower(static_cast<unsigned char>(letter)))
        {
        case 'l': flags |= juce::Justification::left; ++horizontal; break;
        case 'r': flags |= juce::Justification::right; ++horizontal; break;
        case 'j': flags |= juce::Justification::horizontallyJustified; ++horizontal; break;
        case 't': flags |= juce::Justification::top; ++vertical; break;
        case 'b': flags |= juce::Justification::bottom; ++vertical; break;
        // Adds nothing and counts for no axis, because an axis without a letter is centred below.
        // So "c" and "cc" centre both ways, and "cl" is the same as "l".
        case 'c': break;
        default:
            VTHROW("Unknown justification flag '" + std::string(1, letter) + "' for drawable " + title + Quoted(text));
        }
    }
    if (horizontal > 1)
        VTHROW("2 horizontal flags in justification type for drawable " + title + Quoted(text));
    if (vertical > 1)
        VTHROW("2 vertical flags in justification type for drawable " + title + Quoted(text));
    // Fills in each axis that no letter named: "l" becomes left and vertically centred, 1 | 32 =
    // 33, while "tl" is complete as 8 | 1 = 9.
    if (horizontal == 0)
        flags |= juce::Justification::horizontallyCentred;
    if (vertical == 0)
        flags |= juce::Justification::verticallyCentred;
    return flags;
}

std::int32_t ADrawable::GetCornerFromAttribute(const std::string& text, const std::string& name)
{
    bool startedWithNumber = false;
    const long number = ReadNumber(text, startedWithNumber);
    // A number is a switch here and not a set of flags: 1 rounds all corners, and another number
    // such as 3 rounds none.
    if (number != 0)
        return number == 1 ? kCornerAll : 0;
    if (startedWithNumber)
        return 0;
    if (text.size() != 1 && text.size() != 2)
        VTHROW("Bad corner flag for drawable " + name + Quoted(text));
    // Letters are joined by OR, so repeated or overlapping ones do no harm: "tl" gives 1 | 4 = 5,
    // and "ta" gives 15 just like "a".
    std::int32_t flags = 0;
    for (char letter : text)
    {
        switch (std::tolower(static_cast<unsigned char>(letter)))
        {
        case 't': flags |= kCornerTop; break;
        case 'b': flags |= kCornerBottom; break;
        case 'l': flags |= kCornerLeft; break;
        case 'r': flags |= kCornerRight; break;
        case 'a': flags |= kCornerAll; break;
        default:
            VTHROW("Unknown Corner flag '" + std::string(1, letter) + "' for drawable " + name + Quoted(text));
        }
    }
    return flags;
}

// ---- The registry "drawable" ----

AttributeRegistry ADrawable::BuildRegistry()
{
    using A = ADrawable;
    // Fields that need no conversion are registered by member pointer. Hand-written accessors
    // serve attributes that change units, parse words, rebuild the font or switch another
    // attribute off.
    AttributeRegistry r("drawable");

    AttributeAccessor title = MakeAccessor(
        AttributeKind::String, std::string(),
        [](const AttributesHolder& h) { return AttributeValue::Reference(Self(h).mTitle); },
        [](AttributesHolder& h, const AttributeValue& v) { Self(h).mTitle = v.ToString(); });
    title.flags = AttributeAccessor::kNotCopied;
    r.Set("title", title);
    r.AddColourMember("bg-color", &A::mBackgroundColour);
    AttributeAccessor direction = MakeAccessor(
        AttributeKind::Int, std::int32_t{1},
        [](const AttributesHolder& h) { return AttributeValue(Self(h).mGradientDirection); },
        [](AttributesHolder& h, const AttributeValue& v) { Self(h).mGradientDirection = v.ToInt(); });
    // Lets the attribute be written as a word while the value stays an integer: "left" is stored
    // as 2. The owner's name goes to the parser for its error message.
    direction.fromText = [](const std::string& text, const std::string& owner) {
        return AttributeValue(GetGradientDirectionFromString(text, owner));
    };
    r.Set("gradient-direction", direction);
    r.AddBoolMember("grad-down", &A::mGradientDown, false);
    r.AddColourMember("gradient-color", &A::mGradientColour);
    r.AddFloatMember("gradient-size", &A::mGradientSize, 0.0f);
    r.AddColourMember("grad-outline-color", &A::mGradientOutlineColour);
    r.AddBoolMember("grad-vertical-outline", &A::mVerticalOutline, false);
    r.AddBoolMember("grad-invert-hover", &A::mInvertGradientOnHover, false);
    r.AddBoolMember("border", &A::mBorderOn, false);
    r.AddColourMember("border-color", &A::mBorderColour);
    // Read and written in pixels through the converting methods, so a caller need not know whether
    // the parent has a size yet. The dash length and the corner size below work the same way.
    r.Set("border-thickness",
          MakeAccessor(
              AttributeKind::Double, 0.0,
              [](const AttributesHolder& h) { return AttributeValue(double(Self(h).GetBorderThicknessPixels())); },
              [](AttributesHolder& h, const AttributeValue& v) { Self(h).SetBorderThicknessPixels(v.ToFloat()); }));
    r.Set("border-dash-length",
          MakeAccessor(
              AttributeKind::Double, -1.0,
              [](const AttributesHolder& h) { return AttributeValue(double(Self(h).GetDashLengthPixels())); },
              [](AttributesHolder& h, const AttributeValue& v) {
                  // A negative or NaN length means a solid border.
                  const double length = v.ToDouble();
                  Self(h).SetDashLengthPixels(length >= 0.0 ? v.ToFloat() : -1.0f);
              }));
    AttributeAccessor corners = MakeAccessor(
        AttributeKind::Int, std::int32_t{0},
        [](const AttributesHolder& h) { return AttributeValue(Self(h).mCornerFlags); },
        [](AttributesHolder& h, const AttributeValue& v) { Self(h).mCornerFlags = v.ToInt(); });
    // The letters become a flag set here; the setter takes an integer as it comes, so a value of 5
    // set directly means top and left.
    corners.fromText = [](const std::string& text, const std::string& owner) {
        return AttributeValue(GetCornerFromAttribute(text, owner));
    };
    r.Set("rounded-corners", corners);
    r.Set("rounded-corners-size",
          MakeAccessor(
              AttributeKind::Double, 0.0,
              [](const AttributesHolder& h) { return AttributeValue(double(Self(h).GetRoundedCornerSizePixels())); },
              [](AttributesHolder& h, const AttributeValue& v) { Self(h).SetRoundedCornerSizePixels(v.ToFloat()); }));
    r.AddBoolMember("border-bottom", &A::mBottomBorder, false);
    r.AddFloatMember("inner-shadow-radius", &A::mInnerShadowRadius, 0.0f);
    r.AddIntMember("inner-shadow", &A::mInnerShadowKind, 0);
    // Goes through the virtual GetText and SetText and not the field, so a derived class that
    // overrides them also handles access by name.
    r.Set("text", MakeAccessor(
                      AttributeKind::String, std::string(),
                      [](const AttributesHolder& h) { return AttributeValue::Reference(Self(h).GetText()); },
                      [](AttributesHolder& h, const AttributeValue& v) { Self(h).SetText(v.ToString()); }));
    // The order must match the indexes of the text box: x, y, width, height. The lambdas capture
    // the index by value because they outlive the loop.
    const char* const textBoxNames[4] = {"text-x", "text-y", "text-w", "text-h"};
    for (int index = 0; index < 4; ++index)
        r.Set(textBoxNames[index],
              MakeAccessor(
                  AttributeKind::Int, std::int32_t{0},
                  [index](const AttributesHolder& h) { return AttributeValue(Self(h).GetTextBoxPixels(index)); },
                  [index](AttributesHolder& h, const AttributeValue& v) { Self(h).SetTextBoxPixels(index, v.ToInt()); }));
    // The default registered here is black, separate from the sc-default-text colour that the
    // constructor gives the field.
    r.AddColourMemberWithDefault("text-color", &A::mTextColour, juce::Colours::black);
    r.AddStringMember("text-color-style", &A::mTextColourStyle);
    AttributeAccessor justify = MakeAccessor(
        AttributeKind::Int, std::int32_t{juce::Justification::centred},
        [](const AttributesHolder& h) { return AttributeValue(Self(h).mJustification); },
        [](AttributesHolder& h, const AttributeValue& v) { Self(h).mJustification = v.ToInt(); });
    justify.fromText = [](const std::string& text, const std::string& owner) {
        return AttributeValue(GetJustificationFromAttribute(text, owner));
    };
    r.Set("text-justify", justify);
    r.AddBoolMember("text-display", &A::mTextDisplayed, true);
    r.AddFloatMember("text-rotate", &A::mTextRotation, 0.0f);
    r.AddIntMember("text-rotate-style", &A::mTextRotationStyle, 0);
    r.Set("text-multiline", MakeAccessor(
                                AttributeKind::Bool, false,
                                [](const AttributesHolder& h) { return AttributeValue(Self(h).mMultiLine); },
                                [](AttributesHolder& h, const AttributeValue& v) {
                                    A& self = Self(h);
                                    self.mMultiLine = v.ToBool();
                                    // Multi-line and fitted layout exclude each other: switching
                                    // one on switches the other off, so the last one set to true
                                    // wins. Setting one to false leaves the other alone, and both
                                    // may be off.
                                    if (self.mMultiLine)
                                        self.mFitted = false;
                                }));
    r.Set("text-fitted", MakeAccessor(
                             AttributeKind::Bool, false,
                             [](const AttributesHolder& h) { return AttributeValue(Self(h).mFitted); },
                             [](AttributesHolder& h, const AttributeValue& v) {
                                 A& self = Self(h);
                                 self.mFitted = v.ToBool();
                                 if (self.mFitted)
                                     self.mMultiLine = false;
                             }));
    r.AddIntMember("fitted-max-lines", &A::mFittedMaxLines, 1000);
    r.AddFloatMember("fitted-horizontal-squeeze", &A::mFittedHorizontalSqueeze, 0.0f);
    r.AddBoolMember("text-glow", &A::mTextGlow, false);
    r.Set("fontsize", MakeAccessor(
                          AttributeKind::Double, 14.0,
                          [](const AttributesHolder& h) {
                              return AttributeValue(double(Self(h).GetEffectiveFont().getHeightInPoints()));
                          },
                          [](AttributesHolder& h, const AttributeValue& v) {
                              A& self = Self(h);
                              // Starts from the effective font, so the style is kept, and SetFont
                              // then takes a new ratio. At 20 points in a height of 40 the ratio
                              // is 0.5, and after growing to 80 the attribute reads 40.
                              self.SetFont(self.GetEffectiveFont().withPointHeight(v.ToFloat()));
                          }));
    r.Set("font", MakeAccessor(
                      AttributeKind::String, std::string("<Sans-Serif>"),
                      [](const AttributesHolder& h) { return AttributeValue(AFont::Instance().GetFontName(Self(h).mFont)); },
                      [](AttributesHolder& h, const AttributeValue& v) { Self(h).SetFontByName(v.ToString()); }));
    r.Set("bold", MakeAccessor(
                      AttributeKind::Bool, false,
                      [](const AttributesHolder& h) {
                          // Judged by the name of the typeface style, so "Bold Italic" counts as
                          // bold too.
                          return AttributeValue(Self(h).GetEffectiveFont().getTypefaceStyle().contains("Bold"));
                      },
                      [](AttributesHolder& h, const AttributeValue& v) {
                          A& self = Self(h);
                          // The change is made on a copy at the drawn size and stored through
                          // SetFont. Starting from the stored font would make the text jump back
                          // to its stored size once it has been scaled. Italic and underline
                          // follow the same steps.
                          juce::Font font = self.GetEffectiveFont();
                          SetBold(font, v.ToBool(), self.mTitle);
                          self.SetFont(font);
                      }));
    r.Set("italic", MakeAccessor(
                        AttributeKind::Bool, false,
                        [](const AttributesHolder& h) {
                            const juce::String style = Self(h).GetEffectiveFont().getTypefaceStyle();
                            // Some typefaces call their slanted style oblique, so both names
                            // count.
                            return AttributeValue(style.contains("Italic") || style.contains("Oblique"));
                        },
                        [](AttributesHolder& h, const AttributeValue& v) {
                            A& self = Self(h);
                            juce::Font font = self.GetEffectiveFont();
                            font.setItalic(v.ToBool());
                            self.SetFont(font);
                        }));
    r.Set("underline", MakeAccessor(
                           AttributeKind::Bool, false,
                           [](const AttributesHolder& h) { return AttributeValue(Self(h).GetEffectiveFont().isUnderlined()); },
                           [](AttributesHolder& h, const AttributeValue& v) {
                               A& self = Self(h);
                               juce::Font font = self.GetEffectiveFont();
                               font.setUnderline(v.ToBool());
                               self.SetFont(font);
                           }));
    // When this is off, the text is drawn at the stored size: a font stored at 12 points and
    // scaled to 24 goes back to 12. The ratio is not touched by the switch.
    r.AddBoolMember("resize-font", &A::mFontFollowsSize, true);
    // The field is an integer of which 1 alone reads as true. The stored text keeps its case, so
    // switching this off brings the original letters back.
    r.Set("uppercase", MakeAccessor(
                           AttributeKind::Bool, false,
                           [](const AttributesHolder& h) { return AttributeValue(Self(h).mUpperCase == 1); },
                           [](AttributesHolder& h, const AttributeValue& v) { Self(h).mUpperCase = v.ToBool() ? 1 : 0; }));
    return r;
}

} // namespace Velquin::JuceVelquinLib
