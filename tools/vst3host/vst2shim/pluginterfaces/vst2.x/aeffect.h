#pragma once
// JUCE's VST2 hosting reads the VST2 interface under this name; ours is fst's, shared with the plug-in.
// One change: fst declares the speakers of an arrangement as an open array, while JUCE allocates and
// fills an arrangement as a record with room for 8 speakers. The same layout with that room is given
// here under the name JUCE uses, so that JUCE's arrangements are as large as it writes them.
#define VstSpeakerArrangement fstOpenSpeakerArrangement
#include <pluginterfaces/fst/aeffect.h>
#undef VstSpeakerArrangement

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};
static_assert(offsetof(VstSpeakerArrangement, speakers) == offsetof(fstOpenSpeakerArrangement, speakers),
              "the same layout as fst's arrangement");
