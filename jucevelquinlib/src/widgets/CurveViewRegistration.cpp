/*
 * Connects the XML tags of the two curve widgets to the functions that build them. Each builder
 * reads the parameter ids with their role names, then the look of the widget, and hands the
 * results to the constructor together with the UIBuilder as controller generator. Attributes are
 * looked up on the node together with its predefined style. Problems with role names or decimal
 * numbers come out as CException before a widget is created.
 */
#include "jucevelquinlib/src/widgets/CurveViewRegistration.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/CurveEditor.h"

#include <memory>
#include <stdexcept>
#include <string_view>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::ParametersAttributes;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;
using DeclarativeUI::WidgetRegistry;
using DeclarativeUI::XmlBuildContext;

namespace {

constexpr char kSource[] = "jucevelquinlib/src/widgets/CurveViewRegistration";

// names[k] is the role of ids[k]; ReadRoles returns the two lists with equal length, and the
// widgets pair them by index.
struct Roles
{
    std::vector<std::int32_t> ids;
    std::vector<std::string> names;
};

// Every id with the role its parameter's name gives; an id without one is refused (the view would read
// past the names).
Roles ReadRoles(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    Roles roles;
    roles.ids = parameters.ids;
    // A node may give one id in place of a list; -1 stands for no id. With neither, both lists are
    // empty and the check below has nothing to refuse.
    if (roles.ids.empty() && parameters.id != -1)
        roles.ids.push_back(parameters.id);
    roles.names.resize(roles.ids.size());
    // Kept apart from the names, so that an entry whose name is empty still counts as named.
    std::vector<bool> named(roles.ids.size(), false);
    for (std::size_t k = 0; k < parameters.names.size() && k < parameters.nameEntries.size(); ++k)
    {
        // nameEntries[k] says which id names[k] belongs to, so names need not come in the order of
        // the ids. An entry past the list is skipped.
        const std::size_t entry = parameters.nameEntries[k];
        if (entry < roles.names.size())
        {
            roles.names[entry] = parameters.names[k];
            named[entry] = true;
        }
    }
    // With three ids and names for entries 0 and 2 only, id 1 stays unnamed and the node is
    // refused.
    for (std::size_t k = 0; k < named.size(); ++k)
        if (!named[k])
            throw CException("Curve view - Wrong number of parameter names", kSource, __LINE__);
    return roles;
}

const XmlNode* StyleOf(XmlNode* node, XmlBuildContext& context)
{
    return DeclarativeUI::UIBuilderUtils::GetStyleNode(
        DeclarativeUI::UIBuilderUtils::GetAttribute("predefined-style", node, nullptr), context.mPredefinedStyles,
        context.mStringConstants);
}

juce::Colour ReadColour(XmlNode* node, const XmlNode* style, XmlBuildContext& context)
{
    const XmlAttribute* colour = DeclarativeUI::UIBuilderUtils::GetAttribute("color", node, style);
    return colour != nullptr ? AColour::GetColourFromAttribute(colour, context) : juce::Colour(0xFFFFFFFFu);
}

// Plain decimal text, no expressions.
float ReadDecimal(const char* attribute, XmlNode* node, const XmlNode* style, float fallback)
{
    const XmlAttribute* found = DeclarativeUI::UIBuilderUtils::GetAttribute(attribute, node, style);
    if (found == nullptr)
        return fallback;
    // The text is taken with its size, so nothing here relies on a terminating zero.
    const std::string_view text(found->value(), found->value_size());
    try
    {
        return ParseNumber<float>(text);
    }
    catch (const std::exception&)
    {
        // Replaces the parser's exception with one that names the attribute and its text, so the
        // faulty value can be found in the XML.
        throw CException(std::string("Curve editor - ") + attribute + " is no number: " + std::string(text), kSource,
                         __LINE__);
    }
}

SmartComponent* BuildSmallView(XmlNode* node, const std::string& name, UIBuilder& builder)
{
    // A null node is answered with nullptr before anything is read from it.
    if (node == nullptr)
        return nullptr;
    XmlBuildContext& context = builder.GetContext();
    const Roles roles = ReadRoles(node, name, context);
    CurveSmallViewAttributes attributes;
    CurveSmallView::GetCurveSmallViewAttributes(attributes, node, context);
    // The attributes are read before this allocation, so a colour that does not parse leaves no
    // half-built view behind. The caller gets a raw pointer.
    return new CurveSmallView(name, roles.ids, roles.names, attributes.colour, &builder);
}

SmartComponent* BuildEditor(XmlNode* node, const std::string& name, UIBuilder& builder)
{
    if (node == nullptr)
        return nullptr;
    XmlBuildContext& context = builder.GetContext();
    const Roles roles = ReadRoles(node, name, context);
    const XmlNode* style = StyleOf(node, context);
    const juce::Colour colour = ReadColour(node, style, context);
    // Glow and alpha fall back to 1 when absent, but text that is present and does not parse is an
    // error and not a fallback. No range is applied here.
    const float glow = ReadDecimal("glow-size", node, style, 1.0f);
    const float alpha = ReadDecimal("alpha-value", node, style, 1.0f);
    return new CurveEditor(name, roles.ids, roles.names, colour, glow, alpha, &builder);
}

} // namespace

void RegisterCurveViews(WidgetRegistry& registry)
{
    // The builders keep no state of their own, so one registration serves any number of nodes; the
    // node, name and builder arrive with each call.
    registry.AddComponent("curve-small-view", &BuildSmallView);
    registry.AddComponent("curve-editor", &BuildEditor);
}

} // namespace Velquin::JuceVelquinLib
