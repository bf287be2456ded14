#pragma once
// The macro mapping manager: mapping sources (macros, plain sources, hardware controls) drive destination
// parameters by amounts, following the families of "mapping.pref.xml". It keeps base and shown values of
// destinations consistent on the message thread, and computes the destination values of an automated
// source on the audio thread.
//
// The audio thread reads nothing the message thread changes in place: whenever mappings, families or
// configurations change, the message thread publishes an immutable snapshot (sources with their
// destinations per position, and per destination its contributions with their amount parameters), and
// the values the push reads live in atomic floats that the controller refreshes after each stored value.
// The base-value cache is a fixed array of atomic entries. What does not fit the caller's lists is dropped
// and counted; reports wait for the message thread (WriteDeferredReports).
//
// Thread: PushMappedDestinationValues, IsMappingInProgress and the cache reads on the audio thread; every
// other operation on the message thread.
#include "basictools/Params/IParamListener.h"
#include "basictools/SnapshotPublisher.h"
#include "wrapperlib/src/Params/IParamMappingHost.h"
#include "wrapperlib/src/Params/IParamMappingMgr.h"
#include "wrapperlib/src/Params/ParamMappingInstrumentData.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velquin {
namespace WrapperLib {

class IParamManager;
class InstrumentParamDescProxy;
class ParamDescriptor;

// The family name of a parameter: its name without trailing decimal digits ("Macro12" -> "Macro").
std::string GetMappingFamilyName(const std::string& name);
// A destination value within [0, 1]; not a number gives 0.
float ClampMappedValue(float value);

enum MappingKind : std::uint32_t
{
    kMappingKindParam = 0,
    kMappingKindInstrument = 1,
    kMappingKindSlot = 2,
};

constexpr std::int32_t kDestSlotCurrent = -1;
constexpr std::int32_t kDestSlotAny = -2;

struct MappedParamConfig
{
    std::string mName;
    MappingKind mKind = kMappingKindParam;
    MappingDestinationLists mDestinations;
    bool mDefaultMapping = true;
    std::array<std::string, 3> mSlotPrefixes;
    bool mAllowEmpty = true;
    std::int32_t mDestSlot = kDestSlotCurrent;
};

struct MappableEntry
{
    const MappedParamConfig* mConfig = nullptr;
    std::string mName;
    std::string mMappingParamName;
    std::int64_t mNbMapping = 1;
    std::int32_t mMappedSlot = -1;
};

struct MappingFamily
{
    std::vector<std::int32_t> mMembers;
    std::vector<std::int32_t> mOwners;
    std::vector<std::int32_t> mAmounts;
    std::vector<std::int32_t> mBaseValues;
    std::vector<std::int32_t> mTotalValues;
    std::set<std::string> mExtraDestinations;
};

struct SlotMappingState
{
    std::int32_t mSlotIndex = 0;
    std::int32_t mProductIndex = 0;
    bool mSlotButtonHeld = false;
    std::map<std::string, MappingFamily> mFamilies;
    std::set<std::uint32_t> mListened;
};

struct MappingContribution
{
    std::int32_t mSource = -1;
    std::int32_t mBaseValueParam = -1;
    std::int32_t mTotalValueParam = -1;
    std::int32_t mAmountParam = -1;
};

struct HardwareMappingRow
{
    std::int32_t mRunIndex = 0;
    std::int32_t mFinalDestination = -1;
    std::int32_t mFirstDestination = -1;
    std::int32_t mHardwareControl = -1;
};

// A choice of a parameter selector: {destination parameter name, label}.
using MappingChoice = std::pair<std::string, std::string>;

class ParamMappingMgr : public IParamMappingMgr, public IParamListener
{
public:
    // Entries of the base-value cache.
    static constexpr std::size_t kValueCacheCapacity = kBaseValueCacheCapacity;
    // Longest chain of mappings followed (source -> plain source -> ... -> destination).
    static constexpr std::size_t kMaxChainDepth = 16;

    ParamMappingMgr(IParamManager& params, IParamMappingHost& host, const InstrumentParamDescProxy& proxy);
    ~ParamMappingMgr() override;
    ParamMappingMgr(const ParamMappingMgr&) = delete;
    ParamMappingMgr& operator=(const ParamMappingMgr&) = delete;

