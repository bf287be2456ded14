/*
 * Draws the last seconds of several feedback streams as scrolling curves, audio as a filled
 * envelope and values as a line. A parameter update supplies the address of a stream and its
 * sample rate, which sizes the histories; a timer then moves waiting samples into them and asks
 * for a repaint. PrepareOpenGL turns the histories into points, draws them and captures the frame,
 * which Draw paints. The count of new columns links reading and drawing: reading adds to it, and
 * building shifts the old points by it, computes only the new ones and sets it back to 0.
 */
#include "jucevelquinlib/src/widgets/StreamFeedbackTracer.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/OpenGLRenderContext.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/StreamSamples.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kSource[] = "jucevelquinlib/src/widgets/StreamFeedbackTracer";
constexpr int kRefreshMs = 20;
constexpr int kInitPollMs = 100;
const juce::Colour kUnsetColour(0x00FFFFFFu);
const juce::Colour kAudioColour(0xFFFFE4C4u);
const juce::Colour kValueColour(0xFFFF0000u);

// Streams are numbered audio first, then values. With 2 audio streams, index 1 is "AudioStream1"
// and index 2 is "ValStream0".
std::string RoleName(std::uint64_t index, std::uint64_t audioStreams)
{
    return index < audioStreams ? "AudioStream" + std::to_string(index)
                                : "ValStream" + std::to_string(index - audioStreams);
}

} // namespace

StreamFeedbackTracer* StreamFeedbackTracer::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    ParametersAttributes parameters(node, name, context);
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute("predefined-style"),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const float seconds =
        UIBuilderUtils::GetOptionalFloatAttribute("nb-seconds-shown", node, style, 3.0f, context, kMaxSecondsShown);
    // The histories hold seconds x rate values: none, a negative or an unreadable length has no picture.
    if (!(seconds > 0.0f))
        throw CException(name + ": nb-seconds-shown must be above 0: " + FormatNumber(seconds), kSource, __LINE__);
    const std::uint64_t audio = UIBuilderUtils::GetOptionalUInt64Attribute("nb-audio-streams", node, style, 0, context);
    const std::uint64_t values = UIBuilderUtils::GetOptionalUInt64Attribute("nb-val-streams", node, style, 0, context);
    // Both kinds are required: a tracer with audio streams but no value stream is refused too.
    if (audio == 0 || values == 0)
        throw CException(name + ": You must specify at least one stream", kSource, __LINE__);
    // One parameter per stream: more roles than the element can list are refused with the count.
    if (audio > 64 || values > 64)
        throw CException(name + ": at most 64 streams of each kind", kSource, __LINE__);
    std::vector<std::string> roles;
    for (std::uint64_t i = 0; i < audio + values; ++i)
        roles.push_back(RoleName(i, audio));
    // The roles are appended in stream order, so position i of the role ids belongs to stream i in
    // every per-stream vector. The parameters are moved from here and must not be used below.
    ParamListSpec spec = ParamListSpec::CopyAppendingNames(ParamListSpec(std::move(parameters)), roles);
    auto tracer = std::make_unique<StreamFeedbackTracer>(name, context.mBuilder, std::move(spec), seconds, audio, values);
    tracer->ReadTracerAttributes(node, context);
    return tracer.release();
}

StreamFeedbackTracer::StreamFeedbackTracer(const std::string& name, IParameterControllerGenerator* generator,
                                           ParamListSpec&& spec, float secondsShown, std::uint64_t audioStreams,
                                           std::uint64_t valueStreams)
    : SmartComponent(name)
    , IViewControlledWithParamList(generator, this, std::move(spec))
    , mAudioStreams(audioStreams)
    , mSecondsShown(secondsShown)
{
    SetOpenGLRendered(true);
    const std::size_t count = static_cast<std::size_t>(audioStreams + valueStreams);
    // All these vectors share one index, with the audio streams in front. The histories stay null
    // until a stream reports its sample rate.
    mHistories.resize(count);
    mRecords.assign(count, nullptr);
    mColours.assign(count, kUnsetColour);
    mGeometry.resize(count);
    mPoints.resize(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        // Comes before the lookup because the controller is used without a null test.
        CheckRequiredParam(name, i);
        IParameterController* controller = GetParameterController(GetRoleIds()[i]);
        if (!controller->IsDataParameter())
            throw CException("StreamFeedbackTracer : " + controller->GetName() + " param must be a stream data.",
                             kSource, __LINE__);
    }
}

