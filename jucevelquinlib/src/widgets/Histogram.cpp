/*
 * Shows a row of bars, one per parameter, and lets the mouse, preset shapes and an opening
 * animation change them. A press or drag goes through ApplyTool, which picks bars and levels and
 * hands them to SetBar; this opens an edit on a bar's parameter at first touch, and CloseGestures
 * ends those edits on release. Changes from the parameters come in through UpdateViewFromModel.
 * Draw reads mValues alone, so during an animation the real levels wait in mAnimTargets while the
 * timer moves mValues towards them.
 */
#include "jucevelquinlib/src/widgets/Histogram.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr int kAnimationMs = 50;

bool IsOne(const XmlNode* node, const char* name, const XmlBuildContext& context)
{
    return UIBuilderUtils::GetOptionalIntAttribute(name, node, nullptr, 0, context) == 1;
}

// Harmonic h = bar + 1 is editable in the mode.
bool Editable(std::int32_t mode, std::int32_t bar)
{
    // Mode 1 keeps odd harmonics and mode 2 even ones. Mode 3 keeps powers of two, as h & (h - 1)
    // clears the lowest set bit and leaves 0 only for them. Mode 4 keeps three times a power of
    // two: h = 12 gives 4 & 3 = 0 and is editable, h = 9 gives 3 & 2 = 2 and is not. Any other
    // mode leaves all bars editable.
    const std::int64_t h = bar + 1;
    switch (mode)
    {
    case 1: return h % 2 == 1;
    case 2: return h % 2 == 0;
    case 3: return (h & (h - 1)) == 0;
    case 4: return h % 3 == 0 && ((h / 3) & (h / 3 - 1)) == 0;
    default: return true;
    }
}

float Clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

} // namespace

Histogram* Histogram::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    std::vector<std::int32_t> ids = parameters.ids;
    // A node that gives a single parameter instead of a list yields one id, which then needs a
    // bars-count of 1 to pass the constructor's check.
    if (ids.empty() && parameters.id != -1)
        ids.push_back(parameters.id);
    const std::int32_t barsCount = UIBuilderUtils::GetOptionalIntAttribute("bars-count", node, nullptr, 16, context);
    // Bars are found by dividing by their count.
    if (barsCount < 1)
        VTHROW("Histogram " + name + ": bars-count must be at least 1, not " +
               FormatNumber(barsCount, NumberFormat::kFixed, 0));
    float shift = 0.0f;
    if (const XmlAttribute* attribute = UIBuilderUtils::GetAttribute("shift", node, nullptr))
        shift = ParseNumber<float>(std::string_view(attribute->value(), attribute->value_size()));
    auto histogram = std::make_unique<Histogram>(name, context.mBuilder, ids, barsCount, IsOne(node, "signed", context),
                                                 shift, IsOne(node, "feedback-mode", context));
    histogram->mTooltipLabel =
        UIBuilderUtils::GetStringAttribute("tooltip-text", node, nullptr, std::string(), context.mStringConstants);
    // The bars show the parameters from the start.
    for (const std::int32_t id : ids)
        histogram->UpdateViewFromModel(id);
    return histogram.release();
}

Histogram::Histogram(const std::string& name, IParameterControllerGenerator* generator,
                     const std::vector<std::int32_t>& ids, std::int32_t barsCount, bool isSigned, float shift,
                     bool feedbackMode)
    : SmartComponent(name), IViewControlled(generator, ids, this), mParamIds(ids), mBarsCount(barsCount),
      mSigned(isSigned), mShift(shift), mFeedbackMode(feedbackMode)
{
    // Bars and parameters share one index throughout the class, so their counts must match
    // exactly.
    if (static_cast<std::size_t>(barsCount) != ids.size())
        VTHROW("Histogram: The number of bars is different from the number of parameters");
    // A signed histogram rests at the middle and grows both ways, an unsigned one rests at the
    // bottom.
    mBaseline = mSigned ? 0.5f : 0.0f;
    const auto count = static_cast<std::size_t>(barsCount);
    mValues.assign(count, mBaseline);
    mPressValues.assign(count, mBaseline);
    mAnimTargets.assign(count, mBaseline);
    // The bit set needs its size before SetRestriction, which sets one bit per bar.
    mRestricted.resize(count);
    SetRestriction(0);
}

Histogram::~Histogram()
{
    // The timer stops first, then edits still open from an unfinished drag are ended so that none
    // stays open.
    stopTimer();
    CloseGestures();
}

