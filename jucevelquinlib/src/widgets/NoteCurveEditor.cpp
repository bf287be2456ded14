/*
 * Keeps a curve in two forms, mModel as the stored block and the base's live points, and carries
 * changes between them and the parameters. Incoming data passes ReadBlock into mModel, after which
 * CreatePoints is called; an edit goes through SendPointsFrom, which packs the live points into a
 * block, replaces mModel and writes the parameters. ReadAttributes has to run before either path,
 * since it sets the data and processor ids. Note values take a path of their own:
 * UpdateViewFromModel marks a note, timerCallback fades it and Draw paints it under the curve.
 */
#include "jucevelquinlib/src/widgets/NoteCurveEditor.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// A played note starts at 20. In Draw that gives its centre column (5 * 20)^2 * 0.0001 = 1, full
// alpha, and the outermost columns 20^2 * 0.0001 = 0.04.
constexpr int kFadeTicks = 20;
constexpr int kFadeMs = 60;

} // namespace

NoteCurveEditor::NoteCurveEditor(const std::string& name, IParameterControllerGenerator* generator,
                                 const std::vector<std::int32_t>& ids)
    : IMultiPointEnvelopeEditor(name), IViewControlled(generator, ids, this), mIds(ids), mGestures(*this, *this)
{
    mBipolar = true;
    mConstrainedLastPoint = true;
    // The first 128 ids are the notes, in note order. Slots that a short list leaves at -1 match
    // no update, as UpdateViewFromModel returns early for -1.
    mNoteIds.fill(-1);
    for (std::size_t k = 0; k < mNoteIds.size() && k < ids.size(); ++k)
        mNoteIds[k] = ids[k];
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
}

NoteCurveEditor::~NoteCurveEditor()
{
    stopTimer();
    // Closed in this body because the IViewControlled base is still alive here; it is destroyed
    // afterwards.
    mGestures.CloseAll();
}

IParameterController* NoteCurveEditor::Controller(std::int32_t id)
{
    return FindBoundController(*this, id);
}

void NoteCurveEditor::OnParamIdChanging(std::size_t)
{
    mGestures.CloseAll();
}

void NoteCurveEditor::ReadAttributes(const ParametersAttributes& parameters, XmlNode* node, XmlBuildContext& context)
{
    // The base goes first: ReadBlock below checks the stored curve against the limits, max-points
    // among them.
    IMultiPointEnvelopeEditor::ReadAttributes(parameters, node, context);
    const XmlNode* style = UIBuilderUtils::GetStyleNode(UIBuilderUtils::GetAttribute("predefined-style", node, nullptr),
                                                        context.mPredefinedStyles, context.mStringConstants);
    mSendToProcessor = UIBuilderUtils::GetOptionalIntAttribute("send-to-processor", node, style, 1, context) > 0;
    // Ids 0 to 127 are notes, 128 is the curve block and 129 the note table, needed only when the
    // table is sent. The check must precede the indexing below.
    if (mIds.size() < (mSendToProcessor ? 130u : 129u))
        throw CException("Note curve editor - Wrong number of parameters", "jucevelquinlib/src/widgets/NoteCurveEditor",
                         384);
    mDataId = mIds[128];
    mProcessorId = mSendToProcessor ? mIds[129] : -1;
    if (IParameterController* data = Controller(mDataId))
    {
        // A new instance's parameter holds no curve yet: the editor starts from an empty model.
        const ParamDataBlock block = data->GetData();
        Block read;
        bool refused = false;
        if (block.size != 0)
            ReadBlock(block.data, block.size, read, refused);
        // A repaired block is taken as well; only a refused one leaves the model empty.
        if (block.size != 0 && !refused)
            mModel = read;
    }
}

