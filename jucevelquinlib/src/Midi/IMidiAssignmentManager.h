#pragma once
// MIDI learn state of one plug-in instance: the user's configurations and the hardware controllers'
// configurations (one of each current), the takeover settings and the takeover state.
//
// Thread:
// - audio thread: GetCCAssignment, ApplyTakeover on row 1;
// - host's controller thread: GetCCAssignment, ApplyTakeover on row 0, and MIDI learn edits;
// - message thread: dialog, toolbar, state, file import and export; initialisation and termination on the
//   host's thread.
// Edits serialise on a mutex that the audio thread never takes; after every edit the two current
// configurations are published as one immutable snapshot that GetCCAssignment and GetAssignedCC read
// lock-free. References returned by GetConfig / GetCurrentConfig / GetCurrentConfigName belong to the
// editing side and stay valid until the next edit. Takeover resets are posted: each row is written only by
// the thread that applies takeover on it, which carries out pending resets on its next call.
#include "basictools/SnapshotPublisher.h"
#include "basictools/ZeroPages.h"
#include "jucevelquinlib/src/Midi/MidiAssignmentConfig.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Velquin {
namespace JuceVelquinLib {

extern const char* const kMidiConfigDefaultName;      // "Default": the factory configuration
extern const char* const kMidiConfigEmptyName;        // "Empty": a configuration without assignments
extern const char* const kMidiConfigCurrentlyUsedName; // "Currently Used": the working copy

// Parameter name -> parameter id, -1 for an unknown name.
using MidiParamNameResolver = std::function<std::int32_t(const std::string&)>;

class MidiConfigManager
{
public:
    using ConfigList = std::vector<MidiAssignmentConfig>;

    struct TakeoverState
    {
        float mLastInput = -1.0f;  // controller value of the previous call
        float mLastOutput = -1.0f; // parameter value the previous call left
        std::int32_t mCaught = 0;  // 1 while the controller drives the parameter directly
    };
    static constexpr std::int32_t kNbTakeoverRows = 2; // 0: controller thread, 1: audio thread

    MidiConfigManager();
    virtual ~MidiConfigManager();
    MidiConfigManager(const MidiConfigManager&) = delete;
    MidiConfigManager& operator=(const MidiConfigManager&) = delete;

    // Removes the user configuration of that name; selects "Empty" when it was current. Answers the index
    // it had, or -1.
    virtual std::int32_t RemoveConfig(const std::string& name);
    virtual void AddOrReplaceConfig(const std::string& name, const MidiAssignmentConfig& config, ConfigList& list);
    virtual void AddOrReplaceConfig(const std::string& name, const MidiAssignmentConfig& config, bool controller);
    virtual bool HasConfig(const std::string& name, const ConfigList& list) const;
    virtual bool HasConfig(const std::string& name) const;
    virtual const MidiAssignmentConfig& GetConfig(const std::string& name, const ConfigList& list) const;
    virtual const MidiAssignmentConfig& GetConfig(const std::string& name) const;
    virtual std::vector<std::string> GetConfigNames() const;
    virtual std::size_t GetConfigCount() const;
    virtual const MidiAssignmentConfig& GetCurrentConfig(bool controller) const;
    virtual const std::string& GetCurrentConfigName() const;
    virtual void SetCurrentConfig(const std::string& name);
    virtual bool SaveMIDIConfigs(const std::string& path);
    virtual bool LoadMIDIConfigs(const std::string& path, bool controller, const MidiParamNameResolver& nameResolver);
    virtual bool LoadMIDIConfigs(const std::string& path);
    virtual bool ExportCurrentMIDIConfigOnFile(const std::string& path, const std::string& name);
    virtual bool ImportMIDIConfigFromFile(const std::string& path);
    virtual void SetHardwareControllerModel(const std::string& name);
    virtual std::string GetCurrentControllerConfigName() const;
    virtual bool LoadControllerMIDIConfigs(const std::string& path, const MidiParamNameResolver& nameResolver);
    virtual bool HasControllerConfig(const std::string& name) const;
    virtual void SetCCRelative(bool relative, std::int32_t cc, std::int32_t channel, bool controller);
    virtual void SetCCMinMax(float min, float max, std::int32_t cc, std::int32_t channel, bool controller);
    virtual bool SetMIDICCAssigned(std::int32_t paramId, std::int32_t cc, std::int32_t channel, bool controller);
    virtual std::int32_t FindConfigIndex(const std::string& name, const ConfigList& list) const;

    // Whether the user configurations or the name of the current one changed since the files were read
    // (MarkUserConfigsStored) or they were written (SaveMIDIConfigs).
    bool HaveUserConfigsChanged() const;
    // The user configurations as they are now count as stored: the files were just read.
    void MarkUserConfigsStored();

    // Copies the current user configuration under "Currently Used" and selects it, so that edits never
    // change a named configuration. Nothing for the hardware-controller list or when already there.
    void SwitchToCurrentlyUsedConfig(bool controller);

    // Resolves an incoming controller to its parameter (-1 for none), range, relative flag and takeover
    // mode. Thread: any; lock-free and allocation-free.
    std::int32_t GetCCAssignment(std::int32_t cc, std::int32_t channel, bool useController, float& min, float& max,
                                 bool& relative, TakeoverMode& takeover) const;

    // False when GetCCAssignment answers -1 for every controller, so that a caller with many controllers
    // to resolve can skip them all. Thread: any; lock-free and allocation-free.
    bool HasCCAssignments() const;

    // The CC that drives paramId in the current configuration. Thread: any.
    bool GetAssignedCC(std::int32_t paramId, bool controller, std::int32_t& cc, std::int32_t& channel) const;

