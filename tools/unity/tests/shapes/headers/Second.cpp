#include "Held.h"

namespace shapes::inner {

// Alone this reads the constant of Held.h; batched after First.cpp, the one of shapes::inner.
static_assert(kTellHeld == 1);

} // namespace shapes::inner
