#pragma once
// A container that a sliding page transition moves ("blurable-component"): while it moves it shows a
// snapshot of itself, smeared along the motion by the view's blur programs, in place of its owned children,
// which are hidden and take no mouse meanwhile. Outside a transition it is a plain container.
// The snapshot is taken on the message thread (the next update after the blur starts); the editor's OpenGL
// pass draws it through the blur program of the direction. Painted in software (no OpenGL context) it
// averages copies of the snapshot instead.
// Thread: message, except PrepareOpenGL and OpenGLContextClosing (the view's rendering thread, with the
// message thread locked).
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <juce_opengl/juce_opengl.h>

#include <memory>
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
    // Of the eased progress change per step, times the page's width or height.
    static constexpr float kBlurPerProgress = 0.04f;

    explicit BlurableComponent(const std::string& name);
    ~BlurableComponent() override;

    // One transition step: `amount` is the change of the eased progress since the last step. The first
    // step saves and switches off the mouse and asks for a snapshot; a direction change takes none.
    void SetMotionBlur(float amount, bool horizontal);
    // The transition is over: the mouse settings from before the blur, the children shown, mode 0. A page
    // that never blurred keeps its own settings. The snapshot stays until the next blur replaces it.
    void EndMotionBlur();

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
    // The snapshot is in the texture (rendering thread).
    bool IsTextureMade() const { return mTextureMade; }
    int GetTextureUploads() const { return mTextureUploads; }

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
    // The blurred snapshot through the program of the direction (viewport: the component's area).
    void PrepareOpenGL() override;
    void OpenGLContextClosing() override;
    // With children, only they count (hidden ones too): a page of plain widgets needs no OpenGL.
    bool HasOpenGLRenderedDescendant() const override;

private:
    void handleAsyncUpdate() override;
    // The view's OpenGL pass draws the blur: the software paint leaves it alone.
    bool DrawnByOpenGL() const;

    int mBlurMode = kBlurNone;
    float mBlurAmount = 0.0f;
    bool mNeedsRedraw = false;
    bool mSnapshotTaken = false;
    bool mBlurSnapshotRequested = false;
    bool mSavedInterceptsClicks = true;
    bool mSavedChildrenInterceptClicks = true;
    bool mTextureMade = false;
    int mTextureUploads = 0;
    juce::Image mBlurSnapshot;
    std::unique_ptr<juce::OpenGLTexture> mTexture;
    // A child may go while it is hidden.
    std::vector<juce::Component::SafePointer<DeclarativeUI::SmartComponent>> mHiddenChildren;
};

} // namespace Velquin::JuceVelquinLib
