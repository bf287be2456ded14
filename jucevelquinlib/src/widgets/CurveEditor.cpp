/*
 * Lets the mouse reshape a curve held as a list of floats in a parameter. A press stores its
 * position, each drag step sorts the range and runs ApplyTool, and the release merges the preview
 * into the curve and sends it. UpdateViewFromModel then reads the curve back, rebuilds the paths
 * and records an undo state, so the parameter stays the one source of what is shown. The flags
 * mPreviewActive, mPenActive and mUndoRedoActive tell that shared update which part of the work is
 * going on.
 */
#include "jucevelquinlib/src/widgets/CurveEditor.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/ALookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

CurveEditor::CurveEditor(const std::string& name, const std::vector<std::int32_t>& ids,
                         const std::vector<std::string>& roles, juce::Colour colour, float glowSize, float alphaValue,
                         IParameterControllerGenerator* generator)
    : CurveSmallView(name, ids, roles, colour, generator), mGlowSize(glowSize), mAlphaValue(alphaValue),
      mGestures(*this, *this)
{
    RegisterSlot<void(int)>("SetActive", [this](int tool) { mTool = tool; });
    RegisterSlot<void()>("Undo", [this] { GuardedCall(*this, "Undo", [this] { Undo(); }); });
    RegisterSlot<void()>("Redo", [this] { GuardedCall(*this, "Redo", [this] { Redo(); }); });
}

CurveEditor::~CurveEditor()
{
    // Closes open gestures while the object is still whole, since mGestures was given references
    // to it.
    mGestures.CloseAll();
}

void CurveEditor::OnParamIdChanging(std::size_t)
{
    mGestures.CloseAll();
}

void CurveEditor::UpdateAfterChildrenLoading()
{
    CurveSmallView::UpdateAfterChildrenLoading();
}

// Maps pixels to -1..1 with y pointing up: in a 200 by 100 view the point (150, 25) becomes (0.5,
// 0.5). An empty view gives the centre, which avoids a division by zero.
CurveEditor::Position CurveEditor::MapPosition(juce::Point<float> p) const
{
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    if (W <= 0.0f || H <= 0.0f)
        return {0.0f, 0.0f};
    return {std::clamp(2.0f * p.x / W - 1.0f, -1.0f, 1.0f), std::clamp(1.0f - 2.0f * p.y / H, -1.0f, 1.0f)};
}

void CurveEditor::SendCurve(const std::vector<float>& curve)
{
    // The size is in bytes, not in values.
    mGestures.WriteData(static_cast<std::int32_t>(mCurveParamId), curve.data(), curve.size() * sizeof(float));
}

void CurveEditor::ClearPress()
{
    // Equal range ends make both indices the same, so RebuildEditorPaths draws the whole curve
    // from the parameter and a release copies nothing from the preview.
    mRangeStart = mRangeEnd = mPressPosition = Position{0.0f, 0.0f};
    mPreviewActive = false;
    mPenActive = false;
}

// ---- Paths ----

bool CurveEditor::RebuildEditorPaths()
{
    // The range splits the drawing: with n = 8, a = 2 and b = 5 the curve gives points 0 to 2, the
    // preview 3 to 5 and the curve again 6 and 7. Index a itself belongs to the curve, which
    // mouseUp follows when it merges.
    const std::int32_t a = IndexOf(mRangeStart.first);
    const std::int32_t b = IndexOf(mRangeEnd.first);
    mCurvePath.clear();
    mAreaPath.clear();
    mPreviewPath.clear();
    const std::vector<float> curve = ReadCurve();
    if (curve.empty())
        return false;
    const std::int32_t n = mValueCount;
    mPreview.resize(static_cast<std::size_t>(n), 0.0f);
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const float middle = static_cast<float>(getHeight() / 2);
    auto x = [W, n](std::int32_t i) { return static_cast<float>(i) * W / static_cast<float>(n); };
    float lastY = static_cast<float>(CurveValueToY(0.0f, H));
    mCurvePath.startNewSubPath(0.0f, lastY);
    // The area starts and ends on the middle line, so its fill lies between that line and the
    // curve, with the preview as part of its edge.
    mAreaPath.startNewSubPath(0.0f, middle);
    for (std::int32_t k = 0; k <= a && k < n; ++k)
    {
        lastY = QuantizedY(curve, k);
        mCurvePath.lineTo(x(k), lastY);
        mAreaPath.lineTo(x(k), lastY);
    }
    mPreviewPath.startNewSubPath(x(a), lastY);
    if (mPreviewActive)
        for (std::int32_t k = std::max(a + 1, 0); k <= b && k < n; ++k)
        {
            lastY = QuantizedY(mPreview, k);
            mPreviewPath.lineTo(x(k), lastY);
            mAreaPath.lineTo(x(k), lastY);
        }
    // Starts again at the last preview point, so the second part of the curve joins the preview
    // without a gap.
    mCurvePath.startNewSubPath(x(b), lastY);
    for (std::int32_t k = b + 1; k < n; ++k)
    {
        const float y = QuantizedY(curve, k);
        mCurvePath.lineTo(x(k), y);
        mAreaPath.lineTo(x(k), y);
    }
    mAreaPath.lineTo(W, middle);
    return true;
}

