/*
 * Draws the application's JUCE widgets with colours, sizes and fonts that the GUI XML can change.
 * The constructor fills the metrics and JUCE's colour table with defaults; InitFromXML then
 * changes the metrics and the AColour registry and copies the named colours into JUCE's table
 * again. The drawing methods run later and read three sources: JUCE colour ids, mMetrics, and in
 * one case AColour directly. Fonts come from the AFont registry, with a plain JUCE font as
 * fallback. The shared instance also ends the life of both registries when it is destroyed.
 */
#include "jucevelquinlib/src/ALookAndFeel.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/AFont.h"

#include <algorithm>
#include <cstdlib>

namespace Velquin::JuceVelquinLib {

namespace {

constexpr juce::juce_wchar kCloseGlyph = 0xE905;

// Returns the attribute or throws, so callers can use the result without a null test. The pointer
// belongs to the XML document and is valid only as long as that is.
const XmlAttribute* Required(const XmlNode* node, const char* name)
{
    const XmlAttribute* attribute = node->first_attribute(name);
    if (attribute == nullptr)
        VTHROW(std::string("Attribute (") + name + ") required not defined");
    return attribute;
}

// A shared font, or the fallback when its file cannot be loaded (logged on every request).
template <typename Fallback>
juce::Font FontOr(const char* file, Fallback&& fallback)
{
    // Only CException is turned into the fallback; other exceptions pass through. The fallback is
    // a callable, so its font is built only when it is needed.
    try
    {
        return AFont::Instance().GetFont(file);
    }
    catch (const CException& e)
    {
        VLOG(LogChannel::kDescription, CLog::kError, e.what());
        return fallback();
    }
}

} // namespace

ALookAndFeel::ALookAndFeel()
{
    SetDefaultColours();
    // These are the only metric names that exist: InitFromXML refuses others, and the drawing code
    // reads them with at(), which throws for a missing key. A new metric therefore needs its
    // default here first.
    mMetrics = {{kComboRoundedCorner, 5.0f},     {kComboTwoTriangles, 0.0f},   {kComboTextPadding, 2.0f},
                {kScrollbarRoundedCorner, 0.0f}, {kScrollbarThumbIndent, 2.0f}, {kPopupMenuItemHeight, 42.0f}};
    const juce::Font brand = GetBrandFont().withHeight(60.0f);
    // All three images hold the same glyph in a 60 by 60 box with a font height of 60, and differ
    // only in shade.
    for (juce::DrawableText* image : {&mCloseNormal, &mCloseOver, &mCloseDown})
    {
        image->setFont(brand, true);
        image->setBoundingBox(juce::Parallelogram<float>({0.0f, 0.0f}, {60.0f, 0.0f}, {0.0f, 60.0f}));
        image->setFontHeight(60.0f);
        image->setText(juce::String::charToString(kCloseGlyph));
        image->setColour(juce::Colours::white);
    }
    // darker(a) divides each channel by 1 + a, so white's 255 becomes 196 under the mouse and 159
    // when pressed.
    mCloseOver.setColour(mCloseNormal.getColour().darker(0.3f));
    mCloseDown.setColour(mCloseNormal.getColour().darker(0.6f));
}

// Runs the whole default set-up first and only then gives up the shared role, so destroying such
// an instance leaves the colour and font registries alive for the others.
ALookAndFeel::ALookAndFeel(OwnInstance)
    : ALookAndFeel()
{
    mShared = false;
}

// Only the shared instance takes the registries down with it. It has to outlive whatever still
// uses AColour or AFont.
ALookAndFeel::~ALookAndFeel()
{
    if (!mShared)
        return;
    AColour::Destroy();
    AFont::Destroy();
}

// Applies the children in document order. A null node is accepted and just reapplies the defaults.
// An unknown element, a missing attribute or an unknown metric throws; the entries before it stay
// applied, but JUCE's colour table is then not refreshed.
bool ALookAndFeel::InitFromXML(const XmlNode* node, const DeclarativeUI::XmlBuildContext& context)
{
    if (node != nullptr)
        for (const XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
        {
            if (child->type() != rapidxml::node_element)
                continue;
            // rapidxml gives names with a length and does not promise a terminating zero in every
            // parse mode, so the length is passed along.
            const std::string name(child->name(), child->name_size());
            if (name == "user_togglebutton")
            {
                // The element's presence is the whole setting. Nothing here turns JUCE's own
                // drawing back on, so one such element decides it for this instance.
                mJuceToggleDrawing = false;
            }
            else if (name == "colour")
            {
              const std::string colourName =
                  AttributeText(Required(child, "name"));
              const juce::Colour colour = AColour::GetColourFromAttribute(
                  Required(child, "value"), context);
              AColour::Instance().SetColour(colourName, colour);
            }
            else if (name == "constants")
            {
              const std::string metric = AttributeText(Required(child, "name"));
              const std::string value = AttributeText(Required(child, "value"));
              const auto found = mMetrics.find(metric);
              // Metrics can be changed but not added, so a misspelt name is reported at load time
              // instead of being ignored.
              if (found == mMetrics.end())
                VTHROW("Attribute " + metric +
                       " not initialized on lookandfeel CTOR");
              found->second = static_cast<float>(ParseLeadingDouble(value));
            }
            else if (name == "skin")
            {
                // Called for its check alone: a skin without a name throws before ReadSkin changes
                // any colour.
                Required(child, "name");
                AColour::Instance().ReadSkin(child, context);
            }
            else
            {
                VTHROW("[XML] Invalid Node in LookAndFeel: " + name);
            }
        }
    // Has to come after the loop: JUCE's table holds copies, so colours changed in AColour above
    // reach the widgets only through this second pass.
    SetDefaultColours();
    return true;
}

// Takes a snapshot of the named colours into JUCE's colour ids. A later change in AColour is not
// seen through these ids until this runs again. Entries written as literals do not depend on the
// XML, and on each run they replace whatever was set on this look and feel under the same id.
void ALookAndFeel::SetDefaultColours()
{
    const AColour& colours = AColour::Instance();
    const auto named = [&](const char* name) { return colours.GetColour(name); };
    const std::pair<int, juce::Colour> table[] = {
        {juce::PopupMenu::backgroundColourId, named(kPopupmenuBg)},
        {juce::PopupMenu::headerTextColourId, named(kPopupmenuText)},
        {juce::PopupMenu::textColourId, named(kPopupmenuText)},
        {juce::PopupMenu::highlightedBackgroundColourId, named(kPopupmenuActiveBg)},
        {juce::PopupMenu::highlightedTextColourId, named(kPopupmenuActiveText)},
        {juce::ScrollBar::backgroundColourId, named(kScrollbarBg)},
        {juce::ScrollBar::thumbColourId, named(kScrollbarThumb)},
        {juce::TextButton::buttonColourId, juce::Colour(0xFF111111u)},
        {juce::TextButton::textColourOffId, juce::Colours::white},
        {juce::TextButton::textColourOnId, juce::Colour(0xFF99B9E7u)},
        {juce::ComboBox::outlineColourId, juce::Colour(0x00000000u)},
        {juce::ComboBox::backgroundColourId, named(kComboboxBg)},
        {juce::ComboBox::textColourId, named(kComboboxText)},
        {juce::ComboBox::buttonColourId, named(kComboboxText)},
        {juce::ComboBox::arrowColourId, named(kComboboxText)},
        {juce::Label::textColourId, juce::Colours::lightgrey},
        {juce::TextEditor::backgroundColourId, juce::Colours::black},
        {juce::TextEditor::outlineColourId, juce::Colours::grey},
        {juce::TextEditor::focusedOutlineColourId, juce::Colours::lightgrey},
        {juce::TextEditor::shadowColourId, juce::Colours::darkgrey},
        {juce::TextEditor::highlightColourId, juce::Colours::white},
        {juce::TextEditor::highlightedTextColourId, juce::Colours::black},
        {juce::TextEditor::textColourId, juce::Colours::white},
        {juce::CaretComponent::caretColourId, juce::Colours::white},
        {juce::TooltipWindow::backgroundColourId, juce::Colour(0xFF103D6Au)},
        {juce::TooltipWindow::textColourId, juce::Colours::lightgrey},
        {juce::TooltipWindow::outlineColourId, juce::Colour(0xFF9AE6FFu)},
        {juce::Slider::textBoxOutlineColourId, juce::Colour(0x00000000u)},
    };
    for (const auto& [id, colour] : table)
        setColour(id, colour);
}

// ---- Fonts ----

juce::Font ALookAndFeel::GetIconFont()
{
    return FontOr(kIconFontFile, [] { return juce::Font(15.0f); });
}

// The size is the popup item height metric taken as points, 42 by default. withPointHeight works
// on a copy, so the font cached in AFont keeps its own size. Callers that need another size set it
// afterwards, as the title bar does.
juce::Font ALookAndFeel::GetTextFont()
{
    const float points = mMetrics.at(kPopupMenuItemHeight);
    return FontOr(kTextFontFile, [] { return juce::Font(); }).withPointHeight(points);
}

juce::Font ALookAndFeel::GetBrandFont()
{
    return FontOr(kBrandFontFile, [] { return juce::Font(15.0f); });
}

// JUCE calls this when a font has no typeface yet, for instance after a style change. Without it,
// typefaces loaded from files would not be found again, as the system does not know them.
juce::Typeface::Ptr ALookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    return AFont::GetTypefaceForFont(font);
}

// ---- Glow ----

void ALookAndFeel::DrawPathGlow(juce::Graphics& g, const juce::Path& path, float thickness, juce::Colour colour)
{
    // Each row is an opacity factor and a width factor. The widest stroke is the faintest and
    // comes first, and the narrower ones add up over it, so the glow gets denser towards the path.
    // With alpha 200 and thickness 10 the strokes have alpha 4, 8, 12 and 20, and widths 10, 8,
    // 6.5 and 4.
    static const float kStrokes[4][2] = {{0.02f, 1.0f}, {0.04f, 0.8f}, {0.06f, 0.65f}, {0.1f, 0.4f}};
    for (const auto& stroke : kStrokes)
    {
        // The colour's own alpha is scaled, so a translucent colour glows less. With the present
        // factors the result stays far below 255; the cap protects the cast to uint8 if a factor
        // above 1 is ever put in.
        const int alpha = std::min(255, juce::roundToInt(static_cast<float>(colour.getAlpha()) * stroke[0]));
        g.setColour(colour.withAlpha(static_cast<juce::uint8>(alpha)));
        g.strokePath(path, juce::PathStrokeType(thickness * stroke[1], juce::PathStrokeType::curved,
                                                juce::PathStrokeType::rounded));
    }
}

void ALookAndFeel::StrokePathWithGlow(juce::Graphics& g, const juce::Path& path, float strokeThickness,
                                      float glowThickness, juce::Colour colour)
{
    // The glow goes down first so that the sharp stroke lies on top of it.
    DrawPathGlow(g, path, glowThickness, colour);
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(strokeThickness));
}

