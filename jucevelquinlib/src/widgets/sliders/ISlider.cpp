/*
 * Turns mouse presses, drags, wheel turns and timer ticks into parameter writes for a slider view,
 * and parameter changes back into repaints. Input handlers choose a parameter id, derived views
 * may intercept or alter the value, and SetValueFromGui rounds it, opens an edit gesture if none
 * is open for that controller, and writes it. Values inside the class are in slider space, 0 to 1,
 * mirrored against the parameter when mReverse is set. The list mGestures pairs BeginEdit with
 * EndEdit and records who opened each gesture, so a press, a wheel turn, a reset animation and a
 * lone write each close their own. The XML attributes are parsed into a record that the
 * constructor copies.
 */
#include "jucevelquinlib/src/widgets/sliders/ISlider.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/xml_tools/StringAliases.h"
#include "basictools/xml_tools/XmlNumbers.h"
#include "jucevelquinlib/src/DeclarativeUI/AttributeValue.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Midi/GUI/MidiAssignable.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;
using namespace SliderNames;

namespace {

// The answer of GetSensitivity that means "no opinion". GetDragSensitivity compares the magnitude,
// so -1000 also asks for the built-in sensitivity, but with its direction flipped.
constexpr float kNoSensitivity = 1000.0f;
// Sensitivities are slider value per pixel: 0.00025 needs 4000 pixels for the whole range, the
// coarse 0.004 needs 250.
constexpr float kFineSensitivity = 0.00025f;
constexpr float kCoarseSensitivity = 0.004f;
constexpr int kHoverIntervalMs = 20;
// Alpha change per hover tick. A full fade takes seven ticks: six reach 0.96 and the seventh
// passes 1 and is clamped, so about 140 ms at 20 ms a tick.
constexpr float kHoverStep = 0.16f;
// Converts a wheel delta to the pixels of an imitated vertical drag: a delta of 0.1 counts as 2
// pixels.
constexpr float kWheelPixelsPerUnit = 20.0f;

// The value printed with that many decimals and read back; a text that cannot be read back throws.
float Rounded(float value, std::int32_t decimals)
{
    return ParseNumber<float>(FormatFloat(value, decimals));
}

// What the fine precision shows beyond the coarse one.
float RoundingDelta(const MappingTools::Mapping& mapping, float value)
{
    // With one decimal coarse and three fine, 0.1234 gives 0.123 - 0.1 = 0.023. SetValueFromGui
    // adds this remainder back during coarse moves, so digits set by a fine drag are kept. Equal
    // precisions leave no remainder and skip the text round trip.
    if (mapping.mPrecision == mapping.mPrecisionFineTune)
        return 0.0f;
    return Rounded(value, mapping.mPrecisionFineTune) - Rounded(value, mapping.mPrecision);
}

// A precision is the leading decimal integer of its text (atoi's reading), held at the int range.
std::int32_t PrecisionFromText(const std::string& text)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(ParseLeadingInteger(text),
                                                              std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Any of the three assignment modes counts; while one is on, presses and drags pick a parameter
// for assignment instead of moving its value.
bool LearnModeOn(const MidiAssignable& midi)
{
    return midi.mMidiLearnOn || midi.mMapAssignModeOn || midi.mMacroAssignOn;
}

// Nothing thrown leaves a JUCE callback: it is logged and the event ignored.
template <typename Body>
void Guarded(const char* where, Body&& body) noexcept
{
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, std::string("ISlider::") + where + ": " + e.what());
    }
    catch (...)
    {
        VLOG(LogChannel::kGui, CLog::kError, std::string("ISlider::") + where + ": unknown exception");
    }
}

// Sets a flag for the length of a scope, whatever leaves it.
class FlagScope
{
public:
    // The earlier value is put back rather than false, so an inner scope on the same flag does not
    // switch it off for the outer one.
    explicit FlagScope(bool& flag) : mFlag(flag), mWas(flag) { mFlag = true; }
    ~FlagScope() { mFlag = mWas; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    // Held by reference, so the flag has to outlive the scope.
    bool& mFlag;
    bool mWas;
};

} // namespace

// ---- Attribute texts ----

std::int32_t ParseDragReleasePos(const std::string& text, const std::string& elementName)
{
    // The match is exact and case-sensitive; any other text, the empty one included, throws with
    // the element's name in the message.
    if (text == "click")
        return kReleaseAtClick;
    if (text == "middle")
        return kReleaseAtMiddle;
    if (text == "value")
        return kReleaseAtValue;
    if (text == "clip-to-bounds")
        return kReleaseClipToBounds;
    VTHROW(elementName + ": unknown drag-release-pos : '" + text + "'");
}

std::int32_t ParseMouseModifiers(const std::string& text)
{
    // Pieces are joined by '+' without spaces: "ctrl+shift" gives kModCtrl | kModShift. "any"
    // clears what stands before it, so "shift+any" is 0 while "any+shift" is kModShift. An empty
    // piece, as in "left+" or an empty text, throws.
    std::int32_t mask = 0;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t plus = text.find('+', start);
        const std::string piece = text.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        if (piece == "left")
            mask |= kModLeft;
        else if (piece == "right")
            mask |= kModRight;
        else if (piece == "middle")
            mask |= kModMiddle;
        else if (piece == "ctrl" || piece == "cmd")
            mask |= kModCtrl;
        else if (piece == "shift")
            mask |= kModShift;
        else if (piece == "alt")
            mask |= kModAlt;
        else if (piece == "any")
            mask = 0;
        else
            VTHROW("unknown mouse modifier '" + piece + "'");
        if (plus == std::string::npos)
            return mask;
        start = plus + 1;
    }
}

std::int32_t GetMouseModifierAttribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                       std::int32_t defaultValue, XmlBuildContext& context)
{
    const XmlAttribute* attribute = UIBuilderUtils::GetAttribute(name, node, style);
    if (attribute == nullptr)
        return defaultValue;
    // Aliases are replaced before the empty test, so a constant that resolves to nothing gives the
    // default instead of reaching the parser, which throws on an empty piece.
    const std::string text =
        ApplyStringAliases(AttributeText(attribute), context.mStringConstants);
    return text.empty() ? defaultValue : ParseMouseModifiers(text);
}

// The string is a function-local static, so the returned reference stays valid after the call.
const std::string& GetLinearMappingName()
{
    static const std::string name = "linear";
    return name;
}

void LogExpressionFailure(const std::string& message, const std::string& expression)
{
    VLOG(LogChannel::kGui, CLog::kError, message + "Failed to evaluate expression " + expression);
}

