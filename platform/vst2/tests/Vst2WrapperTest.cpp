// The VST2 wrapper around a small single-component effect, driven as a VST2 host drives it.
#include "platform/vst2/Vst2Wrapper.h"
#include "platform/vst2/tests/Vst2HostDouble.h"
#include "platform/vst3/PluginFactory.h"
#include "platform/vst3/SingleComponentEffect.h"

#include "public.sdk/source/common/pluginview.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Steinberg;
using Velquin::Testing::Vst2HostDouble;
using Velquin::Vst2::Vst2Wrapper;

// The ids differ from the positions in the parameter list (0, 1 and 2), so a test notices when an
// index is passed where an id belongs.
constexpr Vst::ParamID kGain = 100;
constexpr Vst::ParamID kProgram = 200;
constexpr Vst::ParamID kHelper = 300;
constexpr std::int32_t kStateMagic = 0x4741494E; // "GAIN"
const FUID kGainClass(0x56656C71, 0x56535432, 0x4761696E, 0x00000001);

// An editor view of 400 x 300 that embeds into X11 windows; counts the live ones and keeps what its host
// gave it (the last one made is sLast).
class TestView : public CPluginView
{
public:
    TestView() : CPluginView(nullptr)
    {
        ++sLive;
        sLast = this;
        rect = ViewRect(0, 0, 400, 300);
    }
    // The pointer is cleared only if no newer view has taken it over; destroying an older view
    // must not hide the one made after it.
    ~TestView() override
    {
        --sLive;
        if (sLast == this)
            sLast = nullptr;
    }
    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) SMTG_OVERRIDE
    {
        // Only the X11 embedding type is accepted; another platform type gets kResultFalse.
        return std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
    }
    tresult PLUGIN_API attached(void* parent, FIDString type) SMTG_OVERRIDE
    {
        sParent = parent;
        // The frame is noted at this moment so that a test can prove setFrame came before
        // attached; looking at plugFrame later would not show the order.
        mFrameAtAttach = plugFrame;
        return CPluginView::attached(parent, type);
    }
    tresult PLUGIN_API onSize(ViewRect* newSize) SMTG_OVERRIDE
    {
        mSizes.push_back(*newSize);
        return CPluginView::onSize(newSize);
    }
    // What a view asks of its frame when its content changes size.
    tresult AskForSize(int width, int height)
    {
        ViewRect size(0, 0, width, height);
        // Without a frame there is nobody to ask, which a test sees as kNoInterface rather than as
        // a refusal by the host.
        return plugFrame ? plugFrame->resizeView(this, &size) : kNoInterface;
    }
    IPlugFrame* GetFrame() const { return plugFrame; }

    // Shared by all tests in the process. The count has to be back at 0 when a test ends, which
    // the fixture checks in TearDown.
    static int sLive;
    static void* sParent;
    static TestView* sLast;
    IPlugFrame* mFrameAtAttach = nullptr;
    std::vector<ViewRect> mSizes; // what onSize was told
};
int TestView::sLive = 0;
void* TestView::sParent = nullptr;
TestView* TestView::sLast = nullptr;

// Output = input x Gain; records what each block and the controller side received.
class GainEffect : public Vst::SingleComponentEffect, public Vst::IMidiMapping
{
public:
    // One parameter point. The same record serves for values set on the controller, where the
    // offset is just 0.
    struct Change
    {
        Vst::ParamID id;
        int32 offset;
        double value;
    };

    // The factory creates the object out of the tests' sight, so the constructor publishes it
    // here. The destructor's null is in turn the proof that the last reference was released.
    GainEffect() { sLast = this; }
    ~GainEffect() override { sLast = nullptr; }

