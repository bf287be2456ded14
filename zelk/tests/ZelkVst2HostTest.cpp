// The built module as a VST2 host loads it: dlopen, VSTPluginMain, dispatcher calls and blocks, beside the
// module's own VST3 class in the same process. The plug-in's data folder is a private one with the engine.
#include "ZelkHostSupport.h"
#include "platform/vst2/tests/Vst2HostDouble.h"

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace Steinberg;
using Velquin::Testing::ByteStream;
using Velquin::Testing::HostApplication;
using Velquin::Testing::Vst2HostDouble;

using MainProc = AEffect* (*)(audioMasterCallback);
using FactoryProc = IPluginFactory* (*)();

// The VST2 and VST3 renders both use this block size, since their outputs are compared sample for
// sample. 40 blocks of 64 make 2560 frames, about 53 ms at 48 kHz.
constexpr int kBlock = 64;
constexpr int kBlocks = 40;

// A deterministic stereo input: two detuned tones with a little noise.
std::vector<float> Input(int channel, int frames)
{
    std::vector<float> samples(static_cast<std::size_t>(frames));
    std::uint32_t noise = 12345u + static_cast<std::uint32_t>(channel);
    for (int i = 0; i < frames; ++i)
    {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on each run; the
        // channel in the seed gives left and right different noise.
        noise = noise * 1664525u + 1013904223u;
        // The shift leaves 24 bits, which a float holds exactly, so the noise lies within 0.025
        // either side of zero and the sum stays within 0.425. Channel 1 runs 1% faster than
        // channel 0.
        samples[static_cast<std::size_t>(i)] = 0.4f * std::sin(0.031f * static_cast<float>(i) * (1.f + 0.01f * channel)) +
                                               0.05f * (static_cast<float>(noise >> 8) / 16777216.f - 0.5f);
    }
    return samples;
}

// The module's VST3 class, driven directly.
class Vst3Instance
{
public:
    // Creates the module's first class and asks that one object for its processor and controller
    // sides. If creation fails, mComponent stays null, which the tests can check and the
    // destructor relies on.
    explicit Vst3Instance(IPluginFactory* factory)
    {
        PClassInfo info{};
        factory->getClassInfo(0, &info);
        void* object = nullptr;
        if (factory->createInstance(info.cid, Vst::IComponent::iid, &object) != kResultOk)
            return;
        mComponent = static_cast<Vst::IComponent*>(object);
        // The component is initialized before its other interfaces are used. mHost is a member, so
        // it outlives the terminate() call in the destructor's body.
        mComponent->initialize(&mHost);
        mComponent->queryInterface(Vst::IAudioProcessor::iid, &object);
        mProcessor = static_cast<Vst::IAudioProcessor*>(object);
        mComponent->queryInterface(Vst::IEditController::iid, &object);
        mController = static_cast<Vst::IEditController*>(object);
        Vst::SpeakerArrangement stereo[2] = {Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo};
        // The same two-entry array serves inputs and outputs. A module with a second input bus
        // gets both set to stereo, otherwise only the first entry counts. This happens before
        // Start(), because arrangements are negotiated while the component is inactive.
        mProcessor->setBusArrangements(stereo, mComponent->getBusCount(Vst::kAudio, Vst::kInput) > 1 ? 2 : 1, stereo, 1);
    }
    // Undoes the set-up in reverse: processing off, component inactive, terminate, then the
    // references. createInstance gave one reference and each successful queryInterface another,
    // hence a release for each pointer. Instances that only load or save a state take the same
    // path without having been started.
    ~Vst3Instance()
    {
        if (!mComponent)
            return;
        mProcessor->setProcessing(false);
        mComponent->setActive(false);
        mComponent->terminate();
        if (mController)
            mController->release();
        mProcessor->release();
        mComponent->release();
    }
    void Start()
    {
        // The setup has to reach the processor while the component is inactive, so it comes before
        // setActive. Rate and block size match the fixture's Start(), without which the two
        // formats could not give identical samples.
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kBlock, 48000.0};
        mProcessor->setupProcessing(setup);
        mComponent->setActive(true);
        mProcessor->setProcessing(true);
    }
    // Returns the whole left channel followed by the whole right one: for 2560 frames, right
    // begins at index 2560 of 5120. The fixture's Render() uses the same layout, so the vectors
    // compare directly. The input length must be a multiple of kBlock, as each pass hands over a
    // full block, and right must be as long as left.
    std::vector<float> Render(const std::vector<float>& left, const std::vector<float>& right)
    {
        std::vector<float> out(left.size() * 2);
        const int inputBuses = mComponent->getBusCount(Vst::kAudio, Vst::kInput);
        std::vector<float> silence(kBlock, 0.f);
        for (std::size_t start = 0; start < left.size(); start += kBlock)
        {
            // The interface takes non-const pointers even for input, hence the casts. The second
            // pair is a silent second bus, both of its channels sharing one buffer.
            float* ins[4] = {const_cast<float*>(left.data() + start), const_cast<float*>(right.data() + start),
                             silence.data(), silence.data()};
            float* outs[2] = {out.data() + start, out.data() + left.size() + start};
            Vst::AudioBusBuffers inputs[2]{}, output{};
            inputs[0].numChannels = 2;
            inputs[0].channelBuffers32 = ins;
            inputs[1].numChannels = 2;
            inputs[1].channelBuffers32 = ins + 2;
            output.numChannels = 2;
            output.channelBuffers32 = outs;
            Vst::ProcessData data{};
            data.numSamples = kBlock;
            data.symbolicSampleSize = Vst::kSample32;
            // Both bus structures are filled in each time, but this count tells the processor how
            // many to read; the array has room for two.
            data.numInputs = inputBuses;
            data.inputs = inputs;
            data.numOutputs = 1;
            data.outputs = &output;
            mProcessor->process(data);
        }
        return out;
    }
    HostApplication mHost;
    Vst::IComponent* mComponent = nullptr;
    Vst::IAudioProcessor* mProcessor = nullptr;
    Vst::IEditController* mController = nullptr;
};

