/*
 * Carries the values of mappable source parameters to the parameters they point at, and computes
 * what macros add to a destination. Init reads the mapping families from the XML file and lists
 * the mappable sources; IndexSlotParams then sorts one slot's mapping, amount and base parameters
 * into those families, and the lookups search the result. A destination has two values: a base,
 * kept in a packed cache, and a shown value, which is the base plus the macro offsets, clamped to
 * 0..1. SetMappedParamValue is the way in for a source change: it follows the chain of sources and
 * ends in SetMacroValue or SetBaseAndShown. An id of -1 means "no parameter" throughout, and ids
 * are global, slot included, unless named as in-slot.
 */
#include "wrapperlib/src/Params/ParamMappingMgr.h"

#include "basictools/CException.h"
#include "basictools/FileStampCache.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/Params/ParamIds.h"
#include "basictools/Resources.h"
#include "basictools/SysPaths.h"
#include "basictools/xml_tools/XmlNumbers.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace Velquin {
namespace WrapperLib {

namespace {

const char kHardwareFamily[] = "__HW_Mapped__";
// Starts with a slash because LoadConfig appends it directly to the resources folder.
const char kMappingFileName[] = "/mapping.pref.xml";

// Packs id and value into one integer so that a single comparison covers both. The id takes the
// high 32 bits and the float's raw bits the low ones: id 5 with 1.0f gives 0x000000053F800000.
std::uint64_t PackCacheEntry(std::uint32_t id, float value)
{
    std::uint32_t bits = 0;
    // Copies the bits instead of casting the pointer, which would break the aliasing rules. The
    // copy is exact, so CacheEntryValue gives back the very same float.
    std::memcpy(&bits, &value, sizeof(bits));
    return (static_cast<std::uint64_t>(id) << 32) | bits;
}

std::uint32_t CacheEntryId(std::uint64_t entry)
{
    return static_cast<std::uint32_t>(entry >> 32);
}

float CacheEntryValue(std::uint64_t entry)
{
    // The narrowing drops the id in the high half and leaves the float's bits.
    const std::uint32_t bits = static_cast<std::uint32_t>(entry);
    float value = 0.f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// The number after the family stem of a name, 0 when none follows.
std::int64_t TrailingNumber(const std::string& name)
{
    // "Knob12" has the family "Knob" and so the number 12. A name made only of digits is its own
    // family, which leaves nothing behind it and gives 0.
    const std::string family = GetMappingFamilyName(name);
    if (family.size() >= name.size())
        return 0;
    return ParseLeadingInteger(name.substr(family.size()));
}

// What reading a mapping file without fault left a fresh manager with.
struct ReadMappingFile
{
    // Shared with each manager that takes this record, hence const: a change to one family would
    // show in all of them.
    std::vector<std::shared_ptr<const MappedParamConfig>> mConfigs;
    std::shared_ptr<const InstrumentMappingInfos> mInstrumentInfos;
    // Kept along with the families so that a manager filled from here has the same count as one
    // that parsed the file.
    std::size_t mFamilyCount = 0;
};

// Every instance of a process reads the same mapping file: it is read once, until it changes.
FileStampCache<ReadMappingFile>& MappingFilesRead()
{
    // Built on the first call; C++ guarantees that this initialisation runs once even when several
    // threads arrive together.
    static FileStampCache<ReadMappingFile> files;
    return files;
}

} // namespace

// Strips the digits at the end of a name: "Knob12" gives "Knob", while "A1B2" gives "A1B" because
// digits further in are kept.
std::string GetMappingFamilyName(const std::string& name)
{
    const std::size_t last = name.find_last_not_of("0123456789");
    // Nothing but digits, or an empty name: there is no stem to cut out, so the name is returned
    // whole.
    if (last == std::string::npos)
        return name;
    return name.substr(0, last + 1);
}

// --- Construction.

ParamMappingMgr::ParamMappingMgr(IParamManager& params, IParamMappingHost& host,
                                 const InstrumentParamDescProxy& proxy)
    : mParamManager(params), mHost(host), mParamDescProxy(proxy), mInstrumentInfos(kNbInstrumentMappingInfos)
{
    for (std::uint32_t i = 0; i < 3; ++i)
        mSlots[i].mSlotIndex = static_cast<std::int32_t>(i);
    PublishSnapshot();
}

ParamMappingMgr::~ParamMappingMgr()
{
    // The parameters hold a plain pointer to this object, which must not outlive it. The parameter
    // manager has to be alive still, as the ids are looked up there.
    RemoveAllListeners();
}

// Looks each parameter up again by id, so one that has gone in the meantime is skipped. The lists
// end up empty, which makes a second call harmless.
void ParamMappingMgr::RemoveAllListeners()
{
    for (SlotMappingState& slot : mSlots)
    {
        for (const std::uint32_t id : slot.mListened)
            if (BaseParameter* param = mParamManager.GetParameter(id))
                param->RemoveListener(this);
        slot.mListened.clear();
    }
    for (const std::uint32_t id : mControlListened)
        if (BaseParameter* param = mParamManager.GetParameter(id))
            param->RemoveListener(this);
    mControlListened.clear();
}

std::size_t ParamMappingMgr::GetListenerCount() const
{
    std::size_t count = mControlListened.size();
    for (const SlotMappingState& slot : mSlots)
        count += slot.mListened.size();
    return count;
}

// --- Parameter access.

const ParamDescriptor& ParamMappingMgr::Desc(std::int32_t id) const
{
    // Does not test for -1, which the cast would turn into a huge id: a caller that may hold -1
    // tests first, as UpdateMacroName does.
    return mParamDescProxy.GetDescriptorFromParamId(static_cast<std::uint32_t>(id));
}

bool ParamMappingMgr::Exists(std::int32_t id)
{
    return id != -1 && mParamManager.GetParameter(static_cast<std::uint32_t>(id)) != nullptr;
}

// A missing parameter reads as 0, which looks the same as a real 0. Where the difference matters,
// ask Exists first, as WriteBaseValueParams does.
float ParamMappingMgr::GetFloat(std::int32_t id)
{
    BaseParameter* param = id == -1 ? nullptr : mParamManager.GetParameter(static_cast<std::uint32_t>(id));
    return param ? param->GetParamValue().GetFloat() : 0.f;
}

// The result says that the parameter exists, not that an integer was read: a parameter holding
// something other than at least four bytes of data gives true and leaves out at -1.
bool ParamMappingMgr::GetInt32(std::int32_t id, std::int32_t& out)
{
    out = -1;
    BaseParameter* param = id == -1 ? nullptr : mParamManager.GetParameter(static_cast<std::uint32_t>(id));
    if (!param)
        return false;
    const ParamValue& value = param->GetParamValue();
    if (value.IsData() && value.GetSize() >= sizeof(std::int32_t))
        std::memcpy(&out, value.GetData(), sizeof(out));
    return true;
}

// An id of -1 is ignored, so callers may pass unfilled positions of a family without testing them.
void ParamMappingMgr::SetFloat(std::int32_t origin, std::int32_t id, float value)
{
    if (id != -1)
        mParamManager.SetParamValue(origin, static_cast<std::uint32_t>(id), ParamValue(value));
}

void ParamMappingMgr::SetInt32(std::int32_t origin, std::int32_t id, std::int32_t value)
{
    // Integers travel as raw data bytes, the form GetInt32 expects to read back.
    if (id != -1)
        mParamManager.SetParamValue(origin, static_cast<std::uint32_t>(id), ParamValue(&value, sizeof(value)));
}

// Turns a name into a global id. On failure id keeps its earlier value, so callers set it
// beforehand or test the result.
bool ParamMappingMgr::ResolveInSlot(std::int32_t slot, const std::string& name, std::int32_t& id) const
{
    std::int32_t inSlot = -1;
    if (slot < 0 || slot > 2 || !mParamDescProxy.GetParamIdFromName(slot, name, inSlot))
        return false;
    // The proxy answers with an id inside the slot; the parameter manager and the rest of this
    // class work with global ones.
    id = static_cast<std::int32_t>(MakeGlobalParamId(static_cast<std::uint32_t>(slot), static_cast<std::uint32_t>(inSlot)));
    return true;
}

std::int32_t ParamMappingMgr::ControlParam(std::uint32_t index) const
{
    // This and SlotControlParam ask the host for two separate tables: an index meant for one does
    // not fit the other.
    return mHost.GetControllerParamId(0, index);
}

std::int32_t ParamMappingMgr::SlotControlParam(std::uint32_t index) const
{
    return mHost.GetReservedInternalParamId(0, index);
}

// Turns a 0..1 value into the index of an item name; 0 also stands for a missing parameter, one
// without items or one that holds no float.
std::int32_t ParamMappingMgr::DiscreteIndex(std::int32_t id)
{
    BaseParameter* param = id == -1 ? nullptr : mParamManager.GetParameter(static_cast<std::uint32_t>(id));
    if (!param)
        return 0;
    const std::size_t items = param->GetNbItemNames();
    if (items == 0 || !param->GetParamValue().IsFloat())
        return 0;
    // With 4 items, 0.5 gives 2 and 0.99 gives 3. A value of 1.0 would give 4, one past the last
    // item, which is why the result is clamped to items - 1.
    const double scaled = std::trunc(static_cast<double>(items) * param->GetParamValue().GetFloat());
    return static_cast<std::int32_t>(std::clamp(scaled, 0.0, static_cast<double>(items - 1)));
}

void ParamMappingMgr::Listen(std::uint32_t slot, std::int32_t id)
{
    if (id == -1 || slot > 2)
        return;
    // The insertion tells whether the id is new to this slot, so listening twice for the same slot
    // attaches only one listener.
    if (mSlots[slot].mListened.insert(static_cast<std::uint32_t>(id)).second)
        if (BaseParameter* param = mParamManager.GetParameter(static_cast<std::uint32_t>(id)))
            param->AddListener(this);
}

void ParamMappingMgr::AddControlListener(std::int32_t id)
{
    if (id == -1 || mControlListened.count(static_cast<std::uint32_t>(id)))
        return;
    // The id is recorded only once the listener is attached: if the parameter does not exist yet,
    // a later call can still succeed.
    if (BaseParameter* param = mParamManager.GetParameter(static_cast<std::uint32_t>(id)))
    {
        param->AddListener(this);
        mControlListened.insert(static_cast<std::uint32_t>(id));
    }
}

// The first family with the name wins. The pointer belongs to mMappedParamConfigs, and entries of
// mMappables go on using it, so that list has to keep its families.
const MappedParamConfig* ParamMappingMgr::FindConfig(const std::string& name) const
{
    for (const auto& config : mMappedParamConfigs)
        if (config->mName == name)
            return config.get();
    return nullptr;
}

// Gives null for -1 and for parameters that are not mappable. The pointer leads into mMappables
// and is good until Init clears that map.
const MappableEntry* ParamMappingMgr::FindMappable(std::int32_t id) const
{
    if (id == -1)
        return nullptr;
    const auto found = mMappables.find(static_cast<std::uint32_t>(id));
    return found == mMappables.end() ? nullptr : &found->second;
}

// The family's own destination slot comes first, then the slot the source is tied to, then the
// current one. A family open to any slot gives kDestSlotAny, which is no slot index.
std::int32_t ParamMappingMgr::EffectiveSlot(const MappableEntry& entry) const
{
    if (entry.mConfig && entry.mConfig->mDestSlot != kDestSlotCurrent)
        return entry.mConfig->mDestSlot;
    if (entry.mMappedSlot >= 0)
        return entry.mMappedSlot;
    return static_cast<std::int32_t>(mCurrentSlot);
}

// Reads which parameter a mapping parameter points at. For a family open to any slot the stored
// number is already a global id; otherwise it is an id inside slot ds and is made global here.
std::int32_t ParamMappingMgr::ReadDestination(std::int32_t mappingParam, std::int32_t ds)
{
    std::int32_t value = -1;
    GetInt32(mappingParam, value);
    // The -1 must be caught before the conversion, which would turn "points nowhere" into a
    // valid-looking id.
    if (value == -1 || ds == kDestSlotAny)
        return value;
    return static_cast<std::int32_t>(MakeGlobalParamId(static_cast<std::uint32_t>(ds), static_cast<std::uint32_t>(value)));
}

// A parameter that is not mappable is neither a plain source nor a macro; SetMappedParamValue
// relies on this to recognise the end of a chain.
bool ParamMappingMgr::IsPlainSource(std::int32_t id) const
{
    const MappableEntry* entry = FindMappable(id);
    return entry && entry->mNbMapping < 2;
}

bool ParamMappingMgr::IsMacro(std::int32_t id) const
{
    const MappableEntry* entry = FindMappable(id);
    return entry && entry->mNbMapping >= 2;
}

// --- Init and the index.

void ParamMappingMgr::Init(bool hasPresetManager)
{
    // Works once at most. A call without a preset manager changes nothing, so Init can be called
    // again when there is one.
    if (mBound || !hasPresetManager)
        return;
    mBound = true;
    for (std::uint32_t i = 0; i < 3; ++i)
        mSlots[i].mSlotIndex = static_cast<std::int32_t>(i);
    // Has to come before the sources are listed, as each of them is tied to a family by
    // FindConfig.
    LoadConfig();

    mMappables.clear();
    mMappingLabels.clear();
    mMacroIds.clear();
    mMacroNameParamIds.clear();
    // Which descriptors are mappable or name a macro is kept with the descriptions: every instance asks.
    const InstrumentParamDesc* instrument = mParamDescProxy.FindInstrument(0);
    const auto mappable = [](const ParamDescriptor& desc) { return desc.mMappable; };
    const auto macroName = [](const ParamDescriptor& desc) { return desc.mIsMacroNameParam; };
    // Stands in for the position lists when there is no instrument, so both loops below simply run
    // zero times.
    const InstrumentParamDesc::Positions none;
    const auto mappables =
        instrument ? instrument->KeptPositions(false, KeptPositionsKey(kMappablePositions, 0), mappable) : nullptr;
    const auto macroNames =
        instrument ? instrument->KeptPositions(true, KeptPositionsKey(kMacroNamePositions, 0), macroName) : nullptr;
    const std::vector<ParamDescriptor>& hostDescriptors = mParamDescProxy.SlotDescriptors(0, false);
    for (const std::uint32_t i : mappables ? *mappables : none)
    {
        const ParamDescriptor& desc = hostDescriptors[i];
        const std::string family = GetMappingFamilyName(desc.mMappingParamName);
        if (const MappedParamConfig* config = FindConfig(family))
        {
            // The position in the host descriptors serves as the parameter's id. The entry borrows
            // the family pointer and does not own it.
            mMappables[i] = {config, desc.mName, desc.mMappingParamName, desc.mNbMapping, desc.mMappedSlot};
            // The bare access creates an empty label list for the source.
            mMappingLabels[i];
        }
        else
        {
            VLOG(LogChannel::kParameters, CLog::kError, "Couldn't find parameter ", family,
                 " in the list of mapped parameters.");
        }
        // The order counts: macros and their name parameters are paired by position, the k-th with
        // the k-th.
        if (desc.mNbMapping > 1)
            mMacroIds.push_back(i);
    }
    for (const std::uint32_t i : macroNames ? *macroNames : none)
        mMacroNameParamIds.push_back(static_cast<std::int32_t>(i | kInternalParamBit));
    // Having no name parameters at all is a normal case and is not logged; each macro then gets
    // -1.
    if (mMacroNameParamIds.empty())
        mMacroNameParamIds.assign(mMacroIds.size(), -1);
    if (mMacroNameParamIds.size() != mMacroIds.size())
    {
        VLOG(LogChannel::kParameters, CLog::kError, "There is ", mMacroIds.size(),
             " macro parameters, but there is ", mMacroNameParamIds.size(),
             " parameters to give the name of these macros. These numbers should be equal.");
        // Cuts the list or fills it with -1. UpdateMacroName uses one index for ids, names and
        // name parameters, so the three lists must have equal length.
        mMacroNameParamIds.resize(mMacroIds.size(), -1);
    }
    mMacroNames.resize(mMacroIds.size());

    // Without any mappable source there is nothing for the controls to act on, so none is listened
    // to.
    if (!mMappables.empty())
    {
        AddControlListener(SlotControlParam(kMidiAssign));
        AddControlListener(SlotControlParam(8)); // "MidiControllerName"
        AddControlListener(ControlParam(14));    // "MapAssignModeOn"
        AddControlListener(ControlParam(15));    // "MapControllerTab"
        AddControlListener(ControlParam(17));    // "Macro Edited"
        AddControlListener(ControlParam(18));    // "MacroAssignIndex"
        const std::int32_t tabSelect = ControlParam(kControllerTabSelect1);
        // Tested before adding k: -1 + 1 would be 0, a valid id. The three tab parameters have
        // consecutive ids.
        if (tabSelect != -1)
            for (std::int32_t k = 0; k < 3; ++k)
                AddControlListener(tabSelect + k);
    }
}

// Rebuilds the families of one slot for a product and makes that slot the current one. Needs Init
// first: with no mappable source it reports success and touches nothing.
bool ParamMappingMgr::IndexSlotParams(std::uint32_t slot, std::int32_t productIndex)
{
    if (mMappables.empty())
        return true;
    if (slot > 2)
        return false;
    // Product 0 leaves a slot without mapping parameters, except for slot 0, where it is read as
    // product 1.
    if (slot == 0 && productIndex == 0)
        productIndex = 1;
    // Set before the scan because sources that are not tied to a slot belong to the current one;
    // the owner search and FindMappingSourceByName below both depend on it.
    mCurrentSlot = slot;
    SlotMappingState& state = mSlots[slot];
    state.mFamilies.clear();
    if (productIndex != 0)
    {
        const std::uint32_t count = mParamDescProxy.GetNbInternalParams(slot);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const std::uint32_t inSlot = i | kInternalParamBit;
            const ParamDescriptor& desc = mParamDescProxy.GetDescriptorInSlot(static_cast<int>(slot), inSlot);
            const std::int32_t id = static_cast<std::int32_t>(MakeGlobalParamId(slot, inSlot));
            if (desc.mIsMappingParam)
            {
                // The family is created on first sight. mMembers and mOwners grow together, so
                // position j in one belongs to position j in the other.
                MappingFamily& family = state.mFamilies[GetMappingFamilyName(desc.mName)];
                family.mMembers.push_back(id);
                std::int32_t owner = -1;
                const std::string memberFamily = GetMappingFamilyName(desc.mName);
                for (const auto& [sourceId, entry] : mMappables)
                {
                    const std::int32_t s = entry.mMappedSlot >= 0 ? entry.mMappedSlot : static_cast<std::int32_t>(mCurrentSlot);
                    if (s != static_cast<std::int32_t>(slot))
                        continue;
                    // A source names one mapping parameter, and an exact match is enough to own
                    // it.
                    bool match = entry.mMappingParamName == desc.mName;
                    // A macro names only the first of its mapping parameters and owns the
                    // following ones too, as many as mNbMapping says.
                    if (!match && entry.mNbMapping >= 2 && GetMappingFamilyName(entry.mMappingParamName) == memberFamily)
                    {
                        const std::int64_t a = TrailingNumber(entry.mMappingParamName);
                        const std::int64_t b = TrailingNumber(desc.mName);
                        // A macro with "Map1" and 4 mappings owns Map1 to Map4: for Map4 the
                        // difference is 3, below 4; for Map5 it is 4, which is no match.
                        match = b >= a && b - a < entry.mNbMapping;
                    }
                    if (match)
                    {
                        owner = static_cast<std::int32_t>(sourceId);
                        break;
                    }
                }
                // Pushed even when no owner was found, as -1, to keep the positions of the two
                // lists aligned.
                family.mOwners.push_back(owner);
                continue;
            }
            const bool amount = desc.mIsMappingAmountParam;
            const bool env = desc.mIsMappingAmountEnvParam;
            const bool base = desc.mIsMappingBaseValueParam;
            const bool total = desc.mIsMappingTotalValueParam;
            if (!amount && !env && !base && !total)
                continue;
            std::int32_t source = -1;
            // The name is that of the source, not of the mapping parameter. Without a source in
            // this slot no family can be chosen, so the parameter is left out.
            if (!FindMappingSourceByName(desc.mMappableParamName, source, static_cast<std::int32_t>(slot)))
                continue;
            // The access by key cannot create an entry here, as the id was just found in the same
            // map.
            MappingFamily& family = state.mFamilies[mMappables[static_cast<std::uint32_t>(source)].mConfig->mName];
            if (amount)
                family.mAmounts.push_back(id);
            else if (env)
                continue;
            else if (base)
                family.mBaseValues.push_back(id);
            else
                family.mTotalValues.push_back(id);
        }
    }
    if (slot != 0)
        state.mFamilies[kHardwareFamily].mTotalValues = mSlots[0].mFamilies[kHardwareFamily].mTotalValues;
    for (auto& [name, family] : state.mFamilies)
    {
        // Amount, base and total lists may have come out shorter or longer than the members.
        // Afterwards the same j is valid in each list, and -1 marks a position that has none; an
        // amount of -1 makes the mapping a direct one.
        family.mAmounts.resize(family.mMembers.size(), -1);
        family.mBaseValues.resize(family.mMembers.size(), -1);
        family.mTotalValues.resize(family.mMembers.size(), -1);
    }
    state.mProductIndex = productIndex;
    PublishSnapshot();
    return true;
}

// Takes a slot out of use: listeners, cached bases and families go, and mapping parameters of the
// other slots that point into it are emptied.
bool ParamMappingMgr::ClearSlot(std::uint32_t slot)
{
    if (slot > 2)
        return true;
    for (auto& [source, labels] : mMappingLabels)
        for (IMappingLabel* label : labels)
            label->SetLabelText(std::string());
    SlotMappingState& cleared = mSlots[slot];
    for (const std::uint32_t id : cleared.mListened)
    {
        if (BaseParameter* param = mParamManager.GetParameter(id))
            param->RemoveListener(this);
        // A base kept for an id of this slot would otherwise be taken for the same id after
        // another product is loaded.
        EraseCached(id);
    }
    cleared.mListened.clear();
    // Emptied before the loop below, so the mapping parameters of the cleared slot itself are not
    // written to.
    cleared.mFamilies.clear();

    for (SlotMappingState& state : mSlots)
    {
        for (auto& [name, family] : state.mFamilies)
            for (std::size_t j = 0; j < family.mMembers.size(); ++j)
            {
                // Positions without a known owner are left alone, since the slot they point into
                // follows from the owner.
                const MappableEntry* entry = FindMappable(family.mOwners[j]);
                if (!entry)
                    continue;
                // A family whose destinations are in its own slot points there, not into the slot cleared.
                std::int32_t effective = entry->mConfig->mDestSlot;
                if (effective == kDestSlotCurrent)
                    effective = entry->mMappedSlot >= 0 ? entry->mMappedSlot : state.mSlotIndex;
                // When the family points into the cleared slot by its own rule, the stored value
                // need not be read. Otherwise the actual destination decides, which is what
                // matters for families open to any slot.
                if (effective != static_cast<std::int32_t>(slot))
                {
                    std::int32_t destination = -1;
                    GetInt32(family.mMembers[j], destination);
                    if (destination == -1)
                        continue;
                    // Turns an id inside the slot into a global one; for a family open to any slot
                    // it already is one and must not be shifted.
                    if (effective != kDestSlotAny)
                        destination += effective * static_cast<std::int32_t>(kParamIdsPerSlot);
                    if (GetSlotFromParamId(static_cast<std::uint32_t>(destination)) != slot)
                        continue;
                }
                // Writes "no destination", so the mapping does not go on pointing at whatever the
                // slot holds next.
                SetInt32(kOriginEdit, family.mMembers[j], -1);
            }
        // Another slot may be listening to parameters of the cleared one. Erasing returns the next
        // position, so the iterator moves on only in the branch that keeps the id.
        for (auto it = state.mListened.begin(); it != state.mListened.end();)
        {
            if (GetSlotFromParamId(*it) != slot)
            {
                ++it;
                continue;
            }
            if (BaseParameter* param = mParamManager.GetParameter(*it))
                param->RemoveListener(this);
            EraseCached(*it);
            it = state.mListened.erase(it);
        }
    }
    PublishSnapshot();
    return true;
}

// Finds the n-th destination of a source, counting from 0. Both an unset destination and a missing
// position give false; only the overload without an entry guarantees that out is -1 then.
bool ParamMappingMgr::GetMappedParamId(std::uint32_t source, const MappableEntry& entry, std::int32_t& out,
                                       std::uint64_t n)
{
    if (mMappables.empty() || mCurrentSlot >= 3 || n >= static_cast<std::uint64_t>(entry.mNbMapping))
        return false;
    const std::int32_t s = entry.mMappedSlot >= 0 ? entry.mMappedSlot : static_cast<std::int32_t>(mCurrentSlot);
    if (s > 2)
        return false;
    const auto found = mSlots[s].mFamilies.find(entry.mConfig->mName);
    if (found == mSlots[s].mFamilies.end())
        return false;
    const MappingFamily& family = found->second;
    std::uint64_t count = 0;
    for (std::size_t j = 0; j < family.mMembers.size(); ++j)
    {
        if (family.mOwners[j] != static_cast<std::int32_t>(source))
            continue;
        // Only positions owned by this source are counted: with owners A, B, A, the second mapping
        // of A (n = 1) is position 2.
        if (count++ != n)
            continue;
        const std::int32_t t = entry.mConfig->mDestSlot == kDestSlotCurrent ? s : entry.mConfig->mDestSlot;
        out = ReadDestination(family.mMembers[j], t);
        return out != -1;
    }
    return false;
}

bool ParamMappingMgr::GetMappedParamId(std::uint32_t source, std::int32_t& out, std::uint64_t n)
{
    out = -1;
    const MappableEntry* entry = FindMappable(static_cast<std::int32_t>(source));
    return entry && GetMappedParamId(source, *entry, out, n);
}

// The name is compared with that of the source, and only among sources that currently belong to
// slot 0.
bool ParamMappingMgr::GetDestinationOfMappingParam(const std::string& name, std::int32_t& out, std::uint64_t n)
{
    std::int32_t source = -1;
    if (!FindMappingSourceByName(name, source, 0))
        return false;
    return GetMappedParamId(static_cast<std::uint32_t>(source), out, n);
}

// The reverse lookup, made by trying every mapping of every source. A source with two mappings to
// the same destination is listed twice.
std::vector<std::uint32_t> ParamMappingMgr::GetMappingSources(std::int32_t destination)
{
    std::vector<std::uint32_t> sources;
    for (const auto& [id, entry] : mMappables)
        for (std::int64_t n = 0; n < entry.mNbMapping; ++n)
        {
            std::int32_t d = -1;
            if (GetMappedParamId(id, entry, d, static_cast<std::uint64_t>(n)) && d == destination)
                sources.push_back(id);
        }
    return sources;
}

// True means that the source has a family in its slot, even if out stays empty because none of its
// mappings is set.
bool ParamMappingMgr::GetMappingDestinations(std::uint32_t source, std::vector<std::uint32_t>& out)
{
    out.clear();
    const MappableEntry* entry = FindMappable(static_cast<std::int32_t>(source));
    if (!entry || mCurrentSlot >= 3)
        return false;
    const std::int32_t s = entry->mMappedSlot >= 0 ? entry->mMappedSlot : static_cast<std::int32_t>(mCurrentSlot);
    if (s > 2)
        return false;
    const auto found = mSlots[s].mFamilies.find(entry->mConfig->mName);
    if (found == mSlots[s].mFamilies.end())
        return false;
    const std::int32_t t = entry->mConfig->mDestSlot == kDestSlotCurrent ? s : entry->mConfig->mDestSlot;
    for (std::size_t j = 0; j < found->second.mMembers.size(); ++j)
        if (found->second.mOwners[j] == static_cast<std::int32_t>(source))
        {
            const std::int32_t d = ReadDestination(found->second.mMembers[j], t);
            if (d != -1)
                out.push_back(static_cast<std::uint32_t>(d));
        }
    return true;
}

// --- The configuration file.

bool ParamMappingMgr::LoadConfig()
{
    return LoadConfigFromFile(Resources::Instance().GetResourcesFolder() + kMappingFileName);
}

bool ParamMappingMgr::LoadConfigFromFile(const std::string& path)
{
    {
        // Having no mapping file is an ordinary case: it is logged as information and not as an
        // error. The scope closes the probe before the file is read.
        std::ifstream probe(path);
        if (!probe)
        {
            VLOG(LogChannel::kParameters, CLog::kInfo, " No param mapping file : ", path);
            return false;
        }
    }
    // A manager that has read nothing yet starts from what a fresh one that read the same unchanged file was
    // left with: the families (shared, they never change) and the instrument links.
    FileStamp stamp;
    // Only a manager without earlier content may take or leave a shared record; otherwise the
    // record would mix in families from another file.
    const bool fresh = !mConfigRead && mMappedParamConfigs.empty();
    // The stamp is taken before the file is read. If the file changes during the read, the record
    // is kept under the old stamp and does not match the new file.
    const bool stamped = fresh && ReadFileStamp(path, stamp);
    // Set before the outcome is known: after a failed attempt this manager no longer counts as
    // fresh.
    mConfigRead = true;
    if (stamped)
        if (const std::shared_ptr<const ReadMappingFile> kept = MappingFilesRead().Find(path, stamp))
        {
            mMappedParamConfigs = kept->mConfigs;
            mKeptInstrumentInfos = kept->mInstrumentInfos;
            mFamilyCount = kept->mFamilyCount;
            return true;
        }
    // A file read into this manager adds to what it had.
    if (mKeptInstrumentInfos)
    {
        // The kept links are shared and const, so they are copied into this manager's own list
        // before the file adds to them.
        mInstrumentInfos = *mKeptInstrumentInfos;
        mKeptInstrumentInfos.reset();
    }
    const bool result = ReadConfigFile(path);
    // A file that fails is read (and its fault told) again by the next manager.
    if (stamped && result)
        MappingFilesRead().Keep(path, stamp,
                                std::make_shared<const ReadMappingFile>(
                                    ReadMappingFile{mMappedParamConfigs,
                                                    std::make_shared<const InstrumentMappingInfos>(mInstrumentInfos),
                                                    mFamilyCount}));
    return result;
}

bool ParamMappingMgr::ReadConfigFile(const std::string& path)
{
    try
    {
        XmlDocument document;
        // Declared beside the document because rapidxml nodes point into the parsed text instead
        // of owning copies; both must live until LoadMappedParams returns.
        std::string text;
        XmlNode* root = ReadXmlRootNode(path, document, text, false);
        if (!root)
        {
            VLOG(LogChannel::kParameters, CLog::kError, " Error on opening mapping XML file : ", path);
            return false;
        }
        // Starts over for each file, so the limit on families applies to one file and not to the
        // sum of several.
        mFamilyCount = 0;
        return LoadMappedParams(root, std::string(), 0);
    }
    catch (const std::exception& e)
    {
        // Faults in the file arrive here as exceptions, including those thrown for limits and slot
        // ids, and become a logged false. Families added before the fault stay in the list.
        VLOG(LogChannel::kParameters, CLog::kError, "[XML] Error on parse mapping file ", path, " : ", e.what());
    }
    catch (...)
    {
        VLOG(LogChannel::kParameters, CLog::kError, "[XML] Error on parse mapping file ", path);
    }
    return false;
}

// Walks the elements depth first and adds a family for each "param". A "block" repeats its content
// under a numbered prefix, so one "param" can yield many families.
bool ParamMappingMgr::LoadMappedParams(const XmlNode* parent, const std::string& prefix, std::size_t depth)
{
    for (const XmlNode* child = parent->first_node(); child; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const XmlAttribute* nameAttribute = child->first_attribute("name");
        // Comes before the tag is looked at, so elements whose tag is ignored below go through
        // this check as well.
        CheckRequiredAttribute(nameAttribute, __FILE__, __LINE__, "name");
        // The size is passed along because rapidxml does not promise a terminating zero after a
        // value.
        std::string name(nameAttribute->value(), nameAttribute->value_size());
        // Inside block "slot2", a parameter "knob" becomes "slot2_knob"; one with an empty name
        // takes the prefix alone.
        if (!prefix.empty())
            name = name.empty() ? prefix : prefix + "_" + name;
        const std::string tag(child->name(), child->name_size());
        if (tag == "block")
        {
            const XmlAttribute* nbAttribute = child->first_attribute("nbblock");
            CheckRequiredAttribute(nbAttribute, __FILE__, __LINE__, "nbblock");
            const unsigned long nb = ParseDecimalULong(std::string(nbAttribute->value(), nbAttribute->value_size()));
            // Bounded before anything repeats: nested blocks multiply.
            if (nb > kMaxMappingBlockRepetitions)
                VTHROW("block " + name + ": nbblock " + std::to_string(nb) + " is above " +
                       std::to_string(kMaxMappingBlockRepetitions));
            if (depth >= 8)
                VTHROW("block " + name + " is nested too deeply");
            // The number is added only from two repetitions on: "slot" with 3 gives slot1 to
            // slot3, with 1 it stays "slot", and with 0 the content is skipped.
            for (unsigned long i = 1; i <= nb; ++i)
                if (!LoadMappedParams(child, name + (nb >= 2 ? std::to_string(i) : std::string()), depth + 1))
                    return false;
        }
        else if (tag == "param")
        {
            // The children decide the kind of the family, so exactly one of the three must be
            // present; none or several ends the loading.
            const int kinds = (child->first_node("instrument") ? 1 : 0) + (child->first_node("slot") ? 1 : 0) +
                              (child->first_node("dest") ? 1 : 0);
            if (kinds != 1)
            {
                VLOG(LogChannel::kParameters, CLog::kError,
                     "mapping file: 'param' node must have either 'instrument' or 'slot' or 'default_param_name' as children");
                return false;
            }
            // Counts before comparing: exactly kMaxMappingFamilies are accepted, and the next one
            // throws.
            if (++mFamilyCount > kMaxMappingFamilies)
                VTHROW("more than " + std::to_string(kMaxMappingFamilies) + " mapping families");
            auto config = std::make_shared<MappedParamConfig>();
            config->mName = name;
            config->mKind = child->first_node("instrument") ? kMappingKindInstrument
                            : child->first_node("slot")     ? kMappingKindSlot
                                                            : kMappingKindParam;
            if (const XmlAttribute* attribute = child->first_attribute("default_mapping"))
                config->mDefaultMapping = GetBoolAttribute(attribute, name);
            const XmlAttribute* destSlot = child->first_attribute("dest_slot");
            CheckRequiredAttribute(destSlot, __FILE__, __LINE__, "dest_slot");
            const std::string destText(destSlot->value(), destSlot->value_size());
            // Two words have a special meaning, anything else is read as a slot number.
            config->mDestSlot = destText == "current" ? kDestSlotCurrent
                                : destText == "any"   ? kDestSlotAny
                                                      : ParseDecimalInt(destText);
            if (const XmlAttribute* attribute = child->first_attribute("allow_empty"))
                config->mAllowEmpty = GetBoolAttribute(attribute, name);
            for (int i = 0; i < 3; ++i)
                if (const XmlAttribute* attribute = child->first_attribute(("prefix_slot" + std::to_string(i)).c_str()))
                    config->mSlotPrefixes[i] = std::string(attribute->value(), attribute->value_size());
            // The list sees the family as const, while this function goes on filling it through
            // its own reference. Once it is shared with other managers it must not change any
            // more.
            mMappedParamConfigs.push_back(config);
            MappedParamConfig& added = *config;
            bool read = false;
            if (added.mKind == kMappingKindInstrument)
                read = ReadInstrumentMappingData(child, added.mDestinations, mInstrumentInfos);
            else if (added.mKind == kMappingKindSlot)
                read = LoadSlotMappingData(child, added);
            else
            {
                // This kind has a single set of destinations, at index 0, which has to exist
                // before it is filled.
                added.mDestinations.resize(1);
                read = ReadMappingData(child, added.mDestinations, mInstrumentInfos, 0);
            }
            if (!read)
                return false;
        }
    }
    return true;
}

// Goes over the "slot" children twice, first to find the highest id and then to fill the lists, so
// the ids may come in any order.
bool ParamMappingMgr::LoadSlotMappingData(const XmlNode* param, MappedParamConfig& config)
{
    const auto readId = [](const XmlNode* slot) {
        const XmlAttribute* id = slot->first_attribute("id");
        CheckRequiredAttribute(id, __FILE__, __LINE__, "id");
        const unsigned long value = ParseDecimalULong(std::string(id->value(), id->value_size()));
        // The largest id sizes the lists: refused before they are sized.
        if (value >= kNbInstrumentMappingInfos)
            throw std::out_of_range("slot id " + std::to_string(value) + " is above " +
                                    std::to_string(kNbInstrumentMappingInfos - 1));
        return static_cast<std::size_t>(value);
    };
    std::size_t size = 0;
    for (const XmlNode* slot = param->first_node("slot"); slot; slot = slot->next_sibling("slot"))
        size = std::max(size, readId(slot) + 1);
    // Ids 0 and 3 give a size of 4; entries 1 and 2 stay as they were created.
    config.mDestinations.resize(size);
    for (const XmlNode* slot = param->first_node("slot"); slot; slot = slot->next_sibling("slot"))
        if (!ReadMappingData(slot, config.mDestinations, mInstrumentInfos, readId(slot)))
            return false;
    return true;
}

// --- Contributions and family lookups.

bool ParamMappingMgr::FindMappingSourceByName(const std::string& name, std::int32_t& out, std::int32_t slot)
{
    for (const auto& [id, entry] : mMappables)
    {
        const std::int32_t s = entry.mMappedSlot >= 0 ? entry.mMappedSlot : static_cast<std::int32_t>(mCurrentSlot);
        // Two sources may share a name in different slots, hence the slot test. The first match in
        // the map's order is returned.
        if (s == slot && entry.mName == name)
        {
            out = static_cast<std::int32_t>(id);
            return true;
        }
    }
    return false;
}

// Gives the parameters that hold the n-th mapping and not their values. Both outputs are untouched
// on false, and an amount of -1 means that the mapping has none.
bool ParamMappingMgr::GetFamilyMappingEntry(std::uint32_t source, std::uint64_t n, std::int32_t& mappingParam,
                                            std::int32_t& amountParam)
{
    const MappableEntry* entry = FindMappable(static_cast<std::int32_t>(source));
    if (mCurrentSlot >= 3 || !entry || n >= static_cast<std::uint64_t>(entry->mNbMapping))
        return false;
    const auto found = mSlots[mCurrentSlot].mFamilies.find(entry->mConfig->mName);
    if (found == mSlots[mCurrentSlot].mFamilies.end())
        return false;
    const MappingFamily& family = found->second;
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < family.mMembers.size(); ++i)
        if (family.mOwners[i] == static_cast<std::int32_t>(source) && count++ == n)
        {
            mappingParam = family.mMembers[i];
            amountParam = i < family.mAmounts.size() ? family.mAmounts[i] : -1;
            return true;
        }
    return false;
}

