// OpenGL drawing helpers: the point lists as tables, and the drawing on a real context under Xvfb, read back.
#include "GLTestSupport.h"
#include "basictools/Sanitizers.h"
#include "platform/tests/MessageLoop.h"

#include "jucevelquinlib/src/GLDraw.h"

#include <gtest/gtest.h>
#include <juce_opengl/juce_opengl.h>

#if defined(VELQUIN_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

#include <atomic>
#include <cmath>
#include <cstdlib>

namespace Velquin::JuceVelquinLib {
namespace {

using GLDraw::PointList;
using Point = juce::Point<float>;
constexpr float kPi = juce::MathConstants<float>::pi;

void ExpectNear(Point actual, Point expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

TEST(GLDrawPoints, Arcs)
{
    PointList none;
    // Equal start and end angles make an empty arc, which appends no point, not even the start.
    GLDraw::AppendArcPoints(none, {0, 0}, 5.0f, 15, 1.0f, 1.0f);
    EXPECT_TRUE(none.empty());
    // The list starts with a point of its own to show that the arc is appended: 15 steps make 16
    // points, and 1 + 16 = 17.
    PointList quarter{{9.0f, 9.0f}};
    GLDraw::AppendArcPoints(quarter, {10.0f, 20.0f}, 5.0f, 15, 0.0f, kPi / 2.0f);
    ASSERT_EQ(quarter.size(), 17u);
    // Angles run from +x towards +y: angle 0 lies at (10 + 5, 20) and a quarter turn at (10, 20 +
    // 5).
    ExpectNear(quarter[1], {15.0f, 20.0f}, "first at a0");
    ExpectNear(quarter[16], {10.0f, 25.0f}, "last at a1, towards +y");

    // Four corner arcs of 16 points plus the repeated first point make 65. Index 16 is therefore
    // the start of the second arc, one radius short of the right edge at x = 100 - 10.
    const PointList outline = GLDraw::RoundedRectOutline({0.0f, 0.0f, 100.0f, 50.0f}, 10.0f);
    ASSERT_EQ(outline.size(), 65u);
    ExpectNear(outline.front(), {0.0f, 10.0f}, "starts on the left edge");
    ExpectNear(outline.back(), outline.front(), "closes");
    ExpectNear(outline[16], {90.0f, 0.0f}, "second arc on the top edge");
}

TEST(GLDrawPoints, BezierSegments)
{
    // The leftover point must vanish: unlike AppendArcPoints, flattening replaces the content of
    // the list, even when there are no segments.
    PointList points{{1.0f, 1.0f}};
    GLDraw::FlattenBezierSegments({}, points);
    EXPECT_TRUE(points.empty()) << "no segment: no point";
    const GLDraw::CubicSegment line{Point{0, 0}, Point{10, 0}, Point{20, 0}, Point{30, 0}};
    const GLDraw::CubicSegment up{Point{30, 0}, Point{30, 10}, Point{30, 20}, Point{30, 30}};
    GLDraw::FlattenBezierSegments({line, up}, points);
    // Each segment gives 20 points and the final end point is added once, so 2 * 20 + 1 = 41 and
    // the shared joint at index 20 is not doubled. Index 10 is t = 0.5: (0 + 3 * 10 + 3 * 20 + 30)
    // / 8 = 15.
    ASSERT_EQ(points.size(), 41u);
    ExpectNear(points[0], {0, 0}, "t = 0");
    ExpectNear(points[10], {15.0f, 0.0f}, "t = 0.5");
    ExpectNear(points[20], {30, 0}, "second segment starts");
    ExpectNear(points[40], {30, 30}, "the last end point");
}

TEST(GLDrawPoints, OffsetPolylines)
{
    // The expected values are x, y pairs of a triangle strip, alternating between the two sides.
    // Width 2 puts each side 1 from the line. Each segment emits four vertices, or 8 floats, so
    // the right angle has 16 and repeats its miter points (9, 1) and (11, -1) for the second
    // segment.
    struct Case
    {
        const char* name;
        PointList points;
        std::vector<float> expected;
    } cases[] = {
        {"single point", {{0, 0}}, {}},
        {"straight", {{0, 0}, {10, 0}}, {0, 1, 0, -1, 10, 1, 10, -1}},
        {"right angle: miter shared by both segments",
         {{0, 0}, {10, 0}, {10, 10}},
         {0, 1, 0, -1, 9, 1, 11, -1, 9, 1, 11, -1, 9, 10, 11, 10}},
        {"turning back: a bevel first",
         {{0, 0}, {10, 0}, {0, 0.5f}},
         {}},
    };
    for (const Case& c : cases)
    {
        std::vector<float> out;
        GLDraw::ComputeOffsetPolyline(c.points, 2.0f, out);
        // The sharp turn is recognised by its name because its expected list is empty. Only the
        // vertex count and the pivot are checked: floats 8 to 13 are the bevel, whose third
        // vertex, at 12 and 13, is the turning point (10, 0).
        if (std::string(c.name).rfind("turning", 0) == 0)
        {
            // Segment one, then three bevel vertices ending on the turning point, then segment two.
            ASSERT_EQ(out.size(), 8u + 6u + 8u) << c.name;
            EXPECT_FLOAT_EQ(out[12], 10.0f);
            EXPECT_FLOAT_EQ(out[13], 0.0f);
            continue;
        }
        ASSERT_EQ(out.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-4f) << c.name << " at " << i;
    }
    // The first and last points coincide, which marks a closed ring. The first side is emitted
    // again at the end, so the floats from 32 on must equal those from 0 on and the strip closes
    // without a gap.
    std::vector<float> ring;
    GLDraw::ComputeOffsetPolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 2.0f, ring);
    ASSERT_EQ(ring.size(), 5u * 8u) << "four sides and the first once more";
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(ring[static_cast<std::size_t>(i)], ring[static_cast<std::size_t>(32 + i)], 1e-4f);

    std::vector<float> flat;
    GLDraw::FlattenPoints({{1, 2}, {3, 4}}, flat);
    EXPECT_EQ(flat, (std::vector<float>{1, 2, 3, 4}));
}

// ---- On a real context ----

using namespace juce::gl;

constexpr int kSize = 64;

// JUCE calls renderOpenGL on its own rendering thread, while the test waits on the message thread.
// One frame is drawn and read back into the two arrays, and mDone is set last, so a reader that
// has seen it true may use them. Later frames return at once and cannot overwrite the result.
class Painter : public juce::OpenGLRenderer
{
public:
    void newOpenGLContextCreated() override {}
    void openGLContextClosing() override {}
    void renderOpenGL() override
    {
        if (mDone.load())
            return;
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // One unit equals one pixel with y upwards, matching glReadPixels, so the coordinates
        // below can be compared directly with those passed to At. The mapping sits on the
        // modelview matrix.
        glOrtho(0, kSize, 0, kSize, -1, 1);
        // Without blending the drawn colours replace the background, so the test can compare exact
        // values.
        glDisable(GL_BLEND);
        glClearColor(0, 0, 0, 1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

        // Bottom left: an arc band from red (radius 6) to red (radius 14) over a quarter turn.
        GLDraw::DrawArcBand(16, {0, 0}, 6.0f, juce::Colours::red, 14.0f, juce::Colours::red, 0.0f, kPi / 2.0f);
        // Bottom right: a polyline band, green.
        GLDraw::DrawPolylineBand({{40, 2}, {60, 2}}, juce::Colours::lime, {{40, 12}, {60, 12}}, juce::Colours::lime);
        // One point against two: lists of different lengths must leave this area black, which is
        // checked at (50, 25).
        GLDraw::DrawPolylineBand({{40, 20}}, juce::Colours::lime, {{40, 30}, {60, 30}}, juce::Colours::lime);
        // Top left: a thick polyline, blue, 4 wide along y = 50 from x 2 to 28.
        std::vector<float> strip;
        // Width 4 around y = 50 covers y 48 to 52, so rows 49 and 51 are blue and row 53 stays
        // black.
        GLDraw::ComputeOffsetPolyline({{2, 50}, {28, 50}}, 4.0f, strip);
        glColor4f(0, 0, 1, 1);
        glEnableClientState(GL_VERTEX_ARRAY);
        // OpenGL reads the vertices from this memory during glDrawArrays, so the vector must stay
        // alive and unchanged until then.
        glVertexPointer(2, GL_FLOAT, 0, strip.data());
        glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(strip.size() / 2));
        glDisableClientState(GL_VERTEX_ARRAY);
        // Top right: white clipped to a triangle.
        const std::vector<float> triangle{36, 36, 62, 36, 36, 62};
        GLDraw::DrawClippedToPolygon(triangle, [] {
            glColor4f(1, 1, 1, 1);
            glBegin(GL_QUADS);
            glVertex2f(34, 34);
            glVertex2f(64, 34);
            glVertex2f(64, 64);
            glVertex2f(34, 64);
            glEnd();
        });
        // The member starts as true and is cleared only here, so the final check also fails if
        // this step never ran. With an empty polygon the callback must not be called at all.
        mCalled = false;
        GLDraw::DrawClippedToPolygon({}, [this] { mCalled = true; });

        // Read now, because the textured quad further down covers the whole viewport.
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, mPixels.data());

