// The render context on a real OpenGL context: shader programs and nested scissor and viewport rectangles,
// read back from OpenGL on JUCE's rendering thread.
#include "GLTestSupport.h"
#include "basictools/Sanitizers.h"
#include "platform/tests/MessageLoop.h"
#include "jucevelquinlib/src/DeclarativeUI/OpenGLRenderContext.h"

#include <gtest/gtest.h>

#if defined(VELQUIN_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

#include <array>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::DeclarativeUI {
namespace {

using namespace juce::gl;
using Rect = juce::Rectangle<int>;

struct GLState
{
    Rect pushed;   // the rectangle PushClip answered
    Rect scissor;  // GL_SCISSOR_BOX
    Rect viewport; // GL_VIEWPORT
    bool scissorTest = false;
    std::size_t depth = 0;
};

// Written by the rendering thread and read by the test after mDone is set. The starting numbers
// can't pass for results: the default program must read 0 but starts as -1, and the two programs
// that must be equal start as -1 and -2.
struct Findings
{
    std::string version;
    std::array<std::string, OpenGLRenderContext::kShaderCount> logs;
    std::array<bool, OpenGLRenderContext::kShaderCount> inUse{};
    GLint programAfterDefault = -1;
    GLint programAfterSix = -1;
    GLint textureProgram = -2;
    std::int32_t shaderAfterSix = -1;
    std::vector<GLState> states;
};

Rect ReadRect(GLenum what)
{
    GLint v[4] = {};
    glGetIntegerv(what, v);
    return {v[0], v[1], v[2], v[3]};
}

GLint CurrentProgram()
{
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return program;
}

// Runs the whole check once, on the rendering thread, inside the first frame.
class Probe : public juce::OpenGLRenderer
{
public:
    explicit Probe(juce::Component& view) : mView(view) {}

    void newOpenGLContextCreated() override {}
    void openGLContextClosing() override {}
    void renderOpenGL() override
    {
        // JUCE can call this for further frames before the context is detached. A second run would
        // append to states and write findings the test may be reading.
        if (mDone.load())
            return;
        // Local to this call, so it is created and destroyed on the rendering thread while the
        // OpenGL context is current.
        OpenGLRenderContext context;
        context.Attach(&mView, juce::OpenGLContext::getCurrentContext());
        context.SetDisplayScale(1.5f);
        mFindings.version = reinterpret_cast<const char*>(glGetString(GL_VERSION));

        for (std::int32_t index = 1; index < OpenGLRenderContext::kShaderCount; ++index)
        {
            context.GetShaderProgram(index);
            mFindings.logs[static_cast<std::size_t>(index)] = context.GetShaderLog(index);
            const juce::OpenGLShaderProgram* program = context.GetProgram(index);
            // A null program counts as not in use; otherwise its id has to be the one OpenGL
            // reports as current.
            mFindings.inUse[static_cast<std::size_t>(index)] =
                program && CurrentProgram() == static_cast<GLint>(program->getProgramID());
        }
        context.GetShaderProgram(OpenGLRenderContext::kDefaultShader);
        mFindings.programAfterDefault = CurrentProgram();
        context.GetShaderProgram(OpenGLRenderContext::kTexture);
        mFindings.textureProgram = CurrentProgram();
        // Asking for kNoShader changes nothing: the texture program stays in use and stays the
        // current shader. The default shader, in contrast, puts OpenGL back to program 0.
        context.GetShaderProgram(OpenGLRenderContext::kNoShader);
        mFindings.programAfterSix = CurrentProgram();
        mFindings.shaderAfterSix = context.GetCurrentShader();
        context.GetShaderProgram(OpenGLRenderContext::kDefaultShader);

        auto record = [&](Rect pushed) {
            mFindings.states.push_back({pushed, ReadRect(GL_SCISSOR_BOX), ReadRect(GL_VIEWPORT),
                                        glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE, context.GetClipStack().size()});
        };
        // r is a copy that PushClip converts in place to GL pixels, so the recorded rectangle is
        // the scaled one: {10, 10, 100, 50} at 1.5 becomes {15, 15, 150, 75}.
        auto push = [&](Rect r) {
            context.PushClip(r);
            record(r);
        };
        auto pop = [&] {
            context.PopClip();
            record({});
        };
        push({10, 10, 100, 50});  // 0: scaled; the first clip is the rectangle itself
        push({50, 20, 200, 100}); // 1: nested: the intersection
        push({300, 200, 10, 10}); // 2: disjoint: an empty clip
        pop();                    // 3
        pop();                    // 4
        pop();                    // 5: the whole view again
        push({1, 1, 3, 3});       // 6: rounded outwards
        // At 1.5 the previous clip runs from 1.5 to 6 and rounds outwards to 1 to 6. This one runs
        // from 6 to 9 across and 1.5 to 4.5 down, giving {6, 1, 3, 4}. They meet at x = 6 only, so
        // the scissor is 0 wide and 4 high.
        push({4, 1, 2, 2});       // 7: touching: a zero width stays
        pop();                    // 8
        pop();                    // 9
        context.PopClip();        // unpaired: nothing to undo
        record({});               // 10
        // Must stay the last statement: once the flag is seen, the test takes the findings as
        // complete.
        mDone.store(true);
    }

