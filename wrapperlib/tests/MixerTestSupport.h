/*
 * Builds a complete audio path in process, so that tests can push host blocks through the mixer
 * and look at what comes out. AudioPath describes parameters and processors in global singletons,
 * then wires a fake controller, the plug-in manager, the process data and the mixer together. A
 * test fills a HostBlock and hands its data to the mixer; values leaving the engines wait in
 * output queues until a timer on the message thread drains them towards the controller, which
 * records them. That timer ticks only while messages are dispatched, so a test must run the
 * message loop before it checks received values.
 */
#pragma once
// The audio path under test: a controller double, the stand-in engine described in three slots, and host
// blocks with parameter changes.
#include "EngineTestSupport.h"
#include "HostParamChanges.h"

#include "basictools/tests/LogCapture.h"

#include "basictools/Params/ParamIds.h"
#include "basictools/Resources.h"
#include "engines/StandInEngine.h"
#include "platform/tests/MessageLoop.h"
#include "jucevelquinlib/src/Midi/IMidiAssignmentManager.h"
#include "wrapperlib/src/VelquinProcessor/EngineLibraries.h"
#include "wrapperlib/src/VelquinProcessor/IProcessController.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/VelquinProcessor/PlugInHandler.h"
#include "wrapperlib/src/VelquinProcessor/PlugInsManager.h"
#include "wrapperlib/src/VelquinProcessor/ProcessDataManager.h"
#include "wrapperlib/src/VelquinProcessor/ProcessorDescriptors.h"

#include <juce_events/juce_events.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace MixerTest {

// Every line of the channels the audio path logs on.
class PathLog : public Velquin::Testing::LogCapture
{
public:
    PathLog()
        : Velquin::Testing::LogCapture("process debug\nmessage debug\nparameters debug\ninternal debug\ninit debug\n"
                                        "param debug\n")
    {
    }
};

using namespace Velquin;
using namespace Velquin::WrapperLib;
using Velquin::Processor::ProcessorParamChange;

// Positions of the described parameters in every slot.
enum VstParam : std::uint32_t
{
    kRate = 0,
    kDepth,
    kMix,
    kFeedback,
    kWaveform,
    kLfo,       // engine listener: read back and reported by the engine
    // Sizes the name table in DescribeSlot. A position added above needs its name at the same
    // index there, or the table ends in a null pointer.
    kNbVst,
};
// The order must match the order in which DescribeSlot pushes the internal descriptors, since a
// position is an index into that vector. The notes start at 2, which makes 2 + 128 = 130 in all.
enum InternalParam : std::uint32_t
{
    kCpuParam = 0,
    kReport,     // data parameter
    kKeyNote0,   // first of 128 keyboard notes, not sent to the engine
    kNbInternal = kKeyNote0 + 128,
};

// Slots follow each other in blocks of kParamIdsPerSlot ids, so kMix in slot 1 is kParamIdsPerSlot
// + 2.
inline std::uint32_t VstId(std::uint32_t slot, std::uint32_t position)
{
    return slot * kParamIdsPerSlot + position;
}
// Same layout as VstId with one bit set on top, which keeps CPU (position 0) apart from Rate (also
// position 0) in the same slot.
inline std::uint32_t InternalId(std::uint32_t slot, std::uint32_t position)
{
    return (slot * kParamIdsPerSlot + position) | kInternalParamBit;
}

// Values set through the controller's entry, as they arrived.
struct SetCall
{
    std::int32_t origin;
    std::uint32_t id;
    ParamValue value;
};

class FakeMapper : public IParamMappingMgr
{
public:
    // The range check comes first because the array has three entries; a higher slot counts as not
    // in progress.
    bool IsMappingInProgress(std::uint32_t slot) const override { return slot < 3 && inProgress[slot]; }
    void PushMappedDestinationValues(std::uint32_t, const ParamValue&, std::vector<MappedDestinationValue>&,
                                     const std::vector<std::uint64_t>&, std::vector<MappingScratchRecord>&) override
    {
        // Only the number of calls is kept: the destination vectors stay as the caller passed
        // them, so no mapped value ever comes out of this double.
        ++pushes;
    }
    const BaseValuePublisher& GetBaseValues() const override { return baseValues; }
        void TakeHostBaseValue(std::uint32_t, float) override {}
    void ClearPushedDestinationValues() override {}
    void LoadAllSlots() override {}