void ISlider::ParseSliderAttributes(const XmlNode* node, XmlBuildContext& context, ISliderAttribute& record)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const std::string tag(node->name(), node->name_size());
    const auto find = [&](const char* name) { return UIBuilderUtils::GetAttribute(name, node, style); };
    // An absent attribute leaves the member untouched, so the defaults already in the record
    // stand.
    const auto readBool = [&](const char* name, bool& member) {
        if (const XmlAttribute* attribute = find(name))
            member = GetBoolAttributeWithConstants(attribute, tag, context.mNumberConstants);
    };

    const XmlAttribute* horizontal = find(kHorizontal);
    // 1 is horizontal and 0 vertical; without the attribute the slider is vertical, whatever the
    // record held before.
    record.mOrientation =
        horizontal != nullptr && GetBoolAttributeWithConstants(horizontal, tag, context.mNumberConstants) ? 1 : 0;
    readBool(kReverse, record.mReverse);
    readBool(kFineTune, record.mFineTune);
    readBool(kFollowMouse, record.mFollowMouse);
    readBool(kValueWrap, record.mValueWrap);
    readBool(kUseWheel, record.mUseWheel);
    readBool(kDiscreteWheel, record.mDiscreteWheel);
    record.mSliderTooltip =
        UIBuilderUtils::GetStringAttribute(kSliderTooltip, node, style, record.mSliderTooltip, context.mStringConstants);
    readBool(kUnboundedDrag, record.mUnboundedDrag);
    const XmlAttribute* release = find(kDragReleasePos);
    // A missing attribute goes through the same parser as the text "click", so the record's
    // earlier value is not kept here.
    record.mDragReleasePos = ParseDragReleasePos(
        release != nullptr ? ApplyStringAliases(AttributeText(release),
                                                context.mStringConstants)
                           : "click",
        tag);
    readBool(kMoveInParent, record.mMoveInParent);

    const XmlAttribute* curve = find(kMapping);
    const XmlAttribute* minimum = find(kMappingMin);
    const XmlAttribute* maximum = find(kMappingMax);
    // One of the three attributes is enough to give the slider its own mapping, and then both ends
    // are required; only the curve has a fallback, linear. The ends are checked before their text
    // is read, because the lookup returns null for an absent attribute.
    if (curve != nullptr || minimum != nullptr || maximum != nullptr)
    {
      const std::string curveName =
          curve != nullptr ? AttributeText(curve) : GetLinearMappingName();
      CheckRequiredAttribute(minimum, __FILE__, __LINE__, kMappingMin);
      CheckRequiredAttribute(maximum, __FILE__, __LINE__, kMappingMax);
      record.mHasOwnMapping = true;
      record.mMapping = MappingTools::Mapping(
          static_cast<float>(ParseLeadingDouble(AttributeText(minimum))),
          static_cast<float>(ParseLeadingDouble(AttributeText(maximum))),
          MappingTools::PotardMappingUtils::GetMappingFromString(curveName));
    }
    // -1 marks a precision that was not given. The constructor and SetValueFromGui test for that
    // same number, so a text of "-1" acts like no attribute.
    const XmlAttribute* precision = find(kMappingPrecision);
    const XmlAttribute* finePrecision = find(kMappingPrecisionFineTune);
    record.mMappingPrecision = precision != nullptr ? PrecisionFromText(AttributeText(precision)) : -1;
    record.mMappingPrecisionFineTune =
        finePrecision != nullptr ? PrecisionFromText(AttributeText(finePrecision)) : -1;
    record.mHasPrecision = precision != nullptr || finePrecision != nullptr;

    record.mAutomaticResetMs =
        UIBuilderUtils::GetOptionalIntAttribute(kAutomaticResetMs, node, style, record.mAutomaticResetMs, context);
    record.mHoverAnimation =
        UIBuilderUtils::GetBoolAttributeWithMax(kHoverAnimation, node, style, record.mHoverAnimation, context);
    record.mDiscreteValueOffset = UIBuilderUtils::GetOptionalIntAttribute(kDiscreteValueOffset, node, style,
                                                                          record.mDiscreteValueOffset, context);
    readBool(kShowStandardTooltip, record.mShowStandardTooltip);
}

const AttributeRegistry& ISlider::GetAttributeTable()
{
    // Built on the first call and shared by all sliders afterwards; it extends the SmartComponent
    // registry instead of repeating its attributes.
    static const AttributeRegistry registry = [] {
        using A = ISliderAttribute;
        AttributeRegistry table(kViewName, SmartComponent::GetSmartComponentRegistry());
        table.AddIntMember(kHorizontal, &A::mOrientation, 0)
            .AddBoolMember(kReverse, &A::mReverse, false)
            .AddIntMember(kMappingPrecisionFineTune, &A::mMappingPrecisionFineTune, -1)
            .AddBoolMember(kFineTune, &A::mFineTune, true)
            .AddStringMember(kSliderTooltip, &A::mSliderTooltip)
            .AddBoolMember(kFollowMouse, &A::mFollowMouse, false)
            .AddBoolMember(kUnboundedDrag, &A::mUnboundedDrag, true)
            .AddIntMemberWithConverter(kDragReleasePos, &A::mDragReleasePos, kReleaseAtClick, &ParseDragReleasePos)
            .AddBoolMember(kValueWrap, &A::mValueWrap, false)
            .AddIntMember(kDiscreteValueOffset, &A::mDiscreteValueOffset, 0)
            .AddBoolMember(kUseWheel, &A::mUseWheel, false)
            .AddBoolMember(kDiscreteWheel, &A::mDiscreteWheel, false)
            .AddBoolMember(kShowStandardTooltip, &A::mShowStandardTooltip, true);
        return table;
    }();
    return registry;
}

// ---- Construction ----

