/*
 * Builds XML by plain string concatenation, from small widgets up: text boxes go into selectors,
 * and both go into the popup beside its buttons and one pane. Nothing is parsed or kept here, so
 * each call returns a fresh string. The click helper stands apart and needs a component that
 * already exists.
 */
#pragma once
// The save popup with all its children, and the shared message popup, as GUI XML for the tests and the
// gallery of the save popup's users.
#include "FilterPaneTestSupport.h"

#include "jucevelquinlib/src/DeclarativeUI/tests/SmartComponentTestSupport.h"

#include <string>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib::Testing {

// Calls the listener directly, so a test reaches its click handler without a real mouse press.
inline void Click(DeclarativeUI::ISmartComponentListener& listener, DeclarativeUI::SmartComponent& button)
{
    listener.onSmartComponentClicked(&button, Velquin::Testing::MouseAt(button));
}

// The name goes into the attribute unescaped, so a quote, "<" or "&" in it would break the XML.
inline std::string TextBoxXml(const std::string& name, int x, int y, int width = 200)
{
    return "<textbox title=\"" + name + "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" w=\"" +
           std::to_string(width) + "\" h=\"20\" editable=\"1\" fontsize=\"12\"/>";
}

inline std::string SelectorXml(const std::string& name, const std::string& type, int y)
{
    // Child positions count from the selector's corner: text 0 to 180 plus button 180 to 200 fill
    // its width of 200.
    return "<browsercombobox title=\"" + name + "\" x=\"10\" y=\"" + std::to_string(y) +
           "\" w=\"200\" h=\"20\" item-type=\"" + type + "\">" + TextBoxXml(name + " text", 0, 0, 180) +
           "<button title=\"" + name + " button\" x=\"180\" y=\"0\" w=\"20\" h=\"20\"/></browsercombobox>";
}

// The popup with its children; `skipped` leaves one of them out.
inline std::string SavePopupXml(const std::string& skipped = "")
{
    // The first string is only compared with `skipped`, so it must equal the title inside the XML
    // beside it. A vector keeps the children in this order.
    const std::vector<std::pair<std::string, std::string>> children = {
        {"Toolbar_Save_Title", "<button title=\"Toolbar_Save_Title\" x=\"0\" y=\"0\" w=\"300\" h=\"24\"/>"},
        {"Save Preset Name Editor", TextBoxXml("Save Preset Name Editor", 10, 30)},
        {"Save Author Name Editor", TextBoxXml("Save Author Name Editor", 10, 55)},
        {"Save Pack Selector", SelectorXml("Save Pack Selector", "Packs", 80)},
        {"Save Type Selector", SelectorXml("Save Type Selector", "Types", 105)},
        {"Save Comment Name Editor", TextBoxXml("Save Comment Name Editor", 10, 130)},
        {"Save Viewer Characteristics", PaneXml("smartfilledcomponent", "Save Viewer Characteristics", 155)},
        {"Save Buttons Cancel", "<button title=\"Save Buttons Cancel\" x=\"10\" y=\"220\" w=\"80\" h=\"24\"/>"},
        {"Save Buttons Ok", "<button title=\"Save Buttons Ok\" x=\"100\" y=\"220\" w=\"80\" h=\"24\"/>"},
    };
    std::string xml = "<preset-save-popup title=\"PresetSavePopup\" x=\"20\" y=\"20\" w=\"320\" h=\"250\" hide=\"1\">";
    for (const auto& [name, child] : children)
        if (name != skipped)
            xml += child;
    return xml + "</preset-save-popup>";
}

} // namespace Velquin::JuceVelquinLib::Testing