bool Histogram::CreateSignal(Signals* component, const std::string& name)
{
    if (name == "AnimationTriggered" && component != nullptr)
    {
        // The signal is made on the first request and reused for later ones; Animate skips it when
        // nobody has asked.
        if (!mAnimationTriggered)
            mAnimationTriggered = std::make_unique<boost::signals2::signal<void()>>();
        component->RegisterSignal(name, mAnimationTriggered.get());
        return true;
    }
    return IViewControlled::CreateSignal(component, name);
}

bool Histogram::CreateSlot(Slots* component, const std::string& name)
{
    if (component == nullptr)
        return false;
    if (name == "SwitchTool")
    {
        // The tool is only stored; it takes effect at the next press or drag event, even in the
        // middle of a drag.
        component->RegisterSlot<void(int)>(name, [this](int tool) { mTool = tool; });
        return true;
    }
    if (name == "SwitchRestriction")
    {
        component->RegisterSlot<void(int)>(name, [this](int mode) { SetRestriction(mode); });
        return true;
    }
    // Slots without an argument share one path: the name selects a method, and the registered
    // function runs it inside Guarded, so a failing parameter write is logged under the slot's
    // name and does not reach the sender.
    static const std::vector<std::pair<std::string, void (Histogram::*)()>> kFillers = {
        {"Reset", &Histogram::Reset},
        {"Animate", &Histogram::Animate},
        {"SineHarmonics", &Histogram::SineHarmonics},
        {"SawtoothHarmonics", &Histogram::SawtoothHarmonics},
        {"TriangleHarmonics", &Histogram::TriangleHarmonics},
        {"SquareHarmonics", &Histogram::SquareHarmonics},
        {"TrianglePhases", &Histogram::TrianglePhases},
    };
    for (const auto& [slot, method] : kFillers)
        if (name == slot)
        {
            const std::string label = slot;
            component->RegisterSlot<void()>(name, [this, label, method = method] {
                Guarded(label.c_str(), [this, method] { (this->*method)(); });
            });
            return true;
        }
    return IViewControlled::CreateSlot(component, name);
}

void Histogram::Guarded(const char* what, const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "Histogram ", getName(), ": ", what, " failed: ", e.what());
    }
}

// ---- Restrictions and values ----

void Histogram::SetRestriction(std::int32_t mode)
{
    // SetBar and Draw are what consult these bits: a restricted bar ignores the mouse tools and is
    // drawn paler, while the preset shapes and the parameters still move it.
    mRestrictionMode = mode;
    for (std::int32_t i = 0; i < mBarsCount; ++i)
        mRestricted.set(static_cast<std::size_t>(i), !Editable(mode, i));
    repaint();
}

std::pair<std::int32_t, float> Histogram::GetBarAndLevel(float x, float y) const
{
    const int width = getWidth();
    const int height = getHeight();
    if (mBarsCount < 1 || width <= 0 || height <= 0)
        return {-1, 0.0f};
    // With 16 bars and a width of 200, x = 100 gives 16 * 100 / 200 = bar 8. At x = 200 the
    // quotient is 16, one past the end, so it is held to 15. Positions outside the component are
    // clamped, which lets a drag continue beyond the edges.
    const auto cx = static_cast<std::int64_t>(std::clamp(x, 0.0f, static_cast<float>(width)));
    const auto bar = static_cast<std::int32_t>(std::min<std::int64_t>(mBarsCount - 1, (mBarsCount * cx) / width));
    const float h = static_cast<float>(height);
    // The y axis points down, so the level is flipped: the top edge is 1 and the bottom edge 0.
    return {bar, std::min(1.0f, (h - std::clamp(y, 0.0f, h)) / h)};
}

float Histogram::Shifted(float value, std::int32_t bar) const
{
    // The wrap makes a full bar and an empty one the same number: with shift 0.5, a value of 0.5
    // gives 1.0, which wraps to 0. The bar's present level decides between them, so one that stood
    // above the baseline stays at 1 and does not drop to the bottom.
    const float shifted = std::fmod(mShift + value, 1.0f);
    if (shifted == 0.0f && mValues[static_cast<std::size_t>(bar)] > mBaseline)
        return 1.0f;
    return shifted;
}

// The insertion succeeds only for a bar not yet in the set, so a drag that crosses the same bar
// many times begins one edit on it.
void Histogram::Touch(std::int32_t bar)
{
    if (mOpenGestures.insert(bar).second)
        GetParameterController(mParamIds[static_cast<std::size_t>(bar)])->BeginEdit();
}

