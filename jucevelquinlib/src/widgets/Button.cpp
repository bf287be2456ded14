/*
 * Implements a two-state button, latching or momentary, whose texts, colours, images and icon
 * glyph follow its state. Create reads the XML into attribute structs and applies them;
 * UpdateAfterChildrenLoading then records the "off" look and turns icon pixels into fractions of
 * the button size. Mouse events and slots go through SetToggleState, which swaps the look, stores
 * mState and emits the signals. UpdateTextLayout must run again after a change of glyph, icon font
 * or width, because DrawText relies on the boxes it computes. The registry at the end gives the
 * same fields access by attribute name.
 */
#include "jucevelquinlib/src/widgets/Button.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/AFont.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/VelquinImageManager.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kImgOn[] = "img-on";
constexpr char kImgOff[] = "img-off";
constexpr char kImgHoverOn[] = "img-hover-on";
constexpr char kImgHoverOff[] = "img-hover-off";
constexpr char kImgDisable[] = "img-disable";
constexpr char kDefaultIconFont[] = "fontawesome-webfont.ttf";
constexpr char kIconButtonTag[] = "icon-button";
constexpr char kIconButtonControlledTag[] = "icon-buttoncontrolled";
constexpr char kGetToggleAttribute[] = "Velquin::JuceVelquinLib::Button::GetToggleAttribute";
constexpr char kGetIconAttribute[] = "Velquin::JuceVelquinLib::Button::GetIconAttribute";
constexpr char kSetToggleAttributes[] = "Velquin::JuceVelquinLib::Button::SetToggleAttributes";

// Creates the signal on first demand and registers a raw pointer to it; the unique_ptr member
// keeps ownership. A signal that was not requested stays null, which is why every emission tests
// its pointer first.
template <typename Sig>
bool Make(Signals& owner, const std::string& name, std::unique_ptr<boost::signals2::signal<Sig>>& signal)
{
    if (!signal)
        signal = std::make_unique<boost::signals2::signal<Sig>>();
    owner.RegisterSignal(name, signal.get());
    return true;
}

// kNoColour stands for "not given" throughout, so it cannot also serve as a real colour for these
// attributes.
bool IsNone(juce::Colour colour)
{
    return colour == kNoColour;
}

// A slot's colour text: hexadecimal ARGB, no colour when unreadable.
juce::Colour SlotColour(const std::string& text)
{
    try
    {
        return ParseHexColour(text);
    }
    catch (const std::exception&)
    {
        return kNoColour;
    }
}

// The match is case-sensitive. The length test comes first because size() - 4 would wrap around
// for a shorter path.
bool EndsWithSvg(const std::string& path)
{
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".svg") == 0;
}

} // namespace

Button::Button(const std::string& name, bool toggleMode) : SmartComponent(name), mToggleMode(toggleMode)
{
}

Button::~Button() = default;

// Later reads override earlier ones, so the order of the blocks matters: the general attributes
// come first and the specific ones after them.
Button::ToggleAttribute Button::GetToggleAttribute(XmlNode* node, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const auto attribute = [&](const char* name) { return UIBuilderUtils::GetAttribute(name, node, style); };
    const auto text = [](const XmlAttribute* a) { return std::string(a->value(), a->value_size()); };
    const auto aliased = [&](const XmlAttribute* a) { return ApplyStringAliases(text(a), context.mStringConstants); };
    const std::string tag(node->name(), node->name_size());

    ToggleAttribute result;
    if (const XmlAttribute* a = attribute("img-path"))
    {
        // A base of "Play" gives PlayOn.png, PlayOff.png, PlayHoverOn.png and PlayHoverOff.png.
        // With no-hover-img set, the hover names equal the plain ones, and the mouse handlers see
        // from this that no repaint is needed for the image.
        const std::string base = aliased(a);
        const XmlAttribute* noHover = attribute("no-hover-img");
        const std::string hover = noHover != nullptr && GetBoolAttribute(noHover, "no-hover-img") ? "" : "Hover";
        result.imageOn = base + "On.png";
        result.imageOff = base + "Off.png";
        result.imageHoverOn = base + hover + "On.png";
        result.imageHoverOff = base + hover + "Off.png";
    }
    // img-on and img-off also replace the hover image of their state. The hover attributes are
    // therefore read further down; read before this, they would be overwritten.
    if (const XmlAttribute* a = attribute(kImgOn))
        result.imageOn = result.imageHoverOn = aliased(a);
    if (const XmlAttribute* a = attribute(kImgOff))
        result.imageOff = result.imageHoverOff = aliased(a);
    if (const XmlAttribute* a = attribute(kImgDisable))
        result.imageDisabled = aliased(a);
    if (const XmlAttribute* a = attribute(kImgHoverOff))
        result.imageHoverOff = aliased(a);
    if (const XmlAttribute* a = attribute(kImgHoverOn))
        result.imageHoverOn = aliased(a);
    // A monostable button fires on the press by default. istrigonmousedown is read afterwards and
    // can change that: monostable true with istrigonmousedown false gives a momentary button
    // without the press trigger.
    if (const XmlAttribute* a = attribute("monostable"))
    {
        result.toggle = !GetBoolAttribute(a, "monostable");
        result.triggerOnMouseDown = !result.toggle;
    }
    if (const XmlAttribute* a = attribute("right-click-only"))
        result.rightClickOnly = GetBoolAttribute(a, "right-click-only");
    if (const XmlAttribute* a = attribute("istrigonmousedown"))
        result.triggerOnMouseDown = GetBoolAttribute(a, "istrigonmousedown");
    if (const XmlAttribute* a = attribute("text-active"))
        result.textOn = text(a);
    if (const XmlAttribute* a = attribute("icon-text-active"))
        result.iconTextOn = text(a);
    if (const XmlAttribute* a = attribute("text-glow-active"))
        result.glowFollowsState = GetBoolAttribute(a, "text-glow-active");
    if (const XmlAttribute* a = attribute("inner-shadow-active"))
    {
        const std::string kind = text(a);
        // Any other text, including an unknown kind, gives 0.
        result.innerShadowOn = kind == "backlight" ? 1 : kind == "linear-backlight" ? 2 : 0;
    }
    const std::pair<const char*, juce::Colour*> colours[] = {
        {"text-color-active", &result.textColourOn},     {"text-color-hover", &result.textColourHover},
        {"bg-active-color", &result.backgroundColourOn}, {"border-active-color", &result.borderColourOn},
        {"border-hover-color", &result.borderColourHover}, {"hover-active-color", &result.hoverColourOn}};
    for (const auto& [name, colour] : colours)
    {
        // An absent attribute is stored as kNoColour, which UpdateAfterChildrenLoading later
        // replaces with the "off" colour for text, background and border. The hover colours keep
        // it, and there it means no hover change.
        const XmlAttribute* a = attribute(name);
        if (a == nullptr)
        {
            *colour = kNoColour;
            continue;
        }
        *colour = AColour::GetColourFromAttribute(a, context);
        // An explicit colour equal to the marker would be taken for an absent attribute, so it is
        // refused with an exception.
        if (IsNone(*colour))
            throw CException(std::string("Cannot use transparentwhite colour for attribute ") + name + " on component "
                                 + tag + "as it is the default value",
                             kGetToggleAttribute, __LINE__);
    }
    return result;
}

