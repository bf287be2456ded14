/*
 * Shows one stable period of an audio stream, as a software path or as OpenGL bands. A first timer
 * polls until the stream's address is known; a second then reads samples into a history, finds a
 * trigger point and resamples one period to one value per pixel. The period comes from a list of
 * frequencies and is chosen so that all of them nearly repeat within it. Each refresh first drops
 * what the previous one displayed, then reads, so the order of steps in Refresh matters. Changing
 * the stream discards the collected samples.
 */
#include "jucevelquinlib/src/widgets/Oscilloscope.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/Showing.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/GLDraw.h"
#include "jucevelquinlib/src/widgets/StreamSamples.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kSource[] = "jucevelquinlib/src/widgets/Oscilloscope";
constexpr float kStreamSeconds = 0.2f; // what a stream's ring holds: no read asks for more

// A steady clock, because the time between two reads decides how many samples are requested; a
// change of the system time must not affect that.
std::int64_t SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// How badly `first` fits whole periods q: the distance of its remainder to a multiple of q.
float Misfit(float first, float q)
{
    // Measures to the nearer multiple, above or below: 11 against 4 leaves 3, but is only 1 short
    // of 12, so the result is 1. q must be above zero, which the caller ensures by using positive
    // frequencies only.
    const float r = std::fmod(first, q);
    return std::min(r, q - r);
}

} // namespace

Oscilloscope* Oscilloscope::Create(XmlNode* node, const std::string& name, XmlBuildContext& context, bool openGL)
{
    const ParametersAttributes parameters(node, name, context);
    std::vector<std::int32_t> ids = parameters.ids;
    // A single parameter id that is not in the list goes to the front, which makes it the stream;
    // the constructor takes position 0 as the stream and position 1 as the frequencies.
    if (parameters.id != -1 && std::find(ids.begin(), ids.end(), parameters.id) == ids.end())
        ids.insert(ids.begin(), parameters.id);
    if (ids.size() < 2)
        throw CException("[Oscilloscope] " + name + " needs a stream parameter and a frequency parameter.", kSource,
                         __LINE__);
    // The unique_ptr frees the scope if reading the zoom throws; the caller takes ownership at the
    // release below.
    std::unique_ptr<Oscilloscope> scope(openGL ? new OpenGLOscilloscope(name, context.mBuilder, ids)
                                               : new Oscilloscope(name, context.mBuilder, ids));
    // Read from the element only, as a plain number.
    if (const XmlAttribute* zoom = node->first_attribute("zoom"))
    {
        const std::string text(zoom->value(), zoom->value_size());
        scope->mGain = ParseNumberPrefix<float>(text).value;
    }
    return scope.release();
}

Oscilloscope::Oscilloscope(const std::string& name, IParameterControllerGenerator* generator,
                           const std::vector<std::int32_t>& ids)
    : SmartComponent(name), IViewControlled(generator, ids, this), mClock(SteadyNanoseconds)
{
    mStreamId = ids.at(0);
    mFrequencyId = ids.at(1);
    IParameterController* frequencies = GetParameterController(mFrequencyId);
    if (!frequencies->IsDataParameter())
        throw CException("[Oscilloscope] Paremeter used for frequencies data is not a data.", kSource, __LINE__);
    // The data size at construction fixes how many frequencies are kept. Later blocks are cut or
    // padded with zeros to this length.
    mFrequencies.assign(frequencies->GetData().size / sizeof(float), 0.0f);
    SetForegroundColour(juce::Colour(0xFFAAAAAAu));
    SetDisabledTextColour(juce::Colour(0xFFAAAAAAu));
}

Oscilloscope::~Oscilloscope()
{
    // Both timers call into this object, so they are stopped before its members are destroyed.
    mInitTimer.stopTimer();
    stopTimer();
}

