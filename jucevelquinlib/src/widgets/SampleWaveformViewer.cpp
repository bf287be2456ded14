/*
 * Turns a path parameter into a drawn waveform in stages joined by flags and two timers.
 * UpdateViewFromModel stores the requested path and starts the load timer, whose tick has
 * LoadWaveform fill mSamples and then starts the animation. RebuildDisplay reduces mSamples to
 * mPoints or to mColumnsA and mColumnsB, and mPointMode says which of them is current. A load, a
 * new zoom or new bounds set mNeedsRebuild, and PrepareOpenGL rebuilds before it draws and
 * captures the frame that Draw paints. Vertical values are stored negated, because y grows
 * downwards in the projection.
 */
#include "jucevelquinlib/src/widgets/SampleWaveformViewer.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/OpenGLRenderContext.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;
using namespace juce::gl;

namespace {

// Takes the alpha apart from the colour, so that one colour can be drawn at several strengths; the
// alpha inside colour is ignored.
void GLColour(juce::Colour colour, juce::uint8 alpha)
{
    glColor4f(static_cast<float>(colour.getRed()) / 255.0f, static_cast<float>(colour.getGreen()) / 255.0f,
              static_cast<float>(colour.getBlue()) / 255.0f, static_cast<float>(alpha) / 255.0f);
}

} // namespace

SampleWaveformViewer* SampleWaveformViewer::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    // The path comes from a parameter, so an element without one is refused before anything is
    // built.
    const ParametersAttributes parameters(node, name, context);
    if (parameters.id == -1)
        VTHROW(name + ": Attribute (param) required not defined");
    // Held by a unique_ptr because the colour readers below can throw; release() hands it over
    // once nothing more can fail.
    auto viewer = std::make_unique<SampleWaveformViewer>(name, context.mBuilder, parameters.id);
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    // Without these attributes the colours keep their default of zero alpha, which leaves the
    // curve and its centre line transparent.
    if (const XmlAttribute* colour = UIBuilderUtils::GetAttribute("curve-color", node, style))
        viewer->SetCurveColour(AColour::GetColourFromAttribute(colour, context));
    if (const XmlAttribute* colour = UIBuilderUtils::GetAttribute("glow-color", node, style))
        viewer->SetGlowColour(AColour::GetColourFromAttribute(colour, context));
    return viewer.release();
}

SampleWaveformViewer::SampleWaveformViewer(const std::string& name, IParameterControllerGenerator* generator,
                                           std::int32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
    SetOpenGLRendered(true);
    RegisterSignal<void(double, double)>("ZoomChanged", &mZoomChanged);
    RegisterSignal<void(double)>("LengthChanged", &mLengthChanged);
    RegisterSignal<void(int)>("SampleLength", &mSampleLength);
    RegisterSignal<void(int)>("EmptySample", &mEmptySample);
    RegisterSlot<void(double, double)>("NewZoom", [this](double range, double offset) { NewZoom(range, offset); });
}

SampleWaveformViewer::~SampleWaveformViewer()
{
    stopTimer(kLoadTimer);
    stopTimer(kAnimationTimer);
}

// Virtual, like ReadSamples, so a subclass can replace the file access while LoadWaveform keeps
// its checks and signals.
bool SampleWaveformViewer::OpenSampleFile(const std::string& path, SampleFile& file)
{
    return file.Open(path);
}

double SampleWaveformViewer::ReadSamples(SampleFile& file, std::vector<float>& samples)
{
    // The same list twice: a stereo file leaves its second channel in it.
    if (!file.ReadChannels(samples, samples))
    {
        // A failed read must not leave a partial list behind: an empty one with a count of 0 makes
        // RebuildDisplay drop its geometry.
        samples.clear();
        return 0.0;
    }
    return static_cast<double>(samples.size());
}

void SampleWaveformViewer::UpdateViewFromModel(std::int32_t paramId)
{
    try
    {
        const ParamDataBlock block = GetParameterController(paramId)->GetData();
        // The block carries its own size, so the path is copied by length; an empty or null block
        // means no sample.
        mRequestedPath = block.size > 0 && block.data != nullptr
                             ? std::string(static_cast<const char*>(block.data), block.size)
                             : std::string();
        // A path stored with its terminating zero ends there.
        mRequestedPath = mRequestedPath.substr(0, mRequestedPath.find('\0'));
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": reading the sample path failed: ", e.what());
        mRequestedPath.clear();
    }
    // Sent at once, before the load, and about the path alone: a path to an unreadable file still
    // sends 0.
    mEmptySample(mRequestedPath.empty() ? 1 : 0);
    // Several changes before the tick end in one load, since the tick reads whatever path is the
    // latest.
    if (!isTimerRunning(kLoadTimer))
        startTimer(kLoadTimer, 0);
}

