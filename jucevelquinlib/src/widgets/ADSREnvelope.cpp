/*
 * Shows an envelope as a curve through five points and lets the user edit the bound parameters by
 * dragging them. A parameter change enters at UpdateViewFromModel, is turned into a pixel measure
 * in mRoleMeasures, and then moves points through PlacePointsFromRole; drawing reads the point
 * centres and the curve and phase measures. A drag runs the other way: the pointer position is
 * limited, converted to normalized values and written through mGestures, which is held from press
 * to release. The display state decides the colours and whether points can be grabbed, which is
 * possible only in state 3. UpdateAfterChildrenLoading has to run before the first layout counts,
 * because it fixes the reference height that sizes and strokes are scaled by.
 */
#include "jucevelquinlib/src/widgets/ADSREnvelope.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// These roles are measured as horizontal lengths, as shares of the width.
bool IsTimeRole(std::size_t role)
{
    return role == ADSREnvelope::kAttack || role == ADSREnvelope::kDecay || role == ADSREnvelope::kRelease ||
           role == ADSREnvelope::kDelay;
}

// These roles are measured as heights above the bottom edge. Curve shapes and the phase feedback
// belong to neither group and are handled separately in UpdateRoleMeasure.
bool IsLevelRole(std::size_t role)
{
    return role == ADSREnvelope::kSustain || role == ADSREnvelope::kPeak || role == ADSREnvelope::kInitialPeak ||
           role == ADSREnvelope::kReleaseLevel;
}

// A measure in whole pixels; one not taken yet (the largest float) or not finite counts as 0.
int Pixels(float measure)
{
    // The range test comes before the cast because converting a float that does not fit an int is
    // undefined. It also rejects NaN, for which the comparison is false. The cast cuts toward
    // zero: 12.9 becomes 12.
    return std::abs(measure) < 1.0e7f ? static_cast<int>(measure) : 0;
}

} // namespace

// The order is part of the contract: a name's position is its role number in RoleId and
// UpdateViewFromModel, so a name can only move together with its constant.
const std::vector<std::string>& ADSREnvelope::RoleNames()
{
    static const std::vector<std::string> names = {
        "attack",      "decay",        "sustain",      "release",
        "delay",       "att_curve",    "dec_curve",    "rel_curve",
        "peak",        "initialPeak",  "releaseLevel", "feedback_current_phase",
        "feedback_phase_position",     "edited_point"};
    return names;
}

// Attributes may come from the node or from its predefined style. The object is held by a
// unique_ptr while the remaining attributes are read, so an exception there does not leak it; the
// caller owns the returned pointer.
ADSREnvelope* ADSREnvelope::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const auto attribute = [&](const char* attributeName) { return UIBuilderUtils::GetAttribute(attributeName, node, style); };
    const auto flag = [&](const char* attributeName, bool defaultValue) {
        const XmlAttribute* found = attribute(attributeName);
        return found != nullptr ? GetBoolAttributeWithConstants(found, name, context.mNumberConstants) : defaultValue;
    };
    const std::int32_t index = UIBuilderUtils::CheckedInt32(
        UIBuilderUtils::GetOptionalDoubleAttribute("index", node, style, -1.0, context), "index");
    const std::string sustainText = UIBuilderUtils::GetStringAttribute("sustain-style", node, style, "none",
                                                                       context.mStringConstants);
    // Text other than "img" and "line" counts as no sustain drawing and is not reported.
    const std::int32_t sustainStyle = sustainText == "img" ? kSustainImage : sustainText == "line" ? kSustainLine
                                                                                                    : kSustainNone;
    // The size matters only for the line style; for the others the attribute is not even read.
    const float sustainSize = sustainStyle == kSustainLine
                                  ? static_cast<float>(UIBuilderUtils::GetOptionalDoubleAttribute("sustain-size", node, style, 1.0, context))
                                  : 1.0f;
    const bool usingRates = flag("using-rates", false);
    const bool linearTime = flag("linear-time", true);
    const bool shiftDrag = flag("shift-drag-enable", false);
    const bool drawGlow = flag("draw-glow", true);
    const bool fillBelow = flag("fill-below", true);
    const bool prettyAlpha = flag("pretty-alpha", false);

    // Moved into the envelope's parameter list on the next statement, so it must not be used after
    // that.
    ParametersAttributes parameters(node, name, context);
    auto envelope = std::make_unique<ADSREnvelope>(name, context.mBuilder, ParamListSpec(std::move(parameters)), shiftDrag);
    DraggablePoint::ReadPointAttributes(envelope->mPointLook, node, context);
    envelope->mIndex = index;
    envelope->mSustainStyle = sustainStyle;
    envelope->mSustainSize = sustainSize;
    envelope->mUsingRates = usingRates;
    envelope->mLinearTime = linearTime;
    envelope->mDrawGlow = drawGlow;
    envelope->mFillBelow = fillBelow;
    envelope->mPrettyAlpha = prettyAlpha;
    // Set only when the attribute is present, so that the member's own initial value stands
    // otherwise. The same holds for the highlight colour and the substitute curve below.
    if (const XmlAttribute* colour = attribute("default-color"))
        envelope->mDefaultColour = AColour::GetColourFromAttribute(colour, context);
    if (const XmlAttribute* colour = attribute("hl-color"))
        envelope->mHighlightColour = AColour::GetColourFromAttribute(colour, context);
    if (attribute("fake-decay-release-curve") != nullptr)
        envelope->mFakeCurve = static_cast<float>(
            UIBuilderUtils::GetOptionalDoubleAttribute("fake-decay-release-curve", node, style, 0.0, context));
    return envelope.release();
}

