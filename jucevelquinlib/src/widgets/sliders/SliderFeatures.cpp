#include "jucevelquinlib/src/widgets/sliders/SliderFeatures.h"
