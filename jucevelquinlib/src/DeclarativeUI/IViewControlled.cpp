/*
 * Keeps a list of entries, each holding a controller, an active flag, a parameter id and
 * MIDI-learn state, and routes the view's reads and writes through them. Reads and single writes
 * pick one entry through GetParameterController, while the "OnActive" calls write to each flagged
 * entry. The active flags and mCurrentIdx are separate state: mCurrentIdx stays -1 until
 * SelectParamIndex runs, and from then on it decides which entry answers lookups. Changes to ids
 * go in a fixed order: hook, new id, rebind, learn state, then the view's refresh. Signals and
 * slots are made only when the component asks for them by name.
 */
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace Velquin::JuceVelquinLib::DeclarativeUI {
namespace {

constexpr char kParameterValueChanged[] = "ParameterValueChanged";
constexpr char kParameterValueChangedWithParamId[] = "ParameterValueChangedWithParamId";
constexpr char kDiscreteParameterValueChanged[] = "DiscreteParameterValueChanged";

// What each active entry's controller answers, in entry order.
template <typename T, typename Ask>
std::vector<T> CollectActive(const std::vector<ParamControllerEntry>& entries, Ask&& ask)
{
    // Entries that are inactive or lack a controller are left out, so a position in the result is
    // not an entry index: with flags on, off, on, the third entry answers at position 1. The lists
    // built here share one filter and order, so names, texts and values line up while the flags
    // stay the same.
    std::vector<T> result;
    for (const ParamControllerEntry& entry : entries)
        if (entry.active && entry.controller)
            result.push_back(ask(*entry.controller));
    return result;
}

// The unique_ptr in the view stays the owner and the registry gets the bare pointer, so asking
// again for a name hands over the same signal object.
template <typename Sig>
bool Register(Signals& component, const std::string& name, std::unique_ptr<boost::signals2::signal<Sig>>& signal)
{
    if (!signal)
        signal = std::make_unique<boost::signals2::signal<Sig>>();
    component.RegisterSignal(name, signal.get());
    return true;
}

// The dynamic_cast gives null both for a null component and for one that hosts no supplier, and
// either is passed over silently.
void SetSupplier(juce::Component* component, IRegisterSignalSlotListener* supplier)
{
    if (auto* host = dynamic_cast<ISignalSlotSupplierHost*>(component))
        host->SetSignalSlotListener(supplier);
}

} // namespace

IViewControlled::IViewControlled(IParameterControllerGenerator* generator, std::int32_t paramId,
                                 juce::Component* component)
    : IViewControlled(generator, std::vector<std::int32_t>{paramId}, component)
{
}

IViewControlled::IViewControlled(IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids,
                                 juce::Component* component)
    : mGenerator(generator), mComponent(component)
{
    // Init can throw, and the destructor does not run for an object whose constructor failed.
    // Registering as supplier only afterwards keeps the component from holding a pointer to a view
    // that never came to exist.
    Init(ids);
    SetSupplier(mComponent, this);
}

IViewControlled::~IViewControlled()
{
    // Goes first so that the component can no longer ask for a signal or slot while the members
    // below are torn down. The controllers then go before the signals, which therefore still exist
    // while controller destructors run.
    SetSupplier(mComponent, nullptr);
    mDisplayName.clear();
    mMacroController.reset();
    mEntries.clear();
    mDiscreteParameterValueChanged.reset();
    mParameterValueChangedWithParamId.reset();
    mParameterValueChanged.reset();
}

// Gives an empty string without a component, so the error texts can be built in either case.
std::string IViewControlled::ComponentName() const
{
    return mComponent != nullptr ? mComponent->getName().toStdString() : std::string();
}

// The active flag follows the position in `ids`, not in mEntries: ids {5, 7} give an active entry
// for 5 and an inactive one for 7. A call on a list that already has entries adds another active
// one.
void IViewControlled::Init(const std::vector<std::int32_t>& ids)
{
    const std::string name = ComponentName();
    if (mGenerator == nullptr)
        VTHROW("Init failed, ParameterController Generator is null for component " + name);
    if (ids.empty())
        VTHROW("Init failed, no param id defined for component" + name);
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        ParamControllerEntry entry;
        entry.active = i == 0;
        // The generator receives `this` while the constructor may still be running and before the
        // entry is in mEntries. It must not call back into the view from here, since
        // UpdateViewFromModel is pure virtual until the derived class is constructed.
        entry.controller.reset(mGenerator->CreateParameterController(ids[i], mComponent, this));
        entry.paramId = ids[i];
        mEntries.push_back(std::move(entry));
    }
    // Controllers point at their entry's learn state, which the vector may have moved.
    for (ParamControllerEntry& entry : mEntries)
        if (entry.controller && entry.controller->GetMidiAssignable() != nullptr)
            entry.controller->SetMidiAssignable(&entry.midi);
}

