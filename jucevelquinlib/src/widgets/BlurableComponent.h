#pragma once
// A container that a sliding page transition moves: while it is blurred it draws a snapshot of itself,
// smeared along the motion, in place of its owned children ("blurable-component"). The transition sets
// the fields; outside a transition it is a plain container.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>

#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class BlurableComponent : public DeclarativeUI::SmartComponent, private juce::AsyncUpdater
{
public:
    enum BlurMode : int
    {
        kBlurNone = 0,
        kBlurHorizontal = 1,
        kBlurVertical = 2,
        kBlurBoth = 3,
    };

    explicit BlurableComponent(const std::string& name);
    ~BlurableComponent() override;

    int GetBlurMode() const { return mBlurMode; }
    void SetBlurMode(int mode) { mBlurMode = mode; }
    // In pixels along the motion.
    float GetBlurAmount() const { return mBlurAmount; }
    void SetBlurAmount(float amount) { mBlurAmount = amount; }
    bool GetNeedsRedraw() const { return mNeedsRedraw; }
    void SetNeedsRedraw(bool needed) { mNeedsRedraw = needed; }
    bool IsSnapshotTaken() const { return mSnapshotTaken; }
    bool IsBlurSnapshotRequested() const { return mBlurSnapshotRequested; }
    const juce::Image& GetBlurSnapshot() const { return mBlurSnapshot; }

    // The snapshot is taken at the next update, which then hides the owned children that were showing.
    void RequestBlurSnapshot();
    // The pending update at once (the message loop runs it otherwise).
    void UpdateNow() { handleUpdateNowIfNeeded(); }
    // Drops a pending snapshot and shows again the children that the snapshot hid (not those hidden
    // before it).
    void EndSnapshot();

    // The component's own and its children's mouse-click interception, kept while it is blurred.
    void SaveAndBlockMouseClicks();
    void RestoreMouseClicks();
    bool GetSavedInterceptsClicks() const { return mSavedInterceptsClicks; }
    bool GetSavedChildrenInterceptClicks() const { return mSavedChildrenInterceptClicks; }

    void Draw(juce::Graphics& g) override;

private:
    void handleAsyncUpdate() override;

    int mBlurMode = kBlurNone;
    float mBlurAmount = 0.0f;
    bool mNeedsRedraw = false;
    bool mSnapshotTaken = false;
    bool mBlurSnapshotRequested = false;
    bool mSavedInterceptsClicks = true;
    bool mSavedChildrenInterceptClicks = true;
    juce::Image mBlurSnapshot;
    // A child may go while it is hidden.
    std::vector<juce::Component::SafePointer<DeclarativeUI::SmartComponent>> mHiddenChildren;
};

} // namespace Velquin::JuceVelquinLib