StreamFeedbackTracer::~StreamFeedbackTracer()
{
    // Stopped here, while the members that the callback uses still exist.
    stopTimer();
}

void StreamFeedbackTracer::ReadTracerAttributes(XmlNode* node, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute("predefined-style"),
                                                        context.mPredefinedStyles, context.mStringConstants);
    if (const XmlAttribute* bipolar = UIBuilderUtils::GetAttribute("bipolar", node, style))
        mBipolar = GetBoolAttributeWithConstants(bipolar, getName().toStdString(), context.mNumberConstants);
    for (std::size_t i = 0; i < mColours.size(); ++i)
    {
        // Each stream has its own attribute, such as "AudioStream0-color", and falls back to the
        // colour of its kind.
        const XmlAttribute* colour = UIBuilderUtils::GetAttribute(RoleName(i, mAudioStreams) + "-color", node, style);
        mColours[i] = colour != nullptr ? AColour::GetColourFromAttribute(colour, context)
                                        : (i < mAudioStreams ? kAudioColour : kValueColour);
    }
}

void StreamFeedbackTracer::UpdateAfterChildrenLoading()
{
    for (const std::int32_t id : GetRoleIds())
        UpdateViewFromModel(id);
    // Streams already published keep the 20 ms refresh their update started.
    if (!isTimerRunning())
        startTimer(kInitPollMs);
}

std::uint64_t StreamFeedbackTracer::HistoryCapacity(float rate) const
{
    // At 48000 Hz and 3 seconds this is 144000 values, before the cap is applied.
    const double values = static_cast<double>(rate) * static_cast<double>(mSecondsShown);
    return std::min<std::uint64_t>(kMaxHistoryValues, static_cast<std::uint64_t>(std::max(0.0, values)));
}

void StreamFeedbackTracer::UpdateViewFromModel(std::int32_t paramId)
{
    // A role whose stream is gone leaves the timer stopped, so nothing is read until another
    // update brings a stream.
    stopTimer();
    const std::vector<std::int32_t>& roles = GetRoleIds();
    const auto role = std::find(roles.begin(), roles.end(), paramId);
    if (role == roles.end())
        return;
    const std::size_t k = static_cast<std::size_t>(role - roles.begin());
    const ParamDataBlock block = GetParameterController(paramId)->GetData();
    // Only the stream the parameter names now is read: the old one may be freed right after.
    mRecords[k] = StreamSamples::ReadAddress(block.data, block.size);
    if (mRecords[k] == nullptr)
        return;
    const float rate = mRecords[k]->GetSampleRate();
    // All streams share one sample rate. A new rate replaces every history, since their lengths in
    // samples would no longer match the seconds shown; a rate of 0 keeps the old ones.
    if (rate > 0.0f && rate != mSampleRate)
    {
        mSampleRate = rate;
        const std::uint64_t capacity = HistoryCapacity(rate);
        for (auto& history : mHistories)
            history = std::make_unique<History>(static_cast<std::size_t>(capacity), capacity, 0.0f);
        // The points on screen belong to the old histories, so all columns count as new.
        mNewColumns = static_cast<std::uint64_t>(std::max(0, getWidth()));
    }
    startTimer(kRefreshMs);
}

void StreamFeedbackTracer::timerCallback()
{
    // Keeps an exception from a stream out of the message loop; the timer goes on and tries again
    // at the next tick.
    try
    {
        // The tracer waits until every stream is there, because the streams advance together.
        if (std::find(mRecords.begin(), mRecords.end(), nullptr) != mRecords.end())
            return;
        ReadStreams();
        repaint();
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kGui, CLog::kError, "StreamFeedbackTracer ", getName().toStdString(), ": ", e.what());
    }
}