// Copies the parsed attributes into the button and switches on the per-state colour handling. If
// the button is already on, the "on" values also show at once; otherwise they wait for
// SetToggleState.
void Button::SetToggleAttributes(Button* button, const ToggleAttribute& attributes)
{
    const std::pair<const char*, const std::string*> images[] = {{kImgOn, &attributes.imageOn},
                                                                 {kImgOff, &attributes.imageOff},
                                                                 {kImgHoverOn, &attributes.imageHoverOn},
                                                                 {kImgHoverOff, &attributes.imageHoverOff},
                                                                 {kImgDisable, &attributes.imageDisabled}};
    // An empty path means the attribute was not given and is skipped. A given path that cannot be
    // added throws, which ends the creation of the button.
    for (const auto& [key, path] : images)
        if (!path->empty() && !button->AddImage(key, *path, true))
            throw CException("Can't find image for button " + button->getName().toStdString(), kSetToggleAttributes,
                             __LINE__);
    // Comes after the loop, because the size is taken from the "on" image registered there.
    button->SetSizeFromImage(kImgOn);
    button->SetClickOnMouseDown(attributes.triggerOnMouseDown);

    const bool on = button->mState;
    // From here SetToggleState writes the text colour on each call. mTextColourOn may still be
    // kNoColour until UpdateAfterChildrenLoading fills it in; the background and border flags
    // below work the same way.
    button->mStateTextColours = true;
    button->mTextColourOn = attributes.textColourOn;
    if (on)
        button->ADrawable::SetForegroundColour(attributes.textColourOn);
    button->mTextColourHover = attributes.textColourHover;
    button->mStateBackgroundColours = true;
    button->mBackgroundColourOn = attributes.backgroundColourOn;
    if (on)
        button->mBackgroundColour = attributes.backgroundColourOn;
    button->mStateBorderColours = true;
    button->mBorderColourOn = attributes.borderColourOn;
    if (on)
        button->mBorderColour = attributes.borderColourOn;
    button->mBorderColourHover = attributes.borderColourHover;
    button->mTextOn = attributes.textOn;
    if (on)
        button->SmartComponent::SetText(attributes.textOn);
    button->mIconTextOn = attributes.iconTextOn;
    button->mRightClickOnly = attributes.rightClickOnly;
    button->mHoverColourOn = attributes.hoverColourOn;
    button->mGlowFollowsState = attributes.glowFollowsState;
    button->mTextGlow = on;
    button->mInnerShadowOn = attributes.innerShadowOn;
}

// The caller owns the returned pointer. Until release() the unique_ptr holds the button, so an
// exception from a missing image or a bad icon attribute does not leak it.
Button* Button::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ToggleAttribute attributes = GetToggleAttribute(node, context);
    auto button = std::make_unique<Button>(name, attributes.toggle);
    SetToggleAttributes(button.get(), attributes);
    // The icon step comes last because SetTextAttributes writes the icon look over the background
    // colour set before it.
    if (WantsIcon(node, context))
        button->SetTextAttributes(GetIconAttribute(node, context));
    return button.release();
}

bool Button::WantsIcon(XmlNode* node, XmlBuildContext& context)
{
    // The two icon tags decide the matter by themselves. Any other tag needs an is-icon attribute
    // that reads true, and without one there is no icon.
    const std::string tag(node->name(), node->name_size());
    if (tag == kIconButtonTag || tag == kIconButtonControlledTag)
        return true;
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const XmlAttribute* isIcon = UIBuilderUtils::GetAttribute("is-icon", node, style);
    return isIcon != nullptr && GetBoolAttributeWithConstants(isIcon, "is-icon", context.mNumberConstants);
}

// Reads the icon settings in pixels as written in the XML. Conversion to fractions waits until the
// width is known: UpdateAfterChildrenLoading does it for size and box, UpdateTextLayout for the
// margins.
Button::TextAttribute Button::GetIconAttribute(XmlNode* node, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const auto attribute = [&](const char* name) { return UIBuilderUtils::GetAttribute(name, node, style); };
    // A missing attribute counts as 0, so an explicit icon box may name just some of its four
    // values.
    const auto number = [&](const XmlAttribute* a) {
        return a == nullptr ? 0.0f
                            : static_cast<float>(ArithmeticExpression::evaluate(
                                  std::string(a->value(), a->value_size()), context.mNumberConstants));
    };
    const std::string tag(node->name(), node->name_size());

    TextAttribute result;
    result.isIcon = true;
    result.iconFontName = kDefaultIconFont;
    if (const XmlAttribute* a = attribute("icon-font"))
        result.iconFontName = ApplyStringAliases(std::string(a->value(), a->value_size()), context.mStringConstants);
    // Despite its name, iconSizeRatio holds pixels at this stage. SetIconFont uses it directly as
    // a height, and UpdateAfterChildrenLoading later divides it by the width.
    if (const XmlAttribute* a = attribute("icon-fontsize"))
        result.iconSizeRead = result.iconSizeRatio = number(a);
    if (const XmlAttribute* a = attribute("icon-text"))
        result.iconText.assign(a->value(), a->value_size());

    const XmlAttribute* margin = attribute("icon-margin");
    const XmlAttribute* before = attribute("icon-margin-before");
    const XmlAttribute* after = attribute("icon-margin-after");
    const XmlAttribute* vertical = attribute("vertical-icon");
    const XmlAttribute* textBefore = attribute("text-before-icon");
    const XmlAttribute* box[] = {attribute("icon-x"), attribute("icon-y"), attribute("icon-w"), attribute("icon-h")};
    // One of the four box attributes is enough to turn automatic layout off. The margins and the
    // placing flags steer automatic layout only, so combining them with a box is rejected.
    if (std::any_of(std::begin(box), std::end(box), [](const XmlAttribute* a) { return a != nullptr; }))
    {
        if (margin != nullptr || before != nullptr || after != nullptr || vertical != nullptr || textBefore != nullptr)
            throw CException(tag + ": icon-[x/y/w/h] incompatible with icon-margin, vertical-icon and text-before-icon.",
                             kGetIconAttribute, __LINE__);
        // Values left at 0 are resolved later: a zero width or height comes to mean "up to the
        // right or bottom edge".
        result.automaticLayout = false;
        result.x = number(box[0]);
        result.y = number(box[1]);
        result.w = number(box[2]);
        result.h = number(box[3]);
    }
    else
    {
        if (margin != nullptr)
        {
            if (before != nullptr || after != nullptr)
                throw CException(tag + ": Can't set icon-margin if icon-margin-before or icon-margin-after is set.",
                                 kGetIconAttribute, __LINE__);
            // Marks the margins as pixels. UpdateTextLayout divides them by the width once and
            // sets the flag again. A margin equal to -1 counts as unset and is left alone by that
            // division.
            result.marginsProportional = false;
            result.marginBefore = result.marginAfter = number(margin);
        }
        else
        {
            if (before != nullptr)
            {
                result.marginsProportional = false;
                result.marginBefore = number(before);
            }
            if (after != nullptr)
            {
                result.marginsProportional = false;
                result.marginAfter = number(after);
            }
        }
        if (vertical != nullptr)
            result.verticalIcon = GetBoolAttribute(vertical, "vertical-icon");
        if (textBefore != nullptr)
            result.textBeforeIcon = GetBoolAttribute(textBefore, "text-before-icon");
    }
    const float degrees = UIBuilderUtils::GetOptionalFloatAttribute("icon-rotation", node, style, 0.0f, context, 360.0f);
    // Degrees to radians, so 90 becomes about 1.5708. DrawText applies positive angles only.
    result.rotation = degrees * 3.1415927f * (1.0f / 180.0f);
    return result;
}

