#pragma once
// The plug-in controller as the preset code sees it: the controller of the audio path (parameters, id
// tables, processing state, mapping manager) plus its slot mixer, preset manager and undo system, the
// engine and editor work that a preset load asks for, the undo records of preset loads, preferences,
// and hooks into the hardware display and the host. The controller owns all of these for the life of
// the plug-in instance.
// Thread: message, except where a line says otherwise.
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "wrapperlib/src/VelquinProcessor/IProcessController.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin {
namespace JuceVelquinLib {
class IPresetManager;
class UndoSystem;
} // namespace JuceVelquinLib

namespace WrapperLib {

class PlugInsManager;

// Flags of the host's restartComponent.
constexpr std::int32_t kRestartParamValuesChanged = 4;
constexpr std::int32_t kRestartMidiCCAssignmentChanged = 32;

class IBaseController : public IProcessController
{
public:
    ~IBaseController() override = default;

    // --- Owned objects; null when not created (yet).
    virtual PlugInsManager* GetPlugInsManager() = 0;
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