        // A 2 by 1 texture (red, green) over the whole viewport, flipped: green on the left.
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        const unsigned char texels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
        // The default minifying filter needs mipmaps, and without them this one-level texture
        // would be incomplete. Nearest filtering also keeps the two halves pure red and pure
        // green.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glColor4f(1, 1, 1, 1);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        // Removes the pixel mapping set up above before the quad is drawn.
        glLoadIdentity();
        GLDraw::DrawTexturedQuad(texture, {0, 0, kSize, kSize}, true, true);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, mTextured.data());
        glDeleteTextures(1, &texture);
        mDone.store(true);
    }

    // Red, green, blue of a pixel, y up.
    static std::array<int, 3> At(const std::array<unsigned char, kSize * kSize * 4>& pixels, int x, int y)
    {
        // Rows are stored from the bottom with four bytes per pixel, so (7, 7) starts at byte (7 *
        // 64 + 7) * 4 = 1820.
        const std::size_t i = static_cast<std::size_t>((y * kSize + x) * 4);
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    std::array<unsigned char, kSize * kSize * 4> mPixels{};
    std::array<unsigned char, kSize * kSize * 4> mTextured{};
    bool mCalled = true;
    std::atomic<bool> mDone{false};
};

TEST(GLDraw, DrawsTheExpectedPixelsOnARealContext)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display (the test command runs under Xvfb)";
    juce::Component window;
    window.setBounds(0, 0, kSize, kSize);
    window.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    window.setVisible(true);
    // The painter is declared before the context, which keeps a pointer to it, and is therefore
    // destroyed after it.
    Painter painter;
    juce::OpenGLContext openGL;
    // The last argument requests 8 stencil bits, matching the stencil clear in the frame.
    juce::OpenGLPixelFormat format(8, 8, 16, 8);
    openGL.setPixelFormat(format);
    openGL.setRenderer(&painter);
    openGL.setContinuousRepainting(false);
    {
#if defined(VELQUIN_ASAN)
        __lsan::ScopedDisabler knownLeak; // JUCE's X11 context never frees its visual information
#endif
        openGL.attachTo(window);
    }
    // With continuous repainting off, a frame has to be requested. The message loop runs between
    // requests, for at most 200 waits of 50 ms, or about 10 seconds.
    for (int attempt = 0; attempt < 200 && !painter.mDone.load(); ++attempt)
    {
        openGL.triggerRepaint();
        VelquinTest::DispatchUntil([&painter] { return painter.mDone.load(); }, std::chrono::milliseconds(50));
    }
    // Only libraries loaded at this moment can be found and pinned, so this comes while the
    // context is still attached.
    Testing::KeepGraphicsDriversLoaded();
    // Detached before the assertion, which may leave the test early, so rendering has ended by
    // then in either case.
    openGL.detach();
    ASSERT_TRUE(painter.mDone.load()) << "no frame was rendered";

