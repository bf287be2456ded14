// The forbidden include: the builder reaching a widget of a library on top of it.
#include "ui/widgets/Button.h"
int FactoryValue() { return ButtonValue(); }