// The role names are appended to a copy of the parameter list, which lets the base class resolve
// one parameter id for each role. An unbound role has the id -1.
ADSREnvelope::ADSREnvelope(const std::string& name, IParameterControllerGenerator* generator, ParamListSpec&& spec,
                           bool shiftDragEnabled)
    : SmartComponent(name), IViewControlledWithParamList(generator, this, ParamListSpec::CopyAppendingNames(spec, RoleNames())),
      mShiftDragEnabled(shiftDragEnabled), mGestures(*this, *this)
{
    CheckRequiredParams(4);
    RegisterSlot<void(int, int)>("adsrenvelope_status", [this](int envelope, int state) {
        GuardedCall(*this, "adsrenvelope_status", [this, envelope, state] {
            // The signal counts envelopes from 0 and mIndex from 1: a signal for envelope 0
            // reaches the component whose index is 1.
            if (mIndex == envelope + 1)
                SetDisplayState(state);
        });
    });
    RegisterSignal("SendLastPtPosition", &mSendLastPtPosition);
    RegisterSlot<void()>("LastPtPositionAsked",
                         [this] { GuardedCall(*this, "LastPtPositionAsked", [this] { SendLastPointPosition(); }); });
    // Decides whether the width is divided among four time segments or three.
    mHasDelay = RoleId(kDelay) != -1;
    // The largest float marks a measure not taken yet. The first real one differs from it and so
    // counts as a change, while Pixels reads it as 0.
    mRoleMeasures.fill(std::numeric_limits<float>::max());
    for (std::size_t i = 0; i < mPoints.size(); ++i)
    {
        mPoints[i] = std::make_unique<DraggablePoint>("Point " + FormatNumber(static_cast<double>(i), NumberFormat::kFixed, 0), this, static_cast<int>(i),
                                                      juce::Point<int>(0, 0));
        // addChildComponent leaves the child invisible, so visibility is set point by point below.
        addChildComponent(mPoints[i].get());
    }
    for (std::size_t i = 2; i < mPoints.size(); ++i)
        mPoints[i]->setVisible(true);
    mPoints[1]->setVisible(mHasDelay || RoleId(kInitialPeak) != -1);
    // Point 0 is the start of the curve and is kept hidden; the press and drag handlers ignore it.
    mPoints[0]->setVisible(false);
    mPoints[0]->setEnabled(false);
}

// Open gestures are ended first, while the members they work with still exist. The points belong
// to mPoints, so they are only detached here and are deleted with the array.
ADSREnvelope::~ADSREnvelope()
{
    mGestures.CloseAll();
    for (auto& point : mPoints)
        removeChildComponent(point.get());
}

const AttributeRegistry& ADSREnvelope::GetAttributeRegistry() const
{
    // Built on the first call and then shared by later ones, so nothing particular to the first
    // object may go into it. The captured pointer serves only to reach the base class's registry.
    static const AttributeRegistry registry = [this] {
        AttributeRegistry r("adsrenvelope", SmartComponent::GetAttributeRegistry());
        using A = ADSREnvelope;
        // The entry's default is 0; an envelope built without "index" still reads -1.
        r.Set("index", MakeAccessor(
                           AttributeKind::Int, std::int64_t{0},
                           [](const AttributesHolder& h) {
                               return AttributeValue(std::int64_t{AttributeRegistry::Cast<A>(h).GetIndex()});
                           },
                           [](AttributesHolder& h, const AttributeValue& v) { AttributeRegistry::Cast<A>(h).SetIndex(v.ToInt()); }));
        // The registry holds the style as a number, whereas Create reads it as a word.
        r.AddIntMember("sustain-style", &A::mSustainStyle, kSustainNone);
        r.AddFloatMember("sustain-size", &A::mSustainSize, 1.0f);
        r.AddBoolMember("using-rates", &A::mUsingRates, false);
        r.AddBoolMember("linear-time", &A::mLinearTime, true);
        r.AddColourMemberWithDefault("default-color", &A::mDefaultColour, juce::Colour(0x4C6551D0u));
        r.AddColourMemberWithDefault("hl-color", &A::mHighlightColour, juce::Colour(0x0000A8FFu));
        r.AddBoolMember("draw-glow", &A::mDrawGlow, true);
        r.AddBoolMember("shift-drag-enable", &A::mShiftDragEnabled, false);
        return r;
    }();
    return registry;
}

