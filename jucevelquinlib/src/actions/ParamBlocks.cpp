/*
 * Turns "block-start-param" texts into block starts and sizes by substituting the macro twice and
 * subtracting the two resolved ids. The start value has to be read first, because ReadBlocks
 * substitutes it and the number after it. The macro sits in the build context's string constants,
 * shared with the rest of the build, so MacroScope puts it there just for the substitution. Bad
 * input ends in a CException that starts with the action's name.
 */
#include "jucevelquinlib/src/actions/ParamBlocks.h"

#include "basictools/CException.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"

#include <cstring>

namespace Velquin::JuceVelquinLib::ParamBlocks {

MacroScope::MacroScope(DeclarativeUI::XmlBuildContext& context, const std::string& action, std::int32_t number)
    : mContext(context)
{
    // The destructor erases the macro, so taking over an outer definition would lose it. Throwing
    // here leaves that definition in place, as the destructor doesn't run for a constructor that
    // threw.
    if (mContext.mStringConstants.count(kMacro) != 0)
        VTHROW(action + ": macro " + kMacro + " is already defined. Can't use param_block_selector :(");
    Set(number);
}

MacroScope::~MacroScope()
{
    mContext.mStringConstants.erase(kMacro);
}

void MacroScope::Set(std::int32_t number)
{
    mContext.mStringConstants[kMacro] = std::string(1, static_cast<char>('0' + number));
}

std::int32_t ReadStartValue(XmlNode* node, DeclarativeUI::XmlBuildContext& context, const std::string& action)
{
    const std::int32_t s = DeclarativeUI::UIBuilderUtils::GetOptionalIntAttribute("start-value", node, nullptr, 1,
                                                                                  context);
    // Past 9 the character would leave the printable range (and wrap): no parameter name holds it.
    if (s < 0 || s > 9)
        VTHROW(action + ": start-value must be a single digit");
    return s;
}

std::int32_t Resolve(DeclarativeUI::XmlBuildContext& context, const std::string& action, const std::string& name)
{
    bool internal = false;
    // A context without a resolver counts as an unknown name. Whether the parameter is internal is
    // not passed on.
    const std::int32_t id = context.mParameterResolver ? context.mParameterResolver(action, name, internal) : -1;
    if (id < 0)
        VTHROW(action + ": Param id not found " + name);
    return id;
}

std::vector<std::string> StartParams(const XmlNode* node)
{
    std::vector<std::string> written;
    // The same attribute name may be repeated on one element; each occurrence is one block.
    for (const XmlAttribute* a = node->first_attribute(kBlockStartParam); a != nullptr;
         a = a->next_attribute(kBlockStartParam))
        written.emplace_back(a->value(), a->value_size());
    return written;
}

std::vector<Block> ReadBlocks(const std::vector<std::string>& written, std::int32_t s,
                              DeclarativeUI::XmlBuildContext& context, const std::string& action)
{
    std::vector<Block> blocks;
    for (const std::string& value : written)
    {
        // Checked on the raw text, since after substitution the macro can no longer be found.
        const std::size_t at = value.find(kMacro);
        if (at == std::string::npos)
            VTHROW(action + ": " + kBlockStartParam + " attribute MUST contain the " + kMacro
                   + " macro. It's required to compute the block size.");
        if (value.find(kMacro, at + 1) != std::string::npos)
            VTHROW(action + ": " + kBlockStartParam + " attribute must contain the " + kMacro + " macro ONLY ONCE.");
        std::string first;
        std::string second;
        {
            // The inner scope removes the macro before the next value, whose own MacroScope would
            // otherwise throw.
            MacroScope macro(context, action, s);
            first = ApplyStringAliases(value, context.mStringConstants);
            macro.Set(s + 1);
            second = ApplyStringAliases(value, context.mStringConstants);
        }
        const auto a = static_cast<std::uint32_t>(Resolve(context, action, first));
        const auto b = static_cast<std::uint32_t>(Resolve(context, action, second));
        // Equal ids are refused too, so a size is at least 1. With ids 20 and 27 the block starts
        // at 20 and has size 7.
        if (a >= b)
            VTHROW(action + ": bad parameter. '" + first + "' is greater than '" + second + "'");
        blocks.push_back({a, b - a});
    }
    return blocks;
}

void RequireBlocks(const std::vector<Block>& blocks, const std::string& action)
{
    // ReadBlocks returns an empty list for no attributes without complaint, so the check for none
    // is made here.
    if (blocks.empty())
        VTHROW(action + ": param_block_selector needs at least one " + kBlockStartParam + " attribute.");
}

} // namespace Velquin::JuceVelquinLib::ParamBlocks