    juce::Component& mView;
    Findings mFindings;
    std::atomic<bool> mDone{false};
};

using Testing::KeepGraphicsDriversLoaded;

TEST(OpenGLRenderContext, ShaderProgramsAndClipStacksOnARealContext)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display (the test command runs under Xvfb)";
    juce::Component window;
    juce::Component view;
    window.setBounds(0, 0, 400, 300);
    view.setBounds(10, 20, 300, 200);
    window.addAndMakeVisible(view);
    window.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    window.setVisible(true);

    Probe probe(view);
    juce::OpenGLContext openGL;
    // JUCE wants the renderer set before the context is attached.
    openGL.setRenderer(&probe);
    openGL.setContinuousRepainting(false);
    {
#if defined(VELQUIN_ASAN)
        // JUCE's OpenGL context on X11 never frees the visual information of its window.
        __lsan::ScopedDisabler knownLeak;
#endif
        openGL.attachTo(window);
    }
    // The repaint request is repeated until a frame has run the probe: up to 200 waits of 50 ms,
    // about ten seconds in all.
    for (int attempt = 0; attempt < 200 && !probe.mDone.load(); ++attempt)
    {
        openGL.triggerRepaint();
        VelquinTest::DispatchUntil([&probe] { return probe.mDone.load(); }, std::chrono::milliseconds(50));
    }
    KeepGraphicsDriversLoaded();
    // Detaching ends rendering before the findings are read, and comes before the ASSERT so that a
    // failed run is detached as well.
    openGL.detach();
    ASSERT_TRUE(probe.mDone.load()) << "no frame was rendered";

    const Findings& f = probe.mFindings;
    EXPECT_GE(f.version.substr(0, 1), "2") << f.version;
    for (std::int32_t index = 1; index < OpenGLRenderContext::kShaderCount; ++index)
    {
        EXPECT_EQ(f.logs[static_cast<std::size_t>(index)], "") << OpenGLRenderContext::kShaderNames[index];
        EXPECT_TRUE(f.inUse[static_cast<std::size_t>(index)]) << OpenGLRenderContext::kShaderNames[index];
    }
    EXPECT_EQ(f.programAfterDefault, 0);
    EXPECT_GT(f.textureProgram, 0);
    EXPECT_EQ(f.programAfterSix, f.textureProgram);
    EXPECT_EQ(f.shaderAfterSix, OpenGLRenderContext::kTexture);

