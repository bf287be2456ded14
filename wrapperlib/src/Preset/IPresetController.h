#pragma once
// The plug-in controller as the preset code sees it: its parameters (values, edit gestures, descriptors
// and id tables), its processing state and mapping manager, the slot hold of a load, its preset manager
// and undo system, the engine and editor work that a preset load asks for, the undo records of preset
// loads, preferences, and hooks into the hardware display and the host. The controller owns all of these
// for the life of the plug-in instance.
// Thread: message, except where a line says otherwise.
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "wrapperlib/src/Params/ControllerState.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/IParamMappingMgr.h"
#include "wrapperlib/src/Params/IParametersModifier.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin {
namespace JuceVelquinLib {
class IPresetManager;
class UndoSystem;
} // namespace JuceVelquinLib

namespace WrapperLib {

// Flags of the host's restartComponent.
constexpr std::int32_t kRestartParamValuesChanged = 4;
constexpr std::int32_t kRestartMidiCCAssignmentChanged = 32;

class IPresetController
{
public:
    virtual ~IPresetController() = default;

    // --- Parameters.
    // Values, edit gestures and the live parameters (thread: as IParamManager says).
    virtual IParamManager& GetParamManager() = 0;
    // The descriptors and the tables of reserved and controller parameter ids.
    virtual IParametersModifier& GetParamTables() = 0;
    // Whether a host state or a preset is being applied, and each slot's load request. Thread: any.
    virtual ControllerState& GetProcessingState() = 0;
    // The macro mapping manager, or null.
    virtual IParamMappingMgr* GetMappingManager() = 0;
    // The host's text of a host parameter's normalised value, with its unit; empty for an id the host
    // does not see.
    virtual std::string GetHostValueText(std::uint32_t id, float normalized) = 0;

    // --- The slot during a load: the audio thread leaves a held slot alone. False (nothing held) while
    // there is no slot mixer.
    virtual bool HoldSlotForLoad(std::uint32_t slot) = 0;
    virtual void ReleaseSlotAfterLoad(std::uint32_t slot) = 0;

    // --- Owned objects; null when not created (yet).
    virtual JuceVelquinLib::IPresetManager* GetPresetManager() = 0;
    virtual JuceVelquinLib::UndoSystem* GetUndoSystem() = 0;

    // --- Engine slots and editor.
    virtual void LoadEngineForSlot(std::int32_t slot, std::int32_t productIndex) = 0;
    virtual bool RebindSlotParameters(std::int32_t slot) = 0;
    // Posts the slot's refresh to the message thread (runs at once there); value 4 ends a preset load.
    virtual void NotifySlotRefresh(std::int32_t value, std::int32_t slot) = 0;
    virtual void UpdateSlotGui(std::int32_t slot) = 0;

    // --- Hardware display and host.
    virtual void SetHardwareDisplayText(const std::string& text) = 0;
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
    // Takes the editor's settings other instances stored in the file since (Preferences::TakeStoredGuiValues).
    virtual void TakeStoredPreferences() = 0;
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
