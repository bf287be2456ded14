/*
 * Gives an effect default answers to the host's component, processor and connection calls, on top
 * of the edit controller base. Buses live in four lists, chosen by media type and direction; the
 * add methods fill them, and the host's bus queries reach them through getBusList and getBus.
 * setupProcessing stores the accepted setup in processSetup for derived classes to read. Several
 * calls, process among them, are stubs that a derived class overrides to do real work.
 */
#include "platform/vst3/SingleComponentEffect.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

namespace Steinberg {
namespace Vst {

SingleComponentEffect::SingleComponentEffect()
: audioInputs(kAudio, kInput)
, audioOutputs(kAudio, kOutput)
, eventInputs(kEvent, kInput)
, eventOutputs(kEvent, kOutput)
{
    // Starting values that hold until the host calls setupProcessing, so code reading processSetup
    // earlier finds defined numbers.
    processSetup.processMode = kRealtime;
    processSetup.symbolicSampleSize = kSample32;
    processSetup.maxSamplesPerBlock = 1024;
    processSetup.sampleRate = 44100.0;
}

SingleComponentEffect::~SingleComponentEffect() = default;

tresult PLUGIN_API SingleComponentEffect::initialize(FUnknown* context)
{
    return EditControllerEx1::initialize(context);
}

tresult PLUGIN_API SingleComponentEffect::terminate()
{
    // Empties the lists before the base shuts down. Without this, an object initialized again
    // would add its buses behind the old ones.
    removeAllBusses();
    return EditControllerEx1::terminate();
}

// The host finds the controller in this very object; there is no controller class to name.
tresult PLUGIN_API SingleComponentEffect::getControllerClassId(TUID)
{
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::setIoMode(IoMode)
{
    return kNotImplemented;
}

// Maps a media type and direction to one of the four lists. An unknown value in either argument
// gives null, which callers must check.
BusList* SingleComponentEffect::getBusList(MediaType type, BusDirection dir)
{
    if (type == kAudio)
        return dir == kInput ? &audioInputs : dir == kOutput ? &audioOutputs : nullptr;
    if (type == kEvent)
        return dir == kInput ? &eventInputs : dir == kOutput ? &eventOutputs : nullptr;
    return nullptr;
}

Bus* SingleComponentEffect::getBus(MediaType type, BusDirection dir, int32 index)
{
    BusList* list = getBusList(type, dir);
    // Valid indexes run from 0 to size minus 1: with two buses, index 2 gives null, as does a
    // negative index. The returned bus still belongs to the list.
    if (!list || index < 0 || static_cast<size_t>(index) >= list->size())
        return nullptr;
    return list->at(static_cast<size_t>(index));
}

int32 PLUGIN_API SingleComponentEffect::getBusCount(MediaType type, BusDirection dir)
{
    const BusList* list = getBusList(type, dir);
    // An unknown type or direction counts as having no buses rather than as an error.
    return list ? static_cast<int32>(list->size()) : 0;
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& info)
{
    Bus* bus = getBus(type, dir, index);
    if (!bus)
        return kInvalidArgument;
    // The bus is not asked for its type and direction; they are copied from the arguments that
    // selected its list.
    info.mediaType = type;
    info.direction = dir;
    return bus->getInfo(info) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getRoutingInfo(RoutingInfo&, RoutingInfo&)
{
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
    Bus* bus = getBus(type, dir, index);
    if (!bus)
        return kInvalidArgument;
    bus->setActive(state);
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::setActive(TBool)
{
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setState(IBStream*)
{
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::getState(IBStream*)
{
    return kNotImplemented;
}

// Every audio bus takes the arrangement the host gives it; the host passes one per bus.
// Products that support fewer layouts override this.
tresult PLUGIN_API SingleComponentEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                             SpeakerArrangement* outputs, int32 numOuts)
{
    if (numIns < 0 || numOuts < 0 || (numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
        return kInvalidArgument;
    // Both counts are checked before any bus is changed, so a refusal leaves every arrangement as
    // it was. With one input and two outputs, a call with numIns 1 and numOuts 1 returns
    // kResultFalse.
    if (static_cast<size_t>(numIns) != audioInputs.size() || static_cast<size_t>(numOuts) != audioOutputs.size())
        return kResultFalse;
    // The cast is unchecked and relies on the audio lists holding nothing but AudioBus objects,
    // which is what addAudioInput and addAudioOutput put there.
    for (int32 i = 0; i < numIns; ++i)
        static_cast<AudioBus*>(audioInputs[static_cast<size_t>(i)].get())->setArrangement(inputs[i]);
    for (int32 i = 0; i < numOuts; ++i)
        static_cast<AudioBus*>(audioOutputs[static_cast<size_t>(i)].get())->setArrangement(outputs[i]);
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr)
{
    // A null from getBus stays null through the cast, so the test below covers a bad direction or
    // index.
    auto* bus = static_cast<AudioBus*>(getBus(kAudio, dir, index));
    if (!bus)
        return kInvalidArgument;
    arr = bus->getArrangement();
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
    // Accepts 32-bit samples alone. setupProcessing asks this virtual method, so an override that
    // accepts more sizes widens both answers.
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API SingleComponentEffect::getLatencySamples()
{
    return 0;
}

tresult PLUGIN_API SingleComponentEffect::setupProcessing(ProcessSetup& setup)
{
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    // Reached after the sample size was accepted; a refused setup leaves the previous one in
    // place.
    processSetup = setup;
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setProcessing(TBool)
{
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::process(ProcessData&)
{
    // Produces no audio; a derived class must override this to process anything.
    return kNotImplemented;
}

uint32 PLUGIN_API SingleComponentEffect::getTailSamples()
{
    return kNoTail;
}

// Hosts that connect "the component" to "the controller" connect this object to itself: that is
// accepted and holds no reference. Any other peer is refused.
tresult PLUGIN_API SingleComponentEffect::connect(IConnectionPoint* other)
{
    if (!other)
        return kInvalidArgument;
    // The cast picks this object's IConnectionPoint part, whose address can differ from that of
    // the object itself, so like is compared with like.
    return other == static_cast<IConnectionPoint*>(this) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::disconnect(IConnectionPoint* other)
{
    if (!other)
        return kInvalidArgument;
    return other == static_cast<IConnectionPoint*>(this) ? kResultOk : kResultFalse;
}

AudioBus* SingleComponentEffect::addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType,
                                               int32 flags)
{
    auto* bus = new AudioBus(name, busType, flags, arr);
    // owned takes over the reference that new created instead of adding one, so the list's entry
    // is what keeps the bus alive. The returned pointer is borrowed: without a reference of their
    // own, callers must not use it after the buses are removed.
    audioInputs.push_back(owned(static_cast<Bus*>(bus)));
    return bus;
}

AudioBus* SingleComponentEffect::addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType,
                                                int32 flags)
{
    auto* bus = new AudioBus(name, busType, flags, arr);
    audioOutputs.push_back(owned(static_cast<Bus*>(bus)));
    return bus;
}

EventBus* SingleComponentEffect::addEventInput(const TChar* name, int32 channels, BusType busType, int32 flags)
{
    auto* bus = new EventBus(name, busType, flags, channels);
    eventInputs.push_back(owned(static_cast<Bus*>(bus)));
    return bus;
}

EventBus* SingleComponentEffect::addEventOutput(const TChar* name, int32 channels, BusType busType, int32 flags)
{
    auto* bus = new EventBus(name, busType, flags, channels);
    // The order of adding fixes the index the host uses: the first event output is index 0, the
    // next index 1.
    eventOutputs.push_back(owned(static_cast<Bus*>(bus)));
    return bus;
}

tresult SingleComponentEffect::removeAudioBusses()
{
    audioInputs.clear();
    audioOutputs.clear();
    return kResultOk;
}

tresult SingleComponentEffect::removeEventBusses()
{
    eventInputs.clear();
    eventOutputs.clear();
    return kResultOk;
}

// Pointers handed out earlier by the add methods are not kept valid by this object after this
// call.
tresult SingleComponentEffect::removeAllBusses()
{
    removeAudioBusses();
    removeEventBusses();
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // These two interfaces are added by this class, so they are answered here; the rest, apart
    // from the MIDI mapping, goes to the base at the end.
    QUERY_INTERFACE(iid, obj, IComponent::iid, IComponent)
    QUERY_INTERFACE(iid, obj, IAudioProcessor::iid, IAudioProcessor)
    // The MIDI mapping is the product's; answer it when the most derived class has one.
    if (FUnknownPrivate::iidEqual(iid, IMidiMapping::iid))
    {
        // This class does not inherit IMidiMapping, so the cast looks sideways through the
        // object's actual type at run time. It gives null when no derived class implements the
        // interface, and the query then ends here without asking the base.
        if (auto* mapping = dynamic_cast<IMidiMapping*>(this))
        {
            // The caller receives its own reference and must release it, as with the interfaces
            // answered by the macros.
            addRef();
            *obj = mapping;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    return EditControllerEx1::queryInterface(iid, obj);
}

} // namespace Vst
} // namespace Steinberg