void Histogram::CloseGestures()
{
    // The set is emptied before the edits end, so a nested call finds nothing to end twice. Each
    // failure is caught on its own, so the remaining bars are still closed and nothing escapes
    // into the destructor.
    const std::set<std::int32_t> open = std::exchange(mOpenGestures, {});
    for (const std::int32_t bar : open)
    {
        try
        {
            GetParameterController(mParamIds[static_cast<std::size_t>(bar)])->EndEdit();
        }
        catch (const std::exception& e)
        {
            VLOG(LogChannel::kGui, CLog::kError, "Histogram ", getName(), ": closing an edit failed: ", e.what());
        }
    }
}

void Histogram::OnParamIdChanging(std::size_t)
{
    // Closes the edits of all bars, not just the one at the index given.
    CloseGestures();
}

void Histogram::SetBar(std::int32_t bar, float level)
{
    // Out-of-range and restricted bars leave before Touch, so no edit is opened for a bar that
    // will not change.
    if (bar < 0 || bar >= mBarsCount || mRestricted.test(static_cast<std::size_t>(bar)))
        return;
    IParameterController* controller = GetParameterController(mParamIds[static_cast<std::size_t>(bar)]);
    Touch(bar);
    float shown = 0.0f;
    if (controller->IsDiscrete() != 0)
    {
        const std::int32_t n = controller->GetNbDiscreteValues();
        float b = 0.0f;
        if (n > 1)
        {
            // The level picks one of n steps; level 1 would give step n and is held to n - 1. The
            // steps are then turned by half their number: with n = 8 and level 0.5, k = 4 and (4 +
            // 4) % 8 = 0, so 0 / 7 is written.
            const std::int32_t k = std::clamp(static_cast<std::int32_t>(static_cast<float>(n) * level), 0, n - 1);
            b = static_cast<float>(((k + n / 2) % n) + (n % 2 == 1 ? 1 : 0)) / static_cast<float>(n - 1);
        }
        controller->SetValue(b, true);
        shown = mShift != 0.0f ? Shifted(b, bar) : b;
    }
    else
    {
        // The shift is applied on the way to the parameter and again for the screen. With shift
        // 0.5 and level 0.75, 1.25 wraps to 0.25, which is written, and Shifted turns it back into
        // 0.75 for the bar.
        const float b = mShift != 0.0f ? std::fmod(mShift + level, 1.0f) : level;
        controller->SetValue(b, false);
        shown = mShift != 0.0f ? Shifted(b, bar) : b;
    }
    mValues[static_cast<std::size_t>(bar)] = shown;
}

void Histogram::ApplyTool(float x, float y, const juce::MouseEvent& event)
{
    std::int32_t tool = mTool;
    if (tool == kByModifiers)
    {
        const juce::ModifierKeys mods = event.mods;
        // The right button wins over Shift, and Shift over Alt; with none of them the pencil is
        // used.
        tool = mods.isRightButtonDown() ? kBaseline : mods.isShiftDown() ? kLine : mods.isAltDown() ? kScale : kPencil;
    }
    const auto [bar, level] = GetBarAndLevel(x, y);
    // Either bar is -1 when the component had no size at that moment, or the press has already
    // ended.
    if (bar < 0 || mPressBar < 0)
        return;
    mCurrentBar = bar;
    mCurrentLevel = level;
    UpdateTooltip(x);
    // The two ends are sorted by bar and each level stays with its own bar, so dragging to the
    // left gives the same line as dragging to the right.
    const bool pressFirst = mPressBar <= mCurrentBar;
    const std::int32_t low = pressFirst ? mPressBar : mCurrentBar;
    const std::int32_t high = pressFirst ? mCurrentBar : mPressBar;
    const float lowLevel = pressFirst ? mPressLevel : mCurrentLevel;
    const float highLevel = pressFirst ? mCurrentLevel : mPressLevel;
    switch (tool)
    {
    case kPencil: SetBar(mCurrentBar, mCurrentLevel); break;
    case kLine:
        // On a single bar the interpolation would divide by zero. Otherwise a press on bar 2 at
        // 0.2 dragged to bar 6 at 1.0 gives bar 4 a level of 0.2 + 2 * 0.8 / 4 = 0.6.
        if (low == high)
            SetBar(mCurrentBar, mCurrentLevel);
        else
            for (std::int32_t i = low; i <= high; ++i)
                SetBar(i, lowLevel + static_cast<float>(i - low) * (highLevel - lowLevel) /
                                         static_cast<float>(high - low));
        break;
    case kBaseline:
        for (std::int32_t i = low; i <= high; ++i)
            SetBar(i, mBaseline);
        break;
    case kScale:
    {
        const float ey = event.position.y;
        // The press itself only records the starting levels and height; scaling begins with the
        // first drag event, when mDragged is set.
        if (!mDragged)
        {
            mPressValues = mValues;
            mLastY = ey;
            break;
        }
        // Each event scales by the movement since the last one: 50 pixels up in a height of 200
        // gives 1.25, so 0.4 becomes 0.5. The height is not zero here, as GetBarAndLevel has found
        // a bar.
        const float factor = 1.0f + (mLastY - ey) / static_cast<float>(getHeight());
        for (std::int32_t i = 0; i < mBarsCount; ++i)
        {
            // The product is kept unclamped and only the written level is limited, so bars pushed
            // past 1 regain their proportions when the pointer comes back down. Bars resting on
            // the baseline are left out and get no edit.
            float& press = mPressValues[static_cast<std::size_t>(i)];
            if (press == mBaseline)
                continue;
            press *= factor;
            SetBar(i, Clamp01(press));
        }
        mLastY = ey;
        break;
    }
    default: break;
    }
    repaint();
}

