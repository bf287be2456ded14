/*
 * Shows and edits the start, end and loop markers of a sample as an overlay drawn with OpenGL.
 * Positions are fractions of the sample from 0 to 1; the zoom window turns them into pixels for
 * drawing and hit tests, and a drag goes the other way. Hovering chooses the marker that a drag or
 * double click then changes, and the corrected values go out through the edit gestures. Changes
 * from the parameters come in through UpdateViewFromModel, which corrects and writes back only
 * while mUpdateLocked is clear. The marker triangles are cached in pixels, so a change of
 * position, zoom, height ratio or bounds has to rebuild them.
 */
#include "jucevelquinlib/src/widgets/SampleMarker.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/OpenGLRenderContext.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;
using namespace juce::gl;

// The index of a name is its role, and the first four roles double as marker indexes into
// mPositions, mTriangles and mColours. Reordering the list would bind parameters to the wrong
// markers.
const std::array<const char*, SampleMarker::kRoleCount> SampleMarker::kRoleNames = {
    "Sample Start", "Sample End", "Loop Start", "Loop End", "Loop Active", "Tune Position", "Feedback"};

namespace {

// min(max(v, lo), hi), then kept within 0..1: a gap wider than the room left never moves a marker outside.
float Bounded(float v, float lo, float hi)
{
    // The upper limit is applied after the lower one and so wins when the two cross: v 0.5 with lo
    // 0 and hi -0.1 gives -0.1, which the last clamp raises to 0.
    return std::clamp(std::min(std::max(v, lo), hi), 0.0f, 1.0f);
}

void GLColour(juce::Colour colour)
{
    glColor4f(static_cast<float>(colour.getRed()) / 255.0f, static_cast<float>(colour.getGreen()) / 255.0f,
              static_cast<float>(colour.getBlue()) / 255.0f, static_cast<float>(colour.getAlpha()) / 255.0f);
}

void FillRect(float x0, float y0, float x1, float y1)
{
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

} // namespace

// Builds the marker from its XML node and passes ownership to the caller. The unique_ptr frees the
// component if reading the attributes throws; release() comes only after that has succeeded.
SampleMarker* SampleMarker::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    if (parameters.ids.empty())
        VTHROW("Missing parameters for component '" + name + "' ");
    auto marker = std::make_unique<SampleMarker>(name, context.mBuilder, parameters.ids, parameters.names,
                                                 parameters.nameEntries);
    marker->ReadSampleMarkerAttributes(node, context);
    return marker.release();
}

// Binds each title that is a known role to the index of its parameter entry. Titles that match no
// role are skipped, and a role without a title stays unbound, which the other methods see as a
// negative entry.
SampleMarker::SampleMarker(const std::string& name, IParameterControllerGenerator* generator,
                           const std::vector<std::int32_t>& ids, const std::vector<std::string>& names,
                           const std::vector<std::size_t>& nameEntries)
    : SmartComponent(name), IViewControlled(generator, ids, this), mGestures(*this, *this)
{
    SetOpenGLRendered(true);
    setInterceptsMouseClicks(true, false);
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        // Without nameEntries, title i belongs to parameter i. Otherwise nameEntries[i] gives the
        // entry, so that list must be at least as long as names.
        const std::size_t entry = nameEntries.empty() ? i : nameEntries[i];
        if (entry >= ids.size())
            continue;
        const auto role = std::find(kRoleNames.begin(), kRoleNames.end(), names[i]);
        if (role != kRoleNames.end())
            mRoles[static_cast<std::size_t>(role - kRoleNames.begin())] = static_cast<std::int32_t>(entry);
    }
    RegisterSlots();
    BuildAllShapes();
}

SampleMarker::~SampleMarker()
{
    // The bindings are still there: what a cut drag holds open is closed on its own parameters.
    mGestures.CloseAll();
}

void SampleMarker::Guarded(const char* what, const std::function<void()>& body)
{
    GuardedCall(*this, what, body);
}