void Oscilloscope::UpdateAfterChildrenLoading()
{
    // The stream may not exist yet when the interface is built, so its address is polled for.
    // Until frequencies arrive, the default period applies.
    mInitTimer.startTimer(kInitPollMs);
    mPeriodSeconds = kDefaultPeriodSeconds;
    mPeriodSamples = static_cast<int>(std::floor(mSampleRate * kDefaultPeriodSeconds));
    mHistoryLimit = 2 * mPeriodSamples + 4;
}

void Oscilloscope::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // One value per pixel column. The old curve is dropped, and a flat line stands in until the
    // next BuildDisplay.
    mDisplay.assign(static_cast<std::size_t>(std::max(0, getWidth())), 0.0f);
}

void Oscilloscope::OnShowingChanged(bool showing)
{
    // Without this, a scope shown again during silence would skip its redraw and keep the picture
    // it had when it was hidden.
    if (showing)
        mForceRedraw = true;
    SmartComponent::OnShowingChanged(showing);
}

void Oscilloscope::InitTimer::timerCallback()
{
    try
    {
        if (mOwner.mStream == nullptr)
            mOwner.UpdateViewFromModel(mOwner.mStreamId);
        // Stops this poll timer, not the scope's refresh timer, which UpdateViewFromModel has
        // started by now.
        if (mOwner.mStream != nullptr)
            stopTimer();
    }
    catch (const std::exception& e)
    {
        // Logged and not passed on, so the exception stays out of the timer's caller and polling
        // goes on.
        CLog::Log(LogChannel::kGui, CLog::kError, "Oscilloscope ", mOwner.getName().toStdString(), ": ", e.what());
    }
}

void Oscilloscope::Forget()
{
    mStream = nullptr;
    mHistory.clear();
    // The pending drop was worked out for the old history and must not remove samples of the next
    // stream.
    mConsumePending = false;
    mSamplesRead = 0;
}

void Oscilloscope::ResetHistoryForPeriod()
{
    // Two periods and a few samples: with a trigger inside the first period, a whole period still
    // follows it, with neighbours for the interpolation.
    mHistoryLimit = 2 * mPeriodSamples + 4;
    mDrawStartOffset = 0;
}

void Oscilloscope::UpdateViewFromModel(std::int32_t paramId)
{
    if (paramId == mStreamId)
    {
        // No refresh may run on the old pointer while the address is looked up; the timer starts
        // again below once there is a stream.
        stopTimer();
        const ParamDataBlock block = GetParameterController(paramId)->GetData();
        // Only the stream the parameter names now is read: a null or missing address forgets the old one,
        // which the plug-in is about to free.
        IFeedbackStream* stream = StreamSamples::ReadAddress(block.data, block.size);
        if (stream != mStream)
            Forget();
        mStream = stream;
        if (mStream == nullptr)
        {
            if (!mInitTimer.isTimerRunning())
                mInitTimer.startTimer(kInitPollMs);
            return;
        }
        const float rate = mStream->GetSampleRate();
        // A stream that reports no rate keeps the previous rate, period and buffer. Otherwise the
        // history goes, since its samples belong to the old rate, and the buffer is sized for the
        // longest read: 9601 floats at 48000 Hz.
        if (rate > 0.0f)
        {
            mHistory.clear();
            mSampleRate = rate;
            ComputeDisplayPeriod();
            ResetHistoryForPeriod();
            mReadBuffer.assign(static_cast<std::size_t>(std::ceil(rate * kStreamSeconds)) + 1, 0.0f);
        }
        // Counts from now, so that the first read does not ask for the time before the stream was
        // known.
        mLastReadTime = mClock();
        startTimer(kRefreshMs);
        return;
    }
    if (paramId == mFrequencyId)
    {
        // A shorter block than the list fills what it holds; the rest is no frequency.
        const ParamDataBlock block = GetParameterController(paramId)->GetData();
        const std::size_t count = std::min(mFrequencies.size(), block.data ? block.size / sizeof(float) : 0);
        std::fill(mFrequencies.begin(), mFrequencies.end(), 0.0f);
        if (count > 0)
            std::memcpy(mFrequencies.data(), block.data, count * sizeof(float));
        // Only noted here; ReadStream works out the period, and does so only while the scope is
        // displayed.
        mFrequenciesChanged = true;
    }
}