    tresult PLUGIN_API initialize(FUnknown* context) SMTG_OVERRIDE
    {
        if (SingleComponentEffect::initialize(context) != kResultOk)
            return kResultFalse;
        Vst::IHostApplication* host = nullptr;
        // A successful queryInterface hands over a reference, so the name is copied out and the
        // host released before going on.
        if (context && context->queryInterface(Vst::IHostApplication::iid, reinterpret_cast<void**>(&host)) == kResultOk)
        {
            Vst::String128 name{};
            host->getName(name);
            char ascii[128] = {};
            UString(name, 128).toAscii(ascii, 128);
            mHostName = ascii;
            host->release();
        }
        addAudioInput(STR16("In"), Vst::SpeakerArr::kStereo);
        addAudioOutput(STR16("Out"), Vst::SpeakerArr::kStereo);
        addEventInput(STR16("Midi"), 16);
        // The order of these calls fixes the VST2 indexes: Gain is 0, the program parameter 1 and
        // the helper 2. Gain's default of 1.0 lets a block pass unchanged until a test sets it.
        parameters.addParameter(STR16("Gain"), STR16("semitones"), 0, 1.0, Vst::ParameterInfo::kCanAutomate, kGain);
        // 127 steps mean 128 values, which is where the effect's 128 programs come from. The title
        // has to equal programParameterTitle in SetUp.
        parameters.addParameter(STR16("VST_ProgramChange_0"), nullptr, 127, 0.0, Vst::ParameterInfo::kIsProgramChange,
                                kProgram);
        parameters.addParameter(STR16("CC Helper"), nullptr, 0, 0.0, 0, kHelper);
        return kResultOk;
    }
    tresult PLUGIN_API process(Vst::ProcessData& data) SMTG_OVERRIDE
    {
        // Emptied at the start of each block, so the list shows what the latest block brought and
        // not a sum over several.
        mChanges.clear();
        if (data.inputParameterChanges)
            for (int32 q = 0; q < data.inputParameterChanges->getParameterCount(); ++q)
            {
                Vst::IParamValueQueue* queue = data.inputParameterChanges->getParameterData(q);
                for (int32 p = 0; p < queue->getPointCount(); ++p)
                {
                    Change change{queue->getParameterId(), 0, 0.0};
                    queue->getPoint(p, change.offset, change.value);
                    mChanges.push_back(change);
                    // The last Gain point of the block wins and applies to all its samples,
                    // whatever its offset. mGain then stays in force for later blocks that bring
                    // no change.
                    if (change.id == kGain)
                        mGain = change.value;
                }
            }
        mEvents.clear();
        if (data.inputEvents)
            for (int32 i = 0; i < data.inputEvents->getEventCount(); ++i)
            {
                Vst::Event e{};
                data.inputEvents->getEvent(i, e);
                mEvents.push_back(e);
            }
        // The input is indexed with the output's channel count, so the input bus must have at
        // least as many channels as the output. The arrangement test changes both sides together
        // for this reason.
        for (int32 c = 0; c < data.outputs[0].numChannels; ++c)
            for (int32 s = 0; s < data.numSamples; ++s)
                data.outputs[0].channelBuffers32[c][s] =
                    data.inputs[0].channelBuffers32[c][s] * static_cast<float>(mGain);
        return kResultOk;
    }
    uint32 PLUGIN_API getLatencySamples() SMTG_OVERRIDE { return 64; }
    tresult PLUGIN_API getState(IBStream* state) SMTG_OVERRIDE
    {
        std::int32_t magic = kStateMagic;
        // The state holds the controller's value, not mGain of the audio side. A value set by the
        // host is therefore in the state only once it has been flushed to the controller.
        double gain = getParamNormalized(kGain);
        state->write(&magic, 4);
        state->write(&gain, 8);
        return kResultOk;
    }
    tresult PLUGIN_API setState(IBStream* state) SMTG_OVERRIDE
    {
        int32 magic = 0;
        double gain = 0.0;
        int32 read = 0;
        // Nothing is assigned until the length, the magic and the range have all passed, so a
        // refused state leaves the old gain on both sides. Writing the range check as a negation
        // also refuses NaN, for which both comparisons are false.
        if (state->read(&magic, 4, &read) != kResultOk || read != 4 || magic != kStateMagic ||
            state->read(&gain, 8, &read) != kResultOk || read != 8 || !(gain >= 0.0 && gain <= 1.0))
            return kResultFalse;
        // The qualified call goes past the override below, so restoring a state does not count as
        // a value handed over by the wrapper.
        EditControllerEx1::setParamNormalized(kGain, gain);
        mGain = gain;
        return kResultOk;
    }
    tresult PLUGIN_API setParamNormalized(Vst::ParamID id, Vst::ParamValue value) SMTG_OVERRIDE
    {
        // Records calls made from outside through the interface. Edit and setState call the base
        // class directly, which keeps the object's own changes out of this list.
        mControllerSets.push_back({id, 0, value});
        return EditControllerEx1::setParamNormalized(id, value);
    }
    tresult PLUGIN_API getMidiControllerAssignment(int32, int16 channel, Vst::CtrlNumber number,
                                                   Vst::ParamID& id) SMTG_OVERRIDE
    {
        // Channels count from 0 here, so only the first MIDI channel is mapped: controller 7 from
        // the start, and pitch bend once mMapPitchBend is set.
        const bool mapped = channel == 0 && (number == 7 || (mMapPitchBend && number == Vst::kPitchBend));
        id = mapped ? kHelper : Vst::kNoParamId;
        return mapped ? kResultOk : kResultFalse;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE
    {
        // The base class does not know about the mapping added here, so it is answered first. The
        // reference is added before the pointer is given out, since the caller will release it.
        if (FUnknownPrivate::iidEqual(iid, Vst::IMidiMapping::iid))
        {
            addRef();
            *obj = static_cast<Vst::IMidiMapping*>(this);
            return kResultOk;
        }
        return SingleComponentEffect::queryInterface(iid, obj);
    }
    // Both bases bring addRef and release from FUnknown. This sends them to the one count in
    // SingleComponentEffect, so a reference taken through IMidiMapping keeps the whole object
    // alive.
    REFCOUNT_METHODS(SingleComponentEffect)

    // The controller changes a value itself, as an editor would.
    void Edit(Vst::ParamID id, double value)
    {
        // The handler sees begin, perform, end in this order, and the controller already holds the
        // new value when performEdit announces it.
        beginEdit(id);
        EditControllerEx1::setParamNormalized(id, value);
        performEdit(id, value);
        endEdit(id);
    }
    // Needs the component handler to be set, which is the case between the creation of the effect
    // and effClose.
    void Restart(int32 flags) { componentHandler->restartComponent(flags); }
    IPlugView* PLUGIN_API createView(FIDString name) SMTG_OVERRIDE
    {
        // A new view starts with one reference, which belongs to the caller. With mWithView off
        // the answer is null and the effect has no view to show.
        return mWithView && std::strcmp(name, Vst::ViewType::kEditor) == 0 ? new TestView : nullptr;
    }
    bool mWithView = false;

    using SingleComponentEffect::processSetup;
    static GainEffect* sLast;
    std::string mHostName;
    double mGain = 1.0;
    bool mMapPitchBend = false;
    std::vector<Change> mChanges;
    std::vector<Vst::Event> mEvents;
    // Not emptied between blocks, unlike mChanges: its size counts the values handed over during
    // the whole test.
    std::vector<Change> mControllerSets;
};
GainEffect* GainEffect::sLast = nullptr;

FUnknown* CreateGain(void*)
{
    // The object has several FUnknown bases, so the conversion has to go through one named
    // interface; a direct one would be ambiguous.
    return static_cast<Vst::IEditController*>(new GainEffect);
}

void RegisterGain(CPluginFactory& factory)
{
    static const PClassInfo2 info(kGainClass, PClassInfo::kManyInstances, kVstAudioEffectClass, "Test Gain", 0, "Fx",
                                  "", "1.2.3.4", "VST 3.6.13");
    factory.registerClass(&info, CreateGain);
}

class Vst2WrapperTest : public ::testing::Test
{
protected:
    class Wrapper : public Vst2Wrapper
    {
    public:
        // Public because Create, a member of the base class, constructs the derived type with new.
        explicit Wrapper(const Config& config) : Vst2Wrapper(config) {}
        void AllowEditor() { SetHasEditor(true); }
    };

