#pragma once
// A manager as the plug-in controller completes it: the seven controller operations, and the overrides
// that edit a working copy ("Currently Used") instead of a named user configuration.
#include "jucevelquinlib/src/Midi/IMidiAssignmentManager.h"

#include <string>

namespace Velquin::Testing {

class TestMidiAssignmentManager : public JuceVelquinLib::IMidiAssignmentManager
{
public:
    bool IsAftertouchController(std::int32_t cc) const override { return cc == 128; }
    bool IsPitchBendController(std::int32_t cc) const override { return cc == 129; }
    bool CheckControllerTableSize(std::int32_t channels, std::int32_t controllers) const override
    {
        return channels == 16 && controllers == 130;
    }
    bool IsMidiLearnOn() const override { return mLearnOn; }
    std::int32_t GetMidiLearnParamId() const override { return -1; }
    std::int32_t GetAssignmentChangedParamId() const override { return -1; }
    std::string GetParamName(std::int32_t paramId) const override { return "param" + std::to_string(paramId); }

    void SetCCRelative(bool relative, std::int32_t cc, std::int32_t channel, bool controller) override
    {
        SwitchToCurrentlyUsedConfig(controller);
        MidiConfigManager::SetCCRelative(relative, cc, channel, controller);
    }
    void SetCCMinMax(float min, float max, std::int32_t cc, std::int32_t channel, bool controller) override
    {
        SwitchToCurrentlyUsedConfig(controller);
        MidiConfigManager::SetCCMinMax(min, max, cc, channel, controller);
    }
    bool SetMIDICCAssigned(std::int32_t paramId, std::int32_t cc, std::int32_t channel, bool controller) override
    {
        SwitchToCurrentlyUsedConfig(controller);
        return MidiConfigManager::SetMIDICCAssigned(paramId, cc, channel, controller);
    }

    const ConfigList& UserList() const { return mConfigs; }
    const ConfigList& ControllerList() const { return mControllerConfigs; }

    void PublishSnapshot() override
    {
        ++mPublications;
        MidiConfigManager::PublishSnapshot();
    }

    bool mLearnOn = false;
    std::size_t mPublications = 0;
};

// Resolves one controller with every caller's useController flag.
struct ResolvedCC
{
    std::int32_t paramId;
    float min;
    float max;
    bool relative;
    JuceVelquinLib::TakeoverMode takeover;
};

inline ResolvedCC Resolve(const JuceVelquinLib::MidiConfigManager& manager, std::int32_t cc, std::int32_t channel)
{
    ResolvedCC r{};
    r.paramId = manager.GetCCAssignment(cc, channel, true, r.min, r.max, r.relative, r.takeover);
    return r;
}

} // namespace Velquin::Testing