// ---- Roles and measures ----

std::int32_t ADSREnvelope::RoleId(std::size_t role) const
{
    const std::vector<std::int32_t>& ids = GetRoleIds();
    return role < ids.size() ? ids[role] : -1;
}

// The result is null for an unbound role, and may be null when no controller is found for the id,
// so callers must test it.
IParameterController* ADSREnvelope::RoleController(std::size_t role)
{
    const std::int32_t id = RoleId(role);
    return id == -1 ? nullptr : FindBoundController(*this, id);
}

// The greatest length one time segment can have. With a width of 300 and a sustain line of 60 it
// is 80 for three segments, or 60 when there is a delay.
float ADSREnvelope::Share() const
{
    return (static_cast<float>(getWidth()) - mSustainWidth) * (mHasDelay ? 0.25f : 1.0f / 3.0f);
}

// Turns the controller's normalized value into the measure used for placing and drawing. The
// result says whether the measure changed, so that UpdateViewFromModel can skip work; an unbound
// role leaves its entry untouched.
bool ADSREnvelope::UpdateRoleMeasure(std::size_t role)
{
    if (role >= kRoleCount)
        return false;
    IParameterController* controller = RoleController(role);
    if (controller == nullptr)
        return false;
    const float v = controller->GetValue();
    const MappingTools::Mapping mapping = controller->GetMapping();
    const float top = mapping.NormalizedToValue(1.0f);
    const float height = static_cast<float>(getHeight());
    // A role without a branch below, such as the edited point, keeps the measure 0.
    float measure = 0.0f;
    if (IsTimeRole(role))
    {
        // Linear time uses the mapped value, otherwise the normalized one is the length itself.
        // Rates run backwards: the higher the rate, the shorter the segment. With a mapping from 0
        // to 10, a value of 2.5, a width of 300 and three segments, the length is 2.5 / (10 * 3) *
        // 300 = 25 pixels.
        const float h = mLinearTime ? (mUsingRates ? top - mapping.NormalizedToValue(v) : mapping.NormalizedToValue(v))
                                    : (mUsingRates ? 1.0f - v : v);
        const float o = mLinearTime ? top : 1.0f;
        // A mapping whose top is 0 has no length to measure against.
        measure = o != 0.0f ? h / (o * (mHasDelay ? 4.0f : 3.0f)) * (static_cast<float>(getWidth()) - mSustainWidth) : 0.0f;
    }
    else if (IsLevelRole(role))
        measure = (height - static_cast<float>(mPoints[0]->getHeight()) * 0.5f) * v;
    else if (role == kAttackCurve || role == kDecayCurve || role == kReleaseCurve)
        measure = mapping.NormalizedToValue(v);
    else if (role == kCurrentPhase)
    {
        // Phases are stored as if a delay existed, so that DrawPhaseDot needs one table only.
        // Without a delay, phase 1 becomes 2; phase 0 stays 0, which draws no dot.
        const std::int32_t phase = controller->GetDiscreteIndex();
        measure = static_cast<float>(phase != 0 && !mHasDelay ? phase + 1 : phase);
    }
    else if (role == kPhasePosition)
        measure = v;
    // Besides spoiling the geometry, a NaN differs from itself and would be reported as a change
    // on each call.
    if (!std::isfinite(measure))
        measure = 0.0f;
    const bool changed = measure != mRoleMeasures[role];
    mRoleMeasures[role] = measure;
    return changed;
}

// The index is not checked; callers pass a valid point number.
int ADSREnvelope::CentreX(int index) const
{
    return mPoints[static_cast<std::size_t>(index)]->GetCentre().x;
}