void Oscilloscope::ComputeDisplayPeriod()
{
    std::vector<float> periods;
    for (const float f : mFrequencies)
        if (f > 0.0f && std::isfinite(f))
            periods.push_back(1.0f / f);
    // Without a frequency the period stays, in samples of the current rate.
    if (periods.empty())
    {
        mPeriodSamples = static_cast<int>(std::floor(mPeriodSeconds * mSampleRate));
        return;
    }
    // Longest first, since the longest period is the one that gets extended to suit the others.
    std::sort(periods.begin(), periods.end(), std::greater<float>());
    const auto dropDivisors = [&periods]() {
        const float first = periods.front();
        // A period that divides the longest one exactly repeats within it already, so it is
        // dropped. Duplicates go the same way, as their remainder is 0.
        periods.erase(std::remove_if(periods.begin() + 1, periods.end(),
                                     [first](float q) { return std::fmod(first, q) == 0.0f; }),
                      periods.end());
    };
    dropDivisors();
    while (periods.size() > 1)
    {
        dropDivisors();
        if (periods.size() == 1)
            break;
        const float first = periods.front();
        // The worst fit comes first, with the longer period winning a tie, so that the next merge
        // deals with the largest mismatch.
        std::stable_sort(periods.begin() + 1, periods.end(), [first](float a, float b) {
            const float ma = Misfit(first, a);
            const float mb = Misfit(first, b);
            return ma != mb ? ma > mb : a > b;
        });
        const float c = periods[0];
        const float d = periods[1];
        const float m = Misfit(c, d);
        // Finds the fewest whole periods d to add so that the misfit is at most 5 percent of the
        // result. Adding multiples of d leaves the misfit itself unchanged. For 10 ms and 4 ms the
        // misfit is 2 ms, so g is 7.5 rounded up to 8 and the period becomes 42 ms, where 2 ms is
        // 4.8 percent.
        const float g = std::max(0.0f, std::ceil((m - 0.05f * c) * 20.0f / d));
        periods[0] = c + g * d;
        // Each pass removes at least this entry, so the loop ends.
        periods.erase(periods.begin() + 1);
    }
    mPeriodSeconds = std::min(periods.front(), kMaxPeriodSeconds);
    mPeriodSamples = static_cast<int>(std::floor(mPeriodSeconds * mSampleRate));
}

void Oscilloscope::ReadStream()
{
    // A changed period also moves the history limit and the search start, so this comes before any
    // samples are judged. While hidden, the flag stays set until the scope is displayed again.
    if (mFrequenciesChanged && Displayed())
    {
        ComputeDisplayPeriod();
        ResetHistoryForPeriod();
        mFrequenciesChanged = false;
    }
    if (mStream == nullptr)
        return;
    const std::int64_t now = mClock();
    const std::int64_t delta = now - mLastReadTime;
    if (delta <= 0)
        return;
    mLastReadTime = now;
    // No more than the ring holds: a stalled timer must not ask for seconds of samples.
    const double wanted = static_cast<double>(delta) * 1e-9 * static_cast<double>(mSampleRate);
    // 20 ms at 48000 Hz asks for about 960 samples. After a stall of 2 seconds the request is cut
    // to the buffer's size, which also keeps Read within the buffer.
    const int n = static_cast<int>(std::min(wanted, static_cast<double>(mReadBuffer.size())));
    mSamplesRead = n;
    if (n <= 0)
        return;
    const std::size_t read = mStream->Read(mReadBuffer.data(), static_cast<std::size_t>(n));
    if (read > 0)
    {
        mHistory.insert(mHistory.end(), mReadBuffer.begin(), mReadBuffer.begin() + static_cast<std::ptrdiff_t>(read));
        mSamplesRead = static_cast<int>(read);
    }
}