void SampleMarker::RegisterSlots()
{
    RegisterSlot<void(double, double)>("NewZoom", [this](double range, double offset) {
        Guarded("NewZoom", [&] { NewZoom(range, offset); });
    });
    // The id is a parameter id, not a marker index. The value goes through the same limits as a
    // parameter change, and it is written only if those limits altered it.
    RegisterSlot<void(int, float)>("MarkerChanged", [this](int id, float value) {
        Guarded("MarkerChanged", [&] {
            SetMarkerValue(id, value, false);
            repaint();
        });
    });
    RegisterSlot<void()>("TrimStartHover", [this] { SetHovered(kSampleStart); });
    RegisterSlot<void()>("TrimEndHover", [this] { SetHovered(kSampleEnd); });
    RegisterSlot<void()>("LoopStartHover", [this] { SetHovered(kLoopStart); });
    RegisterSlot<void()>("LoopEndHover", [this] { SetHovered(kLoopEnd); });
    RegisterSlot<void()>("NoHover", [this] { SetHovered(kNoMarker); });
    // While this is set, parameter changes still move the markers on screen, but
    // UpdateViewFromModel neither corrects them nor writes anything back.
    RegisterSlot<void(int)>("LockUpdate", [this](int locked) { mUpdateLocked = locked != 0; });
    RegisterSlot<void(int)>("SampleLength", [this](int samples) { SetSampleLength(samples); });
}

// Reads the look and the limits from the node or its predefined style; a colour or flag that is
// absent keeps its present value. The minimum loop width is only stored here: it becomes a gap
// when SetSampleLength next runs, so the attributes have to be read before the length arrives.
void SampleMarker::ReadSampleMarkerAttributes(XmlNode* node, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const auto attribute = [&](const char* name) { return UIBuilderUtils::GetAttribute(name, node, style); };
    // A width past the int range would not survive the truncation: it is held at the largest int.
    const double width = UIBuilderUtils::GetOptionalDoubleAttribute("min-loop-w", node, style, 0.0, context);
    mMinLoopWidth = static_cast<std::int32_t>(
        std::clamp(width, 0.0, static_cast<double>(std::numeric_limits<std::int32_t>::max())));
    mMarkerHeightRatio = UIBuilderUtils::GetOptionalFloatAttribute("marker-height-ratio", node, style, 0.15f, context);
    if (const XmlAttribute* colour = attribute("sample-marker-color"))
        mColours[kSampleStart] = mColours[kSampleEnd] = AColour::GetColourFromAttribute(colour, context);
    if (const XmlAttribute* colour = attribute("loop-marker-color"))
        mColours[kLoopStart] = mColours[kLoopEnd] = AColour::GetColourFromAttribute(colour, context);
    if (const XmlAttribute* fill = attribute("fill-outside-markers"))
        mFillOutside = GetBoolAttributeWithConstants(fill, "fill-outside-markers", context.mNumberConstants);
    if (const XmlAttribute* hide = attribute("hide-loop-markers-when-unactive"))
        mHideLoopWhenInactive =
            GetBoolAttributeWithConstants(hide, "hide-loop-markers-when-unactive", context.mNumberConstants);
    if (const XmlAttribute* colour = attribute("marker-hover-color"))
        mHoverColour = AColour::GetColourFromAttribute(colour, context);
    // The height ratio read above sets the size of the triangles, so the shapes built by the
    // constructor are out of date by now.
    BuildAllShapes();
}

// Index of the entry that holds this parameter id, or -1. Roles are stored as entry indexes, so an
// id has to pass through here before RoleOfEntry can be asked.
std::int32_t SampleMarker::EntryOf(std::int32_t paramId) const
{
    const std::vector<ParamControllerEntry>& entries = GetEntries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].paramId == paramId)
            return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t SampleMarker::RoleOfEntry(std::int32_t entry) const
{
    // Unbound roles hold -1 themselves: without this test, an entry of -1 would match the first
    // unbound role.
    if (entry < 0)
        return -1;
    for (std::size_t role = 0; role < kRoleCount; ++role)
        if (mRoles[role] == entry)
            return static_cast<std::int32_t>(role);
    return -1;
}

// Parameter id behind a role, or -1 when the role is unbound or out of range.
std::int32_t SampleMarker::RoleId(std::size_t role)
{
    const std::int32_t entry = role < kRoleCount ? mRoles[role] : -1;
    return entry < 0 ? -1 : GetEntries()[static_cast<std::size_t>(entry)].paramId;
}