ISlider::ISlider(const std::string& name, const ISliderAttribute& record, IParameterControllerGenerator* generator,
                 const std::vector<std::int32_t>& ids)
    : SmartComponent(name), IViewControlled(generator, ids, this), ISliderAttribute(record), mResetTimer(*this),
      mHoverTimer(*this), mWheelTimer(*this)
{
    // SetValueFromGui fires this signal without a null test, unlike the two optional ones, so it
    // has to exist before the first write.
    mValueScaledChanged = std::make_unique<boost::signals2::signal<void(double, double)>>();
    SetShowTooltip(true);
    SetClickOnMouseDown(true);

    IParameterController* current = GetParameterController(-1);
    // Without a mapping from the XML the parameter's own is copied. This comes before the rounding
    // remainder below, which reads it, and before the XML precision further down, which overrides
    // part of it.
    if (!mHasOwnMapping)
        mMapping = current->GetMapping();
    mGuiOldValueNormalized = ToSliderSpace(current->GetValue());
    mRoundingDelta = RoundingDelta(mMapping, mMapping.NormalizedToValue(mGuiOldValueNormalized));
    // Named with its class because the derived view is not built yet: during construction a call
    // cannot reach an override there.
    ISlider::UpdateViewFromModel(GetCurrentParamId());

    RegisterSignal(kValueScaledChanged, mValueScaledChanged.get());
    // The index is widened with its sign before it becomes unsigned, so -1 turns into the largest
    // std::size_t.
    RegisterSlot<void(int)>(kSetParamIdxToPaint, [this](int index) {
        SetParamIdxToPaint(static_cast<std::size_t>(static_cast<std::int64_t>(index)));
    });
    // The sense is inverted: a positive value turns the wheel off, zero or less turns it on.
    // Either way a running wheel gesture is closed first, and clearing mDragParamId makes the next
    // MouseDrag take a fresh starting point.
    RegisterSlot<void(int)>(kDisableWheel, [this](int value) {
        mUseWheel = value <= 0;
        mWheelPosition = 0.0f;
        EndWheelGesture();
        if (mUseWheel)
            mDragParamId = -1;
    });
    RegisterSlot<void(const std::string&)>(kSetSliderTooltip, [this](const std::string& text) { mSliderTooltip = text; });
    RegisterSlot<void(int)>(kReverseSlot, [this](int value) { mReverse = value > 0; });

    // Replaces the digits of whichever mapping was chosen above. A missing fine precision copies
    // the coarse one, which makes RoundingDelta return 0 for this mapping.
    if (mMappingPrecision != -1)
    {
        mMapping.mPrecision = mMappingPrecision;
        mMapping.mPrecisionFineTune = mMappingPrecisionFineTune != -1 ? mMappingPrecisionFineTune : mMappingPrecision;
    }
    // -1 leaves the duration that the timer already carries.
    if (mAutomaticResetMs != -1)
        mResetTimer.mDurationMs = mAutomaticResetMs;
}

ISlider::~ISlider()
{
    // A slider that goes mid-gesture (a rebuild, the editor closing) never sees the release.
    Guarded("~ISlider", [this] { CloseAllGestures(); });
    // The timers were built with a reference to this slider and tick into it, so they are stopped
    // before its members go.
    mWheelTimer.stopTimer();
    mHoverTimer.stopTimer();
    mResetTimer.stopTimer();
}

// The press-click attribute is read from the node alone, not from its predefined style; when
// absent, the constructor's choice of clicking on the press stays.
void ISlider::ApplyParameterAttributes(const XmlNode* node, const std::string& name, IMidiAssignmentManager* midi,
                                       XmlBuildContext& context, const ParametersAttributes& parameters)
{
    ParametersAttributes::ApplyTo(node, name, context, parameters, *this, false);
    // A sweep over several sliders (click_and_drag_selector) starts from a press that clicks.
    if (const XmlAttribute* click = node->first_attribute("istrigonmousedown"))
        SetClickOnMouseDown(GetBoolAttribute(click, "istrigonmousedown"));
    MidiAssignable::Init(*this, midi, this);
    RegisterParamTooltip(this, *this, context.mParamTooltipManager, parameters);
}

// ---- Values ----

float ISlider::GetSliderValue(std::int32_t paramId)
{
    return ToSliderSpace(GetParameterController(paramId)->GetValue());
}

// With no current index the first entry is taken, so at least one parameter has to be attached.
std::int32_t ISlider::GetCurrentParamId()
{
    const std::int32_t index = GetCurrentIndex();
    return index >= 0 ? GetParamIdFromIdx(index) : GetEntries().front().paramId;
}

// The painted parameter is chosen by SetParamIdxToPaint and may differ from the current one that
// the mouse changes.
std::int32_t ISlider::GetPaintedParamId()
{
    return GetParamIdFromIdx(mParamIdxToPaint);
}

// An id with no entry is judged by the first entry, and a slider with no entries is not in learn
// mode.
bool ISlider::IsInLearnMode(std::int32_t paramId) const
{
    const std::vector<ParamControllerEntry>& entries = GetEntries();
    for (const ParamControllerEntry& entry : entries)
        if (entry.paramId == paramId)
            return LearnModeOn(entry.midi);
    return !entries.empty() && LearnModeOn(entries.front().midi);
}

// A slider recorded at 50 pixels high and now shown at 100 gives 2, so lengths given in design
// pixels double.
float ISlider::GetDesignScale() const
{
    // Before the builder recorded the reference height, design pixels are pixels.
    return mInitialHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mInitialHeight) : 1.0f;
}

float ISlider::SetValueFromGui(float value, std::int32_t paramId, const MappingTools::Mapping& mapping, bool fine)
{
    IParameterController* controller = GetParameterController(paramId);
    float p = mReverse ? 1.0f - value : value;
    // A value from a feature or the XML may lie outside the range; the host only takes 0..1.
    p = std::isnan(p) ? 0.0f : std::clamp(p, 0.0f, 1.0f);
    const std::int32_t count = controller->GetNbDiscreteValues();
    // The range is cut into equal slices, then the slice is spread back over 0 to 1. With five
    // values, 0.5 scales to 2.5, step 2, and is written as 2/4 = 0.5; 1 scales to 5 and is held at
    // step 4. A single value is written as 0, which avoids a division by zero.
    if (count > 0)
    {
        const double scaled = std::clamp(static_cast<double>(count) * p, 0.0, static_cast<double>(count));
        const std::int32_t step = std::max(0, std::min(count - 1, static_cast<std::int32_t>(scaled)));
        p = count == 1 ? 0.0f : static_cast<float>(step) / static_cast<float>(count - 1);
        if (mDiscreteParameterValueChanged)
            (*mDiscreteParameterValueChanged)(step);
    }
    else if (mapping.mPrecision != -1)
    {
        // Rounding is done in the parameter's units, not on 0..1. On a linear 0 to 100 range with
        // no decimals coarse and one fine, a drag begun at 12.3 keeps a remainder of 0.3, so 40.2
        // rounds to 40 and becomes 40.3.
        float x = mapping.NormalizedToValue(p);
        if (fine)
            x = Rounded(x, mapping.mPrecisionFineTune);
        else
        {
            x = Rounded(x, mapping.mPrecision);
            if (mRoundingDelta != 0.0f)
                x += mRoundingDelta;
        }
        // The added remainder can pass the end of the range, as 100 + 0.3 would, so the result is
        // clamped again.
        p = MappingTools::ClampNormalized(mapping.ValueToNormalized(x));
    }
    // Has no effect when a press, wheel turn or reset already holds this controller, so a drag of
    // many writes remains one edit. The begin has to precede the write.
    OpenGesture(paramId);
    SetParamValue(paramId, p, true);
    // A write of no press, wheel turn or reset is a gesture of its own.
    CloseGestures(GestureOwner::kOneShot);

    (*mValueScaledChanged)(static_cast<double>(static_cast<std::uint32_t>(paramId)),
                           static_cast<double>(mapping.NormalizedToValue(p)));
    // The optional signals may be null. Listeners here receive the value as written, before it is
    // mirrored back to slider space.
    if (mParameterValueChanged)
        (*mParameterValueChanged)(static_cast<double>(p));
    if (mParameterValueChangedWithParamId)
        (*mParameterValueChangedWithParamId)(paramId, p);
    return mReverse ? 1.0f - p : p;
}