    // Turns a controller value (already scaled into the assignment's range) into the value to give the
    // parameter. value holds the current normalised value; it is replaced only when the answer is true.
    // Thread: row 0 the controller thread, row 1 the audio thread, each alone on its row.
    bool ApplyTakeover(std::int32_t row, std::int32_t cc, std::int32_t channel, TakeoverMode mode, float input,
                       float& value);
    // Resets one controller's entry in both rows. Thread: any.
    void ResetTakeover(std::int32_t cc, std::int32_t channel);
    // Resets every entry of both rows. Thread: any.
    void ResetAllTakeover();

    // Takeover settings. The default mode stands for "global" and is never "global" itself.
    void SetDefaultTakeover(TakeoverMode mode);
    TakeoverMode GetDefaultTakeover() const { return mDefaultTakeover.load(std::memory_order_relaxed); }
    void SetKnobSpeed(std::int32_t speed) { mKnobSpeed.store(speed, std::memory_order_relaxed); }
    void SetKnobFromController(bool on) { mKnobFromController.store(on, std::memory_order_relaxed); }
    bool HasEndlessEncoders() const { return mEndlessEncoders.load(std::memory_order_relaxed); }

protected:
    // The two current configurations as the readers see them.
    struct Snapshot
    {
        MidiAssignmentConfig mUser;
        MidiAssignmentConfig mController;
        bool mControllerUsable = false; // named, and not a "Default" that a selected user configuration overrides
        bool mAnyCCAssigned = false;    // a controller of a configuration that lookups use drives a parameter
    };

    // Publishes the current configurations after an edit; callers hold mEditMutex.
    virtual void PublishSnapshot();
    // Adds the configurations read from a file to the user's or the controllers' list, replacing those of
    // the same name, without publishing; callers hold mEditMutex and publish afterwards.
    void MergeLoadedConfigs(std::vector<MidiAssignmentConfig>& configs, bool controller);
    // After a load's configurations were merged: makes the file's default configuration current (an "Empty"
    // one is added when missing), which publishes them.
    void ApplyLoadedDefault(std::string defaultName, bool controller);

    mutable std::recursive_mutex mEditMutex;
    // Counts the changes of the user configurations and the current one's name; callers hold mEditMutex.
    void NoteUserConfigsChanged() { ++mUserRevision; }
    std::uint64_t mUserRevision = 0;
    std::uint64_t mStoredUserRevision = 0;

    MidiAssignmentConfig mEmptyConfig;
    std::string mCurrentConfigName;
    ConfigList mConfigs;
    std::string mCurrentControllerConfigName;
    ConfigList mControllerConfigs;
    std::atomic<TakeoverMode> mDefaultTakeover{eTakeoverNone};
    std::atomic<std::int32_t> mKnobSpeed{0};
    std::atomic<bool> mEndlessEncoders{false};
    std::atomic<bool> mKnobFromController{false};

private:
    // One controller's takeover state in a row, stored so that all-zero bytes are a fresh state: the
    // floats are kept as their bits XOR those of -1, and the reset counts it has seen start at 0 like
    // the posted ones.
    struct StoredTakeover
    {
        std::uint32_t mLastInput;
        std::uint32_t mLastOutput;
        std::int32_t mCaught;
        std::uint32_t mSeenEntryResets;
        std::uint32_t mSeenFullResets;
    };
    // Posted resets: a counter per controller and one for everything.
    using ResetCounters = std::array<std::atomic<std::uint32_t>, MidiAssignmentConfig::kNbAssignableControllers>;
    // In zero pages that nothing initialises: only the pages of controllers that ever drove a parameter
    // become resident.
    struct TakeoverTables
    {
        std::array<std::array<StoredTakeover, MidiAssignmentConfig::kNbAssignableControllers>, kNbTakeoverRows> mRows;
        ResetCounters mEntryResets;
    };
    static TakeoverState Load(const StoredTakeover& stored);
    static void Store(const TakeoverState& state, StoredTakeover& stored);
    // The entry's state once the resets posted since its last call are carried out. Called on the row's
    // own thread.
    TakeoverState TakeState(StoredTakeover& stored, std::int32_t index);

    ZeroPagesPtr<TakeoverTables> mTakeover;
    std::atomic<std::uint32_t> mFullResets{0};

    SnapshotPublisher<Snapshot> mSnapshot;
};

// The manager as the rest of the system reaches it; the plug-in controller supplies the last eight.
class IMidiAssignmentManager : public MidiConfigManager
{
public:
    ~IMidiAssignmentManager() override = default;

    virtual bool IsAftertouchController(std::int32_t cc) const = 0;
    virtual bool IsPitchBendController(std::int32_t cc) const = 0;
    virtual bool CheckControllerTableSize(std::int32_t channels, std::int32_t controllers) const = 0;
    virtual bool IsMidiLearnOn() const = 0;
    virtual std::int32_t GetMidiLearnParamId() const = 0;
    virtual std::int32_t GetAssignmentChangedParamId() const = 0;
    virtual std::string GetParamName(std::int32_t paramId) const = 0;
    // The parameter's name in a user's words, as the host shows it; its name where it has no other.
    virtual std::string GetParamDisplayName(std::int32_t paramId) const { return GetParamName(paramId); }
    // The internal parameter that announces the selected parameter's assignment (the learn dialog
    // follows it); -1 without one.
    virtual std::int32_t GetSelectedParamIdParam() const { return -1; }
};

} // namespace JuceVelquinLib
} // namespace Velquin