void IViewControlled::ClearEntries()
{
    // Members of an entry are destroyed in reverse order of declaration, so the learn state goes
    // before the controller it was attached to.
    mEntries.clear();
}

void IViewControlled::SetMacroController(std::unique_ptr<IParameterController> controller)
{
    // Takes ownership and destroys the previous controller; null just removes it. It lives outside
    // mEntries, so neither lookups by id nor writes to active entries reach it.
    mMacroController = std::move(controller);
}

// ---- Signals and slots on demand ----

bool IViewControlled::CreateSignal(Signals* component, const std::string& name)
{
    if (mComponent == nullptr || component == nullptr)
        return false;
    // A signal made earlier is kept: the component's registry keeps the first registration of a name, so a
    // replaced object would leave it pointing at a deleted signal.
    if (name == kParameterValueChanged)
        return Register(*component, name, mParameterValueChanged);
    if (name == kParameterValueChangedWithParamId)
        return Register(*component, name, mParameterValueChangedWithParamId);
    if (name == kDiscreteParameterValueChanged)
        return Register(*component, name, mDiscreteParameterValueChanged);
    return false;
}

// The slots capture a bare `this`, so they may run only while this view lives. False tells the
// caller that the name is not one of the parameter slots and nothing was registered.
bool IViewControlled::CreateSlot(Slots* component, const std::string& name)
{
    if (mComponent == nullptr || component == nullptr)
        return false;
    // "ResetParam" reads one default, that of the entry GetParameterController(-1) finds, and
    // writes it to all active entries. ResetToDefault differs: it gives each entry its own
    // default, active or not.
    if (name == "SwitchParam")
        component->RegisterSlot<void(int)>(name, [this](int index) { SelectParamIndex(index); });
    else if (name == "ResetParam")
        component->RegisterSlot<void(const std::string&)>(
            name, [this](const std::string&) { SetValueOnActive(GetParamDefaultValue(-1), true); });
    else if (name == "SetParamValue")
        component->RegisterSlot<void(double)>(
            name, [this](double value) { SetValueOnActive(static_cast<float>(value), true); });
    else if (name == "Parameter_NotifyAll")
        component->RegisterSlot<void()>(name, [this] {
            // Changes the flags only: the view is not refreshed and mCurrentIdx stays, unlike
            // "Parameter_NotifyIdx", which goes through SetParamActive.
            for (ParamControllerEntry& entry : mEntries)
                entry.active = true;
        });
    else if (name == "Parameter_NotifyFirst")
        component->RegisterSlot<void()>(name, [this] {
            for (ParamControllerEntry& entry : mEntries)
                entry.active = false;
            // Needs at least one entry, as front() on an empty vector is undefined.
            mEntries.front().active = true;
        });
    else if (name == "Parameter_NotifyIdx")
        component->RegisterSlot<void(int, int)>(name, [this](int index, int active) { SetParamActive(index, active); });
    else if (name == "SetParamIdForIndex")
        component->RegisterSlot<void(int, int)>(name, [this](int index, int id) { SetParamIdForIndex(index, id); });
    else if (name == "UnselectControllerForAssignment" || name == "SelectControllerForAssignment")
    {
        // Worked out at registration and captured by value, so one body serves both names. It
        // visits every entry with a controller, whatever its active flag.
        const bool unselect = name == "UnselectControllerForAssignment";
        component->RegisterSlot<void()>(name, [this, unselect] {
            for (ParamControllerEntry& entry : mEntries)
                if (entry.controller)
                    entry.controller->SelectForAssignment(unselect, true);
        });
    }
    else
        return false;
    return true;
}

// ---- Reading through the controllers ----

void IViewControlled::UpdateViewFromModelValue(std::int32_t, float) {}

