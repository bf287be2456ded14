/*
 * Builds a lamp from its XML node and paints it from the current value of its parameter. Create
 * decides between image and disc by storing an image under kImageKey or leaving it out, and Draw
 * asks for that image again on each paint. UpdateViewFromModel keeps no value; it marks that one
 * has arrived and requests a repaint, and Draw then reads the value from the controller.
 */
#include "jucevelquinlib/src/widgets/Led.h"

#include "basictools/CException.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

Led* Led::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    // The node's own attribute only: a predefined style's image does not count.
    const XmlAttribute* imageAttribute = node->first_attribute("image");
    const std::string image =
        imageAttribute != nullptr
            ? ApplyStringAliases(std::string(imageAttribute->value(), imageAttribute->value_size()),
                                 context.mStringConstants)
            : std::string();
    auto led = std::make_unique<Led>(name, context.mBuilder, parameters.id);
    // An absent or empty "image" skips this test and gives the disc. The unique_ptr frees the lamp
    // when the throw leaves the function.
    if (!image.empty() && !led->AddImage(kImageKey, image, true))
        throw CException("Can't find image " + image + " for Led " + name, "Velquin::JuceVelquinLib::Led::Create",
                         __LINE__);
    return led.release();
}

Led::Led(const std::string& name, IParameterControllerGenerator* generator, std::int32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
}

void Led::UpdateViewFromModel(std::int32_t)
{
    mValueReceived = true;
    repaint();
}

void Led::Draw(juce::Graphics& g)
{
    if (!mValueReceived)
        return;
    const float v = GetParameterController(-1)->GetValue();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const juce::Image image = GetImage(kImageKey);
    if (image.isValid())
    {
        SmartComponent::Draw(g);
        g.setOpacity(std::min(v, 1.0f));
        g.drawImage(image, 0, 0, getWidth(), getHeight(), 0, 0, image.getWidth(), image.getHeight());
        return;
    }
    g.setColour(mBackgroundColour);
    g.fillEllipse(0.0f, 0.0f, w, h);
    std::uint8_t alpha = 0;
    // Values of 1 and above are cut off first, as their product could pass what eight bits hold.
    // In between, 0.5 gives 127.998 and so alpha 127; zero and below stay fully transparent.
    if (v >= 1.0f)
        alpha = 255;
    else if (v > 0.0f)
        alpha = static_cast<std::uint8_t>(std::trunc(v * 255.996f));
    g.setColour(GetForegroundFill().withAlpha(alpha));
    // Both insets follow the width, also vertically.
    g.fillEllipse(0.15f * w, 0.15f * w, w - 0.3f * w, h - 0.3f * w);
}

} // namespace Velquin::JuceVelquinLib