void SampleWaveformViewer::timerCallback(int timerId)
{
    try
    {
        if (timerId == kLoadTimer)
        {
            // Timers repeat, so this one is stopped first; the early returns below would otherwise
            // leave it firing.
            stopTimer(kLoadTimer);
            // Setting the same path again does not reread the file. The path is recorded before
            // the load, so a file that failed is not retried either until another path has been
            // loaded.
            if (mRequestedPath == mLoadedPath)
                return;
            mNeedsRebuild = true;
            mLoadedPath = mRequestedPath;
            if (!LoadWaveform(mLoadedPath))
                return;
            mZoomPending = true;
            // One step before 0, so the first tick lands on 0. At 0.1 per 33 ms the growth takes a
            // little under 0.4 s, and a load during a running animation just restarts the
            // progress.
            mAnimationProgress = -0.1f;
            mAnimationValue = AnimationValue(mAnimationProgress);
            if (!isTimerRunning(kAnimationTimer))
                startTimer(kAnimationTimer, 33);
            repaint();
        }
        else if (timerId == kAnimationTimer)
        {
            mAnimationProgress += 0.1f;
            mAnimationValue = AnimationValue(mAnimationProgress);
            if (mAnimationProgress >= 1.0f)
            {
                // Set to exactly 1 because the added steps of 0.1 carry rounding errors.
                mAnimationValue = 1.0f;
                stopTimer(kAnimationTimer);
            }
            repaint();
        }
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": timer ", timerId, " failed: ", e.what());
    }
}

// An ease-out with c as the remaining part. Progress 0 gives 1 - (1 - 0) = 0; 0.5 gives about
// 0.96; 0.7 gives about 1.013, the overshoot, which sinks back to 1 at the end.
float SampleWaveformViewer::AnimationValue(float progress)
{
    if (progress >= 1.0f)
        return 1.0f;
    const float c = 1.0f - progress;
    return 1.0f - (c * c * c - std::sin(c * 3.1415927f) * c / 6.0f);
}

bool SampleWaveformViewer::LoadWaveform(const std::string& path)
{
    if (path.empty())
    {
        mSamples.clear();
        mRequestedPath.clear();
        mSampleCount = 0.0;
        return false;
    }
    bool opened = false;
    std::string error;
    try
    {
        // The channel limit is checked before any sample is read, and a file over it takes the
        // same path as one that did not open.
        opened = OpenSampleFile(path, mSampleFile) && mSampleFile.info.channels <= 2;
        if (!opened)
            error = SampleFile::LastErrorText();
    }
    catch (const std::exception& e)
    {
        // No libsndfile: nothing can be read, and the view stays empty.
        opened = false;
        error = e.what();
    }
    if (!opened)
    {
        if (!error.empty())
            VLOG(LogChannel::kInternal, CLog::kError, "Failed to read file ", path, " with error: ", error);
        mSamples.clear();
        mSampleCount = 0.0;
        return false;
    }
    // Checked before ReadSamples, so that an oversized file is never read into memory.
    if (!SampleFile::FramesFit(mSampleFile.info.frames))
    {
        if (mSampleFile.info.frames >= 0)
            VLOG(LogChannel::kInternal, CLog::kError, "Failed to read file ", path, " with error: more than ",
                 SampleFile::kMaxFrames, " frames (", mSampleFile.info.frames, ")");
        mSamples.clear();
        mRequestedPath.clear();
        mSampleCount = 0.0;
        return false;
    }
    mSampleCount = ReadSamples(mSampleFile, mSamples);
    // A new sample starts fully zoomed out. The window is reset before the signals go out, so a
    // listener that answers through NewZoom is not overwritten.
    mZoomStart = 0.0;
    mZoomEnd = 1.0;
    mZoomPending = true;
    mNeedsRebuild = true;
    mZoomChanged(1.0, 0.0);
    // A missing rate counts as 1, which avoids a division by zero; 88200 samples at 44100 Hz give
    // a length of 2 seconds.
    const double rate = mSampleFile.info.samplerate > 0 ? static_cast<double>(mSampleFile.info.samplerate) : 1.0;
    mLengthChanged(mSampleCount / rate);
    mSampleLength(static_cast<int>(mSampleCount));
    return true;
}

// Both values are fractions of the sample: range 0.25 with offset 0.5 shows 0.5 to 0.75. The
// geometry is left to the next OpenGL pass, so several zoom steps between two passes cost one
// rebuild.
void SampleWaveformViewer::NewZoom(double range, double offset)
{
    mZoomStart = offset;
    mZoomEnd = offset + range;
    mNeedsRebuild = true;
}