float ISlider::ApplyValue(float value, std::int32_t paramId, bool useOwnMapping, bool fine)
{
    // The XML mapping applies if the caller allows it and one was given; otherwise the mapping is
    // asked of the parameter at each write, so it follows that parameter.
    if (useOwnMapping && mHasOwnMapping)
        return SetValueFromGui(value, paramId, mMapping, fine);
    return SetValueFromGui(value, paramId, GetParameterController(paramId)->GetMapping(), fine);
}

void ISlider::SetCurrentValue(float value)
{
    ApplyValue(value, GetCurrentParamId(), true, false);
}

void ISlider::SetValueThroughFeatures(float value, std::int32_t paramId)
{
    // -1 stands for the current parameter. The value passes through ComputeNewValue with no delta,
    // so a view that snaps or limits drags treats values from elsewhere the same way.
    const std::int32_t id = paramId == -1 ? GetCurrentParamId() : paramId;
    const ComputedValue computed = ComputeNewValue(value, 0.0f, id);
    ApplyValue(computed.value, id, true, false);
}

std::string ISlider::GetParamValueAsString(std::int32_t paramId)
{
    IParameterController* controller = GetParameterController(paramId);
    const float p = controller->GetValue();
    const std::int32_t count = controller->GetNbDiscreteValues();
    if (count > 0)
    {
        // This undoes the step coding of SetValueFromGui: with four values, step 2 is stored as
        // 2/3, scales to 2.67 and reads as 2 again. The top value scales to 4 and is held at 3.
        // The offset shifts just the text: step 2 with an offset of 1 shows "3".
        const float v = ToSliderSpace(p);
        const double scaled = std::clamp(static_cast<double>(count) * (std::isnan(v) ? 0.0f : v), 0.0,
                                         static_cast<double>(count));
        const std::int32_t step = std::min(count - 1, static_cast<std::int32_t>(scaled));
        return FormatNumber(static_cast<double>(step) + mDiscreteValueOffset, NumberFormat::kFixed, 0);
    }
    const MappingTools::Mapping parameterMapping = controller->GetMapping();
    // The range and the digits are chosen separately: a slider may convert with the parameter's
    // mapping and yet print with the precision set in the XML.
    const MappingTools::Mapping& valueMapping = mHasOwnMapping ? mMapping : parameterMapping;
    const MappingTools::Mapping& textMapping = mHasPrecision ? mMapping : parameterMapping;
    const float x = valueMapping.NormalizedToValue(p);
    // Fine digits are shown when they add something. With one decimal coarse and three fine, 0.5
    // prints with one decimal and 0.123 with three.
    const bool finer = RoundingDelta(textMapping, x) != 0.0f;
    return FormatFloat(x, finer ? textMapping.mPrecisionFineTune : textMapping.mPrecision);
}

// ---- Following the parameters ----

void ISlider::UpdateViewFromModel(std::int32_t paramId)
{
    // Changes of the other attached parameters are ignored, since one value is painted at a time.
    if (paramId != GetPaintedParamId())
        return;
    const float v = GetSliderValue(paramId);
    // An unchanged value costs no move and no repaint, but the signal below still fires for it.
    if (v != mPaintedValue)
    {
        if (mMoveInParent)
            MoveInParent(v);
        mPaintedValue = v;
        repaint();
    }
    if (mParameterValueChanged)
        (*mParameterValueChanged)(static_cast<double>(v));
}

void ISlider::UpdateViewFromModelValue(std::int32_t, float value)
{
    // Stored without a repaint, so it shows the next time something else has the slider redrawn.
    mGhostValue = value;
}

void ISlider::SetParamIdxToPaint(std::size_t index)
{
    // The painted value is read again at once; otherwise the old parameter's value would stay on
    // screen until the new one changed.
    mParamIdxToPaint = index;
    mPaintedValue = GetSliderValue(GetParamIdFromIdx(index));
    if (mMoveInParent)
        MoveInParent(mPaintedValue);
    repaint();
}

// Moves the whole component along its parent, as a thumb on a track. The fraction applies to the
// free travel, parent size less own size, so the slider stays inside. Y grows downwards, hence the
// flip: in a parent 200 high, a slider 40 high at 0.25 goes to 160 * 0.75 = 120, or to 40 when
// reversed.
void ISlider::MoveInParent(float value)
{
    juce::Component* parent = getParentComponent();
    if (parent == nullptr)
        return;
    if (mOrientation == 0)
    {
        const float f = mReverse ? value : 1.0f - value;
        const int top = static_cast<int>(static_cast<float>(parent->getHeight() - getHeight()) * f);
        if (top == getY())
            return;
        setBounds(getX(), top, getWidth(), getHeight());
    }
    else
    {
        const float f = mReverse ? 1.0f - value : value;
        const int left = static_cast<int>(static_cast<float>(parent->getWidth() - getWidth()) * f);
        if (left == getX())
            return;
        setBounds(left, getY(), getWidth(), getHeight());
    }
    if (dynamic_cast<SmartComponent*>(parent) != nullptr)
        UpdateRelativeBoundsInParent();
}

void ISlider::OnParamIdChanging(std::size_t index)
{
    // A gesture stays on the parameter it began on.
    const std::vector<ParamControllerEntry>& entries = GetEntries();
    if (index >= entries.size())
        return;
    // Gestures are matched by controller while the entry still holds the one that received
    // BeginEdit. Ending and erasing them here means the later release finds nothing to close for
    // this entry and sends no second EndEdit.
    const IParameterController* moving = entries[index].controller.get();
    for (auto gesture = mGestures.begin(); gesture != mGestures.end();)
    {
        if (gesture->controller == moving)
        {
            gesture->controller->EndEdit();
            gesture = mGestures.erase(gesture);
        }
        else
            ++gesture;
    }
}

void ISlider::OnParamIdChanged(std::size_t index, std::int32_t paramId)
{
    if (index == mParamIdxToPaint)
        mMapping = GetParameterController(paramId)->GetMapping();
}

void ISlider::AddTooltipEntries(std::vector<TooltipEntry>& entries)
{
    // Switched off, this also drops the entries that the caller had already gathered.
    if (!mShowStandardTooltip)
    {
        entries.clear();
        return;
    }
    IViewControlled::AddTooltipEntries(entries);
    // The first '@' of the slider's text is replaced by the last entry's text: "Gain: @" with "3
    // dB" becomes "Gain: 3 dB". A text without '@' leaves the standard entries as they are.
    const std::size_t at = mSliderTooltip.find('@');
    if (entries.empty() || at == std::string::npos)
        return;
    std::string text = mSliderTooltip;
    text.replace(at, 1, entries.back().text);
    entries.back().text = std::move(text);
}