void ALookAndFeel::FillPathWithGlow(juce::Graphics& g, const juce::Path& path, float glowThickness,
                                    juce::Colour colour)
{
    // The glow strokes are centred on the outline. With an opaque colour the fill covers their
    // inner half, and only about half of glowThickness shows around the shape.
    DrawPathGlow(g, path, glowThickness, colour);
    g.setColour(colour);
    g.fillPath(path);
}

// ---- Scroll bars ----

void ALookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                 bool vertical, int thumbStart, int thumbSize, bool, bool)
{
    // Without a thumb there is nothing to scroll, and the track is left out as well.
    if (thumbSize <= 0)
        return;
    const float thickness = static_cast<float>(vertical ? width : height);
    // Both scroll bar metrics are tenths of the thickness. With an indent of 2, a bar 10 pixels
    // thick gets a margin of 2 on each side and a thumb 6 pixels wide.
    const float indent = thickness * mMetrics.at(kScrollbarThumbIndent) * 0.1f;
    // A value of 5 means half the thickness, which gives fully round ends; the default 0 gives
    // square ones. The thumb applies the same share to its own smaller thickness, so its ends
    // match the track's.
    const float corner = mMetrics.at(kScrollbarRoundedCorner) * 0.1f;
    const juce::Colour track = bar.findColour(juce::ScrollBar::backgroundColourId);
    if (track.getAlpha() != 0)
    {
        g.setColour(track);
        g.fillRoundedRectangle(juce::Rectangle<int>(x, y, width, height).toFloat(), thickness * corner);
    }
    // The thumb's place along the bar comes from thumbStart and thumbSize, and across it from the
    // bar's own bounds. The indent is taken off all four sides.
    const juce::Rectangle<float> thumb =
        vertical ? juce::Rectangle<float>(static_cast<float>(x) + indent, static_cast<float>(thumbStart) + indent,
                                          static_cast<float>(width) - 2.0f * indent,
                                          static_cast<float>(thumbSize) - 2.0f * indent)
                 : juce::Rectangle<float>(static_cast<float>(thumbStart) + indent, static_cast<float>(y) + indent,
                                          static_cast<float>(thumbSize) - 2.0f * indent,
                                          static_cast<float>(height) - 2.0f * indent);
    g.setColour(bar.findColour(juce::ScrollBar::thumbColourId));
    g.fillRoundedRectangle(thumb, (thickness - 2.0f * indent) * corner);
}

