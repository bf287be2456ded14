/*
 * Joins a multi-point envelope view to its bound parameters, in both directions. User edits change
 * the normalised arrays such as mX, mY and mTension, and the Send methods write them out;
 * parameter changes arrive in UpdateViewFromModel, which corrects them against the point rules,
 * stores them and places the point or segment again. Points and tensions are found by position in
 * mIds, the roles and random amounts by parameter name, so ReadAttributes and OnParamIdChanged run
 * FindRoles and BuildParamLists before the lists are used. SetStatus decides whether the editor
 * takes the mouse and which colours it draws with.
 */
#include "jucevelquinlib/src/widgets/BasicMultiPointEnvelopEditor.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/Showing.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/widgets/CurvePointsModel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// A name's place here is its role index into mRoles, so this order and the role constants must
// change together.
constexpr const char* kRoleNames[] = {"EnvelopLastActivePointIndex", "Edited Point", "Edited X", "Edited Y",
                                      "Feedback Current Phase", "Current Phase Position", "Bipolar", "Added Point",
                                      "Removed Point", "LinkFirstAndLast", "Snap To Grid"};

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

BasicMultiPointEnvelopEditor::NotBendableSegment::NotBendableSegment(const std::string& name,
                                                                     IMultiPointEnvelopeEditor* owner, int index)
    : BendableSegment(name, owner, index)
{
    // Clicks pass through the segment to whatever lies behind it, so its line cannot be dragged to
    // bend it.
    setInterceptsMouseClicks(false, false);
}

// mIds starts as a copy of the ids given here and is refreshed in OnParamIdChanged. Its order
// carries meaning, because BuildParamLists tells the points from the tensions by position alone.
BasicMultiPointEnvelopEditor::BasicMultiPointEnvelopEditor(const std::string& name, UIBuilder* builder,
                                                           const std::vector<std::int32_t>& ids)
    : IMultiPointEnvelopeEditor(name), IViewControlled(builder, ids, this), mBuilder(builder), mIds(ids),
      mGestures(*this, *this)
{
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
    RegisterSignal("SendLastPtPosition", &mSendLastPtPosition);
    RegisterSlot<void(int)>("ShowRandom", [this](int show) {
        Guarded("ShowRandom", [this, show] {
            // The points are rebuilt only on a real change; a repeated value leaves them alone.
            if (mShowRandomness != (show != 0))
            {
                mShowRandomness = show != 0;
                CreatePoints(false);
            }
        });
    });
    RegisterSlot<void()>("LastPtPositionAsked", [this] { Guarded("LastPtPositionAsked", [this] { EmitLastPointPosition(); }); });
    RegisterSlot<void(int, int)>("Status", [this](int index, int status) {
        Guarded("Status", [this, index, status] {
            // The signal counts editors from 0 while mIndex counts from 1 (its default), so index
            // 0 addresses the editor with mIndex 1. Other editors ignore the call.
            if (mIndex == index + 1)
                SetStatus(status);
        });
    });
    RegisterSlot<void(double, double)>("SetGridSize", [this](double size, double) {
        // The size is cut into thirds by truncation: 0.3 gives step 0 and 128 columns, 0.4 gives
        // step 1 and 64, 0.7 gives step 2 and 32. Only the columns change; the second argument is
        // ignored.
        const int step = static_cast<int>(size * 3.0);
        mGridX = step <= 0 ? 128 : step == 1 ? 64 : 32;
        repaint();
    });
    RegisterSlot<void()>("ResetEditedPoint", [this] { Guarded("ResetEditedPoint", [this] { HighlightPoint(0, true); }); });
    // While this is set, the edited x and y parameters and the points are not copied into each
    // other by HighlightPoint and UpdateViewFromModel.
    RegisterSlot<void(int)>("UpdatingParamBlock", [this](int updating) { mUpdatingParamBlock = updating > 0; });
    // ReadAttributes applies the status a second time, once the real colours are known.
    SetStatus(3);
}

BasicMultiPointEnvelopEditor::~BasicMultiPointEnvelopEditor()
{
    // Gestures still open are closed while the members and base classes they may need are still
    // alive.
    mGestures.CloseAll();
}

void BasicMultiPointEnvelopEditor::Guarded(const char* what, const std::function<void()>& body)
{
    GuardedCall(*this, what, body);
}

void BasicMultiPointEnvelopEditor::OnParamIdChanging(std::size_t)
{
    // An open gesture belongs to the parameter bound now, so it is closed before OnParamIdChanged
    // takes the new ids.
    mGestures.CloseAll();
}

// ---- Parameters ----

int BasicMultiPointEnvelopEditor::Position(std::int32_t id) const
{
    // An id that occurs twice gives its first position, an unknown one gives -1.
    const auto found = std::find(mIds.begin(), mIds.end(), id);
    return found == mIds.end() ? -1 : static_cast<int>(found - mIds.begin());
}

