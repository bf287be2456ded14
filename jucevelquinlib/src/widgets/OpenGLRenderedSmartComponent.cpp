/*
 * Keeps a software-painted picture of a component's subtree and draws it in the OpenGL pass as one
 * textured quad. JUCE reports repaints to the cache, which collects them as dirty rectangles; the
 * next PrepareOpenGL has Refresh paint those areas and uploads the image if anything changed. The
 * same image serves ordinary paints while it is current. The component owns its cache through JUCE
 * and keeps a plain pointer beside it, so both must be replaced or cleared together. A second,
 * simpler container passes the news of a context on to its subtree.
 */
#include "jucevelquinlib/src/widgets/OpenGLRenderedSmartComponent.h"

#include "jucevelquinlib/src/DeclarativeUI/OpenGLRenderContext.h"
#include "jucevelquinlib/src/GLDraw.h"

namespace Velquin::JuceVelquinLib {

using namespace juce::gl;

namespace {

// A position outside the known displays can give no display; the snapshot is then taken at scale
// 1.
float DisplayScaleOf(const juce::Component& component)
{
    const juce::Displays::Display* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint(component.getScreenPosition());
    return display != nullptr ? static_cast<float>(display->scale) : 1.0f;
}

} // namespace

// ---- ACachedComponentImage ----

ACachedComponentImage::ACachedComponentImage(OpenGLRenderedSmartComponent& owner) : mOwner(&owner) {}

ACachedComponentImage::~ACachedComponentImage() = default;

void ACachedComponentImage::paint(juce::Graphics& g)
{
    // Pixels painted for the current size with nothing pending: the subtree is not painted again.
    if (mImage.isValid() && mDirty.isEmpty() && mImageArea == mOwner->getLocalBounds())
    {
        g.drawImage(mImage, mImageArea.toFloat());
        return;
    }
    // paintEntireComponent goes round the cached image, so this fallback does not call itself. It
    // covers the time before the first Refresh, after a resize and while rectangles are pending.
    mOwner->paintEntireComponent(g, false);
}

bool ACachedComponentImage::invalidateAll()
{
    mDirty.clear();
    if (mOwner->getWidth() > 0 && mOwner->getHeight() > 0)
        mDirty.add(mOwner->getLocalBounds());
    // True lets JUCE carry on with its own repaint; false would stop the request here and leave
    // the component layer showing old pixels.
    return true;
}

bool ACachedComponentImage::invalidate(const juce::Rectangle<int>& area)
{
    mDirty.add(area);
    return true;
}

bool ACachedComponentImage::Refresh()
{
    const juce::Rectangle<int> bounds = mOwner->getLocalBounds();
    bool painted = false;
    if (!mImage.isValid() || mImageArea != bounds)
    {
        // Software paint only: the texture of this very component must not be drawn into its own image.
        mImage = mOwner->createComponentSnapshot(bounds, true, DisplayScaleOf(*mOwner));
        // The snapshot of an opaque component has no alpha channel. Later partial refreshes clear
        // areas to transparent, which needs one.
        if (mImage.isValid() && mImage.getFormat() != juce::Image::ARGB)
            mImage = mImage.convertedToFormat(juce::Image::ARGB);
        mImageArea = bounds;
        painted = mImage.isValid();
    }
    else
    {
        // Recovers the scale from the image itself. An image 300 wide for a component 200 wide
        // gives 1.5, so a dirty area at 10 with width 5 covers 15 to 22.5 and is widened to the
        // whole pixels 15 to 23.
        const float scale = static_cast<float>(mImage.getWidth()) / static_cast<float>(std::max(1, bounds.getWidth()));
        for (const juce::Rectangle<int>& dirty : mDirty)
        {
            const juce::Rectangle<int> area = dirty.getIntersection(bounds);
            if (area.isEmpty())
                continue;
            const juce::Rectangle<int> pixels =
                (area.toFloat() * scale).getSmallestIntegerContainer().getIntersection(mImage.getBounds());
            // Cleared first, because a translucent subtree would otherwise blend over its own
            // earlier pixels.
            mImage.clear(pixels);
            juce::Graphics g(mImage);
            g.reduceClipRegion(pixels);
            g.addTransform(juce::AffineTransform::scale(scale));
            mOwner->paintEntireComponent(g, true);
            painted = true;
        }
    }
    mDirty.clear();
    return painted;
}

// ---- OpenGLRenderedSmartComponent ----

OpenGLRenderedSmartComponent::OpenGLRenderedSmartComponent(const std::string& name) : SmartComponent(name)
{
    SetOpenGLRendered(true);
}

OpenGLRenderedSmartComponent::~OpenGLRenderedSmartComponent() = default;

// JUCE takes ownership of the new cache. The plain pointer is set straight after the swap, so it
// does not stay on the deleted one.
void OpenGLRenderedSmartComponent::InstallCache()
{
    auto* cache = new ACachedComponentImage(*this);
    setCachedComponentImage(cache); // deletes the previous one
    mCachedImage = cache;
    repaint();
}

void OpenGLRenderedSmartComponent::OpenGLContextCreated()
{
    SmartComponent::OpenGLContextCreated();
    InstallCache();
}

void OpenGLRenderedSmartComponent::OpenGLContextClosing()
{
    if (mCachedImage != nullptr)
    {
        mCachedImage->releaseResources();
        // Dropped before the call below, which deletes the cache it points to.
        mCachedImage = nullptr;
        setCachedComponentImage(nullptr);
        repaint();
    }
    if (mTexture != nullptr)
    {
        DeclarativeUI::OpenGLRenderContext* context = GetRenderContext();
        // Only the context that made the texture can delete it; elsewhere it is left to that context.
        if (context != nullptr && context->GetOpenGLContext() != nullptr
            && juce::OpenGLContext::getCurrentContext() == context->GetOpenGLContext()
            && mTexture->getTextureID() != 0)
            mTexture->release();
        mTexture.reset();
    }
    // Makes the first PrepareOpenGL after a new context start with a fresh cache even when the
    // scale has not changed.
    mContextClosed = true;
    SmartComponent::OpenGLContextClosing();
}

void OpenGLRenderedSmartComponent::PrepareOpenGL()
{
    if (mCachedImage == nullptr)
        return;
    DeclarativeUI::OpenGLRenderContext* context = GetRenderContext();
    const float scale = context != nullptr ? context->GetScale() : 1.0f;
    // An image made for another scale has the wrong resolution, and Refresh compares only the
    // component's size, so it would not notice. A new cache has no image and therefore takes a
    // full snapshot.
    if (scale != mLastScale || mContextClosed)
    {
        mLastScale = scale;
        InstallCache();
        mCachedImage->invalidateAll();
        mContextClosed = false;
    }
    const bool changed = mCachedImage->Refresh();
    if (changed)
        ++mPaintedFrames;
    const juce::Image& image = mCachedImage->GetImage();
    if (!image.isValid())
        return;
    if (mTexture == nullptr)
        mTexture = std::make_unique<juce::OpenGLTexture>();
    // A new texture has the id 0 until its first upload, so it is filled even if the image did not
    // change in this frame.
    if (mTexture->getTextureID() == 0 || changed)
    {
        mTexture->loadImage(image);
        ++mUploads;
    }
    juce::OpenGLShaderProgram* program = nullptr;
    if (context != nullptr)
    {
        context->GetShaderProgram(DeclarativeUI::OpenGLRenderContext::kTexture);
        program = context->GetProgram(DeclarativeUI::OpenGLRenderContext::kTexture);
        if (program != nullptr)
            program->setUniform("texture0", 0);
    }
    glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
    GLDraw::DrawTexturedQuad(mTexture->getTextureID(), {0, 0, getWidth(), getHeight()}, false, false);
    if (context != nullptr)
        context->GetShaderProgram(DeclarativeUI::OpenGLRenderContext::kDefaultShader);
}

void OpenGLRenderedSmartComponent::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // Moved children can alter pixels anywhere in the subtree, so the whole area is marked.
    if (mCachedImage != nullptr)
        mCachedImage->invalidateAll();
}

// ---- BaseViewOpenGLAdapter ----

BaseViewOpenGLAdapter::BaseViewOpenGLAdapter(const std::string& name) : SmartComponent(name)
{
    SetOpenGLRendered(true);
}

void BaseViewOpenGLAdapter::PrepareOpenGL()
{
    // OpenGLContextCreated sets the flag itself, so a subtree already told by the normal route is
    // not told again here.
    if (!mGLPrepared)
        OpenGLContextCreated();
}

void BaseViewOpenGLAdapter::OpenGLContextCreated()
{
    mGLPrepared = true;
    SmartComponent::OpenGLContextCreated();
}

} // namespace Velquin::JuceVelquinLib
