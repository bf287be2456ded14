/*
 * Manages the OpenGL state a view shares with its components: shader programs, nested clip
 * rectangles and an offscreen image. Shader sources are assembled here and compiled when their
 * index is first requested, then kept until ReleaseShaderPrograms. PushClip and PopClip must be
 * paired around nested rendering; they keep a scissor stack and a viewport stack of equal depth.
 * Clips, view bounds and image size all go through the display scale, so they agree in GL pixels.
 */
#include "jucevelquinlib/src/DeclarativeUI/OpenGLRenderContext.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"

namespace Velquin::JuceVelquinLib::DeclarativeUI {
namespace {

using namespace juce::gl;

// Every program's vertex stage: texture coordinate 0 through, the vertex by the fixed pipeline's matrices.
const char* const kVertexShader = R"(#version 120
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = gl_ProjectionMatrix * gl_ModelViewMatrix * gl_Vertex;
}
)";

// Builds one direction of a two-pass blur; the size uniform turns pixel offsets into texture
// coordinates. The number of samples per side grows linearly for small radii and with the square
// root for large ones. For blurSize 10, n is min(7, 9.9) = 7, giving 15 samples 1.43 pixels apart;
// for 100 it is 31, about 3.2 pixels apart. At 0 only the centre is read, multiplied by bloom.
std::string BlurShader(const char* sizeUniform, const char* axis)
{
    return std::string(R"(#version 120
uniform sampler2D texture0;
uniform float )") + sizeUniform + R"(;
uniform float blurSize;
uniform float bloom;
void main()
{
    const float pi = 3.14159265;
    float r = max(blurSize, 0.0);
    int n = int(min(r * 0.7, sqrt(r) * pi));
    float stepSize = n > 0 ? r / float(n) : 0.0;
    float t = bloom / float(2 * n + 1);
    vec2 uv = gl_TexCoord[0].st;
    vec4 sum = t * texture2D(texture0, uv);
    for (int i = 1; i <= n; ++i)
    {
        float v = (cos(float(i) / float(n + 1) / pi) + 1.0) * 0.5;
        vec2 offset = )" + axis + R"( * (float(i) * stepSize / )" + sizeUniform + R"();
        sum += v * t * (texture2D(texture0, uv + offset) + texture2D(texture0, uv - offset));
    }
    gl_FragColor = sum;
}
)";
}

std::string ConvolutionShader(const char* sizeUniform, const char* axis)
{
    return std::string(R"(#version 120
uniform sampler2D sourceTexture;
uniform float sigma;
uniform float glowMultiplier;
uniform float )") + sizeUniform + R"(;
void main()
{
    int k = 2 * int(sigma);
    vec2 uv = gl_TexCoord[0].st;
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = -k; i <= k; ++i)
    {
        float d = float(i);
        float w = exp(-d * d / (2.0 * sigma * sigma)) / (2.0 * 3.14159 * sigma * sigma);
        sum += w * texture2D(sourceTexture, uv + )" + axis + R"( * (d / )" + sizeUniform + R"());
        total += w;
    }
    gl_FragColor = glowMultiplier * sum / total;
}
)";
}

const char* const kTextureShader = R"(#version 120
uniform sampler2D texture0;
void main()
{
    gl_FragColor = texture2D(texture0, gl_TexCoord[0].st);
}
)";

std::string FragmentShader(std::int32_t index)
{
    switch (index)
    {
    case OpenGLRenderContext::kBlurX: return BlurShader("width", "vec2(1.0, 0.0)");
    case OpenGLRenderContext::kBlurY: return BlurShader("height", "vec2(0.0, 1.0)");
    case OpenGLRenderContext::kTexture: return kTextureShader;
    case OpenGLRenderContext::kConvoBlurX: return ConvolutionShader("width", "vec2(1.0, 0.0)");
    // The negative axis only reverses the sampling order, as the kernel is symmetric about its
    // centre.
    case OpenGLRenderContext::kConvoBlurY: return ConvolutionShader("height", "vec2(0.0, -1.0)");
    default: return std::string();
    }
}

std::string ProgramLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    // The length GL reports includes the terminating null, so 1 also means an empty log.
    if (length <= 1)
        return std::string();
    std::string log(static_cast<std::size_t>(length), '\0');
    GLsizei written = 0;
    glGetProgramInfoLog(program, length, &written, log.data());
    // The written count excludes the terminator, which this trims from the string.
    log.resize(static_cast<std::size_t>(written));
    return log;
}

void Scissor(const juce::Rectangle<int>& r)
{
    glScissor(r.getX(), r.getY(), r.getWidth(), r.getHeight());
}

void Viewport(const juce::Rectangle<int>& r)
{
    glViewport(r.getX(), r.getY(), r.getWidth(), r.getHeight());
}

} // namespace

const char* const OpenGLRenderContext::kShaderNames[kShaderCount] = {
    "Default Useless Shader", "Blur Shader X", "Blur Shader Y", "Texture Shader", "Convo Blur X", "Convo Blur Y",
};

OpenGLRenderContext::~OpenGLRenderContext() = default;

void OpenGLRenderContext::Attach(juce::Component* viewComponent, juce::OpenGLContext* context)
{
    mViewComponent = viewComponent;
    mOpenGLContext = context;
}

// Rounds outwards so that no partly covered pixel is lost: at scale 1.5 a view of 801 by 601 at
// the origin becomes 1202 by 902. The view component must be set; callers test it first.
juce::Rectangle<int> OpenGLRenderContext::ViewBoundsInGLPixels() const
{
    return (mViewComponent->getBounds().toFloat() * mDisplayScale).getSmallestIntegerContainer();
}

