/*
 * Defines the function that Button.h declares, returning the constant 6.
 */
#include "ui/widgets/Button.h"
int ButtonValue() { return 6; }
