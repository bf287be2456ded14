#pragma once
// Small readers shared by the views' attribute reading: the element's predefined style and colour
// attributes with a fallback, and where the views' configuration errors say they come from.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <juce_graphics/juce_graphics.h>

namespace Velquin::JuceVelquinLib {

// The source file the views' configuration errors name.
inline constexpr char kSliderViewsSource[] = "jucevelquinlib/src/widgets/sliders/SliderViews";
// The largest float a view attribute may hold.
inline constexpr float kMaxFloatAttribute = 3.4028235e38f;

// The predefined style the element names, null without one; throws for a style that does not exist.
inline const XmlNode* ViewStyleNode(const XmlNode* node, const DeclarativeUI::XmlBuildContext& context)
{
    return DeclarativeUI::UIBuilderUtils::GetStyleNode(node->first_attribute(DeclarativeUI::kPredefinedStyleAttribute),
                                                       context.mPredefinedStyles, context.mStringConstants);
}

// The colour the element (or its style) gives, `fallback` when neither has the attribute.
inline juce::Colour ViewColourAttribute(const char* name, const XmlNode* node, const XmlNode* style,
                                        juce::Colour fallback, const DeclarativeUI::XmlBuildContext& context)
{
    const XmlAttribute* attribute = DeclarativeUI::UIBuilderUtils::GetAttribute(name, node, style);
    return attribute != nullptr ? AColour::GetColourFromAttribute(attribute, context) : fallback;
}

} // namespace Velquin::JuceVelquinLib
