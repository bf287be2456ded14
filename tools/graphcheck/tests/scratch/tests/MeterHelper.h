#pragma once
// A test helper that pulls in a GUI module of JUCE.
#include <juce_gui_basics/juce_gui_basics.h>