int ALookAndFeel::getMinimumScrollbarThumbSize(juce::ScrollBar& bar)
{
    // For a vertical bar of 12 by 200 this gives 24, twice its thickness. The height caps the
    // value, so a bar shorter than that never asks for a thumb longer than itself.
    return std::min(bar.getWidth() * 2, bar.getHeight());
}

// ---- Buttons ----

void ALookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool)
{
    const float width = static_cast<float>(button.getWidth());
    const float height = static_cast<float>(button.getHeight());
    // The background colour JUCE passes in is not used, so setting a button's colour has no effect
    // on this drawing.
    g.setColour(juce::Colour(highlighted ? 0xFF111116u : 0xFF1B1B20u));
    // The one-pixel inset leaves a free ring at the edge, where the outline of a highlighted
    // button is drawn.
    g.fillRoundedRectangle(1.0f, 1.0f, width - 2.0f, height - 2.0f, 2.0f);
    if (highlighted)
    {
        g.setColour(juce::Colour(0xFF00BCFAu));
        g.drawRoundedRectangle(0.0f, 0.0f, width, height, 1.0f, 1.0f);
    }
    g.setColour(juce::Colours::black);
}

void ALookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    // The "on" colour follows the mouse press, not the toggle state. The disabled grey is applied
    // afterwards and so wins over both.
    juce::Colour colour = button.findColour(down ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    if (!button.isEnabled())
        colour = juce::Colours::grey;
    g.setColour(colour);
    g.setFont(getTextButtonFont(button, button.getHeight()));
    g.drawFittedText(button.getButtonText(), 4, 4, button.getWidth() - 8, button.getHeight() - 8,
                     juce::Justification::centred, 1);
}