// ---- Mouse ----

void Histogram::mouseMove(const juce::MouseEvent& event)
{
    SmartComponent::mouseMove(event);
    UpdateTooltip(event.position.x);
}

// The press bar and level are stored before ApplyTool, which needs them as one end of a line or
// range. Exceptions are logged here so that none runs into the event dispatch.
void Histogram::mouseDown(const juce::MouseEvent& event)
{
    try
    {
        const auto [bar, level] = GetBarAndLevel(event.position.x, event.position.y);
        mPressed = true;
        mPressBar = bar;
        mPressLevel = level;
        ApplyTool(event.position.x, event.position.y, event);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "Histogram ", getName(), ": press ignored: ", e.what());
    }
}

void Histogram::mouseDrag(const juce::MouseEvent& event)
{
    mDragged = true;
    // Losing enablement clears mPressed, so the rest of that drag is ignored until a new press.
    if (!mPressed)
        return;
    try
    {
        ApplyTool(event.position.x, event.position.y, event);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "Histogram ", getName(), ": drag ignored: ", e.what());
    }
}

void Histogram::mouseUp(const juce::MouseEvent&)
{
    mPressed = mDragged = false;
    mPressBar = mCurrentBar = -1;
    CloseGestures();
}

void Histogram::enablementChanged()
{
    SmartComponent::enablementChanged();
    // Disabling in the middle of a drag ends it as a release would, so the open edits do not wait
    // for a mouse-up.
    if (!isEnabled())
    {
        mPressed = mDragged = false;
        mPressBar = mCurrentBar = -1;
        CloseGestures();
    }
}

void Histogram::mouseDoubleClick(const juce::MouseEvent& event)
{
    try
    {
        const std::int32_t bar = GetBarAndLevel(event.position.x, event.position.y).first;
        if (bar < 0)
            return;
        IParameterController* controller = GetParameterController(mParamIds[static_cast<std::size_t>(bar)]);
        // The reset is a complete edit of its own and does not go through Touch. mValues is left
        // alone; the bar follows when UpdateViewFromModel is called for the parameter.
        controller->BeginEdit();
        controller->SetValue(controller->GetDefaultValue(), true);
        controller->EndEdit();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "Histogram ", getName(), ": double-click ignored: ", e.what());
    }
}

void Histogram::UpdateTooltip(float x)
{
    // Only the column matters, so any y would do.
    const std::int32_t bar = GetBarAndLevel(x, 0.0f).first;
    if (bar < 0)
        return;
    IParameterController* controller = GetParameterController(mParamIds[static_cast<std::size_t>(bar)]);
    std::string text;
    if (controller->IsDiscrete() != 0)
    {
        const std::vector<std::string> items = controller->GetItemList();
        const std::int32_t index = controller->GetDiscreteIndex();
        if (index >= 0 && static_cast<std::size_t>(index) < items.size())
            text = items[static_cast<std::size_t>(index)];
    }
    // A discrete parameter shows its item's text; without a usable one, or for a continuous
    // parameter, the bar's level is shown. Bar 2 at 0.5 without a label reads "Harmonic 3 Level:
    // 0.500".
    if (text.empty())
        text = FormatNumber(mValues[static_cast<std::size_t>(bar)], NumberFormat::kFixed, 3);
    SetTooltipText("Harmonic " + FormatNumber(bar + 1, NumberFormat::kFixed, 0) + " " +
               (mTooltipLabel.empty() ? std::string("Level") : mTooltipLabel) + ": " + text);
}