class ZelkVst2HostTest : public ::testing::Test
{
protected:
    // Runs after the members are constructed, so mData has already set the environment when dlopen
    // runs the module's initializers.
    void SetUp() override
    {
        // Loaded through a link, as from ~/.vst: the module finds its bundle's resources through it.
        std::filesystem::create_directories(mData.Root() / "vst");
        std::filesystem::create_symlink(ZELK_MODULE_PATH, mData.Root() / "vst/TESSARIN-Q.so");
        mModule = dlopen((mData.Root() / "vst/TESSARIN-Q.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(mModule, nullptr) << dlerror();
        mMain = reinterpret_cast<MainProc>(dlsym(mModule, "VSTPluginMain"));
        ASSERT_NE(mMain, nullptr);
    }
    // GoogleTest calls this even when an assertion in SetUp() failed, so the handle may be null.
    // Effects and VST3 objects must be gone by now, since their code is unmapped with the module.
    void TearDown() override
    {
        if (mModule)
            dlclose(mModule);
    }

    static VstIntPtr Dispatch(AEffect* effect, int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                              float opt = 0.f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    // Rate and block size are given while the effect is switched off, and effMainsChanged with
    // value 1 then turns it on. The rate travels in the float argument, the block size in the
    // integer one.
    static void Start(AEffect* effect)
    {
        Dispatch(effect, effOpen);
        Dispatch(effect, effSetSampleRate, 0, 0, nullptr, 48000.f);
        Dispatch(effect, effSetBlockSize, 0, kBlock);
        Dispatch(effect, effMainsChanged, 0, 1);
    }
    // effClose makes the effect destroy itself, so the pointer must not be used afterwards.
    // Switching off comes first.
    static void Stop(AEffect* effect)
    {
        Dispatch(effect, effMainsChanged, 0, 0);
        Dispatch(effect, effClose);
    }
    // Four input pointers are supplied whatever numInputs says, so an effect with a second stereo
    // input reads silence there. Successive calls on one effect carry on from its present state,
    // so only a first render can be compared with that of a fresh instance.
    static std::vector<float> Render(AEffect* effect, const std::vector<float>& left, const std::vector<float>& right)
    {
        std::vector<float> out(left.size() * 2);
        std::vector<float> silence(kBlock, 0.f);
        for (std::size_t start = 0; start < left.size(); start += kBlock)
        {
            float* ins[4] = {const_cast<float*>(left.data() + start), const_cast<float*>(right.data() + start),
                             silence.data(), silence.data()};
            float* outs[2] = {out.data() + start, out.data() + left.size() + start};
            effect->processReplacing(effect, ins, outs, kBlock);
        }
        return out;
    }
    // The zeroed buffer yields an empty string if the effect writes nothing for the opcode.
    std::string Text(AEffect* effect, int opcode, int index = 0)
    {
        char text[256] = {};
        Dispatch(effect, opcode, index, 0, text);
        return text;
    }

    // Declared first, so it is destroyed last: the environment and engine stay in place until the
    // other members are gone and TearDown() has closed the module.
    Velquin::Testing::PrivateDataFolder mData{"zelk-vst2"};
    void* mModule = nullptr;
    MainProc mMain = nullptr;
    // The entry receives only the static Callback, yet changing mVersion here changes what the
    // module sees, so this object must be alive whenever an effect is created or used.
    Vst2HostDouble mHost;
    const std::vector<float> mLeft = Input(0, kBlock * kBlocks);
    const std::vector<float> mRight = Input(1, kBlock * kBlocks);
};

// Both exported entry names must lead to the same product. The effects are closed without being
// started, so these fields have to be filled in by the entry itself.
TEST_F(ZelkVst2HostTest, TheEntryDescribesTheProduct)
{
    EXPECT_EQ(reinterpret_cast<void*>(mMain), dlsym(mModule, "VSTPluginMain"));
    ASSERT_NE(dlsym(mModule, "MAIN"), nullptr);
    for (const char* entry : {"VSTPluginMain", "MAIN"})
    {
        SCOPED_TRACE(entry);
        AEffect* effect = reinterpret_cast<MainProc>(dlsym(mModule, entry))(&Vst2HostDouble::Callback);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->magic, kEffectMagic);
        EXPECT_EQ(effect->uniqueID, CCONST('Z', 'e', 'l', 'k'));
        EXPECT_EQ(effect->numPrograms, 128);
        EXPECT_EQ(effect->numParams, 2167);
        EXPECT_EQ(effect->numOutputs, 2);
        EXPECT_GE(effect->numInputs, 2);
        // Compared for equality, so an additional flag fails the test just as a missing one does.
        EXPECT_EQ(Velquin::Vst2::GetEffectFlags(*effect), effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks);
        EXPECT_EQ(Text(effect, effGetEffectName), "Redero TESSARIN-Q");
        EXPECT_EQ(Text(effect, effGetProductString), "Redero TESSARIN-Q");
        EXPECT_EQ(Text(effect, effGetVendorString), "Velquin");
        Dispatch(effect, effClose);
    }
    // Comes last because from here on the double reports version 0, and the entry must then refuse
    // to create an effect.
    mHost.mVersion = 0;
    EXPECT_EQ(mMain(&Vst2HostDouble::Callback), nullptr) << "not a VST2 host";
}

TEST_F(ZelkVst2HostTest, RendersAsTheVst3ClassAndAutomationChangesTheOutput)
{
    auto factory = reinterpret_cast<FactoryProc>(dlsym(mModule, "GetPluginFactory"));
    ASSERT_NE(factory, nullptr);
    IPluginFactory* vst3Factory = factory();
    std::vector<float> vst3Out;
    std::vector<char> vst3State;
    {
        // The inner scope destroys the instance before the factory is released below.
        Vst3Instance vst3(vst3Factory);
        ASSERT_NE(vst3.mComponent, nullptr);
        vst3.Start();
        vst3Out = vst3.Render(mLeft, mRight);
        // The state is taken after rendering, and so is the VST2 chunk, so both describe an
        // instance with the same past.
        ByteStream state;
        ASSERT_EQ(vst3.mComponent->getState(&state), kResultOk);
        vst3State = state.mBytes;
        AEffect* effect = mMain(&Vst2HostDouble::Callback);
        ASSERT_NE(effect, nullptr);
        Start(effect);
        EXPECT_EQ(effect->initialDelay, static_cast<std::int32_t>(vst3.mProcessor->getLatencySamples()));
        // Both instances are fresh and see the same input in the same blocks, so exact equality of
        // floats is required and no tolerance is given.
        EXPECT_EQ(Render(effect, mLeft, mRight), vst3Out) << "sample-identical at the same settings and block size";
        void* chunk = nullptr;
        // The effect answers with the size and points chunk at memory of its own, so the bytes are
        // copied at once and not freed here.
        const VstIntPtr size = Dispatch(effect, effGetChunk, 0, 0, &chunk);
        ASSERT_GT(size, 0);
        EXPECT_EQ(std::vector<char>(static_cast<char*>(chunk), static_cast<char*>(chunk) + size), vst3State)
            << "the chunk is the VST3 state's bytes";

        // Automation through setParameter: the "Mix" parameter, found by its name.
        int mix = -1;
        for (int i = 0; i < effect->numParams && mix < 0; ++i)
            if (Text(effect, effGetParamName, i) == "Mix")
                mix = i;
        // mix keeps -1 when no parameter has the name, which stops the test before a bad index
        // reaches setParameter.
        ASSERT_GE(mix, 0);
        effect->setParameter(effect, mix, 0.f);
        const std::vector<float> dry = Render(effect, mLeft, mRight);
        EXPECT_NE(dry, vst3Out);
        Stop(effect);
    }
    vst3Factory->release();
}

// A value set in one VST2 effect travels by chunk to a VST3 instance, then by its state to a
// second effect. Value and sound must survive the trip, and a refused chunk must change nothing.
TEST_F(ZelkVst2HostTest, StateLoadsAcrossFormatsAndGarbageIsRefused)
{
    auto factory = reinterpret_cast<FactoryProc>(dlsym(mModule, "GetPluginFactory"));
    IPluginFactory* vst3Factory = factory();
    AEffect* effect = mMain(&Vst2HostDouble::Callback);
    ASSERT_NE(effect, nullptr);
    Start(effect);
    int mix = -1;
    for (int i = 0; i < effect->numParams && mix < 0; ++i)
        if (Text(effect, effGetParamName, i) == "Mix")
            mix = i;
    ASSERT_GE(mix, 0);
    effect->setParameter(effect, mix, 0.9f);
    Render(effect, mLeft, mRight);
    // The controller has the value once the message thread handed it over.
    for (int i = 0; i < 200 && std::abs(effect->getParameter(effect, mix) - 0.9f) > 1e-6f; ++i)
        usleep(5000);
    usleep(100000);
    void* data = nullptr;
    const VstIntPtr size = Dispatch(effect, effGetChunk, 0, 0, &data);
    ASSERT_GT(size, 0);
    // Copied because the memory belongs to the effect, which is still running.
    const std::vector<char> chunk(static_cast<char*>(data), static_cast<char*>(data) + size);
    {
        // VST2 chunk into a VST3 instance, and back.
        Vst3Instance vst3(vst3Factory);
        ByteStream in(chunk);
        ASSERT_EQ(vst3.mComponent->setState(&in), kResultOk);
        vst3.Start();
        const std::vector<float> vst3Out = vst3.Render(mLeft, mRight);
        ByteStream out;
        ASSERT_EQ(vst3.mComponent->getState(&out), kResultOk);

        AEffect* second = mMain(&Vst2HostDouble::Callback);
        ASSERT_NE(second, nullptr);
        // A second effect is needed for the comparison: the first has already rendered, so its
        // next output would not start from the same point as the new VST3 instance's.
        Start(second);
        // For this opcode the size goes in the value argument and the bytes in ptr; 1 means the
        // chunk was accepted.
        ASSERT_EQ(Dispatch(second, effSetChunk, 0, static_cast<VstIntPtr>(out.mBytes.size()), out.mBytes.data()), 1);
        EXPECT_NEAR(second->getParameter(second, mix), 0.9f, 1e-6f);
        EXPECT_EQ(Render(second, mLeft, mRight), vst3Out);

        const std::vector<char> garbage(64, 'x');
        EXPECT_EQ(Dispatch(second, effSetChunk, 0, 64, const_cast<char*>(garbage.data())), 0);
        // The refused chunk must leave the earlier state in place, so the parameter still reads
        // 0.9.
        EXPECT_NEAR(second->getParameter(second, mix), 0.9f, 1e-6f);
        Stop(second);
    }
    Stop(effect);
    vst3Factory->release();
}

// Every host parameter at the edges, at values a float round trip through another range moves, and at random
// values: the state saved, loaded into a new instance and saved again, is the same bytes, through the VST3
// state and through the VST2 chunk.
TEST_F(ZelkVst2HostTest, AStateLoadedAndSavedAgainIsTheStateSaved)
{
    auto factory = reinterpret_cast<FactoryProc>(dlsym(mModule, "GetPluginFactory"));
    ASSERT_NE(factory, nullptr);
    IPluginFactory* vst3Factory = factory();
    std::vector<Vst::ParamID> ids;
    {
        // This instance serves only to collect parameter ids, which are then used with other
        // instances of the class.
        Vst3Instance probe(vst3Factory);
        ASSERT_NE(probe.mController, nullptr);
        for (int32 i = 0; i < probe.mController->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info{};
            // Program changes and read-only values are not the host's to set.
            constexpr int32 kNotSet = Vst::ParameterInfo::kIsReadOnly | Vst::ParameterInfo::kIsProgramChange;
            if (probe.mController->getParameterInfo(i, info) == kResultOk && (info.flags & kNotSet) == 0)
                ids.push_back(info.id);
        }
    }
    // With no ids the loops below would pass without testing a parameter.
    ASSERT_FALSE(ids.empty());
    struct Case
    {
        const char* mName;
        double mValue; // below 0: random values
    };
    // The fixed values are all exactly representable as floats, 0.924 being written as a float for
    // that reason, so the check after setting can ask for equality. The two neighbours, about
    // 0.49999997 and 0.99999994, would show rounding up to 0.5 or 1.
    const Case cases[] = {
        {"0", 0.0},
        {"1", 1.0},
        {"0.5", 0.5},
        {"0.924", 0.924f},
        {"the float below 0.5", std::nextafter(0.5f, 0.0f)},
        {"the float below 1", std::nextafter(1.0f, 0.0f)},
        {"random values", -1.0},
        {"other random values", -2.0},
    };
    // A fixed seed makes a failure repeatable. The generator runs on from case to case, so the two
    // random cases draw different values; their negative numbers only select this branch.
    std::mt19937 random(86);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        ByteStream saved;
        {
            Vst3Instance first(vst3Factory);
            ASSERT_NE(first.mController, nullptr);
            std::vector<double> values;
            // One value per id is drawn before the passes, so the second pass repeats the first
            // one's values instead of drawing new ones.
            for (std::size_t i = 0; i < ids.size(); ++i)
                values.push_back(c.mValue >= 0.0 ? c.mValue : uniform(random));
            // Twice: a macro moves its destinations, a new waveform resets the rate; the second pass sets
            // them again to their own values.
            for (int pass = 0; pass < 2; ++pass)
                for (std::size_t i = 0; i < ids.size(); ++i)
                    first.mController->setParamNormalized(ids[i], values[i]);
            // Proves that the values took hold before saving; otherwise a state of defaults could
            // pass the round trip.
            for (std::size_t i = 0; i < ids.size(); ++i)
                ASSERT_EQ(static_cast<float>(first.mController->getParamNormalized(ids[i])), static_cast<float>(values[i]))
                    << "parameter " << ids[i];
            ASSERT_EQ(first.mComponent->getState(&saved), kResultOk);
        }
        {
            Vst3Instance second(vst3Factory);
            ByteStream in(saved.mBytes);
            ASSERT_EQ(second.mComponent->setState(&in), kResultOk);
            ByteStream again;
            ASSERT_EQ(second.mComponent->getState(&again), kResultOk);
            // Compared inside EXPECT_TRUE so that a failure prints an offset and not two whole
            // states. The four-iterator mismatch copes with different lengths: if one state is the
            // beginning of the other, the offset is the shorter one's size.
            EXPECT_TRUE(again.mBytes == saved.mBytes) << "the VST3 state changed at byte "
                                                      << std::mismatch(again.mBytes.begin(), again.mBytes.end(),
                                                                       saved.mBytes.begin(), saved.mBytes.end())
                                                                 .first -
                                                             again.mBytes.begin();
        }
        AEffect* effect = mMain(&Vst2HostDouble::Callback);
        ASSERT_NE(effect, nullptr);
        Start(effect);
        // effSetChunk takes a non-const pointer, so the effect gets a copy and saved.mBytes stays
        // intact for the comparison.
        std::vector<char> chunk = saved.mBytes;
        ASSERT_EQ(Dispatch(effect, effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data()), 1);
        void* data = nullptr;
        const VstIntPtr size = Dispatch(effect, effGetChunk, 0, 0, &data);
        ASSERT_GT(size, 0);
        // Checked against the bytes the VST3 instance saved, so this also shows that the two
        // formats store the same thing.
        EXPECT_TRUE(std::vector<char>(static_cast<char*>(data), static_cast<char*>(data) + size) == saved.mBytes)
            << "the VST2 chunk changed";
        Stop(effect);
    }
    vst3Factory->release();
}

// Two instances live side by side and the later one closes first, so the first must survive the
// other's shutdown. Repeating the cycle shows that whatever the last close tore down can be set up
// again.
TEST_F(ZelkVst2HostTest, InstancesOpenAndCloseRepeatedly)
{
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        AEffect* first = mMain(&Vst2HostDouble::Callback);
        AEffect* second = mMain(&Vst2HostDouble::Callback);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        Start(first);
        Start(second);
        Render(first, mLeft, mRight);
        Render(second, mLeft, mRight);
        Stop(second);
        Stop(first);
    }
}

} // namespace
