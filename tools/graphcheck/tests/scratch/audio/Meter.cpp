// The forbidden include: the audio path reaching a GUI header.
#include "juce/Gui.h"
int MeterValue() { return GuiValue(); }