// ---- Slots ----

void Histogram::WriteAllBars()
{
    // Each bar gets its own complete edit, and restricted bars are written too.
    for (std::int32_t i = 0; i < mBarsCount; ++i)
    {
        IParameterController* controller = GetParameterController(mParamIds[static_cast<std::size_t>(i)]);
        controller->BeginEdit();
        controller->SetValue(mValues[static_cast<std::size_t>(i)], true);
        controller->EndEdit();
    }
    repaint();
}

// All levels are computed before the first parameter is written, so the view's values are complete
// while the writes run.
void Histogram::Fill(const std::function<float(std::int32_t)>& level)
{
    for (std::int32_t i = 0; i < mBarsCount; ++i)
        mValues[static_cast<std::size_t>(i)] = level(i);
    WriteAllBars();
}

void Histogram::Reset()
{
    Fill([](std::int32_t) { return 0.0f; });
}

void Histogram::SineHarmonics()
{
    Fill([](std::int32_t i) { return i == 0 ? 1.0f : 0.0f; });
}

void Histogram::SawtoothHarmonics()
{
    // The levels fall as 1, 1/2, 1/3, 1/4.
    Fill([](std::int32_t i) { return 1.0f / static_cast<float>(i + 1); });
}

void Histogram::TriangleHarmonics()
{
    Fill([](std::int32_t i) {
        const auto h = static_cast<float>(i + 1);
        // An even index is an odd harmonic, so the levels run 1, 0, 1/9, 0, 1/25.
        return i % 2 == 0 ? 1.0f / (h * h) : 0.0f;
    });
}

void Histogram::SquareHarmonics()
{
    // Odd harmonics only, as in the triangle, but falling more slowly: 1, 0, 1/3, 0, 1/5.
    Fill([](std::int32_t i) { return i % 2 == 0 ? 1.0f / static_cast<float>(i + 1) : 0.0f; });
}

void Histogram::TrianglePhases()
{
    // Bit 1 of an even index picks every other odd harmonic: bars 2, 6 and 10, harmonics 3, 7 and
    // 11, get 0.5. These are the terms with a negative sign in a triangle wave's sine series.
    Fill([](std::int32_t i) { return i % 2 == 0 && (i & 2) != 0 ? 0.5f : 0.0f; });
}

// ---- Model and animation ----

void Histogram::UpdateViewFromModel(std::int32_t paramId)
{
    // An id that belongs to no bar is ignored; otherwise its place in the list is the bar's index.
    const auto found = std::find(mParamIds.begin(), mParamIds.end(), paramId);
    if (found == mParamIds.end())
        return;
    const auto bar = static_cast<std::int32_t>(found - mParamIds.begin());
    IParameterController* controller = GetParameterController(paramId);
    float b = controller->GetValue();
    if (mShift != 0.0f && controller->IsDiscrete() != 0)
    {
        const std::int32_t n = controller->GetNbDiscreteValues();
        // The same half turn as in SetBar brings the step back to its place on screen: with n = 8
        // a value of 0 is step 0, turned to step 4 and shown at 4 / 7. One step or fewer shows as
        // 0, which avoids dividing by zero.
        b = n > 1 ? static_cast<float>(
                        (std::clamp(static_cast<std::int32_t>(static_cast<float>(n) * b), 0, n - 1) + n / 2) % n) /
                        static_cast<float>(n - 1)
                  : 0.0f;
    }
    else if (mShift != 0.0f)
        b = Shifted(b, bar);
    // While an animation runs, mValues belongs to the timer, so the new level becomes a target and
    // the movement starts again from its first step.
    if (isTimerRunning())
    {
        mAnimTargets[static_cast<std::size_t>(bar)] = b;
        mAnimStep = 0;
    }
    else
        mValues[static_cast<std::size_t>(bar)] = b;
    repaint();
}

