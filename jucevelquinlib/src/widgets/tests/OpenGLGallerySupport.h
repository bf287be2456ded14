#pragma once
// Galleries whose widgets draw in the editor's OpenGL pass: the root on the desktop with a real OpenGL
// context (llvmpipe under Xvfb), and a capture taken in a frame that repaints the components, as an
// editor composes its component layer over that pass.
#include "jucevelquinlib/src/DeclarativeUI/tests/BindingTestSupport.h"
#include "basictools/Sanitizers.h"
#include "platform/tests/MessageLoop.h"

#include "jucevelquinlib/src/DeclarativeUI/OpenGLRenderContext.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/tests/GLTestSupport.h"

#include <juce_opengl/juce_opengl.h>

#if defined(VELQUIN_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

#include <atomic>
#include <chrono>

namespace Velquin::Testing {

class OpenGLGalleryCapture : private juce::OpenGLRenderer
{
public:
    ~OpenGLGalleryCapture() override { Detach(); }

    // Before the GUI is built, so that its widgets find the context.
    void Prepare(UI::SmartComponent& root) { root.SetRenderContext(&mContext); }

    // The whole root after one OpenGL pass; an invalid image when no frame came.
    juce::Image Capture(UI::SmartComponent& root)
    {
        mRoot = &root;
        root.addToDesktop(0);
        root.setVisible(true);
        mOpenGL.setPixelFormat(juce::OpenGLPixelFormat(8, 8, 16, 8));
        mOpenGL.setRenderer(this);
        mOpenGL.setContinuousRepainting(false);
        mContext.Attach(&root, &mOpenGL);
        mContext.EnsureCachedImage();
        {
#if defined(VELQUIN_ASAN)
            __lsan::ScopedDisabler knownLeak; // JUCE's X11 context never frees its visual information
#endif
            mOpenGL.attachTo(root);
        }
        mWanted.store(true);
        const auto done = [this] { return mCaptured.load(); };
        for (int attempt = 0; attempt < 200 && !done(); ++attempt)
        {
            root.repaint();
            mOpenGL.triggerRepaint();
            VelquinTest::DispatchUntil(done, std::chrono::milliseconds(50));
        }
        return done() ? mCapture : juce::Image();
    }

    // Before the root goes.
    void Detach()
    {
        if (mOpenGL.isAttached())
        {
            KeepGraphicsDriversLoaded();
            mOpenGL.detach();
        }
        if (mRoot != nullptr)
            mRoot->removeFromDesktop();
        mRoot = nullptr;
    }

    UI::OpenGLRenderContext& GetContext() { return mContext; }

private:
    void newOpenGLContextCreated() override {}
    void openGLContextClosing() override
    {
        if (mRoot != nullptr)
            mRoot->OpenGLContextClosing();
    }
    void renderOpenGL() override
    {
        if (!juce::MessageManager::existsAndIsLockedByCurrentThread() || !mWanted.exchange(false))
            return;
        // The first pass draws the OpenGL widgets and reads them back; the second paints those pictures.
        mRoot->RenderToImage();
        mCapture = mRoot->RenderToImage();
        mCaptured.store(true);
    }

    UI::OpenGLRenderContext mContext;
    juce::OpenGLContext mOpenGL;
    UI::SmartComponent* mRoot = nullptr;
    std::atomic<bool> mWanted{false};
    std::atomic<bool> mCaptured{false};
    juce::Image mCapture;
};

} // namespace Velquin::Testing
