/*
 * Turns a parameter value into a whole number of tenths on each model update, and paints that
 * number as bars from the stored result.
 */
#include "jucevelquinlib/src/widgets/CpuMeter.h"

#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

CpuMeter* CpuMeter::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    return new CpuMeter(name, context.mBuilder, parameters.id);
}

CpuMeter::CpuMeter(const std::string& name, IParameterControllerGenerator* generator, std::int32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
}

void CpuMeter::UpdateViewFromModel(std::int32_t)
{
    const float value = GetParameterController(-1)->GetValue();
    // Rounds to the nearest tenth: 0.26 gives 3.1 and so 3, 0.24 gives 2.9 and so 2.
    const float scaled = std::trunc(value * 10.0f + 0.5f);
    // A value that is no number shows no load.
    const std::int32_t tenths = std::isfinite(scaled) ? static_cast<std::int32_t>(scaled) : 0;
    if (tenths == mTenths)
        return;
    mTenths = tenths;
    ++mRepaintRequests;
    repaint();
}

void CpuMeter::Draw(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // Bars and gaps are both a wide: w = 63 gives a = 2 and bars at 3, 7, 11 and so on. Below w =
    // 33 a is 0 and no bar shows. The loop includes mTenths, so 0 still draws one bar.
    const int a = (w - 3) / 30;
    g.setColour(mBackgroundColour);
    g.fillRect(0, 0, w, h);
    g.setColour(GetForegroundFill());
    for (std::int32_t i = 0; i <= mTenths; ++i)
        g.fillRect(a + 1 + 2 * a * i, a + 1, a, h - 2 * a - 2);
}

} // namespace Velquin::JuceVelquinLib
