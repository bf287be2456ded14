#pragma once
// GUI XML of the search bar's result dialog with its four zones, for the tests that build a search bar.
#include <string>

namespace Velquin::JuceVelquinLib::Testing {

inline std::string SearchDialogZone(const std::string& prefix, int y)
{
    return "<smartcomponent title=\"" + prefix + " Filter Zone\" x=\"0\" y=\"" + std::to_string(y) +
           "\" w=\"300\" h=\"64\" bg-color=\"FF2A2A30\">"
           "<smartcomponent title=\"" +
           prefix + " Filter Result\" x=\"0\" y=\"0\" w=\"300\" h=\"64\" bg-color=\"FF0000FF\" fontsize=\"13\"/>"
           "</smartcomponent>";
}

// Hidden until the bar has text; without zones it is refused at build.
inline std::string SearchDialogXml(bool withZones = true)
{
    std::string zones;
    if (withZones)
        zones = SearchDialogZone("Instrument", 10) + SearchDialogZone("Type", 94) + SearchDialogZone("Style", 178) +
                SearchDialogZone("Banks", 262);
    return "<search-result-dialog title=\"SearchResultDialog\" x=\"0\" y=\"0\" w=\"300\" h=\"336\" hide=\"1\""
           " bg-color=\"FF18181C\" hover-color=\"FF3060A0\" item-bg-color=\"FF404048\" item-text-color=\"FFC8C8C8\""
           " item-text-color-active=\"FFFFA020\">" +
           zones + "</search-result-dialog>";
}

} // namespace Velquin::JuceVelquinLib::Testing