void SampleMarker::Write(std::size_t role, float value)
{
    mGestures.WriteValue(RoleId(role), value);
}

// Pixel x of a sample position in the zoom window. With offset 0.25, range 0.5 and width 400,
// position 0.5 gives 0.25 / 0.5 x 400 = 200. Positions outside the window give an x below 0 or
// beyond the width.
float SampleMarker::ScreenX(float value) const
{
    return (value - mZoomOffset) / mZoomRange * static_cast<float>(getWidth());
}

// Rebuilds the handle of one marker in pixels; the same triangles are drawn and hit-tested. The
// sample markers have theirs at the top and the loop markers at the bottom, each pointing into its
// region. With height 100 and ratio 0.15, s is 15, so a sample start at x 40 gets the corners (40,
// 15), (55, 7.5) and (40, 0).
void SampleMarker::BuildMarkerShape(std::size_t marker)
{
    const float h = static_cast<float>(getHeight());
    const float s = mMarkerHeightRatio * h;
    const float x = ScreenX(mPositions[marker]);
    std::vector<Triangle>& triangles = mTriangles[marker];
    triangles.clear();
    switch (marker)
    {
    case kSampleStart:
        triangles.push_back({x, s, x + s, s / 2.0f, x, 0.0f});
        break;
    case kSampleEnd:
        triangles.push_back({x, s, x - s, s / 2.0f, x, 0.0f});
        break;
    case kLoopStart:
        triangles.push_back({x, h - s, x, h, x + s, h});
        break;
    default:
        triangles.push_back({x, h - s, x, h, x - s, h});
        break;
    }
}

void SampleMarker::BuildAllShapes()
{
    for (std::size_t marker = 0; marker < 4; ++marker)
        BuildMarkerShape(marker);
}

// Expresses the point as corner 0 plus u times the edge to corner 2 plus v times the edge to
// corner 1. It is inside when neither weight is negative and their sum is at most 1, so the edges
// count as inside. For the corners (0, 15), (15, 7.5), (0, 0) and the point (5, 7.5), u and v are
// both 1/3.
bool SampleMarker::InTriangle(const Triangle& t, float x, float y)
{
    const float v0x = t[4] - t[0], v0y = t[5] - t[1];
    const float v1x = t[2] - t[0], v1y = t[3] - t[1];
    const float v2x = x - t[0], v2y = y - t[1];
    const float d00 = v0x * v0x + v0y * v0y;
    const float d01 = v0x * v1x + v0y * v1y;
    const float d02 = v0x * v2x + v0y * v2y;
    const float d11 = v1x * v1x + v1y * v1y;
    const float d12 = v1x * v2x + v1y * v2y;
    const float denominator = d00 * d11 - d01 * d01;
    if (denominator == 0.0f)
        return false; // a flat triangle (no height) holds no point
    const float u = (d11 * d02 - d01 * d12) / denominator;
    const float v = (d00 * d12 - d01 * d02) / denominator;
    return u >= 0.0f && v >= 0.0f && u + v <= 1.0f;
}

// Lets other widgets highlight a marker through the hover slots. It sets the same field that tells
// a drag or double click which marker to change.
void SampleMarker::SetHovered(std::int32_t marker)
{
    mHovered = marker;
    repaint();
}

// Takes the visible part of the sample as a width and a left edge, both as fractions of its
// length. A refused window leaves the previous one in force.
void SampleMarker::NewZoom(double range, double offset)
{
    // A window of no width would put every marker at an infinite x.
    if (!(range > 0.0) || !std::isfinite(range) || !std::isfinite(offset))
    {
        VLOG(LogChannel::kGui, CLog::kWarning, getName().toStdString(), ": zoom window refused (range ", range,
             ", offset ", offset, ")");
        return;
    }
    mZoomRange = static_cast<float>(range);
    mZoomOffset = static_cast<float>(offset);
    BuildAllShapes();
    repaint();
}

// Turns the minimum loop width from samples into a fraction of the sample: 100 samples of 1000
// give a gap of 0.1. The gap is held at 1 when the sample is shorter than that width, and a length
// below 1 gives no gap, which also avoids dividing by zero.
void SampleMarker::SetSampleLength(std::int32_t samples)
{
    mMinGap = samples >= 1 ? std::min(static_cast<float>(mMinLoopWidth) / static_cast<float>(samples), 1.0f) : 0.0f;
}