// The number of samples one pixel column stands for: 3 seconds at 48000 Hz on 600 pixels give
// 144000 / 600 = 240.
std::uint64_t StreamFeedbackTracer::GetColumnStep() const
{
    const std::uint64_t width = static_cast<std::uint64_t>(std::max(1, getWidth()));
    const std::uint64_t total = static_cast<std::uint64_t>(std::max(0.0f, mSecondsShown * mSampleRate));
    // A history shorter than the width still advances a sample a column.
    return std::max<std::uint64_t>(1, total / width);
}

void StreamFeedbackTracer::ReadStreams()
{
    if (std::find(mRecords.begin(), mRecords.end(), nullptr) != mRecords.end() || getWidth() <= 0)
        return;
    // The stream with the fewest waiting samples sets the amount, so that all curves move by the
    // same time.
    std::uint64_t d = std::numeric_limits<std::uint64_t>::max();
    for (IFeedbackStream* record : mRecords)
        d = std::min<std::uint64_t>(d, record->GetWaiting());
    const std::uint64_t t = GetColumnStep();
    // Only whole columns are taken. With 1000 samples waiting and 240 per column, 960 are read and
    // 40 stay for the next tick.
    d -= d % t;
    if (d == 0)
        return;
    mReadBuffer.assign(static_cast<std::size_t>(d), 0.0f);
    for (std::size_t i = 0; i < mRecords.size(); ++i)
    {
        const std::size_t n = mRecords[i]->Read(mReadBuffer.data(), mReadBuffer.size());
        History* history = mHistories[i].get();
        if (n == 0 || history == nullptr)
            continue;
        // The history keeps its newest values and stays full.
        const std::size_t kept = std::min<std::size_t>(n, history->capacity());
        history->insert(history->end(), mReadBuffer.begin() + static_cast<std::ptrdiff_t>(n - kept),
                        mReadBuffer.begin() + static_cast<std::ptrdiff_t>(n));
    }
    // Columns add up over several ticks until the next drawing; the 960 samples above add 4. More
    // than the width would have no meaning, as everything is then new.
    mNewColumns = std::min<std::uint64_t>(static_cast<std::uint64_t>(getWidth()), d / t + mNewColumns);
}

void StreamFeedbackTracer::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    const std::size_t width = static_cast<std::size_t>(std::max(0, getWidth()));
    const float height = static_cast<float>(getHeight());
    // The stored points have the old width, so every column is computed again.
    mNewColumns = width;
    // Leaves a tenth of the height free: 200 pixels give 180 to draw in.
    mDrawableHeight = height - 2.0f * 0.05f * height;
    for (std::size_t i = 0; i < mPoints.size(); ++i)
    {
        const bool audio = i < mAudioStreams;
        // An audio column has two points. The upper edge takes indices 0 to width - 1 from left to
        // right, the lower edge runs back from right to left, so together they form one outline.
        mPoints[i].resize(audio ? 2 * width : width);
        // Two floats per point, plus two for the point that closes the outline.
        if (audio)
            mGeometry[i].reserve(2 * (2 * width) + 2);
    }
}

