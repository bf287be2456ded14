/*
 * Drives a VST3 component, processor and controller from behind a VST2 AEffect. The entry points
 * find the wrapper through the effect's object pointer and pass the call to Dispatch, the
 * parameter methods or ProcessReplacing. Open has to succeed first; Resume then sets the processor
 * up, blocks run until Suspend, and effClose takes it all down. Parameter values sit in atomics
 * that both sides share: a change reaches the processor through a queue emptied at the next block,
 * and the controller through dirty flags. Edits made in the VST3 view come back through
 * HostContext to the host.
 */
#include "platform/vst2/Vst2Wrapper.h"

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velquin {
namespace Vst2 {

using namespace Steinberg;

const char* const kVst2WrapperName = "VST2 Wrapper";

// A case label of an opcode whose value fst gives (not a placeholder).
#define VST2_CASE(op)                                                                                       \
    static_assert(kVst2Known(op), #op " is an fst placeholder");                                            \
    case op

namespace {

// Host calls with opcodes checked at compile time.
template <int Opcode>
VstIntPtr CallHost(audioMasterCallback host, AEffect* effect, int index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                   float opt = 0.f)
{
    static_assert(kVst2Known(Opcode), "an fst placeholder opcode");
    // Without a host callback every request answers 0, which the callers here treat as refused or
    // not available.
    return host ? host(effect, Opcode, index, value, ptr, opt) : 0;
}

// The destination must hold maxChars + 1 bytes, because the final zero comes on top: with maxChars
// 23, a text of 40 characters writes 24 bytes.
void CopyText(char* destination, const std::string& text, std::size_t maxChars)
{
    const std::size_t n = std::min(text.size(), maxChars);
    std::memcpy(destination, text.data(), n);
    destination[n] = '\0';
}

// Turns zero-terminated 16-bit text into UTF-8, with one to three bytes per unit; null gives an
// empty string. U+00E9 becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29. U+20AC takes the last branch and
// becomes E2 82 AC.
std::string ToUtf8(const Vst::TChar* text)
{
    std::string result;
    for (; text && *text; ++text)
    {
        const char32_t c = static_cast<char16_t>(*text);
        if (c < 0x80)
            result += static_cast<char>(c);
        else if (c < 0x800)
        {
            result += static_cast<char>(0xC0 | (c >> 6));
            result += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            result += static_cast<char>(0xE0 | (c >> 12));
            result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return result;
}

// queryInterface of an object that is exactly one interface.
template <class Interface>
tresult QuerySingleInterface(Interface* self, const TUID iid, void** obj)
{
    // No addRef on success, since the objects that use this helper do not count references.
    if (FUnknownPrivate::iidEqual(iid, Interface::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
        *obj = self;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// The bytes of one state, read or written by the VST3 object.
class ByteStream : public IBStream
{
public:
    // Works directly on the caller's vector, which must outlive the stream; GetChunk collects the
    // component's state this way.
    explicit ByteStream(std::vector<char>& bytes) : mBytes(bytes) {}
    // Works on a copy of the data, so the component's reads and writes do not touch the host's
    // memory.
    ByteStream(const void* data, std::size_t size) : mOwned(static_cast<const char*>(data), static_cast<const char*>(data) + size), mBytes(mOwned) {}

    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) SMTG_OVERRIDE
    {
        // Negative after a seek past the end; the max below turns that into a read of 0 bytes. A
        // short read is still kResultOk, so the reader learns of the end from numBytesRead: with
        // 10 bytes and position 8, asking for 4 gives 2.
        const int64 available = static_cast<int64>(mBytes.size()) - mPosition;
        const int32 n = numBytes < 0 ? 0 : static_cast<int32>(std::min<int64>(numBytes, std::max<int64>(available, 0)));
        if (n > 0)
            std::memcpy(buffer, mBytes.data() + mPosition, static_cast<std::size_t>(n));
        mPosition += n;
        if (numBytesRead)
            *numBytesRead = n;
        return kResultOk;
    }
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) SMTG_OVERRIDE
    {
        if (numBytes < 0)
            return kInvalidArgument;
        // Writing overwrites in place and grows the vector when the end passes its size. After a
        // seek past the end, resize fills the gap with zeros.
        const std::size_t end = static_cast<std::size_t>(mPosition) + static_cast<std::size_t>(numBytes);
        if (end > mBytes.size())
            mBytes.resize(end);
        std::memcpy(mBytes.data() + mPosition, buffer, static_cast<std::size_t>(numBytes));
        mPosition += numBytes;
        if (numBytesWritten)
            *numBytesWritten = numBytes;
        return kResultOk;
    }
    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) SMTG_OVERRIDE
    {
        // Any mode other than set and current counts from the end: with 10 bytes, position -4 from
        // the end gives 6. A target before the start is refused and leaves the position as it was;
        // one past the end is allowed.
        int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? mPosition : static_cast<int64>(mBytes.size());
        if (base + pos < 0)
            return kInvalidArgument;
        mPosition = base + pos;
        if (result)
            *result = mPosition;
        return kResultOk;
    }
    tresult PLUGIN_API tell(int64* pos) SMTG_OVERRIDE
    {
        if (!pos)
            return kInvalidArgument;
        *pos = mPosition;
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE
    {
        return QuerySingleInterface<IBStream>(this, iid, obj);
    }
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    // Must stay declared before mBytes: members are built in declaration order, and the copying
    // constructor binds mBytes to this vector. A copied stream would still refer to the vector of
    // its source.
    std::vector<char> mOwned;
    std::vector<char>& mBytes;
    int64 mPosition = 0;
};

// Every count other than 1 becomes stereo, 0 included.
Vst::SpeakerArrangement ArrangementOf(std::int32_t channels)
{
    return channels == 1 ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo;
}

std::int32_t ChannelsOf(Vst::SpeakerArrangement arrangement)
{
    std::int32_t count = 0;
    // A speaker arrangement has one bit per speaker, and each round clears the lowest set one:
    // stereo goes from binary 11 to 10 to 0, which makes 2 channels.
    for (; arrangement; arrangement &= arrangement - 1)
        ++count;
    return count;
}

} // namespace

// The host context handed to the VST3 object: its host application and its component handler.
class Vst2Wrapper::HostContext final : public Vst::IHostApplication, public Vst::IComponentHandler
{
public:
    explicit HostContext(Vst2Wrapper& owner) : mOwner(owner) {}

    tresult PLUGIN_API getName(Vst::String128 name) SMTG_OVERRIDE
    {
        UString(name, 128).fromAscii(kVst2WrapperName);
        return kResultOk;
    }
    // No host-made objects, such as VST3 messages or attribute lists, are on offer.
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) SMTG_OVERRIDE
    {
        *obj = nullptr;
        return kNotImplemented;
    }
    tresult PLUGIN_API beginEdit(Vst::ParamID id) SMTG_OVERRIDE
    {
        mOwner.OnBeginEdit(id);
        return kResultOk;
    }
    tresult PLUGIN_API performEdit(Vst::ParamID id, Vst::ParamValue value) SMTG_OVERRIDE
    {
        mOwner.OnPerformEdit(id, value);
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(Vst::ParamID id) SMTG_OVERRIDE
    {
        mOwner.OnEndEdit(id);
        return kResultOk;
    }
    tresult PLUGIN_API restartComponent(int32 flags) SMTG_OVERRIDE
    {
        mOwner.OnRestart(flags);
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE
    {
        // Both bases derive from FUnknown, so a plain cast to it would be ambiguous. FUnknown is
        // answered through IHostApplication each time, which gives the object one identity.
        if (FUnknownPrivate::iidEqual(iid, Vst::IHostApplication::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
            *obj = static_cast<Vst::IHostApplication*>(this);
        else if (FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler::iid))
            *obj = static_cast<Vst::IComponentHandler*>(this);
        else
        {
            *obj = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    // Lives inside the wrapper, which outlives the VST3 object's use of it.
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    Vst2Wrapper& mOwner;
};

// The frame the editor view is given: its size requests go to the VST2 host.
class Vst2Wrapper::EditorFrame final : public IPlugFrame
{
public:
    explicit EditorFrame(Vst2Wrapper& owner) : mOwner(owner) {}

    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) SMTG_OVERRIDE
    {
        // Calls may come from any thread; ResizeEditor sorts out which of them may go to the host
        // at once.
        return newSize ? mOwner.ResizeEditor(view, *newSize) : kInvalidArgument;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE
    {
        return QuerySingleInterface<IPlugFrame>(this, iid, obj);
    }
    // Lives inside the wrapper, which takes it back from the view before the view goes.
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    Vst2Wrapper& mOwner;
};

namespace {

VstIntPtr DispatcherProc(AEffect* effect, int opcode, int index, VstIntPtr value, void* const ptr, float opt)
{
    // An effect without our magic or object gives a null wrapper, and the call then answers 0 or
    // does nothing, as in the other entry points.
    Vst2Wrapper* wrapper = Vst2Wrapper::FromEffect(effect);
    return wrapper ? wrapper->Dispatch(opcode, index, value, ptr, opt) : 0;
}

void SetParameterProc(AEffect* effect, int index, float value)
{
    if (Vst2Wrapper* wrapper = Vst2Wrapper::FromEffect(effect))
        wrapper->SetParameter(index, value);
}

float GetParameterProc(AEffect* effect, int index)
{
    Vst2Wrapper* wrapper = Vst2Wrapper::FromEffect(effect);
    return wrapper ? wrapper->GetParameter(index) : 0.f;
}

void ProcessReplacingProc(AEffect* effect, float** inputs, float** outputs, int frames)
{
    if (Vst2Wrapper* wrapper = Vst2Wrapper::FromEffect(effect))
        wrapper->ProcessReplacing(inputs, outputs, frames);
}

// The accumulating process call of old hosts: processed into the outputs' own buffers, which a host that
// still uses it expects to be added to; we do as newer hosts expect and replace.
void ProcessProc(AEffect* effect, float** inputs, float** outputs, int frames)
{
    ProcessReplacingProc(effect, inputs, outputs, frames);
}

} // namespace

// Fills in the effect the host will see, but makes no VST3 object: that is left to Open. The point
// table gets its full size here so that ProcessEvents never has to grow it on the audio thread.
Vst2Wrapper::Vst2Wrapper(const Config& config)
    : mHost(config.host),
      mProgramTitle(config.programParameterTitle),
      mContext(std::make_unique<HostContext>(*this)),
      mMidiPoints(kMaxEvents)
{
    std::memcpy(mClassId, config.classId, sizeof(TUID));
    mEffect.magic = kEffectMagic;
    mEffect.object = this;
    mEffect.dispatcher = &DispatcherProc;
    mEffect.process = &ProcessProc;
    mEffect.setParameter = &SetParameterProc;
    mEffect.getParameter = &GetParameterProc;
    mEffect.processReplacing = &ProcessReplacingProc;
    // No 64-bit processing: effSetProcessPrecision accepts 32 bits alone, and Resume asks for
    // kSample32.
    mEffect.processDoubleReplacing = nullptr;
    mEffect.uniqueID = config.uniqueId;
    // The editor flag is not set yet; SetHasEditor adds it.
    SetEffectFlags(mEffect, effFlagsCanReplacing | effFlagsProgramChunks);
    // -1 means not assigned, so ProcessEvents skips controllers until RefreshMidiAssignments has
    // filled the table.
    for (auto& channel : mMidiIndex)
        for (auto& entry : channel)
            entry.store(-1, std::memory_order_relaxed);
}

// Defaulted here, where HostContext and EditorFrame are complete types, as their owning pointers
// need to delete them. The VST3 objects are released in Terminate, so Close has to come before.
Vst2Wrapper::~Vst2Wrapper() = default;

Vst2Wrapper* Vst2Wrapper::FromEffect(AEffect* effect)
{
    return effect && effect->magic == kEffectMagic ? static_cast<Vst2Wrapper*>(effect->object) : nullptr;
}

// Creates and initializes the VST3 objects, then copies into the wrapper and its effect what the
// host may ask for: parameters, names, version and channel counts. On false, the objects obtained
// so far stay in their members; Terminate tests each one and can take down such a half-open
// wrapper.
bool Vst2Wrapper::Open(const Config& config)
{
    if (!config.factory)
        return false;
    void* object = nullptr;
    if (config.factory->createInstance(reinterpret_cast<FIDString>(mClassId), Vst::IComponent::iid, &object) != kResultOk ||
        !object)
        return false;
    mComponent = static_cast<Vst::IComponent*>(object);
    if (mComponent->initialize(static_cast<Vst::IHostApplication*>(mContext.get())) != kResultOk)
        return false;
    // Set right after initialize, so that a failure further down still gets its matching terminate
    // call.
    mInitialized = true;
    if (mComponent->queryInterface(Vst::IAudioProcessor::iid, &object) != kResultOk || !object)
        return false;
    mProcessor = static_cast<Vst::IAudioProcessor*>(object);
    // A component that is its own controller answers here, and mController is then a second
    // reference to the same object. mSeparateController stays false, so this object is initialized
    // and terminated once.
    if (mComponent->queryInterface(Vst::IEditController::iid, &object) == kResultOk && object)
        mController = static_cast<Vst::IEditController*>(object);
    else
    {
        // A component with a controller class of its own.
        TUID controllerId{};
        if (mComponent->getControllerClassId(controllerId) != kResultOk ||
            config.factory->createInstance(reinterpret_cast<FIDString>(controllerId), Vst::IEditController::iid, &object) !=
                kResultOk ||
            !object)
            return false;
        mController = static_cast<Vst::IEditController*>(object);
        mSeparateController = true;
        if (mController->initialize(static_cast<Vst::IHostApplication*>(mContext.get())) != kResultOk)
            return false;
    }
    // From here on the controller can report edits and restarts, which come in through
    // HostContext.
    mController->setComponentHandler(mContext.get());

    // The parameters in the controller's order.
    const int32 count = mController->getParameterCount();
    // The position in this list is the VST2 parameter index. mParams, mValues and mDirty share it
    // and keep their size afterwards, so other threads can index them without a lock.
    mParams.resize(static_cast<std::size_t>(std::max<int32>(count, 0)));
    mValues = std::make_unique<std::atomic<float>[]>(mParams.size());
    mDirty = std::make_unique<std::atomic<bool>[]>(mParams.size());
    for (int32 i = 0; i < count; ++i)
    {
        Vst::ParameterInfo info{};
        ParamRecord& record = mParams[static_cast<std::size_t>(i)];
        if (mController->getParameterInfo(i, info) == kResultOk)
        {
            record.id = info.id;
            record.title = ToUtf8(info.title);
            record.units = ToUtf8(info.units);
            record.flags = info.flags;
            record.stepCount = info.stepCount;
        }
        // emplace keeps the first entry, so a repeated id leads to its first index.
        mIndexOfId.emplace(record.id, i);
        mValues[static_cast<std::size_t>(i)].store(static_cast<float>(mController->getParamNormalized(record.id)));
        mDirty[static_cast<std::size_t>(i)].store(false);
        // The first parameter with the configured title acts as the VST2 program selector. An
        // empty title leaves mProgramIndex negative, and the effect then has no programs.
        if (mProgramIndex < 0 && !mProgramTitle.empty() && record.title == mProgramTitle)
            mProgramIndex = i;
    }
    mEffect.numParams = count;
    // A step count is one less than the number of values: 127 steps make 128 programs.
    mEffect.numPrograms = mProgramIndex >= 0 ? std::max<int32>(mParams[static_cast<std::size_t>(mProgramIndex)].stepCount + 1, 1) : 0;

    PFactoryInfo factoryInfo{};
    if (config.factory->getFactoryInfo(&factoryInfo) == kResultOk)
        mVendorName = factoryInfo.vendor;
    PClassInfo classInfo{};
    const int32 classes = config.factory->countClasses();
    // The factory lists classes by position, so ours is found by comparing class ids.
    for (int32 i = 0; i < classes; ++i)
        if (config.factory->getClassInfo(i, &classInfo) == kResultOk && std::memcmp(classInfo.cid, mClassId, sizeof(TUID)) == 0)
        {
            mEffectName = classInfo.name;
            break;
        }
    // The version string is part of the second factory interface; a factory without it leaves the
    // effect's version as it is.
    IPluginFactory2* factory2 = nullptr;
    if (config.factory->queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2)) == kResultOk && factory2)
    {
        PClassInfo2 info2{};
        for (int32 i = 0; i < classes; ++i)
            if (factory2->getClassInfo2(i, &info2) == kResultOk && std::memcmp(info2.cid, mClassId, sizeof(TUID)) == 0)
            {
                int major = 0, minor = 0, sub = 0;
                std::sscanf(info2.version, "%d.%d.%d", &major, &minor, &sub);
                // Version 1.2.3 becomes 1000 + 200 + 30 = 1230. Parts that sscanf does not find
                // stay 0.
                mEffect.version = major * 1000 + minor * 100 + sub * 10;
                break;
            }
        factory2->release();
    }

    // Both need the finished set-up: the buses need the processor, and the MIDI table looks its
    // ids up in mIndexOfId.
    LayOutBuses();
    RefreshMidiAssignments();
    return true;
}

// Runs in Open and again after each accepted speaker change. It proposes mono or stereo for each
// bus, switches the buses on, then reads back what the processor settled on. Buses past kMaxBuses
// are left out.
void Vst2Wrapper::LayOutBuses()
{
    // Every audio input bus is a main input for the VST2 host; mono stays mono, anything else is stereo.
    mInputBusCount = std::min<int32>(mComponent->getBusCount(Vst::kAudio, Vst::kInput), kMaxBuses);
    mOutputBusCount = std::min<int32>(mComponent->getBusCount(Vst::kAudio, Vst::kOutput), kMaxBuses);
    std::array<Vst::SpeakerArrangement, kMaxBuses> ins{}, outs{};
    for (std::int32_t i = 0; i < mInputBusCount; ++i)
    {
        Vst::SpeakerArrangement arrangement = 0;
        mProcessor->getBusArrangement(Vst::kInput, i, arrangement);
        ins[static_cast<std::size_t>(i)] = ArrangementOf(ChannelsOf(arrangement));
        mComponent->activateBus(Vst::kAudio, Vst::kInput, i, true);
    }
    for (std::int32_t i = 0; i < mOutputBusCount; ++i)
    {
        Vst::SpeakerArrangement arrangement = 0;
        mProcessor->getBusArrangement(Vst::kOutput, i, arrangement);
        outs[static_cast<std::size_t>(i)] = ArrangementOf(ChannelsOf(arrangement));
        mComponent->activateBus(Vst::kAudio, Vst::kOutput, i, true);
    }
    // Notes and other events come in through these buses; ProcessEvents sends its notes to bus 0.
    for (std::int32_t i = 0; i < mComponent->getBusCount(Vst::kEvent, Vst::kInput); ++i)
        mComponent->activateBus(Vst::kEvent, Vst::kInput, i, true);
    // The result is not needed: the loops below ask for the arrangement again, and that answer
    // counts whether the proposal was taken or not.
    mProcessor->setBusArrangements(ins.data(), mInputBusCount, outs.data(), mOutputBusCount);
    // Start from zero, as this may be a repeat. The host sees the buses as one flat row of
    // channels: two stereo inputs and one stereo output give numInputs 4 and numOutputs 2.
    // ProcessReplacing cuts the row up again with the per-bus counts stored here.
    mEffect.numInputs = 0;
    mEffect.numOutputs = 0;
    for (std::int32_t i = 0; i < mInputBusCount; ++i)
    {
        Vst::SpeakerArrangement arrangement = 0;
        mProcessor->getBusArrangement(Vst::kInput, i, arrangement);
        mInputChannels[static_cast<std::size_t>(i)] = ChannelsOf(arrangement);
        mEffect.numInputs += ChannelsOf(arrangement);
    }
    for (std::int32_t i = 0; i < mOutputBusCount; ++i)
    {
        Vst::SpeakerArrangement arrangement = 0;
        mProcessor->getBusArrangement(Vst::kOutput, i, arrangement);
        mOutputChannels[static_cast<std::size_t>(i)] = ChannelsOf(arrangement);
        mEffect.numOutputs += ChannelsOf(arrangement);
    }
}

void Vst2Wrapper::Close()
{
    // The view belongs to the controller, so it goes first. BeforeTerminate then runs while
    // component and controller are still alive.
    if (mView)
        CloseEditor();
    BeforeTerminate();
    Terminate();
}

// Undoes Open and Resume in reverse: processing off, inactive, handler detached, terminate, then
// release. The tests on pointers and flags let it run after a partial Open, and since everything
// is reset at the end, a second call finds nothing to do.
void Vst2Wrapper::Terminate()
{
    if (mProcessor && mProcessing)
        mProcessor->setProcessing(false);
    if (mComponent && mActive)
        mComponent->setActive(false);
    mProcessing = mActive = false;
    // Detached before the objects go, so the controller no longer reports to a wrapper that is
    // being taken down.
    if (mController)
        mController->setComponentHandler(nullptr);
    // A controller that is the component itself is covered by the component's terminate below;
    // calling it here too would end the same object twice.
    if (mSeparateController && mController)
        mController->terminate();
    if (mComponent && mInitialized)
        mComponent->terminate();
    mInitialized = false;
    if (mController)
        mController->release();
    if (mProcessor)
        mProcessor->release();
    if (mComponent)
        mComponent->release();
    mController = nullptr;
    mProcessor = nullptr;
    mComponent = nullptr;
}

Vst::ParamID Vst2Wrapper::GetParameterId(std::int32_t index) const
{
    return index >= 0 && index < GetParameterCount() ? mParams[static_cast<std::size_t>(index)].id : Vst::kNoParamId;
}

// Answers -1 for an unknown id; callers use that to ignore parameters the host was never told
// about.
std::int32_t Vst2Wrapper::IndexOf(Vst::ParamID id) const
{
    const auto found = mIndexOfId.find(id);
    return found == mIndexOfId.end() ? -1 : found->second;
}

std::uint32_t Vst2Wrapper::GetDroppedChanges() const
{
    // Adds up three places where a change can be lost: the queue to the audio thread, the block's
    // parameter tables and its event list.
    return mPendingDropped.load() + mChanges.GetDropped() + mEvents.GetDropped();
}

void Vst2Wrapper::SetHasEditor(bool hasEditor)
{
    // Reads the flags first so that the other bits survive.
    const std::int32_t flags = GetEffectFlags(mEffect);
    SetEffectFlags(mEffect, hasEditor ? (flags | effFlagsHasEditor) : (flags & ~effFlagsHasEditor));
}

VstIntPtr Vst2Wrapper::HostCanDo(const char* capability) const
{
    // The casts are there because the callback takes non-const pointers.
    return CallHost<audioMasterCanDo>(mHost, const_cast<AEffect*>(&mEffect), 0, 0, const_cast<char*>(capability));
}

// --- Values.

void Vst2Wrapper::QueueForBlock(std::int32_t index, float value)
{
    // When the queue is full the change is counted and not sent to the processor, while mValues
    // still shows it to the host.
    if (!mPending.bounded_push(Pending{index, value}))
        mPendingDropped.fetch_add(1, std::memory_order_relaxed);
}

void Vst2Wrapper::SetParameter(std::int32_t index, float value)
{
    // Written as a negated range test so that NaN, which fails both comparisons, is refused as
    // well.
    if (index < 0 || index >= GetParameterCount() || !(value >= 0.f && value <= 1.f))
        return;
    // The value goes in before its dirty flag, and that flag before mAnyDirty. FlushToController
    // reads them in the opposite order, so whoever sees a flag also sees the value behind it. The
    // controller itself is not called here.
    mValues[static_cast<std::size_t>(index)].store(value, std::memory_order_relaxed);
    QueueForBlock(index, value);
    mDirty[static_cast<std::size_t>(index)].store(true, std::memory_order_release);
    mAnyDirty.store(true, std::memory_order_release);
}

float Vst2Wrapper::GetParameter(std::int32_t index) const
{
    if (index < 0 || index >= GetParameterCount())
        return 0.f;
    return mValues[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
}

// Hands the values marked dirty by SetParameter and ProcessEvents to the controller, which it
// calls on the calling thread.
void Vst2Wrapper::FlushToController()
{
    // mAnyDirty is taken down before the walk: a change that arrives during it raises the flag
    // again and is found at the next call at the latest. Without a controller the flag is left
    // standing.
    if (!mController || !mAnyDirty.exchange(false, std::memory_order_acq_rel))
        return;
    for (std::size_t i = 0; i < mParams.size(); ++i)
        if (mDirty[i].exchange(false, std::memory_order_acq_rel))
            mController->setParamNormalized(mParams[i].id, mValues[i].load(std::memory_order_relaxed));
}

// Reads every value back from the controller after a state or restart has changed it. Nothing is
// queued for the processor, because these values do not come from the host.
void Vst2Wrapper::RefreshValues()
{
    if (!mController)
        return;
    for (std::size_t i = 0; i < mParams.size(); ++i)
        mValues[i].store(static_cast<float>(mController->getParamNormalized(mParams[i].id)), std::memory_order_relaxed);
    if (mProgramIndex >= 0)
    {
        const std::int32_t steps = mParams[static_cast<std::size_t>(mProgramIndex)].stepCount;
        // Turns the normalized value back into a program number: with 127 steps, 0.252 * 127 =
        // 32.004 rounds to 32. This is the inverse of the division in SetProgram.
        mCurrentProgram.store(
            static_cast<std::int32_t>(std::lround(mValues[static_cast<std::size_t>(mProgramIndex)].load() * steps)));
    }
}

// Asks the controller which parameter each MIDI controller drives and stores its index, so that
// the audio thread needs one table read per event. A controller without IMidiMapping leaves the
// table as it was.
void Vst2Wrapper::RefreshMidiAssignments()
{
    Vst::IMidiMapping* mapping = nullptr;
    if (!mController ||
        mController->queryInterface(Vst::IMidiMapping::iid, reinterpret_cast<void**>(&mapping)) != kResultOk || !mapping)
        return;
    for (std::int32_t channel = 0; channel < kMidiChannels; ++channel)
        for (std::int32_t controller = 0; controller < kMidiControllers; ++controller)
        {
            Vst::ParamID id = Vst::kNoParamId;
            std::int32_t index = -1;
            if (mapping->getMidiControllerAssignment(0, static_cast<int16>(channel), static_cast<Vst::CtrlNumber>(controller),
                                                    id) == kResultOk)
                index = IndexOf(id);
            // Atomic because ProcessEvents may read while this refills the table. Each entry
            // stands alone, so relaxed order is enough; a block may meet a mix of old and new
            // assignments.
            mMidiIndex[static_cast<std::size_t>(channel)][static_cast<std::size_t>(controller)].store(
                index, std::memory_order_relaxed);
        }
    mapping->release();
}

void Vst2Wrapper::OnBeginEdit(Vst::ParamID id)
{
    const std::int32_t index = IndexOf(id);
    if (index >= 0)
        CallHost<audioMasterBeginEdit>(mHost, &mEffect, index);
}

// An edit from the VST3 view: stored for GetParameter, queued for the processor and reported to
// the host as automation. It is not marked dirty, since the controller it came from already has
// the value.
void Vst2Wrapper::OnPerformEdit(Vst::ParamID id, double value)
{
    const std::int32_t index = IndexOf(id);
    if (index < 0)
        return;
    mValues[static_cast<std::size_t>(index)].store(static_cast<float>(value), std::memory_order_relaxed);
    QueueForBlock(index, static_cast<float>(value));
    CallHost<audioMasterAutomate>(mHost, &mEffect, index, 0, nullptr, static_cast<float>(value));
}

void Vst2Wrapper::OnEndEdit(Vst::ParamID id)
{
    const std::int32_t index = IndexOf(id);
    if (index >= 0)
        CallHost<audioMasterEndEdit>(mHost, &mEffect, index);
}

void Vst2Wrapper::OnRestart(std::int32_t flags)
{
    // No VST2 opcode announces a latency or display change; initialDelay is refreshed at each resume.
    if (flags & (Vst::kParamValuesChanged | Vst::kReloadComponent))
        RefreshValues();
    if (flags & Vst::kMidiCCAssignmentChanged)
        RefreshMidiAssignments();
}

// --- Programs.

void Vst2Wrapper::SetProgram(std::int32_t program)
{
    if (mProgramIndex < 0 || program < 0 || program >= mEffect.numPrograms)
        return;
    // The number is stored at once, so effGetProgram answers it right away. The change itself
    // travels as an ordinary parameter value: program 32 of 127 steps becomes 32 / 127, about
    // 0.252.
    mCurrentProgram.store(program);
    const std::int32_t steps = mParams[static_cast<std::size_t>(mProgramIndex)].stepCount;
    SetParameter(mProgramIndex, steps > 0 ? static_cast<float>(program) / static_cast<float>(steps) : 0.f);
}

bool Vst2Wrapper::GetProgramName(std::int32_t program, char* name) const
{
    if (!name || program < 0 || program >= mEffect.numPrograms)
        return false;
    // The answer when the controller has no IUnitInfo, no program list or an empty name: program 5
    // is then "Program 5".
    std::string text = "Program " + std::to_string(program);
    Vst::IUnitInfo* units = nullptr;
    if (mController->queryInterface(Vst::IUnitInfo::iid, reinterpret_cast<void**>(&units)) == kResultOk && units)
    {
        Vst::ProgramListInfo list{};
        Vst::String128 programName{};
        // Looks in the first program list. The name is asked for by the list's id, which need not
        // be its position.
        if (units->getProgramListCount() > 0 && units->getProgramListInfo(0, list) == kResultOk &&
            units->getProgramName(list.id, program, programName) == kResultOk && programName[0])
            text = ToUtf8(programName);
        units->release();
    }
    CopyText(name, text, kVstMaxProgNameLen - 1);
    return true;
}

// --- State.

VstIntPtr Vst2Wrapper::GetChunk(void** data)
{
    if (!data)
        return 0;
    // The host gets a pointer into this member, not a copy, so it stays valid until the next
    // GetChunk or the end of the wrapper.
    mChunk.clear();
    ByteStream stream(mChunk);
    if (mComponent->getState(&stream) != kResultOk || mChunk.empty())
    {
        *data = nullptr;
        return 0;
    }
    *data = mChunk.data();
    return static_cast<VstIntPtr>(mChunk.size());
}

VstIntPtr Vst2Wrapper::SetChunk(const void* data, VstIntPtr size)
{
    if (!data || size <= 0)
        return 0;
    // The size is known to be positive here, so the cast to an unsigned type cannot wrap.
    ByteStream stream(data, static_cast<std::size_t>(size));
    if (mComponent->setState(&stream) != kResultOk)
        return 0;
    // A separate controller does not see the component's state by itself. It gets a stream of its
    // own, because the component has already moved the position of the first one.
    if (mSeparateController)
    {
        ByteStream again(data, static_cast<std::size_t>(size));
        mController->setComponentState(&again);
    }
    // Comes last, once the controller has the new state; before that it would read the old values.
    RefreshValues();
    return 1;
}

// --- Processing.

void Vst2Wrapper::Resume()
{
    // VST3 fixes the order: set-up while inactive, then active, then processing. Block size and
    // sample rate are passed on here, so a change made while the effect runs waits for the next
    // Resume.
    Vst::ProcessSetup setup{};
    setup.processMode = CallHost<audioMasterGetCurrentProcessLevel>(mHost, &mEffect) == kVstProcessLevelOffline
                            ? Vst::kOffline
                            : Vst::kRealtime;
    setup.symbolicSampleSize = Vst::kSample32;
    setup.maxSamplesPerBlock = mBlockSize;
    setup.sampleRate = mSampleRate;
    mProcessor->setupProcessing(setup);
    mComponent->setActive(true);
    mActive = true;
    // Read after activation, when the processor knows its sample rate and block size. The host
    // takes the delay from the effect's structure.
    mEffect.initialDelay = static_cast<std::int32_t>(mProcessor->getLatencySamples());
    mProcessor->setProcessing(true);
    mProcessing = true;
}

void Vst2Wrapper::Suspend()
{
    // The reverse order of Resume. The flags make a repeated suspend harmless and cover a host
    // that has already sent effStopProcess.
    if (mProcessing)
        mProcessor->setProcessing(false);
    if (mActive)
        mComponent->setActive(false);
    mProcessing = mActive = false;
}

void Vst2Wrapper::FillProcessContext()
{
    Vst::ProcessContext& context = mProcessContext;
    // Starts from an empty context, so no position or validity bit of the previous block is left
    // over.
    context = Vst::ProcessContext{};
    context.sampleRate = mSampleRate;
    const VstIntPtr wanted = kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstCyclePosValid |
                             kVstTimeSigValid;
    // The host answers with a pointer returned as an integer. Without one, the context carries the
    // sample rate and no state bits, which reads as stopped with nothing known.
    const auto* time = reinterpret_cast<const VstTimeInfo*>(CallHost<audioMasterGetTime>(mHost, &mEffect, 0, wanted));
    if (!time)
        return;
    context.projectTimeSamples = static_cast<int64>(time->samplePos);
    if (time->flags & kVstTransportPlaying)
        context.state |= Vst::ProcessContext::kPlaying;
    if (time->flags & kVstTransportCycleActive)
        context.state |= Vst::ProcessContext::kCycleActive;
    if (time->flags & kVstTransportRecording)
        context.state |= Vst::ProcessContext::kRecording;
    // From here on each value is copied together with its own validity bit; one the host did not
    // mark as valid stays zero and unmarked.
    if (time->flags & kVstNanosValid)
    {
        context.systemTime = static_cast<int64>(time->nanoSeconds);
        context.state |= Vst::ProcessContext::kSystemTimeValid;
    }
    if (time->flags & kVstPpqPosValid)
    {
        context.projectTimeMusic = time->ppqPos;
        context.state |= Vst::ProcessContext::kProjectTimeMusicValid;
    }
    if (time->flags & kVstTempoValid)
    {
        context.tempo = time->tempo;
        context.state |= Vst::ProcessContext::kTempoValid;
    }
    if (time->flags & kVstBarsValid)
    {
        context.barPositionMusic = time->barStartPos;
        context.state |= Vst::ProcessContext::kBarPositionValid;
    }
    if (time->flags & kVstCyclePosValid)
    {
        context.cycleStartMusic = time->cycleStartPos;
        context.cycleEndMusic = time->cycleEndPos;
        context.state |= Vst::ProcessContext::kCycleValid;
    }
    if (time->flags & kVstTimeSigValid)
    {
        context.timeSigNumerator = time->timeSigNumerator;
        context.timeSigDenominator = time->timeSigDenominator;
        context.state |= Vst::ProcessContext::kTimeSigValid;
    }
}

// Sorts the host's MIDI for the next ProcessReplacing: notes go to mEvents, and controllers,
// channel pressure and pitch bend go to mMidiPoints as parameter changes. Other messages are
// passed over.
VstIntPtr Vst2Wrapper::ProcessEvents(const VstEvents* events)
{
    if (!events)
        return 0;
    for (int i = 0; i < events->numEvents; ++i)
    {
        const VstEvent* event = events->events[i];
        if (!event || event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        // The high half of the status byte is the kind of message, the low half the channel: 0x93
        // is a note-on on channel 3, counted from 0.
        const std::uint8_t status = midi->midiData[0] & 0xF0;
        const std::int16_t channel = midi->midiData[0] & 0x0F;
        const std::uint8_t data1 = midi->midiData[1] & 0x7F;
        const std::uint8_t data2 = midi->midiData[2] & 0x7F;
        if (status == 0x90 || status == 0x80)
        {
            Vst::Event note{};
            note.busIndex = 0;
            note.sampleOffset = std::max(event->deltaFrames, 0);
            // A note-on with velocity 0 is a note-off in MIDI, so it takes the other branch.
            if (status == 0x90 && data2 > 0)
            {
                note.type = Vst::Event::kNoteOnEvent;
                // Velocity 100 becomes 100 / 127, about 0.787. The final -1 says that the note has
                // no id, so a note-off is matched by channel and pitch.
                note.noteOn = {channel, data1, 0.f, static_cast<float>(data2) / 127.f, 0, -1};
            }
            else
            {
                note.type = Vst::Event::kNoteOffEvent;
                note.noteOff = {channel, data1, static_cast<float>(data2) / 127.f, -1, 0.f};
            }
            mEvents.addEvent(note);
            continue;
        }
        // Stays -1 for kinds that drive no parameter here, such as program change, and the event
        // is then skipped.
        std::int32_t controller = -1;
        float value = 0.f;
        if (status == 0xB0)
        {
            controller = data1;
            value = static_cast<float>(data2) / 127.f;
        }
        else if (status == 0xD0)
        {
            controller = Vst::kAfterTouch;
            value = static_cast<float>(data1) / 127.f;
        }
        else if (status == 0xE0)
        {
            controller = Vst::kPitchBend;
            // Joins two 7-bit halves, low one first: the centre position, 0 and 64, gives 8192 /
            // 16383, just above 0.5, and the top, 127 and 127, gives exactly 1.
            value = static_cast<float>(data1 | (data2 << 7)) / 16383.f;
        }
        if (controller < 0)
            continue;
        const std::int32_t index = mMidiIndex[static_cast<std::size_t>(channel)][static_cast<std::size_t>(controller)].load(
            std::memory_order_relaxed);
        if (index < 0 || mMidiPointCount >= static_cast<std::int32_t>(mMidiPoints.size()))
            continue;
        // Kept apart from QueueForBlock because that queue carries no offset, and the position in
        // the block would be lost. The block length is not known yet, so just the lower end is
        // limited here.
        mMidiPoints[static_cast<std::size_t>(mMidiPointCount++)] = {index, std::max(event->deltaFrames, 0), value};
        // Lets the host's GetParameter and, through the dirty flags, the controller follow the
        // MIDI movement.
        mValues[static_cast<std::size_t>(index)].store(value, std::memory_order_relaxed);
        mDirty[static_cast<std::size_t>(index)].store(true, std::memory_order_release);
        mAnyDirty.store(true, std::memory_order_release);
    }
    return 1;
}

void Vst2Wrapper::ProcessReplacing(float** inputs, float** outputs, std::int32_t frames)
{
    // Some hosts send empty blocks; waiting changes and events stay for the next real one.
    if (frames <= 0 || !mProcessor)
        return;
    if (!mActive)
    {
        // A block before the host resumed the effect: silence, the VST3 object is not set up yet.
        for (std::int32_t c = 0; outputs && c < mEffect.numOutputs; ++c)
            if (outputs[c])
                std::fill(outputs[c], outputs[c] + frames, 0.f);
        return;
    }
    // Cleared at the start because the tables are filled within this call. mEvents is filled
    // before it, by ProcessEvents, and is therefore emptied at the end.
    mChanges.Clear();
    Pending pending{};
    // These come before the MIDI points because they all lie at offset 0 and a queue expects
    // rising offsets. The other way round, a host value would overwrite a MIDI point at, say,
    // offset 64 instead of standing before it.
    while (mPending.pop(pending))
        mChanges.Add(mParams[static_cast<std::size_t>(pending.index)].id, 0, pending.value);
    for (std::int32_t i = 0; i < mMidiPointCount; ++i)
    {
        const MidiPoint& point = mMidiPoints[static_cast<std::size_t>(i)];
        // An offset past the block is pulled to its last sample: 600 in a block of 512 becomes
        // 511.
        mChanges.Add(mParams[static_cast<std::size_t>(point.index)].id, std::min(point.offset, frames - 1), point.value);
    }
    mMidiPointCount = 0;

    // Walks along the host's flat row of channels and gives each bus its slice without copying:
    // with a stereo and a mono input, bus 0 starts at inputs + 0 and bus 1 at inputs + 2.
    std::int32_t channel = 0;
    for (std::int32_t bus = 0; bus < mInputBusCount; ++bus)
    {
        Vst::AudioBusBuffers& buffers = mInputBuffers[static_cast<std::size_t>(bus)];
        buffers.numChannels = mInputChannels[static_cast<std::size_t>(bus)];
        buffers.silenceFlags = 0;
        buffers.channelBuffers32 = inputs ? inputs + channel : nullptr;
        channel += buffers.numChannels;
    }
    channel = 0;
    for (std::int32_t bus = 0; bus < mOutputBusCount; ++bus)
    {
        Vst::AudioBusBuffers& buffers = mOutputBuffers[static_cast<std::size_t>(bus)];
        buffers.numChannels = mOutputChannels[static_cast<std::size_t>(bus)];
        buffers.silenceFlags = 0;
        buffers.channelBuffers32 = outputs ? outputs + channel : nullptr;
        channel += buffers.numChannels;
    }
    FillProcessContext();

    // No output queues are given, so the processor has no way to send parameters or events back
    // from here.
    Vst::ProcessData data{};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = frames;
    data.numInputs = mInputBusCount;
    data.numOutputs = mOutputBusCount;
    data.inputs = mInputBusCount ? mInputBuffers.data() : nullptr;
    data.outputs = mOutputBusCount ? mOutputBuffers.data() : nullptr;
    data.inputParameterChanges = &mChanges;
    data.inputEvents = &mEvents;
    data.processContext = &mProcessContext;
    mProcessor->process(data);
    mEvents.Clear();
}

// --- Speakers.

VstIntPtr Vst2Wrapper::SetSpeakerArrangement(const VstSpeakerArrangement* in, const VstSpeakerArrangement* out)
{
    // Answers the channel count wanted for one direction: null keeps the current one, mono and
    // stereo are recognized by type or count, and anything larger gives -1, which refuses the
    // request.
    const auto channels = [](const VstSpeakerArrangement* arrangement, std::int32_t current) {
        if (!arrangement)
            return current;
        if (arrangement->type == kSpeakerArrMono || arrangement->numChannels == 1)
            return 1;
        if (arrangement->type == kSpeakerArrStereo || arrangement->numChannels == 2)
            return 2;
        return -1;
    };
    const std::int32_t inChannels = channels(in, mInputChannels[0]);
    const std::int32_t outChannels = channels(out, mOutputChannels[0]);
    // VST3 allows new bus arrangements while the component is inactive, so a running effect
    // answers 0 and the host has to suspend it first.
    if (inChannels < 0 || outChannels < 0 || mActive)
        return 0;
    std::array<Vst::SpeakerArrangement, kMaxBuses> ins{}, outs{};
    // The request concerns the first bus; the others are proposed again as they are, since VST3
    // takes all buses in one call.
    for (std::int32_t i = 0; i < mInputBusCount; ++i)
        ins[static_cast<std::size_t>(i)] = ArrangementOf(i == 0 ? inChannels : mInputChannels[static_cast<std::size_t>(i)]);
    for (std::int32_t i = 0; i < mOutputBusCount; ++i)
        outs[static_cast<std::size_t>(i)] = ArrangementOf(i == 0 ? outChannels : mOutputChannels[static_cast<std::size_t>(i)]);
    if (mProcessor->setBusArrangements(ins.data(), mInputBusCount, outs.data(), mOutputBusCount) != kResultOk)
        return 0;
    // Updates the channel counts of the effect and the buses; with the old ones ProcessReplacing
    // would slice the host's buffers wrongly.
    LayOutBuses();
    return 1;
}

// --- Editor: the VST3 view embedded into the host's X11 window.

VstIntPtr Vst2Wrapper::OpenEditor(void* window)
{
    // One view at a time: a second open is refused until CloseEditor.
    if (!(GetEffectFlags(mEffect) & effFlagsHasEditor) || mView || !window)
        return 0;
    IPlugView* view = mController->createView(Vst::ViewType::kEditor);
    if (!view)
        return 0;
    if (view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue)
    {
        view->release();
        return 0;
    }
    mView = view;
    // Made at the first opening and kept for later ones.
    if (!mFrame)
        mFrame = std::make_unique<EditorFrame>(*this);
    {
        // Remembers the opening thread as the one on which the host may be called, and drops a
        // size request left from an earlier view. This precedes setFrame, because resizeView is
        // refused for any view but mFramedView.
        const std::lock_guard<std::mutex> lock(mResizeMutex);
        mEditorThread = std::this_thread::get_id();
        mFramedView = view;
        mPendingResize.reset();
    }
    // The frame first, as VST3 hosts do: the view may ask for its size while it attaches.
    view->setFrame(mFrame.get());
    if (view->attached(window, kPlatformTypeX11EmbedWindowID) != kResultOk)
    {
        // The view never attached, so it is let go without the removed call that CloseEditor
        // makes.
        ReleaseView();
        return 0;
    }
    return 1;
}

void Vst2Wrapper::CloseEditor()
{
    if (!mView)
        return;
    mView->removed();
    ReleaseView();
}

void Vst2Wrapper::ReleaseView()
{
    {
        // Done first, so that a resize arriving from another thread is refused from here on.
        const std::lock_guard<std::mutex> lock(mResizeMutex);
        mFramedView = nullptr;
        mPendingResize.reset();
    }
    // Outside the lock: the view may call back into ResizeEditor, which takes the same mutex.
    mView->setFrame(nullptr);
    mView->release();
    mView = nullptr;
}

// Takes a size request from the view on any thread. On the editor's thread the host is asked at
// once; elsewhere the size is parked for DeliverPendingResize.
tresult Vst2Wrapper::ResizeEditor(IPlugView* view, const ViewRect& size)
{
    if (!view || size.getWidth() <= 0 || size.getHeight() <= 0)
        return kInvalidArgument;
    {
        const std::lock_guard<std::mutex> lock(mResizeMutex);
        if (view != mFramedView)
            return kInvalidArgument;
        if (std::this_thread::get_id() != mEditorThread)
        {
            // The newest size replaces an older one still waiting. kResultOk here means accepted
            // for later: the host has not been asked yet and can still refuse.
            mPendingResize = size;
            return kResultOk;
        }
    }
    // The lock is already released, because the host or the view's onSize may lead straight back
    // into ResizeEditor.
    return SizeHostWindow(size) ? kResultOk : kResultFalse;
}

void Vst2Wrapper::DeliverPendingResize()
{
    std::optional<ViewRect> size;
    {
        const std::lock_guard<std::mutex> lock(mResizeMutex);
        // On any other thread the request stays parked.
        if (std::this_thread::get_id() != mEditorThread)
            return;
        // Takes the request and leaves the slot empty in one step, so each one is delivered once.
        size.swap(mPendingResize);
    }
    if (size && mView)
        SizeHostWindow(*size);
}

bool Vst2Wrapper::SizeHostWindow(const ViewRect& size)
{
    // The width travels as the index and the height as the value. An answer of 0 means refused,
    // and the view then keeps its size.
    if (CallHost<audioMasterSizeWindow>(mHost, &mEffect, size.getWidth(), size.getHeight()) == 0)
        return false;
    // As a VST3 host does once its window has the new size.
    ViewRect given = size;
    mView->onSize(&given);
    return true;
}

VstIntPtr Vst2Wrapper::GetEditorRect(void** rect)
{
    if (!rect || !(GetEffectFlags(mEffect) & effFlagsHasEditor))
        return 0;
    // Hosts ask for the size before they open the editor: a view made for the question answers it then.
    ViewRect size{};
    IPlugView* view = mView ? mView : mController->createView(Vst::ViewType::kEditor);
    if (!view)
        return 0;
    const bool sized = view->getSize(&size) == kResultOk;
    // A view made just for the question goes again at once; the open one is kept.
    if (view != mView)
        view->release();
    if (!sized)
        return 0;
    // The host receives a pointer to this member, so the rectangle must outlive the call. The
    // order is top, left, bottom, right.
    mEditorRect = ERect{static_cast<short>(size.top), static_cast<short>(size.left), static_cast<short>(size.bottom),
                        static_cast<short>(size.right)};
    *rect = &mEditorRect;
    return 1;
}

// --- Hooks' defaults.

void Vst2Wrapper::GetParameterLabel(std::int32_t index, char* label)
{
    // An index out of range thus gives an empty text instead of whatever the buffer held.
    label[0] = '\0';
    if (index >= 0 && index < GetParameterCount())
        CopyText(label, mParams[static_cast<std::size_t>(index)].units, kVstMaxParamStrLen);
}

VstIntPtr Vst2Wrapper::VendorSpecific(std::int32_t index, VstIntPtr value, void* ptr, float)
{
    if ((index == kClassIdRequest || index == kClassIdRequestAlt) && value == kClassIdRequestValue && ptr)
    {
        // Copies the 16 bytes of the class id, so the host's buffer must have room for them.
        std::memcpy(ptr, mClassId, sizeof(TUID));
        return 1;
    }
    return 0; // the mouse wheel (kMouseWheelRequest) and every other request
}

// --- The dispatcher.

VstIntPtr Vst2Wrapper::Dispatch(int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    // Names and display texts are cut to what hosts' buffers hold (24 bytes with the final zero).
    constexpr std::size_t kNameChars = 23;
    switch (opcode)
    {
        // The VST3 objects already exist by now; the MIDI table is just read again.
        VST2_CASE(effOpen) :
            RefreshMidiAssignments();
            return 0;
        VST2_CASE(effClose) :
        {
            Close();
            // The AEffect is a member, so it goes with the wrapper: nothing after this line may
            // touch a member, and the host may not use the effect again. The wrapper must have
            // been made with new.
            delete this;
            return 0;
        }
        VST2_CASE(effSetProgram) : SetProgram(static_cast<std::int32_t>(value)); return 0;
        VST2_CASE(effGetProgram) : return mCurrentProgram;
        VST2_CASE(effSetProgramName) : return 0;
        VST2_CASE(effGetProgramName) : return GetProgramName(mCurrentProgram, static_cast<char*>(ptr)) ? 1 : 0;
        VST2_CASE(effGetProgramNameIndexed) : return GetProgramName(index, static_cast<char*>(ptr)) ? 1 : 0;
        VST2_CASE(effGetParamLabel) :
            if (!ptr)
                return 0;
            GetParameterLabel(index, static_cast<char*>(ptr));
            return 0;
        VST2_CASE(effGetParamDisplay) :
        {
            if (!ptr)
                return 0;
            // Emptied first, so that a bad index or a failed conversion leaves a valid empty
            // string.
            static_cast<char*>(ptr)[0] = '\0';
            if (index < 0 || index >= GetParameterCount())
                return 0;
            Vst::String128 text{};
            if (mController->getParamStringByValue(mParams[static_cast<std::size_t>(index)].id, GetParameter(index), text) ==
                kResultOk)
                CopyText(static_cast<char*>(ptr), ToUtf8(text), kNameChars);
            return 0;
        }
        VST2_CASE(effGetParamName) :
            if (!ptr)
                return 0;
            static_cast<char*>(ptr)[0] = '\0';
            if (index >= 0 && index < GetParameterCount())
                CopyText(static_cast<char*>(ptr), mParams[static_cast<std::size_t>(index)].title, kNameChars);
            return 0;
        // Values that are not positive are ignored. A new rate reaches the processor at the next
        // Resume, as a new block size does.
        VST2_CASE(effSetSampleRate) : mSampleRate = opt > 0.f ? opt : mSampleRate; return 0;
        VST2_CASE(effSetBlockSize) : mBlockSize = value > 0 ? static_cast<std::int32_t>(value) : mBlockSize; return 0;
        VST2_CASE(effMainsChanged) :
            if (value)
                Resume();
            else
                Suspend();
            return 0;
        VST2_CASE(effEditGetRect) : return GetEditorRect(static_cast<void**>(ptr));
        VST2_CASE(effEditOpen) : return OpenEditor(ptr);
        VST2_CASE(effEditClose) : CloseEditor(); return 0;
        // Nothing to pump: the module's own message thread runs the view. A size the view asked for
        // meanwhile reaches the host here, on its own thread.
        VST2_CASE(effEditIdle) :
            if (mView)
                DeliverPendingResize();
            return 0;
        VST2_CASE(effIdentify) : return kIdentifyAnswer;
        // The index, by which a host tells a bank from a single program, is not looked at: both
        // get the whole state.
        VST2_CASE(effGetChunk) : return GetChunk(static_cast<void**>(ptr));
        VST2_CASE(effSetChunk) : return SetChunk(ptr, value);
        VST2_CASE(effProcessEvents) : return ProcessEvents(static_cast<const VstEvents*>(ptr));
        VST2_CASE(effCanBeAutomated) :
            return index >= 0 && index < GetParameterCount() &&
                   (mParams[static_cast<std::size_t>(index)].flags & Vst::ParameterInfo::kCanAutomate);
        VST2_CASE(effString2Parameter) :
        {
            if (!ptr || index < 0 || index >= GetParameterCount())
                return 0;
            Vst::String128 text{};
            UString(text, 128).fromAscii(static_cast<const char*>(ptr));
            Vst::ParamValue normalized = 0.0;
            if (mController->getParamValueByString(mParams[static_cast<std::size_t>(index)].id, text, normalized) != kResultOk)
                return 0;
            // Goes the same way as a host change, so the processor and the controller both learn
            // of it.
            SetParameter(index, static_cast<float>(normalized));
            return 1;
        }
        VST2_CASE(effGetInputProperties) :
        VST2_CASE(effGetOutputProperties) :
        {
            const bool input = opcode == effGetInputProperties;
            const std::int32_t count = input ? mEffect.numInputs : mEffect.numOutputs;
            if (!ptr || index < 0 || index >= count)
                return 0;
            auto* properties = static_cast<VstPinProperties*>(ptr);
            // Zeroes the fields that are not filled below, the flags among them.
            std::memset(properties, 0, sizeof(VstPinProperties));
            // Pins are counted from 1 in the text: index 0 of the inputs is "In 1".
            const std::string label = std::string(input ? "In " : "Out ") + std::to_string(index + 1);
            CopyText(properties->label, label, sizeof(properties->label) - 1);
            CopyText(properties->shortLabel, label, sizeof(properties->shortLabel) - 1);
            properties->arrangementType = count == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
            return 1;
        }
        VST2_CASE(effGetPlugCategory) : return kPlugCategEffect;
        // VST2 packs two pointers into the call: the input arrangement in value, the output one in
        // ptr.
        VST2_CASE(effSetSpeakerArrangement) :
            return SetSpeakerArrangement(reinterpret_cast<const VstSpeakerArrangement*>(value),
                                         static_cast<const VstSpeakerArrangement*>(ptr));
        VST2_CASE(effGetSpeakerArrangement) :
        {
            if (!ptr || !value)
                return 0;
            // Room for one arrangement and two further speaker entries; input and output lie one
            // after the other in a single buffer.
            const std::size_t each = sizeof(VstSpeakerArrangement) + 2 * sizeof(VstSpeakerProperties);
            // Sized before the pointers are taken, since growing the vector later would move it.
            // The host reads from this member, so the answer lasts until the next such request.
            mArrangementStorage.assign(2 * each, 0);
            auto* in = reinterpret_cast<VstSpeakerArrangement*>(mArrangementStorage.data());
            auto* out = reinterpret_cast<VstSpeakerArrangement*>(mArrangementStorage.data() + each);
            // Reports at most two channels, the most the space above is meant for, even when
            // several buses add up to more.
            in->numChannels = std::min(mEffect.numInputs, 2);
            in->type = in->numChannels == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
            out->numChannels = std::min(mEffect.numOutputs, 2);
            out->type = out->numChannels == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
            *reinterpret_cast<VstSpeakerArrangement**>(value) = in;
            *static_cast<VstSpeakerArrangement**>(ptr) = out;
            return 1;
        }
        VST2_CASE(effGetEffectName) :
        VST2_CASE(effGetProductString) :
        VST2_CASE(effGetVendorString) :
        {
            if (!ptr)
                return 0;
            CopyText(static_cast<char*>(ptr), opcode == effGetVendorString ? mVendorName : mEffectName, 63);
            return 1;
        }
        VST2_CASE(effGetVendorVersion) : return mEffect.version;
        VST2_CASE(effVendorSpecific) : return VendorSpecific(index, value, ptr, opt);
        VST2_CASE(effCanDo) :
        {
            if (!ptr)
                return 0;
            const char* text = static_cast<const char*>(ptr);
            // Other questions get 0, which in VST2 means "don't know" rather than a firm no.
            for (const char* yes : {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo"})
                if (std::strcmp(text, yes) == 0)
                    return 1;
            return 0;
        }
        VST2_CASE(effGetVstVersion) : return kVstVersionAnswer;
        VST2_CASE(effStartProcess) :
            if (mActive && !mProcessing)
            {
                mProcessor->setProcessing(true);
                mProcessing = true;
            }
            return 0;
        VST2_CASE(effStopProcess) :
            if (mProcessing)
            {
                mProcessor->setProcessing(false);
                mProcessing = false;
            }
            return 0;
        VST2_CASE(effSetTotalSampleToProcess) : return value;
        VST2_CASE(effSetProcessPrecision) : return value == kVstProcessPrecision32 ? 1 : 0;
        default:
            return 0;
    }
}

} // namespace Vst2
} // namespace Velquin
