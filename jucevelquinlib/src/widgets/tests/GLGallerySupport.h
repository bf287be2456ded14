#pragma once
// Galleries with OpenGL-drawn widgets: the gallery's root attached to a real OpenGL context (llvmpipe under
// Xvfb), one frame rendered through the tree's OpenGL pass, and the root's picture with what that pass drew.
#include "WidgetTestSupport.h"
#include "platform/tests/MessageLoop.h"

#include "jucevelquinlib/src/DeclarativeUI/OpenGLRenderContext.h"
#include "jucevelquinlib/src/tests/GLTestSupport.h"

#include <juce_opengl/juce_opengl.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <atomic>
#include <chrono>

namespace Velquin::Testing {

// The OpenGL pass of the tree, and a capture taken in a frame that repaints the components.
class GalleryRenderer : public juce::OpenGLRenderer
{
public:
    void newOpenGLContextCreated() override {}
    void openGLContextClosing() override {}
    void renderOpenGL() override
    {
        if (!juce::MessageManager::existsAndIsLockedByCurrentThread() || !mWanted.exchange(false))
            return;
        // The first pass draws the OpenGL displays and reads them back; the second paints those pictures.
        mRoot->RenderToImage();
        mCapture = mRoot->RenderToImage();
        mCaptured.store(true);
    }

    UI::SmartComponent* mRoot = nullptr;
    std::atomic<bool> mWanted{false};
    std::atomic<bool> mCaptured{false};
    juce::Image mCapture;
};

// A root with the render context, shown on the desktop with an OpenGL context for one captured frame.
class GLGallery
{
public:
    ~GLGallery() { Detach(); }

    void Prepare(UI::SmartComponent& root) { root.SetRenderContext(&mContext); }

    juce::Image Capture(UI::SmartComponent& root)
    {
        mRoot = &root;
        root.addToDesktop(0);
        root.setVisible(true);
        mOpenGL.setPixelFormat(juce::OpenGLPixelFormat(8, 8, 16, 8));
        mRenderer.mRoot = &root;
        mOpenGL.setRenderer(&mRenderer);
        mOpenGL.setContinuousRepainting(false);
        mContext.Attach(&root, &mOpenGL);
        mContext.EnsureCachedImage();
        {
#if defined(__SANITIZE_ADDRESS__)
            __lsan::ScopedDisabler knownLeak; // JUCE's X11 context never frees its visual information
#endif
            mOpenGL.attachTo(root);
        }
        mRenderer.mWanted.store(true);
        const auto done = [this] { return mRenderer.mCaptured.load(); };
        for (int attempt = 0; attempt < 200 && !done(); ++attempt)
        {
            root.repaint();
            mOpenGL.triggerRepaint();
            VelquinTest::DispatchUntil(done, std::chrono::milliseconds(50));
        }
        return done() ? mRenderer.mCapture : juce::Image();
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

private:
    UI::SmartComponent* mRoot = nullptr;
    UI::OpenGLRenderContext mContext;
    GalleryRenderer mRenderer;
    juce::OpenGLContext mOpenGL;
};

} // namespace Velquin::Testing
