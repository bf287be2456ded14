/*
 * Builds the status bars from their XML nodes and keeps what they show in step with a progress
 * value. CreateBar makes either a plain bar, driven by direct calls, or a bound one whose
 * UpdateViewFromModel turns parameter changes into ShowStatus calls or a delayed hide. ShowStatus
 * takes the progress as a pointer, and the bar reads through it again later, so the double behind
 * it must outlive the showing; mValue serves that purpose for SetProgress and the bound bars.
 * Timer ticks go through timerCallback to the virtual OnTimer, which ends in the Hide of the
 * concrete bar or in a poll of the value.
 */
#include "jucevelquinlib/src/widgets/StatusBar.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kControlledLocation[] = "Velquin::JuceVelquinLib::StatusBarControlled::StatusBarControlled";
constexpr char kTimeToHide[] = "time-to-hide";

const XmlNode* StyleOf(const XmlNode* node, const XmlBuildContext& context)
{
    return UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute), context.mPredefinedStyles,
                                        context.mStringConstants);
}

// The bar of the element: bound when its parameter attributes name a parameter. `configure` sets the
// class's own attributes on either form.
template <typename Bar>
IStatusBar* CreateBar(XmlNode* node, const std::string& name, XmlBuildContext& context,
                      const std::function<void(Bar&)>& configure)
{
    // Ids come as a list or as a single id; a lone id other than -1 becomes a list of one, so the
    // code below has one case to handle. An empty list means an unbound bar.
    const ParametersAttributes parameters(node, name, context);
    std::vector<std::int32_t> ids = parameters.ids;
    if (ids.empty() && parameters.id != -1)
        ids.push_back(parameters.id);
    if (ids.empty())
    {
        auto bar = std::make_unique<Bar>(name);
        configure(*bar);
        return bar.release();
    }
    // The delay in milliseconds falls back to 1000 when the attribute is not given.
    const std::int32_t timeToHide =
        UIBuilderUtils::GetOptionalIntAttribute(kTimeToHide, node, StyleOf(node, context), 1000, context);
    // The constructor throws when the parameters have the wrong kind. The unique_ptr keeps
    // ownership until the release at the end, so an exception in the steps between does not leak
    // the bar.
    auto bar = std::make_unique<StatusBarControlled<Bar>>(name, context.mBuilder, ids, timeToHide);
    ParametersAttributes::ApplyTo(node, name, context, parameters, *bar, false);
    RegisterParamTooltip(bar.get(), *bar, context.mParamTooltipManager, parameters);
    configure(*bar);
    return bar.release();
}

// A missing attribute counts as false. When one is found, both number and string constants are
// handed on, so that a define can stand in for a literal.
bool ReadBoolWithDefines(const char *attribute, XmlNode *node,
                         const std::string &name,
                         const XmlBuildContext &context) {
  const XmlAttribute *found =
      UIBuilderUtils::GetAttribute(attribute, node, StyleOf(node, context));
  return found != nullptr &&
         GetBoolAttributeWithDefines(found, name, context.mNumberConstants,
                                     context.mStringConstants);
}

} // namespace

// ---- IStatusBar ----

IStatusBar::IStatusBar(const std::string& name) : SmartComponent(name) {}

IStatusBar::~IStatusBar()
{
    stopTimer(kHideTimer);
    stopTimer(kPollTimer);
}

// Passes the address of mValue rather than a copy, so the bar goes on reading the member after
// this call returns.
void IStatusBar::SetProgress(double value)
{
    mValue = value;
    ShowStatus(&mValue, false, "");
}

// Stops the pending delay. The derived bars call this first and then drop what they show
// themselves.
void IStatusBar::Hide()
{
    stopTimer(kHideTimer);
}

void IStatusBar::DrawPlainBackground(juce::Graphics& g)
{
    DrawBackground(g, false, false, kNoColour, false);
}

void IStatusBar::Draw(juce::Graphics& g)
{
    DrawPlainBackground(g);
}

void IStatusBar::timerCallback(int timerId)
{
    try
    {
        OnTimer(timerId);
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kGui, CLog::kError, "Status bar ", getName().toStdString(), " timer ", timerId,
                  ": ", e.what());
    }
}