void StreamFeedbackTracer::BuildStreamGeometry(std::size_t stream, bool audio)
{
    const History* history = mHistories[stream].get();
    std::vector<float>& geometry = mGeometry[stream];
    GLDraw::PointList& points = mPoints[stream];
    if (history == nullptr)
        return;
    const std::uint64_t n = static_cast<std::uint64_t>(std::max(0, getWidth()));
    const std::uint64_t e = history->size();
    // Points that do not fit the current width cannot be shifted, so the curve is dropped until
    // the layout has resized them.
    if (e == 0 || n == 0 || points.size() != (audio ? 2 * n : n))
    {
        geometry.clear();
        return;
    }
    const History& r = *history;
    const float step = static_cast<float>(e) / static_cast<float>(n);
    const std::uint64_t c = mNewColumns;
    // The picture moves left by c columns. With n = 600 and c = 4, the point of column 4 goes to
    // column 0, and columns 596 to 599 are left for the loop below.
    if (c < n)
    {
        std::move(points.begin() + static_cast<std::ptrdiff_t>(c), points.begin() + static_cast<std::ptrdiff_t>(n),
                  points.begin());
        // The lower edge is stored in reverse, column i at 2n - 1 - i, so moving left on screen
        // means moving towards the end of the vector. The ranges overlap, hence the backward move.
        if (audio)
            std::move_backward(points.begin() + static_cast<std::ptrdiff_t>(n),
                               points.begin() + static_cast<std::ptrdiff_t>(2 * n - c), points.end());
        // The moved points still carry the x of their old column. The remaining ones are
        // overwritten below.
        for (auto& point : points)
            point.x -= static_cast<float>(c);
    }
    const float height = static_cast<float>(getHeight());
    const float half = height / 2.0f;
    const float b = mDrawableHeight;
    const float s = GetScale();
    // Interpolation asks for neighbours beyond both ends of the history; these read as 0.
    const auto at = [&r, e](std::int64_t index) {
        return index < 0 || static_cast<std::uint64_t>(index) >= e ? 0.0f : r[static_cast<std::size_t>(index)];
    };
    // Here y grows upwards. At height 200 with 180 drawable, the bipolar range -1 to 1 maps to 10
    // to 190, and the other mode maps 0 to 1 to 0 to 180.
    const auto place = [&](float v, float lo, float hi) {
        const float clamped = juce::jlimit(lo, hi, v);
        return mBipolar ? half + (b / 2.0f) * clamped : b * clamped;
    };
    const float lower = mBipolar ? -1.0f : 0.0f;
    float p = 0.0f;
    std::uint64_t o = 0;
    for (std::uint64_t i = 0; i < n; ++i, p += step)
    {
        // Column i takes the samples from the previous end up to q. At a step of 2.5 the columns
        // get 0-1, 2-4, 5-6 and so on, with no gap or overlap.
        const std::uint64_t q = std::min<std::uint64_t>(e, static_cast<std::uint64_t>(p + step));
        const std::uint64_t start = o;
        o = q;
        // Skipped only after the range has advanced, otherwise the first new column would begin at
        // sample 0.
        if (i + c < n)
            continue;
        float value = 0.0f;
        float top = 0.0f;
        float bottom = 0.0f;
        // With fewer samples than columns, a column falls between two samples and its value is
        // interpolated.
        if (step < 1.0f)
        {
            const std::int64_t j = static_cast<std::int64_t>(std::floor(p));
            const float f = p - static_cast<float>(j);
            value = StreamSamples::Interpolate(at(j - 1), at(j), at(j + 1), at(j + 2), f);
            top = std::max(value, 0.0f);
            bottom = std::min(value, 0.0f);
        }
        else
        {
            // Rounding can use up the history before the last column, so at least one sample is
            // always taken.
            const std::uint64_t from = std::min(start, e - 1);
            const std::uint64_t to = std::max(q, from + 1);
            float lo = r[static_cast<std::size_t>(from)];
            float hi = lo;
            for (std::uint64_t k = from + 1; k < to; ++k)
            {
                lo = std::min(lo, r[static_cast<std::size_t>(k)]);
                hi = std::max(hi, r[static_cast<std::size_t>(k)]);
            }
            // An audio column reaches to zero even when all its samples lie on one side, so the
            // filled shape hangs on the axis. A value curve uses the middle of the extremes
            // instead.
            top = std::max(hi, 0.0f);
            bottom = std::min(lo, 0.0f);
            value = (lo + hi) / 2.0f;
        }
        const float x = static_cast<float>(i);
        if (audio)
        {
            const float upper = place(top, lower, 1.0f);
            points[i] = {x, upper};
            // The lower edge stays at least 2 x scale under the upper one, so silence still shows
            // as a thin band.
            points[2 * n - 1 - i] = {x, std::min(place(bottom, lower, 1.0f), upper - 2.0f * s)};
        }
        else
            points[i] = {x, place(value, lower, 1.0f)};
    }
    if (audio)
    {
        GLDraw::FlattenPoints(points, geometry);
        geometry.push_back(points.front().x);
        geometry.push_back(points.front().y);
    }
    else
        GLDraw::ComputeOffsetPolyline(points, 2.0f * s, geometry);
}