void CurveEditor::UpdateViewFromModel(std::int32_t)
{
    try
    {
        if (!mLoaded)
            return;
        // Comes before the paths, which are built from quantized values.
        UpdateQuantization();
        // The trails are drawn on the curve: without a valid one there are none.
        if (RebuildEditorPaths())
            UpdateRemanence();
        else
        {
            mRemanencePaths.clear();
            mRemanenceDotsPath.clear();
        }
        // A pen stroke becomes one undo state, pushed at release, and not one for each drag step.
        // A state restored by undo or redo must not count as a new edit, since a push would clear
        // the redo history.
        if (!mPenActive && !mUndoRedoActive)
            PushUndoState();
        mUndoRedoActive = false;
        repaint();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": parameter update ignored: ", e.what());
    }
}

void CurveEditor::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    if (!mLoaded)
        return;
    UpdateQuantization();
    // The paths are in pixels, so a new size needs new ones; the curve is the same, so no undo
    // state is pushed.
    if (RebuildEditorPaths())
        UpdateRemanence();
}

// ---- Tools ----

void CurveEditor::DrawLineInto(std::vector<float>& values, float x1, float y1, float x2, float y2) const
{
    if (x1 == x2)
        return;
    // Orders the ends from left to right, so that a stroke to the left fills the same indices.
    const bool firstLeft = x1 < x2;
    const float xL = firstLeft ? x1 : x2;
    const float xR = firstLeft ? x2 : x1;
    const float yL = firstLeft ? y1 : y2;
    const float yR = firstLeft ? y2 : y1;
    const std::int32_t L = IndexOf(xL);
    const std::int32_t R = IndexOf(xR);
    // The length in indices. With mHalfRange 4, a line from (-1, 0) to (0, 1) is 4 long and rises
    // 0.25 at each index.
    const float distance = (xR + 1.0f) * mHalfRange - (xL + 1.0f) * mHalfRange;
    if (!(distance > 0.0f))
        return;
    const float step = (yR - yL) / distance;
    float value = yL;
    for (std::int32_t i = std::max(L, 0); i <= R && i < static_cast<std::int32_t>(values.size()); ++i)
    {
        values[static_cast<std::size_t>(i)] = value;
        value += step;
    }
}

void CurveEditor::DrawSquareInto(std::vector<float>& values, float y, std::int32_t a, std::int32_t b) const
{
    // The first half gets -y and the second y: a = 2 and b = 6 give half = 4, so 2 and 3 are low
    // and 4 to 6 high. A single index gets y.
    const float half = static_cast<float>(a) + static_cast<float>(b - a) / 2.0f;
    for (std::int32_t i = std::max(a, 0); i <= b && i < static_cast<std::int32_t>(values.size()); ++i)
        values[static_cast<std::size_t>(i)] = static_cast<float>(i) >= half ? y : -y;
}

void CurveEditor::DrawExponentialInto(std::vector<float>& values, float y, std::int32_t a, std::int32_t b) const
{
    // The curve runs from 0 at a to exactly y at b; with k = 1 it has already reached about 0.62 y
    // halfway. k must not be 0, which would divide by zero.
    const float k = mCurvature;
    const float span = static_cast<float>(b - a);
    for (std::int32_t i = std::max(a, 0); i <= b && i < static_cast<std::int32_t>(values.size()); ++i)
    {
        // A range of one index has no length: it starts, so it is 0.
        const float t = span > 0.0f ? static_cast<float>(i - a) / span : 0.0f;
        values[static_cast<std::size_t>(i)] = (1.0f - std::exp(-k * t)) / (1.0f - std::exp(-k)) * y;
    }
}

