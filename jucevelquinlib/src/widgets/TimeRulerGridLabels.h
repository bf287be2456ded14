#pragma once
// The musical positions a tempo-synced ruler writes at its grid steps: bar, beat within the bar and
// subdivision of the beat, each counted from 1 and joined by ".". A bar holds four beats; the triplet form
// puts three steps where the plain form puts four (6, 12, 24 steps per bar instead of 8, 16, 32).
// Steps count from 0 at the start of bar 1; a step that carries no label gets an empty text.
// Thread: any (no state).
#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

// 8 steps per bar (6 with `triplet`): the bar, and the beat on even plain steps.
std::string MakeEighthGridLabel(std::int32_t step, bool triplet);
// 16 steps per bar (12 with `triplet`): every step, as bar, bar.beat or bar.beat.step.
std::string MakeSixteenthGridLabel(std::int32_t step, bool triplet);
// 32 steps per bar (24 with `triplet`): even steps, the last part counting pairs of steps.
std::string MakeThirtySecondGridLabel(std::int32_t step, bool triplet);

} // namespace Velquin::JuceVelquinLib