void Histogram::Animate()
{
    // A second start would take the half-grown bars as targets and lose the real levels.
    if (isTimerRunning())
        return;
    mAnimTargets = mValues;
    std::fill(mValues.begin(), mValues.end(), mBaseline);
    mAnimStep = 0;
    startTimer(kAnimationMs);
    if (mAnimationTriggered)
        (*mAnimationTriggered)();
    repaint();
}

void Histogram::timerCallback()
{
    const float t = static_cast<float>(mAnimStep) * 0.1f;
    // The curve starts and ends slowly: step 0 gives 0, step 5 gives 0.5 and step 10 gives 1.
    // Unsigned bars are therefore all at their targets by step 10, the eleventh tick, about 550 ms
    // after the start.
    const float e = t < 0.5f ? 8.0f * t * t * t * t : 1.0f - 8.0f * std::pow(t - 1.0f, 4.0f);
    bool reached = true;
    for (std::size_t i = 0; i < mValues.size(); ++i)
    {
        const float target = mAnimTargets[i];
        // The bar leaves the baseline and is stopped at its target by min or max. These return the
        // target itself, so the exact comparison below works. Signed bars arrive sooner, by step
        // 5: a target of 1 gives 1 * 0.5 + 0.5 = 1.
        if (!mSigned || target >= 0.5f)
            mValues[i] = std::min(target * e + mBaseline, target);
        else
            mValues[i] = std::max(mBaseline - (1.0f - target) * e, target);
        reached = reached && mValues[i] == target;
    }
    if (reached)
    {
        mValues = mAnimTargets;
        stopTimer();
    }
    ++mAnimStep;
    repaint();
}

// ---- Drawing ----

void Histogram::Draw(juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    g.setColour(mBackgroundColour);
    g.fillRect(0, 0, width, height);
    // A bar's width comes from dividing by the count: nothing to draw without width or bars.
    if (width <= 0 || height <= 0 || mBarsCount < 1)
        return;
    const juce::Colour fg = GetForegroundFill();
    const float w = static_cast<float>(width) / static_cast<float>(mBarsCount);
    // One pixel stays free on each side of a bar, which is why x starts one pixel in.
    const int barWidth = static_cast<int>(w - 2.0f);
    const int mid = height / 2;
    const auto h = static_cast<float>(height);
    for (std::int32_t i = 0; i < mBarsCount; ++i)
    {
        const int x = juce::roundToInt(static_cast<float>(i) * w) + 1;
        const float v = mValues[static_cast<std::size_t>(i)];
        int top = 0;
        int barHeight = 0;
        bool up = true;
        if (!mSigned)
        {
            // At v = 0.25 in a height of 100 the bar starts at 75 and is 25 high.
            top = std::max(static_cast<int>((1.0f - v) * h), 0);
            barHeight = height - top;
        }
        else if (v >= 0.5f)
        {
            // In a height of 100, v = 0.75 gives top 26 and a height of 50 - 26 + 1 = 25. At
            // exactly 0.5 the height comes out as 0 and no bar is drawn.
            top = 1 - static_cast<int>((v - 1.0f) * h);
            barHeight = mid - top + 1;
        }
        else
        {
            top = mid;
            barHeight = static_cast<int>((0.5f - v) * h);
            up = false;
        }
        if (!mFeedbackMode)
        {
            // A faint full-height strip marks each column, so that bars at rest can still be
            // found.
            g.setColour(fg.withAlpha(static_cast<juce::uint8>(0x19)));
            g.fillRect(x, 0, barWidth, height);
        }
        if (barHeight == 0)
            continue;
        g.setColour(mRestricted.test(static_cast<std::size_t>(i)) ? fg.withAlpha(static_cast<juce::uint8>(0x7F)) : fg);
        // Normally the whole bar is filled. In feedback mode only a strip of 4 pixels is drawn,
        // just beyond the bar's moving end: above it when the bar points up, below it when it
        // points down.
        if (!mFeedbackMode)
            g.fillRect(x, top, barWidth, barHeight);
        else if (up)
            g.fillRect(x, top - 4, barWidth, 4);
        else
            g.fillRect(x, top + barHeight, barWidth, 4);
    }
    if (!mFeedbackMode)
    {
        g.setColour(fg);
        // The baseline goes over the finished bars: at half height when signed, on the last pixel
        // row otherwise.
        g.fillRect(0, mBaseline == 0.5f ? static_cast<int>(h * 0.5f) : height - 1, width, 1);
    }
}

} // namespace Velquin::JuceVelquinLib