void Oscilloscope::Refresh()
{
    // Must come before ReadStream, which overwrites mSamplesRead. With a trigger at 12.25, a
    // period of 480 and 960 samples read, 960 are dropped; with a period of 2000 it is 2012, one
    // period past the trigger.
    if (mConsumePending)
    {
        const int drop = std::max(mSamplesRead, static_cast<int>(mTriggerPosition) + mPeriodSamples);
        const std::size_t count = std::min(mHistory.size(), static_cast<std::size_t>(std::max(0, drop)));
        mHistory.erase(mHistory.begin(), mHistory.begin() + static_cast<std::ptrdiff_t>(count));
        mConsumePending = false;
    }
    ReadStream();
    // Too little for a trigger and a full period: the samples stay and the next tick adds to them.
    if (mHistory.size() <= static_cast<std::size_t>(std::max(0, mHistoryLimit)))
        return;
    const bool silent = std::all_of(mHistory.begin(), mHistory.end(), [](float v) { return v == 0.0f; });
    // A hidden scope skips the trigger and the drawing but still marks its samples for dropping,
    // so the history does not grow without end.
    if (Displayed())
    {
        mTriggerPosition = FindTrigger();
        if (static_cast<float>(mHistory.size()) < mTriggerPosition + static_cast<float>(mPeriodSamples))
            return;
        if (mPeriodSamples > 0 && mPeriodSamples < mSamplesRead)
        {
            // Carries the trigger's phase over to the next history. With a period of 300, 1000
            // samples read and the trigger at 120, k is 4 and the offset 320, reduced to 20. Once
            // 1000 samples are dropped, index 20 is old index 1020, exactly three periods after
            // the trigger.
            const double k = std::ceil(static_cast<double>(mSamplesRead) / mPeriodSamples);
            const double offset = std::floor(k * mPeriodSamples - mSamplesRead + mTriggerPosition);
            mDrawStartOffset = static_cast<std::uint64_t>(std::max(0.0, offset)) % static_cast<std::uint64_t>(mPeriodSamples);
        }
        else
            mDrawStartOffset = 0;
        // The first silent refresh is still drawn, so the curve falls flat; further silent ones
        // cost no repaint.
        if (!(silent && mSilentBefore && !mForceRedraw))
        {
            BuildDisplay(mTriggerPosition);
            repaint();
            ++mBuiltDisplays;
            mForceRedraw = false;
        }
    }
    mSilentBefore = silent;
    mConsumePending = true;
}

void Oscilloscope::timerCallback()
{
    try
    {
        Refresh();
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kGui, CLog::kError, "Oscilloscope ", getName().toStdString(), ": ", e.what());
    }
}

bool Oscilloscope::Displayed() const
{
    return IsShowingInWindow(*this);
}

float Oscilloscope::FindTrigger() const
{
    const std::vector<float>& h = mHistory;
    if (h.size() < 2)
        return 0.0f;
    const auto [lo, hi] = std::minmax_element(h.begin(), h.end());
    const float min = *lo;
    const float max = *hi;
    const bool below = min < -0.001f;
    const bool above = max >= 0.001f;
    // A signal on both sides of zero, or close to zero throughout, triggers at zero. One that
    // stays on a single side triggers halfway: between 0.2 and 0.8 the level is 0.5.
    const float level = below != above ? (max - min) / 2.0f + min : 0.0f;
    const auto crosses = [&h, level](std::size_t i) {
        // Rising edges for a level of zero or above, falling ones for a negative level. One
        // comparison is strict, so the two samples differ and the division below has no zero
        // divisor.
        return level >= 0.0f ? (h[i] < level && level <= h[i + 1]) : (h[i] > level && level >= h[i + 1]);
    };
    std::size_t found = 0;
    for (std::size_t i = static_cast<std::size_t>(mDrawStartOffset); i + 1 < h.size(); ++i)
        if (crosses(i))
        {
            found = i;
            break;
        }
    // Index 0 can mean a crossing at the start or that none was found; testing it again tells the
    // two apart.
    if (!crosses(found))
        return 0.0f;
    // The fraction of the step to the level, falling edges too (a signed step would land before i).
    return static_cast<float>(found) + std::fabs(level - h[found]) / std::fabs(h[found + 1] - h[found]);
}