void Button::SetIconFont(const std::string& name)
{
    mIcon.iconFontName = name;
    const float height = mIcon.iconSizeRatio > 0.0f ? mIcon.iconSizeRatio : GetEffectiveFont().getHeight();
    juce::Font font;
    try
    {
        font = AFont::Instance().GetFont(name);
    }
    catch (const CException& error)
    {
        // A missing icon font costs the glyph's look, not the editor.
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString() + ": " + error.what());
    }
    // After a failed load this sizes the default-constructed font instead. The clamp keeps a tiny
    // or huge size within 0.1 to 10000.
    mIcon.iconFont = font.withHeight(std::clamp(height, 0.1f, 10000.0f));
}

void Button::SetTextAttributes(const TextAttribute& attributes)
{
    mIcon = attributes;
    // mIcon must be replaced first, since SetIconFont reads the size from it and stores the loaded
    // font in it.
    SetIconFont(attributes.iconFontName);
    UpdateTextLayout();
    // The icon-button look; the element's own colours, applied after the factory, override it.
    mCornerFlags = kCornerAll;
    SetHoverColour(juce::Colour(0x44FFFFFFu));
    mBackgroundColour = juce::Colour(0xFF000000u);
    SetAttribute("disable-color", juce::Colour(0x7FFFFFFFu));
}

void Button::SetIconGlyph(const std::string& glyph)
{
    if (mIcon.iconFontName.empty())
    {
        // A button built without an icon takes the font the glyph's code point selects, sized as an icon
        // button's default glyph.
        const juce::juce_wchar code = juce::String::fromUTF8(glyph.c_str())[0];
        // For example, U+E905 lies in the range and selects kBrandFontFile, while U+F04B selects
        // the default icon font. An empty glyph gives code 0 and so the default font.
        SetIconFont(code >= 0xE900 && code <= 0xEAFF ? kBrandFontFile : kDefaultIconFont);
        // Turns the height just chosen into a share of the width: 14 on a button 56 wide gives
        // 0.25. With no width yet, the ratio stays unset and UpdateAfterChildrenLoading derives
        // it.
        if (mIcon.iconSizeRatio <= 0.0f && getWidth() > 0)
            mIcon.iconSizeRatio = mIcon.iconFont.getHeight() / static_cast<float>(getWidth());
    }
    mIcon.isIcon = true;
    mIcon.iconText = glyph;
    UpdateTextLayout();
    repaint();
}

// Computes the icon box in mIcon and the text box in mTextBox as fractions of the button. The
// fractions are measured against the current width, so a resize needs a new run. With zero width
// it returns at once, because nearly every step divides by the width.
void Button::UpdateTextLayout()
{
    const float width = static_cast<float>(getWidth());
    if (!mIcon.isIcon || getWidth() == 0)
        return;
    if (mIconFontFollowsWidth)
    {
        // A ratio of 0.25 on a width of 80 asks for a height of 20. The second comparison, after
        // the clamp, avoids building a new font when the clamped height is the one already set.
        float wanted = width * mIcon.iconSizeRatio;
        if (mIcon.iconFont.getHeight() != wanted)
        {
            wanted = std::clamp(wanted, 0.1f, 10000.0f);
            if (mIcon.iconFont.getHeight() != wanted)
                mIcon.iconFont = mIcon.iconFont.withHeight(wanted);
        }
    }
    // Done once per set of pixel margins: 8 on a width of 100 becomes 0.08. Without the flag, each
    // later layout would divide again and shrink the margin towards zero.
    if (!mIcon.marginsProportional)
    {
        for (float* margin : {&mIcon.marginBefore, &mIcon.marginAfter})
            if (*margin != -1.0f)
                *margin /= width;
        mIcon.marginsProportional = true;
    }
    // An explicit icon box was already converted in UpdateAfterChildrenLoading and must not be
    // overwritten by the automatic placing below.
    if (!mIcon.automaticLayout)
        return;
    float& textX = mTextBox[0];
    float& textY = mTextBox[1];
    float& textW = mTextBox[2];
    float& textH = mTextBox[3];
    mIcon.x = 0.0f;
    mIcon.y = 0.0f;
    mIcon.h = 1.0f;
    textH = 1.0f;
    if (mIcon.iconText.empty())
    {
        // No glyph: the icon takes no room and the text gets all that lies to the right of its
        // start.
        mIcon.w = 0.0f;
        textW = 1.0f - textX;
        return;
    }
    // Glyph width as a fraction, rounded up to whole pixels first so that the box is not narrower
    // than the glyph: 17.3 pixels on a width of 100 give 0.18.
    const float m =
        std::ceil(mIcon.iconFont.getStringWidthFloat(juce::String::fromUTF8(mIcon.iconText.c_str()))) / width;
    if (GetText().empty())
    {
        mIcon.w = m;
        // A glyph alone is centred unless a margin before it is set. With m = 0.2 it starts at
        // 0.4.
        mIcon.x = mIcon.marginBefore != -1.0f ? mIcon.marginBefore : (1.0f - m) / 2.0f;
        return;
    }
    if (mIcon.verticalIcon)
    {
        // Stacked layout: both boxes are half the height and overlap a little. The upper one
        // covers 0.1 to 0.6 and the lower one 0.45 to 0.95; textBeforeIcon decides which of them
        // is the text.
        mIcon.w = m;
        mIcon.h = 0.5f;
        mIcon.x = (1.0f - m) / 2.0f;
        textX = 0.0f;
        textW = 1.0f;
        textH = 0.5f;
        textY = mIcon.textBeforeIcon ? 0.1f : 0.45f;
        mIcon.y = mIcon.textBeforeIcon ? 0.45f : 0.1f;
        return;
    }
    // An unset margin is 8 pixels at the current width. Since it is derived anew on each layout,
    // it stays 8 pixels after a resize, while a given margin grows with the button.
    const float before = mIcon.marginBefore != -1.0f ? mIcon.marginBefore : 8.0f / width;
    const float after = mIcon.marginAfter != -1.0f ? mIcon.marginAfter : 8.0f / width;
    if (mIcon.textBeforeIcon)
    {
        textX = 0.0f;
        // Places the glyph from the right edge. With m = 0.2 and both margins 0.08, the icon
        // starts at 0.72 and the text gets 0.64 of the width.
        mIcon.x = 1.0f - m - after;
        mIcon.w = m;
        textW = 1.0f - m - after - before;
    }
    else
    {
        // The icon box starts at 0 and includes the leading gap; DrawText aligns the glyph to the
        // right in it, which produces the gap. The gap is capped at the value that would centre
        // the glyph. With m = 0.2 and margins of 0.08, the box is 0.28 wide and the text starts at
        // 0.36.
        const float o = std::min((1.0f - m) / 2.0f, before);
        mIcon.w = o + m;
        textX = mIcon.x + mIcon.w + after;
        textW = 1.0f - textX;
    }
}