// Once an entry is current, the id asked for is replaced by that entry's id: with ids {10, 12, 14}
// and mCurrentIdx 2, asking for 10 returns the controller of 14. Callers that pass -1 rely on the
// fallback to the first entry when none is current.
IParameterController* IViewControlled::GetParameterController(std::int32_t paramId)
{
    if (mCurrentIdx != -1)
        paramId = mEntries[static_cast<std::size_t>(mCurrentIdx)].paramId;
    auto found = std::find_if(mEntries.begin(), mEntries.end(),
                              [paramId](const ParamControllerEntry& entry) { return entry.paramId == paramId; });
    if (found == mEntries.end())
        found = mEntries.begin();
    // The end test is repeated because begin() equals end() when the list is empty.
    if (found == mEntries.end() || !found->controller)
        VTHROW("An IViewControlled does not have its IParameterController param_id " + std::to_string(paramId));
    return found->controller.get();
}

std::int32_t IViewControlled::GetParamIntA(std::int32_t paramId)
{
    return GetParameterController(paramId)->GetEngineParamId();
}

// The reference comes straight from the controller; copy the string if it must outlive a rebind or
// ClearEntries.
const std::string& IViewControlled::GetParamName(std::int32_t paramId)
{
    return GetParameterController(paramId)->GetName();
}

std::string IViewControlled::GetParamDisplayName(std::int32_t paramId)
{
    return GetParameterController(paramId)->GetDisplayName();
}

std::string IViewControlled::GetParamValueText(std::int32_t paramId)
{
    return GetParameterController(paramId)->GetValueText();
}

const std::string& IViewControlled::GetParamUnitText(std::int32_t paramId)
{
    // Returns the controller's text description, not what its GetUnit gives.
    return GetParameterController(paramId)->GetTextDesc();
}

std::string IViewControlled::GetParamValueAsString(std::int32_t paramId)
{
    // Formats the raw normalised number; GetParamValueText gives the controller's own value text.
    return FormatNumber(GetParameterController(paramId)->GetValue());
}

float IViewControlled::GetParamDefaultValue(std::int32_t paramId)
{
    return GetParameterController(paramId)->GetDefaultValue();
}

std::int32_t IViewControlled::GetParamIntB(std::int32_t paramId)
{
    return GetParameterController(paramId)->IsDiscrete();
}

std::int32_t IViewControlled::GetNbDiscreteValues(std::int32_t paramId)
{
    return GetParameterController(paramId)->GetNbDiscreteValues();
}

std::vector<std::string> IViewControlled::GetActiveParamNames()
{
    return CollectActive<std::string>(mEntries, [](const IParameterController& c) { return c.GetName(); });
}

std::vector<std::string> IViewControlled::GetActiveParamValueTexts()
{
    return CollectActive<std::string>(mEntries, [](const IParameterController& c) { return c.GetValueText(); });
}

std::vector<float> IViewControlled::GetActiveParamValues()
{
    return CollectActive<float>(mEntries, [](const IParameterController& c) { return c.GetValue(); });
}

std::string IViewControlled::GetDisplayName(std::int32_t paramId)
{
    // A name set by SetDisplayNameOverride wins for every id, so all entries then share it.
    return mDisplayName.empty() ? GetParamDisplayName(paramId) : mDisplayName;
}

std::int32_t IViewControlled::GetCurrentParamIdx()
{
    // Independent of mCurrentIdx, which GetCurrentIndex returns. The tooltip methods pass this
    // result on as a parameter id, where -1 leads to the current or first entry.
    return -1;
}

void IViewControlled::AddTooltipEntries(std::vector<TooltipEntry>& entries)
{
    // Whatever the caller had collected is dropped, so exactly one line remains.
    entries.clear();
    TooltipEntry entry;
    entry.id = GetParameterController(-1)->GetParamId();
    entry.name = GetDisplayName(-1);
    entry.text = GetParamValueText(GetCurrentParamIdx());
    entries.push_back(std::move(entry));
}

void IViewControlled::AddIndexedTooltipEntries(std::vector<TooltipEntry>& entries)
{
    entries.clear();
    TooltipEntry entry;
    // Here the id is the result of GetCurrentParamIdx and not a parameter id as in
    // AddTooltipEntries, and the text is the description instead of the value.
    entry.id = GetCurrentParamIdx();
    entry.name = GetDisplayName(-1);
    entry.text = GetParamUnitText(GetCurrentParamIdx());
    entries.push_back(std::move(entry));
}

void IViewControlled::OnParamIdChanged(std::size_t, std::int32_t) {}

void IViewControlled::OnParamIdChanging(std::size_t) {}

// ---- Setting values ----