    mutable BaseValuePublisher baseValues; // a double may publish as it is read

    std::array<bool, 3> inProgress{};
    int pushes = 0;
};

// The MIDI learn state with the controller's part filled in; Assign edits one user configuration.
class TestMidiManager : public JuceVelquinLib::IMidiAssignmentManager
{
public:
    // Controllers 0 to 127 are the MIDI ones; 128 and 129 are the numbers VST 3 adds for
    // aftertouch and pitch bend. A test assigns pitch bend by passing 129 to Assign.
    bool IsAftertouchController(std::int32_t cc) const override { return cc == 128; }
    bool IsPitchBendController(std::int32_t cc) const override { return cc == 129; }
    bool CheckControllerTableSize(std::int32_t, std::int32_t) const override { return true; }
    bool IsMidiLearnOn() const override { return false; }
    std::int32_t GetMidiLearnParamId() const override { return -1; }
    std::int32_t GetAssignmentChangedParamId() const override { return -1; }
    std::string GetParamName(std::int32_t) const override { return std::string(); }

    // Works on a copy of the current configuration, then stores it under the test name and makes
    // that one current. The next call starts from there, so assignments add up instead of
    // replacing each other.
    void Assign(std::int32_t cc, std::int32_t channel, std::uint32_t paramId, float min = 0.f, float max = 1.f,
                bool relative = false, JuceVelquinLib::TakeoverMode takeover = JuceVelquinLib::eTakeoverNone)
    {
        JuceVelquinLib::MidiAssignmentConfig config = GetCurrentConfig(false);
        config.SetName(kConfigName);
        config.SetCCAssignment(cc, channel, static_cast<std::int32_t>(paramId));
        config.SetCCMinMax(cc, channel, min, max);
        config.SetCCRelative(cc, channel, relative);
        config.SetCCTakeover(cc, channel, takeover);
        AddOrReplaceConfig(kConfigName, config, false);
        SetCurrentConfig(kConfigName);
    }

    static constexpr const char* kConfigName = "Test";
};

// The mutex covers only the list of recorded calls, which may grow on one thread while a test
// reads it on another. The value map and the two manager pointers have no lock, so set them before
// other threads start.
class FakeController : public IProcessController
{
public:
    FakeController() = default;

    JuceVelquinLib::IMidiAssignmentManager* GetMidiAssignmentManager() override { return midi; }
    void BeginEdit(std::int32_t, std::uint32_t) override {}
    void EndEdit(std::int32_t, std::uint32_t) override {}
    // Accepts every value and only records it. The value map is left alone, so a later
    // GetParamFloat does not return what was set here.
    bool SetParamValue(std::int32_t origin, std::uint32_t id, const ParamValue& value) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        calls.push_back({origin, id, value});
        return true;
    }
    void RemoveListener(std::uint32_t, IParamListener*) override {}
    bool GetParamDataString(std::uint32_t, std::string&) override { return false; }
    BaseParameter* GetParameter(std::uint32_t) override { return nullptr; }

    // An unknown id gives -1 and leaves the flag as the caller had it. A known id raises the flag
    // on every read, not just after a change, and a value that is not a float reads as 0.
    float GetParamFloat(std::uint32_t id, bool& changed) override
    {
        const auto found = values.find(id);
        if (found == values.end())
            return -1.f;
        changed = true;
        return found->second.IsFloat() ? found->second.GetFloat() : 0.f;
    }
    float GetParamFloat(std::uint32_t id) override
    {
        bool changed = false;
        return GetParamFloat(id, changed);
    }
    // Unlike GetParamFloat, this writes the flag in both cases: an unknown id gives size 0, a null
    // pointer and false.
    void GetParamValueRaw(std::uint32_t id, std::uint32_t& size, const void*& data, bool& changed) override
    {
        const auto found = values.find(id);
        size = found == values.end() ? 0 : static_cast<std::uint32_t>(found->second.GetSize());
        data = found == values.end() ? nullptr : found->second.GetData();
        changed = found != values.end();
    }
    void GetParamValueRaw(std::uint32_t id, std::uint32_t& size, const void*& data) override
    {
        bool changed = false;
        GetParamValueRaw(id, size, data, changed);
    }
    bool IsSlotGuiVisible(std::int32_t) override { return true; }
    IParamMappingMgr* GetParamMappingMgr() override { return mapper; }

    // Returns a copy made under the lock, so the caller can walk through it while more calls
    // arrive.
    std::vector<SetCall> Calls()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return calls;
    }
    // The values the controller received with origin `origin` for `id`.
    std::vector<ParamValue> Received(std::int32_t origin, std::uint32_t id)
    {
        std::vector<ParamValue> found;
        for (const SetCall& call : Calls())
            if (call.origin == origin && call.id == id)
                found.push_back(call.value);
        return found;
    }

    std::map<std::uint32_t, ParamValue> values; // written before processing starts
    // Null until a test supplies one, as is the MIDI manager below; the getters hand out the null
    // as it is.
    IParamMappingMgr* mapper = nullptr;
    JuceVelquinLib::IMidiAssignmentManager* midi = nullptr;
    // Atomic because the timer raises it on the message thread while a test may read it from
    // elsewhere.
    std::atomic<int> engineOutputTicks{0}; // ticks of the output drain