// Disabled comes before hover: the disable colour is laid over the disabled text colour, or over
// the normal one if none is set. The hover colour is withheld while a mouse button is down, and
// while the button is on with state colours in use.
juce::Colour Button::IconColour() const
{
    if (!isEnabled())
    {
        const juce::Colour disabledText = GetDisabledTextColour();
        return (IsNone(disabledText) ? mTextColour : disabledText).overlaidWith(GetDisableColour());
    }
    if (!IsNone(mTextColourHover) && IsHovered() && !isMouseButtonDown() && (!mStateTextColours || !mState))
        return mTextColourHover;
    return mTextColour;
}

void Button::DrawText(juce::Graphics& g)
{
    if (!mIcon.isIcon || mIcon.iconText.empty())
        return;
    // Restores the graphics state on every way out, so that the rotation below does not reach
    // later drawing.
    const juce::Graphics::ScopedSaveState saved(g);
    const juce::Colour colour = IconColour();
    // Right alignment matches the automatic boxes of UpdateTextLayout, whose width may include a
    // leading gap. Vertical and explicit boxes centre the glyph.
    const auto justification = mIcon.automaticLayout && !mIcon.verticalIcon ? juce::Justification::centredRight
                                                                          : juce::Justification::centred;
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    const juce::Rectangle<float> box(mIcon.x * width, mIcon.y * height, mIcon.w * width, mIcon.h * height);
    // Turns the glyph about the centre of its own box, so its position does not shift.
    if (mIcon.rotation > 0.0f)
        g.addTransform(juce::AffineTransform::rotation(mIcon.rotation, box.getCentreX(), box.getCentreY()));
    const juce::String text = juce::String::fromUTF8(mIcon.iconText.c_str());
    if (!mTextGlow)
    {
        g.setColour(colour);
        g.setFont(mIcon.iconFont);
        g.drawText(text, box.toType<int>(), justification, false);
        return;
    }
    // A soft halo: outlines stroked ever thinner, their opacities adding up to a Gaussian falloff.
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText(mIcon.iconFont, text, box.getX(), box.getY(), box.getWidth(), box.getHeight(), justification,
                         mFittedMaxLines, 0.0f);
    juce::Path outline;
    glyphs.createPath(outline);
    // One pass per pixel of half the height, from the widest stroke inwards. For a height of 40
    // there are 21 passes, with strokes from 21 down to 1 wide.
    const int steps = static_cast<int>(std::floor(height / 2.0f));
    const float scale = 2.0f / (height / 2.0f);
    float sum = 0.0f;
    for (int n = steps; n >= 0; --n)
    {
        // The falloff is exp(-x * x), with x running from about 2 at the outermost stroke to 0 at
        // the last: for a height of 40, n = 20 gives about 0.018 and n = 10 about 0.37.
        const float a = std::exp(-(static_cast<float>(n) * scale) * (static_cast<float>(n) * scale));
        // The opacity this pass needs to raise the coverage already laid down from sum to a: going
        // from 0.5 to 0.75 takes 0.5, since half of the remaining 0.5 is added. The next line
        // scales it down to at most 17 of 255, which keeps the halo faint.
        const float c = (a - sum) / (1.0f - sum);
        const int alpha = std::min(static_cast<int>(std::lround(c * 17.0f)), 255);
        // The cast selects the 0 to 255 version of withAlpha; a floating-point argument would be
        // read as 0 to 1.
        g.setColour(colour.withAlpha(static_cast<juce::uint8>(std::max(alpha, 0))));
        g.strokePath(outline, juce::PathStrokeType(static_cast<float>(n + 1), juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));
        sum = a;
    }
    // The sharp glyph goes on top, as the strokes have also covered its inside.
    g.setColour(colour);
    g.fillPath(outline);
}

// Applies the look of the state on each call, even when the state stays the same, so it can also
// refresh colours. Texts are swapped and the change signals sent only on a real change.
// ToggleStatus is sent with every notifying call that gets to the end.
void Button::SetToggleState(bool state, bool notify)
{
    const bool changes = state != mState;
    // Limited to real changes: switching on saves the current text as the "off" text, so a second
    // swap in the "on" state would save the "on" text over it. It runs before mState is written
    // and takes the new state as its argument.
    if (changes)
        SwapStateTexts(state);
    if (mStateTextColours)
        ADrawable::SetForegroundColour(state ? mTextColourOn : mTextColourOff);
    if (mStateBackgroundColours)
    {
        mBackgroundColour = state ? mBackgroundColourOn : mBackgroundColourOff;
        // The hover colour is saved once, before this method first replaces it. Saved on every
        // call, the "on" hover colour would end up in mSavedHoverColour and stay after switching
        // off.
        if (!mHoverColourSaved)
        {
            mSavedHoverColour = SmartComponent::GetBackgroundColour();
            mHoverColourSaved = true;
        }
        // When on without a hover colour of its own, the button hovers in its active background
        // colour.
        SetHoverColour(state ? (IsNone(mHoverColourOn) ? mBackgroundColourOn : mHoverColourOn) : mSavedHoverColour);
    }
    if (mStateBorderColours)
        mBorderColour = state ? mBorderColourOn : mBorderColourOff;
    if (mGlowFollowsState)
        mTextGlow = state;
    if (mBorderOn && GetBorderThicknessPixels() * mInnerShadowRadius > 0.0f)
        mInnerShadowKind = state ? mInnerShadowOn : mInnerShadowOff;

    if (changes)
    {
        // Stored before any signal goes out, so a handler that asks for the state reads the new
        // one.
        mState = state;
        // A handler may delete the button. Everything after the first emission is therefore
        // checked, and a dead button returns without touching its members again.
        const juce::Component::BailOutChecker alive(this);
        if (notify)
        {
            if (mToggleStateChanged)
                (*mToggleStateChanged)(state ? 1 : 0);
            if (mToggleStateChangedInverted && !alive.shouldBailOut())
                (*mToggleStateChangedInverted)(state ? 0 : 1);
            if (state && mToggleOn && !alive.shouldBailOut())
                (*mToggleOn)();
            if (!state && mToggleOff && !alive.shouldBailOut())
                (*mToggleOff)();
            if (alive.shouldBailOut()
                || !NotifyListeners([this](ISmartComponentListener& l) { l.onSmartComponentStateChanged(this); }))
                return;
        }
        repaint();
    }
    // Reads mState rather than the argument, because a handler above may have toggled the button
    // again.
    if (notify && mToggleStatus)
        (*mToggleStatus)(mState ? 1 : 0);
}