// A time role also moves the points after its own, since each is placed relative to the one
// before; onlyThis stops that chain after the first point. Level roles move their points
// vertically and leave the others alone.
void ADSREnvelope::PlacePointsFromRole(std::size_t role, bool onlyThis)
{
    const int height = getHeight();
    const auto measure = [this](std::size_t r) { return Pixels(mRoleMeasures[r]); };
    // Measures of 20, 30, 40 and 50 for delay, attack, decay and release put the centres at 20,
    // 50, 90 and 140 when there is no sustain line.
    switch (role)
    {
    case kDelay:
        mPoints[1]->SetCenterX(measure(kDelay));
        if (onlyThis)
            break;
        [[fallthrough]];
    case kAttack:
        mPoints[2]->SetCenterX(CentreX(1) + measure(kAttack));
        if (onlyThis)
            break;
        [[fallthrough]];
    case kDecay:
        mPoints[3]->SetCenterX(CentreX(2) + measure(kDecay));
        if (onlyThis)
            break;
        [[fallthrough]];
    case kRelease:
        // The release begins after the sustain line. Both lengths are added before rounding down:
        // 10.6 and 20.7 give 31, where separate rounding would give 30.
        mPoints[4]->SetCenterX(CentreX(3) + Pixels(mSustainWidth + mRoleMeasures[kRelease]));
        break;
    case kSustain: mPoints[3]->SetCenterY(height - measure(kSustain)); break;
    case kPeak: mPoints[2]->SetCenterY(height - measure(kPeak)); break;
    case kInitialPeak: mPoints[1]->SetCenterY(height - measure(kInitialPeak)); break;
    // The curve starts and ends at the release level, so both outer points move.
    case kReleaseLevel:
        mPoints[0]->SetCenterY(height - measure(kReleaseLevel));
        mPoints[4]->SetCenterY(height - measure(kReleaseLevel));
        break;
    // Curve and phase roles move no point, but the repaint below is still needed because drawing
    // reads their measures.
    default: break;
    }
    repaint();
}

void ADSREnvelope::UpdateViewFromModel(std::int32_t paramId)
{
    // Unbound roles carry -1 in the id list, so searching for it would find one of them.
    if (paramId == -1)
        return;
    const std::vector<std::int32_t>& ids = GetRoleIds();
    const auto found = std::find(ids.begin(), ids.end(), paramId);
    if (found == ids.end())
        return;
    const std::size_t role = static_cast<std::size_t>(found - ids.begin());
    // An unchanged measure means the points already stand right, so neither layout nor repaint is
    // needed.
    if (UpdateRoleMeasure(role))
        PlacePointsFromRole(role, false);
}

void ADSREnvelope::OnParamIdChanging(std::size_t)
{
    // A gesture opened under the old id has to end before the id changes, or its end could no
    // longer be matched to its beginning.
    mGestures.CloseAll();
}

// ---- Layout and states ----

void ADSREnvelope::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    for (auto& point : mPoints)
        point->ApplyLook(mPointLook);
    // Point 3 is the one that stands at the sustain level.
    if (mSustainStyle == kSustainImage)
        mPoints[3]->SetDisplayImage(true);
    // The height at loading is the scale 1 for point size, strokes and the phase dot. The lower
    // limit of 1 prevents a division by zero, and the value must be set before
    // UpdateChildrenBounds divides by it.
    mReferenceHeight = std::max(1, getHeight());
    SetDisplayState(3);
    UpdateChildrenBounds();
}

void ADSREnvelope::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    // Comes before the measuring below, which subtracts it from the width. With a width of 300, a
    // size of 0.6 and no delay it is 60.
    mSustainWidth = mSustainStyle == kSustainLine ? width * mSustainSize * (mHasDelay ? 0.25f : 1.0f / 3.0f) : 0.0f;
    const float pointSize = height / static_cast<float>(mReferenceHeight) * kMaxPointSize;
    if (pointSize > kMaxPointSize)
        return;
    const int size = static_cast<int>(pointSize);
    // The new sizes have to be in place before the levels are measured, since half of point 0's
    // height is taken off their range.
    for (auto& point : mPoints)
        point->setBounds(point->getX(), point->getY(), size, size);
    // Every role is measured before any point is placed: placing one role moves the points after it.
    for (std::size_t role = 0; role < kRoleCount; ++role)
    {
        // An unbound peak counts as the full level, so the attack still rises to the top. Other
        // unbound roles count as 0.
        if (RoleId(role) != -1)
            UpdateRoleMeasure(role);
        else
            mRoleMeasures[role] = role == kPeak ? height - static_cast<float>(mPoints[0]->getHeight()) * 0.5f : 0.0f;
    }
    for (std::size_t role = 0; role < kRoleCount; ++role)
        PlacePointsFromRole(role, false);
    // The start stays at the left edge; its height was set by the release level above.
    mPoints[0]->SetCenterPosition(0, mPoints[0]->GetCentre().y);
    repaint();
}