    void SetUp() override
    {
        // The reference obtained here is held by the fixture until the end of TearDown, after the
        // effect has been closed.
        mFactory = Velquin::Vst3::GetOrCreatePluginFactory(PFactoryInfo("Velquin Tests", "", "", PFactoryInfo::kUnicode),
                                                          RegisterGain);
        Vst2Wrapper::Config config;
        config.host = &Vst2HostDouble::Callback;
        config.factory = mFactory;
        // TUID is an array and cannot be assigned, so its 16 bytes are copied.
        std::memcpy(config.classId, kGainClass.toTUID(), sizeof(TUID));
        config.uniqueId = CCONST('T', 'e', 's', 't');
        config.programParameterTitle = "VST_ProgramChange_0";
        mEffect = Vst2Wrapper::Create<Wrapper>(config);
        // When this fails the test body is skipped, but googletest still runs TearDown, which is
        // why mEffect is checked for null there.
        ASSERT_NE(mEffect, nullptr);
        mGain = GainEffect::sLast;
        // Block presets the output to -1, so 0 shows that the wrapper wrote silence and did not
        // merely leave the buffer alone.
        EXPECT_EQ(Block(), 0.f) << "silence before the host resumes the effect";
        Dispatch(effMainsChanged, 0, 1);
    }
    void TearDown() override
    {
        if (mEffect)
            Dispatch(effClose);
        EXPECT_EQ(GainEffect::sLast, nullptr) << "the wrapped object is released at effClose";
        EXPECT_EQ(TestView::sLive, 0);
        mFactory->release();
    }