    // --- Index (core).
    void Init(bool hasPresetManager);
    bool IsInitialised() const { return mBound; }
    bool IndexSlotParams(std::uint32_t slot, std::int32_t productIndex);
    bool ClearSlot(std::uint32_t slot);
    // Removes every listener the manager added; the controller calls it before it destroys parameters.
    void RemoveAllListeners();
    bool GetMappedParamId(std::uint32_t source, const MappableEntry& entry, std::int32_t& out, std::uint64_t n);
    bool GetMappedParamId(std::uint32_t source, std::int32_t& out, std::uint64_t n);
    bool GetDestinationOfMappingParam(const std::string& name, std::int32_t& out, std::uint64_t n);
    std::vector<std::uint32_t> GetMappingSources(std::int32_t destination);
    bool GetMappingDestinations(std::uint32_t source, std::vector<std::uint32_t>& out);

    // --- Configuration.
    bool LoadConfig();
    bool LoadConfigFromFile(const std::string& path);
    const std::vector<std::shared_ptr<const MappedParamConfig>>& GetConfigs() const { return mMappedParamConfigs; }
    const InstrumentMappingInfos& GetInstrumentInfos() const { return InstrumentInfos(); }

    // --- Contributions and family lookups.
    bool FindMappingSourceByName(const std::string& name, std::int32_t& out, std::int32_t slot);
    bool GetFamilyMappingEntry(std::uint32_t source, std::uint64_t n, std::int32_t& mappingParam,
                               std::int32_t& amountParam);
    void GetAllMappablesAndAmountsForMapped(std::int32_t destination, std::vector<MappingContribution>& out);
    float ComputeMacroOffset(const std::vector<MappingContribution>& contributions);
    void SyncDirectMappingSources(std::int32_t origin, const std::vector<MappingContribution>& contributions,
                                  std::int32_t destination, float base, float shown);

    // --- Macro arithmetic.
    float GetCachedBaseValue(std::uint32_t id, float current);
    void ApplyMacroOffset(std::int32_t origin, std::int32_t destination, float base);
    void RemoveMacroOffset(std::int32_t origin, std::int32_t destination, float shown);
    void SetMacroValue(std::int32_t origin, std::uint32_t macro, float value);
    void SetMappedParamValue(std::int32_t origin, std::uint32_t source, float value);
    void RefreshMappingDestination(std::int32_t origin, std::uint32_t amountParam);
    // The destination an amount (or envelope amount) parameter weighs, as its name's position says.
    bool GetAmountDestination(std::uint32_t amountParam, std::int32_t& destination);
    void UpdateMacroName(std::int32_t nameParam);
    void ApplyMappingLinks(std::int32_t param);

    // --- Assignment, labels and names.
    void SetMapping(std::uint32_t source, std::int32_t destination, std::int32_t n);
    void StoreMappingTarget(std::int32_t mappingParam, std::int32_t slot, std::int32_t destination);
    std::string GetMappedParamDisplayName(std::int32_t param, bool withPrefix);
    void GetMappedParamName(std::int32_t param, std::string& name, std::string& prefix);
    void UpdateMappedLabels(std::int32_t source, std::int32_t destination, std::int32_t n);
    void RenameMappedSources(std::int32_t source);
    std::vector<HardwareMappingRow> GetHardwareMappings();
    void RefreshHardwareLabels();
    // Debug lines of a selected mapping source and what it drives, logged on "parameters"; gives them.
    std::string PrintMappingInfo(std::int32_t param);
    // Every label of a position shows that position's destination now.
    void RefreshPositionLabels();
    void AddMappingLabel(std::uint32_t source, IMappingLabel* label);
    void RemoveMappingLabel(std::uint32_t source, IMappingLabel* label);

    // --- Selection and selector choices.
    bool IsMappedToMacro(std::uint32_t id);
    bool IsMappedToNonMappable(std::uint32_t id);
    std::int32_t SelectParamForMapping(std::uint32_t id, std::int32_t fallback);
    std::int32_t SetLastSelectedParam(std::int32_t id);
    void AssignSelectedMappingTo(std::int32_t target);
    bool FindMappedParamByName(const std::string& selectorName, const std::string& choiceName, std::int32_t position,
                               std::int32_t steps);
    std::vector<MappingChoice> GetMappingChoices(std::uint32_t id, bool withPrefix);
    std::uint32_t GetCurrentMappingPage(std::uint32_t kind);
    bool GetMacroNumberOfParam(std::uint32_t id, std::int32_t& number);
    void SetEditedMacro(std::int32_t number);