// Exchanges text and glyph for the new state. The "off" versions are captured at the moment of
// switching on, so a text changed while off comes back after the next on and off.
void Button::SwapStateTexts(bool state)
{
    const auto swapDrawableText = [this, state] {
        if (state)
        {
            mTextOff = GetText();
            SmartComponent::SetText(mTextOn);
        }
        else
            SmartComponent::SetText(mTextOff);
    };
    // The glyph takes `on` when switching on and gets back what it showed before when switching off.
    const auto swapGlyph = [this, state](const std::string& on, std::string& off) {
        if (state)
        {
            off = mIcon.iconText;
            mIcon.iconText = on;
        }
        else
            mIcon.iconText = off;
        // An empty glyph turns the icon off for that state, and the layout then has to be redone,
        // since glyph and text share the width.
        mIcon.isIcon = !mIcon.iconText.empty();
        UpdateTextLayout();
    };
    // With an "on" glyph given, text and glyph change independently: "text-active" replaces the
    // text, "icon-text-active" the glyph. The glyph is left alone if the button shows no icon.
    if (!mIconTextOn.empty())
    {
        if (!mTextOn.empty())
            swapDrawableText();
        if (mIcon.isIcon)
            swapGlyph(mIconTextOn, mIconTextOff);
    }
    else if (!mTextOn.empty())
    {
        // Without a glyph of its own for "on", an icon button's "text-active" is its glyph.
        if (mIcon.isIcon)
            swapGlyph(mTextOn, mTextOff);
        else
            swapDrawableText();
    }
}

std::string Button::StateKey(bool state) const
{
    const bool hovered = IsHovered();
    if (state)
        return hovered ? kImgHoverOn : kImgOn;
    return hovered ? kImgHoverOff : kImgOff;
}

// The disabled image wins over state and hover. An invalid image is returned when the key has
// none, and callers test isValid to choose another way to draw.
juce::Image Button::GetStateImage(bool state) const
{
    if (!isEnabled() && HasImage(kImgDisable))
        return GetImage(kImgDisable);
    const std::string key = StateKey(state);
    return HasImage(key) ? GetImage(key) : juce::Image();
}

// Draws the back layer, then the base class's part, then the glyph on top. The back layer is
// either the image stretched to the bounds or, without a valid image, an SVG looked up by name.
void Button::DrawImages(juce::Graphics& g, const juce::Image& image)
{
    const int w = getWidth();
    const int h = getHeight();
    if (image.isValid())
    {
        const auto drawImage = [&](bool fillAlpha) {
            g.drawImage(image, 0, 0, w, h, 0, 0, image.getWidth(), image.getHeight(), fillAlpha);
        };
        drawImage(false);
        if (IsHovered() && !isMouseButtonDown() && isEnabled())
        {
            const juce::Colour hover = SmartComponent::GetBackgroundColour();
            if (hover.getAlpha() > 0)
            {
                g.setColour(hover);
                // The tint normally uses the image's alpha as a mask. A fully transparent image
                // would mask everything away, so the whole rectangle is filled instead.
                if (VelquinImageManager::IsImageFullyTransparent(image))
                    g.fillRect(0, 0, w, h);
                else
                    drawImage(true);
            }
        }
        if (!isEnabled())
        {
            // The disabled tint: the image again, then its shape in the disable colour.
            g.setColour(GetDisableColour());
            drawImage(false);
            drawImage(true);
        }
    }
    else
    {
        // A disabled vector button without a disabled image keeps its state image rather than vanish.
        const bool disabledImage = !isEnabled() && HasImage(kImgDisable);
        const std::string path = GetImageName(disabledImage ? std::string(kImgDisable) : StateKey(mState));
        if (EndsWithSvg(path))
            if (juce::Drawable* drawable = VelquinImageManager::Instance().GetDrawable(path))
            {
                // The drawable is shared: its black is lent the text colour for this drawing only.
                g.setColour(mTextColour);
                drawable->replaceColour(juce::Colours::black, mTextColour);
                drawable->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
                drawable->replaceColour(mTextColour, juce::Colours::black);
            }
    }
    SmartComponent::Draw(g);
    DrawText(g);
}

void Button::Draw(juce::Graphics& g)
{
    DrawImages(g, GetStateImage(mState));
}

// Covers the disabled look where DrawImages has no image to tint. With a valid image, or with no
// disable colour, it draws nothing.
void Button::PaintDisabledBackground(juce::Graphics& g)
{
    if (GetStateImage(mState).isValid() || isEnabled() || IsNone(GetDisableColour()))
        return;
    DrawBackground(g, false, IsHovered(), GetDisableColour(), false);
}

void Button::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    const juce::Component::BailOutChecker alive(this);
    // A latching button flips here, while a momentary one goes on and waits for mouseUp to switch
    // it off. A handler may delete the button, hence the check before the base call.
    if (GetClickOnMouseDown() && (!mRightClickOnly || event.mods.isRightButtonDown()))
        SetToggleState(mToggleMode ? !mState : true);
    if (!alive.shouldBailOut())
        SmartComponent::mouseDown(event);
}

void Button::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    const juce::Component::BailOutChecker alive(this);
    // Comes before the hover test, so a momentary button goes off even when the mouse is released
    // outside it.
    if (!mToggleMode)
        SetToggleState(false);
    if (alive.shouldBailOut())
        return;
    // A release outside cancels the click. Sources that cannot hover, such as touch, are exempt,
    // because the hover flag tells nothing about them.
    if (!IsHovered() && event.source.canHover())
        return;
    // The counterpart of the test in mouseDown: the same click must not toggle on both press and
    // release, or the two flips would cancel out.
    if (!GetClickOnMouseDown() && mToggleMode && (!mRightClickOnly || event.mods.isRightButtonDown()))
        SetToggleState(!mState);
    if (!alive.shouldBailOut())
        SmartComponent::mouseUp(event);
}