void IViewControlled::SetValueOnActive(float value, bool notify)
{
    // A controller's call back into the view may not change which entries exist, only their flags.
    for (std::size_t i = 0; i < mEntries.size(); ++i)
        if (mEntries[i].active && mEntries[i].controller)
            mEntries[i].controller->SetValue(value, notify);
}

void IViewControlled::SetDataOnActive(const void* data, std::size_t size, bool notify)
{
    for (std::size_t i = 0; i < mEntries.size(); ++i)
        if (mEntries[i].active && mEntries[i].controller)
            mEntries[i].controller->SetData(data, size, notify);
}

void IViewControlled::SetParamData(std::int32_t paramId, const void* data, std::size_t size, bool notify)
{
    GetParameterController(paramId)->SetData(data, size, notify);
}

void IViewControlled::SetParamValue(std::int32_t paramId, float value, bool notify)
{
    // Writes to the one entry the lookup finds, even if it is inactive.
    GetParameterController(paramId)->SetValue(value, notify);
}

void IViewControlled::SetDiscreteParamValue(std::int32_t paramId, std::int32_t step, bool notify)
{
    // Spreads n items evenly over 0 to 1: with 5 items, step 3 becomes 3 / 4 = 0.75, which
    // GetDiscreteIndex turns back into int(5 * 0.75) = 3. A single item would divide by zero, so
    // it gets 0. The step is not limited here and must lie within 0 to n - 1.
    const std::int32_t steps = GetParameterController(paramId)->GetNbDiscreteValues() - 1;
    const float value = steps != 0 ? static_cast<float>(step) / static_cast<float>(steps) : 0.0f;
    SetParamValue(paramId, value, notify);
}

void IViewControlled::ResetToDefault(bool notify)
{
    for (std::size_t i = 0; i < mEntries.size(); ++i)
        if (IParameterController* controller = mEntries[i].controller.get())
            controller->SetValue(controller->GetDefaultValue(), notify);
}

// ---- Entries ----

bool IViewControlled::ValidIndex(std::int32_t index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < mEntries.size();
}

std::int32_t IViewControlled::GetParamIdFromIdx(std::int32_t index)
{
    if (!ValidIndex(index))
    {
        VLOG(LogChannel::kGui, CLog::kError, "Cannot find index ", index, " on the parameter controller list (size:",
             mEntries.size(), ")");
        return -1;
    }
    return mEntries[static_cast<std::size_t>(index)].paramId;
}

std::int32_t IViewControlled::GetParamIdFromIdx(std::size_t index)
{
    if (index >= mEntries.size())
    {
        VLOG(LogChannel::kGui, CLog::kError, "Cannot find index ", index, " on the parameter controller list (size:",
             mEntries.size(), ")");
        return -1;
    }
    return mEntries[index].paramId;
}

std::int32_t IViewControlled::GetParamIdxFromId(std::int32_t paramId)
{
    // With duplicate ids the lowest index wins.
    for (std::size_t i = 0; i < mEntries.size(); ++i)
        if (mEntries[i].paramId == paramId)
            return static_cast<std::int32_t>(i);
    VLOG(LogChannel::kGui, CLog::kError, "Cannot find param id ", paramId, " on the parameter controller list (size:",
         mEntries.size(), ")");
    return -1;
}

void IViewControlled::RefreshCurrentParam()
{
    // A view that never selected an entry keeps -1, so changing flags alone does not make an entry
    // current.
    if (mCurrentIdx == -1)
        return;
    const auto active = std::find_if(mEntries.begin(), mEntries.end(),
                                     [](const ParamControllerEntry& entry) { return entry.active; });
    if (active == mEntries.end())
        return;
    const std::int32_t id = active->paramId;
    // Set before the view is called, because lookups made during the update resolve through
    // mCurrentIdx.
    mCurrentIdx = GetParamIdxFromId(id);
    UpdateViewFromModel(id);
}

void IViewControlled::SetParamActive(std::int32_t index, std::int32_t active)
{
    // Zero and negative values of `active` both clear the flag. An index out of range changes no
    // flag, but the refresh still runs.
    if (ValidIndex(index))
        mEntries[static_cast<std::size_t>(index)].active = active > 0;
    RefreshCurrentParam();
}