    VstIntPtr Dispatch(int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.f)
    {
        // Goes through the function pointer in the AEffect, the way a host does, so the static
        // entry point is tested along with the member function.
        return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
    }
    Vst2Wrapper& WrapperOf() { return *Vst2Wrapper::FromEffect(mEffect); }
    std::string Text(int opcode, int index)
    {
        // Zeroed first, so a request that writes nothing reads as an empty string; the check for a
        // parameter name past the list depends on it.
        char text[256] = {};
        Dispatch(opcode, index, 0, text);
        return text;
    }
    // One block of a constant input; answers the first output sample.
    float Block(std::int32_t frames = 32, float input = 0.5f)
    {
        // One vector holds both output channels, the second starting at frames, and the two input
        // channels share one buffer. The default of 32 frames fits both the initial block size of
        // 1024 and the 64 set in the resume test.
        std::vector<float> in(static_cast<std::size_t>(frames), input), out(static_cast<std::size_t>(frames) * 2, -1.f);
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {out.data(), out.data() + frames};
        mEffect->processReplacing(mEffect, inputs, outputs, frames);
        return out[0];
    }

    // A member, so it is there before SetUp creates the effect and is still there when TearDown
    // closes it; the effect may call its host at both times.
    Vst2HostDouble mHost;
    IPluginFactory* mFactory = nullptr;
    AEffect* mEffect = nullptr;
    GainEffect* mGain = nullptr;
};

TEST_F(Vst2WrapperTest, TheEffectRecordDescribesTheWrappedClass)
{
    EXPECT_EQ(mEffect->magic, kEffectMagic);
    EXPECT_EQ(mEffect->uniqueID, CCONST('T', 'e', 's', 't'));
    EXPECT_EQ(mEffect->numParams, 3);
    EXPECT_EQ(mEffect->numPrograms, 128);
    EXPECT_EQ(mEffect->numInputs, 2);
    EXPECT_EQ(mEffect->numOutputs, 2);
    EXPECT_EQ(mEffect->version, 1230);
    // Compared for equality, so this also proves that the editor flag is off until a product sets
    // it.
    EXPECT_EQ(Velquin::Vst2::GetEffectFlags(*mEffect), effFlagsCanReplacing | effFlagsProgramChunks);
    EXPECT_EQ(mGain->mHostName, "VST2 Wrapper");
    EXPECT_EQ(Text(effGetEffectName, 0), "Test Gain");
    // This name comes from the PFactoryInfo given in SetUp.
    EXPECT_EQ(Text(effGetVendorString, 0), "Velquin Tests");
    EXPECT_EQ(Dispatch(effGetVendorVersion), 1230) << "the version a scanner asks for";
    EXPECT_EQ(Text(effGetParamName, 0), "Gain");
    EXPECT_EQ(Text(effGetParamName, 1), "VST_ProgramChange_0");
    EXPECT_EQ(Text(effGetParamLabel, 0), "semitone") << "cut to 8 characters";
    EXPECT_EQ(Text(effGetParamName, 3), "") << "past the list";
    EXPECT_EQ(Dispatch(effGetVstVersion), 2400);
    // Gain carries kCanAutomate, while the helper at index 2 was added with no flags.
    EXPECT_EQ(Dispatch(effCanBeAutomated, 0), 1);
    EXPECT_EQ(Dispatch(effCanBeAutomated, 2), 0);
    EXPECT_EQ(Dispatch(effCanDo, 0, 0, const_cast<char*>("receiveVstMidiEvent")), 1);
    EXPECT_EQ(Dispatch(effCanDo, 0, 0, const_cast<char*>("bypass")), 0);
    // No editor yet: the editor calls answer as an effect without one.
    void* rect = nullptr;
    EXPECT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(Dispatch(effEditOpen), 0);
}

TEST_F(Vst2WrapperTest, ResumeSetsUpProcessingAndReportsTheLatency)
{
    // SetUp has already resumed the effect, so it is suspended before the rate and block size
    // change; the resume that follows must carry both into processSetup.
    Dispatch(effMainsChanged, 0, 0);
    Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.f);
    Dispatch(effSetBlockSize, 0, 64);
    Dispatch(effMainsChanged, 0, 1);
    // The 64 is getLatencySamples' fixed answer. That it equals the block size is chance.
    EXPECT_EQ(mEffect->initialDelay, 64);
    EXPECT_EQ(mGain->processSetup.sampleRate, 48000.0);
    EXPECT_EQ(mGain->processSetup.maxSamplesPerBlock, 64);
    EXPECT_FLOAT_EQ(Block(), 0.5f);
    Dispatch(effMainsChanged, 0, 0);
}

