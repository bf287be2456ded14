// How a drawable paints itself: background with gradient and shape, bevelled outline, border with dashes and
// inner shadow, and the text with its layouts. Every value is derived from the fields on each call.
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/ADrawable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace Velquin::JuceVelquinLib {

namespace {

// Hue, saturation and alpha stay as they are. The product is capped at 1, so a light colour
// brightened further stops at full brightness: 0.95 with factor 1.1 gives 1.045 and becomes 1.0.
juce::Colour ScaleBrightness(juce::Colour colour, float factor)
{
    return colour.withBrightness(std::min(1.0f, colour.getBrightness() * factor));
}

// "Not set" is one exact ARGB value, alpha included. A real colour that happens to equal kNoColour
// is therefore treated as absent.
bool IsNoColour(juce::Colour colour)
{
    return colour.getARGB() == kNoColour.getARGB();
}

// Fills the outline stroked at `thickness` with mitred joints and flat ends.
void StrokeMitred(juce::Graphics& g, const juce::Path& path, float thickness)
{
    g.strokePath(path, juce::PathStrokeType(thickness));
}

// The successive strokes of a soft edge: from the widest to the narrowest, each adds the opacity that the
// Gaussian gains between two widths, so together they fall off from the path outward.
template <typename Stroke>
void GaussianStrokes(float size, float peakAlpha, Stroke&& stroke)
{
    // The fraction is dropped, so a size between 0 and 1 still gives one stroke, at i = 0. The
    // size must not be 0 itself: the spread would be infinite, and infinity times 0 is not a
    // number. The callers here test for a size above 0 first.
    const int count = static_cast<int>(size);
    if (count < 0)
        return;
    const float spread = 2.0f / size;
    float previous = 0.0f;
    for (int i = count; i >= 0; --i)
    {
        // At the widest stroke the exponent is near -4, which gives about 0.02; at i = 0 the gain
        // is exactly 1.
        const float gain = std::exp(-(spread * static_cast<float>(i)) * (spread * static_cast<float>(i)));
        // Dividing by (1 - previous) allows for what the wider strokes already cover, since each
        // stroke is blended over them. With size 4 and peak 76 the alphas for i = 4 down to 0 are
        // 1, 7, 22, 49 and 76, so the last stroke carries the full peak.
        const int alpha = std::min(255, juce::roundToInt((gain - previous) / (1.0f - previous) * peakAlpha));
        stroke(i, static_cast<juce::uint8>(std::max(alpha, 0)));
        previous = gain;
    }
}

} // namespace

// The alpha of `colour` is the peak of the falloff, not the alpha of a single stroke. Each stroke
// is centred on the outline and i + thickness wide, so the shadow reaches about half of size plus
// thickness inward.
void DrawInnerShadow(juce::Graphics& g, const juce::Path& outline, juce::Colour colour, float size, float thickness)
{
    juce::Graphics::ScopedSaveState state(g);
    // The clip removes the outer half of each stroke, which is what makes this an inner shadow.
    // The saved state above lifts the clip again on return.
    g.reduceClipRegion(outline);
    GaussianStrokes(size, static_cast<float>(colour.getAlpha()), [&](int i, juce::uint8 alpha) {
        g.setColour(colour.withAlpha(alpha));
        g.strokePath(outline, juce::PathStrokeType(static_cast<float>(i) + thickness, juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));
    });
}

// ---- Shapes ----

juce::Path ADrawable::TabShape(juce::Rectangle<float> area, float radius, bool close) const
{
    const float x = area.getX();
    const float y = area.getY();
    const float width = area.getWidth();
    const float height = area.getHeight();
    // The radius is limited on each axis by itself, so the two curves can meet but not cross. An
    // area 20 wide and 100 high with radius 15 gets rx = 10 and ry = 15.
    const float rx = std::min(width / 2.0f, radius);
    const float ry = std::min(height / 2.0f, radius);
    juce::Path path;
    // The path runs from the bottom left up, over the top and down to the bottom right, leaving
    // both bottom corners square. The start and end points matter: they decide which side is
    // missing when the path stays open.
    path.startNewSubPath(x, y + height);
    path.lineTo(x, y + ry);
    path.cubicTo(x, y + 0.45f * ry, x + 0.45f * rx, y, x + rx, y);
    path.lineTo(x + width - rx, y);
    path.cubicTo(x + width - 0.45f * rx, y, x + width, y + 0.45f * ry, x + width, y + ry);
    path.lineTo(x + width, y + height);
    // Closed, the shape is meant for filling. Left open, it has no bottom segment, so a stroke
    // along it draws three sides only.
    if (close)
        path.closeSubPath();
    return path;
}

// A corner curves when either of its sides is flagged.
juce::Path ADrawable::OutlineShape(juce::Rectangle<float> area, float radius) const
{
    juce::Path path;
    // Both flags go into one mask, so a single side rounds two corners: with only kCornerTop set,
    // the top left and top right corners curve and the bottom ones stay square.
    const auto flagged = [this](std::int32_t a, std::int32_t b) { return (mCornerFlags & (a | b)) != 0; };
    path.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), radius, radius,
                             flagged(kCornerTop, kCornerLeft), flagged(kCornerTop, kCornerRight),
                             flagged(kCornerBottom, kCornerLeft), flagged(kCornerBottom, kCornerRight));
    return path;
}

