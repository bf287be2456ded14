/*
 * Checks an effect that is component, processor and edit controller in one object. Effect adds a
 * fixed set of buses once the base class has initialised, and the fixture wraps each of its tests
 * in initialize and terminate. The tests then query interfaces, read and change buses, set up
 * processing and connect the effect to itself, mixing accepted calls with refused ones to see that
 * a refusal leaves the state alone. EffectWithMapping adds an interface in a derived class and is
 * tested without the fixture.
 */
#include "platform/vst3/SingleComponentEffect.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

struct Effect : SingleComponentEffect
{
    tresult PLUGIN_API initialize(FUnknown* context) SMTG_OVERRIDE
    {
        const tresult result = SingleComponentEffect::initialize(context);
        // Buses are added only after an accepted initialize; otherwise the refused second call in
        // SecondInitializeIsRefused would append them all again.
        if (result == kResultOk)
        {
            addAudioInput(STR16("In"), SpeakerArr::kStereo);
            // The last argument is the bus flags: with 0 the side input is not active by default,
            // unlike the event input, whose flags are left to the default.
            addAudioInput(STR16("Side"), SpeakerArr::kMono, kAux, 0);
            addAudioOutput(STR16("Out"), SpeakerArr::kStereo);
            addEventInput(STR16("Midi In"), 16);
        }
        return result;
    }
    // Opens the protected setup of the base class to the tests, which compare it before and after
    // setupProcessing.
    const ProcessSetup& Setup() const { return processSetup; }
};

// IMidiMapping brings a second FUnknown base, so its query and reference methods need overriders
// here. They all forward to Effect, which leaves the object with a single reference count
// whichever interface is used.
struct EffectWithMapping : Effect, IMidiMapping
{
    tresult PLUGIN_API getMidiControllerAssignment(int32, int16, CtrlNumber, ParamID& id) SMTG_OVERRIDE
    {
        // An arbitrary id, the same for every bus, channel and controller, that the test can
        // recognise.
        id = 7;
        return kResultTrue;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE
    {
        // Has no branch for IMidiMapping: the answer has to come from the inherited query.
        return Effect::queryInterface(iid, obj);
    }
    REFCOUNT_METHODS(Effect)
};

// Host context the effect is initialised with; any FUnknown does.
struct Context : FObject
{
};

class SingleComponentEffectTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(effect->initialize(context), kResultOk); }
    // Also balances the second initialize in the test that terminates the effect itself.
    void TearDown() override { effect->terminate(); }

    IPtr<Context> context = owned(new Context);
    IPtr<Effect> effect = owned(new Effect);
};

// Asks for an interface and gives the reference straight back, so the caller's count is unchanged.
// The caller must hold its own reference, since the pointer is still compared after the release.
// With expectedObject the answer must also be that very base subobject, as a wrong cast would give
// another address; without it any non-null answer will do.
template <class Interface>
bool Answers(FUnknown* object, const TUID iid, FUnknown* expectedObject = nullptr)
{
    void* obj = nullptr;
    if (object->queryInterface(iid, &obj) != kResultOk || !obj)
        return false;
    auto* found = static_cast<Interface*>(obj);
    found->release();
    return !expectedObject || found == expectedObject;
}

TEST_F(SingleComponentEffectTest, OneObjectAnswersEveryHostInterface)
{
    // The effect has several FUnknown bases, so the conversion must name the one to go through.
    FUnknown* unknown = static_cast<IComponent*>(effect.get());
    EXPECT_TRUE(Answers<IComponent>(unknown, IComponent::iid, static_cast<IComponent*>(effect.get())));
    EXPECT_TRUE(Answers<IAudioProcessor>(unknown, IAudioProcessor::iid, static_cast<IAudioProcessor*>(effect.get())));
    EXPECT_TRUE(Answers<IEditController>(unknown, IEditController::iid, static_cast<IEditController*>(effect.get())));
    EXPECT_TRUE(Answers<IEditController2>(unknown, IEditController2::iid, static_cast<IEditController2*>(effect.get())));
    EXPECT_TRUE(Answers<IUnitInfo>(unknown, IUnitInfo::iid, static_cast<IUnitInfo*>(effect.get())));
    // Both IComponent and IEditController derive from IPluginBase, so no particular address is
    // expected.
    EXPECT_TRUE(Answers<IPluginBase>(unknown, IPluginBase::iid));
    EXPECT_TRUE(Answers<IConnectionPoint>(unknown, IConnectionPoint::iid));
    EXPECT_TRUE(Answers<FUnknown>(unknown, FUnknown::iid));
    // The effect itself has no MIDI mapping.
    void* obj = reinterpret_cast<void*>(1);
    // The pointer starts non-null to show that a refused query clears it.
    EXPECT_EQ(unknown->queryInterface(IMidiMapping::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(unknown->queryInterface(IComponent::iid, nullptr), kInvalidArgument);
}

TEST(SingleComponentEffectMapping, DerivedMidiMappingIsAnsweredWithOneReference)
{
    IPtr<EffectWithMapping> effect = owned(new EffectWithMapping);
    void* obj = nullptr;
    ASSERT_EQ(static_cast<IComponent*>(effect.get())->queryInterface(IMidiMapping::iid, &obj), kResultOk);
    auto* mapping = static_cast<IMidiMapping*>(obj);
    EXPECT_EQ(mapping, static_cast<IMidiMapping*>(effect.get()));
    ParamID id = 0;
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, 7, id), kResultTrue);
    EXPECT_EQ(id, 7u);
    // The test's own reference makes 1 and the query 2, so this release returns 1. A separate
    // count for IMidiMapping would give another number.
    EXPECT_EQ(mapping->release(), 1u); // only the test's own reference is left
}