// Applies hover colours to the live text and border colours; mouseExit puts them back. An "on"
// button with state colours keeps its "on" colour, and a disabled one gets no hover colour.
void Button::mouseEnter(const juce::MouseEvent& event)
{
    if (!IsNone(mTextColourHover))
    {
        if (mStateTextColours && mState)
            ADrawable::SetForegroundColour(mTextColourOn);
        else if (isEnabled())
            ADrawable::SetForegroundColour(mTextColourHover);
        repaint();
    }
    if (!IsNone(mBorderColourHover))
    {
        if (mStateBorderColours && mState)
            mBorderColour = mBorderColourOn;
        else if (isEnabled())
            mBorderColour = mBorderColourHover;
        repaint();
    }
    // Equal names mean that hovering changes no picture, so the repaint is saved.
    if (HasImage(kImgHoverOff) && GetImageName(kImgHoverOff) != GetImageName(kImgOff))
        repaint();
    SmartComponent::mouseEnter(event);
}

void Button::mouseExit(const juce::MouseEvent& event)
{
    // The "on" colour returns only if state colours are in use; otherwise the "off" colour is the
    // normal look in both states.
    const auto restoreBorder = [this] {
        mBorderColour = mStateBorderColours && mState ? mBorderColourOn : mBorderColourOff;
    };
    // The branches put back what mouseEnter changed. The last two change no colour and just
    // repaint, to remove a hover tint or a hover image.
    if (!IsNone(mTextColourHover))
    {
        ADrawable::SetForegroundColour(mStateTextColours && mState ? mTextColourOn : mTextColourOff);
        if (!IsNone(mBorderColourHover))
            restoreBorder();
        repaint();
    }
    else if (!IsNone(mBorderColourHover))
    {
        restoreBorder();
        repaint();
    }
    else if (!IsNone(SmartComponent::GetBackgroundColour()))
        repaint();
    else if (HasImage(kImgHoverOff) && GetImageName(kImgHoverOff) != GetImageName(kImgOff))
        repaint();
    SmartComponent::mouseExit(event);
}

bool Button::hitTest(int x, int y)
{
    const bool inside = juce::Component::hitTest(x, y);
    // The flag holds the attribute's negation: set, the whole rectangle takes clicks.
    if (GetAlphaHitTest())
        return inside;
    // Uses the plain image of the state even while hovered, so the clickable shape does not change
    // under the mouse.
    const juce::Image image = GetImage(mState ? kImgOn : kImgOff);
    if (image.isValid())
    {
        const int w = getWidth();
        const int h = getHeight();
        if (w <= 0 || h <= 0)
            return false;
        // Maps the point to an image pixel: x = 30 on a button 100 wide with an image 200 wide
        // reads column 60. A point outside the image counts as fully transparent.
        const auto px = static_cast<int>(std::floor(static_cast<double>(image.getWidth()) * x / w));
        const auto py = static_cast<int>(std::floor(static_cast<double>(image.getHeight()) * y / h));
        const bool within = px >= 0 && py >= 0 && px < image.getWidth() && py < image.getHeight();
        const float alpha = within ? static_cast<float>(image.getPixelAt(px, py).getAlpha()) / 255.0f : 0.0f;
        // A pixel less opaque than the threshold lets the click through. An alpha of 128 counts as
        // about 0.502, so it passes a threshold of 0.5.
        if (alpha < GetAlphaHitTestThreshold())
            return false;
    }
    else if (mBackgroundColour.getAlpha() == 0)
        return false;
    return inside;
}

void Button::enablementChanged()
{
    SmartComponent::enablementChanged();
    // With a disabled image, or an image for the current state, DrawImages shows the disabled look
    // itself. Only a button without either needs its foreground fill exchanged here.
    if (!isEnabled() && HasImage(kImgDisable))
        return;
    if (HasImage(StateKey(mState)))
        return;
    SetForegroundFill(isEnabled() ? mEnabledForegroundColour : GetDisableColour());
    repaint();
}

// Runs once the XML attributes are applied and before the first toggle. It is meant for one call
// per button: the icon sizes it reads are pixels and are fractions afterwards, so a second run
// would divide them again.
void Button::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // The XML's look is the off look; an "on" colour not given is the same.
    mTextColourOff = mTextColour;
    if (IsNone(mTextColourOn))
        mTextColourOn = mTextColour;
    mBackgroundColourOff = mBackgroundColour;
    if (IsNone(mBackgroundColourOn))
        mBackgroundColourOn = mBackgroundColour;
    mBorderColourOff = mBorderColour;
    if (IsNone(mBorderColourOn))
        mBorderColourOn = mBorderColour;
    // Kept so that enablementChanged can put the fill back when the button is enabled again.
    mEnabledForegroundColour = GetForegroundFill();
    if (mIcon.isIcon && getWidth() > 0)
    {
        // The icon's pixels become fractions of the size.
        const float width = static_cast<float>(getWidth());
        const float height = static_cast<float>(getHeight());
        // A size of 14 on a width of 56 becomes 0.25. Without a given size, the height of the text
        // font is used in its place.
        mIcon.iconSizeRatio =
            (mIcon.iconSizeRatio > 0.0f ? mIcon.iconSizeRatio : GetEffectiveFont().getHeight()) / width;
        if (!mIcon.automaticLayout)
        {
            // x has to be converted before w, which depends on it: x = 10 and no width on a button
            // 100 wide give 0.1 and 0.9. The same holds for y and h, where a height of zero is
            // kept out of the divisions.
            mIcon.x /= width;
            mIcon.w = mIcon.w != 0.0f ? mIcon.w / width : 1.0f - mIcon.x;
            mIcon.y = height > 0.0f ? mIcon.y / height : 0.0f;
            mIcon.h = mIcon.h != 0.0f && height > 0.0f ? mIcon.h / height : 1.0f - mIcon.y;
        }
    }
    if (mBorderOn && GetBorderThicknessPixels() * mInnerShadowRadius > 0.0f)
    {
        // The shadow read from the XML is the "off" one. The condition is the same as in
        // SetToggleState, so the two agree on when the shadow follows the state.
        mInnerShadowOff = mInnerShadowKind;
        if (mState)
            mInnerShadowKind = mInnerShadowOn;
    }
    // Last, because it needs the size as a fraction; with pixels still in iconSizeRatio the font
    // would come out far too large.
    UpdateTextLayout();
}

void Button::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // A new width changes the icon font's height and the share taken by glyph and default margins.
    UpdateTextLayout();
}

void Button::InitAfterAllGUILoaded(juce::Component* root)
{
    SmartComponent::InitAfterAllGUILoaded(root);
    // Reports the starting state once, so that listeners agree with the button before the first
    // click.
    if (mToggleStatus)
        (*mToggleStatus)(mState ? 1 : 0);
}