// Collects everything that points at a destination, across the three slots. Results are appended
// to out without clearing it, so callers pass an empty vector.
void ParamMappingMgr::GetAllMappablesAndAmountsForMapped(std::int32_t destination, std::vector<MappingContribution>& out)
{
    for (std::int32_t i = 0; i < 3; ++i)
        for (const auto& [name, family] : mSlots[i].mFamilies)
        {
            const MappedParamConfig* config = FindConfig(name);
            if (!config)
            {
                VLOG(LogChannel::kParameters, CLog::kError, "Can't find mapping family ", name);
                continue;
            }
            // A family with destinations in the "current" slot means here the slot that holds it,
            // i, and not mCurrentSlot.
            const std::int32_t t = config->mDestSlot == kDestSlotCurrent ? i : config->mDestSlot;
            for (std::size_t j = 0; j < family.mMembers.size(); ++j)
            {
                if (ReadDestination(family.mMembers[j], t) != destination)
                    continue;
                if (config->mKind == kMappingKindSlot)
                {
                    // A position without a known owner has no source to read: it contributes nothing.
                    const MappableEntry* owner = FindMappable(family.mOwners[j]);
                    if (!owner)
                        continue;
                    // Families of the slot kind count only for the controller tab now selected, so
                    // the same destination can have other contributions after a change of tab.
                    if ((owner->mMappedSlot >= 0 ? owner->mMappedSlot : i) != mControllerTab)
                        continue;
                }
                out.push_back({family.mOwners[j], family.mBaseValues[j], family.mTotalValues[j], family.mAmounts[j]});
            }
        }
}

