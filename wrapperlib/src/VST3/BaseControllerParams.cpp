// BaseController: the host parameters, units and program list, the parameter look-ups and services,
// and the parameters modifier's reads.
#include "wrapperlib/src/VST3/BaseController.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/SysPaths.h"
#include "jucevelquinlib/src/Preset/IPresetBrowserController.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/VST3/ControllerSupport.h"
#include "wrapperlib/src/VelquinProcessor/ProcessDataManager.h"

#include "pluginterfaces/base/ustring.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>

namespace Velquin {
namespace WrapperLib {

namespace {

using Steinberg::Vst::ParameterInfo;

const char* const kParamNamesFileSuffix = "_ParamNames.txt";
const char* const kRootUnitName = "Root";
const char* const kProgramUnitName = "Program";
const char* const kReservedVstNotFound = "ParamInterface for reserved vst ";
const char* const kReservedInternalNotFound = "ParamInterface for reserved internal ";
const char* const kPartPrefix = "Part";
constexpr std::size_t kPartNameLength = 5; // "Part" and one digit
// All bits set. setParamNormalized compares the first MIDI helper index with it and skips the
// assigned-CC step when they are equal.
constexpr std::uint32_t kNoMidiCCHelper = ~std::uint32_t(0);

// The program list of the program-change parameter: its names follow from the index, so they are made when a
// host asks rather than kept, 128 of them per instance; a renamed program keeps its own name.
class GeneratedProgramList : public Steinberg::Vst::ProgramList
{
public:
    // The count is set outright and no names are added, so a fresh list reports all its programs
    // while mRenamed is still empty.
    GeneratedProgramList(const Steinberg::Vst::String128 name, Steinberg::Vst::ProgramListID listId,
                         Steinberg::Vst::UnitID unit, Steinberg::int32 count)
        : ProgramList(name, listId, unit)
    {
        info.programCount = count;
    }

    // A stored name wins over the generated one. Generated names count from one: index 0 gives the
    // prefix followed by 1, index 127 the prefix followed by 128. An index outside the list leaves
    // the buffer untouched.
    Steinberg::tresult getProgramName(Steinberg::int32 index, Steinberg::Vst::String128 name) override
    {
        if (index < 0 || index >= info.programCount)
            return Steinberg::kResultFalse;
        const auto renamed = mRenamed.find(index);
        if (renamed != mRenamed.end())
            renamed->second.copyTo16(name, 0, 128);
        else
            ToString128(kProgramNamePrefix + std::to_string(index + 1), name);
        return Steinberg::kResultTrue;
    }

    // The name goes into the map first, where getProgramName finds it. The list parameter holds
    // its own strings, so it is updated too, but only if it has been built; getParameter picks up
    // earlier renames when it builds it.
    Steinberg::tresult setProgramName(Steinberg::int32 index, const Steinberg::Vst::String128 name) override
    {
        if (index < 0 || index >= info.programCount)
            return Steinberg::kResultFalse;
        mRenamed[index] = name;
        if (parameter)
            static_cast<Steinberg::Vst::StringListParameter*>(parameter)->replaceString(index, name);
        return Steinberg::kResultTrue;
    }

    Steinberg::int32 addProgram(const Steinberg::Vst::String128 name) override
    {
        // The old count is the new program's index: with 128 programs the name is stored under
        // 128, 128 is returned and the count becomes 129. The entry must exist, since a generated
        // name would otherwise be shown for that index.
        mRenamed[info.programCount] = name;
        return info.programCount++;
    }

