/*
 * Keeps the user's and the hardware controllers' MIDI CC configurations and turns each edit into a
 * snapshot that lookups read without the edit mutex. The methods that change an assignment copy
 * the current configuration, alter the copy and put it back through AddOrReplaceConfig, which ends
 * by publishing. Selecting another configuration or reassigning a controller also posts takeover
 * resets, so state gathered under the old mapping is not carried over. A revision counter,
 * compared with the value noted at the last store, tells whether the user side has changed.
 */
#include "jucevelquinlib/src/Midi/IMidiAssignmentManager.h"

#include "basictools/Log.h"

#include <algorithm>

namespace Velquin {
namespace JuceVelquinLib {

const char* const kMidiConfigDefaultName = "Default";
const char* const kMidiConfigEmptyName = "Empty";
const char* const kMidiConfigCurrentlyUsedName = "Currently Used";

namespace {
// Matched as whole strings by SetHardwareControllerModel, so a name that differs in case or
// spacing leaves the endless encoder flag off.
const char* const kTorvaneModels[] = {"Torvane mkII", "Torvane mkII 88", "Torvane Essential"};
} // namespace

MidiConfigManager::MidiConfigManager()
    : mTakeover(MakeInZeroPages<TakeoverTables>())
{
}

MidiConfigManager::~MidiConfigManager() = default;

// Takes no lock itself, so callers hold mEditMutex. The search is linear and the first match wins
// if two entries share a name.
std::int32_t MidiConfigManager::FindConfigIndex(const std::string& name, const ConfigList& list) const
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].GetName() == name)
            return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t MidiConfigManager::RemoveConfig(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(mEditMutex);
    const std::int32_t index = FindConfigIndex(name, mConfigs);
    if (index >= 0)
    {
        mConfigs.erase(mConfigs.begin() + index);
        NoteUserConfigsChanged();
        // The name may still be the current one here. GetConfig then finds nothing and the
        // snapshot carries mEmptyConfig until the selection below publishes again.
        PublishSnapshot();
    }
    if (name == mCurrentConfigName)
        SetCurrentConfig(kMidiConfigEmptyName);
    return index;
}

// The name only locates the slot to replace; the entry is later found under config.GetName(), so
// the two have to agree. It publishes even when the changed configuration is not a current one.
void MidiConfigManager::AddOrReplaceConfig(const std::string& name, const MidiAssignmentConfig& config,
                                           ConfigList& list)
{
    std::lock_guard<std::recursive_mutex> lock(mEditMutex);
    const std::int32_t index = FindConfigIndex(name, list);
    if (index >= 0)
        list[static_cast<std::size_t>(index)] = config;
    else
        list.push_back(config);
    // The list is recognised by its address: edits to the controller list publish too but do not
    // count as user changes.
    if (&list == &mConfigs)
        NoteUserConfigsChanged();
    PublishSnapshot();
}

void MidiConfigManager::AddOrReplaceConfig(const std::string& name, const MidiAssignmentConfig& config,
                                           bool controller)
{
    std::lock_guard<std::recursive_mutex> lock(mEditMutex);
    AddOrReplaceConfig(name, config, controller ? mControllerConfigs : mConfigs);
}

bool MidiConfigManager::HasConfig(const std::string& name, const ConfigList& list) const
{
    std::lock_guard<std::recursive_mutex> lock(mEditMutex);
    return FindConfigIndex(name, list) != -1;
}

bool MidiConfigManager::HasConfig(const std::string& name) const
{
    return HasConfig(name, mConfigs);
}

bool MidiConfigManager::HasControllerConfig(const std::string& name) const
{
    return HasConfig(name, mControllerConfigs);
}

