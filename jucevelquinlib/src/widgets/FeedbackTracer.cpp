/*
 * Turns the blocks of one data parameter into a polyline that scrolls across the widget.
 * UpdateViewFromModel converts a block to floats, AddValues trims the oldest steps through
 * DropFront and then extends or adds segments, and Draw walks the segments from left to right. The
 * steps in mHistory and the count in mTotal together place the trace horizontally, so they have to
 * change together. Create reads the attributes first, and UpdateAfterChildrenLoading then rescales
 * the line thickness into the form Draw expects.
 */
#include "jucevelquinlib/src/widgets/FeedbackTracer.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/ADrawable.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kSource[] = "jucevelquinlib/src/widgets/FeedbackTracer";
// Stands for "no slope yet": its distance to an ordinary slope exceeds the 8 percent tolerance in
// AddValues, so the next value opens a new segment.
constexpr float kMaxSlope = std::numeric_limits<float>::max();
// The flat test in AddValues uses a literal 8 for the same limit, so the two have to change
// together.
constexpr float kMaxSegmentSteps = 8.0f;

// The colour with its alpha multiplied, rounded, at most 255.
juce::Colour ScaledAlpha(juce::Colour colour, float factor)
{
    const float alpha = std::round(static_cast<float>(colour.getAlpha()) * factor);
    return colour.withAlpha(static_cast<std::uint8_t>(std::clamp(alpha, 0.0f, 255.0f)));
}

} // namespace

// The node must not be null. The unique_ptr frees the tracer if reading a later attribute throws,
// and ownership passes to the caller only at the release.
FeedbackTracer* FeedbackTracer::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    auto tracer = std::make_unique<FeedbackTracer>(name, context.mBuilder, parameters.id);
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute("predefined-style"),
                                                        context.mPredefinedStyles, context.mStringConstants);
    // An absent attribute leaves the target untouched, so the member initialisers of the class act
    // as the defaults of the XML attributes. The flag lambda below works the same way.
    const auto colour = [&](const char* attribute, juce::Colour& target) {
        if (const XmlAttribute* found = UIBuilderUtils::GetAttribute(attribute, node, style))
            target = AColour::GetColourFromAttribute(found, context);
    };
    colour("feedback-color", tracer->mFeedbackColour);
    colour("center-color", tracer->mCentreColour);
    colour("graduation-color", tracer->mGraduationColour);
    tracer->mLineThickness =
        UIBuilderUtils::GetOptionalFloatAttribute("line-thickness", node, style, 1.0f, context);
    const auto flag = [&](const char* attribute, bool& target) {
        if (const XmlAttribute* found = UIBuilderUtils::GetAttribute(attribute, node, style))
            target = GetBoolAttributeWithConstants(found, name, context.mNumberConstants);
    };
    flag("pretty", tracer->mPretty);
    flag("bipolar", tracer->mBipolar);
    flag("with-alpha", tracer->mWithAlpha);
    flag("graduation-gradient", tracer->mGraduationGradient);
    const std::string type =
        UIBuilderUtils::GetStringAttribute("feedback-data-type", node, style, "float", context.mStringConstants);
    if (type == "byte")
        tracer->mByteData = true;
    else if (type != "float")
        throw CException(name + ": feedback-data-type unknown: " + type, kSource, __LINE__);
    tracer->mHistorySize = UIBuilderUtils::GetOptionalUInt64Attribute("feedback-history-size", node, style, 0, context);
    // A size given in the XML wins. The fallback is read once, here, so later blocks of another
    // size don't change the history length.
    if (tracer->mHistorySize == 0)
    {
        IParameterController* controller = tracer->GetParameterController(parameters.id);
        if (controller->IsDataParameter())
            tracer->mHistorySize = controller->GetData().size;
    }
    return tracer.release();
}

FeedbackTracer::FeedbackTracer(const std::string& name, IParameterControllerGenerator* generator, std::int32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
}