// Hide is virtual, so the expired delay runs the version of the concrete bar. Other timer ids are
// ignored here; a class with more timers handles its own before passing the rest on.
void IStatusBar::OnTimer(int timerId)
{
    if (timerId == kHideTimer)
        Hide();
}

// ---- StatusBar ----

IStatusBar* StatusBar::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    return CreateBar<StatusBar>(node, name, context, [](StatusBar&) {});
}

StatusBar::StatusBar(const std::string& name) : IStatusBar(name) {}

StatusBar::~StatusBar()
{
    if (mBar)
        removeChildComponent(mBar.get());
}

// juce::ProgressBar binds to one double when it is constructed, so showing another source needs a
// new child. The old child is taken out of the parent before it is destroyed, and its pending hide
// is cancelled so that it cannot remove the new bar.
void StatusBar::ShowStatus(const double* progress, bool showPercentage, const std::string& status)
{
    if (mBar)
    {
        stopTimer(kHideTimer);
        removeChildComponent(mBar.get());
        mBar.reset();
    }
    // The const_cast is there because the JUCE constructor takes a non-const reference, although
    // the bar just reads the value. With a null pointer it gets mNoProgress, whose -1.0 lies
    // outside 0 to 1 and so gives the indeterminate animation.
    double& shown = progress != nullptr ? *const_cast<double*>(progress) : mNoProgress;
    mBar = std::make_unique<juce::ProgressBar>(shown);
    const juce::Colour foreground = GetForegroundFill();
    if (foreground != kNoColour)
        mBar->setColour(juce::ProgressBar::foregroundColourId, foreground);
    // A juce::ProgressBar displays its percentage until a text is set, so leaving the text alone
    // is what selects the percentage. The status is then not shown.
    if (!showPercentage)
        mBar->setTextToDisplay(juce::String::fromUTF8(status.c_str()));
    // Leaves one pixel free at the top, right and bottom: a 100 by 20 bar gets a child 99 wide and
    // 18 high at y 1.
    mBar->setBounds(0, 1, getWidth() - 1, getHeight() - 2);
    mBar->setVisible(true);
    addAndMakeVisible(mBar.get());
}

void StatusBar::Hide()
{
    IStatusBar::Hide();
    if (mBar)
    {
        removeChildComponent(mBar.get());
        mBar.reset();
    }
}

// ---- IPollingStatusBar ----

IPollingStatusBar::IPollingStatusBar(const std::string& name) : IStatusBar(name) {}

// With value 0.256 and status "Load" the result is "Load: 26%" when concatenating and "26%"
// otherwise. A value outside 0 to 1 adds no number, which leaves "Load: " or an empty text.
std::string IPollingStatusBar::PercentText(double value, bool concatenate, const std::string& status)
{
    std::string text = concatenate ? status + ": " : std::string();
    if (IsFraction(value))
        text += FormatNumber(std::round(value * 100.0), NumberFormat::kFixed, 0) + "%";
    return text;
}

// Keeps the pointer, so the source must stay valid until Hide or the next ShowStatus. A null
// source counts as 0.0 for the text, and Draw then paints no progress.
void IPollingStatusBar::ShowStatus(const double* progress, bool showPercentage, const std::string& status)
{
    stopTimer(kHideTimer);
    stopTimer(kPollTimer);
    mSource = progress;
    mShown = true;
    mLastValue = progress != nullptr ? *progress : 0.0;
    mShowPercentage = showPercentage;
    SetText(showPercentage ? PercentText(mLastValue, mConcatenate, status) : status);
    if (isVisible())
    {
        // A fraction held in mValue needs no polling, because whoever changes it calls ShowStatus
        // again. A foreign source can change unnoticed, and an indeterminate amount needs regular
        // repaints to move. While invisible no timer starts; visibilityChanged does that later.
        if (mSource != &mValue || !IsFraction(mLastValue))
            startTimer(kPollTimer, mPollPeriod);
        repaint();
    }
}