TEST_F(SingleComponentEffectTest, SecondInitializeIsRefused)
{
    // SetUp has already made the first call.
    EXPECT_EQ(effect->initialize(context), kResultFalse);
}

TEST_F(SingleComponentEffectTest, BusesAreListedAndCheckedByIndex)
{
    EXPECT_EQ(effect->getBusCount(kAudio, kInput), 2);
    EXPECT_EQ(effect->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(effect->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(effect->getBusCount(kEvent, kOutput), 0);

    BusInfo info{};
    // Index 1 is the mono side input, so one channel, auxiliary and no flags are expected, in
    // contrast to the main stereo input.
    ASSERT_EQ(effect->getBusInfo(kAudio, kInput, 1, info), kResultTrue);
    EXPECT_EQ(info.mediaType, kAudio);
    EXPECT_EQ(info.direction, kInput);
    EXPECT_EQ(info.channelCount, 1);
    EXPECT_EQ(info.busType, kAux);
    EXPECT_EQ(info.flags, 0u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(info.name)), u"Side");
    ASSERT_EQ(effect->getBusInfo(kEvent, kInput, 0, info), kResultTrue);
    // For an event bus this is the number of event channels given to addEventInput.
    EXPECT_EQ(info.channelCount, 16);
    EXPECT_EQ(info.flags, static_cast<uint32>(BusInfo::kDefaultActive));

    // Two audio inputs make 0 and 1 valid; 2 is the first index past the end.
    for (int32 index : {-1, 2, 99})
        EXPECT_EQ(effect->getBusInfo(kAudio, kInput, index, info), kInvalidArgument) << index;
    // 7 is neither input nor output.
    EXPECT_EQ(effect->getBusInfo(kAudio, 7, 0, info), kInvalidArgument);
    EXPECT_EQ(effect->activateBus(kAudio, kOutput, 1, true), kInvalidArgument);
    EXPECT_EQ(effect->activateBus(kAudio, kOutput, 0, true), kResultTrue);
}

TEST_F(SingleComponentEffectTest, BusArrangementsNeedOneArrangementPerBus)
{
    SpeakerArrangement ins[] = {SpeakerArr::kMono, SpeakerArr::kStereo};
    SpeakerArrangement outs[] = {SpeakerArr::kMono};
    // One arrangement for two inputs is a refusal, while a negative count or a null array with a
    // non-zero count is an invalid argument.
    EXPECT_EQ(effect->setBusArrangements(ins, 1, outs, 1), kResultFalse);
    EXPECT_EQ(effect->setBusArrangements(ins, 2, outs, -1), kInvalidArgument);
    EXPECT_EQ(effect->setBusArrangements(nullptr, 2, outs, 1), kInvalidArgument);

    SpeakerArrangement arrangement = 0;
    ASSERT_EQ(effect->getBusArrangement(kInput, 0, arrangement), kResultTrue);
    EXPECT_EQ(arrangement, SpeakerArr::kStereo); // refused calls changed nothing

    ASSERT_EQ(effect->setBusArrangements(ins, 2, outs, 1), kResultTrue);
    ASSERT_EQ(effect->getBusArrangement(kInput, 0, arrangement), kResultTrue);
    EXPECT_EQ(arrangement, SpeakerArr::kMono);
    ASSERT_EQ(effect->getBusArrangement(kOutput, 0, arrangement), kResultTrue);
    EXPECT_EQ(arrangement, SpeakerArr::kMono);
    EXPECT_EQ(effect->getBusArrangement(kOutput, 1, arrangement), kInvalidArgument);
}

TEST_F(SingleComponentEffectTest, SetupProcessingKeepsOnlyAcceptedSampleSizes)
{
    ProcessSetup setup{kRealtime, kSample64, 256, 96000.0};
    EXPECT_EQ(effect->canProcessSampleSize(kSample64), kResultFalse);
    EXPECT_EQ(effect->setupProcessing(setup), kResultFalse);
    // The refused setup asked for 96000, so still reading 44100 shows that nothing of it was
    // stored.
    EXPECT_EQ(effect->Setup().sampleRate, 44100.0);

    setup.symbolicSampleSize = kSample32;
    EXPECT_EQ(effect->setupProcessing(setup), kResultOk);
    EXPECT_EQ(effect->Setup().sampleRate, 96000.0);
    EXPECT_EQ(effect->Setup().maxSamplesPerBlock, 256);
    EXPECT_EQ(effect->setProcessing(true), kResultOk);
    EXPECT_EQ(effect->setActive(true), kResultOk);
    EXPECT_EQ(effect->getLatencySamples(), 0u);
    EXPECT_EQ(effect->getTailSamples(), kNoTail);
}

TEST_F(SingleComponentEffectTest, ConnectsOnlyToItself)
{
    IConnectionPoint* self = effect.get();
    EXPECT_EQ(effect->connect(self), kResultOk);
    EXPECT_EQ(effect->disconnect(self), kResultOk);
    // Another object of the same class is refused too: identity counts, not type.
    IPtr<Effect> other = owned(new Effect);
    EXPECT_EQ(effect->connect(other.get()), kResultFalse);
    EXPECT_EQ(effect->connect(nullptr), kInvalidArgument);
}

TEST_F(SingleComponentEffectTest, TerminateRemovesTheBusesAndAllowsANewInitialize)
{
    ASSERT_EQ(effect->terminate(), kResultOk);
    EXPECT_EQ(effect->getBusCount(kAudio, kInput), 0);
    EXPECT_EQ(effect->getBusCount(kEvent, kInput), 0);
    EXPECT_EQ(effect->initialize(context), kResultOk);
    // Two inputs rather than four: the old buses were removed, not added to.
    EXPECT_EQ(effect->getBusCount(kAudio, kInput), 2);
}

} // namespace