// Adds up what the macros contribute. Mappings without an amount are direct ones and are left out
// here; SyncDirectMappingSources deals with them.
float ParamMappingMgr::ComputeMacroOffset(const std::vector<MappingContribution>& contributions)
{
    float offset = 0.f;
    for (const MappingContribution& c : contributions)
        if (c.mSource != -1 && c.mAmountParam != -1)
        {
            const float amount = GetStoredFloat(c.mAmountParam);
            // The factor is twice the amount minus 1, so 0.5 is neutral and smaller amounts pull
            // down. An amount of 0.75 gives 0.5, and with a source at 0.4 adds 0.2. Keep the order
            // of operations: another one may round differently, and results built on this sum are
            // compared exactly.
            offset += (((amount - 0.5f) + amount) - 0.5f) * GetStoredFloat(c.mSource);
        }
    return offset;
}

float ParamMappingMgr::GetStoredFloat(std::int32_t id)
{
    // A host parameter's object may already hold a value the host set on its own thread that has not
    // been stored here yet: the values stored so far are the ones the macros move from.
    if (mPublished && id != -1)
    {
        // A parameter that is not in the published index falls through to the value of its object.
        const auto found = mPublishedValueIndex.find(static_cast<std::uint32_t>(id));
        if (found != mPublishedValueIndex.end())
            return mPublished->mValues[static_cast<std::size_t>(found->second)].load(std::memory_order_acquire);
    }
    return GetFloat(id);
}

