#pragma once
// Drawing helpers of the widgets rendered with OpenGL: fixed-function OpenGL 1.x in a 2-D coordinate system
// the caller set up (usually glOrtho over the component's pixels). Point lists reserve their final size
// before they are filled. No state is kept between calls.
// Thread: the OpenGL rendering thread, with the component's context current (the point-list functions: any).
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <vector>

namespace Velquin::JuceVelquinLib::GLDraw {

using PointList = std::vector<juce::Point<float>>;
using CubicSegment = std::array<juce::Point<float>, 4>;

// n + 1 points of the arc from a0 to a1 (radians, growing towards +y); nothing when a0 >= a1.
void AppendArcPoints(PointList& points, juce::Point<float> centre, float radius, int segments, float a0, float a1);
// The closed outline of a rounded rectangle: four arcs of 15 segments and the first point again.
PointList RoundedRectOutline(juce::Rectangle<float> area, float radius);
// A ring sector as quads: colour c1 along radius r1, c2 along radius r2.
void DrawArcBand(int segments, juce::Point<float> centre, float r1, juce::Colour c1, float r2, juce::Colour c2,
                 float a0, float a1);
// The band between two polylines of the same length (at least two points), as quads.
void DrawPolylineBand(const PointList& a, juce::Colour colourA, const PointList& b, juce::Colour colourB);
// Samples each cubic 20 times, then the last end point; no segment gives no point.
void FlattenBezierSegments(const std::vector<CubicSegment>& segments, PointList& points);
// The vertices (x, y, ...) of a triangle strip drawing the polyline `width` wide; closed when its ends meet.
void ComputeOffsetPolyline(const PointList& points, float width, std::vector<float>& out);
// x and y of every point, interleaved.
void FlattenPoints(const PointList& points, std::vector<float>& out);
// Runs `draw` clipped to the polygon (x, y interleaved) by the even-odd rule, through the stencil buffer,
// which must be 0 everywhere on entry. An empty polygon draws nothing.
void DrawClippedToPolygon(const std::vector<float>& polygon, const std::function<void()>& draw);
// The texture over the whole viewport; `flip` turns it by 180 degrees.
void DrawTexturedQuad(unsigned int texture, juce::Rectangle<int> viewport, bool flip, bool clearFirst);

} // namespace Velquin::JuceVelquinLib::GLDraw