// A parameter without a bound controller reads as 0, which lets callers ask for optional roles
// without testing them first.
float BasicMultiPointEnvelopEditor::ValueOf(std::int32_t id)
{
    const IParameterController* controller = FindBoundController(*this, id);
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

std::int32_t BasicMultiPointEnvelopEditor::DiscreteOf(std::int32_t id)
{
    const IParameterController* controller = FindBoundController(*this, id);
    return controller != nullptr ? controller->GetDiscreteIndex() : 0;
}

std::int32_t BasicMultiPointEnvelopEditor::StepsOf(std::int32_t id)
{
    const IParameterController* controller = FindBoundController(*this, id);
    return controller != nullptr ? controller->GetNbDiscreteValues() : 0;
}

std::int32_t BasicMultiPointEnvelopEditor::GetPointParamId(int position) const
{
    // Point i has its x at position 2 * i and its y at 2 * i + 1. A position outside the list
    // gives -1, the mark for "no parameter".
    return position >= 0 && static_cast<std::size_t>(position) < mPointIds.size()
               ? mPointIds[static_cast<std::size_t>(position)]
               : -1;
}

// Spreads the indices 0 to mMaxPoints - 1 evenly over 0 to 1: with 5 points at most, index 2 gives
// 0.5. A maximum of 1 would divide by zero, hence the early 0.
float BasicMultiPointEnvelopEditor::IndexValue(int index) const
{
    return mMaxPoints <= 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(mMaxPoints - 1);
}

// GetPointX, the edited x and the point updates all read x through here, so a change to this
// conversion reaches all three.
float BasicMultiPointEnvelopEditor::GetXParamValue(std::int32_t id)
{
    return ValueOf(id);
}

float BasicMultiPointEnvelopEditor::GetYParamValue(std::int32_t id)
{
    return ValueOf(id);
}

void BasicMultiPointEnvelopEditor::ReadAttributes(const ParametersAttributes& parameters, XmlNode* node,
                                                  XmlBuildContext& context)
{
    IMultiPointEnvelopeEditor::ReadAttributes(parameters, node, context);
    // SetStatus overwrites mSegmentColour for the other states, so the colour just read is kept
    // aside for status 3. This has to happen before the SetStatus call below.
    mReadSegmentColour = mSegmentColour;
    // Needed before the mRoles tests further down, which decide on the grid attributes and the
    // starting flags.
    FindRoles();
    const XmlNode* style = UIBuilderUtils::GetStyleNode(UIBuilderUtils::GetAttribute("predefined-style", node, nullptr),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const auto attribute = [&](const char* name) { return UIBuilderUtils::GetAttribute(name, node, style); };
    const auto flag = [&](const char* name, bool fallback) {
        const XmlAttribute* a = attribute(name);
        return a != nullptr ? GetBoolAttribute(a, node->name()) : fallback;
    };
    mIndex = UIBuilderUtils::GetOptionalIntAttribute("index", node, style, 1, context);
    mHasTension = flag("has-tension", true);
    mKeepTensionsOnInsert = mHasTension;
    if (const XmlAttribute* a = attribute("display-color"))
        mDisplayColour = AColour::GetColourFromAttribute(a, context);
    if (const XmlAttribute* a = attribute("hl-color"))
        mHighlightColour = AColour::GetColourFromAttribute(a, context);
    mLinked = flag("link-first-last", false);
    mZeroFirstLast = flag("zero-first-last", false);
    mZeroLastY = flag("zero-last-y", false);
    mShowRandomness = flag("show-random", false);
    mDisplayGrid = flag("display-grid", true);
    const double magnetism = UIBuilderUtils::GetOptionalDoubleAttribute("magnetism", node, style, 0.2, context);
    // Magnetism is a distance to the nearest grid line in cells, and no value is further than 0.5
    // from one. Anything outside the range is ignored and mMagnetism keeps its earlier value.
    if (magnetism >= 0.0 && magnetism <= 0.5)
        mMagnetism = static_cast<float>(magnetism);
    // The grid attributes are read only when a snap parameter is bound, and then "grid-size" is
    // required.
    if (mRoles[kSnap] != -1)
    {
        const XmlAttribute* grid = attribute("grid-size");
        CheckRequiredAttribute(grid, "jucevelquinlib/src/widgets/BasicMultiPointEnvelopEditor", 842, "grid-size");
        mGridX = UIBuilderUtils::GetOptionalIntAttribute("grid-size", node, style, -1, context);
        mGridY = UIBuilderUtils::GetOptionalIntAttribute("grid-size-y", node, style, -1, context);
    }
    if (const XmlAttribute* a = attribute("invert-link-param"))
        mInvertLink = GetBoolAttributeWithConstants(a, node->name(), context.mNumberConstants);
    BuildParamLists();
    // The status itself does not change; this call puts the colours read above into effect.
    SetStatus(mStatus);
    if (mRoles[kSnap] != -1)
        mSnapOn = ValueOf(mRoles[kSnap]) > 0.0f;
    if (mRoles[kBipolarRole] != -1)
        mBipolar = ValueOf(mRoles[kBipolarRole]) > 0.0f;
    // What the parameters hold already: the points are built from them, and so are the marks and the dot.
    for (int i = 0; i < mMaxPoints; ++i)
    {
        mRandX[static_cast<std::size_t>(i)] = GetPointRandX(i);
        mRandY[static_cast<std::size_t>(i)] = GetPointRandY(i);
    }
    // The index is raised to at least 0 before the cast, as a negative one would wrap to a huge
    // unsigned value.
    mPhasePointIndex = static_cast<std::uint32_t>(std::max(0, DiscreteOf(mRoles[kPhasePoint])));
    mPhasePosition = ValueOf(mRoles[kPhasePosition]);
}

// Scans the entries once. An entry fills the first free role whose name it matches, so a later
// entry with the same name cannot replace an earlier one. Roles with no match stay -1.
void BasicMultiPointEnvelopEditor::FindRoles()
{
    // Roles by name, the first parameter that matches each.
    std::fill(mRoles.begin(), mRoles.end(), -1);
    std::vector<std::int32_t> randoms(static_cast<std::size_t>(2 * mMaxPoints), -1);
    for (const ParamControllerEntry& entry : GetEntries())
    {
        if (!entry.controller)
            continue;
        const std::string& name = entry.controller->GetName();
        for (std::size_t role = 0; role < kRoleCount; ++role)
        {
            // The count parameter must match its whole name; the others may carry extra text
            // before or after theirs.
            const bool match = role == kCount ? name == kRoleNames[role] : Contains(name, kRoleNames[role]);
            if (match && mRoles[role] == -1)
            {
                mRoles[role] = entry.paramId;
                // Leaves only the role loop, so one entry fills one role at most. The random
                // prefixes below are still tested for it.
                break;
            }
        }
        for (const char* prefix : {"RandX", "RandY"})
            if (name.rfind(prefix, 0) == 0)
            {
                // Numbers in the names count from 1 and the list from 0: "RandX3" lands in slot 4
                // and "RandY3" in slot 5. Numbers above mMaxPoints are skipped, and for a repeated
                // name the last entry counts.
                const int n = std::stoi(name.substr(5));
                if (n >= 1 && n <= mMaxPoints)
                    randoms[static_cast<std::size_t>(2 * (n - 1) + (prefix[4] == 'Y' ? 1 : 0))] = entry.paramId;
            }
    }
    mRandomIds = randoms;
}

void BasicMultiPointEnvelopEditor::OnParamIdChanged(std::size_t index, std::int32_t paramId)
{
    // The loop below copies all the entries at once, so a further call for an id already taken
    // over ends here.
    if (index >= mIds.size() || mIds[index] == paramId)
        return;
    // The entries moved (a block selector): every list is taken again from the entries as they are now, by
    // position and by name, never by the old ids, which another block may hold.
    const auto& entries = GetEntries();
    for (std::size_t i = 0; i < mIds.size() && i < entries.size(); ++i)
        mIds[i] = entries[i].paramId;
    // The roles and the lists are rebuilt together; refreshing one alone would mix parameters of
    // two blocks.
    FindRoles();
    BuildParamLists();
}

// Splits mIds by position: first an x and y pair for each possible point, then one tension for
// each possible segment. With 4 points at most, positions 0 to 7 are the points and 8 to 10 the
// tensions. Positions past the end of mIds become -1.
void BasicMultiPointEnvelopEditor::BuildParamLists()
{
    // Below two points there is no segment, and at 0 the unsigned slots - 1 further down would
    // wrap.
    if (mMaxPoints < 2)
        throw std::logic_error("BasicMultiPointEnvelopEditor needs at least 2 points");
    const auto at = [this](std::size_t position) { return position < mIds.size() ? mIds[position] : -1; };
    const auto slots = static_cast<std::size_t>(mMaxPoints);
    mPointIds.assign(2 * slots, -1);
    for (std::size_t i = 0; i < 2 * slots; ++i)
        mPointIds[i] = at(i);
    mTensionIds.assign(slots - 1, -1);
    if (mHasTension)
        for (std::size_t j = 0; j + 1 < slots; ++j)
            mTensionIds[j] = at(2 * slots + j);
}

// ---- Model ----

int BasicMultiPointEnvelopEditor::GetNbPoints()
{
    // Without a count parameter the editor is its own source for the count, starting from the
    // minimum until points exist.
    if (mRoles[kCount] == -1)
        return mN > 0 ? mN : mMinPoints;
    // The parameter holds the index of the last point rather than the count, matching what
    // SendNbPoints writes.
    return PointCountFromLastIndex(DiscreteOf(mRoles[kCount]), mMinPoints, mMaxPoints);
}

float BasicMultiPointEnvelopEditor::GetPointX(int index)
{
    return GetXParamValue(GetPointParamId(2 * index));
}

float BasicMultiPointEnvelopEditor::GetPointY(int index)
{
    return ValueOf(GetPointParamId(2 * index + 1));
}

float BasicMultiPointEnvelopEditor::GetSegmentTension(int index)
{
    // 0.5 is the tension of an unbent segment: SendSegmentTension maps a curvature of 0 to the
    // same value.
    if (!mHasTension || index < 0 || static_cast<std::size_t>(index) >= mTensionIds.size())
        return 0.5f;
    return ValueOf(mTensionIds[static_cast<std::size_t>(index)]);
}

float BasicMultiPointEnvelopEditor::GetPointRandX(int index)
{
    const auto position = static_cast<std::size_t>(2 * index);
    // An unbound random parameter counts as no randomness.
    return index >= 0 && position < mRandomIds.size() && mRandomIds[position] != -1 ? ValueOf(mRandomIds[position]) : 0.0f;
}

float BasicMultiPointEnvelopEditor::GetPointRandY(int index)
{
    const auto position = static_cast<std::size_t>(2 * index + 1);
    return index >= 0 && position < mRandomIds.size() && mRandomIds[position] != -1 ? ValueOf(mRandomIds[position]) : 0.0f;
}

// Works in grid cells, not pixels. With a magnetism of 0.2, 3.1 is pulled to 3 while 3.3 stays as
// it is. The comparison is strict, so a magnetism of 0 turns the pull off.
float BasicMultiPointEnvelopEditor::Snap(float v) const
{
    const float r = std::round(v);
    return std::fabs(r - v) < mMagnetism ? r : v;
}

// The position is scaled to grid cells, snapped and scaled back. At width 640 with 32 columns,
// pixel 83 is cell 4.15, snaps to 4 and gives 0.125; pixel 90 is cell 4.5 and stays free.
float BasicMultiPointEnvelopEditor::PixelToX(int px, int)
{
    const float W = static_cast<float>(getWidth());
    if (W <= 0.0f)
        return 0.0f;
    if (!mSnapOn || mGridX <= 0)
        return static_cast<float>(px) / W;
    const float g = static_cast<float>(mGridX);
    return Snap(static_cast<float>(px) / W * g) / g;
}

// The usable height is inset by half a point at both ends, so a point at 0 or 1 stays fully
// visible. At height 250 with point size 50, pixel 25 gives 1, 125 gives 0.5 and 225 gives 0. The
// result is not clamped.
float BasicMultiPointEnvelopEditor::PixelToY(int py)
{
    const int P = PointSize();
    const int span = getHeight() - P;
    return span <= 0 ? 0.0f : 1.0f - static_cast<float>(py - P / 2) / static_cast<float>(span);
}

int BasicMultiPointEnvelopEditor::XToPixel(int index)
{
    // The cast drops the fraction, so going from pixel to value and back can end one pixel lower.
    return static_cast<int>(static_cast<float>(getWidth()) * mX[static_cast<std::size_t>(index)]);
}

// Inverse of PixelToY with the same inset, so the two must change together: at height 250 and
// point size 50, a y of 0.5 gives 25 + 0.5 * 200 = 125.
int BasicMultiPointEnvelopEditor::YToPixel(int index)
{
    const int P = PointSize();
    return static_cast<int>(static_cast<float>(P / 2) +
                            (1.0f - mY[static_cast<std::size_t>(index)]) * static_cast<float>(getHeight() - P));
}

// Snapping comes first and the base class gets the snapped pixel, so its limits have the last word
// over the grid.
int BasicMultiPointEnvelopEditor::ConstrainPointX(int index, int px, bool linked)
{
    if (mSnapOn && mGridX > 0 && getWidth() > 0)
    {
        const float g = static_cast<float>(mGridX);
        const float s = Snap(static_cast<float>(px) / static_cast<float>(getWidth()) * g);
        px = static_cast<int>(static_cast<float>(getWidth()) * s / g);
    }
    return IMultiPointEnvelopeEditor::ConstrainPointX(index, px, linked);
}

int BasicMultiPointEnvelopEditor::ConstrainPointY(int, int py)
{
    // The rows are measured over the whole height, as Draw paints them, and not over the inset
    // span of PixelToY. At height 400 with 4 rows, pixel 110 is row 1.1 and snaps to 100.
    if (mSnapOn && mGridY > 0 && getHeight() > 0)
    {
        const float g = static_cast<float>(mGridY);
        const float s = Snap(static_cast<float>(py) / static_cast<float>(getHeight()) * g);
        return static_cast<int>(static_cast<float>(getHeight()) * s / g);
    }
    return py;
}

void BasicMultiPointEnvelopEditor::SendPoint(int index)
{
    if (index < 0 || index >= mN)
        return;
    const auto slot = static_cast<std::size_t>(index);
    Write(GetPointParamId(2 * index), mX[slot]);
    Write(GetPointParamId(2 * index + 1), mY[slot]);
    // The edited x and y parameters mirror the highlighted point, so they follow whenever that
    // point is sent.
    if (index == mHighlightedIndex)
    {
        Write(mRoles[kEditedX], mX[slot]);
        Write(mRoles[kEditedY], mY[slot]);
    }
}

void BasicMultiPointEnvelopEditor::SendNbPoints()
{
    // The last index is sent, not the count: 3 points out of at most 5 write 2 / 4 = 0.5.
    Write(mRoles[kCount], IndexValue(mN - 1));
}

// Maps a curvature from -mMaxTension to mMaxTension onto 0 to 1: with a maximum of 10, a curvature
// of 5 gives 15 / 20 = 0.75. A maximum of 0 would divide by zero and gives 0 instead.
void BasicMultiPointEnvelopEditor::SendSegmentTension(int index)
{
    if (index < 0 || index >= mN - 1)
        return;
    const auto* handle = dynamic_cast<const BendableSegment*>(GetSegment(index));
    const float c = handle != nullptr ? handle->mCurvature : 0.0f;
    mTension[static_cast<std::size_t>(index)] = mMaxTension == 0.0f ? 0.0f : (mMaxTension + c) / (2.0f * mMaxTension);
    // The value is kept in mTension in either case, but it goes to a parameter only when the
    // editor has tensions.
    if (mHasTension)
        Write(mTensionIds[static_cast<std::size_t>(index)], mTension[static_cast<std::size_t>(index)]);
}

void BasicMultiPointEnvelopEditor::SendPointRandomness(int index)
{
    const auto position = static_cast<std::size_t>(2 * index);
    if (index < 0 || position + 1 >= mRandomIds.size())
        return;
    Write(mRandomIds[position], mRandX[static_cast<std::size_t>(index)]);
    Write(mRandomIds[position + 1], mRandY[static_cast<std::size_t>(index)]);
}

// The index is shifted by one, so the first point does not send 0: with 5 points at most, index 0
// writes 0.25 and index 1 writes 0.5.
void BasicMultiPointEnvelopEditor::NotifyPointAdded(int index)
{
    Write(mRoles[kAddedPoint], IndexValue(index + 1));
}

void BasicMultiPointEnvelopEditor::NotifyPointRemoved(int index)
{
    Write(mRoles[kRemovedPoint], IndexValue(index + 1));
}

// Runs body as one undo step. A transaction that is already open is joined and left open for
// whoever began it; with no builder, preset manager or undo system, body runs without one.
void BasicMultiPointEnvelopEditor::InTransaction(const std::string& what, const std::function<void()>& body)
{
    IPresetManager* presets = mBuilder != nullptr ? mBuilder->GetPresetManager() : nullptr;
    IUndoSystem* undo = presets != nullptr ? presets->GetUndoSystem() : nullptr;
    const bool open = undo != nullptr && !undo->IsTransactionOpen();
    if (open)
        undo->BeginTransaction(getName().toStdString() + " : " + what, false);
    // The insertion's writes are complete edits of their own; a drag that follows opens its own.
    const EditGestures::OneOff oneOff(mGestures);
    try
    {
        body();
    }
    catch (...)
    {
        // A transaction begun here is ended on the failing path too, before the exception goes on
        // to the caller; otherwise later edits would fall into it.
        if (open)
            undo->EndTransaction(true);
        throw;
    }
    if (open)
        undo->EndTransaction(true);
}

void BasicMultiPointEnvelopEditor::OnPointAdded(int index)
{
    InTransaction("Adding Point", [this, index] { IMultiPointEnvelopeEditor::OnPointAdded(index); });
}

void BasicMultiPointEnvelopEditor::OnPointRemoved(int index)
{
    InTransaction("Removing Point", [this, index] { IMultiPointEnvelopeEditor::OnPointRemoved(index); });
}

bool BasicMultiPointEnvelopEditor::CanRemoveLastPoint()
{
    // Each of these settings gives the last point a fixed x, a fixed y or a partner, which
    // removing it would hand to an inner point.
    return !mConstrainedLastPoint && !mLinked && !mZeroFirstLast && !mZeroLastY;
}

// The new y is stored first because SendPoint writes from mY. The value is not clamped, and a
// linked end point is not followed here, so the linking code can call this for the opposite end
// without starting a loop.
void BasicMultiPointEnvelopEditor::SetPointY(int index, float y)
{
    if (index < 0 || index >= mN)
        return;
    mY[static_cast<std::size_t>(index)] = y;
    SendPoint(index);
    PlacePoint(index);
    EmitPointMoved(index);
}

void BasicMultiPointEnvelopEditor::MovePoint(int px, int py, int index, bool notify, bool moveFollowing)
{
    // Both ends are pinned in y by this setting, so a drag on them is dropped whole, x included.
    if (mZeroFirstLast && (index == 0 || index == mN - 1))
        return;
    IMultiPointEnvelopeEditor::MovePoint(px, py, index, notify, moveFollowing);
    // The link is applied after the base class has settled the moved point, so the opposite end
    // copies the final y and not the raw mouse position.
    if (mLinked && mN > 1)
    {
        if (index == mN - 1)
        {
            mY[0] = mY[static_cast<std::size_t>(index)];
            Write(GetPointParamId(1), mY[0]);
            PlacePoint(0);
        }
        else if (index == 0)
        {
            mY[static_cast<std::size_t>(mN - 1)] = mY[0];
            Write(GetPointParamId(2 * (mN - 1) + 1), mY[0]);
            PlacePoint(mN - 1);
        }
    }
    // The base move may have left another y behind, so 0 is stored and written again, and the
    // point is placed once more.
    if (mZeroLastY && index == mN - 1)
    {
        mY[static_cast<std::size_t>(index)] = 0.0f;
        Write(GetPointParamId(2 * index + 1), 0.0f);
        PlacePoint(index);
    }
}

void BasicMultiPointEnvelopEditor::OnPointDoubleClicked(DraggablePoint* point, int index, const juce::MouseEvent& e)
{
    IMultiPointEnvelopeEditor::OnPointDoubleClicked(point, index, e);
    Guarded("double-click", [this, index] {
        // Copies whatever y the base handler left to the opposite end. The index is tested against
        // mN as it is now, after that handler.
        if (mLinked && mN > 1 && (index == 0 || index == mN - 1))
            SetPointY(index == 0 ? mN - 1 : 0, mY[static_cast<std::size_t>(index)]);
    });
}

void BasicMultiPointEnvelopEditor::SetBipolar(bool bipolar)
{
    IMultiPointEnvelopeEditor::SetBipolar(bipolar);
    // Pinned ends sit on the neutral level, which is the middle (0.5) in bipolar mode and the
    // bottom (0) otherwise, so they move when the mode changes.
    if (mZeroFirstLast && mN > 0)
    {
        SetPointY(0, mBipolar ? 0.5f : 0.0f);
        SetPointY(mN - 1, mBipolar ? 0.5f : 0.0f);
    }
}

void BasicMultiPointEnvelopEditor::UpdateTensionFromSegment(int index)
{
    IMultiPointEnvelopeEditor::UpdateTensionFromSegment(index);
    mRememberedIndex = index;
    // Segment i starts at point i, so bending a segment highlights the point on its left.
    HighlightPoint(index, true);
}

// A moved point also reshapes the segments that touch it. The indices wrap round, so an end point
// refreshes both the first and the last segment: with 4 points there are 3 segments, and point 0
// places segments 2 and 0.
void BasicMultiPointEnvelopEditor::PlacePoint(int index)
{
    IMultiPointEnvelopeEditor::PlacePoint(index);
    // Fewer than two points means zero segments, and the modulo below would divide by zero.
    if (mN < 2 || index < 0 || index >= mN)
        return;
    const int segments = mN - 1;
    // The remainder of a negative number is negative in C++, hence the second step: -1 with 3
    // segments becomes 2.
    const auto mod = [segments](int v) { return ((v % segments) + segments) % segments; };
    PlaceSegment(mod(index - 1));
    PlaceSegment(mod(index));
}

// Returns a newly allocated component that nothing here keeps hold of. Without tensions it is the
// kind that lets clicks through.
SmartComponent* BasicMultiPointEnvelopEditor::CreateSegment(const std::string& name, int index)
{
    if (mHasTension)
        return new BendableSegment(name, this, index);
    return new NotBendableSegment(name, this, index);
}

// Indices outside the current points are dropped, so callers need no check of their own.
void BasicMultiPointEnvelopEditor::EmitPointMoved(int index)
{
    if (index >= 0 && index < mN)
        IMultiPointEnvelopeEditor::EmitPointMoved(index);
}

void BasicMultiPointEnvelopEditor::WriteEditedPoint()
{
    const std::int32_t id = mRoles[kEditedPoint];
    if (id != -1)
    {
        const std::int32_t c = StepsOf(id);
        // Normalised over the parameter's own steps, not over mMaxPoints: with 5 steps, index 2
        // gives 0.5. One step or none gives 0 rather than a division by zero.
        const float value = c <= 1 ? 0.0f : static_cast<float>(mHighlightedIndex) / static_cast<float>(c - 1);
        // Writing only a changed value keeps an update that came from this parameter from being
        // echoed back. The signal below is sent even when nothing was written.
        if (value != ValueOf(id))
            Write(id, value);
        if (mDiscreteParameterValueChanged)
            (*mDiscreteParameterValueChanged)(mHighlightedIndex);
    }
}

// Pass notify as false when the change came from the edited-point parameter itself, so that it is
// not written back.
void BasicMultiPointEnvelopEditor::HighlightPoint(int index, bool notify)
{
    if (index < 0 || index >= mN)
        return;
    // Comes first, since WriteEditedPoint and the writes below work from mHighlightedIndex.
    IMultiPointEnvelopeEditor::HighlightPoint(index, notify);
    if (notify)
        WriteEditedPoint();
    // Not while a block selector moves the entries: the new block's edited x and y are its own.
    if (IsShowingInWindow(*this) && !mUpdatingParamBlock)
    {
        const auto slot = static_cast<std::size_t>(mHighlightedIndex);
        Write(mRoles[kEditedX], mX[slot]);
        Write(mRoles[kEditedY], mY[slot]);
    }
}

// Applies one of four states; a value outside 0 to 3 is clamped. 0 puts the editor at the back,
// faint and unfilled, 1 and 2 show it without editing, and 3 alone makes it editable. It can be
// repeated with the same value to apply new colours.
void BasicMultiPointEnvelopEditor::SetStatus(std::int32_t status)
{
    mStatus = std::clamp(status, 0, 3);
    // In the constructor there is no parent yet, and so no order among siblings to change.
    if (getParentComponent() != nullptr)
    {
        if (mStatus != 0)
            toFront(false);
        else
            toBack();
    }
    SetEditable(mStatus == 3);
    mActive = mStatus == 3;
    mFillUnderCurve = mStatus != 0;
    switch (mStatus)
    {
    case 0: mSegmentColour = mHighlightColour.withAlpha(static_cast<juce::uint8>(0x33)); break;
    case 1:
        mSegmentColour = mDisplayColour;
        mFillAlpha = 0.2f;
        break;
    case 2:
        mSegmentColour = mHighlightColour;
        mFillAlpha = 0.2f;
        break;
    default:
        mSegmentColour = mReadSegmentColour;
        mFillAlpha = 0.1f;
        // The edited x and y are refreshed with this editor's highlighted point once it becomes
        // the editable one. Before any points exist there is nothing to send.
        if (mN > 0)
        {
            const auto slot = static_cast<std::size_t>(std::clamp(mHighlightedIndex, 0, mN - 1));
            Write(mRoles[kEditedX], mX[slot]);
            Write(mRoles[kEditedY], mY[slot]);
        }
        break;
    }
    setInterceptsMouseClicks(mStatus == 3, mStatus == 3);
    repaint();
}

// Sends the right edge of the last point as a fraction of the width: a point 50 wide at x 550 in a
// width of 600 gives 1. Nothing is sent in states 0 and 1, while hidden, or without points or
// width.
void BasicMultiPointEnvelopEditor::EmitLastPointPosition()
{
    if ((mStatus == 2 || mStatus == 3) && isVisible() && mN > 0 && getWidth() > 0)
        if (const DraggablePoint* last = GetPoint(mN - 1))
            mSendLastPtPosition(static_cast<double>(last->getX() + last->getWidth()) / getWidth());
}

juce::Point<float> BasicMultiPointEnvelopEditor::GetPhaseDot() const
{
    const int k = static_cast<int>(mPhasePointIndex);
    // The index names the point that ends the current segment, so 0 has no segment before it. The
    // negative position tells Draw to leave the dot out.
    if (k <= 0 || k >= mN)
        return {-1.0f, -1.0f};
    const juce::Point<float> a = GetPointCentre(k - 1).toFloat();
    const juce::Point<float> b = GetPointCentre(k).toFloat();
    // The phase runs along x within the segment: from 100 to 200, a phase of 0.25 gives 125.
    const float x = a.x + (b.x - a.x) * mPhasePosition;
    float y = 0.0f;
    // The ends and a vertical segment take a point's y directly, so the interpolation is not
    // called with two equal x values.
    if (x == b.x || a.x == b.x)
        y = b.y;
    else if (x == a.x)
        y = a.y;
    else
        y = GetExponentialInterpolation(a.x, a.y, b.x, b.y, x, Curvature(k - 1));
    return {x, y};
}

void BasicMultiPointEnvelopEditor::Draw(juce::Graphics& g)
{
    if (mDisplayGrid)
    {
        // The grid is stronger while snapping is on: a border alpha of 255 gives 51 instead of 20.
        const float factor = mSnapOn ? 0.2f : 0.08f;
        const int base = std::min(255, juce::roundToInt(static_cast<float>(mBorderColour.getAlpha()) * factor));
        const auto lines = [&](int count, bool vertical) {
            // A count of 0 or below, such as the -1 that stands for a missing "grid-size-y", draws
            // no lines.
            for (int k = 1; k <= count; ++k)
            {
                // Each fourth line stands out, except the closing one: with a base alpha of 51 it
                // gets 143.
                const float f = (k % 4 == 0 && k != count) ? 2.8f : 1.0f;
                g.setColour(mBorderColour.withAlpha(
                    static_cast<juce::uint8>(std::min(juce::roundToInt(static_cast<float>(base) * f), 255))));
                if (vertical)
                    g.fillRect(static_cast<int>(static_cast<float>(k) * static_cast<float>(getWidth()) / static_cast<float>(count)), 0, 1, getHeight());
                else
                    g.fillRect(0, static_cast<int>(static_cast<float>(k) * static_cast<float>(getHeight()) / static_cast<float>(count)), getWidth(), 1);
            }
        };
        lines(mGridX, true);
        lines(mGridY, false);
    }
    // The base drawing follows the grid so that the curve covers it, and the phase dot goes on top
    // of both.
    IMultiPointEnvelopeEditor::Draw(g);
    const juce::Point<float> dot = GetPhaseDot();
    if (dot.x >= 0.0f)
        if (const DraggablePoint* first = GetPoint(0))
        {
            const float d = 0.4f * static_cast<float>(first->getHeight());
            g.setColour(mSegmentColour.withAlpha(static_cast<juce::uint8>(mActive ? 255 : 102)));
            g.fillEllipse(dot.x - d / 2.0f, dot.y - d / 2.0f, d, d);
        }
}

// ---- Parameter changes ----

void BasicMultiPointEnvelopEditor::UpdateViewFromModel(std::int32_t paramId)
{
    Guarded("parameter update", [this, paramId] {
        // Unbound roles and list slots hold -1 too, so this id would match the first of them.
        // Empty arrays mean the points are not set up yet.
        if (paramId == -1 || mX.empty())
            return;
        if (paramId == mRoles[kCount])
        {
            SetNbPoints(GetNbPoints());
            repaint();
            return;
        }
        if (paramId == mRoles[kEditedPoint])
        {
            int k = DiscreteOf(paramId);
            if (k >= 0 && k < mN)
                HighlightPoint(k, false);
            else
            {
                // An index past the points falls back to the last one and the parameter is
                // corrected to match: with 4 points, a value of 4 or 9 highlights point 3.
                k = std::clamp(k - 1, 0, std::max(mN - 1, 0));
                HighlightPoint(k, false);
                WriteEditedPoint();
            }
            return;
        }
        // While a block selector moves the entries, the new block's edited x and y are not written into its
        // points: the points hold their own values.
        if (paramId == mRoles[kEditedX])
        {
            if (!IsShowingInWindow(*this) || mN <= 0 || mUpdatingParamBlock)
                return;
            const int h = std::clamp(mHighlightedIndex, 0, mN - 1);
            float v = GetXParamValue(paramId);
            // The first point stays at 0 and a constrained last point at 1. Others are held
            // between their neighbours, which keeps mX in ascending order: between 0.2 and 0.5, a
            // value of 0.7 becomes 0.5.
            if (h == 0)
                v = 0.0f;
            else if (h == mN - 1 && mConstrainedLastPoint)
                v = 1.0f;
            else
                v = std::clamp(v, mX[static_cast<std::size_t>(h - 1)], h + 1 < mN ? mX[static_cast<std::size_t>(h + 1)] : 1.0f);
            mX[static_cast<std::size_t>(h)] = v;
            PlacePoint(h);
            EmitPointMoved(h);
            Write(GetPointParamId(2 * h), v);
            return;
        }
        if (paramId == mRoles[kEditedY])
        {
            if (!IsShowingInWindow(*this) || mN <= 0 || mUpdatingParamBlock)
                return;
            const int h = std::clamp(mHighlightedIndex, 0, mN - 1);
            float v = std::clamp(GetYParamValue(paramId), 0.0f, 1.0f);
            // Pinned ends ignore the edited value and take the neutral level, as in SetBipolar.
            if (mZeroFirstLast && (h == 0 || h == mN - 1))
                v = mBipolar ? 0.5f : 0.0f;
            mY[static_cast<std::size_t>(h)] = v;
            PlacePoint(h);
            EmitPointMoved(h);
            Write(GetPointParamId(2 * h + 1), v);
            return;
        }
        if (paramId == mRoles[kPhasePoint] || paramId == mRoles[kPhasePosition])
        {
            repaint();
            if (paramId == mRoles[kPhasePoint])
                mPhasePointIndex = static_cast<std::uint32_t>(std::max(0, DiscreteOf(paramId)));
            else
                mPhasePosition = ValueOf(paramId);
            repaint();
            return;
        }
        if (paramId == mRoles[kBipolarRole])
        {
            SetBipolar(ValueOf(paramId) > 0.0f);
            return;
        }
        if (paramId == mRoles[kLink])
        {
            bool linked = ValueOf(paramId) > 0.0f;
            if (mInvertLink)
                linked = !linked;
            // Only the change from unlinked to linked pulls the ends together, with the first
            // point as the source. Repeating the value changes nothing.
            const bool became = linked && !mLinked;
            mLinked = linked;
            if (became && mN > 1)
            {
                const auto last = static_cast<std::size_t>(mN - 1);
                if (mRandY[last] != mRandY[0])
                {
                    mRandY[last] = mRandY[0];
                    if (last * 2 + 1 < mRandomIds.size())
                        Write(mRandomIds[last * 2 + 1], mRandY[last]);
                }
                if (mY[last] != mY[0])
                    SetPointY(mN - 1, mY[0]);
            }
            return;
        }
        if (paramId == mRoles[kSnap])
        {
            mSnapOn = ValueOf(paramId) > 0.0f;
            repaint();
            return;
        }
        for (std::size_t j = 0; j < mTensionIds.size(); ++j)
            if (mTensionIds[j] == paramId)
            {
                const float value = ValueOf(paramId);
                // The value is stored even for a segment that does not exist yet, so it is there
                // when the count grows; only existing segments are placed.
                mTension[j] = value;
                if (static_cast<int>(j) < mN - 1)
                    PlaceSegment(static_cast<int>(j));
                UpdateCurvePath();
                return;
            }
        for (std::size_t position = 0; position < mPointIds.size(); ++position)
            if (mPointIds[position] == paramId)
            {
                const int i = static_cast<int>(position / 2);
                // Parameters of points beyond the current count are ignored here.
                if (i >= mN)
                    return;
                const bool isX = position % 2 == 0;
                const auto slot = static_cast<std::size_t>(i);
                const float oldY = mY[slot];
                // Both coordinates are read again whichever one changed, and oldY tells afterwards
                // whether y really moved.
                mX[slot] = std::clamp(GetXParamValue(GetPointParamId(2 * i)), 0.0f, 1.0f);
                mY[slot] = std::clamp(ValueOf(GetPointParamId(2 * i + 1)), 0.0f, 1.0f);
                // With a constrained last point, x may not fall below the previous point; the
                // raised value is written back so that the parameter agrees with the view.
                if (mConstrainedLastPoint && i >= 1 && mX[slot] < mX[slot - 1])
                {
                    mX[slot] = mX[slot - 1];
                    Write(GetPointParamId(2 * i), mX[slot]);
                }
                if (mZeroLastY && i == mN - 1 && mY[slot] != 0.0f)
                {
                    mY[slot] = 0.0f;
                    Write(GetPointParamId(2 * i + 1), 0.0f);
                }
                // The opposite end follows only when this y really changed and the two still
                // differ. Without these tests, the two linked points could keep updating each
                // other.
                if (mLinked && !isX && mN > 1 && (i == 0 || i == mN - 1) && mY[slot] != oldY)
                {
                    const int other = i == 0 ? mN - 1 : 0;
                    if (mY[static_cast<std::size_t>(other)] != mY[slot])
                        SetPointY(other, mY[slot]);
                }
                PlacePoint(i);
                EmitPointMoved(i);
                if (!mUpdatingParamBlock && i == mHighlightedIndex)
                {
                    // Only the edited parameter of the axis that changed is refreshed, and only
                    // when its value differs.
                    const std::int32_t edited = mRoles[isX ? kEditedX : kEditedY];
                    const float value = isX ? mX[slot] : mY[slot];
                    if (edited != -1 && ValueOf(edited) != value)
                        Write(edited, value);
                }
                repaint();
                return;
            }
        for (std::size_t position = 0; position < mRandomIds.size(); ++position)
            if (mRandomIds[position] == paramId)
            {
                const int i = static_cast<int>(position / 2);
                if (i >= mN)
                    return;
                const auto slot = static_cast<std::size_t>(i);
                if (position % 2 == 1)
                {
                    mRandY[slot] = GetPointRandY(i);
                    // Linked ends share their y randomness as well as their y, and the comparison
                    // again stops the two from answering each other.
                    if (mLinked && mN > 1 && (i == 0 || i == mN - 1))
                    {
                        const auto other = static_cast<std::size_t>(i == 0 ? mN - 1 : 0);
                        if (mRandY[other] != mRandY[slot])
                        {
                            mRandY[other] = mRandY[slot];
                            Write(mRandomIds[other * 2 + 1], mRandY[other]);
                            PlacePoint(static_cast<int>(other));
                        }
                    }
                }
                else
                {
                    mRandX[slot] = GetPointRandX(i);
                    // The first point and a constrained last point have a fixed x, so a random x
                    // amount on them is put back to 0 in the parameter too.
                    if ((i == 0 || (mConstrainedLastPoint && i == mN - 1)) && mRandX[slot] != 0.0f)
                    {
                        mRandX[slot] = 0.0f;
                        Write(paramId, 0.0f);
                    }
                }
                PlacePoint(i);
                return;
            }
    });
}

} // namespace Velquin::JuceVelquinLib