// Finds the marker under the mouse in two passes: first the triangles, then the vertical lines.
// JUCE sends mouseDrag instead of mouseMove while a button is down, so the marker found here stays
// chosen during the drag.
void SampleMarker::mouseMove(const juce::MouseEvent& event)
{
    const float x = static_cast<float>(event.x);
    const float y = static_cast<float>(event.y);
    const float h = static_cast<float>(getHeight());
    const float s = mMarkerHeightRatio * h;
    std::int32_t hovered = kNoMarker;
    for (std::size_t marker = 0; marker < 4 && hovered == kNoMarker; ++marker)
        for (const Triangle& triangle : mTriangles[marker])
            if (InTriangle(triangle, x, y))
            {
                hovered = static_cast<std::int32_t>(marker);
                break;
            }
    if (hovered == kNoMarker)
    {
        // The upper half looks only at the sample markers and the lower half only at the loop
        // markers, so lines at the same x can still be told apart. Within a pair the first one
        // closer than s wins, not the nearest: with s 15, a loop start 10 pixels away is taken
        // before a loop end 2 pixels away.
        const std::size_t first = y <= h / 2.0f ? 0 : 2;
        for (std::size_t marker = first; marker < first + 2 && hovered == kNoMarker; ++marker)
            if (std::abs(ScreenX(mPositions[marker]) - x) < s)
                hovered = static_cast<std::int32_t>(marker);
    }
    mHovered = hovered;
    setMouseCursor(hovered == kNoMarker ? juce::MouseCursor::NormalCursor : juce::MouseCursor::LeftRightResizeCursor);
    repaint();
}

void SampleMarker::mouseExit(const juce::MouseEvent& event)
{
    SmartComponent::mouseExit(event);
    setMouseCursor(juce::MouseCursor::NormalCursor);
    mHovered = kNoMarker;
    repaint();
}

void SampleMarker::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    // The gesture is held only when the press lands on a marker; mouseUp releases it in either
    // case.
    if (mHovered >= kSampleStart && mHovered < kNoMarker)
        mGestures.Hold();
}

void SampleMarker::mouseUp(const juce::MouseEvent& event)
{
    mGestures.Release();
    SmartComponent::mouseUp(event);
}

void SampleMarker::OnShowingChanged(bool showing)
{
    // A component hidden in the middle of a drag may not get its mouseUp, so the held gesture is
    // released here.
    if (!showing)
        mGestures.Release();
    SmartComponent::OnShowingChanged(showing);
}

// Works out where the markers go when one is dragged to p, with g as the smallest gap. It changes
// only its own copy of the positions and reports in pushed which loop markers had to give way;
// mouseDrag stores and writes the result.
SampleMarker::Positions SampleMarker::Dragged(Positions q, std::int32_t marker, float p, float g,
                                              std::array<bool, 4>& pushed)
{
    pushed = {};
    switch (marker)
    {
    case kSampleStart:
        // The start stops one gap before the end, then pushes the loop ahead of it. With end 0.9,
        // loop 0.3 to 0.5, gap 0.1 and p 0.45, the start becomes 0.45 and the loop 0.45 to 0.55,
        // with both loop markers reported as pushed.
        q.start = Bounded(p, 0.0f, std::min(q.end - g, 1.0f));
        if (q.loopStart < q.start)
        {
            q.loopStart = q.start;
            pushed[kLoopStart] = true;
        }
        if (q.loopEnd < q.start + g)
        {
            q.loopEnd = std::min(q.start + g, 1.0f);
            pushed[kLoopEnd] = true;
        }
        break;
    case kSampleEnd:
        // Mirror case: with start 0.2, loop 0.3 to 0.5, gap 0.1 and p 0.35, the end becomes 0.35
        // and the loop is pushed back to 0.25 to 0.35.
        q.end = Bounded(p, std::max(q.start + g, 0.0f), 1.0f);
        if (q.loopStart > q.end - g)
        {
            q.loopStart = std::max(q.end - g, 0.0f);
            pushed[kLoopStart] = true;
        }
        if (q.loopEnd > q.end)
        {
            q.loopEnd = q.end;
            pushed[kLoopEnd] = true;
        }
        break;
    case kLoopStart:
        // The gap to the loop end is applied after the sample start and wins if both cannot hold.
        // SetMarkerValue applies these two limits in the opposite order.
        q.loopStart = std::clamp(std::min(std::max(q.start, p), std::max(q.loopEnd - g, 0.0f)), 0.0f, 1.0f);
        break;
    case kLoopEnd:
        q.loopEnd = std::clamp(std::max(std::min(p, q.end), std::min(q.loopStart + g, 1.0f)), 0.0f, 1.0f);
        break;
    default:
        break;
    }
    return q;
}