// The return value and `refused` say different things: a repaired block is logged and returns
// false, yet `refused` stays false and `out` is usable. Callers decide by `refused` whether to
// take the block.
bool NoteCurveEditor::ReadBlock(const void* data, std::size_t size, Block& out, bool& refused) const
{
    const NoteCurveBlockResult result = ReadNoteCurveBlock(data, size, mMaxPoints, mMaxTension, out);
    refused = result == NoteCurveBlockResult::kRefused;
    if (result == NoteCurveBlockResult::kAccepted)
        return true;
    VLOG(LogChannel::kPreset, CLog::kError, "Note curve editor : corrupted preset data");
    return false;
}

bool NoteCurveEditor::ConsumeGuiData(const void* data, std::size_t size)
{
    Block read;
    bool refused = false;
    const bool ok = ReadBlock(data, size, read, refused);
    if (refused)
        return false;
    // The model is replaced before CreatePoints, because the point getters answer from mModel.
    mModel = read;
    CreatePoints(false);
    return ok;
}

int NoteCurveEditor::GetNbPoints()
{
    return static_cast<int>(std::min<std::uint32_t>(mModel.count, kMaxCurvePoints));
}

float NoteCurveEditor::GetPointX(int index)
{
    return index >= 0 && index < kMaxCurvePoints ? mModel.x[index] : 0.0f;
}

float NoteCurveEditor::GetPointY(int index)
{
    return index >= 0 && index < kMaxCurvePoints ? mModel.y[index] : 0.0f;
}

float NoteCurveEditor::GetSegmentTension(int index)
{
    if (mMaxTension == 0.0f || index < 0 || index >= kMaxCurvePoints - 1)
        return 0.0f;
    // Maps -mMaxTension..mMaxTension to 0..1, with a straight segment at 0.5. For a maximum of 10,
    // a curvature of 5 gives 15 / 20 = 0.75; SendPointsFrom inverts it as 10 * (2 * 0.75 - 1) = 5.
    return (mModel.curvature[index] + mMaxTension) / (2.0f * mMaxTension);
}

float NoteCurveEditor::PixelToX(int px, int)
{
    return getWidth() > 0 ? static_cast<float>(px) / static_cast<float>(getWidth()) : 0.0f;
}

float NoteCurveEditor::PixelToY(int py)
{
    const int P = PointSize();
    const int span = getHeight() - P;
    // Y is inset by half a point at both edges, so that whole handles fit; x is not. With height
    // 210 and point size 10, pixel 105 gives 100 / 200 = 0.5, and YToPixel leads back to 105.
    return span <= 0 ? 0.0f : static_cast<float>(py - P / 2) / static_cast<float>(span);
}

int NoteCurveEditor::XToPixel(int index)
{
    if (index < 0 || index >= mN)
        return 0;
    return static_cast<int>(static_cast<float>(getWidth()) * mX[static_cast<std::size_t>(index)]);
}

int NoteCurveEditor::YToPixel(int index)
{
    if (index < 0 || index >= mN)
        return 0;
    const int P = PointSize();
    return static_cast<int>(static_cast<float>(P / 2) + static_cast<float>(getHeight() - P) * mY[static_cast<std::size_t>(index)]);
}

void NoteCurveEditor::SendPoint(int)
{
    // The curve is a single parameter, so a change to one point or segment rewrites the whole
    // block and the index plays no part.
    SendPointsFrom(0);
}

void NoteCurveEditor::SendSegmentTension(int)
{
    SendPointsFrom(0);
}

void NoteCurveEditor::SendPointsFrom(int)
{
    // A fresh block keeps the slots past the last point at 0.
    Block block;
    block.count = static_cast<std::uint32_t>(mN);
    for (int i = 0; i < mN && i < kMaxCurvePoints; ++i)
    {
        const auto slot = static_cast<std::size_t>(i);
        block.x[i] = mX[slot];
        block.y[i] = mY[slot];
        if (i < mN - 1 && i < kMaxCurvePoints - 1)
            block.curvature[i] = mMaxTension * (2.0f * mTension[slot] - 1.0f);
    }
    // Set before the writes, so the getters already give the new curve while these run.
    mModel = block;
    mGestures.WriteData(mDataId, &block, kBlockSize);
    if (mN >= 2 && mSendToProcessor)
    {
        // Starts at zero because ComputeNoteTable leaves notes to the right of the last point
        // unwritten.
        std::array<float, kNotes> table{};
        ComputeNoteTable(table.data());
        mGestures.WriteData(mProcessorId, table.data(), kTableSize);
    }
}