    // Built on the first request and kept, so later calls return the same object. The strings are
    // appended in index order, because a string's position in the parameter has to equal its
    // program index for replaceString to hit the right one.
    Steinberg::Vst::Parameter* getParameter() override
    {
        if (!parameter)
        {
            auto* list = new Steinberg::Vst::StringListParameter(
                info.name, info.id, nullptr,
                Steinberg::Vst::ParameterInfo::kCanAutomate | Steinberg::Vst::ParameterInfo::kIsList |
                    Steinberg::Vst::ParameterInfo::kIsProgramChange,
                unitId);
            Steinberg::Vst::String128 name{};
            for (Steinberg::int32 i = 0; i < info.programCount; ++i)
            {
                // Asking through getProgramName rather than generating the text here brings in
                // programs that were renamed or added before the parameter existed.
                getProgramName(i, name);
                list->appendString(name);
            }
            parameter = list;
        }
        return parameter;
    }

private:
    // Sparse, keyed by program index: only renamed or added programs have an entry.
    std::map<Steinberg::int32, Steinberg::String> mRenamed;
};

// An internal parameter that starts with its descriptor's value without counting it as a change.
class ControllerInternalParam : public InternalParam
{
public:
    ControllerInternalParam(std::uint32_t id, const ParamDescriptor& desc, const ParamRecord& record)
        : InternalParam(id, record)
    {
        // Float defaults already travel in the record, through DefaultFloat and
        // mDefaultNormalized. Other kinds have no place there, so they are written straight into
        // mValue, past the setter that would notify.
        if (!desc.mDefaultValue.IsFloat())
            mValue = desc.mDefaultValue;
    }
};

// The type is tested first because GetFloat on a data value logs an error; such a descriptor
// simply gets 0 as its normalised default.
float DefaultFloat(const ParamDescriptor& desc)
{
    return desc.mDefaultValue.IsFloat() ? desc.mDefaultValue.GetFloat() : 0.f;
}

// Reports an empty name and no more: the parameter is still built, with that empty name.
void CheckDescriptorName(const ParamDescriptor& desc)
{
    if (desc.mName.empty())
        CLog::Log(LogChannel::kInternal, CLog::kError, "descriptor is not initialized");
}

} // namespace

// --- Host parameters.

void BaseController::CreateAndAddAllParameters(std::uint32_t slot, std::int32_t instrumentIndex)
{
    // Rebuilds one slot in a fixed order: old mappings and actions go, internal parameters are
    // built, then host parameters, and only then are defaults, reserved ids and the mapping index
    // worked out from the new lists. A bad slot changes nothing.
    if (slot >= kNbSlots)
    {
        VLOG(LogChannel::kInternal, CLog::kError, "Bad slot id ", slot);
        return;
    }
    // The old parameters are still in the model at this point; the two Clear calls further down
    // remove them.
    mMappingMgr->ClearSlot(slot);
    // The slot's actions watch the parameters about to go.
    DestroySlotActions(slot);
    // For slots other than 0 an instrument index of 0 is passed on as -1, while 12 stays 12. This
    // comes before the descriptors are fetched, as they are read per slot from the same proxy.
    if (slot != 0)
        mParamDescProxy.SetInstrumentIndexForSlot(slot, instrumentIndex == 0 ? -1 : instrumentIndex);

    ParameterModel& model = mParameterStore.Model();
    // Every instance builds the same parameters from the same descriptions: the texts and mappings kept for
    // the process are found by position (KeptParamShapes), without a check while no description changed.
    const InstrumentParamDesc* instrument = mParamDescProxy.FindInstrument(slot);
    // Read once, so the internal and the host shapes are judged against the same revision.
    const std::uint64_t revision = DescriptionsRevision();
    // Gives the record for one position: the kept one if there is one, otherwise one built from
    // the descriptor. Internal parameters get zero flags and unit id, since those two only matter
    // to a host.
    const auto recordOf = [](KeptParamShapes& shapes, std::uint32_t i, const ParamDescriptor& desc,
                             bool host) -> const ParamRecord& {
        if (const KeptParamShapes::Shape* kept = shapes.Kept(i))
            return *kept->mRecord;
        CheckDescriptorName(desc);
        ParamSettings settings;
        settings.mKind = desc.mIsDiscrete ? 1 : 0;
        settings.mDefaultNormalized = DefaultFloat(desc);
        settings.mFlags = host ? desc.mVstFlags : 0;
        settings.mUnitId = host ? desc.mVstUnitId : 0;
        return *shapes.At(i, desc.mDisplayName, desc.GetItems().mItemNames, desc.mUnit, desc.mMapping, settings)
                    .mRecord;
    };
    const std::vector<ParamDescriptor>& internals = mParamDescProxy.SlotDescriptors(slot, true);
    const auto internalCount = static_cast<std::uint32_t>(internals.size());
    model.Clear(slot, true, internalCount);
    {
        // The internal parameters are constructed side by side in one block sized for all of them.
        // The model is handed the shared pointer along with each parameter.
        const auto block = std::make_shared<ParamBlock<ControllerInternalParam>>(internalCount);
        KeptParamShapes shapes(instrument ? &instrument->mInternalParamDescriptors : nullptr, internalCount, revision);
        for (std::uint32_t i = 0; i < internalCount; ++i)
        {
            const ParamDescriptor& desc = internals[i];
            // The internal bit separates the two lists: host position 3 and internal position 3 of
            // one slot share the position but have different ids.
            ControllerInternalParam& param = block->Emplace(MakeGlobalParamId(slot, i | kInternalParamBit), desc,
                                                            recordOf(shapes, i, desc, false));
            model.AppendFromBlock(slot, true, block, param);
        }
        // Called only after the loop has asked for a record at every position.
        shapes.Complete();
    }

    const std::vector<ParamDescriptor>& hostDescriptors = mParamDescProxy.SlotDescriptors(slot, false);
    const auto vstCount = static_cast<std::uint32_t>(hostDescriptors.size());
    model.Clear(slot, false, vstCount);
    const auto block = std::make_shared<ParamBlock<VstParam>>(vstCount);
    {
        // The records first (checked only when a description may have changed), then every parameter in one row.
        KeptParamShapes shapes(instrument ? &instrument->mVstParamDescriptors : nullptr, vstCount, revision);
        // The row below dereferences each entry inside a noexcept function, where nothing may be
        // missing and nothing may throw. So every record has to exist before AppendEach runs; a
        // whole set skips the loop.
        if (!shapes.IsWhole())
            for (std::uint32_t i = 0; i < vstCount; ++i)
                recordOf(shapes, i, hostDescriptors[i], true);
        // Slot 0's are the host's: the host services answer from the model. A host position's id is the slot's
        // first plus the position (no internal bit).
        const std::uint32_t firstId = MakeGlobalParamId(slot, 0);
        // Constructs each parameter in place in memory supplied by the model. Position 7 gets the
        // id firstId + 7.
        model.AppendEach(slot, false, block, vstCount, [&shapes, firstId](void* where, std::size_t i) noexcept {
            const auto position = static_cast<std::uint32_t>(i);
            return new (where) VstParam(firstId + position, *shapes.Entry(position).mRecord);
        });
        shapes.Complete();
    }
    // Host threads set slot 0's host values through the store's slots.
    if (slot == 0)
        mParameterStore.SetHostParameterCount(vstCount);

    // Left out while a state is loading, so descriptor defaults are not laid over the values being
    // restored, and before the controller is ready.
    if (mReady && !mControllerState.mStateLoading)
        ApplyPartDefaults(slot);

    // Follows the rebuild because the reserved look-ups take these ids to the model, and
    // GetParamInterface throws for an id that has no parameter there.
    ResolveReservedParamIds(slot);
    if (mPresetManager)
    {
        mMappingMgr->Init(true);
        // Slot 0 uses product 0; other slots find theirs through the display name held in mSlots,
        // so that name has to be current before this method is called.
        const std::int32_t product =
            slot == 0 ? 0 : GetProductIndexFromDisplayName(mSlots[slot].mProductName);
        mMappingMgr->IndexSlotParams(slot, product);
    }
}

// Resets the slot 0 host parameters that belong to one part, recognised by name. For slot 3 the
// prefix is "Part3", so "Part3 Volume" is taken and "Part4 Volume" is not. Only assignable,
// mappable parameters with exactly one mapping take part.
void BaseController::ApplyPartDefaults(std::uint32_t slot)
{
    const std::uint32_t count = mParamDescProxy.GetNbVstParams(0);
    const std::string prefix = kPartPrefix + std::to_string(slot);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const ParamDescriptor& desc = mParamDescProxy.GetDescriptorInSlot(0, i);
        // The first five characters are compared, which suits one-digit slots. A name shorter than
        // that is compared whole and simply does not match.
        if (!desc.mMappable || desc.mNbMapping != 1 || !desc.mMapAssignable ||
            desc.mName.compare(0, kPartNameLength, prefix) != 0)
            continue;
        BaseParameter* param = FindParamInterface(MakeGlobalParamId(0, i));
        if (!param)
            continue;
        // The descriptor's value goes in without notification, then everyone hears of it once.
        param->SetParamValue(desc.mDefaultValue, kOriginPreset, kNotifyNone);
        param->NotifyValueChanged(kOriginPreset);
    }
}

// Root comes first as the parent of the program unit. The program unit carries kProgramListId, the
// same id the list is registered under, and that is how a host gets from the unit to its programs.
// The name buffer can be refilled between calls because the SDK objects copy it.
void BaseController::CreateUnitsAndProgramList()
{
    Steinberg::Vst::String128 name{};
    ToString128(kRootUnitName, name);
    addUnit(new Steinberg::Vst::Unit(name, Steinberg::Vst::kRootUnitId, Steinberg::Vst::kNoParentUnitId,
                                     Steinberg::Vst::kNoProgramListId));
    ToString128(kProgramUnitName, name);
    addUnit(new Steinberg::Vst::Unit(name, kProgramUnitId, Steinberg::Vst::kRootUnitId, kProgramListId));

    ToString128(kProgramListName, name);
    addProgramList(new GeneratedProgramList(name, kProgramListId, kProgramUnitId, kNbPrograms));
}

// Undoes CreateUnitsAndProgramList. The controller is a dependent of each list it added, so it is
// taken off before the lists are released: a list that someone else still holds must not notify it
// later. The index map goes too, as it refers to positions in the cleared list.
void BaseController::RemoveUnitsAndProgramLists()
{
    units.clear();
    for (const auto& list : programLists)
        if (list)
            list->removeDependent(this);
    programLists.clear();
    programIndexMap.clear();
}

// Compares the two slot-choice parameters with the product table and throws on the first mismatch.
// An item with processor value 5 must bear the name GetProductName(5) returns. Without a
// slot-choice parameter there is nothing to compare.
void BaseController::CheckInstrumentIds()
{
    const std::int32_t first = GetControllerParamId(0, kSlotChoice1);
    if (first == -1)
        return;
    // The second choice is taken to have the id right after the first, so the two must stay
    // neighbours in the parameter description.
    for (std::uint32_t id : {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(first) + 1})
    {
        const ParamDescriptor& desc = mParamDescProxy.GetDescriptorFromParamId(id);
        const ItemList& items = desc.GetItems();
        // Name and processor value are paired by position; the loop ends with the shorter list.
        for (std::size_t j = 0; j < items.mItemNames.size() && j < items.mProcessorValues.size(); ++j)
        {
            const std::int32_t instrument = items.mProcessorValues[j];
            const std::string tableName = GetProductName(instrument);
            if (tableName == items.mItemNames[j])
                continue;
            VTHROW("Error in " + mParamXML + ":\ninstrument id " + std::to_string(instrument) +
                   " corresponds to name '" + tableName + "', but the name in the param xml is '" +
                   items.mItemNames[j] + "'.\n" + "Please modify the param xml to match the content of InstrumentIds.\n");
        }
    }
}

std::uint32_t BaseController::GetNbParams(std::uint32_t slot, bool internal) const
{
    if (slot >= kNbSlots)
        return 0;
    return mParameterStore.Model().Count(slot, internal);
}

// --- Look-ups.

BaseParameter* BaseController::GetParamInterface(std::uint32_t id)
{
    // The strict look-up: a missing id is logged and thrown. FindParamInterface is the one to use
    // where absence is normal, as it returns null.
    BaseParameter* param = FindParamInterface(id);
    if (!param)
    {
        CONTROLLER_ASSERT_FAILED(LogChannel::kInternal, "param != nullptr", VLOG_NAMED("id", id));
        throw std::out_of_range("ParamInterface " + std::to_string(id) + " not found");
    }
    return param;
}

// Null means the reserved parameter has no id. An id that was resolved but has no parameter in the
// model throws instead, from GetParamInterface.
BaseParameter* BaseController::GetReservedParamInterface(std::uint32_t index)
{
    const std::int32_t id = GetControllerParamId(0, index);
    return id == -1 ? nullptr : GetParamInterface(static_cast<std::uint32_t>(id));
}

// Unlike GetReservedParamInterface this throws when there is no id, so the result needs no null
// check. The index is tested against the name table before it is used for the message; one beyond
// it gives an empty name.
BaseParameter* BaseController::GetReservedVstParamInterface(std::uint32_t index, std::uint32_t slot)
{
    const std::int32_t id = GetReservedVstParamId(slot, index);
    if (id == -1)
        throw std::out_of_range(kReservedVstNotFound +
                                std::string(index < kNbReservedVstParams ? kReservedVstParamNames[index] : "") +
                                " not found");
    return GetParamInterface(static_cast<std::uint32_t>(id));
}

// Same contract as the host version above, for the slot's internal list.
BaseParameter* BaseController::GetReservedInternalParamInterface(std::uint32_t index, std::uint32_t slot)
{
    const std::int32_t id = GetReservedInternalParamId(slot, index);
    if (id == -1)
        throw std::out_of_range(kReservedInternalNotFound +
                                std::string(index < kNbReservedInternalParams ? kReservedInternalParamNames[index] : "") +
                                " not found");
    return GetParamInterface(static_cast<std::uint32_t>(id));
}

// Null stands for three cases: an internal id, which is also logged, an id with no parameter, and
// a parameter that is not a VstParam.
VstParam* BaseController::FindParameter(std::uint32_t id) const
{
    if (IsInternalParamId(id))
    {
        CONTROLLER_ASSERT_FAILED(LogChannel::kInternal, "!IsInternalParamId(id)");
        return nullptr;
    }
    return dynamic_cast<VstParam*>(FindParamInterface(id));
}

VstParam* BaseController::HostParameterAt(std::int64_t position) const
{
    // The services below pass either a signed index or an unsigned id. Both fit a 64-bit position
    // without wrapping: -1 stays negative, and an id such as 0x80000000 becomes 2147483648, past
    // the end of the list. In slot 0 a host parameter's id equals its position, so either will do.
    const ParameterModel::Params& hosts = mParameterStore.Model().InSlot(0, false);
    if (position < 0 || position >= static_cast<std::int64_t>(hosts.size()))
        return nullptr;
    // The host lists hold only VstParam objects (CreateAndAddAllParameters is their one filler); hosts ask
    // for thousands of them in a row, so no dynamic_cast here.
    return static_cast<VstParam*>(hosts[static_cast<std::size_t>(position)]);
}

Steinberg::int32 PLUGIN_API BaseController::getParameterCount()
{
    // Only slot 0's host parameters are counted; internal ones and those of other slots are not
    // shown to the host.
    return static_cast<Steinberg::int32>(mParameterStore.Model().Count(0, false));
}

Steinberg::tresult PLUGIN_API BaseController::getParameterInfo(Steinberg::int32 paramIndex,
                                                               Steinberg::Vst::ParameterInfo& info)
{
    const VstParam* param = HostParameterAt(paramIndex);
    if (!param)
        return Steinberg::kResultFalse;
    param->FillInfo(info);
    return Steinberg::kResultTrue;
}

Steinberg::tresult PLUGIN_API BaseController::getParamStringByValue(Steinberg::Vst::ParamID tag,
                                                                    Steinberg::Vst::ParamValue valueNormalized,
                                                                    Steinberg::Vst::String128 string)
{
    const VstParam* param = HostParameterAt(tag);
    if (!param)
        return Steinberg::kResultFalse;
    param->toString(valueNormalized, string);
    return Steinberg::kResultTrue;
}

Steinberg::tresult PLUGIN_API BaseController::getParamValueByString(Steinberg::Vst::ParamID tag,
                                                                    Steinberg::Vst::TChar* string,
                                                                    Steinberg::Vst::ParamValue& valueNormalized)
{
    const VstParam* param = HostParameterAt(tag);
    // The null test comes first, so an unknown id fails before the text is parsed.
    return param && param->fromString(string, valueNormalized) ? Steinberg::kResultTrue : Steinberg::kResultFalse;
}

// An unknown id gives the value back unchanged, as the SDK's controller does.
Steinberg::Vst::ParamValue PLUGIN_API BaseController::normalizedParamToPlain(Steinberg::Vst::ParamID tag,
                                                                             Steinberg::Vst::ParamValue valueNormalized)
{
    const VstParam* param = HostParameterAt(tag);
    return param ? param->toPlain(valueNormalized) : valueNormalized;
}

Steinberg::Vst::ParamValue PLUGIN_API BaseController::plainParamToNormalized(Steinberg::Vst::ParamID tag,
                                                                             Steinberg::Vst::ParamValue plainValue)
{
    const VstParam* param = HostParameterAt(tag);
    return param ? param->toNormalized(plainValue) : plainValue;
}

bool BaseController::GetParamInfo(std::uint32_t id, std::uint8_t& kind, std::size_t& itemCount, std::string& name)
{
    // The three outputs are written only on success; on false the caller's variables keep what
    // they held.
    VstParam* param = FindParameter(id);
    if (!param)
        return false;
    kind = static_cast<std::uint8_t>(param->GetKind());
    itemCount = param->GetNbItemNames();
    name = param->GetName();
    return true;
}

bool BaseController::DumpParamNames(std::uint32_t slot)
{
    // The result says whether the slot was valid, not whether a file was written.
    if (slot >= kNbSlots)
        return false;
    std::string desktop;
    GetKnownFolderPath(KnownFolder::Desktop, desktop);
    const std::string path = desktop + "/" + GetProductName(mSlots[slot].mProductIndex) + kParamNamesFileSuffix;
    // An earlier dump of the same product is replaced. Host names come first and then internal
    // ones, both in list order.
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    if (!file.is_open())
        return true;
    for (std::uint32_t i = 0; i < GetNbParams(slot, false); ++i)
        if (BaseParameter* param = FindParamInterface(MakeGlobalParamId(slot, i)))
            file << "[VST] " << param->GetName() << "\n" << std::flush;
    for (std::uint32_t i = 0; i < GetNbParams(slot, true); ++i)
        if (BaseParameter* param = FindParamInterface(MakeGlobalParamId(slot, i | kInternalParamBit)))
            file << "[Internal] " << param->GetName() << "\n" << std::flush;
    return true;
}

// --- Listeners.

std::uint32_t BaseController::RegisterParamListener(std::uint32_t id, IParamListener* listener)
{
    return mParameterStore.RegisterListener(id, listener);
}

void BaseController::UnregisterParamListener(std::uint32_t id, IParamListener* listener)
{
    if (mParameterStore.UnregisterListener(id, listener))
        return;
    // The logged id has its internal bit masked off, so an internal and a host parameter at the
    // same position show the same number here.
    CONTROLLER_ASSERT_FAILED(LogChannel::kInternal, "param != nullptr", VLOG_NAMED("id", id & ~kInternalParamBit));
}

void BaseController::RemoveListener(std::uint32_t id, IParamListener* listener)
{
    UnregisterParamListener(id, listener);
}

void BaseController::MoveParamListener(IParamListener* listener, std::uint32_t oldId, std::uint32_t newId)
{
    // The old parameter is looked up first: if it is missing, the listener is not added to the new
    // one either.
    BaseParameter* oldParam = FindParamInterface(oldId);
    if (!oldParam)
    {
        CONTROLLER_ASSERT_FAILED(LogChannel::kInternal, "oldparam != nullptr", VLOG_NAMED("inOldParamId", oldId),
                                 VLOG_NAMED("InternalParamIds::GetParamIndex(inOldParamId)", GetPositionFromParamId(oldId)));
        return;
    }
    const bool wasRegistered = oldParam->RemoveListener(listener);
    // A listener that was not on the old parameter is logged, yet still goes on to the new one.
    if (!wasRegistered)
    {
        CONTROLLER_ASSERT_FAILED(LogChannel::kInternal, "was_registered", VLOG_NAMED("inOldParamId", oldId),
                                 VLOG_NAMED("inNewParamId", newId));
    }
    // The listener has already left the old parameter by now. If the new id is unknown it ends up
    // on neither.
    BaseParameter* newParam = FindParamInterface(newId);
    if (!newParam)
    {
        CONTROLLER_ASSERT_FAILED(LogChannel::kInternal, "newparam != nullptr", VLOG_NAMED("inNewParamId", newId),
                                 VLOG_NAMED("InternalParamIds::GetParamIndex(inNewParamId)", GetPositionFromParamId(newId)));
        return;
    }
    newParam->AddListenerForward(listener);
}

// --- Description edits.

Steinberg::tresult BaseController::SetParamName(std::uint32_t id, const std::string& name)
{
    // An unknown id or an unchanged name returns kResultOk at once, which spares the host a
    // needless restartComponent.
    BaseParameter* param = FindParamInterface(id);
    if (!param || param->GetName() == name)
        return Steinberg::kResultOk;
    param->SetName(name);
    // Read as signed, an id with its top bit set is negative, and the host is not told of those.
    // For the others the host is asked to read the titles again, once the controller is ready and
    // has a handler.
    if (componentHandler && mReady && static_cast<std::int32_t>(id) >= 0)
        return componentHandler->restartComponent(Steinberg::Vst::kParamTitlesChanged);
    return Steinberg::kResultOk;
}

Steinberg::tresult BaseController::SetParamDefaultNormalized(std::uint32_t id, float value)
{
    BaseParameter* param = FindParamInterface(id);
    if (!param)
        return Steinberg::kResultFalse;
    param->SetDefaultNormalized(value); // the host's next getParameterInfo reads it
    return Steinberg::kResultOk;
}

const MappingTools::Mapping& BaseController::SetParamMapping(std::uint32_t id, const MappingTools::Mapping& mapping)
{
    // The live parameter and the descriptor each hold a mapping, so both are changed. An internal
    // or missing parameter skips the live part.
    if (auto* vst = dynamic_cast<VstParam*>(FindParamInterface(id)))
        vst->SetMapping(mapping);
    ParamDescriptor& desc = mParamDescProxy.GetInstrumentParamDesc(GetSlotFromParamId(id))
                                .GetDescriptor(GetInSlotIdFromParamId(id));
    desc.mMapping = mapping;
    // Moves the descriptions on, so that the next CreateAndAddAllParameters does not take the
    // shapes kept for the process as still valid. The returned reference points into the
    // descriptor, not at the argument.
    NoteDescriptionsChanged();
    return desc.mMapping;
}

void BaseController::SetParamText(std::uint32_t id, const std::string& text)
{
    // Live parameters show the descriptor's text: changing the descriptor changes both.
    mParamDescProxy.GetInstrumentParamDesc(GetSlotFromParamId(id)).GetDescriptor(GetInSlotIdFromParamId(id)).mTextDesc =
        text;
}

// --- Host values.

Steinberg::Vst::ParamValue PLUGIN_API BaseController::getParamNormalized(Steinberg::Vst::ParamID id)
{
    // Everything is caught so that no exception crosses into the host; failures read as 0, just
    // like an unknown id.
    try
    {
        if (IsInternalParamId(id))
        {
            CONTROLLER_ASSERT_FAILED(LogChannel::kInternal, "!IsInternalParamId(id)");
            return 0.0;
        }
        BaseParameter* param = FindParamInterface(id);
        if (!param)
            return 0.0;
        // Host threads only read a host parameter's own value; the message thread is the one that writes.
        if (auto* vst = dynamic_cast<VstParam*>(param))
            return vst->GetNormalized();
        // A data value logs its error in GetFloat and reads as 0.
        return static_cast<double>(param->GetParamValue().GetFloat());
    }
    catch (...)
    {
        return 0.0;
    }
}

Steinberg::tresult PLUGIN_API BaseController::setParamNormalized(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value)
{
    try
    {
        // Refused before anything is touched, so host events cannot mix with the values a preset
        // is bringing in.
        if (mControllerState.mPresetLoading)
        {
            CLog::Log(LogChannel::kParameters, CLog::kWarning, "Preset is loading : do not process host event.");
            return Steinberg::kResultFalse;
        }
        CLog::Log(LogChannel::kParameters, CLog::kInfo, "Controller::setParamNormalized(cc:", id, ") ", value);
        // Exactly -1 is accepted and ignored, while other values outside the range fail: -1.0
        // returns kResultOk, 1.2 and -0.5 return kResultFalse, and none of them changes a
        // parameter.
        if (value < 0.0 || value > 1.0)
            return value == -1.0 ? Steinberg::kResultOk : Steinberg::kResultFalse;

        // Helper parameters in slot 0 stand for MIDI controllers, so their values go to
        // HandleMidiHelperValue under the MIDI mutex and nothing below runs for them.
        const std::uint32_t first = mParamDescProxy.GetFirstMIDICCHelperVstIndex();
        if (!IsInternalParamId(id) && GetSlotFromParamId(id) == 0 && IsMidiCCHelperIndex(first, id))
        {
            const std::int32_t filter = ReadMidiChannelFilter();
            std::lock_guard<std::mutex> lock(mMidiInputMutex);
            return HandleMidiHelperValue(id, value, filter);
        }

        // A program change dropped by the channel filter comes back as false and carries on below
        // as an ordinary value.
        if (HandleProgramChange(id, value))
            return Steinberg::kResultOk;

        std::int32_t cc = -1;
        std::int32_t channel = -1;
        // When a CC is assigned to this parameter, the helper parameter of that CC is set to -1,
        // outside the range of host values. Helpers are laid out 130 to a channel, so channel 2
        // and CC 7 lead to first + 267.
        if (first != kNoMidiCCHelper && GetAssignedCC(static_cast<std::int32_t>(id), false, cc, channel))
        {
            CLog::Log(LogChannel::kMidi, CLog::kInfo, "Velquin::WrapperLib::BaseController::setParamNormalized", "[",
                      __LINE__, "] Unassigned param id ", id, " cc ", cc, " chan ", channel);
            SetParamValue(kOriginHost, first + static_cast<std::uint32_t>(channel) * 130u + static_cast<std::uint32_t>(cc),
                          ParamValue(-1.0f));
        }

        // Values the engine held before the host's block brings this one are older than it.
        if (mProcessDataManager)
            mProcessDataManager->NoteHostValueSet(id);
        BaseParameter* param = FindParamInterface(id);
        VstParam* vst = dynamic_cast<VstParam*>(param);
        // No value in 0 to 1 equals -1, so a missing parameter, or one whose data is not the size
        // of a float, always counts as different below.
        float current = -1.f;
        if (vst)
        {
            current = static_cast<float>(vst->GetNormalized());
        }
        else if (param)
        {
            const ParamValue& live = param->GetParamValue();
            if (live.GetSize() == sizeof(float))
                std::memcpy(&current, live.GetData(), sizeof(float));
        }
        const float newValue = static_cast<float>(value);
        // The comparison is made in float although the host sends a double: a difference too small
        // for a float counts as no change and notifies nobody.
        if (newValue != current)
        {
            // Only a host parameter can take the new value. For others a differing value fails,
            // while an equal one has already been let through as kResultOk.
            if (!vst)
                return Steinberg::kResultFalse;
            // The parameter's own value is set at once, on the calling thread, so a
            // getParamNormalized straight afterwards already returns it. SetParamValue then
            // carries the change further.
            vst->setNormalized(value);
            // The audio path moves macro destinations from the bases the controller publishes: a value that
            // changes one is stored before the host's next block, as a state is, not when the message thread
            // comes round to it. The values set before it go in first.
            const ParamDescriptor& desc = mParamDescProxy.GetDescriptorFromParamId(id);
            if (!PluginMessageThread::IsCallerOnMessageThread() && mMappingMgr &&
                (desc.mMappable || mMappingMgr->IsMacroDestination(id)))
            {
                // Access is held to the end of this block, over both the drain and the new value.
                // If 0.2 were still queued for this id when 0.7 arrives, draining afterwards would
                // put the older 0.2 back on top.
                ScopedMessageThreadAccess access;
                DrainHoppedValues();
                SetParamValue(kOriginHost, id, ParamValue(newValue));
            }
            else
                SetParamValue(kOriginHost, id, ParamValue(newValue));
        }
        return Steinberg::kResultOk;
    }
    catch (const std::exception& e)
    {
        // An exception with an empty text is logged as unknown. Both handlers fall through to
        // kResultFalse, so the host sees a failed call and no exception.
        CLog::Log(LogChannel::kParameters, CLog::kError, *e.what() ? e.what() : "Unknown exception");
    }
    catch (...)
    {
        CONTROLLER_ASSERT_FAILED(LogChannel::kParameters, "false");
    }
    return Steinberg::kResultFalse;
}

// True means the value has been consumed, even if no program was selected; false tells
// setParamNormalized to treat it as an ordinary parameter value.
bool BaseController::HandleProgramChange(std::uint32_t id, double value)
{
    const std::int32_t first = GetReservedVstParamId(0, kVstProgramChange0);
    const ParamDescriptor& desc = mParamDescProxy.GetDescriptorFromParamId(id);
    if (first == -1 || IsInternalParamId(id) || (desc.mVstFlags & ParameterInfo::kIsProgramChange) == 0)
        return false;
    // The program-change parameters are taken as consecutive ids, so the distance from the first
    // is the channel, counted from zero.
    const std::int32_t channel = static_cast<std::int32_t>(id) - first;
    CLog::Log(LogChannel::kMidi, CLog::kNotice, "Program Change message catch to select a preset chan ", channel, " val ",
              value);
    // The filter counts channels from one and 0 lets all through: a filter of 3 accepts channel 2
    // here and turns away the rest.
    const std::int32_t filter = ReadMidiChannelFilter();
    if (filter != 0 && filter != channel + 1)
        return false;
    JuceVelquinLib::IPresetManager* manager = GetPresetManager();
    if (!manager)
        return true;
    // Counted before the browser is asked for, so a request that throws there is still in the
    // statistic. setParamNormalized catches that exception and returns kResultFalse.
    manager->IncrementStatistic("Preset", "CC Program Change");
    // Throws while there is no browser: the program is an entry of its current playlist.
    JuceVelquinLib::IPresetBrowserController& browser = manager->GetPresetBrowserController();
    // The load is message-thread work; the host may call from any thread.
    ScopedMessageThreadAccess access;
    JuceVelquinLib::IPlaylistController& playlists = browser.GetPlaylistController();
    // The normalised value becomes a program number from 0 to 127: 1.0 gives 127, and 0.5 gives
    // 63.5, which lround takes to 64. With no playlist the program change is still consumed.
    if (playlists.GetPlaylistCount() > 0)
        playlists.SelectProgram(static_cast<std::int32_t>(std::lround(value * 127.0)));
    return true;
}

std::int32_t BaseController::ItemIndexOf(float value, std::size_t count)
{
    if (count == 0)
        return 0;
    const double scaled = static_cast<double>(value) * static_cast<double>(count);
    const std::int64_t index = scaled >= 0.0 ? static_cast<std::int64_t>(scaled) : 0;
    return static_cast<std::int32_t>(std::min<std::int64_t>(index, static_cast<std::int64_t>(count) - 1));
}

// --- Parameters modifier reads. No allocation and no lock: the audio thread calls them.

// A parameter's float as the process data reads it: a host parameter's normalised value, or the value held.
float BaseController::FloatOfParam(BaseParameter& param)
{
    // IsHostParameter vouches for the static_cast, which keeps a dynamic_cast out of a path the
    // audio thread runs.
    if (param.IsHostParameter())
        return static_cast<float>(static_cast<VstParam&>(param).GetNormalized());
    return param.GetParamValue().GetFloat();
}

float BaseController::GetParamFloat(std::uint32_t id, bool& changed)
{
    BaseParameter* param = FindParamInterface(id);
    // A missing parameter reads as -1, outside the normalised range, and leaves changed as the
    // caller set it. That is why the overload below starts it at false.
    if (!param)
        return -1.f;
    changed = param->HasChanged();
    return FloatOfParam(*param);
}

float BaseController::GetParamFloat(std::uint32_t id)
{
    bool changed = false;
    return GetParamFloat(id, changed);
}

// Fills exactly count floats, so the caller's buffer must have room for them all. With 8
// parameters and a count of 10, the last two become -1, the same mark GetParamFloat gives for a
// missing parameter.
void BaseController::GetHostParamFloats(std::uint32_t slot, float* values, std::uint32_t count)
{
    const ParameterModel::Params& hosts = mParameterStore.Model().InSlot(slot, false);
    // The list's bounds read once: the stores below could otherwise be taken to move them.
    BaseParameter* const* const list = hosts.data();
    const std::uint32_t held = static_cast<std::uint32_t>(std::min<std::size_t>(count, hosts.size()));
    std::uint32_t i = 0;
    for (; i < held; ++i)
    {
        BaseParameter* param = list[i];
        // A slot's thousands of host parameters are read in place (FloatOfParam's first case).
        if (param && param->IsHostParameter())
            values[i] = static_cast<float>(static_cast<VstParam*>(param)->GetNormalized());
        else
            values[i] = param ? FloatOfParam(*param) : -1.f;
    }
    for (; i < count; ++i)
        values[i] = -1.f;
}

void BaseController::GetParamValueRaw(std::uint32_t id, std::uint32_t& size, const void*& data, bool& changed)
{
    // The outputs are cleared first, so an unknown id leaves a null pointer, size 0 and no change.
    size = 0;
    data = nullptr;
    changed = false;
    BaseParameter* param = FindParamInterface(id);
    if (!param)
        return;
    const ParamValue& value = param->GetParamValue();
    size = static_cast<std::uint32_t>(value.GetSize());
    // Points at the parameter's held value, not a copy, so it is good only until that value is
    // replaced or the slot is rebuilt.
    data = value.GetData();
    changed = param->HasChanged();
}

void BaseController::GetParamValueRaw(std::uint32_t id, std::uint32_t& size, const void*& data)
{
    bool changed = false;
    GetParamValueRaw(id, size, data, changed);
}

// Takes the value's bytes as text by their size, so no terminating zero is needed and zeros inside
// are kept. On false the caller's text stays as it was.
bool BaseController::GetParamDataString(std::uint32_t id, std::string& text)
{
    std::uint32_t size = 0;
    const void* data = nullptr;
    GetParamValueRaw(id, size, data);
    if (!data)
        return false;
    text.assign(static_cast<const char*>(data), size);
    return true;
}

void BaseController::ResolveVst3MidiParamIds(std::uint32_t slot, const std::string& productName)
{
    // Works only for the part slots: slot 0 serves as the fallback source below and gets no ids of
    // its own here.
    if (slot == 0 || slot >= kNbSlots)
        return;
    std::string programData;
    GetKnownFolderPath(KnownFolder::ProgramData, programData);
    const std::string maker = programData + "/Velquin/";
    // Tried in this order, and the first file that opens is the only one loaded. A file in the
    // product's tmp folder therefore takes precedence over the one in its resources.
    const std::string paths[] = {
        maker + productName + "/tmp/plugin.prefmidi.xml",
        maker + productName + "/resources/plugin.prefmidi.xml",
        maker + GetProductDisplayName(kHostInstrumentProduct) + "/resources/" + productName +
            "/resources/plugin.prefmidi.xml",
    };
    JuceVelquinLib::MidiConfigManager file;
    for (const std::string& path : paths)
    {
        if (!std::ifstream(path).is_open())
            continue;
        file.LoadMIDIConfigs(path);
        break;
    }

    // Stays null when slot 0 has no description; then only names found in the slot's own list can
    // give an id.
    const InstrumentParamDesc* slotZero = nullptr;
    try
    {
        slotZero = &mParamDescProxy.GetInstrumentParamDesc(0);
    }
    catch (const std::out_of_range&)
    {
        slotZero = nullptr;
    }
    for (std::uint32_t i = 0; i < kNbVst3MidiParams; ++i)
    {
        std::int32_t id = -1;
        std::int32_t inSlotId = -1;
        // The slot's own parameter of that name is the first choice. The fallback goes the long
        // way: the parameter of that name in slot 0, the CC it stands for, then the parameter the
        // MIDI file assigns to that CC.
        if (mParamDescProxy.GetParamIdFromName(static_cast<int>(slot), kVst3MidiParamNames[i], inSlotId))
        {
            id = static_cast<std::int32_t>(MakeGlobalParamId(slot, static_cast<std::uint32_t>(inSlotId)));
        }
        else if (slotZero && mParamDescProxy.GetParamIdFromName(0, kVst3MidiParamNames[i], inSlotId))
        {
            std::int32_t controller = -1;
            // Zero is the success result here. The range, relative and takeover variables below
            // are only there to receive what GetCCAssignment fills in; just the returned id is
            // used.
            if (slotZero->GetMidiCCFromParamId(inSlotId, controller) == 0)
            {
                float min = 0.f;
                float max = 1.f;
                bool relative = false;
                JuceVelquinLib::TakeoverMode takeover = JuceVelquinLib::eTakeoverNone;
                const std::int32_t assigned = file.GetCCAssignment(controller, 0, false, min, max, relative, takeover);
                // The file may name a parameter this slot's product does not have, so the position
                // is checked against the slot's list of the same kind, host or internal. The id is
                // then rebuilt with this slot in place of the one it came with.
                if (assigned != -1 &&
                    !mParamDescProxy.IsParamIndexOutOfRange(static_cast<int>(slot),
                                                            GetPositionFromParamId(static_cast<std::uint32_t>(assigned)),
                                                            !IsInternalParamId(static_cast<std::uint32_t>(assigned))))
                    id = static_cast<std::int32_t>(
                        MakeGlobalParamId(slot, GetInSlotIdFromParamId(static_cast<std::uint32_t>(assigned))));
            }
        }
        // Stored in every case, with -1 when neither way gave an id, so that nothing from the
        // slot's previous product stays behind.
        mVst3MidiParamIds[slot][i].store(id);
    }
}

} // namespace WrapperLib
} // namespace Velquin
