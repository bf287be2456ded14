/*
 * Turns a string of attributes into a drawable: it wraps them in an element, gives a new drawable
 * its parent size and only then reads the element. That order matters, since reading throws while
 * the parent width is null. The caller owns the context, so it can set styles beforehand and
 * inspect recorded names afterwards.
 */
#pragma once
// A drawable read from one GUI XML element inside a parent of the given size.
#include "UiTestSupport.h"

#include "jucevelquinlib/src/ADrawable.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <memory>
#include <string>

namespace Velquin::Testing {

inline constexpr int kParentWidth = 160;
inline constexpr int kParentHeight = 80;

inline std::unique_ptr<JuceVelquinLib::ADrawable> ReadDrawable(const std::string& attributes,
                                                               JuceVelquinLib::DeclarativeUI::XmlBuildContext& context,
                                                               bool keepBounds = false, int width = kParentWidth,
                                                               int height = kParentHeight)
{
    // The string is pasted in unescaped, so the values must bring their own quotes.
    const Xml xml("<drawable title=\"look\" " + attributes + "/>");
    auto drawable = std::make_unique<JuceVelquinLib::ADrawable>("look");
    drawable->SetParentSize(width, height);
    JuceVelquinLib::ADrawable::GetDrawableAttribute(xml.Root(), *drawable, context, keepBounds);
    return drawable;
}

} // namespace Velquin::Testing