void OpenGLRenderContext::EnsureCachedImage()
{
    if (!mNeedsOpenGL)
    {
        mOffscreenImage = juce::Image();
        // The pointer refers to the image's pixels, so it is cleared together with the image.
        mOffscreenPixels = nullptr;
        return;
    }
    if (!mViewComponent || mViewComponent->getWidth() <= 0 || mViewComponent->getHeight() <= 0)
        return;
    const juce::Rectangle<int> needed = ViewBoundsInGLPixels();
    // An image at least as large in both directions is reused, which avoids reallocating while the
    // view is resized smaller.
    if (mOffscreenImage.isValid() && mOffscreenImage.getWidth() >= needed.getWidth() &&
        mOffscreenImage.getHeight() >= needed.getHeight())
        return;
    mOffscreenImage = juce::Image(juce::Image::ARGB, needed.getWidth(), needed.getHeight(), true);
    const juce::Image::BitmapData pixels(mOffscreenImage, juce::Image::BitmapData::readWrite);
    mOffscreenPixels = pixels.data;
}

// Must run with the OpenGL context current when a program has yet to be built. Without one, the
// call returns and the current shader index stays as it was.
void OpenGLRenderContext::GetShaderProgram(std::int32_t index)
{
    if (index < 0 || index >= kShaderCount)
        return;
    if (index == kDefaultShader)
    {
        glUseProgram(0);
        mCurrentShader = index;
        return;
    }
    auto& program = mShaderPrograms[static_cast<std::size_t>(index)];
    if (!program)
    {
        const juce::OpenGLContext* current = juce::OpenGLContext::getCurrentContext();
        if (!current)
            return;
        // The object is stored before it is built, so a failed build is not compiled and logged
        // again on each request; only ReleaseShaderPrograms clears the way for another attempt.
        program = std::make_unique<juce::OpenGLShaderProgram>(*current);
        std::string& log = mShaderLogs[static_cast<std::size_t>(index)];
        // The chain stops at the first failing step, so getLastError describes that step. A
        // successful link can still leave driver messages, which are logged too.
        const bool built = program->addVertexShader(kVertexShader) &&
                           program->addFragmentShader(FragmentShader(index)) && program->link();
        log = built ? ProgramLog(program->getProgramID()) : program->getLastError().toStdString();
        if (!log.empty())
            VLOG(LogChannel::kGui, CLog::kWarning, std::string(kShaderNames[index]) + ": " + log);
    }
    program->use();
    mCurrentShader = index;
}

// Programs belong to the context they were built in, so a new context needs them rebuilt on
// demand. The logs are kept and stay readable until a rebuild overwrites them.
void OpenGLRenderContext::ReleaseShaderPrograms()
{
    for (auto& program : mShaderPrograms)
        program.reset();
    mCurrentShader = kNoShader;
}

const std::string& OpenGLRenderContext::GetShaderLog(std::int32_t index) const
{
    // Static, so the returned reference outlives the call for an index out of range.
    static const std::string none;
    return index >= 0 && index < kShaderCount ? mShaderLogs[static_cast<std::size_t>(index)] : none;
}

juce::OpenGLShaderProgram* OpenGLRenderContext::GetProgram(std::int32_t index) const
{
    return index >= 0 && index < kShaderCount ? mShaderPrograms[static_cast<std::size_t>(index)].get() : nullptr;
}

void OpenGLRenderContext::PushClip(juce::Rectangle<int>& rectangle)
{
    // The caller's rectangle is overwritten with its GL-pixel version, so passing the same
    // variable again would scale it twice.
    rectangle = (rectangle.toFloat() * mDisplayScale).getSmallestIntegerContainer();
    mViewportStack.push_back(rectangle);
    // The scissor is cut to the enclosing clip while the viewport keeps the full rectangle, so a
    // partly hidden component is cropped, not squeezed. At scale 2, (10, 10, 50, 40) becomes (20,
    // 20, 100, 80); inside a clip of (0, 0, 80, 200) the scissor is (20, 20, 60, 80).
    juce::Rectangle<int> clip = rectangle;
    if (!mClipStack.empty())
    {
        const juce::Rectangle<int>& top = mClipStack.back();
        const int left = std::max(top.getX(), rectangle.getX());
        // GL measures y upwards, so y is the lower edge here. Only scaling is applied, no vertical
        // flip.
        const int bottom = std::max(top.getY(), rectangle.getY());
        const int width = std::min(top.getRight(), rectangle.getRight()) - left;
        const int height = std::min(top.getBottom(), rectangle.getBottom()) - bottom;
        // Rectangles that do not overlap give an empty clip, which hides all drawing; glScissor
        // rejects negative sizes.
        clip = width < 0 || height < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>(left, bottom, width, height);
    }
    mClipStack.push_back(clip);
    glEnable(GL_SCISSOR_TEST);
    Scissor(clip);
    Viewport(rectangle);
}

void OpenGLRenderContext::PopClip()
{
    // An unpaired pop has nothing to undo.
    if (mClipStack.empty())
        return;
    // Both stacks gain one element per push, so they must be popped together to keep their tops
    // paired.
    mClipStack.pop_back();
    mViewportStack.pop_back();
    if (!mClipStack.empty())
    {
        Scissor(mClipStack.back());
        Viewport(mViewportStack.back());
    }
    else if (mViewComponent)
    {
        // With no clip left, the bounds are computed afresh from the view's current size and
        // scale. The scissor test stays enabled, now covering the whole view.
        const juce::Rectangle<int> view = ViewBoundsInGLPixels();
        glEnable(GL_SCISSOR_TEST);
        Scissor(view);
        Viewport(view);
    }
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