void IViewControlled::SelectParamIndex(std::int32_t index)
{
    for (ParamControllerEntry& entry : mEntries)
        entry.active = false;
    if (ValidIndex(index))
        mEntries[static_cast<std::size_t>(index)].active = true;
    // Does nothing on the first selection, while mCurrentIdx is still -1. On later ones it already
    // updates the view, and the call at the end updates it again.
    RefreshCurrentParam();
    const std::int32_t last = static_cast<std::int32_t>(mEntries.size()) - 1;
    // With 3 entries, index 7 becomes 2 and -4 becomes 0. The inner max keeps the upper bound from
    // falling to -1 on an empty list, since std::clamp requires ordered bounds.
    mCurrentIdx = std::clamp(index, 0, std::max(last, 0));
    UpdateViewFromModel(GetParamIdFromIdx(mCurrentIdx));
}

// Run after each rebind, so that the entry's learn state is set up again from a controller that
// already points at the new parameter.
void IViewControlled::Reattach(ParamControllerEntry& entry)
{
    if (entry.controller)
        entry.midi.InitMidiCCLabel(entry.controller.get());
}

void IViewControlled::SetParamIdForIndex(std::int32_t index, std::int32_t paramId)
{
    if (ValidIndex(index))
    {
        // Must run while the entry and its controller still hold the old parameter, so that the
        // view can finish what it has open there.
        OnParamIdChanging(static_cast<std::size_t>(index));
        ParamControllerEntry& entry = mEntries[static_cast<std::size_t>(index)];
        entry.paramId = paramId;
        mGenerator->RebindParameterController(entry.controller.get(), paramId);
        Reattach(entry);
    }
    OnParamIdChanged(static_cast<std::size_t>(index), paramId);
    UpdateViewFromModel(paramId);
}

// Offsets add to the present ids, so repeated calls accumulate: ids {10, 11} shifted by 16 become
// {26, 27}, and a second such call gives {42, 43}. The offset is asked for per entry index. All
// entries are moved before RefreshAllParams runs, so the closing updates do not meet a mix of old
// and new ids.
void IViewControlled::ShiftParamIds(const std::function<std::int32_t(std::size_t)>& offset)
{
    for (std::size_t i = 0; i < mEntries.size(); ++i)
    {
        OnParamIdChanging(i);
        ParamControllerEntry& entry = mEntries[i];
        entry.paramId += offset(i);
        mGenerator->RebindParameterController(entry.controller.get(), entry.paramId);
        Reattach(entry);
    }
    RefreshAllParams();
}

void IViewControlled::RefreshAllParams()
{
    // The ids are copied so that the update loop does not depend on mEntries while the view is
    // being called. All OnParamIdChanged hooks finish first, in entry order; the updates then
    // follow in ascending id order, and a shared id is updated once per entry: {7, 3, 7} gives 3,
    // 7, 7.
    std::vector<std::int32_t> ids;
    ids.reserve(mEntries.size());
    for (std::size_t i = 0; i < mEntries.size(); ++i)
    {
        OnParamIdChanged(i, mEntries[i].paramId);
        ids.push_back(mEntries[i].paramId);
    }
    std::sort(ids.begin(), ids.end());
    for (std::int32_t id : ids)
        UpdateViewFromModel(id);
}

// A count of zero is taken to mean that the parameter has no item list. As the lookup goes through
// GetParameterController, a current entry is checked in place of the id passed in.
std::int32_t IViewControlled::CheckParamIsDiscrete(std::int32_t paramId)
{
    IParameterController* controller = GetParameterController(paramId);
    const std::int32_t count = controller->GetNbDiscreteValues();
    if (count != 0)
        return count;
    const std::string component = mComponent != nullptr ? ComponentName() : std::string("None");
    VTHROW("IViewControlled - The parameter " + controller->GetName() + "(attached to " + component +
           ") should be discrete but isn't, maybe you forgot to assign an item list for this parameter.");
}

std::int32_t IViewControlled::CheckDiscreteValueCount(std::int32_t paramId, std::int32_t expected)
{
    // A parameter without items already throws here with its own message, so the comparison below
    // deals only with a differing count.
    const std::int32_t count = CheckParamIsDiscrete(paramId);
    if (count != expected)
    {
        const std::string component = mComponent != nullptr ? ComponentName() : std::string("None");
        VTHROW("IViewControlled - The parameter " + GetParameterController(paramId)->GetName() + "(attached to " +
               component + ") have " + std::to_string(count) +
               " discrete values but this not match to the component nb values (" + std::to_string(expected) + ")");
    }
    return count;
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
