#pragma once
// The OpenGL state one editor view shares with the components it renders: the scales from component
// pixels to GL pixels, the stacks of scissor and viewport rectangles that nested components push while they
// render, an offscreen image a frame can be read back into, and six shader programs created on first use.
// Thread: PushClip, PopClip and GetShaderProgram on JUCE's OpenGL rendering thread (inside the view's
// rendering callback); EnsureCachedImage and the scale on the message thread. No lock of its own.
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

class OpenGLRenderContext
{
public:
    enum Shader : std::int32_t
    {
        kDefaultShader = 0, // no program
        kBlurX = 1,
        kBlurY = 2,
        kTexture = 3,
        kConvoBlurX = 4,
        kConvoBlurY = 5,
        kNoShader = 6,
    };
    static constexpr int kShaderCount = 6;
    static const char* const kShaderNames[kShaderCount];

    OpenGLRenderContext() = default;
    OpenGLRenderContext(const OpenGLRenderContext&) = delete;
    OpenGLRenderContext& operator=(const OpenGLRenderContext&) = delete;
    ~OpenGLRenderContext();

    // Set when the OpenGL context is attached; the view's height converts component to GL coordinates.
    void Attach(juce::Component* viewComponent, juce::OpenGLContext* context);

    // Releases the offscreen image when nothing renders through OpenGL; otherwise grows it to the view's
    // size in GL pixels (it never shrinks).
    void EnsureCachedImage();

    // Makes the program of the index current, creating and linking it on first use; 0 turns programs off,
    // 6 and above change nothing.
    void GetShaderProgram(std::int32_t index);
    // Deletes the programs (rendering thread, their context current, as it closes).
    void ReleaseShaderPrograms();
    // The link log of a created program (empty when it linked cleanly or was never created).
    const std::string& GetShaderLog(std::int32_t index) const;
    juce::OpenGLShaderProgram* GetProgram(std::int32_t index) const;
    std::int32_t GetCurrentShader() const { return mCurrentShader; }

    // Scissors to the rectangle (given in component pixels, answered in GL pixels) within the current clip.
    void PushClip(juce::Rectangle<int>& rectangle);
    // Undoes the last PushClip; the last one restores the whole view.
    void PopClip();

    const std::deque<juce::Rectangle<int>>& GetClipStack() const { return mClipStack; }
    const std::deque<juce::Rectangle<int>>& GetViewportStack() const { return mViewportStack; }

    float GetScale() const { return mScale; }
    void SetScale(float scale) { mScale = scale; }
    float GetDesktopScale() const { return mDesktopScale; }
    void SetDesktopScale(float scale) { mDesktopScale = scale; }
    float GetDisplayScale() const { return mDisplayScale; }
    void SetDisplayScale(float scale) { mDisplayScale = scale; }
    bool NeedsOpenGL() const { return mNeedsOpenGL; }
    void SetNeedsOpenGL(bool needs) { mNeedsOpenGL = needs; }
    // Set by the view while its attach waits for an OpenGL-drawn component to show (empty: nothing waits);
    // components that show such content then call OpenGLContentShown (message thread).
    void SetContentShownHandler(std::function<void()> handler) { mContentShown = std::move(handler); }
    bool WaitsForContent() const { return static_cast<bool>(mContentShown); }
    void OpenGLContentShown() const
    {
        if (mContentShown)
            mContentShown();
    }
    // Set by the view while its context is attached; components whose OpenGL-drawn content hides call
    // OpenGLContentHidden, and the view drops the context when none shows any more (message thread).
    void SetContentHiddenHandler(std::function<void()> handler) { mContentHidden = std::move(handler); }
    void OpenGLContentHidden() const
    {
        if (mContentHidden)
            mContentHidden();
    }

    const juce::Image& GetOffscreenImage() const { return mOffscreenImage; }
    std::uint8_t* GetOffscreenPixels() const { return mOffscreenPixels; }
    juce::Component* GetViewComponent() const { return mViewComponent; }
    juce::OpenGLContext* GetOpenGLContext() const { return mOpenGLContext; }

private:
    juce::Rectangle<int> ViewBoundsInGLPixels() const;

    juce::Component* mViewComponent = nullptr;
    juce::OpenGLContext* mOpenGLContext = nullptr;
    std::string mName;
    juce::Image mOffscreenImage;
    std::uint8_t* mOffscreenPixels = nullptr;
    std::deque<juce::Rectangle<int>> mClipStack;
    std::deque<juce::Rectangle<int>> mViewportStack;
    std::int32_t mCurrentShader = kNoShader;
    std::array<std::unique_ptr<juce::OpenGLShaderProgram>, kShaderCount> mShaderPrograms;
    std::array<std::string, kShaderCount> mShaderLogs;
    float mScale = 1.0f;
    float mDesktopScale = 1.0f;
    float mDisplayScale = 1.0f;
    bool mNeedsOpenGL = false;
    std::function<void()> mContentShown;
    std::function<void()> mContentHidden;
};

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
