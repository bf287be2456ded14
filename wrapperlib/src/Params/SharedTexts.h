#pragma once
// One copy per process of the texts and mappings that parameters are built with: every instance holds thousands of
// parameters whose names, units and item lists come from the same description files, so each text is kept
// once and the parameters point at it. Kept texts are immutable and live until the module is unloaded; only
// texts a parameter is built with are kept (they come from descriptions, a bounded set), never renames.
// Thread: any; keeping a text takes the pool's lock, reading a kept text takes none.
#include <string>
#include <vector>

namespace Velquin {
namespace MappingTools {
class Mapping;
}
namespace WrapperLib {

// The process's copy of the text; the empty text without taking the lock.
const std::string& KeepText(const std::string& text);
// The process's copy of the list; the empty list without taking the lock.
const std::vector<std::string>& KeepTexts(const std::vector<std::string>& texts);
// The texts a parameter is built with, kept together so that a parameter points at all three with one pointer.
struct ParamTexts
{
    const std::string* mName;
    const std::vector<std::string>* mItemNames;
    const std::string* mUnit;
};
// The process's copy of the three, each text kept as KeepText and KeepTexts keep them.
const ParamTexts& KeepParamTexts(const std::string& name, const std::vector<std::string>& itemNames,
                                 const std::string& unit);
// The process's copy of the mapping's values (a plain Mapping: what a copy of it into a Mapping holds).
const MappingTools::Mapping& KeepMapping(const MappingTools::Mapping& mapping);

} // namespace WrapperLib
} // namespace Velquin