// Brings the sources mapped directly to a destination in line with it. They receive the base,
// without macro offsets, whereas the destination receives the shown value.
void ParamMappingMgr::SyncDirectMappingSources(std::int32_t origin, const std::vector<MappingContribution>& contributions,
                                               std::int32_t destination, float base, float shown)
{
    bool found = false;
    for (const MappingContribution& c : contributions)
    {
        if (c.mSource == -1 || c.mAmountParam != -1)
            continue;
        SetFloat(origin != 0 && origin < 10 ? kOriginNotifyOnly : kOriginUnmapped, c.mSource, base);
        // Goes one step further back: sources that point at this source are set to the same base.
        const std::vector<std::uint32_t> sources = GetMappingSources(c.mSource);
        for (const std::uint32_t s : sources)
            SetFloat(kOriginNotifyOnly, static_cast<std::int32_t>(s), base);
        UpdateMappedLabels(c.mSource, destination, 0);
        found = found || !sources.empty();
    }
    SetFloat(origin == 0 || origin == 4 || found ? kOriginNotifyOnly : kOriginEdit, destination, shown);
}

// --- Macro arithmetic.

float ClampMappedValue(float value)
{
    // NaN fails every comparison and would pass through both limits, so it is tested for by name
    // and becomes 0.
    if (std::isnan(value) || value < 0.f)
        return 0.f;
    return value > 1.f ? 1.f : value;
}