void SampleWaveformViewer::RebuildDisplay(int width)
{
    mNeedsRebuild = false;
    // Bounded by both the list and the count, so no index below can pass the end of mSamples.
    const std::size_t size = std::min(mSamples.size(), static_cast<std::size_t>(std::max(mSampleCount, 0.0)));
    if (width < 0 || size == 0)
    {
        mPoints.clear();
        mColumnsA.clear();
        mColumnsB.clear();
        return;
    }
    const double w = static_cast<double>(width);
    const double total = static_cast<double>(size);
    const double s = mZoomStart;
    // Samples in the window. Up to one per pixel they are drawn as single points, above that as
    // one range per column.
    const double n = (mZoomEnd - mZoomStart) * total;
    if (n <= w)
    {
        mPointMode = true;
        mPoints.clear();
        if (n > 1.0)
        {
            const auto first = static_cast<std::int64_t>(s * total);
            const double f = std::floor(n);
            for (std::int64_t i = 0; first + i < static_cast<std::int64_t>(size); ++i)
            {
                if (first + i < 0)
                    continue; // a window that starts before the sample
                const float v = std::clamp(mSamples[static_cast<std::size_t>(first + i)], -1.0f, 1.0f);
                // Spreads n samples over the width and shifts them left by the fraction of n. With
                // n = 4.5 and w = 450 the points fall at -50, 50, 150 and so on up to 450, so the
                // curve enters from beyond the left edge.
                const auto x = static_cast<float>((static_cast<double>(i) + f - n) * w / n);
                mPoints.emplace_back(x, -v);
                // The first point at or past the right edge is kept, so that the line reaches the
                // edge, and ends the loop.
                if (!(x < static_cast<float>(width)))
                    break;
            }
            // The sample ended inside the view: its last point is moved past the right edge to
            // leave no gap there.
            if (!mPoints.empty() && mPoints.back().first < static_cast<float>(width))
                mPoints.back().first = static_cast<float>(width + 1);
        }
        // A window of at most one sample, or one past the sample's end, shows the flat line.
        if (mPoints.size() < 2)
        {
            mPoints.clear();
            mPoints.emplace_back(0.0f, 0.0f);
            mPoints.emplace_back(static_cast<float>(width), 0.0f);
        }
        return;
    }
    mPointMode = false;
    // One column fewer than the width, matching the projection, which runs from 0 to width - 1.
    const auto columns = static_cast<std::size_t>(std::max(width - 1, 0));
    mColumnsA.assign(columns, 0.0f);
    mColumnsB.assign(columns, 0.0f);
    const double step = n / w;
    const double last = total - 1.0;
    for (std::size_t i = 0; i < columns; ++i)
    {
        // Each range starts one sample early so that neighbouring columns overlap and the drawn
        // strip stays joined. With 1000 samples fully shown on 100 pixels, step is 10 and column 3
        // covers samples 29 to 39.
        const double lo = std::max(static_cast<double>(i) * step + s * total - 1.0, 0.0);
        const double hi = std::min(static_cast<double>(i + 1) * step + s * total, last);
        // Past the sample's end the remaining columns keep the 0 they were assigned, which draws
        // as a flat line.
        if (hi < lo)
            break;
        const auto from = static_cast<std::size_t>(std::min(lo, last));
        const auto to = static_cast<std::size_t>(hi);
        float low = mSamples[from];
        float high = mSamples[from];
        for (std::size_t k = from; k < to; ++k)
        {
            low = std::min(low, mSamples[k]);
            high = std::max(high, mSamples[k]);
        }
        // Negation swaps the roles: A holds the lower edge on screen, from the minimum, and B the
        // upper one, from the maximum.
        mColumnsA[i] = std::clamp(-low, -1.0f, 1.0f);
        mColumnsB[i] = std::clamp(-high, -1.0f, 1.0f);
    }
}

void SampleWaveformViewer::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    mNeedsRebuild = true;
    // Rebuilt at once because both the point positions and the number of columns depend on the
    // width.
    RebuildDisplay(getWidth());
}