TEST_F(Vst2WrapperTest, HostValuesReachTheNextBlockAtOnceAndTheControllerOnFlush)
{
    mEffect->setParameter(mEffect, 0, 0.25f);
    EXPECT_FLOAT_EQ(mEffect->getParameter(mEffect, 0), 0.25f);
    EXPECT_TRUE(mGain->mControllerSets.empty()) << "the controller gets it on the message thread";
    // The constant input 0.5 times the gain 0.25 gives 0.125, although the controller has not yet
    // heard of the value.
    EXPECT_FLOAT_EQ(Block(), 0.125f);
    ASSERT_EQ(mGain->mChanges.size(), 1u);
    EXPECT_EQ(mGain->mChanges[0].id, kGain);
    WrapperOf().FlushToController();
    ASSERT_EQ(mGain->mControllerSets.size(), 1u);
    EXPECT_DOUBLE_EQ(mGain->mControllerSets[0].value, 0.25);
    WrapperOf().FlushToController();
    EXPECT_EQ(mGain->mControllerSets.size(), 1u) << "handed over once";
    // Out of range and unknown indexes change nothing.
    mEffect->setParameter(mEffect, 0, 1.5f);
    mEffect->setParameter(mEffect, 7, 0.5f);
    // The 1.5 is ignored, not clamped to 1.0, so the earlier 0.25 still stands.
    EXPECT_FLOAT_EQ(mEffect->getParameter(mEffect, 0), 0.25f);
    Block();
    EXPECT_TRUE(mGain->mChanges.empty());
}

TEST_F(Vst2WrapperTest, ControllerEditsGoToTheHostAndTheNextBlock)
{
    mGain->Edit(kGain, 0.75);
    const auto begins = mHost.Calls(audioMasterBeginEdit);
    const auto automates = mHost.Calls(audioMasterAutomate);
    const auto ends = mHost.Calls(audioMasterEndEdit);
    ASSERT_EQ(begins.size(), 1u);
    ASSERT_EQ(automates.size(), 1u);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(automates[0].index, 0);
    EXPECT_FLOAT_EQ(automates[0].opt, 0.75f);
    EXPECT_FLOAT_EQ(mEffect->getParameter(mEffect, 0), 0.75f);
    // Input 0.5 times the edited gain 0.75.
    EXPECT_FLOAT_EQ(Block(), 0.375f);
    EXPECT_TRUE(mGain->mControllerSets.empty()) << "no echo back to the controller";
}

TEST_F(Vst2WrapperTest, ProgramsSelectTheProgramParameter)
{
    Dispatch(effSetProgram, 0, 5);
    EXPECT_EQ(Dispatch(effGetProgram), 5);
    // Program 5 becomes a normalised value by division by the step count, so program 127 would be
    // exactly 1.0.
    EXPECT_FLOAT_EQ(mEffect->getParameter(mEffect, 1), 5.f / 127.f);
    WrapperOf().FlushToController();
    ASSERT_EQ(mGain->mControllerSets.size(), 1u);
    EXPECT_EQ(mGain->mControllerSets[0].id, kProgram);
    char name[32] = {};
    EXPECT_EQ(Dispatch(effGetProgramNameIndexed, 3, 0, name), 1);
    EXPECT_STREQ(name, "Program 3");
    // Names run from 0 to 127, so 128 is the first index to be refused.
    EXPECT_EQ(Dispatch(effGetProgramNameIndexed, 128, 0, name), 0);
    Dispatch(effSetProgram, 0, 200);
    EXPECT_EQ(Dispatch(effGetProgram), 5) << "a program past the list is ignored";
}

