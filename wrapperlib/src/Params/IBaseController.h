#pragma once
// The plug-in controller as the preset code sees it: the parameter manager plus the controller's
// descriptors, per-slot parameter ids, flags, engine slots, undo records of preset loads, preferences
// and hooks into the mapping manager, the hardware display and the host. The controller owns the
// preset manager, the undo system and the slot mixer for the life of the plug-in instance.
// Thread: message, except where a line says otherwise.
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "wrapperlib/src/Params/IParamManager.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Velquin {
namespace JuceVelquinLib {
class IPresetManager;
class UndoSystem;
} // namespace JuceVelquinLib

namespace WrapperLib {

class InstrumentParamDescProxy;

// Flags of the host's restartComponent.
constexpr std::int32_t kRestartParamValuesChanged = 4;
constexpr std::int32_t kRestartMidiCCAssignmentChanged = 32;

class IBaseController : public IParamManager
{
public:
    ~IBaseController() override = default;

    // --- Parameters.
    virtual const InstrumentParamDescProxy& GetParamDescProxy() const = 0;
    // The id the controller keeps for a named parameter of a slot in its tables of special, mandatory
    // and host-controller parameters ("PresetLoading", "PresetMode", "BuildNumber", "MapFilterMode",
    // "VST3_CtrlOmniModeOn", "VST3_CtrlPolyModeOn", ...); -1 when the slot's description has none.
    virtual std::int32_t GetReservedParamId(std::int32_t slot, const std::string& name) const = 0;

    // --- Owned objects.
    virtual JuceVelquinLib::IPresetManager* GetPresetManager() = 0;
    virtual JuceVelquinLib::UndoSystem* GetUndoSystem() = 0;

    // --- State. Thread: any (host threads read it while a preset loads); kept atomic by the controller.
    virtual bool IsApplyingHostState() const = 0;

    // --- Engine slots.
    // The slot's load request: 1 while a load waits for the audio thread, which sets 2 after 50 ms of
    // audio; null for a slot the controller does not have. Thread: any.
    virtual std::atomic<std::int32_t>* GetSlotLoadRequest(std::int32_t slot) = 0;
    // The slot mixer's flags of the slot (busy: 0 free, 1 audio thread, 2 another thread; suspended:
    // the audio thread leaves the slot alone). False without a slot mixer. Thread: any.
    virtual bool GetSlotOwnership(std::int32_t slot, std::atomic<std::int32_t>*& busy,
                                  std::atomic<std::uint8_t>*& suspended) = 0;
    virtual void LoadEngineForSlot(std::int32_t slot, std::int32_t productIndex) = 0;
    virtual bool RebindSlotParameters(std::int32_t slot) = 0;
    // Posts the slot's refresh to the message thread (runs at once there); value 4 ends a preset load.
    virtual void NotifySlotRefresh(std::int32_t value, std::int32_t slot) = 0;
    virtual void UpdateSlotGui(std::int32_t slot) = 0;

    // --- Mapping manager, hardware display, MIDI learn and host.
    virtual void ClearPushedMappingValues() = 0;
    virtual void LoadAllMappingSlots() = 0;
    virtual void SetHardwareDisplayText(const std::string& text) = 0;
    virtual bool IsMidiLearnOn() const = 0;
    // Does nothing while the host gave no component handler.
    virtual void RestartComponent(std::int32_t flags) = 0;
    virtual bool QueryController(std::int32_t slot) = 0;

    // --- Undo records of preset loads: a snapshot before, a record after, or the snapshot taken back.
    virtual void BeginPresetLoadUndo(std::int32_t slot) = 0;
    virtual void EndPresetLoadUndo() = 0;
    virtual void CancelPresetLoadUndo() = 0;

    // --- Preferences (slot 0's tables).
    virtual bool GetPreferenceText(const std::string& key, std::string& value) = 0;
    virtual bool GetPreferenceInt(const std::string& key, std::int32_t& value) = 0;
    virtual void SetPreferenceData(const std::string& key, const std::string& value) = 0;
    virtual void SetPreferenceFloat(const std::string& key, float value) = 0;
    // globalId -1: every parameter of the slot kept in the preference file.
    virtual bool SaveParamsToPreferences(std::int32_t slot, std::int32_t globalId) = 0;

    // --- Preset files.
    virtual void AddPresetSamplesToExport(JuceVelquinLib::PresetData& preset,
                                          std::vector<JuceVelquinLib::FileToExport>& files) = 0;
    virtual void RestorePresetSamplesFromImport(JuceVelquinLib::PresetData& preset,
                                                std::vector<JuceVelquinLib::FileToImport>& files) = 0;
    // Whether a reader of system-exclusive banks takes the file.
    virtual bool HasSysExBankReader(const std::string& file, std::vector<JuceVelquinLib::PresetData>& presets,
                                    const std::string& packName) = 0;
};

} // namespace WrapperLib
} // namespace Velquin
