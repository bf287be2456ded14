#pragma once
// The plug-in's preset manager. It ties preset loading to the controller: a load takes the engine slot
// from the audio thread, loads the engines the preset needs, applies the values, rebinds the slot and
// lets the posted slot refresh end the loading state. It keeps "PresetLoading", "PresetMode" and
// "BuildNumber" in step, records preset loads for undo through the controller, and forwards preference,
// sample and MIDI-learn questions to it. It also keeps the usage statistics and the sound-design switch.
// Without a controller every operation does nothing or answers neutrally (and Load answers true).
// Thread: message. IsPresetLoading and IsApplyingHostState are read from host threads (the controller's
// state is atomic).
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "wrapperlib/src/Preset/IPresetController.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace Velquin {
namespace WrapperLib {

class PresetManager : public JuceVelquinLib::IPresetManager
{
public:
    using Statistics = std::map<std::string, std::map<std::string, std::string>>;

    explicit PresetManager(IPresetController* controller);
    ~PresetManager() override;

    // "<program-data folder>/Velquin/sounddesignmode.txt"; empty when the folder is unknown.
    static std::string GetSoundDesignModeFilePath();

    // Throws std::invalid_argument when the value does not begin with a number, std::out_of_range
    // beyond the 32-bit range; the table is then unchanged.
    void IncrementStatistic(const std::string& section, const std::string& property) override;
    bool IsSoundDesignModeOn() const override { return mSoundDesignMode; }
    void SetSoundDesignMode(bool on) override;
    bool HasSoundDesignModeFile() const override { return mHasSoundDesignFile; }
    void SetMapFilterMode(float value) override;
    void SetOmniModeOnItem(float item) override;
    // The host's program parameter (channel 1's) shows the program of the playlist entry just selected.
    void SetProgramChangeValue(float program) override;
    bool IsApplyingHostState() const override;
    bool IsPresetLoading() const override;
    void SetPresetLoading(bool loading, std::int32_t slot) override;
    void UpdatePresetModeParameter(std::int32_t slot) override;
    void SetCurrentPreset(const JuceVelquinLib::PresetData& preset, std::int32_t slot) override;
    bool Load(JuceVelquinLib::PresetData& preset, std::int32_t slot) override;
    bool SavePreset(const JuceVelquinLib::PresetData& target, std::int32_t slot, bool makeCurrent) override;
    bool ConvertSingleOnSlot1ToMulti() override;
    bool ConvertMultiToSingle(std::int32_t removedSlot) override;
    bool HasSecondSlotOrActiveFxBus() override;
    void SetCurrentSlot(std::int32_t slot) override;
    void ConvertCurrentEditedPresetFromSingleToMulti(bool fillParts) override;
    void ImportSysExPresets(const std::string& file, std::vector<JuceVelquinLib::PresetData>& presets,
                            const std::string& packName) override;
    bool CanImportSysEx(const std::string& file, std::vector<JuceVelquinLib::PresetData>& presets,
                        const std::string& packName) override;
    bool GetPreferenceText(const std::string& key, std::string& value) override;
    bool GetPreferenceInt(const std::string& key, std::int32_t& value) override;
    bool GetStoredPreferenceInt(const std::string& key, std::int32_t& value) override;
    void SetPreferenceData(const std::string& key, const std::string& value, bool saveNow) override;
    void SetPreferenceFloat(const std::string& key, float value, bool saveNow) override;
    bool IsMidiLearnOn() const override;
    bool IsPolyModeOn() const override;
    std::int32_t GetPolyModeState() const override;
    std::string GetParamNameFromDisplayName(const std::string& text) override;
    void AddPresetSamplesToExport(JuceVelquinLib::PresetData& preset,
                                  std::vector<JuceVelquinLib::FileToExport>& files) override;
    void RestorePresetSamplesFromImport(JuceVelquinLib::PresetData& preset,
                                        std::vector<JuceVelquinLib::FileToImport>& files) override;
    IUndoSystem* GetUndoSystem() override;
    void BeginPresetLoadUndo(std::int32_t slot) override;
    void EndPresetLoadUndo() override;
    void CancelPresetLoadUndo() override;

    void SetStatistic(const std::string& section, const std::string& property, const std::string& value);
    // Empties a slot of the current preset when it has a name and a pack.
    void RemoveSlotFromCurrentPreset(std::int32_t slot);
    bool QueryController(std::int32_t slot);

    std::int64_t GetCreationTime() const { return mCreationTime; }
    // A copy: the host's thread counts host states while the message thread records the rest.
    Statistics GetStatistics() const;
    // Adds the session's date and duration and writes the statistics file; its path, or "" when none
    // was written.
    std::string WriteUsageStatistics();

private:
    // A change of the slot layout, refused while the preset loader holds a prepared preset; afterwards
    // the loader is emptied and the mappings of every slot reload.
    bool ConvertSlotLayout(const char* refusal, const std::function<void()>& convert);
    // Sets a parameter of the slot's controller table (ControllerParamIndex) with the edit origin, when
    // the slot has it.
    void SetControllerParam(std::int32_t slot, std::uint32_t index, float value);
    // The float value of a parameter by id; false when it has none.
    bool GetFloatValue(std::int32_t id, float& value) const;

    IPresetController* mController; // not owned; may be null
    std::int64_t mCreationTime;   // 100-ns units since 1970
    bool mHasSoundDesignFile = false;
    bool mSoundDesignMode = false;
    mutable std::mutex mStatisticsMutex;
    Statistics mStatistics;
};

} // namespace WrapperLib
} // namespace Velquin
