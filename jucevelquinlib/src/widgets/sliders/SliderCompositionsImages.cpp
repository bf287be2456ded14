// The compositions of every type with the views "imageslider", "imagetextslider" and "textslider".
#include "jucevelquinlib/src/widgets/sliders/SliderTypes.h"
#include "jucevelquinlib/src/widgets/sliders/SliderViewsImage.h"
#include "jucevelquinlib/src/widgets/sliders/SliderViewsText.h"

namespace Velquin::JuceVelquinLib {

template SliderCreator FindNamedSliderType<ImageSlider>(const std::string&);
template SliderCreator FindNamedSliderType<ImageTextSlider>(const std::string&);
template SliderCreator FindNamedSliderType<TextSlider>(const std::string&);

} // namespace Velquin::JuceVelquinLib
