/*
 * Builds point lists for arcs, rounded rectangles, Bezier curves and thick polylines, and draws
 * bands, stencil-clipped content and textured quads with fixed-function OpenGL. The geometry
 * functions make no OpenGL calls; the drawing ones need a current context that still offers
 * immediate mode and client arrays. Outlines pass between the two halves either as point lists or
 * as flat x, y float arrays, the form the stencil clip reads.
 */
#include "jucevelquinlib/src/GLDraw.h"

#include <juce_opengl/juce_opengl.h>

#include <cmath>

namespace Velquin::JuceVelquinLib::GLDraw {

using namespace juce::gl;
using Point = juce::Point<float>;

namespace {

constexpr float kPi = juce::MathConstants<float>::pi;

void SetColour(juce::Colour colour)
{
    glColor4f(colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), colour.getFloatAlpha());
}

void Vertex(Point p)
{
    glVertex2f(p.x, p.y);
}

// A zero vector comes back unchanged instead of being divided by zero, so coincident points yield
// a zero direction.
Point Unit(Point p)
{
    const float length = std::hypot(p.x, p.y);
    return length > 0.0f ? p / length : p;
}

// A quarter turn that keeps the length: (1, 0) becomes (0, 1).
Point Normal(Point direction)
{
    return {-direction.y, direction.x};
}

// Quads between two point lists of the same length.
void Band(const PointList& a, juce::Colour colourA, const PointList& b, juce::Colour colourB)
{
    glBegin(GL_QUADS);
    // The bound looks at the first list alone, so the second must be at least as long. Each quad
    // walks along a and back along b; another vertex order would make it cross itself.
    for (std::size_t i = 0; i + 1 < a.size(); ++i)
    {
        SetColour(colourA);
        Vertex(a[i]);
        Vertex(a[i + 1]);
        SetColour(colourB);
        Vertex(b[i + 1]);
        Vertex(b[i]);
    }
    glEnd();
}

} // namespace

// Adds to the list without clearing it, so several arcs can be chained. An empty or reversed angle
// range adds nothing. The segment count must be at least 1 because the angle step divides by it.
void AppendArcPoints(PointList& points, Point centre, float radius, int segments, float a0, float a1)
{
    points.reserve(points.size() + static_cast<std::size_t>(segments) + 1);
    if (a0 >= a1)
        return;
    // Both ends are included, so 15 segments give 16 points.
    for (int i = 0; i <= segments; ++i)
    {
        const float angle = a0 + static_cast<float>(i) * (a1 - a0) / static_cast<float>(segments);
        points.emplace_back(centre.x + std::cos(angle) * radius, centre.y + std::sin(angle) * radius);
    }
}

// Four arcs of 16 points plus the closing point make 65. With y pointing down, the arcs run from
// the left end of the top-left corner through top right, bottom right and bottom left. The radius
// should not exceed half the shorter side, or the arcs overlap.
PointList RoundedRectOutline(juce::Rectangle<float> area, float r)
{
    const float x = area.getX();
    const float y = area.getY();
    const float w = area.getWidth();
    const float h = area.getHeight();
    PointList points;
    points.reserve(65);
    AppendArcPoints(points, {x + r, y + r}, r, 15, kPi, 1.5f * kPi);
    AppendArcPoints(points, {x + w - r, y + r}, r, 15, 1.5f * kPi, 2.0f * kPi);
    AppendArcPoints(points, {x + w - r, y + h - r}, r, 15, 0.0f, 0.5f * kPi);
    AppendArcPoints(points, {x + r, y + h - r}, r, 15, 0.5f * kPi, kPi);
    points.emplace_back(x, y + r);
    return points;
}

// Sampling both radii with the same segments and angles keeps the two lists equal in length, as
// Band needs; the colour blends from one radius to the other.
void DrawArcBand(int segments, Point centre, float r1, juce::Colour c1, float r2, juce::Colour c2, float a0, float a1)
{
    PointList inner;
    PointList outer;
    AppendArcPoints(inner, centre, r1, segments, a0, a1);
    AppendArcPoints(outer, centre, r2, segments, a0, a1);
    Band(inner, c1, outer, c2);
}

void DrawPolylineBand(const PointList& a, juce::Colour colourA, const PointList& b, juce::Colour colourB)
{
    if (a.size() != b.size() || a.size() < 2)
        return;
    Band(a, colourA, b, colourB);
}

void FlattenBezierSegments(const std::vector<CubicSegment>& segments, PointList& points)
{
    points.clear();
    // Nothing to sample: an empty list, not the end point of a segment that is not there.
    if (segments.empty())
        return;
    points.reserve(segments.size() * 20 + 1);
    // The loop stops short of t = 1, so a segment's end point comes from the start of the next
    // one. Segments are therefore expected to join; a gap would be bridged by a straight piece.
    for (const CubicSegment& s : segments)
        for (float t = 0.0f; t < 1.0f; t += 0.05f)
        {
            // Bernstein weights, which sum to 1: at t = 0.5 they are 0.125, 0.375, 0.375 and
            // 0.125.
            const float u = 1.0f - t;
            points.push_back(s[0] * (u * u * u) + s[1] * (3.0f * t * u * u) + s[2] * (3.0f * t * t * u) +
                             s[3] * (t * t * t));
        }
    points.push_back(segments.back()[3]);
}

