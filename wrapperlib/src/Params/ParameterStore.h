#pragma once
// The value side of the parameter model: the rule every value passes before it is stored (kind and size
// against the descriptor, non-finite numbers refused, host values clamped to [0, 1], undo recorded only
// for what was accepted), storing and notifying by origin, the listener registrations and the codes of
// the GUI parameter controllers, the live parameter objects (ParameterModel.h), and the hop of values
// set off the message thread.
//
// The hop allocates nothing: a host value lands in an atomic slot of its parameter with a dirty flag
// (the last value wins, as the host already holds it); any other value small enough for a value's
// inline bytes waits in a fixed-size lock-free queue, in the order set. The message thread drains both.
// When the queue is full, or a data value is larger than the inline bytes, the hop answers false and
// the caller takes the slow road. The queue's cells lie in zero pages whose zero bytes are an empty
// cell, so an instance holds only the pages its values have passed through.
//
// Thread: Hop from any thread but the audio thread; everything else on the message thread (or the
// thread acting as it, PluginMessageThread.h).
#include "basictools/Params/IParamListener.h"
#include "basictools/Params/ParamValue.h"
#include "basictools/ZeroPages.h"
#include "wrapperlib/src/Params/ParameterModel.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace Velquin {
namespace WrapperLib {

class BaseParameter;
class InstrumentParamDescProxy;

// What the store asks of its owner.
class IParameterStorePort
{
public:
    virtual ~IParameterStorePort() = default;
    // The undo hook: an accepted value about to be set (the owner decides whether history records it).
    virtual void RecordUndo(std::int32_t origin, std::uint32_t id, const ParamValue& value) = 0;
    // A hopped value, back on the message thread: set it as if it had been set there.
    virtual void ApplyHoppedValue(std::int32_t origin, std::uint32_t id, const ParamValue& value) = 0;
    // Values wait: the message thread should drain soon. Called once until the next drain; any thread.
    virtual void RequestDrain() = 0;
};

class ParameterStore
{
public:
    // Values the queue holds at most; more wait on the slow road.
    static constexpr std::size_t kHopQueueCapacity = 4096;

    ParameterStore(const InstrumentParamDescProxy& descriptors, IParameterStorePort& port);
    ~ParameterStore();
    ParameterStore(const ParameterStore&) = delete;
    ParameterStore& operator=(const ParameterStore&) = delete;

    // --- The live parameters.
    ParameterModel& Model() { return mModel; }
    const ParameterModel& Model() const { return mModel; }

    // --- The value rule.
    // Checks the value against the parameter's descriptor and brings a host parameter's number into
    // [0, 1]; false (nothing recorded) for a value of the wrong kind, data too large for a fixed size,
    // or a number that is not finite. An accepted value goes through the undo hook before it returns.
    bool Admit(std::int32_t origin, std::uint32_t id, ParamValue& value);
    // Stores and notifies as the origin says (ParamOrigins.h).
    static void Store(BaseParameter& param, std::int32_t origin, const ParamValue& value);

    // --- Listeners.
    // Adds the listener to the parameter when it exists; answers the next GUI controller code (10, 12, ...).
    std::uint32_t RegisterListener(std::uint32_t id, IParamListener* listener);
    // False when no parameter has the id.
    bool UnregisterListener(std::uint32_t id, IParamListener* listener);
    std::uint32_t PeekNextGuiControllerCode() const { return mNextGuiControllerCode; }
    // Hands out the next GUI controller code without registering a listener.
    std::uint32_t TakeGuiControllerCode();

    // --- The hop.
    // Sizes the host values' slots (slot 0's host parameters, ids 0 .. count - 1). Thread: message, while
    // no host thread sets values (initialisation).
    void SetHostParameterCount(std::uint32_t count);
    // Leaves the value for the message thread; false when it must take the slow road.
    bool Hop(std::int32_t origin, std::uint32_t id, const ParamValue& value);
    // Applies every value that waits through the port. Answers how many were applied.
    std::size_t Drain();
    bool HasPending() const;

private:
    struct HoppedValue
    {
        std::int32_t mOrigin;
        std::uint32_t mId;
        std::uint8_t mIsFloat;
        std::uint8_t mSize;
        std::uint8_t mBytes[16];
    };
    static constexpr std::size_t kFlagBits = 32;
    static_assert((kHopQueueCapacity & (kHopQueueCapacity - 1)) == 0, "cells are found by masking");

    // A cell of the bounded queue (many producers, one consumer at a time). A cell's turn says whose it
    // is: stored as the turn minus the cell's index, so that a cell of zero bytes is free for the first
    // round of producers.
    struct HopCell
    {
        std::atomic<std::size_t> mTurn;
        HoppedValue mValue;
    };
    using HopCells = std::array<HopCell, kHopQueueCapacity>;

    bool PushHopped(const HoppedValue& hopped);
    bool PopHopped(HoppedValue& hopped);
    void Signal();

    const InstrumentParamDescProxy& mDescriptors;
    IParameterStorePort& mPort;
    ParameterModel mModel;
    std::uint32_t mNextGuiControllerCode;

    // Host values: one slot and one dirty bit per slot-0 host parameter.
    // In zero pages: an instance holds only the pages of the values a host thread set.
    ZeroPagesArray<std::atomic<float>> mHostValues;
    ZeroPagesArray<std::atomic<std::uint32_t>> mHostDirty;
    std::atomic<std::uint32_t> mHostCount{0};
    ZeroPagesPtr<HopCells> mCells;
    std::atomic<std::size_t> mPushPosition{0};
    std::atomic<std::size_t> mPopPosition{0};
    std::atomic<bool> mDrainRequested{false};
};

} // namespace WrapperLib
} // namespace Velquin
