#pragma once
// The animated actions' clock: the high-resolution counter in nanoseconds (whole seconds × 10^9 plus the
// remainder × 10^9 / frequency). Tests put a clock of their own in its place and step it.
// Thread: message.
#include <cstdint>
#include <functional>

namespace Velquin::JuceVelquinLib::ActionClock {

std::int64_t NowNanoseconds();

// Replaces the counter; an empty function restores it.
void SetSourceForTests(std::function<std::int64_t()> source);

} // namespace Velquin::JuceVelquinLib::ActionClock