    // --- Slot loading.
    void LoadAllSlots() override;
    void LoadCurrentSlot(std::int32_t origin, bool applyDefaults);
    void AutoAssignSlotMacros(std::int32_t slot, bool reset);
    bool HasStoredHardwareMapping(std::int32_t slot);
    std::string GetCurrentControllerName();

    // --- Control parameters.
    void ParamChangedNotification(std::uint32_t id, const ParamValue& value, std::int32_t origin) override;
    void SetViewLoading(bool loading);
    bool IsViewLoading() const { return mViewLoading; }

    // --- Controller hooks.
    void SetReady(bool ready) { mReady = ready; }
    // While an instance starts, nothing reads the mappings yet: its values and slots publish once, when the
    // hold ends, instead of at each change. Holds nest.
    class ScopedPublishHold
    {
    public:
        explicit ScopedPublishHold(ParamMappingMgr& manager);
        ~ScopedPublishHold();
        ScopedPublishHold(const ScopedPublishHold&) = delete;
        ScopedPublishHold& operator=(const ScopedPublishHold&) = delete;

    private:
        ParamMappingMgr& mManager;
    };
    void SetApplyingState(bool applying) { mApplyingState = applying; }
    // True when a macro moves the parameter (as the last published mapping says). Thread: any.
    bool IsMacroDestination(std::uint32_t id) const;
    // A value was stored: refreshes what the audio thread reads, and republishes after a mapping change.
    void NoteStoredValue(std::uint32_t id, const ParamValue& value);
    // The controller's edit gesture on a source, or on an amount, reaches the destinations it moves.
    std::vector<std::uint32_t> GetEditGestureDestinations(std::uint32_t source);
    // Writes what the audio thread could only count. Thread: message.
    void WriteDeferredReports();

    // --- IParamMappingMgr (audio thread where it says so).
    bool IsMappingInProgress(std::uint32_t slot) const override;
    void PushMappedDestinationValues(std::uint32_t sourceId, const ParamValue& sourceValue,
                                     std::vector<MappedDestinationValue>& destinations,
                                     const std::vector<std::uint64_t>& baseValues,
                                     std::vector<MappingScratchRecord>& scratch) override;
    const BaseValuePublisher& GetBaseValues() const override { return mBaseValues; }
    void TakeHostBaseValue(std::uint32_t destination, float base) override;
    void ClearPushedDestinationValues() override;
    // The base-value cache as the message thread keeps it. Thread: message.
    std::size_t GetBaseValueCacheSize() const { return mValueCache.size(); }
    std::uint64_t GetBaseValueCacheEntry(std::size_t index) const;

