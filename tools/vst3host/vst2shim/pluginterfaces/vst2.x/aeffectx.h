#pragma once
// JUCE's VST2 hosting reads the VST2 interface under this name; ours is fst's (see aeffect.h).
#include "aeffect.h"