// The box sits in the top left corner, at most 20 pixels a side, and the label follows after a gap
// of 8. For a button of 100 by 24 the box is 20 wide and the text runs from 28 to 98.
void ALookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    if (mJuceToggleDrawing)
    {
        LookAndFeel_V3::drawToggleButton(g, button, highlighted, down);
        return;
    }
    const int side = std::min(20, button.getHeight());
    drawTickBox(g, button, 0.0f, 0.0f, static_cast<float>(side), static_cast<float>(side), button.getToggleState(),
                button.isEnabled(), highlighted, down);
    g.setColour(juce::Colours::white.withAlpha(button.isEnabled() ? 1.0f : 0.5f));
    g.drawFittedText(button.getButtonText(), side + 8, 0, button.getWidth() - side - 10, button.getHeight(),
                     juce::Justification::centredLeft, 1);
}

void ALookAndFeel::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                               bool ticked, bool enabled, bool highlighted, bool down)
{
    // The flag is tested here too, because drawTickBox is an entry point of its own that JUCE can
    // call without drawToggleButton.
    if (mJuceToggleDrawing)
    {
        LookAndFeel_V3::drawTickBox(g, component, x, y, w, h, ticked, enabled, highlighted, down);
        return;
    }
    g.setColour(juce::Colour(0xFF2A2A2Au));
    g.fillRoundedRectangle(x, y, w, h, 5.0f);
    if (ticked)
    {
        const juce::Path tick = getTickShape(1.0f);
        // Read from AColour at paint time, so a changed colour shows at the next repaint without
        // another SetDefaultColours.
        g.setColour(AColour::Instance().GetColour(kQuentaBlue));
        // The tick is fitted, with its proportions kept, into 13 by 11 pixels near the middle of
        // the box. In a box of 20 at the origin that area starts at 3, 5.
        g.fillPath(tick, tick.getTransformToScaleToFit(x + w / 2.0f - 7.0f, y + h / 2.0f - 5.0f, 13.0f, 11.0f, true));
    }
}