    using Rgb = std::array<int, 3>;
    const Rgb black{0, 0, 0}, red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
    const auto& p = painter.mPixels;
    // Measured to pixel centres, (7, 7) is about 10.6 from the origin, between the radii 6 and 14.
    // (2, 2) is about 3.5 away and (13, 13) about 19.1.
    EXPECT_EQ(Painter::At(p, 7, 7), red) << "inside the band";
    EXPECT_EQ(Painter::At(p, 2, 2), black) << "inside the inner radius";
    EXPECT_EQ(Painter::At(p, 13, 13), black) << "outside the outer radius";
    EXPECT_EQ(Painter::At(p, 50, 7), green);
    EXPECT_EQ(Painter::At(p, 50, 25), black) << "bands of different lengths draw nothing";
    EXPECT_EQ(Painter::At(p, 15, 49), blue);
    EXPECT_EQ(Painter::At(p, 15, 51), blue);
    EXPECT_EQ(Painter::At(p, 15, 53), black) << "the strip is 4 wide";
    EXPECT_EQ(Painter::At(p, 40, 40), white) << "inside the triangle";
    EXPECT_EQ(Painter::At(p, 60, 60), black) << "clipped away";
    EXPECT_FALSE(painter.mCalled) << "an empty polygon draws nothing";
    EXPECT_EQ(Painter::At(painter.mTextured, 10, 30), green) << "flipped";
    EXPECT_EQ(Painter::At(painter.mTextured, 54, 30), red) << "flipped";
}

} // namespace
} // namespace Velquin::JuceVelquinLib