void CurveEditor::ApplyTool(float x, float y)
{
    const std::int32_t a = IndexOf(mRangeStart.first);
    const std::int32_t b = IndexOf(mRangeEnd.first);
    const auto n = static_cast<std::int32_t>(mValueCount);
    mPreview.resize(static_cast<std::size_t>(std::max(0, n)), 0.0f);
    // Visits the indices in rising order and clips them to the list; sine and noise rely on that
    // order, as each call advances their phase or seed.
    auto preview = [&](const std::function<void(std::int32_t)>& write) {
        mPreviewActive = true;
        for (std::int32_t i = std::max(a, 0); i <= b && i < n; ++i)
            write(i);
    };
    switch (mTool)
    {
    case kPen:
    case kFlatten:
    {
        const bool pen = mTool == kPen;
        // These tools write the curve directly, so the range is emptied: no part is then drawn
        // from the preview, and the release has nothing to merge.
        mRangeStart = mRangeEnd = Position{0.0f, 0.0f};
        std::vector<float> curve = ReadCurve();
        if (curve.empty())
            return;
        DrawLineInto(curve, mLastPosition.first, pen ? mLastPosition.second : 0.0f, x, pen ? y : 0.0f);
        // The next drag step starts its line here, which joins the steps into one stroke.
        mLastPosition = {x, y};
        // The flattened curve goes out with each step too: the view and the undo history read it back.
        SendCurve(curve);
        mPenActive = pen;
        return;
    }
    case kLine:
        mPreviewActive = true;
        DrawLineInto(mPreview, mRangeStart.first, mRangeStart.second, mRangeEnd.first, mRangeEnd.second);
        return;
    case kExponential:
    case kExponentialAlias:
        mPreviewActive = true;
        DrawExponentialInto(mPreview, y, a, b);
        return;
    case kSine:
    {
        // One full period over the range: with b - a = 4 the values are 0, y, 0, -y and 0. A
        // single index gets 0.
        const float step = b > a ? juce::MathConstants<float>::twoPi / static_cast<float>(b - a) : 0.0f;
        float phi = 0.0f;
        preview([&](std::int32_t i) {
            mPreview[static_cast<std::size_t>(i)] = std::sin(phi) * y;
            phi += step;
        });
        return;
    }
    case kNoise:
    {
        const std::vector<float> curve = ReadCurve();
        if (curve.empty())
            return;
        preview([&](std::int32_t i) {
            // Adds noise of at most about 0.215 y to the curve, as the seed covers the whole
            // 32-bit range. Seed 0 adds nothing; the next one, 907633515, adds about 0.09 y.
            mPreview[static_cast<std::size_t>(i)] =
                curve[static_cast<std::size_t>(i)] + static_cast<float>(mNoiseSeed) * 1e-10f * y;
            // Multiplies as unsigned, where overflow wraps by definition; signed overflow would be
            // undefined. The seed lives on between steps, so each drag step draws new noise.
            mNoiseSeed = static_cast<std::int32_t>(static_cast<std::uint32_t>(mNoiseSeed) * 196314165u + 907633515u);
        });
        return;
    }
    case kSquare:
        mPreviewActive = true;
        DrawSquareInto(mPreview, y, a, b);
        return;
    default:
        return;
    }
}

// ---- Mouse ----

void CurveEditor::mouseDown(const juce::MouseEvent& e)
{
    GuardedCall(*this, "press", [&] {
        mLastPosition = mPressPosition = MapPosition(e.position);
        if (mTool == kExponentialAlias)
            mTool = kExponential;
        // No curve is written yet; what the drag steps write stays in one gesture until Release in
        // mouseUp.
        mGestures.Hold();
    });
}

void CurveEditor::mouseDrag(const juce::MouseEvent& e)
{
    GuardedCall(*this, "drag", [&] {
        if (!mDrawingEnabled || !IsCurveParamDataValid())
            return;
        const Position at = MapPosition(e.position);
        // Keeps the start left of the end, so dragging to the left works like dragging to the
        // right.
        const bool pressFirst = mPressPosition.first <= at.first;
        mRangeStart = pressFirst ? mPressPosition : at;
        mRangeEnd = pressFirst ? at : mPressPosition;
        ApplyTool(at.first, at.second);
        // Preview tools write no parameter, so the paths have to be rebuilt from here. The curve
        // is then unchanged, and PushUndoState drops it as a duplicate.
        UpdateViewFromModel(static_cast<std::int32_t>(mCurveParamId));
        repaint();
    });
}