    // --- State read by the controller and tests.
    bool IsAssignModeOn() const { return mAssignModeOn; }
    bool IsMacroAssignOn() const { return mMacroAssignOn; }
    bool IsSlotButtonHeld(std::uint32_t slot) const { return slot < 3 && mSlots[slot].mSlotButtonHeld; }
    void SetParamTouchedWhileSlotButtonHeld() { mParamTouchedWhileSlotButtonHeld = true; }
    bool IsBothSlotButtonsHeld() const { return mBothSlotButtonsHeld; }
    std::int32_t GetControllerTab() const { return mControllerTab; }
    std::uint32_t GetCurrentSlot() const { return mCurrentSlot; }
    void SetCurrentSlot(std::uint32_t slot) { mCurrentSlot = slot; }
    std::int32_t GetSelectedMappable() const { return mSelectedMappable; }
    const std::vector<std::uint32_t>& GetMacroIds() const { return mMacroIds; }
    const std::vector<std::int32_t>& GetMacroNameParamIds() const { return mMacroNameParamIds; }
    const std::vector<std::string>& GetMacroNames() const { return mMacroNames; }
    const std::map<std::uint32_t, MappableEntry>& GetMappables() const { return mMappables; }
    const SlotMappingState& GetSlotState(std::uint32_t slot) const { return mSlots[slot % 3]; }
    bool AreMacrosEditedSinceConversion() const { return mMacrosEditedSinceConversion; }
    std::size_t GetListenerCount() const;
    // Pushes dropped for want of room, and cycles cut, since construction (audio thread counts).
    std::uint64_t GetDroppedPushCount() const { return mDroppedPushes.load(std::memory_order_relaxed); }
    std::uint64_t GetCutChainCount() const { return mCutChains.load(std::memory_order_relaxed); }
    // Publishes the audio thread's snapshot now (the manager does it after each change).
    void PublishSnapshot();

private:
    // One mapping that reaches a destination, as the audio thread reads it.
    struct AudioContribution
    {
        std::int32_t mSource = -1;
        std::int32_t mSourceValue = -1; // index in the value table
        std::int32_t mAmountValue = -1; // index in the value table, -1 for a direct source
    };
    struct AudioDestination
    {
        std::uint32_t mId = 0;
        std::int32_t mValue = -1;        // index of its own value in the value table
        std::int32_t mAsSource = -1;     // index in mSources when it drives destinations of its own
        std::uint32_t mFirstContribution = 0;
        std::uint32_t mNbContributions = 0;
    };
    struct AudioSource
    {
        std::uint32_t mId = 0;
        std::int32_t mValue = -1;
        std::uint32_t mFirstDestination = 0; // in mSourceDestinations
        std::uint32_t mNbDestinations = 0;
    };
    struct AudioSnapshot
    {
        std::vector<AudioSource> mSources; // ascending ids
        std::vector<std::uint32_t> mSourceDestinations; // indices in mDestinations, per position
        std::vector<AudioDestination> mDestinations;
        std::vector<AudioContribution> mContributions;
        std::vector<std::uint32_t> mValueIds;
        // Written by the message thread (and by the push for its moving source) while published.
        std::unique_ptr<std::atomic<float>[]> mValues;
    };

    // Sources being pushed, with their values, for the audio recursion.
    struct PushFrame
    {
        std::int32_t mSource;
        float mValue;
    };

    // Parameter reads and writes (message thread).
    const ParamDescriptor& Desc(std::int32_t id) const;
    float GetFloat(std::int32_t id);
    // The value last stored through the controller for a parameter the snapshot tracks, else its value.
    float GetStoredFloat(std::int32_t id);
    bool GetInt32(std::int32_t id, std::int32_t& out);
    bool Exists(std::int32_t id);
    void SetFloat(std::int32_t origin, std::int32_t id, float value);
    void SetInt32(std::int32_t origin, std::int32_t id, std::int32_t value);
    bool ResolveInSlot(std::int32_t slot, const std::string& name, std::int32_t& id) const;
    std::int32_t ControlParam(std::uint32_t index) const;
    std::int32_t SlotControlParam(std::uint32_t index) const;
    std::int32_t DiscreteIndex(std::int32_t id);
    void Listen(std::uint32_t slot, std::int32_t id);
    void AddControlListener(std::int32_t id);
    void EraseCached(std::uint32_t id);
    // Keeps the base in the cache and in the base value parameters of the mappings that reach the id.
    void StoreCached(std::uint32_t id, float value);
    void WriteBaseValueParams(std::uint32_t destination, float base);
    // The base a state or preset kept for a destination that a macro holds at an end, when it gives the
    // value the destination holds.
    bool GetKeptBaseValue(std::int32_t destination, float& base);
    // Hands the audio thread a copy of the base-value cache as it is now.
    void PublishBaseValues();
    const MappedParamConfig* FindConfig(const std::string& name) const;
    const MappableEntry* FindMappable(std::int32_t id) const;
    std::int32_t EffectiveSlot(const MappableEntry& entry) const;
    // The mapping parameter's destination as a global id (or -1), for a family in destination slot ds.
    std::int32_t ReadDestination(std::int32_t mappingParam, std::int32_t ds);
    bool IsPlainSource(std::int32_t id) const;
    bool IsMacro(std::int32_t id) const;
    // True when pointing source at destination would close a cycle of mappings.
    bool WouldCloseCycle(std::int32_t source, std::int32_t destination);
    // Stores the destination's base value and sets its shown value, from either of the two.
    // `exact`: a base kept as given, already made from a shown value (the audio path's).
    void SetBaseAndShown(std::int32_t origin, std::int32_t destination, float value, bool isBase, bool exact = false);