// State 0 sends the envelope behind its siblings, and 1 to 3 bring it to the front without taking
// the keyboard focus. Only state 3 shows and enables the points.
void ADSREnvelope::SetDisplayState(std::int32_t state)
{
    mState = state;
    if (state == 0)
        toBack();
    else if (state >= 1 && state <= 3)
        toFront(false);
    // Works only after mState has been assigned, because the sending method checks it.
    if (state == 3)
        SendLastPointPosition();
    for (auto& point : mPoints)
    {
        point->setVisible(state == 3);
        point->setEnabled(state == 3);
    }
    mPoints[0]->setVisible(false);
    if (!mHasDelay)
        mPoints[1]->setVisible(false);
    // Leaving state 3 disables the points, possibly in the middle of a drag, so the gestures are
    // released here without waiting for the mouse.
    if (state != 3)
        mGestures.Release();
    repaint();
}

void ADSREnvelope::SendLastPointPosition()
{
    if ((mState != 2 && mState != 3) || !isVisible())
        return;
    const juce::Component* parent = getParentComponent();
    if (parent == nullptr || parent->getWidth() <= 0)
        return;
    const DraggablePoint& last = *mPoints[4];
    // Sends the right edge of the last point as a fraction of the parent's width: 150 in a parent
    // of 600 gives 0.25. A point not to the right of x = 0 gives the fixed 0.3 instead.
    mSendLastPtPosition(last.getX() > 0 ? static_cast<double>(last.getRight()) / parent->getWidth() : 0.3);
}

// The same fraction as SendLastPointPosition sends, but returned, with 0 for the cases where that
// method stays silent or falls back to 0.3.
float ADSREnvelope::GetZoomExtent()
{
    const juce::Component* parent = getParentComponent();
    if ((mState != 2 && mState != 3) || !isVisible() || parent == nullptr || parent->getWidth() <= 0)
        return 0.0f;
    const DraggablePoint& last = *mPoints[4];
    return last.getX() > 0 ? static_cast<float>(last.getRight()) / static_cast<float>(parent->getWidth()) : 0.0f;
}

juce::Component* ADSREnvelope::GetDraggedComponent(std::int32_t index)
{
    return index >= 1 && index <= 4 ? mPoints[static_cast<std::size_t>(index)].get() : nullptr;
}

// The mouse is taken only over a point's rectangle, and only in state 3, so components beneath
// stay reachable through the rest of the area.
bool ADSREnvelope::hitTest(int x, int y)
{
    if (mState != 3)
        return false;
    return std::any_of(mPoints.begin(), mPoints.end(),
                       [x, y](const auto& point) { return point->getBounds().contains(x, y); });
}

void ADSREnvelope::enablementChanged()
{
    // A drag cut short by disabling closes its gestures: the release never comes.
    if (!isEnabled())
        mGestures.Release();
    SmartComponent::enablementChanged();
}

// ---- Dragging ----

void ADSREnvelope::Write(std::size_t role, float value, bool notify)
{
    const std::int32_t id = RoleId(role);
    if (id == -1)
        return;
    // The callback below runs whatever notify says; the flag only goes to the gesture.
    mGestures.WriteValue(id, value, notify);
    if (mParameterValueChangedWithParamId)
        (*mParameterValueChangedWithParamId)(id, value);
}

// The inverse of the length computed in UpdateRoleMeasure: a fraction of the segment becomes a
// normalized value. In linear time, e = 0.25 with a top of 10 means the value 2.5, and a mapping
// of 10 * n * n then gives n = 0.5. Reversal for rates is done by the caller beforehand.
float ADSREnvelope::TimeValue(std::size_t role, float e)
{
    if (!mLinearTime)
        return e;
    const IParameterController* controller = RoleController(role);
    if (controller == nullptr)
        return e;
    const MappingTools::Mapping mapping = controller->GetMapping();
    return mapping.ValueToNormalized(mapping.NormalizedToValue(1.0f) * e);
}

void ADSREnvelope::OnPointPressed(DraggablePoint*, int index, const juce::Point<int>&, const juce::MouseEvent&)
{
    if (index <= 0 || index > 4)
        return;
    GuardedCall(*this, "point pressed", [this, index] {
        // Ends whatever an earlier press may have left open before a new drag begins.
        mGestures.Release();
        // Points 1 to 4 are spread over the normalized range as 0, 1/3, 2/3 and 1, while the
        // callback below gets the plain numbers 0 to 3.
        if (RoleId(kEditedPoint) != -1)
            mGestures.WriteValue(RoleId(kEditedPoint), static_cast<float>(index - 1) / 3.0f);
        if (mDiscreteParameterValueChanged)
            (*mDiscreteParameterValueChanged)(index - 1);
        // The segment is measured from where the previous point stood at the press.
        mDragAnchorX = static_cast<float>(CentreX(index - 1));
        // Balanced by the Release in OnPointReleased, or by the ones in SetDisplayState and
        // enablementChanged when the drag is cut short.
        mGestures.Hold();
    });
}