void ParamMappingMgr::EraseCached(std::uint32_t id)
{
    const auto kept = std::remove_if(mValueCache.begin(), mValueCache.end(),
                                     [id](std::uint64_t entry) { return CacheEntryId(entry) == id; });
    // Leaves without publishing when the id had no entry, as nothing changed.
    if (kept == mValueCache.end())
        return;
    mValueCache.erase(kept, mValueCache.end());
    PublishBaseValues();
}

// Copies a base into the parameters meant to hold it, where GetKeptBaseValue can find it again.
void ParamMappingMgr::WriteBaseValueParams(std::uint32_t destination, float base)
{
    std::vector<MappingContribution> contributions;
    GetAllMappablesAndAmountsForMapped(static_cast<std::int32_t>(destination), contributions);
    // Exists comes before the comparison because a missing parameter reads as 0. Parameters that
    // already hold the base are not written, which saves a notification.
    for (const MappingContribution& c : contributions)
        if (c.mBaseValueParam != -1 && Exists(c.mBaseValueParam) && GetFloat(c.mBaseValueParam) != base)
            SetFloat(kOriginNotifyOnly, c.mBaseValueParam, base);
}

// Recovers a base that the clamp has hidden. With base 0.9 and offset 0.3 the shown value is 1;
// subtracting the offset would give 0.7, while the kept 0.9 is still right, since 0.9 + 0.3 clamps
// to 1 as well. On false, base is untouched.
bool ParamMappingMgr::GetKeptBaseValue(std::int32_t destination, float& base)
{
    std::vector<MappingContribution> contributions;
    GetAllMappablesAndAmountsForMapped(destination, contributions);
    const auto kept = std::find_if(contributions.begin(), contributions.end(), [&](const MappingContribution& c) {
        return c.mBaseValueParam != -1 && Exists(c.mBaseValueParam);
    });
    if (kept == contributions.end())
        return false;
    const float shown = GetFloat(destination);
    // Only a value a macro pushed to an end hides its base; elsewhere the base follows from the value.
    if (shown != 0.f && shown != 1.f)
        return false;
    // The range test below is written as a negation so that NaN is refused too.
    const float candidate = GetFloat(kept->mBaseValueParam);
    // None kept (-1), or one that does not give the value held (kept by an older instance): not taken.
    if (!(candidate >= 0.f && candidate <= 1.f) ||
        ClampMappedValue(candidate + ComputeMacroOffset(contributions)) != shown)
        return false;
    base = candidate;
    return true;
}