// ---- Text editors, tree views, bubbles, alerts ----

void ALookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (!editor.isEnabled())
        return;
    // A read-only editor is drawn as unfocused even when it holds the keyboard focus, since typing
    // has no effect there.
    const bool focused = editor.hasKeyboardFocus(true) && !editor.isReadOnly();
    g.setColour(editor.findColour(focused ? juce::TextEditor::focusedOutlineColourId
                                          : juce::TextEditor::outlineColourId));
    g.drawRect(0, 0, width, height);
    g.setOpacity(1.0f);
    juce::Colour shadow = editor.findColour(juce::TextEditor::shadowColourId);
    if (focused)
        shadow = shadow.withMultipliedAlpha(0.75f);
    // The extra 2 on the height moves the bottom of the bevel down: of its three rows only the
    // first still falls inside the editor.
    drawBevel(g, 0, 0, width, height + 2, 3, shadow, shadow, false, false);
}

void ALookAndFeel::drawTreeviewPlusMinusBox(juce::Graphics& g, const juce::Rectangle<float>& area,
                                            juce::Colour colour, bool open, bool)
{
    const int x = static_cast<int>(area.getX());
    const int y = static_cast<int>(area.getY());
    const int w = static_cast<int>(area.getWidth());
    const int h = static_cast<int>(area.getHeight());
    g.setColour(colour);
    g.drawRoundedRectangle(juce::Rectangle<int>(x, y + (h - w) / 2, w, h).toFloat(), 5.0f, 1.0f);
    // The horizontal bar is drawn in both states, and a closed node gets the vertical one as well,
    // which makes the plus. In a box of 16 the bars cover 4 to 12 along and 7 to 9 across.
    g.fillRect(x + w / 2 - 4, y + h / 2 - 1, 8, 2);
    if (!open)
        g.fillRect(x + w / 2 - 1, y + h / 2 - 4, 2, 8);
}