// ---- Background and outline ----

void ADrawable::Draw(juce::Graphics& g)
{
    // The order is the stacking order: the border covers the edge of the background and the text
    // lies over both. kNoColour makes the background fall back to mBackgroundColour, and no
    // gradient is used on this path.
    DrawBackground(g, false, false, kNoColour, false);
    DrawBorder(g);
    DrawText(g, false);
}

void ADrawable::DrawBackground(juce::Graphics& g, bool pressed, bool hovered, juce::Colour colour, bool useGradient)
{
    const juce::Colour fill = IsNoColour(colour) ? mBackgroundColour : colour;
    // A fully transparent fill ends the whole method, so neither the gradient nor the bevelled
    // outline further down is drawn, even if their colours are set.
    if (fill.getAlpha() == 0)
        return;
    juce::Graphics::ScopedSaveState state(g);
    const float parentWidth = static_cast<float>(mParentWidth);
    const float parentHeight = static_cast<float>(mParentHeight);

    if (useGradient)
    {
        const float h = parentHeight * mRelHeight;
        const float w = parentWidth * mRelWidth;
        const float s = mGradientSize;
        juce::Point<float> from;
        juce::Point<float> to;
        // The gradient starts at one edge and covers the share `s` of the size: 0 runs down from
        // the top, 1 up from the bottom, 2 rightward from the left, 3 leftward from the right.
        // With h = 100 and s = 0.25, direction 1 goes from 100 to 75. Beyond the end point the
        // second colour continues.
        switch (mGradientDirection)
        {
        case 0: to = {0.0f, h * s}; break;
        case 1: from = {0.0f, h}; to = {0.0f, (1.0f - s) * h}; break;
        case 2: to = {w * s, 0.0f}; break;
        case 3: from = {w, 0.0f}; to = {(1.0f - s) * w, 0.0f}; break;
        default: break;
        }
        // Swapping the points turns the gradient round while the colours keep their order.
        if (mInvertGradientOnHover && hovered)
            std::swap(from, to);
        // With a gradient colour set, the blend ends in mBackgroundColour and `fill` has no part
        // in it. Without one, both tones come from `fill`, one tenth brighter and one tenth
        // darker.
        const bool ownColour = !IsNoColour(mGradientColour);
        const juce::Colour first = ownColour ? mGradientColour : ScaleBrightness(fill, 1.1f);
        const juce::Colour second = ownColour ? mBackgroundColour : ScaleBrightness(fill, 0.9f);
        g.setGradientFill(juce::ColourGradient(first, from, second, to, false));
    }
    else
    {
        g.setColour(fill);
    }

    // Snapped outward to physical pixels so that neighbouring drawables leave no seam.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const float px = parentWidth * mRelX * scale;
    const float py = parentHeight * mRelY * scale;
    // The origin is rounded down, and the fraction lost there is added to the size before that is
    // rounded up; otherwise the right and bottom edges could fall short. At scale 1.5, x = 10.5
    // and width 20 give px = 15.75: the area starts at physical pixel 15 and is ceil(30.75) = 31
    // wide, ending at 46, past the true edge of 45.75.
    const juce::Rectangle<float> area(std::floor(px) / scale, std::floor(py) / scale,
                                      std::ceil(parentWidth * mRelWidth * scale + px - std::floor(px)) / scale,
                                      std::ceil(parentHeight * mRelHeight * scale + py - std::floor(py)) / scale);
    const float radius = CornerRadius();
    const float thickness = GetBorderThicknessPixels();

    // These cases match those in DrawBorderPath, so fill and border share a shape. Under a visible
    // border the fill gets a larger radius, because its corners must stay within the stroke: with
    // radius 8 and thickness 2 the stroke's outer edge has radius 9 and the fill 10, so no
    // background shows outside the border.
    if (mCornerFlags == 0)
        g.fillRect(area);
    else if (!mBottomBorder)
        g.fillPath(TabShape(area, radius, true));
    else
        g.fillPath(OutlineShape(area, mBorderOn && mBorderColour.getAlpha() != 0 ? radius + thickness : radius));

    // The vertical style wins over mGradientOutlineColour and takes its light tone from the
    // background. The dark tone is 40 percent of the light one's brightness in both styles.
    if (!IsNoColour(mGradientOutlineColour) || mVerticalOutline)
    {
        const juce::Colour first = mVerticalOutline ? ScaleBrightness(mBackgroundColour, 1.3f) : mGradientOutlineColour;
        DrawGradientOutline(g, 0.0f, 0.0f, area.getWidth(), area.getHeight(), radius, first,
                            first.withBrightness(first.getBrightness() * 0.4f), pressed || mGradientDown);
    }
}