void SampleWaveformViewer::PrepareOpenGL()
{
    OpenGLRenderContext* context = GetRenderContext();
    const int width = getWidth();
    // A width of 1 would give the projection equal left and right edges, which glOrtho rejects.
    if (context == nullptr || width < 2)
        return;
    const double w = static_cast<double>(width);
    glOrtho(0.0, w - 1.0, static_cast<double>(getHeight()), 0.0, -(w - 1.0), 0.0);
    GLFrameCapture::ClearTransparent();
    // Missing geometry for the current mode forces a rebuild; with no samples loaded this repeats
    // on each pass but returns early.
    if (mPointMode ? mPoints.empty() : (mColumnsA.empty() || mColumnsB.empty()))
        mNeedsRebuild = true;
    if (mNeedsRebuild)
        RebuildDisplay(width);
    DrawWaveform(context->GetScale());
    EmitPendingZoom();
    // A new capture needs a normal repaint, since it is Draw that puts the picture on screen.
    if (mCapture.CaptureTransparent())
        repaint();
}

// Repeats the window once from the drawing pass after a load, so listeners run on the OpenGL
// thread here. An empty window is not sent.
void SampleWaveformViewer::EmitPendingZoom()
{
    if (!mZoomPending)
        return;
    mZoomPending = false;
    if (mZoomEnd != mZoomStart)
        mZoomChanged(mZoomEnd - mZoomStart, mZoomStart);
}

void SampleWaveformViewer::DrawWaveform(float scale)
{
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    const float g = height / 2.0f;
    // OpenGL line widths are in physical pixels, hence the scale: at scale 2 the centre line is 2
    // wide and the curve 4.
    const float a = 2.0f * scale;
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(a / 2.0f);
    GLColour(mCurveColour, static_cast<juce::uint8>(std::min(255, (mCurveColour.getAlpha() + 1) / 2)));
    glBegin(GL_LINES);
    glVertex2f(0.0f, g);
    glVertex2f(width, g);
    glEnd();

    glLineWidth(a);
    GLColour(mCurveColour, mCurveColour.getAlpha());
    // A full-scale sample reaches 40% of the height from the centre: at rest in a view 100 high, a
    // stored -1 lands at y = 10.
    const float h = height * mAnimationValue * 0.4f;
    const bool columns = !mPointMode && mColumnsA.size() == mColumnsB.size();
    if (mPointMode && mPoints.size() >= 2)
    {
        glBegin(GL_LINE_STRIP);
        for (const Point& p : mPoints)
            glVertex2f(p.first, h * p.second + g);
        glEnd();
    }
    else if (columns)
    {
        glBegin(GL_LINE_STRIP);
        for (std::size_t i = 0; i < mColumnsA.size(); ++i)
        {
            // The strip zigzags between the two edges of each column. The extra pixel on either
            // side keeps a silent column visible.
            glVertex2f(static_cast<float>(i), h * mColumnsB[i] + g - 1.0f);
            glVertex2f(static_cast<float>(i), h * mColumnsA[i] + g + 1.0f);
        }
        glEnd();
    }

    // The glow fades out over 5% of the height, above and below the curve, and grows with the
    // animation.
    const float l = height * mAnimationValue * 0.05f;
    glDisable(GL_LINE_SMOOTH);
    if (mPointMode && mPoints.size() > 1)
    {
        glBegin(GL_QUADS);
        for (std::size_t i = 0; i + 1 < mPoints.size(); ++i)
        {
            const float px = mPoints[i].first, py = h * mPoints[i].second + g;
            const float qx = mPoints[i + 1].first, qy = h * mPoints[i + 1].second + g;
            // Two quads per segment, one to each side. The colour changes between vertices, so
            // OpenGL blends from alpha 51 on the curve to 0 at the outer edge.
            for (const float shift : {l, -l})
            {
                GLColour(mGlowColour, 51);
                glVertex2f(px, py);
                glVertex2f(qx, qy);
                GLColour(mGlowColour, 0);
                glVertex2f(qx, qy + shift);
                glVertex2f(px, py + shift);
            }
        }
        glEnd();
    }
    else if (columns)
    {
        glBegin(GL_LINES);
        for (std::size_t i = 0; i < mColumnsA.size(); ++i)
        {
            const auto x = static_cast<float>(i);
            const float top = h * mColumnsB[i] + g - 1.0f;
            const float bottom = h * mColumnsA[i] + g + 1.0f;
            // Columns glow outwards from their two ends, not across the range between them.
            GLColour(mGlowColour, 25);
            glVertex2f(x, top);
            GLColour(mGlowColour, 0);
            glVertex2f(x, top - l);
            GLColour(mGlowColour, 0);
            glVertex2f(x, bottom + l);
            GLColour(mGlowColour, 25);
            glVertex2f(x, bottom);
        }
        glEnd();
    }
}

void SampleWaveformViewer::Draw(juce::Graphics& g)
{
    SmartComponent::Draw(g);
    mCapture.Paint(g, getLocalBounds());
}

} // namespace Velquin::JuceVelquinLib