void Oscilloscope::BuildDisplay(float start)
{
    const int width = static_cast<int>(mDisplay.size());
    if (width == 0)
        return;
    // Samples past the end of the shown period count as 0, as do indices outside the history, so
    // the interpolation can ask for neighbours at both ends.
    const float limit = static_cast<float>(mPeriodSamples) + mTriggerPosition;
    const auto at = [this, limit](std::int64_t index) {
        if (index < 0 || static_cast<float>(index) >= limit || index >= static_cast<std::int64_t>(mHistory.size()))
            return 0.0f;
        return mHistory[static_cast<std::size_t>(index)];
    };
    // Samples per pixel: a period of 480 on 240 pixels moves 2 samples per column.
    const float step = static_cast<float>(mPeriodSamples) / static_cast<float>(width);
    float p = start;
    for (int j = 0; j < width; ++j, p += step)
    {
        const std::int64_t i = static_cast<std::int64_t>(std::floor(p));
        const float t = p - static_cast<float>(i);
        mDisplay[static_cast<std::size_t>(j)] = StreamSamples::Interpolate(at(i - 1), at(i), at(i + 1), at(i + 2), t);
    }
}

std::string Oscilloscope::GetSampleRateText() const
{
    return "Sample rate : " + FormatNumber(mSampleRate, NumberFormat::kFixed, 6) + " Hz";
}

std::string Oscilloscope::GetPeriodText() const
{
    return "Period : " + FormatNumber(mPeriodSeconds, NumberFormat::kFixed, 6) + " s";
}

void Oscilloscope::Draw(juce::Graphics& g)
{
    SmartComponent::Draw(g);
    g.setColour(GetTextColour());
    g.drawText(GetSampleRateText(), juce::Rectangle<int>(10, 10, 300, 30), juce::Justification::topLeft, true);
    g.drawText(GetPeriodText(), juce::Rectangle<int>(10, 40, 300, 30), juce::Justification::topLeft, true);
    const int h = getHeight() / 2;
    juce::Path path;
    path.startNewSubPath(0.0f, static_cast<float>(h));
    // Written as i + 1 so that an empty display does not wrap below zero. Positive values go up:
    // at height 100 with gain 1, a value of 0.5 lands at y 25.
    for (std::size_t i = 0; i + 1 < mDisplay.size(); ++i)
        path.lineTo(static_cast<float>(i),
                    static_cast<float>(h - static_cast<int>(static_cast<float>(h) * mDisplay[i] * mGain)));
    g.setColour(juce::Colour(0xFF21DD98u));
    g.strokePath(path, juce::PathStrokeType(2.0f));
}

OpenGLOscilloscope::OpenGLOscilloscope(const std::string& name, IParameterControllerGenerator* generator,
                                       const std::vector<std::int32_t>& ids)
    : Oscilloscope(name, generator, ids)
{
    SetOpenGLRendered(true);
}

void OpenGLOscilloscope::Draw(juce::Graphics& g)
{
    SmartComponent::Draw(g);
    mCapture.Paint(g, getLocalBounds());
}

