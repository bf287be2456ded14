#include "jucevelquinlib/src/widgets/EnvelopeEditor.h"

#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// The parameters a node's drag writes (level only for node 1), by node 1..5.
constexpr int kTimeParam[] = {-1, 1, 3, 5, 7};
constexpr int kLevelParam[] = {0, 2, 4, 6, 8};

} // namespace

EnvelopeEditor* EnvelopeEditor::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const ParametersAttributes parameters(node, name, context);
    std::vector<std::int32_t> ids = parameters.ids;
    if (ids.empty() && parameters.id != -1)
        ids.push_back(parameters.id);
    RequireParamCount(ids, kParamCount, "envelopeeditor", name);
    Settings settings;
    if (const XmlAttribute* locked = UIBuilderUtils::GetAttribute("y5-locked", node, style))
        settings.level5Locked = GetBoolAttribute(locked, name);
    if (const XmlAttribute* colour = UIBuilderUtils::GetAttribute("line-color", node, style))
        settings.lineColour = AColour::GetColourFromAttribute(colour, context);
    settings.precision = ReadDragPrecision("mouse-precision", node, style, context, -1, name);
    settings.fineTunePrecision = ReadDragPrecision("mouse-precision-finetune", node, style, context, -5, name);
    auto* editor = new EnvelopeEditor(name, context.mBuilder, ids, settings);
    RegisterParamTooltip(editor, *editor, context.mParamTooltipManager, parameters);
    return editor;
}

EnvelopeEditor::EnvelopeEditor(const std::string& name, IParameterControllerGenerator* generator,
                               const std::vector<std::int32_t>& ids, const Settings& settings)
    : SmartComponent(name), IViewControlled(generator, ids, this), mParamIds(ids),
      mPrecision(settings.precision), mFineTunePrecision(settings.fineTunePrecision),
      mLineColour(settings.lineColour), mLevel5Locked(settings.level5Locked), mGestures(*this, *this)
{
    mParamIds.resize(std::max(mParamIds.size(), kParamCount), -1);
    for (int n = 1; n <= 5; ++n)
        ReadNode(n);
    repaint();
}

EnvelopeEditor::~EnvelopeEditor()
{
    mGestures.CloseAll();
}

void EnvelopeEditor::OnParamIdChanging(std::size_t)
{
    mGestures.CloseAll();
}

