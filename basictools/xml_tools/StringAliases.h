#pragma once
// Define (alias) substitution in attribute texts, shared by the XML getters, the description reader and
// the GUI builder. Thread: any (the map is only read).
#include <map>
#include <string>

namespace Velquin {

using StringAliasMap = std::map<std::string, std::string>;

// A text that is itself a key gives that key's value. Otherwise every occurrence of each key, in key order,
// is replaced by its value; when something was replaced and the result is a key, that key's value is the
// result. Never throws for lack of a match.
std::string ApplyStringAliases(const std::string& text, const StringAliasMap& aliases);

} // namespace Velquin