bool FeedbackTracer::CreateSlot(const std::string& name)
{
    // Slots are JUCE-side callbacks: nothing thrown leaves them.
    const auto guarded = [this](const char* slot, const std::function<void()>& call) {
        try
        {
            call();
        }
        catch (const std::exception& e)
        {
            CLog::Log(LogChannel::kGui, CLog::kError, "FeedbackTracer ", getName().toStdString(), " ", slot, ": ",
                      e.what());
        }
    };
    if (name == "SetFeedbackColor")
    {
        // The slot runs after CreateSlot has returned, so guarded is captured by copy. The inner
        // lambda may capture by reference because it is called before the slot returns.
        RegisterSlot<void(const std::string&)>(name, [this, guarded](const std::string& text) {
            guarded("SetFeedbackColor", [&] { SetFeedbackColour(ParseHexColour(text)); });
        });
        return true;
    }
    if (name == "SetBipolar" || name == "SetUnipolar")
    {
        const bool bipolarWhenSet = name == "SetBipolar";
        // One handler serves both names. SetBipolar with 1 compares true with true and gives
        // bipolar, SetUnipolar with 1 compares true with false and gives unipolar, and SetUnipolar
        // with 0 compares false with false and gives bipolar again.
        RegisterSlot<void(int)>(name, [this, guarded, bipolarWhenSet](int value) {
            guarded("SetBipolar", [&] { SetBipolar((value != 0) == bipolarWhenSet); });
        });
        return true;
    }
    if (name == "ShowFeedback")
    {
        RegisterSlot<void(int)>(name, [this, guarded](int value) {
            guarded("ShowFeedback", [&] { ShowFeedback(value != 0); });
        });
        return true;
    }
    return SmartComponent::CreateSlot(name);
}

void FeedbackTracer::UpdateAfterChildrenLoading()
{
    // Turns the thickness from pixels into a fraction of the width, so the line scales with the
    // widget: 2 at a width of 200 becomes 0.01, which Draw turns into 4 pixels at a width of 400.
    // The member is changed in place, so a second call would divide it again.
    if (getWidth() > 0)
        mLineThickness /= static_cast<float>(getWidth());
}

void FeedbackTracer::Clear()
{
    mTotal = 0;
    mHistory.clear();
}

void FeedbackTracer::OnParamIdChanged(std::size_t index, std::int32_t paramId)
{
    // Values of the former parameter must not be joined by a line to those of the new one. A
    // change at another index leaves the history alone.
    if (index == 0 && mTotal != 0)
    {
        Clear();
        repaint();
    }
    IViewControlled::OnParamIdChanged(index, paramId);
}

void FeedbackTracer::SetFeedbackColour(juce::Colour colour)
{
    mFeedbackColour = colour;
    repaint();
}

void FeedbackTracer::SetBipolar(bool bipolar)
{
    mBipolar = bipolar;
    repaint();
}

// Hiding drops the history and UpdateViewFromModel ignores blocks while hidden, so showing again
// starts from an empty trace instead of joining values across the gap.
void FeedbackTracer::ShowFeedback(bool show)
{
    if (show != mShow)
    {
        mShow = show;
        if (!show)
            Clear();
    }
    repaint();
}

void FeedbackTracer::UpdateViewFromModel(std::int32_t paramId)
{
    if (!mShow)
        return;
    const ParamDataBlock block = GetParameterController(paramId)->GetData();
    if (block.data == nullptr || block.size == 0)
        return;
    if (mByteData)
    {
        mValues.resize(block.size);
        const auto* bytes = static_cast<const std::uint8_t*>(block.data);
        for (std::size_t i = 0; i < block.size; ++i)
            mValues[i] = static_cast<float>(bytes[i]) * (1.0f / 255.0f);
    }
    else
    {
        // Bytes after the last whole float are ignored: a block of 10 bytes gives 2 values.
        // Copying with memcpy puts no alignment demand on the block.
        mValues.resize(block.size / sizeof(float));
        if (!mValues.empty())
            std::memcpy(mValues.data(), block.data, mValues.size() * sizeof(float));
    }
    if (AddValues(mValues.data(), mValues.size()))
    {
        ++mRepaintRequests;
        repaint();
    }
}

// Removes count steps from the old end. The steps of a segment lead up to its value, so the front
// entry is the start point of the run after it and can't just be popped when the cut falls inside
// that run.
void FeedbackTracer::DropFront(std::uint64_t count)
{
    float d = static_cast<float>(count);
    while (d > 0.0f && !mHistory.empty())
    {
        TraceSegment& front = mHistory.front();
        if (d <= front.steps)
        {
            front.steps -= d;
            return;
        }
        d -= front.steps;
        // The last point is kept with no steps, so that AddValues still has a value to draw from.
        if (mHistory.size() == 1)
        {
            front.steps = 0.0f;
            return;
        }
        TraceSegment& next = mHistory[1];
        const float n = next.steps;
        // With a front value of 0, a next value of 1, n = 4 and d = 1, the start moves to 1 - 1 *
        // 3 / 4 = 0.25 and the next run keeps 3 steps. If d reaches n, the whole run is used up,
        // so the front is popped and the next entry takes its place.
        if (d < n)
        {
            // The partly dropped run keeps its line: its start moves along it.
            front.value = next.value - (next.value - front.value) * (n - d) / n;
            front.steps = 0.0f;
            next.steps -= d;
            return;
        }
        mHistory.pop_front();
    }
}