void ADSREnvelope::OnPointReleased(DraggablePoint*, int index, const juce::Point<int>&, const juce::MouseEvent& e)
{
    if (index == 0)
        return;
    mGestures.Release();
    GuardedCall(*this, "point released", [this, &e] {
        // A copy is walked, so a listener may remove itself during the call without invalidating
        // the iteration.
        const std::set<ISmartComponentListener*> listeners = GetListeners();
        for (ISmartComponentListener* listener : listeners)
            listener->onSmartComponentMouseUp(this, e);
    });
}

// Limits the pointer and reports the roles to write: a is the segment ending at the point, and b
// the following one in shift mode, or kRoleCount for none. The index must be 1 to 4, as it selects
// table entries.
int ADSREnvelope::ConstrainDragX(int index, int x, bool shift, std::size_t& a, std::size_t& b) const
{
    const int width = getWidth();
    const int upper = shift && index <= 3 ? CentreX(index + 1) : width;
    const int lower = CentreX(index - 1);
    // The upper limit is tested first and wins if the limits cross, a case std::clamp does not
    // allow.
    const int r = x >= upper ? upper : std::max(x, lower);
    const float maxLen = (static_cast<float>(width) - mSustainWidth) / (mHasDelay ? 4.0f : 3.0f);
    static constexpr std::size_t kTimeRoles[] = {kDelay, kAttack, kDecay, kRelease};
    static constexpr std::size_t kNextRoles[] = {kAttack, kDecay, kRelease, kRoleCount};
    a = kTimeRoles[index - 1];
    b = kRoleCount;
    // Without shift, a segment longer than its share is not stopped here; the clamped fraction in
    // OnPointDragged caps its value.
    if (!shift)
        return r;
    b = kNextRoles[index - 1];
    const int m = static_cast<int>(maxLen);
    int lo = 0;
    int hi = width;
    // In shift mode neither neighbouring segment may exceed its greatest length. With a length of
    // 100 and points 1 and 3 at 0 and 150, point 2 may move from 50 to 100, so a pointer at 120
    // gives 100.
    switch (index)
    {
    case 1: lo = CentreX(2) - m; hi = m; break;
    case 2: lo = CentreX(3) - m; hi = CentreX(1) + m; break;
    case 3: lo = CentreX(4) - m; hi = CentreX(2) + m; break;
    default: lo = CentreX(3); hi = CentreX(3) + m; break;
    }
    lo = std::clamp(lo, 0, width);
    hi = std::clamp(hi, 0, width);
    return r >= hi ? hi : std::max(r, lo);
}