const MidiAssignmentConfig& MidiConfigManager::GetConfig(const std::string& name, const ConfigList& list) const
{
    std::lock_guard<std::recursive_mutex> lock(mEditMutex);
    const std::int32_t index = FindConfigIndex(name, list);
    // Both operands are const lvalues of one type, so no temporary is made and a miss yields a
    // reference to mEmptyConfig. The reference outlives the lock, and a later push_back or erase
    // on the list can invalidate it.
    return index >= 0 ? list[static_cast<std::size_t>(index)] : mEmptyConfig;
}

const MidiAssignmentConfig& MidiConfigManager::GetConfig(const std::string& name) const
{
    return GetConfig(name, mConfigs);
}

std::vector<std::string> MidiConfigManager::GetConfigNames() const
{
    std::lock_guard<std::recursive_mutex> lock(mEditMutex);
    std::vector<std::string> names;
    names.reserve(mConfigs.size());
    for (const MidiAssignmentConfig& config : mConfigs)
        names.push_back(config.GetName());
    return names;
}

std::size_t MidiConfigManager::GetConfigCount() const
{
    std::lock_guard<std::recursive_mutex> lock(mEditMutex);
    return mConfigs.size();
}

const MidiAssignmentConfig& MidiConfigManager::GetCurrentConfig(bool controller) const
{
    std::lock_guard<std::recursive_mutex> lock(mEditMutex);
    return controller ? GetConfig(mCurrentControllerConfigName, mControllerConfigs)
                      : GetConfig(mCurrentConfigName, mConfigs);
}

const std::string& MidiConfigManager::GetCurrentConfigName() const
{
    return mCurrentConfigName;
}

// Leaves the current name either empty or equal to an entry of mConfigs. An unknown name,
// including "Empty" when no such entry exists, is stored as an empty string, for which lookups
// normally fall back to mEmptyConfig.
void MidiConfigManager::SetCurrentConfig(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(mEditMutex);
    if (name != mCurrentConfigName)
        ResetAllTakeover();
    std::string current = FindConfigIndex(name, mConfigs) >= 0 ? name : std::string();
    // Reselecting the current configuration is not a change, so it does not bump the revision,
    // though it still publishes.
    if (current != mCurrentConfigName)
        NoteUserConfigsChanged();
    mCurrentConfigName = std::move(current);
    PublishSnapshot();
}

bool MidiConfigManager::LoadMIDIConfigs(const std::string& path)
{
    // The resolver is an empty std::function, which throws std::bad_function_call if invoked, so
    // the loader has to test it before use.
    return LoadMIDIConfigs(path, false, MidiParamNameResolver());
}

void MidiConfigManager::SetHardwareControllerModel(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(mEditMutex);
    // The flag depends on the name alone and is set even when no configuration for that model is
    // loaded, in which case the current controller name becomes empty.
    const bool endless = std::any_of(std::begin(kTorvaneModels), std::end(kTorvaneModels),
                                     [&name](const char* model) { return name == model; });
    mEndlessEncoders.store(endless, std::memory_order_relaxed);
    if (name != mCurrentControllerConfigName)
        ResetAllTakeover();
    mCurrentControllerConfigName = FindConfigIndex(name, mControllerConfigs) >= 0 ? name : std::string();
    PublishSnapshot();
}

std::string MidiConfigManager::GetCurrentControllerConfigName() const
{
    std::lock_guard<std::recursive_mutex> lock(mEditMutex);
    return mCurrentControllerConfigName;
}

void MidiConfigManager::SetCCRelative(bool relative, std::int32_t cc, std::int32_t channel, bool controller)
{
    std::lock_guard<std::recursive_mutex> lock(mEditMutex);
    // GetCurrentConfig gives a const reference into the list, so the change is made on a copy.
    // Readers see it only when AddOrReplaceConfig publishes.
    MidiAssignmentConfig copy = GetCurrentConfig(controller);
    copy.SetCCRelative(cc, channel, relative);
    AddOrReplaceConfig(copy.GetName(), copy, controller);
}

