#include "jucevelquinlib/src/widgets/BlurableComponent.h"

#include <utility>

namespace Velquin::JuceVelquinLib {

namespace {

// Copies of the snapshot averaged along the motion.
constexpr int kBlurSamples = 5;

} // namespace

BlurableComponent::BlurableComponent(const std::string& name) : SmartComponent(name) {}

BlurableComponent::~BlurableComponent()
{
    cancelPendingUpdate();
}

void BlurableComponent::RequestBlurSnapshot()
{
    mBlurSnapshotRequested = true;
    triggerAsyncUpdate();
}

void BlurableComponent::handleAsyncUpdate()
{
    if (!mBlurSnapshotRequested)
        return;
    EndSnapshot(); // a second snapshot sees the live children, not the last one
    mBlurSnapshot = RenderToImage();
    mSnapshotTaken = true;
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

void BlurableComponent::Draw(juce::Graphics& g)
{
    if (mBlurMode == kBlurNone || !mSnapshotTaken || !mBlurSnapshot.isValid())
    {
        SmartComponent::Draw(g);
        return;
    }
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    const float dx = mBlurMode == kBlurVertical ? 0.0f : mBlurAmount;
    const float dy = mBlurMode == kBlurHorizontal ? 0.0f : mBlurAmount;
    // A running average: copy k is drawn at 1 / (k + 1) over the first k.
    for (int k = 0; k < kBlurSamples; ++k)
    {
        const float at = static_cast<float>(k) / static_cast<float>(kBlurSamples - 1) - 0.5f;
        g.setOpacity(1.0f / static_cast<float>(k + 1));
        g.drawImage(mBlurSnapshot, juce::Rectangle<float>(at * dx, at * dy, width, height));
    }
    g.setOpacity(1.0f);
}

} // namespace Velquin::JuceVelquinLib