TEST_F(Vst2WrapperTest, MidiNotesBecomeEventsAndMappedControllersBecomeChanges)
{
    struct
    {
        // Laid out like VstEvents, whose own array declares just two pointers; this one has room
        // for four.
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[4];
    } list{};
    VstMidiEvent events[4]{};
    // In order: note on for pitch 60, controller 7 at its maximum, note off for pitch 60, all on
    // the first channel, then controller 7 on the second. The low four bits of the status byte are
    // the channel.
    const unsigned char data[4][3] = {{0x90, 60, 100}, {0xB0, 7, 127}, {0x80, 60, 0}, {0xB1, 7, 64}};
    for (int i = 0; i < 4; ++i)
    {
        events[i].type = kVstMidiType;
        events[i].byteSize = sizeof(VstMidiEvent);
        // The offsets are 0, 4, 8 and 12, all inside the 32 frames of Block, so a result can be
        // traced to its message: the mapped controller must arrive at 4 and the note off at 8.
        events[i].deltaFrames = 4 * i;
        std::memcpy(events[i].midiData, data[i], 3);
        list.events[i] = reinterpret_cast<VstEvent*>(&events[i]);
    }
    list.numEvents = 4;
    Dispatch(effProcessEvents, 0, 0, &list);
    Block();
    ASSERT_EQ(mGain->mEvents.size(), 2u);
    EXPECT_EQ(mGain->mEvents[0].type, Vst::Event::kNoteOnEvent);
    EXPECT_EQ(mGain->mEvents[0].noteOn.pitch, 60);
    EXPECT_EQ(mGain->mEvents[1].type, Vst::Event::kNoteOffEvent);
    EXPECT_EQ(mGain->mEvents[1].sampleOffset, 8);
    ASSERT_EQ(mGain->mChanges.size(), 1u) << "channel 2's controller 7 is not mapped";
    EXPECT_EQ(mGain->mChanges[0].id, kHelper);
    EXPECT_EQ(mGain->mChanges[0].offset, 4);
    // The controller value 127 is the top of the 7-bit range and maps to 1.0.
    EXPECT_DOUBLE_EQ(mGain->mChanges[0].value, 1.0);
    WrapperOf().FlushToController();
    ASSERT_EQ(mGain->mControllerSets.size(), 1u);
    EXPECT_EQ(mGain->mControllerSets[0].id, kHelper);
    Block();
    EXPECT_TRUE(mGain->mEvents.empty()) << "events belong to one block";

    // A new mapping counts once the controller says so.
    mGain->mMapPitchBend = true;
    mGain->Restart(Vst::kMidiCCAssignmentChanged);
    events[0].midiData[0] = 0xE0;
    // Low then high seven bits: 0x7F and 0x7F make 16383, the highest pitch bend value, which maps
    // to 1.0.
    events[0].midiData[1] = 0x7F;
    events[0].midiData[2] = 0x7F;
    list.numEvents = 1;
    Dispatch(effProcessEvents, 0, 0, &list);
    Block();
    ASSERT_EQ(mGain->mChanges.size(), 1u);
    EXPECT_DOUBLE_EQ(mGain->mChanges[0].value, 1.0);
}

TEST_F(Vst2WrapperTest, ChunksAreTheStateBytesAndABadChunkChangesNothing)
{
    mEffect->setParameter(mEffect, 0, 0.5f);
    // getState reads the controller, so 0.5 has to be there before the chunk is taken.
    WrapperOf().FlushToController();
    void* data = nullptr;
    const VstIntPtr size = Dispatch(effGetChunk, 0, 0, &data);
    // A 4-byte magic and an 8-byte double, with no header of the wrapper's own.
    ASSERT_EQ(size, 12);
    // Copied because the chunk memory belongs to the effect and holds only until the next
    // effGetChunk.
    const std::vector<char> saved(static_cast<char*>(data), static_cast<char*>(data) + size);
    std::int32_t magic = 0;
    std::memcpy(&magic, saved.data(), 4);
    EXPECT_EQ(magic, kStateMagic);

    mEffect->setParameter(mEffect, 0, 0.1f);
    WrapperOf().FlushToController();
    EXPECT_EQ(Dispatch(effSetChunk, 0, size, const_cast<char*>(saved.data())), 1);
    EXPECT_FLOAT_EQ(mEffect->getParameter(mEffect, 0), 0.5f) << "values are read back after a state";

    const char garbage[] = "not a state at all";
    // At 19 bytes this is longer than a real state, so it is not refused for its length but for
    // its first four bytes, which are not the magic.
    EXPECT_EQ(Dispatch(effSetChunk, 0, sizeof(garbage), const_cast<char*>(garbage)), 0);
    EXPECT_EQ(Dispatch(effSetChunk, 0, 0, const_cast<char*>(garbage)), 0);
    EXPECT_EQ(Dispatch(effSetChunk, 0, 12, nullptr), 0);
    EXPECT_FLOAT_EQ(mEffect->getParameter(mEffect, 0), 0.5f);
    // The controller is checked as well as the wrapper's value, since a bad chunk must leave both
    // as they were.
    EXPECT_DOUBLE_EQ(mGain->getParamNormalized(kGain), 0.5);
}