void SampleMarker::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    // Without a marker there is nothing to move, and a width of zero would be a division by zero
    // below.
    if (mHovered < kSampleStart || mHovered >= kNoMarker || getWidth() <= 0)
        return;
    Guarded("mouseDrag", [&] {
        // Inverse of ScreenX: x 200 of 400 with range 0.5 and offset 0.25 gives 0.5. The clamp
        // keeps a mouse beyond the edge of the component within the sample.
        const float p = std::clamp(static_cast<float>(event.x) / static_cast<float>(getWidth()) * mZoomRange + mZoomOffset,
                                   0.0f, 1.0f);
        std::array<bool, 4> pushed{};
        const Positions moved = Dragged(mPositions, mHovered, p, mMinGap, pushed);
        for (std::size_t loop = kLoopStart; loop <= kLoopEnd; ++loop)
            if (pushed[loop])
            {
                mPositions[loop] = moved[loop];
                Write(loop, moved[loop]);
                BuildMarkerShape(loop);
                // Remembers that the loop was pushed while it was switched off;
                // UpdateViewFromModel uses this when the loop is switched on again.
                mLoopMovedWhileInactive = !mLoopActive;
            }
        const auto marker = static_cast<std::size_t>(mHovered);
        mPositions[marker] = moved[marker];
        BuildMarkerShape(marker);
        Write(marker, moved[marker]);
        repaint();
    });
}

// Resets the marker under the mouse to its parameter's default, subject to the usual limits. The
// write is forced because an unchanged value only means that the default fits, not that the
// parameter already holds it.
void SampleMarker::mouseDoubleClick(const juce::MouseEvent& event)
{
    SmartComponent::mouseDoubleClick(event);
    if (mHovered < kSampleStart || mHovered >= kNoMarker)
        return;
    Guarded("mouseDoubleClick", [&] {
        const std::int32_t id = RoleId(static_cast<std::size_t>(mHovered));
        if (id != -1)
            SetMarkerValue(id, GetParamDefaultValue(id), true);
    });
}

// Applies a value to the marker of a parameter, keeps the markers in order and writes what had to
// be corrected. Unlike Dragged, it moves a loop marker only as far as the sample marker that
// passed it, without adding the gap. Ids with no entry are ignored, and roles that are not markers
// only cause a repaint.
void SampleMarker::SetMarkerValue(std::int32_t paramId, float v, bool forced)
{
    const std::int32_t entry = EntryOf(paramId);
    if (entry < 0)
        return;
    const std::int32_t role = RoleOfEntry(entry);
    const float g = mMinGap;
    Positions& q = mPositions;
    switch (role)
    {
    case kRoleSampleStart:
        // std::clamp needs a lower bound no greater than the upper one; the max with 0 ensures
        // this when the gap is wider than the end position. The min with 1 does the same for the
        // sample end.
        q.start = std::clamp(v, 0.0f, std::max(q.end - g, 0.0f));
        if (q.loopStart < q.start)
        {
            q.loopStart = q.start;
            Write(kRoleLoopStart, q.loopStart);
            BuildMarkerShape(kLoopStart);
        }
        if (q.loopEnd < q.start)
        {
            q.loopEnd = q.start;
            Write(kRoleLoopEnd, q.loopEnd);
            BuildMarkerShape(kLoopEnd);
        }
        break;
    case kRoleSampleEnd:
        q.end = std::clamp(v, std::min(q.start + g, 1.0f), 1.0f);
        if (q.loopEnd > q.end)
        {
            q.loopEnd = q.end;
            Write(kRoleLoopEnd, q.loopEnd);
            BuildMarkerShape(kLoopEnd);
        }
        if (q.end < q.loopStart)
        {
            q.loopStart = q.end;
            Write(kRoleLoopStart, q.loopStart);
            BuildMarkerShape(kLoopStart);
        }
        break;
    case kRoleLoopStart:
        // The sample start is applied last, so it wins over the gap to the loop end; the loop end
        // likewise puts the sample end above its gap.
        q.loopStart = std::max(q.start, std::min(v, q.loopEnd - g));
        break;
    case kRoleLoopEnd:
        q.loopEnd = std::min(q.end, std::max(v, q.loopStart + g));
        break;
    default:
        break;
    }
    if (role >= kRoleSampleStart && role <= kRoleLoopEnd)
    {
        const auto marker = static_cast<std::size_t>(role);
        BuildMarkerShape(marker);
        // An unforced v is taken to be what the parameter already holds, so only a corrected value
        // is written. With end 0.9 and gap 0.1, a start of 0.95 becomes 0.8 and is written, while
        // 0.5 passes unchanged and is not.
        if (forced || q[marker] != v)
            Write(marker, q[marker]);
    }
    repaint();
}