void ALookAndFeel::drawBubble(juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>& tip,
                              const juce::Rectangle<float>& body)
{
    juce::Path bubble;
    // The arrow's base is at most 15 wide and shrinks with small bubbles: a body of 40 by 20 gives
    // the smallest of 15, 12 and 6, so 6.
    const float arrowBase = std::min({15.0f, body.getWidth() * 0.3f, body.getHeight() * 0.3f});
    bubble.addBubble(body.reduced(2.0f), body, tip, 5.0f, arrowBase);
    // The bubble comes out white: the gradient it was once meant to have was always overridden.
    g.setColour(juce::Colours::white);
    g.fillPath(bubble);
    g.setColour(juce::Colours::lightgrey.darker(0.4f));
    g.strokePath(bubble, juce::PathStrokeType(1.33f));
}

void ALookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& window, const juce::Rectangle<int>& area,
                                juce::TextLayout& layout)
{
    LookAndFeel_V2::drawAlertBox(g, window, area, layout);
}

// ---- Popup menus ----

void ALookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int, int)
{
    g.fillAll(isColourSpecified(juce::PopupMenu::backgroundColourId) ? findColour(juce::PopupMenu::backgroundColourId)
                                                                     : juce::Colours::black);
}

void ALookAndFeel::drawMenuBarBackground(juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    g.fillAll(juce::Colour(0xFF1C1C1Cu));
}

// Lays out one row from the outside in: r starts as the row less a one-pixel border, and the icon
// column, the submenu arrow and a right margin are cut from it in turn. What is left holds the
// text and the shortcut, so the order of the cuts matters. A separator returns before any of this.
void ALookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool separator, bool active,
                                     bool highlighted, bool ticked, bool hasSubMenu, const juce::String& text,
                                     const juce::String& shortcut, const juce::Drawable* icon,
                                     const juce::Colour* textColour)
{
    if (separator)
    {
        g.setColour(findColour(juce::PopupMenu::headerTextColourId));
        g.fillRect(area.getX() + 5, area.getY() + (area.getHeight() / 2 - 1), area.getWidth() - 10, 1);
        return;
    }
    const juce::Colour normal = textColour != nullptr ? *textColour : findColour(juce::PopupMenu::textColourId);
    juce::Rectangle<int> r = area.reduced(1);
    juce::Colour colour = normal;
    if (highlighted)
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(r);
        // The highlight colour replaces the item's own textColour too, so that the text stays
        // readable on the highlighted background.
        colour = findColour(juce::PopupMenu::highlightedTextColourId);
    }
    g.setColour(active ? colour : colour.withMultipliedAlpha(0.3f));
    juce::Font font = getPopupMenuFont();
    // The height follows the row and not the menu font: a row of 42 gives a font of 30, and a
    // shortcut of 22.5 further down.
    font.setHeight(static_cast<float>(area.getHeight()) / 1.4f);
    g.setFont(font);

    const int quarter = r.getHeight() / 4;
    // The column is 5/4 of the row height wide, or less in a narrow row. A row of 202 by 42 leaves
    // r at 200 by 40: the column takes 50, and a margin of 10 on each side makes an icon area of
    // 30 by 20. It is cut off even without icon or tick, which keeps the texts of all rows
    // aligned.
    const juce::Rectangle<float> iconArea =
        r.removeFromLeft(std::min(r.getWidth(), r.getHeight() * 5 / 4)).reduced(quarter).toFloat();
    if (icon != nullptr)
    {
        // The icon is const and belongs to the caller, and recolouring changes the drawable, so a
        // copy is made for each paint.
        std::unique_ptr<juce::Drawable> copy = icon->createCopy();
        if (auto* glyph = dynamic_cast<juce::DrawableText*>(copy.get()))
        {
            const float side = iconArea.getWidth();
            // The square's side is the width of the icon area, so it may be taller than that area:
            // 30 by 30 around 30 by 20, still inside the row of 40. An inactive item is faded
            // through the draw opacity, as the colour itself is not.
            const juce::Rectangle<float> square = iconArea.withSizeKeepingCentre(side, side);
            glyph->setBoundingBox(juce::Parallelogram<float>(square));
            glyph->setFontHeight(side);
            glyph->setColour(colour);
            glyph->draw(g, active ? 1.0f : 0.3f);
        }
        else
        {
            // Only black parts take the row's colour; other colours in the image stay as they are.
            // The drawing is shrunk to fit but never enlarged.
            copy->replaceColour(juce::Colours::black, colour);
            copy->drawWithin(g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                             active ? 1.0f : 0.3f);
        }
    }
    else if (ticked)
    {
        const juce::Path tick = getTickShape(1.0f);
        g.fillPath(tick, tick.getTransformToScaleToFit(iconArea, true));
    }

    if (hasSubMenu)
    {
        // The arrow is sized from the unscaled menu font, so it does not grow with the row. An
        // ascent of 20 gives 12: a strip 12 wide holding a triangle 12 high and 7.2 wide.
        const float arrow = 0.6f * getPopupMenuFont().getAscent();
        const juce::Rectangle<int> strip = r.removeFromRight(std::min(r.getWidth(), static_cast<int>(arrow)));
        const float x = static_cast<float>(strip.getX());
        const float middle = static_cast<float>(r.getY()) + static_cast<float>(r.getHeight()) / 2.0f;
        juce::Path triangle;
        triangle.addTriangle(x, middle - arrow / 2.0f, x, middle + arrow / 2.0f, x + 0.6f * arrow, middle);
        g.fillPath(triangle);
    }
    r.removeFromRight(3);
    g.drawFittedText(text, r, juce::Justification::centredLeft, 1);
    if (shortcut.isNotEmpty())
    {
        juce::Font small = font;
        small.setHeight(font.getHeight() * 0.75f);
        small.setHorizontalScale(0.95f);
        g.setFont(small);
        g.drawText(shortcut, r, juce::Justification::centredRight, true);
    }
}

