// The compositions of every type with the views "slider" and "softbar".
#include "jucevelquinlib/src/widgets/sliders/SliderTypes.h"
#include "jucevelquinlib/src/widgets/sliders/SliderViews.h"

namespace Velquin::JuceVelquinLib {

template SliderCreator FindNamedSliderType<ISlider>(const std::string&);
template SliderCreator FindNamedSliderType<SoftBar>(const std::string&);

} // namespace Velquin::JuceVelquinLib