bool FeedbackTracer::AddValues(const float* values, std::size_t count)
{
    if (count == 0)
        return false;
    mTotal += count;
    if (mTotal > mHistorySize)
    {
        // Room is made before the new values are appended. With a history size of 100, 90 values
        // held and 25 new ones, 15 steps are dropped and the total stays at 100.
        const std::uint64_t d = mTotal - mHistorySize;
        mTotal = mHistorySize;
        DropFront(d);
    }
    // The slope of the last segment is picked up again so that a straight run can continue across
    // updates. A lone point or a last segment without steps has no slope to compute, and the check
    // also avoids dividing by zero.
    float slope = 0.0f;
    // The very first value becomes a start point with 0 steps, and the loop then adds it once more
    // with 1 step, so the steps add up to the number of values.
    if (mHistory.empty())
        mHistory.push_back({0.0f, values[0]});
    else if (mHistory.size() == 1 || !(mHistory.back().steps > 0.0f))
        slope = kMaxSlope;
    else
        slope = (mHistory.back().value - mHistory[mHistory.size() - 2].value) / mHistory.back().steps;
    float previous = mHistory.back().value;
    float k = 1.0f;
    for (std::size_t i = 0; i < count; ++i)
    {
        const float x = values[i];
        // This is the mean slope since the segment opened or this update began, which keeps small
        // deviations from adding up to a bend. For a segment opened at 0.10 with slope 0.02, the
        // value 0.12 fits; 0.15 after it gives 0.05 / 2 = 0.025, which is off by 0.005 where
        // 0.0026 is allowed, so a new segment starts.
        const float s = (x - previous) / k;
        TraceSegment& last = mHistory.back();
        if (mHistory.size() == 1 || last.steps >= kMaxSegmentSteps ||
            std::fabs(slope - s) > std::fabs(slope) * 0.08f + 0.001f)
        {
            mHistory.push_back({1.0f, x});
            slope = s;
            previous = x;
            k = 1.0f;
        }
        else
        {
            last.steps += 1.0f;
            last.value = x;
            k += 1.0f;
        }
    }
    const float before = mFlatValue;
    const float first = mHistory.front().value;
    // Flat means a full history whose segment values all lie within 0.001 of the first. The size
    // check comes before the scan and spares it for a trace with many bends: a history of 64 is
    // scanned only with at most 64 / 8 + 2 = 10 segments.
    const bool flat = mTotal == mHistorySize && mHistory.size() <= mHistorySize / 8 + 2 &&
                      std::all_of(mHistory.begin(), mHistory.end(),
                                  [first](const TraceSegment& s) { return std::fabs(s.value - first) <= 0.001f; });
    mFlatValue = flat ? mHistory.back().value : kNoFlatValue;
    // A flat trace looks the same after scrolling, so it needs a repaint only when its level
    // differs from the one stored by the previous update.
    return mFlatValue == kNoFlatValue || mFlatValue != before;
}

// m is the drawable height and l the top margin. Bipolar spreads 0..1 over the full height, with
// 0.5 in the middle. Unipolar shows only the upper half of the range: 0.75 gives 0.5 * m + l, and
// values up to 0.5 lie on the bottom line.
float FeedbackTracer::ToY(float v, float m, float l) const
{
    if (mBipolar)
        return (1.0f - v) * m + l;
    return v > 0.5f ? (2.0f - 2.0f * v) * m + l : m + l;
}