float EnvelopeEditor::Value(std::size_t index)
{
    // An unbound entry reads as 0.
    const IParameterController* controller = FindBoundController(*this, mParamIds[index]);
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

juce::Point<float> EnvelopeEditor::GetNode(int n) const
{
    const std::size_t i = static_cast<std::size_t>(std::clamp(n, 1, 5) - 1);
    return {mNodeX[i], mLevels[i]};
}

void EnvelopeEditor::ReadNode(int n)
{
    switch (n)
    {
    case 1: mLevels[0] = Value(0); break;
    case 2: mTimes[0] = Value(1); mLevels[1] = Value(2); break;
    case 3: mTimes[1] = Value(3); mLevels[2] = Value(4); break;
    case 4: mTimes[2] = Value(5); mLevels[3] = Value(6); break;
    case 5:
        mSwitch = static_cast<std::int32_t>(Value(10)) == 1 ? 1 : 0;
        mTimes[3] = Value(mSwitch == 1 ? 9 : 7);
        mLevels[4] = Value(8);
        break;
    default: break;
    }
    mNodeX[0] = 0.0f;
    mNodeX[1] = mTimes[0];
    mNodeX[2] = mTimes[0] + mTimes[1];
    mNodeX[3] = mNodeX[2] + mTimes[2];
    mSustainEndX = mNodeX[3] + kSustainStretch;
    mNodeX[4] = mSustainEndX + mTimes[3];
}

void EnvelopeEditor::FindNode(float x, float y)
{
    int best = -1;
    float bestDistance = 0.0f;
    for (int i = 0; i < 5; ++i)
    {
        const float dx = mNodeX[static_cast<std::size_t>(i)] - x;
        const float dy = mLevels[static_cast<std::size_t>(i)] - y;
        const float distance = dx * dx + dy * dy;
        if (best < 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    if (bestDistance > 0.01f)
    {
        mEditedNode = -1;
        return;
    }
    mEditedNode = best + 1;
    mPressTime = best == 0 ? 0.0f : mTimes[static_cast<std::size_t>(best - 1)];
    mPressLevel = mLevels[static_cast<std::size_t>(best)];
}

void EnvelopeEditor::mouseDown(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    const juce::Point<float> model = kSpace.ToModel(e.position.x, e.position.y, getWidth(), getHeight());
    mGestures.Release();
    FindNode(model.x, model.y);
    if (mEditedNode != -1)
    {
        mDragPrecision = PressPrecision(e, mPrecision, mFineTunePrecision);
        mPressX = model.x;
        mPressY = model.y;
        mGestures.Hold();
        repaint();
    }
    SmartComponent::mouseDown(e);
}

void EnvelopeEditor::mouseDrag(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    if (mEditedNode != -1)
    {
        GuardedCall(*this, "mouseDrag", [this, &e] {
            const juce::Point<float> model = kSpace.ToModel(e.position.x, e.position.y, getWidth(), getHeight());
            const float precision = static_cast<float>(mDragPrecision);
            const float time = std::clamp(mPressTime - (model.x - mPressX) / precision, 0.0f, 1.0f);
            float level = std::clamp(mPressLevel - (model.y - mPressY) / precision, 0.0f, 1.0f);
            if (mEditedNode == 5 && mLevel5Locked)
                level = mPressLevel;
            const std::size_t node = static_cast<std::size_t>(mEditedNode - 1);
            if (kTimeParam[node] >= 0)
                mGestures.WriteValue(mParamIds[static_cast<std::size_t>(kTimeParam[node])], time);
            mGestures.WriteValue(mParamIds[static_cast<std::size_t>(kLevelParam[node])], level);
            ReadNode(mEditedNode);
            repaint();
        });
    }
    SmartComponent::mouseDrag(e);
}

void EnvelopeEditor::mouseUp(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    mPressX = 0.0f;
    mPressY = 0.0f;
    if (mEditedNode != -1)
    {
        mGestures.Release();
        mEditedNode = -1;
    }
    SmartComponent::mouseUp(e);
}

void EnvelopeEditor::enablementChanged()
{
    // A drag cut short by disabling closes its gestures: the release never comes.
    if (!isEnabled())
    {
        mGestures.Release();
        mEditedNode = -1;
    }
    SmartComponent::enablementChanged();
}

void EnvelopeEditor::UpdateChildrenBounds()
{
    mHandleSize = static_cast<std::int32_t>(static_cast<float>(getHeight()) * 0.05f);
    UpdateViewFromModel(-1);
}

void EnvelopeEditor::UpdateViewFromModel(std::int32_t)
{
    for (int n = 1; n <= 5; ++n)
        ReadNode(n);
    repaint();
}

void EnvelopeEditor::Draw(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const float height = static_cast<float>(h);
    const auto pixel = [&](float x, float y) { return kSpace.ToPixel(x, y, w, h).toFloat(); };
    std::array<juce::Point<float>, 5> nodes;
    for (std::size_t i = 0; i < 5; ++i)
        nodes[i] = pixel(mNodeX[i], mLevels[i]);

    juce::Path line;
    juce::Path fill;
    line.startNewSubPath(nodes[0]);
    fill.startNewSubPath(0.0f, height);
    fill.lineTo(0.0f, nodes[0].y);
    fill.lineTo(nodes[0]);
    for (std::size_t i = 1; i < 4; ++i)
    {
        line.lineTo(nodes[i]);
        fill.lineTo(nodes[i]);
    }
    const juce::Point<float> n4 = nodes[3];
    const juce::Point<float> n5 = nodes[4];
    const float dx = std::abs(n5.x - n4.x);
    const float dy = std::abs(n5.y - n4.y);
    const juce::Point<float> control(n4.x + 0.3f * dx, n5.y < n4.y ? n4.y - 0.92f * dy : n4.y + 0.92f * dy);
    line.quadraticTo(control, n5);
    fill.quadraticTo(control, n5);
    fill.lineTo(static_cast<float>(w), n5.y);

    ALookAndFeel::Instance().StrokePathWithGlow(g, line, 0.007f * height, 0.03f * height, mLineColour);
    fill.lineTo(static_cast<float>(w), height);
    fill.closeSubPath();
    g.setGradientFill(juce::ColourGradient(mLineColour.withAlpha(static_cast<juce::uint8>(0x21)), 0.0f, 0.0f,
                                           mLineColour.withAlpha(static_cast<juce::uint8>(0)), 0.0f, height, false));
    g.fillPath(fill);

    const int d = mHandleSize;
    for (const juce::Point<float>& node : nodes)
    {
        const int hx = static_cast<int>(node.x) - d / 2;
        const int hy = static_cast<int>(node.y) - d / 2;
        g.setColour(mLineColour);
        g.drawEllipse(static_cast<float>(hx), static_cast<float>(hy), static_cast<float>(d), static_cast<float>(d),
                      0.005f * height);
        g.setColour(mLineColour.withAlpha(static_cast<juce::uint8>(0x7F)));
        g.fillEllipse(static_cast<float>(hx + 1), static_cast<float>(hy + 1), static_cast<float>(d - 2),
                      static_cast<float>(d - 2));
    }
}

} // namespace Velquin::JuceVelquinLib