// ---- Combo boxes, sliders, windows ----

void ALookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int buttonY, int, int buttonH,
                                juce::ComboBox& box)
{
    const float padding = mMetrics.at(kComboTextPadding);
    g.setColour(box.findColour(juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle(padding, padding, static_cast<float>(width) - 2.0f * padding,
                           static_cast<float>(height) - 2.0f * padding, mMetrics.at(kComboRoundedCorner));
    // A disabled box keeps its background but shows no arrow.
    if (!box.isEnabled())
        return;
    const float h = static_cast<float>(buttonH);
    const float top = static_cast<float>(buttonY);
    juce::Path arrows;
    // Any value other than 0 adds an upward triangle above the downward one; the default shows
    // only the latter.
    if (mMetrics.at(kComboTwoTriangles) != 0.0f)
        arrows.addTriangle(0.5f * h, top + 0.25f * h, 0.7f * h, top + 0.45f * h, 0.3f * h, top + 0.45f * h);
    // The arrow is placed from the left edge of the box, in units of the button height, and the
    // button's x is not used. At a height of 20 it spans x from 6 to 14, just before the label,
    // which positionComboBoxText starts at 15.
    arrows.addTriangle(0.5f * h, top + 0.75f * h, 0.7f * h, top + 0.55f * h, 0.3f * h, top + 0.55f * h);
    g.setColour(box.findColour(juce::ComboBox::arrowColourId));
    g.fillPath(arrows);
}

juce::Font ALookAndFeel::getComboBoxFont(juce::ComboBox& box)
{
    // The text takes 85% of the box height up to 17, a limit reached at a height of 20; a box of
    // 16 gets 13.6.
    return juce::Font(std::min(0.85f * static_cast<float>(box.getHeight()), 17.0f));
}

void ALookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    label.setBounds(15, 1, box.getWidth() - 15, box.getHeight() - 2);
    label.setFont(getComboBoxFont(box));
}

void ALookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float position,
                                    float minPosition, float maxPosition, juce::Slider::SliderStyle style,
                                    juce::Slider& slider)
{
    // Only the horizontal bar style is drawn here; the others, LinearBarVertical included, go to
    // JUCE.
    if (style != juce::Slider::LinearBar)
    {
        LookAndFeel_V2::drawLinearSlider(g, x, y, width, height, position, minPosition, maxPosition, style, slider);
        return;
    }
    g.setColour(slider.findColour(juce::Slider::thumbColourId));
    // position is a pixel coordinate and not a share of the range: with x at 10 and position at 60
    // the bar is 50 wide.
    g.fillRect(x, y, static_cast<int>(position - static_cast<float>(x)), height);
}

