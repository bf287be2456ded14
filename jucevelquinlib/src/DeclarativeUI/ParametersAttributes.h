#pragma once
// The parameter attributes of one GUI XML element, read once by a bound widget's Create before the widget
// exists: the bound parameter ("param"), a "multi-param" family over PARAM_IDX, "multiple_params" children
// (also inside "params"), and the tooltip options. ApplyTo then gives the widget's binding the family, the
// macro parameter and the tooltip name. Parameter names are resolved to ids through the build context.
// Every failure is a CException for the builder to report.
// Thread: message (reading writes the build context's constants).
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/TooltipServices.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace juce {
class Component;
}

namespace Velquin::JuceVelquinLib::DeclarativeUI {

class IViewControlled;
class XmlBuildContext;

inline constexpr char kParamAttribute[] = "param";

class ParametersAttributes
{
public:
    ParametersAttributes() = default;
    // Reads everything the element says; `attributeName` names the bound parameter's attribute.
    ParametersAttributes(XmlNode* element, const std::string& componentName, XmlBuildContext& context,
                         const std::string& attributeName = kParamAttribute);
    // Resolves one parameter attribute of the element (its "internal" applies). A null attribute throws
    // "No parameter attribute for node <component>".
    ParametersAttributes(const XmlNode* element, const std::string& componentName, const XmlAttribute* parameter,
                         XmlBuildContext& context);
    ParametersAttributes(ParametersAttributes&&) noexcept = default;
    ParametersAttributes& operator=(ParametersAttributes&&) noexcept = default;
    ParametersAttributes(const ParametersAttributes&) = delete;
    ParametersAttributes& operator=(const ParametersAttributes&) = delete;

    // One "multiple_params" child: its required "param" and, with a "title", its name. `nameEntries`
    // records which id each name belongs to.
    static void ReadMultipleParams(XmlNode* child, const std::string& componentName, XmlBuildContext& context,
                                   std::vector<std::int32_t>& ids, std::vector<std::string>& names,
                                   std::vector<std::size_t>& nameEntries);

    // With `useMultiple` and ids, rebinds the view to them (keeping its first parameter current when it is
    // among them); then the element's "macro-param-id" and the "param-tooltip-name".
    static void ApplyTo(const XmlNode* element, const std::string& componentName, XmlBuildContext& context,
                        const ParametersAttributes& attributes, IViewControlled& view, bool useMultiple);

    // Index in `names`, -1 when absent.
    std::int32_t IndexOfParamName(const std::string& name) const;

    std::string name;
    std::int32_t id = -1;
    std::vector<std::int32_t> ids;
    std::vector<std::string> names;
    // For each name, the index in `ids` of the parameter it names (an untitled child has an id, no name).
    std::vector<std::size_t> nameEntries;
    bool internal = false;
    bool tooltip = true;
    std::int32_t tooltipPopup = 2; // 2: not given
};

// Registers the view with the parameter tooltip manager; nothing without a manager or with the tooltip off.
// A component that is no smart component cannot be watched and is left out.
void RegisterParamTooltip(juce::Component* component, IViewControlled& view, IParamTooltipRegistry* manager,
                          const ParametersAttributes& attributes);

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
