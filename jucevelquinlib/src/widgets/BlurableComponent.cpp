/*
 * Runs the motion blur of a moving page. SetMotionBlur turns each transition step into a mode and
 * a smear length, and the first step also blocks the mouse and requests a snapshot.
 * handleAsyncUpdate later renders that snapshot and hides the owned children. From then on either
 * PrepareOpenGL draws it through a shader or Draw averages shifted copies. EndMotionBlur undoes
 * the mouse block and the hiding, so it has to follow the last SetMotionBlur. mBlurMode,
 * mSnapshotTaken and mBlurSnapshotRequested decide which picture is shown at any moment.
 */
#include "jucevelquinlib/src/widgets/BlurableComponent.h"

#include "jucevelquinlib/src/DeclarativeUI/OpenGLRenderContext.h"
#include "jucevelquinlib/src/GLDraw.h"

#include <utility>

namespace Velquin::JuceVelquinLib {

namespace {

// Copies of the snapshot averaged along the motion.
constexpr int kBlurSamples = 5;

} // namespace

BlurableComponent::BlurableComponent(const std::string& name) : SmartComponent(name)
{
    SetOpenGLRendered(true);
}

BlurableComponent::~BlurableComponent()
{
    // A snapshot update may still be queued, and it must not run on a destroyed component.
    cancelPendingUpdate();
}

void BlurableComponent::SetMotionBlur(float amount, bool horizontal)
{
    mNeedsRedraw = false;
    // Progress change times 0.04 times the page size along the motion: a change of 0.5 on a page
    // 1000 wide gives 20 pixels.
    const float size =
        amount * kBlurPerProgress * static_cast<float>(horizontal ? getWidth() : getHeight());
    // This test needs the mode of the previous step, so it stands before mBlurMode is set below.
    // Run on a later step, it would save the blocked mouse flags over the real ones.
    if (mBlurMode == kBlurNone)
    {
        SaveAndBlockMouseClicks();
        RequestBlurSnapshot();
        mNeedsRedraw = true;
    }
    const int mode = horizontal ? kBlurHorizontal : kBlurVertical;
    if (mBlurMode != mode)
    {
        mBlurMode = mode;
        mNeedsRedraw = true;
    }
    if (mBlurAmount != size)
    {
        mBlurAmount = size;
        mNeedsRedraw = true;
    }
    if (mNeedsRedraw)
        repaint();
}

void BlurableComponent::EndMotionBlur()
{
    // A page that never blurred keeps its own mouse settings.
    if (mBlurMode != kBlurNone)
        RestoreMouseClicks();
    // Has to run even if the snapshot was never taken: it also clears the request, which turns an
    // update still queued into a no-op.
    EndSnapshot();
    mNeedsRedraw = mBlurMode != kBlurNone;
    mBlurMode = kBlurNone;
    if (mNeedsRedraw)
        repaint();
}

void BlurableComponent::RequestBlurSnapshot()
{
    // The old snapshot must not stand in for the page while the new one is taken.
    mSnapshotTaken = false;
    mBlurSnapshotRequested = true;
    triggerAsyncUpdate();
}

void BlurableComponent::handleAsyncUpdate()
{
    // EndSnapshot can clear the request between the trigger and this call; the update then does
    // nothing.
    if (!mBlurSnapshotRequested)
        return;
    EndSnapshot(); // a second snapshot sees the live children, not the last one
    mBlurSnapshot = RenderToImage();
    mSnapshotTaken = true;
    mTextureMade = false;
    // Hiding follows RenderToImage, since hidden children would be missing from the picture.
    // Children already invisible are not listed, so EndSnapshot leaves them hidden.
    for (std::size_t i = 0; i < GetOwnedChildCount(); ++i)
        if (SmartComponent* child = GetOwnedChild(i); child->isVisible())
        {
            mHiddenChildren.emplace_back(child);
            child->setVisible(false);
        }
    repaint();
}

void BlurableComponent::EndSnapshot()
{
    mBlurSnapshotRequested = false;
    for (const auto& child : std::exchange(mHiddenChildren, {}))
        if (child != nullptr)
            child->setVisible(true);
}

void BlurableComponent::SaveAndBlockMouseClicks()
{
    getInterceptsMouseClicks(mSavedInterceptsClicks, mSavedChildrenInterceptClicks);
    setInterceptsMouseClicks(false, false);
}

void BlurableComponent::RestoreMouseClicks()
{
    setInterceptsMouseClicks(mSavedInterceptsClicks, mSavedChildrenInterceptClicks);
}

bool BlurableComponent::DrawnByOpenGL() const
{
    const DeclarativeUI::OpenGLRenderContext* context = GetRenderContext();
    return context != nullptr && context->GetOpenGLContext() != nullptr && context->GetOpenGLContext()->isAttached();
}

void BlurableComponent::Draw(juce::Graphics& g)
{
    if (mBlurMode == kBlurNone || !mSnapshotTaken || !mBlurSnapshot.isValid())
    {
        SmartComponent::Draw(g);
        return;
    }
    if (DrawnByOpenGL())
        return;
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    const float dx = mBlurMode == kBlurVertical ? 0.0f : mBlurAmount;
    const float dy = mBlurMode == kBlurHorizontal ? 0.0f : mBlurAmount;
    // A running average: copy k is drawn at 1 / (k + 1) over the first k.
    for (int k = 0; k < kBlurSamples; ++k)
    {
        // Offsets run from -0.5 to 0.5 of the smear: for 20 pixels the copies sit at -10, -5, 0, 5
        // and 10. The falling opacities give each copy a final weight of one fifth.
        const float at = static_cast<float>(k) / static_cast<float>(kBlurSamples - 1) - 0.5f;
        g.setOpacity(1.0f / static_cast<float>(k + 1));
        g.drawImage(mBlurSnapshot, juce::Rectangle<float>(at * dx, at * dy, width, height));
    }
    g.setOpacity(1.0f);
}

void BlurableComponent::PrepareOpenGL()
{
    DeclarativeUI::OpenGLRenderContext* context = GetRenderContext();
    // While a request is pending, mBlurSnapshot may still hold the previous transition's picture,
    // so nothing is drawn.
    if (mBlurSnapshotRequested || context == nullptr || mBlurMode == kBlurNone || !mBlurSnapshot.isValid())
        return;
    using Shader = DeclarativeUI::OpenGLRenderContext::Shader;
    const Shader shader = mBlurMode == kBlurVertical ? Shader::kBlurY : Shader::kBlurX;
    if (mTexture == nullptr)
        mTexture = std::make_unique<juce::OpenGLTexture>();
    // One upload per snapshot: handleAsyncUpdate clears the flag when it replaces the image.
    if (!mTextureMade)
    {
        mTexture->loadImage(mBlurSnapshot);
        mTextureMade = true;
        ++mTextureUploads;
    }
    context->GetShaderProgram(shader);
    if (juce::OpenGLShaderProgram* program = context->GetProgram(shader))
    {
        if (shader == Shader::kBlurX)
            program->setUniform("width", static_cast<float>(getWidth()));
        else
            program->setUniform("height", static_cast<float>(getHeight()));
        program->setUniform("texture0", 0);
        program->setUniform("blurSize", mBlurAmount + 1.0f);
        program->setUniform("bloom", 1.0f);
    }
    GLDraw::DrawTexturedQuad(mTexture->getTextureID(), {0, 0, getWidth(), getHeight()}, false, false);
    context->GetShaderProgram(Shader::kDefaultShader);
}

void BlurableComponent::OpenGLContextClosing()
{
    if (mTexture != nullptr)
    {
        // Only the context that made the texture can delete it; elsewhere it is left to that context.
        const DeclarativeUI::OpenGLRenderContext* context = GetRenderContext();
        if (context != nullptr && context->GetOpenGLContext() != nullptr
            && juce::OpenGLContext::getCurrentContext() == context->GetOpenGLContext() && mTexture->getTextureID() != 0)
            mTexture->release();
        mTexture.reset();
    }
    // A later context has no copy of the texture, so the next PrepareOpenGL uploads the kept
    // snapshot again.
    mTextureMade = false;
    SmartComponent::OpenGLContextClosing();
}

bool BlurableComponent::HasOpenGLRenderedDescendant() const
{
    if (GetOwnedChildCount() == 0)
        return IsOpenGLRendered();
    for (std::size_t i = 0; i < GetOwnedChildCount(); ++i)
        if (GetOwnedChild(i)->HasOpenGLRenderedDescendant())
            return true;
    return false;
}

} // namespace Velquin::JuceVelquinLib
