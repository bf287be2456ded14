/*
 * Builds the buttons of a filter pane and picks their colours from the look the pane hands in.
 * SetLook, SetToggleState and enablementChanged all end in ApplyLook, which works out the
 * background and text colour from the stored look, the toggle state and the enabled state, then
 * repaints. Create makes an item from an XML element, while the pane's corners and border arrive
 * through SetShape.
 */
#include "jucevelquinlib/src/PresetBrowser/GUI/FilterItem.h"

#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>
#include <memory>

namespace Velquin::JuceVelquinLib::BrowserViews {

using namespace DeclarativeUI;

namespace {

// An exact match with transparent white; other fully transparent colours count as real ones.
bool IsNoColour(juce::Colour colour)
{
    return colour.getARGB() == 0x00FFFFFFu;
}

// Outline corners and sides fade into this dark grey.
constexpr juce::uint32 kOutlineShade = 0xFF1E1E23u;

} // namespace

FilterItem::FilterItem(const std::string& name)
    : EditableButton(name, false)
{
    // The pane's look says how a disabled value reads (its text at reduced alpha, "item-disable-color"):
    // the widgets' grey disable tint on top would all but erase it.
    SetAttribute("disable-color", juce::Colour(0x00FFFFFFu));
}

FilterItem* FilterItem::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const ToggleAttribute attributes = GetToggleAttribute(node, context);
    // Owned here until the end, so a throw while reading attributes frees the item.
    auto item = std::make_unique<FilterItem>(name);
    SetToggleAttributes(item.get(), attributes);
    if (WantsIcon(node, context))
        item->SetTextAttributes(GetIconAttribute(node, context));
    item->SetEditable(UIBuilderUtils::GetBoolAttributeWithMax("editable", node, style, false, context));
    item->SetRespectTextDisplay(
        UIBuilderUtils::GetBoolAttributeWithMax("respect-text-display", node, style, false, context));
    item->SetEditRestrictions(kNameMaxLength, kNameCharacters);
    // Set after the attributes, so the border starts without a colour until SetShape brings one.
    item->mBorderColour = juce::Colour(0x00FFFFFFu);
    return item.release();
}

void FilterItem::SetFullText(const std::string& text, std::int32_t maxChars)
{
    // The limit goes in before the text, so the new text never meets the old limit.
    SetMaxDisplayChars(maxChars);
    SetText(text);
}

void FilterItem::SetIconText(const std::string& glyph)
{
    mIcon.iconText = glyph;
    // An empty glyph switches the icon off, and the layout is redone because the text's room may
    // change.
    mIcon.isIcon = !glyph.empty();
    UpdateTextLayout();
}

void FilterItem::SetShape(const Shape& shape)
{
    // Only stores the values: unlike SetLook, this asks for no repaint.
    mJustification = shape.justification;
    mRoundedCornerSize = shape.cornerSize;
    mCornerFlags = shape.cornerFlags;
    mBorderOn = shape.borderOn;
    mBorderColour = shape.borderColour;
    mBorderThickness = shape.borderThickness;
}

void FilterItem::SetLook(const Look& look)
{
    mLook = look;
    ApplyLook();
}

void FilterItem::SetToggleState(bool state, bool notify)
{
    // The base goes first, because ApplyLook reads the state it sets.
    Button::SetToggleState(state, notify);
    ApplyLook();
}

void FilterItem::enablementChanged()
{
    Button::enablementChanged();
    ApplyLook();
}

void FilterItem::ApplyLook()
{
    // Later choices win: on or off, then disabled, then the cursor. A disabled item under the
    // cursor therefore shows the cursor's colour, if the look has one.
    juce::Colour background = mState ? mLook.backgroundOn : mLook.backgroundOff;
    if (!isEnabled() && !IsNoColour(mLook.backgroundDisabled))
        background = mLook.backgroundDisabled;
    if (!IsNoColour(mLook.cursor))
        background = mLook.cursor;
    // "No colour" writes nothing, so the previous background stays. The text below follows the
    // same rule but has no disabled variant.
    if (!IsNoColour(background))
        mBackgroundColour = background;
    const juce::Colour text = mState ? mLook.textOn : mLook.textOff;
    if (!IsNoColour(text))
        ADrawable::SetForegroundColour(text);
    repaint();
}

void FilterItem::DrawGradientOutline(juce::Graphics& g, float x, float y, float width, float height, float radius,
                                     juce::Colour first, juce::Colour second, bool)
{
    if (!isEnabled())
        return;
    // The half pixel puts the 1-pixel stroke on pixel centres. At x 0 and width 20, left is 0.5
    // and right 19.5.
    const float left = x + 0.5f;
    const float top = y + 0.5f;
    const float right = left + width - 1.0f;
    const float bottom = top + height - 1.0f;
    // The radius shrinks with the inset and never exceeds half the outline. For a 20 by 10 item,
    // radius 4 gives 3.5 and radius 30 gives 4.5; radius 0 is held at 0.
    const float r = std::max(0.0f, std::min({radius - 0.5f, (height - 1.0f) / 2.0f, (width - 1.0f) / 2.0f}));
    // Distance of the control points from the corner; about 0.45 of the radius makes the curve
    // close to a quarter circle.
    const float k = 0.45f * r;
    const juce::Colour shade(kOutlineShade);
    const auto stroke = [&](const juce::Path& path) { g.strokePath(path, juce::PathStrokeType(1.0f)); };
    const auto line = [](float x0, float y0, float x1, float y1) {
        juce::Path path;
        path.startNewSubPath(x0, y0);
        path.lineTo(x1, y1);
        return path;
    };
    const auto corner = [&](juce::Point<float> a, juce::Point<float> controlA, juce::Point<float> controlB,
                            juce::Point<float> b, juce::Colour from) {
        juce::Path path;
        path.startNewSubPath(a);
        path.cubicTo(controlA, controlB, b);
        // Fades from the edge's colour at a to the shade at b, so a has to be the end on the
        // horizontal edge.
        g.setGradientFill(juce::ColourGradient(from, a, shade, b, false));
        stroke(path);
    };
    g.setColour(first);
    stroke(line(left + r, top, right - r, top));
    g.setColour(second);
    stroke(line(left + r, bottom, right - r, bottom));
    corner({left + r, top}, {left + k, top}, {left, top + k}, {left, top + r}, first);
    corner({right - r, top}, {right - k, top}, {right, top + k}, {right, top + r}, first);
    corner({left + r, bottom}, {left + k, bottom}, {left, bottom - k}, {left, bottom - r}, second);
    corner({right - r, bottom}, {right - k, bottom}, {right, bottom - k}, {right, bottom - r}, second);
    // The sides begin in the shade below the upper corners and move halfway to the second colour.
    // This fill stays set for both side strokes.
    g.setGradientFill(juce::ColourGradient(shade, left, top + r, shade.interpolatedWith(second, 0.5f), left,
                                           bottom - r, false));
    stroke(line(left, top + r, left, bottom - r));
    stroke(line(right, top + r, right, bottom - r));
}

} // namespace Velquin::JuceVelquinLib::BrowserViews
