#include "jucevelquinlib/src/widgets/ModulationCurve.h"

#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

ModulationCurve* ModulationCurve::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    Colours colours;
    const auto colour = [&](const char* attribute, juce::Colour& out) {
        if (const XmlAttribute* found = UIBuilderUtils::GetAttribute(attribute, node, style))
            out = AColour::GetColourFromAttribute(found, context);
    };
    colour("line-color", colours.line);
    colour("background-color", colours.background);
    colour("arrow-color", colours.arrow);
    const ParametersAttributes parameters(node, name, context);
    std::vector<std::int32_t> ids = parameters.ids;
    if (ids.empty() && parameters.id != -1)
        ids.push_back(parameters.id);
    RequireParamCount(ids, kParamCount, "modulation-curve", name);
    return new ModulationCurve(name, context.mBuilder, ids, colours);
}

ModulationCurve::ModulationCurve(const std::string& name, IParameterControllerGenerator* generator,
                                 const std::vector<std::int32_t>& ids, const Colours& colours)
    : SmartComponent(name), IViewControlled(generator, ids, this), mParamIds(ids), mColours(colours),
      mGestures(*this, *this)
{
    mParamIds.resize(std::max(mParamIds.size(), kParamCount), -1);
    for (int n = 1; n <= 3; ++n)
        ReadHandle(n);
    repaint();
}

ModulationCurve::~ModulationCurve()
{
    mGestures.CloseAll();
}

void ModulationCurve::OnParamIdChanging(std::size_t)
{
    mGestures.CloseAll();
}

float ModulationCurve::Value(std::size_t index)
{
    const IParameterController* controller = FindBoundController(*this, mParamIds[index]);
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

void ModulationCurve::ReadHandle(int n)
{
    switch (n)
    {
    case 1: mStartLevel = Value(0); break;
    case 2: mControlX = Value(1); mControlY = Value(2); break;
    case 3: mEndLevel = Value(3); break;
    default: break;
    }
}

void ModulationCurve::FindHandle(float x, float y)
{
    const juce::Point<float> handles[] = {{0.0f, mStartLevel}, {mControlX, mControlY}, {1.0f, mEndLevel}};
    int best = -1;
    float bestDistance = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float distance = handles[i].getDistanceSquaredFrom({x, y});
        if (best < 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    if (bestDistance > 0.02f)
    {
        mEditedHandle = -1;
        return;
    }
    mEditedHandle = best + 1;
    mPressValueX = best == 0 ? 0.0f : best == 1 ? x : 1.0f;
    mPressValueY = y;
}

void ModulationCurve::WriteHandle(float x, float y)
{
    const float newX = std::clamp(x, 0.0f, 1.0f);
    const float newY = std::clamp(y, 0.0f, 1.0f);
    switch (mEditedHandle)
    {
    case 1: mGestures.WriteValue(mParamIds[0], newY); break;
    case 2:
        mGestures.WriteValue(mParamIds[1], newX);
        mGestures.WriteValue(mParamIds[2], newY);
        break;
    case 3: mGestures.WriteValue(mParamIds[3], newY); break;
    default: return;
    }
    ReadHandle(mEditedHandle);
    repaint();
}

void ModulationCurve::mouseDown(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    const juce::Point<float> model = kSpace.ToModel(e.position.x, e.position.y, getWidth(), getHeight());
    mGestures.Release();
    FindHandle(model.x, model.y);
    if (mEditedHandle != -1)
    {
        mPressX = model.x;
        mPressY = model.y;
        mGestures.Hold();
        GuardedCall(*this, "mouseDown", [this, model] { WriteHandle(model.x, model.y); });
    }
    SmartComponent::mouseDown(e);
}

void ModulationCurve::mouseDrag(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    if (mEditedHandle != -1)
    {
        const juce::Point<float> model = kSpace.ToModel(e.position.x, e.position.y, getWidth(), getHeight());
        GuardedCall(*this, "mouseDrag", [this, model] {
            WriteHandle(mPressValueX + model.x - mPressX, mPressValueY + model.y - mPressY);
        });
    }
    SmartComponent::mouseDrag(e);
}

void ModulationCurve::mouseUp(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    mPressX = 0.0f;
    mPressY = 0.0f;
    if (mEditedHandle != -1)
    {
        mGestures.Release();
        mEditedHandle = -1;
    }
    SmartComponent::mouseUp(e);
}

void ModulationCurve::enablementChanged()
{
    // A drag cut short by disabling closes its gestures: the release never comes.
    if (!isEnabled())
    {
        mGestures.Release();
        mEditedHandle = -1;
    }
    SmartComponent::enablementChanged();
}

void ModulationCurve::UpdateViewFromModel(std::int32_t)
{
    for (int n = 1; n <= 3; ++n)
        ReadHandle(n);
    repaint();
}

void ModulationCurve::Draw(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const float height = static_cast<float>(h);
    const auto pixel = [&](float x, float y) { return kSpace.ToPixel(x, y, w, h).toFloat(); };
    g.fillAll(mColours.background);

    g.setColour(mColours.arrow);
    const float thickness = 0.01f * height;
    g.drawArrow(juce::Line<float>(pixel(0.0f, 0.0f), pixel(0.0f, 1.0f)), thickness, 0.04f * height, 0.08f * height);
    g.drawArrow(juce::Line<float>(pixel(0.0f, 0.5f), pixel(1.0f, 0.5f)), thickness, 0.04f * height, 0.08f * height);

    g.setColour(mColours.line);
    const juce::Point<float> start = pixel(0.0f, mStartLevel);
    const juce::Point<float> end = pixel(1.0f, mEndLevel);
    const juce::Point<float> control = pixel(mControlX, mControlY);
    const float d = 0.04f * height;
    for (const juce::Point<float>& handle : {start, end, control})
        g.fillEllipse(handle.x - 0.02f * height, handle.y - 0.02f * height, d, d);

    juce::Path curve;
    curve.startNewSubPath(start);
    curve.quadraticTo(control, end);
    g.strokePath(curve, juce::PathStrokeType(thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace Velquin::JuceVelquinLib
