/*
 * Draws a five-node envelope and turns drags of its nodes into parameter writes. ReadNode copies
 * parameter values into cached times and levels and derives the nodes' x positions from them;
 * Draw, GetNode and FindHandle take the nodes from that cache, so it must be refreshed after a
 * parameter changes. FindHandle notes the pressed node's time and level, and DragTo offsets those
 * noted values, writes the result and reads the node back.
 */
#include "jucevelquinlib/src/widgets/EnvelopeEditor.h"

#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>
#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// The parameters a node's drag writes (level only for node 1), by node 1..5.
constexpr int kTimeParam[] = {-1, 1, 3, 5, 7};
// Both tables are indexed by node - 1: node 3 writes time 3 and level 4, the same pair ReadNode
// reads for it.
constexpr int kLevelParam[] = {0, 2, 4, 6, 8};

} // namespace

EnvelopeEditor* EnvelopeEditor::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    ModelSpaceNode read = ReadModelSpaceNode(node, name, context, kParamCount, "envelopeeditor");
    // Held by unique_ptr while the attributes are read, so an exception from a malformed one frees
    // the editor; the caller owns it after release().
    auto editor = std::make_unique<EnvelopeEditor>(name, context.mBuilder, read.ids);
    if (const XmlAttribute* locked = UIBuilderUtils::GetAttribute("y5-locked", node, read.style))
        editor->mLevel5Locked = GetBoolAttribute(locked, name);
    if (const XmlAttribute* colour = UIBuilderUtils::GetAttribute("line-color", node, read.style))
        editor->mLineColour = AColour::GetColourFromAttribute(colour, context);
    editor->mPrecision = read.precision;
    editor->mFineTunePrecision = read.fineTunePrecision;
    RegisterParamTooltip(editor.get(), *editor, context.mParamTooltipManager, read.parameters);
    return editor.release();
}

EnvelopeEditor::EnvelopeEditor(const std::string& name, IParameterControllerGenerator* generator,
                               const std::vector<std::int32_t>& ids)
    : ModelSpaceEditor(name, generator, ids, kParamCount, kSpace)
{
    // Called here because a virtual call made while the base class is being constructed cannot
    // reach this override.
    ReadAll();
    repaint();
}

EnvelopeEditor::~EnvelopeEditor() = default;

juce::Point<float> EnvelopeEditor::GetNode(int n) const
{
    // Out-of-range numbers are clamped: 0 gives node 1 and 9 gives node 5.
    const std::size_t i = static_cast<std::size_t>(std::clamp(n, 1, 5) - 1);
    return {mNodeX[i], mLevels[i]};
}

void EnvelopeEditor::ReadAll()
{
    for (int n = 1; n <= 5; ++n)
        ReadNode(n);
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
        // The switch is read before the time because it picks the parameter the last time comes
        // from. The cast truncates, so 0.99 counts as off.
        mSwitch = static_cast<std::int32_t>(Value(10)) == 1 ? 1 : 0;
        mTimes[3] = Value(mSwitch == 1 ? 9 : 7);
        mLevels[4] = Value(8);
        break;
    default: break;
    }
    // Each time is the distance from the node before, so one change moves all later nodes and
    // every x is rebuilt whichever node was read. With all four times at 1 the nodes lie at 0, 1,
    // 2, 3 and 4.2, the extra 0.2 being the fixed sustain stretch.
    mNodeX[0] = 0.0f;
    mNodeX[1] = mTimes[0];
    mNodeX[2] = mTimes[0] + mTimes[1];
    mNodeX[3] = mNodeX[2] + mTimes[2];
    mSustainEndX = mNodeX[3] + kSustainStretch;
    mNodeX[4] = mSustainEndX + mTimes[3];
}

int EnvelopeEditor::FindHandle(juce::Point<float> model)
{
    std::vector<juce::Point<float>> nodes;
    for (std::size_t i = 0; i < mNodeX.size(); ++i)
        nodes.emplace_back(mNodeX[i], mLevels[i]);
    const int node = Nearest(nodes, model, 0.01f);
    if (node != -1)
    {
        // Nodes count from 1 and node 1 has no time, so node n's time is at n - 2 and its level at
        // n - 1.
        mPressTime = node == 1 ? 0.0f : mTimes[static_cast<std::size_t>(node - 2)];
        mPressLevel = mLevels[static_cast<std::size_t>(node - 1)];
    }
    return node;
}

void EnvelopeEditor::DragTo(juce::Point<float> model)
{
    // Offsets start from the values at the press, not the current ones, so the steps of a drag do
    // not accumulate.
    const float time = Moved(mPressTime, model.x - mPress.x);
    // A locked level 5 is written back at its press value; the node's time still follows the drag.
    const float level = mEdited == 5 && mLevel5Locked ? mPressLevel : Moved(mPressLevel, model.y - mPress.y);
    const std::size_t node = static_cast<std::size_t>(mEdited - 1);
    if (kTimeParam[node] >= 0)
        Write(static_cast<std::size_t>(kTimeParam[node]), time);
    Write(static_cast<std::size_t>(kLevelParam[node]), level);
    ReadNode(mEdited);
}

void EnvelopeEditor::UpdateChildrenBounds()
{
    mHandleSize = static_cast<std::int32_t>(static_cast<float>(getHeight()) * 0.05f);
    UpdateViewFromModel(-1);
}

void EnvelopeEditor::Draw(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const float height = static_cast<float>(h);
    const auto pixel = [this](float x, float y) { return ToPixel(x, y).toFloat(); };
    std::array<juce::Point<float>, 5> nodes;
    for (std::size_t i = 0; i < 5; ++i)
        nodes[i] = pixel(mNodeX[i], mLevels[i]);

    juce::Path line;
    juce::Path fill;
    line.startNewSubPath(nodes[0]);
    // The fill holds the first level out to the left edge, because model x 0 lies right of it: the
    // space starts at -0.05.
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
    // The control point sits 30% across and 92% of the way to node 5's height, so the curve moves
    // fast at first and then flattens. From (100, 50) to (200, 150) it is (130, 142).
    const juce::Point<float> control(n4.x + 0.3f * dx, n5.y < n4.y ? n4.y - 0.92f * dy : n4.y + 0.92f * dy);
    line.quadraticTo(control, n5);
    fill.quadraticTo(control, n5);
    fill.lineTo(static_cast<float>(w), n5.y);

    ALookAndFeel::Instance().StrokePathWithGlow(g, line, 0.007f * height, 0.03f * height, mLineColour);
    fill.lineTo(static_cast<float>(w), height);
    fill.closeSubPath();
    // withAlpha replaces the alpha, so the fade runs from 0x21 at the top to 0 at the bottom
    // whatever alpha the line colour has.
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