void OpenGLOscilloscope::PrepareOpenGL()
{
    using namespace juce::gl;
    const std::vector<float>& display = Display();
    const int width = getWidth();
    const int height = getHeight();
    // The display may still have the old width just after a resize; indexing it by the new one
    // could run past its end.
    if (width < 3 || static_cast<int>(display.size()) != width)
        return;
    const float c = static_cast<float>(height / 2);
    const float d = 0.3f * c;
    const float e = 0.1f * c;
    const float b = std::max(3.4f * GetScale(), 1.5f);
    const int group = std::max(1, width / 15);
    const float gain = GetGain();

    GLFrameCapture::Clear(mBackgroundColour);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Here y grows upwards, unlike in the software Draw, so values are added to the centre line.
    glOrtho(0.0, width, 0.0, height, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    using GLDraw::PointList;
    const auto list = [width](float y) {
        PointList points;
        points.reserve(static_cast<std::size_t>(width) + 1);
        points.emplace_back(0.0f, y);
        return points;
    };
    // Lists that form the two sides of one band are always extended together and so have equal
    // numbers of points.
    PointList upperEnvelope = list(c + d), lowerEnvelope = list(c - d), middle = list(c);
    PointList upperEdge = list(c + b), lowerEdge = list(c - b);
    PointList upperGlow = list(c + e), lowerGlow = list(c - e), curve = list(c);
    float high = c;
    float low = c;
    bool started = false;
    for (int x = 1; x <= width - 2; ++x)
    {
        const float a = display[static_cast<std::size_t>(x)];
        const float next = display[static_cast<std::size_t>(x + 1)];
        const float y = c + c * a * gain;
        const float fx = static_cast<float>(x);
        upperGlow.emplace_back(fx, y + e);
        lowerGlow.emplace_back(fx, y - e);
        curve.emplace_back(fx, y);
        const float s = c * next * gain - c * a * gain;
        // Shifts the edge at right angles to the curve, which keeps the line equally thick on
        // slopes. A flat step moves it straight up by b; a slope of 1 moves it about 0.71 b left
        // and 0.71 b up.
        const float k = 1.0f / std::sqrt(s * s + 1.0f);
        upperEdge.emplace_back(fx - k * s * b, y + k * b);
        lowerEdge.emplace_back(fx + k * s * b, y - k * b);
        high = started ? std::max(high, y) : y;
        low = started ? std::min(low, y) : y;
        started = true;
        if (x % group == group - 1)
        {
            // Each group gives one envelope point at its middle: at width 300 a group has 20
            // columns, so x = 19 places a point at 9 and x = 39 one at 29.
            const int at = x - group / 2;
            const float mx = static_cast<float>(at);
            upperEnvelope.emplace_back(mx, high + d);
            lowerEnvelope.emplace_back(mx, low - d);
            middle.emplace_back(mx, c + c * display[static_cast<std::size_t>(std::max(0, at))] * gain);
            // The next group starts from the current height, so neighbouring groups share a value.
            high = y;
            low = y;
        }
    }
    // Extends the envelopes to the right edge, since the last group ends before it.
    const float last = static_cast<float>(width - 1);
    upperEnvelope.emplace_back(last, high + d);
    lowerEnvelope.emplace_back(last, low - d);
    middle.emplace_back(last, (high + low) / 2.0f);

    const juce::Colour colour(0xFF46FFC6u);
    const auto alpha = [colour](std::uint8_t a) { return colour.withAlpha(a); };
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // From the widest and faintest band to the narrow opaque one, so that the curve ends up on top
    // of its glow.
    GLDraw::DrawPolylineBand(upperEnvelope, alpha(0), middle, alpha(0x14));
    GLDraw::DrawPolylineBand(lowerEnvelope, alpha(0), middle, alpha(0x14));
    GLDraw::DrawPolylineBand(upperGlow, alpha(0), curve, alpha(0x33));
    GLDraw::DrawPolylineBand(lowerGlow, alpha(0), curve, alpha(0x33));
    GLDraw::DrawPolylineBand(upperEdge, alpha(0x0C), curve, alpha(0xFF));
    GLDraw::DrawPolylineBand(lowerEdge, alpha(0x0C), curve, alpha(0xFF));
    if (mCapture.Capture())
        repaint();
}

} // namespace Velquin::JuceVelquinLib