TEST_F(Vst2WrapperTest, VendorRequestsAnswerTheClassIdOnly)
{
    unsigned char id[16] = {};
    EXPECT_EQ(Dispatch(effVendorSpecific, Velquin::Vst2::kClassIdRequest, Velquin::Vst2::kClassIdRequestValue, id), 1);
    EXPECT_EQ(std::memcmp(id, kGainClass.toTUID(), 16), 0);
    EXPECT_EQ(Dispatch(effVendorSpecific, Velquin::Vst2::kClassIdRequestAlt, Velquin::Vst2::kClassIdRequestValue, id), 1);
    EXPECT_EQ(Dispatch(effVendorSpecific, Velquin::Vst2::kClassIdRequest, Velquin::Vst2::kClassIdRequestValue, nullptr), 0);
    EXPECT_EQ(Dispatch(effVendorSpecific, Velquin::Vst2::kMouseWheelRequest, 0, nullptr, 1.f), 0);
    // A request the wrapper does not know gets 0 even though the pointer is valid.
    EXPECT_EQ(Dispatch(effVendorSpecific, 0x12345678, 0, id), 0);
}

TEST_F(Vst2WrapperTest, MonoArrangementsAreTakenWhileSuspended)
{
    struct
    {
        // Begins like VstSpeakerArrangement but holds two speakers, enough for mono and stereo.
        VstInt32 type;
        VstInt32 numChannels;
        VstSpeakerProperties speakers[2];
    } mono{kSpeakerArrMono, 1, {}}, stereo{kSpeakerArrStereo, 2, {}};
    Dispatch(effMainsChanged, 0, 0);
    // The input arrangement travels in the value argument and the output arrangement in the
    // pointer.
    EXPECT_EQ(Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&mono), &mono), 1);
    EXPECT_EQ(mEffect->numInputs, 1);
    EXPECT_EQ(mEffect->numOutputs, 1);
    Dispatch(effMainsChanged, 0, 1);
    // Refused because the effect is running; the same request succeeds two lines on, once it is
    // suspended.
    EXPECT_EQ(Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&stereo), &stereo), 0);
    Dispatch(effMainsChanged, 0, 0);
    EXPECT_EQ(Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&stereo), &stereo), 1);
    EXPECT_EQ(mEffect->numInputs, 2);
}

TEST_F(Vst2WrapperTest, AnAllowedEditorEmbedsTheViewIntoTheHostsWindow)
{
    mGain->mWithView = true;
    // The cast holds because SetUp created the effect as this derived type; SetHasEditor itself is
    // protected.
    static_cast<Wrapper&>(WrapperOf()).AllowEditor();
    EXPECT_EQ(Velquin::Vst2::GetEffectFlags(*mEffect) & effFlagsHasEditor, effFlagsHasEditor);
    ERect* rect = nullptr;
    ASSERT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 1) << "asked before the editor opens";
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 400);
    EXPECT_EQ(rect->bottom - rect->top, 300);
    EXPECT_EQ(TestView::sLive, 0) << "the view made for the question is gone";
    // Only its address matters: TestView notes the pointer as its parent and never draws into it.
    int window = 0;
    EXPECT_EQ(Dispatch(effEditOpen, 0, 0, &window), 1);
    EXPECT_EQ(TestView::sParent, &window);
    EXPECT_EQ(TestView::sLive, 1);
    EXPECT_EQ(Dispatch(effEditOpen, 0, 0, &window), 0) << "one editor at a time";
    EXPECT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 1);
    Dispatch(effEditClose);
    EXPECT_EQ(TestView::sLive, 0);
    // Closing the effect with the editor open lets the view go too.
    EXPECT_EQ(Dispatch(effEditOpen, 0, 0, &window), 1);
}