void ParamMappingMgr::StoreCached(std::uint32_t id, float value)
{
    // Done before anything can return early, so the parameters receive the base even when the
    // cache is full.
    WriteBaseValueParams(id, value);
    const std::uint64_t packed = PackCacheEntry(id, value);
    const auto found = std::find_if(mValueCache.begin(), mValueCache.end(),
                                    [id](std::uint64_t entry) { return CacheEntryId(entry) == id; });
    if (found != mValueCache.end())
    {
        // Id and value bits are unchanged, so there is nothing new to publish.
        if (*found == packed)
            return;
        *found = packed;
    }
    else if (mValueCache.size() >= kValueCacheCapacity)
    {
        // Only the first overflow is logged, the rest are just counted. Ids that already have an
        // entry can still be updated, because the search comes first.
        if (mCacheOverflows++ == 0)
            VLOG(LogChannel::kParameters, CLog::kError, "The base value cache is full (", kValueCacheCapacity,
                 " entries): the base value of ", id, " is not kept");
        return;
    }
    else
    {
        mValueCache.push_back(packed);
    }
    PublishBaseValues();
}

void ParamMappingMgr::PublishBaseValues()
{
    // Hands over a full copy of the cache, so later changes to mValueCache do not reach a snapshot
    // already published. The copy grows with the cache, which is why callers publish only after a
    // real change.
    mBaseValues.Publish(std::make_unique<const BaseValueSnapshot>(BaseValueSnapshot{mValueCache}));
}

