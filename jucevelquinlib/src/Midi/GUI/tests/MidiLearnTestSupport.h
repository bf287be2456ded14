#pragma once
// The MIDI learn GUI's tests: a learn manager completed as the plug-in controller completes it, whose
// reserved parameters live in the tests' parameter table (1 "MIDI Assign", 2 the 24-byte announcement),
// and a builder over that table that resolves parameter names and builds with the manager.
#include "jucevelquinlib/src/DeclarativeUI/tests/BindingTestSupport.h"
#include "jucevelquinlib/tests/MidiTestUtils.h"

#include "jucevelquinlib/src/Midi/MidiAssignmentChange.h"

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace Velquin::Testing {

inline constexpr std::int32_t kLearnId = 1;
inline constexpr std::int32_t kAnnounceId = 2;
// The notification kind of the controller's own writes (no test controller has it).
inline constexpr std::int32_t kControllerKind = 0;

class LearnManager : public TestMidiAssignmentManager
{
public:
    explicit LearnManager(TestParamTable& table) : mTable(table)
    {
        mTable.Add(kLearnId, "MIDI Assign", 0.0f);
        TestParam& announce = mTable.Add(kAnnounceId, "ParamIdMidiAssignmentChanged");
        announce.data = true;
        announce.bytes.assign(JuceVelquinLib::MidiAssignmentChange::kSize, 0);
    }

    bool IsMidiLearnOn() const override { return mTable.Get(kLearnId).value > 0.0f; }
    std::int32_t GetMidiLearnParamId() const override { return kLearnId; }
    std::int32_t GetAssignmentChangedParamId() const override { return kAnnounceId; }
    std::string GetParamName(std::int32_t paramId) const override
    {
        return mTable.Has(paramId) ? mTable.Get(paramId).name : std::string();
    }

    // As the controller does: the edit, then its announcement.
    bool SetMIDICCAssigned(std::int32_t paramId, std::int32_t cc, std::int32_t channel, bool controller) override
    {
        if (!TestMidiAssignmentManager::SetMIDICCAssigned(paramId, cc, channel, controller))
            return false;
        JuceVelquinLib::MidiAssignmentChange change;
        change.mParamId = paramId;
        change.mCC = cc;
        change.mChannel = channel;
        if (cc != -1)
        {
            const JuceVelquinLib::MidiAssignmentConfig& config = GetCurrentConfig(controller);
            change.mMin = config.GetCCMin(cc, channel);
            change.mMax = config.GetCCMax(cc, channel);
            change.mRelative = config.IsCCRelative(cc, channel) ? 1 : 0;
        }
        Announce(change);
        return true;
    }

    void Announce(const JuceVelquinLib::MidiAssignmentChange& change)
    {
        mTable.SetData(kControllerKind, kAnnounceId, &change, JuceVelquinLib::MidiAssignmentChange::kSize);
    }

    // A failing export that has already written part of the file, as a full disk would leave it.
    bool ExportCurrentMIDIConfigOnFile(const std::string& path, const std::string& name) override
    {
        if (!mFailExport)
            return TestMidiAssignmentManager::ExportCurrentMIDIConfigOnFile(path, name);
        std::ofstream(path, std::ios::trunc) << "<rootnode><midi";
        return false;
    }

    bool mFailExport = false;

private:
    TestParamTable& mTable;
};

class LearnBuilder : public NamedTestBuilder
{
public:
    LearnBuilder(UI::SmartComponent* root, TestParamTable& table, JuceVelquinLib::IMidiAssignmentManager* manager,
                 std::uint32_t slot = 0)
        : NamedTestBuilder(nullptr, manager, root, slot), mTable(table)
    {
    }
    UI::IParameterController* CreateParameterController(std::int32_t paramId, juce::Component*,
                                                        UI::IViewControlled* view) override
    {
        return new TestController(mTable, paramId, view);
    }

private:
    TestParamTable& mTable;
};

// Every announcement as it reaches a control bound to the announcement parameter.
class AnnouncementWatcher : public TestWidget
{
public:
    explicit AnnouncementWatcher(UI::IParameterControllerGenerator* generator) : TestWidget(generator, kAnnounceId)
    {
    }
    void UpdateViewFromModel(std::int32_t id) override
    {
        const UI::ParamDataBlock block = GetParameterController(id)->GetData();
        JuceVelquinLib::MidiAssignmentChange change;
        if (JuceVelquinLib::MidiAssignmentChange::FromData(block.data, block.size, change))
            records.push_back(change);
    }
    // "param:cc/channel" per record.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& r : records)
            texts.push_back(std::to_string(r.mParamId) + ":" + std::to_string(r.mCC) + "/" + std::to_string(r.mChannel));
        return texts;
    }
    std::vector<JuceVelquinLib::MidiAssignmentChange> records;
};

} // namespace Velquin::Testing