bool ISlider::CreateSignal(Signals* component, const std::string& name)
{
    return IViewControlled::CreateSignal(component, name);
}

bool ISlider::CreateSlot(Slots* component, const std::string& name)
{
    return IViewControlled::CreateSlot(component, name);
}

// ---- Defaults of the views' operations ----

juce::Rectangle<float> ISlider::GetThumbBounds(float value, int size) const
{
    // The thumb travels the length less its own size, so it is never cut off for values from 0 to
    // 1: 100 wide with a thumb of 8 at 0.5 starts at x = 46. Vertically, 1 is at the top.
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float s = static_cast<float>(size);
    if (mOrientation == 1)
        return {(w - s) * value, 0.0f, s, h};
    if (mOrientation == 0)
        return {0.0f, (h - s) * (1.0f - value), w, s};
    return {};
}

// The drawing operations are empty by default, so a view overrides those it can paint and callers
// may call any of them.
void ISlider::DrawSpan(juce::Graphics&, float, float, juce::Colour, juce::Colour, bool) {}

void ISlider::DrawRange(juce::Graphics&, float, float, juce::Colour, juce::Colour, std::int32_t) {}

void ISlider::DrawMarker(juce::Graphics&, float, juce::Colour, juce::Colour, std::int32_t) {}

void ISlider::RepaintBetween(float, float)
{
    // The whole slider is redrawn by default; a view that knows where its values lie can override
    // this with a smaller area.
    repaint();
}

void ISlider::RepaintArea(juce::Range<float>, juce::Range<float>)
{
    repaint();
}

void ISlider::DrawHighlightedRegion(juce::Graphics& g, const FeedbackStats& region, juce::Colour a, juce::Colour b,
                                    std::int32_t paramId)
{
    // A view without a region of its own shows the region as a marker at its mean.
    DrawMarker(g, region.mean, a, b, paramId);
}

void ISlider::ReadViewAttributes(XmlNode*, XmlBuildContext&) {}

bool ISlider::InterceptMouseEvent(std::int32_t, const juce::MouseEvent&, std::int32_t&)
{
    // False means "not handled": the press, drag or double-click goes on as usual, and at mouse-up
    // it also lets the return to the default value begin.
    return false;
}

bool ISlider::FeaturesInterceptMouse(const juce::MouseEvent&)
{
    return true;
}

float ISlider::GetSensitivity(const juce::MouseEvent&, std::int32_t)
{
    // Leaves the choice to GetDragSensitivity.
    return kNoSensitivity;
}

ComputedValue ISlider::ComputeNewValue(float value, float delta, std::int32_t)
{
    // The plain sum, not clamped, because MouseDrag has to see by how much an end was passed. The
    // false says that no snapping took place.
    return {value + delta, false};
}

bool ISlider::IsHovered() const
{
    // Only the slider itself counts; the pointer over a child component does not.
    return isMouseOver(false);
}

void ISlider::UpdateAfterChildrenLoading()
{
    // The reference height that GetDesignScale divides by.
    mInitialHeight = getHeight();
}

void ISlider::Draw(juce::Graphics&) {}

const AttributeRegistry& ISlider::GetAttributeRegistry() const
{
    return GetAttributeTable();
}

// ---- Gestures ----

ISlider::GestureOwner ISlider::CurrentOwner() const
{
    // The order decides who owns a write when several states overlap: a wheel turn during a press
    // belongs to the press, and so ends at mouse-up rather than at the wheel's pause.
    if (mInReset)
        return GestureOwner::kReset;
    if (mMousePressed)
        return GestureOwner::kMouse;
    if (mInWheel)
        return GestureOwner::kWheel;
    return GestureOwner::kOneShot;
}

// At most one gesture is open per controller. The owner is fixed at opening: a write made during a
// press finds the press's gesture and leaves it alone, so closing the one-shots afterwards does
// not end the drag.
void ISlider::OpenGesture(std::int32_t paramId)
{
    IParameterController* controller = GetParameterController(paramId);
    for (const OpenedGesture& gesture : mGestures)
        if (gesture.controller == controller)
            return;
    controller->BeginEdit();
    mGestures.push_back({controller, paramId, CurrentOwner()});
}

void ISlider::CloseGestures(GestureOwner owner)
{
    // Closed in the order opened; an EndEdit that reaches back into the slider finds the list consistent.
    std::vector<OpenedGesture> closing;
    for (auto gesture = mGestures.begin(); gesture != mGestures.end();)
    {
        if (gesture->owner == owner)
        {
            closing.push_back(*gesture);
            gesture = mGestures.erase(gesture);
        }
        else
            ++gesture;
    }
    for (const OpenedGesture& gesture : closing)
        gesture.controller->EndEdit();
}

void ISlider::CloseAllGestures()
{
    // The list is emptied before the first EndEdit, so a call back into the slider sees no open
    // gestures. Owners are not looked at.
    std::vector<OpenedGesture> closing;
    closing.swap(mGestures);
    for (const OpenedGesture& gesture : closing)
        gesture.controller->EndEdit();
}

void ISlider::EndWheelGesture()
{
    // Also makes the periodic timer act once, since its callback ends up here.
    mWheelTimer.stopTimer();
    CloseGestures(GestureOwner::kWheel);
}

// ---- Dragging ----

void ISlider::StartDrag(const juce::MouseEvent& event, std::int32_t paramId, float value)
{
    // Opened even in learn mode, where no drag follows; mouse-up closes it by its owner.
    OpenGesture(paramId);
    const MappingTools::Mapping& mapping =
        mHasOwnMapping ? mMapping : GetParameterController(paramId)->GetMapping();
    // Taken once per press and kept during the drag, so every coarse value carries the same fine
    // digits.
    mRoundingDelta = RoundingDelta(mapping, mapping.NormalizedToValue(value));
    // The press makes the parameter the one MIDI learn assigns (the right button unselects it).
    GetParameterController(paramId)->SelectForAssignment(event.mods.isRightButtonDown(), false);
    // In learn mode the press selects the parameter but records no starting point.
    if (IsInLearnMode(paramId))
        return;
    mGuiOldValueNormalized = value;
    mDragParamId = paramId;
    mDragSensitivity = GetDragSensitivity(event, paramId);
    const juce::Point<int> screen = event.getScreenPosition();
    // Both screen and local starts are kept: GetDragOffset uses the local one for a drag measured
    // from the press and the screen one for an incremental drag.
    mDragStartScreenPos = static_cast<float>(mOrientation == 1 ? screen.x : screen.y);
    mDragStartPos = static_cast<float>(mOrientation == 1 ? event.x : event.y);
    mIncrementalDrag = false;
}