void ADrawable::DrawGradientOutline(juce::Graphics& g, float x, float y, float width, float height, float radius,
                                    juce::Colour first, juce::Colour second, bool pressed)
{
    // Exchanging the light and dark tones is what turns a raised bevel into a sunken one.
    const juce::Colour e1 = pressed ? second : first;
    const juce::Colour e2 = pressed ? first : second;
    const float t = mVerticalOutline ? 1.0f : (mBorderOn ? GetBorderThicknessPixels() : 0.0f);
    // The path is inset by half the stroke on every side, so the stroke ends at the given box.
    // With x = 0, width 100 and t = 2 it runs from 1 to 99 and paints 0 to 100.
    const float x0 = x + t / 2.0f;
    const float y0 = y + t / 2.0f;
    const float right = x0 + width - t;
    const float bottom = y0 + height - t;
    // Taking off half the stroke makes the outer edge, not the centre line, follow `radius`. The
    // other two limits keep opposite corners from overlapping in a small box.
    const float r = std::min({radius - t / 2.0f, (width - t) / 2.0f, (height - t) / 2.0f});
    const float k = 0.45f * r;

    const auto solid = [&](const juce::Path& path, juce::Colour colour) {
        g.setColour(colour);
        StrokeMitred(g, path, t);
    };
    // The gradient runs between the end points of the corner it strokes, so at each end its colour
    // equals that of the adjoining side and no step shows.
    const auto blended = [&](const juce::Path& path, juce::Colour from, juce::Point<float> a, juce::Colour to,
                             juce::Point<float> b) {
        g.setGradientFill(juce::ColourGradient(from, a, to, b, false));
        StrokeMitred(g, path, t);
    };
    const auto corner = [](juce::Point<float> start, juce::Point<float> c1, juce::Point<float> c2,
                           juce::Point<float> end) {
        juce::Path path;
        path.startNewSubPath(start);
        path.cubicTo(c1, c2, end);
        return path;
    };
    const auto line = [](juce::Point<float> start, juce::Point<float> end) {
        juce::Path path;
        path.startNewSubPath(start);
        path.lineTo(end);
        return path;
    };

    // The two-tone bevel has e1 along the top and right and e2 along the bottom and left. Only the
    // bottom right and top left corners blend, since the tone changes there; the other two belong
    // to the solid paths.
    if (!mVerticalOutline)
    {
        if (pressed)
        {
            // The band is a sliver about one pixel wide along the top and right sides. It only
            // serves as the source of the shadow and is not filled itself.
            juce::Path band;
            band.startNewSubPath(x0 + r + 1.0f, y0);
            band.lineTo(right - r, y0);
            band.cubicTo(right - k, y0, right, y0 + k, right, y0 + r);
            band.lineTo(right, bottom - r - 1.0f);
            band.lineTo(right - 1.0f, bottom - r + 2.0f);
            band.lineTo(right - 1.0f, y0 + r + 1.0f);
            band.cubicTo(right - k - 1.0f, y0 + 1.0f, right - 1.0f, y0 + k + 1.0f, right - r - 1.0f, y0 + 1.0f);
            band.lineTo(x0 + r - 2.0f, y0 + 1.0f);
            band.closeSubPath();
            // The offset throws the shadow one pixel left and down, into the drawable, which makes
            // it look pressed in. It is drawn before the strokes so that they lie on top of it.
            juce::DropShadow(juce::Colours::black.withAlpha(static_cast<juce::uint8>(0x7F)), 2, {-1, 1})
                .drawForPath(g, band);
        }
        juce::Path topRight;
        topRight.startNewSubPath(x0 + r, y0);
        topRight.lineTo(right - r, y0);
        topRight.cubicTo(right - k, y0, right, y0 + k, right, y0 + r);
        topRight.lineTo(right, bottom - r);
        solid(topRight, e1);
        blended(corner({right, bottom - r}, {right, bottom - k}, {right - k, bottom}, {right - r, bottom}), e1,
                {right, bottom - r}, e2, {right - r, bottom});
        juce::Path bottomLeft;
        bottomLeft.startNewSubPath(right - r, bottom);
        bottomLeft.lineTo(x0 + r, bottom);
        bottomLeft.cubicTo(x0 + k, bottom, x0, bottom - k, x0, bottom - r);
        bottomLeft.lineTo(x0, y0 + r);
        solid(bottomLeft, e2);
        blended(corner({x0, y0 + r}, {x0, y0 + k}, {x0 + k, y0}, {x0 + r, y0}), e2, {x0, y0 + r}, e1, {x0 + r, y0});
        return;
    }

    // The sides use `second` rather than e2, at 204 of 255 opacity. A press therefore exchanges
    // the top and bottom tones but leaves the sides as they are, and all four corners have to
    // blend into the side tone.
    const juce::Colour side = second.withAlpha(static_cast<juce::uint8>(0xCC));
    solid(line({x0 + r, y0}, {right - r, y0}), e1);
    solid(line({x0 + r, bottom}, {right - r, bottom}), e2);
    blended(corner({right - r, y0}, {right - k, y0}, {right, y0 + k}, {right, y0 + r}), e1, {right - r, y0}, side,
            {right, y0 + r});
    blended(corner({x0 + r, y0}, {x0 + k, y0}, {x0, y0 + k}, {x0, y0 + r}), e1, {x0 + r, y0}, side, {x0, y0 + r});
    solid(line({right, y0 + r}, {right, bottom - r}), side);
    solid(line({x0, y0 + r}, {x0, bottom - r}), side);
    blended(corner({right, bottom - r}, {right, bottom - k}, {right - k, bottom}, {right - r, bottom}), side,
            {right, bottom - r}, e2, {right - r, bottom});
    blended(corner({x0, bottom - r}, {x0, bottom - k}, {x0 + k, bottom}, {x0 + r, bottom}), side, {x0, bottom - r},
            e2, {x0 + r, bottom});
}