void MidiConfigManager::SetCCMinMax(float min, float max, std::int32_t cc, std::int32_t channel, bool controller)
{
    std::lock_guard<std::recursive_mutex> lock(mEditMutex);
    MidiAssignmentConfig copy = GetCurrentConfig(controller);
    copy.SetCCMinMax(cc, channel, min, max);
    AddOrReplaceConfig(copy.GetName(), copy, controller);
}

// A cc of -1 removes the controller that drives paramId and ignores the channel argument; it
// answers false when the parameter has none or is driven by something other than a CC. Any other
// cc assigns that controller with the full range 0 to 1.
bool MidiConfigManager::SetMIDICCAssigned(std::int32_t paramId, std::int32_t cc, std::int32_t channel,
                                          bool controller)
{
    VLOG(LogChannel::kMidi, CLog::kInfo, "MidiConfigManager::SetMIDICCAssigned [CC ", cc, ",Ch", channel, "]");
    std::lock_guard<std::recursive_mutex> lock(mEditMutex);
    const MidiAssignmentConfig& current = GetCurrentConfig(controller);
    if (cc == -1)
    {
        const MidiAssignmentConfig::ControllerRef* ref = current.FindParamController(paramId);
        if (!ref || ref->mKind != eCC)
            return false;
        // The key is channel * kNbControllersPerChannel + cc; writing N for that constant, key 2 *
        // N + 7 gives CC 7 on channel 2. Both are taken by value now, because ref belongs to the
        // configuration that AddOrReplaceConfig overwrites.
        const std::int32_t key = ref->mControllerKey;
        const std::int32_t heldCC = key % MidiAssignmentConfig::kNbControllersPerChannel;
        const std::int32_t heldChannel = key / MidiAssignmentConfig::kNbControllersPerChannel;
        MidiAssignmentConfig copy = current;
        copy.RemoveCCAssignment(heldCC, heldChannel);
        AddOrReplaceConfig(copy.GetName(), copy, controller);
        ResetTakeover(heldCC, heldChannel);
        return true;
    }
    // A channel outside 0..15 would alias another channel's controller and must never reach the takeover
    // state, so it is refused like an out-of-range controller number.
    if (cc < 0 || cc >= MidiAssignmentConfig::kNbControllersPerChannel || channel < 0 ||
        channel >= MidiAssignmentConfig::kNbChannels)
    {
        CLog::LogAssertFailure("internal", "false", __FILE__, __LINE__);
        return false;
    }
    MidiAssignmentConfig copy = current;
    copy.SetCCAssignment(cc, channel, paramId);
    copy.SetCCMinMax(cc, channel, 0.0f, 1.0f);
    AddOrReplaceConfig(copy.GetName(), copy, controller);
    ResetTakeover(cc, channel);
    return true;
}

void MidiConfigManager::SwitchToCurrentlyUsedConfig(bool controller)
{
    if (controller)
        return;
    std::lock_guard<std::recursive_mutex> lock(mEditMutex);
    if (mCurrentConfigName == kMidiConfigCurrentlyUsedName)
        return;
    // The copy has to be in the list before it is selected, since SetCurrentConfig looks the name
    // up and would otherwise select nothing. An older "Currently Used" entry is replaced. With
    // "Live" current, "Live" stays as it was and later edits land in the copy.
    MidiAssignmentConfig copy = GetCurrentConfig(false);
    copy.SetName(kMidiConfigCurrentlyUsedName);
    AddOrReplaceConfig(copy.GetName(), copy, false);
    SetCurrentConfig(kMidiConfigCurrentlyUsedName);
}

bool MidiConfigManager::HaveUserConfigsChanged() const
{
    std::lock_guard<std::recursive_mutex> lock(mEditMutex);
    // Counts edits rather than comparing contents, so a change that is later undone still reads as
    // changed.
    return mUserRevision != mStoredUserRevision;
}

void MidiConfigManager::MarkUserConfigsStored()
{
    std::lock_guard<std::recursive_mutex> lock(mEditMutex);
    mStoredUserRevision = mUserRevision;
}

