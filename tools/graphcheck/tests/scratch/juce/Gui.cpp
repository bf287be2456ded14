/*
 * Defines the function that Gui.h declares, returning the constant 2.
 */
#include "juce/Gui.h"
int GuiValue() { return 2; }
