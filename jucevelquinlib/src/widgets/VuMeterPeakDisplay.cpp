/*
 * Turns the greatest of several levels into a short text and decides when that text may change.
 * UpdateViewFromModel stores an incoming level in mLastValue but rewrites the text at once just
 * for one at full scale; a lower one starts a one-shot timer if automatic reset is on. The timer
 * and a double-click share RefreshFromMax, which reads the levels anew and has UpdateText show the
 * greatest.
 */
#include "jucevelquinlib/src/widgets/VuMeterPeakDisplay.h"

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
#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr float kFullScale = 0.999f;

} // namespace

VuMeterPeakDisplay* VuMeterPeakDisplay::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    // Without a level the display would have nothing to show.
    if (parameters.ids.empty())
        VTHROW("vumeterpeak " + name + " lists no level parameter");
    std::vector<std::int32_t> ids = parameters.ids;
    std::int32_t resetModeId = -1;
    // A "param" other than the first level is the reset mode. It goes to the end of ids because
    // the constructor takes it off from there.
    if (parameters.id != ids.front())
    {
        resetModeId = parameters.id;
        ids.push_back(resetModeId);
    }
    auto display = std::make_unique<VuMeterPeakDisplay>(name, context.mBuilder, ids, resetModeId);
    if (const XmlAttribute* time = node->first_attribute("reset-time"))
    {
        const std::string text(time->value(), time->value_size());
        const NumberPrefix<double> value = ParseNumberPrefix<double>(text);
        // The number has to fill the whole text: "1500" passes, "1500ms" stops short of the end
        // and "1.5" has a fraction.
        if (value.length == 0 || value.length != text.size() || value.value != std::trunc(value.value))
            VTHROW("reset-time of " + name + " is no whole number: " + text);
        display->mResetTime = UIBuilderUtils::CheckedInt32(value.value, "reset-time", name + ": ");
    }
    if (const XmlAttribute* db = node->first_attribute("display-dB"))
        display->mDisplayDb = GetBoolAttributeWithConstants(db, "display-dB", context.mNumberConstants);
    display->UpdateText();
    // The reset mode's current index, before any change of it arrives.
    if (resetModeId != -1)
        display->UpdateViewFromModel(resetModeId);
    return display.release();
}

VuMeterPeakDisplay::VuMeterPeakDisplay(const std::string& name, IParameterControllerGenerator* generator,
                                       const std::vector<std::int32_t>& ids, std::int32_t resetModeId)
    : SmartComponent(name), IViewControlled(generator, ids, this), mLevelIds(ids), mResetModeId(resetModeId)
{
    // IViewControlled got the full list, so changes of the reset mode arrive too; mLevelIds drops
    // it so that RefreshFromMax does not take it for a level.
    if (resetModeId != -1 && !mLevelIds.empty())
        mLevelIds.pop_back();
    UpdateText();
}

VuMeterPeakDisplay::~VuMeterPeakDisplay()
{
    stopTimer();
}

void VuMeterPeakDisplay::UpdateText()
{
    std::string text;
    // Zero and NaN must not reach log10. A value of 0.5 gives "-6.0 dB", and one above 1 gives
    // positive decibels, as "CLIP" needs exactly 1.
    if (!(mLastValue != 0.0f) || std::isnan(mLastValue))
        text = "-inf";
    else if (mLastValue != 1.0f)
        text = FormatNumber(20.0 * std::log10(static_cast<double>(mLastValue)), NumberFormat::kFixed, 1) +
               (mDisplayDb ? " dB" : "") + "\n";
    else
        text = "CLIP";
    SetText(text);
    repaint();
}

void VuMeterPeakDisplay::RefreshFromMax()
{
    float greatest = 0.0f;
    for (const std::int32_t id : mLevelIds)
        greatest = std::max(greatest, GetParameterController(id)->GetValue());
    mLastValue = greatest;
    UpdateText();
}

void VuMeterPeakDisplay::UpdateViewFromModel(std::int32_t paramId)
{
    if (paramId == mResetModeId)
    {
        switch (GetParameterController(paramId)->GetDiscreteIndex())
        {
        case 0:
            mAutomaticReset = false;
            mResetTime = 0;
            stopTimer();
            break;
        case 2:
            mAutomaticReset = true;
            mResetTime = kDefaultResetMs;
            break;
        case 3:
            mAutomaticReset = true;
            mResetTime = 2 * kDefaultResetMs;
            break;
        // Automatic reset goes off, but a timer already running still fires once.
        default:
            mAutomaticReset = false;
            break;
        }
        return;
    }
    mLastValue = GetParameterController(paramId)->GetValue();
    if (mLastValue >= kFullScale)
    {
        // A pending refresh is dropped, so the text holds while the level stays at full scale; the
        // next lower level starts the count afresh.
        stopTimer();
        UpdateText();
    }
    else if (mAutomaticReset && !isTimerRunning() && mResetTime > 0)
        startTimer(mResetTime);
}

void VuMeterPeakDisplay::timerCallback()
{
    try
    {
        RefreshFromMax();
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kGui, CLog::kError, "Peak display ", getName().toStdString(), ": ", e.what());
    }
    // Outside the try, so that a failed refresh also ends the timer instead of logging again at
    // the next interval.
    stopTimer();
}

// With automatic reset off, this is what brings the text down from a past peak.
void VuMeterPeakDisplay::mouseDoubleClick(const juce::MouseEvent&)
{
    try
    {
        RefreshFromMax();
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kGui, CLog::kError, "Peak display ", getName().toStdString(), ": ", e.what());
    }
}

} // namespace Velquin::JuceVelquinLib