// Samples the curve in pixel space, from the centres of the live points, so the component needs a
// height and at least two points; otherwise `table` is left as it came.
void NoteCurveEditor::ComputeNoteTable(float* table)
{
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    if (mN < 2 || H <= 0.0f)
        return;
    int segment = 0;
    for (int k = 0; k < kNotes; ++k)
    {
        // Truncated to a whole pixel like the point centres, so that the two compare exactly:
        // width 300 and note 64 give 151.
        const auto xk = static_cast<float>(static_cast<int>(W * static_cast<float>(k) * (1.0f / 127.0f)));
        // Note positions never decrease, so the segment only moves forward. Skipping every point
        // at or left of xk also passes points that share an x, which leaves b.x > xk and keeps the
        // division below from being by zero.
        while (segment < mN - 1 && static_cast<float>(GetPointCentre(segment + 1).x) <= xk)
            ++segment;
        float e = 0.0f;
        if (segment >= mN - 1)
        {
            const juce::Point<float> last = GetPointCentre(mN - 1).toFloat();
            if (xk != last.x)
                continue;
            e = last.y;
        }
        else
        {
            const juce::Point<float> a = GetPointCentre(segment).toFloat();
            const juce::Point<float> b = GetPointCentre(segment + 1).toFloat();
            // Only possible in the first segment: the note lies left of the first point and gets
            // the top value.
            if (a.x > xk)
            {
                table[k] = 1.0f;
                continue;
            }
            const float c = Curvature(segment);
            // The exponential runs from a.y to b.y for either sign of c. With c = 2, halfway
            // along, expm1(1) / expm1(2) is about 0.27 of the way. c = 0 would be 0 / 0, hence the
            // straight line.
            e = c == 0.0f ? a.y + (b.y - a.y) * (xk - a.x) / (b.x - a.x)
                          : a.y + std::expm1(c * (xk - a.x) / (b.x - a.x)) * (b.y - a.y) / std::expm1(c);
        }
        // Pixels count down from the top while the table counts up: e = 50 at height 200 gives
        // 0.75.
        table[k] = 1.0f - e / H;
    }
}

void NoteCurveEditor::EmitPointMoved(int index)
{
    if (index >= mN)
        return;
    // The segment before the point ends at it, so placing starts one earlier, or at 0 for the
    // first point.
    PlaceAllSegmentsFrom(std::max(index - 1, 0));
    mPointMoved(index);
}

void NoteCurveEditor::OnPointDragged(DraggablePoint* point, int index, const juce::Point<int>& centre,
                                     const juce::MouseEvent& e)
{
    IMultiPointEnvelopeEditor::OnPointDragged(point, index, centre, e);
    try
    {
        // Follows the base call, which handles the drag first; a failing write is logged here and
        // does not leave the mouse callback.
        SendPointsFrom(0);
    }
    catch (const std::exception& ex)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": drag write failed: ", ex.what());
    }
}

