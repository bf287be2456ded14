#pragma once
// A component whose subtree JUCE's software renderer paints into a cached image while the editor draws
// through OpenGL: only invalidated rectangles are painted again, the pixels go to a texture when they
// change, and the render pass draws that texture as one quad ("opengl-smartcomponent"). Without an OpenGL
// context it paints as any component.
// JUCE composites its component layer over the OpenGL frame, so the cache also hands its pixels to that
// layer: an unchanged subtree costs one image copy there and is never painted again.
// BaseViewOpenGLAdapter is the container of one engine slot's view ("Slot N View Comp").
// Thread: message (construction, bounds, repaints, invalidations); PrepareOpenGL, OpenGLContextCreated and
// OpenGLContextClosing on JUCE's OpenGL rendering thread with the message thread locked by the view.
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_opengl/juce_opengl.h>

#include <memory>
#include <string>

namespace Velquin::JuceVelquinLib {

class OpenGLRenderedSmartComponent;

class ACachedComponentImage : public juce::CachedComponentImage
{
public:
    explicit ACachedComponentImage(OpenGLRenderedSmartComponent& owner);
    ~ACachedComponentImage() override;

    void paint(juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate(const juce::Rectangle<int>& area) override;
    void releaseResources() override {}

    // Brings the cached pixels up to date; true when any were painted.
    bool Refresh();
    const juce::Image& GetImage() const { return mImage; }
    const juce::RectangleList<int>& GetDirty() const { return mDirty; }

private:
    juce::RectangleList<int> mDirty;
    juce::Image mImage;
    OpenGLRenderedSmartComponent* mOwner;
    // The component size the image was painted for (the image itself is at the display's scale).
    juce::Rectangle<int> mImageArea;
};

class OpenGLRenderedSmartComponent : public DeclarativeUI::SmartComponent
{
public:
    explicit OpenGLRenderedSmartComponent(const std::string& name);
    ~OpenGLRenderedSmartComponent() override;

    void OpenGLContextCreated() override;
    void OpenGLContextClosing() override;
    void PrepareOpenGL() override;
    void UpdateChildrenBounds() override;
    // The cache adapts to an OpenGL view; it is no reason to draw the editor through OpenGL, nor to attach
    // the view's context while it shows: only what it holds may be.
    void RegisterOpenGLRendering() override {}
    bool HasOpenGLRenderedDescendant() const override { return HasOpenGLRenderedChild(); }

    ACachedComponentImage* GetCachedImage() const { return mCachedImage; }
    const juce::OpenGLTexture* GetTexture() const { return mTexture.get(); }
    // Frames that painted pixels and frames that uploaded them, for tests and benchmarks.
    int GetPaintedFrames() const { return mPaintedFrames; }
    int GetUploads() const { return mUploads; }

private:
    void InstallCache();

    ACachedComponentImage* mCachedImage = nullptr;
    std::unique_ptr<juce::OpenGLTexture> mTexture;
    float mLastScale = 1.0f;
    bool mContextClosed = false;
    int mPaintedFrames = 0;
    int mUploads = 0;
};

class BaseViewOpenGLAdapter : public DeclarativeUI::SmartComponent
{
public:
    explicit BaseViewOpenGLAdapter(const std::string& name);

    // The first frame tells the subtree that the context exists (a slot view built after it was created).
    void PrepareOpenGL() override;
    void OpenGLContextCreated() override;
    void RegisterOpenGLRendering() override {}

    bool IsPrepared() const { return mGLPrepared; }

private:
    bool mGLPrepared = false;
};

} // namespace Velquin::JuceVelquinLib
