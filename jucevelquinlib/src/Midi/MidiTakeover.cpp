// Takeover: what an incoming controller value does to a parameter that may stand elsewhere.
#include "jucevelquinlib/src/Midi/IMidiAssignmentManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velquin {
namespace JuceVelquinLib {

namespace {

// Just under one 7-bit step (1/127), so a controller this near the parameter counts as having
// reached it.
constexpr float kCatchDistance = 1.0f / 128.0f;
// Floor for the larger steps of scale mode, so that a tiny controller movement still shifts the
// parameter.
constexpr float kMinScaleStep = 1.0f / 64.0f;

// Relative encoders of the old protocol: 1..63 step up from the centre, 65..127 step down, 0 and 64 stay.
float LegacyRelativeValue(float input)
{
    // An input of n/127 becomes n + n/127, which truncates back to n for n up to 126; 127/127
    // gives 128 and is held at 127 by the next test.
    const float scaled = input * 128.0f;
    std::int32_t v = 0;
    if (scaled >= 127.0f)
        v = 127;
    else if (scaled >= 1.0f)
        v = static_cast<std::int32_t>(scaled);
    // Step 1 gives 65/127 and step 63 gives 1.0; 0 lands on the centre, 64/127, like 64 itself.
    if (v <= 63)
        return static_cast<float>(v + 64) / 127.0f;
    if (v == 64)
        return 64.0f / 127.0f;
    // The step down is v - 64, taken from the centre: 65 gives 63/127 and 127 gives 1/127.
    return static_cast<float>(128 - v) / 127.0f;
}

// Stored floats are their bits XOR those of -1, the value a fresh state holds, so zero bytes read -1.
std::uint32_t ToStoredFloat(float value)
{
    std::uint32_t bits = 0;
    const float fresh = -1.0f;
    std::uint32_t freshBits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::memcpy(&freshBits, &fresh, sizeof freshBits);
    // XOR with the same bits undoes itself, so FromStoredFloat gets the value back bit for bit.
    // Both functions must use the same fresh value.
    return bits ^ freshBits;
}

float FromStoredFloat(std::uint32_t stored)
{
    const float fresh = -1.0f;
    std::uint32_t freshBits = 0;
    std::memcpy(&freshBits, &fresh, sizeof freshBits);
    const std::uint32_t bits = stored ^ freshBits;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float Limit01(float v)
{
    if (v > 1.0f)
        return 1.0f;
    // Written as a negated test so that NaN, which fails every comparison, also becomes 0.
    if (!(v > 0.0f))
        return 0.0f;
    return v;
}

} // namespace

void MidiConfigManager::SetDefaultTakeover(TakeoverMode mode)
{
    // "global" stands for this mode, so it can't be the mode itself.
    if (mode < eTakeoverNone || mode >= eTakeoverGlobal)
        mode = eTakeoverNone;
    mDefaultTakeover.store(mode, std::memory_order_relaxed);
}

// Only raises a counter and leaves the stored rows alone; TakeState notices the change the next
// time an entry is used. The counter belongs to the controller, so one call reaches its entries in
// all rows. An invalid controller is ignored.
void MidiConfigManager::ResetTakeover(std::int32_t cc, std::int32_t channel)
{
    const std::int32_t index = MidiAssignmentConfig::GetControllerIndex(cc, channel);
    if (index == MidiAssignmentConfig::kInvalidControllerIndex)
        return;
    mTakeover->mEntryResets[static_cast<std::size_t>(index)].fetch_add(1, std::memory_order_release);
}

void MidiConfigManager::ResetAllTakeover()
{
    mFullResets.fetch_add(1, std::memory_order_release);
}

MidiConfigManager::TakeoverState MidiConfigManager::Load(const StoredTakeover& stored)
{
    TakeoverState state;
    state.mLastInput = FromStoredFloat(stored.mLastInput);
    state.mLastOutput = FromStoredFloat(stored.mLastOutput);
    state.mCaught = stored.mCaught;
    return state;
}

void MidiConfigManager::Store(const TakeoverState& state, StoredTakeover& stored)
{
    stored.mLastInput = ToStoredFloat(state.mLastInput);
    stored.mLastOutput = ToStoredFloat(state.mLastOutput);
    stored.mCaught = state.mCaught;
}

// Returns the state to work with: a fresh one when either reset counter differs from the one this
// entry last saw, else the stored one. The counters seen are saved here, while the fresh state
// reaches the entry only through the caller's Store.
MidiConfigManager::TakeoverState MidiConfigManager::TakeState(StoredTakeover& stored, std::int32_t index)
{
    // A reset of everything is carried out entry by entry, when each is next used.
    const std::uint32_t entry = mTakeover->mEntryResets[static_cast<std::size_t>(index)].load(std::memory_order_acquire);
    const std::uint32_t full = mFullResets.load(std::memory_order_acquire);
    if (full != stored.mSeenFullResets || entry != stored.mSeenEntryResets)
    {
        stored.mSeenFullResets = full;
        stored.mSeenEntryResets = entry;
        return TakeoverState();
    }
    return Load(stored);
}

// Turns a controller input into a parameter value. On entry value must hold the parameter's
// present value; on return it holds the new one, or the same one when the result is false. A false
// result still records the input, so that the next message can be measured against it.
bool MidiConfigManager::ApplyTakeover(std::int32_t row, std::int32_t cc, std::int32_t channel, TakeoverMode mode,
                                      float input, float& value)
{
    // Resolved before any mode is tested, so a default of legacy relative takes the early return
    // below as well.
    if (mode == eTakeoverGlobal)
        mode = mDefaultTakeover.load(std::memory_order_relaxed);
    if (mode == eTakeoverLegacyRelative)
    {
        value = LegacyRelativeValue(input);
        return true;
    }
    // Callers pass valid controllers; anything else is dropped without touching (or logging from) the
    // real-time path.
    if (row < 0 || row >= kNbTakeoverRows || cc < 0 || cc >= MidiAssignmentConfig::kNbControllersPerChannel ||
        channel < 0 || channel >= MidiAssignmentConfig::kNbChannels)
        return false;

    // Must give the same index as GetControllerIndex, which ResetTakeover uses, or a reset would
    // reach another controller's entry.
    const std::int32_t index = cc + channel * MidiAssignmentConfig::kNbControllersPerChannel;
    StoredTakeover& stored = mTakeover->mRows[static_cast<std::size_t>(row)][static_cast<std::size_t>(index)];
    TakeoverState e = TakeState(stored, index);
    const float current = value;

    // Moved by something else since the controller last drove it: start over.
    if (e.mCaught && e.mLastOutput != current)
        e = TakeoverState();

    bool result = false;
    float out = current;
    if (mode == eTakeoverNone)
    {
        out = input;
        result = true;
    }
    else if (mode == eTakeoverKnob)
    {
        const std::int32_t speed = mKnobSpeed.load(std::memory_order_relaxed);
        if (mEndlessEncoders.load(std::memory_order_relaxed) && speed != 0)
        {
            // The first message only sets the reference, since a movement needs two. With a last
            // output of 0.5, a turn from 0.25 to 0.375 at speed 1 doubles 0.125 and gives 0.75;
            // speed 2 gives 1.0.
            if (e.mLastInput >= 0.0f)
            {
                float delta = input - e.mLastInput;
                if (speed == 1)
                    delta *= 2.0f;
                else if (speed == 2)
                    delta *= 4.0f;
                out = Limit01(e.mLastOutput + delta);
                result = true;
            }
        }
        else
        {
            out = input;
            result = true;
        }
    }
    else if (e.mCaught)
    {
        out = input;
        result = true;
    }
    else
    {
        const float diff = input - current;
        if (std::fabs(diff) <= kCatchDistance)
        {
            e.mCaught = 1;
            out = input;
            result = true;
        }
        else if (input == e.mLastInput)
        {
            // A repeated value is no movement. In scale mode it could otherwise still push the
            // parameter up by kMinScaleStep.
            result = false;
        }
        else if (mode == eTakeoverHook)
        {
            // Caught when the controller reached or crossed the parameter since its previous value.
            if (e.mLastInput >= 0.0f && (e.mLastInput - current) * diff <= 0.0f)
            {
                e.mCaught = 1;
                out = input;
                result = true;
            }
        }
        else if (mode == eTakeoverScale)
        {
            if (e.mLastInput >= 0.0f)
            {
                const float d = input - e.mLastInput;
                const float room = d > 0.0f ? 1.0f - current : current; // how far the parameter can go
                const float span = d > 0.0f ? 1.0f - input : input;     // how far the controller can
                float step = 0.0f;
                // The controller is at its end stop, 1 going up or 0 going down; this keeps the
                // divisions below from dividing by zero.
                if (span == 0.0f)
                    step = 0.0f;
                else if (room <= span)
                    step = room / span * d * 0.8f;
                else
                    step = std::copysign(std::max(std::fabs(d) * room / span, kMinScaleStep), d < 0.0f ? -1.0f : 1.0f);
                out = Limit01(current + step);
                result = true;
                // The step met or passed the controller, so both join at the input. Current 0.25
                // with the controller going from 0.5 to 0.75: room 0.75, span 0.25, step 0.75, out
                // 1.0, which lies beyond 0.75; the result is 0.75 and caught.
                if ((input - out) * diff <= 0.0f)
                {
                    e.mCaught = 1;
                    out = input;
                }
            }
        }
    }

    e.mLastOutput = result ? out : current;
    // Lets an endless encoder start from the controller's position, not the parameter's. It must
    // come before mLastInput is overwritten, as -1 there marks the first message.
    if (mode == eTakeoverKnob && mKnobFromController.load(std::memory_order_relaxed) && e.mLastInput == -1.0f)
        e.mLastOutput = input;
    e.mLastInput = input;
    Store(e, stored);
    value = result ? out : current;
    return result;
}

} // namespace JuceVelquinLib
} // namespace Velquin
