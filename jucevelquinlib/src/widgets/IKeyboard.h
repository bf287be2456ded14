#pragma once
// What every on-screen keyboard answers: the velocity of a click at a height on a key. A note is no MIDI
// message here: each key drives a parameter of its own, velocity / 127 while held and 0 once released.
// Thread: message.
#include <cstdint>

namespace Velquin::JuceVelquinLib {

class IKeyboard
{
public:
    virtual ~IKeyboard() = default;
    // 1 ... 127 from y over the key's height; a black key (unless `plain`) reaches 127 at half its height.
    virtual std::int32_t GetVelocityFromPosition(bool blackKey, bool plain, std::int32_t y, std::int32_t height) = 0;

    // y / height (times 2 for a black key off the plain rule) held within 1/127 ... 1, times 127, truncated.
    // A key of no height counts as the top of the key.
    static std::int32_t VelocityFromRatio(float ratio);

    // The pitch classes 1, 3, 6, 8 and 10.
    static bool IsBlackNote(std::int32_t note);
};

// 1/127 in single precision: velocity to parameter value.
inline constexpr float kVelocityToValue = 0.007874016f;

} // namespace Velquin::JuceVelquinLib