private:
    std::mutex mMutex;
    std::vector<SetCall> calls;
};

// Describes the stand-in engine's parameters in instrument `slot` (one instrument per slot).
inline void DescribeSlot(FakeController& controller, std::uint32_t slot)
{
    InstrumentParamDesc& instrument = InstrumentParamDescArray::Instance().EnsureInstrument(slot);
    // The instrument may already exist from an earlier description. Without clearing, new
    // descriptors would land behind the old ones and their indexes would no longer equal their
    // positions.
    instrument.mVstParamDescriptors.clear();
    instrument.mInternalParamDescriptors.clear();
    instrument.mParamNameToId.clear();
    const char* vstNames[kNbVst] = {"Rate", "Depth", "Mix", "Feedback", "Waveform", "LFO"};
    for (std::uint32_t i = 0; i < kNbVst; ++i)
    {
        ParamDescriptor desc;
        desc.mName = vstNames[i];
        desc.mProcessorParamName = vstNames[i];
        // Ties the parameter to the engine in the slot of the same number, as one instrument is
        // described per slot.
        desc.mProcessorInstanceIdx = static_cast<std::int32_t>(slot);
        desc.mEngineListener = i == kLfo;
        if (i == kLfo)
            desc.mFlags.set(kIgnoreOnLoad); // an output of the engine: read back, never sent
        // Names map to positions inside the instrument, without the slot's base; VstId adds that
        // base.
        instrument.AddParamName(desc.mName, static_cast<std::int32_t>(i));
        instrument.mVstParamDescriptors.push_back(desc);
    }
    ParamDescriptor cpu;
    cpu.mName = "CPU";
    // The mixer produces this value for the controller side, so it is not meant for an engine.
    cpu.mTransmittedToProcessor = false;
    instrument.AddParamName(cpu.mName, static_cast<std::int32_t>(kCpuParam | kInternalParamBit));
    instrument.mInternalParamDescriptors.push_back(cpu);
    ParamDescriptor report;
    report.mName = "Report";
    report.mProcessorParamName = "Report";
    report.mProcessorInstanceIdx = static_cast<std::int32_t>(slot);
    // The default has no bytes at all, which goes with the variable size flag below: the length
    // comes with each value.
    report.mDefaultValue = ParamValue("", 0);
    report.mFlags.set(kVariableSize);
    report.mFlags.set(kIgnoreOnLoad);
    instrument.AddParamName(report.mName, static_cast<std::int32_t>(kReport | kInternalParamBit));
    instrument.mInternalParamDescriptors.push_back(report);
    for (std::uint32_t key = 0; key < 128; ++key)
    {
        ParamDescriptor note;
        // The names count from 1 while the keys count from 0: key 0 is KeyboardNote1 and key 127
        // is KeyboardNote128.
        note.mName = key == 0 ? "KeyboardNote1" : "KeyboardNote" + std::to_string(key + 1);
        note.mTransmittedToProcessor = false;
        instrument.AddParamName(note.mName, static_cast<std::int32_t>((kKeyNote0 + key) | kInternalParamBit));
        instrument.mInternalParamDescriptors.push_back(note);
    }
    controller.GetParamDescProxy().SetInstrumentIndexForSlot(slot, static_cast<std::int32_t>(slot));
    // Comes last, when the slot points to its instrument and all names and descriptors are in
    // place.
    controller.ResolveReservedParamIds(slot);
}

