#include "MeterHelper.h"