void MidiConfigManager::PublishSnapshot()
{
    // Both configurations are copied into a fresh object and the flags computed before it is
    // published, so a reader never sees one edit's user part with another's controller part.
    auto next = std::make_unique<Snapshot>();
    next->mUser = GetCurrentConfig(false);
    next->mController = GetCurrentConfig(true);
    const std::string controllerName = next->mController.GetName();
    // With a controller configuration named "Default", selecting the user configuration "Live"
    // makes this false, while an empty user name leaves it true.
    next->mControllerUsable = !controllerName.empty() &&
                              (controllerName != kMidiConfigDefaultName || next->mUser.GetName().empty());
    auto drivesAParameter = [](const MidiAssignmentConfig& config) {
        for (const auto& entry : config.mCCAssignments)
            if (entry.second.mParamId != -1)
                return true;
        return false;
    };
    // True does not promise a hit: if only the controller configuration has assignments, a lookup
    // with useController false still answers -1.
    next->mAnyCCAssigned =
        drivesAParameter(next->mUser) || (next->mControllerUsable && drivesAParameter(next->mController));
    mSnapshot.Publish(std::move(next));
}

bool MidiConfigManager::HasCCAssignments() const
{
    const SnapshotPublisher<Snapshot>::ReadGuard snapshot(mSnapshot);
    return snapshot->mAnyCCAssigned;
}

std::int32_t MidiConfigManager::GetCCAssignment(std::int32_t cc, std::int32_t channel, bool useController,
                                                float& min, float& max, bool& relative,
                                                TakeoverMode& takeover) const
{
    // The guard must live until the last field is read, because assignment points into the
    // snapshot it holds.
    const SnapshotPublisher<Snapshot>::ReadGuard snapshot(mSnapshot);
    const MidiAssignmentConfig::CCAssignment* assignment = nullptr;
    if (useController && snapshot->mControllerUsable)
    {
        assignment = snapshot->mController.FindCCAssignment(cc, channel);
        // An entry without a parameter counts as absent, so the user configuration gets its turn
        // instead of being masked by it.
        if (assignment && assignment->mParamId == -1)
            assignment = nullptr;
    }
    if (!assignment)
        assignment = snapshot->mUser.FindCCAssignment(cc, channel);
    if (!assignment || assignment->mParamId == -1)
    {
        min = 0.0f;
        max = 1.0f;
        relative = false;
        takeover = eTakeoverNone;
        return -1;
    }
    // The stored limits are on the 0 to 127 scale: 0 gives 0.0, 64 gives about 0.504 and 127 gives
    // exactly 1.0.
    min = static_cast<float>(assignment->mMin) / 127.0f;
    max = static_cast<float>(assignment->mMax) / 127.0f;
    relative = assignment->mRelative == 1;
    takeover = assignment->mTakeover;
    return assignment->mParamId;
}

// Looks in just the requested configuration: unlike GetCCAssignment, it neither falls back to the
// user's nor checks mControllerUsable, so it can report a controller that lookups currently pass
// over.
bool MidiConfigManager::GetAssignedCC(std::int32_t paramId, bool controller, std::int32_t& cc,
                                      std::int32_t& channel) const
{
    const SnapshotPublisher<Snapshot>::ReadGuard snapshot(mSnapshot);
    const MidiAssignmentConfig& config = controller ? snapshot->mController : snapshot->mUser;
    const MidiAssignmentConfig::ControllerRef* ref = config.FindParamController(paramId);
    // A negative key is refused because division and remainder would turn it into a meaningless CC
    // and channel.
    if (!ref || ref->mKind != eCC || ref->mControllerKey < 0)
    {
        cc = -1;
        channel = -1;
        return false;
    }
    cc = ref->mControllerKey % MidiAssignmentConfig::kNbControllersPerChannel;
    channel = ref->mControllerKey / MidiAssignmentConfig::kNbControllersPerChannel;
    return true;
}

} // namespace JuceVelquinLib
} // namespace Velquin
