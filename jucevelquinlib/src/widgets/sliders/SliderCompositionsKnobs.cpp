// The compositions of every type with the views "softknob", "softimageknob" and "slidingknob".
#include "jucevelquinlib/src/widgets/sliders/SliderTypes.h"
#include "jucevelquinlib/src/widgets/sliders/SliderViews.h"
#include "jucevelquinlib/src/widgets/sliders/SliderViewsKnobImage.h"

namespace Velquin::JuceVelquinLib {

template SliderCreator FindNamedSliderType<SoftKnob>(const std::string&);
template SliderCreator FindNamedSliderType<SoftImageKnob>(const std::string&);
template SliderCreator FindNamedSliderType<SlidingKnob>(const std::string&);

} // namespace Velquin::JuceVelquinLib
