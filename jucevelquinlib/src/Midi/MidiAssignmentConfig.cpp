/*
 * Stores which MIDI controller drives which parameter, in forward maps keyed by controller number
 * plus channel and a reverse map keyed by parameter. The assigning methods first drop the
 * parameter's previous controller through the reverse map, then write the new link in both
 * directions. Range ends are kept as small integer steps, and the CC getters turn them back into
 * floats. Range, relative and takeover setters act on an existing entry, so an assignment has to
 * come before them.
 */
#include "jucevelquinlib/src/Midi/MidiAssignmentConfig.h"

#include "basictools/Log.h"
#include "basictools/Params/ParamIds.h"

#include <utf8cpp/utf8.h>

#include <cmath>
#include <cstring>
#include <iterator>

namespace Velquin {
namespace JuceVelquinLib {

const char* const kTakeoverNoneName = "none";
const char* const kTakeoverHookName = "hook";
const char* const kTakeoverScaleName = "scale";
const char* const kTakeoverLegacyRelativeName = "legacy_relative";
const char* const kTakeoverKnobName = "knob";
const char* const kTakeoverGlobalName = "global";

// Controller indices number the host's "MIDI CC helper " parameters one to one.
static_assert(MidiAssignmentConfig::kNbAssignableControllers == static_cast<std::int32_t>(kNbMidiCCHelpers));

namespace {

// The order must follow the TakeoverMode values, because the lookups below use the array index and
// the enum value interchangeably.
const char* const kTakeoverNames[] = {kTakeoverNoneName, kTakeoverHookName, kTakeoverScaleName,
                                      kTakeoverLegacyRelativeName, kTakeoverKnobName, kTakeoverGlobalName};
constexpr std::int32_t kNbTakeoverNames = static_cast<std::int32_t>(sizeof(kTakeoverNames) / sizeof(kTakeoverNames[0]));


// Half away from zero; NaN and values outside 0..1 are held to the range so the step always fits.
std::int32_t RoundedStep(float x, std::int32_t steps)
{
    // Written as a negated comparison so that NaN, for which x > 0 is false, leaves here too
    // instead of reaching lround.
    if (!(x > 0.0f))
        return 0;
    // Large values and infinity stop here, so the product below stays under steps + 1 and fits the
    // callers' narrow types.
    if (x >= 1.0f)
        return steps;
    // With 127 steps, 0.5 gives 63.5 and rounds to 64; with 16383 steps it gives 8191.5 and rounds
    // to 8192.
    return static_cast<std::int32_t>(std::lround(static_cast<double>(x) * steps));
}

} // namespace

bool TakeoverModeFromName(const std::string& name, TakeoverMode& mode)
{
    for (std::int32_t i = 0; i < kNbTakeoverNames; ++i)
        if (name == kTakeoverNames[i])
        {
            // The index is the mode's value: "scale" matches at index 2, which is eTakeoverScale.
            mode = static_cast<TakeoverMode>(i);
            return true;
        }
    return false;
}

const char* TakeoverModeName(TakeoverMode mode)
{
    // The enum has a fixed 32-bit base, so a variable can hold values without a name. The empty
    // result lets the file writer leave the attribute out.
    if (mode < 0 || mode >= kNbTakeoverNames)
        return "";
    return kTakeoverNames[mode];
}

MidiAssignmentConfig::MidiAssignmentConfig()
{
    // mName has no initialiser of its own, and GetName needs a terminating zero from the start.
    std::memset(mName, 0, sizeof(mName));
}

MidiAssignmentConfig::MidiAssignmentConfig(const std::string& name) : MidiAssignmentConfig()
{
    SetName(name);
}

std::string MidiAssignmentConfig::GetName() const
{
    // The length is bounded by the array, so a public mName filled to its last byte without a zero
    // is still read within its 128 bytes.
    return std::string(mName, strnlen(mName, sizeof(mName)));
}

std::string MidiAssignmentConfig::CutName(const std::string& name)
{
    // Names are UTF-8 and end up in written files: invalid bytes are replaced and the cut never splits a
    // character.
    std::string text;
    // Replacement can lengthen the text, since one bad byte may become a three-byte replacement
    // character; the length is therefore measured afterwards.
    if (utf8::is_valid(name.begin(), name.end()))
        text = name;
    else
        utf8::replace_invalid(name.begin(), name.end(), std::back_inserter(text));
    std::size_t size = text.size();
    if (size > static_cast<std::size_t>(kNameSize - 1))
    {
        size = kNameSize - 1;
        // text[size] is the first byte to be dropped. If it is a continuation byte, the cut moves
        // back to the character's lead byte: a two-byte character at 126 and 127 is dropped whole,
        // leaving 126 bytes.
        while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
            --size;
    }
    text.resize(size);
    return text;
}

void MidiAssignmentConfig::SetName(const std::string& name)
{
    const std::string text = CutName(name);
    // Clearing the whole array removes the tail of a longer old name. CutName returns at most 127
    // bytes, so the last byte stays zero.
    std::memset(mName, 0, sizeof(mName));
    std::memcpy(mName, text.data(), text.size());
}

std::int32_t MidiAssignmentConfig::GetControllerIndex(std::int32_t inMidiCC, std::int32_t channel)
{
    // Compared unsigned so that negative numbers fail the first two checks as well.
    if (static_cast<std::uint32_t>(inMidiCC) >= static_cast<std::uint32_t>(kNbControllersPerChannel))
    {
        CLog::LogAssertFailure(LogChannel::kInternal, "inMidiCC < MidiAssignmentConfig::kNbControllersPerChannel", __FILE__,
                               __LINE__, "out of range CC");
        return kInvalidControllerIndex;
    }
    if (static_cast<std::uint32_t>(channel) >= static_cast<std::uint32_t>(kNbChannels))
    {
        CLog::LogAssertFailure(LogChannel::kInternal, "channel < MidiAssignmentConfig::kNbChannels", __FILE__, __LINE__,
                               "out of range channel");
        return kInvalidControllerIndex;
    }
    // CC 7 on channel 2 gives 7 + 2 * 130 = 267; the highest pair, 129 on channel 15, gives 2079.
    const std::int32_t result = inMidiCC + channel * kNbControllersPerChannel;
    if (!(result >= 0 && result < kNbAssignableControllers))
    {
        CLog::LogAssertFailure(LogChannel::kInternal,
                               "result >= 0 && result<MidiAssignmentConfig::kNbAssignableControllers", __FILE__,
                               __LINE__, "out of range controller index");
        return kInvalidControllerIndex;
    }
    return result;
}

std::uint32_t MidiAssignmentConfig::CCKey(std::int32_t cc, std::int32_t channel)
{
    // Without a range check, different pairs can share a key: cc 130 on channel 0 and cc 0 on
    // channel 1 both give 130. Code that stores entries must check the numbers first.
    return static_cast<std::uint32_t>(cc) + static_cast<std::uint32_t>(channel) * kNbControllersPerChannel;
}

std::uint32_t MidiAssignmentConfig::RPNKey(std::int32_t number, std::int32_t channel)
{
    // For numbers in range the channel lies above the low 14 bits, and the largest key is 262143,
    // which fits the signed mControllerKey.
    return static_cast<std::uint32_t>(number) + static_cast<std::uint32_t>(channel) * kRPNNumbersPerChannel;
}

std::uint8_t MidiAssignmentConfig::ToCCStep(float x)
{
    return static_cast<std::uint8_t>(RoundedStep(x, 127));
}

std::uint16_t MidiAssignmentConfig::ToRPNStep(float x)
{
    return static_cast<std::uint16_t>(RoundedStep(x, 16383));
}

const MidiAssignmentConfig::CCAssignment* MidiAssignmentConfig::FindCCAssignment(std::int32_t cc,
                                                                                 std::int32_t channel) const
{
    // The pointer refers to the map's own entry. Adding other entries leaves it valid, but erasing
    // this one or replacing the map does not.
    const auto it = mCCAssignments.find(CCKey(cc, channel));
    return it == mCCAssignments.end() ? nullptr : &it->second;
}

std::int32_t MidiAssignmentConfig::GetCCParamId(std::int32_t cc, std::int32_t channel) const
{
    const CCAssignment* a = FindCCAssignment(cc, channel);
    return a ? a->mParamId : -1;
}

float MidiAssignmentConfig::GetCCMin(std::int32_t cc, std::int32_t channel) const
{
    const CCAssignment* a = FindCCAssignment(cc, channel);
    // The result is the stored step, not the float once given: 0.5 was stored as 64 and comes back
    // as about 0.504.
    return a ? static_cast<float>(a->mMin) / 127.0f : 0.0f;
}

float MidiAssignmentConfig::GetCCMax(std::int32_t cc, std::int32_t channel) const
{
    const CCAssignment* a = FindCCAssignment(cc, channel);
    return a ? static_cast<float>(a->mMax) / 127.0f : 1.0f;
}

bool MidiAssignmentConfig::IsCCRelative(std::int32_t cc, std::int32_t channel) const
{
    const CCAssignment* a = FindCCAssignment(cc, channel);
    return a && a->mRelative == 1;
}

TakeoverMode MidiAssignmentConfig::GetCCTakeover(std::int32_t cc, std::int32_t channel) const
{
    const CCAssignment* a = FindCCAssignment(cc, channel);
    // eTakeoverGlobal is returned as it is; replacing it by the default mode is left to the
    // caller.
    return a ? a->mTakeover : eTakeoverNone;
}

const MidiAssignmentConfig::ControllerRef* MidiAssignmentConfig::FindParamController(std::int32_t paramId) const
{
    const auto it = mParamControllers.find(paramId);
    return it == mParamControllers.end() ? nullptr : &it->second;
}

void MidiAssignmentConfig::RemoveParamController(std::int32_t paramId)
{
    // A parameter has one controller: drop whatever it held before it gets a new one.
    ControllerRef& ref = mParamControllers[paramId];
    // The operator[] above creates an entry with key -1 for a parameter that had none. Both
    // callers fill it in straight afterwards.
    if (ref.mControllerKey == -1)
        return;
    // Copied because the removal below erases the very map entry that ref refers to.
    const std::int32_t key = ref.mControllerKey;
    // Division undoes the key: 267 gives cc 267 % 130 = 7 and channel 267 / 130 = 2.
    if (ref.mKind == eCC)
        RemoveCCAssignment(key % kNbControllersPerChannel, key / kNbControllersPerChannel);
    else
        RemoveRPNAssignment(key % kRPNNumbersPerChannel, key / kRPNNumbersPerChannel, ref.mKind == eNRPN);
}

void MidiAssignmentConfig::SetCCAssignment(std::int32_t cc, std::int32_t channel, std::int32_t paramId)
{
    // Must come first: the removal erases the parameter's reverse entry and would wipe out the new
    // link if it ran later.
    RemoveParamController(paramId);
    const std::uint32_t key = CCKey(cc, channel);
    mParamControllers[paramId] = ControllerRef{static_cast<std::int32_t>(key), eCC};
    CCAssignment& entry = mCCAssignments[key];
    entry.mParamId = paramId;
    entry.mRelative = 0;
    // Works because the entry now exists. An entry that was already there keeps its takeover mode,
    // whereas its range and relative flag are reset.
    SetCCMinMax(cc, channel, 0.0f, 1.0f);
}

void MidiAssignmentConfig::RemoveCCAssignment(std::int32_t cc, std::int32_t channel)
{
    const auto it = mCCAssignments.find(CCKey(cc, channel));
    if (it == mCCAssignments.end())
        return;
    // Read before the erase, which destroys the entry, since the reverse link is found by this id.
    const std::int32_t paramId = it->second.mParamId;
    mCCAssignments.erase(it);
    mParamControllers.erase(paramId);
}

void MidiAssignmentConfig::SetCCMinMax(std::int32_t cc, std::int32_t channel, float min, float max)
{
    const auto it = mCCAssignments.find(CCKey(cc, channel));
    if (it == mCCAssignments.end())
        return;
    // The ends are not ordered here, so a min above max is kept as an inverted range.
    it->second.mMin = ToCCStep(min);
    it->second.mMax = ToCCStep(max);
}

void MidiAssignmentConfig::SetCCRelative(std::int32_t cc, std::int32_t channel, bool relative)
{
    const auto it = mCCAssignments.find(CCKey(cc, channel));
    if (it != mCCAssignments.end())
        it->second.mRelative = relative ? 1 : 0;
}

void MidiAssignmentConfig::SetCCTakeover(std::int32_t cc, std::int32_t channel, TakeoverMode mode)
{
    const auto it = mCCAssignments.find(CCKey(cc, channel));
    if (it != mCCAssignments.end())
        it->second.mTakeover = mode;
}

void MidiAssignmentConfig::SetRPNAssignment(std::int32_t number, std::int32_t channel, std::int32_t paramId,
                                            bool sendByAction, bool isNRPN)
{
    RemoveParamController(paramId);
    const std::uint32_t key = RPNKey(number, channel);
    // The kind is recorded because an RPN and an NRPN of the same number and channel have the same
    // key in two separate maps.
    mParamControllers[paramId] = ControllerRef{static_cast<std::int32_t>(key), isNRPN ? eNRPN : eRPN};
    // A new entry starts with the full range; an existing one keeps its range until SetRPNMinMax
    // is called.
    RPNAssignment& entry = (isNRPN ? mNRPNAssignments : mRPNAssignments)[key];
    entry.mParamId = paramId;
    entry.mSendByAction = sendByAction;
}

void MidiAssignmentConfig::SetRPNMinMax(std::int32_t number, std::int32_t channel, float min, float max,
                                        bool isNRPN)
{
    RPNMap& map = isNRPN ? mNRPNAssignments : mRPNAssignments;
    const auto it = map.find(RPNKey(number, channel));
    if (it == map.end())
        return;
    it->second.mMin = ToRPNStep(min);
    it->second.mMax = ToRPNStep(max);
}

void MidiAssignmentConfig::RemoveRPNAssignment(std::int32_t number, std::int32_t channel, bool isNRPN)
{
    RPNMap& map = isNRPN ? mNRPNAssignments : mRPNAssignments;
    const auto it = map.find(RPNKey(number, channel));
    if (it == map.end())
        return;
    const std::int32_t paramId = it->second.mParamId;
    map.erase(it);
    mParamControllers.erase(paramId);
}

} // namespace JuceVelquinLib
} // namespace Velquin