// ---- Border ----

void ADrawable::DrawBorder(juce::Graphics& g)
{
    // The empty rectangle stands for the drawable's own bounds, which DrawBorderPath then works
    // out from the relative fields.
    if (mBorderOn)
        DrawBorderPath(g, mBorderColour, GetBorderThicknessPixels(), {});
}

void ADrawable::DrawBorderPath(juce::Graphics& g, juce::Colour colour, float thickness, juce::Rectangle<float> area)
{
    juce::Graphics::ScopedSaveState state(g);
    const float parentWidth = static_cast<float>(mParentWidth);
    const float parentHeight = static_cast<float>(mParentHeight);
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        area = {parentWidth * mRelX, parentHeight * mRelY, parentWidth * mRelWidth, parentHeight * mRelHeight};
    // The stroke is centred on this rectangle, so the inset of half a thickness keeps it inside
    // the area. A border thicker than the area would give a negative size, which becomes 0: width
    // 3 with thickness 5.
    const juce::Rectangle<float> middle(area.getX() + thickness / 2.0f, area.getY() + thickness / 2.0f,
                                        std::max(area.getWidth() - thickness, 0.0f),
                                        std::max(area.getHeight() - thickness, 0.0f));
    juce::Path outline;
    // mBottomBorder counts only when some corner flag is set; with no flags the full rectangle is
    // stroked, bottom included.
    if (mCornerFlags == 0)
        outline.addRectangle(middle);
    else if (!mBottomBorder)
        outline = TabShape(middle, CornerRadius(), false);
    else
        outline = OutlineShape(middle, CornerRadius());

    // The shadow radius is a multiple of the border thickness, not a pixel count: thickness 2 with
    // radius 4 gives 8 pixels. DrawBorder has already tested mBorderOn, so the test below matters
    // for a direct call.
    const float shadow = thickness * mInnerShadowRadius;
    if (mBorderOn && shadow > 0.0f)
    {
        if (mInnerShadowKind == 1)
        {
            const auto dim = [](juce::uint8 value) { return static_cast<juce::uint8>(value * 0.8f); };
            DrawInnerShadow(g, outline,
                            juce::Colour(dim(mBackgroundColour.getRed()), dim(mBackgroundColour.getGreen()),
                                         dim(mBackgroundColour.getBlue()), static_cast<juce::uint8>(0x4C)),
                            shadow, thickness);
        }
        else if (mInnerShadowKind == 2)
        {
            const auto dim = [](juce::uint8 value) { return static_cast<juce::uint8>(value * 0.6666667f); };
            const juce::Colour c(dim(mBackgroundColour.getRed()), dim(mBackgroundColour.getGreen()),
                                 dim(mBackgroundColour.getBlue()), static_cast<juce::uint8>(0x66));
            // The clear end keeps the same red, green and blue, so only the opacity changes along
            // the gradient and the tint does not shift.
            const juce::Colour clear = c.withAlpha(static_cast<juce::uint8>(0));
            const float ax = area.getX();
            const float ay = area.getY();
            const float aw = area.getWidth();
            const float ah = area.getHeight();
            const auto quad = [](juce::Point<float> a, juce::Point<float> b, juce::Point<float> c2,
                                 juce::Point<float> d) {
                juce::Path path;
                path.addQuadrilateral(a.x, a.y, b.x, b.y, c2.x, c2.y, d.x, d.y);
                return path;
            };
            // One gradient serves two opposite sides: full colour at both edges, clear in between.
            // With a height of 100 and a shadow of 8 the clear stops lie at 0.08 and 0.92.
            juce::ColourGradient vertical(c, ax, ay, c, ax, ay + ah, false);
            vertical.addColour(std::min(shadow / ah, 1.0f), clear);
            vertical.addColour(1.0f - std::min(shadow / ah, 1.0f), clear);
            g.setGradientFill(vertical);
            // Each side is a trapezoid with its long edge on the border and its ends slanting
            // inward. The four meet along the corner diagonals instead of overlapping, which would
            // darken the corners because the colour is translucent.
            g.fillPath(quad({ax, ay}, {ax + aw, ay}, {ax + aw - shadow, ay + shadow}, {ax + shadow, ay + shadow}));
            g.fillPath(quad({ax, ay + ah}, {ax + aw, ay + ah}, {ax + aw - shadow, ay + ah - shadow},
                            {ax + shadow, ay + ah - shadow}));
            juce::ColourGradient horizontal(c, ax, ay, c, ax + aw, ay, false);
            horizontal.addColour(shadow / aw, clear);
            horizontal.addColour(1.0f - shadow / aw, clear);
            g.setGradientFill(horizontal);
            g.fillPath(quad({ax, ay}, {ax, ay + ah}, {ax + shadow, ay + ah - shadow}, {ax + shadow, ay + shadow}));
            g.fillPath(quad({ax + aw, ay}, {ax + aw, ay + ah}, {ax + aw - shadow, ay + ah - shadow},
                            {ax + aw - shadow, ay + shadow}));
        }
        else
        {
            DrawInnerShadow(g, outline, juce::Colours::black.withAlpha(static_cast<juce::uint8>(0x4C)), shadow,
                            thickness);
        }
    }

    // The shadow code leaves its own colour or gradient set, so the border colour is set only now.
    // Stroking last also puts the border over its shadow.
    g.setColour(colour);
    const juce::PathStrokeType stroke(thickness);
    // A dash of 0 pixels would never end the dashing: such a border is drawn solid.
    const float dash = GetDashLengthPixels();
    if (dash > 0.0f)
    {
        const float lengths[2] = {dash, dash};
        juce::Path dashed;
        // The result is already the outline of the stroked dashes, hence it is filled and not
        // stroked again. Dashes and gaps have equal length.
        stroke.createDashedStroke(dashed, outline, lengths, 2);
        g.fillPath(dashed);
    }
    else
    {
        g.strokePath(outline, stroke);
    }
}

