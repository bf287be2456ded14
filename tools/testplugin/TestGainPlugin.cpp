// A stereo gain effect with one parameter: the smallest module that exercises our VST3 layer
// (single-component effect, factory, entry points, bundle) from a real host.
// Gain = 2 x the normalised parameter, so the default 0.5 passes audio unchanged.
#include "platform/vst3/PluginFactory.h"
#include "platform/vst3/SingleComponentEffect.h"

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <atomic>
#include <cstring>
#include <new>

namespace Velquin {
namespace TestPlugin {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Joins the parameter made in initialize to the queue process looks for and the update in
// setState; all three must use the same id.
constexpr ParamID kGainId = 100;
constexpr ProgramListID kProgramListId = 1;
// Exactly four bytes with no terminator, so sizeof gives the length that is written and compared.
constexpr char kStateMagic[4] = {'V', 'T', 'G', '1'};
constexpr double kDefaultGain = 0.5;

// Maps 0..1 to a factor of 0..2: 0.25 gives 0.5, half the level.
double GainOf(ParamValue normalized)
{
    return 2.0 * normalized;
}

// Thread: main thread for set-up, state and parameters; process() on the audio thread.
class TestGainEffect : public SingleComponentEffect
{
public:
    // The base class is set up first, and if it fails no bus, parameter or unit is added.
    tresult PLUGIN_API initialize(FUnknown* context) SMTG_OVERRIDE
    {
        const tresult result = SingleComponentEffect::initialize(context);
        if (result != kResultOk)
            return result;
        addAudioInput(STR16("Stereo In"), SpeakerArr::kStereo);
        addAudioOutput(STR16("Stereo Out"), SpeakerArr::kStereo);
        // The default is given in plain units: 1.0 in the range 0..2 is 0.5 normalised, which must
        // agree with kDefaultGain or the host would show a gain other than the one applied.
        parameters.addParameter(new RangeParameter(STR16("Gain"), kGainId, STR16("x"), 0.0, 2.0, 1.0, 0,
                                                   ParameterInfo::kCanAutomate, kRootUnitId));

        // The root unit below refers to this list by kProgramListId, so the two ids must match.
        auto* programs = new ProgramList(STR16("Programs"), kProgramListId, kRootUnitId);
        programs->addProgram(STR16("Unity"));
        programs->addProgram(STR16("Half"));
        addProgramList(programs);
        addUnit(new Unit(STR16("Root"), kRootUnitId, kNoParentUnitId, kProgramListId));
        return kResultOk;
    }

    // Stereo in, stereo out, nothing else.
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                          int32 numOuts) SMTG_OVERRIDE
    {
        // The counts and pointers are tested before the arrays are read; the order of the
        // conditions matters.
        if (numIns == 1 && numOuts == 1 && inputs && outputs && inputs[0] == SpeakerArr::kStereo &&
            outputs[0] == SpeakerArr::kStereo)
            return SingleComponentEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
        return kResultFalse;
    }

    tresult PLUGIN_API process(ProcessData& data) SMTG_OVERRIDE
    {
        // Gain changes take effect at their sample offsets within the block.
        IParamValueQueue* gainQueue = nullptr;
        // A host may pass no changes at all. If several queues carry the gain's id, the last one
        // is used.
        if (data.inputParameterChanges)
        {
            const int32 count = data.inputParameterChanges->getParameterCount();
            for (int32 i = 0; i < count; ++i)
            {
                IParamValueQueue* queue = data.inputParameterChanges->getParameterData(i);
                if (queue && queue->getParameterId() == kGainId)
                    gainQueue = queue;
            }
        }
        // With nothing to render, the block can still carry a gain change, so its final value is
        // kept for the next block.
        if (data.numSamples <= 0 || data.numOutputs < 1 || data.symbolicSampleSize != kSample32)
        {
            ApplyLastPoint(gainQueue);
            return kResultOk;
        }

        AudioBusBuffers& out = data.outputs[0];
        // Input is used only when its channel count equals the output's; otherwise the output is
        // filled with silence.
        const bool haveInput = data.numInputs >= 1 && data.inputs[0].numChannels == out.numChannels;
        int32 start = 0;
        const int32 points = gainQueue ? gainQueue->getPointCount() : 0;
        // The points cut the block into points + 1 segments, and the extra pass covers the samples
        // after the last point. With 64 samples, a stored 0.5 and one point of 0.25 at offset 16,
        // samples 0 to 15 get a factor of 1.0 and samples 16 to 63 get 0.5.
        for (int32 p = 0; p <= points; ++p)
        {
            int32 end = data.numSamples;
            ParamValue value = 0.0;
            if (p < points)
            {
                // An unreadable point is skipped without moving start, so the next segment also
                // covers its samples.
                if (gainQueue->getPoint(p, end, value) != kResultTrue)
                    continue;
                // Keeps start <= end <= numSamples, so an offset that is out of order or past the
                // block cannot index outside the buffers. Its segment is just shorter or empty.
                end = end < start ? start : (end > data.numSamples ? data.numSamples : end);
            }
            const float gain = static_cast<float>(GainOf(mGain.load(std::memory_order_relaxed)));
            for (int32 c = 0; c < out.numChannels; ++c)
            {
                float* dst = out.channelBuffers32[c];
                const float* src = haveInput ? data.inputs[0].channelBuffers32[c] : nullptr;
                for (int32 s = start; s < end; ++s)
                    dst[s] = src ? src[s] * gain : 0.0f;
            }
            // Stored only after its segment is rendered, because the point's value applies from
            // its offset onwards. The extra last pass has no point and must not store its
            // placeholder 0.0.
            if (p < points)
                mGain.store(value, std::memory_order_relaxed);
            start = end;
        }
        return kResultOk;
    }