// Clearing mSource matters as much as the flag: after this neither a poll nor a paint can follow a
// pointer whose owner may be gone.
void IPollingStatusBar::Hide()
{
    IStatusBar::Hide();
    mShown = false;
    mSource = nullptr;
    stopTimer(kPollTimer);
}

void IPollingStatusBar::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (isVisible() && mShown)
        startTimer(kPollTimer, mPollPeriod);
    else
        stopTimer(kPollTimer);
}

void IPollingStatusBar::OnTimer(int timerId)
{
    if (timerId != kPollTimer)
    {
        IStatusBar::OnTimer(timerId);
        return;
    }
    if (mSource != nullptr && *mSource != mLastValue)
    {
        mLastValue = *mSource;
        if (mShowPercentage && IsFraction(mLastValue))
            SetText(PercentText(mLastValue, mConcatenate, mStatusText));
        repaint();
    }
    else if (!IsFraction(mLastValue))
    {
        // An indeterminate amount keeps its animation going.
        repaint();
    }
}

// ---- ProgressBar ----

IStatusBar* ProgressBar::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
  const bool fullHide = ReadBoolWithDefines("full-hide", node, name, context);
  const bool concatenate = ReadBoolWithDefines("concatenate-percent-and-status",
                                               node, name, context);
  // The lambda captures the two flags by reference, which holds because CreateBar calls it before
  // returning and does not store it.
  return CreateBar<ProgressBar>(node, name, context, [&](ProgressBar &bar) {
    bar.SetFullHide(fullHide);
    bar.SetConcatenate(concatenate);
  });
}

ProgressBar::ProgressBar(const std::string& name) : IPollingStatusBar(name) {}