void FeedbackTracer::Draw(juce::Graphics& g)
{
    SmartComponent::Draw(g);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // The line thickness in pixels doubles as the margin on each side, so a stroke at the limits
    // isn't cut off. m and t are the height and width left inside it.
    const float l = w * mLineThickness;
    const float m = h - 2.0f * l;
    const float t = w - 2.0f * l;
    const float lineHeight = std::ceil(l / 2.0f);
    if (!(t > 0.0f))
        return;
    const auto fillFor = [&](juce::Colour colour) {
        if (!mGraduationGradient)
            return juce::FillType(colour);
        juce::ColourGradient gradient(colour.withAlpha(static_cast<std::uint8_t>(0)), l, 0.0f,
                                      colour.withAlpha(static_cast<std::uint8_t>(0)), t + l, 0.0f, false);
        gradient.addColour(0.5, colour);
        return juce::FillType(gradient);
    };
    if (mGraduationColour.getAlpha() != 0)
    {
        g.setFillType(fillFor(ScaledAlpha(mGraduationColour, mShow ? 1.0f : 0.1f)));
        const float bipolarSteps[] = {0.0f, 0.25f, 0.75f, 1.0f};
        const float unipolarSteps[] = {0.625f, 0.75f, 0.875f, 1.0f};
        // The bipolar steps leave out 0.5, where the centre line goes. Both arrays need the same
        // length: otherwise the conditional would yield a pointer, which a range-based for can't
        // walk.
        for (const float step : mBipolar ? bipolarSteps : unipolarSteps)
        {
            const float d = mBipolar ? (1.0f - step) * m : (2.0f - 2.0f * step) * m;
            // Starting a quarter of l higher centres the line of about l / 2 on its level: with l
            // = 4 and d = 0 it covers 3 to 5 around 4.
            g.fillRect(juce::Rectangle<float>(l, std::round(d + l - l / 4.0f), t, lineHeight));
        }
    }
    // The transparent white compared here is the initial value of mCentreColour, so it counts as
    // "not set" and the graduation colour is used instead.
    const juce::Colour centre = mCentreColour != juce::Colour(0x00FFFFFFu) ? mCentreColour : mGraduationColour;
    g.setFillType(fillFor(ScaledAlpha(centre, mShow ? 1.0f : 0.5f)));
    g.fillRect(juce::Rectangle<float>(l, std::round((mBipolar ? m / 2.0f : m) + l - l / 4.0f), t, lineHeight));

    // No history size, no width to spread it over: no trace.
    const std::uint64_t n = mHistorySize;
    if (!mShow || mTotal == 0 || mHistory.size() <= 1 || n == 0)
        return;
    const float size = static_cast<float>(n);
    // A history that isn't full yet starts further right so that its newest value ends at the
    // right edge. With n = 100, 25 values and t = 200, x starts at 75 / 0.5 = 150, and 25 steps of
    // 2 pixels lead to 200.
    float x = std::floor(static_cast<float>(n - mTotal) / (size / t));
    juce::Path trace;
    juce::Path area;
    bool started = false;
    for (const TraceSegment& segment : mHistory)
    {
        x += (t / size) * segment.steps;
        const juce::Point<float> point(x + l, ToY(segment.value, m, l));
        if (!started)
        {
            trace.startNewSubPath(point);
            area.startNewSubPath(point.translated(0.0f, l));
            started = true;
        }
        else
        {
            trace.lineTo(point);
            area.lineTo(point.translated(0.0f, l));
        }
    }
    if (mPretty)
    {
        juce::ColourGradient gradient(mFeedbackColour.withAlpha(static_cast<std::uint8_t>(0x3F)), l, 0.0f,
                                      juce::Colour(0xFFFFFFFFu), t + l, 0.0f, false);
        gradient.addColour(0.4, mFeedbackColour);
        // The plain colour lasts until six line thicknesses before the right end, then runs to
        // white at the newest value: l = 2 and t = 200 give 0.94. The limit keeps the position
        // within 0..1 on a narrow widget.
        gradient.addColour(juce::jlimit(0.0, 1.0, 1.0 - 6.0 * l / t), mFeedbackColour);
        g.setGradientFill(gradient);
    }
    else
        g.setColour(mFeedbackColour);
    g.strokePath(trace, juce::PathStrokeType(l, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    if (mWithAlpha)
    {
        const float base = (mBipolar ? m / 2.0f : m) + l;
        area.lineTo(area.getCurrentPosition().x, base);
        area.lineTo(l, base);
        area.closeSubPath();
        const juce::Colour top = mFeedbackColour.withAlpha(static_cast<std::uint8_t>(0x4C));
        // The fill is strongest away from the base line: bipolar fades towards the middle from
        // both edges, unipolar from the top down to nothing at the bottom.
        juce::ColourGradient gradient(top, 0.0f, l, mFeedbackColour.withAlpha(static_cast<std::uint8_t>(mBipolar ? 0x4C : 0)),
                                      0.0f, m + l, false);
        if (mBipolar)
            gradient.addColour(0.5, mFeedbackColour.withAlpha(static_cast<std::uint8_t>(0)));
        g.setGradientFill(gradient);
        g.fillPath(area);
    }
}

} // namespace Velquin::JuceVelquinLib