void ADSREnvelope::OnPointDragged(DraggablePoint*, int index, const juce::Point<int>& centre, const juce::MouseEvent& e)
{
    if (index <= 0 || index > 4)
        return;
    GuardedCall(*this, "point dragged", [this, index, centre, &e] {
        const bool shift = mShiftDragEnabled && e.mods.isShiftDown();
        std::size_t a = kRoleCount;
        std::size_t b = kRoleCount;
        const float x = static_cast<float>(ConstrainDragX(index, centre.x, shift, a, b));
        const float width = static_cast<float>(getWidth());
        const float height = static_cast<float>(getHeight());
        const float share = Share();
        // The sustain line lies between points 3 and 4 and is no part of the release, so its width
        // is taken off.
        const float h = index == 4 && mSustainStyle == kSustainLine ? mSustainWidth : 0.0f;
        const auto fraction = [share](float length) { return share > 0.0f ? std::clamp(length / share, 0.0f, 1.0f) : 0.0f; };
        // With a share of 100 and the anchor at 50, an x of 90 gives 0.4. If the next point is at
        // 150, eB below gives 0.6, so in shift mode the two segments together keep their length of
        // 100.
        float eA = fraction(x - mDragAnchorX - h);
        const float next = index < 4 ? static_cast<float>(CentreX(index + 1)) : width;
        float eB = shift ? fraction(next - x - h) : 0.0f;
        mDragState.Set(static_cast<std::int32_t>(static_cast<float>(CentreX(index - 1)) + width * 0.25f * eA), index, e);
        // A long segment means a low rate, matching the reversal in UpdateRoleMeasure.
        if (mUsingRates)
        {
            eA = 1.0f - eA;
            eB = 1.0f - eB;
        }
        const float pointHeight = static_cast<float>(mPoints[static_cast<std::size_t>(index)]->getHeight());
        const float span = height - pointHeight * 0.5f;
        // Inverts the level measure. With a height of 100 and a point 16 high the span is 92, so a
        // centre at y = 54 gives 46 / 92 = 0.5.
        const float f = span > 0.0f ? std::clamp((height - static_cast<float>(centre.y)) / span, 0.0f, 1.0f) : 0.0f;
        const float valueA = TimeValue(a, eA);
        const float valueB = b < kRoleCount ? TimeValue(b, eB) : 0.0f;

        // In shift mode the following segment takes what the dragged one gives, so only this point moves.
        const auto timeWrite = [&](std::size_t previousPoint) {
            if (shift && b < kRoleCount)
            {
                Write(b, valueB, false);
                UpdateRoleMeasure(b);
            }
            Write(a, valueA, !shift);
            // The shift writes pass notify as false, so the measures are refreshed and the point
            // is moved by hand. A change arriving later through UpdateViewFromModel then finds the
            // same measure and moves nothing.
            if (shift)
            {
                UpdateRoleMeasure(a);
                const int base = previousPoint == 0 ? 0 : CentreX(static_cast<int>(previousPoint));
                mPoints[static_cast<std::size_t>(index)]->SetCenterX(base + Pixels(mRoleMeasures[a]));
                repaint();
            }
        };
        switch (index)
        {
        case 1:
            // Without a delay the first point has no time to set, so horizontal movement is
            // ignored.
            if (mHasDelay)
                timeWrite(0);
            if (RoleId(kInitialPeak) != -1)
                Write(kInitialPeak, f, true);
            break;
        case 2:
            timeWrite(1);
            if (RoleId(kPeak) != -1)
                Write(kPeak, f, true);
            break;
        case 3:
            timeWrite(2);
            Write(kSustain, f, true);
            break;
        default:
            // No segment follows the release, so there is nothing to trade with and shift makes no
            // difference to the write.
            Write(kRelease, valueA, true);
            if (RoleId(kReleaseLevel) != -1)
                Write(kReleaseLevel, f, true);
            break;
        }
        const std::set<ISmartComponentListener*> listeners = GetListeners();
        for (ISmartComponentListener* listener : listeners)
            listener->onSmartComponentMouseDrag(this, e);
    });
}

// ---- Drawing ----

juce::Path ADSREnvelope::CurvePath() const
{
    const auto centre = [this](int i) { return mPoints[static_cast<std::size_t>(i)]->GetCentre().toFloat(); };
    const auto bound = [this](std::size_t role) { return RoleId(role) != -1; };
    juce::Path path;
    path.startNewSubPath(centre(0));
    for (int segment = 1; segment <= 4; ++segment)
    {
        // Segment n ends at point n: delay, attack, decay, release. The delay is straight, as is
        // an attack without a curve parameter; decay and release fall back to mFakeCurve.
        float c = 0.0f;
        if (segment == 2 && bound(kAttackCurve))
            c = mRoleMeasures[kAttackCurve];
        else if (segment == 3)
            c = bound(kDecayCurve) ? mRoleMeasures[kDecayCurve] : mFakeCurve;
        else if (segment == 4)
            c = bound(kReleaseCurve) ? mRoleMeasures[kReleaseCurve] : mFakeCurve;
        // Added before the start is read from the path, so that the release begins at the end of
        // the sustain line.
        if (segment == 4 && mSustainStyle == kSustainLine)
            path.lineTo(centre(3).x + mSustainWidth, centre(3).y);
        const juce::Point<float> target = centre(segment);
        const juce::Point<float> start = path.getCurrentPosition();
        // A curvature of 0 would divide by zero, and a segment without width has no steps to draw.
        // The negated comparison also sends NaN this way.
        if (c == 0.0f || !(target.x - start.x > 0.0f))
        {
            path.lineTo(target);
            continue;
        }
        const float length = target.x - start.x;
        const int steps = static_cast<int>(length);
        // The ratio (e^(ct) - 1) / (e^c - 1) runs from 0 to 1. Halfway along, c = 2 gives about
        // 0.27, a slow start, and c = -2 gives about 0.73, a fast one.
        const float denominator = std::expm1(c);
        for (int j = 1; j <= steps; ++j)
        {
            const float ratio = denominator != 0.0f ? std::expm1(c * static_cast<float>(j) / length) / denominator
                                                    : static_cast<float>(j) / length;
            const float y = start.y + (target.y - start.y) * ratio;
            // A very large c overflows the exponential, and infinity over infinity is NaN; such a
            // step takes the target's height.
            path.lineTo(start.x + static_cast<float>(j), std::isfinite(y) ? y : target.y);
        }
    }
    return path;
}