TEST_F(Vst2WrapperTest, TheViewsSizeRequestsReachTheHostOnItsEditorThread)
{
    mGain->mWithView = true;
    static_cast<Wrapper&>(WrapperOf()).AllowEditor();
    int window = 0;
    ASSERT_EQ(Dispatch(effEditOpen, 0, 0, &window), 1);
    // Fetched now because the stranger made further down takes over sLast.
    TestView* view = TestView::sLast;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->mFrameAtAttach, nullptr) << "the frame comes before the window";
    const auto sizeCalls = [this] { return mHost.Calls(audioMasterSizeWindow); };

    // Asked on the host's editor thread: the host sizes its window at once, then the view hears its size.
    EXPECT_EQ(view->AskForSize(500, 320), kResultOk);
    ASSERT_EQ(sizeCalls().size(), 1u);
    EXPECT_EQ(sizeCalls()[0].index, 500);
    EXPECT_EQ(sizeCalls()[0].value, 320);
    ASSERT_EQ(view->mSizes.size(), 1u);
    EXPECT_EQ(view->mSizes[0].getWidth(), 500);
    EXPECT_EQ(view->mSizes[0].getHeight(), 320);

    // Asked on another thread (the view's own): kept for the host's next idle call on its thread, the last
    // size winning.
    std::thread([view] {
        EXPECT_EQ(view->AskForSize(640, 400), kResultOk);
        // The view gets kResultOk although the host has not been asked yet; the answer means the
        // size was kept. Joining the thread guarantees both requests are in before the count is
        // read.
        EXPECT_EQ(view->AskForSize(600, 380), kResultOk);
    }).join();
    EXPECT_EQ(sizeCalls().size(), 1u) << "not from the view's thread";
    std::thread([this] { Dispatch(effEditIdle); }).join();
    EXPECT_EQ(sizeCalls().size(), 1u) << "only the editor's thread hands it over";
    Dispatch(effEditIdle);
    ASSERT_EQ(sizeCalls().size(), 2u);
    EXPECT_EQ(sizeCalls()[1].index, 600);
    EXPECT_EQ(sizeCalls()[1].value, 380);
    // The view hears a size only after the host has agreed: 500 x 320 was the first, 600 x 380 is
    // the second, and the overwritten 640 x 400 never arrives.
    ASSERT_EQ(view->mSizes.size(), 2u);
    EXPECT_EQ(view->mSizes[1].getHeight(), 380);
    Dispatch(effEditIdle);
    EXPECT_EQ(sizeCalls().size(), 2u) << "once";

    // A host that refuses the size: the view is not told it has it.
    mHost.mSizeWindowAnswer = 0;
    // The refused request still reaches the host and is recorded, which makes it the third size
    // call counted below.
    EXPECT_EQ(view->AskForSize(700, 420), kResultFalse);
    EXPECT_EQ(view->mSizes.size(), 2u);
    mHost.mSizeWindowAnswer = 1;

    // Sizes of no area, and views that are not the open editor, are refused.
    EXPECT_EQ(view->AskForSize(0, 300), kInvalidArgument);
    TestView stranger;
    ViewRect size(0, 0, 100, 100);
    EXPECT_EQ(view->GetFrame()->resizeView(&stranger, &size), kInvalidArgument);
    EXPECT_EQ(view->GetFrame()->resizeView(view, nullptr), kInvalidArgument);
    EXPECT_EQ(sizeCalls().size(), 3u) << "only the refused 700 x 420 more";

    // A size still pending when the editor closes goes with it; the view gives its frame back.
    std::thread([view] { view->AskForSize(800, 500); }).join();
    // An extra reference keeps the view alive past effEditClose, so its frame can be inspected.
    // The release afterwards drops the last one and brings the live count down.
    view->addRef();
    Dispatch(effEditClose);
    EXPECT_EQ(view->GetFrame(), nullptr);
    view->release();
    ASSERT_EQ(Dispatch(effEditOpen, 0, 0, &window), 1);
    // An idle call on the editor thread would deliver a kept size, so the unchanged count shows
    // that 800 x 500 did not pass to the new view.
    Dispatch(effEditIdle);
    EXPECT_EQ(sizeCalls().size(), 3u);
}

} // namespace