// Turns a centre line into the two edges of a stroke, as x, y pairs in triangle strip order. A
// segment gives four vertices, left and right at its start and its end, plus three more when it
// begins with a bevel, hence at most 14 floats. Fewer than two points leave the output empty.
void ComputeOffsetPolyline(const PointList& input, float width, std::vector<float>& out)
{
    out.clear();
    if (input.size() < 2)
        return;
    const float h = width / 2.0f;
    PointList p = input;
    // End points closer than 0.0001 count as a ring, which then gets real neighbours across the
    // seam and is mitred there like any other joint.
    const bool closed = p.size() >= 3 && p.front().getDistanceFrom(p.back()) < 1e-4f;
    if (closed)
    {
        p.back() = p.front();
        const Point second = p[1];
        const Point third = p[2];
        // Taken before the list grows, since the same index would name a different point
        // afterwards.
        const Point beforeLast = p[p.size() - 2];
        p.push_back(second);
        p.push_back(third);
        p.insert(p.begin(), beforeLast);
    }
    else
    {
        // An open line gets a mirrored point beyond each end, so the end directions continue
        // straight and the caps are cut square: (10, 0) and (20, 0) gain (0, 0) in front.
        p.insert(p.begin(), p[0] * 2.0f - p[1]);
        p.push_back(p.back() * 2.0f - p[p.size() - 2]);
    }
    // Segments run from p[i] to p[i + 1] for i in 1 .. size - 3; a closed ring also repeats its first one,
    // which the appended points already give.
    out.reserve((p.size() - 3) * 14);
    const auto emit = [&out](Point v) {
        out.push_back(v.x);
        out.push_back(v.y);
    };
    // The offset at the joint between directions `in` and `through`; a sharp turn emits its bevel first.
    const auto joint = [&](Point at, Point in, Point through, Point normal, bool bevel) {
        // Turns up to about 139 degrees are mitred. Dividing by the projection on the normal keeps
        // the edges h away from the centre line: a right angle gives a miter of 1.41 h, and the
        // limit keeps it below about 2.83 h.
        if (in.x * through.x + in.y * through.y >= -0.75f)
        {
            const Point miter = Unit(Normal(Unit(in + through)));
            return miter * (h / (miter.x * normal.x + miter.y * normal.y));
        }
        // Just the start of a segment asks for the bevel; the end of the one before passes false,
        // so a joint is filled once.
        if (bevel)
        {
            const Point m = Normal(in);
            // The sign of the cross product tells which way the line turns, and so which side is
            // the outer one with the wedge to fill.
            if (in.x * through.y - in.y * through.x < 0.0f)
            {
                emit(at + m * h);
                emit(at + normal * h);
            }
            else
            {
                emit(at - normal * h);
                emit(at - m * h);
            }
            emit(at);
        }
        return normal * h;
    };
    for (std::size_t i = 1; i + 2 < p.size(); ++i)
    {
        const Point d01 = Unit(p[i] - p[i - 1]);
        const Point d12 = Unit(p[i + 1] - p[i]);
        const Point d23 = Unit(p[i + 2] - p[i + 1]);
        const Point n = Normal(d12);
        const Point o1 = joint(p[i], d01, d12, n, true);
        const Point o2 = joint(p[i + 1], d12, d23, n, false);
        emit(p[i] + o1);
        emit(p[i] - o1);
        emit(p[i + 1] + o2);
        emit(p[i + 1] - o2);
    }
}

void FlattenPoints(const PointList& points, std::vector<float>& out)
{
    out.resize(points.size() * 2);
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        out[2 * i] = points[i].x;
        out[2 * i + 1] = points[i].y;
    }
}

// Expects a stencil buffer that is zero on entry, and no bound array buffer, because the vertex
// pointer is a client address. With fewer than two floats the callback is not called at all.
void DrawClippedToPolygon(const std::vector<float>& polygon, const std::function<void()>& draw)
{
    if (polygon.size() < 2)
        return;
    glEnable(GL_STENCIL_TEST);
    glClearStencil(0);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // Every fragment fails the test, so the fan changes just the stencil. Each covering triangle
    // inverts the pixel: covered once it is set, covered twice it is back to 0, which gives
    // concave outlines the right shape.
    glStencilFunc(GL_NEVER, 0, 1);
    glStencilOp(GL_INVERT, GL_INVERT, GL_INVERT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, polygon.data());
    glDrawArrays(GL_TRIANGLE_FAN, 0, static_cast<GLsizei>(polygon.size() / 2));
    glDisableClientState(GL_VERTEX_ARRAY);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, 1, 1);
    // Zeroing on each outcome lets a pixel be painted once; where the callback's shapes overlap,
    // the first one drawn stays.
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    draw();
    glDisable(GL_STENCIL_TEST);
    // Leaves the stencil at zero for the next clip.
    glClear(GL_STENCIL_BUFFER_BIT);
}

void DrawTexturedQuad(unsigned int texture, juce::Rectangle<int> viewport, bool flip, bool clearFirst)
{
    const auto width = static_cast<GLdouble>(viewport.getWidth());
    const auto height = static_cast<GLdouble>(viewport.getHeight());
    // Multiplies the current matrix instead of replacing it, so the caller has to load the
    // identity first. The viewport's position is not used, just its size.
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (clearFirst)
        glClear(GL_COLOR_BUFFER_BIT);
    // Both texture axes use the same pair, so flipping turns the picture by 180 degrees rather
    // than mirroring it.
    const float s0 = flip ? 1.0f : 0.0f;
    const float s1 = flip ? 0.0f : 1.0f;
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    glBegin(GL_QUADS);
    glTexCoord2f(s0, s0);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(s0, s1);
    glVertex2f(0.0f, h);
    glTexCoord2f(s1, s1);
    glVertex2f(w, h);
    glTexCoord2f(s1, s0);
    glVertex2f(w, 0.0f);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}

} // namespace Velquin::JuceVelquinLib::GLDraw