// The names found here create their signal on demand; any other name is passed to the base class,
// whose answer is returned.
bool Button::CreateSignal(const std::string& name)
{
    if (name == "ToggleStateChanged")
        return Make(*this, name, mToggleStateChanged);
    if (name == "ToggleStateChangedInverted")
        return Make(*this, name, mToggleStateChangedInverted);
    if (name == "ToggleOn")
        return Make(*this, name, mToggleOn);
    if (name == "ToggleOff")
        return Make(*this, name, mToggleOff);
    if (name == "ToggleStatus")
        return Make(*this, name, mToggleStatus);
    return SmartComponent::CreateSignal(name);
}

void Button::SetTextColourInactive(juce::Colour colour)
{
    mTextColourOff = colour;
    if (!mState)
        ADrawable::SetForegroundColour(colour);
    repaint();
}

bool Button::CreateSlot(const std::string& name)
{
    // A colour slot sets the state colour, and the drawable's colour while that state shows.
    const auto colourSlot = [this, &name](juce::Colour Button::*target, bool Button::*flag, bool whenOn,
                                          auto apply) {
        // The lambda outlives this call, so it copies the member pointers and the apply function.
        // The colour is stored at once but shown only if the button is in the matching state.
        // Unreadable text stores kNoColour.
        RegisterSlot<void(const std::string&)>(name, [this, target, flag, whenOn, apply](const std::string& text) {
            this->*target = SlotColour(text);
            // The "on" slots also switch on state colours, without which SetToggleState would
            // ignore the new value. The "off" slots pass no flag.
            if (flag != nullptr)
                this->*flag = true;
            if (mState == whenOn)
                apply(this->*target);
            repaint();
        });
    };
    const auto textColour = [this](juce::Colour c) { ADrawable::SetForegroundColour(c); };
    const auto background = [this](juce::Colour c) { mBackgroundColour = c; };
    const auto border = [this](juce::Colour c) { mBorderColour = c; };
    if (name == "SwitchOn")
        RegisterSlot<void()>(name, [this] { SetToggleState(true); });
    else if (name == "SwitchOff")
        RegisterSlot<void()>(name, [this] { SetToggleState(false); });
    else if (name == "InverseToggleState")
        RegisterSlot<void()>(name, [this] { SetToggleState(!mState); });
    else if (name == "ChangeToggleState")
        RegisterSlot<void(int)>(name, [this](int value) { SetToggleState(value != 0); });
    else if (name == "ChangeToggleStateReversed")
        RegisterSlot<void(int)>(name, [this](int value) { SetToggleState(value == 0); });
    else if (name == "ChangeToggleStateBasedOnMiddle")
        RegisterSlot<void(double)>(name, [this](double value) { SetToggleState(value > 0.5); });
    else if (name == "SetTextActive" || name == "SetTextInactive")
    {
        const bool whenOn = name == "SetTextActive";
        // A text for the state not showing is just stored, and SwapStateTexts shows it later. An
        // inactive text set while the button is off is also put on display, so it is what the next
        // switch on saves.
        RegisterSlot<void(const std::string&)>(name, [this, whenOn](const std::string& text) {
            (whenOn ? mTextOn : mTextOff) = text;
            if (mState == whenOn)
                SmartComponent::SetText(text);
            repaint();
        });
    }
    else if (name == "SetTextColorActive")
        colourSlot(&Button::mTextColourOn, &Button::mStateTextColours, true, textColour);
    else if (name == "SetTextColorInactive")
        colourSlot(&Button::mTextColourOff, nullptr, false, textColour);
    else if (name == "SetBackgroundColorActive")
        colourSlot(&Button::mBackgroundColourOn, &Button::mStateBackgroundColours, true, background);
    else if (name == "SetBackgroundColorInactive")
        colourSlot(&Button::mBackgroundColourOff, nullptr, false, background);
    else if (name == "SetBorderColorActive")
        colourSlot(&Button::mBorderColourOn, &Button::mStateBorderColours, true, border);
    else if (name == "SetBorderColorInactive")
        colourSlot(&Button::mBorderColourOff, nullptr, false, border);
    else if (name == "SetIconText")
        RegisterSlot<void(const std::string&)>(name, [this](const std::string& text) {
            mIcon.iconText = text;
            // An empty text removes the icon, and the layout then gives its room to the text.
            mIcon.isIcon = !text.empty();
            UpdateTextLayout();
            repaint();
        });
    else if (name == "DisplayHoverImage")
        RegisterSlot<void(int)>(name, [this](int value) {
            SetForcedHover(value > 0);
            repaint();
        });
    else
        return SmartComponent::CreateSlot(name);
    return true;
}

// ---- Attributes by name ----

const AttributeRegistry& Button::GetAttributeRegistry() const
{
    return GetButtonRegistry();
}

const AttributeRegistry& Button::GetButtonRegistry()
{
    // Built on first use and shared by all buttons. The accessors therefore hold no button and
    // receive it as an argument on each call.
    static const AttributeRegistry registry = BuildRegistry();
    return registry;
}