float ISlider::GetDragSensitivity(const juce::MouseEvent& event, std::int32_t paramId)
{
    const float answer = GetSensitivity(event, paramId);
    if (std::fabs(answer) != kNoSensitivity)
        return answer;
    float base = 0.0f;
    // The number of intervals, not of values: five values give four steps. It is 0 for a parameter
    // not taken as discrete.
    const std::int32_t steps = GetParamIntB(paramId) != 0 ? GetNbDiscreteValues(paramId) - 1 : 0;
    if (mFollowMouse)
    {
        const int length = mOrientation == 1 ? getWidth() : getHeight();
        // One pixel moves the value by one pixel's share of the length, so the value keeps pace
        // with the pointer: 200 pixels give 0.005. A slider with no size yet uses the coarse
        // figure.
        base = length > 0 ? 1.0f / static_cast<float>(length) : kCoarseSensitivity;
    }
    else if (mFineTune && (event.mods.isCommandDown() || event.mods.isRightButtonDown()))
    {
        // Few steps raise the sensitivity so that fine mode still reaches the next one: four steps
        // give 0.00125 per pixel. From 20 steps on, the floor of 0.00025 applies.
        base = kFineSensitivity;
        if (steps > 0)
            base = std::max(0.005f / static_cast<float>(steps), kFineSensitivity);
    }
    else
    {
        base = kCoarseSensitivity;
        // Above 25 steps, each step takes 15 pixels: with 30 steps the figure is 0.00222 and a
        // step is 0.0333. With up to five steps each takes 50 pixels, for example 0.005 per pixel
        // over four steps; between these the plain coarse figure holds.
        if (steps > 25)
            base = (1.0f / 15.0f) / static_cast<float>(steps);
        else if (steps > 0)
            base = std::max(0.02f / static_cast<float>(steps), kCoarseSensitivity);
    }
    return answer < 0.0f ? -base : base;
}

float ISlider::GetDragOffset(const juce::MouseEvent& event) const
{
    // Up and right are positive. In incremental mode the distance runs from the last position that
    // changed the value, otherwise from the drag's starting point.
    if (mIncrementalDrag)
    {
        const juce::Point<int> screen = event.getScreenPosition();
        return mOrientation == 1 ? static_cast<float>(screen.x) - mDragStartScreenPos
                                 : mDragStartScreenPos - static_cast<float>(screen.y);
    }
    return mOrientation == 1 ? static_cast<float>(event.x) - mDragStartPos : mDragStartPos - static_cast<float>(event.y);
}

float ISlider::MouseDrag(const juce::MouseEvent& event, std::int32_t paramId, float value, float sensitivity,
                         bool apply, bool restart)
{
    const juce::Point<int> screen = event.getScreenPosition();
    const float screenPos = static_cast<float>(mOrientation == 1 ? screen.x : screen.y);
    const float localPos = static_cast<float>(mOrientation == 1 ? event.x : event.y);
    // A change of parameter, or an mDragParamId reset to -1, takes the current position and value
    // as the new start, so the drag does not carry over a distance measured for something else.
    if (paramId != mDragParamId || restart)
    {
        mGuiOldValueNormalized = value;
        mDragParamId = paramId;
        mDragStartScreenPos = screenPos;
        mDragSensitivity = sensitivity;
        mDragStartPos = localPos;
    }
    // A modifier pressed in mid-drag changes the sensitivity, and rescaling the whole distance
    // would make the value jump: 100 pixels at 0.004 are 0.4, but at 0.00025 only 0.025. From here
    // on each event adds to the current value, until StartDrag clears the flag.
    if (sensitivity != mDragSensitivity)
        mIncrementalDrag = true;
    const float offset = GetDragOffset(event);
    const float base = mIncrementalDrag ? value : mGuiOldValueNormalized;
    ComputedValue computed = ComputeNewValue(base, offset * sensitivity, paramId);
    float v = computed.value;
    // fmod keeps the sign, hence the correction: 1.2 becomes 0.2, and -0.3 becomes 0.7. Wrapping
    // comes before the range test, so a wrapping slider does not count as having reached an end.
    if (mValueWrap && paramId == GetPaintedParamId())
    {
        v = std::fmod(v, 1.0f);
        if (v < 0.0f)
            v += 1.0f;
    }
    // Taken before the clamp, so that a wheel turned past an end stops accumulating there.
    mOutOfRange = v > 1.0f || v < 0.0f;
    v = MappingTools::ClampNormalized(v);
    // With an unbounded pointer, pushing against an end counts as a snap. The starting point then
    // moves along, and turning back acts at once instead of first undoing the overshoot.
    if (mUnboundedDrag && ((offset < 0.0f && v == 0.0f) || (offset > 0.0f && v == 1.0f)))
        computed.snapped = true;

    // Becomes the value really written, after rounding. Nothing is written when the computed value
    // equals the current one, which spares the host repeated equal edits.
    float result = v;
    if (apply && v != value)
        result = ApplyValue(v, paramId, true, sensitivity >= kFineSensitivity);
    // After a snap the drag starts again from the snapped value and the present position.
    if (computed.snapped && (result != base || v == base))
    {
        mGuiOldValueNormalized = result;
        mDragStartPos = localPos;
    }
    VLOG(LogChannel::kGuiEvent, CLog::kNotice,
         "ISlider::MouseDrag mGuiOldValueNormalized=" + FormatNumber(mGuiOldValueNormalized, NumberFormat::kGeneral)
             + " - mParamFloatValue=" + FormatNumber(result, NumberFormat::kGeneral) + "\n[LOG] ## inSensitivity = "
             + FormatNumber(sensitivity, NumberFormat::kGeneral) + "\n[LOG] ## mouseDiff = "
             + FormatNumber(offset * sensitivity, NumberFormat::kGeneral) + "\n[LOG] ## offset = "
             + FormatNumber(offset, NumberFormat::kGeneral));
    // The screen start moves on only when the value did. In incremental mode, movements too small
    // to survive rounding therefore add up over several events instead of being lost.
    if (result != base)
        mDragStartScreenPos = screenPos;
    return result;
}

// ---- Mouse ----

void ISlider::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    // A press ends a wheel turn and stops the return to the default, whose writes would fight the drag.
    EndWheelGesture();
    StopResetAnimation();
    // Set before the body below, so that gestures opened in it are owned by the press.
    mMousePressed = true;
    Guarded("mouseDown", [&] {
        // Copied because the event is const while switching the pointer's mode needs a source that
        // can be changed.
        juce::MouseInputSource source = event.source;
        if (mUnboundedDrag && source.canDoUnboundedMovement())
            source.enableUnboundedMouseMovement(true);
        std::int32_t id = GetCurrentParamId();
        // The hook may replace the id, for example to pick one of several parameters. When it
        // handles the press, no drag is started here.
        if (!InterceptMouseEvent(kInterceptMouseDown, event, id))
        {
            mLastMouseParamId = id;
            StartDrag(event, id, GetSliderValue(id));
        }
    });
    SmartComponent::mouseDown(event);
}