// The first request for an id takes the current value as its base and stores it; from then on the
// stored base wins and current is ignored.
float ParamMappingMgr::GetCachedBaseValue(std::uint32_t id, float current)
{
    for (const std::uint64_t entry : mValueCache)
        if (CacheEntryId(entry) == id)
            return CacheEntryValue(entry);
    StoreCached(id, current);
    return current;
}

void ParamMappingMgr::ApplyMacroOffset(std::int32_t origin, std::int32_t destination, float base)
{
    // The value is the base and the shown value follows from it; RemoveMacroOffset goes the other
    // way, from the shown value back to the base.
    SetBaseAndShown(origin, destination, base, true);
}

void ParamMappingMgr::RemoveMacroOffset(std::int32_t origin, std::int32_t destination, float shown)
{
    SetBaseAndShown(origin, destination, shown, false);
}

// Takes a base exactly as given, without the rounding step of SetBaseAndShown. A destination that
// nothing points at is left alone.
void ParamMappingMgr::TakeHostBaseValue(std::uint32_t destination, float base)
{
    std::vector<MappingContribution> contributions;
    GetAllMappablesAndAmountsForMapped(static_cast<std::int32_t>(destination), contributions);
    if (!contributions.empty())
        SetBaseAndShown(kOriginHost, static_cast<std::int32_t>(destination), base, true, true);
}

void ParamMappingMgr::SetBaseAndShown(std::int32_t origin, std::int32_t destination, float value, bool isBase,
                                      bool exact)
{
    if (destination == -1)
        return;
    std::vector<MappingContribution> contributions;
    GetAllMappablesAndAmountsForMapped(destination, contributions);
    const float offset = ComputeMacroOffset(contributions);
    // Only the base is clamped: a shown value outside what the macros allow stays as it is.
    float base = isBase ? value : ClampMappedValue(value - offset);
    const float shown = isBase ? ClampMappedValue(value + offset) : value;
    // A state keeps the shown value, and its restore takes the shown value less the offset as the base: the
    // base is kept that way here too, so that a restored instance moves from the very same base (in floats
    // the two can differ in the last bit).
    if (isBase && !exact && shown == value + offset)
        base = ClampMappedValue(shown - offset);
    // Stored before the parameters are written, so anything those writes set off already finds the
    // new base in the cache.
    StoreCached(static_cast<std::uint32_t>(destination), base);
    SyncDirectMappingSources(origin, contributions, destination, base, shown);
    for (const MappingContribution& c : contributions)
        if (c.mSource != -1 && c.mAmountParam != -1)
            SetFloat(kOriginNotifyOnly, destination, shown);
}

void ParamMappingMgr::SetMacroValue(std::int32_t origin, std::uint32_t macro, float value)
{
    const MappableEntry* entry = FindMappable(static_cast<std::int32_t>(macro));
    if (!entry || entry->mNbMapping == 1)
        return;
    for (std::int64_t n = 0; n < entry->mNbMapping; ++n)
    {
        std::int32_t d = -1;
        // Starts from the cached base and not from the shown value, which already includes an
        // offset: otherwise each move would add to the last. Mappings without a destination are
        // passed over.
        if (GetMappedParamId(macro, *entry, d, static_cast<std::uint64_t>(n)))
            ApplyMacroOffset(origin, d, GetCachedBaseValue(static_cast<std::uint32_t>(d), GetFloat(d)));
    }
    SetFloat(kOriginNotifyOnly, static_cast<std::int32_t>(macro), value);
}