// Three processors on the stand-in engine, found through the resource folder it was built in.
inline void DescribeProcessors(std::uint32_t count)
{
    // Descriptors live in a singleton; those of an earlier path would otherwise stay in front of
    // the new ones and shift the processor ids.
    ProcessorDescriptors::Destroy();
    const std::string path = EngineTest::StandInEnginePath();
    // Splits the path behind its last slash: "a/b/engine" has it at 3, giving the folder "a/b/"
    // and the file "engine". With no slash, npos + 1 wraps to 0, so the folder is empty and the
    // file is the whole path.
    const std::size_t slash = path.rfind('/');
    Resources::Instance().SetResourcesFolder(path.substr(0, slash + 1));
    // All processors share one engine file and differ only in name: Engine0, Engine1 and so on.
    for (std::uint32_t i = 0; i < count; ++i)
        ProcessorDescriptors::Instance().AddProcessorDescriptor(path.substr(slash + 1), "Engine" + std::to_string(i),
                                                                i == 0);
}

// A host block of stereo input and output.
struct HostBlock
{
    // The VST structures point into this object's own vectors. Use the block where it was built
    // and never resize the channels: a copy would still point at the buffers of the original,
    // which may be gone.
    explicit HostBlock(std::uint32_t samples, std::uint32_t inChannels = 2, std::uint32_t outChannels = 2)
        : in(inChannels, std::vector<float>(samples, 0.f))
        , out(outChannels, std::vector<float>(samples, 0.f))
    {
        for (auto& c : in)
            inPtr.push_back(c.data());
        for (auto& c : out)
            outPtr.push_back(c.data());
        inBus.numChannels = static_cast<Steinberg::int32>(inChannels);
        inBus.channelBuffers32 = inPtr.data();
        outBus.numChannels = static_cast<Steinberg::int32>(outChannels);
        outBus.channelBuffers32 = outPtr.data();
        data.numSamples = static_cast<Steinberg::int32>(samples);
        data.numInputs = 1;
        data.inputs = &inBus;
        data.numOutputs = 1;
        data.outputs = &outBus;
        // Must agree with channelBuffers32 above, as the VST bus holds 32 and 64 bit pointers in
        // one union.
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.processMode = Steinberg::Vst::kRealtime;
    }
    // Writes the inputs only; the outputs keep their zeros until something processes the block.
    void Fill(float value)
    {
        for (auto& c : in)
            std::fill(c.begin(), c.end(), value);
    }
    // Sums absolute values so that opposite signs cannot cancel out; an exact 0 therefore means
    // that every output sample is 0. Two channels of 128 samples at 0.5 give 128.
    float Energy() const
    {
        float sum = 0.f;
        for (const auto& c : out)
            for (float v : c)
                sum += std::fabs(v);
        return sum;
    }

    std::vector<std::vector<float>> in, out;
    std::vector<float*> inPtr, outPtr;
    Steinberg::Vst::AudioBusBuffers inBus{}, outBus{};
    // Parameter changes and process context start as null, so a block has neither unless the test
    // sets the pointers, and what they point to must live through the call to Process.
    Steinberg::Vst::ProcessData data{};
};

// The channel tables an engine record points at, as the mixer keeps them.
struct RecordTables
{
    std::array<float*, 2> outputs{};
    std::array<float*, 4> inputs{};
    std::array<float*, 2> sideChain{};
    // The record holds raw pointers into this object, so the tables must outlive it. The channel
    // pointers in them start as null.
    Velquin::Processor::VelquinProcessData Record()
    {
        Velquin::Processor::VelquinProcessData record;
        record.mOutputs = outputs.data();
        record.mInputs = inputs.data();
        record.mSideChain = sideChain.data();
        record.mNumInputs = 2;
        return record;
    }
};