// ---- Text ----

juce::Rectangle<int> ADrawable::TextBox() const
{
    const float parentWidth = static_cast<float>(mParentWidth);
    const float parentHeight = static_cast<float>(mParentHeight);
    // The offsets are fractions of the parent, but the sizes are fractions of the drawable itself.
    // A size of 0 or less means the rest after the offset. With a parent width of 400, mRelX 0.25,
    // mRelWidth 0.5 and an offset of 0.125, x is 150 and the width 200 - 50 = 150; a size of 0.5
    // would give 100.
    const int x = static_cast<int>((mTextBox[0] + mRelX) * parentWidth);
    const int y = static_cast<int>((mTextBox[1] + mRelY) * parentHeight);
    const int width = static_cast<int>(mTextBox[2] > 0.0f ? mTextBox[2] * parentWidth * mRelWidth
                                                          : parentWidth * mRelWidth - parentWidth * mTextBox[0]);
    const int height = static_cast<int>(mTextBox[3] > 0.0f ? mTextBox[3] * parentHeight * mRelHeight
                                                           : parentHeight * mRelHeight - parentHeight * mTextBox[1]);
    return {x, y, width, height};
}

// Wraps the text at `width` around a baseline of 0 and returns the vertical shift that brings it
// into the box. The glyphs are not moved, so a caller must apply the returned value when drawing
// or measuring.
float ADrawable::LayoutMultilineText(juce::GlyphArrangement& glyphs, const juce::String& text, float x, float y,
                                     float width, float height, bool useEllipsis) const
{
    const juce::Font font = GetEffectiveFont();
    glyphs.addJustifiedText(font, text, x, 0.0f, width, juce::Justification(mJustification));

    if (useEllipsis && glyphs.getNumGlyphs() > 0)
    {
        const float limit = glyphs.getGlyph(0).getTop() + height;
        int first = -1;
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
            if (glyphs.getGlyph(i).getBottom() > limit)
            {
                first = i;
                break;
            }
        // With first at 0 not even the first line fits, and with -1 everything does; in both cases
        // the text is left whole.
        if (first > 0)
        {
            // The dots must start left of this point to end inside the box. If the last fitting
            // glyph is too far right, the search goes back to a space that leaves room and drops
            // it, so the cut falls between words. If there is none, the text stays uncut.
            const float cut = x + width - std::ceil(font.getStringWidthFloat("..."));
            int last = -1;
            if (glyphs.getGlyph(first - 1).getRight() < cut)
                last = first - 1;
            else
                for (int i = first - 1; i >= 0; --i)
                    if (glyphs.getGlyph(i).isWhitespace() && glyphs.getGlyph(i).getRight() < cut)
                    {
                        last = i - 1;
                        break;
                    }
            if (last > 0)
            {
                // A copy is taken because getGlyph refers into the array that the next call
                // shortens.
                const juce::PositionedGlyph kept = glyphs.getGlyph(last);
                glyphs.removeRangeOfGlyphs(last + 1, -1);
                glyphs.addCurtailedLineOfText(font, "...", kept.getRight(), kept.getBaselineY(), 1.0e10f, false);
            }
        }
    }

    const juce::Rectangle<float> box = glyphs.getBoundingBox(0, -1, true);
    float dy = y - box.getY();
    // Both heights are cut to whole pixels first. A box of 50 with text 31.6 high leaves 19:
    // bottom alignment adds 19, centring 9. Text taller than the box gives a negative value and
    // moves up.
    const int spare = static_cast<int>(height) - static_cast<int>(box.getHeight());
    if ((mJustification & juce::Justification::bottom) != 0)
        dy += static_cast<float>(spare);
    else if ((mJustification & juce::Justification::verticallyCentred) != 0)
        dy += static_cast<float>(spare / 2);
    return dy;
}

