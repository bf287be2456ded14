/*
 * Rewrites a text by exact lookup first, then by one pass over the keys in map order, ending with
 * a second exact lookup if anything was replaced.
 */
#include "basictools/xml_tools/StringAliases.h"

#include "basictools/StringUtils.h"

namespace Velquin {

std::string ApplyStringAliases(const std::string& text, const StringAliasMap& aliases)
{
    const auto whole = aliases.find(text);
    if (whole != aliases.end())
        return whole->second;

    std::string result = text;
    bool replaced = false;
    for (const auto& [key, value] : aliases)
    {
        if (key.empty() || result.find(key) == std::string::npos)
            continue;
        // Works on the running result: with A=B and B=C, "xA" becomes "xB" and then "xC".
        result = ReplaceAll(std::move(result), key, value);
        replaced = true;
    }
    if (replaced)
    {
        const auto changed = aliases.find(result);
        if (changed != aliases.end())
            return changed->second;
    }
    return result;
}

} // namespace Velquin