void StreamFeedbackTracer::BuildGeometry()
{
    for (std::size_t i = 0; i < mHistories.size(); ++i)
        BuildStreamGeometry(i, i < mAudioStreams);
    // Reset only after the last stream, since each one shifts by the same count.
    mNewColumns = 0;
}

void StreamFeedbackTracer::DrawStreamFill(juce::Colour colour) const
{
    using namespace juce::gl;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // The alpha replaces that of the colour, so a translucent stream colour fills as strongly as
    // an opaque one.
    const auto vertex = [colour](float x, float y, float alpha) {
        glColor4f(colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), alpha);
        glVertex2f(x, y);
    };
    const float dim = 102.0f / 255.0f;
    const float strong = 204.0f / 255.0f;
    const float middle = 127.0f / 255.0f;
    // The vertices come in left and right pairs. The right side, where the newest samples are, is
    // the stronger one, and the fill is densest at the axis: mid-height when bipolar, else the
    // bottom.
    glBegin(GL_QUAD_STRIP);
    if (mBipolar)
    {
        vertex(0.0f, 0.0f, dim);
        vertex(w, 0.0f, strong);
        vertex(0.0f, h / 2.0f, middle);
        vertex(w, h / 2.0f, 1.0f);
        vertex(0.0f, h, dim);
        vertex(w, h, strong);
    }
    else
    {
        vertex(0.0f, 0.0f, middle);
        vertex(w, 0.0f, 1.0f);
        vertex(0.0f, h, dim);
        vertex(w, h, strong);
    }
    glEnd();
}

void StreamFeedbackTracer::PrepareOpenGL()
{
    using namespace juce::gl;
    // Returning before the build keeps the pending columns for a later frame.
    if (GetRenderContext() == nullptr || GetRenderContext()->GetOpenGLContext() == nullptr)
        return;
    BuildGeometry();
    GLFrameCapture::Clear(mBackgroundColour);
    const int width = getWidth();
    const int height = getHeight();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel with the origin at the bottom left, which the point heights rely on.
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    const float s = GetScale();
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    glColor4f(mBorderColour.getFloatRed(), mBorderColour.getFloatGreen(), mBorderColour.getFloatBlue(),
              mBorderColour.getFloatAlpha());
    // The axis is 2 x scale thick. In the mode without negative values it lies wholly above the
    // bottom edge, where a centred line would lose its lower half.
    if (mBipolar)
        glRectf(0.0f, h / 2.0f - s, w, h / 2.0f + s);
    else
        glRectf(0.0f, 0.0f, w, 2.0f * s);

    // Value curves come after the audio streams and so lie on top of them.
    for (std::size_t i = 0; i < mGeometry.size(); ++i)
    {
        const std::vector<float>& geometry = mGeometry[i];
        if (geometry.empty())
            continue;
        if (i < mAudioStreams)
        {
            const juce::Colour colour = mColours[i];
            // The outline only serves as a clip; the gradient covers the whole widget and shows
            // inside it.
            GLDraw::DrawClippedToPolygon(geometry, [this, colour]() { DrawStreamFill(colour); });
            continue;
        }
        const juce::Colour colour = mColours[i];
        glColor4f(colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), colour.getFloatAlpha());
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, geometry.data());
        // Two floats make one vertex, hence half the size.
        glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(geometry.size() / 2));
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    if (mCapture.Capture())
        repaint();
}

void StreamFeedbackTracer::Draw(juce::Graphics& g)
{
    SmartComponent::Draw(g);
    mCapture.Paint(g, getLocalBounds());
}

} // namespace Velquin::JuceVelquinLib