// Brings one parameter's value into the view. Loop activity, feedback and tune position are just
// stored, apart from the loop reset below; the markers also go through SetMarkerValue unless
// updates are locked.
void SampleMarker::UpdateViewFromModel(std::int32_t paramId)
{
    const std::int32_t entry = EntryOf(paramId);
    if (entry < 0)
        return;
    IParameterController* controller = GetEntries()[static_cast<std::size_t>(entry)].controller.get();
    if (controller == nullptr)
        return;
    const float value = controller->GetValue();
    const std::int32_t role = RoleOfEntry(entry);
    if (role == kRoleLoopActive)
    {
        const bool was = mLoopActive;
        mLoopActive = value > 0.0f;
        // When a loop whose markers were hidden is switched on after a drag had pushed them, it
        // restarts as the whole sample, from start to end. The flag is then cleared so that this
        // happens once per such change.
        if (mLoopActive && !was && mHideLoopWhenInactive && mLoopMovedWhileInactive)
        {
            mPositions.loopStart = mPositions.start;
            mPositions.loopEnd = mPositions.end;
            Write(kRoleLoopStart, mPositions.loopStart);
            Write(kRoleLoopEnd, mPositions.loopEnd);
            BuildMarkerShape(kLoopStart);
            BuildMarkerShape(kLoopEnd);
            mLoopMovedWhileInactive = false;
        }
    }
    else if (role == kRoleFeedback)
    {
        mFeedbackPosition = value;
    }
    else if (role == kRoleTunePosition)
    {
        mTunePosition = value;
    }
    else
    {
        if (role >= kRoleSampleStart && role <= kRoleLoopEnd)
        {
            // Every marker as its parameter holds it: a correction judged against a marker not read yet
            // (the first refresh of an editor goes one parameter at a time) would overwrite its value.
            ReadMarkerPositions();
            mPositions[static_cast<std::size_t>(role)] = value;
            BuildMarkerShape(static_cast<std::size_t>(role));
        }
        if (mUpdateLocked)
            return;
        // SetMarkerValue may write parameters, and a refresh caused by such a write could come
        // back here. The lock limits that nested call to updating the view, so corrections cannot
        // trigger one another.
        mUpdateLocked = true;
        SetMarkerValue(paramId, value, false);
        mUpdateLocked = false;
    }
    repaint();
}

// Loads the markers from their parameters without limits or writes. A marker with no bound role or
// no controller keeps its position.
void SampleMarker::ReadMarkerPositions()
{
    for (std::size_t marker = 0; marker < 4; ++marker)
    {
        const std::int32_t entry = mRoles[marker];
        if (entry < 0)
            continue;
        if (IParameterController* controller = GetEntries()[static_cast<std::size_t>(entry)].controller.get())
        {
            mPositions[marker] = controller->GetValue();
            BuildMarkerShape(marker);
        }
    }
}

void SampleMarker::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // What the parameters hold when the editor opens, without correcting anything the host has.
    const bool locked = std::exchange(mUpdateLocked, true);
    // The lock makes each call stop before SetMarkerValue. Its previous state is put back
    // afterwards, so a lock set earlier through "LockUpdate" survives.
    for (const ParamControllerEntry& entry : GetEntries())
        UpdateViewFromModel(entry.paramId);
    mUpdateLocked = locked;
    repaint();
}