// Handles a source whose value was set. With A pointing at B and B at C, a value for A is written
// to B and then becomes the shown value of C.
void ParamMappingMgr::SetMappedParamValue(std::int32_t origin, std::uint32_t source, float value)
{
    // A chain of plain sources is followed to its end; a source met again ends the walk.
    std::int32_t visited[kMaxChainDepth];
    std::size_t depth = 0;
    std::int32_t current = static_cast<std::int32_t>(source);
    while (true)
    {
        const MappableEntry* entry = FindMappable(current);
        if (!entry)
            return;
        // The depth is tested first, so visited is never written past its end; a chain longer than
        // kMaxChainDepth is logged like a cycle.
        if (depth == kMaxChainDepth || std::find(visited, visited + depth, current) != visited + depth)
        {
            VLOG(LogChannel::kParameters, CLog::kError, "Mapping chain of ", source, " ends in a cycle at ", current);
            return;
        }
        visited[depth++] = current;
        // Tells whether another source points at this one. After one step along a chain it is
        // true, since the previous source does.
        const bool pointed = !GetMappingSources(current).empty();
        std::int32_t d = -1;
        if (!GetMappedParamId(static_cast<std::uint32_t>(current), *entry, d, 0))
            return;
        if (IsPlainSource(d))
        {
            if (origin >= 10)
                mHost.AddParameterUndo(origin, static_cast<std::uint32_t>(d), ParamValue(value), false);
            // Passed on without calling the manager again: the chain is followed here, where a cycle ends.
            SetFloat(kOriginUnmapped, d, value);
            current = d;
            continue;
        }
        if (IsMacro(d))
        {
            if (origin >= 10)
                mHost.AddParameterUndo(origin, static_cast<std::uint32_t>(current), ParamValue(value), true);
            SetMacroValue(origin, static_cast<std::uint32_t>(d), value);
            return;
        }
        if (!pointed)
        {
            if (origin >= 10)
                mHost.AddParameterUndo(origin, static_cast<std::uint32_t>(d), ParamValue(value), false);
            RemoveMacroOffset(kOriginEdit, d, value);
        }
        else
        {
            // The source lies inside a chain, so its value is also kept as its own base before the
            // destination is set.
            StoreCached(static_cast<std::uint32_t>(current), value);
            RemoveMacroOffset(kOriginNotifyOnly, d, value);
        }
        // Links come last because their conditions are read from current values, after the
        // destination has its new one.
        ApplyMappingLinks(d);
        return;
    }
}

// Leads from an amount parameter to the destination it influences: its descriptor names the
// source, and the number in its own name selects the mapping.
bool ParamMappingMgr::GetAmountDestination(std::uint32_t amountParam, std::int32_t& destination)
{
    const ParamDescriptor& desc = Desc(static_cast<std::int32_t>(amountParam));
    if (!desc.mIsMappingAmountParam && !desc.mIsMappingAmountEnvParam)
        return false;
    std::int32_t slot = -1;
    if (!mParamDescProxy.GetSlotIdFromParamId(amountParam, slot))
        return false;
    std::int32_t source = -1;
    if (!FindMappingSourceByName(desc.mMappableParamName, source, slot))
        return false;
    // The position follows the name's number; the descriptor's mapping index is not used here.
    const std::int64_t position = TrailingNumber(desc.mName) - 1;
    // Names count from 1 and mappings from 0, so "Amount3" is mapping 2. A name without a number
    // gives -1 and is refused.
    return position >= 0 &&
           GetMappedParamId(static_cast<std::uint32_t>(source), destination, static_cast<std::uint64_t>(position));
}

// Computes the shown value again with the amounts as they are now, starting from the unchanged
// base.
void ParamMappingMgr::RefreshMappingDestination(std::int32_t origin, std::uint32_t amountParam)
{
    std::int32_t d = -1;
    if (GetAmountDestination(amountParam, d))
        ApplyMacroOffset(origin, d, GetCachedBaseValue(static_cast<std::uint32_t>(d), GetFloat(d)));
}

void ParamMappingMgr::UpdateMacroName(std::int32_t nameParam)
{
    // Descriptors can only be asked for a real id, and -1 would also match the filler that Init
    // puts in the list of name parameters.
    if (mViewLoading || nameParam == -1 || !Desc(nameParam).mIsMacroNameParam)
        return;
    const auto found = std::find(mMacroNameParamIds.begin(), mMacroNameParamIds.end(), nameParam);
    if (found == mMacroNameParamIds.end())
        return;
    // The same index is valid for mMacroIds and mMacroNames because Init gives the three lists
    // equal length.
    const std::size_t k = static_cast<std::size_t>(found - mMacroNameParamIds.begin());
    std::string bytes;
    mParamManager.GetParamDataString(static_cast<std::uint32_t>(nameParam), bytes);
    // The data may carry bytes after a terminating zero; without any zero the whole string is
    // taken.
    mMacroNames[k] = bytes.substr(0, bytes.find('\0'));
    const std::int32_t macro = static_cast<std::int32_t>(mMacroIds[k]);
    UpdateMappedLabels(macro, -1, -1);
    RenameMappedSources(macro);
    // The macro is treated as a destination here: sources that point at it show its name, so their
    // labels need the new one too.
    std::vector<MappingContribution> contributions;
    GetAllMappablesAndAmountsForMapped(macro, contributions);
    for (const MappingContribution& c : contributions)
        UpdateMappedLabels(c.mSource, macro, -1);
}

// Sets the parameters that the current product's links tie to this one. The product index selects
// the list of links, hence the range check.
void ParamMappingMgr::ApplyMappingLinks(std::int32_t param)
{
    if (mCurrentSlot > 2)
        return;
    const std::int32_t product = mSlots[mCurrentSlot].mProductIndex;
    if (product < 0 || product >= static_cast<std::int32_t>(kNbInstrumentMappingInfos))
        return;
    const std::int32_t slot = static_cast<std::int32_t>(mCurrentSlot);
    for (const MappingLink& link : InstrumentInfos()[product].mLinks)
    {
        std::int32_t id = -1;
        // Link names are resolved in the current slot, so a link counts only if its name leads to
        // exactly this parameter there.
        if (!ResolveInSlot(slot, link.mName, id) || id != param || link.mLinkedParam.empty())
            continue;
        std::int32_t linked = -1;
        if (!ResolveInSlot(slot, link.mLinkedParam, linked))
            continue;
        // The condition looks at the linked parameter's own value and compares it exactly;
        // kMappingUnset means there is no condition.
        if (link.mLinkedIfValue != kMappingUnset && GetFloat(linked) != link.mLinkedIfValue)
            continue;
        SetFloat(kOriginEdit, linked, link.mLinkedValue);
        std::int32_t linked2 = -1;
        // The second parameter is reached only if the first one was set, and its condition is read
        // after that write.
        if (!link.mLinkedParam2.empty() && ResolveInSlot(slot, link.mLinkedParam2, linked2) &&
            (link.mLinkedIfValue2 == kMappingUnset || GetFloat(linked2) == link.mLinkedIfValue2))
            SetFloat(kOriginEdit, linked2, link.mLinkedValue2);
    }
}

} // namespace WrapperLib
} // namespace Velquin