    // The view is at (10, 20) and 300 by 200: (15, 30, 450, 300) in GL pixels at a display scale of 1.5.
    const Rect view15{15, 30, 450, 300};
    // Viewport and scissor differ where clips nest: the viewport takes the whole pushed rectangle,
    // the scissor its intersection with the clip below. In the second row {75, 30, 300, 150} meets
    // {15, 15, 150, 75}, which ends at 165 and 90, leaving {75, 30, 90, 60}. A pop brings back
    // both from the entry beneath, or the whole view when none is left.
    struct Expected
    {
        Rect pushed;
        Rect scissor;
        Rect viewport;
        std::size_t depth;
    } expected[] = {
        {{15, 15, 150, 75}, {15, 15, 150, 75}, {15, 15, 150, 75}, 1},
        {{75, 30, 300, 150}, {75, 30, 90, 60}, {75, 30, 300, 150}, 2},
        {{450, 300, 15, 15}, {0, 0, 0, 0}, {450, 300, 15, 15}, 3},
        {{}, {75, 30, 90, 60}, {75, 30, 300, 150}, 2},
        {{}, {15, 15, 150, 75}, {15, 15, 150, 75}, 1},
        {{}, view15, view15, 0},
        {{1, 1, 5, 5}, {1, 1, 5, 5}, {1, 1, 5, 5}, 1},
        {{6, 1, 3, 4}, {6, 1, 0, 4}, {6, 1, 3, 4}, 2},
        {{}, {1, 1, 5, 5}, {1, 1, 5, 5}, 1},
        {{}, view15, view15, 0},
        {{}, view15, view15, 0},
    };
    ASSERT_EQ(f.states.size(), std::size(expected));
    for (std::size_t i = 0; i < f.states.size(); ++i)
    {
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(f.states[i].pushed, expected[i].pushed);
        EXPECT_EQ(f.states[i].scissor, expected[i].scissor);
        EXPECT_EQ(f.states[i].viewport, expected[i].viewport);
        EXPECT_TRUE(f.states[i].scissorTest);
        EXPECT_EQ(f.states[i].depth, expected[i].depth);
    }
}

TEST(OpenGLRenderContext, TheOffscreenImageOnlyGrowsAndGoesWhenNothingRendersInOpenGL)
{
    juce::Component view;
    view.setBounds(0, 0, 100, 50);
    OpenGLRenderContext context;
    context.Attach(&view, nullptr);
    context.SetDisplayScale(1.5f);
    context.EnsureCachedImage();
    EXPECT_FALSE(context.GetOffscreenImage().isValid());

    context.SetNeedsOpenGL(true);
    context.EnsureCachedImage();
    ASSERT_TRUE(context.GetOffscreenImage().isValid());
    EXPECT_EQ(context.GetOffscreenImage().getWidth(), 150);
    EXPECT_EQ(context.GetOffscreenImage().getHeight(), 75);
    EXPECT_NE(context.GetOffscreenPixels(), nullptr);

    // The view now needs 60 by 30, yet the image keeps its width of 150. At 200 wide the view
    // needs 300, and the image grows to that.
    view.setSize(40, 20);
    context.EnsureCachedImage();
    EXPECT_EQ(context.GetOffscreenImage().getWidth(), 150);
    view.setSize(200, 20);
    context.EnsureCachedImage();
    EXPECT_EQ(context.GetOffscreenImage().getWidth(), 300);

    context.SetNeedsOpenGL(false);
    context.EnsureCachedImage();
    EXPECT_FALSE(context.GetOffscreenImage().isValid());
    EXPECT_EQ(context.GetOffscreenPixels(), nullptr);
    // The display scale was set to 1.5, but with OpenGL no longer needed both scales read 1.
    EXPECT_EQ(context.GetScale(), 1.0f);
    EXPECT_EQ(context.GetDesktopScale(), 1.0f);
    EXPECT_FALSE(context.NeedsOpenGL());
}

} // namespace
} // namespace Velquin::JuceVelquinLib::DeclarativeUI