void ISlider::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    mIsDragging = true;
    Guarded("mouseDrag", [&] {
        if (mIgnoreOwnDrag)
            return;
        const std::vector<ParamControllerEntry>& entries = GetEntries();
        // In learn mode of the first entry the parameter stays still, though mIsDragging above is
        // already set.
        if (!entries.empty() && LearnModeOn(entries.front().midi))
            return;
        std::int32_t id = GetCurrentParamId();
        // mDragKind tells the hook whether this is a pointer drag or one that mouseWheelMove made
        // up.
        if (InterceptMouseEvent(mDragKind, event, id))
            return;
        mLastMouseParamId = id;
        const float sensitivity = GetDragSensitivity(event, id);
        MouseDrag(event, id, GetSliderValue(id), sensitivity, true, false);
    });
    SmartComponent::mouseDrag(event);
}

void ISlider::mouseUp(const juce::MouseEvent& event)
{
    // Starts as true so that a hook that throws does not set off the return to the default value.
    bool consumed = true;
    Guarded("mouseUp", [&] {
        juce::MouseInputSource source = event.source;
        // The pointer is released even when the slider was disabled during the press; moving it
        // needs an enabled slider and a drag that took place.
        if (mUnboundedDrag && source.canDoUnboundedMovement())
        {
            source.enableUnboundedMouseMovement(false);
            if (isEnabled() && mIsDragging)
                PlacePointerAfterDrag(event);
        }
        // mouseExit leaves the fade-out to this point when the pointer goes out during a drag. The
        // test needs mIsDragging, so the flag is cleared only afterwards.
        if (mHoverAnimation && !isMouseOver(false) && mIsDragging)
            StartHoverFade(false);
    });
    mIsDragging = false;
    mMousePressed = false;
    // A disabled slider closes what the press opened but skips the hook, the reset animation and
    // the base class.
    if (!isEnabled())
    {
        CloseGestures(GestureOwner::kMouse);
        CloseGestures(GestureOwner::kOneShot);
        return;
    }
    Guarded("mouseUp", [&] {
        std::int32_t id = GetCurrentParamId();
        consumed = InterceptMouseEvent(kInterceptMouseUp, event, id);
    });
    // The press closes exactly what it opened, whatever the hooks answered.
    CloseGestures(GestureOwner::kMouse);
    // mMousePressed is already off when the hook runs, so a gesture the hook opens itself has the
    // one-shot owner.
    CloseGestures(GestureOwner::kOneShot);
    // Comes after the press's gesture is closed, so the animation's writes open a gesture of their
    // own.
    if (!consumed)
        Guarded("mouseUp", [&] { StartResetAnimation(); });
    // Wheel turns accumulate from zero again, and the cleared parameter id makes the next one take
    // a new starting point.
    mWheelPosition = 0.0f;
    if (mUseWheel)
        mDragParamId = -1;
    SmartComponent::mouseUp(event);
}

void ISlider::PlacePointerAfterDrag(const juce::MouseEvent& event)
{
    juce::Point<int> local;
    switch (mDragReleasePos)
    {
    case kReleaseAtClick:
        juce::Desktop::setMousePosition(event.getMouseDownScreenPosition());
        return;
    case kReleaseAtMiddle:
        local = {getWidth() / 2, getHeight() / 2};
        break;
    case kReleaseAtValue:
    {
        // The thumb is taken as 8 design pixels, and the pointer goes to its centre: on a
        // horizontal slider 100 wide at scale 1 and value 0.5, x = 46 + 4 = 50. The painted
        // parameter's value is used.
        const int size = static_cast<int>(GetDesignScale() * 8.0f);
        const juce::Rectangle<float> thumb = GetThumbBounds(mPaintedValue, size);
        local = {static_cast<int>(thumb.getX() + thumb.getWidth() * 0.5f),
                 static_cast<int>(thumb.getY() + thumb.getHeight() * 0.5f)};
        break;
    }
    // Clip-to-bounds comes here too, and the pointer stays where it is.
    default:
        return;
    }
    juce::Desktop::setMousePosition(localPointToGlobal(local));
}

void ISlider::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    const std::vector<ParamControllerEntry>& entries = GetEntries();
    if (!entries.empty() && LearnModeOn(entries.front().midi))
        return;
    Guarded("mouseDoubleClick", [&] {
        std::int32_t id = GetCurrentParamId();
        if (InterceptMouseEvent(kInterceptDoubleClick, event, id))
            return;
        IParameterController* controller = GetParameterController(id);
        if (controller->IsResetable() == 0)
            return;
        // Cleared first, so that the value lands on the coarse precision. With Command held, the
        // current value is written again instead of the default, which just rounds it: 12.34 with
        // one decimal becomes 12.3.
        mRoundingDelta = 0.0f;
        const float value =
            event.mods.isCommandDown() ? GetSliderValue(id) : ToSliderSpace(controller->GetDefaultValue());
        mGuiOldValueNormalized = ApplyValue(value, id, true, false);
    });
    SmartComponent::mouseDoubleClick(event);
}

void ISlider::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Events that continue after the fingers have left the wheel are dropped, so the value stops
    // with the hand.
    if (!isEnabled() || wheel.isInertial)
        return;
    // A turn the slider does not use goes to the parent, for instance to scroll it. Shift counts
    // when it is the sole flag set, so Shift with another modifier still moves a vertical slider.
    if (!mUseWheel || (event.mods.getRawFlags() == juce::ModifierKeys::shiftModifier && mOrientation != 1))
    {
        if (juce::Component* parent = getParentComponent())
            parent->mouseWheelMove(event.getEventRelativeTo(parent), wheel);
        return;
    }
    Guarded("mouseWheelMove", [&] {
        FlagScope wheelScope(mInWheel);
        IParameterController* current = GetParameterController(-1);
        if (mDiscreteWheel && current->IsDiscrete() != 0)
        {
            // Each event moves one value, whatever its size: with five values the step is 0.25.
            // Just the sign of the delta is read.
            const std::int32_t count = current->GetNbDiscreteValues();
            const float step = count > 1 ? 1.0f / static_cast<float>(count - 1) : 0.0f;
            const float v = GetSliderValue(-1);
            SetCurrentValue(std::signbit(wheel.deltaY) ? v - step : v + step);
        }
        else
        {
            mIncrementalDrag = true;
            // The turn becomes a vertical drag at an imagined position. The event gets whole
            // pixels while p keeps the fraction, so slow turns add up: three deltas of 0.01 make
            // -0.6, which rounds to -1. Turning up lowers y and so raises the value.
            const float p = mWheelPosition - wheel.deltaY * kWheelPixelsPerUnit;
            const juce::MouseEvent synthetic(event.source, juce::Point<float>(0.0f, static_cast<float>(juce::roundToInt(p))),
                                             event.mods, event.pressure, event.orientation, event.rotation,
                                             event.tiltX, event.tiltY, this, this, event.eventTime,
                                             juce::Point<float>(), event.mouseDownTime, event.getNumberOfClicks(), true);
            mDragStartPos = 0.0f;
            // Set around the call so the hooks can tell the wheel from the pointer, then put back
            // for real drags.
            mDragKind = kInterceptWheelDrag;
            mouseDrag(synthetic);
            mDragKind = kInterceptDrag;
            if (!mOutOfRange)
                mWheelPosition = p;
        }
    });
    // The turn stays one gesture until it pauses.
    if (!mGestures.empty())
        mWheelTimer.startTimer(std::max(1, mWheelGesturePauseMs));
}