// The whole audio path of one plug-in instance on the stand-in engine.
class AudioPath
{
public:
    // The order matters: descriptors must exist before the manager loads factories from them, and
    // engines must be in their slots before the loop over slots prepares bindings and queues.
    // Nothing can be processed properly before that loop, because the audio path does not create
    // queue sets itself.
    explicit AudioPath(std::uint32_t slots = 3, float sampleRate = 44100.f)
    {
        InstrumentParamDescArray::Destroy();
        controller = std::make_unique<FakeController>();
        DescribeProcessors(slots);
        // One slot gets one description; any other count gets three, so AudioPath(2) has two
        // processors but three described slots.
        for (std::uint32_t s = 0; s < (slots == 1 ? 1u : 3u); ++s)
            DescribeSlot(*controller, s);
        manager = std::make_unique<PlugInsManager>();
        processData = std::make_unique<ProcessDataManager>();
        processData->SetUp(controller.get());
        manager->Init(controller.get());
        manager->LoadPlugInsFactories();
        // Puts processor s in slot s, starting at 1; slot 0 is not assigned by this loop. With one
        // processor the loop does nothing.
        for (std::uint32_t s = 1; s < slots; ++s)
            manager->SetPlugInOnSlot(static_cast<std::int32_t>(s), s, 0);
        mixer = std::make_unique<PlugInsMixer>();
        mixer->SetUp(processData.get(), manager.get(), static_cast<std::int32_t>(InternalId(0, kCpuParam)));
        mixer->SetSampleRate(sampleRate);
        for (std::uint32_t s = 0; s < manager->GetNbSlots(); ++s)
        {
            manager->InitBindingForSlot(s, kSavedInPreset);
            processData->SetUpSlotValues(s);
            processData->ResizeFeedbackStreams(s, 1, sampleRate);
        }
        // The output drain ticks on the message thread every 20 ms, as the controller's drainer runs it.
        drainer = std::make_unique<OutputTick>([this] {
            processData->timerCallback();
            ++controller->engineOutputTicks;
        });
        drainer->startTimer(20);
    }
    ~AudioPath()
    {
        // Users go before what they use: the tick calls into the process data and the controller,
        // and the mixer holds plain pointers to the process data and the manager. The singletons
        // are cleared last, so the next test starts with no descriptions left over.
        drainer.reset();
        mixer.reset();
        processData.reset();
        manager.reset();
        controller.reset();
        ProcessorDescriptors::Destroy();
        InstrumentParamDescArray::Destroy();
    }

    // Dispatches the message thread's messages (timers included) on this thread until the condition
    // holds or the deadline passes.
    static bool RunMessageLoopUntil(const std::function<bool()>& condition, int maxMs = 3000)
    {
        return VelquinTest::DispatchUntil(condition, std::chrono::milliseconds(maxMs));
    }

    std::unique_ptr<FakeController> controller;
    std::unique_ptr<PlugInsManager> manager;
    std::unique_ptr<ProcessDataManager> processData;
    std::unique_ptr<PlugInsMixer> mixer;
    struct OutputTick : juce::Timer
    {
        explicit OutputTick(std::function<void()> tick) : mTick(std::move(tick)) {}
        // JUCE requires a timer to be stopped before its derived part is destroyed; otherwise a
        // tick could call into an object that is half gone.
        ~OutputTick() override { stopTimer(); }
        void timerCallback() override { mTick(); }
        std::function<void()> mTick;
    };
    std::unique_ptr<OutputTick> drainer;
};

} // namespace MixerTest

namespace Velquin {
namespace WrapperLib {
// Puts an engine the test owns on a processor id, as if its library had been loaded.
struct PlugInsManagerTestAccess
{
    // The manager keeps the factory (as a library of no file) and deletes it.
    static void SetFactory(PlugInsManager& manager, std::int32_t processorId, Processor::IProcessorFactory* factory)
    {
        // The id must not be negative, as the cast would turn -1 into a huge index. Call this
        // before SetPlugInOnSlot for the same id, so that the slot gets its engine from the new
        // factory.
        const auto index = static_cast<std::size_t>(processorId);
        if (manager.mLibraries.size() <= index)
            manager.mLibraries.resize(index + 1);
        // Replacing the entry drops the manager's hold on the previous library. The raw pointer in
        // mPlugInFactories has to change along with it, or it would still name the old factory.
        manager.mLibraries[index] = std::make_shared<const EngineLibrary>(std::string(), nullptr, factory);
        manager.mPlugInFactories[processorId] = factory;
    }
};
} // namespace WrapperLib
} // namespace Velquin