AttributeRegistry Button::BuildRegistry()
{
    using B = Button;
    const auto self = [](AttributesHolder& h) -> B& { return AttributeRegistry::Cast<B>(h); };
    const auto cself = [](const AttributesHolder& h) -> const B& { return AttributeRegistry::Cast<B>(h); };
    // These helpers wrap a typed getter and setter in an accessor. The functions are captured by
    // value because the accessors live on in the registry after BuildRegistry has returned.
    const auto boolean = [&](std::function<bool(const B&)> get, std::function<void(B&, bool)> set) {
        return MakeAccessor(
            AttributeKind::Bool, false, [get, cself](const AttributesHolder& h) { return AttributeValue(get(cself(h))); },
            [set, self](AttributesHolder& h, const AttributeValue& v) { set(self(h), v.ToBool()); });
    };
    const auto colour = [&](std::function<juce::Colour(const B&)> get, std::function<void(B&, juce::Colour)> set) {
        return MakeAccessor(
            AttributeKind::Colour, kNoColour,
            [get, cself](const AttributesHolder& h) { return AttributeValue(get(cself(h))); },
            [set, self](AttributesHolder& h, const AttributeValue& v) { set(self(h), v.ToColour()); });
    };
    const auto text = [&](std::function<const std::string&(const B&)> get,
                          std::function<void(B&, const std::string&)> set) {
        // Passes a reference instead of a copy, so getters must return a member. That is why the
        // text getters below spell out their return type: without it a lambda would return a
        // temporary string.
        return MakeAccessor(
            AttributeKind::String, std::string(),
            [get, cself](const AttributesHolder& h) { return AttributeValue::Reference(get(cself(h))); },
            [set, self](AttributesHolder& h, const AttributeValue& v) { set(self(h), v.ToString()); });
    };
    const auto number = [&](double defaultValue, std::function<double(const B&)> get,
                            std::function<void(B&, double)> set) {
        return MakeAccessor(
            AttributeKind::Double, defaultValue,
            [get, cself](const AttributesHolder& h) { return AttributeValue(get(cself(h))); },
            [set, self](AttributesHolder& h, const AttributeValue& v) { set(self(h), v.ToDouble()); });
    };
    // A margin reads in pixels once it is a fraction of a known width.
    const auto margin = [&](float TextAttribute::*member) {
        return number(
            -1.0,
            [member](const B& b) {
                // A stored 0.08 on a width of 100 reads as 8. Pixels not yet converted are
                // returned as they are.
                const float value = b.mIcon.*member;
                return static_cast<double>(b.mIcon.marginsProportional && b.getWidth() > 0
                                               ? value * static_cast<float>(b.getWidth())
                                               : value);
            },
            [member](B& b, double value) {
                // Without a width there is nothing to divide by, so the value is kept as pixels
                // and the flag cleared; the first layout with a width converts it.
                if (b.mIcon.marginsProportional && b.getWidth() <= 0)
                    b.mIcon.marginsProportional = false;
                b.mIcon.*member = b.mIcon.marginsProportional ? static_cast<float>(value) / static_cast<float>(b.getWidth())
                                                             : static_cast<float>(value);
                b.UpdateTextLayout();
            });
    };

    // Begins with the base class's entries, so a button also answers to the attributes of a
    // SmartComponent.
    AttributeRegistry r("button", SmartComponent::GetSmartComponentRegistry());
    for (const char* key : {kImgOn, kImgOff, kImgDisable, kImgHoverOn, kImgHoverOff})
        r.AddImageAttribute(key);
    // The attribute is the negation of mToggleMode. Set by name, it leaves the mouse-down trigger
    // as it is, whereas reading it from XML sets both.
    r.Set("monostable", boolean([](const B& b) { return !b.mToggleMode; }, [](B& b, bool v) { b.mToggleMode = !v; }));
    r.Set("istrigonmousedown",
          boolean([](const B& b) { return b.GetClickOnMouseDown(); }, [](B& b, bool v) { b.SetClickOnMouseDown(v); }));
    r.Set("right-click-only",
          boolean([](const B& b) { return b.mRightClickOnly; }, [](B& b, bool v) { b.mRightClickOnly = v; }));
    r.Set("text-color-active", colour([](const B& b) { return b.mTextColourOn; },
                                      [](B& b, juce::Colour c) {
                                          // As in the colour slots, the value is stored, state
                                          // colours are switched on, and the live colour changes
                                          // only while the button is on. Background and border
                                          // follow the same pattern.
                                          b.mTextColourOn = c;
                                          b.mStateTextColours = true;
                                          if (b.mState)
                                              b.ADrawable::SetForegroundColour(c);
                                      }));
    r.Set("text-active", text([](const B& b) -> const std::string& { return b.mTextOn; },
                              [](B& b, const std::string& v) {
                                  b.mTextOn = v;
                                  if (b.mState)
                                      b.SmartComponent::SetText(v);
                              }));
    r.Set("text-color-hover",
          colour([](const B& b) { return b.mTextColourHover; }, [](B& b, juce::Colour c) { b.mTextColourHover = c; }));
    r.Set("bg-active-color", colour([](const B& b) { return b.mBackgroundColourOn; },
                                    [](B& b, juce::Colour c) {
                                        b.mBackgroundColourOn = c;
                                        b.mStateBackgroundColours = true;
                                        if (b.mState)
                                            b.mBackgroundColour = c;
                                    }));
    r.Set("border-hover-color", colour([](const B& b) { return b.mBorderColourHover; },
                                       [](B& b, juce::Colour c) { b.mBorderColourHover = c; }));
    r.Set("border-active-color", colour([](const B& b) { return b.mBorderColourOn; },
                                        [](B& b, juce::Colour c) {
                                            b.mBorderColourOn = c;
                                            b.mStateBorderColours = true;
                                            if (b.mState)
                                                b.mBorderColour = c;
                                        }));
    // Just stored; it reaches the hover colour at the next SetToggleState call.
    r.Set("hover-active-color",
          colour([](const B& b) { return b.mHoverColourOn; }, [](B& b, juce::Colour c) { b.mHoverColourOn = c; }));
    r.Set("is-icon", boolean([](const B& b) { return b.mIcon.isIcon; }, [](B& b, bool v) { b.mIcon.isIcon = v; }));
    r.Set("icon-text", text([](const B& b) -> const std::string& { return b.mIcon.iconText; },
                            [](B& b, const std::string& v) {
                                b.mIcon.iconText = v;
                                b.mIcon.isIcon = !v.empty();
                                b.UpdateTextLayout();
                            }));
    // Just stored as well: the glyph on display changes at the next switch on.
    r.Set("icon-text-active", text([](const B& b) -> const std::string& { return b.mIconTextOn; },
                                   [](B& b, const std::string& v) { b.mIconTextOn = v; }));
    r.Set("icon-font", text([](const B& b) -> const std::string& { return b.mIcon.iconFontName; },
                            [](B& b, const std::string& v) {
                                // The layout has to follow, as SetIconFont alone leaves the font
                                // at a height that ignores the button's width.
                                b.SetIconFont(v);
                                b.UpdateTextLayout();
                            }));
    r.Set("icon-fontsize", number(
                               14.0,
                               [](const B& b) {
                                   // Callers see pixels, the field holds a share of the width:
                                   // setting 14 on a width of 56 stores 0.25, and reading gives 14
                                   // again. Before a width is known, the pixels are stored
                                   // unchanged for UpdateAfterChildrenLoading to convert.
                                   const float width = static_cast<float>(b.getWidth());
                                   return static_cast<double>(width > 0.0f ? b.mIcon.iconSizeRatio * width
                                                                           : b.mIcon.iconSizeRatio);
                               },
                               [](B& b, double value) {
                                   const float width = static_cast<float>(b.getWidth());
                                   b.mIcon.iconSizeRatio =
                                       width > 0.0f ? static_cast<float>(value) / width : static_cast<float>(value);
                                   b.UpdateTextLayout();
                               }));
    r.Set("icon-margin-before", margin(&TextAttribute::marginBefore));
    r.Set("icon-margin-after", margin(&TextAttribute::marginAfter));
    r.Set("vertical-icon", boolean([](const B& b) { return b.mIcon.verticalIcon; },
                                   [](B& b, bool v) {
                                       // Changes which boxes the layout computes, so it is redone
                                       // at once; text-before-icon does the same.
                                       b.mIcon.verticalIcon = v;
                                       b.UpdateTextLayout();
                                   }));
    r.Set("text-before-icon", boolean([](const B& b) { return b.mIcon.textBeforeIcon; },
                                      [](B& b, bool v) {
                                          b.mIcon.textBeforeIcon = v;
                                          b.UpdateTextLayout();
                                      }));
    return r;
}

} // namespace Velquin::JuceVelquinLib