    tresult PLUGIN_API getState(IBStream* state) SMTG_OVERRIDE
    {
        if (!state)
            return kInvalidArgument;
        // Read once, so the value written is a single consistent one even while process changes
        // it.
        const double gain = mGain.load();
        int32 written = 0;
        // The state is the magic followed by the normalised gain as a raw double, in the order
        // setState reads them. A short write counts as failure.
        if (state->write(const_cast<char*>(kStateMagic), sizeof(kStateMagic), &written) != kResultOk ||
            written != static_cast<int32>(sizeof(kStateMagic)))
            return kResultFalse;
        if (state->write(const_cast<double*>(&gain), sizeof(gain), &written) != kResultOk ||
            written != static_cast<int32>(sizeof(gain)))
            return kResultFalse;
        return kResultOk;
    }

    tresult PLUGIN_API setState(IBStream* state) SMTG_OVERRIDE
    {
        if (!state)
            return kInvalidArgument;
        // Everything is read into locals first, so a refused state leaves the current gain as it
        // was.
        char magic[sizeof(kStateMagic)] = {};
        double gain = 0.0;
        int32 read = 0;
        if (state->read(magic, sizeof(magic), &read) != kResultOk || read != static_cast<int32>(sizeof(magic)) ||
            std::memcmp(magic, kStateMagic, sizeof(magic)) != 0)
            return kResultFalse;
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused too.
        if (state->read(&gain, sizeof(gain), &read) != kResultOk || read != static_cast<int32>(sizeof(gain)) ||
            !(gain >= 0.0 && gain <= 1.0))
            return kResultFalse;
        mGain.store(gain);
        // The controller's parameter is separate from mGain, so both must be set or the host would
        // show the old value.
        EditControllerEx1::setParamNormalized(kGainId, gain);
        return kResultOk;
    }

private:
    // Only the last point matters when no samples are rendered. Without a queue or points, the
    // gain stays unchanged.
    void ApplyLastPoint(IParamValueQueue* queue)
    {
        int32 offset = 0;
        ParamValue value = 0.0;
        if (queue && queue->getPointCount() > 0 &&
            queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultTrue)
            mGain.store(value, std::memory_order_relaxed);
    }

    // Holds the normalised value, not the factor. It is atomic because process and the state calls
    // use it from different threads.
    std::atomic<double> mGain{kDefaultGain};
};

FUnknown* CreateTestGainEffect(void*)
{
    // The effect reaches FUnknown through several bases, so the cast names the one to use. A
    // failed allocation gives null instead of throwing into the host.
    return static_cast<IAudioProcessor*>(new (std::nothrow) TestGainEffect);
}

void RegisterClasses(CPluginFactory& factory)
{
    // Static, so the address handed to the factory stays valid after this function returns.
    static const PClassInfo2 info(FUID(0x56656C71, 0x54657374, 0x4761696E, 0x50726F63), PClassInfo::kManyInstances,
                                  kVstAudioEffectClass, "Velquin Test Gain", 0, "Fx", "", "1.0.0.1", kVstVersionString);
    factory.registerClass(&info, CreateTestGainEffect);
}

} // namespace
} // namespace TestPlugin
} // namespace Velquin

VELQUIN_VST3_PLUGIN_FACTORY(Steinberg::PFactoryInfo("Velquin", "https://www.velquin.example",
                                                    "support@velquin.example", Steinberg::PFactoryInfo::kUnicode),
                            Velquin::TestPlugin::RegisterClasses)