void ALookAndFeel::drawCornerResizer(juce::Graphics& g, int w, int h, bool, bool)
{
    const float bottom = static_cast<float>(h - 2);
    const float right = static_cast<float>(w - 2);
    // Three diagonal grooves, 2, 6 and 10 pixels from the corner point. Each is a dark line with a
    // light one shifted by a pixel beside it, which gives the ridged look.
    for (const float k : {2.0f, 6.0f, 10.0f})
    {
        g.setColour(juce::Colour(0xFF555555u));
        g.drawLine(right - k, bottom, right, bottom - k);
        g.setColour(juce::Colours::lightgrey);
        g.drawLine(right - 1.0f - k, bottom, right, bottom - k - 1.0f);
    }
}

void ALookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int, int h,
                                              int titleX, int titleW, const juce::Image* icon, bool)
{
    g.fillAll(juce::Colour(0xFF111015u));
    juce::Font font = getAlertWindowFont();
    font.setHeight(20.0f);
    const int fontHeight = 20;
    int textX = titleX;
    int textW = titleW;
    // The test for the height also guards the division below against an empty image.
    if (icon != nullptr && icon->getHeight() > 0)
    {
        // The icon is scaled to a height of 20 with its proportions kept, plus 4 pixels of room:
        // 64 by 32 gives 44.
        const int iconW = icon->getWidth() * fontHeight / icon->getHeight() + 4;
        g.setOpacity(window.isActiveWindow() ? 1.0f : 0.6f);
        g.drawImageWithin(*icon, titleX, (h - fontHeight) / 2, iconW, fontHeight, juce::RectanglePlacement::centred,
                          false);
        textX = titleX * 2 + iconW;
        // The width shrinks by as much as textX moved right, so the text area still ends at titleX
        // + titleW.
        textW -= iconW + titleX;
    }
    juce::Font title = GetTextFont();
    // Changing the style makes JUCE look the typeface up again through getTypefaceForFont.
    // Font::setBold does not throw when the family has no bold, unlike SetBold in AFont. The
    // height set next replaces the large one from GetTextFont.
    title.setBold(true);
    title.setHeight(15.0f);
    g.setFont(title);
    g.setColour(juce::Colours::white);
    g.drawText(window.getName(), textX, (h - fontHeight) / 2, textW, fontHeight, juce::Justification::centredLeft,
               true);
}

// The caller owns the returned button. Button types other than close keep JUCE's look.
juce::Button* ALookAndFeel::createDocumentWindowButton(int type)
{
    if (type != juce::DocumentWindow::closeButton)
        return LookAndFeel_V3::createDocumentWindowButton(type);
    auto* button = new juce::DrawableButton("Close", juce::DrawableButton::ImageOnButtonBackground);
    // DrawableButton copies the images it is given, so the three members can serve any number of
    // windows.
    button->setImages(&mCloseNormal, &mCloseOver, &mCloseDown);
    return button;
}

void ALookAndFeel::drawTooltip(juce::Graphics&, const juce::String&, int, int)
{
    VLOG(LogChannel::kGui, CLog::kError, "A reactiver si c'est necessaire");
}

} // namespace Velquin::JuceVelquinLib