void ISlider::mouseMove(const juce::MouseEvent& event)
{
    SmartComponent::mouseMove(event);
    Guarded("mouseMove", [&] {
        // The member itself is passed, so the hook can change which parameter counts as being
        // under the mouse.
        InterceptMouseEvent(kInterceptMouseMove, event, mLastMouseParamId);
        if (mLastMouseParamId == -1)
            mLastMouseParamId = GetParamIdFromIdx(std::size_t{0});
    });
}

void ISlider::mouseEnter(const juce::MouseEvent& event)
{
    mWheelPosition = 0.0f;
    if (mUseWheel)
        mDragParamId = -1;
    if (mHoverAnimation)
        StartHoverFade(true);
    SmartComponent::mouseEnter(event);
}

void ISlider::mouseExit(const juce::MouseEvent& event)
{
    // Leaving the slider ends the wheel's edit at once instead of waiting for the pause.
    EndWheelGesture();
    if (mHoverAnimation && !mIsDragging)
        StartHoverFade(false);
    SmartComponent::mouseExit(event);
}

void ISlider::enablementChanged()
{
    // A disabled slider ends what it holds open; its release will not.
    if (!isEnabled())
        LetGo();
    SmartComponent::enablementChanged();
}

void ISlider::OnShowingChanged(bool showing)
{
    // A slider hidden under the mouse (its editor closed) gets no mouse up.
    if (!showing)
        LetGo();
    SmartComponent::OnShowingChanged(showing);
}

// Ends every activity as if all releases had come. The reset timer stops first, as a later tick
// would write and open a new gesture; a mouse-up that still arrives finds nothing left to close.
void ISlider::LetGo()
{
    StopResetAnimation();
    EndWheelGesture();
    CloseAllGestures();
    mIsDragging = false;
    mMousePressed = false;
}

// ---- Timers ----

void ISlider::StartResetAnimation()
{
    StopResetAnimation();
    const std::int32_t duration = mResetTimer.mDurationMs;
    // One step per 10 ms, rounded up: 200 ms gives 20 steps, 25 ms gives 3. The starting value is
    // kept, so each tick computes from it and rounding errors do not build up.
    mResetTimer.mRemainingSteps = static_cast<std::int32_t>(std::ceil(static_cast<float>(duration) * 0.1f));
    mResetTimer.mStartValue = GetSliderValue(-1);
    if (duration > 0)
        mResetTimer.startTimer(std::min(duration, 10));
}

void ISlider::StopResetAnimation()
{
    mResetTimer.stopTimer();
    CloseGestures(GestureOwner::kReset);
}

void ISlider::ResetTick()
{
    // Stopped at each tick and started again below with its own interval, so a slow write cannot
    // be overtaken by the next tick.
    mResetTimer.stopTimer();
    const std::int32_t duration = mResetTimer.mDurationMs;
    const std::int32_t steps = static_cast<std::int32_t>(std::ceil(static_cast<float>(duration) * 0.1f));
    const std::int32_t remaining = mResetTimer.mRemainingSteps;
    // Also guards the division by the number of steps below.
    if (steps <= 0 || remaining <= 0)
    {
        CloseGestures(GestureOwner::kReset);
        return;
    }
    // A straight line from the start to the default. From 1 to 0.5 in 20 steps, the first tick
    // gives 0.5 + 0.5 * 19 / 20 = 0.975; at the last tick the factor is 0 and the default is
    // reached exactly.
    const float d = ToSliderSpace(GetParamDefaultValue(-1));
    const float value =
        d + (mResetTimer.mStartValue - d) * static_cast<float>(remaining - 1) / static_cast<float>(steps);
    {
        // With the flag set, the gesture belongs to the reset and stays open between ticks, so the
        // host sees the whole return as one edit. It closes after the last step, or earlier
        // through StopResetAnimation.
        FlagScope resetScope(mInReset);
        SetCurrentValue(value);
    }
    if (remaining > 1)
    {
        // For 200 ms this gives 0 after the first tick, raised to 1 ms below, and 10 ms after the
        // later ones.
        const int interval = std::min(10, duration - 10 * remaining);
        mResetTimer.mRemainingSteps = remaining - 1;
        mResetTimer.startTimer(std::max(1, interval));
    }
    else
        CloseGestures(GestureOwner::kReset);
}

void ISlider::StartHoverFade(bool fadeIn)
{
    // The alpha is not touched, so a pointer that returns in mid-fade reverses it from where it
    // stands.
    mHoverTimer.stopTimer();
    mHoverTimer.mFadeIn = fadeIn;
    mHoverTimer.startTimer(kHoverIntervalMs);
}

void ISlider::HoverTick()
{
    const float a = mHoverAlpha + (mHoverTimer.mFadeIn ? kHoverStep : -kHoverStep);
    // The timer stops on the tick that passes an end; the clamp then leaves the alpha exactly at 0
    // or 1.
    if (a < 0.0f || a > 1.0f)
        mHoverTimer.stopTimer();
    mHoverAlpha = std::clamp(a, 0.0f, 1.0f);
    repaint();
}

void ISlider::ISliderTimerReset::timerCallback()
{
    // A tick writes the parameter and calls listeners, which may throw; caught here, the exception
    // does not reach the timer's caller.
    Guarded("reset", [this] { mSlider.ResetTick(); });
}

void ISlider::ISliderTimerHover::timerCallback()
{
    mSlider.HoverTick();
}

void ISlider::WheelGestureTimer::timerCallback()
{
    // Reached once no wheel event has restarted the timer for the length of the pause.
    mSlider.EndWheelGesture();
}

} // namespace Velquin::JuceVelquinLib
