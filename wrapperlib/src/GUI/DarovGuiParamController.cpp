/*
 * Connects a widget to one parameter in both directions. Edits go to the manager under the origin
 * code that registration gave back; ParamChangedNotification skips the view refresh for that code,
 * so SetValue and SetData refresh the view themselves when asked to. Fixed facts come from the
 * descriptor, current values from a fresh lookup of the live parameter. The same notification
 * entry also takes the reserved parameters, whose ids are resolved once in the constructor and
 * matched in UpdateLearnMarker to set the flags of the MIDI marker.
 */
#include "wrapperlib/src/GUI/DarovGuiParamController.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/Params/ParamIds.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/Midi/GUI/MidiAssignable.h"
#include "jucevelquinlib/src/Midi/IMidiAssignmentManager.h"
#include "jucevelquinlib/src/Midi/MidiAssignmentChange.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/Params/ParamMappingMgr.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace Velquin {
namespace WrapperLib {

using JuceVelquinLib::MidiAssignable;
using JuceVelquinLib::MidiAssignmentChange;

namespace {

// Positions in the reserved internal table (slot 0) and in the controller parameter table.
constexpr std::uint32_t kSelectedForMidiCCIndex = 3;
constexpr std::uint32_t kAssignmentChangedIndex = 4;
constexpr std::uint32_t kMapAssignModeOnIndex = 14;
constexpr std::uint32_t kMacroAssignIndexIndex = 18;
constexpr std::uint32_t kCurrentMapAssignTargetIndex = 19;

constexpr std::int32_t kVstCanAutomate = 0x1;
constexpr std::int32_t kVstIsBypass = 0x10000;

// The digit at that position of the unit; std::invalid_argument otherwise.
int PrecisionDigit(const std::string& unit, std::size_t position)
{
    // There is no bounds check here: the caller must have made sure that the unit is longer than
    // the position.
    const char c = unit[position];
    if (c < '0' || c > '9')
        throw std::invalid_argument("precision digit expected in unit " + unit);
    return c - '0';
}

std::int32_t IdOf(BaseParameter* param)
{
    // A null parameter gives -1, the same value the reserved id fields start with, so absent and
    // not followed look alike to the code that reads them.
    return param ? static_cast<std::int32_t>(param->GetId()) : -1;
}

} // namespace

DarovGuiParamController::DarovGuiParamController(IParamManager* manager, std::int32_t paramId,
                                                 juce::Component* component, IViewControlled* view,
                                                 const ParamDescriptor& descriptor, ParamMappingMgr* mappingMgr)
    : GuiParamController(manager, paramId, -1)
    , IParameterController(paramId, view)
    , mComponent(component)
    , mDescriptor(&descriptor)
    , mMappingMgr(mappingMgr)
{
    // The reserved parameters first: a missing one leaves nothing registered behind the exception.
    RegisterReserved();
    // The code that registration returns is passed along with each later edit and compared in
    // ParamChangedNotification, which is how the controller recognises its own changes.
    mOwnOrigin = static_cast<std::int32_t>(mManager->RegisterParamListener(static_cast<std::uint32_t>(paramId), this));
    mIgnoredOrigin = mOwnOrigin;
}

DarovGuiParamController::~DarovGuiParamController()
{
    // This object is a listener of each parameter in mReservedRegistrations, so it has to be taken
    // off them before it is gone, or they would go on notifying a destroyed object.
    UnregisterReserved();
    // The parameter's own registration goes in ~GuiParamController.
}

void DarovGuiParamController::RegisterReserved()
{
    const bool learn = mDescriptor->mMidiAssignable;
    const bool mapping = mDescriptor->mMappable || (mDescriptor->mVstFlags & kVstCanAutomate) != 0;
    // The selected-parameter id serves both MIDI learn and mapping, so either one is enough to
    // fetch it. Ids of a group that is not needed stay at -1.
    if (learn || mapping)
        mSelectedId = IdOf(mManager->GetReservedInternalParamInterface(kSelectedForMidiCCIndex, 0));
    if (learn)
    {
        mLearnId = IdOf(mManager->GetReservedInternalParamInterface(kMidiAssign, 0));
        mAssignChangedId = IdOf(mManager->GetReservedInternalParamInterface(kAssignmentChangedIndex, 0));
    }
    if (mapping)
    {
        mMapModeId = IdOf(mManager->GetReservedParamInterface(kMapAssignModeOnIndex));
        mMacroIndexId = IdOf(mManager->GetReservedParamInterface(kMacroAssignIndexIndex));
        mMapTargetId = IdOf(mManager->GetReservedParamInterface(kCurrentMapAssignTargetIndex));
    }
    // All lookups are finished before the first AddListener, so an exception from one of them
    // leaves no listener behind. Only ids that resolve to a parameter are recorded, and
    // UnregisterReserved works from that record alone.
    for (const std::int32_t id : {mSelectedId, mLearnId, mAssignChangedId, mMapModeId, mMacroIndexId, mMapTargetId})
        if (id != -1)
            if (BaseParameter* param = mManager->GetParameter(static_cast<std::uint32_t>(id)))
            {
                param->AddListener(this);
                mReservedRegistrations.push_back(static_cast<std::uint32_t>(id));
            }
}

void DarovGuiParamController::UnregisterReserved()
{
    // Parameters are found again by id instead of through stored pointers, so one that no longer
    // exists is simply skipped.
    for (const std::uint32_t id : mReservedRegistrations)
        if (BaseParameter* param = mManager->GetParameter(id))
            param->RemoveListener(this);
    mReservedRegistrations.clear();
}

void DarovGuiParamController::Rebind(std::int32_t paramId, const ParamDescriptor& descriptor)
{
    // Only the address is kept, so the descriptor must live until the next Rebind or the end of
    // this controller.
    mDescriptor = &descriptor;
    if (paramId != GuiParamController::mParamId)
    {
        // Both base classes have an mParamId. The one in GuiParamController names the current
        // registration, so it is read here as the old id and overwritten only after the move. The
        // one in IParameterController is what GetParamId answers; if the two drifted apart, reads
        // and edits would go to a different parameter than the notifications.
        mManager->MoveParamListener(this, static_cast<std::uint32_t>(GuiParamController::mParamId),
                                    static_cast<std::uint32_t>(paramId));
        GuiParamController::mParamId = paramId;
    }
    IParameterController::mParamId = paramId;
}

BaseParameter* DarovGuiParamController::Live() const
{
    // Nothing is cached, so a Rebind takes effect at once. Callers must expect null: the value
    // getters then answer 0, GetData an empty block, and GetDisplayName the descriptor's name.
    return mManager->GetParameter(static_cast<std::uint32_t>(GetParamId()));
}

float DarovGuiParamController::FloatOf(const ParamValue& value)
{
    // GetFloat logs a data value and answers 0.
    return value.GetFloat();
}

float DarovGuiParamController::ReservedFloat(std::int32_t id) const
{
    // An id that is not followed reads as 0, so the callers' tests for a value above 0 treat that
    // mode as off.
    if (id == -1)
        return 0.f;
    BaseParameter* param = mManager->GetParameter(static_cast<std::uint32_t>(id));
    return param ? FloatOf(param->GetParamValue()) : 0.f;
}

bool DarovGuiParamController::IsMidiLearnOn() const
{
    JuceVelquinLib::IMidiAssignmentManager* learn = mManager->GetMidiAssignmentManager();
    return learn != nullptr && learn->IsMidiLearnOn();
}

// --- Values and descriptions.

float DarovGuiParamController::GetValue() const
{
    BaseParameter* param = Live();
    return param ? FloatOf(param->GetParamValue()) : 0.f;
}

DarovGuiParamController::ParamDataBlock DarovGuiParamController::GetData() const
{
    BaseParameter* param = Live();
    if (!param)
        return {};
    const ParamValue& value = param->GetParamValue();
    return {value.GetData(), value.GetSize()};
}

std::string DarovGuiParamController::GetDataAsString() const
{
    const ParamDataBlock block = GetData();
    if (block.data == nullptr || block.size == 0)
        return std::string();
    const char* bytes = static_cast<const char*>(block.data);
    // The text ends at the first zero byte or at the end of the block, whichever comes first, so a
    // block without a terminator is not read past its size. The bytes a, b, 0, c give "ab".
    return std::string(bytes, std::find(bytes, bytes + block.size, '\0'));
}

bool DarovGuiParamController::HasName() const
{
    return !mDescriptor->mName.empty();
}

std::int32_t DarovGuiParamController::IsDiscrete() const
{
    return mDescriptor->mIsDiscrete ? 1 : 0;
}

std::int32_t DarovGuiParamController::GetNbDiscreteValues() const
{
    return static_cast<std::int32_t>(mDescriptor->GetNbItemNames());
}

std::int32_t DarovGuiParamController::GetDiscreteIndex() const
{
    const std::int32_t n = GetNbDiscreteValues();
    if (n < 1)
        return 0;
    // The normalised range is cut into n equal parts. With 4 items, 0.2 scales to 0.8 and gives
    // index 0, 0.5 scales to 2.0 and gives 2, and 1.0 scales to 4.0, which is brought back to 3
    // below.
    const float scaled = static_cast<float>(n) * GetValue();
    // The test is negated so that a NaN, for which every comparison is false, also ends up at 0
    // and never reaches the integer cast.
    if (!(scaled >= 1.f))
        return 0;
    // The inner limit is applied while the value is still a float, because casting one too large
    // for the integer type is undefined. The outer one turns n itself into the last index.
    return std::min(static_cast<std::int32_t>(std::min(scaled, static_cast<float>(n))), n - 1);
}

std::int32_t DarovGuiParamController::IsResetable() const
{
    return mDescriptor->mResetable ? 1 : 0;
}

float DarovGuiParamController::GetDefaultValue() const
{
    BaseParameter* param = Live();
    return param ? param->GetDefaultNormalized() : 0.f;
}

std::int32_t DarovGuiParamController::GetEngineParamId() const
{
    return mDescriptor->mPlugInParamId;
}

const std::string& DarovGuiParamController::GetName() const
{
    return mDescriptor->mName;
}

std::string DarovGuiParamController::GetDisplayName() const
{
    BaseParameter* param = Live();
    return param ? param->GetName() : mDescriptor->mName;
}

const std::string& DarovGuiParamController::GetTextDesc() const
{
    return mDescriptor->mTextDesc;
}

const std::string& DarovGuiParamController::GetUnit() const
{
    return mDescriptor->mUnit;
}

std::vector<std::string> DarovGuiParamController::GetItemList() const
{
    return mDescriptor->GetItems().mItemNames;
}

MappingTools::Mapping DarovGuiParamController::GetMapping() const
{
    return mDescriptor->mMapping;
}

bool DarovGuiParamController::IsMidiAssignable() const
{
    return mDescriptor->mMidiAssignable;
}

bool DarovGuiParamController::IsMappable() const
{
    return mDescriptor->mMappable;
}

bool DarovGuiParamController::CanAutomate() const
{
    return (mDescriptor->mVstFlags & kVstCanAutomate) != 0;
}

bool DarovGuiParamController::AffectsPreset() const
{
    const ParamDescFlags& flags = mDescriptor->mFlags;
    // The answer is false only when kNotSetModified is set and both save flags are clear; one save
    // flag is enough to make it true.
    return !(flags.test(kNotSetModified) && !flags.test(kSavedInState) && !flags.test(kSavedInPreset));
}

bool DarovGuiParamController::IsBypass() const
{
    return (mDescriptor->mVstFlags & kVstIsBypass) != 0;
}

bool DarovGuiParamController::IsDataParameter() const
{
    // The kind is judged by the descriptor's default value, so it can be told even when there is
    // no live parameter.
    return !mDescriptor->mDefaultValue.IsFloat();
}

bool DarovGuiParamController::IsVariableSize() const
{
    return mDescriptor->mFlags.test(kVariableSize);
}

// --- Value text.

std::string DarovGuiParamController::FormatValueText(const std::string& text, const std::string& unit)
{
    const bool secondsFirst = unit.rfind("s-ms", 0) == 0;
    const bool millisecondsFirst = unit.rfind("ms-s", 0) == 0;
    // Parsing comes before the unit is looked at, so a text that is no number throws even for a
    // plain unit, where x is not used afterwards.
    const double x = ParseNumber<double>(text);
    if (!secondsFirst && !millisecondsFirst)
        return unit.empty() ? text : text + " " + unit;
    int secondsDecimals = 3;
    int millisecondsDecimals = 0;
    // The offsets follow from the four-letter unit and one blank: "prec-" starts at 5, the digit
    // for seconds is at 10, a dash at 11 and the digit for milliseconds at 12. "s-ms prec-2-1"
    // gives 2 and 1, while "s-ms prec-2" gives 2 and leaves milliseconds at 0.
    if (unit.size() >= 11 && unit.compare(5, 5, "prec-") == 0)
    {
        secondsDecimals = PrecisionDigit(unit, 10);
        if (unit.size() >= 13 && unit[11] == '-')
            millisecondsDecimals = PrecisionDigit(unit, 12);
    }
    // The order in the unit tells which one the number is in; the size of the value alone picks
    // the unit shown. For "ms-s", 1500 becomes 1.5 and is shown in seconds with three decimals,
    // while 250 becomes 0.25 and is shown as 250 ms.
    const double seconds = secondsFirst ? x : x * 0.001;
    if (seconds >= 1.0)
        return FormatNumber(seconds, NumberFormat::kFixed, secondsDecimals) + " s";
    return FormatNumber(secondsFirst ? x * 1000.0 : x, NumberFormat::kFixed, millisecondsDecimals) + " ms";
}

std::string DarovGuiParamController::GetValueText() const
{
    const std::string& unit = GetUnit();
    const std::vector<std::string>& items = mDescriptor->GetItems().mItemNames;
    if (!items.empty())
    {
        // GetDiscreteIndex stays between 0 and the descriptor's item count minus one, so this
        // access relies on that count matching the size of the list.
        const std::string& item = items[static_cast<std::size_t>(GetDiscreteIndex())];
        return unit.empty() ? item : item + " " + unit;
    }
    // A data parameter (a name) is its text: it has no number to format.
    if (IsDataParameter())
        return GetDataAsString();
    if (mView == nullptr)
        return std::string();
    const std::string text = mView->GetParamValueAsString(GetParamId());
    // std::invalid_argument, which FormatValueText throws for a bad number or precision digit,
    // derives from std::logic_error, so the handler below catches it.
    try
    {
        return FormatValueText(text, unit);
    }
    catch (const std::logic_error& error)
    {
        // A widget paints this text: a text it cannot read is shown as it is.
        VLOG(LogChannel::kGui, CLog::kError, "Value text of parameter ", mDescriptor->mName, " (", text,
             ", unit ", unit, ") cannot be formatted: ", error.what());
        return unit.empty() ? text : text + " " + unit;
    }
}

// --- Edits.

bool DarovGuiParamController::BeginEdit()
{
    // Both calls read the id at the time they are made, so an edit must be closed by EndEdit
    // before any Rebind; otherwise the end would be reported for a different parameter than the
    // begin.
    mManager->BeginEdit(mOwnOrigin, static_cast<std::uint32_t>(GetParamId()));
    mManager->OnGuiBeginEdit(GetParamId(), mComponent);
    return true;
}

bool DarovGuiParamController::EndEdit()
{
    mManager->EndEdit(mOwnOrigin, static_cast<std::uint32_t>(GetParamId()));
    mManager->OnGuiEndEdit(GetParamId(), mComponent);
    return true;
}

void DarovGuiParamController::SetValue(float normalised, bool notify)
{
    VLOG(LogChannel::kGui, CLog::kInfo, "Gui change to ", normalised, " - update value for parameter ",
         mDescriptor->mName, " id:", GetParamId());
    // Because the change carries the controller's own origin, its notification does not refresh
    // the view. Without notify the view is therefore left as it is; with notify it is refreshed
    // explicitly below, after the manager has the new value.
    mManager->SetParamValue(mOwnOrigin, static_cast<std::uint32_t>(GetParamId()), ParamValue(normalised));
    if (!notify)
        return;
    mManager->OnGuiParamValueSet(GetParamId(), mComponent);
    if (mView != nullptr)
        mView->UpdateViewFromModel(GetParamId());
}

void DarovGuiParamController::SetData(const void* data, std::size_t size, bool notify)
{
    // Follows the same path as SetValue, with bytes in place of a float and the same rule for
    // notify.
    mManager->SetParamValue(mOwnOrigin, static_cast<std::uint32_t>(GetParamId()), ParamValue(data, size));
    if (!notify)
        return;
    mManager->OnGuiParamValueSet(GetParamId(), mComponent);
    if (mView != nullptr)
        mView->UpdateViewFromModel(GetParamId());
}

bool DarovGuiParamController::SelectForAssignment(bool unselect, bool notify)
{
    // In a view with a macro controller, the macro's parameter is selected in place of this one.
    IParameterController* macro = mView != nullptr ? mView->GetMacroController() : nullptr;
    const std::int32_t id = macro != nullptr ? macro->GetParamId() : GetParamId();
    mManager->SetLastSelectedParameterId(id, unselect, notify, mComponent);
    // The result tells whether an assignment mode applies to this parameter, not whether the
    // selection was stored, which has already happened. MIDI learn is enough by itself; the map
    // and macro modes count only for a mappable parameter.
    if (IsMidiLearnOn())
        return true;
    if (!mDescriptor->mMappable)
        return false;
    return ReservedFloat(mMapModeId) > 0.f || ReservedFloat(mMacroIndexId) > 0.f;
}

bool DarovGuiParamController::IsSelectedForAssignment() const
{
    return IsMidiLearnOn() && mManager->MIDICCAssignmentParamChanged() == GetParamId();
}

void DarovGuiParamController::ClearMidiAssignSelection()
{
    mManager->ResetParamSelectedForMidiAssign();
}

// --- Notifications.

bool DarovGuiParamController::FindMappedDestination(std::int32_t& dest) const
{
    // The early exits leave dest untouched, so it keeps the -1 the caller put there.
    if (!mDescriptor->mMappable || mMappingMgr == nullptr || !mMappingMgr->IsInitialised() ||
        mMappingMgr->GetCurrentSlot() >= 3)
        return false;
    const auto& mappables = mMappingMgr->GetMappables();
    const auto entry = mappables.find(static_cast<std::uint32_t>(GetParamId()));
    // A parameter with several mappings has no single destination to compare with, so it is
    // treated as unmapped here.
    if (entry == mappables.end() || entry->second.mNbMapping > 1)
        return false;
    return mMappingMgr->GetMappedParamId(static_cast<std::uint32_t>(GetParamId()), entry->second, dest, 0);
}

void DarovGuiParamController::RepaintMarkerOwner() const
{
    if (mMidiAssignable != nullptr && mMidiAssignable->GetOwner() != nullptr)
        mMidiAssignable->GetOwner()->repaint();
}

void DarovGuiParamController::UpdateLearnMarker(std::uint32_t id, const ParamValue& value, bool mapped,
                                                std::int32_t dest)
{
    // The caller has to check mMidiAssignable for null first. At most one branch below runs for a
    // notification, and an id that is none of the followed ones, such as that of an ordinary
    // parameter, changes nothing on the marker.
    MidiAssignable& marker = *mMidiAssignable;
    const std::int32_t changed = static_cast<std::int32_t>(id);
    const std::int32_t own = GetParamId();
    if (changed == mLearnId)
    {
        const bool on = FloatOf(value) > 0.f;
        if (marker.mIsMidiAssignable)
        {
            marker.mMidiLearnOn = on;
            if (juce::Label* label = marker.GetCCLabel())
                label->setVisible(on);
        }
        RepaintMarkerOwner();
    }
    else if (changed == mSelectedId)
    {
        const float selected = FloatOf(value);
        // While either mode is on, the selected value is compared with the mapping's destination;
        // otherwise it is compared with this parameter's own id. With own id 5 mapped to 9, a
        // selected value of 9 can mark it in a mode, and 5 marks it outside one.
        if (ReservedFloat(mMapModeId) > 0.f || ReservedFloat(mMacroIndexId) > 0.f)
        {
            if (marker.mIsMidiAssignable || marker.mIsMappable)
            {
                // This overrides a matching destination: a parameter also mapped to something
                // non-mappable is marked only while it is itself the selected mappable.
                const bool nonMappableElsewhere =
                    mMappingMgr != nullptr && mMappingMgr->IsMappedToNonMappable(static_cast<std::uint32_t>(own)) &&
                    mMappingMgr->GetSelectedMappable() != own;
                marker.mIsSelected = mapped && static_cast<float>(dest) == selected && !nonMappableElsewhere;
                RepaintMarkerOwner();
            }
            if (marker.mIsAutomatable)
            {
                marker.mMapTargetActive = selected != -1.f;
                RepaintMarkerOwner();
            }
        }
        else if (marker.mIsMidiAssignable || marker.mIsMappable)
        {
            marker.mIsSelected = selected == static_cast<float>(own);
            RepaintMarkerOwner();
        }
    }
    else if (changed == mAssignChangedId)
    {
        MidiAssignmentChange record;
        if (!MidiAssignmentChange::FromData(value.IsData() ? value.GetData() : nullptr, value.GetSize(), record))
        {
            VLOG(LogChannel::kGui, CLog::kError, "ParamIdMidiAssignmentChanged data value size is wrong for param :",
                 own, ", is ", value.GetSize(), " should be :", MidiAssignmentChange::kSize);
            return;
        }
        // A record with id -1 is taken as meant for this parameter, so every controller with a
        // marker that receives it applies it.
        const std::int32_t p = record.mParamId == -1 ? own : record.mParamId;
        IParameterController* macro = mView != nullptr ? mView->GetMacroController() : nullptr;
        // The marker also shows the assignment of the parameter that stands in for this one. With
        // own id 5, a macro with id 7 and a mapping to 9, records for 5, 7, 9 and -1 are applied
        // and one for 6 is ignored.
        if (p == own || (macro != nullptr && p == macro->GetParamId()) || (mapped && p == dest))
        {
            marker.SetAssignedCC(record.mCC, record.mChannel);
            if (mView != nullptr)
                mView->UpdateViewFromModelValue(own, -1.0f);
        }
    }
    else if (changed == mMapTargetId)
    {
        if (marker.mIsAutomatable)
        {
            marker.mIsMapTarget = FloatOf(value) == static_cast<float>(own);
            RepaintMarkerOwner();
        }
    }
    else if (changed == mMapModeId)
    {
        if (marker.mIsMappable || marker.mIsAutomatable)
        {
            // A parameter already mapped to a macro does not show the map mode, even while that
            // mode is on.
            const bool toMacro = mapped && mMappingMgr != nullptr &&
                                 mMappingMgr->IsMappedToMacro(static_cast<std::uint32_t>(own));
            marker.mMapAssignModeOn = FloatOf(value) > 0.f && !toMacro;
            RepaintMarkerOwner();
        }
    }
    else if (changed == mMacroIndexId)
    {
        if (marker.mIsAutomatable)
        {
            const bool on = FloatOf(value) > 0.f;
            marker.mMacroAssignOn = on;
            // The selected-parameter branch writes this flag too, so the later of the two
            // notifications decides.
            marker.mMapTargetActive = on;
            RepaintMarkerOwner();
        }
    }
}

void DarovGuiParamController::ParamChangedNotification(std::uint32_t id, const ParamValue& value, std::int32_t origin)
{
    std::int32_t dest = -1;
    const bool mapped = FindMappedDestination(dest);
    // This runs before the origin and id filter further down, because the marker follows reserved
    // ids that the filter would turn away.
    if (mMidiAssignable != nullptr && origin != kOriginTakeoverDisplay)
        UpdateLearnMarker(id, value, mapped, dest);

    // A MIDI controller moving the view's macro drives every active parameter of the view.
    IParameterController* macro = mView != nullptr ? mView->GetMacroController() : nullptr;
    // The writes use kOriginEdit instead of the origin tested here, so the changes they cause do
    // not start this loop again.
    if (origin == kOriginMidiController && macro != nullptr && static_cast<std::int32_t>(id) == macro->GetParamId())
        for (const auto& entry : mView->GetEntries())
            if (entry.active && entry.paramId != -1)
                mManager->SetParamValue(kOriginEdit, static_cast<std::uint32_t>(entry.paramId), value);

    // From here on only the view's own display is concerned: changes to other parameters and the
    // controller's own edits stop here.
    if (origin == mOwnOrigin || static_cast<std::int32_t>(id) != GetParamId() || mView == nullptr)
        return;
    // A takeover display shows the value carried by the notification, whereas any other origin
    // makes the view read the model again. A data value cannot be shown this way and is ignored.
    if (origin == kOriginTakeoverDisplay)
    {
        if (value.IsFloat())
            mView->UpdateViewFromModelValue(GetParamId(), value.GetFloat());
        return;
    }
    mView->UpdateViewFromModel(GetParamId());
}

} // namespace WrapperLib
} // namespace Velquin
