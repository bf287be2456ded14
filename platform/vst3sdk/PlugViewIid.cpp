// The SDK copy we build on declares IPlugView's interface id but defines it nowhere.
#include "pluginterfaces/gui/iplugview.h"

namespace Steinberg {
DEF_CLASS_IID(IPlugView)
}
