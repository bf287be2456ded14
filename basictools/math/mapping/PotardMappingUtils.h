#pragma once
// Builds curves from curve texts such as "linear", "X(2)" or "BipolarVariableCenterInvPow(3,0.25)"
// and caches them by the whole string, so that every user of one string shares one curve.
// Thread: any (the cache is guarded). The curves live until the module unloads.
#include "basictools/math/mapping/IPotardMapping.h"

#include <string>

namespace Velquin {
namespace MappingTools {

extern const char* const kDefaultMappingSpec; // "linear"

class PotardMappingUtils
{
public:
    // Never null: an unknown or malformed string, or parameters the curve refuses, throw CException.
    static const IPotardMapping* GetMappingFromString(const std::string& spec);
    // "Type(order,centre)": order 1 and centre 0.5 without parentheses; the centre is 0.5 when absent.
    static void ParseMappingParameters(const std::string& spec, float& order, float& centre);
    static std::string GetDefaultMappingSpec();
};

} // namespace MappingTools
} // namespace Velquin