// The cached triangles are in pixels and depend on both width and height, so they are rebuilt
// after each layout.
void SampleMarker::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    BuildAllShapes();
    repaint();
}

void SampleMarker::PrepareOpenGL()
{
    OpenGLRenderContext* context = GetRenderContext();
    if (context == nullptr)
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // One unit is one pixel of the component, with y growing downwards, so mouse coordinates,
    // ScreenX and the triangles can be used here as they are.
    glOrtho(0.0, static_cast<double>(w), static_cast<double>(h), 0.0, -static_cast<double>(w), 0.0);
    GLFrameCapture::ClearTransparent();
    if (mFillOutside)
    {
        // Transparent white stands for a fill colour that was not set; a translucent grey is used
        // then. Draw has to put the real colour back after borrowing this value, or the grey would
        // appear here.
        const juce::Colour fill = GetForegroundFill() != juce::Colour(0x00FFFFFFu) ? GetForegroundFill()
                                                                                 : juce::Colour(0x33D3D3D3u);
        GLColour(fill);
        FillRect(0.0f, 0.0f, ScreenX(mPositions.start), h);
        FillRect(ScreenX(mPositions.end), 0.0f, w, h);
    }
    const float contextScale = context->GetScale() > 0.0f ? context->GetScale() : 1.0f;
    // Line width in component units: 2 at scale 1, but at least 1 / contextScale. With a component
    // scale of 0.1 and a context scale of 2, 0.2 is raised to 0.5.
    const float c = std::max(2.0f * GetScale(), 1.0f / contextScale);
    for (std::size_t marker = 0; marker < 4; ++marker)
    {
        juce::Colour colour = mColours[marker];
        if (static_cast<std::int32_t>(marker) == mHovered)
            colour = mHoverColour != juce::Colour(0x00FFFFFFu) ? mHoverColour
                                                               : colour.interpolatedWith(juce::Colours::white, 0.5f);
        // Markers of an inactive loop are left out or dimmed. The fixed alpha is set after the
        // hover colour was chosen, so it applies to a hovered marker too.
        if (!mLoopActive && marker >= kLoopStart)
        {
            if (mHideLoopWhenInactive)
                continue;
            colour = colour.withAlpha(static_cast<juce::uint8>(0x66));
        }
        GLColour(colour);
        const float x = ScreenX(mPositions[marker]);
        FillRect(x - c / 2.0f, 0.0f, x + c / 2.0f, h);
        glBegin(GL_TRIANGLES);
        for (const Triangle& t : mTriangles[marker])
            for (std::size_t k = 0; k < 6; k += 2)
                glVertex2f(t[k], t[k + 1]);
        glEnd();
    }
    const auto line = [&](float position, juce::uint8 alpha) {
        GLColour(juce::Colours::white.withAlpha(alpha));
        const float x = ScreenX(position);
        FillRect(x - c / 2.0f, 0.0f, x + c / 2.0f, h);
    };
    // The tune line needs a bound parameter, whereas the feedback line depends on its value alone
    // and is left out at exactly 0 and 1. Both are drawn after the markers and so lie over them.
    if (mRoles[kRoleTunePosition] != -1)
        line(mTunePosition, 0x66);
    if (mFeedbackPosition != 0.0f && mFeedbackPosition != 1.0f)
        line(mFeedbackPosition, 0xCC);
    if (mCapture.CaptureTransparent())
        repaint();
}

void SampleMarker::Draw(juce::Graphics& g)
{
    // "fg-color" shades the areas outside the sample, which the OpenGL pass drew: not the whole overlay.
    const juce::Colour outside = GetForegroundFill();
    // The colour is made transparent only for the base class's drawing and restored straight
    // after, because PrepareOpenGL reads it for the outside areas. The captured OpenGL image is
    // painted last, over what the base class drew.
    SetForegroundFill(juce::Colour(0x00FFFFFFu));
    SmartComponent::Draw(g);
    SetForegroundFill(outside);
    mCapture.Paint(g, getLocalBounds());
}

} // namespace Velquin::JuceVelquinLib