juce::Rectangle<float> ADrawable::GetTextBounds() const
{
    const juce::Rectangle<int> box = TextBox();
    juce::GlyphArrangement glyphs;
    const float dy = LayoutMultilineText(glyphs, juce::String::fromUTF8(mText.c_str()), box.getX(), box.getY(),
                                         box.getWidth(), box.getHeight(), false);
    // The layout only reports its shift, so the measured box is moved here to where the glyphs
    // would be drawn.
    return glyphs.getBoundingBox(0, -1, true).translated(0.0f, dy);
}

std::string ADrawable::CasedText() const
{
    std::string bytes = mText;
    if (mUpperCase == 1)
        for (char& c : bytes)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return bytes;
}

juce::String ADrawable::GetDrawnLine() const
{
    std::string bytes = CasedText();
    // Only trailing breaks go: "On\r\n" becomes "On", while a break inside the text stays. Working
    // on bytes is sound here, as neither character occurs inside a multi-byte UTF-8 sequence.
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r'))
        bytes.pop_back();
    return juce::String::fromUTF8(bytes.c_str());
}

void ADrawable::DrawText(juce::Graphics& g, bool useEllipsis)
{
    if (mText.empty() || !mTextDisplayed)
        return;
    juce::Graphics::ScopedSaveState state(g);
    const juce::Font font = GetEffectiveFont();
    g.setColour(mTextColour);
    g.setFont(font);

    const juce::String text = juce::String::fromUTF8(CasedText().c_str());

    const juce::Rectangle<int> box = TextBox();
    const float tx = static_cast<float>(box.getX());
    const float ty = static_cast<float>(box.getY());
    const float tw = static_cast<float>(box.getWidth());
    const float th = static_cast<float>(box.getHeight());
    // The rotation is put on the graphics context, so the branches below lay out their text as if
    // it were upright. The angle is in radians; style 1 turns about the top left of the text box,
    // other styles about its centre. The saved state undoes it.
    if (mTextRotation != 0.0f)
    {
        const juce::Point<int> pivot = mTextRotationStyle == 1
                                           ? box.getPosition()
                                           : juce::Point<int>(box.getX() + box.getWidth() / 2,
                                                              box.getY() + box.getHeight() / 2);
        g.addTransform(juce::AffineTransform::rotation(mTextRotation, static_cast<float>(pivot.x),
                                                       static_cast<float>(pivot.y)));
    }

    const juce::Justification justification(mJustification);
    const auto fitted = [&](juce::GlyphArrangement& glyphs, const juce::Font& withFont) {
        glyphs.addFittedText(withFont, text, tx, ty, tw, th, justification, mFittedMaxLines,
                             mFittedHorizontalSqueeze);
    };

    // The first matching mode wins: multi-line, fitted, glow, then plain. Glow therefore has no
    // effect on multi-line or fitted text, and `useEllipsis` counts only for the first and last
    // mode.
    if (mMultiLine)
    {
        juce::GlyphArrangement glyphs;
        const float dy = LayoutMultilineText(glyphs, text, tx, ty, tw, th, useEllipsis);
        glyphs.draw(g, juce::AffineTransform::translation(0.0f, dy));
    }
    else if (mFitted)
    {
        juce::GlyphArrangement glyphs;
        juce::Font working = font;
        fitted(glyphs, working);
        for (;;)
        {
            // Lines are counted as distinct glyph tops in whole pixels. While there are more than
            // mFittedMaxLines, the font shrinks by 0.1 and the text is laid out anew. The floor of
            // 8 ends the loop even if the limit cannot be met, as with a maximum of 0 lines.
            std::set<int> lines;
            for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
                lines.insert(static_cast<int>(glyphs.getGlyph(i).getTop()));
            if (static_cast<int>(lines.size()) <= mFittedMaxLines || working.getHeight() <= 8.0f)
                break;
            working.setHeight(working.getHeight() - 0.1f);
            // The layout call appends, so without clearing, the glyphs of the larger attempt would
            // remain and be counted.
            glyphs.clear();
            fitted(glyphs, working);
        }
        glyphs.draw(g);
    }
    // A box of no height has no falloff to spread the glow over: the text is drawn plain.
    else if (mTextGlow && mTextColour.getAlpha() != 0 && th > 0.0f)
    {
        juce::GlyphArrangement glyphs;
        fitted(glyphs, font);
        juce::Path outline;
        glyphs.createPath(outline);
        // The glow spreads over half the box height with a faint peak of 17 out of 255. A box 20
        // high gives 11 strokes, from 11 pixels wide down to 1, and the text is then filled over
        // them in its full colour.
        GaussianStrokes(th * 0.5f, 17.0f, [&](int i, juce::uint8 alpha) {
            g.setColour(mTextColour.withAlpha(alpha));
            g.strokePath(outline, juce::PathStrokeType(static_cast<float>(i) + 1.0f, juce::PathStrokeType::curved,
                                                       juce::PathStrokeType::rounded));
        });
        g.setColour(mTextColour);
        g.fillPath(outline);
    }
    else
    {
        g.drawText(GetDrawnLine(), box, justification, useEllipsis);
    }
}

// ---- Skins ----

void ADrawable::ApplySkin(const std::string& skin)
{
    // A drawable without a named colour style keeps its text colour when the skin changes.
    if (mTextColourStyle.empty())
        return;
    SetForegroundColour(AColour::Instance().GetSkinColour(skin, mTextColourStyle));
}

} // namespace Velquin::JuceVelquinLib