void NoteCurveEditor::UpdateViewFromModel(std::int32_t paramId)
{
    try
    {
        // -1 is also the value of an unset mProcessorId and of unfilled note slots, so it must not
        // reach the comparisons below.
        if (paramId == -1)
            return;
        if (paramId == mDataId)
        {
            if (IParameterController* data = Controller(mDataId))
            {
                const ParamDataBlock block = data->GetData();
                // An empty block is refused as too short, which keeps the current curve.
                ConsumeGuiData(block.data, block.size);
            }
            return;
        }
        // The note table is only written by this editor, never read back.
        if (paramId == mProcessorId)
            return;
        const auto found = std::find(mNoteIds.begin(), mNoteIds.end(), paramId);
        if (found == mNoteIds.end())
            return;
        const auto k = static_cast<std::size_t>(found - mNoteIds.begin());
        IParameterController* note = Controller(paramId);
        const float v = note != nullptr ? note->GetValue() : 0.0f;
        // A value of 0 does not clear the mark: the glow fades out from the last level instead of
        // stopping at once.
        if (v == 0.0f)
            return;
        // The bar follows the note's value (its velocity); the glow rises over it.
        mNoteLevel[k] = static_cast<std::int32_t>(static_cast<float>(getHeight()) * std::clamp(v, 0.0f, 1.0f));
        mNoteActivity[k] = kFadeTicks;
        if (!isTimerRunning())
            startTimer(kFadeMs);
        repaint();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": parameter update ignored: ", e.what());
    }
}

void NoteCurveEditor::timerCallback()
{
    if (!FadeMarks(mNoteActivity.data(), mNoteActivity.size(), kFadeTicks))
        stopTimer();
    // Also repaints on the tick that stops the timer, so the last trace of the glow is wiped.
    repaint();
}

void NoteCurveEditor::Draw(juce::Graphics& g)
{
    const int W = getWidth();
    const int H = getHeight();
    const juce::Colour grid =
        mSegmentColour.withAlpha(static_cast<juce::uint8>(std::min(255, juce::roundToInt(mSegmentColour.getAlpha() * 0.5f))));
    const juce::Font font = GetFont().withHeight(static_cast<float>(H) * 0.05f);
    const int side = static_cast<int>(static_cast<float>(H) * 0.083f);
    for (int d = -2; d <= 8; ++d)
    {
        // Octave d begins at note 12 * (d + 2), so C3 is note 60. The line at note 0 is left out,
        // as it would lie on the left edge.
        const int n = 12 * (d + 2);
        const int x = static_cast<int>(static_cast<float>(n) * static_cast<float>(W) * (1.0f / 127.0f));
        if (n != 0)
        {
            g.setColour(grid);
            for (int y = 0; y < H; y += 2)
                g.fillRect(x, y, 1, 1);
        }
        g.setColour(GetTextColour());
        g.setFont(font);
        g.drawText("C" + juce::String(d), static_cast<int>(static_cast<float>(W) * 0.01f + static_cast<float>(x)),
                   static_cast<int>(static_cast<float>(H) * 0.87f), side, side, juce::Justification::bottomLeft, false);
    }
    for (int k = 0; k < kNotes; ++k)
    {
        const float a = static_cast<float>(mNoteActivity[static_cast<std::size_t>(k)]);
        if (a <= 0.0f)
            continue;
        const int x = static_cast<int>(static_cast<float>(k) * static_cast<float>(W) * (1.0f / 127.0f));
        // The level was stored in pixels when the note arrived, so it keeps that height after a
        // resize until the next value. Below `top` the column is even; above it the colour thins
        // out to nothing at the upper edge.
        const float top = static_cast<float>(H - mNoteLevel[static_cast<std::size_t>(k)]) + 0.5f;
        for (int j = -4; j <= 4; ++j)
        {
            const float strength = static_cast<float>(5 - std::abs(j)) * a;
            const juce::Colour colour = mSegmentColour.withAlpha(AlphaByte(strength * strength * 0.0001f));
            const float px = static_cast<float>(x + j);
            if (top < static_cast<float>(H))
            {
                g.setColour(colour);
                g.fillRect(px, top, 1.0f, static_cast<float>(H) - top);
            }
            if (top > 0.0f)
            {
                g.setGradientFill(juce::ColourGradient(colour, px, top, colour.withAlpha(static_cast<juce::uint8>(0)),
                                                       px, 0.0f, false));
                g.fillRect(px, 0.0f, 1.0f, top);
            }
        }
    }
    // Last, so the curve and its points lie over the grid and the glow.
    IMultiPointEnvelopeEditor::Draw(g);
}

} // namespace Velquin::JuceVelquinLib