void ADSREnvelope::DrawPhaseDot(juce::Graphics& g, float scale) const
{
    const int phase = static_cast<int>(mRoleMeasures[kCurrentPhase]);
    if (phase < 1 || phase > 5)
        return;
    juce::Colour colour = mState == 2 ? mHighlightColour : GetForegroundFill();
    // Outside state 3 the dot keeps 40 % of its opacity: an alpha of 255 becomes 102.
    if (mState != 3)
        colour = colour.withAlpha(static_cast<juce::uint8>(std::min(255L, std::lround(colour.getAlpha() * 0.4))));
    // Phase n runs from point kFrom[n - 1] to point kTo[n - 1]. Phase 4, the sustain, has point 3
    // at both ends, so the dot rests there.
    static constexpr int kFrom[] = {0, 1, 2, 3, 3};
    static constexpr int kTo[] = {1, 2, 3, 3, 4};
    const juce::Point<float> from = mPoints[static_cast<std::size_t>(kFrom[phase - 1])]->GetCentre().toFloat();
    const juce::Point<float> to = mPoints[static_cast<std::size_t>(kTo[phase - 1])]->GetCentre().toFloat();
    const auto bound = [this](std::size_t role) { return RoleId(role) != -1; };
    float c = 0.0f;
    if (phase == 2 && bound(kAttackCurve))
        c = mRoleMeasures[kAttackCurve];
    else if (phase == 3 || phase == 4)
        c = bound(kDecayCurve) ? mRoleMeasures[kDecayCurve] : mFakeCurve;
    else if (phase == 5)
        c = bound(kReleaseCurve) ? mRoleMeasures[kReleaseCurve] : mFakeCurve;
    const float u = phase == 5 && mSustainStyle == kSustainLine ? mSustainWidth : 0.0f;
    const float p = mRoleMeasures[kPhasePosition];
    // The release starts u pixels after point 3. From 100 to 200 with u = 20, the middle of the
    // phase is at 80 * 0.5 + 120 = 160.
    const float x = (to.x - from.x - u) * p + from.x + u;
    const float denominator = std::expm1(c);
    // The same formula as in CurvePath, so that the dot stays on the drawn line; a straight
    // segment uses the position itself.
    const float ratio = c != 0.0f && denominator != 0.0f ? std::expm1(c * p) / denominator : p;
    float y = from.y + (to.y - from.y) * ratio;
    if (!std::isfinite(y))
        y = to.y;
    const float d = 25.6f * scale;
    g.setColour(colour);
    g.fillEllipse(x - d / 2.0f, y - d / 2.0f, d, d);
}

void ADSREnvelope::Draw(juce::Graphics& g)
{
    const float height = static_cast<float>(getHeight());
    const float scale = height / static_cast<float>(mReferenceHeight);
    if (!mBackgroundColour.isTransparent())
        g.fillAll(mBackgroundColour);
    const juce::Colour fg = GetForegroundFill();
    juce::Colour line = fg;
    switch (mState)
    {
    case 0: line = mDefaultColour; break;
    // The cast selects the 0 to 255 overload of withAlpha; a plain int would be ambiguous between
    // that and the float one.
    case 1: line = fg.withAlpha(static_cast<juce::uint8>(0x4C)); break;
    case 2: line = mHighlightColour.withAlpha(static_cast<juce::uint8>(0x99)); break;
    default: break;
    }
    const juce::Path curve = CurvePath();
    if (mFillBelow && mState >= 1 && mState <= 3)
    {
        // The outline is copied because the open curve is still stroked below. The copy is closed
        // along the bottom edge, from under the last point back to the left corner.
        juce::Path fill(curve);
        fill.lineTo(static_cast<float>(mPoints[4]->GetCentre().x), height);
        fill.lineTo(0.0f, height);
        fill.closeSubPath();
        const juce::Colour colour = mState == 2 ? mHighlightColour : fg;
        // The gradient fades to nothing at nine tenths of the height; the plain fill is fainter in
        // state 3 than in the other two.
        if (mPrettyAlpha)
            g.setGradientFill(juce::ColourGradient(colour.withAlpha(static_cast<juce::uint8>(0x4C)), 0.0f, 0.0f,
                                                   colour.withAlpha(static_cast<juce::uint8>(0)), 0.0f, 0.9f * height,
                                                   false));
        else
            g.setColour(colour.withAlpha(static_cast<juce::uint8>(mState == 3 ? 25 : 51)));
        g.fillPath(fill);
    }
    if (mState == 3 && mDrawGlow)
        ALookAndFeel::Instance().StrokePathWithGlow(g, curve, 4.0f * scale, 32.0f * scale, line);
    else
    {
        g.setColour(line);
        g.strokePath(curve, juce::PathStrokeType(4.0f * scale, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    // Drawn last, so that the dot lies on top of the line.
    DrawPhaseDot(g, scale);
}

} // namespace Velquin::JuceVelquinLib
