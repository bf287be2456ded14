#pragma once
// What the editors that hit-test their own handles share (the envelope editor, the modulation curve and the
// envelope mixer): a fixed model space a little larger than 0..1 mapped onto the component, the drag
// precision attributes, and the check of the parameter list the factory gives.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

struct ModelSpace
{
    float xMin;
    float xRange;
    float yEdge;  // the model y at the top edge (yDown false) or the bottom one's opposite (yDown true)
    float yRange;
    bool yDown;   // model y grows downwards like the pixels

    juce::Point<int> ToPixel(float x, float y, int width, int height) const
    {
        const float fy = yDown ? (y - yEdge) : (yEdge - y);
        return {static_cast<int>((x - xMin) / xRange * static_cast<float>(width - 1) + 0.5f),
                static_cast<int>(fy / yRange * static_cast<float>(height - 1) + 0.5f)};
    }
    juce::Point<float> ToModel(float mx, float my, int width, int height) const
    {
        const float w = static_cast<float>(std::max(1, width));
        const float h = static_cast<float>(std::max(1, height));
        const float dy = my / h * yRange;
        return {mx / w * xRange + xMin, yDown ? dy + yEdge : yEdge - dy};
    }
};

// A drag precision attribute ("mouse-precision", "mouse-precision-finetune"): model units of mouse travel
// per unit of value, sign included. 0 would divide by zero and write NaN: it is refused with a CException.
std::int32_t ReadDragPrecision(const char* attribute, const XmlNode* node, const XmlNode* style,
                               const DeclarativeUI::XmlBuildContext& context, std::int32_t defaultValue,
                               const std::string& componentName);

// Throws CException "<name>: <tag> needs <count> parameters, <given> given" for a shorter list: the
// editors read every entry by position.
void RequireParamCount(const std::vector<std::int32_t>& ids, std::size_t count, const std::string& tag,
                       const std::string& componentName);

// The precision a press uses: the fine one for a popup-menu click (Ctrl held or the right button).
inline std::int32_t PressPrecision(const juce::MouseEvent& e, std::int32_t precision, std::int32_t fine)
{
    return e.mods.isPopupMenu() ? fine : precision;
}

} // namespace Velquin::JuceVelquinLib