void CurveEditor::mouseUp(const juce::MouseEvent&)
{
    GuardedCall(*this, "release", [&] {
        // Whatever happened since the press, its gesture closes here.
        struct CloseAtExit
        {
            EditGestures& gestures;
            ~CloseAtExit() { gestures.Release(); }
        } close{mGestures};
        std::vector<float> curve = mDrawingEnabled ? ReadCurve() : std::vector<float>();
        if (curve.empty())
        {
            ClearPress();
            RebuildEditorPaths();
            repaint();
            return;
        }
        // Read before ClearPress empties the range. After a click without a drag a equals b, and
        // the curve goes back as it was read.
        const std::int32_t a = IndexOf(mRangeStart.first);
        const std::int32_t b = IndexOf(mRangeEnd.first);
        for (std::int32_t i = std::max(a + 1, 0); i <= b && i < static_cast<std::int32_t>(curve.size()) &&
                                                  i < static_cast<std::int32_t>(mPreview.size());
             ++i)
            curve[static_cast<std::size_t>(i)] = mPreview[static_cast<std::size_t>(i)];
        ClearPress();
        SendCurve(curve);
        PushUndoState();
        UpdateViewFromModel(static_cast<std::int32_t>(mCurveParamId));
    });
}

// ---- Undo and redo ----

void CurveEditor::PushUndoState()
{
    std::vector<float> curve = ReadCurve();
    if (curve.empty())
        return;
    // One edit can arrive here twice, from mouseUp and from the view update, but is stored once;
    // the early return also keeps the redo states.
    if (!mUndoStates.empty() && mUndoStates.back() == curve)
        return;
    mUndoStates.push_back(std::move(curve));
    mRedoStates.clear();
}

void CurveEditor::Undo()
{
    // The last state is the current one, so undo needs two. A state whose size differs from the
    // present value count is not written, and both histories stay as they are.
    if (mUndoStates.size() < 2 || !IsCurveParamDataValid() ||
        mUndoStates[mUndoStates.size() - 2].size() != static_cast<std::size_t>(mValueCount))
        return;
    mUndoRedoActive = true;
    std::vector<float> taken = std::move(mUndoStates.back());
    // Removed before the write, so a view update finds the restored curve as the last state. With
    // A, B, C the undo sends B and moves C to the redo list.
    mUndoStates.pop_back();
    {
        EditGestures::OneOff oneOff(mGestures);
        SendCurve(mUndoStates.back());
    }
    mRedoStates.push_back(std::move(taken));
    UpdateViewFromModel(static_cast<std::int32_t>(mCurveParamId));
}

void CurveEditor::Redo()
{
    if (mRedoStates.empty() || !IsCurveParamDataValid() ||
        mRedoStates.back().size() != static_cast<std::size_t>(mValueCount))
        return;
    mUndoRedoActive = true;
    std::vector<float> state = std::move(mRedoStates.back());
    mRedoStates.pop_back();
    {
        EditGestures::OneOff oneOff(mGestures);
        SendCurve(state);
    }
    // Pushed before the view update, which then sees a duplicate and leaves the remaining redo
    // states alone.
    mUndoStates.push_back(std::move(state));
    UpdateViewFromModel(static_cast<std::int32_t>(mCurveParamId));
}

// ---- Drawing ----

void CurveEditor::Draw(juce::Graphics& g)
{
    const float a = Scale();
    // A disabled editor shows only the faint curve and its area, with alpha 12 of 255 and no glow,
    // preview or trails.
    if (!isEnabled())
    {
        g.setColour(mColour.withAlpha(static_cast<juce::uint8>(12)));
        g.strokePath(mCurvePath, juce::PathStrokeType(6.0f * a));
        g.fillPath(mAreaPath);
        return;
    }
    ALookAndFeel& look = ALookAndFeel::Instance();
    look.StrokePathWithGlow(g, mCurvePath, 3.0f * a, mGlowSize * 50.0f * a, mColour);
    g.setColour(mColour.withAlpha(AlphaByte(mAlphaValue * 0.3f)));
    g.fillPath(mAreaPath);
    look.StrokePathWithGlow(g, mPreviewPath, 3.0f * a, mGlowSize * 50.0f * a, mPreviewColour);
    g.setColour(mLightColour);
    g.fillPath(mRemanenceDotsPath);
    look.StrokePathWithGlow(g, mRemanenceDotsPath, 3.0f * a, mGlowSize * 50.0f * a, mLightColour);
    StrokeRemanence(g, 6.0f * a);
}

} // namespace Velquin::JuceVelquinLib