    bool LoadMappedParams(const XmlNode* parent, const std::string& prefix, std::size_t depth);
    // The reading of LoadConfigFromFile, without what the process kept.
    bool ReadConfigFile(const std::string& path);
    bool LoadSlotMappingData(const XmlNode* param, MappedParamConfig& config);
    std::string ResolveDestinationName(const MappingDestination& destination, bool hardware, std::int32_t slot);
    bool TestCondition(const MappingCondition& condition, std::int32_t slot, bool& holds);
    void SelectEditedMacro();
    void HandleTabButton(std::uint32_t index, float value);

    // Audio side.
    void PushSource(const AudioSnapshot& snapshot, std::uint32_t sourceIndex, float value,
                    std::vector<MappedDestinationValue>& out, const std::vector<std::uint64_t>& baseValues,
                    std::vector<MappingScratchRecord>& scratch, PushFrame* stack, std::size_t depth);
    std::int32_t TrackValue(AudioSnapshot& snapshot, std::unordered_map<std::uint32_t, std::int32_t>& indices,
                            std::int32_t id);

    IParamManager& mParamManager;
    IParamMappingHost& mHost;
    const InstrumentParamDescProxy& mParamDescProxy;
    bool mBound = false;
    // Immutable once read: instances that read the same unchanged mapping file share them.
    std::vector<std::shared_ptr<const MappedParamConfig>> mMappedParamConfigs;
    bool mConfigRead = false; // a mapping file was read into this manager
    bool mAssignModeOn = false;
    bool mMacroAssignOn = false;
    std::int32_t mSelectedMappable = -1;
    std::vector<std::uint32_t> mMacroIds;
    std::vector<std::int32_t> mMacroNameParamIds;
    std::vector<std::string> mMacroNames;
    std::int32_t mControllerTab = 0;
    std::uint32_t mCurrentSlot = 0;
    bool mSelectingSlot = false;
    bool mViewLoading = false;
    bool mReady = false;
    bool mApplyingState = false;
    bool mMacrosEditedSinceConversion = false;
    std::map<std::uint32_t, MappableEntry> mMappables;
    std::map<std::uint32_t, std::vector<IMappingLabel*>> mMappingLabels;
    std::array<SlotMappingState, 3> mSlots;
    InstrumentMappingInfos mInstrumentInfos;
    // What a fresh manager was left with by an unchanged file another read, shared read-only in place of
    // mInstrumentInfos until this manager reads a file itself.
    std::shared_ptr<const InstrumentMappingInfos> mKeptInstrumentInfos;
    const InstrumentMappingInfos& InstrumentInfos() const
    {
        return mKeptInstrumentInfos ? *mKeptInstrumentInfos : mInstrumentInfos;
    }
    bool mBothSlotButtonsHeld = false;
    bool mParamTouchedWhileSlotButtonHeld = false;
    std::set<std::uint32_t> mControlListened;
    std::size_t mFamilyCount = 0;

    // The base-value cache: {id, value} packed in 64 bits, the message thread's; the audio thread reads the
    // copies published after each change.
    std::vector<std::uint64_t> mValueCache;
    std::uint64_t mCacheOverflows = 0;
    BaseValuePublisher mBaseValues;

    SnapshotPublisher<AudioSnapshot> mSnapshot;
    AudioSnapshot* mPublished = nullptr; // the last published snapshot, whose values the message thread writes
    std::unordered_map<std::uint32_t, std::int32_t> mPublishedValueIndex;
    bool mPublishHeld = false;
    std::int32_t mStartHolds = 0;   // ScopedPublishHold
    bool mPublishPending = false; // a publish was asked for during a start hold
    std::atomic<bool> mInProgress[3] = {};

    // Audio-thread reports, written out by WriteDeferredReports.
    std::atomic<std::uint64_t> mDroppedPushes{0};
    std::atomic<std::uint64_t> mCutChains{0};
    std::uint64_t mReportedDrops = 0;
    std::uint64_t mReportedCuts = 0;
};

} // namespace WrapperLib
} // namespace Velquin