std::int64_t ProgressBar::SystemTicks()
{
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// For 0.25 in a width of 200 the span is 0 to 50. An indeterminate value depends on the clock
// alone: at 10,000,000 ticks the remainder is 1000 ms, t is 0.7, and the span runs from 60 to 140.
// The max and min cut the part that has not yet slid in or has already slid out.
std::pair<float, float> ProgressBar::FilledSpan(double value, float width, std::int64_t ticks)
{
    if (IsFraction(value))
        return {0.0f, std::min(width, width * static_cast<float>(value))};
    // From 0 to about 1.4 every 2 seconds: a span of 40 % of the width slides across and out.
    const double t = static_cast<double>((ticks % 20'000'000) / 10'000) * 0.0007;
    return {std::max(0.0f, static_cast<float>((t - 0.4) * width)), std::min(width, static_cast<float>(width * t))};
}

void ProgressBar::Draw(juce::Graphics& g)
{
    // With full hide even the background goes while nothing is shown; otherwise the empty bar
    // stays visible.
    if (mFullHide && !mShown)
        return;
    DrawPlainBackground(g);
    if (mSource == nullptr || !mShown)
        return;
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    const auto [x0, x1] = FilledSpan(*mSource, width, mClock ? mClock() : SystemTicks());
    {
        // The saved state confines the rounded clip to the fill, so the text drawn afterwards is
        // not cut by it.
        juce::Graphics::ScopedSaveState state(g);
        if (mCornerFlags != 0)
            g.reduceClipRegion(OutlineShape({0.0f, 0.0f, width, height}, CornerRadius()));
        g.setColour(GetForegroundFill());
        if (x1 > x0)
            g.fillRect(x0, 0.0f, x1 - x0, height);
    }
    DrawText(g, false);
}

// ---- CircularStatusBar ----

IStatusBar* CircularStatusBar::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlNode* style = StyleOf(node, context);
    const float radius = UIBuilderUtils::GetRequiredFloatAttribute("radius", node, style, context, name);
    const float thickness = UIBuilderUtils::GetRequiredFloatAttribute("thickness", node, style, context, name);
    return CreateBar<CircularStatusBar>(node, name, context,
                                        [&](CircularStatusBar& bar) { bar.SetArc(radius, thickness); });
}

CircularStatusBar::CircularStatusBar(const std::string& name) : IPollingStatusBar(name) {}

void CircularStatusBar::Draw(juce::Graphics& g)
{
    DrawPlainBackground(g);
    if (mSource == nullptr || !mShown)
        return;
    const double value = *mSource;
    // An indeterminate amount has no angle to draw, so the text takes the place of the arc.
    if (!IsFraction(value))
    {
        DrawText(g, false);
        return;
    }
    const float scale = GetScale();
    const float radius = scale * mRadius;
    juce::Path arc;
    // JUCE measures these angles clockwise from the top, so 0.25 gives a quarter circle ending at
    // three o'clock. The stroke is centred on the radius: at scale 2, radius 20 and thickness 4
    // become 40 and 8, and the outer edge lies 44 from the centre.
    arc.addCentredArc(static_cast<float>(getWidth()) / 2.0f, static_cast<float>(getHeight()) / 2.0f, radius, radius,
                      0.0f, 0.0f, static_cast<float>(value * juce::MathConstants<double>::twoPi), true);
    g.setColour(GetForegroundFill());
    g.strokePath(arc, juce::PathStrokeType(scale * mThickness, juce::PathStrokeType::mitered,
                                           juce::PathStrokeType::butt));
}

// ---- StatusBarControlled ----

template <typename Bar>
StatusBarControlled<Bar>::StatusBarControlled(const std::string& name, IParameterControllerGenerator* generator,
                                              const std::vector<std::int32_t>& ids, std::int32_t timeToHide)
    : Bar(name), IViewControlled(generator, ids, this), mTimeToHide(timeToHide)
{
    // Needs at least one id, which CreateBar ensures by making an unbound bar for an empty list.
    mProgressParamId = ids.front();
    if (GetParameterController(mProgressParamId)->IsDataParameter())
        throw CException("StatusBar first param should be a float (Progress)", kControlledLocation, __LINE__);
    // With one id, or with three or more, mStatusParamId stays -1 and no status text is bound.
    if (ids.size() != 2)
        return;
    mStatusParamId = ids[1];
    if (!GetParameterController(mStatusParamId)->IsDataParameter())
        throw CException("StatusBar second param should be a data parameter (Status)", kControlledLocation,
                         __LINE__);
}

template <typename Bar>
void StatusBarControlled<Bar>::ScheduleHide()
{
    // Starting a running JUCE timer resets its countdown, so without this check a stream of
    // updates could put the hide off for ever.
    if (this->isTimerRunning(IStatusBar::kHideTimer))
        return;
    this->repaint();
    this->startTimer(IStatusBar::kHideTimer, mTimeToHide);
}

template <typename Bar>
void StatusBarControlled<Bar>::UpdateViewFromModel(std::int32_t paramId)
{
    // The members are updated before the visibility check, so an invisible bar still holds the
    // latest value and text.
    if (paramId == mProgressParamId)
        this->mValue = GetParameterController(mProgressParamId)->GetValue();
    else if (paramId == mStatusParamId && mStatusParamId != -1)
        this->mStatusText = GetParameterController(mStatusParamId)->GetDataAsString();
    if (!this->isVisible())
        return;
    const double value = this->mValue;
    // Both ends are excluded: 0 means not started and 1 means finished, although IsFraction
    // accepts both.
    const bool running = value > 0.0 && value < 1.0;
    // At 0.5 the percentage is shown. At 1.0 with the text "Done" the text is shown and the delay
    // starts, while at 0.0 the same text stays without a delay. With no text, both ends lead
    // straight to the delay.
    if (!this->mStatusText.empty() && !running)
    {
        this->ShowStatus(&this->mValue, false, this->mStatusText);
        if (value >= 1.0)
            ScheduleHide();
    }
    else if (running)
        this->ShowStatus(&this->mValue, true, this->mStatusText);
    else
        ScheduleHide();
    this->repaint();
}

// The template members are defined in this source file, and the header declares these
// instantiations extern. A new bar class needs its own line in both places, or its bound form will
// not link.
template class StatusBarControlled<StatusBar>;
template class StatusBarControlled<ProgressBar>;
template class StatusBarControlled<CircularStatusBar>;

} // namespace Velquin::JuceVelquinLib
